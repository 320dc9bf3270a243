#include "phone/handler/PhoneHandler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Collation.h"
#include "phone/at/HeadSetHandler.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "phone/bluetooth/PairedPhones.h"
#include "phone/book/PhoneBook.h"

namespace bluetooth_interface {

namespace {

// Settings words.
constexpr int32_t KWordSound = 371;
constexpr int32_t KWordBluetoothOn = 388;
constexpr int32_t KWordFlightMode = 390;
constexpr int32_t KWordHandsFreeOn = 391;
constexpr int32_t KWordVolume = 800;
// Device features.
constexpr int32_t KFeatureHandsFree = 66;
constexpr int32_t KFeatureDialUp = 68;
constexpr int32_t KFeaturePhoneManagement = 71;
// Flash messages.
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;

// Capability words of the sets.
constexpr uint32_t KMessageSend = 0x2000000;
constexpr uint32_t KMessageRead = 0x1C000000;
constexpr uint32_t KPhoneBookAt = 0x1000;

// The kinds of CreateCommandSet.
enum { KSetHandsFree = 0, KSetPhoneBook = 1, KSetMessages = 2 };

} // namespace

int32_t CPhoneHandler::StringOf(const char* aName) { return StringNumberOfName(aName); }

CPhoneHandler::CPhoneHandler() { iOperatorName.CopyZ("Not available"); }

CPhoneHandler::~CPhoneHandler() {
    if (iHost) iHost->DetachFeatureObserver(this);
    CloseHFHandler();
    CloseGSM0707Handler();
    CloseGSM0705Handler();
    CloseDUNHandler();
    StopLink();
    delete iImport;
}

void CPhoneHandler::Diagnostic(const char* aFormat, ...) {
    if (!iHost) return;
    char line[512];
    va_list args;
    va_start(args, aFormat);
    std::vsnprintf(line, sizeof(line), aFormat, args);
    va_end(args);
    iHost->PhoneDiagnostic(line);
}

int32_t CPhoneHandler::SetEnvironment(MPhoneHost* aHost) {
    if (iHost) iHost->DetachFeatureObserver(this);
    iHost = aHost;
    if (iHost) {
        iHost->AttachFeatureObserver(this);
        Tbuf<512> path;
        path.Copy(CFileManager::GetFilePath(KCapabilityFile));
        (void)iCaps.Load(path);
    }
    return KErrNone;
}

CDeviceInfo& CPhoneHandler::CurrentPhone() { return iHost->CurrentPhone(); }

// A record is valid, but one without an address names no phone: every
// search of its services then finds none.
int32_t CPhoneHandler::IsPhoneValid() { return iHost && CurrentPhone().IsValid() ? 1 : 0; }

int32_t CPhoneHandler::IsBluetoothUsable() {
    if (!iHost) return 0;
    return iHost->SettingsWord(KWordBluetoothOn) != 0 && iHost->SettingsWord(KWordFlightMode) == 0 ? 1 : 0;
}

int32_t CPhoneHandler::HasFeature(int32_t aFeature) { return iHost ? iHost->HasDeviceFeature(aFeature) : 0; }

// ------------------------------------------------------------ the link poller

int32_t CPhoneHandler::StartLink() {
    // A record without an address (no phone paired) names no phone to link.
    if (!IsPhoneValid() || !CurrentPhone().HasAddress()) return KErrNoPhone;
    StopLink();
    iComms = new CBTPhoneComms(iHost, this);
    if (!iComms) return KErrNoPoller;
    if (iComms->Start(CurrentPhone().Alias()) != KErrNone) {
        delete iComms;
        iComms = nullptr;
        return KErrNoPhone;
    }
    iActivityDelegate = new CPhoneCommunicatorDelegate;
    if (!iActivityDelegate) {
        StopLink();
        return KErrSetCreation;
    }
    iActivityDelegate->SetEnvironment(iHost);
    iActivityDelegate->SetOwner(this);
    iComms->SetActivityObserver(iActivityDelegate);
    if (COSALActiveScheduler* scheduler = iHost->Scheduler()) iLinkInScheduler = scheduler->Add(iComms) ? 1 : 0;
    Diagnostic("link poller started for %s", CurrentPhone().Address());
    return KErrNone;
}

void CPhoneHandler::StopLink() {
    if (iComms) {
        if (iLinkInScheduler && iComms->iScheduler) {
            if (iComms->IsActive()) iComms->Cancel();
            iComms->iScheduler->Remove(iComms);
        }
        iComms->SetActivityObserver(nullptr);
        delete iComms;
        iComms = nullptr;
    }
    delete iActivityDelegate;
    iActivityDelegate = nullptr;
    iLinkInScheduler = 0;
}

// ------------------------------------------------------------ connection

int32_t CPhoneHandler::InitHandlers() {
    Diagnostic("link ready: opening the command sets");
    if (const int32_t error = InitHandsFreeOrCallControl()) return error;
    if (const int32_t error = InitGSM0707Handler(1)) return error;
    if (const int32_t error = InitGSM0705Handler(1)) {
        std::fputs("CPhoneHandler::InitGSM0705Handler() CALL returns NOT OK.\n", stderr);
        return error;
    }
    SetPhoneModeActive(1);
    SetPhoneModePreferred(1);
    SetProfilesSuspended(0);
    ApplyPhoneCaps();
    if (CurrentPhone().PhoneOption1() != 2 && iHost->SettingsWord(KWordHandsFreeOn)) InitProfiles(1);
    return KErrNone;
}

int32_t CPhoneHandler::InitHandsFreeOrCallControl() {
    int32_t result = KErrNone;
    // Without the hands-free feature a program registered with the
    // call-control service is the telephone.
    MCallControlLink* remote = iHost ? iHost->CallControl() : nullptr;
    if (HasFeature(KFeatureHandsFree)) result = InitHFHandler(1);
    else if (remote && remote->HasPeer()) result = StartRemoteCallControl(*remote);
    if (iHost) iHost->DestroyMenuCache();
    return result;
}

int32_t CPhoneHandler::StartRemoteCallControl(MCallControlLink& aRemote) {
    if (iMode == KModeRemoteCallControl) return KErrNone;
    CloseHFHandler();
    iHandsFree = aRemote.MakeHandsFreeSet();
    if (!iHandsFree) return KErrSetCreation;
    iMode = KModeRemoteCallControl;
    // Every capability but 128: a call the service reports ringing then
    // always rings on the unit, as no phone plays its own ring to it.
    iHandsFree->SetCapabilities(~CHFHandler::KCapTrustedCallStatus);
    iHandsFreeDelegate = new CHandsFreeDelegate;
    if (!iHandsFreeDelegate) {
        CloseHFHandler();
        return KErrSetCreation;
    }
    iHandsFreeDelegate->SetEnvironment(iHost);
    iHandsFreeDelegate->Init(this, 0, 0);
    iHandsFree->SetHfDelegate(iHandsFreeDelegate);
    Diagnostic("remote call control: the calls go to the call-control service");
    return KErrNone;
}

int32_t CPhoneHandler::CreateCommandSet(int32_t aKind, int32_t aConnect) {
    CloseCommandSet(aKind);
    if (!IsPhoneValid()) return KErrSetCreation;
    const int32_t index = HandsFreeProfileIndex();
    if (index < 0) return KErrNone;
    CATHandler* set = nullptr;
    if (aKind == KSetHandsFree) set = iHandsFree = new CHFHandler(iHost);
    else if (aKind == KSetPhoneBook) set = iPhoneBook = new CGSM0707Handler;
    else set = iMessages = new CGSM0705Handler;
    if (!set) return KErrSetCreation;
    int32_t flags = LinkFlags();
    flags = aConnect ? (flags | 0x1) : (flags & ~0x1);
    if (!iComms) {
        CloseCommandSet(aKind);
        return KErrSetCreation;
    }
    CDeviceInfo& phone = CurrentPhone();
    TPhoneProfileInfo& profile = phone.Profile(index);
    const int32_t key = iComms->AddHandler(set, phone.Address(), profile.iChannel, profile.iServiceClass, flags, 1,
                                           KDefaultPin);
    if (key == -1 || !set->AttachLink(iComms, key)) {
        CloseCommandSet(aKind);
        return KErrSetCreation;
    }
    // A profile never connected holds -1: every capability, until the set
    // learns which the phone lacks.
    set->SetCapabilities(uint32_t(profile.iExtraValue));
    if (aKind == KSetHandsFree) {
        iHandsFreeDelegate = new CHandsFreeDelegate;
        if (!iHandsFreeDelegate) {
            CloseCommandSet(aKind);
            return KErrSetCreation;
        }
        iHandsFreeDelegate->SetEnvironment(iHost);
        iHandsFreeDelegate->Init(this, index, key);
        iHandsFree->SetHfDelegate(iHandsFreeDelegate);
        iMode = KModeHandsFree;
    } else if (aKind == KSetPhoneBook) {
        iPhoneBookDelegate = new CPhoneGSM0707Delegate;
        if (!iPhoneBookDelegate) {
            CloseCommandSet(aKind);
            return KErrSetCreation;
        }
        iPhoneBookDelegate->SetEnvironment(iHost);
        iPhoneBookDelegate->Init(this, index, key);
        iPhoneBook->SetDelegate(iPhoneBookDelegate);
        iPhoneBook->SetDeviceInfo(&phone);
    } else {
        iMessageDelegate = new CPhoneGSM0705Delegate;
        if (!iMessageDelegate) {
            CloseCommandSet(aKind);
            return KErrSetCreation;
        }
        iMessageDelegate->SetEnvironment(iHost);
        iMessageDelegate->Init(this, index, key);
        iMessages->SetDelegate(iMessageDelegate);
    }
    Diagnostic("%s set on channel %d (key %d, capabilities 0x%x)",
               aKind == KSetHandsFree ? "hands-free" : aKind == KSetPhoneBook ? "phone-book" : "message",
               profile.iChannel, key, unsigned(set->Capabilities()));
    return KErrNone;
}

void CPhoneHandler::CloseCommandSet(int32_t aKind) {
    CATHandler* set = aKind == KSetHandsFree ? static_cast<CATHandler*>(iHandsFree)
                      : aKind == KSetPhoneBook ? static_cast<CATHandler*>(iPhoneBook)
                                               : static_cast<CATHandler*>(iMessages);
    // The call-control service's set was never on the link.
    const bool onLink = !(aKind == KSetHandsFree && iMode == KModeRemoteCallControl);
    if (set && iComms && onLink) iComms->RemoveHandler(set->Channel(), set);
    delete set;
    if (aKind == KSetHandsFree) {
        iHandsFree = nullptr;
        delete iHandsFreeDelegate;
        iHandsFreeDelegate = nullptr;
    } else if (aKind == KSetPhoneBook) {
        iPhoneBook = nullptr;
        delete iPhoneBookDelegate;
        iPhoneBookDelegate = nullptr;
    } else {
        iMessages = nullptr;
        delete iMessageDelegate;
        iMessageDelegate = nullptr;
    }
}

int32_t CPhoneHandler::InitHFHandler(int32_t aConnect) { return CreateCommandSet(KSetHandsFree, aConnect); }
int32_t CPhoneHandler::InitGSM0707Handler(int32_t aConnect) { return CreateCommandSet(KSetPhoneBook, aConnect); }
int32_t CPhoneHandler::InitGSM0705Handler(int32_t aConnect) { return CreateCommandSet(KSetMessages, aConnect); }

void CPhoneHandler::CloseHFHandler() {
    iHandsFreeCache = -1;
    const bool had = iHandsFree != nullptr;
    // The service must not drive a set that is gone.
    if (had && iHost) {
        if (MCallControlLink* remote = iHost->CallControl()) remote->ForgetHandsFreeSet();
    }
    CloseCommandSet(KSetHandsFree);
    if (had) iMode = KModeNone;
}

void CPhoneHandler::CloseGSM0707Handler() { CloseCommandSet(KSetPhoneBook); }
void CPhoneHandler::CloseGSM0705Handler() { CloseCommandSet(KSetMessages); }

void CPhoneHandler::CloseDUNHandler() {
    if (iDialUp && iComms) iComms->RemoveHandler(iDialUp->Channel(), iDialUp);
    delete iDialUp;
    iDialUp = nullptr;
    delete iDialUpDelegate;
    iDialUpDelegate = nullptr;
}

void CPhoneHandler::Disconnect() {
    if (iStatusCallback) {
        const int32_t down = 0;
        iStatusCallback->OnPhoneStatus(IPhoneStatusCallback::KLinkState, &down);
    }
    ResetCallState();
    CloseHFHandler();
    CloseGSM0707Handler();
    CloseGSM0705Handler();
    CloseDUNHandler();
    StopLink();
}

int32_t CPhoneHandler::PrepareConnection(int32_t) {
    Disconnect();
    if (!IsPhoneValid() || !IsBluetoothUsable() || !iHost->HasHandsFreeAudio()) return KErrNotFound;
    (void)HasHandsFree();
    return KErrNone;
}

void CPhoneHandler::ApplyPhoneCaps() {
    if (!IsPhoneValid()) return;
    CDeviceInfo& phone = CurrentPhone();
    if (!iHost->HasHandsFreeAudio() || !HasHandsFree()) {
        const int32_t zero = 0;
        phone.SetPhoneOption1(&zero);
        phone.SetPhoneOption2(&zero);
    }
    const TPhoneMakerModel& model = phone.MakerModel();
    const int32_t messages = MessageProfileIndex();
    if (messages >= 0) {
        TPhoneProfileInfo& profile = phone.Profile(messages);
        if (!iCaps.IsCapable(model, KCapsSendMessages)) {
            profile.iExtraValue &= ~int32_t(KMessageSend);
            if (iMessages) iMessages->SetCapability(KMessageSend, 0);
        }
        if (!iCaps.IsCapable(model, KCapsReadMessages)) {
            profile.iExtraValue &= ~int32_t(KMessageRead);
            if (iMessages) iMessages->SetCapability(KMessageRead, 0);
        }
    }
    const int32_t book = PhoneBookProfileIndex();
    if (book >= 0 && !iCaps.IsCapable(model, KCapsPhoneBook)) {
        phone.Profile(book).iExtraValue &= ~int32_t(KPhoneBookAt);
        if (iPhoneBook) iPhoneBook->SetCapability(KPhoneBookAt, 0);
    }
}

void CPhoneHandler::ResetBooks() {
    for (int32_t i = 0; i < 3; ++i) iHost->PhoneBook(i).Reset();
}

void CPhoneHandler::LoadPhoneBooks() {
    ResetBooks();
    iHost->ClearMessages(MPhoneHost::KInbox);
    iHost->ClearMessages(MPhoneHost::KSentBox);
    (void)CPhoneBook::MakePhoneFolder(CurrentPhone());
    static const int32_t KKinds[3] = {CPhoneBook::KContact, CPhoneBook::KReceived, CPhoneBook::KDialled};
    for (int32_t list = 0; list < 3; ++list) {
        Tbuf<512> path;
        CPhoneBook::FilePath(path, list, CurrentPhone());
        (void)iHost->PhoneBook(list).Load(path, KKinds[list]);
    }
}

void CPhoneHandler::InitProfiles(int32_t aMode) {
    if (!IsBluetoothUsable() || !iHost->SettingsWord(KWordHandsFreeOn)) return;
    if (HasFeature(KFeaturePhoneManagement)) LoadPhoneBooks();
    const int32_t old = CurrentPhone().IsFromOldVersion();
    if (old && aMode == 1) aMode = 0;
    Diagnostic("profiles set up (mode %d)", aMode);
    switch (aMode) {
        case 0:
            StartHandsFreeSetUp();
            StartPhoneBookSetUp(1);
            (void)StartMessageSetUp(1);
            break;
        case 1:
        case 3:
            if (aMode == 1 && iHandsFree && !iHandsFree->IsSettingUp()) StartHandsFreeSetUp();
            if (iMessages && !iMessages->IsSettingUp()) (void)StartMessageSetUp(old);
            if (iPhoneBook && !iPhoneBook->IsSettingUp()) StartPhoneBookSetUp(old);
            break;
        case 2:
            if (iHandsFree && !iHandsFree->IsSettingUp()) StartHandsFreeSetUp();
            break;
        default: break;
    }
}

void CPhoneHandler::StartHandsFreeSetUp() {
    if (!IsBluetoothUsable() || !iHandsFree) return;
    // The call-control service's set has no link to set up: its commands
    // would wait for ever, and the phone would stay "setting up", refusing
    // every call of the screens.
    if (iMode == KModeRemoteCallControl) return;
    ClearTimedOut();
    iHandsFree->StartSetup();
    if (iStatusCallback) iHandsFree->SetStatusPolling(1);
}

void CPhoneHandler::StartPhoneBookSetUp(int32_t aFull) {
    if (!IsBluetoothUsable() || !iPhoneBook) return;
    ClearTimedOut();
    iPhoneBook->StartSetup(aFull);
    if (iStatusCallback) iPhoneBook->SetStatusPolling(1);
}

int32_t CPhoneHandler::StartMessageSetUp(int32_t aFull) {
    if (!IsBluetoothUsable() || !iMessages) return 0;
    ClearTimedOut();
    iMessages->StartSetup(aFull);
    return 0;
}

int32_t CPhoneHandler::RestartProfiles() {
    if (CurrentPhone().PhoneOption1() == 0) return 0;
    SetLinkFlag2(1);
    CancelSetUp();
    if (iHandsFree) iHandsFree->Clear();
    if (iPhoneBook) iPhoneBook->Clear();
    if (iMessages) iMessages->Clear();
    if (iDialUp) iDialUp->Clear();
    InitProfiles(1);
    return 0;
}

int32_t CPhoneHandler::IsLinkUp() {
    if (iMode == KModeRemoteCallControl) return 1;
    if (iComms && IsBluetoothUsable()) return iComms->BluetoothState() == CBTPhoneComms::KBtReady ? 1 : 0;
    return 0;
}

int32_t CPhoneHandler::IsProfileBusy(int32_t aProfile) {
    if (!IsBluetoothUsable()) return 0;
    CATHandler* set = nullptr;
    switch (aProfile) {
        case KProfileHandsFree: set = iHandsFree; break;
        case KProfilePhoneBook: case KProfilePhoneBookAny: set = iPhoneBook; break;
        case KProfileMessages: case KProfileMessagesAny: set = iMessages; break;
        case KProfileDialUp: set = iDialUp; break;
        default: return 0;
    }
    return set && set->HasQueuedCommands() ? 1 : 0;
}

int32_t CPhoneHandler::IsSettingUp() {
    return (iHandsFree && iHandsFree->IsSettingUp()) || (iPhoneBook && iPhoneBook->IsSettingUp()) ||
                   (iMessages && iMessages->IsSettingUp()) || (iDialUp && iDialUp->IsSettingUp())
               ? 1
               : 0;
}

void CPhoneHandler::CancelSetUp() {
    if (iHandsFree) iHandsFree->SetSettingUp(0);
    if (iPhoneBook) iPhoneBook->SetSettingUp(0);
    if (iMessages) iMessages->SetSettingUp(0);
    if (iDialUp) iDialUp->SetSettingUp(0);
    ClearTimedOut();
    iProfileTimerArmed = 0;
    iProfileTimerStart = 0;
    iHandsFreeCache = -1;
}

int32_t CPhoneHandler::HandsFreeProfileIndex() {
    if (!IsPhoneValid()) return -1;
    return CurrentPhone().FindProfile(KServiceHandsFreeGateway, -1);
}

int32_t CPhoneHandler::HasHandsFree() {
    if (!IsPhoneValid()) return 0;
    if (iHandsFreeCache < 0) iHandsFreeCache = HandsFreeProfileIndex() != -1 ? 1 : 0;
    return iHandsFreeCache;
}

int32_t CPhoneHandler::PhoneBookMethod() {
    if (iPhoneBook && iPhoneBook->HasCapability(KPhoneBookAt)) return 1;
    if (!IsPhoneValid()) return 0;
    if (CurrentPhone().HasProfile(2) && iFirstRetry == 1) return 3;
    if (CurrentPhone().HasProfile(KServiceIrmcSync)) return 2;
    return 0;
}

int32_t CPhoneHandler::HasHandsFreeFeature(uint32_t aMask) {
    return iHandsFree && iHandsFreeDelegate && iHandsFree->HasCapability(aMask) ? 1 : 0;
}
int32_t CPhoneHandler::HasPhoneBookFeature(uint32_t aMask) {
    return iPhoneBook && iPhoneBookDelegate && iPhoneBook->HasCapability(aMask) ? 1 : 0;
}
int32_t CPhoneHandler::HasMessageFeature(uint32_t aMask) {
    return iMessages && iMessageDelegate && iMessages->HasCapability(aMask) ? 1 : 0;
}

int32_t CPhoneHandler::IsDeviceValid(const CDeviceInfo& aDevice) { return aDevice.IsValid(); }

int32_t CPhoneHandler::HasObexPhoneBook() {
    const int32_t method = PhoneBookMethod();
    return HandsFreeProfileIndex() != -1 && (method == 2 || method == 3) ? 1 : 0;
}

int32_t CPhoneHandler::CanUseProfile(int32_t aProfile, uint32_t aMask, int32_t aShow, int32_t* aReason) {
    int32_t reason = -1;
    const char* argument = nullptr;
    Tbuf<64> bluetoothText;
    const int32_t notSupported = StringOf("StrFeatureNotSupported");
    bool showAtOnce = false;
    // No phone, flight mode, Bluetooth or hands-free off: these say why more
    // than a link that is down, so the link check leaves them.
    bool fundamental = true;
    if (!IsPhoneValid() || (!CurrentPhone().HasAddress() && iMode != KModeRemoteCallControl)) {
        reason = iHost && iHost->PairedPhones().Count() == 0 ? StringOf("StrNoPhoneDiscovered")
                                                              : StringOf("StrNoPairedPhoneActive");
    } else if (iHost->SettingsWord(KWordFlightMode)) {
        reason = StringOf("StrFlightModeFeatureDisabled");
        iHost->UiText(StringOf("StrBluetooth"), bluetoothText);
        argument = bluetoothText.PtrZ();
    } else if (!iHost->SettingsWord(KWordBluetoothOn) && iMode != KModeRemoteCallControl) {
        reason = StringOf("StrBTDisabled");
    } else if ((aProfile == 0 || (aProfile >= 2 && aProfile <= 5)) && iHost->HasHandsFreeAudio() && HasHandsFree() &&
               !iHost->SettingsWord(KWordHandsFreeOn) && iMode != KModeRemoteCallControl) {
        reason = StringOf("StrBTHFDisabled");
    } else {
        fundamental = false;
        switch (aProfile) {
            case KProfileHandsFree:
                if (!HasHandsFreeFeature(aMask)) reason = notSupported;
                else if (IsSettingUp() || !IsLinkUp()) reason = StringOf("StrPhoneMsgDisconnected2");
                break;
            case KProfileSpare: reason = notSupported; break;
            case KProfilePhoneBook:
            case KProfilePhoneBookAny:
            case KProfileMessages:
            case KProfileMessagesAny: {
                const bool book = aProfile <= KProfilePhoneBookAny;
                if (aProfile == KProfilePhoneBookAny && iMode == KModeRemoteCallControl) break;
                const int32_t capable = book ? HasPhoneBookFeature(aMask) : HasMessageFeature(aMask);
                if (capable) {
                    if (IsSettingUp()) reason = StringOf("StrPhoneMsgInitializing");
                } else if (!(aProfile == KProfilePhoneBook && HasObexPhoneBook())) {
                    reason = notSupported;
                }
                break;
            }
            case KProfileDialUp:
                if (aReason) *aReason = -1;
                return 1;
            default: break;
        }
    }
    showAtOnce = aProfile == KProfileDialUp || reason == notSupported;
    if (!showAtOnce && !fundamental && !IsLinkUp() && HasHandsFree()) {
        reason = StringOf("StrPhoneMsgDisconnected2");
    }
    if (reason != -1 && aShow) ShowMessage(reason, 5000, 0, argument);
    if (aReason) *aReason = reason;
    return reason == -1 ? 1 : 0;
}

void CPhoneHandler::ShowMessage(int32_t aString, int32_t aDisplay, int32_t aHighlight, const char* aArgument) {
    if (!iHost) return;
    Tbuf<256> text;
    iHost->UiText(aString, text);
    if (aArgument) {
        // Every "%s" takes the argument in turn; what the argument does not
        // fill stays empty.
        Tbuf<256> formatted;
        const char* source = text.PtrZ();
        bool used = false;
        for (const char* p = source; *p; ++p) {
            if (p[0] == '%' && p[1] == 's') {
                if (!used) formatted.AppendBytes(aArgument, int32_t(std::strlen(aArgument)));
                used = true;
                ++p;
            } else {
                formatted.AppendChar(uint8_t(*p));
            }
        }
        text.Copy(formatted);
    }
    iMessageText.Copy(text);
    iHost->ShowPhoneFlash(iMessageText, aDisplay, KFlashImage, KFlashKind, aHighlight);
}

int32_t CPhoneHandler::IsHandsFreeLinkReady() {
    if (!iHost || !iComms || !iHandsFree) return 0;
    if (!iHost->HasHandsFreeAudio() || !HasHandsFree()) return 0;
    return 1;
}

int32_t CPhoneHandler::PhoneState() {
    if (!IsHandsFreeLinkReady()) return 0;
    if (IsSettingUp()) return 3;
    if (!IsLinkUp()) return 1;
    if (CurrentPhone().PhoneOption1() == 0) return 2;
    if (iCallCount > 0) return 4;
    if (iPhoneBookBusy || iMessageListBusy) return 5;
    if (iHost->CurrentScreen() == MPhoneHost::KScreenSending) return 6;
    return 2;
}

void CPhoneHandler::SelectPhone(int32_t aIndex) {
    Disconnect();
    (void)iHost->PairedPhones().Get(aIndex, CurrentPhone());
    iHost->ScheduleSave(30);
    (void)IsDeviceValid(CurrentPhone());
    ConnectStep();
}

void CPhoneHandler::ConnectStep() {
    if (PrepareConnection(0) != KErrNone) {
        ShowMessage(StringOf("StrPhoneMsgConnectFailed"), 1502, 0, nullptr);
        return;
    }
    if (CurrentPhone().PhoneOption1() != 0) (void)UpdateDataConnection(2);
    else InitProfiles(1);
    if (!HasHandsFree()) {
        ShowMessage(StringOf("StrPhoneMsgFmtActivated"), 3002, 0, CurrentPhone().Name());
    } else if (iHost->SettingsWord(KWordHandsFreeOn)) {
        ShowMessage(StringOf("StrPhoneMsgConnecting2"), 3002, 0, nullptr);
    } else {
        ShowMessage(StringOf("StrBTHFDisabled"), 3000, 0, nullptr);
    }
}

void CPhoneHandler::RemovePhone(int32_t aAll) {
    Disconnect();
    CPairedPhones& paired = iHost->PairedPhones();
    const bool managed = HasFeature(KFeaturePhoneManagement) != 0;
    if (aAll) {
        if (managed) {
            for (int32_t i = 0; i < paired.Count(); ++i) (void)paired.DeleteDeviceFolder(i);
        }
        paired.Clear();
    } else {
        int32_t index = -1;
        if (paired.Find(CurrentPhone(), index)) {
            ShowMessage(StringOf("StrPhoneMsgDisconnected"), 3000, 0, nullptr);
            if (managed) (void)paired.DeleteDeviceFolder(index);
            (void)paired.Remove(CurrentPhone());
        }
    }
    if (IsPhoneValid()) {
        if (MPhoneDataLink* data = iHost->DataLink()) {
            if (data->IsAttached()) data->Detach();
        }
    }
    CurrentPhone().Clear();
    if (managed) ResetBooks();
    iHost->ScheduleSave(0);
}

void CPhoneHandler::OnFeatureChanged(int32_t aFeature, int32_t aEnabled) {
    if (aFeature != KFeatureHandsFree) return;
    if (!aEnabled) {
        Disconnect();
        return;
    }
    if (PrepareConnection(0) == KErrNone && HasHandsFree()) {
        ShowMessage(StringOf("StrPhoneMsgConnecting2"), 3000, 0, nullptr);
    }
}

void CPhoneHandler::OnLinkActivityChanged(int32_t aActive, int32_t aIdle) {
    Diagnostic("link %s%s", aActive ? "up" : "down", aActive && aIdle ? " (idle)" : "");
    if (iStatusCallback) {
        const int32_t value = aActive;
        iStatusCallback->OnPhoneStatus(IPhoneStatusCallback::KLinkState, &value);
    }
    if (aActive) {
        iLastSignal = iLastRoaming = iLastBattery = -1;
        iOperatorName.CopyZ("Not available");
        iBatteryFromHandsFree = iSignalFromHandsFree = 0;
    } else {
        if (iPhoneBook && iPhoneBook->Capabilities()) iPhoneBook->SetStatusPolling(0);
        if (iHandsFree && iHandsFree->Capabilities()) iHandsFree->SetStatusPolling(0);
    }
    if (!iPhoneModeActive) {
        iLinkUpFlag = 0;
        return;
    }
    const bool valid = IsPhoneValid() != 0;
    MPhoneDataLink* data = iHost->DataLink();
    if (aActive) {
        iLinkUpFlag = aIdle;
        if (!IsSettingUp()) InitProfiles(aIdle ? 2 : 1);
        else iLinkUpFlag = 0;
        if (valid && HasFeature(KFeatureDialUp) && data && !data->IsAttached()) data->OnPhoneLinkUp();
        return;
    }
    if (valid && HasFeature(KFeatureDialUp) && data) {
        const int32_t state = data->State();
        if (!(CurrentPhone().PhoneOption1() != 0 && state >= 3 && state <= 6)) data->Detach();
    }
    iLinkUpFlag = 0;
    if (iHost->IsOverlayShown(MPhoneHost::KOverlayIncomingCall)) iHost->EndOverlay(MPhoneHost::KOverlayIncomingCall);
    if (iHandsFreeDelegate) iHandsFreeDelegate->StopRingTone();
    if (iCallCount > 0) ShowMessage(StringOf("StrPhoneMsgDisconnected"), 10000, 1, nullptr);
    else ShowMessage(StringOf("StrPhoneMsgDisconnected"), 1500, 0, nullptr);
    ResetCallState();
    SetAudioOnUnit(IsAudioOnHeadset() == 0 ? 1 : 0);
}

void CPhoneHandler::OnCommandTimeout() {
    iTimedOut = 1;
    if (!iPhoneModeActive) return;
    if (IsLinkUp()) {
        ShowMessage(StringOf("StrCommandTimeout"), 5003, 0, nullptr);
        return;
    }
    if (iHandsFreeDelegate) iHandsFreeDelegate->StopRingTone();
    ResetCallState();
    ShowMessage(StringOf("StrPhoneMsgDisconnected2"), 5000, 0, nullptr);
}

// ------------------------------------------------------------ calls

void CPhoneHandler::TouchCallTime() { iCallTime = TickCountMs(); }

void CPhoneHandler::RefreshPhoneScreens() {
    if (!iHost) return;
    const int32_t screen = iHost->CurrentScreen();
    if (screen == MPhoneHost::KScreenDrivingView || screen == MPhoneHost::KScreenPhoneMenu ||
        screen == MPhoneHost::KScreenPoiStepper || screen == MPhoneHost::KScreenWhereAmI) {
        iHost->LayOutCurrentScreen();
    }
}

int32_t CPhoneHandler::Dial(const Tdes& aNumber, const Tdes& aName) {
    if (!IsBluetoothUsable() || !HasHandsFreeFeature(0xFFFFFFFFu)) return KErrNotReady;
    SetCallAudio(0);
    (void)UpdateDataConnection(2);
    if (!IsLinkUp()) {
        InitProfiles(1);
        ShowMessage(StringOf("StrPhoneMsgConnecting"), 3502, 0, nullptr);
    }
    if (iCallCount > 0 && !iHandsFree->HasCapability(CHFHandler::KCapThreeWay)) {
        ShowMessage(StringOf("StrFeatureNotSupported"), 1500, 0, nullptr);
        return KErrNotSupported;
    }
    if (iCallCount == 1 && !iCallAnswered) {
        ShowMessage(StringOf("StrLineBusy"), 1502, 0, nullptr);
        return KErrNotReady;
    }
    ClearTimedOut();
    // The number goes to the phone whole, without its dashes; one longer
    // than a number the phone takes is refused rather than cut, so that no
    // other number is ever dialled.
    char number[64];
    int32_t n = 0;
    bool tooLong = false;
    Tbuf<128> source(aNumber);
    for (const char* p = source.PtrZ(); *p; ++p) {
        if (*p == '-') continue;
        if (n >= int32_t(sizeof(number)) - 1) {
            tooLong = true;
            break;
        }
        number[n++] = *p;
    }
    number[n] = 0;
    if (tooLong || iHandsFree->Dial(number) != KErrNone) {
        ShowMessage(StringOf("StrMapErrorWrongPOIPhone"), 1502, 0, nullptr);
        return KErrArgument;
    }
    Diagnostic("dial %s", number);
    iHandsFreeDelegate->SetDialledName(aName);
    if (HasFeature(KFeaturePhoneManagement)) {
        if (MPhonecallEvents* calls = iHost->Phonecall()) {
            Tptr dialled(number);
            calls->OnOutgoingCall(dialled);
        }
    }
    iCallCount = iCallCount + 1 > 2 ? 2 : iCallCount + 1;
    if (iCallCount == 1) iCallAnswered = 0;
    if (iCallCount == 1 && iHost->CurrentScreen() == MPhoneHost::KScreenDrivingView) iHost->LayOutCurrentScreen();
    return KErrNone;
}

int32_t CPhoneHandler::Answer() {
    if (!IsBluetoothUsable() || !iHandsFree || !iHandsFree->Capabilities()) return KErrNotReady;
    if (HasFeature(KFeaturePhoneManagement)) {
        if (MPhonecallEvents* calls = iHost->Phonecall()) calls->OnLocalAnswer();
    }
    ClearTimedOut();
    if (iHandsFreeDelegate) iHandsFreeDelegate->StopRingTone();
    iCallCount = iCallCount + 1 > 2 ? 2 : iCallCount + 1;
    iCallAnswered = 1;
    if (iCallCount == 2) CallHold(2);
    else iHandsFree->Answer();
    if (iHost->IsOverlayShown(MPhoneHost::KOverlayIncomingCall)) iHost->EndOverlay(MPhoneHost::KOverlayIncomingCall);
    TouchCallTime();
    if (iCallCount == 1 && iHost->CurrentScreen() == MPhoneHost::KScreenDrivingView) iHost->LayOutCurrentScreen();
    if (iHandsFreeDelegate) {
        (void)iHost->PhoneBook(1).AddEntry(0, CPhoneBook::KReceived, iHandsFreeDelegate->CallerName(),
                                           iHandsFreeDelegate->CallerNumber(), iHandsFreeDelegate->CallerType(), 0, 1);
    }
    Diagnostic("answer (calls %d)", iCallCount);
    return KErrNone;
}

int32_t CPhoneHandler::HangUp(int32_t aIncoming) {
    if (!IsBluetoothUsable() || !iHandsFree || !iHandsFree->Capabilities()) return KErrNotReady;
    ClearTimedOut();
    if (HasFeature(KFeaturePhoneManagement)) {
        if (MPhonecallEvents* calls = iHost->Phonecall()) calls->OnLocalReject();
    }
    if (aIncoming) {
        if (iHandsFreeDelegate) {
            iHandsFreeDelegate->StopRingTone();
            (void)iHost->PhoneBook(1).AddEntry(0, CPhoneBook::KMissed, iHandsFreeDelegate->CallerName(),
                                               iHandsFreeDelegate->CallerNumber(), iHandsFreeDelegate->CallerType(),
                                               0, 1);
        }
        TouchCallTime();
        if (iCallCount > 0) {
            CallHold(0);
            return KErrNone;
        }
    }
    if (iCallCount == 2) CallHold(1);
    else iHandsFree->HangUp();
    iHungUp = 1;
    const int32_t was = iCallCount;
    iCallCount = iCallCount > 0 ? iCallCount - 1 : 0;
    if (was == 1 && iHost->CurrentScreen() == MPhoneHost::KScreenDrivingView) iHost->LayOutCurrentScreen();
    Diagnostic("hang up (calls %d)", iCallCount);
    return KErrNone;
}

void CPhoneHandler::EndAndAcceptOther() {
    if ((!IsBluetoothUsable() && iMode != KModeRemoteCallControl) || !iHandsFree || !iHandsFree->Capabilities()) return;
    ClearTimedOut();
    CallHold(1);
    TouchCallTime();
}

void CPhoneHandler::CallHold(int32_t aMode) {
    if (!IsBluetoothUsable() || !HasHandsFreeFeature(CHFHandler::KCapThreeWay) || iCallCount > 2) return;
    ClearTimedOut();
    (void)iHandsFree->CallHold(aMode, 0);
    if (HasFeature(KFeaturePhoneManagement)) {
        if (MPhonecallEvents* calls = iHost->Phonecall()) {
            if (aMode == 1) calls->OnEndAndAcceptOther();
            if (aMode == 2) calls->OnSwap();
        }
    }
}

int32_t CPhoneHandler::QueryCallList() {
    if (!IsBluetoothUsable() || !HasHandsFreeFeature(CHFHandler::KCapThreeWay)) return 0;
    ClearTimedOut();
    return iHandsFree->QueryCallList(0);
}

int32_t CPhoneHandler::SendDtmf(int32_t aCharacter) {
    if (iMode == KModeRemoteCallControl) {
        MCallControlLink* remote = iHost ? iHost->CallControl() : nullptr;
        if (!remote) return 0;
        remote->SendDtmf(char(aCharacter));
        return 1;
    }
    if (!IsBluetoothUsable() || !iHandsFree || !iHandsFree->Capabilities() || !iPhoneBook ||
        !iPhoneBook->Capabilities()) {
        return 0;
    }
    iPhoneBook->SendDtmf(char(aCharacter));
    return 1;
}

int32_t CPhoneHandler::AdjustMicrophoneGain(int32_t aDelta) {
    if (!HasHandsFreeFeature(CHSHandler::KCapMicrophoneGain)) return 0;
    int32_t gain = iHandsFreeDelegate->MicrophoneGain() + aDelta;
    gain = gain > 14 ? 15 : gain <= 0 ? 0 : gain;
    ClearTimedOut();
    iHandsFree->SetMicrophoneGain(gain);
    return gain;
}

int32_t CPhoneHandler::AdjustSpeakerGain(int32_t aDelta) {
    if (!HasHandsFreeFeature(CHSHandler::KCapSpeakerGain)) return 0;
    int32_t gain = iHandsFreeDelegate->SpeakerGain() + aDelta;
    gain = gain > 14 ? 15 : gain <= 0 ? 0 : gain;
    ClearTimedOut();
    iHandsFree->SetSpeakerGain(gain);
    return gain;
}

void CPhoneHandler::StepVolume(int32_t aUp) {
    if (!IsBluetoothUsable()) return;
    int32_t volume = iHost->SettingsWord(KWordVolume);
    if (iSavedVolume == -1) iSavedVolume = volume;
    const bool multiple = volume % 5 == 0;
    volume -= volume % 5;
    if (aUp) volume = volume + 5 > 100 ? 100 : volume + 5;
    else if (multiple) volume -= 5;
    if (!aUp && volume < 10) volume = 10;
    if (iHost->SettingsWord(KWordSound) && volume >= 0 && volume <= 100) {
        Tbuf<64> text;
        iHost->UiText(StringOf("StrSliderSoundVolume"), text);
        text.AppendChar(' ');
        text.AppendNum(volume);
        text.AppendChar('%');
        iMessageText.Copy(text);
        iHost->ShowPhoneFlash(iMessageText, 1500, KFlashImage, KFlashKind, 0);
    }
    if (Audio::IAudioPreferences* audio = iHost->AudioPreferences()) (void)audio->SetVolumeLevel(volume);
    iHost->SetCallVolume(volume);
}

int32_t CPhoneHandler::SetCallVolume(int32_t aPercent) {
    if (iCallCount <= 0) return 0;
    iHost->SetCallVolume(aPercent < 10 ? 10 : aPercent > 100 ? 100 : aPercent);
    return 1;
}

void CPhoneHandler::SetCallAudio(int32_t aPhase) {
    if (!iHost) return;
    Audio::IAudioPreferences* audio = iHost->AudioPreferences();
    const int32_t model = iHost->DeviceModel();
    IHeadSet* headset = iHost->HeadSet();
    if (aPhase == 0) {
        if (iHost->SettingsWord(KWordSound) == 0) {
            iHost->SetSettingsWord(KWordSound, 1);
            if (audio) audio->SetSoundEnabled(1);
            iCallAudioSpeaker = 1;
        }
        iHost->PauseMusicForCall(1);
        if (iSavedVolume == -1) iSavedVolume = iHost->SettingsWord(KWordVolume);
        iHost->SetSettingsWord(KWordVolume, iHost->CallVolume());
        if (audio) (void)audio->SetVolumeLevel(iHost->CallVolume());
        if ((model == 20 || model == 9) && headset) (void)headset->Activate(iHost->CallVolume());
        return;
    }
    if (iCallAudioSpeaker == 1) {
        iHost->SetSettingsWord(KWordSound, 0);
        if (audio) audio->SetSoundEnabled(0);
        iCallAudioSpeaker = 0;
    }
    if (iSavedVolume != -1) {
        iHost->SetSettingsWord(KWordVolume, iSavedVolume);
        if (audio) (void)audio->SetVolumeLevel(iSavedVolume);
        const int32_t restored = iSavedVolume;
        iSavedVolume = -1;
        if ((model == 9 || model == 20) && headset) {
            Tbuf<512> marker;
            marker.Copy(CFileManager::GetFilePath(61));
            if (CFileExistsCache::Instance().FileExists(marker)) headset->OnCallAudio(0, 1);
            else (void)headset->Activate(restored);
        }
        iHost->PauseMusicForCall(0);
    }
}

void CPhoneHandler::ResetCallCounters() {
    iCallAnswered = iHungUp = iCallCount = 0;
    if (iHost && HasFeature(KFeaturePhoneManagement)) {
        if (MPhonecallEvents* calls = iHost->Phonecall()) calls->OnAllCallsEnded();
    }
}

void CPhoneHandler::ResetCallState() {
    SetCallAudio(1);
    ResetCallCounters();
    EndPhoneBookDownload();
    ClearPhoneBookComplete();
    EndMessageListing();
    ClearTimedOut();
    CancelSetUp();
    if (iHandsFree) iHandsFree->Clear();
    if (iPhoneBook) iPhoneBook->Clear();
    if (iMessages) iMessages->Clear();
    if (iDialUp) iDialUp->Clear();
    iFirstRetry = iSecondRetry = iImportOption = 1;
    iRetryCount = 0;
}

void CPhoneHandler::ShowAutoAnswer() {
    if (!iHandsFreeDelegate) return;
    Tbuf<64> text;
    Tbuf<40> number(iHandsFreeDelegate->CallerNumber());
    Tbuf<40> name(iHandsFreeDelegate->CallerName());
    text.Copy(number);
    if (number.ByteLength() && name.ByteLength()) text.AppendChar(' ');
    text.Append(name);
    ShowMessage(StringOf("StrPhoneMsgFmtAutoAnswer"), 5000, 0, text.PtrZ());
}

// ------------------------------------------------------------ phone book and messages

void CPhoneHandler::DownloadPhoneBook() {
    if (!IsBluetoothUsable() || !iPhoneBook) return;
    const int32_t method = PhoneBookMethod();
    if (method == 0) return;
    if (method == 2 || method == 3) {
        // The phone hands its phone book over as vCards through its
        // synchronisation service (IrMC) or the import service.
        (void)UpdateDataConnection(2);
        ClearPhoneBookComplete();
        BeginPhoneBookDownload();
        const int32_t service = method == 2 ? KServiceIrmcSync : 2;
        const int32_t index = CurrentPhone().FindProfile(service, -1);
        if (!iImport) iImport = new CPhoneBookDownloadManager;
        int32_t result = KErrNoMemory;
        if (iImport && index >= 0 && iImport->Open(0) == KErrNone) {
            result = iImport->StartImport(CurrentPhone().Address(), CurrentPhone().Profile(index).iChannel, service,
                                          method == 2 ? 1 : iImportOption);
        }
        if (result != KErrNone) {
            EndPhoneBookDownload();
            ShowMessage(StringOf("StrPhoneBookFailed"), 1502, 0, nullptr);
            return;
        }
        if (!HasFeature(KFeaturePhoneManagement)) iHost->PhoneBook(0).Reset();
        Diagnostic("phone-book import (method %d)", method);
        return;
    }
    if (!IsLinkUp()) {
        (void)UpdateDataConnection(2);
        InitProfiles(1);
        ShowMessage(StringOf("StrPhoneMsgConnecting"), 3502, 0, nullptr);
    }
    const TPhoneMakerModel& model = CurrentPhone().MakerModel();
    const bool k750 = std::strncmp(model.iMaker, "Sony Ericsson", 13) == 0 && std::strncmp(model.iModel, "K750", 4) == 0;
    iPhoneBook->SetReadBatch(k750 ? 32 : 4);
    BeginPhoneBookDownload();
    ClearPhoneBookComplete();
    ClearTimedOut();
    const bool managed = HasFeature(KFeaturePhoneManagement) != 0;
    static const int32_t KBookOfStorage[3] = {0, 2, 1};  // contacts, dialled -> Callees, received -> Callers
    for (int32_t storage = 0; storage < 4; ++storage) {
        if (!IsBluetoothUsable() || !iPhoneBook || !iPhoneBook->HasCapability(KPhoneBookAt)) break;
        if (!managed && storage < 3) iHost->PhoneBook(KBookOfStorage[storage]).Reset();
        ClearTimedOut();
        (void)iPhoneBook->RequestPhoneBook(storage);
    }
    Diagnostic("phone-book download (batch %d)", k750 ? 32 : 4);
}

int32_t CPhoneHandler::QueryPhoneBookStorages() {
    if (!IsBluetoothUsable() || !HasPhoneBookFeature(KPhoneBookAt)) return 0;
    ClearTimedOut();
    iPhoneBook->QueryPhoneBookStorages();
    return 1;
}

int32_t CPhoneHandler::CancelPhoneBookDownload() {
    if (!IsBluetoothUsable() || PhoneBookMethod() == 0) return 0;
    iPhoneBookBusy = 0;
    ClearTimedOut();
    if (iImport) iImport->Close();
    if (iPhoneBook) (void)iPhoneBook->CancelPhoneBook();
    (void)UpdateDataConnection(3);
    return 1;
}

int32_t CPhoneHandler::OnPhoneBookError(int32_t aKind) {
    (void)CancelPhoneBookDownload();
    if (aKind == 1) iFirstRetry = 0;
    if (aKind == 2) {
        ++iRetryCount;
        if (iRetryCount > 1) iSecondRetry = 0;
    }
    return 0;
}

void CPhoneHandler::OnStorageFinished(int32_t aStorage, int32_t aOk) {
    static const uint32_t KBits[4] = {1, 2, 4, 8};
    if (aStorage < 0 || aStorage > 3) return;
    iStoragesFinished |= KBits[aStorage];
    if (aOk && iPhoneBook) {
        static const uint32_t KCaps[4] = {0xE000, 0x70000, 0x40000, 0x80000};
        if (iPhoneBook->Capabilities() & KCaps[aStorage]) iPhoneBookComplete |= KBits[aStorage];
    }
}

int32_t CPhoneHandler::ListMessages() {
    if (!IsBluetoothUsable()) return 0;
    (void)UpdateDataConnection(2);
    if (!IsLinkUp()) {
        InitProfiles(1);
        ShowMessage(StringOf("StrPhoneMsgConnecting"), 3502, 0, nullptr);
    }
    ClearTimedOut();
    int32_t result = 0;
    static const int32_t KOrder[4] = {CGSM0705Handler::KListUnread, CGSM0705Handler::KListRead,
                                      CGSM0705Handler::KListUnsent, CGSM0705Handler::KListSent};
    for (int32_t kind : KOrder) {
        if (!IsBluetoothUsable() || !iMessages || !iMessages->HasCapability(KMessageRead)) break;
        iMessageListBusy = 1;
        ClearTimedOut();
        if (kind == CGSM0705Handler::KListUnread) iHost->ClearMessages(MPhoneHost::KInbox);
        if (kind == CGSM0705Handler::KListUnsent) iHost->ClearMessages(MPhoneHost::KSentBox);
        result = iMessages->ListMessages(kind);
    }
    return result;
}

int32_t CPhoneHandler::CancelMessageListing() {
    if (!IsBluetoothUsable() || !iMessages || !iMessages->HasCapability(0x1C000000u)) return 0;
    iMessageListBusy = 0;
    ClearTimedOut();
    return iMessages->CancelListing();
}

int32_t CPhoneHandler::SendMessage(const char* aNumber, const char* aText) {
    if (!IsBluetoothUsable()) return 0;
    if (!iMessages || !iMessages->HasCapability(KMessageSend)) return 0;
    (void)UpdateDataConnection(2);
    if (!IsLinkUp()) {
        InitProfiles(1);
        ShowMessage(StringOf("StrPhoneMsgConnecting"), 3502, 0, nullptr);
    }
    if (iMessageDelegate) iMessageDelegate->iSendState = -1;
    ClearTimedOut();
    Tbuf<1024> text;
    text.CopyZ(aText ? aText : "");
    Diagnostic("send message to %s", aNumber ? aNumber : "");
    return iMessages->SendMessage(aNumber ? aNumber : "", text);
}

void CPhoneHandler::DeleteDataFile(int32_t aNumber) {
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(aNumber));
    (void)FileDelete(path);
    (void)CFileExistsCache::Instance().Forget(path);
}

int32_t CPhoneHandler::ClearStoredData(uint32_t aWhat) {
    const bool managed = HasFeature(KFeaturePhoneManagement) != 0;
    static const int32_t KBits[3] = {1, 2, 4};
    static const int32_t KLists[3] = {CPhoneBook::KFileContacts, CPhoneBook::KFileCallers, CPhoneBook::KFileCallees};
    static const int32_t KFiles[3] = {KContactsFile, KCallersFile, KCalleesFile};
    for (int32_t i = 0; i < 3; ++i) {
        if (!(aWhat & uint32_t(KBits[i]))) continue;
        if (managed) {
            Tbuf<512> path;
            CPhoneBook::FilePath(path, KLists[i], CurrentPhone());
            (void)FileDelete(path);
            (void)CFileExistsCache::Instance().Forget(path);
        } else {
            DeleteDataFile(KFiles[i]);
        }
    }
    if (aWhat & 8) DeleteDataFile(KOutboxFile);
    if (aWhat & 0x30) DeleteDataFile(KInboxFile);
    if (aWhat & 1) iHost->PhoneBook(0).Reset();
    if (aWhat & 2) iHost->PhoneBook(1).Reset();
    if (aWhat & 4) iHost->PhoneBook(2).Reset();
    if (aWhat & 8) iHost->ClearMessages(MPhoneHost::KSentBox);
    if ((aWhat & 0x30) == 0x30) iHost->ClearMessages(MPhoneHost::KInbox);
    else if (aWhat & 0x10) iHost->RemoveInboxMessages(0);
    else if (aWhat & 0x20) iHost->RemoveInboxMessages(1);
    return 1;
}

// ------------------------------------------------------------ status

void CPhoneHandler::SetStatusCallback(IPhoneStatusCallback* aCallback, uint32_t aMask) {
    iStatusCallback = aCallback;
    iStatusMask = aMask;
    if (iPhoneBook && iPhoneBook->Capabilities()) iPhoneBook->SetStatusPolling(1);
    if (iHandsFree && iHandsFree->Capabilities()) iHandsFree->SetStatusPolling(1);
    if (iStatusCallback) {
        const int32_t up = IsLinkUp();
        iStatusCallback->OnPhoneStatus(IPhoneStatusCallback::KLinkState, &up);
    }
}

void CPhoneHandler::ClearStatusCallback() {
    iStatusCallback = nullptr;
    iStatusMask = 0;
    if (iPhoneBook && iPhoneBook->Capabilities()) iPhoneBook->SetStatusPolling(0);
    if (iHandsFree && iHandsFree->Capabilities()) iHandsFree->SetStatusPolling(0);
}

void CPhoneHandler::ReportSignal(int32_t aLevel, int32_t aFromHandsFree) {
    if (aLevel == iLastSignal) return;
    if (aFromHandsFree) iSignalFromHandsFree = 1;
    else if (iSignalFromHandsFree) return;
    if (iStatusCallback && (iStatusMask & IPhoneStatusCallback::KSignal)) {
        iLastSignal = aLevel;
        iStatusCallback->OnPhoneStatus(IPhoneStatusCallback::KSignal, &aLevel);
    }
}

void CPhoneHandler::ReportBattery(int32_t aLevel, int32_t aFromHandsFree) {
    if (aLevel == iLastBattery) return;
    if (aFromHandsFree) iBatteryFromHandsFree = 1;
    else if (iBatteryFromHandsFree) return;
    if (iStatusCallback && (iStatusMask & IPhoneStatusCallback::KBattery)) {
        iLastBattery = aLevel;
        iStatusCallback->OnPhoneStatus(IPhoneStatusCallback::KBattery, &aLevel);
    }
}

void CPhoneHandler::ReportRoaming(int32_t aValue) {
    if (aValue == iLastRoaming) return;
    if (iStatusCallback && (iStatusMask & IPhoneStatusCallback::KRoaming)) {
        iLastRoaming = aValue;
        iStatusCallback->OnPhoneStatus(IPhoneStatusCallback::KRoaming, &aValue);
    }
}

void CPhoneHandler::ReportOperator(const Tdes& aName) {
    Tbuf<32> name(aName);
    if (Compare(name, iOperatorName) == 0) return;
    if (iStatusCallback && (iStatusMask & IPhoneStatusCallback::KOperator)) {
        iOperatorName.Copy(name);
        iStatusCallback->OnPhoneStatus(IPhoneStatusCallback::KOperator, &iOperatorName);
    }
}

// ------------------------------------------------------------ dial-up and link flags

int32_t CPhoneHandler::InitDUNHandler(MDUNCallback* aCallback, int32_t aPoll) {
    Disconnect();
    CloseDUNHandler();
    if (!IsPhoneValid() || !IsBluetoothUsable()) return KErrNotFound;
    const int32_t index = CurrentPhone().FindProfile(KServiceDialUpNetworking, -1);
    if (index < 0) return KErrSetCreation;
    if (const int32_t error = StartLink()) return error;
    SetPhoneModeActive(0);
    SetPhoneModePreferred(0);
    iDialUp = new CDUNHandler;
    if (!iDialUp) return KErrSetCreation;
    const int32_t flags = CurrentPhone().PhoneOption1() == 0 ? 0x4 : 0;
    if (index >= CurrentPhone().ProfileCount()) {
        CloseDUNHandler();
        return KErrSetCreation;
    }
    TPhoneProfileInfo& profile = CurrentPhone().Profile(index);
    const int32_t key = iComms->AddHandler(iDialUp, CurrentPhone().Address(), profile.iChannel,
                                           profile.iServiceClass, flags, aPoll, KDefaultPin);
    if (key == -1 || !iDialUp->AttachLink(iComms, key)) {
        CloseDUNHandler();
        return KErrSetCreation;
    }
    iDialUpDelegate = new CPhoneDUNDelegate;
    if (!iDialUpDelegate) {
        CloseDUNHandler();
        return KErrSetCreation;
    }
    iDialUpDelegate->SetEnvironment(iHost);
    iDialUpDelegate->Init(this, index, key);
    iDialUpDelegate->SetCallback(aCallback);
    iDialUp->SetDelegate(iDialUpDelegate);
    return KErrNone;
}

int32_t CPhoneHandler::DialUpChannel() { return IsBluetoothUsable() && iDialUp ? iDialUp->Channel() : -1; }

int32_t CPhoneHandler::SendDialUpCommand(const char* aText) {
    if (!IsBluetoothUsable() || !iDialUp) return 0;
    ClearTimedOut();
    return iDialUp->SendCommand(aText) == KErrNone ? 1 : 0;
}

int32_t CPhoneHandler::StartDialUpData() {
    if (!iComms || !IsBluetoothUsable() || !iDialUp) return 0;
    return iDialUp->OpenDataChannel("") == KErrNone ? 1 : 0;
}

int32_t CPhoneHandler::StopDialUpData() {
    if (!iComms || !IsBluetoothUsable() || !iDialUp) return 0;
    return iDialUp->CloseDataChannel() == KErrNone ? 1 : 0;
}

int32_t CPhoneHandler::LinkFlags() {
    if (!IsPhoneValid()) return 0;
    const int32_t phoneClass = CurrentPhone().PhoneOption1();
    int32_t flags = phoneClass == 0 ? 0x7 : phoneClass == 1 ? 0x3 : 0x1;
    if (IsAudioOnHeadset()) flags |= 0x10;
    return flags;
}

void CPhoneHandler::SetAudioOnUnit(int32_t aFlag) {
    if (!iComms) return;
    const int32_t flags = LinkFlags();
    iComms->SetLinkFlags(aFlag ? (flags & ~0x10) : (flags | 0x10));
}

void CPhoneHandler::SetLinkFlag1(int32_t aFlag) {
    if (!iComms) return;
    const int32_t flags = LinkFlags();
    iComms->SetLinkFlags(aFlag ? (flags | 0x1) : (flags & ~0x1));
}

void CPhoneHandler::SetLinkFlag2(int32_t aFlag) {
    if (!iComms) return;
    const int32_t flags = LinkFlags();
    iComms->SetLinkFlags(aFlag ? (flags | 0x2) : (flags & ~0x2));
}

int32_t CPhoneHandler::IsAudioOnHeadset() {
    if (!iHost) return 0;
    switch (iHost->DeviceModel()) {
        case 12: case 13: case 16: case 17: case 22: case 29: case 30: case 42: break;
        default: return 0;
    }
    return iHost->IsRunning() && iHost->SoundOnHiFi() ? 1 : 0;
}

int32_t CPhoneHandler::UpdateDataConnection(int32_t aReason) {
    if (!iHost || !iHost->HasHandsFreeAudio() || !HasHandsFree() || !iPhoneModeActive) return 1;
    MPhoneDataLink* data = iHost->DataLink();
    int32_t phoneClass = CurrentPhone().PhoneOption1();
    if (data && data->CurrentConnectionType() != -1 && data->CurrentConnectionType() != 6) phoneClass = 0;
    if (phoneClass == 1 && iHost->SettingsWord(KWordHandsFreeOn) == 0) phoneClass = 2;
    if (phoneClass == 0 || aReason < 0 || aReason > 3) return 1;
    if (phoneClass == 1) {
        switch (aReason) {
            case 0:
                if (!IsPhoneIdle() || !IsPhoneModePreferred() || iPhoneBookBusy) return 0;
                if (data) {
                    const int32_t state = data->State();
                    if (state != 2 && state != 5) data->ClearRetryTimer();
                    else {
                        SetLinkFlag2(0);
                        data->ResumeDataLink();
                    }
                }
                break;
            case 1:
                if (!IsHandsFreeLinkReady() && data) data->StartRetryTimer();
                break;
            case 2:
                if (!IsHandsFreeLinkReady()) {
                    if (data) data->YieldToPhone();
                    SetLinkFlag2(1);
                    InitProfiles(1);
                }
                break;
            default: break;
        }
        return 1;
    }
    switch (aReason) {
        case 0:
            if (!IsPhoneIdle()) return 0;
            SetLinkFlag2(0);
            if (data) data->ResumeDataLink();
            break;
        case 2:
            if (!IsHandsFreeLinkReady()) {
                if (data) data->StartRetryTimer();
                SetLinkFlag2(1);
                InitProfiles(1);
            }
            break;
        case 3:
            SetLinkFlag2(0);
            if (data) data->ResumeDataLink();
            break;
        default: break;
    }
    return 1;
}

void CPhoneHandler::ArmProfileTimer(int32_t aConnected) {
    iProfileTimerArmed = 0;
    if (iLinkUpFlag && aConnected && iMessages && !iMessages->IsSettingUp()) {
        iProfileTimerStart = TickCountMs();
        iProfileTimerArmed = 1;
    }
}

// An import that ended hands its entries to the phone-book delegate, as
// the phone-book set does with the entries it reads.
void CPhoneHandler::PollImport() {
    if (!iImport || !iImport->IsBusy()) return;
    const int32_t state = iImport->Poll();
    if (state == MPhoneBookData::KBusy) return;
    iImport->Close();
    const bool ok = state == MPhoneBookData::KDone;
    if (ok && iPhoneBookDelegate) {
        int32_t key = 1;
        for (const TImportedEntry& entry : iImport->Entries()) {
            Tptr name(entry.iName.c_str()), number(entry.iNumber.c_str());
            iPhoneBookDelegate->OnPhoneBookEntry(key++, CGSM0707Handler::KListContacts, name, number,
                                                 entry.iType.c_str(), 0);
        }
    }
    if (iPhoneBookDelegate) iPhoneBookDelegate->OnPhoneBookDone(CGSM0707Handler::KListContacts, ok ? 1 : 0, 1, 0);
    else EndPhoneBookDownload();
}

void CPhoneHandler::OnPollPass(int32_t aCommandInFlight) {
    PollImport();
    if (aCommandInFlight || !iProfileTimerArmed || !iLinkUpFlag) return;
    const int64_t now = TickCountMs();
    if (now < iProfileTimerStart) iProfileTimerStart = now;
    if (now - iProfileTimerStart <= KProfileTimerMs) return;
    if (!iHost->IsOverlayShown(MPhoneHost::KOverlayIncomingCall) && iCallCount == 0) {
        iProfileTimerArmed = 0;
        InitProfiles(3);
    } else {
        iProfileTimerStart = now;
    }
}

} // namespace bluetooth_interface

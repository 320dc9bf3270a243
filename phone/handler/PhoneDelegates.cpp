// The delegates of the phone object: what the hands-free, phone-book and
// message sets report becomes call state, ring tone, caller names, phone
// books, message boxes and status events; and the link activity.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "phone/book/PhoneBook.h"
#include "phone/handler/PhoneHandler.h"

namespace bluetooth_interface {

namespace {

constexpr int32_t KWordAutoAnswer = 49;
constexpr int32_t KWordSound = 371;
constexpr int32_t KFeaturePhoneManagement = 71;
constexpr int32_t KTimedOutCode = 2147483647;
constexpr int32_t KBookContacts = 0, KBookCallers = 1, KBookCallees = 2;

void StoreFlags(CPhoneHandler* aOwner, int32_t aIndex, uint32_t aMask, int32_t aOn) {
    if (aOwner && !aOwner->ProfilesSuspended()) return;
    if (!aOwner || aIndex < 0) return;
    CDeviceInfo& phone = aOwner->CurrentPhone();
    if (aIndex >= phone.ProfileCount()) return;
    int32_t& flags = phone.Profile(aIndex).iExtraValue;
    flags = aOn ? int32_t(uint32_t(flags) | aMask) : int32_t(uint32_t(flags) & ~aMask);
}

bool FileExists(int32_t aNumber) {
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(aNumber));
    return CFileExistsCache::Instance().FileExists(path) != 0;
}

} // namespace

// ------------------------------------------------------------ hands-free

CHandsFreeDelegate::~CHandsFreeDelegate() { StopRingTone(); }

void CHandsFreeDelegate::SetEnvironment(MPhoneHost* aHost) {
    iHost = aHost;
    ResetCall();
}

void CHandsFreeDelegate::Init(CPhoneHandler* aOwner, int32_t aProfileIndex, int32_t aKey) {
    iOwner = aOwner;
    iProfileIndex = aProfileIndex;
    iChannelKey = aKey;
    iServiceLevel = -1;
    ResetCall();
    if (iOwner) iOwner->ResetCallState();
}

void CHandsFreeDelegate::ResetCall() {
    iDialledName.SetLength(0);
    Tbuf<4> empty;
    const int32_t type = 1;
    SetCallerIdentity(empty, empty, &type);
    if (iOwner) {
        iOwner->ResetCallCounters();
        iOwner->SetCallAudio(1);
    }
    if (iAudioOpen) OnAudioDisconnected();
}

void CHandsFreeDelegate::SetCallerIdentity(const Tdes& aName, const Tdes& aNumber, const int32_t* aType) {
    iCallerName.Copy(aName);
    iCallerNumber.Copy(aNumber);
    iCallerType = aType ? *aType : 1;
    if (!iHost || !iOwner) return;
    if (iCallerNumber.ByteLength() == 0) return;
    CPhoneBook& contacts = iHost->PhoneBook(KBookContacts);
    Tbuf<20> numberCopy(iCallerNumber);
    const char* number = numberCopy.PtrZ();
    if (iCallerName.ByteLength() == 0) {
        Tbuf<24> stored;
        iCallerName.CopyZ(contacts.NameForNumber(number, &stored));
        if (stored.ByteLength()) {
            Tbuf<24> storedCopy(stored);
            iCallerNumber.CopyZ(CPhoneBook::PreferPlusForm(storedCopy.PtrZ(), number));
        }
    }
    Tbuf<20> lookup(iCallerNumber);
    iCallerType = contacts.NumberTypeOf(lookup.PtrZ(), nullptr);
    // Some phones report international numbers without their '+'.
    const char* model = iOwner->CurrentPhone().MakerModel().iModel;
    if ((strcasecmp(model, "Nokia 6230") == 0 || strcasecmp(model, "Nokia 6670") == 0 ||
         strcasecmp(model, "Nokia 7600") == 0) &&
        iCallerNumber.ByteLength() > 8 && iCallerNumber.CharAt(0) != '0' && iCallerNumber.CharAt(0) != '+') {
        iCallerNumber.InsertChar(0, '+');
    }
}

void CHandsFreeDelegate::StartRingTone(int32_t aFile) {
    if (iRinging || !iHost) return;
    Audio::ISoundPromptPlayer* player = iHost->PromptPlayer();
    if (!player) return;
    player->Stop();
    int32_t played = 0;
    if (aFile) {
        Tbuf<512> path;
        path.Copy(CFileManager::GetFilePath(KRingToneFile));
        played = player->PlayFile(path, 0, 0, 1, 0) >= 0 ? 1 : 0;
    }
    if (!played) played = player->PlayPrompts(KRingPrompt, 0, 0, 1, 0) >= 0 ? 1 : 0;
    iRinging = played;
    if (iOwner) iOwner->Host()->PhoneDiagnostic(played ? "ring tone on" : "ring tone failed");
}

void CHandsFreeDelegate::StopRingTone() {
    if (!iRinging) return;
    iRinging = 0;
    if (iHost) {
        if (Audio::ISoundPromptPlayer* player = iHost->PromptPlayer()) player->Stop();
        iHost->PhoneDiagnostic("ring tone off");
    }
}

int32_t CHandsFreeDelegate::HasRingToneFile() { return FileExists(KRingToneFile) ? 1 : 0; }

void CHandsFreeDelegate::StoreProfileFlags(uint32_t aMask, int32_t aOn) {
    if (!iOwner) return;
    StoreFlags(iOwner, iProfileIndex, aMask, aOn);
}

uint32_t CHandsFreeDelegate::CharacterSet() { return iHost ? iHost->CharacterSetWord() : 0; }

void CHandsFreeDelegate::OnServiceLevel(int32_t aOk) {
    iServiceLevel = aOk != 0 ? 1 : 0;
    if (!iOwner) return;
    iOwner->RefreshPhoneScreens();
    iOwner->ArmProfileTimer(iServiceLevel);
}

void CHandsFreeDelegate::OnServiceIndicator(int32_t aOn) {
    if (aOn || !iOwner) return;
    for (int32_t calls = iOwner->CallCount(); calls > 0; --calls) (void)iOwner->HangUp(0);
    ResetCall();
    iOwner->RefreshPhoneScreens();
}

void CHandsFreeDelegate::UpdateIdentity(const Tdes& aName, const Tdes& aNumber, const int32_t* aType) {
    if (aNumber.ByteLength() && iCallerNumber.ByteLength() == 0) {
        Tbuf<40> name(iCallerName);
        SetCallerIdentity(name, aNumber, aType);
    }
    if (aName.ByteLength() && iCallerName.ByteLength() == 0) {
        Tbuf<20> number(iCallerNumber);
        SetCallerIdentity(aName, number, aType);
    }
}

void CHandsFreeDelegate::OnIncomingCall(int32_t aIdentity, int32_t aRing, const Tdes& aNumber, int32_t* aNumberType,
                                        const Tdes& aName) {
    if (!iOwner || !iHost) return;
    const bool managed = iHost->HasDeviceFeature(KFeaturePhoneManagement) != 0;
    MPhonecallEvents* calls = managed ? iHost->Phonecall() : nullptr;
    const int32_t inProgress = iOwner->CallCount();
    const int64_t now = TickCountMs();
    if (aRing && !aIdentity && inProgress == 0) iFirstRingTime = now;
    // A ring that trails a call just ended is the old call's; the first
    // ring of a new call and its caller's identity are never dropped.
    if (!aRing && now - iOwner->CallStartTime() < KIgnoreRingMs && iOwner->UsesPhoneLink() == 1 &&
        iOwner->CallStartTime() != 0) {
        return;
    }
    const int32_t autoAnswer = iHost->SettingsWord(KWordAutoAnswer);
    if (((!aIdentity && !aRing) || iOwner->Mode() == IBtPhone::KModeRemoteCallControl) && inProgress == 0) {
        if (autoAnswer == 1 || (autoAnswer >= 2 && managed && iFirstRingTime != 0 &&
                                now - iFirstRingTime >= int64_t(autoAnswer) * 1000)) {
            iFirstRingTime = 0;
            iOwner->ShowAutoAnswer();
            if (calls) calls->OnIncomingCall(iCallerName, iCallerNumber);
            (void)iOwner->Answer();
            return;
        }
    }
    if (!iOwner->IsPhoneModePreferred()) {
        ResetCall();
        return;
    }
    if (iHost->IsOverlayShown(MPhoneHost::KOverlayIncomingCall)) {
        if (!aIdentity || (aNumber.ByteLength() == 0 && aName.ByteLength() == 0)) return;
        UpdateIdentity(aName, aNumber, aNumberType);
        if (iHost->CurrentScreen() == MPhoneHost::KScreenIncomingCall) iHost->LayOutCurrentScreen();
        if (calls) calls->OnIncomingCall(iCallerName, iCallerNumber);
        return;
    }
    if (iHost->IsOverlayShown(0)) {
        iHost->CommandToCurrentScreen(MPhoneHost::KCommandClose);
        if (iHost->IsOverlayShown(0)) return;
    }
    if (aIdentity) {
        if (!managed) {
            SetCallerIdentity(aName, aNumber, aNumberType);
            iHost->PhoneDiagnostic("caller identity");
            return;
        }
        if (aNumber.ByteLength() == 0 && aName.ByteLength() == 0) SetCallerIdentity(aName, aNumber, aNumberType);
        else UpdateIdentity(aName, aNumber, aNumberType);
        if (calls) calls->OnIncomingCall(iCallerName, iCallerNumber);
        return;
    }
    if ((inProgress == 1 && !iOwner->HasHandsFreeFeature(CHFHandler::KCapThreeWay)) || inProgress >= 2) {
        iOwner->CallHold(5);
        return;
    }
    SetCallerIdentity(aName, aNumber, aNumberType);
    if (!(managed && iHost->CurrentScreen() == MPhoneHost::KScreenDrivingView)) {
        if (autoAnswer == 1 && inProgress == 0) return;
        iHost->ShowOverlay(MPhoneHost::KOverlayIncomingCall, MPhoneHost::KScreenIncomingCall);
    }
    if (calls) calls->OnIncomingCall(iCallerName, iCallerNumber);
}

void CHandsFreeDelegate::OnCallState(int32_t aState) {
    if (!iOwner || !iHost) return;
    MPhonecallEvents* calls = iHost->HasDeviceFeature(KFeaturePhoneManagement) ? iHost->Phonecall() : nullptr;
    switch (aState) {
        case KNoCall: {
            if (iHost->IsOverlayShown(MPhoneHost::KOverlayIncomingCall)) {
                iHost->EndOverlay(MPhoneHost::KOverlayIncomingCall);
                (void)iHost->PhoneBook(KBookCallers).AddEntry(0, CPhoneBook::KMissed, iCallerName, iCallerNumber,
                                                              iCallerType, 0, 1);
            }
            if (!iOwner->HungUp()) {
                const int32_t was = iOwner->CallCount();
                iOwner->SetCallCount(was - 1);
                if (was == 1) iOwner->RefreshPhoneScreens();
            }
            const int32_t screen = iHost->CurrentScreen();
            if ((screen == MPhoneHost::KScreenPhoneMenu && iHost->CurrentScreenPage() == 33) ||
                (screen == MPhoneHost::KScreenKeypad && iHost->CurrentScreenPage() == 1)) {
                iHost->CommandToCurrentScreen(MPhoneHost::KCommandClose);
            }
            StopRingTone();
            ResetCall();
            break;
        }
        case KCallActive:
            if (calls) calls->OnCallActive();
            iOwner->SetCallAnswered(1);
            StopRingTone();
            iHost->EndOverlay(MPhoneHost::KOverlayIncomingCall);
            iOwner->SetCallCount(iOwner->CallCount() < 1 ? 1 : iOwner->CallCount());
            iOwner->RefreshPhoneScreens();
            break;
        case KSetUpEnded:
            if (calls) calls->OnCallAttemptEnded();
            iHost->EndOverlay(MPhoneHost::KOverlayIncomingCall);
            iOwner->RefreshPhoneScreens();
            break;
        case KDialAccepted:
            if (iDialledName.ByteLength()) {
                iHost->ShowPhoneFlash(iDialledName, 3500, 496, 25, 0);
            }
            break;
        case KConferenceJoined:
            if (iOwner->CallCount() == 2) iOwner->SetCallCount(1);
            if (calls) calls->OnLocalReject();
            break;
        default: break;
    }
    iHost->PhoneDiagnostic(aState == KNoCall ? "call state: no call" : aState == KCallActive ? "call state: active"
                           : aState == KSetUpEnded ? "call state: set-up ended" : "call state");
}

void CHandsFreeDelegate::OnAudioConnected() {
    if (iAudioOpen || !iOwner || !iOwner->UsesPhoneLink()) return;
    iOwner->SetCallAudio(0);
    iOwner->SetCallAnswered(1);
    iAudioOpen = 1;
}

void CHandsFreeDelegate::OnAudioDisconnected() {
    StopRingTone();
    if (iAudioOpen) {
        if (iOwner) (void)iOwner->UpdateDataConnection(3);
        iAudioOpen = 0;
    }
    if (iOwner) iOwner->SetCallAudio(1);
}

void CHandsFreeDelegate::PollCallList(int32_t& aRequested) {
    aRequested = 0;
    if (iOwner && iOwner->CallCount() > 1 && iOwner->IsLinkUp()) {
        aRequested = 1;
        (void)iOwner->QueryCallList();
    }
}

void CHandsFreeDelegate::OnCallList(int32_t aCount, int32_t aHeld, const Tdes& aActive, const Tdes& aHeldNumber) {
    if (aCount < 0 || !iOwner || !iHost) return;
    if (aCount > 2) aCount = 2;
    MPhonecallEvents* calls = iHost->HasDeviceFeature(KFeaturePhoneManagement) ? iHost->Phonecall() : nullptr;
    if (aCount != iOwner->CallCount()) {
        iOwner->SetCallCount(aCount);
        if (aCount == 0) ResetCall();
        else if (aCount == 1 && aHeld) {
            iOwner->CallHold(2);
            if (calls) calls->OnHeldCallReleased();
        }
        iOwner->RefreshPhoneScreens();
    }
    if (calls) calls->OnCallsChanged(iOwner->CallCount(), aHeld, aActive, aHeldNumber);
}

void CHandsFreeDelegate::OnAlert(int32_t aRing, int32_t aRingToneFile) {
    if (!iOwner) return;
    if (aRing && (iRinging || !iOwner->IsPhoneModePreferred())) return;
    iOwner->SetCallAudio(0);
    if (aRing) StartRingTone(aRingToneFile);
    else StopRingTone();
}

void CHandsFreeDelegate::AddMissedCall(const Tdes& aName, const Tdes& aNumber) {
    if (!iHost) return;
    (void)iHost->PhoneBook(KBookCallers).AddEntry(0, CPhoneBook::KMissed, aName, aNumber, 1, 0, 1);
    if (iHost->CurrentScreen() == MPhoneHost::KScreenContactList) iHost->LayOutCurrentScreen();
}

void CHandsFreeDelegate::SetPhoneMaker(const Tdes& aText) {
    if (iOwner) aText.CopyToBuffer(iOwner->CurrentPhone().MakerModel().iMaker, 64);
}

void CHandsFreeDelegate::SetPhoneModel(const Tdes& aText) {
    if (iOwner) aText.CopyToBuffer(iOwner->CurrentPhone().MakerModel().iModel, 64);
}

void CHandsFreeDelegate::OnOperatorName(Tbuf<32> aName) {
    if (iOwner) iOwner->ReportOperator(aName);
}
void CHandsFreeDelegate::OnBattery(int32_t aValue) {
    if (iOwner) iOwner->ReportBattery(aValue, 1);
}
void CHandsFreeDelegate::OnSignal(int32_t aValue) {
    if (iOwner) iOwner->ReportSignal(aValue, 1);
}
void CHandsFreeDelegate::OnRoaming(int32_t aValue) {
    if (iOwner) iOwner->ReportRoaming(aValue);
}

void CHandsFreeDelegate::OnCommandResult(int32_t aCode) {
    if (!iOwner || !iHost) return;
    MPhonecallEvents* calls = iHost->HasDeviceFeature(KFeaturePhoneManagement) ? iHost->Phonecall() : nullptr;
    const bool tell = !iOwner->CallAnswered() && iOwner->IsPhoneModePreferred();
    auto callLess = [&] {
        if (iOwner->CallCount() > 0) {
            iOwner->SetCallCount(iOwner->CallCount() - 1);
            if (calls) calls->OnDialFailed();
        }
    };
    switch (aCode) {
        case KNoCarrier:
            if (tell) iOwner->ShowMessage(CPhoneHandler::StringOf("StrNoCarrier"), 8002, 0, nullptr);
            if (iOwner->CallCount() < 2) ResetCall();
            break;
        case KBusy:
            if (tell) iOwner->ShowMessage(CPhoneHandler::StringOf("StrLineBusy"), 8002, 0, nullptr);
            callLess();
            break;
        case KNoDialTone:
        case KDialRefused:
            if (tell) iOwner->ShowMessage(CPhoneHandler::StringOf("StrNoDialTone"), 8002, 0, nullptr);
            callLess();
            break;
        case KNoAnswer:
            if (tell) iOwner->ShowMessage(CPhoneHandler::StringOf("StrNoAnswer"), 8002, 0, nullptr);
            callLess();
            break;
        case KHangUpRefused:
            iOwner->ShowMessage(CPhoneHandler::StringOf("StrHangupFailed"), 10003, 1, nullptr);
            break;
        case KConferenceRefused:
            iOwner->ShowMessage(CPhoneHandler::StringOf("StrFeatureNotSupported"), 8000, 0, nullptr);
            break;
        case KTimedOutCode:
            iOwner->OnCommandTimeout();
            ResetCall();
            break;
        default: break;
    }
    iOwner->RefreshPhoneScreens();
}

// ------------------------------------------------------------ phone book and status

void CPhoneGSM0707Delegate::Init(CPhoneHandler* aOwner, int32_t aProfileIndex, int32_t aKey) {
    iOwner = aOwner;
    iProfileIndex = aProfileIndex;
    iChannelKey = aKey;
    iSetupDone = -1;
}

void CPhoneGSM0707Delegate::StoreProfileFlags(uint32_t aMask, int32_t aOn) {
    StoreFlags(iOwner, iProfileIndex, aMask, aOn);
}

void CPhoneGSM0707Delegate::OnSetupDone(int32_t aOk) {
    iSetupDone = aOk != 0 ? 1 : 0;
    if (iOwner) iOwner->RefreshPhoneScreens();
    if (iHost) iHost->PhoneDiagnostic(aOk ? "phone-book set ready" : "phone-book set failed");
}

void CPhoneGSM0707Delegate::OnSignalLevel(int32_t aLevel) {
    if (iOwner) iOwner->ReportSignal(aLevel, 0);
}
void CPhoneGSM0707Delegate::OnBatteryLevel(int32_t aLevel) {
    if (iOwner) iOwner->ReportBattery(aLevel, 0);
}

uint32_t CPhoneGSM0707Delegate::CharacterSet() { return iHost ? iHost->CharacterSetWord() : 0; }
void CPhoneGSM0707Delegate::SetCharacterSet(uint32_t aMask) {
    if (iHost) iHost->SetCharacterSetWord(aMask);
}

void CPhoneGSM0707Delegate::OnPhoneBookEntry(int32_t aIndex, int32_t aListKind, const Tdes& aName,
                                             const Tdes& aNumber, const char* aTypeText, int32_t aSecondKey) {
    if (aListKind < 0 || aListKind > 3 || !iHost) return;
    static const int32_t KBooks[4] = {KBookContacts, KBookCallees, KBookCallers, KBookCallers};
    static const int32_t KKinds[4] = {CPhoneBook::KContact, CPhoneBook::KDialled, CPhoneBook::KReceived,
                                      CPhoneBook::KMissed};
    const int32_t type = CPhoneBook::TypeOfText(aTypeText);
    const int32_t result = iHost->PhoneBook(KBooks[aListKind]).AddEntry(aIndex, KKinds[aListKind], aName, aNumber,
                                                                        type, aSecondKey, aListKind != 0);
    if (result == KErrNone && iHost->CurrentScreen() == MPhoneHost::KScreenContactList) iHost->LayOutCurrentScreen();
}

void CPhoneGSM0707Delegate::OnCommandResult(int32_t aCode) {
    if (!iOwner) return;
    iOwner->EndPhoneBookDownload();
    iOwner->EndMessageListing();
    if (aCode == 1) iOwner->ShowMessage(CPhoneHandler::StringOf("StrDTMFSendFailed"), 1500, 0, nullptr);
    if (aCode == KTimedOutCode) iOwner->OnCommandTimeout();
}

void CPhoneGSM0707Delegate::FinishPhoneBook() {
    if (!iHost || !iOwner) return;
    iHost->ScheduleSave(0);
    Tbuf<512> path;
    if (iHost->HasDeviceFeature(KFeaturePhoneManagement)) {
        (void)CPhoneBook::MakePhoneFolder(iOwner->CurrentPhone());
        CPhoneBook::FilePath(path, CPhoneBook::KFileContacts, iOwner->CurrentPhone());
        (void)iHost->PhoneBook(KBookContacts).Save(path);
        iOwner->ShowMessage(CPhoneHandler::StringOf("StrPhoneBookCompleted"), 5000, 0, nullptr);
    } else {
        path.Copy(CFileManager::GetFilePath(CPhoneHandler::KContactsFile));
        (void)iHost->PhoneBook(KBookContacts).Save(path);
    }
}

void CPhoneGSM0707Delegate::OnPhoneBookDone(int32_t aListKind, int32_t aOk, int32_t aFromImport, int32_t) {
    if (!iOwner || !iHost) return;
    if (aFromImport) {
        if (aOk) {
            iOwner->SetPhoneBookComplete(1);
            FinishPhoneBook();
        } else {
            if (iOwner->SecondRetry()) {
                (void)iOwner->OnPhoneBookError(2);
                iOwner->DownloadPhoneBook();
                return;
            }
            // No more tries: the download has ended, with the books as they
            // were, and must not hold the phone in its download state.
            (void)iOwner->UpdateDataConnection(3);
            iOwner->EndPhoneBookDownload();
            iHost->PhoneDiagnostic("phone-book download failed");
            return;
        }
    } else {
        iOwner->OnStorageFinished(aListKind, aOk);
        if (iOwner->StoragesFinished() != 15) return;
        if (iOwner->IsPhoneBookComplete()) FinishPhoneBook();
    }
    if (!iHost->HasDeviceFeature(KFeaturePhoneManagement)) {
        iOwner->ShowMessage(CPhoneHandler::StringOf(iOwner->IsPhoneBookComplete() ? "StrPhoneBookCompleted"
                                                                                  : "StrPhoneBookFailed"),
                            5002, 0, nullptr);
    }
    (void)iOwner->UpdateDataConnection(3);
    iOwner->EndPhoneBookDownload();
    iHost->PhoneDiagnostic("phone-book download finished");
    char line[64];
    std::snprintf(line, sizeof(line), "contacts: %d", int(iHost->PhoneBook(KBookContacts).Count()));
    iHost->PhoneDiagnostic(line);
}

// ------------------------------------------------------------ messages

void CPhoneGSM0705Delegate::Init(CPhoneHandler* aOwner, int32_t aProfileIndex, int32_t aKey) {
    iOwner = aOwner;
    iProfileIndex = aProfileIndex;
    iChannelKey = aKey;
    iSetupDone = -1;
    iSendState = -1;
}

void CPhoneGSM0705Delegate::StoreProfileFlags(uint32_t aMask, int32_t aOn) {
    StoreFlags(iOwner, iProfileIndex, aMask, aOn);
}

void CPhoneGSM0705Delegate::OnSetupDone(int32_t aOk) {
    iSetupDone = aOk != 0 ? 1 : 0;
    if (iOwner) iOwner->RefreshPhoneScreens();
    if (iHost) iHost->PhoneDiagnostic(aOk ? "message set ready" : "message set failed");
}

void CPhoneGSM0705Delegate::OnMessageResult(int32_t aCode) {
    if (!iOwner) return;
    iOwner->EndPhoneBookDownload();
    iOwner->EndMessageListing();
    switch (aCode) {
        case KSent:
            iSendState = 1;
            (void)iOwner->UpdateDataConnection(3);
            break;
        case KNotSent:
            iSendState = 0;
            (void)iOwner->UpdateDataConnection(3);
            break;
        case KReadFailed:
            iOwner->ShowMessage(CPhoneHandler::StringOf("StrSMSRetrieveFailed"), 8002, 0, nullptr);
            PlayMessageSound();
            break;
        case KTimedOutCode:
            iOwner->OnCommandTimeout();
            (void)iOwner->UpdateDataConnection(3);
            if (iSendState == -1) iSendState = 0;
            break;
        default: break;
    }
    if (iHost) iHost->PhoneDiagnostic(iSendState == 1 ? "message result: sent" : "message result");
}

void CPhoneGSM0705Delegate::OnMessageListed(int32_t aIndex, int32_t aStatus, const Tdes& aName, const Tdes& aNumber,
                                            const Tdes& aText, const Tdes& aTimeStamp) {
    if (!iHost || aStatus < 0 || aStatus > 3) return;
    iHost->AddMessage(aStatus <= 1 ? MPhoneHost::KInbox : MPhoneHost::KSentBox, aIndex, aStatus, aName, aNumber,
                      aText, aTimeStamp);
    if (iHost->CurrentScreen() == MPhoneHost::KScreenMessageList) iHost->LayOutCurrentScreen();
}

void CPhoneGSM0705Delegate::OnListDone(int32_t aListKind, int32_t aOk) {
    if (aListKind != CGSM0705Handler::KListSent || !iOwner || !iHost) return;
    iOwner->EndMessageListing();
    // The listing's own outcome tells whether the messages were read.
    iOwner->ShowMessage(CPhoneHandler::StringOf(aOk ? "StrPhoneBookCompleted" : "StrSMSRetrieveFailed"), 5002, 0,
                        nullptr);
    (void)iOwner->UpdateDataConnection(3);
    if (aOk) iHost->ScheduleSave(5);
}

void CPhoneGSM0705Delegate::OnMessageRead(int32_t aIndex, int32_t aStatus, const Tdes& aName, const Tdes& aNumber,
                                          const Tdes& aText, const Tdes& aTimeStamp) {
    if (!iHost) return;
    iHost->NoteUserActivity();
    Tbuf<64> name(aName);
    if (name.ByteLength() == 0) {
        Tbuf<24> number(aNumber);
        name.CopyZ(iHost->PhoneBook(KBookContacts).NameForNumber(number.PtrZ(), nullptr));
    }
    iHost->AddMessage(MPhoneHost::KInbox, aIndex, aStatus, name, aNumber, aText, aTimeStamp);
    iHost->ScheduleSave(0);
    if (aStatus == 1) {
        iHost->NotifyNewMessage();
        PlayMessageSound();
    }
    iHost->PhoneDiagnostic("message received");
}

void CPhoneGSM0705Delegate::PlayMessageSound() {
    if (!iHost || !iHost->SettingsWord(KWordSound)) return;
    Audio::IAudioPreferences* audio = iHost->AudioPreferences();
    if (audio && !audio->IsSoundEnabled()) return;
    Audio::ISoundPromptPlayer* player = iHost->PromptPlayer();
    if (!player) return;
    if (FileExists(KMessageSoundFile)) {
        player->Stop();
        Tbuf<512> path;
        path.Copy(CFileManager::GetFilePath(KMessageSoundFile));
        if (player->PlayFile(path, 0, 0, 0, 0) >= 0) return;
    }
    const int32_t model = iHost->DeviceModel();
    (void)player->PlayPrompts(model == 9 || model == 20 ? -133 : -83, 0, 1, 0, 0);
}

// ------------------------------------------------------------ link activity

void CPhoneCommunicatorDelegate::OnPollPass(int32_t aCommandInFlight) {
    if (iOwner) iOwner->OnPollPass(aCommandInFlight);
}

void CPhoneCommunicatorDelegate::OnActivityChanged(int32_t aActive, int32_t aIdle) {
    if (iHost) {
        const int32_t screen = iHost->CurrentScreen();
        if (screen == MPhoneHost::KScreenDrivingView || screen == MPhoneHost::KScreenPhoneMenu) {
            iHost->LayOutCurrentScreen();
        }
    }
    if (iOwner) iOwner->OnLinkActivityChanged(aActive, aIdle);
}

int32_t CPhoneCommunicatorDelegate::MayRelease(int32_t, int32_t aServiceClass) {
    return aServiceClass == KServiceHandsFreeGateway && iOwner && iOwner->CallCount() > 0 ? 0 : 1;
}

} // namespace bluetooth_interface

#include "app/environment/EnvironmentPhone.h"

#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/HeadsetScreen.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "music/MusicServer.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "tracking/GpsTracker.h"

namespace {

constexpr int32_t KFeatureHandsFree = 66;
constexpr int32_t KFeatureDialUp = 68;
constexpr int32_t KFeaturePhoneFeatures = 67;
constexpr int32_t KFeaturePhoneManagement = 71;
constexpr int32_t KWordBluetoothOn = 388;
constexpr int32_t KWordDataThroughPhone = 389;
constexpr int32_t KWordFlightMode = 390;
constexpr int32_t KWordHandsFree = 391;

} // namespace

// ------------------------------------------------------------ the phone object's view

// The hands-free and dial-up features are enabled, for the rest of the
// system, only while the phone's link is up; the phone object that brings
// the link up asks whether the unit has them.
int32_t TEnvironmentPhoneLink::HasDeviceFeature(int32_t aFeature) {
    if (aFeature == KFeatureHandsFree || aFeature == KFeatureDialUp) return iEnvironment.Features().Value(aFeature) ? 1 : 0;
    return iEnvironment.Features().IsEnabled(aFeature) ? 1 : 0;
}

void TEnvironmentPhoneLink::AttachFeatureObserver(CFeatureObserver* aObserver) {
    (void)iEnvironment.Features().Attach(aObserver);
}

void TEnvironmentPhoneLink::DetachFeatureObserver(CFeatureObserver* aObserver) {
    iEnvironment.Features().Detach(aObserver);
}

int32_t TEnvironmentPhoneLink::SettingsWord(int32_t aWord) {
    CGameSettings* settings = iEnvironment.GetSettings();
    return settings ? (*settings)[aWord] : 0;
}

void TEnvironmentPhoneLink::SetSettingsWord(int32_t aWord, int32_t aValue) {
    if (CGameSettings* settings = iEnvironment.GetSettings()) (*settings)[aWord] = aValue;
}

bluetooth_interface::CDeviceInfo& TEnvironmentPhoneLink::CurrentPhone() {
    CGameSettings* settings = iEnvironment.GetSettings();
    return settings ? settings->iPhoneDevice : iNoPhone;
}

bluetooth_interface::CPairedPhones& TEnvironmentPhoneLink::PairedPhones() {
    CGameSettings* settings = iEnvironment.GetSettings();
    return settings ? settings->iPairedPhones : iNoPairedPhones;
}

void TEnvironmentPhoneLink::ScheduleSave(int32_t aMinutes) { iEnvironment.ScheduleSettingsSave(aMinutes); }

void TEnvironmentPhoneLink::AddMessage(int32_t aBox, int32_t aIndex, int32_t aState, const Tdes& aName,
                                       const Tdes& aNumber, const Tdes& aText, const Tdes& aTime) {
    (void)Box(aBox).AddMessage(aIndex, aState, aNumber, aName, aText, aTime);
    Tbuf<64> number(aNumber);
    char line[160];
    std::snprintf(line, sizeof(line), "%s %d from %s", aBox == KSentBox ? "sent box" : "inbox", aIndex,
                  number.PtrZ());
    PhoneDiagnostic(line);
}

void TEnvironmentPhoneLink::ClearMessages(int32_t aBox) {
    CMessageBox& box = Box(aBox);
    while (box.Count() > 0) box.Remove(box.Count() - 1);
}

void TEnvironmentPhoneLink::RemoveInboxMessages(int32_t aState) {
    for (int32_t i = iInbox.Count(); i-- > 0;) {
        if (iInbox.At(i).iState == aState) iInbox.Remove(i);
    }
}

void TEnvironmentPhoneLink::NotifyNewMessage() {
    iEnvironment.InvalidateCurrentGadget();
    PhoneDiagnostic("new message");
}

void TEnvironmentPhoneLink::UiText(int32_t aStringNumber, Tdes& aOut) {
    const char* text = iEnvironment.GetLanguageHandler()->String(aStringNumber);
    aOut.CopyZ(text ? text : "");
}

void TEnvironmentPhoneLink::ShowPhoneFlash(const Tdes& aText, int32_t aDisplay, int32_t aImage, int32_t aKind,
                                           int32_t aHighlight) {
    // A highlighted message takes the highlight colours (125 on 120).
    iEnvironment.ShowFlashMessage(aText, aDisplay, aImage, aKind, aHighlight ? 1 : 0);
    Tbuf<256> text(aText);
    char line[320];
    std::snprintf(line, sizeof(line), "flash \"%s\" %d%s", text.PtrZ(), aDisplay, aHighlight ? " highlighted" : "");
    PhoneDiagnostic(line);
}

int32_t TEnvironmentPhoneLink::CurrentScreen() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    return controller ? controller->CurrentGadgetId() : -1;
}

int32_t TEnvironmentPhoneLink::CurrentScreenPage() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    return controller ? controller->CurrentGadgetPage() : -1;
}

void TEnvironmentPhoneLink::LayOutCurrentScreen() {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) controller->RelayoutCurrentIfLocked();
}

// The command goes to the current screen as a key of its own would; the
// close command (the back key's code) closes it.
void TEnvironmentPhoneLink::CommandToCurrentScreen(int32_t aCommand) {
    const int32_t screen = CurrentScreen();
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController())
        (void)controller->PassCommandToCurrent(aCommand);
    char line[96];
    std::snprintf(line, sizeof(line), "command %d to screen %d: screen %d current", aCommand, screen, CurrentScreen());
    PhoneDiagnostic(line);
}

int32_t TEnvironmentPhoneLink::IsOverlayShown(int32_t aMaskBit) {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    if (!controller) return 0;
    const int32_t mask = controller->OverlayMask();
    return aMaskBit ? ((mask & aMaskBit) ? 1 : 0) : (mask != 0 ? 1 : 0);
}

void TEnvironmentPhoneLink::ShowOverlay(int32_t aMaskBit, int32_t aGadget) {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    char line[96];
    // The controller makes the screen on its first showing; it refuses a
    // number whose screen the unit does not have.
    if (controller && controller->ShowOverlay(aMaskBit, aGadget, 0) != -1) {
        std::snprintf(line, sizeof(line), "overlay %d shows screen %d", aMaskBit, aGadget);
    } else {
        std::snprintf(line, sizeof(line), "overlay %d: screen %d is not on this unit", aMaskBit, aGadget);
    }
    PhoneDiagnostic(line);
}

void TEnvironmentPhoneLink::EndOverlay(int32_t aMaskBit) {
    if (!IsOverlayShown(aMaskBit)) return;
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) (void)controller->EndOverlay(aMaskBit);
}

void TEnvironmentPhoneLink::NoteUserActivity() {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) {
        controller->SetLastUserInputTime(TickCountMs());
    }
}

void TEnvironmentPhoneLink::DestroyMenuCache() {
    if (!iEnvironment.MenuFactory()) return;
    iEnvironment.SetMenuFactory(nullptr);
    PhoneDiagnostic("menus dropped: the phone's entries are built again");
}

Audio::ISoundPromptPlayer* TEnvironmentPhoneLink::PromptPlayer() { return iEnvironment.GetSoundPlayer(); }

Audio::IAudioPreferences* TEnvironmentPhoneLink::AudioPreferences() { return iEnvironment.GetAudioPreferences(); }

// A call holds the music of the active source while it rings and lasts;
// its end releases the hold, and the engine resumes a moment later unless
// the user had paused it.
void TEnvironmentPhoneLink::PauseMusicForCall(int32_t aPause) {
    if ((aPause ? 1 : 0) == iCallAudio) return;
    iCallAudio = aPause ? 1 : 0;
    CMusicServer* music = iEnvironment.MusicServer();
    if (!music) return;
    if (aPause) music->HoldForInterruption();
    else music->ReleaseInterruption();
    PhoneDiagnostic(aPause ? "music held for the call" : "music released after the call");
}

int32_t TEnvironmentPhoneLink::HasHandsFreeAudio() { return bluetooth_interface::UnitHasHandsFreeAudio(); }

int32_t TEnvironmentPhoneLink::DeviceModel() { return CPDDevice::Instance().ModelId(); }

int32_t TEnvironmentPhoneLink::IsRunning() { return iEnvironment.GetSettings() ? 1 : 0; }

COSALActiveScheduler* TEnvironmentPhoneLink::Scheduler() { return ActiveScheduler(); }

bluetooth_interface::MCallControlLink* TEnvironmentPhoneLink::CallControl() {
    MReflectionComponent* reflection = iEnvironment.ReflectionComponent();
    return reflection ? reflection->CallControl() : nullptr;
}

void TEnvironmentPhoneLink::CallControlGoing() {
    if (!iPhone || iPhone->Mode() != bluetooth_interface::CPhoneHandler::KModeRemoteCallControl) return;
    iPhone->ResetCallState();
    iPhone->CloseHFHandler();
    PhoneDiagnostic("the call-control service went: its calls ended");
}

int32_t TEnvironmentPhoneLink::SoundOnHiFi() {
    CGameSettings* settings = iEnvironment.GetSettings();
    return settings && (settings->GetMusicSpeaker() || settings->GetVoiceSpeaker()) ? 1 : 0;
}

// What the phone object did, on the diagnostic stream, and the phone's
// state and calls whenever they changed.
void TEnvironmentPhoneLink::PhoneDiagnostic(const char* aLine) {
    std::fprintf(stderr, "phone: %s\n", aLine);
    if (!iPhone || !iPhone->Comms()) return;
    const int32_t state = iPhone->PhoneState(), calls = iPhone->CallCount();
    if (state == iPrintedState && calls == iPrintedCalls) return;
    iPrintedState = state;
    iPrintedCalls = calls;
    std::fprintf(stderr, "phone: state %d calls %d\n", int(state), int(calls));
}

// ------------------------------------------------------------ the headset link's view

bluetooth_interface::CDeviceInfo* TEnvironmentHeadSetLink::PairedHeadset() {
    CGameSettings* settings = iEnvironment.GetSettings();
    if (!settings) return nullptr;
    bluetooth_interface::CDeviceInfo& headset = settings->iDevices[KHeadsetRecord];
    return headset.HasAddress() ? &headset : nullptr;
}

// The headset link is used where the phone features are: on every unit
// that is not a single-purpose device, and on those with the feature.
int32_t TEnvironmentHeadSetLink::HeadsetFeatureOn() {
    return !iEnvironment.IsSingleDevice() || iEnvironment.Features().IsEnabled(KFeaturePhoneFeatures) ? 1 : 0;
}

// A paired hi-fi unit with a serial port takes the volume over its own
// link; while the voice stays on the unit's own speaker the headset's
// gains are then left as the hi-fi unit sets them.
int32_t TEnvironmentHeadSetLink::GainsLeftAlone() {
    CGameSettings* settings = iEnvironment.GetSettings();
    if (!settings) return 0;
    bluetooth_interface::CDeviceInfo& hifi = settings->iDevices[KHiFiRecord];
    if (!hifi.HasAddress() || hifi.FindProfile(bluetooth_interface::KServiceSerialPort, -1) < 0) return 0;
    return settings->GetVoiceSpeaker() == 0 ? 1 : 0;
}

void TEnvironmentHeadSetLink::SetVolume(int32_t aPercent) { iPhoneLink.SetSettingsWord(KWordVolume, aPercent); }

// With a speed-dependent volume switched on the tracker works out the
// level from the new base volume; otherwise the sound takes it as it is.
void TEnvironmentHeadSetLink::ApplyVolume(int32_t aPercent) {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    if (tracker && (iPhoneLink.SettingsWord(KWordSpeedVolume) || iPhoneLink.SettingsWord(KWordSpeedVolume2))) {
        tracker->UpdateSpeedVolume(1);
        iPhoneLink.PhoneDiagnostic("headset volume: speed-dependent volume recomputed");
        return;
    }
    if (Audio::IAudioPreferences* audio = iPhoneLink.AudioPreferences()) (void)audio->SetVolumeLevel(aPercent);
    char line[64];
    std::snprintf(line, sizeof(line), "headset volume: level %d", int(aPercent));
    iPhoneLink.PhoneDiagnostic(line);
}

void TEnvironmentHeadSetLink::AnswerCall() {
    iPhoneLink.PhoneDiagnostic("headset button: answering the call");
    if (iPhone) (void)iPhone->Answer();
}

void TEnvironmentHeadSetLink::HangUpCall() {
    iPhoneLink.PhoneDiagnostic("headset button: hanging up");
    if (iPhone) (void)iPhone->HangUp(0);
}

MHeadsetVolumeScreen* TEnvironmentHeadSetLink::VolumeScreen() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    IUIObserver* screen = controller ? controller->CurrentObserver() : nullptr;
    return screen ? dynamic_cast<MHeadsetVolumeScreen*>(screen) : nullptr;
}

void TEnvironmentHeadSetLink::ShowVolume(int32_t aNew, int32_t aOld) {
    if (MHeadsetVolumeScreen* screen = VolumeScreen()) screen->OnHeadsetVolume(aNew, aOld);
}

void TEnvironmentHeadSetLink::FlashAndClose(const char* aTextName, int32_t aMs) {
    char line[96];
    std::snprintf(line, sizeof(line), "headset button: %s on screen %d", aTextName, int(CurrentScreen()));
    iPhoneLink.PhoneDiagnostic(line);
    if (MHeadsetVolumeScreen* screen = VolumeScreen()) screen->CloseOnHeadsetButton(StringNumberOfName(aTextName), aMs);
}

void TEnvironmentHeadSetLink::DrivingViewCommand(int32_t aCommand) {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    const int32_t taken = controller ? controller->PassCommandToCurrent(aCommand) : 0;
    char line[64];
    std::snprintf(line, sizeof(line), "headset button: command %d to the driving view%s", int(aCommand),
                  taken ? "" : ", not taken");
    iPhoneLink.PhoneDiagnostic(line);
}

void TEnvironmentHeadSetLink::MessageText(const char* aName, Tdes& aOut) {
    iPhoneLink.UiText(StringNumberOfName(aName), aOut);
}

void TEnvironmentHeadSetLink::ShowFlashMessage(const Tdes& aText, int32_t aA, int32_t aB, int32_t aC) {
    iPhoneLink.ShowPhoneFlash(aText, aA, aB, aC, 0);
}

// ------------------------------------------------------------ the pair

namespace {
TPhoneOverlayFactory gOverlayFactory = nullptr;
TPhoneFrameHook gFrameHook = nullptr;
}  // namespace

void SetPhoneFrameHook(TPhoneFrameHook aHook) { gFrameHook = aHook; }

void SetPhoneOverlayFactory(TPhoneOverlayFactory aFactory) { gOverlayFactory = aFactory; }
TPhoneOverlayFactory PhoneOverlayFactory() { return gOverlayFactory; }

MPhoneCallOverlay* PhoneCallOverlayOf(CGameEnvironment* aEnvironment) {
    return aEnvironment && aEnvironment->Phone() ? aEnvironment->Phone()->CallOverlay() : nullptr;
}

MPhoneStatusOverlay* PhoneStatusOverlayOf(CGameEnvironment* aEnvironment) {
    return aEnvironment && aEnvironment->Phone() ? aEnvironment->Phone()->StatusOverlay() : nullptr;
}

int32_t PhoneStatusFrame(const TPhoneStatusInputs& aIn, bool& aAudio) {
    aAudio = (aIn.iHandsFreeAudio && aIn.iHasHandsFree) || !aIn.iLinkUsed;
    if (!aIn.iBluetoothUsable && aIn.iLinkUsed) return KPhoneStatusBluetoothOff;
    const int32_t frame = aAudio && aIn.iLinkUp ? KPhoneStatusLinked : KPhoneStatusUsable;
    aAudio = aAudio && !aIn.iFirstOptionTwo && aIn.iHandsFreeOn;
    return frame;
}

bool PhoneTitleStatusOf(CGameEnvironment* aEnvironment, TPhoneTitleStatus& aStatus) {
    aStatus = TPhoneTitleStatus();
    CEnvironmentPhone* environmentPhone = aEnvironment ? aEnvironment->Phone() : nullptr;
    bluetooth_interface::CPhoneHandler* phone = environmentPhone ? environmentPhone->Phone() : nullptr;
    CGameSettings* settings = aEnvironment ? aEnvironment->GetSettings() : nullptr;
    TPhoneStatusInputs& in = aStatus.iInputs;
    // Without a phone object nothing goes over a phone link.
    in.iLinkUsed = phone && phone->UsesPhoneLink();
    in.iHandsFreeAudio = environmentPhone && environmentPhone->Link().HasHandsFreeAudio();
    in.iHasHandsFree = phone && phone->HasHandsFree();
    in.iBluetoothUsable = settings && (*settings)[KWordBluetoothOn] && !(*settings)[KWordFlightMode];
    in.iLinkUp = phone && phone->IsLinkUp();
    in.iFirstOptionTwo = settings && settings->iPhoneDevice.PhoneOption1() == 2;
    in.iHandsFreeOn = settings && (*settings)[KWordHandsFree];
    aStatus.iPhoneKnown = settings && settings->iPhoneDevice.HasAddress();
    if (!environmentPhone) return false;
    aStatus.iUnread = environmentPhone->Link().Box(0).UnreadCount();
    if (phone) {
        Tbuf<64> name(phone->OperatorName());
        std::snprintf(aStatus.iOperator, sizeof aStatus.iOperator, "%s", reinterpret_cast<const char*>(name.PtrZ()));
    }
    return phone != nullptr;
}

void CEnvironmentPhone::MakeOverlays(CGameEnvironment& aEnvironment) {
    if (iOverlays.iCall || iOverlays.iStatus || !gOverlayFactory) return;
    iOverlays = gOverlayFactory(aEnvironment);
}

void CEnvironmentPhone::DeleteOverlays() {
    delete iOverlays.iCall;
    delete iOverlays.iStatus;
    iOverlays = TPhoneOverlays();
}

CEnvironmentPhone::~CEnvironmentPhone() {
    DeleteOverlays();
    // The data link goes before the phone object whose channel it uses.
    iPhoneLink.SetDataLink(nullptr);
    delete iDataLink;
    iDataLink = nullptr;
    if (iHeadSet) iHeadSet->Stop();
    delete iHeadSet;
    iHeadSet = nullptr;
    if (iPhone) iPhone->ClearStatusCallback();
    iPhoneLink.SetHeadSet(nullptr);
    iHeadSetLink.SetPhone(nullptr);
    // The phone object closes its links without a phone object to ask.
    bluetooth_interface::CPhoneHandler* phone = iPhone;
    iPhone = nullptr;
    iPhoneLink.SetPhone(nullptr);
    delete phone;
}

int32_t CEnvironmentPhone::Construct() {
    if (iPhoneLink.iBooks[0].Init(200, 1, 1) || iPhoneLink.iBooks[1].Init(10, 0, 0) ||
        iPhoneLink.iBooks[2].Init(10, 0, 0)) {
        return KErrNoMemory;
    }
    const int32_t managed = iPhoneLink.HasDeviceFeature(KFeaturePhoneManagement);
    for (bluetooth_interface::CPhoneBook& book : iPhoneLink.iBooks) book.SetPhoneManagement(managed);
    // Without phone management the books live in the data files of the unit.
    if (!managed) {
        static const int32_t KFiles[3] = {bluetooth_interface::CPhoneHandler::KContactsFile,
                                          bluetooth_interface::CPhoneHandler::KCallersFile,
                                          bluetooth_interface::CPhoneHandler::KCalleesFile};
        static const int32_t KKinds[3] = {0, 2, 1};
        for (int32_t i = 0; i < 3; ++i) {
            Tbuf<512> path;
            path.Copy(CFileManager::GetFilePath(KFiles[i]));
            (void)iPhoneLink.iBooks[i].Load(path, KKinds[i]);
        }
    }
    iPhone = new bluetooth_interface::CPhoneHandler;
    if (!iPhone) return KErrNoMemory;
    iPhoneLink.SetPhone(iPhone);
    iHeadSetLink.SetPhone(iPhone);
    (void)iPhone->SetEnvironment(&iPhoneLink);
    iHeadSet = new bluetooth_interface::CHeadSetHandler;
    if (!iHeadSet) return KErrNoMemory;
    iHeadSet->SetEnvironment(&iHeadSetLink);
    iPhoneLink.SetHeadSet(iHeadSet);
    return KErrNone;
}

bool CEnvironmentPhone::ConnectPhone() {
    const bool usable = iPhoneLink.SettingsWord(KWordBluetoothOn) != 0 && iPhoneLink.SettingsWord(KWordFlightMode) == 0;
    const bool paired = iPhoneLink.CurrentPhone().HasAddress() != 0;
    if (!usable) {
        if (paired) iPhoneLink.PhoneDiagnostic("Bluetooth is not usable: the phone is not connected");
        return false;
    }
    if (!paired) return true;  // no phone to connect
    // Without the hands-free feature the phone's calls can still go through
    // a program registered with the call-control service, and its phone
    // book and messages through the phone.
    if (!iPhoneLink.HasDeviceFeature(KFeatureHandsFree) && !iPhoneLink.CallControl()) {
        iPhoneLink.PhoneDiagnostic("no hands-free feature: the phone is not connected");
        return true;
    }
    iPhoneLink.PhoneDiagnostic("connecting the current phone");
    if (iPhone->PrepareConnection(0) == KErrNone) {
        (void)iPhone->StartLink();
        if (iPhone->CurrentPhone().PhoneOption1() != 0) (void)iPhone->UpdateDataConnection(2);
    }
    return true;
}

void CEnvironmentPhone::SwitchWithBluetooth(bool aOn) {
    if (!iPhone) return;
    if (aOn) {
        // A link already running (the start connected it) is left alone.
        if (!iPhone->Comms()) (void)ConnectPhone();
    } else {
        iPhone->Disconnect();
        iPhoneLink.PhoneDiagnostic("Bluetooth off: the phone is disconnected");
    }
}

// The volume of a call in progress follows the unit's volume; between
// calls the phone object keeps the one it had.
void CEnvironmentPhone::SetVolume(int32_t aPercent) {
    if (iPhone && iPhone->SetCallVolume(aPercent)) {
        char line[48];
        std::snprintf(line, sizeof(line), "call volume %d", int(iPhoneLink.CallVolume()));
        iPhoneLink.PhoneDiagnostic(line);
    }
}

void CEnvironmentPhone::Start() {
    if (!iPhone || !ConnectPhone()) return;
    if (iHeadSet && iHeadSetLink.PairedHeadset()) {
        iPhoneLink.PhoneDiagnostic("starting the headset link");
        (void)iHeadSet->Restart(0);
    }
}

void CEnvironmentPhone::Poll() {
    if (gFrameHook) gFrameHook(iPhoneLink.iEnvironment);
    // A unit that manages its phones has the phone manager, which does this.
    if (iPhoneLink.HasDeviceFeature(KFeaturePhoneManagement)) return;
    if (!iPhone || !iPhone->CurrentPhone().HasAddress() || !iPhone->IsLinkUp() || iPhone->IsSettingUp()) return;
    bluetooth_interface::CPhoneGSM0705Delegate* messages = iPhone->MessageDelegate();
    if (!messages || !messages->IsSetupComplete()) return;
    messages->SetSetupComplete(0);
    iPhone->DownloadPhoneBook();
}

// ------------------------------------------------------------ the data link through the phone

CEnvironmentDataLink::CEnvironmentDataLink(CGameEnvironment& aEnvironment, TEnvironmentPhoneLink& aPhoneLink)
    : iEnvironment(aEnvironment), iPhoneLink(aPhoneLink) {
    SetLink(&iLink);
}

CEnvironmentDataLink::~CEnvironmentDataLink() {
    if (CEnvironmentOnline* online = iEnvironment.Online()) online->ForgetPhoneLink(&iLink);
    // A call still up is left to the phone object, which closes its sets.
    SetLink(nullptr);
}

int32_t CEnvironmentDataLink::OpenSetupWizard(int32_t* aStartMode, int32_t aDriverAsked) {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    if (!controller) return 0;
    // The wizard works on the phone's dial-up service, usable once the
    // phone's link is up.
    if (!iEnvironment.Features().IsEnabled(KFeatureDialUp)) return 0;
    // A use that needs the link waits for the driving view (not over the
    // start-up screens or another screen the driver works in); the driver
    // who switched the link on sees the wizard over the screen in front.
    const int32_t current = controller->CurrentGadgetId();
    if (current < 0 || (!aDriverAsked && current != 0) || current == KWizardGadget) return 0;
    controller->PushGadget(KWizardGadget, aStartMode, 0, 0);
    return 1;
}

void CEnvironmentDataLink::ShowLinkFailure(const char* aDetail) {
    Tbuf<256> text;
    const char* title = iEnvironment.GetLanguageHandler()->String(StringNumberOfName("StrConnectionErr"));
    text.CopyZ(title ? title : "");
    // The phone's own answer says why: "NO CARRIER", "BUSY", "ERROR".
    if (iLink.LastLine()[0]) {
        text.Append(Tptr("|"));
        text.Append(Tptr(iLink.LastLine()));
    }
    iEnvironment.ShowFlashMessage(text, 3000, 496, 25, 0);
    std::fprintf(stderr, "data link: flash \"%s\" (%s)\n", text.PtrZ(), aDetail);
}

void CEnvironmentDataLink::OnLinkStateChanged(int32_t aState) {
    if (CEnvironmentOnline* online = iEnvironment.Online()) online->OnPhoneLinkState(&iLink, aState);
}

void CEnvironmentDataLink::LinkDiagnostic(const char* aLine) { std::fprintf(stderr, "data link: %s\n", aLine); }

int32_t CEnvironmentDataLink::CurrentConnectionType() {
    CEnvironmentOnline* online = iEnvironment.Online();
    CInternetConnectionManager* connections = online ? online->Connections() : nullptr;
    MDataLink* current = connections ? connections->CurrentConnection() : nullptr;
    return current ? current->Type() : -1;
}

void CEnvironmentPhone::StartDataLink() {
    if (iDataLink || !iPhone) return;
    // Dial-up networking is a feature of the unit (its value, which holds
    // before the phone's link is up).
    if (!iPhoneLink.iEnvironment.Features().Value(KFeatureDialUp)) return;
    iDataLink = new CEnvironmentDataLink(iPhoneLink.iEnvironment, iPhoneLink);
    if (!iDataLink) return;
    iDataLink->SetPhone(iPhone);
    iPhoneLink.SetDataLink(iDataLink);
    if (iPhoneLink.SettingsWord(KWordDataThroughPhone)) {
        iDataLink->Link().Activate(1, 0);
        if (CEnvironmentOnline* online = iPhoneLink.iEnvironment.Online()) online->UsePhoneLink(&iDataLink->Link());
    }
}

void CEnvironmentPhone::SwitchDataLink(int32_t aOn) {
    if (!iDataLink) return;
    CEnvironmentOnline* online = iPhoneLink.iEnvironment.Online();
    if (aOn) {
        iDataLink->Link().Activate(1, 1);
        if (online) online->UsePhoneLink(&iDataLink->Link());
    } else {
        // Its users let go (the call hangs up), then it is switched off.
        if (online) online->UsePhoneLink(nullptr);
        iDataLink->Link().Activate(0, 1);
    }
}

void CEnvironmentPhone::RestartDataSetUp() {
    if (iDataLink) iDataLink->Link().RestartSetup();
}

void CEnvironmentPhone::NotifyDataUse(int32_t aEnds) {
    iPhoneLink.PhoneDiagnostic(aEnds ? "data use ends" : "data use begins");
    if (!aEnds && iPhone) (void)iPhone->UpdateDataConnection(0);
}

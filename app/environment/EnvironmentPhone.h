// The phone object and the headset link of the run, and what they read of
// the environment: made at start-up (the phone object before anything that
// hands it out), kept for the whole run, ended at shut-down. The phone
// object reads the settings' current and paired phones, the three phone
// books and the two message boxes kept here, and shows its messages and
// overlays through the environment; the headset link reads the volume and
// the paired headset.
#pragma once
#include <cstdint>

#include "app/environment/PhoneDialUpHost.h"
#include "app/environment/PhoneOverlays.h"
#include "foundation/active/Base.h"
#include "phone/at/HeadSetHandler.h"
#include "phone/bluetooth/PairedPhones.h"
#include "phone/book/PhoneBook.h"
#include "phone/handler/PhoneHandler.h"
#include "phone/handler/PhoneHost.h"
#include "services/messages/MessageBox.h"

class CGameEnvironment;
class MHeadsetVolumeScreen;

class TEnvironmentPhoneLink : public bluetooth_interface::MPhoneHost {
public:
    explicit TEnvironmentPhoneLink(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    void SetPhone(bluetooth_interface::CPhoneHandler* aPhone) { iPhone = aPhone; }
    void SetHeadSet(bluetooth_interface::IHeadSet* aHeadSet) { iHeadSet = aHeadSet; }
    CMessageBox& Box(int32_t aBox) { return aBox == KSentBox ? iSentBox : iInbox; }
    // A call rings or is in progress: from the phone's report of its call
    // audio, or the calls it counts.
    int32_t IsCallInProgress() { return iCallAudio || (iPhone && iPhone->CallCount() > 0) ? 1 : 0; }

    // ---- MPhoneStackHost
    int32_t ProfilesSuspended() override { return iPhone ? iPhone->ProfilesSuspended() : 0; }
    int32_t HasDeviceFeature(int32_t aFeature) override;
    // ---- MPhoneHost
    int32_t SettingsWord(int32_t aWord) override;
    void SetSettingsWord(int32_t aWord, int32_t aValue) override;
    bluetooth_interface::CDeviceInfo& CurrentPhone() override;
    bluetooth_interface::CPairedPhones& PairedPhones() override;
    bluetooth_interface::CPhoneBook& PhoneBook(int32_t aWhich) override { return iBooks[aWhich < 0 || aWhich > 2 ? 0 : aWhich]; }
    uint32_t CharacterSetWord() override { return iCharacterSet; }
    void SetCharacterSetWord(uint32_t aValue) override { iCharacterSet = aValue; }
    void ScheduleSave(int32_t aMinutes) override;
    void AddMessage(int32_t aBox, int32_t aIndex, int32_t aState, const Tdes& aName, const Tdes& aNumber,
                    const Tdes& aText, const Tdes& aTime) override;
    void ClearMessages(int32_t aBox) override;
    void RemoveInboxMessages(int32_t aState) override;
    void NotifyNewMessage() override;
    void UiText(int32_t aStringNumber, Tdes& aOut) override;
    void ShowPhoneFlash(const Tdes& aText, int32_t aDisplay, int32_t aImage, int32_t aKind, int32_t aHighlight) override;
    int32_t CurrentScreen() override;
    int32_t CurrentScreenPage() override;
    void LayOutCurrentScreen() override;
    void CommandToCurrentScreen(int32_t aCommand) override;
    int32_t IsOverlayShown(int32_t aMaskBit) override;
    void ShowOverlay(int32_t aMaskBit, int32_t aGadget) override;
    void EndOverlay(int32_t aMaskBit) override;
    void NoteUserActivity() override;
    // The menus built before the phone's sets changed are dropped: the next
    // menu asks for fresh lists with the phone's entries as they now are.
    void DestroyMenuCache() override;
    Audio::ISoundPromptPlayer* PromptPlayer() override;
    Audio::IAudioPreferences* AudioPreferences() override;
    int32_t CallVolume() override { return iCallVolume; }
    void SetCallVolume(int32_t aPercent) override { iCallVolume = aPercent; }
    void PauseMusicForCall(int32_t aPause) override;
    int32_t HasHandsFreeAudio() override;
    int32_t DeviceModel() override;
    int32_t IsRunning() override;
    COSALActiveScheduler* Scheduler() override;
    void AttachFeatureObserver(CFeatureObserver* aObserver) override;
    void DetachFeatureObserver(CFeatureObserver* aObserver) override;
    bluetooth_interface::IHeadSet* HeadSet() override { return iHeadSet; }
    bluetooth_interface::MPhonecallEvents* Phonecall() override { return iPhonecall; }
    // The inter-process call-control service, while it is up. Before it
    // goes, a phone whose calls it carried ends them and closes its set.
    bluetooth_interface::MCallControlLink* CallControl() override;
    void CallControlGoing();
    void SetPhonecall(bluetooth_interface::MPhonecallEvents* aCalls) { iPhonecall = aCalls; }
    // The data connection through the phone, once the unit has one.
    bluetooth_interface::MPhoneDataLink* DataLink() override { return iDataLink; }
    void SetDataLink(bluetooth_interface::MPhoneDataLink* aLink) { iDataLink = aLink; }
    int32_t SoundOnHiFi() override;
    void PhoneDiagnostic(const char* aLine) override;

private:
    CGameEnvironment& iEnvironment;
    bluetooth_interface::CPhoneHandler* iPhone = nullptr;
    bluetooth_interface::IHeadSet* iHeadSet = nullptr;
    bluetooth_interface::MPhonecallEvents* iPhonecall = nullptr;  // the Bluetooth manager's call model
    bluetooth_interface::MPhoneDataLink* iDataLink = nullptr;
    bluetooth_interface::CDeviceInfo iNoPhone;
    bluetooth_interface::CPairedPhones iNoPairedPhones;
    bluetooth_interface::CPhoneBook iBooks[3];
    CMessageBox iInbox;
    CMessageBox iSentBox;
    uint32_t iCharacterSet = 0;
    int32_t iCallVolume = 70;
    int32_t iCallAudio = 0;
    int32_t iPrintedState = -1, iPrintedCalls = -1;

    friend class CEnvironmentPhone;
};

class TEnvironmentHeadSetLink : public bluetooth_interface::MHeadSetHost {
public:
    TEnvironmentHeadSetLink(CGameEnvironment& aEnvironment, TEnvironmentPhoneLink& aPhoneLink)
        : iEnvironment(aEnvironment), iPhoneLink(aPhoneLink) {}
    void SetPhone(bluetooth_interface::CPhoneHandler* aPhone) { iPhone = aPhone; }

    int32_t ProfilesSuspended() override { return iPhone ? iPhone->ProfilesSuspended() : 0; }
    int32_t HasDeviceFeature(int32_t aFeature) override { return iPhoneLink.HasDeviceFeature(aFeature); }
    int32_t IsRunning() override { return iPhoneLink.IsRunning(); }
    int32_t HeadsetFeatureOn() override;
    bluetooth_interface::CDeviceInfo* PairedHeadset() override;
    int32_t GainsLeftAlone() override;
    COSALActiveScheduler* Scheduler() override { return iPhoneLink.Scheduler(); }
    int32_t Volume() override { return iPhoneLink.SettingsWord(KWordVolume); }
    void SetVolume(int32_t aPercent) override;
    void SetInCallVolume(int32_t aPercent) override { iPhoneLink.SetCallVolume(aPercent); }
    void ApplyVolume(int32_t aPercent) override;
    int32_t CallCount() override { return iPhone ? iPhone->CallCount() : 0; }
    void AnswerCall() override;
    void HangUpCall() override;
    int32_t AudioStateSet() override { return iPhoneLink.HasHandsFreeAudio(); }
    int32_t CurrentScreen() override { return iPhoneLink.CurrentScreen(); }
    void ShowVolume(int32_t aNew, int32_t aOld) override;
    void FlashAndClose(const char* aTextName, int32_t aMs) override;
    void DrivingViewCommand(int32_t aCommand) override;
    void LayOutCurrentScreen() override { iPhoneLink.LayOutCurrentScreen(); }
    int32_t DeviceModel() override { return iPhoneLink.DeviceModel(); }
    void MessageText(const char* aName, Tdes& aOut) override;
    void ShowFlashMessage(const Tdes& aText, int32_t aA, int32_t aB, int32_t aC) override;
    void ScheduleSave(int32_t aDelay) override { iPhoneLink.ScheduleSave(aDelay); }

    static constexpr int32_t KWordVolume = 800;
    static constexpr int32_t KHeadsetRecord = 2;  // the settings' device records of the headset
    static constexpr int32_t KHiFiRecord = 3;     // and of the hi-fi unit
    static constexpr int32_t KWordSpeedVolume = 375, KWordSpeedVolume2 = 376;

private:
    // The current screen when it shows the volume for the headset.
    MHeadsetVolumeScreen* VolumeScreen();

    CGameEnvironment& iEnvironment;
    TEnvironmentPhoneLink& iPhoneLink;
    bluetooth_interface::CPhoneHandler* iPhone = nullptr;
};

// The data link of the online services through the phone: made at the
// start on a unit with dial-up networking, switched with the data-through-
// the-phone setting. It opens the set-up wizard (gadget 101) when it has no
// settings, tells the online services when it opens and closes, shows its
// failures, and is the phone object's data connection.
class CEnvironmentDataLink : public TPhoneDialUpHost, public bluetooth_interface::MPhoneDataLink {
public:
    static constexpr int32_t KWizardGadget = 101;

    CEnvironmentDataLink(CGameEnvironment& aEnvironment, TEnvironmentPhoneLink& aPhoneLink);
    ~CEnvironmentDataLink() override;
    CBTPhoneConnection& Link() { return iLink; }

    // ---- the unit's side of the link
    int32_t OpenSetupWizard(int32_t* aStartMode, int32_t aDriverAsked) override;
    void ShowLinkFailure(const char* aDetail) override;
    void OnLinkStateChanged(int32_t aState) override;
    void LinkDiagnostic(const char* aLine) override;

    // ---- MPhoneDataLink
    int32_t IsAttached() override { return iLink.IsAttached(); }
    int32_t State() override { return iLink.State(); }
    void Detach() override { iLink.Detach(); }
    void OnPhoneLinkUp() override { iLink.OnPhoneLinkUp(); }
    void ResumeDataLink() override { iLink.ResumeDataLink(); }
    void StartRetryTimer() override { iLink.StartRetryTimer(); }
    void ClearRetryTimer() override { iLink.ClearRetryTimer(); }
    void YieldToPhone() override { iLink.YieldToPhone(); }
    int32_t CurrentConnectionType() override;

private:
    CGameEnvironment& iEnvironment;
    TEnvironmentPhoneLink& iPhoneLink;
    CBTPhoneConnection iLink{*this};
};

// The phone object and the headset link with their links to the environment.
class CEnvironmentPhone : public CBase {
public:
    explicit CEnvironmentPhone(CGameEnvironment& aEnvironment)
        : iPhoneLink(aEnvironment), iHeadSetLink(aEnvironment, iPhoneLink) {}
    ~CEnvironmentPhone() override;
    // Makes the phone object and the headset link: 0, or KErrNoMemory.
    int32_t Construct();
    // Connects the current phone when Bluetooth is usable and the unit has
    // the hands-free feature; starts the headset link when one is paired.
    void Start();
    // Bluetooth switched on: the current phone is connected as at the
    // start; switched off: the phone is disconnected (its pairing kept).
    void SwitchWithBluetooth(bool aOn);
    // The unit's volume changed: during a call it is the call's volume.
    void SetVolume(int32_t aPercent);

    // Each frame, on a unit without the phone manager: once the connected
    // phone's message set finished a set-up,
    // its phone book is read (once per set-up).
    void Poll();

    bluetooth_interface::CPhoneHandler* Phone() { return iPhone; }
    bluetooth_interface::CHeadSetHandler* HeadSet() { return iHeadSet; }

    // The data link through the phone: made (on a unit with dial-up
    // networking) and switched as the settings have it, once the phone
    // object and the online services exist.
    void StartDataLink();
    // The data-through-the-phone setting changed (by the driver).
    void SwitchDataLink(int32_t aOn);
    // The set-up wizard closed: a link waiting for settings reads them again.
    void RestartDataSetUp();
    // The online layer's data use over the phone's link begins (0) or ends (1).
    void NotifyDataUse(int32_t aEnds);
    CEnvironmentDataLink* DataLink() { return iDataLink; }
    TEnvironmentPhoneLink& Link() { return iPhoneLink; }

    // The in-call and phone-status overlays, made once the Bluetooth
    // manager exists (with phone management only), and deleted before it:
    // they unregister from the call model and the phone object then.
    void MakeOverlays(CGameEnvironment& aEnvironment);
    void DeleteOverlays();
    MPhoneCallOverlay* CallOverlay() const { return iOverlays.iCall; }
    MPhoneStatusOverlay* StatusOverlay() const { return iOverlays.iStatus; }

private:
    // Connects the current phone when Bluetooth is usable and the unit can
    // use it: with the hands-free feature, or with the call-control service
    // through which a registered program can take its calls. False when
    // Bluetooth is not usable.
    bool ConnectPhone();

    TPhoneOverlays iOverlays;
    TEnvironmentPhoneLink iPhoneLink;
    TEnvironmentHeadSetLink iHeadSetLink;
    bluetooth_interface::CPhoneHandler* iPhone = nullptr;
    bluetooth_interface::CHeadSetHandler* iHeadSet = nullptr;
    CEnvironmentDataLink* iDataLink = nullptr;
};

// The one phone object of the system. It stands between the screens and the
// other subsystems on one side and the AT command sets that talk to the
// paired phone on the other: it starts the phone's link poller, opens the
// hands-free, phone-book and status, text-message and dial-up sets on the
// phone's channels, each with a delegate of its own that turns what the set
// reports into call state, ring tone, phone books, message boxes and status
// events, and it offers calls, the phone book, messages, status and dial-up
// data through IBtPhone. The application core creates it once at start-up.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "device/Features.h"
#include "phone/at/BTPhoneComms.h"
#include "phone/at/DUNHandler.h"
#include "phone/at/GSM0705Handler.h"
#include "phone/at/GSM0707Handler.h"
#include "phone/at/HFHandler.h"
#include "phone/book/PhoneBookDownloadManager.h"
#include "phone/caps/PhoneCaps.h"
#include "phone/handler/PhoneHost.h"

namespace bluetooth_interface {

class CDeviceInfo;
class CPhoneHandler;

// ---- the status interfaces
class IPhoneStatusCallback {
public:
    enum { KSignal = 1, KBattery = 2, KRoaming = 4, KOperator = 8, KLinkState = 16 };
    // aValue points to a 32-bit value, or to a Tdes for the operator name.
    virtual void OnPhoneStatus(int32_t aEvent, const void* aValue) = 0;
    virtual ~IPhoneStatusCallback() = default;
};

class IPhoneStatus {
public:
    virtual ~IPhoneStatus() = default;
    virtual void SetStatusCallback(IPhoneStatusCallback* aCallback, uint32_t aMask) = 0;
    virtual void ClearStatusCallback() = 0;
};

// The in-call overlay's side of the call model.
class IBtPhonecallCallback {
public:
    enum { KIncoming = 0, KOutgoing = 1, KActive = 2, KHeld = 3, KEnded = 4 };
    virtual void OnCallEvent(int32_t aLine, int32_t aEvent, const char* const* aParty) = 0;
    virtual ~IBtPhonecallCallback() = default;
};

// ---- the delegates
class CHandsFreeDelegate : public CHFDelegate {
public:
    static constexpr int32_t KRingPrompt = -132;
    static constexpr int32_t KRingToneFile = 40;
    static constexpr int32_t KIgnoreRingMs = 1500;

    ~CHandsFreeDelegate() override;
    void OnCommandResult(int32_t aCode) override;
    void OnIncomingCall(int32_t aIdentity, int32_t aRing, const Tdes& aNumber, int32_t* aNumberType,
                        const Tdes& aName) override;
    void OnSpeakerGain(int32_t aGain) override { iSpeakerGain = aGain; }
    void OnMicrophoneGain(int32_t aGain) override { iMicrophoneGain = aGain; }
    void StoreProfileFlags(uint32_t aMask, int32_t aOn) override;
    uint32_t CharacterSet() override;
    void OnServiceLevel(int32_t aOk) override;
    void OnServiceIndicator(int32_t aOn) override;
    void OnCallState(int32_t aState) override;
    void OnAudioConnected() override;
    void OnAudioDisconnected() override;
    void PollCallList(int32_t& aRequested) override;
    void OnCallList(int32_t aCount, int32_t aHeld, const Tdes& aActive, const Tdes& aHeldNumber) override;
    void OnAlert(int32_t aRing, int32_t aRingToneFile) override;
    int32_t HasRingToneFile() override;
    void AddMissedCall(const Tdes& aName, const Tdes& aNumber) override;
    void OnGatewayFeatures(int32_t aFeatures) override {}
    void SetPhoneMaker(const Tdes& aText) override;
    void SetPhoneModel(const Tdes& aText) override;
    void OnOperatorName(Tbuf<32> aName) override;
    void OnBattery(int32_t aValue) override;
    void OnSignal(int32_t aValue) override;
    void OnRoaming(int32_t aValue) override;

    void SetEnvironment(MPhoneHost* aHost);
    void Init(CPhoneHandler* aOwner, int32_t aProfileIndex, int32_t aKey);
    void ResetCall();
    void SetCallerIdentity(const Tdes& aName, const Tdes& aNumber, const int32_t* aType);
    void StartRingTone(int32_t aFile);
    void StopRingTone();

    const Tdes& CallerName() const { return iCallerName; }
    const Tdes& CallerNumber() const { return iCallerNumber; }
    int32_t CallerType() const { return iCallerType; }
    const Tdes& DialledName() const { return iDialledName; }
    void SetDialledName(const Tdes& aName) { iDialledName.Copy(aName); }
    int32_t SpeakerGain() const { return iSpeakerGain; }
    int32_t MicrophoneGain() const { return iMicrophoneGain; }
    int32_t ServiceLevel() const { return iServiceLevel; }
    int32_t IsRinging() const { return iRinging; }
    int32_t IsAudioOpen() const { return iAudioOpen; }
    int32_t ChannelKey() const { return iChannelKey; }

private:
    void UpdateIdentity(const Tdes& aName, const Tdes& aNumber, const int32_t* aType);

    int32_t iSpeakerGain = -1;
    int32_t iMicrophoneGain = -1;
    int32_t iServiceLevel = -1;
    int32_t iChannelKey = -1;
    MPhoneHost* iHost = nullptr;
    CPhoneHandler* iOwner = nullptr;
    int32_t iProfileIndex = -1;
    Tbuf<40> iCallerName;
    Tbuf<20> iCallerNumber;
    int32_t iCallerType = 1;
    Tbuf<256> iDialledName;
    int32_t iAudioOpen = 0;
    int32_t iRinging = 0;
    int64_t iFirstRingTime = 0;
};

class CPhoneGSM0707Delegate : public CGSM0707Delegate {
public:
    void StoreProfileFlags(uint32_t aMask, int32_t aOn) override;
    void OnSetupDone(int32_t aOk) override;
    void OnSignalLevel(int32_t aLevel) override;
    void OnBatteryLevel(int32_t aLevel) override;
    void OnPhoneBookEntry(int32_t aIndex, int32_t aListKind, const Tdes& aName, const Tdes& aNumber,
                          const char* aTypeText, int32_t aSecondKey) override;
    void OnCommandResult(int32_t aCode) override;
    void OnPhoneBookDone(int32_t aListKind, int32_t aOk, int32_t aFromImport, int32_t aReserved) override;
    virtual uint32_t CharacterSet();
    void SetCharacterSet(uint32_t aMask) override;
    void SetEnvironment(MPhoneHost* aHost) { iHost = aHost; }
    void Init(CPhoneHandler* aOwner, int32_t aProfileIndex, int32_t aKey);
    void FinishPhoneBook();
    int32_t SetupState() const { return iSetupDone; }

private:
    MPhoneHost* iHost = nullptr;
    CPhoneHandler* iOwner = nullptr;
    int32_t iProfileIndex = -1;
    int32_t iSetupDone = -1;
    int32_t iChannelKey = -1;
};

class CPhoneGSM0705Delegate : public CGSM0705Delegate {
public:
    static constexpr int32_t KMessageSoundFile = 51;
    void StoreProfileFlags(uint32_t aMask, int32_t aOn) override;
    void OnSetupDone(int32_t aOk) override;
    void OnMessageResult(int32_t aCode) override;
    void OnMessageListed(int32_t aIndex, int32_t aStatus, const Tdes& aName, const Tdes& aNumber, const Tdes& aText,
                         const Tdes& aTimeStamp) override;
    void OnListDone(int32_t aListKind, int32_t aOk) override;
    void OnMessageRead(int32_t aIndex, int32_t aStatus, const Tdes& aName, const Tdes& aNumber, const Tdes& aText,
                       const Tdes& aTimeStamp) override;
    void SetSetupComplete(int32_t aFlag) override { iReady = aFlag; }
    int32_t IsSetupComplete() const { return iReady; }
    void SetEnvironment(MPhoneHost* aHost) { iHost = aHost; }
    void Init(CPhoneHandler* aOwner, int32_t aProfileIndex, int32_t aKey);
    void PlayMessageSound();

    // -1 none, 0 failed, 1 sent: read by the sending progress screen.
    int32_t iSendState = -1;
    int32_t SetupState() const { return iSetupDone; }

private:
    MPhoneHost* iHost = nullptr;
    CPhoneHandler* iOwner = nullptr;
    int32_t iProfileIndex = -1;
    int32_t iSetupDone = -1;
    int32_t iChannelKey = -1;
    int32_t iReady = 0;
};

class MDUNCallback {
public:
    virtual ~MDUNCallback() = default;
    virtual void OnDialUpEvent(int32_t aCode) {}
    virtual void OnDialUpLine(const char* aLine) {}
};

class CPhoneDUNDelegate : public CDUNDelegate {
public:
    void OnDialUpEvent(int32_t aCode) override {
        if (iCallback) iCallback->OnDialUpEvent(aCode);
    }
    void OnDialUpLine(const char* aLine) override {
        if (iCallback) iCallback->OnDialUpLine(aLine);
    }
    void SetEnvironment(MPhoneHost* aHost) { iHost = aHost; }
    void Init(CPhoneHandler* aOwner, int32_t aProfileIndex, int32_t aKey) {
        iOwner = aOwner;
        iProfileIndex = aProfileIndex;
        iChannelKey = aKey;
        iCallback = nullptr;
    }
    void SetCallback(MDUNCallback* aCallback) { iCallback = aCallback; }

private:
    MPhoneHost* iHost = nullptr;
    CPhoneHandler* iOwner = nullptr;
    int32_t iProfileIndex = -1;
    int32_t iChannelKey = -1;
    MDUNCallback* iCallback = nullptr;
};

class CPhoneCommunicatorDelegate : public CPhoneCommsDelegate {
public:
    void OnPollPass(int32_t aCommandInFlight) override;
    void OnActivityChanged(int32_t aActive, int32_t aIdle) override;
    int32_t MayRelease(int32_t aIgnored, int32_t aServiceClass) override;
    void SetEnvironment(MPhoneHost* aHost) { iHost = aHost; }
    void SetOwner(CPhoneHandler* aOwner) { iOwner = aOwner; }

private:
    MPhoneHost* iHost = nullptr;
    CPhoneHandler* iOwner = nullptr;
};

// ---- the phone object's interface
class IBtPhone : public CBase, public IPhoneStatus {
public:
    // Profiles of IsProfileBusy and CanUseProfile.
    enum { KProfileHandsFree = 0, KProfileSpare = 1, KProfilePhoneBook = 2, KProfilePhoneBookAny = 3,
           KProfileMessages = 4, KProfileMessagesAny = 5, KProfileDialUp = 6 };
    // Modes.
    enum { KModeHandsFree = 0, KModeRemoteCallControl = 1, KModeNone = 2 };
    // Errors of the set-up operations.
    static constexpr int32_t KErrNoPhone = KErrBadInput;
    static constexpr int32_t KErrNoPoller = KErrNoMemory;
    static constexpr int32_t KErrSetCreation = -8;

    ~IBtPhone() override = default;
    virtual int32_t SetEnvironment(MPhoneHost* aHost) = 0;
    virtual int32_t PrepareConnection(int32_t aIgnored) = 0;
    virtual void Disconnect() = 0;
    virtual int32_t StartLink() = 0;
    virtual CBTPhoneComms* Comms() = 0;
    virtual int32_t ProfilesSuspended() = 0;
    virtual void SetProfilesSuspended(int32_t aFlag) = 0;
    virtual void ApplyPhoneCaps() = 0;
    virtual void InitProfiles(int32_t aMode) = 0;
    virtual int32_t IsLinkUp() = 0;
    virtual int32_t IsProfileBusy(int32_t aProfile) = 0;
    virtual int32_t IsSettingUp() = 0;
    virtual int32_t CanUseProfile(int32_t aProfile, uint32_t aMask, int32_t aShow, int32_t* aReason) = 0;
    virtual void CancelSetUp() = 0;
    virtual int32_t HasHandsFree() = 0;
    virtual int32_t PhoneBookMethod() = 0;
    virtual int32_t HandsFreeProfileIndex() = 0;
    virtual int32_t InitHFHandler(int32_t aConnect) = 0;
    virtual CHandsFreeDelegate* HandsFreeDelegate() = 0;
    virtual int32_t HasHandsFreeFeature(uint32_t aMask) = 0;
    virtual int32_t Dial(const Tdes& aNumber, const Tdes& aName) = 0;
    virtual int32_t HangUp(int32_t aIncoming) = 0;
    virtual void EndAndAcceptOther() = 0;
    virtual int32_t Answer() = 0;
    virtual void StartHandsFreeSetUp() = 0;
    virtual void CallHold(int32_t aMode) = 0;
    virtual int32_t SendDtmf(int32_t aCharacter) = 0;
    virtual int32_t QueryCallList() = 0;
    virtual void CloseHFHandler() = 0;
    virtual int32_t LinkFlags() = 0;
    virtual void StepVolume(int32_t aUp) = 0;
    virtual int32_t AdjustMicrophoneGain(int32_t aDelta) = 0;
    virtual int32_t AdjustSpeakerGain(int32_t aDelta) = 0;
    virtual int32_t PhoneBookProfileIndex() = 0;
    virtual int32_t InitGSM0707Handler(int32_t aConnect) = 0;
    virtual CPhoneGSM0707Delegate* PhoneBookDelegate() = 0;
    virtual int32_t HasPhoneBookFeature(uint32_t aMask) = 0;
    virtual int32_t QueryPhoneBookStorages() = 0;
    virtual void DownloadPhoneBook() = 0;
    virtual int32_t CancelPhoneBookDownload() = 0;
    virtual void StartPhoneBookSetUp(int32_t aFull) = 0;
    virtual void CloseGSM0707Handler() = 0;
    virtual int32_t MessageProfileIndex() = 0;
    virtual int32_t InitGSM0705Handler(int32_t aConnect) = 0;
    virtual CPhoneGSM0705Delegate* MessageDelegate() = 0;
    virtual int32_t HasMessageFeature(uint32_t aMask) = 0;
    virtual int32_t ListMessages() = 0;
    virtual int32_t CancelMessageListing() = 0;
    virtual int32_t SendMessage(const char* aNumber, const char* aText) = 0;
    virtual int32_t StartMessageSetUp(int32_t aFull) = 0;
    virtual void CloseGSM0705Handler() = 0;
    virtual int32_t InitDUNHandler(MDUNCallback* aCallback, int32_t aPoll) = 0;
    virtual int32_t DialUpChannel() = 0;
    virtual CPhoneDUNDelegate* DialUpDelegate() = 0;
    virtual int32_t HasDialUp(int32_t aAny) = 0;
    virtual int32_t SendDialUpCommand(const char* aText) = 0;
    virtual int32_t StartDialUpData() = 0;
    virtual int32_t StopDialUpData() = 0;
    virtual void CloseDUNHandler() = 0;
    virtual int32_t IsDeviceValid(const CDeviceInfo& aDevice) = 0;
    virtual int32_t HasObexPhoneBook() = 0;
    virtual int32_t CallCount() = 0;
    virtual void SetCallCount(int32_t aCount) = 0;
    virtual int64_t CallStartTime() = 0;
    virtual int32_t IsPhoneBookBusy() = 0;
    virtual int32_t IsMessageListBusy() = 0;
    virtual void SetPhoneBookComplete(uint32_t aBits) = 0;
    virtual uint32_t IsPhoneBookComplete() = 0;
    virtual void BeginPhoneBookDownload() = 0;
    virtual void ResetCallCounters() = 0;
    virtual void EndPhoneBookDownload() = 0;
    virtual void ClearPhoneBookComplete() = 0;
    virtual void EndMessageListing() = 0;
    virtual void ResetCallState() = 0;
    virtual void ShowMessage(int32_t aString, int32_t aDisplay, int32_t aHighlight, const char* aArgument) = 0;
    virtual void ShowPhoneMessage(int32_t aString, int32_t aDisplay, int32_t aHighlight, const char* aArgument) = 0;
    virtual void ShowAutoAnswer() = 0;
    virtual void SetAudioOnUnit(int32_t aFlag) = 0;
    virtual void SetLinkFlag1(int32_t aFlag) = 0;
    virtual void SetLinkFlag2(int32_t aFlag) = 0;
    virtual void SetPhoneModePreferred(int32_t aFlag) = 0;
    virtual void SetPhoneModeActive(int32_t aFlag) = 0;
    virtual void ClearTimedOut() = 0;
    virtual int32_t HasTimedOut() = 0;
    virtual int32_t IsPhoneModePreferred() = 0;
    virtual void RemovePhone(int32_t aAll) = 0;
    virtual int32_t ClearStoredData(uint32_t aWhat) = 0;
    virtual int32_t SetCallVolume(int32_t aPercent) = 0;
    virtual int32_t IsAudioOnHeadset() = 0;
    virtual int32_t UpdateDataConnection(int32_t aReason) = 0;
    virtual int32_t IsHandsFreeLinkReady() = 0;
    virtual int32_t IsPhoneIdle() = 0;
    virtual int32_t PhoneState() = 0;
    virtual int32_t QueryLinkProperty(int32_t aAny) = 0;
    virtual void SelectPhone(int32_t aIndex) = 0;
    virtual void Reconnect() = 0;
    virtual void SetRetryFirstMethod(int32_t aFlag) = 0;
    virtual void SetRetrySecondMethod(int32_t aFlag) = 0;
    virtual void SetObexPhoneBookOption(int32_t aValue) = 0;
    virtual void IncrementRetryCount() = 0;
    virtual int32_t RetryCount() = 0;
    virtual int32_t InitHandsFreeOrCallControl() = 0;
    virtual int32_t UsesPhoneLink() = 0;
    virtual IPhoneCaps& PhoneCaps() = 0;
    virtual int32_t RestartProfiles() = 0;
    virtual int32_t AlwaysTrue(int32_t aAny) = 0;
    virtual int32_t OnPhoneBookError(int32_t aKind) = 0;
};

class CPhoneHandler : public IBtPhone, public ::CFeatureObserver, public IHandlerCallback {
public:
    static constexpr int32_t KCapabilityFile = 34;
    static constexpr int32_t KContactsFile = 29;
    static constexpr int32_t KCallersFile = 30;
    static constexpr int32_t KCalleesFile = 31;
    static constexpr int32_t KInboxFile = 32;
    static constexpr int32_t KOutboxFile = 33;
    static constexpr int32_t KMaxDialled = 20;
    static constexpr int32_t KProfileTimerMs = 5000;
    static constexpr const char* KDefaultPin = "5836";

    CPhoneHandler();
    ~CPhoneHandler() override;

    // ---- IBtPhone
    int32_t SetEnvironment(MPhoneHost* aHost) override;
    int32_t PrepareConnection(int32_t aIgnored) override;
    void Disconnect() override;
    int32_t StartLink() override;
    CBTPhoneComms* Comms() override { return iComms; }
    int32_t ProfilesSuspended() override { return iProfilesSuspended; }
    void SetProfilesSuspended(int32_t aFlag) override { iProfilesSuspended = aFlag; }
    void ApplyPhoneCaps() override;
    void InitProfiles(int32_t aMode) override;
    int32_t IsLinkUp() override;
    int32_t IsProfileBusy(int32_t aProfile) override;
    int32_t IsSettingUp() override;
    int32_t CanUseProfile(int32_t aProfile, uint32_t aMask, int32_t aShow, int32_t* aReason) override;
    void CancelSetUp() override;
    int32_t HasHandsFree() override;
    void EmptyHook() {}
    int32_t PhoneBookMethod() override;
    int32_t HandsFreeProfileIndex() override;
    int32_t InitHFHandler(int32_t aConnect) override;
    CHandsFreeDelegate* HandsFreeDelegate() override { return iHandsFreeDelegate; }
    int32_t HasHandsFreeFeature(uint32_t aMask) override;
    int32_t Dial(const Tdes& aNumber, const Tdes& aName) override;
    int32_t HangUp(int32_t aIncoming) override;
    void EndAndAcceptOther() override;
    int32_t Answer() override;
    void StartHandsFreeSetUp() override;
    void CallHold(int32_t aMode) override;
    int32_t SendDtmf(int32_t aCharacter) override;
    int32_t QueryCallList() override;
    void CloseHFHandler() override;
    int32_t LinkFlags() override;
    void StepVolume(int32_t aUp) override;
    int32_t AdjustMicrophoneGain(int32_t aDelta) override;
    int32_t AdjustSpeakerGain(int32_t aDelta) override;
    int32_t PhoneBookProfileIndex() override { return HandsFreeProfileIndex(); }
    int32_t InitGSM0707Handler(int32_t aConnect) override;
    CPhoneGSM0707Delegate* PhoneBookDelegate() override { return iPhoneBookDelegate; }
    int32_t HasPhoneBookFeature(uint32_t aMask) override;
    int32_t QueryPhoneBookStorages() override;
    void DownloadPhoneBook() override;
    int32_t CancelPhoneBookDownload() override;
    void StartPhoneBookSetUp(int32_t aFull) override;
    void CloseGSM0707Handler() override;
    int32_t MessageProfileIndex() override { return PhoneBookProfileIndex(); }
    int32_t InitGSM0705Handler(int32_t aConnect) override;
    CPhoneGSM0705Delegate* MessageDelegate() override { return iMessageDelegate; }
    int32_t HasMessageFeature(uint32_t aMask) override;
    int32_t ListMessages() override;
    int32_t CancelMessageListing() override;
    int32_t SendMessage(const char* aNumber, const char* aText) override;
    int32_t StartMessageSetUp(int32_t aFull) override;
    void CloseGSM0705Handler() override;
    int32_t InitDUNHandler(MDUNCallback* aCallback, int32_t aPoll) override;
    int32_t DialUpChannel() override;
    CPhoneDUNDelegate* DialUpDelegate() override { return iDialUpDelegate; }
    int32_t HasDialUp(int32_t) override { return 1; }
    int32_t SendDialUpCommand(const char* aText) override;
    int32_t StartDialUpData() override;
    int32_t StopDialUpData() override;
    void CloseDUNHandler() override;
    int32_t IsDeviceValid(const CDeviceInfo& aDevice) override;
    int32_t HasObexPhoneBook() override;
    int32_t CallCount() override { return iCallCount; }
    void SetCallCount(int32_t aCount) override { iCallCount = aCount < 0 ? 0 : aCount > 2 ? 2 : aCount; }
    int64_t CallStartTime() override { return iCallTime; }
    int32_t IsPhoneBookBusy() override { return iPhoneBookBusy; }
    int32_t IsMessageListBusy() override { return iMessageListBusy; }
    void SetPhoneBookComplete(uint32_t aBits) override { iPhoneBookComplete = aBits; }
    uint32_t IsPhoneBookComplete() override { return iPhoneBookComplete; }
    void BeginPhoneBookDownload() override {
        iPhoneBookBusy = 1;
        iStoragesFinished = 0;
    }
    void ResetCallCounters() override;
    void EndPhoneBookDownload() override { iPhoneBookBusy = 0; }
    void ClearPhoneBookComplete() override { iPhoneBookComplete = 0; }
    void EndMessageListing() override { iMessageListBusy = 0; }
    void ResetCallState() override;
    void ShowMessage(int32_t aString, int32_t aDisplay, int32_t aHighlight, const char* aArgument) override;
    void ShowPhoneMessage(int32_t aString, int32_t aDisplay, int32_t aHighlight, const char* aArgument) override {
        ShowMessage(aString, aDisplay, aHighlight, aArgument);
    }
    void ShowAutoAnswer() override;
    void SetAudioOnUnit(int32_t aFlag) override;
    void SetLinkFlag1(int32_t aFlag) override;
    void SetLinkFlag2(int32_t aFlag) override;
    void SetPhoneModePreferred(int32_t aFlag) override { iPhoneModePreferred = aFlag; }
    void SetPhoneModeActive(int32_t aFlag) override { iPhoneModeActive = aFlag; }
    void ClearTimedOut() override { iTimedOut = 0; }
    int32_t HasTimedOut() override { return iTimedOut; }
    int32_t IsPhoneModePreferred() override { return iPhoneModePreferred; }
    void RemovePhone(int32_t aAll) override;
    int32_t ClearStoredData(uint32_t aWhat) override;
    int32_t SetCallVolume(int32_t aPercent) override;
    int32_t IsAudioOnHeadset() override;
    int32_t UpdateDataConnection(int32_t aReason) override;
    int32_t IsHandsFreeLinkReady() override;
    int32_t IsPhoneIdle() override { return PhoneState() < 4 ? 1 : 0; }
    int32_t PhoneState() override;
    int32_t QueryLinkProperty(int32_t) override { return 0; }
    void SelectPhone(int32_t aIndex) override;
    void Reconnect() override { ConnectStep(); }
    void SetRetryFirstMethod(int32_t aFlag) override { iFirstRetry = aFlag; }
    void SetRetrySecondMethod(int32_t aFlag) override { iSecondRetry = aFlag; }
    void SetObexPhoneBookOption(int32_t aValue) override { iImportOption = aValue; }
    void IncrementRetryCount() override { ++iRetryCount; }
    int32_t RetryCount() override { return iRetryCount; }
    int32_t InitHandsFreeOrCallControl() override;
    // The hands-free set of the call-control service becomes this object's.
    int32_t StartRemoteCallControl(MCallControlLink& aRemote);
    int32_t UsesPhoneLink() override { return IsLinkUp() && iMode == KModeRemoteCallControl ? 0 : 1; }
    IPhoneCaps& PhoneCaps() override { return iCaps; }
    int32_t RestartProfiles() override;
    int32_t AlwaysTrue(int32_t) override { return 1; }
    int32_t OnPhoneBookError(int32_t aKind) override;

    // ---- IPhoneStatus
    void SetStatusCallback(IPhoneStatusCallback* aCallback, uint32_t aMask) override;
    void ClearStatusCallback() override;
    // ---- CFeatureObserver
    void OnFeatureChanged(int32_t aFeature, int32_t aEnabled) override;
    // ---- IHandlerCallback
    int32_t InitHandlers() override;

    // ---- called by the delegates
    void OnLinkActivityChanged(int32_t aActive, int32_t aIdle);
    void OnCommandTimeout();
    void SetCallAudio(int32_t aPhase);
    void RefreshPhoneScreens();
    void ReportSignal(int32_t aLevel, int32_t aFromHandsFree);
    void ReportBattery(int32_t aLevel, int32_t aFromHandsFree);
    void ReportRoaming(int32_t aValue);
    void ReportOperator(const Tdes& aName);
    void ArmProfileTimer(int32_t aConnected);
    void OnPollPass(int32_t aCommandInFlight);
    void OnStorageFinished(int32_t aStorage, int32_t aOk);
    void SetCallAnswered(int32_t aFlag) { iCallAnswered = aFlag; }
    int32_t CallAnswered() const { return iCallAnswered; }
    int32_t HungUp() const { return iHungUp; }
    void TouchCallTime();
    int32_t Mode() const { return iMode; }
    int32_t SecondRetry() const { return iSecondRetry; }
    int32_t FirstRetry() const { return iFirstRetry; }
    uint32_t StoragesFinished() const { return iStoragesFinished; }
    void SetStoragesFinished(uint32_t aBits) { iStoragesFinished = aBits; }
    MPhoneHost* Host() const { return iHost; }
    // Bluetooth usable: on and not in flight mode.
    int32_t IsBluetoothUsable();
    int32_t HasFeature(int32_t aFeature);
    const Tdes& OperatorName() const { return iOperatorName; }
    int32_t LastSignal() const { return iLastSignal; }
    int32_t LastBattery() const { return iLastBattery; }
    int32_t LastRoaming() const { return iLastRoaming; }
    const Tdes& LastMessageText() const { return iMessageText; }
    int32_t SavedVolume() const { return iSavedVolume; }

    CHFHandler* HandsFreeSet() const { return iHandsFree; }
    CGSM0707Handler* PhoneBookSet() const { return iPhoneBook; }
    CGSM0705Handler* MessageSet() const { return iMessages; }
    CDUNHandler* DialUpSet() const { return iDialUp; }
    CDeviceInfo& CurrentPhone();
    int32_t IsPhoneValid();

    // The string number of a text name ("StrLineBusy").
    static int32_t StringOf(const char* aName);

private:
    void StopLink();
    void ConnectStep();
    void LoadPhoneBooks();
    void ResetBooks();
    int32_t CreateCommandSet(int32_t aKind, int32_t aConnect);
    void CloseCommandSet(int32_t aKind);
    void Diagnostic(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
    void DeleteDataFile(int32_t aNumber);
    void PollImport();

    CHFHandler* iHandsFree = nullptr;
    CHandsFreeDelegate* iHandsFreeDelegate = nullptr;
    CGSM0707Handler* iPhoneBook = nullptr;
    CPhoneGSM0707Delegate* iPhoneBookDelegate = nullptr;
    CGSM0705Handler* iMessages = nullptr;
    CPhoneGSM0705Delegate* iMessageDelegate = nullptr;
    CDUNHandler* iDialUp = nullptr;
    CPhoneDUNDelegate* iDialUpDelegate = nullptr;
    CPhoneCommunicatorDelegate* iActivityDelegate = nullptr;
    MPhoneHost* iHost = nullptr;
    CBTPhoneComms* iComms = nullptr;
    int32_t iLinkInScheduler = 0;
    int32_t iHungUp = 0;
    int32_t iCallCount = 0;
    int32_t iCallAnswered = 0;
    int32_t iPhoneBookBusy = 0;
    uint32_t iPhoneBookComplete = 0;
    uint32_t iStoragesFinished = 0;
    int32_t iMessageListBusy = 0;
    Tbuf<256> iMessageText;
    int32_t iPhoneModeActive = 0;
    int32_t iTimedOut = 0;
    int32_t iCallAudioSpeaker = 0;
    int32_t iSavedVolume = -1;
    int32_t iPhoneModePreferred = 1;
    int64_t iProfileTimerStart = 0;
    int32_t iProfileTimerArmed = 0;
    int32_t iLinkUpFlag = 0;
    int32_t iHandsFreeCache = -1;
    int64_t iCallTime = 0;
    int32_t iFirstRetry = 1;
    int32_t iSecondRetry = 1;
    int32_t iImportOption = 1;
    int32_t iRetryCount = 0;
    int32_t iProfilesSuspended = 0;
    int32_t iLastSignal = -1;
    int32_t iLastRoaming = -1;
    int32_t iLastBattery = -1;
    Tbuf<32> iOperatorName;
    int32_t iBatteryFromHandsFree = 0;
    int32_t iSignalFromHandsFree = 0;
    int32_t iMode = KModeNone;
    CPhoneCaps iCaps;
    // The import of a phone book the phone hands over as vCards.
    CPhoneBookDownloadManager* iImport = nullptr;
    IPhoneStatusCallback* iStatusCallback = nullptr;
    uint32_t iStatusMask = 0;
};

} // namespace bluetooth_interface

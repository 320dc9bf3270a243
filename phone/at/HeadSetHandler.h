// The headset link: a paired Bluetooth headset as the navigator's audio
// output, the navigator being the headset's audio gateway. The manager
// (CHeadSetHandler) owns a link poller of its own, registers the gateway
// set (CHSGWHandler) on the headset's link, keeps the headset's speaker and
// microphone gains in step with the navigator's volume, rings the headset,
// and shows messages when it comes and goes. The gateway delegate turns
// what the headset sends (gains, its button) into the navigator's actions.
//
// What the manager needs of the application (the volume setting, the
// current screen, the phone's calls, the paired headset's record) it asks
// through MHeadSetHost.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "phone/PhoneStackHost.h"
#include "phone/at/BTPhoneComms.h"
#include "phone/at/HFHandler.h"

class COSALActiveScheduler;

namespace bluetooth_interface {

class CDeviceInfo;
class CHeadSetHandler;

class MHeadSetHost : public MPhoneStackHost {
public:
    // Screens the headset acts on.
    static constexpr int32_t KScreenDrivingView = 0;
    static constexpr int32_t KScreenVolume = 18;
    static constexpr int32_t KScreenIncomingCall = 100;
    static constexpr int32_t KScreenHeadsetTest = 106;

    virtual int32_t IsRunning() { return 1; }  // started and not shutting down
    virtual int32_t HeadsetFeatureOn() { return 1; }
    virtual CDeviceInfo* PairedHeadset() { return nullptr; }
    // The paired hi-fi unit offers the serial-port service and the setting
    // that keeps the headset's gains alone is clear (link flags 22).
    virtual int32_t GainsLeftAlone() { return 0; }
    virtual COSALActiveScheduler* Scheduler() { return nullptr; }
    virtual int32_t Volume() { return 50; }
    virtual void SetVolume(int32_t aPercent) {}
    virtual void SetInCallVolume(int32_t aPercent) {}
    // The sound's output volume (or the speed-dependent volume) follows.
    virtual void ApplyVolume(int32_t aPercent) {}
    virtual int32_t CallCount() { return 0; }
    virtual void AnswerCall() {}
    virtual void HangUpCall() {}
    virtual int32_t AudioStateSet() { return 0; }
    virtual int32_t CurrentScreen() { return -1; }
    virtual void ShowVolume(int32_t aNew, int32_t aOld) {}
    virtual void FlashAndClose(const char* aTextName, int32_t aMs) {}
    virtual void DrivingViewCommand(int32_t aCommand) {}
    virtual void LayOutCurrentScreen() {}
    virtual int32_t DeviceModel() { return 0; }
    // The language's text of a message the link names (its text name).
    virtual void MessageText(const char* aName, Tdes& aOut) { aOut.CopyZ(aName); }
    virtual void ShowFlashMessage(const Tdes& aText, int32_t aA, int32_t aB, int32_t aC) {}
    virtual void ScheduleSave(int32_t aDelay) {}
};

// The headset's side of the gateway: gains and the button.
class CHeadSetGatewayDelegate : public CHSDelegate {
public:
    CHeadSetGatewayDelegate() = default;
    ~CHeadSetGatewayDelegate() override = default;
    void OnCommandResult(int32_t aCode) override;
    void OnSpeakerGain(int32_t aGain) override;
    void StoreProfileFlags(uint32_t aMask, int32_t aOn) override;
    virtual void OnButtonPressed();
    virtual void SetEnvironment(MHeadSetHost* aHost) { iHost = aHost; }
    virtual void Init(CHeadSetHandler* aOwner, int32_t aProfileIndex, int32_t aKey);
    int32_t CheckAudio();
    // The volume a gain from the headset stands for, given the current one.
    static int32_t VolumeOfGain(int32_t aGain, int32_t aCurrent);

private:
    MHeadSetHost* iHost = nullptr;
    CHeadSetHandler* iOwner = nullptr;
    int32_t iProfileIndex = -1;
    int32_t iLastGain = -1;
    int32_t iAudioState = -1;
    int32_t iKey = -1;
};

// The gateway's answers to the headset.
class CHSGWHandler : public CATHandler {
public:
    enum { KIdReply = 20, KIdSpeakerGain = 21, KIdMicrophoneGain = 22, KIdRing = 23 };
    void SetDelegate(CHeadSetGatewayDelegate* aDelegate) { iDelegate = aDelegate; }
    CHeadSetGatewayDelegate* Delegate() const { return iDelegate; }
    void SendLine(int32_t aId, const char* aText) { QueueCommand(aId, aText, KImmediate, 0, 30); }
    void OnTimeout() override;
    int32_t HandleUnsolicited(const char* aLine) override;
    int32_t HandleResponse(const char* aLine) override { return 0; }
    virtual void SetCapabilityAndTell(uint32_t aMask, int32_t aOn);

private:
    Tbuf<64> iCommand;
    CHeadSetGatewayDelegate* iDelegate = nullptr;
};

// The manager's view of its poller's activity.
class CHeadSetCommunicatorDelegate : public CPhoneCommsDelegate {
public:
    explicit CHeadSetCommunicatorDelegate(CHeadSetHandler& aOwner) : iOwner(aOwner) {}
    void OnPollPass(int32_t aCommandInFlight) override;
    void OnActivityChanged(int32_t aActive, int32_t aIdle) override;

private:
    CHeadSetHandler& iOwner;
};

class IHeadSet {
public:
    virtual ~IHeadSet() = default;
    virtual int32_t Connect() = 0;
    virtual void SetEnvironment(MHeadSetHost* aHost) = 0;
    virtual int32_t Restart(int32_t aIgnored) = 0;
    virtual void Stop() = 0;
    virtual int32_t StartComms() = 0;
    virtual CBTPhoneComms* Poller() = 0;
    virtual int32_t IsSetupMode() = 0;
    virtual void SetSetupMode(int32_t aFlag) = 0;
    virtual int32_t NeedsAudio() = 0;
    virtual int32_t ConnectAudioIfPossible() = 0;
    virtual int32_t IsLinkActive() = 0;
    virtual int32_t IsBusy(int32_t aKind) = 0;
    virtual void OnAudioClosed() = 0;
    virtual int32_t Activate(int32_t aVolume) = 0;
    virtual void OnCallAudio(int32_t aShowMessages, int32_t aReconnect) = 0;
    virtual int32_t StartGateway(int32_t aWithAudio) = 0;
    virtual int32_t ConnectAudio() = 0;
    virtual void StopGateway() = 0;
    virtual void SetSpeakerVolume(int32_t aPercent) = 0;
    virtual void SendRing() = 0;
    virtual CHeadSetGatewayDelegate* GatewayDelegate() = 0;
    virtual int32_t HeadsetProfile() = 0;
    virtual void SetAudioLink(int32_t aOn) = 0;
    virtual void Forget() = 0;
    virtual int32_t IsAudioRequested() = 0;
    virtual void SetMicrophoneGain(int32_t aGain) = 0;
    virtual void ResetAudio() = 0;
    virtual void SetLinkBit1(int32_t aOn) = 0;
    virtual void ClearGainNoted() = 0;
};

class CHeadSetHandler : public CBase, public IHeadSet, public IHandlerCallback {
public:
    static constexpr int32_t KServiceHeadset = 0x1108;
    static constexpr int32_t KMicrophoneGain = 8;
    static constexpr int32_t KAudioWaitMs = 25000;
    static constexpr int32_t KReconnectMs = 250;
    static constexpr int32_t KOwnGainQuietMs = 2000;

    CHeadSetHandler() = default;
    ~CHeadSetHandler() override;

    // IHeadSet
    int32_t Connect() override;
    void SetEnvironment(MHeadSetHost* aHost) override { iHost = aHost; }
    int32_t Restart(int32_t aIgnored) override;
    void Stop() override;
    int32_t StartComms() override;
    CBTPhoneComms* Poller() override { return iPoller; }
    int32_t IsSetupMode() override { return iSetupMode; }
    void SetSetupMode(int32_t aFlag) override { iSetupMode = aFlag; }
    int32_t NeedsAudio() override { return iReconnectRequested || !iShowMessages ? 1 : 0; }
    int32_t ConnectAudioIfPossible() override;
    int32_t IsLinkActive() override;
    int32_t IsBusy(int32_t aKind) override;
    void OnAudioClosed() override;
    int32_t Activate(int32_t aVolume) override;
    void OnCallAudio(int32_t aShowMessages, int32_t aReconnect) override;
    int32_t StartGateway(int32_t aWithAudio) override;
    int32_t ConnectAudio() override;
    void StopGateway() override;
    void SetSpeakerVolume(int32_t aPercent) override;
    void SendRing() override;
    CHeadSetGatewayDelegate* GatewayDelegate() override { return iGatewayDelegate; }
    int32_t HeadsetProfile() override;
    void SetAudioLink(int32_t aOn) override;
    void Forget() override;
    int32_t IsAudioRequested() override;
    void SetMicrophoneGain(int32_t aGain) override;
    void ResetAudio() override;
    void SetLinkBit1(int32_t aOn) override;
    void ClearGainNoted() override { iGainNoted = 0; }
    // IHandlerCallback
    int32_t InitHandlers() override;

    CHSGWHandler* Gateway() const { return iGateway; }
    MHeadSetHost* Host() const { return iHost; }
    int32_t IsGainNoted() const { return iGainNoted; }
    void NoteGainTimeout() { iGainNoted = 1; }
    int32_t LastSpeakerGain() const { return iLastSpeakerGain; }
    int64_t LastSpeakerGainTime() const { return iLastSpeakerGainTime; }
    void SetLastSpeakerGain(int32_t aGain) { iLastSpeakerGain = aGain; }
    // The activity of the poller, as its delegate reports it.
    void OnActivityChanged(int32_t aActive, int32_t aIdle);
    void OnPollPass(int32_t aCommandInFlight);

private:
    bool Guards();
    int32_t LinkFlags() const;
    void RequestAudioIfIdle();

    CHSGWHandler* iGateway = nullptr;
    CHeadSetGatewayDelegate* iGatewayDelegate = nullptr;
    CHeadSetCommunicatorDelegate* iCommunicator = nullptr;
    MHeadSetHost* iHost = nullptr;
    CBTPhoneComms* iPoller = nullptr;
    int32_t iScheduled = 0;
    int32_t iAudioRequested = 0;
    int64_t iAudioRequestTime = 0;
    int32_t iShowMessages = 1;
    int32_t iReconnectRequested = 0;
    int64_t iReconnectTime = 0;
    Tbuf<256> iMessage;
    int32_t iGainNoted = 0;
    int32_t iIdle = 0;
    int32_t iSetupMode = 0;
    int32_t iLastSpeakerGain = -1;
    int64_t iLastSpeakerGainTime = 0;
    int32_t iLastMicrophoneGain = -1;
};

} // namespace bluetooth_interface

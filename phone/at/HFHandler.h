// The hands-free command sets: the navigator as the hands-free unit of a
// phone (the phone is the audio gateway). CHSHandler holds what a headset
// unit and a hands-free unit share (ring, gains, the delegate); CHFHandler
// adds the service-level set-up (features, indicators, event reporting, the
// hold list, call waiting), caller identification, the phone's maker, model
// and network operator, call control (dial, answer, hang up, hold and
// conference, the call list), the indicator events and the call states they
// mean, and the periodic polling of the call list, indicators and operator.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "phone/at/ATHandler.h"

namespace bluetooth_interface {

class MPhoneStackHost;

// What a headset unit and a hands-free unit report.
class CHSDelegate : public CBase {
public:
    // OnCommandResult codes.
    static constexpr int32_t KNoCarrier = 5;
    static constexpr int32_t KBusy = 6;
    static constexpr int32_t KNoDialTone = 7;
    static constexpr int32_t KNoAnswer = 8;
    static constexpr int32_t KDialRefused = 9;
    static constexpr int32_t KHangUpRefused = 10;
    static constexpr int32_t KConferenceRefused = 11;
    static constexpr int32_t KTimedOut = 2147483647;
    ~CHSDelegate() override = default;
    virtual void OnCommandResult(int32_t aCode) {}
    virtual void OnIncomingCall(int32_t aIdentity, int32_t aRing, const Tdes& aNumber, int32_t* aNumberType,
                                const Tdes& aName) {}
    virtual void OnSpeakerGain(int32_t aGain) {}
    virtual void OnMicrophoneGain(int32_t aGain) {}
    virtual void StoreProfileFlags(uint32_t aMask, int32_t aOn) {}
    virtual uint32_t CharacterSet() { return 0; }
    virtual void OnServiceLevel(int32_t aOk) {}
};

class CHFDelegate : public CHSDelegate {
public:
    // OnCallState states.
    static constexpr int32_t KNoCall = 0;
    static constexpr int32_t KCallActive = 1;
    static constexpr int32_t KSetUpEnded = 2;
    static constexpr int32_t KDialAccepted = 5;
    static constexpr int32_t KAnswerAccepted = 6;
    static constexpr int32_t KConferenceJoined = 9;
    virtual void OnServiceIndicator(int32_t aOn) {}
    virtual void OnCallState(int32_t aState) {}
    virtual void OnAudioConnected() {}
    virtual void OnAudioDisconnected() {}
    virtual void PollCallList(int32_t& aRequested) {}
    virtual void OnCallList(int32_t aCount, int32_t aHeld, const Tdes& aActive, const Tdes& aHeldNumber) {}
    virtual void OnAlert(int32_t aRing, int32_t aRingToneFile) {}
    virtual int32_t HasRingToneFile() { return 0; }
    virtual void AddMissedCall(const Tdes& aName, const Tdes& aNumber) {}
    virtual void OnGatewayFeatures(int32_t aFeatures) {}
    virtual void SetPhoneMaker(const Tdes& aText) {}
    virtual void SetPhoneModel(const Tdes& aText) {}
    virtual void OnOperatorName(Tbuf<32> aName) {}
    virtual void OnBattery(int32_t aValue) {}
    virtual void OnSignal(int32_t aValue) {}
    virtual void OnRoaming(int32_t aValue) {}
};

class CHSHandler : public CATHandler {
public:
    enum { KIdSpeakerGain = 1, KIdMicrophoneGain = 2 };
    static constexpr uint32_t KCapMicrophoneGain = 1;
    static constexpr uint32_t KCapSpeakerGain = 2;
    static constexpr int32_t KTimeout = 30;

    CHSHandler() = default;
    ~CHSHandler() override = default;

    void SetDelegate(CHSDelegate* aDelegate) { iDelegate = aDelegate; }
    CHSDelegate* Delegate() const { return iDelegate; }
    void SetSpeakerGain(int32_t aGain);
    void SetMicrophoneGain(int32_t aGain);

    virtual void OnRing(const char* aText);
    virtual int32_t HandleGainAnswer(const char* aLine);
    virtual void SetCapabilityAndTell(uint32_t aMask, int32_t aOn);

    int32_t HandleUnsolicited(const char* aLine) override;
    int32_t HandleResponse(const char* aLine) override;
    void OnTimeout() override;

protected:
    Tbuf<64> iCommand;
    CHSDelegate* iDelegate = nullptr;  // not owned
};

class CHFHandler : public CHSHandler {
public:
    enum {
        KIdChain = 10, KIdMaker = 11, KIdModel = 12, KIdIndicators = 13, KIdOperatorFormat = 14,
        KIdOperator = 15, KIdOperators = 16, KIdCallerId = 17, KIdEchoCancelling = 18, KIdDial = 19,
        KIdAnswer = 20, KIdHangUp = 21, KIdHold = 23, KIdCallListTest = 24, KIdCallList = 25
    };
    static constexpr uint32_t KCapThreeWay = 16;
    static constexpr uint32_t KCapEchoCancelling = 32;
    static constexpr uint32_t KCap64 = 64;
    static constexpr uint32_t KCapTrustedCallStatus = 128;
    static constexpr uint32_t KCap256 = 256;
    static constexpr uint32_t KCapCallerId = 512;
    static constexpr uint32_t KCapHoldMoreThanTwo = 1024;
    static constexpr int32_t KSetupSteps = 5;
    static constexpr int32_t KShortTimeout = 10;
    static constexpr int32_t KUnitFeatures = 7;
    static constexpr int32_t KFeatureLateCallList = 71;  // device feature

    explicit CHFHandler(MPhoneStackHost* aHost = nullptr);
    ~CHFHandler() override = default;

    void SetHfDelegate(CHFDelegate* aDelegate) {
        iHf = aDelegate;
        SetDelegate(aDelegate);
    }
    virtual void SetStatusPolling(int32_t aOn);
    virtual void StartSetup();
    // 0; KErrArgument for a number of 60 or more characters or without a
    // digit to dial.
    virtual int32_t Dial(const char* aNumber);
    virtual void Answer();
    virtual void HangUp();
    // 0; KErrNotSupported without three-way calling, for a kind outside 0
    // to 5, or for a value the phone's hold list does not offer.
    virtual int32_t CallHold(int32_t aKind, int32_t aCode);
    virtual int32_t QueryCallList(int32_t aCode);
    void ApplyCallState(int32_t aCode);
    // aNumber reduced to '#', '+' and the digits, in order.
    static char* FilterDialString(char* aOut, int32_t aSize, const char* aNumber);

    int32_t HighestHold() const { return iHighestHold; }
    int32_t IndicatorPosition(int32_t aWhich) const { return iPositions[aWhich]; }
    enum { KService, KCall, KCallSetup, KBattery, KSignal, KRoaming, KIndicatorCount };
    uint32_t IndicatorFlags() const { return iIndicatorFlags; }
    int32_t IsRinging() const { return iRinging; }

    int32_t Poll() override;
    void OnTimeout() override;
    int32_t HandleUnsolicited(const char* aLine) override;
    int32_t HandleResponse(const char* aLine) override;
    void OnRing(const char* aText) override;
    int32_t HandleGainAnswer(const char* aLine) override;

private:
    void Queue(int32_t aId, const char* aText, int32_t aCode = 0, int32_t aValue = 0, int32_t aTimeout = KTimeout);
    void ResetIndicators();
    void CallRule(int32_t aValue);
    void SetUpRule(int32_t aValue);
    void ApplyIndicator(int32_t aPosition, int32_t aValue, bool aEvent);
    void ApplyIndicatorValues(const char* aText);
    void ReadPositions(const char* aText);
    void ReadHoldList(const char* aText);
    void QueryOperator();
    void EndChain();
    void EndSetup();
    bool MayAlert();
    int32_t HandleChain(const char* aLine, TCommandRecord& aHead);
    int64_t LatestPollTime() const;

    MPhoneStackHost* iHost;
    CHFDelegate* iHf = nullptr;
    uint32_t iIndicatorFlags = 0;
    int32_t iRinging = 0;
    int32_t iPositions[KIndicatorCount] = {};
    int32_t iSetupValue = 0, iCallValue = 0;
    int32_t iLastRoaming = -1;
    Tbuf<32> iOperatorName;
    int32_t iOperatorTestMode = 0, iOperatorPending = 0;
    int32_t iStatusPolling = 0;
    int32_t iHighestHold = -1;
    int32_t iCallCount = 0, iHeld = 0;
    int32_t iCallListRequested = 0;
    int64_t iCallListDue = 0;
    int64_t iPollTimes[5] = {};
    int32_t iHoldListOpen = 0;
    Tbuf<40> iName;
    Tbuf<20> iNumber, iActiveNumber, iHeldNumber;
};

} // namespace bluetooth_interface

// Another process as the navigator's telephone: CCallControlFemale is the
// navigator's end of the CallControl interface and keeps the calls of every
// registered peer; CCallControlHandler is a hands-free handler whose dial,
// answer, hang-up and hold drive that end instead of AT commands, so that
// the phone object and its screens work unchanged on the other process's
// calls.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "phone/at/HFHandler.h"
#include "phone/handler/PhoneHost.h"
#include "reflection/interfaces/Generated.h"

namespace reflection {

class CCallControlHandler;

class CCallControlFemale : public CBase, public ICallControlFemale, public bluetooth_interface::MCallControlLink {
public:
    enum TCallState : int32_t {
        ECallIdle = 0, ECallRinging = 1, ECallPlaced = 2, ECallEnded = 3, ECallActive = 4,
        ECallHeldHere = 5, ECallHeldThere = 6, ECallHeldBoth = 7
    };
    enum : uint8_t { EReasonUser = 1, EReasonBadAddress = 3, EReasonBusy = 4 };
    static constexpr uint8_t KFirstOwnCall = 128;

    struct TCallDescriptor {
        std::string iAddress;
        uint8_t iCall = 0;
        int32_t iState = ECallIdle;
        ICallControlMale* iPeer = nullptr;
    };

    CCallControlFemale() = default;

    int32_t RegisterPeer(ICallControlMale* aPeer) override;
    int32_t UnregisterPeer(ICallControlMale* aPeer) override;
    int32_t Call(ICallControlMale* aCaller, uint8_t aCall, const char* aAddress) override;
    int32_t Accept(ICallControlMale* aCaller, uint8_t aCall) override;
    int32_t Hangup(ICallControlMale* aCaller, uint8_t aCall, uint8_t aReason) override;
    int32_t Release(ICallControlMale* aCaller, uint8_t aCall) override;
    int32_t Hold(ICallControlMale* aCaller, uint8_t aCall) override;
    int32_t SendTones(ICallControlMale* aCaller, uint8_t aCall, TList<uint8_t> aTones) override;

    void SetHandler(CCallControlHandler* aHandler) { iHandler = aHandler; }
    CCallControlHandler* Handler() const { return iHandler; }

    // ---- the phone object's link: it owns the set it is given
    int32_t HasPeer() override { return iPeers.empty() ? 0 : 1; }
    bluetooth_interface::CHFHandler* MakeHandsFreeSet() override;
    void ForgetHandsFreeSet() override { iHandler = nullptr; }
    void SendDtmf(char aCharacter) override;

    // For the handler: the first call in the state, peers in registration
    // order and each peer's calls by number.
    int32_t AcceptCallInState(int32_t aState);
    int32_t HangupCallInState(int32_t aState, uint8_t aReason);
    int32_t HoldCallInState(int32_t aState);
    int32_t SendTonesToActive(TList<uint8_t> aTones);
    int32_t SwapCalls();
    bool HasActiveCall();
    bool HasCallInState(int32_t aState);
    int32_t PlaceCall(const std::string& aAddress);

    const TCallDescriptor* FindCall(ICallControlMale* aPeer, uint8_t aCall) const;
    int32_t PeerCount() const { return int32_t(iPeers.size()); }

private:
    struct TRegisteredMale {
        ICallControlMale* iPeer = nullptr;
        std::map<uint8_t, TCallDescriptor> iCalls;
        uint8_t iNextCall = KFirstOwnCall;
    };
    TRegisteredMale* Find(ICallControlMale* aPeer);
    TCallDescriptor* FirstInState(int32_t aState);
    bool AnyInState(int32_t aState);
    // The next free number of the peer from 128 to 255; false when all
    // 128 are in use.
    bool NextCallNumber(TRegisteredMale& aPeer, uint8_t& aCall);
    void UpdateCallState();

    std::vector<TRegisteredMale> iPeers;
    CCallControlHandler* iHandler = nullptr;  // not owned
};

class CCallControlHandler : public bluetooth_interface::CHFHandler {
public:
    static constexpr int32_t KLongestNumber = 59;

    explicit CCallControlHandler(CCallControlFemale& aService) : iService(&aService) {}

    int32_t Dial(const char* aNumber) override;
    void Answer() override;
    void HangUp() override;
    int32_t CallHold(int32_t aKind, int32_t aCode) override;
    void SendDtmf(char aCharacter);

    void UpdateCallState();
    void ReportIncomingCall(const std::string& aAddress);
    void ReportWaitingCall(const std::string& aAddress);

private:
    CCallControlFemale* iService;
    int32_t iRingingReported = 0;
};

} // namespace reflection

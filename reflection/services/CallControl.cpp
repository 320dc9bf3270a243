/*
 * Tracks the calls of each peer and links them to a hands-free handler. A peer's Call, Accept,
 * Hold, Hangup and Release change the entry with that number in the peer's map, and some of them
 * go on to the handler. The handler's actions name a state instead: the first call in it is
 * changed and its peer told. The entry is changed before the peer is called, since the peer may
 * answer inside that call. A call ended here stays as ECallEnded, its number still taken, until
 * the peer's Release removes it.
 */
#include "reflection/services/CallControl.h"

#include "foundation/active/Errors.h"

namespace reflection {

namespace {

// Values for ApplyCallState, numbered apart from TCallState: an active call is 4 in the map but 1
// here.
constexpr int32_t KCallStateNone = 0;
constexpr int32_t KCallStateActive = 1;
constexpr int32_t KCallStateRinging = 3;
constexpr int32_t KCallStateHeld = 9;
// The numbers from KFirstOwnCall to 255: 255 - 128 + 1 = 128.
constexpr int32_t KOwnCallCount = 128;

} // namespace

// The result points into iPeers, so registering or unregistering a peer can make it stale. A null
// peer is not found, as RegisterPeer never stores one.
CCallControlFemale::TRegisteredMale* CCallControlFemale::Find(ICallControlMale* aPeer) {
    for (TRegisteredMale& peer : iPeers)
        if (peer.iPeer == aPeer) return &peer;
    return nullptr;
}

const CCallControlFemale::TCallDescriptor* CCallControlFemale::FindCall(ICallControlMale* aPeer, uint8_t aCall) const {
    for (const TRegisteredMale& peer : iPeers) {
        if (peer.iPeer != aPeer) continue;
        auto call = peer.iCalls.find(aCall);
        return call == peer.iCalls.end() ? nullptr : &call->second;
    }
    return nullptr;
}

// The result points into a peer's map. It survives changes to other calls, but not the erasing of
// its own entry, which a peer's Release can cause.
CCallControlFemale::TCallDescriptor* CCallControlFemale::FirstInState(int32_t aState) {
    for (TRegisteredMale& peer : iPeers)
        for (auto& [number, call] : peer.iCalls)
            if (call.iState == aState) return &call;
    return nullptr;
}

bool CCallControlFemale::AnyInState(int32_t aState) { return FirstInState(aState) != nullptr; }

void CCallControlFemale::UpdateCallState() {
    if (iHandler) iHandler->UpdateCallState();
}

// A null or already registered peer is ignored and still answered with 0, so a repeated
// registration does not lose the calls kept for it.
int32_t CCallControlFemale::RegisterPeer(ICallControlMale* aPeer) {
    if (!aPeer || Find(aPeer)) return 0;
    TRegisteredMale peer;
    peer.iPeer = aPeer;
    iPeers.push_back(peer);
    return 0;
}

int32_t CCallControlFemale::UnregisterPeer(ICallControlMale* aPeer) {
    for (auto at = iPeers.begin(); at != iPeers.end(); ++at) {
        if (at->iPeer != aPeer) continue;
        bool changed = false;
        for (auto& [number, call] : at->iCalls)
            if (call.iState != ECallIdle && call.iState != ECallEnded) {
                // The entry is still in iPeers when the handler is updated below, so its live
                // calls are made idle first; otherwise the handler would count calls that are
                // going away. Idle and ended calls alone cause no update.
                call.iState = ECallIdle;
                changed = true;
            }
        if (changed) UpdateCallState();
        iPeers.erase(at);
        return 0;
    }
    return 0;
}

int32_t CCallControlFemale::Call(ICallControlMale* aCaller, uint8_t aCall, const char* aAddress) {
    TRegisteredMale* peer = Find(aCaller);
    if (!peer) return 0;
    auto existing = peer->iCalls.find(aCall);
    // A number still in the map, even one only waiting for its Release, cannot start a new call.
    // The call that held it is ended as well.
    if (existing != peer->iCalls.end()) {
        existing->second.iState = ECallEnded;
        aCaller->Hangup(this, aCall, EReasonBusy);
        UpdateCallState();
        return 0;
    }
    TCallDescriptor& call = peer->iCalls[aCall];
    call.iAddress = aAddress ? aAddress : "";
    call.iCall = aCall;
    call.iPeer = aCaller;
    // The address needs a scheme before the colon: "tel:123" passes, while "123" and ":123" are
    // refused.
    const size_t colon = call.iAddress.find(':');
    if (colon == std::string::npos || colon == 0) {
        call.iState = ECallEnded;
        aCaller->Hangup(this, aCall, EReasonBadAddress);
        return 0;
    }
    // Another call ringing or being placed: this one is refused, and the
    // user hears of it as a waiting call.
    TCallDescriptor* other = nullptr;
    // Only ringing and placed calls stand in the way. With just an active call the new one goes on
    // to ring.
    for (TRegisteredMale& each : iPeers)
        for (auto& [number, candidate] : each.iCalls)
            if (&candidate != &call && (candidate.iState == ECallRinging || candidate.iState == ECallPlaced) && !other)
                other = &candidate;
    if (other) {
        call.iState = ECallEnded;
        // Copied because the peer may send its Release from within Hangup, which erases the entry
        // and leaves the reference call dangling.
        const std::string address = call.iAddress;
        aCaller->Hangup(this, aCall, EReasonBusy);
        if (iHandler) iHandler->ReportWaitingCall(address);
        return 0;
    }
    // Set before the report, so that a handler which answers at once finds the call by its state.
    call.iState = ECallRinging;
    if (iHandler) iHandler->ReportIncomingCall(call.iAddress);
    return 0;
}

int32_t CCallControlFemale::Accept(ICallControlMale* aCaller, uint8_t aCall) {
    TRegisteredMale* peer = Find(aCaller);
    if (!peer) return 0;
    auto found = peer->iCalls.find(aCall);
    if (found == peer->iCalls.end()) return 0;
    TCallDescriptor& call = found->second;
    switch (call.iState) {
    case ECallPlaced:
        // The peer has answered a call placed from here. If another became active in the meantime,
        // this one is put on hold at once, so that two are not active together.
        if (AnyInState(ECallActive)) {
            call.iState = ECallHeldHere;
            aCaller->Hold(this, aCall);
        } else {
            call.iState = ECallActive;
            if (iHandler) iHandler->ApplyCallState(KCallStateActive);
        }
        break;
    case ECallHeldThere:
        call.iState = ECallActive;
        if (iHandler) iHandler->ApplyCallState(KCallStateActive);
        break;
    // The peer lifts its own hold only; the hold from this side remains.
    case ECallHeldBoth: call.iState = ECallHeldHere; break;
    default: break;
    }
    return 0;
}

int32_t CCallControlFemale::Hangup(ICallControlMale* aCaller, uint8_t aCall, uint8_t) {
    if (TRegisteredMale* peer = Find(aCaller)) {
        auto found = peer->iCalls.find(aCall);
        // A call already ended here is left for the peer's Release to remove. A live one is erased
        // before the update, so the handler sees only what remains.
        if (found != peer->iCalls.end() && found->second.iState != ECallIdle && found->second.iState != ECallEnded) {
            peer->iCalls.erase(found);
            UpdateCallState();
        }
    }
    // Always answered: the number is free on this side.
    return aCaller ? aCaller->Release(this, aCall) : 0;
}

int32_t CCallControlFemale::Release(ICallControlMale* aCaller, uint8_t aCall) {
    TRegisteredMale* peer = Find(aCaller);
    if (!peer) return 0;
    auto found = peer->iCalls.find(aCall);
    // Only an ended call is removed, so a stray Release cannot drop a live one.
    if (found != peer->iCalls.end() && found->second.iState == ECallEnded) peer->iCalls.erase(found);
    return 0;
}

int32_t CCallControlFemale::Hold(ICallControlMale* aCaller, uint8_t aCall) {
    TRegisteredMale* peer = Find(aCaller);
    if (!peer) return 0;
    auto found = peer->iCalls.find(aCall);
    if (found == peer->iCalls.end()) return 0;
    // The two holds are kept apart: an active call becomes held there, and one already held here
    // becomes held by both. In other states the request has no effect.
    if (found->second.iState == ECallActive) found->second.iState = ECallHeldThere;
    else if (found->second.iState == ECallHeldHere) found->second.iState = ECallHeldBoth;
    return 0;
}

// Tones from a peer are ignored; they are sent only from this side, through SendTonesToActive.
int32_t CCallControlFemale::SendTones(ICallControlMale*, uint8_t, TList<uint8_t>) { return 0; }

// Serves both to answer a ringing call and to resume a held one. 1 means a call was found, not
// that the peer agreed.
int32_t CCallControlFemale::AcceptCallInState(int32_t aState) {
    TCallDescriptor* call = FirstInState(aState);
    if (!call) return 0;
    call->iState = ECallActive;
    call->iPeer->Accept(this, call->iCall);
    return 1;
}

int32_t CCallControlFemale::HangupCallInState(int32_t aState, uint8_t aReason) {
    TCallDescriptor* call = FirstInState(aState);
    if (!call) return 0;
    call->iState = ECallEnded;
    // The last use of the entry: the peer's Release may erase it during this call.
    call->iPeer->Hangup(this, call->iCall, aReason);
    return 1;
}

int32_t CCallControlFemale::HoldCallInState(int32_t aState) {
    TCallDescriptor* call = FirstInState(aState);
    if (!call) return 0;
    // Only an active call or one held there can gain a hold from this side. A call found in
    // another state is left alone but still gives 1, which SwapCalls uses to learn that a second
    // call exists.
    if (call->iState == ECallActive || call->iState == ECallHeldThere) {
        call->iState = call->iState == ECallActive ? ECallHeldHere : ECallHeldBoth;
        call->iPeer->Hold(this, call->iCall);
    }
    return 1;
}

int32_t CCallControlFemale::SendTonesToActive(TList<uint8_t> aTones) {
    TCallDescriptor* call = FirstInState(ECallActive);
    if (!call) return 0;
    call->iPeer->SendTones(this, call->iCall, aTones);
    return 1;
}

bool CCallControlFemale::HasActiveCall() { return AnyInState(ECallActive); }

bool CCallControlFemale::HasCallInState(int32_t aState) { return AnyInState(aState); }

int32_t CCallControlFemale::SwapCalls() {
    TCallDescriptor* taken = nullptr;
    for (int32_t state : {ECallHeldHere, ECallHeldBoth, ECallRinging, ECallPlaced})
        if (!taken) taken = FirstInState(state);
    if (!taken) return 0;
    const int32_t was = taken->iState;
    // Hidden as idle, so that the search for the other call does not find this same one. With A
    // active and B held here, B is hidden, A becomes held here, and B then becomes active.
    taken->iState = ECallIdle;
    bool other = false;
    for (int32_t state : {ECallActive, ECallHeldThere, ECallHeldHere, ECallHeldBoth, ECallPlaced, ECallRinging, ECallEnded})
        if (!other) other = HoldCallInState(state) != 0;
    // A single call cannot be swapped, so it gets its state back and no peer is told anything.
    if (!other) {
        taken->iState = was;
        return 0;
    }
    // Lifting this side's hold from a call held by both leaves it held there. A placed call has
    // nothing to accept yet and stays placed until its peer answers.
    taken->iState = was == ECallPlaced ? ECallPlaced : was == ECallHeldBoth ? ECallHeldThere : ECallActive;
    if (was != ECallPlaced) taken->iPeer->Accept(this, taken->iCall);
    return 1;
}

// Goes on from the number after the last one tried, so a freed number is not reused at once. With
// iNextCall at 255 and free, 255 is given and the next search starts at 128. The limit on tries
// ends the search when the whole range is taken.
bool CCallControlFemale::NextCallNumber(TRegisteredMale& aPeer, uint8_t& aCall) {
    for (int32_t tries = 0; tries < KOwnCallCount; ++tries) {
        const uint8_t number = aPeer.iNextCall;
        aPeer.iNextCall = number == 255 ? KFirstOwnCall : uint8_t(number + 1);
        if (!aPeer.iCalls.count(number)) {
            aCall = number;
            return true;
        }
    }
    return false;
}

int32_t CCallControlFemale::PlaceCall(const std::string& aAddress) {
    if (iPeers.empty()) return 0;
    // Calls go out through the peer registered first; the others are not tried.
    TRegisteredMale& peer = iPeers.front();
    uint8_t number = 0;
    if (!NextCallNumber(peer, number)) return 0;  // every number of the peer in use
    TCallDescriptor& call = peer.iCalls[number];
    call.iAddress = aAddress;
    call.iCall = number;
    call.iState = ECallPlaced;
    call.iPeer = peer.iPeer;
    peer.iPeer->Call(this, number, aAddress.c_str());
    return 1;
}

// The caller owns the handler and iHandler only points to it, so ForgetHandsFreeSet must be called
// when the handler goes. A second call here redirects the reports to the new handler.
bluetooth_interface::CHFHandler* CCallControlFemale::MakeHandsFreeSet() {
    CCallControlHandler* handler = new CCallControlHandler(*this);  // CBase: null when memory runs out
    iHandler = handler;
    return handler;
}

// The handler turns the character into a tone and hands it back through SendTonesToActive. Without
// a handler it is dropped.
void CCallControlFemale::SendDtmf(char aCharacter) {
    if (iHandler) iHandler->SendDtmf(aCharacter);
}

// --- the handler

int32_t CCallControlHandler::Dial(const char* aNumber) {
    const std::string number = aNumber ? aNumber : "";
    // Checked before a call is put on hold, so a number that is too long changes nothing. 59
    // characters and the terminator fill the buffer below.
    if (number.size() > size_t(KLongestNumber)) return KErrArgument;
    char digits[KLongestNumber + 1];
    FilterDialString(digits, sizeof(digits), number.c_str());
    const std::string address = std::string("tel:") + digits;
    // Makes room for the new call. A call held there becomes held by both, so that if its peer
    // resumes it, it falls to held here and not to active beside the new one.
    if (!iService->HoldCallInState(CCallControlFemale::ECallActive)) iService->HoldCallInState(CCallControlFemale::ECallHeldThere);
    iService->PlaceCall(address);
    return 0;
}

// The ringing-reported flag goes with the ringing call: answered, refused
// or ended, the next call the telephone reports rings again.
void CCallControlHandler::Answer() {
    if (!iService->AcceptCallInState(CCallControlFemale::ECallRinging)) return;
    iRingingReported = 0;
    ApplyCallState(KCallStateActive);
}

void CCallControlHandler::HangUp() {
    // One call is ended per hang-up, the first found in this order: an incoming call is refused
    // before an active one is touched.
    for (int32_t state : {CCallControlFemale::ECallRinging, CCallControlFemale::ECallPlaced, CCallControlFemale::ECallActive,
                          CCallControlFemale::ECallHeldHere, CCallControlFemale::ECallHeldThere,
                          CCallControlFemale::ECallHeldBoth})
        if (iService->HangupCallInState(state, CCallControlFemale::EReasonUser)) {
            if (state == CCallControlFemale::ECallRinging) iRingingReported = 0;
            // As a phone's indicators follow its hang-up: the unit learns at
            // once what is left (the telephone's release may never come),
            // so its in-call bar ends with the call.
            UpdateCallState();
            return;
        }
}

int32_t CCallControlHandler::CallHold(int32_t aKind, int32_t) {
    switch (aKind) {
    case 0:
        if (iService->HangupCallInState(CCallControlFemale::ECallRinging, CCallControlFemale::EReasonUser)) iRingingReported = 0;
        return 0;
    case 1: {
        // Ends at most one call. A call held only here is not among these states, since it is the
        // one to resume next.
        bool ended = false;
        for (int32_t state : {CCallControlFemale::ECallActive, CCallControlFemale::ECallHeldThere, CCallControlFemale::ECallHeldBoth})
            if (!ended) ended = iService->HangupCallInState(state, CCallControlFemale::EReasonUser) != 0;
        // The held call goes before a ringing one. With A active and B held here, A is ended and B
        // becomes active; with nothing held, a ringing call is answered.
        if (!iService->AcceptCallInState(CCallControlFemale::ECallHeldHere) &&
            !iService->AcceptCallInState(CCallControlFemale::ECallHeldBoth))
            Answer();
        return 0;
    }
    case 2: iService->SwapCalls(); return 0;
    case 5:
        if (iService->HangupCallInState(CCallControlFemale::ECallRinging, CCallControlFemale::EReasonBusy)) iRingingReported = 0;
        return 0;
    default: return KErrNotSupported;
    }
}

// '5' gives 5, 'B' gives 10 + 1 = 11, '*' 14 and '#' 15. Other characters, lower-case letters
// included, are dropped. The list points at a local variable and is valid only during the call.
void CCallControlHandler::SendDtmf(char aCharacter) {
    uint8_t tone = 0;
    if (aCharacter >= '0' && aCharacter <= '9') tone = uint8_t(aCharacter - '0');
    else if (aCharacter >= 'A' && aCharacter <= 'D') tone = uint8_t(10 + aCharacter - 'A');
    else if (aCharacter == '*') tone = 14;
    else if (aCharacter == '#') tone = 15;
    else return;
    iService->SendTonesToActive({1, &tone});
}

// Looks at the calls that remain, so the map must be changed before this is called. After an
// active call ends with another held here, 9 is applied; with no call left, 0. The flag is cleared
// either way, so the next incoming call is reported as ringing again.
void CCallControlHandler::UpdateCallState() {
    if (iService->HasCallInState(CCallControlFemale::ECallHeldHere) || iService->HasCallInState(CCallControlFemale::ECallHeldBoth) ||
        iService->HasCallInState(CCallControlFemale::ECallActive)) {
        iRingingReported = 0;
        ApplyCallState(KCallStateHeld);
    } else {
        iRingingReported = 0;
        ApplyCallState(KCallStateNone);
    }
}

void CCallControlHandler::ReportIncomingCall(const std::string& aAddress) {
    // The number: after the first ':' up to the first ';'.
    std::string number = aAddress.substr(aAddress.find(':') + 1);
    // "tel:0123;x=1" gives "0123". Without a ':' the search result plus one wraps to 0 and the
    // text is taken from its start; without a ';' it runs to its end.
    number = number.substr(0, number.find(';'));
    if (iDelegate) {
        Tbuf<64> text;
        text.Copy(Tptr(number.c_str()));
        Tbuf<8> none;
        int32_t type = 0;
        // As a first ring with the caller's number: the phone object shows
        // the incoming-call screen for it (a caller identity alone only
        // names a call that already rings).
        iDelegate->OnIncomingCall(0, 1, text, &type, none);
    }
    // The ringing state is applied once until the flag is cleared, even if more calls are reported
    // before then.
    if (!iRingingReported) {
        ApplyCallState(KCallStateRinging);
        iRingingReported = 1;
    }
}

// Leaves the call state and the ringing flag alone, because the call was already refused. The
// whole address is passed, scheme included, also as the last argument, which is empty for an
// ordinary incoming call.
void CCallControlHandler::ReportWaitingCall(const std::string& aAddress) {
    if (!iDelegate) return;
    Tbuf<64> text;
    text.Copy(Tptr(aAddress.c_str()));
    int32_t type = 0;
    iDelegate->OnIncomingCall(0, 1, text, &type, text);
}

} // namespace reflection

/*
 * Keeps the outcome of a service call and prepares the back-end request for one. TakeAnswer checks
 * an answer and copies its payload, so the result no longer depends on the answer's lifetime.
 */
#include "services/localsearch/LocalSearchRequest.h"

#include "services/backend/AmbroskRequest.h"

namespace localsearch {

// Sets iFailed to 0, whereas a null answer in TakeAnswer sets it to 1.
void TPlimseyServiceCall::ClearResult() {
    iFailed = 0;
    iCheck = EReplyBad;
    iPayload.Clear();
    iHasReply = false;
}

bool TPlimseyServiceCall::TakeAnswer(const COstragArg* aAnswer) {
    iPayload.Clear();
    iHasReply = false;
    iCheck = EReplyBad;
    const COstragArg* payload = nullptr;
    if (aAnswer) iCheck = CheckReply(*aAnswer, iCall.iKind, payload);
    // An error payload is copied too: iHasReply is then true although the call returns false.
    if (payload && iPayload.CopyFrom(payload) == 1) iHasReply = true;
    else if (payload) iCheck = EReplyBad;  // no memory for the copy: as no reply
    iFailed = iCheck == EReplyGood ? 0 : 1;
    return iCheck == EReplyGood;
}

bool SetupLocalSearchRequest(CAmbroskRequest& aRequest, CAmbroskServicesManager& aManager, const TServiceCall& aCall,
                             CDataConnection* aConnection) {
    COstragArg arguments;
    // On failure aRequest is left untouched.
    if (!BuildArguments(aCall, arguments)) return false;
    aRequest.iKind = KRequestKind;
    aRequest.SetupPayloadCall(aManager, arguments, aConnection);
    return true;
}

}  // namespace localsearch

// Local search as a back-end request: the record a service call is run
// with (what the caller asks, and what comes back) and the back-end
// request of kind 4 that carries it (command 16 to the local-search
// service, the argument table as the payload). The back end answers with
// the reply table {1: 16, 6: {5: 4, 16: payload}}, which the reply check
// reads item by item. The request goes through the back end's executor
// like every other call (directory, login, the kind's session, the
// enciphered arguments), run by the server request task or by a handler
// of the caller's own.
#pragma once
#include <cstdint>

#include "services/localsearch/LocalSearchMessages.h"
#include "services/tagged/OstragArg.h"

class CAmbroskRequest;
class CAmbroskServicesManager;
class CDataConnection;

namespace localsearch {

// The record of one service call (search or details): the caller fills the
// call; the run leaves failed, the check and, for a good reply or an error
// reply, the payload (a copy the record owns).
struct TPlimseyServiceCall {
    TServiceCall iCall;
    int32_t iFailed = 0;
    TReplyCheck iCheck = EReplyBad;
    // Null, or the checked payload (EReplyGood) or the error payload.
    const COstragArg* Reply() const { return iHasReply ? &iPayload : nullptr; }
    // Ready for a run: not failed, no reply.
    void ClearResult();
    // Takes the back end's answer: the reply checked and its payload kept.
    // False when the answer fails the check (an error payload is kept).
    bool TakeAnswer(const COstragArg* aAnswer);

private:
    COstragArg iPayload;
    bool iHasReply = false;
};

// The back-end request of kind 4 for a call: false when the arguments
// cannot be built (out of memory).
bool SetupLocalSearchRequest(CAmbroskRequest& aRequest, CAmbroskServicesManager& aManager, const TServiceCall& aCall,
                             CDataConnection* aConnection);

}  // namespace localsearch

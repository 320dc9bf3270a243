// One local-search exchange with the back end over HTTP: the envelope of a
// call posted (a zero byte, then the tagged request) to the address the
// service directory gives for local search, and the tagged reply read back.
// The exchange runs to its end on the caller's thread, within a limit of
// idle time; its reply is at most 256 KB.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "services/localsearch/LocalSearchMessages.h"

namespace localsearch {

class CLocalSearchExchange {
public:
    enum TStatus : int32_t { EStatusDone = 1, EStatusNoAddress = 2, EStatusFailed = 3, EStatusHttpError = 4,
                             EStatusBadReply = 5 };
    static constexpr int32_t KMaxReplyBytes = 256 * 1024;

    // aAddress: the service's address ("http://host:port/path").
    CLocalSearchExchange(const Tdes& aAddress, const Tdes& aIdentity);
    // Sends aCall; on EStatusDone aReply holds the decoded reply (unchecked).
    int32_t Run(const TServiceCall& aCall, COstragArg& aReply, int32_t aIdleLimitMs = 15000);
    int32_t Requests() const { return iRequests; }

private:
    Tbuf<512> iAddress;
    Tbuf<128> iIdentity;
    int32_t iRequests = 0;
};

}  // namespace localsearch

// Back-end replies come from the back-end servers: a flag byte (its high
// nibble names the coding: plain or zlib) and a tagged table or list. The
// input is taken as such a body: decoded, every item checked as a reply and
// its payload looked up, handed to the services manager as the answer to a
// login and to a session opening, and delivered as a server message, which
// the manager (the queue's first observer) releases at once.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzServicesHost.h"
#include "services/backend/AmbroskRequest.h"
#include "services/backend/AmbroskServicesManager.h"
#include "services/common/OnlineCodes.h"
#include "services/request/RequestHandler.h"
#include "services/tagged/OstragArg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 16)) return 0;
    static fuzz::TServicesHost host;
    TByteBuffer plain;
    TRequestError error;
    const int32_t decoded = CAmbroskRequest::DecodeBody(aData, int32_t(aSize), plain, error);
    if (decoded != ERequestRunning) {
        if (decoded != ERequestClientError && decoded != ERequestServerError) std::abort();
        return 0;
    }
    if (plain.Length() > CAmbroskRequest::KWorkSize && aSize > 0 && (aData[0] >> 4) == 1) std::abort();
    COstragMsg reply;
    if (!reply.Decode(plain.Data(), plain.Length(), true)) return 0;
    const int32_t count = reply.Type() == COstragArg::EList ? reply.Count() : 1;
    CAmbroskServicesManager manager(host);
    for (int32_t i = 0; i < count && i < 16; ++i) {
        const COstragArg* item = reply.Type() == COstragArg::EList ? reply.ItemAt(i) : &reply;
        if (!item) std::abort();
        int32_t detail = 0;
        TRequestError texts;
        const int32_t status = CheckAmbroskReply(item, texts, detail);
        if (status != ERequestRunning && status != ERequestServerFailure) std::abort();
        FindResultPayload(item);
        if (status == ERequestRunning) {
            CAmbroskRequest login;
            login.iRole = CAmbroskRequest::ELogin;
            int32_t loginStatus = ERequestRunning;
            manager.OnReply(login, *item, loginStatus);
            CAmbroskRequest opening;
            opening.iKind = 7;
            opening.iRole = CAmbroskRequest::EOpenSession;
            manager.IsSessionOpen(7);
            int32_t openStatus = ERequestRunning;
            manager.OnReply(opening, *item, openStatus);
        }
        COstragMsg* message = new COstragMsg;
        if (message->CopyFrom(item) != 1) {
            delete message;
            continue;
        }
        manager.MessageQueue().Deliver(message);
        if (manager.MessageQueue().HeldCount() != 0) std::abort();
    }
    return 0;
}

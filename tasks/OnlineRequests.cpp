/*
 * Adapts the request core's requests and handlers to the interfaces of the server request task.
 * The factory at the end picks one of two adapters by reply kind: one wraps a handler made
 * beforehand, the other makes the back-end handler only when it is registered. Both need Register
 * before SendRequest. A send that cannot go out returns 0 and is remembered, so that Status then
 * reports not available instead of the inner handler's state.
 */
#include "tasks/OnlineRequests.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "services/backend/AmbroskRequestsExecutor.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"

namespace {

constexpr int32_t KDisplayShown = 1;  // the request core's display kind of shown failures

class COnlineRequestHandler : public MServerRequestHandler {
public:
    explicit COnlineRequestHandler(CHttpRequestHandler* aHandler) : iHandler(aHandler) {}
    ~COnlineRequestHandler() override { delete iHandler; }

    void Register(CGameEnvironment& aEnvironment) override {
        // Without online services iRegistered stays 0, and SendRequest then refuses without
        // touching the handler.
        if (CEnvironmentOnline* online = aEnvironment.Online()) {
            iHandler->Register(*online);
            iRegistered = 1;
        }
    }
    int32_t SendRequest(MServerRequest& aRequest) override {
        auto* online = dynamic_cast<TOnlineRequest*>(&aRequest);
        if (!online || !iRegistered) {
            // A request of another kind, or no online services on this unit.
            iRefused = 1;
            return 0;
        }
        return iHandler->SendRequest(online->Request());
    }
    COSALActive* ActiveObject() override { return iHandler; }
    int32_t Status() const override { return iRefused ? KRequestStatusNotAvailable : iHandler->Status(); }
    int32_t Detail() const override { return iRefused ? 0 : iHandler->Detail(); }
    int32_t ErrorDisplayState() const override { return iHandler->iErrorScreenMarker; }
    void SetErrorDisplayState(int32_t aState) override { iHandler->iErrorScreenMarker = aState; }
    CBase* TakeReply() override { return iHandler->TakeReply(); }
    void Close() override { iHandler->Close(); }

private:
    CHttpRequestHandler* iHandler;  // owned
    int32_t iRegistered = 0;
    // Set by a refused send and not cleared again, so one refusal decides Status and Detail for
    // the rest of this object's life.
    int32_t iRefused = 0;
};

// A back-end request (reply kind 5): the back end's own handler, made on
// the environment's back-end services once the task registers it, hands
// the request to the executor; the reply is the tagged answer.
class CBackEndRequestHandler : public MServerRequestHandler {
public:
    ~CBackEndRequestHandler() override { delete iHandler; }

    void Register(CGameEnvironment& aEnvironment) override {
        CEnvironmentOnline* online = aEnvironment.Online();
        CAmbroskServicesManager* manager = aEnvironment.GetServicesManager();
        // Both the online services and the back end's manager are needed. The iHandler test makes
        // a repeated call do nothing, so the first handler is neither replaced nor leaked.
        if (!online || !manager || iHandler) return;
        iHandler = new CAmbroskServiceRequestHandler(*manager);
        if (iHandler) iHandler->Register(*online);
    }
    int32_t SendRequest(MServerRequest& aRequest) override {
        auto* online = dynamic_cast<TOnlineRequest*>(&aRequest);
        if (!online || !iHandler) {
            // No back end on this unit (offline, or its services not started).
            iRefused = 1;
            return 0;
        }
        return iHandler->SendRequest(online->Request());
    }
    COSALActive* ActiveObject() override { return iHandler; }
    int32_t Status() const override {
        // Until Register has made a handler the status is not available, even when nothing was
        // sent yet.
        return iRefused || !iHandler ? KRequestStatusNotAvailable : iHandler->Status();
    }
    int32_t Detail() const override { return iRefused || !iHandler ? 0 : iHandler->Detail(); }
    int32_t ErrorDisplayState() const override { return iHandler ? iHandler->iErrorScreenMarker : KErrorDisplayNone; }
    void SetErrorDisplayState(int32_t aState) override {
        if (iHandler) iHandler->iErrorScreenMarker = aState;
    }
    CBase* TakeReply() override { return iHandler ? iHandler->TakeTaggedReply() : nullptr; }
    void Close() override {
        if (iHandler) iHandler->Close();
    }

private:
    CAmbroskServiceRequestHandler* iHandler = nullptr;  // owned
    int32_t iRefused = 0;
};

}  // namespace

int32_t TOnlineRequest::ReplyKind() const { return iRequest.iRequestType; }
void TOnlineRequest::SetReplyKind(int32_t aKind) { iRequest.iRequestType = aKind; }
void TOnlineRequest::SetErrorMode(int32_t aMode) {
    // Any other mode leaves the display kind the request already has.
    if (aMode == 2) iRequest.iErrorDisplayKind = KDisplayShown;
}

MServerRequestHandler* NewOnlineRequestHandler(int32_t aReplyKind) {
    // The back-end handler needs the environment's services manager, which arrives only with
    // Register, so this adapter starts empty. COnlineRequestHandler uses its handler without a
    // null test, so a null from CreateRequestHandler is returned as null and not wrapped.
    if (aReplyKind == CRequest::ETypeBackEnd) return new CBackEndRequestHandler();
    CHttpRequestHandler* handler = CreateRequestHandler(aReplyKind);
    return handler ? new COnlineRequestHandler(handler) : nullptr;
}

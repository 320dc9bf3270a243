// The one road of every back-end request to the server. A request's
// handler submits the request instead of transferring it; the executor
// queues it, makes sure the client is registered (the back end's
// directory), logged in and has an open session for the request's kind
// (making those requests itself), joins requests into one envelope list of
// at most five, sends the bundle through its own handler as one HTTP POST,
// and gives reply item i to the handler of request i. Requests that can
// wait (session openings and client parameters) are held 2,000 ms so that
// others can join them.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Active.h"
#include "services/request/RequestHandler.h"
#include "services/tagged/OstragArg.h"

class CAmbroskRequest;
class CAmbroskServicesManager;

// The handler a feature sends a back-end request with (handler type 5):
// it transfers nothing itself but hands the request to the executor, and
// stays busy for its owner until the executor gives it its reply (a
// tagged message, TakeTaggedReply) or its failure.
class CAmbroskServiceRequestHandler : public CHttpRequestHandler {
public:
    explicit CAmbroskServiceRequestHandler(CAmbroskServicesManager& aManager);
    ~CAmbroskServiceRequestHandler() override;

    void DoCancel() override;
    void RunL() override;
    void Finish(int32_t aStatus, int32_t aDetail, bool aQuiet) override;

    // The executor's side.
    void Park();                           // submitted: busy, never run
    void Unpark();                         // answered: back, idle
    void GiveReply(COstragMsg* aReply);    // takes it over
    COstragMsg* TaggedReply() const { return iTaggedReply; }
    COstragMsg* TakeTaggedReply();
    CAmbroskServicesManager& Manager() { return iManager; }
    // The manager is ending while this handler lives on (a screen's handler
    // outlives the back end when the navigator shuts down with the screen
    // still open): from now on the handler sends nothing and no longer
    // reports to the manager or its executor.
    void ManagerGone() { iManagerGone = 1; }
    int32_t IsManagerGone() const { return iManagerGone; }

protected:
    int32_t StartTransfer(CRequest& aRequest) override;
    void OnReply(CXMsgReply& aReply) override;
    virtual bool IsExecutorHandler() const { return false; }

    CAmbroskServicesManager& iManager;
    COstragMsg* iTaggedReply = nullptr;
    int32_t iInCancel = 0;
    int32_t iManagerGone = 0;
};

// The executor's own handler: runs the HTTP exchange of a bundle.
class CAmbroskServiceRequestExecutorHandler : public CAmbroskServiceRequestHandler {
public:
    explicit CAmbroskServiceRequestExecutorHandler(CAmbroskServicesManager& aManager)
        : CAmbroskServiceRequestHandler(aManager) {}
    ~CAmbroskServiceRequestExecutorHandler() override;

    void RunL() override;
    void Finish(int32_t aStatus, int32_t aDetail, bool aQuiet) override;
    void DoCancel() override;
    bool IsPrepared() const { return iPrepared; }
    // Hands a reply body in (ignored unless its bundle is still current).
    void TakeBody(const uint8_t* aData, int32_t aLength);

protected:
    int32_t StartTransfer(CRequest& aRequest) override;
    bool IsExecutorHandler() const override { return true; }

private:
    void Succeed();
    void ReturnOwnTransfer();

    CAsyncHttpRequest* iOwnTransfer = nullptr;
    CAmbroskRequest* iBundle = nullptr;
    bool iPrepared = false;
};

class CAmbroskRequestsExecutor : public COSALActive {
public:
    static constexpr int32_t KHoldMs = 2000;
    static constexpr int32_t KPollMs = 250;
    static constexpr int32_t KNoReplyStatus = 9;
    static constexpr int32_t KNoReplyDetail = 0x1D00;

    explicit CAmbroskRequestsExecutor(CAmbroskServicesManager& aManager);
    ~CAmbroskRequestsExecutor() override;

    // Joins the scheduler (once one is known).
    void Attach();
    void Submit(CAmbroskRequest& aRequest, CAmbroskServiceRequestHandler& aHandler);
    void Cancel(CAmbroskRequest& aRequest);
    // The replies of the exchange in flight: the parse status (and detail).
    int32_t ProcessReplies(const uint8_t* aData, int32_t aLength, int32_t& aDetail);
    // The back end's directory arrived: its own request is done.
    void CompleteExchange();
    // A handler that goes away leaves the lists (nothing is reported to it).
    void DropHandler(CAmbroskServiceRequestHandler* aHandler);
    void FailByRole(int32_t aRole, int32_t aKind, int32_t aStatus, int32_t aDetail);
    void ForgetOwn(CAmbroskRequest* aRequest);
    CAmbroskServiceRequestHandler* HandlerOf(const CAmbroskRequest* aRequest) const;
    CAmbroskRequest* Current() const { return iCurrent; }
    bool IsOwn(const CAmbroskRequest* aRequest) const;
    // The exchange's own handler was cancelled by the executor itself.
    bool IsCancellingExchange() const { return iCancellingExchange != 0; }

    int32_t QueueCount() const { return int32_t(iQueue.size()); }
    int32_t BatchCount() const { return int32_t(iBatch.size()); }
    int64_t PlannedSendTime() const { return iPlanned; }
    CAmbroskServiceRequestExecutorHandler* OwnHandler() const { return iOwnHandler; }

    // ---- COSALActive
    Tptr Name() const override { return Tptr("CAmbroskRequestsExecutor"); }
    void DoCancel() override;
    void RunL() override;

private:
    void SelectBatch();
    void FailOne(std::vector<CAmbroskRequest*>& aList, bool aBusy, int32_t aIndex, int32_t aStatus, int32_t aDetail);
    void FailAll(std::vector<CAmbroskRequest*>& aList, bool& aBusy, int32_t aStatus, int32_t aDetail);
    void DropMapping(CAmbroskRequest* aRequest);
    bool InQueue(const CAmbroskRequest* aRequest) const;
    bool InBatch(const CAmbroskRequest* aRequest) const;
    CAmbroskRequest* NewOwn(int32_t aRole, int32_t aKind, CDataConnection* aConnection);
    void DeleteFinishedOwn();

    struct TMapping {
        CAmbroskRequest* iRequest;
        CAmbroskServiceRequestHandler* iHandler;
    };

    CAmbroskServicesManager& iManager;
    CAmbroskServiceRequestExecutorHandler* iOwnHandler = nullptr;
    CAmbroskRequest* iCurrent = nullptr;
    std::vector<CAmbroskRequest*> iQueue;
    std::vector<CAmbroskRequest*> iBatch;
    std::vector<CAmbroskRequest*> iOwn;
    std::vector<CAmbroskRequest*> iFinishedOwn;
    std::vector<TMapping> iMap;
    int64_t iPlanned = -1;
    bool iQueueBusy = false;
    bool iBatchBusy = false;
    int32_t iCancellingExchange = 0;
};

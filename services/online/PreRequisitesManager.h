// The gate every online request passes: a request runs only once the
// device has an active data link, the service directory and a session key.
// While one is missing the request's handler waits in a queue of 15 and the
// manager obtains what is missing step by step with requests of its own:
// the directory (service 16), then the logon that hands out the session key
// (service 15). When the last step succeeds the waiting handlers start in
// the order they came; when a step fails they all fail with its status and
// detail. Requests for services 3 and 4 need only the directory.
//
// Every link that opens starts the steps from the beginning; a link lost
// six times in a row is failed (and so barred by the connection control).
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "services/common/ServicesHost.h"
#include "services/connection/ConnectionObserver.h"

class CHttpRequestHandler;
class CRequest;
class CRequestHandler;
struct TRequestError;

class CPreRequisitesManager : public COSALActive, public CConnectionObserver, public MRequestPrerequisites {
public:
    static constexpr int32_t KServiceId = 27;
    static constexpr int32_t KQueueSize = 15;
    static constexpr int32_t KDirectoryService = 16;
    static constexpr int32_t KLogonService = 15;
    static constexpr int32_t KLossesBeforeFail = 6;

    enum TPrereqState : int32_t { EIdle = 0, EDirectory = 1, ESessionKey = 2, EReady = 3 };
    enum TStepStatus : int32_t { ENone = 0, ERunning = 1, EFailed = 2, ERedo = 3, EDone = 4 };

    // Outcomes of the manager's own (status, detail).
    static constexpr int32_t KDetailNoLink = 16;          // with 12
    static constexpr int32_t KDetailNoHandler = 10;       // with 11
    static constexpr int32_t KDetailNoServiceKey = 12;    // with 11
    static constexpr int32_t KDetailQueueFull = 14;       // with 11: no room to wait
    static constexpr int32_t KDetailBadDirectory = 18;    // with 10
    static constexpr int32_t KDetailBadKey = 26;          // with 10

    CPreRequisitesManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost);
    ~CPreRequisitesManager() override;

    // Joins the scheduler and resets with all flags.
    void Start() override;
    void Stop() override;

    // ---- MRequestPrerequisites
    bool Admit(CRequestHandler& aHandler, CRequest& aRequest) override;
    bool OnRequestFailed(CRequestHandler& aHandler, int32_t aStatus, int32_t aDetail) override;
    void OnRequestCancelled(CRequestHandler& aHandler) override;
    void Reset(int32_t aFlags) override;
    // 0 while no link can be found or a step is under way, 1 when ready or
    // when nothing needs advancing.
    int32_t EnsureReady();
    // 1 when the connection control lists a usable link.
    int32_t HasCandidateConnection();

    int32_t State() const { return iState; }
    int32_t StepStatus() const { return iStepStatus; }
    int32_t QueueCount() const { return iCount; }
    int32_t LossCount() const { return iLossCount; }
    const char* Id() override;

    // ---- COSALActive
    Tptr Name() const override { return Tptr("CPreRequisitesManager"); }
    void DoCancel() override {}
    void RunL() override;

    // ---- CConnectionObserver
    void OnConnectionAvailable(CDataConnection* aLink) override;
    void OnConnectionOpened(CDataConnection* aLink) override;
    void OnConnectionClosed(CDataConnection* aLink) override;
    void OnConnectionLost(CDataConnection* aLink) override;
    void SetActiveConnection(CDataConnection* aLink) override;
    bool WantsConnection() override;

protected:
    const char* ClassName() const override { return "CPreRequisitesManager"; }

private:
    struct TElement {
        CRequest* iRequest = nullptr;
        CRequestHandler* iHandler = nullptr;
    };

    int32_t CheckState();
    void Advance();
    void StartDirectoryStep();
    void StartSessionKeyStep();
    void StartHandler(int32_t aType);
    void DeleteStep();
    void HandleDirectoryReply();
    void HandleSessionKeyReply();
    void TellReady();
    bool NeedsOnlyDirectory() const;
    // The queue.
    bool Push(CRequest& aRequest, CRequestHandler& aHandler);
    bool Pop(TElement& aOut);
    void RemoveHandler(CRequestHandler& aHandler);

    MServicesHost& iHost;
    int32_t iState = EIdle;
    int32_t iStepStatus = ENone;
    CRequest* iStepRequest = nullptr;
    CHttpRequestHandler* iOwnHandler = nullptr;
    int32_t iStepService = 0;
    TElement iQueue[KQueueSize];
    int32_t iHead = 0;
    int32_t iTail = 0;
    int32_t iCount = 0;
    int32_t iLastAdmitted = 0;
    int32_t iLossCount = 0;
    int32_t iStarted = 0;
    char iStateId[80] = {};
};

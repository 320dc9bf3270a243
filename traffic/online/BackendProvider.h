// The back end's traffic provider (CTrafficProviderAmbrosk): the provider
// of the two back-end sources (types 1 and 2). It is a feature client of
// kind 7 of the back-end services manager: it asks once for the incidents
// of its interest area (and again whenever the back end opened a new
// session for it), and from then on takes the numbered incident messages
// the back end pushes through the services manager's message queue. A gap
// in the numbering makes it close the session and wait for a new one,
// after which the back end's numbering starts again at 1 and the next
// message replaces every incident.
#pragma once
#include <cstdint>
#include <string>

#include "services/backend/AmbroskRequest.h"
#include "services/backend/AmbroskServicesManager.h"
#include "traffic/online/OnlineTraffic.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/sources/TrafficStrategies.h"

class CAmbroskServiceRequestHandler;
class CTrafficInterestAreaUpdateStrategy;

class CTrafficProviderAmbrosk : public CTrafficProvider,
                                public MOnlineProviderState,
                                public CAmbroskAsyncQueueObserver,
                                public CAmbroskService,
                                public MRequestErrorHandler {
public:
    enum TState : int32_t { EIdle = 0, EIncidents = 1, EDetails = 2, EDelivered = 3, EWaitingForSession = 5 };
    static constexpr int32_t KKind = 7;
    static constexpr int32_t KMessageType = 16;
    static constexpr int32_t KPollMs = 200;
    static constexpr int32_t KRetryMs = 250;
    static constexpr int32_t KRetrySeconds = 120;

    CTrafficProviderAmbrosk(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                            CTrafficInformationManager& aStore, CAmbroskServicesManager& aServices);
    ~CTrafficProviderAmbrosk() override;

    Tptr Name() const override { return Tptr("CTrafficProviderAmbrosk"); }
    void RunL() override;
    void CancelDetails() override;
    void Cancel() override;
    void Refresh() override;
    void Stop() override;
    int32_t UpdateArea(int32_t aX, int32_t aY, int32_t aReason) override;
    void RequestDetails(uint32_t aIncidentId) override;
    int32_t Status() override { return iStatus; }
    void OnUpdateProcessed() override;
    void Start() override;

    // ---- MOnlineProviderState
    const std::string& ErrorText() const override { return iErrorText; }
    int32_t AcceptsUpdate(int32_t aReason) override;
    // ---- MRequestErrorHandler: a refusal stops traffic.
    void OnRequestError(int32_t aStatus, const TRequestError& aError) override;
    // ---- CAmbroskAsyncQueueObserver: the pushed incident messages.
    void OnMessage(int32_t aType, int32_t aKind, const COstragArg& aResult, bool& aContinue) override;
    // ---- CAmbroskService: a new session restarts the numbering.
    void OnSessionChanged(bool aOpen) override;
    int32_t RetryLimitSeconds() override { return KRetrySeconds; }

    const CAmbroskTrafficMessages& Messages() const { return iMessages; }
    const CAmbroskRequest& LastRequest() const { return iRequest; }

private:
    void RunIdle();
    void CheckRequest();
    void WaitForSession();
    int32_t SendRequest(int32_t aPriority);
    void ComposeIncidentsRequest();
    void ParseIncidentsReply(const COstragArg& aMessage);
    void ParseDetailsReply(const COstragArg& aMessage);
    void ReleaseQueued();
    void Resynchronise();

    CAmbroskServicesManager& iServices;
    CAmbroskRequest iRequest;
    CAmbroskServiceRequestHandler* iHandler = nullptr;
    std::unique_ptr<CTrafficInterestAreaUpdateStrategy> iArea;
    CAmbroskTrafficMessages iMessages;
    int32_t iStatusBefore = EProviderStarting;
    uint32_t iPendingDetails = 0;
    int64_t iLastRequest;
    std::string iErrorText;
    int32_t iStarted = 0;
    // The incidents of the area are to be asked for (at the start and in
    // every new session).
    int32_t iAskAgain = 1;
};

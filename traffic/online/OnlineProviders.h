// The online traffic service's provider (CTrafficProviderKeswith): an
// active object with a small request state machine. It asks for the
// incidents of the interest area around the vehicle ("gtuo" with the data
// versions it holds, "gtmo" around a point it is given), again at the
// interval of its status strategy, asks for the texts of one incident on
// demand ("gtd2"), turns the replies into event batches for the store and
// reports its status; a refusal of the service stops traffic.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "services/request/Request.h"
#include "traffic/online/OnlineTraffic.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/sources/TrafficStrategies.h"

class CHttpRequestHandler;
class CTrafficInterestAreaUpdateStrategy;
class ITrafficManagerCallback;

// What an online source needs before it asks (reasons 1 and 2 come from
// the user, 3 from the start, 4 from the timer): the manager's link open
// and started, online traffic switched on (not needed for 1 and 2), the
// online layer there, and a known position (not needed for 2).
int32_t OnlineTrafficPreconditions(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                                   int32_t aReason);
// A service refusal (kinds 5, 6, 14, 16 disabled, 7 the subscription
// expired) stops traffic with the reason's text.
void OnlineTrafficRefusal(MTrafficEnvironment& aEnvironment, int32_t aStatus, std::string& aErrorText,
                          int32_t& aRunFlag);

class CTrafficProviderKeswith : public CTrafficProvider,
                                public MOnlineProviderState,
                                public MRequestErrorHandler {
public:
    enum TState : int32_t { EIdle = 0, EIncidents = 1, EDetails = 2, EDelivered = 3 };
    static constexpr int32_t KService = 17;
    static constexpr int32_t KPollMs = 200;

    CTrafficProviderKeswith(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                            CTrafficInformationManager& aStore);
    ~CTrafficProviderKeswith() override;
    Tptr Name() const override { return Tptr("CTrafficProviderKeswith"); }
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
    int32_t AcceptsUpdate(int32_t aReason) override { return iState == EIdle && Preconditions(aReason) ? 1 : 0; }
    // ---- MRequestErrorHandler: the service refused (kinds 5, 6, 7, 14, 16 stop traffic).
    void OnRequestError(int32_t aStatus, const TRequestError& aError) override;

    CKeswithTrafficReplies& Replies() { return iReplies; }
    const CRequest& LastRequest() const { return iRequest; }

private:
    int32_t Preconditions(int32_t aReason);
    void RunIdle();
    void CheckRequest();
    int32_t SendRequest();
    void ComposeIncidentsRequest(int32_t aKind);

    class TIncidentsVerifier : public MReplyFormatVerifier {
    public:
        bool Verify(CXMsgReply& aReply) override { return VerifyIncidentsReply(aReply); }
    } iIncidentsVerifier;
    class TSimpleVerifier : public MReplyFormatVerifier {
    public:
        bool Verify(CXMsgReply& aReply) override { return VerifySimpleIncidentsReply(aReply); }
    } iSimpleVerifier;
    class TDetailsVerifier : public MReplyFormatVerifier {
    public:
        bool Verify(CXMsgReply& aReply) override { return VerifyDetailsReply(aReply); }
    } iDetailsVerifier;

    CRequest iRequest;
    CHttpRequestHandler* iHandler = nullptr;
    std::unique_ptr<CTrafficInterestAreaUpdateStrategy> iArea;
    CKeswithTrafficReplies iReplies;
    int32_t iStatusBefore = EProviderStarting;
    uint32_t iPendingDetails = 0;
    TPoint iPendingPoint;
    int32_t iPendingReason = 0;
    int64_t iLastRequest;
    std::string iErrorText;
    int32_t iStarted = 0;
};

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

#include "services/push/PushChannel.h"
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

protected:
    int32_t Preconditions(int32_t aReason);
    virtual void RunIdle();
    // The start of every idle run: the first request, the age check, a
    // details request waiting. 1 when none of them ran.
    int32_t CommonStart();
    // What an update has been asked for is forgotten once it was delivered.
    virtual void ResetPending() {}
    // The area (and, in the push variant, the changed areas) of an
    // incidents request of that kind (0 all, 1 the changes, 2 around a point).
    virtual void AddAreaArguments(int32_t aKind);
    void CheckRequest();
    int32_t SendRequest();
    void ComposeIncidentsRequest();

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
    // The push channel reports the changes: only those are asked for.
    int32_t iPushDriven = 0;
};

// The variant the factories make: it also subscribes to the push channel
// (service 17, push type 10) while its preconditions hold, collects the
// areas the pushed messages report as changed (in a second list while a
// request runs), and asks only for those; without news from the channel no
// request goes out at the polling interval.
class CTrafficProviderKeswithPush : public CTrafficProviderKeswith, public MPushChannelObserver {
public:
    static constexpr int32_t KPushType = 10;
    static constexpr int64_t KUnsubscribeAfterMs = 60000;

    // Without a push-channel manager it polls like the plain provider.
    CTrafficProviderKeswithPush(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                                CTrafficInformationManager& aStore, CPushChannelManager* aPush);
    ~CTrafficProviderKeswithPush() override;
    Tptr Name() const override { return Tptr("CTrafficProviderKeswithPush"); }

    // ---- MPushChannelObserver
    void OnChannelUp() override;
    void OnChannelDown() override;
    void OnPushMessage(const uint8_t* aMessage, int32_t aLength) override;

    int32_t IsSubscribed() const { return iSubscribed; }
    int32_t IsChannelUp() const { return iChannelUp; }
    const TTrafficAreaList& ChangedAreas(int32_t aWhich) const { return iAreas[aWhich ? 1 : 0]; }

protected:
    void RunIdle() override;
    void ResetPending() override { iAreas[0].Clear(); }
    void AddAreaArguments(int32_t aKind) override;

private:
    void Subscribe(int32_t aOk);
    // A changed area the route does not touch.
    bool AwayFromRoute(const TRect& aArea);

    CPushChannelManager* iPush;
    int32_t iChannelUp = 0;
    int32_t iResubscribe = 0;
    int32_t iSubscribed = 0;
    int64_t iSubscriptionTick = -1;
    TTrafficAreaList iAreas[2];
};

/*
 * Keeps a road-condition grid up to date from one of two sources. A pass on the scheduler calls
 * Run() again and again: one class takes a request through a two-step state and parses its reply,
 * the other brings the back end's session in line with the connection and gets its grids through
 * OnMessage(). The connection callbacks in the shared base set iConnected, which both passes
 * depend on, and the loss or release of the active link drops the grid through the virtual
 * Reset(). The derived constructors make iPass, and Start() does nothing without it.
 */
#include "traffic/roadconditions/RoadConditionServices.h"

#include "services/backend/AmbroskRequestsExecutor.h"
#include "services/common/OnlineCodes.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"
#include "traffic/store/InterestArea.h"
#include "traffic/store/TrafficManager.h"
#include "traffic/store/TrafficServices.h"

namespace {

// A tick of 0 stands for "has not happened yet" and gives INT32_MAX, far above the 1800 s fetch
// interval, so the first fetch has no wait.
int64_t SecondsSinceMs(int64_t aTick) { return aTick ? (TickCountMs() - aTick) / 1000 : INT32_MAX; }

TPoint Centre(const TRect& aRect) { return TPoint((aRect.left + aRect.right) / 2, (aRect.top + aRect.bottom) / 2); }

}  // namespace

// ---- the base -----------------------------------------------------------------------------------

CRoadConditionsService::CRoadConditionsService(CConnectionServiceRegistry* aRegistry, MTrafficEnvironment& aEnvironment,
                                               CTrafficManager& aTraffic)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iEnvironment(aEnvironment), iTraffic(aTraffic) {}

// The pass holds a reference to this object, so it has to leave the scheduler before the object
// goes.
CRoadConditionsService::~CRoadConditionsService() {
    if (iPass && iPass->iScheduler) iPass->iScheduler->Remove(iPass.get());
}

void CRoadConditionsService::Start() {
    COSALActiveScheduler* scheduler = iEnvironment.Scheduler();
    if (!iPass || !scheduler) return;
    // A pass already on a scheduler is not added twice; a second Start() just makes it due at
    // once.
    if (!iPass->iScheduler) scheduler->Add(iPass.get());
    iPass->After(0);
}

void CRoadConditionsService::Stop() {
    if (iPass && iPass->iScheduler) iPass->iScheduler->Remove(iPass.get());
}

void CRoadConditionsService::Reset() {
    iConditions.Reset();
    iConnected = 0;
}

void CRoadConditionsService::OnConnectionAvailable(CDataConnection* aLink) {
    // The base goes first because the test below reads iActive and iOpening as the base leaves
    // them.
    CConnectionObserver::OnConnectionAvailable(aLink);
    if (!iActive && aLink && aLink == iOpening) iConnected = 1;
}

void CRoadConditionsService::OnConnectionClosed(CDataConnection* aLink) {
    // The link counts as connected when the base call itself made it the active one. A link that
    // was active before leaves iConnected as it is.
    CDataConnection* was = iActive;
    CConnectionObserver::OnConnectionClosed(aLink);
    if (aLink && iActive == aLink && was != aLink) iConnected = 1;
}

void CRoadConditionsService::OnConnectionLost(CDataConnection* aLink) {
    // Compared before the base call, while iActive still names the lost link. Reset() is virtual,
    // so a request under way is cancelled together with the grid.
    if (aLink && aLink == iActive && iConnected) Reset();
    CConnectionObserver::OnConnectionLost(aLink);
}

void CRoadConditionsService::ReleaseConnection(CDataConnection* aLink) {
    // Unlike a loss, a release drops the grid even when the link was not counted as connected.
    if (aLink && aLink == iActive) Reset();
    CConnectionObserver::ReleaseConnection(aLink);
}

int32_t CRoadConditionsService::TrafficStarted() const { return iTraffic.IsStarted(); }

void CRoadConditionsService::MarkRoute() {
    if (iConditions.Alerts().empty() || !TrafficStarted()) return;
    if (CRouteBase* route = iEnvironment.Route()) iConditions.MarkRoute(*route);
}

// ---- the online traffic service's grid ---------------------------------------------------------

CKeswithRoadConditionsManager::CKeswithRoadConditionsManager(CConnectionServiceRegistry* aRegistry,
                                                             MTrafficEnvironment& aEnvironment,
                                                             CTrafficManager& aTraffic)
    : CRoadConditionsService(aRegistry, aEnvironment, aTraffic) {
    iPass = std::make_unique<CPass>(*this, "CKeswithRoadConditionsManager");
}

CKeswithRoadConditionsManager::~CKeswithRoadConditionsManager() {
    CancelRequest();
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
    }
}

void CKeswithRoadConditionsManager::Stop() {
    CancelRequest();
    // Without the area, RequestPoint() builds a new one from the map of that moment. iLastFetch
    // stays, so a stop and start does not bring the next fetch forward.
    iArea.reset();
    CRoadConditionsService::Stop();
}

void CKeswithRoadConditionsManager::Reset() {
    CancelRequest();
    CRoadConditionsService::Reset();
}

void CKeswithRoadConditionsManager::CancelRequest() {
    // State 1 means a request is out; 0 means a pass may send one.
    if (iState == 1 && iHandler) iHandler->Reset();
    iState = 0;
}

// A missing host or identity leaves the availability at 0, which is refused. A 1 therefore also
// tells Run() that there is a host, which it relies on when it registers the handler.
int32_t CKeswithRoadConditionsManager::MaySend() {
    if (!iConnected || !iActive || !TrafficStarted()) return 0;
    MServicesHost* host = iEnvironment.OnlineHost();
    CPXRuzevuManager* identity = host ? host->Identity() : nullptr;
    const int32_t availability = identity ? identity->CheckAvailability(KTrafficService, iActive) : 0;
    return availability == 2 || availability == 4 ? 1 : 0;
}

TPoint CKeswithRoadConditionsManager::RequestPoint() {
    // The map's middle, unless the area around the vehicle lies on the map.
    const TRect map = iEnvironment.MapRect();
    TPoint point = Centre(map);
    if (!iArea) iArea = std::make_unique<CTrafficInterestAreaUpdateStrategy>(map, iEnvironment.Vehicle());
    if (iArea->NeedsUpdate()) iArea->Recompute();
    if (iArea->HasArea() && !iArea->IsFixed()) {
        TRect area;
        iArea->GetArea(area);
        if (area.Intersects(map)) point = Centre(area);
    }
    return point;
}

void CKeswithRoadConditionsManager::Run() {
    // Due again before anything else, so that each early return below still leaves the pass
    // scheduled.
    iPass->After(0);
    if (iState == 0) {
        // After exactly 1800 whole seconds the pass still waits; at 1801 it may send.
        if (SecondsSinceMs(iLastFetch) <= CRoadConditionsManager::KFetchSeconds || !MaySend()) return;
        MServicesHost* host = iEnvironment.OnlineHost();
        if (!iHandler) {
            iHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
            if (!iHandler) return;
            iHandler->Register(*host);
        }
        const TPoint point = RequestPoint();
        iRequest.Setup(iActive, KServiceId, CRequest::ETypeServiceQuery, "rc", "grc");
        iRequest.ClearArguments();
        iRequest.AddPointArgument(point.x, point.y);
        // A failed fetch is tried again in 30 minutes, without a word.
        iRequest.iErrorDisplayKind = 2;
        // A request that was not accepted leaves the state at 0 and iLastFetch unchanged, so a
        // later pass tries again without the long wait.
        if (iHandler->SendRequest(iRequest) == 1) iState = 1;
        return;
    }
    if (!iHandler || !iHandler->IsIdle()) return;
    iState = 0;
    // The interval runs from the end of the request and is stamped before the reply is looked at,
    // so a bad or missing reply waits its time too.
    iLastFetch = TickCountMs();
    std::unique_ptr<CXMsgReply> reply(iHandler->Status() == ERequestRunning ? iHandler->TakeReply() : nullptr);
    if (!reply || !iConditions.ParseReply(reply.get())) {
        iConditions.Reset();
        return;
    }
    MarkRoute();
}

// ---- the back end's messages ---------------------------------------------------------------------

CAmbroskRoadConditionsManager::CAmbroskRoadConditionsManager(CConnectionServiceRegistry* aRegistry,
                                                             MTrafficEnvironment& aEnvironment,
                                                             CTrafficManager& aTraffic,
                                                             CAmbroskServicesManager& aServices)
    : CRoadConditionsService(aRegistry, aEnvironment, aTraffic), iServices(aServices) {
    iPass = std::make_unique<CPass>(*this, "CAmbroskRoadConditionsManager");
    iServices.MessageQueue().AddObserver(this);
}

CAmbroskRoadConditionsManager::~CAmbroskRoadConditionsManager() {
    // No message may reach OnMessage() once the object is being taken apart.
    iServices.MessageQueue().RemoveObserver(this);
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
    }
}

void CAmbroskRoadConditionsManager::Run() {
    iPass->After(0);
    const bool subscribed = iServices.IsSessionOpen(KKind);
    // Connected without a session leads to a subscription, a session without a connection to its
    // end, each once the retry limit since the last attempt has passed.
    if (subscribed == (iConnected != 0)) return;
    const int64_t since = SecondsSinceMs(iServices.SessionRecord(KKind).iLastAttempt);
    if (since > iServices.RetryLimit(KKind)) Send(!subscribed);
}

void CAmbroskRoadConditionsManager::Send(bool aSubscribe) {
    MServicesHost* host = iEnvironment.OnlineHost();
    if (!host || !iActive) return;
    if (!iHandler) {
        iHandler = new CAmbroskServiceRequestHandler(iServices);
        if (!iHandler) return;
        iHandler->Register(*host);
    }
    if (!iHandler->IsIdle()) return;
    // Nothing here reads the reply to an earlier request; it is taken and freed before the handler
    // is used again.
    delete iHandler->TakeTaggedReply();
    iRequest.iKind = KKind;
    if (aSubscribe) iRequest.SetupOpenSession(iServices, iActive);
    else iRequest.SetupCloseSession(iServices, iActive);
    iRequest.iErrorDisplayKind = 2;
    iHandler->SendRequest(iRequest);
}

void CAmbroskRoadConditionsManager::OnMessage(int32_t aType, int32_t aKind, const COstragArg& aResult,
                                              bool& /*aContinue*/) {
    if (aType == KMessageType && aKind == KKind) {
        if (iConditions.ParseBackendMessage(aResult)) MarkRoute();
        else iConditions.ClearAlerts();
    }
    // Reached for messages of other types and kinds too, and placed last because the parser reads
    // aResult until then.
    iServices.MessageQueue().Release(aResult);
}

#include "traffic/online/OnlineProviders.h"

#include <algorithm>
#include <new>

#include "services/common/OnlineCodes.h"
#include "services/connection/DataConnection.h"
#include "routing/route/Route.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"
#include "traffic/store/InterestArea.h"
#include "traffic/store/TrafficCallbacks.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficMemoryPage.h"
#include "traffic/store/TrafficServices.h"

namespace {

constexpr int32_t KWordOnlineTraffic = 814;
constexpr int32_t KFeatureHighDetail = 21;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;
constexpr int32_t KFlashPoorGps = 1502;

}  // namespace

CTrafficProviderKeswith::CTrafficProviderKeswith(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                                                 CTrafficInformationManager& aStore)
    : CTrafficProvider(aEnvironment, aCallback, aStore), iLastRequest(TrafficTickMs()) {}

CTrafficProviderKeswith::~CTrafficProviderKeswith() {
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
    }
}

void CTrafficProviderKeswith::Start() {
    TPoint none;
    iArea = std::make_unique<CTrafficInterestAreaUpdateStrategy>(iEnvironment.MapRect(), iEnvironment.Vehicle());
    (void)none;
}

int32_t OnlineTrafficPreconditions(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                                   int32_t aReason) {
    MDataLink* link = aCallback.ActiveConnection();
    if (!link) return 0;
    if (aReason != 1 && aReason != 2 && !aEnvironment.SettingsWord(KWordOnlineTraffic) &&
        !aEnvironment.IsFeatureEnabled(KFeatureHighDetail))
        return 0;
    if (!aCallback.IsStarted() || link->State() != ELinkOpened || !aEnvironment.OnlineHost()) return 0;
    if (aReason != 2) {
        TPoint position;
        MTrafficVehicle* vehicle = aEnvironment.Vehicle();
        if (!vehicle) return 0;
        vehicle->Position(position);
        if (position.x == 0 && position.y == 0) return 0;
    }
    return 1;
}

void OnlineTrafficRefusal(MTrafficEnvironment& aEnvironment, int32_t aStatus, std::string& aErrorText,
                          int32_t& aRunFlag) {
    // The service refuses this unit: traffic stops, the reason is shown.
    if (aStatus == 5 || aStatus == 6 || aStatus == 14 || aStatus == 16) {
        aErrorText = aEnvironment.Text("StrCommDisableService");
        aRunFlag = 0;
    } else if (aStatus == 7) {
        aErrorText = aEnvironment.Text("StrConnTrafficSubExpired");
        aRunFlag = 0;
    }
}

int32_t CTrafficProviderKeswith::Preconditions(int32_t aReason) {
    return OnlineTrafficPreconditions(iEnvironment, iCallback, aReason);
}

void CTrafficProviderKeswith::RunL() {
    After(KPollMs);
    switch (iState) {
    case EIdle: RunIdle(); break;
    case EIncidents:
    case EDetails: CheckRequest(); break;
    default: break;
    }
}

int32_t CTrafficProviderKeswith::CommonStart() {
    if (!iStarted) {
        iStarted = 1;
        UpdateArea(0, 0, 3);
        return 0;
    }
    if (CheckAge()) {
        iState = EDelivered;
        return 0;
    }
    if (iPendingDetails) {
        RequestDetails(iPendingDetails);
        return 0;
    }
    return 1;
}

void CTrafficProviderKeswith::RunIdle() {
    if (!CommonStart()) return;
    const int32_t interval = iCallback.UpdateIntervalSeconds();
    if (TrafficTickMs() - iLastRequest >= int64_t(interval) * 1000) UpdateArea(0, 0, 4);
}

int32_t CTrafficProviderKeswith::UpdateArea(int32_t aX, int32_t aY, int32_t aReason) {
    if (iState == EDetails) CancelDetails();
    if (iState != EIdle || !Preconditions(aReason)) return 0;
    iPendingPoint = TPoint(aX, aY);
    iPendingReason = aReason;
    if (iArea) {
        if (aX || aY) iArea->SetFixedPosition(iPendingPoint);
        iArea->Recompute();
        if (iArea->NeedsUpdate()) iArea->Recompute();
    }
    if (!iArea || !iArea->HasArea()) {
        if (aReason != 1 && aReason != 3 && aReason != 4)
            iEnvironment.ShowFlashMessage(iEnvironment.Text("StrErrPoorGpsLong").c_str(), KFlashPoorGps, KFlashImage,
                                          KFlashKind);
        return 1;
    }
    ComposeIncidentsRequest();
    iPendingPoint = TPoint();
    iPendingReason = 0;
    if (!SendRequest()) return 1;
    iLastRequest = TrafficTickMs();
    iStatusBefore = iStatus;
    iState = EIncidents;
    if (iStatus != EProviderUpToDate) iStatus = EProviderReceiving;
    return 1;
}

void CTrafficProviderKeswith::ComposeIncidentsRequest() {
    if (iArea && iArea->NeedsUpdate()) iReplies.iVersion1 = 0;
    CDataConnection* connection = iEnvironment.DataConnectionFor(iCallback.ActiveConnection());
    // Around a point given; the changes the push channel reported; or all.
    const int32_t kind = iPendingPoint.x || iPendingPoint.y ? 2 : iPushDriven ? 1 : 0;
    iPushDriven = 0;
    const char* command = kind == 2 ? "gtmo" : kind == 1 && !(iArea && iArea->IsFixed()) ? "gstuo" : "gtuo";
    iRequest.Setup(connection, KService, CRequest::ETypeServiceQuery, "nt", command);
    iRequest.ClearBody();
    if (kind != 2) {
        iRequest.AddIntegerArgument(iReplies.iVersion1);
        iRequest.AddIntegerArgument(iReplies.iVersion2);
    }
    AddAreaArguments(kind);
    iRequest.AddBooleanArgument(false);
    iRequest.AddTextArgument(iEnvironment.Text("StrLanguageID").c_str());
    iRequest.iVerifier = kind == 2 ? static_cast<MReplyFormatVerifier*>(&iSimpleVerifier) : &iIncidentsVerifier;
}

void CTrafficProviderKeswith::AddAreaArguments(int32_t) {
    TRect area;
    if (iArea) iArea->GetArea(area);
    iRequest.AddAreaArgument(area);
}

int32_t CTrafficProviderKeswith::SendRequest() {
    MServicesHost* host = iEnvironment.OnlineHost();
    if (!host) return 0;
    iRequest.iErrorHandler = this;
    if (!iHandler) {
        iHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
        if (!iHandler) return 0;
        iHandler->Register(*host);
    }
    return iHandler->SendRequest(iRequest) == 1 ? 1 : 0;
}

void CTrafficProviderKeswith::CheckRequest() {
    if (!iHandler || !iHandler->IsIdle()) return;
    const int32_t status = iHandler->Status();
    CXMsgReply* reply = status == ERequestRunning ? iHandler->TakeReply() : nullptr;
    if (iState == EIncidents) {
        iState = EIdle;
        if (reply) {
            int32_t replace1 = 0, replace2 = 0;
            if (iEvents && iReplies.ParseIncidentsReply(*reply, *static_cast<CTrafficMemoryPage*>(iEvents),
                                                        static_cast<CTrafficMemoryPage*>(iTexts), replace1, replace2)) {
                iLastUpdate = TrafficTickMs();
                iState = EDelivered;
                iStore.StartUpdate(replace1, replace2, iEvents);
            }
            iCallback.ResetFailureCount();
        } else if (status == ERequestCancelled || status == ERequestTrafficFailed) {
            iStatus = iStatusBefore;
        } else {
            iStatus = EProviderSearching;
        }
    } else {
        iState = EIdle;
        if (reply) {
            iReplies.ParseDetailsReply(*reply, iDetails);
            iStore.RequestIncidentText(iDetails);
            iCallback.ResetFailureCount();
        }
    }
    delete reply;
}

void CTrafficProviderKeswith::RequestDetails(uint32_t aIncidentId) {
    if (iState == EDetails) CancelDetails();
    if (iState != EIdle) {
        iPendingDetails = aIncidentId;
        return;
    }
    iPendingDetails = 0;
    iDetails = TTrafficIncidentDetails();
    iDetails.iId = aIncidentId;
    iDetails.iDescription.CopyZ(iEnvironment.Text("StrTrafficDataNone").c_str());
    CDataConnection* connection = iEnvironment.DataConnectionFor(iCallback.ActiveConnection());
    iRequest.Setup(connection, KService, CRequest::ETypeServiceQuery, "nt", "gtd2");
    iRequest.AddIntegerArgument(iReplies.iVersion1);
    iRequest.AddIntegerArgument(iReplies.iVersion2);
    iRequest.AddTextArgument(std::to_string(aIncidentId & 0xFFFFFF).c_str());
    iRequest.AddTextArgument(iEnvironment.Text("StrLanguageID").c_str());
    iRequest.iVerifier = &iDetailsVerifier;
    if (SendRequest()) iState = EDetails;
}

void CTrafficProviderKeswith::CancelDetails() {
    if (iState == EDetails) {
        iState = EIdle;
        if (iHandler) iHandler->Reset();
    }
    iPendingDetails = 0;
}

void CTrafficProviderKeswith::Cancel() { CancelDetails(); }

void CTrafficProviderKeswith::Refresh() {
    iLastRequest = 0;
    iLastUpdate = 0;
    iStatus = EProviderStarting;
    UpdateArea(0, 0, 3);
}

void CTrafficProviderKeswith::Stop() {
    DoCancel();
    iLastRequest = 0;
    iStatus = EProviderStarting;
}

void CTrafficProviderKeswith::OnUpdateProcessed() {
    ResetPending();
    iStatus = EProviderUpToDate;
    iState = EIdle;
}

void CTrafficProviderKeswith::OnRequestError(int32_t aStatus, const TRequestError&) {
    OnlineTrafficRefusal(iEnvironment, aStatus, iErrorText, iRunFlag);
}

// ---- the push variant ---------------------------------------------------------------------------

namespace {

// The push channel's view of the provider's interest area (the manager
// takes it over with the subscription).
class CTrafficPushArea : public MInterestAreaUpdateStrategy {
public:
    CTrafficPushArea(const TRect& aMapRect, MTrafficVehicle* aVehicle) : iArea(aMapRect, aVehicle) { iArea.Recompute(); }
    bool HasArea() override { return iArea.HasArea() != 0; }
    void GetArea(TRect& aOut) override { iArea.GetArea(aOut); }
    bool AreaChanged() override { return iArea.NeedsUpdate() != 0; }
    void MarkAreaSent() override { iArea.Recompute(); }

private:
    CTrafficInterestAreaUpdateStrategy iArea;
};

TPushObserverRecord TrafficPushRecord(MInterestAreaUpdateStrategy* aStrategy) {
    TPushObserverRecord record;
    record.iService = CTrafficProviderKeswith::KService;
    record.iPushCode = CTrafficProviderKeswithPush::KPushType;
    record.iStrategy = aStrategy;
    record.iPushWanted = true;
    return record;
}

}  // namespace

CTrafficProviderKeswithPush::CTrafficProviderKeswithPush(MTrafficEnvironment& aEnvironment,
                                                         ITrafficManagerCallback& aCallback,
                                                         CTrafficInformationManager& aStore,
                                                         CPushChannelManager* aPush)
    : CTrafficProviderKeswith(aEnvironment, aCallback, aStore), iPush(aPush) {}

CTrafficProviderKeswithPush::~CTrafficProviderKeswithPush() {
    if (iPush && iSubscribed) iPush->RemoveObserver(this, TrafficPushRecord(nullptr));
}

void CTrafficProviderKeswithPush::OnChannelUp() {
    iChannelUp = 1;
    iResubscribe = 1;
}

void CTrafficProviderKeswithPush::OnChannelDown() { iChannelUp = 0; }

void CTrafficProviderKeswithPush::OnPushMessage(const uint8_t* aMessage, int32_t aLength) {
    // The areas being asked for are not changed under a running request.
    PushMessageAreas(aMessage, aLength, iEnvironment.MapRect(), iAreas[iState == EIncidents ? 1 : 0]);
}

void CTrafficProviderKeswithPush::Subscribe(int32_t aOk) {
    if ((aOk != 0) == (iSubscribed != 0) || !iPush) return;
    const int64_t now = TrafficTickMs();
    if (aOk) {
        CTrafficPushArea* area = new (std::nothrow) CTrafficPushArea(iEnvironment.MapRect(), iEnvironment.Vehicle());
        if (!area) return;
        if (iPush->AddObserver(this, TrafficPushRecord(area)) == 1) {
            iChannelUp = 1;
            iResubscribe = 1;
        } else {
            iChannelUp = 0;
        }
        iSubscriptionTick = now;
        // A request is due at once.
        iLastRequest = now - int64_t(iCallback.UpdateIntervalSeconds()) * 1000;
        iSubscribed = 1;
        return;
    }
    // A short lapse (under a minute) keeps the subscription.
    if (iSubscriptionTick == -1 || now - iSubscriptionTick <= KUnsubscribeAfterMs) return;
    iPush->RemoveObserver(this, TrafficPushRecord(nullptr));
    iSubscriptionTick = -1;
    iSubscribed = 0;
    iChannelUp = 0;
}

void CTrafficProviderKeswithPush::RunIdle() {
    if (iState != EIdle || !CommonStart()) return;
    for (int32_t i = 0; i < iAreas[1].iCount && i < TTrafficAreaList::KCapacity; ++i)
        AddChangedArea(iAreas[0], iAreas[1].iRects[i]);
    if (iAreas[1].Overflowed()) AddChangedArea(iAreas[0], iAreas[1].iUnion);
    iAreas[1].Clear();
    const int32_t ok = Preconditions(4);
    Subscribe(ok);
    if (!ok || !iCallback.ActiveConnection()) return;
    const int64_t now = TrafficTickMs();
    if (now - iLastRequest < int64_t(iCallback.UpdateIntervalSeconds()) * 1000) return;
    const int32_t pushDriven = iChannelUp && !iResubscribe ? 1 : 0;
    if (pushDriven && iAreas[0].iCount == 0) {
        // The channel reported no change: nothing to ask.
        iLastRequest = now;
    } else {
        iPushDriven = pushDriven;
        UpdateArea(0, 0, 4);
    }
    iResubscribe = 0;
}

bool CTrafficProviderKeswithPush::AwayFromRoute(const TRect& aArea) {
    CRouteBase* route = iEnvironment.Route();
    if (!route) return false;
    for (int32_t i = 0; i + 1 < route->NodeCount(); ++i) {
        const TRouteNodeInfo& a = route->Node(i);
        const TRouteNodeInfo& b = route->Node(i + 1);
        TRect leg(std::min(a.iX, b.iX), std::min(a.iY, b.iY), std::max(a.iX, b.iX) + 1, std::max(a.iY, b.iY) + 1);
        if (leg.Intersects(aArea)) return false;
    }
    return true;
}

void CTrafficProviderKeswithPush::AddAreaArguments(int32_t aKind) {
    if (aKind == 2) iResubscribe = 1;
    CTrafficProviderKeswith::AddAreaArguments(aKind);
    if (aKind != 1 || (iArea && iArea->IsFixed())) return;
    TTrafficAreaList& areas = iAreas[0];
    if (areas.iCount == 0) {
        iRequest.AddAreaArgument(TRect(0, 0, 0, 0));
        return;
    }
    if (areas.Overflowed()) {
        iRequest.AddAreaArgument(areas.iUnion);
        return;
    }
    if (areas.iCount == 1) {
        iRequest.AddAreaArgument(areas.iRects[0]);
        return;
    }
    // Areas away from the route are asked for by name and leave the list;
    // those the route touches (all of them without a route) stay for the
    // next request.
    CRequest::CStringList list;
    int32_t kept = 0;
    bool full = false;
    const int32_t count = areas.iCount;
    for (int32_t i = 0; i < count; ++i) {
        const TRect area = areas.iRects[i];
        if (!full && AwayFromRoute(area)) {
            if (list.AppendArea(area) == 0) continue;
            full = true;
        }
        areas.iRects[kept++] = area;
    }
    areas.iCount = kept;
    if (full) iRequest.AddAreaArgument(areas.iUnion);
    else iRequest.AddTextListArgument(list);
}

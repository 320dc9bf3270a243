#include "traffic/online/OnlineProviders.h"

#include "services/common/OnlineCodes.h"
#include "services/connection/DataConnection.h"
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

void CTrafficProviderKeswith::RunIdle() {
    if (!iStarted) {
        iStarted = 1;
        UpdateArea(0, 0, 3);
        return;
    }
    if (CheckAge()) {
        iState = EDelivered;
        return;
    }
    if (iPendingDetails) {
        RequestDetails(iPendingDetails);
        return;
    }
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
    ComposeIncidentsRequest(aX || aY ? 2 : 0);
    iPendingPoint = TPoint();
    iPendingReason = 0;
    if (!SendRequest()) return 1;
    iLastRequest = TrafficTickMs();
    iStatusBefore = iStatus;
    iState = EIncidents;
    if (iStatus != EProviderUpToDate) iStatus = EProviderReceiving;
    return 1;
}

void CTrafficProviderKeswith::ComposeIncidentsRequest(int32_t aKind) {
    if (iArea && iArea->NeedsUpdate()) iReplies.iVersion1 = 0;
    CDataConnection* connection = iEnvironment.DataConnectionFor(iCallback.ActiveConnection());
    const char* command = aKind == 2 ? "gtmo" : "gtuo";
    iRequest.Setup(connection, KService, CRequest::ETypeServiceQuery, "nt", command);
    iRequest.ClearBody();
    if (aKind != 2) {
        iRequest.AddIntegerArgument(iReplies.iVersion1);
        iRequest.AddIntegerArgument(iReplies.iVersion2);
    }
    TRect area;
    if (iArea) iArea->GetArea(area);
    iRequest.AddAreaArgument(area);
    iRequest.AddBooleanArgument(false);
    iRequest.AddTextArgument(iEnvironment.Text("StrLanguageID").c_str());
    iRequest.iVerifier = aKind == 2 ? static_cast<MReplyFormatVerifier*>(&iSimpleVerifier) : &iIncidentsVerifier;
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
        } else if (status == ERequestCancelled) {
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
    iStatus = EProviderUpToDate;
    iState = EIdle;
}

void CTrafficProviderKeswith::OnRequestError(int32_t aStatus, const TRequestError&) {
    OnlineTrafficRefusal(iEnvironment, aStatus, iErrorText, iRunFlag);
}

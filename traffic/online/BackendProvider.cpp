#include "traffic/online/BackendProvider.h"

#include "services/backend/AmbroskRequestsExecutor.h"
#include "services/common/OnlineCodes.h"
#include "services/connection/DataConnection.h"
#include "traffic/online/OnlineProviders.h"
#include "traffic/store/InterestArea.h"
#include "traffic/store/TrafficCallbacks.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficMemoryPage.h"
#include "traffic/store/TrafficServices.h"

namespace {

// The keys of the back end's traffic messages.
constexpr uint8_t KKeyPayload = 16;
constexpr uint8_t KKeyAreas = 3;
constexpr uint8_t KKeyNumber = 10;
constexpr uint8_t KKeyClass = 11;
constexpr uint8_t KKeyTo = 18, KKeyFrom = 19, KKeyDescription = 20, KKeyReason = 21, KKeyDeleted = 22;

std::string TextItem(const COstragArg& aTable, uint8_t aKey) {
    const COstragArg* item = aTable.FindByKey(aKey);
    if (!item || item->Type() != COstragArg::EText) return std::string();
    const Tptr text = item->TextUtf8();
    return std::string(reinterpret_cast<const char*>(text.Ptr()), size_t(text.ByteLength()));
}

// The result of a reply or a pushed message: its item 6, or itself.
const COstragArg* ResultOf(const COstragArg& aMessage) {
    if (aMessage.Key() == 6) return &aMessage;
    const COstragArg* inner = aMessage.Type() == COstragArg::ETable ? aMessage.FindByKey(6) : nullptr;
    return inner ? inner : &aMessage;
}

int64_t SecondsSinceMs(int64_t aTick) {
    // A session never tried is as old as can be.
    return aTick ? (TickCountMs() - aTick) / 1000 : INT32_MAX;
}

}  // namespace

CTrafficProviderAmbrosk::CTrafficProviderAmbrosk(MTrafficEnvironment& aEnvironment, ITrafficManagerCallback& aCallback,
                                                 CTrafficInformationManager& aStore, CAmbroskServicesManager& aServices)
    : CTrafficProvider(aEnvironment, aCallback, aStore), iServices(aServices), iLastRequest(TrafficTickMs()) {
    iServices.RegisterService(KKind, this);
    iServices.MessageQueue().AddObserver(this);
}

CTrafficProviderAmbrosk::~CTrafficProviderAmbrosk() {
    Cancel();
    ReleaseQueued();
    iServices.MessageQueue().RemoveObserver(this);
    iServices.UnregisterService(KKind);
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
    }
}

void CTrafficProviderAmbrosk::Start() {
    iArea = std::make_unique<CTrafficInterestAreaUpdateStrategy>(iEnvironment.MapRect(), iEnvironment.Vehicle());
}

int32_t CTrafficProviderAmbrosk::AcceptsUpdate(int32_t aReason) {
    return iState == EIdle && OnlineTrafficPreconditions(iEnvironment, iCallback, aReason) ? 1 : 0;
}

void CTrafficProviderAmbrosk::RunL() {
    After(KPollMs);
    switch (iState) {
    case EIdle: RunIdle(); break;
    case EIncidents:
    case EDetails: CheckRequest(); break;
    case EWaitingForSession: WaitForSession(); break;
    default: break;
    }
}

void CTrafficProviderAmbrosk::RunIdle() {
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
    if (const COstragArg* oldest = iMessages.Oldest()) {
        // Pushed messages in the order they came; each is let go once read.
        iState = EIncidents;
        ParseIncidentsReply(*oldest);
        iMessages.ReleaseOldest();
        iServices.MessageQueue().Release(*oldest);
        return;
    }
    if (!OnlineTrafficPreconditions(iEnvironment, iCallback, 4)) return;
    if (!iServices.IsSessionOpen(KKind)) {
        iState = EWaitingForSession;
        return;
    }
    if (iAskAgain) {
        // A new session: the back end's numbering starts again, and the
        // unit asks for the whole picture of its area.
        UpdateArea(0, 0, 3);
        return;
    }
    // Every exchange with the back end shows that the data are current.
    const int64_t activity = iServices.LastReplyTime();
    if (activity && iStore.SecondsSinceUpdate() != SecondsSinceMs(activity)) {
        iLastRequest = TrafficTickMs();
        iStore.SetUpdateTime(TrafficTickMs() - (TickCountMs() - activity));
    }
}

void CTrafficProviderAmbrosk::WaitForSession() {
    if (iHandler && !iHandler->IsIdle()) return;
    // The session's own exchanges answer nothing traffic reads.
    if (iHandler) delete iHandler->TakeTaggedReply();
    if (iServices.IsSessionOpen(KKind)) {
        iState = EIdle;
        return;
    }
    CAmbroskServicesManager::TSession& session = iServices.SessionRecord(KKind);
    if (SecondsSinceMs(session.iLastAttempt) > iServices.RetryLimit(KKind)) {
        iRequest.iKind = KKind;
        iRequest.SetupOpenSession(iServices, iEnvironment.DataConnectionFor(iCallback.ActiveConnection()));
        if (SendRequest(2)) {
            if (iStatus == EProviderStarting) iStatus = EProviderReceiving;
            return;
        }
    }
    iStatus = EProviderSearching;
    After(KRetryMs);
}

int32_t CTrafficProviderAmbrosk::UpdateArea(int32_t aX, int32_t aY, int32_t aReason) {
    if (iState == EDetails) CancelDetails();
    if (iState != EIdle || !OnlineTrafficPreconditions(iEnvironment, iCallback, aReason)) return 0;
    if (iArea) {
        if (aX || aY) iArea->SetFixedPosition(TPoint(aX, aY));
        iArea->Recompute();
        if (iArea->NeedsUpdate()) iArea->Recompute();
    }
    if (!iArea || !iArea->HasArea()) {
        if (aReason != 1 && aReason != 3 && aReason != 4)
            iEnvironment.ShowFlashMessage(iEnvironment.Text("StrErrPoorGpsLong").c_str(), 1502, 496, 25);
        return 1;
    }
    ComposeIncidentsRequest();
    if (!SendRequest(aReason == 1 || aReason == 3 || aReason == 4 ? 2 : 1)) return 1;
    iAskAgain = 0;
    iLastRequest = TrafficTickMs();
    iStatusBefore = iStatus;
    iState = EIncidents;
    if (iStatus != EProviderUpToDate) iStatus = EProviderReceiving;
    return 1;
}

void CTrafficProviderAmbrosk::ComposeIncidentsRequest() {
    TRect area;
    if (iArea) iArea->GetArea(area);
    COstragArg payload, areas;
    payload.CreateTable(1);
    areas.CreateList(1);
    if (COstragArg* box = areas.AppendItem(); box && box->CreateTable(4)) {
        box->SetIntegerItem(30, area.left);
        box->SetIntegerItem(31, area.top);
        box->SetIntegerItem(32, area.right);
        box->SetIntegerItem(33, area.bottom);
    }
    payload.SetItem(KKeyAreas, areas);
    iRequest.iKind = KKind;
    iRequest.SetupPayloadCall(iServices, payload, iEnvironment.DataConnectionFor(iCallback.ActiveConnection()));
}

int32_t CTrafficProviderAmbrosk::SendRequest(int32_t /*aPriority*/) {
    MServicesHost* host = iEnvironment.OnlineHost();
    if (!host) return 0;
    iRequest.iErrorHandler = this;
    // Traffic's exchanges go quietly: a failed one is tried again.
    iRequest.iErrorDisplayKind = 2;
    if (!iHandler) {
        iHandler = new CAmbroskServiceRequestHandler(iServices);
        if (!iHandler) return 0;
        iHandler->Register(*host);
    }
    return iHandler->SendRequest(iRequest) == 1 ? 1 : 0;
}

void CTrafficProviderAmbrosk::CheckRequest() {
    if (!iHandler || !iHandler->IsIdle()) return;
    const int32_t status = iHandler->Status();
    std::unique_ptr<COstragMsg> reply(status == ERequestRunning ? iHandler->TakeTaggedReply() : nullptr);
    if (iState == EIncidents) {
        iState = EIdle;
        if (reply) {
            if (VerifyBackendIncidents(*reply)) ParseIncidentsReply(*reply);
            else iStatus = EProviderSearching;
            iCallback.ResetFailureCount();
        } else if (status == ERequestCancelled || status == ERequestTrafficFailed) {
            iStatus = iStatusBefore;
        } else {
            iStatus = EProviderSearching;
        }
    } else {
        iState = EIdle;
        if (reply) {
            ParseDetailsReply(*reply);
            iCallback.ResetFailureCount();
        }
    }
}

void CTrafficProviderAmbrosk::ParseIncidentsReply(const COstragArg& aMessage) {
    const COstragArg* result = ResultOf(aMessage);
    const COstragArg* payload = result->Type() == COstragArg::ETable ? result->FindByKey(KKeyPayload) : nullptr;
    if (!payload || payload->Type() != COstragArg::ETable || !iEvents) {
        iState = EIdle;
        iStatus = EProviderSearching;
        return;
    }
    int32_t replaceAll = 0;
    const int32_t parsed = iMessages.ParseIncidents(aMessage, *static_cast<CTrafficMemoryPage*>(iEvents),
                                                    static_cast<CTrafficMemoryPage*>(iTexts), replaceAll);
    if (parsed == CAmbroskTrafficMessages::EResync) {
        Resynchronise();
        return;
    }
    if (parsed != CAmbroskTrafficMessages::EParsed) {
        iState = EIdle;
        return;
    }
    iLastUpdate = TrafficTickMs();
    iState = EDelivered;
    iStore.StartUpdate(replaceAll, replaceAll, iEvents);
}

void CTrafficProviderAmbrosk::Resynchronise() {
    // A message went missing: the session is closed, the next one starts
    // the numbering again.
    iRequest.iKind = KKind;
    iRequest.SetupCloseSession(iServices, iEnvironment.DataConnectionFor(iCallback.ActiveConnection()));
    if (SendRequest(2)) {
        iState = EWaitingForSession;
        return;
    }
    iStatus = EProviderSearching;
    iState = EIdle;
    After(KRetryMs);
}

void CTrafficProviderAmbrosk::ParseDetailsReply(const COstragArg& aMessage) {
    const COstragArg* result = ResultOf(aMessage);
    const COstragArg* table = result->Type() == COstragArg::ETable ? result->FindByKey(KKeyPayload) : nullptr;
    if (!table || table->Type() != COstragArg::ETable || !VerifyBackendDetails(aMessage)) {
        iState = EIdle;
        iStatus = EProviderSearching;
        return;
    }
    const COstragArg* deleted = table->FindByKey(KKeyDeleted);
    if (!deleted || (deleted->Type() == COstragArg::EBool && !deleted->BoolValue())) {
        const COstragArg* cls = table->FindByKey(KKeyClass);
        const bool class2 = cls && cls->Type() == COstragArg::EBool && cls->BoolValue();
        const COstragArg* number = table->FindByKey(KKeyNumber);
        iDetails.iId = (class2 ? KIncidentClass2 : KIncidentClass1) | (uint32_t(number->IntValue()) & 0xFFFFFF);
        iDetails.iTo.CopyZ(TextItem(*table, KKeyTo).c_str());
        iDetails.iFrom.CopyZ(TextItem(*table, KKeyFrom).c_str());
        iDetails.iDescription.CopyZ(TextItem(*table, KKeyDescription).c_str());
        iDetails.iReason.CopyZ(TextItem(*table, KKeyReason).c_str());
    }
    iStore.RequestIncidentText(iDetails);
}

void CTrafficProviderAmbrosk::RequestDetails(uint32_t aIncidentId) {
    if (iState == EDetails) CancelDetails();
    if (iState != EIdle) {
        iPendingDetails = aIncidentId;
        return;
    }
    iPendingDetails = 0;
    iDetails = TTrafficIncidentDetails();
    iDetails.iId = aIncidentId;
    iDetails.iDescription.CopyZ(iEnvironment.Text("StrTrafficDataNone").c_str());
    COstragArg payload;
    payload.CreateTable(1);
    payload.SetIntegerItem(KKeyNumber, aIncidentId & 0xFFFFFF);
    iRequest.iKind = KKind;
    iRequest.SetupPayloadCall(iServices, payload, iEnvironment.DataConnectionFor(iCallback.ActiveConnection()));
    if (SendRequest(6)) iState = EDetails;
}

void CTrafficProviderAmbrosk::OnMessage(int32_t aType, int32_t aKind, const COstragArg& aResult, bool& /*aContinue*/) {
    if (aType == KMessageType && aKind == KKind && iMessages.QueuedCount() < CAmbroskTrafficMessages::KRingSize) {
        if (VerifyBackendIncidents(aResult) && iMessages.Queue(&aResult)) {
            // Kept until read: the queue holds it for this observer.
            iLastRequest = TrafficTickMs();
            return;
        }
        iStatus = EProviderSearching;
    }
    iServices.MessageQueue().Release(aResult);
}

void CTrafficProviderAmbrosk::ReleaseQueued() {
    while (const COstragArg* oldest = iMessages.Oldest()) {
        iMessages.ReleaseOldest();
        iServices.MessageQueue().Release(*oldest);
    }
}

void CTrafficProviderAmbrosk::OnSessionChanged(bool aOpen) {
    if (!aOpen) return;
    ReleaseQueued();
    iMessages.OnSessionChanged();
    // The incidents are asked for in every new session, unless the request
    // that opened it is the one asking.
    if (iState != EIncidents) iAskAgain = 1;
}

void CTrafficProviderAmbrosk::CancelDetails() {
    if (iState == EDetails) {
        iState = EIdle;
        if (iHandler) iHandler->Reset();
    }
    iPendingDetails = 0;
}

void CTrafficProviderAmbrosk::Cancel() {
    if (iState == EWaitingForSession && iHandler && !iHandler->IsIdle()) iHandler->Reset();
    CancelDetails();
    if (iState == EIncidents) {
        iStatus = iStatusBefore;
        iState = EIdle;
        if (iHandler && !iHandler->IsIdle()) iHandler->Reset();
    }
}

void CTrafficProviderAmbrosk::Refresh() {
    ReleaseQueued();
    iLastRequest = 0;
    iLastUpdate = 0;
    iStatus = EProviderStarting;
    UpdateArea(0, 0, 3);
}

void CTrafficProviderAmbrosk::Stop() {
    DoCancel();
    iLastRequest = 0;
    iStatus = EProviderStarting;
}

void CTrafficProviderAmbrosk::OnUpdateProcessed() {
    iMessages.ResetPending();
    iStatus = EProviderUpToDate;
    iState = EIdle;
}

void CTrafficProviderAmbrosk::OnRequestError(int32_t aStatus, const TRequestError&) {
    OnlineTrafficRefusal(iEnvironment, aStatus, iErrorText, iRunFlag);
}

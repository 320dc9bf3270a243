#include "services/request/RequestHandler.h"

#include <new>

#include "device/language/StringNames.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/Request.h"
#include "services/transfer/InternetConnectionManager.h"
#include "services/xmsg/XMsgReply.h"

namespace {

constexpr int32_t KFeaturePhone = 67;
constexpr int32_t KCancelFlashMs = 4500;
constexpr int32_t KCancelFlashImage = 496;
constexpr int32_t KCancelFlashKind = 25;

// The statuses an error-display kind keeps from the user.
bool KindSilences(int32_t aKind, int32_t aStatus) {
    switch (aKind) {
    case 2: return true;
    case 4: return aStatus == 2 || aStatus == 3 || (aStatus >= 8 && aStatus <= 12);
    case 5: return (aStatus >= 4 && aStatus <= 7) || aStatus == 13 || aStatus == 14 || aStatus == 16;
    case 6: return aStatus == 2 || aStatus == 17;
    default: return false;
    }
}

} // namespace

void CopyTrimmed(const Tptr& aText, Tdes& aOut) {
    int32_t start = 0, end = aText.ByteLength();
    const uint8_t* p = aText.Ptr();
    while (start < end && (p[start] == ' ' || p[start] == '\t')) ++start;
    while (end > start && (p[end - 1] == ' ' || p[end - 1] == '\t')) --end;
    aOut.CopyBytes(p + start, end - start);
}

// ---- the base ---------------------------------------------------------------------------

CRequestHandler::~CRequestHandler() {
    // A handler deleted while it waits leaves the prerequisites' queue.
    MRequestPrerequisites* prerequisites = iOwner ? iOwner->Prerequisites() : nullptr;
    if (iWaitingForPrerequisites && prerequisites) prerequisites->OnRequestCancelled(*this);
    delete iReply;
}

void CRequestHandler::Register(MServicesHost& aOwner) {
    iOwner = &aOwner;
    if (iScheduler == nullptr && aOwner.Scheduler()) aOwner.Scheduler()->Add(this);
}

CXMsgReply* CRequestHandler::TakeReply() {
    CXMsgReply* reply = iReply;
    iReply = nullptr;
    return reply;
}

void CRequestHandler::DropExchange() {
    delete iReply;
    iReply = nullptr;
    iCancelling = 0;
    iRequest = nullptr;
    iError.Clear();
    iDetail = 0;
}

void CRequestHandler::Finish(int32_t aStatus, int32_t aDetail, bool aQuiet) {
    iStatus = aStatus;
    iDetail = aDetail;
    MRequestPrerequisites* prerequisites = iOwner ? iOwner->Prerequisites() : nullptr;
    bool silent = aQuiet;
    if (!aQuiet && prerequisites) silent = prerequisites->OnRequestFailed(*this, aStatus, aDetail);
    iWaitingForPrerequisites = 0;
    OnError(aStatus, aDetail);
    if (!iRequest || !iOwner || iOwner->ErrorScreensSuppressed() || KindSilences(iRequest->iErrorDisplayKind, aStatus))
        silent = true;
    bool shown = false;
    if (!silent && aStatus == ERequestCancelled) {
        if (iRequest->iErrorDisplayKind == 1)
            iOwner->ShowFlashMessage(iError.iPrimary, KCancelFlashMs, KCancelFlashImage, KCancelFlashKind);
    } else if (!silent) {
        shown = true;
        const int32_t number =
            iError.iStringNumber >= 0 ? iError.iStringNumber : StringNumberOfName("StrPelmarRUZEVU");
        iOwner->ShowRequestError(number, iError.iPrimary, iError.iSecondary, iErrorScreenMarker != 1);
        if (iErrorScreenMarker == 1) iErrorScreenMarker = 2;
    }
    if (aStatus != ERequestCancelled && !aQuiet) WriteErrorReport(shown);
    if (aStatus == ERequestConnectionFailed && (aDetail == KDetailLinkFailed || aDetail == KDetailNoHost) && iRequest &&
        iRequest->iConnection)
        iRequest->iConnection->ReportFailure(aDetail);
    Release();
    iDueTime = KActiveIdle;
}

void CRequestHandler::DoCancel() {
    if (!IsActive()) return;
    if (iCancelling && !iWaitingForPrerequisites) return;
    iCancelling = 1;
    MRequestPrerequisites* prerequisites = iOwner ? iOwner->Prerequisites() : nullptr;
    if (iWaitingForPrerequisites && prerequisites) prerequisites->OnRequestCancelled(*this);
    iWaitingForPrerequisites = 0;
    CancelTransfer();
    if (!iFinishing) {
        iFinishing = 1;
        Finish(ERequestCancelled, 0, false);
        iFinishing = 0;
    }
    Release();
}

void CRequestHandler::Reset() {
    if (IsActive()) Cancel();
    delete iReply;
    iReply = nullptr;
    iCancelling = 0;
    iRequest = nullptr;
}

void CRequestHandler::Close() {
    Reset();
    iError.Clear();
    iDetail = 0;
    if (iScheduler) iScheduler->Remove(this);
    iOwner = nullptr;
}

int32_t CRequestHandler::Resume(CRequest& aRequest, bool aReset) {
    iWaitingForPrerequisites = 0;
    After(0);
    if (aReset) {
        DropExchange();
        iStatus = ERequestRunning;
    }
    iServiceNumber = aRequest.GetServiceId();
    iRequest = &aRequest;
    StartTransfer(aRequest);
    if (iStatus == ERequestRunning) {
        After(0);
        return 1;
    }
    return 0;
}

// ---- HTTP handlers ------------------------------------------------------------------------

CHttpRequestHandler::~CHttpRequestHandler() {
    if (iTransfer) {
        iTransfer->Cancel();
        ReturnTransfer();
    }
}

CHttpRequestHandler* CreateRequestHandler(int32_t aType) {
    switch (aType) {
    case 1: return new CHttpRequestHandler();
    case 2: return new CHttpRequestXMsgReplyHandler();
    case 3: return new CXMsgRequestHandler();
    case 4: return new CXMsgRequestHttpReplyHandler();
    default: return nullptr;
    }
}

void CHttpRequestHandler::MapTransferResult(int32_t aResult, int32_t aService, int32_t& aStatus, int32_t& aDetail) {
    aDetail = 0;
    switch (aResult) {
    case KTransferNotStarted: aStatus = ERequestClientError; aDetail = KDetailNotStarted; return;
    case KTransferInterface: aStatus = ERequestConnectionFailed; aDetail = KDetailLinkFailed; return;
    case KTransferHttp500: aStatus = ERequestServerFailure; return;
    case KTransferHttp403: aStatus = ERequestForbidden; return;
    case KTransferHttp402: aStatus = ERequestExpired; return;
    case KTransferHttp401: aStatus = ERequestNotAuthorised; return;
    case KTransferStreamRefused: aStatus = ERequestClientError; aDetail = KDetailStreamRefused; return;
    case KTransferAlreadyRunning: aStatus = ERequestClientError; aDetail = KDetailAlreadyRunning; return;
    case KTransferNoBuffer: aStatus = ERequestClientError; aDetail = KDetailNoBuffer; return;
    case KTransferBroken:
    case KTransferNoHost:
    case KTransferNoSession: aStatus = ERequestConnectionFailed; aDetail = KDetailNoHost; return;
    case KTransferHttpStatus: aStatus = aService == 17 ? ERequestTrafficFailed : ERequestTransferFailed; return;
    default: aStatus = ERequestTransferFailed; return;
    }
}

int32_t CHttpRequestHandler::MapReplyStatus(int32_t aReplyStatus) {
    switch (aReplyStatus) {
    case 0: case 200: case 204: case 404: case 600: return ERequestRunning;
    case 401: return ERequestNotAuthorised;
    case 402: return ERequestExpired;
    case 403: return ERequestForbidden;
    case 407: return ERequestSessionExpired;
    case 409: return ERequestConflict;
    case 500: case 503: return ERequestServerFailure;
    case 1000: return ERequestLockedOut;
    default: return ERequestServerError;
    }
}

int32_t CHttpRequestHandler::SendRequest(CRequest& aRequest) {
    if (!aRequest.iConnection) {
        DropExchange();
        iRequest = &aRequest;
        Finish(ERequestClientError, KDetailNoRequest, false);
        iRequest = nullptr;
        return 0;
    }
    DropExchange();
    iStatus = ERequestRunning;
    iResending = 0;
    iRenewals = 0;
    iServiceNumber = aRequest.GetServiceId();
    iRequest = &aRequest;
    AttachRequest(aRequest);
    MRequestPrerequisites* prerequisites = iOwner ? iOwner->Prerequisites() : nullptr;
    const bool admitted = !prerequisites || prerequisites->Admit(*this, aRequest);
    if (!admitted && iStatus != ERequestRunning) return 0;  // the gate refused it at once
    After(0);
    if (!admitted) {
        iWaitingForPrerequisites = 1;
        return 1;
    }
    iWaitingForPrerequisites = 0;
    iServiceNumber = aRequest.GetServiceId();
    StartTransfer(aRequest);
    if (iStatus == ERequestRunning) {
        After(0);
        return 1;
    }
    return 0;
}

int32_t CHttpRequestHandler::StartTransfer(CRequest& aRequest) {
    if (!aRequest.iConnection) {
        Finish(ERequestConnectionFailed, 0, false);
        return 0;
    }
    CInternetConnectionManager* pool = iOwner ? iOwner->ConnectionManager() : nullptr;
    iTransfer = pool ? pool->LendTransfer(aRequest.iConnection) : nullptr;
    if (!iTransfer) {
        Finish(ERequestNoTransfer, 0, false);
        return 0;
    }
    iRequest = &aRequest;
    iWaitingForLink = 1;
    return 1;
}

void CHttpRequestHandler::RunL() {
    if (iWaitingForPrerequisites) {
        After(KPollMs);
        return;
    }
    if (!iRequest || !iTransfer || iStatus != ERequestRunning) return;
    if (iWaitingForLink) {
        const int32_t state = iRequest->iConnection ? iRequest->iConnection->LinkState() : ELinkInvalid;
        if (state == ELinkSetup || state == ELinkOpened) {
            BeginTransfer();
        } else if (state == ELinkOpening) {
            After(KPollMs);
        } else {
            iWaitingForLink = 0;
            Finish(ERequestConnectionFailed, 0, false);
        }
        return;
    }
    if (iTransfer->IsRunning()) {
        iTransfer->Poll();
        After(KPollMs);
        return;
    }
    const int32_t result = iTransfer->State();
    if (result != KTransferDone) {
        int32_t status, detail;
        MapTransferResult(result, iServiceNumber, status, detail);
        Finish(status, detail, false);
        return;
    }
    if (iRequest->iConnection) iRequest->iConnection->ClearFailures();
    if (iTransfer->ReplyLength() > 0 || iRequest->iStream) {
        ReplyStep(iTransfer->ReplyBytes(), iTransfer->ReplyLength());
    } else {
        Finish(ERequestServerError, KDetailEmptyReply, false);
    }
}

void CHttpRequestHandler::BeginTransfer() {
    CPXRuzevuManager* identity = iOwner ? iOwner->Identity() : nullptr;
    CRequest& request = *iRequest;
    iWaitingForLink = 0;
    if (!identity) {
        Finish(ERequestNotAvailable, KDetailResolveFailed, false);
        return;
    }
    request.GetUrlKind(*identity);
    iTransfer->AcceptCompressed(true);
    if (!request.Resolve(*iTransfer, this, *identity)) {
        Finish(ERequestNotAvailable, KDetailResolveFailed, false);
        return;
    }
    const int32_t started = iTransfer->Start();
    if (started == KTransferRunning) {
        After(KPollMs);
        return;
    }
    int32_t status, detail;
    MapTransferResult(started, iServiceNumber, status, detail);
    Finish(status, detail, false);
}

void CHttpRequestHandler::ReplyStep(const uint8_t* aBytes, int32_t aLength) {
    CXMsgReply* reply = CreateReply(aBytes, aLength);
    if (reply && iStatus == ERequestRunning) {
        iReply = reply;
        OnReply(*reply);
    } else {
        delete reply;
    }
    if (iStatus == ERequestTrafficFailed && iResending) {
        // A renewal is under way: its new exchange goes on.
        iResending = 0;
        iStatus = ERequestRunning;
        After(KPollMs);
    } else if (iStatus == ERequestRunning && !iWaitingForLink && !iWaitingForPrerequisites) {
        Release();
    }
}

void CHttpRequestHandler::OnReply(CXMsgReply& aReply) {
    MReplyFormatVerifier* verifier = iRequest ? iRequest->iVerifier : nullptr;
    if (verifier && !verifier->Verify(aReply)) {
        Finish(ERequestServerError, KDetailRefused, false);
        delete iReply;
        iReply = nullptr;
    }
}

CXMsgReply* CHttpRequestHandler::WrapBody(const uint8_t* aBytes, int32_t aLength) {
    if (aLength <= 0) return nullptr;
    CXMsgReply* reply = new CXMsgReply();
    TXMsgArgument body;
    if (!reply || body.SetString(aBytes, aLength) != KErrNone || reply->AddArgumentCopy(body) != KErrNone) {
        delete reply;
        Finish(ERequestClientError, KDetailNoBuffer, false);
        return nullptr;
    }
    reply->SetStatus(0);
    return reply;
}

CXMsgReply* CHttpRequestHandler::CreateReply(const uint8_t* aBytes, int32_t aLength) { return WrapBody(aBytes, aLength); }

CXMsgReply* CHttpRequestHandler::ParseXMsgReply(const uint8_t* aBytes, int32_t aLength) {
    if (aLength <= 0) return nullptr;
    CXMsgReply* reply = new CXMsgReply();
    if (!reply) {
        Finish(ERequestClientError, KDetailNoBuffer, false);
        return nullptr;
    }
    const int32_t parsed = reply->ParseBuffer(aBytes, aLength);
    int32_t status = ERequestRunning, detail = 0;
    if (parsed == KErrNoMemory) {
        status = ERequestClientError;
        detail = KDetailNoBuffer;
    } else if (parsed != KErrNone) {
        status = ERequestServerError;
        detail = KDetailMalformed;
    } else {
        status = MapReplyStatus(reply->GetStatus());
        if (status == ERequestRunning ||
            (status == ERequestSessionExpired && iRequest && iRequest->iRequestType == CRequest::ETypeServiceQuery))
            return reply;
        if (status == ERequestServerError) detail = KDetailReplyStatus;
        // A failure reply of one or two texts says why.
        const int32_t count = reply->GetArgumentCount();
        bool texts = count == 1 || count == 2;
        for (int32_t i = 0; texts && i < count; ++i) texts = reply->GetArgument(i)->GetType() == TXMsgArgument::EString;
        if (texts) {
            CopyTrimmed(reply->GetArgument(0)->String(), iError.iPrimary);
            if (count == 2) CopyTrimmed(reply->GetArgument(1)->String(), iError.iSecondary);
        }
    }
    // The report of the failure shows what was read.
    iReply = reply;
    Finish(status, detail, false);
    delete iReply;
    iReply = nullptr;
    return nullptr;
}

CXMsgReply* CXMsgRequestHandler::CreateReply(const uint8_t* aBytes, int32_t aLength) {
    CXMsgReply* reply = MakeReply(aBytes, aLength);
    if (!reply || MapReplyStatus(reply->GetStatus()) != ERequestSessionExpired) return reply;
    if (iRenewals >= KMaxRenewals) {
        iReply = reply;
        Finish(ERequestSessionExpired, 0, false);
        delete iReply;
        iReply = nullptr;
        return nullptr;
    }
    ++iRenewals;
    delete reply;
    if (iOwner && iOwner->Identity()) iOwner->Identity()->Reset(7);
    Resend();
    return nullptr;
}

void CHttpRequestHandler::Resend() {
    CRequest* request = iRequest;
    ReturnTransfer();
    if (!request) return;
    const int32_t renewals = iRenewals;
    SendRequest(*request);
    iRenewals = renewals;
    if (iStatus == ERequestRunning) {
        iStatus = ERequestTrafficFailed;
        iResending = 1;
    }
}

void CHttpRequestHandler::ReturnTransfer() {
    if (!iTransfer) return;
    iTransfer->ClearStream();
    CInternetConnectionManager* pool = iOwner ? iOwner->ConnectionManager() : nullptr;
    if (pool) pool->ReturnTransfer(iTransfer);
    iTransfer = nullptr;
}

void CHttpRequestHandler::Release() {
    iWaitingForLink = 0;
    ReturnTransfer();
    if (iAttachedRequest) {
        iAttachedRequest->iVerifier = nullptr;
        iAttachedRequest->iStream = nullptr;
        iAttachedRequest->iErrorHandler = nullptr;
    }
    iAttachedRequest = nullptr;
}

void CHttpRequestHandler::CancelTransfer() {
    if (iTransfer) iTransfer->Cancel();
}

void CHttpRequestHandler::OnError(int32_t aStatus, int32_t aDetail) {
    iWaitingForLink = 0;
    if (!iError.iPrimary.ByteLength() && iOwner) {
        const bool phoneLink = iRequest && iRequest->iConnection && iRequest->iConnection->GetType() == ELinkBluetoothPhone;
        const char* name = nullptr;
        switch (aStatus) {
        case ERequestCancelled: name = "StrCommErrorCancel"; break;
        case ERequestNotAuthorised: name = "StrTrafficDenied"; break;
        case ERequestForbidden: name = "StrCommErrorForbidden"; break;
        case ERequestExpired: name = "StrCommErrorExpired"; break;
        case ERequestServerFailure: case ERequestServerError: name = "StrCommErrorServer"; break;
        case ERequestClientError: name = "StrCommErrorClient"; break;
        case ERequestConnectionFailed:
            name = phoneLink && iOwner->IsFeatureEnabled(KFeaturePhone) ? "StrCommErrorConnFailedPhone"
                                                                       : "StrCommErrorConnFailed";
            break;
        case ERequestLockedOut: name = "StrCommErrorLockedOut"; break;
        case ERequestNotAvailable: name = "StrCommErrorNotAvailableInRegion"; break;
        default: name = phoneLink ? "StrCommErrorGeneral" : "StrCommErrorConnFailed"; break;
        }
        const int32_t number = StringNumberOfName(name);
        if (number >= 0) iError.iPrimary.CopyZ(iOwner->LanguageText(number));
    }
    (void)aDetail;
    if (iRequest && iRequest->iErrorHandler) iRequest->iErrorHandler->OnRequestError(aStatus, iError);
}

bool CHttpRequestHandler::Write(const uint8_t* aBytes, int32_t aLength) {
    return iRequest && iRequest->iStream && iRequest->iStream->Write(aBytes, aLength);
}

int32_t CHttpRequestHandler::ExtraBufferSize() {
    return iRequest && iRequest->iStream ? iRequest->iStream->ExtraBufferSize() : 0;
}

void CHttpRequestHandler::WriteResponseToReport(TByteBuffer& aOut) {
    aOut.Append("[response]\r\n", 12);
    if (iTransfer && !iTransfer->IsRunning() && iTransfer->ReplyLength() > 0) {
        aOut.Append(iTransfer->ReplyBytes(), iTransfer->ReplyLength());
        aOut.Append("\r\n", 2);
    } else {
        aOut.Append("<UNKNOWN>\r\n", 11);
    }
}

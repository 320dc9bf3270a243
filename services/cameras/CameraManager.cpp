#include "services/cameras/CameraManager.h"

#include <cstdio>
#include <cstring>

#include "foundation/time/WallClock.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgArgument.h"
#include "services/xmsg/XMsgReply.h"

namespace {

void AppendNumber(TXMsgArgument& aTable, int64_t aValue) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(aValue));
    aTable.AppendCell(text);
}

} // namespace

CCameraManager::CCameraManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iHost(aHost) {}

CCameraManager::~CCameraManager() { Stop(); }

void CCameraManager::Start() {
    if (iStarted) return;
    iStore.LoadAll();
    iHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
    if (!iHandler) return;
    iHandler->Register(iHost);
    if (COSALActiveScheduler* scheduler = iHost.Scheduler(); scheduler && !iSender.iScheduler) scheduler->Add(&iSender);
    iStarted = true;
    if (iQueued) Wake(0);
}

void CCameraManager::Stop() {
    if (!iStarted) return;
    iSender.Cancel();
    if (iHandler) {
        iHandler->Close();
        delete iHandler;
        iHandler = nullptr;
    }
    iInFlight = 0;
    iStarted = false;
}

void CCameraManager::SetActiveConnection(CDataConnection* aLink) {
    CConnectionObserver::SetActiveConnection(aLink);
    if (aLink && iQueued && iStarted) Wake(0);
}

void CCameraManager::Current(TCameraCurrent& aOut) {
    aOut = TCameraCurrent();
    TPoint point;
    if (!iHost.CurrentPosition(point)) return;
    aOut.iPoint = point;
    int32_t speed = 0, heading = -1;
    if (iHost.CurrentCourse(speed, heading)) {
        aOut.iSpeed = speed;
        aOut.iHeading = heading < 0 ? -1 : heading % 360;
    }
}

int32_t CCameraManager::RegionCheck(Tdes& aReason) {
    aReason.SetLength(0);
    CPXRuzevuManager* identity = iHost.Identity();
    return identity ? identity->IsServiceAllowedHere(KServiceId, &aReason) : 0;
}

int32_t CCameraManager::Submit(const TCameraReport& aReport) {
    if (!iStarted) return 0;
    if (iQueued == KMaxQueued) {
        // Never drop the message under way: the oldest waiting one goes.
        const int32_t first = iInFlight;
        if (first >= KMaxQueued) return 0;
        for (int32_t i = first; i + 1 < iQueued; ++i) iQueue[i] = iQueue[i + 1];
        --iQueued;
    }
    TCameraReport& report = iQueue[iQueued++];
    report = aReport;
    report.iReportTime = ClockNowSeconds(0);
    report.iExpiryTime = report.iKind == 0 && report.iReportTime ? report.iReportTime + KMobileLifetimeSeconds : 0;
    Wake(0);
    return 1;
}

int32_t CCameraManager::ConnectionType() const { return iActive ? iActive->GetType() : -1; }

int32_t CCameraManager::RequestUpdate() { return 0; }

void CCameraManager::Wake(int32_t aMs) {
    if (!iStarted || iSender.IsActive()) return;
    iSender.After(aMs);
}

void CCameraManager::Pump() {
    if (!iStarted || !iHandler) return;
    if (iInFlight) {
        if (!iHandler->IsIdle()) {
            Wake(KPollMs);
            return;
        }
        bool answered = false;
        if (iHandler->Status() == ERequestRunning && iHandler->Reply()) {
            CXMsgReply* reply = iHandler->TakeReply();
            answered = reply->GetStatus() == 200 || reply->GetStatus() == 0;
            delete reply;
        }
        if (answered) {
            for (int32_t i = iInFlight; i < iQueued; ++i) iQueue[i - iInFlight] = iQueue[i];
            iQueued -= iInFlight;
            iSent += iInFlight;
        }
        iInFlight = 0;
        if (!answered) {
            Wake(KRetryMs);
            return;
        }
    }
    if (!iQueued) return;
    if (!iActive) {
        TryConnect();
        return;  // the link's arrival wakes the sender
    }
    CPXRuzevuManager* identity = iHost.Identity();
    if (!identity) return;
    TByteBuffer message;
    const int32_t count = iQueued;
    if (WriteReports(identity->UserId(KServiceId), iQueue, count, message) <= 0) {
        Wake(KRetryMs);
        return;
    }
    iRequest.Setup(iActive, KServiceId, CRequest::ETypeServiceQuery, "sc", "brc");
    if (!iRequest.SetBody(message.Data(), message.Length()) || iHandler->SendRequest(iRequest) != 1) {
        Wake(KRetryMs);
        return;
    }
    iInFlight = count;
    Wake(KPollMs);
}

int32_t CCameraManager::WriteReports(const Tdes& aIdentity, const TCameraReport* aReports, int32_t aCount,
                                     TByteBuffer& aOut) {
    aOut.Clear();
    TXMsgRequestMessage message;
    message.SetKind(3);
    message.SetText(1, "");
    if (message.SetText(2, aIdentity.Ptr(), aIdentity.ByteLength()) != KErrNone) return KErrNoMemory;
    message.SetText(3, "cams");
    message.SetText(4, "sc");
    message.SetText(5, "brc");
    TByteBuffer titles;
    TXMsgArgument buffer, table;
    if (table.BeginTable('\t', '\n') != KErrNone) return KErrNoMemory;
    for (int32_t i = 0; i < aCount; ++i) {
        const TCameraReport& r = aReports[i];
        // A title keeps its own tabs and line breaks out of the line it is on.
        for (int32_t b = 0; b < r.iText.ByteLength(); ++b) {
            const uint8_t c = r.iText.Ptr()[b];
            titles.AppendByte(c == '\n' || c == '\r' || c == '\t' ? uint8_t(' ') : c);
        }
        titles.AppendByte('\n');
        for (int64_t value : {int64_t(r.iKind), int64_t(r.iPoint.x), int64_t(r.iPoint.y), int64_t(r.iSpeed),
                              int64_t(r.iHeading), int64_t(r.iThisSide), int64_t(r.iReportTime),
                              int64_t(r.iExpiryTime), int64_t(r.iFlags[0]), int64_t(r.iFlags[1])})
            AppendNumber(table, value);
        table.EndRow();
    }
    if (buffer.SetContent(titles.Data(), titles.Length()) != KErrNone) return KErrNoMemory;
    if (message.AddArgumentCopy(buffer) != KErrNone || message.AddArgumentCopy(table) != KErrNone)
        return KErrNoMemory;
    return message.Write(aOut);
}

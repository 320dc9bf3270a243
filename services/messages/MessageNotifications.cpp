#include "services/messages/MessageNotifications.h"

#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/time/WallClock.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/messages/MessageBox.h"
#include "services/request/RequestEncoding.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"

namespace {

bool SameCell(TXMsgArgument& aTable, int32_t aRowA, int32_t aRowB, int32_t aColumn) {
    Tbuf<256> a, b;
    aTable.GetTableCell(a, aRowA, aColumn);
    aTable.GetTableCell(b, aRowB, aColumn);
    return a.ByteLength() == b.ByteLength() && std::memcmp(a.Ptr(), b.Ptr(), size_t(a.ByteLength())) == 0;
}

} // namespace

bool CFetchMessagesReplyFormatVerifier::Verify(CXMsgReply& aReply) {
    if (aReply.GetArgumentCount() < 1) return false;
    TXMsgArgument* table = aReply.GetArgument(0);
    if (table->GetType() != TXMsgArgument::ETable) return false;
    return table->Rows() == 0 || table->Columns() > 1;
}

// ---- the scheduler and the push observer ----------------------------------------------------

void CMessageNotificationManager::CScheduler::RunL() {
    const int64_t now = TickCountMs();
    if (iDueAtOnce || now - iLastRun > KIntervalMs) {
        iDueAtOnce = false;
        iLastRun = now;
        iManager.OnPushMessage(nullptr, 0);
    }
    After(0);
}

void CMessageNotificationManager::CScheduler::StartNow() {
    iLastRun = TickCountMs();
    iDueAtOnce = true;
    After(0);
}

void CMessageNotificationManager::CScheduler::StopIt() { iDueTime = KActiveIdle; }

void CMessageNotificationManager::CMessageNotificationObserver::OnChannelUp() {
    iManager.iPushActive = true;
    if (iManager.iScheduler) iManager.iScheduler->StopIt();
}

void CMessageNotificationManager::CMessageNotificationObserver::OnChannelDown() {
    iManager.iPushActive = false;
    iManager.OnPushLost();
    if (!iManager.iClosed && iManager.iScheduler) iManager.iScheduler->StartNow();
}

void CMessageNotificationManager::CMessageNotificationObserver::OnPushMessage(const uint8_t* aMessage,
                                                                              int32_t aLength) {
    iManager.OnPushMessage(aMessage, aLength);
}

// ---- the fetch handler ---------------------------------------------------------------------

CMessageNotificationManager::CMessageActiveHandler::CMessageActiveHandler(CMessageNotificationManager& aManager)
    : CConnectionObserver(nullptr, KOnlineClass, KServiceId), iManager(aManager) {}

CMessageNotificationManager::CMessageActiveHandler::~CMessageActiveHandler() {
    if (iScheduler) iScheduler->Remove(this);
}

int32_t CMessageNotificationManager::CMessageActiveHandler::QueueFetch(const Tdes& aTrigger) {
    After(0);
    if (iCount >= KTriggers) return 0;
    Tdes& slot = iQueue[iTail];
    slot.CopyBytes(aTrigger.Ptr(), aTrigger.ByteLength() < KTriggerSize ? aTrigger.ByteLength() : KTriggerSize);
    iTail = (iTail + 1) % KTriggers;
    ++iCount;
    if (!iInScheduler && iActive) StartIt();
    return 1;
}

bool CMessageNotificationManager::CMessageActiveHandler::NextTrigger() {
    if (iCount == 0) return false;
    iCurrent.Copy(iQueue[iHead]);
    iQueue[iHead].SetLength(0);
    iHead = (iHead + 1) % KTriggers;
    --iCount;
    return true;
}

void CMessageNotificationManager::CMessageActiveHandler::StartIt() {
    if (!iInScheduler && iManager.Host().Scheduler()) {
        if (iScheduler == nullptr) iManager.Host().Scheduler()->Add(this);
        iInScheduler = true;
    }
    iStep = EStarted;
    After(0);
    iManager.OnFetchStarted();
}

void CMessageNotificationManager::CMessageActiveHandler::StopIt() {
    const bool was = iInScheduler;
    iStep = EStopped;
    if (iScheduler) iScheduler->Remove(this);
    iInScheduler = false;
    iDueTime = KActiveIdle;
    if (was) iManager.OnFetchStopped();
    CHttpRequestHandler* handler = iManager.RequestHandler();
    if (handler && !handler->IsIdle()) handler->Reset();
}

void CMessageNotificationManager::CMessageActiveHandler::DoCancel() {
    // Cancelling stops the fetches and forgets the queue.
    iCount = iHead = iTail = 0;
}

void CMessageNotificationManager::CMessageActiveHandler::RunL() {
    if (!iActive) {
        StopIt();
        return;
    }
    CHttpRequestHandler* handler = iManager.RequestHandler();
    switch (iStep) {
    case ERefused:
        iStep = EStopped;
        break;
    case EStarted:
        iTickNoted = TickCountMs();
        iStep = EWaitTick;
        break;
    case EWaitTick:
        if (TickCountMs() > iTickNoted) iStep = EReadyToSend;
        break;
    case EReadyToSend: {
        if (!NextTrigger()) {
            StopIt();
            return;
        }
        iRequest.iVerifier = &iVerifier;
        iRequest.iConnection = iActive;
        iManager.BuildFetchRequest(iRequest, iCurrent);
        iRequest.iVerifier = &iVerifier;
        iRequest.iErrorDisplayKind = 2;
        if (!handler || handler->SendRequest(iRequest) != 1) {
            iStep = ERefused;
            break;
        }
        if (!iManager.WaitsForReply()) {
            StopIt();
            return;
        }
        iStep = EWaitReply;
        break;
    }
    case EWaitReply:
        if (!handler || !handler->IsIdle()) break;
        if (handler->Status() == ERequestRunning && handler->Reply()) {
            CXMsgReply* reply = handler->TakeReply();
            iManager.OnFetchReply(*reply);
            delete reply;
            iStep = EReadyToSend;
        } else {
            iStep = ERefused;
        }
        break;
    default:
        StopIt();
        return;
    }
    if (iInScheduler) After(0);
}

void CMessageNotificationManager::CMessageActiveHandler::OnConnectionClosed(CDataConnection* aLink) {
    CDataConnection* before = iActive;
    CConnectionObserver::OnConnectionClosed(aLink);
    if (iActive && iActive != before && !iInScheduler && iCount > 0) StartIt();
}

void CMessageNotificationManager::CMessageActiveHandler::OnConnectionLost(CDataConnection* aLink) {
    const bool held = aLink && aLink == iActive;
    CConnectionObserver::OnConnectionLost(aLink);
    if (held && iInScheduler) StopIt();
}

void CMessageNotificationManager::CMessageActiveHandler::ReleaseConnection(CDataConnection* aLink) {
    const bool held = aLink && aLink == iActive;
    CConnectionObserver::ReleaseConnection(aLink);
    if (held && iInScheduler) StopIt();
}

// ---- the manager ---------------------------------------------------------------------------

CMessageNotificationManager::CMessageNotificationManager(CConnectionServiceRegistry* aRegistry,
                                                         MServicesHost& aHost, bool aPeriodic, bool aWaitForReply,
                                                         bool aFetchOnLink)
    : CConnectionObserver(aRegistry, KOnlineClass, KServiceId), iHost(aHost), iPeriodic(aPeriodic),
      iWaitForReply(aWaitForReply), iFetchOnLink(aFetchOnLink) {
    iRequestHandler = CreateRequestHandler(CRequest::ETypeServiceQuery);
    if (iRequestHandler) iRequestHandler->Register(aHost);
    iFetchHandler = new CMessageActiveHandler(*this);
    if (iPeriodic) {
        iScheduler = new CScheduler(*this);
        if (aHost.Scheduler()) aHost.Scheduler()->Add(iScheduler);
    }
}

CMessageNotificationManager::~CMessageNotificationManager() {
    if (iHoldCount) {
        iHoldCount = 1;
        ReleaseHold();
    }
    if (iFetchHandler) iFetchHandler->StopIt();
    if (iRequestHandler) {
        iRequestHandler->Close();
        delete iRequestHandler;
    }
    delete iFetchHandler;
    delete iScheduler;
}

void CMessageNotificationManager::BuildFetchRequest(CRequest& aRequest, const Tdes& /*aTrigger*/) {
    CDataConnection* link = aRequest.iConnection;
    aRequest.Setup(link, KServiceId, CRequest::ETypeServiceQuery, "mr", "gnm");
    Tbuf<128> newest;
    iHost.NewestMessageId(newest);
    aRequest.AddStringArgument("p", newest);
    Tbuf<16> language;
    iHost.LanguageCode(language);
    aRequest.AddStringArgument("p", language);
    aRequest.AddIntegerArgument(-1);
}

void CMessageNotificationManager::ReleaseHold() {
    if (iHoldCount > 1) {
        --iHoldCount;
        return;
    }
    if (iHoldCount != 1) return;
    if (iScheduler) iScheduler->StopIt();
    if (iFetchHandler && iFetchHandler->IsStarted()) iFetchHandler->StopIt();
    iHoldCount = 0;
    iClosed = true;
}

void CMessageNotificationManager::OnConnectionAvailable(CDataConnection* aLink) {
    CConnectionObserver::OnConnectionAvailable(aLink);
    if (iFetchHandler) iFetchHandler->OnConnectionAvailable(aLink);
}

void CMessageNotificationManager::OnConnectionOpened(CDataConnection* aLink) {
    CConnectionObserver::OnConnectionOpened(aLink);
    if (iFetchHandler) iFetchHandler->OnConnectionOpened(aLink);
}

void CMessageNotificationManager::OnConnectionClosed(CDataConnection* aLink) {
    CDataConnection* before = iActive;
    CConnectionObserver::OnConnectionClosed(aLink);
    if (iFetchHandler) iFetchHandler->OnConnectionClosed(aLink);
    if (!iActive || iActive == before) return;
    // A link became the active link.
    if (iHoldCount) {
        iHoldCount = 1;
        ReleaseHold();
    }
    if (iFetchOnLink) OnPushMessage(nullptr, 0);
    if (iPushActive) return;
    if (!iClosed || iHoldCount == 0) {
        if (iPeriodic && iScheduler) iScheduler->StartNow();
    }
    ++iHoldCount;
    iClosed = false;
}

void CMessageNotificationManager::OnConnectionLost(CDataConnection* aLink) {
    if (aLink && aLink == iActive) ReleaseHold();
    CConnectionObserver::OnConnectionLost(aLink);
    if (iFetchHandler) iFetchHandler->OnConnectionLost(aLink);
}

void CMessageNotificationManager::ReleaseConnection(CDataConnection* aLink) {
    if (aLink && aLink == iActive) ReleaseHold();
    CConnectionObserver::ReleaseConnection(aLink);
    if (iFetchHandler) iFetchHandler->ReleaseConnection(aLink);
}

// ---- the device's variant ------------------------------------------------------------------

CSMSMessageNotificationManager::CSMSMessageNotificationManager(CConnectionServiceRegistry* aRegistry,
                                                               MServicesHost& aHost, CPushChannelManager* aPush)
    : CMessageNotificationManager(aRegistry, aHost, false, true, true), iPush(aPush) {
    iPushActive = RegisterPush() == 1;
}

CSMSMessageNotificationManager::~CSMSMessageNotificationManager() { UnregisterPush(); }

int32_t CSMSMessageNotificationManager::RegisterPush() {
    if (!iPush) return 0;
    TPushObserverRecord record;
    record.iService = KServiceId;
    record.iPushCode = KPushCode;
    record.iStrategy = new CEmptyInterestAreaUpdateStrategy();
    record.iPushWanted = iHost.IsFeatureEnabled(KFeatureForce) || iHost.IsFeatureEnabled(KFeatureTestIdentity);
    return iPush->AddObserver(&iPushObserver, record);
}

void CSMSMessageNotificationManager::UnregisterPush() {
    if (!iPush) return;
    TPushObserverRecord record;
    record.iService = KServiceId;
    record.iPushCode = KPushCode;
    iPush->RemoveObserver(&iPushObserver, record);
}

void CSMSMessageNotificationManager::OnPushMessage(const uint8_t* aMessage, int32_t aLength) {
    Tbuf<KTriggerSize> trigger;
    if (aMessage && aLength > 4) trigger.CopyBytes(aMessage + 4, aLength - 4 < KTriggerSize ? aLength - 4 : KTriggerSize);
    if (iFetchHandler) iFetchHandler->QueueFetch(trigger);
}

void CSMSMessageNotificationManager::OnFetchStarted() {
    iHost.SetLastMessageFetch(ClockNowSeconds(0));
    iHost.ScheduleSettingsSave(1);
}

void CSMSMessageNotificationManager::OnFetchReply(CXMsgReply& aReply) {
    if (aReply.GetArgumentCount() < 1) return;
    TXMsgArgument& table = *aReply.GetArgument(0);
    const int32_t rows = table.Rows();
    const bool phone = iHost.IsFeatureEnabled(KFeaturePhone) != 0;
    const bool duplicates = iHost.IsFeatureEnabled(KFeatureDuplicates) != 0;
    for (int32_t n = 0; n < rows; ++n) {
        const int32_t row = phone ? n : rows - 1 - n;
        Tbuf<8> type;
        table.GetTableCell(type, row, 1);
        const int32_t kind = type.ToInt();
        if (kind == 1) {
            bool twin = false;
            for (int32_t other = 0; duplicates && other < rows && !twin; ++other)
                twin = other != row && SameCell(table, row, other, 0);
            if (twin) continue;
            Tbuf<512> text;
            table.GetTableCell(text, row, 3);
            Store(aReply, table, row, text, row);
        } else if (kind == 2 && duplicates) {
            for (int32_t m = 0; m < rows; ++m) {
                const int32_t partner = phone ? m : rows - 1 - m;
                if (partner == row || !SameCell(table, row, partner, 0)) continue;
                Tbuf<512> mine, theirs;
                table.GetTableCell(mine, row, 3);
                table.GetTableCell(theirs, partner, 3);
                Tbuf<1100> text("PXMicrobrowserEntry:");
                text.Append(mine);
                text.AppendChar(':');
                text.Append(theirs);
                Store(aReply, table, row, text, partner);
                break;
            }
        }
    }
    if (rows > 0) {
        Tbuf<128> newest;
        table.GetTableCell(newest, rows - 1, 0);
        iHost.SetNewestMessageId(newest);
        iHost.ScheduleSettingsSave(1);
    }
}

void CSMSMessageNotificationManager::Store(CXMsgReply& /*aReply*/, TXMsgArgument& aTable, int32_t /*aRow*/,
                                           const Tdes& aText, int32_t aMetaRow) {
    if (aTable.Columns() <= 4) return;
    if (iHost.IsFeatureEnabled(KFeaturePhone) || iHost.IsFeatureEnabled(KFeatureNotification) ||
        iHost.IsFeatureEnabled(KFeatureMessageBoxes)) {
        Tbuf<512> decoded;
        UrlDecodeText(aText.Ptr(), aText.ByteLength(), decoded);
        Tbuf<64> sender;
        Tbuf<32> time;
        aTable.GetTableCell(sender, aMetaRow, 2);
        aTable.GetTableCell(time, aMetaRow, 4);
        if (CMessageBox* box = iHost.MessageBox()) box->AddMessage(0, CMessageBox::EUnread, sender, Tptr(""), decoded, time);
        iHost.RequestWakeUp();
    }
    iHost.NoteUserActivity();
    iHost.RefreshAfterIncomingMessage();
    PlaySound();
}

void CSMSMessageNotificationManager::PlaySound() {
    if (!iHost.NotificationSoundAllowed()) return;
    if (WellKnownFileExists(KSoundFile)) {
        Tbuf<520> path(CFileManager::GetFilePath(KSoundFile));
        if (iHost.PlaySoundFile(path)) return;
    }
    if (iHost.IsFeatureEnabled(KFeaturePhone) || iHost.IsFeatureEnabled(KFeatureMessageBoxes)) {
        const int32_t model = iHost.DeviceModel();
        iHost.PlayBuiltInPrompt(model == 9 || model == 20 ? -133 : -83);
    }
}

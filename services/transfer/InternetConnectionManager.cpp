/*
 * Keeps endpoints in two arrays whose leading iTransfersInUse and iSocketsInUse entries are out on
 * loan; the later entries are empty or hold idle objects kept for reuse. Lending succeeds only
 * once a link has been opened, and borrowers hand objects back through the matching return call.
 * Closing the link stops the endpoints but leaves the in-use counts standing until those returns
 * arrive.
 */
#include "services/transfer/InternetConnectionManager.h"

#include "foundation/net/Socket.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/transfer/AsyncHttpRequest.h"

CInternetConnectionManager::~CInternetConnectionManager() {
    // Ends running workers first, since the transfers are deleted next.
    if (iConnected) AbortAll();
    for (CAsyncHttpRequest*& transfer : iTransfers) {
        delete transfer;
        transfer = nullptr;
    }
    for (IClientSocket*& socket : iSockets) {
        delete socket;
        socket = nullptr;
    }
}

void CInternetConnectionManager::SetTransferIdleLimit(int32_t aMs) {
    iIdleLimitMs = aMs;
    for (CAsyncHttpRequest* transfer : iTransfers)
        if (transfer) transfer->SetIdleLimit(aMs);
}

int32_t CInternetConnectionManager::ReserveConnection(MDataLink* aLink) {
    if (iReserved || iConnected) return 0;
    iReserved = aLink;
    return 1;
}

void CInternetConnectionManager::ClearReservation(MDataLink* aLink) {
    if (iReserved == aLink) iReserved = nullptr;
}

int32_t CInternetConnectionManager::OnConnectionOpened(MDataLink* aLink) {
    // A repeated report for the open link is accepted without touching the sessions; another link
    // is refused.
    if (iConnected) return aLink == iCurrent ? 1 : 0;
    if (iReserved && iReserved != aLink) return 0;
    iConnected = 1;
    iCurrent = aLink;
    iReserved = nullptr;
    // Transfers kept from an earlier link had their sessions closed by AbortAll, so they are
    // reopened here.
    for (CAsyncHttpRequest* transfer : iTransfers)
        if (transfer) transfer->OpenSession();
    return 1;
}

void CInternetConnectionManager::OnConnectionClosed(MDataLink* aLink) {
    if (!iConnected || aLink != iCurrent) return;
    AbortAll();
    iConnected = 0;
    iCurrent = nullptr;
}

void CInternetConnectionManager::AbortAll() {
    // Cancel returns only after the worker has ended, so no exchange is still using a session when
    // the next loop closes it.
    for (int32_t i = iTransfersInUse - 1; i >= 0; --i)
        if (iTransfers[i]) iTransfers[i]->Cancel();
    for (CAsyncHttpRequest* transfer : iTransfers)
        if (transfer && transfer->HasSession()) transfer->CloseSession();
    for (int32_t i = iSocketsInUse - 1; i >= 0; --i)
        if (iSockets[i]) iSockets[i]->Close();
    // iTransfersInUse stays: with two transfers out, the counts become 0 lent and 2 in use until
    // both come back through ReturnTransfer.
    iTransfersLent = 0;
}

bool CInternetConnectionManager::LinkIsCurrent(CDataConnection* aConnection) const {
    return iConnected && aConnection && aConnection->Link() && aConnection->Link() == iCurrent;
}

CAsyncHttpRequest* CInternetConnectionManager::LendTransfer(CDataConnection* aConnection) {
    if (iHost && iHost->ConnectionsBlocked()) return nullptr;
    // The phone hears that data use begins only when something is then lent:
    // told before the checks, it would stay in data mode when nothing is.
    if (!LinkIsCurrent(aConnection) || iTransfersInUse >= KSlots) return nullptr;
    CAsyncHttpRequest*& slot = iTransfers[iTransfersInUse];
    if (!slot) {
        slot = new CAsyncHttpRequest();
        if (!slot) return nullptr;
        // At zero, the initial value, the transfer keeps its own default.
        if (iIdleLimitMs > 0) slot->SetIdleLimit(iIdleLimitMs);
        slot->OpenSession();
    } else if (!slot->HasSession()) {
        slot->OpenSession();
    }
    // Must run before the counters rise: both at zero marks the first endpoint of either kind.
    if (iTransfersInUse == 0 && iSocketsInUse == 0 && aConnection->GetType() == ELinkBluetoothPhone && iHost)
        iHost->NotifyDataUse(0);
    ++iTransfersLent;
    ++iTransfersInUse;
    slot->SetConnection(aConnection);
    return slot;
}

void CInternetConnectionManager::TellPhoneDataUseEnds() {
    // The return calls lower their count first, so the last endpoint back triggers the notice;
    // once the link is closed, iCurrent is null and nothing is sent.
    if (iTransfersLent == 0 && iTransfersInUse == 0 && iSocketsInUse == 0 && iCurrent &&
        iCurrent->Type() == ELinkBluetoothPhone && iHost)
        iHost->NotifyDataUse(1);
}

void CInternetConnectionManager::ReturnTransfer(CAsyncHttpRequest* aTransfer) {
    for (int32_t i = 0; i < iTransfersInUse; ++i) {
        if (iTransfers[i] != aTransfer) continue;
        // AbortAll may already have zeroed this count, which must not go negative.
        if (iTransfersLent > 0) --iTransfersLent;
        --iTransfersInUse;
        // The in-use slots stay packed: the last one moves into the gap.
        iTransfers[i] = iTransfers[iTransfersInUse];
        // With A, B and C in use, returning A leaves C and B in use and A idle at index 2, the
        // next to be lent.
        iTransfers[iTransfersInUse] = aTransfer;
        aTransfer->SetConnection(nullptr);
        TellPhoneDataUseEnds();
        return;
    }
}

IClientSocket* CInternetConnectionManager::LendSocket(CDataConnection* aConnection) {
    if (!LinkIsCurrent(aConnection) || iSocketsInUse >= KSlots) return nullptr;
    IClientSocket*& slot = iSockets[iSocketsInUse];
    if (!slot) {
        slot = CreateSocket(KSocketKindTcpClient);
        if (!slot) return nullptr;
    }
    if (iTransfersInUse == 0 && iSocketsInUse == 0 && aConnection->GetType() == ELinkBluetoothPhone && iHost)
        iHost->NotifyDataUse(0);
    ++iSocketsInUse;
    return slot;
}

void CInternetConnectionManager::ReturnSocket(IClientSocket* aSocket) {
    for (int32_t i = 0; i < iSocketsInUse; ++i) {
        if (iSockets[i] != aSocket) continue;
        --iSocketsInUse;
        // Unlike a transfer, which keeps its session, a socket is closed before it goes idle.
        aSocket->Close();
        iSockets[i] = iSockets[iSocketsInUse];
        iSockets[iSocketsInUse] = aSocket;
        TellPhoneDataUseEnds();
        return;
    }
}

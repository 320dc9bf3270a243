// The network endpoints of the one data link that is open: at most five
// HTTP transfers and five client sockets, lent to the request handlers and
// the push channel and returned after each exchange. Nothing is lent while
// no link is open, the environment blocks connections, or for a data
// connection on another link. Closing the link cancels every transfer in
// use and closes every socket in use.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CAsyncHttpRequest;
class CDataConnection;
class IClientSocket;
class MDataLink;
class MServicesHost;

class CInternetConnectionManager : public CBase {
public:
    static constexpr int32_t KSlots = 5;

    explicit CInternetConnectionManager(MServicesHost* aHost) : iHost(aHost) {}
    ~CInternetConnectionManager() override;

    int32_t ReserveConnection(MDataLink* aLink);  // 1, or 0 when one is reserved or open
    void ClearReservation(MDataLink* aLink);
    bool IsReservedForOther(MDataLink* aLink) const { return iReserved && iReserved != aLink; }
    int32_t OnConnectionOpened(MDataLink* aLink);  // 1 accepted, 0 refused
    void OnConnectionClosed(MDataLink* aLink);

    CAsyncHttpRequest* LendTransfer(CDataConnection* aConnection);
    void ReturnTransfer(CAsyncHttpRequest* aTransfer);
    IClientSocket* LendSocket(CDataConnection* aConnection);
    void ReturnSocket(IClientSocket* aSocket);

    bool IsConnected() const { return iConnected != 0; }
    MDataLink* CurrentConnection() const { return iCurrent; }
    int32_t TransfersInUse() const { return iTransfersInUse; }
    int32_t TransfersLent() const { return iTransfersLent; }
    int32_t SocketsInUse() const { return iSocketsInUse; }
    CAsyncHttpRequest* TransferSlot(int32_t aIndex) const { return iTransfers[aIndex]; }
    // How long a transfer may go without progress before it fails (60 s
    // unless set): for every transfer, also those made later.
    void SetTransferIdleLimit(int32_t aMs);

private:
    void AbortAll();
    bool LinkIsCurrent(CDataConnection* aConnection) const;
    void TellPhoneDataUseEnds();

    MServicesHost* iHost;
    int32_t iConnected = 0;
    MDataLink* iCurrent = nullptr;
    MDataLink* iReserved = nullptr;
    CAsyncHttpRequest* iTransfers[KSlots] = {};
    int32_t iTransfersInUse = 0;
    int32_t iTransfersLent = 0;
    IClientSocket* iSockets[KSlots] = {};
    int32_t iSocketsInUse = 0;
    int32_t iIdleLimitMs = 0;
};

// Bluetooth file transfer, emulated through one folder shared with a peer
// program (or a tester): the sender writes "transfer.info" (name and size,
// one line each), the marker "transfer.started", chunk files "transfer.0",
// "transfer.1" ... and finally "transfer.finished"; either side may give up
// with "sender.cancelled" or "receiver.cancelled". Each side writes only its
// own files and deletes only the peer's markers it has taken; the receiver
// deletes each chunk once it has read it completely.
//
// Results: the transfer's codes of foundation/active/Errors.h (KErrTransfer...):
// -1 wrong state, -2 too long or too much, -4 file error or not supported,
// -5 the peer cancelled, -6 end of the incoming data.
#pragma once
#include <cstdint>

#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"

namespace bluetooth_interface {

class MFileTransfer {
public:
    virtual ~MFileTransfer() = default;
    virtual int32_t EnableReceive() = 0;
    virtual int32_t DisableReceive() = 0;
    virtual int32_t IsReceiveEnabled() = 0;
    virtual int32_t PollIncoming() = 0;
    virtual int32_t GetIncomingInfo(Tdes& aName, int32_t& aSize) = 0;
    virtual int32_t Unsupported6() { return KErrTransferFile; }
    virtual int32_t AcceptIncoming() = 0;
    virtual int32_t ReceiveData(uint8_t* aBuffer, int32_t aLength) = 0;
    virtual int32_t Unsupported9() { return KErrTransferFile; }
    virtual int32_t StartSend(int32_t aUnused1, int32_t aUnused2, const Tdes& aName, int32_t aSize) = 0;
    virtual int32_t SendData(const uint8_t* aBuffer, int32_t aLength) = 0;
    virtual int32_t Finish() = 0;
    virtual int32_t Cancel() = 0;
    virtual int32_t Progress() = 0;
};

class CWindowsFileTransfer : public MFileTransfer {
public:
    enum EState {
        EIdle = 0, EReady = 1, EAnnounced = 2, EReceiving = 3, EReceived = 4, EReceiveCancelled = 5,
        ESending = 6, ESendCancelled = 7
    };
    // Creates the transfer folder when it is missing.
    CWindowsFileTransfer();
    ~CWindowsFileTransfer() override;

    int32_t EnableReceive() override;
    int32_t DisableReceive() override;
    int32_t IsReceiveEnabled() override;
    int32_t PollIncoming() override;
    // The announced name (its folder parts dropped and made safe as a file
    // name, since it comes from the peer) and size (-1 when not given).
    int32_t GetIncomingInfo(Tdes& aName, int32_t& aSize) override;
    int32_t AcceptIncoming() override;
    int32_t ReceiveData(uint8_t* aBuffer, int32_t aLength) override;
    int32_t StartSend(int32_t aUnused1, int32_t aUnused2, const Tdes& aName, int32_t aSize) override;
    int32_t SendData(const uint8_t* aBuffer, int32_t aLength) override;
    int32_t Finish() override;
    int32_t Cancel() override;
    int32_t Progress() override;

    int32_t State() const { return iState; }

private:
    Tbuf<512> iPath;
    int32_t iState = EIdle;
    int32_t iTotal = 0;
    int32_t iTransferred = 0;
    int32_t iChunk = 0;
    int32_t iOffset = 0;
};

// A received name made safe to use as a file name: only its last path part,
// with every character that could change a path replaced (the extension is
// kept).
void SafeReceivedFileName(Tdes& aName);

} // namespace bluetooth_interface

// ---- emulated data links: every link opens and closes after 3,000 ms.
// Link states: 3 opening, 4 opened, 5 closing, 6 closed, 7 failed.
int32_t EmulatedLinkOpen();   // 1
void EmulatedLinkClose();
int32_t EmulatedLinkPoll();   // the state
int32_t EmulatedLinkState();
void ResetEmulatedLink();     // back to closed with no deadline (tests)

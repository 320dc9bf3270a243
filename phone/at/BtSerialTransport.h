// The serial transport under the phone link poller: it opens a remote
// device's channel when the poller makes a link for it, moves the bytes,
// and says how the channel stands. Keys are the poller's link keys.
//
// The platform's transport (NewBtSerialTransport) reaches a channel as the
// debug settings name it, per device address and channel number, in the
// section [BluetoothLinks]: the key is the address without ":" and the
// channel joined by "_" (001A2B3C4D5E_3), the value one of
//   pty:/dev/pts/7      a pseudo-terminal (or any terminal device)
//   tty:/dev/rfcomm0    an RFCOMM terminal bound with the system's tools
//   unix:/path/socket   a UNIX stream socket
//   rfcomm              an RFCOMM socket to the address and channel
// A device without an entry is reached through an RFCOMM socket. The key
// "<address>_any" serves every channel of that device. The debug settings
// take such values in double quotes (pty:... has characters an unquoted
// value cannot hold).
#pragma once
#include <cstdint>

namespace bluetooth_interface {

class CBTPhoneComms;

class MBtSerialTransport {
public:
    virtual ~MBtSerialTransport() = default;
    // The poller made link aLinkIndex with aKey: open its channel (without
    // blocking; the state says when it is up).
    virtual void OpenLink(int32_t aLinkIndex, int32_t aKey, const char* aAddress, int32_t aChannel,
                          int32_t aServiceClass) = 0;
    virtual void Close(int32_t aKey, int32_t aHow) = 0;
    virtual int32_t IsOpen(int32_t aKey) = 0;
    virtual void SetFlags(int32_t aKey, int32_t aFlags) = 0;
    virtual void Shutdown() = 0;
    // Bytes for the channel; the number taken (what does not fit now is
    // kept and sent on later passes), negative when the channel is closed.
    virtual int32_t Send(int32_t aKey, const uint8_t* aBytes, int32_t aLength) = 0;
    // Reads what the channels received and hands it to the poller
    // (ReceiveBytes with the link index); sends what was kept.
    virtual void Pump(CBTPhoneComms& aPoller) = 0;
    // The channel's state as the poller's LinkType answers it.
    virtual int32_t LinkState(int32_t aKey) = 0;
    // Hands the channel to a data call and back: 0, or negative when refused.
    virtual int32_t OpenDataChannel(int32_t aKey, const char* aSettings) = 0;
    virtual int32_t CloseDataChannel(int32_t aKey) = 0;
};

// The platform's transport (see above); null when memory runs out.
MBtSerialTransport* NewBtSerialTransport();

} // namespace bluetooth_interface

// The phone link poller: the active object that carries the AT traffic of
// the phone stack. It keeps up to ten links to remote devices, each with up
// to five command engines (CATHandler), assembles the bytes a link receives
// into lines and offers each line to the link's engines in place order, and
// once per scheduler pass ticks every engine and lets exactly one send when
// no command is in flight anywhere: a phone sees one AT command at a time.
//
// A link is one serial channel of one device (its address and channel
// number); engines registered for the same address and channel share it,
// another device or channel gets a link of its own. Each link has a key of
// its own (1, 2, ... for the poller's life), which the engines write with.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"

namespace bluetooth_interface {

class CATHandler;
class MBtSerialTransport;
class MPhoneStackHost;

// The owner's side: told once that the link layer is ready.
class IHandlerCallback {
public:
    virtual ~IHandlerCallback() = default;
    virtual int32_t InitHandlers() = 0;
};

// The activity observer; the base does nothing.
class CPhoneCommsDelegate : public CBase {
public:
    ~CPhoneCommsDelegate() override = default;
    virtual void OnPollPass(int32_t aCommandInFlight) {}
    virtual void OnActivityChanged(int32_t aActive, int32_t aIdle) {}
    virtual int32_t MayRelease(int32_t aIgnored, int32_t aServiceClass) { return 1; }
};

class CBTPhoneComms : public COSALActive {
public:
    static constexpr int32_t KLinks = 10;
    static constexpr int32_t KHandlersPerLink = 5;
    static constexpr int32_t KLineBuffer = 512;
    static constexpr int32_t KMaxLine = 510;
    static constexpr int32_t KNameSize = 64;
    static constexpr int32_t KAddressSize = 64;
    static constexpr int32_t KPassMs = 500;
    static constexpr int32_t KRotationSteps = 50;
    static constexpr int32_t KServiceDialUp = 0x1103;

    // LinkType answers.
    static constexpr int32_t KLinkReady = 2;
    static constexpr int32_t KLinkDataSetUp = 3;
    static constexpr int32_t KLinkDataUp = 4;
    static constexpr int32_t KLinkNotReady = 5;
    static constexpr int32_t KLinkReadyForData = 6;

    // Bluetooth state.
    static constexpr int32_t KBtUnknown = 0;
    static constexpr int32_t KBtReadyToTell = 1;
    static constexpr int32_t KBtReady = 2;
    static constexpr int32_t KBtSuspended = 3;

    struct TLink {
        int32_t iKey;  // -1 free
        int32_t iChannel;
        int32_t iServiceClass;
        char iAddress[KAddressSize];
        uint8_t iLine[KLineBuffer];
        int32_t iFill;
        CATHandler* iHandlers[KHandlersPerLink];  // not owned
        int64_t iLastWrite;
        int32_t iPromptPoll;
        int32_t iSkipping;  // the rest of an over-long line is being dropped
    };

    CBTPhoneComms(MPhoneStackHost* aEnvironment, IHandlerCallback* aReadyObserver);
    ~CBTPhoneComms() override;

    // 0, or KErrNoMemory for a name of 64 or more characters.
    int32_t Start(const char* aLocalName);
    // The key of the link joined or made; -1 when the handler cannot be placed.
    int32_t AddHandler(CATHandler* aHandler, const char* aAddress, int32_t aChannel, int32_t aServiceClass,
                       int32_t aFlags, int32_t aPromptPoll, const char* aPin);
    int32_t RemoveHandler(int32_t aKey, CATHandler* aHandler);  // 1
    int32_t Write(int32_t aKey, const uint8_t* aBytes, int32_t aLength);  // 0
    int32_t ReceiveBytes(int32_t aLinkIndex, const uint8_t* aBytes, int32_t aLength);
    int32_t DispatchLine(int32_t aLinkIndex, const char* aLine, int32_t aLength);
    void SetLinkFlags(int32_t aFlags);
    int32_t IsLinkClosed(int32_t aKey);
    int32_t LinkType(int32_t aChannel);
    int32_t RefreshLink(const char* aAddress) { return 0; }
    int32_t OpenDataChannel(int32_t aKey, const char* aSettings);  // 1 accepted
    int32_t CloseDataChannel(int32_t aKey);                        // 1 accepted

    void SetActivityObserver(CPhoneCommsDelegate* aObserver) { iActivityObserver = aObserver; }
    // Takes ownership; Start uses the platform's transport unless one was set.
    void SetTransport(MBtSerialTransport* aTransport);
    MBtSerialTransport* Transport() const { return iTransport; }

    int32_t BluetoothState() const { return iBluetoothState; }
    int32_t IsPolling() const { return iActive; }
    const TLink& LinkAt(int32_t aIndex) const { return iLinks[aIndex]; }
    int32_t LinkIndexOfKey(int32_t aKey) const;

    // COSALActive
    Tptr Name() const override;
    void DoCancel() override;
    void RunL() override;

private:
    void ClearLink(TLink& aLink);
    int32_t NewKey();
    // The link counts as polled: it polls for the prompt and its channel is
    // open (or there is no transport to ask).
    bool IsPolledLink(const TLink& aLink);

    MPhoneStackHost* iEnvironment;
    IHandlerCallback* iReadyObserver;
    char iLocalName[KNameSize] = {};
    MBtSerialTransport* iTransport = nullptr;
    TLink iLinks[KLinks];
    uint8_t iScratch = 0;
    int32_t iActive = 0;
    int32_t iNotifyPending = 0;
    CPhoneCommsDelegate* iActivityObserver = nullptr;
    int32_t iRotationLink = 0;
    int32_t iRotationHandler = -1;
    int32_t iWorkPending = 0;
    int32_t iBluetoothState = KBtUnknown;
    int32_t iLastKey = 0;
};

} // namespace bluetooth_interface

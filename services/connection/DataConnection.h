// The data links as the online layer sees them: an attached link with its
// state and type, and the data connection a feature holds on it (the
// request carries it; the internet connection manager lends transfers only
// for the link that is open).
//
// Link states: 0 unconnected, 1 setup, 2 inactive, 3 opening, 4 opened,
// 5 closing, 6 closed, 7 failed, 8 invalid. Link types: 2 to 4 receiver
// links, 6 a Bluetooth phone, 7 to 9 GPRS modems (internal, serial, USB),
// 10 a further modem type.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

enum TLinkState : int32_t {
    ELinkUnconnected = 0, ELinkSetup = 1, ELinkInactive = 2, ELinkOpening = 3, ELinkOpened = 4, ELinkClosing = 5,
    ELinkClosed = 6, ELinkFailed = 7, ELinkInvalid = 8
};

enum TLinkType : int32_t { ELinkBluetoothPhone = 6, ELinkGprsInternal = 7, ELinkGprsSerial = 8, ELinkGprsUsb = 9 };

class MDataLink {
public:
    virtual ~MDataLink() = default;
    virtual int32_t State() = 0;
    virtual int32_t Type() = 0;
    // The link failed: its state becomes failed.
    virtual void Fail() = 0;
    // A user wants the link open, and lets go of it again: a link that is
    // opened on demand opens for its first user and closes after its last
    // (its state says when it is open). 1 when the hold was taken.
    virtual int32_t Hold() { return 1; }
    virtual void LetGo() {}
};

// The desktop's own network as a data link: it reports itself opened as
// long as nobody closed or failed it. Its type is an internal modem's
// unless told otherwise.
class CDesktopDataLink : public CBase, public MDataLink {
public:
    explicit CDesktopDataLink(int32_t aType = ELinkGprsInternal) : iType(aType) {}
    int32_t State() override { return iState; }
    int32_t Type() override { return iType; }
    void Fail() override { iState = ELinkFailed; }
    void SetState(int32_t aState) { iState = aState; }

private:
    int32_t iType;
    int32_t iState = ELinkOpened;
};

class CDataConnection : public CBase {
public:
    explicit CDataConnection(MDataLink* aLink) : iLink(aLink) {}

    MDataLink* Link() const { return iLink; }
    // The link it stands for from now on (null: none; a request that still
    // names the connection then finds no link).
    void SetLink(MDataLink* aLink) { iLink = aLink; }
    // The link's type (0 without a link) and state (invalid without one).
    int32_t GetType() const { return iLink ? iLink->Type() : 0; }
    int32_t LinkState() const { return iLink ? iLink->State() : ELinkInvalid; }
    // 1 opened, 0 failed, 2 pending.
    int32_t Open();
    // The connection's first hold holds its link, its last release lets
    // go of it.
    void Release();
    int32_t Holds() const { return iHolds; }

    int32_t FailureCount() const { return iFailures; }
    // An exchange over the link worked.
    void ClearFailures() { iFailures = 0; }
    // A failure of the link itself (no connection to a host, the link
    // broke); aReason is kept for the connection control.
    void ReportFailure(int32_t aReason) {
        ++iFailures;
        iLastReason = aReason;
    }
    int32_t LastFailureReason() const { return iLastReason; }

private:
    MDataLink* iLink;
    int32_t iHolds = 0;
    int32_t iFailures = 0;
    int32_t iLastReason = 0;
};

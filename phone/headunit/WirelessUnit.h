// The link to a car head unit over a serial channel: the unit's first
// message says which of the two protocols it speaks (an AT-style text
// protocol, or a byte-framed one after a text handshake); the link makes
// the matching protocol object, lets it run and drops it when the unit goes
// away. Both protocols serve a table of numbered services that the owner
// builds: the unit subscribes to services, reports values for some and
// receives values for others.
//
// A head unit is an unchecked peer. What it can do to the navigator is
// bounded here: every buffer has a fixed size (input beyond it is thrown
// away), every length it announces is checked against what arrived, and it
// reaches the owner only through the service numbers of the table.
#pragma once
#include <cstdint>

#include "foundation/active/Errors.h"

class COSALActiveScheduler;

namespace platform {
class CSerialLink;
}

namespace bluetooth_interface {

class IHeadSet;

// One entry of a service table.
struct TWirelessService {
    int32_t iId = 0;          // the service number
    uint8_t iSupported = 0;   // 1 when the navigator offers the service
    uint8_t iActive = 0;      // subscribed (text protocol) or available (framed protocol)
    uint8_t iNotified = 0;    // the owner was told of the subscription (framed protocol)
    int32_t iValue = 0;       // last value sent for the service
    int32_t iDataLength = 0;  // fixed data that goes with the service
    uint8_t* iData = nullptr; // owned

    TWirelessService() = default;
    ~TWirelessService();
    TWirelessService(const TWirelessService&) = delete;
    TWirelessService& operator=(const TWirelessService&) = delete;
    // Copies aData (owned from then on); KErrNoMemory when it cannot.
    int32_t SetData(const uint8_t* aData, int32_t aLength);
    // A new entry with the same number, flags, value and a copy of the
    // data; null when memory runs out.
    TWirelessService* Copy() const;
};

// The copy of the entry numbered aId from a table of aCount entries; null
// when the table has no such entry or memory runs out.
TWirelessService* CopyServiceEntry(const TWirelessService* aTable, int32_t aCount, int32_t aId);

// What the application around the head-unit link gives it.
class MHeadUnitHost {
public:
    virtual ~MHeadUnitHost() = default;
    // Where the unit's serial channel is reached (see platform/SerialLink.h);
    // 0 when no unit is paired, else 1 with aOut filled.
    virtual int32_t UnitEndpoint(char* aOut, int32_t aSize) { return 0; }
    // The headset link, null when there is none.
    virtual IHeadSet* HeadSet() { return nullptr; }
    virtual COSALActiveScheduler* Scheduler() { return nullptr; }
    // 2 when traffic keeps to the left where the car is, else 1.
    virtual int32_t DrivingSide() { return 1; }
    // A diagnostic line (without its line end).
    virtual void Diagnostic(const char* aLine) {}
};

// The link's and the protocols' reports to their owner.
class MCallbackBase {
public:
    // Events of OnLinkEvent.
    static constexpr int32_t KEventRefused = 0;      // the unit's call was refused
    static constexpr int32_t KEventNotCarried = 1;   // a command was not carried
    static constexpr int32_t KEventConnected = 2;    // text: the unit's version text
    static constexpr int32_t KEventFramedUnit = 3;   // a unit of the framed protocol was recognised
    static constexpr int32_t KEventLinkDown = 4;
    static constexpr int32_t KEventValueNotSent = 5;
    // Kinds of OnUnitValue.
    static constexpr int32_t KKindSubscribed = 0;
    static constexpr int32_t KKindValue = 1;

    virtual ~MCallbackBase() = default;
    virtual void OnLinkEvent(int32_t aEvent, const uint8_t* aText, int32_t aLength) = 0;
    virtual void OnUnitValue(int32_t aKind, int32_t aService, const uint8_t* aText, int32_t aLength) = 0;
    virtual void OnDiagnostic(const char* aLine) {}
};

// The serial channel to the head unit.
class CWirelessUnitChannel {
public:
    static constexpr int32_t KMaxRead = 128;

    virtual ~CWirelessUnitChannel();
    // 1 success.
    virtual int32_t Attach(MHeadUnitHost* aHost);
    // 1 success (the connection may still be under way), 0 when the unit
    // cannot be reached.
    virtual int32_t Open();
    // Bytes read (at most aMax, at most KMaxRead), KErrChannelDiscard to
    // throw away what was buffered, KErrChannelFailed when the connection
    // failed.
    virtual int32_t Read(uint8_t* aBuffer, int32_t aMax);
    // Bytes taken, KErrChannelRestart, or KErrChannelFailed.
    virtual int32_t Write(const uint8_t* aBytes, int32_t aLength);
    virtual void Close();

private:
    MHeadUnitHost* iHost = nullptr;
    platform::CSerialLink* iLink = nullptr;
};

// A protocol object of the link.
class CInterfaceProtocolAPI {
public:
    static constexpr int32_t KBufferSize = 1024;

    virtual ~CInterfaceProtocolAPI() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Poll() = 0;
    virtual int32_t IsActive() = 0;
    virtual void Send(int32_t aService, const uint8_t* aText, int32_t aLength) = 0;

    // The unit's first bytes, which the link read to recognise the
    // protocol: Start takes them as the start of the input, so that a unit
    // that sends its first message once is answered.
    void SetFirstBytes(const uint8_t* aBytes, int32_t aLength);

    MCallbackBase* iCallback = nullptr;
    CWirelessUnitChannel* iChannel = nullptr;

protected:
    // Copies of the entries numbered aFirst to aFirst + aN - 1 of the table
    // into aEntries (null where the table has none): 0, or KErrNoMemory.
    static int32_t CopyEntries(const TWirelessService* aTable, int32_t aCount, int32_t aFirst, TWirelessService** aEntries,
                               int32_t aN);
    static void DeleteEntries(TWirelessService** aEntries, int32_t aN);
    // Moves the first bytes into aBuffer after aLength bytes (bounded by
    // KBufferSize).
    void TakeFirstBytes(uint8_t* aBuffer, int32_t& aLength);
    // Appends what the channel read to aBuffer, emptying it first when the
    // bytes would not fit.
    static void Append(uint8_t* aBuffer, int32_t& aLength, const uint8_t* aBytes, int32_t aCount);
    // Writes aBuffer's bytes; what the channel took leaves it. The channel's
    // answer when it refused (KErrChannelFailed, KErrChannelRestart), else 0.
    int32_t WriteOut(uint8_t* aBuffer, int32_t& aLength);
    void Diagnostic(const char* aLine) {
        if (iCallback) iCallback->OnDiagnostic(aLine);
    }

private:
    uint8_t iFirst[KBufferSize] = {};
    int32_t iFirstLength = 0;
};

// The AT-style text protocol: the unit calls with "ATD*PELMAR,<version>",
// subscribes to services with AT+CSERVICE and reports values with
// AT+CVALUE; the navigator keeps the link alive with AT+CALIVE.
class CPelmarProtocolAPI : public CInterfaceProtocolAPI {
public:
    static constexpr int32_t KServices = 7;          // services 0 to 6
    static constexpr int32_t KHighestVersion = 101;
    static constexpr int32_t KKeepAliveMs = 8999;
    static constexpr int32_t KKeepAliveWrap = 200;
    enum { KClosed = 0, KWaiting = 1, KConnected = 2 };

    // Null when memory runs out.
    static CPelmarProtocolAPI* New(const TWirelessService* aTable, int32_t aCount);
    ~CPelmarProtocolAPI() override;

    void Start() override;
    void Stop() override;
    void Poll() override;
    int32_t IsActive() override { return iState != KClosed ? 1 : 0; }
    void Send(int32_t aService, const uint8_t* aText, int32_t aLength) override;

    int32_t State() const { return iState; }
    const TWirelessService* Service(int32_t aId) const {
        return aId >= 0 && aId < KServices ? iServices[aId] : nullptr;
    }

private:
    CPelmarProtocolAPI() = default;
    void Reset();
    void Read();
    void HandleLine(const char* aLine, int32_t aLength);
    void Subscribe(int32_t aService, const char* aLine);
    // Queues aText and writes what the channel takes; 0, or KErrOverflow
    // when it did not fit (the protocol then starts over waiting).
    int32_t Output(const char* aText, int32_t aLength);
    int32_t Output(const char* aText);
    void WritePending();

    TWirelessService* iServices[KServices] = {};
    int32_t iState = KClosed;
    uint8_t iInput[KBufferSize] = {};
    int32_t iInputLength = 0;
    uint8_t iOutput[KBufferSize] = {};
    int32_t iOutputLength = 0;
    int64_t iActivityTime = 0;
};

// The link itself.
class CWirelessUnitLink {
public:
    enum { KKindPelmar = 0, KKindHarvenik = 1, KKindNone = 2 };
    static constexpr int32_t KRetryMs = 20000;
    static constexpr int32_t KBufferSize = 1024;

    CWirelessUnitLink() = default;
    ~CWirelessUnitLink();
    CWirelessUnitLink(const CWirelessUnitLink&) = delete;
    CWirelessUnitLink& operator=(const CWirelessUnitLink&) = delete;

    // 0; KErrNoMemory; KErrBadInput when the channel refused to attach.
    // A count whose low byte is 0 leaves the link without a table. The
    // channel is the platform's unless one is given (owned from then on).
    int32_t Open(MHeadUnitHost* aHost, MCallbackBase* aCallback, const TWirelessService* aTable, int32_t aCount,
                 CWirelessUnitChannel* aChannel = nullptr);
    void Start();
    void Close();
    void Poll();
    void SendRequest();
    void SetVolume(int32_t aStep);

    int32_t Kind() const { return iKind; }
    int32_t IsPortOpen() const { return iPortOpen; }
    CInterfaceProtocolAPI* Protocol() const { return iProtocol; }

private:
    void Recognise();
    void DropProtocol();

    MCallbackBase* iCallback = nullptr;
    CWirelessUnitChannel* iChannel = nullptr;
    MHeadUnitHost* iHost = nullptr;
    CInterfaceProtocolAPI* iProtocol = nullptr;
    const TWirelessService* iTable = nullptr;
    int32_t iCount = 0;
    int32_t iPortOpen = 0;
    int32_t iKind = KKindNone;
    uint8_t* iBuffer = nullptr;
    int32_t iFill = 0;
    int64_t iTimer = 0;
};

} // namespace bluetooth_interface

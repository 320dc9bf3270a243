// The hardware monitor: owns the data links attached to the unit and polls a
// short list of small monitors once a second (the ambient light sensor for
// automatic night colours and brightness, the headlights signal, the FM
// transmitter and the clock). It also answers the modem identity, fixed in
// the desktop build.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"

class CSerialStream;
class MSettingsAccess;

// A data link that a unit may have attached. The connection-control
// manager opens and closes it; the monitor reads these three marks.
class CAttachedConnection : public CBase {
public:
    enum EKind : int32_t {
        ETmcUsb, ETmcSerial, ETmcDock, EGprsExternalUsb, EGprsExternalSerial, EGprsInternal, EBtPhone,
        EKindCount
    };
    explicit CAttachedConnection(int32_t aKind) : iKind(aKind) {}
    int32_t iKind;
    int32_t iOpenCount = 0;  // positive while someone holds the link open
    int32_t iAttached = 0;   // the link's hardware is present
    int32_t iUsed = 0;       // set when first opened; cleared by ClearUsedMarks
};

// The timing of a GPRS link coming up. Times are milliseconds of the
// process clock, 0 when not set.
class CGPRSEngineConnection : public CAttachedConnection {
public:
    using CAttachedConnection::CAttachedConnection;
    void MarkStarting();
    void MarkUp();
    void MarkLink(int32_t aUp) { aUp ? MarkUp() : MarkStarting(); }
    // 0 idle; while starting 1 (up to 3 s), 2 (up to 4 s), then 3; with the
    // link up 3 for 3 s, then 0.
    int32_t LinkPhase() const;
    int32_t LinkState() const;  // 0..3
    int32_t IsUp() const { return LinkPhase() != 0; }
    int32_t LinkStateFlag() const { return LinkState() == 2 ? 4 : 0; }
    int32_t RestartLink();  // 1 when the link was restarted
    // Two values the connection status evaluator keeps on the internal modem.
    int32_t Value1() const { return iValue1; }
    void SetValue1(int32_t aValue) { iValue1 = aValue; }
    int32_t Value2() const { return iValue2; }
    void SetValue2(int32_t aValue) { iValue2 = aValue; }

    int64_t iStartTime = 0;
    int64_t iUpTime = 0;
    int32_t iValue1 = 0;
    int32_t iValue2 = 0;
};

// What the monitor and its elements ask of the environment.
class MHardwareMonitorEnvironment {
public:
    virtual ~MHardwareMonitorEnvironment() = default;
    virtual MSettingsAccess* Settings() = 0;  // null until the settings exist
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    virtual int32_t IsDisplayDimmed() = 0;    // the power manager's IsDimmed
    virtual int32_t MusicServerState() = 0;   // -1 without a music server
    virtual int32_t CurrentScreenId() = 0;    // -1 without a screen
    // The car-stereo link reports the headlights on (signal and state flags).
    virtual int32_t AreHeadlightsOn() = 0;
    virtual void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) = 0;
    virtual void LanguageText(int32_t aStringId, Tdes& aOut) = 0;
    virtual void RelayoutCurrentIfLocked() = 0;
    // The link of that kind as the connection-control manager builds it;
    // null gives a plain link that is never opened.
    virtual CAttachedConnection* CreateConnection(int32_t aKind) { return nullptr; }
};

class CHardwareMonitorElement : public CBase {
public:
    explicit CHardwareMonitorElement(MHardwareMonitorEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    virtual void Check() = 0;
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
protected:
    MHardwareMonitorEnvironment* iEnvironment;
};

class CLightSensorMonitor : public CHardwareMonitorElement {
public:
    explicit CLightSensorMonitor(MHardwareMonitorEnvironment* aEnvironment);
    void Check() override;
    void Resume() override;
    void Remember();

    int32_t iSmoothed = -1;   // light level in tenths
    int32_t iQuantised = -1;
    int32_t iLastDockType = 0;
    int32_t iRememberedNight = 0;
    int32_t iUndockedChecks = -1;
};

class CRadioTransmitterMonitor : public CHardwareMonitorElement {
public:
    explicit CRadioTransmitterMonitor(MHardwareMonitorEnvironment* aEnvironment) : CHardwareMonitorElement(aEnvironment) {}
    void Check() override;
    void Suspend() override;
    void Resume() override;
    void Apply();

    int32_t iCountdown = 0;
    int32_t iAvailable = 0;
};

class CClockMonitor : public CHardwareMonitorElement {
public:
    explicit CClockMonitor(MHardwareMonitorEnvironment* aEnvironment);
    void Check() override;
    void Resume() override { iConfirmed = 0; }

    int32_t iConfirmed = 0;
    uint32_t iStartSeconds = 0;
};

class CHeadlightsMonitor : public CHardwareMonitorElement {
public:
    using CHardwareMonitorElement::CHardwareMonitorElement;
    void Check() override;
};

class CHardwareMonitor : public COSALActive {
public:
    static constexpr int32_t KMaxElements = 15;

    // Leaves with -1 without an environment, -4 when memory runs out.
    explicit CHardwareMonitor(MHardwareMonitorEnvironment* aEnvironment);
    ~CHardwareMonitor() override;

    Tptr Name() const override { return Tptr("CHardwareMonitor"); }
    void DoCancel() override {}
    void RunL() override;

    void SuspendElements();
    int32_t ElementCount() const { return iElementCount; }
    CHardwareMonitorElement* Element(int32_t aIndex) const { return iElements[aIndex]; }
    CAttachedConnection& Connection(int32_t aKind) { return *iConnections[aKind]; }

    int32_t IsTmcReceiverAttached() const;
    int32_t IsTmcReceiverPresent() const;
    int32_t IsExternalGprsOpen() const;
    int32_t IsExternalGprsAttached() const;
    int32_t WasExternalGprsUsed() const;
    int32_t IsGprsAvailable() const;
    // Mobile data switched on or off: the internal modem's data link is
    // opened (used from then on, its start timed) or closed. 1 when the link
    // changed state.
    int32_t SetDataConnection(int32_t aOn);
    int32_t WasAnyConnectionUsed() const;
    void ClearUsedMarks();
    void SerializeUsedMarks(CSerialStream& aStream);

    Tptr GetImei() const;
    Tptr GetImsi() const;
    Tptr GetIccid() const;
    static Tptr GetHomeNetworkCode() { return Tptr("20404"); }
    static Tptr GetIpAddress() { return Tptr("1.3.3.7"); }
    static Tptr GetServiceDomain();
    static int32_t ModemErrorCode() { return 0x0FFFFFFF; }

private:
    void AddElement(CHardwareMonitorElement* aElement);
    void Release();

    MHardwareMonitorEnvironment* iEnvironment;
    CAttachedConnection* iConnections[CAttachedConnection::EKindCount] = {};
    int32_t iElementCount = 0;
    CHardwareMonitorElement* iElements[KMaxElements] = {};
    int32_t iOwned[KMaxElements] = {};
    int32_t iAdded = 0;
};

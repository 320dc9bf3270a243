#include "device/HardwareMonitor.h"

#include <cstdlib>

#include "device/PDDevice.h"
#include "device/services/SettingsAccess.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/text/TextUtil.h"
#include "foundation/time/WallClock.h"

namespace {

// Settings words the monitors read.
enum : int32_t {
    KWordHeadlightsNight = 378,
    KWordAutoNight = 379,
    KWordBrightnessOption = 380,
    KWordBacklightFromSensor = 381,
    KWordNightColours = 386,
    KWordFlightMode = 390,
    KWordMusicScreens = 679,
    KWordTransmitterFrequency = 793,  // 100 kHz
    KWordTransmitterOn = 794,
    KWordDayBacklight = 801,
    KWordNightBacklight = 802,
    KWordSensorBacklight = 803,
};

constexpr int32_t KFeatureMusicFiles = 42;
constexpr int32_t KFeatureMusicIpod = 43;
constexpr int32_t KFeatureSunPrediction = 126;
constexpr int32_t KFeatureBuiltInModem = 181;
constexpr int32_t KFeatureExternalModem = 183;

constexpr int32_t KScreenBacklightOff = 19;

} // namespace

// ---- GPRS link timing -------------------------------------------------------

void CGPRSEngineConnection::MarkStarting() {
    if (iStartTime == 0) {
        iStartTime = TickCountMs();
        iUpTime = 0;
    }
}

void CGPRSEngineConnection::MarkUp() {
    if (iStartTime != 0) {
        iStartTime = 0;
        iUpTime = TickCountMs();
    }
}

int32_t CGPRSEngineConnection::LinkPhase() const {
    const int64_t now = TickCountMs();
    if (iUpTime != 0) return (now - iUpTime) / 1000 <= 3 ? 3 : 0;
    if (iStartTime == 0) return 0;
    const int64_t seconds = (now - iStartTime) / 1000;
    if (seconds <= 3) return 1;
    if (seconds <= 4) return 2;
    return 3;
}

int32_t CGPRSEngineConnection::LinkState() const {
    const int32_t phase = LinkPhase();
    if (iUpTime != 0) return phase != 0 ? 3 : 0;
    if (phase != 3) return 0;
    return (TickCountMs() - iStartTime) / 1000 > 12 ? 2 : 1;
}

int32_t CGPRSEngineConnection::RestartLink() {
    if (LinkPhase() == 0) return 0;
    iStartTime = TickCountMs();
    iUpTime = 0;
    return 1;
}

// ---- light sensor -------------------------------------------------------------

CLightSensorMonitor::CLightSensorMonitor(MHardwareMonitorEnvironment* aEnvironment)
    : CHardwareMonitorElement(aEnvironment) {
    MSettingsAccess* settings = aEnvironment->Settings();
    if (CPDDevice::Instance().Dock().HasDock() && settings) iRememberedNight = settings->Word(KWordNightColours);
}

void CLightSensorMonitor::Remember() {
    MSettingsAccess* settings = iEnvironment->Settings();
    if (!settings) return;
    iRememberedNight = settings->Word(KWordNightColours);
    iQuantised = settings->Word(iRememberedNight ? KWordNightBacklight : KWordDayBacklight);
}

void CLightSensorMonitor::Resume() { CPDDevice::Instance().Backlight().Resume(); }

void CLightSensorMonitor::Check() {
    MSettingsAccess* settings = iEnvironment->Settings();
    if (!settings || iEnvironment->IsDisplayDimmed()) return;
    const int32_t screen = iEnvironment->CurrentScreenId();
    if (iEnvironment->IsFeatureEnabled(KFeatureMusicFiles) || iEnvironment->IsFeatureEnabled(KFeatureMusicIpod)) {
        const int32_t state = iEnvironment->MusicServerState();
        if (state >= 0) {
            const int32_t mask = settings->Word(KWordMusicScreens);
            const int32_t selected = state == 1 ? (mask & 2) : (mask & 1);
            if (selected && screen >= 149 && screen <= 151) return;
        }
    }
    CPDDevice& device = CPDDevice::Instance();
    if (!device.Backlight().IsSwitchedOn() || screen == KScreenBacklightOff) return;

    // A unit taken out of its dock gets the user's own night-colour choice
    // back, but only once it has stayed out for a few seconds.
    MDock& dock = device.Dock();
    const int32_t dockType = dock.Type();
    if (dockType == 0 && dock.HasDock()) {
        if (iUndockedChecks < 6) ++iUndockedChecks;
        if (iLastDockType != 0) {
            if (iUndockedChecks > 5) {
                settings->SetWord(KWordNightColours, iRememberedNight);
                settings->SetNightMode(iRememberedNight);
                iLastDockType = 0;
            }
            return;
        }
        Remember();
        return;
    }
    iUndockedChecks = 0;
    if (dockType != iLastDockType) {
        Remember();
        iLastDockType = dockType;
    }

    if (iRememberedNight) return;
    const int32_t autoNight = settings->Word(KWordAutoNight);
    const int32_t fromSensor = settings->Word(KWordBacklightFromSensor);
    if (!autoNight && !fromSensor) return;

    const int32_t sample = device.LightSensorMgr().Level() * 10;
    iSmoothed = iSmoothed == -1 ? sample : (9 * iSmoothed + sample) / 10;
    const int32_t level = iSmoothed / 10;

    if (autoNight && settings->Word(KWordBrightnessOption) == 0) {
        // Two thresholds, so that a level near one of them does not flicker.
        const int32_t night = settings->Word(KWordNightColours);
        if ((!night && level < 26) || (night && level > 34)) settings->ToggleNightMode();
    }
    if (fromSensor) {
        if (iQuantised == -1 || std::abs(level - iQuantised) >= 12) iQuantised = ((level + 4) / 8) * 8;
        int32_t x = iQuantised + 2;
        x = x < 26 ? 26 : x > 74 ? 74 : x;
        const int32_t day = settings->Word(KWordDayBacklight);
        const int32_t night = settings->Word(KWordNightBacklight);
        settings->SetWord(KWordSensorBacklight, night + (day - night) * (x - 26) / 48);
        settings->ApplyBacklight();
    }
}

// ---- headlights -------------------------------------------------------------

void CHeadlightsMonitor::Check() {
    MSettingsAccess* settings = iEnvironment->Settings();
    if (!settings || !settings->Word(KWordHeadlightsNight)) return;
    const int32_t night = settings->Word(KWordNightColours);
    const int32_t lightsOn = iEnvironment->AreHeadlightsOn();
    if ((lightsOn && !night) || (!lightsOn && night)) settings->ToggleNightMode();
}

// ---- radio transmitter ------------------------------------------------------

void CRadioTransmitterMonitor::Resume() {
    iCountdown = 10;
    iAvailable = CPDDevice::Instance().RadioTransmitter().IsAvailable();
    Apply();
}

void CRadioTransmitterMonitor::Suspend() { CPDDevice::Instance().RadioTransmitter().SwitchOff(); }

void CRadioTransmitterMonitor::Apply() {
    MRadioTransmitter& transmitter = CPDDevice::Instance().RadioTransmitter();
    if (!transmitter.IsAvailable()) return;
    MSettingsAccess* settings = iEnvironment->Settings();
    if (!settings || settings->Word(KWordTransmitterOn) == 0 || settings->Word(KWordFlightMode)) {
        transmitter.SwitchOff();
        return;
    }
    const int32_t frequency = settings->Word(KWordTransmitterFrequency);
    transmitter.SetFrequency(frequency);
    transmitter.iFrequency = frequency;
    transmitter.SwitchOn();
}

void CRadioTransmitterMonitor::Check() {
    MRadioTransmitter& transmitter = CPDDevice::Instance().RadioTransmitter();
    const int32_t available = transmitter.IsAvailable();
    const int32_t changed = available != iAvailable;
    if (changed) {
        iAvailable = available;
        Apply();
    }
    --iCountdown;
    const int32_t becameAvailable = changed && available;
    if (becameAvailable || (available && iCountdown == 0)) {
        iCountdown = 0;
        MSettingsAccess* settings = iEnvironment->Settings();
        const int32_t on = settings ? settings->Word(KWordTransmitterOn) : 0;
        const int32_t flight = settings ? settings->Word(KWordFlightMode) : 0;
        Tbuf<256> text;
        Tbuf<256> value;
        Tbuf<256> pattern;
        if (on && !flight) {
            Tbuf<64> unit;
            iEnvironment->LanguageText(3279, unit);
            const int32_t frequency = settings->Word(KWordTransmitterFrequency);
            value.Format("%d.%d %s", frequency / 10, frequency % 10, unit.CStr());
            iEnvironment->LanguageText(3281, pattern);
            FillText(pattern, value, text);
        } else if (flight) {
            iEnvironment->LanguageText(3277, value);
            iEnvironment->LanguageText(4162, pattern);
            FillText(pattern, value, text);
        } else if (!transmitter.CachedIsBuiltIn()) {
            iEnvironment->LanguageText(3282, text);
        }
        if (text.ByteLength() > 0) iEnvironment->ShowFlashMessage(text, 1500, 496, 25);
    }
    if (changed) iEnvironment->RelayoutCurrentIfLocked();
}

// ---- clock ------------------------------------------------------------------

CClockMonitor::CClockMonitor(MHardwareMonitorEnvironment* aEnvironment)
    : CHardwareMonitorElement(aEnvironment), iStartSeconds(SystemSeconds()) {}

void CClockMonitor::Check() {
    if (iConfirmed) return;
    const uint32_t now = SystemSeconds();
    if (now <= iStartSeconds) return;
    TDateTime sample;
    SecondsToDateTime(now, sample);
    ClockFeedGpsTime(sample, 1);
    TDateTime reading;
    const int32_t quality = GetClockDateTime(reading, 0);
    if (quality == 2) return;
    iConfirmed = (quality == 5 || quality == 6) ? 1 : 0;
}

// ---- the monitor ------------------------------------------------------------

CHardwareMonitor::CHardwareMonitor(MHardwareMonitorEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    if (!aEnvironment) Leave(KErrNotFound);
    for (int32_t kind = 0; kind < CAttachedConnection::EKindCount; ++kind) {
        CAttachedConnection* connection = aEnvironment->CreateConnection(kind);
        if (!connection) {
            const bool gprs = kind == CAttachedConnection::EGprsExternalUsb ||
                              kind == CAttachedConnection::EGprsExternalSerial ||
                              kind == CAttachedConnection::EGprsInternal;
            connection = gprs ? new CGPRSEngineConnection(kind) : new CAttachedConnection(kind);
        }
        if (!connection) {
            Release();
            LeaveNoMemory();
        }
        iConnections[kind] = connection;
    }
    if (!aEnvironment->IsFeatureEnabled(KFeatureSunPrediction)) AddElement(new CLightSensorMonitor(aEnvironment));
    AddElement(new CClockMonitor(aEnvironment));
    AddElement(new CHeadlightsMonitor(aEnvironment));
    CRadioTransmitterMonitor* radio = new CRadioTransmitterMonitor(aEnvironment);
    AddElement(radio);
    radio->Resume();
    if (iElementCount > 0 && ActiveScheduler()) {
        iAdded = ActiveScheduler()->Add(this);
        After(0);
    }
}

void CHardwareMonitor::AddElement(CHardwareMonitorElement* aElement) {
    if (!aElement) {
        Release();
        LeaveNoMemory();
    }
    if (iElementCount >= KMaxElements) {
        delete aElement;
        return;
    }
    iElements[iElementCount] = aElement;
    iOwned[iElementCount] = 1;
    ++iElementCount;
}

void CHardwareMonitor::Release() {
    for (int32_t i = 0; i < iElementCount; ++i) {
        if (iOwned[i]) delete iElements[i];
        iElements[i] = nullptr;
    }
    iElementCount = 0;
    for (int32_t kind = CAttachedConnection::EKindCount - 1; kind >= 0; --kind) {
        delete iConnections[kind];
        iConnections[kind] = nullptr;
    }
}

CHardwareMonitor::~CHardwareMonitor() {
    if (iAdded && iScheduler) iScheduler->Remove(this);
    Release();
}

void CHardwareMonitor::RunL() {
    After(1000);  // first, so that a failing element cannot stop the checks
    for (int32_t i = 0; i < iElementCount; ++i) iElements[i]->Check();
}

void CHardwareMonitor::SuspendElements() {
    for (int32_t i = 0; i < iElementCount; ++i) iElements[i]->Suspend();
}

int32_t CHardwareMonitor::IsTmcReceiverAttached() const {
    for (int32_t k = CAttachedConnection::ETmcUsb; k <= CAttachedConnection::ETmcDock; ++k)
        if (iConnections[k]->iOpenCount > 0) return 1;
    return 0;
}

int32_t CHardwareMonitor::IsTmcReceiverPresent() const {
    for (int32_t k = CAttachedConnection::ETmcUsb; k <= CAttachedConnection::ETmcDock; ++k)
        if (iConnections[k]->iAttached) return 1;
    return 0;
}

int32_t CHardwareMonitor::IsExternalGprsOpen() const {
    return iConnections[CAttachedConnection::EGprsExternalUsb]->iOpenCount > 0 ||
           iConnections[CAttachedConnection::EGprsExternalSerial]->iOpenCount > 0;
}

int32_t CHardwareMonitor::IsExternalGprsAttached() const {
    return iConnections[CAttachedConnection::EGprsExternalUsb]->iAttached ||
           iConnections[CAttachedConnection::EGprsExternalSerial]->iAttached;
}

int32_t CHardwareMonitor::WasExternalGprsUsed() const {
    return iConnections[CAttachedConnection::EGprsExternalUsb]->iUsed ||
           iConnections[CAttachedConnection::EGprsExternalSerial]->iUsed;
}

int32_t CHardwareMonitor::SetDataConnection(int32_t aOn) {
    CAttachedConnection& link = *iConnections[CAttachedConnection::EGprsInternal];
    auto* timed = dynamic_cast<CGPRSEngineConnection*>(&link);
    const bool open = link.iOpenCount > 0;
    if (aOn && !open) {
        link.iOpenCount = 1;
        link.iUsed = 1;
        if (timed) timed->MarkStarting();
        return 1;
    }
    if (!aOn && open) {
        link.iOpenCount = 0;
        if (timed) timed->iStartTime = timed->iUpTime = 0;
        return 1;
    }
    return 0;
}

int32_t CHardwareMonitor::IsGprsAvailable() const {
    return iEnvironment->IsFeatureEnabled(KFeatureBuiltInModem) || IsExternalGprsOpen();
}

int32_t CHardwareMonitor::WasAnyConnectionUsed() const {
    for (auto* connection : iConnections)
        if (connection->iUsed) return 1;
    return 0;
}

void CHardwareMonitor::ClearUsedMarks() {
    for (auto* connection : iConnections) connection->iUsed = 0;
}

void CHardwareMonitor::SerializeUsedMarks(CSerialStream& aStream) {
    int32_t count = CAttachedConnection::EKindCount;
    aStream.Int(count);
    if (aStream.IsWriting()) {
        for (auto* connection : iConnections) aStream.Int(connection->iUsed);
        return;
    }
    // Marks of links a later version knows are read and dropped.
    for (int32_t i = 0; i < count && aStream.Error() == 0; ++i) {
        int32_t used = 0;
        aStream.Int(used);
        if (i < CAttachedConnection::EKindCount && aStream.Error() == 0) iConnections[i]->iUsed = used;
    }
}

Tptr CHardwareMonitor::GetImei() const {
    return iEnvironment->IsFeatureEnabled(KFeatureExternalModem) ? Tptr("356938035643809") : Tptr("490154203237518");
}

Tptr CHardwareMonitor::GetImsi() const { return Tptr("204040000000017"); }

Tptr CHardwareMonitor::GetIccid() const {
    return iEnvironment->IsFeatureEnabled(KFeatureExternalModem) ? Tptr("8931040000000000024")
                                                                  : Tptr("8931040000000000016");
}

Tptr CHardwareMonitor::GetServiceDomain() { return Tptr("push.navigator.invalid"); }

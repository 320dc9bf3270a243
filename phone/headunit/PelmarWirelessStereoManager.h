// The link to a car head unit reached over a Bluetooth serial port: the
// manager owns the table of the services the navigator offers the unit,
// starts and stops the link, polls it every 500 ms, and records what the
// unit reports: the link up, the services it subscribed to, its headlight
// state. When the unit takes over the phone audio the headset link is
// steered to it. The rest of the system sends the navigator's volume (a
// step 0 to 15, at most one every 2 seconds) and a request to the unit.
//
// What a unit can do to the navigator: switch the night colours through
// its headlight state (read by the headlight monitor, and only while the
// night colours follow the headlights), take the phone audio (the headset
// link then gives its audio up), receive the volume, the driving side and
// requests. Nothing else it sends reaches the application.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "phone/headunit/WirelessUnit.h"

namespace bluetooth_interface {

class CPelmarWirelessStereoManager : public COSALActive, public MCallbackBase {
public:
    static constexpr int32_t KServiceCount = 7;
    static constexpr int32_t KPollMs = 500;
    static constexpr int32_t KVolumeGapMs = 2000;
    static constexpr int32_t KHeadsetRestartMs = 5000;
    static constexpr uint8_t KInitialVolumeStep = 7;

    explicit CPelmarWirelessStereoManager(MHeadUnitHost& aHost) : iHost(aHost) {}
    ~CPelmarWirelessStereoManager() override;

    // Builds the service table and opens the link: 0, KErrBadInput when
    // the link refused to open, KErrNoMemory. A channel of one's own may be
    // given (owned from then on; the platform's otherwise).
    int32_t Construct(CWirelessUnitChannel* aChannel = nullptr);
    void Start();
    void Stop();
    void SetVolume(int32_t aPercent);
    void SendRequest();

    // COSALActive
    Tptr Name() const override;
    void DoCancel() override { Stop(); }
    void RunL() override;

    // MCallbackBase
    void OnLinkEvent(int32_t aEvent, const uint8_t* aText, int32_t aLength) override;
    void OnUnitValue(int32_t aKind, int32_t aService, const uint8_t* aText, int32_t aLength) override;
    void OnDiagnostic(const char* aLine) override { iHost.Diagnostic(aLine); }

    int32_t IsConfigured() const { return iConfigured; }
    int32_t IsRunning() const { return iRunning; }
    int32_t IsUnitLinkUp() const { return iUnitLinkUp; }
    int32_t IsPhoneAudioOnUnit() const { return iPhoneAudioOnUnit; }
    int32_t HeadlightsSubscribed() const { return iService1; }
    int32_t HeadlightsOn() const { return iService1Value; }
    int32_t RequestSubscribed() const { return iService2; }
    int32_t VolumeSubscribed() const { return iService3; }
    const TWirelessService* ServiceTable() const { return iTable; }
    CWirelessUnitLink* Link() const { return iLink; }

private:
    void ClearServiceFlags();

    MHeadUnitHost& iHost;
    int32_t iConfigured = 0;
    int32_t iRunning = 0;
    CWirelessUnitLink* iLink = nullptr;
    TWirelessService* iTable = nullptr;
    int32_t iUnitLinkUp = 0;
    int32_t iPhoneAudioOnUnit = 0;
    int32_t iService1 = 0;
    int32_t iService1Value = 0;
    int32_t iService2 = 0;
    int32_t iService3 = 0;
    int32_t iService4 = 0;
    int32_t iService5 = 0;
    int64_t iVolumeTime = 0;
    uint8_t iLastVolumeStep = KInitialVolumeStep;
    int64_t iLinkLostTime = 0;
};

} // namespace bluetooth_interface

// The car-stereo manager of the run and what it reads of the environment:
// made and completed at start-up, started once the settings are loaded
// when the paired hi-fi unit's record offers the serial-port service,
// stopped and ended at shut-down. The unit's channel is the hi-fi record's
// serial-port channel, reached as the debug settings' [BluetoothLinks]
// name it (see phone/at/BtSerialTransport.h), else over RFCOMM.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CGameEnvironment;

namespace bluetooth_interface {
class CPelmarWirelessStereoManager;
}

class CEnvironmentHeadUnit : public CBase {
public:
    static constexpr int32_t KHiFiRecord = 3;  // the settings' device record of the hi-fi unit

    explicit CEnvironmentHeadUnit(CGameEnvironment& aEnvironment);
    ~CEnvironmentHeadUnit() override;
    // Makes and completes the manager: 0, or the manager's error.
    int32_t Construct();
    // Starts the manager when the hi-fi record offers the serial-port service.
    void Start();
    void Stop();

    bluetooth_interface::CPelmarWirelessStereoManager* Manager() const { return iManager; }
    // What the application reads of the unit (0 without a manager).
    int32_t IsRunning() const;
    int32_t IsUnitLinkUp() const;
    int32_t AreHeadlightsOn() const;  // the unit reports its headlights and they are on
    void SetVolume(int32_t aPercent);

private:
    class THost;
    THost* iHost = nullptr;
    bluetooth_interface::CPelmarWirelessStereoManager* iManager = nullptr;
};

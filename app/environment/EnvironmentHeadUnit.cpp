/*
 * Connects the car-stereo manager to the running application. A private host object answers the
 * manager's questions from the settings, the phone, the GPS tracker and the map, while the outer
 * class forwards calls to the manager. The host asks the environment afresh at each question, so a
 * service that appears or goes away later is noticed. Until Construct has made the manager, Start,
 * Stop and SetVolume do nothing and the state queries give 0.
 */
#include "app/environment/EnvironmentHeadUnit.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Active.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "phone/headunit/PelmarWirelessStereoManager.h"
#include "tracking/GpsTracker.h"

class CEnvironmentHeadUnit::THost : public bluetooth_interface::MHeadUnitHost {
public:
    explicit THost(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

    // The hi-fi record's serial-port profile: its address and channel.
    const bluetooth_interface::CDeviceInfo* Unit(int32_t& aChannel) {
        CGameSettings* settings = iEnvironment.GetSettings();
        if (!settings) return nullptr;
        const bluetooth_interface::CDeviceInfo& record = settings->iDevices[KHiFiRecord];
        const int32_t profile = record.FindProfile(bluetooth_interface::KServiceSerialPort, -1);
        // Both an address and a serial-port profile are needed. aChannel is written only on
        // success, so callers set it beforehand.
        if (!record.HasAddress() || profile < 0) return nullptr;
        aChannel = record.Profile(profile).iChannel;
        return &record;
    }

    int32_t UnitEndpoint(char* aOut, int32_t aSize) override {
        int32_t channel = 0;
        const bluetooth_interface::CDeviceInfo* unit = Unit(channel);
        // Below two bytes there is no room for a character and its terminator; aOut is then left
        // untouched.
        if (!unit || aSize < 2) return 0;
        const char* address = unit->DiscoveryRecord().iAddress;
        // A configured endpoint wins. Otherwise address A with channel 3 becomes "rfcomm:A:3", cut
        // to fit aSize.
        if (!bluetooth_interface::ConfiguredLinkEndpoint(address, channel, aOut, aSize))
            std::snprintf(aOut, size_t(aSize), "rfcomm:%s:%d", address, int(channel));
        return aOut[0] ? 1 : 0;
    }
    bluetooth_interface::IHeadSet* HeadSet() override {
        CEnvironmentPhone* phone = iEnvironment.Phone();
        return phone ? phone->HeadSet() : nullptr;
    }
    COSALActiveScheduler* Scheduler() override { return ActiveScheduler(); }
    int32_t DrivingSide() override {
        CGpsTracker* tracker = iEnvironment.GetGpsTracker();
        CData* map = iEnvironment.GetMapData();
        if (!tracker || !map) return 1;
        // Without a valid fix the last known position decides.
        const TPoint& where = tracker->HasValidFix() ? tracker->GetDisplayPosition() : tracker->GetLastKnownPosition();
        // A zero in either coordinate counts as no position and gives 1, the same answer as
        // without a tracker or map.
        if (where.x == 0 || where.y == 0) return 1;
        return map->IsLeftHandTraffic(where) ? 2 : 1;
    }
    void Diagnostic(const char* aLine) override { std::fprintf(stderr, "%s\n", aLine); }

private:
    CGameEnvironment& iEnvironment;
};

CEnvironmentHeadUnit::CEnvironmentHeadUnit(CGameEnvironment& aEnvironment)
    : iHost(new (std::nothrow) THost(aEnvironment)) {}

CEnvironmentHeadUnit::~CEnvironmentHeadUnit() {
    // The manager was built on *iHost, so it goes first, while the host still exists.
    delete iManager;
    iManager = nullptr;
    delete iHost;
    iHost = nullptr;
}

int32_t CEnvironmentHeadUnit::Construct() {
    if (!iHost) return KErrNoMemory;
    iManager = new bluetooth_interface::CPelmarWirelessStereoManager(*iHost);  // CBase: null when memory runs out
    if (!iManager) return KErrNoMemory;
    return iManager->Construct();
}

void CEnvironmentHeadUnit::Start() {
    int32_t channel = 0;
    // Construct makes a manager only when iHost exists, so testing iManager also covers iHost.
    if (!iManager || !iHost->Unit(channel)) return;
    iHost->Diagnostic("headunit: starting the car-stereo link");
    iManager->Start();
}

void CEnvironmentHeadUnit::Stop() {
    if (iManager) iManager->Stop();
}

int32_t CEnvironmentHeadUnit::IsRunning() const { return iManager && iManager->IsRunning() ? 1 : 0; }
int32_t CEnvironmentHeadUnit::IsUnitLinkUp() const { return iManager && iManager->IsUnitLinkUp() ? 1 : 0; }
int32_t CEnvironmentHeadUnit::AreHeadlightsOn() const {
    // Headlights that are not subscribed count as off.
    return iManager && iManager->HeadlightsSubscribed() && iManager->HeadlightsOn() ? 1 : 0;
}
void CEnvironmentHeadUnit::SetVolume(int32_t aPercent) {
    if (iManager) iManager->SetVolume(aPercent);
}

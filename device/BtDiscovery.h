// The phone stack's search for Bluetooth devices as the screens see it: a
// discovery that reports the devices it finds to one callback as it finds
// them, and the Bluetooth manager's state. The desktop build has no
// Bluetooth: its discovery finds nothing and finishes at once. A host or a
// test installs another one.
#pragma once
#include <cstdint>

struct TBtDevice {
    char iName[64] = {};  // empty: the device did not say
    int32_t iType = 0;    // 1, 2 phones; 4 to 7 headsets and audio; others
};

class IBtDeviceDiscoveryCallback {
public:
    // The whole list found so far (not owned; valid until the next report).
    virtual void OnDevicesFound(const TBtDevice* aDevices, int32_t aCount) = 0;
    virtual void OnDiscoveryFinished() = 0;

protected:
    ~IBtDeviceDiscoveryCallback() = default;
};

class MBtDeviceDiscovery {
public:
    static constexpr int32_t KClassHeadsets = 2;
    static constexpr int32_t KClassAll = 4;
    static constexpr int32_t KStateSwitchingOn = 1;

    virtual ~MBtDeviceDiscovery() = default;
    virtual void SetCallback(IBtDeviceDiscoveryCallback* aCallback) = 0;  // null: none
    virtual void Start(int32_t aDeviceClass) = 0;
    virtual void Stop() = 0;
    virtual void Resume() = 0;  // goes on searching after a pairing attempt
    virtual int32_t BluetoothState() = 0;
};

// Finds nothing: every search finishes at once.
class CNullBtDeviceDiscovery : public MBtDeviceDiscovery {
public:
    void SetCallback(IBtDeviceDiscoveryCallback* aCallback) override { iCallback = aCallback; }
    void Start(int32_t) override;
    void Stop() override {}
    void Resume() override { Start(0); }
    int32_t BluetoothState() override { return 0; }

private:
    IBtDeviceDiscoveryCallback* iCallback = nullptr;
};

// The discovery in use (the null one unless one was installed; not owned).
MBtDeviceDiscovery& BtDeviceDiscovery();
void SetBtDeviceDiscovery(MBtDeviceDiscovery* aDiscovery);

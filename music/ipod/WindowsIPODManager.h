// The desktop back-end of the accessory link: the manager over a serial
// port (termios on the configured device, or the device a connection names).
#pragma once
#include "device/desktop/CommsAndIpod.h"
#include "music/ipod/IPODManager.h"

class CWindowsIPODManager : public CIPODManager {
public:
    ~CWindowsIPODManager() override { CWindowsIPODManager::CloseLink(); }

    int32_t Configure(int32_t aPort, int32_t aBaud) override;
    // Opens the port: aName; when it is empty the device the environment
    // variable NAV_IPOD_DEVICE names, else the configured serial device.
    // 0, or KErrNotFound when the port does not open.
    int32_t SetPortName(const char* aName) override;
    void WriteBytes(const uint8_t* aBytes, int32_t aCount) override { iLink.Write(aBytes, aCount); }
    int32_t ReadBytes(uint8_t* aBuffer, int32_t aCapacity) override { return iLink.Read(aBuffer, aCapacity); }
    void CloseLink() override { iLink.Close(); }

    int32_t IsOpen() const { return !iLink.IsClosed(); }
    // 1 when the device NAV_IPOD_DEVICE names is there: on the desktop an
    // iPod counts as attached only through it.
    static int32_t IsDevicePresent();

private:
    CIPODSerialLink iLink;
    int32_t iPort = 1;
    int32_t iBaud = CIPODSerialLink::KBaud;
};

#include "music/ipod/WindowsIPODManager.h"

#include <sys/stat.h>

#include <cstdlib>

#include "foundation/active/Errors.h"

int32_t CWindowsIPODManager::Configure(int32_t aPort, int32_t aBaud) {
    iPort = aPort;
    iBaud = aBaud > 0 ? aBaud : CIPODSerialLink::KBaud;
    return KErrNone;
}

int32_t CWindowsIPODManager::SetPortName(const char* aName) {
    CIPODManager::SetPortName(aName);
    // Without a name the link takes the device NAV_IPOD_DEVICE names (a
    // stand-in player's pseudo-terminal), else the configured serial device.
    const char* name = aName && *aName ? aName : std::getenv("NAV_IPOD_DEVICE");
    return iLink.Open(name, iBaud) ? KErrNone : KErrNotFound;
}

int32_t CWindowsIPODManager::IsDevicePresent() {
    const char* name = std::getenv("NAV_IPOD_DEVICE");
    struct stat info;
    return name && *name && stat(name, &info) == 0 ? 1 : 0;
}

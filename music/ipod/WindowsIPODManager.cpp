#include "music/ipod/WindowsIPODManager.h"

#include "foundation/active/Errors.h"

int32_t CWindowsIPODManager::Configure(int32_t aPort, int32_t aBaud) {
    iPort = aPort;
    iBaud = aBaud > 0 ? aBaud : CIPODSerialLink::KBaud;
    return KErrNone;
}

int32_t CWindowsIPODManager::SetPortName(const char* aName) {
    CIPODManager::SetPortName(aName);
    return iLink.Open(aName, iBaud) ? KErrNone : KErrNotFound;
}

#include "app/FrameIdler.h"

#include "app/Bridge.h"
#include "app/GameEnvironment.h"

void CGameFrameIdler::RunL() {
    After(0);
    const int32_t result = iEnvironment ? iEnvironment->FrameStep() : 1;
    SetBridgeKeepRunning(result != 0);
}

#include "app/FrameIdler.h"

#include "app/Bridge.h"
#include "app/GameEnvironment.h"

void CGameFrameIdler::RunL() {
    After(0);
    // The controller's frame answers whether it drew; a frame that had
    // nothing to draw is no request to stop, so the host keeps running.
    if (iEnvironment) iEnvironment->FrameStep();
    // After an exit request the host is told to end the program.
    SetBridgeKeepRunning(!iEnvironment || !iEnvironment->IsExitRequested());
}

// The driving view's part in lane guidance: the controller's update pass
// with each map pass, and the questions its drawing asks.
#include "app/GameEnvironment.h"
#include "guidance/lanes/LaneInfoController.h"
#include "screens/drivingview/MovingMapGadget.h"

void CMovingMapGadget::UpdateLaneGuidance() {
    CLaneInfoController* lanes = iEnvironment ? iEnvironment->GetLaneInfoController() : nullptr;
    if (lanes && lanes->ShouldUpdate()) lanes->Update();
}

int32_t CMovingMapGadget::IsLaneGuidanceShown() {
    CLaneInfoController* lanes = iEnvironment ? iEnvironment->GetLaneInfoController() : nullptr;
    return lanes && lanes->ShouldShowLanePanel() ? 1 : 0;
}

int32_t CMovingMapGadget::IsComplexJunctionShown() {
    // The view's own conditions come with its drawing; while the map is
    // hidden there is no place for it.
    CLaneInfoController* lanes = iEnvironment ? iEnvironment->GetLaneInfoController() : nullptr;
    return lanes && !iMapHidden && lanes->ShouldShowJunctionView() ? 1 : 0;
}

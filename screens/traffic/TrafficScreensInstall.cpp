#include "screens/traffic/TrafficScreensInstall.h"

#include <memory>

#include "screens/drivingview/DrivingViewServices.h"
#include "screens/drivingview/panelstatus/PanelStatusServices.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "screens/traffic/TrafficScreensBridge.h"

namespace {
std::unique_ptr<CTrafficScreensBridge> gBridge;
}

void InstallTrafficScreens(CTrafficManager* aManager) {
    // The other services the screens hold are left as they are.
    TDrivingViewServices driving = DrivingViewServices();
    TPanelStatusServices panels = PanelStatusServices();
    if (gBridge) {
        if (driving.iTraffic == &gBridge->DrivingView()) driving.iTraffic = nullptr;
        if (panels.iTraffic == &gBridge->Panels()) panels.iTraffic = nullptr;
        if (RouteStatusTraffic() == &gBridge->RouteStatus()) SetRouteStatusTraffic(nullptr);
        gBridge.reset();
    }
    if (aManager) {
        gBridge = std::make_unique<CTrafficScreensBridge>(*aManager);
        gBridge->Install();
        driving.iTraffic = &gBridge->DrivingView();
        panels.iTraffic = &gBridge->Panels();
        SetRouteStatusTraffic(&gBridge->RouteStatus());
    }
    SetDrivingViewServices(driving);
    SetPanelStatusServices(panels);
}

CTrafficScreensBridge* InstalledTrafficScreens() { return gBridge.get(); }

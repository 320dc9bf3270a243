/*
 * Owns the one set of traffic adapters and replaces it when the manager changes.
 * InstallTrafficScreens edits copies of the driving view's and the panels' service records,
 * removes the old adapters, enters the new ones and writes both records back at the end.
 */
#include "screens/traffic/TrafficScreensInstall.h"

#include <memory>

#include "screens/drivingview/DrivingViewServices.h"
#include "screens/drivingview/panelstatus/PanelStatusServices.h"
#include "screens/drivingview/routestatus/RouteStatusServices.h"
#include "screens/traffic/TrafficScreensBridge.h"
#include "traffic/store/TrafficManager.h"
#include "ui/framework/TitledGadget.h"

namespace {
std::unique_ptr<CTrafficScreensBridge> gBridge;

// The traffic service's status icon the screens' title bars and maps show:
// the installed manager's while it runs, none (-1) otherwise.
int32_t InstalledStatusIcon(CGameEnvironment&) {
    // Looked up on each call, so the icon follows the manager installed at that moment.
    CTrafficManager* manager = gBridge ? &gBridge->Manager() : nullptr;
    return manager && manager->IsStarted() ? manager->StatusIcon() : -1;
}
}

void InstallTrafficScreens(CTrafficManager* aManager) {
    // The other services the screens hold are left as they are.
    TDrivingViewServices driving = DrivingViewServices();
    TPanelStatusServices panels = PanelStatusServices();
    // Pointers that name somebody else's object are kept. The comparisons need the old adapters'
    // addresses, so the reset comes last; its destructor also withdraws the traffic screen's
    // source.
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
    CTitledGadget::SetTrafficStatusIconSource(gBridge ? &InstalledStatusIcon : nullptr);
    SetDrivingViewServices(driving);
    SetPanelStatusServices(panels);
}

CTrafficScreensBridge* InstalledTrafficScreens() { return gBridge.get(); }

// The shared library's exported entry point. Referencing the bridge here
// makes the linker take it, and with it the whole application core, from
// the static libraries into libnavigator.so.
#include "app/Bridge.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/destination/DestinationScreens.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "ui/factory/GadgetFactory.h"

extern "C" __attribute__((visibility("default"))) NavigatorBridgeInterface* GetNavigatorBridgeInterface() {
    AddDrivingViewScreenClasses();
    AddRouteStatusScreenClasses();
    AddMainMenuScreenClasses();
    AddDestinationScreenClasses();
    SetGadgetControllerFactory(&NewGameGadgetController);
    return NewNavigatorBridge();
}

/*
 * Registers the traffic screens with the gadget factory and hands out one object that answers for
 * the main menu's traffic items. That object keeps no state: a query looks up the traffic menu
 * gadget in the controller, makes it if it is not there yet, and passes the command on.
 */
#include "screens/traffic/TrafficScreens.h"

#include "screens/destination/places/CommuteTrafficServices.h"
#include "screens/traffic/TrafficCommute.h"
#include "screens/traffic/TrafficMenu.h"
#include "screens/traffic/TrafficWaiting.h"
#include "app/GameEnvironment.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

// The main menu's traffic items answered by the traffic menu screen itself,
// made when first asked for.
class CTrafficMenuItemsBridge final : public MTrafficMenuItems {
public:
    int32_t ItemState(CGameEnvironment& aEnvironment, int32_t aCommand, int32_t& aState) override {
        CTrafficMenuGadget* menu = Menu(aEnvironment);
        // The menu is fetched before the range test, so even a foreign command makes the gadget.
        // aState is written only when 1 is returned.
        if (!menu || !IsTrafficMenuCommand(aCommand)) return 0;
        aState = menu->ItemState(aCommand);
        return 1;
    }
    int32_t ItemFace(CGameEnvironment& aEnvironment, int32_t aCommand, int32_t aFace[4]) override {
        CTrafficMenuGadget* menu = Menu(aEnvironment);
        return menu && IsTrafficMenuCommand(aCommand) ? menu->ItemFace(aCommand, aFace) : 0;
    }

private:
    static CTrafficMenuGadget* Menu(CGameEnvironment& aEnvironment) {
        auto* controller = dynamic_cast<CGadgetController*>(aEnvironment.GetGadgetController());
        if (!controller) return nullptr;
        if (!controller->GetGadget(CTrafficMenuGadget::KGadgetNumber))
            controller->CreateGadget(CTrafficMenuGadget::KGadgetNumber);
        // The second lookup decides: if nothing was made, or the gadget is of another class, the
        // cast gives null and both callers answer 0.
        return dynamic_cast<CTrafficMenuGadget*>(controller->GetGadget(CTrafficMenuGadget::KGadgetNumber));
    }
};

CTrafficMenuItemsBridge gMenuItems;

}  // namespace

void AddTrafficScreenClasses() {
    AddScreenClass(CTrafficMenuGadget::KGadgetNumber, &CTrafficMenuGadget::New);
    AddScreenClass(CTrafficActiveViewer::KGadgetNumber, &CTrafficActiveViewer::New);
    AddScreenClass(CTrafficDeviceQueryGadget::KGadgetNumber, &CTrafficDeviceQueryGadget::New);
    AddHomeWorkTrafficScreen();
    SetCommuteTraffic(&CommuteTrafficBridge());
    SetTrafficMenuItems(&gMenuItems);
}

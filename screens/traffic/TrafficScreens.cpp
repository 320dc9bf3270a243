#include "screens/traffic/TrafficScreens.h"

#include "screens/traffic/TrafficInfoGadget.h"
#include "screens/traffic/TrafficMenu.h"
#include "screens/traffic/TrafficWaiting.h"
#include "ui/factory/GadgetFactory.h"

void AddTrafficScreenClasses() {
    AddScreenClass(CTrafficInfoGadget::KGadgetNumber, &CTrafficInfoGadget::New);
    AddScreenClass(CTrafficMenuGadget::KGadgetNumber, &CTrafficMenuGadget::New);
    AddScreenClass(CTrafficActiveViewer::KGadgetNumber, &CTrafficActiveViewer::New);
    AddScreenClass(CTrafficDeviceQueryGadget::KGadgetNumber, &CTrafficDeviceQueryGadget::New);
}

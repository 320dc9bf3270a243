#include "screens/traffic/TrafficScreens.h"

#include "screens/destination/places/HomeWorkTraffic.h"
#include "screens/traffic/TrafficCommute.h"
#include "screens/traffic/TrafficMenu.h"
#include "screens/traffic/TrafficWaiting.h"
#include "ui/factory/GadgetFactory.h"

void AddTrafficScreenClasses() {
    AddScreenClass(CTrafficMenuGadget::KGadgetNumber, &CTrafficMenuGadget::New);
    AddScreenClass(CTrafficActiveViewer::KGadgetNumber, &CTrafficActiveViewer::New);
    AddScreenClass(CTrafficDeviceQueryGadget::KGadgetNumber, &CTrafficDeviceQueryGadget::New);
    AddScreenClass(CHomeWorkTrafficGadget::KGadgetNumber, &CHomeWorkTrafficGadget::New);
    SetCommuteTraffic(&CommuteTrafficBridge());
}

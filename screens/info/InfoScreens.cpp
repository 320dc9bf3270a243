#include "screens/info/InfoScreens.h"

#include "screens/info/WeatherScreens.h"
#include "screens/info/WhereAmI.h"
#include "ui/factory/GadgetFactory.h"

namespace {

template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

}  // namespace

void AddInformationScreenClasses() {
    AddScreenClass(CWhereAmIGadget::KGadgetNumber, &New<CWhereAmIGadget>);
    AddScreenClass(CWeatherGadget::KGadgetNumber, &New<CWeatherGadget>);
    AddScreenClass(CWeatherRuzevuGadget::KGadgetNumber, &New<CWeatherRuzevuGadget>);
}

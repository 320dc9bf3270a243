#include "screens/info/InfoScreens.h"

#include "screens/info/DeviceNotices.h"
#include "screens/info/PictureScreen.h"
#include "screens/info/TipBox.h"
#include "screens/info/Tutorial.h"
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
    AddScreenClass(CUSBGadget::KGadgetNumber, &New<CUSBGadget>);
    AddScreenClass(CUSBEbbrinGadget::KGadgetNumber, &New<CUSBEbbrinGadget>);
    AddScreenClass(CUSBEbbrinIncorrectMapGadget::KGadgetNumber, &New<CUSBEbbrinIncorrectMapGadget>);
    AddScreenClass(CAccessoryUnsupportedGadget::KGadgetNumber, &New<CAccessoryUnsupportedGadget>);
    AddScreenClass(CUserInfoGadget::KGadgetNumber, &New<CUserInfoGadget>);
    AddScreenClass(CTipBox::KGadgetNumber, &New<CTipBox>);
    AddScreenClass(CTutorialGadget::KGadgetNumber, &New<CTutorialGadget>);
    AddScreenClass(CShowBmpGadget::KGadgetNumber, &New<CShowBmpGadget>);
}

/*
 * Registers the information screens with the gadget factory, pairing each class's number with a
 * function that creates it. It also decodes the number that some screens are opened with.
 */
#include "screens/info/InfoScreens.h"

#include "screens/info/DeviceNotices.h"
#include "screens/info/PictureScreen.h"
#include "screens/info/TipBox.h"
#include "screens/info/Tutorial.h"
#include "screens/info/WeatherScreens.h"
#include "screens/info/WhereAmI.h"
#include "ui/factory/GadgetFactory.h"

namespace {

// One instantiation per class gives functions of the same signature, as the registration calls
// need; the caller receives a newly allocated gadget.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

}  // namespace

// The size of the value decides how it is read: 7 passed as a pointer gives 7 and null gives 0,
// without being dereferenced. From 0x10000 up it must point to a readable 32-bit word.
int32_t ParameterWord(const void* aParameters) {
    // No object lies in the first 64 KiB of the address space, and no
    // number passed this way reaches it.
    const uintptr_t value = reinterpret_cast<uintptr_t>(aParameters);
    if (value < 0x10000) return int32_t(value);
    return *static_cast<const int32_t*>(aParameters);
}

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

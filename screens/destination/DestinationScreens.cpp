#include "screens/destination/DestinationScreens.h"

#include <new>

#include "screens/destination/address/AddressPickerTask.h"
#include "screens/destination/address/CityBrowser.h"
#include "screens/destination/address/CountryList.h"
#include "screens/destination/address/HouseNumberInput.h"
#include "screens/destination/address/PostcodeBrowser.h"
#include "screens/destination/address/StreetBrowsers.h"
#include "screens/destination/selector/LocationSelector.h"
#include "ui/factory/GadgetFactory.h"

namespace {

template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

}  // namespace

void AddDestinationScreenClasses() {
    AddScreenClass(CAddressBrowseCities::KGadgetNumber, &New<CAddressBrowseCities>);
    AddScreenClass(CAddressStreetBrowser::KGadgetNumber, &New<CAddressStreetBrowser>);
    AddScreenClass(CAddressCrossingBrowser::KGadgetNumber, &New<CAddressCrossingBrowser>);
    AddScreenClass(CAddressHouseNumberInput::KGadgetNumber, &New<CAddressHouseNumberInput>);
    AddScreenClass(CAddressPickerTask::KGadgetNumber, &New<CAddressPickerTask>);
    AddScreenClass(CBrowseCountryList::KGadgetNumber, &New<CBrowseCountryList>);
    AddScreenClass(CBrowsePostcodes::KGadgetNumber, &New<CBrowsePostcodes>);
    AddLocationSelectorClasses();
}

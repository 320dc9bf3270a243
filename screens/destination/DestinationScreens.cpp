/*
 * Connects the numbers of the destination screens with functions that build them, so that the
 * gadget factory can create a screen from its number alone. AddDestinationScreenClasses hands over
 * one pair per class, and two groups of screens add theirs through functions of their own. It has
 * to run before one of these screens is opened, because a number without a class is refused.
 */
#include "screens/destination/DestinationScreens.h"

#include <new>

#include "screens/destination/address/AddressPickerTask.h"
#include "screens/destination/address/CityBrowser.h"
#include "screens/destination/address/CountryList.h"
#include "screens/destination/address/HouseNumberInput.h"
#include "screens/destination/address/PostcodeBrowser.h"
#include "screens/destination/address/StreetBrowsers.h"
#include "screens/destination/localsearch/LocalSearchEntry.h"
#include "screens/destination/places/FavouriteAdder.h"
#include "screens/destination/places/FavouriteStepper.h"
#include "screens/destination/places/InstructionBrowser.h"
#include "screens/destination/places/ItineraryScreens.h"
#include "screens/destination/places/MaintainFavourite.h"
#include "screens/destination/places/PlaceLists.h"
#include "screens/destination/places/RouteStepper.h"
#include "screens/destination/poi/FuelPriceMenu.h"
#include "screens/destination/poi/PoiCategoryList.h"
#include "screens/destination/poi/PoiHotlist.h"
#include "screens/destination/poi/PoiMenu.h"
#include "screens/destination/poi/PoiResultList.h"
#include "screens/destination/selector/LocationSelector.h"
#include "ui/factory/GadgetFactory.h"

namespace {

// Gives every screen class the same function signature, whatever its type. T must derive from
// CGadget and have a constructor that takes a pointer to the environment. The new object goes to
// the caller, who becomes responsible for it.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

}  // namespace

// The number is taken from the class itself, so changing it there also changes it here. A new
// screen needs its header included above, since the template needs the complete type, and a line
// in this list.
void AddDestinationScreenClasses() {
    AddScreenClass(CAddressBrowseCities::KGadgetNumber, &New<CAddressBrowseCities>);
    AddScreenClass(CAddressStreetBrowser::KGadgetNumber, &New<CAddressStreetBrowser>);
    AddScreenClass(CAddressCrossingBrowser::KGadgetNumber, &New<CAddressCrossingBrowser>);
    AddScreenClass(CAddressHouseNumberInput::KGadgetNumber, &New<CAddressHouseNumberInput>);
    AddScreenClass(CAddressPickerTask::KGadgetNumber, &New<CAddressPickerTask>);
    AddScreenClass(CBrowseCountryList::KGadgetNumber, &New<CBrowseCountryList>);
    AddScreenClass(CBrowsePostcodes::KGadgetNumber, &New<CBrowsePostcodes>);
    // The selector serves several gadget numbers, so it registers them itself instead of through a
    // single pair here.
    AddLocationSelectorClasses();
    AddScreenClass(CBrowseFavs::KGadgetNumber, &New<CBrowseFavs>);
    AddScreenClass(CBrowseRecents::KGadgetNumber, &New<CBrowseRecents>);
    AddScreenClass(CBrowseBuddies::KGadgetNumber, &New<CBrowseBuddies>);
    AddScreenClass(CMaintainFavGadget::KGadgetNumber, &New<CMaintainFavGadget>);
    AddScreenClass(CTask_FavAdder::KGadgetNumber, &New<CTask_FavAdder>);
    AddScreenClass(CFavouriteStepper::KGadgetNumber, &New<CFavouriteStepper>);
    AddScreenClass(CRouteStepper::KGadgetNumber, &New<CRouteStepper>);
    AddScreenClass(CInstructionBrowser::KGadgetNumber, &New<CInstructionBrowser>);
    AddScreenClass(CBrowseItinerary::KGadgetNumber, &New<CBrowseItinerary>);
    AddScreenClass(CMenuItinerary::KGadgetNumber, &New<CMenuItinerary>);
    AddScreenClass(destpoi::CBrowsePoiCat::KGadgetNumber, &New<destpoi::CBrowsePoiCat>);
    AddScreenClass(destpoi::CBrowsePoi::KGadgetNumber, &New<destpoi::CBrowsePoi>);
    AddScreenClass(destpoi::CPoiHotlistGadget::KGadgetNumber, &New<destpoi::CPoiHotlistGadget>);
    AddScreenClass(destpoi::CBrowsePoiIcons::KGadgetNumber, &New<destpoi::CBrowsePoiIcons>);
    AddScreenClass(destpoi::CPoiStepper::KGadgetNumber, &New<destpoi::CPoiStepper>);
    AddScreenClass(destpoi::CMenuPoiGadget::KGadgetNumber, &New<destpoi::CMenuPoiGadget>);
    AddScreenClass(destpoi::CFuelPricePoiMenuGadget::KGadgetNumber, &New<destpoi::CFuelPricePoiMenuGadget>);
    // The local search screens are likewise added by their own module; without this call their
    // numbers would not be registered from here.
    localsearch::AddLocalSearchScreenClasses();
}

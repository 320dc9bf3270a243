// Address entry on the compiled Monaco map through the address picker and
// its screens, typed as the host types: city, street, house number and
// crossing, the location checked against the extract's address.
#include <gtest/gtest.h>

#include <string>

#include "DataCore/Database/Data.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/AddressPicker.h"
#include "screens/destination/address/AddressPickerTask.h"
#include "screens/destination/address/CityBrowser.h"
#include "screens/destination/address/HouseNumberInput.h"
#include "screens/destination/address/StreetBrowsers.h"
#include "screens/destination/selector/LocationSelector.h"
#include "tests/screens/destination/DestinationTestSupport.h"

using namespace desttest;

namespace {

std::string Rows(CGenericBrowserGadget* aList, int32_t aMax = 8) {
    std::string out;
    if (!aList) return "(none)";
    for (int32_t i = 0; i < aList->ItemCount() && i < aMax; ++i) out += std::string(i ? "|" : "") + aList->GetItemText(i);
    return out;
}

TEST(AddressEntry, Explore) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsAddressPicker record;
    record.Reset(0);
    record.iKind = EAddressStreetAndNumber;
    ui.Open(destination::KGadgetAddressPicker, &record, 777);
    EXPECT_EQ(ui.Current(), destination::KGadgetCities);
    auto* cities = ui.Screen<CAddressBrowseCities>(destination::KGadgetCities);
    std::printf("cities: %d [%s]\n", cities ? cities->ItemCount() : -1, Rows(cities).c_str());
    ui.Picture("explore-cities");
    ui.Type("Mona");
    std::printf("Mona: %d [%s] text=%s\n", cities->ItemCount(), Rows(cities).c_str(),
                Tbuf<64>(cities->InputText()).PtrZ());
    ui.Picture("explore-mona");
    ui.Key(13);
    std::printf("current %d\n", ui.Current());
    auto* streets = ui.Screen<CAddressStreetBrowser>(destination::KGadgetStreets);
    std::printf("streets: %d [%s]\n", streets ? streets->ItemCount() : -1, Rows(streets).c_str());
    ui.Type("Albert");
    std::printf("Albert: %d [%s]\n", streets->ItemCount(), Rows(streets).c_str());
    ui.Picture("explore-albert");
    ui.Key(13);
    std::printf("current %d count %d lo %d hi %d kind %d\n", ui.Current(), record.iHouseNumberCount, record.iLowest, record.iHighest, record.iLocation.iKind);
    auto* house = ui.Screen<CAddressHouseNumberInput>(destination::KGadgetHouseNumber);
    if (house) {
        std::printf("entries %d, matches %d\n", int(house->Entries().size()), house->MatchCount());
        for (auto& e : house->Entries()) std::printf("  %d-%d\n", e.iNumber, e.iSecond);
    }
    ui.Picture("explore-house");
    ui.Type("5");
    ui.Key(13);
    std::printf("after 5: current %d flash [%s] text [%s]\n", ui.Current(), ui.FlashText().c_str(), house ? Tbuf<64>(house->InputText()).PtrZ() : "");
    ui.Picture("explore-house5");
    ui.Key(13);
    std::printf("after confirm: current %d result %d title [%s] point %d,%d entered %d,%d\n", ui.Current(), record.iResult,
                Tbuf<256>(record.iLocation.iTitle).PtrZ(), record.iLocation.iPoint.x, record.iLocation.iPoint.y,
                record.iLocation.iEntered.x, record.iLocation.iEntered.y);
}

}  // namespace

namespace {
TEST(AddressEntry, ExploreSelector) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsLocationSelector record;
    record.Reset();
    record.iTitleTextId = destination::Text("StrMenuNavigateTo");
    record.iPromptKind = EPromptDestination;
    record.iNoMyLocation = 1;
    record.iNeedMapLocation = 1;
    ui.Open(destination::KGadgetSelector, &record, 700004);
    auto* selector = ui.Screen<CLocationSelectorGadget>(destination::KGadgetSelector);
    ASSERT_NE(selector, nullptr);
    std::printf("page %d items %d\n", selector->CurrentPage(), selector->ItemCount());
    for (int32_t i = 0; i < selector->ItemCount(); ++i) std::printf("  %d state %d\n", selector->Item(i).iCommand, selector->ItemState(selector->Item(i).iCommand));
    ui.Picture("explore-selector0");
    ui.Key('3');
    std::printf("page %d\n", selector->CurrentPage());
    ui.Picture("explore-selector2");
    ui.Key('2');
    std::printf("current %d\n", ui.Current());
    ui.Type("Mona");
    ui.Key(13);
    ui.Type("Albert");
    ui.Key(13);
    ui.Type("4");
    ui.Key(13);
    std::printf("current %d cancelled %d title %s\n", ui.Current(), record.iCancelled, Tbuf<256>(record.iLocation.iTitle).PtrZ());
}
}

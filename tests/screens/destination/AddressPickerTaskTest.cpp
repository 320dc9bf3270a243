// The address picker task on the started navigator: a map of one city
// starts at the street list (and Back there ends the pick with nothing),
// and a house number of 0 typed in the number entry leads to the
// crossings, on the compiled Monaco map.
#include <gtest/gtest.h>

#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/AddressPicker.h"
#include "tests/screens/destination/DestinationTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace address_picker_task_test {

using namespace desttest;
using namespace destination;

namespace {

constexpr int32_t KEnter = 13, KEscape = 27;
constexpr int32_t KFeatureAlphaNumericHouseNumbers = 161;

TEST(AddressPickerTask, AMapOfOneCityStartsAtItsStreets) {
    TOptions options;
    options.iDrawnGrid = "a---b---c\n    |\n    d   x\n";
    options.iDrawnWays = "abc residential name=High Street\nbd residential name=Mill Lane\n"
                         "x place=town name=Northtown\n";
    TDestinationUi ui(options);
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsAddressPicker record;
    ui.Open(KGadgetAddressPicker, &record, 4711);
    EXPECT_EQ(ui.Current(), KGadgetStreets) << "no city list on a map of one city";
    // Back in the streets: the pick ends with nothing.
    ui.Key(KEscape);
    EXPECT_EQ(record.iResult, 0);
    EXPECT_NE(ui.Current(), KGadgetStreets);
    EXPECT_NE(ui.Current(), KGadgetCities);
}

TEST(AddressPickerTask, HouseNumberNoughtLeadsToTheCrossings) {
    TOptions options;
    options.iFeatures = {{KFeatureAlphaNumericHouseNumbers, 0}};
    TDestinationUi ui(options);
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsAddressPicker record;
    ui.Open(KGadgetAddressPicker, &record, 4711);
    ASSERT_EQ(ui.Current(), KGadgetCities) << "Monaco has more than one city";
    ui.Type("Mona");
    ui.Key(KEnter);
    ui.Type("Albert");
    ui.Key(KEnter);
    ASSERT_EQ(ui.Current(), KGadgetInput);
    ui.Type("0");
    ui.Key(KEnter);
    EXPECT_EQ(ui.Current(), KGadgetCrossings);
    // Back from the crossings: the number entry again.
    ui.Key(KEscape);
    EXPECT_EQ(ui.Current(), KGadgetInput);
}

}  // namespace

}  // namespace address_picker_task_test

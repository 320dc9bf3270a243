// The keyboards of address entry: which keyboard object each address
// screen hands the list browser, on the Monaco map (no smart name index),
// on a drawn map with the index (whose names are Latin: the predictive
// keyboard declines, the Latin one serves), without the multi-keyboard
// feature and in the house-number input's list view.
#include <gtest/gtest.h>

#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/AddressKeyboards.h"
#include "screens/destination/address/CityBrowser.h"
#include "screens/destination/address/HouseNumberInput.h"
#include "screens/destination/address/StreetBrowsers.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "ui/keyboards/HandwriteKeyboards.h"
#include "ui/keyboards/LetterKeyboards.h"
#include "ui/keyboards/PurposeKeyboards.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace keyboards_test {

using namespace desttest;
using namespace destination;

namespace {

const char* Kind(CKeyboard* aKeyboard) {
    if (!aKeyboard) return "none";
    if (dynamic_cast<CSmartKeyboard*>(aKeyboard)) return "smart";
    if (dynamic_cast<CHouseNumberKeyboard*>(aKeyboard)) return "house numbers";
    if (auto* latin = dynamic_cast<CLatinKeyboard*>(aKeyboard))
        return latin->Alphabet() == 1 && latin->Mode() == 1 ? "latin" : "other latin";
    return "other";
}

// The keyboards of the city, street, house-number and crossing screens, as
// the address picker shows them in turn.
std::string Keyboards(TDestinationUi& aUi, const char* aCity, const char* aStreet) {
    TParamsAddressPicker record;
    record.Reset(0);
    aUi.Open(KGadgetAddressPicker, &record, 777);
    std::string out;
    auto current = [&] {
        auto* list = dynamic_cast<CGenericBrowserGadget*>(aUi.Controller().CurrentGadget());
        return std::string(Kind(list ? list->GetScreenKeyboard() : nullptr));
    };
    if (aUi.Current() == KGadgetCities) {
        out += "cities " + current();
        aUi.Type(aCity);
        aUi.Key(13);
    }
    if (aUi.Current() != KGadgetStreets) return out + " (no streets)";
    out += std::string(out.empty() ? "" : ", ") + "streets " + current();
    aUi.Type(aStreet);
    aUi.Key(13);
    if (aUi.Current() == KGadgetHouseNumber) {
        out += ", house number " + current();
        auto* house = aUi.Screen<CAddressHouseNumberInput>(KGadgetHouseNumber);
        house->HandleCommand(CAddressHouseNumberInput::KKeyListView);
        out += ", its list " + current();
        house->HandleCommand(CAddressHouseNumberInput::KKeyKeyboardView);
        aUi.Key(13);
    }
    if (aUi.Current() == KGadgetCrossings) out += ", crossings " + current();
    out += record.SmartKeyboard() ? ", the record keeps a smart keyboard" : "";
    return out;
}

TEST(AddressKeyboards, OnTheMonacoMap) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    EXPECT_EQ(MapHasSmartIndex(&ui.Environment()), 0);
    EXPECT_EQ(Keyboards(ui, "Mona", "Albert"),
              "cities latin, streets latin, house number house numbers, its list none, crossings latin");
}

TEST(AddressKeyboards, WithoutTheMultiKeyboardFeature) {
    TOptions options;
    options.iFeatures = {{KFeatureMultiKeyboards, 0}};
    TDestinationUi ui(options);
    ASSERT_TRUE(ui.Started()) << ui.Error();
    EXPECT_EQ(Keyboards(ui, "Mona", "Albert"),
              "cities none, streets none, house number house numbers, its list none, crossings latin");
}

TEST(AddressKeyboards, OnAMapWithASmartNameIndex) {
    TOptions options;
    // High Street has the houses 3 and 7 (a range: the house-number screen,
    // left empty for the crossings).
    options.iDrawnGrid = "a g b   h   x\n|\nc\n";
    options.iDrawnWays =
        "ab residential name=High Street\nac residential name=Mill Lane\n"
        "h housenumber=3 street=High Street\ng housenumber=7 street=High Street\nx place=town name=Northtown\n";
    options.iDrawnOptions.iBuild.iSmartIndex = true;
    TDestinationUi ui(options);
    ASSERT_TRUE(ui.Started()) << ui.Error();
    EXPECT_EQ(MapHasSmartIndex(&ui.Environment()), 1);
    // The map's names are Latin: the predictive keyboard declines the
    // lists, the Latin keyboard serves them; the crossings type on the set.
    EXPECT_EQ(Keyboards(ui, "North", "High"),
              "streets latin, house number house numbers, its list none, crossings none");
}

}  // namespace

}  // namespace keyboards_test

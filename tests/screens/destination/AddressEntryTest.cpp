// Address entry on the compiled Monaco map through the navigate-to selector,
// the address picker and its screens, typed and pressed as the host does:
// city, street, house number and crossing. The places found are checked
// against the OpenStreetMap extract the map was compiled from, read here on
// its own; the recent addresses are saved and read back after a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/AddressPicker.h"
#include "screens/destination/address/AddressPickerTask.h"
#include "screens/destination/address/CityBrowser.h"
#include "screens/destination/address/HouseNumberInput.h"
#include "screens/destination/address/StreetBrowsers.h"
#include "screens/destination/selector/LocationSelector.h"
#include "search/LocationLists.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/InputScreen.h"
#include "ui/keyboards/Keyboard.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace address_entry_test {

using namespace desttest;
using namespace destination;

namespace {

constexpr int32_t KEnter = 13;
constexpr int32_t KEscape = 27;
constexpr int32_t KOpenerCode = 700004;

std::string Rows(CGenericBrowserGadget* aList, int32_t aMax = 8) {
    std::string out;
    if (!aList) return "(none)";
    for (int32_t i = 0; i < aList->ItemCount() && i < aMax; ++i) {
        Tbuf<256> text(aList->GetItemText(i));
        out += (i ? "|" : "") + Utf8(text);
    }
    return out;
}

// The selector opened as the main menu's navigate-to opens it.
struct TNavigateTo {
    explicit TNavigateTo(const TOptions& aOptions = TOptions()) : iUi(aOptions) {}
    bool Open() {
        if (!iUi.Started()) return false;
        iRecord.Reset();
        iRecord.iTitleTextId = Text("StrMenuNavigateTo");
        iRecord.iPromptKind = EPromptDestination;
        iRecord.iNoMyLocation = 1;
        iRecord.iNeedMapLocation = 1;
        iUi.Open(KGadgetSelector, &iRecord, KOpenerCode);
        return Selector() != nullptr;
    }
    CLocationSelectorGadget* Selector() { return iUi.Screen<CLocationSelectorGadget>(KGadgetSelector); }
    // Page 0, Address, Street and house number: the city list.
    void ToCityList() {
        iUi.Key('3');
        iUi.Key('2');
    }
    template <class T> T* Current() { return dynamic_cast<T*>(iUi.Controller().CurrentGadget()); }
    TDestinationUi iUi;
    TParamsLocationSelector iRecord;
};

const TOsmAddress* FindAddress(const char* aStreet, const char* aNumber) {
    for (const TOsmAddress& a : ExtractAddresses())
        if (a.iStreet == aStreet && a.iNumber == aNumber) return &a;
    return nullptr;
}

// The centre of the key of the current screen's keyboard that types aKey.
TPoint KeyCentre(TDestinationUi& aUi, uint16_t aKey) {
    auto* list = dynamic_cast<CGenericBrowserGadget*>(aUi.Controller().CurrentGadget());
    CKeyboard* keyboard = list ? list->GetScreenKeyboard() : nullptr;
    if (!keyboard) return TPoint();
    for (int32_t i = 0; i < keyboard->KeyCount(); ++i)
        if (keyboard->KeyAt(i) == aKey) return list->GetHotspot(KFirstKeyHotspot + i).Centre();
    return TPoint();
}

// Types the city and street of an address from the selector on.
void EnterStreet(TNavigateTo& aNavigate, const char* aCity, const char* aStreet) {
    aNavigate.ToCityList();
    aNavigate.iUi.Type(aCity);
    aNavigate.iUi.Key(KEnter);
    aNavigate.iUi.Type(aStreet);
    aNavigate.iUi.Key(KEnter);
}

TEST(AddressEntry, HouseNumberOfAvenueAlbertIIAsTheExtractHasIt) {
    TNavigateTo navigate;
    ASSERT_TRUE(navigate.Open()) << navigate.iUi.Error();
    TDestinationUi& ui = navigate.iUi;
    ui.Picture("destination-selector");
    navigate.ToCityList();
    ASSERT_EQ(ui.Current(), KGadgetCities);
    ui.Type("Mona");
    auto* cities = navigate.Current<CAddressBrowseCities>();
    ASSERT_NE(cities, nullptr);
    EXPECT_EQ(Rows(cities), "Monaco|Monaco-Ville");
    ui.Picture("destination-city");
    ui.Key(KEnter);
    ASSERT_EQ(ui.Current(), KGadgetStreets);
    ui.Type("Albert");
    auto* streets = navigate.Current<CAddressStreetBrowser>();
    ASSERT_NE(streets, nullptr);
    EXPECT_EQ(Rows(streets), "Avenue Albert II|Boulevard Albert 1er|Quai Albert 1er");
    ui.Picture("destination-street");
    ui.Key(KEnter);

    // The street's houses, as the extract numbers them.
    ASSERT_EQ(ui.Current(), KGadgetHouseNumber);
    auto* house = navigate.Current<CAddressHouseNumberInput>();
    ASSERT_NE(house, nullptr);
    std::string numbers;
    for (const THouseEntry& e : house->Entries()) {
        Tbuf<16> text;
        FormatHouseEntry(e, text);
        numbers += (numbers.empty() ? "" : " ") + Utf8(text);
    }
    EXPECT_EQ(numbers, "2 4-6 7 9 11 25");
    // 5 is no house of the street: 4-6 is offered in its place.
    ui.Type("5");
    ui.Picture("destination-house-typed");
    ui.Key(KEnter);
    EXPECT_EQ(ui.Current(), KGadgetHouseNumber);
    EXPECT_EQ(ui.FlashText(), "No matches found!");
    EXPECT_EQ(Utf8(house->InputText()), "4-6");
    ui.Picture("destination-house-proposed");
    ui.Key(KEnter);

    // Confirmed: the selector has closed with the address.
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    EXPECT_EQ(navigate.iRecord.iCancelled, 0);
    const TLocation& place = navigate.iRecord.iLocation;
    EXPECT_EQ(Utf8(place.iTitle), "Avenue Albert II 4-6, Monaco");
    EXPECT_EQ(Utf8(place.iHouseNumber.iText), "4-6");
    EXPECT_TRUE(place.IsOnLine() || place.HasNode());
    const TOsmAddress* osm = FindAddress("Avenue Albert II", "4-6");
    ASSERT_NE(osm, nullptr) << "the extract has no 4-6 Avenue Albert II";
    const double onRoad = MetresTo(place.iPoint, osm->iLat, osm->iLon);
    const double entered = MetresTo(place.iEntered, osm->iLat, osm->iLon);
    std::printf("4-6 Avenue Albert II: %.1f m from the extract's address on the road, %.1f m as entered\n", onRoad,
                entered);
    EXPECT_LT(onRoad, 30.0);
    EXPECT_LT(entered, 5.0);
    // The street and the house are the first recent addresses.
    CRecentAddresses& recent = ui.Environment().GetSettings()->iRecentAddresses;
    ASSERT_GE(recent.Count(), 2);
    EXPECT_EQ(Utf8(recent.Get(0)->iHouseNumber.iText), "4-6");
    EXPECT_EQ(recent.Get(1)->iKind, ELocationStreet);
    EXPECT_EQ(Utf8(recent.Get(1)->iName), "Avenue Albert II");
}

TEST(AddressEntry, StreetWithoutHouseNumbersLeadsToItsCrossings) {
    // The extract gives Boulevard des Moulins no address at all.
    for (const TOsmAddress& a : ExtractAddresses()) EXPECT_NE(a.iStreet, "Boulevard des Moulins");
    const auto shared = ExtractSharedPoints("Boulevard des Moulins", "Allées des Boulingrins");
    ASSERT_FALSE(shared.empty()) << "the two ways share no point in the extract";

    TNavigateTo navigate;
    ASSERT_TRUE(navigate.Open()) << navigate.iUi.Error();
    TDestinationUi& ui = navigate.iUi;
    EnterStreet(navigate, "Mona", "Moulins");
    // The street list closed on the street; no house numbers: its crossings.
    EXPECT_EQ(ui.FlashText(), "No house numbers");
    ASSERT_EQ(ui.Current(), KGadgetCrossings);
    auto* crossings = navigate.Current<CAddressCrossingBrowser>();
    ASSERT_NE(crossings, nullptr);
    const std::string rows = Rows(crossings, 40);
    EXPECT_NE(rows.find("Allées des Boulingrins"), std::string::npos) << rows;
    ui.Picture("destination-crossings");
    ui.Type("All");
    EXPECT_EQ(Rows(crossings, 1), "Allées des Boulingrins");
    ui.Key(KEnter);
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    EXPECT_EQ(navigate.iRecord.iCancelled, 0);
    const TLocation& place = navigate.iRecord.iLocation;
    double nearest = 1e9;
    for (const auto& p : shared) nearest = std::min(nearest, MetresTo(place.iPoint, p.first, p.second));
    std::printf("Boulevard des Moulins - Allées des Boulingrins: %.1f m from the extract's shared point\n", nearest);
    EXPECT_LT(nearest, 30.0);
    EXPECT_NE(Utf8(place.iName).find("Moulins"), std::string::npos) << Utf8(place.iName);
}

TEST(AddressEntry, NoHouseNumberGoesOnToTheCrossings) {
    TNavigateTo navigate;
    ASSERT_TRUE(navigate.Open()) << navigate.iUi.Error();
    TDestinationUi& ui = navigate.iUi;
    EnterStreet(navigate, "Mona", "Albert");
    ASSERT_EQ(ui.Current(), KGadgetHouseNumber);
    // The keyboard's crossing key: no house number, a crossing next.
    ui.Tap(KeyCentre(ui, '<'));
    auto* crossings = navigate.Current<CAddressCrossingBrowser>();
    ASSERT_NE(crossings, nullptr);
    EXPECT_GT(crossings->ItemCount(), 0);
    // Back from the crossings: the house number again; back: the streets.
    ui.Key(KEscape);
    EXPECT_EQ(ui.Current(), KGadgetHouseNumber);
    ui.Key(KEscape);
    EXPECT_EQ(ui.Current(), KGadgetStreets);
    // Back from the streets: the cities, with what was typed there.
    ui.Key(KEscape);
    ASSERT_EQ(ui.Current(), KGadgetCities);
    EXPECT_EQ(Utf8(navigate.Current<CAddressBrowseCities>()->InputText()), "Mona");
    // Back from the cities: the selector stays, on the page left from.
    ui.Key(KEscape);
    ASSERT_EQ(ui.Current(), KGadgetSelector);
    EXPECT_EQ(navigate.Selector()->CurrentPage(), CLocationSelectorGadget::KPageAddress);
    EXPECT_EQ(navigate.iRecord.iCancelled, 0);
    // Back on the address page: page 0; back there: the selector ends.
    ui.Key(KEscape);
    EXPECT_EQ(navigate.Selector()->CurrentPage(), CLocationSelectorGadget::KPageMain);
    ui.Key(KEscape);
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    EXPECT_EQ(navigate.iRecord.iCancelled, 1);
    EXPECT_EQ(navigate.iRecord.iLocation.iKind, ELocationEmpty);
}

TEST(AddressEntry, TheNumberEntryServesWithoutAlphanumericHouseNumbers) {
    TOptions options;
    options.iFeatures = {{KFeatureAlphaNumericHouseNumbers, 0}};
    TNavigateTo navigate(options);
    ASSERT_TRUE(navigate.Open()) << navigate.iUi.Error();
    TDestinationUi& ui = navigate.iUi;
    EnterStreet(navigate, "Mona", "Albert");
    ASSERT_EQ(ui.Current(), KGadgetInput);
    auto* entry = navigate.Current<CGenericInputGadget>();
    ASSERT_NE(entry, nullptr);
    ui.Type("5");
    ui.Key(KEnter);
    // Not on the street: the nearest number, and the entry again.
    EXPECT_EQ(ui.FlashText(), "House number not found. Nearest: 4");
    ASSERT_EQ(ui.Current(), KGadgetInput);
    ui.Type("4");
    ui.Key(KEnter);
    EXPECT_EQ(ui.Current(), CTestScreen::KRoot);
    EXPECT_EQ(navigate.iRecord.iCancelled, 0);
    EXPECT_EQ(Utf8(navigate.iRecord.iLocation.iHouseNumber.iText), "4-6");
    const TOsmAddress* osm = FindAddress("Avenue Albert II", "4-6");
    ASSERT_NE(osm, nullptr);
    EXPECT_LT(MetresTo(navigate.iRecord.iLocation.iPoint, osm->iLat, osm->iLon), 30.0);
}

// A stand-in for the calculator, which comes with the preferences.
class CCalculatorStandIn : public CAnyGadget {
public:
    explicit CCalculatorStandIn(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 1) {}
    void Start(void*) override { ++iStarts; }
    void Prepare() override {}
    static inline int32_t iStarts = 0;
};

TEST(AddressEntry, TheHiddenCodeOpensTheCalculatorWhenTheCityListCloses) {
    CCalculatorStandIn::iStarts = 0;
    AddScreenClass(KGadgetCalculator, [](CGameEnvironment& aEnvironment) -> CGadget* {
        return new CCalculatorStandIn(&aEnvironment);
    });
    {
        TNavigateTo navigate;
        ASSERT_TRUE(navigate.Open()) << navigate.iUi.Error();
        TDestinationUi& ui = navigate.iUi;
        navigate.ToCityList();
        auto* cities = navigate.Current<CAddressBrowseCities>();
        ASSERT_NE(cities, nullptr);
        // Not yet the code, then the code.
        ui.Type("..--vimborte");
        EXPECT_EQ(cities->CalculatorRequested(), 0);
        ui.Type("k");
        EXPECT_EQ(cities->CalculatorRequested(), 1);
        EXPECT_EQ(cities->ItemCount(), 0);
        ui.Key(KEscape);
        EXPECT_EQ(CCalculatorStandIn::iStarts, 1);
        EXPECT_EQ(ui.Current(), KGadgetCalculator);
    }
    AddScreenClass(KGadgetCalculator, nullptr);
}

TEST(AddressEntry, RecentAddressesAreSavedAndOfferedAfterARestart) {
    TNavigateTo navigate;
    ASSERT_TRUE(navigate.Open()) << navigate.iUi.Error();
    TDestinationUi& ui = navigate.iUi;
    EnterStreet(navigate, "Mona", "Albert");
    ui.Type("4-6");
    ui.Key(KEnter);
    ASSERT_EQ(navigate.iRecord.iCancelled, 0);
    // Within the minute the pick is in the saved lists of the map.
    const std::string file = ui.Folder() + "/Monaco/recentaddresses.dat";
    std::filesystem::remove(file);
    ui.Ui().Advance(61000);
    ui.Frames(3);
    EXPECT_TRUE(std::filesystem::exists(file));
    CRecentAddresses saved;
    EXPECT_EQ(saved.Read(Tbuf<600>((ui.Ui().iBridge.iFolder.Sys("Monaco") + "\\recentaddresses.dat").c_str())), 0);
    EXPECT_GE(saved.iCount, 2);
    if (saved.iCount > 0) EXPECT_EQ(Utf8(saved.iItems[0].iTitle), "Avenue Albert II 4-6, Monaco");

    // After a restart the city list offers the city, and its street list
    // the street, before anything is typed.
    ASSERT_TRUE(ui.Restart()) << ui.Error();
    TParamsAddressPicker record;
    record.Reset(0);
    ui.Open(KGadgetAddressPicker, &record, KOpenerCode);
    auto* cities = ui.Screen<CAddressBrowseCities>(KGadgetCities);
    ASSERT_EQ(ui.Current(), KGadgetCities);
    EXPECT_EQ(Rows(cities), "Monaco");
    ui.Key(KEnter);
    ASSERT_EQ(ui.Current(), KGadgetStreets);
    auto* streets = ui.Screen<CAddressStreetBrowser>(KGadgetStreets);
    EXPECT_EQ(Rows(streets, 1), "Avenue Albert II");
    ui.Picture("destination-recent-streets");
}

}  // namespace

}  // namespace address_entry_test

// The menu lists of every device family the factory serves, with and
// without show all and with the key features (42 MP3, 43 iPod, 54 map
// corrections, 67 phone, 168 keyboards, 181 internal modem, 248 add-on
// entries), as golden text; and the list operations' edge cases.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "screens/mainmenu/MenuList.h"
#include "tests/support/GoldenText.h"

namespace {

// The device and environment as a table of answers.
class TFakeMenuEnvironment : public MMenuListEnvironment {
public:
    int32_t IsFeatureOn(int32_t aFeature) override { return iFeatures.count(aFeature) ? 1 : 0; }
    int32_t SettingsWord(int32_t aWord) override { return aWord == 686 ? iShowAll : 0; }
    int32_t ModelId() override { return iModel; }
    int32_t SupportsHandsFree() override { return iHandsFree; }
    int32_t HasBluetooth() override { return iBluetooth; }
    int32_t HasCallControl() override { return 0; }
    int32_t HasDataModem() override { return iModem; }
    int32_t HasUsablePhone() override { return iPhone; }
    int32_t IsMusicUsable() override { return iMusic; }
    int32_t IsRouteReady() override { return iRouteReady; }
    int32_t IsScriptRunning() override { return 0; }
    int32_t WellKnownFileExists(int32_t aNumber) override { return aNumber == 132 && iFile132; }
    int32_t ScreenWidth() override { return 480; }
    int32_t ScreenHeight() override { return 272; }
    int32_t ExternalMenuEntryCount() override { return iEntries; }
    int32_t IsMapInNorthAmerica() override { return 0; }
    int32_t IsMapInChina() override { return 0; }
    int32_t IsHardwareVariant() override { return 0; }

    std::set<int32_t> iFeatures;
    int32_t iShowAll = 0, iModel = 0, iHandsFree = 0, iBluetooth = 0, iModem = 0, iPhone = 0, iMusic = 0;
    int32_t iRouteReady = 0, iFile132 = 0, iEntries = -1;
};

std::string Items(CMenuList* aList) {
    if (!aList) return "none";
    std::ostringstream out;
    for (int32_t i = 0; i < aList->Count(); ++i) out << (i ? " " : "") << aList->ItemAt(i);
    return out.str();
}

struct TCase {
    int32_t iModel;
    std::set<int32_t> iFeatures;
    int32_t iFile132 = 0;
    int32_t iEntries = -1;
};

std::string Describe(const TCase& aCase, int32_t aShowAll) {
    auto* environment = new TFakeMenuEnvironment;
    environment->iModel = aCase.iModel;
    environment->iFeatures = aCase.iFeatures;
    environment->iShowAll = aShowAll;
    environment->iFile132 = aCase.iFile132;
    environment->iEntries = aCase.iEntries;
    CMenuFactory factory(environment);
    std::ostringstream out;
    out << "model " << aCase.iModel << (aCase.iFile132 ? " with file 132" : "") << " show all " << aShowAll
        << " features";
    if (aCase.iFeatures.empty()) out << " -";
    for (int32_t f : aCase.iFeatures) out << " " << f;
    if (aCase.iEntries >= 0) out << " entries " << aCase.iEntries;
    out << "\n  main: " << Items(factory.MainList(aShowAll, -1)) << "\n";
    out << "  preferences: " << Items(factory.PrefList(aShowAll, -1)) << "\n";
    CMenuList* services = factory.ServicesList(aShowAll, -1);
    if (services) services->Finish();
    out << "  services: " << Items(services) << "\n";
    out << "  corrections: " << Items(factory.CorrectMapErrorList(-1)) << "\n";
    return out.str();
}

TEST(MenuListTest, ListsOfEveryFamilyAsGoldenText) {
    const int32_t models[] = {2, 3, 5, 7, 9, 10, 12, 13, 16, 17, 20, 22, 23, 25, 26, 27, 29, 39, 41, 42, 43, 45, 49,
                              2500, 3500, 5000, 99};
    std::vector<TCase> cases;
    for (int32_t model : models) cases.push_back({model, {}});
    cases.push_back({45, {}, 1});
    // The key features, each on its own on families whose lists react to it.
    for (int32_t model : {9, 12, 22, 29, 42}) cases.push_back({model, {42}});
    for (int32_t model : {12, 13, 16}) cases.push_back({model, {43}});
    for (int32_t model : {9, 10, 22, 23, 26, 29, 3500}) cases.push_back({model, {54}});
    for (int32_t model : {9, 10, 12, 22, 29, 3500}) cases.push_back({model, {67}});
    for (int32_t model : {9, 25, 29, 42, 43}) cases.push_back({model, {168}});
    cases.push_back({42, {181}});
    cases.push_back({16, {21}});
    for (int32_t model : {23, 26, 27, 41, 43}) cases.push_back({model, {248}, 0, 3});
    cases.push_back({27, {248}, 0, 0});
    std::string text;
    for (const TCase& c : cases)
        for (int32_t showAll : {0, 1}) text += Describe(c, showAll);
    test::ExpectGoldenText(text, std::string(NAV_GOLDEN_DIR) + "screens/mainmenu/lists.txt", "mainmenu-lists.txt");
}

// A few lists written out here as the Parts give them, against the factory.
TEST(MenuListTest, ListsTranscribedFromTheFamilyTable) {
    struct TExpected {
        TCase iCase;
        int32_t iShowAll;
        const char* iMain;
        const char* iPref;
    };
    const TExpected expected[] = {
        // Classic Vanta: no passes at all.
        {{7, {}}, 1, "700004 700021 19542 700002 -20 704413 700000 26000 700031 23701",
         "700011 700007 7425524 19507 700010 19496 19492 19505 19599 19782 19524 19510 23555 19501 19497 23552 23751 "
         "19522 19495 19498 19509 19502 19533 19537 19660 19801 19503 700113 7305101 197791 19519 708002 700112 -33 "
         "700012 19544"},
        // An unnamed model: the Vanta classes lay nothing down.
        {{99, {}}, 0, "", "700012"},
        // Pocket PC without passes; its preference list already holds 700012.
        {{5000, {}}, 1, "700004 700021 19542 20200 -20 704413 700000 26000 700002 706614 23701 19662 700031 19516 700003",
         "700011 19507 7425524 194951 700010 19496 19492 19505 19599 19782 19712 700007 19522 19501 197791 19524 19548 "
         "43012 -33 19537 19509 19502 19533 23552 23751 19498 700012 708002 19660 19544"},
        // Lorvit: the route item first, external entries only with feature 248.
        {{43, {}}, 0, "700004 700000 700010 700011 19542 -20",
         "19495 19510 19498 19526 19515 26000 19509 19502 19533 7305103 19508 19544"},
        // Morvintal without map corrections keeps the blank eighth item.
        {{23, {}}, 0, "700004 700021 19542 700002 -20 704413 700000 700111 19662 700031",
         "700011 19507 7425524 -33 700010 19496 19492 19505 19495 19783 700007 19524 19712 19599 23552 19498 19801 "
         "19502 19497 19501 19509 19510 19533 19660 700012 19544"},
        // Sorel's short list: the phone finder pass only, which needs show all.
        {{10, {}}, 0, "700004 700021 20200 700002 -20 704413 700000 19662 23196 26000",
         "700011 700007 7425524 19507 700010 19496 19492 19505 19495 19498 19783 19510 700112 19508 19533 700012"},
        // Zabirne: the swap after the external entries.
        {{41, {248}, 0, 3}, 0,
         "700004 700021 19542 19662 -20 704413 700000 26000 700002 23701 23365 23366 23367 700111 700111", nullptr},
        // Hallund without feature 181 or map corrections: the guided tours
        // stay (there is no traffic item for them to take the place of).
        {{42, {}}, 1,
         "700004 700021 19542 19662 -20 704413 700000 -33 700002 19780 19516 700031 23199 23701 710000", nullptr},
        // The default list (model 20): without MP3 the multimedia item gives
        // way to the itinerary, traffic to help and the guided tours to traffic.
        {{20, {}}, 1,
         "700004 700021 19542 700002 -20 704413 700000 700031 19516 23701 706655 19662 700031 20200 23701", nullptr},
    };
    for (const TExpected& e : expected) {
        auto* environment = new TFakeMenuEnvironment;
        environment->iModel = e.iCase.iModel;
        environment->iFeatures = e.iCase.iFeatures;
        environment->iShowAll = e.iShowAll;
        environment->iEntries = e.iCase.iEntries;
        CMenuFactory factory(environment);
        EXPECT_EQ(Items(factory.MainList(e.iShowAll, -1)), e.iMain) << "model " << e.iCase.iModel;
        if (e.iPref) EXPECT_EQ(Items(factory.PrefList(e.iShowAll, -1)), e.iPref) << "model " << e.iCase.iModel;
    }
}

TEST(MenuListTest, ReplaceSwapAndPageCount) {
    TFakeMenuEnvironment environment;
    environment.iModel = 7;
    CClassicVantaMainMenuList list(environment, 0);
    list.Construct();
    EXPECT_EQ(list.Replace(12345, 1), 0);
    EXPECT_EQ(list.Swap(700004, 12345), 0);
    EXPECT_EQ(list.ItemAt(0), 700004);
    EXPECT_EQ(list.Swap(700004, 700021), 1);
    EXPECT_EQ(list.ItemAt(0), 700021);
    EXPECT_EQ(list.ItemAt(1), 700004);
    EXPECT_EQ(list.PageCount(1), 2);  // 10 items, 5 a page
    EXPECT_EQ(list.PageCount(0), 2);  // 6 a page
}

TEST(MenuListTest, ExternalEntriesStopAtOneHundredAndPadToFive) {
    TFakeMenuEnvironment environment;
    environment.iFeatures = {248};
    environment.iEntries = 0;
    // An empty scan pads a list of 10 with nothing and one of 7 to 10.
    CPelmarFentMainMenuList fent(environment, 0);
    fent.Construct();
    EXPECT_EQ(fent.Count(), 10);
    environment.iEntries = 3;
    CMorvintalMainMenuList morvintal(environment, 0);
    morvintal.Construct();
    EXPECT_EQ(morvintal.Count(), 15);
    EXPECT_EQ(morvintal.ItemAt(10), 23365);
    EXPECT_EQ(morvintal.ItemAt(13), 700111);
}

TEST(MenuListTest, FactoryCachesUntilDestroyedAndServesModel45AsModel44) {
    auto* environment = new TFakeMenuEnvironment;
    environment->iModel = 45;
    CMenuFactory factory(environment);
    CMenuList* first = factory.MainList(0, -1);
    EXPECT_EQ(factory.MainList(1, -1), first);
    EXPECT_EQ(Items(first), "700004 700000 700010 700011 19542 -20");
    factory.Destroy();
    environment->iFile132 = 1;
    // Model 44 is a Fent model with the Quessat preferences and no modem services.
    EXPECT_EQ(Items(factory.MainList(0, -1)), "700004 700021 19542 700002 -20 704413 700000 26000 19662 23701");
    EXPECT_EQ(Items(factory.ServicesList(0, -1)), "20200 7305101 43013");
    // The Tensol family has no preference list without feature 21.
    factory.Destroy();
    environment->iModel = 16;
    EXPECT_EQ(factory.PrefList(0, -1), nullptr);
}

TEST(MenuListTest, RouteItemOfLorvitFollowsTheRoute) {
    auto* environment = new TFakeMenuEnvironment;
    environment->iModel = 43;
    CMenuFactory factory(environment);
    CMenuList* list = factory.MainList(0, -1);
    environment->iRouteReady = 1;
    list->Finish();
    EXPECT_EQ(list->ItemAt(0), 700021);
    environment->iRouteReady = 0;
    list->Finish();
    EXPECT_EQ(list->ItemAt(0), 700004);
}

// A main list laid down by the test.
class TTestMainList : public CBasicMainMenuList {
public:
    using CBasicMainMenuList::CBasicMainMenuList;
    void Fill(std::initializer_list<int32_t> aItems) {
        for (int32_t item : aItems) Append(item);
    }
};

TEST(MenuListTest, MusicItemChangesPlacesWithTraffic) {
    TFakeMenuEnvironment environment;
    environment.iModel = 9;
    environment.iFeatures = {42};
    struct TCaseOfMusic {
        int32_t iShowAll, iTenth, iUsable;
        int32_t iThirdAfter;
    } cases[] = {
        {1, 19780, 1, 19780},  // a music item and music usable: swapped
        {1, 19780, 0, 20200},  // a music item, no music: stays
        {1, 19538, 0, 19538},  // another item and no music: swapped
        {1, 19538, 1, 20200},
        {0, 19780, 1, 20200},  // only on a show-all list
    };
    for (const TCaseOfMusic& c : cases) {
        environment.iMusic = c.iUsable;
        TTestMainList list(environment, c.iShowAll);
        list.Fill({700004, 700021, 20200, 23199, -20, 704413, 700000, 19516, 700002, c.iTenth});
        list.Finish();
        EXPECT_EQ(list.ItemAt(2), c.iThirdAfter) << c.iTenth << " usable " << c.iUsable;
    }
    // Nine items: nothing.
    environment.iMusic = 1;
    TTestMainList nine(environment, 1);
    nine.Fill({700004, 700021, 20200, 23199, -20, 704413, 700000, 19516, 19780});
    nine.Finish();
    EXPECT_EQ(nine.ItemAt(2), 20200);
}

} // namespace

// The map menu (gadget 30): its items per kind of location, device and
// feature, the pages, the call number taken from a title, the road warnings
// before a route is planned, and the actions it hands the map browser.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_menu_test {

using browsetest::TBrowseOptions;
using browsetest::TMapBrowser;

namespace {

constexpr int32_t KMenuCode = 4343;
constexpr TPoint KPrincesseGrace(743224, 4374591);

// The menu opened over the browser on aRecord.
CMapMenuGadget& OpenMenu(TMapBrowser& aBrowser, TParamsMapMenuGadget& aRecord) {
    aBrowser.Ui().Controller().PushGadget(CMapMenuGadget::KGadgetNumber, &aRecord, KMenuCode, 0);
    aBrowser.Frames(2);
    return *static_cast<CMapMenuGadget*>(aBrowser.Ui().Controller().GetGadget(CMapMenuGadget::KGadgetNumber));
}

TLocation StreetAt(TMapBrowser& aBrowser, const TPoint& aPoint) {
    TLocation location;
    aBrowser.Environment().ResolveLocation(location, aPoint, 1, 1, nullptr, 0, 0);
    return location;
}

}  // namespace

TEST(MapMenu, CallNumbersFromTitles) {
    struct TCase {
        const char* iTitle;
        int32_t iFromEnd;
        const char* iName;
        const char* iNumber;
    };
    const TCase cases[] = {
        {"Hotel de Paris (0 12-34.5)", 0, "Hotel de Paris ", "012345"},
        {"Hotel de Paris (12 (34))", 0, "Hotel de Paris ", ""},
        {"(377 93 30)", 0, "", ""},                                 // "(" first: no number
        {"No parenthesis", 0, "", ""},
        {"Bar (+377 9330 2020) (x)", 0, "Bar ", "+37793302020"},    // ")" stops
        {"Bar (1) (+377 93)", 1, "Bar (1) ", "+37793"},             // from the end on Chinese maps
        {"Line (#77 88 99 11 22 33 44 55 66)", 0, "Line ", "#778899112233445566"},  // 19 at most
        {"A (12a)", 0, "A ", ""},                                   // any other character empties it
    };
    for (const TCase& c : cases) {
        Tbuf<64> name;
        Tbuf<32> number;
        ParseTitlePhone(Tptr(c.iTitle), c.iFromEnd, name, number);
        EXPECT_STREQ(name.PtrZ(), c.iName) << c.iTitle;
        EXPECT_STREQ(number.PtrZ(), c.iNumber) << c.iTitle;
        EXPECT_LE(number.Length(), 19);
    }
}

TEST(MapMenu, TheFirstRoadKindThatWarnsDecides) {
    TRoadWarningFacts facts;
    int32_t text = 0;
    EXPECT_EQ(ChooseRoadWarning(facts, text), -1);
    EXPECT_EQ(text, -1);
    // Toll at both ends: only the destination's message, no other warning.
    facts.iAsked[0] = facts.iAsked[3] = true;
    facts.iDeparture[0] = facts.iDestination[0] = true;
    facts.iDestination[3] = true;
    EXPECT_EQ(ChooseRoadWarning(facts, text), 0);
    EXPECT_EQ(text, StringNumberOfName("StrWarnTollDestination"));
    // A kind not asked about never warns.
    facts.iAsked[0] = false;
    EXPECT_EQ(ChooseRoadWarning(facts, text), 3);
    EXPECT_EQ(text, StringNumberOfName("StrWarnUnpavedDestination"));
    // Travel via on an unpaved road.
    TRoadWarningFacts via;
    via.iAsked[3] = true;
    via.iWaypoint[3] = true;
    EXPECT_EQ(ChooseRoadWarning(via, text), 3);
    EXPECT_EQ(text, StringNumberOfName("StrWarnUnpavedWaypoint"));
    TRoadWarningFacts departure;
    departure.iAsked[1] = departure.iDeparture[1] = true;
    EXPECT_EQ(ChooseRoadWarning(departure, text), 1);
    EXPECT_EQ(text, StringNumberOfName("StrWarnHOVDeparture"));
}

TEST(MapMenu, ItemsByKindOfLocationFeatureAndDevice) {
    struct TCase {
        const char* iWhat;
        int32_t iModel;
        std::vector<std::pair<int32_t, int32_t>> iFeatures;
        std::vector<int32_t> iItems;
    };
    const TCase cases[] = {
        {"model 29", 29, {{133, 0}, {238, 0}}, {1000220, 1000221, 88033, 1000223, 1000224}},
        {"markers", 29, {{133, 1}, {238, 0}}, {1000220, 1000237, 1000221, 88033, 1000223, 1000224, 1000225}},
        {"simple cursor menu", 29, {{133, 0}, {238, 1}}, {1000220, 1000221, 1000223, 1000224}},
        {"model 23 (no point editor)", 23, {{133, 0}, {238, 0}}, {1000220, 1000221, 88033, 1000223, 1000222}},
        {"a phone build", 3000, {}, {1000226, 1000231, 1000227, 1000229, 1000230}},
    };
    for (const TCase& c : cases) {
        TBrowseOptions options;
        options.iModel = c.iModel;
        options.iFeatures = c.iFeatures;
        TMapBrowser browser(options);
        ASSERT_TRUE(browser.Started()) << c.iWhat;
        TParamsMapMenuGadget record;
        record.iLocation = StreetAt(browser, KPrincesseGrace);
        CMapMenuGadget& menu = OpenMenu(browser, record);
        EXPECT_EQ(menu.ItemList(), c.iItems) << c.iWhat;
    }
}

TEST(MapMenu, ItemStatesByLocation) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapMenuGadget record;
    record.iLocation = StreetAt(browser, KPrincesseGrace);
    CMapMenuGadget& menu = OpenMenu(browser, record);
    // A place on the roads can be navigated to and kept as a favourite;
    // travel via needs a route; the marker needs the markers shown.
    EXPECT_EQ(menu.ItemState(88002), 0);
    EXPECT_EQ(menu.ItemState(88014), 0);
    EXPECT_EQ(menu.ItemState(88016), 2);
    EXPECT_EQ(menu.ItemState(88029), 2);
    EXPECT_EQ(menu.ItemState(88006), 0);  // the map has point sets
    (*browser.Environment().GetSettings())[67] = 0;
    EXPECT_EQ(menu.ItemState(88034), 2);
    (*browser.Environment().GetSettings())[67] = 1;
    EXPECT_EQ(menu.ItemState(88034), 0);
    EXPECT_EQ(menu.ItemState(88032), 2);  // no number in the title
    browser.Key(27);
    // A bare map position has no map node.
    TParamsMapMenuGadget position;
    position.iLocation.SetPosition(TPoint(12, -34), 0, nullptr);
    CMapMenuGadget& second = OpenMenu(browser, position);
    EXPECT_EQ(second.ItemState(88002), 2);
    EXPECT_EQ(second.ItemState(88014), 2);
    // Its empty title is made from its point.
    Tbuf<64> title(position.iLocation.iTitle);
    EXPECT_STREQ(title.PtrZ(), "#12,-34");
    browser.Key(27);
    // A point of interest with a number in its title can be called.
    TParamsMapMenuGadget poi;
    poi.iLocation = StreetAt(browser, KPrincesseGrace);
    poi.iLocation.iOrigin = 6;
    poi.iLocation.SetTitle(Tptr("Cafe de Paris (377 98 06 76 23)"));
    CMapMenuGadget& third = OpenMenu(browser, poi);
    EXPECT_STREQ(Tbuf<32>(third.CallNumber()).PtrZ(), "37798067623");
    EXPECT_EQ(third.ItemState(88032), 0);
}

TEST(MapMenu, SevenItemsMakeTwoPagesOfFiveAndAPageButton) {
    TBrowseOptions options;
    options.iFeatures = {{133, 1}, {238, 0}};
    TMapBrowser browser(options);
    ASSERT_TRUE(browser.Started());
    TParamsMapMenuGadget record;
    record.iLocation = StreetAt(browser, KPrincesseGrace);
    CMapMenuGadget& menu = OpenMenu(browser, record);
    ASSERT_EQ(menu.ItemList().size(), 7u);
    EXPECT_EQ(menu.PageCount(), 2);
    EXPECT_EQ(menu.PageItems(0), (std::vector<int32_t>{1000220, 1000237, 1000221, 88033, 1000223, 1002}));
    // The second page's button leads back to the first.
    EXPECT_EQ(menu.PageItems(1), (std::vector<int32_t>{1000224, 1000225, 1001}));
    EXPECT_EQ(menu.ItemCount(), 6);
    EXPECT_EQ(CMapMenuGadget::ItemCommand(1002), 1);
    // The page button turns the page.
    browser.Key('6');
    EXPECT_EQ(menu.CurrentPage(), 1);
    EXPECT_EQ(menu.ItemCount(), 3);
    browser.Frames(2);
    browser.WritePicture("menu-page2");
}

TEST(MapMenu, ActionsGoBackToTheBrowser) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    screen.Selection() = StreetAt(browser, KPrincesseGrace);
    // "Centre on map": the menu closes, the browser shows the place and stays.
    screen.OpenChild(CMapBrowseGadget::KChildMapMenu);
    ASSERT_EQ(browser.CurrentGadget(), CMapMenuGadget::KGadgetNumber);
    auto& menu = *static_cast<CMapMenuGadget*>(browser.Ui().Controller().GetGadget(CMapMenuGadget::KGadgetNumber));
    menu.Dispatch(88007);
    browser.Settle();
    EXPECT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    EXPECT_LE(std::abs(screen.Viewport().Centre().x - KPrincesseGrace.x), 60);
    EXPECT_LE(std::abs(screen.Viewport().Centre().y - KPrincesseGrace.y), 60);
    EXPECT_EQ(screen.LevelScale(), 6);
    EXPECT_EQ(screen.MapMenuParams().iResult, EMapActionNone);  // consumed
    // The correction's place: handed back in the record, the browser closes.
    screen.OpenChild(CMapBrowseGadget::KChildMapMenu);
    menu.Dispatch(88033);
    browser.Frames(2);
    EXPECT_EQ(browser.Record().iResultSet, 1);
    EXPECT_TRUE(browser.Record().iResult.IsOnLine());
    EXPECT_NE(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    // Without a selection the correction does nothing and the browser stays.
    browser.Record().Reset();
    browser.Open();
    screen.Selection().Reset();
    screen.OpenChild(CMapBrowseGadget::KChildMapMenu);
    menu.Record().iLocation.Reset();
    menu.Dispatch(88033);
    browser.Frames(2);
    EXPECT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    EXPECT_EQ(browser.Record().iResultSet, 0);
}

TEST(MapMenu, RoadWarningsOnTollFerryUnpavedAndCarPoolRoads) {
    TBrowseOptions options;
    options.iFixtureGrid = R"(
        a---b---c---d---e---f
                            |
                            g---h
    )";
    options.iFixtureWays =
        "ab secondary name=Plain Road\n"
        "bc secondary toll name=Toll Road\n"
        "cd secondary name=Pool Road\n"
        "de track surface=gravel name=Gravel Track\n"
        "ef ferry name=Ferry\n"
        "fg secondary name=Quay\n"
        "gh secondary name=Far Road\n";
    // Every kind asked about (the companion words 769, 775, 777, 781).
    options.iWords = {{769, 1}, {775, 1}, {777, 1}, {781, 1}};
    TMapBrowser browser(options);
    ASSERT_TRUE(browser.Started());
    auto middle = [&](char aA, char aB) {
        const TPoint a = browser.FixturePoint(aA), b = browser.FixturePoint(aB);
        return TPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
    };
    struct TCase {
        char iA, iB;
        uint32_t iExtraFlag;
        const char* iText;
        int32_t iWord;
    };
    const TCase cases[] = {
        {'b', 'c', 0, "StrWarnTollDestination", 771},
        {'c', 'd', 1024, "StrWarnHOVDestination", 773},
        {'e', 'f', 0, "StrWarnFerryDestination", 779},
        {'d', 'e', 0, "StrWarnUnpavedDestination", 783},
        {'a', 'b', 0, nullptr, 0},
    };
    for (const TCase& c : cases) {
        TParamsMapMenuGadget record;
        record.iLocation = StreetAt(browser, middle(c.iA, c.iB));
        ASSERT_TRUE(record.iLocation.IsOnLine()) << c.iA << c.iB;
        record.iLocation.iLine.iFlags |= c.iExtraFlag;
        CMapMenuGadget& menu = OpenMenu(browser, record);
        menu.Dispatch(88002);
        browser.Frames(2);
        if (c.iText) {
            EXPECT_EQ(menu.LastWarningText(), StringNumberOfName(c.iText)) << c.iText;
            EXPECT_EQ(browser.CurrentGadget(), 24) << c.iText;  // the warning question
            EXPECT_EQ((*browser.Environment().GetSettings())[c.iWord], 0) << c.iText;
            browser.Key(27);  // the question closes, the planning goes on
            browser.Frames(2);
        } else {
            EXPECT_EQ(menu.LastWarningText(), -1);
            // Nothing found: the kinds asked about are marked as checked.
            EXPECT_EQ((*browser.Environment().GetSettings())[771], 2);
            EXPECT_EQ((*browser.Environment().GetSettings())[783], 2);
        }
        while (browser.CurrentGadget() == CMapMenuGadget::KGadgetNumber || browser.CurrentGadget() == 24)
            browser.Key(27);
    }
}

}  // namespace map_menu_test

// The map browser and the location selector open each other with their real
// records: "Find" in the browser opens the selector (gadget 28) and shows
// the place it chose; the selector's "point on map" and its street
// correction open the browser and take back what Done hands over. The
// driving view opens the browser with the same record.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/destination/selector/LocationSelector.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"
#include "ui/factory/GadgetFactory.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_browse_selector_test {

using browsetest::ScreenPointOf;
using browsetest::TMapBrowser;

namespace {

constexpr TPoint KPrincesseGrace(743224, 4374591);
// Far enough from it that the place lies off the view at 10 level units.
constexpr TPoint KFontvieille(740900, 4372900);
constexpr int32_t KOpenCode = 5151;

bool StartsWith(const std::string& aText, const std::string& aStart) { return aText.rfind(aStart, 0) == 0; }

std::string Title(const TLocation& aLocation) {
    char text[512];
    aLocation.iTitle.ToUtf8(text, sizeof text);
    return text;
}

// The selector classes for the test's life.
struct TSelectorClasses {
    TSelectorClasses() { AddLocationSelectorClasses(); }
    ~TSelectorClasses() {
        AddScreenClass(CLocationSelectorGadget::KGadgetNumber, nullptr);
        AddScreenClass(CLocationSelectorGadget::KMapBrowserInstance, nullptr);
        AddScreenClass(CLocationSelectorGadget::KFrequentInstance, nullptr);
    }
};

// The navigate-to selector (gadget 27) opened on the test's record.
CLocationSelectorGadget* OpenSelector(TMapBrowser& aBrowser, TParamsLocationSelector& aRecord) {
    aBrowser.Ui().Controller().PushGadget(CLocationSelectorGadget::KGadgetNumber, &aRecord, KOpenCode, 0);
    aBrowser.Frames(2);
    return static_cast<CLocationSelectorGadget*>(
        aBrowser.Ui().Controller().GetGadget(CLocationSelectorGadget::KGadgetNumber));
}

void ShowAt(TMapBrowser& aBrowser, const TPoint& aCentre, int32_t aLevelScale) {
    CMapBrowseGadget& screen = aBrowser.Screen();
    screen.SetCentreAndScale(aCentre, screen.ToViewportScale(aLevelScale));
    screen.StartDrawing(0);
    aBrowser.Settle();
}

}  // namespace

TEST(MapBrowseSelector, FindOpensTheSelectorAndTheBrowserShowsItsPlace) {
    TSelectorClasses classes;
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    // Home on Avenue Princesse Grace: the selector's "Home" entry chooses it.
    CGameEnvironment& environment = browser.Environment();
    CGameSettings& settings = *environment.GetSettings();
    ASSERT_TRUE(environment.ResolveLocation(settings.iHome, KPrincesseGrace, 1, 1, nullptr, 0, 0));
    settings[933] = 1;
    browser.Open();
    ShowAt(browser, KFontvieille, 10);
    CMapBrowseGadget& screen = browser.Screen();
    screen.HandleCommand(102);  // Find
    browser.Frames(2);
    ASSERT_EQ(browser.CurrentGadget(), CLocationSelectorGadget::KMapBrowserInstance);
    auto* selector = static_cast<CLocationSelectorGadget*>(
        browser.Ui().Controller().GetGadget(CLocationSelectorGadget::KMapBrowserInstance));
    ASSERT_NE(selector, nullptr);
    // The selector works on the browser's record, titled "Find location".
    EXPECT_EQ(selector->Record(), &screen.SelectorParams());
    EXPECT_EQ(screen.SelectorParams().iTitleTextId, 387);
    selector->OnItemActivated(CLocationSelectorGadget::KCommandHome);
    browser.Settle();
    ASSERT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    EXPECT_EQ(screen.SelectorParams().iCancelled, 0);
    // The place is the selection, the view moved to it at 6 level units or
    // more, the cursor on it.
    EXPECT_TRUE(StartsWith(Title(screen.Selection()), "Avenue Princesse Grace")) << Title(screen.Selection());
    const TPoint shown = ScreenPointOf(screen, screen.Selection().iPoint);
    EXPECT_TRUE(screen.GetHotspot(CMapBrowseGadget::KMapArea).Rect().Contains(shown));
    EXPECT_LE(std::abs(screen.CursorWorld().x - screen.Selection().iPoint.x), 2);
    EXPECT_LE(std::abs(screen.CursorWorld().y - screen.Selection().iPoint.y), 2);
    EXPECT_GE(screen.LevelScale(), 6);
    browser.WritePicture("find-home");
}

TEST(MapBrowseSelector, ACancelledSelectorLeavesTheView) {
    TSelectorClasses classes;
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    browser.Open();
    ShowAt(browser, KFontvieille, 10);
    CMapBrowseGadget& screen = browser.Screen();
    const TPoint centre = screen.Viewport().Centre();
    screen.HandleCommand(102);
    browser.Frames(2);
    ASSERT_EQ(browser.CurrentGadget(), CLocationSelectorGadget::KMapBrowserInstance);
    browser.Key(27);  // back
    browser.Settle();
    EXPECT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    EXPECT_EQ(screen.Selection().iKind, ELocationEmpty);
    EXPECT_EQ(screen.Viewport().Centre(), centre);
}

TEST(MapBrowseSelector, ThePointOnTheMapComesBackToTheSelector) {
    TSelectorClasses classes;
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsLocationSelector record;
    record.iNeedMapLocation = 1;
    CLocationSelectorGadget* selector = OpenSelector(browser, record);
    ASSERT_NE(selector, nullptr);
    selector->Dispatch(CLocationSelectorGadget::KCommandMapPoint);
    browser.Settle();
    ASSERT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    CMapBrowseGadget& screen = browser.Screen();
    // The selector's own map-browse record: a location is to be handed back.
    EXPECT_EQ(&screen.Params(), &selector->MapBrowser());
    EXPECT_EQ(screen.Params().iReturnLocation, 1);
    EXPECT_EQ(screen.Params().iRequireMapLocation, 1);
    EXPECT_EQ(screen.Params().iCommandCode, CLocationSelectorGadget::KCommandMapPoint);
    ShowAt(browser, KPrincesseGrace, 10);
    browser.Tap(ScreenPointOf(screen, KPrincesseGrace));
    browser.Settle();
    browser.Key(13);  // Done
    browser.Settle();
    // The selector took the street and closed with it.
    EXPECT_EQ(record.iCancelled, 0);
    EXPECT_TRUE(StartsWith(Title(record.iLocation), "Avenue Princesse Grace")) << Title(record.iLocation);
    EXPECT_TRUE(record.iLocation.HasNode());
    EXPECT_NE(browser.CurrentGadget(), CLocationSelectorGadget::KGadgetNumber);
    EXPECT_NE(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
}

TEST(MapBrowseSelector, TheStreetCorrectionPicksAStreetCentredOnTheChosenPlace) {
    TSelectorClasses classes;
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsLocationSelector record;
    ASSERT_TRUE(browser.Environment().ResolveLocation(record.iLocation, KPrincesseGrace, 1, 1, nullptr, 0, 0));
    CLocationSelectorGadget* selector = OpenSelector(browser, record);
    ASSERT_NE(selector, nullptr);
    selector->Dispatch(CLocationSelectorGadget::KCommandCorrectOnMap);
    browser.Settle();
    ASSERT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    CMapBrowseGadget& screen = browser.Screen();
    const TParamsMapBrowseGadget& r = screen.Params();
    EXPECT_EQ(r.iPickMode, 1);
    EXPECT_EQ(r.iPurpose, EPickStreet);
    EXPECT_EQ(r.iSnapToRoad, 1);
    EXPECT_EQ(r.iBackTextId, 10);
    // Centred on the place at 6 level units, the street highlighted.
    EXPECT_EQ(screen.LevelScale(), 6);
    EXPECT_LE(std::abs(screen.Viewport().Centre().x - record.iLocation.iPoint.x), 2);
    EXPECT_GT(screen.Roads().Count(), 0);
    EXPECT_GT(screen.ViewOptions().iRoadList.Count(), 0);
    browser.WritePicture("street-correction");
    browser.Key(13);  // Done
    browser.Settle();
    EXPECT_EQ(record.iCancelled, 0);
    EXPECT_TRUE(StartsWith(Title(record.iLocation), "Avenue Princesse Grace")) << Title(record.iLocation);
    EXPECT_EQ(record.iMapBrowserKind, 6);
}

TEST(MapBrowseSelector, TheDrivingViewOpensTheFriendsViewWithTheBrowsersRecord) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    auto* view = static_cast<CMovingMapGadget*>(browser.Ui().Controller().GetGadget(CMovingMapGadget::KGadgetNumber));
    ASSERT_NE(view, nullptr);
    view->ExecuteShortcut(130, -1);
    browser.Frames(1);
    // The browser read the driving view's record: the friends view, which
    // without a friend's name closes at once.
    EXPECT_EQ(&browser.Screen().Params(), &view->MapBrowseParams());
    EXPECT_EQ(view->MapBrowseParams().iMode, EMapBrowseFriends);
    browser.Frames(3);
    EXPECT_EQ(browser.CurrentGadget(), CMovingMapGadget::KGadgetNumber);
}

}  // namespace map_browse_selector_test

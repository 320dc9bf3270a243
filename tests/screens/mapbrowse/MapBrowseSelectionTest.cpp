// What a tap on the Monaco map selects, the label it gets, and a second tap
// taking it away; the place at the cursor for the map menu.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "render/renderer/MapRenderer.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_browse_selection_test {

using browsetest::ScreenPointOf;
using browsetest::TBrowseOptions;
using browsetest::TMapBrowser;

namespace {

// A point on Avenue Princesse Grace (by the Larvotto beach).
constexpr TPoint KPrincesseGrace(743224, 4374591);

void OpenOver(TMapBrowser& aBrowser, const TPoint& aCentre, int32_t aLevelScale) {
    aBrowser.Open();
    CMapBrowseGadget& screen = aBrowser.Screen();
    screen.SetCentreAndScale(aCentre, screen.ToViewportScale(aLevelScale));
    screen.StartDrawing(0);
    aBrowser.Settle();
}

bool StartsWith(const std::string& aText, const std::string& aStart) { return aText.rfind(aStart, 0) == 0; }

}  // namespace

TEST(MapBrowseSelection, ATapSelectsTheStreetAndASecondTapTakesItAway) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    OpenOver(browser, KPrincesseGrace, 10);
    CMapBrowseGadget& screen = browser.Screen();
    const TPoint at = ScreenPointOf(screen, KPrincesseGrace);
    ASSERT_TRUE(screen.GetHotspot(CMapBrowseGadget::KMapArea).Rect().Contains(at));
    browser.Tap(at);
    browser.Settle();
    const std::string name = browser.Value("street_name");
    EXPECT_TRUE(StartsWith(name, "Avenue Princesse Grace")) << name;
    EXPECT_TRUE(screen.Selection().IsOnLine());
    EXPECT_EQ(screen.ViewOptions().iHighlightFlags & 1, 1);
    // The cursor went to the tap.
    EXPECT_EQ(screen.Cursor(), at);
    // The title's balloon holds its text (white on the balloon's blue).
    const TRect box = browser.Environment().MapRenderer()->LocationTitleBox();
    ASSERT_FALSE(box.IsEmpty());
    int32_t white = 0;
    CCanvas* image = screen.MapCanvas();
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x)
            white += reinterpret_cast<const uint16_t*>(image->Pixels())[y * image->Stride() / 2 + x] == 0xFFFF;
    EXPECT_GT(white, 20);
    browser.WritePicture("select");
    browser.Tap(at);
    browser.Settle();
    EXPECT_EQ(browser.Value("street_name"), "");
    EXPECT_EQ(screen.ViewOptions().iLocation.iKind, ELocationEmpty);
}

TEST(MapBrowseSelection, ATapBesideTheRoadsFindsTheNearestRoad) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    OpenOver(browser, KPrincesseGrace, 10);
    CMapBrowseGadget& screen = browser.Screen();
    // Out on the water, far from any road the hit map names.
    TLocation found;
    const int32_t id = screen.PickRoadAt(found, TPoint(430, 200), browsetest::MapPointAt(screen, TPoint(430, 200)), 1, 0);
    EXPECT_NE(id, -1);
    EXPECT_NE(found.iKind, ELocationEmpty);
}

TEST(MapBrowseSelection, AtOverviewScalesATapSelectsTheNearestCity) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    screen.HandleCommand('O');  // the whole map
    browser.Settle();
    ASSERT_GT(screen.LevelScale(), 128);
    // Where the layer choice draws no roads (Monaco is small enough to keep
    // them at its whole-map scale): a city.
    screen.ViewOptions().iFirstDetail = -1;
    browser.Tap(ScreenPointOf(screen, TPoint(742500, 4373600)));
    EXPECT_TRUE(screen.Selection().IsSizedCity());
    EXPECT_NE(browser.Value("street_name"), "");
}

TEST(MapBrowseSelection, TheMapMenuOpensOnThePlaceAtTheCursor) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    OpenOver(browser, KPrincesseGrace, 10);
    CMapBrowseGadget& screen = browser.Screen();
    browser.Key('A', 1);
    ASSERT_EQ(browser.CurrentGadget(), CMapMenuGadget::KGadgetNumber);
    const TParamsMapMenuGadget& menu = screen.MapMenuParams();
    EXPECT_EQ(menu.iMessageTextId, 182);  // StrCursorPrompt
    EXPECT_NE(menu.iLocation.iKind, ELocationEmpty);
    EXPECT_GT(menu.iName.Length(), 0);
    browser.Frames(2);
    browser.WritePicture("menu");
    // Back: the menu closes and the browser stays.
    browser.Key(27);
    EXPECT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
}

}  // namespace map_browse_selection_test

// "Navigate there" from the map menu: with a GPS position on Monaco the
// planning coordinator plans to the place under the cursor, the map browser
// closes and the driving view shows the route.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "routing/route/Route.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using browsetest::ScreenPointOf;
using browsetest::TBrowseOptions;
using browsetest::TMapBrowser;

namespace {

// A slow drive through the Place du Casino (a fix a second for minutes).
std::string CasinoDrive() { return drivetest::MonacoDrive(TPoint(742380, 4373960), TPoint(742130, 4373140), 10); }

}  // namespace

TEST(MapBrowseNavigate, NavigateThereFromTheMapMenuPlansAndTheDrivingViewShowsTheRoute) {
    TBrowseOptions options;
    options.iNmea = CasinoDrive();
    ASSERT_FALSE(options.iNmea.empty());
    TMapBrowser browser(options);
    ASSERT_TRUE(browser.Started());
    // The receiver's first fixes.
    for (int32_t i = 0; i < 100 && !browser.Environment().TrackerHasValidFix(); ++i) browser.Frames(1);
    ASSERT_TRUE(browser.Environment().TrackerHasValidFix());
    ASSERT_FALSE(browser.Environment().HasRoute());
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    const TPoint destination(743224, 4374591);  // Avenue Princesse Grace
    screen.SetCentreAndScale(destination, 10);
    screen.StartDrawing(0);
    browser.Settle();
    browser.Tap(ScreenPointOf(screen, destination));
    browser.Settle();
    browser.Key('A', 1);  // the map menu at the cursor
    ASSERT_EQ(browser.CurrentGadget(), CMapMenuGadget::KGadgetNumber);
    browser.Key('1');     // its first item: "Navigate there"
    // The menu and the browser close: the driving view again.
    browser.Frames(3);
    EXPECT_EQ(browser.CurrentGadget(), CMovingMapGadget::KGadgetNumber);
    EXPECT_EQ(browser.Record().iLeftByMenu, 1);
    for (int32_t i = 0; i < 200 && !browser.Environment().HasRoute(); ++i) browser.Frames(1);
    ASSERT_TRUE(browser.Environment().HasRoute());
    const CRoute* route = browser.Environment().GetRoute();
    ASSERT_GE(route->NodeCount(), 2);
    // It ends on Avenue Princesse Grace, near the chosen place.
    const TRouteNodeInfo& last = route->Node(route->NodeCount() - 1);
    EXPECT_LT(std::abs(last.iX - destination.x) + std::abs(last.iY - destination.y), 400);
    browser.Frames(20);
    browser.WritePicture("navigate-driving-view");
}

// The driving view's layout on the real navigator: the hotspot rectangles,
// modes and fonts for each screen size and feature set as one golden text
// (tests/golden/screens/drivingview/layout.txt), with the rules a reader
// checks by hand asserted beside it; the hotspot matrix; the map picture's
// width rounded up to a multiple of 8.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/support/GoldenText.h"

using namespace drivetest;

namespace {

// A feature number, passed in TRunOptions::iFeatures; the word numbers below go into iWords and
// are read back with SettingsWord.
constexpr int32_t KFeatureStatusBar = 158;
constexpr int32_t KWordNextRoad = 844, KWordSidePanel = 847, KWordLeftHanded = 675;
// The route-bar field switches: clock, arrival, distance, time, speed, heading, altitude.
constexpr int32_t KFieldWords[] = {840, 841, 839, 838, 842, 846, 845};

// Switches on the first aCount fields in the order of KFieldWords and names the others with 0, so
// the field count doesn't depend on the settings' defaults. Fields(3) gives 840, 841 and 839 the
// value 1 and the other four 0.
std::vector<std::pair<int32_t, int32_t>> Fields(int32_t aCount) {
    std::vector<std::pair<int32_t, int32_t>> words;
    for (int32_t i = 0; i < 7; ++i) words.push_back({KFieldWords[i], i < aCount ? 1 : 0});
    return words;
}

// One screen and its settings. iName heads the case's block in the golden text and also selects
// the extra checks in the test, and iWords goes in after the words that every case gets.
struct TCase {
    const char* iName;
    int32_t iWidth, iHeight;
    int32_t iStatusBar;  // feature 158
    int32_t iFields;
    std::vector<std::pair<int32_t, int32_t>> iWords;
};

// The modes, fonts and bar sizes as one line of the golden text. The labels and their order belong
// to that text, so a change here means a new golden file. The casts make every argument an int, as
// %d requires.
std::string Describe(CMovingMapGadget& aView) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "modes narrow %d short %d wide %d; fonts %d %d %d; button %d; g %d e %d; corner %d; fields %d large %d\n",
                  int(aView.NarrowLayout()), int(aView.ShortLayout()), int(aView.WideLayout()), int(aView.BarFont()),
                  int(aView.BarLargeFont()), int(aView.BarSmallFont()), int(aView.BarButtonSize()), int(aView.BarHeight()),
                  int(aView.NextRoadBand()), int(aView.PanelCornerStyle()), int(aView.BarFieldCount()),
                  int(aView.BarFieldsLarge()));
    // The conversion to std::string copies the text before the local buffer goes out of scope.
    return line;
}

TEST(DrivingViewLayout, HotspotsForEachScreenAndFeatureSet) {
    // The order of the cases is the order of the blocks in the golden text. Some names are
    // compared again below, so renaming such a case without changing the comparison drops its
    // checks and no test fails for it.
    const std::vector<TCase> cases = {
        {"320x240 status bar", 320, 240, 1, 3, {}},
        {"480x272 status bar", 480, 272, 1, 3, {}},
        {"800x480 status bar", 800, 480, 1, 3, {}},
        {"640x320 status bar", 640, 320, 1, 3, {}},
        {"320x240 route bar, three fields", 320, 240, 0, 3, {}},
        {"480x272 route bar, three fields", 480, 272, 0, 3, {}},
        {"480x272 route bar, five fields", 480, 272, 0, 5, {}},
        {"800x480 route bar, four fields", 800, 480, 0, 4, {}},
        {"640x320 route bar, two fields", 640, 320, 0, 2, {}},
        {"480x272 route bar, next-road band asked for", 480, 272, 0, 3, {{KWordNextRoad, 1}}},
        {"240x320 route bar, next-road band", 240, 320, 0, 3, {{KWordNextRoad, 1}}},
        {"480x272 left-handed", 480, 272, 1, 3, {{KWordLeftHanded, 1}}},
        {"480x272 side panel", 480, 272, 1, 3, {{KWordSidePanel, 1}}},
        {"480x240 route bar", 480, 240, 0, 3, {}},
        {"240x320 side panel refused", 240, 320, 0, 3, {{KWordSidePanel, 1}}},
    };
    std::string text = "# index flags left,top-right,bottom (flags: 1 present, 2 touch, 8 slow repeat)\n";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TRunOptions options;
        options.iWidth = c.iWidth;
        options.iHeight = c.iHeight;
        options.iFeatures = {{KFeatureStatusBar, c.iStatusBar}};
        options.iWords = Fields(c.iFields);
        // The band is off unless a case asks for it. Such a case has word 844 in the list twice,
        // first 0 and then 1, and so relies on the pairs being applied in order.
        options.iWords.push_back({KWordNextRoad, 0});
        for (const auto& w : c.iWords) options.iWords.push_back(w);
        // Made inside the loop, so that each case starts a run from its own options. A failed
        // ASSERT leaves the whole test: the later cases and the golden comparison are then
        // skipped.
        TDrivingView run(options);
        ASSERT_TRUE(run.Started());
        CMovingMapGadget& view = run.View();
        view.Layout();
        text += std::string("\n== ") + c.iName + "\n" + Describe(view) + HotspotText(view);

        // What a reader checks by hand.
        const TRect map = view.GetHotspot(CMovingMapGadget::KMap).Rect();
        EXPECT_TRUE(view.HotspotHasFlags(CMovingMapGadget::KMap, KHotspotTouchable));
        EXPECT_EQ(map.left, 0);
        EXPECT_EQ(map.top, 0);
        // Asked of the view and not of the case, so the check follows the setting the view really
        // works with. The left-handed layout has zoom out at the top left instead of zoom in.
        const bool leftHanded = view.SettingsWord(KWordLeftHanded) != 0;
        const int32_t topLeftZoom = leftHanded ? CMovingMapGadget::KZoomOut : CMovingMapGadget::KZoomIn;
        EXPECT_EQ(view.GetHotspot(topLeftZoom).iLeft, 0) << "the zoom button at the top left";
        EXPECT_EQ(view.ZoomButtons()[0], topLeftZoom);
        if (std::string(c.iName) == "320x240 route bar, three fields") {
            EXPECT_EQ(view.BarHeight(), 48);
            EXPECT_FALSE(view.IsHotspotPresent(CMovingMapGadget::KNextRoad));
            EXPECT_EQ(view.GetHotspot(CMovingMapGadget::KRouteBar).iBottom, 240);
            EXPECT_EQ(view.GetHotspot(CMovingMapGadget::KRouteBar).iTop, 240 - 48);
        }
        if (std::string(c.iName) == "480x272 route bar, next-road band asked for") {
            EXPECT_FALSE(view.IsHotspotPresent(CMovingMapGadget::KNextRoad)) << "no band on 480x272 even with word 844";
        }
        if (std::string(c.iName) == "480x240 route bar") EXPECT_EQ(view.WideLayout(), 1);
        // The case sets word 847 to 1, yet the view must answer 0 on this narrow screen. This is
        // why the condition below also asks the view whether there is a side panel.
        if (std::string(c.iName) == "240x320 side panel refused") EXPECT_EQ(view.SettingsWord(KWordSidePanel), 0);
        if (c.iStatusBar && !view.SettingsWord(KWordSidePanel) && c.iWidth != 640) {
            // The bar band is the status bar's height less its margin (640
            // wide screens keep their own band); the bar's sections are
            // touch areas.
            CStatusBar* bar = view.StatusBar();
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(view.BarHeight(), bar->GetBarHeight() - bar->GetMargin());
            TRect left;
            ASSERT_EQ(bar->GetItemRect(CStatusBar::KLeft, left), 1);
            // The left section's rectangle serves two hotspots, which must both match it exactly.
            EXPECT_EQ(view.GetHotspot(CMovingMapGadget::KStatusLeft).Rect(), left);
            EXPECT_EQ(view.GetHotspot(CMovingMapGadget::KPanelTouch).Rect(), left);
        }
        // The map picture's width is the map area's rounded up to 8.
        ASSERT_NE(view.MapCanvas(), nullptr);
        // Adding 7 before the whole division rounds up and leaves multiples of 8 alone: 320 stays
        // 320, while 333 gives 340 / 8 = 42, so 336.
        EXPECT_EQ(view.MapCanvas()->Width(), (map.right - map.left + 7) / 8 * 8);
        EXPECT_EQ(view.MapCanvas()->Height(), map.bottom - map.top);
    }
    // Compared once, after all cases, since the file holds their blocks as one text.
    test::ExpectGoldenText(text, std::string(NAV_GOLDEN_DIR) + "screens/drivingview/layout.txt", "drivingview-layout.txt");
}

TEST(DrivingViewLayout, AScreenOfOddWidthGetsAPictureOfAWidthRoundedUp) {
    for (int32_t width : {321, 333, 479}) {
        TRunOptions options;
        options.iWidth = width;
        options.iHeight = 240;
        TDrivingView run(options);
        ASSERT_TRUE(run.Started());
        run.View().Layout();
        const TRect map = run.View().GetHotspot(CMovingMapGadget::KMap).Rect();
        ASSERT_NE(run.View().MapCanvas(), nullptr);
        // These three checks together allow just one width, because any 8 consecutive numbers hold
        // one multiple of 8. For a map area 321 wide it is 328, for 479 it is 480.
        EXPECT_EQ(run.View().MapCanvas()->Width() % 8, 0);
        EXPECT_GE(run.View().MapCanvas()->Width(), map.right - map.left);
        EXPECT_LT(run.View().MapCanvas()->Width(), map.right - map.left + 8);
    }
}

TEST(DrivingViewLayout, HotspotMatrixCutsTheAreaRowByRow) {
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    // The jump from 44 to 52 shows that the cells take their hotspots from this list and don't
    // count on from the first.
    const int32_t indexes[6] = {40, 41, 42, 43, 44, 52};
    // Two columns and three rows over 100 x 90 make cells of 50 x 30. The fourth index, 43, is the
    // second column of the second row: left 10 + 50 = 60, top 20 + 30 = 50.
    view.AddHotspotMatrix(indexes, TRect(10, 20, 110, 110), 2, 3, KHotspotTouchable);
    const TRect expected[6] = {{10, 20, 60, 50}, {60, 20, 110, 50}, {10, 50, 60, 80},
                               {60, 50, 110, 80}, {10, 80, 60, 110}, {60, 80, 110, 110}};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(view.GetHotspot(indexes[i]).Rect(), expected[i]) << "cell " << i;
        EXPECT_TRUE(view.HotspotHasFlags(indexes[i], KHotspotTouchable));
    }
    // Uneven sizes: the cells still meet without gaps.
    const int32_t three[3] = {17, 18, 19};
    // 100 doesn't divide by 3: the edges fall at 33 and 66, and the last cell is 34 wide so that
    // it ends at the area's right edge.
    view.AddHotspotMatrix(three, TRect(0, 0, 100, 10), 3, 1, 0);
    EXPECT_EQ(view.GetHotspot(17).Rect(), TRect(0, 0, 33, 10));
    EXPECT_EQ(view.GetHotspot(18).Rect(), TRect(33, 0, 66, 10));
    EXPECT_EQ(view.GetHotspot(19).Rect(), TRect(66, 0, 100, 10));
    // No rows: nothing is touched.
    view.AddHotspotMatrix(three, TRect(0, 0, 50, 50), 3, 0, 0);
    // Still the rectangle from the call before, although this call named the same hotspot with
    // another area.
    EXPECT_EQ(view.GetHotspot(17).Rect(), TRect(0, 0, 33, 10));
}

}  // namespace

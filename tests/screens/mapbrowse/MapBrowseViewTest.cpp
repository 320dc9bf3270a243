// The map browser's view on Monaco: opening, panning by drag and keys,
// zooming by keys, wheel and slider, the scale bar and the script lines.
#include <gtest/gtest.h>

#include <cmath>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"

using browsetest::MapPointAt;
using browsetest::TBrowseOptions;
using browsetest::TMapBrowser;

namespace {

// A browser open at a scale in level units over the centre of Monaco.
void OpenAt(TMapBrowser& aBrowser, int32_t aLevelScale, const TPoint& aCentre = TPoint(742500, 4373600)) {
    aBrowser.Open();
    aBrowser.Screen().SetCentreAndScale(aCentre, aBrowser.Screen().ToViewportScale(aLevelScale));
    aBrowser.Screen().StartDrawing(0);
    aBrowser.Settle();
}

}  // namespace

TEST(MapBrowseView, OpensOnMonacoAndDrawsTheMap) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    browser.Open();
    EXPECT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
    EXPECT_TRUE(browser.Screen().HasImage());
    // A browse opening works at zoom level 2 with the closest scale 2.
    EXPECT_EQ(browser.Screen().Viewport().ZoomLevel(), 2);
    EXPECT_EQ(browser.Screen().MinimumScale(), 2);
    EXPECT_EQ(browser.Value("is_scale_displayed"), "true");
    browser.WritePicture("open");
}

TEST(MapBrowseView, TheMapFollowsADrag) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    OpenAt(browser, 10);
    CMapBrowseGadget& screen = browser.Screen();
    const TPoint centre = screen.Viewport().Centre();
    const TPoint from(200, 100), to(260, 130);
    const TPoint grabbed = MapPointAt(screen, from);
    browser.Drag(from, to);
    EXPECT_EQ(screen.DragThresholdPassed(), 0);  // released
    // The point that was under the pointer is under it again.
    const TPoint under = MapPointAt(screen, to);
    EXPECT_LE(std::abs(under.x - grabbed.x), 4);
    EXPECT_LE(std::abs(under.y - grabbed.y), 3);
    // By hand: 10 level units at zoom level 2 are 2.5 map units a pixel
    // north-south, 2.5 / cos(latitude) east-west; a drag right and down
    // moves the centre west and north.
    const double cosine = std::cos(centre.y / 100000.0 * M_PI / 180.0);
    const int32_t dx = screen.Viewport().Centre().x - centre.x, dy = screen.Viewport().Centre().y - centre.y;
    EXPECT_NEAR(dx, -60 * 2.5 / cosine, 2.0);
    EXPECT_NEAR(dy, 30 * 2.5, 1.0);
    browser.Settle();
    browser.WritePicture("dragged");
}

TEST(MapBrowseView, DragThresholdByScreenSize) {
    struct TCase {
        int32_t iWidth, iHeight;
        bool iPans;
    };
    for (const TCase c : {TCase{480, 272, false}, TCase{320, 240, true}}) {
        TBrowseOptions options;
        options.iWidth = c.iWidth;
        options.iHeight = c.iHeight;
        TMapBrowser browser(options);
        ASSERT_TRUE(browser.Started());
        OpenAt(browser, 10);
        const TPoint centre = browser.Screen().Viewport().Centre();
        browser.Drag(TPoint(100, 100), TPoint(107, 100), 2);
        EXPECT_EQ(browser.Screen().Viewport().Centre() != centre, c.iPans) << c.iWidth << "x" << c.iHeight;
    }
    EXPECT_EQ(DragThreshold(480, 272), 9);
    EXPECT_EQ(DragThreshold(320, 240), 5);
    EXPECT_EQ(DragThreshold(800, 480), 8);
}

TEST(MapBrowseView, WheelSteps) {
    // Towards detail from 5 the results truncate, and a step that changes
    // nothing takes one off; towards the overview one is added.
    EXPECT_EQ(WheelZoomScale(5, -1), 4);
    EXPECT_EQ(WheelZoomScale(4, -1), 3);
    EXPECT_EQ(WheelZoomScale(3, -1), 2);
    EXPECT_EQ(WheelZoomScale(2, -1), 2);
    EXPECT_EQ(WheelZoomScale(2, 1), 3);
    EXPECT_EQ(WheelZoomScale(5, 1), 6);
    EXPECT_EQ(WheelZoomScale(64000, 1), 65000);
    EXPECT_EQ(WheelZoomScale(5, 0x10000), 4);  // only the low 16 bits count
    // Through the host's wheel on the open browser.
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    OpenAt(browser, 5);
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 4; ++i) {
        browser.Wheel(-1);
        seen.push_back(browser.Screen().LevelScale());
    }
    browser.Wheel(1);
    seen.push_back(browser.Screen().LevelScale());
    EXPECT_EQ(seen, (std::vector<int32_t>{4, 3, 2, 2, 3}));
}

TEST(MapBrowseView, ZoomKeys) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    OpenAt(browser, 50);
    std::vector<int32_t> seen;
    for (int32_t key = '1'; key <= '9'; ++key) {
        browser.Key(key);
        seen.push_back(browser.Screen().LevelScale());
    }
    const int32_t fit = browser.Screen().FitScale();
    EXPECT_EQ(seen[0], 2);
    EXPECT_EQ(seen[1], 3);
    EXPECT_EQ(seen[2], 10);
    EXPECT_EQ(seen[3], 30);
    EXPECT_EQ(seen[4], std::min(100, fit));
    const int32_t fixed[9] = {1, 3, 10, 30, 100, 300, 1000, 3000, 10000};
    for (size_t i = 5; i < seen.size(); ++i) EXPECT_EQ(seen[i], std::min(fixed[i], fit)) << "key " << i + 1;
    // "+" and "-" from 30: two thirds (rounded up) and one and a half.
    browser.Key('4');
    browser.Key(107);  // keypad +
    EXPECT_EQ(browser.Screen().LevelScale(), 20);
    browser.Key(109);  // keypad -
    EXPECT_EQ(browser.Screen().LevelScale(), 30);
    browser.Key('O', 1);
    EXPECT_EQ(browser.Screen().LevelScale(), fit);
}

TEST(MapBrowseView, PickModeZoomsAtLevelSixFromSixLevelUnits) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& record = browser.Record();
    record.iPickMode = 1;
    record.iPurpose = EPickPoint;
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    EXPECT_EQ(screen.Viewport().ZoomLevel(), 6);
    EXPECT_EQ(screen.MinimumScale(), 96);  // 6 level units
    const int32_t expected[3] = {6, 6, 10};
    for (int32_t k = 0; k < 3; ++k) {
        browser.Key('1' + k);
        EXPECT_EQ(screen.LevelScale(), expected[k]) << "key " << k + 1;
    }
    browser.Key('1');
    browser.Key(107);  // zoom in at the closest scale stays there
    EXPECT_EQ(screen.LevelScale(), 6);
}

TEST(MapBrowseView, ACursorKeyIntoTheOuterNinthScrolls) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    OpenAt(browser, 10);
    CMapBrowseGadget& screen = browser.Screen();
    const TRect area = screen.GetHotspot(CMapBrowseGadget::KMapArea).Rect();
    const TPoint middle = area.Center();
    const TPoint centre = screen.Viewport().Centre();
    // Right: an eighth of the width a step; three steps stay inside the
    // inner area (7/8 of the width < 8/9), the fourth reaches the outer ninth.
    for (int32_t step = 1; step <= 3; ++step) {
        browser.Key(39);
        EXPECT_EQ(screen.Cursor().x, middle.x + step * ((area.right - area.left) / 8));
        EXPECT_EQ(screen.Viewport().Centre(), centre);
    }
    const TPoint cursorWorld = screen.CursorWorld();
    browser.Key(39);
    EXPECT_EQ(screen.Cursor(), middle);
    EXPECT_GT(screen.Viewport().Centre().x, centre.x);
    EXPECT_EQ(screen.Viewport().Centre().y, centre.y);
    EXPECT_EQ(screen.CursorWorld(), screen.Viewport().Centre());
    EXPECT_GT(screen.CursorWorld().x, cursorWorld.x);
}

TEST(MapBrowseView, ScriptLines) {
    TBrowseOptions options;
    options.iWords = {{673, 1}};  // coordinates shown
    TMapBrowser browser(options);
    ASSERT_TRUE(browser.Started());
    OpenAt(browser, 30, TPoint(742500, 4373600));
    EXPECT_EQ(browser.Value("is_scale_displayed"), "true");
    EXPECT_EQ(browser.Value("zoom_level"), "30");
    // The cursor's point in degrees and minutes (the user's format 1).
    const std::string lat = browser.Value("lat"), lon = browser.Value("lon");
    EXPECT_NE(lat.find("43"), std::string::npos) << lat;
    EXPECT_NE(lon.find("7"), std::string::npos) << lon;
    EXPECT_EQ(browser.Value("street_name"), "");
    // The slider's description.
    uitest::TScriptText slider;
    const int32_t index = CMapBrowseGadget::KSlider;
    browser.Screen().DescribeHotspotForScript(slider, browser.Screen().GetHotspot(index), &index);
    EXPECT_NE(slider.iText.find("value=I=30"), std::string::npos) << slider.iText;
    EXPECT_NE(slider.iText.find("str_id=S=StrZoom"), std::string::npos) << slider.iText;
    browser.WritePicture("coordinates");
}

TEST(MapBrowseView, ScaleBarSteps) {
    struct TCase {
        int32_t iGround;
        int32_t iImperial;
        const char* iLabels;
        int32_t iLabelStep, iTickStep, iLength;
    };
    const TCase cases[] = {
        {3500, 0, "1|2|3 km", 1000, 1000, 3000},
        {2500, 0, "1|2 km", 1000, 500, 2500},
        {800, 0, "500 m", 500, 100, 800},
        {12000, 0, "5|10 km", 5000, 1000, 12000},
        {90, 0, "50 m", 50, 10, 90},
        // Imperial, small: yards; a label step of 50 becomes 100, of 20 100.
        {100, 1, "100 yd", 100, 50, 100},
        {50, 1, "", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        if (c.iLabelStep == 0) continue;
        const TScaleBarSteps s = ComputeScaleBar(c.iGround, 180, c.iImperial);
        Tbuf<128> labels;
        ScaleBarLabels(s, c.iImperial, labels);
        EXPECT_STREQ(labels.PtrZ(), c.iLabels) << c.iGround;
        EXPECT_EQ(s.iLabelStep, c.iLabelStep) << c.iGround;
        EXPECT_EQ(s.iTickStep, c.iTickStep) << c.iGround;
        EXPECT_EQ(s.iBarLength, c.iLength) << c.iGround;
    }
    // A box of 300 m in miles: 186 thousandths, label step 50 -> 100 yards.
    const TScaleBarSteps yards = ComputeScaleBar(300, 180, 1);
    EXPECT_TRUE(yards.iSmall);
    EXPECT_EQ(yards.iLabelStep, 100);
    // 120 m: 74 thousandths, label step 20 -> 100 yards.
    EXPECT_EQ(ComputeScaleBar(120, 180, 1).iLabelStep, 100);
    // Miles above a mile: the unit is "mi".
    Tbuf<64> miles;
    ScaleBarLabels(ComputeScaleBar(6000, 180, 1), 1, miles);
    EXPECT_STREQ(miles.PtrZ(), "1|2|3 mi");
}

TEST(MapBrowseView, TheScaleBarOnTheScreen) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    // 72 level units cover about 3,500 m with the 180-pixel box at Monaco.
    OpenAt(browser, 72);
    TScaleBarSteps s = browser.Screen().LastScaleBar();
    EXPECT_NEAR(s.iGround, 3500, 150);
    Tbuf<64> labels;
    ScaleBarLabels(s, 0, labels);
    EXPECT_STREQ(labels.PtrZ(), "1|2|3 km");
    browser.WritePicture("scale-3500m");
    OpenAt(browser, 16);
    s = browser.Screen().LastScaleBar();
    EXPECT_NEAR(s.iGround, 800, 50);
    ScaleBarLabels(s, 0, labels);
    EXPECT_STREQ(labels.PtrZ(), "500 m");
    browser.WritePicture("scale-800m");
}

// The map browser's layout by screen size and hand, the zoom slider, the
// selection's time-out, the route framed and the home key.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"

using browsetest::ScreenPointOf;
using browsetest::TBrowseOptions;
using browsetest::TMapBrowser;

namespace {

TRect Rect(CMapBrowseGadget& aScreen, int32_t aIndex) { return aScreen.GetHotspot(aIndex).Rect(); }

}  // namespace

TEST(MapBrowseLayout, HotspotsBySizeAndHand) {
    struct TCase {
        int32_t iWidth, iHeight;
        bool iLeftHanded;
        int32_t iKnob, iBoxWidth;
    };
    const TCase cases[] = {
        {480, 272, false, 16, 180}, {320, 240, false, 24, 180}, {800, 480, false, 24, 320}, {480, 272, true, 16, 180},
    };
    for (const TCase& c : cases) {
        TBrowseOptions options;
        options.iWidth = c.iWidth;
        options.iHeight = c.iHeight;
        options.iWords = {{675, c.iLeftHanded ? 1 : 0}};
        options.iFeatures = {{213, 0}};  // the plain slider column, without the zoom bar panel
        TMapBrowser browser(options);
        ASSERT_TRUE(browser.Started());
        browser.Open();
        CMapBrowseGadget& screen = browser.Screen();
        const std::string what = std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) + (c.iLeftHanded ? " left" : "");
        const TRect area = Rect(screen, CMapBrowseGadget::KMapArea), slider = Rect(screen, CMapBrowseGadget::KSlider);
        const TRect bar = Rect(screen, CMapBrowseGadget::KButtonBar), box = Rect(screen, CMapBrowseGadget::KScaleBox);
        EXPECT_EQ(screen.KnobHeight(), c.iKnob) << what;
        EXPECT_EQ(box.right - box.left, c.iBoxWidth) << what;
        EXPECT_EQ(box.left, area.left) << what;
        EXPECT_EQ(box.top, area.top) << what;
        // The slider column beside the map: right, or left for the left hand.
        if (c.iLeftHanded) EXPECT_LE(slider.right, area.left) << what;
        else EXPECT_GE(slider.left, area.right) << what;
        // The button bar under both, its cells side by side; Done last, or
        // first for the left hand, in the place of the options button.
        EXPECT_GE(bar.top, area.bottom) << what;
        EXPECT_EQ(bar.bottom, c.iHeight) << what;
        const TRect done = Rect(screen, CMapBrowseGadget::KDoneButton), first = Rect(screen, CMapBrowseGadget::KFirstButton);
        if (c.iLeftHanded) EXPECT_LT(done.left, first.left) << what;
        else EXPECT_GT(done.left, first.left) << what;
        EXPECT_FALSE(screen.IsHotspotPresent(CMapBrowseGadget::KFirstButton + 3)) << what;
        // The map canvas: the map area rounded up to whole 8-pixel blocks.
        EXPECT_EQ(screen.MapCanvas()->Width(), (area.right - area.left + 7) / 8 * 8) << what;
        browser.WritePicture("layout-" + std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) +
                             (c.iLeftHanded ? "-left" : ""));
    }
}

TEST(MapBrowseLayout, ReturnModeAndTitleBar) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TParamsMapBrowseGadget& r = browser.Record();
    r.iReturnLocation = 1;
    r.iTitleTextId = 387;  // StrFindLocation
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    // Done takes the back button's cell, which moves one to the left.
    EXPECT_TRUE(screen.IsHotspotPresent(CMapBrowseGadget::KDoneButton));
    EXPECT_TRUE(screen.IsHotspotPresent(CMapBrowseGadget::KFirstButton + 3));
    EXPECT_FALSE(screen.IsHotspotPresent(CMapBrowseGadget::KFirstButton + 2));
    EXPECT_TRUE(screen.IsHotspotPresent(CTitledGadget::KTitleBand));
    EXPECT_GE(Rect(screen, CMapBrowseGadget::KMapArea).top, Rect(screen, CTitledGadget::KTitleBand).bottom);
    browser.WritePicture("return-mode");
}

TEST(MapBrowseLayout, TheZoomSlider) {
    TBrowseOptions options;
    options.iFeatures = {{213, 0}};
    TMapBrowser browser(options);
    ASSERT_TRUE(browser.Started());
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    const TRect slider = Rect(screen, CMapBrowseGadget::KSlider);
    // The closest scale at the bottom, the whole map at the top.
    const int32_t bottom = screen.KnobPositionForScale(screen.MinimumScale());
    const int32_t top = screen.KnobPositionForScale(screen.FitScale());
    EXPECT_EQ(bottom, slider.bottom - screen.KnobHeight() / 2);
    EXPECT_EQ(top, slider.top + screen.KnobHeight() / 2);
    EXPECT_NEAR(screen.ScaleForKnobPosition(bottom), screen.MinimumScale(), 0.5);
    EXPECT_NEAR(screen.ScaleForKnobPosition(top), screen.FitScale(), 0.5);
    // Dragging the knob down zooms in, and the map is shown scaled meanwhile.
    const int32_t before = screen.LevelScale();
    const int32_t knob = screen.KnobPositionForScale(screen.Viewport().ScaleY());
    const TPoint at((slider.left + slider.right) / 2, knob);
    browser.Ui()->PointerDown(at.x, at.y);
    browser.Frames(1);
    browser.Ui()->PointerMove(at.x, at.y + 30);
    browser.Frames(1);
    browser.WritePicture("slider-preview");
    browser.Ui()->PointerUp(at.x, at.y + 30);
    browser.Frames(2);
    browser.Settle();
    EXPECT_LT(screen.LevelScale(), before);
    // The knob taken and let go where it stands changes nothing.
    const int32_t scale = screen.Viewport().ScaleY();
    const int32_t now = screen.KnobPositionForScale(scale);
    browser.Ui()->PointerDown(at.x, now);
    browser.Frames(1);
    browser.Ui()->PointerUp(at.x, now);
    browser.Frames(2);
    EXPECT_EQ(screen.Viewport().ScaleY(), scale);
    // Moved 3 pixels up where the position still gives the same scale (the
    // closest scales, where a pixel covers less than one step): one step out.
    screen.HandleCommand('1');
    browser.Settle();
    const int32_t closest = screen.Viewport().ScaleY();
    const int32_t knobNow = screen.KnobPositionForScale(closest);
    if (int32_t(screen.ScaleForKnobPosition(knobNow - 3) + 0.5) == closest) {
        browser.Ui()->PointerDown(at.x, knobNow);
        browser.Frames(1);
        browser.Ui()->PointerMove(at.x, knobNow - 3);
        browser.Frames(1);
        browser.Ui()->PointerUp(at.x, knobNow - 3);
        browser.Frames(2);
        EXPECT_EQ(screen.Viewport().ScaleY(), closest + 1);
    }
}

TEST(MapBrowseLayout, TheZoomBarPanelLiesOverTheMapsSide) {
    // Model 29 has the zoom bar panel: the map takes the whole body, the
    // panel's buttons and track are the touch areas at the screen's edge
    // (out above the track, in below it), and no position button is shown.
    for (const bool left : {false, true}) {
        TBrowseOptions options;
        options.iWords = {{675, left ? 1 : 0}};
        TMapBrowser browser(options);
        ASSERT_TRUE(browser.Started());
        browser.Open();
        CMapBrowseGadget& screen = browser.Screen();
        const char* what = left ? "left" : "right";
        ASSERT_TRUE(screen.HasZoomBar()) << what;
        const TRect area = Rect(screen, CMapBrowseGadget::KMapArea);
        const TRect in = Rect(screen, CMapBrowseGadget::KZoomInButton), out = Rect(screen, CMapBrowseGadget::KZoomOutButton);
        const TRect track = Rect(screen, CMapBrowseGadget::KSlider);
        EXPECT_EQ(area.left, 0) << what;
        EXPECT_EQ(area.right, 480) << what;
        EXPECT_FALSE(screen.IsHotspotPresent(CMapBrowseGadget::KGpsButton)) << what;
        if (left) {
            EXPECT_EQ(in.left, 0) << what;
            EXPECT_EQ(track.left, 0) << what;
        } else {
            EXPECT_EQ(in.right, 480) << what;
            EXPECT_EQ(track.right, 480) << what;
        }
        EXPECT_LE(out.bottom, track.top) << what;
        EXPECT_GE(in.top, track.bottom) << what;
        EXPECT_LT(out.top, in.top) << what;
        // The knob runs the whole track: the closest scale at its bottom,
        // the whole map at its top.
        EXPECT_EQ(screen.KnobHeight(), 11) << what;
        EXPECT_EQ(screen.KnobPositionForScale(screen.MinimumScale()), track.bottom) << what;
        EXPECT_EQ(screen.KnobPositionForScale(screen.FitScale()), track.top) << what;
        EXPECT_NEAR(screen.ScaleForKnobPosition(track.bottom), screen.MinimumScale(), 0.5) << what;
        // The scale box stays clear of a zoom bar on the left.
        if (left) {
            TRect bar;
            screen.ZoomBar()->GetRect(bar);
            EXPECT_GE(Rect(screen, CMapBrowseGadget::KScaleBox).left, bar.right + 8) << what;
        }
        browser.WritePicture(std::string("zoom-bar-") + what);
    }
}

TEST(MapBrowseLayout, TheZoomBarsButtonsStepAndRepeatWhileHeld) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    screen.HandleCommand('5');  // scale 100
    browser.Settle();
    const int32_t start = screen.Viewport().ScaleY();
    const TRect in = Rect(screen, CMapBrowseGadget::KZoomInButton), out = Rect(screen, CMapBrowseGadget::KZoomOutButton);
    const TPoint inAt = in.Center(), outAt = out.Center();
    // A tap on "in": one step, and the knob moves at least 2 pixels down.
    const int32_t knob = screen.ShownKnobPosition();
    browser.Ui()->PointerDown(inAt.x, inAt.y);
    browser.Frames(1);
    browser.Ui()->PointerUp(inAt.x, inAt.y);
    browser.Settle();
    const int32_t afterIn = screen.Viewport().ScaleY();
    EXPECT_LT(afterIn, start);
    EXPECT_GE(screen.ShownKnobPosition() - knob, 2);
    // A tap on "out" goes the other way.
    browser.Ui()->PointerDown(outAt.x, outAt.y);
    browser.Frames(1);
    browser.Ui()->PointerUp(outAt.x, outAt.y);
    browser.Settle();
    const int32_t afterOut = screen.Viewport().ScaleY();
    EXPECT_GT(afterOut, afterIn);
    // Held: a step at once, none more until a second has passed, then one
    // every 333 ms: 1 + 3 steps in two seconds (frames of 50 ms).
    std::vector<int32_t> scales;
    browser.Ui()->PointerDown(outAt.x, outAt.y);
    for (int32_t f = 0; f < 40; ++f) {
        browser.Frames(1);
        if (scales.empty() || scales.back() != screen.Viewport().ScaleY()) scales.push_back(screen.Viewport().ScaleY());
    }
    browser.Ui()->PointerUp(outAt.x, outAt.y);
    browser.Settle();
    ASSERT_EQ(scales.size(), 4u) << "steps while held";
    for (size_t i = 1; i < scales.size(); ++i) EXPECT_GT(scales[i], scales[i - 1]);
    EXPECT_GT(scales.front(), afterOut);
    browser.WritePicture("zoom-bar-held");
}

TEST(MapBrowseLayout, TheSelectionTimesOutAfterThirtySeconds) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    const TPoint street(743224, 4374591);
    screen.SetCentreAndScale(street, 10);
    screen.StartDrawing(0);
    browser.Settle();
    browser.Tap(ScreenPointOf(screen, street));
    browser.Settle();
    ASSERT_NE(screen.ViewOptions().iLocation.iKind, ELocationEmpty);
    browser.Ui().Advance(29000);
    browser.Frames(2);
    EXPECT_NE(screen.ViewOptions().iLocation.iKind, ELocationEmpty);
    browser.Ui().Advance(2000);
    browser.Frames(2);
    EXPECT_EQ(screen.ViewOptions().iLocation.iKind, ELocationEmpty);
}

TEST(MapBrowseLayout, HomeKeyAndRecentre) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    browser.Open();
    CMapBrowseGadget& screen = browser.Screen();
    // No home: the message, the view stays.
    (*browser.Environment().GetSettings())[933] = 0;
    const TPoint centre = screen.Viewport().Centre();
    browser.Key('H', 1);
    EXPECT_EQ(screen.Viewport().Centre(), centre);
    Tbuf<256> flash(browser.Environment().FlashMessage().iText);
    EXPECT_STREQ(flash.PtrZ(), screen.GetText(98));  // StrErrNoHome
    // Home set: the view goes there at its scale.
    (*browser.Environment().GetSettings())[933] = 1;
    (*browser.Environment().GetSettings())[936] = 742380;
    (*browser.Environment().GetSettings())[937] = 4373960;
    browser.Key('H', 1);
    EXPECT_EQ(screen.Viewport().Centre(), TPoint(742380, 4373960));
    // "C" puts the cursor's point in the middle.
    browser.Key(39);
    const TPoint cursor = screen.CursorWorld();
    browser.Key('C', 1);
    EXPECT_EQ(screen.Viewport().Centre(), cursor);
    EXPECT_EQ(screen.Cursor(), Rect(screen, CMapBrowseGadget::KMapArea).Center());
}

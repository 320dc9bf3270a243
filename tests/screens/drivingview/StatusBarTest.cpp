// The status bar on the real navigator: scheme and variant by screen width,
// the left field kinds and SetSettings' result, the section rectangles of
// the bottom band and the side column, hit tests, a centre picture that
// pushes the sections out, and the speeding check's 5,000 ms confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentLook.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "guidance/InstructionIcon.h"
#include "screens/drivingview/StatusBar.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using namespace drivetest;

namespace {

CStatusBarSettings Settings(int32_t aBottom, const TRect& aArea) {
    CStatusBarSettings s;
    s.iBottomBar = aBottom;
    s.iArea = aArea;
    return s;
}

TEST(StatusBar, SchemeAndVariantFollowTheScreenWidth) {
    const struct {
        int32_t iWidth, iModel, iBarHeight, iVariant;
    } cases[] = {{320, 29, 50, 1}, {320, 43, 50, 2}, {321, 29, 56, 0}, {480, 43, 56, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iWidth << " model " << c.iModel);
        TRunOptions options;
        options.iWidth = c.iWidth;
        options.iHeight = 240;
        options.iModel = c.iModel;
        TDrivingView run(options);
        ASSERT_TRUE(run.Started());
        CStatusBar bar(&run.Environment());
        bar.SetScreen(&run.View());
        bar.SetSettings(Settings(1, TRect(0, 0, c.iWidth, 240)));
        EXPECT_EQ(bar.Variant(), c.iVariant);
        EXPECT_EQ(bar.GetBarHeight(), c.iBarHeight);
        EXPECT_EQ(bar.GetMargin(), 4);
        EXPECT_EQ(bar.GetBarWidth(), c.iWidth > 320 ? 127 : 100);
    }
}

TEST(StatusBar, LeftKindsAndTheSettingsResult) {
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    CStatusBar bar(&run.Environment());
    bar.SetScreen(&run.View());
    struct TCase {
        const char* iName;
        int32_t iVariant, iBottom, iNarrowed, iSprite;
        int32_t iClock, iSpeed, iLimit, iWendil, iHeading;
        int32_t iKinds[4];
        int32_t iResult;
    };
    const TCase cases[] = {
        {"side bar, all on, variant 1", 1, 0, 0, 0, 1, 1, 1, 1, 1, {7, 6, 8, 2}, 1},
        {"bottom bar, variant 1, narrowed, speed and limit", 1, 1, 1, 0, 1, 1, 1, 1, 1, {4, 5, 1, 2}, 0},
        {"bottom bar, variant 0, only speed and limit", 0, 1, 0, 0, 0, 1, 1, 0, 0, {5, 4, 1, 2}, 0},
        {"bottom bar, variant 0, all on", 0, 1, 0, 0, 1, 1, 1, 1, 1, {7, 5, 4, 2}, 1},
        {"side bar, variant 0, a centre picture drops the limit", 0, 0, 0, 1, 0, 1, 1, 0, 0, {4, 1, 1, 2}, 0},
        {"variant 2, speed and limit, heading", 2, 1, 0, 0, 1, 1, 1, 1, 1, {4, 5, 8, 2}, 1},
        {"clock and heading", 0, 1, 0, 0, 1, 0, 0, 0, 1, {3, 8, 1, 2}, 0},
        {"heading alone finds no place", 0, 1, 0, 0, 0, 0, 0, 0, 1, {1, 1, 1, 2}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        CStatusBarSettings s = Settings(c.iBottom, TRect(0, 0, 480, 272));
        s.iLeftNarrowed = c.iNarrowed;
        s.iHasCentreSprite = c.iSprite;
        s.iShowClock = c.iClock;
        s.iShowSpeed = c.iSpeed;
        s.iShowSpeedLimit = c.iLimit;
        s.iShowWendil = c.iWendil;
        s.iShowHeading = c.iHeading;
        bar.SetSettings(s);  // lays out on the 480 screen: variant 0
        // The kinds for the variant under test, from the settings as given.
        CStatusBarSettings& laid = const_cast<CStatusBarSettings&>(bar.Settings());
        laid.iLeftNarrowed = c.iNarrowed;
        laid.iHasCentreSprite = c.iSprite;
        EXPECT_EQ(bar.ChooseLeftFields(c.iVariant), c.iResult);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(bar.Settings().iLeftKinds[i], c.iKinds[i]) << "kind " << i;
    }
    // SetSettings gives the layout's answer: the narrow bottom band of a
    // 320 screen keeps to speed and limit.
    TRunOptions narrow;
    narrow.iWidth = 320;
    narrow.iHeight = 240;
    TDrivingView small(narrow);
    ASSERT_TRUE(small.Started());
    CStatusBar smallBar(&small.Environment());
    smallBar.SetScreen(&small.View());
    EXPECT_EQ(smallBar.SetSettings(Settings(1, TRect(0, 0, 320, 240))), 0);
    EXPECT_EQ(smallBar.Settings().iLeftKinds[0], 4);
    EXPECT_EQ(smallBar.Settings().iLeftKinds[1], 5);
    EXPECT_EQ(smallBar.Settings().iLeftNarrowed, 1);
    EXPECT_EQ(smallBar.SetSettings(Settings(0, TRect(0, 0, 320, 240))), 1);  // side column: [7, 6, 8, 2]
    // The right kinds: the first is empty, then arrival, time and distance.
    const int32_t right[4] = {2, 3, 5, 4};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(smallBar.Settings().iRightKinds[i], right[i]);
}

TEST(StatusBar, SectionRectanglesAndHitTests) {
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    CStatusBar bar(&run.Environment());
    bar.SetScreen(&run.View());
    // The bottom band of a 480 x 272 screen: 56 high, 155 | 170 | 155; with
    // the clock field off, the speed field on and the camera-sign feature
    // of the model, the sign area reaches 25 rows over the map.
    ASSERT_EQ(bar.CanShowSpeedSign(), 1);
    bar.SetSettings(Settings(1, TRect(0, 0, 480, 272)));
    TRect r;
    const struct {
        int32_t iItem, iResult;
        TRect iRect;
    } bottom[] = {{1, 1, {0, 216, 155, 272}}, {2, 1, {5, 191, 45, 231}}, {3, 1, {155, 216, 325, 272}}, {4, 1, {325, 216, 480, 272}},
                  {5, 1, {}}, {6, 1, {}}};
    for (const auto& c : bottom) {
        r = TRect(-1, -1, -1, -1);
        EXPECT_EQ(bar.GetItemRect(c.iItem, r), c.iResult) << "item " << c.iItem;
        if (c.iResult) EXPECT_EQ(r, c.iRect) << "item " << c.iItem;
        else EXPECT_EQ(r, TRect(-1, -1, -1, -1)) << "item " << c.iItem;
    }
    bar.GetRect(r);
    EXPECT_EQ(r, TRect(0, 216, 480, 272));
    r = TRect(1, 2, 3, 4);
    EXPECT_EQ(bar.GetItemRect(9, r), 1);
    EXPECT_EQ(r, TRect(1, 2, 3, 4)) << "an unknown item leaves the rectangle";
    TPoint content;
    bar.GetContentSize(content);
    EXPECT_EQ(content, TPoint(472, 48));
    const struct {
        TPoint iPoint;
        int32_t iItem;
    } hits[] = {{{0, 216}, 1}, {{154, 271}, 1}, {{155, 240}, 3}, {{324, 250}, 3}, {{325, 250}, 4},
                {{479, 271}, 4}, {{200, 215}, 0}, {{480, 250}, 0}, {{10, 10}, 0}, {{10, 200}, 2}, {{44, 230}, 1}};
    for (const auto& h : hits) EXPECT_EQ(bar.HitTest(h.iPoint), h.iItem) << h.iPoint.x << "," << h.iPoint.y;
    // Item 7 is the last hit's rectangle.
    bar.HitTest(TPoint(400, 250));
    EXPECT_EQ(bar.GetItemRect(7, r), 1);
    EXPECT_EQ(r, TRect(325, 216, 480, 272));

    // The side column: 127 wide, right section on top, left below it, the
    // centre down to the bottom; no sign area is ever hit.
    bar.SetSettings(Settings(0, TRect(0, 0, 480, 272)));
    EXPECT_EQ(bar.GetItemRect(4, r), 1);
    EXPECT_EQ(r, TRect(353, 0, 480, 108));
    EXPECT_EQ(bar.GetItemRect(1, r), 1);
    EXPECT_EQ(r, TRect(353, 108, 480, 216));
    EXPECT_EQ(bar.GetItemRect(3, r), 1);
    EXPECT_EQ(r, TRect(353, 216, 480, 272));
    bar.GetContentSize(content);
    EXPECT_EQ(content, TPoint(472, 48));
    const struct {
        TPoint iPoint;
        int32_t iItem;
    } side[] = {{{353, 0}, 4}, {{400, 107}, 4}, {{400, 108}, 1}, {{479, 215}, 1}, {{400, 216}, 3}, {{352, 100}, 0}};
    for (const auto& h : side) EXPECT_EQ(bar.HitTest(h.iPoint), h.iItem) << h.iPoint.x << "," << h.iPoint.y;

    // With the extra panel beside the traffic bar: hit as item 5.
    CStatusBarSettings panel = Settings(1, TRect(0, 0, 480, 272));
    panel.iPanelShown = 1;
    panel.iPanelWidth = 23;
    bar.SetSettings(panel);
    EXPECT_EQ(bar.GetItemRect(5, r), 1);
    EXPECT_EQ(r, TRect(457, 0, 480, 216));
    EXPECT_EQ(bar.HitTest(TPoint(470, 100)), 5);
}

TEST(StatusBar, ACentrePictureDropsTheSectionsOneByOne) {
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    CStatusBar bar(&run.Environment());
    bar.SetScreen(&run.View());
    const struct {
        int32_t iWidth;
        int32_t iLeft, iRight, iNarrowed;
        TRect iCentre;
    } cases[] = {
        {100, 1, 1, 0, {155, 216, 325, 272}},  // fits: the wide sections stay
        {200, 1, 1, 1, {104, 216, 376, 272}},  // the narrowed sections
        {300, 1, 0, 1, {104, 216, 480, 272}},  // the right section goes
        {400, 0, 0, 1, {0, 216, 480, 272}},    // the left goes too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iWidth);
        CStatusBarValues values;
        values.SetCentreSprite(CSprite::New(TPoint(c.iWidth, 40), 1, 16));
        bar.SetValues(values);  // the bar owns the picture from here on
        bar.SetSettings(Settings(1, TRect(0, 0, 480, 272)));
        EXPECT_EQ(bar.LeftOn(), c.iLeft);
        EXPECT_EQ(bar.RightOn(), c.iRight);
        EXPECT_EQ(bar.RightNarrowed(), c.iNarrowed);
        EXPECT_EQ(bar.CentreRect(), c.iCentre);
        EXPECT_EQ(bar.Settings().iHasCentreSprite, 1);
    }
    // Without a picture the sections come back.
    bar.SetValues(CStatusBarValues());
    bar.SetSettings(Settings(1, TRect(0, 0, 480, 272)));
    EXPECT_EQ(bar.LeftOn(), 1);
    EXPECT_EQ(bar.RightOn(), 1);
    EXPECT_EQ(bar.CentreRect(), TRect(155, 216, 325, 272));
}

// The speed-limit sign in the corner over the map: the round sign (a red
// ring) or the North American panel (black edge, white inside), the limit
// written into it in the user's units rounded to 5, camera-enforced limits
// in their own blank. Drawn on the real navigator's screen and looked at.
TEST(StatusBar, TheSpeedLimitSignShowsTheLimitInsideASign) {
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    CStatusBar bar(&run.Environment());
    bar.SetScreen(&run.View());
    bar.SetSettings(Settings(1, TRect(0, 0, 480, 272)));
    const struct {
        const char* iName;
        int32_t iNorthAmerican, iCamera;
    } cases[] = {{"statusbar-limit-round", 0, 0},
                 {"statusbar-limit-round-camera", 0, 1},
                 {"statusbar-limit-panel", 1, 0},
                 {"statusbar-limit-panel-camera", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iName);
        CStatusBarValues values;
        values.iPositionKnown = 1;
        values.iSpeedLimit = 50;
        values.iNorthAmericanSign = c.iNorthAmerican;
        values.iCameraLimit = c.iCamera;
        bar.SetValues(values);
        run.Frames(1);
        bar.Draw(nullptr);
        run.WritePicture(c.iName);
        TRect sign;
        ASSERT_EQ(bar.GetItemRect(2, sign), 1);
        const uint16_t* px = run.Pixels();
        const int32_t stride = run.Environment().Screen()->Stride() / 2;
        int32_t red = 0, white = 0, dark = 0;
        for (int32_t y = std::max(sign.top, 0); y < sign.bottom; ++y)
            for (int32_t x = sign.left; x < sign.right; ++x) {
                const uint16_t v = px[y * stride + x];
                const int32_t r = (v >> 11) << 3, g = ((v >> 5) & 63) << 2, b = (v & 31) << 3;
                if (r > 160 && g < 60 && b < 60) ++red;
                if (r > 230 && g > 230 && b > 230) ++white;
                if (r < 70 && g < 70 && b < 70) ++dark;
            }
        EXPECT_GT(white, 300) << "the sign's white face";
        EXPECT_GT(dark, 20) << "the limit's digits (and the panel's edge)";
        if (c.iNorthAmerican) EXPECT_LT(red, 20) << "no red ring on the panel";
        else EXPECT_GT(red, 150) << "the red ring";
    }
}

// The bar keeps its icons expanded for their size from frame to frame: at
// every change of the turn shown (another arrow, a pair, an uncertain
// position drawing them flat, certain again) the bar drawn is the one a bar
// that never drew before draws over the same picture.
TEST(StatusBar, TheTurnIconsKeptFromFrameToFrameFollowEveryChange) {
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    const CStatusBarSettings settings = Settings(1, TRect(0, 0, 480, 272));
    CStatusBar kept(&run.Environment());
    kept.SetScreen(&run.View());
    kept.SetSettings(settings);
    struct TStep {
        const char* iName;
        int32_t iTurn, iThen, iUncertain;  // arrow frames, -1 none
    };
    const TStep steps[] = {{"ahead", 5, -1, 0},        {"ahead again", 5, -1, 0}, {"right", 8, -1, 0},
                           {"pair", 2, 4, 0},          {"pair flat", 2, 4, 1},    {"flat", 8, -1, 1},
                           {"certain again", 8, -1, 0}, {"ahead last", 5, -1, 0}};
    run.Frames(1);
    const int32_t stride = run.Environment().Screen()->Stride() / 2, height = run.Height();
    const std::vector<uint16_t> under(run.Pixels(), run.Pixels() + size_t(stride) * size_t(height));
    const auto screen = [&] { return std::vector<uint16_t>(run.Pixels(), run.Pixels() + under.size()); };
    const auto restore = [&] {
        std::copy(under.begin(), under.end(), const_cast<uint16_t*>(run.Pixels()));
    };
    std::vector<uint16_t> ahead;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.iName);
        CStatusBarValues values;
        values.iPositionKnown = 1;
        values.iRouteActive = 1;
        values.iPositionUncertain = step.iUncertain;
        values.SetTurnIcon(KArrowSet, step.iTurn);
        if (step.iThen >= 0) values.SetThenIcon(KArrowSet, step.iThen);
        restore();
        kept.SetValues(values);
        kept.Draw(nullptr);
        const std::vector<uint16_t> drawn = screen();
        restore();
        CStatusBar fresh(&run.Environment());
        fresh.SetScreen(&run.View());
        fresh.SetSettings(settings);
        fresh.SetValues(values);
        fresh.Draw(nullptr);
        ASSERT_EQ(drawn, screen());
        if (std::string(step.iName) == "ahead") ahead = drawn;
        else if (std::string(step.iName) == "ahead last") EXPECT_EQ(drawn, ahead);
        else if (std::string(step.iName) != "ahead again") EXPECT_NE(drawn, ahead);
    }
}

TEST(StatusBar, SpeedingIsConfirmedAfterFiveSecondsOverTheThreshold) {
    TSpeedingCheck check;
    struct TStep {
        int64_t iAt;
        int32_t iSpeed, iThreshold, iSpeeding;
    };
    const TStep steps[] = {
        {0, 50, 55, 0},      // below
        {1000, 55, 55, 0},   // at the threshold counts as over: the watch starts
        {5999, 60, 55, 0},   // 4,999 ms over
        {6000, 60, 55, 1},   // 5,000 ms: confirmed
        {9000, 70, 55, 1},   // stays
        {9100, 54, 55, 0},   // one reading below resets
        {9200, 60, 55, 0},   // over again: a new 5,000 ms
        {14100, 60, 55, 0},
        {14200, 60, 55, 1},
        {14300, 60, 0, 0},   // no limit
        {14400, 60, -5, 0},
    };
    for (const TStep& s : steps)
        EXPECT_EQ(check.Update(s.iSpeed, s.iThreshold, s.iAt), s.iSpeeding) << "at " << s.iAt << " ms";
    // Through the tracker on the virtual clock: without a fix the speed is 0.
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    TSpeedingCheck tracked;
    EXPECT_EQ(tracked.Update(run.Environment().GetGpsTracker(), 5), 0);
    EXPECT_EQ(tracked.iState, 0);
    // The two program-wide checks are separate.
    SpeedingCheck(0).Update(100, 50, 0);
    EXPECT_EQ(SpeedingCheck(0).iState, 1);
    EXPECT_EQ(SpeedingCheck(1).iState, 0);
    SpeedingCheck(0).Reset();
}

TEST(StatusBar, ManagerAnswers) {
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    CStatusBarComponent* component = CStatusBarComponent::Of(&run.Environment());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(CStatusBarComponent::Of(&run.Environment()), component) << "one component per environment";
    CStatusBar* bar = component->Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(component->Get(), bar);
    EXPECT_STREQ(bar->Version(), "1.0");
    EXPECT_STREQ(bar->Name(), "Pallumb");
    EXPECT_EQ(bar->IsReady(), 1);
    bar->SetScreen(&run.View());
    // Theme colour 120 of the device's theme, as RGB and as a palette index.
    CUITheme& theme = run.Environment().Look()->Theme();
    EXPECT_EQ(theme.HasColour(120), 1);
    EXPECT_EQ(bar->GetBackgroundRgb(), theme.GetColourRgb(120));
    EXPECT_NE(bar->GetBackgroundRgb(), 0xFF0000u);
    EXPECT_EQ(bar->GetBackgroundColour(), theme.GetColour(120));
    CStatusBar* second = component->Create();
    EXPECT_NE(second, nullptr);
    component->Release();
    EXPECT_EQ(component->IsActive(), 0);
}

}  // namespace

// The status indicators of the driving view: the indicator bits from the
// settings, the features and the device, the strip's place and width, the
// battery icon with the low-battery message once on the way down, the GPS
// bars by satellites, the count badge, and the warning panel with its
// backgrounds, icons, separator, distance and thank-you texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/EmulatedManagers.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "screens/drivingview/Rects.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

struct TTextLog {
    explicit TTextLog(CCanvas& aCanvas) : iCanvas(aCanvas) { iCanvas.SetTextHook(&Hook, this); }
    ~TTextLog() { iCanvas.SetTextHook(nullptr, nullptr); }
    static void Hook(void* aData, const Tdes& aText) {
        Tbuf<256> copy(aText);
        copy.ToNarrow();
        static_cast<TTextLog*>(aData)->iTexts.push_back(copy.PtrZ());
    }
    CCanvas& iCanvas;
    std::vector<std::string> iTexts;
};

class Indicators : public testing::Test {
protected:
    void SetUp() override {
        TRunOptions options;
        options.iWords = {{812, 1}};
        iRun = std::make_unique<TDrivingView>(options);
        ASSERT_TRUE(iRun->Started());
        iRun->Frames(3);
    }
    CMovingMapGadget& View() { return iRun->View(); }
    CGameSettings& Settings() { return *iRun->Environment().GetSettings(); }
    CCanvas& Canvas() { return *iRun->Environment().Screen(); }
    uint16_t Pixel(int32_t aX, int32_t aY) {
        return reinterpret_cast<const uint16_t*>(Canvas().Pixels())[aY * Canvas().Stride() / 2 + aX];
    }
    std::unique_ptr<TDrivingView> iRun;
};

TEST_F(Indicators, BitsFromSettingsFeaturesAndTheDevice) {
    CMovingMapGadget& view = View();
    CPNDFeatures& features = iRun->Environment().Features();
    CGameSettings& s = Settings();
    features.SetFeature(212, 0);  // no panel layout: the battery only when low
    features.SetFeature(181, 0);
    s[835] = 0;
    s[371] = 1;
    EXPECT_EQ(view.ComputeIndicatorFlags() & ~CMovingMapGadget::KIndicatorBattery, 0);
    s[835] = 0x10001;  // the low 16 bits: the compass
    EXPECT_TRUE(view.ComputeIndicatorFlags() & CMovingMapGadget::KIndicatorCompass);
    s[835] = 0x10000;
    EXPECT_FALSE(view.ComputeIndicatorFlags() & CMovingMapGadget::KIndicatorCompass);
    s[371] = 0;
    EXPECT_TRUE(view.ComputeIndicatorFlags() & CMovingMapGadget::KIndicatorMute);
    features.SetFeature(181, 1);  // an internal modem without a data link
    EXPECT_TRUE(view.ComputeIndicatorFlags() & CMovingMapGadget::KIndicatorNoData);
    features.SetFeature(212, 1);
    EXPECT_TRUE(view.IsBatteryIndicatorShown());
}

TEST_F(Indicators, TheStripIsTwentySixPixelsAnIcon) {
    CMovingMapGadget& view = View();
    const TRect map = view.GetHotspot(CMovingMapGadget::KMap).Rect();
    struct TCase {
        int32_t iBits;
        int32_t iWidth;  // before the 4-pixel margins
    };
    for (const TCase& c : {TCase{0x02, 24}, TCase{0x03, 50}, TCase{0x13, 76}, TCase{0x57, 128}}) {
        SCOPED_TRACE(c.iBits);
        TRect strip;
        view.DrawIndicatorStrip(strip, map, c.iBits);
        EXPECT_EQ(RectWidth(strip), c.iWidth + 8);
        EXPECT_EQ(RectHeight(strip), 24 + 8);
        EXPECT_EQ(strip.left, 8 - 4);
        CStatusBar* bar = view.StatusBar();
        const int32_t margin = iRun->Environment().Features().IsEnabled(158) && bar ? bar->GetMargin() : 0;
        EXPECT_EQ(strip.top, map.bottom - 24 - margin - 4);
    }
    TRect none;
    view.DrawIndicatorStrip(none, map, 0);
    EXPECT_EQ(RectWidth(none), 0) << "nothing without bits";
    // The strip with the battery, the compass and the mute sign, for a person to look at.
    Settings()[835] = 1;
    Settings()[371] = 0;
    TRect strip;
    view.DrawIndicatorStrip(strip, map, 0x13);
    iRun->WritePicture("indicators-strip");
}

TEST_F(Indicators, LowBatteryMessageOnceOnTheWayDown) {
    CMovingMapGadget& view = View();
    auto* power = dynamic_cast<CEmulatedPowerMgr*>(&CPDDevice::Instance().PowerMgr());
    if (!power) GTEST_SKIP() << "the device has no emulated battery";
    ReadPowerDebugSettings().iCharging = 0;
    power->iLevel = 36;
    const TRect map = view.GetHotspot(CMovingMapGadget::KMap).Rect();
    const std::string low = view.GetText(142);
    int32_t messages = 0;
    std::vector<int32_t> levels;
    for (int32_t second = 0; second < 8; ++second) {
        iRun->Ui().Advance(1100);
        iRun->Environment().ClearFlashMessage();
        TRect strip;
        view.DrawIndicatorStrip(strip, map, CMovingMapGadget::KIndicatorBattery);
        levels.push_back(power->iLevel);
        if (std::string(iRun->Environment().FlashMessage().iText.PtrZ()) == low) ++messages;
    }
    EXPECT_EQ(levels.front(), 34);
    EXPECT_LT(levels.back(), 24);
    EXPECT_EQ(messages, 1) << "30 to 28 shows it; lower levels do not again";
    // Charged again above 30 and falling once more: the message once more.
    power->iLevel = 32;
    ReadPowerDebugSettings().iCharging = 0;
    messages = 0;
    for (int32_t second = 0; second < 3; ++second) {
        iRun->Ui().Advance(1100);
        iRun->Environment().ClearFlashMessage();
        TRect strip;
        view.DrawIndicatorStrip(strip, map, CMovingMapGadget::KIndicatorBattery);
        if (std::string(iRun->Environment().FlashMessage().iText.PtrZ()) == low) ++messages;
    }
    EXPECT_EQ(messages, 1);
    ResetBatteryEmulation();
}

TEST_F(Indicators, GpsBarsBySatellites) {
    CMovingMapGadget& view = View();
    // Vertical bars in a 40 x 24 box (its inner 30 pixels, five bars of 6):
    // a lit bar is filled, an unlit one only outlined.
    const TRect box(100, 100, 140, 124);
    auto lit = [&](int32_t aSatellites) {
        Canvas().FillRect(TRect(90, 90, 150, 130), 215, 0x100);
        view.DrawGpsIndicator(aSatellites, box);
        int32_t bars = 0;
        for (int32_t i = 0; i < 5; ++i) bars += Pixel(box.left + 4 + i * 6 + 3, box.bottom - 3) != Rgb565(215);
        return bars;
    };
    EXPECT_EQ(lit(6), 4);
    EXPECT_EQ(lit(1), 1);
    EXPECT_EQ(lit(0), 0);
    EXPECT_EQ(lit(3), 2);
    EXPECT_EQ(lit(9), 5);
}

TEST_F(Indicators, WarningPanelBackgroundsIconsAndTexts) {
    CMovingMapGadget& view = View();
    CCanvas& canvas = Canvas();
    CPNDFeatures& features = iRun->Environment().Features();
    features.SetFeature(263, 0);
    features.SetFeature(229, 0);
    // Frames by kind.
    struct TFrame {
        int32_t iKind, iFrame;
    };
    for (const TFrame& f : {TFrame{0, 14}, TFrame{13, 14}, TFrame{10, 13}, TFrame{12, 13}, TFrame{1, 17}, TFrame{7, 22}})
        EXPECT_EQ(CWarningPanelValues::KindFrame(f.iKind), f.iFrame) << f.iKind;
    // The quick-menu area the panel is drawn into: 56 x 56.
    const TRect at(100, 60, 156, 116);
    CWarningPanel& panel = view.WarningPanel();
    auto draw = [&](const CWarningPanelValues& aValues) {
        canvas.FillRect(TRect(90, 50, 320, 210), 220, 0x100);
        panel.CopyFrom(aValues);
        TTextLog log(canvas);
        panel.Draw(at, canvas, view);
        return log.iTexts;
    };
    CWarningPanelValues values;
    values.iKind = 3;
    values.iDistance = 250;
    // Not shown: nothing at all, whatever the other fields hold.
    EXPECT_TRUE(draw(values).empty());
    EXPECT_EQ(Pixel(at.left, at.top), Rgb565(220));
    // Shown: the background at the corner, the distance under the icon.
    values.iShown = 1;
    std::vector<std::string> texts = draw(values);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "250m") << "the unit appended as the formatter trimmed it";
    EXPECT_NE(Pixel(at.left, at.top), Rgb565(220)) << "the background";
    iRun->WritePicture("warning-panel");
    // The danger zone: no distance text, the separator line still there.
    values.iKind = 12;
    EXPECT_TRUE(draw(values).empty());
    values.iKind = 3;
    // After a report: the thank-you text, never the distance.
    values.iStyle = CWarningPanelValues::KStyleReported;
    texts = draw(values);
    std::string joined;
    for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
    EXPECT_EQ(joined, view.GetText(2762)) << "in lines of the panel's width";
    iRun->WritePicture("warning-panel-reported");
    // No distance: the icon alone.
    values.iStyle = 0;
    values.iDistance = 0;
    EXPECT_TRUE(draw(values).empty());
    // Reset and copy keep the texts of the long form.
    panel.Reset();
    EXPECT_EQ(panel.iKind, CWarningPanelValues::KKindNone);
    EXPECT_EQ(panel.iShown, 0);
    EXPECT_STREQ(panel.iUnitText, "m");
}

TEST_F(Indicators, CountBadgeAndShortcutIcon) {
    CMovingMapGadget& view = View();
    TTextLog log(Canvas());
    view.DrawCountBadge(7, TRect(200, 100, 250, 150), nullptr, 1);
    ASSERT_EQ(log.iTexts.size(), 3u) << "a number with an outline: drawn three times";
    EXPECT_EQ(log.iTexts[0], "7");
}

}  // namespace

namespace {

// The point-of-interest warner as the view reads it, with one warning at a time.
class TWarnerStandIn : public MDrivingViewWarner {
public:
    int32_t IsOn() override { return 1; }
    int32_t InZoneState() override { return 0; }
    int32_t InDangerZoneState() override { return iDangerZone; }
    int32_t ServiceState() override { return 0; }
    int32_t CurrentCamera(TWarnedCamera& aOut) override {
        aOut = iCamera;
        return iHasCamera;
    }
    int32_t ClassifyCamera(const TWarnedCamera&) override { return iKind; }
    int32_t KindHasSpeedVariants(int32_t aKind) override { return aKind == 3; }
    int32_t IsSuppressed(const TWarnedCamera&) override { return 0; }
    const CSprite* KindIcon(int32_t) override { return iIcon; }
    const CSprite* SpeedIcon(int32_t) override { return iIcon; }
    const CSprite* Background(int32_t) override { return nullptr; }
    int32_t CurrentPoi(TWarnedPoi& aOut) override {
        aOut = iPoi;
        return iHasPoi;
    }
    void ForgetPoint(const TPoint& aPoint) override { iForgotten.push_back(aPoint); }

    int32_t iDangerZone = 0, iHasCamera = 0, iHasPoi = 0, iKind = 3;
    TWarnedCamera iCamera;
    TWarnedPoi iPoi;
    const CSprite* iIcon = nullptr;
    std::vector<TPoint> iForgotten;
};

TEST(WarningIcons, AWarnedPlaceTakesTheZoomButtonsAwayUntilItEnds) {
    TRunOptions options;
    options.iMonaco = true;
    options.iWords = {{812, 1}};
    options.iNmea = MonacoDrive(TPoint(743350, 4374450), TPoint(743750, 4374750), 30);
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TWarnerStandIn warner;
    SetDrivingViewServices(TDrivingViewServices{nullptr, &warner, nullptr});
    CMovingMapGadget& view = run.View();
    CGpsTracker* tracker = run.Environment().GetGpsTracker();
    for (int32_t k = 0; k < 300 && !tracker->HasValidFix(); ++k) run.Frames(1);
    ASSERT_TRUE(tracker->HasValidFix());
    run.Environment().Features().SetFeature(262, 0);  // icons, not the panel
    warner.iIcon = view.GetImage(440, 14);
    // A camera 120 m ahead with its speed: the icon in the box, the zoom
    // buttons out of reach, the camera's limit shown.
    warner.iHasPoi = 1;
    warner.iPoi.iForPanel = 1;
    warner.iPoi.iPoint = TPoint(743500, 4374600);
    warner.iHasCamera = 1;
    warner.iCamera.iPoint = warner.iPoi.iPoint;
    warner.iCamera.iDistance = 123;
    warner.iCamera.iSpeed = 50;
    run.Frames(3);
    TTextLog log(*run.Environment().Screen());
    TPoint beside;
    EXPECT_EQ(view.DrawWarningIcons(beside), 1);
    EXPECT_EQ(view.ZoomButtonsHidden(), 1);
    EXPECT_FALSE(view.IsHotspotPresent(view.ZoomButtons()[0]));
    EXPECT_EQ(view.WarningSpeedLimit(), 50);
    EXPECT_EQ(view.ReportPoint(), warner.iCamera.iPoint) << "a report refers to the warned camera";
    bool distance = false, speed = false;
    for (const std::string& t : log.iTexts) distance |= t == "120 m", speed |= t == "50";
    EXPECT_TRUE(distance) << "the distance rounded down to 5";
    EXPECT_TRUE(speed) << "the speed on its icon";
    run.WritePicture("warning-camera");
    // Another place 3 m ahead: its icon without a distance text.
    warner.iHasCamera = 0;
    warner.iPoi = TWarnedPoi();
    warner.iPoi.iDistance = 3;
    warner.iPoi.iType = 9;
    log.iTexts.clear();
    const int32_t drawn = view.DrawWarningIcons(beside);
    if (view.ZoomButtonsHidden()) {
        EXPECT_EQ(drawn, 1);
        EXPECT_TRUE(log.iTexts.empty());
    }
    // The warning over: the zoom buttons are back, the zoom-in one touchable.
    warner.iHasPoi = 0;
    EXPECT_EQ(view.DrawWarningIcons(beside), 0);
    EXPECT_EQ(view.ZoomButtonsHidden(), 0);
    EXPECT_TRUE(view.IsHotspotPresent(view.ZoomButtons()[0]));
    EXPECT_EQ(view.GetHotspot(view.ZoomButtons()[0]).Rect(), view.ZoomButtonRects()[0]);
    // With the warning panel (feature 262) the panel shows the camera, and
    // the layout gives it the quick-menu and warning buttons.
    run.Environment().Features().SetFeature(262, 1);
    warner.iHasPoi = 1;
    warner.iPoi = TWarnedPoi();
    warner.iPoi.iForPanel = 1;
    warner.iHasCamera = 1;
    view.DrawWarningIcons(beside);
    EXPECT_TRUE(view.IsWarningActive());
    EXPECT_EQ(view.WarningPanel().iKind, 3);
    EXPECT_EQ(view.WarningPanel().iDistance, 120);
    view.Layout();
    EXPECT_TRUE(view.IsHotspotPresent(CMovingMapGadget::KQuickMenu));
    EXPECT_TRUE(view.IsHotspotPresent(CMovingMapGadget::KWarningAction));
    view.DrawWarningIcons(beside);
    run.WritePicture("warning-camera-panel");
    SetDrivingViewServices(TDrivingViewServices{});
}

}  // namespace

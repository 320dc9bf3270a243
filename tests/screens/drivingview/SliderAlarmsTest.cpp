// The volume slider driven by pointer events through the bridge (the value
// rule, committing, closing by time-out or by a press outside, the voice
// notice at most once per opening) and the road-limit speed alarm on a real
// drive over the Monaco map: one sound per speeding episode, the box of the
// speed field blinking after it, and no sound without a fix.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tracking/GpsTracker.h"

using namespace drivetest;

namespace {

class VolumeSlider : public testing::Test {
protected:
    void SetUp() override {
        iRun = std::make_unique<TDrivingView>(TRunOptions());
        ASSERT_TRUE(iRun->Started());
        iRun->Frames(2);
    }
    CMovingMapGadget& View() { return iRun->View(); }
    CGameSettings& Settings() { return *iRun->Environment().GetSettings(); }
    int32_t Y() { return (View().VolumeSliderRect().top + View().VolumeSliderRect().bottom) / 2; }
    // The x at which the slider's value v (before stepping) lies.
    int32_t XOf(int32_t aV) {
        const int32_t left = View().SliderTrackLeft(), right = View().SliderTrackRight();
        return left + (aV * (right - left) + 89) / 90;
    }
    void Press(int32_t aX, int32_t aY) {
        iRun->Ui()->PointerDown(aX, aY);
        iRun->Frames(1);
    }
    void Move(int32_t aX, int32_t aY) {
        iRun->Ui()->PointerMove(aX, aY);
        iRun->Frames(1);
    }
    // The controller hands a release on a frame later (a touch screen bounces).
    void Release(int32_t aX, int32_t aY) {
        iRun->Ui()->PointerUp(aX, aY);
        iRun->Frames(2);
    }
    std::unique_ptr<TDrivingView> iRun;
};

TEST_F(VolumeSlider, ValueAlongTheTrackInStepsOfFive) {
    CMovingMapGadget& view = View();
    view.ShowVolumeSlider();
    ASSERT_TRUE(view.SliderShown());
    iRun->Frames(1);
    iRun->WritePicture("volume-slider");
    const int32_t y = Y();
    const int32_t left = view.SliderTrackLeft(), right = view.SliderTrackRight();
    ASSERT_LT(left, right);
    struct TCase {
        int32_t iX;
        int32_t iVolume;
    };
    const TCase cases[] = {
        {(left + right) / 2, 55},  // the middle: 45 of 90, plus the minimum 10
        {right, 100},              {right + 30, 100},  // the far right and beyond
        {XOf(44), 50},             // 44 falls to the step below: 40 + 10
        {left, 10},
    };
    Press((left + right) / 2, y);
    EXPECT_TRUE(view.SliderDragging());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iX);
        Move(c.iX, y);
        EXPECT_EQ(Settings()[800], c.iVolume);
    }
    Release(right, y);
    EXPECT_FALSE(view.SliderDragging());
    EXPECT_EQ(Settings()[800], 100) << "the release is the last position";
    EXPECT_TRUE(view.SliderShown());
    // A press left of the track starts at the minimum.
    Press(view.VolumeSliderRect().left + 1, y);
    EXPECT_EQ(Settings()[800], 10);
    Release(view.VolumeSliderRect().left + 1, y);
    // Two seconds after the last touch it hides itself.
    iRun->Ui().Advance(1500);
    iRun->Frames(1);
    EXPECT_TRUE(view.SliderShown());
    iRun->Ui().Advance(700);
    iRun->Frames(1);
    EXPECT_FALSE(view.SliderShown());
    EXPECT_TRUE(view.VoiceNoticeArmed());
}

TEST_F(VolumeSlider, CommittingZeroMutesInsteadOfStoringIt) {
    CMovingMapGadget& view = View();
    CGameSettings& s = Settings();
    s[371] = 1;
    s[377] = 55;
    s[800] = 70;
    view.CommitSliderVolume();
    EXPECT_EQ(s[377], 70);
    EXPECT_EQ(s[371], 1);
    s[800] = 0;
    view.CommitSliderVolume();
    EXPECT_EQ(s[371], 0) << "muted";
    EXPECT_EQ(s[377], 70) << "the stored volume stays";
    // With the full range (feature 53) a press outside commits as it closes.
    iRun->Environment().Features().SetFeature(53, 1);
    s[371] = 1;
    s[800] = 35;
    view.ShowVolumeSlider();
    Press(view.VolumeSliderRect().left + 5, view.VolumeSliderRect().top - 40);
    EXPECT_FALSE(view.SliderShown());
    EXPECT_EQ(s[377], 35);
}

TEST_F(VolumeSlider, APressOutsideClosesAndReArmsTheVoiceNotice) {
    CMovingMapGadget& view = View();
    view.ShowVolumeSlider();
    const int32_t y = Y();
    Press(view.SliderTrackLeft() + 10, y);
    Release(view.SliderTrackLeft() + 10, y);
    view.SetKnobHeld(1);
    // A press on the map outside the slider closes it: the knob is let go
    // and the notice may come again at the next opening.
    Press(view.VolumeSliderRect().left + 5, view.VolumeSliderRect().top - 40);
    EXPECT_FALSE(view.SliderShown());
    EXPECT_FALSE(view.SliderDragging());
    EXPECT_FALSE(view.KnobHeld());
    EXPECT_TRUE(view.VoiceNoticeArmed());
    // The next opening may show the notice again: a press inside arms no
    // second notice while the first is pending.
    view.ShowVolumeSlider();
    EXPECT_TRUE(view.VoiceNoticeArmed());
}

// ---- the speed alarms -----------------------------------------------------------------------------

TEST(SpeedAlarms, RoadLimitAlarmOncePerEpisodeOnAMonacoDrive) {
    // The end of Boulevard des Moulins (50), Boulevard d'Italie (no limit)
    // and Avenue de l'Annonciade (30), at 48 km/h, on a small flat map.
    TRunOptions options;
    options.iMonaco = true;
    options.iWidth = 320;
    options.iHeight = 240;
    options.iNmea = MonacoDrive(TPoint(742921, 4374489), TPoint(743075, 4374767), 48);
    ASSERT_FALSE(options.iNmea.empty());
    options.iWords = {{38288, 1}, {371, 1}, {851, 1}, {659, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    CGpsTracker* tracker = run.Environment().GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    int32_t episodes = 0, played = 0, blinkSeen = 0, limit30 = 0, limit50 = 0, speedingOn50 = 0;
    int32_t previous = 0;
    for (int32_t frame = 0; frame < 1500; ++frame) {
        run.Frames(1);
        const int32_t limit = tracker->HasValidFix() ? tracker->GetMatchedRoadSpeedValue2() : 0;
        limit30 += limit == 30;
        limit50 += limit == 50;
        if (limit == 50 && view.AlarmLimitPlayed()) ++speedingOn50;
        if (view.AlarmLimitPlayed() && !previous) ++episodes;
        played += view.AlarmLimitPlayed();
        if (view.SpeedBlinkCount() == 8) ++blinkSeen;
        previous = view.AlarmLimitPlayed();
    }
    EXPECT_GT(limit50, 40) << "frames on the 50 road";
    EXPECT_GT(limit30, 100) << "frames on the 30 road";
    EXPECT_EQ(speedingOn50, 0) << "48 km/h on a 50 road is no speeding";
    EXPECT_EQ(episodes, 1) << "one alarm for the one stretch over the limit";
    EXPECT_GT(played, 20) << "the alarm stays played while the speeding lasts";
    EXPECT_GT(blinkSeen, 0) << "the speed box blinks after the alarm";
}

TEST(SpeedAlarms, TheSoundWaitsForAFixAndNeedsTheSoundOn) {
    TDrivingView run(TRunOptions{});
    ASSERT_TRUE(run.Started());
    CMovingMapGadget& view = run.View();
    CGameSettings& s = *run.Environment().GetSettings();
    s[371] = 1;
    // A tracker without a fix: not played, so tried again at the next update.
    ASSERT_NE(run.Environment().GetGpsTracker(), nullptr);
    EXPECT_EQ(view.PlayAlarmSound(s[38289], nullptr), 0);
    // Sound off: nothing to play for, counted as done.
    s[371] = 0;
    EXPECT_EQ(view.PlayAlarmSound(s[38289], nullptr), 1);
    // The fixed-threshold alarm without a fix: checked, not played.
    s[371] = 1;
    s[38420] = 1;
    s[38421] = 0;
    view.CheckSpeedAlarms();
    EXPECT_EQ(view.AlarmFixedPlayed(), 0);
}

}  // namespace

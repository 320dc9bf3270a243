// The now-playing screen in the started navigator on a library of two
// songs (a player that plays nothing stands in for the sound output): the
// pictures (a test screen stands in for them) take over a while after the
// last touch while music plays, not while it is paused, and a touch puts
// them off again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/settings/GameSettings.h"
#include "device/Features.h"
#include "device/PDDevice.h"
#include "device/sound/Mp3Manager.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "screens/music/MusicScreens.h"
#include "tests/music/MusicTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/TestScreens.h"

namespace {

class CQuietPlayer : public CMp3Manager {
public:
    static CMp3Manager* New() { return new CQuietPlayer; }
    void RunL() override {
        After(0);
        if (iObserver) iObserver->OnPlayerTick();
    }
    int32_t Play(const Tdes&, int32_t aStart, const char*, int32_t) override {
        iPlaying = 1;
        if (aStart) iPaused = 0;
        return 0;
    }
    int32_t Stop(int32_t) override {
        iPlaying = iPaused = 0;
        return 0;
    }
    int32_t TogglePause() override {
        iPaused = !iPaused;
        return 0;
    }
};

int32_t ModelWithMusic() {
    for (int32_t model = 1; model < 100; ++model) {
        ResetHostValues();
        SetDeviceModelNumber(model);
        CPNDFeatures features;
        features.Init(nullptr);
        if (features.IsEnabled(CMusicServer::KFeatureMp3)) return model;
    }
    return -1;
}

constexpr int32_t KWordPictures = 682;
constexpr int32_t KWordMapAfterStart = 685;
constexpr int32_t KFrameMs = 50;

struct TPlaying {
    TPlaying() : iModel(ModelWithMusic()), iUi(480, 272, iModel > 0 ? iModel : 29) {
        SetMp3ManagerFactory(&CQuietPlayer::New);
        for (const char* song : {"mp3/One/01 - Band - First.mp3", "mp3/One/02 - Band - Second.mp3"}) {
            const std::string path = iUi.iBridge.iFolder.Os(song);
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path, std::ios::binary) << std::string(2048, '\0');
        }
        AddMusicScreenClasses();
        // The pictures: a screen that stays until the test closes it.
        AddScreenClass(TParamsImgBrowser::KGadgetNumber, [](CGameEnvironment& aEnvironment) -> CGadget* {
            return new CTestScreen(&aEnvironment, TParamsImgBrowser::KGadgetNumber);
        });
    }
    ~TPlaying() {
        AddScreenClass(TParamsImgBrowser::KGadgetNumber, nullptr);
        SetMp3ManagerFactory(nullptr);
    }
    // Started with the pictures on for the music files, a song playing and
    // its screen on top.
    bool Start() {
        if (iModel <= 0 || !iUi.Start() || !(iMusic = iUi.Environment().MusicServer())) return false;
        test::LoadLibrary(*iMusic);
        CGameSettings& settings = *iUi.Environment().GetSettings();
        settings[KWordPictures] = 1;
        settings[KWordMapAfterStart] = 0;
        test::PlayAll(*iMusic);
        iUi.Controller().PushGadget(CMp3Slider::KGadgetNumber, &iRequest, 1, 0);
        iUi.Frames(1);
        return iMusic->IsActive() && Current() == CMp3Slider::KGadgetNumber;
    }
    int32_t Current() { return iUi.Controller().CurrentGadgetId(); }
    // Frames until screen aNumber is on top: the milliseconds that took, or -1.
    int64_t MsUntil(int32_t aNumber, int32_t aMaxFrames) {
        const int64_t start = iUi.Now();
        for (int32_t i = 0; i < aMaxFrames; ++i) {
            if (Current() == aNumber) return iUi.Now() - start;
            iUi.Frames(1);
        }
        return -1;
    }

    int32_t iModel;
    uitest::TUiBridge iUi;
    CMusicServer* iMusic = nullptr;
    TMusicPlayRequest iRequest;
};

TEST(NowPlaying, ThePicturesFollowTheLastTouchWhileMusicPlays) {
    TPlaying p;
    ASSERT_TRUE(p.Start());
    auto* slider = static_cast<CMp3Slider*>(p.iUi.Controller().GetGadget(CMp3Slider::KGadgetNumber));
    // First 4.5 s after the screen opened.
    const int64_t first = p.MsUntil(TParamsImgBrowser::KGadgetNumber, 200);
    EXPECT_GE(first, 4500 - 2 * KFrameMs);
    EXPECT_LE(first, 4500 + 2 * KFrameMs);
    // The pictures closed: 7 s more.
    p.iUi.Controller().PopGadget();
    p.iUi.Frames(1);
    ASSERT_EQ(p.Current(), CMp3Slider::KGadgetNumber);
    const int64_t again = p.MsUntil(TParamsImgBrowser::KGadgetNumber, 300);
    EXPECT_GE(again, 7000 - 2 * KFrameMs);
    EXPECT_LE(again, 7000 + 2 * KFrameMs);
    p.iUi.Controller().PopGadget();
    p.iUi.Frames(1);
    // A touch 5 s on puts them off to 7 s after it.
    p.iUi.Frames(5000 / KFrameMs);
    ASSERT_EQ(p.Current(), CMp3Slider::KGadgetNumber);
    slider->PointerDown(TPoint(240, 20));
    slider->PointerUp(TPoint(240, 20));
    EXPECT_GE(p.MsUntil(TParamsImgBrowser::KGadgetNumber, 300), 7000 - 2 * KFrameMs);
    p.iUi.Controller().PopGadget();
    p.iUi.Frames(1);
    // Paused, the screen stays.
    slider->HandleCommand(CMp3Slider::KPause);
    ASSERT_EQ(p.iMusic->IsPaused(), 1);
    EXPECT_EQ(p.MsUntil(TParamsImgBrowser::KGadgetNumber, 12000 / KFrameMs), -1);
    EXPECT_EQ(p.Current(), CMp3Slider::KGadgetNumber);
}

// Opened over music the user paused, the screen resumes it; with the
// setting that goes back to the map once music starts, every screen closes.
TEST(NowPlaying, OpeningOverPausedMusicResumesIt) {
    TPlaying p;
    ASSERT_TRUE(p.Start());
    p.iMusic->TogglePause(1);
    ASSERT_EQ(p.iMusic->IsPausedByUser(), 1);
    p.iUi.Controller().PopGadget();
    p.iUi.Frames(20);  // the guard time of user commands
    (*p.iUi.Environment().GetSettings())[KWordMapAfterStart] = 1;
    const int32_t below = p.Current();
    p.iUi.Controller().PushGadget(CMp3Slider::KGadgetNumber, &p.iRequest, 1, 0);
    p.iUi.Frames(2);
    EXPECT_EQ(p.iMusic->IsPaused(), 0);
    EXPECT_NE(p.Current(), CMp3Slider::KGadgetNumber);
    EXPECT_EQ(p.iUi.Controller().StackDepth(), 0) << "below it was " << below;
}

// While the screen shows, the unit's backlight dims to 10 when the source's
// dimming bit is set, and the stored levels stay the user's; closing and the
// options give the backlight its level back. Without the bit nothing dims.
TEST(NowPlaying, TheBacklightDimsWhileItShowsWithTheSourcesBit) {
    TPlaying p;
    ASSERT_TRUE(p.Start());
    CGameSettings& settings = *p.iUi.Environment().GetSettings();
    p.iUi.Controller().PopGadget();
    p.iUi.Frames(1);
    settings[386] = settings[381] = 0;  // day colours, undocked: word 801 rules
    settings[801] = 80, settings[802] = 40, settings[803] = 60;
    settings[KWordPictures] = 0;
    MBacklight& backlight = CPDDevice::Instance().Backlight();
    // Left as the other tests expect it: its level unknown.
    struct TUnknownLevel {
        ~TUnknownLevel() { CPDDevice::Instance().Backlight().SetLevel(-1); }
    } unknown;
    // The options: a screen that stays until the test closes it.
    struct TOptions {
        TOptions() {
            AddScreenClass(CMp3Slider::KOptionsScreen, [](CGameEnvironment& aEnvironment) -> CGadget* {
                return new CTestScreen(&aEnvironment, CMp3Slider::KOptionsScreen);
            });
        }
        ~TOptions() { AddScreenClass(CMp3Slider::KOptionsScreen, nullptr); }
    } options;
    const struct { const char* iCase; int32_t iBits; int32_t iShown; } cases[] = {
        {"dimming for the MP3 source", 1, 10},
        {"dimming for the iPod only", 2, 55},
        {"no dimming", 0, 55},
    };
    for (const auto& c : cases) {
        settings[679] = c.iBits;
        backlight.SetLevel(55);
        p.iUi.Controller().PushGadget(CMp3Slider::KGadgetNumber, &p.iRequest, 1, 0);
        p.iUi.Frames(1);
        ASSERT_EQ(p.Current(), CMp3Slider::KGadgetNumber) << c.iCase;
        EXPECT_EQ(backlight.Level(), c.iShown) << c.iCase;
        EXPECT_EQ(settings[801], 80) << c.iCase;
        EXPECT_EQ(settings[802], 40) << c.iCase;
        EXPECT_EQ(settings[803], 60) << c.iCase;
        // The options give the level back; their return dims again.
        auto* slider = static_cast<CMp3Slider*>(p.iUi.Controller().GetGadget(CMp3Slider::KGadgetNumber));
        slider->HandleCommand(CMp3Slider::KCommandOptions);
        p.iUi.Frames(1);
        ASSERT_EQ(p.Current(), CMp3Slider::KOptionsScreen) << c.iCase;
        EXPECT_EQ(backlight.Level(), 55) << c.iCase;
        p.iUi.Controller().PopGadget();
        p.iUi.Frames(1);
        slider->ChildResult(CMp3Slider::KOptionsClosed);
        EXPECT_EQ(backlight.Level(), c.iShown) << c.iCase;
        slider->Close();
        p.iUi.Frames(1);
        EXPECT_EQ(backlight.Level(), 55) << c.iCase;
    }
}

// The slider stands at 100 and does not move while the music's speaker
// sets its own volume (choice 3, or 2 with the audio on the external
// speaker); otherwise it shows and sets the music volume.
TEST(NowPlaying, TheVolumeSliderFollowsTheMusicSpeaker) {
    TPlaying p;
    ASSERT_TRUE(p.Start());
    CGameSettings& settings = *p.iUi.Environment().GetSettings();
    p.iUi.Controller().PopGadget();
    p.iUi.Frames(1);
    settings[800] = 60;
    const struct { const char* iCase; int32_t iMusicSpeaker; int32_t iShown, iEnabled; } cases[] = {
        {"the unit's own speaker", 0, 60, 1},
        {"the transmitter", 3, 100, 0},
    };
    for (const auto& c : cases) {
        settings[52] = (settings[52] & ~(3 << 3)) | (c.iMusicSpeaker << 3);
        p.iUi.Controller().PushGadget(CMp3Slider::KGadgetNumber, &p.iRequest, 1, 0);
        p.iUi.Frames(1);
        auto* slider = static_cast<CMp3Slider*>(p.iUi.Controller().GetGadget(CMp3Slider::KGadgetNumber));
        ASSERT_TRUE(slider) << c.iCase;
        EXPECT_EQ(slider->Row(0).iValue, c.iShown) << c.iCase;
        EXPECT_EQ(slider->Row(0).iEnabled, c.iEnabled) << c.iCase;
        slider->OnValueChanged(0, 35);
        EXPECT_EQ(settings[800], c.iEnabled ? 35 : 60) << c.iCase;
        EXPECT_EQ(slider->Row(0).iValue, c.iEnabled ? slider->Row(0).iValue : 100) << c.iCase;
        settings[800] = 60;
        slider->Close();
        p.iUi.Frames(1);
    }
}

}  // namespace

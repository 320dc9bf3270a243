// The driving view's music keys on the started navigator with the
// environment's own music server on the demo data's four songs (a player
// that plays nothing stands in for the sound output and records what it is
// told): the left and right keys step through the queue with the engine's
// message, or say that no track plays; the music-resume command toggles the
// open song's pause; the no-voice notice keeps quiet while music plays; and
// the volume slider, switching the sound back on, lets the music that the
// sound's switching off paused play on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/settings/GameSettings.h"
#include "device/Features.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "tests/music/MusicTestSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using namespace drivetest;

namespace {

// The recording player, run by the scheduler as the platform's is.
class CTickingPlayer : public test::CRecordingPlayer {
public:
    static CMp3Manager* New() { return iLast = new CTickingPlayer; }
    void RunL() override {
        After(0);
        if (iObserver) iObserver->OnPlayerTick();
    }
};

int32_t ModelWithMusic() {
    for (int32_t model = 1; model < 100; ++model) {
        ResetHostValues();
        SetDeviceModelNumber(model);
        CPNDFeatures features;
        features.Init(nullptr);
        if (features.IsEnabled(CMusicServer::KFeatureMp3) && model != 9 && model != 20) return model;
    }
    return -1;
}

constexpr int32_t KFrames1s = 20;  // 50 ms a frame

class DrivingViewMusicKeys : public testing::Test {
public:
    void TearDown() override {
        iRun.reset();
        SetMp3ManagerFactory(nullptr);
        test::CRecordingPlayer::iLast = nullptr;
    }
    // Started on a unit with the music player, the library loaded.
    void Start(bool aVoice = true) {
        SetMp3ManagerFactory(&CTickingPlayer::New);
        TRunOptions options;
        options.iModel = ModelWithMusic();
        ASSERT_GT(options.iModel, 0);
        options.iMusic = true;
        options.iVoice = aVoice;
        options.iWords.push_back({371, 1});
        iRun = std::make_unique<TDrivingView>(options);
        ASSERT_TRUE(iRun->Started());
        iMusic = iRun->Environment().MusicServer();
        ASSERT_NE(iMusic, nullptr);
        ASSERT_NE(iMusic->Mp3Engine(), nullptr);
        test::LoadLibrary(*iMusic);
        ASSERT_EQ(iMusic->SongCount(), 4);
        iPlayer = test::CRecordingPlayer::iLast;
        ASSERT_NE(iPlayer, nullptr);
        iRun->Frames(3);
        ASSERT_EQ(iRun->Current(), CMovingMapGadget::KGadgetNumber);
    }
    // Every song queued in title order, the first started.
    void PlayAll() {
        test::PlayAll(*iMusic);
        iRun->Frames(KFrames1s);
        ASSERT_EQ(Song(), "Bright G");
        ASSERT_EQ(iMusic->IsActive(), 1);
        ASSERT_EQ(iMusic->IsPaused(), 0);
    }
    std::string Song() {
        const int32_t at = iMusic->CurrentIndex();
        return at >= 0 && iMusic->QueueItem(at) ? iMusic->QueueItem(at)->iTitle : "(none)";
    }
    std::string Flash() {
        Tbuf<256> flash(iRun->Environment().FlashMessage().iText);
        flash.ToNarrow();
        return flash.PtrZ();
    }
    void ClearFlash() { iRun->Environment().ClearFlashMessage(); }
    CMovingMapGadget& View() { return iRun->View(); }
    CGameSettings& Settings() { return *iRun->Environment().GetSettings(); }

    std::unique_ptr<TDrivingView> iRun;
    CMusicServer* iMusic = nullptr;
    test::CRecordingPlayer* iPlayer = nullptr;
};

// Nothing queued: each key says that no track plays and leaves the player
// alone; the resume command does nothing.
TEST_F(DrivingViewMusicKeys, WithoutASongTheKeysSayNoTrackPlays) {
    Start();
    Settings()[800] = 40;
    for (int32_t command : {23, 22}) {
        SCOPED_TRACE(command);
        ClearFlash();
        View().HandleCommand(command);
        EXPECT_EQ(Flash(), "Music: No track playing");
        // With the music features the arrows are no volume keys.
        EXPECT_EQ(Settings()[800], 40);
    }
    View().HandleCommand(26);
    iRun->Frames(KFrames1s);
    EXPECT_TRUE(iPlayer->iCalls.empty()) << iPlayer->iCalls.front();
    EXPECT_EQ(iMusic->IsActive(), 0);
}

// Right moves to the next song of the queue, left back to the one before
// while the song has played for less than three seconds and to its start
// after that, each with the engine's message; the song the key chose is
// the one the player plays.
TEST_F(DrivingViewMusicKeys, TheArrowsStepThroughTheQueue) {
    Start();
    PlayAll();
    struct TStep {
        int32_t iCommand;
        int32_t iWaitFrames;  // before the key
        const char* iFlash;
        const char* iSong;
        const char* iFile;  // what the player plays once the song has started
    };
    const TStep steps[] = {
        {23, 0, "Music: Next track", "Concert Pitch", "a440.mp3"},
        {23, 0, "Music: Next track", "High C", "c523.mp3"},
        {22, 0, "Music: Previous track", "Concert Pitch", "a440.mp3"},
        {22, 4 * KFrames1s, "Music: Start of track", "Concert Pitch", "a440.mp3"},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.iFlash);
        iRun->Frames(s.iWaitFrames);
        ClearFlash();
        const size_t played = iPlayer->iPlayed.size();
        View().HandleCommand(s.iCommand);
        EXPECT_EQ(Flash(), s.iFlash);
        iRun->Frames(KFrames1s);
        EXPECT_EQ(Song(), s.iSong);
        ASSERT_GT(iPlayer->iPlayed.size(), played);
        EXPECT_EQ(iPlayer->iPlayed.back(), s.iFile);
        EXPECT_EQ(iMusic->IsPaused(), 0);
    }
}

// Paused by the user, the next song plays: the key takes the music on.
TEST_F(DrivingViewMusicKeys, NextOverPausedMusicPlaysTheNewSong) {
    Start();
    PlayAll();
    iMusic->TogglePause(1);
    ASSERT_EQ(iMusic->IsPausedByUser(), 1);
    iRun->Frames(KFrames1s);  // past the guard time of the user's commands
    View().HandleCommand(23);
    iRun->Frames(KFrames1s);
    EXPECT_EQ(Song(), "Concert Pitch");
    EXPECT_EQ(iPlayer->iPlayed.back(), "a440.mp3");
    EXPECT_EQ(iMusic->IsPaused(), 0);
    EXPECT_EQ(iMusic->IsPausedByUser(), 0);
}

// Music resume toggles the open song's pause: paused, then playing on at
// the same song; without the music features it does nothing.
TEST_F(DrivingViewMusicKeys, MusicResumeTogglesTheOpenSong) {
    Start();
    PlayAll();
    View().HandleCommand(26);
    EXPECT_EQ(iMusic->IsPaused(), 1);
    EXPECT_EQ(iPlayer->iCalls.back(), "pause");
    iRun->Frames(KFrames1s);
    View().HandleCommand(26);
    EXPECT_EQ(iMusic->IsPaused(), 0);
    EXPECT_EQ(iPlayer->iCalls.back(), "resume");
    EXPECT_EQ(Song(), "Bright G");
    iRun->Frames(KFrames1s);
    iRun->Environment().Features().SetFeature(42, 0);
    const size_t calls = iPlayer->iCalls.size();
    View().HandleCommand(26);
    EXPECT_EQ(iPlayer->iCalls.size(), calls);
    EXPECT_EQ(iMusic->IsPaused(), 0);
}

// Without a voice the volume keys stop at the no-voice notice; the notice
// itself keeps quiet while music plays.
TEST_F(DrivingViewMusicKeys, TheNoVoiceNoticeKeepsQuietWhileMusicPlays) {
    Start(false);
    const std::string notice = View().GetText(769);
    struct TCase {
        const char* iName;
        void (*iSetUp)(DrivingViewMusicKeys&);
        bool iNotice;
    };
    const TCase cases[] = {
        {"no song open", [](DrivingViewMusicKeys&) {}, true},
        {"music playing", [](DrivingViewMusicKeys& t) { t.PlayAll(); }, false},
        {"music the user paused",
         [](DrivingViewMusicKeys& t) {
             t.PlayAll();
             t.iMusic->TogglePause(1);
         },
         true},
        {"music paused with the sound",
         [](DrivingViewMusicKeys& t) {
             t.PlayAll();
             t.View().HandleCommand(8);
             ASSERT_EQ(t.Settings()[371], 0);
             ASSERT_EQ(t.iMusic->IsPaused(), 1);
         },
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        iMusic->Stop();
        Settings()[371] = 1;
        iRun->Frames(KFrames1s);
        c.iSetUp(*this);
        Settings()[800] = 50;
        ClearFlash();
        View().HandleCommand(5);
        EXPECT_EQ(Flash() == notice, c.iNotice) << Flash();
        EXPECT_EQ(Settings()[800], 50);  // the command stopped at the notice
    }
}

// The volume slider switching the sound back on: music the sound's
// switching off paused plays on; music the user paused stays paused; music
// the volume screen held with the sound plays on and the hold is over;
// music that played on while the sound was off keeps the sound off.
TEST_F(DrivingViewMusicKeys, TheSliderBringsTheSoundBackWithTheMusic) {
    Start();
    // Without the slider's chime, a voice prompt that would hold the music
    // back while it plays (for as long as the sound output takes, in real
    // time).
    Settings()[39006] = 0;
    struct TCase {
        const char* iName;
        void (*iSetUp)(DrivingViewMusicKeys&);
        int32_t iSoundOn, iPaused;
    };
    const TCase cases[] = {
        {"no song open", [](DrivingViewMusicKeys& t) { t.Settings()[371] = 0; }, 1, 0},
        {"paused with the sound",
         [](DrivingViewMusicKeys& t) {
             t.PlayAll();
             t.View().HandleCommand(8);
             ASSERT_EQ(t.iMusic->IsPaused(), 1);
         },
         1, 0},
        {"paused by the user, then the sound off",
         [](DrivingViewMusicKeys& t) {
             t.PlayAll();
             t.iMusic->TogglePause(1);
             t.View().HandleCommand(8);
         },
         1, 1},
        {"held by the volume screen",
         [](DrivingViewMusicKeys& t) {
             t.PlayAll();
             t.Settings()[371] = t.Settings()[372] = 0;
             t.iMusic->TogglePause(1);
             t.iMusic->SetPausedBySoundOff(1);
         },
         1, 0},
        {"playing on with the sound off",
         [](DrivingViewMusicKeys& t) {
             t.PlayAll();
             t.Settings()[371] = t.Settings()[372] = 0;
         },
         0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        iMusic->Stop();
        iMusic->SetPausedBySoundOff(0);
        Settings()[371] = Settings()[372] = 1;
        if (View().SliderShown()) View().HandleCommand(13);  // the slider closed
        iRun->Frames(KFrames1s);
        c.iSetUp(*this);
        iRun->Frames(KFrames1s);  // past the guard time of the user's commands
        ASSERT_FALSE(View().SliderShown());
        View().HandleCommand(42);
        EXPECT_TRUE(View().SliderShown());
        iRun->Frames(KFrames1s);
        EXPECT_EQ(Settings()[371], c.iSoundOn);
        EXPECT_EQ(iMusic->IsPaused(), c.iPaused);
        EXPECT_EQ(iMusic->IsPausedBySoundOff(), 0);
        if (iMusic->IsActive()) EXPECT_EQ(Song(), "Bright G");
    }
}

}  // namespace

// The environment's music: the server a music unit starts with, a voice
// prompt queued at the sound manager pausing the song through the
// environment's sound hooks and the server, the resume that follows on the
// scheduler's passes, the suspend that keeps the song's position, and the
// music block of the test-script description.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/environment/InfoForScript.h"
#include "device/Features.h"
#include "device/HostValues.h"
#include "device/sound/Mp3Manager.h"
#include "foundation/active/Active.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "tests/app/AppTestSupport.h"
#include "tests/music/MusicTestSupport.h"

namespace {

// A player that plays nothing, runs as the desktop player does (it tells
// the engine on every pass) and records the engine's calls.
class CPassPlayer : public CMp3Manager {
public:
    static CPassPlayer* iLast;
    static CMp3Manager* New() { return iLast = new CPassPlayer; }
    void RunL() override {
        After(0);
        if (iObserver) iObserver->OnPlayerTick();
    }
    int32_t Play(const Tdes&, int32_t aStart, const char*, int32_t aResumeMs) override {
        iCalls.push_back(aResumeMs ? "play from " + std::to_string(aResumeMs) : "play");
        iPlaying = 1;
        if (aStart) iPaused = 0;
        return 0;
    }
    int32_t Stop(int32_t aKeep) override {
        iCalls.push_back(aKeep ? "stop keep" : "stop");
        iPlaying = iPaused = 0;
        return 0;
    }
    int32_t TogglePause() override {
        iPaused = !iPaused;
        iCalls.push_back(iPaused ? "pause" : "resume");
        return 0;
    }
    int32_t ResumePosition() override { return 4321; }
    std::vector<std::string> iCalls;
};
CPassPlayer* CPassPlayer::iLast = nullptr;

template <class F> int32_t FirstModel(F&& aMatches) {
    for (int32_t model = 1; model < 100; ++model) {
        ResetHostValues();
        SetDeviceModelNumber(model);
        CPNDFeatures features;
        features.Init(nullptr);
        if (aMatches(features)) return model;
    }
    return -1;
}

TEST(EnvironmentMusic, AUnitWithoutMusicHasNoServer) {
    const int32_t model = FirstModel([](CPNDFeatures& f) { return !f.IsEnabled(42) && !f.IsEnabled(43); });
    ResetHostValues();
    ASSERT_GT(model, 0);
    apptest::TBridgeFixture bridge;
    apptest::WritePacks(bridge.iFolder.Os());
    bridge.iModel = model;
    ASSERT_TRUE(bridge.Init());
    EXPECT_EQ(bridge.Environment()->MusicServer(), nullptr);
    EXPECT_EQ(bridge.Environment()->DeviceLinks().MusicServerState(), -1);
}

TEST(EnvironmentMusic, APromptPausesTheSongAndThePassesResumeIt) {
    const int32_t model = FirstModel([](CPNDFeatures& f) { return f.IsEnabled(42); });
    ResetHostValues();
    ASSERT_GT(model, 0);
    SetMp3ManagerFactory(&CPassPlayer::New);
    {
        apptest::TBridgeFixture bridge;
        apptest::WritePacks(bridge.iFolder.Os());
        for (const char* song : {"mp3/One/01 - Band - First.mp3", "mp3/One/02 - Band - Second.mp3"}) {
            std::filesystem::create_directories(std::filesystem::path(bridge.iFolder.Os(song)).parent_path());
            std::ofstream(bridge.iFolder.Os(song), std::ios::binary) << std::string(2048, '\0');
        }
        bridge.iModel = model;
        ASSERT_TRUE(bridge.Init());
        CGameEnvironment& environment = *bridge.Environment();
        CMusicServer* music = environment.MusicServer();
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->Source(), CMusicServer::KSourceMp3);
        ASSERT_NE(CPassPlayer::iLast, nullptr);
        CPassPlayer& player = *CPassPlayer::iLast;
        TMP3Engine& engine = *music->Mp3Engine();
        while (engine.LoadStep() <= TMP3Engine::KLoadDone) {
        }
        ASSERT_EQ(engine.SongCount(), 2);
        test::PlayAll(*music);
        EXPECT_EQ(environment.DeviceLinks().MusicServerState(), CMusicServer::KSourceMp3);

        // Music keeps playing under a prompt unless the settings let it give way.
        environment.DeviceLinks().SetSettingsWord(52, 0);
        environment.OnSoundPrompt(-1);
        EXPECT_EQ(player.iPaused, 0);
        environment.DeviceLinks().SetSettingsWord(52, 4);
        ASSERT_EQ(environment.DeviceLinks().AllowsMusicDuringPrompts(), 1);
        ASSERT_EQ(environment.DeviceLinks().MusicSource(), CMusicServer::KSourceMp3);
        environment.OnSoundPrompt(-1);
        EXPECT_EQ(player.iPaused, 1);
        // The prompt player is idle: the scheduler's passes resume the song
        // once 250 ms have gone.
        const int64_t paused = bridge.iClock->iNow;
        for (int pass = 0; pass < 200 && player.iPaused; ++pass) {
            bridge.iClock->Advance(10);
            ActiveScheduler()->RunPass();
        }
        EXPECT_EQ(player.iPaused, 0);
        EXPECT_GE(bridge.iClock->iNow - paused, 250);
        EXPECT_LE(bridge.iClock->iNow - paused, 400);  // the passes idle between them too

        // A recording holds the music until it is released.
        environment.OnSoundPrompt(-2);
        EXPECT_EQ(player.iPaused, 1);
        music->ReleaseInterruption();
        ActiveScheduler()->RunPass();
        EXPECT_EQ(player.iPaused, 0);

        environment.PrepareForStandby(0);
        EXPECT_EQ(music->IsPaused(), 1);
        EXPECT_EQ(player.iCalls, (std::vector<std::string>{"play", "pause", "resume", "pause", "resume", "stop keep"}));
        music->Resume();
        music->TogglePause(1);
        EXPECT_EQ(player.iCalls.back(), "play from 4321");
    }
    SetMp3ManagerFactory(nullptr);
    CPassPlayer::iLast = nullptr;
}

// The sound section of the test-script description, as lines.
class TLineWriter : public CInfoForScript {
public:
    void WriteString(const char* aName, const char* aText) override { iLines.push_back(std::string(aName) + "=S=" + aText); }
    void WriteInt(const char* aName, int32_t aValue) override { iLines.push_back(aName + ("=I=" + std::to_string(aValue))); }
    void WriteBool(const char* aName, int32_t aValue) override { iLines.push_back(aName + std::string(aValue ? "=B=1" : "=B=0")); }
    void WriteMarker(const char* aName) override { iLines.push_back(std::string(aName) + "=T="); }
    void NewLine() override { iLines.push_back(""); }
    std::vector<std::string> iLines;
};

// The lines from the music block on (none without it).
std::vector<std::string> MusicBlock(CGameEnvironment& aEnvironment) {
    TLineWriter writer;
    aEnvironment.DescribeForScript(&writer, 6);
    auto at = std::find(writer.iLines.begin(), writer.iLines.end(), "MUSIC=T=");
    return std::vector<std::string>(at, writer.iLines.end());
}

// With the MP3 player the sound section ends with the music server's state:
// playing (a song open), paused, paused by the user.
TEST(EnvironmentMusic, TheScriptDescriptionTellsTheMusicState) {
    const int32_t model = FirstModel([](CPNDFeatures& f) { return f.IsEnabled(42); });
    ResetHostValues();
    ASSERT_GT(model, 0);
    SetMp3ManagerFactory(&CPassPlayer::New);
    {
        apptest::TBridgeFixture bridge;
        apptest::WritePacks(bridge.iFolder.Os());
        const char* song = "mp3/One/01 - Band - First.mp3";
        std::filesystem::create_directories(std::filesystem::path(bridge.iFolder.Os(song)).parent_path());
        std::ofstream(bridge.iFolder.Os(song), std::ios::binary) << std::string(2048, '\0');
        bridge.iModel = model;
        ASSERT_TRUE(bridge.Init());
        CGameEnvironment& environment = *bridge.Environment();
        CMusicServer* music = environment.MusicServer();
        ASSERT_NE(music, nullptr);
        test::LoadLibrary(*music);
        auto block = [](int32_t aPlaying, int32_t aPaused, int32_t aUser) {
            return std::vector<std::string>{"MUSIC=T=", "is_playing=B=" + std::to_string(aPlaying),
                                            "is_paused=B=" + std::to_string(aPaused),
                                            "is_paused_by_user=B=" + std::to_string(aUser), ""};
        };
        EXPECT_EQ(MusicBlock(environment), block(0, 0, 0));
        test::PlayAll(*music);
        EXPECT_EQ(MusicBlock(environment), block(1, 0, 0));
        music->TogglePause(1);
        EXPECT_EQ(MusicBlock(environment), block(1, 1, 1));
        // Without the feature the block is left out.
        environment.Features().SetFeature(42, 0);
        EXPECT_TRUE(MusicBlock(environment).empty());
    }
    SetMp3ManagerFactory(nullptr);
    CPassPlayer::iLast = nullptr;
}

} // namespace

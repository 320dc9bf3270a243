#include <gtest/gtest.h>

#include <atomic>

#include "device/sound/PcmSoundPlayer.h"
#include "device/sound/SoundImage.h"
#include "device/sound/SoundRecorder.h"
#include "device/sound/SoundManager.h"
#include "tests/device/sound/SoundTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace sound_manager_test {

namespace {

using test::WavImage;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        iCapture = iFolder.Os("capture.wav");
        iSink = std::make_unique<test::TScopedSink>(iCapture);
    }
    CSoundManager* Manager() {
        if (!iManager) iManager.reset(CSoundManager::New(&iEnvironment, 1));
        return iManager.get();
    }
    void TearDown() override { iManager.reset(); }

    test::ScopedVirtualClock iClock;
    test::TTempFolder iFolder;
    std::string iCapture;
    std::unique_ptr<test::TScopedSink> iSink;
    test::TFakeSoundEnvironment iEnvironment;
    std::unique_ptr<CSoundManager> iManager;
};

TEST_F(SoundManagerTest, PromptDurationAndRealTimePlayback) {
    iEnvironment.iMain.Set(5, WavImage(2, 22050, 16, 88200));
    iEnvironment.iVoice.Set(3, WavImage(1, 22050, 16, 88200));
    CSoundManager& m = *Manager();
    EXPECT_EQ(m.PlayPrompts(3, 1, 0, 0), 2000);  // mono
    m.Stop();
    EXPECT_EQ(m.PlayPrompts(-5, 1, 0, 0), 1000);  // stereo, main pack
    EXPECT_EQ(m.IsBusy(), 1);
    test::Step(m);
    EXPECT_EQ(m.IsBusy(), 0);
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 88200; }));
    EXPECT_EQ(m.IsPlaying(), 1);
    EXPECT_EQ(m.IsPlayingFlagged(), 1);
    iClock->Advance(999);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m.IsPlaying(), 1);
    iClock->Advance(1);
    EXPECT_TRUE(test::WaitFor([&] { return m.IsPlaying() == 0; }));
    EXPECT_EQ(m.IsPlayingFlagged(), 0);
    EXPECT_TRUE(test::WaitFor([&] { return m.MemoryInUse() == 0; }));
    // The captured WAV holds exactly what was played, as stereo 22,050 Hz.
    const auto captured = test::ReadAll(iCapture);
    ASSERT_EQ(captured.size(), 44u + 88200u);
    EXPECT_EQ(captured[22], 2);
    EXPECT_EQ(test::Le32At(captured, 24), 22050u);
    const auto original = WavImage(2, 22050, 16, 88200);
    EXPECT_TRUE(std::equal(original.begin() + 44, original.end(), captured.begin() + 44));
    // Measured once: the second request takes the cached duration.
    const int32_t reads = iEnvironment.iMain.iImageReads;
    EXPECT_EQ(m.PlayPrompts(-5, 0, 0, 0), 1000);
    EXPECT_EQ(iEnvironment.iMain.iImageReads, reads);
}

TEST_F(SoundManagerTest, BusyManagerRefusesUnlessForcedAndPlaysInOrder) {
    iEnvironment.iVoice.Set(1, WavImage(1, 22050, 16, 4410, 0x11));  // 100 ms
    iEnvironment.iVoice.Set(2, WavImage(1, 22050, 16, 2205, 0x22));  // 50 ms
    CSoundManager& m = *Manager();
    EXPECT_EQ(m.PlayPrompts(1, 0, 0, 0), 100);
    EXPECT_EQ(m.PlayPrompts(2, 0, 0, 0), -1);
    EXPECT_EQ(m.QueueLength(), 1);
    EXPECT_EQ(m.PlayPrompts(2, 0, 1, 0), 50);
    EXPECT_EQ(m.QueueLength(), 2);
    test::Step(m);
    EXPECT_EQ(m.QueueLength(), 0);
    // One format: the second is queued behind the first at once, before the
    // clock moves, whether or not the player's worker woke between the two
    // hand-overs (it did now and then under load, and the second then waited
    // for the first's end).
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 4410 + 2205; }));
    // While they play, a new request is refused too.
    EXPECT_EQ(m.PlayPrompts(1, 0, 0, 0), -1);
    iClock->Advance(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m.IsPlaying(), 1);
    iClock->Advance(50);
    ASSERT_TRUE(test::WaitFor([&] { return m.IsPlaying() == 0; }));
    const auto captured = test::ReadAll(iCapture);
    ASSERT_EQ(captured.size(), 44u + 4410u + 2205u);
    EXPECT_EQ(captured[44], 0x11);
    EXPECT_EQ(captured[44 + 4410], 0x22);
}

// A sound handed over while another of its format plays follows it at once,
// as one handed over with it does: the worker wakes between the two here.
TEST_F(SoundManagerTest, ASoundHandedOverWhileOnePlaysFollowsItAtOnce) {
    iEnvironment.iVoice.Set(1, WavImage(1, 22050, 16, 4410, 0x11));  // 100 ms
    iEnvironment.iVoice.Set(2, WavImage(1, 22050, 16, 2205, 0x22));  // 50 ms
    CSoundManager& m = *Manager();
    EXPECT_EQ(m.PlayPrompts(1, 0, 0, 0), 100);
    test::Step(m);
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 4410; }));
    EXPECT_EQ(m.PlayPrompts(2, 0, 1, 0), 50);
    test::Step(m);
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 4410 + 2205; }));
    iClock->Advance(150);
    ASSERT_TRUE(test::WaitFor([&] { return m.IsPlaying() == 0; }));
    const auto captured = test::ReadAll(iCapture);
    ASSERT_EQ(captured.size(), 44u + 4410u + 2205u);
    EXPECT_EQ(captured[44 + 4410], 0x22);
}

TEST_F(SoundManagerTest, MissingSamplesAndBadImagesFail) {
    iEnvironment.iVoice.Set(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    CSoundManager& m = *Manager();
    EXPECT_EQ(m.PlayPrompts(7, 0, 0, 0), -1);   // no such item
    EXPECT_EQ(m.PlayPrompts(4, 0, 0, 0), -1);   // neither WAV nor Ogg
    EXPECT_EQ(m.PlayPrompts(-9, 0, 0, 0), -1);  // not in the main pack
    iEnvironment.iHasVoice = false;
    EXPECT_EQ(m.PlayPrompts(4, 0, 0, 0), -1);
    Tbuf<256> missing(iFolder.Sys("none.wav").c_str());
    EXPECT_EQ(m.PlayFile(missing, 0, 0, 0), -1);
    EXPECT_EQ(m.IsBusy(), 0);
}

TEST_F(SoundManagerTest, PlayFileQueuesTheImage) {
    test::WriteAll(iFolder.Os("beep.wav"), WavImage(1, 11025, 8, 5512));
    Tbuf<256> path(iFolder.Sys("beep.wav").c_str());
    CSoundManager& m = *Manager();
    EXPECT_EQ(m.PlayFile(path, 0, 0, 0), 499);
    test::Step(m);
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 5512; }));
}

TEST_F(SoundManagerTest, SamplesFiftyNineToSixtyOneFallBackToTwelve) {
    iEnvironment.iVoice.Set(12, WavImage(1, 22050, 16, 11025, 0x12));  // 250 ms
    iEnvironment.iVoice.Set(59, WavImage(1, 22050, 16, 22050, 0x59));  // 500 ms
    iEnvironment.iVoice.iCount = 60;
    CSoundManager& m = *Manager();
    EXPECT_EQ(m.PlayPrompts(60, 0, 0, 0), 250);  // the pack has no item 60
    m.Stop();
    EXPECT_EQ(m.PlayPrompts(59, 0, 0, 0), 500);  // item 59 exists
    m.Stop();
    // An Ogg sample 59 that decodes to fewer than 1,024 bytes is replaced by 12.
    iEnvironment.iVoice.Set(59, test::OggFromWav(iFolder, WavImage(1, 22050, 16, 200), "tiny"));
    iEnvironment.iVoice.iCache.clear();
    ASSERT_GE(m.PlayPrompts(59, 0, 0, 0), 0);
    test::Step(m);
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 11025; }));
    EXPECT_EQ(test::ReadAll(iCapture)[44], 0x12);
}

TEST_F(SoundManagerTest, DecodingStopsAtTheMemoryLimit) {
    for (int i = 0; i < 3; ++i) iEnvironment.iVoice.Set(i, WavImage(1, 22050, 16, 200000));
    CSoundManager& m = *Manager();
    for (int i = 0; i < 3; ++i) ASSERT_GT(m.PlayPrompts(i, 0, 1, 0), 0);
    test::Step(m);
    // The first sound is held by the player; the second would pass 393,216 bytes.
    EXPECT_EQ(m.QueueLength(), 2);
    EXPECT_EQ(m.MemoryInUse(), 200000);
    EXPECT_TRUE(m.IsActive());
    m.Stop();
    EXPECT_EQ(m.QueueLength(), 0);
    EXPECT_TRUE(test::WaitFor([&] { return m.MemoryInUse() == 0 && m.IsPlaying() == 0; }));
}

// A clock that moves 60 ms at every reading.
class TRushingClock : public platform::IClock {
public:
    int64_t NowMs() override { return iNow.fetch_add(60); }
    void SleepMs(int32_t aMs) override { iNow += aMs; }
    std::atomic<int64_t> iNow{1000};
};

TEST_F(SoundManagerTest, DecodingStopsAfterAHundredMilliseconds) {
    for (int i = 0; i < 3; ++i) iEnvironment.iVoice.Set(i, WavImage(1, 22050, 16, 100));
    CSoundManager& m = *Manager();
    for (int i = 0; i < 3; ++i) ASSERT_GT(m.PlayPrompts(i, 0, 1, 0), -1);
    // Kept alive for good: the player's thread may still be reading it.
    static TRushingClock clock;
    platform::SetClock(&clock);
    test::Step(m);
    platform::SetClock(&iClock.Get());
    EXPECT_LT(m.QueueLength(), 3);
    EXPECT_GT(m.QueueLength(), 0);
    EXPECT_TRUE(m.IsActive());
}

TEST_F(SoundManagerTest, VolumeAndSoundSwitch) {
    iEnvironment.iVoice.Set(1, WavImage(1, 22050, 16, 100));
    CSoundManager& m = *Manager();
    EXPECT_EQ(m.VolumeLevel(), 100);
    m.SetVolumeLevel(50);
    EXPECT_EQ(m.SetVolumePercent(150), 100);
    m.SetMaximumVolume(80);
    m.PlayPrompts(1, 0, 0, 0);
    EXPECT_EQ(m.VolumeLevel(), 80);
    EXPECT_EQ(m.SetVolumePercent(-7), 100);
    m.ApplyPendingVolume();
    EXPECT_EQ(m.VolumeLevel(), 80);  // -1 means no pending volume
    m.SetVolumeLevel(40);
    EXPECT_EQ(m.VolumeLevel(), 40);
    EXPECT_EQ(m.IsBusy(), 1);
    m.SetSoundEnabled(0);
    EXPECT_EQ(m.IsSoundEnabled(), 0);
    EXPECT_EQ(m.IsBusy(), 0);  // switching off stops and drops the queue
}

// The capture is what the speaker gives: a sound stopped half-way is cut
// there, and the next one follows it.
TEST_F(SoundManagerTest, StopAllEndsTheSoundAndTheNextPlaysNormally) {
    iEnvironment.iVoice.Set(1, WavImage(1, 22050, 16, 44100));
    CSoundManager& m = *Manager();
    m.PlayPrompts(1, 0, 0, 0);
    test::Step(m);
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 44100; }));
    EXPECT_EQ(m.IsPlaying(), 1);
    iClock->Advance(500);
    m.Stop();
    EXPECT_TRUE(test::WaitFor([&] { return m.IsPlaying() == 0; }));
    EXPECT_EQ(test::CapturedDataBytes(iCapture), 22050u);
    EXPECT_EQ(m.PlayPrompts(1, 0, 0, 0), 2000 / 2);
    test::Step(m);
    EXPECT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 22050 + 44100; }));
    const auto captured = test::ReadAll(iCapture);
    const auto original = WavImage(1, 22050, 16, 44100);
    EXPECT_TRUE(std::equal(original.begin() + 44, original.begin() + 44 + 22050, captured.begin() + 44));
    EXPECT_TRUE(std::equal(original.begin() + 44, original.end(), captured.begin() + 44 + 22050));
}

TEST_F(SoundManagerTest, PlayerReopensForAnotherFormatAndTimesOut) {
    auto* player = static_cast<CWindowsPCMSoundPlayer*>(Manager()->Player());
    std::atomic<int32_t> counter{0};
    auto sound = [&](int aRate) {
        const auto wav = WavImage(1, aRate, 16, uint32_t(aRate * 2 / 10));  // 100 ms
        return ParseWavImage(&counter, wav.data(), int32_t(wav.size()));
    };
    player->Play(sound(22050), 0, 0);
    player->Play(sound(11025), 0, 0);
    ASSERT_TRUE(test::WaitFor([&] { return player->TimeoutMs() == 200; }));
    iClock->Advance(100);
    // The second sound reopened the output in its own format: the capture starts anew.
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(iCapture) == 2205; }));
    EXPECT_EQ(test::Le32At(test::ReadAll(iCapture), 24), 11025u);
    iClock->Advance(100);
    EXPECT_TRUE(test::WaitFor([&] { return player->IsPlaying() == 0 && counter.load() == 0; }));
    EXPECT_EQ(player->TimeoutMs(), -1);
}

TEST_F(SoundManagerTest, RecordingNeedsTheFeature) {
    CSoundManager& m = *Manager();
    Tbuf<256> path(iFolder.Sys("rec.wav").c_str());
    EXPECT_EQ(m.StartRecording(path), 0);
    EXPECT_EQ(m.IsRecording(), 0);
    EXPECT_EQ(m.IsRecordingFinished(), 0);
    EXPECT_EQ(m.Recorder(), nullptr);
}

TEST_F(SoundManagerTest, RecorderStopsByItselfAfterSixtyBuffers) {
    test::WriteAll(iFolder.Os("voice.wav"), WavImage(1, 22050, 16, 44100));
    platform::SetAudioInputFile(iFolder.Os("voice.wav").c_str());
    iEnvironment.iRecording = 1;
    CSoundManager& m = *Manager();
    ASSERT_NE(m.Recorder(), nullptr);
    m.StopRecording();  // not recording: nothing happens
    EXPECT_TRUE(test::WaitFor([&] { return m.Recorder()->State() == CSoundRecorder::EInitialised; }));
    const std::string path = iFolder.Os("rec.wav");
    Tbuf<256> target(path.c_str());
    EXPECT_EQ(m.StartRecording(target), 0);
    ASSERT_TRUE(test::WaitFor([&] { return m.IsRecording() == 1; }));
    // A prompt waits while the recorder records.
    iEnvironment.iVoice.Set(1, WavImage(1, 22050, 16, 100));
    m.PlayPrompts(1, 0, 0, 0);
    test::Step(m);
    EXPECT_EQ(m.QueueLength(), 1);
    iClock->Advance(40000);
    ASSERT_TRUE(test::WaitFor([&] { return m.IsRecordingFinished() == 1; }, 10000));
    platform::SetAudioInputFile(nullptr);
    const auto file = test::ReadAll(path);
    ASSERT_EQ(file.size(), 46u + 1351680u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(test::Le32At(file, 4), uint32_t(file.size() - 8));
    EXPECT_EQ(test::Le32At(file, 16), 18u);  // the "fmt " chunk
    EXPECT_EQ(file[22], 1);
    EXPECT_EQ(test::Le32At(file, 24), 22050u);
    EXPECT_EQ(std::string(file.begin() + 38, file.begin() + 42), "data");
    EXPECT_EQ(test::Le32At(file, 42), 1351680u);
    // An independent reader agrees.
    if (test::RunTool("command -v soxi")) {
        const std::string out = iFolder.Os("soxi.txt");
        ASSERT_EQ(std::system(("soxi -s '" + path + "' > '" + out + "' 2>/dev/null").c_str()), 0);
        const auto text = test::ReadAll(out);
        EXPECT_EQ(std::string(text.begin(), text.end()), "675840\n");
    }
}

} // namespace

namespace {

// SDL's own audio path, on its dummy driver (no sound card needed): the
// sound drains from SDL's queue in real time.
TEST(SdlAudioOutput, PlaysThroughTheQueueOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetAudioOutputBackend(platform::EAudioBackend::ESdl);
    platform::IAudioOutput* output = platform::CreateAudioOutput();
    platform::SetAudioOutputBackend(platform::EAudioBackend::ESink);
    if (!output) GTEST_SKIP() << "SDL could not open its dummy audio driver";
    ASSERT_EQ(output->Open({1, 22050, 16}), 0);
    const auto wav = test::WavImage(1, 22050, 16, 2205);  // 50 ms
    EXPECT_EQ(output->Play(wav.data() + 44, 2205), 0);
    EXPECT_TRUE(output->IsPlaying());
    EXPECT_TRUE(test::WaitFor([&] { return !output->IsPlaying(); }, 3000));
    EXPECT_EQ(output->QueuedMs(), 0);
    output->Play(wav.data() + 44, 2205);
    output->Reset();
    EXPECT_FALSE(output->IsPlaying());
    output->Close();
    delete output;
}

TEST(SoundRecorderStates, FailuresLeaveTheirState) {
    test::ScopedVirtualClock clock;
    test::TTempFolder folder;
    test::TScopedSink sink(folder.Os("capture.wav"));
    test::TFakeSoundEnvironment environment;
    environment.iRecording = 1;
    // An input that cannot be opened.
    platform::SetAudioInputFile(folder.Os("missing.wav").c_str());
    {
        std::unique_ptr<CSoundManager> m(CSoundManager::New(&environment, 1));
        Tbuf<256> target(folder.Sys("rec.wav").c_str());
        m->StartRecording(target);
        EXPECT_TRUE(test::WaitFor([&] { return m->Recorder()->State() == CSoundRecorder::EOpenFailed; }));
        EXPECT_EQ(m->IsRecording(), 0);
    }
    // A file that cannot be created.
    test::WriteAll(folder.Os("voice.wav"), test::WavImage(1, 22050, 16, 4410));
    platform::SetAudioInputFile(folder.Os("voice.wav").c_str());
    {
        std::unique_ptr<CSoundManager> m(CSoundManager::New(&environment, 1));
        Tbuf<256> target(folder.Sys("no/such/folder/rec.wav").c_str());
        m->StartRecording(target);
        EXPECT_TRUE(test::WaitFor([&] { return m->Recorder()->State() == CSoundRecorder::ECreateFileFailed; }));
        // A stop asked by the user ends a recording with what was gathered.
        Tbuf<256> good(folder.Sys("rec.wav").c_str());
        m->StartRecording(good);
        ASSERT_TRUE(test::WaitFor([&] { return m->IsRecording() == 1; }));
        clock->Advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        m->StopRecording();
        ASSERT_TRUE(test::WaitFor([&] { return m->IsRecordingFinished() == 1; }));
        EXPECT_EQ(test::Le32At(test::ReadAll(folder.Os("rec.wav")), 42), 4410u);
    }
    platform::SetAudioInputFile(nullptr);
}

} // namespace

namespace {

TEST(SoundManagerMemory, EveryAllocationFailureIsSurvived) {
    test::ScopedVirtualClock clock;
    test::TTempFolder folder;
    test::TScopedSink sink("");
    test::TFakeSoundEnvironment environment;
    environment.iVoice.Set(1, test::WavImage(1, 22050, 16, 441));
    // Fail the 1st, 2nd, ... allocation until a run makes fewer allocations
    // than the one that was to fail: nothing may crash or leak on the way.
    int32_t n = 1;
    for (; n <= 60; ++n) {
        const int64_t before = AllocationCount();
        int64_t used = 0;
        {
            test::ScopedAllocFailure failure(n);
            std::unique_ptr<CSoundManager> m(CSoundManager::New(&environment, 1));
            if (m && m->PlayPrompts(1, 0, 1, 0) >= 0) {
                test::Step(*m);
                m->Stop();
            }
            used = AllocationCount() - before;
        }
        if (used < n) break;
    }
    EXPECT_GT(n, 2);
    EXPECT_LE(n, 60);
}

TEST(SoundManagerMemory, QueueEntryFailureDropsTheRequest) {
    test::ScopedVirtualClock clock;
    test::TScopedSink sink("");
    test::TFakeSoundEnvironment environment;
    environment.iVoice.Set(1, test::WavImage(1, 22050, 16, 441));
    std::unique_ptr<CSoundManager> m(CSoundManager::New(&environment, 1));
    ASSERT_EQ(m->PlayPrompts(1, 0, 0, 0), 10);  // measures and caches the sample
    m->Stop();
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(m->PlayPrompts(1, 0, 0, 0), -1);
    }
    EXPECT_EQ(m->IsBusy(), 0);
    EXPECT_EQ(m->QueueLength(), 0);
}

} // namespace

}  // namespace sound_manager_test

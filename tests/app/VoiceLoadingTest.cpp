// The English voice that the build speaks, in a started environment: the
// voice of the default settings is loaded at start, and an announcement made
// of its samples plays them one after the other through the sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/voices/VoiceManager.h"
#include "device/sound/SoundImage.h"
#include "device/sound/SoundManager.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "tests/app/AppTestSupport.h"
#include "tests/device/sound/SoundTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace voice_loading_test {

using namespace apptest;

namespace {

// Index 37 of the voice table is voice 4, the English voice that the default
// settings name.
constexpr int32_t KDefaultVoiceIndex = 37;

// The decoded PCM of a voice sample, read from the pack without the sound
// manager's help.
std::vector<uint8_t> DecodedSample(const std::string& aPack, int32_t aSample) {
    std::unique_ptr<CResourceHandler> pack(CResourceHandler::NewL(Tptr(aPack.c_str()), 0, Tptr(""), nullptr));
    int32_t size = 0;
    const uint8_t* image = pack->GetRawItem(aSample, 0, size);
    EXPECT_NE(image, nullptr) << aSample;
    if (!image) return {};
    std::atomic<int32_t> counter{0};
    std::unique_ptr<CSoundData> sound(DecodeOggImage(&counter, image, size, 0));
    EXPECT_NE(sound, nullptr) << aSample;
    if (!sound) return {};
    return std::vector<uint8_t>(sound->iData, sound->iData + sound->iBytes);
}

// Root mean square and peak of 16-bit samples.
void Loudness(const uint8_t* aPcm, size_t aBytes, double& aRms, int& aPeak) {
    double sum = 0;
    aPeak = 0;
    const size_t count = aBytes / 2;
    for (size_t i = 0; i < count; ++i) {
        const int v = int16_t(uint16_t(aPcm[2 * i] | aPcm[2 * i + 1] << 8));
        sum += double(v) * v;
        aPeak = std::max(aPeak, std::abs(v));
    }
    aRms = count ? std::sqrt(sum / double(count)) : 0;
}

class VoiceLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        WritePacks(iBridge.iFolder.Os());
        std::filesystem::create_directories(iBridge.iFolder.Os("voices"));
        std::filesystem::copy_file(NAV_VOICE_PACK, iBridge.iFolder.Os("voices/data04.chk"));
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        ASSERT_NE(iEnvironment, nullptr);
    }
    TBridgeFixture iBridge;
    test::TScopedSink iSink{iBridge.iFolder.Os("played.wav")};
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(VoiceLoadingTest, StartLoadsTheDefaultVoiceAndAnAnnouncementPlaysItsSamplesInOrder) {
    CVoiceManager* voices = iEnvironment->GetVoiceManager();
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices->GetSelectedVoice(), KDefaultVoiceIndex);
    EXPECT_EQ(voices->GetLoadedVoiceIndex(), KDefaultVoiceIndex);
    ASSERT_EQ(voices->HasLoadedVoice(), 1);
    EXPECT_EQ(voices->GetVoiceInfo(KDefaultVoiceIndex).iNumber, 4);
    EXPECT_EQ(voices->GetVoiceInfo(KDefaultVoiceIndex).iLanguage, 2041);  // English

    // "After three hundred metres turn right, then turn left".
    const std::vector<int32_t> samples = {0, 5, 11, 13, 54, 56};
    CSoundManager* sound = iEnvironment->GetSoundManager();
    ASSERT_NE(sound, nullptr);
    // The settings' volume (70 % without a settings file) scales what plays:
    // at full volume the capture holds the samples unchanged.
    sound->SetVolumeLevel(100);
    std::vector<uint8_t> expected;
    int32_t totalMs = 0;
    for (int32_t sample : samples) {
        const int32_t duration = sound->PlayPrompts(sample, 0, 1, 0);
        ASSERT_GT(duration, 0) << sample;
        totalMs += duration;
        const std::vector<uint8_t> pcm = DecodedSample(NAV_VOICE_PACK, sample);
        // The duration the manager reports is that of the decoded samples.
        EXPECT_EQ(duration, SoundDurationMs(int64_t(pcm.size()), 1, 16, 22050)) << sample;
        expected.insert(expected.end(), pcm.begin(), pcm.end());
    }

    // The frames run on (each moves the clock by its pause); between them
    // the clock moves to the end of the sound that plays and no further
    // until the player's thread has handed the next one over, which is given
    // a moment of real time for it (the frames would otherwise outrun it).
    const std::string played = iBridge.iFolder.Os("played.wav");
    uint32_t seen = 0;
    int64_t end = TickCountMs();
    for (int32_t frame = 0; frame < 20000; ++frame) {
        iBridge->RunFrame();
        const uint32_t bytes = test::CapturedDataBytes(played);
        if (bytes > seen) {
            // Queued behind what still plays, or starting now.
            end = std::max(end, TickCountMs()) + (int64_t(bytes - seen) * 1000 + 44099) / 44100;  // mono, 16 bits, 22,050 Hz
            seen = bytes;
        }
        if (TickCountMs() < end) iBridge.iClock->Advance(std::min<int64_t>(10, end - TickCountMs()));
        else if (!sound->IsBusy() && !sound->IsPlaying()) break;
        else iBridge.iClock->Advance(1);  // past the output's own rounding of each sound to whole milliseconds
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The capture is the speaker from the sink's start: silence, then the
    // samples back to back, in the order they were asked for, as 22,050 Hz
    // mono 16-bit (the expected ones, too, from their first sound on).
    const std::vector<uint8_t> all = test::ReadAll(played);
    ASSERT_GE(all.size(), 44u);
    const std::vector<uint8_t> heard = test::FromFirstSound(expected);
    const std::vector<uint8_t> captured = test::FromFirstSound(all, 44);
    ASSERT_EQ(captured.size(), heard.size());
    EXPECT_EQ(all[22], 1);
    EXPECT_EQ(test::Le32At(all, 24), 22050u);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), captured.begin()));
    const double seconds = double(expected.size()) / (2 * 22050);
    EXPECT_NEAR(seconds * 1000, totalMs, samples.size());
    EXPECT_GT(seconds, 2.0);
    EXPECT_LT(seconds, 8.0);

    // Speech throughout: every sample's stretch of the capture is loud.
    size_t at = 0;
    const size_t lead = expected.size() - heard.size();
    for (int32_t sample : samples) {
        const size_t bytes = DecodedSample(NAV_VOICE_PACK, sample).size();
        double rms = 0;
        int peak = 0;
        // (the first sample's leading silence is not in the capture's sound)
        Loudness(&captured[at == 0 ? 0 : at - lead], at == 0 ? bytes - lead : bytes, rms, peak);
        EXPECT_GT(rms, 600) << "sample " << sample;
        EXPECT_GT(peak, 4000) << "sample " << sample;
        at += bytes;
    }
}

TEST(VoiceLoadingWithoutVoice, NoPackLeavesTheVoiceUnloadedAndPromptsRefused) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    CVoiceManager* voices = environment->GetVoiceManager();
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices->HasLoadedVoice(), 0);
    EXPECT_EQ(voices->IsVoiceOutputAvailable(), 0);
    EXPECT_EQ(environment->GetSoundManager()->PlayPrompts(13, 0, 1, 0), -1);
}

} // namespace

}  // namespace voice_loading_test

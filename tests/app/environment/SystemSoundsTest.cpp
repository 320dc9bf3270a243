// The system's sounds in the demo data's main pack: every sound of the
// environment's table (both columns of it) and the screenshot's shutter
// plays through the sound manager, and what the player receives is heard:
// measured as its level, not only its length.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/environment/EnvironmentSoundPacks.h"
#include "app/environment/EnvironmentUnits.h"
#include "device/sound/SoundImage.h"
#include "device/sound/SoundManager.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "platform/Audio.h"
#include "tests/device/sound/SoundTestSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"

namespace {

class TUnitsContext : public MEnvironmentUnitsContext {
public:
    explicit TUnitsContext(int32_t aModel) : iModel(aModel) {}
    int32_t IsMetric() override { return 1; }
    int32_t SettingsWord(int32_t) override { return 0; }
    int32_t SelectedVoice() override { return 4; }
    int32_t CurrentRoutePlanningMode() override { return -1; }
    int32_t HasGpsTracker() override { return 0; }
    int32_t HasValidFix() override { return 0; }
    int32_t GpsSpeedKmh() override { return 0; }
    int32_t ModelId() override { return iModel; }
    const char* LanguageText(int32_t) override { return ""; }
    void DeviceName(Tdes&) override {}
    int32_t ClientIdFeature() override { return 0; }
    bool ScreenSize(int32_t&, int32_t&) override { return false; }
    int32_t iModel;
};

struct TMainPackSounds : MSoundEnvironment {
    MSoundPack* MainSoundPack() override { return iMain; }
    MSoundPack* VoiceSoundPack() override { return nullptr; }
    int32_t IsFeatureEnabled(int32_t) override { return 0; }
    MSoundPack* iMain = nullptr;
};

// Root mean square and peak of 16-bit mono samples, in full-scale units.
void Level(const uint8_t* aPcm, int32_t aBytes, double& aRms, double& aPeak) {
    double sum = 0;
    aPeak = 0;
    const int32_t n = aBytes / 2;
    for (int32_t i = 0; i < n; ++i) {
        const double v = int16_t(aPcm[2 * i] | aPcm[2 * i + 1] << 8) / 32768.0;
        sum += v * v;
        aPeak = std::max(aPeak, std::abs(v));
    }
    aRms = n > 0 ? std::sqrt(sum / n) : 0;
}

TEST(SystemSounds, EverySoundOfTheTableAndTheShutterPlaysAudibly) {
    const std::string path = std::string(NAV_DEMO_DATA_DIR) + "data.chk";
    Tbuf<512> name(path.c_str()), key;
    std::unique_ptr<CResourceHandler> pack(CResourceHandler::NewL(name, 0, key, nullptr));
    ASSERT_TRUE(pack);
    std::unique_ptr<CResourcePackSounds> sounds(CResourcePackSounds::New(pack.get()));
    ASSERT_TRUE(sounds);

    // Every id of the table on an ordinary model and on models 9 and 20.
    std::set<int32_t> ids = {-129};
    std::map<int32_t, std::string> names;
    for (int32_t model : {29, 20}) {
        TUnitsContext context(model);
        CEnvironmentUnits units(context);
        for (int32_t i = 0; i < CEnvironmentUnits::KSoundCount; ++i) {
            ids.insert(units.GetSoundId(i));
            names[units.GetSoundId(i)] = units.GetSoundName(i);
        }
    }
    ASSERT_EQ(ids.size(), 53u);

    test::ScopedVirtualClock clock;
    test::TTempFolder folder;
    const std::string capture = folder.Os("played.wav");
    test::TScopedSink sink(capture);
    TMainPackSounds environment;
    environment.iMain = sounds.get();
    std::unique_ptr<CSoundManager> manager(CSoundManager::New(&environment, 1));
    ASSERT_TRUE(manager);
    for (int32_t id : ids) {
        const bool silence = names[id] == "Silence";
        SCOPED_TRACE(std::to_string(id) + " " + names[id]);
        // The image as the pack holds it, decoded as the manager decodes it
        // for the player.
        int32_t size = 0;
        const uint8_t* image = sounds->ItemImage(-id, size);
        ASSERT_NE(image, nullptr);
        std::atomic<int32_t> counter{0};
        std::unique_ptr<CSoundData> pcm(ParseWavImage(&counter, image, size));
        ASSERT_TRUE(pcm);
        EXPECT_EQ(pcm->iChannels, 1);
        EXPECT_EQ(pcm->iBitsPerSample, 16);
        double rms = 0, peak = 0;
        Level(pcm->iData, pcm->iBytes, rms, peak);
        if (silence) {
            EXPECT_EQ(peak, 0.0);
        } else {
            // Heard (above -32 dB full scale) and never clipped.
            EXPECT_GT(rms, 0.025) << rms;
            EXPECT_LT(peak, 0.99) << peak;
        }
        // The manager takes it, with its length.
        const int32_t duration = manager->PlayPrompts(id, 0, 1, 0);
        EXPECT_GE(duration, 100);
        EXPECT_LE(duration, 1500);
        manager->Stop();
    }

    // A bell, a warning and the shutter played to the end: the player
    // receives them whole, as loud as they were made.
    uint32_t played = 0;
    for (int32_t id : {-76, -88, -129}) {
        SCOPED_TRACE(id);
        int32_t size = 0;
        const uint8_t* image = sounds->ItemImage(-id, size);
        TSoundInfo info;
        ASSERT_EQ(GetWavImageInfo(image, size, info), 0);
        const int32_t duration = manager->PlayPrompts(id, 0, 1, 0);
        test::Step(*manager);
        played += uint32_t(info.iPcmBytes);
        ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(capture) == played; }));
        clock->Advance(duration + 10);
        ASSERT_TRUE(test::WaitFor([&] { return manager->IsPlaying() == 0; }));
        const std::vector<uint8_t> all = test::ReadAll(capture);
        double rms = 0, peak = 0;
        Level(all.data() + 44 + (played - uint32_t(info.iPcmBytes)), info.iPcmBytes, rms, peak);
        EXPECT_GT(rms, 0.025) << rms;
    }
}

} // namespace

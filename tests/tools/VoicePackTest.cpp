// The voice packs that voicegen speaks for the build, read back as the system
// reads them, and the generator's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/voices/VoiceManager.h"
#include "device/sound/SoundImage.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "tests/device/DeviceTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace voice_pack_test {

namespace {

std::unique_ptr<CResourceHandler> OpenPack(const char* aPath) {
    CResourceHandler* pack = nullptr;
    EXPECT_EQ(Trap([&] { pack = CResourceHandler::NewL(Tptr(aPath), 0, Tptr(""), nullptr); }), 0) << aPath;
    return std::unique_ptr<CResourceHandler>(pack);
}

// A command's standard output.
std::string Output(const std::string& aCommand) {
    std::string out;
    if (FILE* pipe = popen(aCommand.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

int32_t DurationOf(CResourceHandler& aPack, int32_t aSample) {
    int32_t size = 0;
    const uint8_t* image = aPack.GetRawItem(aSample, 0, size);
    if (!image) return -1;
    int32_t bytes = 0;
    return GetImageInfo(image, size, &bytes);
}

TEST(VoicePacks, LayoutReadBack) {
    for (const char* path : {NAV_VOICE_PACK, NAV_IMPERIAL_VOICE_PACK}) {
        auto pack = OpenPack(path);
        ASSERT_NE(pack, nullptr);
        // Sample n is raw item 0 of group n; nothing else is in the pack.
        ASSERT_EQ(pack->GroupCount(), 62) << path;
        for (int32_t sample = 0; sample < 62; ++sample) {
            ASSERT_EQ(pack->LoadGroup(sample), 0) << path << " " << sample;
            EXPECT_EQ(pack->ItemCount(sample), 1) << sample;
            int32_t size = 0;
            const uint8_t* image = pack->GetRawItem(sample, 0, size);
            ASSERT_NE(image, nullptr) << sample;
            EXPECT_EQ(SoundImageKind(image, size), ESoundImageOgg) << sample;
            TSoundInfo info;
            ASSERT_EQ(GetOggImageInfo(image, size, info), 0) << sample;
            EXPECT_EQ(info.iChannels, 1);
            EXPECT_EQ(info.iSampleRate, 22050);
            // A word at least, a sentence at most; samples 59 to 61 must not
            // be taken for empty ones.
            const int32_t ms = DurationOf(*pack, sample);
            EXPECT_GT(ms, 150) << path << " " << sample;
            EXPECT_LT(ms, 4000) << path << " " << sample;
            EXPECT_GE(info.iPcmBytes, 1024) << sample;
        }
    }
    // The two kinds of voice say distances differently: "fifty" against
    // "after 150 feet", while "three hundred" is a number in both.
    auto metric = OpenPack(NAV_VOICE_PACK), imperial = OpenPack(NAV_IMPERIAL_VOICE_PACK);
    for (int32_t sample : {1, 2, 3, 4, 6, 10}) {
        EXPECT_GT(DurationOf(*imperial, sample), DurationOf(*metric, sample) + 300) << sample;
    }
    EXPECT_LT(DurationOf(*imperial, 5), DurationOf(*metric, 5) + 300);
}

// The decoded length of a sample against sox's own reading of the WAV that
// was encoded into it (Vorbis keeps the sample count).
TEST(VoicePacks, DurationsAgreeWithSox) {
    auto pack = OpenPack(NAV_VOICE_PACK);
    ASSERT_NE(pack, nullptr);
    for (int32_t sample : {0, 13, 55}) {
        char name[16];
        std::snprintf(name, sizeof(name), "/s%02d.wav", int(sample));
        const std::string wav = std::string(NAV_VOICE_WORK) + "/metric" + name;
        const std::string samples = Output("soxi -s '" + wav + "'");
        ASSERT_FALSE(samples.empty()) << "soxi (sox) is needed; " << wav;
        int32_t size = 0;
        const uint8_t* image = pack->GetRawItem(sample, 0, size);
        TSoundInfo info;
        ASSERT_EQ(GetOggImageInfo(image, size, info), 0);
        EXPECT_EQ(info.iPcmBytes, 2 * std::stol(samples)) << sample;
    }
}

class VoicePackInfoTest : public test::DeviceTest {};

// The feet-and-miles voice is voice 110, whose info file names it.
TEST_F(VoicePackInfoTest, InfoFileReadByTheVoiceManager) {
    std::filesystem::create_directories(Base() + "voices");
    const std::filesystem::path pack(NAV_IMPERIAL_VOICE_PACK);
    std::filesystem::copy_file(pack, Base() + "voices/data110.chk");
    std::filesystem::copy_file(std::filesystem::path(pack).replace_extension(".vif"), Base() + "voices/data110.vif");
    CFileExistsCache::Instance().Clear();
    struct THost : MVoiceManagerHost {
        int32_t SettingsWord(int32_t) override { return 0; }
        void SetSettingsWord(int32_t, int32_t) override {}
        void SettingsText(int32_t, Tdes& aOut) override { aOut.SetLength(0); }
        int32_t IsFeatureEnabled(int32_t) override { return 0; }
        CResourceHandler* LoadedVoicePack() override { return nullptr; }
        void SetLoadedVoicePack(CResourceHandler* aPack) override { delete aPack; }
    } host;
    CVoiceManager voices(host);
    const int32_t index = 143 + 110 - 61;
    ASSERT_EQ(voices.IsVoiceAvailable(index), 1);
    const TVoiceInfo info = voices.GetVoiceInfo(index);
    EXPECT_EQ(info.iNumber, 110);
    EXPECT_STREQ(info.iName, "English (feet and miles)");
    EXPECT_EQ(info.iGender, 2);
    EXPECT_EQ(info.iLanguage, 2043);  // American English
    CFileExistsCache::Instance().Clear();
}

TEST(VoiceGenerator, RefusesABadPhraseTable) {
    struct TCase {
        const char* iWhy;
        int iDropped;        // the sample whose line is left out, or -1
        const char* iAdded;  // a line added at the end
        const char* iError;
    };
    const TCase cases[] = {
        {"a sample missing", 1, "", "no phrase for sample 1"},
        {"a sample too many", -1, "62\textra\t=\n", "samples beyond 0-61: 62"},
        {"a format for a phrase", 0, "0\t@StrSayAfterMeters\t=\n", "is a format, not a phrase"},
        {"a string without text", 0, "0\t@StrNoSuchString\t=\n", "no text for StrNoSuchString"},
        {"one column", 0, "0\tafter\n", "expected sample<TAB>metric<TAB>imperial"},
    };
    // A folder of its own: test runs of other build trees may run at the same time.
    const test::TTempFolder scratch;
    const std::string folder = scratch.Os();
    for (const TCase& c : cases) {
        std::string table;
        for (int i = 0; i < 62; ++i) {
            if (i != c.iDropped) table += std::to_string(i) + "\tword\t=\n";
        }
        std::ofstream(folder + "/phrases.txt") << table << c.iAdded;
        const std::string output = folder + "/data04.chk";
        const std::string command = "python3 '" + std::string(NAV_VOICEGEN) + "' --phrases '" + folder +
                                    "/phrases.txt' --texts '" + NAV_ENGLISH_TEXTS + "' --variant metric --packwriter '" +
                                    NAV_PACKWRITER + "' --work '" + folder + "/work' --output '" + output + "' 2>&1";
        const std::string errors = Output(command);
        EXPECT_NE(errors.find(c.iError), std::string::npos) << c.iWhy << ": " << errors;
        EXPECT_FALSE(std::filesystem::exists(output)) << c.iWhy;
    }
}

} // namespace

}  // namespace voice_pack_test

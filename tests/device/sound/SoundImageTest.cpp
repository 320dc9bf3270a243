/*
 * Feeds WAV and Ogg images from memory to the functions that recognise, measure and decode them.
 * Good images must give the right duration, size and samples; damaged ones must be refused without
 * a sound object. A shared counter follows the memory held by decoded sounds: parsing raises it,
 * deleting the sound brings it back to 0, and a refused image leaves it alone.
 */
#include <gtest/gtest.h>

#include "device/sound/SoundImage.h"
#include "tests/device/sound/SoundTestSupport.h"

namespace {

using test::WavImage;

TEST(SoundImage, KindByMagic) {
    const auto wav = WavImage(1, 22050, 16, 10);
    EXPECT_EQ(SoundImageKind(wav.data(), int32_t(wav.size())), ESoundImageWav);
    // A WAV is known by "RIFF", a size and "WAVE", 12 bytes together, so 11 are too few. The Ogg
    // magic needs just 4.
    EXPECT_EQ(SoundImageKind(wav.data(), 11), ESoundImageUnknown);
    const uint8_t ogg[] = {'O', 'g', 'g', 'S'};
    EXPECT_EQ(SoundImageKind(ogg, 4), ESoundImageOgg);
    EXPECT_EQ(SoundImageKind(ogg, 3), ESoundImageUnknown);
    EXPECT_EQ(SoundImageKind(nullptr, 100), ESoundImageUnknown);
}

TEST(SoundImage, WavDurationFromFormat) {
    struct {
        int iChannels, iRate, iBits;
        uint32_t iBytes;
        int32_t iMs;
    } cases[] = {
        {2, 22050, 16, 88200, 1000}, {1, 22050, 16, 88200, 2000}, {1, 8000, 8, 4000, 500}, {1, 44100, 16, 0, 0},
    };
    for (const auto& c : cases) {
        const auto wav = WavImage(c.iChannels, c.iRate, c.iBits, c.iBytes);
        int32_t bytes = -1;
        EXPECT_EQ(GetImageInfo(wav.data(), int32_t(wav.size()), &bytes), c.iMs);
        EXPECT_EQ(bytes, int32_t(c.iBytes));
    }
}

TEST(SoundImage, BadWavImagesAreRefused) {
    // Both the measuring and the parsing function must refuse the image, since either may be the
    // first to see it.
    auto check = [](std::vector<uint8_t> aImage, const char* aWhy) {
        TSoundInfo info;
        EXPECT_EQ(GetWavImageInfo(aImage.data(), int32_t(aImage.size()), info), -1) << aWhy;
        std::atomic<int32_t> counter{0};
        EXPECT_EQ(ParseWavImage(&counter, aImage.data(), int32_t(aImage.size())), nullptr) << aWhy;
        EXPECT_EQ(counter.load(), 0);
    };
    auto wav = WavImage(1, 22050, 16, 100);
    // Each case starts again from the good image, so it has one fault only. The offsets are those
    // of the plain 44-byte header: format 20, channels 22, rate 24, bits 34, data tag 36, data
    // size 40.
    auto bad = wav;
    test::PutLe(bad, 20, 3, 2);
    check(bad, "not PCM");
    bad = wav;
    test::PutLe(bad, 22, 3, 2);
    check(bad, "three channels");
    bad = wav;
    test::PutLe(bad, 24, 0, 4);
    check(bad, "rate 0");
    bad = wav;
    test::PutLe(bad, 34, 0, 2);
    check(bad, "0 bits");
    bad = wav;
    test::PutLe(bad, 40, 101, 4);
    check(bad, "data beyond the image");
    bad = wav;
    // Added to the 44 bytes of header in 32 bits this gives 28, which would pass a check of offset
    // plus size against the image's 144 bytes.
    test::PutLe(bad, 40, 0xFFFFFFF0u, 4);
    check(bad, "data size that wraps around in 32 bits");
    bad = wav;
    std::memcpy(&bad[36], "dat!", 4);
    check(bad, "no data tag");
    check(std::vector<uint8_t>(wav.begin(), wav.begin() + 43), "43 bytes");
}

TEST(SoundImage, WavSamplesComeFromBehindTheDataTag) {
    // A LIST chunk between "fmt " and "data": its bytes are not samples.
    auto wav = WavImage(1, 22050, 16, 8, 0x55);
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    // The 12 bytes move the data tag from 36 to 48 and the samples from 44 to 56. A parser that
    // read from the fixed offset 44 would return other bytes than 0x55.
    wav.insert(wav.begin() + 36, list.begin(), list.end());
    std::atomic<int32_t> counter{0};
    CSoundData* sound = ParseWavImage(&counter, wav.data(), int32_t(wav.size()));
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->iBytes, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sound->iData[i], 0x55);
    EXPECT_EQ(counter.load(), 8);
    // The caller owns the sound. Its destruction lowers the counter, so the counter has to outlive
    // it.
    delete sound;
    EXPECT_EQ(counter.load(), 0);
}

TEST(SoundImage, OggDecodesToTheAnnouncedLength) {
    test::TTempFolder folder;
    const auto ogg = test::OggFromWav(folder, WavImage(1, 22050, 16, 44100), "second");
    ASSERT_FALSE(ogg.empty());
    int32_t bytes = 0;
    EXPECT_EQ(GetImageInfo(ogg.data(), int32_t(ogg.size()), &bytes), 1000);
    EXPECT_EQ(bytes, 44100);
    std::atomic<int32_t> counter{0};
    CSoundData* sound = DecodeOggImage(&counter, ogg.data(), int32_t(ogg.size()), 16);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->iBytes, 44100);
    EXPECT_EQ(sound->iChannels, 1);
    EXPECT_EQ(sound->iSampleRate, 22050);
    EXPECT_EQ(sound->iBitsPerSample, 16);
    // 16 more than the sound's own bytes, while the WAV sound above counted its samples alone.
    EXPECT_EQ(counter.load(), 44116);
    delete sound;
    // A cut stream fails cleanly.
    EXPECT_EQ(GetImageInfo(ogg.data(), 60, &bytes), -1);
}

} // namespace

// The sound sink's capture as the speaker on the clock: a second of capture
// for each second from the sink's start, the sounds where they played and
// silence between, a pause as silence, a stopped sound cut where it stopped,
// the player's hand-over between two sounds left out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "tests/device/sound/SoundTestSupport.h"
#include "tests/support/Harness.h"

namespace {

constexpr double KBytesPerMs = 44.1;  // 22,050 Hz mono, 16 bits

std::vector<uint8_t> Tone(int32_t aMs, uint8_t aFill) { return std::vector<uint8_t>(size_t(aMs) * 441 / 10 & ~size_t(1), aFill); }

// What the capture holds from aFromMs to aToMs: the one byte value of that
// stretch, or -1 when it holds more than one.
int32_t Stretch(const std::vector<uint8_t>& aPcm, int32_t aFromMs, int32_t aToMs) {
    const size_t from = size_t(aFromMs) * 441 / 10 & ~size_t(1), to = size_t(aToMs) * 441 / 10 & ~size_t(1);
    if (to > aPcm.size() || from >= to) return -2;
    for (size_t i = from; i < to; ++i)
        if (aPcm[i] != aPcm[from]) return -1;
    return aPcm[from];
}

} // namespace

TEST(SinkCapture, TheSpeakerSecondBySecond) {
    test::ScopedVirtualClock clock(5000);
    test::TTempFolder folder;
    const std::string path = folder.Os("capture.wav");
    test::TScopedSink sink(path);
    std::unique_ptr<platform::IAudioOutput> output(platform::CreateAudioOutput());
    ASSERT_TRUE(output);
    ASSERT_EQ(output->Open({1, 22050, 16}), 0);
    clock->Advance(1000);
    const auto a = Tone(500, 0x11), b = Tone(100, 0x22), c = Tone(200, 0x33);
    ASSERT_EQ(output->Play(a.data(), int32_t(a.size())), 0);  // 1.0 to 1.5 s
    clock->Advance(300);
    output->SetPaused(true);  // at 1.3 s, 0.2 s of it left
    clock->Advance(1000);
    output->SetPaused(false);  // plays on from 2.3 to 2.5 s
    EXPECT_EQ(output->QueuedMs(), 200);
    clock->Advance(400);
    // Handed over 0.2 s after the end of the one before: it follows directly.
    ASSERT_EQ(output->Play(b.data(), int32_t(b.size())), 0);
    clock->Advance(1300);
    ASSERT_EQ(output->Play(c.data(), int32_t(c.size())), 0);  // at 4.0 s: the silence catches up with the clock
    clock->Advance(100);
    output->Reset();  // stopped at 4.1 s
    clock->Advance(900);
    output.reset();  // the end, at 5.0 s

    const std::vector<uint8_t> wav = test::ReadAll(path);
    ASSERT_GE(wav.size(), 44u);
    const std::vector<uint8_t> pcm(wav.begin() + 44, wav.end());
    EXPECT_NEAR(double(pcm.size()) / KBytesPerMs, 5000, 2) << "a second of capture for each second";
    EXPECT_EQ(test::Le32At(wav, 40), uint32_t(pcm.size()));
    const struct { int32_t iFrom, iTo, iValue; } stretches[] = {
        {0, 999, 0},        // before the first sound
        {1001, 1299, 0x11}, // until the pause
        {1301, 2299, 0},    // the pause
        {2301, 2499, 0x11}, // the rest of the sound
        {2501, 2599, 0x22}, // the next, handed over
        {2601, 3999, 0},
        {4001, 4099, 0x33}, // cut where it stopped
        {4101, 4999, 0},
    };
    for (const auto& s : stretches) EXPECT_EQ(Stretch(pcm, s.iFrom, s.iTo), s.iValue) << s.iFrom << " to " << s.iTo << " ms";
}

// A sound handed over later than it was asked for (the player's thread
// wakes late while the virtual clock runs on) is heard from the moment it
// was asked for, or right after the one before it; the sound card's outputs
// take the moment as a plain hand-over.
TEST(SinkCapture, ASoundIsHeardFromTheMomentItWasAskedFor) {
    test::ScopedVirtualClock clock(5000);
    test::TTempFolder folder;
    const std::string path = folder.Os("capture.wav");
    test::TScopedSink sink(path);
    std::unique_ptr<platform::IAudioOutput> output(platform::CreateAudioOutput());
    ASSERT_TRUE(output);
    ASSERT_EQ(output->Open({1, 22050, 16}), 0);
    const auto a = Tone(500, 0x11), b = Tone(300, 0x22), c = Tone(200, 0x33);
    clock->Advance(3000);
    // Asked for at 1.0 s, handed over at 3.0 s: heard from 1.0 to 1.5 s.
    ASSERT_EQ(output->PlayAskedAt(a.data(), int32_t(a.size()), 1000 + 5000), 0);
    EXPECT_FALSE(output->IsPlaying()) << "it has played by now";
    // Asked for at 1.2 s, while the first played: right after it.
    ASSERT_EQ(output->PlayAskedAt(b.data(), int32_t(b.size()), 1200 + 5000), 0);
    // Asked for after now (a clock of another start): at once.
    ASSERT_EQ(output->PlayAskedAt(c.data(), int32_t(c.size()), 9000 + 5000), 0);
    EXPECT_TRUE(output->IsPlaying());
    clock->Advance(1000);
    output.reset();  // the end, at 4.0 s

    const std::vector<uint8_t> wav = test::ReadAll(path);
    ASSERT_GE(wav.size(), 44u);
    const std::vector<uint8_t> pcm(wav.begin() + 44, wav.end());
    EXPECT_NEAR(double(pcm.size()) / KBytesPerMs, 4000, 2);
    const struct { int32_t iFrom, iTo, iValue; } stretches[] = {
        {0, 999, 0},
        {1001, 1499, 0x11},
        {1501, 1799, 0x22},
        {1801, 2999, 0},
        {3001, 3199, 0x33},
        {3201, 3999, 0},
    };
    for (const auto& s : stretches) EXPECT_EQ(Stretch(pcm, s.iFrom, s.iTo), s.iValue) << s.iFrom << " to " << s.iTo << " ms";
}

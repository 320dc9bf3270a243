/*
 * Plays a generated two-second MP3 into a capture file and follows position, pause and stop on a
 * virtual clock. A worker decodes ahead of the output, so the test waits in real time for the
 * captured bytes or the position to catch up after each move of the clock. The fixture is made
 * with the sox and lame tools, and the test fails if either does not run.
 */
#include <gtest/gtest.h>

#include "device/sound/Mp3Manager.h"
#include "tests/device/sound/SoundTestSupport.h"
#include "tests/support/Harness.h"

namespace {

TEST(Mp3Manager, PlaysPausesAndStops) {
    test::ScopedVirtualClock clock;
    test::TTempFolder folder;
    test::TScopedSink sink(folder.Os("capture.wav"));
    const std::string wav = folder.Os("tone.wav"), mp3 = folder.Os("tone.mp3");
    ASSERT_TRUE(test::RunTool("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 2 sine 440"));
    ASSERT_TRUE(test::RunTool("lame --quiet '" + wav + "' '" + mp3 + "'")) << "lame is needed for the MP3 fixture";

    CWindowsMp3Manager manager;
    Tbuf<256> missing(folder.Sys("none.mp3").c_str());
    EXPECT_EQ(manager.Play(missing, 1), -1);
    EXPECT_EQ(manager.ProgressPercent(), 0);
    // With nothing loaded there is nothing to pause, and the call reports -1.
    EXPECT_EQ(manager.TogglePause(), -1);

    Tbuf<256> path(folder.Sys("tone.mp3").c_str());
    ASSERT_EQ(manager.Play(path, 1), 0);
    EXPECT_EQ(manager.IsPlaying(), 1);
    // MP3 holds whole frames of 1,152 samples, about 26 ms each at 44,100 Hz, and the encoder pads
    // the sound, so the length is not exactly 2,000.
    EXPECT_NEAR(manager.Length(), 2000, 60);
    // The worker keeps half a second decoded ahead of the output.
    ASSERT_TRUE(test::WaitFor([&] { return test::CapturedDataBytes(folder.Os("capture.wav")) >= 88200; }));
    // Half a second is already in the capture, yet the position follows the clock, which has not
    // moved.
    EXPECT_EQ(manager.Position(), 0);
    // Time moves in steps no longer than the lead, as on a running output.
    for (int step = 1; step <= 4; ++step) {
        clock->Advance(250);
        ASSERT_TRUE(test::WaitFor([&] { return manager.Position() >= 250 * step - 20; })) << step;
        // ...and the worker has refilled its lead before time moves on.
        ASSERT_TRUE(test::WaitFor([&] {
            // 44,100 Hz stereo at 16 bits is 176,400 bytes a second. After the first step that
            // asks for 750 ms, or 132,300 bytes.
            return test::CapturedDataBytes(folder.Os("capture.wav")) >= uint32_t(176400 * (250 * step + 500) / 1000);
        }));
    }
    // About 1,000 of 2,000 ms have played; the range allows for the padded length and the 20 ms of
    // slack in the position.
    EXPECT_TRUE(test::WaitFor([&] { return manager.ProgressPercent() >= 47 && manager.ProgressPercent() <= 52; }))
        << manager.Position() << " of " << manager.Length();
    EXPECT_EQ(manager.TogglePause(), 0);
    EXPECT_EQ(manager.IsPaused(), 1);
    const int32_t paused = manager.Position();
    clock->Advance(500);
    EXPECT_EQ(manager.Position(), paused);
    EXPECT_EQ(manager.TogglePause(), 0);
    EXPECT_EQ(manager.IsPaused(), 0);
    EXPECT_EQ(manager.IsPlaying(), 1);
    EXPECT_EQ(manager.SetVolume(50), 0);
    EXPECT_EQ(manager.Stop(), 0);
    EXPECT_EQ(manager.ProgressPercent(), 0);
    EXPECT_EQ(manager.Length(), -1);
    // The name outlives Stop, unlike the length and the progress.
    EXPECT_EQ(manager.Name().Length(), 11);
}

} // namespace

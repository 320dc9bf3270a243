/*
 * Runs the stopwatch and the random functions against a virtual clock, so elapsed time changes
 * just when a test moves the tick. The stopwatch tests follow one reading through pauses, offsets
 * and a tick that jumps back. The random tests check one known sequence, then ranges over many
 * draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/time/Random.h"
#include "foundation/time/StopWatch.h"
#include "tests/support/Harness.h"

TEST(StopWatch, RunsPausesAndStops) {
    test::ScopedVirtualClock time(10000);
    TStopWatch watch;
    EXPECT_EQ(watch.IsRunning(), 0);
    EXPECT_EQ(watch.ElapsedMs(), 0u);
    watch.Start();
    time->Advance(2500);
    EXPECT_EQ(watch.ElapsedMs(), 2500u);
    // Whole seconds are cut off, not rounded: 2500 ms reads 2.
    EXPECT_EQ(watch.ElapsedSeconds(), 2u);
    watch.Pause();
    time->Advance(5000);
    EXPECT_EQ(watch.ElapsedMs(), 2500u) << "a paused watch holds its reading";
    EXPECT_EQ(watch.IsRunning(), 1) << "and still counts as running";
    watch.Stop();
    EXPECT_EQ(watch.ElapsedMs(), 0u);
}

TEST(StopWatch, OffsetsShiftTheReadingButNeverBelowZero) {
    test::ScopedVirtualClock time(10000);
    TStopWatch ahead, behind;
    // The offset is subtracted from the time since Start. With -5000 the watch reads 5000 at once;
    // with 5000 it stays at 0 until 5000 ms have passed, then reads 700 after 5700.
    ahead.StartWithOffset(-5000);
    behind.StartWithOffset(5000);
    EXPECT_EQ(ahead.ElapsedMs(), 5000u);
    EXPECT_EQ(behind.ElapsedMs(), 0u);
    time->Advance(4999);
    EXPECT_EQ(behind.ElapsedMs(), 0u);
    time->Advance(1);
    EXPECT_EQ(behind.ElapsedMs(), 0u);
    time->Advance(700);
    EXPECT_EQ(behind.ElapsedMs(), 700u);
    EXPECT_EQ(ahead.ElapsedMs(), 10700u);
    // A tick counter that restarted below the start reads a whole day.
    time->Set(500);
    // Tick 500 lies below the start at 10000, so 86400000 ms stands in for the elapsed time, and
    // the offset is still applied to it.
    EXPECT_EQ(behind.ElapsedMs(), 86400000u - 5000u);
    EXPECT_EQ(ahead.ElapsedMs(), 86400000u + 5000u);
}

TEST(Random, TheGeneratorGivesFifteenBitValues) {
    // Seeding comes directly before the three draws, since any draw in between would shift the
    // sequence.
    SeedRandom(1);
    EXPECT_EQ(Random(), 41);  // the classic sequence: 41, 18467, 6334
    EXPECT_EQ(Random(), 18467);
    EXPECT_EQ(Random(), 6334);
    test::ScopedVirtualClock time(123456);
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 2000; ++i) {
        const int32_t v = RandomNumber();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        seen.insert(v);
        // The tick moves after every third draw, so later draws come in groups of three within one
        // tick and can't differ through the clock alone.
        if (i % 3 == 0) time->Advance(1);
    }
    EXPECT_GT(seen.size(), 1000u) << "values change from call to call, within one tick too";
}

TEST(Random, BelowAndInRange) {
    test::ScopedVirtualClock time(777);
    bool high = false;
    for (int32_t i = 0; i < 500; ++i) {
        const uint32_t eight = RandomBelow(8);
        ASSERT_LT(eight, 8u);
        ASSERT_LT(RandomBelow(10), 10u);
        ASSERT_LE(RandomBelow(0), 32767u) << "0 masks nothing";
        // Remembers whether a limit of 0 ever gave more than 7, which the upper bound check alone
        // wouldn't show.
        high = high || RandomBelow(0) > 7;
        ASSERT_EQ(RandomInRange(5, 5), 5);
        const int32_t r = RandomInRange(-3, 3);
        ASSERT_GE(r, -3);
        ASSERT_LE(r, 3);
        // The span from INT32_MIN to INT32_MAX doesn't fit in an int32_t. The result isn't checked
        // because any int32_t is within the range.
        RandomInRange(INT32_MIN, INT32_MAX);  // the full range must not overflow
    }
    EXPECT_TRUE(high);
}

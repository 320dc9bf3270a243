/*
 * Checks sunrise, sunset and the daylight answer for fixed dates and places. Each query gives a
 * UTC date and time with a position; the object works out the two crossings, keeps them, and
 * compares the time with them. Sunrise and sunset are minutes of the UTC day, and where the sun
 * does not cross the horizon the status says so and the answer is still given.
 */
#include "device/services/SunPosition.h"

#include <gtest/gtest.h>

namespace {

TEST(SunPosition, SunriseAndSunsetOn21June2013) {
    struct Case { float lat; float lon; int32_t sunrise; int32_t sunset; };
    // In minutes of the day, 199 is 3:19 and 1203 is 20:03. At longitude 170 sunrise is 979
    // (16:19) and sunset 543 (9:03), so sunrise may be the larger number.
    for (Case c : {Case{52, 5, 199, 1203}, Case{52, 170, 979, 543}}) {
        SCOPED_TRACE(c.lon);
        CSunPosition sun;
        int32_t daylight = -1;
        ASSERT_EQ(sun.IsDaylight(2013, 6, 21, 12, 0, c.lat, c.lon, &daylight), 1);
        EXPECT_EQ(sun.Status(), CSunPosition::EKnown);
        EXPECT_EQ(sun.Sunrise(), c.sunrise);
        EXPECT_EQ(sun.Sunset(), c.sunset);
    }
}

TEST(SunPosition, DaylightAnswers) {
    struct Case { float lat; float lon; int32_t month; int32_t day; int32_t hour; int32_t minute; int32_t daylight; };
    // Both limits count as dark: at 3:19, the sunrise minute itself, the answer is 0 and at 3:20
    // it is 1, while at 20:03, the sunset minute, it is 0 again.
    const Case cases[] = {
        {52, 5, 6, 21, 12, 0, 1},     {52, 5, 6, 21, 23, 0, 0},      {52, 5, 6, 21, 3, 19, 0},
        {52, 5, 6, 21, 3, 20, 1},     {52, 5, 6, 21, 20, 3, 0},
        // The UTC day wraps between sunrise (16:19) and sunset (09:03).
        {52, 170, 6, 21, 20, 0, 1},   {52, 170, 6, 21, 5, 0, 1},     {52, 170, 6, 21, 12, 0, 0},
        // The sun does not cross the horizon.
        {80, 5, 12, 21, 12, 0, 0},    {80, 5, 6, 21, 0, 0, 1},       {-80, 5, 12, 21, 0, 0, 1},
        {-80, 5, 6, 21, 12, 0, 0},
        // Near the pole around the equinoxes: 22 March to 22 September is the northern half.
        {89.9f, 0, 3, 22, 12, 0, 1},  {89.9f, 0, 3, 21, 12, 0, 0},   {89.9f, 0, 9, 22, 12, 0, 1},
        {89.9f, 0, 9, 23, 12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.month << "/" << c.day << " " << c.hour << ":" << c.minute);
        CSunPosition sun;
        int32_t daylight = -1;
        ASSERT_EQ(sun.IsDaylight(2013, c.month, c.day, c.hour, c.minute, c.lat, c.lon, &daylight), 1);
        EXPECT_EQ(daylight, c.daylight);
        // The rows at 80, -80 and 89.9 degrees have no sunrise or sunset, so their answer has to
        // come from the season and the hemisphere.
        if (c.lat > 60 || c.lat < -60) {
            EXPECT_EQ(sun.Status(), CSunPosition::ENoCrossing);
        }
    }
}

TEST(SunPosition, ComputesAgainOnlyWhenDateOrPositionChange) {
    CSunPosition sun;
    EXPECT_EQ(sun.Status(), CSunPosition::ENoAnswer);
    int32_t daylight = 0;
    sun.IsDaylight(2013, 6, 21, 12, 0, 52, 5, &daylight);
    // Only the time of day differs from the first query, so the stored sunrise and sunset serve
    // again.
    sun.IsDaylight(2013, 6, 21, 18, 30, 52, 5, &daylight);
    EXPECT_EQ(sun.ComputeCount(), 1);
    sun.IsDaylight(2013, 6, 21, 18, 30, 52, 6, &daylight);
    EXPECT_EQ(sun.ComputeCount(), 2);
    sun.IsDaylight(2013, 6, 22, 18, 30, 52, 6, &daylight);
    EXPECT_EQ(sun.ComputeCount(), 3);
}

TEST(SunPosition, WrapHours) {
    EXPECT_DOUBLE_EQ(WrapHours(-1.5), 22.5);
    EXPECT_DOUBLE_EQ(WrapHours(49), 1);
    // A full day wraps to 0, so 24 itself is not a result.
    EXPECT_DOUBLE_EQ(WrapHours(24), 0);
}

} // namespace

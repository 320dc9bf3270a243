/*
 * Checks the speed arithmetic of CLineSpeedSettings: the region tables, the class, scaled, limited
 * and blended speeds built on them, then covered length, travel time and the feature switches. A
 * line code holds the class in its low four bits and the form in its high four. The SpeedsTest
 * fixture loads region 2 with neutral percentages, so a changed setting shows its own effect.
 * Settings changed inside a test stay in force for its later lines, so the order of statements
 * matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataCore/Database/LineSpeeds.h"
#include "device/Features.h"

namespace {

TEST(LineSpeeds, RegionDefaults) {
    CLineSpeedSettings settings;
    const uint8_t europe[12] = {108, 97, 82, 75, 65, 55, 47, 35, 20, 30, 80, 5};
    // Starts away from the default, so the 10 checked below must have been written by
    // SetRegionDefaults.
    settings.iSlowLineSpeed = 3;
    settings.SetRegionDefaults(0);
    EXPECT_EQ(std::memcmp(settings.iClassSpeedsA, europe, 12), 0);
    EXPECT_EQ(std::memcmp(settings.iClassSpeedsB, europe, 12), 0);
    EXPECT_EQ(settings.iRegionMaximum, 130);
    EXPECT_EQ(settings.iForm46Cap, 100);
    EXPECT_EQ(settings.iSlowLineSpeed, 10);
    settings.SetRegionDefaults(8);
    EXPECT_EQ(settings.iClassSpeedsA[0], 75);
    EXPECT_EQ(settings.iClassSpeedsB[0], 55);
    settings.SetRegionDefaults(3);
    EXPECT_EQ(settings.iClassSpeedsB[1], 77);
    EXPECT_EQ(settings.iForm46Cap, 90);
    EXPECT_EQ(settings.iRegionMaximum, 120);
    settings.SetRegionDefaults(11);
    EXPECT_EQ(settings.iClassSpeedsA[8], 5);
    settings.SetRegionDefaults(99);
    EXPECT_EQ(settings.iClassSpeedsA[0], 108);
}

class SpeedsTest : public testing::Test {
protected:
    void SetUp() override {
        iSettings.SetRegionDefaults(2);  // A[0] = B[0] = 97
        for (uint8_t& p : iSettings.iClassPercentages) p = 100;
        for (uint8_t& p : iSettings.iLimitPercentages) p = 100;
    }
    CLineSpeedSettings iSettings;
};

TEST_F(SpeedsTest, ClassSpeed) {
    EXPECT_EQ(iSettings.ClassSpeed(0x30, 0), 25);  // class 0 roundabout
    EXPECT_EQ(iSettings.ClassSpeed(0x08, 0), 16);  // form 0: A[8] as it is
    iSettings.iClassSpeedsA[7] = 2;
    EXPECT_EQ(iSettings.ClassSpeed(0x07, 0), 2);   // no minimum of 5 for form 0
    iSettings.iClassPercentages[1] = 50;
    EXPECT_EQ(iSettings.ClassSpeed(0x11, 0), 38);  // 77 x 50 / 100
    // 77 x 1 / 100 is 0 in whole numbers, so the lower bound of 5 decides.
    iSettings.iClassPercentages[1] = 1;
    EXPECT_EQ(iSettings.ClassSpeed(0x11, 0), 5);   // at least 5
    EXPECT_EQ(iSettings.ClassSpeed(0x40, 0), 85);  // B[0] 97 above the form-4 cap 90 x 19 / 20
    EXPECT_EQ(iSettings.ClassSpeed(0x41, 0), 77);
    iSettings.iVehicleMaximum = 60;
    EXPECT_EQ(iSettings.ClassSpeed(0x00, 1), 60);
    EXPECT_EQ(iSettings.ClassSpeed(0x09, 1), 30);  // class 9 is not capped
}

TEST_F(SpeedsTest, ScaledAndLimitedSpeeds) {
    iSettings.iClassSpeedsA[2] = 100;
    iSettings.iScaledSpeedPercentage = 80;
    EXPECT_EQ(iSettings.ScaledClassSpeed(0x02, 0), 90);
    // The percentage does not scale the speed directly: at 80 a speed of 100 loses 10, at 50 it
    // loses 20.
    iSettings.iScaledSpeedPercentage = 50;
    EXPECT_EQ(iSettings.ScaledClassSpeed(0x02, 0), 80);
    iSettings.iScaledSpeedCap = 40;
    iSettings.iScaledSpeedPercentage = 100;
    EXPECT_EQ(iSettings.ScaledClassSpeed(0x12, 0), 40);

    EXPECT_EQ(iSettings.LimitSpeed(0x01, 200), 120);  // vehicle maximum 0: the region maximum
    // A vehicle maximum that is set replaces the region's 120 even when it is higher.
    iSettings.iVehicleMaximum = 150;
    EXPECT_EQ(iSettings.LimitSpeed(0x01, 200), 150);
    EXPECT_EQ(iSettings.LimitSpeed(0x41, 200), 90);   // form-4/6 cap
    EXPECT_EQ(iSettings.LimitSpeed(0x30, 60), 25);
    EXPECT_EQ(iSettings.LimitSpeed(0x01, 2), 5);
    // Entry 0 acts on code 0x01, so the form picks the limit percentage, not the class.
    iSettings.iLimitPercentages[0] = 50;
    EXPECT_EQ(iSettings.LimitSpeed(0x01, 100), 50);
}

TEST_F(SpeedsTest, BlendedProfileSpeeds) {
    iSettings.iVehicleMaximum = 70;
    // Class 0 does not blend: the limited speed, capped.
    EXPECT_EQ(iSettings.BlendProfileSpeed(0, 0x10, 110), 110);
    EXPECT_EQ(iSettings.BlendProfileSpeed(1, 0x10, 110), 70);
    // Class 2 form 1: k = 77 x 100 / 100 = 77, d = 100: 77 + 23 x 77 / 97 = 95.
    iSettings.iVehicleMaximum = 0;
    EXPECT_EQ(iSettings.BlendProfileSpeed(0, 0x12, 100), 95);
    EXPECT_EQ(iSettings.LimitedProfileSpeed(100, 0x02, 0), 64);  // A[2] x 80 / 100
}

TEST(LineSpeedsHelpers, CoveredLengthAndTravelTime) {
    // 0xFFFF stands for no cut. Cuts of 20 and 30 leave 100 - 20 - 30 = 50; cuts longer than the
    // line leave 0 instead of wrapping. The two pairs are not added up: 10, none, 30 and 20 leave
    // 100 - 30 - 20 = 50.
    const struct {
        uint16_t iLength, iS1, iE1, iS2, iE2, iResult;
    } cases[] = {
        {100, 20, 30, 0xFFFF, 0xFFFF, 50}, {100, 60, 50, 0xFFFF, 0xFFFF, 0}, {0, 1, 1, 1, 1, 0},
        {100, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 100}, {100, 10, 0xFFFF, 30, 20, 50}, {100, 200, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLineSpeedSettings::CoveredLength(c.iLength, c.iS1, c.iE1, c.iS2, c.iE2), c.iResult);
    // Speeds of 0 and below count as 1. The figures fit metres, km/h and hundredths of a second:
    // 1000 m at 36 km/h, or 10 m/s, takes 100 s, which is 10000.
    EXPECT_EQ(TravelTime(1000, 0), 360000);
    EXPECT_EQ(TravelTime(1000, 36), 10000);
    EXPECT_EQ(TravelTime(1000, -5), 360000);
}

class TFeatures : public IRoutingFeatures {
public:
    int32_t IsZephRoutingOn() override { return 1; }
    int32_t IsNolvexOn() override { return 0; }
    int32_t IsZephRoutingOn2() override { return 1; }
};

TEST(LineSpeedsHelpers, FeatureSwitches) {
    TFeatures features;
    CLineSpeedSettings settings(&features);
    // Handing over the features is not enough: profiles stay off until RefreshFeatures has run.
    EXPECT_EQ(settings.ProfilesEnabled(), 0);
    settings.RefreshFeatures();
    EXPECT_EQ(settings.iFeatureSwitch0, 1);
    EXPECT_EQ(settings.iFeatureSwitch1, 0);
    EXPECT_EQ(settings.ProfilesEnabled(), 1);
    settings.SetProfileSwitch(0);
    EXPECT_EQ(settings.ProfilesEnabled(), 0);
    EXPECT_EQ(settings.iDepartureTime, 2147483647);
    EXPECT_EQ(settings.iProfilePercentage, 100);
}

} // namespace

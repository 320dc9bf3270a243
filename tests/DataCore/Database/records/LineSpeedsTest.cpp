#include <gtest/gtest.h>

#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "device/Features.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace {

TEST(LineSpeeds, RegionDefaults) {
    CLineSpeedSettings settings;
    const uint8_t europe[12] = {108, 97, 82, 75, 65, 55, 47, 35, 20, 30, 80, 5};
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
    iSettings.iScaledSpeedPercentage = 50;
    EXPECT_EQ(iSettings.ScaledClassSpeed(0x02, 0), 80);
    iSettings.iScaledSpeedCap = 40;
    iSettings.iScaledSpeedPercentage = 100;
    EXPECT_EQ(iSettings.ScaledClassSpeed(0x12, 0), 40);

    EXPECT_EQ(iSettings.LimitSpeed(0x01, 200), 120);  // vehicle maximum 0: the region maximum
    iSettings.iVehicleMaximum = 150;
    EXPECT_EQ(iSettings.LimitSpeed(0x01, 200), 150);
    EXPECT_EQ(iSettings.LimitSpeed(0x41, 200), 90);   // form-4/6 cap
    EXPECT_EQ(iSettings.LimitSpeed(0x30, 60), 25);
    EXPECT_EQ(iSettings.LimitSpeed(0x01, 2), 5);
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
    const struct {
        uint16_t iLength, iS1, iE1, iS2, iE2, iResult;
    } cases[] = {
        {100, 20, 30, 0xFFFF, 0xFFFF, 50}, {100, 60, 50, 0xFFFF, 0xFFFF, 0}, {0, 1, 1, 1, 1, 0},
        {100, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 100}, {100, 10, 0xFFFF, 30, 20, 50}, {100, 200, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLineSpeedSettings::CoveredLength(c.iLength, c.iS1, c.iE1, c.iS2, c.iE2), c.iResult);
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

// The speed of drawn lines: the class speeds, the line's own speed when the
// device uses it, the closed and unpaved speeds, and the travel times.
TEST(LineSpeedOfLines, DrawnLinesAndTheirTravelTimes) {
    test::TFixtureMapData map(R"(
        a-----b-----c
              |
              d
    )", "ab residential maxspeed=50\nbc residential access=no\nbd residential oneway\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    CLineSpeedSettings& s = data.LineSpeedSettings();
    ASSERT_EQ(s.iClassSpeedsA[6], 47);  // the region of the map's centre
    // What route planning writes before it plans: the car's percentages by
    // form of way (a single carriageway, form 2, 90), no limit percentage
    // below 100, the scaled speeds at 100 per cent.
    const uint8_t forms[7] = {95, 93, 90, 80, 85, 80, 85};
    for (int32_t f = 0; f < 7; ++f) s.iClassPercentages[f] = forms[f], s.iLimitPercentages[f] = 100;
    s.iScaledSpeedPercentage = 100;
    s.iScaledSpeedCap = 255;
    struct TCase {
        const char* iWhat;
        char iFrom, iTo;
        uint32_t iExtraFlags;
        int32_t iOwnSpeeds, iPercentage, iCap, iVehicleMaximum;
        uint8_t iSpeed;
        uint32_t iFromProfile;
        // What a route search starts from: never capped, and closed and
        // unpaved lines keep their speed (the search prices those itself).
        uint8_t iBaseSpeed;
    };
    const TCase cases[] = {
        // The class speed 47 x 90 % = 42, blended with the line's limit of
        // 50 (its profile speed): 42 + 8 x 47 / 108 = 45; reduced, the
        // smaller of the limit and the scaled class speed.
        {"class speed and the line's limit", 'a', 'b', 0, 0, 100, 0, 0, 45, 0, 45},
        {"scaled class speed (flag 0x01)", 'a', 'b', 0x01, 0, 100, 0, 0, 42, 0, 42},
        {"the line's own speed", 'a', 'b', 0, 1, 100, 0, 0, 50, 1, 50},
        {"the profile percentage", 'a', 'b', 0, 1, 50, 0, 0, 25, 1, 25},
        {"at least 5", 'a', 'b', 0, 1, 5, 0, 0, 5, 1, 5},
        {"capped by the vehicle", 'a', 'b', 0, 1, 100, 1, 40, 40, 1, 50},
        {"closed: its own speed is the residential default", 'b', 'c', 0, 1, 100, 0, 0, 5, 0, 30},
        {"unpaved", 'a', 'b', 0x80, 1, 100, 0, 0, 10, 0, 50},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        s.iFeatureSwitch0 = c.iOwnSpeeds;
        s.iProfilePercentage = uint8_t(c.iPercentage);
        s.iVehicleMaximum = uint8_t(c.iVehicleMaximum);
        TLineRec line = map.Line(c.iFrom, c.iTo);
        ASSERT_GE(line.iFrom, 0);
        line.iFlags |= c.iExtraFlags;
        EXPECT_EQ(data.GetLineSpeed(line, nullptr, c.iCap, -1), c.iSpeed);
        EXPECT_EQ(line.iSpeedFromProfile, c.iFromProfile);
        EXPECT_EQ(data.GetLineBaseSpeed(line, -1), c.iBaseSpeed);
    }
    // Travel times in hundredths of a second, at the capped speed.
    s.iFeatureSwitch0 = 1;
    s.iProfilePercentage = 100;
    s.iVehicleMaximum = 40;
    TLineRec ab = map.Line('a', 'b');
    EXPECT_EQ(data.GetLineTravelTime(-1, nullptr, ab), ab.iLength * 360 / 40);
    s.iVehicleMaximum = 0;  // a speed of 0 counts as 1 km/h
    EXPECT_EQ(data.GetLineTravelTime(-1, nullptr, ab), ab.iLength * 360);

    // The direction tests on a line's current flags: b-d runs one way from b.
    TLineRec bd = map.Line('b', 'd'), db = map.Line('d', 'b');
    EXPECT_EQ(IsLineDirection08(bd, data), 1);
    EXPECT_EQ(IsLineDirection08(db, data), 0);
    EXPECT_EQ(data.IsLineOneWay10(db), 1);
    EXPECT_EQ(data.IsLineOneWay10(bd), 0);
}

// Speeds from the map's time profiles and by weekday.
TEST(LineSpeedOfLines, TimeProfilesAndWeekdays) {
    test::ScopedFreeMemory free(64 << 20);
    test::TTempFolder root;
    const mapwriter::TMapInfoDesc desc = test::TimeProfileMapDesc();
    test::TMapFolder folder(root, "profiles");
    folder.Write(desc);
    std::vector<std::vector<uint8_t>> slots(2, std::vector<uint8_t>(96, 127));  // 15-minute slots
    slots[1][40] = 50;
    slots[1][95] = 255;
    folder.Put("profiles.dat", mapwriter::WriteProfiles(slots, 900));
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData data(nullptr, &pool, nullptr, 0);
    ASSERT_EQ(data.Open(folder.Path(), 300, 0, 0, Tbuf<8>("")), 0);
    CLineSpeedSettings& s = data.LineSpeedSettings();
    s.iFeatureSwitch0 = s.iFeatureSwitch1 = 1;
    s.iProfileSwitch = 0;

    TLineRec line;
    line.iFrom = 1;
    line.iTo = 2;
    line.iClass = 2;
    line.iTimeSpeedBase = 100;
    const uint16_t days[7] = {0, 0, 0, 0, 1, 0, 7};  // Thursday profile 1, Saturday a profile the map lacks
    std::copy(days, days + 7, line.iDayProfiles);
    // 1 January 1970 was a Thursday.
    const struct {
        int32_t iTime;
        int32_t iSpeed;
    } moments[] = {
        {10 * 3600, (51 * 100) >> 8},        // Thursday 10:00, slot 40 of profile 1
        {86399, 100},                        // 23:59:59: slot 95, the value 255 gives the base
        {86400, (128 * 100) >> 8},           // Friday: profile 0
        {2 * 86400 + 10 * 3600, (128 * 100) >> 8},  // Saturday: profile 7 is none, profile 0
    };
    for (const auto& m : moments) {
        EXPECT_EQ(data.GetLineSpeed(line, nullptr, 0, m.iTime), m.iSpeed) << m.iTime;
        EXPECT_EQ(line.iSpeedFromProfile, 1u);
    }
    EXPECT_EQ(data.GetLineSpeedForDisplay(line), 100);
    // A route search takes the profile at its own departure time only, never
    // at the clock's.
    EXPECT_EQ(data.GetLineBaseSpeed(line, 10 * 3600), (51 * 100) >> 8);
    EXPECT_EQ(data.GetLineBaseSpeed(line, -1), data.LineSpeedSettings().ClassSpeed(line.iClass, 0));
    EXPECT_EQ(line.iSpeedFromProfile, 0u);
    s.iProfilePercentage = 50;
    EXPECT_EQ(data.GetLineSpeed(line, nullptr, 0, 10 * 3600), 9);
    // Planning without a departure time takes no profile: the line's speed values.
    s.iProfileSwitch = s.iFeatureSwitch2 = 1;
    s.iProfilePercentage = 100;
    line.iSpeed[0] = 60;
    line.iSpeed[1] = 80;
    EXPECT_EQ(data.GetLineSpeed(line, nullptr, 0, 10 * 3600), 60);
    // By day: the weekend's larger second value, else the mean.
    EXPECT_EQ(data.GetLineSpeedByDay(2 * 86400, line, 0), 80);  // Saturday
    EXPECT_EQ(data.GetLineSpeedByDay(86400, line, 0), 70);      // Friday
    data.CloseMap();
}

} // namespace

// Route settings: the defaults after construction, the car tables by the
// map's region (a drawn map placed in each region), the truck profile, the
// fixed-speed travel modes, and what the settings write into the map's speed
// profile and hand to the route search.
#include <gtest/gtest.h>

#include <vector>

#include "DataCore/Database/records/LineSpeeds.h"
#include "routing/route/RouteSettings.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace {

// Widens the byte tables to int32_t, so that a whole table compares with a braced list in one
// check and a mismatch prints as numbers. aValues must hold at least aCount entries.
std::vector<int32_t> Bytes(const uint8_t* aValues, int32_t aCount) { return std::vector<int32_t>(aValues, aValues + aCount); }

// Changes only the origin and leaves the other fixture options at their defaults; the origin
// decides which region the drawn map falls in.
mapwriter::TFixtureOptions At(int32_t aX, int32_t aY) {
    mapwriter::TFixtureOptions options;
    options.iOriginX = aX;
    options.iOriginY = aY;
    return options;
}

TEST(RouteSettings, DefaultsWithoutAMap) {
    CRouteSettings s;
    EXPECT_EQ(s.RouteType(), 0);
    EXPECT_EQ(s.TruckMode(), 0);
    EXPECT_EQ(s.FixedSpeed(3), 5);
    EXPECT_EQ(s.FixedSpeed(4), 20);
    EXPECT_EQ(s.FixedSpeed(5), 80);
    for (int32_t kind = 1; kind <= 4; ++kind) EXPECT_EQ(s.AvoidFlag(kind), 0);
    EXPECT_EQ(s.Penalty(0), 600);
    EXPECT_EQ(s.Penalty(1), 3);
    EXPECT_EQ(s.Penalty(2), 5);
    EXPECT_EQ(s.iWords[0], 1);
    EXPECT_EQ(s.iWords[2], 1);
    EXPECT_EQ(s.iWords[3], 0);
    EXPECT_EQ(s.SlowRoadUse(), 1);
    EXPECT_EQ(s.IsLowSpeedProfile(), 0);
    // Fixed-speed modes plan with their own speeds; mode 5 takes its settings
    // word only within 5..255.
    const struct {
        int32_t iType, iWord, iSpeed, iLow;
    } cases[] = {{3, 0, 5, 1}, {4, 0, 20, 1}, {5, 300, 80, 0}, {5, 4, 80, 0}, {5, 120, 120, 0}, {2, 0, 130, 1}};
    // Each case gets fresh settings, so no word or type carries over. For type 5 the words 300 and
    // 4 lie outside the range and leave the speed at 80, while 120 is taken. The low-speed flag
    // doesn't follow from the speed: type 2 has it at 130, type 5 lacks it at 80.
    for (const auto& c : cases) {
        CRouteSettings t;
        t.SetFixedModeSpeed(c.iWord);
        t.SetRouteType(c.iType);
        EXPECT_EQ(t.MaxSpeed(), c.iSpeed) << c.iType << " " << c.iWord;
        EXPECT_EQ(t.IsLowSpeedProfile(), c.iLow) << c.iType;
    }
    // The arguments come in the order of the words below, not of the kinds: the second one (0) is
    // kind 3 and the third one (1) is kind 2. The fourth is 2, which leaves kind 4 off.
    s.SetAvoidWords(1, 0, 1, 2);
    // Words 771, 783, 773, 779 are road kinds 1, 3, 2, 4; only 1 avoids.
    EXPECT_EQ(s.AvoidFlag(1), 1);
    EXPECT_EQ(s.AvoidFlag(2), 1);
    EXPECT_EQ(s.AvoidFlag(3), 0);
    EXPECT_EQ(s.AvoidFlag(4), 0);
}

TEST(RouteSettings, CarTablesByTheMapsRegion) {
    const struct {
        const char* iWhere;
        // iP4 and iP5 are read back as Penalty(3) and Penalty(4), one lower than their names; iP4
        // is also entry 4 of the turn table.
        int32_t iX, iY, iRegion, iP4, iP5;
        std::vector<int32_t> iClasses;
    } cases[] = {
        {"Monaco", 741000, 4374000, 0, 24, 12, {100, 95, 90, 80, 85, 80, 85, 60, 50}},
        {"Ottawa", -7570000, 4542000, 3, 36, 60, {100, 90, 85, 80, 85, 80, 85, 100, 100}},
        {"Kansas", -9800000, 3900000, 2, 36, 12, {100, 90, 85, 80, 85, 80, 85, 100, 100}},
        {"Sydney", 15120000, -3386000, 6, 36, 60, {100, 95, 90, 80, 85, 80, 85, 70, 60}},
    };
    for (const auto& c : cases) {
        test::TFixtureMapData map("a b\n", "ab primary\n", At(c.iX, c.iY));
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        // Checked before any table, so that a wrongly placed map isn't mistaken for a wrong table.
        ASSERT_EQ(map.Data().RegionOf(map.Data().MapCentre()), c.iRegion) << c.iWhere;
        CRouteSettings s(&map.Data());
        EXPECT_EQ(Bytes(s.ClassPercentages(), 9), c.iClasses) << c.iWhere;
        EXPECT_EQ(Bytes(s.SecondPercentages(), 7), (std::vector<int32_t>{95, 93, 90, 80, 85, 80, 85})) << c.iWhere;
        EXPECT_EQ(s.Penalty(3), c.iP4) << c.iWhere;
        EXPECT_EQ(s.Penalty(4), c.iP5) << c.iWhere;
        EXPECT_EQ(Bytes(s.TurnTable(), 8), (std::vector<int32_t>{0, 3, 5, 8, c.iP4, 6, 4, 2})) << c.iWhere;
        EXPECT_EQ(s.OverallPercentage(), 100);
        // The map's speed profile takes the top speed and the tables.
        const CLineSpeedSettings& speeds = map.Data().LineSpeedSettings();
        // Only getters ran since s was constructed, so constructing the settings on a map is
        // enough to change that map's speed profile.
        EXPECT_EQ(speeds.iVehicleMaximum, s.MaxSpeed()) << c.iWhere;
        // The map's class percentages come from the second table, not from ClassPercentages():
        // entry 0 is 95 here, not 100.
        EXPECT_EQ(Bytes(speeds.iClassPercentages, 7), Bytes(s.SecondPercentages(), 7));
    }
}

TEST(RouteSettings, TruckProfileAndWhatTheSearchReads) {
    test::TFixtureMapData map("a b\n", "ab primary\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CRouteSettings s(&map.Data());
    // Read before the truck profile is applied, because that lowers MaxSpeed().
    const int32_t car = s.MaxSpeed();
    s.UseTruckProfile();
    EXPECT_EQ(s.TruckMode(), 1);
    EXPECT_EQ(s.Truck().iSpeedFactor, 75);
    EXPECT_EQ(s.Truck().iClassFactor, 75);
    // Classes 1..8 scaled by 75 % with integer division: 95 -> 71.
    EXPECT_EQ(Bytes(s.ClassPercentages(), 9), (std::vector<int32_t>{100, 71, 67, 60, 63, 60, 63, 45, 37}));
    EXPECT_EQ(s.OverallPercentage(), 75);
    EXPECT_EQ(s.Penalty(2), 25);
    EXPECT_EQ(s.Penalty(3), 120);
    EXPECT_EQ(s.Penalty(4), 60);
    // Against the car table, entries 3 to 6 rise, and entry 4 again equals Penalty(3).
    EXPECT_EQ(Bytes(s.TurnTable(), 8), (std::vector<int32_t>{0, 3, 5, 40, 120, 30, 6, 2}));
    EXPECT_EQ(s.MaxSpeed(), car * 75 / 100);
    // A new profile from the environment clears the truck mode again.
    TRouteProfile profile;
    profile.SetKind(2);
    EXPECT_EQ(profile.iFlag, 1);
    EXPECT_TRUE(profile.IsKind2Or8());
    s.SetProfile(profile);
    EXPECT_EQ(s.TruckMode(), 0);
    // Back at the car value, so the truck's 120 doesn't outlive the profile change.
    EXPECT_EQ(s.Penalty(3), 24);
    EXPECT_EQ(s.Profile().iKind, 2);

    TRouteSearchSettings search;
    // Turns on kinds 3 and 4 only; the search settings then show toll and ferry avoided.
    s.SetAvoidWords(0, 1, 0, 1);
    s.SetRouteType(1);
    s.FillSearchSettings(search);
    EXPECT_EQ(search.iRouteType, 1);
    EXPECT_EQ(search.iAvoidToll, 1);
    EXPECT_EQ(search.iAvoidFerry, 1);
    EXPECT_EQ(search.iPenalty[3], 24);
    EXPECT_EQ(search.MaxSpeed(), s.MaxSpeed());
}

} // namespace

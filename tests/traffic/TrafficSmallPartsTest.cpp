// The small parts of traffic: the interest areas the online sources ask
// for, direction vectors, clock texts, and the manager's external commands.
// Expected values worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/foundation/files/FileTestSupport.h"
#include "tests/traffic/TrafficWorld.h"
#include "traffic/location/PxlrFormats.h"
#include "traffic/store/InterestArea.h"

namespace {

// A vehicle that has a position but drives no route: the tests move it by writing iPoint. The
// strategies get a pointer to it, so a new position is seen without building a new strategy.
class TStandingVehicle : public MTrafficVehicle {
public:
    // iFix is the return value that tells the caller whether the position counts; it stays 1 in
    // these tests.
    int32_t Position(TPoint& aOut) override {
        aOut = iPoint;
        return iFix;
    }
    int32_t FollowsRoute() override { return 0; }
    int32_t RouteIndex() override { return 0; }
    int32_t ElementLengthLeft() override { return -1; }
    int32_t DrivenDistance() override { return 0; }
    int32_t DrivenTime() override { return 0; }
    int32_t DrivenDelay() override { return 0; }
    int32_t DistanceToRouteNode(int32_t) override { return 0; }
    int32_t TimeToRouteNode(int32_t) override { return 0; }
    int32_t RemainingTrafficDelay() override { return 0; }
    int32_t RemainingHistoricalDelay() override { return 0; }
    int32_t RemainingJamLength() override { return 0; }
    void RoutePosition(int32_t& aNode, int32_t& aOffset) override { aNode = aOffset = 0; }
    TPoint iPoint;
    int32_t iFix = 1;
};

TEST(TrafficInterestArea, ASmallMapIsItsOwnArea) {
    // Monaco's box, about 10 x 5 km.
    const TRect monaco(735000, 4370000, 750000, 4375000);
    EXPECT_LT(CTrafficInterestAreaUpdateStrategy::AreaKm2(monaco), CTrafficInterestAreaUpdateStrategy::KSmallMapKm2);
    TStandingVehicle car;
    car.iPoint = TPoint(742000, 4373000);
    CTrafficInterestAreaUpdateStrategy strategy(monaco, &car);
    // Fixed means that the area is the map's own box, whatever the vehicle does. That is why the
    // move far away below asks for nothing.
    EXPECT_EQ(strategy.IsFixed(), 1);
    TRect area;
    strategy.GetArea(area);
    EXPECT_EQ(area, monaco);
    car.iPoint = TPoint(1000000, 5000000);  // far away: still no new area
    EXPECT_EQ(strategy.NeedsUpdate(), 0);
    CEmptyTrafficAreaStrategy empty;
    EXPECT_EQ(empty.HasArea(), 1);
}

TEST(TrafficInterestArea, ALargeMapFollowsTheVehicle) {
    const TRect europe(-1000000, 3500000, 3000000, 7000000);
    EXPECT_GE(CTrafficInterestAreaUpdateStrategy::AreaKm2(europe), CTrafficInterestAreaUpdateStrategy::KSmallMapKm2);
    TStandingVehicle car;
    car.iPoint = TPoint(742000, 4373000);
    CTrafficInterestAreaUpdateStrategy strategy(europe, &car);
    EXPECT_EQ(strategy.IsFixed(), 0);
    // Checked with ASSERT, as the rectangle read next means nothing without an area.
    ASSERT_EQ(strategy.HasArea(), 1);
    TRect area;
    strategy.GetArea(area);
    // The request box is centred on the grid point nearest the vehicle:
    // 742,000 = 10 x 72,000 + 22,000 (down), 4,373,000 = 60 x 72,000 + 53,000 (up).
    EXPECT_EQ((area.left + area.right) / 2, 720000);
    EXPECT_EQ((area.top + area.bottom) / 2, 4392000);
    EXPECT_EQ(strategy.NeedsUpdate(), 0);
    // 50 km north: still inside the 80 km box; 100 km: outside.
    car.iPoint.y += 45000;
    // The vehicle is now at 4,418,000, which is 26,000 north of the box's centre at 4,392,000. Map
    // units are 1/100,000 degree, so 45,000 of them are 0.45 degrees of latitude.
    EXPECT_EQ(strategy.NeedsUpdate(), 0);
    car.iPoint.y += 45000;
    // At 4,463,000 the vehicle is 71,000 north of the centre and has left the box. What counts is
    // the distance from the grid point, not from where the vehicle was when the area was made.
    EXPECT_EQ(strategy.NeedsUpdate(), 1);
    // Snapping west and south of zero rounds to the nearest point too.
    struct TSnap {
        int32_t iIn, iOut;
    };
    // Half a grid step is 36,000, and the values lie on both sides of it. Integer division cuts
    // towards zero, so adding 36,000 and dividing would turn -36,001 into 0; the negative side
    // needs its own rounding. -110,000 is 1.53 steps and goes to -2 steps.
    for (const TSnap& s : {TSnap{35999, 0}, TSnap{36001, 72000}, TSnap{-35999, 0}, TSnap{-36001, -72000},
                           TSnap{-100000, -72000}, TSnap{-110000, -144000}})
        EXPECT_EQ(CTrafficInterestAreaUpdateStrategy::Snap(s.iIn), s.iOut) << s.iIn;
    // A vehicle at (0, 0) never asks.
    car.iPoint = TPoint(0, 0);
    // This point is far outside the box too, so the 0 comes from the position itself and not from
    // the distance.
    EXPECT_EQ(strategy.NeedsUpdate(), 0);
}

TEST(TrafficSmallParts, DirectionVectors) {
    struct TCase {
        TPoint iIn, iOut;
        int32_t iLength;
    };
    // Directions are fixed-point numbers with 32,768 for 1, cut towards zero: 3/5 of it is
    // 19,660.8 and becomes 19,660, and -300 of 500 becomes -19,660. A vector without length gets
    // the direction (32768, 0), so callers have a usable direction even then.
    const TCase KCases[] = {
        {TPoint(0, 0), TPoint(32768, 0), 0},
        {TPoint(5, 0), TPoint(32768, 0), 5},
        {TPoint(0, -7), TPoint(0, -32768), 7},
        // 3, 4: g = |(24,576, 32,768)| = 40,960; length (40,960 x 4 + 16,384) / 32,768 = 5.
        {TPoint(3, 4), TPoint(19660, 26214), 5},
        {TPoint(-300, 400), TPoint(-19660, 26214), 500},
    };
    for (const TCase& c : KCases) {
        // The vector is normalised in place and its old length returned, hence the copy of the
        // input.
        TPoint v = c.iIn;
        EXPECT_EQ(NormaliseVector(v), c.iLength) << c.iIn.x << "," << c.iIn.y;
        EXPECT_EQ(v, c.iOut) << c.iIn.x << "," << c.iIn.y;
    }
    TPoint mid;
    // The two weights are parts of 32,768, here one half each: 100 x 16,384 / 32,768 = 50.
    InterpolatePoints(mid, TPoint(0, 0), 16384, TPoint(100, 200), 16384);
    EXPECT_EQ(mid, TPoint(50, 100));
}

TEST(TrafficSmallParts, ClockTexts) {
    struct TCase {
        int32_t iSeconds, iStyle;
        const char* iText;
    };
    // Style 0 is the 24-hour clock, 1 the 12-hour clock with am or pm, 2 the same without it, 12
    // adds the seconds. A time of -60 s is taken as 86,340 s of the day, hence 23:59.
    const TCase KCases[] = {
        {13 * 3600 + 5 * 60, 0, "13:05"},
        {9 * 3600 + 5 * 60, 0, " 9:05"},     // a leading zero becomes a blank
        {-60, 0, "23:59"},                    // the time of day wraps
        {13 * 3600 + 5 * 60, 1, " 1:05pm"},
        {9 * 3600, 1, " 9:00am"},
        {0, 2, "12:00"},                      // midnight on the 12-hour clock
        {13 * 3600 + 5 * 60 + 7, 12, "13:05:07"},
        {2 * 3600 + 5 * 60, 13, " 2:05"},     // a duration
        {27 * 3600, 13, "27:00"},             // durations do not wrap
    };
    for (const TCase& c : KCases) {
        Tbuf<32> text;
        FormatClockTime(text, c.iSeconds, c.iStyle);
        EXPECT_EQ(test::Bytes(text), c.iText) << c.iSeconds << " style " << c.iStyle;
    }
}

TEST(TrafficSmallParts, ExternalCommands) {
    test::TTrafficWorld world;
    ASSERT_TRUE(world.IsOpen()) << world.Error();
    world.StartTraffic();
    CTrafficManager& manager = world.Manager();
    ASSERT_EQ(manager.IsStarted(), 1);
    // Commands are compared without regard to case, as this one and the next show, but as whole
    // words: "Enabled" below is refused.
    EXPECT_EQ(manager.HandleCommand("disable"), 1);
    EXPECT_EQ(manager.IsStarted(), 0);
    // Stopping has to give back what starting took: the world's count falls to 0 and returns to 1
    // with the next start.
    EXPECT_EQ(world.iHeld, 0);
    EXPECT_EQ(manager.HandleCommand("ENABLE"), 1);
    EXPECT_EQ(manager.IsStarted(), 1);
    EXPECT_EQ(world.iHeld, 1);
    EXPECT_EQ(manager.HandleCommand("ActivateRDSTMC"), 1);
    EXPECT_EQ(manager.HandleCommand("DeactivateRDSTMC"), 1);
    EXPECT_EQ(manager.HandleCommand("Enabled"), 0);
    EXPECT_EQ(manager.HandleCommand(""), 0);
    EXPECT_EQ(manager.HandleCommand(nullptr), 0);
}

TEST(TrafficSmallParts, TheConnectionChoosesTheSource) {
    struct TCase {
        int32_t iConnection, iFeature198, iSource;
    };
    // The feature changes the answer for connection 7, from source 2 to source 3. Connections 0
    // and 13 give 0, no source.
    const TCase KCases[] = {{0, 0, 0}, {1, 0, 5}, {5, 0, 5}, {6, 0, 3}, {7, 0, 2},
                            {7, 1, 3}, {8, 0, 3}, {12, 0, 3}, {13, 0, 0}};
    for (const TCase& c : KCases)
        EXPECT_EQ(SourceTypeForConnection(c.iConnection, c.iFeature198), c.iSource) << c.iConnection;
    for (int32_t type = 1; type <= 5; ++type)
        EXPECT_EQ(TTrafficSourceDescriptor::ForSourceType(type).SourceType(), type);
}

class TObserver : public MTrafficIncidentObserver {
public:
    void OnTrafficIncidentsUpdated() override { ++iCalls; }
    int32_t iCalls = 0;
};

TEST(TrafficSmallParts, ObserversHearOfEveryUpdate) {
    test::TTrafficWorld world;
    ASSERT_TRUE(world.IsOpen()) << world.Error();
    world.StartTraffic();
    TObserver a, b;
    world.Manager().AddIncidentObserver(&a);
    world.Manager().AddIncidentObserver(&b);
    // An empty batch counts as an update as well: the observers are called although no incident
    // came.
    world.Deliver({});
    world.Manager().RemoveIncidentObserver(&a);
    world.Deliver({});
    EXPECT_EQ(a.iCalls, 1);
    EXPECT_EQ(b.iCalls, 2);
    EXPECT_EQ(world.Provider()->iProcessed, 2);
    // The observers are locals declared after the world and so die before it; the manager must not
    // keep a pointer to one.
    world.Manager().RemoveIncidentObserver(&b);
}

}  // namespace

// A location reference in its text form: two points of five to seven
// lines each. Degrees on the earth are read to 1/100,000 degree; a value
// beyond them (which would not fit the map units' 32 bits) ends the
// reading with no points.
TEST(TrafficSmallParts, LocationReferenceTextsTakeDegreesOnTheEarthOnly) {
    test::TTempFolder folder;
    // Writes the reference to a file and reads it back. The first point takes seven lines and the
    // second five, and the second is valid in every call, so a count of 0 means that one bad value
    // drops both points.
    const auto read = [&](const std::string& aLongitude, const std::string& aLatitude) {
        const std::string path = folder.Os("reference.ldf");
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fprintf(f, "%s\n%s\nFRC3\nUNDEFINED\n90\n120\nFRC4\n7.42\n43.73\nFRC3\nUNDEFINED\n270\n",
                     aLongitude.c_str(), aLatitude.c_str());
        // Closed before it is read, so that the buffered text is in the file.
        std::fclose(f);
        return CLocationReference(path.c_str());
    };
    const CLocationReference monaco = read("7.4375", "43.75");
    ASSERT_EQ(monaco.Count(), 2);
    EXPECT_EQ(monaco.Point(0).iLongitude, 743750);
    EXPECT_EQ(monaco.Point(0).iLatitude, 4375000);
    EXPECT_EQ(monaco.Point(0).iDnp, 120);
    EXPECT_EQ(monaco.Point(1).iLongitude, 742000);
    // The limits themselves belong to the earth: 90 degrees is read as 9,000,000.
    EXPECT_EQ(read("-180", "-90").Count(), 2);
    EXPECT_EQ(read("180", "90").Point(0).iLatitude, 9000000);
    // 21475 degrees would be 2,147,500,000, just above the largest 32-bit value of 2,147,483,647.
    // -90.5 would fit and is still refused, so the check is on degrees and not on overflow alone.
    // A nan compares false with everything, so a test for "too large" or "too small" would let it
    // through.
    const struct { const char* iLongitude; const char* iLatitude; } beyond[] = {
        {"7.4", "88888"}, {"7.4", "-90.5"}, {"21475", "43.7"}, {"-180.01", "43.7"}, {"inf", "43.7"},
        {"7.4", "nan"},  {"7.4", "88888888888888888888888888888888888888888888888888"},
    };
    for (const auto& b : beyond)
        EXPECT_EQ(read(b.iLongitude, b.iLatitude).Count(), 0) << b.iLongitude << "," << b.iLatitude;
}

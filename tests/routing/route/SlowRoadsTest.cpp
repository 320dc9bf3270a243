// Slow-road data and the route's times: the record sets and filters, the
// slow part of a line, the whole-line delay and the partial-line speed the
// avoid list gives, and re-estimation from progress marks only when the
// arrival has drifted by more than a minute. The route runs on a drawn map
// of 1 km motorway lines, planned at a fixed 100 km/h.
#include <gtest/gtest.h>

#include <vector>

#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "routing/route/SlowRoads.h"
#include "tests/DataCore/FixtureMapSupport.h"

namespace {

int32_t gNow = 1000000000;
int32_t Now() { return gNow; }

TEST(SlowRoads, RecordSetsAndFilters) {
    CSlowRoadsData data;
    data.Add(TSlowRoadRecord::Make(9, 4, 0xFFFF, 0xFFFF, 30, 1, 1));
    data.Add(TSlowRoadRecord::Make(2, 3, 10, 0xFFFF, 3, 1, 2));  // 1..4 km/h stored as 5
    data.Add(TSlowRoadRecord::Make(9, 4, 100, 50, 12, 1, 3));
    data.Add(TSlowRoadRecord::Make(9, 4, 0xFFFF, 0xFFFF, 0, 1, 4));
    data.Sort();
    EXPECT_EQ(data.At(0).iSpeed, 5);
    EXPECT_EQ(data.ContainsNode(9), 1);
    EXPECT_EQ(data.ContainsNode(4), 0);
    int32_t first = -1, last = -1;
    ASSERT_EQ(data.FindRange(9, 4, first, last), 1);
    EXPECT_EQ(last - first, 2);
    EXPECT_EQ(data.FindRange(4, 9, first, last), 0);
    // The slowest of a line's records, within the limits (speed 0 counts as 254).
    const struct {
        int32_t iStartLimit, iEndLimit, iFound, iValue;
    } cases[] = {{-1, -1, 1, 3}, {50, -1, 1, 1}, {-1, 40, 1, 1}, {101, 51, 1, 3}};
    for (const auto& c : cases) {
        TSlowRoadRecord out;
        EXPECT_EQ(data.FindSlowest(4, 9, out, c.iStartLimit, c.iEndLimit), c.iFound);
        EXPECT_EQ(out.iValue, c.iValue) << c.iStartLimit << " " << c.iEndLimit;
    }
    TSlowRoadRecord copies[2];
    EXPECT_EQ(data.CopyRecords(4, 9, copies, 2), 2);

    CSlowRoadFilterRoute route;
    EXPECT_EQ(route.AcceptsArea(TRect(0, 0, 10, 10)), 1);  // no rectangle: everything
    route.SetRect(TRect(0, 0, 100, 100));
    EXPECT_EQ(route.AcceptsArea(TRect(50, 50, 60, 60)), 1);
    EXPECT_EQ(route.AcceptsArea(TRect(500, 500, 600, 600)), 0);
    EXPECT_EQ(route.TakesExtraLines(), 1);
    CSlowRoadFilterETA eta;
    EXPECT_EQ(eta.AcceptsArea(TRect(0, 0, 10, 10)), 1);
    const TRect blocks[] = {TRect(0, 0, 100, 100), TRect(1000, 0, 1100, 100)};
    eta.SetAreas(2, blocks);
    EXPECT_EQ(eta.AcceptsArea(TRect(1050, 50, 1060, 60)), 1);
    EXPECT_EQ(eta.AcceptsArea(TRect(500, 50, 510, 60)), 0);  // between the blocks
    EXPECT_EQ(eta.AcceptsAreaFrom(1, TRect(50, 50, 60, 60)), 0);  // behind the vehicle
    EXPECT_EQ(eta.TakesExtraLines(), 0);
    eta.Clear();
    EXPECT_EQ(eta.AreaCount(), 0);
}

TEST(SlowRoads, SlowPartOfALine) {
    const struct {
        int32_t iLength, iStart, iEnd, iStartLimit, iEndLimit, iSlow;
    } cases[] = {
        {1000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1000}, {1000, 200, 300, 0xFFFF, 0xFFFF, 500},
        {1000, 200, 300, 400, 0xFFFF, 300},            {1000, 200, 300, 0xFFFF, 900, 0},
        {1000, 1200, 0xFFFF, 0xFFFF, 0xFFFF, 0},       {1000, 0xFFFF, 0xFFFF, 100, 100, 800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlowLength(c.iLength, c.iStart, c.iEnd, c.iStartLimit, c.iEndLimit), c.iSlow)
            << c.iStart << " " << c.iEnd << " " << c.iStartLimit << " " << c.iEndLimit;
}

class SlowRoute : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        CRouteBase::SetClockForTests(Now);
        gNow = 1000000000;
        iSettings.SetFixedModeSpeed(100);
        iSettings.SetRouteType(5);
        iRoute.AttachMap(&iMap.Data());
        ASSERT_EQ(iAvoid.Init(&iMap.Data()), 0);
        const int32_t nodes[] = {iMap.NodeId('a'), iMap.NodeId('b'), iMap.NodeId('c')};
        ASSERT_EQ(BuildRouteFromNodes(iMap.Data(), iSettings, nodes, 3, iRoute), 0);
        ASSERT_EQ(iRoute.Node(1).iLength, 1000);
        ASSERT_EQ(iRoute.Node(0).iSpeed, 100);
    }
    void TearDown() override { CRouteBase::SetClockForTests(nullptr); }
    uint32_t Id(char aLetter) { return uint32_t(iMap.NodeId(aLetter)); }

    test::TFixtureMapData iMap{"a\n\n\n\n\n\n\n\n\n\nb\n\n\n\n\n\n\n\n\n\nc\n", "ab motorway\nbc motorway\n"};
    CRouteSettings iSettings{&iMap.Data()};
    CRoute iRoute{&iSettings};
    CAvoid iAvoid;
};

TEST_F(SlowRoute, WholeLineSectionDelaysTheRoute) {
    // 1,000 m at 20 km/h instead of 100: 18,000 - 3,600 = 14,400 hundredths.
    CSlowRoadsData& slow = iAvoid.RouteSlowRoads();
    slow.Add(TSlowRoadRecord::Make(Id('a'), Id('b'), 0xFFFF, 0xFFFF, 20, 1, 7));
    slow.Sort();
    iRoute.ApplySlowRoads(&iAvoid, slow, 0, 0);
    EXPECT_EQ(iRoute.Node(0).iSlowInfo, 7u);
    EXPECT_EQ(iRoute.Node(0).iSlowSpeed, 20);
    EXPECT_EQ(iRoute.Node(1).iTime, 18000);
    EXPECT_EQ(iRoute.Node(1).iSlowDelay, 14400);
    EXPECT_EQ(iRoute.TotalSlowDelay(), 14400);
    EXPECT_EQ(iRoute.TotalSlowLength(), 10);
    EXPECT_EQ(iRoute.CurrentTime(), 18000 + iRoute.Node(1).iCrossingDelay + 3600);
    EXPECT_EQ(iRoute.DepartureTime(), gNow);
}

TEST_F(SlowRoute, RecordsWithoutSpeedTheSlowerOfTwoAndFixedSpeedModes) {
    CSlowRoadsData& slow = iAvoid.RouteSlowRoads();
    slow.Add(TSlowRoadRecord::Make(Id('a'), Id('b'), 0xFFFF, 0xFFFF, 0, 1, 1));
    slow.Add(TSlowRoadRecord::Make(Id('b'), Id('c'), 0xFFFF, 0xFFFF, 50, 1, 2));
    slow.Add(TSlowRoadRecord::Make(Id('b'), Id('c'), 0xFFFF, 0xFFFF, 25, 1, 3));
    slow.Sort();
    const int32_t before = iRoute.CurrentTime();
    iRoute.ApplySlowRoads(&iAvoid, slow, 0, 0);
    // No known speed: marked (254) but timed as if it were not slow.
    EXPECT_EQ(iRoute.Node(0).iSlowSpeed, 254);
    EXPECT_EQ(iRoute.Node(1).iTime, 3600);
    EXPECT_EQ(iRoute.Node(1).iSlowSpeed, 25);
    EXPECT_EQ(iRoute.Node(1).iSlowInfo, 3u);
    EXPECT_EQ(iRoute.CurrentTime(), before - 3600 + 14400);
    // Walking and cycling routes are not re-timed.
    iSettings.SetRouteType(3);
    slow.Clear();
    slow.Add(TSlowRoadRecord::Make(Id('a'), Id('b'), 0xFFFF, 0xFFFF, 5, 1, 9));
    const int32_t timed = iRoute.CurrentTime();
    iRoute.ApplySlowRoads(&iAvoid, slow, 0, 0);
    iRoute.SetProgressMark(1, 500, 1, 0, 0);
    EXPECT_EQ(iRoute.CurrentTime(), timed);
    EXPECT_EQ(iRoute.Node(0).iSlowInfo, 1u);
}

TEST_F(SlowRoute, ProgressMarksReEstimateOnlyPastAMinute) {
    iRoute.SetProgressMark(0, 0, 1, 1, 0);
    const int32_t departure = iRoute.DepartureTime();
    ASSERT_EQ(departure, gNow);
    const int32_t atB = iRoute.Node(1).iTime, atC = iRoute.Node(2).iTime;
    // On the first line with all of it ahead: arrival at b is now + 36 s,
    // planned departure + 36 s; the drift is the time passed.
    const struct {
        int32_t iLate, iForce;
        bool iChanged;
    } cases[] = {{45, 0, false}, {60, 0, false}, {61, 0, true}, {10, 1, true}};
    for (const auto& c : cases) {
        iRoute.SetProgressMark(0, 0, 1, 1, 0);  // back on plan
        gNow = departure + c.iLate;
        iRoute.SetProgressMark(1, 1000, c.iForce, 0, 0);
        if (c.iChanged) {
            EXPECT_EQ(iRoute.Node(1).iTime, atB + c.iLate * 100) << c.iLate;
            EXPECT_EQ(iRoute.Node(2).iTime, atC + c.iLate * 100) << c.iLate;
        } else {
            EXPECT_EQ(iRoute.Node(1).iTime, atB) << c.iLate;
            EXPECT_EQ(iRoute.Node(2).iTime, atC) << c.iLate;
        }
        gNow = departure;
    }
}

TEST(SlowRoads, PartOfALineSlowsItsSpeed) {
    // 500 m, the middle 100 m at 10 km/h, otherwise 50 km/h:
    // 8,000 + 10,000 = 18,000, so 500,000 / 18,000 = 27 km/h.
    test::TFixtureMapData map("a\n\n\n\n\nb\n", "ab motorway\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CRouteSettings settings(&map.Data());
    settings.SetFixedModeSpeed(50);
    settings.SetRouteType(5);
    TLineRec line = map.Line('a', 'b');
    ASSERT_EQ(line.iLength, 500);
    ASSERT_EQ(map.Data().GetLineSpeed(line, nullptr, 1, -1), 50);
    CAvoid avoid;
    ASSERT_EQ(avoid.Init(&map.Data()), 0);
    const uint32_t a = uint32_t(map.NodeId('a')), b = uint32_t(map.NodeId('b'));
    avoid.RouteSlowRoads().Add(TSlowRoadRecord::Make(a, b, 200, 200, 10, 1, 1));
    avoid.RouteSlowRoads().Sort();
    EXPECT_EQ(avoid.SlowRoadSpeed(int32_t(a), int32_t(b)), 27);
    EXPECT_EQ(avoid.SlowRoadSpeed(int32_t(b), int32_t(a)), 255);
    EXPECT_EQ(avoid.RouteSlowRoads().ContainsNode(a), 1);
    EXPECT_EQ(avoid.RouteSlowRoads().ContainsNode(b), 0);
    // A whole-line record gives its own speed.
    avoid.RouteSlowRoads().Clear();
    avoid.RouteSlowRoads().Add(TSlowRoadRecord::Make(a, b, 0xFFFF, 0xFFFF, 15, 1, 1));
    EXPECT_EQ(avoid.SlowRoadSpeed(int32_t(a), int32_t(b)), 15);
}

} // namespace

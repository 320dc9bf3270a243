// Forks, motorway junctions, roundabouts and the road information on drawn
// maps, read back from the guidance tool: which branch a fork names, a
// motorway exit the route does not take, the exit number of a roundabout
// and the second instruction of a large one, and the road stretches and
// places the route passes with their radii.
#include <gtest/gtest.h>

#include <cmath>

#include "DataCore/Database/roads/Connectors.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/GuidanceTestSupport.h"

namespace {

using test::TMetrePoint;

constexpr double KPi = 3.14159265358979323846;

test::TGuidanceRun RunOn(const std::vector<TMetrePoint>& aPoints, const std::string& aWays, const std::string& aRoute,
                         const std::vector<std::string>& aOptions = {}, int32_t aGridMetres = 10) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = aGridMetres;
    test::TFixtureMapData map(test::MetreGrid(aPoints, options), aWays, options);
    EXPECT_TRUE(map.IsOpen()) << map.Error();
    test::TGuidanceRun r = test::RunGuidance(map, aRoute, aOptions);
    EXPECT_EQ(r.iExit, 0) << r.iErr;
    return r;
}

// Two branches from b, the route taking the one at aRoute degrees and the
// other at aOther (right positive), 600 m long, on one-way class-1 roads.
test::TGuidanceRun Fork(const std::vector<int32_t>& aBranches, int32_t aTaken) {
    std::vector<TMetrePoint> points = {{'a', 0, -1000}, {'b', 0, 0}};
    std::string ways = "ab trunk oneway name=Coast Road\n";
    const std::string KEnds = "LMNOP";
    for (size_t k = 0; k < aBranches.size(); ++k) {
        const double rad = aBranches[k] * KPi / 180;
        points.push_back({KEnds[k], 1200 * std::sin(rad), 1200 * std::cos(rad)});
        ways += std::string("b") + KEnds[k] + " trunk oneway name=Coast Road\n";
    }
    return RunOn(points, ways, std::string("ab") + KEnds[size_t(aTaken)]);
}

TEST(Forks, TheBranchAmongThoseThatCompete) {
    // 20 degrees apart, the other to the right: keep left.
    test::TGuidanceRun r = Fork({-10, 10}, 0);
    EXPECT_EQ(r.Types(), "0 7 1") << r.iOut;
    EXPECT_EQ(r.Field(1, "sector"), 7);
    // 50 degrees off, the other branch is no fork: nothing to say.
    r = Fork({0, 50}, 0);
    EXPECT_EQ(r.Types(), "0 1") << r.iOut;
    // Three branches, the route in the middle: straight on (the fork kind 2).
    r = Fork({-15, 0, 15}, 1);
    EXPECT_EQ(r.Types(), "0 2 1") << r.iOut;
    EXPECT_EQ(r.Field(1, "sector"), 0);
}

// A motorway with an exit to the right that the route does not take:
// nothing to say on the unchanged motorway, unless a road joined it on the
// right within the last 2 km (keep left, on the motorway: 54).
TEST(Forks, AMotorwayExitNotTaken) {
    std::vector<TMetrePoint> points = {{'a', 0, -3000}, {'j', 0, -1000}, {'b', 0, 0},
                                       {'c', 0, 3000},  {'r', 150, 500}, {'s', 1000, 500}};
    const std::string KWays = "ajbc motorway oneway name=M1\nbr motorway_link oneway\nrs primary name=Exit Road\n";
    test::TGuidanceRun r = RunOn(points, KWays, "abc");  // j is no node without the road joining there
    EXPECT_EQ(r.Types(), "0 1") << r.iOut;
    points.push_back({'k', 200, -1500});
    points.push_back({'q', 1000, -1500});
    r = RunOn(points, KWays + "qkj motorway_link oneway\n", "ajbc");
    EXPECT_EQ(r.Types(), "0 54 1") << r.iOut;
    EXPECT_EQ(r.Field(1, "node"), 2);
}

// A roundabout of radius aRadius: a circle of one-way roundabout lines
// counter-clockwise through a node every aStep degrees, and a 300 m road
// out from each arm angle (degrees, 0 east, counter-clockwise). The letters
// of the circle from east on are A, B, ...; the arms' roads end at a, b, ...
// in the same order.
struct TRoundabout {
    std::vector<TMetrePoint> iPoints;
    std::string iWays;
    std::map<int32_t, char> iCircle, iArm;  // by angle
    TRoundabout(double aRadius, const std::vector<int32_t>& aArms, int32_t aStep) {
        std::vector<int32_t> angles;
        for (int32_t a = 0; a < 360; a += aStep) angles.push_back(a);
        for (int32_t a : aArms)
            if (std::find(angles.begin(), angles.end(), a) == angles.end()) angles.push_back(a);
        std::sort(angles.begin(), angles.end());
        char circle = 'A', arm = 'a';
        for (int32_t a : angles) {
            iCircle[a] = circle;
            const double rad = a * KPi / 180;
            iPoints.push_back({circle++, aRadius * std::cos(rad), aRadius * std::sin(rad)});
        }
        for (size_t k = 0; k < angles.size(); ++k)
            iWays += std::string(1, iCircle[angles[k]]) + iCircle[angles[(k + 1) % angles.size()]] +
                     " roundabout residential name=Circle\n";
        for (int32_t a : aArms) {
            iArm[a] = arm;
            const double rad = a * KPi / 180;
            iPoints.push_back({arm, (aRadius + 300) * std::cos(rad), (aRadius + 300) * std::sin(rad)});
            iWays += std::string(1, arm) + iCircle[a] + " residential name=Road " + std::string(1, arm) + "\n";
            ++arm;
        }
    }
    // In at one arm, counter-clockwise round to another, and out.
    std::string Route(int32_t aFrom, int32_t aTo) {
        std::string route(1, iArm[aFrom]);
        auto it = iCircle.find(aFrom);
        route += it->second;
        do {
            if (++it == iCircle.end()) it = iCircle.begin();
            route += it->second;
        } while (it->first != aTo);
        return route + iArm[aTo];
    }
};

TEST(Roundabouts, ExitNumbersAndTheLeavingInstruction) {
    // Four arms: in from the south, out at the third exit (west): 23, to the left.
    TRoundabout four(30, {270, 0, 90, 180}, 90);
    test::TGuidanceRun r = RunOn(four.iPoints, four.iWays, four.Route(270, 180), {"--speech"});
    EXPECT_EQ(r.Types(), "0 23 1") << r.iOut;
    EXPECT_EQ(r.Field(1, "sector"), 6);
    EXPECT_EQ(r.Field(1, "node"), 1);
    EXPECT_EQ(r.Field(1, "end_node"), 4);
    // "At the roundabout, turn left, take the third exit."
    EXPECT_NE(r.iOut.find("speech 1 final: codes [43 23"), std::string::npos) << r.iOut;
    // Eight arms, six exits passed: 20, the exit without a number.
    TRoundabout eight(30, {270, 315, 0, 45, 90, 135, 180, 225}, 45);
    r = RunOn(eight.iPoints, eight.iWays, eight.Route(270, 225));
    EXPECT_EQ(r.Types(), "0 20 1") << r.iOut;
    // A large one (about 600 m round): the third exit, and a second
    // instruction (50) at the node where the route leaves it, from 200 m.
    TRoundabout large(100, {270, 330, 0, 180}, 30);
    r = RunOn(large.iPoints, large.iWays, large.Route(270, 180), {"--plain"});
    EXPECT_EQ(r.Types(), "0 23 50 1") << r.iOut;
    EXPECT_EQ(r.Field(1, "flags"), 0x10);  // joined with the leaving instruction
    EXPECT_EQ(r.Field(2, "final"), 200);
    EXPECT_EQ(r.Field(2, "sector"), 1);
    EXPECT_EQ(r.Field(2, "node"), r.Field(1, "end_node"));
    EXPECT_NE(r.iOut.find("plain 2: 774 m: Take the exit onto Road d"), std::string::npos) << r.iOut;
}

// A crossing that the map corrections made a roundabout: its exits are
// counted from the junction's arms in the direction of traffic. In from the
// south, out to the west past the east and north arms: the third exit.
TEST(Roundabouts, ACorrectedCrossingCountsItsArms) {
    class TCorrected : public MCorrectedNodes {
    public:
        int32_t GetPatchedNode(int32_t aNode, uint32_t aRecord[4]) override {
            aRecord[0] = aRecord[1] = aRecord[2] = aRecord[3] = 0;
            return aNode == iNode ? 1 : 0;
        }
        int32_t iNode = -1;
    } corrected;
    test::TDrawnJunction j(R"(
        n
        |
    w---c---e
        |
        s
    )",
                           "sc residential name=South Road\nnc residential name=North Road\n"
                           "wc residential name=West Road\nec residential name=East Road\n");
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute("scw"), 0);
    corrected.iNode = j.NodeId('c');
    j.Map().SetCorrectedNodes(&corrected);
    CInstructionBuilder builder;
    TInstructionBuild build(builder);
    ASSERT_EQ(build.Start(j.Route(), j.Map(), 0), 0);
    int32_t r;
    while ((r = build.Step(750, nullptr)) == 0) {
    }
    j.Map().SetCorrectedNodes(nullptr);
    ASSERT_EQ(r, 1);
    ASSERT_EQ(builder.Count(), 3);
    const TInstruction& x = builder.GetInstruction(1);
    EXPECT_EQ(x.iType, 23);
    EXPECT_EQ(x.iSector, 6);  // out to the left
    EXPECT_EQ(x.iNodeIndex, 1);
    // Without the correction it is an ordinary left turn.
    ASSERT_EQ(build.Start(j.Route(), j.Map(), 0), 0);
    while ((r = build.Step(750, nullptr)) == 0) {
    }
    EXPECT_EQ(builder.GetInstruction(1).iType, 9);
}

// Across a divided road: the second carriageway 15 m beyond the first is
// part of the same junction, so a left turn onto it is one instruction
// over both, and going straight across says nothing.
TEST(Forks, CrossingADividedRoadIsOneJunction) {
    const std::vector<TMetrePoint> KPoints = {{'s', 0, -300}, {'a', 0, 0},   {'b', 0, 15},  {'n', 0, 300},
                                              {'w', -500, 0}, {'e', 500, 0}, {'E', 500, 15}, {'W', -500, 15}};
    const std::string KWays = "wae primary oneway dual_carriageway=yes name=Grand Avenue\n"
                              "EbW primary oneway dual_carriageway=yes name=Grand Avenue\n"
                              "sabn residential name=Cross Street\n";
    test::TGuidanceRun r = RunOn(KPoints, KWays, "sabW", {}, 2);
    EXPECT_EQ(r.Types(), "0 9 1") << r.iOut;
    EXPECT_EQ(r.Field(1, "node"), 1);
    EXPECT_EQ(r.Field(1, "end_node"), 2);
    r = RunOn(KPoints, KWays, "sabn", {}, 2);
    EXPECT_EQ(r.Types(), "0 1") << r.iOut;
}

// A ramp that joins a motorway adds no instruction: the turn onto the ramp
// says it as its then-phrase ("then take the motorway", 13).
TEST(Forks, OntoTheMotorwayOverARamp) {
    test::TGuidanceRun r = RunOn({{'s', -600, -300}, {'t', -300, -300}, {'x', -300, -600}, {'r', -100, -100},
                                  {'a', 0, -3000}, {'j', 0, 0}, {'c', 0, 3000}},
                                 "st residential name=Side Street\ntx residential name=Other\n"
                                 "trj motorway_link oneway\najc motorway oneway name=M1\n",
                                 "stjc");
    EXPECT_EQ(r.Types(), "0 8 1") << r.iOut;
    EXPECT_EQ(r.Field(1, "then_phrase"), 13);
}

// The road information: one stretch per road the route follows (a road
// that goes on unnamed for at most 2500 m is the same stretch), and the
// places it passes, each with the radius within which it counts as passed:
// the place's own (a class-12 place 2000 m, halved on European maps) or the
// distance to the route and 500 m more, and at least 1000 m; a capital named
// Paris (in any case of letters; the map writes it "Paris") 20000 m, another
// capital 10000 m (its 20000 m halved).
TEST(RoadInformation, StretchesAndPlaces) {
    const std::vector<TMetrePoint> KRoad = {{'a', 0, 0}, {'b', 1000, 0}, {'c', 3480, 0}, {'d', 4000, 0}};
    const std::string KWays = "ab residential name=Long Road\nbc residential\ncd residential name=Long Road\n";
    test::TGuidanceRun r = RunOn(KRoad, KWays, "abcd");
    ASSERT_EQ(r.iRoadInfos.size(), 1u) << r.iOut;
    EXPECT_NE(r.iRoadInfos[0].find("kind 1 words 0 3 0 0 0 text Long Road"), std::string::npos) << r.iOut;
    std::vector<TMetrePoint> farther = KRoad;
    farther[2].iEast = 3540;
    farther[3].iEast = 4060;
    r = RunOn(farther, KWays, "abcd");
    ASSERT_EQ(r.iRoadInfos.size(), 2u) << r.iOut;
    EXPECT_NE(r.iRoadInfos[1].find("kind 1 words 2 3 0 0 0 text Long Road"), std::string::npos) << r.iOut;

    // Places beside the road: 300 m and 900 m off it.
    std::vector<TMetrePoint> places = KRoad;
    places.push_back({'x', 0, 300});
    places.push_back({'y', 4000, -900});
    r = RunOn(places, KWays + "x place=neighbourhood name=Les Moulins\ny place=neighbourhood name=La Source\n",
              "abcd");
    ASSERT_EQ(r.iRoadInfos.size(), 3u) << r.iOut;
    EXPECT_NE(r.iRoadInfos[0].find(" 1000 text Les Moulins"), std::string::npos) << r.iOut;
    EXPECT_NE(r.iRoadInfos[2].find(" 1400 text La Source"), std::string::npos) << r.iOut;
    // A capital 12 km away named Paris; another 5 km away, and 12 km away.
    places = KRoad;
    places.push_back({'p', 2000, 12000});
    r = RunOn(places, KWays + "p place=city capital=yes name=paris\n", "abcd");
    ASSERT_GE(r.iRoadInfos.size(), 1u) << r.iOut;
    EXPECT_NE(r.iRoadInfos[0].find(" 20000 text Paris"), std::string::npos) << r.iOut;
    r = RunOn(places, KWays + "p place=city capital=yes name=Lyon\n", "abcd");
    ASSERT_GE(r.iRoadInfos.size(), 1u) << r.iOut;
    EXPECT_NE(r.iRoadInfos[0].find(" 12665 text Lyon"), std::string::npos) << r.iOut;  // 12165 m off, 500 more
    places.back().iNorth = 5000;
    r = RunOn(places, KWays + "p place=city capital=yes name=Lyon\n", "abcd");
    ASSERT_GE(r.iRoadInfos.size(), 1u) << r.iOut;
    EXPECT_NE(r.iRoadInfos[0].find(" 10000 text Lyon"), std::string::npos) << r.iOut;
}

}  // namespace

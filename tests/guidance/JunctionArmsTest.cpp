// The arms of drawn junctions: a plain crossing, a junction spanning more
// route nodes than the search takes, a turn the map forbids and the merge
// that lifts it, a walker's junction, the direction of a ramp measured
// farther along, the two carriageways of a divided road paired, and more
// arms than the buffer holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "tests/guidance/GuidanceTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace junction_arms_test {

namespace {

using test::RoadTags;
using test::TDrawnJunction;

int32_t Heading(TDrawnJunction& aJ, char aFrom, char aTo) {
    TNodeRec a = aJ.Fixture().Node(aFrom), b = aJ.Fixture().Node(aTo);
    int16_t at = 0;
    aJ.Map().GetLineEndAngles(a, b, &at, nullptr);
    return at;
}

// A connector far from every junction makes the map mark its connectors
// itself, so that only the lines drawn as connectors are taken as such.
const char KRemoteConnector[] = "YZ connector residential\n";

TEST(JunctionArms, PlainCrossingHasFourArmsAndOneBranchingNode) {
    TDrawnJunction j(R"(
            n
            |
        w---c---e
            |
            s           Y Z
    )",
                     std::string("wce residential\nncs residential\n") + KRemoteConnector);
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute("wce"), 0);
    const auto arms = j.Collect(1, 1);
    EXPECT_EQ(arms.iResult, 4);
    EXPECT_EQ(arms.iInternal, 0);
    EXPECT_EQ(arms.iBranching, 1);
    EXPECT_EQ(arms.iEnd, 1);
    ASSERT_EQ(arms.iArms.size(), 4u);
    EXPECT_EQ(j.Letter(arms.iArms[0].iLine.iTo), 'w');
    EXPECT_EQ(arms.iArms[0].iFlags, KArmArrival);
    EXPECT_EQ(j.Letter(arms.iArms[1].iLine.iTo), 'e');
    EXPECT_EQ(arms.iArms[1].iFlags, KArmExit);
    // Absolute angles: the headings in which the roads leave the crossing.
    const struct { char iFar; int32_t iAngle; } KExpected[] = {{'w', 270}, {'e', 90}, {'n', 0}, {'s', 180}};
    for (const auto& e : KExpected) {
        const TJunctionArm* arm = j.Arm(arms, 'c', e.iFar);
        ASSERT_NE(arm, nullptr) << e.iFar;
        EXPECT_NEAR(arm->iAbsoluteAngle, e.iAngle, 1) << e.iFar;
        EXPECT_EQ(arm->iRelativeAngle, KArmAngleNotComputed);
    }
    EXPECT_EQ(j.Arm(arms, 'c', 'n')->iFlags, 0);
}


// A straight road of single lines, each letter a node, with a side road at
// m: a junction spanning 32 route nodes is searched whole (its side road is
// an arm, the route's lines inside it internal), one of 33 is not.
TEST(JunctionArms, AJunctionOfMoreThan32RouteNodesKeepsOnlyArrivalAndExit) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHI";
    std::string row, ways;
    for (size_t k = 0; k < letters.size(); ++k) {
        row += letters[k];
        row += ' ';
        if (k + 1 < letters.size()) ways += std::string() + letters[k] + letters[k + 1] + " residential\n";
    }
    std::string grid = "\n" + row + "\n";
    grid += std::string(2 * 12, ' ') + "0\n";  // below m
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 50;
    TDrawnJunction j(grid + "\n   Y Z\n", ways + "m0 residential\n" + KRemoteConnector, options);
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute(letters), 0);
    const struct {
        int32_t iEnd;
        int32_t iResult;
        int32_t iInternal;
        const char* iArms;
    } KCases[] = {
        {32, 3, 31, "b>a G>H m>0"},  // route nodes 1 .. 32
        {33, 2, 0, "b>a H>I"},       // route nodes 1 .. 33: more than 32
    };
    for (const auto& c : KCases) {
        const auto arms = j.Collect(1, c.iEnd);
        EXPECT_EQ(arms.iResult, c.iResult) << c.iEnd;
        EXPECT_EQ(j.ArmLetters(arms), c.iArms) << c.iEnd;
        EXPECT_EQ(arms.iEnd, c.iEnd);
        if (c.iResult > 2) {
            EXPECT_EQ(arms.iInternal, c.iInternal);
            EXPECT_EQ(arms.iBranching, 1);
        }
    }
}

// w -> c -> n is barred: the street n is an arm the route cannot take from
// the arrival road.
TEST(JunctionArms, AForbiddenTurnIsAnArmMarkedNotRealExit) {
    TDrawnJunction j(R"(
            n
            |
        w---c---e
            |
            s           Y Z
    )",
                     std::string("wc residential\nce residential\nnc residential\ncs residential\nwcn restriction=no_left_turn\n") +
                         KRemoteConnector);
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.Fixture().Map().iStats.iRestrictionsKept, 1);
    ASSERT_EQ(j.BuildRoute("wce"), 0);
    const auto arms = j.Collect(1, 1);
    ASSERT_EQ(arms.iResult, 4);
    EXPECT_EQ(j.Arm(arms, 'c', 'n')->iFlags, KArmRestricted);
    EXPECT_EQ(j.Arm(arms, 'c', 's')->iFlags, 0);
    // From the other side the same turn is allowed.
    ASSERT_EQ(j.BuildRoute("ecw"), 0);
    EXPECT_EQ(j.Arm(j.Collect(1, 1), 'c', 'n')->iFlags, 0);
}

// The way w -> c -> p -> Q -> x through the connectors c-p and p-Q is
// barred, but Q is also reached by the road c-Q: that road lies inside the
// junction, and x is a real exit.
TEST(JunctionArms, AnArmReachedByAnotherRoadLosesItsRestriction) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    TDrawnJunction j(R"(
        w-------c-------e
                |\
                | p
                |/
                Q-------x
    )",
                     "wc residential\nce residential\ncQ residential\nQx residential\ncp connector residential\n"
                     "pQ connector residential\nwcpQx restriction=no_straight_on\n",
                     options);
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.Fixture().Map().iStats.iRestrictionsKept, 1);
    ASSERT_EQ(j.BuildRoute("wce"), 0);
    const auto arms = j.Collect(1, 1);
    EXPECT_EQ(arms.iResult, 3);
    EXPECT_EQ(j.ArmLetters(arms), "c>w c>e Q>x");
    ASSERT_NE(j.Arm(arms, 'Q', 'x'), nullptr);
    EXPECT_EQ(j.Arm(arms, 'Q', 'x')->iFlags, 0);
    EXPECT_EQ(arms.iInternal, 3);  // c-p, p-Q and the road c-Q
    EXPECT_EQ(arms.iBranching, 2);
}

// A walker is not bound by turn restrictions, may use closed roads and
// walks one-way connectors against their direction.
TEST(JunctionArms, PedestrianJunctionTakesClosedRoadsAndOneWayConnectors) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    TDrawnJunction j(R"(
                  n
                  |
                  |
        w---------c---------e
                 /|\
                q | z
                | s
                r        Y Z
    )",
                     std::string("wc residential\nce residential\nnc residential\ncs residential\nqc connector residential oneway=yes\n"
                                 "qr residential\ncz closed residential\nwcn restriction=no_left_turn\n") +
                         KRemoteConnector,
                     options);
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute("wce"), 0);
    const struct {
        int32_t iPedestrian;
        int32_t iResult;
        int32_t iInternal;
        const char* iFlags;  // arm: flags
    } KCases[] = {
        {0, 5, 0, "c>w:2 c>e:4 c>n:8 c>q:0 c>s:0"},
        {1, 6, 1, "c>w:2 c>e:4 c>n:0 c>s:0 c>z:0 q>r:0"},
    };
    for (const auto& c : KCases) {
        const auto arms = j.Collect(1, 1, c.iPedestrian);
        EXPECT_EQ(arms.iResult, c.iResult) << c.iPedestrian;
        EXPECT_EQ(arms.iInternal, c.iInternal) << c.iPedestrian;
        std::vector<std::string> flags;
        for (const TJunctionArm& a : arms.iArms)
            flags.push_back(std::string() + j.Letter(a.iLine.iFrom) + ">" + j.Letter(a.iLine.iTo) + ":" +
                            std::to_string(a.iFlags));
        std::sort(flags.begin() + 2, flags.end());
        std::string joined;
        for (const std::string& f : flags) joined += (joined.empty() ? "" : " ") + f;
        EXPECT_EQ(joined, c.iFlags) << c.iPedestrian;
    }
    // Which of those lines may be driven both ways.
    const struct {
        char iFrom, iTo;
        int32_t iTwoWay;
    } KLines[] = {{'c', 'n', 1}, {'c', 'q', 0}, {'q', 'c', 0}, {'c', 'z', 0}, {'q', 'r', 1}};
    for (const auto& l : KLines) {
        TLineRec line = j.Fixture().Line(l.iFrom, l.iTo);
        EXPECT_EQ(j.Map().IsTwoWayLine(line), l.iTwoWay) << l.iFrom << l.iTo;
    }
}

// The route's exit line ends at a node that connectors join to the
// junction, where another road begins: the junction goes on along the
// route, and the collection starts again with the exit one line later.
TEST(JunctionArms, AnExitEndingWhereAnotherArmBeginsMovesTheEndOn) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10;
    TDrawnJunction j(R"(
        w-----c-----e-----x
               \   /
                p-
    )",
                     "wc residential\nce residential\nex residential\ncp connector residential\n"
                     "pe connector residential\n",
                     options);
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute("wcex"), 0);
    const auto arms = j.Collect(1, 1);
    EXPECT_EQ(arms.iResult, 2);
    EXPECT_EQ(arms.iEnd, 2);
    EXPECT_EQ(j.ArmLetters(arms), "c>w e>x");
    EXPECT_EQ(arms.iArms[1].iFlags, KArmExit);
    EXPECT_EQ(arms.iInternal, 2);  // the route's line c-e and the connector e-p
    EXPECT_EQ(arms.iBranching, 2);
    // The area reaches the node the exit now leaves from.
    const TNodeRec c = j.Fixture().Node('c'), e = j.Fixture().Node('e');
    EXPECT_EQ(arms.iArea.left, c.iX);
    EXPECT_EQ(arms.iArea.right, e.iX);
}

// A ramp that leaves at a slight angle and bends away: its direction is
// the one measured 200 m along, unless an arm lies between the two
// directions or the junction gives no reason to look farther.
TEST(JunctionArms, ARampLeavingSlightlyTakesTheDirectionFartherAlong) {
    const std::string ramp = RoadTags(4, -1, true);
    const std::string single = RoadTags(2);
    const std::string plain = RoadTags(0, 6);
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    // c at the foot of a straight road north; the ramp leaves at about 11
    // degrees right and bends to about 51 after 100 m; d a side road at 31.
    const std::string grid = test::Grid({{'n', 10, 0},  {'c', 10, 20}, {'s', 10, 30}, {'a', 11, 15},
                                         {'b', 21, 7},  {'d', 16, 10}, {'Y', 30, 30}, {'Z', 32, 30}});
    const struct {
        const char* iCase;
        const std::string iArrival;
        bool iSideRoad;
        bool iRefined;
    } KCases[] = {
        {"a single carriageway arrives", single, false, true},
        {"an arm lies between", single, true, false},
        {"three arms and a long road ahead", plain, false, false},
    };
    for (const auto& c : KCases) {
        std::string ways = "sc " + c.iArrival + "\ncn " + plain + "\ncab " + ramp + "\n" + KRemoteConnector;
        if (c.iSideRoad) ways += "cd " + plain + "\n";
        TDrawnJunction j(grid, ways, options);
        ASSERT_TRUE(j.IsOpen()) << j.Error();
        ASSERT_EQ(j.BuildRoute("scb"), 0) << c.iCase;
        const auto arms = j.Collect(1, 1);
        ASSERT_GE(arms.iResult, 3) << c.iCase;
        const int32_t raw = Heading(j, 'c', 'b');
        TNodeRec cNode = j.Fixture().Node('c'), bNode = j.Fixture().Node('b');
        int16_t ahead = 0;
        j.Map().GetLineHeadingAhead(cNode, bNode, &ahead, 200);
        EXPECT_GT(ahead - raw, 30) << "the drawing bends the ramp";
        const int32_t back = (arms.iArms[0].iAbsoluteAngle + 180) % 360;
        // Refined: back + (ahead - back), the heading measured 200 m along
        // (back is 0 here: the road arrives from the south).
        EXPECT_EQ(back, 0) << c.iCase;
        EXPECT_EQ(arms.iArms[1].iAbsoluteAngle, c.iRefined ? ahead : raw) << c.iCase;
        EXPECT_EQ(arms.iEnd, 1) << c.iCase;
    }
}

// Two one-way carriageways of one named road meeting the junction at one
// node, 40 m long and joined by a short line at their far ends, are one
// pair without a shape comparison; the carriageways of another road that
// run side by side after a bend take the heading they share.
TEST(JunctionArms, CarriagewaysOfOneRoadArePairedWithOneAngle) {
    const std::string half = RoadTags(1, 2, true) + " name=High Street";
    const std::string plain = RoadTags(0, 6);
    {
        mapwriter::TFixtureOptions options;
        options.iGridMetres = 5;
        // 40 m carriageways about 14 degrees apart, their far ends 10 m apart.
        TDrawnJunction j(test::Grid({{'w', 0, 10}, {'c', 20, 10}, {'a', 28, 9}, {'b', 28, 11}, {'D', 60, 9},
                                     {'E', 60, 11}, {'s', 20, 30}, {'Y', 40, 30}, {'Z', 42, 30}}),
                         "ca" + std::string(" ") + half + "\naD " + half + "\nEb " + half + "\nbc " + half +
                             "\nab " + plain + "\nwc " + plain + "\ncs " + plain + "\n" + KRemoteConnector,
                         options);
        ASSERT_TRUE(j.IsOpen()) << j.Error();
        ASSERT_EQ(j.BuildRoute("wcs"), 0);
        auto arms = j.Collect(1, 1);
        ASSERT_EQ(arms.iResult, 4);
        TJunctionWorkspace workspace;
        workspace.Bind(&j.Map(), &j.Route());
        const int32_t a = Heading(j, 'c', 'a'), b = Heading(j, 'c', 'b');
        EXPECT_GT(AngleDifference(a, b), 15);
        EXPECT_EQ(PairCarriageways(workspace, arms.iArms.data(), arms.iResult, 0, 1, 0), 0);
        const TJunctionArm* A = nullptr;
        const TJunctionArm* B = nullptr;
        for (const TJunctionArm& arm : arms.iArms) {
            if (arm.iLine.iTo == j.NodeId('a')) A = &arm;
            if (arm.iLine.iTo == j.NodeId('b')) B = &arm;
        }
        ASSERT_TRUE(A && B);
        EXPECT_EQ(A->iFlags, KArmPaired);
        EXPECT_EQ(B->iFlags, KArmPaired);
        EXPECT_EQ(A->iAbsoluteAngle, MeanAngle(a, b));
        EXPECT_EQ(B->iAbsoluteAngle, MeanAngle(a, b));
        EXPECT_EQ(arms.iArms[0].iFlags, KArmArrival);  // the other arms stay apart
    }
    {
        mapwriter::TFixtureOptions options;
        options.iGridMetres = 10;
        // Carriageways leaving at about 72 and 135 degrees that bend to run
        // side by side, 30 m apart, at about 96.
        TDrawnJunction j(test::Grid({{'w', 0, 10}, {'c', 10, 10}, {'a', 13, 9}, {'b', 12, 12}, {'D', 33, 11},
                                     {'E', 32, 14}, {'s', 10, 25}, {'Y', 40, 25}, {'Z', 42, 25}}),
                         "caD " + half + "\nEbc " + half + "\nwc " + plain + "\ncs " + plain + "\n" +
                             KRemoteConnector,
                         options);
        ASSERT_TRUE(j.IsOpen()) << j.Error();
        ASSERT_EQ(j.BuildRoute("wcs"), 0);
        auto arms = j.Collect(1, 1);
        ASSERT_EQ(arms.iResult, 4);
        const int32_t a = Heading(j, 'c', 'D'), b = Heading(j, 'c', 'E');
        int32_t shared = 0;
        TLineRec lineA = j.Fixture().Line('c', 'D'), lineB = j.Fixture().Line('c', 'E');
        ASSERT_EQ(j.Map().GetAngleBetweenLines(lineA, lineB, j.Map().RoadClassLimit(2), &shared), 1);
        ASSERT_NE(shared, MeanAngle(a, b)) << "the drawing must tell the two apart";
        ASSERT_TRUE(AngleDifference(shared, a) < AngleDifference(a, b) &&
                    AngleDifference(shared, b) < AngleDifference(a, b));
        // When the shapes cannot be read, the comparison decides nothing:
        // the pairing fails and pairs no arms.
        test::TGuidanceMapView unreadable(j.Map());
        unreadable.iShapesAlongFail = true;
        TJunctionWorkspace failing;
        failing.Bind(&unreadable, &j.Route());
        auto untouched = arms;
        EXPECT_EQ(PairCarriageways(failing, untouched.iArms.data(), untouched.iResult, 0, 1, 0), KErrMapRead);
        for (const TJunctionArm& arm : untouched.iArms) EXPECT_FALSE(arm.iFlags & KArmPaired);

        TJunctionWorkspace workspace;
        workspace.Bind(&j.Map(), &j.Route());
        EXPECT_EQ(PairCarriageways(workspace, arms.iArms.data(), arms.iResult, 0, 1, 0), 0);
        int32_t paired = 0;
        for (const TJunctionArm& arm : arms.iArms) {
            if (!(arm.iFlags & KArmPaired)) continue;
            ++paired;
            EXPECT_EQ(arm.iAbsoluteAngle, shared);
        }
        EXPECT_EQ(paired, 2);
    }
}

// Where the route itself arrives or leaves on one of two paired
// carriageways, the shared angle becomes the route's heading there: the
// end heading of the arrival road, the start heading of the exit road.
TEST(JunctionArms, PairedCarriagewaysOfTheRouteSetItsHeadings) {
    const std::string half = RoadTags(1, 2, true) + " name=High Street";
    const std::string plain = RoadTags(0, 6);
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 5;
    const struct {
        const char* iRoute;
        int32_t iStart;        // the junction's route node
        char iPairedWith;      // the far node of the carriageway the route does not use
        uint8_t iRouteFlag;    // what both carriageways become
    } KCases[] = {
        {"wcaD", 1, 'b', KArmExit},
        {"Ebcs", 2, 'a', KArmArrival},
    };
    for (const auto& c : KCases) {
        TDrawnJunction j(test::Grid({{'w', 0, 10}, {'c', 20, 10}, {'a', 28, 9}, {'b', 28, 11}, {'D', 60, 9},
                                     {'E', 60, 11}, {'s', 20, 30}, {'Y', 40, 30}, {'Z', 42, 30}}),
                         "ca " + half + "\naD " + half + "\nEb " + half + "\nbc " + half + "\nab " + plain +
                             "\nwc " + plain + "\ncs " + plain + "\n" + KRemoteConnector,
                         options);
        ASSERT_TRUE(j.IsOpen()) << j.Error();
        ASSERT_EQ(j.BuildRoute(c.iRoute), 0) << c.iRoute;
        auto arms = j.Collect(c.iStart, c.iStart);
        ASSERT_EQ(arms.iResult, 4) << c.iRoute;
        const int32_t mean = MeanAngle(Heading(j, 'c', 'a'), Heading(j, 'c', 'b'));
        const int16_t arrivalStart = j.Route().Node(c.iStart - 1).iHeadingIn;
        const int16_t exitEnd = j.Route().Node(c.iStart).iHeadingOut;
        TJunctionWorkspace workspace;
        workspace.Bind(&j.Map(), &j.Route());
        ASSERT_EQ(PairCarriageways(workspace, arms.iArms.data(), arms.iResult, c.iStart - 1, c.iStart, 0), 0);
        const TJunctionArm* other = j.Arm(arms, 'c', c.iPairedWith);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->iFlags, KArmPaired | c.iRouteFlag) << c.iRoute;
        EXPECT_EQ(other->iAbsoluteAngle, mean);
        const TJunctionArm& own = arms.iArms[c.iRouteFlag == KArmExit ? 1 : 0];
        EXPECT_EQ(own.iFlags, KArmPaired | c.iRouteFlag) << c.iRoute;
        if (c.iRouteFlag == KArmExit) {
            EXPECT_EQ(j.Route().Node(c.iStart).iHeadingIn, mean) << c.iRoute;
        } else {
            EXPECT_EQ(j.Route().Node(c.iStart - 1).iHeadingOut, (mean + 180) % 360) << c.iRoute;
        }
        // The other ends of those roads keep their headings.
        EXPECT_EQ(j.Route().Node(c.iStart - 1).iHeadingIn, arrivalStart);
        EXPECT_EQ(j.Route().Node(c.iStart).iHeadingOut, exitEnd);
        // Without route nodes nothing of the route is written.
        auto again = j.Collect(c.iStart, c.iStart);
        j.Route().SetNodeHeadings(c.iStart, 1, exitEnd);
        j.Route().SetNodeHeadings(c.iStart - 1, arrivalStart, 2);
        ASSERT_EQ(PairCarriageways(workspace, again.iArms.data(), again.iResult, -1, -1, 0), 0);
        EXPECT_EQ(j.Route().Node(c.iStart).iHeadingIn, 1);
        EXPECT_EQ(j.Route().Node(c.iStart - 1).iHeadingOut, 2);
    }
}

// Ten junction nodes joined by connectors, every one with roads to the
// same far nodes: 70 arms can be reached, 64 are gathered, 32 count.
TEST(JunctionArms, SeventyReachableArmsFillTheBufferAndCountThirtyTwo) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 10;
    const std::string junction = "chijklmnop";  // c and the nodes behind it
    std::string ways = "wc residential\nce residential\n";
    for (size_t k = 0; k + 1 < junction.size(); ++k)
        ways += std::string() + junction[k] + junction[k + 1] + " connector residential\n";
    for (char far : std::string("ABCDE")) ways += std::string("c") + far + " residential\n";
    for (char node : junction.substr(1))
        for (char far : std::string("ABCDEFG")) ways += std::string() + node + far + " residential\n";
    TDrawnJunction j(R"(
    A       B       C       D       E       F       G



















    w         c  h  i  j  k  l  m  n  o  p



















              e
    )",
                     ways, options);
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute("wce"), 0);
    const auto arms = j.Collect(1, 1);
    EXPECT_EQ(arms.iResult, 32);
    EXPECT_EQ(arms.iFilled, 64);
    EXPECT_EQ(arms.iInternal, 9);
    EXPECT_EQ(arms.iBranching, 10);
}

}  // namespace

}  // namespace junction_arms_test

// The arms of drawn junctions: a plain crossing, a junction spanning more
// route nodes than the search takes, a turn the map forbids and the merge
// that lifts it, a walker's junction, the direction of a ramp measured
// farther along, the two carriageways of a divided road paired, and more
// arms than the buffer holds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "tests/guidance/GuidanceTestSupport.h"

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

}  // namespace

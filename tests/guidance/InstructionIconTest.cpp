// The manoeuvre pictures of every manoeuvre kind (0 to 97) and every exit
// kind (0 to 7) in both traffic sides, against the table written out here
// from the manoeuvre list; the roundabouts walked against the traffic on a
// walking route; the pictures of road stretches and places.
#include <gtest/gtest.h>

#include "guidance/Instruction.h"
#include "guidance/InstructionIcon.h"
#include "routing/route/RouteSettings.h"
#include "tests/guidance/GuidanceTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace instruction_icon_test {

namespace {

using test::StraightNodes;
using test::TNodeChain;

struct TPicture {
    int32_t iGroup = -1, iIndex = -1;
    bool operator==(const TPicture& aOther) const { return iGroup == aOther.iGroup && iIndex == aOther.iIndex; }
};

// The manoeuvre list's picture of a kind, an exit kind and a traffic side,
// written out kind by kind; {-1, -1} for none.
TPicture Expected(int32_t aKind, int32_t aExit, bool aLeft, bool aChinaOrTaiwan) {
    auto exitSide = [&]() { return aExit >= 4 ? TPicture{182, 3} : TPicture{182, 4}; };
    switch (aKind) {
        case 0: return {183, 8};
        case 1: case 51: case 52: return {182, 5};
        case 2: return {182, 2};
        case 3: case 53: return {182, 8};
        case 4: return {182, 4};
        case 5: return {183, 15};
        case 6: return {183, 7};
        case 7: case 54: return {182, 7};
        case 8: return {182, 3};
        case 9: return {183, 12};
        case 10: return {183, 6};
        case 11: return {183, 17};
        case 12: return {183, 16};
        case 13: return {182, 6};
        case 14: case 15: case 16: case 17: case 18: case 19: case 50: return exitSide();
        case 20: case 21: case 22: case 23: case 24: case 25: case 26: {
            // Left traffic / otherwise.
            static const TPicture KLeft[8] = {{182, 13}, {183, 3}, {183, 5}, {183, 1},
                                              {182, 11}, {182, 15}, {182, 19}, {182, 17}};
            static const TPicture KRight[8] = {{182, 12}, {183, 2}, {183, 4}, {183, 0},
                                               {182, 11}, {182, 14}, {182, 18}, {182, 16}};
            return aLeft ? KLeft[aExit] : KRight[aExit];
        }
        case 27: return {183, 9};
        case 37: return {183, 13};
        case 38: return {183, 14};
        case 39: return {183, 10};
        case 40: return {183, 11};
        case 45: case 58: case 59: return {182, 10};
        case 46: case 60: case 61: return {182, 9};
        case 47: return aLeft ? TPicture{183, 17} : TPicture{183, 16};
        case 89: case 90: case 91: case 92: case 95: case 96: case 97:
            return aChinaOrTaiwan ? exitSide() : TPicture{183, 18};
        default: return {};
    }
}

class TFacts : public MGuidanceIconFacts {
public:
    int32_t IsChinaOrTaiwanMap() override { return iChina; }
    int32_t IsInNorthAmericaAustraliaOrTaiwan(const TPoint& aPoint) override {
        iAsked = aPoint;
        return iNorthAmerica;
    }
    const CRouteBase* IconRoute() override { return iRoute; }

    int32_t iChina = 0;
    int32_t iNorthAmerica = 0;
    const CRouteBase* iRoute = nullptr;
    TPoint iAsked{-1, -1};
};

TEST(GuidanceIconLookup, EveryManoeuvreAndExitKindOnBothSides) {
    TFacts facts;
    TGuidanceIconLookup lookup(&facts);
    int32_t pictures = 0;
    for (int32_t china = 0; china < 2; ++china) {
        facts.iChina = china;
        for (int32_t kind = 0; kind <= 97; ++kind)
            for (int32_t exit = 0; exit < 8; ++exit)
                for (int32_t left = 0; left < 2; ++left) {
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " exit " << exit << " left " << left
                                                    << " china " << china);
                    TInstruction instruction;
                    instruction.iType = uint8_t(kind);
                    instruction.iSector = uint8_t(exit);
                    TPicture got;
                    const int32_t chosen = lookup.InstructionIcon(instruction, got.iGroup, got.iIndex, left);
                    const TPicture want = Expected(kind, exit, left != 0, china != 0);
                    EXPECT_EQ(chosen, want.iGroup >= 0 ? 1 : 0);
                    EXPECT_EQ(got.iGroup, want.iGroup);
                    EXPECT_EQ(got.iIndex, want.iIndex);
                    pictures += chosen;
                }
    }
    // 51 kinds have a picture for every exit kind and side, on every map.
    EXPECT_EQ(pictures, 2 * 51 * 8 * 2);
}

TEST(GuidanceIconLookup, RoundaboutWalkedAgainstTheTraffic) {
    // A walking route whose second node is a roundabout marked as walked
    // against the country's side: its picture is the other side's.
    TNodeChain route;
    route.SetNodes(StraightNodes(4, TPoint(742000, 4373000), 50));
    CRouteSettings settings;
    route.SetSettings(&settings);
    route.At(1).iFlags = TGuidanceIconLookup::KAgainstSideNode;
    TFacts facts;
    facts.iRoute = &route;
    TGuidanceIconLookup lookup(&facts);
    TInstruction roundabout;
    roundabout.iType = 23;
    roundabout.iSector = 3;
    roundabout.iNodeIndex = 1;
    struct TCase {
        int32_t iRouteType, iNode, iLeft, iIndex;
    };
    const TCase cases[] = {
        {0, 1, 0, 0}, {0, 1, 1, 1},  // a car route keeps the country's side
        {3, 1, 0, 1}, {3, 1, 1, 0},  // walking, the marked node: the sides swap
        {3, 2, 0, 0}, {3, 2, 1, 1},  // walking, an unmarked node
        {3, 9, 0, 0},                // a node beyond the route
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "route type " << c.iRouteType << " node " << c.iNode << " left " << c.iLeft);
        settings.SetRouteType(c.iRouteType);
        roundabout.iNodeIndex = c.iNode;
        int32_t group = 0, index = 0;
        ASSERT_EQ(lookup.InstructionIcon(roundabout, group, index, c.iLeft), 1);
        EXPECT_EQ(group, 183);
        EXPECT_EQ(index, c.iIndex);
    }
    // A turn at the marked node stays as it is.
    settings.SetRouteType(3);
    TInstruction turn;
    turn.iType = 47;
    turn.iNodeIndex = 1;
    int32_t group = 0, index = 0;
    ASSERT_EQ(lookup.InstructionIcon(turn, group, index, 0), 1);
    EXPECT_EQ(index, 16);
    // Kind 93 has none, and says so in both outputs.
    turn.iType = 93;
    EXPECT_EQ(lookup.InstructionIcon(turn, group, index, 0), 0);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(index, -1);
}

TEST(GuidanceIconLookup, RoadStretchesAndPlaces) {
    TNodeChain route;
    route.SetNodes(StraightNodes(3, TPoint(742000, 4373000), 50));
    TFacts facts;
    facts.iRoute = &route;
    TGuidanceIconLookup lookup(&facts);
    struct TCase {
        int32_t iKind, iSubKind, iFlag, iNorthAmerica, iGroup, iIndex;
    };
    const TCase cases[] = {
        {1, 1, 0, 0, 182, 6},   {1, 1, 0, 1, -1, -1},  // the motorway sign outside North America ...
        {1, 2, 0, 0, 183, 9},   {1, 2, 0, 1, 183, 9},
        {1, 1, 1, 1, 183, 19},  {1, 2, 1, 0, 183, 19},  // the line flag's sign wins
        {1, 0, 0, 0, -1, -1},   {1, 0, 1, 0, 183, 19},
        {0, 0, 0, 0, 186, 12},  {-1, 0, 0, 0, -1, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.iKind << " sub-kind " << c.iSubKind << " flag " << c.iFlag
                                        << " north america " << c.iNorthAmerica);
        facts.iNorthAmerica = c.iNorthAmerica;
        TRoadInfo info;
        info.iKind = c.iKind;
        info.iWord2 = 1;
        info.iWord6 = TRoadInfo::StretchWord6(c.iSubKind, 0, c.iFlag);
        int32_t group = 0, index = 0;
        EXPECT_EQ(lookup.RoadInfoIcon(info, group, index), c.iGroup >= 0 ? 1 : 0);
        EXPECT_EQ(group, c.iGroup);
        EXPECT_EQ(index, c.iIndex);
    }
    // The region is asked of the stretch's first route node.
    TRoadInfo info;
    info.iKind = 1;
    info.iWord2 = 2;
    info.iWord6 = TRoadInfo::StretchWord6(1, 0, 0);
    int32_t group = 0, index = 0;
    lookup.RoadInfoIcon(info, group, index);
    EXPECT_EQ(facts.iAsked, TPoint(742100, 4373000));
}

}  // namespace

}  // namespace instruction_icon_test

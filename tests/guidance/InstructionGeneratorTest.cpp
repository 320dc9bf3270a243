// The instruction generator on drawn maps, read back from the guidance
// tool field by field: ordinary turns (the end of a road, U-turns by the
// driving side, a reversal at a dead end), a ferry, two keeps merged into
// straight on, two close turns joined, "the second road", a walking zone at
// the end of a drive, the slices of a long plain road, and the announcement
// tables (motorway exits in and outside North America, keeping to the
// motorway, ferries in miles).
#include <gtest/gtest.h>

#include "foundation/active/Errors.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/GuidanceTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace instruction_generator_test {

namespace {

using test::TMetrePoint;

mapwriter::TFixtureOptions Options(int32_t aGridMetres, int32_t aOriginX, int32_t aOriginY, const char* aCountry) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = aGridMetres;
    options.iOriginX = aOriginX;
    options.iOriginY = aOriginY;
    if (aCountry) options.iCountry = aCountry;
    return options;
}

// A drawing and a route through it, run through the tool.
struct TCase {
    TCase(const std::vector<TMetrePoint>& aPoints, const std::string& aWays, int32_t aGridMetres = 10,
          int32_t aOriginX = 741000, int32_t aOriginY = 4374000, const char* aCountry = nullptr)
        : iOptions(Options(aGridMetres, aOriginX, aOriginY, aCountry)),
          iMap(test::MetreGrid(aPoints, iOptions), aWays, iOptions) {}
    test::TGuidanceRun Run(const std::string& aLetters, const std::vector<std::string>& aOptions = {}) {
        EXPECT_TRUE(iMap.IsOpen()) << iMap.Error();
        test::TGuidanceRun r = test::RunGuidance(iMap, aLetters, aOptions);
        EXPECT_EQ(r.iExit, 0) << r.iErr;
        return r;
    }
    mapwriter::TFixtureOptions iOptions;
    test::TFixtureMapData iMap;
};

// The fields of one instruction that a case fixes; -1 leaves a field unchecked.
struct TExpected {
    int32_t iType, iNear, iFar, iThen, iSector, iFlags, iNode, iEnd, iFarDistance, iNearDistance, iFinal;
};

void ExpectInstruction(const test::TGuidanceRun& aRun, int32_t aIndex, const TExpected& aWant) {
    const std::pair<const char*, int32_t> KFields[] = {
        {"type", aWant.iType},        {"near_phrase", aWant.iNear}, {"far_phrase", aWant.iFar},
        {"then_phrase", aWant.iThen}, {"sector", aWant.iSector},    {"flags", aWant.iFlags},
        {"node", aWant.iNode},        {"end_node", aWant.iEnd},     {"far", aWant.iFarDistance},
        {"near", aWant.iNearDistance}, {"final", aWant.iFinal}};
    for (const auto& [key, value] : KFields) {
        if (value < 0) continue;
        EXPECT_EQ(aRun.Field(aIndex, key), value) << "instruction " << aIndex << " " << key << "\n" << aRun.iOut;
    }
}

// A stem road meets a street at a T: the turn is said as the end of the road.
TEST(GeneratorTurns, TJunctionIsTheEndOfTheRoad) {
    TCase c({{'w', -400, 0}, {'c', 0, 0}, {'e', 400, 0}, {'s', 0, -400}},
            "wc residential name=High Street\nce residential name=High Street\ncs residential name=Stem Road\n");
    const test::TGuidanceRun r = c.Run("sce", {"--speech", "--plain"});
    EXPECT_EQ(r.Types(), "0 5 1");
    ExpectInstruction(r, 1, {5, 5, 255, 255, 2, 0x40, 1, 1, 0, 300, 50});
    // "At the end of the road, turn right": 48 in place of the distance.
    EXPECT_NE(r.iOut.find("speech 1 near: codes [48 5] samples [49 13]"), std::string::npos) << r.iOut;
    EXPECT_NE(r.iOut.find("plain 1: 400 m: At the end of the road, turn right onto High Street"), std::string::npos)
        << r.iOut;
}

// A bend of 90 degrees 300 m before a T-junction on primary roads: the
// road end is announced from after the bend (300 - 35 = 265 m, its near
// stage at 200 m, fixed) instead of from 800 m.
TEST(GeneratorTurns, ABendBeforeTheEndOfTheRoad) {
    const std::string KWays = "skc primary name=Stem Road\nwc primary name=High Street\nce primary name=High Street\n";
    TCase bend({{'s', -1500, -300}, {'k', 0, -300}, {'w', -600, 0}, {'c', 0, 0}, {'e', 600, 0}}, KWays);
    test::TGuidanceRun r = bend.Run("sce");
    ExpectInstruction(r, 1, {5, 5, 255, 255, 2, 0x60, 1, 1, 265, 200, 80});
    TCase straight({{'s', 0, -1500}, {'w', -600, 0}, {'c', 0, 0}, {'e', 600, 0}},
                   "sc primary name=Stem Road\nwc primary name=High Street\nce primary name=High Street\n");
    r = straight.Run("sce");
    ExpectInstruction(r, 1, {5, 5, 255, 255, 2, 0x40, 1, 1, 0, 800, 80});
}

// The end of a divided road: the route arrives on one carriageway and leaves
// on the other at one node, 180 degrees: 11 where traffic keeps left, 12
// where it keeps right.
TEST(GeneratorTurns, UTurnAtOneNodeByDrivingSide) {
    const std::vector<TMetrePoint> KPoints = {{'n', 0, 80}, {'c', 0, 50},   {'a', -20, 30},
                                              {'b', 20, 30}, {'s', -20, -40}, {'t', 20, -40}};
    const std::string KWays = "sac primary oneway dual_carriageway=yes name=Avenue\n"
                              "cbt primary oneway dual_carriageway=yes name=Avenue\n"
                              "cn primary name=Avenue\n";
    const struct {
        const char* iWhere;
        int32_t iOriginX, iOriginY, iCode;
    } KCases[] = {{"Monaco", 741000, 4374000, 12}, {"London", -12000, 5150000, 11}};
    for (const auto& k : KCases) {
        TCase c(KPoints, KWays, 10, k.iOriginX, k.iOriginY);
        const test::TGuidanceRun r = c.Run("sct");
        ASSERT_EQ(r.iInstructions.size(), 3u) << k.iWhere << "\n" << r.iOut;
        ExpectInstruction(r, 1, {k.iCode, k.iCode, 255, -1, 4, -1, 1, 1, -1, -1, -1});
    }
}

// Out along a dead end and straight back: try a U-turn (47) at its end,
// said after the turn into it ("then, when possible, make a U-turn").
TEST(GeneratorTurns, ReversalAtADeadEnd) {
    TCase c({{'x', -400, 0}, {'a', 0, 0}, {'y', 400, 0}, {'b', 0, -300}},
            "xay residential name=Main Road\nab residential name=Dead End\n");
    const test::TGuidanceRun r = c.Run("xabay");
    EXPECT_EQ(r.Types(), "0 5 47 5 1");
    ExpectInstruction(r, 1, {5, 5, 255, 47, 2, 0x00, 1, 1, -1, -1, -1});
    ExpectInstruction(r, 2, {47, 47, 255, 255, 4, 0x20, 2, 2, 0, 200, 200});
}

// A road onto a ferry: 27, with its far stage "ahead, take the ferry" (36)
// 2000 m before (3200 m in miles); ferry lines after each other say nothing.
TEST(GeneratorTurns, FerryEntry) {
    // The ferry lies 5 km from the start: its far stage fits in miles too.
    TCase c({{'a', 0, 0}, {'b', 5000, 0}, {'c', 7000, 0}, {'d', 9000, 0}, {'e', 9400, 0}},
            "ab residential name=Quay\nbc ferry name=Harbour Ferry\ncd ferry name=Harbour Ferry\n"
            "de residential name=Quay\n");
    test::TGuidanceRun r = c.Run("abcde");
    EXPECT_EQ(r.Types(), "0 27 1");
    ExpectInstruction(r, 1, {27, 27, 36, 255, 0, 0x00, 1, 1, 2000, 500, 50});
    r = c.Run("abcde", {"--mode", "2"});
    ExpectInstruction(r, 1, {27, 27, 36, 255, 0, 0x00, 1, 1, 3200, 402, 50});
    // The road information marks the ferry's stretch (class summary 2).
    ASSERT_GE(r.iRoadInfos.size(), 2u);
    EXPECT_NE(r.iRoadInfos[1].find("kind 1 words 1 3 0 0 2 text Harbour Ferry"), std::string::npos) << r.iOut;
}

// Keep right at a fork and, 21 m on, keep left at the next: closer than two
// thirds of the class-1 limit of 50 m, the two are one instruction, straight
// on, over both forks.
TEST(GeneratorTurns, KeepRightThenKeepLeftMergeIntoStraightOn) {
    TCase c({{'a', 0, 0}, {'b', 200, 0}, {'c', 220, -4}, {'L', 300, 17}, {'d', 300, -5}, {'e', 300, -40},
             {'z', 400, -6}},
            "ab trunk oneway name=Coast Road\nbc trunk oneway name=Coast Road\nbL trunk oneway name=Coast Road\n"
            "cd trunk oneway name=Coast Road\ndz trunk oneway name=Coast Road\nce trunk oneway name=Coast Road\n",
            2);
    // Each fork alone.
    test::TGuidanceRun r = c.Run("abc");
    ExpectInstruction(r, 1, {3, 3, 255, -1, 1, -1, 1, 1, -1, -1, -1});
    r = c.Run("bcd");
    ExpectInstruction(r, 1, {7, 7, 255, -1, 7, -1, 1, 1, -1, -1, -1});
    // Both: one straight-on over nodes 1 to 2, keeping the first one's sector.
    r = c.Run("abcdz");
    EXPECT_EQ(r.Types(), "0 2 1");
    ExpectInstruction(r, 1, {2, 2, 255, -1, 1, 0x00, 1, 2, -1, 800, 80});
}

// A right turn and 15 m on another right on class-5 roads: the joint angle
// (180) is too sharp to merge, so the first is joined with the second (0x10)
// and says it as its then-phrase.
TEST(GeneratorTurns, TwoCloseRightsAreJoined) {
    TCase c({{'a', 0, -300}, {'b', 0, 0}, {'n', 0, 200}, {'c', 15, 0}, {'e', 300, 0}, {'d', 15, -300}},
            "abn unclassified name=North Road\nbce unclassified name=Cross Street\ncd unclassified name=South Road\n",
            2);
    const test::TGuidanceRun r = c.Run("abcd", {"--speech"});
    EXPECT_EQ(r.Types(), "0 5 5 1");
    ExpectInstruction(r, 1, {5, 5, 255, 5, 2, 0x10, 1, 1, 0, 300, 50});
    ExpectInstruction(r, 2, {5, 5, 255, 255, 2, 0x00, 2, 2, 0, 0, 30});
    // "After 300 metres turn right, then turn right."
    EXPECT_NE(r.iOut.find("speech 1 near: codes [62 74 65 5 63 5] samples [0 5 11 13 54 13]"), std::string::npos)
        << r.iOut;
}

// One side road on the right 40 m before a right turn: "take the second
// road on the right" (37); the side road also brings the final stage
// forward to 26 m (40 x 2 / 3).
TEST(GeneratorTurns, SecondRoadRight) {
    TCase c({{'a', 0, -400}, {'s', 0, -40}, {'x', 200, -40}, {'c', 0, 0}, {'n', 0, 300}, {'e', 300, 0},
             {'w', -300, 0}},
            "ascn residential name=Long Street\nsx residential name=Side Street\nwce residential name=Cross Street\n");
    const test::TGuidanceRun r = c.Run("asce", {"--speech"});
    EXPECT_EQ(r.Types(), "0 5 1");
    ExpectInstruction(r, 1, {5, 37, 255, 255, 2, 0x00, 2, 2, 0, 300, 26});
    EXPECT_NE(r.iOut.find("speech 1 near: codes [62 74 65 37] samples [0 5 11 15]"), std::string::npos) << r.iOut;
}

// The drive ends where the roads closed to cars begin: the turn into the
// zone becomes the arrival (52, the destination on the left), nothing is
// said inside it, and the arrival at its end follows without a near stage.
// Cycling, the route is ridden on: no early arrival.
TEST(GeneratorTurns, WalkingZoneEndsTheDrive) {
    TCase c({{'a', 0, -400}, {'b', 0, 0}, {'n', 0, 300}, {'c', 300, 0}, {'d', 300, 200}, {'e', 300, 400},
             {'z', 600, 0}, {'r', 300, -300}},
            "abn residential name=Long Street\nbcz residential name=Market Street\n"
            "cde residential closed name=Market Walk\ncr residential name=South Road\n");
    test::TGuidanceRun r = c.Run("abce");
    EXPECT_EQ(r.Types(), "0 5 52 1");
    ExpectInstruction(r, 2, {52, 52, 255, 255, 6, 0x80, 2, 2, -1, -1, -1});
    ExpectInstruction(r, 3, {1, 255, 255, 255, 0, 0x80, 3, 3, -1, -1, -1});
    r = c.Run("abce", {"--travel", "4"});
    EXPECT_EQ(r.Types(), "0 5 9 1");
    // A rider's final stage (15 m) lies within 100 m of the near one (80 m):
    // it is lowered and raised again to 30.
    ExpectInstruction(r, 2, {9, 9, 255, 255, 6, 0x80, 2, 2, 0, 80, 30});
}

// A long plain road: a slice walks 32 nodes (progress 32 x 50 / 40), the
// rest of the walk and the road-information pass share the next slice up to
// the stretch's 32nd node (33 x 50 / 40 + 50), and the last ends it.
TEST(GeneratorTurns, OneSlicePer32PlainNodes) {
    const std::string KLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";  // 40 nodes, 100 m apart
    std::vector<TMetrePoint> points;
    std::string ways;
    for (size_t k = 0; k < KLetters.size(); ++k) {
        points.push_back({KLetters[k], double(k) * 100, 0});
        if (k + 1 < KLetters.size()) ways += KLetters.substr(k, 2) + " residential name=Long Road\n";
    }
    TCase c(points, ways);
    const test::TGuidanceRun r = c.Run(KLetters);
    EXPECT_EQ(r.Types(), "0 1");
    EXPECT_NE(r.iOut.find("build: unit mode 0, slices 3, progress 40 91 100, result 1"), std::string::npos)
        << r.iOut;
    ASSERT_EQ(r.iRoadInfos.size(), 1u);
    EXPECT_NE(r.iRoadInfos[0].find("kind 1 words 0 39 0 0 0 text Long Road"), std::string::npos) << r.iOut;
}

// The tables of the announcement step: a motorway exit to the right is 14
// with the far phrase 33 in Europe, 15 with 34 in North America (where the
// far stage lies the arrival's distance short of 3000 m); a ramp onto
// another motorway is 17; keeping to the motorway where it splits is 53 or
// 54 with the far phrases 55 and 56.
TEST(GeneratorTurns, AnnouncementTables) {
    const std::vector<TMetrePoint> KExit = {{'a', 0, -3000}, {'b', 0, 0},     {'c', 0, 3000},
                                            {'r', 150, 500}, {'s', 1000, 500}, {'t', -500, 500}};
    const std::string KExitWays = "abc motorway oneway name=M1\nbr motorway_link oneway\ntrs primary name=Exit Road\n";
    TCase europe(KExit, KExitWays);
    test::TGuidanceRun r = europe.Run("abrs");
    ExpectInstruction(r, 1, {14, 14, 33, -1, 1, 0x20, 1, 1, 2000, 800, 400});
    TCase america(KExit, KExitWays, 10, -9800000, 3900000);
    r = america.Run("abrs");
    ExpectInstruction(r, 1, {15, 15, 34, -1, 1, 0x20, 1, 1, -1, 800, 400});
    TCase onto(KExit, "abc motorway oneway name=M1\nbr motorway_link oneway\ntrs motorway name=M2\n");
    r = onto.Run("abrs");
    ExpectInstruction(r, 1, {17, 17, 33, -1, 1, -1, 1, 1, -1, -1, -1});
    // In China the ramp onto another motorway says "take the highway" (90,
    // its far stage the same phrase).
    TCase china(KExit, "abc motorway oneway name=G1\nbr motorway_link oneway\ntrs motorway name=G2\n", 10,
                11640000, 3990000, "CHN");
    r = china.Run("abrs");
    ExpectInstruction(r, 1, {90, 90, 90, -1, 1, -1, 1, 1, -1, -1, -1});

    TCase split({{'a', 0, -3000}, {'b', 0, 0}, {'c', 350, 2000}, {'d', -350, 2000}, {'e', 350, 4000}},
                "ab motorway oneway name=M1\nbce motorway oneway name=M1\nbd motorway oneway name=M2\n");
    r = split.Run("abe");
    ExpectInstruction(r, 1, {53, 53, 55, -1, 1, 0x20, 1, 1, 2000, 800, 400});
    r = split.Run("abd");
    ExpectInstruction(r, 1, {54, 54, 56, -1, 7, 0x20, 1, 1, 2000, 800, 400});
}

// A build whose map does not have the route's lines fails with -9000 and
// leaves the builder cleared; memory that runs out at any point of a build
// fails it with -4 the same way, or lets it finish.
TEST(GeneratorTurns, FailuresClearTheBuild) {
    test::TDrawnJunction j(R"(
        n
        |
    w---c---e
        |
        s
    )",
                           "sc residential name=South Road\nnc residential name=North Road\n"
                           "wc residential name=West Road\nce residential name=West Road\n");
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute("sce"), 0);
    test::TFixtureMapData other("\n p q\n", "pq residential\n");
    ASSERT_TRUE(other.IsOpen());
    CInstructionBuilder builder;
    builder.Bind(j.Route(), other.Data());
    ASSERT_EQ(builder.BeginBuild(nullptr, nullptr, 0), 0);
    int32_t progress = 0, r;
    while ((r = builder.StepBuild(progress)) == 0) {
    }
    EXPECT_EQ(r, KErrMapRead);
    EXPECT_EQ(builder.Count(), 0);
    EXPECT_FALSE(builder.IsBuilding());

    builder.Bind(j.Route(), j.Map());
    int32_t failures = 0;
    const int32_t runs = test::ForEachAllocationFailure([&] {
        if (builder.BeginBuild(nullptr, nullptr, 0) != 0) return true;
        int32_t step;
        while ((step = builder.StepBuild(progress)) == 0) {
        }
        if (step == 1) {
            EXPECT_EQ(builder.Count(), 3);
            EXPECT_EQ(builder.GetInstruction(1).iType, 5);
            return false;
        }
        ++failures;
        EXPECT_TRUE(step == KErrNoMemory || step == KErrMapRead) << step;
        EXPECT_EQ(builder.Count(), 0);
        return true;
    });
    EXPECT_GT(runs, 1);
    EXPECT_GT(failures, 0);
}

// Each allocation of a build failed in turn, not only up to the first run
// that finishes: a failure in the map reads (a shape, a node's lines, the
// road texts) either fails the build or leaves it as it is without one. A
// shape that cannot be held must not pass for a straight line: the arm of a
// crossing taken without its heading is a turn of another kind.
TEST(GeneratorTurns, EveryAllocationFailureFailsOrChangesNothing) {
    // The south road bends on its way in: its shape has a point of its own.
    test::TDrawnJunction j(R"(
        n
        |
    w---c---e
        k
      s
    )",
                           "skc residential name=South Road\nnc residential name=North Road\n"
                           "wc residential name=West Road\nce residential name=West Road\n");
    ASSERT_TRUE(j.IsOpen()) << j.Error();
    ASSERT_EQ(j.BuildRoute("sce"), 0);
    CInstructionBuilder builder;
    builder.Bind(j.Route(), j.Map());
    int32_t progress = 0;
    const auto build = [&] {
        if (builder.BeginBuild(nullptr, nullptr, 0) != 0) return KErrNoMemory;
        int32_t step;
        while ((step = builder.StepBuild(progress)) == 0) {
        }
        return step;
    };
    const auto listing = [&] {
        std::string out;
        for (int32_t k = 0; k < builder.Count(); ++k) {
            const TInstruction& x = builder.GetInstruction(k);
            out += std::to_string(x.iType) + " " + std::to_string(x.iNearPhrase) + " " + std::to_string(x.iFarPhrase) +
                   " " + std::to_string(x.iThenPhrase) + " " + std::to_string(x.iSector) + " " +
                   std::to_string(x.iFlags) + " " + std::to_string(x.iNodeIndex) + "-" +
                   std::to_string(x.iEndNodeIndex) + " " + std::to_string(x.iFarDistance) + " " +
                   std::to_string(x.iNearDistance) + " " + std::to_string(x.iFinalDistance) + "\n";
        }
        return out;
    };
    const int64_t before = AllocationCount();
    ASSERT_EQ(build(), 1);
    const int64_t allocations = AllocationCount() - before;
    const std::string want = listing();
    ASSERT_EQ(builder.Count(), 3);
    ASSERT_EQ(builder.GetInstruction(1).iType, 5);
    ASSERT_GT(allocations, 10);
    int32_t failed = 0;
    for (int32_t n = 1; n <= allocations; ++n) {
        int32_t r;
        {
            test::ScopedAllocFailure failure(n);
            r = build();
        }
        if (r == 1) {
            EXPECT_EQ(listing(), want) << "allocation " << n << " of " << allocations;
            continue;
        }
        ++failed;
        EXPECT_TRUE(r == KErrNoMemory || r == KErrMapRead) << "allocation " << n << ": " << r;
        EXPECT_EQ(builder.Count(), 0) << "allocation " << n;
    }
    EXPECT_GT(failed, 0);
    // And the builder builds as before once memory is back.
    ASSERT_EQ(build(), 1);
    EXPECT_EQ(listing(), want);
}

}  // namespace

}  // namespace instruction_generator_test

// Keeping the tail of the current route across a re-plan: an old route
// along a long road and a new one that joins it from a side road. What is
// kept (nodes with their own texts and per-node differences, instructions
// and road information moved to the new route's nodes), what is not (the
// instruction too close to the join, a pair announced as one), when nothing
// is kept, and a build that takes the kept tail.
#include <gtest/gtest.h>

#include <cstring>

#include "DataCore/Database/records/Lines.h"
#include "foundation/active/Errors.h"
#include "guidance/RouteTail.h"
#include "tests/guidance/GuidanceTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_tail_test {

namespace {

using test::Manoeuvre;

// 40 nodes 300 m apart eastwards (Long Road, then Harbour Road from node
// 35), and 0, 500 m south of node 5, joined to it.
const std::string KAlong = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";

class RouteTail : public testing::Test {
protected:
    static std::string Grid() {
        std::string row(KAlong.size() * 3, ' ');
        for (size_t k = 0; k < KAlong.size(); ++k) row[k * 3] = KAlong[k];
        return "\n" + row + "\n\n\n\n\n" + std::string(15, ' ') + "0\n";
    }
    static std::string Ways() {
        std::string ways;
        for (size_t k = 0; k + 1 < KAlong.size(); ++k)
            ways += KAlong.substr(k, 2) + " residential name=" + (k < 35 ? "Long Road" : "Harbour Road") + "\n";
        return ways + "0f residential name=Station Road\n";
    }
    RouteTail() : iMap(Grid(), Ways()) {}
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        ASSERT_EQ(iMap.BuildRoute(KAlong), 0);
        ASSERT_EQ(iMap.Route().NodeCount(), 40);
        std::vector<TInstruction> middle = {
            Manoeuvre(5, 10),
            Manoeuvre(9, 23, 23, 200, 50, 0, KInstructionJoined),  // 600 m after the join, joined with 25
            Manoeuvre(5, 25),
            Manoeuvre(21, 30, 31),                                 // a roundabout exit
            Manoeuvre(5, 35),
        };
        test::BuildList(iOld, iMap.Route(), iMap.Map(), middle);
        ASSERT_EQ(iOld.Count(), 7);
        AddRecord(TRoadInfo::EStretch, 0, 10, "Long Road");
        AddRecord(TRoadInfo::EPlace, 1234, 0, "Northtown");
        AddRecord(TRoadInfo::EStretch, 10, 20, "Long Road");
        AddRecord(TRoadInfo::EStretch, 25, 35, "Long Road");
        AddRecord(TRoadInfo::EPlace, 5678, 0, "Harbourtown");
        AddRecord(TRoadInfo::EStretch, 35, 39, "Harbour Road");
        // The new route's lines: from 0 onto the old route at node 5.
        const std::string joining = "0" + KAlong.substr(5);
        for (char c : joining) iLines.push_back(MakeRoadID(iMap.NodeId(c), 0));
    }
    void AddRecord(int32_t aKind, int32_t aWord2, int32_t aWord3, const char* aText) {
        TRoadInfo r;
        r.iKind = aKind;
        r.iWord2 = aWord2;
        r.iWord3 = aWord3;
        ASSERT_EQ(AppendRoadInfo(r, aText, iOld.RoadInfos()), 0);
    }
    int32_t Keep(TKeptRouteTail& aOut, int32_t aRouteType = 0) {
        return KeepRouteTail(aRouteType, iLines.data(), int32_t(iLines.size()), iOld, aOut);
    }

    test::TDrawnJunction iMap;
    CInstructions iOld;
    std::vector<TRoadID> iLines;
};

TEST_F(RouteTail, KeepsTheOldRouteBeyondTheJoin) {
    // Headings the pairing of carriageways could have bent at the
    // roundabout, and one elsewhere that is kept as it stands.
    CRoute& old = iMap.Route();
    old.SetNodeHeadings(29, old.Node(29).iHeadingIn, 7);
    old.SetNodeHeadings(31, 7, old.Node(31).iHeadingOut);
    old.SetNodeHeadings(33, 7, 7);
    TKeptRouteTail kept;
    ASSERT_EQ(Keep(kept), 0);
    // The common part starts at old node 5 (new position 1); 16 nodes on.
    EXPECT_EQ(kept.iOffset, 17);
    ASSERT_EQ(kept.iNodeCount, 19);  // old nodes 21 .. 39

    // Instructions: node 23 lies 600 m past the join and is announced with
    // 25: both are left to the new route; from the roundabout on all are
    // kept, moved by 17 - 21 nodes.
    ASSERT_EQ(kept.iInstructions.Count(), 3);
    const int32_t KNodes[3][2] = {{26, 27}, {31, 31}, {35, 35}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kept.iInstructions[i].iNodeIndex, KNodes[i][0]) << i;
        EXPECT_EQ(kept.iInstructions[i].iEndNodeIndex, KNodes[i][1]) << i;
    }
    EXPECT_EQ(kept.iInstructions[0].iType, 21);
    EXPECT_EQ(kept.iInstructions[2].iType, iOld.GetInstruction(6).iType);

    // Nodes: own texts, shared where the old ones were shared; differences
    // to the next node; the roundabout's roads' headings read again.
    for (int32_t c = 0; c < kept.iNodeCount; ++c) {
        const TRouteNodeInfo& copy = kept.iNodes[c];
        const TRouteNodeInfo& original = old.Node(21 + c);
        EXPECT_EQ(copy.iNodeId, original.iNodeId);
        if (c + 1 < kept.iNodeCount) {  // the last node has no road of its own
            ASSERT_TRUE(copy.iStreetName && original.iStreetName);
            EXPECT_STREQ(copy.iStreetName, original.iStreetName);
            EXPECT_NE(copy.iStreetName, original.iStreetName);
            const TRouteNodeInfo& next = old.Node(22 + c);
            EXPECT_EQ(copy.iLength, next.iLength - original.iLength) << c;
            EXPECT_EQ(copy.iTime, next.iTime - original.iTime) << c;
            EXPECT_EQ(kept.iNodes[c + 1].iStreetName == copy.iStreetName,
                      old.Node(22 + c).iStreetName == original.iStreetName)
                << c;
        } else {
            EXPECT_EQ(copy.iLength, original.iLength);
        }
    }
    EXPECT_EQ(kept.iNodes[0].iStreetName, kept.iNodes[13].iStreetName);  // Long Road, once
    EXPECT_NE(kept.iNodes[13].iStreetName, kept.iNodes[14].iStreetName);  // Harbour Road from old node 35
    EXPECT_EQ(kept.iNodes[29 - 21].iHeadingOut, 90);
    EXPECT_EQ(kept.iNodes[31 - 21].iHeadingIn, 90);
    EXPECT_EQ(kept.iNodes[33 - 21].iHeadingIn, 7);
    EXPECT_EQ(kept.iNodes[33 - 21].iHeadingOut, 7);

    // Road information from the first stretch that starts past the join.
    ASSERT_EQ(kept.iRoadInfos.Count(), 3);
    EXPECT_EQ(kept.iRoadInfos[0].iKind, TRoadInfo::EStretch);
    EXPECT_EQ(kept.iRoadInfos[0].FirstNode(), 21);
    EXPECT_EQ(kept.iRoadInfos[0].EndNode(), 31);
    EXPECT_STREQ(kept.iRoadInfos[1].iText, "Harbourtown");
    EXPECT_EQ(kept.iRoadInfos[1].iWord2, 5678);  // a place keeps its words
    EXPECT_EQ(kept.iRoadInfos[2].FirstNode(), 31);
    EXPECT_STREQ(kept.iRoadInfos[2].iText, "Harbour Road");
    EXPECT_NE(kept.iRoadInfos[2].iText, iOld.GetRoadInfo(5).iText);
}

TEST_F(RouteTail, ANewBuildEndsWithTheKeptTail) {
    TKeptRouteTail kept;
    ASSERT_EQ(Keep(kept), 0);
    ASSERT_EQ(iMap.BuildRoute("0" + KAlong.substr(5)), 0);
    CRoute& fresh = iMap.Route();
    CInstructionBuilder builder;
    builder.Bind(fresh, iMap.Map());
    ASSERT_EQ(builder.BeginBuild(&kept.iRoadInfos, &kept.iInstructions, 0), 0);
    int32_t progress = 0, r;
    while ((r = builder.StepBuild(progress)) == 0) {
    }
    ASSERT_EQ(r, 1);
    // The start, the turn from Station Road onto Long Road, then the kept
    // tail in place of an arrival of its own.
    ASSERT_EQ(builder.Count(), 5);
    EXPECT_EQ(builder.GetInstruction(0).iType, KPhraseDepart);
    EXPECT_EQ(builder.GetInstruction(1).iType, 5);
    EXPECT_EQ(fresh.Node(builder.GetInstruction(1).iNodeIndex).iNodeId, uint32_t(iMap.NodeId('f')));
    const int32_t KOldNodes[3] = {30, 35, 39};
    for (int32_t i = 2; i < 5; ++i) {
        const TInstruction& x = builder.GetInstruction(i);
        EXPECT_EQ(fresh.Node(x.iNodeIndex).iNodeId, uint32_t(iMap.NodeId(KAlong[size_t(KOldNodes[i - 2])]))) << i;
    }
    // Station Road and Long Road up to Harbour Road, then the kept Harbour Road.
    ASSERT_EQ(builder.RoadInfoCount(), 3);
    EXPECT_STREQ(builder.GetRoadInfo(0).iText, "Station Road");
    EXPECT_STREQ(builder.GetRoadInfo(1).iText, "Long Road");
    EXPECT_STREQ(builder.GetRoadInfo(2).iText, "Harbour Road");
    EXPECT_EQ(builder.GetRoadInfo(2).FirstNode(), 31);
}

TEST_F(RouteTail, NothingIsKeptWithoutACommonTail) {
    TKeptRouteTail kept;
    // Another route type.
    EXPECT_EQ(Keep(kept, 3), 0);
    EXPECT_EQ(kept.iNodeCount, 0);
    EXPECT_EQ(kept.iInstructions.Count(), 0);
    // A line list that does not end on the current route's last line.
    iLines.pop_back();
    EXPECT_EQ(Keep(kept), 0);
    EXPECT_EQ(kept.iNodeCount, 0);
    // A join so late that 16 nodes on there is no tail left.
    iLines.clear();
    for (char c : std::string("0") + KAlong.substr(25)) iLines.push_back(MakeRoadID(iMap.NodeId(c), 0));
    EXPECT_EQ(Keep(kept), 0);
    EXPECT_EQ(kept.iNodeCount, 0);
    EXPECT_EQ(kept.iOffset, 0);
}

TEST_F(RouteTail, FailuresKeepNothing) {
    TKeptRouteTail kept;
    ASSERT_EQ(Keep(kept), 0);  // the map's own buffers are in place from here on
    kept.Free();
    const int64_t before = AllocationCount();
    ASSERT_EQ(Keep(kept), 0);
    const int32_t allocations = int32_t(AllocationCount() - before);
    kept.Free();
    // Each allocation fails in turn: a failure keeps nothing, a success
    // (the map's reads get by without some of their buffers) keeps it all.
    int32_t failures = 0;
    for (int32_t n = 1; n <= allocations; ++n) {
        int32_t r;
        {
            test::ScopedAllocFailure fail(n);
            r = Keep(kept);
        }
        if (r < 0) {
            ++failures;
            EXPECT_TRUE(r == KErrNoMemory || r == KErrMapRead) << n;
            EXPECT_EQ(kept.iNodeCount, 0) << n;
            EXPECT_EQ(kept.iNodes, nullptr) << n;
            EXPECT_EQ(kept.iInstructions.Count(), 0) << n;
            EXPECT_EQ(kept.iRoadInfos.Count(), 0) << n;
        } else {
            EXPECT_EQ(kept.iNodeCount, 19) << n;
            EXPECT_EQ(kept.iInstructions.Count(), 3) << n;
            EXPECT_EQ(kept.iRoadInfos.Count(), 3) << n;
        }
    }
    EXPECT_GE(failures, 6);  // the instructions, the nodes, two names, the road information
    // A list whose map does not have the route's lines: the roundabout's
    // headings cannot be read again.
    test::TFixtureMapData other("\n p q\n", "pq residential\n");
    CInstructions misread;
    test::BuildList(misread, iMap.Route(), other.Data(), {Manoeuvre(21, 30, 31), Manoeuvre(5, 35)});
    EXPECT_EQ(KeepRouteTail(0, iLines.data(), int32_t(iLines.size()), misread, kept), KErrMapRead);
    EXPECT_EQ(kept.iNodeCount, 0);
    EXPECT_EQ(kept.iInstructions.Count(), 0);
}

}  // namespace

}  // namespace route_tail_test

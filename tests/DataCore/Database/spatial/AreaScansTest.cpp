// Node and line scans of a generated grid map against a brute-force pass
// over the writer's own geometry, the render cache's replay, and a corrupt
// cell index.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/geometry/ShapeTests.h"
#include "tests/DataCore/Database/GridMapFixture.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/support/Harness.h"

namespace {

using TPair = std::pair<int32_t, int32_t>;

TPair Key(int32_t aA, int32_t aB) { return {std::min(aA, aB), std::max(aA, aB)}; }

bool Touches(const std::vector<TPoint>& aPolyline, const TRect& aArea) {
    for (size_t p = 1; p < aPolyline.size(); ++p)
        if (SegmentCrossesRect(aPolyline[p - 1], aPolyline[p], aArea)) return true;
    return false;
}

class AreaScans : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iMap.Write(), 0); }

    TRect RandomArea(std::mt19937& aRng) {
        const TGridGeometryRef g{iMap.iGeo};
        const int32_t span = g.iGeo.iSize * g.iGeo.iSpacing;
        const int32_t x = g.iGeo.iOrigin.x - 100 + int32_t(aRng() % uint32_t(span + 200));
        const int32_t y = g.iGeo.iOrigin.y - 100 + int32_t(aRng() % uint32_t(span + 200));
        const int32_t w = 1 + int32_t(aRng() % (aRng() % 4 == 0 ? 900 : 200));
        const int32_t h = 1 + int32_t(aRng() % (aRng() % 4 == 0 ? 900 : 200));
        return TRect(x, y, x + w, y + h);
    }

    std::set<TPair> ExpectedLines(const TRect& aArea) const {
        std::set<TPair> out;
        for (const test::TGridLine& line : iMap.iGeo.iLines)
            if (line.iClass != 12 && Touches(line.iPolyline, aArea)) out.insert(Key(line.iA, line.iB));
        return out;
    }

    // The lines of one scan, each of which must come once.
    std::set<TPair> LinesEachOnce(CAreaResolver& aResolver) {
        std::set<TPair> got;
        for (const auto& [key, times] : ScannedLines(aResolver)) {
            EXPECT_EQ(times, 1) << key.first << "-" << key.second;
            got.insert(key);
        }
        return got;
    }

    // The lines of one scan, checking every returned line on the way.
    std::map<TPair, int32_t> ScannedLines(CAreaResolver& aResolver) {
        std::map<TPair, int32_t> out;
        int32_t segment[4];
        while (TLineRec* line = iMap.iData.NextLineInArea(segment, aResolver, 7)) {
            ++out[Key(line->iFrom, line->iTo)];
            const TPoint a(segment[0], segment[1]), b(segment[2], segment[3]);
            EXPECT_EQ(a, iMap.iGeo.iNodes[size_t(line->iFrom)]);
            EXPECT_EQ(b, iMap.iGeo.iNodes[size_t(line->iTo)]);
            // The reference names the line at its node.
            const int32_t node = int32_t(aResolver.iLastLineRef & 0x0FFFFFFF);
            const int32_t index = int32_t(aResolver.iLastLineRef >> 28);
            EXPECT_EQ(node, line->iFrom);
            TNodeRec rec;
            TLineRec lines[KMaxNodeLines];
            if (iMap.iData.ReadNode(node, &rec) && index < iMap.iData.ReadNodeLines(rec, 0, lines, KMaxNodeLines)) {
                EXPECT_EQ(lines[index].iTo, line->iTo);
            } else {
                ADD_FAILURE() << "reference " << aResolver.iLastLineRef;
            }
            // Shape steps lead through the writer's shape points.
            if (line->iData && line->iCount > 0) {
                const test::TGridLine* source = Find(line->iFrom, line->iTo);
                if (!source) {
                    ADD_FAILURE() << "no such line";
                    continue;
                }
                std::vector<TPoint> path = source->iPolyline;
                if (source->iA != line->iFrom) std::reverse(path.begin(), path.end());
                TPoint p = a;
                for (int32_t i = 0; i < line->iCount; ++i) {
                    p += static_cast<const TPoint*>(line->iData)[i];
                    EXPECT_EQ(p, path[size_t(i) + 1]);
                }
            }
        }
        return out;
    }

    const test::TGridLine* Find(int32_t aA, int32_t aB) const {
        for (const test::TGridLine& line : iMap.iGeo.iLines)
            if (Key(line.iA, line.iB) == Key(aA, aB)) return &line;
        return nullptr;
    }

    struct TGridGeometryRef {
        const test::TGridGeometry& iGeo;
    };

    test::TGridMap iMap;
};

TEST_F(AreaScans, NodesAndLinesOfRandomRectanglesMatchBruteForce) {
    ASSERT_EQ(iMap.iData.MaxNodeLevel(), 1);
    auto* resolver = new CAreaResolver(&iMap.iData, 0);
    ASSERT_NE(resolver, nullptr);
    std::mt19937 rng(3);
    int32_t linesSeen = 0, nodesSeen = 0;
    for (int32_t round = 0; round < 150; ++round) {
        const TRect area = RandomArea(rng);
        // Nodes, in ascending number within a cell and each once.
        ASSERT_EQ(iMap.iData.BeginNodeScan(area, 0, 1, *resolver), 0);
        std::set<int32_t> nodes;
        while (TNodeRec* node = iMap.iData.NextNodeInArea(*resolver)) {
            EXPECT_TRUE(nodes.insert(node->iId).second) << node->iId;
            EXPECT_EQ(TPoint(node->iX, node->iY), iMap.iGeo.iNodes[size_t(node->iId)]);
        }
        EXPECT_EQ(iMap.iData.NextNodeInArea(*resolver), nullptr);  // stays at the end
        std::set<int32_t> expectedNodes;
        for (size_t k = 0; k < iMap.iGeo.iNodes.size(); ++k)
            if (area.Contains(iMap.iGeo.iNodes[k])) expectedNodes.insert(int32_t(k));
        EXPECT_EQ(nodes, expectedNodes) << "round " << round;
        nodesSeen += int32_t(nodes.size());

        // Lines: each once, exactly those whose shape touches the area.
        ASSERT_EQ(iMap.iData.BeginAreaScan(area, 0, 1, *resolver), 0);
        const std::set<TPair> got = LinesEachOnce(*resolver);
        EXPECT_EQ(got, ExpectedLines(area)) << "round " << round;
        linesSeen += int32_t(got.size());
    }
    EXPECT_GT(nodesSeen, 1000);
    EXPECT_GT(linesSeen, 2000);
    // Level 1 alone holds the level-1 nodes only.
    const TRect all(740000, 4372000, 744000, 4376000);
    ASSERT_EQ(iMap.iData.BeginNodeScan(all, 1, 1, *resolver), 0);
    int32_t top = 0;
    while (TNodeRec* node = iMap.iData.NextNodeInArea(*resolver)) {
        EXPECT_EQ(iMap.iGeo.iNodeLevel[size_t(node->iId)], 1);
        ++top;
    }
    EXPECT_EQ(top, 25);
    delete resolver;
}

// A search's resolver keeps the lines it reads by node and passes over the
// kept nodes whose lines cannot reach the area: read afresh and then from
// what was kept, the same lines as the brute force, each once.
TEST_F(AreaScans, ASearchPassesOverNodesOutOfReachAndMissesNoLine) {
    std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&iMap.iData, 0));
    resolver->iKeepLines = 1;
    std::mt19937 rng(4);
    int32_t linesSeen = 0;
    for (int32_t round = 0; round < 150; ++round) {
        const TRect area = RandomArea(rng);
        for (int32_t pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(iMap.iData.BeginAreaScan(area, 0, 1, *resolver), 0);
            const std::set<TPair> got = LinesEachOnce(*resolver);
            EXPECT_EQ(got, ExpectedLines(area)) << "round " << round << ", pass " << pass;
            linesSeen += pass ? int32_t(got.size()) : 0;
        }
    }
    EXPECT_GT(linesSeen, 2000);
    EXPECT_GT(resolver->iNodesPassed, 1000) << "the kept nodes out of reach are passed over";
}

TEST_F(AreaScans, ResolverProgressAndEmptyAreas) {
    auto* resolver = new CAreaResolver(&iMap.iData, 0);
    resolver->SetArea(TRect(100, 100, 200, 200), 0, 1, 0, 0);
    EXPECT_EQ(resolver->Begin(KAreaModeReset, EAreaNodeCells), 0);
    EXPECT_EQ(resolver->CellTotal(), 0);
    EXPECT_EQ(resolver->Progress(), 100);
    // Levels asked above the present ones walk the present ones.
    resolver->SetArea(TRect(741000, 4373000, 742000, 4374000), 0, 5, 0, 0);
    ASSERT_EQ(resolver->Begin(KAreaModeReset, EAreaNodeCells), 0);
    const int32_t total = resolver->CellTotal();
    ASSERT_GT(total, 2);
    // Cells come out in file order: ascending first items.
    EXPECT_EQ(resolver->Progress(), 0);
    int32_t first = 0, count = 0, previous = -1, taken = 0;
    while (resolver->NextNodeCell(&first, &count, nullptr, nullptr, nullptr)) {
        EXPECT_GT(first, previous);
        previous = first;
        ++taken;
        EXPECT_EQ(resolver->Progress(), taken * 100 / total);
    }
    EXPECT_EQ(taken, total);
    // A list of rectangles keeps only cells near one of them.
    const TRect near(741100, 4373100, 741101, 4373101);
    resolver->SetArea(TRect(740000, 4372000, 744000, 4376000), 0, 1, 0, 0);
    ASSERT_EQ(resolver->Begin(1, EAreaNodeCells, &near, 1), 0);
    const int32_t nearCells = resolver->CellTotal();
    for (int32_t i = 0; i < nearCells; ++i) EXPECT_LE(RectDistance(resolver->Cell(i).iRect, near), 1500);
    ASSERT_EQ(resolver->Begin(1, EAreaNodeCells, &near, 0), 0);
    EXPECT_EQ(resolver->CellTotal(), 0);
    delete resolver;
}

TEST_F(AreaScans, RenderCacheReplayGivesTheSameLevelWalk) {
    CRenderCache* cache = iMap.iData.RenderCache();
    ASSERT_NE(cache, nullptr);
    auto* resolver = new CAreaResolver(&iMap.iData, 1);
    const TRect view(741300, 4373300, 742100, 4374100);
    auto walk = [&]() {
        std::vector<std::vector<int32_t>> out;
        cache->BeginPass();
        EXPECT_EQ(iMap.iData.BeginDetailScan(view, 0, 1, 200, *resolver), 0);
        do {
            int32_t segment[4];
            while (TLineRec* line = iMap.iData.NextLineInArea(segment, *resolver, 7)) {
                std::vector<int32_t> entry = {line->iFrom, line->iTo, int32_t(resolver->iLastLineRef), line->iCount,
                                              segment[0], segment[1], segment[2], segment[3]};
                for (int32_t i = 0; line->iData && i < line->iCount; ++i) {
                    entry.push_back(static_cast<const TPoint*>(line->iData)[i].x);
                    entry.push_back(static_cast<const TPoint*>(line->iData)[i].y);
                }
                out.push_back(entry);
            }
        } while (iMap.iData.NextDetailLevel(*resolver));
        cache->EndRecording();
        return out;
    };
    const auto first = walk();
    const int32_t nodesBefore = cache->NodesReplayed(), linesBefore = cache->LinesReplayed();
    const auto second = walk();
    EXPECT_EQ(first, second);
    EXPECT_GT(cache->NodesReplayed(), nodesBefore);
    EXPECT_GT(cache->LinesReplayed(), linesBefore);
    // The walk over all levels finds the lines an area scan finds.
    std::set<TPair> walked;
    for (const auto& entry : first) EXPECT_TRUE(walked.insert(Key(entry[0], entry[1])).second);
    EXPECT_EQ(walked, ExpectedLines(view));
    // A different view cuts the record and records again; the old view then
    // replays what is still recorded and reads the rest.
    cache->Disable();
    EXPECT_EQ(walk(), first);  // the pass after Disable records from scratch
    EXPECT_EQ(walk(), first);
    delete resolver;
}

// Lines longer than the search margin reach nodes in cells that were not
// scanned: such a line is returned from its inside end when it starts in the
// area, or when it is long enough to reach the area from its start.
TEST(AreaScansLongLines, LinesToNodesOutsideTheScannedCellsFollowTheEdgeRule) {
    test::TGridMap map(9, 12, nullptr, 3, 250);
    ASSERT_EQ(map.Write(), 0);
    auto* resolver = new CAreaResolver(&map.iData, 0);
    std::mt19937 rng(23);
    int32_t fromOutside = 0, insideOnly = 0;
    for (int32_t round = 0; round < 200; ++round) {
        const int32_t x = 741000 + int32_t(rng() % 2800), y = 4373000 + int32_t(rng() % 2800);
        const TRect area(x, y, x + 1 + int32_t(rng() % 400), y + 1 + int32_t(rng() % 400));
        // The nodes of the cells the scan selects: a walk of the index itself.
        TRect query = area;
        query.Grow(389120 / CosMeanLatitude(area.top, area.bottom), 95);
        std::set<int32_t> scanned;
        for (int32_t level = 0; level <= 1; ++level) {
            CQuadTree tree;
            const TMapInfo& info = map.iData.Info();
            ASSERT_EQ(tree.Open(info.iNodeIndexHeader, 0, level, &map.iData.NodeIndexCache(), info.iNodeIndexCellPos), 0);
            tree.SetQuery(query);
            tree.PushRoot();
            TIndexCell cell;
            while (tree.NextLeaf(cell, 0))
                for (int32_t k = cell.iFirst; k < cell.iFirst + cell.iCount; ++k) scanned.insert(k);
        }
        const int32_t margin = MapDistance(area.left, area.bottom, (area.left + area.right) / 2, area.bottom);
        std::set<TPair> expected;
        for (const test::TGridLine& line : map.iGeo.iLines) {
            if (line.iClass == 12 || !Touches(line.iPolyline, area)) continue;
            const bool inA = scanned.count(line.iA) != 0, inB = scanned.count(line.iB) != 0;
            if (inA && inB) {
                expected.insert(Key(line.iA, line.iB));
                continue;
            }
            if (!inA && !inB) continue;
            const TPoint from = map.iGeo.iNodes[size_t(inA ? line.iA : line.iB)];
            TNodeRec node;
            TLineRec record;
            ASSERT_NE(map.iData.ReadNode(inA ? line.iA : line.iB, &node), nullptr);
            ASSERT_GE(map.iData.ReadLineToNode(&record, node, inA ? line.iB : line.iA, 0), 0);
            const bool inside = area.Contains(from);
            const bool reaches = record.iLength >= margin && record.iLength >= DistanceToRect(from, area) + margin;
            if (inside || reaches) expected.insert(Key(line.iA, line.iB));
            fromOutside += !inside && reaches;
            insideOnly += inside;
        }
        ASSERT_EQ(map.iData.BeginAreaScan(area, 0, 1, *resolver), 0);
        std::set<TPair> got;
        int32_t segment[4];
        while (TLineRec* line = map.iData.NextLineInArea(segment, *resolver, 7))
            EXPECT_TRUE(got.insert(Key(line->iFrom, line->iTo)).second);
        EXPECT_EQ(got, expected) << "round " << round;
    }
    EXPECT_GT(fromOutside, 0);
    EXPECT_GT(insideOnly, 0);
    delete resolver;
}

// Long lines, some with detours far to the side, with the reach in the
// index (what the map builder writes): a line scan returns every line that
// passes the area, also where both its nodes lie far outside the cells the
// fixed margin would select, and also when read without its shape steps.
TEST(AreaScansLongLines, WithTheCellsReachEveryLineThatPassesTheAreaIsReturned) {
    test::TGridMap map(9, 12, nullptr, 3, 250, true, 300);
    ASSERT_EQ(map.Write(), 0);
    EXPECT_GT(map.iIndex.iReachWidth, 0);
    auto* resolver = new CAreaResolver(&map.iData, 0);
    std::mt19937 rng(23);
    std::vector<const test::TGridLine*> shaped;
    for (const test::TGridLine& line : map.iGeo.iLines)
        if (line.iPolyline.size() > 2) shaped.push_back(&line);
    ASSERT_GT(shaped.size(), 10u);
    int32_t farFromBothEnds = 0, total = 0;
    for (int32_t round = 0; round < 200; ++round) {
        // Random rectangles, and small squares around the shape points.
        int32_t x = 741000 + int32_t(rng() % 2800), y = 4373000 + int32_t(rng() % 2800);
        const int32_t size = 1 + int32_t(rng() % (round % 2 ? 40 : 400));
        if (round % 2) {
            const TPoint at = shaped[rng() % shaped.size()]->iPolyline[1 + rng() % 2];
            x = at.x - size / 2;
            y = at.y - size / 2;
        }
        const TRect area(x, y, x + size, y + 1 + int32_t(rng() % size));
        // The nodes of the cells a walk by the rectangles alone selects.
        TRect query = area;
        query.Grow(389120 / CosMeanLatitude(area.top, area.bottom), 95);
        std::set<int32_t> scanned;
        for (int32_t level = 0; level <= 1; ++level) {
            CQuadTree tree;
            const TMapInfo& info = map.iData.Info();
            ASSERT_EQ(
                tree.Open(info.iNodeIndexHeader, 0, level, &map.iData.NodeIndexCache(), info.iNodeIndexCellPos), 0);
            tree.SetUseReach(false);
            tree.SetQuery(query);
            tree.PushRoot();
            TIndexCell cell;
            while (tree.NextLeaf(cell, 0))
                for (int32_t k = cell.iFirst; k < cell.iFirst + cell.iCount; ++k) scanned.insert(k);
        }
        std::set<TPair> expected, chord;
        for (const test::TGridLine& line : map.iGeo.iLines) {
            if (line.iClass == 12) continue;
            if (Touches({line.iPolyline.front(), line.iPolyline.back()}, area)) chord.insert(Key(line.iA, line.iB));
            if (!Touches(line.iPolyline, area)) continue;
            expected.insert(Key(line.iA, line.iB));
            farFromBothEnds += !scanned.count(line.iA) && !scanned.count(line.iB);
        }
        total += int32_t(expected.size());
        for (int32_t readType : {0, 7}) {
            ASSERT_EQ(map.iData.BeginAreaScan(area, 0, 1, *resolver), 0);
            std::set<TPair> got;
            int32_t segment[4];
            while (TLineRec* line = map.iData.NextLineInArea(segment, *resolver, readType))
                EXPECT_TRUE(got.insert(Key(line->iFrom, line->iTo)).second);
            for (const TPair& key : expected)
                EXPECT_TRUE(got.count(key)) << "round " << round << ", " << key.first << "-" << key.second;
            // Besides, only lines whose straight piece touches the area.
            for (const TPair& key : got)
                EXPECT_TRUE(expected.count(key) || chord.count(key)) << key.first << "-" << key.second;
        }
    }
    EXPECT_GT(farFromBothEnds, 5);
    EXPECT_GT(total, 200);
    delete resolver;
}

// A road read without its steps whose straight piece misses the area but
// whose bend runs through it: the scan reads its shape to tell. When that
// read fails the scan ends with the code, never leaving the road out as if
// it missed; the next scan starts clean.
TEST(AreaScansDrawn, AShapeThatCannotBeReadEndsTheScanWithItsCode) {
    test::TFixtureMapData map(R"(
    a       b

        k
    )",
                              "akb residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    ASSERT_LT(map.NodeId('k'), 0);  // a shape point, no node
    const TPoint bend = map.ShapePoint('a', 'b', 1, 3);
    ASSERT_FALSE(HasFailure());
    TRect area(bend.x - 20, bend.y - 20, bend.x + 20, bend.y + 20);
    auto* resolver = new CAreaResolver(&data, 0);
    const auto scan = [&](int32_t aReadType) {
        std::set<TPair> got;
        if (data.BeginAreaScan(area, 0, std::max(data.MaxNodeLevel(), 0), *resolver) != 0) return got;
        int32_t segment[4];
        while (TLineRec* line = data.NextLineInArea(segment, *resolver, aReadType)) {
            got.insert(Key(line->iFrom, line->iTo));
            data.ReleaseLineBuffers(*line);
        }
        return got;
    };
    const std::set<TPair> road{Key(map.NodeId('a'), map.NodeId('b'))};
    for (int32_t readType : {0, 7}) {
        SCOPED_TRACE(testing::Message() << "read type " << readType);
        ASSERT_EQ(scan(readType), road);
        ASSERT_EQ(resolver->Error(), 0);
        int32_t failures = 0;
        const int32_t runs = test::ForEachAllocationFailure([&] {
            const std::set<TPair> got = scan(readType);
            if (resolver->Error() == 0) {
                EXPECT_EQ(got, road);
                return false;
            }
            EXPECT_EQ(resolver->Error(), KErrNoMemory);
            ++failures;
            return true;
        });
        EXPECT_EQ(runs, failures + 1);
        // Without steps the shape is read on its own: that read can fail.
        if (readType == 0) EXPECT_GE(failures, 1);
        ASSERT_EQ(scan(readType), road);
        EXPECT_EQ(resolver->Error(), 0);
    }
    delete resolver;
}

TEST(AreaScansManyCells, TheCellListMovesToTheHeapAndKeepsWhatItHasWithoutMemory) {
    // One node a leaf: 2,500 cells.
    test::TGridMap map(7, 50, nullptr, 1);
    ASSERT_EQ(map.Write(), 0);
    auto* resolver = new CAreaResolver(&map.iData, 0);
    const TRect all(740000, 4372000, 744000, 4376000);
    ASSERT_EQ(map.iData.BeginNodeScan(all, 0, 1, *resolver), 0);
    EXPECT_EQ(resolver->CellTotal(), 2500);
    int32_t nodes = 0, previous = -1;
    while (TNodeRec* node = map.iData.NextNodeInArea(*resolver)) {
        EXPECT_GT(node->iId, previous);  // file order
        previous = node->iId;
        ++nodes;
    }
    EXPECT_EQ(nodes, 2500);
    // The list cannot grow past its inline cells: the first 2,048 found stay.
    resolver->SetArea(all, 0, 1, 0, 0);
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(resolver->Begin(1, EAreaNodeCells), 0);
    }
    EXPECT_EQ(resolver->CellTotal(), KInlineCells);
    delete resolver;
}

TEST(AreaScansCorrupt, ACorruptCellIndexIsRefusedWithACode) {
    test::TGridMap map(2, 12);
    ASSERT_EQ(map.Write([](mapwriter::TMapInfoDesc& aDesc) {
        aDesc.iTables.iIndexHeader[7] = 1;  // level 0 is deeper than its header says
    }), 0);
    auto* resolver = new CAreaResolver(&map.iData, 0);
    const TRect all(740000, 4372000, 744000, 4376000);
    EXPECT_EQ(map.iData.BeginNodeScan(all, 0, 1, *resolver), -9000);
    EXPECT_EQ(map.iData.NextNodeInArea(*resolver), nullptr);
    EXPECT_EQ(map.iData.BeginAreaScan(all, 0, 1, *resolver), -9000);
    EXPECT_EQ(map.iData.NextLineInArea(nullptr, *resolver, 7), nullptr);
    delete resolver;
}

} // namespace

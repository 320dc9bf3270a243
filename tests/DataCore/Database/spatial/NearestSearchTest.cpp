// Nearest node, city and line searches on the generated grid map, against
// brute force over the writer's geometry, and on a drawn map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "DataCore/Database/Data.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/DataCore/Database/GridMapFixture.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/DataCore/WholeMapChecks.h"
#include "tests/support/Harness.h"

namespace {

class NearestSearch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(iMap.Write(), 0);
        // The brute force's own view of the writer's lines, made once for
        // the thousand rounds: each line's points from its higher-numbered
        // end, and the nodes that have a line of a class other than 11.
        iUsable.assign(iMap.iGeo.iNodes.size(), 0);
        for (const test::TGridLine& line : iMap.iGeo.iLines) {
            std::vector<TPoint> path = line.iPolyline;
            if (line.iA < line.iB) std::reverse(path.begin(), path.end());
            iPaths.push_back(std::move(path));
            if ((line.iClass & 0xF) == 11) continue;
            for (const int32_t node : {line.iA, line.iB})
                if (node >= 0 && size_t(node) < iUsable.size()) iUsable[size_t(node)] = 1;
        }
    }

    // The draws in a fixed order (y first), whatever order a compiler
    // evaluates arguments in: the rounds are the same in every build.
    TPoint RandomPoint(std::mt19937& aRng) const {
        const int32_t span = iMap.iGeo.iSize * iMap.iGeo.iSpacing;
        const int32_t y = iMap.iGeo.iOrigin.y - 150 + int32_t(aRng() % uint32_t(span + 300));
        const int32_t x = iMap.iGeo.iOrigin.x - 150 + int32_t(aRng() % uint32_t(span + 300));
        return TPoint(x, y);
    }

    bool Usable(int32_t aNode) const { return iUsable[size_t(aNode)] != 0; }

    // The smallest squared piece distance over lines that pass aFilter. The
    // integer distance depends on a piece's direction: pieces run from the
    // line's higher-numbered end, from which the scans return lines.
    template <class F> int64_t NearestLineE(const TPoint& aPoint, F&& aFilter) const {
        int64_t best = INT64_MAX;
        const int32_t cosFactor = CosLatitude(aPoint.y);
        for (size_t l = 0; l < iPaths.size(); ++l) {
            if (!aFilter(iMap.iGeo.iLines[l])) continue;
            const std::vector<TPoint>& path = iPaths[l];
            for (size_t i = 0; i + 1 < path.size(); ++i)
                best = std::min(best, DistanceToSegment(&path[i], aPoint, cosFactor));
        }
        return best;
    }

    // The floating distance of a piece whose integer value is aE.
    template <class F> double NearestLineF(const TPoint& aPoint, int64_t aE, double aCos, F&& aFilter) const {
        double best = 1e300;
        for (size_t l = 0; l < iPaths.size(); ++l) {
            if (!aFilter(iMap.iGeo.iLines[l])) continue;
            const std::vector<TPoint>& path = iPaths[l];
            for (size_t i = 0; i + 1 < path.size(); ++i)
                if (DistanceToSegment(&path[i], aPoint, CosLatitude(aPoint.y)) == aE)
                    best = std::min(best, DistanceToSegmentF(aPoint, &path[i], aCos));
        }
        return best;
    }

    test::TGridMap iMap;
    std::vector<std::vector<TPoint>> iPaths;  // by line, from the higher-numbered end
    std::vector<char> iUsable;                // by node
};

TEST_F(NearestSearch, NodesCitiesAndLinesAgreeWithBruteForce) {
    std::mt19937 rng(17);
    const int32_t count = int32_t(iMap.iGeo.iNodes.size());
    int32_t citiesFound = 0;
    for (int32_t round = 0; round < 1000; ++round) {
        const TPoint p = RandomPoint(rng);
        // Nearest usable node within the default radius's box.
        TRect box;
        BoundingBoxAround(box, p, 1500);
        int32_t bestNode = -1, bestD = INT32_MAX, nearestAny = INT32_MAX;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t d = MapDistance(p, iMap.iGeo.iNodes[size_t(k)]);
            nearestAny = std::min(nearestAny, d);
            if (box.Contains(iMap.iGeo.iNodes[size_t(k)]) && d < bestD && Usable(k)) {
                bestD = d;
                bestNode = k;
            }
        }
        TNodeRec node;
        ASSERT_EQ(iMap.iData.FindNearestNode(p, &node, 0), bestNode >= 0 ? 1 : 0);
        EXPECT_EQ(node.iId, bestNode) << round;
        TPoint position;
        ASSERT_EQ(iMap.iData.NearestNodePosition(p, &position), 1);
        EXPECT_EQ(MapDistance(p, position), nearestAny);

        // Nearest city, plain and by size.
        for (int32_t bySize : {0, 1}) {
            int32_t bestCity = -1, bestCityD = INT32_MAX;
            const int32_t r = bySize ? 20000 : 5000;
            TRect cityBox;
            BoundingBoxAround(cityBox, p, r);
            for (int32_t k = 0; k < count; ++k) {
                const int32_t cls = iMap.iGeo.iNodeClass[size_t(k)];
                if (cls < 4 || cls > 12 || !cityBox.Contains(iMap.iGeo.iNodes[size_t(k)])) continue;
                int32_t d = MapDistance(p, iMap.iGeo.iNodes[size_t(k)]);
                if (bySize) d -= CData::CityClassRadius(cls);
                if (d <= r && d < bestCityD) {
                    bestCityD = d;
                    bestCity = k;
                }
            }
            TNodeRec city;
            ASSERT_EQ(iMap.iData.FindNearestCity(p, nullptr, &city, bySize), bestCity >= 0 ? 1 : 0);
            EXPECT_EQ(city.iId, bestCity) << round;
            citiesFound += bestCity >= 0;
        }

        // Nearest line: the same squared distance as the best piece (pieces
        // closer than about 11 m are compared in floating point).
        for (int32_t named : {0, 1}) {
            auto wanted = [&](const test::TGridLine& aLine) {
                return (aLine.iClass & 0xF) <= 10 && (!named || aLine.iNameId >= 0);
            };
            const int64_t expected = NearestLineE(p, wanted);
            TLineRec line;
            TRect piece;
            int32_t index = -1;
            ASSERT_EQ(iMap.iData.FindNearestLineAt(p, &line, &piece, &index, 0, named), 1);
            const TPoint ends[2] = {TPoint(piece.left, piece.top), TPoint(piece.right, piece.bottom)};
            const int64_t got = DistanceToSegment(ends, p, CosLatitude(p.y));
            if (expected < 100) {
                // Close pieces are compared in floating point: the winner is
                // at least as close as the piece with the smallest integer value.
                const double cosF = std::cos(Pi() * p.y / 18000000.0);
                EXPECT_LE(DistanceToSegmentF(p, ends, cosF), NearestLineF(p, expected, cosF, wanted) + 1e-9) << round;
            } else {
                EXPECT_EQ(got, expected) << round;
            }
            EXPECT_EQ(line.iData, nullptr);
            EXPECT_LE(line.iClass & 0xF, 10);
        }

        // The departure: the grid's roads are two-way, so one location on the
        // nearest drivable line.
        TLocation locations[4];
        ASSERT_EQ(iMap.iData.FindDepartureCandidates(locations, p, 0, 0), 1);
        const TLocation& departure = locations[0];
        EXPECT_EQ(departure.iKind, ELocationOnLine);
        EXPECT_EQ(departure.iEntered, p);
        EXPECT_GT(departure.iNode.iId, departure.iSecondNode.iId);
        const int64_t drivable = NearestLineE(p, [](const test::TGridLine& aLine) {
            const int32_t cls = aLine.iClass & 0xF;
            return cls >= 1 && cls <= 8;
        });
        const TPoint nearest = departure.iPoint;
        const TPoint at[2] = {nearest, nearest};
        // The nearest point is rounded to whole units.
        const double found = std::sqrt(double(DistanceToSegment(at, p, CosLatitude(p.y))));
        EXPECT_NEAR(found, std::sqrt(double(drivable)), 1.5) << round;
        EXPECT_EQ(iMap.iData.IsNearDrivableRoad(p, 0), 1);
    }
    EXPECT_GT(citiesFound, 1000);

    // Far from every road and node.
    const TPoint far(700000, 4330000);
    EXPECT_EQ(iMap.iData.IsNearDrivableRoad(far, 0), 0);
    TNodeRec none;
    EXPECT_EQ(iMap.iData.FindNearestNode(far, &none, 0), 0);
    TLineRec noLine;
    EXPECT_EQ(iMap.iData.FindNearestLineAt(far, &noLine, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(iMap.iData.RoadClassAtPoint(far, nullptr, 0), -1);
    TLocation locations[4];
    EXPECT_EQ(iMap.iData.FindDepartureCandidates(locations, far, 0, 0), 0);
}

TEST_F(NearestSearch, NodesAtAPointAndCityRadii) {
    const TPoint at = iMap.iGeo.iNodes[7];
    CSimpleArray<TNodeRec> nodes(4);
    EXPECT_EQ(iMap.iData.FindNodesAtPoint(at, nodes), 1);
    ASSERT_EQ(nodes.Count(), 1);
    EXPECT_EQ(nodes[0].iId, 7);
    CSimpleArray<TNodeRec> none(4);
    EXPECT_EQ(iMap.iData.FindNodesAtPoint(TPoint(at.x + 1, at.y), none), 0);

    const int32_t radii[][2] = {{4, 20000}, {5, 15000}, {6, 12500}, {7, 10000}, {8, 7500},
                                {9, 5000},  {10, 3000}, {11, 2000}, {3, 2000}};
    for (const auto& [cls, metres] : radii) {
        EXPECT_EQ(CData::CityClassRadius(cls), metres) << cls;
        TLocation location;
        location.iNode.iClass = cls;
        EXPECT_EQ(iMap.iData.GetCitySearchRadius(location), cls >= 4 && cls <= 12 ? metres : 2000);
    }
    // A bounds rectangle smaller than the first box ends the city search
    // after one pass.
    const TPoint p(iMap.iGeo.iOrigin.x + 5, iMap.iGeo.iOrigin.y + 5);
    const TRect bounds(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
    TNodeRec city;
    EXPECT_EQ(iMap.iData.FindNearestCity(p, &bounds, &city, 0), 0);
}

} // namespace

// A drawn neighbourhood of residential streets with a primary road 400 m
// south of it: the scans and searches see the streets, the coarsest detail
// level shows the main road alone, and the renderer's walk from the finest
// level down meets every line once.
TEST(NearestSearchDrawn, StreetsOfEveryClassAreSeenAndMainRoadsLeadTheLevels) {
    test::TFixtureMapData map(R"(
        a---b---c
        |   |   |
        d---e---f



        p-----------q
    )",
                              "abc residential name=North Street\n"
                              "def residential name=South Street\n"
                              "ad residential\nbe residential\ncf residential\n"
                              "pq primary name=Coast Road\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    test::ExpectScansSeeEveryLine(data, 1);

    // A departure from beside the junction e lies on one of its streets.
    const TNodeRec e = map.Node('e');
    TLocation departures[4];
    ASSERT_EQ(data.FindDepartureCandidates(departures, TPoint(e.iX + 3, e.iY + 2), 0, 0), 1);
    EXPECT_TRUE(departures[0].iNode.iId == e.iId || departures[0].iSecondNode.iId == e.iId)
        << departures[0].iNode.iId << "-" << departures[0].iSecondNode.iId;
    EXPECT_EQ(data.IsNearDrivableRoad(TPoint(e.iX, e.iY), 0), 1);

    auto detailWalk = [&](int32_t aTop) {
        std::multiset<test::TLineKey> lines;
        auto* resolver = new CAreaResolver(&data, 0);
        int32_t segment[4];
        EXPECT_EQ(data.BeginDetailScan(data.Info().iMapRect, 0, aTop, 1, *resolver), 0);
        do {
            while (TLineRec* line = data.NextLineInArea(segment, *resolver, 0)) lines.insert(test::LineKey(*line));
        } while (data.NextDetailLevel(*resolver));
        delete resolver;
        return lines;
    };
    const std::multiset<test::TLineKey> coarse = detailWalk(0);
    ASSERT_EQ(coarse.size(), 1u);
    EXPECT_EQ(*coarse.begin(), test::LineKey(map.Line('p', 'q')));
    const std::multiset<test::TLineKey> fine = detailWalk(data.MaxNodeLevel());
    const std::set<test::TLineKey> all = test::AllLines(data);
    EXPECT_EQ(fine, std::multiset<test::TLineKey>(all.begin(), all.end()));
}

// The searches keep what they decode by node for the next search at the same
// place: the next search finds the same piece, the bend of the road, also
// after a search that ran out of memory (nothing it read short is kept).
TEST(NearestSearchDrawn, WhatASearchKeepsReadsAsDecoded) {
    test::TFixtureMapData map(R"(
    a       b

        k
    )",
                              "akb residential name=Bent Road\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    const TPoint bend = map.ShapePoint('a', 'b', 1, 3);
    ASSERT_FALSE(HasFailure());
    const TPoint at(bend.x + 2, bend.y - 3);

    struct TFound {
        int32_t iResult = 0;
        TRect iPiece;
        bool operator==(const TFound& aOther) const { return iResult == aOther.iResult && iPiece == aOther.iPiece; }
    };
    const auto search = [&] {
        TFound f;
        TLineRec line;
        f.iResult = data.FindNearestLineAt(at, &line, &f.iPiece, nullptr, 0, 0);
        return f;
    };
    const auto reopen = [&] {
        data.CloseMap();
        ASSERT_EQ(data.Open(map.Path(), 300, 1, 1, Tbuf<8>("")), 0);
    };
    reopen();
    const int64_t before = AllocationCount();
    const TFound want = search();
    const int64_t allocations = AllocationCount() - before;
    ASSERT_EQ(want.iResult, 1);
    // The piece found runs to the bend.
    EXPECT_TRUE((want.iPiece.left == bend.x && want.iPiece.top == bend.y) ||
                (want.iPiece.right == bend.x && want.iPiece.bottom == bend.y));
    EXPECT_EQ(search(), want);  // from what the first search kept

    // Each allocation of the first search failed in turn: whatever that
    // search found, the next one finds the bend again.
    for (int32_t n = 1; n <= allocations; ++n) {
        reopen();
        {
            test::ScopedAllocFailure failure(n);
            search();
        }
        EXPECT_EQ(search(), want) << "allocation " << n << " of " << allocations;
    }
}

namespace {

// The distance along the roads from a point to a line: from the nearest
// road's ends the way the roads may be driven, to the nearer end of the line;
// the line lengths are the drawn distances (100 m a column and a row).
TEST(NearestSearchDrawn, DistanceAlongTheRoadsToALine) {
    test::TFixtureMapData map(R"(
        a---b-------d
            |       |
            e-------f
    )", "abd residential\nbe residential oneway\nef residential\nfd residential\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    const auto at = [&](char aLetter) { return TPoint(map.Node(aLetter).iX, map.Node(aLetter).iY); };
    struct TCase {
        const char* iWhat;
        char iFrom, iA, iB;
        int32_t iLimit, iMetres;
    };
    const TCase cases[] = {
        {"along the road", 'a', 'b', 'd', 5000, 400},
        {"to the nearer end of the line", 'a', 'f', 'd', 5000, 1200},
        {"down the one-way", 'b', 'e', 'f', 5000, 200},
        {"not up the one-way: round by f and d", 'e', 'a', 'b', 5000, 1800},
        {"beyond the limit", 'a', 'f', 'e', 500, -1},
    };
    for (const TCase& c : cases) {
        const int32_t metres = data.AlongLineDistance(at(c.iFrom), map.NodeId(c.iA), map.NodeId(c.iB), c.iLimit);
        if (c.iMetres < 0) {
            EXPECT_EQ(metres, -1) << c.iWhat;
            continue;
        }
        // The grid's metres are the drawing's, the map measures on the globe
        // (half a percent shorter here).
        EXPECT_NEAR(metres, c.iMetres, c.iMetres / 100 + 3) << c.iWhat;
    }
}

}  // namespace

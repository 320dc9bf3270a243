// The nearest-road search the matching is measured against, on Monaco: the
// searches' area scans pass over the nodes whose lines cannot reach their
// area, and return every line a scan that reads each node returns, in the
// same order with the same shapes; the nearest road at points all over the
// town is the one a plain look at every road of the map finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"

namespace {

constexpr int32_t KReadShapes = 7;

// The town's streets (the extract reaches a little beyond them).
TPoint RandomTownPoint(std::mt19937& aRng) {
    const int32_t y = 4372300 + int32_t(aRng() % 3000u);
    const int32_t x = 740500 + int32_t(aRng() % 3700u);
    return TPoint(x, y);
}

class NearestRoadMonaco : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(iPool.Init(), 0);
        ASSERT_EQ(iMap.Open(Tbuf<512>(NAV_DEMO_MAP_DIR), 300, 1, 1, Tbuf<8>("")), 0);
    }
    void TearDown() override { iMap.CloseMap(); }

    struct TScanned {
        int32_t iFrom, iTo;
        int32_t iSegment[4];
        std::vector<TPoint> iSteps;
        bool operator==(const TScanned& aOther) const {
            return iFrom == aOther.iFrom && iTo == aOther.iTo && std::equal(iSegment, iSegment + 4, aOther.iSegment) &&
                   iSteps == aOther.iSteps;
        }
    };

    // A search's scan of aBox (lines kept by node, as the searches keep
    // them), with or without passing over the nodes out of reach.
    std::vector<TScanned> Scan(const TRect& aBox, int32_t aPassFarNodes, int32_t& aPassed) {
        std::vector<TScanned> lines;
        std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&iMap, 0));
        resolver->iKeepLines = 1;
        resolver->iPassFarNodes = aPassFarNodes;
        EXPECT_EQ(iMap.BeginAreaScan(aBox, 0, std::max(iMap.MaxNodeLevel(), 0), *resolver), 0);
        int32_t segment[4];
        while (TLineRec* line = iMap.NextLineInArea(segment, *resolver, KReadShapes)) {
            TScanned s{line->iFrom, line->iTo, {segment[0], segment[1], segment[2], segment[3]}, {}};
            if (line->iData) {
                const auto* steps = static_cast<const TPoint*>(line->iData);
                s.iSteps.assign(steps, steps + line->iCount);
            }
            lines.push_back(std::move(s));
            iMap.ReleaseLineBuffers(*line);
        }
        EXPECT_EQ(resolver->Error(), 0);
        aPassed += resolver->iNodesPassed;
        return lines;
    }

    CMemBlockPool iPool;
    CData iMap{nullptr, &iPool, nullptr, 0};
};

TEST_F(NearestRoadMonaco, ScansThatPassFarNodesReturnWhatAFullScanReturns) {
    std::mt19937 rng(2101);
    const int32_t radii[] = {3, 20, 50, 120, 500, 1500};
    int32_t passed = 0, fullPassed = 0;
    size_t lines = 0;
    for (int32_t round = 0; round < 300; ++round) {
        TRect box;
        BoundingBoxAround(box, RandomTownPoint(rng), radii[round % 6]);
        // Every other round the passing scan goes first, before anything of
        // the place is kept, and again after the full scan.
        std::vector<TScanned> before;
        if (round % 2) before = Scan(box, 1, passed);
        const std::vector<TScanned> full = Scan(box, 0, fullPassed);
        const std::vector<TScanned> passing = Scan(box, 1, passed);
        EXPECT_EQ(passing, full) << "round " << round;
        if (round % 2) EXPECT_EQ(before, full) << "round " << round << ", nothing kept";
        lines += full.size();
    }
    EXPECT_EQ(fullPassed, 0);
    EXPECT_GT(lines, 10000u);
    // The comparison is worth something only where nodes were passed over.
    EXPECT_GT(passed, 10000);
}

TEST_F(NearestRoadMonaco, TheNearestRoadIsTheOneALookAtEveryRoadFinds) {
    // Every road's pieces from its higher-numbered end, where the scans
    // return it and where its shape is kept: the integer distance of a
    // piece depends on its direction.
    struct TPiece {
        TPoint iEnds[2];
        bool iNamed;
    };
    std::vector<TPiece> pieces;
    std::vector<TPoint> nodes;
    for (int32_t n = 0; n < int32_t(iMap.NodeCount()); ++n) {
        TNodeRec rec;
        if (!iMap.ReadNode(n, &rec)) continue;
        nodes.push_back(TPoint(rec.iX, rec.iY));
        TLineRec read[KMaxNodeLines];
        const int32_t count = iMap.ReadNodeLines(rec, KReadShapes, read, KMaxNodeLines);
        ASSERT_GE(count, 0) << n;
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& line = read[k];
            TNodeRec far;
            if (line.iTo < n && line.iClass != 12 && (line.iClass & 0xF) <= 10 && iMap.ReadNode(line.iTo, &far)) {
                const bool named = iMap.GetLineNameId(line) >= 0;
                TPoint p(rec.iX, rec.iY);
                const auto* steps = static_cast<const TPoint*>(line.iData);
                for (int32_t i = 0; steps && i < line.iCount; ++i) {
                    pieces.push_back({{p, p + steps[i]}, named});
                    p = p + steps[i];
                }
                pieces.push_back({{p, TPoint(far.iX, far.iY)}, named});
            }
            iMap.ReleaseLineBuffers(line);
        }
    }
    ASSERT_GT(pieces.size(), 10000u);

    std::mt19937 rng(2102);
    int32_t compared = 0;
    for (int32_t round = 0; round < 400; ++round) {
        // Half anywhere in the town, half within 30 m of a node, where the
        // first, small box of the search finds the road.
        TPoint p = RandomTownPoint(rng);
        if (round % 2) {
            const TPoint& node = nodes[rng() % nodes.size()];
            p = TPoint(node.x + int32_t(rng() % 61u) - 30, node.y + int32_t(rng() % 55u) - 27);
        }
        const int32_t cosInt = CosLatitude(p.y);
        const double cosF = std::cos(Pi() * p.y / 18000000.0);
        for (const int32_t named : {0, 1}) {
            int64_t expected = INT64_MAX;
            for (const TPiece& piece : pieces)
                if (!named || piece.iNamed) expected = std::min(expected, DistanceToSegment(piece.iEnds, p, cosInt));
            // The search looks 500 m around the point (the sea is farther
            // from the roads in places).
            if (std::sqrt(double(expected)) * 10 / 9 > 450) continue;
            ++compared;
            TLineRec line;
            TRect found;
            int32_t index = -1;
            ASSERT_EQ(iMap.FindNearestLineAt(p, &line, &found, &index, 500, named), 1) << round;
            const TPoint ends[2] = {TPoint(found.left, found.top), TPoint(found.right, found.bottom)};
            if (expected < 100) {
                // Pieces within about 11 m are told apart in floating point:
                // the winner is at least as close as the closest of them.
                double closest = 1e300;
                for (const TPiece& piece : pieces)
                    if ((!named || piece.iNamed) && DistanceToSegment(piece.iEnds, p, cosInt) == expected)
                        closest = std::min(closest, DistanceToSegmentF(p, piece.iEnds, cosF));
                EXPECT_LE(DistanceToSegmentF(p, ends, cosF), closest + 1e-9) << "round " << round;
            } else {
                EXPECT_EQ(DistanceToSegment(ends, p, cosInt), expected) << "round " << round;
            }
        }
    }
    EXPECT_GT(compared, 600);
}

}  // namespace

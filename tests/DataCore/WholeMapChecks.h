// What every open map must show its area scans and nearest searches: a line
// scan over the whole map rectangle returns each line exactly once, and the
// nearest line to a point on a line is that line (or one that runs through
// the same point). Used on compiled and drawn maps.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"

namespace test {

// A line by its two nodes: (higher, lower).
using TLineKey = std::pair<int32_t, int32_t>;
inline TLineKey LineKey(const TLineRec& aLine) {
    return {std::max(aLine.iFrom, aLine.iTo), std::min(aLine.iFrom, aLine.iTo)};
}

// Every line of the map, read node by node.
inline std::set<TLineKey> AllLines(CData& aData) {
    std::set<TLineKey> lines;
    for (int32_t n = 0; n < int32_t(aData.NodeCount()); ++n) {
        TNodeRec node;
        if (!aData.ReadNode(n, &node)) {
            ADD_FAILURE() << "node " << n;
            continue;
        }
        TLineRec records[KMaxNodeLines];
        const int32_t count = aData.ReadNodeLines(node, ELineReadPlain, records, KMaxNodeLines);
        for (int32_t i = 0; i < count; ++i) lines.insert(LineKey(records[i]));
    }
    return lines;
}

// The scan over the whole map, and the nearest-line search at the middle of
// the first piece of every aNearestStep-th line.
inline void ExpectScansSeeEveryLine(CData& aData, int32_t aNearestStep) {
    const std::set<TLineKey> all = AllLines(aData);
    ASSERT_FALSE(all.empty());
    auto* resolver = new CAreaResolver(&aData, 0);
    std::set<TLineKey> scanned;
    int32_t twice = 0, segment[4];
    EXPECT_EQ(aData.BeginAreaScan(aData.Info().iMapRect, 0, std::max(aData.MaxNodeLevel(), 0), *resolver), 0);
    while (TLineRec* line = aData.NextLineInArea(segment, *resolver, 0)) twice += !scanned.insert(LineKey(*line)).second;
    delete resolver;
    EXPECT_EQ(twice, 0) << "lines returned more than once";
    std::vector<TLineKey> missing;
    std::set_difference(all.begin(), all.end(), scanned.begin(), scanned.end(), std::back_inserter(missing));
    EXPECT_EQ(missing.size(), 0u) << "of " << all.size() << " lines, the first unseen " << missing.front().first
                                  << "-" << missing.front().second;

    int32_t k = 0, asked = 0, wrong = 0;
    for (const TLineKey& key : all) {
        if (k++ % aNearestStep != 0) continue;
        TNodeRec a, b;
        if (!aData.ReadNode(key.first, &a) || !aData.ReadNode(key.second, &b)) continue;
        TLineRec line;
        if (aData.FindLineIndexToNode(&line, a, key.second) < 0 || (line.iClass & 0xF) > 10) continue;
        uint32_t ref = KNoRoad;
        TPoint* points = nullptr;
        int32_t count = 0;
        aData.ReadLineShape(&ref, a, b, &points, &count, nullptr);
        if (count < 2) {
            SysFree(points);
            ADD_FAILURE() << "no shape for " << key.first << "-" << key.second;
            continue;
        }
        const TPoint own[2] = {points[0], points[1]};
        SysFree(points);
        const TPoint p((own[0].x + own[1].x) / 2, (own[0].y + own[1].y) / 2);
        TLineRec found;
        TRect piece;
        int32_t index = -1;
        ++asked;
        if (aData.FindNearestLineAt(p, &found, &piece, &index, 0, 0) != 1) {
            ++wrong;
            continue;
        }
        if (LineKey(found) == key) continue;
        // Another line through the same point (ways that share their geometry).
        const TPoint ends[2] = {TPoint(piece.left, piece.top), TPoint(piece.right, piece.bottom)};
        const int32_t cosFactor = CosLatitude(p.y);
        if (DistanceToSegment(ends, p, cosFactor) > DistanceToSegment(own, p, cosFactor) + 1) {
            ++wrong;
            if (wrong <= 3)
                ADD_FAILURE() << "the nearest line to " << p.x << "," << p.y << " on " << key.first << "-"
                              << key.second << " is " << found.iFrom << "-" << found.iTo;
        }
    }
    EXPECT_GT(asked, 0);
    EXPECT_EQ(wrong, 0) << "of " << asked << " nearest-line searches";
}

} // namespace test

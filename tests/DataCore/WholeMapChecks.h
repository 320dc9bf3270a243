// What every open map must show its area scans and nearest searches: a line
// scan over the whole map rectangle returns each line exactly once, a line
// scan over any rectangle returns each line whose shape passes it (however
// far its nodes lie), and the nearest line to a point on a line is that line
// (or one that runs through the same point). Used on compiled and drawn maps.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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

// A line's geometry as its shape reads, both nodes included.
struct TLineGeometry {
    TLineKey iKey;
    int32_t iLength = 0;
    std::vector<TPoint> iPoints;
};

// Every line of the map but those of class byte 12 (which no scan returns),
// with its shape.
inline std::vector<TLineGeometry> AllLineGeometry(CData& aData) {
    std::vector<TLineGeometry> out;
    for (const TLineKey& key : AllLines(aData)) {
        TNodeRec a, b;
        TLineRec line;
        if (!aData.ReadNode(key.first, &a) || !aData.ReadNode(key.second, &b) ||
            aData.FindLineIndexToNode(&line, a, key.second) < 0) {
            ADD_FAILURE() << "line " << key.first << "-" << key.second;
            continue;
        }
        if (line.iClass == 12) continue;
        uint32_t ref = KNoRoad;
        TPoint* points = nullptr;
        int32_t count = 0;
        aData.ReadLineShape(&ref, a, b, &points, &count, nullptr);
        TLineGeometry g{key, line.iLength, std::vector<TPoint>(points, points + std::max(count, 0))};
        SysFree(points);
        if (g.iPoints.size() < 2) ADD_FAILURE() << "no shape for " << key.first << "-" << key.second;
        out.push_back(std::move(g));
    }
    return out;
}

// Whether the segment a-b meets the closed rectangle [x1, x2] x [y1, y2]
// (clipped in floating point, independently of the map's own tests).
inline bool SegmentMeetsBox(const TPoint& aA, const TPoint& aB, double aX1, double aY1, double aX2, double aY2) {
    double t0 = 0, t1 = 1;
    const double dx = double(aB.x) - aA.x, dy = double(aB.y) - aA.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {aA.x - aX1, aX2 - aA.x, aA.y - aY1, aY2 - aA.y};
    for (int32_t i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Whether a polyline meets the area grown by aBy units on every side (the
// area's right and bottom edges are exclusive: its last unit is x2 - 1).
inline bool PolylineMeets(const std::vector<TPoint>& aPoints, const TRect& aArea, double aBy) {
    for (size_t i = 1; i < aPoints.size(); ++i)
        if (SegmentMeetsBox(aPoints[i - 1], aPoints[i], aArea.left - aBy, aArea.top - aBy, aArea.right - 1 + aBy,
                            aArea.bottom - 1 + aBy))
            return true;
    return false;
}

// Line scans of many rectangles against a pass over all lines: random
// rectangles of the map (from a few metres to a few kilometres wide), and
// small squares around points on the map's longest lines, far from their
// nodes. A scan must return, once, every line whose shape passes the
// rectangle (a unit inside its edges), read with its shape steps or without;
// besides these it may return a line whose shape or straight piece from node
// to node touches the rectangle's edge. Returns the number of lines that had
// to be found.
inline int64_t ExpectAreaScansMatchAllLines(CData& aData, uint32_t aSeed, int32_t aRounds) {
    const std::vector<TLineGeometry> lines = AllLineGeometry(aData);
    EXPECT_FALSE(lines.empty());
    std::vector<const TLineGeometry*> longest;
    for (const TLineGeometry& g : lines) longest.push_back(&g);
    std::sort(longest.begin(), longest.end(), [](auto* a, auto* b) { return a->iLength > b->iLength; });
    longest.resize(std::min<size_t>(longest.size(), 200));
    std::mt19937 rng(aSeed);
    const TRect map = aData.Info().iMapRect;
    auto* resolver = new CAreaResolver(&aData, 0);
    int64_t needed = 0;
    int32_t misses = 0, wrong = 0;
    for (int32_t round = 0; round < aRounds; ++round) {
        TRect area;
        if (round % 2 == 0) {
            const int32_t span = round % 6 == 0 ? 3000 : round % 6 == 2 ? 300 : 30;
            const int32_t x = map.left + int32_t(rng() % uint32_t(map.right - map.left));
            const int32_t y = map.top + int32_t(rng() % uint32_t(map.bottom - map.top));
            area = TRect(x, y, x + 1 + int32_t(rng() % uint32_t(span)), y + 1 + int32_t(rng() % uint32_t(span)));
        } else {
            const TLineGeometry& g = *longest[rng() % longest.size()];
            const size_t piece = 1 + rng() % (g.iPoints.size() - 1);
            const TPoint& p = g.iPoints[piece - 1];
            const TPoint& q = g.iPoints[piece];
            const TPoint at(p.x + int32_t((int64_t(q.x) - p.x) * int32_t(rng() % 100) / 100),
                            p.y + int32_t((int64_t(q.y) - p.y) * int32_t(rng() % 100) / 100));
            const int32_t half = 1 + int32_t(rng() % 60);
            area = TRect(at.x - half, at.y - half, at.x + half, at.y + half);
        }
        std::set<TLineKey> must, may;
        for (const TLineGeometry& g : lines) {
            if (PolylineMeets(g.iPoints, area, -1)) must.insert(g.iKey);
            const std::vector<TPoint> chord = {g.iPoints.front(), g.iPoints.back()};
            if (PolylineMeets(g.iPoints, area, 1) || PolylineMeets(chord, area, 1)) may.insert(g.iKey);
        }
        needed += int64_t(must.size());
        for (int32_t readType : {int32_t(ELineReadPlain), int32_t(ELineReadShapes)}) {
            EXPECT_EQ(aData.BeginAreaScan(area, 0, std::max(aData.MaxNodeLevel(), 0), *resolver), 0);
            std::set<TLineKey> got;
            int32_t segment[4];
            while (TLineRec* line = aData.NextLineInArea(segment, *resolver, readType)) {
                const TLineKey key = LineKey(*line);
                aData.ReleaseLineBuffers(*line);
                if (!got.insert(key).second) ADD_FAILURE() << key.first << "-" << key.second << " returned twice";
                if (!may.count(key) && ++wrong <= 3)
                    ADD_FAILURE() << "line " << key.first << "-" << key.second << " does not meet " << area.left << ","
                                  << area.top << " - " << area.right << "," << area.bottom;
            }
            for (const TLineKey& key : must)
                if (!got.count(key) && ++misses <= 5)
                    ADD_FAILURE() << "read type " << readType << ": line " << key.first << "-" << key.second
                                  << " passes " << area.left << "," << area.top << " - " << area.right << ","
                                  << area.bottom << " and was not returned";
        }
    }
    delete resolver;
    EXPECT_EQ(misses, 0) << "lines not returned, of " << needed << " (each read twice)";
    EXPECT_EQ(wrong, 0);
    return needed;
}

} // namespace test

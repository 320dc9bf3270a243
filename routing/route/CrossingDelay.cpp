// The time a crossing adds to the route: traffic controls on the arriving
// line, boarding a ferry, and the turn made there (by its sector, the forms
// of way of the two lines and the roads that meet).
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"

namespace {

// The % operator keeps the sign, so -3 would stay -3; this gives 5.
int32_t Mod8(int32_t aValue) { return ((aValue % 8) + 8) % 8; }
// iClass packs two values: 0x47 is form 4 and road class 7.
int32_t Form(const TLineRec& aLine) { return aLine.iClass >> 4; }
int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
uint32_t Direction(MRoadGraph& aGraph, TLineRec& aLine) { return aGraph.GetLineFlags(aLine) & 0x18; }

// Base turn value by sector (right-hand and left-hand traffic); a and b
// are the one-way pair and the three-way split.
int32_t BaseValue(int32_t aSector, bool aLeft, bool aA, bool aB, bool aStraightCounts, int32_t aP4) {
    // Left-hand traffic mirrors the sectors: sector 3 costs 8 there, as sector 5 does in
    // right-hand traffic. Sector 4, the way back, takes the penalty passed in.
    switch (aSector) {
    case 0: return aStraightCounts ? 1 : 0;
    case 1: return aB ? 0 : (aLeft ? (aA ? 2 : 3) : 2);
    case 2: return aLeft ? 5 : 4;
    case 3: return aLeft ? 8 : 6;
    case 4: return aP4;
    case 5: return aLeft ? 6 : 8;
    case 6: return aLeft ? 4 : 5;
    default: return aB ? 0 : (aLeft ? 2 : (aA ? 2 : 3));
    }
}

// 1 when the nibbles of a value (a line index + 1 each, lowest first) lead
// back along the route from position aPosition.
int32_t PathLeadsBack(MRoadGraph& aGraph, const CRouteRoads& aRoads, int32_t aPosition, uint32_t aValue) {
    for (int32_t p = aPosition; p > 0; --p, aValue >>= 4) {
        const uint32_t nibble = aValue & 0xF;
        if (nibble < 1 || nibble > 13) return 0;
        const TRoadID road = ((nibble - 1) << 28) | (aRoads.At(p) & 0x0FFFFFFFu);
        if (aGraph.GetRoadEndNode(&road) != int32_t(aRoads.At(p - 1) & 0x0FFFFFFFu)) return 0;
        const uint32_t rest = aValue >> 4;
        if (rest == 0 || rest == 14 || rest == 15) return 1;
    }
    return 0;
}

// The line of a node's list that leads to aTo, -1 when none.
int32_t LineTo(const TLineRec* aLines, int32_t aCount, int32_t aTo) {
    for (int32_t k = 0; k < aCount; ++k)
        if (aLines[k].iTo == aTo) return k;
    return -1;
}

} // namespace

// Works on inner crossings, as it needs a node before and after; the route's ends give 0. aSector
// is written when the turn itself gets valued, so a caller must set its own default.
int32_t CRouteBase::EstimateCrossingDelay(CTravelTimeCalculator* aCalculator, const CRouteRoads& aRoads,
                                          int32_t aIndex, int32_t* aSector) {
    const int32_t i = aIndex;
    if (i <= 0 || i >= aRoads.Count() - 1 || !aCalculator || !iMap || !iSettings) return 0;
    MRoadGraph& graph = iMap->Graph();
    const int32_t nodeI = int32_t(aRoads.At(i) & 0x0FFFFFFFu);
    const int32_t nodeBefore = int32_t(aRoads.At(i - 1) & 0x0FFFFFFFu);
    const int32_t nodeAfter = int32_t(aRoads.At(i + 1) & 0x0FFFFFFFu);
    const int32_t p1 = iSettings->Penalty(0), p2 = iSettings->Penalty(1), p3 = iSettings->Penalty(2);
    const int32_t p4 = iSettings->Penalty(3), p5 = iSettings->Penalty(4);
    int32_t sum = 0;

    // Traffic controls: values of leading digit 14 and 15 on the line from
    // the next node back to this one, whose path is the route's.
    TNodeRec after;
    if (!graph.ReadNode(nodeAfter, &after)) return 0;
    TLineRec back;
    if (iMap->ReadLineTo(back, after, nodeI, ELineReadTurnCodes) < 0) return 0;
    const uint32_t* values = static_cast<const uint32_t*>(back.iData);
    for (int32_t k = 0; values && k < back.iCount; ++k) {
        // Shifting leaves the leading digit: 0xE21 gives 14, worth 2000 if its path matches.
        uint32_t d = values[k];
        while (d > 15) d >>= 4;
        if ((d == 14 || d == 15) && PathLeadsBack(graph, aRoads, i, values[k])) sum += d == 14 ? 2000 : 5000;
    }
    // Released after the loop, since values points into its data, and before the returns below.
    iMap->ReleaseLine(back);
    if (!iMap->CrossingDelaysOn()) return sum;

    TNodeRec node;
    if (!graph.ReadNode(nodeI, &node)) return sum;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = graph.ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
    if (count <= 0) return sum;
    // Both are lines of this node's own list, so the arriving line is seen looking back. That is
    // why the sector sum below turns one of them by 4.
    const int32_t inIndex = LineTo(lines, count, nodeBefore), outIndex = LineTo(lines, count, nodeAfter);
    if (inIndex < 0 || outIndex < 0) return sum;
    TLineRec& in = lines[inIndex];
    TLineRec& out = lines[outIndex];
    int32_t open = 0, roads = 0, free = 0;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t dir = Direction(graph, lines[k]);
        if (dir != 0x18) {
            ++open;
            if (Form(lines[k]) < 4) ++roads;
        }
        if (!(dir & 0x10)) ++free;
    }
    if (graph.MapKind() == 3 && (RoadClass(in) <= 4 || RoadClass(out) <= 4)) return 0;
    // Charged when changing from a class below 9 to one of 9 or more, so staying on such lines or
    // leaving them adds nothing. The return below then skips the turn.
    if (RoadClass(out) > 8 && RoadClass(in) < 9) sum += p1 * 100;
    if (RoadClass(out) >= 9 || RoadClass(in) >= 9) return sum;

    // 0 is straight on and 4 is back the way one came. With in 4 and out 0 this gives 4 - 4 = 0;
    // with out 2 it gives 6 - 4 = 2.
    const int32_t s = Mod8(Mod8(out.iSector - 4) - in.iSector);
    const bool left = s != 0 && graph.IsLeftHandTraffic(TPoint(node.iX, node.iY));
    const uint32_t inDir = Direction(graph, in), outDir = Direction(graph, out);
    const bool a = inDir == 0x10 && outDir == 0x08;
    bool b = false;
    if (a && count == 3 && inIndex != outIndex && Form(in) != 3 && Form(out) != 3) {
        // The indexes 0, 1 and 2 add up to 3, so with 0 and 2 in use the third line is 1.
        const int32_t third = 3 - inIndex - outIndex;
        b = third >= 0 && third < 3 && Direction(graph, lines[third]) != 0;
    }
    const bool straightCounts = (Form(in) != 0 || Form(out) != 0) && open > 3;
    // In right-hand traffic, sector 2 with p2 of 3 gives 4 * 3 * 100 = 1200. A turn back
    // multiplies p4 by p3 instead.
    int32_t u = BaseValue(s, left, a, b, straightCounts, p4) * (s == 4 ? p3 : p2) * 100;
    if (aSector) *aSector = s;
    const int32_t fIn = Form(in), fOut = Form(out);
    if (fIn == 0 && fOut == 0 && free == 1) {
        u = 0;
    } else if (fIn == 3 && fOut != 3) {
        u /= 2;
    } else if (u != 0 && (fOut > 3 || fIn >= 4) && fIn != fOut) {
        // Entering or leaving a ramp.
        if (a) {
            // A negative result means the ramp gives no merge answer, and the sector decides
            // alone. Otherwise its cost comes on top of the turn's.
            const int32_t r = RampMergeDelay(out, i + 1, s, aRoads);
            if (r >= 0) u += r;
            else if (s == 1 || s == 7) u = (fOut < 4 || fIn < 4) ? p2 * 50 : 0;
            else if (s == 2 || s == 6) u = p2 * 100;
        } else {
            if (!left) {
                if (s == 0 || s == 1) u /= 4;
                else if (s == 2) u /= 2;
                else if (fIn > 2 && fOut < 3 && (s == 6 || s == 7)) u /= 2;
            } else {
                if (s == 0 || s == 7) u /= 4;
                else if (s == 6) u /= 2;
                else if (fIn > 2 && fOut < 3 && (s == 1 || s == 2)) u /= 2;
            }
            // Doubled only while nothing else was charged here, so a control's time is not joined
            // by a doubled turn.
            if ((s == 4 || s == (left ? 3 : 5)) && sum == 0 && fOut > 2 && fIn < 3) u *= 2;
        }
    }
    const bool rampIn = fIn >= 4, rampOut = fOut >= 4;
    // Lower bounds, applied last so that the reductions above cannot undercut them: with p2 of 3,
    // at least 150 where they apply.
    if (rampIn == rampOut) {
        if (roads < 3) {
            if (s == 1 || s == 7) u /= 2;
        } else if (RoadClass(in) != 0 || RoadClass(out) != 0) {
            u = std::max(u, p2 * 50);
        }
    } else {
        u = std::max(u, s == 4 ? p3 * 50 : p2 * 50);
    }
    sum += u;

    // A turn that follows a turn of the same kind over a junction link.
    const bool sameKind = left ? (s >= 1 && s <= 3) : (s >= 5 && s <= 7);
    if (p5 > 8 && sameKind && (graph.GetLineFlags(in) & 0x200) && outDir == 0x08) {
        const int32_t sPrime = s > 4 ? s - 4 : s;
        // Looks back past straight crossings for an earlier turn to the same side, as long as the
        // lines carry the link flag. The two count as a pair when their folded sectors add up to
        // 4, such as 7 and 5 (3 + 1), together a full reversal, or when the lines share a sector.
        for (int32_t k = i - 1; k >= 1; --k) {
            TNodeRec at;
            if (!graph.ReadNode(int32_t(aRoads.At(k) & 0x0FFFFFFFu), &at)) break;
            TLineRec around[KMaxNodeLines];
            const int32_t c = graph.ReadNodeLines(at, ELineReadPlain, around, KMaxNodeLines);
            const int32_t pi = LineTo(around, c, int32_t(aRoads.At(k - 1) & 0x0FFFFFFFu));
            const int32_t qi = LineTo(around, c, int32_t(aRoads.At(k + 1) & 0x0FFFFFFFu));
            if (pi < 0 || qi < 0) continue;
            TLineRec& p = around[pi];
            const int32_t t = Mod8(Mod8(around[qi].iSector - 4) - p.iSector);
            const int32_t tPrime = t >= 5 ? t - 4 : t;
            const bool same = left ? (t >= 1 && t <= 3) : (t >= 5 && t <= 7);
            if (same && Direction(graph, p) == 0x10 && (tPrime + sPrime == 4 || p.iSector == out.iSector)) {
                sum += (p5 - 10) * p3 * 100;
                break;
            }
            if (t != 0 || !(graph.GetLineFlags(p) & 0x200)) break;
        }
    }
    return sum;
}

// Follows the route along a short ramp and adds up its bends. -1 means no verdict: the ramp is too
// long, leaves the ramp forms or cannot be read; 0 or more is a cost for the caller to add.
int32_t CRouteBase::RampMergeDelay(const TLineRec& aRamp, int32_t aNext, int32_t aSector, const CRouteRoads& aRoads) {
    if (!iMap || aRamp.iLength >= 70 || Form(aRamp) < 4 || aNext >= aRoads.Count() - 1) return -1;
    MRoadGraph& graph = iMap->Graph();
    const int32_t p2 = iSettings ? iSettings->Penalty(1) : 3;
    // Signed from here on, so sector 7 becomes -1 and the sign tells the side.
    int32_t s = aSector > 4 ? aSector - 8 : aSector;
    int32_t bend = std::abs(s);
    int32_t sum = 0;
    int32_t length = aRamp.iLength;
    TLineRec current = aRamp;
    int32_t k = aNext;
    for (;;) {
        if (k >= aRoads.Count() - 1 || Form(current) < 4) return -1;
        TNodeRec end;
        if (!graph.ReadNode(current.iTo, &end)) return -1;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = graph.ReadNodeLines(end, ELineReadPlain, lines, KMaxNodeLines);
        ++k;
        if (k >= aRoads.Count()) return -1;
        const int32_t ni = LineTo(lines, count, int32_t(aRoads.At(k) & 0x0FFFFFFFu));
        const int32_t bi = LineTo(lines, count, current.iFrom);
        if (ni < 0 || bi < 0) return -1;
        TLineRec& next = lines[ni];
        // The change of heading at the ramp's end, folded to -3 to 4 by the next line: 0 is
        // straight on, and 7 becomes -1.
        int32_t n = Mod8(next.iSector - Mod8(lines[bi].iSector - 4));
        if (n >= 5) n -= 8;
        if (std::abs(n) > 2) return sum;
        if (n != 0) {
            if (Direction(graph, next) == 0x08 && Direction(graph, lines[bi]) == 0x10)
                sum += p2 * (std::abs(n) == 1 ? 150 : 300);
            if ((n > 0) == (graph.IsLeftHandTraffic(TPoint(end.iX, end.iY)) != 0)) sum += p2 * 200;
            // A bend to the other side than the first turn ends the walk, with its own cost
            // already in the sum.
            if ((n <= 0) != (s <= 0)) return sum;
        }
        // Starting from the first turn, so sector 2 followed by two bends of 1 reaches 4 and ends
        // the walk.
        bend += std::abs(n);
        if (bend >= 4) return sum;
        current = next;
        length += current.iLength;
        if (length >= 70) return -1;
    }
}

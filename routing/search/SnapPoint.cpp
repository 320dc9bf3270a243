/*
 * Turns a map position into route points on nearby roads. NearestLines does the work: it scans an
 * area, projects the position on each acceptable line and keeps a short list sorted by distance.
 * SnapToLine asks it for one line of any kind the default choice admits, while DepartureCandidates
 * repeats it with growing radii and stricter choices, then thins the result. Negative map codes
 * from the scan are passed up to the caller.
 */
#include "routing/search/SnapPoint.h"

#include <algorithm>
#include <cmath>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/TravelTime.h"

int32_t NearestLines(MRoadGraph& aMap, const TPoint& aPoint, int32_t aRadius, const TLineChoice& aChoice,
                     TSearchPoint* aOut, int32_t aMax) {
    if (aMax <= 0) return 0;
    CAreaResolver* resolver = aMap.NewAreaResolver();
    if (!resolver) return KErrNoMemory;
    // A scan meets a line through its nodes: a line that passes within the
    // radius may have its nodes up to half its length further out.
    TRect area;
    // A radius of 500 m gives a reach of 1,001 m.
    BoundingBoxAround(area, aPoint, aRadius + KLineReach + 1);
    const int32_t top = std::max(0, aMap.MaxNodeLevel());
    // The nearest so far, nearest first, with their distances.
    std::vector<std::pair<int32_t, TSearchPoint>> best;
    const int32_t scan = aMap.BeginAreaScan(area, 0, top, *resolver);
    int32_t segment[4];
    TLineRec* line;
    while (scan == 0 && (line = aMap.NextLineInArea(segment, *resolver, 0)) != nullptr) {
        // Flags are looked up only when a choice needs them; with 0 the closed and toll tests
        // below cannot refuse a line.
        const uint32_t flags = aChoice.iSkipClosed || aChoice.iSkipToll ? SearchLineFlags(aMap, *line) : 0;
        // The two bits of 0x18 close one direction each, so a one-way road, with a single bit set,
        // is still accepted.
        const bool refused = (line->iClass & 0xF) > aChoice.iMaxClass ||
                             (aChoice.iSkipClosed && (flags & 0x18) == 0x18) ||
                             (aChoice.iSkipToll && (flags & KSearchLineToll)) ||
                             (aChoice.iAvoid && (aChoice.iAvoid->IsAvoided(line->iFrom, line->iTo, 0) ||
                                                 aChoice.iAvoid->IsAvoided(line->iTo, line->iFrom, 0)));
        // A cheap test before the projection. If a 400 m line passes within 500 m, its nearer end
        // lies at most 200 m further along, so an end distance above 700 m rules it out.
        const int32_t nearestEnd = std::min(MapDistance(aPoint, TPoint(segment[0], segment[1])),
                                            MapDistance(aPoint, TPoint(segment[2], segment[3])));
        if (refused || nearestEnd > aRadius + line->iLength / 2) {
            aMap.ReleaseLineBuffers(*line);
            continue;
        }
        // The nearest point of the line's shape: a curved road is met where
        // it runs, not on the chord between its ends.
        TPoint on;
        int32_t fromFirst = 0;
        const int32_t d = aMap.ProjectOnLine(aPoint, line->iFrom, line->iTo, &on, nullptr, &fromFirst, nullptr);
        // The early return has to give back both the line's buffers and the resolver.
        if (d < 0) {
            aMap.ReleaseLineBuffers(*line);
            delete resolver;
            return d;
        }
        // A line is met from each of its nodes: it is held once, where it
        // was first met.
        const auto same = std::find_if(best.begin(), best.end(), [&](const auto& aHeld) {
            return (aHeld.second.iFirst == line->iFrom && aHeld.second.iSecond == line->iTo) ||
                   (aHeld.second.iFirst == line->iTo && aHeld.second.iSecond == line->iFrom);
        });
        // A line at an equal distance goes behind those already held, so the first one met keeps
        // its place.
        const auto at = std::find_if(best.begin(), best.end(), [d](const auto& aHeld) { return d < aHeld.first; });
        // With 10, 20, 30 and 40 held and aMax 4, a distance of 45 is refused, while 25 goes in
        // before 30 and pushes out 40. A line pushed out cannot return, as the held distances only
        // shrink.
        if (d > aRadius || same != best.end() || (at == best.end() && int32_t(best.size()) >= aMax)) {
            aMap.ReleaseLineBuffers(*line);
            continue;
        }
        TSearchPoint p;
        p.iKind = TSearchPoint::KOnLine;
        p.iPoint = on;
        p.iFirst = line->iFrom;
        p.iSecond = line->iTo;
        // The parts by the line's own length, which its cost reads.
        const int32_t first = std::clamp<int32_t>(fromFirst, 0, line->iLength);
        // The offset was clamped to the line, so neither part is negative and both add up to
        // iLength: an offset of 203 on a 200 m line gives 200 and 0.
        p.iPart[0] = first;
        p.iPart[1] = line->iLength - first;
        best.insert(at, {d, p});
        if (int32_t(best.size()) > aMax) best.pop_back();
        aMap.ReleaseLineBuffers(*line);
    }
    // A scan that ended on a failure may have left out the nearest line.
    const int32_t ended = scan < 0 ? scan : resolver->Error();
    // The resolver's error has been read by now; aOut is written only after a scan that ended
    // well.
    delete resolver;
    if (ended < 0) return ended;
    for (size_t i = 0; i < best.size(); ++i) aOut[i] = best[i].second;
    return static_cast<int32_t>(best.size());
}

// The title is cleared first, so every early exit leaves it empty. The line is found again among
// those of its first node by matching the other end.
void TitleByRoad(MRoadGraph& aMap, TSearchPoint& aPoint) {
    aPoint.iTitle.clear();
    if (aPoint.iKind != TSearchPoint::KOnLine) return;
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!aMap.ReadNode(aPoint.iFirst, &rec)) return;
    const int32_t n = aMap.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    for (int32_t k = 0; k < n; ++k)
        if (lines[k].iTo == aPoint.iSecond) {
            if (aMap.RoadDisplayName(lines[k], aPoint.iTitle) < 0) aPoint.iTitle.clear();
            break;
        }
}

int32_t SnapToLine(MRoadGraph& aMap, const TPoint& aPoint, int32_t aRadius, TSearchPoint& aOut) {
    const int32_t n = NearestLines(aMap, aPoint, aRadius, TLineChoice(), &aOut, 1);
    if (n > 0) TitleByRoad(aMap, aOut);
    // Turns a count into a status: 1 becomes 0, none becomes -1, and a negative code passes
    // through.
    return n > 0 ? 0 : n == 0 ? -1 : n;
}

int32_t DepartureCandidates(MRoadGraph& aMap, const TPoint& aPoint, CAvoid* aAvoid, bool aAvoidToll,
                            TSearchPoint aOut[4]) {
    constexpr int32_t KKeptNear = 50;
    TLineChoice choice;
    // Leaves out classes 9 and 10, which the default choice admits.
    choice.iMaxClass = 8;
    choice.iSkipClosed = true;
    choice.iSkipToll = aAvoidToll;
    choice.iAvoid = aAvoid;
    int32_t count = 0;
    // Tries 500, 1000, 2000, 4000 and 8000 m and stops at the first radius that finds a road.
    for (int32_t pass = 0; pass < 5 && count == 0; ++pass) {
        count = NearestLines(aMap, aPoint, 500 << pass, choice, aOut, 4);
        if (count < 0) return count;
    }
    for (int32_t k = 0; k < count; ++k) TitleByRoad(aMap, aOut[k]);
    if (count <= 1) return count;
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!aMap.ReadNode(aOut[0].iFirst, &rec)) return KErrMapRead;
    const int32_t n = aMap.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    if (n < 0) return n;
    bool directed = false;
    // Lines closed both ways were refused earlier, so a set bit here means the nearest road is
    // one-way.
    for (int32_t k = 0; k < n; ++k)
        if (lines[k].iTo == aOut[0].iSecond) directed = (SearchLineFlags(aMap, lines[k]) & 0x18) != 0;
    if (!directed) return 1;
    int32_t kept = 1;
    // Compacts in place: kept never passes k, so no candidate is overwritten before it is read.
    // The 50 m are measured from the nearest route point, not from aPoint.
    for (int32_t k = 1; k < count; ++k)
        if (MapDistance(aOut[k].iPoint, aOut[0].iPoint) <= KKeptNear) aOut[kept++] = aOut[k];
    return kept;
}

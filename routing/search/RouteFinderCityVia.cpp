// The city-via pass: once a route through a city via is found, the stretch
// around the city is searched again on its own with the small roads slowed,
// so that the route crosses the city on its main roads rather than on the
// first streets that happened to lead to the city's node. The stretch (the
// window) is widened until its ends lie well outside the city and the route
// no longer passes the same street twice near either end.
#include <algorithm>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"
#include "routing/search/RouteFinder.h"

namespace {

// KPassLimit is the most sub-searches one city gets; the other three constants are in metres.
constexpr int32_t KPassLimit = 3;
constexpr int32_t KPassStep = 3000;
constexpr int32_t KPassOffset = 2000;
constexpr int32_t KSameStreetNear = 500;

// The low 28 bits of a road ID are its node and the top 4 the line's index at that node, so
// 0x30000012 gives node 18.
int32_t NodeAt(const std::vector<TRoadID>& aRoads, int32_t aIndex) {
    return static_cast<int32_t>(aRoads[aIndex] & 0x0FFFFFFF);
}

// A city's radius by its class, in metres, for a point that does not carry
// the map's own.
int32_t CityClassRadius(int32_t aClass) {
    static const int32_t KRadius[] = {20000, 15000, 12500, 10000, 7500, 5000, 3000};
    // The table covers classes 4 to 10, so class 4 gives 20000 and class 10 gives 3000; a class
    // outside that range takes 2000 instead of reading past the table.
    return aClass >= 4 && aClass <= 10 ? KRadius[aClass - 4] : 2000;
}

int32_t SegmentDistance(const TPoint& aPoint, const TPoint& aA, const TPoint& aB) {
    const TPoint segment[2] = {aA, aB};
    return DistanceToPolyline(segment, 2, aPoint, nullptr);
}

}  // namespace

// Scans the lines of aA for the first one that ends at aB, so of two parallel lines the earlier in
// the node's order wins. An unreadable node and a missing line give the same error, and aOut and
// aNode are written only on success.
int32_t CRouteFinder::LineBetween(int32_t aA, int32_t aB, TLineRec& aOut, TNodeRec* aNode) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (!iMap->ReadNode(aA, &rec)) return KErrMapRead;
    const int32_t count = iMap->ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    for (int32_t k = 0; k < count; ++k) {
        if (lines[k].iTo != aB) continue;
        aOut = lines[k];
        if (aNode) *aNode = rec;
        return KErrNone;
    }
    return KErrMapRead;
}

// Returns the first index at or after aFrom where the route passes the point, or -1. A point that
// is not a plain node matches at whichever of its line's two nodes comes first; a negative aFrom
// counts as 0.
int32_t CRouteFinder::RoadIndexOfPoint(const TSearchPoint& aPoint, int32_t aFrom) const {
    const int32_t count = static_cast<int32_t>(iRoads.size());
    for (int32_t i = std::max(aFrom, 0); i < count; ++i) {
        const int32_t n = NodeAt(iRoads, i);
        if (aPoint.iKind == TSearchPoint::KNode ? n == aPoint.iNode : n == aPoint.iFirst || n == aPoint.iSecond)
            return i;
    }
    return -1;
}

// Walks from aStart by aStep until three conditions have been met, not necessarily on the same
// line, or until it reaches aLow, aHigh or the list's end. Bit 2 is a line of low enough level and
// form, bit 4 a distance of one radius from the centre, and bit 1 either a line of high class or a
// distance of one and a half radii. aRadius must not be 0, as it divides below. A start not
// strictly between the bounds comes back unchanged.
int32_t CRouteFinder::FindWindowEnd(int32_t aStart, int32_t aLow, int32_t aHigh, int32_t aStep,
                                    const TPoint& aCentre, int32_t aRadius) {
    int32_t i = aStart;
    int32_t e = iMinLevel;
    int32_t farthest = 0;
    int32_t bits = 0;
    const int32_t count = static_cast<int32_t>(iRoads.size());
    while (aLow < i && i < aHigh && i + 1 < count && bits != 7) {
        TLineRec line;
        TNodeRec node;
        if (LineBetween(NodeAt(iRoads, i), NodeAt(iRoads, i + 1), line, &node) != 0) return KErrMapRead;
        if (line.iLevel <= e && RoadForm(line) <= 2) {
            bits |= 2;
            if (RoadClass(line) == 1 || (RoadClass(line) == 0 && RoadForm(line) == 0)) bits |= 1;
        }
        const int32_t d = MapDistance(NodePoint(node), aCentre);
        if (d > farthest) {
            farthest = d;
            // The farther out the walk is, the higher the level it accepts on later lines: with a
            // radius of 3000 and a farthest node at 6500, levels up to 2 pass.
            e = std::max(e, farthest / aRadius);
        }
        if (farthest >= aRadius) bits |= 4;
        if (farthest >= aRadius * 3 / 2) bits |= 1;
        // The index stays on the line that met the last condition.
        if (bits != 7) i += aStep;
    }
    return i;
}

// Moves the window's ends apart until the line at aStart and the line at aEnd are at least
// aThreshold metres from each other, measured from both nodes of the start line. Each index names
// the first entry of its line, so the entry after it must exist too. Returns 0 when a node or line
// can't be read or the list is too short, and the indices may have moved by then.
int32_t CRouteFinder::AdjustWindow(int32_t& aStart, int32_t& aEnd, int32_t aThreshold) {
    enum { ENone, EStart, EEnd } last = ENone;
    const int32_t count = static_cast<int32_t>(iRoads.size());
    auto point = [this](int32_t aIndex, TPoint& aOut) {
        TNodeRec rec;
        if (!iMap->ReadNode(NodeAt(iRoads, aIndex), &rec)) return false;
        aOut = NodePoint(rec);
        return true;
    };
    auto form = [this](int32_t aFrom, int32_t aTo) {
        TLineRec line;
        return LineBetween(NodeAt(iRoads, aFrom), NodeAt(iRoads, aTo), line) == 0 ? RoadForm(line) : -1;
    };
    if (aStart < 0 || aEnd + 1 >= count || aStart + 1 >= count) return 0;
    // Every move widens the window or shifts it towards an end, so the walk
    // ends; the guard only keeps a damaged list from looping.
    for (int32_t guard = 4 * count + 8; guard > 0; --guard) {
        TPoint s0, s1, t0, t1;
        if (!point(aStart, s0) || !point(aStart + 1, s1) || !point(aEnd, t0) || !point(aEnd + 1, t1)) return 0;
        const int32_t b = SegmentDistance(s0, t0, t1);
        const int32_t g = SegmentDistance(s1, t0, t1);
        if (b < aThreshold || g < aThreshold) {
            // When the start line's outer node is no farther from the end line than its inner
            // node, going back along the route brings the two closer, so the start is moved past
            // that stretch; otherwise the end moves on.
            if (g >= b && aStart > 0) {
                --aStart;
                last = EStart;
                continue;
            }
            if (g >= b && b < g) break;  // at the list's start
            if (aEnd >= count - 2) break;
            ++aEnd;
            last = EEnd;
            continue;
        }
        // The lines are now clear of each other. The last single step is traded for one at the
        // other end, and clearing the marker makes the next round test the shifted window: if it
        // is still clear the walk stops there, if not it widens again.
        if (last == EStart) {
            if (aEnd >= count - 2) break;
            ++aStart;
            ++aEnd;
        } else if (last == EEnd) {
            if (aStart <= 0) break;
            --aStart;
            --aEnd;
        } else {
            break;
        }
        last = ENone;
    }
    // A window does not end on a ramp or a link: it moves on to the road.
    if (aStart > 0) {
        // A line that can't be read gives form -1, which ends the loop just as a proper road does,
        // so f has to be checked after it.
        int32_t f = 0;
        while (aStart > 0 && (f = form(aStart, aStart + 1)) >= 3) --aStart;
        if (f < 0) return 0;
        if (aStart > 0) {
            while (aEnd < count - 2 && (f = form(aEnd, aEnd + 1)) >= 3) ++aEnd;
            if (f < 0) return 0;
        }
    }
    return 1;
}

// Tests one end of the window for a loop, going from aEnd towards aOther, whichever side that is.
// Returns 1 when the route leaves the first street and later comes back to it within 500 m, with
// aEnd moved outwards; 0 when it does not; and a negative error when the map can't be read.
int32_t CRouteFinder::CheckCityPass(int32_t& aEnd, int32_t aOther, int32_t aThreshold, int32_t aOffset) {
    const int32_t count = static_cast<int32_t>(iRoads.size());
    const int32_t step = aEnd < aOther ? 1 : -1;
    auto before = [step, aOther](int32_t j) { return step > 0 ? j < aOther : j > aOther; };
    int32_t j = aEnd + step;
    TLineRec line;
    // With an offset the test begins that many metres further in, which finds a street that is met
    // only after the first lines of the window.
    if (aOffset > 0) {
        int32_t sum = 0;
        for (int32_t k = aEnd; sum < aOffset && j != aOther; k += step, j += step) {
            if (LineBetween(NodeAt(iRoads, k), NodeAt(iRoads, k + step), line) != 0) return KErrMapRead;
            sum += static_cast<int32_t>(line.iLength);
        }
    }
    TNodeRec start;
    if (j - step < 0 || j - step >= count || j < 0 || j >= count) return 0;
    if (LineBetween(NodeAt(iRoads, j - step), NodeAt(iRoads, j), line, &start) != 0) return KErrMapRead;
    const TPoint p0 = NodePoint(start);
    const uint32_t name0 = LineNameBetween(*iMap, NodeAt(iRoads, j - step), NodeAt(iRoads, j));
    int32_t farthest = 0;
    bool left = false;
    int32_t result = 0;
    for (; before(j) && j + 1 < count; j += step) {
        TNodeRec a, b;
        if (LineBetween(NodeAt(iRoads, j), NodeAt(iRoads, j + 1), line, &a) != 0 ||
            !iMap->ReadNode(NodeAt(iRoads, j + 1), &b))
            return KErrMapRead;
        const int32_t h = SegmentDistance(p0, NodePoint(a), NodePoint(b));
        // A return counts only after the route has gone 500 m away or onto a street of another
        // name; without this the first street's own next lines would count as a return.
        if (farthest >= KSameStreetNear || left) {
            if (h < KSameStreetNear && LineNameBetween(*iMap, NodeAt(iRoads, j), NodeAt(iRoads, j + 1)) == name0) {
                // Back on the street the window ended on: the window takes in
                // the whole loop.
                result = 1;
                // AdjustWindow needs the lower index first, so the loop's two ends are ordered by
                // direction, and only the one that belongs to aEnd is taken back.
                int32_t s = step > 0 ? aEnd : j, t = step > 0 ? j : aEnd;
                if (!AdjustWindow(s, t, aThreshold)) return KErrMapRead;
                aEnd = step > 0 ? s : t;
                break;
            }
        } else {
            farthest = std::max(farthest, h);
            left = LineNameBetween(*iMap, NodeAt(iRoads, j), NodeAt(iRoads, j + 1)) != name0;
        }
    }
    // Steps outwards off ramps and links. This runs with or without a loop, so aEnd may change
    // even when 0 is returned.
    while (0 < aEnd && aEnd < count - 2 && aEnd + step >= 0 && aEnd + step < count) {
        if (LineBetween(NodeAt(iRoads, aEnd), NodeAt(iRoads, aEnd + step), line) != 0) return KErrMapRead;
        if (RoadForm(line) < 3) break;
        aEnd -= step;
    }
    return result;
}

int32_t CRouteFinder::LocationAtRoadIndex(bool aStart, TSearchPoint& aOut, int32_t aIndex) {
    return LocationOnList(iRoads.data(), static_cast<int32_t>(iRoads.size()), aStart, aOut, aIndex);
}

// Makes a point on the line from entry aIndex to the next one, set at the line's inner node: the
// second for a window's start, the first for its end. The higher node number is stored first.
// Driving from node 5 to 9 on a 120 m line gives first 9, second 5 and direction -1, with parts 0
// and 120 for a start, or 120 and 0 for an end.
int32_t CRouteFinder::LocationOnList(const TRoadID* aRoads, int32_t aCount, bool aStart, TSearchPoint& aOut,
                                     int32_t aIndex) {
    if (aIndex < 0 || aIndex + 1 >= aCount) return 0;
    const int32_t a = static_cast<int32_t>(aRoads[aIndex] & 0x0FFFFFFF);
    const int32_t b = static_cast<int32_t>(aRoads[aIndex + 1] & 0x0FFFFFFF);
    const int32_t first = std::max(a, b), second = std::min(a, b);
    TLineRec line;
    if (LineBetween(first, second, line) != 0) return 0;
    const int32_t at = aStart ? b : a;
    TNodeRec rec;
    if (!iMap->ReadNode(at, &rec)) return 0;
    aOut = TSearchPoint();
    aOut.iKind = TSearchPoint::KOnLine;
    aOut.iFirst = first;
    aOut.iSecond = second;
    aOut.iDirection = a < b ? -1 : 1;  // the way the route drives along it
    aOut.iPart[0] = at == first ? 0 : static_cast<int32_t>(line.iLength);
    aOut.iPart[1] = static_cast<int32_t>(line.iLength) - aOut.iPart[0];
    aOut.iPoint = NodePoint(rec);
    return 1;
}

// The path is taken from the search tree before ReleaseAll is called; keep that order. A missing
// goal or a failed path returns false without the release.
bool CRouteFinder::SubRouteRoads(std::vector<TRoadID>& aOut) {
    aOut.clear();
    if (iGoalLink < 0 || !TreePath(aOut, iGoalNode, iGoalLink)) return false;
    ReleaseAll();
    return true;
}

void CRouteFinder::GiveUpCityVia() {
    Fail(KRefineFailed);
    iLeg = iCityVia;
}

// Does one step per call. State 9 picks the next city and a first window, state 10 settles the
// window and starts the sub-search at state 1, and the last part puts the result into iRoads. It
// returns KRunning until no city is left or a step fails.
int32_t CRouteFinder::CityViaStep() {
    const int32_t count = static_cast<int32_t>(iRoads.size());
    if (iState == 9) {
        // The last point is left out because the points on both sides of the via are read below;
        // for the same reason iCityVia must be at least 1 here.
        const int32_t last = static_cast<int32_t>(iPoints.size()) - 2;
        while (iCityVia <= last && !IsSizedCity(iPoints[iCityVia])) ++iCityVia;
        if (iCityVia > last) {
            iState = KIdle;
            iResult = iSavedResult;
            return iResult;
        }
        const TSearchPoint& via = iPoints[iCityVia];
        TNodeRec city;
        if (!iMap->ReadNode(via.iCity >= 0 ? via.iCity : via.iNode, &city)) {
            Fail(KErrMapRead);
            return KErrMapRead;
        }
        iCityCentre = NodePoint(city);
        // The via is looked up from the previous point onwards, so that an earlier passage of the
        // same node is not taken for it.
        const int32_t low = std::max(RoadIndexOfPoint(iPoints[iCityVia - 1], 0), 0);
        const int32_t m = RoadIndexOfPoint(via, low);
        int32_t high = RoadIndexOfPoint(iPoints[iCityVia + 1], std::max(m, low));
        if (high < 0) high = count - 1;
        high = std::min(high, count - 2);
        int32_t r = std::max(via.iCityRadius > 0 ? via.iCityRadius : CityClassRadius(city.iClass), 3000);
        // The radius is fitted to the nearer neighbouring point. Starting from 3000, a distance of
        // 4000 cuts it to 2000, 10000 leaves it, 16000 raises it to 4000 and 40000 doubles it to
        // 6000.
        const int32_t d = std::min(MapDistance(iCityCentre, iPoints[iCityVia - 1].iPoint),
                                   MapDistance(iCityCentre, iPoints[iCityVia + 1].iPoint));
        if (d / 2 < r)
            r = d / 2;
        else if (r < d / 8)
            r = 2 * r;
        else if (r < d / 4)
            r = d / 4;
        // A zero radius would be a division by zero in FindWindowEnd, and a negative m means the
        // route does not pass the via.
        if (r == 0 || m < 0) {
            GiveUpCityVia();
            return iResult;
        }
        iCityRadius = r;
        iWindowStart = FindWindowEnd(m - 1, low, high, -1, iCityCentre, r);
        const int32_t end = FindWindowEnd(m, low, high, 1, iCityCentre, r);
        // An error stays negative here, and state 10 reports it.
        iWindowEnd = end < 0 ? end : end - 1;
        iPassCounter = 1;
        iState = 10;
        return KRunning;
    }
    if (iState == 10) {
        if (iWindowStart < 0 || iWindowEnd < 0 || !AdjustWindow(iWindowStart, iWindowEnd, iCityRadius / 3)) {
            Fail(KErrMapRead);
            return KErrMapRead;
        }
        // A window over the whole list would only repeat the full search.
        if (iWindowStart <= 0 && iWindowEnd >= count - 2) {
            GiveUpCityVia();
            return iResult;
        }
        TSearchPoint from, to;
        if (!LocationAtRoadIndex(true, from, iWindowStart) || !LocationAtRoadIndex(false, to, iWindowEnd)) {
            Fail(KErrMapRead);
            return KErrMapRead;
        }
        // The limit is twice the radius within 20 to 80 km: a radius of 3000 gives 20000 and one
        // of 15000 gives 30000. The city is given up only when both ends lie beyond it.
        const int32_t e = std::clamp(2 * iCityRadius, 20000, 80000);
        if (MapDistance(from.iPoint, iCityCentre) > e && MapDistance(to.iPoint, iCityCentre) > e) {
            GiveUpCityVia();
            return iResult;
        }
        // The sub-search: a run of its own between the window's ends.
        iSavedPoints = iPoints;
        iSavedPositions = iRequestPosition;
        iPoints = {from, to};
        iRequestPosition = {0, 1};
        iSubSearch = true;
        const int32_t reset = ResetForLeg(false);
        if (reset != 0) {
            Fail(reset);
            return reset;
        }
        iMode.iCityVia = 1;
        iCalc->SetMode(iMode);
        iSummedDistance = static_cast<uint32_t>(MapDistance(from.iPoint, to.iPoint));
        iLegsStarted = 0;
        iLeg = 0;
        iState = 1;
        return KRunning;
    }
    // State 11: the sub-search found its way; it replaces the window.
    iPoints = iSavedPoints;
    iRequestPosition = iSavedPositions;
    iSavedPoints.clear();
    iSubSearch = false;
    iMode.iCityVia = 0;
    iCalc->SetMode(iMode);
    if (!SubRouteRoads(iSubRoads) || iSubRoads.size() < 2) {
        Fail(KErrNoMemory);
        return KErrNoMemory;
    }
    // Both end lines are replaced, so the entries up to iWindowEnd + 1 go. With a window of 10 to
    // 20, entries 10 to 21 are removed; 15 new ones fill 10 to 24, and iWindowEnd becomes 23, the
    // first entry of the last line. From here on count no longer matches the list.
    iRoads.erase(iRoads.begin() + iWindowStart, iRoads.begin() + std::min(iWindowEnd + 2, count));
    iRoads.insert(iRoads.begin() + iWindowStart, iSubRoads.begin(), iSubRoads.end());
    iWindowEnd = iWindowStart + static_cast<int32_t>(iSubRoads.size()) - 2;
    iSubRoads.clear();
    const int32_t threshold = iPassCounter * KPassStep;
    int32_t r = 0;
    // Both ends are tested from the window's edge, then both again 2000 m further in, stopping at
    // the first loop or error. The threshold is 3000 m on the first pass, 6000 on the second and
    // 9000 on the third.
    for (int32_t k = 0; k < 4 && r == 0; ++k) {
        const int32_t offset = k < 2 ? 0 : KPassOffset;
        r = k % 2 == 0 ? CheckCityPass(iWindowStart, iWindowEnd, threshold, offset)
                       : CheckCityPass(iWindowEnd, iWindowStart, threshold, offset);
    }
    if (r < 0) {
        Fail(KErrNoMemory);
        return KErrNoMemory;
    }
    // A loop sends the widened window back to state 10 for another sub-search. After the third
    // pass the route is kept as it is and the next city is taken, its window looked up afresh in
    // the changed list.
    if (r > 0 && iPassCounter < KPassLimit) {
        ++iPassCounter;
        iState = 10;
    } else {
        ++iCityVia;
        iState = 9;
    }
    return KRunning;
}

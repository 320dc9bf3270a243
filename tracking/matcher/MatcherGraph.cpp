// The matcher's candidate graph: the first search for roads around a
// position, the growth along the road network ahead, the opposite direction
// of a line at low speed, the re-anchoring pass, compaction and the sorted
// tables with their searches.
#include <algorithm>
#include <cmath>
#include <new>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Errors.h"
#include "foundation/active/UncheckedCopy.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"
#include "tracking/matcher/MapMatcher.h"

namespace {

// Init sizes the shape and length buffers with this number and ReadLineGeometry passes it as the
// capacity of the read, so a line gives at most 257 segments. A buffer sized any other way would
// let the read run past its end.
constexpr int32_t KMaxShapePoints = 258;
// Bounds the work of one round in Grow. Once 256 lines wait, a better one pushes out the last,
// which stays unexpanded and can be taken up again in a later round.
constexpr int32_t KPendingLimit = 256;
constexpr int32_t KScanCapacity = 4096;
// How much later than its place a way ahead may reach a line placed by the
// search around a fix and still move it there (metres).
constexpr int32_t KWaySlack = 20;

// The sort order of iSegments: by road key, then by order within the road. It keeps the segments
// of a road side by side in driving order, and the many loops that start at FirstSegment and stop
// at the first other road depend on that.
bool SegmentLess(const TMatchSegment& aA, TRoadID aRoad, int32_t aOrder) {
    const uint64_t a = RoadKey(aA.iRoad), b = RoadKey(aRoad);
    return a != b ? a < b : int32_t(aA.iOrder) < aOrder;
}

} // namespace

CMapMatcher::CMapMatcher(MRoadMatcher* aMap) : iMap(aMap) {}

CMapMatcher::~CMapMatcher() = default;

// Must succeed before any search or growth: ReadLineGeometry and Grow write straight into the
// buffers sized here. On KErrNoMemory the function leaves before it sets the thresholds and the
// odometer.
int32_t CMapMatcher::Init(int32_t aLooseThresholds) {
    try {
        iLines.reserve(256);
        iSegments.reserve(512);
        iTrialSegments.reserve(64);
        iLineBuffer.resize(16);
        iShape.resize(KMaxShapePoints);
        iRawLengths.resize(KMaxShapePoints);
        iScaledLengths.resize(KMaxShapePoints);
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    // Starting well above zero leaves room for places behind the vehicle. A line that begins 300 m
    // back gets the start distance 9700, where an odometer at zero would make the clamps to zero
    // flatten it.
    iOdometer = 10000;
    iAlongLimit = 500;
    if (aLooseThresholds) {
        iSearchRadius = 250;
        iAcceptThreshold = 600;
        iKeepThreshold = 400;
    } else {
        iSearchRadius = 200;
        iAcceptThreshold = 850;
        iKeepThreshold = 600;
    }
    // SetFixFlags overwrites iAcceptThreshold with 750 while fixes are coarse, so the value chosen
    // here, 850 or 600, is kept apart to be put back afterwards.
    iSavedAccept = iAcceptThreshold;
    EmptyTables();
    iCurrent = -1;
    iMatched = iOnRoute = iStanding = 0;
    iRouteBonus = 1;
    iMovingForward = 1;
    iHint = TMatchHint();
    iSensorWeights[0] = 5;
    iSensorWeights[1] = 12;
    iAlongTolerance[0] = iAlongTolerance[1] = 500;
    iTurning = 1;
    iIgnoreFirstTurn = 1;
    iStraightWatch = 1;
    for (TMatchSegment& a : iAnchors) a.iRoad = KNoRoad;
    return 0;
}

void CMapMatcher::EmptyTables() {
    iLines.clear();
    iSegments.clear();
}

int32_t CMapMatcher::Reset() {
    EmptyTables();
    // In an empty table index 0 is one past the end, and InsertSegment and EraseSegments keep it
    // one past the end as the table changes. Current() therefore finds no match until iCurrent is
    // set to a real segment.
    iCurrent = 0;
    iMatched = iOnRoute = iStanding = 0;
    iOdometer = 10000;
    LoseAlong();
    iOdometerCm = iOdometer * 100;
    iSinceAnchorCm = iSinceAnchor = 0;
    iFreeMode = 0;
    iHasDisplayCopy = 0;
    iWayBeforeGap.clear();
    return 0;
}

// The tables hold road IDs and shape points read from the map in use, so they are emptied with the
// change. A null map is accepted: AreaSearch and Grow return at once without one.
void CMapMatcher::SetMap(MRoadMatcher* aMap) {
    iMap = aMap;
    Reset();
}

void CMapMatcher::SetFixFlags(int32_t aCoarseFix, int32_t aRouteLock, int32_t aSensorMode, int32_t aMovingForward) {
    iCoarseFix = aCoarseFix ? 1 : 0;
    iRouteLock = aRouteLock ? 1 : 0;
    iSensorMode = aSensorMode ? 1 : 0;
    iMovingForward = aMovingForward ? 1 : 0;
    iAcceptThreshold = iCoarseFix ? 750 : iSavedAccept;
}

// Keeps the pointer without copying or owning the route. DirectionFlags asks it about each line
// read later, so the route must outlive its use here, until another or null is set. The flags in
// the tables are redone at once, but the scores keep their old route bonus until the next scoring.
// Returns whether the current match lies on the route.
int32_t CMapMatcher::SetRoute(CRouteBase* aRoute) {
    for (TMatchLine& l : iLines) l.iFlags &= ~KMatchOnRoute;
    for (TMatchSegment& s : iSegments) s.iFlags &= ~KMatchOnRoute;
    iRoute = aRoute;
    iRouteIndex = 0;
    if (!aRoute || aRoute->NodeCount() <= 0) {
        iRoute = nullptr;
        iOnRoute = 0;
        return 0;
    }
    for (TMatchLine& l : iLines) {
        if (aRoute->FindLine(l.iRoad) < 0) continue;
        l.iFlags |= KMatchOnRoute;
        for (int32_t s = FirstSegment(l.iRoad); s >= 0 && s < SegmentCount() && iSegments[s].iRoad == l.iRoad; ++s)
            iSegments[s].iFlags |= KMatchOnRoute;
    }
    // Lying on a route line is not enough: the match must also reach the accept threshold, so a
    // weak candidate that happens to be on the route does not count as following it.
    const TMatchSegment* cur = Current();
    iOnRoute = (cur && cur->iScore >= iAcceptThreshold && (cur->iFlags & KMatchOnRoute)) ? 1 : 0;
    return iOnRoute;
}

// Outside free mode the pointer leads into iSegments, where an insertion or removal can move or
// free what it points to. Use it before the tables change, or copy the segment.
const TMatchSegment* CMapMatcher::Current() const {
    if (iFreeMode) return &iSavedMatch;
    if (iCurrent < 0 || iCurrent >= SegmentCount()) return nullptr;
    return &iSegments[size_t(iCurrent)];
}

int32_t CMapMatcher::CurrentHeading() const {
    const TMatchSegment* c = Current();
    return c ? c->iHeading : KMatchNoHeading;
}

int32_t CMapMatcher::HasRoad() const {
    const TMatchSegment* c = Current();
    return (c && c->iRoad != KNoRoad) ? 1 : 0;
}

// ---- table operations

int32_t CMapMatcher::FindLine(TRoadID aRoad) const {
    const uint64_t key = RoadKey(aRoad);
    auto it = std::lower_bound(iLines.begin(), iLines.end(), key,
                               [](const TMatchLine& l, uint64_t k) { return RoadKey(l.iRoad) < k; });
    if (it == iLines.end() || it->iRoad != aRoad) return -1;
    return int32_t(it - iLines.begin());
}

int32_t CMapMatcher::FindLineFromNode(int32_t aNode) const {
    // The smallest key a line leaving this node can have: the node above four bits of line index,
    // with index 0. For node 5 that is 80, and its lines lie from 80 to 95, so the search lands on
    // the first of them even when index 0 is not in the table.
    const uint64_t key = uint64_t(uint32_t(aNode) & 0x0FFFFFFFu) << 4;
    auto it = std::lower_bound(iLines.begin(), iLines.end(), key,
                               [](const TMatchLine& l, uint64_t k) { return RoadKey(l.iRoad) < k; });
    if (it == iLines.end() || RoadNode(it->iRoad) != aNode) return -1;
    return int32_t(it - iLines.begin());
}

// Walks the lines leaving aFrom in key order and returns the first that ends at aTo. Where two
// parallel roads join the same nodes, the one with the lower key is found.
int32_t CMapMatcher::FindLineBetween(int32_t aFrom, int32_t aTo) const {
    for (int32_t i = FindLineFromNode(aFrom); i >= 0 && i < LineCount() && RoadNode(iLines[i].iRoad) == aFrom; ++i)
        if (int32_t(iLines[i].iToNode) == aTo) return i;
    return -1;
}

int32_t CMapMatcher::FirstSegment(TRoadID aRoad) const { return FindSegmentByOrder(aRoad, 0); }

// Returns the first segment of the road whose order is aOrder or higher, not necessarily an exact
// hit. A loop of three segments holds the orders 0, 1, 2 and 65533 to 65535, so asking for 3 gives
// the one with 65533. Callers that need the exact order must compare it. Returns -1 when the road
// has none that high.
int32_t CMapMatcher::FindSegmentByOrder(TRoadID aRoad, int32_t aOrder) const {
    auto it = std::lower_bound(iSegments.begin(), iSegments.end(), 0,
                               [&](const TMatchSegment& s, int) { return SegmentLess(s, aRoad, aOrder); });
    if (it == iSegments.end() || it->iRoad != aRoad) return -1;
    return int32_t(it - iSegments.begin());
}

// Shape index is not the sort key, so this walks the road's run. A loop line holds each shape
// index twice, and the copy in forward direction is met first.
int32_t CMapMatcher::FindSegmentByShape(TRoadID aRoad, int32_t aShapeIndex) const {
    for (int32_t s = FirstSegment(aRoad); s >= 0 && s < SegmentCount() && iSegments[s].iRoad == aRoad; ++s)
        if (iSegments[s].iShapeIndex == aShapeIndex) return s;
    return -1;
}

int32_t CMapMatcher::LineOfSegment(int32_t aSegment) const {
    if (aSegment < 0 || aSegment >= SegmentCount()) return -1;
    return FindLine(iSegments[aSegment].iRoad);
}

// Duplicates are not refused: a segment with an equal key goes in before the old one, so callers
// first make sure the road is not in the table. aSegment must not refer into iSegments, as the
// reserve may free the old storage before it is copied. Segment indexes at or above the returned
// position are off by one afterwards; only iCurrent is corrected here.
int32_t CMapMatcher::InsertSegment(const TMatchSegment& aSegment) {
    auto it = std::lower_bound(iSegments.begin(), iSegments.end(), 0, [&](const TMatchSegment& s, int) {
        return SegmentLess(s, aSegment.iRoad, aSegment.iOrder);
    });
    const int32_t pos = int32_t(it - iSegments.begin());
    try {
        if (iSegments.size() == iSegments.capacity()) iSegments.reserve(iSegments.size() + 256);
        iSegments.push_back(aSegment);
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    // The graph takes its new segments one at a time, and under the
    // sanitizers the vector's insert moved its tail a byte at a time: the
    // run moves unchecked. Its top end was written by the push, its bottom
    // end by the store after the shift.
    const size_t last = iSegments.size() - 1;
    if (size_t(pos) < last) {
        ShiftUpUnchecked(iSegments.data() + pos, std::ptrdiff_t(last - size_t(pos)));
        iSegments[size_t(pos)] = aSegment;
    }
    // The match is held as an index, so an insertion at or below it moves it up by one and it goes
    // on naming the same segment.
    if (iCurrent >= pos) ++iCurrent;
    return pos;
}

// Used after the road's segments are in: when this fails, the callers take those segments out
// again, so none stay without a line. Line indexes at or above the returned position become stale,
// which is why Grow looks its lines up again by road.
int32_t CMapMatcher::InsertLine(const TMatchLine& aLine) {
    const uint64_t key = RoadKey(aLine.iRoad);
    auto it = std::lower_bound(iLines.begin(), iLines.end(), key,
                               [](const TMatchLine& l, uint64_t k) { return RoadKey(l.iRoad) < k; });
    const int32_t pos = int32_t(it - iLines.begin());
    try {
        if (iLines.size() == iLines.capacity()) iLines.reserve(iLines.size() + 256);
        iLines.insert(iLines.begin() + pos, aLine);
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    return pos;
}

// The range must lie inside the table. A match above it moves down with its segment and a match
// inside it is lost: with three segments erased from index 10, iCurrent 15 becomes 12 and iCurrent
// 11 becomes -1.
void CMapMatcher::EraseSegments(int32_t aFirst, int32_t aCount) {
    if (aCount <= 0) return;
    const size_t size = iSegments.size(), from = size_t(aFirst) + size_t(aCount);
    if (from < size) CopyForward(iSegments.data() + aFirst, iSegments.data() + from, std::ptrdiff_t(size - from));
    iSegments.resize(size - size_t(aCount));
    if (iCurrent >= aFirst + aCount) iCurrent -= aCount;
    else if (iCurrent >= aFirst) iCurrent = -1;
}

void CMapMatcher::RemoveRoadSegments(TRoadID aRoad) {
    const int32_t first = FirstSegment(aRoad);
    if (first < 0) return;
    int32_t n = 0;
    while (first + n < SegmentCount() && iSegments[first + n].iRoad == aRoad) ++n;
    EraseSegments(first, n);
}

void CMapMatcher::EraseLine(int32_t aLine) {
    // The segments go first because their road is read from the line, which is gone after the
    // erase.
    RemoveRoadSegments(iLines[aLine].iRoad);
    iLines.erase(iLines.begin() + aLine);
}

void CMapMatcher::Compact() {
    // Runs from the end so that each erase shifts only lines already looked at.
    for (int32_t i = LineCount() - 1; i >= 0; --i)
        if (iLines[i].iBestScore == 0) EraseLine(i);
    if (iLines.empty() && iSensorMode && iSensorPhase == 1) EnterFreeMode();
}

// Returns the full number of continuations even when it exceeds aCapacity, so a caller must not
// read more than aCapacity entries of aOut. With capacity 0 nothing is written and aOut may be
// null, which is how CountContinuations counts.
int32_t CMapMatcher::SuccessorsOf(int32_t aLine, int32_t* aOut, int32_t aCapacity) const {
    const TMatchLine& l = iLines[aLine];
    const int32_t from = RoadNode(l.iRoad);
    int32_t n = 0;
    for (int32_t i = FindLineFromNode(int32_t(l.iToNode));
         i >= 0 && i < LineCount() && RoadNode(iLines[i].iRoad) == int32_t(l.iToNode); ++i) {
        // Leaves out the turn back to the node the line came from. By the same test a parallel
        // road back to that node is left out, and a loop line does not count as its own successor.
        if (int32_t(iLines[i].iToNode) == from) continue;
        if (n < aCapacity) aOut[n] = i;
        ++n;
    }
    return n;
}

int32_t CMapMatcher::CountContinuations(int32_t aLine) const { return SuccessorsOf(aLine, nullptr, 0); }

int32_t CMapMatcher::CountSiblings(int32_t aLine) const {
    const int32_t node = RoadNode(iLines[aLine].iRoad);
    int32_t n = 0;
    for (int32_t i = FindLineFromNode(node); i >= 0 && i < LineCount() && RoadNode(iLines[i].iRoad) == node; ++i)
        if (i != aLine) ++n;
    return n;
}

// ---- line geometry

uint32_t CMapMatcher::DirectionFlags(TLineRec& aLine, int32_t aForward, TRoadID aRoad) {
    uint32_t flags = 0;
    if (iRoute && iRoute->FindLine(aRoad) >= 0) flags |= KMatchOnRoute;
    // The two bits are read relative to the direction of the record in aLine: 0x10 bars the way
    // along it and 0x08 the way against it. With both set, each direction counts as forbidden and
    // the line as closed too.
    const uint32_t dir = iMap->GetLineFlags(aLine) & 0x18;
    const bool forbidden = aForward ? (dir & 0x10) != 0 : (dir & 0x08) != 0;
    // The mild flag costs a tenth of the score in AreaSearch where the hard one halves it. It
    // takes both a low class nibble above 4 and a high nibble of at least 2.
    if (forbidden) flags |= ((aLine.iClass & 0xF) > 4 && aLine.iClass >= 32) ? KMatchMildOneWay : KMatchHardOneWay;
    if (dir == 0x18) flags |= KMatchClosed;
    if ((aLine.iClass & 0xF) == 3) flags |= KMatchClass3;
    if ((aLine.iClass & 0xF) >= 7) flags |= KMatchMinorRoad;
    return flags;
}

int32_t CMapMatcher::SegmentHeading(int32_t aIndex, const int32_t* aLengths, const TPoint* aPoints, int32_t aCount,
                                    int32_t aForm) {
    int32_t window = 40;
    if (aForm == 3) {
        TRect box(aPoints[0].x, aPoints[0].y, aPoints[0].x, aPoints[0].y);
        for (int32_t i = 1; i < aCount; ++i) {
            box.left = std::min(box.left, aPoints[i].x);
            box.right = std::max(box.right, aPoints[i].x);
            box.top = std::min(box.top, aPoints[i].y);
            box.bottom = std::max(box.bottom, aPoints[i].y);
        }
        // Half the diagonal of the line's bounding box, kept within 20 and 40, so a small shape
        // gets a shorter window than a large one. A diagonal of 60 gives 30, one of 24 gives 20
        // and one of 100 gives 40.
        window = std::clamp(MapDistance(box.left, box.top, box.right, box.bottom) / 2, 20, 40);
    } else if (aForm >= 4 && aForm <= 6) {
        window = 30;
    }
    const int32_t h = PolylineHeadingAt(aIndex, aLengths, aPoints, aCount, window);
    return h == KNoHeading ? KMatchNoHeading : h;
}

// Reads the line's points from aFrom to aTo into iShape with raw and scaled
// lengths; the number of segments, 0 when the shape cannot be read.
int32_t CMapMatcher::ReadLineGeometry(const TNodeRec& aFrom, const TNodeRec& aTo, int32_t aStoredLength, int32_t aForm) {
    (void)aForm;
    // The shape and both length arrays are shared members, overwritten by the next call. A caller
    // has to finish with one line's geometry before it reads another.
    int32_t n = iMap->MatchLineShape(aFrom, aTo, iShape.data(), KMaxShapePoints);
    if (n < 2) return 0;
    iShapeCount = n;
    double total = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        iRawLengths[i] = MapDistance(iShape[i], iShape[i + 1]);
        total += MapDistanceF(iShape[i], iShape[i + 1]);
    }
    // Keeps the division below defined when all points fall together.
    if (total < 1) total = 1;
    double cumulative = 0;
    int64_t previous = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        cumulative += MapDistanceF(iShape[i], iShape[i + 1]);
        // Each length is the difference of two rounded running totals, so rounding errors do not
        // add up. A stored length of 100 over three equal parts gives totals 33, 66 and 100, hence
        // 33, 33 and 34. The small addend keeps the last total from falling to 99 through
        // floating-point error.
        const int64_t now = int64_t(std::floor(aStoredLength * cumulative / total + 1e-9));
        const int32_t scaled = int32_t(now - previous);
        // No segment has zero length. Each one raised to 1 can make the sum exceed the stored
        // length slightly, so the sum need not equal it on shapes with very short parts.
        iScaledLengths[i] = scaled < 1 ? 1 : scaled;
        previous = now;
    }
    iShapeSegments = n - 1;
    return n - 1;
}

// ---- area search

int32_t CMapMatcher::AreaSearch(const TPoint& aPosition, int32_t aHeading, int32_t aSpeedCms, int32_t aSensor) {
    if (!iMap || !iMap->IsOpen()) return 0;
    TRect box;
    BoundingBoxAround(box, aPosition, iSearchRadius / 2);
    // From here on closed roads take the one-way reductions in ReanchorPass again; while the hold
    // is set they are spared them.
    iClosedHold = 0;
    std::vector<TRoadID> roads;
    try {
        roads.resize(KScanCapacity);
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    const int32_t found = iMap->MatchLinesInArea(box, roads.data(), KScanCapacity);
    if (found < 0) return found;
    // The heading gains weight with speed. The term reaches its cap of 100 at 500 cm/s; with W at
    // 0, position and heading then weigh 100 to 300, while at standstill they weigh 200 to 200.
    const int32_t F = std::min(aSpeedCms / 5, 100);
    const int32_t W = iPositionWeight;
    const int32_t R = iSearchRadius;
    for (int32_t k = 0; k < found; ++k) {
        TNodeRec from, far;
        if (!iMap->ReadNode(RoadNode(roads[k]), &from)) continue;
        TLineRec line;
        if (iMap->MatchReadLineAt(from, RoadIndex(roads[k]), line) < 0) continue;
        // The same class limit as in Grow, so a road refused here does not come in by way of a
        // neighbour.
        if ((line.iClass & 0xF) >= 11) continue;
        if (!iMap->ReadNode(line.iTo, &far)) continue;
        TRoadID forward = roads[k];
        // The scan may report a road from either end, so it is turned to start at the node with
        // the higher ID. The line index belongs to the node it is counted from, hence the second
        // read, which also makes the direction bits in the record match the new direction.
        if (from.iId < far.iId) {
            std::swap(from, far);
            const int32_t index = iMap->MatchReadLineTo(from, far.iId, line);
            if (index < 0) continue;
            forward = MatchRoadId(from.iId, index);
        }
        if (FindLine(forward) >= 0) continue;  // met again from its other end
        TLineRec backLine;
        const int32_t backIndex = iMap->MatchReadLineTo(far, from.iId, backLine);
        if (backIndex < 0) continue;
        const bool loop = from.iId == far.iId;
        // Both directions of a loop start at the same node and share one road ID. They become one
        // line in the table whose segments are held twice, once for each direction.
        const TRoadID backward = loop ? forward : MatchRoadId(far.iId, backIndex);
        const uint32_t fwdFlags = DirectionFlags(line, 1, forward);
        const uint32_t bwdFlags = loop ? fwdFlags : DirectionFlags(line, 0, backward);
        const int32_t L = line.iLength;
        const int32_t form = line.iClass >> 4;
        const int32_t segs = ReadLineGeometry(from, far, L, form);
        if (segs <= 0) continue;

        for (int32_t dir = 0; dir < 2; ++dir) {
            const TRoadID road = dir == 0 ? forward : backward;
            const uint32_t flags = dir == 0 ? fwdFlags : bwdFlags;
            int32_t best = 0, shift = 0;
            bool failed = false;
            int32_t before = 0;
            for (int32_t i = 0; i < segs; ++i) {
                TMatchSegment s;
                s.iRoad = road;
                s.iFlags = flags;
                s.iShapeIndex = uint16_t(i);
                const int32_t lengthsUpTo = before + iScaledLengths[i];
                if (dir == 0) {
                    s.iStart = iShape[i];
                    s.iEnd = iShape[i + 1];
                    s.iHeading = int16_t(SegmentHeading(i, iRawLengths.data(), iShape.data(), iShapeCount, form));
                    s.iStartDistance = iOdometer + before;
                    s.iOrder = uint16_t(i);
                } else {
                    s.iStart = iShape[i + 1];
                    s.iEnd = iShape[i];
                    const int32_t h = SegmentHeading(i, iRawLengths.data(), iShape.data(), iShapeCount, form);
                    s.iHeading = int16_t(h == KMatchNoHeading ? h : (h + 180) % 360);
                    // Seen from the other end, a segment begins after all those beyond it. With L
                    // of 100 and lengths 30, 50 and 20, the first shape segment starts 70 along
                    // the backward line and is its last, order 2.
                    s.iStartDistance = iOdometer + L - lengthsUpTo;
                    // The inverted index, 65535 for the first shape segment and 65534 for the
                    // second, sorts the backward copy of a loop behind the forward one and still
                    // in driving order, as it runs from the last shape segment to the first.
                    s.iOrder = loop ? uint16_t(~uint32_t(i) & 0xFFFF) : uint16_t(segs - 1 - i);
                }
                s.iLength = int16_t(std::min(iScaledLengths[i], 32767));
                TPoint q;
                const TPoint seg[2] = {s.iStart, s.iEnd};
                PointToSegment(q, seg, aPosition);
                const int32_t t = MapDistance(q, aPosition);
                const int32_t d = MapDistance(s.iStart, q);
                s.iMatched = q;
                int32_t score = 0;
                if (t <= R) {
                    // Runs from 800 on the road down to 200 at the radius; 50 m off with a radius
                    // of 200 gives 650. The heading part runs from 750 when aligned to 250 when
                    // opposed, and stays 0 when either heading is unknown. With even weights, 650
                    // and 750 make 700, which a hard one-way line halves to 350.
                    const int32_t C = (R - t) * 600 / R + 200;
                    int32_t H = 0;
                    if (s.iHeading != KMatchNoHeading && aHeading != KMatchNoHeading) {
                        int32_t a = AngleDifference(aHeading, s.iHeading);
                        // When the vehicle backs up, its heading may point against the road it
                        // follows: a difference of 170 counts as 10 and the segment is marked as
                        // reversed. Sensor searches do not fold the angle.
                        if (!iMovingForward && !aSensor && a > 90) {
                            a = 180 - a;
                            s.iReversed = 1;
                        }
                        H = (180 - a) * 1000 / 360 + 250;
                    }
                    score = (C * (200 + W - F) + H * (200 - W + F)) / 400;
                    if (!iRelaxed || aSensor) {
                        if (flags & KMatchHardOneWay) score /= 2;
                        if (flags & KMatchMildOneWay) score = score * 9 / 10;
                    }
                    if (iRouteBonus && (flags & KMatchOnRoute)) score = score * 10 / 9;
                }
                s.iScore = int16_t(std::min(score, 32767));
                s.iPositionScore = s.iScore;
                if (score > best) {
                    best = score;
                    const int32_t beforeDir = dir == 0 ? before : L - lengthsUpTo;
                    // Chosen so that the nearest point on the best segment lands at the odometer
                    // plus its distance from the fix. With the segment starting 30 m along the
                    // line, the point 40 m into it and the fix 10 m off, the shift is -60: at
                    // odometer 10000 the line starts at 9940 and the point lies at 10010.
                    shift = t - beforeDir - d;
                }
                if (!failed && InsertSegment(s) < 0) failed = true;
                before = lengthsUpTo;
            }
            if (failed) best = 0;
            if (loop && dir == 0) continue;  // the loop's line enters once, after both directions
            const int32_t lineBest = best;
            int32_t bestAll = lineBest;
            if (loop) {
                for (int32_t s = FirstSegment(road); s >= 0 && s < SegmentCount() && iSegments[s].iRoad == road; ++s)
                    bestAll = std::max(bestAll, int32_t(iSegments[s].iScore));
            }
            // A line enters only if some segment scored. The shift goes onto its segments after
            // the line is in, and is already part of its end distance.
            if (bestAll > 0) {
                TMatchLine ml;
                ml.iRoad = road;
                ml.iToNode = uint32_t(dir == 0 ? far.iId : from.iId);
                ml.iBestScore = bestAll;
                ml.iDeficit = 0;
                ml.iEndDistance = L + iOdometer + shift;
                ml.iLength = L;
                ml.iSegmentCount = loop ? 2 * segs : segs;
                // Tells AddSuccessor that this line was placed by a fix and not by a way along the
                // network, which makes it harder for a way to move it.
                ml.iFlags = flags | KMatchAroundFix;
                ml.iParentRoad = road;
                if (InsertLine(ml) >= 0) {
                    for (int32_t s = FirstSegment(road); s >= 0 && s < SegmentCount() && iSegments[s].iRoad == road;
                         ++s)
                        iSegments[s].iStartDistance = std::max(0, iSegments[s].iStartDistance + shift);
                    continue;
                }
            }
            // Reached when no line was entered, through a zero score or lack of memory. The
            // segments inserted above would otherwise stay without a line, and a later search
            // would insert them a second time.
            RemoveRoadSegments(road);
        }
    }
    return 0;
}

// ---- growth along the network

int32_t CMapMatcher::AddSuccessor(int32_t aParent, const TLineRec& aLineIn, TRoadID aRoad, int32_t aRouteFlag,
                                  int32_t aSensor) {
    TLineRec line = aLineIn;
    // A copy, so its values hold still when the successor is the parent itself, as happens where a
    // loop line's end node lists the loop again.
    const TMatchLine parent = iLines[aParent];
    // The record must carry its start node, which Grow fills in before the call.
    const int32_t node = line.iFrom;
    const TRoadID road = aRoad != KNoRoad ? aRoad : MatchRoadId(node, 0);
    const int32_t existing = FindLine(road);
    // The way ahead of the match goes on through this line: not back the way
    // the parent came (a turn on the spot), nor against a one-way line.
    const bool onWay = (parent.iFlags & KMatchOnWay) && int32_t(line.iTo) != RoadNode(parent.iRoad) &&
                       !(parent.iFlags & KMatchHardOneWay);
    if (existing >= 0) {
        TMatchLine& s = iLines[existing];
        if (aSensor) {
            // Sensor growth keeps the shortest way: a line moves only if this parent brings its
            // end nearer. An 80 m line ending at 10300 moves to 10230 under a parent ending at
            // 10150. Anchored lines are not moved.
            if ((s.iFlags & KMatchAnchor) || s.iEndDistance <= parent.iEndDistance + s.iLength) return 0;
            int32_t before = 0;
            for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
                iSegments[k].iStartDistance = parent.iEndDistance + before;
                before += iSegments[k].iLength;
            }
            s.iEndDistance = parent.iEndDistance + s.iLength;
            s.iAnchorSlot = parent.iAnchorSlot;
            s.iParentRoad = parent.iRoad;
            // Lets Grow take the line up again, so that the lines behind it move nearer as well.
            // Each move lowers the end distance strictly, so ways in a circle do not keep moving
            // each other.
            s.iFlags &= ~KMatchExpanded;
            return 0;
        }
        // Rescore as if the line began where the parent ends.
        const int32_t first = FirstSegment(road);
        // One buffer for every rescoring: a fresh vector grew from nothing
        // at each, reallocating and moving as it went.
        std::vector<TMatchSegment>& trial = iTrialSegments;
        trial.clear();
        int32_t before = 0, best = 0;
        for (int32_t k = first; k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
            // Scored as a copy: the table keeps its old distances and scores unless this parent is
            // adopted below.
            TMatchSegment t = iSegments[k];
            t.iStartDistance = parent.iEndDistance + before;
            before += t.iLength;
            best = std::max(best, ScoreSegment(t));
            trial.push_back(t);
        }
        // On the way ahead of the current match a line takes its place on
        // the odometer from the shortest way there, the way the vehicle
        // reaches it first, and no other way moves it while it lies on it.
        // Taken from whichever way fits the fix best, its place followed the
        // fix's error along the road: at a junction reached by several ways
        // (the arms of a roundabout, a cluster of short links, the way round
        // a block back to the same node) the line ahead moved tens of metres
        // from fix to fix, and the odometer, held within the matched line,
        // with it.
        TMatchLine& s2 = iLines[existing];
        const bool placedByWay = (s2.iFlags & KMatchOnWay) != 0;
        const int32_t endByParent = parent.iEndDistance + s2.iLength;
        // A line placed where a fix projected onto it, by the search around a
        // fix, takes the way's place only when the way reaches it about as
        // soon, or fits the fix better there: a way round a block that
        // reaches it 150 m later is not how the vehicle got there, and moved
        // onto it the line the vehicle is on fitted no fix.
        const bool wayFits = !(s2.iFlags & KMatchAroundFix) || endByParent <= s2.iEndDistance + KWaySlack ||
                             best > s2.iBestScore;
        const bool takeWay = onWay && (placedByWay ? endByParent < s2.iEndDistance : wayFits);
        // Off the way ahead, a better score decides the parent. A line already placed by the way
        // in this growth is moved only by a shorter such way: with its end at 10400, one giving
        // 10380 takes over and one giving 10420 does not.
        if (takeWay || (!onWay && !placedByWay && best > s2.iBestScore)) {
            for (size_t k = 0; k < trial.size(); ++k) iSegments[size_t(first) + k] = trial[k];
            s2.iEndDistance = endByParent;
            s2.iBestScore = best;
            s2.iFlags &= ~KMatchExpanded;
            s2.iParentRoad = parent.iRoad;
            s2.iFlags &= ~KMatchAroundFix;
            // A lower deficit is passed on from the new parent, a higher one does not worsen the
            // line. A parent driven against its direction passes nothing on.
            if (!Forbidden(parent)) s2.iDeficit = std::min(s2.iDeficit, parent.iDeficit);
            if (takeWay) s2.iFlags |= KMatchOnWay;
        }
        return 0;
    }
    TNodeRec from, far;
    if (!iMap->ReadNode(node, &from) || !iMap->ReadNode(line.iTo, &far)) return 0;
    const uint32_t flags = DirectionFlags(line, 1, road);
    const int32_t L = line.iLength;
    const int32_t form = line.iClass >> 4;
    const int32_t segs = ReadLineGeometry(from, far, L, form);
    if (segs <= 0) return 0;
    const bool loop = from.iId == far.iId;
    const bool higher = from.iId > far.iId;
    int32_t best = 0, before = 0;
    bool failed = false;
    // A loop line is gone through twice, the second time mirrored, so that one road ID holds both
    // directions just as AreaSearch leaves it.
    for (int32_t copy = 0; copy < (loop ? 2 : 1) && !failed; ++copy) {
        before = 0;
        for (int32_t i = 0; i < segs; ++i) {
            TMatchSegment s;
            s.iRoad = road;
            s.iFlags = flags;
            const int32_t upTo = before + iScaledLengths[i];
            const int32_t h = SegmentHeading(i, iRawLengths.data(), iShape.data(), iShapeCount, form);
            if (copy == 0) {
                s.iStart = iShape[i];
                s.iEnd = iShape[i + 1];
                s.iHeading = int16_t(h);
                s.iStartDistance = parent.iEndDistance + before;
                s.iOrder = uint16_t(i);
            } else {
                s.iStart = iShape[i + 1];
                s.iEnd = iShape[i];
                s.iHeading = int16_t(h == KMatchNoHeading ? h : (h + 180) % 360);
                s.iStartDistance = parent.iEndDistance + L - upTo;
                s.iOrder = uint16_t(~uint32_t(i) & 0xFFFF);
            }
            // Shape indexes count from the node with the higher ID in both directions, as in
            // AreaSearch, so the same piece of road has the same index either way. Of five
            // segments read from the lower node, the first gets index 4.
            s.iShapeIndex = uint16_t(higher || loop ? i : segs - 1 - i);
            s.iLength = int16_t(std::min(iScaledLengths[i], 32767));
            s.iMatched = s.iStart;
            if (!aSensor) best = std::max(best, ScoreSegment(s));
            if (InsertSegment(s) < 0) {
                failed = true;
                break;
            }
            before = upTo;
        }
    }
    // Lines for the route or for sensor growth enter without a score. Otherwise a line that fits
    // the fix nowhere is dropped, which also ends the growth along that branch.
    if (!failed && (best > 0 || aRouteFlag || aSensor)) {
        TMatchLine ml;
        ml.iRoad = road;
        ml.iToNode = uint32_t(far.iId);
        ml.iBestScore = aSensor ? 0 : best;
        ml.iEndDistance = parent.iEndDistance + L;
        ml.iLength = L;
        ml.iSegmentCount = loop ? 2 * segs : segs;
        ml.iFlags = flags | (aSensor && from.iId < far.iId ? KMatchFromLowerNode : 0) | (onWay ? KMatchOnWay : 0);
        ml.iAnchorSlot = parent.iAnchorSlot;
        ml.iParentRoad = parent.iRoad;
        // History comes only along a way the vehicle may drive: after a
        // line against its one-way direction, the worst it can be.
        ml.iDeficit = Forbidden(parent) ? KDeficitLimit : parent.iDeficit;
        if (InsertLine(ml) >= 0) return 1;
    }
    RemoveRoadSegments(road);
    return 0;
}

// Spreads outward in rounds: every unexpanded line ending near enough hands its end distance to
// the lines leaving its end node, and the lines added or moved by that are picked up in the next
// round. It stops when none is left or after 64 rounds. The lines to start from must already be in
// the table.
void CMapMatcher::Grow(int32_t aSensor, int32_t aHorizon) {
    if (!iMap || !iMap->IsOpen()) return;
    // The way ahead starts at the current match.
    for (TMatchLine& l : iLines) l.iFlags &= ~KMatchOnWay;
    if (!aSensor && iMatched) {
        const int32_t current = LineOfSegment(iCurrent);
        if (current >= 0) iLines[size_t(current)].iFlags |= KMatchOnWay;
    }
    for (int32_t round = 0; round < 64; ++round) {
        // Pending: unexpanded lines ending close ahead, best first.
        std::vector<std::pair<int32_t, TRoadID>> pending;
        // Without sensors a line is taken up only when its end lies less than 150 m beyond the
        // odometer. aHorizon is tested again below before the map is read.
        const int32_t reach = aSensor ? aHorizon : 150;
        for (const TMatchLine& l : iLines) {
            if ((l.iFlags & KMatchExpanded) || l.iEndDistance >= iOdometer + reach) continue;
            if (!aSensor && l.iBestScore <= 0) continue;
            // The first entry with a lower score marks the place, which keeps the list in falling
            // order with equal scores in table order. Roads are stored rather than indexes because
            // expanding one line can shift all the others.
            auto it = std::find_if(pending.begin(), pending.end(),
                                   [&](const std::pair<int32_t, TRoadID>& p) { return p.first < l.iBestScore; });
            if (pending.size() >= size_t(KPendingLimit)) {
                if (it == pending.end()) continue;
                pending.pop_back();
            }
            pending.insert(it, {l.iBestScore, l.iRoad});
        }
        if (pending.empty()) return;
        for (const auto& p : pending) {
            int32_t li = FindLine(p.second);
            if (li < 0) continue;
            // A line ending past the horizon skips the map read but is still marked as expanded
            // below, so that it is not taken up again in each round.
            if (iLines[li].iEndDistance < iOdometer + aHorizon) {
                TNodeRec node;
                int32_t n = -1;
                if (iMap->ReadNode(int32_t(iLines[li].iToNode), &node))
                    n = iMap->ReadNodeLines(node, 0, iLineBuffer.data(), int32_t(iLineBuffer.size()));
                const int32_t back = RoadNode(iLines[li].iRoad);
                for (int32_t k = 0; k < n; ++k) {
                    TLineRec& next = iLineBuffer[size_t(k)];
                    if ((next.iClass & 0xF) > 10) continue;
                    // Sensor growth does not turn round at a node. The other mode lets the turn in
                    // as a candidate, though not as part of the way ahead.
                    if (aSensor && next.iTo == back) continue;
                    next.iFrom = node.iId;
                    // The previous successor may have been inserted before this line, so its index
                    // has to be found afresh each time.
                    li = FindLine(p.second);
                    if (li < 0) break;
                    AddSuccessor(li, next, MatchRoadId(node.iId, k), 0, aSensor);
                }
                // Runs after the loop above even when that breaks off early, so each record read
                // is released once. With n at -1, for a node that could not be read, both loops
                // are skipped.
                for (int32_t k = 0; k < n; ++k) iMap->ReleaseLineBuffers(iLineBuffer[size_t(k)]);
            }
            li = FindLine(p.second);
            // Set after the successors are done, because a loop line can be its own successor and
            // AddSuccessor then clears the flag on it.
            if (li >= 0) iLines[li].iFlags |= KMatchExpanded;
        }
    }
}

// ---- the opposite direction at low speed

void CMapMatcher::AddOppositeAtLowSpeed() {
    const int32_t mi = LineOfSegment(iCurrent);
    if (mi < 0) return;
    const TMatchLine m = iLines[mi];
    const int32_t from = RoadNode(m.iRoad);
    const int32_t to = int32_t(m.iToNode);
    const int32_t R = iSearchRadius, W = iPositionWeight;
    // Finds the nearest point and a plain score without one-way or route factors. The score serves
    // to pick the segment that sets the line's place and is not stored in the segment. With a
    // radius of 200, 50 m off gives 750 and a 90 degree difference gives 500; with even weights
    // that makes 625.
    auto scoreOf = [&](TMatchSegment& s, int32_t& t) {
        TPoint q;
        const TPoint seg[2] = {s.iStart, s.iEnd};
        PointToSegment(q, seg, iPosition);
        s.iMatched = q;
        t = MapDistance(q, iPosition);
        const int32_t P = t > R ? 0 : (R - t) * 1000 / R;
        int32_t H = 0;
        if (s.iHeading != KMatchNoHeading && iHeading != KMatchNoHeading) {
            int32_t a = AngleDifference(iHeading, s.iHeading);
            if (!iMovingForward && a > 90) a = 180 - a;
            H = (180 - a) * 1000 / 180;
        }
        return (P * (200 + W - iHeadingWeight) + H * (200 - W + iHeadingWeight)) / 400;
    };
    if (from == to) return;  // a loop line already holds both directions
    int32_t oi = FindLineBetween(to, from);
    if (oi >= 0) {
        const TRoadID road = iLines[oi].iRoad;
        // Starting below zero lets the first segment win even when all score 0, so the line gets a
        // place in any case.
        int32_t before = 0, best = -1, bestT = 0, bestBefore = 0, bestAlong = 0;
        for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k) {
            TMatchSegment& s = iSegments[k];
            int32_t t;
            const int32_t sc = scoreOf(s, t);
            s.iStartDistance = iOdometer + before;
            if (sc > best) {
                best = sc;
                bestT = t;
                bestBefore = before;
                bestAlong = MapDistance(s.iStart, s.iMatched);
            }
            before += s.iLength;
        }
        // The same rule as in AreaSearch: the point nearest the position comes to lie at the
        // odometer plus its distance from it.
        const int32_t shift = bestT - bestBefore - bestAlong;
        for (int32_t k = FirstSegment(road); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == road; ++k)
            iSegments[k].iStartDistance = std::max(0, iSegments[k].iStartDistance + shift);
        iLines[oi].iEndDistance = iOdometer + iLines[oi].iLength + shift;
        iLines[oi].iFlags &= ~KMatchExpanded;
        return;
    }
    // Create the opposite line from the map, mirroring M's segments.
    TNodeRec farNode;
    if (!iMap->ReadNode(to, &farNode)) return;
    TLineRec line;
    const int32_t index = iMap->MatchReadLineTo(farNode, from, line);
    if (index < 0) return;
    const TRoadID road = MatchRoadId(to, index);
    const uint32_t flags = DirectionFlags(line, 1, road);
    const int32_t L = m.iLength;
    std::vector<TMatchSegment> created;
    int32_t before = 0;
    for (int32_t k = FirstSegment(m.iRoad); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == m.iRoad; ++k) {
        const TMatchSegment& src = iSegments[k];
        TMatchSegment s;
        s.iRoad = road;
        s.iFlags = flags;
        s.iStart = src.iEnd;
        s.iEnd = src.iStart;
        s.iHeading = int16_t(src.iHeading == KMatchNoHeading ? KMatchNoHeading : (src.iHeading + 180) % 360);
        s.iLength = src.iLength;
        s.iShapeIndex = src.iShapeIndex;
        // The created segments follow the order of the matched line, so each begins after those
        // that come later in that order. For lengths 30 and 70, the first starts 70 along the new
        // line and gets order 1 below.
        s.iStartDistance = iOdometer + L - src.iLength - before;
        before += src.iLength;
        created.push_back(s);
    }
    const int32_t n = int32_t(created.size());
    int32_t best = -1, bestT = 0, bestK = 0;
    for (int32_t k = 0; k < n; ++k) {
        created[k].iOrder = uint16_t(n - 1 - k);
        int32_t t;
        const int32_t sc = scoreOf(created[k], t);
        if (sc > best) {
            best = sc;
            bestT = t;
            bestK = k;
        }
    }
    if (n == 0) return;
    const int32_t predicted = created[bestK].iStartDistance + MapDistance(created[bestK].iStart, created[bestK].iMatched);
    // Moves the line so that the nearest point, now predicted from the unshifted distances, ends
    // up at the odometer plus bestT.
    const int32_t shift = iOdometer + bestT - predicted;
    for (TMatchSegment& s : created) {
        s.iStartDistance = std::max(0, s.iStartDistance + shift);
        if (InsertSegment(s) < 0) {
            RemoveRoadSegments(road);
            return;
        }
    }
    TMatchLine ml;
    ml.iRoad = road;
    ml.iToNode = uint32_t(from);
    // At least 1, because Compact removes lines whose score is 0 and would drop the new direction
    // before it had been scored by a later fix.
    ml.iBestScore = std::max(best, 1);
    ml.iDeficit = m.iDeficit;
    ml.iEndDistance = iOdometer + L + shift;
    ml.iLength = L;
    ml.iSegmentCount = n;
    ml.iFlags = flags;
    ml.iParentRoad = road;
    if (InsertLine(ml) < 0) RemoveRoadSegments(road);
}

// ---- re-anchoring pass

void CMapMatcher::ReanchorPass() {
    const int32_t R = iSearchRadius, W = iPositionWeight, HW = iHeadingWeight;
    // Scores on another scale than AreaSearch: position runs from 900 on the road to 100 at the
    // radius, heading from 1000 to 0. At 50 m of 200 and 36 degrees off that is 700 and 800, or
    // 750 with even weights; a hard one-way line keeps 375, and the route bonus makes that 393.
    auto score = [&](TMatchSegment& s, int32_t h, bool factors) {
        int32_t P = h > R ? 0 : (R - h) * 800 / R + 100;
        if (h > R) return 0;
        int32_t H = 0;
        s.iReversed = 0;
        if (s.iHeading != KMatchNoHeading && iHeading != KMatchNoHeading) {
            int32_t a = AngleDifference(iHeading, s.iHeading);
            if (!iMovingForward && a > 90) {
                a = 180 - a;
                s.iReversed = 1;
            }
            H = (180 - a) * 1000 / 180;
        }
        int32_t sc = (H * (HW - W + 200) + P * (W - HW + 200)) / 400;
        // While iClosedHold is set, a closed road keeps its full score, although both its
        // directions count as forbidden.
        if (factors && !iRelaxed && !(iClosedHold && (s.iFlags & KMatchClosed))) {
            if (s.iFlags & KMatchHardOneWay) sc /= 2;
            if (s.iFlags & KMatchMildOneWay) sc = sc * 19 / 20;
        }
        if (factors && iRouteBonus && (s.iFlags & KMatchOnRoute)) sc = sc * 21 / 20;
        s.iPositionScore = int16_t(P);
        return sc;
    };
    // New directions are collected here and entered after the loop. Inserting them at once would
    // shift the tables under the references and indexes the loop is using.
    std::vector<TMatchLine> added;
    std::vector<TMatchSegment> addedSegments;
    for (int32_t li = 0; li < LineCount(); ++li) {
        TMatchLine& l = iLines[li];
        int32_t before = 0, lastOrder = -2, best = 0, bestShift = 0;
        bool have = false;
        for (int32_t k = FirstSegment(l.iRoad); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == l.iRoad; ++k) {
            TMatchSegment& s = iSegments[k];
            // A gap in the orders means the mirrored half of a loop begins, as from 2 to 65533,
            // and its distances count from zero again.
            if (int32_t(s.iOrder) != lastOrder + 1) before = 0;
            lastOrder = s.iOrder;
            TPoint q;
            const TPoint seg[2] = {s.iStart, s.iEnd};
            PointToSegment(q, seg, iPosition);
            s.iMatched = q;
            const int32_t h = MapDistance(q, iPosition);
            s.iStartDistance = iOdometer + before;
            const int32_t sc = score(s, h, true);
            s.iScore = int16_t(sc);
            // The first segment is taken whatever its score, so a line that scores 0 throughout
            // still gets a consistent place until it is removed below.
            if (!have || sc > best) {
                have = true;
                best = sc;
                bestShift = h - before - MapDistance(s.iStart, q);
            }
            before += s.iLength;
        }
        l.iBestScore = best;
        l.iEndDistance = l.iLength + iOdometer + bestShift;
        for (int32_t k = FirstSegment(l.iRoad); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == l.iRoad; ++k)
            iSegments[k].iStartDistance = std::max(0, iSegments[k].iStartDistance + bestShift);
        l.iFlags &= ~KMatchExpanded;
        // The opposite direction when it is missing.
        const int32_t from = RoadNode(l.iRoad), to = int32_t(l.iToNode);
        // The opposite is added only for a line that scored and joins two different nodes. A loop
        // already holds both directions.
        if (best <= 0 || from == to || FindLineBetween(to, from) >= 0) continue;
        bool already = false;
        // Parallel roads between the same nodes would each ask for an opposite, and
        // FindLineBetween does not see those still waiting in added. The first one stands for all
        // of them.
        for (const TMatchLine& a : added) already = already || (RoadNode(a.iRoad) == to && int32_t(a.iToNode) == from);
        if (already) continue;
        TNodeRec farNode;
        if (!iMap->ReadNode(to, &farNode)) continue;
        TLineRec line;
        const int32_t index = iMap->MatchReadLineTo(farNode, from, line);
        if (index < 0) continue;
        TMatchLine o;
        o.iRoad = MatchRoadId(to, index);
        o.iToNode = uint32_t(from);
        o.iLength = l.iLength;
        o.iFlags = DirectionFlags(line, 1, o.iRoad);
        o.iParentRoad = o.iRoad;
        int32_t oBest = 0, oShift = 0, n = 0;
        std::vector<TMatchSegment> mirrored;
        int32_t beforeM = 0;
        for (int32_t k = FirstSegment(l.iRoad); k >= 0 && k < SegmentCount() && iSegments[k].iRoad == l.iRoad; ++k) {
            const TMatchSegment& src = iSegments[k];
            TMatchSegment s;
            s.iRoad = o.iRoad;
            s.iFlags = o.iFlags;
            s.iStart = src.iEnd;
            s.iEnd = src.iStart;
            s.iMatched = src.iMatched;
            s.iHeading = int16_t(src.iHeading == KMatchNoHeading ? KMatchNoHeading : (src.iHeading + 180) % 360);
            s.iLength = src.iLength;
            s.iShapeIndex = src.iShapeIndex;
            s.iStartDistance = iOdometer + o.iLength - src.iLength - beforeM;
            beforeM += src.iLength;
            mirrored.push_back(s);
            ++n;
        }
        // The nearest points are taken over from the source, since both directions share the same
        // geometry. No one-way or route factors apply in this first scoring, so the new direction
        // starts on its geometry alone.
        for (int32_t k = 0; k < n; ++k) {
            TMatchSegment& s = mirrored[k];
            s.iOrder = uint16_t(n - 1 - k);
            const int32_t h = MapDistance(s.iMatched, iPosition);
            const int32_t sc = score(s, h, false);
            s.iScore = int16_t(sc);
            if (sc > oBest) {
                oBest = sc;
                const int32_t beforeInDir = s.iStartDistance - iOdometer;
                oShift = h - beforeInDir - MapDistance(s.iStart, s.iMatched);
            }
        }
        if (oBest <= 0) continue;
        for (TMatchSegment& s : mirrored) {
            s.iStartDistance = std::max(0, s.iStartDistance + oShift);
            addedSegments.push_back(s);
        }
        o.iBestScore = oBest;
        o.iDeficit = l.iDeficit;
        o.iEndDistance = iOdometer + o.iLength + oShift;
        o.iSegmentCount = n;
        added.push_back(o);
    }
    // Lines that no longer score go first, from the end so the remaining indexes hold. The new
    // directions enter after that, segments before lines, so a line that cannot be entered has its
    // segments removed again.
    for (int32_t li = LineCount() - 1; li >= 0; --li)
        if (iLines[li].iBestScore <= 0) EraseLine(li);
    for (const TMatchSegment& s : addedSegments) InsertSegment(s);
    for (const TMatchLine& l : added)
        if (InsertLine(l) < 0) RemoveRoadSegments(l.iRoad);
}

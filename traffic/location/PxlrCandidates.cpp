/*
 * Finds, for each point of a location reference, the map lines it may stand for and files them by
 * score in that point's candidate list. A point first tries the map nodes around it and the lines
 * at those nodes; when that yields nothing, lines from an area scan are projected onto instead.
 * The matcher keeps its place in members, so a step can stop after a set amount of work and go on
 * at the next call. The class window and the error code pass through the shared parameter object.
 * Attach comes first, then NextPoint, then Step until it reports an end.
 */
#include "traffic/location/PxlrCandidates.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/time/StopWatch.h"

// Indexed by whole metres from 0 to 100, so 10 m scores 70. DistanceRating checks the distance
// against iNodeRadius and not against the table size, so that radius has to stay at 100 or less.
const uint8_t KPxlrDistanceTable[101] = {
    100, 90, 85, 82, 79, 77, 75, 74, 73, 71, 70, 69, 68, 67, 66, 66, 65, 64, 63, 62, 61, 61, 60, 59, 58, 58,
    57,  56, 55, 55, 54, 53, 53, 52, 51, 51, 50, 50, 49, 48, 48, 47, 46, 46, 45, 45, 44, 43, 43, 42, 42, 41,
    40,  40, 39, 39, 38, 37, 37, 36, 36, 35, 35, 34, 34, 33, 33, 32, 32, 31, 30, 29, 29, 28, 28, 27, 27, 26,
    26,  25, 25, 24, 24, 23, 23, 22, 22, 21, 21, 20, 20, 19, 19, 18, 18, 18, 17, 17, 16, 16, 15};
const uint8_t KPxlrBearingTable[32] = {100, 85, 75, 65, 53, 50, 47, 43, 40, 37, 33, 30, 27, 23, 20, 17,
                                       15,  13, 11, 9,  9,  8,  8,  7,  7,  6,  6,  5,  5,  4,  4,  3};
const uint8_t KPxlrFrcScores[4] = {100, 50, 25, 5};
const uint8_t KPxlrFowScores[3] = {100, 50, 5};
// The row is the line's road class, the column the point's iFrc, and the entry an index into
// KPxlrFrcScores, 0 being the best. Class 3 against 4 gives level 1, which scores 50.
const uint8_t KPxlrFrcLevels[13][10] = {
    {0, 1, 2, 2, 2, 2, 2, 2, 2, 3}, {1, 0, 1, 2, 2, 2, 2, 2, 2, 3}, {2, 1, 0, 1, 2, 2, 2, 2, 2, 3},
    {2, 2, 1, 0, 1, 2, 2, 2, 2, 3}, {2, 2, 2, 1, 0, 1, 1, 2, 2, 3}, {2, 2, 2, 2, 1, 0, 1, 2, 2, 3},
    {2, 2, 2, 2, 2, 1, 0, 1, 2, 3}, {2, 2, 2, 2, 2, 2, 1, 0, 2, 3}, {3, 3, 3, 3, 3, 3, 3, 3, 1, 3},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}};
// The row is the line's form, the column the point's iFow, and the entry an index into
// KPxlrFowScores. The two numberings differ: form 0 fits value 1 best. Columns 0 and 5 give the
// middle score for every form.
const uint8_t KPxlrFowLevels[7][8] = {{1, 0, 2, 2, 2, 1, 2, 2}, {1, 2, 0, 2, 2, 1, 2, 2}, {1, 2, 2, 0, 2, 1, 2, 2},
                                      {1, 2, 2, 2, 0, 1, 2, 2}, {1, 2, 2, 2, 2, 1, 0, 2}, {1, 1, 1, 1, 1, 1, 1, 1},
                                      {1, 2, 2, 2, 2, 1, 0, 2}};

namespace {

constexpr int32_t KClassAlwaysTaken = 10;
constexpr int32_t KShapeCapacity = 2048;
constexpr int32_t KMaxTotalScore = 5000;  // the largest attribute part

// iClass packs two values, the road class in the low four bits and the form above them: 0x23 is
// class 3 with form 2.
int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
int32_t Form(const TLineRec& aLine) { return aLine.iClass >> 4; }

// Both ends of the window belong to it, and class 10 passes whatever the window is.
bool InWindow(const TPXLRDecoderParams& aParams, int32_t aClass) {
    return aClass == KClassAlwaysTaken || (aClass >= aParams.iLowestClass && aClass <= aParams.iHighestClass);
}

// The shape runs from aA to aB, whichever way the line is recorded. The buffer is opened to full
// capacity for the call and then cut to the points returned, so a negative count from the read
// leaves it empty. Callers test the count.
int32_t ReadShape(MTrafficMap& aMap, int32_t aA, int32_t aB, std::vector<TPoint>& aOut) {
    TNodeRec a, b;
    if (!aMap.Graph().ReadNode(aA, &a) || !aMap.Graph().ReadNode(aB, &b)) return KErrMapRead;
    aOut.resize(KShapeCapacity);
    const int32_t n = aMap.Routes().ReadShape(a, b, aOut.data(), KShapeCapacity);
    aOut.resize(size_t(std::max(n, 0)));
    return n;
}

}  // namespace

// ---- The candidate list ---------------------------------------------------------------------

void CPxlrCandidateList::Insert(const TPxlrCandidateLine& aLine) {
    // Descending ratings; an equal rating goes before the one held.
    const auto at = std::lower_bound(iItems.begin(), iItems.end(), aLine,
                                     [](const TPxlrCandidateLine& a, const TPxlrCandidateLine& b) {
                                         return a.iRating > b.iRating;
                                     });
    // An index below the main capacity means a main place, anything from there on an alternative
    // one. While main places are free the list holds no alternatives, because the index cannot
    // pass the end of the list.
    const int32_t position = int32_t(at - iItems.begin());
    if (position < iMainCapacity) {
        if (iMainCount < iMainCapacity) {
            iItems.insert(at, aLine);
            ++iMainCount;
            return;
        }
        // All main places are taken, so the newcomer pushes the last main entry down among the
        // alternatives. If those are full the last entry makes room; with no alternative places at
        // all, that last entry is the last main one.
        if (iAlternativeCount >= iAlternativeCapacity) {
            if (!iItems.empty() && iAlternativeCount > 0) iItems.pop_back();
            else if (iAlternativeCapacity == 0) iItems.pop_back();
        } else {
            ++iAlternativeCount;
        }
        // The index is used here because pop_back may have invalidated the iterator.
        iItems.insert(iItems.begin() + position, aLine);
        // The last main entry has changed: alternatives too far below it go.
        const int32_t lastMain = iItems[size_t(iMainCount - 1)].iRating;
        // Entries are in descending order, so once one is outside the window all behind it are
        // too. With one main place and a window of 1500, 8000 arriving above 6000 leaves a gap of
        // 2000, and 6000 is dropped again.
        for (int32_t k = iMainCount; k < int32_t(iItems.size()); ++k) {
            if (std::abs(lastMain - iItems[size_t(k)].iRating) > iWindow) {
                iAlternativeCount -= int32_t(iItems.size()) - k;
                iItems.erase(iItems.begin() + k, iItems.end());
                break;
            }
        }
        return;
    }
    // From here on the newcomer can only be an alternative. Next to a main entry of 8000 and a
    // window of 1500, 7000 is taken and 6000 refused.
    if (iAlternativeCapacity <= 0 || position >= iMainCapacity + iAlternativeCapacity || iMainCount == 0) return;
    if (std::abs(iItems[size_t(iMainCount - 1)].iRating - aLine.iRating) > iWindow) return;
    if (iAlternativeCount >= iAlternativeCapacity) iItems.pop_back();
    else ++iAlternativeCount;
    iItems.insert(iItems.begin() + std::min<int32_t>(position, int32_t(iItems.size())), aLine);
}

// ---- Rating ---------------------------------------------------------------------------------

int32_t BearingRating(int32_t aA, int32_t aB) {
    // The difference is scaled to thousandths of a degree before the integer division, so the
    // score falls in steps, one per sector. The cap keeps wide angles on the last table entry.
    const int32_t sector = std::min(AngleDifference(aA, aB) * 1000 / TPXLRDecoderParams::KBearingSector, 31);
    return KPxlrBearingTable[sector];
}

// aDistance is filled in even when the position is refused; CollectNodes sorts by it later. The
// limit is iNodeRadius, for nodes and for points projected onto lines alike.
int32_t CPXLRLineRating::DistanceRating(const TPoint& aPosition, int32_t& aDistance) const {
    aDistance = MapDistance(TPoint(iPoint.iLongitude, iPoint.iLatitude), aPosition);
    if (aDistance > iParams.iNodeRadius || aDistance < 0) return -1;
    return KPxlrDistanceTable[aDistance] * iParams.iDistanceFactor;
}

int32_t CPXLRLineRating::FrcRating(const TLineRec& aLine) const {
    const int32_t c = RoadClass(aLine);
    if (!InWindow(iParams, c)) return -1;
    // The limits keep unexpected values inside the table: it has 13 rows and 10 columns.
    const int32_t row = std::min(c, 12), column = std::clamp(iPoint.iFrc, 0, 9);
    return KPxlrFrcScores[KPxlrFrcLevels[row][column]] * iParams.iFrcWeight;
}

int32_t CPXLRLineRating::FowRating(const TLineRec& aLine) const {
    const int32_t f = Form(aLine);
    // Forms above 6 have no row in the level table, so such a line is refused outright.
    if (f > 6) return -1;
    return KPxlrFowScores[KPxlrFowLevels[f][std::clamp(iPoint.iFow, 0, 7)]] * iParams.iFowWeight;
}

// A refusal by class or form is passed on as the negative value it came as, before any weighting
// could hide it. The largest possible result must not exceed KMaxTotalScore, or CollectNodeLines
// would stop before nodes that could still win.
int32_t CPXLRLineRating::Rate(int32_t aBearing, const TLineRec& aLine) const {
    const int32_t frc = FrcRating(aLine);
    if (frc < 0) return frc;
    const int32_t fow = FowRating(aLine);
    if (fow < 0) return fow;
    const int32_t bearing = BearingRating(aBearing, iPoint.iBearing);
    return (bearing * iParams.iBearingWeight + frc + fow) * iParams.iAttributeFactor;
}

// The metres count from aFrom, since the shape is read starting at that node. A direction needs
// two points, so a shorter shape is an error.
int32_t CPXLRLineRating::PointAlong(const TNodeRec& aFrom, int32_t aTo, int32_t aMetres, TPoint& aOut) {
    std::vector<TPoint> shape;
    if (ReadShape(iMap, aFrom.iId, aTo, shape) < 2) return KErrMapRead;
    PointAlongPolyline(aOut, shape.data(), int32_t(shape.size()), aMetres, -1, nullptr, nullptr);
    return 0;
}

int32_t CPXLRLineRating::RateLineAtNode(const TNodeRec& aNode, const TLineRec& aLine) {
    int32_t other;
    if (aLine.iFrom == aNode.iId) other = aLine.iTo;
    else if (aLine.iTo == aNode.iId) other = aLine.iFrom;
    else return -1;
    // The bearing is that of the straight line from the node to a point iBearingDistance along the
    // shape; a shorter line is measured to its far end.
    const int32_t metres = std::min<int32_t>(iParams.iBearingDistance, aLine.iLength);
    TPoint ahead;
    if (PointAlong(aNode, other, metres, ahead) != 0) return -1;
    return Rate(MapBearing(TPoint(aNode.iX, aNode.iY), ahead), aLine);
}

// aNode has to be an end of the line: if it is not iFrom, it is taken to be iTo without a check.
// The bearing runs from the point at aAlong to one iBearingDistance further on, at most to the
// line's end.
int32_t CPXLRLineRating::RateLineAtPoint(const TNodeRec& aNode, int32_t aAlong, const TLineRec& aLine) {
    const int32_t other = aLine.iFrom == aNode.iId ? aLine.iTo : aLine.iFrom;
    TPoint from, ahead;
    const int32_t further = std::min<int32_t>(aAlong + iParams.iBearingDistance, aLine.iLength);
    if (PointAlong(aNode, other, aAlong, from) != 0 || PointAlong(aNode, other, further, ahead) != 0) return -1;
    return Rate(MapBearing(from, ahead), aLine);
}

int32_t ProjectOnLineShape(MTrafficMap& aMap, const TPoint& aPoint, int32_t aP, int32_t aQ, TPoint& aFoot,
                           int32_t& aAlong) {
    std::vector<TPoint> shape;
    // One shape point is enough here, as the start point alone already gives a distance and a
    // foot.
    if (ReadShape(aMap, aP, aQ, shape) < 1) return KErrMapRead;
    int32_t best = MapDistance(aPoint, shape[0]);
    aFoot = shape[0];
    aAlong = 0;
    int32_t start = 0;  // metres along the shape at the segment's first point
    for (size_t k = 0; k + 1 < shape.size(); ++k) {
        TPoint foot;
        PointToSegment(foot, &shape[k], aPoint);
        const int32_t d = MapDistance(aPoint, foot);
        // The walk goes on as long as the distance does not grow. An equal distance is accepted,
        // so of two equal feet the later one counts.
        if (d > best) break;
        best = d;
        aFoot = foot;
        // Metres to the segment's start plus metres within it: with shape points at 0, 40 and 100
        // m, a foot 15 m into the second segment gives 55.
        aAlong = start + MapDistance(shape[k], foot);
        start += MapDistance(shape[k], shape[k + 1]);
    }
    return best;
}

// ---- The candidate search -------------------------------------------------------------------

CPXLRMatcher::CPXLRMatcher(MTrafficMap& aMap, TPXLRDecoderParams& aParams)
    : iMap(aMap), iParams(aParams), iRating(aParams, aMap) {}

// The resolver is made by BeginScan and owned here, which is why the class cannot be copied.
CPXLRMatcher::~CPXLRMatcher() { delete iResolver; }

// Neither pointer is owned, so both objects must outlive the search, and the lists need one entry
// per point because they are addressed by point index. The index starts at -1 so that the first
// NextPoint lands on point 0; without a reference NextPoint reports EAllDone.
void CPXLRMatcher::Attach(const CLocationReference* aReference, std::vector<CPxlrCandidateList>* aLists) {
    iReference = aReference;
    iLists = aLists;
    iPointIndex = -1;
    iNodes.clear();
    iNodeLines.clear();
    iStep = EStepNodes;
}

int32_t CPXLRMatcher::IsLastPoint() const { return iReference && iPointIndex == iReference->Count() - 1; }

int32_t CPXLRMatcher::BeginScan(bool aLines) {
    // One resolver serves all scans and holds the scan position between steps, so starting a new
    // scan gives up the one before. iBox must be set beforehand.
    if (!iResolver) iResolver = iMap.Graph().NewAreaResolver();
    if (!iResolver) return KErrNoMemory;
    MRoadGraph& graph = iMap.Graph();
    const int32_t top = std::max(0, graph.MaxNodeLevel());
    return aLines ? graph.BeginAreaScan(iBox, 0, top, *iResolver) : graph.BeginNodeScan(iBox, 0, top, *iResolver);
}

// Returns EStepDone with a node scan under way, EAllDone past the last point, or EFailed. The
// collected nodes and lines of the point before are dropped here.
int32_t CPXLRMatcher::NextPoint() {
    ++iPointIndex;
    if (!iReference || iPointIndex >= iReference->Count()) return EAllDone;
    iNodes.clear();
    iNodeIndex = 0;
    iNodeLines.clear();
    iLinesRead = false;
    iNextLine = 0;
    const TLrPoint& point = iReference->Point(iPointIndex);
    // iLfrcnp describes the path to the next point. The last point has none, so it uses the value
    // of the point that leads to it.
    const int32_t lowest = IsLastPoint() && iPointIndex > 0 ? iReference->Point(iPointIndex - 1).iLfrcnp : point.iLfrcnp;
    iParams.iLowestClass = 0;
    // A value of 3 admits classes 0 to 5; 9 would give 11 and is held at 10. The rating reads this
    // window through its reference to the same parameters.
    iParams.iHighestClass = std::min(lowest + 2, 10);
    iRating.SetPoint(point);
    const TPoint p(point.iLongitude, point.iLatitude);
    if (!iMap.Graph().MapBounds().Contains(p)) {
        PxlrLog(3, "LR-point is not in map!");
        iParams.iError = EPxlrOutsideMap;
        return EFailed;
    }
    BoundingBoxAround(iBox, p, iParams.iNodeRadius);
    iStep = EStepNodes;
    if (BeginScan(false) != 0) return EFailed;
    return EStepDone;
}

int32_t CPXLRMatcher::CollectNodes() {
    MRoadGraph& graph = iMap.Graph();
    int32_t taken = 0;
    while (const TNodeRec* node = graph.NextNodeInArea(*iResolver)) {
        TPxlrCandidateNode candidate;
        candidate.iNode = *node;
        candidate.iRating = iRating.DistanceRating(TPoint(node->iX, node->iY), candidate.iDistance);
        // The box is square, so a node in its corner can lie beyond the radius; such a node rates
        // -1.
        if (candidate.iRating >= iParams.iMinDistanceRating) iNodes.push_back(candidate);
        if (++taken > iParams.iNodesPerStep) return EGoOn;
    }
    // Nearest first also means best rated first, as the distance scores never rise with the
    // metres. The early stop in CollectNodeLines depends on this order, so the sort waits until
    // the scan is complete.
    std::stable_sort(iNodes.begin(), iNodes.end(), [](const TPxlrCandidateNode& a, const TPxlrCandidateNode& b) {
        return a.iDistance < b.iDistance;
    });
    if (iNodes.empty()) {
        // This error is provisional: the area search that follows clears it on success or sets its
        // own.
        iParams.iError = EPxlrNoNode;
        StartAreaScan();
        iStep = EStepAreaLines;
        return EStepDone;
    }
    iParams.iError = EPxlrNone;
    iStep = EStepNodeLines;
    return EStepDone;
}

int32_t CPXLRMatcher::CollectNodeLines() {
    CPxlrCandidateList& list = (*iLists)[size_t(iPointIndex)];
    MRoadGraph& graph = iMap.Graph();
    const bool last = IsLastPoint();
    int32_t handled = 0;
    while (iNodeIndex < int32_t(iNodes.size())) {
        const TPxlrCandidateNode& node = iNodes[size_t(iNodeIndex)];
        // Set while a node's lines are held, so that a call after a pause goes on at iNextLine and
        // does not read the node again.
        if (!iLinesRead) {
            // No later node can do better than what the list holds.
            if (list.Count() >= 1 && list.MainCount() >= 1 &&
                list.At(list.Count() - 1).iRating >= node.iRating + KMaxTotalScore)
                break;
            TLineRec lines[KMaxNodeLines];
            const int32_t count = graph.ReadNodeLines(node.iNode, ELineReadPlain, lines, KMaxNodeLines);
            iNodeLines.assign(lines, lines + std::max(count, 0));
            iLinesRead = true;
            iNextLine = 0;
        }
        while (iNextLine < int32_t(iNodeLines.size())) {
            // The limit is tested before a line is taken, so the next call starts with exactly
            // this line.
            if (handled++ >= iParams.iNodeLinesPerStep) return EGoOn;
            TLineRec line = iNodeLines[size_t(iNextLine++)];
            if (!InWindow(iParams, RoadClass(line))) continue;
            const uint32_t flags = graph.GetLineFlags(line);
            // The line must be open away from the node where the path goes on from the point, and
            // open towards the node where the path ends.
            if (!last && (flags & KLineNoAwayFrom)) continue;
            if (last && (flags & KLineNoTowardsFrom)) continue;
            const int32_t attributes = iRating.RateLineAtNode(node.iNode, line);
            if (attributes < iParams.iMinAttributeRating) continue;
            const int32_t total = node.iRating + attributes;
            if (total < iParams.iMinTotalRating) continue;
            TPxlrCandidateLine candidate;
            candidate.iRating = total;
            candidate.iLine = line;
            // The rating looks from the node outwards, but at the last point the candidate has to
            // run into the node. The line is therefore exchanged for its opposite after rating and
            // dropped if there is none.
            if (last && GetMirrorLine(candidate.iLine, line) != 0) continue;
            candidate.iLine.iData = nullptr;
            candidate.iLine.iPointAttrs = nullptr;
            candidate.iOffset = 0;
            list.Insert(candidate);
        }
        ++iNodeIndex;
        iLinesRead = false;
    }
    if (list.Count() > 0) {
        iParams.iError = EPxlrNone;
        iStep = EStepNodes;
        // The result goes straight to the caller, so EAllDone appears here once the last point has
        // its candidates.
        return NextPoint();
    }
    iParams.iError = EPxlrNoLine;
    iStep = EStepAreaLines;
    return StartAreaScan();
}

int32_t CPXLRMatcher::StartAreaScan() {
    const TLrPoint& point = iReference->Point(iPointIndex);
    BoundingBoxAround(iBox, TPoint(point.iLongitude, point.iLatitude), iParams.iAreaRadius);
    BeginScan(true);
    return EStepDone;
}

int32_t CPXLRMatcher::CollectAreaLines() {
    CPxlrCandidateList& list = (*iLists)[size_t(iPointIndex)];
    MRoadGraph& graph = iMap.Graph();
    const bool last = IsLastPoint();
    const TLrPoint& point = iReference->Point(iPointIndex);
    const TPoint p(point.iLongitude, point.iLatitude);
    int32_t segment[4];
    int32_t taken = 0;
    while (TLineRec* scanned = graph.NextLineInArea(segment, *iResolver, ELineReadPlain)) {
        TLineRec line = *scanned;
        // The copy still carries the pointers of the scanned line, so they are cleared once the
        // buffers are released.
        graph.ReleaseLineBuffers(*scanned);
        line.iData = nullptr;
        line.iPointAttrs = nullptr;
        const uint32_t flags = graph.GetLineFlags(line);
        for (int32_t direction = 0; direction < 2; ++direction) {
            // A: the line as recorded (for the last point measured from its
            // far end); B: the other way.
            if (direction == 0 && (flags & KLineNoAwayFrom)) continue;
            if (direction == 1 && (flags & KLineNoTowardsFrom)) continue;
            // Direction 0 is always driven from iFrom to iTo and direction 1 the other way. For
            // the last point the measuring starts at the end the drive arrives at, so its offset
            // is the metres from the point to the end of the line.
            const bool fromRecorded = (direction == 0) != last;
            const int32_t from = fromRecorded ? line.iFrom : line.iTo;
            const int32_t to = fromRecorded ? line.iTo : line.iFrom;
            TPoint foot;
            int32_t along = 0;
            if (ProjectOnLineShape(iMap, p, from, to, foot, along) < 0) continue;
            int32_t distance = 0;
            const int32_t distanceRating = iRating.DistanceRating(foot, distance);
            if (distanceRating < 0) continue;
            TNodeRec node;
            if (!graph.ReadNode(from, &node)) continue;
            const int32_t attributes = iRating.RateLineAtPoint(node, along, line);
            if (attributes < iParams.iMinAttributeRating || distanceRating + attributes < iParams.iMinTotalRating)
                continue;
            // The line in the direction it is driven: from P for the first
            // and intermediate points, towards P for the last.
            const int32_t driveFrom = last ? to : from, driveTo = last ? from : to;
            TNodeRec start;
            if (!graph.ReadNode(driveFrom, &start)) continue;
            TPxlrCandidateLine candidate;
            // The line is read again from its driving start, so that iFrom and iTo of the
            // candidate follow the direction driven. The check for duplicates and the router
            // set-up rely on that.
            if (iMap.Routes().ReadLineTo(candidate.iLine, start, driveTo, ELineReadPlain) < 0) continue;
            iMap.Routes().ReleaseLine(candidate.iLine);
            candidate.iLine.iData = nullptr;
            candidate.iLine.iPointAttrs = nullptr;
            bool held = false;
            for (int32_t k = 0; k < list.Count(); ++k)
                held = held || (list.At(k).iLine.iFrom == driveFrom && list.At(k).iLine.iTo == driveTo);
            if (held) continue;  // a line is met from each of its nodes
            candidate.iRating = distanceRating + attributes;
            // The offset field has 16 bits, so longer distances stop at 65535 and do not wrap
            // round.
            candidate.iOffset = uint16_t(std::clamp(along, 0, 0xFFFF));
            list.Insert(candidate);
        }
        if (++taken >= iParams.iAreaLinesPerStep) return EGoOn;
    }
    // A scan that ended on a failure may have left out the best line.
    if (iResolver->Error() < 0) {
        iParams.iError = iResolver->Error() == KErrNoMemory ? EPxlrNoMemory : EPxlrNoLine;
        return EFailed;
    }
    if (list.Count() > 0) {
        iParams.iError = EPxlrNone;
        iStep = EStepNodes;
        return NextPoint();
    }
    iParams.iError = EPxlrNoLine;
    return EFailed;
}

// The time is looked at after each slice of work, so even a budget of 0 moves the search on by one
// slice. After a failure the step stays at EStepFailed and further calls return EFailed at once.
int32_t CPXLRMatcher::Step(int32_t aBudgetMs) {
    TStopWatch watch;
    watch.Start();
    for (;;) {
        int32_t result = EGoOn;
        switch (iStep) {
        case EStepNodes: result = CollectNodes(); break;
        case EStepNodeLines: result = CollectNodeLines(); break;
        case EStepAreaLines: result = CollectAreaLines(); break;
        default: return EFailed;
        }
        if (result == EAllDone || result == EFailed) {
            if (result == EFailed) iStep = EStepFailed;
            return result;
        }
        if (int32_t(watch.ElapsedMs()) >= aBudgetMs) return EGoOn;
    }
}

// Reads the lines at the far node of aLine and takes the first that leads back to its start. aOut
// is left untouched when none is found.
int32_t CPXLRMatcher::GetMirrorLine(TLineRec& aOut, const TLineRec& aLine) {
    TNodeRec b;
    if (iMap.Graph().ReadNode(aLine.iTo, &b)) {
        TLineRec lines[KMaxNodeLines];
        const int32_t count = iMap.Graph().ReadNodeLines(b, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k) {
            if (lines[k].iTo != aLine.iFrom) continue;
            aOut = lines[k];
            aOut.iData = nullptr;
            aOut.iPointAttrs = nullptr;
            return 0;
        }
    }
    PxlrLog(3, "[CPXLRMatcher::GetMirrorLine] Cannot find reverse line!\n");
    return -1;
}

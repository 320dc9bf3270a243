// Picking on the map: the street segment under a tap, the crossing nearest
// to it and the road on which a crossing is approached; and the extents the
// screens centre and zoom on.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/LineShape.h"
#include "DataCore/Database/roads/RoadQueries.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"

namespace {

// Turns a point into a location record, or a node pair or road list into a rectangle. A pick first
// finds a line, PlaceOnLine writes it into the caller's location, and WalkStreetSegment then
// follows it both ways to the ends of its street segment. PickNearestCrossing tests those ends,
// nearer one first, and rewrites the location to lie on the crossing. The location is thus filled
// in stages, and after a failure it may hold the result of an earlier stage. Line shapes are
// borrowed buffers, so each one is given back once its points or count have been used.
constexpr int32_t KMaxSegmentNodes = 64;  // nodes visited by one street-segment walk, both directions together

} // namespace

// Needs two nodes that are joined by a line with a readable shape; otherwise aOut stays untouched.
// The rectangle is worked out while the shape is held, and the shape's destructor gives the buffer
// back on each return.
int32_t CData::GetLineShapeBounds(int32_t aNodeA, int32_t aNodeB, TRect& aOut) {
    TNodeRec a, b;
    if (!ReadNode(aNodeA, &a) || !ReadNode(aNodeB, &b)) return KErrMapRead;
    TLineShape shape(*this);
    if (!shape.Read(a, b)) return KErrMapRead;
    aOut = PolylineBounds(shape.iPoints, shape.iCount);
    return 0;
}

// Covers the end nodes of the listed lines, not the shape points between them. Entries that cannot
// be read are skipped and the result is still 0, so a partly readable list gives the extent of its
// readable part.
int32_t CData::GetRoadListBounds(TRect& aOut, const CRoadNodes& aList) {
    aOut = EmptyExtent();
    // The node held in the record, so that neighbouring entries with the same start node cost one
    // read. It goes back to -1 before each read, because after a failed read the record must not
    // pass for a valid node.
    int32_t last = -1;
    TNodeRec node;
    for (const TRoadID ref : aList) {
        if (ref == KNoRoad) continue;
        const int32_t id = int32_t(ref & 0x0FFFFFFFu);
        if (id != last) {
            last = -1;
            if (!ReadNode(id, &node)) continue;
            last = id;
        }
        ExtendRect(aOut, node.iX, node.iY);
        // A value of 15 in the top four bits marks an entry for the node alone; there is no line
        // to follow to a far end.
        if ((ref >> 28) == 15) continue;
        TNodeRec far;
        if (ReadRoadEndNode(&far, &ref)) ExtendRect(aOut, far.iX, far.iY);
    }
    // With no node added, left is still greater than right, and the extent goes back in that empty
    // form.
    if (aOut.left <= aOut.right) WidenEmptyRect(aOut);
    return 0;
}

// Appends one connected run to aList and leaves the entries already there alone. For a road
// P-A-B-Q called with A and B, the list starts as A to B, the first side puts P to A in front, and
// the second adds B to Q behind.
int32_t CData::WalkStreetSegment(int32_t aNodeA, int32_t aNodeB, CRoadNodes& aList, TRect* aBounds,
                                 int32_t aIgnoreNames) {
    if (aBounds && GetLineShapeBounds(aNodeA, aNodeB, *aBounds) != 0) return KErrMapRead;
    const int32_t start = aList.Count();
    const int32_t atA = FindLineIndexAtNode(aNodeA, aNodeB);
    if (atA == KErrMapRead) return KErrMapRead;
    // A line that is not found among the node's lines is entered as KNoRoad, so callers must check
    // for it before taking a node from the entry.
    aList.Append(atA >= 0 ? MakeRoadID(aNodeA, atA) : KNoRoad);

    // Shared by both directions: a node passed on the first side also stops the second, which
    // keeps a ring from being walked without end. Reaching the limit ends the walk as a crossing
    // would, with result 0.
    int32_t visited[KMaxSegmentNodes];
    int32_t visitedCount = 0;
    for (int32_t side = 0; side < 2; ++side) {
        const bool sideA = side == 0;
        int32_t previous = sideA ? aNodeB : aNodeA;
        int32_t current = sideA ? aNodeA : aNodeB;
        for (;;) {
            if (std::find(visited, visited + visitedCount, current) != visited + visitedCount) break;
            if (visitedCount == KMaxSegmentNodes) break;
            visited[visitedCount++] = current;
            TNodeRec node;
            TLineRec lines[KMaxNodeLines];
            const int32_t n = ReadNodeAndLines(*this, current, node, lines);
            if (n < 0) return KErrMapRead;
            int32_t back = -1, other = -1, others = 0;
            for (int32_t i = 0; i < n; ++i) {
                if (lines[i].iTo == previous) {
                    back = i;
                } else if (IsDrivableLine(lines[i])) {
                    other = i;
                    ++others;
                }
            }
            // No other drivable line means a dead end, two or more mean a crossing; just one lets
            // the segment run on.
            if (others != 1) break;
            // Unless names are ignored, a change of street name also ends the segment. Without a
            // line back to the previous node there is nothing to compare, and the walk goes on.
            if (!aIgnoreNames && back >= 0 && GetLineNameId(lines[back]) != GetLineNameId(lines[other])) break;
            const int32_t far = lines[other].iTo;
            if (sideA) {
                // Counted from its far node, so that the list runs in driving order.
                const int32_t index = FindLineIndexAtNode(far, current);
                if (index == KErrMapRead) return KErrMapRead;
                aList.InsertAt(start, index >= 0 ? MakeRoadID(far, index) : KNoRoad);
            } else {
                aList.Append(MakeRoadID(current, other));
            }
            // The rectangle was set from the first line at the top, so each further piece only has
            // to widen it.
            if (aBounds) {
                TRect piece;
                if (GetLineShapeBounds(current, far, piece) != 0) return KErrMapRead;
                aBounds->left = std::min(aBounds->left, piece.left);
                aBounds->top = std::min(aBounds->top, piece.top);
                aBounds->right = std::max(aBounds->right, piece.right);
                aBounds->bottom = std::max(aBounds->bottom, piece.bottom);
            }
            previous = current;
            current = far;
        }
    }
    return 0;
}

// Passes 1 for ignoring names, so the segment runs through changes of street name and ends at
// crossings and dead ends.
int32_t CData::GetLocationStreetSegment(const TLocation& aLocation, CRoadNodes& aList, TRect* aBounds) {
    if (!aLocation.IsOnLine()) return KErrArgument;
    aList.Reset();
    const TLineRec& line = aLocation.iLine;
    return WalkStreetSegment(line.iFrom, line.iTo, aList, aBounds, 1);
}

namespace {

TPoint At(const TNodeRec& aNode) { return TPoint(aNode.iX, aNode.iY); }

// A location on the line between two nodes at the point of it nearest to
// aPoint, named after the line's street: the higher-numbered node first, the
// line running from it to the other. false when a node, the line or its name
// cannot be read.
bool PlaceOnLine(CData& aData, TLocation& aLocation, int32_t aNodeA, int32_t aNodeB, const TPoint& aPoint,
                 int32_t aOrigin) {
    const TPoint point = aPoint;  // may be a field of the location being reset
    aLocation.Reset();
    aLocation.iEntered = aLocation.iPoint = point;
    aLocation.iOrigin = aOrigin;
    TNodeRec first, second;
    if (!aData.ReadNode(std::max(aNodeA, aNodeB), &first) || !aData.ReadNode(std::min(aNodeA, aNodeB), &second))
        return false;
    TLineRec line;
    if (aData.ReadLineToNode(&line, first, second.iId, ELineReadPlain) < 0) return false;
    TPoint onLine;
    int32_t segment = 0, fromA = 0, toB = 0;
    if (aData.ProjectOnLine(point, first.iId, second.iId, &onLine, &segment, &fromA, &toB) < 0) return false;
    aData.ReleaseLineBuffers(line);
    // The name lookup gets a copy, so the record stored in the location below is the one that was
    // read.
    TLineRec named = line;
    if (aData.GetLineStreetName(named, aLocation.iName, 0, nullptr, 0) < 0) return false;
    // Reached after every read has succeeded. On an earlier return the location has the point and
    // origin but was never marked as lying on a line.
    aLocation.iKind = ELocationOnLine;
    aLocation.iPoint = onLine;
    aLocation.iSegment = segment;
    aLocation.iNode = first;
    aLocation.iSecondNode = second;
    aLocation.iLine = line;
    // A rectangle one unit wide and high, so that it is not empty: the point 500, 700 gives 500,
    // 700, 501, 701.
    aLocation.iBounds = TRect(onLine.x, onLine.y, onLine.x + 1, onLine.y + 1);
    return true;
}

// The crossing test of a node: the drivable lines that are not closed (and,
// unless roundabouts are admitted, not roundabout lines) must let traffic
// both arrive and leave, over more than one line or over two different ones.
// 1, 0, or -9000.
int32_t IsRealCrossing(CData& aData, int32_t aNode, int32_t aAdmitRoundabouts) {
    TNodeRec node;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = ReadNodeAndLines(aData, aNode, node, lines);
    if (n < 0) return KErrMapRead;
    int32_t leave = 0, arrive = 0, leaveLine = -1, arriveLine = -1;
    for (int32_t i = 0; i < n; ++i) {
        const TLineRec& line = lines[i];
        if (!IsDrivableLine(line) || IsClosedLine(line)) continue;
        if (!aAdmitRoundabouts && FormOfWayOf(line) == 3) continue;
        if (CanLeaveOn(line)) {
            ++leave;
            leaveLine = i;
        }
        if (CanArriveOn(line)) {
            ++arrive;
            arriveLine = i;
        }
    }
    if (leave == 0 || arrive == 0) return 0;
    // A dead end with a single two-way line counts 1 and 1 on the same line and gives 0. Two
    // one-way lines, one leading in and one leading out, also count 1 and 1 but on different
    // lines, and give 1.
    return leave > 1 || arrive > 1 || leaveLine != arriveLine ? 1 : 0;
}

} // namespace

// Gives 0 with the location on the crossing, -2 when no line is found near the point, -1 when
// neither end of the segment passes the crossing test, and -9000 when map data cannot be read.
// After -1 aOut still describes the place on the nearest line.
int32_t CData::PickNearestCrossing(const TPoint& aPoint, TLocation& aOut, CRoadNodes& aCrossingLines,
                                   int32_t aAdmitRoundabouts) {
    // The distances to both ends are measured after aOut has been rewritten, so they need a copy
    // in case the caller passed a field of aOut.
    const TPoint point = aPoint;
    TLineRec found;
    TRect piece;
    int32_t pieceIndex = 0;
    if (!FindNearestLineAt(point, &found, &piece, &pieceIndex, 0, 0)) return -2;
    if (!PlaceOnLine(*this, aOut, found.iFrom, found.iTo, point, 1)) return KErrMapRead;

    CRoadNodes segment;
    if (GetLocationStreetSegment(aOut, segment, nullptr) != 0) return KErrMapRead;
    // A segment of one line ends at the two nodes of the location itself. A longer one runs from
    // the start node of its first entry to the far node of its last.
    int32_t ends[2] = {aOut.iNode.iId, aOut.iSecondNode.iId};
    if (segment.Count() >= 2) {
        if (segment[0] == KNoRoad || segment[segment.Count() - 1] == KNoRoad) return KErrMapRead;
        ends[0] = int32_t(segment[0] & 0x0FFFFFFFu);
        ends[1] = GetRoadEndNode(&segment[segment.Count() - 1]);
        if (ends[1] < 0) return KErrMapRead;
    }
    TNodeRec endNodes[2];
    if (!ReadNode(ends[0], &endNodes[0]) || !ReadNode(ends[1], &endNodes[1])) return KErrMapRead;
    // Nearer end first; on a tie the segment's first end stays first.
    int32_t order[2] = {0, 1};
    if (MapDistance(point, At(endNodes[1])) < MapDistance(point, At(endNodes[0]))) std::swap(order[0], order[1]);
    int32_t crossingAt = -1;
    for (const int32_t k : order) {
        const int32_t test = IsRealCrossing(*this, ends[k], aAdmitRoundabouts);
        if (test < 0) return KErrMapRead;
        if (test) {
            crossingAt = k;
            break;
        }
    }
    if (crossingAt < 0) return -1;
    const TNodeRec crossing = endNodes[crossingAt];

    // The neighbour: along the segment's line at the crossing's end.
    int32_t neighbour = ends[1 - crossingAt];
    // With the segment P to A, A to B, B to Q and the crossing at Q, the last entry starts at B,
    // so B is the neighbour. With the crossing at P, the first entry's far node A is.
    if (segment.Count() >= 2) {
        if (crossingAt == 0) {
            neighbour = GetRoadEndNode(&segment[0]);
        } else {
            neighbour = int32_t(segment[segment.Count() - 1] & 0x0FFFFFFFu);
        }
        if (neighbour < 0) return KErrMapRead;
    }
    TNodeRec other;
    if (!ReadNode(neighbour, &other)) return KErrMapRead;
    // Keeps the order PlaceOnLine uses, higher-numbered node first. A crossing 12 with neighbour
    // 40 is stored as the line from 40 to 12, so the crossing is at its end.
    const TNodeRec& high = crossing.iId > other.iId ? crossing : other;
    const TNodeRec& low = crossing.iId > other.iId ? other : crossing;
    TLineRec line;
    if (ReadLineToNode(&line, high, low.iId, ELineReadPlain) < 0) return KErrMapRead;
    ReleaseLineBuffers(line);
    int32_t segmentIndex = 0;
    if (crossing.iId < other.iId) {
        // The crossing lies at the line's end: its last shape segment.
        TLineRec shaped;
        if (ReadLineToNodeWithShape(&shaped, other, crossing.iId, ELineReadShapes) < 0) return KErrMapRead;
        segmentIndex = shaped.iCount;
        ReleaseLineBuffers(shaped);
    }
    // From here the location moves from the nearest point of the tapped line to the crossing, and
    // node pair, line and shape segment are replaced together so that they agree.
    aOut.iPoint = At(crossing);
    aOut.iNode = high;
    aOut.iSecondNode = low;
    aOut.iLine = line;
    aOut.iSegment = segmentIndex;

    TRect bounds;
    const int32_t collected = CollectCrossingLines(crossing.iId, bounds, aCrossingLines);
    if (collected != 0) return collected;
    aOut.iBounds = bounds;
    // The middle of the collected lines' extent takes the place of the tapped point: left 100 and
    // right 301 give 200.
    aOut.iEntered = TPoint(bounds.left + (bounds.right - bounds.left) / 2, bounds.top + (bounds.bottom - bounds.top) / 2);
    return 0;
}

// Returns the distance to the chosen line, or -1 when no candidate qualifies, as with an empty
// list. The location is put at the start node of that line, not at the point nearest to aPoint.
int32_t CData::PickNearestLineOfSet(const TPoint& aPoint, int32_t aLimit, const CRoadNodes& aCandidates, TLocation& aOut,
                                    int16_t* aHeading, int32_t aReportBlocked) {
    const TPoint point = aPoint;
    int32_t bestAll = INT32_MAX, best = INT32_MAX, chosen = -1;
    for (int32_t i = 0; i < aCandidates.Count(); ++i) {
        TLineRec line;
        if (ReadLineByRef(&aCandidates[i], &line, ELineReadPlain) < 0) return KErrMapRead;
        const int32_t shortConnector = IsShortConnector(*this, line);
        if (shortConnector < 0) return KErrMapRead;
        if (shortConnector) continue;
        const int32_t distance = DistanceToLine(point, line);
        if (distance < 0) return KErrMapRead;
        // Taken before the direction test, so bestAll also counts lines on which the start node
        // cannot be reached and is never greater than best.
        bestAll = std::min(bestAll, distance);
        // Its start node can be reached on it.
        if (CanArriveOn(line) && distance < best) {
            best = distance;
            chosen = i;
        }
    }
    if (chosen < 0) return -1;
    const TRoadID ref = aCandidates[chosen];
    TNodeRec start, far;
    if (!ReadNode(int32_t(ref & 0x0FFFFFFFu), &start) || !ReadRoadEndNode(&far, &ref)) return KErrMapRead;
    if (!PlaceOnLine(*this, aOut, start.iId, far.iId, At(start), 1)) return KErrMapRead;
    if (aHeading) {
        int16_t atFar = 0, atStart = 0;
        if (GetLineEndAngles(far, start, &atFar, &atStart) == KNoRoad) return KErrMapRead;
        *aHeading = atStart;
    }
    // With a limit of 50, a line at 10 that cannot be used and a usable one at 30 give -27. If the
    // usable one is at 5, both minima are 5 and the result is 5. aOut and the heading are already
    // filled in either case.
    if (aReportBlocked && bestAll < aLimit && bestAll < best) return -27;
    return best;
}

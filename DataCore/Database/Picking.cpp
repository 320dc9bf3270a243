// Picking on the map: the street segment under a tap, the crossing nearest
// to it and the road on which a crossing is approached; and the extents the
// screens centre and zoom on.
#include <algorithm>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/LineShape.h"
#include "DataCore/Database/Lines.h"
#include "DataCore/Database/Location.h"
#include "DataCore/Database/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"

namespace {

constexpr int32_t KMaxSegmentNodes = 64;  // nodes visited by one street-segment walk, both directions together

} // namespace

// Both end nodes and the line's shape must read before aOut is written, so a failed call leaves
// the caller's rectangle as it was.
int32_t CData::GetLineShapeBounds(int32_t aNodeA, int32_t aNodeB, TRect& aOut) {
    TNodeRec a, b;
    if (!ReadNode(aNodeA, &a) || !ReadNode(aNodeB, &b)) return KErrGeneral;
    TLineShape shape(*this);
    if (!shape.Read(a, b)) return KErrGeneral;
    aOut = PolylineBounds(shape.iPoints, shape.iCount);
    return 0;
}

int32_t CData::GetRoadListBounds(TRect& aOut, const CRoadNodes& aList) {
    // The extent starts with left beyond right, which is how the test after the loop tells that no
    // node could be read. Such a list still returns 0, with aOut left empty.
    aOut = EmptyExtent();
    int32_t last = -1;
    TNodeRec node;
    for (const TRoadID ref : aList) {
        if (ref == KNoRoad) continue;
        // The low 28 bits are the node and the top four the line at it: 0x30000005 refers to node
        // 5 with line value 3.
        const int32_t id = int32_t(ref & 0x0FFFFFFFu);
        if (id != last) {
            // The remembered id is dropped before the read, because a failed read may leave node
            // unusable. A following reference to the same node then tries again instead of
            // extending by stale coordinates.
            last = -1;
            if (!ReadNode(id, &node)) continue;
            last = id;
        }
        ExtendRect(aOut, node.iX, node.iY);
        // With 15 in the top bits only the node itself counts, and no far end is looked up.
        if ((ref >> 28) == 15) continue;
        TNodeRec far;
        if (ReadRoadEndNode(&far, &ref)) ExtendRect(aOut, far.iX, far.iY);
    }
    if (aOut.left <= aOut.right) WidenEmptyRect(aOut);
    return 0;
}

// Starts with the line A to B, then walks outward from A and from B while exactly one way leads
// on. With X beyond A and Y beyond B the list gains X-A, A-B, B-Y, after whatever it held before.
// On an error the entries added so far stay in aList.
int32_t CData::WalkStreetSegment(int32_t aNodeA, int32_t aNodeB, CRoadNodes& aList, TRect* aBounds,
                                 int32_t aIgnoreNames) {
    if (aBounds && GetLineShapeBounds(aNodeA, aNodeB, *aBounds) != 0) return KErrGeneral;
    const int32_t start = aList.Count();
    const int32_t atA = FindLineIndexAtNode(aNodeA, aNodeB);
    if (atA == KErrGeneral) return KErrGeneral;
    // Negative results other than KErrGeneral do not stop the walk; the line is then listed as
    // KNoRoad, which GetRoadListBounds skips.
    aList.Append(atA >= 0 ? MakeRoadID(aNodeA, atA) : KNoRoad);

    // Both directions share this list. If the walk from A goes round a ring and reaches B, the
    // walk from B ends at once. A full list also ends the walk, without an error.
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
            if (n < 0) return KErrGeneral;
            int32_t back = -1, other = -1, others = 0;
            for (int32_t i = 0; i < n; ++i) {
                if (lines[i].iTo == previous) {
                    back = i;
                } else if (IsDrivableLine(lines[i])) {
                    other = i;
                    ++others;
                }
            }
            // No other drivable line means a dead end, two or more mean a junction. The line
            // walked in on is not counted, nor are lines that fail IsDrivableLine.
            if (others != 1) break;
            if (!aIgnoreNames && back >= 0 && GetLineNameId(lines[back]) != GetLineNameId(lines[other])) break;
            const int32_t far = lines[other].iTo;
            if (sideA) {
                // Counted from its far node, so that the list runs in driving order.
                const int32_t index = FindLineIndexAtNode(far, current);
                if (index == KErrGeneral) return KErrGeneral;
                // Inserting at start, not at 0, keeps the caller's earlier entries in front, and
                // each farther line lands before the nearer ones.
                aList.InsertAt(start, index >= 0 ? MakeRoadID(far, index) : KNoRoad);
            } else {
                aList.Append(MakeRoadID(current, other));
            }
            if (aBounds) {
                TRect piece;
                if (GetLineShapeBounds(current, far, piece) != 0) return KErrGeneral;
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

// Returns -6 with aList untouched when the location is on no line. Otherwise the old list is
// dropped and the walk runs through changes of street name.
int32_t CData::GetLocationStreetSegment(const TLocation& aLocation, CRoadNodes& aList, TRect* aBounds) {
    if (!aLocation.IsOnLine()) return -6;
    aList.Reset();
    const TLineRec& line = aLocation.iLine;
    return WalkStreetSegment(line.iFrom, line.iTo, aList, aBounds, 1);
}

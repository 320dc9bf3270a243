// Small tests on line records and node lists that the road-graph queries
// (picking, selections, road lists, crossing paths, roundabouts) share.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class CData;

// Lines of road class 11 and above are never walked or counted.
constexpr int32_t KMaxDrivableClass = 10;
// A connector chain at least this long (metres) is a road of its own.
constexpr int32_t KShortConnectorLength = 70;

inline int32_t RoadClassOf(const TLineRec& aLine) { return aLine.iClass & 0xF; }
inline int32_t FormOfWayOf(const TLineRec& aLine) { return aLine.iClass >> 4; }
inline bool IsDrivableLine(const TLineRec& aLine) { return RoadClassOf(aLine) <= KMaxDrivableClass; }
// Direction bits seen from the record's own node: 0x08 it cannot be driven
// towards that node, 0x10 not away from it, both closed.
inline bool IsClosedLine(const TLineRec& aLine) { return (aLine.iFlags & 0x18) == 0x18; }
inline bool CanLeaveOn(const TLineRec& aLine) { return (aLine.iFlags & 0x10) == 0; }
inline bool CanArriveOn(const TLineRec& aLine) { return (aLine.iFlags & 0x08) == 0; }

// 1 when the line is a connector (IsConnectorLine with its length rule)
// whose chain is shorter than KShortConnectorLength; 0; -9000 on a read failure.
int32_t IsShortConnector(CData& aData, const TLineRec& aLine);

// Reads a node and its lines (plain read type): the line count, or -9000.
int32_t ReadNodeAndLines(CData& aData, int32_t aNode, TNodeRec& aRec, TLineRec (&aLines)[KMaxNodeLines]);

// The rectangle around a polyline, never empty.
TRect PolylineBounds(const TPoint* aPoints, int32_t aCount);

// Grows a rectangle to hold a point.
inline void ExtendRect(TRect& aRect, int32_t aX, int32_t aY) {
    if (aX < aRect.left) aRect.left = aX;
    if (aX > aRect.right) aRect.right = aX;
    if (aY < aRect.top) aRect.top = aY;
    if (aY > aRect.bottom) aRect.bottom = aY;
}
// A rectangle is never empty: a zero width or height grows by one unit.
inline void WidenEmptyRect(TRect& aRect) {
    if (aRect.right == aRect.left) ++aRect.right;
    if (aRect.bottom == aRect.top) ++aRect.bottom;
}
// The start value of a rectangle that points extend.
inline TRect EmptyExtent() { return TRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN); }

// MGuidanceMap: what guidance reads of the open map. Junction analysis walks
// the lines of a node (their class bytes, flag words, lengths and name ids),
// the restriction entries by which a line may not be entered, the headings
// of lines at their ends and over a distance, line shapes (alone, continued
// along the road, or compared side by side), the map's connector and short
// branch tests, and the region of a point. Implemented by CData
// (GuidanceMap.cpp); tests run it on compiled and drawn maps.
//
// Headings are whole degrees 0..359 clockwise from north, KGuidanceNoHeading
// where a line's shape gives none. Every reading failure is -9000.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/RoadId.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

constexpr int16_t KGuidanceNoHeading = 0x7FFF;

class MGuidanceMap {
public:
    virtual ~MGuidanceMap() = default;

    // ---- Nodes and lines
    // The node, or null when it cannot be read.
    virtual TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut) = 0;
    // The lines leaving the node in the map's order (every road class), at
    // most aCapacity: their number, or -9000.
    virtual int32_t ReadLinesAtNode(const TNodeRec& aNode, TLineRec* aOut, int32_t aCapacity) = 0;
    // The index at the node of its line to aOtherNode, with that line in
    // aOut (may be null): -1 when there is none, -9000 on a read failure.
    virtual int32_t FindLineIndexToNode(TLineRec* aOut, const TNodeRec& aNode, int32_t aOtherNode) = 0;
    // The restriction entries of the line from aNode to aOtherNode as read
    // at aNode: 32-bit words of 4-bit digits from the lowest up, each a line
    // index + 1, a digit 0 ending the entry; walked backwards from aNode
    // they name the ways by which the line may not be entered at its other
    // end. Their number (0 none, at most aCapacity kept), -1 when there is
    // no such line, -9000 on a read failure.
    virtual int32_t ReadRestrictionEntries(const TNodeRec& aNode, int32_t aOtherNode, uint32_t* aOut,
                                           int32_t aCapacity) = 0;
    // Brings a line record up to date with the map corrections: 0, -9000.
    virtual int32_t ApplyLinePatch(TLineRec& aLine) = 0;
    // The flag word after the map corrections: 0x08 and 0x10 the direction
    // field as seen from the record's own node (0x08 one-way away from it,
    // 0x10 one-way towards it, 0x18 closed), 0x100 fork mark, 0x400 the
    // line flag of the fork tests.
    virtual uint32_t GetLineFlags(TLineRec& aLine) = 0;
    // 1 when the line may be driven both ways: neither direction bit of its
    // corrected flag word is set.
    int32_t IsTwoWayLine(TLineRec& aLine) { return (GetLineFlags(aLine) & 0x18) == 0 ? 1 : 0; }
    // The street-name number of the line, -1 when it has none.
    virtual int32_t GetLineNameId(TLineRec& aLine) = 0;
    // 1 when the line only links roads inside a junction, 0 an ordinary
    // road, -9000.
    virtual int32_t IsConnectorLine(const TLineRec& aLine) = 0;
    // 1 when the line has form 1, 2 or 3, or when its road followed onwards
    // (same class byte, over nodes of at most three lines) reaches a node of
    // more than three lines or ends within 200 m; 0 otherwise.
    virtual int32_t IsShortLinkRoad(const TLineRec& aLine) = 0;
    // The gap in metres within which two carriageways of a road class count
    // as one road: 40 for classes 3 and 4, 30 for 5 and 6, 20 for 7 and 8, 50
    // for the others.
    virtual int32_t RoadClassLimit(int32_t aRoadClass) const = 0;

    // ---- Headings
    // The headings of the line between two nodes at its two ends, each
    // pointing along the line: at a away from a, at b in the direction a to
    // b. The line's road id, KNoRoad when the nodes are not joined.
    virtual TRoadID GetLineEndAngles(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAtA, int16_t* aAtB) = 0;
    // The heading of the line a to b over its first aLength metres; when the
    // whole line is shorter than half of that and exactly one line goes on
    // from b (not back to a, not one-way towards b), that line's heading at
    // b, and the result names it (b's node and its index there). Otherwise
    // the line's own road id; KNoRoad when the nodes are not joined.
    virtual TRoadID GetLineHeadingAhead(const TNodeRec& aA, const TNodeRec& aB, int16_t* aHeading,
                                        int32_t aLength) = 0;
    // The heading of a line over its first aLength metres, continued over
    // the lines that follow it; KGuidanceNoHeading on failure.
    virtual int16_t GetLineStartAngle(const TLineRec& aLine, int32_t aLength) = 0;

    // ---- Shapes (buffers given back with ReleaseShape)
    // The shape of the line between two nodes, in order from a: the number
    // of points (at least 2) in *aOut, or -9000 (nothing to release).
    virtual int32_t ReadLineShape(const TNodeRec& aA, const TNodeRec& aB, TPoint** aOut) = 0;
    // The line's shape continued over the following lines of its road until
    // more than aMinLength metres are covered: the count, -4 or -9000.
    virtual int32_t GetShapeAlongLines(const TLineRec& aLine, int32_t aMinLength, TPoint** aOut) = 0;
    virtual void ReleaseShape(TPoint* aPoints) = 0;
    // 1 when the two shapes (each starting at its line's first node) run
    // side by side, their directions within 15 degrees, no farther apart
    // than aLimit metres, with their shared heading; 0 otherwise (also when
    // a shape is one repeated point).
    virtual int32_t CompareLineShapes(const TLineRec& aA, const TPoint* aShapeA, int32_t aCountA, const TLineRec& aB,
                                      const TPoint* aShapeB, int32_t aCountB, int32_t aLimit, int32_t* aHeading) = 0;
    // CompareLineShapes of the two lines' shapes over at least 70 m each;
    // -9000 when a node or shape cannot be read.
    virtual int32_t GetAngleBetweenLines(const TLineRec& aA, const TLineRec& aB, int32_t aLimit,
                                         int32_t* aHeading) = 0;
    // Metres from the point to the nearest point of the line's shape, walked
    // from the shape's first point while the distance decreases, with that
    // point in aOut (may be null); -9000.
    virtual int32_t NearestShapePoint(const TLineRec& aLine, const TPoint& aPoint, TPoint* aOut) = 0;
    // The projection of the point on the line between two nodes (its shape
    // read from aNodeA): the distance, with the projected point and the index
    // of the shape segment it falls on; -9000.
    virtual int32_t ProjectOnLineByIds(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aOut,
                                       int32_t* aSegment) = 0;

    // ---- The map as a whole
    // Region code of a point: 0 other, 1 British Isles, 2 USA, 3 Canada, 4
    // Mexico, 5 South America, 6 Australia, 7 New Zealand, 8 South-East
    // Asia, 9 Taiwan, 10 southern Africa, 11 China.
    virtual int32_t GetRegionOfPoint(const TPoint& aPoint) const = 0;
    virtual int32_t IsNorthAmericanMap() const = 0;
    virtual int32_t IsEuropeMap() const = 0;
    // The map's reference point, and whether a point lies in Taiwan.
    virtual TPoint MapCentre() const = 0;
    virtual int32_t IsInTaiwan(const TPoint& aPoint) const = 0;
    // 1 when the map carries signpost data.
    virtual int32_t HasSignposts() const = 0;
};

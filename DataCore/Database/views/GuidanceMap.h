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
#include <string>

#include "DataCore/Database/records/RoadId.h"
#include "DataCore/Database/spatial/PlacesAhead.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

constexpr int16_t KGuidanceNoHeading = 0x7FFF;

// ---- Lanes of a line, as lane guidance reads them
//
// Lane arrow bits (a lane's arrows, its recommended arrows, a connection's
// arrows): 1 straight on; to the right in increasing turn angle 2, 4, 8, 16
// (16 the U-turn to the right); to the left 32, 64, 128, 256 (256 the
// U-turn to the left).
constexpr int32_t KMaxLanes = 64;
constexpr int32_t KMaxLaneConnections = 16;
constexpr int32_t KMaxLanePath = 16;

// One way a lane goes on through the junction at one end of its line.
struct TLaneConnection {
    // Byte s: the index of the line to take at the s-th node after the
    // junction, in the order in which the map lists the lines of that node.
    uint8_t iPath[KMaxLanePath];
    uint8_t iPathLength;  // 0 to 16
    // The end of the line the connection belongs to: 0 the end with the
    // greater node id, 1 the other.
    uint32_t iDirection;
    uint32_t iArrows;
};

// One lane of a line. As the map gives it: iDirection 0 for a lane driven
// away from the line's end with the greater node id, 1 for one driven
// towards it, 2 and up other kinds, -1 no lane; lanes in the order in which
// they lie across the road seen towards the end with the greater id, left
// to right; the two junction-view ids on the first lane only (-1 none).
struct TLaneInfo {
    int32_t iDirection;
    int32_t iDivider;       // marking between this lane and the next to its right; -1 for the last
    uint32_t iArrows;       // the union of the connections' arrows
    uint32_t iRecommended;  // arrows of the connections that follow the route
    TLaneConnection iConnections[KMaxLaneConnections];
    int16_t iJunctionView[2];
    uint8_t iConnectionCount;
};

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
    // of points (at least 2) in *aOut, or -4 or -9000 (nothing to release).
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

    // ---- What the instruction generator reads beside the junction arms
    virtual int32_t IsLeftHandTraffic(const TPoint& aPoint) const = 0;
    virtual int32_t IsInChina(const TPoint& aPoint) const = 0;
    virtual int32_t IsPointInUsa(const TPoint& aPoint) const = 0;
    virtual int32_t IsPointInCanada(const TPoint& aPoint) const = 0;
    virtual int32_t IsChinaMap() const = 0;
    virtual int32_t IsAustraliaMap() const = 0;
    // The map's kind (mapinfo.dat), and whether it declares a feature bit of
    // its map information (0x20000: the main road is not told by its name).
    virtual int32_t MapKind() const = 0;
    virtual int32_t HasMapFeature(uint32_t aBit) const = 0;
    // 1 when the map corrections changed the node (a crossing made into a
    // roundabout), 0 otherwise or without corrections.
    virtual int32_t IsPatchedNode(int32_t aNodeId) = 0;
    // The line's road text as route nodes carry it: its road number and its
    // street name joined by a blank (either may be missing); 0, or -9000.
    virtual int32_t GetLineStreetName(TLineRec& aLine, std::string& aOut) = 0;
    // 1 when two road texts name the same road after normalisation (mode
    // flags: 1 a trailing part in parentheses does not count, 2 ordinals and
    // road-type words normalised), 0 when not, -4 when memory runs out.
    virtual int32_t RoadTextsMatch(const char* aA, const char* aB, int32_t aRegion, int32_t aMode) = 0;
    // 1 when the first 70 m of the two lines (from their first nodes) run
    // side by side: the end of the shorter lies nearer to the other line
    // than two thirds of the distance between their first nodes, and their
    // headings there differ by less than 30 degrees; 0 otherwise; -9000.
    virtual int32_t LinesSideBySide(const TLineRec& aA, const TLineRec& aB) = 0;
    // Appends the line's shape points after its first to aPoints (room for
    // 256) while fewer than 256 are held and the collected length is below
    // aLimit metres: the collected length, or -9000.
    virtual int32_t CollectShapePoints(const TLineRec& aLine, int32_t aLimit, TPoint* aPoints, int32_t* aCount) = 0;
    // The end heading of the last line of the first kind-3 path attribute of
    // the line from aNode to aOtherNode, followed over the lines it names;
    // KGuidanceNoHeading when it has none, -9000 on a read failure.
    virtual int32_t FollowPathAttribute(const TNodeRec& aNode, int32_t aOtherNode) = 0;
    // The city nearest the point (classes 4 to 12), within aBounds when
    // given; with aBySize a city counts as nearer by its place radius. 1
    // with the city's node, 0 when there is none.
    virtual int32_t FindNearestCity(const TPoint& aPoint, const TRect* aBounds, TNodeRec* aOut, int32_t aBySize) = 0;
    // The display name of a city node; 0, or -9000.
    virtual int32_t GetRoadDisplayName(const TNodeRec& aNode, std::string& aOut) = 0;

    // ---- What lane guidance and the junction view read
    // The lanes of the line between aNode and aOtherNode, read at aNode
    // (where the map stores it: the end with the greater id), with the line
    // in aOut: their number (0 when the line has none, at most KMaxLanes;
    // aTable has room for KMaxLanes), -1 when no such line is stored at
    // aNode, -9000 on a read failure.
    virtual int32_t ReadLaneInfo(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut, TLaneInfo* aTable) = 0;
    // The places (city nodes) within aRadius metres of the point whose
    // bearing lies within aHalfAngle degrees either side of aHeading,
    // nearest first: 0, or -4.
    virtual int32_t FindCitiesAhead(const TPoint& aPoint, int32_t aHeading, int32_t aRadius, int32_t aHalfAngle,
                                    CSimpleArray<TAreaCityInfo>& aOut) = 0;
    // The share of the rectangle that each kind of area face covers
    // (kinds 1 to 6, water, merged into 1), largest first: 0, or -4.
    virtual int32_t GetAreaFaceShares(const TRect& aBox, CSimpleArray<TAreaFaceInfo>& aOut) = 0;
};

// The radius in metres within which a route passes a city of class 4 to 12.
int32_t CityPlaceRadius(int32_t aCityClass);

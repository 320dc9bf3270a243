// MRoadMatcher: what positioning and tracking see of the open map. The
// positioning pipeline needs only the map's place (whether its centre lies in
// China, where the receiver's coordinates may need an offset) and the
// refresh of the time-dependent road speeds. The map matcher reads nodes,
// the lines leaving them, their shapes and flags, the lines in a rectangle,
// street names and speeds; the position tracker turns a position into a
// place on the map and names it. Implemented by CData (RoadMatcher.cpp).
//
// Several operations have the same signature as the road graph's
// (MRoadGraph): the one implementation in CData answers both views.
#pragma once
#include <cstdint>

#include "DataCore/Database/records/RoadId.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class TLocation;
class Tdes;

class MRoadMatcher {
public:
    virtual ~MRoadMatcher() = default;
    // The centre of the map's bounding rectangle (1/100,000 degree).
    virtual TPoint MapCentre() const = 0;
    // 1 when the point lies in China on a map of China.
    virtual int32_t IsInChina(const TPoint& aPoint) const = 0;
    // The line-speed settings re-read their time-dependent inputs.
    virtual void RefreshTimeDependentSpeeds() = 0;

    // ---- The map as a whole
    // False once the map is closed: every read then finds nothing.
    virtual bool IsOpen() const = 0;
    // The map kind (1 to 7, 10); kind 3 takes the matcher's looser thresholds.
    virtual int32_t MapKind() const = 0;

    // ---- Nodes and lines
    // The node, or null when the id is beyond the map or cannot be read.
    virtual TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut) = 0;
    // The node's lines in line-index order (at most aCapacity): their
    // number, or a negative code.
    virtual int32_t ReadNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut,
                                  int32_t aCapacity) = 0;
    // Line aIndex of the node (plain record): 0, or a negative code.
    virtual int32_t MatchReadLineAt(const TNodeRec& aNode, int32_t aIndex, TLineRec& aOut) = 0;
    // The node's line to aOtherNode (plain record): its index at the node,
    // negative when there is none or it cannot be read.
    virtual int32_t MatchReadLineTo(const TNodeRec& aNode, int32_t aOtherNode, TLineRec& aOut) = 0;
    // The points of the line from node aFrom to node aTo, both nodes
    // included (at most aCapacity): their number, KErrMapRead when the
    // nodes are not joined or the shape cannot be read.
    virtual int32_t MatchLineShape(const TNodeRec& aFrom, const TNodeRec& aTo, TPoint* aOut, int32_t aCapacity) = 0;
    // The flag word with the map corrections applied on first use (the
    // direction field 0x18).
    virtual uint32_t GetLineFlags(TLineRec& aLine) = 0;
    // Gives back the shape and attribute buffers of a line record.
    virtual void ReleaseLineBuffers(TLineRec& aLine) = 0;
    // 1 when the line only connects roads; 0; KErrMapRead.
    virtual int32_t IsConnectorLine(const TLineRec& aLine) = 0;
    // 1 when the line runs under the ground (a tunnel: a point between its
    // ends below the ground, or both ends): where a receiver is expected to
    // lose the sky. 0 otherwise, also when it cannot be read.
    virtual int32_t IsLineUnderground(const TLineRec& aLine) = 0;
    // 1 when bit 0 or bit 1 of the line's extra byte is set.
    virtual int32_t HasLineMarkBits(const TLineRec& aLine) = 0;

    // ---- Lines in an area
    // The roads of the lines in the rectangle at every detail level, each
    // line once, seen from the node the scan met it at (at most aCapacity):
    // their number, -4 without memory, KErrMapRead for a corrupt index.
    virtual int32_t MatchLinesInArea(const TRect& aArea, TRoadID* aOut, int32_t aCapacity) = 0;
    // 1 when a drivable line lies within about 500 m of the point.
    virtual int32_t HasRoadNear(const TPoint& aPoint) = 0;

    // ---- Speeds
    // The map's speed of the line now, km/h (0 possible).
    virtual int32_t MatchLineSpeed(TLineRec& aLine) = 0;
    // The line's own speed-profile value, 0 when none.
    virtual int32_t MatchLineProfileValue(TLineRec& aLine) = 0;

    // ---- Names and places
    // The street name of the line as shown (UTF-16 text): its length, 0
    // none, negative when unreadable.
    virtual int32_t MatchLineStreetName(TLineRec& aLine, Tdes& aOut) = 0;
    // The place name the map gives the node: its length, 0 none, negative
    // when unreadable.
    virtual int32_t NodePlaceName(int32_t aNode, Tdes& aOut) = 0;
    // The display name of the city nearest the point (by size): its length,
    // 0 none, negative when unreadable.
    virtual int32_t NearestCityName(const TPoint& aPoint, Tdes& aOut) = 0;
    // Ties a fresh location to the nearest node or line of the point
    // (origin code aOrigin, no name): 1 when attached, else 0 with a plain
    // position location.
    virtual int32_t SnapLocation(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin) = 0;

    // ---- What the tracker's look-ahead and warnings read
    // Region code of a point (0 other, 1 British Isles, 2 USA, 3 Canada, ...,
    // 6 Australia, 9 Taiwan, 11 China) and the tests the look-ahead makes.
    virtual int32_t GetRegionOfPoint(const TPoint& aPoint) const = 0;
    virtual int32_t IsInTaiwan(const TPoint& aPoint) const = 0;
    virtual int32_t IsPointInUsa(const TPoint& aPoint) const = 0;
    virtual int32_t IsLeftHandTraffic(const TPoint& aPoint) const = 0;
    virtual int32_t IsTaiwanMap() const = 0;
    virtual int32_t IsChinaMap() const = 0;
    virtual int32_t IsAustraliaMap() const = 0;
    // 1 when the map carries signpost data.
    virtual int32_t HasSignposts() const = 0;
    // 1 when the two lines' shapes run side by side (directions within 15
    // degrees, no farther apart than aLimit metres), with their heading; 0
    // otherwise; -9000 when a node or shape cannot be read.
    virtual int32_t GetAngleBetweenLines(const TLineRec& aA, const TLineRec& aB, int32_t aLimit,
                                         int32_t* aHeading) = 0;
};

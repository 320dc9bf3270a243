// MRoadGraph: what the route search and the avoid list see of the open map.
// The search walks the node and line graph (a node's lines in line-index
// order, the far end of a road, a line's flags after the map corrections),
// costs lines by the map's speeds at a time of day, marks nodes and lines in
// rectangles through area scans, and takes its large arrays from the map's
// block pool. The avoid list needs the graph part and the area scans.
// Implemented by CData (RoadGraph.cpp); tests run it on compiled and drawn
// maps.
#pragma once
#include <cstdint>
#include <string>

#include "DataCore/Database/records/RoadId.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/stream/MapRecords.h"

class CAreaResolver;
class CLineSpeedSettings;
class CMemBlockPool;
class MRouteSpeedSettings;

class MRoadGraph {
public:
    virtual ~MRoadGraph() = default;

    // ---- The map as a whole
    virtual bool IsOpen() const = 0;
    // Node ids run from 0 to NodeCount() - 1 (the search's bit sets are
    // sized by it).
    virtual uint32_t NodeCount() const = 0;
    // The most detailed road level the map carries (the top level of its
    // area scans), -1 when it has none.
    virtual int32_t MaxNodeLevel() const = 0;
    // The map kind (1 to 7, 10); kind 3 takes looser thresholds.
    virtual int32_t MapKind() const = 0;
    // 1 when the map is a map of Europe; of North America.
    virtual int32_t IsEuropeMap() const = 0;
    virtual int32_t IsNorthAmericanMap() const = 0;
    virtual int32_t IsTaiwanMap() const = 0;
    // The map format's version number (the search's level radii and its
    // relaxation take larger figures from newer formats).
    virtual int32_t MapVersion() const = 0;
    // The rectangle the map covers.
    virtual TRect MapBounds() const = 0;
    // 1 where traffic keeps to the left at the point.
    virtual int32_t IsLeftHandTraffic(const TPoint& aPoint) const = 0;

    // ---- Nodes and lines
    // The node, or null when the id is beyond the map or cannot be read.
    virtual TNodeRec* ReadNode(int32_t aId, TNodeRec* aOut) = 0;
    // The node's lines in line-index order (at most aCapacity): their
    // number, or a negative code.
    virtual int32_t ReadNodeLines(const TNodeRec& aNode, uint32_t aReadType, TLineRec* aOut,
                                  int32_t aCapacity) = 0;
    // The index at node a of its line to node b, negative when none.
    virtual int32_t FindLineIndexAtNode(int32_t aNodeA, int32_t aNodeB) = 0;
    // The far node of a road, -1 when unknown, KErrMapRead when unreadable.
    virtual int32_t GetRoadEndNode(const TRoadID* aRoad) = 0;
    // The flag word with the map corrections applied on first use.
    virtual uint32_t GetLineFlags(TLineRec& aLine) = 0;
    // 1 when the line may only be driven towards its own node (the one-way
    // field exactly 0x10) at aTime (seconds since 1970). The map stores no
    // one-way that changes over the day: the fixed field answers.
    virtual int32_t IsLineOneWayAt(TLineRec& aLine, int32_t aTime) {
        (void)aTime;
        return (GetLineFlags(aLine) & 0x18) == 0x10;
    }
    // Gives back the shape and attribute buffers of a line record.
    virtual void ReleaseLineBuffers(TLineRec& aLine) = 0;
    // 1 when the line only connects roads (a link between carriageways, a
    // short piece of a junction), by the map's own rule; 0; KErrMapRead.
    virtual int32_t IsConnectorLine(const TLineRec& aLine) = 0;
    // Metres driven from the road nearest aPosition to the line between
    // aNodeA and aNodeB (the shortest way over lines open in their
    // direction); -1 when no road lies near the position or the line is not
    // reached within aLimit metres, KErrMapRead when the map cannot be read.
    virtual int32_t AlongLineDistance(const TPoint& aPosition, int32_t aNodeA, int32_t aNodeB, int32_t aLimit) = 0;
    // The point of the line between aNodeA and aNodeB nearest aPoint, along
    // the line's shape: the metres from aPoint to it (or a negative map
    // code), the point, the index of the shape's piece it lies on, and the
    // metres along the shape from a to it and from it to b (each may be
    // null). A graph without shapes has straight lines between its nodes.
    virtual int32_t ProjectOnLine(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TPoint* aNearest,
                                  int32_t* aPieceIndex, int32_t* aFromA, int32_t* aToB);
    // The name a road is shown by: its street name with its road number, as
    // the map gives them (UTF-8). The length in bytes, 0 none, negative when
    // unreadable.
    virtual int32_t RoadDisplayName(TLineRec& /*aLine*/, std::string& aOut) {
        aOut.clear();
        return 0;
    }

    // ---- Speeds and travel times
    // The map's speed of the line in km/h at aTime (seconds since 1970, -1
    // for now), with the slow roads of the settings (or null) and capped by
    // the vehicle's top speed when aCap is set.
    virtual uint8_t GetLineSpeed(TLineRec& aLine, const MRouteSpeedSettings* aSettings, int32_t aCap,
                                 int32_t aTime) = 0;
    // The speed a route search starts a line's price from: the line's time
    // profile at aTime (-1: a search without departure time, which leaves
    // the profiles alone), its own speed bytes, its speed-profile id or its
    // class and form, uncapped. Sets the line's from-profile mark when the
    // speed came from the line itself (its time profile or speed bytes).
    virtual uint8_t GetLineBaseSpeed(TLineRec& aLine, int32_t aTime) { return GetLineSpeed(aLine, nullptr, 0, aTime); }
    // The map's own speed figures in km/h, each 0 when the map has none.
    struct TSpeedFigures {
        int32_t iMaxRoad = 0;
        int32_t iMaxClass0 = 0;
        int32_t iAverage = 0;
    };
    virtual TSpeedFigures SpeedFigures() const { return TSpeedFigures(); }
    // Hundredths of a second to travel the whole line.
    virtual int32_t GetLineTravelTime(int32_t aTime, const MRouteSpeedSettings* aSource, TLineRec& aLine) = 0;
    // The speed profile the map holds (its top speeds and class speeds).
    virtual CLineSpeedSettings& LineSpeedSettings() = 0;

    // ---- Area scans: nodes and lines in a rectangle over a range of levels
    // A resolver made for this map, owned by the caller; null without memory.
    virtual CAreaResolver* NewAreaResolver() = 0;
    // 0, or KErrMapRead when the cell index is corrupt.
    virtual int32_t BeginAreaScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel,
                                  CAreaResolver& aResolver) = 0;
    virtual int32_t BeginNodeScan(const TRect& aArea, int32_t aMinLevel, int32_t aMaxLevel,
                                  CAreaResolver& aResolver) = 0;
    // The next node, null at the end.
    virtual TNodeRec* NextNodeInArea(CAreaResolver& aResolver) = 0;
    // The next line with the positions of its ends in aSegment (x, y, x, y)
    // and its road id in the resolver; null at the end.
    virtual TLineRec* NextLineInArea(int32_t* aSegment, CAreaResolver& aResolver, int32_t aReadType) = 0;

    // ---- Memory: the map's caches and the search share the block pool
    virtual CMemBlockPool* BlockPool() const = 0;
    virtual void ShrinkCaches() = 0;
    // The block caches a route search sizes before it runs: the map's node
    // and line caches (ECacheNodes, ECacheLines) and the correction index's
    // (ECacheCorrections). Their capacity in units of 1 KB, -1 when the map
    // has no such cache.
    enum TCache { ECacheNodes = 0, ECacheLines = 1, ECacheCorrections = 2 };
    virtual int32_t CacheUnits(int32_t aCache) const {
        (void)aCache;
        return -1;
    }
    // Lets the cache grow to aUnits (until the caches are shrunk again).
    virtual void GrowCache(int32_t aCache, int32_t aUnits) {
        (void)aCache;
        (void)aUnits;
    }
};

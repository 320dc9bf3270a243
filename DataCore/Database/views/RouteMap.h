// MRouteMap: what a planned route reads of the open map beyond the road
// graph: whole line records of a chosen read type, the shape and the end
// headings of a line, connector lines, the texts a route shows (street names,
// road numbers, the names of signpost entries), the region and driving side
// of a point, and the map's own switches for crossing delays and road
// numbers. Texts are given as UTF-8. Implemented by CData (RouteMap.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "DataCore/Database/views/RoadGraph.h"

class MRouteMap {
public:
    virtual ~MRouteMap() = default;

    virtual MRoadGraph& Graph() = 0;
    // The line of aNode towards aOtherNode with the read type's data (plain,
    // turn codes, junction groups): its index at aNode, negative when there
    // is no such line, -9000 when the map cannot be read.
    virtual int32_t ReadLineTo(TLineRec& aOut, const TNodeRec& aNode, int32_t aOtherNode, uint32_t aReadType) = 0;
    // Gives back the data buffers of a line read by ReadLineTo.
    virtual void ReleaseLine(TLineRec& aLine) = 0;
    // The shape of the line from node a to node b, both nodes included, at
    // most aCapacity points: the count, or a negative code.
    virtual int32_t ReadShape(const TNodeRec& aA, const TNodeRec& aB, TPoint* aOut, int32_t aCapacity) = 0;
    // Headings (whole degrees, 0x7FFF none) of the line at a leaving towards
    // b and arriving at b; the line's road id, KNoRoad when not joined.
    virtual TRoadID LineEndHeadings(const TNodeRec& aA, const TNodeRec& aB, int16_t* aAtA, int16_t* aAtB) = 0;
    // 1 for a line that only links roads, 0 an ordinary road, -9000.
    virtual int32_t IsLinkLine(const TLineRec& aLine) = 0;
    // Whether two lines leaving the same node, or near each other, run side
    // by side as the two halves of one road: their shapes (over 70 m each
    // at least) no farther apart than aGap metres and their directions
    // within 15 degrees: 1, 0, or -9000.
    virtual int32_t LinesRunTogether(const TLineRec& aA, const TLineRec& aB, int32_t aGap) = 0;
    // The gap in metres within which two carriageways of a road class count
    // as one road.
    virtual int32_t CarriagewayGap(int32_t aRoadClass) const = 0;
    // Street name and road number of a line, and the text of a name id:
    // the length in bytes, 0 none, negative when unreadable.
    virtual int32_t LineName(TLineRec& aLine, std::string& aOut) = 0;
    virtual int32_t LineRoadNumber(TLineRec& aLine, std::string& aOut) = 0;
    virtual int32_t NameText(int32_t aNameId, std::string& aOut) = 0;
    // The region code (0..11) of a point, and the map's reference point.
    virtual int32_t RegionOf(const TPoint& aPoint) const = 0;
    virtual TPoint MapCentre() const = 0;
    // The speed the line has with no slow roads and no time of day (km/h).
    virtual int32_t ReferenceSpeed(TLineRec& aLine) = 0;
    // 1 when the map's crossings carry delays; 1 when it has road numbers.
    virtual int32_t CrossingDelaysOn() const = 0;
    virtual int32_t HasRoadNumbers() const = 0;
};

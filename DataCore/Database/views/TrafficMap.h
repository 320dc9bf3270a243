// MTrafficMap: what traffic information sees of the open map. Incidents are
// decoded onto the road graph (a route's view of the map: nodes and their
// lines, shapes, names, area scans), and traffic adds the few things only it
// asks: where the map's companion files lie (the TMC tables sit beside the
// map), which entry form those tables use, the travel speed a delay is
// measured against, and the prohibited manoeuvres a decoded path must not
// drive. Implemented by CData (TrafficMap.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "DataCore/Database/views/RouteMap.h"

class MTrafficMap {
public:
    virtual ~MTrafficMap() = default;

    // The graph, the shapes and the names of the map.
    virtual MRouteMap& Routes() = 0;
    MRoadGraph& Graph() { return Routes().Graph(); }

    // The map's folder (UTF-8, ending with the path separator); empty when
    // no map is open.
    virtual std::string FolderPath() = 0;
    // 1 when the map's TMC code table has five words an entry (the keys of
    // the neighbouring locations along the chain), 0 for three.
    virtual int32_t HasTmcChainKeys() const = 0;
    // 1 when the map carries speeds of its own on its lines.
    virtual int32_t HasSpeedData() const = 0;
    // The speed (km/h) a line is driven at when no traffic slows it: the
    // map's speed of the line, 5 for a closed road.
    virtual int32_t LineTravelSpeed(TLineRec& aLine) = 0;
    // The prohibited manoeuvres that start with the line (each a path of
    // nodes that may not be driven in this order): the codes of the line
    // read at its own node, at most aCapacity, their count (0 none, or a
    // negative code).
    virtual int32_t LineManoeuvres(const TLineRec& aLine, uint32_t* aOut, int32_t aCapacity) = 0;
    // The nodes of one such manoeuvre: the line's two nodes, then one node
    // for each 4-bit line index of the code (lowest first, a nibble v being
    // line v - 1 of the node reached; 0 or 14 and above ends it). Their
    // count (at most aCapacity), or a negative code.
    virtual int32_t ExpandManoeuvre(const TLineRec& aLine, uint32_t aCode, int32_t* aNodes, int32_t aCapacity) = 0;
};

// The OpenStreetMap extract as the guidance tests read it with libosmium,
// independently of the compiled map: every node's position and the ways a
// car may use, with what makes them roundabouts, one-way or closed, their
// names and road numbers, and metres and bearings between positions.
#pragma once
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace test {

constexpr double KOsmPi = 3.14159265358979323846;

struct TOsmPoint {
    double iLon = 0, iLat = 0;
};

inline double Metres(const TOsmPoint& aA, const TOsmPoint& aB) {
    const double lat = (aA.iLat + aB.iLat) / 2 * KOsmPi / 180;
    const double dx = (aB.iLon - aA.iLon) * KOsmPi / 180 * std::cos(lat) * 6371000.0;
    const double dy = (aB.iLat - aA.iLat) * KOsmPi / 180 * 6371000.0;
    return std::hypot(dx, dy);
}

inline double Bearing(const TOsmPoint& aFrom, const TOsmPoint& aTo) {
    const double lat = (aFrom.iLat + aTo.iLat) / 2 * KOsmPi / 180;
    double b = std::atan2((aTo.iLon - aFrom.iLon) * std::cos(lat), aTo.iLat - aFrom.iLat) * 180 / KOsmPi;
    return b < 0 ? b + 360 : b;
}

// Metres from a point to the segment p-q.
inline double DistanceToSegment(const TOsmPoint& aPoint, const TOsmPoint& aP, const TOsmPoint& aQ) {
    const double lat = aPoint.iLat * KOsmPi / 180, k = std::cos(lat);
    const double px = (aP.iLon - aPoint.iLon) * k, py = aP.iLat - aPoint.iLat;
    const double qx = (aQ.iLon - aPoint.iLon) * k, qy = aQ.iLat - aPoint.iLat;
    const double dx = qx - px, dy = qy - py, len = dx * dx + dy * dy;
    double t = len > 0 ? -(px * dx + py * dy) / len : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(px + t * dx, py + t * dy) * KOsmPi / 180 * 6371000.0;
}

// The roads of the extract a car may use, by the highway values the
// mapping note lists.
inline bool IsCarRoad(const osmium::TagList& aTags) {
    static const std::set<std::string> KRoads = {
        "motorway",     "motorway_link", "trunk",       "trunk_link",  "primary",       "primary_link",
        "secondary",    "secondary_link", "tertiary",   "tertiary_link", "unclassified", "residential",
        "road",         "living_street", "service",     "track"};
    const char* highway = aTags.get_value_by_key("highway");
    if (!highway || !KRoads.count(highway)) return false;
    const char* area = aTags.get_value_by_key("area");
    return !(area && std::strcmp(area, "yes") == 0);
}

// The access keys read from the general to the particular.
inline bool ClosedToCars(const osmium::TagList& aTags) {
    bool closed = false;
    for (const char* key : {"access", "motor_vehicle", "motorcar", "vehicle"}) {
        const char* v = aTags.get_value_by_key(key);
        if (!v) continue;
        if (!std::strcmp(v, "yes") || !std::strcmp(v, "permissive") || !std::strcmp(v, "destination")) return false;
        if (!std::strcmp(v, "no")) closed = true;
    }
    return closed;
}

struct TOsmWay {
    std::vector<int64_t> iNodes;
    bool iRoundabout = false;
    bool iClosed = false;
    int32_t iOneWay = 0;  // 1 along the way, -1 against it, 0 both ways
    std::string iName;                // the name tag ("" none)
    std::vector<std::string> iNames;  // the name tag and every name:xx
    std::string iRef;                 // the first road number of the ref tag ("" none)
};

class TExtract : public osmium::handler::Handler {
public:
    void node(const osmium::Node& aNode) {
        // The extract lists its nodes by number: each goes at the end, found
        // there at once instead of by a descent of the tree.
        iPoints.insert_or_assign(iPoints.end(), aNode.id(), TOsmPoint{aNode.location().lon(), aNode.location().lat()});
    }
    void way(const osmium::Way& aWay) {
        if (!IsCarRoad(aWay.tags())) return;
        TOsmWay way;
        for (const osmium::NodeRef& ref : aWay.nodes()) way.iNodes.push_back(ref.ref());
        const char* junction = aWay.tags().get_value_by_key("junction");
        way.iRoundabout = junction && (!std::strcmp(junction, "roundabout") || !std::strcmp(junction, "circular"));
        way.iClosed = ClosedToCars(aWay.tags());
        const char* oneway = aWay.tags().get_value_by_key("oneway");
        const char* highway = aWay.tags().get_value_by_key("highway");
        if (oneway && (!std::strcmp(oneway, "yes") || !std::strcmp(oneway, "1") || !std::strcmp(oneway, "true")))
            way.iOneWay = 1;
        else if (oneway && !std::strcmp(oneway, "-1"))
            way.iOneWay = -1;
        else if (!oneway && (way.iRoundabout || !std::strcmp(highway, "motorway")))
            way.iOneWay = 1;
        for (const osmium::Tag& tag : aWay.tags()) {
            const std::string key = tag.key();
            if (key == "name") way.iName = tag.value();
            if (key == "name" || key.rfind("name:", 0) == 0) way.iNames.push_back(tag.value());
        }
        if (const char* ref = aWay.tags().get_value_by_key("ref")) {
            way.iRef = ref;
            way.iRef = way.iRef.substr(0, way.iRef.find(';'));
        }
        iWays.push_back(way);
    }
    // Reads the extract at aPath and indexes its ways by node and its nodes
    // by position in map units (1/100,000 degree, rounded).
    void Read(const char* aPath) {
        osmium::io::Reader reader(aPath);
        osmium::apply(reader, *this);
        reader.close();
        iShapes.resize(iWays.size());
        for (size_t w = 0; w < iWays.size(); ++w)
            for (size_t k = 0; k < iWays[w].iNodes.size(); ++k) {
                const int64_t id = iWays[w].iNodes[k];
                iAt[id].push_back({w, k});
                const TOsmPoint& p = iPoints.at(id);
                iShapes[w].push_back(p);
                iByPoint[{std::lround(p.iLon * 100000), std::lround(p.iLat * 100000)}] = id;
            }
    }
    std::map<int64_t, TOsmPoint> iPoints;
    std::vector<TOsmWay> iWays;
    std::vector<std::vector<TOsmPoint>> iShapes;  // each way's node positions, in its order
    std::map<int64_t, std::vector<std::pair<size_t, size_t>>> iAt;  // ways through a node
    std::map<std::pair<long, long>, int64_t> iByPoint;              // by map units
};

}  // namespace test

// osmfacts: what an OpenStreetMap extract says near a point, in the terms
// the map point screen uses, for tests that compare a screen with the
// extract.
//
//   osmfacts EXTRACT street X,Y
//     the car road piece (between two consecutive way nodes) nearest to the
//     point (X,Y in degrees with a decimal point, else in map units,
//     1/100,000 degree), one line:
//       name=<name> oneway=<tag or ->  bearing=<0..359 of the piece>
//       axis=<west_east|north_south> travel=<east|west|north|south|both|none>
//     axis follows the piece's bearing (45..135 and 225..315 east-west);
//     travel is the compass sense a one-way tag allows along that axis.
//   osmfacts EXTRACT restrictions X,Y METRES
//     every turn restriction whose via node lies within METRES of the
//     point, one a line: <restriction> from=<way name> to=<way name>
//     via=<X,Y of the via node>
//   osmfacts EXTRACT turns VIA_X,VIA_Y FROM_X,FROM_Y
//     the crossing at the way node nearest to VIA (within 5 m), driven into
//     along the arm that points towards FROM: "node=X,Y approach=<bearing>
//     oneway=<whether a car may only come in along it>", then each arm a
//     car may take out of the node (the one-way tags), one a line:
//       exit name=<name> turn=<north|north_east|east|south_east|uturn|
//       south_west|west|north_west> restricted=<yes|no>
//     turn is the arm's direction seen from the approach (north straight
//     on, east a right turn), restricted what the node's turn restrictions
//     from the approach way say.
//   osmfacts EXTRACT address STREET NUMBER
//     every address of the extract tagged addr:street=STREET and
//     addr:housenumber=NUMBER (a node, or a building way at the mean of its
//     nodes), one a line: X,Y in map units.
//   osmfacts EXTRACT poi NAME
//     every node or closed way tagged name=NAME, one a line: X,Y in map
//     units (a way at the mean of its nodes) and phone=<its phone or
//     contact:phone tag, - without one>.
//
// Exit codes: 0 done; 1 bad arguments or an unreadable extract; 2 nothing
// found.
#include <osmium/handler.hpp>
#include <osmium/visitor.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "tools/mapc/OsmInput.h"
#include "tools/mapdump/MapDump.h"

namespace {

struct TXY {
    double x = 0, y = 0;
};

// A point as every tool takes one (degrees with a decimal point, else map units).
bool ParsePoint(const char* aText, TXY& aOut) {
    TPoint point;
    if (!::ParsePoint(aText, point)) return false;
    aOut.x = point.x;
    aOut.y = point.y;
    return true;
}

std::string Tag(const osmium::TagList& aTags, const char* aKey) {
    const char* value = aTags[aKey];
    return value ? value : "";
}

// Metres between two points in map units (a local flat approximation).
double Metres(const TXY& aA, const TXY& aB) {
    const double lat = (aA.y + aB.y) / 2.0 / 100000.0 * M_PI / 180.0;
    const double dx = (aB.x - aA.x) * std::cos(lat) * 1.11195, dy = (aB.y - aA.y) * 1.11195;
    return std::hypot(dx, dy);
}

struct TExtract : public osmium::handler::Handler {
    struct TWay {
        std::string iName, iOneWay, iHighway;
        std::vector<int64_t> iNodes;
    };
    struct TRestriction {
        std::string iKind;
        int64_t iFrom = 0, iVia = 0, iTo = 0;
    };
    std::map<int64_t, TXY> iNodes;
    std::map<int64_t, TWay> iWays;
    std::vector<TRestriction> iRestrictions;
    // The address looked for, and the nodes and ways that carry it.
    std::string iStreet, iNumber;
    std::vector<TXY> iAddressNodes;
    std::vector<std::vector<int64_t>> iAddressWays;
    // Or the name of a point looked for, and the phones of what carries it
    // (nodes first, then ways, as above).
    std::string iPoiName;
    std::vector<std::string> iNodePhones, iWayPhones;

    bool IsAddress(const osmium::TagList& aTags) const {
        if (!iPoiName.empty()) return Tag(aTags, "name") == iPoiName;
        return !iStreet.empty() && Tag(aTags, "addr:street") == iStreet && Tag(aTags, "addr:housenumber") == iNumber;
    }
    static std::string Phone(const osmium::TagList& aTags) {
        const std::string phone = Tag(aTags, "phone");
        const std::string other = phone.empty() ? Tag(aTags, "contact:phone") : phone;
        return other.empty() ? "-" : other;
    }
    void node(const osmium::Node& aNode) {
        if (!aNode.location().valid()) return;
        iNodes[aNode.id()] = TXY{aNode.location().lon() * 100000.0, aNode.location().lat() * 100000.0};
        if (IsAddress(aNode.tags())) {
            iAddressNodes.push_back(iNodes[aNode.id()]);
            iNodePhones.push_back(Phone(aNode.tags()));
        }
    }
    void way(const osmium::Way& aWay) {
        if (IsAddress(aWay.tags())) {
            std::vector<int64_t> nodes;
            for (const osmium::NodeRef& n : aWay.nodes()) nodes.push_back(n.ref());
            iAddressWays.push_back(nodes);
            iWayPhones.push_back(Phone(aWay.tags()));
        }
        const std::string highway = Tag(aWay.tags(), "highway");
        if (highway.empty() || highway == "footway" || highway == "steps" || highway == "path" ||
            highway == "pedestrian" || highway == "cycleway" || highway == "service" || highway == "track")
            return;
        TWay w{Tag(aWay.tags(), "name"), Tag(aWay.tags(), "oneway"), highway, {}};
        for (const osmium::NodeRef& n : aWay.nodes()) w.iNodes.push_back(n.ref());
        iWays[aWay.id()] = w;
    }
    void relation(const osmium::Relation& aRelation) {
        if (Tag(aRelation.tags(), "type") != "restriction") return;
        TRestriction r;
        r.iKind = Tag(aRelation.tags(), "restriction");
        if (r.iKind.empty()) return;
        for (const osmium::RelationMember& m : aRelation.members()) {
            if (m.type() == osmium::item_type::node && std::strcmp(m.role(), "via") == 0) r.iVia = m.ref();
            if (m.type() == osmium::item_type::way && std::strcmp(m.role(), "from") == 0) r.iFrom = m.ref();
            if (m.type() == osmium::item_type::way && std::strcmp(m.role(), "to") == 0) r.iTo = m.ref();
        }
        if (r.iVia && r.iFrom && r.iTo) iRestrictions.push_back(r);
    }
};

// The distance in metres from p to the piece a-b.
double PieceDistance(const TXY& aP, const TXY& aA, const TXY& aB) {
    const double lat = std::cos(aP.y / 100000.0 * M_PI / 180.0);
    const double ax = (aA.x - aP.x) * lat, ay = aA.y - aP.y, bx = (aB.x - aP.x) * lat, by = aB.y - aP.y;
    const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
    double t = length > 0 ? -(ax * dx + ay * dy) / length : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(ax + t * dx, ay + t * dy) * 1.11195;
}

int Street(const TExtract& aX, const TXY& aPoint) {
    double best = 1e18;
    const TExtract::TWay* way = nullptr;
    TXY from, to;
    for (const auto& [id, w] : aX.iWays) {
        for (size_t i = 0; i + 1 < w.iNodes.size(); ++i) {
            const auto a = aX.iNodes.find(w.iNodes[i]), b = aX.iNodes.find(w.iNodes[i + 1]);
            if (a == aX.iNodes.end() || b == aX.iNodes.end()) continue;
            const double d = PieceDistance(aPoint, a->second, b->second);
            if (d < best) {
                best = d;
                way = &w;
                from = a->second;
                to = b->second;
            }
        }
    }
    if (!way || best > 200) return 2;
    const double lat = std::cos(from.y / 100000.0 * M_PI / 180.0);
    int bearing = int(std::lround(std::atan2((to.x - from.x) * lat, to.y - from.y) * 180.0 / M_PI));
    bearing = (bearing + 360) % 360;
    const bool eastWest = (bearing >= 45 && bearing <= 135) || (bearing >= 225 && bearing <= 315);
    // The sense of travel along the way's node order, or against it.
    std::string travel = "both";
    int sense = 0;
    if (way->iOneWay == "yes" || way->iOneWay == "true" || way->iOneWay == "1") sense = 1;
    if (way->iOneWay == "-1" || way->iOneWay == "reverse") sense = -1;
    if (sense != 0) {
        const double d = eastWest ? (to.x - from.x) : (to.y - from.y);
        const bool positive = (d * sense) > 0;
        travel = eastWest ? (positive ? "east" : "west") : (positive ? "north" : "south");
    }
    std::printf("name=%s oneway=%s bearing=%d axis=%s travel=%s\n", way->iName.c_str(),
                way->iOneWay.empty() ? "-" : way->iOneWay.c_str(), bearing, eastWest ? "west_east" : "north_south",
                travel.c_str());
    return 0;
}

int Restrictions(const TExtract& aX, const TXY& aPoint, double aMetres) {
    int found = 0;
    for (const TExtract::TRestriction& r : aX.iRestrictions) {
        const auto via = aX.iNodes.find(r.iVia);
        if (via == aX.iNodes.end() || Metres(via->second, aPoint) > aMetres) continue;
        const auto from = aX.iWays.find(r.iFrom), to = aX.iWays.find(r.iTo);
        std::printf("%s from=%s to=%s via=%.0f,%.0f\n", r.iKind.c_str(),
                    from != aX.iWays.end() ? from->second.iName.c_str() : "?",
                    to != aX.iWays.end() ? to->second.iName.c_str() : "?", via->second.x, via->second.y);
        ++found;
    }
    return found > 0 ? 0 : 2;
}

int Bearing(const TXY& aFrom, const TXY& aTo) {
    const double lat = std::cos(aFrom.y / 100000.0 * M_PI / 180.0);
    const int b = int(std::lround(std::atan2((aTo.x - aFrom.x) * lat, aTo.y - aFrom.y) * 180.0 / M_PI));
    return (b + 360) % 360;
}

// 1: a car may drive along the way from node index aFrom to aTo (adjacent).
bool MayDrive(const TExtract::TWay& aWay, size_t aFrom, size_t aTo) {
    const std::string& o = aWay.iOneWay;
    const bool forward = aTo > aFrom;
    if (o == "yes" || o == "true" || o == "1") return forward;
    if (o == "-1" || o == "reverse") return !forward;
    return true;
}

int Turns(const TExtract& aX, const TXY& aVia, const TXY& aFrom) {
    struct TArm {
        int64_t iWay;
        const TExtract::TWay* iData;
        size_t iAt, iNext;  // the node's index and the neighbour's
    };
    // The way node nearest to the point.
    int64_t node = 0;
    double best = 5;
    for (const auto& [id, w] : aX.iWays) {
        for (int64_t n : w.iNodes) {
            const auto at = aX.iNodes.find(n);
            if (at == aX.iNodes.end()) continue;
            const double d = Metres(at->second, aVia);
            if (d <= best) {
                best = d;
                node = n;
            }
        }
    }
    if (!node) return 2;
    const TXY at = aX.iNodes.at(node);
    std::vector<TArm> arms;
    for (const auto& [id, w] : aX.iWays) {
        for (size_t i = 0; i < w.iNodes.size(); ++i) {
            if (w.iNodes[i] != node) continue;
            if (i > 0 && aX.iNodes.count(w.iNodes[i - 1])) arms.push_back({id, &w, i, i - 1});
            if (i + 1 < w.iNodes.size() && aX.iNodes.count(w.iNodes[i + 1])) arms.push_back({id, &w, i, i + 1});
        }
    }
    // The approach: the arm whose direction is nearest to the way to FROM.
    const int towardsFrom = Bearing(at, aFrom);
    const TArm* approach = nullptr;
    int closest = 360;
    for (const TArm& a : arms) {
        const int d = std::abs((Bearing(at, aX.iNodes.at(a.iData->iNodes[a.iNext])) - towardsFrom + 540) % 360 - 180);
        if (d < closest) {
            closest = d;
            approach = &a;
        }
    }
    if (!approach) return 2;
    const TXY from = aX.iNodes.at(approach->iData->iNodes[approach->iNext]);
    const int inBearing = Bearing(from, at);
    const bool inOnly = MayDrive(*approach->iData, approach->iNext, approach->iAt) &&
                        !MayDrive(*approach->iData, approach->iAt, approach->iNext);
    std::printf("node=%.0f,%.0f approach=%d name=%s oneway=%s\n", at.x, at.y, inBearing,
                approach->iData->iName.c_str(), inOnly ? "in" : "no");
    static const char* const KNames[8] = {"north", "north_east", "east", "south_east",
                                          "uturn", "south_west", "west", "north_west"};
    for (const TArm& a : arms) {
        if (&a == approach || !MayDrive(*a.iData, a.iAt, a.iNext)) continue;
        const int angle = (Bearing(at, aX.iNodes.at(a.iData->iNodes[a.iNext])) - inBearing + 720) % 360;
        const int sector = ((angle + 22) / 45) % 8;
        // The node's restrictions from the approach way: a "no_" one bars
        // its exit way, an "only_" one every other.
        bool restricted = false;
        for (const TExtract::TRestriction& r : aX.iRestrictions) {
            if (r.iVia != node || r.iFrom != approach->iWay) continue;
            if (r.iKind.rfind("no_", 0) == 0 && r.iTo == a.iWay) restricted = true;
            if (r.iKind.rfind("only_", 0) == 0 && r.iTo != a.iWay) restricted = true;
        }
        std::printf("exit name=%s turn=%s restricted=%s\n", a.iData->iName.c_str(), KNames[sector],
                    restricted ? "yes" : "no");
    }
    return 0;
}

int Address(const TExtract& aX) {
    int found = 0;
    const bool phones = !aX.iPoiName.empty();
    for (size_t k = 0; k < aX.iAddressNodes.size(); ++k) {
        const TXY& p = aX.iAddressNodes[k];
        if (phones) std::printf("%.0f,%.0f phone=%s\n", p.x, p.y, aX.iNodePhones[k].c_str());
        else std::printf("%.0f,%.0f\n", p.x, p.y);
        ++found;
    }
    for (size_t k = 0; k < aX.iAddressWays.size(); ++k) {
        const std::vector<int64_t>& way = aX.iAddressWays[k];
        TXY sum;
        int count = 0;
        // A closed way names its first node twice.
        for (size_t i = 0; i < way.size(); ++i) {
            if (i + 1 == way.size() && way.size() > 1 && way[i] == way[0]) break;
            const auto n = aX.iNodes.find(way[i]);
            if (n == aX.iNodes.end()) continue;
            sum.x += n->second.x;
            sum.y += n->second.y;
            ++count;
        }
        if (count == 0) continue;
        if (phones) std::printf("%.0f,%.0f phone=%s\n", sum.x / count, sum.y / count, aX.iWayPhones[k].c_str());
        else std::printf("%.0f,%.0f\n", sum.x / count, sum.y / count);
        ++found;
    }
    return found ? 0 : 2;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: osmfacts EXTRACT street X,Y | osmfacts EXTRACT restrictions X,Y METRES |"
                 " osmfacts EXTRACT turns VIA_X,VIA_Y FROM_X,FROM_Y | osmfacts EXTRACT address STREET NUMBER |"
                 " osmfacts EXTRACT poi NAME\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string what = argv[2];
    TXY point;
    double metres = 0;
    TXY from;
    TExtract extract;
    if (what == "address") {
        if (argc != 5 || !*argv[3] || !*argv[4]) return Usage();
        extract.iStreet = argv[3];
        extract.iNumber = argv[4];
    } else if (what == "poi") {
        if (argc != 4 || !*argv[3]) return Usage();
        extract.iPoiName = argv[3];
    } else if (what == "turns") {
        if (argc != 5 || !ParsePoint(argv[3], point) || !ParsePoint(argv[4], from)) return Usage();
    } else if (!ParsePoint(argv[3], point)) {
        return Usage();
    } else if (what == "restrictions") {
        if (argc != 5) return Usage();
        char* end = nullptr;
        metres = std::strtod(argv[4], &end);
        if (!end || *end || metres <= 0) return Usage();
    } else if (what != "street" || argc != 4) {
        return Usage();
    }
    try {
        // Read as the map compiler reads it, through its reader (whose
        // code is compiled once, there).
        mapc::ReadOsmBuffers(argv[1], osmium::osm_entity_bits::nwr,
                             [&](osmium::memory::Buffer& aBuffer) { osmium::apply(aBuffer, extract); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "osmfacts: %s: %s\n", argv[1], e.what());
        return 1;
    }
    if (what == "address" || what == "poi") return Address(extract);
    if (what == "turns") return Turns(extract, point, from);
    return what == "street" ? Street(extract, point) : Restrictions(extract, point, metres);
}

/*
 * Turns the roads of an OpenStreetMap file into a directed graph and answers shortest distances
 * over it with a Dijkstra search. Read makes two edges, one per direction, from each pair of
 * neighbouring points on a way and marks on both who may use them; the queries then look only at
 * the mark for their traveller. A node's position, OSM id and edge list share one index, given out
 * as nodes are first met on a kept way. Read has to come before the queries, and because found
 * distances are remembered, the graph must not change after the first one is asked for.
 */
#include "tests/routing/search/OsmRoads.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <queue>
#include <unordered_map>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/visitor.hpp>

#include "tests/routing/search/OpenHeap.h"
#include "tests/support/OsmFileRead.h"
#include "tests/support/OsmNodeLocations.h"

namespace test {

// A null value, which is what a missing tag yields, matches nothing, so callers can pass a tag
// lookup straight in.
bool Is(const char* aValue, std::initializer_list<const char*> aAny) {
    if (!aValue) return false;
    for (const char* a : aAny)
        if (std::strcmp(aValue, a) == 0) return true;
    return false;
}

// Roads the public drives on, as OpenStreetMap tags them.
bool IsCarHighway(const char* aHighway) {
    return Is(aHighway, {"motorway", "motorway_link", "trunk", "trunk_link", "primary", "primary_link", "secondary",
                         "secondary_link", "tertiary", "tertiary_link", "unclassified", "residential", "road",
                         "living_street", "service", "track"});
}

namespace {

class TRoadReader : public osmium::handler::Handler {
public:
    explicit TRoadReader(std::function<void(const osmium::Way&)> aWay) : iWay(std::move(aWay)) {}
    void way(const osmium::Way& aWay) { iWay(aWay); }

private:
    std::function<void(const osmium::Way&)> iWay;
};

}  // namespace

// Haversine formula: one degree of latitude gives about 111,195 m. The min keeps a rounding error
// just above 1 from turning asin into NaN.
double SphereMetres(double aLat1, double aLon1, double aLat2, double aLon2) {
    constexpr double KRadius = 6371008.8;
    constexpr double KRad = 3.14159265358979323846 / 180.0;
    const double dLat = (aLat2 - aLat1) * KRad, dLon = (aLon2 - aLon1) * KRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(aLat1 * KRad) * std::cos(aLat2 * KRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * KRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// Rounds rather than cuts off: 7.41234567 degrees becomes 741235, not 741234.
int32_t TOsmRoads::X(int32_t aNode) const { return int32_t(std::lround(iLon[size_t(aNode)] * 100000.0)); }
int32_t TOsmRoads::Y(int32_t aNode) const { return int32_t(std::lround(iLat[size_t(aNode)] * 100000.0)); }

bool TOsmRoads::Read(const std::string& aFile, std::string& aError) {
    using TIndex = test::TOsmNodeLocations;
    try {
        TIndex index;
        osmium::handler::NodeLocationsForWays<TIndex> locations(index);
        // An extract's ways may refer to nodes outside it. Without this the handler would throw at
        // the first one and end the read; such points stay without a valid location instead.
        locations.ignore_errors();
        std::unordered_map<int64_t, int32_t> nodeOf;
        // The arrays grow together, so the size of iLat is always the next free number. The
        // reference must have a valid location, since lat() and lon() throw otherwise.
        auto node = [&](const osmium::NodeRef& aRef) {
            const auto found = nodeOf.find(aRef.ref());
            if (found != nodeOf.end()) return found->second;
            const int32_t n = int32_t(iLat.size());
            nodeOf.emplace(aRef.ref(), n);
            iLat.push_back(aRef.location().lat());
            iLon.push_back(aRef.location().lon());
            iOsmId.push_back(aRef.ref());
            iEdges.emplace_back();
            return n;
        };
        TRoadReader roads([&](const osmium::Way& aWay) {
            const osmium::TagList& tags = aWay.tags();
            const char* highway = tags["highway"];
            // A way dropped here gets no edges for walkers either, so footpaths are no part of the
            // graph.
            if (!IsCarHighway(highway) || Is(tags["area"], {"yes"})) return;
            // The most particular access key that is given decides.
            bool car = true;
            for (const char* key : {"motorcar", "motor_vehicle", "vehicle", "access"}) {
                if (const char* v = tags[key]) {
                    car = !Is(v, {"no", "private", "destination", "delivery", "customers", "agricultural", "forestry",
                                  "permit", "emergency"});
                    // Stops at the first key present even if its value permits: motor_vehicle=yes
                    // with access=private leaves the road open to cars.
                    break;
                }
            }
            const bool motorway = Is(highway, {"motorway", "motorway_link"}) || Is(tags["motorroad"], {"yes"});
            const bool walker = !motorway && !Is(tags["foot"], {"no", "private"});
            const char* oneway = tags["oneway"];
            const bool roundabout = Is(tags["junction"], {"roundabout", "circular"});
            int32_t direction = 0;  // 1 along the way, -1 against it
            // An explicit tag beats the implied rule: oneway=no keeps a roundabout two-way, while
            // a missing or unlisted value makes it one-way along its points.
            if (Is(oneway, {"yes", "true", "1"})) direction = 1;
            else if (Is(oneway, {"-1", "reverse"})) direction = -1;
            else if (!Is(oneway, {"no", "false", "0"}) && (roundabout || Is(highway, {"motorway", "motorway_link"})))
                direction = 1;
            const osmium::WayNodeList& refs = aWay.nodes();
            for (size_t i = 0; i + 1 < refs.size(); ++i) {
                // Checked before either point is numbered; only this stretch is lost, the rest of
                // the way still counts.
                if (!refs[i].location().valid() || !refs[i + 1].location().valid()) continue;
                const int32_t a = node(refs[i]), b = node(refs[i + 1]);
                const double metres = SphereMetres(iLat[size_t(a)], iLon[size_t(a)], iLat[size_t(b)], iLon[size_t(b)]);
                // With direction 1 only this edge is open to cars, with -1 only the reverse one,
                // with 0 both. The walker marks ignore direction and are equal on both.
                iEdges[size_t(a)].push_back(TEdge{b, metres, car && direction >= 0, walker, !motorway});
                iEdges[size_t(b)].push_back(TEdge{a, metres, car && direction <= 0, walker, !motorway});
            }
        });
        ApplyOsmFile(aFile, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way, locations, roads);
    } catch (const std::exception& e) {
        aError = e.what();
        return false;
    }
    return true;
}

// Keeps nodes with at least one usable edge out and one in, in ascending order. That does not
// promise a way between two of them.
std::vector<int32_t> TOsmRoads::Nodes(ETraveller aTraveller) const {
    std::vector<int32_t> out;
    for (int32_t n = 0; n < NodeCount(); ++n) {
        bool leave = false, arrive = false;
        for (const TEdge& e : iEdges[size_t(n)]) {
            if (aTraveller != ETraveller::ECar) {
                // Both edges of a stretch carry the same walker marks, so one open edge out also
                // means one in.
                const bool open = aTraveller == ETraveller::EWalker ? e.iWalker : e.iNoMotorway;
                leave |= open;
                arrive |= open;
                continue;
            }
            leave |= e.iCar;
            // Arriving over e's way is driving its reverse edge.
            for (const TEdge& back : iEdges[size_t(e.iTo)])
                if (back.iTo == n && back.iCar) arrive = true;
        }
        if (leave && arrive) out.push_back(n);
    }
    return out;
}

// The key is ordered, so there and back are stored apart; -1 for no way is remembered too.
double TOsmRoads::ShortestMetres(int32_t aFrom, int32_t aTo, ETraveller aTraveller) const {
    const auto key = std::make_tuple(aFrom, aTo, aTraveller);
    const auto known = iShortest.find(key);
    if (known != iShortest.end()) return known->second;
    const double metres = SearchShortest(aFrom, aTo, aTraveller);
    iShortest.emplace(key, metres);
    return metres;
}

namespace {

// An entry of the open list: the nearest first, of equal ones the lower node.
struct TOpenWay {
    double iMetres;
    int32_t iNode;
};

struct TNearer {
    bool operator()(const TOpenWay& aA, const TOpenWay& aB) const {
        return aA.iMetres != aB.iMetres ? aA.iMetres < aB.iMetres : aA.iNode < aB.iNode;
    }
};
using TOpenWays = test::TOpenHeap<TOpenWay, TNearer>;

}  // namespace

double TOsmRoads::SearchShortest(int32_t aFrom, int32_t aTo, ETraveller aTraveller) const {
    std::vector<double> bestOf(iEdges.size(), -1);
    double* const best = bestOf.data();
    TOpenWays open;
    best[aFrom] = 0;
    open.Push({0, aFrom});
    while (!open.Empty()) {
        const TOpenWay way = open.Pop();
        const double d = way.iMetres;
        const int32_t n = way.iNode;
        // An improved node is pushed again, not updated: if it was queued at 100 m and then at 80
        // m, the 100 m entry is skipped here.
        if (d > best[n]) continue;
        // Final only when popped; at the time of pushing, a shorter way could still turn up.
        if (n == aTo) return d;
        const std::vector<TEdge>& edges = iEdges[size_t(n)];
        const TEdge* const e = edges.data();
        for (size_t k = 0, count = edges.size(); k < count; ++k) {
            const bool usable = aTraveller == ETraveller::ECar      ? e[k].iCar
                                : aTraveller == ETraveller::EWalker ? e[k].iWalker
                                                                    : e[k].iNoMotorway;
            if (!usable) continue;
            const double next = d + e[k].iMetres;
            const int32_t to = e[k].iTo;
            // The test for -1 is needed because no distance is below it, so unreached nodes would
            // never be entered.
            if (best[to] < 0 || next < best[to]) {
                best[to] = next;
                open.Push({next, to});
            }
        }
    }
    return -1;
}

}  // namespace test

/*
 * Collects the house-numbered nodes and ways of an OpenStreetMap file in two passes. The first
 * gathers the named level 8 boundaries and the ids of their member ways. The second fills node
 * locations into the ways, turns those member ways into outline edges and records the addresses.
 * The boundaries must come first, because the second pass looks up each way's id among them. Once
 * all edges are known, an address without a city tag takes the first town whose outline contains
 * it.
 */
#include "tests/search/OsmAddresses.h"
#include "tests/support/OsmNodeLocations.h"
#include "tests/support/OsmFileRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <set>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/visitor.hpp>

namespace test {

// Treats the ground as flat between the points, with longitude shrunk by the cosine of the mean
// latitude, so it suits short distances. At latitude 43.73, 0.001 degrees is about 111 m northward
// but about 80 m eastward.
double AddressMetres(double aLat1, double aLon1, double aLat2, double aLon2) {
    const double k = M_PI / 180.0;
    const double x = (aLon2 - aLon1) * k * std::cos((aLat1 + aLat2) / 2 * k), y = (aLat2 - aLat1) * k;
    return std::hypot(x, y) * 6371008.8;
}

// Zero inside the outline, otherwise the distance to the nearest sampled point of its edges. With
// fewer than three outline points, as for a node, it measures to the address position.
double TOsmAddress::MetresTo(double aLat, double aLon) const {
    if (iOutline.size() < 3) return AddressMetres(iLat, iLon, aLat, aLon);
    bool inside = false;
    double best = 1e9;
    // j trails i and starts at the last point, so the closing edge is covered even if the first
    // point is not repeated.
    for (size_t i = 0, j = iOutline.size() - 1; i < iOutline.size(); j = i++) {
        const auto [yi, xi] = iOutline[i];
        const auto [yj, xj] = iOutline[j];
        // The first comparison holds only when the two latitudes differ, so the division is never
        // by zero. A corner level with the point counts as lying below, which keeps the parity
        // right.
        if ((yi > aLat) != (yj > aLat) && aLon < (xj - xi) * (aLat - yi) / (yj - yi) + xi) inside = !inside;
        // Each edge is sampled at 21 points: on a 40 m edge they lie 2 m apart.
        for (int s = 0; s <= 20; ++s) {
            const double u = s / 20.0;
            best = std::min(best, AddressMetres(aLat, aLon, yi + u * (yj - yi), xi + u * (xj - xi)));
        }
    }
    return inside ? 0 : best;
}

namespace {

using TLatLon = std::pair<double, double>;

// A municipality: its name and the pieces of its outline (the member ways,
// outer and inner alike: a point is inside when a ray from it crosses them
// an odd number of times).
struct TTown {
    std::string iName;
    std::set<osmium::object_id_type> iWays;
    // Kept in no order: the parity count needs neither joined rings nor a common direction.
    std::vector<std::pair<TLatLon, TLatLon>> iEdges;

    bool Contains(double aLat, double aLon) const {
        bool inside = false;
        for (const auto& [a, b] : iEdges)
            if ((a.first > aLat) != (b.first > aLat) &&
                aLon < (b.second - a.second) * (aLat - a.first) / (b.first - a.first) + a.second)
                inside = !inside;
        return inside;
    }
};

struct TTownReader : osmium::handler::Handler {
    std::vector<TTown>* iTowns;
    void relation(const osmium::Relation& aRelation) {
        const osmium::TagList& tags = aRelation.tags();
        const char* name = tags["name"];
        if (!name || !tags.has_tag("boundary", "administrative") || !tags.has_tag("admin_level", "8")) return;
        TTown town;
        town.iName = name;
        // Stored as positive ids to match the positive_id() lookups in the way handler.
        for (const osmium::RelationMember& member : aRelation.members())
            if (member.type() == osmium::item_type::way) town.iWays.insert(member.positive_ref());
        iTowns->push_back(std::move(town));
    }
};

struct TAddressReader : osmium::handler::Handler {
    std::vector<TOsmAddress>* iOut;
    std::vector<TTown>* iTowns;
    // Every town's outline ways, sorted: one search a way, where asking
    // each town's set in turn was a tenth of an address test's time.
    std::vector<osmium::object_id_type> iOutlineWays;

    void node(const osmium::Node& aNode) {
        // Most nodes carry no tags at all.
        if (aNode.tags().empty()) return;
        if (aNode.tags()["addr:housenumber"] && aNode.location().valid())
            Add("n" + std::to_string(aNode.id()), aNode.tags(), aNode.location().lat(), aNode.location().lon(), {});
    }
    void way(const osmium::Way& aWay) {
        // Most ways are neither a house nor a piece of a town's outline.
        const bool house = aWay.tags()["addr:housenumber"] != nullptr;
        // Needs iOutlineWays sorted before the pass starts. Duplicates, from a border two towns
        // share, do no harm.
        const bool outline = std::binary_search(iOutlineWays.begin(), iOutlineWays.end(), aWay.positive_id());
        if (!house && !outline) return;
        std::vector<TLatLon> points;
        for (const osmium::NodeRef& ref : aWay.nodes())
            if (ref.location().valid()) points.emplace_back(ref.location().lat(), ref.location().lon());
        // A shared border way gives its edges to each town that lists it.
        for (TTown& town : *iTowns)
            if (outline && town.iWays.count(aWay.positive_id()))
                for (size_t i = 0; i + 1 < points.size(); ++i) town.iEdges.emplace_back(points[i], points[i + 1]);
        if (!house || points.empty()) return;
        // The building's centre: the mean of its points.
        double lat = 0, lon = 0;
        for (const auto& [y, x] : points) {
            lat += y;
            lon += x;
        }
        Add("w" + std::to_string(aWay.id()), aWay.tags(), lat / double(points.size()), lon / double(points.size()),
            points);
    }
    // Adds one record per house number, all with the same position and outline. The place tag
    // stands in for a missing street; with neither, nothing is added.
    void Add(const std::string& aObject, const osmium::TagList& aTags, double aLat, double aLon,
             const std::vector<TLatLon>& aOutline) {
        const char* street = aTags["addr:street"] ? aTags["addr:street"] : aTags["addr:place"];
        if (!street) return;
        const char* city = aTags["addr:city"];
        // "1;3" is two houses at one place.
        const std::string numbers = aTags["addr:housenumber"];
        // For "1;3" the pieces start at 0 and 2, then from becomes 4 and the loop ends. A trailing
        // separator yields an empty piece, which the digit test drops.
        for (size_t from = 0; from <= numbers.size();) {
            size_t to = numbers.find_first_of(";,", from);
            if (to == std::string::npos) to = numbers.size();
            std::string number = numbers.substr(from, to - from);
            while (!number.empty() && number.front() == ' ') number.erase(number.begin());
            while (!number.empty() && number.back() == ' ') number.pop_back();
            if (number.find_first_of("0123456789") != std::string::npos) {
                TOsmAddress address;
                address.iObject = aObject;
                address.iStreet = street;
                address.iNumber = number;
                // Empty marks the town as still to be found from the outlines.
                address.iTown = city ? city : "";
                address.iLat = aLat;
                address.iLon = aLon;
                address.iOutline = aOutline;
                iOut->push_back(std::move(address));
            }
            from = to + 1;
        }
    }
};

}  // namespace

// Clears aOut first. On an exception it returns false with aError set, and aOut may hold the
// addresses read so far.
bool ReadOsmAddresses(const std::string& aFile, std::vector<TOsmAddress>& aOut, std::string& aError,
                      const std::function<void(osmium::memory::Buffer&)>& aAlso) {
    aOut.clear();
    std::vector<TTown> towns;
    try {
        TTownReader relations;
        relations.iTowns = &towns;
        test::ApplyOsmFile(aFile, osmium::osm_entity_bits::relation, relations);

        using TIndex = test::TOsmNodeLocations;
        TIndex index;
        osmium::handler::NodeLocationsForWays<TIndex> locations(index);
        // A way may refer to a node absent from the file; its location then stays invalid and is
        // skipped instead of ending the read.
        locations.ignore_errors();
        TAddressReader reader;
        reader.iOut = &aOut;
        reader.iTowns = &towns;
        for (const TTown& town : towns) reader.iOutlineWays.insert(reader.iOutlineWays.end(), town.iWays.begin(), town.iWays.end());
        std::sort(reader.iOutlineWays.begin(), reader.iOutlineWays.end());
        mapc::ReadOsmBuffers(aFile, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way,
                             [&](osmium::memory::Buffer& aBuffer) {
                                 // The locations handler goes first, so that both the reader and
                                 // aAlso see ways with their positions filled.
                                 osmium::apply(aBuffer, locations, reader);
                                 if (aAlso) aAlso(aBuffer);
                             });
    } catch (const std::exception& aFailure) {
        aError = aFile + ": " + aFailure.what();
        return false;
    }
    // Waits for the whole pass, since an outline way may come after the houses it encloses. An
    // address outside every outline keeps an empty town.
    for (TOsmAddress& address : aOut) {
        if (!address.iTown.empty()) continue;
        for (const TTown& town : towns)
            if (town.Contains(address.iLat, address.iLon)) {
                address.iTown = town.iName;
                break;
            }
    }
    return true;
}

}  // namespace test

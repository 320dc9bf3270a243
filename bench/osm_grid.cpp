// osmgrid SIDE OUT.osm.pbf: the routing benchmarks' generated grid (SIDE x
// SIDE junctions about 150 m apart, main roads every fifth and tenth line,
// one-way streets, ferries, no-turn restrictions, seeded as the benchmarks
// seed it) written as an OpenStreetMap PBF file, so that the map compiler
// can be timed on an extract of any size: SIDE 2000 gives four million
// nodes and eight million ways.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <osmium/builder/attr.hpp>
#include <osmium/io/any_compression.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>

#include "tests/routing/search/GridNetwork.h"

namespace {

// Builds a grid network in memory and writes its nodes, ways and restrictions in that order.
// main() adds each object to one buffer, and Flush() passes the buffer to the writer whenever it
// is nearly full; a last forced Flush() sends the rest before the file is closed. The network
// counts from 0 and the file from 1, so each id and each reference is the index plus 1.
constexpr size_t KBufferBytes = 4 * 1024 * 1024;

// The tags of the grid's OSM form, as the routing benchmarks write it.
const char* Highway(int32_t aClass) {
    static const char* const KHighway[] = {"motorway", "trunk",     "primary",    "primary",
                                           "secondary", "secondary", "residential"};
    // Classes 0 to 5 have their own entry and anything from 6 up shares "residential"; aClass must
    // not be negative.
    return KHighway[aClass < 6 ? aClass : 6];
}

void Flush(osmium::io::Writer& aWriter, osmium::memory::Buffer& aBuffer, bool aAlways = false) {
    // The buffer goes out from 4,128,768 committed bytes on, 64 KB before it is full, so it seldom
    // has to grow.
    if (!aAlways && aBuffer.committed() < KBufferBytes - 64 * 1024) return;
    // The move leaves the buffer unusable, so a new one must take its place before the next object
    // is added.
    aWriter(std::move(aBuffer));
    aBuffer = osmium::memory::Buffer(KBufferBytes, osmium::memory::Buffer::auto_grow::yes);
}

} // namespace

int main(int aArgc, char** aArgv) {
    // atoi() gives 0 for text that is not a number, so the lower limit turns that away as well.
    if (aArgc != 3 || std::atoi(aArgv[1]) < 40) {
        std::fprintf(stderr, "usage: osmgrid SIDE OUT.osm.pbf   (SIDE at least 40)\n");
        return 2;
    }
    const int32_t side = std::atoi(aArgv[1]);
    const test::TGridNetwork net = test::TGridNetwork::Make(side, side / 2, side * 4, 2026);
    try {
        using namespace osmium::builder::attr;  // NOLINT: the builder's own names
        osmium::io::Header header;
        header.set("generator", "osmgrid");
        osmium::io::Writer writer(osmium::io::File(aArgv[2], "pbf"), header, osmium::io::overwrite::allow);
        osmium::memory::Buffer buffer(KBufferBytes, osmium::memory::Buffer::auto_grow::yes);
        for (size_t i = 0; i < net.iPoints.size(); ++i) {
            const auto& p = net.iPoints[i];
            // Points are kept in 1/100000 degree, longitude first: 742250 becomes 7.4225 degrees.
            osmium::builder::add_node(buffer, _id(int64_t(i) + 1), _version(1),
                                      _location(osmium::Location(p.first / 100000.0, p.second / 100000.0)));
            Flush(writer, buffer);
        }
        for (size_t w = 0; w < net.iWays.size(); ++w) {
            const test::TGridNetwork::TWay& way = net.iWays[w];
            std::vector<osmium::object_id_type> nodes;
            for (int32_t p : way.iPoints) nodes.push_back(p + 1);
            const std::string speed = std::to_string(way.iClass == 2 ? 80 : way.iClass == 4 ? 60 : 40);
            // Used only where iOneWay is not 0, so "-1" marks a road open against the order of its
            // nodes.
            const char* oneWay = way.iOneWay == 1 ? "yes" : "-1";
            // The ferry test comes first, so a ferry gets no highway, speed or one-way tag
            // whatever its other fields hold.
            if (way.iFerry)
                osmium::builder::add_way(buffer, _id(int64_t(w) + 1), _version(1), _nodes(nodes),
                                         _tag("route", "ferry"), _tag("motorcar", "yes"), _tag("duration", "00:02"));
            else if (way.iOneWay)
                osmium::builder::add_way(buffer, _id(int64_t(w) + 1), _version(1), _nodes(nodes),
                                         _tag("highway", Highway(way.iClass)), _tag("maxspeed", speed),
                                         _tag("oneway", oneWay));
            else
                osmium::builder::add_way(buffer, _id(int64_t(w) + 1), _version(1), _nodes(nodes),
                                         _tag("highway", Highway(way.iClass)), _tag("maxspeed", speed));
            Flush(writer, buffer);
        }
        for (size_t r = 0; r < net.iRestrictions.size(); ++r) {
            const test::TGridNetwork::TRestriction& x = net.iRestrictions[r];
            osmium::builder::add_relation(buffer, _id(int64_t(r) + 1), _version(1),
                                          _member(osmium::item_type::way, x.iFromWay + 1, "from"),
                                          _member(osmium::item_type::node, x.iViaPoint + 1, "via"),
                                          _member(osmium::item_type::way, x.iToWay + 1, "to"),
                                          _tag("type", "restriction"), _tag("restriction", "no_left_turn"));
            Flush(writer, buffer);
        }
        Flush(writer, buffer, true);
        // Closed explicitly so that an error in the final writing is thrown inside the try block
        // and turns into exit code 1; the writer's destructor would swallow it.
        writer.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "osmgrid: %s: %s\n", aArgv[2], e.what());
        return 1;
    }
    std::printf("osmgrid: %s: %zu nodes, %zu ways, %zu restrictions\n", aArgv[2], net.iPoints.size(), net.iWays.size(),
                net.iRestrictions.size());
    return 0;
}

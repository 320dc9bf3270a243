/*
 * Turns an OpenStreetMap extract into a postcode file in one read of the input. Each buffer passes
 * first through libosmium's location handler, which gives way nodes their coordinates, then
 * through the handler here, which hands each tagged node or way to a shared collector as one
 * point; nodes must therefore precede ways in the input. The collector's entries are encoded in
 * memory, written to a temporary file and renamed over the target, so a refused write leaves an
 * earlier output in place.
 */
#include "tools/postcodes/Postcodes.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/sparse_mem_array.hpp>
#include <osmium/visitor.hpp>

#include "tools/mapc/OsmInput.h"
#include "tools/mapwriter/PostcodeWriter.h"

namespace {

// Rounds to the nearest 1/100,000 degree, halves away from zero: 13.377704 gives 1337770 and
// -0.000006 gives -1.
int32_t MapUnits(double aDegrees) { return int32_t(std::lround(aDegrees * 100000.0)); }

class CPostcodeHandler : public osmium::handler::Handler {
public:
    explicit CPostcodeHandler(mapwriter::CPostcodeCollector& aOut) : iOut(aOut) {}
    void node(const osmium::Node& aNode) {
        const char* code = aNode.tags()["addr:postcode"];
        // Tested before lon() and lat(), which throw on an invalid location and would end the
        // whole run.
        if (code && aNode.location().valid()) Count(iOut.Add(code, MapUnits(aNode.location().lon()), MapUnits(aNode.location().lat())));
    }
    void way(const osmium::Way& aWay) {
        const char* code = aWay.tags()["addr:postcode"];
        if (!code) return;
        // Averages the located nodes only: two at longitude 10.0 and 10.2 beside one without a
        // location give 10.1.
        double x = 0, y = 0;
        int32_t n = 0;
        for (const osmium::NodeRef& ref : aWay.nodes())
            if (ref.location().valid()) {
                x += ref.location().lon();
                y += ref.location().lat();
                ++n;
            }
        // A way with no located node would divide by zero; it is skipped and enters neither count.
        if (n > 0) Count(iOut.Add(code, MapUnits(x / n), MapUnits(y / n)));
    }
    int32_t iUsed = 0, iRefused = 0;

private:
    void Count(bool aUsed) { ++(aUsed ? iUsed : iRefused); }
    mapwriter::CPostcodeCollector& iOut;
};

}  // namespace

int32_t MakePostcodes(const std::vector<std::string>& aArgs, std::ostream& aOut, std::ostream& aErr) {
    int32_t cut = 0;
    std::vector<std::string> files;
    for (size_t i = 0; i < aArgs.size(); ++i) {
        if (aArgs[i] == "--cut" && i + 1 < aArgs.size()) {
            char* end = nullptr;
            const long value = std::strtol(aArgs[++i].c_str(), &end, 10);
            // An empty value parses as 0 and "12x" leaves text at end, so both are refused. The
            // upper limit also catches strtol's saturated overflow and keeps the cast to int32_t
            // exact.
            if (!end || *end || value <= 0 || value > 100000000) {
                aErr << "postcodes: --cut takes a count of entries\n";
                return 1;
            }
            cut = int32_t(value);
        } else {
            files.push_back(aArgs[i]);
        }
    }
    if (files.size() != 2) {
        aErr << "usage: postcodes IN.osm.pbf OUT.postal [--cut N]\n";
        return 1;
    }
    mapwriter::CPostcodeCollector collector;
    CPostcodeHandler handler(collector);
    try {
        using TIndex = osmium::index::map::SparseMemArray<osmium::unsigned_object_id_type, osmium::Location>;
        TIndex index;
        osmium::handler::NodeLocationsForWays<TIndex> locations(index);
        // Extracts cut ways at their border. Without this a way naming an absent node would throw;
        // now that node just stays without a location.
        locations.ignore_errors();
        // Read as the map compiler reads it, through its reader (whose
        // code is compiled once, there).
        mapc::ReadOsmBuffers(files[0], osmium::osm_entity_bits::node | osmium::osm_entity_bits::way,
                             [&](osmium::memory::Buffer& aBuffer) { osmium::apply(aBuffer, locations, handler); });
    } catch (const std::exception& e) {
        aErr << "postcodes: " << files[0] << ": " << e.what() << "\n";
        return 1;
    }
    const std::vector<mapwriter::TPostcodeEntry> entries = collector.Entries();
    const mapwriter::TBytes bytes = mapwriter::WritePostcodeFile(entries, cut);
    // Lies beside the target, so the rename stays inside one directory. The block below closes the
    // stream before that rename.
    const std::string temp = files[1] + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            aErr << "postcodes: cannot write " << files[1] << "\n";
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), files[1].c_str()) != 0) {
        aErr << "postcodes: cannot write " << files[1] << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    aOut << "postcodes: " << files[1] << ": " << entries.size() << " codes from " << handler.iUsed << " addresses ("
         << handler.iRefused << " codes refused)\n";
    return 0;
}

// A whole compiled map's road network through the map object: a drawn map
// (junctions, bends with shape points, one-ways, names, a roundabout and a
// restricted turn) is compiled once by the map builder and must open and
// read back whole; each input then damages its node, line or name file
// (records well past the headers) and the map is opened again and every
// node read with its lines, neighbours, shapes and names.
// fuzz-runs: 300
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzMaps.h"

namespace {

const char KGrid[] = R"(
    a---b---c       h
    |    \   \     /
    d     e---f---g
    |         |
    i---j-----k   m
)";

const char KWays[] =
    "abc primary name=High Street ref=A1\n"
    "adi residential name=Mill Lane\n"
    "bef secondary name=Station Road\n"
    "cfg tertiary oneway name=Bridge Street\n"
    "gh residential name:fr=Rue Haute name=Top Road\n"
    "ijk residential name=Low Road\n"
    "fk service\n"
    "km track surface=gravel\n";

// Opens the map and reads every node with all it leads to: the number of
// lines read, or -1 when the map does not open.
int32_t ReadAll(const std::string& aFolder, uint32_t aVariant) {
    fuzz::TOpenedMap map(aFolder);
    if (!map.IsOpen()) return -1;
    CData& data = map.Data();
    int32_t lines = 0;
    const int32_t nodes = int32_t(data.NodeCount());
    for (int32_t id = -1; id <= nodes && id < 200; ++id) {
        TNodeRec node;
        if (!data.ReadNode(id, &node)) continue;
        TLineRec recs[KMaxNodeLines];
        for (uint32_t type : {0u, 1u, 2u, 4u}) {
            const int32_t n = data.ReadNodeLines(node, type, recs, KMaxNodeLines);
            for (int32_t k = 0; k < n && k < KMaxNodeLines; ++k) {
                ++lines;
                TLineRec& line = recs[k];
                TNodeRec other;
                if (!data.ReadNode(line.iTo, &other)) continue;
                TPoint* shape = nullptr;
                const int32_t points = data.ReadLineShape(node, other, &shape);
                if (shape) data.ReleaseShape(shape);
                (void)points;
                TPoint along[64];
                data.ReadShape(node, other, along, 64);
                const int32_t name = data.GetLineNameId(line);
                if (name >= 0) {
                    Tbuf<256> text;
                    int32_t language = -1;
                    data.ReadNameText(data.IsNameGroup(name) ? data.ResolveNameGroup(name, int32_t(aVariant & 1) - 1) : name,
                                      text, &language);
                }
            }
        }
        int32_t neighbours[64];
        data.ReadNodeNeighbours(node, neighbours);
        int32_t nodeName = 0, nodeName2 = 0;
        TLineRec tail[KMaxNodeLines];
        const uint32_t type = 5 + aVariant % 5;
        const int32_t n = data.ReadNodeLinesWithShape(node, &nodeName, &nodeName2, type, tail, KMaxNodeLines);
        if (type == 5 || type == 7 || type == 8)
            for (int32_t k = n - 1; k >= 0; --k) data.ReleaseLineBuffers(tail[k]);
    }
    return lines;
}

const fuzz::TCompiledMap& Base() {
    static const fuzz::TCompiledMap base = [] {
        fuzz::TCompiledMap b = fuzz::CompileDrawnMap(KGrid, KWays, {"cnode.dat", "cline.dat", "cname.dat"});
        fuzz::ExpectBase(!b.iFiles[0].empty() && !b.iFiles[1].empty() && ReadAll(b.iFolder, 0) >= 2 * 12,
                         "compiled map");
        return b;
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const fuzz::TCompiledMap& base = Base();
    const uint8_t choice = aSize > 0 ? aData[0] : 0;
    base.ReadDamaged(choice % 3, aData, aSize, [&] { ReadAll(base.iFolder, choice >> 2); });
    return 0;
}

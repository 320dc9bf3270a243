// The lane tables of a compiled map through the map object and lane
// guidance's reading: a drawn map with lanes of the lane tags (two-way and
// one-way roads, arrows and plain lanes, junction views) is compiled once
// by the map builder and must read back whole; each input then damages its
// line file or its map information (the lane tables' codes) and every
// line's lanes are read again, as stored and as driven each way.
// fuzz-runs: 300
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzMaps.h"
#include "guidance/lanes/LaneInfoController.h"

namespace {

const char KGrid[] = R"(
    p       q
    |       |
x---a-------b---y
    |       |
    r       t---u
)";

const char KWays[] =
    "ab primary lanes:forward=2 lanes:backward=2 turn:lanes:forward=left|through;right "
    "turn:lanes:backward=left;through|right junction_view=0,1023\n"
    "xa primary lanes=4\npa primary oneway turn:lanes=left|through|right\nar primary\n"
    "by primary\nqb primary oneway turn:lanes=slight_left|reverse\nbt primary lanes=2\ntu residential\n";


// Every line's lanes: the number of lanes read, -1 when the map does not open.
int32_t ReadAll(const std::string& aFolder) {
    fuzz::TOpenedMap map(aFolder);
    if (!map.IsOpen()) return -1;
    CData& data = map.Data();
    int32_t lanes = 0;
    // A table of this read's own: kept from the input before, what a reader
    // left unwritten would differ by what came before.
    std::vector<TLaneInfo> tableOfThisRead(KMaxLanes);
    TLaneInfo* const table = tableOfThisRead.data();
    for (int32_t id = 0; id <= int32_t(data.NodeCount()) && id < 64; ++id) {
        TNodeRec node;
        if (!data.ReadNode(id, &node)) continue;
        TLineRec recs[KMaxNodeLines];
        const int32_t n = data.ReadNodeLines(node, 0, recs, KMaxNodeLines);
        for (int32_t k = 0; k < n && k < KMaxNodeLines; ++k) {
            TLineRec stored;
            const int32_t read = data.ReadLaneInfo(node, recs[k].iTo, stored, table);
            if (read > 0) lanes += read;
            // Driven from this node's end and from the other.
            for (int32_t way = 0; way < 2; ++way) {
                TLineRec driven = recs[k];
                if (way) std::swap(driven.iFrom, driven.iTo);
                const int32_t count = CLaneInfoController::ReadLanes(data, driven, nullptr, 0, table, KMaxLanes);
                if (count > 0) CLaneInfoController::AdjustArrowsForManoeuvre(table, count, (id + k) % 8);
            }
        }
    }
    return lanes;
}

const fuzz::TCompiledMap& Base() {
    static const fuzz::TCompiledMap base = [] {
        fuzz::TCompiledMap b = fuzz::CompileDrawnMap(KGrid, KWays, {"cline.dat", "mapinfo.dat"});
        fuzz::ExpectBase(ReadAll(b.iFolder) == 15, "lanes of the compiled map: 4 + 4 + 3 + 2 + 2");
        return b;
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const fuzz::TCompiledMap& base = Base();
    base.ReadDamaged((aSize > 0 ? aData[0] : 0) % 2, aData, aSize, [&] { ReadAll(base.iFolder); });
    return 0;
}

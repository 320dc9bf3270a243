// Outside bytes (a per-map settings file) into the saved route's reader, on
// a small drawn map: every refusal must leave the record empty.
// fuzz-runs: 5000
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/stream/SerialStream.h"
#include "fuzz/FuzzFiles.h"
#include "routing/RouteStream.h"
#include "tools/mapwriter/FixtureMap.h"

namespace {

// Compiles a small drawn map into a scratch folder and opens it once; each input is then
// deserialized as a route record against that same open map. If any setup step fails, iOpen stays
// false and inputs are skipped.
struct TMap {
    TMap() {
        if (iPool.Init() != 0) return;
        iFolder = fuzz::ScratchFolder();
        mapwriter::TFixtureMap map;
        std::string error;
        if (!mapwriter::CompileFixtureMap("a-b-c\n|   |\nd---e\n", "abc residential\nad residential\nce residential\nde residential\n",
                                          iFolder + "/map", map, error, mapwriter::TFixtureOptions()))
            return;
        iOpen = iData.Open(Tbuf<512>((iFolder + "/map/").c_str()), 300, 1, 1, Tbuf<8>("")) == 0;
    }
    ~TMap() {
        if (iOpen) iData.CloseMap();
    }
    // Declared before iData, which is given its address: members are destroyed in reverse order,
    // so the pool outlives the map data.
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    std::string iFolder;
    bool iOpen = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static TMap map;
    if (!map.iOpen) return 0;
    fuzz::TStreamInput input(aData, aSize);
    CSerialStream s;
    if (s.OpenMemory(false, input.iData, input.iSize) == 0) {
        CRouteStream record;
        record.Serialize(s, &map.iData, 0, 0, 0, 0, 0);
        // A stream error after some nodes were read must not leave a partial route; an empty
        // record without an error is accepted too.
        if (s.Error() && record.NodeCount() != 0) std::abort();
        if (record.NodeCount() > 0) {
            CRouteRoads* roads = record.TakeRoadList(0);
            if (!roads) std::abort();
            // The taken list is this caller's to release, once per input.
            roads->Release();
        }
    }
    return 0;
}

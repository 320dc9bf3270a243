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
#include "routing/RouteStream.h"
#include "tools/mapwriter/FixtureMap.h"

namespace {

struct TMap {
    TMap() {
        char folder[] = "/tmp/nav-fuzz-route-XXXXXX";
        if (!mkdtemp(folder) || iPool.Init() != 0) return;
        iFolder = folder;
        mapwriter::TFixtureMap map;
        std::string error;
        if (!mapwriter::CompileFixtureMap("a-b-c\n|   |\nd---e\n", "abc residential\nad residential\nce residential\nde residential\n",
                                          iFolder + "/map", map, error, mapwriter::TFixtureOptions()))
            return;
        iOpen = iData.Open(Tbuf<512>((iFolder + "/map/").c_str()), 300, 1, 1, Tbuf<8>("")) == 0;
    }
    ~TMap() {
        if (iOpen) iData.CloseMap();
        if (!iFolder.empty()) std::system(("rm -rf '" + iFolder + "'").c_str());
    }
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
    std::string iFolder;
    bool iOpen = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static TMap map;
    if (!map.iOpen) return 0;
    // Half the inputs start as the stream's header and a route record.
    static const uint8_t KHeader[] = {0x04, 0x00, 0xDD, 0x0F, 0x00, 0x00, 0xBF, 0xB5, 0xFA, 0xA0,
                                      0x09, 0x68, 0xD7, 0x12, 0x08, 0x26, 0x25};
    std::vector<uint8_t> bytes;
    if (aSize > 0 && (aData[0] & 1)) bytes.assign(KHeader, KHeader + sizeof KHeader);
    bytes.insert(bytes.end(), aData, aData + aSize);
    uint8_t* data = new uint8_t[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    CSerialStream s;
    if (s.OpenMemory(false, data, int32_t(bytes.size())) == 0) {
        CRouteStream record;
        record.Serialize(s, &map.iData, 0, 0, 0, 0, 0);
        if (s.Error() && record.NodeCount() != 0) std::abort();
        if (record.NodeCount() > 0) {
            CRouteRoads* roads = record.TakeRoadList(0);
            if (!roads) std::abort();
            roads->Release();
        }
    }
    delete[] data;
    return 0;
}

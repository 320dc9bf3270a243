// The map-correction stores: the user's own file and the one a server
// sends. The input is a store: on its own or XORed over a valid store; one
// that is read must write back as a store that reads again the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "poi/corrections/MapPatchStore.h"

namespace {

const std::vector<uint8_t>& Valid() {
    static const std::vector<uint8_t> valid = [] {
        CMapPatchStore store{Tbuf<4>("")};
        TPatchRecord line;
        line.iValue = 0x18;
        line.AddLines({{12, 13}, {13, 40}});
        store.Records().push_back(line);
        TPatchRecord name;
        name.iType = EPatchStreetName;
        name.AddLines({{5, 6}});
        name.AddText(EFieldName, "Rue Neuve");
        name.AddText(EFieldName, "FRE");
        store.Records().push_back(name);
        TPatchRecord poi;
        poi.iType = EPatchPoi;
        poi.iOperation = 2;
        poi.AddPoint(EFieldPosition, TPoint(741901, 4375313));
        poi.AddWord(EFieldCategory, 7311);
        poi.AddText(EFieldPoiName, "Station Avia");
        store.Records().push_back(poi);
        std::vector<uint8_t> bytes = store.Serialise();
        fuzz::ExpectBase(store.Parse(bytes.data(), int64_t(bytes.size())) == 0 && store.Records().size() == 3,
                         "map-correction store");
        return bytes;
    }();
    return valid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<uint8_t> file;
    if (aSize > 0 && (aData[0] & 1)) {
        file = Valid();
        for (size_t i = 1; i < aSize && i - 1 < file.size(); ++i) file[i - 1] ^= aData[i];
    } else {
        file.assign(aData, aData + aSize);
    }
    CMapPatchStore store{Tbuf<4>("")};
    if (store.Parse(file.data(), int64_t(file.size())) != 0) {
        if (!store.Records().empty() || store.Error().empty()) std::abort();
        return 0;
    }
    for (const TPatchRecord& r : store.Records()) {
        r.Lines();
        TPoint at;
        r.Point(EFieldPosition, at);
        r.Words(EFieldCities);
    }
    // What is written reads again as the same store (reserved bytes are
    // written as 0, so the bytes may differ there only).
    const std::vector<uint8_t> written = store.Serialise();
    if (written.size() != file.size()) std::abort();
    CMapPatchStore again{Tbuf<4>("")};
    if (again.Parse(written.data(), int64_t(written.size())) != 0 || again.Serialise() != written) std::abort();
    return 0;
}

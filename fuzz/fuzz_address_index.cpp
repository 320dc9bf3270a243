// The address index read from damaged copies of an index the map writer
// made, and from raw input: every entry of an index that opens is read, and
// the searches' bisections run over it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "search/AddressIndex.h"
#include "search/NameKey.h"
#include "tools/mapwriter/AddressIndexWriter.h"

namespace {

// Builds the undamaged index through the map writer, so the damaged copies start from a layout the
// reader knows. The second city has two names in different languages, which gives one city more
// than one key.
std::vector<uint8_t> IndexFile() {
    using namespace mapwriter;
    std::vector<TIndexCity> cities(3);
    cities[0] = {742000, 4373000, 400, {{"Monaco", "FRE"}}};
    cities[1] = {742600, 4374000, 9, {{"Monte-Carlo", "FRE"}, {"Montecarlo", "ITA"}}};
    cities[2] = {745000, 4376000, 16, {{"Menton", "FRE"}}};
    std::vector<TIndexLine> lines;
    const char* names[] = {"Rue Grimaldi", "Boulevard Princesse Charlotte", "Avenue de la Costa", "Rue Émile de Loth"};
    // Eight lines share four names, so each name gets two lines: i = 5 has node 11, other node 10
    // and name 1, as does i = 1 for the name. Only even i carry house numbers, which leaves names
    // 1 and 3 without them.
    for (int32_t i = 0; i < 8; ++i) {
        TIndexLine line;
        line.iNode = 2 * i + 1;
        line.iOther = 2 * i;
        line.iNameId = i % 4;
        line.iNames = {{names[i % 4], "FRE"}};
        line.iPoints = {{742000 + 100 * i, 4373000 + 50 * i}, {742050 + 100 * i, 4373020 + 50 * i}};
        line.iHouseNumbers = i % 2 == 0;
        lines.push_back(line);
    }
    std::vector<THouseNumberDesc> houses = {{742010, 4373005, "12a", "Rue Grimaldi"},
                                            {742110, 4373055, "3", "Boulevard Princesse Charlotte"},
                                            {749000, 4379000, "7", "Place du Marché"}};
    return WriteAddressIndex(cities, lines, houses);
}

// Call this only after OpenBytes returned 0. The volatile sum has no meaning of its own; it keeps
// the compiler from dropping the reads.
void ReadAll(const CAddressIndex& aIndex, const std::string& aPrefix) {
    volatile size_t sink = 0;
    for (int32_t i = 0; i < aIndex.CityKeyCount(); ++i) sink += aIndex.CityKey(i).iKey.size() + aIndex.CityKey(i).iDisplay.size();
    for (int32_t c = 0; c < aIndex.CityCount(); ++c) {
        int32_t first = 0, count = 0;
        aIndex.CityStreetKeys(c, first, count);
        sink += size_t(aIndex.LowerStreetKey(first, count, aPrefix));
        for (int32_t k = first; k < first + count; ++k) sink += aIndex.StreetKey(k).iKey.size();
    }
    for (int32_t s = 0; s < aIndex.StreetCount(); ++s) {
        // The first-and-count ranges come from the entry itself and go on to Line and House
        // unchecked, so a damaged range is exercised too.
        const TIndexStreet street = aIndex.Street(s);
        sink += street.iDisplay.size();
        for (int32_t l = 0; l < street.iLineCount; ++l) sink += size_t(aIndex.Line(street.iFirstLine + l).iNode);
        for (int32_t h = 0; h < street.iHouseCount; ++h) sink += aIndex.House(street.iFirstHouse + h).iText.size();
        std::vector<int32_t> named;
        aIndex.StreetsOfName(street.iNameId, named);
        sink += named.size();
    }
    sink += size_t(aIndex.LowerCityKey(aPrefix));
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> good = IndexFile();
    const std::string prefix = namekey::FromUtf8(std::string(reinterpret_cast<const char*>(aData), aSize > 12 ? 12 : aSize));
    CAddressIndex damaged;
    // The input's length also picks the second argument: 7 bytes pass 3, 8 bytes pass -1.
    if (damaged.OpenBytes(fuzz::Damaged(good, aData, aSize), aSize % 2 ? 3 : -1) == 0) ReadAll(damaged, prefix);
    CAddressIndex raw;
    if (raw.OpenBytes(std::vector<uint8_t>(aData, aData + aSize), -1) == 0) ReadAll(raw, prefix);
    return 0;
}

// The smart name index read from damaged copies of an index the writer made
// and from raw input, then matched against typed text taken from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "search/SmartIndex.h"
#include "tools/mapwriter/AddressIndexWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::vector<uint8_t> good = mapwriter::WriteSmartIndex(
        {{"MONACO", 0}, {"MONTE CARLO", 1}}, {{"AVENUE DE LA COSTA", 0}, {"RUE GRIMALDI", 0}, {"RUE \xC3\x89MILE", 1}});
    for (int pass = 0; pass < 2; ++pass) {
        CSmartIndex index;
        const std::vector<uint8_t> bytes = pass == 0 ? fuzz::Damaged(good, aData, aSize)
                                                     : std::vector<uint8_t>(aData, aData + aSize);
        if (!index.ReadBytes(std::vector<uint8_t>(bytes))) continue;
        CSimpleArray<uint16_t> typed(16);
        for (size_t i = 0; i + 1 < aSize && i < 40; i += 2) typed.Append(uint16_t(aData[i] | aData[i + 1] << 8));
        index.SetCity(aSize % 3 == 0 ? -1 : int32_t(aSize % 3));
        for (int32_t layer = -1; layer <= 2; ++layer) {
            index.Match(layer, typed, int32_t(aSize % 2));
            CSimpleArray<uint16_t> next(16);
            index.NextCharacters(next, aSize ? aData[0] : 0);
            index.CanContinue(aSize ? aData[aSize - 1] : 'A');
        }
    }
    return 0;
}

/*
 * Serializes a map's table description into separate byte blocks: the node index, the cities built
 * by WriteCityTable and, on request, the string lists.
 */
#include "tools/mapwriter/TablesWriter.h"

namespace mapwriter {

TTablesParts WriteTablesParts(const TTablesDesc& aDesc, int32_t aVersion, bool aRestrictionLists) {
    TTablesParts parts;
    // Word 0 is the actual cell data size; iIndexHeader[0] is not used.
    PutLe32(parts.iNodeIndex, uint32_t(aDesc.iCellData.size()));
    for (int32_t w = 1; w < 25; ++w) PutLe32(parts.iNodeIndex, uint32_t(aDesc.iIndexHeader[w]));
    for (int32_t v : aDesc.iMapRect) PutLe32(parts.iNodeIndex, uint32_t(v));
    parts.iNodeIndex.insert(parts.iNodeIndex.end(), aDesc.iCellData.begin(), aDesc.iCellData.end());

    parts.iBlobs = WriteCityTable(aDesc.iCountries);
    // From version 650 the sections lead iCities, hence offset 0; this assignment must come before
    // the cities are appended.
    if (aVersion >= 650) {
        parts.iSectionsOffset = 0;
        parts.iCities = parts.iBlobs.iSections;
    }
    parts.iCities.insert(parts.iCities.end(), parts.iBlobs.iCities.begin(), parts.iBlobs.iCities.end());

    if (aRestrictionLists)
        for (const auto& list : aDesc.iStringLists) {
            TBytes texts;
            for (const std::string& text : list) {
                texts.insert(texts.end(), text.begin(), text.end());
                texts.push_back(0);
            }
            // The size includes the terminators: "A" and "BC" give 5, an empty list 0.
            PutLe32(parts.iStringLists, uint32_t(texts.size()));
            parts.iStringLists.insert(parts.iStringLists.end(), texts.begin(), texts.end());
        }
    return parts;
}

} // namespace mapwriter

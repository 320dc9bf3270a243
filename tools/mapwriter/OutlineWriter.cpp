/*
 * Builds the record tables and the outline data side by side in a single pass, because the three
 * base words that go between them are known only once the data of the preceding levels has been
 * measured.
 */
#include "tools/mapwriter/OutlineWriter.h"

#include <stdexcept>

namespace mapwriter {

TBytes WriteOutlineTables(const TOutlineTablesDesc& aDesc) {
    TBytes out, data;
    uint32_t bases[3];
    for (int level = 0; level < 3; ++level) {
        bases[level] = uint32_t(data.size());
        const std::vector<TOutlineDesc>& records = aDesc.iLevels[level];
        PutLe32(out, uint32_t(records.size() * 12));
        for (const TOutlineDesc& record : records) {
            if (record.iKind > 15 || record.iData.size() > 0xFFF)
                throw std::invalid_argument("outline kind or length does not fit its word");
            out.insert(out.end(), record.iFields.begin(), record.iFields.end());
            // Length 5 with kind 2 gives 0x2005; the check above keeps the two parts from
            // overlapping.
            PutLe16(out, uint32_t(record.iData.size()) | uint32_t(record.iKind) << 12);
            data.insert(data.end(), record.iData.begin(), record.iData.end());
        }
    }
    for (uint32_t base : bases) PutLe32(out, base);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace mapwriter

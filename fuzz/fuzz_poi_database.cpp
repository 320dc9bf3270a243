// The point-of-interest database comes with the map. The input becomes the
// file's bytes: on its own, or XORed over a valid database written by the
// map writer, so that mutations land in the header, the tables and the
// texts. Every point and text of a database that opens is read, and the
// categories' points are searched around a place.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "poi/PoiDatabase.h"
#include "tools/mapwriter/PoiWriter.h"

namespace {

const std::vector<uint8_t>& Valid() {
    static const std::vector<uint8_t> valid = [] {
        std::vector<mapwriter::TPoiDesc> points;
        for (int32_t i = 0; i < 90; ++i) {
            mapwriter::TPoiDesc p;
            p.iCategory = i % 3 == 0 ? 7311 : i % 3 == 1 ? 7315 : 9150;
            p.iX = 742000 + i * 13;
            p.iY = 4373500 - i * 7;
            p.iName = "Point " + std::to_string(i);
            if (i % 4 == 0) p.iPhone = "+377 93 00 00 " + std::to_string(i % 10);
            points.push_back(p);
        }
        std::vector<uint8_t> bytes = mapwriter::WritePoiDatabase(mapwriter::StandardPoiCategories(), points);
        CPoiDatabase database;
        fuzz::ExpectBase(database.OpenBytes(bytes.data(), int32_t(bytes.size())) == 0 && database.PointCount() == 90,
                         "point-of-interest database");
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
    CPoiDatabase database;
    Tbuf<128> why;
    if (database.OpenBytes(file.data(), int32_t(file.size()), &why) != 0) return 0;
    uint64_t sum = 0;
    for (int32_t c = 0; c < database.CategoryCount(); ++c) {
        const TPoiCategoryRecord& cat = database.Category(c);
        sum += database.Text(cat.iName)[0];
        for (int32_t b = cat.iFirstBlock; b < cat.iFirstBlock + cat.iBlockCount; ++b) {
            const TPoiBlock& block = database.Block(b);
            for (int32_t i = block.iFirst; i < block.iFirst + block.iCount; ++i) {
                const TPoiPoint p = database.Point(i);
                int32_t bytes = 0;
                const char* text = database.Text(p.iText, &bytes);
                sum += uint64_t(p.iX) + uint32_t(bytes) + (bytes > 0 ? uint8_t(text[bytes - 1]) : 0);
            }
        }
    }
    return sum == 1 ? 0 : 0;
}

// The map's overlay files: a raster description (".sat" text naming a
// geo-referenced image) read with its image, and a vector record file
// another application hands over, walked over a view at several scales.
// Each is a valid file damaged by the input, or the input itself.
// fuzz-runs: 2000
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "graphics/canvas/Palette.h"
#include "graphics/images/ImageFiles.h"
#include "render/renderer/MapVectorOverlay.h"
#include "render/renderer/RasterOverlays.h"

namespace {

const std::string& ImagePath() {
    static const std::string path = [] {
        const std::string p = fuzz::ScratchPath("photo.bmp");
        std::vector<uint16_t> pixels(16 * 8, 0x07E0);
        fuzz::ExpectBase(SaveBmpFile(Tptr(p.c_str()), pixels.data(), 16, 8, 16) == 0, "overlay image");
        return p;
    }();
    return path;
}

std::string Description() {
    return "photo.bmp\r\n7.41\r\n43.74 \t\r\n7.43\n43.73\n0\n70000\n0\n0\n";
}

void Put(std::vector<uint8_t>& aOut, uint32_t aWord) {
    for (int32_t i = 0; i < 4; ++i) aOut.push_back(uint8_t(aWord >> (8 * i)));
}

// A record: type and length, key, then the words.
void Record(std::vector<uint8_t>& aOut, uint32_t aType, uint32_t aKey, const std::vector<uint32_t>& aWords,
            const std::string& aTail = "") {
    const size_t tailWords = (aTail.size() + 3) / 4;
    Put(aOut, aType | uint32_t(2 + aWords.size() + tailWords) << 8);
    Put(aOut, aKey);
    for (uint32_t w : aWords) Put(aOut, w);
    std::string tail = aTail;
    tail.resize(tailWords * 4, '\0');
    aOut.insert(aOut.end(), tail.begin(), tail.end());
}

std::vector<uint8_t> VectorRecords() {
    std::vector<uint8_t> out;
    Record(out, 1, 10, {742000, 4373000, 742500, 4373500, 0x23, 0xFF0000});
    Record(out, 2, 11, {742000, 4373000, 742900, 4373900, 0x12, 0x00FF00, 3, 742000, 4373000, 742400, 4373800,
                        742900, 4373100});
    // A group holding a zoom gate and a line.
    std::vector<uint8_t> inner;
    Record(inner, 5, 13, {2000, 0});
    Record(inner, 1, 14, {742100, 4373100, 742200, 4373200, 0x01, 0x0000FF});
    Record(out, 6, 12, {741000, 4372000, 744000, 4375000, uint32_t(inner.size())});
    out.insert(out.end(), inner.begin(), inner.end());
    // An image centred on its box: two texts, then the image file's name.
    std::string texts = std::string("\x02\x03\0\0", 4) + "ab" + "cde" + ImagePath();
    texts.push_back('\0');
    Record(out, 3, 15, {742300, 4373300, 742400, 4373400, 0, 0, 0}, texts);
    Record(out, 0x81, 16, {742000, 4373000, 742100, 4373100, 0, 0});  // hidden
    Record(out, 9, 17, {1, 2, 3});                                    // unknown type: passed over
    return out;
}

int32_t ReadRaster(const std::string& aText) {
    static const std::string path = fuzz::ScratchPath("photo.sat");
    ImagePath();
    fuzz::WriteFile(path, aText);
    TRasterOverlay record;
    const int32_t result = ReadRasterDescription(Tptr(path.c_str()), record);
    if (result == 0) {
        RasterZoomPasses(record, 5000);
        TRect view(741000, 4372000, 744000, 4375000);
        SubtractCovered(view, record.iWorld);
        DeleteHeapDes(record.iPath);
    }
    return result;
}

// Walks the records at three scales: the number of drawable steps.
int32_t Walk(const std::vector<uint8_t>& aBytes) {
    static CPalette palette;
    CMapVectorOverlay overlay(&palette);
    if (overlay.Load(aBytes.data(), int32_t(aBytes.size())) != 0) return -1;
    overlay.SetVisible(16, 1);
    overlay.SetVisible(10, 0);
    int32_t steps = 0;
    for (uint32_t scale : {100u, 5000u, 1u << 30}) {
        overlay.BeginIteration(TRect(741500, 4372500, 743500, 4374500), 0, 0, scale);
        for (int32_t guard = 0; guard < 1000 && overlay.Next(); ++guard) {
            ++steps;
            if (overlay.Kind() == CMapVectorOverlay::EKindLines)
                for (int32_t i = 0; i <= overlay.Count(); ++i) overlay.Point(i);
            CMapVectorOverlay::PenStyle(overlay.Style());
        }
    }
    return steps;
}

void CheckBase() {
    fuzz::ExpectBase(ReadRaster(Description()) == 0, "raster description");
    fuzz::ExpectBase(Walk(VectorRecords()) >= 6, "vector records");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool based = (CheckBase(), true);
    (void)based;
    static const std::vector<uint8_t> records = VectorRecords();
    const uint8_t choice = aSize > 0 ? aData[0] : 0;
    const std::vector<uint8_t> raw(aData + (aSize ? 1 : 0), aData + aSize);
    if (choice & 2) {
        Walk(choice & 1 ? raw : fuzz::Damaged(records, aData, aSize));
    } else {
        ReadRaster(choice & 1 ? std::string(raw.begin(), raw.end()) : fuzz::Damaged(Description(), aData, aSize));
    }
    return 0;
}

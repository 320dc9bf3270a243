// The face reader on outside bytes: a written face layer ("faces.met" and
// "faces.dat") damaged by the input and opened, then every cell decoded; or
// the input read directly as the records of a face cell.
// fuzz-runs: 1500
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "DataCore/Database/records/FaceLayers.h"
#include "DataCore/Database/records/Faces.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"
#include "tools/mapwriter/FaceWriter.h"

namespace {

// The writer and the map values given to Open share this set, so the reader expects the same parts
// that were written.
constexpr uint32_t KFeatures = 0x80000001u | KFeatureFaceExtra | KFeatureFaceKindTable | KFeatureFaceHoles |
                               KFeatureSecondOrderDeltas;

mapwriter::TFaceLayerFiles SeedLayer() {
    mapwriter::TFaceLayerDesc desc;
    desc.iVersion = 780;
    desc.iFeatures = KFeatures;
    desc.iKindList = {1, 20, 30};
    desc.iMaxLeaf = 3;
    for (int32_t i = 0; i < 12; ++i) {
        mapwriter::TFaceDesc face;
        // Cycles through the three kinds of iKindList, so each is used by four faces.
        face.iKind = i % 3 == 0 ? 1 : i % 3 == 1 ? 20 : 30;
        face.iExtra = i;
        const int32_t x = 740000 + 300 * i, y = 4372000 + 170 * (i % 5);
        // The step to the third point is long beside the others, so small and large differences
        // occur in one ring.
        face.iRings.push_back({{x, y}, {x + 90, y + 5}, {x + 2000, y + 80}, {x + 40, y + 120}});
        // Faces 0, 4 and 8 get a second ring that lies inside the first, which gives the reader
        // holes to decode.
        if (i % 4 == 0) face.iRings.push_back({{x + 30, y + 30}, {x + 40, y + 40}, {x + 35, y + 50}});
        desc.iFaces.push_back(face);
    }
    return mapwriter::WriteFaceLayer(desc);
}

std::string TempPath(const char* aName) { return fuzz::ScratchPath(std::string("faces.") + aName); }

using fuzz::WriteFile;

// Decodes faces from the reader until the data end or a face is refused.
void DecodeFaces(TBitReader& aReader, const TFaceCoding& aCoding, int32_t aLimit) {
    for (int32_t k = 0; k < aLimit; ++k) {
        TFaceRec face;
        // The point count comes from damaged data, so it is checked against what the reader has
        // left before it sizes the allocation below.
        if (ReadFaceHead(aReader, aCoding, face) != 0 || !FaceBodyFits(aReader, aCoding, face.iPointCount)) return;
        // Odd turns pass no array, so the body is also read without a place for its points.
        TPoint* points = k % 2 ? nullptr : static_cast<TPoint*>(SysAlloc(sizeof(TPoint) * size_t(face.iPointCount)));
        const int32_t result = ReadFaceBody(aReader, aCoding, face, points);
        // Freed before the result is looked at, so that a refused face does not leak its points.
        SysFree(points);
        if (result != 0) return;
    }
}

TFaceMapValues MapValues() {
    TFaceMapValues map;
    map.iVersion = 780;
    map.iMapKind = 1;
    map.iFeatures = KFeatures;
    return map;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize < 2) return 0;
    static const mapwriter::TFaceLayerFiles seed = SeedLayer();
    static TFaceLayer* reference = nullptr;
    if (!reference) {
        // Opened once and kept for the process; its coding serves the runs that read the input
        // directly as records.
        reference = new TFaceLayer(nullptr);
        WriteFile(TempPath("met"), seed.iMet);
        WriteFile(TempPath("dat"), seed.iData);
        fuzz::ExpectBase(reference->Open(Tbuf<256>(TempPath("met").c_str()), Tbuf<256>(TempPath("dat").c_str()),
                                         MapValues()) == 0 && reference->HasFaces(),
                         "face layer");
    }

    if (aData[0] & 1) {
        // The input as the records of a cell, with a valid layer's codes.
        TFaceCoding coding = reference->Coding();
        if (aData[0] & 2) {
            coding.iVersion = 810;
            // Works on a copy of the coding, so the reference keeps its own. The second byte sets
            // the cell's size: 0 gives an empty rectangle, 255 one of 24735 by 3315.
            FaceCellCoding(coding, TRect(740000, 4372000, 740000 + aData[1] * 97, 4372000 + aData[1] * 13));
        }
        TBitReader reader(aData + 2, uint32_t(aSize - 2));
        DecodeFaces(reader, coding, 64);
        return 0;
    }

    // Damage the written files: pairs (position, bits) from the input.
    std::vector<uint8_t> met = seed.iMet, dat = seed.iData;
    for (size_t i = 1; i + 2 < aSize; i += 3) {
        std::vector<uint8_t>& target = aData[i] & 1 ? met : dat;
        // The low bit of the first byte picks the file, its other seven bits and the second byte
        // the position. Bytes 5 and 10 pick met at 2 * 256 + 10 = 522, which wraps to 22 in a file
        // of 100 bytes.
        const size_t at = (size_t(aData[i] >> 1) << 8 | aData[i + 1]) % target.size();
        target[at] ^= aData[i + 2];
    }
    // Cuts after the damage, because the modulo above needs a file that is not empty. A last byte
    // of 128 keeps half, 0 keeps nothing.
    if (aData[0] & 2) dat.resize(dat.size() * aData[aSize - 1] / 256);
    // Separate names leave the reference's files as they were written.
    if (!WriteFile(TempPath("met2"), met) || !WriteFile(TempPath("dat2"), dat)) return 0;
    TFaceLayer layer(nullptr);
    if (layer.Open(Tbuf<256>(TempPath("met2").c_str()), Tbuf<256>(TempPath("dat2").c_str()), MapValues()) != 0)
        return 0;
    const TFaceCoding coding = layer.Coding();
    for (int32_t f = 0; f < 16; ++f) {
        int32_t level, offset, length;
        if (!layer.CellHeader(f, level, offset, length)) continue;
        const int64_t position = layer.CellDataPosition(f, offset);
        // The sum is made in 64 bits, so a damaged position cannot wrap past the file-size test.
        // Cells over 65536 bytes are skipped to bound the buffer.
        if (position < 0 || position + length > layer.iDataCache.iFileSize || length > (1 << 16)) continue;
        // Four zero bytes follow the cell's data, but the reader is told only the cell's own
        // length.
        std::vector<uint8_t> window(size_t(length) + 4);
        layer.iDataCache.iPosition = int32_t(position);
        if (length > 0 && layer.iDataCache.Read(length, window.data(), 0) != length) continue;
        TBitReader reader(window.data(), uint32_t(length));
        DecodeFaces(reader, coding, 8);
    }
    return 0;
}

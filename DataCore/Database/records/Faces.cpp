/*
 * Decodes bit-packed area polygons and answers which kinds exist and at what detail they show. A
 * record is read in two stages on one bit reader: ReadFaceHead yields kind and point count, the
 * caller can then allocate, and ReadFaceBody continues from exactly where the head stopped.
 * FaceBodyFits rejects counts that the remaining bits cannot hold. The kind lookups use either the
 * map's own list or a fixed row, chosen by iOwnTable.
 */
#include "DataCore/Database/records/Faces.h"

#include <climits>

#include "DataCore/Database/blocks/Huffman.h"
#include "foundation/active/Errors.h"

namespace {

constexpr uint32_t KDeltaEscape = 1023;
constexpr uint32_t KRingMarker = 1024;
// No real polygon comes near this; it bounds what a corrupt count can allocate.
constexpr int32_t KMaxFacePoints = 1 << 20;

bool Listed(const TFaceKinds& aKinds, int32_t aKind) {
    return aKind >= 0 && aKind <= aKinds.iHighest && aKinds.iIndexOfKind && aKinds.iIndexOfKind[aKind] >= 0;
}

// Position of the highest set bit: 0 gives 0, 255 gives 8 and 256 gives 9.
int32_t BitsFor(uint32_t aValue) {
    int32_t bits = 0;
    for (; aValue; aValue >>= 1) ++bits;
    return bits;
}

// One delta value: the magnitude code (with escape) and its sign.
struct TDeltaReader {
    TBitReader& iReader;
    const TFaceCoding& iCoding;
    bool iSignAlways;
    bool iTwoPoints;

    int32_t Value(uint32_t aCode) {
        uint32_t magnitude = aCode == KDeltaEscape ? ReadBits(iReader, iCoding.iEscapeBits) : aCode;
        // Before version 810 even a zero carries a sign bit, so it must be consumed or all later
        // fields shift. From 810 a two-point face has none, which leaves its deltas non-negative.
        const bool signed_ = iSignAlways || (magnitude != 0 && !iTwoPoints);
        const bool negative = signed_ && ReadBits(iReader, 1);
        return int32_t(negative ? 0u - magnitude : magnitude);
    }
};

} // namespace

int32_t FaceKindIndex(const TFaceKinds& aKinds, int32_t aKind) {
    if (aKinds.iOwnTable) return Listed(aKinds, aKind) ? aKinds.iIndexOfKind[aKind] : KFaceKindNone;
    if (aKind < 0 || aKind > 152) return KFaceKindNone;
    const uint8_t* row = FixedFaceKindRow(aKinds.iMapKind);
    for (int32_t i = 0; i < KFaceKindIndexes; ++i)
        if (row[i] == aKind) return i;
    return KFaceKindNone;
}

int32_t FaceIndexKind(const TFaceKinds& aKinds, int32_t aIndex) {
    if (aKinds.iOwnTable) return aIndex >= 0 && aIndex < aKinds.iCount ? aKinds.iKinds[aIndex] : KFaceKindNone;
    if (aIndex < 0 || aIndex >= KFaceKindIndexes) return KFaceKindNone;
    return FixedFaceKindRow(aKinds.iMapKind)[aIndex];
}

int32_t FaceKindMinLevel(const TFaceKinds& aKinds, int32_t aKind) {
    if (aKinds.iOwnTable && !Listed(aKinds, aKind)) return INT32_MAX;
    return FaceKindLevel(aKind);
}

bool IsFaceKindVisible(const TFaceKinds& aKinds, int32_t aKind, int32_t aDetail) {
    // Tested before the detail, because at KFaceDetailAll or above an unlisted kind would
    // otherwise count as visible.
    if (aKinds.iOwnTable && !Listed(aKinds, aKind)) return false;
    return aDetail >= KFaceDetailAll || aDetail >= FaceKindLevel(aKind);
}

void FaceCellCoding(TFaceCoding& aCoding, const TRect& aCellRect) {
    aCoding.iBaseX = aCellRect.left;
    aCoding.iBaseY = aCellRect.top;
    // Unsigned subtraction keeps extents beyond the int32_t range correct. Left 100 and right 355
    // give 255, hence 8 bits.
    aCoding.iXBits = BitsFor(uint32_t(aCellRect.right) - uint32_t(aCellRect.left));
    aCoding.iYBits = BitsFor(uint32_t(aCellRect.bottom) - uint32_t(aCellRect.top));
}

int32_t ReadFaceHead(TBitReader& aReader, const TFaceCoding& aCoding, TFaceRec& aOut) {
    // Resets the whole record, dropping an earlier iPoints without freeing it.
    aOut = TFaceRec();
    aOut.iKind = int32_t(DecodeHuffman(aReader, aCoding.iKindTable));
    if ((aCoding.iFeatures & KFeatureFaceExtra) && ReadBits(aReader, 1))
        aOut.iExtra = int32_t(ReadBits(aReader, aCoding.iExtraBits));
    const uint32_t count = DecodeHuffman(aReader, aCoding.iPointCountTable);
    if (aReader.Overrun() || count == 0 || count > uint32_t(KMaxFacePoints)) return KErrMapRead;
    aOut.iPointCount = int32_t(count);
    return 0;
}

bool FaceBodyFits(const TBitReader& aReader, const TFaceCoding& aCoding, int32_t aPointCount) {
    // The position test also keeps the unsigned subtraction below from wrapping.
    if (aPointCount < 1 || aPointCount > KMaxFacePoints || uint64_t(aReader.iBitPos) > aReader.BitLimit())
        return false;
    // Each step costs at least its two codes and, before version 810, two
    // sign bits.
    const bool zeroLengthCodes = aCoding.iDeltaTable && aCoding.iDeltaTable[0].iA == 0;
    // At version 780 with ordinary codes, 100 points need at least 99 * 4 = 396 bits; at 810, 198.
    const uint64_t stepBits = (zeroLengthCodes ? 0 : 2) + (aCoding.iVersion < 810 ? 2 : 0);
    return uint64_t(aPointCount - 1) * stepBits <= aReader.BitLimit() - aReader.iBitPos;
}

int32_t ReadFaceBody(TBitReader& aReader, const TFaceCoding& aCoding, TFaceRec& aFace, TPoint* aPoints) {
    const int32_t n = aFace.iPointCount;
    if (!FaceBodyFits(aReader, aCoding, n)) return KErrMapRead;
    const bool mapHoles = (aCoding.iFeatures & KFeatureFaceHoles) != 0;
    const bool holes = mapHoles && ReadBits(aReader, 1);
    const uint32_t x = uint32_t(aCoding.iBaseX) + ReadBits(aReader, aCoding.iXBits);
    const uint32_t y = uint32_t(aCoding.iBaseY) + ReadBits(aReader, aCoding.iYBits);
    aFace.iRingCount = 0;
    if (holes) aFace.iRingStarts[aFace.iRingCount++] = 0;
    if (aPoints) aPoints[0] = TPoint(int32_t(x), int32_t(y));

    const bool signAlways = aCoding.iVersion < 810;
    TDeltaReader delta{aReader, aCoding, signAlways, n == 2};
    const bool secondOrder = (aCoding.iFeatures & KFeatureSecondOrderDeltas) != 0;
    uint32_t px = x, py = y, sumX = 0, sumY = 0;
    for (int32_t i = 1; i < n; ++i) {
        uint32_t code = DecodeHuffman(aReader, aCoding.iDeltaTable);
        // The marker is consumed even when the ring is not recorded (no hole bit, 40 rings
        // reached, or a start above 65535), so the reader stays aligned.
        if (mapHoles && code == KRingMarker) {
            if (holes && aFace.iRingCount < KMaxFaceRings && i <= 0xFFFF) aFace.iRingStarts[aFace.iRingCount++] = uint16_t(i);
            code = DecodeHuffman(aReader, aCoding.iDeltaTable);
        }
        uint32_t dx = uint32_t(delta.Value(code));
        uint32_t dy = uint32_t(delta.Value(DecodeHuffman(aReader, aCoding.iDeltaTable)));
        if (aReader.Overrun()) return KErrMapRead;
        // Values 5, 2, -1 become steps 5, 7, 6; from x = 100 the points are 105, 112, 118.
        if (secondOrder) {
            sumX += dx;
            sumY += dy;
            dx = sumX;
            dy = sumY;
        }
        px += dx;
        py += dy;
        if (aPoints) aPoints[i] = TPoint(int32_t(px), int32_t(py));
    }
    // Needed for a one-point face, where the loop and its own check never run.
    if (aReader.Overrun()) return KErrMapRead;
    // Replaces whatever ring starts were recorded above with 0, 1, 2, 3.
    if (holes && n == 2) {
        aFace.iRingCount = 4;
        for (uint16_t r = 0; r < 4; ++r) aFace.iRingStarts[r] = r;
    }
    return 0;
}

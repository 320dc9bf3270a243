// Area polygons (faces): the face kinds and the detail levels at which they
// are shown, the face record and its decoding into a polygon with holes.
//
// A face record (bit-packed, in a cell of the face data file):
//   1. a code of the kind table: the kind;
//   2. maps with face extras: a bit, 1 followed by the extra value's raw bits;
//   3. a code of the point-count table: the point count n;
//   4. maps with holes: a bit saying that the steps carry ring markers;
//   5. the first point, x and y as raw offsets from a base;
//   6. n - 1 steps, dx then dy: a delta code (1023: escape, the magnitude in
//      raw bits follows; 1024 before a dx on maps with holes: a new ring
//      starts at this point, the real code follows), then a sign bit
//      (1 = negative), which from version 810 is only present for a non-zero
//      value of a face of other than 2 points. With second-order deltas the
//      values are running sums.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/BitStream.h"
#include "foundation/geometry/Geometry.h"

struct THuffmanTable;

constexpr int32_t KMaxFaceRings = 40;
constexpr int32_t KFaceKindNone = 255;
constexpr int32_t KFaceDetailAll = 6;  // detail from which every kind is shown
constexpr int32_t KFaceKindIndexes = 19;

// Feature word bits of the faces.
enum : uint32_t {
    KFeatureFaceExtra = 0x200000,
    KFeatureFaceKindTable = 0x400000,
    KFeatureSecondOrderDeltas = 0x1000000,
    KFeatureFaceHoles = 0x8000000,
};

struct TFaceRec {
    int32_t iKind = -1;
    int32_t iExtra = -1;       // -1: none
    int32_t iPointCount = 0;
    TPoint* iPoints = nullptr;  // null when the face was skipped
    uint16_t iRingStarts[KMaxFaceRings] = {};
    uint16_t iRingCount = 0;
    // The points belong to the map's render cache and are only lent to the
    // scan: valid until its next call, never written, not freed on release.
    bool iLent = false;
};

// The face kinds of a map: its own list (maps with the face-kind table) or
// the fixed tables of its map kind.
struct TFaceKinds {
    bool iOwnTable = false;
    int32_t iMapKind = 1;
    int32_t iCount = 0;                  // own list: kinds by index
    const int32_t* iKinds = nullptr;
    int32_t iHighest = -1;               // own list: kind to index, iHighest + 1 entries
    const int32_t* iIndexOfKind = nullptr;
};

// The lowest detail at which a kind is shown by the fixed level table (6:
// every kind not listed there). Header-only so that the map writer shares it.
constexpr int32_t FaceKindLevel(int32_t aKind) {
    switch (aKind) {
    case 0: case 1: case 2: case 30: return 0;
    case 12: case 20: case 40: case 70: case 71: return 1;
    case 106: case 152: case 200: case 208: case 209: case 210: return 2;
    case 3: case 50: case 60: return 3;
    case 4: case 10: case 100: case 211: return 4;
    case 5: case 6: return 5;
    default: return aKind >= 201 && aKind <= 207 ? 4 : 6;
    }
}

// Kinds by kind index of the fixed tables. Map kind 7 keeps its own row for
// both directions, so that a kind index read from the face index names the
// kind it was written for.
constexpr uint8_t KFixedFaceKinds[3][KFaceKindIndexes] = {
    {30, 12, 20, 40, 70, 0, 10, 106, 152, 60, 50, 100, 71, 1, 2, 3, 4, 5, 6},   // map kind 4
    {1, 30, 0, 12, 40, 20, 70, 71, 60, 50, 2, 3, 106, 152, 4, 100, 10, 5, 6},   // map kind 7
    {12, 1, 30, 40, 20, 70, 71, 0, 60, 50, 2, 3, 106, 152, 4, 100, 10, 5, 6}};  // other map kinds
constexpr const uint8_t* FixedFaceKindRow(int32_t aMapKind) {
    return KFixedFaceKinds[aMapKind == 4 ? 0 : aMapKind == 7 ? 1 : 2];
}

// Kind to kind index and back: 255 outside the tables.
int32_t FaceKindIndex(const TFaceKinds& aKinds, int32_t aKind);
int32_t FaceIndexKind(const TFaceKinds& aKinds, int32_t aIndex);
// The lowest detail at which a kind is shown (0 to 6); INT32_MAX for a kind
// that the map's own list does not hold.
int32_t FaceKindMinLevel(const TFaceKinds& aKinds, int32_t aKind);
bool IsFaceKindVisible(const TFaceKinds& aKinds, int32_t aKind, int32_t aDetail);

// How a layer codes its faces.
struct TFaceCoding {
    int32_t iVersion = 780;
    uint32_t iFeatures = 0;
    const THuffmanTable* iKindTable = nullptr;
    const THuffmanTable* iPointCountTable = nullptr;
    const THuffmanTable* iDeltaTable = nullptr;
    int32_t iEscapeBits = 0;
    int32_t iExtraBits = 0;
    // The first point's base and widths (map-wide before version 810; from
    // 810 those of the cell's rectangle, FaceCellCoding).
    int32_t iBaseX = 0, iBaseY = 0, iXBits = 0, iYBits = 0;
};

// From version 810: the base is the cell's lower corner and the widths the
// bits needed for its extent.
void FaceCellCoding(TFaceCoding& aCoding, const TRect& aCellRect);

// Reads the kind, the extra value and the point count of the face at the
// reader into aOut (points null, no rings): 0, or -9000 when the data end.
int32_t ReadFaceHead(TBitReader& aReader, const TFaceCoding& aCoding, TFaceRec& aOut);
// Reads the rest of the face whose head is in aFace. With aPoints (room for
// the face's point count) the polygon and its ring starts are decoded into
// aPoints and aFace; without, the face is read past. 0, or -9000 for data
// that end early or a point count that the data cannot hold.
int32_t ReadFaceBody(TBitReader& aReader, const TFaceCoding& aCoding, TFaceRec& aFace, TPoint* aPoints);
// Whether the data left at the reader can hold a face body of this many
// points at all: false marks a corrupt count before anything is allocated.
bool FaceBodyFits(const TBitReader& aReader, const TFaceCoding& aCoding, int32_t aPointCount);

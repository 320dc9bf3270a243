// Border and overview lines: the map's outline tables (12-byte records of
// a box and the length and kind of the record's point data) and their
// point data, as the renderer reads them. Sets 0 and 1 are the layer
// tables of maps with several area layers, set 2 the overview tables.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class MMapBorderSource {
public:
    virtual ~MMapBorderSource() = default;
    // The records of a set's table at a level (0 to 2) and their number; 0
    // when there are none.
    virtual int32_t BorderRecords(int32_t aSet, int32_t aLevel, const uint8_t*& aRecords) = 0;
    // aCount bytes of a level's point data from aOffset: 0, or negative
    // when they cannot be read.
    virtual int32_t ReadBorderData(int32_t aSet, int32_t aLevel, int32_t aOffset, uint8_t* aDest, int32_t aCount) = 0;
    // The map declares the border flag (kind limit 2 at close and far scales).
    virtual int32_t DeclaresBorderFlag() { return 0; }
};

// The pen width of border lines at an effective scale.
int32_t BorderPenWidth(int32_t aScale);

// One record decoded: its box in world units, its data length and kind.
struct TBorderRecord {
    TRect iBox;
    int32_t iLength = 0;
    int32_t iKind = 0;
};
TBorderRecord DecodeBorderRecord(const uint8_t* aRecord, int32_t aShift);

// The polylines of a record's point data (world units), each handed to
// aLine with its points; false for data that ends inside a polyline or
// steps a point off the coordinate range.
bool DecodeBorderPolylines(const uint8_t* aData, int32_t aLength, int32_t aShift,
                           void (*aLine)(void* aContext, const TPoint* aPoints, int32_t aCount), void* aContext);

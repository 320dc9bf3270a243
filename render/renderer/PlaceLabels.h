// Place names: the dot and font sizes of a place by its size class, and the
// table that lets the largest places claim the screen first.
#pragma once
#include <cstdint>

#include "foundation/stream/MapRecords.h"

struct TPlaceLabelStyle {
    int32_t iDotSize = 1;
    int32_t iFont = 0;        // font index of the name
    int32_t iSecondFont = 0;  // font index of a second name line
    bool iRing = false;       // a ring around the dot
    int32_t iTextFlags = 0;
};

// The style of a place of aType at aHalvings scale halvings, font index
// aFontIndex, effective scale aScale; aFontCount fonts exist. aChineseRules:
// the device's feature for Chinese maps (larger smallest big-city font).
TPlaceLabelStyle PlaceLabelStyle(int32_t aType, int32_t aHalvings, int32_t aFontIndex, int32_t aScale,
                                 int32_t aFontCount, bool aChineseRules);

// Up to 64 places sorted by node class (their type), larger places (lower types) first; a new
// place goes behind those of equal type.
class TSortedPlaceTable {
public:
    static constexpr int32_t KCapacity = 64;
    // Inserts aNode. Returns true with aPushedOut filled when a record left
    // the table (the last one when the table was full, or aNode itself when
    // it would land behind all 64).
    bool Insert(const TNodeRec& aNode, TNodeRec& aPushedOut);
    int32_t Count() const { return iCount; }
    bool Full() const { return iCount == KCapacity; }
    const TNodeRec& At(int32_t aIndex) const { return iNodes[aIndex]; }
    void Reset() { iCount = 0; }

private:
    TNodeRec iNodes[KCapacity];
    int32_t iCount = 0;
};

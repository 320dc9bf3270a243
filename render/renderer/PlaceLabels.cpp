/*
 * Works out how a place name is drawn and keeps places in an order that serves the largest first.
 * PlaceLabelStyle starts from a table by place type, adjusts for zoom and clamps, each step
 * working on the result of the one before. TSortedPlaceTable::Insert is an insertion sort into a
 * fixed array that hands back the record it has no room for.
 */
#include "render/renderer/PlaceLabels.h"

TPlaceLabelStyle PlaceLabelStyle(int32_t aType, int32_t aHalvings, int32_t aFontIndex, int32_t aScale,
                                 int32_t aFontCount, bool aChineseRules) {
    // Dot size base and font step of the place classes 4 to 11.
    static const int32_t KDot[8] = {12, 12, 11, 10, 8, 7, 6, 5};
    static const int32_t KFont[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    TPlaceLabelStyle style;
    const int32_t h = aHalvings, f = aFontIndex;
    if (aType >= 4 && aType <= 11) {
        style.iDotSize = KDot[aType - 4] - h;
        style.iFont = f - h + KFont[aType - 4];
        // Runs before the clamp to 0, so a computed font of -1 is lifted to 3 as well.
        if (aType == 4 && aChineseRules && style.iFont >= -1 && style.iFont <= 2) style.iFont = 3;
        style.iRing = aType <= 6;
    } else {
        style.iDotSize = 1;
        style.iFont = f - h;
    }
    // High halvings can take the size below 1: type 11 at 6 halvings gives 5 - 6 = -1, drawn as 1.
    if (style.iDotSize < 1) style.iDotSize = 1;
    if (style.iFont < 0) style.iFont = 0;
    if (aFontCount > 0 && style.iFont > aFontCount - 1) style.iFont = aFontCount - 1;
    style.iSecondFont = style.iFont - 3 > 0 ? style.iFont - 3 : 0;
    // Far out the dots shrink and lose their rings.
    if (aScale > 127 && style.iDotSize > 8) style.iDotSize = 8;
    if (aScale > 255 && style.iDotSize > 4) style.iDotSize = 4;
    if (aScale > 1023) style.iRing = false;
    // Must follow the scale tests, as the flag has to match a ring dropped above scale 1023.
    style.iTextFlags = style.iRing ? 0x21 : 0x20;
    if (aType == 12) style.iTextFlags |= 2;
    return style;
}

bool TSortedPlaceTable::Insert(const TNodeRec& aNode, TNodeRec& aPushedOut) {
    int32_t pos = iCount;
    while (pos > 0 && iNodes[pos - 1].iClass > aNode.iClass) --pos;
    // Only reached with a full table whose last class is no larger than the new one; the table
    // stays as it was.
    if (pos == KCapacity) {
        aPushedOut = aNode;
        return true;
    }
    bool pushed = false;
    if (iCount == KCapacity) {
        aPushedOut = iNodes[KCapacity - 1];
        pushed = true;
        // Dropping the last record first keeps the shift below inside the array: its highest write
        // is then index 63.
        --iCount;
    }
    for (int32_t i = iCount; i > pos; --i) iNodes[i] = iNodes[i - 1];
    iNodes[pos] = aNode;
    ++iCount;
    return pushed;
}

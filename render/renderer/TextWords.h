// Texts drawn in boxes on the map, split into words: plain runs of text, or
// road numbers drawn as small shields inside the text. The words are broken
// into lines within a width, and the most balanced breaking is kept.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"

class Tdes;

// One word of a text. Positions count characters of the whole text.
struct TTextRenderWord {
    int32_t iShieldType = 0;   // 0 for a plain word
    int32_t iSprite = -1;      // shield sprite index, -1 for a plain word
    int32_t iTokenStart = 0;
    int32_t iTokenLength = 0;  // a plain word counts one following separator
    int32_t iExtraStart = -1;  // text drawn after the shield, or -1
    int32_t iExtraLength = 0;
    int32_t iNextPosition = 0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
};

struct TTextLayoutSize {
    int32_t iWidth = 0;   // the widest line
    int32_t iHeight = 0;  // the sum of the line heights
};

// What splitting a text needs to know of the font and of the shields.
class MTextWordMetrics {
public:
    virtual ~MTextWordMetrics() = default;
    virtual int32_t CharWidth(uint32_t aCode) const = 0;
    virtual int32_t FontHeight() const = 0;
    // The shield sprite for a road number of aKind with its shield text and
    // extra text, or -1 when no loaded sprite fits; aWidth and aHeight
    // receive the sprite's size.
    virtual int32_t ShieldFor(int32_t aKind, const Tdes& aNumber, const Tdes& aExtra, int32_t& aWidth,
                              int32_t& aHeight) const = 0;
    // The region code whose road numbers the text holds.
    virtual int32_t Region() const { return 0; }
};

// Fills aWords with the words of aText (aLength characters). Road numbers
// are found by the road-number services (foundation/text/TextUtil.h);
// without them every word is plain.
void SplitIntoWords(const uint32_t* aText, int32_t aLength, CArrayFix<TTextRenderWord>& aWords,
                    const MTextWordMetrics& aMetrics);

// Greedy line breaking within aMaxWidth; the line heights go to aLineHeights
// when given. Returns the number of lines.
int32_t LayoutLines(const CArrayFix<TTextRenderWord>& aWords, int32_t aMaxWidth, TTextLayoutSize& aSize,
                    CArrayFix<int32_t>* aLineHeights);

// The extent of the words in a box aBoxWidth wide, the breaking balanced so
// that the lines are as equal as the words allow; width and height rounded
// up to even numbers. aLineHeights receives the kept layout's line heights.
TTextLayoutSize BalancedExtent(const CArrayFix<TTextRenderWord>& aWords, int32_t aBoxWidth,
                               CArrayFix<int32_t>* aLineHeights);

// Where a laid-out word goes: its index, top left and its line's height.
struct TPlacedWord {
    int32_t iIndex = 0;
    TPoint iTopLeft;
    int32_t iLineHeight = 0;
};

// Places the words in aBox for drawing: from the box's left + 2 and its top
// along lines of aLineHeights (the balanced layout's), a word that would
// pass the box's width less 4 starting the next line. Returns the count.
int32_t PlaceWords(const CArrayFix<TTextRenderWord>& aWords, const TRect& aBox,
                   const CArrayFix<int32_t>& aLineHeights, CArrayFix<TPlacedWord>& aOut);

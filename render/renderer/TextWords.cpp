/*
 * Cuts a label into words and road shields, breaks them into lines and gives each word its place
 * in a box. SplitIntoWords measures every word through MTextWordMetrics, and the later steps work
 * from those stored widths and heights alone. BalancedExtent runs LayoutLines at shrinking widths
 * to find the box size and line heights, which PlaceWords then needs; it breaks the lines again by
 * itself, so its box has to lead to the same breaks.
 */
#include "render/renderer/TextWords.h"

#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"

namespace {

constexpr int32_t KRegionAustralia = 6, KRegionTaiwan = 9;

bool IsDigit(uint32_t aCode) { return aCode >= '0' && aCode <= '9'; }

// Letters of any script count as letters: the map's names are not only Latin.
bool IsLetter(uint32_t aCode) {
    // Everything from 0xC0 up counts except the multiplication and division signs, so an unbroken
    // run of Chinese characters becomes a single word.
    return (aCode >= 'A' && aCode <= 'Z') || (aCode >= 'a' && aCode <= 'z') || (aCode >= 0xC0 && aCode != 0xD7 && aCode != 0xF7);
}

bool IsLetterOrDigit(uint32_t aCode) { return IsLetter(aCode) || IsDigit(aCode); }

// Plain sums of character widths, so the width of a line is the sum of its words' widths.
int32_t Advances(const uint32_t* aText, int32_t aCount, const MTextWordMetrics& aMetrics) {
    int32_t width = 0;
    for (int32_t i = 0; i < aCount; ++i) width += aMetrics.CharWidth(aText[i]);
    return width;
}

void ToText(const uint32_t* aText, int32_t aCount, Tdes& aOut) {
    aOut.SetLength(0);
    for (int32_t i = 0; i < aCount; ++i) aOut.AppendChar(aText[i]);
}

// A shield word at the start of aRest, or false.
bool TakeShieldWord(const uint32_t* aRest, int32_t aLeft, int32_t aPos, const MTextWordMetrics& aMetrics,
                    TTextRenderWord& aWord, int32_t& aConsumed) {
    Tbuf<512> rest;
    ToText(aRest, aLeft, rest);
    const int32_t region = aMetrics.Region();
    int32_t start = 0, token = 0;
    Tbuf<64> number;
    int32_t kind = FindRoadNumberToken(rest, region, start, token, number);
    // Only a number at the very start is taken; one further on can be found once the words before
    // it are cut off. A token of at least one character also keeps the caller's loop moving.
    if (kind <= 0 || start != 0 || token <= 0) return false;
    // Counts all characters used up, while token stays the length of the number alone: a number of
    // 3 and a phrase of 8 give 11.
    int32_t after = token;
    // A route-kind phrase after the number names the shield's kind.
    Tptr tail;
    rest.Mid(tail, after);
    int32_t length = 0;
    if (const int32_t phrase = FindRouteKindPhrase(tail, region, length); phrase > 0 && length > 0) {
        kind = phrase;
        after += length;
        rest.Mid(tail, after);
    }
    // A qualifier after the number is drawn beside the shield; so is the
    // tail of a Taiwanese number.
    int32_t extraStart = -1, extraLength = 0;
    if (FindRoadNumberQualifier(tail, region, length) && length > 0) {
        int32_t skip = 0;
        while (skip < length && aRest[after + skip] == ' ') ++skip;
        // Leading spaces are used up but not drawn: a length of 6 with one space leaves 5
        // characters of extra text.
        extraStart = after + skip;
        extraLength = length - skip;
        after += length;
    } else if (region == KRegionTaiwan) {
        int32_t n = 0;
        // Stops at the first character below 0x100, so Latin text after the number is left alone.
        while (after + n < aLeft && IsLetter(aRest[after + n]) && !IsDigit(aRest[after + n]) &&
               aRest[after + n] >= 0x100)
            ++n;
        if (n > 0) {
            extraStart = after;
            extraLength = n;
            after += n;
        }
    }
    Tbuf<128> extra;
    if (extraStart >= 0) ToText(aRest + extraStart, extraLength, extra);
    int32_t width = 0, height = 0;
    const int32_t sprite = aMetrics.ShieldFor(kind, number, extra, width, height);
    // Without a sprite nothing has been written to aWord or aConsumed yet, so the caller can still
    // cut the same text as a plain word.
    if (sprite < 0) return false;
    aWord.iShieldType = kind;
    aWord.iSprite = sprite;
    aWord.iTokenStart = aPos;
    aWord.iTokenLength = token;
    aWord.iExtraStart = extraStart >= 0 ? aPos + extraStart : -1;
    aWord.iExtraLength = extraLength;
    aWord.iNextPosition = aPos + token;
    aWord.iWidth = width;
    aWord.iHeight = height;
    // Half a space separates shield and extra text: with a space of 6 and a text of 20 the width
    // grows by 23.
    if (extraStart >= 0) width += aMetrics.CharWidth(' ') / 2 + Advances(aRest + extraStart, extraLength, aMetrics);
    // The character after the number is drawn beside the shield; a comma
    // stays with the text that follows.
    if (after < aLeft && aRest[after] != ',') {
        width += aMetrics.CharWidth(aRest[after]);
        ++after;
    }
    aWord.iWidth = width;
    aConsumed = after;
    return true;
}

}  // namespace

void SplitIntoWords(const uint32_t* aText, int32_t aLength, CArrayFix<TTextRenderWord>& aWords,
                    const MTextWordMetrics& aMetrics) {
    aWords.Reset();
    int32_t pos = 0;
    while (pos < aLength) {
        const uint32_t* rest = aText + pos;
        const int32_t left = aLength - pos;
        TTextRenderWord word;
        int32_t consumed = 0;
        if (TakeShieldWord(rest, left, pos, aMetrics, word, consumed)) {
            pos += consumed;
            aWords.Append(word);
            continue;
        }
        if (aMetrics.Region() == KRegionAustralia) {
            // A leading route-kind phrase goes, with a space after it.
            Tbuf<512> text;
            ToText(rest, left, text);
            int32_t length = 0;
            if (FindRouteKindPhrase(text, KRegionAustralia, length) > 0 && length > 0) {
                pos += length + (length < left && rest[length] == ' ' ? 1 : 0);
                continue;
            }
        }
        // The first character is taken whatever it is, so a leading space or bracket cannot stall
        // the loop. The separator stays with the word before it: "Bad-Ems" gives "Bad-" and "Ems".
        int32_t n = 1;
        while (n < left && (IsLetterOrDigit(rest[n]) || rest[n] == '.')) ++n;
        if (n < left) ++n;  // one following separator
        word.iTokenStart = pos;
        word.iTokenLength = n;
        word.iNextPosition = pos;
        word.iWidth = Advances(rest, n, aMetrics);
        word.iHeight = aMetrics.FontHeight() + 1;
        pos += n;
        aWords.Append(word);
    }
}

// Fills lines greedily and returns their count, 0 without words. Widths 30, 40 and 20 at a maximum
// of 60 give two lines, 30 and 60 wide, as an exact fit stays on the line.
int32_t LayoutLines(const CArrayFix<TTextRenderWord>& aWords, int32_t aMaxWidth, TTextLayoutSize& aSize,
                    CArrayFix<int32_t>* aLineHeights) {
    aSize = TTextLayoutSize();
    if (aLineHeights) aLineHeights->Reset();
    int32_t lines = 0, lineWidth = 0, lineHeight = 0;
    bool lineEmpty = true;
    auto endLine = [&]() {
        if (lineWidth > aSize.iWidth) aSize.iWidth = lineWidth;
        // A height that cannot be kept still counts in the total.
        if (aLineHeights) aLineHeights->Append(lineHeight);
        aSize.iHeight += lineHeight;
        ++lines;
    };
    for (const TTextRenderWord& word : aWords) {
        // A word wider than the maximum still gets a line of its own, so aSize.iWidth can exceed
        // aMaxWidth.
        if (!lineEmpty && lineWidth + word.iWidth > aMaxWidth) {
            endLine();
            lineWidth = lineHeight = 0;
            lineEmpty = true;
        }
        lineWidth += word.iWidth;
        if (word.iHeight > lineHeight) lineHeight = word.iHeight;
        lineEmpty = false;
    }
    if (!lineEmpty) endLine();
    return lines;
}

// Looks for the narrowest box that needs no more lines than aBoxWidth does. Widths 50, 10 and 40
// in 70 first give lines of 60 and 40; a maximum of 59 gives 50 and 50, and 49 would need three
// lines, so 50 is kept.
TTextLayoutSize BalancedExtent(const CArrayFix<TTextRenderWord>& aWords, int32_t aBoxWidth,
                               CArrayFix<int32_t>* aLineHeights) {
    TTextLayoutSize kept, trial;
    int32_t maxWidth = aBoxWidth;
    const int32_t lines = LayoutLines(aWords, maxWidth, kept, aLineHeights);
    trial = kept;
    CArrayFix<int32_t> trialHeights;
    for (;;) {
        // Goes straight to one below the widest line, since any width in between breaks the same
        // way. When an overlong word makes that line wider than the maximum, the maximum itself
        // drops by one, so the loop ends.
        maxWidth = (trial.iWidth < maxWidth ? trial.iWidth : maxWidth) - 1;
        if (maxWidth <= 0) break;
        // Heights go to a separate list so that a rejected trial leaves those of the kept layout
        // intact.
        if (LayoutLines(aWords, maxWidth, trial, aLineHeights ? &trialHeights : nullptr) > lines) break;
        if (trial.iWidth < kept.iWidth || trial.iHeight < kept.iHeight) {
            kept = trial;
            if (aLineHeights) {
                aLineHeights->Reset();
                for (int32_t h : trialHeights) aLineHeights->Append(h);
            }
        }
    }
    // Rounds odd sizes up to even, 51 to 52; the line heights stay unrounded.
    kept.iWidth += kept.iWidth & 1;
    kept.iHeight += kept.iHeight & 1;
    return kept;
}

int32_t PlaceWords(const CArrayFix<TTextRenderWord>& aWords, const TRect& aBox,
                   const CArrayFix<int32_t>& aLineHeights, CArrayFix<TPlacedWord>& aOut) {
    aOut.Reset();
    // Leaves 2 units free on either side. A box from 100 to 164 has room for 60: widths 30, 40 and
    // 20 start at 102, then on the next line at 102 and 142.
    const int32_t maxWidth = aBox.right - aBox.left - 4;
    int32_t line = 0, x = 0, y = aBox.top;
    // A line without a stored height counts as 0, so the line after it gets the same y.
    auto height = [&](int32_t aLine) { return aLine < aLineHeights.Count() ? aLineHeights[aLine] : 0; };
    for (int32_t i = 0; i < aWords.Count(); ++i) {
        const TTextRenderWord& word = aWords[i];
        if (x > 0 && x + word.iWidth > maxWidth) {
            y += height(line++);
            x = 0;
        }
        TPlacedWord placed;
        placed.iIndex = i;
        placed.iTopLeft = TPoint(aBox.left + 2 + x, y);
        placed.iLineHeight = height(line);
        aOut.Append(placed);
        x += word.iWidth;
    }
    return aOut.Count();
}

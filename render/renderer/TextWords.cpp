#include "render/renderer/TextWords.h"

namespace {

bool IsDigit(uint32_t aCode) { return aCode >= '0' && aCode <= '9'; }

// Letters of any script count as letters: the map's names are not only Latin.
bool IsLetter(uint32_t aCode) {
    return (aCode >= 'A' && aCode <= 'Z') || (aCode >= 'a' && aCode <= 'z') || (aCode >= 0xC0 && aCode != 0xD7 && aCode != 0xF7);
}

bool IsLetterOrDigit(uint32_t aCode) { return IsLetter(aCode) || IsDigit(aCode); }

// The length of a road-number token at aText, 0 when none starts there: a
// digit, or a letter followed by a digit, then letters and digits.
int32_t RoadNumberToken(const uint32_t* aText, int32_t aLength) {
    if (aLength <= 0) return 0;
    if (!IsDigit(aText[0]) && !(IsLetter(aText[0]) && aLength > 1 && IsDigit(aText[1]))) return 0;
    int32_t n = 1;
    while (n < aLength && IsLetterOrDigit(aText[n])) ++n;
    return n;
}

int32_t Advances(const uint32_t* aText, int32_t aCount, const MTextWordMetrics& aMetrics) {
    int32_t width = 0;
    for (int32_t i = 0; i < aCount; ++i) width += aMetrics.CharWidth(aText[i]);
    return width;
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
        const int32_t token = RoadNumberToken(rest, left);
        int32_t spriteWidth = 0, spriteHeight = 0;
        const int32_t sprite = token > 0 ? aMetrics.ShieldFor(rest, token, spriteWidth, spriteHeight) : -1;
        if (sprite >= 0) {
            word.iShieldType = 1;
            word.iSprite = sprite;
            word.iTokenStart = pos;
            word.iTokenLength = token;
            word.iNextPosition = pos + token;
            word.iWidth = spriteWidth;
            word.iHeight = spriteHeight;
            int32_t consumed = token;
            // The character after the number is drawn beside the shield; a
            // comma stays with the text that follows.
            if (token < left && rest[token] != ',') {
                word.iWidth += aMetrics.CharWidth(rest[token]);
                ++consumed;
            }
            pos += consumed;
        } else {
            int32_t n = 1;
            while (n < left && (IsLetterOrDigit(rest[n]) || rest[n] == '.')) ++n;
            if (n < left) ++n;  // one following separator
            word.iTokenStart = pos;
            word.iTokenLength = n;
            word.iNextPosition = pos;
            word.iWidth = Advances(rest, n, aMetrics);
            word.iHeight = aMetrics.FontHeight() + 1;
            pos += n;
        }
        aWords.Append(word);
    }
}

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

TTextLayoutSize BalancedExtent(const CArrayFix<TTextRenderWord>& aWords, int32_t aBoxWidth,
                               CArrayFix<int32_t>* aLineHeights) {
    TTextLayoutSize kept, trial;
    int32_t maxWidth = aBoxWidth;
    const int32_t lines = LayoutLines(aWords, maxWidth, kept, aLineHeights);
    trial = kept;
    CArrayFix<int32_t> trialHeights;
    for (;;) {
        maxWidth = (trial.iWidth < maxWidth ? trial.iWidth : maxWidth) - 1;
        if (maxWidth <= 0) break;
        if (LayoutLines(aWords, maxWidth, trial, aLineHeights ? &trialHeights : nullptr) > lines) break;
        if (trial.iWidth < kept.iWidth || trial.iHeight < kept.iHeight) {
            kept = trial;
            if (aLineHeights) {
                aLineHeights->Reset();
                for (int32_t h : trialHeights) aLineHeights->Append(h);
            }
        }
    }
    kept.iWidth += kept.iWidth & 1;
    kept.iHeight += kept.iHeight & 1;
    return kept;
}

int32_t PlaceWords(const CArrayFix<TTextRenderWord>& aWords, const TRect& aBox,
                   const CArrayFix<int32_t>& aLineHeights, CArrayFix<TPlacedWord>& aOut) {
    aOut.Reset();
    const int32_t maxWidth = aBox.right - aBox.left - 4;
    int32_t line = 0, x = 0, y = aBox.top;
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

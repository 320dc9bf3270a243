/*
 * Works out how a flash message is shown: how long, in which font size, on how many lines and in
 * which box. The display time rests on the text's reading weight, counted in one pass over its
 * characters. The functions keep no state, so a result depends only on the arguments.
 */
#include "app/environment/FlashMessages.h"

#include "foundation/text/CharClass.h"

namespace {

bool IsCountedSymbol(uint32_t aCode) {
    switch (aCode) {
    case '+': case '%': case '@': case '$': case '<': case '>': case 0xB0: return true;
    default: return false;
    }
}

bool IsUpperLetter(uint32_t aCode) {
    // Below 256 only A to Z count as upper case; an accented capital such as É is taken as a
    // lower-case letter.
    if (aCode < 256) return aCode >= 'A' && aCode <= 'Z';
    return IsLetterChar(aCode) && UnicodeLower(aCode) != aCode;
}

} // namespace

int32_t CountMessageWords(const Tdes& aText) {
    enum { EBetween = 0, EInWord = 1, EInLowerWord = 2 };
    int32_t state = EBetween;
    int32_t pending = 0;
    int32_t total = 0;
    uint32_t remembered = 0;
    const int32_t length = aText.Length();
    for (int32_t i = 0; i <= length; ++i) {
        // The text is read followed by one space, which ends the last word.
        const uint32_t c = i < length ? DecodeWideChar(aText.CharAt(i)) : ' ';
        if (IsDigitChar(c) || IsCountedSymbol(c)) {
            // A digit or symbol counts at once and drops the letters pending in the same word, so
            // "A4" weighs 1 and "80 km/h" weighs 4.
            ++total;
            pending = 0;
            state = EInWord;
        } else if (IsLetterChar(c)) {
            const bool upper = IsUpperLetter(c);
            if (state == EBetween) {
                pending = 1;
                state = upper ? EInWord : EInLowerWord;
                remembered = c;
            } else if (state == EInLowerWord) {
                // Repeats of a lower-case first letter count one each, so "www" weighs 3; the
                // first different letter brings the word back to 1.
                if (c == remembered) {
                    ++pending;
                } else {
                    state = EInWord;
                    pending = 1;
                }
            } else if (upper) {
                ++pending;
            }
        } else if (state != EBetween) {
            total += pending;
            pending = 0;
            state = EBetween;
        }
    }
    return total;
}

int32_t FlashDisplayTime(const Tdes& aText, int32_t aDurationCode, bool aScriptRunning) {
    const int32_t words = CountMessageWords(aText);
    // Dividing before multiplying keeps to steps of 500 ms: 6 words give 21 / 5 = 4 steps, 2,000
    // ms, and 10 words give 3,000 ms.
    int32_t ms = words <= 5 ? 1500 : ((3 * words + 3) / 5) * 500;
    const int32_t extra = aDurationCode % 100;
    if (extra >= 0 && extra <= 3) ms += extra * 500;
    if (aScriptRunning && ms < 3000) ms = 3000;
    return ms;
}

int32_t FlashFontSizeIndex(int32_t aWidth, int32_t aHeight, bool aPocketPc) {
    if (aPocketPc) return 8;
    // The exact sizes must come before the range tests: 640 x 320 would otherwise fall through to
    // 4.
    if (aWidth == 640 && aHeight == 320) return 7;
    if (aWidth == 480 && aHeight == 272) return 5;
    if (aWidth >= 480 && aHeight >= 480) return 6;
    if (aWidth <= 160) return 0;
    if (aWidth <= 176 || aWidth == 216) return 1;
    return 4;
}

int32_t FlashMaxLines(int32_t aWidth, int32_t aHeight, bool aPocketPc) {
    if (aWidth == 176 || (aWidth == 240 && aHeight == 320) ||
        (aPocketPc && aWidth == 480 && aHeight == 640)) {
        return 4;
    }
    return 3;
}

TRect FlashBox(const TRect& aClient, int32_t aTextWidth, int32_t aTextHeight, int32_t aLineHeight,
               int32_t aLines) {
    const TRect client(aClient.left + 2, aClient.top + 2, aClient.right - 2, aClient.bottom - 2);
    int32_t height = aTextHeight;
    const int32_t limit = aLines * (aLineHeight + 1);
    if (height > limit) height = limit;
    // Raised after the limit, so 24 wins even over a smaller line limit. A 200 x 50 text with 3
    // lines of 20 on a 480 x 272 client gets the box (243, 2) to (478, 56).
    if (height < 24) height = 24;
    return TRect(client.right - aTextWidth - 35, client.top, client.right, client.top + height + 4);
}

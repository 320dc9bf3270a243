#include "DataCore/Database/names/NameCase.h"

#include <cstring>

#include "DataCore/Database/names/MapLanguages.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"

namespace {

bool IsSeparator(uint32_t aC) {
    return aC == ' ' || aC == '\'' || aC == '(' || aC == ')' || aC == ',' || aC == '-' || aC == '/' || aC == 130;
}
bool IsDigit(uint32_t aC) { return aC >= '0' && aC <= '9'; }
bool IsLetter(uint32_t aC) { return IsLetterChar(aC) != 0; }
uint32_t Upper(uint32_t aC) { return ToUpperChar(aC); }

void UpperAt(Tdes& aText, int32_t aPos) { aText.SetCharAt(aPos, Upper(aText.CharAt(aPos))); }

// aList: codes of two letters separated by spaces.
bool InList(uint32_t aA, uint32_t aB, const char* aList) {
    const char a = char(Upper(aA)), b = char(Upper(aB));
    for (const char* p = aList; p[0] && p[1]; p += 3) {
        if (p[0] == a && p[1] == b) return true;
        if (!p[2]) break;
    }
    return false;
}

// Both letters of a code lie below 256, whatever the region's list.
bool TwoLetterCodePasses(uint32_t aA, uint32_t aB, ENameRegion aRegion, int32_t aStyle, bool aSpanish) {
    if (aA >= 256 || aB >= 256) return false;
    switch (aRegion) {
    case ENameRegionNorthAmerica:
        if (aStyle != 1 && aStyle != 2) return false;
        if (InList(aA, aB, "ST RD LN PL DR")) return false;
        return !aSpanish || InList(aA, aB, "CO NV NM CA FL PR");
    case ENameRegionSouthAmerica:
        return aStyle == 1 || aStyle == 2;
    case ENameRegionEurope:
        return InList(aA, aB,
                      "AD AT BE CZ DK FI FR FX DE GI GR HU IS IE IT LI LU MT MC NL NO PL PT SM ES SE SW CH GB VA "
                      "AL AM AZ BY BA BG HR CY ET FO GE LV LT MK MD RO RU SC SK SI TR UA");
    case ENameRegionSouthernAfrica:
        return InList(aA, aB, "ZA ZW SZ NA MZ LS BW");
    default:
        return false;
    }
}

bool IsLanguage(int32_t aLanguage, const char* aCode) {
    return aLanguage >= 0 && aLanguage < KMapLanguageCount &&
           std::strcmp(MapLanguageRecord(aLanguage).iCode, aCode) == 0;
}

bool LowerEquals(uint32_t aA, uint32_t aB, const char* aTwo) {
    return ToLowerChar(aA) == uint32_t(aTwo[0]) && ToLowerChar(aB) == uint32_t(aTwo[1]);
}

void EndWord(Tdes& aText, int32_t aStart, int32_t aEnd, int32_t aLetters, int32_t aDigits, bool aFirstWord,
             int32_t aStyle, ENameRegion aRegion, bool aSpanish) {
    if (aEnd <= aStart) return;
    const int32_t n = aText.Length();
    const uint32_t first = aText.CharAt(aStart);
    // A two-letter code at the end of the text or before a parenthesis.
    if (aLetters == 2 && aDigits == 0 && aEnd - aStart == 2 && aStart > 0 && aText.CharAt(aStart - 1) == ' ') {
        const bool atEnd = aEnd == n;
        const bool beforeParen = (aEnd < n && aText.CharAt(aEnd) == ')') ||
                                 (aEnd + 1 < n && aText.CharAt(aEnd) == ' ' && aText.CharAt(aEnd + 1) == '(');
        if ((atEnd || beforeParen) &&
            TwoLetterCodePasses(aText.CharAt(aStart), aText.CharAt(aStart + 1), aRegion, aStyle, aSpanish))
            UpperAt(aText, aStart + 1);
    }
    if (aRegion == ENameRegionNorthAmerica && aSpanish && aDigits == 0 && aEnd - aStart == 2) {
        const uint32_t a = aText.CharAt(aStart), b = aText.CharAt(aStart + 1);
        if (LowerEquals(a, b, "us") || LowerEquals(a, b, "ne") || LowerEquals(a, b, "nw") || LowerEquals(a, b, "se") ||
            LowerEquals(a, b, "sw")) {
            UpperAt(aText, aStart);
            UpperAt(aText, aStart + 1);
        }
    }
    if (IsLetter(first) && aLetters >= 2 && aLetters <= 3 && aDigits >= 1) {
        for (int32_t i = aStart; i < aEnd; ++i)
            if (IsLetter(aText.CharAt(i))) UpperAt(aText, i);
    } else if (IsDigit(first) && aLetters >= 1 && aLetters <= 2 && aDigits >= 1) {
        if (aRegion == ENameRegionNorthAmerica) {
            bool ordinal = false;
            for (int32_t i = aStart + 1; i + 1 < aEnd; ++i) {
                const uint32_t a = aText.CharAt(i), b = aText.CharAt(i + 1);
                if (IsDigit(aText.CharAt(i - 1)) && (LowerEquals(a, b, "st") || LowerEquals(a, b, "nd") ||
                                                     LowerEquals(a, b, "rd") || LowerEquals(a, b, "th")))
                    ordinal = true;
            }
            if (!ordinal)
                for (int32_t i = aStart + 1; i < aEnd; ++i)
                    if (IsLetter(aText.CharAt(i))) UpperAt(aText, i);
        } else if (!aFirstWord) {
            for (int32_t i = aStart + 1; i < aEnd; ++i)
                if (IsLetter(aText.CharAt(i))) UpperAt(aText, i);
        }
    }
    if (aDigits == 0 && aLetters >= 1 && aLetters <= 5 && aEnd - aStart == aLetters) {
        bool roman = true;
        for (int32_t i = aStart; i < aEnd && roman; ++i) {
            const uint32_t c = aText.CharAt(i);
            roman = c == 'i' || c == 'I' || c == 'v' || c == 'V' || c == 'x' || c == 'X';
        }
        if (roman)
            for (int32_t i = aStart; i < aEnd; ++i) UpperAt(aText, i);
    }
}

} // namespace

bool HasCapitals(const Tdes& aText) {
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = aText.CharAt(i);
        if (ToLowerChar(c) != c) return true;
    }
    return false;
}

void CapitaliseName(Tdes& aText, int32_t aStyle, int32_t aLanguage, ENameRegion aRegion) {
    const int32_t n = aText.Length();
    if (HasCapitals(aText)) {
        // Written with its capitals (a map that keeps the source's case):
        // its particles, numerals and letters after an apostrophe are as the
        // source writes them ("Rue du Gabian", "Quai Antoine 1er",
        // "Cap-d'Ail"), which no rule knows better. Only the "#" that joins
        // a prefix is a blank.
        for (int32_t i = 0; i < n && i < 5; ++i)
            if (aText.CharAt(i) == '#') {
                aText.SetCharAt(i, ' ');
                break;
            }
        return;
    }
    const bool dutch = IsLanguage(aLanguage, "DUT");
    const bool spanish = IsLanguage(aLanguage, "SPA");
    // Word starts.
    for (int32_t i = 0; i < n; ++i) {
        bool start = i == 0;
        if (i > 0) {
            const uint32_t prev = aText.CharAt(i - 1);
            if (prev == '\'')
                start = i - 1 == 0 || IsSeparator(aText.CharAt(i - 2));
            else
                start = IsSeparator(prev);
        }
        if (start) UpperAt(aText, i);
    }
    if (dutch) {
        for (int32_t i = 0; i + 1 < n; ++i) {
            const uint32_t c = aText.CharAt(i);
            if (c == 'I' && aText.CharAt(i + 1) == 'j') aText.SetCharAt(i + 1, 'J');
            if ((c == 'S' || c == 'T') && i > 0 && aText.CharAt(i - 1) == '\'' &&
                (aText.CharAt(i + 1) == '-' || aText.CharAt(i + 1) == ' '))
                aText.SetCharAt(i, ToLowerChar(c));
        }
    }
    if (aStyle == 4) return;
    int32_t start = 0, letters = 0, digits = 0;
    bool firstWord = true;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = aText.CharAt(i);
        if (c == '#' && i < 5) {
            for (int32_t k = 0; k < i; ++k) UpperAt(aText, k);
            aText.SetCharAt(i, ' ');
            if (i + 1 < n && IsLetter(aText.CharAt(i + 1))) UpperAt(aText, i + 1);
            start = i + 1;
            letters = digits = 0;
            firstWord = false;
            continue;
        }
        if (IsSeparator(c)) {
            EndWord(aText, start, i, letters, digits, firstWord, aStyle, aRegion, spanish);
            if (i > start) firstWord = false;
            start = i + 1;
            letters = digits = 0;
            continue;
        }
        if (IsDigit(c)) ++digits;
        else if (IsLetter(c)) ++letters;
        if (i == n - 1) EndWord(aText, start, n, letters, digits, firstWord, aStyle, aRegion, spanish);
    }
}

void AppendRoadNumberText(const Tdes& aNumber, Tdes& aText, bool aNumberFirst) {
    if (aNumber.Length() == 0) return;
    if (aText.Length() == 0) {
        aText = aNumber;
        return;
    }
    if (aNumberFirst) {
        Tbuf<512> joined(aNumber);
        joined.AppendChar(' ');
        const int32_t room = aText.MaxLength() - joined.Length();
        if (room <= 0) {
            aText = aNumber;
            return;
        }
        Tptr head;
        aText.Left(head, aText.Length() < room ? aText.Length() : room);
        joined.Append(head);
        aText = joined;
        return;
    }
    // Already there as a whole number?
    const int32_t n = aText.Length(), m = aNumber.Length();
    for (int32_t at = 0; at + m <= n; ++at) {
        bool same = true;
        for (int32_t k = 0; k < m && same; ++k) same = aText.CharAt(at + k) == aNumber.CharAt(k);
        if (same && (at + m == n || !IsDigit(aText.CharAt(at + m)))) return;
    }
    if (n + 1 + m > aText.MaxLength()) return;
    aText.AppendChar(' ');
    aText.Append(aNumber);
}

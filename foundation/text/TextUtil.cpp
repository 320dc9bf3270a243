/*
 * Compares names word by word, packs them into integer sort keys, cleans or checks short texts and
 * fills values into language texts. Positions and lengths are in characters, so the same loops
 * serve 8-bit and two-byte text. The road-name functions forward to one registered table of
 * callbacks and fall back to a neutral result when the table or the needed entry is null. Sort
 * keys are built in layers: a word is picked out, its first character gives a filing letter, and
 * the following ones are folded and reduced to sound codes. Filling builds its result in a local
 * buffer and copies it out last.
 */
#include "foundation/text/TextUtil.h"

#include <algorithm>
#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"

namespace {

// The pointer is kept, not the table's contents, so a registered table must stay valid until
// another one, or null, is set.
const TRoadNumberServices* gRoadNumberServices = nullptr;
constexpr int32_t KRegionAustralia = 6;

bool IsOneOf(uint32_t aCode, const char* aSet) {
    // Code 0 is excluded because strchr would find the terminator of the set, and codes from 256
    // up because strchr converts its argument to a char and could match on the low byte.
    return aCode != 0 && aCode < 256 && std::strchr(aSet, int(aCode)) != nullptr;
}

bool IsWordBoundary(uint32_t aCode) { return IsOneOf(aCode, " /-=+()*&^$#@!<>,.;:?'|\\"); }

bool IsLetterOrDigitHere(const Tdes& aText, int32_t aPos) {
    return IsLetterAt(aText, aPos) || IsDigitAt(aText, aPos);
}

// Cyrillic U+0400 to U+042F (the small letters U+0430 to U+045F as these).
constexpr char KCyrillic[] =
    "IOZGEZIJJLNSKIUZ"           // U+0400 .. U+040F
    "ABVGDEZZIJKLMNOP"           // U+0410 .. U+041F
    "RSTUFHCCSS'Y\"EUA";         // U+0420 .. U+042F

// Greek U+0386 to U+03CE; "?" for unassigned code points and punctuation.
constexpr char KGreek[] =
    "A?EII?O?UO"                 // U+0386 .. U+038F
    "IAVGDEZITIKLMNXO"           // U+0390 .. U+039F
    "PR?STIFHSOIIAEEI"           // U+03A0 .. U+03AF
    "IAVGDEZITIKLMNXO"           // U+03B0 .. U+03BF
    "PRSSTIFHSOIIOIO";           // U+03C0 .. U+03CE

// The tables are indexed by code point minus the first one, with no further check, so a dropped or
// added letter would shift all later entries. The "- 1" leaves out the closing NUL.
static_assert(sizeof(KCyrillic) - 1 == 0x30, "Cyrillic table");
static_assert(sizeof(KGreek) - 1 == 0x3CF - 0x386, "Greek table");

int32_t SoundCode(uint32_t aLetter) {
    // Digits get 10 to 19, apart from the sound groups 1 to 6, so the sort key can tell them from
    // letters. All codes stay below 32 and fit its five-bit fields.
    if (aLetter >= '0' && aLetter <= '9') return int32_t(aLetter - '0') + 10;
    switch (aLetter) {
    case 'B': case 'F': case 'P': case 'V': return 1;
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': case 0xDF: return 2;
    case 'D': case 'T': return 3;
    case 'L': return 4;
    case 'M': case 'N': return 5;
    case 'R': return 6;
    default: return 0;
    }
}

uint32_t LetterAt(const Tdes& aText, int32_t aPos) {
    // 8-bit text goes straight to the fold. Two-byte text needs the code point for the Greek and
    // Cyrillic tables and the character code for the fold.
    if (!aText.IsWide()) return FoldAt(aText, aPos);
    uint32_t code = aText.CharAt(aPos);
    return LatinBaseLetter(DecodeWideChar(code), code);
}

} // namespace

// ---------------------------------------------------------------- names and words

int32_t IsNameSeparatorChar(uint32_t aCode) { return IsOneOf(aCode, " '(),-/\x82"); }

int32_t TrailingParenthesisStart(const Tdes& aText) {
    int32_t n = aText.Length();
    // The group need not end the text: the search runs back to the last ")", so "A (B) C" gives 1.
    int32_t close = n - 1;
    while (close >= 1 && aText.CharAt(close) != ')') --close;
    if (close < 1) return n;
    // Counting depth pairs the last ")" with its own "(": "A (B (C))" is cut before "(B", not
    // before "(C".
    int32_t depth = 0, open = close;
    for (; open >= 0; --open) {
        uint32_t c = aText.CharAt(open);
        if (c == ')') ++depth;
        else if (c == '(' && --depth == 0) break;
    }
    // Without a matching "(" the loop ends at -1, and a group at position 0 has nothing before it.
    // Both keep the whole length, as does a text with only spaces before the group, so stripping
    // never empties a text that had characters.
    if (open <= 0) return n;
    int32_t start = open;
    while (start > 0 && aText.CharAt(start - 1) == ' ') --start;
    return start == 0 ? n : start;
}

void StripTrailingParenthesis(Tdes& aText) { aText.SetLength(TrailingParenthesisStart(aText)); }

int32_t IsWholeWordIn(const Tdes& aWord, const Tdes& aText) {
    // Later occurrences are not tried: "Park" in "Parking Park" gives 0, because the first hit is
    // followed by "i".
    int32_t pos = aText.Find(aWord);
    if (pos < 0) return 0;
    if (pos > 0 && !IsWordBoundary(aText.CharAt(pos - 1))) return 0;
    int32_t after = pos + aWord.Length();
    if (after < aText.Length() && !IsWordBoundary(aText.CharAt(after))) return 0;
    return 1;
}

namespace {

bool PartsAreWordsOf(const Tdes& aA, const Tdes& aB) {
    int32_t n = aA.Length(), start = 0;
    // The loop runs one step past the last character, so the end of the text closes the final part
    // just as "/" does. "A1/B2" is checked as "A1" at i = 2 and "B2" at i = 5.
    for (int32_t i = 0; i <= n; ++i) {
        if (i < n && aA.CharAt(i) != '/') continue;
        Tptr part;
        aA.MidLen(part, start, i - start);
        // Makes an empty part an empty view, whatever MidLen makes of a count of 0.
        if (i - start == 0) part.SetLength(0);
        if (!IsWholeWordIn(part, aB)) return false;
        start = i + 1;
    }
    return true;
}

} // namespace

int32_t NamesShareWords(const Tdes& aA, const Tdes& aB) {
    // Both directions are needed: "A1" is a word of "A1/B2", but "B2" is not one of "A1", so that
    // pair gives 0. The order of parts does not matter.
    return PartsAreWordsOf(aA, aB) && PartsAreWordsOf(aB, aA) ? 1 : 0;
}

void NormalizeCompassWords(Tdes& aText) {
    Tptr compass("N|S|E|W|NE|NW|SE|SW|North|South|East|West");
    int32_t n = aText.Length();
    for (int32_t pos = 0; pos < n;) {
        int32_t space = pos;
        while (space < n && aText.CharAt(space) != ' ') ++space;
        if (space >= n) return;  // the last word is not followed by a space
        int32_t len = space - pos;
        // The longest listed word has five letters. A length of 0 comes from a leading or doubled
        // space and is passed over.
        if (len >= 1 && len <= 5) {
            Tptr word;
            aText.MidLen(word, pos, len);
            if (compass.Find(word) >= 0) {
                // The space goes with the word, so "North Road" becomes "Road". Returning at once
                // matters too: n and pos no longer fit the shortened text.
                aText.Delete(pos, len + 1);
                return;
            }
        }
        pos = space + 1;
    }
}

// ---------------------------------------------------------------- road names

void SetRoadNumberServices(const TRoadNumberServices* aServices) { gRoadNumberServices = aServices; }

void SplitPlaceText(const Tdes& aText, Tdes& aNumbers, Tdes& aRest, int32_t aRegion) {
    // Both outputs are emptied before the service reads the input, so neither may be aText itself.
    aNumbers.SetLength(0);
    if (!gRoadNumberServices || !gRoadNumberServices->iNormaliseRoadNumber) {
        aRest.Copy(aText);
        return;
    }
    aRest.SetLength(0);
    gRoadNumberServices->iNormaliseRoadNumber(aText, &aNumbers, &aRest, aRegion, 0);
}

int32_t SplitRoadNumber(Tdes& aText, int32_t& aKind, Tdes& aNumber, Tdes& aFollowing, int32_t aRegion,
                        int32_t aFlag) {
    // The outputs are reset before anything else, so they hold defined values on each path,
    // including the fallback.
    aKind = 0;
    aNumber.SetLength(0);
    aFollowing.SetLength(0);
    if (gRoadNumberServices && gRoadNumberServices->iSplitRoadNumber)
        return gRoadNumberServices->iSplitRoadNumber(aText, aKind, aNumber, aFollowing, aRegion, aFlag);
    const int32_t n = aText.Length();
    if (n == 0) return 0;
    int32_t slash = 0;
    while (slash < n && aText.CharAt(slash) != '/') ++slash;
    Tptr part;
    aText.MidLen(part, 0, slash);
    // The part is a view into aText, so it must be copied before the Delete below moves the
    // characters under it.
    aNumber.Copy(part);
    // Takes the slash as well: "A1/B2" gives the number "A1" and leaves "B2". Without a slash,
    // slash equals n and the limit empties the text. The fallback returns 0 even though it has
    // moved a part into aNumber.
    aText.Delete(0, std::min(slash + 1, n));
    return 0;
}

int32_t FindRouteKindPhrase(const Tdes& aText, int32_t aRegion, int32_t& aLength) {
    aLength = 0;
    if (!gRoadNumberServices || !gRoadNumberServices->iFindRouteKindPhrase) return 0;
    return gRoadNumberServices->iFindRouteKindPhrase(aText, aRegion, aLength);
}

int32_t FindRoadNumberToken(const Tdes& aText, int32_t aRegion, int32_t& aStart, int32_t& aLength, Tdes& aNumber) {
    aStart = aLength = 0;
    aNumber.SetLength(0);
    if (!gRoadNumberServices || !gRoadNumberServices->iFindRoadNumberToken) return 0;
    return gRoadNumberServices->iFindRoadNumberToken(aText, aRegion, aStart, aLength, aNumber);
}

int32_t FindRoadNumberQualifier(const Tdes& aText, int32_t aRegion, int32_t& aLength) {
    aLength = 0;
    if (!gRoadNumberServices || !gRoadNumberServices->iFindRoadNumberQualifier) return 0;
    return gRoadNumberServices->iFindRoadNumberQualifier(aText, aRegion, aLength);
}

int32_t IsRoadNumberText(const Tdes& aText, int32_t aRegion) {
    if (!gRoadNumberServices || !gRoadNumberServices->iIsRoadNumber) return 0;
    return gRoadNumberServices->iIsRoadNumber(aText, aRegion);
}

int32_t StripRoadTypeWords(Tdes& aText) {
    const TRoadNumberServices* s = gRoadNumberServices;
    if (!s || !s->iMatchRoadTypePrefix || !s->iMatchRoadTypeSuffix) return 0;
    int32_t removed = 0;
    // The length is read afresh on each pass because the deletions below shorten the text.
    for (int32_t pos = 0; pos < aText.Length(); ++pos) {
        // Matching is tried at the first character of a run of letters and digits, so a type word
        // inside a longer word is left alone.
        if (!IsLetterOrDigitHere(aText, pos) || (pos > 0 && IsLetterOrDigitHere(aText, pos - 1))) continue;
        Tptr rest;
        aText.Mid(rest, pos);
        int32_t len = 0;
        // A prefix is removed only when a digit follows it directly, which keeps the number
        // itself. The length reported by the matcher has to cover any space in between.
        if (s->iMatchRoadTypePrefix(rest, KRegionAustralia, len) != 0 && len > 0 &&
            pos + len < aText.Length() && IsDigitAt(aText, pos + len)) {
            aText.Delete(pos, len);
            removed = 1;
            continue;
        }
        if (pos > 0 && aText.CharAt(pos - 1) == '(') {
            Tptr paren;
            // The suffix matcher is given the text from the "(" on, so its length counts from
            // there and not from pos.
            aText.Mid(paren, pos - 1);
            len = 0;
            if (s->iMatchRoadTypeSuffix(paren, KRegionAustralia, len) != 0 && len > 0) {
                int32_t start = pos - 1;
                if (start > 0 && aText.CharAt(start - 1) == ' ') {
                    --start;
                    ++len;
                }
                aText.Delete(start, len);
                removed = 1;
                // The loop's increment brings pos back to start, where the text after the deleted
                // group now stands. With start 0 this passes through -1, which is not used as an
                // index.
                pos = start - 1;
            }
        }
    }
    return removed;
}

namespace {

int32_t NormaliseThroughCopy(Tdes& aText, Tdes* aOut, Tdes* aExtra, int32_t aRegion, int32_t aFlags) {
    // The service may write its output into aText while still reading its input, so it reads from
    // a heap copy. Without services the text stays as it was and the result is 0.
    Tdes* copy = aText.Alloc();
    if (!copy) return KErrNoMemory;
    const TRoadNumberServices* s = gRoadNumberServices;
    if (s && s->iNormaliseRoadNumber) s->iNormaliseRoadNumber(*copy, aOut, aExtra, aRegion, aFlags);
    DeleteHeapDes(copy);
    return 0;
}

} // namespace

int32_t NormaliseRoadNumberInPlace(Tdes& aText, int32_t aRegion, int32_t aFlags) {
    // The text receives the service's first output here and its second output in the function
    // below; the other one is passed as null.
    return NormaliseThroughCopy(aText, &aText, nullptr, aRegion, aFlags);
}

int32_t NormaliseRoadNumberCopy(Tdes& aText, int32_t aRegion) {
    return NormaliseThroughCopy(aText, nullptr, &aText, aRegion, 0);
}

// ---------------------------------------------------------------- sort keys

uint32_t LatinBaseLetter(uint32_t aCodePoint, uint32_t aCode) {
    uint32_t u = aCodePoint;
    switch (u) {
    case 0xD0: case 0xF0: case 0x110: case 0x111: return 'D';
    case 0xD8: case 0xF8: return 'O';
    case 0xDE: case 0xFE: return 'T';
    case 0x126: case 0x127: return 'H';
    case 0x138: return 'K';
    case 0x13F: case 0x140: case 0x141: case 0x142: return 'L';
    default: break;
    }
    if (u >= 0x386 && u <= 0x3CE) return uint8_t(KGreek[u - 0x386]);
    if (u >= 0x400 && u <= 0x45F) {
        // Small letters file as their capitals: U+0430 to U+044F as U+0410
        // to U+042F, U+0450 to U+045F as U+0400 to U+040F.
        uint32_t capital = u >= 0x450 ? u - 0x50 : (u >= 0x430 ? u - 0x20 : u);
        // U+0436, for example, becomes U+0416, which is entry 0x16, "Z".
        return uint8_t(KCyrillic[capital - 0x400]);
    }
    // The fold takes the character code, not the code point, which is why callers pass both.
    return CCollator::FoldChar(aCode);
}

uint32_t NameSortLetter(const Tdes& aText) {
    if (aText.Length() == 0) return 0;
    if (!aText.IsWide()) return FoldAt(aText, 0);
    uint32_t code = aText.CharAt(0);
    uint32_t u = DecodeWideChar(code);
    // These code points have no filing letter and give 0, the same as an empty text.
    if (u >= 0x3031 && u <= 0xFE2F) return 0;
    switch (u) {
    // "[", "\", "]" and "^" follow "Z" in code order, so names starting with these letters are
    // filed after Z. This concerns the first letter of two-byte text; further on, U+00DE counts as
    // "T".
    case 0xC6: case 0xE6: return '[';
    case 0xDE: case 0xFE: return '\\';
    case 0xDF: return ']';
    case 0x152: case 0x153: return '^';
    default: return LatinBaseLetter(u, code);
    }
}

int32_t NameSortKey(const Tdes& aText) {
    int32_t letter = int32_t(NameSortLetter(aText)) - 48;
    // The letter has seven bits, 25 to 31, so a larger value cannot be packed.
    if (letter >= 128) return 0;
    uint32_t key = uint32_t(letter) << 25;
    int32_t n = aText.Length();
    // Starting from the first letter's own code keeps a second letter of the same group out of the
    // key, like the "f" in "Pf".
    int32_t previous = n > 0 ? SoundCode(LetterAt(aText, 0)) : 0;
    int32_t taken = 0;
    for (int32_t i = 1; i < n && taken < 5; ++i) {
        int32_t code = SoundCode(LetterAt(aText, i));
        // Neighbours with equal codes count once, but a vowel resets previous to 0, so the same
        // code counts again after it. Digits are exempt, so that "11" and "1" differ.
        if (code != 0 && (code != previous || code >= 10)) {
            // Five fields of five bits, the first at bit 20. If letters fold to capitals, "Paris"
            // gives 32 << 25 for P, 6 << 20 for R and 2 << 15 for S, together 0x40610000.
            key += uint32_t(code) << (5 * (4 - taken));
            ++taken;
        }
        previous = code;
    }
    return int32_t(key);
}

int32_t WordSortKey(const Tdes& aText, int32_t aIndex, Tptr* aWord) {
    int32_t n = aText.Length(), count = 0;
    for (int32_t i = 0; i < n;) {
        if (!IsLetterOrDigitHere(aText, i)) {
            ++i;
            continue;
        }
        int32_t start = i;
        while (i < n && IsLetterOrDigitHere(aText, i)) ++i;
        if (i >= n) break;  // nothing follows: not a word
        // A run that starts the text with a digit is passed over without being counted: in "12
        // High St", index 0 is "High".
        if (start == 0 && IsDigitAt(aText, 0)) continue;
        if (count++ == aIndex) {
            Tptr word;
            aText.MidLen(word, start, i - start);
            // The view refers to the storage of aText and is good while that text is unchanged.
            // When no word is found, aWord is left untouched.
            if (aWord) *aWord = word;
            return NameSortKey(word);
        }
    }
    return 0;
}

// ---------------------------------------------------------------- files, addresses, numbers

void SanitizeFileName(Tdes& aText) {
    for (int32_t i = 0, n = aText.Length(); i < n; ++i) {
        uint32_t c = aText.CharAt(i);
        // The dot is replaced too, so an extension has to be added afterwards: "Map 1.txt" becomes
        // "Map_1_txt". Each character is exchanged for one other, so n stays right.
        if (c <= 32 || IsOneOf(c, "\\/.,?*\";:><%^=")) aText.SetCharAt(i, '_');
    }
}

int32_t IsValidEmailAddress(const Tdes& aText) {
    int32_t n = aText.Length();
    if (n < 1 || n > 256) return 0;
    int32_t ats = 0, dots = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = aText.CharAt(i);
        // At the last character next is 0, which matches neither "." test.
        uint32_t next = i + 1 < n ? aText.CharAt(i + 1) : 0;
        if (c <= 32 || IsOneOf(c, "\\,[];:><()")) return 0;
        if (c == '@') {
            if (next == '.' || (i > 0 && aText.CharAt(i - 1) == '.')) return 0;
            ++ats;
        } else if (c == '.') {
            if (next == '.') return 0;
            ++dots;
        }
    }
    uint32_t first = aText.CharAt(0), last = aText.CharAt(n - 1);
    return ats == 1 && first != '@' && last != '@' && first != '.' && dots > 0 ? 1 : 0;
}

int32_t ParseNumberParts(int32_t* aNumbers, const Tdes& aText) {
    int32_t index = 0;
    for (int32_t i = 0, n = aText.Length(); i < n && index < 4; ++i) {
        uint32_t c = aText.CharAt(i);
        if (c >= '0' && c <= '9') {
            // The arithmetic is unsigned, so a long run of digits wraps instead of overflowing a
            // signed integer.
            aNumbers[index] = int32_t(uint32_t(aNumbers[index]) * 10 + (c - '0'));
        } else if (aNumbers[index] != 0) {
            ++index;
        }
    }
    // Counts a number that runs to the end of the text. The index test comes first because a fifth
    // entry must not be read.
    if (index < 4 && aNumbers[index] != 0) ++index;
    return index;
}

int32_t Gsm7SeptetCount(const Tdes& aText) {
    int32_t count = 0;
    // These eight characters are in the GSM extension table and are sent as an escape plus a code,
    // so "a{b}" counts 6.
    for (int32_t i = 0, n = aText.Length(); i < n; ++i) count += IsOneOf(aText.CharAt(i), "[\\]^{|}~") ? 2 : 1;
    return count;
}

namespace {

// One value as its conversion writes it: a number in the conversion's base,
// padded to the width (with zeros when asked and not left-aligned).
void AppendFilled(Tdes& aOut, const TFillValue& aValue, uint32_t aConversion, int32_t aWidth, bool aLeft, bool aZeros) {
    Tbuf<512> value;
    if (aValue.iText) {
        value.Copy(*aValue.iText);
        // Texts and characters are padded with spaces even when the conversion has the "0" flag.
        aZeros = false;
    } else if (aConversion == 'x' || aConversion == 'X') {
        value.AppendUnsigned(uint32_t(aValue.iNumber), 16);
        if (aConversion == 'X') {
            for (int32_t i = 0; i < value.Length(); ++i) {
                if (value.CharAt(i) >= 'a') value.SetCharAt(i, value.CharAt(i) - 'a' + 'A');
            }
        }
    } else if (aConversion == 'u') {
        value.AppendUnsigned(uint32_t(aValue.iNumber), 10);
    } else if (aConversion == 'c') {
        value.AppendChar(uint32_t(aValue.iNumber) & 0xFFFF);
        aZeros = false;
    } else {
        value.AppendNum(aValue.iNumber);
    }
    // The width is a minimum: a longer value gives a pad of 0 or less and is written whole.
    const int32_t pad = std::min(aWidth, 256) - value.Length();
    if (pad > 0 && !aLeft) {
        // The sign has to precede the zeros: -5 with "%04d" has a pad of 2 and is written as "-",
        // "00", "5".
        if (aZeros && value.Length() > 0 && value.CharAt(0) == '-') {
            aOut.AppendChar('-');
            value.Delete(0, 1);
        }
        aOut.AppendRepeated(aZeros ? '0' : ' ', pad);
    }
    aOut.Append(value);
    if (pad > 0 && aLeft) aOut.AppendRepeated(' ', pad);
}

bool IsValueConversion(uint32_t aCode) { return IsOneOf(aCode, "sdiuxXc"); }

} // namespace

void FillText(const Tdes& aTemplate, std::initializer_list<TFillValue> aValues, Tdes& aOut) {
    // Built apart, so that the template or a value may be aOut itself.
    Tbuf<2048> out;
    const TFillValue* next = aValues.begin();
    const int32_t n = aTemplate.Length();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t code = aTemplate.CharAt(i);
        if (code != '%') {
            out.AppendChar(code);
            continue;
        }
        if (i + 1 < n && aTemplate.CharAt(i + 1) == '%') {
            out.AppendChar('%');
            ++i;
            continue;
        }
        // Flags, a width, a precision and a length, then the letter.
        int32_t j = i + 1, width = 0;
        bool left = false, zeros = false;
        while (j < n && IsOneOf(aTemplate.CharAt(j), "-+ #0")) {
            // "-" and "0" are the flags with an effect; "+", space and "#" are read and dropped.
            left |= aTemplate.CharAt(j) == '-';
            zeros |= aTemplate.CharAt(j) == '0';
            ++j;
        }
        while (j < n && aTemplate.CharAt(j) >= '0' && aTemplate.CharAt(j) <= '9') {
            // The limit keeps a long run of digits from overflowing the width.
            width = std::min(width * 10 + int32_t(aTemplate.CharAt(j) - '0'), 1000);
            ++j;
        }
        // A precision is skipped without effect, so "%.2d" writes the same as "%d".
        if (j < n && aTemplate.CharAt(j) == '.') {
            ++j;
            while (j < n && aTemplate.CharAt(j) >= '0' && aTemplate.CharAt(j) <= '9') ++j;
        }
        while (j < n && IsOneOf(aTemplate.CharAt(j), "hlL")) ++j;
        if (j < n && IsValueConversion(aTemplate.CharAt(j)) && next != aValues.end()) {
            // The value goes straight to the output and is not scanned again, so a "%" inside it
            // stays plain text.
            AppendFilled(out, *next++, aTemplate.CharAt(j), width, left, zeros);
            i = j;
        } else {
            // Only the "%" is written and i stays on it, so the following characters are copied as
            // ordinary text: "%d of %d" with the single value 3 gives "3 of %d".
            out.AppendChar('%');
        }
    }
    aOut.Copy(out);
}

void FillText(const Tdes& aTemplate, const Tdes& aValue, Tdes& aOut) { FillText(aTemplate, {TFillValue(aValue)}, aOut); }

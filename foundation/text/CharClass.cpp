/*
 * Classifies, case-maps and folds single characters, positions in a text and whole texts. Codes
 * below 256 mostly use three tables built at compile time, higher codes the paged Unicode entries,
 * and Unicode folding goes to CCollator. The text functions first look at the form of the text,
 * because the same byte is mapped differently in plain 8-bit and in Unicode text. A result of 256
 * or more does not fit the 8-bit form, so the text is converted with ToWide before it is stored.
 */
#include "foundation/text/CharClass.h"

#include <array>

#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/UnicodeTables.h"

namespace {

using Table = std::array<uint8_t, 256>;

// Starts from identity, so a byte not named here folds to itself. Letters fold to their unaccented
// capital: 'e', 0xC9 and 0xE9 all give 'E'. The hyphen folds to a space, which makes "on-line" and
// "on line" equal after folding.
constexpr Table MakeFoldTable() {
    Table t{};
    for (int i = 0; i < 256; ++i) t[i] = uint8_t(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = uint8_t(c - 32);
    auto set = [&t](int aFrom, int aTo, char aValue) {
        for (int c = aFrom; c <= aTo; ++c) t[c] = uint8_t(aValue);
    };
    t['-'] = ' ';
    t[0x82] = ',';
    t[0x8A] = t[0x9A] = 'S';
    t[0x9C] = 0x8C;
    t[0x9F] = 'Y';
    t[0xA7] = 'I';
    t[0xBD] = t[0xBE] = 'L';
    set(0xC0, 0xC6, 'A');
    set(0xE0, 0xE6, 'A');
    t[0xC7] = t[0xE7] = 'C';
    set(0xC8, 0xCB, 'E');
    set(0xE8, 0xEB, 'E');
    set(0xCC, 0xCF, 'I');
    set(0xEC, 0xEF, 'I');
    t[0xD1] = t[0xF1] = 'N';
    set(0xD2, 0xD6, 'O');
    set(0xF2, 0xF6, 'O');
    t[0xD8] = t[0xF8] = 'O';
    set(0xD9, 0xDC, 'U');
    set(0xF9, 0xFC, 'U');
    t[0xDD] = t[0xFD] = t[0xFF] = 'Y';
    t[0xDF] = 'S';
    t[0xF0] = 0xD0;
    t[0xFE] = 0xDE;
    return t;
}

// Unlike the fold table this keeps accents: 0xE9 becomes 0xC9, not 'E'. The loop stops at 0xFE
// because 0xFF less 0x20 would give 0xDF, a different letter. The mapping of 0xA7 to 'I' has no
// way back, since the lower table turns 'I' into 'i'.
constexpr Table MakeUpperTable() {
    Table t{};
    for (int i = 0; i < 256; ++i) t[i] = uint8_t(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = uint8_t(c - 32);
    t[0xA7] = 'I';
    t[0xBE] = 0xBD;
    for (int c = 0xE0; c <= 0xFE; ++c) t[c] = uint8_t(c - 0x20);  // 0xF7 becomes 0xD7
    return t;
}

constexpr Table MakeLowerTable() {
    Table t{};
    for (int i = 0; i < 256; ++i) t[i] = uint8_t(i);
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = uint8_t(c + 32);
    t[0xBD] = 0xBE;
    // Ends at 0xDE, since 0xDF plus 0x20 would give 0xFF, which is not its lower-case form.
    for (int c = 0xC0; c <= 0xDE; ++c) t[c] = uint8_t(c + 0x20);  // 0xD7 becomes 0xF7
    return t;
}

constexpr Table KFoldTable = MakeFoldTable();
constexpr Table KUpperTable = MakeUpperTable();
constexpr Table KLowerTable = MakeLowerTable();

// Codes after U+4E00 up to U+9FBB without an entry of their own share it.
constexpr uint32_t KCjkRangeStart = 0x82C4;  // U+4E00
constexpr uint32_t KCjkRangeEnd = 0xE4F5;    // U+9FBB

// Greek U+0386 to U+03D7: upper-casing two-byte text drops their accents.
constexpr uint32_t KGreekFirst = 0x2856;
constexpr uint32_t KGreekLast = 0x28A8;

// Two-step lookup: the page table gives the number of a data page, and the remainder picks the
// entry in it. The limit of 0xFFFF keeps the page index within the 16-bit code range.
uint32_t Entry(uint32_t aCode) {
    using namespace unicode_tables;
    if (aCode > 0xFFFF) return KNoCharInfo;
    uint16_t page = KCharInfoPage[aCode / KPageSize];
    if (page == KNoPage) return KNoCharInfo;
    return KCharInfoData[page * KPageSize + aCode % KPageSize];
}

// The case-pair slot (0 upper, 1 lower) of the code, or aCode.
uint32_t CaseForm(uint32_t aCode, int aSlot) {
    uint32_t e = UnicodeCharInfo(aCode);
    // The top bit marks an entry that has a case pair, and the low 16 bits then hold the pair's
    // index. Index 5, for example, selects elements 10 (upper) and 11 (lower). Each way of having
    // no counterpart returns aCode itself, so callers can detect a change by comparing.
    if (e == KNoCharInfo || !(e & 0x80000000u)) return aCode;
    uint32_t index = e & 0xFFFF;
    if (index == 0xFFFF || int32_t(index) >= unicode_tables::KCasePairCount) return aCode;
    uint32_t form = unicode_tables::KCasePairs[index * 2 + aSlot];
    return form == 0xFFFF ? aCode : form;
}

bool IsPlain8Bit(const Tdes& aText) { return !aText.IsWide() && !aText.IsUnicode(); }

// Relies on the five letter categories standing first and together in ECharCategory; a new value
// among them would change what counts as a letter.
bool IsLetterCategory(int32_t aCat) { return aCat >= ECatLu && aCat <= ECatLo; }

// Upper- or lower-cases every character of two-byte text.
void ChangeCaseWide(Tdes& aText, bool aUpper) {
    int32_t n = aText.Length();
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = aText.CharAt(i);
        uint32_t r;
        if (!aUpper) r = UnicodeLower(c);
        else if (c >= KGreekFirst && c <= KGreekLast) r = CCollator::FoldChar(c);
        else r = UnicodeUpper(c);
        if (r != c) aText.SetCharAt(i, r);
    }
}

void ChangeCase(Tdes& aText, bool aUpper) {
    if (aText.IsWide()) {
        ChangeCaseWide(aText, aUpper);
        return;
    }
    // From here on the text has one byte per character, so the bytes can be changed in place
    // through p.
    uint8_t* p = aText.Ptr();
    int32_t n = aText.ByteLength();
    if (!aText.IsUnicode()) {
        const Table& t = aUpper ? KUpperTable : KLowerTable;
        for (int32_t i = 0; i < n; ++i) p[i] = t[p[i]];
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        uint32_t r = aUpper ? UnicodeUpper(p[i]) : UnicodeLower(p[i]);
        if (r >= 256) {
            // The text needs the two-byte form from here on.
            aText.ToWide();
            ChangeCaseWide(aText, aUpper);
            // p and n describe the 8-bit form and must not be used after ToWide, so the wide
            // routine takes over from the first character, going again over those already changed.
            return;
        }
        p[i] = uint8_t(r);
    }
}

// A position outside the text is ignored. Only this one character is mapped, but a result of 256
// or more still converts the whole text to the two-byte form.
void ChangeCaseAt(Tdes& aText, int32_t aPos, bool aUpper) {
    if (aPos < 0 || aPos >= aText.Length()) return;
    uint32_t c = aText.CharAt(aPos);
    if (aText.IsWide()) {
        aText.SetCharAt(aPos, aUpper ? UnicodeUpper(c) : UnicodeLower(c));
    } else if (aText.IsUnicode()) {
        uint32_t r = aUpper ? UnicodeUpper(c) : UnicodeLower(c);
        if (r >= 256) {
            aText.ToWide();
            if (aPos >= aText.Length()) return;  // cut by the conversion
        }
        aText.SetCharAt(aPos, r);
    } else {
        aText.SetCharAt(aPos, aUpper ? KUpperTable[c & 0xFF] : KLowerTable[c & 0xFF]);
    }
}

} // namespace

uint32_t UnicodeCharInfo(uint32_t aCode) {
    uint32_t e = Entry(aCode);
    if (e == KNoCharInfo && aCode > KCjkRangeStart && aCode <= KCjkRangeEnd) e = Entry(KCjkRangeStart);
    return e;
}

int32_t CharCategory(uint32_t aCode) {
    uint32_t e = UnicodeCharInfo(aCode);
    if (e == KNoCharInfo) return ECatNone;
    // The mask keeps the case flag out of the category: entry 0x80010005 gives 0x8001, then 1,
    // which is ECatLl.
    return int32_t((e >> 16) & 0x1F);
}

int32_t IsDigitChar(uint32_t aCode) {
    if (aCode < 256) return aCode >= '0' && aCode <= '9';
    return CharCategory(aCode) == ECatNd;
}

int32_t IsLetterChar(uint32_t aCode) {
    // The fold removes accents first, so 0xE9 counts as a letter through its 'E'.
    if (aCode < 256) return KFoldTable[aCode] >= 'A' && KFoldTable[aCode] <= 'Z';
    return IsLetterCategory(CharCategory(aCode));
}

int32_t IsLetterOrDigitChar(uint32_t aCode) {
    if (aCode < 256) {
        uint8_t f = KFoldTable[aCode];
        return (f >= 'A' && f <= 'Z') || (f >= '0' && f <= '9');
    }
    int32_t cat = CharCategory(aCode);
    return IsLetterCategory(cat) || cat == ECatNd;
}

int32_t IsUpperChar(uint32_t aCode) {
    if (aCode < 256) return aCode >= 'A' && aCode <= 'Z';
    // A character without case maps to itself and therefore gives 0.
    return UnicodeLower(aCode) != aCode;
}

uint32_t ToUpperChar(uint32_t aCode) { return aCode < 256 ? KUpperTable[aCode] : UnicodeUpper(aCode); }
uint32_t ToLowerChar(uint32_t aCode) { return aCode < 256 ? KLowerTable[aCode] : UnicodeLower(aCode); }
uint32_t UnicodeUpper(uint32_t aCode) { return CaseForm(aCode, 0); }
uint32_t UnicodeLower(uint32_t aCode) { return CaseForm(aCode, 1); }
uint32_t FoldChar(uint32_t aCode) { return aCode < 256 ? KFoldTable[aCode] : CCollator::FoldChar(aCode); }
uint32_t FoldCharUnicode(uint32_t aCode) { return CCollator::FoldChar(aCode); }
uint8_t FoldByte(uint8_t aByte) { return KFoldTable[aByte]; }
uint8_t UpperByte(uint8_t aByte) { return KUpperTable[aByte]; }
uint8_t LowerByte(uint8_t aByte) { return KLowerTable[aByte]; }

int32_t CjkStrokeCount(uint32_t aCodePoint) {
    // The table is indexed from U+4E00, so this range needs 20902 entries; widening it means
    // extending the table too.
    if (aCodePoint < 0x4E00 || aCodePoint > 0x9FA5) return 0;
    return unicode_tables::KStrokeCounts[aCodePoint - 0x4E00];
}

uint32_t CjkStrokeKey(uint32_t aCode) {
    uint32_t u = DecodeWideChar(aCode);
    // The stroke count sits above the 16 bits of the code point, so strokes decide first and the
    // code point breaks ties. U+4E00 with a count of 1 gives 0x14E00. A count of 0 falls through
    // to the fold.
    if (int32_t strokes = CjkStrokeCount(u)) return u + uint32_t(strokes) * 65536;
    return DecodeWideChar(CCollator::FoldChar(aCode));
}

// In 8-bit text with the Unicode flag even codes below 256 take the collation fold, so the same
// byte can fold differently from plain text.
uint32_t FoldAt(const Tdes& aText, int32_t aPos) {
    uint32_t c = aText.CharAt(aPos);
    return IsPlain8Bit(aText) ? KFoldTable[c & 0xFF] : CCollator::FoldChar(c);
}

int32_t IsLetterAt(const Tdes& aText, int32_t aPos) {
    uint32_t c = aText.CharAt(aPos);
    if (IsPlain8Bit(aText)) return IsLetterChar(c);
    return IsLetterCategory(CharCategory(c));
}

int32_t IsLetterOrDigitAt(const Tdes& aText, int32_t aPos) {
    uint32_t c = aText.CharAt(aPos);
    if (IsPlain8Bit(aText)) return IsLetterOrDigitChar(c);
    int32_t cat = CharCategory(c);
    return IsLetterCategory(cat) || cat == ECatNd;
}

int32_t IsDigitAt(const Tdes& aText, int32_t aPos) {
    uint32_t c = aText.CharAt(aPos);
    // The test is for the wide form only, so 8-bit text with the Unicode flag also accepts just
    // '0' to '9' here.
    if (!aText.IsWide()) return IsDigitChar(c);
    return CharCategory(c) == ECatNd;
}

void UpperCaseAt(Tdes& aText, int32_t aPos) { ChangeCaseAt(aText, aPos, true); }
void LowerCaseAt(Tdes& aText, int32_t aPos) { ChangeCaseAt(aText, aPos, false); }
void UpperCase(Tdes& aText) { ChangeCase(aText, true); }
void LowerCase(Tdes& aText) { ChangeCase(aText, false); }

void Capitalise(Tdes& aText) {
    // Must come before the form tests below, because lower-casing can itself turn the text into
    // the two-byte form.
    LowerCase(aText);
    // The branches below read the first character directly and need it to exist.
    if (aText.Length() == 0) return;
    if (aText.IsWide()) {
        // Only a first character of the 8-bit set (stored with "!").
        if (aText.Ptr()[3] == '!') aText.SetCharAt(0, UnicodeUpper(aText.CharAt(0)));
        return;  // the marker stays
    }
    if (aText.IsUnicode()) {
        uint32_t r = UnicodeUpper(aText.Ptr()[0]);
        if (r >= 256) {
            aText.ToWide();
            aText.SetCharAt(0, r);
            return;
        }
        aText.Ptr()[0] = uint8_t(r);
    }
    aText.Ptr()[0] = KUpperTable[aText.Ptr()[0]];
}

void Fold(Tdes& aText) {
    if (IsPlain8Bit(aText)) {
        uint8_t* p = aText.Ptr();
        for (int32_t i = 0, n = aText.ByteLength(); i < n; ++i) p[i] = KFoldTable[p[i]];
        return;
    }
    // The length is read again on each pass because ToWide can shorten the text.
    for (int32_t i = 0; i < aText.Length(); ++i) {
        uint32_t c = aText.CharAt(i);
        uint32_t f = CCollator::FoldChar(c);
        if (f == c) continue;
        if (f >= 256 && !aText.IsWide()) {
            // An 8-bit character whose base letter lies outside the 8-bit set
            // (the micro sign): the text needs the two-byte form.
            aText.ToWide();
            if (i >= aText.Length()) return;
        }
        aText.SetCharAt(i, f);
    }
}

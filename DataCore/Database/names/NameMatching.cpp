#include "DataCore/Database/names/NameMatching.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"

namespace {

struct TWordRule {
    const char* iWord;
    const char* iCanonical;
};

// Road-type and compass words of English-speaking regions, folded.
const TWordRule KEnglishWords[] = {
    {"STREET", "ST"},     {"SAINT", "ST"},      {"AVENUE", "AVE"},     {"AV", "AVE"},       {"ROAD", "RD"},
    {"DRIVE", "DR"},      {"BOULEVARD", "BLVD"}, {"LANE", "LN"},       {"PLACE", "PL"},     {"COURT", "CT"},
    {"HIGHWAY", "HWY"},   {"PARKWAY", "PKWY"},  {"TERRACE", "TCE"},    {"TERR", "TCE"},     {"CRESCENT", "CRES"},
    {"SQUARE", "SQ"},     {"MOUNT", "MT"},      {"CIRCLE", "CIR"},     {"EXPRESSWAY", "EXPY"}, {"FREEWAY", "FWY"},
    {"CLOSE", "CL"},      {"GARDENS", "GDNS"},  {"GROVE", "GR"},       {"NORTH", "N"},      {"SOUTH", "S"},
    {"EAST", "E"},        {"WEST", "W"},        {"NORTHEAST", "NE"},   {"NORTHWEST", "NW"}, {"SOUTHEAST", "SE"},
    {"SOUTHWEST", "SW"},
};

// The general rules (continental maps).
const TWordRule KGeneralWords[] = {
    {"AVENUE", "AV"}, {"BOULEVARD", "BD"}, {"SAINT", "ST"}, {"SAINTE", "STE"},
};

// Word endings that stand for the same road type.
const TWordRule KGeneralEndings[] = {{"STRASSE", "STR"}, {"STRAAT", "STR"}};

bool IsEnglishRegion(int32_t aRegion) {
    return aRegion == 1 || aRegion == 2 || aRegion == 3 || aRegion == 6 || aRegion == 7 || aRegion == 10;
}

bool IsApostrophe(uint32_t aFolded) { return aFolded == '\'' || aFolded == 0x60 || aFolded == 0xB4; }

// A growing run of folded characters on the system's heap.
class TFoldedName {
public:
    ~TFoldedName() { SysFree(iChars); }
    bool Reserve(int32_t aCount) {
        iChars = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * size_t(aCount > 0 ? aCount : 1)));
        iCapacity = aCount;
        return iChars != nullptr;
    }
    void Add(uint32_t aChar) {
        if (iCount < iCapacity) iChars[iCount++] = aChar;
    }
    int32_t Count() const { return iCount; }
    const uint32_t* Chars() const { return iChars; }
    void Truncate(int32_t aCount) { iCount = aCount; }

private:
    uint32_t* iChars = nullptr;
    int32_t iCount = 0;
    int32_t iCapacity = 0;
};

bool TokenIs(const uint32_t* aToken, int32_t aLength, const char* aWord) {
    const int32_t n = int32_t(std::strlen(aWord));
    if (n != aLength) return false;
    for (int32_t i = 0; i < n; ++i)
        if (aToken[i] != uint8_t(aWord[i])) return false;
    return true;
}

bool TokenEndsWith(const uint32_t* aToken, int32_t aLength, const char* aEnding) {
    const int32_t n = int32_t(std::strlen(aEnding));
    return aLength > n && TokenIs(aToken + aLength - n, n, aEnding);
}

bool IsDigitCode(uint32_t aChar) { return aChar >= '0' && aChar <= '9'; }

// Appends one word of the name, normalised by the mode and the region.
void AddToken(TFoldedName& aOut, const uint32_t* aToken, int32_t aLength, int32_t aRegion, int32_t aMode) {
    if (aMode & 2) {
        // "1ST", "22ND", "3RD", "4TH": the number alone.
        if (aLength >= 3 && IsDigitCode(aToken[aLength - 3])) {
            const uint32_t* suffix = aToken + aLength - 2;
            if (TokenIs(suffix, 2, "ST") || TokenIs(suffix, 2, "ND") || TokenIs(suffix, 2, "RD") ||
                TokenIs(suffix, 2, "TH")) {
                bool digits = true;
                for (int32_t i = 0; i < aLength - 2; ++i) digits = digits && IsDigitCode(aToken[i]);
                if (digits) aLength -= 2;
            }
        }
        const TWordRule* rules = IsEnglishRegion(aRegion) ? KEnglishWords : KGeneralWords;
        const size_t count = IsEnglishRegion(aRegion) ? sizeof KEnglishWords / sizeof KEnglishWords[0]
                                                      : sizeof KGeneralWords / sizeof KGeneralWords[0];
        for (size_t r = 0; r < count; ++r) {
            if (!TokenIs(aToken, aLength, rules[r].iWord)) continue;
            for (const char* p = rules[r].iCanonical; *p; ++p) aOut.Add(uint8_t(*p));
            return;
        }
        if (!IsEnglishRegion(aRegion)) {
            for (const TWordRule& rule : KGeneralEndings) {
                if (!TokenEndsWith(aToken, aLength, rule.iWord)) continue;
                const int32_t stem = aLength - int32_t(std::strlen(rule.iWord));
                for (int32_t i = 0; i < stem; ++i) aOut.Add(aToken[i]);
                for (const char* p = rule.iCanonical; *p; ++p) aOut.Add(uint8_t(*p));
                return;
            }
        }
    }
    for (int32_t i = 0; i < aLength; ++i) aOut.Add(aToken[i]);
}

// The name as folded characters without separators: false when memory runs out.
bool Normalise(const Tdes& aName, int32_t aRegion, int32_t aMode, TFoldedName& aOut) {
    const int32_t length = SignificantNameLength(aMode & 5, aName, -1, nullptr, nullptr);
    // Every character becomes at most two (the sharp s becomes "SS").
    if (!aOut.Reserve(2 * length + 8)) return false;
    TFoldedName token;
    if (!token.Reserve(2 * length + 8)) return false;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && IsLetterOrDigitAt(aName, i)) {
            const uint32_t raw = aName.CharAt(i);
            const uint32_t c = FoldAt(aName, i);
            if ((aName.IsWide() ? DecodeWideChar(raw) : raw) == 0xDF) {  // the sharp s folds to one S
                token.Add('S');
                token.Add('S');
            } else {
                token.Add(c);
            }
            continue;
        }
        if (i < length && IsApostrophe(FoldAt(aName, i))) continue;  // "John's" is one word
        if (token.Count() > 0) AddToken(aOut, token.Chars(), token.Count(), aRegion, aMode);
        token.Truncate(0);
    }
    return true;
}

} // namespace

int32_t SignificantNameLength(int32_t aMode, const Tdes& aName, int32_t, const CData*, const TCountrySection*) {
    int32_t length = aName.Length();
    if (aMode & 1) {
        const int32_t cut = TrailingParenthesisStart(aName);
        if (cut < length) length = cut;
    }
    if (aMode & 4) {
        int32_t end = length;
        while (end > 0 && aName.CharAt(end - 1) == ' ') --end;
        int32_t start = end;
        bool digit = false;
        while (start > 0 && IsLetterOrDigitAt(aName, start - 1)) {
            digit = digit || IsDigitAt(aName, start - 1);
            --start;
        }
        const int32_t word = end - start;
        if (start > 0 && aName.CharAt(start - 1) == ' ' && word >= 1 && word <= 4 && digit) {
            int32_t cut = start;
            while (cut > 0 && aName.CharAt(cut - 1) == ' ') --cut;
            if (cut > 0) length = cut;
        }
    }
    return length;
}

int32_t RoadNamesMatch(const Tdes& aNameA, const Tdes& aNameB, int32_t aRegion, int32_t aMode) {
    TFoldedName a, b;
    if (!Normalise(aNameA, aRegion, aMode, a) || !Normalise(aNameB, aRegion, aMode, b)) return KErrNoMemory;
    if (a.Count() != b.Count()) return 0;
    return std::memcmp(a.Chars(), b.Chars(), sizeof(uint32_t) * size_t(a.Count())) == 0 ? 1 : 0;
}

void ReorderRoadNumbers(Tdes& aText, char aLetter) {
    const int32_t n = aText.Length();
    if (n < 4 || aText.CharAt(0) != uint8_t(aLetter) || !IsDigitAt(aText, 1)) return;
    const int32_t slash = aText.Locate('/');
    if (slash < 0) return;
    int32_t start = slash + 1;
    while (start < n && aText.CharAt(start) == ' ') ++start;
    int32_t end = start;
    while (end < n && aText.CharAt(end) != '/') ++end;
    int32_t last = end;
    while (last > start && aText.CharAt(last - 1) == ' ') --last;
    if (last == start || !IsLetterOrDigitAt(aText, start)) return;
    bool digit = false;
    for (int32_t i = start; i < last; ++i) digit = digit || IsDigitAt(aText, i);
    if (!digit) return;
    int32_t firstEnd = slash;
    while (firstEnd > 0 && aText.CharAt(firstEnd - 1) == ' ') --firstEnd;

    Tdes* result = NewHeapDes(aText.ByteLength() + 4);
    if (!result) return;  // the text stays as it was
    Tptr part;
    result->Copy(aText.MidLen(part, start, last - start));
    result->AppendChar('/');
    result->Append(aText.MidLen(part, 0, firstEnd));
    result->Append(aText.MidLen(part, end, n - end));
    aText.Copy(*result);
    DeleteHeapDes(result);
}

#include "search/RoadNumbers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "search/NameFinder.h"
#include "search/NameKey.h"

namespace roadnumbers {
namespace {

using TCodes = std::vector<uint32_t>;

// Region codes of the map database and their bits in the table.
enum : uint32_t {
    KEurope = 1u << 0, KBritishIsles = 1u << 1, KUsa = 1u << 2, KCanada = 1u << 3, KMexico = 1u << 4,
    KSouthAmerica = 1u << 5, KAustralia = 1u << 6, KNewZealand = 1u << 7, KSouthEastAsia = 1u << 8,
    KTaiwan = 1u << 9, KSouthernAfrica = 1u << 10, KChina = 1u << 11
};
constexpr int32_t KRegionAustralia = 6, KRegionTaiwan = 9;

// One prefix of a region: the letters that lead the number (upper case; a
// space stands for any one of space, hyphen or full stop), the written form
// of the prefix, the shield kind, and whether the prefix is part of the
// text on the shield ("A8") or not (the interstate's "95").
struct TPrefixRow {
    uint32_t iRegions;
    const char* iPrefix;
    const char* iWritten;
    int32_t iKind;
    bool iOnShield;
};

// Longer prefixes of a region win over shorter ones ("US HWY" over "US").
constexpr TPrefixRow KPrefixes[] = {
    // United States
    {KUsa, "INTERSTATE", "I-", 1, false},
    {KUsa, "IH", "I-", 1, false},
    {KUsa, "I", "I-", 1, false},
    {KUsa, "US HIGHWAY", "US ", 3, false},
    {KUsa, "US HWY", "US ", 3, false},
    {KUsa, "US ROUTE", "US ", 3, false},
    {KUsa, "U.S.", "US ", 3, false},
    {KUsa, "US", "US ", 3, false},
    {KUsa, "STATE ROUTE", "SR ", 8, false},
    {KUsa, "STATE HIGHWAY", "SR ", 8, false},
    {KUsa, "STATE HWY", "SR ", 8, false},
    {KUsa, "STATE ROAD", "SR ", 8, false},
    {KUsa, "SR", "SR ", 8, false},
    {KUsa, "FM", "FM ", 8, false},
    {KUsa, "HIGHWAY", "Hwy ", 8, false},
    {KUsa, "HWY", "Hwy ", 8, false},
    {KUsa, "COUNTY ROAD", "CR ", 15, false},
    {KUsa, "CO RD", "CR ", 15, false},
    {KUsa, "CR", "CR ", 15, false},
    // Canada
    {KCanada, "HIGHWAY", "Hwy ", 11, false},
    {KCanada, "HWY", "Hwy ", 11, false},
    {KCanada, "AUTOROUTE", "A-", 11, false},
    {KCanada, "A", "A-", 11, false},
    {KCanada, "ROUTE", "Rte ", 11, false},
    {KCanada, "RTE", "Rte ", 11, false},
    // Mexico
    {KMexico, "MEX", "MEX ", 4, false},
    {KMexico, "FED", "MEX ", 4, false},
    // Continental Europe
    {KEurope, "E", "E ", 6, true},
    {KEurope | KChina, "AP", "AP ", 13, true},
    {KEurope, "A", "A ", 13, true},
    {KEurope, "M", "M ", 13, true},
    {KEurope, "RN", "N ", 2, true},
    {KEurope, "DN", "DN ", 2, true},
    {KEurope, "SS", "SS ", 2, true},
    {KEurope, "N", "N ", 2, true},
    {KEurope, "D", "D ", 2, true},
    {KEurope, "B", "B ", 2, true},
    {KEurope, "R", "R ", 2, true},
    {KEurope, "L", "L ", 2, true},
    {KEurope, "S", "S ", 2, true},
    {KEurope, "K", "K ", 2, true},
    // Great Britain and Ireland: written without a space
    {KBritishIsles, "M", "M", 14, true},
    {KBritishIsles, "A", "A", 2, true},
    {KBritishIsles, "B", "B", 2, true},
    {KBritishIsles, "N", "N", 2, true},
    {KBritishIsles, "R", "R", 2, true},
    {KBritishIsles | KSouthEastAsia, "E", "E", 6, true},
    {KSouthEastAsia, "AH", "AH", 6, true},
    // Australia: lettered routes; New Zealand: state highways
    {KAustralia, "M", "M", 7, true},
    {KAustralia, "A", "A", 7, true},
    {KAustralia, "B", "B", 7, true},
    {KAustralia, "C", "C", 7, true},
    {KNewZealand, "STATE HIGHWAY", "SH ", 12, false},
    {KNewZealand, "SH", "SH ", 12, false},
    // South America, southern Africa, China
    {KSouthAmerica, "BR", "BR-", 2, true},
    {KSouthAmerica, "RUTA", "RN ", 2, false},
    {KSouthAmerica, "RN", "RN ", 2, false},
    {KSouthernAfrica, "N", "N", 2, true},
    {KSouthernAfrica, "R", "R", 2, true},
    {KSouthernAfrica, "M", "M", 2, true},
    {KChina, "G", "G", 13, true},
    {KChina, "S", "S", 2, true},
    // Taiwan (UTF-8): national freeways, provincial and county roads
    {KTaiwan, "\xE5\x9C\x8B\xE9\x81\x93", "\xE5\x9C\x8B\xE9\x81\x93", 13, false},
    {KTaiwan, "\xE5\x8F\xB0", "\xE5\x8F\xB0", 10, false},
    {KTaiwan, "\xE7\xB8\xA3", "\xE7\xB8\xA3", 16, false},
};

// The route-kind phrases of Australian maps, written after or before the
// number in parentheses.
struct TPhraseRow {
    const char* iPhrase;
    int32_t iKind;
};
constexpr TPhraseRow KPhrases[] = {
    {"NATIONAL ROUTE", 10}, {"NATIONAL HIGHWAY", 10}, {"STATE ROUTE", 5}, {"METROAD", 9}, {"TOURIST DRIVE", 15},
};

// Words after a number that belong to it in the United States and Canada.
constexpr const char* KQualifiers[] = {
    "N",   "S",    "E",     "W",     "NB",        "SB",   "EB",   "WB",   "NORTH",  "SOUTH",   "EAST",
    "WEST", "BUS", "BUSINESS", "ALT", "ALTERNATE", "BYP", "BYPASS", "TRUCK", "SPUR", "LOOP", "CONN", "TOLL",
};

// The two-letter codes of the states, which lead state route numbers.
constexpr const char KStates[] =
    "AL AK AZ AR CA CO CT DE FL GA HI ID IL IN IA KS KY LA ME MD MA MI MN MS MO MT NE NV NH NJ NM NY NC ND OH OK OR "
    "PA RI SC SD TN TX UT VT VA WA WV WI WY DC";

uint32_t RegionBit(int32_t aRegion) { return aRegion >= 0 && aRegion < 32 ? 1u << aRegion : 0; }

TCodes Codes(const Tdes& aText) {
    TCodes codes(size_t(aText.Length()));
    for (int32_t i = 0; i < aText.Length(); ++i) codes[size_t(i)] = aText.CharAt(i);
    return codes;
}

// UTF-8 of the tables as the system's character codes (the tables hold
// ASCII and CJK only).
TCodes Utf8Codes(const char* aText) {
    TCodes codes;
    const auto* p = reinterpret_cast<const uint8_t*>(aText);
    while (*p) {
        uint32_t c = *p++;
        if (c >= 0xE0 && p[0] && p[1]) {
            c = (c & 0x0F) << 12 | (p[0] & 0x3Fu) << 6 | (p[1] & 0x3Fu);
            p += 2;
        } else if (c >= 0xC0 && p[0]) {
            c = (c & 0x1F) << 6 | (p[0] & 0x3Fu);
            ++p;
        }
        codes.push_back(c < 128 ? c : EncodeWideChar(c));
    }
    return codes;
}

void Put(Tdes& aOut, const TCodes& aCodes, size_t aFrom, size_t aTo) {
    for (size_t i = aFrom; i < aTo && i < aCodes.size(); ++i) aOut.AppendChar(aCodes[i]);
}

void PutUtf8(Tdes& aOut, const char* aText) {
    const TCodes codes = Utf8Codes(aText);
    Put(aOut, codes, 0, codes.size());
}

bool Digit(uint32_t aCode) { return aCode >= '0' && aCode <= '9'; }
bool Letter(uint32_t aCode) { return IsLetterChar(aCode) != 0; }
bool LatinLetter(uint32_t aCode) { return (aCode | 0x20) >= 'a' && (aCode | 0x20) <= 'z'; }
bool Word(uint32_t aCode) { return Digit(aCode) || Letter(aCode); }
bool Joiner(uint32_t aCode) { return aCode == ' ' || aCode == '-' || aCode == '.'; }
uint32_t Upper(uint32_t aCode) { return aCode < 128 ? uint32_t(aCode >= 'a' && aCode <= 'z' ? aCode - 32 : aCode) : aCode; }

// One road number found at a position.
struct TMatch {
    int32_t iKind = 0;
    size_t iStart = 0, iEnd = 0;                    // the whole token, the qualifier included
    size_t iNumberStart = 0, iNumberEnd = 0;        // digits and attached Latin letters
    size_t iQualifierStart = 0, iQualifierEnd = 0;  // empty when none
    size_t iTailEnd = 0;                            // a non-Latin tail after the number ("線")
    const TPrefixRow* iRow = nullptr;
    char iState[3] = {0, 0, 0};                     // a state code used as the prefix
};

// The length of the prefix text at aPos, 0 when it is not there.
size_t PrefixAt(const TCodes& aText, size_t aPos, const TCodes& aPrefix) {
    size_t p = aPos;
    for (uint32_t c : aPrefix) {
        if (p >= aText.size()) return 0;
        if (c == ' ' ? !Joiner(aText[p]) : Upper(aText[p]) != c) return 0;
        ++p;
    }
    return p - aPos;
}

size_t QualifierAt(const TCodes& aText, size_t aPos, int32_t aRegion) {
    if (!(RegionBit(aRegion) & (KUsa | KCanada))) return 0;
    size_t p = aPos;
    while (p < aText.size() && aText[p] == ' ') ++p;
    if (p == aPos) return 0;
    for (const char* word : KQualifiers) {
        const size_t n = PrefixAt(aText, p, Utf8Codes(word));
        if (n > 0 && (p + n == aText.size() || !Word(aText[p + n]))) return p + n - aPos;
    }
    return 0;
}

bool StateCodeAt(const TCodes& aText, size_t aPos, char* aOut) {
    if (aPos + 1 >= aText.size() || !LatinLetter(aText[aPos]) || !LatinLetter(aText[aPos + 1])) return false;
    aOut[0] = char(Upper(aText[aPos]));
    aOut[1] = char(Upper(aText[aPos + 1]));
    for (const char* s = KStates; *s; s += s[2] ? 3 : 2)
        if (s[0] == aOut[0] && s[1] == aOut[1]) return true;
    return false;
}

// The number after a prefix ending at aPos: at most two joiners, then
// digits and at most two attached Latin letters, ending at a word's end or
// at a non-Latin tail.
bool NumberAt(const TCodes& aText, size_t aPos, TMatch& aMatch) {
    size_t p = aPos;
    for (int32_t j = 0; j < 2 && p < aText.size() && Joiner(aText[p]); ++j) ++p;
    if (p >= aText.size() || !Digit(aText[p])) return false;
    aMatch.iNumberStart = p;
    while (p < aText.size() && Digit(aText[p])) ++p;
    size_t letters = 0;
    while (p < aText.size() && LatinLetter(aText[p]) && letters < 2) ++p, ++letters;
    aMatch.iNumberEnd = p;
    while (p < aText.size() && Letter(aText[p]) && !LatinLetter(aText[p])) ++p;
    if (p < aText.size() && Word(aText[p])) return false;
    aMatch.iTailEnd = p;
    return true;
}

// The road number that starts at aPos (a word's start), if any.
bool MatchAt(const TCodes& aText, size_t aPos, int32_t aRegion, TMatch& aMatch) {
    if (aPos > 0 && Word(aText[aPos - 1])) return false;
    const uint32_t bit = RegionBit(aRegion);
    TMatch best;
    size_t bestLength = 0;
    for (const TPrefixRow& row : KPrefixes) {
        if (!(row.iRegions & bit)) continue;
        const TCodes prefix = Utf8Codes(row.iPrefix);
        const size_t n = PrefixAt(aText, aPos, prefix);
        if (n == 0 || n <= bestLength) continue;
        // A Latin prefix is a word of its own or runs straight into the number.
        if (LatinLetter(prefix.back()) && aPos + n < aText.size() && Letter(aText[aPos + n])) continue;
        TMatch m;
        if (!NumberAt(aText, aPos + n, m)) continue;
        m.iRow = &row;
        m.iKind = row.iKind;
        best = m;
        bestLength = n;
    }
    char state[3] = {0, 0, 0};
    if (!best.iRow && (bit & KUsa) && StateCodeAt(aText, aPos, state) &&
        !(aPos + 2 < aText.size() && Letter(aText[aPos + 2])) && NumberAt(aText, aPos + 2, best)) {
        best.iKind = 8;
        best.iState[0] = state[0];
        best.iState[1] = state[1];
    } else if (!best.iRow) {
        return false;
    }
    best.iStart = aPos;
    best.iEnd = best.iTailEnd;
    const size_t q = QualifierAt(aText, best.iEnd, aRegion);
    if (q > 0) {
        best.iQualifierEnd = best.iEnd + q;
        best.iQualifierStart = best.iQualifierEnd;
        while (best.iQualifierStart > best.iEnd && Word(aText[best.iQualifierStart - 1])) --best.iQualifierStart;
        best.iEnd = best.iQualifierEnd;
    }
    aMatch = best;
    return true;
}

// The written form: "I-95 N", "A 8", "M25".
void Written(const TCodes& aText, const TMatch& aMatch, Tdes& aOut) {
    if (aMatch.iRow) {
        PutUtf8(aOut, aMatch.iRow->iWritten);
    } else {
        aOut.AppendChar(uint32_t(aMatch.iState[0]));
        aOut.AppendChar(uint32_t(aMatch.iState[1]));
        aOut.AppendChar(' ');
    }
    for (size_t i = aMatch.iNumberStart; i < aMatch.iNumberEnd; ++i) aOut.AppendChar(Upper(aText[i]));
    Put(aOut, aText, aMatch.iNumberEnd, aMatch.iTailEnd);
    if (aMatch.iQualifierEnd > aMatch.iQualifierStart) {
        aOut.AppendChar(' ');
        for (size_t i = aMatch.iQualifierStart; i < aMatch.iQualifierEnd; ++i) aOut.AppendChar(Upper(aText[i]));
    }
}

// The text on the shield: the number, with the prefix's letters when the
// region's shields show them.
void ShieldText(const TCodes& aText, const TMatch& aMatch, Tdes& aOut) {
    if (aMatch.iRow && aMatch.iRow->iOnShield) {
        for (uint32_t c : Utf8Codes(aMatch.iRow->iWritten))
            if (!Joiner(c)) aOut.AppendChar(c);
    }
    for (size_t i = aMatch.iNumberStart; i < aMatch.iNumberEnd; ++i) aOut.AppendChar(Upper(aText[i]));
}

bool Separator(uint32_t aCode) { return aCode == ' ' || aCode == '/' || aCode == ';' || aCode == ','; }

}  // namespace

int32_t Normalise(const Tdes& aIn, Tdes* aOut, Tdes* aExtra, int32_t aRegion, int32_t) {
    const TCodes text = Codes(aIn);
    if (aOut) aOut->SetLength(0);
    if (aExtra) aExtra->SetLength(0);
    int32_t count = 0;
    bool pendingSpace = false;
    size_t p = 0;
    while (p < text.size()) {
        if (Separator(text[p])) {
            pendingSpace = aExtra && aExtra->Length() > 0;
            ++p;
            continue;
        }
        TMatch match;
        if (MatchAt(text, p, aRegion, match)) {
            if (aOut) {
                if (count > 0) aOut->AppendChar('/');
                Written(text, match, *aOut);
            }
            ++count;
            p = match.iEnd;
            continue;
        }
        // A word of the rest, up to the next separator.
        if (aExtra && pendingSpace) aExtra->AppendChar(' ');
        pendingSpace = false;
        while (p < text.size() && !Separator(text[p])) {
            if (aExtra) aExtra->AppendChar(text[p]);
            ++p;
        }
    }
    return count;
}

int32_t IsRoadNumberText(const Tdes& aText, int32_t aRegion) {
    const TCodes text = Codes(aText);
    size_t p = 0;
    int32_t count = 0;
    while (p < text.size()) {
        if (Separator(text[p])) {
            ++p;
            continue;
        }
        TMatch match;
        if (!MatchAt(text, p, aRegion, match)) return 0;
        ++count;
        p = match.iEnd;
    }
    return count > 0 ? 1 : 0;
}

int32_t Split(Tdes& aText, int32_t& aKind, Tdes& aNumber, Tdes& aFollowing, int32_t aRegion, int32_t) {
    aKind = 0;
    aNumber.SetLength(0);
    aFollowing.SetLength(0);
    const TCodes text = Codes(aText);
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '/' || text[start] == ';')) ++start;
    size_t end = start;
    while (end < text.size() && text[end] != '/' && text[end] != ';') ++end;
    size_t last = end;
    while (last > start && text[last - 1] == ' ') --last;
    TMatch match;
    if (start < last && MatchAt(text, start, aRegion, match) && match.iEnd <= last) {
        aKind = match.iKind;
        ShieldText(text, match, aNumber);
        // What follows the number: its non-Latin tail, its qualifier, and
        // whatever else the part holds.
        size_t from = match.iNumberEnd;
        while (from < last && text[from] == ' ') ++from;
        Put(aFollowing, text, from, last);
    } else {
        Put(aNumber, text, start, last);
    }
    aText.Delete(0, int32_t(end < text.size() ? end + 1 : end));
    return aKind > 0 ? 1 : 0;
}

int32_t MatchPrefix(const Tdes& aText, int32_t aRegion, int32_t& aLength) {
    aLength = 0;
    const TCodes text = Codes(aText);
    TMatch match;
    if (!MatchAt(text, 0, aRegion, match)) return 0;
    aLength = int32_t(match.iNumberStart);
    return aLength > 0 ? match.iKind : 0;
}

int32_t MatchRouteKindPhrase(const Tdes& aText, int32_t aRegion, int32_t& aLength) {
    aLength = 0;
    if (aRegion != KRegionAustralia) return 0;
    const TCodes text = Codes(aText);
    size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size() || text[p] != '(') return 0;
    for (const TPhraseRow& row : KPhrases) {
        const TCodes phrase = Utf8Codes(row.iPhrase);
        size_t q = p + 1;
        bool same = true;
        for (uint32_t c : phrase) {
            if (q >= text.size() || Upper(text[q]) != c) {
                same = false;
                break;
            }
            ++q;
        }
        if (same && q < text.size() && text[q] == ')') {
            aLength = int32_t(q + 1);
            return row.iKind;
        }
    }
    return 0;
}

int32_t FindToken(const Tdes& aText, int32_t aRegion, int32_t& aStart, int32_t& aLength, Tdes& aNumber) {
    aStart = aLength = 0;
    aNumber.SetLength(0);
    const TCodes text = Codes(aText);
    for (size_t p = 0; p < text.size(); ++p) {
        TMatch match;
        if (!MatchAt(text, p, aRegion, match)) continue;
        aStart = int32_t(p);
        aLength = int32_t(match.iNumberEnd - p);
        ShieldText(text, match, aNumber);
        return match.iKind;
    }
    return 0;
}

int32_t FindQualifier(const Tdes& aText, int32_t aRegion, int32_t& aLength) {
    const size_t n = QualifierAt(Codes(aText), 0, aRegion);
    aLength = int32_t(n);
    return n > 0 ? 1 : 0;
}

}  // namespace roadnumbers

namespace {

int32_t NormaliseService(const Tdes& aIn, Tdes* aOut, Tdes* aExtra, int32_t aRegion, int32_t aFlags) {
    return roadnumbers::Normalise(aIn, aOut, aExtra, aRegion, aFlags);
}

// The prefix matcher of the road-type words: a prefix before a digit.
int32_t PrefixService(const Tdes& aText, int32_t aRegion, int32_t& aLength) {
    return roadnumbers::MatchPrefix(aText, aRegion, aLength);
}

const TRoadNumberServices KServices = {
    NormaliseService,
    PrefixService,
    roadnumbers::MatchRouteKindPhrase,
    roadnumbers::Split,
    roadnumbers::MatchRouteKindPhrase,
    roadnumbers::FindToken,
    roadnumbers::FindQualifier,
    roadnumbers::IsRoadNumberText,
};

}  // namespace

void InstallRoadNumberParser() { SetRoadNumberServices(&KServices); }

namespace roadnumbers {

namespace {

constexpr int32_t KMaxExitParts = 4;
constexpr int32_t KMaxPartLength = 128;

// The "/"-separated parts of a text, each trimmed.
std::vector<std::string> Parts(const std::string& aText) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t to = aText.find('/', from);
        std::string part = aText.substr(from, to == std::string::npos ? std::string::npos : to - from);
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        while (!part.empty() && part.back() == ' ') part.pop_back();
        out.push_back(part);
        if (to == std::string::npos) return out;
        from = to + 1;
    }
}

std::string Upper(std::string aText) {
    for (char& c : aText)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return aText;
}

void Join(std::string& aList, const std::string& aItem) {
    if (!aList.empty()) aList += '/';
    aList += aItem;
}

}  // namespace

int32_t SplitExitNumber(Tdes& aNumber, const Tdes& aName, Tdes& aText) {
    aNumber.SetLength(0);
    aText.SetLength(0);
    std::vector<std::string> parts = Parts(namekey::Utf8Of(aName));
    if (parts.size() > size_t(KMaxExitParts)) parts.resize(KMaxExitParts);
    std::string numbers, words, previous;
    std::vector<std::string> seenWords;
    for (const std::string& whole : parts) {
        const std::string part = whole.substr(0, KMaxPartLength - 1);
        if (part == previous) continue;
        previous = part;
        size_t digit = 0;
        while (digit < part.size() && digit < 3 && !(part[digit] >= '0' && part[digit] <= '9')) ++digit;
        std::string rest = part;
        if (digit < 3 && digit < part.size()) {
            const size_t end = part.find(' ');
            Join(numbers, part.substr(0, end));
            rest = end == std::string::npos ? std::string() : part.substr(end + 1);
        }
        for (const std::string& word : Parts([&] {
                 std::string slashed = rest;
                 for (char& c : slashed)
                     if (c == ' ') c = '/';
                 return slashed;
             }())) {
            if (word.empty() || std::find(seenWords.begin(), seenWords.end(), word) != seenWords.end()) continue;
            seenWords.push_back(word);
            Join(words, word);
        }
    }
    namekey::SetFromUtf8(aNumber, numbers);
    namekey::SetFromUtf8(aText, words);
    return aNumber.Length() > 0 ? 1 : 0;
}

int32_t SplitExitNumberRegional(const Tdes& aName, Tdes& aNumber, Tdes& aText, int32_t aRegion) {
    if (aRegion != 2 && aRegion != 3 && aRegion != KRegionAustralia) return SplitExitNumber(aNumber, aName, aText);
    aNumber.SetLength(0);
    aText.SetLength(0);
    if (aName.Length() <= 1) return 0;
    Normalise(aName, &aNumber, &aText, aRegion, 4);
    int32_t slashes = 0;
    for (int32_t i = 0; i < aNumber.Length(); ++i) {
        if (aNumber.CharAt(i) != '/') continue;
        if (++slashes == 4 || i >= KMaxPartLength) {
            aNumber.SetLength(i);
            break;
        }
    }
    return aNumber.Length() > 0 ? 1 : 0;
}

int32_t RoadNumberListsMatch(const Tdes& aA, const Tdes& aB) {
    const std::vector<std::string> a = Parts(Upper(namekey::Utf8Of(aA))), b = Parts(Upper(namekey::Utf8Of(aB)));
    auto within = [](const std::vector<std::string>& aSmall, const std::vector<std::string>& aLarge) {
        for (const std::string& n : aSmall)
            if (!n.empty() && std::find(aLarge.begin(), aLarge.end(), n) == aLarge.end()) return false;
        return true;
    };
    if (aA.Length() == 0 || aB.Length() == 0) return 0;
    return within(a, b) || within(b, a) ? 1 : 0;
}

int32_t RoadNumbersMatch(const Tdes& aA, const Tdes& aB, int32_t aRegion) {
    Tbuf<512> a, b;
    if (Normalise(aA, &a, nullptr, aRegion, 0) <= 0 || Normalise(aB, &b, nullptr, aRegion, 0) <= 0) return 0;
    const std::vector<std::string> na = Parts(Upper(namekey::Utf8Of(a))), nb = Parts(Upper(namekey::Utf8Of(b)));
    for (const std::string& n : na)
        if (!n.empty() && std::find(nb.begin(), nb.end(), n) != nb.end()) return 1;
    return 0;
}

int32_t IsRoadNumberOfKind(const Tdes& aText, int32_t aKind, Tdes& aValue, int32_t aRegion) {
    aValue.SetLength(0);
    Tbuf<512> rest(aText);
    for (int32_t guard = 0; guard < 16 && rest.Length() > 0; ++guard) {
        int32_t start = 0, length = 0;
        Tbuf<64> number;
        const int32_t kind = FindToken(rest, aRegion, start, length, number);
        if (kind == 0 || length <= 0) return 0;
        if (aKind == 0 || kind == aKind) {
            aValue = number;
            return 1;
        }
        rest.Delete(0, start + length);
    }
    return 0;
}

}  // namespace roadnumbers

void NormaliseStreetName(Tdes& aOut, const Tdes& aIn, int32_t aCopy, int32_t aFlags) {
    Tbuf<512> name(aIn);
    if (aFlags & 1) StripTrailingParenthesis(name);
    Tbuf<512> rest;
    roadnumbers::Normalise(name, nullptr, &rest, 0, 0);
    rest.Trim();
    if (rest.Length() == 0 && aCopy) rest = aIn;
    aOut = rest;
}

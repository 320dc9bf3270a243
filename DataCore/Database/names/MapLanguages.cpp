/*
 * Maps display locales to map languages and ranks how well a map language suits a locale. A locale
 * and a map language are each an index into a constant table, and the two tables are joined by
 * their three-letter language codes, compared as packed 32-bit words. A language id first becomes
 * a locale index, that row's code leads to the map language index, and the ranking combines this
 * result with preference lists and scripts. The functions keep no state beyond the index held in
 * each TLocale or TMapLanguage, so the order of calls matters only in that an index must be set
 * before it is used.
 */
#include "DataCore/Database/names/MapLanguages.h"

#include <cstring>

#include "foundation/text/Tdes.h"

namespace {

// The two fixed tables, in index order.
const TMapLanguageRecord KMapLanguages[KMapLanguageCount] = {
    {"AFR", "ZAF", 0, EScriptLatin},  // 0
    {"ALB", "ALB", 0, EScriptLatin},  // 1
    {"ARA", "EGY", 0, EScriptLatin},  // 2
    {"BAQ", "ESP", 0, EScriptLatin},  // 3
    {"BEL", "BLR", 0, EScriptCyrillic},  // 4
    {"BET", "BLR", 1, EScriptLatin},  // 5
    {"BOS", "BIH", 0, EScriptLatin},  // 6
    {"BUL", "BGR", 0, EScriptCyrillic},  // 7
    {"BUN", "BGR", 1, EScriptLatin},  // 8
    {"CAT", "ESP", 0, EScriptLatin},  // 9
    {"CHI", "MNC", 0, EScriptChinese},  // 10
    {"CHL", "MNC", 1, EScriptLatin},  // 11
    {"CZE", "CZE", 0, EScriptLatin},  // 12
    {"DAN", "DNK", 0, EScriptLatin},  // 13
    {"DUT", "NLD", 0, EScriptLatin},  // 14
    {"ENG", "GBR", 0, EScriptLatin},  // 15
    {"EST", "EST", 0, EScriptLatin},  // 16
    {"FIN", "FIN", 0, EScriptLatin},  // 17
    {"FRE", "FRA", 0, EScriptLatin},  // 18
    {"FRY", "NLD", 0, EScriptLatin},  // 19
    {"GER", "DEU", 0, EScriptLatin},  // 20
    {"GLE", "IRL", 0, EScriptLatin},  // 21
    {"GLG", "ESP", 0, EScriptLatin},  // 22
    {"GRE", "GRC", 0, EScriptGreek},  // 23
    {"GRL", "GRC", 1, EScriptLatin},  // 24
    {"HUN", "HUN", 0, EScriptLatin},  // 25
    {"IND", "IDN", 0, EScriptLatin},  // 26
    {"ITA", "ITA", 0, EScriptLatin},  // 27
    {"LAV", "LVA", 0, EScriptLatin},  // 28
    {"LIT", "LTU", 0, EScriptLatin},  // 29
    {"LTZ", "LUX", 0, EScriptLatin},  // 30
    {"MAC", "MKD", 0, EScriptCyrillic},  // 31
    {"MAT", "MKD", 1, EScriptLatin},  // 32
    {"MAY", "MYS", 0, EScriptLatin},  // 33
    {"MLT", "MLT", 0, EScriptLatin},  // 34
    {"MOL", "MDA", 0, EScriptLatin},  // 35
    {"NOR", "NOR", 0, EScriptLatin},  // 36
    {"POL", "POL", 0, EScriptLatin},  // 37
    {"POR", "PRT", 0, EScriptLatin},  // 38
    {"ROH", "CHE", 0, EScriptLatin},  // 39
    {"RUL", "RUS", 1, EScriptLatin},  // 40
    {"RUM", "ROU", 0, EScriptLatin},  // 41
    {"RUS", "RUS", 0, EScriptCyrillic},  // 42
    {"SCC", "SRB", 1, EScriptLatin},  // 43
    {"SCR", "HRV", 0, EScriptLatin},  // 44
    {"SLO", "SVK", 0, EScriptLatin},  // 45
    {"SLV", "SVN", 0, EScriptLatin},  // 46
    {"SPA", "ESP", 0, EScriptLatin},  // 47
    {"SRD", "ITA", 0, EScriptLatin},  // 48
    {"SRP", "SRB", 0, EScriptCyrillic},  // 49
    {"SWE", "SWE", 0, EScriptLatin},  // 50
    {"THA", "THA", 0, EScriptThai},  // 51
    {"THL", "THA", 1, EScriptLatin},  // 52
    {"TRA", "", 0, EScriptLatin},  // 53
    {"TUR", "TUR", 0, EScriptLatin},  // 54
    {"UKL", "UKR", 1, EScriptLatin},  // 55
    {"UKR", "UKR", 0, EScriptCyrillic},  // 56
    {"UND", "", 0, EScriptLatin},  // 57
    {"VAL", "ESP", 0, EScriptLatin},  // 58
    {"WEL", "GBR", 0, EScriptLatin},  // 59
};

// A TLocale holds an index into this table, so inserting or moving a row changes what an index
// means. Order also settles duplicate ids, because the search by id takes the first match.
const TLocaleRecord KLocales[KLocaleCount] = {
    {"AFR", "ZAF", 2064, "af"},  // 0
    {"ALB", "ALB", -1, ""},  // 1
    {"ARA", "BHR", -1, ""},  // 2
    {"ARA", "EGY", -1, ""},  // 3
    {"ARA", "KWT", -1, ""},  // 4
    {"ARA", "OMN", -1, ""},  // 5
    {"ARA", "QAT", -1, ""},  // 6
    {"ARA", "SAU", -1, ""},  // 7
    {"ARA", "ARE", -1, ""},  // 8
    {"ARA", "MAR", 2081, ""},  // 9
    {"BAQ", "ESP", -1, ""},  // 10
    {"BEL", "BLR", -1, ""},  // 11
    {"BOS", "BIH", -1, ""},  // 12
    {"BUL", "BGR", -1, ""},  // 13
    {"CAT", "AND", 2061, "ca"},  // 14
    {"CAT", "ESP", 2087, ""},  // 15
    {"CHI", "CMN", 2083, ""},  // 16
    {"CHI", "HAK", 2090, ""},  // 17
    {"CHI", "HKG", -1, ""},  // 18
    {"CHI", "MAC", -1, ""},  // 19
    {"CHI", "MNC", -1, ""},  // 20
    {"CHI", "NAN", 2088, "zh-tw"},  // 21
    {"CHI", "ZHO", 2069, "cn"},  // 22
    {"CZE", "CZE", 2055, "cs"},  // 23
    {"DAN", "DNK", 2049, "da"},  // 24
    {"DUT", "BEL", 2048, "nl-be"},  // 25
    {"DUT", "NLD", 2047, "nl"},  // 26
    {"DUT", "ANT", -1, ""},  // 27
    {"ENG", "AUS", 2074, ""},  // 28
    {"ENG", "BHR", -1, ""},  // 29
    {"ENG", "BEN", -1, ""},  // 30
    {"ENG", "BWA", -1, ""},  // 31
    {"ENG", "CAN", -1, ""},  // 32
    {"ENG", "EGY", -1, ""},  // 33
    {"ENG", "GHA", -1, ""},  // 34
    {"ENG", "GIB", -1, ""},  // 35
    {"ENG", "HKG", -1, ""},  // 36
    {"ENG", "IRL", 2091, ""},  // 37
    {"ENG", "KEN", -1, ""},  // 38
    {"ENG", "SAU", -1, ""},  // 39
    {"ENG", "KWT", -1, ""},  // 40
    {"ENG", "LSO", -1, ""},  // 41
    {"ENG", "MWI", -1, ""},  // 42
    {"ENG", "MUS", -1, ""},  // 43
    {"ENG", "MOZ", -1, ""},  // 44
    {"ENG", "NAM", -1, ""},  // 45
    {"ENG", "NZL", 2075, ""},  // 46
    {"ENG", "NGA", -1, ""},  // 47
    {"ENG", "NGA", -1, ""},  // 48
    {"ENG", "OMN", -1, ""},  // 49
    {"ENG", "QAT", -1, ""},  // 50
    {"ENG", "PHL", -1, ""},  // 51
    {"ENG", "SGP", -1, ""},  // 52
    {"ENG", "ZAF", 2064, "af"},  // 53
    {"ENG", "SWZ", -1, ""},  // 54
    {"ENG", "TZA", -1, ""},  // 55
    {"ENG", "TGO", -1, ""},  // 56
    {"ENG", "UGA", -1, ""},  // 57
    {"ENG", "ARE", -1, ""},  // 58
    {"ENG", "GBR", 2041, "en"},  // 59
    {"ENG", "USA", 2043, "en-us"},  // 60
    {"ENG", "ZMB", -1, ""},  // 61
    {"ENG", "ZWE", -1, ""},  // 62
    {"EST", "EST", 2058, "et"},  // 63
    {"FIN", "FIN", 2051, "fi"},  // 64
    {"FRE", "BEL", -1, ""},  // 65
    {"FRE", "CMR", -1, ""},  // 66
    {"FRE", "CAN", 2072, ""},  // 67
    {"FRE", "FRA", 2044, "fr"},  // 68
    {"FRE", "GLP", -1, ""},  // 69
    {"FRE", "LUX", -1, ""},  // 70
    {"FRE", "MTQ", -1, ""},  // 71
    {"FRE", "MYT", -1, ""},  // 72
    {"FRE", "MCO", -1, ""},  // 73
    {"FRE", "MAR", -1, ""},  // 74
    {"FRE", "REU", -1, ""},  // 75
    {"FRE", "BLM", -1, ""},  // 76
    {"FRE", "MAF", -1, ""},  // 77
    {"FRE", "CHE", -1, ""},  // 78
    {"FRY", "NLD", -1, ""},  // 79
    {"GER", "BEL", -1, ""},  // 80
    {"GER", "DEU", 2042, "de"},  // 81
    {"GER", "LIE", -1, ""},  // 82
    {"GER", "AUT", -1, ""},  // 83
    {"GER", "CHE", -1, ""},  // 84
    {"GLE", "IRL", -1, ""},  // 85
    {"GLE", "GBR", -1, ""},  // 86
    {"GLG", "ESP", -1, ""},  // 87
    {"GRE", "GRC", 2068, "el"},  // 88
    {"GRL", "GRC", -1, ""},  // 89
    {"HUN", "HUN", 2057, "hu"},  // 90
    {"IND", "IDN", -1, ""},  // 91
    {"ITA", "VAT", -1, ""},  // 92
    {"ITA", "ITA", 2046, "it"},  // 93
    {"ITA", "SMR", -1, ""},  // 94
    {"ITA", "CHE", -1, ""},  // 95
    {"LAV", "LVA", 2059, "lv"},  // 96
    {"LIT", "LTU", 2060, "lt"},  // 97
    {"LTZ", "LUX", -1, ""},  // 98
    {"MAC", "MKD", -1, ""},  // 99
    {"MAY", "MYS", 2065, "ms"},  // 100
    {"MAY", "BRN", -1, ""},  // 101
    {"MLT", "MLT", -1, ""},  // 102
    {"MOL", "MDA", -1, ""},  // 103
    {"NOR", "NOR", 2053, "no"},  // 104
    {"POL", "POL", 2054, "pl"},  // 105
    {"POR", "AGO", -1, ""},  // 106
    {"POR", "BRA", 2063, ""},  // 107
    {"POR", "MAC", -1, ""},  // 108
    {"POR", "PRT", 2052, "pt"},  // 109
    {"ROH", "CHE", -1, ""},  // 110
    {"RUM", "ROU", -1, ""},  // 111
    {"RUS", "BLR", -1, ""},  // 112
    {"RUS", "RUS", 2067, "ru"},  // 113
    {"SCR", "HRV", -1, ""},  // 114
    {"SLO", "SVK", 2062, "sk"},  // 115
    {"SLV", "SVN", -1, ""},  // 116
    {"SPA", "ARG", 2079, ""},  // 117
    {"SPA", "CHI", 2080, ""},  // 118
    {"SPA", "ESP", 2045, "es"},  // 119
    {"SPA", "MEX", 2073, ""},  // 120
    {"SPA", "USA", -1, ""},  // 121
    {"SPA", "USA", -1, ""},  // 122
    {"SPA", "ARG", 2066, "es-lat"},  // 123
    {"SRD", "ITA", -1, ""},  // 124
    {"SRP", "SRB", -1, ""},  // 125
    {"SWE", "FIN", -1, ""},  // 126
    {"SWE", "SWE", 2050, "sv"},  // 127
    {"THA", "THA", -1, ""},  // 128
    {"TUR", "TUR", 2056, "tr"},  // 129
    {"UKR", "UKR", -1, ""},  // 130
    {"VAL", "ESP", -1, ""},  // 131
    {"WEL", "GBR", -1, ""},  // 132
};

// For display languages of these ids, the order of preference of seven map
// languages (ranks 11 to 17).
struct TPreferenceRow {
    // Ids are compared with the locale's iLanguageId. Each id stands in one row only, so the order
    // of the rows has no effect.
    int32_t iIds[6];  // 0 ends the list
    // Best first; the position becomes the rank, 11 for the first and 17 for the last. Each code
    // takes three letters and the closing zero.
    char iOrder[7][4];
};

const TPreferenceRow KPreferenceRows[] = {
    {{2041, 2043, 2072, 2074, 2075, 2091}, {"ENG", "FRE", "GER", "DUT", "ITA", "SPA", "POR"}},
    {{2042, 2049, 2050, 2053, 0, 0}, {"GER", "ENG", "FRE", "DUT", "ITA", "SPA", "POR"}},
    {{2044, 0, 0, 0, 0, 0}, {"FRE", "ENG", "GER", "ITA", "SPA", "POR", "DUT"}},
    {{2045, 2052, 2063, 0, 0, 0}, {"SPA", "POR", "FRE", "ENG", "GER", "ITA", "DUT"}},
    {{2046, 0, 0, 0, 0, 0}, {"ITA", "FRE", "ENG", "GER", "SPA", "POR", "DUT"}},
    {{2047, 2048, 0, 0, 0, 0}, {"DUT", "ENG", "GER", "FRE", "ITA", "SPA", "POR"}},
    {{2067, 0, 0, 0, 0, 0}, {"RUS", "ENG", "GER", "FRE", "SPA", "ITA", "DUT"}},
    {{2068, 0, 0, 0, 0, 0}, {"GRE", "ENG", "ITA", "FRE", "SPA", "GER", "DUT"}},
};

// Latin transliterations of other scripts, when nothing closer is there.
const char KLatinOrder[7][4] = {"ENG", "FRE", "GER", "DUT", "ITA", "SPA", "POR"};

// Compares at most four characters and is case-sensitive, as the packed words are.
bool SameCode(const char* aA, const char* aB) { return MapLanguageCodeWord(aA) == MapLanguageCodeWord(aB); }

// Gives -1 for an unknown code, so that callers can choose their own fallback; both callers here
// turn it into index 0.
int32_t IndexOfCodeWord(uint32_t aWord) {
    for (int32_t i = 0; i < KMapLanguageCount; ++i)
        if (MapLanguageCodeWord(KMapLanguages[i].iCode) == aWord) return i;
    return -1;
}

// Asked before a TLocale's iIndex is used on KLocales, because that index may lie outside the
// table.
bool ValidLocale(int32_t aIndex) { return aIndex >= 0 && aIndex < KLocaleCount; }

} // namespace

// The index is not checked here: it must be from 0 to KMapLanguageCount - 1.
const TMapLanguageRecord& MapLanguageRecord(int32_t aIndex) { return KMapLanguages[aIndex]; }

// Needs an index from 0 to KLocaleCount - 1, as LocaleIndexOfLanguageId returns; a TLocale's
// iIndex has to be checked first.
const TLocaleRecord& LocaleRecord(int32_t aIndex) { return KLocales[aIndex]; }

// The first letter goes into the lowest byte: "ENG" (45 4E 47 in hex) gives 0x00474E45. The cast
// to uint8_t keeps a character above 0x7F from spreading its sign into the higher bytes. Codes
// shorter than four characters leave the upper bytes zero.
uint32_t MapLanguageCodeWord(const char* aCode) {
    uint32_t word = 0;
    for (int32_t i = 0; i < 4 && aCode[i]; ++i) word |= uint32_t(uint8_t(aCode[i])) << (8 * i);
    return word;
}

int32_t LocaleIndexOfLanguageId(int32_t aLanguageId) {
    // Ids below 2041 count from zero: 0 becomes 2041 (ENG, GBR) and 1 becomes 2042 (GER, DEU).
    int32_t id = aLanguageId < 2041 ? aLanguageId + 2041 : aLanguageId;
    // These three ids have no row of their own and borrow that of another CHI locale. The
    // replacement follows the addition above, so the short form works as well: 48 becomes 2089,
    // then 2083, and ends at index 16.
    if (id == 2089) id = 2083;
    else if (id == 2070) id = 2088;
    else if (id == 2084) id = 2069;
    // The first match wins: 2064 stands at index 0 and at 53, and gives 0.
    for (int32_t i = 0; i < KLocaleCount; ++i)
        if (KLocales[i].iLanguageId == id) return i;
    // An unknown id gives the first row instead of an error, so the result can always be used as
    // an index. An id of -1 ends here too: it becomes 2040, which no row has.
    return 0;
}

// Leaves iIndex within the table whatever id is passed, because the lookup falls back to 0.
void TLocale::SetLanguageId(int32_t aLanguageId) { iIndex = LocaleIndexOfLanguageId(aLanguageId); }

void TLocale::GetCode(Tdes& aOut) const {
    // An index outside the table empties aOut, so the caller does not go on with text from an
    // earlier use.
    if (ValidLocale(iIndex)) aOut.CopyZ(KLocales[iIndex].iLanguage);
    else aOut.SetLength(0);
}

void TLocale::GetTag(Tdes& aOut) const {
    if (ValidLocale(iIndex)) aOut.CopyZ(KLocales[iIndex].iTag);
    else aOut.SetLength(0);
}

// Only the language code of the locale counts, not its country: locale 65 (FRE, BEL) and locale 68
// (FRE, FRA) both give map language 18. The two failures differ: -1 means the locale index is
// invalid, 0 that its code is not among the map languages.
int32_t MapLanguageIndex(const TLocale& aLocale) {
    if (!ValidLocale(aLocale.iIndex)) return -1;
    const int32_t index = IndexOfCodeWord(MapLanguageCodeWord(KLocales[aLocale.iIndex].iLanguage));
    return index < 0 ? 0 : index;
}

// "GER" gives 20, while "ger", "DE" and an empty code all give 0. As 0 is also the index of "AFR",
// the result does not tell an unknown code from that language.
int32_t MapLanguageIndexOfCode(const Tdes& aCode, TMapLanguage* aOut) {
    int32_t index = 0;
    if (aCode.Length() == 3) {
        char code[4] = {};
        bool plain = true;
        for (int32_t i = 0; i < 3; ++i) {
            const uint32_t c = aCode.CharAt(i);
            // Checked before the narrowing to char, which could turn a wide character into a
            // matching letter. A zero is refused because it would end the packed word early.
            if (c == 0 || c > 0x7F) plain = false;
            code[i] = char(c);
        }
        const int32_t found = plain ? IndexOfCodeWord(MapLanguageCodeWord(code)) : -1;
        index = found < 0 ? 0 : found;
    }
    // Written in every case, so an unknown code replaces the former index with 0. aOut may be null
    // when only the result is wanted.
    if (aOut) aOut->iIndex = index;
    return index;
}

void TMapLanguage::SetCode(const Tdes& aCode) { MapLanguageIndexOfCode(aCode, this); }

// aCode is a packed word as made by MapLanguageCodeWord, not an index. An index outside the table
// matches no code.
bool TMapLanguage::HasCode(uint32_t aCode) const {
    return iIndex >= 0 && iIndex < KMapLanguageCount && MapLanguageCodeWord(KMapLanguages[iIndex].iCode) == aCode;
}

void MapLanguageCode(int32_t aIndex, Tdes& aOut) {
    // Unlike MapLanguageRecord, this accepts any index and answers one outside the table with an
    // empty text.
    if (aIndex >= 0 && aIndex < KMapLanguageCount) aOut.CopyZ(KMapLanguages[aIndex].iCode);
    else aOut.SetLength(0);
}

// Compares languages only, so every locale with the same language code matches. An invalid locale
// yields -1 and therefore matches no language of the table.
bool LocaleMatchesMapLanguage(int32_t aMapLanguage, const TLocale& aLocale) {
    return MapLanguageIndex(aLocale) == aMapLanguage;
}

bool TMapLanguage::MatchesLocale(const TLocale& aLocale) const { return LocaleMatchesMapLanguage(iIndex, aLocale); }

// A lower result is a better choice: 1 for the locale's own language, 11 to 17 from the preference
// lists, 100 for the same script, 200 for a transliteration in the same script, 201 to 210 for a
// Latin transliteration when the locale's script differs, and 255 for everything else, including a
// bad index.
int32_t MapLanguagePreference(int32_t aMapLanguage, const TLocale& aLocale) {
    if (aMapLanguage < 0 || aMapLanguage >= KMapLanguageCount) return 255;
    const int32_t own = MapLanguageIndex(aLocale);
    // Comes before the lists, so the own language is 1 even where a list names it. For id 2072
    // (FRE, CAN), FRE gives 1, ENG 11 and GER 13.
    if (own == aMapLanguage) return 1;
    const TMapLanguageRecord& language = KMapLanguages[aMapLanguage];
    if (ValidLocale(aLocale.iIndex)) {
        // Many locales have -1 here; no row lists that value, so they go straight on to the
        // comparison of scripts.
        const int32_t id = KLocales[aLocale.iIndex].iLanguageId;
        for (const TPreferenceRow& row : KPreferenceRows) {
            bool listed = false;
            for (int32_t id2 : row.iIds) listed = listed || (id2 != 0 && id2 == id);
            if (!listed) continue;
            for (int32_t r = 0; r < 7; ++r)
                if (SameCode(row.iOrder[r], language.iCode)) return 11 + r;
            // The locale's row was found but does not name this language. No other row can hold
            // the same id, so the script decides.
            break;
        }
    }
    // Remains -1 when the locale is invalid and there is no own language to take a script from.
    const int32_t script = own >= 0 ? KMapLanguages[own].iScript : -1;
    // For the locale ENG, GBR, DAN gives 100 and RUL gives 200: both are Latin, but a
    // transliteration ranks behind real languages of that script. For RUS, RUS, UKR gives 100
    // because both are Cyrillic.
    if (script == language.iScript) return language.iTransliteration ? 200 : 100;
    // Reached only when the scripts differ. For RUS, RUS, the Latin form RUL gives 210, whereas
    // POL, which is Latin but no transliteration, falls through to 255.
    if (language.iTransliteration && language.iScript == EScriptLatin) {
        for (int32_t r = 0; r < 7; ++r)
            if (SameCode(KLatinOrder[r], language.iCode)) return 201 + r;
        return 210;
    }
    return 255;
}

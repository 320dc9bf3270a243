// Map language codes and display locales.
//
// Maps store the language of every name as a three-letter code; the user
// interface runs in a display language known by its language id. Two fixed
// tables connect them: 60 map languages (code, country, transliteration flag,
// script) and 133 display locales (language code, country or variant code,
// language id, locale tag). TMapLanguage and TLocale are indexes into them
// (-1 none).
#pragma once
#include <cstdint>

class Tdes;

enum EMapScript : int32_t { EScriptLatin, EScriptCyrillic, EScriptGreek, EScriptChinese, EScriptThai };

constexpr int32_t KMapLanguageCount = 60;
constexpr int32_t KLocaleCount = 133;

struct TMapLanguageRecord {
    char iCode[4];      // three letters and a zero byte, compared as one word
    char iCountry[4];   // empty for none
    int32_t iTransliteration;
    int32_t iScript;    // EMapScript
};

struct TLocaleRecord {
    char iLanguage[4];
    char iCountry[4];
    int32_t iLanguageId;  // 2041 to 2091, -1 when no display language names it
    const char* iTag;     // may be empty
};

const TMapLanguageRecord& MapLanguageRecord(int32_t aIndex);  // aIndex 0..59
const TLocaleRecord& LocaleRecord(int32_t aIndex);            // aIndex 0..132

struct TLocale {
    int32_t iIndex = -1;

    void SetLanguageId(int32_t aLanguageId);
    bool operator==(const TLocale& aOther) const { return iIndex == aOther.iIndex; }
    void GetCode(Tdes& aOut) const;  // the language code; empty for -1
    void GetTag(Tdes& aOut) const;   // the tag text; empty for -1
};

struct TMapLanguage {
    int32_t iIndex = -1;

    TMapLanguage() = default;
    explicit TMapLanguage(int32_t aIndex) : iIndex(aIndex) {}
    void SetCode(const Tdes& aCode);
    bool HasCode(uint32_t aCode) const;  // the 4-byte code as a little-endian word
    bool MatchesLocale(const TLocale& aLocale) const;
};

// The first locale with the id (ids below 2041 are raised by 2041; 2089,
// 2070 and 2084 are read as 2083, 2088 and 2069); 0 when none has it.
int32_t LocaleIndexOfLanguageId(int32_t aLanguageId);
// The map language of the locale's language code; -1 for locale -1, 0 when
// the code is not in the table.
int32_t MapLanguageIndex(const TLocale& aLocale);
// The map language whose code equals the text (exactly three letters); 0
// when none. aOut, when given, receives the index too.
int32_t MapLanguageIndexOfCode(const Tdes& aCode, TMapLanguage* aOut = nullptr);
void MapLanguageCode(int32_t aIndex, Tdes& aOut);  // empty for -1
uint32_t MapLanguageCodeWord(const char* aCode);    // the 4-byte code as a word
bool LocaleMatchesMapLanguage(int32_t aMapLanguage, const TLocale& aLocale);
// Rank of a map language for showing names to the locale; smaller is better:
// 1 its own language, 11-17 by the display language's order of preference,
// 100 or 200 the same script, 201-210 transliterations into Latin, 255 other.
int32_t MapLanguagePreference(int32_t aMapLanguage, const TLocale& aLocale);

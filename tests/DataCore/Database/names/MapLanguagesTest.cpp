#include <gtest/gtest.h>

#include <string>

#include "DataCore/Database/names/MapLanguages.h"
#include "foundation/text/Tdes.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_languages_test {

namespace {

TLocale Locale(int32_t aIndex) {
    TLocale locale;
    locale.iIndex = aIndex;
    return locale;
}

int32_t Language(const char* aCode) { return MapLanguageIndexOfCode(Tbuf<16>(aCode)); }

std::string Str(const Tdes& aText) { return std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())); }

TEST(MapLanguages, TablesHoldTheirRecords) {
    EXPECT_STREQ(MapLanguageRecord(23).iCode, "GRE");
    EXPECT_EQ(MapLanguageRecord(23).iScript, EScriptGreek);
    EXPECT_EQ(MapLanguageRecord(40).iTransliteration, 1);
    EXPECT_STREQ(MapLanguageRecord(53).iCountry, "");
    EXPECT_STREQ(MapLanguageRecord(59).iCode, "WEL");
    EXPECT_STREQ(LocaleRecord(132).iCountry, "GBR");
    EXPECT_EQ(LocaleRecord(123).iLanguageId, 2066);
    EXPECT_STREQ(LocaleRecord(123).iTag, "es-lat");
    EXPECT_EQ(LocaleRecord(122).iLanguageId, -1);
}

TEST(MapLanguages, LocaleOfALanguageId) {
    const struct {
        int32_t iId;
        int32_t iLocale;
    } cases[] = {
        {5, 93},       // raised by 2041 to 2046: ITA ITA
        {2046, 93},
        {2089, 16},    // read as 2083: CHI CMN
        {2070, 21},    // read as 2088
        {2084, 22},    // read as 2069
        {2064, 0},     // the first record with the id, not record 53
        {2043, 60},
        {2099, 0},     // nobody has it
    };
    for (const auto& c : cases) EXPECT_EQ(LocaleIndexOfLanguageId(c.iId), c.iLocale) << c.iId;
    TLocale locale;
    locale.SetLanguageId(2041);
    EXPECT_TRUE(locale == Locale(59));
    Tbuf<16> text;
    locale.GetCode(text);
    EXPECT_EQ(Str(text), "ENG");
    locale.GetTag(text);
    EXPECT_EQ(Str(text), "en");
    Locale(-1).GetCode(text);
    EXPECT_EQ(text.Length(), 0);
}

TEST(MapLanguages, MapLanguageOfALocaleOrACode) {
    EXPECT_EQ(MapLanguageIndex(Locale(59)), 15);   // ENG GBR
    EXPECT_EQ(MapLanguageIndex(Locale(128)), 51);  // THA THA
    EXPECT_EQ(MapLanguageIndex(Locale(-1)), -1);
    EXPECT_EQ(Language("GER"), 20);
    EXPECT_EQ(Language("GERM"), 0);  // longer than three letters: no record
    EXPECT_EQ(Language("ger"), 0);   // codes are upper case
    EXPECT_EQ(Language(""), 0);
    TMapLanguage language;
    EXPECT_EQ(language.iIndex, -1);
    language.SetCode(Tbuf<8>("RUL"));
    EXPECT_EQ(language.iIndex, 40);
    EXPECT_TRUE(language.HasCode(MapLanguageCodeWord("RUL")));
    EXPECT_FALSE(language.HasCode(MapLanguageCodeWord("RUS")));
    Tbuf<8> code;
    MapLanguageCode(40, code);
    EXPECT_EQ(Str(code), "RUL");
    MapLanguageCode(-1, code);
    EXPECT_EQ(code.Length(), 0);
    EXPECT_TRUE(TMapLanguage(15).MatchesLocale(Locale(60)));
    EXPECT_FALSE(TMapLanguage(15).MatchesLocale(Locale(68)));
    EXPECT_TRUE(LocaleMatchesMapLanguage(2, Locale(7)));  // ARA SAU reads ARA
}

TEST(MapLanguages, PreferenceRanks) {
    const TLocale english = Locale(59), german = Locale(81), greek = Locale(88), thai = Locale(128),
                  afrikaans = Locale(0);
    const struct {
        const char* iCode;
        TLocale iLocale;
        int32_t iRank;
    } cases[] = {
        {"ENG", english, 1},    // its own language
        {"GER", english, 13},   // English order: ENG FRE GER ...
        {"POR", english, 17},
        {"ENG", german, 12},
        {"DUT", greek, 17},
        {"RUL", english, 200},  // a Latin transliteration for a Latin reader
        {"GRE", english, 255},
        {"WEL", english, 100},  // same script, no rank of its own
        {"THL", thai, 210},     // Latin transliteration for a Thai reader
        {"RUS", thai, 255},
        {"GRL", greek, 210},
        {"ENG", afrikaans, 100},  // 2064 has no preference row
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapLanguagePreference(Language(c.iCode), c.iLocale), c.iRank) << c.iCode << " " << c.iLocale.iIndex;
    EXPECT_EQ(MapLanguagePreference(-1, english), 255);
}

} // namespace

}  // namespace map_languages_test

/*
 * Runs name capitalisation and road number joining over tables of inputs and expected texts. Both
 * calls edit the buffer they are given, so a row starts from a fresh buffer and compares the whole
 * text afterwards. The capitalisation rows vary style, language and region together, because the
 * same words come out differently when one of the three changes. Rows whose input already holds a
 * capital check that nothing is recased.
 */
#include <gtest/gtest.h>

#include <string>

#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/names/NameCase.h"
#include "foundation/text/Tdes.h"

namespace {

// A code without a record gives index 0 and no error, so a misspelt code in a table would quietly
// test another language.
int32_t Lang(const char* aCode) { return MapLanguageIndexOfCode(Tbuf<8>(aCode)); }

TEST(NameCase, CapitalisationRules) {
    struct TCase {
        const char* iIn;
        // Style 2 makes "ca" a two-letter code in North America, where style 0 gives "Ca"; style 4
        // leaves "xiv" as the plain word "Xiv".
        int32_t iStyle;
        const char* iLanguage;
        ENameRegion iRegion;
        const char* iOut;
    };
    // Rows in pairs differ in one value to show which one decides: "12a road" gives "12a Road" for
    // Europe and "12A Road" for North America. The "#" in "b#road" comes out as a space.
    const TCase cases[] = {
        {"o'neil", 0, "ENG", ENameRegionEurope, "O'neil"},
        {"rue d'alsace", 0, "FRE", ENameRegionEurope, "Rue D'alsace"},
        {"'s-hertogenbosch", 0, "DUT", ENameRegionEurope, "'s-Hertogenbosch"},
        {"ijsselmeer", 0, "DUT", ENameRegionEurope, "IJsselmeer"},
        {"springfield ca", 2, "ENG", ENameRegionNorthAmerica, "Springfield CA"},
        {"springfield ca", 0, "ENG", ENameRegionNorthAmerica, "Springfield Ca"},
        {"main st", 2, "ENG", ENameRegionNorthAmerica, "Main St"},
        {"oak dr", 2, "ENG", ENameRegionNorthAmerica, "Oak Dr"},
        {"a12", 0, "ENG", ENameRegionEurope, "A12"},
        {"road 12a", 0, "ENG", ENameRegionEurope, "Road 12A"},
        {"12a road", 0, "ENG", ENameRegionEurope, "12a Road"},
        {"12a road", 0, "ENG", ENameRegionNorthAmerica, "12A Road"},
        {"42nd street", 0, "ENG", ENameRegionNorthAmerica, "42nd Street"},
        {"louis xiv", 0, "FRE", ENameRegionEurope, "Louis XIV"},
        {"wien at", 0, "GER", ENameRegionEurope, "Wien AT"},
        {"wien xy", 0, "GER", ENameRegionEurope, "Wien Xy"},
        {"camino ne", 0, "SPA", ENameRegionNorthAmerica, "Camino NE"},
        {"road ab12", 0, "ENG", ENameRegionOther, "Road AB12"},
        {"b#road", 0, "ENG", ENameRegionOther, "B Road"},
        {"louis xiv", 4, "FRE", ENameRegionEurope, "Louis Xiv"},
        // Names written with their capitals stay as written, in every style
        // and region: particles, numerals, letters after an apostrophe.
        {"Quai Antoine 1er", 0, "FRE", ENameRegionEurope, "Quai Antoine 1er"},
        {"Rue du Gabian", 0, "FRE", ENameRegionEurope, "Rue du Gabian"},
        {"Avenue d'Ostende", 3, "FRE", ENameRegionEurope, "Avenue d'Ostende"},
        {"Cap-d'Ail", 2, "FRE", ENameRegionEurope, "Cap-d'Ail"},
        {"Boulevard Rainier III", 4, "FRE", ENameRegionEurope, "Boulevard Rainier III"},
        {"rue des Orangers", 0, "FRE", ENameRegionEurope, "rue des Orangers"},
        {"springfield CA", 2, "ENG", ENameRegionNorthAmerica, "springfield CA"},
        {"B#Road", 0, "ENG", ENameRegionOther, "B Road"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iIn);
        Tbuf<256> text(c.iIn);
        CapitaliseName(text, c.iStyle, Lang(c.iLanguage), c.iRegion);
        EXPECT_STREQ(text.PtrZ(), c.iOut);
    }
}

TEST(NameCase, TwoLetterCodesAreLatin1Letters) {
    // Only letters below 256 make a code; the second letter of "жк" stays small
    // in every region.
    for (const ENameRegion region : {ENameRegionNorthAmerica, ENameRegionSouthAmerica, ENameRegionEurope}) {
        SCOPED_TRACE(region);
        Tbuf<256> text;
        // The text is "ul жк", built from character numbers so that the buffer holds wide
        // characters whatever the encoding of the source.
        for (uint32_t c : {uint32_t('u'), uint32_t('l'), uint32_t(' '), 0x436u, 0x43Au}) text.AppendChar(EncodeWideChar(c));
        CapitaliseName(text, 2, Lang("ENG"), region);
        char utf8[64];
        // The buffer is not initialised, so a failed conversion has to stop the test before the
        // comparison reads it.
        ASSERT_GT(text.ToUtf8(utf8, int32_t(sizeof utf8)), 0);
        EXPECT_STREQ(utf8, "Ul \xD0\x96\xD0\xBA");
    }
}

TEST(NameCase, RoadNumberJoining) {
    struct TCase {
        const char* iName;
        const char* iNumber;
        bool iFirst;
        const char* iOut;
    };
    // A number already in the name as a whole word is not added again: "A1 Bypass" stays as it is.
    // "Route 12" still takes "1", since that is only a part of its word "12".
    const TCase cases[] = {
        {"", "A1", false, "A1"},
        {"High Street", "A1", false, "High Street A1"},
        {"High Street", "A1", true, "A1 High Street"},
        {"A1 Bypass", "A1", false, "A1 Bypass"},
        {"Route 12", "1", false, "Route 12 1"},
        {"Route 12", "12", false, "Route 12"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        Tbuf<256> text(c.iName);
        AppendRoadNumberText(Tbuf<32>(c.iNumber), text, c.iFirst);
        EXPECT_STREQ(text.PtrZ(), c.iOut);
    }
    // A number that does not fit is not appended.
    Tbuf<12> small("Long Street");
    // The name fills 11 of the 12 characters and a space with "A1" needs 3 more, so the text must
    // stay whole, without a half-written number.
    AppendRoadNumberText(Tbuf<32>("A1"), small, false);
    EXPECT_STREQ(small.PtrZ(), "Long Street");
}

} // namespace

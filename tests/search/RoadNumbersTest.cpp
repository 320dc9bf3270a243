// The road-number parser, region by region: which words are road numbers,
// their written form, the shield kind and text, and what is left over.
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "search/NameFinder.h"
#include "search/RoadNumbers.h"

namespace {

constexpr int32_t KEurope = 0, KBritain = 1, KUsa = 2, KCanada = 3, KAustralia = 6, KNewZealand = 7, KTaiwan = 9;

// Texts in UTF-8 both ways.
Tbuf<256> Text(const char* aUtf8) {
    Tbuf<256> text;
    const auto* p = reinterpret_cast<const uint8_t*>(aUtf8);
    while (*p) {
        uint32_t c = *p++;
        if (c >= 0xE0) {
            c = (c & 0x0F) << 12 | (p[0] & 0x3Fu) << 6 | (p[1] & 0x3Fu);
            p += 2;
        } else if (c >= 0xC0) {
            c = (c & 0x1F) << 6 | (p[0] & 0x3Fu);
            ++p;
        }
        text.AppendChar(c < 128 ? c : EncodeWideChar(c));
    }
    return text;
}

std::string Utf8(const Tdes& aText) {
    char buffer[768];
    return aText.ToUtf8(buffer, int32_t(sizeof buffer)) ? std::string(buffer) : std::string("?");
}

TEST(RoadNumbers, NormalisedFormsAndTheRestByRegion) {
    struct TCase {
        int32_t iRegion;
        const char* iText;
        int32_t iCount;
        const char* iNumbers;
        const char* iRest;
    };
    const TCase cases[] = {
        // Continental Europe: prefix, a space, the number.
        {KEurope, "A8", 1, "A 8", ""},
        {KEurope, "A 500", 1, "A 500", ""},
        {KEurope, "E80;A8", 2, "E 80/A 8", ""},
        {KEurope, "rn7 Menton", 1, "N 7", "Menton"},
        {KEurope, "Boulevard Albert 1er", 0, "", "Boulevard Albert 1er"},
        {KEurope, "Rue de France", 0, "", "Rue de France"},
        {KEurope, "Villa B12bis", 0, "", "Villa B12bis"},  // more than two letters after the number
        // Great Britain: no space; M motorways.
        {KBritain, "M25 / A1(M)", 2, "M25/A1", "(M)"},
        // United States: interstates, US and state routes, county roads,
        // qualifiers after the number.
        {KUsa, "I-95 N", 1, "I-95 N", ""},
        {KUsa, "Interstate 5 Bus", 1, "I-5 BUS", ""},
        {KUsa, "US Hwy 101 / CA 1", 2, "US 101/CA 1", ""},
        {KUsa, "IN 46 Bloomington", 1, "IN 46", "Bloomington"},
        {KUsa, "Main St", 0, "", "Main St"},
        {KUsa, "County Road 12a", 1, "CR 12A", ""},
        // Canada: provincial highways and Quebec's autoroutes.
        {KCanada, "Hwy 401 E", 1, "Hwy 401 E", ""},
        {KCanada, "Autoroute 20", 1, "A-20", ""},
        // Australia: lettered routes; New Zealand: state highways.
        {KAustralia, "M1 Pacific Motorway", 1, "M1", "Pacific Motorway"},
        {KNewZealand, "State Highway 1", 1, "SH 1", ""},
        // Taiwan: provincial roads with their tail.
        {KTaiwan, "台1線", 1, "台1線", ""},
    };
    for (const TCase& c : cases) {
        Tbuf<256> numbers, rest;
        EXPECT_EQ(roadnumbers::Normalise(Text(c.iText), &numbers, &rest, c.iRegion, 0), c.iCount) << c.iText;
        EXPECT_EQ(Utf8(numbers), c.iNumbers) << c.iText;
        EXPECT_EQ(Utf8(rest), c.iRest) << c.iText;
        // A text is a road number when nothing is left over.
        EXPECT_EQ(roadnumbers::IsRoadNumberText(Text(c.iText), c.iRegion), c.iCount > 0 && !*c.iRest ? 1 : 0)
            << c.iText;
    }
    // The same words are no road numbers in a region without the prefix.
    EXPECT_EQ(roadnumbers::IsRoadNumberText(Text("I-95"), KEurope), 0);
    EXPECT_EQ(roadnumbers::IsRoadNumberText(Text("SH 1"), KUsa), 0);
}

TEST(RoadNumbers, SplittingGivesTheShieldKindTextAndFollowingText) {
    struct TCase {
        int32_t iRegion;
        const char* iText;
        int32_t iKind;
        const char* iNumber;
        const char* iFollowing;
        const char* iLeft;
    };
    const TCase cases[] = {
        {KUsa, "I-95 N/US 1", 1, "95", "N", "US 1"},
        {KUsa, "US 1", 3, "1", "", ""},
        {KUsa, "I-12 BUS", 1, "12", "BUS", ""},
        {KUsa, "CA 1", 8, "1", "", ""},
        {KUsa, "CR 12A", 15, "12A", "", ""},
        {KCanada, "Hwy 401", 11, "401", "", ""},
        {KEurope, "A 8/E 80", 13, "A8", "", "E 80"},
        {KEurope, "E 80", 6, "E80", "", ""},
        {KBritain, "M25", 14, "M25", "", ""},
        {KAustralia, "A1", 7, "A1", "", ""},
        {KNewZealand, "SH 1", 12, "1", "", ""},
        {KTaiwan, "台1線", 10, "1", "線", ""},
        {KTaiwan, "國道3號", 13, "3", "號", ""},
        // No road number: the part as written, no kind.
        {KEurope, "Corniche/A 8", 0, "Corniche", "", "A 8"},
    };
    for (const TCase& c : cases) {
        Tbuf<256> text = Text(c.iText);
        Tbuf<64> number, following;
        int32_t kind = -1;
        EXPECT_EQ(roadnumbers::Split(text, kind, number, following, c.iRegion, 0), c.iKind > 0 ? 1 : 0) << c.iText;
        EXPECT_EQ(kind, c.iKind) << c.iText;
        EXPECT_EQ(Utf8(number), c.iNumber) << c.iText;
        EXPECT_EQ(Utf8(following), c.iFollowing) << c.iText;
        EXPECT_EQ(Utf8(text), c.iLeft) << c.iText;
    }
}

TEST(RoadNumbers, TokensPhrasesQualifiersAndPrefixes) {
    int32_t start = 0, length = 0;
    Tbuf<32> number;
    EXPECT_EQ(roadnumbers::FindToken(Text("Exit 12 to I-95 N"), KUsa, start, length, number), 1);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(length, 4);  // "I-95"
    EXPECT_EQ(Utf8(number), "95");
    EXPECT_EQ(roadnumbers::FindToken(Text("Monaco-Ville"), KEurope, start, length, number), 0);

    EXPECT_EQ(roadnumbers::MatchRouteKindPhrase(Text(" (National Route) Hume"), KAustralia, length), 10);
    EXPECT_EQ(length, 17);
    EXPECT_EQ(roadnumbers::MatchRouteKindPhrase(Text("(METROAD)"), KAustralia, length), 9);
    EXPECT_EQ(roadnumbers::MatchRouteKindPhrase(Text("(STATE ROUTE"), KAustralia, length), 0);  // not closed
    EXPECT_EQ(roadnumbers::MatchRouteKindPhrase(Text("(METROAD)"), KEurope, length), 0);

    EXPECT_EQ(roadnumbers::FindQualifier(Text(" Bus Loop"), KUsa, length), 1);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(roadnumbers::FindQualifier(Text(" Busway"), KUsa, length), 0);
    EXPECT_EQ(roadnumbers::FindQualifier(Text(" N"), KEurope, length), 0);

    EXPECT_EQ(roadnumbers::MatchPrefix(Text("M 31"), KAustralia, length), 7);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(roadnumbers::MatchPrefix(Text("Main"), KAustralia, length), 0);
}

TEST(RoadNumbers, InstalledAsTheRoadNumberServices) {
    InstallRoadNumberParser();
    // Australian road-type words go from a message text.
    Tbuf<128> text("Take M1 (NATIONAL ROUTE) north");
    EXPECT_EQ(StripRoadTypeWords(text), 1);
    EXPECT_EQ(Utf8(text), "Take 1 north");
    Tbuf<64> normalised("i 95");
    EXPECT_EQ(NormaliseRoadNumberInPlace(normalised, KUsa, 0), 0);
    EXPECT_EQ(Utf8(normalised), "I-95");
    EXPECT_EQ(IsRoadNumberText(Tbuf<16>("A8"), KEurope), 1);
}

}  // namespace

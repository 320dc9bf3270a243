// Exit and road numbers of signpost names, their comparisons, the
// display form of a street name without its road numbers, and how alike
// two names are.
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/Tdes.h"
#include "search/NameFinder.h"
#include "search/NameKey.h"
#include "search/RoadNumbers.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace exit_numbers_test {

namespace {

constexpr int32_t KEurope = 0, KUsa = 2, KAustralia = 6;

std::string S(const Tdes& aText) { return namekey::Utf8Of(aText); }
Tbuf<512> T(const std::string& aUtf8) {
    Tbuf<512> text;
    namekey::SetFromUtf8(text, aUtf8);
    return text;
}

TEST(ExitNumbers, NumbersAndWordsOfAnExitName) {
    struct TCase {
        const char* iName;
        int32_t iRegion;
        int32_t iFound;
        const char* iNumber;
        const char* iText;
    };
    const TCase cases[] = {
        {"12 Nice Est", KEurope, 1, "12", "Nice/Est"},
        {"12a Nice/12a Nice", KEurope, 1, "12a", "Nice"},             // a part equal to the one before left out
        {"A8 Menton/E80 Menton", KEurope, 1, "A8/E80", "Menton"},     // each word once
        {"Monaco/Nice", KEurope, 0, "", "Monaco/Nice"},
        {"Exit 34/1/2/3/4/5", KEurope, 1, "1/2/3", "Exit/34"},       // at most four parts; "Exit 34" has its digit too late
        {"I-95 North/US 1", KUsa, 1, "I-95 NORTH/US 1", ""},  // the direction stays with its number
        {"M1 Sydney", KAustralia, 1, "M1", "Sydney"},
        {"x", KUsa, 0, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        Tbuf<512> number, text;
        EXPECT_EQ(roadnumbers::SplitExitNumberRegional(T(c.iName), number, text, c.iRegion), c.iFound);
        EXPECT_EQ(S(number), c.iNumber);
        EXPECT_EQ(S(text), c.iText);
    }
}

TEST(ExitNumbers, RoadNumbersInCommon) {
    EXPECT_EQ(roadnumbers::RoadNumbersMatch(T("A8"), T("A8/E80"), KEurope), 1);
    EXPECT_EQ(roadnumbers::RoadNumbersMatch(T("E80 Autoroute"), T("A8/E80"), KEurope), 1);
    EXPECT_EQ(roadnumbers::RoadNumbersMatch(T("A7"), T("A8/E80"), KEurope), 0);
    EXPECT_EQ(roadnumbers::RoadNumbersMatch(T("Rue Grimaldi"), T("Rue Grimaldi"), KEurope), 0);  // no number at all
    EXPECT_EQ(roadnumbers::RoadNumberListsMatch(T("A8/E80"), T("e80/a8")), 1);
    EXPECT_EQ(roadnumbers::RoadNumberListsMatch(T("A8"), T("A8/E80")), 1);
    EXPECT_EQ(roadnumbers::RoadNumberListsMatch(T("A8/N7"), T("A8/E80")), 0);
    EXPECT_EQ(roadnumbers::RoadNumberListsMatch(T(""), T("A8")), 0);
    Tbuf<64> value;
    EXPECT_EQ(roadnumbers::IsRoadNumberOfKind(T("Autoroute A8"), 0, value), 1);
    EXPECT_EQ(S(value), "A8");
    EXPECT_EQ(roadnumbers::IsRoadNumberOfKind(T("Boulevard du Larvotto"), 0, value), 0);
    EXPECT_EQ(S(value), "");
}

TEST(ExitNumbers, StreetNamesWithoutTheirRoadNumbers) {
    struct TCase {
        const char* iIn;
        int32_t iCopy, iFlags;
        const char* iOut;
    };
    const TCase cases[] = {
        {"A8 La Provençale", 0, 0, "La Provençale"},
        {"Boulevard du Larvotto", 0, 0, "Boulevard du Larvotto"},
        {"Rue X (Nord)", 0, 1, "Rue X"},
        {"A8", 0, 0, ""},
        {"A8", 1, 0, "A8"},
    };
    for (const TCase& c : cases) {
        Tbuf<512> out;
        NormaliseStreetName(out, T(c.iIn), c.iCopy, c.iFlags);
        EXPECT_EQ(S(out), c.iOut) << c.iIn;
    }
}

}  // namespace

namespace {

TEST(MatchScore, SimilarityOfTwoNames) {
    struct TCase {
        const char* iA;
        const char* iB;
        int32_t iLow, iHigh;  // the score lies in [low, high]
    };
    const TCase cases[] = {
        {"Rue Grimaldi", "Rue Grimaldi", 255, 255},
        {"Rue Grimaldi", "RUE GRIMALDI", 255, 255},  // case and accents aside
        {"Rue Émile", "rue emile", 255, 255},
        {"Rue Grimaldi", "Rue Grimaldo", 200, 254},
        {"Rue Grimaldi", "Boulevard Grimaldi", 100, 200},  // the common tail counts
        {"abc", "xyz", 0, 0},
        {"", "", 0, 0},
    };
    for (const TCase& c : cases) {
        const Tbuf<512> a = T(c.iA), b = T(c.iB);
        const int32_t score = MatchScore(a.Length(), a, b.Length(), b);
        EXPECT_GE(score, c.iLow) << c.iA << " / " << c.iB;
        EXPECT_LE(score, c.iHigh) << c.iA << " / " << c.iB;
    }
    // Only the given lengths count.
    const Tbuf<512> a = T("Rue Grimaldi"), b = T("Rue Garibaldi");
    EXPECT_EQ(MatchScore(5, a, 5, b), 255);
    EXPECT_EQ(MatchScore(-3, a, 99, b), 0);
}

}  // namespace

}  // namespace exit_numbers_test

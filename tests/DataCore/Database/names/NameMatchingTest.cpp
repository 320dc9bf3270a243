/*
 * Checks how road names are compared: how much of a name counts, whether two spellings mean the
 * same road, and in what order joined road numbers are put. The mode is a set of bits, and the
 * tables combine them to show what each one adds. Matching answers 1 or 0, and a negative value
 * when it could not be carried out.
 */
#include <gtest/gtest.h>

#include <string>

#include "DataCore/Database/names/NameMatching.h"
#include "foundation/text/Tdes.h"
#include "tests/support/Harness.h"

namespace {

TEST(NameMatching, SignificantLength) {
    const struct {
        // Bit 1 leaves out a bracketed end, and bit 4 a last word that is short and has a digit.
        // Mode 5 does both: "High Street SW1 (London)" loses the brackets first, then "SW1", and
        // 11 characters remain.
        int32_t iMode;
        const char* iName;
        int32_t iLength;
    } cases[] = {
        {1, "Rue de Paris (Nord)", 12},
        {0, "Rue de Paris (Nord)", 19},
        {4, "High Street SW1", 11},
        {4, "High Street SW1 ", 11},
        {4, "High Street SW12A", 17},  // five characters: a word of the name
        {4, "High Street ABC", 15},    // no digit
        {4, "A1", 2},                  // nothing in front of it
        {5, "High Street SW1 (London)", 11},
        {1, "High Street SW1 (London)", 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignificantNameLength(c.iMode, Tbuf<64>(c.iName), -1, nullptr, nullptr), c.iLength)
            << c.iMode << " " << c.iName;
}

TEST(NameMatching, RoadNamesMatchAfterNormalisation) {
    const struct {
        const char* iA;
        const char* iB;
        int32_t iRegion;
        int32_t iMode;
        int32_t iMatch;
    } cases[] = {
        {"Main St", "main street", 2, 3, 1},
        {"Main St", "Main Street", 0, 3, 0},  // the English words are not the general rules
        {"1st Avenue", "1 Ave", 2, 3, 1},
        {"1st Avenue", "1 Ave", 2, 1, 0},     // without mode 2 no words are normalised
        {"North Main Street", "N Main St", 1, 3, 1},
        {"St. John's Road", "Saint Johns Rd", 1, 3, 1},
        {"Hauptstra\xDF" "e", "Hauptstr.", 0, 3, 1},
        {"Hauptstrasse", "HAUPTSTR", 0, 3, 1},
        {"Rue de la Paix (Paris)", "rue de la paix", 0, 1, 1},
        {"Rue de la Paix (Paris)", "rue de la paix", 0, 0, 0},
        {"Avenue Foch", "Av. Foch", 0, 3, 1},
        {"\xC9lys\xE9" "e", "ELYSEE", 0, 0, 1},  // accents and case fold
        {"Kingsway-Road", "Kings Way Road", 1, 0, 1},  // separators do not count
        {"Main", "Maine", 2, 3, 0},
        {"22nd Street", "22 St", 2, 3, 1},
        {"Bond Street W1", "Bond Street", 1, 7, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoadNamesMatch(Tbuf<64>(c.iA), Tbuf<64>(c.iB), c.iRegion, c.iMode), c.iMatch)
            << c.iA << " / " << c.iB;

    // The literal is split after \xDF because a hex escape takes in all hex digits that follow,
    // and the "e" would become part of it.
    Tbuf<64> wide("Hauptstra\xDF" "e 1st");  // the same rules on two-byte text
    wide.ToWide();
    ASSERT_TRUE(wide.IsWide());
    EXPECT_EQ(RoadNamesMatch(wide, Tbuf<64>("HAUPTSTR 1"), 0, 3), 1);

    // The same pair matches with 1 in the table above, so -4 can't be mistaken for a plain
    // mismatch, which is 0.
    const int32_t runs = test::ForEachAllocationFailure([] {
        return RoadNamesMatch(Tbuf<32>("Main St"), Tbuf<32>("Main Street"), 2, 3) == -4;
    });
    EXPECT_EQ(runs, 5);
}

// A number with the given letter changes places with the one after it, once: "E45/A7/B3" becomes
// "A7/E45/B3", not "A7/B3/E45". Both parts must be numbers, so "EX/A7" and "E45/Bypass" stay as
// they are.
TEST(NameMatching, ReorderRoadNumbers) {
    const struct {
        const char* iIn;
        const char* iOut;
    } cases[] = {
        {"E45/A7", "A7/E45"},
        {"E45 / A7", "A7/E45"},
        {"E45/A7/B3", "A7/E45/B3"},
        {"A7/E45", "A7/E45"},
        {"E45", "E45"},
        {"EX/A7", "EX/A7"},
        {"E45/Bypass", "E45/Bypass"},
        {"E45/", "E45/"},
    };
    for (const auto& c : cases) {
        Tbuf<64> text(c.iIn);
        ReorderRoadNumbers(text, 'E');
        // The string is built from pointer and byte length, so the check does not lean on a
        // terminator after the edit.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Ptr()), size_t(text.ByteLength())), c.iOut) << c.iIn;
    }
}

} // namespace

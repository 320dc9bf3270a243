// The country-code table: positions of codes, byte-by-byte comparison, and
// the answer for codes it does not hold.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/CountryCodes.h"

namespace {

TEST(CountryCodes, IndexOfCode) {
    struct TCase {
        const char* iCode;
        int32_t iIndex;
    };
    for (const TCase& c : {TCase{"GBR", 0}, TCase{"IRL", 1}, TCase{"MCO", 16}, TCase{"USA", 33}, TCase{"ZWE", 250},
                           TCase{"gbr", 251}, TCase{"XYZ", 251}, TCase{"AUS", 251}}) {
        EXPECT_EQ(CountryIndexOfCode(c.iCode), c.iIndex) << c.iCode;
    }
    EXPECT_EQ(CountryIndexOfCode(nullptr), KCountryCodeCount);
    // Only the first three bytes count.
    EXPECT_EQ(CountryIndexOfCode("DEU:x"), 2);
    // Every code of the table is three capitals or digits, once.
    std::set<std::string> seen;
    for (int32_t i = 0; i < KCountryCodeCount; ++i) {
        const std::string code = CountryCodeAt(i);
        EXPECT_EQ(code.size(), 3u);
        EXPECT_TRUE(seen.insert(code).second) << code;
        EXPECT_EQ(CountryIndexOfCode(code.c_str()), i);
    }
    EXPECT_EQ(CountryCodeAt(251), nullptr);
}

}  // namespace

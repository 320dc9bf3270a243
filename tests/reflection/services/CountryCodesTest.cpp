// The country code table against Debian's iso-codes data: every entry of
// the present list has its row with the same codes, but for the listed
// older assignments and the entries the table does not have; and the
// look-ups' own rules.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "reflection/services/CountryCodes.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace country_codes_test {

using namespace reflection;

namespace {

struct TEntry {
    std::string iAlpha2, iAlpha3;
    int iNumeric;
};

std::vector<TEntry> IsoCodes() {
    std::ifstream in("/usr/share/iso-codes/json/iso_3166-1.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::vector<TEntry> out;
    // One object per entry; the three codes in any order within it.
    const std::regex object("\\{[^{}]*\\}");
    const std::regex a2("\"alpha_2\":\\s*\"([A-Z]{2})\""), a3("\"alpha_3\":\\s*\"([A-Z]{3})\""),
        num("\"numeric\":\\s*\"([0-9]{3})\"");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), object); it != std::sregex_iterator(); ++it) {
        const std::string entry = it->str();
        std::smatch m2, m3, mn;
        if (std::regex_search(entry, m2, a2) && std::regex_search(entry, m3, a3) && std::regex_search(entry, mn, num))
            out.push_back({m2[1], m3[1], std::stoi(mn[1])});
    }
    return out;
}

} // namespace

TEST(CountryCodes, AgainstIsoCodes) {
    const std::vector<TEntry> iso = IsoCodes();
    ASSERT_EQ(iso.size(), 249u) << "the iso-codes package's list";
    // The rows that carry an older assignment, and the present entries
    // without a row.
    const std::map<std::string, TEntry> KOlder = {
        {"TMP", {"TP", "TMP", 626}}, {"FXX", {"FX", "FXX", 249}}, {"ANT", {"AN", "ANT", 530}},
        {"ROM", {"RO", "ROM", 642}}, {"SDN", {"SD", "SDN", 736}}, {"YUG", {"YU", "YUG", 891}},
        {"ZAR", {"ZR", "ZAR", 180}}};
    const std::set<std::string> KWithoutRow = {"ALA", "BLM", "BES", "COD", "CUW", "GGY", "IMN", "JEY",
                                               "MNE", "MAF", "PSE", "SRB", "SSD", "SXM", "TLS"};
    std::map<std::string, TEntry> rows;
    std::set<std::string> alpha2s;
    std::set<int> numerics;
    int count = 0;
    for (const TCountryCode* row = KCountryCodes; row->iNumeric != 0; ++row, ++count) {
        EXPECT_TRUE(rows.emplace(row->iAlpha3, TEntry{row->iAlpha2, row->iAlpha3, row->iNumeric}).second) << row->iAlpha3;
        EXPECT_TRUE(alpha2s.insert(row->iAlpha2).second) << row->iAlpha2;
        EXPECT_TRUE(numerics.insert(row->iNumeric).second) << row->iNumeric;
        EXPECT_EQ(row->iAlpha2[2], 0);
        EXPECT_EQ(row->iAlpha3[3], 0);
    }
    EXPECT_EQ(count, 239);
    EXPECT_EQ(KCountryCodes[239].iNumeric, 0);
    EXPECT_STREQ(KCountryCodes[239].iAlpha3, "ZZZ");
    EXPECT_STREQ(KCountryCodes[0].iAlpha3, "AFG");
    EXPECT_STREQ(KCountryCodes[238].iAlpha3, "ZWE");

    int identical = 0;
    for (const TEntry& entry : iso) {
        SCOPED_TRACE(entry.iAlpha3);
        if (KWithoutRow.count(entry.iAlpha3)) {
            EXPECT_EQ(rows.count(entry.iAlpha3), 0u);
            uint16_t numeric = 7;
            EXPECT_EQ(CountryNumericFromAlpha3(entry.iAlpha3.c_str(), numeric), 0);
            EXPECT_EQ(numeric, 7);
            continue;
        }
        if (entry.iAlpha2 == "RO" || entry.iAlpha2 == "SD") continue;  // older assignments, below
        ASSERT_EQ(rows.count(entry.iAlpha3), 1u);
        const TEntry& row = rows[entry.iAlpha3];
        EXPECT_EQ(row.iAlpha2, entry.iAlpha2);
        EXPECT_EQ(row.iNumeric, entry.iNumeric);
        uint16_t numeric = 0;
        char alpha2[3] = {'x', 'x', 'x'};
        EXPECT_EQ(CountryNumericFromAlpha3(entry.iAlpha3.c_str(), numeric), 1);
        EXPECT_EQ(numeric, entry.iNumeric);
        EXPECT_EQ(CountryAlpha2FromAlpha3(entry.iAlpha3.c_str(), alpha2), 1);
        EXPECT_EQ(std::string(alpha2), entry.iAlpha2);
        ++identical;
    }
    EXPECT_EQ(identical, 232);
    for (const auto& [alpha3, older] : KOlder) {
        SCOPED_TRACE(alpha3);
        ASSERT_EQ(rows.count(alpha3), 1u);
        EXPECT_EQ(rows[alpha3].iAlpha2, older.iAlpha2);
        EXPECT_EQ(rows[alpha3].iNumeric, older.iNumeric);
    }
    EXPECT_EQ(rows.size(), 232u + KOlder.size());
}

TEST(CountryCodes, LookUpRules) {
    const struct {
        const char* iCode;
        int32_t iFound;
        uint16_t iNumeric;
    } KCases[] = {
        {"DEU", 1, 276}, {"AFG", 1, 4}, {"ZWE", 1, 716}, {"deu", 0, 0}, {"DEUX", 1, 276}, {"DE", 0, 0}, {"", 0, 0},
        {"ZZZ", 0, 0}, {"ROM", 1, 642}, {"ROU", 0, 0}, {"ZAR", 1, 180}, {"COD", 0, 0}, {"TMP", 1, 626},
        {"TLS", 0, 0}, {"SDN", 1, 736}, {"YUG", 1, 891}, {"SRB", 0, 0}, {"MNE", 0, 0}, {"NLD", 1, 528},
        {"BEL", 1, 56}, {"DNK", 1, 208}, {"PRT", 1, 620}, {"SWE", 1, 752}, {"NOR", 1, 578}, {"IRL", 1, 372},
        {"ESP", 1, 724},
    };
    for (const auto& c : KCases) {
        uint16_t numeric = 999;
        EXPECT_EQ(CountryNumericFromAlpha3(c.iCode, numeric), c.iFound) << c.iCode;
        EXPECT_EQ(numeric, c.iFound ? c.iNumeric : 999) << c.iCode;
    }
    char alpha2[3] = {'q', 'q', 'q'};
    EXPECT_EQ(CountryAlpha2FromAlpha3("NLD", alpha2), 1);
    EXPECT_STREQ(alpha2, "NL");
    alpha2[0] = 'q';
    EXPECT_EQ(CountryAlpha2FromAlpha3("nld", alpha2), 0);
    EXPECT_EQ(alpha2[0], 'q');
    // A text of two characters then NUL is not read past its NUL: the
    // buffer ends there.
    const char two[3] = {'D', 'E', 0};
    uint16_t numeric = 5;
    EXPECT_EQ(CountryNumericFromAlpha3(two, numeric), 0);
}

}  // namespace country_codes_test

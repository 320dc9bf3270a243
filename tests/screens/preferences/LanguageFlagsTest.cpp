// The flags of the language lists: every row of the language chooser and of
// the language hotlist points to the flag of its language's country, as the
// image catalogue names the image the build draws there (no spare image,
// no country's flag in another's slot).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "screens/preferences/LanguageChooser.h"
#include "screens/preferences/LanguageHotlist.h"
#include "tools/spritegen/Catalogue.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace language_flags_test {

namespace {

// The catalogue's code of the flag image (group, item), "" when it has none there.
std::string FlagCode(int32_t aGroup, int32_t aItem) {
    static const spritegen::TCatalogue catalogue = spritegen::TCatalogue::Read(NAV_IMAGE_CATALOGUE);
    const spritegen::TCatalogueItem* entry = catalogue.Find(spritegen::EPack::EMain, aGroup, aItem);
    return entry && entry->iMotif == "flag" ? entry->iArgument : "";
}

}  // namespace

TEST(LanguageFlags, TheChoosersRowsShowTheirCountries) {
    // Spanish of Latin America shows the image the lists keep for Spanish
    // beyond Spain (drawn as Spain's flag); both Chinese scripts show China's.
    const std::map<int32_t, std::string> countries = {
        {2064, "ZAF"}, {2061, "CAT"}, {2055, "CZE"}, {2049, "DNK"}, {2042, "DEU"}, {2058, "EST"}, {2041, "GBR"},
        {2043, "USA"}, {2045, "ESP"}, {2066, "ESP"}, {2068, "GRC"}, {2044, "FRA"}, {2046, "ITA"}, {2059, "LVA"},
        {2060, "LTU"}, {2057, "HUN"}, {2065, "MYS"}, {2047, "NLD"}, {2053, "NOR"}, {2054, "POL"}, {2052, "PRT"},
        {2063, "BRA"}, {2067, "RUS"}, {2062, "SVK"}, {2051, "FIN"}, {2050, "SWE"}, {2056, "TUR"}, {2048, "BEL"},
        {2069, "CHN"}, {2070, "CHN"},
    };
    for (int32_t i = 0; i < CSetLanGadget::KEntryCount; ++i) {
        const TLanguageEntry& entry = CSetLanGadget::Entry(i);
        SCOPED_TRACE("language " + std::to_string(entry.iName));
        ASSERT_EQ(countries.count(entry.iName), 1u);
        EXPECT_EQ(FlagCode(entry.iFlagGroup, entry.iFlagIndex), countries.at(entry.iName))
            << "image " << entry.iFlagGroup << "/" << entry.iFlagIndex;
    }
}

TEST(LanguageFlags, TheHotlistsRowsShowTheirCountries) {
    const std::map<std::string, std::string> countries = {
        {"AFR", "ZAF"}, {"CAT", "CAT"},     {"CZE", "CZE"},     {"DAN", "DNK"},     {"DEU", "DEU"}, {"ENG:AUS", "AUS"},
        {"ENG:USA", "USA"}, {"ENG", "GBR"}, {"ESP:INT", "ESP"}, {"ESP:MEX", "MEX"}, {"ESP", "ESP"}, {"EST", "EST"},
        {"FRA:CAN", "CAN"}, {"FRA", "FRA"}, {"ITA", "ITA"},     {"LAT", "LVA"},     {"LIT", "LTU"}, {"HUN", "HUN"},
        {"MAL", "MYS"},     {"NED", "NLD"}, {"NOR", "NOR"},     {"POL", "POL"},     {"POR:BRA", "BRA"}, {"POR", "PRT"},
        {"SLO", "SVK"},     {"SUO", "FIN"}, {"SVE", "SWE"},     {"TUR", "TUR"},     {"VLA", "BEL"}, {"RUS", "RUS"},
        {"CCH", "CHN"},     {"TCH", "CHN"}, {"GRE", "GRC"},
    };
    int32_t count = 0;
    const TLanguageCode* table = CMenuLanguageHotlist::CodeTable(count);
    ASSERT_EQ(count, int32_t(countries.size()));
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].iCode);
        ASSERT_EQ(countries.count(table[i].iCode), 1u);
        EXPECT_EQ(FlagCode(table[i].iImage >> 16, table[i].iImage & 0xFFFF), countries.at(table[i].iCode));
    }
}

}  // namespace language_flags_test

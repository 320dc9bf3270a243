/*
 * Finds the display string and image number of a country code in a constant table, and sorts the
 * countries of a map by name. The two functions share no state: the lookup scans the table from
 * the front, and the sort works in place on the caller's array. Neither allocates memory.
 */
#include <cstring>

#include "app/MapTypes.h"
#include "foundation/text/Collation.h"

namespace {

// iGroup and iItem travel as one number, the group in the upper 16 bits and the item in the lower:
// FRA, with 168 and 2, becomes 168 x 65536 + 2 = 11010050. Items must therefore stay between 0 and
// 65535 so as not to disturb the group.
struct TCountryRow {
    const char* iCode;
    const char* iString;
    int16_t iGroup;
    int16_t iItem;
};

// In search order (codes are unique, so the order only matters for speed).
constexpr TCountryRow KCountries[] = {
    {"AND", "StrAndorra", 168, 0}, {"CYP", "StrCyprus", 168, 12}, {"FRA", "StrFrance", 168, 2},
    {"GIB", "StrGibraltar", 168, 3}, {"GRC", "StrGreece", 168, 4}, {"ITA", "StrItaly", 168, 5},
    {"MLT", "StrMalta", 168, 11}, {"MCO", "StrMonaco", 168, 6}, {"PRT", "StrPortugal", 168, 7},
    {"SMR", "StrSanMarino", 168, 8}, {"ESP", "StrSpain", 168, 9}, {"VAT", "StrVatican", 168, 10},
    {"AUT", "StrAustria", 165, 0}, {"BEL", "StrBelgium", 165, 1}, {"DNK", "StrDenmark", 165, 2},
    {"GBR", "StrUk", 165, 3}, {"FIN", "StrFinland", 165, 4}, {"DEU", "StrGermany", 165, 5},
    {"IRL", "StrIreland", 165, 12}, {"LIE", "StrLiechtenstein", 165, 6}, {"LUX", "StrLuxembourg", 165, 7},
    {"NLD", "StrNetherlands", 165, 8}, {"NOR", "StrNorway", 165, 9}, {"SWE", "StrSweden", 165, 10},
    {"CHE", "StrSwitzerland", 165, 11}, {"ALB", "StrAlbania", 166, 0}, {"BLR", "StrBelarus", 166, 1},
    {"BIH", "StrBosniaHerzegovina", 166, 2}, {"BGR", "StrBulgaria", 167, 1}, {"HRV", "StrCroatia", 166, 3},
    {"CZE", "StrCzechCountry", 166, 4}, {"EST", "StrCtryEstonia", 167, 4}, {"HUN", "StrHungary", 167, 2},
    {"LVA", "StrCtryLatvia", 167, 5}, {"LTU", "StrCtryLithuania", 167, 3}, {"MKD", "StrMacedonia", 166, 5},
    {"MDA", "StrMoldova", 166, 6}, {"MNE", "StrMontenegro", 166, 7}, {"POL", "StrPoland", 167, 7},
    {"ROU", "StrRumania", 167, 6}, {"RUS", "StrRussia", 166, 8}, {"SRB", "StrSerbia", 166, 9},
    {"SVN", "StrSlovenia", 166, 10}, {"SVK", "StrCtrySlovak", 166, 11}, {"UKR", "StrUkraine", 166, 12},
    {"ARG", "StrArgentina", 170, 0}, {"BRA", "StrBrazil", 170, 1}, {"CAN", "StrCanada", 170, 2},
    {"CHL", "StrChile", 170, 3}, {"MEX", "StrMexico", 170, 5}, {"PRI", "StrPuertoRico", 170, 6},
    {"USA", "StrUSA", 170, 7}, {"VIR", "StrUSVirginIslands", 170, 8}, {"URY", "StrUruguay", 170, 10},
    {"AUS", "StrAustralia", 171, 0}, {"CHN", "StrChina", 171, 1}, {"HKG", "StrHongKong", 171, 2},
    {"MAC", "StrMacau", 171, 15}, {"MYS", "StrMalaysia", 171, 3}, {"NZL", "StrNewZealand", 171, 4},
    {"SGP", "StrSingapore", 171, 6}, {"TWN", "StrTaiwan", 171, 7}, {"THA", "StrThailand", 171, 9},
    {"TUR", "StrTurkey", 171, 8}, {"BRN", "StrStateOfBrunei", 171, 10}, {"IDN", "StrIndonesia", 171, 14},
    {"BWA", "StrBotswana", 169, 1}, {"LSO", "StrLesotho", 169, 2}, {"MWI", "StrMalawi", 169, 3},
    {"NAM", "StrNamibia", 169, 6}, {"MOZ", "StrMozambique", 169, 5}, {"ZAF", "StrSouthAfrica", 169, 7},
    {"SWZ", "StrSwaziland", 169, 8}, {"ZMB", "StrZambia", 169, 9}, {"ZWE", "StrZimbabwe", 169, 10},
    {"AGO", "StrAngola", 169, 0},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(sizeof(KCountries) / sizeof(KCountries[0]) == 76, "76 built-in countries");

} // namespace

// Both outputs are written whether or not the code is found, so a caller need not preset them.
// aCode must not be null.
int32_t LookUpCountryName(const char* aCode, const char** aStringName, int32_t* aImage) {
    for (const TCountryRow& row : KCountries) {
        // Comparing four bytes takes in the terminator, so only a text of exactly the three
        // letters matches: "FRA" does, "FRAX" and "FR" do not.
        if (std::strncmp(row.iCode, aCode, 4) != 0) continue;
        *aStringName = row.iString;
        *aImage = row.iGroup * 65536 + row.iItem;
        return 1;
    }
    *aStringName = nullptr;
    *aImage = KUnknownCountryImage;
    // The caller still gets a usable image number here, but the string name is null and must be
    // checked before use.
    return 0;
}

// Entries are moved by value, so a pointer or index to an entry taken before the call may mean
// another country afterwards. A count of 0 or 1 changes nothing.
void SortCountries(TMapCountry* aEntries, int32_t aCount) {
    for (int32_t i = 1; i < aCount; ++i) {
        // Entries before i are already in order. A swap puts entry i in its place and leaves the
        // larger one at i, to be carried on by the next steps. With B, C, A and i = 2, the first
        // swap gives A, C, B and the second A, B, C. Equal names may change their order.
        for (int32_t j = 0; j < i; ++j) {
            if (CompareFolded(aEntries[j].iName, aEntries[i].iName) <= 0) continue;
            TMapCountry swap = aEntries[j];
            aEntries[j] = aEntries[i];
            aEntries[i] = swap;
        }
    }
}

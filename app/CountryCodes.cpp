/*
 * The position of a code in one constant array is its number, and both functions read that array
 * and nothing else. CountryCodeAt is a range-checked read, and CountryIndexOfCode scans from the
 * front and stops at the first match. No state changes, so the calls need no order.
 */
#include "app/CountryCodes.h"

#include <cstring>

namespace {

// Inserting, removing or moving an entry renumbers those behind it: FRA is 15 only because fifteen
// codes stand before it. An array with too few entries still compiles and ends in null pointers,
// which the scan would pass to memcmp.
const char* const KCodes[KCountryCodeCount] = {
    "GBR", "IRL", "DEU", "SWE", "DNK", "FIN", "NLD", "BEL", "ESP", "AND", "GIB", "NOR", "ITA", "SMR", "VAT", "FRA",
    "MCO", "CZE", "PRT", "POL", "LUX", "CHE", "LIE", "AUT", "AU1", "AU2", "AU3", "AU4", "AU5", "AU6", "AU7", "NZL",
    "ZAF", "USA", "CAN", "SVK", "LVA", "EST", "LTU", "TUR", "AFG", "ALA", "ALB", "DZA", "ASM", "AGO", "AIA", "ATA",
    "ATG", "ARG", "ARM", "ABW", "AZE", "BHS", "BHR", "BGD", "BRB", "BLR", "BLZ", "BEN", "BMU", "BTN", "BOL", "BIH",
    "BWA", "BVT", "BRA", "IOT", "BRN", "BGR", "BFA", "BDI", "KHM", "CMR", "CPV", "CYM", "CAF", "TCD", "CHA", "CHL",
    "CHN", "CXR", "CCK", "COL", "COM", "COD", "COG", "COK", "CRI", "CIV", "HRV", "CUB", "CYP", "DJI", "DMA", "DOM",
    "TLS", "ECU", "EGY", "SLV", "GNQ", "ERI", "ETH", "FLK", "FRO", "FJI", "GUF", "PYF", "ATF", "GAB", "GMB", "GEO",
    "GHA", "GRC", "GRL", "GRD", "GLP", "GUM", "GTM", "GGY", "GIN", "GNB", "GUY", "HTI", "HMD", "HND", "HKG", "HUN",
    "ISL", "IND", "IDN", "IRN", "IRQ", "IOM", "ISR", "JAM", "JPN", "JEY", "JOR", "KAZ", "KEN", "KIR", "PRK", "KOR",
    "KWT", "KGZ", "LAO", "LBN", "LSO", "LBR", "LBY", "MAC", "MKD", "MDG", "MWI", "MYS", "MDV", "MLI", "MLT", "MHL",
    "MTQ", "MRT", "MUS", "MYT", "MEX", "FSM", "MDA", "MNG", "MNE", "MSR", "MAR", "MOZ", "MMR", "NAM", "NRU", "NPL",
    "ANT", "NCL", "NIC", "NER", "NGA", "NIU", "NFK", "MNP", "OMN", "PAK", "PLW", "PSE", "PAN", "PNG", "PRY", "PER",
    "PHL", "PCN", "PRI", "QAT", "REU", "ROU", "RUS", "RWA", "KNA", "LCA", "VCT", "WSM", "STP", "SAU", "SEN", "SRB",
    "SYC", "SLE", "SGP", "SVN", "SLB", "SOM", "SGS", "LKA", "SHN", "SPM", "SDN", "SUR", "SJM", "SWZ", "SYR", "TWN",
    "TJK", "TZA", "THA", "TGO", "TKL", "TON", "TTO", "TUN", "TKM", "TCA", "TUV", "UGA", "UKR", "ARE", "UMI", "URY",
    "UZB", "VUT", "VEN", "VNM", "VGB", "VIR", "WLF", "ESH", "YEM", "ZMB", "ZWE",};

}  // namespace

const char* CountryCodeAt(int32_t aIndex) {
    return aIndex >= 0 && aIndex < KCountryCodeCount ? KCodes[aIndex] : nullptr;
}

// The not-found answer, 251, is one past the last index, so CountryCodeAt turns it into null.
int32_t CountryIndexOfCode(const char* aCode) {
    if (!aCode) return KCountryCodeCount;
    // Three bytes must be readable at aCode, and what follows them is ignored: "FRAX" gives 15,
    // while "fra" gives 251.
    for (int32_t i = 0; i < KCountryCodeCount; ++i)
        if (std::memcmp(KCodes[i], aCode, 3) == 0) return i;
    return KCountryCodeCount;
}

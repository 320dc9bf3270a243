/*
 * Answers questions about where a point or a map lies: its region, the side of the road traffic
 * keeps to, whether a short text is a country or state code, and how wide to take a road. Points
 * are tested against fixed longitude and latitude boxes, and where the United States share a box
 * with Canada or Mexico, against polygons built from a traced border. Many tests also look at the
 * map's country code, which narrows a box to maps of that country. Nothing is kept between calls,
 * but the order of the tests matters, because several boxes overlap.
 */
#include "DataCore/Database/spatial/Regions.h"

#include <cstring>

#include "foundation/geometry/ShapeTests.h"
#include "foundation/text/Tdes.h"

namespace {

// Edges in 1/100,000 degree, longitude then latitude: KEurope runs from 19 degrees west to 66 east
// and from 27 to 75 north.
struct TBox {
    int32_t iWest, iSouth, iEast, iNorth;
};

bool In(const TPoint& p, const TBox& b) { return InBox(p, b.iWest, b.iSouth, b.iEast, b.iNorth); }

constexpr TBox KEurope = {-1900000, 2700000, 6600000, 7500000};
constexpr TBox KNorthAmerica = {-17900000, 1400000, -5000000, 7500000};
constexpr TBox KSouthAmerica = {-8500000, -6000000, -3000000, 1400000};
constexpr TBox KAustralia = {11300000, -4400000, 15400000, -1000000};
constexpr TBox KNewZealand = {16414888, -5028323, 18000000, -2782923};
constexpr TBox KSouthernAfrica = {1000000, -3500000, 4200000, -500000};
constexpr TBox KChina = {7250000, 300000, 13550000, 5500000};
constexpr TBox KIndia = {6082331, -74867, 9741881, 3710476};
constexpr TBox KMorocco = {-1712029, 2083220, -115330, 3596637};
constexpr TBox KTaiwan1 = {12000000, 2150000, 12250000, 2550000};
constexpr TBox KTaiwan2 = {11900000, 2300000, 12010000, 2400000};
constexpr TBox KSeAsia1 = {11300000, 2200000, 11500000, 2300000};
constexpr TBox KSeAsia2 = {9500000, 100000, 12000000, 800000};
constexpr TBox KSeAsia3 = {9700000, 500000, 10600000, 2100000};
constexpr TBox KSeAsia4 = {9499117, -1101091, 14101828, 592038};
constexpr TBox KBritish[4] = {{-1111040, 5188450, 190740, 6296980},
                              {-236244, 5058650, 154550, 5216267},
                              {-1138550, 4975500, -220990, 5240700},
                              {-271325, 4904000, -199548, 4975500}};
// The boxes from here to KMexico1 divide up KNorthAmerica. KCanadaB and KCanadaC are shared with
// the United States and KUsa5 with Mexico; in those the border polygons decide.
constexpr TBox KCanadaA = {-13000000, 4900000, -5000000, 7500000};
constexpr TBox KCanadaB = {-17900000, 4170000, -5000000, 4900000};
constexpr TBox KCanadaC = {-14200000, 4900000, -13000000, 7500000};
constexpr TBox KUsa1 = {-17900000, 3300000, -5000000, 4170000};
constexpr TBox KUsa2 = {-9700000, 2400000, -5000000, 3300000};
constexpr TBox KUsa3 = {-8600000, 1400000, -5000000, 2400000};
constexpr TBox KUsa4 = {-17900000, 1400000, -12000000, 3300000};
constexpr TBox KUsa5 = {-12000000, 2580000, -9700000, 3300000};
constexpr TBox KUsa6 = {-17900000, 5100000, -14200000, 7500000};
// Overlaps KUsa2 between 97 and 86 degrees west and 24 and 25.8 north. IsInUsa and IsInMexico both
// accept a point there, and GetRegionOfPoint gives it to the United States by asking that first.
constexpr TBox KMexico1 = {-12000000, 1400000, -8600000, 2580000};
constexpr TBox KLeftBoxes[16] = {
    {2199939, -1697345, 2944863, -834832},   {11110832, -5495245, 16317984, 459880},
    {-7964254, 2079835, -7075243, 2764996},  {-6503575, 3206875, -6443748, 3251893},
    {3226900, 3456520, 3460870, 3571120},    {-6164126, 1513747, -6106115, 1573326},
    {-6200975, -5300045, -5708535, -5043626}, {17544190, -2060527, 18000000, -1473180},
    {-5950169, 331165, -5392207, 836346},    {5474244, -2070000, 6485932, -357834},
    {-8152530, 1701020, -7606178, 1980785},  {13175667, 3179115, 14297908, 4128986},
    {13920467, 4009393, 14568440, 4583703},  {12852213, 2984739, 13223344, 3469677},
    {1418429, 3580770, 1457700, 3608331},    {16312657, -1354764, 18000000, 459378}};
// This box counts less its hole. The hole sticks out past the west edge, which does no harm, as a
// point must be in the box first.
constexpr TBox KM1 = {2943813, -1698259, 4193781, 463195};
constexpr TBox KM1Hole = {2918114, -444483, 3076309, -115983};
constexpr TBox KM2 = {-6509134, 1657990, -6096708, 1898753};
constexpr TBox KM2Hole = {-6320601, 1784292, -6272028, 1815391};

// Border polygons: each covers the area north of a stretch of the border up
// to a fixed latitude. Their inner vertices follow a simple trace of the
// border's latitude by longitude.
struct TBorder {
    int32_t iNorth;
    // West edge of each polygon, in ascending order; a polygon ends where the next one starts, the
    // last at iEndX.
    const int32_t* iFirstX;
    // Vertices per polygon, the two northern corners included. NorthOf needs at least 4, as it
    // divides by the inner count less one, and has room for 22.
    const int32_t* iCounts;
    int32_t iPolygons;
    int32_t iEndX;
    int32_t (*iTrace)(int32_t aX);
};

constexpr int32_t KCanadaFirstX[10] = {-14100000, -13485034, -9470705, -9339701, -8346364,
                                       -8060088,  -7687505,  -7025905, -6837485, -6734271};
constexpr int32_t KCanadaCounts[10] = {12, 17, 16, 16, 22, 16, 18, 17, 21, 10};
constexpr int32_t KMexicoFirstX[7] = {-12000000, -11443190, -10627690, -10303662, -9984298, -9867542, -9779456};
constexpr int32_t KMexicoCounts[7] = {15, 16, 16, 16, 16, 16, 10};

// 49 degrees west of the Great Lakes, 45 degrees east of them, a slope between.
int32_t CanadaTrace(int32_t aX) {
    if (aX < -14100000) return 6000000;
    // Falls from 60 to 49 degrees: halfway, at -13792517, the drop is 307483 * 1100000 / 614966 =
    // 550000, which gives 5450000. The product needs 64 bits.
    if (aX < -13485034) return 6000000 - int32_t(int64_t(aX + 14100000) * 1100000 / 614966);
    if (aX <= -9470705) return 4900000;
    if (aX <= -8346364) return 4900000 - int32_t(int64_t(aX + 9470705) * 400000 / 1124341);
    return 4500000;
}

// 32.5 degrees in the west, the Rio Grande falling to 25.8 degrees in the east.
int32_t MexicoTrace(int32_t aX) {
    // Both slopes give 3150000 at -10627690, so the trace has no step there.
    if (aX <= -10627690) return 3250000 - int32_t(int64_t(aX + 12000000) * 100000 / 1372310);
    return 3150000 - int32_t(int64_t(aX + 10627690) * 570000 / 927690);
}

constexpr TBorder KCanadaBorder = {7272000, KCanadaFirstX, KCanadaCounts, 10, -5223183, CanadaTrace};
constexpr TBorder KMexicoBorder = {3300000, KMexicoFirstX, KMexicoCounts, 7, -9700000, MexicoTrace};

// Picks the polygon whose stretch of longitude holds the point, builds its vertices and tests the
// point against that one alone.
int32_t NorthOf(const TBorder& aBorder, const TPoint& aPoint) {
    // The last polygon stands unless a later start lies east of the point. With the Mexican border
    // and x = -10500000, the first start beyond it is number 3, so polygon 2 is taken. A point
    // west of the first start gets polygon 0 and falls outside it.
    int32_t i = aBorder.iPolygons - 1;
    for (int32_t k = 0; k + 1 < aBorder.iPolygons; ++k)
        if (aBorder.iFirstX[k + 1] > aPoint.x) {
            i = k;
            break;
        }
    const int32_t west = aBorder.iFirstX[i];
    const int32_t east = i + 1 < aBorder.iPolygons ? aBorder.iFirstX[i + 1] : aBorder.iEndX;
    const int32_t count = aBorder.iCounts[i];
    TPoint points[22];
    points[0] = TPoint(west, aBorder.iNorth);
    const int32_t inner = count - 2;
    for (int32_t k = 0; k < inner; ++k) {
        // The inner vertices run evenly from the west edge to the east edge, both included, so
        // neighbouring polygons meet without a gap. A count of 12 gives 10 of them, a ninth of the
        // width apart.
        const int32_t x = west + int32_t(int64_t(east - west) * k / (inner - 1));
        points[1 + k] = TPoint(x, aBorder.iTrace(x));
    }
    points[count - 1] = TPoint(east, aBorder.iNorth);
    return PointInPolygon(points, count, aPoint) ? 1 : 0;
}

// A map without a country code matches every code, which leaves the decision to the boxes.
bool CountryIs(const TMapRegionContext& aMap, const char* aCode) {
    return !aMap.iCountryCode || std::strcmp(aMap.iCountryCode, aCode) == 0;
}

// The first two characters upper-cased; false when the text is shorter or a
// character lies at or above 256.
bool Pair(const Tdes& aText, char aOut[3]) {
    // Longer texts pass, and their first two characters are used; callers that need exactly two
    // check the length themselves. Digits and signs pass too, hence the separate letter tests.
    if (aText.Length() < 2) return false;
    for (int32_t i = 0; i < 2; ++i) {
        uint32_t c = aText.CharAt(i);
        if (c >= 256) return false;
        if (c >= 'a' && c <= 'z') c -= 32;
        aOut[i] = char(c);
    }
    aOut[2] = 0;
    return true;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z'); }

// The spaces in a list keep two letters from matching across neighbouring codes: "DA" is not found
// in "AD AT".
bool PairIn(const char* aPair, const char* aList) { return std::strstr(aList, aPair) != nullptr; }

// Must stay in strcmp order and 62 long, as IsLeftHandTrafficCountry searches it by halves with a
// fixed upper index.
constexpr const char* KLeftHandCountries[62] = {
    "AIA", "ATG", "AUS", "BGD", "BHS", "BMU", "BRN", "BTN", "BWA", "COK", "CYM", "CYP", "DMA", "FJI", "FLK", "GBR",
    "GUY", "HKG", "IDN", "IND", "IRL", "JAM", "JPN", "KEN", "KIR", "KNA", "LKA", "LSO", "MAC", "MDV", "MLT", "MOZ",
    "MSR", "MUS", "MWI", "MYS", "NAM", "NFK", "NIU", "NPL", "NRU", "NZL", "PAK", "PNG", "SGP", "SLB", "SUR", "SWZ",
    "SYC", "TCA", "THA", "TKL", "TLS", "TON", "TUV", "TZA", "UGA", "VGB", "VIR", "ZAF", "ZMB", "ZWE"};

// Upper-case ASCII of a character, accents dropped for the Latin-1 letters.
char FoldChar(uint32_t aCode) {
    if (aCode >= 'a' && aCode <= 'z') return char(aCode - 32);
    if (aCode >= 0xC0 && aCode <= 0xFF) {
        // One entry for each code from 0xC0 to 0xFF: 0xE9 takes index 41, an E.
        static const char KFold[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO/OUUUUYTY";
        return KFold[aCode - 0xC0];
    }
    // Other codes become '?', which occurs in no table entry, so the lookup fails.
    return aCode < 128 ? char(aCode) : '?';
}

} // namespace

// The west and south edges belong to the box, the east and north edges do not. Boxes that share an
// edge therefore never both claim a point: latitude 4900000 is in KCanadaA and not in KCanadaB.
int32_t InBox(const TPoint& aPoint, int32_t aWest, int32_t aSouth, int32_t aEast, int32_t aNorth) {
    return aPoint.x >= aWest && aPoint.x < aEast && aPoint.y >= aSouth && aPoint.y < aNorth;
}

int32_t IsInAustralia(const TPoint& p) { return In(p, KAustralia); }
int32_t IsInNewZealand(const TPoint& p) { return In(p, KNewZealand); }
int32_t IsInSouthernAfrica(const TPoint& p) { return In(p, KSouthernAfrica); }
int32_t IsInSouthAmerica(const TPoint& p) { return In(p, KSouthAmerica); }
int32_t IsInNorthAmerica(const TPoint& p) { return In(p, KNorthAmerica); }

int32_t IsInBritishIsles(const TPoint& p) {
    for (const TBox& box : KBritish)
        if (In(p, box)) return 1;
    return 0;
}

int32_t IsInChina(const TPoint& p, const TMapRegionContext& aMap) { return In(p, KChina) && CountryIs(aMap, "CHN"); }
int32_t IsInTaiwan(const TPoint& p, const TMapRegionContext& aMap) {
    return (In(p, KTaiwan1) || In(p, KTaiwan2)) && CountryIs(aMap, "TWN");
}
int32_t IsInIndia(const TPoint& p, const TMapRegionContext& aMap) {
    // The two boxes overlap widely. On a map without a country code the overlap goes to China;
    // with the code IND, IsInChina fails and the whole box counts.
    return In(p, KIndia) && CountryIs(aMap, "IND") && !IsInChina(p, aMap);
}
int32_t IsInMorocco(const TPoint& p, const TMapRegionContext& aMap) { return In(p, KMorocco) && CountryIs(aMap, "MAR"); }

int32_t IsInSouthEastAsia(const TPoint& p, const TMapRegionContext& aMap) {
    // This box lies inside KChina, so it counts only on a map whose country code is set and is not
    // CHN.
    if (In(p, KSeAsia1) && !IsInChina(p, aMap)) return 1;
    return In(p, KSeAsia2) || In(p, KSeAsia3) || In(p, KSeAsia4);
}

int32_t IsNorthOfCanadaBorder(const TPoint& p) { return NorthOf(KCanadaBorder, p); }
int32_t IsNorthOfMexicoBorder(const TPoint& p) { return NorthOf(KMexicoBorder, p); }

int32_t IsInCanada(const TPoint& p) {
    if (In(p, KCanadaA)) return 1;
    return (In(p, KCanadaB) || In(p, KCanadaC)) && IsNorthOfCanadaBorder(p);
}

int32_t IsInUsa(const TPoint& p) {
    if (In(p, KUsa1) || In(p, KUsa2) || In(p, KUsa6) || In(p, KUsa4) || In(p, KUsa3)) return 1;
    // The exact opposite of the test in IsInCanada, so a point in the shared boxes belongs to one
    // of the two countries.
    if ((In(p, KCanadaB) || In(p, KCanadaC)) && !IsNorthOfCanadaBorder(p)) return 1;
    return In(p, KUsa5) && IsNorthOfMexicoBorder(p);
}

int32_t IsInMexico(const TPoint& p) {
    if (In(p, KMexico1)) return 1;
    return In(p, KUsa5) && !IsNorthOfMexicoBorder(p);
}

// The first match wins. KAustralia and KSeAsia4 overlap for about a degree of latitude south of 10
// degrees south, and asking Australia first settles it. India has no region of its own here.
int32_t GetRegionOfPoint(const TPoint& p, const TMapRegionContext& aMap) {
    if (In(p, KEurope)) return IsInBritishIsles(p) ? ERegionBritishIsles : ERegionOther;
    if (In(p, KNorthAmerica)) {
        if (IsInUsa(p)) return ERegionUsa;
        if (IsInCanada(p)) return ERegionCanada;
        if (IsInMexico(p)) return ERegionMexico;
        // Reached where no country box applies, such as 150 degrees west, 50 north, between
        // KCanadaB and KUsa6.
        return ERegionUsa;
    }
    if (IsInSouthAmerica(p)) return ERegionSouthAmerica;
    if (IsInAustralia(p)) return ERegionAustralia;
    if (IsInSouthEastAsia(p, aMap)) return ERegionSouthEastAsia;
    if (IsInNewZealand(p)) return ERegionNewZealand;
    // Both Taiwan boxes lie inside KChina, and without a country code both tests succeed; Taiwan
    // has to be asked first.
    if (IsInTaiwan(p, aMap)) return ERegionTaiwan;
    if (IsInChina(p, aMap)) return ERegionChina;
    if (IsInSouthernAfrica(p)) return ERegionSouthernAfrica;
    return ERegionOther;
}

// Goes by position; the map's country code matters just for India and one box of South-East Asia.
// IsLeftHandTrafficCountry goes by code instead.
int32_t IsLeftHandTraffic(const TPoint& p, const TMapRegionContext& aMap) {
    if (In(p, KAustralia) || IsInSouthEastAsia(p, aMap) || IsInIndia(p, aMap) || IsInNewZealand(p) ||
        IsInSouthernAfrica(p) || IsInBritishIsles(p))
        return 1;
    for (const TBox& box : KLeftBoxes)
        if (In(p, box)) return 1;
    if (In(p, KM1) && !In(p, KM1Hole)) return 1;
    return In(p, KM2) && !In(p, KM2Hole);
}

int32_t IsInNorthAmericaAustraliaOrTaiwan(const TPoint& p, const TMapRegionContext& aMap) {
    return In(p, KNorthAmerica) || In(p, KAustralia) || IsInTaiwan(p, aMap);
}

int32_t IsEuropeMap(const TMapRegionContext& aMap) {
    if (In(aMap.Centre(), KEurope)) return 1;
    const TRect& b = aMap.iBounds;
    // A map centred elsewhere still counts when it covers 23.5 degrees east, 51 north. The top of
    // the bounds is the smaller latitude and so serves as the south edge.
    return InBox(TPoint(2350000, 5100000), b.left, b.top, b.right, b.bottom);
}

int32_t IsEuropeOrTaiwanMap(const TMapRegionContext& aMap) {
    return IsEuropeMap(aMap) || IsInTaiwan(aMap.Centre(), aMap);
}

int32_t IsLeftHandTrafficCountry(const Tdes& aCode) {
    if (aCode.Length() != 3) return 0;
    char key[4];
    for (int32_t i = 0; i < 3; ++i) key[i] = FoldChar(aCode.CharAt(i));
    key[3] = 0;
    // GBR is found by trying entries 30, 14, 22, 18, 16 and 15.
    int32_t low = 0, high = 61;
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        const int32_t order = std::strcmp(key, KLeftHandCountries[mid]);
        if (order == 0) return 1;
        if (order < 0) high = mid - 1;
        else low = mid + 1;
    }
    return 0;
}

int32_t IsEuropeanCountryCode(const Tdes& aText, const TMapRegionContext& aMap) {
    char pair[3];
    // The code alone is not enough: the map must be a European one as well.
    if (aText.Length() != 2 || !Pair(aText, pair) || !IsEuropeMap(aMap)) return 0;
    return PairIn(pair, "AD AT BE CZ DK FI FR FX DE GI GR HU IS IE IT") ||
           PairIn(pair, "LI LU MT MC NL NO PL PT SM ES SE SW CH GB VA") ||
           PairIn(pair, "AL AM AZ BY BA BG HR CY ET FO") || PairIn(pair, "GE LV LT MK MD RO RU SC SK SI TR UA");
}

int32_t IsUsStateCode(const Tdes& aText, const char* aLanguageCode) {
    char pair[3];
    if (!Pair(aText, pair)) return 0;
    // These pairs would otherwise pass as two letters, so a text starting with "St" is turned
    // down. Beyond them, any two letters pass unless the language is SPA, which has a short list
    // of its own.
    if (PairIn(pair, "ST RD LN PL DR")) return 0;
    if (aLanguageCode && std::strcmp(aLanguageCode, "SPA") == 0) return PairIn(pair, "CO NV NM CA FL PR");
    return IsLetter(pair[0]) && IsLetter(pair[1]);
}

int32_t IsTwoLetterCode(const Tdes& aText) {
    char pair[3];
    return Pair(aText, pair) && IsLetter(pair[0]) && IsLetter(pair[1]);
}

int32_t IsSouthernAfricanCountryCode(const Tdes& aText) {
    char pair[3];
    // Without the letter tests, a pair such as "A " would be found inside "ZA ZW".
    return Pair(aText, pair) && IsLetter(pair[0]) && IsLetter(pair[1]) && PairIn(pair, "ZA ZW SZ NA MZ LS BW");
}

// Takes the width from a table chosen by map, aWide and one further flag, then lets two forms of
// way override it. Maps of Europe and Taiwan use aFlagBit as that flag, other maps whether
// aFormOfWay is below 2. For example, class 3 in Europe, not wide, gives 14 without the flag and 7
// with it.
int32_t GetRoadWidth(int32_t aRoadClass, int32_t aFormOfWay, int32_t aFlagBit, int32_t aWide,
                     const TMapRegionContext& aMap) {
    // Classes above 10 share one width. Classes 0 to 8 index the tables, so aRoadClass must not be
    // negative.
    const int32_t c = aRoadClass > 10 ? 11 : aRoadClass;
    int32_t w;
    if (IsEuropeOrTaiwanMap(aMap)) {
        const bool g = aFlagBit != 0;
        static const int32_t KWideG[9] = {24, 14, 12, 10, 9, 9, 8, 7, 7};
        static const int32_t KWideNoG[9] = {24, 16, 14, 14, 12, 11, 10, 8, 8};
        static const int32_t KNarrowG[9] = {24, 8, 8, 7, 6, 5, 4, 4, 3};
        static const int32_t KNarrowNoG[9] = {24, 16, 14, 14, 12, 10, 8, 6, 4};
        // Classes 9 to 11 have no table entry and must be caught before the lookup.
        if (c == 9 || c == 10) w = 64;
        else if (c == 11) w = 8;
        else w = aWide ? (g ? KWideG[c] : KWideNoG[c]) : (g ? KNarrowG[c] : KNarrowNoG[c]);
    } else {
        const bool k = aFormOfWay < 2;
        static const int32_t KWideK[9] = {24, 16, 14, 14, 12, 10, 9, 8, 8};
        static const int32_t KWideNoK[9] = {24, 14, 12, 12, 11, 10, 9, 8, 8};
        static const int32_t KNarrowK[9] = {24, 16, 14, 14, 11, 8, 6, 5, 4};
        static const int32_t KNarrowNoK[9] = {24, 12, 10, 10, 9, 8, 6, 5, 4};
        if (c == 9 || c == 10) w = 64;
        else if (c == 11) w = 8;
        else w = aWide ? (k ? KWideK[c] : KWideNoK[c]) : (k ? KNarrowK[c] : KNarrowNoK[c]);
    }
    // Overrides the tables whatever the class, so even a width of 4 becomes 18.
    if (aFormOfWay == 5) return 18;
    // Caps the width at 14, so class 9 drops from 64 to 14; class 0 gets 18 instead.
    if (aFormOfWay == 4) return c == 0 ? 18 : (w < 14 ? w : 14);
    return w;
}

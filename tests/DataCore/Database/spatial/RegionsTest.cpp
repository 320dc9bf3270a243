/*
 * Checks how map points are sorted into numbered regions, and the traffic-side, country-code and
 * road-width rules that go with them. Points count in hundred-thousandths of a degree, x eastwards
 * and y northwards, so 45 degrees north is 4500000. Part of the answers also depend on the map in
 * use: Map() packs its country code and bounding rectangle into the context that those functions
 * take, and the tests change one of the two to show what it alters.
 */
#include <gtest/gtest.h>

#include "DataCore/Database/spatial/Regions.h"
#include "foundation/text/Tdes.h"

namespace {

// The default rectangle, 7 to 8 degrees east and 43 to 44 north, counts as a map of Europe, so a
// test about another continent must pass its own bounds. A null aCode stands for a map without a
// country record.
TMapRegionContext Map(const char* aCode, TRect aBounds = TRect(700000, 4300000, 800000, 4400000)) {
    TMapRegionContext map;
    map.iCountryCode = aCode;
    map.iBounds = aBounds;
    return map;
}

TEST(Regions, RegionOfPoints) {
    const TMapRegionContext none = Map(nullptr);
    const struct {
        const char* iWhere;
        TPoint iPoint;
        int32_t iRegion;
    } cases[] = {
        {"Paris", {235000, 4885000}, 0},
        {"London", {-12000, 5150000}, 1},
        {"Dublin", {-626000, 5335000}, 1},
        {"Kansas", {-9500000, 3900000}, 2},
        {"Toronto", {-7938000, 4365000}, 2},  // south of the simple border trace
        {"Montreal", {-7356000, 4550000}, 3},
        {"Vancouver band", {-12300000, 4950000}, 3},
        {"Mexico City", {-9913000, 1943000}, 4},
        {"Alaska", {-15000000, 6100000}, 2},
        {"Sao Paulo", {-4663000, -2355000}, 5},
        {"Sydney", {15120000, -3387000}, 6},
        {"Auckland", {17476000, -3685000}, 7},
        {"Singapore", {10382000, 135000}, 8},
        {"Taipei", {12156000, 2503000}, 9},
        {"Johannesburg", {2805000, -2620000}, 10},
        {"Beijing", {11640000, 3990000}, 11},
        {"Hong Kong, no country record", {11417000, 2230000}, 11},
        {"Nairobi", {3682000, -129000}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetRegionOfPoint(c.iPoint, none), c.iRegion) << c.iWhere;
    // Hong Kong on a map of another country is South-East Asia.
    EXPECT_EQ(GetRegionOfPoint(TPoint(11417000, 2230000), Map("HKG")), 8);
    // With CHN the point leaves region 8 for 11, the same answer as with no code in the table
    // above.
    EXPECT_FALSE(IsInSouthEastAsia(TPoint(11417000, 2230000), Map("CHN")));
    EXPECT_EQ(GetRegionOfPoint(TPoint(11417000, 2230000), Map("CHN")), 11);
}

TEST(Regions, BoxEdges) {
    // West and south edges inside, east and north outside.
    EXPECT_TRUE(IsInAustralia(TPoint(11300000, -4400000)));
    // Only x is on the limit here and only y in the next check, so each of the two edges is tested
    // by itself. One unit further in on both axes, at 15399999 and -1000001, the point is inside.
    EXPECT_FALSE(IsInAustralia(TPoint(15400000, -2000000)));
    EXPECT_FALSE(IsInAustralia(TPoint(13000000, -1000000)));
    EXPECT_TRUE(IsInAustralia(TPoint(15399999, -1000001)));
    // The limits are not swapped into order: 5 lies between 0 and 10 on both axes and is still
    // outside.
    EXPECT_FALSE(InBox(TPoint(5, 5), 0, 10, 10, 0));  // south above north
}

TEST(Regions, CanadaBorderStrip) {
    // 45 degrees north, 75 degrees west: in Canada B, the border runs at 45 degrees.
    const TPoint north(-7500000, 4500100), south(-7500000, 4499900);
    // The two points lie 0.001 degrees above and below the border. Each is tested against both
    // countries, so a gap or an overlap along the strip would show.
    EXPECT_TRUE(IsInCanada(north));
    EXPECT_FALSE(IsInUsa(north));
    EXPECT_TRUE(IsInUsa(south));
    EXPECT_FALSE(IsInCanada(south));
    EXPECT_EQ(GetRegionOfPoint(north, Map(nullptr)), 3);
    EXPECT_EQ(GetRegionOfPoint(south, Map(nullptr)), 2);
    // Mexico border band: north of the border is the United States.
    EXPECT_TRUE(IsInUsa(TPoint(-11000000, 3200000)));
    EXPECT_TRUE(IsInMexico(TPoint(-11000000, 2900000)));
    EXPECT_FALSE(IsInUsa(TPoint(-11000000, 2900000)));
}

TEST(Regions, LeftHandTraffic) {
    const TMapRegionContext none = Map(nullptr);
    EXPECT_TRUE(IsLeftHandTraffic(TPoint(-12000, 5150000), none));   // London
    EXPECT_TRUE(IsLeftHandTraffic(TPoint(13976000, 3569000), none)); // Tokyo (L12)
    EXPECT_TRUE(IsLeftHandTraffic(TPoint(3682000, -129000), none));  // Nairobi (M1)
    EXPECT_FALSE(IsLeftHandTraffic(TPoint(3000000, -300000), none)); // M1's hole
    EXPECT_FALSE(IsLeftHandTraffic(TPoint(235000, 4885000), none));  // Paris
    // These are three-letter codes in either case, unlike the two-letter ones of
    // IsEuropeanCountryCode; GB is therefore refused while gbr passes.
    EXPECT_TRUE(IsLeftHandTrafficCountry(Tbuf<8>("gbr")));
    EXPECT_TRUE(IsLeftHandTrafficCountry(Tbuf<8>("ZWE")));
    EXPECT_TRUE(IsLeftHandTrafficCountry(Tbuf<8>("AIA")));
    EXPECT_FALSE(IsLeftHandTrafficCountry(Tbuf<8>("FRA")));
    EXPECT_FALSE(IsLeftHandTrafficCountry(Tbuf<8>("GB")));
}

TEST(Regions, CountryCodes) {
    const TMapRegionContext europe = Map(nullptr);
    const TMapRegionContext america = Map(nullptr, TRect(-8000000, 4000000, -7900000, 4100000));
    EXPECT_TRUE(IsEuropeMap(europe));
    EXPECT_FALSE(IsEuropeMap(america));
    // A map whose rectangle holds the Europe box's centre.
    EXPECT_TRUE(IsEuropeMap(Map(nullptr, TRect(-9000000, -9000000, 9000000, 9000000))));
    EXPECT_TRUE(IsEuropeanCountryCode(Tbuf<8>("fr"), europe));
    EXPECT_TRUE(IsEuropeanCountryCode(Tbuf<8>("UA"), europe));
    EXPECT_FALSE(IsEuropeanCountryCode(Tbuf<8>("FRA"), europe));
    // FR is refused here because of the map, not the code: the same code passes on the European
    // one.
    EXPECT_FALSE(IsEuropeanCountryCode(Tbuf<8>("FR"), america));
    EXPECT_FALSE(IsEuropeanCountryCode(Tbuf<8>("US"), europe));
    EXPECT_TRUE(IsUsStateCode(Tbuf<8>("NY"), nullptr));
    EXPECT_FALSE(IsUsStateCode(Tbuf<8>("St"), nullptr));
    // The second argument narrows what is accepted: NY passes with null but not with SPA, while nm
    // passes with SPA.
    EXPECT_FALSE(IsUsStateCode(Tbuf<8>("NY"), "SPA"));
    EXPECT_TRUE(IsUsStateCode(Tbuf<8>("nm"), "SPA"));
    EXPECT_FALSE(IsUsStateCode(Tbuf<8>("N1"), nullptr));
    EXPECT_TRUE(IsTwoLetterCode(Tbuf<8>("ab")));
    EXPECT_FALSE(IsTwoLetterCode(Tbuf<8>("a")));
    EXPECT_TRUE(IsSouthernAfricanCountryCode(Tbuf<8>("za")));
    EXPECT_FALSE(IsSouthernAfricanCountryCode(Tbuf<8>("ZZ")));
    // Two characters are not enough, both must be letters.
    EXPECT_FALSE(IsSouthernAfricanCountryCode(Tbuf<8>("A ")));
}

TEST(Regions, RoadWidths) {
    const TMapRegionContext europe = Map(nullptr);
    const TMapRegionContext other = Map(nullptr, TRect(-8000000, 4000000, -7900000, 4100000));
    const struct {
        // The four arguments of GetRoadWidth, then the width on a European map and on another one.
        // Classes 9 and 10 give 64 on both, whatever the other arguments in these rows. Form 4
        // gives 18 for class 0, but 14 and 12 for class 2, so form alone does not settle the
        // width.
        int32_t iClass, iForm, iFlag, iWide;
        int32_t iEurope, iOther;
    } cases[] = {
        {0, 0, 0, 0, 24, 24},  {1, 0, 1, 1, 14, 16},  {1, 2, 0, 0, 16, 12}, {3, 0, 1, 0, 7, 14},
        {5, 0, 0, 1, 11, 10},  {8, 0, 1, 0, 3, 4},    {9, 0, 0, 0, 64, 64}, {10, 2, 1, 1, 64, 64},
        {12, 0, 0, 1, 8, 8},   {3, 5, 0, 0, 18, 18},  {0, 4, 0, 0, 18, 18}, {2, 4, 0, 1, 14, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRoadWidth(c.iClass, c.iForm, c.iFlag, c.iWide, europe), c.iEurope) << c.iClass << "/" << c.iForm;
        EXPECT_EQ(GetRoadWidth(c.iClass, c.iForm, c.iFlag, c.iWide, other), c.iOther) << c.iClass << "/" << c.iForm;
    }
}

} // namespace

// The PXLR rating: the derived figures of the parameter set, the distance,
// bearing, road-class and form-of-way tables as a line is rated against an
// LR-point, and the rules of a candidate list (main and alternative places,
// the 1,500 window). Positions are on the Monaco map, whose distance
// function the ratings use.
#include <gtest/gtest.h>

#include "foundation/geometry/MapDistance.h"
#include "tests/traffic/TrafficTestSupport.h"
#include "traffic/location/PxlrCandidates.h"

namespace {

TEST(PxlrRating, DerivedFigures) {
    TPXLRDecoderParams params;
    params.Derive();
    EXPECT_EQ(params.iMaxAttributePoints, 1000);
    EXPECT_EQ(params.iDistanceFactor, 50);
    EXPECT_EQ(params.iAttributeFactor, 5);
    EXPECT_EQ(params.iMinAttributeRating, 2000);
    EXPECT_EQ(params.iMinTotalRating, 6000);
    EXPECT_EQ(params.iSimilarityWindow, 1500);
    // The conversions of the binary form.
    EXPECT_EQ(PxlrBearing(0), 5);
    EXPECT_EQ(PxlrBearing(1), 16);
    EXPECT_EQ(PxlrBearing(31), 354);
    EXPECT_EQ(PxlrDnp(0), 58);
    EXPECT_EQ(PxlrDnp(255), 15001);
    EXPECT_EQ(PxlrCoordinate(1), 1);
    EXPECT_EQ(PxlrCoordinate(-1), -1);
    EXPECT_EQ(PxlrCoordinate(0x7FFFFF), 17999996);  // (8,388,607 - 0.5) x 2.1457672...
}

TEST(PxlrRating, DistanceBearingClassAndForm) {
    test::TTrafficMonaco& monaco = test::TTrafficMonaco::Shared();
    ASSERT_TRUE(monaco.IsOpen());
    TPXLRDecoderParams params;
    params.Derive();
    params.iHighestClass = 5;
    CPXLRLineRating rating(params, monaco.Data());
    TLrPoint point;
    point.iLongitude = 742000;
    point.iLatitude = 4373500;
    point.iFrc = 3;
    point.iFow = 2;
    rating.SetPoint(point);
    // Distance: a point d metres north, found with the map's own distance.
    for (int32_t metres : {0, 1, 50, 100, 101}) {
        TPoint p(point.iLongitude, point.iLatitude);
        while (MapDistance(TPoint(point.iLongitude, point.iLatitude), p) < metres) ++p.y;
        int32_t d = 0;
        const int32_t r = rating.DistanceRating(p, d);
        EXPECT_EQ(d, metres);
        EXPECT_EQ(r, metres <= 100 ? KPxlrDistanceTable[metres] * 50 : -1) << metres;
    }
    EXPECT_EQ(KPxlrDistanceTable[100] * 50, 750);
    // Bearing: by 5.625 degree sectors of the difference.
    struct TBearing {
        int32_t iA, iB, iScore;
    };
    for (const TBearing& b : {TBearing{0, 0, 100}, TBearing{0, 5, 100}, TBearing{0, 6, 85}, TBearing{350, 10, 65},
                              TBearing{90, 270, 3}, TBearing{10, 190, 3}})
        EXPECT_EQ(BearingRating(b.iA, b.iB), b.iScore) << b.iA << " " << b.iB;
    // Road class against the point's class 3, within the window up to 5.
    struct TClass {
        int32_t iClass, iScore;
    };
    for (const TClass& c : {TClass{3, 200}, TClass{2, 100}, TClass{4, 100}, TClass{0, 50}, TClass{5, 50},
                            TClass{6, -1}, TClass{10, 10}}) {
        TLineRec line;
        line.iClass = uint8_t(c.iClass | (1 << 4));
        EXPECT_EQ(rating.FrcRating(line), c.iScore) << c.iClass;
    }
    // Form of way against the point's form 2 (form 1 of the map).
    struct TForm {
        int32_t iForm, iScore;
    };
    for (const TForm& f : {TForm{1, 200}, TForm{0, 10}, TForm{5, 100}, TForm{3, 10}, TForm{7, -1}}) {
        TLineRec line;
        line.iClass = uint8_t(3 | (f.iForm << 4));
        EXPECT_EQ(rating.FowRating(line), f.iScore) << f.iForm;
    }
}

TEST(PxlrRating, CandidateListPlaces) {
    const auto line = [](int32_t aRating, int32_t aTag) {
        TPxlrCandidateLine c;
        c.iRating = aRating;
        c.iLine.iFrom = aTag;
        return c;
    };
    const auto tags = [](const CPxlrCandidateList& aList) {
        std::vector<int32_t> out;
        for (int32_t k = 0; k < aList.Count(); ++k) out.push_back(aList.At(k).iLine.iFrom);
        return out;
    };
    {  // an alternative 1,600 below the best stays out, 1,500 below comes in
        CPxlrCandidateList list;
        list.Insert(line(9000, 1));
        list.Insert(line(7400, 2));
        EXPECT_EQ(tags(list), (std::vector<int32_t>{1}));
        list.Insert(line(7500, 3));
        EXPECT_EQ(tags(list), (std::vector<int32_t>{1, 3}));
        EXPECT_EQ(list.MainCount(), 1);
        EXPECT_EQ(list.AlternativeCount(), 1);
        // A better alternative takes the place.
        list.Insert(line(8000, 4));
        EXPECT_EQ(tags(list), (std::vector<int32_t>{1, 4}));
        // A new best: the old best becomes the alternative.
        list.Insert(line(9500, 5));
        EXPECT_EQ(tags(list), (std::vector<int32_t>{5, 1}));
        // A new best far above: the alternative leaves the window and goes.
        list.Insert(line(12000, 6));
        EXPECT_EQ(tags(list), (std::vector<int32_t>{6}));
        EXPECT_EQ(list.AlternativeCount(), 0);
    }
    {  // equal ratings: the newer goes first
        CPxlrCandidateList list;
        list.Insert(line(7000, 1));
        list.Insert(line(7000, 2));
        EXPECT_EQ(tags(list), (std::vector<int32_t>{2, 1}));
    }
    {  // without alternatives only the best stays
        CPxlrCandidateList list(1, 0, 1500);
        list.Insert(line(7000, 1));
        list.Insert(line(6900, 2));
        list.Insert(line(7100, 3));
        EXPECT_EQ(tags(list), (std::vector<int32_t>{3}));
    }
}

}  // namespace

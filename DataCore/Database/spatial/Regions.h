// Regions and driving side: which world region a point belongs to, on which
// side traffic drives, which two-letter codes are European, United States or
// southern-African codes, and how wide a road class is drawn. Everything is
// answered from fixed boxes and border polygons in map units (1/100,000
// degree, x = longitude, y = latitude); a box holds a point when
// west <= x < east and south <= y < north.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class Tdes;

// Region codes.
enum ERegion : int32_t {
    ERegionOther, ERegionBritishIsles, ERegionUsa, ERegionCanada, ERegionMexico, ERegionSouthAmerica,
    ERegionAustralia, ERegionNewZealand, ERegionSouthEastAsia, ERegionTaiwan, ERegionSouthernAfrica,
    ERegionChina
};

// What the tests need of the open map: its country code (none: every code
// test matches), the bounding rectangle of its node index and its features.
struct TMapRegionContext {
    const char* iCountryCode = nullptr;  // three letters, or null
    TRect iBounds;                       // left, top = x1, y1; right, bottom = x2, y2 (exclusive)
    uint32_t iFeatures = 0;
    TPoint Centre() const { return TPoint((iBounds.left + iBounds.right) / 2, (iBounds.top + iBounds.bottom) / 2); }
};

int32_t InBox(const TPoint& aPoint, int32_t aWest, int32_t aSouth, int32_t aEast, int32_t aNorth);

int32_t IsInAustralia(const TPoint& aPoint);
int32_t IsInNewZealand(const TPoint& aPoint);
int32_t IsInSouthernAfrica(const TPoint& aPoint);
int32_t IsInSouthAmerica(const TPoint& aPoint);
int32_t IsInNorthAmerica(const TPoint& aPoint);
int32_t IsInBritishIsles(const TPoint& aPoint);
int32_t IsInChina(const TPoint& aPoint, const TMapRegionContext& aMap);
int32_t IsInTaiwan(const TPoint& aPoint, const TMapRegionContext& aMap);
int32_t IsInIndia(const TPoint& aPoint, const TMapRegionContext& aMap);
int32_t IsInMorocco(const TPoint& aPoint, const TMapRegionContext& aMap);
int32_t IsInSouthEastAsia(const TPoint& aPoint, const TMapRegionContext& aMap);
int32_t IsInUsa(const TPoint& aPoint);
int32_t IsInCanada(const TPoint& aPoint);
int32_t IsInMexico(const TPoint& aPoint);
int32_t IsLeftHandTraffic(const TPoint& aPoint, const TMapRegionContext& aMap);
int32_t IsInNorthAmericaAustraliaOrTaiwan(const TPoint& aPoint, const TMapRegionContext& aMap);
int32_t GetRegionOfPoint(const TPoint& aPoint, const TMapRegionContext& aMap);

// North of the United States / Canada and United States / Mexico borders.
int32_t IsNorthOfCanadaBorder(const TPoint& aPoint);
int32_t IsNorthOfMexicoBorder(const TPoint& aPoint);

// Map tests on the map's centre.
int32_t IsEuropeMap(const TMapRegionContext& aMap);
int32_t IsEuropeOrTaiwanMap(const TMapRegionContext& aMap);

// Country codes.
int32_t IsLeftHandTrafficCountry(const Tdes& aCode);
int32_t IsEuropeanCountryCode(const Tdes& aText, const TMapRegionContext& aMap);
// aLanguageCode: the three-letter code of the map language, or null.
int32_t IsUsStateCode(const Tdes& aText, const char* aLanguageCode);
int32_t IsTwoLetterCode(const Tdes& aText);
int32_t IsSouthernAfricanCountryCode(const Tdes& aText);

int32_t GetRoadWidth(int32_t aRoadClass, int32_t aFormOfWay, int32_t aFlagBit, int32_t aWide,
                     const TMapRegionContext& aMap);

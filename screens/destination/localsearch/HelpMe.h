// What the help-me menu works out: the help kinds and their categories,
// the national emergency number of a region and country, the roadside
// assistance region of a position or of the open map, the search order of
// a help page and of the user manual, the nearest point of interest of a
// help kind within a radius, and the file name rule of the itinerary.
#pragma once
#include <cstdint>
#include <functional>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "poi/PoiCallback.h"

class CPoiCategories;
class CPoiSets;

namespace helpme {

constexpr int32_t KKindCount = 12;
constexpr int32_t KNoRegion = 251;
constexpr int32_t KCarRadius = 125000;
constexpr int32_t KWalkRadius = 40000;

// A help kind (1 to 12): its category id (-1 none), its kind text and menu text names.
struct THelpKind {
    int32_t iCategory;
    const char* iKindText;
    const char* iMenuText;
};
const THelpKind& HelpKind(int32_t aKind);
// Kind 12 (fire stations): 7392 when the categories hold it, else the user
// category of the POI file "fire_stations", else -1.
int32_t CategoryOfKind(int32_t aKind, const CPoiCategories* aCategories, const CPoiSets* aSets);

// The emergency number: "112" without a location; else by the map region
// of the location and the country's ISO alpha-3 code.
void EmergencyNumber(bool aHasLocation, int32_t aRegion, const Tdes& aCountry, Tdes& aOut);

// The roadside-assistance region of a position inside the fixed Australian
// boxes (24 to 30), else 0.
int32_t AustralianRegionOfPoint(const TPoint& aPoint);
// The region of an open map whose rectangle lies wholly inside one of the
// fixed boxes (15, 12, 28, 31), else KNoRegion.
int32_t RegionOfMapRect(const TRect& aRect);

// The help page of a folder kind: "index_<code>" tried as ".htt" then
// ".html", the code cut before its first '-' (or emptied) and tried again,
// then "index". aExists says whether a name exists in folders of the kind
// (filling the found path). False when nothing is found.
using TFileExists = std::function<bool(int32_t aKind, const Tdes& aName, Tdes& aPath)>;
bool FindHelpPage(int32_t aKind, const Tdes& aLanguageCode, const TFileExists& aExists, Tdes& aPath);
// The user manual: "manual_<code>.mnl", the code cut before its first '-'
// when missing ("en" for an empty code).
bool FindManual(const Tdes& aLanguageCode, const TFileExists& aExists, Tdes& aPath);

// Every character of code 32 or less and every one of \ / & . , ? * " ; :
// > < % ^ = becomes an underscore.
void SanitiseFileName(Tdes& aText);

// The nearest point of a category: stops at the first point within the
// radius of the centre (0 at the centre, 1 for radius 0).
class CFindSomePoi : public CPOICallback {
public:
    CFindSomePoi(const TPoint& aCentre, int32_t aRadius) : iCentre(aCentre), iRadius(aRadius) {}
    int32_t OnPoi(int32_t aCategory, int32_t aX, int32_t aY, const Tdes& aName, int32_t aValue,
                  int32_t aSecondValue) override;
    bool SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) override;
    int32_t CentreX() const override { return iCentre.x; }
    int32_t CentreY() const override { return iCentre.y; }
    int32_t Found() const { return iFound; }
    const TPoint& FoundPoint() const { return iFoundPoint; }
    const Tdes& FoundName() const { return iFoundName; }

private:
    TPoint iCentre;
    int32_t iRadius;
    int32_t iFound = -1;
    TPoint iFoundPoint;
    Tbuf<256> iFoundName;
};

// The nearest point of the category to aCentre within aRadius, over every
// point of the map's sets: its name and point; false when none.
bool NearestPoiOfCategory(CPoiSets& aSets, CPoiCategories& aCategories, int32_t aCategoryId, const TPoint& aCentre,
                          int32_t aRadius, Tdes& aName, TPoint& aPoint);

}  // namespace helpme

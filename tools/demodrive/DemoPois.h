// Drawn points of interest for the demonstration drive and the tests: a
// list of points (position, category, camera type) behind the interfaces the
// tracker's warner reads, until the map carries its own point-of-interest
// database. A point with a camera type belongs to the road-bound category of
// safety cameras; the others to the category their number names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"
#include "tracking/PoiServices.h"

namespace demodrive {

// The category of safety cameras (road-bound).
constexpr int32_t KCameraCategory = 1000;
// A category without a number of its own on the command line.
constexpr int32_t KDefaultCategory = 7311;

struct TDrawnPoi {
    TPoint iPoint;
    int32_t iCategory = KDefaultCategory;
    int32_t iCameraType = 0;  // 0: not a camera
    std::string iName;
};

class CDrawnPoiSet;

// Searches the drawn points of one category around a centre.
class CDrawnPoiSource : public MPoiDataSource {
public:
    explicit CDrawnPoiSource(CDrawnPoiSet& aSet) : iSet(aSet) {}
    void SetRadius(int32_t aMetres, int32_t) override { iRadius = aMetres; }
    void SetLimit(int32_t aCount) override { iLimit = aCount; }
    void SetCategory(int32_t aIndex) override { iCategory = aIndex; }
    void SetContext(CRouteBase* aRoute, int32_t, int32_t aValue, int32_t) override {
        iRoute = aRoute;
        iRemaining = aValue;
    }
    void SetCentre(int32_t aX, int32_t aY) override { iCentre = TPoint(aX, aY); }
    int32_t Search(int32_t aStep) override;
    int32_t IsBusy() override { return 0; }
    int32_t ResultCount() override { return int32_t(iResults.size()); }
    int32_t GetResult(int32_t aIndex, TPoiSearchResult& aOut) override;
    int32_t Searches() const { return iSearches; }

private:
    CDrawnPoiSet& iSet;
    int32_t iRadius = 5000;
    int32_t iLimit = 25;
    int32_t iCategory = -1;
    CRouteBase* iRoute = nullptr;
    int32_t iRemaining = -1;
    TPoint iCentre;
    std::vector<TPoiSearchResult> iResults;
    int32_t iSearches = 0;
};

// The categories, the data source and the warning settings of the drawn
// points. Categories have every warning on and sound the built-in alert;
// camera type 2 warns only when speeding.
class CDrawnPoiSet : public MPoiCategoryTable, public MPoiWarnerEnvironment {
public:
    CDrawnPoiSet() = default;
    void Add(const TDrawnPoi& aPoi);
    const std::vector<TDrawnPoi>& Points() const { return iPoints; }
    // The category entry of an identifier (made by Add), null when none.
    TPoiCategory* Category(int32_t aId);
    TPoiCategorySettings& Settings(int32_t aId) { return iSettings[size_t(FindById(aId))]; }
    // Camera type 2 warns only when speeding.
    TCameraTypeSettings& CameraType(int32_t aType);
    void SetSchoolZone(int32_t aOn, int32_t aClockState, int32_t aSeconds) {
        iSchoolZone = aOn;
        iClockState = aClockState;
        iSeconds = aSeconds;
    }
    void SetSuspended(int32_t aOn) { iSuspended = aOn; }
    int32_t SearchCount() const { return iSearchCount; }

    // ---- MPoiCategoryTable
    int32_t Count() override { return int32_t(iCategories.size()); }
    TPoiCategory& Entry(int32_t aIndex) override { return iCategories[size_t(aIndex)]; }
    int32_t FindById(int32_t aId) override;
    int32_t IsSuspended() override { return iSuspended; }
    int32_t FindUserCategoryForFile(const char* aFileName, int32_t& aId) override;

    // ---- MPoiWarnerEnvironment
    MPoiCategoryTable* PoiCategories() override { return iCategories.empty() ? nullptr : this; }
    const void* PoiSets() override { return iCategories.empty() ? nullptr : this; }
    MPoiDataSource* CreatePoiDataSource(MPoiCategoryTable& aCategories) override;
    int32_t IsSchoolZoneOn() override { return iSchoolZone; }
    int32_t TimeOfDay(int32_t& aSeconds) override {
        aSeconds = iSeconds;
        return iClockState;
    }
    int32_t CategorySettings(int32_t aCategoryId, TPoiCategorySettings& aOut) override;
    int32_t CameraTypeSettings(int32_t aType, TCameraTypeSettings& aOut) override;
    int32_t PoiTypeSoundFile(int32_t, Tdes& aOut) override;

private:
    friend class CDrawnPoiSource;
    std::vector<TDrawnPoi> iPoints;
    std::vector<TPoiCategory> iCategories;
    std::vector<TPoiCategorySettings> iSettings;
    std::vector<std::pair<int32_t, TCameraTypeSettings>> iCameraTypes;
    int32_t iSchoolZone = 0;
    int32_t iClockState = 5;
    int32_t iSeconds = 43200;
    int32_t iSuspended = 0;
    int32_t iSearchCount = 0;
};

}  // namespace demodrive

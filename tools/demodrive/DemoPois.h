// The points of interest a demonstration drive warns of: the map's own
// categories with their points read from the map's point-of-interest
// database, and drawn points (position, category, camera type), all behind
// the categories' warning source that the tracker's warner reads. A drawn
// point with a camera type belongs to the road-bound category of speed
// cameras; the others to the category their number names: the map's
// category of that number (whose warning it switches on) or a category of
// its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"
#include "tracking/PoiServices.h"

class CPoiCategories;
class CPoiSets;

namespace demodrive {

// The category of speed cameras (road-bound), as the map's database numbers it.
constexpr int32_t KCameraCategory = 9150;
// A category without a number of its own on the command line.
constexpr int32_t KDefaultCategory = 7311;

struct TDrawnPoi {
    TPoint iPoint;
    int32_t iCategory = KDefaultCategory;
    int32_t iCameraType = 0;  // 0: not a camera
    int32_t iSpeedLimit = 0;  // a camera's limit in km/h, 0 none
    std::string iName;
};

// The categories and points, and the warning settings the dispatcher reads:
// the warnings of the categories with drawn points are on and sound the
// built-in alert; camera type 2 warns only when speeding. The warnings are
// this set's copies of the map's: changing them leaves the map's alone.
class CDrawnPoiSet : public MPoiWarningSource, public MPoiWarnerEnvironment {
public:
    CDrawnPoiSet();
    ~CDrawnPoiSet() override;
    // Opens the map's point-of-interest database in aMapFolder (with or
    // without a trailing separator): 0; KErrNotFound when the map has no
    // database; KErrCorrupt when it is refused (aWhy says why); KErrNoMemory.
    // On an error the set holds no map categories; the drawn points stay usable.
    int32_t OpenMap(const std::string& aMapFolder, std::string& aWhy);
    // Switches the warning of the map's category aName (its name, any case,
    // or its number) on: false when the map has no such category.
    bool WarnOfMapCategory(const std::string& aName);
    void Add(const TDrawnPoi& aPoi);
    const std::vector<TDrawnPoi>& Points() const { return iPoints; }
    // The warning of a category, null when none.
    TPoiWarning* Category(int32_t aId);
    // Camera type 2 warns only when speeding.
    TCameraTypeSettings& CameraType(int32_t aType);
    void SetSchoolZone(int32_t aOn, int32_t aClockState, int32_t aSeconds) {
        iSchoolZone = aOn;
        iClockState = aClockState;
        iSeconds = aSeconds;
    }
    void SetSuspended(int32_t aOn) { iSuspended = aOn; }
    // The searches made for points so far.
    int32_t SearchCount() const { return iSearchCount; }
    bool HasCategories() const { return !iCategories.empty(); }

    // ---- MPoiWarningSource
    int32_t WarningCategoryCount() override;
    bool GetWarning(int32_t aIndex, TPoiWarning& aOut) override;
    void SetWatched(int32_t aIndex, int32_t aFlag) override;
    int32_t WarningsSuspended() override { return iSuspended; }
    int32_t PointsNear(int32_t aIndex, const TPoint& aCentre, int32_t aRadius, TPoiWarningPoint* aOut,
                       int32_t aMax) override;

    // ---- MPoiWarnerEnvironment
    MPoiWarningSource* PoiWarnings() override { return HasCategories() ? this : nullptr; }
    int32_t CameraTypeOf(const TPoiWarningPoint& aPoint) override;
    void SetRoadBoundWarnings(int32_t aOn) override;
    int32_t IsSchoolZoneOn() override { return iSchoolZone; }
    int32_t TimeOfDay(int32_t& aSeconds) override {
        aSeconds = iSeconds;
        return iClockState;
    }
    int32_t CameraTypeSettings(int32_t aType, TCameraTypeSettings& aOut) override;

private:
    int32_t Find(int32_t aId) const;
    struct TEntry {
        TPoiWarning iWarning;
        int32_t iMapIndex = -1;  // the map's category, -1 drawn only
    };
    // Drawn points take their places in a set of their own, after any of the map's.
    static constexpr uint32_t KDrawnPlace = 0x7F000000;
    std::unique_ptr<CPoiSets> iSets;
    std::unique_ptr<CPoiCategories> iMapCategories;
    std::vector<TDrawnPoi> iPoints;
    std::vector<TEntry> iCategories;
    std::vector<std::pair<int32_t, TCameraTypeSettings>> iCameraTypes;
    int32_t iSchoolZone = 0;
    int32_t iClockState = 5;
    int32_t iSeconds = 43200;
    int32_t iSuspended = 0;
    int32_t iSearchCount = 0;
};

}  // namespace demodrive

// What the point-of-interest warner and its dispatcher read of the points of
// interest: the categories (with their warning fields), a data source that
// searches the point-of-interest sets around a centre or along the route,
// and the warning settings of each category and camera type (which sound,
// warn once, only when speeding). The environment provides them over the
// map's point-of-interest database and the user's files; tools and tests
// provide drawn records through the same interfaces.
#pragma once
#include <cstdint>

class CRouteBase;
class Tdes;

// A category as the warner reads it.
struct TPoiCategory {
    int32_t iId = 0;
    int32_t iWarningDistance = 0;  // metres, 0: the default
    int32_t iRoadBound = 0;        // candidates lie along the road (safety cameras)
    int32_t iRouteMode = 0;        // searched ahead along the planned route
    int32_t iWarningOn = 0;
    int32_t iSeconds = 0;          // set to 15 when 0 by SetAllEnabled
    int32_t iNoFollowUp = 0;       // no search for the next point beyond the nearest
    int32_t iRoadBoundValue = 0;
};

class MPoiCategoryTable {
public:
    virtual ~MPoiCategoryTable() = default;
    virtual int32_t Count() = 0;
    virtual TPoiCategory& Entry(int32_t aIndex) = 0;
    virtual int32_t FindById(int32_t aId) = 0;  // index, -1 none
    // The user's suspension of every warning.
    virtual int32_t IsSuspended() = 0;
    // Whether a user category matches a point-of-interest file of that name.
    virtual int32_t FindUserCategoryForFile(const char* aFileName, int32_t& aId) = 0;
};

// A category's warning distance: its own, else 5,000 m road-bound and
// 2,500 m for others.
int32_t PoiWarningDistance(const TPoiCategory& aCategory);

// One result of a search.
struct TPoiSearchResult {
    int32_t iKind = 0;
    int32_t iRouteDistance = -1;  // remaining route metres at the point (along-route searches)
    int32_t iX = 0;
    int32_t iY = 0;
    char iName[64] = {};
    int32_t iId = -1;             // the point's identifier
    int32_t iLink = 0;
    int32_t iType = -1;           // point-of-interest type (its recorded sound)
    int32_t iCameraType = 0;      // 0 and -1: not a camera of a known type
};

// Searches one category's points of interest. Results come nearest first.
class MPoiDataSource {
public:
    virtual ~MPoiDataSource() = default;
    virtual void SetRadius(int32_t aMetres, int32_t aDefault) = 0;
    virtual void SetLimit(int32_t aCount) = 0;
    virtual void SetCategory(int32_t aIndex) = 0;
    // Along a route (aRoute null: around the centre), with the remaining
    // route distance of the vehicle (aValue).
    virtual void SetContext(CRouteBase* aRoute, int32_t aMode, int32_t aValue, int32_t aKind) = 0;
    virtual void SetCentre(int32_t aX, int32_t aY) = 0;
    // One step: 1 while the search is not finished.
    virtual int32_t Search(int32_t aStep) = 0;
    virtual int32_t IsBusy() = 0;
    virtual int32_t ResultCount() = 0;
    virtual int32_t GetResult(int32_t aIndex, TPoiSearchResult& aOut) = 0;  // 1, or 0 outside the results
};

// The dispatcher's settings of a category and of a camera type.
struct TPoiCategorySettings {
    int32_t iWarnEnabled = 0;
    int32_t iWarnOnce = 0;
    int32_t iSoundKind = 2;  // 0, 1, 3 built-in alert (as 2); 4 the type's sound; 5 own file
    int32_t iSoundId = 0;
    char iSoundFile[256] = {};
};

struct TCameraTypeSettings {
    int32_t iSoundKind = 2;
    int32_t iSoundId = 0;
    int32_t iSoundIndex = 0;  // the built-in alert of the type
    char iText[256] = {};
    int32_t iEnabled = 1;
    int32_t iSpeedingOnly = 0;
};

// The warner's environment.
class MPoiWarnerEnvironment {
public:
    virtual ~MPoiWarnerEnvironment() = default;
    // The current map's categories and sets (null without them); a change
    // of either reloads the warner.
    virtual MPoiCategoryTable* PoiCategories() = 0;
    virtual const void* PoiSets() = 0;
    // A data source over the categories and sets (the caller owns it), or null.
    virtual MPoiDataSource* CreatePoiDataSource(MPoiCategoryTable& aCategories) = 0;
    // The follow-up search of the computer voice: the voice and settings word 38.
    virtual int32_t IsComputerVoiceSelected() { return 0; }
    virtual int32_t FollowUpSearchSetting() { return 0; }
    // The school-zone rule and the clock: the clock state (5 or 6: valid)
    // with the seconds of the day.
    virtual int32_t IsSchoolZoneOn() { return 0; }
    virtual int32_t TimeOfDay(int32_t& aSeconds) {
        aSeconds = 0;
        return 0;
    }
    // The dispatcher's settings: 1 with them, 0 unknown.
    virtual int32_t CategorySettings(int32_t aCategoryId, TPoiCategorySettings& aOut) = 0;
    virtual int32_t CameraTypeSettings(int32_t aType, TCameraTypeSettings& aOut) = 0;
    // The recorded sound file of a point-of-interest type (empty when none).
    virtual int32_t PoiTypeSoundFile(int32_t aType, Tdes& aOut) = 0;
};

// What the point-of-interest warner and its dispatcher read of the points of
// interest: the categories' warnings and the points of a watched category
// around the vehicle (MPoiWarningSource, which the open map's categories
// provide), the search the warner runs over them, and the warning settings
// of each category and camera type (which sound, warn once, only when
// speeding). Tools and tests hand drawn points through the same interfaces.
#pragma once
#include <cstdint>

#include "poi/PoiWarnings.h"

class Tdes;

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
    int32_t iSpeedLimit = 0;      // a camera's limit in km/h, 0 none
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
    // The open map's categories with their warnings and points (null
    // without them); another source reloads the warner.
    virtual MPoiWarningSource* PoiWarnings() = 0;
    // The camera type of a point of a road-bound category (0: none known).
    virtual int32_t CameraTypeOf(const TPoiWarningPoint&) { return 0; }
    // Whether a user category was made from a point file of that name: its id.
    virtual int32_t UserCategoryForFile(const char*, int32_t& aId) {
        aId = -1;
        return 0;
    }
    // Switches the warning of every road-bound category (a seconds value of
    // 15 where it had none).
    virtual void SetRoadBoundWarnings(int32_t) {}
    // Shows the road-bound categories on the map (1), or leaves them as
    // they were before (0).
    virtual void SetRoadBoundDisplay(int32_t) {}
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
    // The dispatcher's settings: 1 with them, 0 unknown. A category's are
    // those of its warning (on, sound kind, sound, text) unless an
    // environment keeps its own; without a camera-type table no type is known.
    virtual int32_t CategorySettings(int32_t aCategoryId, TPoiCategorySettings& aOut);
    virtual int32_t CameraTypeSettings(int32_t, TCameraTypeSettings& aOut) {
        aOut = TCameraTypeSettings();
        return 0;
    }
    // The recorded sound file of a point-of-interest type (0: none).
    virtual int32_t PoiTypeSoundFile(int32_t, Tdes&) { return 0; }
};

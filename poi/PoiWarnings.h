// What the position warner reads of the point-of-interest categories and
// their points: the warning of each category (the warner's own fields
// among them), the flag it sets on the categories it watches, and the
// points of a watched category around the vehicle. The environment hands
// it out with the open map (null without one); it depends on nothing but
// the foundation, so that the tracker may include it.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

// A category's warning as the categories keep it.
struct TPoiWarning {
    int32_t iCategoryId = 0;
    int32_t iOn = 0;          // the user asked for warnings of this category
    int32_t iDistance = 0;    // metres; 0: the default (PoiWarningDistance)
    int32_t iEffectiveDistance = 2500;  // metres: the distance or its default
    int32_t iValue = 15;      // seconds (the time value of the warning)
    int32_t iSound = 0;       // sound id
    int32_t iFlag = 1;        // the warning flag word stored with the warning
    int32_t iKind = 2;        // sound kind: 2 a built-in sound, else a recorded file
    Tbuf<132> iText;          // the sound's name or text
    int32_t iRoadBound = 0;   // shared warning: the points lie on roads (cameras)
    int32_t iSafetyCamera = 0;
    int32_t iRouteMode = 0;   // warn only for points along the route
    int32_t iNoFollowUp = 0;  // no search for a following point after a warning
    int32_t iRoadBoundValue = 0;
    int32_t iWatched = 0;     // the warner's flag (the entry's last word)
};

// One point of a watched category.
struct TPoiWarningPoint {
    TPoint iPosition;
    int32_t iCategoryIndex = -1;
    int32_t iDistance = 0;    // metres from the centre asked about
    int32_t iClass = 0;       // a camera's speed limit in km/h, else 0
    uint32_t iPlace = 0;      // the point's place in its set (stable while the map is open)
    Tbuf<128> iName;          // its name, without the phone
};

class MPoiWarningSource {
public:
    virtual ~MPoiWarningSource() = default;
    virtual int32_t WarningCategoryCount() = 0;
    // False for an index out of range.
    virtual bool GetWarning(int32_t aIndex, TPoiWarning& aOut) = 0;
    // The warner's flag of category aIndex (what it watches).
    virtual void SetWatched(int32_t aIndex, int32_t aFlag) = 0;
    // While set, no category warns (the global suspension).
    virtual int32_t WarningsSuspended() = 0;
    // The points of category aIndex within aRadius metres of aCentre,
    // nearest first (equal distances in file order), at most aMax of them
    // into aOut: their number.
    virtual int32_t PointsNear(int32_t aIndex, const TPoint& aCentre, int32_t aRadius, TPoiWarningPoint* aOut,
                               int32_t aMax) = 0;
};

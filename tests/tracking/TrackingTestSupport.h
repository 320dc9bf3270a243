// What the tracking tests share: fixes made on the spot on a virtual clock,
// and a tracker over a drawn or compiled map.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/active/Active.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/MapDistance.h"
#include "positioning/GpsFix.h"
#include "tests/support/Harness.h"
#include "tools/tracegen/ToolTracker.h"
#include "tracking/GpsTracker.h"

namespace tracktest {

// A text of the map (two-byte or not) in UTF-8.
inline std::string Utf8(const Tdes& aText) {
    if (aText.Length() == 0) return std::string();
    std::string buffer(size_t(aText.Length()) * 4 + 4, '\0');
    return aText.ToUtf8(&buffer[0], int32_t(buffer.size())) ? std::string(buffer.c_str()) : std::string();
}

// A good fix at a map point (1/100,000 degree), received now.
inline TGpsFix MakeFix(const TPoint& aPoint, int32_t aSpeedKmh, int32_t aHeadingCentidegrees, int32_t aSecond,
                       double aHdop = 1.0) {
    TGpsFix fix;
    fix.Clear();
    fix.iLongitude = DegE5ToNmea(aPoint.x);
    fix.iLatitude = DegE5ToNmea(aPoint.y);
    fix.iSpeedKmh = aSpeedKmh;
    fix.iSpeedMs = aSpeedKmh / 3.6;
    fix.iHeading = aHeadingCentidegrees;
    fix.iDateTime.Set(2026, 0, 1, 10 + aSecond / 3600, aSecond / 60 % 60, aSecond % 60);
    fix.iReceiveTime = TickCountMs();
    fix.iHdop = aHdop;
    fix.iPositionValid = 1;
    fix.iFixState = 2;
    fix.iFixMode = 3;
    fix.iFixFlags = KFixPosition | KFixSpeed | KFixHeading | KFixTime;
    return fix;
}

// A point aMetres east (and aNorth metres north) of aFrom.
inline TPoint Offset(const TPoint& aFrom, double aEast, double aNorth) {
    const double cosLat = std::cos(aFrom.y / 100000.0 * 3.14159265358979 / 180.0);
    return TPoint(aFrom.x + int32_t(std::lround(aEast * 0.9 / cosLat)), aFrom.y + int32_t(std::lround(aNorth * 0.9)));
}

// A tracker over a map, on a virtual clock, fed one fix a second.
class TTrackerRig {
public:
    explicit TTrackerRig(MRoadMatcher* aMap) : iEnvironment(aMap) { iInit = iTracker.Init(&iEnvironment); }
    // The fix at second iSecond (then the clock moves one second on).
    int32_t Feed(const TPoint& aPoint, int32_t aSpeedKmh, int32_t aHeadingDegrees, double aHdop = 1.0) {
        const TGpsFix fix = MakeFix(aPoint, aSpeedKmh, aHeadingDegrees * 100, iSecond, aHdop);
        const int32_t r = iTracker.OnFix(fix);
        ++iSecond;
        iClock->Advance(1000);
        return r;
    }
    // Drives along a straight line east (heading 90) from aFrom: aCount fixes.
    void DriveEast(const TPoint& aFrom, int32_t aSpeedKmh, int32_t aCount, double aStartMetres = 0) {
        for (int32_t i = 0; i < aCount; ++i)
            Feed(Offset(aFrom, aStartMetres + i * aSpeedKmh / 3.6, 0), aSpeedKmh, 90);
    }
    // Moves the clock back to the receive time of the last fix plus aMs.
    void ClockAfterLastFix(int64_t aMs) { iClock->Set(iTracker.Fix().iReceiveTime + aMs); }

    test::ScopedVirtualClock iClock{100000};
    tracegen::TToolTrackerEnvironment iEnvironment;
    CGpsTracker iTracker;
    int32_t iInit = -1;
    int32_t iSecond = 0;
};

}  // namespace tracktest

#include "traffic/store/InterestArea.h"

#include "device/units/UnitConversion.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/Tdes.h"
#include "traffic/store/TrafficServices.h"

CTrafficInterestAreaUpdateStrategy::CTrafficInterestAreaUpdateStrategy(const TRect& aMapRect,
                                                                       MTrafficVehicle* aVehicle)
    : iVehicle(aVehicle) {
    if (!aMapRect.IsEmpty() && AreaKm2(aMapRect) < KSmallMapKm2) {
        iCurrentArea = iRequestArea = aMapRect;
        iFixedArea = 1;
        return;
    }
    Recompute();
}

int32_t CTrafficInterestAreaUpdateStrategy::AreaKm2(const TRect& aRect) {
    const int32_t middle = aRect.left + (aRect.right - aRect.left) / 2;
    const int32_t top = MapDistance(aRect.left, aRect.top, aRect.right, aRect.top);
    const int32_t bottom = MapDistance(aRect.left, aRect.bottom, aRect.right, aRect.bottom);
    const int32_t height = MapDistance(middle, aRect.top, middle, aRect.bottom);
    return (height / 1000) * ((top / 1000 + bottom / 1000) / 2);
}

int32_t CTrafficInterestAreaUpdateStrategy::Snap(int32_t aCoordinate) {
    // The remainder takes the coordinate's sign, so a point west or south of
    // (0, 0) rounds to the nearer grid line as one east or north does.
    const int32_t d = aCoordinate % KGridCell;
    int32_t snapped = aCoordinate - d;
    if (d > KGridCell / 2) snapped += KGridCell;
    if (d < -KGridCell / 2) snapped -= KGridCell;
    return snapped;
}

int32_t CTrafficInterestAreaUpdateStrategy::CurrentPosition(TPoint& aOut) {
    if (!iVehicle) return 0;
    if (iHasFixedPosition) {
        aOut = iFixedPosition;
        return 1;
    }
    iVehicle->Position(aOut);
    return 1;
}

int32_t CTrafficInterestAreaUpdateStrategy::NeedsUpdate() {
    if (iFixedArea || !iVehicle) return 0;
    TPoint p;
    if (!CurrentPosition(p) || (p.x == 0 && p.y == 0)) return 0;
    return iCurrentArea.IsEmpty() || !iCurrentArea.Contains(p) ? 1 : 0;
}

void CTrafficInterestAreaUpdateStrategy::Recompute() {
    if (iFixedArea) return;
    TPoint p;
    if (!CurrentPosition(p) || (p.x == 0 && p.y == 0)) {
        iCurrentArea = iRequestArea = TRect();
        return;
    }
    BoundingBoxAround(iCurrentArea, p, KCurrentBoxMetres);
    const TPoint snapped(Snap(p.x), Snap(p.y));
    BoundingBoxAround(iRequestArea, snapped, KRequestBoxMetres);
}

int32_t NormaliseVector(TPoint& aVector) { return aVector.SetUnitVector(aVector.x, aVector.y); }

TPoint& InterpolatePoints(TPoint& aOut, const TPoint& aP, int32_t aA, const TPoint& aQ, int32_t aB) {
    aOut.x = int32_t((int64_t(aA) * aP.x + int64_t(aB) * aQ.x) >> 15);
    aOut.y = int32_t((int64_t(aA) * aP.y + int64_t(aB) * aQ.y) >> 15);
    return aOut;
}

void FormatClockTime(Tdes& aOut, int32_t aSeconds, int32_t aStyle) {
    char text[KTimeTextSize];
    TimeOfDayText(text, aSeconds, aStyle);
    aOut.CopyZ(text);
}

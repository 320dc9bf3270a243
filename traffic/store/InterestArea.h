// Where the online traffic and road-condition sources ask for data: the
// interest-area strategies decide the area to request and when the vehicle
// has moved far enough to ask again. A map small enough is asked for whole;
// a large one in a 180 km box around the vehicle's position snapped to a
// 72,000-unit grid, renewed when the vehicle leaves the 80 km box around
// where it last asked. Also the small vector and clock helpers every
// traffic display shares.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class MTrafficVehicle;
class Tdes;

class MTrafficAreaStrategy {
public:
    virtual ~MTrafficAreaStrategy() = default;
    virtual int32_t HasArea() = 0;
    virtual void GetArea(TRect& aOut) = 0;
    virtual int32_t NeedsUpdate() = 0;
    virtual void Recompute() = 0;
};

// Data without an area: always "has an area", the empty rectangle.
class CEmptyTrafficAreaStrategy : public MTrafficAreaStrategy {
public:
    int32_t HasArea() override { return 1; }
    void GetArea(TRect& aOut) override { aOut = TRect(); }
    int32_t NeedsUpdate() override { return 0; }
    void Recompute() override {}
};

class CTrafficInterestAreaUpdateStrategy : public MTrafficAreaStrategy {
public:
    static constexpr int32_t KSmallMapKm2 = 102400;
    static constexpr int32_t KGridCell = 72000;      // units: the 40 km box around (0, 0)
    static constexpr int32_t KCurrentBoxMetres = 80000;
    static constexpr int32_t KRequestBoxMetres = 180000;

    // The map's rectangle; the vehicle (may be null).
    CTrafficInterestAreaUpdateStrategy(const TRect& aMapRect, MTrafficVehicle* aVehicle);
    int32_t HasArea() override { return iRequestArea.IsEmpty() ? 0 : 1; }
    void GetArea(TRect& aOut) override { aOut = iRequestArea; }
    int32_t NeedsUpdate() override;
    void Recompute() override;
    // A position that stands in for the vehicle's.
    void SetFixedPosition(const TPoint& aPoint) {
        iFixedPosition = aPoint;
        iHasFixedPosition = 1;
    }
    int32_t IsFixed() const { return iFixedArea; }
    const TRect& CurrentArea() const { return iCurrentArea; }

    // The map area test: whole square kilometres of the rectangle.
    static int32_t AreaKm2(const TRect& aRect);
    // The nearest grid point of a coordinate (a cell of KGridCell units).
    static int32_t Snap(int32_t aCoordinate);

private:
    int32_t CurrentPosition(TPoint& aOut);

    TRect iCurrentArea;
    TRect iRequestArea;
    int32_t iFixedArea = 0;
    int32_t iHasFixedPosition = 0;
    TPoint iFixedPosition;
    MTrafficVehicle* iVehicle;
};

// A vector made a direction of length 32,768; its length. A zero vector
// becomes (32,768, 0) with length 0.
int32_t NormaliseVector(TPoint& aVector);
// ((a p + b q) >> 15) per axis, the weights in units of 1/32,768.
TPoint& InterpolatePoints(TPoint& aOut, const TPoint& aP, int32_t aA, const TPoint& aQ, int32_t aB);
// The clock or duration text of a time in seconds in the given style (1 and
// 2 the 12-hour clock, 12 with seconds, 13 and 14 durations).
void FormatClockTime(Tdes& aOut, int32_t aSeconds, int32_t aStyle);

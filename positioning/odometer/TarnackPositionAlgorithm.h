// The output fix of devices fed by the vehicle's odometer: GPS fixes pass
// through while GPS is good; when it fails, the vehicle is placed on the
// route followed (or, without a route, on the road the map matcher holds)
// where the last good fix was, and moved along it once a GPS epoch by the
// distance the odometer measured: route-placed fixes. An odometer that
// falls silent for more than 5 s is taken out of the sensor mask, so that
// the engine rebuilds the pipeline without it.
#pragma once
#include <cstdint>

#include "positioning/fusion/Algorithm.h"

class MGpsTrackerLink;

class TarnackPositionAlgo : public Algorithm {
public:
    explicit TarnackPositionAlgo(TPositioningData* aData);
    ~TarnackPositionAlgo() override;
    void Reset() override;
    int32_t Process() override;
    // When a silent odometer leaves the sensor mask.
    int64_t NextTimeRuleMs() const override;

    enum EMode : int32_t { EStart = 0, ERunning = 1, EIdle = 2 };
    enum EPlacement : int32_t { EOnRoute = 0, EOnMatchedRoad = 1, ENone = 2 };
    int32_t Mode() const { return iMode; }
    int32_t Placement() const { return iPlacement; }
    double Travelled() const { return iTravelled; }

    // The point aMetres along the route from node aIndex (negative: back
    // over earlier lines), as a point and heading in degrees; the heading
    // within 7 m of a line's end is the mean with the next line's. 0 when
    // the route runs out.
    static int32_t PointAlongRoute(MGpsTrackerLink& aTracker, MRoadMatcher& aMap, int32_t aIndex, int32_t aMetres,
                                   TPoint& aPoint, double& aHeading);

private:
    bool TimedOut();
    bool RoutePlacementPossible() const;
    void PlaceOnRoute();
    void Publish(int32_t aLongitude, int32_t aLatitude, int32_t aHeading);

    double iTravelled = 0;
    double iIncrement = 0;
    double iCarry = 0;
    double iSpeed = 0;
    double iPreviousGpsTime = 0, iGpsCursor = 0;
    double iDistanceMark = 0, iDistanceCursor = 0;
    int32_t iMode = EIdle;
    int32_t iPlacement = ENone;
    int32_t iRouteIndex = 0;
    int32_t iRouteOffset = 0;
    int64_t iLastDistanceArrival = 0;  // the clock when the odometer last delivered
    double iTimeoutCursor = 0;
    double iReversed = 0;
    int32_t iKeptLongitude = 0, iKeptLatitude = 0, iKeptHeading = 0;
};

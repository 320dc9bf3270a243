/*
 * Turns each new GPS sample into one output fix, either the input fix passed through or a point
 * reckoned from odometer distance. An accepted sample arms EStart, so the first rejected one after
 * it starts the reckoning from the epoch before, provided the odometer is calibrated. On the route
 * each position is computed anew from a fixed anchor plus the total travelled; on a matched road a
 * cursor held by the tracker advances by whole metres. When reckoning cannot go on the mode falls
 * to EIdle, which only an accepted GPS sample ends.
 */
#include "positioning/odometer/TarnackPositionAlgorithm.h"

#include <cmath>
#include <vector>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/MapDistance.h"
#include "positioning/GpsTrackerLink.h"
#include "positioning/PositioningLog.h"

namespace {

constexpr int64_t KDistanceTimeoutMs = 5000;
constexpr uint32_t KRemoteDistanceBit = 0x200;
constexpr int32_t KShapeCapacity = 2048;

// The shape of the route line from node aIndex to the next one.
bool RouteLineShape(MGpsTrackerLink& aTracker, MRoadMatcher& aMap, int32_t aIndex, std::vector<TPoint>& aShape,
                    int32_t& aLength) {
    int32_t fromId = 0, fromMetres = 0, toId = 0, toMetres = 0;
    if (!aTracker.PlacementRouteNode(aIndex, fromId, fromMetres) || !aTracker.PlacementRouteNode(aIndex + 1, toId, toMetres))
        return false;
    // The length comes from the route's running metres, not from the geometry of the shape.
    aLength = toMetres - fromMetres;
    TNodeRec from, to;
    if (!aMap.ReadNode(fromId, &from) || !aMap.ReadNode(toId, &to)) return false;
    aShape.resize(KShapeCapacity);
    const int32_t count = aMap.MatchLineShape(from, to, aShape.data(), KShapeCapacity);
    if (count < 2) {
        // Joined otherwise than by one map line: the straight way.
        aShape.assign({TPoint(from.iX, from.iY), TPoint(to.iX, to.iY)});
    } else {
        aShape.resize(size_t(count));
    }
    return true;
}

// Degrees clockwise from north from a to b (points in 1/100,000 degree).
double Bearing(const TPoint& aA, const TPoint& aB) {
    const double latitude = aA.y / 100000.0 * 3.14159265358979 / 180;
    // A degree of longitude shrinks with latitude: at 60 degrees north, 100 units of x count as 50
    // to the east, so with 50 to the north the bearing is 45.
    const double east = (aB.x - aA.x) * std::cos(latitude), north = aB.y - aA.y;
    double degrees = std::atan2(east, north) * 180 / 3.14159265358979;
    if (degrees < 0) degrees += 360;
    return degrees;
}

// The point aMetres along the shape and the direction of its segment there.
void AlongShape(const std::vector<TPoint>& aShape, int32_t aMetres, TPoint& aPoint, double& aDirection) {
    TPoint start, end;
    PointAlongPolyline(aPoint, aShape.data(), int32_t(aShape.size()), aMetres, -1, &start, &end);
    // If the point's segment has no extent it has no direction, so the line's two ends give it.
    aDirection = start == end ? Bearing(aShape.front(), aShape.back()) : Bearing(start, end);
}

} // namespace

TarnackPositionAlgo::TarnackPositionAlgo(TPositioningData* aData) : Algorithm(aData) {
    int32_t timeoutSwitch = 0;
    if (iData->iLog) iData->iLog->ReadIntSetting(1, "DebugOutputEnable_Tarnack_Timeout", timeoutSwitch);
    iData->iDiagnostics.iPositionAlgorithm.iSwitch = timeoutSwitch;
    Reset();
}

TarnackPositionAlgo::~TarnackPositionAlgo() { iData->iDiagnostics.iPositionAlgorithm.iTimeout = 0; }

void TarnackPositionAlgo::Reset() {
    iTravelled = iIncrement = iCarry = iSpeed = 0;
    iPreviousGpsTime = iGpsCursor = 0;
    iDistanceMark = iDistanceCursor = 0;
    iMode = EIdle;
    iPlacement = ENone;
    iRouteIndex = iRouteOffset = 0;
    // Starting the clock here gives the odometer the full timeout to deliver its first sample.
    iLastDistanceArrival = TickCountMs();
    iTimeoutCursor = 0;
    iReversed = 0;
}

// TimedOut still accepts exactly 5000 ms of silence, so 5001 ms is the first moment at which it
// can act.
int64_t TarnackPositionAlgo::NextTimeRuleMs() const { return iLastDistanceArrival + KDistanceTimeoutMs + 1; }

bool TarnackPositionAlgo::TimedOut() {
    const int64_t now = TickCountMs();
    if (CSensorBuffer<TDistanceOutput>* distances = iData->iDistanceOutputBuffer) {
        // This cursor is separate from iDistanceCursor, so watching for silence takes no distance
        // from the reckoning. What counts is the clock when a sample is seen, not the sample's own
        // time.
        while (const TDistanceOutput* sample = distances->NextAfter(iTimeoutCursor)) {
            iTimeoutCursor = sample->iTime;
            iLastDistanceArrival = now;
        }
    }
    if (now - iLastDistanceArrival <= KDistanceTimeoutMs) return false;
    // The odometer fell silent: the pipeline is rebuilt without it.
    iData->iSensorMask &= ~KRemoteDistanceBit;
    return true;
}

bool TarnackPositionAlgo::RoutePlacementPossible() const {
    MGpsTrackerLink* tracker = iData->iTracker;
    // PlaceOnRoute and the route branch of Process use the tracker and the map without testing
    // them, so this must hold before either runs. A line needs two nodes, hence the count above 1.
    return tracker && iData->iMap && tracker->PlacementRouteNodeCount() > 1 && tracker->PlacementOnRoute();
}

void TarnackPositionAlgo::PlaceOnRoute() {
    MGpsTrackerLink& tracker = *iData->iTracker;
    iRouteIndex = tracker.PlacementRouteIndex();
    if (iRouteIndex < 0) iRouteIndex = 0;
    // If there is no matched point or no readable shape, the anchor stays at the start of the
    // line.
    iRouteOffset = 0;
    std::vector<TPoint> shape;
    int32_t length = 0;
    TPoint matched;
    if (tracker.PlacementMatchedPoint(matched) && RouteLineShape(tracker, *iData->iMap, iRouteIndex, shape, length)) {
        int32_t before = 0, after = 0;
        TPoint nearest;
        NearestPointOnPolylineWithOffsets(matched, shape.data(), int32_t(shape.size()), &nearest, nullptr, &before, &after);
        iRouteOffset = before;
    }
}

int32_t TarnackPositionAlgo::PointAlongRoute(MGpsTrackerLink& aTracker, MRoadMatcher& aMap, int32_t aIndex,
                                             int32_t aMetres, TPoint& aPoint, double& aHeading) {
    const int32_t nodes = aTracker.PlacementRouteNodeCount();
    int32_t i = aIndex;
    int32_t b = aMetres;
    auto lineLength = [&](int32_t aAt, int32_t& aOut) {
        int32_t id = 0, from = 0, to = 0;
        if (!aTracker.PlacementRouteNode(aAt, id, from) || !aTracker.PlacementRouteNode(aAt + 1, id, to)) return false;
        aOut = to - from;
        return true;
    };
    int32_t length = 0;
    // Moves back until the offset is not negative. With lines of 100 m and 50 m, index 1 and -30 m
    // become index 0 and 70 m.
    while (b < 0) {
        if (i <= 0 || !lineLength(i - 1, length)) return 0;
        --i;
        b += length;
    }
    for (;;) {
        if (i + 1 >= nodes || !lineLength(i, length)) return 0;
        // An offset equal to the length belongs to the next line: 100 m on a 100 m line becomes 0
        // m on the one after, and at the route's last node the search fails.
        if (b < length) break;
        b -= length;
        ++i;
    }
    std::vector<TPoint> shape;
    if (!RouteLineShape(aTracker, aMap, i, shape, length)) return 0;
    const bool nearEnd = b + 7 >= length && i + 2 < nodes;
    double direction = 0;
    AlongShape(shape, b, aPoint, direction);
    if (nearEnd) {
        std::vector<TPoint> next;
        int32_t nextLength = 0;
        TPoint start;
        double following = direction;
        if (RouteLineShape(aTracker, aMap, i + 1, next, nextLength)) AlongShape(next, 0, start, following);
        // The mean must take the shorter way round north: 350 and 20 degrees differ by 330, so
        // (370 + 360) / 2 = 365 becomes 5. If the next shape cannot be read, both values are equal
        // and the direction stands.
        const double d1 = std::max(direction, following), d2 = std::min(direction, following);
        direction = std::fmod(d1 - d2 <= 180 ? (d1 + d2) / 2 : (d1 + d2 + 360) / 2, 360.0);
    }
    aHeading = direction;
    return 1;
}

// Overwrites only these fields, and the rest keep what Process copied from the input fix. The
// heading is in hundredths of a degree, and the km/h value is cut to a whole number, so 5.5 m/s
// gives 19.
void TarnackPositionAlgo::Publish(int32_t aLongitude, int32_t aLatitude, int32_t aHeading) {
    TGpsFix& out = iData->iOutputFix;
    out.iLongitude = aLongitude;
    out.iLatitude = aLatitude;
    out.iHeading = aHeading;
    out.iSpeedKmh = int32_t(iSpeed * 3.6);
    out.iSpeedMs = iSpeed;
    out.iPositionValid = 1;
    out.iFixFlags |= KFixRoutePlaced | KFixSensorAided;
}

int32_t TarnackPositionAlgo::Process() {
    if (TimedOut()) {
        iData->iDiagnostics.iPositionAlgorithm.iTimeout = 1;
        return 0;
    }
    CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer;
    TGpsChannelSample sample;
    // The GPS sample is the clock of the reckoning even when its position is invalid; without a
    // newer one nothing is published.
    if (!gps || !gps->Latest(sample) || !(sample.iTime > iGpsCursor)) return 0;
    TGpsFix& out = iData->iOutputFix;
    // Saved before the copy overwrites them: a vehicle that has not moved is published again at
    // this position.
    iKeptLongitude = out.iLongitude;
    iKeptLatitude = out.iLatitude;
    iKeptHeading = out.iHeading;
    out.Copy(iData->iInputFix);
    ++iData->iOutputCounter;
    iPreviousGpsTime = iGpsCursor;
    iGpsCursor = sample.iTime;

    CSensorBuffer<TDistanceOutput>* distances = iData->iDistanceOutputBuffer;
    TDistanceOutput newest{};
    if (!distances || !distances->Latest(newest) || !newest.iCalibrated) iMode = EIdle;
    MGpsTrackerLink* tracker = iData->iTracker;
    const bool offRoute = !tracker || !tracker->PlacementOnRoute();
    // A doubtful sample is accepted only off the route and while no reckoning runs. Once running,
    // only a consistent one ends it.
    if (sample.iPositionValid && (sample.iConsistency || (offRoute && (iMode == EStart || iMode == EIdle)))) {
        iMode = EStart;
        iPlacement = ENone;
        return 0;
    }
    // A further pass is needed when a route becomes available during matched-road reckoning: the
    // mode returns to EStart and the same epoch is placed again on the route.
    for (int32_t pass = 0; pass < 3 && (iMode == EStart || iMode == ERunning); ++pass) {
        if (iMode == EStart) {
            iTravelled = iCarry = 0;
            iIncrement = 0;
            TPulseSample pulse;
            // Distance is counted from the pulse belonging to the last epoch, not from the later
            // time of its sample.
            if (iData->iPpsStandardBuffer && iData->iPpsStandardBuffer->LatestBefore(iPreviousGpsTime, pulse) &&
                iPreviousGpsTime - pulse.iTime <= 0.9 && distances) {
                iDistanceMark = iDistanceCursor = pulse.iTime;
                // The share of the first distance sample driven after the pulse.
                const TDistanceOutput* first = distances->NextAfter(pulse.iTime);
                if (first && first->iSpeedValid) {
                    iIncrement = first->iDistance;
                    // Stepping past this sample keeps the loop below from adding it a second time.
                    iDistanceCursor = first->iTime;
                    TDistanceOutput before{};
                    // If 8 m were measured from 99.8 to 100.2 and the pulse came at 100.0, half
                    // the interval counts and 4 m remain.
                    if (distances->LatestBefore(first->iTime, before) && before.iTime > 0 && first->iTime > before.iTime)
                        iIncrement *= (first->iTime - pulse.iTime) / (first->iTime - before.iTime);
                }
            }
            iMode = ERunning;
            iReversed = 0;
            if (RoutePlacementPossible()) {
                PlaceOnRoute();
                iPlacement = EOnRoute;
            } else {
                if (tracker) tracker->StartMatcherCursor();
                iPlacement = EOnMatchedRoad;
            }
        }
        // The distance measured since the last epoch.
        const double before = iDistanceCursor;
        if (distances) {
            while (const TDistanceOutput* d = distances->NextAfter(iDistanceCursor)) {
                iIncrement += d->iDistance;
                iDistanceCursor = d->iTime;
            }
        }
        if (iIncrement < 0) {
            out.iReversing = 1;
            iReversed += -iIncrement;
            // Backward distance adds up over successive epochs, and one without it starts the sum
            // afresh. Three epochs of 4 m give 12 and end the reckoning.
            if (int32_t(iReversed) > 10) iMode = EIdle;
        } else {
            out.iReversing = 0;
            iReversed = 0;
        }
        if (iDistanceCursor != before && iDistanceCursor > iDistanceMark) {
            iSpeed = iIncrement / (iDistanceCursor - iDistanceMark);
            iDistanceMark = iDistanceCursor;
        } else {
            iSpeed = 0;
        }
        iTravelled += iIncrement;
        if (iMode == EIdle) return 0;

        if (iPlacement == EOnRoute) {
            // The route can go away between epochs. The mode then turns idle instead of moving to
            // the matched road.
            if (!RoutePlacementPossible()) {
                iMode = EIdle;
                return 0;
            }
            if (iIncrement != 0) {
                TPoint point;
                double heading = 0;
                // Rounding the total from the fixed anchor, not each increment, keeps rounding
                // errors from adding up. Halves go away from zero: 12.6 gives 13 and -2.6 gives
                // -3.
                const int32_t metres = iRouteOffset + int32_t(iTravelled + (iTravelled < 0 ? -0.5 : 0.5));
                if (!PointAlongRoute(*tracker, *iData->iMap, iRouteIndex, metres, point, heading)) {
                    iMode = EIdle;
                    return 0;
                }
                Publish(DegE5ToNmea(point.x), DegE5ToNmea(point.y), int32_t(heading * 100));
                iIncrement = 0;
            } else {
                iSpeed = 0;
                Publish(iKeptLongitude, iKeptLatitude, iKeptHeading);
            }
            return 0;
        }
        // On the matched road.
        if (RoutePlacementPossible()) {
            iMode = EStart;
            iPlacement = ENone;
            continue;
        }
        // The cursor takes whole metres, so the fraction waits for the next epoch: 4.7 moves 4 and
        // carries 0.7, then 4.5 makes 5.2 and moves 5. Adding the carry only now keeps it out of
        // the speed and iTravelled, which have already counted it.
        iIncrement += iCarry;
        const double whole = std::trunc(iIncrement);
        iCarry = iIncrement - whole;
        TPoint point;
        int32_t heading = 0;
        if (whole == 0) {
            // Less than a metre has built up, so the position is repeated, though the measured
            // speed is still published.
            Publish(iKeptLongitude, iKeptLatitude, iKeptHeading);
        } else if (!tracker || !tracker->AdvanceMatcherCursor(int32_t(whole), point, heading)) {
            iMode = EIdle;
            return 0;
        } else {
            Publish(DegE5ToNmea(point.x), DegE5ToNmea(point.y), heading * 100);
        }
        iIncrement = 0;
        return 0;
    }
    return 0;
}

// The displayed position between fixes (along the matched road, or straight
// ahead off the road, with the speed and deceleration of the last fixes) and
// the smoothed heading made once per fix from the GPS heading and the
// heading of the road ahead.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/active/Active.h"
#include "foundation/geometry/FixedMath.h"
#include "tracking/GpsTracker.h"

namespace {

// Angles here are in hundredths of a degree. The result runs from -18000 to 18000 with both ends
// possible, so 1000 - 35000 = -34000 becomes 2000, the short way across north.
int32_t Wrap18000(int32_t aValue) {
    while (aValue > 18000) aValue -= 36000;
    while (aValue < -18000) aValue += 36000;
    return aValue;
}

int32_t Wrap36000(int32_t aValue) {
    // The remainder keeps the sign of the dividend, hence the second step: -500 gives 35500 and
    // 36000 gives 0.
    aValue %= 36000;
    return aValue < 0 ? aValue + 36000 : aValue;
}

// Which side of heading aFrom the heading aTo lies on: 1 right, -1 left, 0 on it.
int32_t SideOf(int32_t aFrom, int32_t aTo) {
    const int32_t d = Wrap18000(aTo - aFrom);
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

} // namespace

void CGpsTracker::UpdateDisplayPosition(int32_t aAheadMs) {
    if (!iMatcher) return;
    const bool sensorDerived = (iFix.iFixFlags & KFixDeadReckoned) != 0;
    const int64_t now = TickCountMs();
    // A tick earlier than the fix counts as no time elapsed, so the position is never projected
    // backwards.
    const int32_t E = int32_t(std::max<int64_t>(0, now - iLastFixTick));
    // 1. The start of the sensor path.
    if (sensorDerived && iSensorStart) {
        iSensorPathHeld = iSensorHold = 0;
        if (iSensorInterval > 0) {
            // Scales the last sensor distance to the elapsed share of its interval: 1500 cm per
            // 1000 ms gives 600 cm after 400 ms. The product is formed in 64 bits.
            const int32_t P = int32_t(int64_t(aAheadMs + E) * iMatcher->LastSensorDistanceCm() / iSensorInterval);
            TMatchSegment segment;
            // On success this branch sets all display fields itself and returns. On failure both
            // hold flags stay cleared and the general path below takes over.
            if (iMatcher->AdvanceSensorPosition(segment, P)) {
                iSensorPathHeld = 1;
                iSensorJumpTime = now;
                iHeldSegment = segment;
                const int32_t h = iMatcher->SensorHeading() * 100;
                iFix.iHeading = h;
                int32_t mean = (iDisplayHeading + h) / 2;
                // A plain mean fails across north: 35000 and 1000 average to 18000, due south.
                // Adding half a turn gives 0.
                if (std::abs(iDisplayHeading - h) >= 18001) mean = (mean + 18000) % 36000;
                iDisplayHeading = mean;
                iDisplayPosition = segment.iMatched;
                iSensorDisplayPoint = segment.iMatched;
                iSensorDisplayHeading = segment.iHeading;
                iDisplaySpeed = iSpeed + (aAheadMs + E) * (iSpeed - iPreviousSpeed) / iSensorInterval;
                iDisplayLongitude = iDisplayPosition.x / 100000.0;
                iDisplayLatitude = iDisplayPosition.y / 100000.0;
                if (iOnRoute && Route()) UpdateRouteFigures();
                if (iOffRoadMode == 2) {
                    UpdateOffRoadFigures();
                    iDeadReckonedNode = iRouteNode;
                }
                return;
            }
        }
    }
    // 2.
    const int32_t T = aAheadMs + E + 200;
    if (sensorDerived) {
        // Both holds expire by themselves, the path after 5 seconds and the heading hold after 3,
        // so a stale sensor position cannot stay on screen.
        if (iSensorPathHeld && now - iSensorJumpTime > 5000) iSensorPathHeld = 0;
        if (iSensorHold && now - iSensorHoldStart > 3000) iSensorHold = 0;
    }
    const bool demo = iTrackerEnvironment && iTrackerEnvironment->IsDemoRunning();
    const TMatchSegment* current = iMatcher->IsMatched() ? iMatcher->Current() : nullptr;
    const bool onRoad = iOnRoad && current;
    const int32_t v = iSpeed;
    if (v > 1) {
        // 3. Moving.
        int32_t u = v * 1000 / 36;
        const int32_t p = iPreviousSpeed;
        if (v < p) {
            const int32_t interval = std::max(iFixInterval, 1);
            // Carries the last braking on linearly, for 2000 ms at most. Falling from 72 to 36
            // km/h over 1000 ms, u starts at 1000 cm/s and is 500 after another 500 ms, shown as
            // 18 km/h. Speeding up is not extrapolated.
            u -= std::min(aAheadMs + E, 2000) * (p * 1000 / 36 - u) / interval;
            u = std::max(u, 0);
            iDisplaySpeed = u * 36 / 1000;
        } else {
            iDisplaySpeed = v;
        }
        int64_t c = int64_t(u) * T / 1000;
        // In demo mode one fix interval counts as a full second of travel: with fixes every 200
        // ms, E = 100 counts as 500 ms.
        if (demo && !iDeadReckoning)
            c = int64_t(u) * (aAheadMs + int64_t(E) * 1000 / std::max(iFixInterval, 1) + 200) / 1000;
        if (iDeadReckoning) {
            c += iDeadReckoningCm;
        } else if (onRoad) {
            // Only the part of the movement that points along the road counts: 60 degrees off
            // halves the distance. The cap at 9000 keeps the cosine from going negative, which
            // would move the position back.
            int32_t angle = std::abs(Wrap18000(iRoadHeading - iSmoothedHeading));
            if (angle != 0) {
                angle = std::min(angle, 9000);
                c = int64_t(std::llround(double(c) * std::cos(angle * 3.14159265358979 / 18000.0)));
            }
        }
        if (onRoad || iDeadReckoning) {
            if (current) {
                TMatchSegment copy;
                // Restarts from the route node on every call, so progress along the route does not
                // add up over repeated display updates.
                iDeadReckonedNode = iRouteNode;
                const int32_t limit = InstructionLimit(iDeadReckoning);
                double lon = 0, lat = 0;
                iMatcher->TravelAlong(copy, int32_t(std::min<int64_t>(c, INT32_MAX)), &iDeadReckonedNode, limit, &lon,
                                      &lat, iDeadReckoning ? 0 : 1, nullptr);
                iDisplayPosition = copy.iMatched;
                iDisplayRoad = copy.iRoad;
                iDisplayLongitude = lon;
                iDisplayLatitude = lat;
                if (sensorDerived && (iSensorPathHeld || iSensorHold)) {
                    // Each failed catch-up restarts the 3 second hold, and the heading saved below
                    // is the one that the last step of this method falls back on.
                    if (!iMatcher->CatchUpDisplay(iHeldSegment, copy, int32_t(c))) {
                        iSensorHold = 1;
                        iSensorHoldStart = now;
                    }
                    iSensorHoldHeading = copy.iHeading * 100;
                }
            }
        } else {
            // 5. Straight ahead along the heading.
            const int32_t h = iHeading;
            // The fixed-point functions take a full turn as 65536, so 9000 becomes 16384.
            const int32_t angle = int32_t(int64_t(h) * 65536 / 36000);
            const int32_t cosLat = std::max(CosLatitude(iMatchedPosition.y), 1);
            // Positions are in 1/100000 degree, a little over a metre of latitude, so 1000 cm
            // makes 9 units. Eastward steps are also divided by the cosine of the latitude, as
            // degrees of longitude shrink towards the poles; the floor of 1 avoids a division by
            // zero.
            const int64_t units = c * 9 / 1000;
            iDisplayPosition.x = iMatchedPosition.x + int32_t(units * FixedSin(angle) / 32767 * 4096 / cosLat);
            iDisplayPosition.y = iMatchedPosition.y + int32_t(units * FixedCos(angle) / 32767);
            const double rad = h * 3.14159265358979 / 18000.0;
            const double lat = iMatchedPosition.y / 100000.0;
            const double metres = double(c) / 100.0;
            // The same projection in floating point, which keeps the fractions of a unit that the
            // integer position drops.
            iDisplayLatitude = lat + metres * 0.9 * std::cos(rad) / 100000.0;
            iDisplayLongitude = iMatchedPosition.x / 100000.0 +
                                metres * 0.9 * std::sin(rad) / std::max(std::cos(lat * 3.14159265358979 / 180), 1e-6) /
                                    100000.0;
            iDisplayHeading = h;
            iDisplayRoad = KNoRoad;
            if (sensorDerived) iSensorPathHeld = 0;
        }
    } else {
        // 4. Standing.
        iDisplaySpeed = 0;
        iDisplayHeading = iHeading;
        iDisplayPosition = (onRoad && !(sensorDerived && iSensorStart)) ? current->iMatched : iMatchedPosition;
        iDisplayRoad = onRoad ? current->iRoad : KNoRoad;
        iDeadReckonedNode = iRouteNode;
        iDisplayLongitude = iDisplayPosition.x / 100000.0;
        iDisplayLatitude = iDisplayPosition.y / 100000.0;
        if (sensorDerived && iSensorPathHeld) {
            if (onRoad) iMatcher->CatchUpDisplay(iHeldSegment, *current, 0);
            else iSensorPathHeld = 0;
        }
    }
    // 5. The shown heading: from the previous to the new smoothed heading
    // over one fix interval.
    iDisplayHeading = iPreviousSmoothed;
    const int32_t S0 = iPreviousSmoothed, S1 = iSmoothedHeading;
    // Without these conditions the heading stays at the previous smoothed value. Otherwise it
    // turns the short way in proportion to time: from 35000 to 1000, halfway through the interval,
    // it gives 36000, wrapped to 0.
    if (S1 != S0 && (iDeadReckoning || iAcceptedCount > 5) && std::abs(Wrap18000(S1 - S0)) < 9000) {
        const int32_t d = E - iFixAge;
        if (d >= 0) {
            if (d > iFixInterval) iDisplayHeading = S1;
            else iDisplayHeading = Wrap36000(S0 + Wrap18000(S1 - S0) * d / std::max(iFixInterval, 1));
        }
    }
    // 6, 7. The route figures from the shown position.
    if (iOnRoute && Route()) {
        UpdateRouteFigures();
        if (sensorDerived && iSensorPathHeld) {
            const TInstruction* x = GetCurrentInstruction();
            // iSpeed * 1000 / 3600 is the distance covered in one second, 20 m at 72 km/h. With a
            // near distance of 50 the held path is therefore dropped once the manoeuvre is less
            // than 71 m away, and the heading hold takes its place.
            if (x && iDistanceToManoeuvre - iSpeed * 1000 / 3600 - 1 < x->iNearDistance) {
                iSensorPathHeld = 0;
                iSensorHold = 1;
                iSensorHoldStart = now;
            }
        }
    }
    if (iOffRoadMode == 2) {
        UpdateOffRoadFigures();
        iDeadReckonedNode = iRouteNode;
    }
    // 8. The held sensor path.
    if (sensorDerived) {
        // Comes after the route figures, which are thus worked out before the held point replaces
        // the position.
        if (iSensorPathHeld) {
            iDisplayPosition = iSensorDisplayPoint;
            iDisplayHeading = iSensorDisplayHeading * 100;
        }
        if (iSensorHold) {
            if (onRoad) {
                if (std::abs(Wrap18000(iDisplayHeading - iSensorHoldHeading)) > 1000)
                    iDisplayHeading = iSensorHoldHeading;
            } else {
                iSensorHold = 0;
            }
        }
    }
}

// Must run once per fix, after iHeading is set: it moves the old result to iPreviousSmoothed, the
// start of the display's heading interpolation, and advances the turn counter. A second run for
// the same fix would lose that start value.
void CGpsTracker::UpdateHeadingFilter() {
    iPreviousSmoothed = iSmoothedHeading;
    iSmoothedHeading = iHeading;
    const bool demo = iTrackerEnvironment && iTrackerEnvironment->IsDemoRunning();
    if (demo && iDeadReckoning && iFixInterval < 220) {
        iSmoothedHeading = iRoadHeading;
        return;
    }
    if (!iOnRoad || !iMatcher || !iMatcher->HasRoad()) return;
    const int32_t v = iSpeed, p = iPreviousSpeed;
    const int64_t now = TickCountMs();
    const int32_t sinceFix = int32_t(std::max<int64_t>(0, now - iLastFixTick));
    const int32_t t = std::min(iFixInterval + sinceFix + 200, 1500);
    int32_t w = 50;
    const bool sensorPath = (iFix.iFixFlags & KFixDeadReckoned) && iSensorData;
    if (!iDeadReckoning && !sensorPath) {
        // Distance in cm with the speed change carried on: t = 1000, v = 36 and p = 18 give 250 +
        // 1000 = 1250 cm. Hard braking can make it negative, so it is floored at 0 below.
        const int64_t distance = int64_t(t) * (v - p) * t / 72000 + int64_t(t) * v / 36;
        TMatchSegment copy;
        int32_t node = iRouteNode;
        int32_t heading = iHeading;
        // Looks ahead with a local node, leaving iRouteNode untouched.
        iMatcher->TravelAlong(copy, int32_t(std::max<int64_t>(0, distance)), &node, InstructionLimit(0), nullptr,
                              nullptr, 0, &heading);
        iRoadHeading = heading;
        // The closer the junction, the smaller w and the weaker the pull towards the road, as the
        // vehicle may turn off there.
        if (const TMatchSegment* cur = iMatcher->Current()) w = std::min(iMatcher->DistanceToJunction(*cur, 50), 50);
    }
    const int32_t R = iRoadHeading;
    // Turn prediction.
    bool predicted = false;
    int32_t g = iHeadingChange;
    // Predicts only when two successive heading changes go the same way and the latest lies
    // between 1 and 90 degrees, so jitter and jumps do not start a turn.
    if (!iSensorData && !iDeadReckoning && std::abs(g) > 100 && std::abs(g) < 9000 && iFixInterval > 0 &&
        iAcceptedCount > 5 && ((g > 0) == (iPreviousHeadingChange > 0)) && iPreviousHeadingChange != 0) {
        // The first fix of a turn counts half, since the turn is not yet confirmed.
        if (iTurnCounter == 0) g /= 2;
        ++iTurnCounter;
        if (v < 10) g = g * v / 10;
        // Extends the turn over the look-ahead time: g = 2000 with t = 1200 and an interval of
        // 1000 gives 2400, under the cap of 3000.
        int32_t l = t * g / iFixInterval;
        const int32_t cap = std::abs(g) * 3 / 2;
        l = std::clamp(l, -cap, cap);
        const int32_t o = Wrap36000(iHeading + l);
        // A prediction that would swing past the road heading stops on it: heading 8000, road 9000
        // and prediction 10000 give 9000. If the previous heading lay on the other side of the
        // road, the unpredicted heading is kept.
        if (SideOf(iHeading, R) == SideOf(o, R))
            iSmoothedHeading = SideOf(iPreviousHeading, R) == SideOf(o, R) ? o : iHeading;
        else
            iSmoothedHeading = R;
        predicted = true;
    }
    // Pull towards the road.
    const bool longDeadReckoning = iDeadReckoning && iNoFix.ElapsedMs() > 3000;
    int32_t e = longDeadReckoning ? 0 : Wrap18000(R - iSmoothedHeading);
    // At walking pace a heading pointing away from the road is first turned to exactly 90 degrees
    // from it: e = 15000 turns by 6000 and leaves 9000.
    if (v < 5 && std::abs(e) > 8999) {
        const int32_t turn = e > 0 ? e - 9000 : e + 9000;
        iSmoothedHeading = Wrap36000(iSmoothedHeading + turn);
        e -= turn;
    }
    int32_t gw = w * 30;
    if (v > 30) gw += v * 30 - 900;
    gw = std::min(gw, 1500);
    // Slow driving widens the tolerance, as GPS headings are poor then: h is 18000 at standstill,
    // 3000 at 5 km/h and 0 from 20 km/h.
    int32_t h = v > 4 ? 4000 - v * 200 : 18000 - v * 3000;
    h = std::max(h, 0);
    const int32_t l = std::max(std::min(gw + h + 2500, 4000), 1);
    int32_t f = 0;
    // f is the share of the deviation to remove, in thousandths. With gw = 1500 and h = 0, a
    // deviation up to 500 is removed fully, 2500 by half, and from 4500 on the road has no
    // influence.
    if (gw + h + 3000 >= std::abs(e)) f = std::min((gw + h - std::abs(e) + 3000) * 1000 / l, 1000);
    iSmoothedHeading = Wrap36000(iSmoothedHeading + f * e / 1000);
    if (longDeadReckoning) iSmoothedHeading = R;
    // Turn hysteresis.
    bool held = false;
    const int32_t change = Wrap18000(iSmoothedHeading - iPreviousSmoothed);
    // When a turn is fading and the smoothed heading would swing back, the old value is kept for
    // this fix. The heading change is blended too: 3000 followed by 600 becomes 1400.
    if (2 * std::abs(iHeadingChange) < std::abs(iPreviousHeadingChange) && iTurnCounter > 1 && change != 0 &&
        iLastSmoothedChange != 0 && (change > 0) != (iLastSmoothedChange > 0)) {
        iSmoothedHeading = iPreviousSmoothed;
        iHeadingChange = (iPreviousHeadingChange + 2 * iHeadingChange) / 3;
        held = true;
    }
    // Stores the change computed before any hold, so a swing back that continues at the next fix
    // is no longer a reversal and gets through.
    iLastSmoothedChange = change;
    if (!predicted && !held) iTurnCounter = 0;
}

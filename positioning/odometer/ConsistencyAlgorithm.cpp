/*
 * Compares GPS samples and map-match hints with their predecessors and clears the consistency of
 * those that do not fit. The GPS check works through the sensor buffer and writes its marks there,
 * while the two hint checks edit the one hint in iData and can only clear its flag. Each check
 * keeps its own predecessor and hold-off, so a failure in one does not prolong another's.
 */
#include "positioning/odometer/ConsistencyAlgorithm.h"

#include <cmath>

#include "positioning/Geodesy.h"

namespace {

constexpr double KMaxSpeed = 100;  // m/s: 360 km/h

// The angle between two headings (radians), kept off the ends of arccos.
double HeadingChange(double aFrom, double aTo) {
    // Scaling by 0.9999 keeps rounding from pushing the cosine past 1, where arccos gives NaN.
    // Equal headings therefore yield about 0.8 degrees instead of 0.
    return std::fabs(std::acos(0.9999 * (std::cos(aFrom) * std::cos(aTo) + std::sin(aFrom) * std::sin(aTo))));
}

} // namespace

void CConsistencyAlgo::Reset() {
    iGpsHoldOff = 0;
    iCurrent = TGpsChannelSample{};
    iCurrentPulse = 0;
    iPreviousHint = TMapMatchHint{};
    iHintHoldOff = 0;
    iHintCheckStarted = 0;
    iOdometerHint = TMapMatchHint{};
    iOdometerHoldOff = 0;
    iOdometerCheckStarted = 0;
}

int32_t CConsistencyAlgo::Process() {
    CheckGps();
    CheckHints();
    CheckHintsAgainstOdometer();
    return 0;
}

void CConsistencyAlgo::CheckGps() {
    CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer;
    CSensorBuffer<TPulseSample>* pulses = iData->iPpsStandardBuffer;
    if (!gps || !pulses) return;
    for (;;) {
        const TGpsChannelSample* next = gps->NextAfter(iCurrent.iTime);
        if (!next) return;
        TPulseSample pulse;
        // Without a pulse iCurrent stays as it was, so the same sample is tried again on the next
        // call.
        if (!pulses->LatestBefore(next->iTime, pulse)) return;
        const TGpsChannelSample previous = iCurrent;
        const double previousPulse = iCurrentPulse;
        iCurrent = *next;
        iCurrentPulse = pulse.iTime;

        const double dt = iCurrentPulse - previousPulse;
        bool ok = false;
        if (iCurrent.iPositionValid && dt > 0.9 && dt < 1.1) {
            ok = true;
            const double d = Distance3(previous.iVector, iCurrent.iVector);
            const double h = iCurrent.iHeading, v = iCurrent.iSpeed;
            const double turn = HeadingChange(previous.iHeading, h);
            if (d > KMaxSpeed * dt) ok = false;
            if (v >= 2.778 && turn > DegToRad(120) * dt) ok = false;
            // Back from the new position along its heading by the distance
            // moved: the previous position, if both are right.
            const double lat = NmeaToRadExact(iCurrent.iLatitude), lon = NmeaToRadExact(iCurrent.iLongitude);
            const double backLat = lat - NorthMetresToRad(lat, d * std::cos(h));
            const double backLon = lon - EastMetresToRad(lat, d * std::sin(h));
            const double miss = FlatDistance(backLat, backLon, NmeaToRadExact(previous.iLatitude),
                                             NmeaToRadExact(previous.iLongitude));
            if (!(miss < 2.7)) ok = false;
            // The driven length is compared only on a nearly straight stretch, since on a bend the
            // chord d is shorter than the path.
            if (std::fabs(dt * v - d) >= 4 && turn <= DegToRad(15)) ok = false;
        }
        // A failure at pulse 100 sets the limit to 103: pulses up to 103 are marked doubtful even
        // if they pass. Until then a speed of 1 km/h or less counts as a new failure and moves the
        // limit on.
        const bool held = !(iCurrentPulse > iGpsHoldOff);
        if (held && !(iCurrent.iSpeed > 0.2778)) ok = false;
        if (!ok) {
            iGpsHoldOff = iCurrentPulse + 3;
            SetConsistencyMark(*gps, iCurrent.iTime, 0);
        } else if (held) {
            SetConsistencyMark(*gps, iCurrent.iTime, 0);
        }
    }
}

void CConsistencyAlgo::CheckHints() {
    TMapMatchHint& hint = iData->iHint;
    if (!hint.iNew) return;
    if (!iHintCheckStarted) {
        iHintCheckStarted = 1;
        iPreviousHint = hint;
        return;
    }
    if (hint.iTime > iPreviousHint.iTime) {
        const double dt = std::fabs(hint.iTime - iPreviousHint.iTime);
        const double b = Distance3(iPreviousHint.iVector, hint.iVector);
        bool ok = iPreviousHint.iNew && b <= KMaxSpeed * dt && hint.iQuality > 100 &&
                  (HeadingChange(iPreviousHint.iHeading, hint.iHeading) <= DegToRad(95) * dt || b < 10);
        if (ok) ok = hint.iTime > iHintHoldOff;
        else iHintHoldOff = hint.iTime + 3;
        hint.iConsistency = hint.iConsistency && ok;
    }
    iPreviousHint = hint;
}

void CConsistencyAlgo::CheckHintsAgainstOdometer() {
    TMapMatchHint& hint = iData->iHint;
    // Only hints are compared: the hint the engine cleared between two of
    // them is no predecessor.
    if (!hint.iNew) return;
    if (!iOdometerCheckStarted) {
        iOdometerCheckStarted = 1;
        iOdometerHint = hint;
        return;
    }
    const double dt = std::fabs(hint.iTime - iOdometerHint.iTime);
    TDistanceOutput distance{};
    // The distance sample nearest the middle of the interval stands for it; without one the hint
    // keeps its flag.
    const bool usable = dt < 1.1 && iData->iDistanceOutputBuffer &&
                        iData->iDistanceOutputBuffer->Nearest(iOdometerHint.iTime + dt / 2, 0.5, distance);
    if (hint.iTime > iOdometerHint.iTime && usable) {
        bool ok = true;
        // At 20 m/s over 1 s, hints 55 m apart differ by 35 m and fail. Without a valid speed the
        // check passes, but the hold-off still applies.
        if (distance.iSpeedValid)
            ok = std::fabs(distance.iSpeed * dt - Distance3(iOdometerHint.iVector, hint.iVector)) <= 30;
        // This hold-off counts accumulated distance, not time: a failure at 1000 lasts until the
        // reading exceeds 1200, however long the vehicle stands.
        if (!ok) iOdometerHoldOff = distance.iAccumulated + 200;
        else ok = distance.iAccumulated > iOdometerHoldOff;
        hint.iConsistency = hint.iConsistency && ok;
    }
    iOdometerHint = hint;
}

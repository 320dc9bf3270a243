/*
 * Keeps one shared vector of values that the preprocessors overwrite through the Set methods and
 * fetch through the Read methods. UpdateAll runs whoever has pending data, oldest first, so that
 * later measurements replace earlier ones and the map match can advance the dead-reckoned position
 * from the result. ComposeFix then builds the output fix from that state and empties the distance,
 * which starts the next output interval. The setters take over values but no variances; the
 * covariances that are read back are those set by CState::Reset.
 */
#include "positioning/preprocess/Filter.h"

#include <algorithm>
#include <cmath>

#include "positioning/Geodesy.h"

namespace {

// Scales positions from radians to arc length in the state; the readers divide by the same value,
// so bounds on positions must be scaled as well.
constexpr double KArc = 6400000;
constexpr double KPi = 3.1415926535898;

// Index into a symmetric matrix stored as its lower triangle, row by row. Row and column may come
// in either order: (6, 7) and (7, 6) both give 7 * 8 / 2 + 6 = 34.
int32_t Packed(int32_t aRow, int32_t aCol) {
    if (aCol > aRow) std::swap(aRow, aCol);
    return aRow * (aRow + 1) / 2 + aCol;
}

} // namespace

void CState::Reset() {
    // Lies below real times, so the first stamp takes effect.
    iTime = -1;
    for (double& x : iX) x = 0;
    for (double& p : iP) p = 0;
    for (int32_t i = 0; i < KDimension; ++i) iP[Packed(i, i)] = 1e12;
}

double CState::Covariance(int32_t aRow, int32_t aCol) const { return iP[Packed(aRow, aCol)]; }

CFilter::CFilter(GpsPreprocessor* aGps, PpsPreprocessor* aPps) : iGps(aGps), iPps(aPps) {
    // Bounds are off unless enabled below; they use the state's own units, so 170 km/h is kept as
    // about 47.2 m/s.
    for (auto& b : iBounds) b = {0, 0, 0};
    iBounds[EGpsLatitude] = {1, -DegToRad(90) * KArc, DegToRad(90) * KArc};
    iBounds[EHeading] = {1, -KPi, KPi};
    iBounds[ESpeed] = {1, 0, KmhToMs(170)};
    iOutput.Clear();
    Reset();
}

void CFilter::Reset() {
    iState.Reset();
    iHold = 0;
}

// A late measurement changes its value but does not turn the state's time back.
void CFilter::Stamp(double aTime) { iState.iTime = std::max(iState.iTime, aTime); }

void CFilter::SetGpsPosition(const TPositionMeasurement& aIn) {
    Stamp(aIn.iTime);
    iState.iX[EGpsLatitude] = aIn.iLatitude * KArc;
    iState.iX[EGpsLongitude] = aIn.iLongitude * KArc;
    iNewPosition = aIn.iNewPosition;
}

void CFilter::SetDrPosition(const TPositionMeasurement& aIn) {
    Stamp(aIn.iTime);
    iState.iX[EDrLatitude] = aIn.iLatitude * KArc;
    iState.iX[EDrLongitude] = aIn.iLongitude * KArc;
}

void CFilter::SetHeading(const TScalarMeasurement& aIn) {
    Stamp(aIn.iTime);
    iState.iX[EHeading] = aIn.iValue;
}

void CFilter::SetSpeed(const TScalarMeasurement& aIn) {
    Stamp(aIn.iTime);
    iState.iX[ESpeed] = aIn.iValue;
}

void CFilter::SetDistance(const TDistanceMeasurement& aIn) {
    iState.iTime = aIn.iTime;
    iState.iX[EDistance] = aIn.iDistance;
    iState.iX[ECovered] = aIn.iCovered;
}

// One bad value makes all readings invalid, since each Read method reports this result. The
// negated test also rejects NaN in a bounded value.
bool CFilter::InBounds() const {
    for (int32_t i = 0; i < CState::KDimension; ++i) {
        const auto& b = iBounds[i];
        if (b.iEnabled && !(iState.iX[i] >= b.iMin && iState.iX[i] <= b.iMax)) return false;
    }
    return true;
}

void CFilter::ReadGpsPosition(TPositionMeasurement& aOut) const {
    aOut.iTime = iState.iTime;
    aOut.iLatitude = iState.iX[EGpsLatitude] / KArc;
    aOut.iLongitude = iState.iX[EGpsLongitude] / KArc;
    aOut.iReserved = 0;
    aOut.iNewPosition = iNewPosition;
    aOut.iCovariance[0] = iState.Covariance(0, 0);
    aOut.iCovariance[1] = iState.Covariance(1, 0);
    aOut.iCovariance[2] = iState.Covariance(1, 1);
    aOut.iValid = InBounds();
}

// Leaves aOut.iNewPosition alone, so the caller sets it beforehand.
void CFilter::ReadDrPosition(TPositionMeasurement& aOut) const {
    aOut.iTime = iState.iTime;
    aOut.iLatitude = iState.iX[EDrLatitude] / KArc;
    aOut.iLongitude = iState.iX[EDrLongitude] / KArc;
    aOut.iReserved = 0;
    aOut.iCovariance[0] = iState.Covariance(6, 6);
    aOut.iCovariance[1] = iState.Covariance(7, 6);
    aOut.iCovariance[2] = iState.Covariance(7, 7);
    aOut.iValid = InBounds();
}

void CFilter::ReadHeading(TScalarMeasurement& aOut) const {
    aOut = {iState.iTime, iState.iX[EHeading], iState.Covariance(2, 2), InBounds()};
}

void CFilter::ReadSpeed(TScalarMeasurement& aOut) const {
    aOut = {iState.iTime, iState.iX[ESpeed], iState.Covariance(3, 3), InBounds()};
}

void CFilter::ReadDistance(TDistanceMeasurement& aOut) const {
    aOut = {iState.iTime, iState.iX[EDistance], iState.iX[ECovered], iState.Covariance(4, 4), InBounds()};
}

void CFilter::UpdateAll(Preprocessor* const aList[5]) {
    if (iPps) iLatestPulse = std::max(iLatestPulse, iPps->PulseTime());
    Preprocessor* due[5];
    double keys[5];
    int32_t n = 0;
    double largest = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (!aList[i] || !aList[i]->iPending) continue;
        due[n] = aList[i];
        // Sorting by these times brings a gyroscope at 11.8 before GPS at 12.0; the map match then
        // gets 13.0 and ends up behind both.
        keys[n] = aList[i]->LatestTime();
        largest = std::max(largest, keys[n]);
        ++n;
    }
    // The map match always last: it advances what the others wrote.
    if (aList[4] && aList[4]->iPending) {
        due[n] = aList[4];
        keys[n] = largest + 1;
        ++n;
    }
    // Insertion sort, which keeps the list's order for equal times.
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0 && keys[j] < keys[j - 1]; --j) {
            std::swap(keys[j], keys[j - 1]);
            std::swap(due[j], due[j - 1]);
        }
    for (int32_t i = 0; i < n; ++i) {
        due[i]->UpdateFilter(*this);
        due[i]->iPending = 0;
    }
}

const TGpsFix& CFilter::ComposeFix(const TGpsFix& aGpsFix, bool aUsable) {
    TScalarMeasurement heading, speed;
    TDistanceMeasurement distance;
    ReadHeading(heading);
    ReadSpeed(speed);
    ReadDistance(distance);
    iOutput.Copy(aGpsFix);
    // Without a GPS preprocessor the signal counts as weak.
    const bool weak = !aGpsFix.iPositionValid || !(iGps && iGps->NewestStrong());
    auto headingHundredths = [&] {
        double h = RadToDeg(iState.iX[EHeading]);
        // The state holds -180 to 180 degrees, the fix 0 to 360 in hundredths: -90 becomes 27000.
        if (h < 0) h += 360;
        return RoundHalfAway(h * 100);
    };
    auto emptyDistance = [&] {
        // Both ways out call this, so the distance is that driven since the last output. The time
        // just read goes back unchanged.
        distance.iDistance = distance.iCovered = 0;
        SetDistance(distance);
    };
    if (aUsable && weak) {
        // Counting down from 3, the next two strong updates leave 2 and 1 and still use the
        // sensors; the third reaches 0 and passes GPS through. Unusable sensors end the hold at
        // once.
        iHold = 3;
    } else {
        if (iHold > 0) iHold = aUsable ? iHold - 1 : 0;
        if (iHold == 0) {
            if (aUsable) iOutput.iHeading = headingHundredths();
            emptyDistance();
            return iOutput;
        }
    }
    const int32_t h = headingHundredths();
    iOutput.iHeading = iOutput.iSensorHeading = h;
    iOutput.iSpeedKmh = iOutput.iSensorSpeed = RoundHalfAway(MsToKmh(iState.iX[ESpeed]));
    iOutput.iSensorDistance = int32_t(iState.iX[EDistance]);
    // Seconds become milliseconds.
    iOutput.iSensorInterval = int32_t(iState.iX[ECovered] * 1000);
    iOutput.iFixFlags |= KFixSensorAided;
    iOutput.iAccumulatedFlags |= KFixSensorAided;
    iOutput.iPositionValid = 1;
    emptyDistance();
    return iOutput;
}

void MapmatchPreprocessor::UpdateFilter(CFilter& aFilter) {
    // The first call only notes the time, as there is no interval yet to move over.
    if (iLastTime <= 0) {
        iLastTime = aFilter.Time();
        return;
    }
    const double dt = aFilter.Time() - iLastTime;
    if (!(dt > 0)) return;
    iLastTime = aFilter.Time();
    TPositionMeasurement gps;
    TScalarMeasurement heading, speed;
    aFilter.ReadGpsPosition(gps);
    aFilter.ReadHeading(heading);
    aFilter.ReadSpeed(speed);
    if (gps.iNewPosition) {
        // A new GPS position re-seeds the dead reckoning.
        gps.iNewPosition = 0;
        // Written back with the flag cleared, so the same position does not seed again at the next
        // update.
        aFilter.SetGpsPosition(gps);
        aFilter.SetDrPosition(gps);
        return;
    }
    TPositionMeasurement dr;
    dr.iNewPosition = 0;
    aFilter.ReadDrPosition(dr);
    const double d = speed.iValue * dt;
    if (!(d > 0)) return;
    // Heading runs clockwise from north: 20 m/s at 90 degrees for 1 s moves 0 m north and 20 m
    // east.
    const double north = d * std::cos(heading.iValue), east = d * std::sin(heading.iValue);
    // Both conversions use the latitude before the step, so it is saved before dr changes.
    const double latitude = dr.iLatitude;
    dr.iLatitude += NorthMetresToRad(latitude, north);
    dr.iLongitude += EastMetresToRad(latitude, east);
    aFilter.SetDrPosition(dr);
}

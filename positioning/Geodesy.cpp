/*
 * Converts angles, speeds and positions packed into integers, and measures short distances as if
 * the ground around a point were flat. The flat formulas scale angle differences by two radii of
 * the WGS84 ellipsoid, which gRadii holds for one latitude at a time. EnsureRadii renews them when
 * the latitude differs, so calls such as FlatDistance also change what MeridianRadius and
 * ParallelRadius return; both give 0 until a latitude has been set.
 */
#include "positioning/Geodesy.h"

#include <cmath>

namespace {

struct TRadiusCache {
    bool iSet = false;
    double iLatitude = 0;
    double iMeridian = 0;
    double iParallel = 0;
};
TRadiusCache gRadii;

void EnsureRadii(double aLatitude) {
    if (!gRadii.iSet || gRadii.iLatitude != aLatitude) SetReferenceLatitude(aLatitude);
}

// East and north metres from point 1 to point 2, radii at latitude 1.
void Offsets(int32_t aLon1, int32_t aLat1, int32_t aLon2, int32_t aLat2, double& aEast, double& aNorth) {
    const double lat1 = NmeaToRadExact(aLat1);
    EnsureRadii(lat1);
    aEast = (NmeaToRadExact(aLon2) - NmeaToRadExact(aLon1)) * gRadii.iParallel;
    aNorth = (NmeaToRadExact(aLat2) - lat1) * gRadii.iMeridian;
}

} // namespace

double DegToRad(double aDegrees) { return aDegrees * KDegToRad; }
double CentiDegToRad(int32_t aHundredths) { return DegToRad(aHundredths / 100.0); }
double RadToDeg(double aRadians) { return aRadians * KRadToDeg; }
double KmhToMs(double aKmh) { return aKmh * KKmhToMs; }
double MsToKmh(double aMs) { return aMs * KMsToKmh; }

// fmod keeps the sign and leaves less than one turn, so one correction is enough: three quarters
// of a turn become minus one quarter. Exactly half a turn, plus or minus, stays as it is.
double WrapPi(double aRadians) {
    double r = std::fmod(aRadians, KFullTurn);
    if (r < -KHalfTurn) r += KFullTurn;
    else if (r > KHalfTurn) r -= KFullTurn;
    return r;
}

double Wrap360(double aDegrees) {
    double r = std::fmod(aDegrees, 360.0);
    if (r < 0) r += 360;
    // A tiny negative r plus 360 can round to exactly 360, which this brings back to 0.
    if (r >= 360) r -= 360;
    return r;
}

double NmeaToDeg(int32_t aValue) {
    // 51271234 is 51 degrees and 27.1234 minutes: the first term gives 0.1234, the second, a
    // whole-number division, gives 27, and the result is about 51.45206. The % operator keeps the
    // sign, so negative values work the same way.
    const double minutes = (aValue % 10000) / 10000.0 + (aValue % 1000000) / 10000;
    return minutes / 60 + aValue / 1000000;
}

double NmeaToRadExact(int32_t aValue) { return DegToRad(NmeaToDeg(aValue)); }

int32_t RadToNmea(double aRadians) {
    const double d = RadToDeg(aRadians);
    const double a = std::fabs(d);
    const double w = std::floor(a);
    // Values beyond the encoding's range are clamped rather than overflowing.
    const double v = w * 1000000 + double(int64_t((a - w) * 60 * 10000 + 0.5));
    const int32_t value = v > 2147483647.0 ? 2147483647 : int32_t(v);
    return d < 0 ? -value : value;
}

int32_t RoundHalfAway(double aValue) {
    // The cast drops the fraction, so 2.5 becomes 3 and, on the next line, -2.5 becomes -3.
    if (aValue > 0) return int32_t(aValue + 0.5);
    if (aValue < 0) return int32_t(aValue - 0.5);
    return 0;
}

double RadToArc(double aRadians) { return aRadians * KArcRadius; }
double DegToArc(double aDegrees) { return DegToRad(aDegrees) * KArcRadius; }
double ArcToRad(double aMetres) { return aMetres / KArcRadius; }

void SetReferenceLatitude(double aLatitude) {
    const double s = std::sin(aLatitude);
    const double b = 1 - KWgs84ESquared * s * s;
    gRadii.iSet = true;
    gRadii.iLatitude = aLatitude;
    gRadii.iMeridian = KWgs84SemiMajor / std::sqrt(b) * KWgs84OneMinusESquared / b;
    gRadii.iParallel = std::cos(aLatitude) * KWgs84SemiMajor / std::sqrt(b);
}

double MeridianRadius() { return gRadii.iMeridian; }
double ParallelRadius() { return gRadii.iParallel; }

void LatLonToVector(double aLatitude, double aLongitude, double aOut[3]) {
    aOut[0] = KVectorRadius * std::cos(aLatitude) * std::sin(aLongitude);
    aOut[1] = KVectorRadius * std::cos(aLatitude) * std::cos(aLongitude);
    aOut[2] = KVectorRadius * std::sin(aLatitude);
}

int32_t AnglesWithin(double aA, double aB, double aTolerance) {
    double d = std::fabs(aA - aB);
    // 350 and 10 differ by 340, which becomes 20. A difference of 365 becomes -5, hence the fabs
    // below.
    if (d > 180) d = 360 - d;
    return aTolerance >= std::fabs(d) ? 1 : 0;
}

double Distance3(const double aA[3], const double aB[3]) {
    const double x = aA[0] - aB[0], y = aA[1] - aB[1], z = aA[2] - aB[2];
    return std::sqrt(x * x + y * y + z * z);
}

double NorthMetresToRad(double aReferenceLatitude, double aMetres) {
    EnsureRadii(aReferenceLatitude);
    return aMetres / gRadii.iMeridian;
}

double EastMetresToRad(double aReferenceLatitude, double aMetres) {
    EnsureRadii(aReferenceLatitude);
    return aMetres / gRadii.iParallel;
}

// The radii belong to the first point's latitude, so swapping the points can change the result
// slightly.
double FlatDistance(double aLat1, double aLon1, double aLat2, double aLon2) {
    EnsureRadii(aLat1);
    const double n = (aLat1 - aLat2) * gRadii.iMeridian;
    const double e = (aLon1 - aLon2) * gRadii.iParallel;
    return std::sqrt(n * n + e * e);
}

void DistanceAndBearing(int32_t aLon1, int32_t aLat1, int32_t aLon2, int32_t aLat2, double& aMetres,
                        double& aBearing) {
    double east = 0, north = 0;
    Offsets(aLon1, aLat1, aLon2, aLat2, east, north);
    aMetres = std::sqrt(east * east + north * north);
    // North is 0, east 90 and west -90; two equal points give 0.
    aBearing = RadToDeg(std::atan2(east, north));
}

void PointTowards(int32_t aLon1, int32_t aLat1, int32_t aLon2, int32_t aLat2, double aDistance, int32_t& aLon,
                  int32_t& aLat) {
    double east = 0, north = 0;
    Offsets(aLon1, aLat1, aLon2, aLat2, east, north);
    const double length = std::sqrt(east * east + north * north);
    if (length == 0) {
        // No direction: the start point stays where it is.
        aLon = aLon1;
        aLat = aLat1;
        return;
    }
    // The fraction of the way to go: 50 m towards a point 200 m off gives 0.25, and a value above
    // 1 goes past the second point. The radii used below are still those Offsets set for the first
    // latitude.
    const double f = aDistance / length;
    const double lat1 = NmeaToRadExact(aLat1);
    aLon = RadToNmea(NmeaToRadExact(aLon1) + east * f / gRadii.iParallel);
    aLat = RadToNmea(lat1 + north * f / gRadii.iMeridian);
}

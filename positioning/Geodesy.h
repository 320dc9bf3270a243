// Angle, speed and coordinate conversions of the positioning pipeline, and
// short distances on the ground. Coordinates come NMEA-encoded (TGpsFix),
// in radians, or in metres of a local flat frame. Distances use a sphere of
// 6,400 km (the arc form) or the WGS-84 radii of curvature at a reference
// latitude, kept in one program-wide cache.
#pragma once
#include <cstdint>

constexpr double KDegToRad = 0.017453292519943334;
constexpr double KRadToDeg = 57.295779513082195;
constexpr double KKmhToMs = 0.2777777777777778;
constexpr double KMsToKmh = 3.6;
// As the pipeline has always used them, not the exact multiples of pi.
constexpr double KFullTurn = 6.2831853071796;
constexpr double KHalfTurn = 3.1415926535898;
constexpr double KArcRadius = 6400000;
constexpr double KWgs84SemiMajor = 6378137;
constexpr double KWgs84ESquared = 0.00669437999014;
constexpr double KWgs84OneMinusESquared = 0.99330562000986;
constexpr double KVectorRadius = 6356750;

double DegToRad(double aDegrees);
double CentiDegToRad(int32_t aHundredths);
double RadToDeg(double aRadians);
double KmhToMs(double aKmh);
double MsToKmh(double aMs);
double WrapPi(double aRadians);      // into -pi..pi
double Wrap360(double aDegrees);     // into 0 up to 360
double NmeaToDeg(int32_t aValue);    // exact degrees, no rounding
double NmeaToRadExact(int32_t aValue);
int32_t RadToNmea(double aRadians);
int32_t RoundHalfAway(double aValue);
double RadToArc(double aRadians);
double DegToArc(double aDegrees);
double ArcToRad(double aMetres);

// The radii of curvature at a latitude (radians): M along the meridian and
// N cos(latitude) along the parallel.
void SetReferenceLatitude(double aLatitude);
double MeridianRadius();
double ParallelRadius();

// Earth-centred vector of a position (radians), radius 6,356,750 m.
void LatLonToVector(double aLatitude, double aLongitude, double aOut[3]);
// 1 when a and b (degrees) are within aTolerance of each other around the circle.
int32_t AnglesWithin(double aA, double aB, double aTolerance);
double Distance3(const double aA[3], const double aB[3]);
double NorthMetresToRad(double aReferenceLatitude, double aMetres);
double EastMetresToRad(double aReferenceLatitude, double aMetres);
// Metres between two positions (radians), radii at the first latitude.
double FlatDistance(double aLat1, double aLon1, double aLat2, double aLon2);
// Metres and bearing (degrees, -180..180, clockwise from north) from point 1
// to point 2 (NMEA-encoded), radii at latitude 1.
void DistanceAndBearing(int32_t aLon1, int32_t aLat1, int32_t aLon2, int32_t aLat2, double& aMetres,
                        double& aBearing);
// The point aDistance metres from point 1 towards point 2 (NMEA-encoded);
// point 1 itself when the two coincide.
void PointTowards(int32_t aLon1, int32_t aLat1, int32_t aLon2, int32_t aLat2, double aDistance, int32_t& aLon,
                  int32_t& aLat);

// The numeric kernel under the geometry, the map math and the renderers.
//
// Every result here is bit-exact: distances, bearings and rotations elsewhere
// are defined in terms of these functions, so a "better" formula would change
// stored values and thresholds across the system. Nothing allocates, fails or
// keeps state.
#pragma once
#include <cstdint>

// The double nearest 3.1415926535898 (this literal, not full-precision pi).
double Pi();

// Square roots rounded to nearest (2 -> 1, 3 -> 2, 6 -> 2, 7 -> 3).
uint32_t ISqrt32(uint32_t aValue);
uint32_t ISqrt64(int64_t aValue);  // aValue >= 0; the result always fits 32 bits

// Angles in 65536 units per turn (only the low 16 bits count); results are
// sine/cosine x 32767, in -32767 .. 32767.
int32_t FixedSin(int32_t aAngle);
int32_t FixedCos(int32_t aAngle);

// Cosine of a latitude (1/100,000 degree) x 4096, 0 .. 4095. Defined for
// |latitude| < 8,388,608 (about 83.9 degrees).
int32_t CosLatitude(int32_t aLatitude);
// Cosine of the mean of two latitudes x 4096 (|a + b| < 16,777,216).
int32_t CosMeanLatitude(int32_t aLatitudeA, int32_t aLatitudeB);

// Short power series (to x^9 and x^8), evaluated in extended precision.
// aSmall is unused; pass 0.
double SinSeries(double aX, int32_t aSmall = 0);
double CosSeries(double aX, int32_t aSmall = 0);
// Sine and cosine of radians with quadrant reduction by 1.5707963267949.
// The reduction truncates toward zero: for negative arguments the series runs
// on remainders up to 3/4 pi and the error grows to about 1.5e-3.
double Sin(double aX);
double Cos(double aX);

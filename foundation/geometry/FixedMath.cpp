#include "foundation/geometry/FixedMath.h"

#include <cmath>

namespace {

constexpr double KHalfPi = 1.5707963267949;

// Arithmetic right shift of a 32-bit signed value (well defined in C++20).
inline int32_t Sar(int32_t aValue, int aBits) { return aValue >> aBits; }

// 32-bit products that wrap instead of overflowing (outside the documented
// ranges the result is meaningless but never undefined).
inline int32_t MulWrap(int32_t aA, int32_t aB) { return int32_t(uint32_t(aA) * uint32_t(aB)); }
inline int32_t AddWrap(int32_t aA, int32_t aB) { return int32_t(uint32_t(aA) + uint32_t(aB)); }

} // namespace

double Pi() { return 3.1415926535898; }

uint32_t ISqrt32(uint32_t aValue) {
    // The processor's square root of a 32-bit value in double precision
    // truncates to the integer root or next to it; the two steps make it the
    // integer root r, and a remainder above r rounds up, to nearest. (Route
    // searches take a distance for every label they store: the root is kept
    // to a few instructions.)
    uint32_t r = uint32_t(std::sqrt(double(aValue)));
    while (uint64_t(r) * r > aValue) --r;
    while (uint64_t(r + 1) * (r + 1) <= aValue) ++r;
    return aValue - r * r > r ? r + 1 : r;
}

uint32_t ISqrt64(int64_t aValue) {
    int64_t v = aValue;
    int64_t res = 0;
    int64_t bit = int64_t(1) << 62;
    while (bit != 0) {
        if (v >= res + bit) {
            v -= res + bit;
            res = (res >> 1) + bit;
        } else {
            res >>= 1;
        }
        bit >>= 2;
    }
    return uint32_t(v > res ? res + 1 : res);
}

int32_t FixedSin(int32_t aAngle) {
    const int32_t b = aAngle & 0xFFFF;
    const int32_t q = (b + 8192) >> 14;
    const int32_t r = b - q * 16384;
    const int32_t t = Sar(r * r, 12);
    switch (q & 3) {
    case 0:
    case 2: {
        const int32_t s = Sar((25735 - Sar((10579 - Sar(t * 1272, 16)) * t, 16)) * r, 13);
        return (q & 3) == 0 ? s : -s;
    }
    case 1:
    default: {
        const int32_t c = Sar((20201 - Sar(t * 4029, 16)) * t, 15);
        return (q & 3) == 1 ? 32767 - c : c - 32767;
    }
    }
}

int32_t FixedCos(int32_t aAngle) { return FixedSin(AddWrap(aAngle, 16384)); }

int32_t CosLatitude(int32_t aLatitude) {
    return Sar(FixedSin(MulWrap(aLatitude, 256) / 140625 + 16384), 3);
}

int32_t CosMeanLatitude(int32_t aLatitudeA, int32_t aLatitudeB) {
    return Sar(FixedSin(MulWrap(AddWrap(aLatitudeA, aLatitudeB), 128) / 140625 + 16384), 3);
}

double SinSeries(double aX, int32_t) {
    const long double x = aX;
    const long double x2 = x * x;
    const long double r = x * (1.0L - x2 * 0.16666666666666666 *
                                   (1.0L - x2 * 0.05 *
                                        (1.0L - x2 * 0.023809523809523808 *
                                             (1.0L - x2 * 0.013888888888888888))));
    return double(r);
}

double CosSeries(double aX, int32_t) {
    const long double x = aX;
    const long double x2 = x * x;
    const long double r = 1.0L - x2 * 0.5 *
                                     (1.0L - x2 * 0.08333333333333333 *
                                          (1.0L - x2 * 0.03333333333333333 *
                                               (1.0L - x2 * 0.017857142857142856)));
    return double(r);
}

double Sin(double aX) {
    const double q = aX / KHalfPi + 0.5;
    // Out-of-range quotients would make the conversion undefined; the reduction
    // is meaningless there anyway.
    int32_t k = 0;
    if (q > -2147483648.0 && q < 2147483648.0) k = int32_t(q);
    const double r = aX - double(k) * KHalfPi;
    switch (uint32_t(k) & 3u) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return -SinSeries(r);
    default: return -CosSeries(r);
    }
}

double Cos(double aX) { return Sin(aX + KHalfPi); }

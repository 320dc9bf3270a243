// The odometer set's consistency checks on the engine's channels: a car
// driving east at 15 m/s with a pulse and a GPS sample a second; GPS
// samples that jump, come after a missed second or stand still in a
// hold-off are marked, later ones stay marked for 3 s; map-match hints
// that jump or disagree with the odometer's distance are inconsistent,
// after the odometer check for the next 200 m of driving.
#include <gtest/gtest.h>

#include <cmath>

#include "positioning/Geodesy.h"
#include "positioning/GpsFix.h"
#include "positioning/PositioningData.h"
#include "positioning/odometer/ConsistencyAlgorithm.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace consistency_test {

namespace {

constexpr double KPi = 3.14159265358979;
constexpr double KLat = 43.74, KLon = 7.42;

template <class T> CSensorBuffer<T>* Make(int32_t aCapacity) {
    auto* buffer = new CSensorBuffer<T>;
    buffer->Create(aCapacity);
    return buffer;
}

struct TRoad {
    TRoad() {
        data.iPpsStandardBuffer = Make<TPulseSample>(10);
        data.iGpsStandardBuffer = Make<TGpsChannelSample>(10);
        data.iDistanceOutputBuffer = Make<TDistanceOutput>(50);
    }
    ~TRoad() {
        delete data.iPpsStandardBuffer;
        delete data.iGpsStandardBuffer;
        delete data.iDistanceOutputBuffer;
    }
    // The NMEA value of a point aEast metres east, aNorth north of the start.
    static void Point(double aEast, double aNorth, int32_t& aLon, int32_t& aLat) {
        SetReferenceLatitude(DegToRad(KLat));
        aLat = RadToNmea(DegToRad(KLat) + aNorth / MeridianRadius());
        aLon = RadToNmea(DegToRad(KLon) + aEast / ParallelRadius());
    }
    // A pulse at aTime and the GPS sample just after it at the given place.
    int32_t Epoch(double aTime, double aEast, double aNorth, double aSpeed, bool aValid = true) {
        data.iPpsStandardBuffer->Push(TPulseSample{aTime});
        TGpsChannelSample gps{};
        gps.iTime = aTime + 0.05;
        Point(aEast, aNorth, gps.iLongitude, gps.iLatitude);
        LatLonToVector(NmeaToRadExact(gps.iLatitude), NmeaToRadExact(gps.iLongitude), gps.iVector);
        gps.iSpeed = aSpeed;
        gps.iHeading = KPi / 2;
        gps.iPositionValid = aValid;
        gps.iConsistency = 1;
        gps.iStrongSatellites = 8;
        data.iGpsStandardBuffer->Push(gps);
        algorithm.Process();
        TGpsChannelSample out{};
        data.iGpsStandardBuffer->Latest(out);
        return out.iConsistency;
    }
    TPositioningData data;
    CConsistencyAlgo algorithm{&data};
};

TEST(Consistency, GpsSamplesThatDoNotFit) {
    TRoad road;
    // The first sample has no predecessor a second before: marked, and
    // the next three seconds stay marked.
    int32_t marks[12];
    for (int32_t k = 0; k < 8; ++k) marks[k] = road.Epoch(10 + k, 15 * k, 0, 15);
    EXPECT_EQ(marks[0], 0);
    EXPECT_DOUBLE_EQ(road.algorithm.GpsHoldOff(), 13);
    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(marks[k], 0) << k;
    for (int32_t k = 4; k < 8; ++k) EXPECT_EQ(marks[k], 1) << k;

    struct TCase {
        const char* iWhat;
        double iGap;    // s since the previous pulse
        double iEast;   // m beyond where the car should be
        double iNorth;
        double iSpeed;
        int32_t iBack;  // the good second that is consistent again
    } cases[] = {
        {"a missed second", 2, 0, 0, 15, 4},
        // The next sample does not fit the displaced one either.
        {"a 50 m jump sideways", 1, 0, 50, 15, 5},
        {"a position 6 m ahead of its speed", 1, 6, 0, 15, 5},
        {"a jump beyond 360 km/h", 1, 400, 0, 15, 5},
    };
    double t = 17, east = 15 * 7;
    for (const TCase& c : cases) {
        t += c.iGap;
        east += 15 * c.iGap;
        EXPECT_EQ(road.Epoch(t, east + c.iEast, c.iNorth, c.iSpeed), 0) << c.iWhat;
        EXPECT_DOUBLE_EQ(road.algorithm.GpsHoldOff(), t + 3) << c.iWhat;
        // Then good seconds, marked for 3 s after the last misfit.
        for (int32_t k = 1; k <= c.iBack; ++k) {
            t += 1;
            east += 15;
            EXPECT_EQ(road.Epoch(t, east, 0, 15), k == c.iBack ? 1 : 0) << c.iWhat << " +" << k;
        }
    }
    // Standing still in a hold-off keeps it going: ok needs 1 km/h there.
    EXPECT_EQ(road.Epoch(t + 1, east + 100, 0, 15), 0);
    for (int32_t k = 2; k < 8; ++k) {
        EXPECT_EQ(road.Epoch(t + k, east + 100, 0, 0), 0) << k;
        EXPECT_DOUBLE_EQ(road.algorithm.GpsHoldOff(), t + k + 3);
    }
    // An invalid sample is never consistent.
    EXPECT_EQ(road.Epoch(t + 20, east, 0, 15, false), 0);
}

TEST(Consistency, HintsAgainstEachOtherAndTheOdometer) {
    TRoad road;
    TPositioningData& d = road.data;
    double accumulated = 1000;
    // One hint a second, with the odometer's distance sample between.
    auto hint = [&](double aTime, double aEast, double aOdometerSpeed, int32_t aQuality = 300) {
        d.iDistanceOutputBuffer->Push(TDistanceOutput{aTime - 0.5, aOdometerSpeed * 0.1, accumulated, 0,
                                                      aOdometerSpeed, 1, 1});
        accumulated += aOdometerSpeed;
        TMapMatchHint& h = d.iHint;
        h = TMapMatchHint{};
        h.iNew = 1;
        h.iTime = aTime;
        h.iHeading = KPi / 2;
        h.iQuality = aQuality;
        TRoad::Point(aEast, 0, h.iLongitude, h.iLatitude);
        LatLonToVector(NmeaToRadExact(h.iLatitude), NmeaToRadExact(h.iLongitude), h.iVector);
        h.iConsistency = 1;
        road.algorithm.Process();
        const int32_t result = h.iConsistency;
        h = TMapMatchHint{};  // the engine clears it after the tick
        road.algorithm.Process();
        return result;
    };
    EXPECT_EQ(hint(10, 0, 5), 1) << "the first only starts the checks";
    EXPECT_EQ(hint(11, 5, 5), 1);
    EXPECT_EQ(hint(12, 10, 5, 90), 0) << "a poor hint";
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(hint(12 + k, 10 + 5 * k, 5), k == 4 ? 1 : 0) << "3 s hold-off, " << k;
    // 40 m in a second where the odometer says 5 m/s.
    EXPECT_EQ(hint(17, 70, 5), 0);
    EXPECT_DOUBLE_EQ(road.algorithm.OdometerHoldOff(), accumulated - 5 + 200);
    // Inconsistent for the next 200 m of driving, though they fit again.
    int32_t k = 0;
    double east = 70;
    while (hint(18 + k, east += 10, 10) == 0 && k < 40) ++k;
    EXPECT_GE(k, 19);
    EXPECT_LE(k, 21);
}

} // namespace

}  // namespace consistency_test

// The fusion state of the preprocessor pipeline: eight values (GPS
// position, heading, speed, the distance driven since the last output and
// its time, the dead-reckoned position) with their bounds, into which the
// preprocessors write their measurements in time order, and the rule that
// composes the output fix: GPS passed through while it is strong, the
// sensors' heading and speed when GPS is lost or weak (and for two more
// updates after). The map-match preprocessor keeps the dead-reckoned
// position in the same state.
#pragma once
#include <cstdint>

#include "positioning/GpsFix.h"
#include "positioning/preprocess/Preprocessor.h"

class PpsPreprocessor;

struct TScalarMeasurement {
    double iTime;
    double iValue;
    double iVariance;
    int32_t iValid;
};

struct TDistanceMeasurement {
    double iTime;
    double iDistance;  // cm
    double iCovered;   // s
    double iVariance;
    int32_t iValid;
};

class CState {
public:
    static constexpr int32_t KDimension = 8;
    CState() { Reset(); }
    void Reset();
    double Covariance(int32_t aRow, int32_t aCol) const;

    double iTime = -1;
    double iX[KDimension];
    double iP[KDimension * (KDimension + 1) / 2];
};

class CFilter {
public:
    enum : int32_t { EGpsLatitude, EGpsLongitude, EHeading, ESpeed, EDistance, ECovered, EDrLatitude, EDrLongitude };

    CFilter(GpsPreprocessor* aGps, PpsPreprocessor* aPps);
    void Reset();

    void SetGpsPosition(const TPositionMeasurement& aIn);
    void SetDrPosition(const TPositionMeasurement& aIn);
    void SetHeading(const TScalarMeasurement& aIn);
    void SetSpeed(const TScalarMeasurement& aIn);
    void SetDistance(const TDistanceMeasurement& aIn);
    void ReadGpsPosition(TPositionMeasurement& aOut) const;
    void ReadDrPosition(TPositionMeasurement& aOut) const;
    void ReadHeading(TScalarMeasurement& aOut) const;
    void ReadSpeed(TScalarMeasurement& aOut) const;
    void ReadDistance(TDistanceMeasurement& aOut) const;
    bool InBounds() const;

    // The five preprocessors in the owner's order: GPS, accelerometer,
    // gyroscope, pulses, map match (any may be null).
    void UpdateAll(Preprocessor* const aList[5]);
    const TGpsFix& ComposeFix(const TGpsFix& aGpsFix, bool aUsable);

    const CState& State() const { return iState; }
    double Time() const { return iState.iTime; }
    int32_t HoldCounter() const { return iHold; }

private:
    void Stamp(double aTime);

    CState iState;
    struct {
        int32_t iEnabled;
        double iMin, iMax;
    } iBounds[CState::KDimension];
    int32_t iNewPosition = 0;
    TGpsFix iOutput;
    double iLatestPulse = 0;
    GpsPreprocessor* iGps;
    PpsPreprocessor* iPps;
    int32_t iHold = 0;
};

class MapmatchPreprocessor : public Preprocessor {
public:
    explicit MapmatchPreprocessor(CFilter* aFilter) : Preprocessor(nullptr), iFilter(aFilter) {}
    void Reset() override {}
    void Process(double*, double) override { iProgress = iPending = 1; }
    double LatestTime() const override { return 0; }
    void UpdateFilter(CFilter& aFilter) override;

private:
    CFilter* iFilter;
    double iLastTime = 0;
};

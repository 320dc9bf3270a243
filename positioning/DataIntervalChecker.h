// Watches the engine's channels for gaps and disagreements: a channel that
// stops delivering, records further apart than their driver's data period
// allows, channels whose newest records drift apart in time, and an
// odometer speed that disagrees with GPS. The health of each channel goes
// to the shared block, where the diagnostics overlay shows it; messages go
// to the extra log "diagnose.log" while one of its two switches is set.
// The engine holds one checker in its slot and runs it at the end of every
// tick; the system itself installs none.
#pragma once
#include <cstdint>

#include "positioning/PositioningData.h"

class CDataIntervalChecker {
public:
    explicit CDataIntervalChecker(TPositioningData* aData);
    ~CDataIntervalChecker();

    void Reset();
    void OpenLog();
    void CloseLog();
    int32_t CheckAll();

    // The two switches are asked of the settings without reading them, so
    // they stay 0; a diagnostic build (or a test) sets them here, and they
    // then hold over every Reset.
    void ForceSwitches(int32_t aRealTime, int32_t aBuffers);
    int32_t LogIndex() const { return iLogIndex; }

private:
    template <class T>
    int32_t CheckChannel(const char* aName, CSensorBuffer<T>* aChannel, T& aLast, int32_t aPeriod,
                         TChannelHealth& aHealth, int64_t& aLastArrival);
    int32_t CompareAges();
    int32_t CompareTachoWithGps();
    int32_t Period(int32_t aDriverRow) const;

    TPositioningData* iData;  // not owned
    TGyroSample iLastGyro = {};
    TDistanceSample iLastDistance = {};
    TGpsChannelSample iLastGps = {};
    TPulseSample iLastPulse = {};
    THeadingOutput iLastHeading = {};
    TDistanceOutput iLastDistanceOutput = {};
    int64_t iArrivals[6] = {};
    int32_t iLogIndex = -1;
    int32_t iRealTime = 0;
    int32_t iBuffers = 0;
    int32_t iForced = 0;
    int32_t iForcedRealTime = 0;
    int32_t iForcedBuffers = 0;
};

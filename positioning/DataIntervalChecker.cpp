/*
 * Compares what each sensor channel delivered with its driver's data period. CheckAll runs
 * CheckChannel over six buffers, which takes in new records, updates the channel's health and
 * keeps the newest record in the iLast members; CompareAges and CompareTachoWithGps read those
 * members, so they must come after. Reset clears this memory and settles the two switches. OpenLog
 * does nothing unless one of them is set, so it belongs after Reset or ForceSwitches. The shared
 * data block must outlive the checker, as closing the log reads it.
 */
#include "positioning/DataIntervalChecker.h"

#include <algorithm>
#include <cmath>

#include "foundation/active/Active.h"
#include "positioning/Geodesy.h"
#include "positioning/PositioningLog.h"

namespace {

// The shared block's health slots: GPS, pulses, gyroscope, ticks, heading
// output, distance output.
enum : int32_t { EGps = 0, EPps = 1, EGyro = 2, ETicks = 3, EHeading = 4, EDistance = 5 };

// The GPS records taken near this point are not compared with the odometer.
constexpr double KTestSiteLatitude = 51.45498, KTestSiteLongitude = 5.39634;

} // namespace

CDataIntervalChecker::CDataIntervalChecker(TPositioningData* aData) : iData(aData) { Reset(); }

CDataIntervalChecker::~CDataIntervalChecker() { CloseLog(); }

// Takes effect at once and is kept for Reset, which applies the forced values after the settings.
// It does not open the log.
void CDataIntervalChecker::ForceSwitches(int32_t aRealTime, int32_t aBuffers) {
    iForced = 1;
    iForcedRealTime = aRealTime;
    iForcedBuffers = aBuffers;
    iRealTime = aRealTime;
    iBuffers = aBuffers;
    iData->iDiagnostics.iMissing.iRealTime = iRealTime;
    iData->iDiagnostics.iMissing.iBuffers = iBuffers;
}

void CDataIntervalChecker::Reset() {
    iLastGyro = TGyroSample{};
    iLastDistance = TDistanceSample{};
    iLastGps = TGpsChannelSample{};
    iLastPulse = TPulseSample{};
    iLastHeading = THeadingOutput{};
    iLastDistanceOutput = TDistanceOutput{};
    const int64_t now = TickCountMs();
    // Counting from now gives a channel the full allowed interval before its first miss is
    // recorded.
    for (int64_t& arrival : iArrivals) arrival = now;
    auto& missing = iData->iDiagnostics.iMissing;
    missing.iShown = 0;
    for (TChannelHealth& health : missing.iChannels) health = TChannelHealth{};
    iRealTime = iBuffers = 0;
    if (CPositioningLog* log = iData->iLog) {
        log->ReadIntSetting(1, "DebugOutputEnable_Data_Buffers_Diagnostic", iBuffers);
        log->ReadIntSetting(1, "DebugOutputEnable_Real_Time_Diagnostic", iRealTime);
    }
    if (iForced) {
        iRealTime = iForcedRealTime;
        iBuffers = iForcedBuffers;
    }
    missing.iRealTime = iRealTime;
    missing.iBuffers = iBuffers;
}

void CDataIntervalChecker::OpenLog() {
    if (iLogIndex >= 0 || !(iRealTime || iBuffers) || !iData->iLog) return;
    int32_t index = -1;
    if (iData->iLog->OpenExtraLog("diagnose.log", index)) iLogIndex = index;
}

void CDataIntervalChecker::CloseLog() {
    if (iLogIndex < 0) return;
    if (iData->iLog) iData->iLog->CloseExtraLog(iLogIndex);
    iLogIndex = -1;
}

// A period of 0 makes CheckChannel skip the channel, so without a log object no channel is
// checked.
int32_t CDataIntervalChecker::Period(int32_t aDriverRow) const {
    return iData->iLog ? iData->iLog->Table().iRows[aDriverRow].iDataPeriod : 0;
}

// Checks a channel in two ways: by the clock, for how long ago a call last found a record, and by
// the records' own times, for gaps between neighbours. It returns 0 only for such a gap; a late
// channel shows in aHealth and not in the result.
template <class T>
int32_t CDataIntervalChecker::CheckChannel(const char* aName, CSensorBuffer<T>* aChannel, T& aLast, int32_t aPeriod,
                                           TChannelHealth& aHealth, int64_t& aLastArrival) {
    if (!aChannel || aPeriod <= 0) return 1;
    const int64_t now = TickCountMs();
    bool none = false;
    // An iTime of 0 means that no record has been taken yet. The first record only becomes the
    // start for later gaps and is not itself measured.
    if (aLast.iTime == 0) {
        if (aHealth.iState == 0) aHealth.iState = 1;
        if (const T* first = aChannel->NextAfter(0)) {
            aLast = *first;
            aLastArrival = now;
        } else {
            none = true;
        }
    }
    // One and a half periods: a period of 100 ms allows 150 ms.
    const int64_t allowed = int64_t(aPeriod) * 3 / 2;
    const int64_t since = now - aLastArrival;
    if (since > allowed) {
        aHealth.iState = 1;
        aHealth.iLastMiss = now;
        if (iRealTime && iData->iLog)
            iData->iLog->WriteExtraLog(iLogIndex, "Missing %s\tsince %ld[ms]. Max allowed data period is %ld [ms].",
                                       aName, long(since), long(allowed));
    } else if (aHealth.iState > 0 && now - aHealth.iLastMiss > 2000) {
        // A channel that was late holds state 1 until more than 2 seconds have passed since its
        // last miss.
        aHealth.iState = 2;
    }
    if (none) return 1;
    int32_t result = 1;
    while (const T* next = aChannel->NextAfter(aLast.iTime)) {
        aLastArrival = now;
        const double gap = next->iTime - aLast.iTime;
        // Record times are in seconds, allowed is in milliseconds. With a period of 100 ms a gap
        // of 0.5 s exceeds 0.15 s and adds 0.5 * 1000 / 100 = 5 to iMissed; the cap of 1e9 keeps
        // the conversion to int32_t in range.
        if (gap > allowed / 1000.0) {
            aHealth.iMissed += int32_t(std::min(gap * 1000 / aPeriod, 1e9));
            if (iBuffers && iData->iLog)
                iData->iLog->WriteExtraLog(iLogIndex,
                                           "CheckDataIntervals failed on %s:\t(aData.iTimestamp=%lf [s]; "
                                           "PrevData.iTimestamp=%lf [s]).",
                                           aName, next->iTime, aLast.iTime);
            result = 0;
        }
        aLast = *next;
    }
    return result;
}

int32_t CDataIntervalChecker::CompareAges() {
    const TPositioningData& d = *iData;
    const struct {
        bool iExists;
        double iTime;
    } channels[] = {
        {d.iDistanceOutputBuffer != nullptr, iLastDistanceOutput.iTime},
        {d.iDistanceStandardBuffer != nullptr, iLastDistance.iTime},
        {d.iGpsStandardBuffer != nullptr, iLastGps.iTime},
        {d.iGyroStandardBuffer != nullptr, iLastGyro.iTime},
        {d.iHeadingOutputBuffer != nullptr, iLastHeading.iTime},
        {d.iPpsStandardBuffer != nullptr, iLastPulse.iTime},
    };
    bool any = false;
    double smallest = 0, largest = 0;
    for (const auto& c : channels) {
        // Channels without a buffer or without a record so far have no age to compare.
        if (!c.iExists || c.iTime == 0) continue;
        smallest = any ? std::min(smallest, c.iTime) : c.iTime;
        largest = any ? std::max(largest, c.iTime) : c.iTime;
        any = true;
    }
    // Newest times of 100 s and 104.5 s still agree; 100 s and 105 s do not.
    if (!any || largest - smallest < 5) return 1;
    if (iBuffers && iData->iLog)
        iData->iLog->WriteExtraLog(iLogIndex,
                                   "CompareAges:\tAge difference error. (SmallestTimestamp=%lf s; "
                                   "LargestTimestamp=%lf s; diff=%lf s.)",
                                   smallest, largest, largest - smallest);
    return 0;
}

int32_t CDataIntervalChecker::CompareTachoWithGps() {
    if (!iData->iDistanceOutputBuffer || !iLastGps.iPositionValid) return 1;
    const double lat = NmeaToRadExact(iLastGps.iLatitude), lon = NmeaToRadExact(iLastGps.iLongitude);
    if (FlatDistance(lat, lon, DegToRad(KTestSiteLatitude), DegToRad(KTestSiteLongitude)) <= 300) return 1;
    TDistanceOutput tacho{};
    if (!iData->iDistanceOutputBuffer->Nearest(iLastGps.iTime, 2, tacho) || !tacho.iSpeedValid) return 1;
    // Speeds are in m/s here, so the limit is 36 km/h. Written as a negated >=, the test also
    // returns 1 when a speed is not a number.
    if (!(std::fabs(iLastGps.iSpeed - tacho.iSpeed) >= 10)) return 1;
    if (iBuffers && iLogIndex >= 0 && iData->iLog)
        iData->iLog->WriteExtraLog(iLogIndex,
                                   "CompareTachoWithGps:\tLarge difference between tacho and GPS speeds (tacho %lf "
                                   "km/h, GPS %lf km/h)",
                                   MsToKmh(tacho.iSpeed), MsToKmh(iLastGps.iSpeed));
    return 0;
}

int32_t CDataIntervalChecker::CheckAll() {
    TPositioningData& d = *iData;
    TChannelHealth* health = d.iDiagnostics.iMissing.iChannels;
    CheckChannel("iGyroStandardBuffer", d.iGyroStandardBuffer, iLastGyro, Period(8), health[EGyro], iArrivals[0]);
    CheckChannel("iDistanceStandardBuffer", d.iDistanceStandardBuffer, iLastDistance, Period(9), health[ETicks],
                 iArrivals[1]);
    CheckChannel("iGpsStandardBuffer", d.iGpsStandardBuffer, iLastGps, Period(1), health[EGps], iArrivals[2]);
    CheckChannel("iPpsStandardBuffer", d.iPpsStandardBuffer, iLastPulse, Period(0), health[EPps], iArrivals[3]);
    // The two outputs share a period row with a sensor channel: heading with the gyroscope (8),
    // distance with the ticks (9). The iArrivals index follows the order of these calls and
    // differs from the health slots.
    CheckChannel("iHeadingOutputBuffer", d.iHeadingOutputBuffer, iLastHeading, Period(8), health[EHeading],
                 iArrivals[4]);
    CheckChannel("iDistanceOutputBuffer", d.iDistanceOutputBuffer, iLastDistanceOutput, Period(9),
                 health[EDistance], iArrivals[5]);
    CompareAges();
    CompareTachoWithGps();
    return 1;
}

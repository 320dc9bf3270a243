/*
 * Turns each new odometer record into one distance sample, scaling its tick count by a factor that
 * is corrected along the way. Process steps through the records by time; for a valid one it first
 * lets the calibration and the two direction learners update the factor and the forward level,
 * then derives distance, direction, total and speed. The learners therefore see the total and
 * speed left by the record before. The accumulated total also measures the stretches that
 * direction learning needs, so it grows in either direction of travel.
 */
#include "positioning/odometer/TicksDistanceAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "foundation/text/Hash.h"
#include "foundation/text/Tdes.h"
#include "positioning/GpsTrackerLink.h"
#include "positioning/PositioningLog.h"
#include "positioning/SensorDrivers.h"

namespace {

constexpr int32_t KOutputCapacity = 50;
// Speeds here are in m/s: 50 / 3.6 = 13.889, and 20 / 3.6 = 5.5556 below.
constexpr double KFiftyKmh = 13.889;
constexpr double KTwentyKmh = 5.5556;

// Positions in a record's iValues: the tick count, whether the record is valid, the level of the
// reverse signal, and whether that signal is present.
enum : int32_t { ETicks = 0, EValid = 1, ELevel = 2, EPresent = 3 };

// A GPS sample the odometer may rely on: a fix the consistency checks kept.
bool Trusted(const TGpsChannelSample& aSample) { return aSample.iPositionValid && aSample.iConsistency; }

// The odometer record just before aTime; a cleared slot (time 0) is none.
bool Before(const CSensorBuffer<TDistanceSample>& aBuffer, double aTime, TDistanceSample& aOut) {
    return aBuffer.LatestBefore(aTime, aOut) && aOut.iTime > 0;
}

// A null text hashes like an empty one, so a missing identification and an empty one compare
// equal.
uint32_t TextHash(const char* aText) { return Hash32(Tptr(aText ? aText : "")); }

} // namespace

// The order matters: the factory value is stored before Reset, which reads it back; the persistent
// values load after Reset, which would otherwise overwrite them; the vehicle check then drops them
// if they belong to another vehicle, and the range checks come last.
TicksDistanceAlgo::TicksDistanceAlgo(TPositioningData* aData) : Algorithm(aData) {
    CPositioningLog* log = iData->iLog;
    // The distance per tick the user gave becomes the odometer's factory value.
    if (MGpsTrackerLink* tracker = iData->iTracker) {
        const int32_t mm = tracker->TachoDistancePerTickMm();
        if (mm > 0 && log) log->SetExtraValues(EDriverRemoteDistance, &mm, 1);
    }
    Reset();
    CreateChannel(iData->iDistanceOutputBuffer, KOutputCapacity);
    if (log) {
        log->LoadPersistentDouble("AutDistancePerTick", &iDistancePerTick);
        log->LoadPersistentInt("AutForwardIndicator", &iForwardIndicator);
        log->LoadPersistentDouble("AutAccumulativeDistance", &iOutput.iAccumulated);
        log->LoadPersistentDouble("AutDPTCalibrationDistance", &iCalibrationDistance);
    }
    // What was learned holds for the vehicle it was learned in only.
    const int32_t empty = int32_t(TextHash(""));
    const int32_t current =
        int32_t(TextHash(iData->iTracker ? iData->iTracker->TachoVehicleIdentification() : ""));
    iVehicle = empty;
    if (log) log->LoadPersistentInt("AutTachoVehicleIdentification", &iVehicle);
    // An empty identification cannot tell two vehicles apart, so it discards the learned values
    // even when the stored hash is equal.
    if (current == empty || current != iVehicle) Reset();
    iVehicle = current;

    // The negated range test also catches NaN, for which both comparisons are false.
    if (!(iDistancePerTick >= 0 && iDistancePerTick <= 10)) iDistancePerTick = KDefaultDistancePerTick;
    if (iForwardIndicator != 0 && iForwardIndicator != 1) iForwardIndicator = 1;
    if (!(iOutput.iAccumulated >= 0 && iOutput.iAccumulated <= 5e9)) iOutput.iAccumulated = 0;
    iData->iTachoFactor = iDistancePerTick;
    // The stretch measured by LearnDirection starts at the restored total, not at zero.
    iReferenceDistance = iOutput.iAccumulated;
}

TicksDistanceAlgo::~TicksDistanceAlgo() {
    if (CPositioningLog* log = iData->iLog) {
        // The log was handed the addresses of members under these names, so they are withdrawn
        // while the members still exist.
        for (const char* name : {"AutDistancePerTick", "AutForwardIndicator", "AutAccumulativeDistance",
                                 "AutDPTCalibrationDistance", "AutTachoVehicleIdentification"})
            log->UnregisterPersistent(name);
    }
    DeleteChannel(iData->iDistanceOutputBuffer);
}

// Millimetres per tick from the driver table; without a log or extra values the result is 0, which
// Reset takes as "no factory value".
int32_t TicksDistanceAlgo::FactoryValue() const {
    const CPositioningLog* log = iData->iLog;
    if (!log) return 0;
    const TDriverRow& row = const_cast<CPositioningLog*>(log)->Table().iRows[EDriverRemoteDistance];
    return row.iExtraValues && row.iExtraCount > 0 ? row.iExtraValues[0] : 0;
}

void TicksDistanceAlgo::Reset() {
    const int32_t factory = FactoryValue();
    // Millimetres become metres: a factory value of 150 gives 0.15 m per tick.
    iDistancePerTick = factory > 0 ? factory / 1000.0 : KDefaultDistancePerTick;
    // 201 lies just above the 200 m that Process asks for, so a factory value counts as calibrated
    // at once, while the default factor must first earn that distance.
    iCalibrationDistance = factory > 0 ? 201 : 0;
    iForwardIndicator = 1;
    iCurrent = TDistanceSample{};
    iOutput = TDistanceOutput{};
    iReference = TDistanceSample{};
    iLastCalibrationTime = 0;
    iDivergenceMean = 0;
    iDivergenceCount = iDivergenceRun = 0;
    iReferenceDistance = 0;
    iCalibrations = 0;
}

// Returns 1 when a sample was produced. It returns 0 both when no newer record exists and when the
// record is invalid; in the second case iCurrent has still advanced, so the next call goes on
// behind it.
int32_t TicksDistanceAlgo::Process() {
    CSensorBuffer<TDistanceSample>* odometer = iData->iDistanceStandardBuffer;
    if (!odometer) return 0;
    const TDistanceSample* next = odometer->NextAfter(iCurrent.iTime);
    if (!next) return 0;
    iCurrent = *next;
    iOutput.iTime = iCurrent.iTime;
    // A count that runs backwards is no odometer's: the record is not valid.
    if (iCurrent.iValues[ETicks] < 0) iCurrent.iValues[EValid] = 0;
    if (!iCurrent.iValues[EValid]) return 0;

    // Calibration comes first so that a corrected factor already applies to this record's ticks.
    Calibrate();
    LearnDirection();
    LearnForwardAtSpeed();
    const int32_t ticks = iCurrent.iValues[ETicks];
    iOutput.iDistance = ticks * iDistancePerTick;
    if (!iCurrent.iValues[EPresent]) {
        // Without the reverse signal the distance stays positive and only the direction tells that
        // it is unknown.
        iOutput.iDirection = TDistanceOutput::ENoSignal;
    } else if (StandingStill()) {
        iOutput.iDirection = TDistanceOutput::EStandstill;
    } else if (iCurrent.iValues[ELevel] != iForwardIndicator) {
        // Standstill was tested before the level, so a standing vehicle with the reverse signal on
        // is not reported as reversing.
        iOutput.iDirection = TDistanceOutput::EReverse;
        iOutput.iDistance = -iOutput.iDistance;
    } else {
        iOutput.iDirection = TDistanceOutput::EForward;
    }
    // Reversing adds to the total too: 7 ticks at 0.2 m give a distance of -1.4 m but raise the
    // total by 1.4 m.
    iOutput.iAccumulated += std::fabs(ticks * iDistancePerTick);
    SpeedFromTicks();
    iOutput.iCalibrated = int32_t(iCalibrationDistance) > 200 ? 1 : 0;
    if (iData->iDistanceOutputBuffer) iData->iDistanceOutputBuffer->Push(iOutput);
    return 1;
}

// Walks back to the first record at least 1 s old and divides the ticks since then by the time.
// That oldest record only marks the start; its own ticks came earlier and are left out. With 7
// ticks each at 10.0 and 9.5 and a record at 9.0, the speed is 14 * 0.2 m / 1.0 s = 2.8 m/s.
void TicksDistanceAlgo::SpeedFromTicks() {
    const CSensorBuffer<TDistanceSample>& odometer = *iData->iDistanceStandardBuffer;
    int64_t sum = iCurrent.iValues[ETicks];
    double reached = iCurrent.iTime;
    bool complete = false;
    TDistanceSample sample;
    double cursor = iCurrent.iTime;
    while (Before(odometer, cursor, sample)) {
        reached = sample.iTime;
        if (iCurrent.iTime - sample.iTime >= 1.0) {
            complete = true;
            break;
        }
        // An invalid record ends the walk early: a speed over the shorter span is still given, but
        // marked not valid.
        if (!sample.iValues[EValid]) break;
        sum += sample.iValues[ETicks];
        cursor = sample.iTime;
    }
    // No earlier record was found, so there is no time span to divide by.
    if (reached == iCurrent.iTime) {
        iOutput.iSpeed = 0;
        iOutput.iSpeedValid = 0;
        return;
    }
    iOutput.iSpeed = double(sum) * iDistancePerTick / (iCurrent.iTime - reached);
    iOutput.iSpeedValid = complete ? 1 : 0;
}

bool TicksDistanceAlgo::StandingStill() const {
    if (const CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer) {
        TGpsChannelSample fix;
        if (gps->LatestBefore(iCurrent.iTime, fix) && Trusted(fix) && fix.iSpeed >= 0.2) return false;
    }
    const CSensorBuffer<TDistanceSample>& odometer = *iData->iDistanceStandardBuffer;
    if (!iCurrent.iValues[EValid]) return false;
    int64_t sum = iCurrent.iValues[ETicks];
    TDistanceSample sample;
    double cursor = iCurrent.iTime;
    for (;;) {
        if (!Before(odometer, cursor, sample) || !sample.iValues[EValid]) return false;
        sum += sample.iValues[ETicks];
        if (iCurrent.iTime - sample.iTime >= 2.0) break;
        cursor = sample.iTime;
    }
    return double(sum) * iDistancePerTick < 0.05 * (iCurrent.iTime - sample.iTime);
}

void TicksDistanceAlgo::LearnDirection() {
    // A changed level or a missing signal starts a new stretch here, which also makes both
    // differences below zero.
    if (iCurrent.iValues[ELevel] != iReference.iValues[ELevel] || !iCurrent.iValues[EPresent] ||
        !iReference.iValues[EPresent]) {
        iReference = iCurrent;
        iReferenceDistance = iOutput.iAccumulated;
    }
    // A long stretch on one level of the signal is forward driving.
    if (iOutput.iAccumulated - iReferenceDistance > 1000 && iCurrent.iTime - iReference.iTime > 45) {
        // Both limits must be passed; above about 80 km/h (1000 m in 45 s) the time is the
        // stricter one.
        iForwardIndicator = iCurrent.iValues[ELevel];
        iReference = iCurrent;
        iReferenceDistance = iOutput.iAccumulated;
    }
}

void TicksDistanceAlgo::LearnForwardAtSpeed() {
    const CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer;
    if (!gps || !iCurrent.iValues[EPresent]) return;
    TGpsChannelSample fix;
    if (!gps->Nearest(iCurrent.iTime, 0.5, fix) || !fix.iPositionValid || !(fix.iSpeed > KFiftyKmh)) return;
    // This is the speed worked out for the previous record, as SpeedFromTicks runs later in
    // Process.
    if (!iOutput.iSpeedValid || !(iOutput.iSpeed > KFiftyKmh)) return;
    // Nobody reverses at 50 km/h.
    iForwardIndicator = iCurrent.iValues[ELevel];
    // Restarts LearnDirection's stretch, so the level just learned is not judged by distance
    // gathered before it.
    iReference = iCurrent;
    iReferenceDistance = iOutput.iAccumulated;
}

// Compares the ticks between two pulses a second apart with the distance that GPS speed gives for
// the same time. Each early return leaves the factor untouched, so only steady, straight-through
// seconds with good reception count.
void TicksDistanceAlgo::Calibrate() {
    const CSensorBuffer<TPulseSample>* pulses = iData->iPpsStandardBuffer;
    const CSensorBuffer<TGpsChannelSample>* gps = iData->iGpsStandardBuffer;
    const CSensorBuffer<TDistanceSample>& odometer = *iData->iDistanceStandardBuffer;
    if (!pulses || !gps) return;
    // The pulse t0 after which an odometer record and two GPS samples lie.
    TPulseSample pulse;
    if (!pulses->LatestBefore(iCurrent.iTime, pulse)) return;
    double t0 = pulse.iTime;
    TGpsChannelSample g1{}, g2{};
    for (;;) {
        const bool found = odometer.NextAfter(t0) && gps->NextAfter(t0, g1) && gps->NextAfter(g1.iTime, g2);
        if (found) break;
        // Steps back one pulse at a time until enough data lies behind it, and gives up when the
        // pulses run out.
        if (!pulses->LatestBefore(t0, pulse)) return;
        t0 = pulse.iTime;
    }
    // The second before it, and the GPS samples around that second.
    if (!pulses->LatestBefore(t0, pulse)) return;
    const double tp = pulse.iTime;
    TGpsChannelSample g0{}, gm{};
    if (!gps->NextAfter(tp, g0) || !gps->LatestBefore(g0.iTime, gm)) return;
    // A missed pulse would make the interval about two seconds long.
    if (!(t0 - tp > 0.9 && t0 - tp < 1.1)) return;
    if (g0.iStrongSatellites <= 4 || g1.iStrongSatellites <= 4) return;
    for (const TGpsChannelSample* g : {&gm, &g0, &g1, &g2})
        if (!Trusted(*g) || !(g->iSpeed > KTwentyKmh)) return;
    if (g0.iSpeed == 0) return;
    // Speed must be nearly constant: with g1 at 20 m/s the others must lie between 18.8 and 21.2
    // m/s. The 20 km/h floor above keeps the divisor from being zero.
    for (const TGpsChannelSample* g : {&g0, &gm, &g2})
        if (!(std::fabs(g->iSpeed / g1.iSpeed - 1) < 0.06)) return;

    // The ticks of that second.
    TDistanceSample sample;
    if (!Before(odometer, t0, sample)) return;
    const double te = sample.iTime;
    int64_t sum = 0;
    int32_t smallest = 0, largest = 0;
    bool first = true;
    // Goes backwards to the first record at or before tp. Its time becomes ts and its ticks are
    // not counted, so the sum covers exactly the span from ts to te.
    while (sample.iTime > tp) {
        if (!sample.iValues[EValid] || !sample.iValues[EPresent]) return;
        const int32_t ticks = sample.iValues[ETicks];
        sum += ticks;
        smallest = first ? ticks : std::min(smallest, ticks);
        largest = first ? ticks : std::max(largest, ticks);
        first = false;
        if (!Before(odometer, sample.iTime, sample)) return;
    }
    const double ts = sample.iTime;
    // Refusing a record without ticks also keeps the division below defined.
    if (sum < 5 || smallest == 0) return;
    // The 3 % evenness test is waived for coarse ticks, where one tick is a large share: 7 against
    // 8 is already 14 %.
    if (!(double(largest - smallest) / smallest < 0.03 || iDistancePerTick > 0.1)) return;
    // Several odometer records can find the same pulse pair; each second may calibrate just once.
    if (!(tp > iLastCalibrationTime)) return;
    iLastCalibrationTime = tp;

    const double metres = (g0.iSpeed + g1.iSpeed) / 2 * (te - ts);
    // Speeds of 20 and 20.4 m/s over 1 s make 20.2 m; with 101 ticks that is 0.2 m per tick.
    const double b = metres / double(sum);
    // No wheel turns 10 m a tick: a count out of all reason calibrates nothing.
    if (!(b > 0 && b <= 10)) return;
    // A single second moves the factor by a thousandth of the difference: from 0.2 towards 0.25 it
    // gains 0.00005.
    iDistancePerTick += (b - iDistancePerTick) * 0.001;
    ++iCalibrations;
    if (std::fabs(b - iDistancePerTick) / iDistancePerTick > 0.03) {
        // A run of calibrations that disagree: the factor was wrong.
        if (iDivergenceRun < 2) {
            // The mean starts afresh while the run is below 2, so in an unbroken run of 11 the
            // first value is dropped and the factor becomes the mean of the last ten.
            iDivergenceMean = b;
            iDivergenceCount = 1;
        } else {
            iDivergenceMean = (iDivergenceMean * iDivergenceCount + b) / (iDivergenceCount + 1);
            ++iDivergenceCount;
        }
        if (++iDivergenceRun > 10) {
            iDistancePerTick = iDivergenceMean;
            iDivergenceRun = iDivergenceCount = 0;
        }
    } else if (iDivergenceRun > 0) {
        // One agreeing second takes one off the run and does not clear it.
        --iDivergenceRun;
    }
    iData->iTachoFactor = iDistancePerTick;
    iCalibrationDistance += metres;
}

/*
 * Pairs GPS fixes with time pulses in a ring of samples and feeds the newest to the filter. A
 * pulse time waits in iPendingPulse until a fix fills its slot or the next pulse pushes it out
 * empty. The pulse stage moves the shared clock on to each pulse it takes, which in pulse mode
 * happens only after the earlier inertial records are gone.
 */
#include "positioning/preprocess/Preprocessor.h"

#include <new>

#include "positioning/Geodesy.h"
#include "positioning/preprocess/Filter.h"

TSampleRing::TSampleRing(int32_t aCapacity) : iCapacity(aCapacity > 0 ? aCapacity : 1) {
    iEntries = new TEntry[size_t(iCapacity)];
    Clear();
}

TSampleRing::~TSampleRing() { delete[] iEntries; }

// Corrects by one capacity only, so an index may be at most one turn out of range. With capacity
// 30 and iWrite 3, Back(4) computes -2 and gets slot 28.
int32_t TSampleRing::Wrap(int32_t aIndex) const {
    if (aIndex < 0) return aIndex + iCapacity;
    if (aIndex >= iCapacity) return aIndex - iCapacity;
    return aIndex;
}

// A full ring overwrites its oldest entry. Samples are held by pointer and are not freed by the
// ring.
void TSampleRing::Push(double aTime, void* aSample) {
    iEntries[iWrite] = TEntry{aTime, aSample};
    if (++iWrite == iCapacity) {
        iWrite = 0;
        iWrapped = 1;
    }
}

void TSampleRing::Clear() {
    iWrite = 0;
    iWrapped = 0;
    for (int32_t i = 0; i < iCapacity; ++i) iEntries[i] = TEntry{0, nullptr};
}

TSampleRing::TEntry* TSampleRing::Back(int32_t aK) const {
    if (aK < 0 || aK >= Count()) return nullptr;
    return &iEntries[Wrap(iWrite - 1 - aK)];
}

Preprocessor::~Preprocessor() { delete iRing; }

double Preprocessor::LatestTime() const {
    const TSampleRing::TEntry* newest = iRing ? iRing->Back(0) : nullptr;
    return newest ? newest->iTime : 0;
}

// aOwn is the caller's channel, 0 pulses, 1 accelerometer, 2 gyroscope, and is left out of the
// comparison. Equal times do not count as older; otherwise two channels with the same time could
// each wait for the other.
bool OlderRecordElsewhere(const TPositioningData& aEngine, double aClock, double aTime, int32_t aOwn) {
    if (aOwn != 0 && aEngine.iPpsStandardBuffer) {
        const TPulseSample* p = aEngine.iPpsStandardBuffer->NextAfter(aClock);
        if (p && p->iTime < aTime) return true;
    }
    if (aOwn != 1 && aEngine.iAccStandardBuffer) {
        const TSensorTriple* a = aEngine.iAccStandardBuffer->NextAfter(aClock);
        if (a && a->iTime < aTime) return true;
    }
    if (aOwn != 2 && aEngine.iGyroStandardBuffer) {
        const TGyroSample* g = aEngine.iGyroStandardBuffer->NextAfter(aClock);
        if (g && g->iTime < aTime) return true;
    }
    return false;
}

// ---- GPS ----------------------------------------------------------------------

void TGpsSample::Init() {
    iLongitude = iLatitude = 0;
    iReserved = iSpeed = iHeading = iHdop = 0;
    iStrong = iFair = 0;
    iReserved2[0] = iReserved2[1] = -1;
}

GpsPreprocessor::GpsPreprocessor(TPositioningData* aEngine) : Preprocessor(aEngine) {
    iRing = new TSampleRing(30);
    Reset();
}

void GpsPreprocessor::Reset() {
    for (TGpsSample& s : iSamples) s.Init();
    iRing->Clear();
    iPendingPulse = -1;
    iFix.Clear();
    iPulseMode = 0;
}

int32_t GpsPreprocessor::TakeNewRecord(double& aTime) {
    TGpsChannelSample latest;
    if (iEngine->iGpsStandardBuffer && iEngine->iGpsStandardBuffer->Latest(latest) && latest.iTime > iLastRecordTime) {
        iLastRecordTime = latest.iTime;
        aTime = latest.iTime;
        return 1;
    }
    aTime = 0;
    return 0;
}

void GpsPreprocessor::Process(double* /*aClock*/, double aPulseTime) {
    if (aPulseTime < 0 && iPulseMode) Reset();
    bool marked = false;
    double t = 0;
    while (TakeNewRecord(t)) {
        iFix.Copy(iEngine->iInputFix);
        iProgress = 1;
        // A pulse at or before the record is marked first, so the fix lands on it; a later pulse
        // is marked after the loop. With 10.0 pending and pulse 11.0, a fix at 10.4 fills slot
        // 10.0 and 11.0 becomes pending, while a fix at 11.3 leaves 10.0 empty and fills 11.0.
        if (aPulseTime >= 0 && !marked && iPulseMode && aPulseTime > 0 && t != 0 && aPulseTime <= t) {
            MarkPulse(aPulseTime);
            marked = true;
        }
        StoreFix();
    }
    if (aPulseTime > 0 && !marked) MarkPulse(aPulseTime);
    iPulseMode = aPulseTime >= 0 ? 1 : 0;
}

void GpsPreprocessor::MarkPulse(double aTime) {
    // A pulse that got no fix keeps its slot, empty.
    if (iPendingPulse >= 0 && iPendingPulse != aTime) iRing->Push(iPendingPulse, nullptr);
    iPendingPulse = aTime;
}

void GpsPreprocessor::StoreFix() {
    // A rejected fix leaves the pending pulse waiting for the next one.
    if (!iFix.iPositionValid || iFix.iGpsTime == iLastStoredGpsTime) return;
    iLastStoredGpsTime = iFix.iGpsTime;
    // iSamples runs parallel to the ring, so it needs at least as many elements as the ring has
    // slots. With no pulse pending, the fix replaces the newest slot's sample under the same pulse
    // time.
    const int32_t slot = iPendingPulse >= 0 ? iRing->iWrite : iRing->Wrap(iRing->iWrite - 1);
    TGpsSample& s = iSamples[slot];
    int32_t strong = 0, fair = 0;
    for (int32_t i = 0; i < iFix.iSatelliteCount && i < KGpsFixSatelliteCount; ++i) {
        if (!iFix.iSatellites[i].iUsed) continue;
        strong += iFix.iSatellites[i].iSnr > 20;
        fair += iFix.iSatellites[i].iSnr > 16;
    }
    s.iLongitude = iFix.iLongitude;
    s.iLatitude = iFix.iLatitude;
    // Four used satellites must pass the limit: levels 25, 22, 21 and 18 give three strong and
    // four fair, so only iFair is set.
    s.iStrong = strong > 3;
    s.iFair = fair > 3;
    s.iHdop = iFix.iHdop;
    s.iReserved2[0] = s.iReserved2[1] = -1;
    s.iSpeed = iFix.iSpeedMs;
    s.iHeading = iFix.iHeading * 0.01;
    iStrong = s.iStrong;
    iPending = 1;
    if (iPendingPulse >= 0) {
        iRing->Push(iPendingPulse, &s);
    } else if (TSampleRing::TEntry* newest = iRing->Back(0)) {
        newest->iSample = &s;
    }
    iPendingPulse = -1;
}

void GpsPreprocessor::BuildMeasurement(TPositionMeasurement& aOut) const {
    aOut = TPositionMeasurement{};
    const TSampleRing::TEntry* newest = iRing->Back(0);
    const auto* sample = newest ? static_cast<const TGpsSample*>(newest->iSample) : nullptr;
    // An empty newest slot gives no measurement; an older fix is not used in its place.
    if (!sample) return;
    aOut.iTime = newest->iTime;
    aOut.iLatitude = NmeaToRadExact(sample->iLatitude);
    aOut.iLongitude = NmeaToRadExact(sample->iLongitude);
    aOut.iNewPosition = 1;
    aOut.iCovariance[0] = aOut.iCovariance[2] = 100;
    aOut.iValid = 1;
}

void GpsPreprocessor::UpdateFilter(CFilter& aFilter) {
    TPositionMeasurement m;
    BuildMeasurement(m);
    if (m.iValid) aFilter.SetGpsPosition(m);
}

// ---- pulses -----------------------------------------------------------------------

int32_t PpsPreprocessor::NextPulse(double* aClock, int32_t aPulseMode) {
    const TPulseSample* pulse = iEngine->iPpsStandardBuffer ? iEngine->iPpsStandardBuffer->NextAfter(*aClock) : nullptr;
    if (!pulse) {
        iWaiting = 0;
        return 0;
    }
    if (aPulseMode) {
        // The inertial records before the pulse are taken first.
        iWaiting = 1;
        // Returning with iWaiting set and the clock unmoved brings another pass, which tries the
        // same pulse again.
        if (OlderRecordElsewhere(*iEngine, *aClock, pulse->iTime, 0)) return 0;
    }
    *aClock = pulse->iTime;
    iLatestPulse = pulse->iTime;
    return 1;
}

void PpsPreprocessor::Process(double* aClock, double /*aPulseTime*/) {
    const int32_t pulseMode = iEngine->iPulseFlag;
    // Without pulse mode the pulse still moves the clock but is not reported as progress.
    if (NextPulse(aClock, pulseMode) && pulseMode) iProgress = 1;
}

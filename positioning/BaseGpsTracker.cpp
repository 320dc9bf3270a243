/*
 * Keeps a copy of the latest fix and answers questions from it. While a route demonstration runs,
 * SimulateSatellites replaces the satellites in that fix with eight that drift at random;
 * CountUsedSatellites calls it first, so each count then moves them one step. The simulated table
 * is shared by all trackers, while each tracker has a fix of its own.
 */
#include "positioning/BaseGpsTracker.h"

#include <cstring>

#include "foundation/time/Random.h"
#include "positioning/PositioningEnvironment.h"

namespace {

struct TSimulatedSatellites {
    int32_t iCount;
    TGpsSatellite iEntries[KGpsFixSatelliteCount];
    int32_t iWalk[8];
    bool iFilled;
};
TSimulatedSatellites gSimulated = {};

int32_t Step() { return RandomInRange(-1, 1); }

int32_t Clamp(int32_t aValue, int32_t aLow, int32_t aHigh) {
    return aValue < aLow ? aLow : (aValue > aHigh ? aHigh : aValue);
}

} // namespace

CBaseGpsTracker::CBaseGpsTracker() {
    iFix.Clear();
    // Zeroed completely: the receiver kind of a new tracker is 0, not 8.
    iFix.iReceiverKind = 0;
}

int32_t CBaseGpsTracker::HasValidFix() { return iFix.iFixState == 2 ? IsPositionValid() : 0; }

int32_t CBaseGpsTracker::StoreFix(const TGpsFix& aFix) {
    iFix.Copy(aFix);
    return 0;
}

void CBaseGpsTracker::GetFixPosition(int32_t& aLongitude, int32_t& aLatitude) {
    aLongitude = iFix.iLongitude;
    aLatitude = iFix.iLatitude;
}

void CBaseGpsTracker::GetFixDateTime(TDateTime& aOut) { aOut = iFix.iDateTime; }

int32_t CBaseGpsTracker::IsFlightMode() { return iEnvironment ? iEnvironment->SettingsWord(390) : 0; }

int32_t CBaseGpsTracker::CountUsedSatellites() {
    SimulateSatellites();
    if (!HasValidFix()) return -1;
    // The receiver's own count: it also covers a receiver that lists no
    // satellites in use and one that uses more than the table's entries.
    return iFix.iSatellitesUsed;
}

void CBaseGpsTracker::SimulateSatellites() {
    if (!iEnvironment || !iEnvironment->DemoIsRunning()) return;
    gSimulated.iCount = 8;
    // The table goes into the fix before it is first filled.
    iFix.iSatelliteCount = gSimulated.iCount;
    // The fix therefore shows the values as they stood before this call's step. The copy must also
    // precede the loop, which sets iUsed in the fix and not in the table.
    std::memcpy(iFix.iSatellites, gSimulated.iEntries, sizeof iFix.iSatellites);
    for (int32_t i = 0; i < 8; ++i) {
        TGpsSatellite& s = gSimulated.iEntries[i];
        if (!gSimulated.iFilled) {
            s.iPrn = RandomInRange(1, 24);
            gSimulated.iWalk[i] = -2;
            s.iSnr = RandomInRange(1, 5);
            s.iElevation = RandomInRange(0, 89);
            s.iAzimuth = RandomInRange(0, 359);
        }
        gSimulated.iWalk[i] += Step();
        // Below 19 a satellite is unused, from 31 it is used, and in between the walk decides: at
        // an iSnr of 25, a walk of 0 leaves it out and a walk of 1 counts it.
        iFix.iSatellites[i].iUsed = (s.iSnr < 19 || (s.iSnr < 31 && gSimulated.iWalk[i] < 1)) ? 0 : 1;
        s.iSnr = Clamp(s.iSnr + Step(), 0, 45);
        s.iElevation = Clamp(s.iElevation + Step(), 0, 89);
    }
    iFix.iSatellitesUsed = 0;
    for (int32_t i = 0; i < 8; ++i) iFix.iSatellitesUsed += iFix.iSatellites[i].iUsed ? 1 : 0;
    // Set after the loop, because the test inside it must hold for all eight satellites on the
    // first pass.
    gSimulated.iFilled = true;
}

void CBaseGpsTracker::ResetSimulatedSatellites() { gSimulated = TSimulatedSatellites{}; }

int32_t IsClockQualityGood(int32_t aQuality) { return (aQuality == 5 || aQuality == 6) ? 1 : 0; }

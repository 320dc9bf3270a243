// CBaseGpsTracker: the base of the position tracker. It keeps a copy of the
// latest fix and answers the plain questions about it (where, when, how fast,
// which satellites, which receiver, whether there is a fix at all). As the
// positioning pipeline's tracker link it has no map matcher, position
// history or warner of its own: those come with the tracker built on it.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "positioning/GpsFix.h"
#include "positioning/GpsTrackerLink.h"

class MPositioningEnvironment;

class CBaseGpsTracker : public CBase, public MGpsTrackerLink {
public:
    CBaseGpsTracker();
    ~CBaseGpsTracker() override = default;

    virtual void SetEnvironment(MPositioningEnvironment* aEnvironment) { iEnvironment = aEnvironment; }
    // With fix state 2, whether the position is valid; else 0.
    virtual int32_t HasValidFix();
    // Copies the fix (all three blocks); 0.
    virtual int32_t StoreFix(const TGpsFix& aFix);
    virtual void GetFixPosition(int32_t& aLongitude, int32_t& aLatitude);
    virtual void GetFixDateTime(TDateTime& aOut);
    virtual int32_t GetHeading() { return iFix.iHeading; }
    virtual int32_t GetSpeed() { return iFix.iSpeedKmh; }
    virtual int32_t GetAltitude() { return iFix.iAltitude; }
    // The satellite count followed by its 14 entries.
    virtual const int32_t* GetSatellites() { return &iFix.iSatelliteCount; }
    virtual int32_t GetFixMode() { return iFix.iFixMode; }
    virtual int32_t IsPositionValid() { return iFix.iPositionValid; }
    virtual int32_t GetReceiverKind() { return iFix.iReceiverKind; }
    virtual const char* GetSourceName() = 0;
    virtual int32_t GetStatusWord1() { return iFix.iStatusWords[0]; }
    virtual int32_t GetStatusWord2() { return iFix.iStatusWords[1]; }
    virtual int32_t HasFix() { return (iFix.iFixState == 1 || iFix.iFixState == 2) ? 1 : 0; }
    virtual int32_t HasGoodFix() { return iFix.iFixState == 2 ? 1 : 0; }
    virtual int32_t HasNewInput() { return iNewInput; }

    // Setting word 390: while nonzero, GPS counts as switched off.
    int32_t IsFlightMode();
    // The used satellites of a valid fix; -1 without one.
    int32_t CountUsedSatellites();
    // During a route demonstration: eight simulated satellites wander about.
    void SimulateSatellites();
    static void ResetSimulatedSatellites();  // the program-wide table back to its start

    const TGpsFix& Fix() const { return iFix; }

    // ---- MGpsTrackerLink: no matcher, history or warner at this level.
    int32_t OnFix(const TGpsFix& aFix) override { return StoreFix(aFix); }
    int32_t GetNewMatcherHint(TMatcherHint&) override { return 0; }
    void ClearMatcherHint() override {}
    double GetMatchedRoadSpeedValue() override { return 0; }
    void RaiseNewInput() override { iNewInput = 1; }
    int32_t KeepsPositionHistory() override { return 0; }
    void AddPositionSample(const TPositionSample&) override {}
    void ConfigurePoiWarner(int32_t) override {}
    int32_t DemoCommand(int32_t) override { return 0; }
    void ResetMatcherOnResume() override {}
    void SetFixInProgress(int32_t) override {}

protected:
    TGpsFix iFix;
    MPositioningEnvironment* iEnvironment = nullptr;
    int32_t iNewInput = 0;
    int32_t iReserved[3] = {};
};

// The tracker until the full tracker exists: it keeps the fix and answers
// from it; its receiver text is the fix's receiver kind's.
class CNullGpsTracker : public CBaseGpsTracker {
public:
    const char* GetSourceName() override { return ReceiverKindText(iFix.iReceiverKind); }
};

// 1 for a clock quality of 5 or 6.
int32_t IsClockQualityGood(int32_t aQuality);

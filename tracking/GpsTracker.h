// CGpsTracker: the one object through which the system knows where the
// vehicle is. The environment hands it every fix (OnFix); it checks the fix,
// matches it to a road (CMapMatcher), dead-reckons along the road when the
// fix is lost, follows the on-road / off-road and on-route / off-route
// transitions, extrapolates the displayed position between fixes
// (UpdateDisplayPosition, every frame), smooths the heading, keeps the
// current location with its name and a short history of positions, and
// works out the speed-dependent volume.
//
// Files: GpsTracker.cpp (life cycle and queries), TrackerFix.cpp (the
// per-fix update, the plausibility test and dead reckoning),
// TrackerDisplay.cpp (display position and heading filter),
// TrackerLocation.cpp (current location, location text, history, volume).
#pragma once
#include <cstdint>
#include <memory>

#include "DataCore/Database/streets/Location.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/StopWatch.h"
#include "positioning/BaseGpsTracker.h"
#include "tracking/PositionHistory.h"
#include "tracking/TrackerServices.h"
#include "tracking/matcher/MapMatcher.h"

class CLocationNameLookup;

// The position handed to components that need only the position.
class IGpsPosition {
public:
    virtual ~IGpsPosition() = default;
    virtual MTrackerPoiWarner* GetPoiWarner() = 0;
    // The road of the current match: 0, -1 none, -9000 unreadable.
    virtual int32_t GetMatchedRoad(TLineRec& aOut) = 0;
    virtual int32_t GetSecondsToManoeuvre() = 0;
    virtual void AddTimeSaved(int32_t aMinutes) = 0;
};

// The speed-dependent volume for a base volume and a speed (-1 unknown);
// aLowFloor is the device feature that lets the volume fall to 5 and 0.
int32_t SpeedDependentVolume(int32_t aBase, int32_t aSpeedKmh, int32_t aHasSpeed, int32_t aLowFloor);

class CGpsTracker : public CBaseGpsTracker, public IGpsPosition {
public:
    CGpsTracker();
    ~CGpsTracker() override;

    // Creates the matcher over the environment's map: 0, or -4.
    int32_t Init(MTrackerEnvironment* aEnvironment);
    // The map changed (opened, closed or replaced): the matcher follows it
    // and every match is forgotten.
    void MapChanged();
    // The map is about to go: the matcher forgets it and reads nothing
    // until the next MapChanged.
    void DetachMap();

    // ---- the per-fix update (TrackerFix.cpp)
    int32_t OnFix(const TGpsFix& aFix) override;
    int32_t AcceptFix(const TPoint& aPosition, int32_t aSpeed, int32_t aCommit);
    int32_t IsFixTrusted(int32_t aCount);
    int32_t IsMatchedLineMarked();
    void ResetRouteProgress(int32_t aViasToSkip);
    void ResetTracking();
    int32_t CheckFreeMemory(int32_t aPlanning);

    // ---- display (TrackerDisplay.cpp)
    void UpdateDisplayPosition(int32_t aAheadMs);
    void UpdateHeadingFilter();

    // ---- location (TrackerLocation.cpp)
    int32_t GetCurrentLocation(TLocation& aOut);
    int32_t IsCurrentLocationNear();
    int32_t GetNearCurrentLocation(TLocation& aOut);
    void GetCachedLocation(TLocation& aOut) const;
    const Tdes& GetCurrentLocationName();
    void StepLocationNameLookup();
    int32_t SetLocationText(const Tdes& aText);
    const Tdes& LocationText() const { return iLocationText; }
    void UpdateSpeedVolume(int32_t aApplyToMusic);
    int32_t LastAppliedVolume() const { return iLastVolume; }

    // ---- queries
    int32_t HasValidFix() override;
    int32_t HasPureGpsFix();
    int32_t IsDeadReckoning();
    int32_t IsDeadReckoningActive();
    int32_t GetPosition(TPoint& aOut);
    const TPoint& GetDisplayPosition() const { return iDisplayPosition; }
    const TPoint& GetLastKnownPosition() const { return iLastKnownPosition; }
    const TPoint& GetMatchedPosition() const { return iMatchedPosition; }
    void GetDisplayPositionDegrees(double& aLongitude, double& aLatitude) const {
        aLongitude = iDisplayLongitude;
        aLatitude = iDisplayLatitude;
    }
    int32_t GetHeading() override { return iDisplayHeading; }
    int32_t GetLastKnownHeading() const { return iPreviousHeading; }
    int32_t GetSpeed() override { return iSpeed; }
    int32_t GetDisplaySpeed() const { return iDisplaySpeed; }
    int32_t GetSmoothedHeading() const { return iSmoothedHeading; }
    int32_t GetPreviousSmoothedHeading() const { return iPreviousSmoothed; }
    int32_t GetFixInterval() const { return iFixInterval; }
    int32_t GetSecondsWithoutFix() const { return int32_t(iNoFix.ElapsedSeconds()); }
    int32_t GetSecondsOnRoad() const { return int32_t(iOnRoadSince.ElapsedSeconds()); }
    int32_t GetSecondsOffRoad() const { return int32_t(iOffRoadSince.ElapsedSeconds()); }
    const char* GetSourceName() override;
    int32_t IsReplayActive();
    int32_t IsFollowingRoute();
    int32_t GetRouteIndex();
    int32_t IsSlowTravel();
    int32_t IsOnRoad() const { return iOnRoad; }
    int32_t IsOnRoute() const { return iOnRoute; }
    int32_t GetRouteState() const { return iRouteState; }
    // The instruction the vehicle approaches; -1 while off the road in the
    // route's off-road mode 2.
    int32_t GetCurrentInstructionIndex() const { return iOffRoadMode == 2 ? -1 : iInstructionIndex; }
    void SetRouteState(int32_t aState);
    int32_t AcceptedFixCount() const { return iAcceptedCount; }
    int32_t DeadReckoningDistanceCm() const { return iDeadReckoningCm; }
    int32_t OffRoadMode() const { return iOffRoadMode; }
    void SetOffRoadMode(int32_t aMode) { iOffRoadMode = aMode; }
    int32_t OffRoadDistance() const { return iOffRoadDistance; }
    void ResetOffRoadDistance() { iOffRoadDistance = 0; }
    // The route node of the match (-1 off the route), the instruction being
    // followed and the metres driven since the route was left.
    int32_t GetRouteNode() const { return iRouteNode; }
    int32_t GetInstructionIndex() const { return iInstructionIndex; }
    int32_t DrivenSinceLeft() const { return iDrivenSinceLeft; }
    // The two hold-offs after a plan before the next off-route re-plan (the
    // first read at up to 8 km/h, the second above): stopped, or started
    // reading 0 for the given milliseconds (-1 leaves one stopped).
    void StopReplanHoldOffs() {
        iLowSpeedHoldOff.Stop();
        iHighSpeedHoldOff.Stop();
    }
    void StartReplanHoldOffs(int32_t aFirstMs, int32_t aSecondMs) {
        if (aFirstMs >= 0) iLowSpeedHoldOff.StartWithOffset(aFirstMs);
        if (aSecondMs >= 0) iHighSpeedHoldOff.StartWithOffset(aSecondMs);
    }
    int32_t ReplanHoldOffRunning() const { return iLowSpeedHoldOff.IsRunning() || iHighSpeedHoldOff.IsRunning(); }
    int32_t GetMatchedRoadSpeedValue2();
    void GetRecordedFix(TPoint& aPosition, uint32_t& aSeconds) const {
        aPosition = iLastAcceptedPosition;
        aSeconds = iLastAcceptedSeconds;
    }
    CMapMatcher* Matcher() { return iMatcher.get(); }
    // The road under the displayed position (the match moved along by the
    // display or by dead reckoning): 0 with its line, -1 off the road.
    int32_t GetDisplayRoad(TLineRec& aOut);
    const TLocation& CachedLocationRef() const { return iCachedLocation; }
    int32_t HasMatchedLocation() const { return iMatchedLocation; }

    // ---- IGpsPosition
    MTrackerPoiWarner* GetPoiWarner() override;
    int32_t GetMatchedRoad(TLineRec& aOut) override;
    int32_t GetSecondsToManoeuvre() override { return 1 << 20; }
    void AddTimeSaved(int32_t aMinutes) override;

    // ---- MGpsTrackerLink (the GPS idle object)
    int32_t GetNewMatcherHint(TMatcherHint& aOut) override;
    void ClearMatcherHint() override;
    double GetMatchedRoadSpeedValue() override { return GetMatchedRoadSpeedValue2(); }
    int32_t KeepsPositionHistory() override { return iHistory ? 1 : 0; }
    void AddPositionSample(const TPositionSample& aSample) override;
    int32_t FindPositionSample(int64_t aTick, TPositionSample& aOut) const;
    void ConfigurePoiWarner(int32_t aWhat) override;
    void ResetMatcherOnResume() override;
    void SetFixInProgress(int32_t aOn) override { iFixInProgress = aOn; }

private:
    void CopyBaseFix(const TGpsFix& aFix);
    void RecordAcceptedFix(const TGpsFix& aFix);
    void ResetHeadingAndSpeedFromFix();
    void ClearDeadReckoning();
    int32_t DeadReckonStep(int32_t aMarked);
    void FollowRoute();
    void FollowRouteOffRoad(const TPoint& aPosition);
    void OffRouteDecision();
    int32_t InstructionLimit(int32_t aWhileDeadReckoning);
    int32_t RoadHeadingAhead(int32_t aDistanceCm);
    void RefreshCachedLocation();
    int32_t Usable() const { return iTrackerEnvironment != nullptr; }

    MTrackerEnvironment* iTrackerEnvironment = nullptr;
    std::unique_ptr<CMapMatcher> iMatcher;
    std::unique_ptr<CPositionHistory> iHistory;
    std::unique_ptr<CLocationNameLookup> iLookup;
    int64_t iNextLookupTime = 0;
    Tbuf<256> iLocationText;
    Tbuf<256> iNameScratch;
    int32_t iFixInProgress = 0;

    // sensor-path display state
    int32_t iSensorStart = 0;
    int32_t iSensorInterval = 1000;
    int32_t iSensorPathHeld = 0;
    int64_t iSensorJumpTime = 0;
    TMatchSegment iHeldSegment;
    TPoint iSensorDisplayPoint;
    int32_t iSensorDisplayHeading = 0;
    int32_t iSensorHold = 0;
    int64_t iSensorHoldStart = 0;
    int32_t iSensorHoldHeading = 0;
    int32_t iSensorHeading = 0;
    int32_t iSensorDistance = 0;
    int32_t iSensorSpeed = 0;

    int32_t iDemoMode = 0;
    int64_t iReplayTime = -1;

    TLocation iCachedLocation;
    int32_t iMatchedLocation = 0;
    int32_t iCacheValid = 0;

    // fix acceptance
    int32_t iAcceptedCount = 0;
    int32_t iJumpCount = 0;
    int32_t iFirstFixSeen = 0;
    TDateTime iPreviousFixTime;
    TDateTime iThisFixTime;
    TDateTime iPreviousGoodTime;
    int64_t iPreviousReceiveTick = 0;
    TPoint iLastAcceptedRaw;
    TPoint iLastAcceptedPosition;
    uint32_t iLastAcceptedSeconds = 0;

    // motion
    TPoint iMatchedPosition;
    int32_t iSpeed = 0;
    int32_t iPreviousSpeed = 0;
    int32_t iHeading = 0;
    int32_t iPreviousHeading = 0;
    int32_t iHeadingChange = 0;
    int32_t iPreviousHeadingChange = 0;
    TPoint iLastKnownPosition;
    int32_t iFixInterval = 1000;
    int64_t iLastFixTick = 0;
    int32_t iFixAge = 0;

    // road and route
    int32_t iOnRoad = 0;
    TStopWatch iOnRoadSince;
    TStopWatch iOffRoadSince;
    TPoint iLastOnRoadPosition;
    int32_t iOnRoute = 0;
    TStopWatch iOnRouteSince;
    TStopWatch iSinceLeftRoute;
    int32_t iRouteSearchHint = 0;
    int32_t iRouteNode = -1;
    int32_t iRouteElement = 0;
    int32_t iDeadReckonedNode = 0;
    int32_t iInstructionIndex = 0;
    int32_t iRouteState = 2;
    int32_t iOffRoadMode = 0;
    int32_t iOffRoadDistance = 0;

    // display
    TPoint iDisplayPosition;
    TRoadID iDisplayRoad = KNoRoad;
    double iDisplayLongitude = 0;
    double iDisplayLatitude = 0;
    int32_t iDisplaySpeed = 0;
    int32_t iDisplayHeading = 0;
    int32_t iRoadHeading = 0;
    int32_t iSmoothedHeading = 0;
    int32_t iPreviousSmoothed = 0;
    int32_t iLastSmoothedChange = 0;
    int32_t iTurnCounter = 0;

    // route figures
    int32_t iDistanceToManoeuvre = 0;
    int32_t iPreviousDistanceToManoeuvre = 0;
    int32_t iDrivenSinceLeft = 0;
    int32_t iLeftFiguresValid = 0;
    int32_t iViasReachedWhilePlanning = 0;

    // fix and dead reckoning
    int32_t iValidFix = 0;
    int32_t iSensorData = 0;
    int32_t iDeadReckoning = 0;
    int32_t iDeadReckoningEnded = 0;
    int32_t iDeadReckoningSteps = 0;
    int32_t iDeadReckoningCm = 0;
    TStopWatch iValidFixSince;
    TStopWatch iNoFix;
    TStopWatch iLowSpeedHoldOff;
    TStopWatch iHighSpeedHoldOff;
    TStopWatch iUTurn;
    int32_t iUTurnNode = -1;
    TStopWatch iAnnouncement;
    int32_t iDistanceToVia = 0x7fffffff;

    TStopWatch iMemoryCheck;
    int32_t iMinutesSaved = 0;
    int32_t iReceiverType = 0;
    int32_t iSensorPositionNow = 0;
    int32_t iSensorPositionEnded = 0;
    int32_t iTakeNextFixFresh = 0;
    int32_t iMovingForward = 1;
    int32_t iDeadReckoningOnRoad = 0;
    int32_t iLastVolume = -1;
    int32_t iOdometerGain = 0;
    int32_t iSensorRestart = 0;
};

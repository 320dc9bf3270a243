// CGpsTracker: the one object through which the system knows where the
// vehicle is. The environment hands it every fix (OnFix); it checks the fix,
// matches it to a road (CMapMatcher), dead-reckons along the road when the
// fix is lost, follows the on-road / off-road and on-route / off-route
// transitions, extrapolates the displayed position between fixes
// (UpdateDisplayPosition, every frame), smooths the heading, keeps the
// current location with its name and a short history of positions, and
// works out the speed-dependent volume. On the route it keeps its place, the
// instruction ahead and the figures to the manoeuvre, the vias and the
// destination, times the spoken announcements, looks ahead for the next
// signpost and motorway exit, warns of points of interest, and drives the
// route demonstration.
//
// Files: GpsTracker.cpp (life cycle and queries), TrackerFix.cpp (the
// per-fix update, the plausibility test and dead reckoning),
// TrackerDisplay.cpp (display position and heading filter),
// TrackerLocation.cpp (current location, location text, history, volume),
// RouteFollowing.cpp (place on the route, figures, vias, arrival),
// Announcements.cpp (when each announcement is spoken), Demonstration.cpp
// (the demonstration track and the replay commands), PoiWarnings.cpp (the
// sound of each point-of-interest warning).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "DataCore/Database/streets/Location.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/StopWatch.h"
#include "guidance/Instruction.h"
#include "positioning/BaseGpsTracker.h"
#include "tracking/DemoTrack.h"
#include "tracking/NextFinders.h"
#include "tracking/PoiWarner.h"
#include "tracking/PositionHistory.h"
#include "tracking/TrackerServices.h"
#include "tracking/matcher/MapMatcher.h"

class CInfoForScript;
class CLocationNameLookup;
class CRouteRoads;

// What the dispatcher plays for one warning.
struct TPoiAlertSpec {
    int32_t iKind = 2;        // 0 none played, 2 built-in alert, 4 the type's sound, 5 own file
    int32_t iSpokenText = 0;  // the text is spoken, not played
    int32_t iSoundId = 0;
    int32_t iSpeedingOnly = 0;
    Tbuf<256> iText;          // file name or text
};

// The position handed to components that need only the position.
class IGpsPosition {
public:
    virtual ~IGpsPosition() = default;
    virtual IPoiWarner* GetPoiWarner() = 0;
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
    // The tracker's state for test scripts: the satellites used ("nr_sats",
    // -1 without a valid fix), the position as latitude and longitude in
    // the user's coordinate format (two "POS" texts), whether the route
    // demonstration plays ("is_demo_playing") and whether it plays with a
    // known replay time ("is_demo_looped").
    void WriteScriptState(CInfoForScript& aWriter);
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
    int32_t GetRouteEndIndex(int32_t aNodes, int32_t aLeg);
    int32_t GetDistanceToNextManoeuvre() const { return iDistanceToManoeuvre; }
    int32_t GetTimeToNextManoeuvre() const { return iTimeToManoeuvre; }
    int32_t IsNearNextManoeuvre() const { return iPreviousDistanceToManoeuvre < 16 ? 1 : 0; }
    int32_t GetDistanceTravelledOffRoute();
    int32_t GetDrivenDelay() const { return iOnRoute ? iDrivenDelay : 0; }
    int32_t GetDrivenDistance() const { return iOnRoute ? iDrivenDistance : 0; }
    int32_t GetDrivenTime() const { return iOnRoute ? iDrivenTime : 0; }
    int32_t GetElementLengthLeft() const { return iElementLengthLeft; }
    // The distance to the next via (-1 none, the largest value while not
    // worked out) and where the route was left.
    int32_t GetDistanceToNextVia() const { return iDistanceToVia; }
    void SetDistanceToNextVia(int32_t aMetres) { iDistanceToVia = aMetres; }
    int32_t GetLeftRouteNode() const { return iLeftRouteNode; }
    // A reference to the road list of the route left (the caller releases it), null none.
    CRouteRoads* TakeLeftRouteRoads();
    int32_t ViasReachedWhilePlanning() const { return iViasReachedWhilePlanning; }
    void ClearViasReachedWhilePlanning() { iViasReachedWhilePlanning = 0; }
    int32_t IsCanWarnNow(int32_t aSeconds) { return CanWarnNow(aSeconds); }
    int32_t CanWarnNow(int32_t aSeconds);
    int32_t GetMinutesSaved() const { return iMinutesSaved; }
    TPoint GetRoutePoint() const { return iRoutePoint; }

    // ---- route following and its figures (RouteFollowing.cpp)
    void RememberLeftRoute(int32_t aResetDriven, int32_t aClear, int32_t aNode);
    int32_t GetDistanceToRouteNode(int32_t aNode);
    int32_t GetDistanceToDestination();
    int32_t GetTimeToRouteNode(int32_t aNode);
    int32_t GetTimeToDestination();
    int32_t GetRemainingTrafficDelay();
    int32_t GetRemainingSecondDelay();
    int32_t GetRemainingSlowedLength();
    int32_t GetRoutePosition(int32_t& aNode, int32_t& aOffset);
    // Whether a vehicle at aAt has left the route's start: it is elsewhere,
    // and moves or lies more than 50 m from it.
    bool IsAwayFromRouteStart(const CRouteBase& aRoute, const TPoint& aAt) const;
    void UpdateRouteProgressMark();
    void RefreshRouteProgressMark(int32_t aNode, int32_t aOffset);
    int32_t GetCurrentLegIndex();
    int32_t IsRouteFromItinerary();
    void UpdateRouteFigures();
    void UpdateOffRoadFigures();

    // For tools and tests that time the announcements without driving: the
    // instruction followed, the distance to its manoeuvre and the speed as a
    // route-following update leaves them (on the route, route state 2).
    void SetRouteSituation(int32_t aInstruction, int32_t aDistanceToManoeuvre, int32_t aSpeedKmh) {
        iInstructionIndex = aInstruction;
        iDistanceToManoeuvre = iPreviousDistanceToManoeuvre = aDistanceToManoeuvre;
        iSpeed = iPreviousSpeed = aSpeedKmh;
        iOnRoute = 1;
        iRouteState = 2;
        iOffRoadMode = 0;
    }

    // ---- spoken instructions (Announcements.cpp)
    int32_t CheckInstructionAnnouncements();
    const TInstruction* GetCurrentInstruction();
    // The voice that speaks the instructions (the driving view repeats one
    // through it); null without one.
    MInstructionToVoice* InstructionVoice() { return iTrackerEnvironment ? iTrackerEnvironment->InstructionVoice() : nullptr; }
    int32_t GetInstructionAtManoeuvre(TInstruction& aOut);
    // The manoeuvre that follows the current one at once (the two are
    // announced together), once the vehicle is at the current one (within
    // 15 m): 1 and the following instruction, else 0. Until then the driver
    // is shown the distance to the current one.
    int32_t GetFollowingInstruction(TInstruction& aOut);
    void ResetAnnouncements();
    // The flags of the last decision that announced (1 far, 2 near, 4 final,
    // 0x10 final at the manoeuvre) and the distance of the last near one.
    int32_t LastAnnouncementFlags() const { return iLastAnnouncementFlags; }
    int32_t LastPrepareDistance() const { return iLastPrepareDistance; }

    // ---- the route demonstration (Demonstration.cpp)
    int32_t DemoCommand(int32_t aCommand) override;
    int32_t DemoMode() const { return iDemoMode; }
    int32_t BuildDemoTrack(CDemoTrack& aTrack, CRouteBase& aRoute, MRoadMatcher& aMap, CInstructionBase* aInstructions,
                           int32_t aMaxSpeed);
    int32_t GetDemoSpeedForNode(CRouteBase& aRoute, MRoadMatcher& aMap, int32_t aNode);
    int32_t GetDemoSpeedForLine(CRouteBase* aRoute, MRoadMatcher& aMap, TLineRec& aLine);
    const CDemoTrack& DemoTrack() const { return iDemoTrack; }
    // The fix the player's position aReplay gives, sample aEmitted of the
    // demonstration track (the player's count of points emitted before it):
    // a receiver that reports the track exactly, a good fix with position,
    // speed (also the sample's own metres a second, the distance from the
    // sample before, which the matcher's distance driven takes), heading and
    // time.
    void DemonstrationFix(const TReplayFix& aReplay, int32_t aEmitted, TGpsFix& aOut) const;

    // ---- look-ahead and warnings
    CNextHighwayFinder* GetNextHighwayFinder() { return iHighwayFinder.get(); }
    CNextSignpostFinder* GetNextSignpostFinder() { return iSignpostFinder.get(); }
    void ResetFinders(int32_t aPending);
    CPoiWarner& PoiWarner() { return iPoiWarner; }
    int32_t RunPoiWarnings();
    void GetPoiAlertSpec(TPoiAlertSpec& aOut, const TPoiWarnRec& aRecord, const TPoiCategorySettings& aSettings);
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
    IPoiWarner* GetPoiWarner() override { return &iPoiWarner; }
    int32_t GetMatchedRoad(TLineRec& aOut) override;
    int32_t GetSecondsToManoeuvre() override;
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
    // The odometer's placement on the route followed or the matched road.
    int32_t PlacementRouteNodeCount() override;
    int32_t PlacementRouteNode(int32_t aIndex, int32_t& aNodeId, int32_t& aMetres) override;
    int32_t PlacementOnRoute() override { return Route() && IsOnRoute() ? 1 : 0; }
    int32_t PlacementRouteIndex() override { return GetRouteNode(); }
    int32_t PlacementMatchedPoint(TPoint& aOut) override;
    int32_t StartMatcherCursor() override;
    int32_t AdvanceMatcherCursor(int32_t aMetres, TPoint& aOut, int32_t& aHeading) override;
    void SetFixInProgress(int32_t aOn) override { iFixInProgress = aOn; }

private:
    void CopyBaseFix(const TGpsFix& aFix);
    void RecordAcceptedFix(const TGpsFix& aFix);
    void ResetHeadingAndSpeedFromFix();
    void ClearDeadReckoning();
    int32_t DeadReckonStep(int32_t aMarked);
    void FollowRoute();
    int32_t FollowRouteOffRoad(const TPoint& aPosition);
    void OffRouteDecision();
    // Route following's parts (RouteFollowing.cpp).
    void PassViasUpTo(int32_t aNode, CRouteBase& aRoute);
    // The vias reached (within 99 m) while a plan runs; the vias on the route
    // the match has passed: true when one was skipped (the route counts as
    // left).
    void CheckViasWhilePlanning();
    bool CheckViasOnRoute(CRouteBase& aRoute);
    void UpdateInstructionIndex(CRouteBase& aRoute, CInstructions& aList);
    void UpdateViaDistance(CRouteBase& aRoute);
    void ClearViaDistance();
    void CheckUTurn(CRouteBase& aRoute, CInstructions& aList);
    void Arrive(int32_t aFromOffRoad);
    void ArrivalSequence();
    int32_t RouteLineShapeDistance(CRouteBase& aRoute, int32_t aNode, const TPoint& aPoint, int32_t& aToEnd,
                                   TPoint* aProjection);
    // The shape of the route line between two node records, read from the
    // map or kept from the last read of the same two nodes.
    const TPoint* RouteLineShape(MRoadMatcher& aMap, const TNodeRec& aFrom, const TNodeRec& aTo, int32_t& aCount);
    int32_t ViaOffset(CRouteBase& aRoute, int32_t aVia);
    void ResetTrackingState();
    CRouteBase* Route() const { return iTrackerEnvironment ? iTrackerEnvironment->FollowedRoute() : nullptr; }
    CInstructions* List() const { return iTrackerEnvironment ? iTrackerEnvironment->Instructions() : nullptr; }
    int32_t InstructionLimit(int32_t aWhileDeadReckoning);
    int32_t RoadHeadingAhead(int32_t aDistanceCm);
    void RefreshCachedLocation();
    int32_t Usable() const { return iTrackerEnvironment != nullptr; }

    MTrackerEnvironment* iTrackerEnvironment = nullptr;
    std::unique_ptr<CMapMatcher> iMatcher;
    // The last route line's shape: every display update measures the
    // vehicle along the same line several times (the figures, the route
    // position, the via, the instruction), and the line changes only at a
    // route node. Forgotten whenever the map changes.
    struct TRouteLineShapeKept {
        MRoadMatcher* iMap = nullptr;
        TNodeRec iFrom, iTo;
        std::vector<TPoint> iPoints;  // empty: nothing kept
    } iRouteLineShape;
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
    // The time of the good fixes since the last one the matcher took (those
    // held back as jumps): the matcher's next step covers them too.
    int32_t iUnmatchedMs = 0;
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
    int32_t iTimeToManoeuvre = 0;
    int32_t iDrivenDelay = 0;
    int32_t iDrivenSecondDelay = 0;
    int32_t iDrivenSlowed = 0;
    int32_t iDrivenDistance = 0;
    int32_t iElementLengthLeft = 0;
    int32_t iDrivenTime = 0;
    // left route
    int32_t iLeftRouteDistance = 0;
    int32_t iDrivenSinceLeft = 0;
    int32_t iLeftFiguresValid = 0;
    int32_t iLeftRouteNode = -1;
    CRouteRoads* iLeftRoads = nullptr;
    int32_t iLeftViaNode = -1;
    int32_t iViasReachedWhilePlanning = 0;

    // fix and dead reckoning
    int32_t iValidFix = 0;
    int32_t iSensorData = 0;
    int32_t iDeadReckoning = 0;
    int32_t iDeadReckoningEnded = 0;
    int32_t iDeadReckoningSteps = 0;
    int32_t iDeadReckoningCm = 0;
    // The point dead reckoning last reached, and for how many steps it has
    // not moved from it.
    TPoint iDeadReckonedPoint;
    int32_t iDeadReckoningStill = 0;
    TStopWatch iValidFixSince;
    TStopWatch iNoFix;
    TStopWatch iLowSpeedHoldOff;
    TStopWatch iHighSpeedHoldOff;
    TStopWatch iUTurn;
    int32_t iUTurnNode = -1;
    TStopWatch iAnnouncement;
    int32_t iLastAnnouncementFlags = 4;
    int32_t iLastPrepareDistance = 0;
    int32_t iDistanceToVia = 0x7fffffff;
    TPoint iRoutePoint;

    // look-ahead, warnings, demonstration
    std::unique_ptr<CNextHighwayFinder> iHighwayFinder;
    int32_t iHighwayResetPending = 0;
    std::unique_ptr<CNextSignpostFinder> iSignpostFinder;
    CPoiWarner iPoiWarner;
    CDemoTrack iDemoTrack;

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

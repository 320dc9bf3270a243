// The tracker's per-fix update: the fix interval, the plausibility test
// (outliers are rejected twice and taken the third time), the matcher step,
// dead reckoning along the road while the fix is lost, the on-road and
// on-route transitions, the display and heading updates, the location cache
// and the off-route decision.
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/time/WallClock.h"
#include "guidance/InstructionList.h"
#include "guidance/InstructionVoice.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "tracking/LocationNameLookup.h"

namespace {

int32_t Wrap18000(int32_t aValue) {
    while (aValue > 18000) aValue -= 36000;
    while (aValue < -18000) aValue += 36000;
    return aValue;
}

int32_t Seconds1970(const TDateTime& aTime) { return int32_t(DateTimeToSeconds(aTime)); }

// The accuracy figure per unit of dilution of precision (see step 17).
constexpr double KAccuracyPerHdop = 15.0;

// Dead-reckoning steps that move the position nothing before dead reckoning
// ends.
constexpr int32_t KStillSteps = 3;

} // namespace

void CGpsTracker::ResetHeadingAndSpeedFromFix() {
    iHeading = iPreviousHeading = iFix.iHeading;
    iSpeed = iPreviousSpeed = iFix.iSpeedKmh;
}

void CGpsTracker::ClearDeadReckoning() {
    iDeadReckoning = 0;
    iDeadReckoningOnRoad = 0;
    iDeadReckoningSteps = 0;
    iDeadReckoningStill = 0;
}

void CGpsTracker::RecordAcceptedFix(const TGpsFix& aFix) {
    aFix.PositionE5(iLastAcceptedPosition);
    int32_t quality = 0;
    TCalDateTime now;
    quality = GetClockDateTime(now, 0);
    iLastAcceptedSeconds = IsClockQualityGood(quality) ? uint32_t(Seconds1970(aFix.iDateTime)) : 0;
}

void CGpsTracker::CopyBaseFix(const TGpsFix& aFix) {
    const int32_t lon = iFix.iLongitude, lat = iFix.iLatitude, speed = iFix.iSpeedKmh, heading = iFix.iHeading;
    const double speedMs = iFix.iSpeedMs;
    iFix.Copy(aFix);
    iFix.iLongitude = lon;
    iFix.iLatitude = lat;
    iFix.iSpeedKmh = speed;
    iFix.iSpeedMs = speedMs;
    iFix.iHeading = heading;
}

int32_t CGpsTracker::IsFixTrusted(int32_t aCount) {
    if (aCount >= 3) {
        if (iFix.iFixFlags & KFixDeadReckoned) iSensorPathHeld = 0;
        return 1;
    }
    if ((iFix.iFixFlags & KFixDeadReckoned) && iSensorPathHeld) return 1;
    return (iReceiverType == 2 && iFix.iHdop <= 1.0) ? 1 : 0;
}

int32_t CGpsTracker::IsMatchedLineMarked() {
    if (!iOnRoad || !iMatcher) return 0;
    TLineRec line;
    if (GetMatchedRoad(line) != 0) return 0;
    MRoadMatcher* map = iMatcher->Map();
    return (map && map->IsLineUnderground(line)) ? 1 : 0;
}

int32_t CGpsTracker::AcceptFix(const TPoint& aPosition, int32_t aSpeed, int32_t aCommit) {
    if (iAcceptedCount == 0) {
        if (!aCommit) return 0;
        iHeadingChange = iPreviousHeadingChange = 0;
        if (!iDeadReckoning) ResetHeadingAndSpeedFromFix();
        iMatchedPosition = iLastKnownPosition = aPosition;
    } else {
        int32_t c = 1000;
        if (aCommit) {
            // Times far apart (a day, or a clock that jumped) stay within range.
            const int64_t seconds = int64_t(Seconds1970(iThisFixTime)) - Seconds1970(iPreviousFixTime);
            const int64_t ms = seconds * 1000 + (iThisFixTime.iMicroSecond - iPreviousFixTime.iMicroSecond) / 1000;
            c = ms <= 0 ? 1000 : int32_t(std::min<int64_t>(ms, 86400000));
        }
        const int32_t d = int32_t(int64_t(aSpeed - iSpeed) * 10000 / (int64_t(c) * 36));
        bool jump = false;
        if (d < 0 || iValidFix) {
            jump = d < -6;
            if (d > 8) jump = jump || iPreviousSpeed != 0;
        }
        if ((iFix.iFixFlags & KFixDeadReckoned) && iSensorStart) jump = false;
        const bool sensorPosition = iSensorPositionNow || iSensorPositionEnded;
        if (sensorPosition) jump = false;
        int32_t f = MapDistance(iLastAcceptedPosition, aPosition);
        if ((iFix.iFixFlags & KFixDeadReckoned) && iSensorStart) f = iSensorDistance / 100;
        int32_t l = std::max(iPreviousSpeed, aSpeed);
        int32_t m;
        if (l > 1) {
            l = std::max(l, 5);
            c = std::max(c, 3000);
            const int32_t gain = std::max(0, aSpeed - iSpeed);
            m = int32_t(std::min<int64_t>(int64_t(gain) * c * c / 7200000, 1 << 30));
            const int32_t bearing = MapBearing(iLastAcceptedPosition, aPosition);
            const int32_t r = SignedAngleDifference(iPreviousHeading / 100, bearing);
            m += int32_t(std::min<int64_t>(int64_t(l) * c / 3600, 1 << 29));
            if (std::abs(r) < 90) m += int32_t(int64_t(90 - std::abs(r)) * m / 90);
            m = std::max(m, 35);
        } else {
            m = int32_t(int64_t(c) * 15 / 1000);
        }
        // The fix's own likely error: two fixes of a receiver whose error is
        // fresh at every fix lie that much apart without any movement, and
        // a fix held back for it costs the matcher a position.
        if (iFix.iHdop > 0) m += int32_t(std::min(iFix.iHdop * KAccuracyPerHdop, 1000.0));
        jump = !sensorPosition && (jump || (m < f && l != 0));
        if (!aCommit) return jump ? 0 : 1;
        if (jump) {
            if (!iFirstFixSeen) {
                iFirstFixSeen = 1;
                iNoFix.StartWithOffset(-4000);
            }
            if (++iJumpCount < 3) return 0;
            iLastAcceptedPosition = aPosition;
            iPreviousFixTime = iThisFixTime;
            RecordAcceptedFix(iFix);
            iLastAcceptedPosition = aPosition;
            const int32_t heading = (iFix.iHeading + 50) / 100;
            if (!iMatcher->Resume(aPosition, heading, iFix.iSpeedKmh) && iOffRoadMode == 0) ResetRouteProgress(0);
            ResetHeadingAndSpeedFromFix();
            iJumpCount = 0;
            // Taken: the next fixes are judged from here.
            iMatchedPosition = iLastKnownPosition = aPosition;
            return 0;
        }
    }
    iLastAcceptedPosition = aPosition;
    iPreviousFixTime = iThisFixTime;
    RecordAcceptedFix(iFix);
    iLastAcceptedPosition = aPosition;
    if (!iFirstFixSeen) {
        iFirstFixSeen = 1;
        iNoFix.StartWithOffset(-4000);
    }
    ++iAcceptedCount;
    iJumpCount = 0;
    // A receiver's fix is matched from the first: the match needs its first
    // fixes to find the road, and a driver sees the position at once. Until
    // three have come it is not trusted to dead-reckon from (step 22); a
    // sensor unit's fixes keep their own rule.
    const int32_t trusted = IsFixTrusted(iAcceptedCount);
    return (trusted || !(iFix.iFixFlags & KFixDeadReckoned)) ? 1 : 0;
}

int32_t CGpsTracker::InstructionLimit(int32_t aWhileDeadReckoning) {
    CInstructions* list = List();
    if (!Route() || !list || list->Count() == 0) return -1;
    const TInstruction& x = list->GetInstruction(iOffRoadMode == 2 ? -1 : iInstructionIndex);
    return (aWhileDeadReckoning && iRouteElement < x.iNodeIndex) ? x.iNodeIndex : x.iEndNodeIndex;
}

void CGpsTracker::ResetRouteProgress(int32_t aViasToSkip) {
    iRouteNode = -1;
    iRouteElement = 0;
    iRouteSearchHint = 0;
    iInstructionIndex = 0;
    iDistanceToManoeuvre = iPreviousDistanceToManoeuvre = 0;
    iTimeToManoeuvre = 0;
    iDrivenDelay = iDrivenSecondDelay = iDrivenSlowed = iDrivenDistance = iElementLengthLeft = iDrivenTime = 0;
    const int32_t kind = iTrackerEnvironment ? iTrackerEnvironment->Planning().RunningPlanKind() : -1;
    if (kind != 2 && kind != 3 && kind != 9 && kind != 10 && kind != 13) iUTurn.StartWithOffset(-60000);
    iUTurnNode = -1;
    iDistanceToVia = 0x7fffffff;
    CRouteBase* route = iTrackerEnvironment ? iTrackerEnvironment->FollowedRoute() : nullptr;
    if (iMatcher) iMatcher->SetRoute(route);
    if (iOffRoadMode == 2) iOffRoadMode = 0;
    else if (iOffRoadMode != 0 && iOnRoad) iOffRoadMode = 0;
    else if (iOffRoadMode == 1 && route) iOffRoadMode = 2;
    // Vias the new route starts beyond.
    CRoute* r = static_cast<CRoute*>(route);
    if (r && r->HasPendingVias()) {
        r->SetPassedVias(std::min(r->PassedVias() + std::max(aViasToSkip, 0), r->ViaCount()));
        if (r->PassedVias() > 0) {
            const int32_t after = std::min(r->Via(r->PassedVias() - 1).iNodeIndex + 1, r->NodeCount() - 1);
            iRouteSearchHint = (r->Node(after).iLength + 50) / 100;
        }
    }
    bool viaBehind = false;
    if (r && iMatcher && iMatcher->IsOnRoute() && iTrackerEnvironment->Planning().PendingViaCount() > 0 &&
        r->HasPendingVias() && iMatcher->HasRoad()) {
        int32_t mark = iRouteSearchHint;
        const int32_t entry = r->FindRoutePosition(iMatcher->Current()->iRoad, mark, 0);
        viaBehind = entry >= 0 && r->LineIndex() && r->Via(r->PassedVias()).iNodeIndex < r->LineIndex()[entry].iNode;
    }
    // A car that stands at the start of the route it was just given is on
    // it, whichever way the matcher put it on the route's first line.
    const bool standingAtStart = route && iOnRoad && !IsAwayFromRouteStart(*route, iMatchedPosition);
    if (iMatcher && route && ((iMatcher->IsOnRoute() && !viaBehind) || standingAtStart)) {
        if (!iOnRoute) iOnRouteSince.Start();
        iOnRoute = 1;
        FollowRoute();
    } else {
        if (iOnRoute) iSinceLeftRoute.Start();
        iOnRoute = 0;
        if (iOffRoadMode == 2 && route) FollowRouteOffRoad(iMatchedPosition);
        else UpdateDisplayPosition(0);
    }
    if (iMatcher && !iMatcher->HasRoad() && iDeadReckoning) {
        ResetHeadingAndSpeedFromFix();
        ClearDeadReckoning();
    }
}

void CGpsTracker::ResetTracking() {
    iReplayTime = -1;
    iOnRoute = 0;
    iRouteNode = -1;
    iRouteElement = iRouteSearchHint = iInstructionIndex = 0;
    iUTurn.StartWithOffset(-60000);
    iUTurnNode = -1;
    iDistanceToVia = 0x7fffffff;
    if (iMatcher) iMatcher->Reset();
    ResetFinders(1);
    if (iTrackerEnvironment) {
        MTrackerPlanning& planning = iTrackerEnvironment->Planning();
        planning.RestartLastPlanWatch();
        if (planning.IsPlanning() && planning.RunningPlanKind() != 0) planning.CancelPlanning();
        if (CInstructions* list = List()) list->ResetAnnouncements();
        iPoiWarner.Load(iTrackerEnvironment->PoiEnvironment());
        if (CRouteBase* route = Route()) static_cast<CRoute*>(route)->SetPassedVias(0);
        iTrackerEnvironment->ResetMapOverlay();
    }
    iRouteState = 2;
    if (iLookup) iLookup->Abandon();
    iNextLookupTime = 0;
    iLocationText.SetLength(0);
}

int32_t CGpsTracker::CheckFreeMemory(int32_t aPlanning) {
    if (!iTrackerEnvironment) return 1;
    const bool foreground = iTrackerEnvironment->Planning().IsPlanningInForeground() != 0;
    if (aPlanning && foreground) return iTrackerEnvironment->FreeMemory() > 0xBFFFF ? 1 : 0;
    const int64_t limit = aPlanning ? 0x60000 : 0x40000;
    if (!foreground && iMemoryCheck.ElapsedMs() >= 6000) {
        const int64_t free = iTrackerEnvironment->FreeMemory();
        if (free < limit) iTrackerEnvironment->ReleaseMemory(std::max<int64_t>(limit, 0x80000) - free);
        iMemoryCheck.Start();
    }
    return 1;
}

int32_t CGpsTracker::RoadHeadingAhead(int32_t aDistanceCm) {
    if (!iMatcher || !iMatcher->HasRoad()) return iHeading;
    TMatchSegment copy;
    int32_t node = iRouteNode;
    int32_t heading = iHeading;
    iMatcher->TravelAlong(copy, aDistanceCm, &node, InstructionLimit(0), nullptr, nullptr, 0, &heading);
    return heading;
}

// One dead-reckoning step: 1 when the step ran, 0 when dead reckoning ended.
int32_t CGpsTracker::DeadReckonStep(int32_t aMarked) {
    bool slowed = false;
    if (iOnRoute && iSpeed > 0) {
        while (iSpeed > 0 && iDistanceToManoeuvre < int64_t(iSpeed) * iFixInterval * iSpeed / 21600) {
            iSpeed = std::max(0, iSpeed - 3);
            iPreviousSpeed = iSpeed;
            slowed = true;
        }
    }
    iDeadReckoningCm += int32_t(int64_t(iFixInterval) * iSpeed * 1000 / 36000);
    TMatchSegment copy;
    iDeadReckonedNode = iRouteNode;
    double lon = 0, lat = 0;
    const int32_t ended = iMatcher->TravelAlong(copy, iDeadReckoningCm, &iDeadReckonedNode, InstructionLimit(1), &lon,
                                                &lat, 0, nullptr);
    // Past a junction where the road could not be told: the travel is no
    // longer sure of the way.
    const bool reachedEnd = ended > 0;
    // A reckoning that moves nothing any more (held at the end of the road
    // it can follow, or slowed to nothing before a manoeuvre) is not one:
    // after three such steps the fix counts as lost, as where the road
    // could not be told, rather than a frozen place shown as the present.
    if (iDeadReckoningSteps == 0) {
        iDeadReckoningStill = copy.iMatched == iDeadReckonedPoint ? iDeadReckoningStill + 1 : 0;
        iDeadReckonedPoint = copy.iMatched;
        if (iDeadReckoningStill >= KStillSteps) {
            ResetHeadingAndSpeedFromFix();
            ClearDeadReckoning();
            UpdateDisplayPosition(0);
            return 0;
        }
    }
    if (aMarked && reachedEnd && iDeadReckoningSteps == 0) {
        ClearDeadReckoning();
        return 0;
    }
    if (!aMarked && (iNoFix.ElapsedMs() > 120000 || reachedEnd) && iDeadReckoningSteps == 0) {
        ResetHeadingAndSpeedFromFix();
        ClearDeadReckoning();
        UpdateDisplayPosition(0);
        return 0;
    }
    iMatcher->GrowAheadAt(copy.iMatched, copy.iHeading, iDeadReckoningCm / 100);
    if (iNoFix.ElapsedMs() > 3000 && iOnRoad) {
        if (!slowed) {
            TLineRec line;
            MRoadMatcher* map = iMatcher->Map();
            if (map && GetMatchedRoad(line) == 0) {
                const int32_t lineSpeed = map->MatchLineSpeed(line);
                if (iSpeed < lineSpeed) ++iSpeed;
            }
        }
        iPreviousSpeed = iSpeed;
        iHeading = iDisplayHeading;
    }
    const int32_t roadHeading =
        RoadHeadingAhead(int32_t(int64_t(iFixInterval) * iSpeed * 1000 / 36000) + iDeadReckoningCm);
    iHeading = iPreviousHeading = roadHeading;
    if (iDeadReckoningSteps > 0) ++iDeadReckoningSteps;
    return 1;
}

int32_t CGpsTracker::OnFix(const TGpsFix& aFix) {
    if (!iMatcher || !iTrackerEnvironment) return StoreFix(aFix);
    MTrackerEnvironment& env = *iTrackerEnvironment;
    // A closed or replaced map: forget the match before it is read again.
    if (iMatcher->Map() != env.Map() || (iMatcher->Map() && !iMatcher->Map()->IsOpen() && iMatcher->LineCount() > 0))
        MapChanged();
    const bool sensorDerived = (aFix.iFixFlags & KFixDeadReckoned) != 0;
    const bool hasSensorData = (aFix.iFixFlags & KFixSensorAided) != 0;
    TPoint position;
    aFix.PositionE5(position);
    // 1. Fresh start.
    if (iTakeNextFixFresh && aFix.iPositionValid) {
        iHeadingChange = iPreviousHeadingChange = 0;
        iHeading = iPreviousHeading = iSmoothedHeading = iPreviousSmoothed = aFix.iHeading;
        iSpeed = iPreviousSpeed = aFix.iSpeedKmh;
        iMatchedPosition = iLastKnownPosition = position;
    }
    iTakeNextFixFresh = 0;
    // 2. Matcher flags.
    const int32_t sensorPosition = (aFix.iFixFlags & KFixSensorPosition) ? 1 : 0;
    iSensorPositionEnded = (iSensorPositionNow && !sensorPosition) ? 1 : 0;
    iSensorPositionNow = sensorPosition;
    iMovingForward = aFix.iReversing == 0 ? 1 : 0;
    iMatcher->SetFixFlags(sensorPosition, (aFix.iFixFlags & KFixRoutePlaced) ? 1 : 0, sensorDerived ? 1 : 0,
                          iMovingForward);
    // 3. The base copy without position, speed and heading.
    CopyBaseFix(aFix);
    // 4. Sensor fields.
    iSensorRestart = 0;
    if (sensorDerived && hasSensorData) {
        iSensorHeading = aFix.iSensorHeading;
        iSensorDistance = aFix.iSensorDistance;
        iSensorInterval = aFix.iSensorInterval;
        iSensorSpeed = aFix.iSensorSpeed;
        iPreviousSpeed = iSpeed;
        iSpeed = aFix.iSensorSpeed;
    } else if (sensorDerived) {
        if (iMatcher->SensorPhase() == 1) {
            iMatcher->SetSensorPhase(0);
            iSensorRestart = 1;
        }
        iMatcher->ClearSensorHold();
    }
    // 5. No good fix.
    if (aFix.iFixState != 2) {
        iSensorData = 0;
        if (iValidFix) {
            iNoFix.StartWithOffset(-4000);
            iValidFix = 0;
            iLastKnownPosition = iMatchedPosition;
            iDeadReckoningCm = 0;
        }
        if (iNoFix.ElapsedMs() > 5000) iAcceptedCount = 0;
        iHeading = iPreviousHeading = iFix.iHeading;
        iSpeed = iPreviousSpeed = iFix.iSpeedKmh;
        ClearDeadReckoning();
        return 0;
    }
    // When the fix after this one's predecessor was due: a fix that says
    // there is none can come late (a stream that fell silent is told only
    // after a wait), and the fix has been missing since then.
    const int64_t nextFixDue = iPreviousReceiveTick + iFixInterval;
    // 6. Fix interval.
    iFix.iReceiveTime = aFix.iReceiveTime;
    iThisFixTime = aFix.iDateTime;
    {
        const TDateTime& a = aFix.iDateTime;
        const TDateTime& b = iPreviousGoodTime;
        int32_t seconds = ((a.iHour - b.iHour) * 60 + (a.iMinute - b.iMinute)) * 60 + (a.iSecond - b.iSecond);
        if (seconds < 0) seconds += 86400;
        int64_t interval = int64_t(seconds) * 1000 + (a.iMicroSecond - b.iMicroSecond) / 1000;
        if (interval < 1) interval = aFix.iReceiveTime - iPreviousReceiveTick;
        iFixInterval = int32_t(std::clamp<int64_t>(interval, 10, 10000));
        const int64_t tickDifference = aFix.iReceiveTime - iPreviousReceiveTick;
        if (env.IsDemoRunning()) {
            iFixInterval = int32_t(std::clamp<int64_t>(std::max<int64_t>(env.DemoStepInterval(), tickDifference), 10,
                                                       10000));
        } else if (env.LogReplayKind() == 3) {
            iFixInterval = int32_t(std::clamp<int64_t>(std::max<int64_t>(env.LogReplayInterval(), tickDifference), 10,
                                                       10000));
        }
        iPreviousReceiveTick = aFix.iReceiveTime;
        iPreviousGoodTime = aFix.iDateTime;
    }
    // The time since the previous fix, before a first fix after a loss
    // sets the interval to a second: the matcher's odometer moves by the
    // distance driven in it.
    // A fix held back as a jump moved the previous good time on without the
    // matcher: its time counts to the next fix the matcher takes.
    const int32_t sincePreviousMs = std::min(iFixInterval + iUnmatchedMs, 60000);
    bool resumed = false;
    iLastFixTick = aFix.iReceiveTime;
    // 7. Position, speed and heading of a valid fix.
    if (aFix.iPositionValid) {
        iFix.iLongitude = aFix.iLongitude;
        iFix.iLatitude = aFix.iLatitude;
        iFix.iSpeedKmh = aFix.iSpeedKmh;
        iFix.iSpeedMs = aFix.iSpeedMs;
        iFix.iHeading = aFix.iHeading;
    }
    // 8, 9.
    CheckFreeMemory(0);
    if (env.IsDemoRunning()) {
        const int64_t t = env.DemoTime();
        if (iReplayTime < 0) iReplayTime = t;
        else if (t < iReplayTime) ResetTracking();
        else iReplayTime = t;
    }
    // 10. Sensor data.
    if (aFix.iPositionValid && !iSensorData && hasSensorData) {
        iSensorData = 1;
        if (iValidFix) iNoFix.Start();
    }
    const int32_t odometerBefore = iMatcher->Odometer();
    iOdometerGain = 0;
    // 11. Plausibility.
    if (aFix.iPositionValid && AcceptFix(position, aFix.iSpeedKmh, 1)) {
        iUnmatchedMs = 0;
        // 12.
        iFixAge = int32_t(std::max<int64_t>(0, TickCountMs() - aFix.iReceiveTime));
        if (!hasSensorData) iSensorData = 0;
        iLastKnownPosition = iMatchedPosition;
        iMatchedPosition = position;
        // 13.
        {
            TCalDateTime now;
            if (IsClockQualityGood(GetClockDateTime(now, 0)))
                env.SetTripPosition(iMatchedPosition, int32_t(DateTimeToSeconds(aFix.iDateTime) / 60));
        }
        // 14.
        if (iOffRoadMode == 1 || iOffRoadMode == 2) iOffRoadDistance += MapDistance(iLastKnownPosition, iMatchedPosition);
        // 15. First good fix after a loss.
        if (!iValidFix) {
            iValidFixSince.Start();
            iValidFix = 1;
            iFixInterval = 1000;
            // Also the first fix of all, before the matcher has a graph: a
            // resumption that fails there puts the route progress back to
            // its start, which gives the matcher the route to follow.
            if (iNoFix.ElapsedMs() > 5000 || iMatcher->LineCount() == 0) {
                const int32_t odometer = iMatcher->Odometer();
                resumed = true;
                if (iMatcher->Resume(iMatchedPosition, (iHeading + 50) / 100, iSpeed))
                    iOdometerGain = iMatcher->Odometer() - odometer;
                else if (iOffRoadMode == 0)
                    ResetRouteProgress(0);
            }
            iHeading = iPreviousHeading = iSmoothedHeading = iPreviousSmoothed = iFix.iHeading;
            iSpeed = iPreviousSpeed = iFix.iSpeedKmh;
            ClearDeadReckoning();
            iDeadReckoningEnded = 0;
        }
        // 16. Motion.
        iPreviousHeadingChange = iHeadingChange;
        if (iFix.iSpeedKmh > 1) {
            iHeadingChange = Wrap18000(iFix.iHeading - iHeading);
            iHeading = iFix.iHeading;
        } else {
            iHeadingChange = 0;
        }
        iPreviousSpeed = iSpeed;
        iSpeed = iFix.iSpeedKmh;
        // 17. The matcher.
        // The accuracy figure is the fix's likely error in metres: three
        // times the spread of the position on each axis, which a receiver's
        // range error (about 4 m) times the dilution of precision gives. The
        // matcher weighs the road's course and the distance driven against
        // the position by it; the dilution itself (about 1 for a good fix)
        // would tell the matcher to trust the position to the metre.
        const int32_t accuracy = aFix.iHdop > 0 ? int32_t(aFix.iHdop * KAccuracyPerHdop) : -1;
        // The distance driven since the previous fix: none after a gap
        // (resuming moved the odometer by it), unknown without a speed.
        int32_t stepCm = -1;
        if (resumed) stepCm = 0;
        else if (aFix.iFixFlags & KFixSpeed) stepCm = int32_t(std::min(aFix.iSpeedMs * sincePreviousMs / 10.0, 1e7));
        iMatcher->SetFixMotion(stepCm, aFix.iHdop > 0 ? int32_t(std::min(aFix.iHdop * 40.0, 1e6)) : -1);
        if (sensorDerived && hasSensorData) {
            if (!iSensorStart && iMatcher->AnchorSensorMatch()) {
                iSensorStart = 1;
                iMatcher->SetSensorPoint(iDisplayPosition);
            }
            iSensorInterval = aFix.iSensorInterval < 1 ? 1000 : aFix.iSensorInterval;
            iMatcher->SensorStep(iSensorHeading, iSensorSpeed, iSensorDistance, iSensorInterval);
            iMatchedPosition = iMatcher->Position();
        } else {
            const int32_t heading = ((iHeading + 50) / 100) % 360;
            const int32_t kept =
                iMatcher->Update(iMatchedPosition, accuracy, heading, iSpeed, IsSlowTravel(), sensorDerived ? iSensorRestart : 0);
            if (!kept && iOffRoadMode == 0) ResetRouteProgress(0);
            if (sensorDerived && iSensorStart) {
                iSensorPathHeld = 1;
                iSensorStart = 0;
                iSmoothedHeading = iPreviousSmoothed = iFix.iHeading;
            }
        }
        // 18.
        if (iMatcher->Odometer() > odometerBefore) {
            iDrivenSinceLeft += iMatcher->Odometer() - odometerBefore;
        }
        // 19, 20.
        if (iMatcher->IsMatched() && iMatcher->HasRoad()) {
            if (!iOnRoad) {
                iOnRoad = 1;
                iOnRoadSince.Start();
                CInstructions* list = List();
                if (iOffRoadMode == 2 && list && !list->WasAnnounced(-1, KStageFinal)) {
                    // Back on the road where the route starts: the way onto
                    // the route is done.
                    const int32_t bearing = MapBearing(iLastKnownPosition, iRoutePoint) * 100;
                    TLineRec line;
                    CRouteBase* r = Route();
                    if (r && std::abs(Wrap18000(bearing - iHeading)) < 4500 && iMatcher->GetMatchedLine(&line) == 0 &&
                        (uint32_t(line.iFrom) == r->Node(0).iNodeId || uint32_t(line.iTo) == r->Node(0).iNodeId)) {
                        iDistanceToManoeuvre = 0;
                        list->AddFlags(-1, KStageNear);
                        CheckInstructionAnnouncements();
                    }
                }
                if (iOffRoadMode == 2 && list) list->ResetAnnouncements();
                iOffRoadMode = 0;
            }
            iLastOnRoadPosition = iMatchedPosition;
            // Vias reached while a plan runs leave the request.
            CheckViasWhilePlanning();
        } else if (iOnRoad) {
            iOnRoad = 0;
            iOffRoadSince.Start();
        }
    } else {
        if (aFix.iPositionValid) iUnmatchedMs = std::min(iUnmatchedMs + iFixInterval, 60000);
        // 21.
        if (aFix.iPositionValid && iSensorData && !hasSensorData && iNoFix.ElapsedMs() > 5000) {
            iAcceptedCount = 0;
            AcceptFix(position, aFix.iSpeedKmh, 1);
        }
        // 22. The fix was just lost.
        if (iValidFix) {
            if (!iSensorData) iNoFix.StartWithOffset(-std::max<int64_t>(0, aFix.iReceiveTime - nextFixDue));
            iValidFix = 0;
            iLastKnownPosition = iMatchedPosition;
            iDeadReckoningCm = 0;
            ClearDeadReckoning();
            iDeadReckoningEnded = 0;
            if (!iOnRoad) {
                if (!hasSensorData) iSensorData = 0;
            } else if (IsFixTrusted(iAcceptedCount) || iSensorData) {
                if (iSpeed == 0 && iPreviousSpeed >= 6) iSpeed = iPreviousSpeed;
                else iPreviousSpeed = iSpeed;
                iHeadingChange = iPreviousHeadingChange = 0;
                iPreviousHeading = iHeading;
                // A vehicle that stood when the fix went, on a unit without
                // sensors, is not reckoned on: nothing moves it, and reckoned
                // on it stayed where it stood, shown as the present for as
                // long as dead reckoning may last, while its speed was raised
                // towards the road's.
                iDeadReckoning = (iSpeed > 1 || iSensorData) ? 1 : 0;
                iDeadReckonedPoint = iMatchedPosition;
                iDeadReckoningStill = 0;
                iDeadReckoningOnRoad = IsMatchedLineMarked();
                iDeadReckoningEnded = 0;
                if (iSensorData && aFix.iPositionValid) {
                    iDeadReckoningEnded = 1;
                    iDeadReckoningSteps = 1;
                }
                if (!hasSensorData) iSensorData = 0;
            }
        } else {
            // 23.
            if (!hasSensorData) iSensorData = 0;
            if (iNoFix.ElapsedMs() > 5000 && !aFix.iPositionValid) iAcceptedCount = 0;
        }
        // 24.
        if (env.IsDemoRunning() && iReplayTime < 0) {
            if (!iDeadReckoning) return 0;
            ResetHeadingAndSpeedFromFix();
            ClearDeadReckoning();
        }
        // 25.
        if (!iDeadReckoning) return 0;
        // 26.
        const int32_t marked = IsMatchedLineMarked();
        bool run = true;
        if (iDeadReckoningOnRoad &&
            ((marked == 0 && iDeadReckoningSteps == 0) || iDeadReckoningSteps > 3 || !iMatcher->HasRoad())) {
            ClearDeadReckoning();
            run = false;
        }
        if (run) {
            if (iDeadReckoningOnRoad ||
                ((iNoFix.ElapsedMs() <= 120000 || iDeadReckoningSteps > 0) && iDeadReckoningSteps <= 3 &&
                 iMatcher->HasRoad())) {
                DeadReckonStep(marked);
            } else {
                ResetHeadingAndSpeedFromFix();
                ClearDeadReckoning();
                UpdateDisplayPosition(0);
            }
        }
        // 27.
        iDeadReckoningOnRoad = marked;
        if (!iDeadReckoning) return 0;
    }
    // 28. The speed-dependent volume.
    UpdateSpeedVolume(1);
    // 29, 30. On and off the route.
    CRouteBase* route = env.FollowedRoute();
    bool skippedVia = false;
    if (iMatcher->IsOnRoute() && route) skippedVia = CheckViasOnRoute(*route);
    // A car on its route that stands at the route's start stays on it: its
    // heading tells no direction, and the matcher may put it on the route's
    // first line the other way. It leaves the route once it moves off the
    // start.
    const bool standingAtStart = iOnRoute && route && iOnRoad && !IsAwayFromRouteStart(*route, iMatchedPosition);
    if ((iMatcher->IsOnRoute() && !skippedVia) || standingAtStart) {
        if (!iOnRoute) {
            const int32_t kind = env.Planning().RunningPlanKind();
            if ((kind == 2 || kind == 3) && route) env.Planning().CancelPlanning();
            iOnRoute = 1;
            iOnRouteSince.Start();
        }
        if (route) FollowRoute();
        else UpdateDisplayPosition(0);
    } else {
        if (iOnRoute) {
            if (MTrackerTripEvents* trips = env.TripEvents()) trips->RouteLeft();
            MTrackerPlanning& planning = env.Planning();
            if (IsFollowingRoute() && !planning.IsPlanningInForeground() &&
                (planning.OffRouteCount() == 0 || GetDistanceToDestination() < iLeftRouteDistance)) {
                planning.ResetOffRouteCount();
                RememberLeftRoute(1, 0, iRouteElement);
            }
            iOnRoute = 0;
            iSinceLeftRoute.Start();
            iRouteNode = -1;
            ResetFinders(1);
            if (iRouteState == 2) {
                if (MInstructionToVoice* voice = env.InstructionVoice()) voice->Reset();
            }
        }
        // 31.
        if (!(sensorDerived && iMatcher->SensorHold())) {
            if (iOffRoadMode == 2 && route) FollowRouteOffRoad(iMatchedPosition);
            else UpdateDisplayPosition(0);
        }
    }
    // 32.
    if (!(sensorDerived && hasSensorData)) UpdateHeadingFilter();
    // 33.
    int32_t result = 0;
    if (iPoiWarner.IsEnabled() && (HasValidFix() || iDeadReckoning)) result = RunPoiWarnings();
    // 34. The location cache.
    if (iMatcher->GetMatchedLocation(iCachedLocation) == 0) {
        if (iCachedLocation.iTitle.Length() == 0) iCachedLocation.GetFormattedName(false, false);
        iMatchedLocation = iCacheValid = 1;
    } else {
        iMatchedLocation = iCacheValid = 0;
    }
    StepLocationNameLookup();
    // 36, 37.
    OffRouteDecision();
    return result;
}

void CGpsTracker::OffRouteDecision() {
    MTrackerEnvironment& env = *iTrackerEnvironment;
    MTrackerPlanning& planning = env.Planning();
    const bool fresh = planning.IsFreshPlan() != 0;
    if (iRouteState != 2 || (iOnRoute && !fresh) || env.IsDemoRunning() || planning.IsPlanningInForeground() ||
        !HasValidFix() || !planning.HasDestination())
        return;
    MRoadMatcher* map = iMatcher->Map();
    if (!map || !map->IsOpen()) return;
    // A car that stands at the start of its route has not left it. Its
    // heading tells no direction: matched on the route's first line the
    // other way, it was planned again and again, every new route leaving
    // the same way. It leaves the route once it moves off the start.
    if (CRouteBase* route = Route(); !fresh && route && !IsAwayFromRouteStart(*route, iMatchedPosition)) return;
    if (iOnRoad) {
        if (iCachedLocation.IsOnLine() && map->IsConnectorLine(iCachedLocation.iLine) == 1) return;
        if (!fresh && (iSinceLeftRoute.ElapsedMs() < 4000 || iOnRoadSince.ElapsedMs() < 4000)) return;
    } else {
        if (iOffRoadMode == 0 && !map->HasRoadNear(iMatchedPosition)) return;
        if (!fresh && iSinceLeftRoute.ElapsedMs() < 5000) return;
        if ((iOffRoadMode == 1 || iOffRoadMode == 2) && !map->HasRoadNear(iMatchedPosition)) {
            iOffRoadMode = 0;
            return;
        }
    }
    if (!fresh && (iLowSpeedHoldOff.IsRunning() || iHighSpeedHoldOff.IsRunning())) {
        const TStopWatch& holdOff = iSpeed <= 8 ? iLowSpeedHoldOff : iHighSpeedHoldOff;
        if (holdOff.IsRunning() && holdOff.ElapsedMs() == 0) return;
        iLowSpeedHoldOff.Stop();
        iHighSpeedHoldOff.Stop();
    }
    if (!fresh && planning.MsSinceLastPlan() < 6000) return;
    if (iOffRoadMode == 2 && (planning.RunningPlanKind() == 13 || planning.RunningPlanKind() == 9)) return;
    planning.OnOffRoute();
}

/*
 * Watches the trip while a route is followed, looks for a better one and decides what becomes of
 * it. RunL drives it: each pass lets the warner's thresholds sink, then starts a background run
 * through the handler or, when the builder's decision is waiting, calls Evaluate. Evaluate goes
 * from comparing to deciding and, if the driver is to be asked, to the question, and hands its
 * verdict to the builder through SetDecision. OnInstructionsBuilt has to come first for a new
 * route, since it sets the arrival times and thresholds that later figures are measured against.
 */
#include "routing/RouteRePlanner.h"

#include <cstdlib>

#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"

namespace {

// In milliseconds, as TickCountMs counts.
constexpr int64_t KCheckInterval = 150000;
constexpr int32_t KFeatureArrivalFlags = 61;
constexpr int32_t KFeatureAnyTraffic = 221;

std::string WithNumber(const char* aName, int32_t aValue) { return std::string(aName) + " " + std::to_string(aValue); }

}  // namespace

// Both routes lead to the same destination, so their last roads are nearly
// always the same: what tells a new route from the current one is whether,
// past the road the vehicle is on, it takes the current route's remaining
// roads one for one. Such a route has nothing to offer, not even around a
// closed road it could not avoid.
int32_t CRouteRePlanner::EndsAlike(const CRouteRoads* aCurrent, const CRouteRoads* aNew) {
    if (!aCurrent || !aNew || aNew->Count() < 2 || aCurrent->Count() < aNew->Count()) return 0;
    // The lists are lined up at their ends. With 10 current roads and 4 new ones the offset is 6,
    // so new roads 1 to 3 are compared with current roads 7 to 9, and new road 0 is skipped.
    const int32_t offset = aCurrent->Count() - aNew->Count();
    for (int32_t i = 1; i < aNew->Count(); ++i)
        if (!(aNew->At(i) == aCurrent->At(offset + i))) return 0;
    return 1;
}

// ---- CBetterRouteFoundWarner

void CBetterRouteFoundWarner::Advance(int32_t& aThreshold, int32_t aStep, int64_t& aHoldUntil, int32_t aValue) {
    // A threshold sinks only after its value has stayed more than one step below it for iHold; a
    // higher value restarts the hold, so a short dip changes nothing. With threshold 900 and step
    // 300, a value of 500 lies below 600, and after 120 s the threshold becomes 300 * (500 / 300 +
    // 1) = 600.
    const int64_t now = TickCountMs();
    if (aValue < aThreshold - aStep) {
        if (now < aHoldUntil) return;
        aThreshold = aStep * (aValue / aStep + 1);
        return;
    }
    aHoldUntil = now + iHold;
}

// Turns the figures, in seconds, into flags. With aUpdate 0 it only looks; with 1 each moving
// threshold that was reached is set above the value, so the same figure raises no flag next time.
int32_t CBetterRouteFoundWarner::Compare(int32_t aAutomatic, int32_t aArrivalShift, int32_t aDelay, int32_t aSaving,
                                         int32_t aClosed, int32_t aUpdate) {
    int32_t flags = 0;
    // The threshold can be 0 after a reset without delay, so the first test keeps a delay of 0
    // from counting as news.
    if (aDelay >= 1 && aDelay >= iDelayThreshold) {
        if (aUpdate) {
            iDelayThreshold = iDelayStep * (aDelay / iDelayStep + 1);
            // The value is now within one step of its new threshold, so this call lowers nothing
            // and just restarts the hold.
            AdvanceDelay(aDelay);
        }
        flags |= KFlagA;
    }
    if (aAutomatic) {
        if (aSaving >= iAutomaticSaving) flags |= KFlagB;
    } else if (aSaving >= iSavingThreshold) {
        // Adding 120 makes the next question need a saving more than 120 s above this one: 240
        // gives 300 * (360 / 300 + 1) = 600, and 500 gives 900.
        if (aUpdate) iSavingThreshold = iSavingStep * ((aSaving + 120) / iSavingStep + 1);
        flags |= KFlagB;
    }
    if (aArrivalShift >= iArrivalThreshold) {
        if (aUpdate) {
            iArrivalThreshold = iArrivalStep * (aArrivalShift / iArrivalStep + 1);
            AdvanceArrival(aArrivalShift);
        }
        flags |= KFlagC;
    }
    // Here a moved arrival time is no news by itself: C alone is dropped, while A brings C along.
    // B with C stays as it is.
    if (!iEnvironment || !iEnvironment->IsFeatureEnabled(KFeatureArrivalFlags) ||
        iEnvironment->SettingsWord(869) > 86400) {
        if (flags == KFlagC) flags = 0;
        if (flags & KFlagA) flags |= KFlagC;
    }
    // A closure replaces all other flags. 10 is 8 + 2, so it differs from every mix of A, B and C
    // (at most 7), yet a test for bit B still succeeds.
    if (aClosed) flags = KClosed;
    return flags;
}

// The delay a new route already has counts as known: 400 s puts the threshold at 600. Without
// delay it is 0, so the first second of delay is news.
void CBetterRouteFoundWarner::ResetThresholds(int32_t aDelay) {
    iArrivalThreshold = iArrivalStep;
    iSavingThreshold = iInitialSaving;
    iDelayThreshold = aDelay <= 0 ? 0 : iDelayStep * (aDelay / iDelayStep + 1);
    AdvanceDelay(aDelay);
    AdvanceArrival(0);
}

int32_t CBetterRouteFoundWarner::Warn(int32_t aAutomatic, int32_t aArrivalShift, int32_t aDelay, int32_t aSaving,
                                      int32_t aClosure, int32_t aClosed, int32_t aSameEnd,
                                      int32_t aTimeToDestination) {
    // Leaving before Compare keeps the thresholds where they are, so the same news can come up
    // again at a later check.
    if (iQuestion && iQuestion->IsBlockingOverlayShown()) return 0;
    int32_t flags = Compare(aAutomatic, aArrivalShift, aDelay, aSaving, aClosed, 1);
    if (flags == KClosed) {
        if (aSameEnd) return 0;  // a closure whose roads end alike has nothing to offer
        if (aClosure) return 0;
    } else {
        if (aSameEnd) flags &= ~KFlagB;
        // With the closure mark any news also carries the arrival time; no news stays none.
        if (aClosure && flags) flags |= KFlagC;
    }
    if (!flags) return 0;
    // Rounded to the nearest minute: 89 s gives 1, 90 s gives 2.
    const int32_t minutes = (aSaving + 30) / 60;
    const int32_t delayMinutes = (aDelay + 30) / 60;
    // The hour wraps at midnight: a clock of 86000 and 1000 s to go make 87000, shown as 0:10.
    const int32_t arrival = (iEnvironment ? iEnvironment->ClockSeconds() : 0) + aTimeToDestination;
    const std::string arrivalText = std::to_string((arrival / 3600) % 24) + ":" +
                                    (((arrival / 60) % 60) < 10 ? "0" : "") + std::to_string((arrival / 60) % 60);
    const std::string unit = delayMinutes == 1 ? "StrUnitMinute" : "StrUnitMinutes";
    std::string lines, spoken;
    const std::string newRoute = WithNumber("StrContinuousReplanQuickMessageNewRoute", minutes);
    const std::string take = "StrContinuousReplanQuickMessagetakeRoute";
    const std::string delayLine = WithNumber("StrContinuousReplanQuickMessageTrafficDelay", delayMinutes);
    const std::string arrivalLine = "StrContinuousReplanQuickMessageArrivalTime " + arrivalText;
    const std::string delayWithUnit = std::to_string(delayMinutes) + " " + unit;
    switch (flags) {
    case KFlagA: spoken = "StrContinuousReplanWarningCaseA " + delayWithUnit; break;
    case KFlagB:
        lines = newRoute + "|" + take;
        spoken = "StrContinuousReplanWarningCaseB";
        break;
    case KFlagA | KFlagB:
        lines = delayLine + "|" + newRoute + "|" + take;
        spoken = "StrContinuousReplanWarningCaseAB " + delayWithUnit + " " + std::to_string(minutes);
        break;
    case KFlagC: spoken = "StrContinuousReplanWarningCaseC"; break;
    case KFlagA | KFlagC: spoken = "StrContinuousReplanWarningCaseAC " + delayWithUnit + " " + arrivalText; break;
    case KFlagB | KFlagC:
        lines = arrivalLine + "|" + newRoute + "|" + take;
        spoken = "StrContinuousReplanWarningCaseBC " + arrivalText + " " + std::to_string(minutes);
        break;
    case KFlagA | KFlagB | KFlagC:
        lines = delayLine + "|" + arrivalLine + "|" + newRoute + "|" + take;
        spoken = "StrContinuousReplanWarningCaseABC " + delayWithUnit + " " + arrivalText + " " +
                 std::to_string(minutes);
        break;
    case KClosed: lines = "StrClosedRoadsReplanTTSMsg"; break;
    default: return 0;
    }
    iSpoken = spoken;
    iQuestionText = lines;
    const int32_t tts = iQuestion ? iQuestion->TextToSpeech() : 0;
    // Only flags with bit B put up a question and return 1. Other news is at most spoken and
    // returns 0, upon which Evaluate rejects the waiting route.
    if ((flags & KFlagB) || flags == KClosed) {
        iShown = 0;
        iDecision = 0;
        const int32_t speak = aClosure ? 0 : tts;
        if (iQuestion) {
            iQuestion->ShowQuestion(lines, aClosure, speak);
            if (!aClosure && !tts) iQuestion->PlayQuestionSound();
        }
        // 1 stands for undecided until Answer or the deadline in Step makes it 2 or 3.
        iDecision = 1;
        iStep = 1;
        return 1;
    }
    if (!aClosure && tts && iQuestion && !iQuestion->IsSpeaking()) {
        // News of the delay, alone or with the arrival time, is spoken only if settings word 37 is
        // non-zero; C alone does not depend on it.
        const bool needsWord37 = flags == KFlagA || flags == (KFlagA | KFlagC);
        if (!needsWord37 || (iEnvironment && iEnvironment->SettingsWord(37))) iQuestion->Speak(spoken);
    }
    return 0;
}

// Takes the open question one step further per call and never blocks. It returns 1 until the last
// step, which returns the decision, 2 or 3.
int32_t CBetterRouteFoundWarner::Step(int32_t aClosure) {
    const int64_t now = TickCountMs();
    const int32_t tts = iQuestion ? iQuestion->TextToSpeech() : 0;
    switch (iStep) {
    case 1:
        // For the first second QuestionEnded is not asked, so speech or sound that has yet to
        // begin cannot pass for finished.
        iQuestionStart = now + 1000;
        iStep = 2;
        return 1;
    case 2:
        if ((now >= iQuestionStart && (!iQuestion || iQuestion->QuestionEnded())) || iDecision != 1) {
            // The time to answer runs from the end of the question, not from its display. An
            // answer given earlier also leads here and goes on through step 3 at the next call.
            iAnswerDeadline = now + (aClosure ? 30000 : tts ? 5000 : 15000);
            iStep = 3;
        }
        return 1;
    case 3:
        if (iDecision == 1 && now >= iAnswerDeadline) {
            // No answer: the current route stays.
            if (iQuestion) iQuestion->CloseQuestion();
            iDecision = 3;
        }
        if (iDecision != 1) iStep = 4;
        return 1;
    case 4: {
        // The decision is spoken without blocking the pass.
        if (tts && iQuestion) iQuestion->Speak(iDecision == 2 ? "StrUserWantsFasterRoute" : "StrUserDoesntFasterRoute");
        iStep = 0;
        return iDecision;
    }
    default:
        return 1;
    }
}

// ---- CRouteRePlanner

CRouteRePlanner::CRouteRePlanner(MPlanningEnvironment* aEnvironment, CPlanningHandler* aHandler)
    : iEnvironment(aEnvironment), iHandler(aHandler), iWarner(aEnvironment) {}

int32_t CRouteRePlanner::NowSeconds() { return iEnvironment ? iEnvironment->ClockSeconds() : 0; }

void CRouteRePlanner::Init() {
    iCheckNow = 0;
    iClosure = 0;
    iState = EIdle;
    iUseIncidents = 1;
    After(0);
}

// Unlike Init, this leaves the state and the scheduling alone.
void CRouteRePlanner::Reset() {
    iCheckNow = 0;
    iClosure = 0;
    iUseIncidents = 1;
}

void CRouteRePlanner::ScheduleNextCheck() { iNextCheck = TickCountMs() + KCheckInterval; }

void CRouteRePlanner::CheckNow() {
    iCheckNow = 1;
    // The incidents on the route changed: the check weighs them again, also
    // after an earlier check found no way around the ones before (a closure
    // reported after a jam that could not be avoided).
    iUseIncidents = 1;
    // A better-route run that has not reached step 16 is cancelled, so that a check started by
    // iCheckNow takes its place. A run further on, or one under the closure mark, goes on.
    CRouteBuilder* builder = iHandler ? iHandler->Builder() : nullptr;
    if (builder && iHandler->RunningKind() == EPlanBetterRoute && builder->StepNumber() < 16 && !iClosure)
        builder->Cancel();
}

// Sets the closure mark for a kind-1 route that has slow delay although no incident is counted on
// it. A delay of 50 is the least that passes, as (50 + 50) / 100 is 1. OnInstructionsBuilt clears
// the mark and judges again by the tracker's figures.
void CRouteRePlanner::OnRouteBuilt(int32_t aKind) {
    MPlanningTracker* tracker = iEnvironment->Tracker();
    CRoute* route = iEnvironment->Route();
    MPlanningTraffic* traffic = iEnvironment->Traffic();
    if (route && iEnvironment->HasRoute() && (route->TotalSlowDelay() + 50) / 100 >= 1 && aKind == 1 &&
        IsReplanAllowed() && tracker && tracker->HasValidFix() && !(traffic && traffic->CountIncidentsOnRoute()))
        iClosure = 1;
}

void CRouteRePlanner::OnInstructionsBuilt(int32_t aKind) {
    iClosure = 0;
    iUseIncidents = 1;
    iState = EComparing;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    const int32_t ttd = tracker ? tracker->TimeToDestination() : 0;
    // Both references start at the arrival time expected now. iReferenceA then stays until the
    // next instructions, so slow drift adds up against it, while iReferenceB moves on after a
    // failed check.
    iReferenceA = iReferenceB = NowSeconds() + ttd;
    int32_t delay = 0;
    if (tracker && iEnvironment->iTrafficAware && iEnvironment->iDepartureIsNow) delay = tracker->RemainingTrafficDelay();
    MPlanningTraffic* traffic = iEnvironment->Traffic();
    if (tracker && tracker->RemainingTrafficDelay() > 0 && aKind == 1 && IsReplanAllowed() && tracker->HasValidFix() &&
        !(traffic && traffic->CountIncidentsOnRoute())) {
        iClosure = 1;
        // The check need not wait for the arrival time to move.
        iCheckNow = 1;
    }
    iWarner.ResetThresholds(delay);
}

void CRouteRePlanner::OnBetterRouteFailed(int32_t aIncidentsAhead) {
    iState = EComparing;
    iClosure = 0;
    // No way around these incidents was found, so Evaluate stops treating them as a closure until
    // CheckNow, Reset, Init or new instructions set this again.
    if (aIncidentsAhead) iUseIncidents = 0;
    iNextCheck = TickCountMs() + KCheckInterval;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    // The shift seen so far is used up: IsCheckDue now needs a further move of more than 150 s
    // from here.
    if (IsFollowingWithFix() && tracker) iReferenceB = NowSeconds() + tracker->TimeToDestination();
}

int32_t CRouteRePlanner::IsReplanAllowed() {
    if (!iEnvironment || iEnvironment->IsDemoRunning()) return 0;
    // Preference 2 turns re-planning off. In Evaluate 0 decides without asking, and other values
    // go through the warner.
    if (iDisabled || iEnvironment->ReplanPreference() == 2) return 0;
    // Without this feature, traffic must be active and settings word 786 must not be 1, 3 or 4.
    if (!iEnvironment->IsFeatureEnabled(KFeatureAnyTraffic)) {
        MPlanningTraffic* traffic = iEnvironment->Traffic();
        const int32_t type = iEnvironment->SettingsWord(786);
        if (!traffic || !traffic->IsActive() || type == 1 || type == 3 || type == 4) return 0;
    }
    return 1;
}

int32_t CRouteRePlanner::IsFollowingWithFix() {
    MPlanningTracker* tracker = iEnvironment->Tracker();
    return tracker && tracker->HasValidFix() && tracker->RouteState() == 2 &&
           (tracker->IsOnRoute() || tracker->OffRoadMode() == 2);
}

int32_t CRouteRePlanner::IsCheckDue() {
    if (iHandler && iHandler->IsPlanning()) return 0;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (!tracker || !iEnvironment->HasRoute() || !IsFollowingWithFix()) return 0;
    if (iCheckNow) {
        // Cleared only after the tests above, so a request made during planning or without a fix
        // is kept until a check can start.
        iCheckNow = 0;
        return 1;
    }
    // This is the expected arrival, not the present time. There is no new route yet, so the saving
    // is passed as 0, and the thresholds are left unmoved.
    const int32_t now = NowSeconds() + tracker->TimeToDestination();
    if (iWarner.Compare(iEnvironment->ReplanPreference() == 0, now - iReferenceA, tracker->RemainingTrafficDelay(), 0,
                        0, 0))
        return 1;
    // A move either way counts: with a reference of 36000, both 36151 and 35849 are due, 36150 is
    // not.
    return std::abs(now - iReferenceB) > 150 ? 1 : 0;
}

int32_t CRouteRePlanner::IsBadMomentToAsk(int32_t aMargin) {
    MPlanningTracker* tracker = iEnvironment->Tracker();
    MRouteGuidance* guidance = iEnvironment->Guidance();
    if (!tracker) return 0;
    const int32_t index = tracker->OffRoadMode() == 2 ? -1 : tracker->CurrentInstruction();
    if (guidance && (guidance->AnnouncementMarks(index) & (4 | 2 | 1))) return 1;
    // A car that stands comes no nearer its manoeuvre: the seconds to it are
    // reckoned at walking pace and would hold the question back for as long
    // as it stands, and every traffic re-plan with it.
    if (tracker->SpeedKmh() <= 2) return 0;
    // Margin 15 holds a question back from 20 s before the manoeuvre; margin 0, used for the
    // automatic change, from 5 s.
    return tracker->SecondsToManoeuvre() <= aMargin + 5 ? 1 : 0;
}

// Makes at most one state change per call. The figures are taken afresh each time, but iFlags
// keeps what the comparing state found.
void CRouteRePlanner::Evaluate() {
    CRouteBuilder* builder = iHandler ? iHandler->Builder() : nullptr;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (!builder) return;
    const int32_t preference = iEnvironment->ReplanPreference();
    const TPlanRequest& request = builder->Request();
    // Positive when the new route is quicker: 1800 s left on the old and 1500 s on the new save
    // 300 s.
    const int32_t saving = request.iOldRemainingSeconds - builder->NewRemainingSeconds();
    const int32_t ttd = tracker ? tracker->TimeToDestination() : 0;
    const int32_t shift = NowSeconds() + ttd - iReferenceA;
    const int32_t delay = tracker ? tracker->RemainingTrafficDelay() : 0;
    const int32_t closed = iUseIncidents && request.iIncidentsAhead ? 1 : 0;
    CRoute* route = iEnvironment->Route();
    const bool sameEnd = EndsAlike(route ? route->Roads() : nullptr, builder->BuiltRoute().Roads());
    switch (iState) {
    case EComparing:
    default: {
        // Only a look: had a delay of 400 already raised its threshold from 300 to 600 here, Warn
        // would no longer see it as news.
        iFlags = iWarner.Compare(preference == 0, shift, delay, saving, closed, 0);
        // A closure that ends alike keeps 10 - 2 = 8, which is not zero. It goes on to the
        // deciding state and is rejected there, by Warn or for lack of bit B.
        if ((iFlags & CBetterRouteFoundWarner::KFlagB) && sameEnd) iFlags &= ~CBetterRouteFoundWarner::KFlagB;
        if (!iFlags) {
            builder->SetDecision(CRouteBuilder::EDecisionRejected);
            iState = EIdle;
            return;
        }
        iMargin = preference == 1 ? 15 : 0;
        iState = EDeciding;
        return;
    }
    case EDeciding: {
        // A closed road ahead (10) carries bit B: the route around it is
        // applied or offered like a faster one.
        const bool hasB = (iFlags & CBetterRouteFoundWarner::KFlagB) != 0;
        if (!iClosure) {
            if (hasB) {
                TLineRec matched;
                CRouteInfoBuilder& built = builder->BuiltRoute();
                const bool on = tracker && tracker->MatchedRoad(matched) == 0 &&
                                (built.FindLineBetween(uint32_t(matched.iFrom), uint32_t(matched.iTo)) >= 0 ||
                                 built.FindLineBetween(uint32_t(matched.iTo), uint32_t(matched.iFrom)) >= 0);
                // The vehicle moves on while the route waits. If its present road is not on the
                // new route in either direction, the route no longer fits, so it is dropped and a
                // new check is asked for.
                if (!on) {
                    builder->SetDecision(CRouteBuilder::EDecisionRejected);
                    iState = EIdle;
                    iCheckNow = 1;
                    return;
                }
            }
            // State and decision stay as they are, so the same route is tried again at a later
            // pass.
            if (IsBadMomentToAsk(iMargin)) return;
        }
        if (preference != 0) {
            if (iWarner.Warn(0, shift, delay, saving, iClosure, closed, sameEnd, ttd)) {
                iState = EQuestion;
            } else {
                builder->SetDecision(CRouteBuilder::EDecisionRejected);
                iState = EIdle;
            }
            return;
        }
        // Without a question, delay or arrival news alone never changes the route; bit B is
        // needed.
        builder->SetDecision(hasB ? CRouteBuilder::EDecisionAccepted : CRouteBuilder::EDecisionRejected);
        iState = EIdle;
        return;
    }
    case EQuestion: {
        // While this returns 1 the builder's decision is left waiting.
        const int32_t r = iWarner.Step(iClosure);
        if (r == 2) builder->SetDecision(CRouteBuilder::EDecisionAccepted);
        else if (r == 3) builder->SetDecision(CRouteBuilder::EDecisionRejected);
        if (r == 2 || r == 3) iState = EIdle;
        return;
    }
    }
}

void CRouteRePlanner::RunL() {
    // Armed before any return, so the watch goes on even while re-planning is not allowed.
    After(0);
    if (!iEnvironment || !IsReplanAllowed()) return;
    MPlanningTracker* tracker = iEnvironment->Tracker();
    if (tracker && iEnvironment->HasRoute() && IsFollowingWithFix()) {
        // Done on every pass with a followed route, since the hold in Advance depends on regular
        // calls to notice a value that rises again.
        iWarner.AdvanceDelay(tracker->RemainingTrafficDelay());
        iWarner.AdvanceArrival(NowSeconds() + tracker->TimeToDestination() - iReferenceA);
    }
    if (iCheckNow || TickCountMs() >= iNextCheck) {
        // With 0 the time test holds on every later pass, so a waiting route or open question is
        // served each time, until ScheduleNextCheck or a failed check sets a new time.
        iNextCheck = 0;
        CRouteBuilder* builder = iHandler ? iHandler->Builder() : nullptr;
        if (builder && builder->Decision() == CRouteBuilder::EDecisionWaiting) {
            if (iState == EIdle) iState = EComparing;
            Evaluate();
        } else if (IsCheckDue()) {
            iState = EComparing;
            ++iChecks;
            if (iHandler) iHandler->StartBackgroundReplan(0, 1, 1);
        }
    }
}

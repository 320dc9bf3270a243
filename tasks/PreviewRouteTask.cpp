/*
 * Asks the driver step by step for a departure, a destination and the options of a plan, then
 * hands both places to the planning handler and shows the summary. Step opens the gadget of one
 * step or moves straight on; when the gadget closes, ChildResult reads its record and picks the
 * next step. A skipped question can go directly to ChildResult, so both ways share one path. The
 * records are members because Plan reads the answers long after their gadgets closed. A cancelled
 * selector closes the task with the opener's word still 1.
 */
#include "tasks/PreviewRouteTask.h"

#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "foundation/text/TextUtil.h"
#include "routing/PlanningHandler.h"
#include "search/LocationLists.h"
#include "tasks/RoadKindCheck.h"

using namespace roadkinds;

namespace {

enum : int32_t {
    KGadgetSummary = 1, KGadgetQuery = 24, KGadgetSelector = 27, KGadgetClock = 45, KGadgetPlanningType = 70,
    KGadgetClassicPlanningType = 71, KGadgetDemoSpeed = 122, KGadgetDepartureChoice = 286, KGadgetDate = 287,
    KGadgetCurrentSpeed = 288
};
enum : int32_t {
    KTextDestSameAsDeparture = 104, KTextSelectDeparture = 518, KTextSelectDestination = 523,
    KTextQueryUseAsDest = 525, KTextMenuNavigateTo = 225, KTextPelmarTraffic = 786, KTextAskFetchTraffic = 805,
    KTextAskFetchTrafficOff = 806, KTextSpecifyDepartureDate = 4415, KTextWhatTimeDepart = 4416
};
enum : int32_t {
    KWordDemo = 383, KWordRouteType = 786, KWordPreferredRouteType = 788, KWordAskPlanningType = 789,
    KWordDemoSpeed = 808, KWordDepartureAdvice = 869, KWordHomeSet = 933, KWordTimeChosen = 45086
};
enum : int32_t { KFeatureDrevanek = 219, KFeatureNolvex = 220, KFeatureSimplePlanRoute = 233, KFeatureDepartureButton = 235 };
constexpr int32_t KSaveWithinMinutes = 120;
constexpr int32_t KOriginPoi = 6;
constexpr int32_t KNoArrivalTime = 86401;
// The keep-asking question after this many refusals, each once (its bit).
constexpr struct {
    int32_t iRefusals, iBit;
} KReminders[] = {{3, 1}, {10, 2}, {25, 4}};
// Shares the settings word with the bits 1, 2 and 4 of KReminders, so it has to stay a bit of its
// own: a word of 9 means the first reminder was given and the traffic question is off.
constexpr int32_t KNeverAsk = 8;

}  // namespace

CTask_PreviewRoute::CTask_PreviewRoute(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_PreviewRoute";
}

int32_t CTask_PreviewRoute::OffersTrafficFetch() {
    return iEnvironment && iEnvironment->TrafficServiceAvailable() ? 1 : 0;
}

void CTask_PreviewRoute::Start(void* aParameters) {
    BeginRun(aParameters);
    // The opener's int32_t is kept by address and written again when the summary closes, so it has
    // to outlive the run. A null pointer is allowed and gives the opener no report.
    iWord = static_cast<int32_t*>(aParameters);
    if (iWord) *iWord = 1;
    iTimeChosen = 0;
    iFetchTraffic = 0;
    Step(KStepDeparture);
}

// Chooses how the departure time is settled. KFeatureNolvex wins when both features are on; with
// neither, the run goes through KStepSpeedData straight to the plan.
void CTask_PreviewRoute::AskDepartureTime() {
    if (IsFeatureEnabled(KFeatureNolvex)) Step(KStepDepartureChoice);
    else if (IsFeatureEnabled(KFeatureDrevanek)) Step(KStepCurrentSpeed);
    else Step(KStepSpeedData);
}

// Tests the kinds in the order of their numbers and stops at the first hit. The kind's effective
// word then becomes 0, which switches its avoidance off for this plan, and closing the warning
// leads through ChildResult to the departure time, past the traffic question. The result 1 tells
// the caller that a gadget is open, so it must not open another.
int32_t CTask_PreviewRoute::CheckRoadKinds() {
    CGameEnvironment& env = *iEnvironment;
    CGameSettings* settings = GetSettings();
    ResetFerryAndUnpaved(env);
    const TLocation& from = iDepartureSelector.iLocation;
    const TLocation& to = iDestinationSelector.iLocation;
    for (int32_t kind = EToll; kind < EKindCount; ++kind) {
        if (!Gate(env, kind)) continue;
        const TRoadKindWords& w = Words(kind);
        // The destination is tested first and the departure only when that fails, so with both
        // ends on a toll road the driver gets the destination's warning.
        const bool atDestination = IsOnRoadKind(env, kind, to, EDestination);
        const bool atDeparture = !atDestination && IsOnRoadKind(env, kind, from, EDeparture);
        if (atDestination || atDeparture) {
            if (settings) (*settings)[w.iEffective] = 0;
            if (kind == EToll) PlayAvoidanceWarning(env);
            iQuestion.Set(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue |
                              TParamsQueryGadget::KWarningHeading,
                          w.iWarning[atDestination ? EDestination : EDeparture], -1, nullptr, nullptr);
            OpenStep(KGadgetQuery, &iQuestion, KStepWarning);
            return 1;
        }
        // Neither end lies on this kind, so where the ask word is set the effective word goes to
        // 2; a hit in an earlier plan may have left it at 0.
        if (SettingsWord(w.iAsk) && settings) (*settings)[w.iEffective] = 2;
    }
    return 0;
}

// After OpenStep a case has to return, as the answer arrives later in ChildResult under the step
// code passed along. An unknown code closes the task.
void CTask_PreviewRoute::Step(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KStepDeparture: {
            TParamsLocationSelector& r = iDepartureSelector;
            r.Reset();
            r.iTitleTextId = KTextSelectDeparture;
            r.Word(2) = 8;
            r.Word(3) = 3;
            r.Word(12) = 1;
            OpenStep(KGadgetSelector, &r, aCode);
            return;
        }
        case KStepRecent: {
            const TLocation* recent = settings ? settings->iRecentDestinations.Get(0) : nullptr;
            // Three cases skip the question: the simple flow, no recent destination, or a newest
            // one at the departure's own point. Both flags are cleared first, otherwise a yes from
            // an earlier run would make ChildResult take that entry as the destination.
            if (IsFeatureEnabled(KFeatureSimplePlanRoute) || !recent ||
                recent->iPoint == iDepartureSelector.iLocation.iPoint) {
                iRecentQuestion.iAnswerAffirmative = 0;
                iRecentQuestion.iAnswerCancelled = 0;
                ChildResult(aCode);
                return;
            }
            iRecentQuestion.SetWithText(0, KTextQueryUseAsDest, -1, recent->iTitle);
            OpenStep(KGadgetQuery, &iRecentQuestion, aCode);
            return;
        }
        case KStepDestination: {
            TParamsLocationSelector& r = iDestinationSelector;
            const TLocation& departure = iDepartureSelector.iLocation;
            r.Reset();
            const bool simple = IsFeatureEnabled(KFeatureSimplePlanRoute);
            r.iTitleTextId = simple ? KTextMenuNavigateTo : KTextSelectDestination;
            if (IsFeatureEnabled(KFeatureDepartureButton)) {
                r.Word(3) = 4;
                r.iLocation = departure;
            } else {
                r.Word(3) = 0;
            }
            r.Word(2) = 8;
            r.Word(12) = 1;
            r.iNoHome = !SettingsWord(KWordHomeSet) || (settings && departure.IsSamePlace(settings->iHome)) ? 1 : 0;
            OpenStep(KGadgetSelector, &r, aCode);
            return;
        }
        case KStepPlanningType: {
            const int32_t model = CPDDevice::Instance().ModelId();
            OpenStep(model == 42 || model == 29 ? KGadgetPlanningType : KGadgetClassicPlanningType, nullptr, aCode);
            return;
        }
        case KStepDemo:
            iDemoFlag.iAnswerAffirmative = SettingsWord(KWordDemo) ? 1 : 0;
            ChildResult(aCode);
            return;
        case KStepDemoSpeed:
            iDemoSpeed = 0;
            OpenStep(KGadgetDemoSpeed, &iDemoSpeed, aCode);
            return;
        case KStepRouteAnswer:
            if (CheckRoadKinds()) return;
            if (OffersTrafficFetch() && !(SettingsWord(KWordTrafficBits) & KNeverAsk)) {
                iQuestion.Set(0, KTextAskFetchTraffic, KTextPelmarTraffic, nullptr, nullptr);
                OpenStep(KGadgetQuery, &iQuestion, KStepTraffic);
                return;
            }
            AskDepartureTime();
            return;
        case KStepKeepAsking:
            iQuestion.Set(0, KTextAskFetchTrafficOff, KTextPelmarTraffic, nullptr, nullptr);
            OpenStep(KGadgetQuery, &iQuestion, aCode);
            return;
        case KStepCurrentSpeed: {
            const int32_t type = SettingsWord(KWordRouteType);
            if (type == 1 || type == 3 || type == 4) Step(KStepPlan);
            else OpenStep(KGadgetCurrentSpeed, nullptr, aCode);
            return;
        }
        case KStepSpeedData:
            // Routes by time of day need the map's speed data; this device's
            // maps plan without it, so there is nothing to tell.
            Step(KStepPlan);
            return;
        case KStepDepartureChoice:
            iDateSetter.iValue = TCalDateTime(1);
            OpenStep(KGadgetDepartureChoice, &iDepartureChoice, aCode);
            return;
        case KStepDate: {
            const TCalDateTime now(1);
            // The value is saved before Reset and put back after it, so a driver who cancels the
            // clock finds the day picked before. A null date becomes now.
            const TCalDateTime chosen = iDateSetter.iValue.IsNull() ? now : iDateSetter.iValue;
            iDateSetter.Reset();
            iDateSetter.iMessageText = KTextSpecifyDepartureDate;
            iDateSetter.iValue = chosen;
            iDateSetter.iMinimum = now;
            iDateSetter.iMaximum.Set(now.iYear + 2, 0, 0, 0, 0, 0);  // 1 January of the year after next
            OpenStep(KGadgetDate, &iDateSetter, aCode);
            return;
        }
        case KStepClock: {
            const TCalDateTime now(1);
            iClockSetter.Reset();
            iClockSetter.iMessageText = KTextWhatTimeDepart;
            iClockSetter.iMinuteStep = 5;
            iClockSetter.iValue = int32_t(now.SecondsOfDay());
            // For today the clock may not go below the present second of the day, 52200 at 14:30.
            // For a later day the minimum is -1, which lies below each time of day and so sets no
            // limit.
            iClockSetter.iMinimum = iDateSetter.iValue.IsToday() ? int32_t(now.SecondsOfDay()) : -1;
            OpenStep(KGadgetClock, &iClockSetter, aCode);
            return;
        }
        case KStepPlan:
        case KStepSummary: Plan(); return;
        default: Close(); return;
    }
}

// Stores the destination, gives the handler the two ends and starts the plan. The summary is
// opened before PlanRoute is called, so it is already there to follow the planning.
void CTask_PreviewRoute::Plan() {
    CGameSettings* settings = GetSettings();
    const TLocation& from = iDepartureSelector.iLocation;
    const TLocation& to = iDestinationSelector.iLocation;
    if (settings) {
        settings->iRecentDestinations.Add(to);
        if (to.iOrigin == KOriginPoi) settings->StoreLocationWithLabel(to, iLabel, 0);
    }
    iEnvironment->ScheduleSettingsSave(KSaveWithinMinutes);
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    const TRoutePlace departure = PlaceOfLocation(from), destination = PlaceOfLocation(to);
    if (planner) planner->SetEndpoints(&departure, &destination);
    iSummary.Reset();
    iSummary.iKind = 1;
    if (iFetchTraffic) iSummary.iNotifyTrafficOfDeparture = 1;
    iFetchTraffic = 0;
    OpenStep(KGadgetSummary, &iSummary, KStepSummary);
    if (settings) (*settings)[KWordDepartureAdvice] = KNoArrivalTime;
    const int32_t demo = iDemoFlag.iAnswerAffirmative ? 1 : 0;
    if (planner) {
        planner->PlanRoute(departure, destination, demo, 1, 0);
        ++iPlanRequests;
    }
    // Stays 0 when the departure choice was never asked, and is 1 after each choice other than 0.
    if (settings) (*settings)[KWordTimeChosen] = iTimeChosen;
}

void CTask_PreviewRoute::ChildResult(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KStepDeparture:
            if (iDepartureSelector.iCancelled || iDepartureSelector.iLocation.iKind == ELocationEmpty) return Close();
            Step(KStepRecent);
            return;
        case KStepRecent: {
            const TLocation* recent = settings ? settings->iRecentDestinations.Get(0) : nullptr;
            if (iRecentQuestion.iAnswerAffirmative && !iRecentQuestion.iAnswerCancelled && recent) {
                iDestinationSelector.Reset();
                iDestinationSelector.iLocation = *recent;
                iDestinationSelector.iCancelled = 0;
                ChildResult(KStepDestination);
                return;
            }
            Step(KStepDestination);
            return;
        }
        case KStepDestination: {
            const TLocation& to = iDestinationSelector.iLocation;
            const TLocation& from = iDepartureSelector.iLocation;
            if (iDestinationSelector.iCancelled || to.iKind == ELocationEmpty) return Close();
            // Same place means the same point and the same node, or no node at either end. If only
            // one of the two has a node they count as different. On a match the selector opens
            // again instead of the task closing.
            if (to.iPoint == from.iPoint && to.HasNode() == from.HasNode() &&
                (!to.HasNode() || to.iNode.iId == from.iNode.iId)) {
                FlashTextById(KTextDestSameAsDeparture, 2500);
                Step(KStepDestination);
                return;
            }
            // Without the question the preferred type is copied over the route type, so a type
            // left by an earlier plan does not carry over. The run then goes on as if the
            // planning-type gadget had closed.
            if (!SettingsWord(KWordAskPlanningType) && settings)
                (*settings)[KWordRouteType] = SettingsWord(KWordPreferredRouteType);
            if (SettingsWord(KWordAskPlanningType)) Step(KStepPlanningType);
            else ChildResult(KStepPlanningType);
            return;
        }
        case KStepPlanningType: Step(KStepDemo); return;
        case KStepDemo: Step(iDemoFlag.iAnswerAffirmative ? KStepDemoSpeed : KStepRouteAnswer); return;
        case KStepDemoSpeed: Step(KStepRouteAnswer); return;
        case KStepWarning: AskDepartureTime(); return;
        case KStepTraffic: {
            if (iQuestion.iAnswerAffirmative && !iQuestion.iAnswerCancelled) {
                iFetchTraffic = 1;
                AskDepartureTime();
                return;
            }
            iFetchTraffic = 0;
            if (!settings) return AskDepartureTime();
            // A reminder resets the counter, so the limits add up: from a count of 0 the
            // keep-asking question comes at refusal 3, then at 13, then at 38. In the second round
            // the count passes 3 again, but bit 1 is set and blocks it. A yes to the traffic
            // question leaves the counter alone.
            const int32_t refusals = ++(*settings)[KWordRefusals];
            for (const auto& r : KReminders) {
                if (refusals == r.iRefusals && !(SettingsWord(KWordTrafficBits) & r.iBit)) {
                    (*settings)[KWordRefusals] = 0;
                    (*settings)[KWordTrafficBits] |= r.iBit;
                    Step(KStepKeepAsking);
                    return;
                }
            }
            AskDepartureTime();
            return;
        }
        case KStepKeepAsking:
            // Only the affirmative flag is read, so cancelling without a yes also sets the bit
            // that stops the traffic question in KStepRouteAnswer.
            if (!iQuestion.iAnswerAffirmative && settings) {
                (*settings)[KWordTrafficBits] |= KNeverAsk;
                iEnvironment->ScheduleSettingsSave(0);
            }
            AskDepartureTime();
            return;
        case KStepCurrentSpeed: Step(KStepSpeedData); return;
        case KStepSpeedData: Step(KStepPlan); return;
        case KStepDepartureChoice: {
            CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
            MPlanningEnvironment* env = planner ? planner->Environment() : nullptr;
            // 1 goes on to pick a date and a time. 0 means now and resets the speed clock. Another
            // value keeps the clock's present seconds, but the departure no longer counts as now.
            if (iDepartureChoice == 1) {
                iTimeChosen = 1;
                Step(KStepDate);
                return;
            }
            iTimeChosen = iDepartureChoice == 0 ? 0 : 1;
            if (env) {
                if (iDepartureChoice == 0) env->ResetSpeedClock();
                else env->SetSpeedClock(env->SpeedClockSeconds(), 1);
                env->iDepartureIsNow = iDepartureChoice == 0 ? 1 : 0;
            }
            Step(KStepSpeedData);
            return;
        }
        case KStepDate:
            if (GetLastResult() == -1) return Close();
            if (iDateSetter.iCancelled) Step(KStepDepartureChoice);
            else Step(KStepClock);
            return;
        case KStepClock: {
            if (iClockSetter.iCancelled) {
                Step(KStepDate);
                return;
            }
            CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
            if (MPlanningEnvironment* env = planner ? planner->Environment() : nullptr) {
                // The date's seconds plus the chosen second of the day give the moment, so 14:30
                // adds 52200. A moment that is no longer ahead counts as leaving now: pick 14:30
                // today, confirm at 14:31, and iDepartureIsNow becomes 1.
                const int32_t moment = int32_t(iDateSetter.iValue.DateSeconds()) + iClockSetter.iValue;
                env->SetSpeedClock(moment, 0);
                env->iDepartureIsNow = moment <= int32_t(TCalDateTime(1).Seconds()) ? 1 : 0;
            }
            Step(KStepSpeedData);
            return;
        }
        case KStepSummary:
            if (iWord) *iWord = 0;
            Close();
            return;
        default: Close(); return;
    }
}

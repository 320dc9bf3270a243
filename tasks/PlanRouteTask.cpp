/*
 * Plans or replans a route for one of eleven kinds of request, as a chain of numbered steps. Start
 * turns the record's kind into the first step. Step does the work of a step and either moves
 * straight on to another or opens a child screen under a step code; ChildResult gets that code
 * back and picks what follows. Checks of the places against the road kinds come before the plan
 * and may open a warning. The planning steps open the summary first and then send the planner its
 * request. The child records are members because children get their address and some are read
 * after the child returns.
 */
#include "tasks/PlanRouteTask.h"

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "foundation/text/TextUtil.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "screens/destination/places/InstructionBrowser.h"
#include "traffic/store/TrafficManager.h"
#include "search/Itinerary.h"
#include "search/LocationLists.h"
#include "tasks/DepartureAdvisor.h"
#include "tasks/RoadKindCheck.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

using namespace roadkinds;

namespace {

enum : int32_t {
    // These numbers select the child that OpenStep opens, so they have to agree with the gadgets'
    // own: KGadgetMapShare is CTask_JoinQuillnote::KGadgetNumber, 267.
    KGadgetSummary = 1, KGadgetQuery = 24, KGadgetInstructions = 43, KGadgetClock = 45, KGadgetPlanningType = 70,
    KGadgetClassicPlanningType = 71, KGadgetNoFix = 73, KGadgetMapShare = 267, KGadgetAdvisor = 280,
    KGadgetDepartureChoice = 286, KGadgetDate = 287, KGadgetCurrentSpeed = 288
};
enum : int32_t {
    KTextErrCantSetRoadblock = 96, KTextErrOffRouteRoadblock = 97, KTextNoRoute = 105, KTextPositionPassed = 119,
    KTextPlanningViaFmt = 759, KTextNoDelaysInRoute = 822, KTextConfirm = 982, KTextWarningForgetVias = 1386,
    KTextSpecifyDepartureDate = 4415, KTextWhatTimeDepart = 4416
};
enum : int32_t {
    KWordRouteType = 786, KWordSavedRouteType = 787, KWordAskPlanningType = 789, KWordSubType = 790,
    KWordSavedSubType = 791, KWordFerryEffective = 779, KWordHomeSet = 933, KWordDepartureAdvice = 869,
    KWordTimeChosen = 45086, KWordTarrowinA = 39007, KWordTarrowinB = 659, KWordTarrowinOut = 39882
};
enum : int32_t {
    KFeatureTarrowin = 163, KFeatureNolvex = 220, KFeatureDrevanek = 219, KFeatureSimplePlanRoute = 233,
    KFeatureNoFixPlanPreference = 236
};
constexpr int32_t KRoadKindSave = 20;  // minutes within which a new plan's settings are saved
constexpr int32_t KNoArrivalTime = 86401;
// The sub-kind of a point of interest, kept as the remembered place too.
constexpr int32_t KOriginPoi = 6;

}  // namespace

CTask_PlanRoute::CTask_PlanRoute(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CTask_PlanRoute";
}

CPlanningHandler* CTask_PlanRoute::Planner() const {
    return iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
}

void CTask_PlanRoute::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsPlanRoute*>(aParameters);
    iWarned = 0;
    const int32_t kind = iRecord ? iRecord->iKind : 0;
    // Kinds map onto consecutive step codes, kind 1 to KStepFirst and kind 11 to KStepFirst + 10.
    // A missing record counts as kind 0 and ends the run here, so the steps can rely on iRecord
    // being set.
    if (kind < 1 || kind > 11) {
        Close();
        return;
    }
    Step(KStepFirst + kind - 1);
}

// ---- the checks ---------------------------------------------------------------------------------------------

void CTask_PlanRoute::CheckDeparture(TLocation& aOut, int32_t aRouteFallback) {
    // The tracker's cached location comes first. The departure of the present route is used only
    // when the caller allows it and the tracker gave an empty location. With neither, aOut stays
    // empty, and callers have to expect that.
    aOut.Reset();
    if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) {
        tracker->GetCachedLocation(aOut);
        if (aOut.iKind != ELocationEmpty) return;
    }
    aOut.Reset();
    if (!aRouteFallback || !iEnvironment->HasRoute()) return;
    if (CRoute* route = iEnvironment->GetRoute()) {
        const TRoutePlace& d = route->Departure();
        if (d.iKind != TRoutePlace::EEmpty) aOut.SetPosition(d.iPoint, 0, nullptr);
    }
}

int32_t CTask_PlanRoute::RequireRoute() {
    // On 0 the task has already flashed its message and closed, so a caller must return at once
    // and start no further step.
    if (iEnvironment->HasRoute()) return 1;
    FlashAndClose(KTextNoRoute, 1500);
    return 0;
}

int32_t CTask_PlanRoute::TestEndpoints(int32_t aKind, const TLocation& aDeparture, const TLocation* aDestination,
                                        const TLocation* aVia, int32_t aViaOption) {
    CGameEnvironment& env = *iEnvironment;
    // The first hit ends the test, in the order departure, destination, via. The result is
    // therefore a single value, 1, 2 or 4, and never a sum: with both departure and destination on
    // a toll road it is 1. ShowWarning relies on this when it picks its text.
    if (IsOnRoadKind(env, aKind, aDeparture, EDeparture)) return 1;
    if (aDestination && IsOnRoadKind(env, aKind, *aDestination, EDestination)) return 2;
    if (aVia && IsOnRoadKind(env, aKind, *aVia, EVia)) return 4;
    if (aViaOption == KViaRoute && env.HasRoute()) {
        if (CRoute* route = env.GetRoute()) {
            for (int32_t i = 0; i < route->ViaCount(); ++i) {
                TLocation via;
                via.SetPosition(route->Via(i).iPoint.iPoint, 0, nullptr);
                if (IsOnRoadKind(env, aKind, via, EVia)) return 4;
            }
        }
    }
    if (aViaOption == KViaItinerary) {
        if (CGameSettings* settings = GetSettings()) {
            const CItinerary& itinerary = settings->iItinerary;
            for (int32_t i = 0; i < itinerary.Count(); ++i) {
                const TItineraryStop* stop = itinerary.Stop(i);
                // Stops already visited are passed over, so they cannot raise a warning for a part
                // of the itinerary that is done.
                if (!stop || (stop->iFlags & KStopVisited)) continue;
                TLocation place;
                place.SetPosition(stop->iPoint, 0, &stop->iName);
                if (IsOnRoadKind(env, aKind, place, EVia)) return 4;
            }
        }
    }
    return 0;
}

// Builds a mask with four bits for each road kind, kind 0 lowest, and sets the effective words on
// the way. A via hit (4) on kind 1 gives 4 << 4 = 0x40; a destination hit (2) on kind 2 gives
// 0x200. The 32-bit mask has room for eight kinds. A kind whose Gate is closed adds nothing and
// keeps its word.
int32_t CTask_PlanRoute::CheckRoadKinds(const TLocation& aDeparture, const TLocation* aDestination,
                                        const TLocation* aVia, int32_t aViaOption) {
    int32_t mask = 0;
    CGameSettings* settings = GetSettings();
    for (int32_t kind = EToll; kind < EKindCount; ++kind) {
        if (!Gate(*iEnvironment, kind)) continue;
        const TRoadKindWords& w = Words(kind);
        const int32_t hit = TestEndpoints(kind, aDeparture, aDestination, aVia, aViaOption);
        if (hit) {
            // A hit puts the effective word to 0 whatever the ask word says. Without a hit the
            // word becomes 2 if the ask word is set, and otherwise keeps its value. Calling this
            // function therefore changes settings, even when the caller has no use for the mask.
            if (settings) (*settings)[w.iEffective] = 0;
            mask |= hit << (4 * kind);
        } else if (SettingsWord(w.iAsk) && settings) {
            (*settings)[w.iEffective] = 2;
        }
    }
    return mask;
}

void CTask_PlanRoute::ShowWarning(int32_t aMask, int32_t aCode) {
    int32_t text = -1;
    for (int32_t kind = EToll; kind < EKindCount && text < 0; ++kind) {
        // Only the lowest kind with a hit gets its text shown. For the mask 0x240 kind 0 has no
        // bits, kind 1 has 4 and so takes its via text, iWarning[2]; the hit of kind 2 is not
        // mentioned.
        const int32_t nibble = (aMask >> (4 * kind)) & 0xF;
        if (nibble) text = Words(kind).iWarning[nibble == 1 ? 0 : nibble == 2 ? 1 : 2];
    }
    // A toll hit plays the tone and leaves iWarned at 0; other warnings set it to 1. ChildResult
    // looks at the flag for KStepKind4, where 0 leads to a second check.
    if (!iWarned && (aMask & 0xF)) {
        if (PlayAvoidanceWarning(*iEnvironment)) ++iWarningTones;
    } else {
        iWarned = 1;
    }
    iQuery.Init(iRecord->iContext,
                TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue | TParamsQueryGadget::KWarningHeading,
                text, -1, nullptr, nullptr, nullptr);
    ++iWarningsShown;
    OpenStep(KGadgetQuery, &iQuery, aCode);
}

void CTask_PlanRoute::SummaryWarnings(int32_t aMask) {
    // The bits are added to what the record holds, so iSummary has to be reset before this call
    // and not after it. Kinds above the third have no field here and are dropped.
    iSummary.iTollEndpoints |= aMask & 0xF;
    iSummary.iHovEndpoints |= (aMask >> 4) & 0xF;
    iSummary.iFerryEndpoints |= (aMask >> 8) & 0xF;
}

// The warning opens under aCode, so the answer comes back to ChildResult with aCode and not with
// aNext. The case for aCode there has to lead to the same aNext: KStepFirst, for example, goes on
// to KStepDelays both here and there. A change to one needs the same change to the other.
void CTask_PlanRoute::CheckThenContinue(int32_t aCode, int32_t aNext, const TLocation* aDestination,
                                        const TLocation* aVia, int32_t aViaOption) {
    TLocation departure;
    CheckDeparture(departure, 1);
    const int32_t mask = CheckRoadKinds(departure, aDestination, aVia, aViaOption);
    if (mask) ShowWarning(mask, aCode);
    else Step(aNext);
}

// ---- the steps' helpers ---------------------------------------------------------------------------------------

void CTask_PlanRoute::OpenSummary(int32_t aCode, int32_t aWithContext) {
    (void)aWithContext;  // the summary screen takes no context word of its own
    // The reset drops the previous result, iChosenRouteKind included. Steps that still need it,
    // such as KStepChosenType, call OpenStep with iSummary directly.
    iSummary.Reset();
    iSummary.iKind = 1;
    OpenStep(KGadgetSummary, &iSummary, aCode);
}

void CTask_PlanRoute::FlashAndClose(int32_t aText, int32_t aDuration) {
    FlashTextById(aText, aDuration);
    Close();
}

void CTask_PlanRoute::AddRecentDestination(const TLocation& aPlace) {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    // A point of interest is also stored with its label. The settings are not written at once; the
    // save is only scheduled, so several changes close together need not each cause a write.
    settings->iRecentDestinations.Add(aPlace);
    if (aPlace.iOrigin == KOriginPoi) settings->StoreLocationWithLabel(aPlace, aPlace.iTitle, 0);
    iEnvironment->ScheduleSettingsSave(KRoadKindSave);
}

void CTask_PlanRoute::FeatureStep() {
    // The out word is written only when the feature is on and both input words are set; in all
    // other cases it keeps its value.
    if (IsFeatureEnabled(KFeatureTarrowin) && SettingsWord(KWordTarrowinA) && SettingsWord(KWordTarrowinB))
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordTarrowinOut] = 1;
}

// Puts the planner's speed clock back and marks the departure as now. KStepKind8 calls it before
// the driver can choose a time, so a plan without a choice leaves now; StoreDeparture or the
// departure choice may replace it later.
void CTask_PlanRoute::DepartNowClock() {
    CPlanningHandler* planner = Planner();
    MPlanningEnvironment* env = planner ? planner->Environment() : nullptr;
    if (!env) return;
    env->ResetSpeedClock();
    env->iDepartureIsNow = 1;
}

// Kinds 9 to 11: the checks go into the summary, the plan starts at once.
void CTask_PlanRoute::PlanNewDestination(const TLocation& aDestination, int32_t aItinerary) {
    TLocation departure;
    // For an itinerary an old route's departure is no substitute for a missing position. The
    // departure serves the check only: SetEndpoints below gets null for it.
    CheckDeparture(departure, aItinerary ? 0 : 1);
    // The order matters: the record is reset here, then SummaryWarnings adds the hits, then the
    // screen opens on it. Opening through OpenSummary would reset the record again and lose the
    // warnings.
    iSummary.Reset();
    const int32_t mask = CheckRoadKinds(departure, &aDestination, nullptr, aItinerary ? KViaItinerary : KViaNone);
    AddRecentDestination(aDestination);
    CPlanningHandler* planner = Planner();
    const TRoutePlace place = PlaceOfLocation(aDestination);
    if (planner) planner->SetEndpoints(nullptr, &place);
    iSummary.iKind = 1;
    SummaryWarnings(mask);
    OpenStep(KGadgetSummary, &iSummary, KStepSummaryClose);
    if (planner) {
        if (aItinerary) {
            // Settings are not tested here. A caller that sets aItinerary must have them, as
            // KStepFirst + 10 does, which closes when it finds none.
            const CItinerary& itinerary = GetSettings()->iItinerary;
            int32_t first = 0;
            // Skips the visited stops at the head of the list only. With five stops of which the
            // first two are visited, first is 2 and three stops are planned; a visited stop after
            // an open one still counts. When all five are visited the count passed is 0.
            while (first < itinerary.Count() && itinerary.Stop(first) &&
                   (itinerary.Stop(first)->iFlags & KStopVisited))
                ++first;
            planner->PlanItineraryFromPosition(first, itinerary.Count() - first);
            Request("PlanItineraryFromPosition");
        } else {
            planner->PlanToDestinationNow(place);
            Request("PlanToDestinationNow");
        }
    }
    FeatureStep();
}

// ---- the step graph --------------------------------------------------------------------------------------------

void CTask_PlanRoute::Step(int32_t aCode) {
    // Both pointers may be null and are tested where they are used. Steps call one another
    // directly, so after a nested Step or a Close the caller has to return: the run may have moved
    // to another child or ended.
    CGameSettings* settings = GetSettings();
    CPlanningHandler* planner = Planner();
    switch (aCode) {
        case KStepFirst:  // minimise traffic delays
            if (!RequireRoute()) return;
            CheckThenContinue(aCode, KStepDelays, nullptr, nullptr, KViaRoute);
            return;
        case KStepFirst + 1:  // around traffic
            if (!RequireRoute()) return;
            CheckThenContinue(aCode, KStepAroundTraffic, nullptr, nullptr, KViaRoute);
            return;
        case KStepKind3:
            if (!RequireRoute()) return;
            // Either way the flow reaches KStepAlternativeCheck: directly when the word is 0, or
            // through ChildResult once the planning-type screen for this device model has closed.
            if (SettingsWord(KWordAskPlanningType)) {
                const int32_t model = CPDDevice::Instance().ModelId();
                OpenStep(model == 42 || model == 29 ? KGadgetPlanningType : KGadgetClassicPlanningType, nullptr, aCode);
                return;
            }
            Step(KStepAlternativeCheck);
            return;
        case KStepKind4:
            if (!RequireRoute()) return;
            CheckThenContinue(aCode, KStepSavedType, nullptr, nullptr, KViaRoute);
            return;
        case KStepKind5:
            if (!RequireRoute()) return;
            iInstruction = TParamsInstructionBrowser();
            iInstruction.iAvoidMode = 1;
            OpenStep(KGadgetInstructions, &iInstruction, aCode);
            return;
        case KStepFirst + 5: {  // travel via a place
            CRoute* route = iEnvironment->HasRoute() ? iEnvironment->GetRoute() : nullptr;
            // A route that already has vias needs the driver's consent first. Without a route the
            // flow goes to KStepViaCheck too, which then closes the task.
            Step(route && route->ViaCount() > 0 ? KStepForgetVias : KStepViaCheck);
            return;
        }
        case KStepFirst + 6:  // a road block ahead
            if (!RequireRoute()) return;
            CheckThenContinue(aCode, KStepRoadBlock, nullptr, nullptr, KViaRoute);
            return;
        case KStepKind8: {
            ResetFerryAndUnpaved(*iEnvironment);
            DepartNowClock();
            // There is no fallback to the old route's departure here. iDeparture may stay empty,
            // and it serves this check only, since KStepNoFix resets it before the plan.
            CheckDeparture(iDeparture, 0);
            const int32_t mask = CheckRoadKinds(iDeparture, iRecord->iLocation, nullptr, KViaNone);
            if (mask) {
                // Opened under KStepAfterWarning, so Continue leads to KStepDepartureTime. The
                // ferry word below is not written on that path and keeps the value it has by then.
                ShowWarning(mask, KStepAfterWarning);
                return;
            }
            if (settings) {
                // Word 777 outranks word 778: both set give 2, 778 alone gives 1, neither gives 0.
                int32_t ferry = SettingsWord(778) ? 1 : 0;
                if (SettingsWord(777)) ferry = 2;
                (*settings)[KWordFerryEffective] = ferry;
            }
            Step(KStepDepartureTime);
            return;
        }
        case KStepFirst + 8:  // home
            if (!settings) return Close();
            iDestination = settings->iHome;
            PlanNewDestination(iDestination, 0);
            return;
        case KStepFirst + 9: {  // the most recent destination
            const TLocation* recent = settings ? settings->iRecentDestinations.Get(0) : nullptr;
            if (!recent) return Close();
            // Copied because PlanNewDestination adds the place to the same list, which may move
            // the entry that recent points to.
            iDestination = *recent;
            PlanNewDestination(iDestination, 0);
            return;
        }
        case KStepFirst + 10: {  // through the itinerary
            const CItinerary* itinerary = settings ? &settings->iItinerary : nullptr;
            // The last stop is the destination, whether it was visited or not; PlanNewDestination
            // works out where to begin. An empty itinerary ends the run.
            const TItineraryStop* last = itinerary && itinerary->Count() > 0 ? itinerary->Stop(itinerary->Count() - 1)
                                                                             : nullptr;
            if (!last) return Close();
            iDestination.Reset();
            iDestination.SetPosition(last->iPoint, 0, &last->iName);
            PlanNewDestination(iDestination, 1);
            return;
        }
        case KStepDelays: {
            if (SettingsWord(KWordRouteType) == 1 && settings) {
                (*settings)[KWordSavedRouteType] = 1;
                (*settings)[KWordRouteType] = 0;
            }
            // The delays come from the traffic manager; without one, or
            // without a delay on the route, there is nothing to minimise.
            CTrafficManager* traffic = iEnvironment->GetTrafficManager();
            int32_t delay = 0, historic = 0;
            if (!traffic || !traffic->GetRouteDelay(delay, historic) || !planner) {
                FlashAndClose(KTextNoDelaysInRoute, 1500);
                return;
            }
            iSummary.Reset();
            iSummary.iKind = 1;
            // The summary compares the new route with this one.
            CRoute* route = iEnvironment->GetRoute();
            CGpsTracker* tracker = iEnvironment->GetGpsTracker();
            // While the route is followed, what counts is the time and distance still to go.
            // Otherwise the route's own figures are used, with the time divided by 100: a
            // CurrentTime of 360000 is stored as 3600.
            if (tracker && tracker->IsFollowingRoute()) {
                iSummary.iPreviousTime = tracker->GetTimeToDestination();
                iSummary.iPreviousDistance = tracker->GetDistanceToDestination();
            } else if (route) {
                iSummary.iPreviousTime = route->CurrentTime() / 100;
                iSummary.iPreviousDistance = route->CurrentLength();
            }
            // The nodes are collected before the planner gets its request, while GetRoute still
            // gives the route to compare with. The route test in the loop condition covers a null
            // route.
            for (int32_t k = 0; route && k < route->NodeCount(); ++k)
                iSummary.iPreviousRouteNodes.Append(int32_t(route->Node(k).iNodeId));
            OpenStep(KGadgetSummary, &iSummary, aCode);
            // Avoidances are applied before the planner is asked to minimise delays, so that the
            // request finds them in place.
            traffic->ApplyAvoidances(0);
            planner->MinimiseTrafficDelays(1);
            Request("MinimiseTrafficDelays");
            return;
        }
        case KStepAroundTraffic:
            OpenSummary(aCode, 0);
            if (planner) {
                planner->ReplanAroundTraffic(1);
                Request("ReplanAroundTraffic");
            }
            return;
        case KStepAccept:
            OpenStep(KGadgetSummary, &iSummary, aCode);
            if (planner) {
                planner->ChooseRouteType2(0);
                Request("ChooseRouteType2");
            }
            return;
        case KStepChosenType:
            // The record is passed as it stands, without a reset, because iChosenRouteKind from
            // the previous summary is read just below: 1 replans with the chosen type, 2 minimises
            // the delays, any other value chooses the route type.
            OpenStep(KGadgetSummary, &iSummary, aCode);
            if (planner) {
                if (iSummary.iChosenRouteKind == 1) {
                    planner->ReplanWithChosenRouteType(0);
                    Request("ReplanWithChosenRouteType");
                } else if (iSummary.iChosenRouteKind == 2) {
                    planner->MinimiseTrafficDelays(0);
                    Request("MinimiseTrafficDelays");
                } else {
                    planner->ChooseRouteType2(0);
                    Request("ChooseRouteType2");
                }
            }
            return;
        case KStepAlternativeCheck:
            CheckThenContinue(aCode, KStepAlternative, nullptr, nullptr, KViaRoute);
            return;
        case KStepAlternative: {
            OpenSummary(aCode, 1);
            CRoute* route = iEnvironment->HasRoute() ? iEnvironment->GetRoute() : nullptr;
            const int32_t built = route && route->Settings() ? route->Settings()->RouteType() : -1;
            if (!planner) return;
            // If the wanted route type is the one the route was built with, a plain replan would
            // have nothing new to go on, so an alternative is asked for with instruction -1. If
            // they differ, a new plan is made, with 1 when the type also differs from the saved
            // one. Built 0, wanted 1 and saved 0 give PlanFromItineraryLink(1). A route without
            // settings counts as -1.
            if (SettingsWord(KWordRouteType) == built) {
                planner->AvoidFromInstruction(-1, 1);
                Request("AvoidFromInstruction -1");
            } else {
                planner->PlanFromItineraryLink(SettingsWord(KWordRouteType) != SettingsWord(KWordSavedRouteType) ? 1 : 0);
                Request("PlanFromItineraryLink");
            }
            return;
        }
        case KStepSavedType:
            OpenSummary(aCode, 1);
            if (settings) {
                (*settings)[KWordRouteType] = SettingsWord(KWordSavedRouteType);
                // Type 5 is the one type restored together with its sub-type; for the others the
                // sub-type word is left alone.
                if (SettingsWord(KWordSavedRouteType) == 5) (*settings)[KWordSubType] = SettingsWord(KWordSavedSubType);
            }
            if (planner) {
                planner->PlanFromItineraryLink(0);
                Request("PlanFromItineraryLink");
            }
            return;
        case KStepInstructionCheck:
            if (!iEnvironment->HasRoute()) return Close();
            CheckThenContinue(aCode, KStepAvoidInstruction, nullptr, nullptr, KViaRoute);
            return;
        case KStepAvoidInstruction:
            OpenSummary(aCode, 0);
            if (planner) {
                Request("AvoidFromInstruction");
                // The summary is already open when the planner refuses, so it has to be taken down
                // again. The test against this task matters when no child came up: then the
                // current gadget is the task itself and must not be closed here.
                if (!planner->AvoidFromInstruction(iInstruction.iChosen, 1)) {
                    FlashTextById(KTextErrCantSetRoadblock, 1500);
                    if (Controller() && Controller()->CurrentGadget() != this) Controller()->CurrentGadget()->Close();
                }
            }
            return;
        case KStepForgetVias: {
            Tbuf<256> name(iRecord->iLocation ? iRecord->iLocation->iTitle : Tbuf<256>());
            iQuery.InitWithText(iRecord->iContext, 1, KTextWarningForgetVias, KTextConfirm, name);
            OpenStep(KGadgetQuery, &iQuery, aCode);
            return;
        }
        case KStepViaCheck:
            // Asked again here, since the step is also reached without a route. With no route or
            // no place the task closes without a message.
            if (!iEnvironment->HasRoute() || !iRecord->iLocation) return Close();
            CheckThenContinue(aCode, KStepVia, nullptr, iRecord->iLocation, KViaNone);
            return;
        case KStepVia: {
            const TLocation& place = *iRecord->iLocation;
            if (settings) {
                settings->iRecentDestinations.Add(place);
                // The swap keeps the via out of first place, which KStepFirst + 9 takes as the
                // most recent destination. With A, B in the list, adding V gives V, A, B and the
                // swap gives A, V, B.
                settings->iRecentDestinations.SwapFirstTwo();
                if (place.iOrigin == KOriginPoi) settings->StoreLocationWithLabel(place, place.iTitle, 0);
            }
            iEnvironment->ScheduleSettingsSave(KRoadKindSave);
            OpenSummary(aCode, 1);
            Tbuf<300> text;
            FillText(Tptr(GetText(KTextPlanningViaFmt)), place.iTitle, text);
            ShowFlashMessage(text.PtrZ(), 2502);
            if (planner) {
                planner->PlanVia(PlaceOfLocation(place), 1);
                Request("PlanVia");
            }
            return;
        }
        case KStepRoadBlock: {
            OpenSummary(aCode, 1);
            CGpsTracker* tracker = iEnvironment->GetGpsTracker();
            int32_t failed = 0;
            // A road block ahead needs a position on the route. Off the route the planner is not
            // asked at all, and the flash text says so. Both failures share the closing of the
            // summary below.
            if (tracker && tracker->IsFollowingRoute()) {
                Request("AvoidPartOfRoute");
                if (!planner || !planner->AvoidPartOfRoute(iRecord->iValue2, 1)) {
                    FlashTextById(KTextErrCantSetRoadblock, 1500);
                    failed = 1;
                }
            } else {
                FlashTextById(KTextErrOffRouteRoadblock, 3502);
                failed = 1;
            }
            if (failed && Controller() && Controller()->CurrentGadget() != this) Controller()->CurrentGadget()->Close();
            return;
        }
        case KStepReminder: {
            const int32_t model = CPDDevice::Instance().ModelId();
            // On these two models a safety lock ends the whole run, not just the reminder, so no
            // plan follows.
            if ((model == 9 || model == 20) && IsSafetyLocked()) return Close();
            // The first word is the mode for CTask_JoinQuillnote: 1 is its reminder before a plan.
            // ChildResult goes on to the advisor or the plan whatever comes of it.
            iAdvisorRecord[0] = 1;
            if (!OpenStep(KGadgetMapShare, iAdvisorRecord, aCode)) return;
            return;
        }
        case KStepDepartureTime:
            // Without the simple-plan feature no departure time is asked. With it, KFeatureNolvex
            // is looked at first and KFeatureDrevanek only when that is off. Under the former,
            // iExtra decides between the choice screen and leaving now.
            if (IsFeatureEnabled(KFeatureSimplePlanRoute)) {
                if (IsFeatureEnabled(KFeatureNolvex)) {
                    if (iRecord->iExtra) {
                        Step(KStepDepartureChoice);
                        return;
                    }
                    iDepartureChoice = 0;
                    if (settings) (*settings)[KWordTimeChosen] = 0;
                    DepartNowClock();
                } else if (IsFeatureEnabled(KFeatureDrevanek)) {
                    OpenStep(KGadgetCurrentSpeed, nullptr, aCode);
                    return;
                }
            }
            Step(KStepReminder);
            return;
        case KStepAfterAdvisor: Step(KStepNoFix); return;
        case KStepNoFix: {
            // Clears the location that KStepKind8 stored for its check. KStepPlan takes a filled
            // iDeparture as an explicit start, so it must stay empty unless the no-fix branch
            // below fills it.
            iDeparture.Reset();
            CGpsTracker* tracker = iEnvironment->GetGpsTracker();
            if (IsFeatureEnabled(KFeatureNoFixPlanPreference) && !(tracker && tracker->HasValidFix())) {
                TPoint last;
                if (tracker) {
                    TLocation cached;
                    tracker->GetCachedLocation(cached);
                    last = cached.iPoint;
                }
                // A point of 0, 0 stands for no known position, also when there is no tracker. The
                // map's default position then takes its place, provided map data is there.
                if (last.x == 0 && last.y == 0 && iEnvironment->GetMapData())
                    iEnvironment->GetMapData()->GetDefaultPosition(&last);
                iEnvironment->ResolveLocation(iDeparture, last, 1, 8, nullptr, 10000, 0);
                OpenStep(KGadgetNoFix, &iDeparture, aCode);
                return;
            }
            Step(KStepPlan);
            return;
        }
        case KStepPlan: {
            if (!iRecord->iLocation) return Close();
            const TLocation destination = *iRecord->iLocation;
            AddRecentDestination(destination);
            const TRoutePlace to = PlaceOfLocation(destination);
            // An empty iDeparture means a start from the present position: SetEndpoints gets null
            // and PlanToDestinationNow is used. A filled one comes from the no-fix step and is
            // planned explicitly with PlanRoute.
            const bool withDeparture = iDeparture.iKind != ELocationEmpty;
            const TRoutePlace from = PlaceOfLocation(iDeparture);
            if (planner) planner->SetEndpoints(withDeparture ? &from : nullptr, &to);
            OpenSummary(aCode, 1);
            if (planner) {
                if (withDeparture) {
                    planner->PlanRoute(from, to, 0, 1, 1);
                    Request("PlanRoute 0,1,1");
                } else {
                    if (IsFeatureEnabled(KFeatureNoFixPlanPreference)) planner->SetRequireFixCountdown(1);
                    planner->PlanToDestinationNow(to);
                    Request("PlanToDestinationNow");
                }
            }
            FeatureStep();
            return;
        }
        case KStepDepartureChoice: {
            TCalDateTime now(1);
            iDateSetter.iValue = now;
            OpenStep(KGadgetDepartureChoice, &iDepartureChoice, aCode);
            return;
        }
        case KStepDate: {
            TCalDateTime now(1);
            iDateSetter.Reset();
            iDateSetter.iMessageText = KTextSpecifyDepartureDate;
            if (iDateSetter.iValue.IsNull()) iDateSetter.iValue = now;
            iDateSetter.iMinimum = now;
            TCalDateTime last;
            // Month and day both count from 0 here, so 11 and 30 are December and the 31st. A run
            // in 2030 allows dates up to the end of 2031.
            last.Set(now.iYear + 1, 11, 30, 23, 59, 59);  // 31 December of the next year
            iDateSetter.iMaximum = last;
            OpenStep(KGadgetDate, &iDateSetter, aCode);
            return;
        }
        case KStepClock: {
            TCalDateTime now(1);
            iClockSetter.Reset();
            iClockSetter.iMessageText = KTextWhatTimeDepart;
            iClockSetter.iMinuteStep = 5;
            iClockSetter.iValue = int32_t(now.SecondsOfDay());
            // For today the present second of the day is the lower limit, 52200 at 14:30. For a
            // later day -1 is passed, below every time of day. This reads the date setter, so the
            // date step has to come first.
            iClockSetter.iMinimum = iDateSetter.iValue.IsToday() ? int32_t(now.SecondsOfDay()) : -1;
            OpenStep(KGadgetClock, &iClockSetter, aCode);
            return;
        }
        case KStepTrafficDone: Close(); return;
        default: return;
    }
}

void CTask_PlanRoute::StoreDeparture() {
    CPlanningHandler* planner = Planner();
    MPlanningEnvironment* env = planner ? planner->Environment() : nullptr;
    if (!env) return;
    // Joins the two setters: the seconds of the chosen date plus the clock's seconds of the day,
    // so 08:30 adds 30600. Both screens must have been confirmed before this.
    const int32_t moment = int32_t(iDateSetter.iValue.DateSeconds()) + iClockSetter.iValue;
    env->SetSpeedClock(moment, 0);
    // A moment that has been reached by now counts as leaving now, for instance when the driver
    // lingers on the clock screen until the chosen time has passed.
    env->iDepartureIsNow = moment <= int32_t(TCalDateTime(1).Seconds()) ? 1 : 0;
}

// aCode is the code the child was opened under, which is not always the step that opened it:
// KStepKind8 opens its warning under KStepAfterWarning. A new OpenStep code needs a case here, or
// the default ends the run.
void CTask_PlanRoute::ChildResult(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        // One Continue button: the flow goes on whatever the answer.
        case KStepFirst: Step(KStepDelays); return;
        case KStepFirst + 1: Step(KStepAroundTraffic); return;
        case KStepKind3: Step(KStepAlternativeCheck); return;
        case KStepFirst + 6: Step(KStepRoadBlock); return;
        case KStepAlternativeCheck: Step(KStepAlternative); return;
        case KStepInstructionCheck: Step(KStepAvoidInstruction); return;
        case KStepViaCheck: Step(KStepVia); return;
        case KStepKind4:
            // iWarned is still 0 after a toll warning. The step is then run again, and a hit that
            // remains is shown once more without the tone. Setting the flag first keeps this to
            // one repeat; the next answer goes on to KStepSavedType.
            if (!iWarned) {
                iWarned = 1;
                Step(KStepKind4);
            } else {
                Step(KStepSavedType);
            }
            return;
        case KStepKind5: {
            if (iInstruction.iChosen < 0) return Close();
            CGpsTracker* tracker = iEnvironment->GetGpsTracker();
            const int32_t at = tracker ? tracker->GetCurrentInstructionIndex() : -1;
            // Instructions before the current one are refused, while the current one is allowed:
            // at 7, a choice of 5 flashes the message and 7 goes on. Without a tracker the index
            // is -1 and the test is skipped.
            if (at >= 0 && iInstruction.iChosen < at) {
                FlashAndClose(KTextPositionPassed, 1500);
                return;
            }
            Step(KStepInstructionCheck);
            return;
        }
        case KStepForgetVias:
            // Both fields are tested, so a cancelled query counts as no even if the affirmative
            // field is set.
            if (iQuery.iAnswerAffirmative && !iQuery.iAnswerCancelled) Step(KStepViaCheck);
            else Close();
            return;
        case KStepAfterWarning: Step(KStepDepartureTime); return;
        case KStepDepartureTime: Step(KStepReminder); return;  // the current-speed screen
        case KStepReminder:
            if (iRecord->iValue) {
                // The advisor record is shared and not a member, so old flags are cleared before
                // the new ones are set. KStepAdvisor below reads the answer from the same record.
                TParamsDepartureAdvisor& advisor = TParamsDepartureAdvisor::Shared();
                advisor.ClearFlags();
                if (iRecord->iLocation) advisor.iDestination = *iRecord->iLocation;
                advisor.iShowAdvice = 0;
                advisor.iArrivalTimeOnly = 1;
                OpenStep(KGadgetAdvisor, &advisor, KStepAdvisor);
                return;
            }
            Step(KStepAfterAdvisor);
            return;
        case KStepAdvisor: {
            const TParamsDepartureAdvisor& advisor = TParamsDepartureAdvisor::Shared();
            // Without an arrival time the word gets 86401, which is more than the 86400 seconds of
            // a day and so cannot be taken for a second of the day.
            if (settings) (*settings)[KWordDepartureAdvice] = advisor.iArrivalTimeSet ? advisor.iArrivalTime : KNoArrivalTime;
            Step(KStepAfterAdvisor);
            return;
        }
        case KStepNoFix: Step(KStepPlan); return;
        case KStepDepartureChoice:
            if (iDepartureChoice == 1) {
                if (settings) (*settings)[KWordTimeChosen] = 1;
                Step(KStepDate);
                return;
            }
            // Choice 1 has already gone to the date step, so this writes 0 for choice 0 and 1 for
            // the remaining choices. Those ask for no date: they set the speed clock to the value
            // it shows and mark the departure as not now.
            if (settings) (*settings)[KWordTimeChosen] = iDepartureChoice == 0 ? 0 : 1;
            if (CPlanningHandler* planner = Planner()) {
                if (MPlanningEnvironment* env = planner->Environment()) {
                    if (iDepartureChoice == 0) {
                        env->ResetSpeedClock();
                        env->iDepartureIsNow = 1;
                    } else {
                        env->SetSpeedClock(env->SpeedClockSeconds(), 1);
                        env->iDepartureIsNow = 0;
                    }
                }
            }
            Step(KStepReminder);
            return;
        case KStepDate:
            // Cancel goes back one screen at a time, from clock to date and from date to choice.
            // The planner's clock is set only after the clock screen is confirmed, so going back
            // leaves nothing to undo there.
            if (iDateSetter.iCancelled) Step(KStepDepartureChoice);
            else Step(KStepClock);
            return;
        case KStepClock:
            if (iClockSetter.iCancelled) {
                Step(KStepDate);
                return;
            }
            StoreDeparture();
            Step(KStepReminder);
            return;
        case KStepDelays:
            // A route kind chosen on the summary starts another plan; 0 means none was chosen and
            // ends the run. KStepChosenType does not look again, so a run makes one such extra
            // plan at most.
            if (iSummary.iChosenRouteKind) Step(KStepChosenType);
            else Step(KStepTrafficDone);
            return;
        case KStepAccept:
            Step(iSummary.iChosenRouteKind ? KStepChosenType : KStepTrafficDone);
            return;
        case KStepChosenType: Step(KStepTrafficDone); return;
        default: Close(); return;  // the summaries and everything else end the run
    }
}

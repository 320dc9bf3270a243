/*
 * Turns the numbered events of a running route builder into actions elsewhere. In a normal run the
 * coordinator's delegate tells the listener first, then the re-planner, the coordinator and the
 * environment, and passes many events on to the screen's delegate. A restore run has a delegate of
 * its own that shows percentages instead. Both put the slow roads into the built route at the
 * times-done event and drop the traffic closures on a cancel. The event handlers answer 1 whatever
 * the event.
 */
#include "routing/BuilderDelegates.h"

#include "routing/Avoid.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteRePlanner.h"

void CSlowRoadsRouteBuilderDelegate::ResetSlowRoads(CAvoid* aAvoid, MPlanningTraffic* aTraffic) {
    // The avoid list keeps no route rectangle of its own; the traffic
    // manager's closures go.
    (void)aAvoid;
    if (aTraffic && aTraffic->IsActive()) aTraffic->RemoveClosureAvoidances();
}

void CSlowRoadsRouteBuilderDelegate::ApplySlowRoads(MPlanningEnvironment& aEnvironment, CRouteBuilder* aBuilder) {
    if (!aBuilder) return;
    CAvoid* avoid = aEnvironment.Avoid();
    MPlanningTraffic* traffic = aEnvironment.Traffic();
    CRouteInfoBuilder& built = aBuilder->BuiltRoute();
    if (avoid && aEnvironment.iDepartureIsNow) {
        // The traffic manager gets the route's rectangle just when the avoid list holds no route
        // slow roads yet; a set that is already filled is applied as it stands.
        if (traffic && traffic->IsActive() && avoid->RouteSlowRoads().Count() == 0) traffic->SetArea(built.RouteRect());
        built.ApplySlowRoads(avoid, avoid->RouteSlowRoads(), 0, 0);
        ResetSlowRoads(avoid, traffic);
        return;
    }
    built.SetProgressMark(0, 0, 1, 0, 1);
    // A later departure holds for one run: the flag goes back to 1 here, so the next plan departs
    // now unless it is cleared again.
    aEnvironment.iDepartureIsNow = 1;
}

int32_t CPlanningHandlerRouteBuilderDelegate::OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) {
    if (CRouteBuilderDelegate* listener = iOwner.Listener()) listener->OnBuilderEvent(aEvent, aA, aB, aC);
    MPlanningEnvironment* env = iOwner.Environment();
    CRouteBuilder* builder = iOwner.Builder();
    CRouteBuilderDelegate* screen = iOwner.ScreenDelegate();
    if (!env) return 1;
    // Without a builder the kind is -1, which equals no plan kind. The branches below that test
    // for EPlanBetterRoute rely on this when they use builder without a null test.
    const int32_t kind = builder ? builder->Request().iKind : -1;
    CRouteRePlanner* replanner = env->RePlanner();
    const bool continuous = env->IsFeatureEnabled(KFeatureContinuousPlanning) != 0;
    auto forward = [&]() {
        if (screen) screen->OnBuilderEvent(aEvent, aA, aB, aC);
    };
    switch (aEvent) {
    case EBuilderMayBegin:
        if (screen) screen->OnBuilderEvent(0, 0, 0, -1);
        break;
    case EBuilderSearchProgress:
    case EBuilderTimesProgress:
    case EBuilderGuidanceProgress:
    case EBuilderSearchDone:
        forward();
        break;
    case EBuilderTimesDone:
        ApplySlowRoads(*env, builder);
        break;
    case EBuilderRouteReplacing: {
        // A rebuild leaves bit 0x08 out of the mask, and a missing route takes out 0x40 as well:
        // 0xE0EE becomes 0xE0AE.
        int32_t flags = kind == EPlanRebuild ? 0xE0E6 : 0xE0EE;
        if (!env->HasRoute()) flags &= ~0x40;
        env->InvalidateState(flags);
        break;
    }
    case EBuilderDestinationChosen:
        // The builder works on its own copy of the request, so the endpoints the run really uses
        // are copied back into the coordinator's pending request.
        if (builder) iOwner.SetEndpoints(&builder->Request().iDeparture, &builder->Request().iDestination);
        env->ResetForMapChange(1);
        if (env->IsFeatureEnabled(KFeatureItinerary)) iOwner.ResetItineraryLink();
        forward();
        break;
    case EBuilderRouteAssigned:
        if (continuous && replanner) replanner->OnRouteBuilt(kind);
        iOwner.CheckRouteRestrictions();
        env->LastPlanSummary().Commit();
        forward();
        break;
    case EBuilderInstructionsDone:
        if (continuous && replanner) replanner->OnInstructionsBuilt(kind);
        if (continuous)
            if (MPlanningTracker* tracker = env->Tracker()) tracker->ResetAnnouncements();
        forward();
        break;
    case EBuilderFinished:
        iOwner.OnPlanningFinished(EBuilderFinished);
        forward();
        break;
    case EBuilderFinishedNearGoal:
        if (builder && builder->GetNearGoalLocation())
            iOwner.MutableRequest().iDeparture = *builder->GetNearGoalLocation();
        iOwner.OnPlanningFinished(EBuilderFinishedNearGoal);
        forward();
        break;
    case EBuilderCancelled:
        if (kind == EPlanBetterRoute && replanner) replanner->OnBetterRouteFailed(builder->Request().iIncidentsAhead);
        forward();
        iOwner.AbortPlanning(0);
        // AbortPlanning ends in OnPlanningFinished, whose branch for background kinds leaves the
        // waiting and keep-clock marks alone; they are cleared here for every cancelled run.
        iOwner.SetWaitingForPosition(0);
        iOwner.SetKeepClock(0);
        ResetSlowRoads(env->Avoid(), env->Traffic());
        break;
    case EBuilderSuperseded:
        break;
    default:
        // Cancelled and superseded runs have cases of their own above, so the events that get here
        // from this range are failures. The pending summary mark is dropped, since no new route
        // came of it.
        if (aEvent >= EBuilderNoRoute && aEvent <= EBuilderGuidanceFailed) {
            if (kind == EPlanBetterRoute && replanner)
                replanner->OnBetterRouteFailed(builder->Request().iIncidentsAhead);
            env->LastPlanSummary().iPendingMark = 0;
            iOwner.OnPlanningFinished(aEvent);
            forward();
        }
        break;
    }
    return 1;
}

int32_t CStreamedRouteBuilderDelegate::OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t, int32_t) {
    if (!iEnvironment) return 1;
    switch (aEvent) {
    case EBuilderMayBegin:
        if (iProgress) iProgress->ShowWritingInstructions(aA, 1);
        break;
    case EBuilderTimesProgress:
        // The bar is split in two: times fill 0 to 50 and guidance 50 to 100. A progress of 40
        // shows as 20 here and as 70 in the guidance case.
        if (iProgress) iProgress->ShowWritingInstructions(aA / 2, 0);
        break;
    case EBuilderGuidanceProgress:
        if (iProgress) iProgress->ShowWritingInstructions(aA / 2 + 50, 0);
        break;
    case EBuilderInstructionsDone:
        if (iProgress) iProgress->ShowWritingInstructions(100, 0);
        break;
    case EBuilderTimesDone:
        ApplySlowRoads(*iEnvironment, iBuilder);
        break;
    case EBuilderRouteReplacing:
        iEnvironment->InvalidateState((iEnvironment->SettingsWord(73) & 1) ? 0xF1BE : 0xF1FE);
        break;
    case EBuilderFinished:
        if (iProgress) iProgress->ClearMessage();
        if (iHandler) {
            // The restored route's destination and open vias go into the request before the
            // end-of-run handling, so later re-plans start from the points of that route.
            iHandler->TakeRoutePointsFromRoute();
            if (MPlanningTracker* tracker = iEnvironment->Tracker()) tracker->DemoCommand(2);
            iHandler->OnPlanningFinished(EBuilderFinished);
        }
        break;
    case EBuilderCancelled:
        ResetSlowRoads(iEnvironment->Avoid(), iEnvironment->Traffic());
        break;
    case EBuilderBuildFailed:
    case EBuilderGuidanceFailed:
        if (iProgress) iProgress->ClearMessage();
        break;
    default:
        break;
    }
    return 1;
}

int32_t CPlanProgressGadgetDelegate::OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) {
    // Events up to 3 carry progress figures along with the stage, event 5 is ignored, and the
    // others report just their stage.
    if (aEvent <= 3) {
        iScreen.OnPlanStage(aEvent);
        iScreen.OnPlanProgress(aA, aB, aC);
    } else if (aEvent == 5) {
    } else {
        iScreen.OnPlanStage(aEvent);
    }
    return 1;
}

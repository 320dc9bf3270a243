// What the route status screen asks once a run has ended: whether to avoid
// the toll roads, unpaved roads, car-pool lanes or ferries the new route
// uses, the closed roads on it, whether to keep the avoidances that made
// planning fail, the notes about the side of the road, and, during a
// traffic comparison, the choice between the routes. One question at a
// time: each is a screen opened with its result code, and its answer comes
// back through ChildResult.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"
#include "foundation/text/TextUtil.h"

namespace {

constexpr int32_t KFeatureBackgroundInstructions = 223;
constexpr int32_t KFeatureAvoidRoadblock = 27;
constexpr int32_t KFeatureAdvisor = 61;
constexpr int32_t KFeatureBackToSummary = 63;
constexpr int32_t KWordTravelMode = 786;
constexpr int32_t KWordWarnSound = 371;
constexpr int32_t KWordSoundOn = 355;
constexpr int32_t KWordWarnSoundNumber = 356;
constexpr int32_t KWordRoadblockAsked = 813;
constexpr int32_t KWordLaneNotes = 38156;
constexpr int32_t KQueryGadget = 24;
constexpr int32_t KSingleChoiceGadget = 225;
constexpr int32_t KAlternativeChoiceGadget = 322;
constexpr int32_t KGpsStatusGadget = 41;
constexpr int32_t KAboutGadget = 42;
constexpr int32_t KMainMenuGadget = 29;
constexpr int32_t KSafetyGadget = 240;
constexpr int32_t KLaneSetterGadget = 237;
constexpr int32_t KAdvisorGadget = 280;
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KTextRouteCleared = 578;
constexpr int32_t KTextSelectRoute = 839;
constexpr int32_t KTextCurrent = 841;
constexpr int32_t KTextAvoidAll = 842;
constexpr int32_t KTextNoFaster = 845;
constexpr int32_t KTextFirstLeastDelay = 846;
constexpr int32_t KTextFirstCurrent = 847;
constexpr int32_t KTextFirstChangedLeastDelay = 849;
constexpr int32_t KTextFirstChangedAvoidsAll = 850;
constexpr int32_t KTextRecommended = 851;
constexpr int32_t KTextMore = 853;
constexpr int32_t KTextLess = 854;
constexpr int32_t KTextClosedRoad = 2820;
constexpr int32_t KTextNoRoutePossible = 103;
constexpr int32_t KTextAsItStands = 512;  // "%s": an entry's text as it is

// Line flags of the road kinds: toll 4, unpaved 128, car-pool lanes 1024.
int32_t LineFlagOfKind(int32_t aKind) { return aKind == 0 ? 4 : aKind == 1 ? 128 : 1024; }

}  // namespace

// ---- the route's ends and the road kinds -------------------------------------------------------------

int32_t CStatusGadget::PlaceLiesOn(const TRoutePlace* aPlace, int32_t aKind, int32_t aMode) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    // A missing, empty or plain position place, or no map, gives a definite 0 without reading
    // anything.
    if (!aPlace || !map || aPlace->iKind == TRoutePlace::EEmpty || aPlace->iKind == TRoutePlace::EPosition) return 0;
    TLocation location;
    location.iKind = aPlace->iKind;
    location.iPoint = aPlace->iPoint;
    TNodeRec node;
    // A read error is returned as its own code, not as 0. The callers here compare with 1, so for
    // them an unreadable place counts as not lying on such a road.
    if (aPlace->iNode < 0 || !map->ReadNode(aPlace->iNode, &node)) return KErrMapRead;
    location.SetNode(node);
    if (aPlace->iKind == TRoutePlace::EOnLine || aPlace->iKind == TRoutePlace::EAddressOnLine) {
        TLineRec line;
        if (map->ReadLineToNode(&line, node, aPlace->iSecondNode, 0) < 0) return KErrMapRead;
        location.iLine = line;
        // The location outlives the local line record, so its copy gives up the two pointers it
        // took from it.
        location.iLine.iData = nullptr;
        location.iLine.iPointAttrs = nullptr;
    }
    // Ferries have no flag in LineFlagOfKind; they are told by the kind of line the place lies on.
    if (aKind == KRoadFerry) return location.IsOnNonRoadLine() ? 1 : 0;
    const int32_t flag = LineFlagOfKind(aKind);
    // aMode goes straight to the map's test. The callers pass 0 for the departure, 1 for the
    // destination and 2 for a via point.
    const int32_t on = flag == 4      ? map->LocationHasLineFlag4(location, 0, aMode)
                       : flag == 128 ? map->LocationHasLineFlag128(location, 0, aMode)
                                     : map->LocationHasLineFlag1024(location, 0, aMode);
    return on == 1 ? 1 : 0;
}

// Looks at the via points of the builder's request, not the planner's, and stops at the first that
// matches. One that cannot be read is passed over.
int32_t CStatusGadget::ViaLiesOn(int32_t aKind) {
    CRouteBuilder* builder = iEnvironment ? iEnvironment->GetRouteBuilder() : nullptr;
    if (!builder) return 0;
    const TPlanRequest& request = builder->Request();
    for (int32_t i = 0; i < request.iViaCount && request.iVias; ++i)
        if (PlaceLiesOn(&request.iVias[i], aKind, 2) == 1) return 1;
    return 0;
}

int32_t CStatusGadget::RouteHasFerryAhead() {
    const CRoute* route = Route();
    if (!HasRoute() || !route) return 0;
    CGpsTracker* tracker = Tracker();
    // The search starts at the vehicle's place on the route, so a ferry already behind it no
    // longer counts. Off the route, or without a tracker, the whole route is searched from node 0.
    const int32_t start = tracker && tracker->IsOnRoute() ? tracker->GetRouteIndex() : 0;
    return route->FindNextClass9Or10Line(start, route->NodeCount() - 1, 0) != -1 ? 1 : 0;
}

void CStatusGadget::UpdateEndpointFlags() {
    CPlanningHandler* planner = Planner();
    CGameSettings* settings = GetSettings();
    if (!planner || !settings || !iEnvironment) return;
    CGameSettings& words = *settings;
    // One row per road kind. The member pointer lets a single loop call a different environment
    // test for each, and iWarn points at this screen's own warning field, which the loop changes
    // through it.
    struct TKind {
        int32_t iRoad;
        bool (CGameEnvironment::*iInUse)();
        int32_t iAvoidWhenAsked;  // the word that asks for the avoidance
        int32_t iState;           // the avoid state
        int32_t* iWarn;
    };
    const TKind kinds[3] = {{KRoadToll, &CGameEnvironment::CheckRouteRoadKind1, 769, 771, &iTollWarn},
                            {KRoadHov, &CGameEnvironment::CheckRouteRoadKind2, 775, 773, &iHovWarn},
                            {KRoadFerry, &CGameEnvironment::CheckRouteRoadKind3, 777, 779, &iFerryWarn}};
    for (const TKind& kind : kinds) {
        // A kind that is not in use keeps its settings words and its warning as they were.
        if (!(iEnvironment->*kind.iInUse)()) continue;
        // Bit 1 stands for the departure and bit 2 for the destination, so 3 means both. The Warn
        // methods test bit 1 first and with 3 speak only of the departure.
        const int32_t flags = (PlaceLiesOn(planner->GetDeparture(), kind.iRoad, 0) == 1 ? 1 : 0) |
                              (PlaceLiesOn(planner->GetDestination(), kind.iRoad, 1) == 1 ? 2 : 0);
        if (flags == 0) {
            // With neither end on such a road, the state becomes 2 if the asking word is set and
            // is otherwise left alone. An end on such a road always puts it to 0, since the road
            // cannot be kept out of the route there.
            if (words[kind.iAvoidWhenAsked]) words[kind.iState] = 2;
        } else {
            words[kind.iState] = 0;
        }
        // A negative value marks a warning already shown and is kept, or the same warning would
        // return after each update.
        if (*kind.iWarn >= 0) *kind.iWarn = flags;
    }
}

void CStatusGadget::WarnToll() {
    // A warning already shown (-1) is not shown again.
    if (iTollWarn <= 0) return;
    // Quiet mode leaves out sound and text, but the toll warning is still marked as shown. The
    // car-pool and ferry warnings return early in quiet mode instead and stay waiting.
    if (!(iParams && iParams->iQuiet)) {
        if (SettingsWord(KWordWarnSound) && SettingsWord(KWordSoundOn)) PlaySound(SettingsWord(KWordWarnSoundNumber));
        FlashTextById((iTollWarn & 1) ? 1292 : (iTollWarn & 2) ? 1290 : 1291, KFlashMs);
    }
    iTollWarn = -1;
}

void CStatusGadget::WarnHov() {
    if (iHovWarn <= 0 || (iParams && iParams->iQuiet)) return;
    FlashTextById((iHovWarn & 1) ? 1305 : (iHovWarn & 2) ? 1303 : 1304, KFlashMs);
    iHovWarn = -1;
}

void CStatusGadget::WarnFerry() {
    if (iFerryWarn <= 0 || (iParams && iParams->iQuiet)) return;
    FlashTextById((iFerryWarn & 1) ? 1320 : (iFerryWarn & 2) ? 1318 : 1319, KFlashMs);
    iFerryWarn = -1;
}

// Type 1 checks the departure, 2 the destination and 3 the via points; other types, and travel
// mode 3, find nothing. The answer is returned in quiet mode too, where only the message is left
// out.
int32_t CStatusGadget::WarnUnpaved(int32_t aType) {
    if (aType < 1 || aType > 3 || SettingsWord(KWordTravelMode) == 3) return 0;
    CPlanningHandler* planner = Planner();
    if (!planner) return 0;
    int32_t found = 0;
    if (aType == 1) found = PlaceLiesOn(planner->GetDeparture(), KRoadUnpaved, 0) == 1;
    else if (aType == 2) found = PlaceLiesOn(planner->GetDestination(), KRoadUnpaved, 1) == 1;
    else found = ViaLiesOn(KRoadUnpaved);
    if (found && !(iParams && iParams->iQuiet)) FlashTextById(aType == 1 ? 1296 : aType == 2 ? 1294 : 1295, KFlashMs);
    return found;
}

int32_t CStatusGadget::ClosedRoadsLikely() {
    MRouteStatusTraffic* traffic = RouteStatusTraffic();
    return IsFeatureEnabled(KFeatureBackgroundInstructions) && HasRoute() && traffic &&
                   traffic->CountIncidentsOnRoute() > 0 && IsFeatureEnabled(KFeatureAvoidRoadblock) &&
                   SettingsWord(KWordRoadblockAsked) == 0
               ? 1
               : 0;
}

// ---- asking ---------------------------------------------------------------------------------------------

void CStatusGadget::Ask(int32_t aFlags, int32_t aText, int32_t aTitle, int32_t aCode) {
    iQuery.Set(aFlags, aText, aTitle, nullptr, nullptr);
    // The opened screen is given a pointer to iQuery, and ChildResult later reads the answer from
    // it. It therefore has to be a member, not a local that is gone once this method returns.
    OpenGadget(KQueryGadget, &iQuery, aCode);
}

void CStatusGadget::AskRoadKind(int32_t aText, int32_t aCode) {
    iQuery.Init(iParams ? iParams->iDialogStyle : 0, 5, aText, -1, nullptr, nullptr, nullptr);
    OpenGadget(KQueryGadget, &iQuery, aCode);
}

// Opens at most one question per call, in a fixed order: toll, unpaved, car-pool lanes, ferry,
// closed roads, failed avoidances. The route comparison comes only when none of them applies. It
// does nothing unless gadget 1 or 2 is the current one, so questions do not pile up on another
// screen.
void CStatusGadget::AskQuestionChain() {
    if (!iController || !iParams) return;
    const int32_t current = iController->CurrentGadgetId();
    if (current != 1 && current != 2) return;
    CGameSettings* settings = GetSettings();
    auto take = [&](int32_t& aFlag, int32_t aWord) {
        // Both this screen's flag and the settings word must be set. Both are then cleared
        // together, so one finding is asked about once; if either is missing, neither is touched.
        if (!aFlag || !settings || !(*settings)[aWord]) return false;
        aFlag = 0;
        (*settings)[aWord] = 0;
        return true;
    };
    if (take(iAskToll, 772)) return Step(KStepToll);
    if (take(iAskUnpaved, 784)) return Step(KStepUnpaved);
    if (take(iAskHov, 774)) return Step(KStepHov);
    if (take(iAskFerry, 780)) return Step(KStepFerry);
    MRouteStatusTraffic* traffic = RouteStatusTraffic();
    if (!iClosedRoadsAsked && HasRoute() && traffic && traffic->IsActive() && traffic->CountIncidentsOnRoute() > 0 &&
        IsFeatureEnabled(KFeatureAvoidRoadblock) && SettingsWord(KWordRoadblockAsked) == 0) {
        // Set before the question opens, so the next run through the chain goes past it whatever
        // the answer is.
        iClosedRoadsAsked = 1;
        iQuery.Set(0, 4483, 2813, nullptr, nullptr);
        iQuery.iAffirmativeText = 31;
        iQuery.iNegativeText = 32;
        iQuery.iThirdText = -1;
        OpenGadget(KQueryGadget, &iQuery, KStepClosedRoads);
        return;
    }
    // (No route of this build carries a low-coverage mark, so the notice of
    // low-coverage areas has nothing to tell.)
    const bool kept = (SettingsWord(777) == 0 && SettingsWord(778) && SettingsWord(779) == 1) ||
                      (SettingsWord(775) == 0 && SettingsWord(776) && SettingsWord(773) == 1) ||
                      (SettingsWord(769) == 0 && SettingsWord(770) && SettingsWord(771) == 1);
    // The kept avoidances matter only after a failed run outside planning that left no usable
    // route. For at least one road kind the state word must be 1, its asking word 0 and the word
    // between them set. The flag is cleared so that the question comes once.
    if (iFailed && iPlanningMode == 0 && !HasUsableRoute() && iAskAvoidReplan && kept) {
        iAskAvoidReplan = 0;
        return Step(KStepAvoidReplan);
    }
    CompareRoutes();
}

void CStatusGadget::Step(int32_t aCode) {
    // Another screen may be about to take over and the renderer is shared, so this screen's pass
    // is stopped before any step is carried out.
    AbortMapDraw();
    switch (aCode) {
        case KStepGpsStatus: OpenGadget(KGpsStatusGadget, nullptr, aCode); return;
        case KStepAbout: OpenGadget(KAboutGadget, nullptr, aCode); return;
        case KStepMainMenu: {
            TParamsMenuGadget& m = iMenuParams;
            m.iPage = 7, m.iFocusedItem = 0, m.iPendingSelection = -1, m.iReplayed = 0, m.iWord4 = 1, m.iWord5 = 0;
            // iLastActivated gets a starting value here because it is read back once the menu has
            // closed, in ChildResult and in the advisor step, to decide between returning to the
            // summary and closing.
            m.iLastActivated = -4, m.iWord7 = 0, m.iWord8 = -1, m.iWord10 = 0, m.iWord11 = 0, m.iWord12 = 0;
            OpenGadget(KMainMenuGadget, &iMenuParams, aCode);
            return;
        }
        case KStepToll:
            if (SettingsWord(KWordWarnSound) && SettingsWord(KWordSoundOn)) PlaySound(SettingsWord(KWordWarnSoundNumber));
            AskRoadKind(1289, aCode);
            return;
        case KStepUnpaved: AskRoadKind(1293, aCode); return;
        case KStepHov: AskRoadKind(1302, aCode); return;
        case KStepFerry: AskRoadKind(1316, aCode); return;
        case KStepSafety:
            // Without a reminder to show, the chain moves straight on to the advisor step. When
            // the reminder is shown, its result closes the screen instead.
            if (!iFailed && iParams && iParams->iShowSafetyReminder) OpenGadget(KSafetyGadget, nullptr, aCode);
            else Step(KStepAdvisor);
            return;
        case KStepDrivingSide: {
            CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
            const CRoute* route = Route();
            const bool walking = iEnvironment && iEnvironment->RouteSettings().RouteType() == 3;
            // No driving-lane warning runs in this build: the note is offered
            // when the route crosses into traffic on the other side.
            if (!iFailed && HasRoute() && map && route && !walking && SettingsWord(KWordLaneNotes) < 3) {
                // The side of the road at the first node is the reference, and the first later
                // node with another answer ends the walk. On a route that never changes side every
                // node is looked up.
                const int32_t first = map->IsLeftHandTraffic(TPoint(route->Node(0).iX, route->Node(0).iY));
                for (int32_t k = 1; k < route->NodeCount(); ++k) {
                    if (map->IsLeftHandTraffic(TPoint(route->Node(k).iX, route->Node(k).iY)) == first) continue;
                    // Counts the notes given. The test above passes for 0, 1 and 2, so after three
                    // notes the walk over the nodes is no longer made.
                    if (CGameSettings* settings = GetSettings()) ++(*settings)[KWordLaneNotes];
                    Step(KStepLaneWarning);
                    return;
                }
            }
            // Reached when no note is due. iNextStep must name a different step, because with
            // KStepDrivingSide in it this case would call itself without end.
            Step(iNextStep);
            return;
        }
        case KStepLaneWarning: Ask(0, 3917, 3916, aCode); return;
        case KStepLaneSetter: OpenGadget(KLaneSetterGadget, nullptr, aCode); return;
        case KStepAdvisor:
            if (IsFeatureEnabled(KFeatureAdvisor) && !iFailed && HasUsableRoute() && iParams &&
                iParams->iOfferDepartureAdvisor) {
                OpenGadget(KAdvisorGadget, const_cast<TLocation*>(&GetEmptyLocation()), aCode);
                return;
            }
            // The menu's last answer decides where to go when no advisor is opened. It is
            // overwritten before the return to the summary, so the same answer is not acted on
            // again later.
            if (iMenuParams.iLastActivated == KMenuSentinel ||
                (iMenuParams.iLastActivated == -3 && IsFeatureEnabled(KFeatureBackToSummary))) {
                iMenuParams.iLastActivated = -1;
                SetPlanningMode(0);
                Layout();
                return;
            }
            Close();
            return;
        case KStepClose: Close(); return;
        case KStepAvoidReplan: {
            // The avoidances in force, as one list in the singular and one in
            // the plural.
            Tbuf<256> singular, plural;
            struct TAvoided {
                int32_t iWord, iOne, iMany;
            };
            static constexpr TAvoided KAvoided[3] = {{773, 1326, 1327}, {771, 1330, 1331}, {779, 1324, 1325}};
            // Only states that are exactly 1 are listed, in the table's order. With words 773 and
            // 779 at 1 and 771 at 0, the singular list is text 1326, a comma and a blank, then
            // text 1324.
            for (const TAvoided& a : KAvoided) {
                if (SettingsWord(a.iWord) != 1) continue;
                if (singular.Length() > 0) singular.Append(Tptr(", "));
                if (plural.Length() > 0) plural.Append(Tptr(", "));
                singular.Append(Tptr(GetText(a.iOne)));
                plural.Append(Tptr(GetText(a.iMany)));
            }
            iQuery.InitWithTexts(iParams ? iParams->iDialogStyle : 0, 5, 1323, -1, singular, plural);
            OpenGadget(KQueryGadget, &iQuery, aCode);
            return;
        }
        case KStepRouteChoice: OfferRouteChoice(); return;
        default: return;
    }
}

// ---- answers --------------------------------------------------------------------------------------------

void CStatusGadget::AnswerRoadKind(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    CGameSettings& words = *settings;
    // Per question: the avoid state it sets, the "found" words the yes
    // clears and the questions a re-plan makes moot.
    struct TAnswer {
        int32_t iCode, iState, iClear[3];
        bool iClosedRoads;
    };
    static constexpr TAnswer KAnswers[4] = {{KStepToll, 771, {774, 780, 784}, false},
                                            {KStepUnpaved, 783, {774, 772, 780}, true},
                                            {KStepHov, 773, {772, 780, 784}, true},
                                            {KStepFerry, 779, {772, 774, 784}, true}};
    const TAnswer* answer = nullptr;
    for (const TAnswer& a : KAnswers)
        if (a.iCode == aCode) answer = &a;
    if (!answer) return;
    if (iQuery.iAnswerAffirmative) {
        // A yes leads to a new run whose route may use other roads, so the questions still waiting
        // about the old route are dropped. The one just answered is left out, as its flag is
        // already clear.
        if (aCode != KStepToll) iAskToll = 0;
        if (aCode != KStepUnpaved) iAskUnpaved = 0;
        if (aCode != KStepHov) iAskHov = 0;
        if (aCode != KStepFerry) iAskFerry = 0;
        if (answer->iClosedRoads) iClosedRoadsAsked = 1;
        for (int32_t word : answer->iClear) words[word] = 0;
        ResetPlanning();
        // Set after ResetPlanning and before Recalculate, so the avoidance is in place when the
        // new run starts.
        words[answer->iState] = 1;
        if (CPlanningHandler* planner = Planner()) planner->Recalculate(1);
    } else {
        words[answer->iState] = 0;
    }
    ExtendAutoClose();
    Layout();
}

void CStatusGadget::ChildResult(int32_t aCode) {
    CPlanningHandler* planner = Planner();
    // Copied before anything else, because the steps started below may fill iQuery again for the
    // next question. It means something only for codes whose screen was a query.
    const int32_t yes = iQuery.iAnswerAffirmative;
    switch (aCode) {
        case KCodeClose: Close(); return;
        case KStepGpsStatus:
        case KStepAbout:
            if (iPlanningMode != 0) Invalidate();
            else Close();
            return;
        case KCodeClearRoute:
            // A no leaves the route untouched and only lays the screen out again. A yes clears it
            // in the environment, resets the tracker's route state and prepares the screen anew.
            if (!yes) {
                Layout();
                return;
            }
            iRouteCleared = 1;
            iEnvironment->ResetForMapChange(1);
            if (CGpsTracker* tracker = Tracker()) tracker->SetRouteState(0);
            if (!(iParams && iParams->iQuiet)) FlashTextById(KTextRouteCleared, KFlashMs);
            SetExtraButtons(-1, -1);
            Prepare();
            return;
        case KStepMainMenu:
            if (IsFeatureEnabled(KFeatureAdvisor)) {
                // The advisor step makes the same test of the menu's answer when it has nothing to
                // offer, so both branches end alike in that case.
                Step(KStepAdvisor);
            } else if (iMenuParams.iLastActivated == KMenuSentinel ||
                       (iMenuParams.iLastActivated == -3 && IsFeatureEnabled(KFeatureBackToSummary))) {
                SetPlanningMode(0);
                Layout();
            } else {
                Close();
            }
            return;
        case KStepToll:
        case KStepUnpaved:
        case KStepHov:
        case KStepFerry: AnswerRoadKind(aCode); return;
        case KStepClosedRoads:
            if (yes && planner) {
                ResetPlanning();
                // HasUsableRoute is asked only after ResetPlanning, so the planner is told how
                // things stand after the reset.
                planner->ReplanMinimisingDelays(HasUsableRoute(), 0);
                iClosedRoadsAsked = 1;
            }
            Layout();
            return;
        case KStepLowQuality: Layout(); return;
        case KStepSafety: Close(); return;
        case KStepDrivingSide:
        case KStepLaneSetter: Step(iNextStep); return;
        // A yes goes to the lane setter, whose own result then leads to iNextStep; a no goes there
        // directly.
        case KStepLaneWarning: Step(yes ? KStepLaneSetter : iNextStep); return;
        case KStepAdvisor:
            // No departure advisor flags its shared place in this build.
            Close();
            return;
        case KStepAvoidReplan:
            // Here yes means keeping the avoidances, so nothing is planned again. A no clears all
            // three states first and then repeats the run with them off.
            if (yes) {
                Layout();
                return;
            }
            if (CGameSettings* settings = GetSettings()) {
                (*settings)[779] = (*settings)[773] = (*settings)[771] = 0;
            }
            ResetPlanning();
            if (CRouteBuilder* builder = iEnvironment->GetRouteBuilder(); builder && planner) {
                // Both places are copied by value, so they stay as they are while PlanRoute sets
                // up the new request.
                const TRoutePlace departure = builder->Request().iDeparture;
                const TRoutePlace destination = builder->Request().iDestination;
                planner->PlanRoute(departure, destination, 0, 1, 0);
            }
            Prepare();
            return;
        case KStepRouteChoice: {
            if (!iParams) return;
            iParams->iComparing = 0;
            const TParamsChoiceGadget& record = iChoice.iRecord;
            // The selected row is turned back into a route kind through the iEntryKind fields that
            // OfferRouteChoice filled in. If neither of the first two rows is selected, the third
            // is taken.
            const int32_t chosen = record.iEntries[0].iSelected   ? iChoice.iEntryKind1
                                   : record.iEntries[1].iSelected ? iChoice.iEntryKind2
                                                                  : iChoice.iEntryKind3;
            iParams->iChosenRouteKind = chosen;
            // iComparisonStage names the kind of route planned at present. Choosing another closes
            // the screen with the choice left in the parameters; choosing the same keeps the
            // screen open, and the -1 ends the comparison.
            if (chosen != iParams->iComparisonStage) Close();
            else iParams->iComparisonId = -1;
            return;
        }
        default: return;
    }
}

// ---- the route comparison and the choice --------------------------------------------------------------

int32_t CStatusGadget::IsSameAsPreviousRoute() {
    const CRoute* route = Route();
    if (!iParams || !route) return 0;
    const CSimpleArray<int32_t>& previous = iParams->iPreviousRouteNodes;
    const int32_t n = route->NodeCount();
    // The comparison runs backwards from the destination, because the earlier list may still begin
    // with nodes the vehicle has passed. With 10 earlier nodes and 7 now, previous[9] is compared
    // with Node(6), and so on down to previous[3] with Node(0). A route longer than the earlier
    // list cannot match.
    if (previous.Count() < n) return 0;
    for (int32_t k = 1; k <= n; ++k)
        if (uint32_t(previous[previous.Count() - k]) != route->Node(n - k).iNodeId) return 0;
    return 1;
}

void CStatusGadget::CompareRoutes() {
    if (!iParams || !iController) return;
    TParamsStatusGadget& p = *iParams;
    const int32_t current = iController->CurrentGadgetId();
    const int32_t phase = iProgress.iPhase;
    // Needs a time for the earlier route, a comparison not yet ended (-1 ends it), a usable route
    // and a builder that has come to one of its three end phases. Without the phase test the
    // figures of a half-planned route would be compared.
    if (p.iPreviousTime == 0 || p.iComparisonId == -1 || (current != 1 && current != 2) || !HasUsableRoute() ||
        (phase != EBuilderFinished && phase != EBuilderNoRoute && phase != EBuilderNoBetterRoute))
        return;
    MRouteStatusTraffic* traffic = RouteStatusTraffic();
    if (traffic) traffic->ApplyAvoidances(1);
    // A choice has already been made, so the route is taken as that kind and the comparison ends
    // without asking again.
    if (p.iChosenRouteKind) {
        p.iComparisonStage = p.iChosenRouteKind;
        p.iComparisonId = -1;
        return;
    }
    // The figures of the route now planned: from the vehicle while it
    // follows the route, else the route's own.
    int32_t time = 0, distance = 0;
    CEnvironmentPlanning* planning = iEnvironment->Planning();
    MPlanningTracker* figures = planning ? planning->Tracker() : nullptr;
    CGpsTracker* tracker = Tracker();
    const bool waiting = tracker && tracker->ReplanHoldOffRunning() && !tracker->IsReplayActive();
    const CRoute* route = Route();
    // The tracker's figures cover what is left of the trip. They are also used while a re-plan is
    // being held off, except during a replay, and negative values are raised to 0.
    if (figures && (figures->IsOnRoute() || figures->RouteState() == 2 || waiting)) {
        time = std::max(0, figures->TimeToDestination());
        distance = std::max(0, figures->DistanceToDestination());
    } else if (route) {
        // The route's time is divided by 100 before it is compared with the other times: 180000
        // becomes 1800.
        time = route->CurrentTime() / 100;
        distance = route->GetTotalLength();
    }
    // Second round: the route now planned is the one meant to avoid all traffic, so its figures go
    // into the iAlt fields and leave those of the first round alone.
    if (p.iAlternativePlanned) {
        p.iComparisonStage = 3;
        iChoice.iAltTime = time;
        iChoice.iAltDistance = distance;
        Step(KStepRouteChoice);
        return;
    }
    p.iComparisonStage = 2;
    iChoice.iIncidentCount = traffic ? traffic->CountIncidentsOnRoute() : 0;
    iChoice.iCurrentTime = time;
    iChoice.iCurrentDistance = distance;
    iChoice.iSameAsPrevious = IsSameAsPreviousRoute();
    if (traffic && traffic->IsTrafficOnRoute()) {
        // The opener plans the route that avoids all traffic and opens the
        // screen again.
        p.iAlternativePlanned = 1;
        Close();
        return;
    }
    Step(KStepRouteChoice);
}

void CStatusGadget::ChoiceText(Tdes& aOut, int32_t aLabel, int32_t aExtraLabel, int32_t aTime, int32_t aDistance,
                               int32_t aDeltas) {
    Tbuf<32> time, distance;
    // Only the size is formatted. The sign survives through aDeltas, which wraps the figure in the
    // "more" or "less" text: -300 becomes 300 inside the "less" text, and 0 counts as more.
    FormatSpan(time, std::abs(aTime));
    FormatDistance(distance, std::abs(aDistance), 2, nullptr);
    // The formatted distance may begin with blanks, which would leave a gap after the comma.
    int32_t blanks = 0;
    while (blanks < distance.Length() && distance.PtrZ()[blanks] == ' ') ++blanks;
    if (blanks) distance.Delete(0, blanks);
    if (aDeltas) {
        Tbuf<32> wrapped;
        const char* more = GetText(KTextMore);
        const char* less = GetText(KTextLess);
        FillText(Tptr((aTime >= 0 ? more : less) ? (aTime >= 0 ? more : less) : "%s"), time, wrapped);
        time.Copy(wrapped);
        FillText(Tptr((aDistance >= 0 ? more : less) ? (aDistance >= 0 ? more : less) : "%s"), distance, wrapped);
        distance.Copy(wrapped);
    }
    const char* label = GetText(aLabel);
    const char* extra = aExtraLabel >= 0 ? GetText(aExtraLabel) : "";
    char text[512];
    // The bar separates the two lines of a row, and DrawChoiceItem splits the text there. A longer
    // text is cut to the buffer's size.
    std::snprintf(text, sizeof text, "%s %s|%s, %s", label ? label : "", extra ? extra : "", time.PtrZ(),
                  distance.PtrZ());
    aOut.CopyZ(text);
}

void CStatusGadget::OfferRouteChoice() {
    if (!iParams) return;
    TParamsStatusGadget& p = *iParams;
    TRouteChoice& c = iChoice;
    c.iRecord.Reset();
    c.iRecord.iMessageText = KTextSelectRoute;
    // The kinds are 1 for the earlier route, 2 for the newly planned one and 3 for the one that
    // avoids all traffic. ChildResult relies on them matching the rows in order.
    c.iEntryKind1 = 2;
    c.iEntryKind2 = c.iEntryKind3 = 0;
    MRouteStatusTraffic* traffic = RouteStatusTraffic();
    const bool trafficRemains = traffic && traffic->IsTrafficOnRoute();
    bool altFirst = p.iComparisonStage == 2 && !trafficRemains;
    // The figures of the first entry.
    int32_t t = 0, d = 0;
    // The alternative leads only if it is faster than both others: 1700 against 1800 and 1900 goes
    // first, but with 1800 against 1800 it does not.
    if (p.iComparisonStage == 3 && !trafficRemains && c.iAltTime < c.iCurrentTime && c.iAltTime < p.iPreviousTime) {
        t = c.iAltTime, d = c.iAltDistance;
        altFirst = true;
        c.iEntryKind1 = 3;
    } else {
        t = p.iPreviousTime;
        // The new route leads when it is faster than the earlier one, or when that one is blocked.
        // On equal times the earlier route stays first, so nobody is asked to change for no gain.
        if (c.iCurrentTime < p.iPreviousTime || p.iPreviousBlocked) {
            t = c.iCurrentTime, d = c.iCurrentDistance;
        } else {
            d = p.iPreviousDistance;
            c.iSameAsPrevious = 1;
            c.iEntryKind1 = 1;
        }
        // Incidents counted on the new route overrule the choice just made and put the earlier
        // route first, even where the new one was faster.
        if (c.iIncidentCount != 0) {
            t = p.iPreviousTime, d = p.iPreviousDistance;
            c.iSameAsPrevious = 1;
            c.iEntryKind1 = 1;
        }
    }
    int32_t count = 0;
    auto add = [&](const Tdes& aText) {
        // The text is copied into iTexts because the entry keeps a pointer to it, while the local
        // buffer is filled again for the next row.
        c.iTexts[count].Copy(aText);
        AddChoiceEntry(c.iRecord, -1, KTextAsItStands, &c.iTexts[count], count);
        ++count;
    };
    // The first entry, recommended.
    int32_t label = KTextFirstLeastDelay, extra = -1;
    // Being free of traffic goes before being the earlier route, so altFirst is tested first.
    if (altFirst) label = KTextFirstLeastDelay, extra = KTextFirstChangedAvoidsAll;
    else if (c.iSameAsPrevious) label = KTextFirstCurrent, extra = KTextFirstChangedLeastDelay;
    Tbuf<256> text;
    ChoiceText(text, label, extra, t, d, 0);
    text.Append(Tptr(" - "));
    text.Append(Tptr(GetText(KTextRecommended)));
    add(text);
    // The second entry: the current route.
    if (!c.iSameAsPrevious || c.iEntryKind1 == 3) {
        if (p.iPreviousBlocked) {
            text.CopyZ(GetText(KTextCurrent));
            text.AppendChar('|');
            text.Append(Tptr(GetText(KTextClosedRoad)));
        } else {
            // The differences are taken against the first entry: an earlier route of 1900 beside a
            // first entry of 1700 is shown as 200 more. A blocked route gets the closed road text
            // in place of figures.
            ChoiceText(text, KTextCurrent, -1, p.iPreviousTime - t, p.iPreviousDistance - d, 1);
        }
        add(text);
        c.iEntryKind2 = 1;
    }
    // The third entry: the route that avoids all traffic.
    if (!altFirst) {
        bool third = true;
        bool unavailable = false;
        // While traffic remains on the route there is no way round all of it. The row still
        // appears, but says so and is disabled. In the second round it is left out altogether if
        // the route found equals the earlier one.
        if (trafficRemains) {
            char both[256];
            std::snprintf(both, sizeof both, "%s|%s", GetText(KTextAvoidAll), GetText(KTextNoRoutePossible));
            text.CopyZ(both);
            unavailable = true;
        } else if (p.iComparisonStage == 3 && IsSameAsPreviousRoute()) {
            third = false;
        } else {
            ChoiceText(text, KTextAvoidAll, -1, c.iAltTime - t, c.iAltDistance - d, 1);
        }
        if (third) {
            add(text);
            if (unavailable) c.iRecord.iEntries[count - 1].iDisabled = 1;
            // Takes the first free place, so that the kind fields keep step with the rows when the
            // second entry was left out.
            if (c.iEntryKind2 == 0) c.iEntryKind2 = 3;
            else c.iEntryKind3 = 3;
        }
    }
    // A single entry leaves nothing to choose. The screen then shows the text that there is no
    // faster route and ends the comparison.
    if (count > 1) {
        c.iRecord.iEntries[0].iSelected = 1;
        c.iRecord.iShowSecondButton = 0;
        c.iRecord.iRowDrawer = &CStatusGadget::DrawChoiceItem;
        // The row drawer is a static function, so the screen travels along as user data and comes
        // back as aScreen. The record is a member because the opened gadget is given a pointer to
        // it.
        c.iRecord.iUserData = this;
        OpenGadget(p.iDialogStyle ? KAlternativeChoiceGadget : KSingleChoiceGadget, &c.iRecord, KStepRouteChoice);
        return;
    }
    iFailureTextId = KTextNoFaster;
    iFailed = 1;
    p.iComparisonId = -1;
    Invalidate();
}

void CStatusGadget::DrawChoiceItem(void* aScreen, const TRect& aRect, int32_t aFontSize, const TOptionRow& aRow,
                                   int32_t aDisabled) {
    CStatusGadget* self = static_cast<CStatusGadget*>(aScreen);
    CCanvas* canvas = self ? self->iCanvas : nullptr;
    if (!canvas || !aRow.iBuffer) return;
    // Whether the row is the one selected in the choice on screen.
    bool selected = false;
    if (CGadget* shown = self->iController ? self->iController->CurrentGadget() : nullptr)
        if (auto* options = dynamic_cast<CGenericOptionsGadget*>(shown))
            selected = options->Selected() >= 0 && options->GetOptionText(options->Selected()) == aRow.iBuffer;
    TRect rect = aRect;
    rect.top += 3;
    rect.bottom -= 3;
    rect.left += 10;
    const char* text = aRow.iBuffer;
    const char* bar = text;
    while (*bar && *bar != '|') ++bar;
    const Tbuf<256> first(Tptr(text, int32_t(bar - text)));
    // Without a bar the whole text belongs to the first line and the second is empty.
    const Tbuf<256> second(*bar ? bar + 1 : "");
    // The upper line gets 40 percent of the height left after trimming. A row from 0 to 60 is cut
    // to 3 to 57, and the split falls at 3 + 54 * 40 / 100 = 24.
    const int32_t split = rect.top + (rect.bottom - rect.top) * 40 / 100;
    const int32_t background = self->Colour(55, canvas->ReadPixelColour(rect.Center()));
    const int32_t firstColour = selected || aDisabled ? self->Colour(57, KIndexBlack) : self->Colour(138, KIndexBlack);
    const int32_t secondColour = selected || aDisabled ? self->Colour(57, KIndexBlack) : self->Colour(137, KIndexBlack);
    TTextExtent extent;
    self->SetTextColours(firstColour, background);
    // The upper line is three sizes smaller than the row's font and the lower one two: 10 gives 7
    // and 8. The lower limit of 1 keeps small sizes from reaching zero or below.
    canvas->DrawTextInRect(extent, KTextWrap, first, TRect(rect.left, rect.top, rect.right, split),
                           self->GetFont(std::max(1, aFontSize - 3)));
    self->SetTextColours(secondColour, background);
    canvas->DrawTextInRect(extent, 0, second, TRect(rect.left, split, rect.right, rect.bottom),
                           self->GetFont(std::max(1, aFontSize - 2)));
    self->ResetTextStyle();
}

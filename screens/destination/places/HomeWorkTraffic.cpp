/*
 * Runs the regular commute as a small state machine: Dispatch performs a command, often by opening
 * a child gadget, and ChildResult turns the child's return code into the next command. Planning
 * goes from a direction item through plan and fetch, then through the waiting screen if traffic is
 * being requested, and ends in the route command. The two places live in the settings, while the
 * direction and planning flag live in a global state that outlasts the screen. Each way out
 * through Finish writes a result word for the caller, whose record must therefore stay alive while
 * the screen is open.
 */
#include "screens/destination/places/HomeWorkTraffic.h"

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "routing/PlanningHandler.h"
#include "screens/destination/DestinationCommon.h"
#include "tracking/GpsTracker.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace {

// Not owned here, and null until SetCommuteTraffic names an implementation; each use in Dispatch
// and ChildResult therefore tests it first.
MCommuteTraffic* gTraffic = nullptr;
TCommuteState gState;

constexpr int32_t KFeatureHighDetail = 21;
constexpr int32_t KFeatureStartDestination = 133;
constexpr int32_t KGadgetQuestion = 24, KGadgetSelector = 27, KGadgetWaiting = 232;
constexpr int32_t KWordStartDestinationSet = 330, KWordStartDestination67 = 67, KWordStartDestination69 = 69;
constexpr int32_t KWordHomeOffered = 933, KWordTrafficOn = 72;
constexpr int32_t KWordPlanValue786 = 786, KWordPlanValue869 = 869;
constexpr int32_t KOriginStartDestination = 8;
constexpr int32_t KReasonCommute = 2;
constexpr int32_t KSaveSoon = 5, KSaveLater = 15;

using destination::Text;

// A null pointer counts as unset, so the results of Home and Work can be passed in directly even
// when there are no settings.
bool IsSet(const TLocation* aLocation) { return aLocation && aLocation->iKind != ELocationEmpty; }

}  // namespace

void SetCommuteTraffic(MCommuteTraffic* aTraffic) { gTraffic = aTraffic; }
MCommuteTraffic* CommuteTraffic() { return gTraffic; }
TCommuteState& CommuteState() { return gState; }

void AddHomeWorkTrafficScreen() {
    AddScreenClass(CHomeWorkTrafficGadget::KGadgetNumber, &CHomeWorkTrafficGadget::New);
}

CHomeWorkTrafficGadget::CHomeWorkTrafficGadget(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CHomeWorkTrafficGadget";
}

// The pointer leads into the live settings and not to a copy, so it sees a newly chosen place at
// once. It is null without settings.
TLocation* CHomeWorkTrafficGadget::Home() const {
    CGameSettings* settings = GetSettings();
    return settings ? &settings->iPlace28332 : nullptr;
}

TLocation* CHomeWorkTrafficGadget::Work() const {
    CGameSettings* settings = GetSettings();
    return settings ? &settings->iPlace28588 : nullptr;
}

void CHomeWorkTrafficGadget::Start(void* aParameters) {
    // Words 2 and 8 -1, word 6 -4, the others 0.
    iPageState.Reset();
    iPageState.iWord9 = 0;
    iPageState.iPage = KPage;
    // The page state has to be reset and attached before Prepare runs, so that the menu starts
    // from this page.
    iMenuState = &iPageState;
    Prepare();
    iResult = static_cast<int32_t*>(aParameters);
    if (!iResult) {
        Close();
        return;
    }
    // The start command decides between three openings: the question about enabling traffic, the
    // question about creating the route, or the menu page.
    Dispatch(KCommandStart);
}

// The result is written even when this screen is no longer the current gadget; closing is left out
// in that case.
void CHomeWorkTrafficGadget::Finish(int32_t aResult) {
    if (iResult) *iResult = aResult;
    if (iController && iController->CurrentGadget() == this) Close();
}

void CHomeWorkTrafficGadget::OnBack() { Finish(0); }

void CHomeWorkTrafficGadget::ShowPage() { SetPage(KPage); }

void CHomeWorkTrafficGadget::BuildPage() {
    BeginItems(-1, -2, -2);
    // Any other page is left without items.
    if (CurrentPage() != KPage) return;
    SetTitleColourScheme(2);
    SetMessageTextId(Text("StrViewTrafficRegRoute"));
    SetTitle(-1, Text("StrFinished"), 0);
    // Cleared first, so that TitleText does not return an old pair of addresses when one of the
    // places is unset.
    iTitle[0] = 0;
    TLocation* home = Home();
    TLocation* work = Work();
    if (IsSet(home) && IsSet(work)) {
        Tbuf<512> first, second;
        home->FormatAddress(first, false, true);
        work->FormatAddress(second, false, true);
        // The two addresses are joined with a bar for the two-line title, as in "Home St 1|Work St
        // 2". Two texts of 512 and the bar need 1025 characters at most, which the 1040 hold.
        Tbuf<1040> title(first);
        title.AppendChar('|');
        title.Append(second);
        title.ToUtf8(iTitle, sizeof iTitle);
        SetTitleTextTwoLines(iTitle);
    }
    const int32_t high = IsFeatureEnabled(KFeatureHighDetail);
    struct TItemFace { int32_t iCommand; const char* iText; int32_t iOn, iOff; };
    const TItemFace items[] = {{KHomeToWork, "StrHomeToWork", MakeImageId(480, 9), MakeImageId(481, 2)},
                               {KWorkToHome, "StrWorkToHome", MakeImageId(480, 8), MakeImageId(481, 1)},
                               {KChangeRoute, "StrChangeRegRoute", MakeImageId(480, 7), MakeImageId(481, 0)}};
    // The items share one layout: the command is what OnItemActivated passes back to Dispatch, and
    // only the first of the five texts is used.
    for (const TItemFace& item : items) {
        const int32_t texts[5] = {Text(item.iText), -1, -1, -1, -1};
        AddItem(item.iCommand, high ? item.iOn : item.iOff, texts);
    }
}

// Clears decisions left from earlier routes, so the coming plan starts without them. The four
// blocks follow one pattern: a settings word that is on clears the decision at once, and the map
// is asked about the two ends only when the word is off and the environment's check for that kind
// holds.
void CHomeWorkTrafficGadget::ResetRoadKinds(const TLocation& aDeparture, const TLocation& aDestination) {
    CGameSettings* settings = GetSettings();
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (!settings || !map) return;
    // Each road kind's decision goes back to "ask" when the kind is on, or
    // when the planner asks about it and a commute end lies on one.
    const auto ends = [&](auto aTest) {
        // The destination is tested with 1 and the departure with 0 as the last argument. Only a
        // result above zero counts as a hit.
        return aTest(aDestination, 1) > 0 || aTest(aDeparture, 0) > 0;
    };
    if ((*settings)[769] ||
        (iEnvironment->CheckRouteRoadKind1() &&
         ends([&](const TLocation& l, int32_t m) { return map->LocationHasLineFlag4(l, 0, m); })))
        (*settings)[771] = 0;
    if ((*settings)[775] ||
        (iEnvironment->CheckRouteRoadKind2() &&
         ends([&](const TLocation& l, int32_t m) { return map->LocationHasLineFlag1024(l, 0, m); })))
        (*settings)[773] = 0;
    if ((*settings)[777] ||
        (iEnvironment->CheckRouteRoadKind3() && (aDeparture.IsOnNonRoadLine() || aDestination.IsOnNonRoadLine())))
        (*settings)[779] = 0;
    if ((*settings)[781] ||
        (iEnvironment->CheckRouteRoadKind4() &&
         ends([&](const TLocation& l, int32_t m) { return map->LocationHasLineFlag128(l, 0, m); })))
        (*settings)[783] = 0;
}

// Commands call Dispatch again to move on, so one tap can run through several cases before it
// returns. A command that opens a gadget ends the chain, and ChildResult picks it up later.
void CHomeWorkTrafficGadget::Dispatch(int32_t aCommand) {
    MCommuteTraffic* traffic = CommuteTraffic();
    CGameSettings* settings = GetSettings();
    switch (aCommand) {
        case KCommandStart:
            // Tested before the places, so the user is asked about traffic first. After a yes,
            // ChildResult starts traffic and sends this command again, which then goes on to the
            // places.
            if (traffic && traffic->IsConnectionType6() && !traffic->IsStarted()) {
                Dispatch(KCommandEnable);
            } else if (IsSet(Home()) && IsSet(Work())) {
                Dispatch(KCommandShow);
            } else {
                iQuestion = TParamsQueryGadget();
                iQuestion.Init(0, 2, Text("StrCreateTrafficRegRoute"), -1, nullptr, nullptr, nullptr);
                OpenGadget(KGadgetQuestion, &iQuestion, KReturnCreate);
            }
            return;
        case KChangeRoute:
            // iSecond tells which end the selector is asking for: 0 the begin, 1 the end. Changing
            // the route therefore begins again with the first place.
            iSecond = 0;
            Dispatch(KCommandSelect);
            return;
        case KCommandSelect: {
            iSelector.Reset();
            if (!iSecond) {
                iSelector.iTitleTextId = Text("StrRegRouteBgnSelect");
                iSelector.iNoMyLocation = 0;
            } else {
                iSelector.iTitleTextId = Text("StrRegRouteEndSelect");
                const TLocation* first = Home();
                // The home entry is hidden when home is not offered, or when the begin just chosen
                // is that same home, which would make both ends equal.
                iSelector.iNoHome =
                    SettingsWord(KWordHomeOffered) == 0 || (settings && first && first->IsSamePlace(settings->iHome)) ? 1 : 0;
                CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
                TLocation here;
                // The current position is hidden for the same reason, but only when the tracker
                // has a position near enough to use and it matches the begin.
                iSelector.iNoMyLocation = tracker && first && tracker->IsCurrentLocationNear() &&
                                                  tracker->GetCurrentLocation(here) && here.IsSamePlace(*first)
                                              ? 1
                                              : 0;
            }
            iSelector.iBackTextId = Text("StrCancel");
            iSelector.iNeedMapLocation = 1;
            iSelector.iPromptKind = EPromptNone;
            // Word 8 is -1 after the reset in Start. Any other value brings the selector's menu
            // back to the remembered page and selection.
            if (iPageState.iWord8 != -1) {
                iSelector.iMenu.iPage = iPageState.iWord7;
                iSelector.iMenu.iPendingSelection = iPageState.iWord8;
            }
            OpenGadget(KGadgetSelector, &iSelector, KCommandSelect);
            return;
        }
        case KCommandShow: ShowPage(); return;
        case KHomeToWork:
            // The direction is stored globally before planning, because the fetch and route
            // commands read it to tell departure from destination.
            CommuteState().iDirection = 1;
            Dispatch(KCommandPlan);
            return;
        case KWorkToHome:
            CommuteState().iDirection = 0;
            Dispatch(KCommandPlan);
            return;
        case KCommandPlan: Dispatch(KCommandFetch); return;
        case KCommandFetch: {
            CommuteState().iPlanning = 1;
            // Traffic is fetched around the start of the commute: home for direction 1, work for
            // direction 0. If no request is made, for want of traffic or of a start, the route
            // command follows at once without the waiting screen.
            const TLocation* start = CommuteState().iDirection ? Home() : Work();
            const int32_t fetching = traffic && start && traffic->RequestArea(start->iEntered, KReasonCommute);
            Dispatch(fetching ? KCommandWait : KCommandRoute);
            return;
        }
        case KCommandWait:
            if (traffic) OpenGadget(KGadgetWaiting, traffic->WaitingRecord(Text("StrUpdatingTrafficInfo")), KCommandWait);
            return;
        case KCommandRoute: {
            TLocation* departure = CommuteState().iDirection ? Home() : Work();
            TLocation* destination = CommuteState().iDirection ? Work() : Home();
            // The places are checked again here, since the route command can be reached without
            // passing the check in the start command. The planning flag is taken back when no
            // route can be planned.
            if (!IsSet(departure) || !IsSet(destination) || !settings) {
                CommuteState().iPlanning = 0;
                return;
            }
            CommuteState().iPlanning = 1;
            (*settings)[KWordPlanValue786] = 0;
            (*settings)[KWordPlanValue869] = 86401;
            // Has to come before PlanRoute, so that the planner does not meet the road decisions
            // of an earlier route.
            ResetRoadKinds(*departure, *destination);
            if (CPlanningHandler* planner = iEnvironment->GetPlanningHandler())
                planner->PlanRoute(PlaceOfLocation(*departure), PlaceOfLocation(*destination), 0, 1, 1);
            // The screen closes as soon as planning has been requested; the result word is 0 here,
            // the same as for going back.
            Finish(0);
            return;
        }
        case KCommandEnable:
            iQuestion = TParamsQueryGadget();
            iQuestion.Init(0, 0, Text("StrAskEnableTraffic"), -1, nullptr, nullptr, nullptr);
            OpenGadget(KGadgetQuestion, &iQuestion, KCommandEnable);
            return;
        default: return;
    }
}

void CHomeWorkTrafficGadget::ChildResult(int32_t aCode) {
    MCommuteTraffic* traffic = CommuteTraffic();
    CGameSettings* settings = GetSettings();
    switch (aCode) {
        case KReturnCreate: Dispatch(KChangeRoute); return;
        case KCommandSelect: {
            // Cancelling returns to the menu if both places are set. That includes cancelling the
            // second choice when an old end is still stored: the new begin has already been saved
            // by then and is kept.
            if (iSelector.iCancelled || iSelector.iLocation.iKind == ELocationEmpty) {
                if (IsSet(Home()) && IsSet(Work())) ShowPage();
                else Finish(1);
                return;
            }
            if (!settings) return;
            if (!iSecond) {
                // The first choice is stored and saved at once, then the same command runs again
                // with iSecond at 1 to ask for the end.
                iSecond = 1;
                settings->iPlace28332 = iSelector.iLocation;
                settings->iRecentDestinations.RemoveMatching(iSelector.iLocation);
                iEnvironment->ScheduleSettingsSave(KSaveSoon);
                Dispatch(KCommandSelect);
                return;
            }
            if (IsFeatureEnabled(KFeatureStartDestination) && SettingsWord(KWordStartDestination67) &&
                SettingsWord(KWordStartDestination69)) {
                TLocation& start = settings->iPlace74;
                // The start destination follows the work place if it was unset or still equal to
                // the old work place. The comparison needs the old value, so this block must stay
                // ahead of the assignment to iPlace28588 below.
                if (SettingsWord(KWordStartDestinationSet) == 0 || start.iPoint == settings->iPlace28588.iPoint) {
                    start = iSelector.iLocation;
                    start.iOrigin = KOriginStartDestination;
                    (*settings)[KWordStartDestinationSet] = 1;
                    (*settings)[KWordStartDestination69] = 1;
                }
            }
            settings->iPlace28588 = iSelector.iLocation;
            settings->iRecentDestinations.RemoveMatching(iSelector.iLocation);
            iEnvironment->ScheduleSettingsSave(KSaveSoon);
            Dispatch(KCommandShow);
            return;
        }
        case KCommandWait:
            // Planning goes on only if traffic is being received when the waiting screen returns.
            if (traffic && traffic->IsReceiving()) Dispatch(KCommandRoute);
            else Finish(0);
            return;
        case KCommandEnable:
            if (!iQuestion.iAnswerAffirmative) {
                Finish(2);
                return;
            }
            FlashTextById(Text("StrTrafficEnabled"), 1500);
            if (settings) (*settings)[KWordTrafficOn] = 1;
            iEnvironment->ScheduleSettingsSave(KSaveLater);
            // Traffic is started before the start command is sent again, because that command
            // tests IsStarted to decide whether to ask.
            if (traffic) traffic->Start();
            Dispatch(KCommandStart);
            return;
        default: return;
    }
}

/*
 * Runs the itinerary list and its icon menu, both of which edit the stops kept in the settings.
 * The list works as a chain of steps: RunStep opens a child screen under the code KStepBase plus
 * the step, and ChildResult takes the base off again and picks the step that follows. Navigation
 * passes from the start question through the planning type, the road warnings, the destination and
 * the departure to PlanLeg, which starts the planner. The menu changes stops and files itself and
 * reports back through iAction, which asks the list to navigate or add, and iStop, which follows a
 * moved stop. Child records are members, because a child fills them after the call that opened it
 * has returned.
 */
#include "screens/destination/places/ItineraryScreens.h"

#include <algorithm>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "routing/PlanningHandler.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/PlaceCommon.h"
#include "search/Itinerary.h"
#include "search/LocationLists.h"
#include "tracking/GpsTracker.h"

using destination::Text;
using places::DeviceModel;
using places::IsPhoneBuild;

namespace {

// The folder kind and the file type below belong together: counting, saving, loading and deleting
// itineraries use both, so a change to one has to fit the other.
constexpr int32_t KItineraryFolders = 11;
constexpr int32_t KItineraryFileType = 7;
constexpr int32_t KMenuImages = 458;
constexpr int32_t KTourImages = 447;
constexpr int32_t KListImages = 496;
constexpr int32_t KLocationSelector = 27;
constexpr int32_t KMapBrowser = 26;
constexpr int32_t KTipBox = 110;
constexpr int32_t KTipItinerary = 10;
constexpr int32_t KWordTutorialShown = 6;
constexpr int32_t KWordAskPlanning = 789;
constexpr int32_t KWordPlanning = 786;
constexpr int32_t KWordPlanningDefault = 788;
constexpr int32_t KWordPlanStamp = 869;
constexpr int32_t KPlanStamp = 86401;
constexpr int32_t KWordTollSound = 356;
constexpr int32_t KWordTollSoundOn = 355;
constexpr int32_t KWordTollVolume = 371;
constexpr int32_t KFixedTime = 0;  // the fixed-time flag of the environment is not set in this build
constexpr int32_t KVisitedStyle = 40;
constexpr int32_t KOffMapText = 0, KOffMapBackground = 122;
constexpr int32_t KVisitedLine = 220, KLegLine = 125;
constexpr int32_t KLongFlash = 4500;
constexpr int32_t KMidFlash = 2500;

// The road kinds: their texts (destination, departure, waypoint), their
// enabling and planner words and the step their question returns with.
struct TRoadKind {
    const char* iTexts[3];
    int32_t iEnabling;
    int32_t iPlanner;
    int32_t iStep;
};
// WarnRoad indexes this table with the road kind, so the rows must stay in the order of the ERoad
// values. The three texts are likewise picked by position: 0 for the destination, 1 for the
// departure, 2 for a waypoint.
const TRoadKind KRoadKinds[4] = {
    {{"StrWarnTollDestination", "StrWarnTollDeparture", "StrWarnTollWaypoint"}, 769, 771, CBrowseItinerary::EStepToll},
    {{"StrWarnHOVDestination", "StrWarnHOVDeparture", "StrWarnHOVWaypoint"}, 775, 773, CBrowseItinerary::EStepHov},
    {{"StrWarnFerryDestination", "StrWarnFerryDeparture", "StrWarnFerryWaypoint"}, 777, 779, CBrowseItinerary::EStepFerry},
    {{"StrWarnUnpavedDestination", "StrWarnUnpavedDeparture", "StrWarnUnpavedWaypoint"}, 781, 783,
     CBrowseItinerary::EStepUnpaved},
};

// Null until SetRouteSummaryOpener is called. PlanLeg then takes the summary as not shown and
// closes the list once planning has been started.
TRouteSummaryOpener gSummaryOpener = nullptr;

bool IsStopVisited(const TItineraryStop& aStop) { return (aStop.iFlags & KStopVisited) != 0; }
bool IsStopDestination(const TItineraryStop& aStop) { return (aStop.iFlags & KStopDestination) != 0; }
bool IsStopOffMap(const TItineraryStop& aStop) { return (aStop.iFlags & KStopOffMap) != 0; }

}  // namespace

void SetRouteSummaryOpener(TRouteSummaryOpener aOpener) { gSummaryOpener = aOpener; }

// Leaves the record without a stop (-1), on page 0 and with no action. An opener therefore sets
// iStop and iPage after this call, as RunStep does, or its values would be wiped.
void TParamsMenuItinerary::Reset() {
    iStop = -1;
    iPage = 0;
    iMenu.Reset();
    iMenu.iPage = 0;
    iMenu.iFocusedItem = -1;
    iMenu.iPendingSelection = 0;
    iMenu.iReplayed = 0;
    iMenu.iWord4 = 0;
    iMenu.iWord5 = -4;
    iMenu.iLastActivated = 0;
    iMenu.iWord7 = -1;
    iMenu.iWord8 = iMenu.iWord9 = iMenu.iWord10 = 0;
    iMenu.iPendingSelection = -1;
    iAction = 0;
}

// ---- the list -------------------------------------------------------------------------------------------

CBrowseItinerary::CBrowseItinerary(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseItinerary";
}

// Looked up afresh on each call and null without settings, so callers test it before they touch a
// stop.
CItinerary* CBrowseItinerary::Itinerary() {
    CGameSettings* settings = GetSettings();
    return settings ? &settings->iItinerary : nullptr;
}

// The opener's record is used in place and not copied, so it has to live as long as the list;
// without one the list's own record with its defaults serves.
void CBrowseItinerary::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsBrowseItinerary*>(aParameters) : &iOwnRecord;
    // Navigation at once skips Prepare, so no list is built here. The step either opens a child,
    // starts planning or closes the gadget.
    if (iParams->iStartNavigation) {
        RunStep(EStepNavigate);
        return;
    }
    Prepare();
}

void CBrowseItinerary::InitList() {
    SetFlags(KBrowseList);
    SetListCaption(Text("StrItinerary"), -1, -1);
    SetDoneButtonText(9);
    SetExtraButtons(Text("StrOptions"), Text("StrAdd"));
    iInputText.SetLength(0);
    CItinerary* itinerary = Itinerary();
    SetItemCount(itinerary ? itinerary->Count() : 0, 0);
    SetTitleColourScheme(2);
    // The word is set before the tutorial opens, so a later InitList finds it non-zero and does
    // not open the tutorial again.
    if (CGameSettings* settings = GetSettings(); settings && (*settings)[KWordTutorialShown] == 0) {
        (*settings)[KWordTutorialShown] = 1;
        RunStep(EStepTutorial);
    }
}

// The adjustment for handedness is made on a copy. The two button actions are matched against the
// adjusted code, while the base class receives the code as it came in.
int32_t CBrowseItinerary::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    AdjustKeyForHandedness(code);
    if (code == 14 || code == 18 || code == 'o') {
        OnButton2();
        return 1;
    }
    if (code == 26 || code == 'a') {
        OnButton3();
        return 1;
    }
    return CGenericBrowserGadget::HandleCommand(aCode);
}

void CBrowseItinerary::OnButton2() { RunStep(EStepItineraryMenu); }

// Below KMaxStops this opens the selector, at the limit the message that the itinerary is full. A
// missing itinerary also takes the second branch, where RunStep closes the list before it looks at
// the step. ChildResult calls this too, when the menu returns with action 2.
void CBrowseItinerary::OnButton3() {
    CItinerary* itinerary = Itinerary();
    RunStep(itinerary && itinerary->Count() < CItinerary::KMaxStops ? EStepAdd : EStepFull);
}

// The row has to be stored before the step runs, since RunStep copies iRow into the menu's record
// as the stop to act on.
void CBrowseItinerary::SelectItem(int32_t aRow) {
    iRow = aRow;
    RunStep(EStepStopMenu);
}

// Leaving the list can still start navigation. When FindWaypoint finds something, a positive
// HasLeg leads to the start question, 0 flashes that the next stop is not on the map and closes,
// and a negative result just closes. When it finds nothing and the last stop is not a destination,
// the user is first asked about making it one.
void CBrowseItinerary::OnCancel() {
    CItinerary* itinerary = Itinerary();
    if (!itinerary) {
        Close();
        return;
    }
    if (itinerary->FindWaypoint(0) >= 0) {
        const int32_t leg = itinerary->HasLeg(0);
        if (leg > 0) {
            RunStep(EStepAskStart);
            return;
        }
        if (leg == 0) FlashTextById(Text("StrErrNextNotOnMap"), destination::KFlashShort);
        Close();
        return;
    }
    const int32_t count = itinerary->Count();
    if (count > 0 && !IsStopDestination(*itinerary->Stop(count - 1))) {
        RunStep(EStepFinalVia);
        return;
    }
    Close();
}

// Phone builds other than the touch phone leave the empty list blank; the other models get the
// hint about adding stops.
void CBrowseItinerary::DrawEmptyList(const TRect& aRect) {
    const int32_t model = DeviceModel();
    if (IsPhoneBuild(model) && model != places::KModelTouchPhone) return;
    DrawEmptyText(aRect, Tptr(GetText(Text("StrExplainAdd"))));
}

// The record is renewed for each question so that an earlier answer cannot be read as the new one.
// It stays a member because ChildResult reads iAnswerAffirmative from it after the question
// closes. The step becomes the result code, which decides where the answer is handled.
void CBrowseItinerary::OpenQuery(int32_t aStep, int32_t aFlags, int32_t aMessage, const Tdes* aText) {
    iQuery = TParamsQueryGadget();
    if (aText) iQuery.SetWithText(aFlags, aMessage, -1, *aText);
    else iQuery.Set(aFlags, aMessage, -1, nullptr, nullptr);
    OpenGadget(places::KGadgetQuery, &iQuery, KStepBase + aStep);
}

// The count is read again because a child may have added or removed stops, and iSavedFirst, stored
// by RunStep, puts the list back where it was scrolled.
void CBrowseItinerary::RestoreItemCount() {
    CItinerary* itinerary = Itinerary();
    SetItemCount(itinerary ? itinerary->Count() : 0, iSavedFirst);
}

// The page must be shown before the row is pressed, because the hotspot counts from the first row
// shown: stop 7 with FirstShown at 5 is KFirstRow + 2. A stop outside the list keeps the saved
// scroll position and presses nothing. That happens after the last of four stops is removed: stop
// 3 is no longer below the count of 3.
void CBrowseItinerary::FocusStop(int32_t aStop) {
    CItinerary* itinerary = Itinerary();
    const int32_t count = itinerary ? itinerary->Count() : 0;
    SetItemCount(count, iSavedFirst);
    if (aStop < 0 || aStop >= count) return;
    ShowItemPage(aStop);
    PressHotspot(KFirstRow + aStop - FirstShown());
}

// A step that needs no answer calls RunStep again for the next one, so a single call can run
// through several steps until a child opens, planning starts or the list closes. The scroll
// position is saved first, as FocusStop and RestoreItemCount need it after the child returns.
void CBrowseItinerary::RunStep(int32_t aStep) {
    iSavedFirst = FirstShown();
    CItinerary* itinerary = Itinerary();
    if (!itinerary) {
        Close();
        return;
    }
    const int32_t code = KStepBase + aStep;
    switch (aStep) {
        // The selector's record is also used for choosing a departure, so it is reset and its text
        // emptied before the fields for adding a stop are set. AddChosenStop reads the result from
        // the same record.
        case EStepAdd:
            iSelector.Reset();
            iSelector.iTitleTextId = Text("StrItinerary");
            iSelector.iBackTextId = Text("StrCancel");
            iSelector.iPromptKind = EPromptCurrentPosition;
            iSelector.iNeedMapLocation = 1;
            iSelector.iOfferSearchButton = iSelector.iShowLastSearchResult = 1;
            iSelector.iMapBrowserPoint = TPoint(0, 0);
            iSelectorText.SetLength(0);
            iSelector.iResultText = &iSelectorText;
            OpenGadget(KLocationSelector, &iSelector, code);
            return;
        // Page 0 of the menu acts on one stop and needs iStop. Page 1, opened by the next case,
        // acts on the whole itinerary and keeps the -1 that Reset put there.
        case EStepStopMenu:
            iMenu.Reset();
            iMenu.iStop = iRow;
            iMenu.iPage = 0;
            OpenGadget(places::KGadgetItineraryMenu, &iMenu, code);
            return;
        case EStepItineraryMenu:
            iMenu.Reset();
            iMenu.iPage = 1;
            OpenGadget(places::KGadgetItineraryMenu, &iMenu, code);
            return;
        // The question names the next destination. If no stop is found at that index the name
        // stays empty and the question is still asked.
        case EStepAskStart: {
            const int32_t end = itinerary->NextDestinationIndex();
            const TItineraryStop* stop = itinerary->Stop(end);
            Tbuf<256> name;
            if (stop) name.Copy(stop->iName);
            OpenQuery(aStep, 0, Text("StrItineraryStart"), &name);
            return;
        }
        case EStepFull: OpenQuery(aStep, 3, Text("StrErrItineraryFull"), nullptr); return;
        case EStepTutorial: OpenGadget(places::KGadgetTutorial, TGadgetRecord::Value(1400), code); return;
        case EStepFinalVia: OpenQuery(aStep, 5, Text("StrAskFinalVia"), nullptr); return;
        case EStepNavigate: {
            // A result below 1 ends here: 0 tells the user that the next stop is not on the map, a
            // negative value closes without a message. The later steps can thus start from an
            // existing leg.
            const int32_t leg = itinerary->HasLeg(0);
            if (leg < 1) {
                if (leg == 0) FlashTextById(Text("StrErrNextNotOnMap"), destination::KFlashShort);
                Close();
                return;
            }
            // The planning type is either asked for or copied from the default word. The question
            // is opened with the code of EStepCheckLeg instead of this step's own, so its closing
            // leads straight to the road checks. If the screen cannot be opened, control falls
            // through to the same check with the planning word unchanged.
            if (SettingsWord(KWordAskPlanning)) {
                const int32_t model = DeviceModel();
                const int32_t gadget = model == 42 || model == 29 ? places::KGadgetPlanningType
                                                                  : places::KGadgetClassicPlanningType;
                if (destination::OpenScreen(*this, gadget, nullptr, KStepBase + EStepCheckLeg)) return;
            } else if (CGameSettings* settings = GetSettings()) {
                (*settings)[KWordPlanning] = (*settings)[KWordPlanningDefault];
            }
            RunStep(EStepCheckLeg);
            return;
        }
        case EStepCheckLeg: {
            for (int32_t& w : iWarnings) w = 0;
            int32_t first = 0, destination = 0, last = 0;
            if (!itinerary->GetLeg(first, destination, last, 0, 1)) {
                Close();
                return;
            }
            // When none of the four road kinds asks for a check, the map is not searched and the
            // chain jumps to the destination.
            if (!iEnvironment->CheckRouteRoadKind1() && !iEnvironment->CheckRouteRoadKind2() &&
                !iEnvironment->CheckRouteRoadKind3() && !iEnvironment->CheckRouteRoadKind4()) {
                RunStep(EStepDestination);
                return;
            }
            CollectRoadWarnings(first, last);
            // WarnRoad returns 0 when it opened no question, and the chain moves on here. With -1
            // a question is open, and ChildResult moves on to the next kind once it closes. Going
            // on regardless would open a second question over the first.
            if (WarnRoad(ERoadToll) == 0) RunStep(EStepCheckHov);
            return;
        }
        case EStepCheckHov:
            if (WarnRoad(ERoadHov) == 0) RunStep(EStepCheckFerry);
            return;
        case EStepCheckFerry:
            if (WarnRoad(ERoadFerry) == 0) RunStep(EStepCheckUnpaved);
            return;
        case EStepCheckUnpaved:
            if (WarnRoad(ERoadUnpaved) == 0) RunStep(EStepDestination);
            return;
        // The leg is fetched again, because questions may have been open since the last check. The
        // planner is given the destination with a null departure; the departure is settled by the
        // steps that follow.
        case EStepDestination: {
            int32_t first = 0, destination = 0, last = 0;
            CData* map = iEnvironment->GetMapData();
            if (!itinerary->GetLeg(first, destination, last, 0, 1) || !map) {
                Close();
                return;
            }
            TLocation end;
            itinerary->ResolveStop(end, last, *map);
            if (CGameSettings* settings = GetSettings()) settings->iRecentDestinations.RemoveMatching(end);
            iEnvironment->ScheduleSettingsSave(20);
            const TRoutePlace place = PlaceOfLocation(end);
            if (CPlanningHandler* planner = iEnvironment->GetPlanningHandler()) planner->SetEndpoints(nullptr, &place);
            // With a valid fix the vehicle's position is the departure. Without one the user is
            // asked for a departure, and declining still plans from the position.
            if (iEnvironment->TrackerHasValidFix()) RunStep(EStepPlanHereLate);
            else OpenQuery(EStepAskDeparture, 0, Text("StrItineraryDeparture"), nullptr);
            return;
        }
        case EStepPlanHere:
        case EStepPlanHereLate: PlanLeg(0, 1); return;
        // These steps take the departure from iSelector, so they are valid only after
        // OpenDepartureSelector has returned with a location.
        case EStepPlanFrom:
        case EStepPlanFromLate: PlanLeg(1, 0); return;
        default: return;
    }
}

// Warns about one road kind if the leg touches it. Returns 0 when there is nothing to ask and -1
// when a question was opened, in which case the caller must stop.
int32_t CBrowseItinerary::WarnRoad(int32_t aKind) {
    const TRoadKind& kind = KRoadKinds[aKind];
    const bool asks = aKind == ERoadToll   ? iEnvironment->CheckRouteRoadKind1()
                      : aKind == ERoadHov  ? iEnvironment->CheckRouteRoadKind2()
                      : aKind == ERoadFerry ? iEnvironment->CheckRouteRoadKind3()
                                            : iEnvironment->CheckRouteRoadKind4();
    CGameSettings* settings = GetSettings();
    if (!asks || !settings) return 0;
    const int32_t w = iWarnings[aKind];
    // No place of the leg lies on this kind of road. The planner word becomes 2 if the enabling
    // word is set; otherwise it keeps its value.
    if (w == 0) {
        if ((*settings)[kind.iEnabling]) (*settings)[kind.iPlanner] = 2;
        return 0;
    }
    (*settings)[kind.iPlanner] = 0;
    // One question covers all the places found, and the destination goes before the departure and
    // the departure before a waypoint. With KAtDestination and KOnTheWay both set, which is 0 and
    // the destination text is shown.
    const int32_t which = (w & KAtDestination) ? 0 : (w & KAtDeparture) ? 1 : 2;
    // Only the toll warning has a sound, and it needs both a non-zero volume word and the sound
    // word switched on.
    if (aKind == ERoadToll && SettingsWord(KWordTollVolume) && SettingsWord(KWordTollSoundOn))
        PlaySound(SettingsWord(KWordTollSound));
    iQuery = TParamsQueryGadget();
    iQuery.Init(iParams ? iParams->iPlanningKind : 0, 7, Text(kind.iTexts[which]), -1, nullptr, nullptr, nullptr);
    OpenGadget(places::KGadgetQuery, &iQuery, KStepBase + kind.iStep);
    return -1;
}

// Fills iWarnings with one set of bits per road kind, telling where on the leg that kind occurs.
// Tolls at both ends give KAtDeparture | KAtDestination in the toll entry. The entries are cleared
// first, so without a map or an itinerary they stay 0 and no warning follows.
void CBrowseItinerary::CollectRoadWarnings(int32_t aFirst, int32_t aLast) {
    for (int32_t& w : iWarnings) w = 0;
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CItinerary* itinerary = Itinerary();
    if (!map || !itinerary) return;
    // The mode tells the map which role the place has: 0 departure, 1 destination, 2 waypoint. The
    // ferry test asks the location itself, while the other three look up line flags in the map. An
    // empty location sets no bits.
    auto test = [&](const TLocation& aPlace, int32_t aMode, int32_t aBit) {
        if (aPlace.iKind == ELocationEmpty) return;
        if (map->LocationHasLineFlag4(aPlace, 0, aMode) > 0) iWarnings[ERoadToll] |= aBit;
        if (map->LocationHasLineFlag1024(aPlace, 0, aMode) > 0) iWarnings[ERoadHov] |= aBit;
        if (aPlace.IsOnNonRoadLine()) iWarnings[ERoadFerry] |= aBit;
        if (map->LocationHasLineFlag128(aPlace, 0, aMode) > 0) iWarnings[ERoadUnpaved] |= aBit;
    };
    // The departure tested is the tracker's cached location, even if the user later picks another
    // one, since the road checks run before the departure question.
    if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) {
        TLocation here;
        tracker->GetCachedLocation(here);
        test(here, 0, KAtDeparture);
    }
    TLocation stop;
    // Only a stop that resolves with 1 is tested, here and in the loop below. The loop ends before
    // aLast because that stop is the destination: for a leg from 2 to 4, stop 4 is tested here and
    // stops 2 and 3 as waypoints.
    if (itinerary->ResolveStop(stop, aLast, *map) == 1) test(stop, 1, KAtDestination);
    for (int32_t i = aFirst; i < aLast; ++i) {
        TLocation via;
        if (itinerary->ResolveStop(via, i, *map) == 1) test(via, 2, KOnTheWay);
    }
}

// Returns 1 at the first stop that differs from the departure, and 0 when all of them coincide
// with it or there is no map or itinerary. If the departure equals stop 0 but not stop 1, the
// second pass returns 1, so a round trip through another place can be planned.
int32_t CBrowseItinerary::DepartureDiffers(const TLocation& aDeparture, int32_t aFirst, int32_t aDestination) {
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    CItinerary* itinerary = Itinerary();
    if (!map || !itinerary) return 0;
    for (int32_t i = aFirst; i <= aDestination; ++i) {
        TLocation stop;
        itinerary->ResolveStop(stop, i, *map);
        if (stop.iPoint != aDeparture.iPoint) return 1;
        // At equal points the nodes decide, but only if both places have one; a missing node
        // counts as no difference.
        if (stop.HasNode() && aDeparture.HasNode() && (stop.iNode.iX != aDeparture.iNode.iX || stop.iNode.iY != aDeparture.iNode.iY)) return 1;
    }
    return 0;
}

// Starts planning the next leg, either from the departure held in iSelector or from the vehicle's
// position. The leg is looked up once more, and the list closes if it or the planner is gone.
void CBrowseItinerary::PlanLeg(int32_t aFromDeparture, int32_t aCopyWord) {
    CItinerary* itinerary = Itinerary();
    CPlanningHandler* planner = iEnvironment ? iEnvironment->GetPlanningHandler() : nullptr;
    int32_t first = 0, destination = 0, last = 0;
    if (!itinerary || !planner || !itinerary->GetLeg(first, destination, last, 0, 1)) {
        Close();
        return;
    }
    // A departure equal to the stops of the leg leaves nothing to drive. The selector opens again,
    // and its result comes back through EStepDeparture to this method.
    if (aFromDeparture && !DepartureDiffers(iSelector.iLocation, first, destination)) {
        FlashTextById(Text("StrDestSameAsDeparture"), KMidFlash);
        OpenDepartureSelector();
        return;
    }
    if (!aFromDeparture) {
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordPlanStamp] = KPlanStamp;
    }
    const int32_t kind = iParams ? iParams->iPlanningKind : 0;
    // The summary is opened before the planner is started. Without a registered opener the result
    // is 0, and the list closes at the end; with the summary shown the list stays until
    // ChildResult receives EStepSummary.
    const int32_t shown = gSummaryOpener && gSummaryOpener(*this, kind, aCopyWord, KStepBase + EStepSummary);
    // The planner takes the first stop and a number of stops, both ends included: a leg from stop
    // 2 to stop 4 passes 2 and 3.
    if (aFromDeparture) planner->PlanItineraryFrom(PlaceOfLocation(iSelector.iLocation), first, last - first + 1);
    else planner->PlanItineraryFromPosition(first, last - first + 1);
    // Without the summary the planning goes on behind the driving view.
    if (!shown) Close();
}

// Uses the same record as adding a stop, so a location chosen earlier is discarded by the reset.
// The result returns under EStepDeparture.
void CBrowseItinerary::OpenDepartureSelector() {
    iSelector.Reset();
    iSelector.iTitleTextId = Text("StrSelectDeparture");
    iSelector.iPromptKind = EPromptCurrentPosition;
    iSelector.iBackTextId = Text("StrCancel");
    iSelector.iMapBrowserPoint = TPoint(0, 0);
    iSelectorText.SetLength(0);
    iSelector.iResultText = &iSelectorText;
    OpenGadget(KLocationSelector, &iSelector, KStepBase + EStepDeparture);
}

// Adds nothing when the selector was cancelled or gave no location. The caller then finds the
// count unchanged.
void CBrowseItinerary::AddChosenStop() {
    CItinerary* itinerary = Itinerary();
    if (!itinerary || iSelector.iCancelled || iSelector.iLocation.iKind == ELocationEmpty) return;
    const TLocation& chosen = iSelector.iLocation;
    // A title of a single question mark stands for a place without a name. Such a place is still
    // added as it is when it has a node; only without one is an address looked up, and if that
    // fails the point itself is added.
    const bool unnamed = chosen.iTitle.Length() == 1 && chosen.iTitle.CharAt(0) == '?';
    if (chosen.HasNode() || !unnamed) {
        itinerary->AddLocation(chosen);
    } else {
        // A point without a name: the address found there, when there is one.
        TLocation address;
        if (iEnvironment->ResolveLocation(address, chosen.iEntered, 5, 2, nullptr, -1, -1)) itinerary->AddLocation(address);
        else itinerary->AddLocation(chosen);
    }
}

// Cases that return move on to another step or close the list. Cases that break come back to the
// list, which they lay out and restore, and then reach the tip at the end.
void CBrowseItinerary::ChildResult(int32_t aCode) {
    CItinerary* itinerary = Itinerary();
    const int32_t step = aCode - KStepBase;
    if (!itinerary) {
        Close();
        return;
    }
    switch (step) {
        case EStepAdd:
            AddChosenStop();
            Prepare();
            // An added stop is taken to be the last one, which gets the focus. With an itinerary
            // still empty the index is -1, which FocusStop ignores.
            FocusStop(itinerary->Count() - 1);
            break;
        case EStepStopMenu:
            Prepare();
            // The menu changes iStop when it moves a stop up or down, so the focus follows the
            // stop and not the old row.
            FocusStop(iMenu.iStop);
            break;
        case EStepItineraryMenu:
            // Action 1 asks for navigation and action 2 for adding a stop; both leave the list as
            // it is and go on at once. With action 0 the menu may have changed the stops, so the
            // list is prepared again.
            if (iMenu.iAction == 1) {
                // Navigate: the next leg, or the final question first.
                const int32_t count = itinerary->Count();
                if (count > 0 && itinerary->HasLeg(0) <= 0 && !IsStopDestination(*itinerary->Stop(count - 1)))
                    RunStep(EStepFinalVia);
                else RunStep(EStepAskStart);
                return;
            }
            if (iMenu.iAction == 2) {
                OnButton3();
                return;
            }
            Prepare();
            RestoreItemCount();
            break;
        case EStepAskStart:
            if (iQuery.iAnswerAffirmative) RunStep(EStepNavigate);
            else Close();
            return;
        case EStepFull:
        case EStepTutorial:
            Layout();
            RestoreItemCount();
            break;
        case EStepFinalVia:
            // Yes turns the last stop into a destination and runs the leaving check again, which
            // can now find a leg and ask whether to start. No closes the list.
            if (iQuery.iAnswerAffirmative && itinerary->Count() > 0) {
                itinerary->ToggleStopKind(itinerary->Count() - 1);
                OnCancel();
            } else {
                Close();
            }
            return;
        case EStepCheckLeg: RunStep(EStepCheckLeg); return;  // the planning-type question closed
        case EStepSummary: Close(); return;
        // The answers are not examined here: each road question leads to the next kind, in the
        // order toll, HOV, ferry, unpaved, and then to the destination.
        case EStepToll: RunStep(EStepCheckHov); return;
        case EStepHov: RunStep(EStepCheckFerry); return;
        case EStepFerry: RunStep(EStepCheckUnpaved); return;
        case EStepUnpaved: RunStep(EStepDestination); return;
        case EStepAskDeparture:
            if (iQuery.iAnswerAffirmative) OpenDepartureSelector();
            else RunStep(EStepPlanHereLate);
            return;
        case EStepDeparture:
            // Leaving the departure selector without a location does not stop the navigation; it
            // is planned from the position instead.
            RunStep(iSelector.iCancelled || iSelector.iLocation.iKind == ELocationEmpty ? EStepPlanHereLate
                                                                                       : EStepPlanFromLate);
            return;
        default: Layout(); break;
    }
    // A tip about itineraries, now and then.
    if (!IsPhoneBuild(DeviceModel()) && iController && iController->CurrentGadgetId() == KGadgetNumber &&
        itinerary->Count() > 0 && iEnvironment->Services().CanShowTip(KTipItinerary, 0)) {
        // Static because the tip box is given its address and is still open after this method has
        // returned.
        static int32_t tip = KTipItinerary;
        OpenGadget(KTipBox, &tip, KTipResult);
    }
}

// Draws one row: the name, as a road shield text where the stop's region asks for it, the icon of
// its kind and the lines. The focused row keeps its own colours, and for the others the visited
// style goes before the off-map colours.
void CBrowseItinerary::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    CItinerary* itinerary = Itinerary();
    const TItineraryStop* stop = itinerary ? itinerary->Stop(aIndex) : nullptr;
    if (!stop || !iCanvas) return;
    const bool visited = IsStopVisited(*stop), destination = IsStopDestination(*stop), offMap = IsStopOffMap(*stop);
    const int32_t w = iCanvas->Width();
    if (!aFocused && visited) SetTextStyle(KVisitedStyle, KVisitedStyle);
    else if (!aFocused && offMap) SetTextColours(KOffMapText, KOffMapBackground);
    // The text leaves room for the icon: 32 pixels on canvases up to 176 wide, else 40. The icon
    // column further down ends at this same position, so the two have to change together.
    const int32_t textStart = aRect.left + (w <= 176 ? 32 : 40);
    TRect text(textStart, aRect.top, aRect.right, aRect.bottom + 2);
    Tbuf<256> name(stop->iName);
    const int32_t region = places::ShieldRegion(iEnvironment, stop->iPoint);
    // DrawPlaceText takes its colours from the record, so focus and off-map state are worked out
    // again here. The record points into name, which must outlive the call.
    if (region > 0) {
        TPlaceText place;
        place.iText = name.PtrZ();
        place.iRect = text;
        place.iTextColour = aFocused ? KIndexBlack : KIndexWhite;
        place.iBackgroundColour = aFocused ? KIndexWhite : offMap ? KOffMapBackground : KIndexBlack;
        place.iFontSize = aFontSize;
        place.iRegion = region;
        DrawPlaceText(place);
    } else {
        DrawItemText(text, name, aFontSize, 0, KTextMiddle);
    }
    const int32_t lineColour = visited ? KVisitedLine : KLegLine;
    // A line under each destination closes its leg.
    if (!aFocused && destination && !offMap)
        iCanvas->DrawHLine(textStart, aRect.bottom - 1, RectWidth(aRect) - 2, lineColour);
    const int32_t frame = destination ? 59 : (w <= 176 ? 56 : 55);
    if (const CSprite* icon = GetImage(KListImages, frame)) {
        const TRect column(aRect.left + 4, aRect.top, textStart, aRect.bottom);
        iCanvas->DrawSprite(AlignInRect(column, icon->Size(), 4), icon, 1);
    }
    // An off-map stop is struck through at half height. With the text starting at 40 and 100
    // pixels wide, the line runs from 36 to 138, or to the right margin if that comes first; the
    // lower limit of 0 avoids a negative length.
    if (offMap) {
        const CSpriteFont* font = GetFont(aFontSize);
        const int32_t width = (font ? font->TextWidth(name.PtrZ()) : 0) + 2;
        const int32_t from = textStart - 4;
        const int32_t to = std::min(from + width, aRect.right - Margin());
        iCanvas->DrawHLine(from, (aRect.top + aRect.bottom) / 2, std::max(0, to - from), lineColour);
    }
    // Puts the style back so that a visited or off-map row does not colour the rows drawn after
    // it.
    ResetTextStyle();
}

// ---- the menu -------------------------------------------------------------------------------------------

CMenuItinerary::CMenuItinerary(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CMenuItinerary";
}

CItinerary* CMenuItinerary::Itinerary() {
    CGameSettings* settings = GetSettings();
    return settings ? &settings->iItinerary : nullptr;
}

// The action is cleared first, so leaving with Back reports 0 even if the record was used before.
// The menu state lives inside the opener's record, and its page has to be set before Prepare
// builds the items.
void CMenuItinerary::Start(void* aParameters) {
    iParams = aParameters ? static_cast<TParamsMenuItinerary*>(aParameters) : &iOwnRecord;
    iParams->iAction = 0;
    iMenuState = &iParams->iMenu;
    iMenuState->iPage = iParams->iPage;
    Prepare();
}

// Needs a height of at least 320 as well as more height than width: 240 by 320 is portrait, 320 by
// 240 is not, and neither is 176 by 220. Without a canvas both sizes are 0 and the result is 0.
int32_t CMenuItinerary::IsPortrait() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    return h >= 320 && h > w;
}

void CMenuItinerary::AddStopItem(int32_t aCommand, int32_t aFrame, const char* aText) {
    const int32_t texts[5] = {Text(aText), -1, -1, -1, -1};
    AddItem(aCommand, MakeImageId(KMenuImages, aFrame), texts);
}

// Builds page 0 for one stop or the other page for the whole itinerary. The order of the calls is
// the order of the items, which is why the same commands are listed anew for phones, portrait and
// landscape.
void CMenuItinerary::BuildPage() {
    CItinerary* itinerary = Itinerary();
    if (!iParams || !itinerary) return;
    // Kept in a member because OnItemActivated tests it when Navigate is chosen. If a stop is
    // found there, its name replaces the title set below.
    iFirstDestination = itinerary->FindWaypoint(0);
    BeginItems(-1, -2, -2);
    SetTitleColourScheme(2);
    SetTitle(Text("StrFirstStopover"), Text("StrCancel"), 0);
    if (const TItineraryStop* first = itinerary->Stop(iFirstDestination)) {
        Tbuf<256> name(first->iName);
        SetTitleText(name.PtrZ());
    }
    const int32_t model = DeviceModel();
    const bool phone = IsPhoneBuild(model);
    SetExtraButtons(phone ? Text("StrSelect") : -1, -1);
    const bool fixed = KFixedTime != 0;
    if (iCurrentPage == 0) {
        const TItineraryStop* stop = itinerary->Stop(iParams->iStop);
        if (stop) {
            Tbuf<256> name(stop->iName);
            SetMessageText(name.PtrZ());
        }
        const bool destination = stop && IsStopDestination(*stop);
        const bool visited = stop && IsStopVisited(*stop);
        // The item offers the kind the stop does not have yet, since choosing it toggles the kind.
        // The visited item after it works the same way.
        AddStopItem(KStopKind, destination ? 1 : 12, destination ? "StrDriveby" : "StrStopover");
        if (visited) AddStopItem(KToVisit, 13, "StrItineraryToVisit");
        else AddStopItem(KVisited, 14, "StrItineraryVisited");
        if (!phone) {
            if (IsPortrait() && !fixed) {
                AddStopItem(KShowOnMap, 11, "StrItineraryShowOnMap");
                AddStopItem(KMoveUp, 6, "StrItineraryMoveUp");
                AddStopItem(KRemove, 4, "StrDeleteItem");
            } else {
                AddStopItem(KMoveUp, 6, "StrItineraryMoveUp");
                AddStopItem(KRemove, 4, "StrDeleteItem");
                AddStopItem(KShowOnMap, 11, "StrItineraryShowOnMap");
            }
        } else {
            AddStopItem(KShowOnMap, 11, "StrItineraryShowOnMap");
            AddStopItem(KRemove, 4, "StrDeleteItem");
            AddStopItem(KMoveUp, 6, "StrItineraryMoveUp");
        }
        AddStopItem(KMoveDown, 5, "StrItineraryMovedown");
        return;
    }
    SetMessageTextId(Text("StrItinerary"));
    const int32_t tour[5] = {Text("StrGuidedTour"), -1, -1, -1, -1};
    // Phones get Add here and no guided tour; the other layouts have the tour and leave adding to
    // the list's own button.
    if (phone && !fixed) {
        AddStopItem(KAdd, 3, "StrAdd");
        AddStopItem(KNavigate, 8, "StrItineraryNav");
        AddStopItem(KNew, 9, "StrItineraryNew");
        AddStopItem(KSave, 10, "StrItinerarySave");
        AddStopItem(KLoad, 7, "StrItineraryLoad");
        AddStopItem(KDeleteFile, 0, "StrItineraryDelete");
    } else if (IsPortrait() && !fixed) {
        AddStopItem(KNavigate, 8, "StrItineraryNav");
        AddStopItem(KNew, 9, "StrItineraryNew");
        AddStopItem(KLoad, 7, "StrItineraryLoad");
        AddStopItem(KSave, 10, "StrItinerarySave");
        AddStopItem(KDeleteFile, 0, "StrItineraryDelete");
        AddItem(KGuidedTour, MakeImageId(KTourImages, 9), tour);
    } else {
        AddStopItem(KNavigate, 8, "StrItineraryNav");
        AddStopItem(KNew, 9, "StrItineraryNew");
        AddItem(KGuidedTour, MakeImageId(KTourImages, 9), tour);
        AddStopItem(KSave, 10, "StrItinerarySave");
        AddStopItem(KLoad, 7, "StrItineraryLoad");
        AddStopItem(KDeleteFile, 0, "StrItineraryDelete");
    }
}

// Moves are limited by the ends of the list: of three stops, stop 0 cannot go up and stop 2 cannot
// go down, as 2 + 1 is not below 3. A missing itinerary counts as empty, and testing the count
// first keeps Navigate from using the null pointer.
int32_t CMenuItinerary::ItemState(int32_t aCommand) {
    CItinerary* itinerary = Itinerary();
    const int32_t count = itinerary ? itinerary->Count() : 0;
    const int32_t stop = iParams ? iParams->iStop : -1;
    switch (aCommand) {
        case KMoveUp: return stop > 0 && count > 0 ? KStateEnabled : KStateDisabled;
        case KMoveDown: return stop + 1 < count ? KStateEnabled : KStateDisabled;
        case KNavigate: return count > 0 && !itinerary->AllVisited() ? KStateEnabled : KStateDisabled;
        case KShowOnMap: {
            const TItineraryStop* s = itinerary ? itinerary->Stop(stop) : nullptr;
            return count > 0 && s && !IsStopOffMap(*s) ? KStateEnabled : KStateDisabled;
        }
        case KStopKind:
        case KRemove:
        case KToVisit:
        case KVisited:
        case KNew:
        case KSave: return count > 0 ? KStateEnabled : KStateDisabled;
        default: return KStateEnabled;
    }
}

// Commands that need no further screen are done here and close the menu. The rest go to Dispatch,
// which decides for itself whether the menu stays open.
void CMenuItinerary::OnItemActivated(int32_t aCommand) {
    CItinerary* itinerary = Itinerary();
    if (!iParams || !itinerary) return;
    const int32_t stop = iParams->iStop;
    switch (aCommand) {
        case KStopKind: itinerary->ToggleStopKind(stop); break;
        case KMoveUp:
            // A result of 0 means the stop has moved. Only then is iStop changed, so that the list
            // focuses the right row afterwards.
            if (itinerary->MoveStopUp(stop) == 0) --iParams->iStop;
            break;
        case KMoveDown:
            if (itinerary->MoveStopDown(stop) == 0) ++iParams->iStop;
            break;
        case KToVisit: itinerary->MarkToVisitFrom(stop); break;
        case KVisited: itinerary->MarkVisitedUpTo(stop); break;
        case KNavigate: {
            const int32_t count = itinerary->Count();
            // Refused when no destination was found and the itinerary is empty or already ends in
            // one. If the last stop is not a destination the menu still returns action 1, and the
            // list then asks about making it the final one.
            if (iFirstDestination < 0 && (count == 0 || IsStopDestination(*itinerary->Stop(count - 1)))) {
                FlashTextById(Text("StrErrNoStopoversLeft"), destination::KFlashShort);
                return;
            }
            iParams->iAction = 1;
            break;
        }
        case KAdd: iParams->iAction = 2; break;
        default: Dispatch(aCommand); return;
    }
    Close();
}

// Counts by file type over the folders of this kind, with repeated paths skipped so that a file
// reached twice is not counted twice. The total is compared with KMaxFiles before a name is asked
// for.
int32_t CMenuItinerary::CountItineraryFiles() {
    CFileManager::CDirectoryAdder adder(KItineraryFolders);
    CFileScanner scanner(adder, CFileScanner::KFilesOnly | CFileScanner::KSkipRepeatedPaths);
    int32_t count = 0;
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next())
        if (entry->iPath && CFileManager::HasFileType(*entry->iPath, KItineraryFileType)) ++count;
    return count;
}

// Proposes the name of the file in use, or else the last stop's name, cleaned of what a file name
// cannot hold. With neither the proposal is empty.
void CMenuItinerary::DefaultSaveName(Tdes& aOut) {
    aOut.SetLength(0);
    if (iFilePath.Length() > 0) {
        Tptr base;
        CFileManager::PathPart(base, iFilePath, CFileManager::EPartBaseName);
        aOut.Copy(base);
        return;
    }
    CItinerary* itinerary = Itinerary();
    const TItineraryStop* last = itinerary && itinerary->Count() > 0 ? itinerary->Stop(itinerary->Count() - 1) : nullptr;
    if (last) aOut.Copy(last->iName);
    places::SanitiseFileName(aOut);
}

// Children are opened with the command itself as result code, so ChildResult switches on the same
// values. A command can also be dispatched from there to continue a chain, as KChooseFile and
// KConfirmDelete are.
void CMenuItinerary::Dispatch(int32_t aCommand) {
    CItinerary* itinerary = Itinerary();
    if (!itinerary) return;
    switch (aCommand) {
        case KRemove:
            itinerary->RemoveStop(iParams->iStop);
            Close();
            return;
        case KShowOnMap: {
            const TItineraryStop* stop = itinerary->Stop(iParams->iStop);
            if (!stop) return;
            iMapBrowser.Reset();
            iMapBrowser.iCentre = stop->iPoint;
            iMapBrowser.iScale = 6;
            iMapBrowser.iMode = EMapBrowseShowPoint;
            iMapBrowser.iCommandCode = aCommand;
            OpenGadget(KMapBrowser, &iMapBrowser, aCommand);
            return;
        }
        case KNew:
            // Nothing is cleared yet: the stops go when ChildResult sees an affirmative answer.
            iQuery = TParamsQueryGadget();
            iQuery.Set(1, Text("StrErrItineraryClear"), -1, nullptr, nullptr);
            iQuery.iAffirmativeText = Text("StrItineraryNew");
            OpenGadget(places::KGadgetQuery, &iQuery, aCommand);
            return;
        case KSave:
            if (CountItineraryFiles() >= KMaxFiles) {
                FlashTextById(Text("StrMaxItinerariesReached"), KMidFlash);
                return;
            }
            iNameEntry.Reset(1);
            iNameEntry.iMessageText = Text("StrItinerarySave");
            iNameEntry.iBrowserFlags = int32_t(KBrowseFileName);
            {
                Tbuf<300> name;
                DefaultSaveName(name);
                iNameEntry.SetInput(1, name);
            }
            OpenGadget(CGenericInputGadget::KNumber, &iNameEntry, aCommand);
            return;
        case KLoad:
            // Loading replaces the current stops, so it is confirmed first if there are any. With
            // an empty itinerary the file list opens directly.
            if (itinerary->Count() > 0) {
                iQuery = TParamsQueryGadget();
                iQuery.Set(1, Text("StrErrItineraryClear"), -1, nullptr, nullptr);
                iQuery.iAffirmativeText = Text("StrItineraryLoad");
                OpenGadget(places::KGadgetQuery, &iQuery, aCommand);
                return;
            }
            Dispatch(KChooseFile);
            return;
        case KChooseFile:
        case KDeleteFile:
            // Loading and deleting share one file list record. Flag 4 is therefore set for the one
            // and taken away for the other, and the result code tells ChildResult which of them
            // the chosen path is for.
            iFiles.Reset();
            iFiles.iCaption = Text(aCommand == KChooseFile ? "StrItineraryLoad" : "StrItineraryDelete");
            iFiles.iDirectoryKind = KItineraryFolders;
            iFiles.iFileType = KItineraryFileType;
            iFiles.iIcon = MakeImageId(KListImages, 60);
            if (aCommand == KChooseFile) iFiles.iFlags |= 4;
            else iFiles.iFlags &= ~4;
            iFiles.iCurrentFile = iFilePath.Length() > 0 ? &iFilePath : nullptr;
            OpenGadget(places::KGadgetFileList, &iFiles, aCommand);
            return;
        case KConfirmDelete: {
            // Relies on iChosenFile, which the result of the delete list has filled just before.
            Tptr base;
            CFileManager::PathPart(base, iChosenFile, CFileManager::EPartBaseName);
            iQuery = TParamsQueryGadget();
            iQuery.SetWithText(1, Text("StrQueryDelete"), -1, base);
            iQuery.iAffirmativeText = Text("StrItineraryDelete");
            OpenGadget(places::KGadgetQuery, &iQuery, aCommand);
            return;
        }
        case KGuidedTour: OpenGadget(places::KGadgetTutorial, TGadgetRecord::Value(1401), aCommand); return;
        default: CGenericIconMenuGadget::OnHotspotCommand(-1, aCommand); return;
    }
}

// Writes the itinerary and reports the outcome under iSaveName, which ChildResult sets beforehand.
// On success the menu closes; on failure it stays open, so the user can try again.
void CMenuItinerary::SaveTo(const Tdes& aPath) {
    CItinerary* itinerary = Itinerary();
    Tbuf<512> folder;
    // The folder is created before saving, since on a first save it may not exist.
    CFileManager::CreateDirectoryOfKind(KItineraryFolders, folder);
    const int32_t result = itinerary ? itinerary->Save(aPath) : KErrGeneral;
    if (result == 0) {
        // Remembered only after a successful save, so that the next save proposes this file's
        // name.
        iFilePath.Copy(aPath);
        Tbuf<320> text;
        FillText(Tptr(GetText(Text("StrFmtAdded"))), iSaveName, text);
        ShowFlashMessage(text.PtrZ(), KMidFlash);
        Close();
        return;
    }
    Tbuf<320> text;
    Tbuf<32> error;
    error.Num(result);
    FillText(Tptr(GetText(Text("StrErrorSave"))), {TFillValue(iSaveName), TFillValue(error)}, text);
    ShowFlashMessage(text.PtrZ(), KLongFlash);
    // An error's colours.
    iEnvironment->FlashMessage().iColour = 125;
    iEnvironment->FlashMessage().iBackground = 120;
}

void CMenuItinerary::ChildResult(int32_t aCode) {
    RestoreFocus();
    Layout();
    CItinerary* itinerary = Itinerary();
    if (!itinerary) return;
    switch (aCode) {
        case KShowOnMap:
            // A result from the map, or leaving it by its menu, closes the whole stack of screens;
            // plain Back returns to this menu.
            if (iMapBrowser.HasResult() || iMapBrowser.iLeftByMenu) {
                if (iController) iController->CloseAll();
            }
            return;
        case KNew:
            if (iQuery.iAnswerAffirmative) {
                itinerary->SetCount(0);
                // The file name goes with the stops, or the next itinerary would be offered the
                // old file's name when saved.
                ClearFileName();
                Close();
            }
            return;
        case KSave: {
            if (iNameEntry.iCancelled) return;
            // The typed name made safe for a file of the itinerary folders.
            iSaveName.Copy(iNameEntry.iText);
            iSaveName.Trim();
            places::SanitiseFileName(iSaveName);
            // Tested after trimming and cleaning, so a name made only of blanks is dropped like an
            // empty one.
            if (iSaveName.Length() == 0) return;
            Tbuf<320> name(iSaveName);
            name.Append(CFileManager::ExtensionForType(KItineraryFileType));
            if (ResolvedFileExists(KItineraryFolders, name)) {
                // The path where the file was found is kept for the confirmed save, so that very
                // file is overwritten. A new name is instead placed in the directory path of the
                // folder kind.
                iChosenFile.Copy(CFileManager::ResolveFile(KItineraryFolders, name));
                iQuery = TParamsQueryGadget();
                iQuery.SetWithText(1, Text("StrAskOverwrite"), Text("StrCONFIRM"), iSaveName);
                OpenGadget(places::KGadgetQuery, &iQuery, KConfirmSave);
                return;
            }
            Tbuf<512> path(CFileManager::GetDirectoryPath(KItineraryFolders));
            path.Append(name);
            SaveTo(path);
            return;
        }
        case KConfirmSave:
            if (iQuery.iAnswerAffirmative) SaveTo(iChosenFile);
            return;
        case KLoad:
            if (iQuery.iAnswerAffirmative) Dispatch(KChooseFile);
            return;
        case KChooseFile:
            if (iFiles.iChosenPath.Length() == 0) return;
            iFilePath.Copy(iFiles.iChosenPath);
            if (itinerary->Load(iFilePath) == 0) {
                // The file's stops may have been made with another map, so they are checked
                // against the present one before the menu closes.
                if (CData* map = iEnvironment->GetMapData()) itinerary->CheckAgainstMap(*map);
            } else {
                ShowFlashMessage("FILE ACCESS ERROR", destination::KFlashShort);
            }
            Close();
            return;
        case KDeleteFile:
            if (iFiles.iChosenPath.Length() == 0) return;
            iChosenFile.Copy(iFiles.iChosenPath);
            Dispatch(KConfirmDelete);
            return;
        case KConfirmDelete:
            if (iQuery.iAnswerAffirmative) {
                Tptr base;
                CFileManager::PathPart(base, iChosenFile, CFileManager::EPartBaseName);
                // The base name is copied before the file is deleted, because the message
                // afterwards shows it.
                const Tbuf<300> shown(base);
                DeleteFileUncached(iChosenFile);
                // If the deleted file is the one in use, its name is forgotten and no longer
                // proposed for saving. The paths are compared without regard to case.
                if (iFilePath.Length() > 0 && CompareCaseless(iFilePath, iChosenFile) == 0) ClearFileName();
                Tbuf<320> text;
                FillText(Tptr(GetText(Text("StrFmtDeleted"))), shown, text);
                ShowFlashMessage(text.PtrZ(), KMidFlash);
                Close();
            }
            return;
        case KGuidedTour: Close(); return;
        default: return;
    }
}

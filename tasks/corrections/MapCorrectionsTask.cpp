/*
 * Leads the user through correcting the map: it has a road, crossing or point of interest chosen,
 * shows or asks for the change, settles sharing, and puts the correction in the store. Start turns
 * the record's mode into a step code, Step opens the first screen, and closing screens come back
 * through ChildResult, where iKind and iSubStep say which answer has arrived. The screens' records
 * are fields that later steps and the Store functions read, so their contents must last until
 * saving. Every kind of change ends in SaveTail, which leads to StoreNow. Blocking a road has a
 * small task of its own that writes into the larger task's record.
 */
#include "tasks/corrections/MapCorrectionsTask.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/spatial/Regions.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "poi/corrections/MapCorrections.h"
#include "poi/PoiCategories.h"
#include "screens/mappoint/MapShowPointGadget.h"
#include "tasks/corrections/CorrectionRules.h"
#include "ui/factory/GadgetFactory.h"

using namespace corrections;

namespace {

// The step codes (the menu commands that start the flows, and the codes the
// screens close with).
enum : int32_t {
    // The KStep codes go into Step and the KCode codes come back in ChildResult; KStepMenu and
    // KStepPreferences serve both ways. Another KStep code can come back when the note of
    // StoreLimitNote closes, which carries the code of the step it interrupted.
    KStepMenu = 26000, KStepAddPoi = 26079, KStepFixPoi = 26090, KStepBlock = 26064, KStepReverse = 26065,
    KStepName = 26066, KStepTurns = 26105, KStepSpeed = 26110, KStepPreferences = 26060, KStepDownload = 26067,
    KStepToRoundabout = 26125, KStepToCrossing = 26130,
    KCodeReview = 26068, KCodeKind = 26026, KCodeShare = 26027, KCodeTypeOfChange = 26028, KCodeSaving = 26021,
    KCodeShared = 26029, KCodeOffer = 26030, KCodeSubscribed = 26032, KCodeError = 26033, KCodeUnsubscribe = 26101,
    KCodeVehicle = 26115
};
enum : int32_t {
    KGadgetQuery = 24, KGadgetBrowser = 26, KGadgetSelector = 27, KGadgetInput = 35, KGadgetShowPoint = 214,
    KGadgetShare = 216, KGadgetReportButton = 217, KGadgetTrustSlider = 270, KGadgetVehicleSelector = 271,
    KGadgetCategories = 31
};
// Settings words.
enum : int32_t {
    KWordShare = 38935, KWordPrefsSeen = 38936, KWordReportButton = 38937, KWordSubscription = 38939,
    KWordVehicle = 38956, KWordServices = 41917, KWordMapPois = 667
};
// Bits of the subscription word. Bits 16 and up of the same word keep the trust bits that
// Unsubscribe took out of the correction mask.
constexpr int32_t KSubscribed = 0x02, KHasShared = 0x01;
// 0x80 lies outside KOthersMask, so clearing the KOthersMask bits on unsubscribing leaves the
// user's own corrections switched on.
constexpr int32_t KOwnCorrections = 0x80, KOthersMask = 0x5F, KMakerVerified = 0x01;
constexpr int32_t KUnverified = 0x02 | 0x04 | 0x08;
constexpr int32_t KFlash = 1500;
constexpr int32_t KFeatureSimpleMainMenu = 231, KFeatureSpeedUnitsOfCountry = 261;
constexpr int32_t KFeatureLiveTraffic = 11, KFeatureConnectedServices = 229;
constexpr int32_t KPageCorrections = 41, KPageCorrectTheMap = 45;
constexpr int32_t KPoiOrigin = 6;     // the origin of a point of interest's place
constexpr int32_t KSnapRadius = 60;   // map units an address may lie off its line
constexpr int32_t KNodeRadius = 500;  // map units the crossing's node is looked for
constexpr int32_t KRoundaboutReach = 20;

// The street walk lists the nodes it ends at besides the lines.
bool IsNodeEntry(TRoadID aRoad) { return (aRoad >> 28) == 15; }
// The units setting, which SwitchUnitsForEntry changes for the duration of a speed entry.
constexpr int32_t KWordMetric = 812;

// Whether one of the roads joins the same two nodes as the line.
bool RoadListHasLine(CData& aMap, CRoadNodes& aRoads, const TLineRec& aLine) {
    // End nodes are compared in both orders, because the line and the listed road may run in
    // opposite directions. Node entries and roads that cannot be read are passed over, and an
    // empty list gives false.
    for (int32_t i = 0; i < aRoads.Count(); ++i) {
        if (IsNodeEntry(aRoads[i])) continue;
        TLineRec road;
        if (aMap.ReadLineByRef(&aRoads[i], &road, ELineReadPlain) < 0) continue;
        if ((road.iFrom == aLine.iFrom && road.iTo == aLine.iTo) || (road.iFrom == aLine.iTo && road.iTo == aLine.iFrom))
            return true;
    }
    return false;
}

// The saved trust bits of the subscription word, or the maker's when none.
int32_t SavedTrust(int32_t aWord) {
    // A word of 0x00070001 gives 0x07. Without saved bits the answer is KMakerVerified, so the
    // caller has at least one kind of correction to switch on.
    const int32_t saved = (aWord >> 16) & KOthersMask;
    return saved ? saved : KMakerVerified;
}

}  // namespace

// ---- the block/unblock task ---------------------------------------------------------------------------------

void CTask_MapCorrectionsVehicleConditional::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsVehicleConditional*>(aParameters);
    // 0 stands for finished, and the opener finds it unless Back sets 2.
    if (iRecord) iRecord->iResult = 0;
    iSteps.Reset();
    iSkipOnBack.Reset();
    iSteps.Append(KStepShowStreet);
    // A back index of -1 means there is no earlier step: going back then leaves the task.
    iBackIndex = BackTarget(-1);
    iCurrent = 0;
    if (iSteps.Count() == 0 || !iRecord) {
        Close();
        return;
    }
    Step(iSteps[0]);
}

// Gives the step that Back should return to from the one after aIndex. A step listed in
// iSkipOnBack is not returned to; the earlier target in iBackIndex stands in for it.
int32_t CTask_MapCorrectionsVehicleConditional::BackTarget(int32_t aIndex) const {
    if (aIndex < 0 || iSkipOnBack.Count() == 0) return aIndex;
    const long code = iSteps[aIndex];
    for (int32_t i = 0; i < iSkipOnBack.Count(); ++i)
        if (iSkipOnBack[i] == code) return iBackIndex;
    return aIndex;
}

void CTask_MapCorrectionsVehicleConditional::Step(int32_t aCode) {
    if (aCode != KStepShowStreet || !iRecord || !iRecord->iCorrection) return;
    // The screen works straight on the opener's correction record, so after this task closes the
    // opener finds the chosen direction and the changed flag there. The location has to be copied
    // in after Reset, which clears what an earlier visit left.
    TParamsMapShowPoint& point = iRecord->iCorrection->iLocation;
    point.Reset();
    if (iRecord->iLocation) point.iLocation = *iRecord->iLocation;
    point.iOpenerValue = iRecord->iReference;
    point.iMode = EShowPointBlockStreet;
    point.iTitleTextId = uint32_t(StringNumberOfName("StrTitleBlockUnblock"));
    OpenStep(KGadgetShowPoint, &point, KStepShowStreet);
}

void CTask_MapCorrectionsVehicleConditional::ChildResult(int32_t aCode) {
    if (aCode != KStepShowStreet || !iRecord || !iRecord->iCorrection) return;
    if (iRecord->iCorrection->iLocation.iCancelled) Back();
    else Forwards();
}

void CTask_MapCorrectionsVehicleConditional::Forwards() {
    // Taken before iCurrent moves on, since the step just finished is the one to return to. With
    // one step in the list, iCurrent becomes 1, equals the count, and the task closes with iResult
    // still 0.
    iBackIndex = BackTarget(iCurrent);
    ++iCurrent;
    if (iCurrent < iSteps.Count()) Step(iSteps[iCurrent]);
    else Close();
}

// Goes to iBackIndex, which was worked out when the present step was entered. On the first step it
// is -1: nothing reopens, iResult becomes 2, and BlockResult has the street chosen again.
void CTask_MapCorrectionsVehicleConditional::Back() {
    const int32_t old = iBackIndex;
    iCurrent = iBackIndex;
    iBackIndex = iBackIndex - 1;
    if (old >= 0) {
        Step(iSteps[old]);
        return;
    }
    iRecord->iResult = 2;
    Close();
}

// ---- the map corrections task: the frame ----------------------------------------------------------------------

CTask_MapCorrections::CTask_MapCorrections(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {}
CTask_MapCorrections::~CTask_MapCorrections() = default;

CData* CTask_MapCorrections::Map() const { return iEnvironment ? iEnvironment->GetMapData() : nullptr; }
CMapCorrections* CTask_MapCorrections::Store() const { return iEnvironment ? iEnvironment->MapCorrections() : nullptr; }
// Hands out a reference so that callers can both read and set a settings word. Without settings it
// is one scratch word shared by all word numbers, so a value written there can be read back under
// another number.
int32_t& CTask_MapCorrections::Word(int32_t aWord) {
    static int32_t scratch = 0;
    CGameSettings* settings = GetSettings();
    return settings ? (*settings)[aWord] : scratch;
}
int32_t CTask_MapCorrections::Text(const char* aName) const { return StringNumberOfName(aName); }
// 1 for metric, also when there are no settings.
int32_t CTask_MapCorrections::MetricUnits() {
    CGameSettings* settings = GetSettings();
    return settings ? (settings->GetMetricUnits() ? 1 : 0) : 1;
}

// Questions share iQuery, so an answer must be read before the next one is asked. Answer 0 is the
// first button and 1 the second; starting from 1 makes a question that closes without setting an
// answer count as the second. A negative aFirst or aSecond leaves the button text that Set gave.
void CTask_MapCorrections::Ask(int32_t aFlags, int32_t aMessage, int32_t aTitle, int32_t aCode, int32_t aFirst,
                               int32_t aSecond) {
    iQuery.Set(aFlags, aMessage, aTitle, nullptr, nullptr);
    if (aFirst >= 0) iQuery.iAffirmativeText = aFirst;
    if (aSecond >= 0) iQuery.iNegativeText = aSecond;
    iQuery.iAnswerIndex = 1;
    OpenStep(KGadgetQuery, &iQuery, aCode);
}

// Follows the same rules as Ask, for a message put together at run time; -1 takes the place of the
// message's text number.
void CTask_MapCorrections::AskText(int32_t aFlags, const Tdes& aText, int32_t aTitle, int32_t aCode, int32_t aFirst,
                                   int32_t aSecond) {
    iQuery.SetWithText(aFlags, -1, aTitle, aText);
    if (aFirst >= 0) iQuery.iAffirmativeText = aFirst;
    if (aSecond >= 0) iQuery.iNegativeText = aSecond;
    iQuery.iAnswerIndex = 1;
    OpenStep(KGadgetQuery, &iQuery, aCode);
}

// The mask goes into the settings and the store together so that the two agree. The location
// checks are dropped last, when the new mask is in place.
void CTask_MapCorrections::ApplyMask(int32_t aMask) {
    if (CGameSettings* settings = GetSettings()) settings->SetMapCorrectionMask(aMask);
    if (CMapCorrections* store = Store()) store->ApplyTrustMask(aMask);
    if (CGameSettings* settings = GetSettings()) settings->ForgetLocationChecks();
}

// The functions that store a correction call this before adding it, so that the user's own
// corrections are switched on. Being an OR, it keeps the other kinds that are already on.
void CTask_MapCorrections::AddOwnCorrections() {
    CGameSettings* settings = GetSettings();
    ApplyMask((settings ? settings->GetMapCorrectionMask() : 0) | KOwnCorrections);
}

void CTask_MapCorrections::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsMapCorrectionTask*>(aParameters);
    // The fields a flow steers by are set back before the mode is looked at, because a mode can
    // run through several steps, or even to the end, within this call.
    iKind = -1;
    iSubStep = 0;
    iShare = KShareNot;
    iTemporary = iVehicle = 0;
    iVehicleRecord = TParamsVehicleSelector();
    iKeepRunning = 1;
    iFinishing = iSubscribeAsked = iNoteShown = iFromReverse = iSpeedMissing = iSegmentsChosen = iUnitsSwitched = 0;
    iOfferAfterSaving = 0;
    iRoads.Reset();
    if (!iRecord) {
        Close();
        return;
    }
    // The fields the opener reads afterwards start as nothing chosen, so a flow that stops early
    // leaves no answer from a former run.
    iRecord->iNextPage = -1;
    iRecord->iAnswers[0] = 0;
    iRecord->iCancelled = 0;
    iRecord->iRoundaboutAnswer = 0;
    iRecord->iPointCorrection = 0;
    switch (iRecord->iMode) {
        case 0: Step(KStepAddPoi); break;
        case 1: Step(KStepFixPoi); break;
        case 2: Step(KStepMenu); break;
        case 3:
            // Goes into the review of the marked locations as if the question had been answered
            // with yes. With none marked, MarkedQuestionDone closes the task with KPageCorrections
            // as the next page.
            iRecord->iMode = 2;
            iQuery.iAnswerIndex = 0;
            ChildResult(KStepMenu);
            break;
        case 4: Step(KStepBlock); break;
        case 5: Step(KStepReverse); break;
        case 6: Step(KStepName); break;
        case 7: Step(KStepTurns); break;
        case 8: Step(KStepSpeed); break;
        case 9: Step(KStepPreferences); break;
        case 10: Step(KStepDownload); break;
        case 11: Step(KStepToRoundabout); break;
        case 12: Step(KStepToCrossing); break;
        default: Close(); break;
    }
}

void CTask_MapCorrections::Step(int32_t aCode) {
    // Kept so that the same step can run again after the note of StoreLimitNote.
    iLastStep = aCode;
    switch (aCode) {
        case KStepMenu: EnterCorrectionsMenu(); return;
        case KStepBlock: ChooseRoad(KKindBlock, 0); return;
        case KStepReverse: ChooseRoad(KKindReverse, 0); return;
        // Name and speed begin at sub-step 4, and the roundabout kinds at 10 and 20, so that their
        // result functions can tell the selector's answer from those of later screens.
        case KStepName: ChooseRoad(KKindName, 4); return;
        case KStepSpeed: ChooseRoad(KKindSpeed, 4); return;
        case KStepPreferences: Preferences(); return;
        case KStepDownload:
            // A subscriber is led to stopping the subscription. Others get the preferences with
            // iSubscribeAsked set, which changes the offer's title and second button and ends the
            // flow once the trust level has been chosen.
            if (Word(KWordSubscription) & KSubscribed) {
                iSubStep = 0;
                Unsubscribe(0);
            } else {
                iSubscribeAsked = 1;
                Step(KStepPreferences);
            }
            return;
        case KStepTurns: ChooseRoad(KKindTurns, 0); return;
        case KStepAddPoi: StartAddPoi(); return;
        case KStepFixPoi: StartFixPoi(); return;
        case KStepToRoundabout: ChooseRoad(KKindToRoundabout, 10); return;
        case KStepToCrossing: ChooseRoad(KKindToCrossing, 20); return;
        default: return;
    }
}

void CTask_MapCorrections::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KStepMenu: MarkedQuestionDone(); break;
        case KCodeReview: ReviewDone(); break;
        case KCodeKind: KindResult(); break;
        case KCodeShare: ShareAnswered(); break;
        case KCodeTypeOfChange: TypeOfChangeAnswered(); break;
        case KCodeSaving: SharedNoteDone(); break;
        case KCodeShared: StoreNow(); break;
        case KCodeOffer: SubscriptionAnswered(); break;
        case KCodeSubscribed:
            // A subscription taken after a save ends after the trust slider, like one started
            // through KStepDownload. The test has to come before Step, because Preferences clears
            // iOfferAfterSaving.
            if (iOfferAfterSaving) iSubscribeAsked = 1;
            Step(KStepPreferences);
            break;
        case KCodeError: FinishAndClose(); break;
        case KStepPreferences: PreferenceStep(); break;
        case KCodeUnsubscribe: Unsubscribe(iSubStep); break;
        case KCodeVehicle: VehicleChosen(); break;
        default:
            // The 750 note closed: the step it came before goes on.
            if (aCode == iLastStep && iNoteShown) {
                // iNoteShown is still set here; StoreLimitNote clears it on this second pass and
                // lets the step through.
                Step(aCode);
                return;
            }
            // A code that no step is waiting for ends the task.
            iKeepRunning = 0;
            CloseTask();
            return;
    }
}

// Some paths ask for closing twice, such as FinishAndClose after Finish has closed the task for a
// given place; the running test turns the second request into nothing.
void CTask_MapCorrections::CloseTask() {
    if (IsRunning()) Close();
}

// Decides between asking, reviewing and leaving. With marked locations but none chosen, it asks
// first. With one chosen it goes straight to the review, and with none marked it leaves with the
// corrections page as the next one.
void CTask_MapCorrections::EnterCorrectionsMenu() {
    CMapCorrections* store = Store();
    if (!Map() || !store) {
        iRecord->iMode = 3;
        Ask(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue,
            Text("StrQuillnoteMapIncompatibleNew"), Text("StrMapCorrections"), KCodeError);
        return;
    }
    const int32_t n = store->MarkedLocationCount();
    // An index kept from before means nothing once the list is empty; -1 stands for no marked
    // location under review.
    if (n < 1) iRecord->iCorrectionIndex = -1;
    if (iRecord->iCorrectionIndex == -1 && n > 0) {
        if (n == 1) {
            Ask(0, Text("StrAskConfirmPendingPatch"), Text("StrMapCorrections"), KStepMenu);
        } else {
            Tbuf<32> count;
            count.Num(n);
            FillText(Tptr(GetText(Text("StrAskConfirmPendingPatches"))), {count}, iMessage);
            AskText(0, iMessage, Text("StrMapCorrections"), KStepMenu);
        }
        return;
    }
    // Supplies the answer to the question that is not asked: 0 opens the review, 1 leaves.
    iQuery.iAnswerIndex = (iRecord->iCorrectionIndex == -1 || n < 1) ? 1 : 0;
    MarkedQuestionDone();
}

void CTask_MapCorrections::MarkedQuestionDone() {
    CMapCorrections* store = Store();
    const int32_t n = store ? store->MarkedLocationCount() : 0;
    if (iQuery.iAnswerIndex == 0 && n > 0) {
        TParamsMapShowPoint& point = iRecord->iLocation;
        // Kept within the list: with 3 marked locations, index 5 becomes 2, and -1 becomes 0.
        const int32_t start = iRecord->iCorrectionIndex < 0 ? 0 : std::min(iRecord->iCorrectionIndex, n - 1);
        point.Reset();
        store->LoadMarkedLocation(start, point.iLocation);
        point.iMode = EShowPointMarked;
        point.iOpenerValue = 6;
        point.iMarkedIndex = start;
        OpenStep(KGadgetShowPoint, &point, KCodeReview);
        return;
    }
    if (n < 1) iRecord->iCorrectionIndex = -1;
    iRecord->iNextPage = KPageCorrections;
    iRecord->iAnswers[0] = 0;
    // While Finish is at work the closing is left to it; it sees the next page set here.
    if (!iFinishing) CloseTask();
}

// Backing out of the review drops the chosen index and goes on as if the review had been declined.
// Otherwise the index of the location shown goes to the opener, with KPageCorrectTheMap as the
// next page, and the task closes so that a correction can be started for it.
void CTask_MapCorrections::ReviewDone() {
    TParamsMapShowPoint& point = iRecord->iLocation;
    if (point.iCancelled) {
        point.Reset();
        iRecord->iCorrectionIndex = -1;
        iQuery.iAnswerIndex = 1;
        MarkedQuestionDone();
        return;
    }
    iRecord->iCorrectionIndex = point.iMarkedIndex;
    if (iRecord->iCorrectionIndex != -1) {
        iRecord->iNextPage = KPageCorrectTheMap;
        iRecord->iAnswers[0] = 0;
        CloseTask();
    }
}

// Ends one correction. It returns 0 when no marked location is under review; the caller then has
// to close the task, unless that has been done here for a given place. It returns 1 when it has
// gone back to the marked locations, and then takes care of the closing itself if none is left.
int32_t CTask_MapCorrections::Finish() {
    iFinishing = 1;
    iKeepRunning = 1;
    iRecord->iAnswers[0] = 1;
    if (iRecord->iCorrectionIndex == -1) {
        iKeepRunning = iFinishing = 0;
        iRecord->iAnswers[0] = 0;
        // A place the opener gave: back to it at once. Otherwise the
        // caller closes the task once nothing more is to be asked.
        if (iRecord->iMapBrowseReturn) CloseTask();
        return 0;
    }
    // Back to the review of the marked locations.
    iQuery.iAnswerIndex = 0;
    // iFinishing is set during this step, so with no marked location left MarkedQuestionDone just
    // notes the next page, and the closing happens below. If one is left, its review opens and
    // iNextPage stays -1.
    Step(KStepMenu);
    iFinishing = 0;
    iKeepRunning = 1;
    if (iRecord->iNextPage != -1) CloseTask();
    return 1;
}

void CTask_MapCorrections::NoChanges() {
    FlashTextById(Text("StrMsgStreetNoChanges"), KFlash);
    FinishAndClose();
}

// A 1 from Finish means that the review may be open again, so the task must not be closed here.
void CTask_MapCorrections::FinishAndClose() {
    if (!Finish()) CloseTask();
}

void CTask_MapCorrections::Cancelled() {
    // Copied first, because Finish can step the task on or close it, while the test below needs
    // the values as they were at the cancel.
    const int32_t kind = iKind, subStep = iSubStep, segments = iSegmentsChosen;
    const int32_t given = iRecord->iMapBrowseReturn;
    iRecord->iCancelled = 1;
    if (Finish() == 0 && !given) {
        iRecord->iLocation.Reset();
        iSelector.Reset();
        // Name and speed arrive here at sub-step 4 from the street selector and from the segment
        // browser alike. iSegmentsChosen tells them apart, and the message comes for a cancel in
        // the selector.
        const bool flash = kind == KKindBlock || kind == KKindReverse || kind == KKindTurns ||
                           ((kind == KKindName || kind == KKindSpeed) && subStep == 4 && !segments);
        if (flash) FlashTextById(Text("StrMsgStreetNoChanges"), KFlash);
    }
    CloseTask();
}

// Returns 1 when it has opened the note; the caller must then stop and wait for the step to run
// again. The flag is read and cleared at once, so the repeat passes and the note can come again in
// a later flow. A cancelled location means the user is going back within a flow, where the note is
// not repeated.
int32_t CTask_MapCorrections::StoreLimitNote(int32_t aCode) {
    const int32_t shown = iNoteShown;
    iNoteShown = 0;
    CMapCorrections* store = Store();
    if (shown || !store || iRecord->iLocation.iCancelled || store->CorrectionCount() < KStoreLimit) return 0;
    iNoteShown = 1;
    Ask(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue, Text("StrMaxNewReplacesOldest"),
        Text("StrPLEASENOTE"), aCode);
    return 1;
}

// ---- choosing the street --------------------------------------------------------------------------------------

void CTask_MapCorrections::ChooseRoad(int32_t aKind, int32_t aFirstSubStep) {
    iKind = aKind;
    iSubStep = aFirstSubStep;
    iSegmentsChosen = 0;
    // The note comes first; the step runs again when it closes.
    if (StoreLimitNote(iLastStep)) return;
    // After Back the cancel flag is set, and the selector opens instead of the opener's place
    // being taken a second time.
    const bool given = iRecord->iMapBrowseReturn && !iRecord->iLocation.iCancelled;
    if (!given) {
        // A marked location under review becomes the selector's starting place; otherwise the
        // selector stays as Reset leaves it.
        const TLocation preset = iRecord->iCorrectionIndex >= 0 ? iRecord->iLocation.iLocation : TLocation();
        iSelector.Reset();
        static constexpr const char* KTitles[] = {"StrMarkLocation3", "StrMarkLocation4", "StrMarkLocation9"};
        // KTitles covers kinds 0 to 2. The other kinds that come here are picked out first, which
        // keeps the index in range; a new kind needs a branch of its own.
        iSelector.iTitleTextId = Text(aKind == KKindSpeed          ? "StrSelectStreetToChangeSpeed1"
                                      : aKind == KKindTurns        ? "StrSelectCrossingToChange"
                                      : aKind == KKindToRoundabout ? "StrRbMenuCrossingToRoundabout2"
                                      : aKind == KKindToCrossing   ? "StrRbMenuCrossingToRoundabout3"
                                                                   : KTitles[aKind]);
        iSelector.iNeedMapLocation = 1;
        if (preset.iKind != ELocationEmpty) iSelector.iLocation = preset;
        // CollectStreetRoads returns a filled list as it is, so the roads of an earlier street
        // must go before a new one is chosen.
        iRoads.Reset();
        OpenStep(KGadgetSelector, &iSelector, KCodeKind);
        return;
    }
    // A location the opener gave: it must lie on a road.
    TLocation place = iRecord->iLocation.iLocation;
    // The copy is moved onto its line, and the opener's location stays as given. A point of
    // interest is turned down whatever road it lies by.
    if (place.iOrigin == KPoiOrigin || !PlaceOnLine(place)) {
        FlashTextById(Text("StrCorrectErrNotRoad"), KFlash);
        CloseTask();
        return;
    }
    // Fills the selector's record as if the user had picked the place, so that KindResult can run
    // without the screen.
    iSelector.Reset();
    iSelector.iLocation = place;
    iSelector.iCancelled = 0;
    // These two change a whole street, so its list of roads must be there before the review.
    if (aKind == KKindName || aKind == KKindSpeed) {
        iRoads.Reset();
        if (CollectStreetRoads(iSelector.iLocation) <= 0) {
            FlashTextById(Text("StrCorrectErrNotRoad"), KFlash);
            CloseTask();
            return;
        }
    }
    KindResult();
}

// Returns the number of entries in iRoads, or 0 when the location is on no line. A list already
// filled is returned unchanged, so whoever changes the street must empty it first. The count
// includes node entries as well as lines.
int32_t CTask_MapCorrections::CollectStreetRoads(TLocation& aLocation) {
    CData* map = Map();
    if (!map || !aLocation.IsOnLine()) return 0;
    if (iRoads.Count() > 0) return iRoads.Count();
    TLineRec line = aLocation.iLine;
    if (map->CollectStreet(line, aLocation.iName.Length() ? &aLocation.iName : nullptr, &iRoads, nullptr, 0) < 0 ||
        iRoads.Count() == 0) {
        // A line of no street: the line alone.
        TRoadID road = KNoRoad;
        map->MakeRoadIdFromLine(&road, aLocation.iLine);
        if (road != KNoRoad) iRoads.Append(road);
    }
    return iRoads.Count();
}

// Moves a location onto a road line, in place. aLocation is replaced after one of the two searches
// has succeeded; when the result is 0 it is as it was. The title is carried over, so the user goes
// on seeing the address or crossing that was picked.
int32_t CTask_MapCorrections::PlaceOnLine(TLocation& aLocation) {
    if (aLocation.IsOnLine()) return 1;
    CData* map = Map();
    if (!map || aLocation.iKind == ELocationEmpty || aLocation.iOrigin == KPoiOrigin) return 0;
    // An address or a crossing: the line it lies on.
    TLocation onLine;
    const Tbuf<256> title(aLocation.iTitle);
    if (!map->SnapLocationToRoad(onLine, aLocation.iPoint, aLocation.iOrigin, &title, KSnapRadius, 0) ||
        !onLine.IsOnLine()) {
        // A crossing ties to its node: the nearest of its lines then.
        if (map->SetLocationToNearestLine(onLine, aLocation.iPoint, aLocation.iOrigin, &title, KSnapRadius, 0, 0) < 0 ||
            !onLine.IsOnLine())
            return 0;
    }
    onLine.SetTitle(title);
    aLocation = onLine;
    return 1;
}

void CTask_MapCorrections::KindResult() {
    // The selector may answer with an address or a crossing, while the road kinds need a line. The
    // sub-steps listed are those at which its answer has just arrived. Points of interest keep
    // their own position and are left out.
    if ((iSubStep == 0 && iKind != KKindAddPoi && iKind != KKindFixPoi) ||
        (iSubStep == 4 && (iKind == KKindName || iKind == KKindSpeed)) || iSubStep == 10 || iSubStep == 20)
        if (!iSelector.iCancelled) PlaceOnLine(iSelector.iLocation);
    switch (iKind) {
        case KKindBlock: BlockResult(); return;
        case KKindReverse: ReverseResult(); return;
        case KKindName: NameResult(); return;
        case KKindSpeed: SpeedResult(); return;
        case KKindTurns: TurnsResult(); return;
        case KKindAddPoi: AddPoiResult(); return;
        case KKindToRoundabout:
        case KKindToCrossing: RoundaboutResult(); return;
        case KKindFixPoi: FixPoiResult(); return;
        default: FinishAndClose(); return;
    }
}

// ---- kind 0: block or unblock ---------------------------------------------------------------------------------

void CTask_MapCorrections::BlockResult() {
    // Sub-step 0 takes the chosen street; ReverseResult also enters here with the one it already
    // has. The block screen runs as a child task whose record points at iRecord and at the
    // selector's location, so both must stay in place until it closes.
    if (iSubStep == 0) {
        if (iSelector.iCancelled || !iSelector.iLocation.IsOnLine()) {
            Cancelled();
            return;
        }
        iSubStep = 1;
        iVehicleConditional.Reset();
        iVehicleConditional.iCorrection = iRecord;
        iVehicleConditional.iLocation = &iSelector.iLocation;
        iVehicleConditional.iReference = iSelector.iChosenPoi;
        OpenStep(CTask_MapCorrectionsVehicleConditional::KGadgetNumber, &iVehicleConditional, KCodeKind);
        return;
    }
    if (iVehicleConditional.iResult == 2) {
        // Backing out returns to the street choice of the flow the user came from. The cancel flag
        // set below makes ChooseRoad open the selector and leave out the store-limit note.
        const int32_t fromReverse = iFromReverse;
        iFromReverse = 0;
        iRecord->iLocation.iCancelled = 1;
        Step(fromReverse ? KStepReverse : KStepBlock);
        return;
    }
    iFromReverse = 0;
    if (iRecord->iLocation.iChanged) SaveTail();
    else NoChanges();
}

// ---- kind 1: reverse the direction ----------------------------------------------------------------------------

void CTask_MapCorrections::ReverseResult() {
    CData* map = Map();
    switch (iSubStep) {
        case 0: {
            if (iSelector.iCancelled || !map || !iSelector.iLocation.IsOnLine()) {
                Cancelled();
                return;
            }
            TLineRec line = iSelector.iLocation.iLine;
            // 0x18 covers two direction bits. With neither set the road is open both ways, with
            // both it is closed, and with 0x08 or 0x10 alone it is one-way, the one case with
            // something to reverse.
            const uint32_t direction = map->GetLineFlags(line) & 0x18;
            if (direction == 0 || direction == 0x18) {
                // Two-way or closed: there is no direction to reverse; the
                // block/unblock screen is offered instead.
                iSubStep = 1;
                iMessage.Copy(iSelector.iLocation.iTitle);
                iMessage.Append(Tptr("||"));
                iMessage.Append(Tptr(GetText(Text(direction == 0x18 ? "StrStreetFullyBlocked" : "StrStreetFullyOpen"))));
                AskText(0, iMessage, Text("StrMenuReverseDir"), KCodeKind);
                return;
            }
            iSubStep = 2;
            TParamsMapShowPoint& point = iRecord->iLocation;
            point.Reset();
            point.iLocation = iSelector.iLocation;
            point.iOpenerValue = iSelector.iChosenPoi;
            point.iMode = EShowPointReverseStreet;
            point.iTitleTextId = uint32_t(Text("StrMenuReverseDir"));
            point.iQuestionTextId = uint32_t(Text("StrStreetReverseDir"));
            OpenStep(KGadgetShowPoint, &point, KCodeKind);
            return;
        }
        case 1:
            if (iQuery.iAnswerIndex == 0) {
                // From here this is a block flow with the same street, and it is stored as one.
                // iFromReverse lets Back on the block screen return to the street choice of the
                // reverse flow.
                iFromReverse = 1;
                iKind = KKindBlock;
                iSubStep = 0;
                BlockResult();
            } else {
                iFromReverse = 0;
                NoChanges();
            }
            return;
        default:
            // The cancel flag is tested as well, so a direction changed on the screen and then
            // abandoned is not stored.
            if (iRecord->iLocation.iChanged && !iRecord->iLocation.iCancelled) SaveTail();
            else NoChanges();
            return;
    }
}

// ---- kinds 2 and 12: the street's name and speed --------------------------------------------------------------

void CTask_MapCorrections::ShowStreetReview(int32_t aKind) {
    // Shows the street and its roads before the entry. iRoads is handed over by address, so the
    // list must stay as it is while the screen is open.
    iSubStep = 5;
    TParamsMapShowPoint& point = iRecord->iLocation;
    point.Reset();
    point.iLocation = iSelector.iLocation;
    point.iMode = EShowPointConfirmStreet;
    point.iRoads = &iRoads;
    if (aKind == KKindName) {
        point.iTitleTextId = uint32_t(Text("StrReviewStreetTitle2"));
    } else {
        point.iTitleTextId = uint32_t(Text("StrTitleMakeSpeedChanges"));
        // With this feature the speed flow goes straight on: sub-step 5 and the freshly reset
        // record read like a review that the user accepted.
        if (IsFeatureEnabled(KFeatureSpeedUnitsOfCountry)) {
            // The review is left out: on as if it closed.
            SpeedResult();
            return;
        }
    }
    point.iQuestionTextId = uint32_t(Text("StrReviewStreetInfo"));
    OpenStep(KGadgetShowPoint, &point, KCodeKind);
}

// The part that name and speed share. It returns 1 when it has opened a screen or ended the flow,
// and the caller must then return. 0 leaves the sub-step to the caller: either 5, where the entry
// is to open, or the result of the entry. Sub-step 2 is the segment browser, 3 the note before it,
// 4 the street selector and 5 the review.
int32_t CTask_MapCorrections::StreetStep() {
    const bool speed = iKind == KKindSpeed;
    switch (iSubStep) {
        case 2:
            // The map browser closed: the segments picked, or nothing (Back).
            iSubStep = 4;
            if (!iBrowse.HasResult() || iPickedRoads.Count() == 0) {
                Cancelled();
                return 1;
            }
            // The picks replace the street's roads here, once the browser has closed with a
            // result, so the review, the speed offered and the store all work on the same list.
            iRoads.Assign(iPickedRoads);
            iSelector.iLocation = iBrowse.iResult;
            iSelector.iCancelled = 0;
            if (!PlaceOnLine(iSelector.iLocation)) {
                Cancelled();
                return 1;
            }
            ShowStreetReview(iKind);
            return 1;
        case 3:
            OpenSegmentBrowser();
            return 1;
        case 4:
            if (iSelector.iCancelled || !iSelector.iLocation.IsOnLine() || CollectStreetRoads(iSelector.iLocation) <= 0) {
                Cancelled();
                return 1;
            }
            ShowStreetReview(iKind);
            return 1;
        case 5: {
            TParamsMapShowPoint& point = iRecord->iLocation;
            if (!point.iCancelled) return 0;  // on to the entry
            // Back on the review: the segments are picked on the map, the
            // street as the map has it highlighted to start with.
            point.iCancelled = 0;
            // Backing out of the review a second time goes straight to the browser; the note about
            // segments comes once for each street choice.
            if (iSegmentsChosen) {
                OpenSegmentBrowser();
                return 1;
            }
            iSegmentsChosen = 1;
            // With sub-step 3 set, closing the note leads into OpenSegmentBrowser.
            iSubStep = 3;
            Ask(TParamsQueryGadget::KSingleContinue, Text(speed ? "StrRoadSpeedSegmentsInfo" : "StrStreetSegmentsInfo"),
                Text(speed ? "StrRoadSpeedSegmentsTitle" : "StrStreetSegmentsTitle"), KCodeKind);
            return 1;
        }
        default: return 0;
    }
}

void CTask_MapCorrections::OpenSegmentBrowser() {
    const bool speed = iKind == KKindSpeed;
    iSubStep = 2;
    iBrowse.Reset();
    // The width chooses between the two speed titles; no canvas counts as narrow.
    const bool wide = Canvas() && Canvas()->Width() > 320;
    iBrowse.iTitleTextId = Text(!speed ? "StrSelectStreetSegments"
                                : wide ? "StrSelectStreetToChangeSpeed2"
                                       : "StrSelectStreetToChangeSpeed1");
    iBrowse.iCentre = iSelector.iLocation.iPoint;
    iBrowse.iLocation = iSelector.iLocation;
    iBrowse.iReturnLocation = 1;
    iBrowse.iPickMode = 1;
    iBrowse.iPurpose = speed ? EPickSpeedRoad : EPickStreet;
    iBrowse.iSubPurpose = 2;
    iBrowse.iShowSegments = 1;
    iBrowse.iSnapToRoad = 1;
    // The browser gets a copy that starts with the present roads, so iRoads stays untouched until
    // StreetStep takes the result.
    iPickedRoads.Assign(iRoads);
    iBrowse.iChosenRoads = &iPickedRoads;
    OpenStep(KGadgetBrowser, &iBrowse, KCodeKind);
}

// Once StreetStep lets it through, sub-step 5 opens the name entry and any other takes its result.
// iStreetName holds the name the map gives now, against which the typed one is compared.
void CTask_MapCorrections::NameResult() {
    CData* map = Map();
    if (StreetStep()) return;
    switch (iSubStep) {
        case 5: {
            iSubStep = 1;
            iStreetName.SetLength(0);
            if (map) {
                TLineRec line = iSelector.iLocation.iLine;
                // The name as the map shows it, corrections applied; a place
                // off the segments picked takes the first segment's name.
                if (!RoadListHasLine(*map, iRoads, line)) {
                    for (int32_t i = 0; i < iRoads.Count(); ++i) {
                        if (IsNodeEntry(iRoads[i])) continue;
                        TLineRec road;
                        if (map->ReadLineByRef(&iRoads[i], &road, ELineReadPlain) < 0) continue;
                        line = road;
                        break;
                    }
                }
                std::string shown;
                // If the line has no name, iStreetName stays empty and the entry starts from the
                // location's title. Typed text is then compared with an empty name, so accepting
                // the title counts as a change.
                if (map->LineName(line, shown) >= 0 && !shown.empty()) {
                    Tptr text;
                    Utf8ToTdes(text, shown.c_str());
                    iStreetName.Copy(text);
                }
            }
            iInput.Reset(1);
            iInput.iTitle.Copy(Tptr(GetText(Text("StrChangeStreetName"))));
            // The street's own name to start from (an address's title also
            // holds its house number and city).
            iInput.SetInput(1, iStreetName.Length() ? iStreetName : iSelector.iLocation.iTitle);
            iInput.iMaxLength = 63;
            iInput.iBrowserFlags = 0x40005000;
            OpenStep(KGadgetInput, &iInput, KCodeKind);
            return;
        }
        default: {
            // Back on the entry returns to the segment browser when segments were being picked,
            // and otherwise to the street choice, where the cancel flag keeps the limit note away.
            if (iInput.iCancelled) {
                if (iSegmentsChosen) {
                    OpenSegmentBrowser();
                    return;
                }
                iRecord->iLocation.iCancelled = 1;
                Step(KStepName);
                return;
            }
            // Tidied in a second buffer because CleanStreetName empties its output first. The
            // result goes back into iInput.iText, which is what StoreName stores. Text that tidies
            // away to nothing, such as "()", counts as no change.
            Tbuf<256> cleaned;
            CleanStreetName(iInput.iText, cleaned);
            iInput.iText.Copy(cleaned);
            if (cleaned.Length() == 0 || CompareFolded(cleaned, iStreetName) == 0) NoChanges();
            else SaveTail();
            return;
        }
    }
}

// 0 stands for no speed and leads to an empty entry.
int32_t CTask_MapCorrections::DefaultSpeed(TLineRec& aLine) {
    CData* map = Map();
    if (!map) return 0;
    // A closed road has no speed to offer.
    if ((map->GetLineFlags(aLine) & 0x18) == 0x18) return 0;
    return map->LineSpeedSettings().ClassSpeed(aLine.iClass, 0);
}

// Finds the speed in km/h to offer, 0 for none. Roads of 50, none and 50 give 50; roads of 50 and
// 70 give 0 and set aMissing. If the chosen line itself has no speed, the 50 of the others is
// offered but still marked missing, so that SpeedResult lets the user confirm it unchanged.
int32_t CTask_MapCorrections::LineSpeed(TLineRec& aLine, int32_t& aMissing) {
    CData* map = Map();
    aMissing = 0;
    if (!map) {
        aMissing = 1;
        return 0;
    }
    // The chosen line's own value; none or out of range counts as missing
    // and its road kind's default speed stands in.
    int32_t fallback = map->GetLineProfileSpeed(aLine);
    if (fallback < 1 || fallback > 250) {
        aMissing = 1;
        fallback = DefaultSpeed(aLine);
    }
    int32_t common = -1;
    // The street's common speed; two roads that differ leave it missing
    // with an empty entry, unless the one that differs has no speed.
    for (int32_t i = 0; i < iRoads.Count(); ++i) {
        if (IsNodeEntry(iRoads[i])) continue;
        TLineRec line;
        if (map->ReadLineByRef(&iRoads[i], &line, ELineReadPlain) < 0) continue;
        const int32_t speed = map->GetLineProfileSpeed(line);
        if (speed < 1 || speed > 250) continue;
        if (common == -1) {
            common = speed;
        } else if (common != speed) {
            aMissing = 1;
            return 0;
        }
    }
    // The speed the listed roads share comes first; the chosen line's own, or its default, stands
    // in when none of them has one.
    if (common > 0) return common;
    return fallback > 0 ? fallback : 0;
}

// Sets the units to those of the place, miles in the USA and the British Isles, so that the
// offered value, the hint and the limits of the entry follow it. The user's setting waits in
// iSavedMetric for RestoreUnitsAfterEntry, which has to run however the entry closes.
void CTask_MapCorrections::SwitchUnitsForEntry() {
    iUnitsSwitched = 0;
    if (!IsFeatureEnabled(KFeatureSpeedUnitsOfCountry)) return;
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    const TPoint at = iSelector.iLocation.iPoint;
    const int32_t metric = IsInUsa(at) || IsInBritishIsles(at) ? 0 : 1;
    iSavedMetric = MetricUnits();
    // Units that already match leave iUnitsSwitched at 0, and the later restore then changes
    // nothing.
    if (metric == iSavedMetric) return;
    (*settings)[KWordMetric] = metric;
    iUnitsSwitched = 1;
}

// Returns the typed speed in the user's own units. 30 typed in miles for a metric user gives 48;
// 50 typed in km/h for an imperial user gives 31, which StoredSpeed later turns back into 50.
int32_t CTask_MapCorrections::RestoreUnitsAfterEntry(int32_t aTyped) {
    if (!iUnitsSwitched) return aTyped;
    iUnitsSwitched = 0;
    // Read before the setting goes back, since it tells which units the number was typed in.
    const int32_t entryMetric = MetricUnits();
    if (CGameSettings* settings = GetSettings()) (*settings)[KWordMetric] = iSavedMetric;
    // A cancelled entry arrives as 0 and needs no conversion, but the setting must already be
    // restored by this point.
    if (aTyped <= 0) return aTyped;
    // The typed value into the user's own units.
    return entryMetric ? int32_t((int64_t(aTyped) * 1000 + 1100) / 1609) : int32_t((int64_t(aTyped) * 1609 + 500) / 1000);
}

void CTask_MapCorrections::SpeedResult() {
    if (StreetStep()) return;
    switch (iSubStep) {
        case 5: {
            iSubStep = 1;
            TLineRec line = iSelector.iLocation.iLine;
            const int32_t kmh = LineSpeed(line, iSpeedMissing);
            // Comes before the units are read below, so that the conversion, the hint and the
            // limits of the entry agree. In imperial units 50 km/h becomes 32 and is offered as
            // 30.
            SwitchUnitsForEntry();
            const int32_t imperial = MetricUnits() ? 0 : 1;
            iShownSpeed = OfferedSpeed(KilometresToUserUnits(kmh, imperial));
            iInput.Reset(1);
            iInput.iTitle.Copy(Tptr(GetText(Text("StrMapErrorEnterCorrectSpeed"))));
            iInput.iHint.Copy(Tptr(GetText(Text(imperial ? "StrPostfixMPH" : "StrPostfixKMH"))));
            iInput.SetNumberInput(10, imperial ? 150 : 250, iShownSpeed);
            // No known speed is shown as an empty field rather than as 0.
            if (iShownSpeed == 0) iInput.iText.SetLength(0);
            OpenStep(KGadgetInput, &iInput, KCodeKind);
            return;
        }
        default: {
            const int32_t typed = iInput.iCancelled ? 0 : iInput.GetNumber();
            // Runs on a cancel too, because it puts the user's units back.
            iTypedSpeed = RestoreUnitsAfterEntry(typed);
            if (iInput.iCancelled) {
                // Where the review was left out there is none to return to, so Back goes to the
                // street choice.
                if (IsFeatureEnabled(KFeatureSpeedUnitsOfCountry)) Step(KStepSpeed);
                else ShowStreetReview(KKindSpeed);
                return;
            }
            // typed and iShownSpeed are both in the entry's units and can be compared; iTypedSpeed
            // is in the user's units and is what StoreSpeed reads. An unchanged number is still
            // saved when the map had no clear speed of its own.
            if (typed > 0 && (typed != iShownSpeed || iSpeedMissing)) SaveTail();
            else NoChanges();
            return;
        }
    }
}

// ---- kind 11: turn restrictions --------------------------------------------------------------------------------

void CTask_MapCorrections::OpenCrossingBrowser() {
    // Sub-step 2 brings the browser's pick to TurnsResult. The chosen crossing stays in iSelector,
    // so Back from the turns screen can open the browser around it again.
    iSubStep = 2;
    iBrowse.Reset();
    iBrowse.iTitleTextId = Text("StrSelectRoadTowardsCrossing");
    // Opened on the chosen crossing at street level: without a scale the
    // browser keeps to the vehicle, which may be far from the crossing.
    iBrowse.iCentre = iSelector.iLocation.iPoint;
    iBrowse.iScale = 6;
    iBrowse.iLocation = iSelector.iLocation;
    iBrowse.iReturnLocation = 1;
    iBrowse.iPickMode = 1;
    iBrowse.iPurpose = EPickCrossing;
    OpenStep(KGadgetBrowser, &iBrowse, KCodeKind);
}

// Turns the picked road into an approach: a location at the crossing's node, with the line read
// from there to its far end. Of the two ends the one nearer aCrossing is the node, and equal
// distances take the first. When the result is 0, aOut may be partly filled and must not be used.
int32_t CTask_MapCorrections::ApproachTowards(const TLocation& aRoad, const TPoint& aCrossing, TLocation& aOut) {
    CData* map = Map();
    if (!map || !aRoad.IsOnLine()) return 0;
    // The line's end nearer the crossing is the node the turns go through.
    const auto distance = [&](const TNodeRec& aNode) {
        // The squares are taken in 64 bits: an offset of 50,000 units already gives 2.5 billion,
        // past the signed 32-bit range.
        const int64_t dx = aNode.iX - aCrossing.x, dy = aNode.iY - aCrossing.y;
        return dx * dx + dy * dy;
    };
    const bool second = distance(aRoad.iSecondNode) < distance(aRoad.iNode);
    const TNodeRec via = second ? aRoad.iSecondNode : aRoad.iNode;
    const TNodeRec from = second ? aRoad.iNode : aRoad.iSecondNode;
    aOut.Reset();
    aOut.iNode = via;
    aOut.iSecondNode = from;
    if (map->ReadLineToNode(&aOut.iLine, via, from.iId, ELineReadPlain) < 0) return 0;
    aOut.iKind = ELocationOnLine;
    aOut.iPoint = aOut.iEntered = TPoint(via.iX, via.iY);
    aOut.SetTitle(aRoad.iTitle);
    return 1;
}

// Sub-step 0 takes the crossing, 2 the road leading to it and 3 the turns screen. point is part of
// the opener's record and holds the list of turns until StoreTurns reads it.
void CTask_MapCorrections::TurnsResult() {
    CData* map = Map();
    TParamsMapShowPoint& point = iRecord->iLocation;
    switch (iSubStep) {
        case 0:
            if (iSelector.iCancelled || !iSelector.iLocation.IsOnLine() || !map) {
                Cancelled();
                return;
            }
            OpenCrossingBrowser();
            return;
        case 2: {
            TLocation approach;
            // Nothing picked on the map: the crossing is chosen again.
            if (!iBrowse.HasResult() || !ApproachTowards(iBrowse.iResult, iSelector.iLocation.iPoint, approach)) {
                // Marks the step as going back, so that ChooseRoad opens the selector and leaves
                // out the limit note.
                point.iCancelled = 1;
                Step(KStepTurns);
                return;
            }
            iSubStep = 3;
            point.Reset();
            point.iLocation = approach;
            point.iMode = EShowPointTurns;
            point.iTitleTextId = uint32_t(Text("StrChangeRestrictionsNew"));
            // A road without turns at this crossing has nothing to edit, so the flow ends with a
            // message.
            if (FillShowPointTurns(*map, approach, point.iTurns) != 0 || point.iTurns.Count() == 0) {
                FlashTextById(Text("StrSelectCrossingToChange"), KFlash);
                FinishAndClose();
                return;
            }
            // The screen changes the flags in point.iTurns. This copy keeps the state before, in
            // the same order, for StoreTurns to compare by index.
            iTurnsBefore.Reset();
            for (const TShowPointTurn& turn : point.iTurns) iTurnsBefore.Append(turn);
            const TPoint at = approach.iPoint;
            point.iArea = TRect(at.x - 15, at.y - 15, at.x + 15, at.y + 15);
            OpenStep(KGadgetShowPoint, &point, KCodeKind);
            return;
        }
        default:
            if (point.iCancelled) {
                OpenCrossingBrowser();
                return;
            }
            if (point.iChanged) SaveTail();
            else NoChanges();
            return;
    }
}

// Stores one correction for each turn whose restricted flag differs from the copy in iTurnsBefore.
// The last argument is 0 for a turn now restricted and 1 for one set free. The first failure stops
// the loop and is returned. With no difference at all the result is KErrNotFound, which StoreNow
// reports as a failed save.
int32_t CTask_MapCorrections::StoreTurns() {
    CMapCorrections* store = Store();
    TParamsMapShowPoint& point = iRecord->iLocation;
    if (!store || point.iLocation.iKind == ELocationEmpty || point.iTurns.Count() == 0) return KErrNotFound;
    AddOwnCorrections();
    int32_t stored = 0, result = 0;
    for (int32_t i = 0; i < point.iTurns.Count() && i < iTurnsBefore.Count(); ++i) {
        const TShowPointTurn& turn = point.iTurns[i];
        const bool now = turn.iFlags & TShowPointTurn::KRestricted;
        const bool before = iTurnsBefore[i].iFlags & TShowPointTurn::KRestricted;
        if (now == before) continue;
        result = store->AddTurnRestriction(point.iLocation.iPoint, turn.iRoads, turn.iCount, iLastShare, iLastFlags,
                                           nullptr, now ? 0 : 1);
        if (result < 0) break;
        ++stored;
    }
    // Emptied after success and failure alike, so a second call would find nothing to store.
    point.iTurns.Reset();
    return result < 0 ? result : stored > 0 ? 0 : KErrNotFound;
}

// ---- kinds 13 and 14: crossings and roundabouts -----------------------------------------------------------------

int32_t CTask_MapCorrections::RoundaboutTest(const TLocation& aLocation, const TPoint& aPoint) {
    // Returns 0 for no roundabout, 1 when a patched node lies close to the point, and 2 when the
    // line's class marks a roundabout. The patched nodes are looked at first because
    // RoundaboutResult can change a 1 back into a crossing, while it answers a 2 with the offer of
    // an error report.
    CData* map = Map();
    if (!map || !aLocation.IsOnLine()) return 0;
    for (const TNodeRec* node : {&aLocation.iNode, &aLocation.iSecondNode}) {
        if (!map->IsPatchedNode(node->iId)) continue;
        // Offsets of 12 and 15 give 369, below 20 squared, and count as near; 12 and 16 give
        // exactly 400 and do not.
        const int64_t dx = node->iX - aPoint.x, dy = node->iY - aPoint.y;
        // Within about 20 m (a map unit is about a metre here).
        if (dx * dx + dy * dy < KRoundaboutReach * KRoundaboutReach) return 1;
    }
    return ((aLocation.iLine.iClass >> 4) & 15) == 3 ? 2 : 0;
}

void CTask_MapCorrections::RoundaboutResult() {
    CData* map = Map();
    const bool toRoundabout = iKind == KKindToRoundabout;
    TParamsMapShowPoint& point = iRecord->iLocation;
    switch (iSubStep) {
        case 10:
        case 20: {
            if (iSelector.iCancelled || !map || !iSelector.iLocation.IsOnLine()) {
                Cancelled();
                return;
            }
            // The node search on the next line fills iCrossing, from which the lines and the
            // screen's centre are taken below and which StoreRoundabout hands to the store.
            const int32_t test = RoundaboutTest(iSelector.iLocation, iSelector.iLocation.iPoint);
            const int32_t found = map->FindNearestNode(iSelector.iLocation.iPoint, &iCrossing, KNodeRadius);
            if (toRoundabout && test != 0) {
                // Already a roundabout.
                iSubStep = 12;
                Ask(TParamsQueryGadget::KSingleContinue, Text("StrRbInfoRoundabout"), Text("StrRbTitleRoundabout"),
                    KCodeKind);
                return;
            }
            if (!toRoundabout && test == 0) {
                FlashTextById(Text("StrRbSelectRoundaboutToChange"), KFlash);
                CloseTask();
                return;
            }
            // Sub-steps 13 and 22 bring the closing of this note to the last case, which passes
            // the place on to the opener.
            if ((toRoundabout && found <= 0) || (!toRoundabout && test == 2)) {
                // A correction cannot change this one: an error report is offered.
                iSubStep = toRoundabout ? 13 : 22;
                Ask(TParamsQueryGadget::KSingleContinue,
                    Text(toRoundabout ? "StrRbInfoCantPatchMakeErrorReportC" : "StrRbInfoCantPatchMakeErrorReportR"),
                    Text("StrMapErrorThankYouTitle"), KCodeKind);
                return;
            }
            iSubStep = toRoundabout ? 11 : 21;
            // The lines at the crossing.
            iRoads.Reset();
            TLineRec line;
            // Reads the lines by position until the call returns something other than 0. The same
            // list is shown on the screen and later stored.
            for (int32_t i = 0; map->ReadNodeLineAt(iCrossing, i, &line, ELineReadPlain) == 0; ++i) {
                TRoadID road = KNoRoad;
                map->MakeRoadIdFromLine(&road, line);
                if (road != KNoRoad) iRoads.Append(road);
            }
            point.Reset();
            point.iLocation = iSelector.iLocation;
            point.iMode = toRoundabout ? EShowPointRoundabout2 : EShowPointRoundabout3;
            point.iQuestionTextId = uint32_t(Text("StrRbTitleSituationCorrect"));
            const TPoint at(iCrossing.iX, iCrossing.iY);
            point.iCentre = at;
            point.iArea = TRect(at.x - 15, at.y - 15, at.x + 15, at.y + 15);
            point.iRoads = &iRoads;
            point.iKindByte = uint8_t(iCrossing.iClass);
            point.iRadius = 15;
            OpenStep(KGadgetShowPoint, &point, KCodeKind);
            return;
        }
        case 11:
        case 21:
            // The cancel flag is still set when the step runs again, so the selector opens even if
            // the opener gave a place.
            if (point.iCancelled) {
                Step(toRoundabout ? KStepToRoundabout : KStepToCrossing);
                return;
            }
            if (point.iChanged) SaveTail();
            else NoChanges();
            return;
        case 12:
            // 0 tells the opener that no error report is wanted.
            iRecord->iRoundaboutAnswer = 0;
            FinishAndClose();
            return;
        default:
            // 13 and 22: the opener starts the error report.
            iRecord->iRoundaboutAnswer = toRoundabout ? 2 : 1;
            // The opener needs the place along with the answer, which is 2 for a crossing and 1
            // for a roundabout.
            iRecord->iRoundaboutLocation = iSelector.iLocation;
            CloseTask();
            return;
    }
}

// Works from what RoundaboutResult left behind: the node in iCrossing and the crossing's lines in
// iRoads. Without a location or a line it stores nothing and returns an error.
int32_t CTask_MapCorrections::StoreRoundabout() {
    CMapCorrections* store = Store();
    TParamsMapShowPoint& point = iRecord->iLocation;
    if (!store || point.iLocation.iKind == ELocationEmpty || iRoads.Count() == 0) return KErrNotFound;
    AddOwnCorrections();
    const std::vector<TRoadID> lines = StreetLines();
    if (lines.empty()) return KErrNotFound;
    // The store's value says whether the lines form a roundabout.
    return store->AddRoundaboutCorrection(iCrossing, iKind == KKindToRoundabout ? 1 : 0, iLastShare, iLastFlags,
                                          lines.data(), int32_t(lines.size()));
}

// ---- kinds 4 and 5: points of interest -------------------------------------------------------------------------

CPoiCategories* CTask_MapCorrections::Categories() const {
    return iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
}

// Switches on the chosen category and the points of interest on the map, so that they show while
// the user picks a place. The two flags record what was off before, and RestoreCategory undoes no
// more than that: a category the user already had on stays on. iCategory is also the category a
// new point is stored under.
void CTask_MapCorrections::ShowCategory(int32_t aCategoryId) {
    CPoiCategories* categories = Categories();
    iCategory = aCategoryId;
    iCategorySwitched = iMapPoisSwitched = 0;
    if (!categories) return;
    const int32_t index = categories->FindById(aCategoryId);
    if (index >= 0 && !categories->IsEnabled(index)) {
        categories->SetEnabled(index, 1);
        iCategorySwitched = 1;
    }
    if (Word(KWordMapPois) == 0) {
        Word(KWordMapPois) = 1;
        iMapPoisSwitched = 1;
    }
}

// The flags are cleared at the end, so a second call leaves the settings alone.
void CTask_MapCorrections::RestoreCategory() {
    CPoiCategories* categories = Categories();
    if (iCategorySwitched && categories) {
        const int32_t index = categories->FindById(iCategory);
        if (index >= 0) categories->SetEnabled(index, 0);
    }
    if (iMapPoisSwitched) Word(KWordMapPois) = 0;
    iCategorySwitched = iMapPoisSwitched = 0;
}

// The category goes back first, because NoChanges can close the task.
void CTask_MapCorrections::PoiNoChanges() {
    RestoreCategory();
    NoChanges();
}

void CTask_MapCorrections::StartAddPoi() {
    iKind = KKindAddPoi;
    iSubStep = 0;
    iBrowsePoi.Reset();
    iBrowsePoi.iTitle = Text("StrToWhichCategory");
    const TLocation& given = iRecord->iLocation.iLocation;
    // For a point of interest iPacked is its category number, and the category list starts from
    // it.
    if (iRecord->iMapBrowseReturn && given.iOrigin == KPoiOrigin) iBrowsePoi.iPreselectedCategory = given.iPacked;
    OpenStep(KGadgetCategories, &iBrowsePoi, KCodeKind);
}

// The entry's answer arrives at the sub-step that the caller has set beforehand. iInput is shared,
// so an earlier answer must have been copied out by then.
void CTask_MapCorrections::AskPoiText(const char* aTitle, const Tdes& aInitial, int32_t aMaxLength, int32_t aFlags) {
    iInput.Reset(1);
    iInput.iTitle.Copy(Tptr(GetText(Text(aTitle))));
    iInput.SetInput(0, aInitial);
    iInput.iMaxLength = aMaxLength;
    iInput.iBrowserFlags = aFlags;
    iInput.iCancelled = 0;
    OpenStep(KGadgetInput, &iInput, KCodeKind);
}

// Goes from the category (0) to the place, taken from the selector (1) or the map browser (2),
// then to the name (3) and the phone number (4). Each answer is copied into a field of its own,
// and StorePoi reads those fields at the end.
void CTask_MapCorrections::AddPoiResult() {
    switch (iSubStep) {
        case 0: {
            const int32_t category = iBrowsePoi.iChosenCategory;
            if (category < 0) {
                NoChanges();
                return;
            }
            ShowCategory(category);
            // With a place given or a marked location under review, the map opens there at once;
            // otherwise the selector asks for the place.
            if (iRecord->iMapBrowseReturn || iRecord->iCorrectionIndex >= 0) {
                iSubStep = 2;
                iBrowse.Reset();
                iBrowse.iTitleTextId = Text("StrSelectLocToAddPoi");
                iBrowse.iCentre = iRecord->iLocation.iLocation.iPoint;
                iBrowse.iReturnLocation = 1;
                iBrowse.iPickMode = 1;
                iBrowse.iPurpose = EPickNewPoi;
                iBrowse.iPoiCategory = category;
                iSelector.iCancelled = 1;
                OpenStep(KGadgetBrowser, &iBrowse, KCodeKind);
                return;
            }
            iSubStep = 1;
            iSelector.Reset();
            iSelector.iTitleTextId = Text("StrSelectLocToAddPoi");
            iBrowse.Reset();
            OpenStep(KGadgetSelector, &iSelector, KCodeKind);
            return;
        }
        case 1:
            if (iSelector.iCancelled || iSelector.iLocation.iKind == ELocationEmpty) {
                PoiNoChanges();
                return;
            }
            iPoiPlace = iSelector.iLocation;
            iSubStep = 3;
            AskPoiText("StrAddPoiName", Tbuf<4>(), 63, 0x5000);
            return;
        case 2:
            if (!iBrowse.HasResult()) {
                RestoreCategory();
                FinishAndClose();
                return;
            }
            iPoiPlace = iBrowse.iResult;
            iSubStep = 3;
            // The entry starts from the name in the browser's record, whereas a place from the
            // selector starts with an empty name.
            AskPoiText("StrAddPoiName", iBrowse.iPoiName, 63, 0x5000);
            return;
        case 3:
            if (iInput.iCancelled) {
                PoiNoChanges();
                return;
            }
            iPoiName.Copy(iInput.iText);
            iSubStep = 4;
            AskPoiText("StrEnterPhoneNr", Tbuf<4>(), 18, 0x20001);
            return;
        default:
            if (iInput.iCancelled) {
                PoiNoChanges();
                return;
            }
            iPoiPhone.Copy(iInput.iText);
            SaveTail();
            return;
    }
}

void CTask_MapCorrections::StartFixPoi() {
    iKind = KKindFixPoi;
    const TLocation& given = iRecord->iLocation.iLocation;
    if (iRecord->iMapBrowseReturn) {
        CPoiCategories* categories = Categories();
        const int32_t index = categories ? categories->FindById(given.iPacked) : -1;
        const bool poi = given.iOrigin == KPoiOrigin && given.iKind != ELocationEmpty;
        const bool fuel = categories && index >= 0 && categories->IsFuelPriceCategoryId(given.iPacked);
        // A given place must be a point of interest outside the fuel price categories. A category
        // number from 20000 on must also be known to the category list; a lower one is accepted
        // without being found there.
        if (!poi || fuel || (given.iPacked >= 20000 && index < 0)) {
            // Lets the opener tell this refusal from an ordinary end of the flow; Start sets the
            // field to 0.
            iRecord->iPointCorrection = 1;
            FlashTextById(Text("StrCorrectErrNotPoi"), KFlash);
            CloseTask();
            return;
        }
        // Stands in for the selector's answer, so FixPoiResult starts at the same sub-step as
        // after the screen.
        iSelector.Reset();
        iSelector.iLocation = given;
        iSelector.iCancelled = 0;
        iSubStep = 0;
        FixPoiResult();
        return;
    }
    iSubStep = 0;
    iSelector.Reset();
    iSelector.iTitleTextId = Text("StrSelectPoi");
    OpenStep(KGadgetSelector, &iSelector, KCodeKind);
}

// Opens the entry for the next ticked field above aAfter, in bit order. FixPoiResult takes its
// answer and calls this again with that field's bit. With phone and move ticked, the call after
// delete opens the phone entry, the call after phone opens the map, and the call after move finds
// no field left and compares.
void CTask_MapCorrections::NextPoiField(int32_t aAfter) {
    const int32_t fields = iFixFields.iFields;
    for (int32_t bit = aAfter << 1; bit <= TParamsFixPoiFields::KMove; bit <<= 1) {
        if (!(fields & bit)) continue;
        switch (bit) {
            case TParamsFixPoiFields::KRename:
                iSubStep = 3;
                AskPoiText("StrAddPoiName", iPoiName, 255, 0x5000);
                return;
            case TParamsFixPoiFields::KPhone:
                iSubStep = 4;
                AskPoiText("StrEnterPhoneNr", iPoiPhone, 18, 0x20001);
                return;
            case TParamsFixPoiFields::KCategory:
                iSubStep = 5;
                iBrowsePoi.Reset();
                iBrowsePoi.iTitle = Text("StrSelectNewPoiCategory");
                iBrowsePoi.iPreselectedCategory = iOldCategory;
                OpenStep(KGadgetCategories, &iBrowsePoi, KCodeKind);
                return;
            case TParamsFixPoiFields::KMove:
                iSubStep = 6;
                iBrowse.Reset();
                iBrowse.iTitleTextId = Text("StrMarkLocation5");
                iBrowse.iCentre = iOldPlace.iPoint;
                iBrowse.iReturnLocation = 1;
                iBrowse.iPickMode = 1;
                iBrowse.iPurpose = EPickMovePoi;
                iBrowse.iPoiCategory = iOldCategory;
                OpenStep(KGadgetBrowser, &iBrowse, KCodeKind);
                return;
            default: break;
        }
    }
    // Every field asked: what changed.
    iChangedFields = 0;
    // A ticked field that comes back unchanged sets no bit: a new name with the same category
    // gives 0x10, and both changed give 0x90. Without any bit there is nothing to save.
    if ((fields & TParamsFixPoiFields::KRename) && CompareCodePoints(iPoiName, iOldPlace.iTitle) != 0)
        iChangedFields |= 0x10;
    if ((fields & TParamsFixPoiFields::KPhone) && CompareCodePoints(iPoiPhone, iOldPhone) != 0) iChangedFields |= 0x20;
    if ((fields & TParamsFixPoiFields::KCategory) && iNewCategory != iOldCategory) iChangedFields |= 0x80;
    if ((fields & TParamsFixPoiFields::KMove) && !(iPoiPlace.iPoint == iOldPlace.iPoint)) iChangedFields |= 0x40;
    if (iChangedFields) SaveTail();
    else PoiNoChanges();
}

// Sub-step 0 takes the point, 1 the ticked fields, 2 the delete question and 3 to 6 the entries
// that NextPoiField opens.
void CTask_MapCorrections::FixPoiResult() {
    switch (iSubStep) {
        case 0:
            if (iSelector.iCancelled || iSelector.iLocation.iOrigin != KPoiOrigin) {
                NoChanges();
                return;
            }
            iSubStep = 1;
            iFixFields.iName.Copy(iSelector.iLocation.iTitle);
            // Emptied before the screen opens, so closing it with nothing ticked is seen as 0 at
            // the next sub-step.
            iFixFields.iFields = 0;
            OpenStep(CFixPoiFields::KGadgetNumber, &iFixFields, KCodeKind);
            return;
        case 1:
            if (iFixFields.iFields <= 0) {
                NoChanges();
                return;
            }
            // The new place, category and name start out as the old ones, so those not ticked keep
            // their values when all of them go to FixPoi.
            iOldPlace = iPoiPlace = iSelector.iLocation;
            iOldCategory = iNewCategory = iSelector.iLocation.iPacked;
            iPoiName.Copy(iOldPlace.iTitle);
            ShowCategory(iOldCategory);
            // With delete ticked the other fields are not asked for.
            if (iFixFields.iFields & TParamsFixPoiFields::KDelete) {
                iSubStep = 2;
                FillText(Tptr(GetText(Text("StrQueryDelete"))), {iOldPlace.iTitle}, iMessage);
                AskText(0, iMessage, Text("StrCONFIRM"), KCodeKind, Text("StrYES"), Text("StrNO"));
                return;
            }
            NextPoiField(TParamsFixPoiFields::KDelete);
            return;
        case 2:
            if (iQuery.iAnswerIndex == 0) {
                SaveTail();
                return;
            }
            RestoreCategory();
            FinishAndClose();
            return;
        case 3:
            if (iInput.iCancelled) {
                RestoreCategory();
                FinishAndClose();
                return;
            }
            iPoiName.Copy(iInput.iText);
            NextPoiField(TParamsFixPoiFields::KRename);
            return;
        case 4:
            if (iInput.iCancelled) {
                RestoreCategory();
                FinishAndClose();
                return;
            }
            iPoiPhone.Copy(iInput.iText);
            NextPoiField(TParamsFixPoiFields::KPhone);
            return;
        case 5:
            if (iBrowsePoi.iChosenCategory < 0) {
                RestoreCategory();
                FinishAndClose();
                return;
            }
            iNewCategory = iBrowsePoi.iChosenCategory;
            NextPoiField(TParamsFixPoiFields::KCategory);
            return;
        default:
            if (!iBrowse.HasResult()) {
                Step(KStepFixPoi);
                return;
            }
            iPoiPlace = iBrowse.iResult;
            NextPoiField(TParamsFixPoiFields::KMove);
            return;
    }
}

int32_t CTask_MapCorrections::StorePoi() {
    CMapCorrections* store = Store();
    if (!store) return KErrNotFound;
    AddOwnCorrections();
    if (iKind == KKindAddPoi) {
        if (iPoiPlace.iKind == ELocationEmpty) return KErrNotFound;
        return store->AddPoi(iCategory, iPoiPlace.iPoint, iPoiName, iPoiPhone, iLastShare, iLastFlags);
    }
    if (iOldPlace.iOrigin != KPoiOrigin || iFixFields.iFields <= 0) return KErrNotFound;
    // The loop below removes one match at a time until the call no longer returns 1, as a place
    // may be listed more than once.
    if (iFixFields.iFields & TParamsFixPoiFields::KDelete) {
        // A deleted point leaves the recent destinations too.
        if (CGameSettings* settings = GetSettings())
            while (settings->iRecentDestinations.RemoveLocation(iOldPlace) == 1) {
            }
        return store->DeletePoi(iOldPlace.iPoint, iOldPlace.iTitle, iOldCategory, iLastShare, iLastFlags);
    }
    // The old point, title and category say which entry is meant; the changed bits and the new
    // values say what becomes of it.
    return store->FixPoi(iOldPlace.iPoint, iOldPlace.iTitle, iOldCategory, iChangedFields, iNewCategory, iPoiPlace.iPoint,
                         iPoiName, iPoiPhone, iLastShare, iLastFlags);
}

// ---- the saving tail ------------------------------------------------------------------------------------------

void CTask_MapCorrections::SaveTail() {
    // iTemporary becomes 1 in one place, the type-of-change answer for a shared correction, so the
    // other paths store a permanent change.
    iTemporary = 0;
    iVehicle = 0;
    // Setting 1 keeps corrections to the user and 2 shares them without a question; other values
    // ask. On the China map nothing is shared, whatever the setting says.
    const int32_t share = Word(KWordShare);
    if (iEnvironment && iEnvironment->IsChinaMap()) {
        iShare = KShareNot;
    } else if (share == 1) {
        iShare = KShareNot;
    } else if (share == 2) {
        iShare = KShareYes;
    } else {
        iShare = KShareAsk;
        Ask(0, Text("StrShareChanges2"), Text("StrMapHasChanged"), KCodeShare, Text("StrButtonShare"),
            Text("StrButtonDontShare"));
        return;
    }
    // Goes on as if the share question had been answered with its first button; with KShareNot the
    // answer plays no part.
    iQuery.iAnswerIndex = 0;
    ShareAnswered();
}

// Settles sharing and the vehicle. Names and points of interest get no vehicle or type-of-change
// question. The road kinds ask for the vehicle while the setting is 0, whether the correction is
// shared or not; iShare is set before that question so that the choice survives it.
void CTask_MapCorrections::ShareAnswered() {
    const bool pointLike = iKind == KKindName || iKind == KKindAddPoi || iKind == KKindFixPoi;
    const int32_t vehicleClass = Word(KWordVehicle);
    const bool sharing = iShare == KShareYes || (iShare == KShareAsk && iQuery.iAnswerIndex == 0);
    if (!sharing) {
        if (!pointLike && vehicleClass == 0) {
            iShare = KShareNot;
            iVehicleRecord = TParamsVehicleSelector();
            OpenStep(KGadgetVehicleSelector, &iVehicleRecord, KCodeVehicle);
            return;
        }
        iShare = KShareNot;
        iVehicle = vehicleClass == 3 ? KVehicleTruck : KVehicleCar;
        TypeOfChangeAnswered();
        return;
    }
    if (pointLike) {
        iShare = KShareYes;
        iVehicle = KVehicleCar;
        iQuery.iAnswerIndex = 0;
        TypeOfChangeAnswered();
        return;
    }
    // From here KShareAsk means that the user has agreed but the type of change is still open;
    // TypeOfChangeAnswered turns it into KShareYes.
    iShare = KShareAsk;
    if (vehicleClass == 0) {
        iVehicle = KVehicleCar;
        iVehicleRecord = TParamsVehicleSelector();
        OpenStep(KGadgetVehicleSelector, &iVehicleRecord, KCodeVehicle);
        return;
    }
    // No type-of-change question is asked for a truck; answer 0 stands for a permanent change.
    if (vehicleClass == 3) {
        iVehicle = KVehicleTruck;
        iQuery.iAnswerIndex = 0;
        TypeOfChangeAnswered();
        return;
    }
    iVehicle = KVehicleCar;
    AskTypeOfChange();
}

// Answer 0 is the permanent change and 1 the temporary one, which is how TypeOfChangeAnswered
// reads them.
void CTask_MapCorrections::AskTypeOfChange() {
    Ask(0, Text("StrTypeOfChangeQuestion"), Text("StrTypeOfChangeTitle"), KCodeTypeOfChange,
        Text("StrTypeOfChangePermanent"), Text("StrTypeOfChangeTemporary"));
}

// The choice goes into the settings, so later corrections skip the question; a class of 0 leaves
// it open, and the question comes again. VehicleAnswer counts a van as a car, and for 0 neither
// vehicle bit is stored.
void CTask_MapCorrections::VehicleChosen() {
    const int32_t chosen = iVehicleRecord.iKind;
    Word(KWordVehicle) = chosen;
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
    iVehicle = VehicleAnswer(chosen);
    if (iVehicle == KVehicleCar) {
        AskTypeOfChange();
        return;
    }
    // A declined share stays declined: only a share the user took is
    // stored as shared.
    iQuery.iAnswerIndex = 0;
    TypeOfChangeAnswered();
}

void CTask_MapCorrections::TypeOfChangeAnswered() {
    // The answer is read in this state alone. A declined share arrives as KShareNot and passes
    // through unchanged.
    if (iShare == KShareAsk) {
        iShare = KShareYes;
        if (iQuery.iAnswerIndex == 1) iTemporary = 1;
    }
    SharedNoteDone();
}

// An unshared correction is stored at once. A shared one brings a note first, and the closing of
// that note calls StoreNow, so the store does not hold the correction while the note is up.
void CTask_MapCorrections::SharedNoteDone() {
    if (iShare != KShareYes) {
        StoreNow();
        return;
    }
    int32_t& subscription = Word(KWordSubscription);
    // subscription refers to the settings word itself, so this marks it there. The mask then takes
    // in the trust bits saved earlier or, without any, KMakerVerified; sharing switches these
    // kinds on even without a subscription.
    subscription |= KHasShared;
    CGameSettings* settings = GetSettings();
    ApplyMask((settings ? settings->GetMapCorrectionMask() : 0) | SavedTrust(subscription));
    Ask(TParamsQueryGadget::KSingleContinue, Text("StrInformCorrectionShared"), Text("StrTitleCorrectionShared"),
        KCodeShared);
}

void CTask_MapCorrections::StoreNow() {
    // Set before StoreKind, because the Store functions take the share state and the flags from
    // these two fields.
    iLastShare = iShare;
    iLastFlags = StoreFlags(iTemporary, iVehicle);
    const int32_t result = StoreKind();
    CMapCorrections* store = Store();
    // A failed save leaves the marked location in the list and its index set, so closing the error
    // note goes back to the review when there is one.
    if (result < 0) {
        static constexpr const char* KTitles[] = {"StrBlockUnblockRoad", "StrMenuReverseDir", "StrChangeStreetName"};
        const char* title = iKind <= KKindName       ? KTitles[iKind]
                            : iKind == KKindTurns   ? "StrMenuTurnRestrictions"
                            : iKind == KKindAddPoi  ? "StrMenuAddMissingPoi"
                            : iKind == KKindFixPoi  ? "StrMenuFixPoiError"
                            : iKind == KKindToRoundabout ? "StrRbMenuCrossingToRoundabout2"
                            : iKind == KKindToCrossing   ? "StrRbMenuCrossingToRoundabout3"
                                                    : "StrChangeStreetName";
        const bool poi = iKind == KKindAddPoi || iKind == KKindFixPoi;
        Ask(TParamsQueryGadget::KSingleContinue, Text(poi ? "StrMapCorrectionSaveErrPois" : "StrMapCorrectionSaveErr"),
            Text(title), KCodeError);
        return;
    }
    // The marked location goes once its correction is stored. The index is cleared with it, since
    // it would no longer stand for the same place.
    if (store && iRecord->iCorrectionIndex >= 0) store->RemoveMarkedLocation(iRecord->iCorrectionIndex);
    iRecord->iCorrectionIndex = -1;
    FlashTextById(Text("StrMapCorrectionSaved"), KFlash);
    // Back to the marked-location review, when there is one: nothing more.
    if (!iRecord->iMapBrowseReturn && Finish()) return;
    // Subscribers and users of the China map get no offer to subscribe.
    if ((Word(KWordSubscription) & KSubscribed) || (iEnvironment && iEnvironment->IsChinaMap())) {
        CloseTask();
        return;
    }
    // Tells SubscriptionAnswered that a refusal ends the flow instead of leading on to the
    // preference pages.
    iOfferAfterSaving = 1;
    Ask(0, Text("StrInformAboutCorrections"), Text("StrMapCorrections"), KCodeOffer, Text("StrButtonSubscribe"),
        Text("StrContinue"));
}

// A negative result is an error that StoreNow reports. Block and reverse both store a direction
// for one road and so share StoreLine.
int32_t CTask_MapCorrections::StoreKind() {
    switch (iKind) {
        case KKindBlock:
        case KKindReverse: return StoreLine();
        case KKindName: return StoreName();
        case KKindSpeed: return StoreSpeed();
        case KKindTurns: return StoreTurns();
        case KKindAddPoi:
        case KKindFixPoi: return StorePoi();
        case KKindToRoundabout:
        case KKindToCrossing: return StoreRoundabout();
        default: return KErrNotSupported;
    }
}

int32_t CTask_MapCorrections::StoreLine() {
    CData* map = Map();
    CMapCorrections* store = Store();
    TParamsMapShowPoint& point = iRecord->iLocation;
    if (!map || !store || !point.iLocation.IsOnLine()) return KErrNotFound;
    TRoadID road = KNoRoad;
    map->MakeRoadIdFromLine(&road, point.iLocation.iLine);
    if (road == KNoRoad) return KErrNotFound;
    // Makes room at the limit by giving up the oldest correction. The road has been checked by
    // now, so a location without one costs no stored correction.
    if (store->CorrectionCount() > KStoreLimit - 1) store->DeleteOldestCorrection(1);
    AddOwnCorrections();
    // The screen's direction as the store's bits along the road from its
    // first node.
    int32_t value = 0;
    // These are the two bits ReverseResult reads from the line: both close the road, neither
    // leaves it open both ways, and one alone makes it one-way.
    switch (point.iResult) {
        case EShowPointClosed: value = 0x18; break;
        case EShowPointFirstToSecond: value = 0x08; break;
        case EShowPointSecondToFirst: value = 0x10; break;
        default: value = 0; break;
    }
    return store->AddLineCorrection(value, iLastShare, iLastFlags, nullptr, &road, 1);
}

int32_t CTask_MapCorrections::StoreName() {
    CData* map = Map();
    CMapCorrections* store = Store();
    if (!map || !store || iRoads.Count() == 0) return KErrNotFound;
    if (store->CorrectionCount() > KStoreLimit - 1) store->DeleteOldestCorrection(1);
    AddOwnCorrections();
    // A negative city number means none, and the store then gets a null list with a count of 0.
    const int32_t city = iSelector.iLocation.iCityId;
    const int32_t language = std::max(0, map->PreferredMapLanguage(0));
    const std::vector<TRoadID> lines = StreetLines();
    if (lines.empty()) return KErrNotFound;
    // iInput.iText holds the tidied name by now, as NameResult copied it back.
    return store->AddStreetNameCorrection(city >= 0 ? &city : nullptr, city >= 0 ? 1 : 0, iInput.iText, language,
                                          iLastShare, iLastFlags, lines.data(), int32_t(lines.size()));
}

// iRoads can hold node entries besides the lines, and the store is to get roads alone, in one
// block of memory. The result can be empty even when iRoads is not, so callers test it again.
std::vector<TRoadID> CTask_MapCorrections::StreetLines() const {
    std::vector<TRoadID> lines;
    for (int32_t i = 0; i < iRoads.Count(); ++i)
        if (!IsNodeEntry(iRoads[i])) lines.push_back(iRoads[i]);
    return lines;
}

int32_t CTask_MapCorrections::StoreSpeed() {
    CMapCorrections* store = Store();
    if (!store || iRoads.Count() == 0) return KErrNotFound;
    if (store->CorrectionCount() > KStoreLimit - 1) store->DeleteOldestCorrection(1);
    AddOwnCorrections();
    // These are the user's own units again, the ones RestoreUnitsAfterEntry has put iTypedSpeed
    // in.
    const int32_t imperial = MetricUnits() ? 0 : 1;
    int32_t typed = iTypedSpeed;
    // With the country's units the number may already have been converted, and rounding it here
    // would shift it. 60 km/h typed by an imperial user is 37, which StoredSpeed turns back into
    // 60; rounded to 35 first it would be stored as 55.
    if (!IsFeatureEnabled(KFeatureSpeedUnitsOfCountry)) typed = OfferedSpeed(typed);
    std::vector<TRoadID> lines = StreetLines();
    if (lines.empty()) return KErrNotFound;
    const int32_t kmh = StoredSpeed(typed, imperial);
    // The slip roads beside the street that are faster than the new limit
    // take it too, in the same correction.
    CRoadNodes parallel;
    // The search compares against the limit in km/h, so kmh must be worked out first. Roads
    // already in the list are not added again, and if the search fails the street alone gets the
    // limit.
    if (CData* map = Map(); map && map->AddParallelRoads(kmh, iRoads, parallel) == 0) {
        for (int32_t i = 0; i < parallel.Count(); ++i)
            if (!IsNodeEntry(parallel[i]) && std::find(lines.begin(), lines.end(), parallel[i]) == lines.end())
                lines.push_back(parallel[i]);
    }
    return store->AddSpeedCorrection(kmh, iLastShare, iLastFlags, nullptr, lines.data(), int32_t(lines.size()));
}

// ---- the subscription and the preferences ---------------------------------------------------------------------

void CTask_MapCorrections::SubscriptionAnswered() {
    // A refusal after a save ends the flow. From the preferences it goes on to the later pages:
    // sub-step 1 with answer 0 enters PreferenceStep where an accepted warning would.
    // iSubscribeAsked is cleared first because it would end the flow at that point.
    if (iQuery.iAnswerIndex != 0) {
        iSubscribeAsked = 0;
        if (iOfferAfterSaving) {
            iOfferAfterSaving = 0;
            FinishAndClose();
            return;
        }
        iSubStep = 1;
        iQuery.iAnswerIndex = 0;
        PreferenceStep();
        return;
    }
    Subscribe();
}

// Trust bits saved by an earlier Unsubscribe are switched on again here; without any the user
// starts with KMakerVerified. Closing the note brings KCodeSubscribed, which leads to the trust
// slider.
void CTask_MapCorrections::Subscribe() {
    int32_t& subscription = Word(KWordSubscription);
    subscription |= KSubscribed;
    CGameSettings* settings = GetSettings();
    ApplyMask((settings ? settings->GetMapCorrectionMask() : 0) | SavedTrust(subscription));
    Ask(TParamsQueryGadget::KSingleContinue, Text("StrGetCorrectionsCongrats2"), Text("StrThanks"), KCodeSubscribed);
}

void CTask_MapCorrections::Preferences() {
    CGameSettings* settings = GetSettings();
    iPrefMask = settings ? settings->GetMapCorrectionMask() : 0;
    // A subscriber gets the trust slider, anyone else the offer to subscribe. iOfferAfterSaving is
    // cleared on both paths, so a refusal of this offer leads on to the other pages instead of
    // ending the flow.
    if (Word(KWordSubscription) & KSubscribed) {
        iSubStep = 0;
        iOfferAfterSaving = 0;
        OpenStep(KGadgetTrustSlider, nullptr, KStepPreferences);  // the slider takes no record
        return;
    }
    iOfferAfterSaving = 0;
    const int32_t asked = iSubscribeAsked;
    Ask(0, Text("StrInformAboutCorrections"), Text(asked ? "StrGetCorrectionsTitle" : "StrCorrectionPrefs"),
        KCodeOffer, Text("StrButtonSubscribe"), Text(asked ? "StrCancel" : "StrContinue"));
}

// Runs the preference pages one after another. Each case sets the sub-step for the next result
// before it opens its page and returns; a page that is not needed, or does not open where that is
// tested, falls through to the next case. The order of the cases and their iSubStep values must
// therefore stay in step.
void CTask_MapCorrections::PreferenceStep() {
    CGameSettings* settings = GetSettings();
    const int32_t mask = settings ? settings->GetMapCorrectionMask() : 0;
    switch (iSubStep) {
        case 0:
            iSubStep = 1;
            // The warning comes when any of the unverified kinds, 0x0E together, is in the mask
            // the slider left.
            if ((Word(KWordSubscription) & KSubscribed) && (mask & KUnverified)) {
                Ask(0, Text("StrWarnAboutNonVerifiedCorrections"), Text("StrCONFIRM"), KStepPreferences,
                    Text("StrAccept"), Text("StrBack"));
                return;
            }
            // No need for a warning counts as a warning accepted.
            iQuery.iAnswerIndex = 0;
            [[fallthrough]];
        case 1:
            // The second button of the warning goes back to the slider.
            if (iQuery.iAnswerIndex != 0) {
                Step(KStepPreferences);
                return;
            }
            // A flow begun in order to subscribe ends here and leaves out the pages that follow.
            if (iSubscribeAsked) {
                iSubscribeAsked = 0;
                FinishAndClose();
                return;
            }
            iSubStep = 2;
            // The note comes when the user wants maker-verified corrections but the server's types
            // lack them. Types of 0 bring no note.
            if ((Word(KWordSubscription) & KSubscribed) && (mask & KMakerVerified) && Store() &&
                !(Store()->GetServerCorrectionTypes() & KMakerVerified) && Store()->GetServerCorrectionTypes() != 0) {
                Ask(TParamsQueryGadget::KSingleContinue, Text("StrCorrectionsOnDevice"),
                    Text("StrTitleConnectToTarvish"), KStepPreferences);
                return;
            }
            [[fallthrough]];
        case 2:
            iSubStep = 3;
            // The sharing page may fail to open, and the task would then wait for a result that
            // does not come, so control falls through. With the services word at 0 a privacy text
            // is shown in its place.
            if (Word(KWordServices)) {
                if (OpenStep(KGadgetShare, nullptr, KStepPreferences)) return;
            } else {
                iQuery.SetWithText(TParamsQueryGadget::KSingleContinue, Text("StrPrivacyQuillnoteText1"),
                                   Text("StrPrefFixCompleteTitle"),
                                   Tptr(GetText(Text(IsFeatureEnabled(KFeatureConnectedServices) ||
                                                             IsFeatureEnabled(KFeatureLiveTraffic)
                                                         ? "StrPrivacyQuillnoteTextLive2"
                                                         : "StrPrivacyQuillnoteText2"))));
                OpenStep(KGadgetQuery, &iQuery, KStepPreferences);
                return;
            }
            [[fallthrough]];
        case 3:
            Word(KWordPrefsSeen) = 0;
            iSubStep = 4;
            if (!IsFeatureEnabled(KFeatureSimpleMainMenu)) {
                // Remembered before the page opens, because the next case shows its hint when the
                // button went from off to on in between.
                iReportWasOff = Word(KWordReportButton) == 0;
                if (OpenStep(KGadgetReportButton, nullptr, KStepPreferences)) return;
            }
            [[fallthrough]];
        case 4:
            iSubStep = 5;
            if (iReportWasOff && Word(KWordReportButton)) {
                iQuery.Set(TParamsQueryGadget::KSingleContinue, Text("StrQuickMenuInfo"), Text("StrPLEASENOTE"),
                           nullptr, nullptr);
                iQuery.SetAnimation(462, 2, 1, 0);
                OpenStep(KGadgetQuery, &iQuery, KStepPreferences);
                return;
            }
            [[fallthrough]];
        default:
            // The pages are over; what they changed in the settings is scheduled for saving before
            // the task closes.
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
            CloseTask();
            return;
    }
}

// Sub-step 0 shows the subscription with its two buttons, 1 takes that choice and 2 the
// confirmation. iSubStep moves on before each question, since ChildResult passes it back in with
// the answer.
void CTask_MapCorrections::Unsubscribe(int32_t aSubStep) {
    switch (aSubStep) {
        case 0:
            iSubStep = 1;
            Ask(0, Text("StrGetCorrectionsCongrats2"), Text("StrGetCorrectionsTitle"), KCodeUnsubscribe,
                Text("StrContinue"), Text("StrButtonUnsubscribe"));
            return;
        case 1:
            // Keeping the subscription leads to the trust slider, and iSubscribeAsked ends the
            // flow after it.
            if (iQuery.iAnswerIndex == 0) {
                iSubscribeAsked = 1;
                Step(KStepPreferences);
                return;
            }
            iSubStep = 2;
            Ask(0, Text("StrConfirmUnsubscribe"), Text("StrCONFIRM"), KCodeUnsubscribe);
            return;
        default: {
            if (iQuery.iAnswerIndex == 0) {
                int32_t& subscription = Word(KWordSubscription);
                CGameSettings* settings = GetSettings();
                const int32_t mask = settings ? settings->GetMapCorrectionMask() : 0;
                // Moves the trust bits from the mask into the word's upper half, where SavedTrust
                // finds them on the next subscription. With word 0x03 and mask 0x87 the word
                // becomes 0x00070001 and the mask 0x80, so own corrections stay on. The & 0xFF
                // drops bits saved before, which would otherwise mix with the new ones.
                subscription = (subscription & 0xFF & ~KSubscribed) | ((mask & KOthersMask) << 16);
                ApplyMask(mask & ~KOthersMask);
                if (iEnvironment) iEnvironment->ScheduleSettingsSave(0);
                FlashTextById(Text("StrMsgUnsubscribed"), KFlash);
            }
            CloseTask();
            return;
        }
    }
}

// ---- the factory ----------------------------------------------------------------------------------------------

namespace {
// Gives each class a plain function that creates it, so that one template serves both
// registrations.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }
}  // namespace

// Screens are opened by number, and BlockResult opens the block task in that way, so both classes
// have to be registered before a correction flow runs.
void AddMapCorrectionTaskClasses() {
    AddScreenClass(CTask_MapCorrections::KGadgetNumber, &New<CTask_MapCorrections>);
    AddScreenClass(CTask_MapCorrectionsVehicleConditional::KGadgetNumber, &New<CTask_MapCorrectionsVehicleConditional>);
}

// The menu's flows around navigate-to (the offer of the last destination
// after a route was cleared on suspend, the departure question), the
// trip-reporting set-up and the switch-map flow. Each step opens its screen
// with one of the menu's records and goes on from the answer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/TextUtil.h"
#include "routing/PlanningHandler.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MapLists.h"
#include "search/LocationLists.h"
#include "tracking/GpsTracker.h"

namespace {

// Step codes. DispatchFlows opens the screen of a step, and ResumeFlows is given the same code
// once that screen has been answered, so a step that opens a screen here usually has a case in
// both. The trip codes run from KTripPrefs (840000) to KTripDelete (840080), and LoadTripSetup
// tests for that range: a new trip step numbered outside it would work on a set-up that was never
// read.
enum : int32_t {
    KNavigateTo = 700004, KUseLastDestination = 700116, KDeparture = 777773, KPreview = 700013,
    KSwitchMap = 19508, KTripPrefs = 840000, KTripMenu = 840001, KTripLegal = 840002, KTripAskSetup = 840003,
    KTripPlateNote = 840010, KTripPlate = 840011, KTripUnits = 840020, KTripOdometerNote = 840030,
    KTripOdometer = 840031, KTripPurpose = 840040, KTripSummary = 840050, KTripAlready = 840060,
    KTripChange = 840061, KTripTurnOff = 840070, KTripDelete = 840080, KPlanningPrefs = 23552,
    KPlanningTutorial = 23554, KReplannerSettings = 23556, KLowCoverage = 23557, KTollPrefs = 23751,
    KFerryPrefs = 23760, KHovPrefs = 23761, KUnpavedPrefs = 23762, KAutoCloseSummary = 235520,
    KAddCurrentPosition = 760010, KDemoSwitch = 705513, KDemoSpeed = 706613
};
// Screen numbers for OpenGadget, separate from the step codes. One screen can serve several steps:
// KGadgetChoice shows the units, the purpose and the auto-close question, and the step code passed
// along with it tells the answers apart.
enum : int32_t {
    KGadgetQuery = 24, KGadgetInput = 35, KGadgetMaps = 12, KGadgetLegal = 121, KGadgetChoice = 225,
    KGadgetTripMenu = 276, KGadgetOdometer = 273, KGadgetPlanningPreference = 72
};
enum : int32_t {
    KFeatureTripReporting = 143, KFeatureDisableUpload = 179, KFeatureSimplePlanRoute = 233,
    KFeatureDepartureButton = 235, KFeatureClearRouteOnSuspend = 240, KFeatureOfferMostRecent = 241,
    KFeatureSimpleMainMenu = 231, KFeatureExitButtonsRedesigned = 246
};
constexpr int32_t KFileKindData = 36;
// In seconds, 4 * 3600, to match the elapsed time worked out in NavigateToShortcut.
constexpr int32_t KFourHours = 14400;
constexpr int32_t KTripItem = 250;
constexpr int32_t KTextOk = 6;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The seconds "pitstop.dat" in the data folder gives in place of the time
// since the route was cleared (a test and service aid): its first line as a
// decimal number; -1 without the file.
int64_t PitstopSeconds() {
    // At most 64 bytes are read into a zeroed buffer of 65, so the terminator written at line[n]
    // is in bounds even for a longer file. Parsing stops at the first character that is not part
    // of the number. A file without a number gives 0, which the caller takes as "just cleared",
    // while a negative number has the same effect as no file.
    Tbuf<512> path;
    CFileManager::GetDirectoryPath(KFileKindData, &path);
    path.Append(Tptr("pitstop.dat"));
    const TOsPath os(path);
    std::FILE* file = os.IsEmpty() ? nullptr : std::fopen(os.Get(), "rb");
    if (!file) return -1;
    char line[65] = {};
    const size_t n = std::fread(line, 1, 64, file);
    std::fclose(file);
    line[n] = 0;
    return std::strtoll(line, nullptr, 10);
}

}  // namespace

// ---- navigate-to's first questions -----------------------------------------------------------------------------

int32_t CMainMenuGadget::NavigateToShortcut() {
    // Returns 1 when it has opened a step of its own in place of the plain navigate-to screen, and
    // 0 when it has not. The flag is set just before KNavigateTo is dispatched again, so that the
    // second pass ends here instead of asking the same question in a loop.
    if (iFlows.iDepartureAsked) return 0;
    if (IsFeatureEnabled(KFeatureClearRouteOnSuspend) && IsFeatureEnabled(KFeatureOfferMostRecent) && iEnvironment &&
        iEnvironment->ClearedRouteState() == 1) {
        const int64_t when = iEnvironment->ClearedRouteTime();
        // A clear time of 0 means that no time is known; the huge value then keeps the offer from
        // being made. Now() is divided by 1000 to compare it with the stored seconds: cleared at
        // 1000000 and asked at 1010800 gives 10800, which is below 14400, so the last destination
        // is offered. At exactly 14400 it is not.
        int64_t elapsed = when == 0 ? 2147483647 : Now() / 1000 - when;
        const int64_t pitstop = PitstopSeconds();
        // The file's value replaces the computed one even when no clear time is known, so a file
        // holding 0 brings up the offer as long as the state is 1 and there is a recent
        // destination.
        if (pitstop >= 0) elapsed = pitstop;
        CGameSettings* settings = GetSettings();
        if (elapsed < KFourHours && settings && settings->iRecentDestinations.Count() > 0) {
            Dispatch(KUseLastDestination);
            return 1;
        }
    }
    if (IsFeatureEnabled(KFeatureSimplePlanRoute)) {
        if (IsFeatureEnabled(KFeatureDepartureButton)) {
            // With the departure button enabled the question is skipped and counts as asked;
            // otherwise the flag is set only when the KDeparture query is answered with yes.
            iFlows.iDepartureAsked = 1;
            Dispatch(KNavigateTo);
        } else {
            AskQuery(0, Text("StrAskDepartureCurrent"), -1, KDeparture);
        }
        return 1;
    }
    return 0;
}

// The stored set-up is read when the first trip-reporting step needs it.
void CMainMenuGadget::LoadTripSetup(int32_t aCode) {
    // Loads at most once while iTripLoaded stays set. Loading again in the middle of the dialogue
    // would read the stored set-up over the one being worked on. DispatchFlows and ResumeFlows
    // both call this first, so either may be the first to need it.
    if (aCode < KTripPrefs || aCode > KTripDelete || iFlows.iTripLoaded) return;
    iFlows.iTrip.Load();
    iFlows.iTripLoaded = 1;
}

// The planning chain's toll step and its last step.
void CMainMenuGadget::TollStep() { Dispatch(IsFeatureEnabled(80) ? KTollPrefs : KFerryPrefs); }

// Asks for a save before the last question opens, so the earlier route settings do not depend on
// that question being answered. Its own answer is saved separately in ResumeFlows.
void CMainMenuGadget::PlanningLastStep() {
    SaveWithin(45);
    Dispatch(KAutoCloseSummary);
}

// Returns 1 on the first match, and 0 for no match or an empty list.
int32_t CMainMenuGadget::OneOfModels(std::initializer_list<int32_t> aModels) const {
    for (int32_t model : aModels)
        if (DeviceModel() == model) return 1;
    return 0;
}

// ---- dispatch ---------------------------------------------------------------------------------------------------

int32_t CMainMenuGadget::DispatchFlows(int32_t aCommand) {
    // Returns 1 for each command handled here, even when no screen was opened. The records handed
    // to OpenGadget are members rather than locals because ResumeFlows reads the answers from them
    // after this call has ended.
    CGameSettings* settings = GetSettings();
    TTripReportingSetup& trip = iFlows.iTrip;
    LoadTripSetup(aCommand);
    // Builds the text with plate, unit and logging kind from either the stored fields or the
    // pending ones. Pending values are the answers given in the dialogue that Commit has not yet
    // taken over.
    const auto summary = [this, &trip](int32_t aFormat, int32_t aCommitted, Tdes& aOut) {
        const Tdes& plate = aCommitted ? trip.iPlate : trip.iPendingPlate;
        const int32_t miles = aCommitted ? trip.iMiles : trip.iPendingMiles;
        const int32_t continuous = aCommitted ? trip.iContinuous : trip.iPendingContinuous;
        FillText(Tptr(GetText(aFormat)),
                 {plate, Tptr(GetText(Text(miles ? "StrMILES" : "StrKILOMETERS"))),
                  Tptr(GetText(Text(continuous ? "StrTripReportingLoggingContinuous"
                                               : "StrTripReportingLoggingIncidental")))},
                 aOut);
    };
    // The button texts are written into iQuery after AskQuery has run, so they are the last values
    // set. aYes labels the button that ResumeFlows sees as a non-zero iAnswerAffirmative.
    const auto ask = [this](int32_t aFlags, const char* aMessage, const char* aTitle, int32_t aYes, int32_t aNo,
                            int32_t aCode) {
        AskQuery(aFlags, Text(aMessage), Text(aTitle), aCode);
        iQuery.iAffirmativeText = aYes;
        iQuery.iNegativeText = aNo;
        iQuery.iThirdText = -1;
    };
    switch (aCommand) {
        case KUseLastDestination: {
            TLocation* last = settings ? settings->iRecentDestinations.Get(0) : nullptr;
            // iQuery is shared by all the yes/no questions, so it is replaced by a fresh record to
            // drop the texts and buttons of the question before. If there is no last destination
            // the name stays empty, and ResumeFlows checks for the entry again before using it.
            iQuery = TParamsQueryGadget();
            Tbuf<256> name;
            if (last) name.Copy(last->iTitle);
            iQuery.SetWithText(0, Text("StrQueryUseAsDest"), -1, name);
            OpenGadget(KGadgetQuery, &iQuery, aCommand);
            return 1;
        }
        case KSwitchMap:
            // Fills the list the screen shows; SwitchToChosenMap later reads the choice from this
            // same record.
            PrepareSwitchMap(iFlows.iMaps, *this);
            OpenGadget(KGadgetMaps, &iFlows.iMaps, aCommand);
            return 1;
        // ---- trip reporting
        case KTripPrefs:
            // Without the feature the command still counts as handled and nothing opens.
            if (IsFeatureEnabled(KFeatureTripReporting)) Dispatch(KTripMenu);
            return 1;
        case KTripMenu:
            // Word 0 the page (0); the screen leaves its answer in the
            // record's result word (-4 until it does).
            iTripMenu.Reset();
            iTripMenu.iPage = 0;
            OpenGadget(KGadgetTripMenu, &iTripMenu, aCommand);
            return 1;
        case KTripLegal:
            iFlows.iLegalNotice[0] = 1;
            iFlows.iLegalNotice[1] = Text("StrTripReportingLegalNotice");
            OpenGadget(KGadgetLegal, iFlows.iLegalNotice, aCommand);
            return 1;
        case KTripPlateNote:
            ask(2, "StrTripReportingLicensePlate", "StrTripReportingLicenseHeading", KTextOk, -1, aCommand);
            return 1;
        case KTripPlate:
            iSecondInput.Reset(1);
            iSecondInput.iTitle.Copy(Tptr(GetText(Text("StrTripReportingLicenseTitle"))));
            {
                Tbuf<16> initial;
                // Only a completed set-up supplies the initial text. A plate typed earlier but
                // turned down at the summary is still pending and is not offered again.
                if (trip.iReady) initial.Copy(trip.iPlate);
                iSecondInput.SetInput(1, initial);
            }
            // Limits typing to what the stored plate can hold.
            iSecondInput.iMaxLength = trip.iPlate.MaxLength();
            iSecondInput.iBrowserFlags = 0x200;
            OpenGadget(KGadgetInput, &iSecondInput, aCommand);
            return 1;
        case KTripUnits: {
            iChoice.Reset();
            iChoice.iMessageText = Text("StrTripReportingUnitsTitle");
            iChoice.iSecondText = Text("StrTripReportingUnitsPrompt");
            // The order matters: ResumeFlows goes by the position, so kilometres must stay at 0
            // and miles at 1. A stored iMiles of 1 selects entry 1, and confirming it gives
            // chosen() == 1 and a pending value of 1 again.
            AddChoiceItem(iChoice, Text("StrKILOMETERS"), 0);
            AddChoiceItem(iChoice, Text("StrMILES"), 1);
            // Before the first set-up the choice follows the general setting: word 812 at 0 gives
            // miles, any other value kilometres.
            const int32_t miles = trip.iReady ? trip.iMiles : !SettingsWord(812);
            iChoice.iEntries[miles ? 1 : 0].iSelected = 1;
            OpenGadget(KGadgetChoice, &iChoice, aCommand);
            return 1;
        }
        case KTripOdometerNote:
            ask(2, "StrTripReportingOdometer", "StrTripReportingOdometerHeading", KTextOk, -1, aCommand);
            return 1;
        case KTripOdometer:
            iSmall.ResetOdometer();
            // The set-up dialogue's reading: only handed back, no cancel button.
            iSmall.iOdometer.iTitleText = Text("StrTripReportingOdometerTitle");
            iSmall.iOdometer.iReturnValue = 1;
            iSmall.iOdometer.iCancelButton = 0;
            OpenGadget(KGadgetOdometer, &iSmall.iOdometer, aCommand);
            return 1;
        case KTripPurpose:
            if (settings) settings->FindOrRemoveQuickMenuItem(KTripItem, 1);
            iChoice.Reset();
            iChoice.iMessageText = Text("StrTripReportingPurposeTitle");
            iChoice.iSecondText = Text("StrTripReportingPurposePrompt");
            // Continuous comes first here, so position 0 stands for the value 1, the reverse of
            // the units list. The selection below and the test in ResumeFlows both rely on this
            // order. Without a completed set-up nothing is preselected.
            AddChoiceItem(iChoice, Text("StrTripReportingPurposeContinuous"), 1);
            AddChoiceItem(iChoice, Text("StrTripReportingPurposeIncidental"), 0);
            if (trip.iReady) iChoice.iEntries[trip.iContinuous ? 0 : 1].iSelected = 1;
            OpenGadget(KGadgetChoice, &iChoice, aCommand);
            return 1;
        case KTripSummary:
        case KTripAlready: {
            // The two steps share their layout but not their source: KTripAlready shows the stored
            // set-up, KTripSummary the pending answers awaiting confirmation.
            const int32_t already = aCommand == KTripAlready;
            ask(2, already ? "StrTripReportingAlreadySettings" : "StrTripReportingSetupSettings",
                already ? "StrTripReportingAlreadySetupHeading" : "StrTripReportingSetupDoneHeading", 4, 5, aCommand);
            summary(Text(already ? "StrTripReportingAlreadySubStr" : "StrTripReportingSetupDoneSubStr"), already,
                    iSmall.iText);
            // iQuery keeps only a pointer into iSmall.iText, so that buffer must not be reused
            // while the question is open. The pointer is set after ask, which fills in the rest of
            // the record.
            iQuery.iText[0] = reinterpret_cast<const char*>(iSmall.iText.PtrZ());
            return 1;
        }
        case KTripChange:
            ask(2, "StrTripReportingChangePrompt", "StrTripReportingChangeSettings", 4, 5, aCommand);
            return 1;
        case KTripTurnOff:
            // Here the affirmative button keeps the settings and the negative one removes them.
            // Both turn the reporting off or lead towards it; neither means "cancel".
            ask(2, "StrTripReportingTurnOffPrompt", "StrTripReportingTurnOffHeading",
                Text("StrTripReportingKeepSettings"), Text("StrTripReportingRemoveSettings"), aCommand);
            return 1;
        case KTripDelete: ask(1, "StrTripReportingDeletePrompt", "StrTripReportingDeleteHeading", 4, 5, aCommand); return 1;
        // ---- route settings, the current position as a favourite, the demonstration
        case KPlanningPrefs:
            // The first visit leads to the tutorial, except on the listed models. Word 7 is set
            // before the dispatch, so the next visit goes on to the preferences.
            if (SettingsWord(7) == 0 && !OneOfModels({45, 50, 51, 69, 70})) {
                if (settings) (*settings)[7] = 1;
                Dispatch(KPlanningTutorial);
                return 1;
            }
            // Cleared before opening because ResumeFlows goes on with the chain only if it finds 0
            // here.
            iSmall.iSetter = 0;
            OpenGadget(KGadgetPlanningPreference, &iSmall.iSetter, aCommand);
            return 1;
        case KAutoCloseSummary:
            iChoice.Reset();
            iChoice.iMessageText = Text("StrTitleAutoCloseRouteSummary");
            iChoice.iSecondText = Text("StrPromptAutoCloseRouteSummary");
            AddChoiceItem(iChoice, Text("StrYes"), 1);
            AddChoiceItem(iChoice, Text("StrNo"), 0);
            // Yes is entry 0, so a non-zero word 792 selects entry 0 and a zero selects entry 1.
            // ResumeFlows stores 1 for entry 0, which keeps the two in step.
            iChoice.iEntries[SettingsWord(792) ? 0 : 1].iSelected = 1;
            OpenGadget(KGadgetChoice, &iChoice, aCommand);
            return 1;
        case KAddCurrentPosition: {
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            // Without a valid fix there is no position worth storing, so the step ends with a
            // message and adds no favourite.
            if (!tracker || !tracker->HasValidFix()) {
                FlashTextById(Text("StrErrPoorGpsLong"), 1502);
                Close();
                return 1;
            }
            TLocation here;
            tracker->GetCachedLocation(here);
            // A negative result from Add means the favourite was not stored. Missing settings end
            // in the same message, and only a successful add is followed by a save.
            if (!settings || settings->iFavourites.Add(here, 0) < 0) {
                FlashTextById(Text("StrTooManyFavourites"), 1502);
            } else {
                Tbuf<300> message;
                FillText(Tptr(GetText(Text("StrFmtAdded"))), {here.iTitle}, message);
                ShowFlashMessage(message.PtrZ(), 2000);
                SaveNow();
            }
            Close();
            return 1;
        }
        case KDemoSwitch: {
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            if (IsRoutePresent() && tracker) {
                // With mode 0 the speed is asked first, and the demonstration starts when
                // KDemoSpeed returns. In any other mode the command is sent at once and the menu
                // closes. Without a route or a tracker it only closes.
                if (tracker->DemoMode() == 0) {
                    Dispatch(KDemoSpeed);
                    return 1;
                }
                tracker->DemoCommand(4);
            }
            Close();
            return 1;
        }
        default: return DispatchOnline(aCommand);
    }
}

// ---- returns ----------------------------------------------------------------------------------------------------

int32_t CMainMenuGadget::ResumeFlows(int32_t aCode) {
    // Goes on from the answer to the step aCode. The answer lies in the record that step was
    // opened with, so it has to be read before the next Dispatch fills the record again.
    CGameSettings* settings = GetSettings();
    TTripReportingSetup& trip = iFlows.iTrip;
    LoadTripSetup(aCode);
    // Copied up front, but it means something only for steps that opened a query; the other cases
    // look at their own record.
    const int32_t yes = iQuery.iAnswerAffirmative;
    // Gives the position of the first selected entry, not the value passed to AddChoiceItem, and
    // -1 when none is selected.
    const auto chosen = [this] {
        for (int32_t i = 0; i < iChoice.iCount; ++i)
            if (iChoice.iEntries[i].iSelected) return i;
        return -1;
    };
    // KTripAskSetup has no case in DispatchFlows, so the question is opened from here, both after
    // the legal notice and when the summary is turned down.
    const auto askSetup = [this] {
        AskQuery(2, Text("StrSetupTripReporting"), Text("StrSetupTripReportingHeading"), KTripAskSetup);
        iQuery.iAffirmativeText = 4;
        iQuery.iNegativeText = 5;
        iQuery.iThirdText = -1;
    };
    switch (aCode) {
        case KUseLastDestination:
            if (yes && settings && settings->iRecentDestinations.Get(0)) {
                // Makes the record look like a navigate-to screen that was answered with the last
                // destination, so ReturnFromNavigateTo can take it from there. iCancelled is set
                // after Reset so that the reset cannot undo it.
                iNavigateTo.Reset();
                iNavigateTo.iLocation = *settings->iRecentDestinations.Get(0);
                iNavigateTo.iCancelled = 0;
                ReturnFromNavigateTo();
            } else {
                // Moving the state on from 1 keeps NavigateToShortcut from making the same offer
                // again when KNavigateTo is dispatched next.
                if (iEnvironment && IsFeatureEnabled(KFeatureClearRouteOnSuspend))
                    iEnvironment->SetClearedRouteState(2);
                Dispatch(KNavigateTo);
            }
            return 1;
        case KDeparture:
            if (!yes) {
                Dispatch(KPreview);
                return 1;
            }
            // The plan navigate-to starts departs from the vehicle's position.
            iFlows.iDepartureAsked = 1;
            // The flag has to be set before this, or NavigateToShortcut could ask for the
            // departure once more.
            Dispatch(KNavigateTo);
            return 1;
        case KSwitchMap: {
            if (!iEnvironment) return 1;
            // The two words are cleared only if the switch returns 0 and the feature is on; in
            // other cases they keep their values.
            if (SwitchToChosenMap(iFlows.iMaps, *this, *iEnvironment) == 0 && settings &&
                IsFeatureEnabled(KFeatureDisableUpload)) {
                (*settings)[333] = 0;
                (*settings)[38937] = 0;
            }
            return 1;
        }
        // ---- trip reporting
        case KTripMenu:
            // Entry 0 starts the set-up, or shows the existing one if it is complete, and 23
            // closes the menu. Any other value, including the initial -4, opens nothing.
            if (iTripMenu.iLastActivated == 0) Dispatch(trip.iReady ? KTripAlready : KTripLegal);
            else if (iTripMenu.iLastActivated == 23) Close();
            return 1;
        case KTripLegal: askSetup(); return 1;
        case KTripAskSetup:
            // The second button declines the set-up.
            Dispatch(!yes ? KTripMenu : KTripPlateNote);
            return 1;
        case KTripPlateNote: Dispatch(KTripPlate); return 1;
        case KTripPlate:
            // Cancelling leaves the pending plate as it was and goes back to the trip menu.
            if (iSecondInput.iCancelled) {
                Dispatch(KTripMenu);
                return 1;
            }
            trip.iPendingPlate.Copy(iSecondInput.iText);
            Dispatch(KTripUnits);
            return 1;
        case KTripUnits:
            // Only position 0 gives kilometres; miles is also the result when chosen() finds
            // nothing and returns -1.
            trip.iPendingMiles = chosen() == 0 ? 0 : 1;
            Dispatch(KTripPurpose);
            return 1;
        case KTripOdometerNote: Dispatch(KTripOdometer); return 1;
        case KTripPurpose:
            // Position 0 is continuous. With nothing selected chosen() returns -1, which counts as
            // incidental.
            if (chosen() == 0) {
                trip.iPendingContinuous = 1;
                FlashTextById(Text("StrTripReportingContinuousEnabled"), 1500);
            } else {
                trip.iPendingContinuous = 0;
                FlashTextById(Text("StrTripReportingIncidentalEnabled"), 1500);
            }
            Dispatch(KTripSummary);
            return 1;
        case KTripSummary:
            if (yes) {
                // Up to this point the answers are only pending, so leaving the dialogue earlier
                // keeps the stored set-up. Commit comes before Save so that the new values are the
                // ones written.
                trip.Commit();
                trip.Save();
                Dispatch(KTripMenu);
            } else {
                askSetup();
            }
            return 1;
        case KTripAlready: Dispatch(yes ? KTripChange : KTripMenu); return 1;
        // Yes leads to turning the reporting off, no runs through the set-up again from the legal
        // notice.
        case KTripChange: Dispatch(yes ? KTripTurnOff : KTripLegal); return 1;
        case KTripTurnOff:
            if (settings) settings->FindOrRemoveQuickMenuItem(KTripItem, 0);
            // Yes means "keep the settings", as the buttons were labelled: SwitchOff gets 0 here
            // and 1 once the deletion is confirmed. No changes nothing in the set-up yet but asks
            // about deleting first.
            if (yes) {
                trip.SwitchOff(0);
                trip.Save();
                Dispatch(KTripMenu);
            } else {
                Dispatch(KTripDelete);
            }
            return 1;
        case KTripDelete:
            if (yes) {
                trip.SwitchOff(1);
                trip.Save();
                Dispatch(KTripLegal);
            } else {
                Dispatch(KTripMenu);
            }
            return 1;
        // ---- the route settings one after another
        case KPlanningPrefs:
            if (iSmall.iSetter) return 1;
            // Start of the chain: replanner, toll, ferry, HOV, unpaved, then auto-close, with
            // feature 151 needed to get beyond the toll or ferry step. For example, with 12 and 81
            // off but 151 and 80 on it runs from toll to HOV to unpaved to auto-close.
            if (IsFeatureEnabled(12)) Dispatch(KReplannerSettings);
            else if (IsFeatureEnabled(151)) TollStep();
            else PlanningLastStep();
            return 1;
        case KReplannerSettings:
            // With feature 151 off the chain does not reach PlanningLastStep, so its save is made
            // here.
            if (!IsFeatureEnabled(151)) SaveNow();
            // No map here carries low-coverage data: the step is left out.
            TollStep();
            return 1;
        case KLowCoverage:
            if (IsFeatureEnabled(151)) TollStep();
            else PlanningLastStep();
            return 1;
        case KTollPrefs:
            if (IsFeatureEnabled(151) && IsFeatureEnabled(80)) {
                // Feature 81 decides whether the ferry step follows the toll step. When feature 80
                // is off, TollStep has already gone straight to the ferry step.
                Dispatch(IsFeatureEnabled(81) ? KFerryPrefs : KHovPrefs);
            } else {
                SaveNow();
            }
            return 1;
        case KFerryPrefs:
            if (IsFeatureEnabled(151)) Dispatch(KHovPrefs);
            return 1;
        case KHovPrefs:
            if (IsFeatureEnabled(151)) Dispatch(KUnpavedPrefs);
            return 1;
        case KUnpavedPrefs:
            if (IsFeatureEnabled(151)) PlanningLastStep();
            return 1;
        case KAutoCloseSummary:
            // Closed with the second button: word 792 keeps its value and nothing is saved.
            if (iChoice.iClosedWithSecond) return 1;
            if (settings) (*settings)[792] = iChoice.iEntries[0].iSelected ? 1 : 0;
            SaveNow();
            return 1;
        case KDemoSpeed: {
            CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
            // The route and the tracker are checked again, as they were in KDemoSwitch, since the
            // speed screen was open in between. A non-zero iSetter starts nothing, and the menu
            // closes either way.
            if (iSmall.iSetter == 0 && IsRoutePresent() && tracker) {
                FlashTextById(Text("StrMsgBuildingDemo"), 1500);
                tracker->DemoCommand(3);
            }
            Close();
            return 1;
        }
        default: return ResumeOnline(aCode);
    }
}

// The safety-warning set-up that follows the driving safety lock: the lock's
// explanation or the legal notice, the safety preferences, the quick-menu
// hint, the school-zone, speeding and speed-limit warning sounds (each chosen
// in the sound browser and confirmed), the speed limit, the driving-lane
// warning and the schematic settings; and the schematic (map switched off)
// mode with its speed. Each step's return decides the next; a step whose
// condition does not hold hands on to the one after it.
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "tracking/GpsTracker.h"

namespace {

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// These numbers choose the screen in OpenGadget; the command travels separately as its last
// argument and comes back to ResumeSafetyChain as the return code.
enum : int32_t {
    KGadgetQuery = 24, KGadgetInput = 35, KGadgetSchematic = 54, KGadgetSoundBrowser = 59, KGadgetLegal = 121,
    KGadgetLaneWarning = 237
};
// Indices into the settings. A sound word is paired with a text one place further on, so sound
// 38157 has its text at 38158 and sound 38289 at 38290.
enum : int32_t {
    KWordLegal = 8, KWordMapOff = 657, KWordSafetyLock = 658, KWordSchematicSpeed = 798, KWordSchematic = 799,
    KWordSafetyVisited = 38150, KWordSchoolWarnings = 38152, KWordDrivingBreak = 38153, KWordSchoolSound = 38157,
    KWordSpeedingWarning = 38288, KWordSpeedingSound = 38289, KWordLimitWarning = 38420, KWordLimit = 38421,
    KWordLimitSound = 38422
};
// The settings text that goes with each sound word.
constexpr int32_t KSoundText = 1;
constexpr int32_t KQuickMenuDrivingBreak = 180;
// The school-zone categories.
constexpr int32_t KSchoolCategories[] = {7339, 7377, 7372};

// The points where ContinueSafetyChain can be entered. Their order is the order of the warnings,
// because entering at one step also tries those below it.
enum TChainStep : int32_t { EStepA, EStepB, EStepE, EStepF, EStepEnd };

}  // namespace

// ---- the safety-warning chain -------------------------------------------------------------------------------

void CMainMenuGadget::ContinueSafetyChain(int32_t aStep) {
    CGameSettings* settings = GetSettings();
    // A case whose condition fails falls through to the next one, so the case order must stay as
    // it is. Entered at EStepB with school warnings off and speeding warnings on, the switch
    // dispatches 7425530.
    switch (aStep) {
        case EStepA:
            // The hint needs the offer flag, the driving-break setting, more than one quick-menu
            // item and item 180 among them. If one of these is missing, the school warnings are
            // tried at once.
            if (iFlows.iQuickMenuOffer && SettingsWord(KWordDrivingBreak) && settings &&
                settings->HasSeveralQuickMenuItems() && settings->HasQuickMenuItem(KQuickMenuDrivingBreak)) {
                // Cleared before the dispatch, so another pass through the chain does not show the
                // hint again unless the offer is set anew.
                iFlows.iQuickMenuOffer = 0;
                Dispatch(7425527);
                return;
            }
            [[fallthrough]];
        case EStepB:
            if (SettingsWord(KWordSchoolWarnings)) {
                Dispatch(7425528);
                return;
            }
            [[fallthrough]];
        case EStepE:
            if (SettingsWord(KWordSpeedingWarning)) {
                Dispatch(7425530);
                return;
            }
            [[fallthrough]];
        case EStepF:
            if (SettingsWord(KWordLimitWarning)) {
                Dispatch(7425532);
                return;
            }
            [[fallthrough]];
        // With no warning left to set up the chain goes to 7425535, whose return leads on to the
        // schematic settings at 7425537.
        default: Dispatch(7425535); return;
    }
}

// Fills iWarningSound from the stored sound and opens the browser on it. The three warnings share
// this one record, which ResumeSafetyChain and StoreWarningSound read afterwards, so it has to be
// a member and not a local.
void CMainMenuGadget::OpenWarningSound(int32_t aSoundWord, const char* aTitle, int32_t aCode) {
    CGameSettings* settings = GetSettings();
    TParamsSoundBrowser& browser = iWarningSound;
    // Starting from a fresh record keeps the file and the cancelled state of the previous
    // warning's browser out of this one.
    browser = TParamsSoundBrowser();
    browser.iSound = SettingsWord(aSoundWord);
    if (settings && settings->Text(aSoundWord + KSoundText)) browser.iFile.Copy(*settings->Text(aSoundWord + KSoundText));
    browser.iMessage = Text(aTitle);
    browser.iHasCurrent = 1;
    browser.iWithBuiltIn = 1;
    browser.iPlayOnChoice = 1;
    browser.iActive = 1;
    OpenGadget(KGadgetSoundBrowser, &browser, aCode);
}

// Writes the browser's choice to the settings. It is called only after a yes to the confirmation
// question, so a cancelled or refused choice leaves the stored sound alone.
void CMainMenuGadget::StoreWarningSound(int32_t aSoundWord) {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    (*settings)[aSoundWord] = iWarningSound.iSound;
    // The text is emptied for every choice and filled again only for sound -1. Without that,
    // changing from a file to another sound would leave the old path behind.
    if (Tdes* text = settings->Text(aSoundWord + KSoundText)) {
        // A file of the user's own: its path goes with it.
        text->SetLength(0);
        if (iWarningSound.iSound == -1) text->Copy(iWarningSound.iFile);
    }
}

// Switches the warning of one category on or off, saves, and passes the change to the tracker. An
// id that the open map's categories do not hold does nothing.
void CMainMenuGadget::SetPoiWarning(int32_t aCategoryId, int32_t aOn, int32_t aSound, const Tdes& aSoundText) {
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    const int32_t index = categories ? categories->FindById(aCategoryId) : -1;
    if (index < 0) return;
    const TPoiCategory& entry = categories->Entry(index);
    // Read before the change below, since entry refers to the category being changed and the
    // tracker call at the end needs the earlier state.
    const int32_t stored = entry.iWarnFlag;
    if (aOn) {
        // The distance unit follows the user's units: 0 for metric, 1 for yards. The same value
        // goes into PoiWarningDistance, so distance and unit agree.
        const int32_t yards = IsMetric() ? 0 : 1;
        // The warning value of the category is carried over unchanged. The argument before the
        // text is 2 for an empty sound text and 5 when there is a path.
        categories->SetWarning(index, 1, PoiWarningDistance(entry, yards), yards, entry.iWarnValue, aSound,
                               entry.iWarnFlag, aSoundText.Length() == 0 ? 2 : 5, aSoundText);
    } else {
        categories->SwitchWarningOff(index);
    }
    // iEnvironment needs no test here: an index of 0 or more can only come from categories that
    // were reached through it.
    iEnvironment->ScheduleSettingsSave(1);
    // If the flag already equalled the new state the tracker is given this category's id,
    // otherwise -1. Switching on a category stored as 1 passes its id; one stored as 0 passes -1.
    if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->ConfigurePoiWarner(aOn == stored ? aCategoryId : -1);
}

// Opens the screen of one step and hands the command over as the return code, so the same number
// arrives in ResumeSafetyChain. The result is 1 for a command handled here; others go to NoStep.
int32_t CMainMenuGadget::DispatchSafetyChain(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    switch (aCommand) {
        // Both numbers ask the same question but return differently: 7425522 goes straight to the
        // schematic settings, 7425525 into the chain of warnings. The legal notice below has the
        // same pair, 7425523 and 7425526.
        case 7425522:
        case 7425525:
            // A device that has a dock explains the lock with it.
            AskQuery(2, Text(Services().DockState() >= 0 ? "StrSafetyExplain" : "StrSafetyExplainWithoutDock"),
                     Text("StrSafetyEnabled"), aCommand);
            return 1;
        case 7425523:
        case 7425526:
            if (settings) (*settings)[KWordLegal] = 0;
            OpenGadget(KGadgetLegal, nullptr, aCommand);
            return 1;
        case 7425527:
            AskQuery(2, Text("StrQuickMenuDrivingBreak"), Text("StrPLEASENOTE"), aCommand);
            // Has to follow AskQuery, which replaces the whole iQuery record and would wipe an
            // animation set earlier.
            iQuery.SetAnimation(462, 2, 1, 0);
            return 1;
        case 7425528: OpenWarningSound(KWordSchoolSound, "StrTitleChurchSchoolSound", aCommand); return 1;
        case 7425530: OpenWarningSound(KWordSpeedingSound, "StrTitleSetSpeedingSound", aCommand); return 1;
        case 7425533: OpenWarningSound(KWordLimitSound, "StrTitleSetSpeedExceededSound", aCommand); return 1;
        // One question serves all three sounds and quotes the chosen text from iWarningSound. Only
        // the command tells ResumeSafetyChain which sound the answer belongs to.
        case 7425529:
        case 7425531:
        case 7425534:
            iQuery = TParamsQueryGadget();
            iQuery.SetWithText(0, Text("StrQueryWarnSoundSelection"), -1, iWarningSound.iChosenText);
            OpenGadget(KGadgetQuery, &iQuery, aCommand);
            return 1;
        case 7425532: {
            const int32_t metric = IsMetric();
            // Range and fallback are in the user's unit: 30 to 200 with 80 for km/h, 20 to 100
            // with 55 for mph.
            const int32_t minimum = metric ? 30 : 20, maximum = metric ? 200 : 100, fallback = metric ? 80 : 55;
            // The setting is kept in km/h and converted for the input. A value outside the range
            // is replaced, not clipped: 250 in metric units starts the field at 80, not at 200.
            int32_t value = KmhToUserSpeed(SettingsWord(KWordLimit), metric);
            if (value < minimum || value > maximum) value = fallback;
            iInput.Reset(1);
            iInput.iTitle.Copy(Tptr(GetText(Text("StrTitleSetSpeedExceeded"))));
            iInput.iHint.Copy(Tptr(GetText(Text(metric ? "StrPostfixKMH" : "StrPostfixMPH"))));
            iInput.SetNumberInput(minimum, maximum, value);
            iInput.iMaxLength = 3;
            OpenGadget(KGadgetInput, &iInput, aCommand);
            return 1;
        }
        case 7425537:
            // Remembered before the screen can change it, because SchematicSpeedEntered puts this
            // mode back when no speed is given.
            iFlows.iSavedSchematic = SettingsWord(KWordSchematic);
            OpenGadget(KGadgetSchematic, nullptr, aCommand);
            return 1;
        default: return NoStep(aCommand);
    }
}

// Takes the code of the screen that has just closed, reads the answer from the shared records and
// dispatches the next step. It returns 0 for a code outside the chain, so the caller can tell that
// nothing was done.
int32_t CMainMenuGadget::ResumeSafetyChain(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    // Both answers are read on each call, but only the one from the screen belonging to aCode is
    // current; the other may date from an earlier step.
    const int32_t yes = iQuery.iAnswerAffirmative;
    const int32_t browsed = !iWarningSound.iCancelled;
    switch (aCode) {
        case 7425521: Dispatch(SettingsWord(KWordSafetyLock) ? 7425522 : 7425523); return 1;
        case 7425522:
        case 7425523: Dispatch(7425537); return 1;
        case 7425525:
        case 7425526: ContinueSafetyChain(EStepA); return 1;
        case 7425524:
            // The lock is explained on the first visit and again whenever it differs from the
            // value saved earlier. Otherwise the chain starts without an explanation.
            if (!SettingsWord(KWordSafetyVisited) || SettingsWord(KWordSafetyLock) != iFlows.iSavedSafetyLock) {
                if (settings) (*settings)[KWordSafetyVisited] = 1;
                Dispatch(SettingsWord(KWordSafetyLock) ? 7425525 : 7425526);
            } else {
                ContinueSafetyChain(EStepA);
            }
            return 1;
        // Goes on after the hint, at the school warnings, so the hint's own condition is not
        // tested again.
        case 7425527: ContinueSafetyChain(EStepB); return 1;
        case 7425528:
            // Leaving the browser without a choice keeps the stored school sound and moves on to
            // the speeding warning.
            if (browsed) Dispatch(7425529);
            else ContinueSafetyChain(EStepE);
            return 1;
        case 7425529: {
            // A no opens the browser again. OpenWarningSound rebuilds the record from the
            // settings, so it starts from the stored sound and not from the refused one.
            if (!yes) {
                Dispatch(7425528);
                return 1;
            }
            // Takes the opposite of the current switch, so the comparison after the store holds
            // and the categories receive the new sound although the switch itself is unchanged.
            // With the switch at 1 this is 0, and 1 differs from 0.
            iFlows.iSavedSchoolWarnings = SettingsWord(KWordSchoolWarnings) ? 0 : 1;
            // Must come before the loop, which reads the sound and its text back from the
            // settings.
            StoreWarningSound(KWordSchoolSound);
            if (SettingsWord(KWordSchoolWarnings) != iFlows.iSavedSchoolWarnings) {
                const Tdes* text = settings ? settings->Text(KWordSchoolSound + KSoundText) : nullptr;
                // Stands in when there is no stored text, since SetPoiWarning takes a reference
                // and cannot be given null.
                const Tbuf<4> none;
                for (int32_t category : KSchoolCategories)
                    SetPoiWarning(category, SettingsWord(KWordSchoolWarnings), SettingsWord(KWordSchoolSound),
                                  text ? *text : none);
                // A user category made from a file named "school" gets the same warning as the
                // built-in ones. The index stays -1 unless the sets find such a category.
                int32_t school = -1;
                CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
                if (sets && sets->FindUserCategoryForFile(Tbuf<8>("school"), school) && school >= 0)
                    SetPoiWarning(school, SettingsWord(KWordSchoolWarnings), SettingsWord(KWordSchoolSound),
                                  text ? *text : none);
            }
            ContinueSafetyChain(EStepE);
            return 1;
        }
        case 7425530:
            if (browsed) Dispatch(7425531);
            else ContinueSafetyChain(EStepF);
            return 1;
        case 7425531:
            if (!yes) {
                Dispatch(7425530);
                return 1;
            }
            StoreWarningSound(KWordSpeedingSound);
            ContinueSafetyChain(EStepF);
            return 1;
        case 7425532:
            // Cancelling the limit also skips its sound and leaves the stored limit as it was.
            if (iInput.iCancelled) {
                Dispatch(7425535);
                return 1;
            }
            // Converted back to km/h, the unit the setting is kept in whatever the user's units
            // are.
            if (settings) (*settings)[KWordLimit] = UserSpeedToKmh(iInput.iText.ToInt(), IsMetric());
            Dispatch(7425533);
            return 1;
        case 7425533: Dispatch(browsed ? 7425534 : 7425535); return 1;
        case 7425534:
            if (!yes) {
                Dispatch(7425533);
                return 1;
            }
            StoreWarningSound(KWordLimitSound);
            Dispatch(7425535);
            return 1;
        // Every path through the warnings ends here and goes on to the schematic settings.
        case 7425535: Dispatch(7425537); return 1;
        case 7425536: Close(); return 1;
        case 7425537: SchematicEnd(); return 1;
        default: return 0;
    }
}

// ---- the schematic mode ---------------------------------------------------------------------------------------

int32_t CMainMenuGadget::SchematicEnd() {
    CGameSettings* settings = GetSettings();
    if (!settings) return 1;
    // The sign of the speed tells whether it is in use: 60 is active, -60 is the same speed kept
    // for later. A reference is taken so that the cases below change the setting itself.
    int32_t& speed = (*settings)[KWordSchematicSpeed];
    switch (SettingsWord(KWordSchematic)) {
        case 0:
            (*settings)[KWordMapOff] = 0;
            // Turning the mode off keeps the number, so it can be offered again. A speed of 0
            // stays 0.
            if (speed > 0) speed = -speed;
            break;
        case 1:
            if (speed < 0) speed = -speed;
            SetPage(iCurrentPage);
            // Mode 1 needs a speed, so command 19504 asks for it; DispatchSettings passes that on
            // to AskSchematicSpeed.
            Dispatch(19504);
            break;
        case 2: (*settings)[KWordMapOff] = 1; break;
        default: break;
    }
    return 1;
}

void CMainMenuGadget::AskSchematicSpeed() {
    const int32_t metric = IsMetric();
    const int32_t speed = SettingsWord(KWordSchematicSpeed);
    iInput.Reset(1);
    iInput.iTitle.Copy(Tptr(GetText(Text("StrSetSafetySpeed"))));
    iInput.iHint.Copy(Tptr(GetText(Text(metric ? "StrPostfixKMH" : "StrPostfixMPH"))));
    // The limits of 10 and 500 km/h are converted to the user's unit. The current speed is offered
    // by its size alone, so a resting -60 appears as 60 in metric units.
    iInput.SetNumberInput(KmhToUserSpeed(10, metric), KmhToUserSpeed(500, metric),
                          KmhToUserSpeed(speed < 0 ? -speed : speed, metric));
    iInput.iMaxLength = 3;
    // The code 19504 brings the answer through ResumeSettings to SchematicSpeedEntered.
    OpenGadget(KGadgetInput, &iInput, 19504);
}

// Works as a way back when the map is switched off by mode 2: it clears both settings and closes
// the menu. In any other state it opens the schematic screen, whose return goes to SchematicEnd.
int32_t CMainMenuGadget::SchematicCommand() {
    CGameSettings* settings = GetSettings();
    if (settings && SettingsWord(KWordMapOff) && SettingsWord(KWordSchematic) == 2) {
        (*settings)[KWordMapOff] = 0;
        (*settings)[KWordSchematic] = 0;
        Close();
        return 1;
    }
    iFlows.iSavedSchematic = SettingsWord(KWordSchematic);
    OpenGadget(KGadgetSchematic, nullptr, 19543);
    return 1;
}

int32_t CMainMenuGadget::SchematicSpeedEntered() {
    CGameSettings* settings = GetSettings();
    if (!settings) return 1;
    int32_t& speed = (*settings)[KWordSchematicSpeed];
    // A cancelled input counts as 0 and so takes the same path as a number below 1.
    const int32_t value = iInput.iCancelled ? 0 : iInput.iText.ToInt();
    if (value < 1) {
        // Kept but inactive, and the setting as it was.
        if (speed > 0) speed = -speed;
        (*settings)[KWordSchematic] = iFlows.iSavedSchematic;
        // The message follows the mode that was put back: one text for 0, another for 2. With mode
        // 1 nothing is shown.
        if (iFlows.iSavedSchematic == 0) FlashTextById(Text("StrMsgNoSchematicSpeed"), 2500);
        else if (iFlows.iSavedSchematic == 2) FlashTextById(Text("StrMsgNoMapShown"), 2500);
        return 1;
    }
    (*settings)[KWordMapOff] = 0;
    // A speed of at least 1 replaces a resting negative one and so makes it active.
    speed = UserSpeedToKmh(value, IsMetric());
    Tbuf<16> number;
    number.Format("%d", value);
    Tbuf<256> message;
    // The message repeats the number as typed, in the user's unit, and not the converted km/h
    // value.
    FillText(Tptr(GetText(Text(IsMetric() ? "StrFmtMsgSchematicSpeedKph" : "StrFmtMsgSchematicSpeedMph"))), {number},
             message);
    ShowFlashMessage(message.PtrZ(), 2500);
    return 1;
}

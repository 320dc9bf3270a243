/*
 * Builds the settings screens on which the user marks one option in a short list and applies it to
 * a stored setting or to a value the caller lent. Start sets the texts and button with
 * BeginOptions, adds rows that pair a text with a value, marks the row for the current state and
 * ends with Prepare. ApplyOption then receives a row number, checks it, stores what the row stands
 * for and normally closes the screen. Screens for a single settings word share CWordOptionScreen
 * and differ by a constant table. Some choices also act at once on the layout, the power manager,
 * the radio transmitter or the map.
 */
#include <cstdint>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareParts.h"
#include "device/PDDevice.h"
#include "device/PowerManager.h"
#include "device/language/StringNames.h"
#include "foundation/text/TextUtil.h"
#include "foundation/time/WallClock.h"
#include "screens/preferences/OptionScreen.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/QueryDialog.h"

namespace {

// Numbers of interface texts, used directly where other texts are looked up by name. As a button
// they go to SetTitle, where -1 means that there is no button.
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextContinue = 6;
constexpr int32_t KTextBack = 10;
constexpr int32_t KTextNext = 11;
constexpr int32_t KFlashShort = 1500;
// A delay in minutes, the unit that SaveSettingsIn takes.
constexpr int32_t KSaveSoon = 15;

// Device features the screens consult.
enum : int32_t {
    // Feature numbers go to IsFeatureEnabled when a screen starts or applies, so the same screen
    // can offer other rows, texts or effects on another device.
    KFeaturePhotoViewer = 46,
    KFeaturePhoneFeatures = 67,
    KFeatureHideCompass = 159,
    KFeatureFrequentDestinations = 164,
    KFeaturePlanningPrefsUseNext = 174,
    KFeatureSimplePlanRoute = 233,
};

// Settings words.
enum : int32_t {
    // Each number selects a word of CGameSettings, so changing one makes its screen read and write
    // a different setting. The two coordinate texts are the exception in kind: they are reached
    // through settings->Text and not through Word.
    KWordLanguage = 2,
    KWordAutoAnswer = 49,
    KWordDeviceEdition = 73,
    KWordStartScreen = 358,
    KWordFlightMode = 390,
    KWordSafetyLock = 658,
    KWordMapFlat = 659,
    KWordNorthUp = 663,
    KWordLeftHanded = 675,
    KWordLockBits = 682,
    KWordBatterySaving = 687,
    KWordBacklight = 785,
    KWordTransmitterFrequency = 793,
    KWordTransmitterOn = 794,
    KWordMapOff = 799,
    KWordClockFormat = 805,
    KWordInstructionDetail = 807,
    KWordCoordinateFormat = 810,
    KWordCompass = 835,
    KWordCoordinateText1 = 855,
    KWordCoordinateText2 = 861,
    KWordKeyboardSize = 874,
    KWordKeyboardType = 875,
    KWordSpellingAid = 882,
    KWordTemperature = 38144,
    KWordBarometer = 38145,
    KWordLaneWarning = 38154,
    KWordFrequentStart = 39622,
};

// Stays null until SetSearchProviderPreference is called, and the search provider screen checks
// for that. Nothing here deletes the object, so whoever sets it must keep it alive while it is
// set, or set null again.
MSearchProviderPreference* gSearchProvider = nullptr;

// The check made before a row number indexes iValues or is stored. With an empty list no number
// passes: for a count of 0, index 0 already fails.
bool IsOption(int32_t aIndex, int32_t aCount) { return aIndex >= 0 && aIndex < aCount; }

}  // namespace

void SetSearchProviderPreference(MSearchProviderPreference* aPreference) { gSearchProvider = aPreference; }

// ---- the shared part --------------------------------------------------------------------------------------

COptionScreen::COptionScreen(CGameEnvironment* aEnvironment, const char* aClassName)
    : CGenericOptionsGadget(aEnvironment) {
    iClassName = aClassName;
}

int32_t COptionScreen::Text(const char* aName) { return StringNumberOfName(aName); }

// Gives -1 for a row that does not exist, so a caller may pass a number it has not checked.
int32_t COptionScreen::OptionValue(int32_t aIndex) const { return IsOption(aIndex, iRowCount) ? iValues[aIndex] : -1; }

// The way back from a stored value to its row. If two rows carry the same value the first one
// wins, and -1 tells the caller to choose a mark of its own.
int32_t COptionScreen::IndexOfValue(int32_t aValue) const {
    for (int32_t i = 0; i < iRowCount; ++i) {
        if (iValues[i] == aValue) return i;
    }
    return -1;
}

// Must come before the rows are added, because Reset starts the list afresh. A null prompt or
// explanation becomes text -1, which lets a screen fill in its own text numbers afterwards, as
// CLeftRightGadget does.
void COptionScreen::BeginOptions(const char* aPrompt, const char* aExplanation, int32_t aButton) {
    SetTitleColourScheme(0);
    SetMessageTextId(aPrompt ? Text(aPrompt) : -1);
    SetTitle(-1, aButton, 0);
    SetExtraButtons(-1, -1);
    Reset();
    SetOptionsMessage(aExplanation ? Text(aExplanation) : -1);
}

void COptionScreen::AddValueOption(const char* aName, int32_t aValue) {
    // iValues has room for KMaxRows entries; a row beyond that is dropped with its text, so values
    // and texts stay in step.
    if (iRowCount >= KMaxRows) return;
    // Stored before AddOption runs, while iRowCount is still the number of the row about to be
    // added.
    iValues[iRowCount] = aValue;
    AddOption(Text(aName));
}

// Sets the mark through the base class by name, so an overriding SelectOption does not run. It
// does not call Prepare; the caller has to do that afterwards. An empty list gets no mark whatever
// row is asked for.
void COptionScreen::MarkPlain(int32_t aIndex) {
    if (aIndex == KNoMark || iRowCount == 0) iSelected = KNoMark;
    else CGenericOptionsGadget::SelectOption(aIndex);
}

// Closes the sequence begun by BeginOptions. Unlike MarkPlain it marks through the screen's own
// SelectOption, so a screen that writes a setting or lays itself out on marking already does so
// while it starts.
void COptionScreen::EndOptions(int32_t aIndex) {
    if (aIndex == KNoMark || iRowCount == 0) iSelected = KNoMark;
    else SelectOption(aIndex);
    Prepare();
}

// Returns a reference, so callers use it for reading and writing alike. Without settings all words
// share the single iScratch, which is set to 0 on each call: reads give 0 and a written value is
// gone at the next call. Callers therefore need no null check of their own.
int32_t& COptionScreen::Word(int32_t aWord) {
    CGameSettings* settings = GetSettings();
    if (!settings) {
        iScratch = 0;
        return iScratch;
    }
    return (*settings)[aWord];
}

void COptionScreen::SaveSettingsIn(int32_t aMinutes) {
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(aMinutes);
}

// Here the parameter pointer carries a text number and not an address. A pointer value of 11 gives
// KTextNext, while null, zero or a negative number gives KTextFinished. A caller must never pass
// the address of a record to a screen that uses this.
int32_t COptionScreen::ButtonFromParameter(void* aParameter) {
    const int32_t text = int32_t(reinterpret_cast<intptr_t>(aParameter));
    return text > 0 ? text : KTextFinished;
}

// ---- the screens of one word ----------------------------------------------------------------------------

CWordOptionScreen::CWordOptionScreen(CGameEnvironment* aEnvironment, const TWordOptions& aOptions)
    : COptionScreen(aEnvironment, aOptions.iClassName), iOptions(aOptions) {}

// Fills the list from the table, then marks the row whose value equals the settings word. The
// parameter matters only if the table asks for KButtonFromParameter.
void CWordOptionScreen::Start(void* aParameters) {
    const int32_t button = iOptions.iButton == KButtonFromParameter ? ButtonFromParameter(aParameters) : iOptions.iButton;
    BeginOptions(iOptions.iPrompt, iOptions.iExplanation, button);
    for (const TWordOption& option : iOptions.iOptions) {
        // A table may name fewer options than the array holds; the first entry without a name ends
        // the list.
        if (!option.iName) break;
        AddValueOption(option.iName, option.iValue);
    }
    // Needs the rows in place, since it searches them. For the keyboard size a word of 0 gives row
    // 1, because the row for 1 comes first. For the language rows with values 6 and 7, a word of 3
    // matches nothing and the fallback row 0 is marked.
    const int32_t mark = IndexOfValue(Word(iOptions.iWord));
    // Marked without the screens' own marking effects (previews, buttons).
    MarkPlain(mark >= 0 ? mark : iOptions.iFallbackMark);
    Prepare();
}

// Stores the row's value and not its number: row 0 of the keyboard size stores 1. A row that does
// not exist stores nothing, but the screen still closes. Overrides call this last because of that
// Close.
void CWordOptionScreen::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) Word(iOptions.iWord) = iValues[aIndex];
    Close();
}

namespace {
constexpr int32_t KFromParameter = CWordOptionScreen::KButtonFromParameter;
// In these tables the number after the settings word is the fallback mark, a row number and not a
// value. The pairs that follow give each row's text and the value it stores.
const TWordOptions KTemperature = {"CSetTempUnits", "StrPromptTemperature", "StrExplainTemperature", KTextNext,
                                   KWordTemperature, 0, {{"StrUnitsCelcius", 0}, {"StrUnitsFahrenheit", 1}}};
const TWordOptions KBarometer = {"CSetBarometerUnits", "StrPromptBarometer", "StrExplainBarometer", KTextFinished,
                                 KWordBarometer, 0,
                                 {{"StrUnitsMilliBar", 0}, {"StrUnitsPascal", 1}, {"StrUnitsMercury", 2}}};
const TWordOptions KClockFormat = {"CSetClockType", "StrClockDisplay", "StrExplainClockFormat", KFromParameter,
                                   KWordClockFormat, 0,
                                   {{"StrClockFmt0", 0}, {"StrClockFmt1", 1}, {"StrClockFmt2", 2}}};
const TWordOptions KBacklight = {"CSetBacklight", "StrBacklightPreferences", "StrPromptBacklight", KTextFinished,
                                 KWordBacklight, 0,
                                 {{"StrDimBacklightAlways", 0},
                                  {"StrDimBacklightSlow", 1},
                                  {"StrDimBacklightNoMains", 2},
                                  {"StrDimBacklightNever", 3}}};
const TWordOptions KInstructionDetail = {"CSetInstructionsDetail", "StrInstructionType", nullptr, KTextFinished,
                                         KWordInstructionDetail, 0,
                                         {{"StrInstrTypeDistanceTo", 0},
                                          {"StrInstrTypeDistanceSince", 1},
                                          {"StrInstrTypeTimeTo", 2},
                                          {"StrInstrTypeTimeSince", 3},
                                          {"StrInstrTypeTime", 4},
                                          {"StrInstrDistanceFromHere", 5},
                                          {"StrInstrTimeFromHere", 6}}};
const TWordOptions KCoordinates = {"CUnitSettingsGadget", "StrDegUnits", "StrExplainDegUnits", KFromParameter,
                                   KWordCoordinateFormat, 0,
                                   {{"StrFormatDegrees", 0}, {"StrFormatMinutes", 1}, {"StrFormatSeconds", 2}}};
// The values are 6 and 7, so the row number cannot stand in for the language; only the value
// lookup links them.
const TWordOptions KDutchOrFlemish = {"CNederlandsVlaamsGadget", "StrPreferences", "StrCursorAction", KTextFinished,
                                      KWordLanguage, 0, {{"StrNederlands", 6}, {"StrVlaams", 7}}};
// The fallback is row 2, whose value is 0, so a word that matches no row shows StrNever. Row
// numbers and values run in opposite directions here. The button of -1 is what
// CSchematicSettingsGadget::SelectOption later looks for.
const TWordOptions KMapOff = {"CSchematicSettingsGadget", "StrTurnOffMap", "StrTurnOffMap", -1, KWordMapOff, 2,
                              {{"StrAlways", 2}, {"StrAboveSpeed", 1}, {"StrNever", 0}}};
const TWordOptions KKeyboardSize = {"CSetKeyboardSize", "StrKeyboardPreferences", "StrPromptKeyboardSize", KTextNext,
                                    KWordKeyboardSize, 0, {{"StrKeyboardLarge", 1}, {"StrKeyboardSmall", 0}}};
const TWordOptions KKeyboardType = {"CSetKeyboardType", "StrKeyboardPreferences", "StrPromptKeyboardType",
                                    KTextFinished, KWordKeyboardType, 0,
                                    {{"StrKeyboardABCD", 0},
                                     {"StrKeyboardQWERTY", 1},
                                     {"StrKeyboardAZERTY", 2},
                                     {"StrKeyboardQWERTZ", 3}}};
const TWordOptions KSpellingAid = {"CSetKeyboardSpellingAid", "StrKeyboardPreferences", "StrPromptKeyboardSpellingAid",
                                   KTextFinished, KWordSpellingAid, 0,
                                   {{"StrSpellingAidEnable", 1}, {"StrSpellingAidDisable", 0}}};
const TWordOptions KSafetyLock = {"CSetSafetyLock", "StrSafetyLock", "StrSafetyLock", KTextFinished, KWordSafetyLock, 0,
                                  {{"StrEnableSafetyLock", 1}, {"StrDisableSafetyLock", 0}}};
// Fallback row 2 carries the value 0, so a word outside 0 to 2 is shown as no warning.
const TWordOptions KLaneWarning = {"CSetDrivingLaneWarning", "StrTitleSetDrivingLaneWarning",
                                   "StrPromptSetDrivingLaneWarning", KTextFinished, KWordLaneWarning, 2,
                                   {{"StrSetDrivingLaneWarningLeft", 1},
                                    {"StrSetDrivingLaneWarningRight", 2},
                                    {"StrSetDrivingLaneWarningNone", 0}}};
}  // namespace

CSetTempUnits::CSetTempUnits(CGameEnvironment* aEnvironment) : CWordOptionScreen(aEnvironment, KTemperature) {}
CSetBarometerUnits::CSetBarometerUnits(CGameEnvironment* aEnvironment) : CWordOptionScreen(aEnvironment, KBarometer) {}
CSetBacklight::CSetBacklight(CGameEnvironment* aEnvironment) : CWordOptionScreen(aEnvironment, KBacklight) {}
CSetInstructionsDetail::CSetInstructionsDetail(CGameEnvironment* aEnvironment)
    : CWordOptionScreen(aEnvironment, KInstructionDetail) {}
CNederlandsVlaamsGadget::CNederlandsVlaamsGadget(CGameEnvironment* aEnvironment)
    : CWordOptionScreen(aEnvironment, KDutchOrFlemish) {}
CSetKeyboardSize::CSetKeyboardSize(CGameEnvironment* aEnvironment) : CWordOptionScreen(aEnvironment, KKeyboardSize) {}
CSetKeyboardType::CSetKeyboardType(CGameEnvironment* aEnvironment) : CWordOptionScreen(aEnvironment, KKeyboardType) {}
CSetKeyboardSpellingAid::CSetKeyboardSpellingAid(CGameEnvironment* aEnvironment)
    : CWordOptionScreen(aEnvironment, KSpellingAid) {}

// 8: the title bar's clock shows the format while the user chooses.
CSetClockType::CSetClockType(CGameEnvironment* aEnvironment) : CWordOptionScreen(aEnvironment, KClockFormat) {}

// The word is written on marking, before anything is applied, and Layout then redraws with it. It
// is taken from iSelected after the base call, so it follows the mark the base really set;
// anything other than rows 0 and 2 stores 1.
void CSetClockType::SelectOption(int32_t aIndex) {
    CGenericOptionsGadget::SelectOption(aIndex);
    Word(KWordClockFormat) = iSelected == 0 ? 0 : iSelected == 2 ? 2 : 1;
    Layout();
}

void CSetClockType::ApplyOption(int32_t aIndex) {
    // Marking already stores the format, so applying needs no write of its own.
    if (IsOption(aIndex, iRowCount)) SelectOption(aIndex);
    Close();
}

// 51: coordinates kept as text were written in the old format.
CUnitSettingsGadget::CUnitSettingsGadget(CGameEnvironment* aEnvironment) : CWordOptionScreen(aEnvironment, KCoordinates) {}

void CUnitSettingsGadget::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) {
        // Both texts are emptied before the base call, which stores the new format and closes the
        // screen. This happens for any existing row, even when the format chosen is the one
        // already in force.
        if (CGameSettings* settings = Settings()) {
            for (int32_t word : {KWordCoordinateText1, KWordCoordinateText2}) {
                if (Tdes* text = settings->Text(word)) text->SetLength(0);
            }
        }
    }
    CWordOptionScreen::ApplyOption(aIndex);
}

// 54: no bottom button until the user marks an option.
CSchematicSettingsGadget::CSchematicSettingsGadget(CGameEnvironment* aEnvironment)
    : CWordOptionScreen(aEnvironment, KMapOff) {}

void CSchematicSettingsGadget::SelectOption(int32_t aIndex) {
    // True only until the first mark, as SetTitle replaces the -1 from the table. Start marks the
    // stored option with MarkPlain, which bypasses this method, so opening the screen does not
    // bring up the button.
    if (ButtonText(1) == -1) {
        SetTitle(-1, KTextFinished, 0);
        // The new button joins the focus order and the bottom bar.
        CGenericOptionsGadget::Prepare();
    }
    CGenericOptionsGadget::SelectOption(aIndex);
}

// 74: switching the lock on clears the lock's two state bits.
CSetSafetyLock::CSetSafetyLock(CGameEnvironment* aEnvironment) : CWordOptionScreen(aEnvironment, KSafetyLock) {}

void CSetSafetyLock::ApplyOption(int32_t aIndex) {
    // Tests the row's value, since row 0 is the one that enables the lock. Only the two lowest
    // bits are cleared: a word of 7 becomes 4. Switching the lock off leaves the bits as they are.
    if (IsOption(aIndex, iRowCount) && iValues[aIndex]) Word(KWordLockBits) &= ~3;
    CWordOptionScreen::ApplyOption(aIndex);
}

// 237: the warning reads the word each time it checks the lane; the
// settings are saved a little later.
CSetDrivingLaneWarning::CSetDrivingLaneWarning(CGameEnvironment* aEnvironment)
    : CWordOptionScreen(aEnvironment, KLaneWarning) {}

void CSetDrivingLaneWarning::ApplyOption(int32_t aIndex) {
    // Only a real choice schedules a save. The base call that follows writes the word straight
    // away, so the new setting counts before the save is due.
    if (IsOption(aIndex, iRowCount)) SaveSettingsIn(KSaveSoon);
    CWordOptionScreen::ApplyOption(aIndex);
}

// ---- 4 distance units -----------------------------------------------------------------------------------

void CSetDistanceUnits::Start(void* aParameters) {
    BeginOptions("StrPromptUnits", "StrExplainDistanceUnits", ButtonFromParameter(aParameters));
    AddValueOption("StrMILES", 0);
    AddValueOption("StrKILOMETERS", 1);
    CGameSettings* settings = Settings();
    // Without settings the first row, miles, is marked.
    EndOptions(settings && settings->GetMetricUnits() ? 1 : 0);
}

void CSetDistanceUnits::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) {
        if (CGameSettings* settings = Settings()) settings->SetMetricUnits(aIndex == 1 ? 1 : 0);
    }
    Close();
}

// ---- 6 battery saving ---------------------------------------------------------------------------------------

namespace {
// Every power manager of this build offers the power preferences (the null
// and the desktop one alike).
int32_t OffersPowerPreferences() { return 1; }
}  // namespace

void CSetBatterySaving::Start(void*) {
    BeginOptions("StrBatterySaving", nullptr, KTextFinished);
    AddValueOption("StrDimScreenNever", 0);
    AddValueOption("StrDimScreenBetweenInstructions", 1);
    // The mark follows the mode the power manager runs in: dimming of any
    // kind is the second option, the one that stores a dimming mode.
    CPowerManager* power = iEnvironment ? iEnvironment->PowerManager() : nullptr;
    // The running power manager has priority over the stored word, which is read only if there is
    // no manager. A mode of 2, for instance, still marks row 1.
    const int32_t mode = power ? power->iBatterySaving : Word(KWordBatterySaving);
    EndOptions(mode != 0 ? 1 : 0);
}

void CSetBatterySaving::ApplyOption(int32_t aIndex) {
    if (!IsOption(aIndex, iRowCount)) {
        Close();
        return;
    }
    // The choice goes both to the settings and to the running power manager, so it takes effect
    // now and is still in the settings later. Rows 0 and 1 carry the same numbers as their values,
    // which is why the row number can be stored directly.
    Word(KWordBatterySaving) = aIndex;
    if (CPowerManager* power = iEnvironment ? iEnvironment->PowerManager() : nullptr) power->SetBatterySaving(aIndex);
    if (OffersPowerPreferences()) {
        OpenGadget(KPowerPreferences, nullptr, KPowerPreferencesCode);
        return;
    }
    Close();
}

void CSetBatterySaving::ChildResult(int32_t) {
    // Back from the power preferences: the choice is shown again.
    Layout();
}

// ---- 48 search provider ---------------------------------------------------------------------------------------

void CSetPreferredSearchProvider::Start(void*) {
    // The row order differs from the provider numbers: row 0 stands for kind 2 and row 1 for kind
    // 1. Without a provider object, or with any kind other than 1, row 0 is marked.
    BeginOptions("StrAdvancedPreferences", "StrPromptPreferredSearchProvider", KTextFinished);
    AddValueOption("StrPreferredSearchProviderPlaces", 2);
    AddValueOption("StrSearchProviderGoogleName", 1);
    EndOptions(gSearchProvider && gSearchProvider->PreferredProviderKind() == 1 ? 1 : 0);
}

void CSetPreferredSearchProvider::ApplyOption(int32_t aIndex) {
    // A row that does not exist is ignored and the screen stays open, whereas other screens here
    // close in that case.
    if (!IsOption(aIndex, iRowCount)) return;
    if (gSearchProvider) gSearchProvider->SetPreferredProviderKind(iValues[aIndex]);
    // A delay of 0 minutes asks for the save without waiting.
    SaveSettingsIn(0);
    // The screen stays: the choice shows at once and Back leaves.
    Layout();
}

// ---- 52 left or right hand ------------------------------------------------------------------------------------

CLeftRightGadget::CLeftRightGadget(CGameEnvironment* aEnvironment)
    : COptionScreen(aEnvironment, "CLeftRightGadget"),
      iShownButton(KTextFinished),
      iShownPrompt(Text("StrPreferences")),
      iShownExplanation(Text("StrWizardAskLeftHanded")) {}

// Takes an optional record whose fields are text numbers. A field of -1 keeps what the screen
// already shows, which after construction is the default; a null record puts all three defaults
// back, so texts from an earlier start do not linger.
void CLeftRightGadget::Start(void* aParameters) {
    if (const auto* record = static_cast<const TParamsLeftRight*>(aParameters)) {
        if (record->iButton != -1) iShownButton = record->iButton;
        if (record->iPrompt != -1) iShownPrompt = record->iPrompt;
        if (record->iExplanation != -1) iShownExplanation = record->iExplanation;
    } else {
        iShownButton = KTextFinished;
        iShownPrompt = Text("StrPreferences");
        iShownExplanation = Text("StrWizardAskLeftHanded");
    }
    // The null names set both texts to -1 first; the two calls below then put in the numbers
    // worked out above.
    BeginOptions(nullptr, nullptr, iShownButton);
    SetMessageTextId(iShownPrompt);
    SetOptionsMessage(iShownExplanation);
    AddValueOption("StrRightHand", 0);
    AddValueOption("StrLeftHand", 1);
    EndOptions(Word(KWordLeftHanded) ? 1 : 0);
}

// Runs on every mark, including the one EndOptions makes during Start, so the word is normalised
// to 0 or 1 on opening: a stored 5 marks row 1 and is written back as 1.
void CLeftRightGadget::SelectOption(int32_t aIndex) {
    CGenericOptionsGadget::SelectOption(aIndex);
    // The screen mirrors at once, so the user sees the choice.
    Word(KWordLeftHanded) = iSelected == 1 ? 1 : 0;
    Layout();
}

void CLeftRightGadget::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) Word(KWordLeftHanded) = aIndex == 1 ? 1 : 0;
    Close();
}

// ---- 66 to 69 roads to avoid ------------------------------------------------------------------------------------

namespace {
// The option texts stand in the fixed order sometimes, always, never, which Start and ApplyOption
// rely on by row number. The two closing numbers are the settings words for asking and for always
// avoiding.
const CSetAvoidPreference::TKind KToll = {"CSetTollPreference", "StrTollPreferences", "StrPromptTollPrefs",
                                          {"StrSometimesAvoidToll", "StrAlwaysAvoidToll", "StrNeverAvoidToll"},
                                          769, 770};
const CSetAvoidPreference::TKind KFerry = {
    "CSetFerryPreference", "StrFerryPreferences", "StrPromptFerryPrefs",
    {"StrSometimesAvoidFerries", "StrAlwaysAvoidFerries", "StrNeverAvoidFerries"}, 777, 778};
const CSetAvoidPreference::TKind KHovLanes = {
    "CSetHOVLanePreference", "StrHOVLanePreferences", "StrPromptHOVLanePrefs",
    {"StrSometimesAvoidHOVLanes", "StrAlwaysAvoidHOVLanes", "StrNeverAvoidHOVLanes"}, 775, 776};
const CSetAvoidPreference::TKind KUnpaved = {
    "CSetUnpavedRoadPreference", "StrUnpavedRoadPreferences", "StrPromptUnpavedPrefs",
    {"StrSometimesAvoidUnpavedRoads", "StrAlwaysAvoidUnpavedRoads", "StrNeverAvoidUnpavedRoads"}, 781, 782};
}  // namespace

CSetAvoidPreference::CSetAvoidPreference(CGameEnvironment* aEnvironment, const TKind& aKind)
    : COptionScreen(aEnvironment, aKind.iClassName), iKind(aKind) {}

CSetTollPreference::CSetTollPreference(CGameEnvironment* aEnvironment) : CSetAvoidPreference(aEnvironment, KToll) {}
CSetFerryPreference::CSetFerryPreference(CGameEnvironment* aEnvironment)
    : CSetAvoidPreference(aEnvironment, KFerry) {}
CSetHOVLanePreference::CSetHOVLanePreference(CGameEnvironment* aEnvironment)
    : CSetAvoidPreference(aEnvironment, KHovLanes) {}
CSetUnpavedRoadPreference::CSetUnpavedRoadPreference(CGameEnvironment* aEnvironment)
    : CSetAvoidPreference(aEnvironment, KUnpaved) {}

// Two words hold three states. The ask word is looked at first, so if both are set the screen
// shows "sometimes"; if neither is set it shows "never".
void CSetAvoidPreference::Start(void*) {
    BeginOptions(iKind.iPrompt, iKind.iExplanation,
                 IsFeatureEnabled(KFeaturePlanningPrefsUseNext) ? KTextNext : KTextFinished);
    for (int32_t i = 0; i < 3; ++i) AddValueOption(iKind.iOptions[i], i);
    EndOptions(Word(iKind.iAskWord) ? 0 : Word(iKind.iAlwaysWord) ? 1 : 2);
}

void CSetAvoidPreference::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) {
        // Both words are written each time, so at most one of them is set afterwards. Row 1 gives
        // ask 0 and always 1; row 2 gives 0 and 0.
        Word(iKind.iAskWord) = aIndex == 0 ? 1 : 0;
        Word(iKind.iAlwaysWord) = aIndex == 1 ? 1 : 0;
    }
    Close();
}

// ---- 73 no GPS fix ------------------------------------------------------------------------------------------------

const std::type_info& CSetNoGpsFixPlanPreference::RecordType() const { return typeid(TLocation); }

void CSetNoGpsFixPlanPreference::Start(void* aParameters) {
    // The location belongs to the caller and is changed in place, so it must outlive the screen.
    // Null is allowed: the screen still shows, but the choice then has no effect.
    iLocation = static_cast<TLocation*>(aParameters);
    BeginOptions("StrNoGpsFix", "StrNoGpsFixPrompt", KTextFinished);
    AddValueOption("StrOptionWaitForGPS", 0);
    AddValueOption("StrOptionUseLastLocation", 1);
    EndOptions(0);
}

void CSetNoGpsFixPlanPreference::ApplyOption(int32_t aIndex) {
    // Waiting for a fix: the last known place is not used.
    if (aIndex == 0 && iLocation) iLocation->Reset();
    Close();
}

// ---- 75, 76 map view --------------------------------------------------------------------------------------------

void CSetMapView::Start(void*) {
    BeginOptions("StrTitleMapView", "StrPromptMapView", KTextNext);
    AddValueOption("StrMapView3D", 0);
    AddValueOption("StrMapView2DTravelDirectionUp", 1);
    AddValueOption("StrMapView2DNorthUp", 2);
    // North up counts only while the map is flat. With flat 0 the 3D row is marked whatever the
    // north-up word holds.
    EndOptions(Word(KWordMapFlat) ? (Word(KWordNorthUp) ? 2 : 1) : 0);
}

void CSetMapView::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) {
        Word(KWordMapFlat) = aIndex == 0 ? 0 : 1;
        // Choosing 3D leaves the north-up word alone, so the earlier flat orientation is kept. Row
        // 2 writes flat 1 and north up 1; row 1 writes flat 1 and north up 0.
        if (aIndex != 0) Word(KWordNorthUp) = aIndex == 2 ? 1 : 0;
        SaveSettingsIn(KSaveSoon);
    }
    Close();
}

void CSet2DMapView::Start(void*) {
    BeginOptions("StrTitleMapView", "StrPromptMapView", KTextFinished);
    AddValueOption("StrMapView2DTravelDirectionUp", 0);
    AddValueOption("StrMapView2DNorthUp", 1);
    // If the lowest edition bit is set while the map is not flat, north up is marked regardless of
    // the stored orientation. Otherwise the mark follows the north-up word.
    const int32_t mark = (Word(KWordDeviceEdition) & 1) && Word(KWordMapFlat) == 0 ? 1 : Word(KWordNorthUp) ? 1 : 0;
    EndOptions(mark);
}

void CSet2DMapView::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) {
        // Only the orientation is stored; whether the map is flat is not touched here.
        Word(KWordNorthUp) = aIndex;
        SaveSettingsIn(KSaveSoon);
    }
    Close();
}

// ---- 79, 80 compass --------------------------------------------------------------------------------------------

void CSetCompass::Start(void*) {
    BeginOptions("StrCompassPreferences", "StrCompassExplain", KTextFinished);
    AddValueOption("StrCompassHide", 0);
    AddValueOption("StrCompassDirection", 1);
    AddValueOption("StrCompassNorth", 2);
    AddValueOption("StrCompassDestination", 3);
    // The compass word holds two settings: the low 16 bits are the compass kind shown here, the
    // high 16 bits the compass text. A word of 0x00020003 marks row 3 here and row 2 on the text
    // screen.
    EndOptions(Word(KWordCompass) & 0xFFFF);
}

void CSetCompass::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount) && !IsFeatureEnabled(KFeatureHideCompass)) {
        int32_t& word = Word(KWordCompass);
        // Keeps the high half, so choosing a compass does not lose the compass text. With
        // 0x00020003 and row 1 the result is 0x00020001. The unsigned casts keep the sign bit out
        // of the masking.
        word = int32_t((uint32_t(word) & 0xFFFF0000u) | uint32_t(aIndex));
    }
    Close();
}

void CSetCompassText::Start(void*) {
    BeginOptions("StrCompassTxtPreferences", "StrCompassTxtPrompt", KTextFinished);
    AddValueOption("StrCompassTxtDirection", 0);
    AddValueOption("StrCompassTxtDegrees", 1);
    AddValueOption("StrCompassTxtNothing", 2);
    // Shifting as unsigned brings down the high half without sign bits; the cast then reads it as
    // a signed 16-bit number.
    EndOptions(int16_t(uint32_t(Word(KWordCompass)) >> 16));
}

void CSetCompassText::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount) && !IsFeatureEnabled(KFeatureHideCompass)) {
        int32_t& word = Word(KWordCompass);
        // The mirror of CSetCompass: the low half stays and the row goes into the high half.
        // 0x00020003 with row 1 becomes 0x00010003. Where the compass is hidden nothing is
        // written.
        word = int32_t((uint32_t(word) & 0xFFFFu) | (uint32_t(aIndex) << 16));
    }
    Close();
}

// ---- 129 start-up screen ---------------------------------------------------------------------------------------

void CSetStartupPreference::Start(void*) {
    BeginOptions("StrStartupPrefs", "StrStartPrefPrompt", KTextFinished);
    const int32_t slideShow = IsFeatureEnabled(KFeaturePhotoViewer);
    // Row order and values differ: the second row stores 2 and the third stores 1. The slide show
    // comes last, so leaving it out does not move the other rows.
    AddValueOption("StrNormal", 0);
    AddValueOption("StrInNavigate", 2);
    AddValueOption("StrInMainMenu", 1);
    AddValueOption("StrInMP3", 4);
    if (slideShow) AddValueOption("StrInSlideshow", 3);
    const char* name = nullptr;
    // Finds the text for the stored value. A 5 is shown like 0, and a 3 is shown as normal if the
    // device has no photo viewer and hence no such row. A number outside 0 to 5 leaves the name
    // null and the list without a mark.
    switch (Word(KWordStartScreen)) {
        case 0:
        case 5: name = "StrNormal"; break;
        case 1: name = "StrInMainMenu"; break;
        case 2: name = "StrInNavigate"; break;
        case 3: name = slideShow ? "StrInSlideshow" : "StrNormal"; break;
        case 4: name = "StrInMP3"; break;
        default: break;
    }
    if (!name) {
        EndOptions(KNoMark);
        return;
    }
    // Marked by the text: a text no option shows marks the first.
    const int32_t text = Text(name);
    int32_t mark = 0;
    for (int32_t i = 0; i < iRowCount; ++i) {
        if (OptionText(i) == text) mark = i;
    }
    EndOptions(mark);
}

void CSetStartupPreference::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) {
        // Stores the row's value, and the test below reads the word back, so it compares with the
        // value 2 for navigation and not with a row number.
        Word(KWordStartScreen) = iValues[aIndex];
        // Starting anywhere but on the navigation screen ends the frequent
        // destinations' own start.
        if (IsFeatureEnabled(KFeatureFrequentDestinations) && Word(KWordStartScreen) != 2) Word(KWordFrequentStart) = 0;
    }
    Close();
}

// ---- 153 automatic answering ----------------------------------------------------------------------------------

void CSetAutoAnswerPreference::Start(void*) {
    BeginOptions("StrAutoAcceptPrefs", "StrAutoAcceptCalls", KTextFinished);
    AddValueOption("StrNever", 0);
    AddValueOption("StrAfter1Ring", 1);
    AddValueOption("StrAfter2Ring", 3);
    AddValueOption("StrAfter3Ring", 5);
    AddValueOption("StrAfter4Ring", 8);
    AddValueOption("StrAfter5Ring", 10);
    // Maps a stored number to the nearest row that is not above it, except that 2 and 1 share row
    // 1 and 6 and 7 share row 3. So 5 marks row 3 and 9 marks row 4.
    static constexpr int32_t KMarkByRings[11] = {0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5};
    // Brings any number, negative ones too, into 0 to 10 so that it can index the table: 12
    // becomes 1 and -1 becomes 10.
    const int32_t rings = ((Word(KWordAutoAnswer) % 11) + 11) % 11;
    EndOptions(KMarkByRings[rings]);
}

void CSetAutoAnswerPreference::ApplyOption(int32_t aIndex) {
    if (IsOption(aIndex, iRowCount)) Word(KWordAutoAnswer) = iValues[aIndex];
    Close();
}

// ---- 233, 234 speakers ------------------------------------------------------------------------------------------

int32_t CSetSpeakerBase::HasTransmitter() {
    MRadioTransmitter& transmitter = CPDDevice::Instance().RadioTransmitter();
    return transmitter.CachedIsBuiltIn() || transmitter.IsAttached() ? 1 : 0;
}

// Each row number equals its speaker value, and the speaker screens use the two interchangeably.
// The radio row has to stay last, so that leaving it out does not shift the others.
void CSetSpeakerBase::AddSpeakerOptions(int32_t aWithRadio) {
    AddValueOption("StrSpeakerInternal", 0);
    AddValueOption("StrSpeakerHiFi", 1);
    AddValueOption("StrSpeakerLineOut", 2);
    if (aWithRadio) AddValueOption("StrSpeakerFM", 3);
}

void CSetMusicSpeaker::Start(void* aParameters) {
    // The result goes into the caller's number, which must live as long as the screen; without
    // one, the screen's own scratch choice is used, so iChoice is never null after Start.
    iChoice = aParameters ? static_cast<int32_t*>(aParameters) : &iScratchChoice;
    BeginOptions("StrAudioPreferences", "StrMusicSpeaker", KTextFinished);
    const int32_t radio = HasTransmitter();
    AddSpeakerOptions(radio);
    // Without a transmitter there is no row 3 to mark, so the choice falls back to line out, in
    // the caller's number as well.
    if (!radio && *iChoice == 3) *iChoice = 2;
    // MarkPlain skips the combination check in SelectOption, which could otherwise refuse the
    // present choice with a flash while the screen opens.
    MarkPlain(*iChoice);
    Prepare();
}

// Row numbers past either end wrap round: with four rows, -1 becomes 3 and 4 becomes 0. A refused
// row flashes a message and leaves the mark where it was.
void CSetMusicSpeaker::SelectOption(int32_t aIndex) {
    if (iRowCount <= 0) return;
    const int32_t index = ((aIndex % iRowCount) + iRowCount) % iRowCount;
    CGameSettings* settings = Settings();
    const int32_t voice = settings ? settings->GetVoiceSpeaker() : 0;
    // Line out and the radio transmitter cannot carry music and voice apart.
    if ((index == 3 && voice == 2) || (index == 2 && voice == 3)) {
        FlashTextById(Text("StrNoCombinationLineOutFM"), KFlashShort);
        return;
    }
    CGenericOptionsGadget::SelectOption(index);
}

namespace {
// The flight-mode refusal of a Bluetooth output: a flash naming Bluetooth.
void FlashFlightModeRefusal(CAnyGadget& aScreen) {
    // Either text may come back null; an empty one then takes its place.
    const char* format = aScreen.GetText(StringNumberOfName("StrFlightModeFeatureDisabled"));
    const char* bluetooth = aScreen.GetText(StringNumberOfName("StrBluetooth"));
    Tbuf<256> text;
    FillText(Tptr(format ? format : ""), Tptr(bluetooth ? bluetooth : ""), text);
    aScreen.ShowFlashMessage(text.PtrZ(), KFlashShort);
}
constexpr int32_t KSpeakerHiFi = 1;
}  // namespace

void CSetMusicSpeaker::ApplyOption(int32_t aIndex) {
    if (!IsOption(aIndex, iRowCount)) {
        Close();
        return;
    }
    // In flight mode this output is refused before anything is stored, and the screen stays open
    // for another choice.
    if (Word(KWordFlightMode) && aIndex == KSpeakerHiFi) {
        FlashFlightModeRefusal(*this);
        return;
    }
    *iChoice = aIndex;
    if (CGameSettings* settings = Settings()) settings->SetMusicSpeaker(aIndex);
    Close();
}

void CSetVoiceSpeaker::Start(void* aParameters) {
    iChoice = aParameters ? static_cast<int32_t*>(aParameters) : &iScratchChoice;
    BeginOptions("StrAudioPreferences", "StrVoiceSpeaker", KTextFinished);
    const int32_t model = CPDDevice::Instance().ModelId();
    // For voice, the radio row needs one of these two models as well as a transmitter, so it can
    // be missing here while the music screen has it.
    const int32_t radio = (model == 22 || model == 30) && HasTransmitter();
    AddSpeakerOptions(radio);
    CGameSettings* settings = Settings();
    const int32_t music = settings ? settings->GetMusicSpeaker() : 0;
    // Line out and the transmitter carry both or neither.
    if (*iChoice == 3 && (music == 2 || !radio)) *iChoice = 2;
    else if (*iChoice == 2 && music == 3 && radio) *iChoice = 3;
    MarkPlain(*iChoice);
    Prepare();
}

void CSetVoiceSpeaker::ApplyOption(int32_t aIndex) {
    if (!IsOption(aIndex, iRowCount)) {
        Close();
        return;
    }
    if (Word(KWordFlightMode) && aIndex == KSpeakerHiFi) {
        FlashFlightModeRefusal(*this);
        return;
    }
    if (aIndex == 3) {
        // The instructions will come through the car radio: the user is told first.
        iProductName.Copy(CPDDevice::Instance().ProductName());
        const char* name = iProductName.PtrZ();
        iQuestion.Init(0, TParamsQueryGadget::KSingleContinue, Text("StrFmInstructionsWarning"), Text("StrFmPleaseNote"),
                       name, name, name);
        iQuestion.iAffirmativeText = KTextContinue;
        iQuestion.iNegativeText = KTextBack;
        OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KRadioWarningCode);
        return;
    }
    *iChoice = aIndex;
    if (CGameSettings* settings = Settings()) settings->SetVoiceSpeaker(aIndex);
    Close();
}

// Second half of choosing the radio: only a return from the warning without the Back answer stores
// speaker 3. Any other child code closes the screen with nothing stored.
void CSetVoiceSpeaker::ChildResult(int32_t aCode) {
    if (aCode != KRadioWarningCode) {
        Close();
        return;
    }
    if (iQuestion.iAnswerIndex == 1) {
        // Back: the choice stays open.
        Layout();
        return;
    }
    *iChoice = 3;
    if (CGameSettings* settings = Settings()) settings->SetVoiceSpeaker(3);
    Close();
}

// ---- 241 flight mode --------------------------------------------------------------------------------------------

void CSetFlightMode::Start(void*) {
    BeginOptions("StrFlightMode", nullptr, KTextFinished);
    AddValueOption("StrDisableAllConnections", 1);
    AddValueOption("StrEnableAllConnections", 0);
    // The rows run against the word: row 0 disables the connections and stores 1, row 1 stores 0.
    EndOptions(Word(KWordFlightMode) ? 0 : 1);
}

void CSetFlightMode::ApplyOption(int32_t aIndex) {
    if (!IsOption(aIndex, iRowCount)) {
        Close();
        return;
    }
    // A reference into the settings, so the assignment below is at once visible to whatever reads
    // the word.
    int32_t& word = Word(KWordFlightMode);
    const int32_t on = aIndex == 0;
    // Choosing the state that holds already changes nothing.
    if (on ? word != 0 : word != 1) {
        Close();
        return;
    }
    // The connection control takes its links out of service and back
    // through the flight-mode word it reads when it picks a link.
    word = on ? 1 : 0;
    SaveSettingsIn(2);
    MRadioTransmitter& transmitter = CPDDevice::Instance().RadioTransmitter();
    if (on) {
        transmitter.SwitchOff();
    } else if (transmitter.CachedIsBuiltIn() && Word(KWordTransmitterOn) && word == 0) {
        transmitter.SetFrequency(Word(KWordTransmitterFrequency));
        transmitter.iFrequency = Word(KWordTransmitterFrequency);
        transmitter.SwitchOn();
    }
    if (IsFeatureEnabled(KFeaturePhoneFeatures) && iEnvironment) {
        if (on) iEnvironment->SoundHooks().SetBluetoothState(2, 1, 0);
        else iEnvironment->SoundHooks().SetBluetoothState(1, 1, 1);
    }
    MGPSReceiver& receiver = CPDDevice::Instance().GpsReceiver();
    // Only a receiver of this chip kind is switched with flight mode; others keep running as they
    // were.
    if (receiver.ChipKind() == 2) {
        if (on) receiver.SwitchOff();
        else receiver.SwitchOn();
    }
    FlashTextById(Text(on ? "StrAllConnectionsDisabled" : "StrAllConnectionsEnabled"), KFlashShort);
    Close();
}

// ---- 286 departure time -----------------------------------------------------------------------------------------

void CSetDepartureTimeChoice::Start(void* aParameters) {
    iChoice = static_cast<int32_t*>(aParameters);
    const int32_t simple = IsFeatureEnabled(KFeatureSimplePlanRoute);
    BeginOptions(simple ? "StrWhatTimeDepart" : "StrWhenDepart", nullptr, KTextFinished);
    AddValueOption("StrNow", 0);
    if (simple) {
        AddValueOption("StrAnotherTimeOrDate", 1);
    } else {
        AddValueOption("StrSpecifyDepartureTime", 1);
        AddValueOption("StruseAverage", 2);
    }
    // The caller's number is preset to 0, "now", so leaving without applying a row gives an
    // immediate departure.
    if (iChoice) *iChoice = 0;
    EndOptions(0);
}

void CSetDepartureTimeChoice::ApplyOption(int32_t aIndex) {
    // Row numbers serve as the result. Value 1 means a chosen time in both forms of the list, and
    // 2 can only come from the longer one.
    if (iChoice && IsOption(aIndex, iRowCount)) *iChoice = aIndex;
    Close();
}

// ---- 288 speed profile day --------------------------------------------------------------------------------------

int32_t SpeedProfileWeekend(int32_t aIndex, int32_t aToday) {
    // Rows 2 and 3 name the kind of day outright, so today's date plays no part. For today and
    // tomorrow, days 0 and 6 count as weekend: today 6 with tomorrow chosen gives 7 % 7 = 0, still
    // weekend, while today 0 gives 1, a weekday.
    if (aIndex == 2) return 0;
    if (aIndex == 3) return 1;
    const int32_t day = (aToday + (aIndex == 1 ? 1 : 0)) % 7;
    return day == 0 || day == 6 ? 1 : 0;
}

void CSetCurrentSpeed::Start(void*) {
    BeginOptions("StrWhenTraveling", nullptr, KTextFinished);
    AddValueOption("StrToday", 0);
    AddValueOption("StrTomorrow", 1);
    AddValueOption("StrWeekday", 2);
    AddValueOption("StrWeekend", 3);
    EndOptions(0);
}

void CSetCurrentSpeed::ApplyOption(int32_t aIndex) {
    // The choice is kept with the map's speed settings and not in a settings word, so without a
    // map nothing is stored and the screen just closes.
    CData* map = iEnvironment ? iEnvironment->GetMapData() : nullptr;
    if (map && IsOption(aIndex, iRowCount)) {
        TDateTime today;
        // An unset clock counts from the first day of 1970 (a Thursday).
        if (GetClockDateTime(today, 1) == 2) SecondsToDateTime(0, today);
        CLineSpeedSettings& speeds = map->LineSpeedSettings();
        // Planning takes the chosen day's speeds instead of a departure time.
        speeds.SetProfileSwitch(1);
        speeds.iWeekend = uint8_t(SpeedProfileWeekend(aIndex, today.DayOfWeek()));
    }
    Close();
}

/*
 * Builds the preference pages, where tick rows and the odd slider or option list edit numbered
 * words of the game settings. Start calls BeginPage, adds rows and ends in Prepare; rows added
 * with AddWordRow remember their word, so WriteWordRows can copy the ticks back when Confirm runs.
 * State that lives elsewhere, such as lane images or engine bits, goes through unbound rows that
 * the page saves itself. Pages with several steps keep a page number or wait for a child screen's
 * code in ChildResult before they go on or close.
 */
#include "screens/preferences/SliderPages.h"

#include <cstdio>

#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "device/language/StringNames.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "guidance/InstructionVoice.h"
#include "guidance/lanes/LaneInfoController.h"
#include "music/MusicServer.h"
#include "poi/PoiCategories.h"
#include "render/renderer/MapViewOptions.h"
#include "routing/PlanningHandler.h"
#include "ui/framework/GadgetController.h"

namespace {

// The value SetRow gives a ticked check-box; an unticked one holds 0. OnValueChanged handlers
// compare against it too.
constexpr int32_t KTickedValue = 100;
constexpr int32_t KTextSafetyEnabled = 3010;  // StrSafetyEnabled

// Without a voice manager the answer is 0, which makes the spoken-prompts screen skip its first
// page.
int32_t VoiceManagerComputerVoice(CGameEnvironment& aEnvironment) {
    CVoiceManager* voices = aEnvironment.GetVoiceManager();
    return voices ? voices->IsComputerVoiceSelected() : 0;
}
// The music server's active engine is the iPod's: null when it is not.
CMusicEngine* ActiveIpodEngine(CGameEnvironment* aEnvironment) {
    // The active engine is matched by pointer against the server's iPod engine; a missing
    // environment, server or active engine gives null.
    CMusicServer* music = aEnvironment ? aEnvironment->MusicServer() : nullptr;
    CMusicEngine* active = music ? music->ActiveEngine() : nullptr;
    return active && active == music->GetEngine(CMusicServer::KSourceIpod) ? active : nullptr;
}
TPhoneListCounts NoPhoneLists(CGameEnvironment&) { return TPhoneListCounts(); }

// Both queries are shared by the whole program and never null: the functions that replace them put
// the default back when they are handed null.
int32_t (*gComputerVoiceQuery)(CGameEnvironment&) = &VoiceManagerComputerVoice;
TPhoneListCounts (*gPhoneListsQuery)(CGameEnvironment&) = &NoPhoneLists;

int32_t ModelId() { return CPDDevice::Instance().ModelId(); }

}  // namespace

// ---- the shared page ------------------------------------------------------------------------------------

CSliderPage::CSliderPage(CGameEnvironment* aEnvironment, const char* aClassName)
    : CGenericSliderGadget(aEnvironment) {
    iClassName = aClassName;
}

int32_t CSliderPage::Text(const char* aName) { return StringNumberOfName(aName); }

// Gives a reference, so callers both read and assign through it. Without settings it refers to a
// scratch word cleared on each call: reads give 0 and writes are lost, which spares the pages a
// null check.
int32_t& CSliderPage::Word(int32_t aWord) {
    if (CGameSettings* settings = GetSettings()) return (*settings)[aWord];
    iScratch = 0;
    return iScratch;
}

void CSliderPage::SaveSettingsIn(int32_t aMinutes) {
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(aMinutes);
}

// Must come before a page's rows and before SetLiteralPrompt, because it drops the literal.
// Clearing the bindings matters on screens that show a second page in the same gadget: otherwise
// WriteWordRows would copy the new page's ticks into the old page's words. A null prompt passes -1
// as the message, and a null button name means StrFinished.
void CSliderPage::BeginPage(const char* aPrompt, const char* aButton) {
    Reset(aPrompt ? Text(aPrompt) : -1);
    iBoundCount = 0;
    iHasLiteral = 0;
    iButton1Text = aButton ? Text(aButton) : Text("StrFinished");
    SetExtraButtons(-1, -1);
}

// Keeps its own copy, so the callers can build the prompt in a local buffer.
void CSliderPage::SetLiteralPrompt(const Tdes& aText) {
    iLiteral.Copy(aText);
    iHasLiteral = 1;
}

void CSliderPage::Prepare() {
    // Pages of check-boxes only spread their rows over the body, so that
    // four to seven of them fit above the bottom bar.
    bool boxes = iRowCount > 0;
    // One row that is not a check-box is enough to turn spreading off, and a page without rows
    // does not spread either.
    for (int32_t i = 0; i < iRowCount; ++i) boxes = boxes && iRows[i].IsCheckbox();
    iSpreadRows = boxes ? 1 : 0;
    CGenericSliderGadget::Prepare();
    if (iHasLiteral) SetMessageText(iLiteral.PtrZ());
}

const char* CSliderPage::PromptShown() { return iHasLiteral ? iLiteral.PtrZ() : GetText(iMessageText); }

// Finds the first row with the label, or -1. A name that gives a negative text number matches
// nothing, even if a row carries the same negative number.
int32_t CSliderPage::RowOfLabel(const char* aName) const {
    const int32_t text = Text(aName);
    for (int32_t i = 0; i < iRowCount; ++i) {
        if (text >= 0 && iRows[i].iLabelText == text) return i;
    }
    return -1;
}

// Returns the new row's index, which callers keep to read the tick later. The row is not tied to a
// word, so WriteWordRows passes over it.
int32_t CSliderPage::AddTickRow(const char* aLabel, int32_t aTicked, int32_t aEnabled) {
    AddCheckbox(Text(aLabel), aEnabled);
    const int32_t row = iRowCount - 1;
    SetRow(row, aTicked ? KTickedValue : 0);
    return row;
}

// Shows a word as a tick and remembers the pair for WriteWordRows. With aInverted the word means
// "off": word 836 holding 1 shows an empty box, and ticking that box stores 0. Any nonzero word
// counts as on.
int32_t CSliderPage::AddWordRow(const char* aLabel, int32_t aWord, int32_t aInverted, int32_t aEnabled) {
    const int32_t on = Word(aWord) != 0;
    const int32_t row = AddTickRow(aLabel, aInverted ? !on : on, aEnabled);
    if (iBoundCount < KMaxRows) iBound[iBoundCount++] = TBoundRow{row, aWord, aInverted};
    return row;
}

// Indexes outside the page are ignored, so a row number of -1, used for a row that was not added,
// does nothing here. The value is snapped to what the row allows.
void CSliderPage::SetRow(int32_t aRow, int32_t aValue) {
    if (aRow < 0 || aRow >= iRowCount) return;
    iRows[aRow].iValue = Snap(iRows[aRow], aValue);
}

// Writes every bound row, changed or not and enabled or not. Code that needs a word's former value
// has to read it before this call.
void CSliderPage::WriteWordRows() {
    for (int32_t i = 0; i < iBoundCount; ++i) {
        const int32_t ticked = IsRowTicked(iBound[i].iRow);
        Word(iBound[i].iWord) = iBound[i].iInverted ? !ticked : ticked;
    }
}

// The tick mirrors the lane controller and not a settings word. Without feature 130 there is no
// row, and the -1 returned tells WriteLaneImagesRow to leave the controller alone.
int32_t CSliderPage::AddLaneImagesRow() {
    if (!IsFeatureEnabled(130)) return -1;
    CLaneInfoController* lanes = iEnvironment ? iEnvironment->GetLaneInfoController() : nullptr;
    return AddTickRow("StrShowLaneImages", lanes && lanes->IsEnabled());
}

void CSliderPage::WriteLaneImagesRow(int32_t aRow) {
    CLaneInfoController* lanes = iEnvironment ? iEnvironment->GetLaneInfoController() : nullptr;
    if (aRow < 0 || !lanes) return;
    if (IsRowTicked(aRow)) lanes->Enable();
    else lanes->Disable();
}

// Buttons 1 and 2 both reach Confirm with their hotspot number. A page that ignores the argument
// treats them alike; one that offers a cancel or a further screen on button 2 has to test it.
void CSliderPage::OnSliderButton(int32_t aHotspot) {
    if (aHotspot == KButton1 || aHotspot == KButton2) Confirm(aHotspot);
    else OnOtherButton(aHotspot);
}

// ---- 81 spoken prompts ------------------------------------------------------------------------------------

void CPromptSettings::SetComputerVoiceQuery(int32_t (*aQuery)(CGameEnvironment&)) {
    gComputerVoiceQuery = aQuery ? aQuery : &VoiceManagerComputerVoice;
}

void CPromptSettings::Start(void*) {
    // Kept to compare in Confirm after both pages have been written, since words 33 and 837 sit on
    // different pages.
    iStart33 = Word(33);
    iStart837 = Word(837);
    // With a computer voice the screen runs page 0 and then page 1; without one, or without an
    // environment, it starts at page 1, and the words of page 0 stay as they are.
    ShowPage(iEnvironment && gComputerVoiceQuery(*iEnvironment) ? 0 : 1);
}

void CPromptSettings::ShowPage(int32_t aPage) {
    iPage = aPage;
    BeginPage("StrPromptPreferences");
    if (aPage == 0) {
        AddWordRow("StrSpeakStreetNames", 32);
        AddWordRow("StrSpeakForeignStreetNames", 33);
        AddWordRow("StrSpeakRoadNumbers", 34);
        const int32_t model = ModelId();
        if (model != 21 && model != 38 && !IsModelGroupE()) AddWordRow("StrSpeakIncomingSMS", 35);
        AddWordRow("StrSpeakTraffic", 37);
        if (IsFeatureEnabled(13)) AddWordRow("StrSpeakWeather", 36);
        AddWordRow("StrSpeakPOIwarnings", 38);
    } else {
        AddWordRow("StrSpeakFlashMsg", 39);
        AddWordRow("StrSpeakTips", 40);
        AddWordRow("StrSpeakTutorials", 41);
        // Words 836 and 837 switch announcements off, so their rows are inverted: a tick stores 0.
        AddWordRow("StrEnableAheads", 836, 1);
        AddWordRow("StrEnableKeepLane", 837, 1);
        AddWordRow("StrSpeakSignPosts", 42);
    }
    Prepare();
}

void CPromptSettings::Confirm(int32_t) {
    // Has to run before ShowPage, which drops the bindings of the page just confirmed.
    WriteWordRows();
    if (iPage == 0) {
        ShowPage(1);
        return;
    }
    // The voice says the far announcements (word 836 off) and the keep-lane
    // ones (word 837 off) or not.
    if (iEnvironment) {
        // The two words go out with opposite sense: the converter takes word 836 as it is (nonzero
        // means off), while the environment's flag is the reverse of word 837, so word 837 at 0
        // gives flag 1.
        CVoiceManager* voices = iEnvironment->GetVoiceManager();
        if (CInstructionToVoice* converter = voices ? voices->InstructionVoice() : nullptr)
            converter->SetFarAnnouncementsOff(Word(836));
        iEnvironment->SetWord837Flag(Word(837) == 0 ? 1 : 0);
    }
    // A change of the keep-lane announcements or of the foreign street names
    // changes the route's instructions: the route is planned again.
    if ((Word(837) != iStart837 || Word(33) != iStart33) && iEnvironment) {
        if (CPlanningHandler* planning = iEnvironment->GetPlanningHandler()) planning->ReplanAfterSettingsChange();
    }
    Close();
}

// ---- 83 traffic ---------------------------------------------------------------------------------------------

void CTrafficSettings::Start(void*) {
    BeginPage("StrTrafficPrefs");
    // A receiver or feature 21 decides the rows. With a receiver the page offers the frequency
    // choice; with neither it offers automatic updates and the question before fetching; with
    // feature 21 alone it offers none of these three.
    const int32_t receiver = iEnvironment ? iEnvironment->IsTmcReceiverAttached() : 0;
    const int32_t feature21 = IsFeatureEnabled(21);
    // Remembered so that Confirm can tell a switch from on to off from updates that were off
    // already.
    iStart814 = Word(814);
    iRowReplan = IsFeatureEnabled(145) ? -1 : AddWordRow("StrTrafficBoxAutoReplan", 813);
    iRowUpdate = !receiver && !feature21 ? AddWordRow("StrTrafficBoxAutoUpdate", 814) : -1;
    AddWordRow("StrTrafficBoxWarnChange", 816);
    iRowFetch = -1;
    if (receiver) AddWordRow("StrWorkAllowSelectFrequency", 834);
    else if (!feature21) iRowFetch = AddTickRow("StrAskFetchTrafficOn", (Word(822) & 8) == 0);
    if (ModelId() == 25) AddWordRow("StrTrafficBoxShowTimeSaved", 38574);
    Prepare();
}

void CTrafficSettings::Confirm(int32_t) {
    WriteWordRows();
    // With feature 145 the replan row is absent and word 813 is forced to 0, whatever it held
    // before.
    if (iRowReplan < 0) Word(813) = 0;
    if (iRowFetch >= 0) Word(822) = IsRowTicked(iRowFetch) ? 0 : 8;
    // Updates switched off: the phone's data connection may be dropped.
    if (iStart814 != 0 && Word(814) == 0 && IsFeatureEnabled(67)) ++iDataUpdates;
    Close();
}

// ---- the name rows (46, 49, 50) --------------------------------------------------------------------------

void CNameRowsPage::AddNameRows() {
    // WriteNameRows finds its ticks by distance from this first row: house-number order at +0,
    // moving names at +1. Adding or reordering rows here means changing it too.
    iFirstNameRow = iRowCount;
    AddWordRow("StrShowNrBeforeStreet", 872);
    // Word 659 picks which of two words the row edits: 883 when it is nonzero, 884 otherwise.
    AddWordRow("StrShowMovingNames", Word(659) != 0 ? 883 : 884);
    AddWordRow("StrNextStreetname", 844);
    AddWordRow("StrShowStreetOnMap", 848);
}

void CNameRowsPage::WriteNameRows(int32_t aBoth) {
    CGameSettings* settings = Settings();
    // Written ahead of WriteWordRows because the loops below format the places by the new order.
    Word(872) = IsRowTicked(iFirstNameRow);
    // The stored places' texts follow the new house-number order.
    if (settings) {
        const bool numberFirst = Word(872) != 0;
        for (int32_t i = 0; i < settings->iFavourites.Count(); ++i) {
            if (TLocation* place = settings->iFavourites.Get(i)) place->GetFormattedName(numberFirst, true);
        }
        // The home place is formatted only when word 933 is nonzero.
        if (Word(933)) settings->iHome.GetFormattedName(numberFirst, true);
        for (int32_t i = 0; i < settings->iRecentDestinations.Count(); ++i) {
            if (TLocation* place = settings->iRecentDestinations.Get(i)) place->GetFormattedName(numberFirst, true);
        }
    }
    WriteWordRows();
    // WriteWordRows has stored the moving-names tick only in the word the row is bound to. With
    // aBoth the other follows: if word 659 is 0, the tick went to 884 and is copied to 883 here.
    if (aBoth) {
        const int32_t moving = IsRowTicked(iFirstNameRow + 1);
        Word(883) = moving;
        Word(884) = moving;
    }
}

void CAdvancedPreferences1Gadget::Start(void*) {
    // No named prompt, since the title has numbers filled in ("1" of "2") and is set as a literal.
    // The button says StrNext because CAdvancedPreferences2Gadget carries the title 2 of 2.
    BeginPage(nullptr, "StrNext");
    Tbuf<256> prompt;
    FillText(Tptr(GetText(Text("StrAdvancedPreferencesTitleFmt"))), {1, 2}, prompt);
    SetLiteralPrompt(prompt);
    AddNameRows();
    Prepare();
}

void CAdvancedPreferences1Gadget::Confirm(int32_t) {
    WriteNameRows(1);
    Close();
}

void CShortAdvancedPreferencesGadget::Start(void*) {
    BeginPage(nullptr);
    Tbuf<256> prompt(GetText(Text("StrAdvancedPreferences")));
    SetLiteralPrompt(prompt);
    AddNameRows();
    // May be -1; WriteLaneImagesRow then does nothing on confirming.
    iLaneRow = AddLaneImagesRow();
    Prepare();
}

void CShortAdvancedPreferencesGadget::Confirm(int32_t) {
    // With 0 only the moving-names word chosen by word 659 changes, unlike the first advanced
    // page, which sets both.
    WriteNameRows(0);
    WriteLaneImagesRow(iLaneRow);
    Close();
}

void CNameDisplayGadget::Start(void*) {
    BeginPage("StrSetStreetNamePreferences");
    AddNameRows();
    Prepare();
}

void CNameDisplayGadget::Confirm(int32_t) {
    WriteNameRows(0);
    Close();
}

// ---- 47 advanced, second page ---------------------------------------------------------------------------------

void CAdvancedPreferences2Gadget::Start(void*) {
    BeginPage(nullptr);
    Tbuf<256> prompt;
    FillText(Tptr(GetText(Text("StrAdvancedPreferencesTitleFmt"))), {2, 2}, prompt);
    SetLiteralPrompt(prompt);
    // Model 29 gets the short labels; the words behind them are the same.
    const bool shortNames = ModelId() == 29;
    AddWordRow(shortNames ? "StrTitleAutoZoom2DShort" : "StrTitleAutoZoom2D", 849);
    AddWordRow(shortNames ? "StrTitleAutoZoom3DShort" : "StrTitleAutoZoom3D", 850);
    iLaneRow = AddLaneImagesRow();
    // Model 42 shows the tips row only with feature 181; other models show it regardless.
    if (ModelId() != 42 || IsFeatureEnabled(181)) AddWordRow("StrShowTips", 354);
    Prepare();
}

void CAdvancedPreferences2Gadget::Confirm(int32_t) {
    // Has to be read before WriteWordRows overwrites the word. Word 351 is then set only when tips
    // go from another value to 1. With the tips row absent both readings are equal and word 351 is
    // left alone.
    const int32_t tipsBefore = Word(354);
    WriteWordRows();
    WriteLaneImagesRow(iLaneRow);
    if (Word(354) == 1 && tipsBefore != 1) Word(351) = 1;
    Close();
}

// ---- 23 cradle ------------------------------------------------------------------------------------------------

namespace {
int32_t IsCarModel() {
    const int32_t m = ModelId();
    return m == 22 || m == 30 || m == 29 || m == 42;
}
// Asks the settings' host for the sensor; without settings the answer is 0 and the sensor rows are
// left out.
int32_t HasLightSensor(CGameEnvironment* aEnvironment) {
    CGameSettings* settings = aEnvironment ? aEnvironment->GetSettings() : nullptr;
    return settings ? settings->Host().HasLightSensor() : 0;
}
}  // namespace

void CCradlePrefGadget::Start(void*) {
    BeginPage(IsCarModel() ? "StrCarPreferences" : "StrCradlePreferences");
    // The two sensor rows need a light sensor and a model outside the car group; the headlight and
    // radio rows appear on all models.
    if (HasLightSensor(iEnvironment) && !IsCarModel()) {
        AddWordRow("StrLinkBrightnessToSensor", 381);
        AddWordRow("StrLinkSchemeToDarkness", 379);
    }
    AddWordRow("StrLinkSchemeToHeadlights", 378);
    AddWordRow("StrMuteRadio", 373);
    Prepare();
}

void CCradlePrefGadget::Confirm(int32_t) {
    WriteWordRows();
    // The sound manager plays with the radio muted or not.
    if (Audio::IAudioPreferences* audio = iEnvironment ? iEnvironment->GetAudioPreferences() : nullptr)
        audio->SetPlayParameter(Word(373));
    Close();
}

// ---- 150 music ----------------------------------------------------------------------------------------------------

int32_t CMp3Options::EngineBit() const { return ActiveIpodEngine(iEnvironment) ? 2 : 1; }

void CMp3Options::Start(void*) {
    // With the iPod ready the page goes on (its now playing opens the
    // audio book's speed after it).
    CMusicEngine* ipod = ActiveIpodEngine(iEnvironment);
    BeginPage("StrMusicPreferences", ipod && ipod->IsAvailable() ? "StrContinue" : "StrFinished");
    // Words 678, 679, 681 and 682 hold one bit per engine: 2 for the active iPod, 1 otherwise. The
    // page shows and changes only the bit of the engine active now.
    const int32_t bit = EngineBit();
    // The first three rows must stay at positions 0, 1 and 2, because Confirm reads them by
    // number.
    AddTickRow("StrShuffleSongs", Word(678) & bit);
    AddTickRow("StrMp3Repeat", Word(681) & bit);
    AddTickRow("StrMp3DimScreen", Word(679) & bit);
    iRowButton = AddWordRow("StrMp3OnScreenButton", 683);
    iRowSwitch = AddWordRow("StrMp3SwitchToMap", 685);
    iRowSlides = -1;
    if (IsFeatureEnabled(42) || IsFeatureEnabled(43)) iRowSlides = AddTickRow("StrSlideshowButton", Word(682) & bit);
    // Lets Confirm tell a slide show that is switched on now from one that was on already.
    iSlidesAtStart = iRowSlides >= 0 && IsRowTicked(iRowSlides);
    Prepare();
}

void CMp3Options::OnValueChanged(int32_t aRow, int32_t aValue) {
    // The map switch follows the on-screen button.
    if (aRow == iRowButton) SetRow(iRowSwitch, aValue);
}

void CMp3Options::Confirm(int32_t) {
    const int32_t bit = EngineBit();
    // Changes the current engine's bit and keeps the other's. With the iPod active (bit 2),
    // unticking shuffle turns word 678 from 3 into 1.
    auto setBit = [&](int32_t aWord, int32_t aOn) { Word(aWord) = aOn ? (Word(aWord) | bit) : (Word(aWord) & ~bit); };
    setBit(678, IsRowTicked(0));
    setBit(681, IsRowTicked(1));
    setBit(679, IsRowTicked(2));
    Word(683) = IsRowTicked(iRowButton);
    // The quick menu's item 10 goes along with the on-screen button, so this call has to follow
    // the write of word 683.
    if (CGameSettings* settings = Settings()) settings->FindOrRemoveQuickMenuItem(10, Word(683) ? 1 : 0);
    Word(685) = IsRowTicked(iRowSwitch);
    if (iRowSlides >= 0) {
        if (IsRowTicked(iRowSlides)) {
            // The slide show cannot be switched on while the safety lock, word 658, is on: the
            // tick is taken back, a message appears and the page stays open.
            if (Word(658)) {
                SetRow(iRowSlides, 0);
                FlashTextById(KTextSafetyEnabled, 1500);
                Invalidate();
                return;
            }
            Word(682) |= bit;
            if (!iSlidesAtStart) {
                // Turns the lock on for a moment to learn whether IsSafetyLocked would hold with
                // it. Putting back 0 restores the true value, because a nonzero word 658 has
                // already returned above.
                Word(658) = 1;
                const int32_t locked = IsSafetyLocked();
                Word(658) = 0;
                if (locked) {
                    // The save is scheduled here because this path returns before the common
                    // ending. The page stays open under gadget 121, and ChildResult closes it on
                    // code 1001.
                    SaveSettingsIn(15);
                    OpenGadget(121, nullptr, 1001);
                    return;
                }
            }
        } else {
            Word(682) &= ~bit;
        }
    }
    SaveSettingsIn(15);
    Close();
}

void CMp3Options::ChildResult(int32_t aCode) {
    if (aCode == 1001) Close();
}

// ---- 151 audio-book speed -----------------------------------------------------------------------------------------

void CAudioBookSpeeds::Start(void* aParameters) {
    // Points at the caller's number, written only when an option is chosen, so it has to outlive
    // this screen. It may be null; the choice is then dropped.
    iTarget = static_cast<int32_t*>(aParameters);
    BeginOptions("StrAudioBookTitlePrefs", "StrAudioBookSpeed", Text("StrFinished"));
    AddValueOption("StrAudioBookSpeedSlow", 0);
    AddValueOption("StrAudioBookSpeedNrml", 1);
    AddValueOption("StrAudioBookSpeedFast", 2);
    // A missing target, or a value outside 0 to 2, preselects 1, the normal speed.
    EndOptions(iTarget && *iTarget >= 0 && *iTarget <= 2 ? *iTarget : 1);
}

void CAudioBookSpeeds::ApplyOption(int32_t aIndex) {
    // The index can be stored as the value only because the options were added in the order 0, 1,
    // 2.
    if (iTarget && aIndex >= 0 && aIndex < iRowCount) *iTarget = aIndex;
    Close();
}

// ---- 154 text messages ---------------------------------------------------------------------------------------------

void CSMSOptions::Start(void*) {
    BeginPage("StrSMSPreferences");
    AddWordRow("StrDeleteReadMsg", 50);
    AddWordRow("StrDeleteSentMsg", 51);
    Prepare();
}

void CSMSOptions::Confirm(int32_t) {
    WriteWordRows();
    Close();
}

// ---- 155 phone deletions --------------------------------------------------------------------------------------------

void CPhoneDeletions::SetListCountsQuery(TPhoneListCounts (*aQuery)(CGameEnvironment&)) {
    gPhoneListsQuery = aQuery ? aQuery : &NoPhoneLists;
}

void CPhoneDeletions::Start(void* aParameters) {
    iTarget = static_cast<int32_t*>(aParameters);
    // The caller reads 1 as "cancelled". Setting it first means that any way out other than
    // confirming leaves that answer in place.
    if (iTarget) *iTarget = 1;
    BeginPage("StrDeletePrompt");
    const TPhoneListCounts counts = iEnvironment ? gPhoneListsQuery(*iEnvironment) : TPhoneListCounts();
    // The inbox count includes unread messages: 12 in the inbox with 5 unread leave 7 read ones.
    const int32_t read = counts.iInbox - counts.iUnread;
    bool any = false;
    // An empty list still gets its row, but disabled. One list with entries is enough to set any,
    // which decides on the Cancel button and the "nothing to delete" message.
    auto add = [&](const char* aLabel, int32_t aWord, int32_t aEntries) {
        AddWordRow(aLabel, aWord, 0, aEntries > 0);
        any = any || aEntries > 0;
    };
    if (!IsFeatureEnabled(71)) add("StrContacts", 43, counts.iContacts);
    add("StrRecentCallers", 44, counts.iCallers);
    add("StrRecentlyDialed", 45, counts.iCallees);
    add("StrOutboxMessages", 46, counts.iOutbox);
    add("StrReadMessages", 47, read);
    add("StrUnreadMessages", 48, counts.iUnread);
    // Without anything to delete there is no Cancel button, only the main one.
    SetExtraButtons(any ? Text("StrCancel") : -1, -1);
    Prepare();
    if (!any) FlashTextById(Text("StrNothingToDelete"), 1500);
}

void CPhoneDeletions::Confirm(int32_t aButton) {
    if (aButton == KButton2) {
        if (iTarget) *iTarget = 1;
        Close();
        return;
    }
    // Only stores which lists were ticked, in words 43 to 48, and answers 0; this page deletes
    // nothing itself.
    WriteWordRows();
    if (iTarget) *iTarget = 0;
    Close();
}

// ---- 157 slide-show speed ----------------------------------------------------------------------------------------------

// Seconds per picture by position; the last stands for the manual advance
// (its text is shown in place of a number).
const int32_t CSlideShowSpeedGadget::KSeconds[KPositions] = {1, 2, 3, 4, 5, 8, 10, 20, 30, 60, -2173};

void CSlideShowSpeedGadget::Start(void*) {
    BeginPage("StrSlideshowSpeed");
    // The slider's value is a position in KSeconds, not a number of seconds; the table serves to
    // show the matching figure.
    AddSlider(0, KPositions - 1, 1, Text("StrSlideshowSpeed"), 0, KSeconds);
    // Position 3, four seconds, is used when word 360 matches no entry. The word holds
    // milliseconds: 5000 matches the 5 at position 4, while 7000 matches nothing and shows four
    // seconds.
    int32_t position = 3;
    for (int32_t i = 0; i < KPositions; ++i) {
        if (int64_t(KSeconds[i]) * 1000 == Word(360)) position = i;
    }
    SetRow(0, position);
    Prepare();
}

void CSlideShowSpeedGadget::Confirm(int32_t) {
    // The manual entry is multiplied like the others and stored as -2173000, which Start finds
    // again by the same product.
    Word(360) = KSeconds[Row(0).iValue] * 1000;
    Close();
}

// ---- 229 safety ------------------------------------------------------------------------------------------------------------

void CSafetyPreferences::Start(void*) {
    // Feature 87 splits the rows over two pages; without it both parts share page 0 and one
    // Confirm handles them all.
    iSplit = IsFeatureEnabled(87);
    // Only a real change of the driving-break word touches the quick menu in Confirm.
    iStart38153 = Word(38153);
    ShowPage(0);
}

void CSafetyPreferences::AddFirstPart() {
    AddWordRow("StrSafetyPreferenceSafetyLock", 658);
    AddWordRow("StrSafetyPreferenceDrivingBreak", 38153);
    AddWordRow("StrSafetyPreferenceResponsibility", 38151);
}

void CSafetyPreferences::AddSecondPart() {
    AddWordRow("StrSafetyPreferenceChurchSchool", 38152);
    AddWordRow("StrSafetyPreferenceSpeeding", 38288);
    AddWordRow("StrSafetyPreferenceSpeedExceeded", 38420);
    const int32_t m = ModelId();
    // The anti-theft row is left out on model 25, on models 2000 to 2999 and on model 5000.
    if (m != 25 && !(m >= 2000 && m <= 2999) && m != 5000) AddWordRow("StrSafetyPreferenceAntiTheft", 38553);
}

void CSafetyPreferences::ShowPage(int32_t aPage) {
    iPage = aPage;
    BeginPage("StrTitleSafetyPreferences");
    if (iSplit) {
        Tbuf<256> prompt;
        // Pages count from 0, the title from 1: page 0 reads as 1 of 2.
        FillText(Tptr(GetText(Text("StrSafetyPreferencesTitleFmt"))), {aPage + 1, 2}, prompt);
        SetLiteralPrompt(prompt);
        if (aPage == 0) AddFirstPart();
        else AddSecondPart();
    } else {
        AddFirstPart();
        AddSecondPart();
    }
    Prepare();
}

void CSafetyPreferences::WriteSecondPart() {
    WriteWordRows();
    DefaultSpeedMargin();
}

void CSafetyPreferences::DefaultSpeedMargin() {
    // The speed-exceeded warning switched on without a speed: 80 km/h in
    // the user's unit.
    if (Word(38420) && Word(38421) <= 0 && iEnvironment) Word(38421) = iEnvironment->Units().KilometresToUserUnits(80, 1);
}

void CSafetyPreferences::Confirm(int32_t) {
    if (iPage == 0) {
        // The first part's words (with the second's on a single page).
        WriteWordRows();
        if (Word(38153) != iStart38153) {
            ++iBreakRefreshes;
            if (CGameSettings* settings = Settings()) {
                // The driving-break item is asked for only while the menu has fewer items than its
                // capacity. With a full menu, or the break switched off, the call passes 0.
                const int32_t room = settings->CountQuickMenuItems() < settings->GetQuickMenuCapacity();
                settings->FindOrRemoveQuickMenuItem(180, Word(38153) == 1 && room ? 1 : 0);
            }
        }
        // Switching the safety lock on clears the slide-show bits of both engines (1 and 2) in
        // word 682, in line with CMp3Options, which refuses the slide show under the lock.
        if (Word(658) == 1) Word(682) &= ~3;
        if (iSplit) {
            ShowPage(1);
            return;
        }
        // On a single page the speed warning was among the rows just written, so its default speed
        // is settled here; with two pages WriteSecondPart does it.
        DefaultSpeedMargin();
        Close();
        return;
    }
    WriteSecondPart();
    Close();
}

// ---- 238 power ---------------------------------------------------------------------------------------------------------------

void CPowerPreferences::Start(void*) {
    BeginPage("StrBatterySaving");
    // Every power manager of this build can switch the unit off on power loss.
    AddWordRow("StrPowerlossSwitchesOff", 852, 0, 1);
    Prepare();
}

void CPowerPreferences::Confirm(int32_t aButton) {
    // Any other button closes the page without storing the tick or telling the power manager.
    if (aButton == KButton1) {
        WriteWordRows();
        // Must follow WriteWordRows, since it hands over the word just stored.
        CPDDevice::Instance().PowerMgr().SetPowerPreference(Word(852));
    }
    Close();
}

// ---- 282 keyboards ---------------------------------------------------------------------------------------------------------------

void CSetKeyboardMode::Start(void* aParameters) {
    // The caller may limit the keyboards that can be ticked. Without a parameter the mask is -1,
    // all bits set, so every row is enabled.
    iMask = aParameters ? *static_cast<int32_t*>(aParameters) : -1;
    BeginPage("StrPromptKeyboardMode", IsFeatureEnabled(246) ? "StrNext" : nullptr);
    // The keyboard to become current, held back until Confirm so that leaving the page otherwise
    // changes nothing.
    iCandidate = Word(877);
    const int32_t chinese = IsFeatureEnabled(124);
    struct TKeyboard {
        const char* iLabel;
        int32_t iBit;
    };
    const TKeyboard keyboards[] = {{"StrAlphabetTypeLatin", 1}, {"StrGreek", 2}, {"StrRussian", 4},
                                   {"StrChinese", 16}, {"StrTradChinese", 8}};
    for (const TKeyboard& k : keyboards) {
        // The two Chinese keyboards, bits 8 and 16, need feature 124.
        if (k.iBit >= 8 && !chinese) continue;
        // Has to precede AddTickRow: iRowCount is still the index the new row will get. Using it
        // also keeps bits and rows in step when keyboards are skipped.
        iBits[iRowCount] = k.iBit;
        AddTickRow(k.iLabel, Word(876) & k.iBit, (iMask & k.iBit) != 0);
    }
    Prepare();
}

void CSetKeyboardMode::OnValueChanged(int32_t aRow, int32_t aValue) {
    if (aRow < 0 || aRow >= iRowCount) return;
    // A keyboard ticked now but not in the stored word 876 becomes the candidate; with several,
    // the last one ticked wins. Unticking does not change the candidate.
    if (aValue == KTickedValue && !(Word(876) & iBits[aRow])) iCandidate = iBits[aRow];
}

void CSetKeyboardMode::Confirm(int32_t) {
    // Clears only the bits this page can set again, plus 32, which is worked out anew. Without
    // feature 124 stored Chinese bits survive: 17 keeps its 16, and with Latin ticked the result
    // is 17, then 49 once 32 is added.
    int32_t word = Word(876) & ~(1 | 2 | 4 | 32 | (IsFeatureEnabled(124) ? 8 | 16 : 0));
    for (int32_t i = 0; i < iRowCount; ++i) {
        if (IsRowTicked(i)) word |= iBits[i];
    }
    if (word & (8 | 16)) word |= 32;
    // At least one keyboard allowed by the mask must remain. Otherwise the page stays open and
    // neither word has been touched yet.
    if ((word & iMask & (1 | 2 | 4 | 8 | 16)) == 0) {
        FlashTextById(Text("StrMustChooseAnyOneKeyboards"), 1501);
        return;
    }
    Word(876) = word;
    Word(877) = iCandidate;
    // If the candidate is no longer ticked, the lowest remaining bit becomes current: with 18 (2
    // and 16), 18 & -18 gives 2, Greek.
    if (!(word & iCandidate)) {
        const int32_t low = word & (1 | 2 | 4 | 8 | 16);
        Word(877) = low & -low;
    }
    Close();
}

// ---- 297, 298, 299, 321 ---------------------------------------------------------------------------------------------------------

void CWordRowsPage::Confirm(int32_t aButton) {
    // Both buttons schedule the save and close, but only button 1 stores the ticks.
    if (aButton == KButton1) WriteWordRows();
    SaveAndClose();
}

void CWordRowsPage::SaveAndClose() {
    SaveSettingsIn(5);
    Close();
}

void CAutoZoomPrefs::Start(void*) {
    BeginPage("StrPromptAutoZoom", IsFeatureEnabled(173) ? "StrNext" : nullptr);
    // Below 480 pixels the short labels are used; without a canvas the long ones are.
    const bool narrow = iCanvas && iCanvas->Width() < 480;
    AddWordRow(narrow ? "StrTitleAutoZoom2DShort" : "StrTitleAutoZoom2D", 849);
    AddWordRow(narrow ? "StrTitleAutoZoom3DShort" : "StrTitleAutoZoom3D", 850);
    Prepare();
}

void CSetMapViewTarrowin::Start(void*) {
    BeginPage("StrTitle2D3DPreferences");
    // Word 663 is inverted: ticking the row stores 0.
    AddWordRow("Str2DShowTravelDirectionAtTop", 663, 1);
    AddWordRow("Str2D3DAutoSwitchRouteGuidance", 39007);
    Prepare();
}

void CShowPoi2D3D::Start(void*) {
    BeginPage("StrPOI");
    AddWordRow("StrShowPoi3D", 665);
    AddWordRow("StrShowPoi2D", 666);
    Prepare();
}

void CShowPoi2D3D::Layout() {
    // The explanation takes the upper half of the free space; the rows
    // start below it.
    iHeaderHeight = 0;
    CGenericSliderGadget::Layout();
    const TRect body = GetHotspot(KBody).Rect();
    iHeaderHeight = (body.bottom - body.top) / 2;
    CGenericSliderGadget::Layout();
}

void CShowPoi2D3D::Draw() {
    CGenericSliderGadget::Draw();
    if (!iCanvas || !IsHotspotPresent(KHeader)) return;
    const TRect area = GetHotspot(KHeader).Rect();
    // The background is read from the pixel in the middle of the header, so this must come after
    // the base Draw has painted the page and before the text covers it.
    SetTextColours(GetThemeColour(59), iCanvas->ReadPixelColour(area.Center()));
    TTextExtent extent;
    DrawTextBox(extent, KTextCentre, Tptr(GetText(Text("StrPromptShowPoi2D3D"))), area, GetFont(iLabelFont));
    ResetTextStyle();
}

void CSetLowCoveragePreferences::Start(void*) {
    BeginPage("StrLowCoverageWarnPrefTitle", IsFeatureEnabled(174) ? "StrNext" : nullptr);
    AddWordRow("StrLowCoverageWarnPrefOption", 41916);
    Prepare();
}

// ---- 82 status bar ------------------------------------------------------------------------------------------------------------

int32_t CStatusbarSettings::AllowsVerticalBar(int32_t aWidth, int32_t aHeight, int32_t aModel) {
    // Rules out heights up to 200, 480x240, upright screens and models 16 and 17. What is left
    // needs a width of 448 or more, or 320 with a height of 240 or 320. So 480x272 and 320x240
    // pass, while 400x240 and 240x320 do not.
    if (aHeight <= 200 || (aWidth == 480 && aHeight == 240) || aWidth < aHeight) return 0;
    if (aModel == 16 || aModel == 17) return 0;
    return aWidth == 480 || (aWidth != 320 && aWidth >= 448) || (aWidth == 320 && (aHeight == 240 || aHeight == aWidth))
               ? 1
               : 0;
}

void CStatusbarSettings::Start(void*) {
    iStart867 = Word(867);
    const int32_t w = iCanvas ? iCanvas->Width() : 0, h = iCanvas ? iCanvas->Height() : 0;
    if (AllowsVerticalBar(w, h, ModelId())) {
        // The record is a member because the choice screen works on it after Start has returned;
        // ChildResult reads the answer from it.
        iChoice.Reset();
        iChoice.iMessageText = Text("StrTitlePositionStatusBar");
        iChoice.iSecondText = Text("StrPromptPositionStatusBar");
        iChoice.iButton1Text = Text("StrNext");
        AddChoiceItem(iChoice, Text("StrStatusBarHorizontal"), 0);
        AddChoiceItem(iChoice, Text("StrStatusBarVertical"), 1);
        iChoice.iEntries[Word(847) ? 1 : 0].iSelected = 1;
        // The rows are built before the choice opens, so this page is complete beneath it;
        // ChildResult builds them again after the answer.
        ShowRows();
        OpenGadget(225, &iChoice, KCodePosition);
        return;
    }
    ShowRows();
}

void CStatusbarSettings::ShowRows() {
    BeginPage("StrStatusbarShowPrompt", IsFeatureEnabled(173) ? "StrNext" : nullptr);
    // Marks the rows as absent first, since the features below add only some of them and Confirm
    // skips those at -1.
    iCompassRow = iLaneRow = iTimeRow = -1;
    if (IsFeatureEnabled(158)) {
        AddWordRow("StrStatusMaxSpeed", 851);
        AddWordRow("StrStatusbarCurrentTime", 840);
        AddWordRow("StrStatusbarRemainingDistance", 839);
        if (IsFeatureEnabled(61)) AddWordRow("StrStatusbarWendil", 867);
        // Only the low 16 bits of word 835 say whether the compass shows; any nonzero value there
        // ticks the row.
        if (!IsFeatureEnabled(159)) iCompassRow = AddTickRow("StrShowCompass", (Word(835) & 0xFFFF) != 0);
        if (IsFeatureEnabled(129)) {
            CLaneInfoController* lanes = iEnvironment ? iEnvironment->GetLaneInfoController() : nullptr;
            iLaneRow = AddTickRow("StrShowLaneInfo", lanes && lanes->IsLaneInfoEnabled());
        }
    } else {
        // The remaining and arrival times have no word of their own: the
        // rows show the time fields' one switch.
        AddTickRow("StrStatusbarRemainingTime", 1);
        iTimeRow = AddTickRow("StrStatusbarCurrentTime", Word(840));
        AddTickRow("StrStatusbarArrivalTime", 1);
    }
    Prepare();
}

void CStatusbarSettings::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KCodePosition:
            // Closing the choice with its second button leaves the whole status-bar screen, and
            // word 847 keeps its value.
            if (iChoice.iClosedWithSecond) {
                Close();
                return;
            }
            Word(847) = iChoice.iEntries[1].iSelected ? 1 : 0;
            ShowRows();
            return;
        // The chain after confirming is the note on word 867, if needed, then the legal notice,
        // then closing; each child's code starts the next step.
        case KCodeWendil: LegalNotice(); return;
        case KCodeLegal:
        case KCodeFinish: Close(); return;
        default: return;
    }
}

void CStatusbarSettings::Confirm(int32_t) {
    if (!IsFeatureEnabled(158)) {
        // Without feature 158 only the current-time row carries a setting; the ticks of the other
        // two rows are not read.
        Word(840) = IsRowTicked(iTimeRow);
        LegalNotice();
        return;
    }
    WriteWordRows();
    // Keeps the upper 16 bits and replaces the lower ones with 2 or 0: 0x10001 with the row ticked
    // becomes 0x10002.
    if (iCompassRow >= 0) Word(835) = (Word(835) & ~0xFFFF) | (IsRowTicked(iCompassRow) ? 2 : 0);
    if (iLaneRow >= 0) {
        if (CLaneInfoController* lanes = iEnvironment ? iEnvironment->GetLaneInfoController() : nullptr) {
            if (IsRowTicked(iLaneRow)) lanes->EnableLaneInfo();
            else lanes->DisableLaneInfo();
        }
    }
    // The note appears when word 867 is on, unless it was on at the start and word 868 says the
    // note has been shown. Switching it off in one visit and on in a later one brings the note
    // again.
    if (Word(867) == 1 && !(iStart867 == 1 && Word(868) == 1)) {
        Word(868) = 1;
        iQuery.Set(TParamsQueryGadget::KSingleContinue, Text("StrWendilWarn1"), Text("StrPLEASENOTE"), nullptr, nullptr);
        OpenGadget(24, &iQuery, KCodeWendil);
        return;
    }
    LegalNotice();
}

void CStatusbarSettings::LegalNotice() {
    // Word 843 makes the notice appear once; it is set before the screen opens, so later
    // confirmations close at once.
    if (Word(843) == 0) {
        Word(843) = 1;
        OpenGadget(121, nullptr, KCodeLegal);
        // Without a legal-notice screen the page closes at once.
        if (iController && iController->CurrentGadget() == this) Close();
        return;
    }
    Close();
}

// ---- 21 map details ----------------------------------------------------------------------------------------------------------

namespace {
int32_t TrafficFromServices(CGameEnvironment& aEnvironment) { return aEnvironment.TrafficServiceAvailable(); }
int32_t (*gTrafficAvailableQuery)(CGameEnvironment&) = &TrafficFromServices;

constexpr int32_t KFolderPictures = 23;
constexpr int32_t KTypePicture = 22;

// Whether the picture folder holds a file of the picture kind.
int32_t HasPictures(CGameSettings* aSettings) {
    // Stops at the first file of the picture type. Without settings, or with no such file, the
    // answer is 0 and the images row is not offered.
    if (!aSettings) return 0;
    Tbuf<512> folder;
    aSettings->Host().DirectoryPath(KFolderPictures, folder);
    CFileScanner scanner(folder, CFileScanner::KFilesOnly);
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        if (entry->iPath && CFileManager::HasFileType(*entry->iPath, KTypePicture)) return 1;
    }
    return 0;
}
}  // namespace

void CMapDetailGadget::SetTrafficAvailableQuery(int32_t (*aQuery)(CGameEnvironment&)) {
    gTrafficAvailableQuery = aQuery ? aQuery : &TrafficFromServices;
}

int32_t CMapDetailGadget::HasPoiSets() const {
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    return categories && categories->Count() > 0 ? 1 : 0;
}

const std::type_info& CMapDetailGadget::RecordType() const { return typeid(TMapViewOptions); }

void CMapDetailGadget::Start(void* aParameters) {
    // The caller's record, which may be null: traffic then shows unticked and its tick is not
    // stored.
    iOptions = static_cast<TMapViewOptions*>(aParameters);
    BeginPage("StrMapDetailPreference");
    AddTickRow("StrSliderTraffic", iOptions && iOptions->iShowTraffic);
    // Left unbound on purpose of saving: the tick also depends on POI sets being present, and
    // Confirm must be able to refuse it without WriteWordRows storing it.
    iPoiRow = AddTickRow("StrSliderPOI", Word(667) && HasPoiSets());
    iFavouriteRow = AddWordRow("StrSliderFAV", 669);
    iImageRow = HasPictures(Settings()) ? AddWordRow("StrSliderImages", 672) : -1;
    // Neither 0 nor 1, so the first UpdateRows cannot return early and sets the rows and buttons
    // in any case.
    iResting = -1;
    UpdateRows();
    Prepare();
}

void CMapDetailGadget::UpdateRows() {
    // Traffic available and shown: the other rows rest and the third button goes.
    const int32_t resting = iEnvironment && gTrafficAvailableQuery(*iEnvironment) && IsRowTicked(0) ? 1 : 0;
    // Update calls this again and again; without the early return each call would lay out the page
    // and print a line per row anew.
    if (resting == iResting) return;
    iResting = resting;
    // Starts at 1 because the traffic row must stay usable: unticking it is how the user wakes the
    // others.
    for (int32_t i = 1; i < iRowCount; ++i) {
        iRows[i].iEnabled = !resting;
        std::printf("Update() set MapDetails slider #%d to enabled:%d\n", int(i), int(!resting));
    }
    SetExtraButtons(Text("StrAdvanced"), resting ? -1 : Text("StrPOIbutton"));
    Layout();
}

void CMapDetailGadget::Update() {
    CSliderPage::Update();
    // Asked again on each update, so the rows also follow when traffic becomes available or goes
    // away while the page is open.
    UpdateRows();
}

void CMapDetailGadget::OnValueChanged(int32_t aRow, int32_t aValue) {
    std::printf("Update() set MapDetails slider #%d to value:%d\n", int(aRow), int(aValue));
    if (aRow == 0) UpdateRows();
}

void CMapDetailGadget::Confirm(int32_t aButton) {
    // Opens the advanced page on the same options record. Nothing is stored yet, and the ticks
    // here wait for button 1.
    if (aButton == KButton2) {
        OpenGadget(CMapDetailAdvancedGadget::KGadgetNumber, iOptions, KCodeAdvanced);
        return;
    }
    if (iOptions) iOptions->iShowTraffic = IsRowTicked(0);
    // With no POI sets a tick is refused with a message and word 667 keeps its value, but the
    // other rows are still saved and the page closes.
    if (IsRowTicked(iPoiRow) && !HasPoiSets()) {
        FlashTextById(Text("StrNoPoiFound"), 1500);
    } else {
        Word(667) = IsRowTicked(iPoiRow);
    }
    WriteWordRows();
    std::printf("HandleHotspotClick() setting: show traffic:%d poi:%d fav:%d sat:%d\n", int(IsRowTicked(0)),
                int(IsRowTicked(iPoiRow)), int(IsRowTicked(iFavouriteRow)), int(iImageRow >= 0 && IsRowTicked(iImageRow)));
    Close();
}

void CMapDetailGadget::OnOtherButton(int32_t aHotspot) {
    // While the rows rest the third button is withdrawn, and a press is ignored as well.
    if (aHotspot != KButton3 || iResting) return;
    if (!HasPoiSets()) {
        FlashTextById(Text("StrNoPoiFound"), 1500);
        return;
    }
    // Going to the categories implies showing POIs, so the row is ticked; word 667 itself changes
    // only on confirming.
    SetRow(iPoiRow, KTickedValue);
    OpenGadget(31, nullptr, KCodePoiCategories);
}

void CMapDetailGadget::ChildResult(int32_t) { Layout(); }

// ---- 22 advanced map details ---------------------------------------------------------------------------------------------------

const std::type_info& CMapDetailAdvancedGadget::RecordType() const { return typeid(TMapViewOptions); }

void CMapDetailAdvancedGadget::Start(void* aParameters) {
    iOptions = static_cast<TMapViewOptions*>(aParameters);
    BeginPage("StrMapDetailPreference");
    AddWordRow("StrSliderRoadNames", 671);
    if (IsFeatureEnabled(133)) AddWordRow("StrMarkers", 67);
    // Friends on the map need the friends service, which is not attached.
    if (IsFeatureEnabled(177)) Word(673) = 0;
    else AddWordRow("StrCOORDINATES", 673);
    Prepare();
}

void CMapDetailAdvancedGadget::Confirm(int32_t aButton) {
    if (aButton == KButton1) {
        WriteWordRows();
        // The detail the map browser asks of the map: with road names or without.
        if (iOptions) iOptions->iSpare = Word(671) ? 15 : 3;
    }
    Close();
}

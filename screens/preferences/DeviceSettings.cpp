/*
 * Settings screens for brightness, volume, a headset test, demo speed and the FM transmitter, and
 * a countdown that ends in suspend. The slider pages load numbered settings words in Start, may
 * try a value on the device in OnValueChanged, and settle it in Confirm. The transmitter screen
 * redirects the voice while it is open, so its ways out have to put the speakers back. It also
 * opens two child dialogs, whose answers return through ChildResult with a code. The countdown
 * works from Update, which compares the clock with its starting time.
 */
#include "screens/preferences/DeviceSettings.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentLook.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "music/MusicServer.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "screens/preferences/StatusScreens.h"

namespace {

constexpr int32_t KTextFormat = 512;         // StrFmt
constexpr int32_t KTextContinue = 6;         // StrContinue
constexpr int32_t KTextFinished = 9;         // StrFinished
constexpr int32_t KTextTestSound = 29;       // StrTestSound
constexpr int32_t KTextChange = 35;          // StrChange
constexpr int32_t KTextNoVoice = 769;        // StrErrNoVoiceSelected
constexpr int32_t KTextOneMoment = 577;      // StrOneMomentPlease
constexpr int32_t KTextButtonPressed = 1393; // StrHeadsetButton1Pressed
constexpr int32_t KTestSound = 12;
constexpr int32_t KTransmitterSound = -130;
constexpr int32_t KSpeakerTransmitter = 3;

int32_t ModelId() { return CPDDevice::Instance().ModelId(); }

// Gives null without an environment, so each caller tests the result before using it.
CVoiceManager* Voices(CGameEnvironment* aEnvironment) { return aEnvironment ? aEnvironment->GetVoiceManager() : nullptr; }

// A missing player counts as silence, so code that waits for a sound to end does not wait for
// good.
int32_t IsSoundPlaying(CGameEnvironment* aEnvironment) {
    Audio::ISoundPromptPlayer* player = aEnvironment ? aEnvironment->GetSoundPlayer() : nullptr;
    return player ? player->IsPlaying() : 0;
}


// Brings the backlight back in line with the settings after a level was tried directly on the
// device.
void ApplyBrightness(CGameSettings* aSettings) {
    if (aSettings) aSettings->ApplyBacklight(1);
}

}  // namespace

// ---- 19 brightness ----------------------------------------------------------------------------------------

void CBrightnessGadget::Start(void* aParameters) {
    iCancelled = static_cast<int32_t*>(aParameters);
    if (iCancelled) *iCancelled = 0;
    BeginPage("StrBrightnessPreference");
    AddSlider(0, 100, 5, Text("StrDayBrightnessSliderTitle"), 1, nullptr);
    SetRow(0, Word(801));
    AddSlider(0, 100, 5, Text("StrNightBrightnessSliderTitle"), 1, nullptr);
    SetRow(1, Word(802));
    CGameSettings* settings = Settings();
    const int32_t sensor = settings ? settings->Host().HasLightSensor() : 0;
    iSensorRow = sensor ? AddTickRow("StrLinkBrightnessToSensor", Word(381)) : -1;
    // The condition reads as (sensor or feature 126). With a light sensor both boxes exist; with
    // the feature alone, only this one. So a sensor box implies a darkness box.
    iDarknessRow = sensor || IsFeatureEnabled(126) ? AddTickRow("StrLinkSchemeToDarkness", Word(379)) : -1;
    const int32_t model = ModelId();
    if (model == 10 || model == 14 || IsModelGroupB()) SetExtraButtons(KTextCancel, -1);
    Prepare();
}

void CBrightnessGadget::OnValueChanged(int32_t aRow, int32_t aValue) {
    // The day or night level is tried at once; the check-boxes only change.
    if (aRow != 0 && aRow != 1) return;
    // Goes to the backlight only. Words 801 and 802 keep the old levels until Confirm, which is
    // what lets Cancel go back to them.
    CPDDevice::Instance().Backlight().SetLevel(aValue);
    Word(382) = 1;
    SaveSettingsIn(2);
}

void CBrightnessGadget::Confirm(int32_t aButton) {
    if (aButton == KButton2) {
        if (iCancelled) *iCancelled = 1;
        // The words still hold the levels from before, so applying the settings takes back what
        // the sliders tried.
        ApplyBrightness(Settings());
        Close();
        return;
    }
    Word(801) = Row(0).iValue;
    Word(802) = Row(1).iValue;
    // Testing the darkness box first covers the sensor box too, since the latter does not occur
    // without it.
    if (iDarknessRow >= 0) {
        if (iSensorRow >= 0) Word(381) = IsRowTicked(iSensorRow);
        Word(379) = IsRowTicked(iDarknessRow);
        // The colours follow the sun: checked at once.
        if (IsFeatureEnabled(126) && iEnvironment && iEnvironment->Look()) iEnvironment->Look()->NightCheck().RunNow();
        Word(380) = 0;
    }
    ApplyBrightness(Settings());
    Close();
}

// ---- 18 volume ------------------------------------------------------------------------------------------------

void CSoundVolumeGadget::Start(void*) {
    iMusicWasPlaying = 0;
    BeginPage("StrVolume");
    // The lowest volume is 10 unless feature 53 is on, which lets the slider go down to 0. Confirm
    // has a matching case for volume 0.
    AddSlider(IsFeatureEnabled(53) ? 0 : 10, 100, 5, Text("StrSliderSoundVolume"), 1, nullptr);
    SetRow(0, Word(800));
    SetExtraButtons(KTextTestSound, -1);
    CGameSettings* settings = Settings();
    iRows[0].iEnabled = settings && settings->IsAudioOnExternalSpeaker() ? 0 : 1;
    Prepare();
}

int32_t CSoundVolumeGadget::HandleCommand(int32_t aCode) {
    const int32_t result = CSliderPage::HandleCommand(aCode);
    // The volume may have changed elsewhere (the headset, a volume key).
    if (iController && iController->CurrentGadget() == this) SetRow(0, Word(800));
    return result;
}

void CSoundVolumeGadget::OnValueChanged(int32_t aRow, int32_t aValue) {
    if (aRow != 0) return;
    CGameSettings* settings = Settings();
    if (settings && settings->IsAudioOnExternalSpeaker()) {
        // The car radio's own knob sets the volume.
        FlashTextById(KTextCarRadioVolume, 1501);
        return;
    }
    Apply(aValue);
}

// The volume has been set elsewhere; only the slider follows here, and nothing is applied a second
// time.
void CSoundVolumeGadget::OnHeadsetVolume(int32_t aNew, int32_t) {
    SetRow(0, aNew);
    Layout();
}

void CSoundVolumeGadget::CloseOnHeadsetButton(int32_t aTextNumber, int32_t aMs) {
    FlashTextById(aTextNumber, aMs);
    Close();
}

// Word 372 marks that the sound has been brought back for this adjustment. While it is 0, the
// first call does the one-off work below; later steps go straight to storing and setting the
// volume.
void CSoundVolumeGadget::Apply(int32_t aValue) {
    CGameSettings* settings = Settings();
    if (settings && Word(372) == 0) {
        Word(372) = 1;
        // Music that plays on with the sound off keeps it off when the
        // screen closes; music the sound's switching off paused plays on.
        const bool musicFeatures = IsFeatureEnabled(CMusicServer::KFeatureMp3) || IsFeatureEnabled(CMusicServer::KFeatureIpod);
        CMusicServer* music = musicFeatures && iEnvironment ? iEnvironment->MusicServer() : nullptr;
        // This is true only with a music server present, so the later uses of music behind it need
        // no null test of their own.
        const bool selected = music && music->SelectSource() != CMusicServer::KSourceNone;
        // Must be noted before the resume further down, or music restarted here would count as
        // music that had been playing with the sound off.
        iMusicWasPlaying = selected && !music->IsPaused() && !music->IsPausedBySoundOff() ? 1 : 0;
        SetVolume(settings->RestoreSoundOn() ? Word(800) : 0);
        if (IsFeatureEnabled(163) && Word(371)) {
            CVoiceManager* voices = Voices(iEnvironment);
            if (!(Word(39006) && voices && voices->IsVoiceOutputAvailable())) Word(39006) = 1;
        }
        // Resumes only music that the sound's switching off had paused. Music the user paused
        // stays paused, and the mark is cleared once the music plays again.
        if (selected && music->IsPaused() && music->IsPausedBySoundOff()) {
            music->TogglePause(1);
            music->SetPausedBySoundOff(0);
        }
    }
    Word(800) = aValue;
    SetVolume(Word(800));
}

void CSoundVolumeGadget::Confirm(int32_t aButton) {
    CGameSettings* settings = Settings();
    // The test button applies the slider's volume and plays a sound, but leaves the page open.
    // Without voice output it shows a message instead and changes no volume.
    if (aButton == KButton2) {
        CVoiceManager* voices = Voices(iEnvironment);
        if (voices && voices->IsVoiceOutputAvailable()) {
            Apply(Row(0).iValue);
            if (voices->HasLoadedVoice() || voices->IsComputerVoiceSelected()) PlaySound(KTestSound);
        } else {
            FlashTextById(KTextNoVoice, 1500);
        }
        return;
    }
    if (!settings || !settings->IsAudioOnExternalSpeaker()) Apply(Row(0).iValue);
    // Music was already playing with the sound off, so words 372 and 371 go back to 0 instead of
    // leaving the sound switched on. In the other case the sound is restored at the chosen volume,
    // or at 0 if the settings say it is off.
    if (iMusicWasPlaying) {
        Word(372) = 0;
        Word(371) = 0;
    } else if (settings) {
        SetVolume(settings->RestoreSoundOn() ? Word(800) : 0);
    }
    // Volume 0 with word 371 set becomes a toggle of the sound, and word 377 then keeps its
    // earlier volume. Otherwise 377 follows word 800. After the branch for playing music, 371 is
    // 0, so that path ends in the copy.
    if (IsFeatureEnabled(53) && Word(800) == 0 && Word(371)) {
        if (iEnvironment) iEnvironment->SoundHooks().ToggleSound();
    } else {
        Word(377) = Word(800);
    }
    Close();
}

// ---- 106 headset test ------------------------------------------------------------------------------------------

void CTestHeadSetGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsHeadsetTest*>(aParameters);
    const int32_t mode = iRecord ? iRecord->iMode : 0;
    if (iRecord) iRecord->iResult = 0;
    iTests = iPending = iWaitShown = 0;
    BeginPage(mode ? "StrHiFiSoundTestTitle" : "StrHeadsetSoundTestTitle", "StrContinue");
    AddSlider(10, 100, 5, Text(mode ? "StrHiFiVolume" : "StrHeadsetVolume"), 1, nullptr);
    SetRow(0, Word(800));
    SetExtraButtons(KTextTestSound, -1);
    if (mode && iRecord && iRecord->iInstruction) iReservedBelow = 60;
    else iReservedBelow = 0;
    Prepare();
}

// Stores and sets the volume at once, so the slider is heard as it moves, whatever word 371 says.
// Confirm corrects for that on the way out.
void CTestHeadSetGadget::OnValueChanged(int32_t aRow, int32_t aValue) {
    if (aRow != 0) return;
    Word(800) = aValue;
    SetVolume(aValue);
}

void CTestHeadSetGadget::SetVolumeFromHeadset(int32_t aValue) {
    SetRow(0, aValue);
    // Reads the value back from the row instead of using aValue, so the word holds what the slider
    // shows.
    Word(800) = Row(0).iValue;
    Layout();
}

void CTestHeadSetGadget::OnHeadsetButton() { CloseOnHeadsetButton(KTextButtonPressed, 1500); }

void CTestHeadSetGadget::CloseOnHeadsetButton(int32_t aTextNumber, int32_t aMs) {
    FlashTextById(aTextNumber, aMs);
    Close();
}

void CTestHeadSetGadget::Confirm(int32_t aButton) {
    if (aButton == KButton1) {
        OnValueChanged(0, Row(0).iValue);
        // Trying the volume may have made a switched-off sound audible; with word 371 at 0 the
        // volume returns to 0 before the page closes.
        SetVolume(Word(371) ? Word(800) : 0);
        Close();
        return;
    }
    OnValueChanged(0, Row(0).iValue);
    // The waiting message appears once per visit, on the first test in mode 1.
    if (iRecord && iRecord->iMode == 1 && !iWaitShown) {
        iWaitShown = 1;
        FlashTextById(KTextOneMoment, 8000);
    }
    // Pressing the test button while a sound still plays does not count as a new test, though the
    // sound is requested again below.
    if (!IsSoundPlaying(iEnvironment)) {
        ++iTests;
        iPending = 1;
    }
    CVoiceManager* voices = Voices(iEnvironment);
    if (voices && (voices->HasLoadedVoice() || voices->IsComputerVoiceSelected())) PlaySound(KTestSound);
}

void CTestHeadSetGadget::Update() {
    CSliderPage::Update();
    const int32_t phase = EnvironmentBlinkPhase(iEnvironment);
    // Looks only when the blink phase changes, not on each update. A pending test counts once the
    // player is silent, so the result is still 0 if the page is left before the first test sound
    // has ended.
    if (phase != iBlink && iPending && !IsSoundPlaying(iEnvironment)) {
        // A test sound has been heard out: the test counts as confirmed.
        iPending = 0;
        if (iRecord) iRecord->iResult = iTests > 0 ? 1 : 0;
    }
    iBlink = phase;
}

void CTestHeadSetGadget::Draw() {
    CSliderPage::Draw();
    if (!iCanvas || !iRecord || iRecord->iMode != 1 || !iRecord->iInstruction || iRowCount == 0) return;
    const TRect row = GetHotspot(KFirstRow).Rect();
    // The instruction fills the space from below the slider row to the bottom of the body, room
    // for which Start asked with iReservedBelow.
    const TRect area(row.left, row.bottom, row.right, GetHotspot(KBody).iBottom);
    SetTextColours(GetThemeColour(59), iCanvas->ReadPixelColour(area.Center()));
    TTextExtent extent;
    DrawTextBox(extent, KTextCentre, Tptr(iRecord->iInstruction), area, GetFont(iLabelFont));
    ResetTextStyle();
}

// ---- 122 demo speed ----------------------------------------------------------------------------------------------

void CDemoSpeedGadget::Start(void* aParameters) {
    iCancelled = static_cast<int32_t*>(aParameters);
    if (iCancelled) *iCancelled = 0;
    BeginPage("StrMsgBuildingDemo");
    const int32_t coarse = IsModelId45_49_69_70() || IsModelId50() || IsModelId51();
    AddSlider(10, 500, coarse ? 10 : 5, Text("StrDemoSpeed"), 1, nullptr);
    // The word and the slider use different scales: word 21 shows as 21 * 5 - 5 = 100, and Confirm
    // turns 100 back into 100 / 5 + 1 = 21. The two formulas must stay inverse to each other.
    SetRow(0, Word(808) * 5 - 5);
    SetExtraButtons(KTextCancel, -1);
    Prepare();
}

void CDemoSpeedGadget::Confirm(int32_t aButton) {
    if (aButton == KButton2) {
        if (iCancelled) *iCancelled = 1;
    } else {
        Word(808) = Row(0).iValue / 5 + 1;
    }
    Close();
}

// ---- 230 FM transmitter ------------------------------------------------------------------------------------------

CFMSettingsGadget::CFMSettingsGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CFMSettingsGadget";
}

// Returns a reference, so callers can read and write a settings word alike. Without settings it
// hands out a scratch value reset to 0: reads give 0 and writes are lost.
int32_t& CFMSettingsGadget::Word(int32_t aWord) {
    if (CGameSettings* settings = GetSettings()) return (*settings)[aWord];
    iScratch = 0;
    return iScratch;
}

void CFMSettingsGadget::SaveSoon() {
    if (iEnvironment) iEnvironment->ScheduleSettingsSave(30);
}

// Counts in hundredths and rounds to tenths at the end. "87.85" gives 8785, then (8785 + 5) / 10 =
// 879. Reading stops at a second separator or at another character, and a text without digits
// gives 0.
int32_t CFMSettingsGadget::FrequencyOfText(const Tdes& aText) {
    // Tenths of a MHz from "87.85": whole part and up to two decimals, rounded.
    Tbuf<32> text(aText);
    const char* p = text.PtrZ();
    int64_t hundredths = 0;
    int32_t decimals = -1;
    for (; *p; ++p) {
        if (*p == '.' || *p == ',') {
            if (decimals >= 0) break;
            decimals = 0;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        // Digits past the second decimal are skipped, not rounded: "87.849" counts as 8784 and
        // gives 878.
        if (decimals >= 2) continue;
        hundredths = hundredths * 10 + (*p - '0');
        if (decimals >= 0) ++decimals;
        if (hundredths > 100000000) break;
    }
    // Fills up missing decimals so the value is in hundredths: "87.9" goes from 879 to 8790, and
    // "101" from 101 to 10100.
    for (int32_t d = decimals < 0 ? 0 : decimals; d < 2; ++d) hundredths *= 10;
    return int32_t((hundredths + 5) / 10);
}

void CFMSettingsGadget::ShowFrequency() {
    const int32_t f = Word(793);
    Tbuf<32> unit(GetText(StringNumberOfName("StrFreqPostfix")));
    FillText(Tptr(GetText(StringNumberOfName("StrFMSettingsText"))), {f / 10, f % 10, unit}, iText);
    // The query holds a pointer into iText, a member, so the text outlives this call. A caller
    // that changes the frequency later still has to call Layout, as ChildResult does.
    iOwn.iText[0] = iText.PtrZ();
}

void CFMSettingsGadget::Start(void* aParameters) {
    iChanged = 0;
    iUpdates = 0;
    iOwn.Init(0, 0, KTextFormat, StringNumberOfName("StrFMSettingsTitle"), "", nullptr, nullptr);
    iOwn.iAffirmativeText = KTextFinished;
    iOwn.iNegativeText = StringNumberOfName("StrStop");
    iOwn.iThirdText = KTextChange;
    // Comes after Init, which sets an empty text, and before the base class starts with the
    // finished record.
    ShowFrequency();
    CGenericQueryGadget::Start(&iOwn);
    if (Word(390)) {
        // Flight mode: no transmitter.
        CGadget::Close();
        return;
    }
    MRadioTransmitter& transmitter = CPDDevice::Instance().RadioTransmitter();
    // Word 794 says whether broadcasting is on. If it is on already, neither the message nor the
    // transmitter is touched again.
    if (Word(794) == 0) {
        Tbuf<64> frequency;
        frequency.Format("%d.%d", int(Word(793) / 10), int(Word(793) % 10));
        Tbuf<256> message;
        FillText(Tptr(GetText(StringNumberOfName("StrBroadcastEnabled"))), {frequency}, message);
        ShowFlashMessage(message.PtrZ(), 1500);
        Word(794) = 1;
        transmitter.SetFrequency(Word(793));
        transmitter.iFrequency = Word(793);
    }
    SaveSoon();
    // The voice goes out through the transmitter while the screen is open.
    iRedirected = 0;
    if (CGameSettings* settings = GetSettings()) {
        // The speakers are saved only when the voice is not on the transmitter yet; then
        // iRedirected tells the ways out that there is something to restore.
        if (settings->GetVoiceSpeaker() != KSpeakerTransmitter) {
            iSavedMusic = settings->GetMusicSpeaker();
            iSavedVoice = settings->GetVoiceSpeaker();
            settings->SetVoiceSpeaker(KSpeakerTransmitter);
            iRedirected = 1;
        }
    }
    // A caller can pass a non-zero integer to go straight to the frequency entry on top of this
    // screen.
    if (aParameters && *static_cast<int32_t*>(aParameters)) OpenEntry();
}

void CFMSettingsGadget::Close() {
    if (iRedirected) {
        if (CGameSettings* settings = GetSettings()) {
            settings->SetMusicSpeaker(iSavedMusic);
            settings->SetVoiceSpeaker(iSavedVoice);
        }
        // Cleared once the speakers are back, so a second Close can't overwrite a later choice
        // with the saved one.
        iRedirected = 0;
    }
    StopSounds();
    CGenericQueryGadget::Close();
}

void CFMSettingsGadget::Update() {
    CGenericQueryGadget::Update();
    // The test sound plays through the transmitter over and over.
    if (iController && iController->CurrentGadget() != this) return;
    // The first update plays at once. After that the sound repeats only when the last one has
    // ended and at least 20 updates have passed, which leaves a gap after a short or failed sound.
    if (iUpdates == 0 || (!IsSoundPlaying(iEnvironment) && iUpdates >= 20)) {
        PlaySound(KTransmitterSound);
        iUpdates = 0;
    }
    ++iUpdates;
}

int32_t CFMSettingsGadget::HandleCommand(int32_t aCode) {
    // Back leaves as Finished does; Stop is only its own button.
    if (aCode == KKeyBack) {
        AnswerAffirmative();
        return 0;
    }
    return CGenericQueryGadget::HandleCommand(aCode);
}

// The entry record is a member because the child works on it after this function has returned;
// ChildResult reads the answer from it.
void CFMSettingsGadget::OpenEntry() {
    iEntry.Reset(1);
    iEntry.iTitle.CopyZ(GetText(StringNumberOfName("StrFreqPrompt")));
    iEntry.iHint.CopyZ(GetText(StringNumberOfName("StrFreqPostfix")));
    const int32_t f = Word(793), a = Word(796), b = Word(797);
    // Offers the other preset when one of them is in use. With presets 879 and 1011 and 879
    // playing, the entry starts at 101.1; a frequency that is neither starts as itself.
    const int32_t initial = f == a ? b : f == b ? a : f;
    iEntry.SetDecimalInput(87.9, 107.9, initial / 10.0, 1, 5, 1, '.');
    iEntry.iPresetCount = 2;
    iEntry.iPresets[0].Format("%d.%d", int(a / 10), int(a % 10));
    iEntry.iPresets[1].Format("%d.%d", int(b / 10), int(b % 10));
    iEntry.iCurrentPreset = -1;
    for (int32_t i = 0; i < 2; ++i) {
        // Compares the texts, so the presets must be written in the same form as the entry's
        // number. If both presets are equal, the second is marked.
        if (std::strcmp(iEntry.iPresets[i].PtrZ(), iEntry.iText.PtrZ()) == 0) iEntry.iCurrentPreset = i;
    }
    OpenGadget(CGenericInputGadget::KNumber, &iEntry, KCodeEntry);
}

void CFMSettingsGadget::AnswerThird() { OpenEntry(); }

void CFMSettingsGadget::AnswerAffirmative() {
    const int32_t f = Word(793);
    // Asks where to store the frequency only if it was changed here and neither preset has it;
    // otherwise the screen simply closes.
    if (iChanged && f != Word(796) && f != Word(797)) {
        Tbuf<32> unit(GetText(StringNumberOfName("StrFreqPostfix")));
        Tbuf<64> frequency;
        frequency.Format("%d.%d", int(f / 10), int(f % 10));
        Tbuf<256> message;
        FillText(Tptr(GetText(StringNumberOfName("StrStoreFrequencyPrompt"))), {frequency, unit}, message);
        iStore.InitWithText(0, 0, KTextFormat, StringNumberOfName("StrNewFrequency"), message);
        iStore.iAffirmativeText = KTextContinue;
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t stored = Word(796 + i);
            iStoreButtons[i].Format("%d.%d ", int(stored / 10), int(stored % 10));
            iStoreButtons[i].Append(unit);
        }
        // No text numbers for these two buttons: their captions are the literals below, each
        // showing the preset it would replace. The literals point into iStoreButtons, which lives
        // as long as this gadget.
        iStore.iNegativeText = iStore.iThirdText = -1;
        iStore.iNegativeLiteral = iStoreButtons[0].PtrZ();
        iStore.iThirdLiteral = iStoreButtons[1].PtrZ();
        OpenGadget(CGenericQueryGadget::KGadgetNumber, &iStore, KCodeStore);
        return;
    }
    Close();
}

// Switches the transmitter off for good, unlike Close, which only ends the redirection. The saved
// speakers are put back first, and then a speaker that still names the transmitter is moved to 0,
// since the saved music speaker may have been the transmitter itself.
void CFMSettingsGadget::AnswerNegative() {
    Word(794) = 0;
    if (CGameSettings* settings = GetSettings()) {
        if (iRedirected) {
            settings->SetMusicSpeaker(iSavedMusic);
            settings->SetVoiceSpeaker(iSavedVoice);
            iRedirected = 0;
        }
        if (settings->GetVoiceSpeaker() == KSpeakerTransmitter) settings->SetVoiceSpeaker(0);
        if (settings->GetMusicSpeaker() == KSpeakerTransmitter) settings->SetMusicSpeaker(0);
    }
    SaveSoon();
    CPDDevice::Instance().RadioTransmitter().iFrequency = 0;
    FlashTextById(StringNumberOfName("StrBroadcastDisabled"), 1500);
    Close();
}

void CFMSettingsGadget::ChildResult(int32_t aCode) {
    if (aCode == KCodeEntry) {
        if (iEntry.iCancelled) return;
        const int32_t f = FrequencyOfText(iEntry.iText);
        // An unchanged frequency leaves the settings, the transmitter and iChanged alone, so no
        // question about storing follows.
        if (f != Word(793)) {
            Word(793) = f;
            MRadioTransmitter& transmitter = CPDDevice::Instance().RadioTransmitter();
            transmitter.SetFrequency(f);
            transmitter.iFrequency = f;
            Word(794) = 1;
            SaveSoon();
            ShowFrequency();
            iChanged = 1;
            Layout();
        }
        return;
    }
    // Answer 1 replaces the first preset and answer 2 the second; any other answer stores nothing.
    // The screen closes in each case, because the question is asked only on the way out.
    if (aCode == KCodeStore) {
        if (iStore.iAnswerIndex == 1) Word(796) = Word(793);
        else if (iStore.iAnswerIndex == 2) Word(797) = Word(793);
        if (iStore.iAnswerIndex == 1 || iStore.iAnswerIndex == 2) SaveSoon();
        Close();
    }
}

// ---- 239 automatic suspend -----------------------------------------------------------------------------------------

CAutoSuspendGadget::CAutoSuspendGadget(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CAutoSuspendGadget";
}

void CAutoSuspendGadget::ShowSeconds() {
    Tbuf<64> device;
    GetDeviceName(device);
    FillText(Tptr(GetText(StringNumberOfName("StrAutoSuspendInCountdown"))), {device, iShown}, iText);
    iOwn.iText[0] = iText.PtrZ();
}

void CAutoSuspendGadget::Start(void*) {
    // The countdown is measured from this moment, not counted in updates, so a slow or skipped
    // update does not stretch it.
    iStart = Now();
    iShown = KSeconds;
    iOwn.Init(0, 0, KTextFormat, StringNumberOfName("StrAutoSuspendTitle"), "", nullptr, nullptr);
    iOwn.iAffirmativeText = KTextCancel;
    iOwn.iNegativeText = -1;
    ShowSeconds();
    CGenericQueryGadget::Start(&iOwn);
}

// Ends the overlay through the controller, by its bit; both the cancelling keys and the end of the
// countdown come through here.
void CAutoSuspendGadget::EndCountdown() {
    if (iController) iController->EndOverlay(KOverlayBit);
}

void CAutoSuspendGadget::Update() {
    CGenericQueryGadget::Update();
    // While something else is on top, the display and the suspend wait but the clock runs on, so
    // the suspend may follow at once when this gadget is current again.
    if (iController && iController->CurrentGadget() != this) return;
    // Whole seconds, rounded down: after 2500 ms two seconds are gone. The text and layout are
    // renewed only when this number changes.
    const int32_t left = KSeconds - int32_t((Now() - iStart) / 1000);
    if (left != iShown) {
        iShown = left;
        ShowSeconds();
        Layout();
    }
    if (left < 1) {
        // The overlay ends before the device sleeps. The time left stays below 1 from now on, so
        // an overlay still running would ask for suspend again. The environment prepares for
        // standby before the device is told to suspend.
        EndCountdown();
        ++iSuspensions;
        if (iEnvironment) iEnvironment->PrepareForStandby(1);
        CPDDevice::Instance().Suspend();
    }
}

int32_t CAutoSuspendGadget::HandleCommand(int32_t aCode) {
    // These codes stop the countdown and leave the device on; other keys take the normal path of a
    // query.
    switch (aCode) {
        case 13:
        case 14:
        case 27:
        case 'Y':
        case 'y': EndCountdown(); return 0;
        default: return CGenericQueryGadget::HandleCommand(aCode);
    }
}

// The voice commands of the menu's settings family: the voice item opens the
// voice list (with the voice-browser feature) or the voice image chooser on
// the menu's chooser record; "delete a voice" opens it with deleting
// allowed. The other settings commands come with their flows.
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/language/StringNames.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/voices/VoiceChooserRecord.h"

namespace {

constexpr int32_t KCommandVoice = 19495;
constexpr int32_t KCommandDeleteVoice = 194952;
constexpr int32_t KCommandVoiceSwitch = 44000;
constexpr int32_t KVoiceSwitchedOff = -2;
constexpr int32_t KWordAdvancedMenus = 686;
constexpr int32_t KFeatureVoiceBrowser = 50;
constexpr int32_t KFeatureTarrowin = 163;
constexpr int32_t KWordVoiceGuidance = 39006;
constexpr int32_t KTextDeleteVoice = 3270;  // StrDeleteVoice

// The chooser record the menu keeps (one menu screen exists).
TParamsVoiceChooser& ChooserRecord() {
    static TParamsVoiceChooser record;
    return record;
}

}  // namespace

// The voice item of the voice page: a voice that speaks is switched off
// (remembered with its computer-voice switch), a voice switched off comes
// back; with none to come back, the voice chooser opens.
void CMainMenuGadget::SwitchVoice() {
    CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
    if (!voices) return;
    if (!voices->IsVoiceOutputAvailable()) {
        voices->SwitchVoiceOn();
        if (!voices->IsVoiceOutputAvailable()) {
            FlashTextById(StringNumberOfName("StrVoiceNotFound"), 1500);
            Dispatch(KCommandVoice);
            return;
        }
    } else {
        voices->SwitchVoiceOff();
        // Switched off by the user, not just none chosen.
        voices->SetSelectedVoice(KVoiceSwitchedOff);
    }
    SaveWithin(15);
    Layout();
    if (!SettingsWord(KWordAdvancedMenus)) Close();
}

int32_t CMainMenuGadget::DispatchVoice(int32_t aCommand) {
    if (aCommand == KCommandVoiceSwitch) {
        SwitchVoice();
        return 1;
    }
    if (aCommand != KCommandVoice && aCommand != KCommandDeleteVoice) return DispatchSettings(aCommand);
    TParamsVoiceChooser& record = ChooserRecord();
    record.Reset();
    if (aCommand == KCommandDeleteVoice) {
        record.iDeleteAllowed = 1;
        record.iTitle = KTextDeleteVoice;
    }
    const int32_t gadget = IsFeatureEnabled(KFeatureVoiceBrowser) ? KVoiceListGadget : KVoiceChooserGadget;
    OpenGadget(gadget, &record, aCommand);
    return 0;
}

int32_t CMainMenuGadget::ResumeVoice(int32_t aCode) {
    if (aCode != KCommandVoice) return ResumeSettings(aCode);
    const TParamsVoiceChooser& record = ChooserRecord();
    // With the simplified voice menu a chosen voice switches the spoken
    // instructions on.
    if (IsFeatureEnabled(KFeatureTarrowin) && !record.iDeleteAllowed && record.iChosenIndex >= 0) {
        if (CGameSettings* settings = GetSettings()) (*settings)[KWordVoiceGuidance] = 1;
    }
    SaveWithin(15);
    CloseUnlessSimpleMenu();
    return 1;
}

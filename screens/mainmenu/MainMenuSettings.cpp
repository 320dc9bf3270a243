// The settings commands of the menu that take more than one step: the
// language (and then a voice of the new language), the owner's address with
// the PIN that protects it, restoring the factory settings, the advanced
// menus switch and the help menu. Each step opens its screen with one of the
// menu's records; the menu goes on from the answer in the same record.
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "services/identity/RuzevuManager.h"
#include "tracking/GpsTracker.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "ui/framework/GadgetController.h"

namespace {

// Most of these commands also serve as the return code of the screen they open, so
// DispatchSettings and ResumeSettings have to agree on them. The four owner lines must stay
// consecutive, because their index is found by subtraction.
enum : int32_t {
    KSchematic = 19543, KSchematicSpeed = 19504, KLanguage = 19498, KLanguageChanged = 19541, KVoice = 19495, KHelp = 19542, KReset = 19544, KResetConfirm = 19547,
    KStartupWizard = 19545, KAskOwner = 19801, KOwnerLine1 = 19802, KOwnerLine4 = 19805, KOldCode = 19808,
    KNewCode1 = 19809, KNewCode2 = 19810, KPinSwitch = 19811, KAskProtect = 19806, KAlreadyPinned = 19807,
    KPrivacyAfterPin = 196611, KAdvanced = 700112, KPromptPrefs = 19521, KPromptSettings = 195211
};
enum : int32_t { KGadgetQuery = 24, KGadgetInput = 35, KGadgetLanguage = 3, KGadgetHelp = 220, KGadgetPrivacy = 324 };
enum : int32_t {
    KFeatureRuzevuTraffic = 11, KFeatureItinerary = 56, KFeaturePhone = 67, KFeatureMessageBoxes = 115,
    KFeatureTransportMode = 125, KFeatureTarrowin = 163, KFeatureBluetooth = 184, KFeatureWork = 198,
    KFeatureQuoretServices = 229, KFeatureMainMenuOnStart = 242, KFeatureSimpleHelp = 244
};
enum : int32_t {
    KWordLanguage = 2, KWordAdvanced = 686, KWordPin = 688, KWordHelpSeen = 39882, KWordVoiceCheck = 836,
    KWordVoiceGuidance = 39006
};
// Written to the PIN word whenever protection is taken away or a new code is not completed.
constexpr int32_t KNoPin = -1;
constexpr int32_t KOwnerTextFlags = 0x5100;
constexpr int32_t KOwnerTextKind = 10;

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// The trace of the factory reset's steps (the last reset's, oldest first).
std::vector<std::string>& ResetTrace() {
    // Created on first use and kept until the program ends, so the reference given out stays valid
    // from one reset to the next.
    static std::vector<std::string> trace;
    return trace;
}

}  // namespace

// Gives out the live list, not a copy. The next factory reset clears it, so a caller who needs the
// old steps must copy them first.
const std::vector<std::string>& MainMenuFactoryResetTrace() { return ResetTrace(); }

// ---- the steps the flows share --------------------------------------------------------------------------------

void CMainMenuGadget::AskQuery(int32_t aFlags, int32_t aMessage, int32_t aTitle, int32_t aCode) {
    // The record is replaced as a whole on each question. Anything extra, such as an animation, an
    // event handler or other button texts, must be set after this call or it is lost.
    iQuery = TParamsQueryGadget();
    iQuery.Set(aFlags, aMessage, aTitle, nullptr, nullptr);
    OpenGadget(KGadgetQuery, &iQuery, aCode);
}

// Opens the shared input record for a number within the given limits. The callers here use 1000 to
// 9999, which admits just the four-digit codes without a leading zero.
void CMainMenuGadget::AskNumber(int32_t aTitle, int32_t aMinimum, int32_t aMaximum, int32_t aCode) {
    iInput.Reset(1);
    iInput.iTitle.Copy(Tptr(GetText(aTitle)));
    iInput.SetNumberInput(aMinimum, aMaximum, 0);
    // The code starts empty: no number is shown to overwrite.
    iInput.iText.SetLength(0);
    OpenGadget(KGadgetInput, &iInput, aCode);
}

void CMainMenuGadget::SaveNow() {
    // The map's settings (the PIN among them) and the global ones.
    if (!iEnvironment) return;
    // The map's settings are written before the global ones.
    iEnvironment->SaveMapSettingsNow(0);
    iEnvironment->SaveSettingsNow(0);
}

void CMainMenuGadget::SavePinNow() {
    // The mark is set before the save, so that the save already runs with it.
    CGameSettings::PinChanged() = 1;
    SaveNow();
}

// ---- dispatch ---------------------------------------------------------------------------------------------------

int32_t CMainMenuGadget::DispatchSettings(int32_t aCommand) {
    CGameSettings* settings = GetSettings();
    // A case opens its screen with aCommand as the return code, which brings the answer to the
    // same number in ResumeSettings. Commands not known here go on to DispatchPictures.
    switch (aCommand) {
        case KSchematic: return SchematicCommand();
        case KSchematicSpeed: AskSchematicSpeed(); return 1;
        case KLanguage:
            // Kept for comparison when the chooser closes, as that is how ResumeSettings sees
            // whether the language was changed.
            iFlows.iSavedLanguage = SettingsWord(KWordLanguage);
            iSmall.ResetLanguageChooser();
            iSmall.iLanguageChooser.iMode = 0;
            OpenGadget(KGadgetLanguage, &iSmall.iLanguageChooser, aCommand);
            return 1;
        case KLanguageChanged:
            // Nothing to show: a voice of the new language is asked for.
            iFlows.iLanguageChanged = 1;
            Dispatch(KVoice);
            return 1;
        // ---- owner information and PIN
        case KAskOwner: AskQuery(0, Text("StrAskChangeOwner"), -1, aCommand); return 1;
        case KOwnerLine1:
        case KOwnerLine1 + 1:
        case KOwnerLine1 + 2:
        case KOwnerLine4: {
            static const char* const KTitles[4] = {"StrOwnerAddress1", "StrOwnerAddress2", "StrOwnerAddress3",
                                                   "StrOwnerAddress4"};
            // Turns the command into a line index from 0 to 3: 19804 less 19802 is 2, the third
            // title and the third stored text.
            const int32_t line = aCommand - KOwnerLine1;
            iInput.Reset(1);
            iInput.iTitle.Copy(Tptr(GetText(Text(KTitles[line]))));
            iInput.iBrowserFlags = KOwnerTextFlags;
            iInput.iBrowserFlags2 = KOwnerTextKind;
            if (settings) iInput.SetInput(0, settings->iOwnerTexts[line]);
            else iInput.SetInput(0, Tptr(""));
            // The limit is the capacity of the stored text, so what is typed fits when
            // ResumeSettings copies it back. 63 applies only without settings.
            iInput.iMaxLength = settings ? settings->iOwnerTexts[line].MaxLength() : 63;
            OpenGadget(KGadgetInput, &iInput, aCommand);
            return 1;
        }
        case KPinSwitch:
            // An existing PIN leads to a notice and does not open the entry of a new one; only
            // without a four-digit PIN is the user asked about protection.
            Dispatch(HasFourDigitPin(SettingsWord(KWordPin)) ? KAlreadyPinned : KAskProtect);
            return 1;
        case KAskProtect: AskQuery(0, Text("StrAskProtect"), -1, aCommand); return 1;
        // Returns with KResultRelayout and not with its own number, so none of the PIN cases in
        // ResumeSettings follows the notice.
        case KAlreadyPinned: AskQuery(2, Text("StrAlreadyPINned"), Text("StrPLEASENOTE"), KResultRelayout); return 1;
        case KOldCode: AskNumber(Text("StrOldCode"), 1000, 9999, aCommand); return 1;
        case KNewCode1: AskNumber(Text("StrNewcode1"), 1000, 9999, aCommand); return 1;
        case KNewCode2: AskNumber(Text("StrNewcode2"), 1000, 9999, aCommand); return 1;
        // This step has no screen before it, so the return is run directly and decides whether the
        // privacy screen opens.
        case KPrivacyAfterPin: ResumeSettings(aCommand); return 1;
        // ---- factory settings
        case KReset: {
            const int32_t itinerary = IsFeatureEnabled(KFeatureItinerary);
            const int32_t work = IsFeatureEnabled(KFeatureWork);
            // The question depends on two features. With the itinerary but without the work
            // feature it is "StrAskLoseAllSettings"; without either it is
            // "StrAskLoseAllSettings2".
            const char* text = itinerary ? (work ? "StrWorkAskLoseAllSettings" : "StrAskLoseAllSettings")
                                         : (work ? "StrWorkAskLoseAllSettings2" : "StrAskLoseAllSettings2");
            // Remembered so that the second question can repeat the same text.
            iFlows.iResetText = Text(text);
            AskQuery(0, iFlows.iResetText, Text("StrResetSettings"), aCommand);
            // The menu's handler hears the question's events (the transport-mode tick).
            if (!iQueryHandler) iQueryHandler = new CMainMenuQueryGadgetEventHandler;
            // The handler is made once and used again for later resets; it is given event 0 before
            // it is attached to the new question.
            iQueryHandler->OnQueryEvent(0);
            // Attached after AskQuery, because that call replaces iQuery and would drop the
            // handler.
            iQuery.iEventHandler = iQueryHandler;
            return 1;
        }
        case KResetConfirm:
            // The tick is the bit of value 4 in the handler's answer: 5 contains it and gives 1, 3
            // does not and gives 0. Without the feature or the handler the result is 0 too.
            iFlows.iTransportMode =
                IsFeatureEnabled(KFeatureTransportMode) && iQueryHandler && (iQueryHandler->Answer() & 4) ? 1 : 0;
            if (iFlows.iTransportMode) AskQuery(16, Text("StrAskEnterTransportationMode"), Text("StrCONFIRM"), aCommand);
            else AskQuery(1, iFlows.iResetText ? iFlows.iResetText : Text("StrAskLoseAllSettings2"),
                          Text("StrCONFIRM"), aCommand);
            return 1;
        // ---- menus
        case KAdvanced: {
            if (!settings) return 1;
            // The switch is turned over before the message opens, so the message reports the state
            // already reached. Its return only closes the menu.
            const int32_t on = !(*settings)[KWordAdvanced];
            (*settings)[KWordAdvanced] = on;
            // The lists are built again with the new choice.
            if (iEnvironment) iEnvironment->SetMenuFactory(nullptr);
            AskQuery(2, Text(on ? "StrAdvancedNowOn" : "StrAdvancedNowOff"),
                     Text(on ? "StrTurnOnAdvanced" : "StrTurnOffAdvanced"), aCommand);
            return 1;
        }
        case KPromptPrefs: {
            // With the simplified voice menu the spoken instructions may be off:
            // the user is asked to switch them on before the prompt settings.
            CVoiceManager* voices = iEnvironment ? iEnvironment->GetVoiceManager() : nullptr;
            // Counts as speaking only if the setting is on and voice output is available at this
            // moment.
            const int32_t speaking = SettingsWord(KWordVoiceCheck) && Services().IsVoiceOutputAvailable();
            // The question comes only with the feature on, nothing speaking and no computer voice
            // selected. A missing voice manager counts as no computer voice.
            if (IsFeatureEnabled(KFeatureTarrowin) && !speaking && !(voices && voices->IsComputerVoiceSelected())) {
                AskQuery(2, Text("StrAskEnableSpokenInstructs"), -1, aCommand);
                // The button texts are set after AskQuery, which would otherwise reset them.
                iQuery.iAffirmativeText = 4;
                iQuery.iNegativeText = 5;
                iQuery.iThirdText = -1;
                return 1;
            }
            Dispatch(KPromptSettings);
            return 1;
        }
        case KHelp:
            // Reset first, since the page and the variant set below would be lost to a later
            // reset.
            iHelpMenu.Reset();
            iHelpMenu.iPage = 50;
            // The simple help: variant 3 (the record's word 2).
            if (IsFeatureEnabled(KFeatureSimpleHelp)) iHelpMenu.iPendingSelection = 3;
            OpenGadget(KGadgetHelp, &iHelpMenu, aCommand);
            if (settings && IsFeatureEnabled(KFeatureTarrowin) && SettingsWord(39007) && SettingsWord(659))
                (*settings)[KWordHelpSeen] = 1;
            return 1;
        default: return DispatchPictures(aCommand);
    }
}

// ---- returns ----------------------------------------------------------------------------------------------------

int32_t CMainMenuGadget::ResumeSettings(int32_t aCode) {
    CGameSettings* settings = GetSettings();
    // Taken from the shared question record, so it has meaning only for codes whose screen was a
    // question. After an input screen it still holds an older answer.
    const int32_t yes = iQuery.iAnswerAffirmative;
    // The two schematic returns are handled ahead of the switch by the functions that also serve
    // the safety set-up.
    if (aCode == KSchematic) return SchematicEnd();
    if (aCode == KSchematicSpeed) return SchematicSpeedEntered();
    const auto invalidCode = [this](int32_t aNext) {
        FlashTextById(Text("StrDownloadInvalidPassword"), 1500);
        Dispatch(aNext);
    };
    // Saves at once, so the removal also holds if the user leaves the flow at the next step.
    const auto removePin = [this, settings] {
        if (settings) (*settings)[KWordPin] = KNoPin;
        SavePinNow();
    };
    switch (aCode) {
        case KLanguage:
            // Choosing the same language again saves nothing and asks for no voice. The menu then
            // closes, unless the advanced menus are on.
            if (SettingsWord(KWordLanguage) == iFlows.iSavedLanguage) {
                if (!SettingsWord(KWordAdvanced)) Close();
                return 1;
            }
            if (iEnvironment && iEnvironment->SettingsService())
                iEnvironment->SettingsService()->SetLanguage(SettingsWord(KWordLanguage));
            SaveWithin(10);
            // Leads on to the choice of a voice, which comes after SetLanguage so that the new
            // language is already in force.
            Dispatch(KLanguageChanged);
            return 1;
        // A no skips the four address lines but still offers the PIN.
        case KAskOwner: Dispatch(yes ? KOwnerLine1 : KPinSwitch); return 1;
        case KOwnerLine1:
        case KOwnerLine1 + 1:
        case KOwnerLine1 + 2:
        case KOwnerLine4: {
            const int32_t line = aCode - KOwnerLine1;
            if (iInput.iCancelled) {
                // Cancelling goes one step back: from 19803 to 19802, and from the first line,
                // 19802, to 19801, the question whether to change the owner. The text of the
                // cancelled line is not stored.
                Dispatch(aCode - 1);
                return 1;
            }
            if (settings) settings->iOwnerTexts[line].Copy(iInput.iText);
            SaveWithin(5);
            // Each line is stored before the next one opens, so going back later does not lose it.
            // After the fourth line comes the PIN.
            Dispatch(aCode == KOwnerLine4 ? KPinSwitch : aCode + 1);
            return 1;
        }
        case KAskProtect:
            if (yes) {
                Dispatch(KNewCode1);
            } else {
                // A no to protection removes a PIN that was set before, and does not just leave
                // things as they are.
                removePin();
                FlashTextById(Text("StrUnprotected"), 1500);
                Dispatch(KPrivacyAfterPin);
            }
            return 1;
        case KOldCode:
            // The PIN can be changed or removed only after the old code has been accepted. A
            // cancelled or wrong entry goes back to KPinSwitch.
            if (!iInput.iCancelled && settings && settings->IsOwnerPin(iInput.GetNumber())) Dispatch(KAskProtect);
            else invalidCode(KPinSwitch);
            return 1;
        case KNewCode1: {
            if (iInput.iCancelled) {
                // Cancelling the new code leaves no PIN behind, not even an earlier one, and asks
                // about protection again.
                removePin();
                Dispatch(KAskProtect);
                return 1;
            }
            const int32_t pin = iInput.GetNumber();
            if (!HasFourDigitPin(pin)) {
                invalidCode(KNewCode1);
                return 1;
            }
            // The first entry is held in the PIN word itself, where the second is compared with
            // it. SavePinNow follows only when both agree.
            if (settings) (*settings)[KWordPin] = pin;
            Dispatch(KNewCode2);
            return 1;
        }
        case KNewCode2:
            // After 1234 and then 1243 the entries differ: the PIN word goes back to -1, that is
            // saved, and the first entry is asked for again. Cancelling the second entry has the
            // same effect.
            if (iInput.iCancelled || !settings || iInput.GetNumber() != (*settings)[KWordPin]) {
                FlashTextById(Text("StrDownloadInvalidPassword"), 1500);
                removePin();
                Dispatch(KNewCode1);
                return 1;
            }
            SavePinNow();
            FlashTextById(Text("StrProtected"), 1500);
            Dispatch(KPrivacyAfterPin);
            return 1;
        case KPrivacyAfterPin:
            // The privacy screen needs at least one of the two online features and a map that is
            // not a China map. Otherwise the flow ends by closing the menu.
            if ((!IsFeatureEnabled(KFeatureQuoretServices) && !IsFeatureEnabled(KFeatureRuzevuTraffic)) ||
                Services().IsChinaMap()) {
                Close();
                return 1;
            }
            // The privacy date is cleared before the screen opens.
            ClearPrivacyDate();
            OpenGadget(KGadgetPrivacy, nullptr, KResultRelayout);
            return 1;
        case KReset:
            // The first yes only leads to the second question; nothing is reset until that is
            // answered with yes as well. A no at either question leaves the menu open.
            if (yes) Dispatch(KResetConfirm);
            return 1;
        case KResetConfirm:
            if (yes) {
                // The transport-mode choice was put in iFlows when the confirmation opened,
                // because the second question has since replaced the first one's record.
                FactoryReset(iFlows.iTransportMode);
                Dispatch(KStartupWizard);
            }
            return 1;
        case KAdvanced: Close(); return 1;
        case KPromptPrefs:
            // Only a yes switches the spoken instructions on and goes on to the prompt settings.
            // After a no the menu stays where it is.
            if (IsFeatureEnabled(KFeatureTarrowin) && yes) {
                if (settings) (*settings)[KWordVoiceGuidance] = 1;
                Dispatch(KPromptSettings);
            }
            return 1;
        case KHelp:
            // After the help the menu goes to its first page only if it is the start screen and
            // there is neither a route nor planning under way; otherwise it closes.
            if (IsFeatureEnabled(KFeatureMainMenuOnStart) && !IsRoutePresent() && !IsPlanning()) SetPage(KFirstMainPage);
            else Close();
            return 1;
        default: return ResumePictures(aCode);
    }
}

// ---- the factory reset ----------------------------------------------------------------------------------------

namespace {
constexpr int32_t KBluetoothOff = 2;    // the Bluetooth state the reset leaves
constexpr int32_t KFileCurrentMap = 9;  // the well-known file of the map in use
}  // namespace

// Puts the program back to its first state and records the name of each step on the way.
// Environment and settings may both be null; the parts that need them are then left out while the
// trace still runs to its end.
void CMainMenuGadget::FactoryReset(int32_t aTransportMode) {
    // The order matters: the stored lists go before the defaults are put
    // back, the language before the voice of the language, the save after
    // everything the settings hold.
    std::vector<std::string>& trace = ResetTrace();
    // Cleared at the start, so the trace holds the steps of this reset alone.
    trace.clear();
    // Only records a name and does no work itself, so a name in the trace does not show that the
    // lines after it found something to do.
    const auto step = [&trace](const char* aName) { trace.emplace_back(aName); };
    CGameEnvironment* env = iEnvironment;
    CGameSettings* settings = GetSettings();
    step("connections");
    // The online identity starts afresh: no directory, session or account.
    if (CPXRuzevuManager* identity = env ? env->GetServicesIdentity() : nullptr) {
        // The identity is reset in full and its account cleared in a separate call.
        identity->FullReset();
        identity->ClearAccount();
    }
    if (IsFeatureEnabled(KFeaturePhone)) {
        step("phone pairing");
        if (settings) {
            // Both the current phone and the list of paired ones are cleared, so that no earlier
            // pairing is left.
            settings->iPhoneDevice.Clear();
            settings->iPairedPhones.Clear();
        }
    } else if (IsFeatureEnabled(KFeatureMessageBoxes)) {
        step("message boxes");
    }
    step("itinerary and location lists");
    if (settings) {
        settings->iItinerary.Reset();
        settings->iRecentDestinations.Clear();
        settings->iRecentAddresses.Clear();
        settings->iFavourites.Clear();
    }
    step("kept screens");
    step("language");
    if (env && env->SettingsService()) env->SettingsService()->SetLanguage(0);
    step("default settings");
    if (env) env->ResetToDefaults();
    step("default voice");
    if (env && env->GetVoiceManager()) env->GetVoiceManager()->StartVoice();
    // These two records belong to the menu and not to the settings, so ResetToDefaults does not
    // reach them and they are reset here.
    if (env && env->HasMap()) {
        step("map stores");
        iCorrectionLocation.Reset();
        iNavigateTo.Reset();
    }
    // The Bluetooth state is touched only if the device has both the Bluetooth and the phone
    // feature.
    if (IsFeatureEnabled(KFeatureBluetooth) && IsFeatureEnabled(KFeaturePhone)) {
        step("bluetooth");
        if (env) env->SoundHooks().SetBluetoothState(KBluetoothOff, 0, 0);
    }
    step("point-of-interest categories");
    // Observers are told only with a map open, as the categories belong to the open map.
    if (env && env->HasMap()) env->TellPoiTypeListObservers();
    step("cached state");
    if (env) env->InvalidateState(-1);
    step("route state");
    if (CGpsTracker* tracker = env ? env->GetGpsTracker() : nullptr) tracker->SetRouteState(0);
    step("save");
    // Writes the cleared lists and the defaults at once; a save before the steps above would have
    // kept the old values.
    SaveNow();
    step("camera categories");
    step("trip, warnings and online records");
    if (aTransportMode) {
        step("transport-mode file");
        // Done after the save, so that the settings are written before the file of the map in use
        // is removed.
        DeleteWellKnownFile(KFileCurrentMap);
    }
    step("application lists");
}

// The phone use preference and the Bluetooth preferences menu.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "device/Features.h"
#include "device/PDDevice.h"
#include "device/language/StringNames.h"
#include "foundation/active/Active.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/text/TextUtil.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"
#include "phone/handler/PhoneHandler.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"
#include "ui/factory/GadgetFactory.h"

namespace bluetooth_screens {

int32_t Text(const char* aName) { return StringNumberOfName(aName); }

// Yields null when the gadget has no environment or the environment has no phone, so callers test
// the result before use, as CPhoneClassPreference::Start does.
bluetooth_interface::IBtPhone* Phone(const CAnyGadget& aGadget) {
    CGameEnvironment* environment = aGadget.Environment();
    return environment && environment->Phone() ? environment->Phone()->Phone() : nullptr;
}

// The result points into the settings object itself, so writes through it change the stored
// settings and the caller must not delete it. It is null only when the gadget has no settings.
bluetooth_interface::CDeviceInfo* CurrentPhone(const CAnyGadget& aGadget) {
    CGameSettings* settings = aGadget.GetSettings();
    return settings ? &settings->iPhoneDevice : nullptr;
}

int32_t DeviceModel() { return CPDDevice::Instance().ModelId(); }

bool OneOf(int32_t aValue, std::initializer_list<int32_t> aList) {
    for (int32_t v : aList)
        if (v == aValue) return true;
    return false;
}

}  // namespace bluetooth_screens

using bluetooth_screens::CurrentPhone;
using bluetooth_screens::DeviceModel;
using bluetooth_screens::Phone;
using bluetooth_screens::OneOf;
using bluetooth_screens::Text;

namespace {
// Each instantiation is a plain function with the same signature, which lets
// AddBluetoothScreenClasses register a different class per number through one function pointer
// type.
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }

// Indexes into the settings words, read through SettingsWord and written through Word below.
constexpr int32_t KWordBluetoothOn = 388, KWordData = 389, KWordFlightMode = 390, KWordHandsFree = 391;
constexpr int32_t KFeatureHandsFree = 66, KFeatureWork = 198;
constexpr int32_t KFlashShort = 1500;
constexpr int32_t KSaveMinutes = 2;

// Returns a reference so that callers can assign or toggle in place. Without settings they get one
// shared static word instead: the write is harmless but reaches no settings, and the value stays
// there for the next caller, whatever index it asks for.
int32_t& Word(const CAnyGadget& aGadget, int32_t aWord) {
    static int32_t scratch = 0;
    CGameSettings* settings = aGadget.GetSettings();
    return settings ? (*settings)[aWord] : scratch;
}
}  // namespace

namespace {
// The screen the debug settings ask for at start-up ([Bluetooth]
// StartScreen=96, 105, 108 or 222; StartMode= the headset flow's mode), so
// that the desktop host can be driven to it without the phone menu. It opens
// once the start's legal warning is answered: over the warning, the touch
// that accepts it would land on the screen (on the receive screen's abort
// button) and close it unseen.
constexpr int32_t KLegalWarning = 121;  // the start's legal warning
constexpr int32_t KDisplayErrors = 325; // the start's error display, stacked over it
constexpr int32_t KStartPollMs = 250;

// This and the receive parameters are static because PushGadget is given their addresses, and the
// opened screen may read them after OpenStartScreen has returned.
int32_t gStartMode = 0;
TParamsBTReceiveFile gStartReceive;

void OpenStartScreen(CGameGadgetController& aController, int32_t aScreen) {
    switch (aScreen) {
        case CPhoneDiscoveryGadget::KGadgetNumber:
            // Phone discovery starts with 0 whatever StartMode said; only the headset case passes
            // the configured mode on.
            gStartMode = 0;
            aController.PushGadget(aScreen, &gStartMode, 0, 0);
            return;
        case CHeadSetDiscoveryGadget::KGadgetNumber: aController.PushGadget(aScreen, &gStartMode, 0, 0); return;
        case CBluetoothPrefs::KGadgetNumber:
            // CBluetoothPrefs::Start tests its parameter for null and then skips the pending
            // selection, so the menu simply opens.
            aController.PushGadget(aScreen, static_cast<TParamsMenuGadget*>(nullptr), 0, 0);
            return;
        case CBTReceiveFile::KGadgetNumber:
            gStartReceive = TParamsBTReceiveFile();
            PrepareReceiveFileQuestion(gStartReceive);
            aController.PushGadget(aScreen, &gStartReceive, 0, 0);
            return;
        default: return;
    }
}

// Must name the same screens as the switch in OpenStartScreen. A number listed only here would be
// waited for and then open nothing; one listed only there would be refused before the wait begins.
bool IsStartScreen(int32_t aScreen) {
    return OneOf(aScreen, {CPhoneDiscoveryGadget::KGadgetNumber, CHeadSetDiscoveryGadget::KGadgetNumber,
                           CBluetoothPrefs::KGadgetNumber, CBTReceiveFile::KGadgetNumber});
}

// Looks a few times a second whether the start's screens are answered.
class CStartScreenOpener : public COSALActive {
public:
    Tptr Name() const override { return Tptr("CBluetoothStartScreen"); }
    void DoCancel() override {}
    void RunL() override {
        // The next poll is set first, so that each early return below keeps the polling alive.
        After(KStartPollMs);
        if (!iController) return;
        const int32_t current = iController->CurrentGadgetId();
        // The history is searched as well because the warning may lie beneath another screen: with
        // the error display stacked on top, the current number is 325 while 121 is still
        // unanswered.
        if (current == KLegalWarning || current == KDisplayErrors || iController->IsInHistory(KLegalWarning) ||
            iController->IsInHistory(KDisplayErrors))
            return;
        // Takes back the poll set at the top and leaves the scheduler before the screen opens, so
        // the opening happens once.
        Cancel();
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->Remove(this);
        std::fprintf(stderr, "Bluetooth: start screen %d opens over screen %d\n", int(iScreen), int(current));
        OpenStartScreen(*iController, iScreen);
    }
    CGameGadgetController* iController = nullptr;
    int32_t iScreen = 0;
};
CStartScreenOpener gStartOpener;

// Runs as a start action. It only validates the request and arms the opener; the screen itself is
// pushed later, from RunL.
void OpenFromDebugSettings(CGameGadgetController& aController, CGameEnvironment&) {
    Tbuf<32> value;
    if (!CDebugSettings::GetString("Bluetooth", "StartScreen", value)) return;
    const int32_t screen = std::atoi(value.PtrZ());
    // The buffer is used again here, so the screen number had to be converted first. A missing
    // StartMode counts as 0.
    gStartMode = CDebugSettings::GetString("Bluetooth", "StartMode", value) ? std::atoi(value.PtrZ()) : 0;
    if (!IsStartScreen(screen)) {
        std::fprintf(stderr, "Bluetooth: no start screen %d\n", int(screen));
        return;
    }
    gStartOpener.iController = &aController;
    gStartOpener.iScreen = screen;
    COSALActiveScheduler* scheduler = ActiveScheduler();
    // The opener is added only while it belongs to no scheduler, so a repeated start action
    // updates its target without queueing it twice. The timer is set only if the scheduler
    // accepted it.
    if (scheduler && gStartOpener.iScheduler == nullptr && scheduler->Add(&gStartOpener))
        gStartOpener.After(KStartPollMs);
}
}  // namespace

void AddBluetoothScreenClasses() {
    static bool startAction = false;
    // The flag stays false when registration fails, so a later call tries again; after a success
    // the action is not added a second time.
    if (!startAction) startAction = AddStartAction(&OpenFromDebugSettings) != 0;
    AddScreenClass(CPhoneClassPreference::KGadgetNumber, &New<CPhoneClassPreference>);
    AddScreenClass(CBluetoothPrefs::KGadgetNumber, &New<CBluetoothPrefs>);
    AddScreenClass(CPhoneDiscoveryGadget::KGadgetNumber, &New<CPhoneDiscoveryGadget>);
    AddScreenClass(CBTReceiveFile::KGadgetNumber, &New<CBTReceiveFile>);
    AddScreenClass(CHeadSetDiscoveryGadget::KGadgetNumber, &New<CHeadSetDiscoveryGadget>);
    AddScreenClass(CBluetoothPairingGadget::KGadgetNumber, &New<CBluetoothPairingGadget>);
    AddScreenClass(CBTSendFile::KGadgetNumber, &New<CBTSendFile>);
}

// ---- the phone use preference ----------------------------------------------------------------

CPhoneClassPreference::CPhoneClassPreference(CGameEnvironment* aEnvironment) : CGenericOptionsGadget(aEnvironment) {
    iClassName = "CPhoneClassPreference";
}

void CPhoneClassPreference::Start(void* aParameters) {
    // The block is kept, not copied: ConfirmWithCode writes the way out into it and the opener
    // reads that afterwards, so it must outlive this screen.
    iParams = static_cast<TParamsPhoneClass*>(aParameters);
    bluetooth_interface::CDeviceInfo* phone = CurrentPhone(*this);
    const bool pairing = iParams && iParams->iPairingMode;
    if (pairing) {
        SetTitleColourScheme(7);
        const char* name = iParams->iDevice ? iParams->iDevice->DiscoveryRecord().iName : "";
        if (name[0]) SetMessageText(name);
        else SetMessageTextId(Text("StrPhoneUse"));
    } else {
        SetMessageTextId(Text("StrBTPreferences"));
        SetTitleColourScheme(0);
    }
    SetTitle(-1, Text("StrFinished"), 0);
    SetExtraButtons(pairing ? -1 : Text("StrBack"), -1);
    int32_t current = phone ? phone->PhoneOption1() : 0;
    Reset();
    SetOptionsMessage(Text("StrPhoneCapsTitle"));
    if (!pairing) {
        int32_t recommended = 0;
        // Only the presence of a device matters here; the choice itself comes from the current
        // phone's second option. With no device given, the phone object's capability table decides
        // by maker and model.
        if (iParams && iParams->iDevice) {
            recommended = phone && phone->PhoneOption2() == 0 ? 1 : 0;
        } else if (bluetooth_interface::IBtPhone* object = Phone(*this)) {
            recommended = phone && object->PhoneCaps().IsCapable(phone->MakerModel(), 1) ? 1 : 0;
        }
        AddOption(Text(recommended ? "StrPhoneCapsOption1R" : "StrPhoneCapsOption1"));
        AddOption(Text(recommended ? "StrPhoneCapsOption2" : "StrPhoneCapsOption2R"));
        // The two-row list has no row for a stored 2, so the selection moves to the row labelled
        // with the R text: row 0 when recommended is 1, otherwise row 1.
        if (current == 2) current = recommended ? 0 : 1;
    } else {
        // While pairing, the R labels follow the stored option instead of the recommendation, and
        // a third row is added whose label depends on the device model.
        AddOption(Text(current == 0 ? "StrPhoneCapsOption1R" : "StrPhoneCapsOption1"));
        AddOption(Text(current == 1 ? "StrPhoneCapsOption2R" : "StrPhoneCapsOption2"));
        const int32_t model = DeviceModel();
        AddOption(Text(OneOf(model, {20, 9})        ? "StrPhoneCapsOption3R"
                       : OneOf(model, {5, 3, 2}) ? "StrPhoneCapsOption3"
                                                 : "StrPhoneCapsOption3M"));
    }
    // The rows must be added before this range check. A stored 2 is kept with three rows, while a
    // negative or too large value falls back to row 0.
    SelectOption(current >= 0 && current < iRowCount ? current : 0);
    Prepare();
}

void CPhoneClassPreference::ConfirmWithCode(int32_t aCode) {
    // Recorded before the base class acts on the code, because ApplyOption and the opener's
    // ChildResult both decide by it.
    if (iParams) iParams->iLeftWithBack = aCode == KButton2 ? 1 : 0;
    CGenericOptionsGadget::ConfirmWithCode(aCode);
}

// The row index is itself the stored option value, so the order of the AddOption calls in Start
// must not change. Leaving with back stores nothing but still closes the screen.
void CPhoneClassPreference::ApplyOption(int32_t aIndex) {
    if (!(iParams && iParams->iLeftWithBack)) {
        if (bluetooth_interface::CDeviceInfo* phone = CurrentPhone(*this)) {
            phone->SetPhoneOption1(&aIndex);
            // Options 0 and 1 set the hands-free word to 1, and option 2 clears it.
            Word(*this, KWordHandsFree) = phone->PhoneOption1() != 2 ? 1 : 0;
        }
    }
    Close();
}

// ---- the Bluetooth preferences menu ------------------------------------------------------------

CBluetoothPrefs::CBluetoothPrefs(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CBluetoothPrefs";
}

// Flight mode overrides the Bluetooth word: with Bluetooth on and flight mode on, the result is 0.
int32_t CBluetoothPrefs::IsUsable() const {
    return SettingsWord(KWordBluetoothOn) && !SettingsWord(KWordFlightMode) ? 1 : 0;
}

void CBluetoothPrefs::Start(void* aParameters) {
    iOwnMenu.Reset();
    iMenuState = &iOwnMenu;
    iSwitchingOn = iSwitchingOff = 0;
    iUsableAtBuild = IsUsable();
    if (auto* opener = static_cast<TParamsMenuGadget*>(aParameters)) {
        opener->iLastActivated = -1;
        if (opener->iPendingSelection >= 0) {
            // The pending selection counts from KBluetooth, so 0 activates the Bluetooth item
            // itself. A negative value means nothing is pending.
            OnItemActivated(KBluetooth + opener->iPendingSelection);
            // The opener's close-after-action word.
            if (opener->iWord4) {
                Close();
                return;
            }
        }
    }
    SetTitleColourScheme(0);
    SetMessageTextId(Text("StrBTPreferences"));
    SetTitle(-1, Text("StrFinished"), 0);
    SetExtraButtons(Text("StrAdvanced"), -1);
    Prepare();
}

void CBluetoothPrefs::BuildPage() {
    // A fresh snapshot for ItemState, which detects a switch in progress by comparing it with the
    // current state.
    iUsableAtBuild = IsUsable();
    BeginItems(-1, -2, -2);
    SetTitleColourScheme(6);
    SetMessageTextId(Text("StrBTPreferences"));
    // Adds an item with separate image and text for its off and on states; unused text slots hold
    // -1.
    auto two = [this](int32_t aCommand, int32_t aOffSet, int32_t aOffFrame, int32_t aOnSet, int32_t aOnFrame,
                      const char* aOff, const char* aOn) {
        const int32_t off[5] = {Text(aOff), -1, -1, -1, -1};
        const int32_t on[5] = {Text(aOn), -1, -1, -1, -1};
        AddItemEx(aCommand, MakeImageId(aOffSet, aOffFrame), off, MakeImageId(aOnSet, aOnFrame), on);
    };
    two(KBluetooth, 452, 1, 452, 0, "StrEnableBT", "StrDisableBT");
    const int32_t connect[5] = {Text("StrBTConnect"), -1, -1, -1, -1};
    AddItem(KConnect, MakeImageId(490, 3), connect);
    if (bluetooth_interface::UnitHasHandsFreeAudio() &&
        OneOf(DeviceModel(), {12, 13, 16, 17, 22, 30, 29, 42, 3, 2, 9, 20}))
        two(KHandsFree, 456, 3, 456, 2, "StrEnableHandsfree", "StrDisableHandsfree");
    else
        Word(*this, KWordHandsFree) = 1;
    const bool online = iEnvironment && iEnvironment->SoundHooks().CanUseOnlineServices();
    // On model 41 the item appears even when online services are usable, and ItemState then
    // reports 3 for it.
    if ((!online || DeviceModel() == 41) && !IsFeatureEnabled(KFeatureWork))
        two(KData, 485, 6, 486, 4, "StrEnableGPRS", "StrDisableGPRS");
}

int32_t CBluetoothPrefs::ItemState(int32_t aCommand) {
    const int32_t usable = IsUsable();
    switch (aCommand) {
        case KBluetooth:
            // A state differing from the snapshot means a switch since the page was built. Built
            // while unusable and usable now, for example, sets iSwitchingOn and reports 2, until a
            // new snapshot makes it a plain 1.
            if (usable) {
                if (iUsableAtBuild) return 1;
                iSwitchingOn = 1;
                return 2;
            }
            if (iUsableAtBuild) {
                iSwitchingOff = 1;
                return 2;
            }
            return 0;
        case KHandsFree:
            if (!usable) return 2;
            return SettingsWord(KWordHandsFree) ? 1 : 0;
        case KData:
            // Tested before usability, so the answer is 3 even while Bluetooth is off.
            if (iEnvironment && iEnvironment->SoundHooks().CanUseOnlineServices()) return 3;
            if (!usable) return 2;
            return SettingsWord(KWordData) ? 1 : 0;
        case KConnect:
        case KFocusItem: return usable ? 0 : 2;
        default: return 0;
    }
}

void CBluetoothPrefs::OnItemActivated(int32_t aCommand) {
    switch (aCommand) {
        case KBluetooth:
            // In flight mode the user gets only a message; the Bluetooth state is left alone.
            if (SettingsWord(KWordFlightMode)) {
                Tbuf<256> text;
                FillText(Tptr(GetText(Text("StrFlightModeFeatureDisabled"))), Tptr(GetText(Text("StrBluetooth"))),
                         text);
                ShowFlashMessage(text.PtrZ(), KFlashShort);
                return;
            }
            // The request is the opposite of the stored word: 2 when Bluetooth is on, 1 when it is
            // off.
            if (iEnvironment) iEnvironment->SoundHooks().SetBluetoothState(SettingsWord(KWordBluetoothOn) ? 2 : 1, 1, 1);
            Layout();
            return;
        case KHandsFree: {
            // A reference, so the toggle changes the setting directly; the same new value then
            // goes to the feature flag and picks the message.
            int32_t& word = Word(*this, KWordHandsFree);
            word = !word;
            GetFeatures().SetFeature(KFeatureHandsFree, word);
            FlashTextById(Text(word ? "StrHandsfreeEnabled" : "StrHandsfreeDisabled"), KFlashShort);
            Layout();
            if (iEnvironment) iEnvironment->ScheduleSettingsSave(KSaveMinutes);
            return;
        }
        case KData:
            if (CGameSettings* settings = GetSettings()) settings->ToggleMobileData();
            Layout();
            return;
        case KConnect:
            // A member, not a local, because the discovery screen receives its address.
            iDiscoveryStart = 0;
            OpenGadget(CPhoneDiscoveryGadget::KGadgetNumber, &iDiscoveryStart, KConnect);
            return;
        default: return;
    }
}

int32_t CBluetoothPrefs::HandleCommand(int32_t aCode) {
    if (aCode == KAdvanced) {
        iPhoneClass.iDevice = CurrentPhone(*this);
        iPhoneClass.iPairingMode = 0;
        // Cleared on each opening, so that an earlier exit with back cannot suppress the check in
        // ChildResult.
        iPhoneClass.iLeftWithBack = 0;
        OpenGadget(CPhoneClassPreference::KGadgetNumber, &iPhoneClass, KPhoneClass);
        return 0;
    }
    return CGenericIconMenuGadget::HandleCommand(aCode);
}

void CBluetoothPrefs::ChildResult(int32_t aCode) {
    bluetooth_interface::CDeviceInfo* phone = CurrentPhone(*this);
    // The note follows a choice of option 1 confirmed without back, while the Bluetooth, data and
    // hands-free words are all set. ApplyOption has already set the hands-free word for that
    // option, so in practice the other two decide. The note is opened with its own code,
    // KNoDualPhone, so its result falls through to Layout and does not ask again.
    if (aCode == KPhoneClass && !iPhoneClass.iLeftWithBack && SettingsWord(KWordBluetoothOn) &&
        SettingsWord(KWordData) && SettingsWord(KWordHandsFree) && phone && phone->PhoneOption1() == 1) {
        iQuestion = TParamsQueryGadget();
        iQuestion.Set(TParamsQueryGadget::KSingleContinue, Text("StrNoteNoDualPhone"), -1, nullptr, nullptr);
        iQuestion.iAffirmativeText = 6;
        iQuestion.iNegativeText = -1;
        OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KNoDualPhone);
        return;
    }
    Layout();
}

/*
 * Answers the service ends' calls on settings, clock, speakers, voice, car symbol and pointer
 * input by forwarding them to the game environment and to objects fetched from it anew for each
 * call. Where a fetched object is tested and found missing, the call does nothing or gives zero or
 * an empty text. Two things are kept between calls: the list of reset observers, served by a
 * single registration with the settings store, and the voice number set aside from SuspendVoice to
 * RestoreVoice.
 */
#include "reflection/services/EnvironmentServicesHost.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/environment/Services.h"
#include "app/voices/VoiceManager.h"
#include "foundation/time/WallClock.h"
#include "graphics/canvas/Canvas.h"

namespace {

// The KWord values are indexes into the environment's settings words, read through SettingWord and
// written through SetSettingWord.
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordHeadlightsSource = 378;
constexpr int32_t KWordLightSensorSource = 379;
constexpr int32_t KWordNightColours = 386;
constexpr int32_t KWordHeadlights = 880;
// Language indexes wrap at this count, so 31 selects language 1.
constexpr int32_t KLanguages = 30;
// Bound for iVehicleTexts: indexes 0 to 3 are accepted, the rest are ignored or read as empty.
constexpr int32_t KVehicleTexts = 4;
// TimeOfDay reports this clock quality as KClockUnknown; other qualities pass through unchanged.
constexpr int32_t KClockNotSetWithOffset = 2;
constexpr int32_t KClockUnknown = 3;

// The string is built from the zero-terminated pointer while the local buffer still exists, so the
// result doesn't depend on that buffer or on aText afterwards.
std::string TextOf(const Tdes& aText) {
    Tbuf<260> copy;
    copy.Copy(aText);
    return copy.PtrZ();
}

} // namespace

TEnvironmentReflectionHost::~TEnvironmentReflectionHost() {
    // Unregisters only if AddObserver succeeded earlier; otherwise the store would keep a pointer
    // to a destroyed object.
    if (iObserving) {
        if (CGameSettings* store = Store()) store->RemoveObserver(this);
    }
}

CGameSettings* TEnvironmentReflectionHost::Store() { return iEnvironment.GetSettings(); }

COSALActiveScheduler* TEnvironmentReflectionHost::Scheduler() { return iEnvironment.GetScheduler(); }

CPNDFeatures* TEnvironmentReflectionHost::Features() { return &iEnvironment.Features(); }

int32_t TEnvironmentReflectionHost::SettingWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

// Writes go through the device links, although reads come straight from the environment.
void TEnvironmentReflectionHost::SetSettingWord(int32_t aWord, int32_t aValue) {
    iEnvironment.DeviceLinks().SetSettingsWord(aWord, aValue);
}

std::string TEnvironmentReflectionHost::VehicleText(int32_t aWhich) {
    CGameSettings* store = Store();
    if (!store || aWhich < 0 || aWhich >= KVehicleTexts) return std::string();
    return TextOf(store->iVehicleTexts[aWhich]);
}

void TEnvironmentReflectionHost::SetVehicleText(int32_t aWhich, const std::string& aText) {
    CGameSettings* store = Store();
    if (!store || aWhich < 0 || aWhich >= KVehicleTexts) return;
    store->iVehicleTexts[aWhich].Copy(Tptr(aText.c_str()));
}

void TEnvironmentReflectionHost::AddSettingsObserver(reflection::MSettingsResetObserver* aObserver) {
    // A null observer is refused here because SettingsReset calls the entries without testing
    // them.
    if (!aObserver) return;
    iObservers.push_back(aObserver);
    // Registration with the store waits for the first observer. If there is no store yet, or it
    // refuses, iObserving stays false and the next added observer tries again.
    if (!iObserving) {
        if (CGameSettings* store = Store()) iObserving = store->AddObserver(this) != 0;
    }
}

// Takes out the first matching entry only, so an observer added twice needs two removals. The
// registration with the store stays even when the list becomes empty.
void TEnvironmentReflectionHost::RemoveSettingsObserver(reflection::MSettingsResetObserver* aObserver) {
    for (auto at = iObservers.begin(); at != iObservers.end(); ++at)
        if (*at == aObserver) {
            iObservers.erase(at);
            break;
        }
}

void TEnvironmentReflectionHost::SettingsReset() {
    // Works on a copy, because a callback may add or remove observers and that would invalidate
    // iterators into iObservers.
    const std::vector<reflection::MSettingsResetObserver*> observers = iObservers;
    for (reflection::MSettingsResetObserver* observer : observers) observer->SettingsReset();
}

void TEnvironmentReflectionHost::RequestSettingsSave(int32_t aMinutes) { iEnvironment.ScheduleSettingsSave(aMinutes); }

// The current gadget is invalidated and the layout refreshed, so a setting changed by another
// process shows on the screen.
void TEnvironmentReflectionHost::SettingChanged() {
    iEnvironment.InvalidateCurrentGadget();
    iEnvironment.RefreshLayout();
}

int32_t TEnvironmentReflectionHost::LanguageIndex() { return SettingWord(KWordLanguage); }

void TEnvironmentReflectionHost::SetLanguage(int32_t aIndex) {
    if (MSettingsService* settings = iEnvironment.SettingsService()) settings->SetLanguage(aIndex % KLanguages);
}

int32_t TEnvironmentReflectionHost::TimeOfDay(int32_t& aSeconds) {
    TDateTime now;
    const int32_t quality = GetClockDateTime(now, 1);
    // Seconds since midnight: 13:05:30 gives 46800 + 300 + 30 = 47130. The remainder keeps the
    // result below 86400, so a leap second at 23:59:60 becomes 0.
    aSeconds = (now.iHour * 3600 + now.iMinute * 60 + now.iSecond) % 86400;
    return quality == KClockNotSetWithOffset ? KClockUnknown : quality;
}

void TEnvironmentReflectionHost::SetLocalTimeOfDay(int32_t aSeconds) { SetTimeZoneFromLocal(uint32_t(aSeconds)); }

int32_t TEnvironmentReflectionHost::MusicSpeaker() {
    CGameSettings* store = Store();
    return store ? store->GetMusicSpeaker() : 0;
}

int32_t TEnvironmentReflectionHost::VoiceSpeaker() {
    CGameSettings* store = Store();
    return store ? store->GetVoiceSpeaker() : 0;
}

void TEnvironmentReflectionHost::SetMusicSpeaker(int32_t aChoice) {
    if (CGameSettings* store = Store()) store->SetMusicSpeaker(aChoice);
}

void TEnvironmentReflectionHost::SetVoiceSpeaker(int32_t aChoice) {
    if (CGameSettings* store = Store()) store->SetVoiceSpeaker(aChoice);
}

// Settles the two automatic night mode sources. With both switched on, both are switched off; with
// the headlights alone, the colours are brought into line with them; with the sensor alone or
// neither, nothing changes.
void TEnvironmentReflectionHost::ApplyNightModeSource() {
    CGameSettings* store = Store();
    if (!store) return;
    const int32_t headlights = SettingWord(KWordHeadlightsSource);
    const int32_t sensor = SettingWord(KWordLightSensorSource);
    if (headlights && sensor) {
        SetSettingWord(KWordHeadlightsSource, 0);
        SetSettingWord(KWordLightSensorSource, 0);
    } else if (headlights) {
        // The colours follow the headlights at once.
        const int32_t night = SettingWord(KWordHeadlights) == 1 ? 1 : 0;
        // The night word is reduced to 0 or 1 before comparing, so SetNightMode runs only on a
        // real difference. Headlights at 1 with night colours at 0 calls SetNightMode(1, 1).
        if ((SettingWord(KWordNightColours) ? 1 : 0) != night) store->SetNightMode(1, night);
    }
}

int32_t TEnvironmentReflectionHost::HasLightSensor() {
    CGameSettings* store = Store();
    return store && store->Host().HasLightSensor() ? 1 : 0;
}

// The desktop unit's power manager cannot switch off on power loss.
int32_t TEnvironmentReflectionHost::CanSwitchOffOnPowerLoss() { return 0; }

int32_t TEnvironmentReflectionHost::IsBluetoothUsable() {
    CGameSettings* store = Store();
    return store ? store->IsBluetoothUsable() : 0;
}

void TEnvironmentReflectionHost::SetBluetoothState(int32_t aMode) { iEnvironment.SoundHooks().SetBluetoothState(aMode, 1, 1); }

std::string TEnvironmentReflectionHost::CarSymbolName() {
    CGameSettings* store = Store();
    if (!store) return std::string();
    store->CommitCarSymbol();  // a pending choice first
    return TextOf(store->CarSymbolFile());
}

void TEnvironmentReflectionHost::SetCarSymbol(const std::string& aName) {
    CGameSettings* store = Store();
    if (!store) return;
    // The name is first set as pending and then committed, the same commit that CarSymbolName runs
    // before it reads the file name. The changed flag is raised last, when the new choice is in
    // place.
    store->SetPendingCarSymbol(Tptr(aName.c_str()));
    store->CommitCarSymbol();
    iEnvironment.SetCarSymbolChanged(1);  // the map views load it
}

int32_t TEnvironmentReflectionHost::HasSelectedVoice() {
    CVoiceManager* voices = iEnvironment.GetVoiceManager();
    return voices && voices->HasSelectedVoice() ? 1 : 0;
}

// Remembers the selected voice and writes -1 in its place; RestoreVoice is the counterpart.
void TEnvironmentReflectionHost::SuspendVoice() {
    iSuspendedVoice = SettingWord(CVoiceManager::KWordSelectedVoice);
    SetSettingWord(CVoiceManager::KWordSelectedVoice, -1);
}

void TEnvironmentReflectionHost::RestoreVoice() {
    // Nothing was suspended, or no voice was selected at the time, so the word is left alone.
    if (iSuspendedVoice < 0) return;
    // The number goes back into the settings word before the voice manager is told to reload the
    // selection. Clearing iSuspendedVoice afterwards makes a second restore do nothing.
    SetSettingWord(CVoiceManager::KWordSelectedVoice, iSuspendedVoice);
    if (CVoiceManager* voices = iEnvironment.GetVoiceManager()) voices->ReloadSelectedVoice();
    iSuspendedVoice = -1;
}

void TEnvironmentReflectionHost::SetInputMode(int32_t aMode) { iEnvironment.SetLockMode(aMode); }

void TEnvironmentReflectionHost::OnDeviceEvent(int32_t aCode, int32_t aState) { iEnvironment.OnDeviceEvent(aCode, aState); }

// The three pointer calls take the same route to the gadget controller, and input is dropped while
// there is no controller.
void TEnvironmentReflectionHost::PointerDown(int32_t aX, int32_t aY) {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) controller->PointerDown(TPoint(aX, aY), 1);
}

void TEnvironmentReflectionHost::PointerMove(int32_t aX, int32_t aY) {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) controller->PointerMove(TPoint(aX, aY), 1);
}

void TEnvironmentReflectionHost::PointerUp(int32_t aX, int32_t aY) {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) controller->PointerUp(TPoint(aX, aY), 1);
}

// Zero stands for no screen, so callers should test the size before dividing by it or scaling with
// it.
int32_t TEnvironmentReflectionHost::ScreenWidth() {
    CCanvas* screen = iEnvironment.Screen();
    return screen ? screen->Width() : 0;
}

int32_t TEnvironmentReflectionHost::ScreenHeight() {
    CCanvas* screen = iEnvironment.Screen();
    return screen ? screen->Height() : 0;
}

void TEnvironmentReflectionHost::CallControlGoing() {
    if (CEnvironmentPhone* phone = iEnvironment.Phone()) phone->Link().CallControlGoing();
}

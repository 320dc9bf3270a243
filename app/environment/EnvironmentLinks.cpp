/*
 * Forwards questions and requests from the device, sound, units, service and picture interfaces to
 * members of the game environment. Each adapter keeps a reference to one CGameEnvironment and
 * looks a collaborator up at the time of the call, so one that appears or goes away later is
 * noticed without any registration. A missing settings store, screen controller, sound manager or
 * music server gives a neutral answer or a dropped request. The device links also hold the sound
 * packs, and the voice sample cache must be replaced together with the loaded voice pack. A
 * pointer at the end of the code holds the factory for the add-on list.
 */
#include "app/environment/EnvironmentLinks.h"

#include "music/MusicServer.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentHeadUnit.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/environment/EnvironmentServicesSettings.h"
#include "app/environment/EnvironmentSoundPacks.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/sound/SoundRecorder.h"
#include "foundation/files/FileHelpers.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "render/renderer/MapRenderer.h"

namespace {

constexpr int32_t KWordSelectedVoice = 674;
constexpr int32_t KWordAudio = 52;  // bit 2: music gives way to voice prompts

} // namespace

// ---- settings ---------------------------------------------------------------

int32_t TEnvironmentSettingsAccess::Word(int32_t aWord) {
    // The store wins whenever it exists. Without one the environment's own SettingsWord() answers,
    // so callers can read words before a store is there.
    CGameSettings* store = iEnvironment.GetSettings();
    if (store) return CGameSettingsAccess(*store).Word(aWord);
    return iEnvironment.SettingsWord(aWord);
}

void TEnvironmentSettingsAccess::SetWord(int32_t aWord, int32_t aValue) {
    // Follows the same preference as Word(): the store first, then the bare settings service. With
    // neither, the value is dropped and not kept for later.
    if (CGameSettings* store = iEnvironment.GetSettings()) CGameSettingsAccess(*store).SetWord(aWord, aValue);
    else if (MSettingsService* service = iEnvironment.SettingsService()) service->SetWord(aWord, aValue);
}

void TEnvironmentSettingsAccess::Text(int32_t aWord, Tdes& aOut) {
    // Cleared before the store is looked up, so without a store the caller gets an empty text and
    // not what its buffer held before. Unlike Word(), texts have no second source.
    aOut.SetLength(0);
    if (CGameSettings* store = iEnvironment.GetSettings()) CGameSettingsAccess(*store).Text(aWord, aOut);
}

void TEnvironmentSettingsAccess::SetNightMode(int32_t aOn) {
    if (CGameSettings* store = iEnvironment.GetSettings()) CGameSettingsAccess(*store).SetNightMode(aOn);
}

void TEnvironmentSettingsAccess::ToggleNightMode() {
    if (CGameSettings* store = iEnvironment.GetSettings()) CGameSettingsAccess(*store).ToggleNightMode();
}

void TEnvironmentSettingsAccess::ApplyBacklight() {
    if (CGameSettings* store = iEnvironment.GetSettings()) CGameSettingsAccess(*store).ApplyBacklight();
}

int32_t TEnvironmentSettingsAccess::BacklightLevel() {
    CGameSettings* store = iEnvironment.GetSettings();
    // Without a store the answer is 100, not 0, so a caller that applies the result does not get
    // level zero merely because settings are absent.
    return store ? CGameSettingsAccess(*store).BacklightLevel() : 100;
}

// ---- devices, power, sound --------------------------------------------------

int32_t TEnvironmentDeviceLinks::IsFeatureEnabled(int32_t aFeature) {
    return iEnvironment.Features().IsEnabled(aFeature) ? 1 : 0;
}

int32_t TEnvironmentDeviceLinks::CurrentScreenId() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    // -1 stands for "no screen". HasCurrentScreen() relies on this by testing for a value of at
    // least 0, so the fallback must stay negative.
    return controller ? controller->CurrentGadgetId() : -1;
}

// The accessor is a member and always exists; the null result tells the caller that there is no
// settings service. The test is on the service, not on the store, because Word() and SetWord() can
// work without a store.
MSettingsAccess* TEnvironmentDeviceLinks::Settings() {
    return iEnvironment.SettingsService() ? &iSettings : nullptr;
}

int32_t TEnvironmentDeviceLinks::IsDisplayDimmed() {
    CPowerManager* power = iEnvironment.PowerManager();
    return power ? power->IsDimmed() : 0;
}

void TEnvironmentDeviceLinks::ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage,
                                               int32_t aKind) {
    iEnvironment.ShowFlashMessage(aText, aDurationMs, aImage, aKind, 0);
}

void TEnvironmentDeviceLinks::LanguageText(int32_t aStringId, Tdes& aOut) {
    const char* text = iEnvironment.GetLanguageHandler()->String(aStringId);
    // Copies the text into the caller's buffer, and an unknown string becomes an empty text. The
    // language handler itself is not tested, so it has to exist before any text is asked for.
    aOut.CopyZ(text ? text : "");
}

void TEnvironmentDeviceLinks::RelayoutCurrentIfLocked() {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) {
        controller->RelayoutCurrentIfLocked();
    }
}

int32_t TEnvironmentDeviceLinks::IsFollowingRoute() { return iEnvironment.IsFollowingRoute() ? 1 : 0; }

void TEnvironmentDeviceLinks::SetVolumeLimit(int32_t aLimit) {
    // A limit set while there is no sound manager is lost. It has to be set again once the manager
    // exists.
    if (CSoundManager* sound = iEnvironment.GetSoundManager()) sound->SetMaximumVolume(aLimit);
}

int32_t TEnvironmentDeviceLinks::Volume() {
    CSoundManager* sound = iEnvironment.GetSoundManager();
    return sound ? sound->VolumeLevel() : 0;
}

void TEnvironmentDeviceLinks::SetVolume(int32_t aVolume) {
    if (CSoundManager* sound = iEnvironment.GetSoundManager()) sound->SetVolumeLevel(aVolume);
}

// Goes through iSettings and so follows its order of store first, environment second.
// SetSettingsWord() uses the same accessor, which keeps reads and writes on the same source while
// a store exists.
int32_t TEnvironmentDeviceLinks::SettingsWord(int32_t aWord) { return iSettings.Word(aWord); }

// Only the sample cache is owned here. The voice pack beneath it belongs to the voice manager and
// the main sounds are borrowed, so neither may be deleted.
TEnvironmentDeviceLinks::~TEnvironmentDeviceLinks() { delete iVoiceSounds; }

MSoundPack* TEnvironmentDeviceLinks::VoiceSoundPack() { return iVoiceSounds; }

// Switches the voice in a fixed order: stop playback if the pack differs, drop the old cache, note
// the new pack, then build a cache over it. Passing null unloads the voice and leaves
// VoiceSoundPack() returning null. The cache is rebuilt even when the same pack is passed again,
// so a pointer taken earlier from VoiceSoundPack() does not survive this call.
void TEnvironmentDeviceLinks::SetLoadedVoicePack(CResourceHandler* aPack) {
    // Prompts queued from the old voice would be taken from the new one.
    if (iVoicePack != aPack) {
        if (CSoundManager* sound = iEnvironment.GetSoundManager()) sound->Stop();
    }
    delete iVoiceSounds;
    // Cleared at once because the pointer is refilled only for a non-null pack. Otherwise
    // VoiceSoundPack() and the destructor would meet a deleted object.
    iVoiceSounds = nullptr;
    iVoicePack = aPack;
    if (aPack) iVoiceSounds = CResourcePackSounds::New(aPack);
}

CVoiceRecordingHandler* TEnvironmentDeviceLinks::RecordingHandler() {
    // The environment's services hold it as created by the services host.
    return static_cast<CVoiceRecordingHandler*>(iEnvironment.Services().VoiceRecordingHandler());
}

CInstructions* TEnvironmentDeviceLinks::InstructionList() { return iEnvironment.GetInstructions(); }

void TEnvironmentDeviceLinks::SetSettingsWord(int32_t aWord, int32_t aValue) { iSettings.SetWord(aWord, aValue); }

void TEnvironmentDeviceLinks::ScheduleSettingsSave(int32_t aMinutes) { iEnvironment.ScheduleSettingsSave(aMinutes); }

int32_t TEnvironmentDeviceLinks::ModelId() { return CPDDevice::Instance().ModelId(); }

// Hands on the language handler's own pointer instead of a copy, with an empty string in place of
// null. Use the overload with a Tdes where the caller needs its own copy of the text.
const char* TEnvironmentDeviceLinks::LanguageText(int32_t aId) {
    const char* text = iEnvironment.GetLanguageHandler()->String(aId);
    return text ? text : "";
}

Audio::IAudioPreferences* TEnvironmentDeviceLinks::AudioPreferences() { return iEnvironment.GetAudioPreferences(); }

Audio::ISoundPromptPlayer* TEnvironmentDeviceLinks::PromptPlayer() { return iEnvironment.GetSoundPlayer(); }

CSoundManager* TEnvironmentDeviceLinks::SoundManager() { return iEnvironment.GetSoundManager(); }

bool TEnvironmentDeviceLinks::ControllerShowsOverlay() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    // Any set bit in the mask counts as an overlay; which one it is does not matter here. No
    // controller means no overlay.
    return controller && controller->OverlayMask() != 0;
}

void TEnvironmentDeviceLinks::ShowOverlay(int32_t aGadget, int32_t aMaskBit) {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) {
        controller->ShowOverlay(aMaskBit, aGadget, 0);
    }
}

void TEnvironmentDeviceLinks::RedrawMapViews() { iEnvironment.InvalidateMapViews(); }

int32_t TEnvironmentDeviceLinks::IsBusy() { return iEnvironment.IsBusy() ? 1 : 0; }

void TEnvironmentDeviceLinks::ShowFlashMessage(const char* aText, int32_t aDurationMs, int32_t aImage,
                                               int32_t aKind) {
    // A null text is shown as an empty one. The last argument is fixed at 0, as in the Tdes
    // overload, so both forms request the same kind of message.
    iEnvironment.ShowFlashMessage(Tptr(aText ? aText : ""), aDurationMs, aImage, aKind, 0);
}

// ---- units ------------------------------------------------------------------

int32_t TEnvironmentUnitsLink::IsMetric() {
    CGameSettings* store = iEnvironment.GetSettings();
    // Units default to metric without a store. TEnvironmentRecordingLink::IsMetricUnits() has the
    // same default, and the two should stay equal so that shown and recorded distances agree.
    return store ? store->GetMetricUnits() : 1;
}

int32_t TEnvironmentUnitsLink::SettingsWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

int32_t TEnvironmentUnitsLink::SelectedVoice() { return iEnvironment.SettingsWord(KWordSelectedVoice); }

int32_t TEnvironmentUnitsLink::ModelId() { return CPDDevice::Instance().ModelId(); }

const char* TEnvironmentUnitsLink::LanguageText(int32_t aId) {
    const char* text = iEnvironment.GetLanguageHandler()->String(aId);
    return text ? text : "";
}

void TEnvironmentUnitsLink::DeviceName(Tdes& aOut) { aOut.Copy(CPDDevice::Instance().DeviceName()); }

int32_t TEnvironmentUnitsLink::ClientIdFeature() { return 0; }

bool TEnvironmentUnitsLink::ScreenSize(int32_t& aWidth, int32_t& aHeight) {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    CCanvas* screen = iEnvironment.Screen();
    // A canvas alone is not enough: a current screen must also exist, which an id of 0 or more
    // shows. On failure both output values are left untouched, so the caller must look at the
    // result before using them.
    if (!controller || controller->CurrentGadgetId() < 0 || !screen) return false;
    aWidth = screen->Width();
    aHeight = screen->Height();
    return true;
}

// ---- small services ---------------------------------------------------------

MSettingsAccess* TEnvironmentServicesHost::Settings() {
    return iEnvironment.SettingsService() ? &iSettings : nullptr;
}

TPoint TEnvironmentServicesHost::ScreenSize() {
    CCanvas* screen = iEnvironment.Screen();
    // Needs only the canvas, not a current screen as the units link does. Without a canvas the
    // caller gets a default TPoint and no separate sign of failure.
    return screen ? TPoint(screen->Width(), screen->Height()) : TPoint();
}

int32_t TEnvironmentServicesHost::SettingsAllowTip(int32_t aKind) {
    CGameSettings* store = iEnvironment.GetSettings();
    // Without a store the answer is 0, so tips stay hidden until the settings can say that they
    // are allowed.
    return store ? store->CanShowTip(aKind) : 0;
}

int32_t TEnvironmentServicesHost::IsFeatureEnabled(int32_t aFeature) {
    return iEnvironment.Features().IsEnabled(aFeature) ? 1 : 0;
}

CBase* TEnvironmentServicesHost::CreateVoiceRecordingHandler() {
    auto* handler = new CVoiceRecordingHandler(iRecordingLink);
    // The phrase list is built before the handler is handed out, so whoever receives it never sees
    // it without its phrases.
    if (handler) handler->BuildPhraseList();
    return handler;
}

// ---- the recorded phrases

int32_t TEnvironmentRecordingLink::IsMetricUnits() {
    CGameSettings* store = iEnvironment.GetSettings();
    return store ? store->GetMetricUnits() : 1;
}

int32_t TEnvironmentRecordingLink::DistanceUnitMode() { return iEnvironment.Units().GetDistanceUnitMode(); }

int32_t TEnvironmentRecordingLink::LanguageSetting() { return iEnvironment.SettingsWord(2); }

int32_t TEnvironmentRecordingLink::UseOwnRecordings() { return iEnvironment.SettingsWord(38147); }

std::string TEnvironmentRecordingLink::RecordingFolder() {
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(46, &folder);
    // Leaves three bytes for each of the 512 characters plus a terminating zero, 1537 bytes in
    // all. If the folder buffer grows, this size must grow with it. The buffer starts zeroed, so
    // it is a valid empty string even before the conversion writes to it.
    char utf8[3 * 512 + 1] = {};
    folder.ToUtf8(utf8, sizeof utf8);
    return utf8;
}

Audio::ISoundPromptRecorder* TEnvironmentRecordingLink::Recorder() {
    CSoundManager* sound = iEnvironment.GetSoundManager();
    // The sound manager itself is the recorder interface that is returned. Its Recorder() serves
    // only as a test of whether recording is possible, so a manager without one gives null here,
    // although Player() may still have a player to offer.
    return sound && sound->Recorder() ? sound : nullptr;
}

Audio::ISoundPromptPlayer* TEnvironmentRecordingLink::Player() { return iEnvironment.GetSoundPlayer(); }

std::string TEnvironmentRecordingLink::LanguageString(int32_t aStringNumber) {
    const char* text = iEnvironment.GetLanguageHandler()->String(aStringNumber);
    // Builds a std::string, so the caller owns its copy. The null test must come first because a
    // std::string cannot be made from a null pointer.
    return text ? text : "";
}

int32_t TEnvironmentServicesHost::IsSoundRecording() {
    CSoundManager* sound = iEnvironment.GetSoundManager();
    return sound ? sound->IsRecording() : 0;
}

int32_t TEnvironmentServicesHost::HasRouteWithInstructions() {
    return iEnvironment.HasRouteWithInstructions() ? 1 : 0;
}

int32_t TEnvironmentServicesHost::IsScriptBlockingTips() {
    // The && binds more tightly than the ?:, so the result is 1 only if a script is running and it
    // also suppresses tips. The second question is not asked when no script runs.
    return iEnvironment.IsScriptRunning() && iEnvironment.ScriptSuppressesTips() ? 1 : 0;
}

int32_t TEnvironmentServicesHost::CurrentScreenId() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    return controller ? controller->CurrentGadgetId() : -1;
}

void TEnvironmentServicesHost::InvalidateScreen(int32_t aScreenId) {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    // Redraws only if the named screen is the one being shown. A request for another screen is
    // dropped and not remembered.
    if (controller && controller->CurrentGadgetId() == aScreenId) controller->InvalidateCurrent();
}

int32_t TEnvironmentServicesHost::OverlayMask() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    return controller ? controller->OverlayMask() : 0;
}

void TEnvironmentServicesHost::ShowOverlay(int32_t aGadget, int32_t aMaskBit, int32_t aParameter) {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) {
        // The controller takes the mask bit first and the gadget second, the reverse of this
        // method's own order. Both are plain integers, so the compiler would not notice a swap.
        controller->ShowOverlay(aMaskBit, aGadget, aParameter);
    }
}

void TEnvironmentServicesHost::EndOverlay(int32_t aMaskBit) {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) controller->EndOverlay(aMaskBit);
}

void TEnvironmentServicesHost::PushGadget(int32_t aGadget, int32_t aResultCode, int32_t aReplaceable) {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) {
        controller->PushGadget(aGadget, nullptr, aResultCode, aReplaceable);
    }
}

void TEnvironmentServicesHost::InvalidateMapViews() { iEnvironment.InvalidateMapViews(); }

void TEnvironmentServicesHost::RelayoutCurrentIfLocked() {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) {
        controller->RelayoutCurrentIfLocked();
    }
}

void TEnvironmentServicesHost::SetMapColours(const uint8_t* aRgb, int32_t aCount) {
    // The table always holds a whole scheme; the count says how much of it the user's file set.
    iEnvironment.MapColours().LoadColourScheme(aRgb, CColourSchemes::KColours, aCount, iEnvironment.Palette());
    // The environment's colours are loaded whether or not a renderer exists. A renderer that is
    // present gets the same table and count, so the two do not drift apart.
    if (CMapRenderer* renderer = iEnvironment.MapRenderer())
        renderer->LoadColourScheme(aRgb, CColourSchemes::KColours, aCount);
}

const uint8_t* TEnvironmentServicesHost::PaletteItem(int32_t aItem, int32_t& aSize) {
    // Set before any test, so each path that returns null also reports a size of 0.
    aSize = 0;
    constexpr int32_t KPaletteGroup = 1;
    CResourceHandler* pack = iEnvironment.GetMainResourceHandler();
    // The order matters: the pack is tested before it is used, a negative item is refused before
    // anything is loaded, and the group must load, with 0 as success, before an item is read from
    // it. Item -1, for example, returns null without touching the group.
    if (!pack || aItem < 0 || pack->LoadGroup(KPaletteGroup) != 0) return nullptr;
    int32_t size = 0;
    const uint8_t* data = pack->GetRawItem(KPaletteGroup, aItem, size);
    if (!data || size <= 0) return nullptr;
    aSize = size;
    return data;
}

// ---- pictures ---------------------------------------------------------------

CSprite* TEnvironmentImages::LoadImage(const Tdes& aPath, int32_t aMaxWidth, int32_t aMaxHeight, int32_t aBits,
                                       TPoint& aSize, int32_t& aDepth) {
    // An empty path means no picture and is turned away before the file code is reached. On every
    // null result aSize and aDepth keep their old values.
    if (aPath.ByteLength() == 0) return nullptr;
    CSprite* sprite = LoadImageFile(aPath, TPoint(aMaxWidth, aMaxHeight), &iEnvironment.Palette(), aBits, nullptr);
    if (!sprite) return nullptr;
    aSize = sprite->Size();
    // The depth is read from the finished sprite and not taken from aBits, so the caller learns
    // what it really received.
    aDepth = sprite->BitsPerPixel();
    return sprite;
}

CSprite* TEnvironmentImages::MakeFilledSprite(int32_t aWidth, int32_t aHeight, int32_t aBits, int32_t aColour) {
    CSprite* sprite = CSprite::New(TPoint(aWidth, aHeight), 1, aBits);
    // The fill is skipped when no sprite could be made, and the null goes back to the caller as
    // the sign of failure.
    if (sprite) sprite->Fill(aColour);
    return sprite;
}

void TEnvironmentImages::FreeSprite(CSprite* aSprite) { CSprite::Free(aSprite); }

const CSprite* TEnvironmentImages::ResourceSprite(int32_t aGroup, int32_t aIndex) {
    CResourceHandler* pack = iEnvironment.GetMainResourceHandler();
    // The first byte of an item tells its kind. Anything but a sprite gives null, so a wrong group
    // or index is not read as picture data. The result is const and cannot be passed to
    // FreeSprite(), which takes only sprites that may be changed.
    const uint8_t* item = pack ? pack->GetItem(aGroup, aIndex) : nullptr;
    // Sprite items are checked whole when their group loads.
    return item && item[0] == KSpriteKind ? CSprite::FromBytes(item) : nullptr;
}

// Draws the splash off screen by pointing the screen canvas at a temporary sprite, then writes
// that sprite's pixels as a BMP file. The result is the file writer's code once drawing has begun,
// KErrNoMemory if the sprite cannot be made, and KErrGeneral for a missing canvas or picture or a
// refused redirection. The picture stays the caller's.
int32_t TEnvironmentImages::PaintAndSaveSplash(const CSprite* aPicture, const TPoint& aScreen, const TRect& aClient,
                                               int32_t aBackground, const TRect& aTarget, const Tdes& aPath) {
    CCanvas* canvas = iEnvironment.Screen();
    if (!canvas || !aPicture) return KErrGeneral;
    // The depth of 16 here must match the 16 given to SaveBmpFile() below, which receives raw
    // pixels and has only its arguments to describe them. The same holds for the size, which is
    // aScreen in both places.
    CSprite* splash = CSprite::New(aScreen, 1, 16);
    if (!splash) return KErrNoMemory;
    int32_t result = KErrGeneral;
    if (canvas->BeginDrawToSprite(splash)) {
        // The background goes first because the picture covers only aTarget; drawn later, the fill
        // would paint over it.
        canvas->FillRect(aClient, aBackground, KFlatFill);
        canvas->DrawSpriteStretched(aTarget, aPicture, 0, 0);
        // Ends the redirection before the file is written, so the canvas is back on the screen
        // however the save turns out.
        canvas->EndDrawToSprite();
        result = SaveBmpFile(aPath, splash->Pixels(), aScreen.x, aScreen.y, 16);
    }
    // Reached whether or not drawing could begin, so the temporary sprite is released on both
    // paths.
    CSprite::Free(splash);
    return result;
}

TPoint TEnvironmentImages::ScreenSize() {
    CCanvas* canvas = iEnvironment.Screen();
    return canvas ? TPoint(canvas->Width(), canvas->Height()) : TPoint();
}

void TEnvironmentImages::ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) {
    iEnvironment.ShowFlashMessage(aText, aDurationMs, aImage, aKind, 0);
}

void TEnvironmentImages::LanguageText(int32_t aStringId, Tdes& aOut) {
    const char* text = iEnvironment.GetLanguageHandler()->String(aStringId);
    aOut.CopyZ(text ? text : "");
}

int32_t TEnvironmentUnitsLink::HasGpsTracker() { return iEnvironment.GetGpsTracker() ? 1 : 0; }
int32_t TEnvironmentUnitsLink::HasValidFix() { return iEnvironment.TrackerHasValidFix(); }
int32_t TEnvironmentUnitsLink::GpsSpeedKmh() { return iEnvironment.TrackerSpeedKmh(); }

// ---- the music server, where the unit has one

int32_t TEnvironmentDeviceLinks::MusicServerState() {
    CMusicServer* music = iEnvironment.MusicServer();
    // Here a missing server reads as -1, while MusicSource() reports KSourceNone and asks through
    // SelectSource() instead of Source(). The two calls are not interchangeable.
    return music ? music->Source() : -1;
}

bool TEnvironmentDeviceLinks::HasMusicServer() { return iEnvironment.MusicServer() != nullptr; }

// Shifts bit 2 down and masks off the rest, so the result is exactly 0 or 1. A word of 6 (binary
// 110) gives 1, and a word of 3 (binary 011) gives 0.
int32_t TEnvironmentDeviceLinks::AllowsMusicDuringPrompts() { return (SettingsWord(KWordAudio) >> 2) & 1; }

int32_t TEnvironmentDeviceLinks::MusicSource() {
    CMusicServer* music = iEnvironment.MusicServer();
    return music ? music->SelectSource() : CMusicServer::KSourceNone;
}

int32_t TEnvironmentDeviceLinks::MusicIsPaused() {
    CMusicServer* music = iEnvironment.MusicServer();
    return music ? music->IsPaused() : 0;
}

int32_t TEnvironmentDeviceLinks::MusicUserPaused() {
    CMusicServer* music = iEnvironment.MusicServer();
    // Asks only about a pause made by the user, whereas MusicIsPaused() asks about the general
    // paused state. Both read 0 without a server.
    return music ? music->IsPausedByUser() : 0;
}

void TEnvironmentDeviceLinks::MusicPauseOrContinue(int32_t aUser) {
    if (CMusicServer* music = iEnvironment.MusicServer()) music->TogglePause(aUser);
}

void TEnvironmentDeviceLinks::MusicPromptStarted(int32_t aSource) {
    if (CMusicServer* music = iEnvironment.MusicServer()) music->HoldSource(aSource);
}

void TEnvironmentDeviceLinks::MusicPromptCode(int32_t aSource, int32_t aCode) {
    if (CMusicServer* music = iEnvironment.MusicServer()) music->PauseSourceForPrompt(aSource, aCode);
}

// ---- the Bluetooth switch

bool TEnvironmentDeviceLinks::HasPhoneHandler() { return iEnvironment.Phone() && iEnvironment.Phone()->Phone(); }

void TEnvironmentDeviceLinks::PhoneSetVolume(int32_t aPercent) {
    if (HasPhoneHandler()) iEnvironment.Phone()->SetVolume(aPercent);
}

void TEnvironmentDeviceLinks::PhoneSwitch(bool aOn) {
    if (HasPhoneHandler()) iEnvironment.Phone()->SwitchWithBluetooth(aOn);
}

bool TEnvironmentDeviceLinks::HasHeadsetHandler() { return iEnvironment.Phone() && iEnvironment.Phone()->HeadSet(); }

void TEnvironmentDeviceLinks::HeadsetSetVolume(int32_t aPercent) {
    // The headset takes its volume through Activate(). The result is discarded on purpose, since
    // this interface has no way to report a failure.
    if (HasHeadsetHandler()) (void)iEnvironment.Phone()->HeadSet()->Activate(aPercent);
}

void TEnvironmentDeviceLinks::HeadsetSwitch(bool aOn) {
    if (!HasHeadsetHandler()) return;
    if (aOn) (void)iEnvironment.Phone()->HeadSet()->Restart(0);
    else iEnvironment.Phone()->HeadSet()->Stop();
}

bool TEnvironmentDeviceLinks::HasBluetoothSwitcher() { return iEnvironment.BluetoothSwitch() != nullptr; }

int32_t TEnvironmentDeviceLinks::AreHeadlightsOn() {
    // Without a head unit the lights count as off.
    return iEnvironment.HeadUnit() ? iEnvironment.HeadUnit()->AreHeadlightsOn() : 0;
}

bool TEnvironmentDeviceLinks::IsWirelessStereoRunning() {
    return iEnvironment.HeadUnit() && iEnvironment.HeadUnit()->IsRunning();
}

void TEnvironmentDeviceLinks::WirelessStereoSetVolume(int32_t aPercent) {
    if (iEnvironment.HeadUnit()) iEnvironment.HeadUnit()->SetVolume(aPercent);
}

void TEnvironmentDeviceLinks::BluetoothStart(int32_t aQuiet, int32_t aRemember, int32_t aAsynchronous) {
    if (bluetooth_interface::CBluetoothEnableDisable* power = iEnvironment.BluetoothSwitch())
        power->StartService(aQuiet, aRemember, aAsynchronous);
}

void TEnvironmentDeviceLinks::BluetoothStop(int32_t aAsynchronous) {
    if (bluetooth_interface::CBluetoothEnableDisable* power = iEnvironment.BluetoothSwitch())
        power->StopService(1, 0, aAsynchronous);
}

// The completion of a Bluetooth switch arrives here and goes on to the sound hooks, with the quiet
// and remember flags unchanged. BluetoothStart() and BluetoothStop() do not inform the hooks
// themselves.
void TEnvironmentDeviceLinks::OnBluetoothStateChanged(int32_t aOn, int32_t aQuiet, int32_t aRemember) {
    iEnvironment.SoundHooks().SetPhoneBluetooth(aOn, aQuiet, aRemember);
}

namespace {
// Null until a factory is installed, and null again if SetAddOnListFactory() is given null.
// TNoAddOnApplications reads it at each request for a list, so a factory installed later serves
// the next request but does not change the result of earlier ones.
TAddOnListFactory gAddOnListFactory = nullptr;
}  // namespace

void SetAddOnListFactory(TAddOnListFactory aFactory) { gAddOnListFactory = aFactory; }
TAddOnListFactory AddOnListFactory() { return gAddOnListFactory; }

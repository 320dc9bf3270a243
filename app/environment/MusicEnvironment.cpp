/*
 * Turns the music side's queries and requests into calls on the environment's services. The host
 * holds only a reference to the environment and fetches the service anew on every call, so a
 * service that is created, replaced or removed later is picked up without telling the host.
 * Services fetched as pointers may be null: a query then gives a neutral answer (0, null, or
 * INT32_MAX for the time to a manoeuvre), and a request is dropped without an error.
 */
#include "app/environment/MusicEnvironment.h"

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/environment/Services.h"
#include "app/settings/GameSettings.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "tracking/GpsTracker.h"

int32_t TEnvironmentMusicHost::SettingsWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

// Writes go through the device links, while reads ask the environment directly.
void TEnvironmentMusicHost::SetSettingsWord(int32_t aWord, int32_t aValue) {
    iEnvironment.DeviceLinks().SetSettingsWord(aWord, aValue);
}

// With no settings object the item is not added, and the caller is not told.
void TEnvironmentMusicHost::AddMainMenuItem(int32_t aItem) {
    if (CGameSettings* settings = iEnvironment.GetSettings()) settings->FindOrRemoveQuickMenuItem(aItem, 1);
}

void TEnvironmentMusicHost::RequestSettingsSave(int32_t aMinutes) { iEnvironment.ScheduleSettingsSave(aMinutes); }

int32_t TEnvironmentMusicHost::IsFeatureEnabled(int32_t aFeature) { return iEnvironment.Features().IsEnabled(aFeature) ? 1 : 0; }

const char* TEnvironmentMusicHost::Text(int32_t aStringNumber) {
    return iEnvironment.DeviceLinks().LanguageText(aStringNumber);
}

// With no active code page, or a length of zero or less, this returns 0 and leaves aOut as it was,
// so callers must not take its old contents for converted text.
int32_t TEnvironmentMusicHost::ConvertCodePage(Tdes& aOut, const uint8_t* aBytes, int32_t aLength) {
    CCodePage& pages = iEnvironment.CodePages();
    TCodePageSlot* slot = pages.Active();
    if (!slot || aLength <= 0) return 0;
    return pages.ToTdes(*slot, aOut, aBytes, aLength);
}

void TEnvironmentMusicHost::ShowFlashMessage(const Tdes& aText, int32_t aDisplayCode, int32_t aImage, int32_t aKind) {
    iEnvironment.ShowFlashMessage(aText, aDisplayCode, aImage, aKind);
}

int32_t TEnvironmentMusicHost::IsCallActive() {
    CEnvironmentPhone* phone = iEnvironment.Phone();
    return phone && phone->Link().IsCallInProgress() ? 1 : 0;
}

void TEnvironmentMusicHost::ClearFlashMessage() { iEnvironment.ClearFlashMessage(); }

int32_t TEnvironmentMusicHost::CurrentScreenId() { return iEnvironment.DeviceLinks().CurrentScreenId(); }

void TEnvironmentMusicHost::PassCommandToCurrentScreen(int32_t aCode) {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) controller->PassCommandToCurrent(aCode);
}

void TEnvironmentMusicHost::CloseAllScreens() {
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController()) controller->CloseAll();
}

// Returns a pointer into the pack's own block, not a copy, so the caller must not free it. The
// size check is done in 64 bits so that a large width and height cannot wrap: with a 16-byte
// header, a 32 by 32 sprite needs 16 + 1024 = 1040 bytes, and a span of 1039 is refused.
const uint8_t* TEnvironmentMusicHost::PackSpritePixels(int32_t aItem, int32_t& aWidth, int32_t& aHeight) {
    CResourceHandler* pack = iEnvironment.GetMainResourceHandler();
    if (!pack || pack->LoadGroup(0) != 0) return nullptr;
    const uint8_t* block = pack->GetItem(0, aItem);
    const int32_t span = block ? pack->ItemSpan(0, aItem) : 0;
    TSpriteItemHeader header{};
    if (!block || ReadSpriteItemHeader(block, span, header) != 0) return nullptr;
    // Only plain pixels, one byte each, can be sent as they are.
    if ((header.iFlags & (KSpriteRunLength | KSprite16Bit)) || header.iWidth <= 0 || header.iHeight <= 0 ||
        int64_t(header.iHeaderSize) + int64_t(header.iWidth) * header.iHeight > span)
        return nullptr;
    // The sizes are written only once every check has passed; on a null return they keep the
    // caller's values.
    aWidth = header.iWidth;
    aHeight = header.iHeight;
    return block + header.iHeaderSize;
}

void TEnvironmentMusicHost::InvalidateCurrentScreen() { iEnvironment.InvalidateCurrentGadget(); }

int32_t TEnvironmentMusicHost::IsPromptPlaying() {
    Audio::ISoundPromptPlayer* player = iEnvironment.GetSoundPlayer();
    return player && player->IsPlaying() ? 1 : 0;
}

int32_t TEnvironmentMusicHost::IsPromptPlayerBusy() {
    Audio::ISoundPromptPlayer* player = iEnvironment.GetSoundPlayer();
    return player && player->IsBusy() ? 1 : 0;
}

int32_t TEnvironmentMusicHost::IsRecording() {
    CSoundManager* sound = iEnvironment.GetSoundManager();
    return sound && sound->IsRecording() ? 1 : 0;
}

void TEnvironmentMusicHost::SwitchSoundOn() {
    if (Audio::IAudioPreferences* preferences = iEnvironment.GetAudioPreferences()) preferences->SetSoundEnabled(1);
}

int32_t TEnvironmentMusicHost::IsFollowingRoute() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && tracker->IsFollowingRoute() ? 1 : 0;
}

int32_t TEnvironmentMusicHost::HasValidFix() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && tracker->HasValidFix() ? 1 : 0;
}

// Without a tracker the answer is the largest value, so a test such as "fewer than 10 seconds
// left" fails, whereas 0 would read as a manoeuvre due now.
int32_t TEnvironmentMusicHost::SecondsToNextManoeuvre() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker ? tracker->GetSecondsToManoeuvre() : INT32_MAX;
}

CSprite* TEnvironmentMusicHost::LoadImage(const Tdes& aPath, int32_t aWidth, int32_t aHeight) {
    return LoadImageFile(aPath, TPoint(aWidth, aHeight), &iEnvironment.Palette(), 16, nullptr);
}

// A null sprite, or one with a zero side such as 0 by 40, counts as having no pixels.
int32_t TEnvironmentMusicHost::SpriteHasPixels(const CSprite* aSprite) {
    return aSprite && aSprite->Width() > 0 && aSprite->Height() > 0 ? 1 : 0;
}

// Sprites are released through CSprite::Free, not with a plain delete.
void TEnvironmentMusicHost::FreeImage(CSprite* aSprite) { CSprite::Free(aSprite); }

// The small services every screen uses: opening and closing other screens,
// texts, flash messages, images, fonts, the clock, sounds, settings and the
// device's names.
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "device/HardwareParts.h"
#include "device/HostValues.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/sound/SoundManager.h"
#include "device/units/UnitConversion.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/TextUtil.h"
#include "foundation/time/WallClock.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/images/ImageFiles.h"
#include "ui/framework/Gadget.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/GadgetTheme.h"

namespace {

constexpr int32_t KThemeSetFirst = 446;
constexpr int32_t KThemeSetLast = 503;
constexpr int32_t KFeatureUserSkin = 153;
constexpr int32_t KWordSafetyLock = 658;
constexpr int32_t KTextDeviceName = 231;
constexpr int32_t KFixedDisplaySecond = 54930;  // 15:15:30

bool InRange(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }

} // namespace

int32_t IsHandsetDeviceFamily() {
    const int32_t model = CPDDevice::Instance().ModelId();
    return ProductIdInGroup(InRange(model, 3000, 3999) || InRange(model, 4001, 4005)) ? 1 : 0;
}

int32_t IsPhoneBuildFamily() {
    return ProductIdIs3902Or(InRange(CPDDevice::Instance().ModelId(), 3000, 3999)) ? 1 : 0;
}

const CSprite* PlaceholderSprite() {
    // 8 x 8 plain 16-bit grey with a darker frame.
    static uint8_t block[4 + 8 * 8 * 2];
    static const CSprite* sprite = [] {
        CSprite* s = CSprite::FromBytes(block);
        s->Init(TPoint(8, 8), 1, 16);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
                s->SetPixel16(x, y, edge ? PackRgb565(96, 96, 96) : PackRgb565(192, 192, 192));
            }
        }
        return s;
    }();
    return sprite;
}

// ---- screens ---------------------------------------------------------------------

void CAnyGadget::OpenGadget(int32_t aNumber, TGadgetRecord aRecord, int32_t aResultCode) {
    if (iController) iController->PushGadget(aNumber, aRecord, aResultCode, 0);
}

int32_t CAnyGadget::GetLastResult() const { return iController ? iController->GetResult() : 0; }

// ---- texts and flash messages --------------------------------------------------------

const char* CAnyGadget::GetText(int32_t aTextNumber) const {
    if (aTextNumber < 0 || !iEnvironment) return "";
    const char* text = iEnvironment->GetLanguageHandler()->String(aTextNumber);
    return text ? text : "";
}

Tptr& CAnyGadget::GetTextString(Tptr& aOut, int32_t aTextNumber) const {
    aOut = Tptr(GetText(aTextNumber));
    return aOut;
}

void CAnyGadget::StartTransition(int32_t aKind, const TPoint* aAnchor) {
    CTransitionManager2D* manager = iController ? iController->TransitionManager() : nullptr;
    if (!manager) return;
    if (aAnchor) manager->SetAnchorPoint(aKind, aAnchor->x, aAnchor->y);
    manager->Start(aKind);
}

void CAnyGadget::FlashTextById(int32_t aTextNumber, int32_t aDurationCode) {
    ShowFlashMessage(GetText(aTextNumber), aDurationCode);
}

void CAnyGadget::ShowFlashMessage(const char* aText, int32_t aDurationCode) {
    if (iEnvironment) iEnvironment->ShowFlashMessage(Tptr(aText ? aText : ""), aDurationCode, 496, 25, 0);
}

void CAnyGadget::ShowFlashMessageById(int32_t aTextNumber, int32_t aArgument, int32_t aDurationCode) {
    Tbuf<256> text;
    const char* format = GetText(aTextNumber);
    FillText(Tptr(format ? format : ""), {aArgument}, text);
    ShowFlashMessage(text.PtrZ(), aDurationCode);
}

void CAnyGadget::ClearFlashMessage() {
    if (iEnvironment) iEnvironment->ClearFlashMessage();
}

// ---- images and fonts -------------------------------------------------------------------

const CSprite* CGadget::GetImage(int32_t aSet, int32_t aFrame) {
    const CSprite* sprite = nullptr;
    if (iEnvironment && aSet >= 0 && aFrame >= 0) {
        if (InRange(aSet, KThemeSetFirst, KThemeSetLast)) {
            CIconResourceData& icons = iEnvironment->IconResources();
            if (icons.IsOpen()) sprite = icons.GetSprite(aSet, aFrame);
        } else {
            int32_t group = aSet;
            CResourceHandler* pack = iEnvironment->ResourcePackForItem(&group);
            if (pack && aFrame < pack->ItemCount(group)) {
                const uint8_t* item = pack->GetItem(group, aFrame);
                if (item && item[0] == EPackItemSprite) sprite = CSprite::FromBytes(item);
            }
        }
    }
    return sprite ? sprite : PlaceholderSprite();
}

CSpriteFont* CAnyGadget::GetFont(int32_t aSizeIndex) const {
    return iEnvironment ? iEnvironment->GetFont(aSizeIndex) : nullptr;
}

// ---- clock --------------------------------------------------------------------------------

void CAnyGadget::FormatClockTime(Tdes& aOut, int32_t aSecondsOfDay, int32_t aFormat, Tdes* aSuffix) const {
    char text[KTimeTextSize] = {};
    char suffix[KTimeSuffixSize] = {};
    TimeOfDayText(text, aSecondsOfDay, aFormat, aSuffix ? suffix : nullptr);
    aOut.CopyZ(text);
    if (aSuffix) aSuffix->CopyZ(suffix);
}

int32_t CAnyGadget::GetTimeOfDay(int32_t& aSeconds) const {
    TDateTime now;
    const int32_t state = GetClockDateTime(now, 1);
    aSeconds = (now.iHour * 3600 + now.iMinute * 60 + now.iSecond) % 86400;
    return state == 2 ? 3 : state;
}

int32_t CAnyGadget::FormatClockTimeNow(Tdes& aOut, int32_t aFormat, int32_t aMinutesOffset, Tdes* aSuffix) const {
    const bool fixed = UiState().iFixedDisplay != 0;
    int32_t seconds = KFixedDisplaySecond;
    int32_t state = 5;
    if (!fixed) {
        state = GetTimeOfDay(seconds);
        seconds = ((seconds + aMinutesOffset * 60) % 86400 + 86400) % 86400;
    }
    FormatClockTime(aOut, seconds, aFormat, aSuffix);
    return fixed || state == 5 || state == 6 ? 1 : 0;
}

// ---- files, sounds, settings and the device ------------------------------------------------

CSprite* CAnyGadget::LoadFileIcon(const int32_t* aFileNumber) const {
    if (!aFileNumber || !IsFeatureEnabled(KFeatureUserSkin) || !iCanvas) return nullptr;
    return LoadImageFile(CFileManager::GetFilePath(*aFileNumber), TPoint(32, 32), iCanvas->Palette(), 16, nullptr);
}

int32_t CAnyGadget::PlaySoundSequence(const int32_t* aSounds, int32_t aCount) {
    Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr;
    if (!player || !aSounds) return 0;
    int32_t accepted = 0;
    for (int32_t i = 0; i < aCount; ++i) {
        if (player->PlayPrompts(aSounds[i], 0, 1, 0, 0) >= 0) ++accepted;
    }
    return accepted;
}

int32_t CAnyGadget::PlaySounds(const int32_t* aSounds, int32_t aCount) {
    StopSounds();
    return PlaySoundSequence(aSounds, aCount);
}

int32_t CAnyGadget::PlaySound(int32_t aSound) { return PlaySounds(&aSound, 1); }

void CAnyGadget::StopSounds() {
    if (Audio::ISoundPromptPlayer* player = iEnvironment ? iEnvironment->GetSoundPlayer() : nullptr) player->Stop();
}

// Through the environment: the sound output takes the level, and so do the
// phone, the headset and a car stereo that carry the unit's sound.
void CAnyGadget::SetVolume(int32_t aLevel) {
    if (iEnvironment) iEnvironment->SoundHooks().SetVolume(aLevel);
}

CGameSettings* CAnyGadget::GetSettings() const { return iEnvironment ? iEnvironment->GetSettings() : nullptr; }

CPNDFeatures& CAnyGadget::GetFeatures() const { return iEnvironment->Features(); }

int32_t CAnyGadget::SettingsWord(int32_t aWord) const { return iEnvironment ? iEnvironment->SettingsWord(aWord) : 0; }

int32_t CAnyGadget::IsFeatureEnabled(int32_t aFeature) const {
    return iEnvironment && iEnvironment->Features().IsEnabled(aFeature) ? 1 : 0;
}

void CAnyGadget::GetDeviceName(Tdes& aOut) const {
    if (IsHandsetDeviceFamily()) aOut.CopyZ(GetText(KTextDeviceName));
    else aOut.Copy(CPDDevice::Instance().DeviceName());
}

Tdes& CAnyGadget::FormatClientIdentity(Tdes& aOut, int32_t aVersion) const {
    aOut.SetLength(0);
    if (!IsHandsetDeviceFamily()) {
        char type[40] = {};
        HostValues().DeviceTypeString(type, int32_t(sizeof type));
        aOut.CopyZ(type);
    }
    char tail[64];
    std::snprintf(tail, sizeof tail, ":%d.%d:%dx%d", int(aVersion / 1000), int(aVersion % 1000),
                  int(iCanvas ? iCanvas->Width() : 0), int(iCanvas ? iCanvas->Height() : 0));
    aOut.AppendBytes(tail, int32_t(std::strlen(tail)));
    return aOut;
}

int32_t CAnyGadget::IsSafetyLocked() const {
    if (SettingsWord(KWordSafetyLock) == 0) return 0;
    MDock& dock = CPDDevice::Instance().Dock();
    if (dock.Type() == 0 && dock.IsDockActive()) return 0;
    // With a position tracker that has a fix, the speed decides (at least 9);
    // the environment has no tracker yet, so the model rule answers.
    const int32_t model = CPDDevice::Instance().ModelId();
    return model == 20 || model == 9 ? 1 : 0;
}

int32_t CAnyGadget::IsDeletionLocked() const {
    return CFileExistsCache::Instance().FileExists(Tptr("nodelete.dat")) ? 1 : 0;
}

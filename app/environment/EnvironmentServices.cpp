#include "app/environment/EnvironmentServices.h"

#include <cstring>

#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "device/language/LanguageHandler.h"
#include "device/services/AutoMapSwitchCheck.h"
#include "device/services/SettingsAccess.h"
#include "foundation/active/Base.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/geometry/MapDistance.h"

namespace {

enum : int32_t {
    KWordNightColours = 386,
    KWordLastX = 361,
    KWordLastY = 362,
    KWordLastMinutes = 363,
    KWordHotListFirst = 919,
    KWordHotListLast = 923,
    KWordHotListValidated = 929,
    KWordDaySkin = 45087,
    KWordNightSkin = 45217,
};
constexpr int32_t KFeatureSpeechRecognition = 35;
constexpr int32_t KTipKindAlways = 25;
constexpr int32_t KSkinsFolder = 34;

} // namespace

CEnvironmentServices::~CEnvironmentServices() {
    DeleteMapLister();
    delete iVoiceRecordingHandler;
}

void CEnvironmentServices::LoadSkins() {
    MSettingsAccess* settings = iHost->Settings();
    if (!settings) return;
    Tbuf<512> paths[2];
    int32_t usable[2] = {0, 0};
    const TPoint screen = iHost->ScreenSize();
    for (int32_t night = 0; night < 2; ++night) {
        Tbuf<512> name;
        settings->Text(night ? KWordNightSkin : KWordDaySkin, name);
        if (name.ByteLength() > 0) {
            CFileManager::ResolveFile(KSkinsFolder, name, &paths[night]);
        } else {
            iHost->DefaultSkinFileName(night, screen.x, screen.y, name);
            CFileManager::ResolveFile(CFileManager::DirectoryKindOfFile(3), name, &paths[night]);
        }
        usable[night] = CFileExistsCache::Instance().FileExists(paths[night]);
    }
    iHost->UnloadSkin();
    iHost->LoadSkins(settings->Word(KWordNightColours), usable[0] ? &paths[0] : nullptr,
                     usable[1] ? &paths[1] : nullptr);
}

MMapLister* CEnvironmentServices::GetMapLister() {
    if (!iMapLister) {
        Tbuf<512> folder;
        CFileManager::GetDirectoryPath(1, &folder);
        iMapLister = iHost->CreateMapLister(folder);
    }
    return iMapLister;
}

void CEnvironmentServices::DeleteMapLister() {
    delete iMapLister;
    iMapLister = nullptr;
}

int32_t CEnvironmentServices::CanShowTip(int32_t aKind, int32_t aEvenWithRoute) {
    if (!iHost->SettingsAllowTip(aKind)) return 0;
    if (iHost->IsFeatureEnabled(KFeatureSpeechRecognition) && iHost->IsSoundRecording()) return 0;
    if (aKind != KTipKindAlways) {
        if (iHost->HasTracker() && iHost->TrackerSpeed() > 0) return 0;
        if (!aEvenWithRoute && iHost->HasRouteWithInstructions()) return 0;
    }
    if (iHost->IsScriptBlockingTips()) return 0;
    return 1;
}

void CEnvironmentServices::ValidatePoiHotList() {
    iHost->ConfigurePoiWarner(-1);
    MSettingsAccess* settings = iHost->Settings();
    if (!settings || settings->Word(KWordHotListValidated)) return;
    settings->SetWord(KWordHotListValidated, 1);
    MPoiCategoryList* categories = iHost->PoiCategories();
    const int32_t count = categories ? categories->Count() : 0;
    if (count < 1) return;
    // Each word that names no category of this map takes the next category.
    int32_t next = 0;
    for (int32_t word = KWordHotListFirst; word <= KWordHotListLast; ++word) {
        if (categories->Contains(settings->Word(word))) continue;
        settings->SetWord(word, categories->GetId(next));
        if (next < count - 1) ++next;
    }
}

void CEnvironmentServices::NotePosition(const TPoint& aPosition, int32_t aMinutes) {
    if (iFirstPosition == TPoint()) iFirstPosition = aPosition;
    iLatestPosition = aPosition;
    iLatestMinutes = aMinutes;
}

void CEnvironmentServices::StoreLastPosition() {
    if (CPDDevice::Instance().Dock().HasDock()) return;
    if (iFirstPosition == TPoint()) return;
    MSettingsAccess* settings = iHost->Settings();
    if (!settings) return;
    const int32_t distance = MapDistance(iFirstPosition, iLatestPosition);
    if (distance > 1000 || (settings->Word(KWordLastX) == 0 && settings->Word(KWordLastY) == 0)) {
        settings->SetWord(KWordLastX, iLatestPosition.x);
        settings->SetWord(KWordLastY, iLatestPosition.y);
        settings->SetWord(KWordLastMinutes, iLatestMinutes);
    }
}

int32_t CEnvironmentServices::IsLocationInLoadedMap(const TPoint& aFirst, const TPoint& aSecond) const {
    return iLoadedMapRect.Contains(aFirst) || iLoadedMapRect.Contains(aSecond) ? 1 : 0;
}

void CEnvironmentServices::EndUsbOverlay() {
    if (!iUsbOverlay) return;
    iHost->EndOverlay(0x4000);
    iUsbOverlay = 0;
    if (iHost->MapMajorVersion() < 715 && CPDDevice::Instance().ModelId() != 25) {
        iHost->ShowOverlay(245, 0x20000, 0);
        return;
    }
    if (iHost->CurrentScreenId() != 0) iHost->PushGadget(0, -916273, 0);
}

int32_t CEnvironmentServices::IsTutorialOverlayShown() { return (iHost->OverlayMask() & 0x800000) ? 1 : 0; }

void CEnvironmentServices::InvalidateCurrentScreen() {
    const int32_t screen = iHost->CurrentScreenId();
    if (screen < 0 || screen >= iHost->ScreenCount()) return;
    iHost->InvalidateScreen(screen);
}

void CEnvironmentServices::CreateVoiceRecordingHandler() {
    if (!iVoiceRecordingHandler) iVoiceRecordingHandler = iHost->CreateVoiceRecordingHandler();
}

void GetLanguageTextView(Tptr& aOut, int32_t aId, TLanguageHandler& aLanguage) {
    const char* text = aLanguage.String(aId);
    aOut.Set(Tptr(text));
}

void InvalidateMapViewsCallback(MEnvironmentServicesHost* aHost) {
    if (aHost) aHost->InvalidateMapViews();
}

void ServicesIdentityCallback(MEnvironmentServicesHost* aHost, Tdes& aOut) {
    aOut.SetLength(0);
    if (aHost) aHost->ServicesIdentityText(aOut);
}

/*
 * Connects the theme holder, the automatic night check and the horizon shading to the game
 * environment. CEnvironmentLook hands itself to the first two as their environment interface, and
 * nearly every question they ask is passed straight on to the environment. In the other direction,
 * the TEnvironmentServicesHost hooks reach the theme and the shading through the environment's
 * Look(), and do nothing while there is none.
 */
#include "app/environment/EnvironmentLook.h"

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"

namespace {

constexpr int32_t KFeatureSunPosition = 126;
constexpr int32_t KWordLastX = 361;
constexpr int32_t KWordLastY = 362;

} // namespace

// The horizon shader takes the palette here, so the environment must be able to give out its
// palette before this object is made.
CEnvironmentLook::CEnvironmentLook(CGameEnvironment& aEnvironment)
    : iEnvironment(aEnvironment), iHorizon(aEnvironment.Palette()) {}

// The night check was started with a pointer to this object, so it is stopped before anything here
// goes away.
CEnvironmentLook::~CEnvironmentLook() {
    iNightCheck.Stop();
    iTheme.Unload();
}

void CEnvironmentLook::StartNightCheck() {
    if (iEnvironment.Features().IsEnabled(KFeatureSunPosition)) iNightCheck.Start(this);
}

CResourceHandler* CEnvironmentLook::MainPack() { return iEnvironment.GetMainResourceHandler(); }

CPalette* CEnvironmentLook::Palette() { return &iEnvironment.Palette(); }

TPoint CEnvironmentLook::ScreenSize() {
    CCanvas* screen = iEnvironment.Screen();
    // Without a screen the size is 0 by 0, which callers must be ready for.
    return screen ? TPoint(screen->Width(), screen->Height()) : TPoint();
}

int32_t CEnvironmentLook::ModelId() { return CurrentModelId(); }

int32_t CEnvironmentLook::FileOpenMode() { return iEnvironment.FileOpenMode(); }

COpenFileRegistry* CEnvironmentLook::FileServer() { return iEnvironment.FileServer(); }

int32_t CEnvironmentLook::SettingsWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

void CEnvironmentLook::SetNightColours(int32_t aNight) {
    // Without settings the night colours are dropped, not kept for later.
    if (CGameSettings* settings = iEnvironment.GetSettings()) settings->SetNightMode(1, aNight);
}

void CEnvironmentLook::SaveSettingsLater(int32_t aMinutes) { iEnvironment.ScheduleSettingsSave(aMinutes); }

int32_t CEnvironmentLook::IsDemonstration() { return iEnvironment.TrackReplay().IsActive(); }

TPoint CEnvironmentLook::LastKnownPosition() {
    const TPoint stored(SettingsWord(KWordLastX), SettingsWord(KWordLastY));
    // A stored position of (0, 0) counts as nothing stored. If the host has no start position
    // either, the result is (0, 0) again, so that value means unknown to the caller.
    if (stored != TPoint()) return stored;
    TPoint start;
    if (HasStartPosition()) GetStartPosition(start.x, start.y);
    return start;
}

void CEnvironmentLook::ResolveFile(int32_t aDirectoryKind, const Tdes& aName, Tdes& aPath) {
    iEnvironment.ResolveFile(aDirectoryKind, aName, aPath);
}

// ---- the environment's skin and shading hooks ----------------------------------

void TEnvironmentServicesHost::DefaultSkinFileName(int32_t aNight, int32_t aWidth, int32_t aHeight, Tdes& aOut) {
    MakeThemePackName(aOut, aNight, aWidth, aHeight, CurrentModelId());
}

void TEnvironmentServicesHost::UnloadSkin() {
    if (CEnvironmentLook* look = iEnvironment.Look()) look->Theme().Unload();
}

void TEnvironmentServicesHost::LoadSkins(int32_t aNight, const Tdes* aDayPath, const Tdes* aNightPath) {
    if (CEnvironmentLook* look = iEnvironment.Look()) look->Theme().SetThemeFiles(aNight, aDayPath, aNightPath);
}

void TEnvironmentServicesHost::RebuildPaletteShading(int32_t aNight) {
    if (CEnvironmentLook* look = iEnvironment.Look()) look->HorizonShader().BuildFogTable(iEnvironment.Palette(), aNight);
}

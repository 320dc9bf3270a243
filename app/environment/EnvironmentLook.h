// The environment's look: the UI theme holder with its day and night forms,
// the automatic night-mode check and the horizon shading tables, and what
// they read of the environment.
//
// Until the position tracker exists, the night check takes the
// environment's last known position: the one stored with the settings
// (words 361 and 362), else the host's start position.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "graphics/horizon/HorizonShader.h"
#include "graphics/nightmode/AutomaticNightModeCheck.h"
#include "graphics/themes/UITheme.h"

class CGameEnvironment;

class CEnvironmentLook : public CBase, public MThemeEnvironment, public MNightModeEnvironment {
public:
    explicit CEnvironmentLook(CGameEnvironment& aEnvironment);
    ~CEnvironmentLook() override;

    CUITheme& Theme() { return iTheme; }
    CAutomaticNightModeCheck& NightCheck() { return iNightCheck; }
    CHorizonShader& HorizonShader() { return iHorizon; }
    // The night check runs on units with the sun-position feature.
    void StartNightCheck();

    // ---- MThemeEnvironment
    CResourceHandler* MainPack() override;
    CPalette* Palette() override;
    TPoint ScreenSize() override;
    int32_t ModelId() override;
    int32_t FileOpenMode() override;
    COpenFileRegistry* FileServer() override;

    // ---- MNightModeEnvironment
    int32_t SettingsWord(int32_t aWord) override;
    void SetNightColours(int32_t aNight) override;
    void SaveSettingsLater(int32_t aMinutes) override;
    int32_t HasGpsTracker() override { return 1; }
    int32_t IsDemonstration() override;
    int32_t HasValidFix() override { return 0; }
    TPoint DisplayPosition() override { return LastKnownPosition(); }
    TPoint LastKnownPosition() override;
    void ResolveFile(int32_t aDirectoryKind, const Tdes& aName, Tdes& aPath) override;

private:
    CGameEnvironment& iEnvironment;
    CUITheme iTheme{this};
    CAutomaticNightModeCheck iNightCheck;
    CHorizonShader iHorizon;
};

// The device-independent core of the application root: the key queue, the
// language texts, the resource packs, the open-file registry, the flash
// message, the screen, the settings stream and the scheduler's services.
// It implements the three environment views and answers the slots that
// concern its own members; CGameEnvironment adds the rest.
#pragma once
#include <cstdint>

#include "app/environment/EnvironmentInterfaces.h"
#include "app/environment/FlashMessages.h"
#include "app/environment/GameUtils.h"
#include "app/environment/KeyQueue.h"
#include "device/language/LanguageHandler.h"
#include "foundation/files/OpenFileRegistry.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/GlyphLists.h"
#include "graphics/fonts/SpriteFont.h"

class CAlertManager;
class CEventIdler;
class CPowerManager;
class MPowerEnvironment;
class CSerialStream;
class CSocketIdler;
class CTrueTypeManager;

class CBaseEnvironment : public IGameEnvironment, public IUIObserver, public IGameEnvironmentTrafficBridge {
public:
    CBaseEnvironment();  // cannot fail; creates the scheduler
    ~CBaseEnvironment() override;

    // Base part of start-up: display on, clock base, standard folders, the
    // idle wait, the settings stream, power, alerts, sockets, event idler.
    void StartUp() override;

    // Replaces the extra pack with the pack at aPath: true when one is open.
    bool OpenExtraResourcePack(const Tdes& aPath);
    // Sets up the built-in fonts of slots 0 to 16 from the main pack (once,
    // at start-up; without a pack they stay empty).
    void LoadResourceFonts(CResourceHandler* aResourceHandler);
    // Selects the outline-backed fonts for a language string id (-1: the
    // current language; 2040 or below: a language number).
    void SetFontLanguage(int32_t aLanguage);
    // The font of a size index (0 to 18): outline-backed when the outline
    // font can be had, else the built-in font; null outside the range.
    CSpriteFont* GetFont(int32_t aIndex);
    CResourcebasedFont& BuiltInFont(int32_t aSlot) { return iFonts[aSlot]; }
    CTrueTypeManager* TrueTypeManager() { return iTrueTypeManager; }

    TKeyQueue& KeyQueue() { return iKeyQueue; }
    CCanvas* Screen() { return iScreen; }  // the 16-bit screen canvas
    CPalette& Palette() { return iPalette; }
    int32_t LockMode() const { return iLockMode; }
    void ClearLockMode() { iLockMode = 0; }
    int32_t LanguageId() const { return iLanguageId; }
    void SetLanguageId(int32_t aId) { iLanguageId = aId; }
    TFlashMessage& FlashMessage() { return iFlash; }
    CSerialStream* SettingsStream() { return iSettingsStream; }
    CResourceHandler* ExtraResourcePack() { return iExtraPack; }
    CPowerManager* PowerManager() { return iPowerManager; }
    CAlertManager* AlertManager() { return iAlertManager; }
    CSocketIdler* SocketIdler() { return iSocketIdler; }
    CEventIdler* EventIdler() { return iEventIdler; }

    // IGameEnvironment (base part)
    TLanguageHandler* GetLanguageHandler() override { return &iLanguage; }
    COSALActiveScheduler* GetScheduler() override;
    bool IsBusy() override { return false; }
    void ReportPlannerStatistics(MTestScriptEngine*, int32_t) override {}
    void DescribeForScript(CInfoForScript*, int32_t) override {}
    int32_t Reserved32() override { return iReserved32; }
    Audio::ISoundPromptRecorder* GetSoundRecorder() override;
    CGameUtils* GetGameUtils() override { return &iGameUtils; }
    int32_t IsDisplayOn() override { return iDisplayOn; }

    // IGameEnvironmentTrafficBridge (base part)
    CSoundManager* GetSoundManager() override { return iSoundManager; }
    CResourceHandler* GetMainResourceHandler() override { return iMainPack; }
    COpenFileRegistry* GetOpenFileRegistry() override { return &iOpenFiles; }
    CGadgetControllerInterface* GetGadgetController() override { return iGadgetController; }
    void* Reserved29() override { return iReservedPointer; }
    Audio::IAudioPreferences* GetAudioPreferences() override;
    Audio::ISoundPromptPlayer* GetSoundPlayer() override;
    int32_t Reserved5() override { return 0; }
    int32_t Reserved6() override { return 0; }

protected:
    // What the power manager is bound to; the root answers it.
    virtual MPowerEnvironment* PowerEnvironment() { return nullptr; }

    int32_t iDisplayOn = 0;
    void* iReservedPointer = nullptr;
    int32_t iLockMode = 0;
    int32_t iScriptRunning = 0;
    MTestScriptEngine* iTestScript = nullptr;
    CEventIdler* iEventIdler = nullptr;
    CSocketIdler* iSocketIdler = nullptr;
    CGadgetControllerInterface* iGadgetController = nullptr;
    TKeyQueue iKeyQueue;
    CCanvas* iScreen = nullptr;
    CResourceHandler* iMainPack = nullptr;     // "data.chk"
    CResourceHandler* iTrafficPack = nullptr;  // "data_ts.chk"
    CResourceHandler* iSearchPack = nullptr;   // "data_sp.chk"
    CResourceHandler* iFurtherPack = nullptr;  // "data_ra.chk"
    CResourceHandler* iExtraPack = nullptr;
    CPalette iPalette;  // default table, brightness 0, contrast 100
    CGameUtils iGameUtils;
    TLanguageHandler iLanguage;
    CSoundManager* iSoundManager = nullptr;
    COpenFileRegistry iOpenFiles;
    CSerialStream* iSettingsStream = nullptr;
    CPowerManager* iPowerManager = nullptr;
    CAlertManager* iAlertManager = nullptr;
    TFlashMessage iFlash;
    int32_t iLanguageId = 2041;
    int32_t iReserved32 = 0;
    CResourcebasedFont iFonts[fontlists::KFontSlotCount];
    CTrueTypeManager* iTrueTypeManager = nullptr;  // made on first use

private:
    CTrueTypeManager& FontManager();
};

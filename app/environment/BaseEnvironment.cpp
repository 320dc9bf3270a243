/*
 * Builds and tears down the services that the application root shares through one scheduler. The
 * constructor makes the scheduler, StartUp() attaches the services to it, and the destructor takes
 * them down before destroying it. The fonts follow a separate path: the built-in ones are filled
 * from a resource pack, and a manager made on demand picks what GetFont() returns for a size.
 */
#include "app/environment/BaseEnvironment.h"

#include "app/environment/Services.h"
#include "device/PDDevice.h"
#include "device/PowerManager.h"
#include "device/services/AlertManager.h"
#include "device/services/EventIdler.h"
#include "device/sound/SoundManager.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/net/SocketIdler.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/time/WallClock.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/fonts/TrueTypeFont.h"

CBaseEnvironment::CBaseEnvironment() {
    iKeyQueue.Init();
    // The scheduler exists from here to the end of the destructor.
    CreateActiveScheduler();
    iLanguageId = 2041;
    iScriptRunning = 0;
    iTestScript = nullptr;
}

CBaseEnvironment::~CBaseEnvironment() {
    // GetFont() hands this manager pointers into iFonts; as a member, that array outlives the
    // destructor body and so the manager too.
    delete iTrueTypeManager;
    iTrueTypeManager = nullptr;
    if (iTestScript) {
        iTestScript->EndRun();
        delete iTestScript;
        iTestScript = nullptr;
    }
    iScriptRunning = 0;
    // Both removals come before the matching deletes, while the scheduler still exists to be told.
    if (iSoundManager && ActiveScheduler()) ActiveScheduler()->Remove(iSoundManager);
    if (iSocketIdler) {
        if (ActiveScheduler()) ActiveScheduler()->Remove(iSocketIdler);
        delete iSocketIdler;
        iSocketIdler = nullptr;
    }
    delete iPowerManager;
    iPowerManager = nullptr;
    delete iAlertManager;
    iAlertManager = nullptr;
    delete iSoundManager;
    iSoundManager = nullptr;
    if (iSettingsStream) {
        iSettingsStream->Close();
        delete iSettingsStream;
        iSettingsStream = nullptr;
    }
    delete iExtraPack;
    iExtraPack = nullptr;
    delete iEventIdler;
    iEventIdler = nullptr;
    CDebugSettings::Unload();
    CPDDevice::Instance().ReleaseManagers();
    // Comes last because the steps above still look up the scheduler through ActiveScheduler().
    DestroyActiveScheduler();
}

COSALActiveScheduler* CBaseEnvironment::GetScheduler() { return ActiveScheduler(); }

// PowerEnvironment() is virtual, so this must run after construction: called from the constructor,
// it would reach the base version, which returns null, and no power manager would be made.
void CBaseEnvironment::StartUp() {
    iDisplayOn = 1;
    ClockReset();
    CFileManager::CreateStandardDirectories();
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) {
        if (auto* idler = new CWindowsSystemIdler) scheduler->SetSystemIdler(idler);
    }
    iSettingsStream = new CSerialStream;
    // Each service that cannot be allocated stays null; its users test for it.
    if (MPowerEnvironment* power = PowerEnvironment()) iPowerManager = new CPowerManager(power);
    iAlertManager = ActiveScheduler() ? new CAlertManager(ActiveScheduler()) : nullptr;
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) iSocketIdler = new CSocketIdler(scheduler);
    iSoundManager = nullptr;  // the root makes it later
    iEventIdler = new CEventIdler;
    if (iEventIdler && ActiveScheduler()) ActiveScheduler()->Add(iEventIdler);
}

// These three return one object under different interfaces; while iSoundManager is null, each
// conversion also gives null.
Audio::ISoundPromptRecorder* CBaseEnvironment::GetSoundRecorder() { return iSoundManager; }
Audio::IAudioPreferences* CBaseEnvironment::GetAudioPreferences() { return iSoundManager; }
Audio::ISoundPromptPlayer* CBaseEnvironment::GetSoundPlayer() { return iSoundManager; }

bool CBaseEnvironment::OpenExtraResourcePack(const Tdes& aPath) {
    // The old pack goes first, so a failed open leaves no extra pack, and pointers to the earlier
    // one are invalid either way.
    delete iExtraPack;
    iExtraPack = nullptr;
    CResourceHandler* pack = nullptr;
    const int32_t error = Trap([&] { pack = CResourceHandler::NewL(aPath, 0, Tptr(""), &iOpenFiles); });
    if (error == KErrNone) iExtraPack = pack;
    return iExtraPack != nullptr;
}

void CBaseEnvironment::LoadResourceFonts(CResourceHandler* aResourceHandler) {
    if (aResourceHandler) ::LoadResourceFonts(*aResourceHandler, iFonts, fontlists::KFontSlotCount);
}

CTrueTypeManager& CBaseEnvironment::FontManager() {
    if (!iTrueTypeManager) iTrueTypeManager = LeaveIfNull(new CTrueTypeManager());
    return *iTrueTypeManager;
}

// With iLanguageId at 2041, -1 selects 2041; language number 3 becomes 3 + 2041 = 2044, while 2044
// itself passes unchanged.
void CBaseEnvironment::SetFontLanguage(int32_t aLanguage) {
    int32_t language = aLanguage == -1 ? iLanguageId : aLanguage;
    if (language <= 2040) language += 2041;
    FontManager().SetLanguage(language);
}

// The range check protects the iFonts access; the built-in font of the same slot goes along with
// the index.
CSpriteFont* CBaseEnvironment::GetFont(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= fontlists::KFontSlotCount) return nullptr;
    return FontManager().FontForSize(aIndex, &iFonts[aIndex]);
}

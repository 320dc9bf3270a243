#include "app/environment/BaseEnvironment.h"

#include "app/environment/Services.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/net/SocketIdler.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/time/WallClock.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"

CBaseEnvironment::CBaseEnvironment() {
    iKeyQueue.Init();
    // The scheduler exists from here to the end of the destructor.
    CreateActiveScheduler();
    iLanguageId = 2041;
    iScriptRunning = 0;
    iTestScript = nullptr;
}

CBaseEnvironment::~CBaseEnvironment() {
    if (iTestScript) {
        iTestScript->EndRun();
        delete iTestScript;
        iTestScript = nullptr;
    }
    iScriptRunning = 0;
    // The sound manager, power manager, alert manager and event idler belong
    // to the device services; none is created here yet, so none is deleted.
    if (iSocketIdler) {
        if (ActiveScheduler()) ActiveScheduler()->Remove(iSocketIdler);
        delete iSocketIdler;
        iSocketIdler = nullptr;
    }
    if (iSettingsStream) {
        iSettingsStream->Close();
        delete iSettingsStream;
        iSettingsStream = nullptr;
    }
    delete iExtraPack;
    iExtraPack = nullptr;
    CDebugSettings::Unload();
    CPDDevice::Instance().ReleaseManagers();
    DestroyActiveScheduler();
}

COSALActiveScheduler* CBaseEnvironment::GetScheduler() { return ActiveScheduler(); }

void CBaseEnvironment::StartUp() {
    iDisplayOn = 1;
    ClockReset();
    CFileManager::CreateStandardDirectories();
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) {
        if (auto* idler = new CWindowsSystemIdler) scheduler->SetSystemIdler(idler);
    }
    iSettingsStream = new CSerialStream;
    // Power, alerts and the periodic event source come with the device
    // services; until they exist these members stay null.
    iPowerManager = nullptr;
    iAlertManager = nullptr;
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) iSocketIdler = new CSocketIdler(scheduler);
    iSoundManager = nullptr;
    iEventIdler = nullptr;
}

bool CBaseEnvironment::OpenExtraResourcePack(const Tdes& aPath) {
    delete iExtraPack;
    iExtraPack = nullptr;
    CResourceHandler* pack = nullptr;
    const int32_t error = Trap([&] { pack = CResourceHandler::NewL(aPath, 0, Tptr(""), &iOpenFiles); });
    if (error == KErrNone) iExtraPack = pack;
    return iExtraPack != nullptr;
}

void CBaseEnvironment::SetUpBuiltInFonts(CResourceHandler*) {
    // The built-in fonts (indexes 1-10, 0, 11, 12, 14-16, 13) are set up
    // from the main pack by the drawing subsystem; it has none to set up yet.
}

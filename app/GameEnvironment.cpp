#include "app/GameEnvironment.h"
#include "render/renderer/MapVectorOverlay.h"

#include "music/MusicServer.h"
#include "music/ipod/WindowsIPODManager.h"

#include "app/environment/EnvironmentBluetooth.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/EnvironmentTraffic.h"
#include "app/environment/EnvironmentTrips.h"
#include "services/backend/AmbroskServicesManager.h"
#include "services/backend/ClientParameters.h"
#include "services/online/OnlineServices.h"

#include <cstring>
#include <new>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "app/environment/EnvironmentLook.h"
#include "app/environment/EnvironmentSoundPacks.h"
#include "app/environment/TripLogging.h"
#include "app/environment/LaneGuidanceHost.h"
#include "app/environment/LanePictureHost.h"
#include "guidance/lanes/LaneInfoController.h"
#include "app/environment/RoutePlanning.h"
#include "routing/RouteBuilder.h"
#include "tracking/GpsTracker.h"
#include "app/environment/Services.h"
#include "device/HostValues.h"
#include "device/PDDevice.h"
#include "app/settings/GameSettings.h"
#include "device/PowerManager.h"
#include "device/files/FileManager.h"
#include "device/units/UnitConversion.h"
#include "foundation/active/Active.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Hash.h"
#include "foundation/text/Tdes.h"
#include "app/voices/VoiceManager.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/GameFrame/FRAMECOMMON/UniqueResourceManager.h"
#include "graphics/fonts/TrueTypeFont.h"
#include "app/environment/EnvironmentHeadUnit.h"
#include "app/environment/EnvironmentPhone.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"

namespace {

TMicroBrowserControllerFactory gMicroBrowserFactory = nullptr;
TReflectionComponentFactory gReflectionFactory = nullptr;
TMicroBrowserControllerDeleter gMicroBrowserDeleter = nullptr;
TFocusServicesFactory gFocusServicesFactory = nullptr;
TFocusLanguageHook gFocusLanguageHook = nullptr;

CGameEnvironment* gEnvironment = nullptr;

bool SameText(const Tdes& aA, const Tdes& aB) {
    return aA.ByteLength() == aB.ByteLength() && std::memcmp(aA.Ptr(), aB.Ptr(), size_t(aA.ByteLength())) == 0;
}

// Features that decide which packs and services exist.
constexpr int32_t KFeatureTrafficPackA = 11;
constexpr int32_t KFeatureSearchPack = 24;
constexpr int32_t KFeatureTrafficPackB = 21;
constexpr int32_t KFeatureKeepOrientation = 128;
constexpr int32_t KFeaturePictureLaneInfo = 171;
constexpr int32_t KFeatureTextVariantConnection = 229;
constexpr int32_t KFeatureTextVariantTraffic = 230;
constexpr int32_t KFeatureTrafficPackC = 182;
constexpr int32_t KFeatureRouteWithoutInstructions = 223;
constexpr int32_t KFeatureOverrideSettings = 247;
constexpr int32_t KFeatureSoundObserverA = 44;
constexpr int32_t KFeatureSoundObserverB = 67;
constexpr int32_t KFeatureStandbySound = 150;
constexpr int32_t KFeatureNewStyleArtwork = 156;
constexpr int32_t KFeatureInternalModem = 181;
constexpr int32_t KFeatureClearRouteOnSuspend = 240;
constexpr int32_t KFeaturePhoneFeatures = 67;
constexpr int32_t KFeatureBluetooth = 184;
constexpr int32_t KFeatureReflection = 222;
constexpr int32_t KWordBluetoothOn = 388;
constexpr int32_t KModelWithNorthAmericanTrafficText = 41;

constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordFlightMode = 390;
constexpr int32_t KReceiverKindSwitchedOffInFlight = 2;
constexpr int32_t KIconGroupShift = 446;
constexpr int32_t KSearchGadget = 278;

constexpr int32_t KFileOverrideSettings = 117;
constexpr int32_t KFileAllowDump = 91;
constexpr int32_t KStrUseAlternativeController = 4662;

// The label-font table's first ten pairs; the other nine are zero.
constexpr int32_t KLabelFontStart[20] = {2, 1, 1, 1, 3, 1, 3, 2, 3, 1, 3, 2, 7, 2, 5, 2, 1, 3, 0, 3};

// Screens kept allocated for the whole run, in this order.
constexpr int32_t KAlwaysAllocated[] = {26, 0, 317, 95, 96, 275, 280};
constexpr int32_t KFirstScreen = 9;

} // namespace

CGameEnvironment* GetGameEnvironment() { return gEnvironment; }

// ---- construction -----------------------------------------------------------

CGameEnvironment::CGameEnvironment() {
    iZoneCountry.CopyZ("FRA");
    iSnapshot.SetEnabled(WellKnownFileExists(KFileAllowDump) ? 1 : 0);
    for (int32_t i = 0; i < 20; ++i) iLabelFonts[i] = KLabelFontStart[i];
    iMapColours.SetDefaultColourScheme(8, iPalette);
    // Published before the managers are made, so that their constructors
    // can already reach the environment.
    gEnvironment = this;
    SetResourceEnvironment(this);
    // Unit names for the distance and time formatters.
    SetUnitLanguage(&iLanguage);
    AddDatabaseObserver(&iPoiIconObserver);
    if (TSettingsServiceFactory factory = SettingsServiceFactory()) iSettingsService = factory(*this);
    // The default voice setting names a voice number: the manager turns it
    // into its index in the voice table.
    iLook = new CEnvironmentLook(*this);
    iVoiceManager = new CVoiceManager(iDeviceLinks);
    if (iVoiceManager) iVoiceManager->ConvertSelectedVoiceToIndex();
    iOnline = new CEnvironmentOnline(*this);
    iTraffic = new CEnvironmentTraffic(*this);
    // The micro-browser controller, track replay and car-stereo link come
    // with their subsystems and stay null until then.
}

MScreenMap* CGameEnvironment::ScreenMap() { return iMapData; }

CGameEnvironment* CGameEnvironment::Create() {
    auto* environment = new CGameEnvironment;
    if (!environment) LeaveNoMemory();
    CleanupPushCBase(static_cast<CBase*>(environment));
    environment->iUniqueResources = new CUniqueResourceManager;
    if (environment->iUniqueResources) environment->iUniqueResources->SetEnvironment(environment);
    environment->iMainPack = environment->OpenPack(KFileMainPack);
    environment->iFeatures.Init(environment);
    bool complete = environment->iMainPack != nullptr;
    if (complete && (environment->iFeatures.IsEnabled(KFeatureTrafficPackA) ||
                     environment->iFeatures.IsEnabled(KFeatureTrafficPackB) ||
                     environment->iFeatures.IsEnabled(KFeatureTrafficPackC))) {
        environment->iTrafficPack = environment->OpenPack(KFileTrafficPack);
        complete = environment->iTrafficPack != nullptr;
    }
    if (complete && environment->iFeatures.IsEnabled(KFeatureSearchPack)) {
        environment->iSearchPack = environment->OpenPack(KFileSearchPack);
        complete = environment->iSearchPack != nullptr;
    }
    if (complete) {
        environment->iFurtherPack = environment->OpenPack(KFileFurtherPack);
        complete = environment->iFurtherPack != nullptr;
    }
    if (!complete) {
        CleanupPopAndDestroy();
        return nullptr;
    }
    environment->StartUp();
    CleanupPop();
    return environment;
}

CResourceHandler* CGameEnvironment::OpenPack(int32_t aFileNumber) {
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(aFileNumber));
    CResourceHandler* pack = nullptr;
    const int32_t error = Trap([&] { pack = CResourceHandler::NewL(path, 0, Tptr(""), &iOpenFiles); });
    if (error == KErrNoMemory) LeaveNoMemory();
    if (error != KErrNone) return nullptr;
    if (iUniqueResources) iUniqueResources->RegisterPack(pack);
    return pack;
}

int32_t CGameEnvironment::OpenScriptResourcePack(const Tdes& aPath) {
    ClosePack(iScriptPack);
    CResourceHandler* pack = nullptr;
    const int32_t error = Trap([&] { pack = CResourceHandler::NewL(aPath, 0, Tptr(""), &iOpenFiles); });
    if (error == KErrNoMemory) LeaveNoMemory();
    if (error != KErrNone) return 0;
    if (iUniqueResources) iUniqueResources->RegisterPack(pack);
    iScriptPack = pack;
    return 1;
}

void CGameEnvironment::ClosePack(CResourceHandler*& aPack) {
    if (!aPack) return;
    if (iUniqueResources) iUniqueResources->UnregisterPack(aPack);
    delete aPack;
    aPack = nullptr;
}

CGameEnvironment::~CGameEnvironment() {
    if (iMicroBrowserController && gMicroBrowserDeleter) gMicroBrowserDeleter(iMicroBrowserController);
    iMicroBrowserController = nullptr;
    // The screens before the services they use: a screen still open at the
    // end (a search waiting for its reply, a results list with a page under
    // way) lets go of its request handlers while their owners exist.
    delete iGadgetController;
    iGadgetController = nullptr;
    // The car-stereo link hangs the unit up before the headset link it
    // steers goes.
    if (iHeadUnit) iHeadUnit->Stop();
    delete iHeadUnit;
    iHeadUnit = nullptr;
    // The phone object and the headset link close their links first, after
    // the Bluetooth manager that uses the phone object; the phone overlays,
    // which listen to both, before either.
    if (iPhone) iPhone->DeleteOverlays();
    delete iBluetooth;
    iBluetooth = nullptr;
    delete iPhone;
    iPhone = nullptr;
    // The Bluetooth stack off, waiting for it (no screen is left to tell).
    if (iBluetoothSwitch) {
        iBluetoothSwitch->StopService(0, 0, 0);
        delete iBluetoothSwitch;
        iBluetoothSwitch = nullptr;
    }
    // The online services first: their transfers end before anything they
    // use (traffic's source is a client of the back end: it goes before).
    if (iTraffic) iTraffic->OnlineClosing();
    delete iOnline;
    iOnline = nullptr;
    // Traffic lets go of the map and the route before they go.
    delete iTraffic;
    iTraffic = nullptr;
    // The location tracker reads the trip services' side: it goes first.
    StopLocationTracking();
    delete iTrips;
    iTrips = nullptr;
    // The music stops with its players before the sound manager goes.
    delete iMusicServer;
    iMusicServer = nullptr;
    // Peers see their connections end.
    if (iReflection) iReflection->Stop();
    delete iReflection;
    iReflection = nullptr;
    // The Focus services after the port: its connections' proxies let go
    // of the Focus host and client first (the screens are gone by now).
    delete iFocusServices;
    iFocusServices = nullptr;
    // The sound manager outlives this part (the base deletes it): it must no
    // longer play from the main pack's sounds or report to this object.
    if (iSoundManager) {
        iSoundManager->SetObserver(nullptr);
        iSoundManager->Stop();
    }
    iDeviceLinks.SetMainSoundPack(nullptr);
    iServices.StoreLastPosition();
    delete iLook;  // its theme gives the main pack's groups back
    iLook = nullptr;
    delete iLaneInfoController;
    iLaneInfoController = nullptr;
    delete iLaneGuidanceHost;
    iLaneGuidanceHost = nullptr;
    delete iLanePictures;
    iLanePictures = nullptr;
    // The route builder outlives the junction pictures: it lets them go.
    if (CRouteBuilder* builder = GetRouteBuilder()) builder->SetImageInstructionBuilder(0, nullptr);
    delete iJunctionImages;
    iJunctionImages = nullptr;
    delete iLanePictureHost;
    iLanePictureHost = nullptr;
    // The voice goes first: it unloads its pack from the device links.
    delete iVoiceManager;
    iVoiceManager = nullptr;
    if (iMainPack) {
        if (iMapData) {
            iMapData->ReleaseCaches();
            if (iSettingsService) {
                iSettingsService->SaveSettings(0);
                iSettingsService->SaveMapSettings(0);
            }
        }
        InvalidateState(-1);
        // Created completely: the managers go in this order.
        delete iGadgetController;
        iGadgetController = nullptr;
        // After the screens that draw it.
        delete iStatusBarComponent;
        iStatusBarComponent = nullptr;
        delete iScreen;
        iScreen = nullptr;
        delete iDashboard;
        iDashboard = nullptr;
        StopLocationTracking();
        iIconResources.Close();
        ClosePack(iScriptPack);
        ClosePack(iMainPack);
        ClosePack(iTrafficPack);
        ClosePack(iSearchPack);
        ClosePack(iFurtherPack);
        DestroyMapRenderer();
        FreeMapObjects();
        delete iHardwareMonitor;
        iHardwareMonitor = nullptr;
        ReleaseMapLister();
        delete iUniqueResources;
        iUniqueResources = nullptr;
        iTrackReplay.Stop();
        CFileExistsCache::Instance().Clear();
        if (gEnvironment == this) gEnvironment = nullptr;
    }
    // Also after a creation that failed half-way.
    delete iStatusBarComponent;
    iStatusBarComponent = nullptr;
    delete iMenuFactory;
    iMenuFactory = nullptr;
    FreeMapObjects();
    // No map is open any more: the next environment starts without a map folder.
    CFileManager::ClearMapFolder();
    RemoveDatabaseObserver(&iPoiIconObserver);
    iPoiIcons.ClearPoiIconCache();
    iAddOnIcons.ReleaseAddOnApplications();
    delete iDashboard;
    iDashboard = nullptr;
    delete[] iCountries;
    iCountries = nullptr;
    delete iMainPackSounds;
    iMainPackSounds = nullptr;
    ClosePack(iExtraPack);
    iIconResources.Close();
    delete iUniqueResources;
    iUniqueResources = nullptr;
    delete iSettingsService;
    iSettingsService = nullptr;
    if (UnitLanguage() == &iLanguage) SetUnitLanguage(nullptr);
    SetResourceEnvironment(nullptr);
    if (gEnvironment == this) gEnvironment = nullptr;
}

bool CGameEnvironment::IsSingleDevice() {
    if (iSingleDevice < 0) {
        iSingleDevice = CFileExistsCache::Instance().FileExists(Tptr("singledevice.dat")) ? 1 : 0;
    }
    return iSingleDevice == 1;
}

void CGameEnvironment::PreloadMainPackItems() {
    CResourceHandler* pack = iMainPack;
    auto keep = [pack](int32_t aGroup) {
        if (pack->LoadGroup(aGroup) == KErrNone) pack->KeepGroup(aGroup);
    };
    for (int32_t g = 21; g <= 40; ++g) keep(g);
    if (CPDDevice::Instance().DiskMgr().StorageQuery(1)) {
        for (int32_t g = 0; g < pack->GroupCount(); ++g) {
            if (g < 41 || g > 70) keep(g);
        }
    }
    static constexpr int32_t KListed[] = {134, 135, 138, 141, 142, 143, 144, 182, 183, 184, 185, 186, 352, 496};
    for (int32_t g = 1; g <= 18; ++g) keep(g);
    for (int32_t g : KListed) keep(g);
    if (iFeatures.IsEnabled(KFeatureTrafficPackB)) keep(195);
}

void CGameEnvironment::CreateLanePictures() {
    if (!iFeatures.IsEnabled(KFeaturePictureLaneInfo) || iLanePictures) return;
    if (!iLanePictureHost) iLanePictureHost = new TEnvironmentLanePictureHost(*this);
    if (iLanePictureHost) iLanePictures = new CLanePictureOverlay(*iLanePictureHost);
    if (iLanePictures && !iJunctionImages) iJunctionImages = new (std::nothrow) TEnvironmentJunctionImages(*this);
}

CLaneInfoController* CGameEnvironment::GetLaneInfoController() {
    if (iLaneInfoController) return iLaneInfoController;
    if (!iLaneGuidanceHost) iLaneGuidanceHost = new (std::nothrow) TEnvironmentLaneGuidanceHost(*this);
    if (iLaneGuidanceHost) iLaneInfoController = new (std::nothrow) CLaneInfoController(*iLaneGuidanceHost);
    return iLaneInfoController;
}

void CGameEnvironment::StartUp() {
    CBaseEnvironment::StartUp();
    TrimTraceFiles();
    iSnapshot.SetEnvironment(this);
    if (iVoiceManager) iVoiceManager->Reset();
    // Every settings file goes through the base's settings stream.
    if (iSettingsService) iSettingsService->UseSettingsStream(SettingsStream());
    // The online services' identity and transfers first; services of later
    // subsystems (inter-process services, phone, music, warnings, trip
    // computer, map lister) are created here once they exist.
    if (iOnline) iOnline->StartUp();
    if (Trap([&] { iHardwareMonitor = new CHardwareMonitor(&iDeviceLinks); }) != KErrNone) {
        iHardwareMonitor = nullptr;
    }
    if (iPowerManager) iPowerManager->SetSettings(iDeviceLinks.Settings());
    if (iMainPack) iMainPackSounds = CResourcePackSounds::New(iMainPack);
    iDeviceLinks.SetMainSoundPack(iMainPackSounds);
    iSoundManager = CSoundManager::New(&iDeviceLinks, SettingsWord(KWordSoundOn));
    if (iSoundManager && ActiveScheduler()) ActiveScheduler()->Add(iSoundManager);
    // The inter-process services after the sound manager, before the phone.
    if (!iReflection && gReflectionFactory && iFeatures.IsEnabled(KFeatureReflection)) {
        iReflection = gReflectionFactory(*this);
        if (iReflection) iReflection->Start();
    }
    if (iReflection && !iFocusServices && gFocusServicesFactory) iFocusServices = gFocusServicesFactory(*this);
    if (iSettingsService) iSettingsService->ReadCompanionFile(1);
    if (iMainPack) PreloadMainPackItems();
    // Positioning control words: 0, 1000, -, 1000, -, 1, 0, receiver kind 8.
    iPositioningWords[0] = 0;
    iPositioningWords[1] = 1000;
    iPositioningWords[3] = 1000;
    iPositioningWords[5] = 1;
    iPositioningWords[6] = 0;
    iPositioningWords[7] = 8;
    iPositioningExtra[0] = iPositioningExtra[1] = 0;
    iPositioningExtra[2] = iPositioningExtra[3] = iPositioningExtra[4] = -1;
    if (iSettingsService) {
        MGPSReceiver& receiver = CPDDevice::Instance().GpsReceiver();
        iSettingsService->SetWord(886, (receiver.IsBuiltIn() || receiver.IsAttached()) ? 4 : 8);
        iSettingsService->LoadSettings();
        iSettingsService->SetLanguage(iSettingsService->Word(2));
        if (!iFeatures.IsEnabled(KFeatureKeepOrientation)) {
            iSettingsService->SetWord(384, 0);
            iSettingsService->SetWord(385, 0);
            iSettingsService->SaveSettings(0);
        }
    }
    // The online components once the settings (and the kept directory) are read.
    if (iOnline) iOnline->StartServices();
    if (TGadgetControllerFactory factory = GadgetControllerFactory()) iGadgetController = factory(*this);
    if (!iScreen) iScreen = new CCanvas(&iPalette);
    if (iScreen) {
        int32_t width = 0, height = 0;
        HostValues().ScreenSize(width, height);
        if (width > 0 && height > 0) CreateScreenCanvas(*iScreen, width, height);
    }
    // The override file is applied only where a settings store can take it;
    // otherwise it stays for a start that can.
    if (iSettingsService && iFeatures.IsEnabled(KFeatureOverrideSettings) &&
        WellKnownFileExists(KFileOverrideSettings)) {
        Tbuf<512> path;
        path.Copy(CFileManager::GetFilePath(KFileOverrideSettings));
        iSettingsService->ApplySettingsIni(path);
        DeleteFileUncached(path);
        iSettingsService->SaveSettings(0);
    }
    CreateLanePictures();
    if (iGadgetController) {
        for (int32_t id : KAlwaysAllocated) iGadgetController->AddAlwaysAllocated(id);
    }
    // The music server after the screens kept for the whole run.
    if (!iMusicServer && (iFeatures.IsEnabled(CMusicServer::KFeatureMp3) || iFeatures.IsEnabled(CMusicServer::KFeatureIpod))) {
        iMusicServer = new CMusicServer(iMusicHost);
        if (iMusicServer) iMusicServer->Start();
    }
    LoadResourceFonts(iMainPack);
    (void)IsSingleDevice();  // looked up once per run
    // The Bluetooth switch, driven through the sound hooks' Bluetooth state;
    // it tells the device links when a switch has completed.
    if (!iBluetoothSwitch && (!IsSingleDevice() || iFeatures.IsEnabled(KFeaturePhoneFeatures))) {
        iBluetoothSwitch = new bluetooth_interface::CBluetoothEnableDisable(&iDeviceLinks);  // CBase: null when memory runs out
    }
    // The one phone object of the run, before anything that hands it out.
    if (!iPhone) {
        iPhone = new CEnvironmentPhone(*this);
        if (iPhone && iPhone->Construct() != KErrNone) {
            delete iPhone;
            iPhone = nullptr;
        }
    }
    // The Bluetooth manager after the phone object, started at once.
    if (!iBluetooth) iBluetooth = CEnvironmentBluetooth::New(iPhone, iBluetoothSwitch);
    // The in-call and phone-status overlays, with the manager.
    if (iBluetooth && iPhone) iPhone->MakeOverlays(*this);
    // The car-stereo manager, completed at once; it starts below, once the
    // settings are in.
    if (!iHeadUnit) {
        iHeadUnit = new CEnvironmentHeadUnit(*this);
        if (iHeadUnit && iHeadUnit->Construct() != KErrNone) {
            delete iHeadUnit;
            iHeadUnit = nullptr;
        }
    }
    if (iSoundManager && (!IsSingleDevice() || iFeatures.IsEnabled(KFeatureSoundObserverB) ||
                          iFeatures.IsEnabled(KFeatureSoundObserverA))) {
        iSoundManager->SetObserver(this);
    }
    // The user's recorded phrases, with their feature; the voice selected
    // next binds them.
    if (iFeatures.IsEnabled(CSoundManager::KFeatureVoiceRecording)) iServices.CreateVoiceRecordingHandler();
    if (!iTrips) iTrips = new CEnvironmentTrips(*this);
    LoadStartMap();
    if (iVoiceManager) Trap([&] { iVoiceManager->StartVoice(); });
    if (iSettingsService) iSettingsService->ReadCompanionFile(0);
    for (int32_t& word : iMapViewWords) word = 0;
    CommitCarSymbol();
    // In flight mode a receiver of the kind that can be switched off is.
    MGPSReceiver& receiver = CPDDevice::Instance().GpsReceiver();
    if (SettingsWord(KWordFlightMode) && receiver.ChipKind() == KReceiverKindSwitchedOffInFlight) receiver.SwitchOff();
    iServices.LoadSkins();
    ReloadIconResources();
    iColourSchemes.ApplyCurrentColourScheme();
    if (iLook) iLook->StartNightCheck();
    // The trip computer and the driving reminders; the location tracker
    // the start map's loading began writes the start-up.
    if (iTrips) iTrips->StartUp();
    if (iLocationTracker) iLocationTracker->OnStartUp();
    // The Bluetooth stack as the settings have it: on unless switched off
    // or in flight mode, quietly, and without storing the setting again.
    if (iBluetoothSwitch && iFeatures.IsEnabled(KFeatureBluetooth)) {
        const int32_t flight = SettingsWord(KWordFlightMode);
        if (SettingsWord(KWordBluetoothOn) && !flight) iBluetoothSwitch->StartService(1, 0, 1);
        else iBluetoothSwitch->StopService(1, 0, flight ? 0 : 1);
    }
    // The current phone and a paired headset are connected.
    if (iPhone) iPhone->Start();
    // The data link through the phone, as the settings have it.
    if (iPhone) iPhone->StartDataLink();
    if (iHeadUnit) iHeadUnit->Start();
    if (iGadgetController) iGadgetController->ShowAsRoot(KFirstScreen);
}

int32_t CGameEnvironment::IsPhoneConnectedWith(int32_t) {
    bluetooth_interface::CPhoneHandler* phone = iPhone ? iPhone->Phone() : nullptr;
    return phone && phone->IsLinkUp() ? 1 : 0;
}

void CGameEnvironment::SetStatusBarComponent(CBase* aComponent) {
    if (aComponent == iStatusBarComponent) return;
    delete iStatusBarComponent;
    iStatusBarComponent = aComponent;
}

void CGameEnvironment::SetMenuFactory(CBase* aFactory) {
    if (aFactory == iMenuFactory) return;
    delete iMenuFactory;
    iMenuFactory = aFactory;
}

void CGameEnvironment::CommitCarSymbol() {
    CGameSettings* settings = GetSettings();
    if (!settings) return;
    settings->CommitCarSymbol();
    if (settings->CarSymbolFile().ByteLength() == 0) iCarSymbolChanged = 1;
}

void CGameEnvironment::ReloadIconResources() {
    iIconResources.Close();
    Tbuf<512> name;
    if (CGameSettings* settings = GetSettings()) name.Copy(settings->IconSetFileName());
    if (name.ByteLength() > 0 && iIconResources.Load(name, KIconGroupShift)) return;
    const int32_t width = iScreen ? iScreen->Width() : 0;
    const int32_t height = iScreen ? iScreen->Height() : 0;
    iIconResources.LoadForScreen(width, height, iFeatures.IsEnabled(KFeatureNewStyleArtwork), KIconGroupShift);
}

void CGameEnvironment::ApplyMobileData(int32_t aOn) {
    if (iHardwareMonitor && iFeatures.IsEnabled(KFeatureInternalModem)) iHardwareMonitor->SetDataConnection(aOn);
    // The data link through the phone (made once the phone object is).
    if (iPhone) iPhone->SwitchDataLink(aOn);
}

uint32_t CGameEnvironment::PrepareForStandby(int32_t aClearRoute) {
    if (iFeatures.IsEnabled(KFeatureStandbySound)) iSoundHooks.PlayStandbySound(1, 3);
    iSnapshot.Write();
    CPDDevice::Instance().Backlight().SwitchOff();
    if (iLocationTracker) iLocationTracker->OnSuspend();
    if (iTrips) iTrips->PrepareForStandby();
    if (iHardwareMonitor) iHardwareMonitor->SuspendElements();
    if (iMusicServer) iMusicServer->Suspend();
    // The Bluetooth stack goes off before the unit sleeps, waiting for it.
    if (iBluetoothSwitch) iBluetoothSwitch->StopService(0, 0, 0);
    if (iSoundManager) iSoundManager->Stop();
    if (iLook) iLook->NightCheck().Stop();
    if (iTrueTypeManager) iTrueTypeManager->ReleaseFaces();
    iServices.StoreLastPosition();
    // Units that clear the route on suspend record how the route stood. A
    // route followed by the tracker belongs to the tracker's subsystem; with
    // no tracker or no route with instructions there is none to keep.
    if (iFeatures.IsEnabled(KFeatureClearRouteOnSuspend) && aClearRoute &&
        (!GetGpsTracker() || !HasRouteWithInstructions())) {
        iStandbyRouteState = 2;
    }
    // A route the suspend clears is offered again at the next navigate-to.
    if (iFeatures.IsEnabled(KFeatureClearRouteOnSuspend) && aClearRoute && HasRoute())
        SetClearedRoute(TickCountMs() / 1000);
    if (iSettingsService) {
        iSettingsService->CleanUpCountdown();
        iSettingsService->SaveMapSettings(1);
        iSettingsService->SaveSettings(1);
        iSettingsService->WriteDeviceInfo();
    }
    if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->SuspendAll();
    iOpenFiles.SuspendAll();
    iStandbyTime = TickCountMs();
    iStandby = 1;
    return uint32_t(iStandbyTime);
}

void CGameEnvironment::ResetToDefaults() {
    if (iSoundManager) iSoundManager->Stop();
    if (iVoiceManager) iVoiceManager->SetSelectedVoice(-1);
    ResetMapSettingsForAllMaps();
    if (iSettingsService) iSettingsService->ResetToDefaults();
    // The address search screen forgets what was typed into it.
    if (iGadgetController && iGadgetController->HasGadget(KSearchGadget)) {
        iGadgetController->ResetSearchState(KSearchGadget);
    }
    if (iLook) iLook->NightCheck().Refresh();
}

// ---- the frame --------------------------------------------------------------

int32_t CGameEnvironment::FrameStep() {
    TestScriptStep();
    SaveSettingsIfDue();
    PollStorageCard();
    if (iPhone) iPhone->Poll();
    // Without a gadget controller there is nothing to draw; the frame goes on.
    return iGadgetController ? iGadgetController->RunFrame() : 1;
}

void CGameEnvironment::PollStorageCard() {
    constexpr int32_t KCardAdded = 145, KCardRemoved = 146, KAddedBit = 0x1000, KRemovedBit = 0x2000;
    const int64_t now = TickCountMs();
    const Tdes& folder = CFileManager::MapFolder();
    // A map opened from another folder: that folder is the card now.
    const Tdes& watched = iCardWatch.Folder();
    const bool same = folder.ByteLength() == watched.ByteLength() &&
                      std::memcmp(folder.Ptr(), watched.Ptr(), size_t(folder.ByteLength())) == 0;
    if (folder.Length() > 0 && !same) iCardWatch.Watch(folder, now);
    const CStorageCardWatch::TEvent event = iCardWatch.Poll(now);
    if (event == CStorageCardWatch::ENone || !iGadgetController) return;
    if (event == CStorageCardWatch::ERemoved) {
        iGadgetController->ShowOverlay(KRemovedBit, KCardRemoved, 0);
    } else if (!(iGadgetController->OverlayMask() & KRemovedBit)) {
        // While the removal screen runs it waits for the card itself.
        iGadgetController->ShowOverlay(KAddedBit, KCardAdded, 0);
    }
}

void CGameEnvironment::TestScriptStep() {
    if (!iTestScript || iTestScript->IsHalted()) return;
    // A running script counts as user activity and keeps the scheduler awake.
    if (iGadgetController) iGadgetController->SetLastUserInputTime(TickCountMs());
    // The pass ends without idling, except while the script waits for the
    // clock: on a clock that moves only when the scheduler idles (the
    // virtual one of headless runs) its wait would never end.
    if (!iTestScript->IsWaiting()) {
        if (COSALActiveScheduler* scheduler = ActiveScheduler()) scheduler->SetBusy();
    }
    if (iTestScript->Step() == 0) StopTestScript();
}

void CGameEnvironment::StopTestScript() {
    if (!iTestScript) return;
    iTestScript->EndRun();
    delete iTestScript;
    iTestScript = nullptr;
    iScriptRunning = 0;
}

bool CGameEnvironment::IsTestScriptActive() { return iTestScript && !iTestScript->IsFinished(); }

void CGameEnvironment::AttachTestScript(MTestScriptEngine* aEngine) {
    StopTestScript();
    iTestScript = aEngine;
    iScriptRunning = aEngine ? 1 : 0;
    iScriptSuppressesTips = 1;
}

int32_t CGameEnvironment::AppendScriptText(const char* aText) {
    return iTestScript ? iTestScript->AppendText(aText) : -1;
}

void CGameEnvironment::AppendScriptEntry(const char* aName, const char* aData, const char* aValue) {
    if (iTestScript) iTestScript->AppendEntry(aName, aData, aValue);
}

const char* CGameEnvironment::ScriptTextAt(int32_t* aPosition) {
    return iTestScript ? iTestScript->TextAt(aPosition) : "";
}

void CGameEnvironment::ClearScriptText() {
    if (iTestScript) iTestScript->ClearText();
}

int32_t CGameEnvironment::SelectLanguageFonts(int32_t aLanguage) {
    int32_t id = aLanguage == -1 ? iLanguageId : aLanguage;
    if (id < 2041) id += 2041;
    SetFontLanguage(id);
    return id;
}

CResourceHandler* CGameEnvironment::ResourcePackForItem(int32_t* aItem) {
    const int32_t count = iMainPack ? iMainPack->GroupCount() : 0;
    if (*aItem < count) return iMainPack;
    *aItem -= count;
    return iExtraPack;
}

void CGameEnvironment::ReleaseResourceCaches() {
    if (iMainPack) iMainPack->ReleaseUnkeptGroups();
    if (iIconResources.IsOpen()) iIconResources.ReleaseCache();
}

// ---- flash messages ---------------------------------------------------------

void CGameEnvironment::ShowFlashMessage(const Tdes& aText, int32_t aDuration, int32_t aImage,
                                        int32_t aKind, int32_t aExtra) {
    if (!iGadgetController || iGadgetController->CurrentGadgetId() < 0) {
        iFlash.iText.SetLength(0);
        return;
    }
    // The display stays bright while the message is read.
    if (iPowerManager) iPowerManager->NoteUserActivity();
    iFlash.iColour = 215;
    iFlash.iBackground = 0;
    iFlash.iText.Copy(aText);
    iFlash.iImage = aImage;
    iFlash.iKind = aKind;
    iFlash.iExtra = aExtra;
    const int64_t now = TickCountMs();
    iFlash.iExpiry = now + FlashDisplayTime(iFlash.iText, aDuration, iScriptRunning != 0);
    iFlash.iBlinkStart = uint32_t(now);
    iFlash.iBlinkPhase = -1;
    iFlash.iBlinkChanged = 1;

    const int32_t width = iScreen ? iScreen->Width() : 0;
    const int32_t height = iScreen ? iScreen->Height() : 0;
    const bool pocketPc = CPDDevice::Instance().IsPocketPc() != 0;
    const TRect client(0, 0, width, height);
    int32_t textWidth = 0, textHeight = 0, lineHeight = 0;
    if (CSpriteFont* font = iScreen ? GetFont(FlashFontSizeIndex(width, height, pocketPc)) : nullptr) {
        Tbuf<260> text(iFlash.iText);
        TTextExtent extent;
        iScreen->MeasureTextBalanced(extent, text.PtrZ(), (width * 8 / 10) - 32, font);
        textWidth = extent.iWidest;
        textHeight = extent.iHeight;
        lineHeight = font->Height();
    }
    iFlash.iBox = FlashBox(client, textWidth, textHeight, lineHeight, FlashMaxLines(width, height, pocketPc));
    iGadgetController->InvalidateCurrent();
}

void CGameEnvironment::ClearFlashMessage() {
    if (iFlash.iText.ByteLength() == 0) return;
    iFlash.iText.SetLength(0);
    iFlash.iImage = KFlashDefaultImage;
    iFlash.iKind = KFlashDefaultKind;
    iFlash.iExtra = 0;
    if (iGadgetController) iGadgetController->InvalidateCurrent();
}

bool CGameEnvironment::IsFlashTimeLeft() { return TickCountMs() < iFlash.iExpiry; }

bool CGameEnvironment::QueueFlashMessage(const Tdes& aText, int32_t aDuration, int32_t aImage,
                                         int32_t aKind, int32_t aExtra) {
    if (iFlashQueue.IsFull()) return false;
    TFlashMessageEntry entry;
    entry.iDuration = aDuration;
    entry.iText.Copy(aText);
    entry.iImage = aImage;
    entry.iKind = aKind;
    entry.iExtra = aExtra;
    return iFlashQueue.Push(entry);
}

void CGameEnvironment::ShowNextQueuedFlashMessage() {
    if (iFlashQueue.Count() == 0 || IsFlashTimeLeft()) return;
    TFlashMessageEntry entry;
    iFlashQueue.Pop(entry);
    if (entry.iExtra != 0) ShowFlashMessage(entry.iText, entry.iDuration, 0, 0, entry.iExtra);
    else ShowFlashMessage(entry.iText, entry.iDuration, entry.iImage, entry.iKind, 0);
}

// ---- settings ---------------------------------------------------------------

int32_t CGameEnvironment::SettingsWord(int32_t aWord) {
    return iSettingsService ? iSettingsService->Word(aWord) : 0;
}

void CGameEnvironment::ScheduleSettingsSave(int32_t aMinutes) {
    int64_t candidate = TickCountMs() / 1000 + int64_t(aMinutes) * 60;
    if (candidate == 0) candidate = 1;
    if (iSaveDeadline == 0 || candidate - 150 < iSaveDeadline) iSaveDeadline = candidate;
    SaveSettingsIfDue();
}

void CGameEnvironment::SaveSettingsIfDue() {
    if (iSaveDeadline == 0 || TickCountMs() / 1000 < iSaveDeadline) return;
    SaveMapSettings(1);  // clears the deadline
    iSaveDeadline = 0;
    if (iSettingsService) {
        iSettingsService->SaveSettings(1);
        iSettingsService->WriteDeviceInfo();
    }
}

void CGameEnvironment::SaveMapSettings(int32_t aReport) { SaveMapSettingsNow(aReport); }

int32_t CGameEnvironment::SaveMapSettingsNow(int32_t aReport) {
    iSaveDeadline = 0;
    return iSettingsService ? iSettingsService->SaveMapSettings(aReport) : 0;
}

int32_t CGameEnvironment::SaveSettingsNow(int32_t aReport) {
    return iSettingsService ? iSettingsService->SaveSettings(aReport) : 0;
}

void CGameEnvironment::WriteDeviceInfo() {
    if (iSettingsService) iSettingsService->WriteDeviceInfo();
}

void CGameEnvironment::LoadMapSettings(int32_t aReport) {
    iSaveDeadline = 0;
    if (iSettingsService) iSettingsService->LoadMapSettings(aReport);
}

// ---- the interfaces ---------------------------------------------------------

int32_t CGameEnvironment::GetSoundId(int32_t aIndex) { return iUnits.GetSoundId(aIndex); }

IResourceHandler* CGameEnvironment::GetResourceHandler() { return iMainPack; }

void CGameEnvironment::InvalidateCurrentGadget() {
    if (iGadgetController) iGadgetController->InvalidateCurrent();
}

bool CGameEnvironment::HasRouteWithInstructions() {
    return iMapData && iPlanning && iPlanning->HasRouteWithInstructions();
}

// With instructions built in the background a route counts before them.
bool CGameEnvironment::HasRoute() {
    if (iFeatures.IsEnabled(KFeatureRouteWithoutInstructions)) {
        CRoute* route = GetRoute();
        return iMapData && route && route->IsValid() && route->NodeCount() > 1;
    }
    return HasRouteWithInstructions();
}

bool CGameEnvironment::IsFollowingRoute() {
    return HasRouteWithInstructions() && GetGpsTracker() && GetGpsTracker()->IsFollowingRoute();
}

void CGameEnvironment::InvalidateMapViews() {
    if (iGadgetController) iGadgetController->InvalidateMapViews();
}

void CGameEnvironment::RefreshLayout() {
    // The renderer's label fonts are chosen for the screen size by the map
    // renderer once it exists.
    if (iGadgetController) iGadgetController->RelayoutCurrentIfLocked();
}

void SetFocusServicesFactory(TFocusServicesFactory aFactory, TFocusLanguageHook aLanguageHook) {
    gFocusServicesFactory = aFactory;
    gFocusLanguageHook = aLanguageHook;
}

void CGameEnvironment::TellLanguageChanged() {
    if (iOnline && iOnline->Services() && Features().IsEnabled(CClientParameterManager::KFeatureBackEnd)) {
        if (CClientParameterManager* parameters = iOnline->Services()->ClientParameters())
            parameters->MarkChanged(CClientParameterManager::KParameterLanguage);
    }
    if (iFocusServices && gFocusLanguageHook) gFocusLanguageHook(iFocusServices);
}
void SetReflectionComponentFactory(TReflectionComponentFactory aFactory) { gReflectionFactory = aFactory; }

void SetMicroBrowserControllerFactory(TMicroBrowserControllerFactory aFactory,
                                      TMicroBrowserControllerDeleter aDeleter) {
    gMicroBrowserFactory = aFactory;
    gMicroBrowserDeleter = aDeleter;
}

CMicroBrowserSDKController* CGameEnvironment::GetMicroBrowserController() {
    if (!iMicroBrowserController && gMicroBrowserFactory) iMicroBrowserController = gMicroBrowserFactory(*this);
    return iMicroBrowserController;
}

bool CGameEnvironment::IsBusy() { return iGadgetController && iGadgetController->IsActive(); }

void CGameEnvironment::ResetOptionsForScript() {
    if (iSettingsService) iSettingsService->ResetOptionsForScript();
}

bool CGameEnvironment::IsServiceZoneCountry() {
    return false;  // no online-services identity, so no services country
}

bool CGameEnvironment::IsInZoneCountry(const TPoint& aPoint, int32_t aCache) {
    const Tdes& zone = GetZoneCountry();
    const Tptr france("FRA");
    if (!SameText(zone, france) && IsPointInCountry(zone, aPoint, aCache)) return true;
    return IsPointInCountry(france, aPoint, aCache);
}

bool CGameEnvironment::IsPointInCountry(const Tdes& aCode, const TPoint& aPoint, int32_t aCache) {
    if (iMapData) {
        if (const uint32_t* hash = iPointCountries.Find(aPoint)) return *hash == Hash32(aCode);
        Tbuf<8> code;
        if (MapCountryOfPoint(aPoint, code)) {
            if (aCache) iPointCountries.Set(aPoint, Hash32(code));
            return SameText(code, aCode);
        }
    }
    // Without the map's answer, the online services' country decides; there
    // is no services identity to name one.
    return false;
}

bool CGameEnvironment::MapCountryOfPoint(const TPoint& aPoint, Tdes& aCode) {
    aCode.SetLength(0);
    if (!iMapData) return false;
    TNodeRec node;
    if (!iMapData->FindNearestNode(aPoint, &node, 0)) return false;
    if (const TMapRegion* region = iMapData->GetNodeRegionRecord(node.iId)) {
        char code[sizeof region->iCode3 + 1] = {};
        std::memcpy(code, region->iCode3, sizeof region->iCode3);
        aCode.CopyZ(code);
    } else if (iCountryCount == 1) {
        // A map of one country marks no regions on its nodes.
        aCode.CopyZ(iCountries[0].iCode);
    }
    return aCode.ByteLength() > 0;
}

void CGameEnvironment::OnDeviceEvent(int32_t aCode, int32_t aValue) {
    const bool deviceButton = aCode >= 65537 && aCode <= 65555;
    // A key that a running test script sends itself does not end the run.
    auto stopUnlessFromScript = [this] {
        if (iNextKeyFromScript) iNextKeyFromScript = 0;
        else StopTestScript();
    };
    if (iLockMode == 0 || !deviceButton) {
        stopUnlessFromScript();
        iKeyQueue.Push(aCode);
    } else {
        int32_t key = 0;
        switch (aCode) {
        case 65541: key = 13; break;
        case 65542: key = 27; break;
        case 65549: key = 22; break;
        case 65550: key = 23; break;
        default: break;
        }
        if (key) {
            stopUnlessFromScript();
            iKeyQueue.Push(key);
        }
    }
    if (iGadgetController) {
        if (IUIObserver* screen = iGadgetController->CurrentObserver()) screen->OnDeviceEvent(aCode, aValue);
    }
}

void CGameEnvironment::SetLockMode(int32_t aMode) {
    if (aMode == iLockMode) return;
    iLockMode = aMode;
    if (aMode == 1 && iSettingsService && iSettingsService->Word(675) == 1) {
        iSettingsService->SetWord(675, 0);
        ScheduleSettingsSave(15);
        Tptr text(iLanguage.String(KStrUseAlternativeController));
        ShowFlashMessage(text, 1500, 496, 25, 0);
        RefreshLayout();
    }
    if (iGadgetController) {
        if (IUIObserver* screen = iGadgetController->CurrentObserver()) screen->SetLockMode(aMode);
    }
}

int32_t CGameEnvironment::AdjustTextId(int32_t aId) {
    const bool traffic = iFeatures.IsEnabled(KFeatureTextVariantTraffic);
    const bool connection = iFeatures.IsEnabled(KFeatureTextVariantConnection);
    switch (aId) {
    case 662: return traffic ? 663 : 662;
    case 787: return traffic ? 786 : 787;
    case 788:
        if (CPDDevice::Instance().ModelId() == KModelWithNorthAmericanTrafficText && iMapData &&
            iMapData->IsNorthAmericanMap()) {
            return 785;
        }
        return traffic ? 785 : 788;
    case 1026: return traffic ? 1027 : 1026;
    case 3952: return connection ? 3952 : 3954;
    case 3955: return connection ? 3955 : 3956;
    case 3959: return connection ? 3959 : 3960;
    case 4143: return connection ? 4143 : 4144;
    default: return aId;
    }
}

void CGameEnvironment::ShowUsbOverlay() {
    if (!iGadgetController || iGadgetController->OverlayMask() != 0) return;
    iUsbOverlay = 1;
    iServices.ShowUsbOverlay();
    iGadgetController->ShowOverlay(0x4000, 244, 0);
}

CPXRuzevuManager* CGameEnvironment::GetServicesIdentity() { return iOnline ? iOnline->Identity() : nullptr; }

CAmbroskServicesManager* CGameEnvironment::GetServicesManager() {
    return iOnline && iOnline->Services() ? iOnline->Services()->BackEnd() : nullptr;
}

int32_t CGameEnvironment::ServiceAvailability(EFeatureService aService, int32_t aNumber) {
    COnlineServices* services = iOnline ? iOnline->Services() : nullptr;
    if (!services) return 0;
    // Every kind but the registry's plain number asks about a service object:
    // it must exist (the registry's observer of that number, the weather
    // client for 18, say) before its availability counts.
    if (aService != EFeatureService::ERegistryNumber && !services->FindService(aNumber)) return 0;
    return iOnline->Identity()->CheckAvailability(aNumber, &iOnline->Connection());
}

int32_t CGameEnvironment::ServicesManagerWord126() {
    CAmbroskServicesManager* manager = GetServicesManager();
    return manager && manager->IsRegistered() ? 1 : 0;
}

CInternetConnectionManager* CGameEnvironment::GetInternetConnectionManager() {
    return iOnline ? iOnline->Connections() : nullptr;
}

void CGameEnvironment::CurrentLanguageCode(Tdes& aOut) {
    // The display language's code: the speech files are named by it.
    TLocale locale;
    locale.SetLanguageId(LanguageId());
    locale.GetCode(aOut);
}

void CGameEnvironment::CurrentCountryCode(Tdes& aOut) {
    aOut.SetLength(0);
    if (!iMapData) return;
    // The open map's current country section; a map of one country that
    // lists no sections still names its country.
    if (const TCountrySection* section = iMapData->CityTable().CurrentSection()) {
        char code[sizeof section->iCode] = {};
        std::memcpy(code, section->iCode, sizeof code - 1);
        aOut.CopyZ(code);
    } else if (iCountryCount == 1) {
        aOut.CopyZ(iCountries[0].iCode);
    }
}
void CGameEnvironment::DangerZoneCountry(Tdes& aOut) { aOut.Copy(GetZoneCountry()); }

// ---- pack readers' view -----------------------------------------------------

CResourceHandler* CGameEnvironment::ResourcePack(int32_t aFileNumber) {
    switch (aFileNumber) {
    case KFileMainPack: return iMainPack;
    case KFileTrafficPack: return iTrafficPack;
    case KFileSearchPack: return iSearchPack;
    case KFileFurtherPack: return iFurtherPack;
    default: return nullptr;
    }
}

void CGameEnvironment::ResolveFile(int32_t aDirectoryKind, const Tdes& aName, Tdes& aPath) {
    CFileManager::ResolveFile(aDirectoryKind, aName, &aPath);
}

void CGameEnvironment::FileName(int32_t aFileNumber, Tdes& aName) { CFileManager::FileName(aFileNumber, aName); }

int32_t CGameEnvironment::DirectoryKindOfFile(int32_t aFileNumber) {
    return CFileManager::DirectoryKindOfFile(aFileNumber);
}

// ---- pictures and icons -------------------------------------------------------

int32_t CGameEnvironment::CreateSplashImage(const Tdes& aPath, int32_t aAntiTheft, int32_t aReport) {
    return ::CreateSplashImage(iImages, aPath, aAntiTheft, aReport);
}

CSprite* CGameEnvironment::LoadUserIcon(const Tdes& aPath) { return ::LoadUserIcon(iImages, aPath); }

const CSprite* CGameEnvironment::GetPoiIcon(int32_t aCategory, int32_t aVariant, int32_t aSize, int32_t aExtra) {
    return iPoiIcons.GetPoiIcon(aCategory, aVariant, aSize, aExtra);
}

// ---- map hiding ----------------------------------------------------------------

void CGameEnvironment::SetMapHidingRequest(int32_t aAlways, int32_t aSpeedKmh) {
    iMapHideAlways = aAlways ? 1 : 0;
    iMapHideSpeed = aSpeedKmh > 0 ? aSpeedKmh : 0;
    if (!iMapHideSpeed) iMapHidingLatch = 0;
}

int32_t CGameEnvironment::IsMapHidingRequested() {
    if (iMapHideAlways) return 1;
    if (!iMapHideSpeed) return 0;
    if (iGpsTracker && iGpsTracker->HasValidFix() && iGpsTracker->GetSpeed() >= iMapHideSpeed) iMapHidingLatch = 1;
    return iMapHidingLatch;
}

CTrafficManager* CGameEnvironment::GetTrafficManager() { return iTraffic ? iTraffic->Manager() : nullptr; }

int32_t CGameEnvironment::TrafficServiceAvailable() {
    CTrafficManager* manager = GetTrafficManager();
    const int32_t type = manager && manager->IsStarted() ? manager->Descriptor().SourceType() : 0;
    return type >= 1 && type <= 3 ? 1 : 0;
}

int32_t CGameEnvironment::IsIpodConnected() { return CWindowsIPODManager::IsDevicePresent(); }

int32_t CGameEnvironment::IsTmcReceiverAttached() { return iTraffic && iTraffic->IsReceiverAttached() ? 1 : 0; }

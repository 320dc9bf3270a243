// The application root: creates, starts, runs and stops everything. Create
// opens the resource packs and runs StartUp; the bridge deletes it at
// shutdown. Managers that later subsystems provide are reached through
// their interfaces and stay null until those subsystems install them.
#pragma once
#include <cstdint>

#include "app/environment/BaseEnvironment.h"
#include "app/environment/EnvironmentLinks.h"
#include "app/environment/Services.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceData.h"
#include "device/Features.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"

class CResourcePackSounds;
class CUniqueResourceManager;

class CGameEnvironment : public CBaseEnvironment,
                         public MSoundManagerObserver,
                         public MFeatureEnvironment,
                         public MResourceEnvironment {
public:
    // Constructs, opens the packs ("data.chk", then "data_ts.chk" with
    // feature 11, 21 or 182, "data_sp.chk" with feature 24, "data_ra.chk")
    // and starts the environment. Null when a required pack cannot be
    // opened; leaves with -4 when memory runs out.
    static CGameEnvironment* Create();

    CGameEnvironment();  // cannot fail; a failed allocation leaves a member null
    ~CGameEnvironment() override;

    void StartUp() override;
    // Stops the services before standby; the low 32 bits of the standby time.
    uint32_t PrepareForStandby(int32_t aClearRoute);
    void ResetToDefaults();

    // ---- the frame (one user-interface frame per scheduler pass)
    int32_t FrameStep();
    void TestScriptStep();
    void StopTestScript();
    bool IsTestScriptActive();
    // Takes ownership of a test-script engine; a running one is stopped first.
    void AttachTestScript(MTestScriptEngine* aEngine);
    int32_t IsScriptRunning() const { return iScriptRunning; }
    // Set by the script engine before it pushes a key of its own, so that
    // the key does not stop the script.
    void SetNextKeyFromScript(int32_t aFlag) { iNextKeyFromScript = aFlag; }
    int32_t NextKeyFromScript() const { return iNextKeyFromScript; }
    int32_t AppendScriptText(const char* aText);
    void AppendScriptEntry(const char* aName, const char* aData, const char* aValue);
    const char* ScriptTextAt(int32_t* aPosition);
    void ClearScriptText();
    // The language string id whose fonts are selected (-1: the current
    // language; below 2041 a language index).
    int32_t SelectLanguageFonts(int32_t aLanguage);
    // The pack that holds item *aItem (main pack first, then the extra pack),
    // with *aItem made relative to it.
    CResourceHandler* ResourcePackForItem(int32_t* aItem);
    void ReleaseResourceCaches();

    // ---- flash messages
    void ShowFlashMessage(const Tdes& aText, int32_t aDuration, int32_t aImage, int32_t aKind,
                          int32_t aExtra);
    void ShowFlashMessage(const Tdes& aText, int32_t aDuration, int32_t aImage, int32_t aKind) override {
        ShowFlashMessage(aText, aDuration, aImage, aKind, 0);
    }
    void ClearFlashMessage();
    bool IsFlashTimeLeft();
    bool QueueFlashMessage(const Tdes& aText, int32_t aDuration, int32_t aImage, int32_t aKind,
                           int32_t aExtra);
    void ShowNextQueuedFlashMessage();
    CFlashMessageQueue& FlashQueue() { return iFlashQueue; }

    // ---- settings
    MSettingsService* SettingsService() { return iSettingsService; }
    int32_t SettingsWord(int32_t aWord) override;  // 0 without a settings store
    void SaveSettingsIfDue();
    int64_t SettingsSaveDeadline() const { return iSaveDeadline; }  // seconds; 0 none

    CIconResourceData& IconResources() { return iIconResources; }
    CResourceHandler* TrafficResourcePack() { return iTrafficPack; }
    CResourceHandler* SearchResourcePack() { return iSearchPack; }
    CResourceHandler* FurtherResourcePack() { return iFurtherPack; }
    CPNDFeatures& Features() { return iFeatures; }
    bool IsSingleDevice();
    int32_t IsUsbOverlayShown() const { return iUsbOverlay; }
    int32_t IsStandby() const { return iStandby; }

    // ---- sound, units and the device services' view of the environment
    CEnvironmentSoundHooks& SoundHooks() { return iSoundHooks; }
    CEnvironmentUnits& Units() { return iUnits; }
    TEnvironmentDeviceLinks& DeviceLinks() { return iDeviceLinks; }
    CEnvironmentServices& Services() { return iServices; }
    CTrackReplay& TrackReplay() { return iTrackReplay; }
    // The offer of another map when the position leaves the open one.
    CAutoMapSwitchCheck& MapSwitchCheck() { return iMapSwitchCheck; }
    CColourSchemes& ColourSchemes() { return iColourSchemes; }
    // MSoundManagerObserver: a voice prompt starts (-2) or ends.
    void OnSoundPrompt(int32_t aCode) override { iSoundHooks.OnSoundPrompt(aCode); }

    // ---- IGameEnvironment
    bool IsMapCompatible() override { return false; }
    IGpsPosition* GetGpsPosition() override { return nullptr; }
    CMapPatchStore* GetMapCorrections() override { return nullptr; }
    CRoute* GetRoute() override { return nullptr; }
    bool HasMap() override { return false; }
    CData* GetMapData() override { return nullptr; }
    int32_t GetSoundId(int32_t aIndex) override;
    IResourceHandler* GetResourceHandler() override;
    CGameSettings* GetSettings() override { return iSettingsService ? iSettingsService->Store() : nullptr; }
    void InvalidateCurrentGadget() override;
    bool HasRoute() override;
    bool HasRouteWithInstructions() override;
    CRouteBuilder* GetRouteBuilder() override { return nullptr; }
    void InvalidateMapViews() override;
    void ScanPoiSets(const TRect&, int32_t, const TPoint&, int32_t) override {}
    CRouteFinder* GetRouteFinder() override { return nullptr; }
    CInstructions* GetInstructions() override { return nullptr; }
    CAvoid* GetAvoidList() override { return nullptr; }
    CPoiCategories* GetPoiCategories() override { return nullptr; }
    int32_t* GetMapTimeProfile() override { return nullptr; }
    CRouteStream* GetRouteStream() override { return nullptr; }
    CStreamedRouteBuilderDelegate* GetRouteBuilderDelegate() override { return nullptr; }
    void RefreshLayout() override;
    CMicroBrowserSDKController* GetMicroBrowserController() override { return nullptr; }
    bool IsBusy() override;
    void ResetOptionsForScript() override {}
    void SaveMapSettings(int32_t aReport) override;
    void LoadMapSettings(int32_t aReport) override;
    bool IsBusyForSuspend() override { return IsBusy(); }
    bool IsInZoneCountry(const TPoint& aPoint, int32_t aCache) override;
    bool IsServiceZoneCountry() override;
    const Tdes& GetZoneCountry() override { return iZoneCountry; }
    bool IsFollowingRoute() override;

    // ---- IUIObserver
    void OnDeviceEvent(int32_t aCode, int32_t aValue) override;
    void SetLockMode(int32_t aMode) override;

    // ---- IGameEnvironmentTrafficBridge
    CPNDFeatures* GetFeatures() override { return &iFeatures; }
    CHardwareMonitor* GetHardwareMonitor() override { return iHardwareMonitor; }
    CConnectionStatusEvaluator* GetConnectionStatusEvaluator() override { return nullptr; }
    CGpsTracker* GetGpsTracker() override { return nullptr; }
    CPlanningHandler* GetPlanningHandler() override { return nullptr; }
    CPXRuzevuManager* GetServicesIdentity() override { return nullptr; }
    CInternetConnectionManager* GetInternetConnectionManager() override { return nullptr; }
    void* GetMapMemoryManager() override { return nullptr; }
    CVoiceManager* GetVoiceManager() override { return nullptr; }
    bool HasLocationTracker() override { return false; }
    CLocationTracker* GetLocationTracker() override { return nullptr; }
    void ScheduleSettingsSave(int32_t aMinutes) override;
    int32_t AdjustTextId(int32_t aId) override;
    CRouteRePlanner* GetRouteRePlanner() override { return nullptr; }
    CConnectionServiceRegistry* GetConnectionServiceRegistry() override { return nullptr; }
    CConnectionControlManager* GetConnectionControlManager() override { return nullptr; }
    CAmbroskServicesManager* GetServicesManager() override { return nullptr; }
    void ShowUsbOverlay() override;

    // ---- MFeatureEnvironment: what the feature conditions read
    int32_t ServiceAvailability(EFeatureService, int32_t) override { return 0; }
    int32_t SafetyCamerasDynamicAvailable() override { return 0; }
    int32_t SafetyCamerasStaticAnswer() override { return 0; }
    int32_t TrafficServiceAvailable() override { return 0; }
    int32_t ServicesManagerWord126() override { return 0; }
    int32_t IsTripRecorderRecording() override { return 0; }
    int32_t IsExternalGprsOpen() override { return 0; }
    int32_t IsTmcReceiverAttached() override { return 0; }
    int32_t ConnectionStatusState() override { return -1; }
    void CurrentLanguageCode(Tdes& aOut) override;
    int32_t IsIpodConnected() override { return 0; }
    int32_t MapTakesCorrections() override { return 0; }
    int32_t IsPhoneConnectedWith(int32_t) override { return 0; }
    int32_t IsMapOpen() override { return HasMap() ? 1 : 0; }
    int32_t IsChinaMap() override { return 0; }
    int32_t FleetMode() override { return 0; }
    int32_t IsExternalRendererActive() override { return 0; }
    int32_t HasRouteSpeedData() override { return 0; }
    int32_t SpeedDataKind1Level() override { return 0; }
    int32_t HasSpeedDataKind2WithCompanion() override { return 0; }
    void CurrentCountryCode(Tdes& aOut) override;
    void DangerZoneCountry(Tdes& aOut) override;

    // ---- MResourceEnvironment: what the pack readers need
    CUniqueResourceManager* UniqueResourceManager() override { return iUniqueResources; }
    TLanguageHandler* LanguageHandler() override { return &iLanguage; }
    CResourceHandler* ResourcePack(int32_t aFileNumber) override;
    int32_t FileOpenMode() override { return 0; }
    COpenFileRegistry* FileServer() override { return &iOpenFiles; }
    void ResolveFile(int32_t aDirectoryKind, const Tdes& aName, Tdes& aPath) override;
    void FileName(int32_t aFileNumber, Tdes& aName) override;
    int32_t DirectoryKindOfFile(int32_t aFileNumber) override;

    static constexpr int32_t KPositioningWordCount = 8;
    const int32_t* PositioningWords() const { return iPositioningWords; }
    const int32_t* LabelFontTable() const { return iLabelFonts; }

protected:
    MPowerEnvironment* PowerEnvironment() override { return &iDeviceLinks; }

private:
    // Opens a well-known pack file: the handler, or null when it cannot be
    // opened. Registers it with the unique resource manager.
    CResourceHandler* OpenPack(int32_t aFileNumber);
    void ClosePack(CResourceHandler*& aPack);
    void PreloadMainPackItems();

    CPNDFeatures iFeatures;
    TEnvironmentDeviceLinks iDeviceLinks{*this};
    TEnvironmentUnitsLink iUnitsLink{*this};
    CEnvironmentSoundHooks iSoundHooks{iDeviceLinks};
    CEnvironmentUnits iUnits{iUnitsLink};
    CTrackReplay iTrackReplay;
    CEnvironmentServices iServices{&iServicesHost};
    TEnvironmentServicesHost iServicesHost{*this, iServices, iTrackReplay};
    CAutoMapSwitchCheck iMapSwitchCheck{&iServicesHost};
    CColourSchemes iColourSchemes{&iServicesHost};
    CHardwareMonitor* iHardwareMonitor = nullptr;
    CResourcePackSounds* iMainPackSounds = nullptr;  // the main pack's sounds, for the sound manager
    // The icon packs; loaded for the screen size by the theme and icon code.
    CIconResourceData iIconResources{this};
    MSettingsService* iSettingsService = nullptr;
    CUniqueResourceManager* iUniqueResources = nullptr;
    CFlashMessageQueue iFlashQueue;
    int32_t iPositioningWords[KPositioningWordCount] = {};
    int32_t iPositioningExtra[5] = {};
    int32_t iLabelFonts[38] = {};
    int32_t iMapViewWords[5] = {};
    int64_t iSaveDeadline = 0;  // process clock seconds; 0 = none
    int32_t iNextKeyFromScript = 0;
    int32_t iSingleDevice = -1;  // -1 not yet looked up
    int32_t iUsbOverlay = 0;
    int32_t iStandby = 0;
    int64_t iStandbyTime = 0;
    Tbuf<8> iZoneCountry;
};

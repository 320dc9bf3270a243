// The application root: creates, starts, runs and stops everything. Create
// opens the resource packs and runs StartUp; the bridge deletes it at
// shutdown. Managers that later subsystems provide are reached through
// their interfaces and stay null until those subsystems install them.
#pragma once
#include <cstdint>
#include <memory>

#include "app/MapTypes.h"
#include "app/environment/BaseEnvironment.h"
#include "app/environment/EnvironmentLinks.h"
#include "app/environment/MusicEnvironment.h"
#include "app/environment/MapOverlayPlaces.h"
#include "app/environment/Services.h"
#include "app/environment/SystemSnapshot.h"
#include "foundation/containers/Array.h"
#include "foundation/containers/SimpleMap.h"
#include "foundation/text/CodePage.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceData.h"
#include "device/Features.h"
#include "device/files/StorageCardWatch.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"
#include "render/renderer/MapColourScheme.h"
#include "routing/route/RouteSettings.h"

namespace reflection { class CReflectionEndpoint; class CLocationHandlePool; }
class CRouteBuilderDelegate;
class CEnvironmentLook;
class CEnvironmentOnline;
class CEnvironmentPlanning;
class CEnvironmentTraffic;
class CTrafficManager;
class CEnvironmentTrips;
class CResourcePackSounds;
class CUniqueResourceManager;
class CMemBlockPool;
class CMapLister;
class CCacheBuilder;
class CMapRenderer;
class CMapVectorOverlay;
class CDataBorderSource;
class CDataShapeReader;
class CLanePictureOverlay;
class CRouteDrawSource;
class MLocationHouseNumbers;
class MMapShapeReader;
class MMapRouteSource;
class MScreenMap;
class TEnvironmentLanePictureHost;
class CLaneInfoController;
class TEnvironmentLaneGuidanceHost;
class TEnvironmentJunctionImages;
class CNameFinder;
class CPerspective;
class CInfoForScript;
class MPoiScanCategories;
class CEnvironmentPoi;
class CMapCorrections;
class CPoiSets;
class MPoiWarningSource;
class MPoiCategoryList;
class TLocation;
namespace bluetooth_interface {
class CBluetoothEnableDisable;
class MCallControlLink;
}

// The corrections of the open map (the map-correction subsystem provides
// the manager through the factory; until then there is none and the map is
// used as compiled).
class CMapPatchManager : public CBase {
public:
    // 0 when the corrections of the open map are ready, else non-zero.
    virtual int32_t Init(CGameEnvironment& aEnvironment, CData& aMap) = 0;
};
using TMapPatchManagerFactory = CMapPatchManager* (*)(CGameEnvironment& aEnvironment);
void SetMapPatchManagerFactory(TMapPatchManagerFactory aFactory);

// The open map's resolution of a point into a location (the map database
// and the name finder provide it): true when aOut holds a place.
class MLocationResolver {
public:
    virtual ~MLocationResolver() = default;
    virtual bool Resolve(TLocation& aOut, const TPoint& aPoint, int32_t aKind, int32_t aFlags, const Tdes* aName) = 0;
};

// Makes and deletes the environment's local command runner (the external
// command interface installs them).
using TMicroBrowserControllerFactory = CMicroBrowserSDKController* (*)(CGameEnvironment& aEnvironment);
using TMicroBrowserControllerDeleter = void (*)(CMicroBrowserSDKController* aController);
// The Focus user interface beside the inter-process port (the screens make
// it): made when the port comes up, deleted before the screens go.
using TFocusServicesFactory = CBase* (*)(CGameEnvironment& aEnvironment);
// Told when the language changed, with the services the factory made: the
// Focus screens take the texts of the new language.
using TFocusLanguageHook = void (*)(CBase* aFocusServices);
void SetFocusServicesFactory(TFocusServicesFactory aFactory, TFocusLanguageHook aLanguageHook = nullptr);
void SetMicroBrowserControllerFactory(TMicroBrowserControllerFactory aFactory,
                                      TMicroBrowserControllerDeleter aDeleter);

// The inter-process services as the environment sees them: made by the
// factory the library installs, when the device feature is set, started
// after the sound manager and stopped at shutdown.
class MReflectionComponent {
public:
    virtual ~MReflectionComponent() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The port while running, for the services that join it from outside
    // the component (the Focus screens); null when stopped.
    virtual reflection::CReflectionEndpoint* Endpoint() const = 0;
    // The call-control end, through which a registered program is the
    // phone object's telephone; null when stopped.
    virtual bluetooth_interface::MCallControlLink* CallControl() const { return nullptr; }
};
using TReflectionComponentFactory = MReflectionComponent* (*)(CGameEnvironment& aEnvironment);
void SetReflectionComponentFactory(TReflectionComponentFactory aFactory);

// Told after a map has loaded and after the tracker has taken each
// position fix (the route service of the inter-process interface registers
// one).
class MMapLoadListener {
public:
    virtual ~MMapLoadListener() = default;
    virtual void OnMapLoaded() = 0;
    virtual void OnPositionFix() {}
};

// Told when the driver (or the command interface) clears the route (the
// route constructor service of the inter-process interface registers one).
class MRouteClearedObserver {
public:
    virtual ~MRouteClearedObserver() = default;
    virtual void OnRouteCleared() = 0;
};

class CMusicServer;

class CEnvironmentPhone;
class CEnvironmentBluetooth;
class CEnvironmentHeadUnit;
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
    // The slide interface of a running text script (not owned; null none).
    MShowBitmapInfo* SlideInfo() const { return iSlideInfo; }
    void SetSlideInfo(MShowBitmapInfo* aInfo) { iSlideInfo = aInfo; }
    // Set by the script engine before it pushes a key of its own, so that
    // the key does not stop the script.
    void SetNextKeyFromScript(int32_t aFlag) { iNextKeyFromScript = aFlag; }
    // Tips stay away while a test run is active, unless the script allows
    // them (set again for every run).
    void SetScriptSuppressesTips(int32_t aOn) { iScriptSuppressesTips = aOn ? 1 : 0; }
    int32_t ScriptSuppressesTips() const { return iScriptSuppressesTips; }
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
    // Drops the icon pack and loads the one the settings name (icon-set file
    // name), else the built-in one for the screen size (feature 156 picks its
    // variant); icon groups are addressed from 446.
    void ReloadIconResources();
    // The code-page converters; a language change activates its code page.
    CCodePage& CodePages() { return iCodePages; }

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

    // ---- the service scripts' state
    // The quick-locate flag (0 or 1), read and switched only by the scripts.
    int32_t QuickLocateFlag() const { return iQuickLocate; }
    void SetQuickLocateFlag(int32_t aOn) { iQuickLocate = aOn ? 1 : 0; }
    // The resource pack of the running script: Open destroys the one held
    // before and opens the file (1 when it opened); Close destroys it.
    int32_t OpenScriptResourcePack(const Tdes& aPath);
    void CloseScriptResourcePack() { ClosePack(iScriptPack); }
    CResourceHandler* ScriptResourcePack() { return iScriptPack; }

    // ---- settings
    MSettingsService* SettingsService() { return iSettingsService; }
    int32_t SettingsWord(int32_t aWord) override;  // 0 without a settings store
    // Writes the settings when their save deadline has passed; every frame
    // asks, so that a save due in some minutes is written then.
    void SaveSettingsIfDue();
    int64_t SettingsSaveDeadline() const { return iSaveDeadline; }  // seconds; 0 none
    // The per-map and the global settings written at once (the deadline
    // cleared): 0, or the error of the write.
    int32_t SaveMapSettingsNow(int32_t aReport);
    int32_t SaveSettingsNow(int32_t aReport);
    void WriteDeviceInfo();
    // The exit request: once set, the frames tell the host to end the program.
    void RequestExit() { iExitRequested = 1; }
    int32_t IsExitRequested() const { return iExitRequested; }

    CIconResourceData& IconResources() { return iIconResources; }
    CResourceHandler* TrafficResourcePack() { return iTrafficPack; }
    CResourceHandler* SearchResourcePack() { return iSearchPack; }
    CResourceHandler* FurtherResourcePack() { return iFurtherPack; }
    CPNDFeatures& Features() { return iFeatures; }
    // The menu factory of the main menu's subsystem, which makes it when it
    // is first asked for; owned, deleted after the screens.
    CBase* MenuFactory() const { return iMenuFactory; }
    void SetMenuFactory(CBase* aFactory);  // the one held before is deleted
    bool IsSingleDevice();
    int32_t IsUsbOverlayShown() const { return iUsbOverlay; }
    int32_t IsStandby() const { return iStandby; }
    // The route state standby recorded for the next start (0 none, 1 route
    // kept, 2 route done or dropped).
    int32_t StandbyRouteState() const { return iStandbyRouteState; }
    void SetStandbyRouteState(int32_t aState) { iStandbyRouteState = aState; }
    // A route cleared on suspend (1; 0 none, 2 its offer declined) and when
    // (seconds of the clock; 0 unknown): navigate-to offers its destination.
    // The storage card: each frame looks whether a poll is due; a removed
    // card shows the removal screen (146), an inserted one the insertion
    // screen (145), each as an overlay. It watches the open map's folder.
    CStorageCardWatch& CardWatch() { return iCardWatch; }
    void PollStorageCard();
    int32_t ClearedRouteState() const { return iClearedRouteState; }
    void SetClearedRouteState(int32_t aState) { iClearedRouteState = aState; }
    int64_t ClearedRouteTime() const { return iClearedRouteTime; }
    void SetClearedRoute(int64_t aSeconds) {
        iClearedRouteState = 1;
        iClearedRouteTime = aSeconds;
    }
    // Set when the car symbol changed (or none is chosen); the driving view reads it.
    int32_t CarSymbolChanged() const { return iCarSymbolChanged; }
    void SetCarSymbolChanged(int32_t aFlag) { iCarSymbolChanged = aFlag; }
    // What the settings apply after a load: the GPS display value (start-up
    // sets 8, a load 7) and the negation of settings word 837.
    int32_t GpsDisplayValue() const { return iPositioningWords[7]; }
    void SetGpsDisplayValue(int32_t aValue) { iPositioningWords[7] = aValue; }
    int32_t Word837Flag() const { return iWord837Flag; }
    void SetWord837Flag(int32_t aFlag) { iWord837Flag = aFlag; }
    // Mobile data on or off: the internal modem's data link is opened or
    // closed (units without one have no link to switch).
    void ApplyMobileData(int32_t aOn);

    // ---- sound, units and the device services' view of the environment
    CEnvironmentSoundHooks& SoundHooks() { return iSoundHooks; }
    // The one music object (null on a unit without music, or before start-up).
    CMusicServer* MusicServer() const { return iMusicServer; }
    MReflectionComponent* ReflectionComponent() const { return iReflection; }
    // The location handles of the inter-process services (their component
    // sets it while it runs); null without them.
    reflection::CLocationHandlePool* GetLocationHandlePool() const { return iLocationHandlePool; }
    void SetLocationHandlePool(reflection::CLocationHandlePool* aPool) { iLocationHandlePool = aPool; }
    // Told of every event of the planner's runs, after the environment's
    // own trace (one slot, borrowed; the route constructor service takes it).
    void SetRouteWatcher(CRouteBuilderDelegate* aWatcher) { iRouteWatcher = aWatcher; }
    CRouteBuilderDelegate* RouteWatcher() const { return iRouteWatcher; }
    // The inter-process port while the component runs (null otherwise).
    reflection::CReflectionEndpoint* ReflectionEndpoint() const { return iReflection ? iReflection->Endpoint() : nullptr; }
    // The Focus services the factory made (null without the port).
    CBase* FocusServices() const { return iFocusServices; }
    // The language changed: the back-end's language parameter is marked to be
    // sent again (with its feature) and the Focus screens told.
    void TellLanguageChanged();
    // The switch of the Bluetooth stack, made at start-up (unless the unit
    // is a single device without the phone features); null before and
    // without it.
    bluetooth_interface::CBluetoothEnableDisable* BluetoothSwitch() const { return iBluetoothSwitch; }
    // The phone object and the headset link, made at start-up and kept for
    // the whole run; null before.
    CEnvironmentPhone* Phone() const { return iPhone; }
    // The Bluetooth manager, with the phone-management feature; null without.
    CEnvironmentBluetooth* Bluetooth() const { return iBluetooth; }
    // The car-stereo manager with its links; null when it could not be made.
    CEnvironmentHeadUnit* HeadUnit() const { return iHeadUnit; }
    CEnvironmentUnits& Units() { return iUnits; }
    TEnvironmentDeviceLinks& DeviceLinks() { return iDeviceLinks; }
    CEnvironmentServices& Services() { return iServices; }
    CTrackReplay& TrackReplay() { return iTrackReplay; }
    // The offer of another map when the position leaves the open one.
    CAutoMapSwitchCheck& MapSwitchCheck() { return iMapSwitchCheck; }
    CColourSchemes& ColourSchemes() { return iColourSchemes; }
    // The map colours the user's scheme is loaded into (the default until then).
    TMapColourScheme& MapColours() { return iMapColours; }
    // The theme, the night-mode check and the horizon shading; null when
    // memory ran out.
    CEnvironmentLook* Look() { return iLook; }
    // MSoundManagerObserver: a voice prompt starts (-2) or ends.
    void OnSoundPrompt(int32_t aCode) override { iSoundHooks.OnSoundPrompt(aCode); }

    // ---- map loading and closing
    // Closes the open map and opens the map in folder aName (aIndex its
    // index in the map lister, or negative): 0; -1 for an empty name and
    // -2 for a folder without "mapinfo.dat" (both leave the open map as it
    // was); -3 when the map's corrections cannot be set up (the new map is
    // closed again and the map open before is opened again). Leaves when the
    // map objects cannot be created.
    int32_t LoadMap(const Tdes& aName, int32_t aIndex);
    // The installed map whose folder (whole, or its last component) equals
    // aName ignoring case: with aLoad 0 only 0 for a match; otherwise loads
    // it, telling the observers. -1 when none matches or loading failed.
    int32_t LoadMapByName(const char* aName, int32_t aLoad);
    void CloseMap();  // safe without an open map
    // Creates every map object and opens the map database: 0, or leaves
    // after freeing what it made.
    int32_t OpenMapObjects(const Tdes& aFolder, int32_t aMapId, int32_t aMapValue, const Tdes& aBuild);
    void FreeMapObjects();  // safe on a partly created set
    CMapLister* GetMapLister();  // created on first use; null when it cannot be
    void ReleaseMapLister();     // the next use scans the installed maps again
    void BuildCountryList();
    // Observers are borrowed; an observer removes itself before it goes.
    void AddDatabaseObserver(IDatabaseObserver* aObserver);
    void RemoveDatabaseObserver(IDatabaseObserver* aObserver);
    void AddPoiTypeListObserver(IPOITypeListObserver* aObserver);
    void RemovePoiTypeListObserver(IPOITypeListObserver* aObserver);
    void SetMapLoadListener(MMapLoadListener* aListener) { iMapLoadListener = aListener; }
    MMapLoadListener* MapLoadListener() const { return iMapLoadListener; }
    void SetRouteClearedObserver(MRouteClearedObserver* aObserver) { iRouteCleared = aObserver; }
    MRouteClearedObserver* RouteClearedObserver() const { return iRouteCleared; }
    // The route was cleared on purpose (not replaced by a new plan).
    void TellRouteCleared() {
        if (iRouteCleared) iRouteCleared->OnRouteCleared();
    }
    int32_t MapGeneration() const { return iMapGeneration; }
    const Tdes& CurrentMapName() const { return iCurrentMapName; }
    int32_t MapId() const { return iMapId; }
    int32_t MapValue() const { return iMapValue; }
    const int32_t* CurrentMapInfoRecord() const { return iMapInfoRecord; }
    int32_t CountryCount() const { return iCountryCount; }
    const TMapCountry& Country(int32_t aIndex) const { return iCountries[aIndex]; }
    int32_t FuelPriceCategory() const { return iFuelPriceCategory; }
    const Tdes* PendingStartMap() const { return iPendingStartMap; }
    CCacheBuilder* CacheBuilder() { return iCacheBuilder; }
    // The map renderer of the open map (null while no map is open).
    CMapRenderer* MapRenderer() { return iMapRenderer; }
    // The drawing records another application handed over, drawn over the
    // map by the renderer; kept across map loads (made on first use).
    CMapVectorOverlay& ClientOverlay();
    // Its perspective camera (null while no map is open).
    CPerspective* MapPerspective() { return iMapPerspective; }
    // The open map's shapes as the renderer reads them; null without a map.
    MMapShapeReader* MapShapes();
    // The route the renderer draws (the route stream's, whichever it is at
    // the time of reading); null without a map.
    MMapRouteSource* MapRouteView();
    // The junction picture and sign overlay of the driving view, made at
    // start-up when device feature 171 is on (else null); each map load
    // hands it that map's junction-view files.
    CLanePictureOverlay* LanePictures() { return iLanePictures; }
    void CreateLanePictures();
    // The route builder's stage that finds the junction pictures of a
    // route's instructions: null unless the picture overlay exists.
    TEnvironmentJunctionImages* JunctionImages() { return iLanePictures ? iJunctionImages : nullptr; }
    // Lane guidance (the lane panel and the pictured junction view): made
    // on first use, null when it cannot be made (the next call tries again).
    CLaneInfoController* GetLaneInfoController();
    // The three-letter code of the country the open map gives a point:
    // false when no map is open or the point lies on nothing of it.
    bool MapCountryOfPoint(const TPoint& aPoint, Tdes& aCode);
    CMapPatchManager* MapPatchManager() { return iPatchManager; }
    // Rewrites the per-map settings of every installed map with the per-map
    // values cleared, then reloads those of the open map.
    void ResetMapSettingsForAllMaps();

    // ---- pictures and icons
    // Pictures from files through the screen canvas and the image readers;
    // sprites they make are freed through them.
    MImageServices& Images() { return iImages; }
    // The user's picture as the start-up splash (or anti-theft image): 1
    // when written.
    int32_t CreateSplashImage(const Tdes& aPath, int32_t aAntiTheft, int32_t aReport);
    // A 16-bit icon of 24..128 pixels each way (width a multiple of 4), or
    // null; free it through Images().
    CSprite* LoadUserIcon(const Tdes& aPath);
    // A point-of-interest category's icon, kept by the cache (cleared when
    // the open map changes).
    const CSprite* GetPoiIcon(int32_t aCategory, int32_t aVariant, int32_t aSize, int32_t aExtra = 0);
    CPoiIconCache& PoiIcons() { return iPoiIcons; }
    // What the map screens' render delegates draw of the environment.
    MMapOverlayPlaces* OverlayPlaces() { return &iOverlayPlaces; }
    CEnvironmentOverlayPlaces* EnvironmentOverlayPlaces() { return &iOverlayPlaces; }
    CAddOnIcons& AddOnIcons() { return iAddOnIcons; }

    // ---- components the screens install
    // The status bar's holder (the driving view's subsystem makes it when it
    // is first asked for); owned, deleted after the screens.
    CBase* StatusBarComponent() const { return iStatusBarComponent; }
    void SetStatusBarComponent(CBase* aComponent);  // the one held before is deleted

    // ---- stored locations against the open map
    // Re-resolves a stored location: 1 when it could be placed, else 0 (the
    // location emptied). No map: 0 and the location unchanged.
    int32_t RevalidateLocation(TLocation& aLocation);
    bool HasValidLocation(TLocation* aLocations, int32_t& aCount);
    int32_t DropInvalidLocations(TLocation* aLocations, int32_t& aCount);
    bool NeedsSpeedDataWarning(TLocation aDeparture, TLocation aDestination);
    // Resolves a point into aOut through the map's location resolver: false
    // for a point outside +-36,000,000 x and +-9,000,000 y (aOut untouched)
    // or when it cannot be resolved (aOut reset; with flag 8 the bare point).
    bool ResolveLocation(TLocation& aOut, const TPoint& aPoint, int32_t aKind, int32_t aFlags, const Tdes* aName,
                         int32_t aValue, int32_t aExtra);
    // The road a location lies on (the road reference of its line, or of
    // its node when it names no line): false when it has neither, when the
    // map cannot read its lines or none of them is a road (class above 8).
    bool GetLocationRoadId(const TLocation& aLocation, uint32_t& aRoadId);
    // The environment's part of the per-map settings stream: the stream's
    // context A becomes the map id, the marker Int of newer files, then the
    // settings with each place checked by SerializeMapLocation.
    void SerializeMapSettings(CSerialStream& aStream);
    // What the location callback of the per-map settings works with.
    struct TMapSettingsContext {
        CData* iMapDatabase;
        CSerialStream* iStream;
        CGameEnvironment* iEnvironment;
    };
    // The location callback (aContext a TMapSettingsContext): the location's
    // own stream operation; when reading with aCheck set, whether it fits the
    // open map (its cached check when it was stored for this map, else it is
    // resolved anew).
    static int32_t SerializeMapLocation(void* aContext, TLocation& aLocation, int32_t aCheck);
    // Where the search subsystem hands over the map's point resolution.
    void SetLocationResolver(MLocationResolver* aResolver) { iLocationResolver = aResolver; }

    // ---- map-dependent services and state resets
    void CreateGpsTracker();
    void CreatePlanningHandler();
    void CreateMapRenderer();
    void DestroyMapRenderer();
    void ApplyLanguageToMapServices();
    void RefreshLabelFonts();
    // Bits: 1 avoid list, 2/0x100 tracker parts, 4 status panel, 8 tracker
    // replay, 0x10 last-plan summary, 0x20 route and instructions, 0x40
    // speech, 0x80 tracker finders, 0x200 stored route, 0x400 route
    // builder, 0x800/0x1000 traffic.
    void InvalidateState(int32_t aFlags);
    void ResetForMapChange(int32_t aKeepRoute);
    void SetPositioningActive(int32_t aOn);
    int32_t FindMapEntryIndex(int32_t aMapId);
    bool CheckRouteRoadKind1() { return CheckRouteRoadKind(769, 770, 771); }
    bool CheckRouteRoadKind2() { return CheckRouteRoadKind(775, 776, 773); }
    bool CheckRouteRoadKind3() { return CheckRouteRoadKind(777, 778, 779); }
    bool CheckRouteRoadKind4() { return CheckRouteRoadKind(781, 782, 783); }
    void RefreshStatusPanel();
    void ResetMapUserData();
    // The four values of the last planning before a re-plan (-1 none) and
    // two further ones (0 none).
    int32_t iLastPlanSummary[6] = {-1, -1, -1, -1, 0, 0};

    // ---- cache builder and point-of-interest scan
    // Where the point-of-interest subsystem hands the scan its categories.
    void SetPoiScanCategories(MPoiScanCategories* aCategories) { iPoiScanCategories = aCategories; }
    CRouteStream* RouteStream() { return GetRouteStream(); }
    // Route planning of the open map (null while no map is open).
    CEnvironmentPlanning* Planning() { return iPlanning; }
    // Traffic information: made with the environment, it follows the open
    // map (null only while the environment is made or deleted).
    CEnvironmentTraffic* Traffic() { return iTraffic; }
    CTrafficManager* GetTrafficManager();
    // The route-planning settings: made with the environment, attached to
    // each map as it opens (their speed percentages and the vehicle's top
    // speed go into the map's speed profile, which travel times read).
    CRouteSettings& RouteSettings() { return iRouteSettings; }

    // ---- trip logging
    // The trip services' side of the environment (the reminders, the trip
    // computer, what the location tracker reads); made at start-up.
    CEnvironmentTrips* Trips() { return iTrips; }
    void StartTripServices();
    void StartLocationTracking();
    void StartTripReporting();
    void StopLocationTracking();
    void DeleteTripLogs(int32_t aMode);

    // ---- diagnostics
    CSystemSnapshot& SystemSnapshot() { return iSnapshot; }
    void TrimTraceFiles();
    bool UpdateFrameRate();
    void DrawFrameRate();
    class CDebugDashboardParams : public CBase {
    public:
        int64_t iLastSample = -1;
        TRect iBox;
        TPoint iTextPosition;
        Tbuf<64> iText;
        int32_t iState = 0;  // 0 none, 1 good, 2 bad
        int32_t iBadCount = 0;
        int32_t iGoodCount = 0;
        int32_t iFrames = 0;
        int64_t iLastLog = -1;
    };
    CDebugDashboardParams* Dashboard() { return iDashboard; }
    void DescribeForScriptSection(CInfoForScript& aWriter, int32_t aSection);

    // ---- IGameEnvironment
    bool IsMapCompatible() override;
    IGpsPosition* GetGpsPosition() override;
    CMapPatchStore* GetMapCorrections() override;
    CRoute* GetRoute() override;
    bool HasMap() override { return iMapData != nullptr; }
    CData* GetMapData() override { return iMapData; }
    // The open map as the screens see it (null without a map).
    MScreenMap* ScreenMap();
    int32_t GetSoundId(int32_t aIndex) override;
    IResourceHandler* GetResourceHandler() override;
    CGameSettings* GetSettings() override { return iSettingsService ? iSettingsService->Store() : nullptr; }
    void InvalidateCurrentGadget() override;
    bool HasRoute() override;
    bool HasRouteWithInstructions() override;
    CRouteBuilder* GetRouteBuilder() override;
    void InvalidateMapViews() override;
    void ScanPoiSets(const TRect& aArea, int32_t aUseArea, const TRect& aCentre, int32_t aUseRadius) override;
    CRouteFinder* GetRouteFinder() override;
    CInstructions* GetInstructions() override;
    CAvoid* GetAvoidList() override { return iAvoid; }
    CNameFinder* GetNameFinder() { return iNameFinder; }
    CPoiCategories* GetPoiCategories() override;
    // The open map's point sets (null without a map).
    CPoiSets* GetPoiSets();
    // The categories as the environment's services read them (null without a map).
    MPoiCategoryList* PoiCategoryList();
    // What the position warner reads of the categories (null without a map).
    MPoiWarningSource* PoiWarnings();
    // The open map's corrections when the built-in manager holds them.
    CMapCorrections* MapCorrections();
    // Tells the point-of-interest type-list observers that the categories changed.
    void TellPoiTypeListObservers();
    int32_t* GetMapTimeProfile() override { return nullptr; }
    // The three-letter code of the country the open map gives aPoint.
    bool CountryCodeOfPoint(const TPoint& aPoint, Tdes& aCode) { return MapCountryOfPoint(aPoint, aCode); }
    CRouteStream* GetRouteStream() override;
    CStreamedRouteBuilderDelegate* GetRouteBuilderDelegate() override;
    // The per-map settings' saved route (CEnvironmentPlanning::SerializeRoute):
    // the route type of a record read, -1 none; and its rebuild.
    int32_t SerializeSavedRoute(CSerialStream& aStream);
    int32_t RestoreSavedRoute(int32_t aSpeedScale);
    void RefreshLayout() override;
    // The local runner of external-interface commands (the test scripts'
    // SDK statement): made on first use by the factory the library installs,
    // deleted with the environment; null without a factory.
    CMicroBrowserSDKController* GetMicroBrowserController() override;
    bool IsBusy() override;
    void ResetOptionsForScript() override;
    void SaveMapSettings(int32_t aReport) override;
    void LoadMapSettings(int32_t aReport) override;
    bool IsBusyForSuspend() override;
    bool IsInZoneCountry(const TPoint& aPoint, int32_t aCache) override;
    bool IsServiceZoneCountry() override;
    const Tdes& GetZoneCountry() override;
    void ReportPlannerStatistics(MTestScriptEngine* aEngine, int32_t aFlag) override;
    void DescribeForScript(CInfoForScript* aWriter, int32_t aSection) override;
    bool IsFollowingRoute() override;

    // Map hiding asked for by an outside application (the driving view then
    // shows a large arrow in the map's place): always, or while the vehicle
    // drives at or above aSpeedKmh (0: no speed rule). Once the speed rule
    // has applied it holds until the latch is cleared (a screen opened over
    // the driving view closes).
    void SetMapHidingRequest(int32_t aAlways, int32_t aSpeedKmh);
    int32_t IsMapHidingRequested();
    void ClearMapHidingLatch() { iMapHidingLatch = 0; }

    // ---- IUIObserver
    void OnDeviceEvent(int32_t aCode, int32_t aValue) override;
    void SetLockMode(int32_t aMode) override;

    // ---- IGameEnvironmentTrafficBridge
    CPNDFeatures* GetFeatures() override { return &iFeatures; }
    CHardwareMonitor* GetHardwareMonitor() override { return iHardwareMonitor; }
    CConnectionStatusEvaluator* GetConnectionStatusEvaluator() override { return nullptr; }
    CGpsTracker* GetGpsTracker() override { return iGpsTracker; }
    // The position tracker of the GPS idle object (null while there is none).
    void SetGpsTracker(CGpsTracker* aTracker) { iGpsTracker = aTracker; }
    // Where the vehicle is, as a place on the map (its street named): 1 with
    // a location, 0 without a tracker or a position.
    int32_t GetCurrentLocation(TLocation& aOut);
    int32_t TrackerHasValidFix();
    // Positioning reads a GPS source (a receiver, a daemon or a recorded
    // drive, the host's --gps): the position comes from it.
    int32_t HasGpsSource() const;
    int32_t TrackerSpeedKmh();
    CPlanningHandler* GetPlanningHandler() override;
    CPXRuzevuManager* GetServicesIdentity() override;
    CInternetConnectionManager* GetInternetConnectionManager() override;
    // The online services: the identity, the transfers and the data link
    // (null only when memory ran out at construction).
    CEnvironmentOnline* Online() { return iOnline; }
    void* GetMapMemoryManager() override { return iMapMemory; }
    CVoiceManager* GetVoiceManager() override { return iVoiceManager; }
    bool HasLocationTracker() override { return iLocationTracker != nullptr; }
    CLocationTracker* GetLocationTracker() override { return iLocationTracker; }
    void ScheduleSettingsSave(int32_t aMinutes) override;
    int32_t AdjustTextId(int32_t aId) override;
    CRouteRePlanner* GetRouteRePlanner() override;
    CConnectionServiceRegistry* GetConnectionServiceRegistry() override { return nullptr; }
    CConnectionControlManager* GetConnectionControlManager() override { return nullptr; }
    // The online services' back end (null until they started).
    CAmbroskServicesManager* GetServicesManager() override;
    void ShowUsbOverlay() override;

    // ---- MFeatureEnvironment: what the feature conditions read
    // The registry's services by number, as the identity's directory and the
    // data link have them (4 usable); 0 for the other kinds of service.
    int32_t ServiceAvailability(EFeatureService aService, int32_t aNumber) override;
    int32_t SafetyCamerasDynamicAvailable() override { return 0; }
    int32_t SafetyCamerasStaticAnswer() override { return 0; }
    // High-detail traffic runs: the traffic manager's source is the back
    // end's (types 1, 2) or the online service's high-detail one (3).
    int32_t TrafficServiceAvailable() override;
    // The back end's services run: the back end's own directory is known.
    int32_t ServicesManagerWord126() override;
    int32_t IsTripRecorderRecording() override;
    int32_t IsExternalGprsOpen() override { return 0; }
    // Traffic's RDS-TMC receiver is attached.
    int32_t IsTmcReceiverAttached() override;
    int32_t ConnectionStatusState() override { return -1; }
    void CurrentLanguageCode(Tdes& aOut) override;
    // An iPod is attached: its accessory link's device is there.
    int32_t IsIpodConnected() override;
    // A map is open and it keeps a correction store.
    int32_t MapTakesCorrections() override { return HasMap() && MapCorrections() ? 1 : 0; }
    int32_t IsPhoneConnectedWith(int32_t aFeature) override;  // the phone's link is up
    int32_t IsMapOpen() override { return HasMap() ? 1 : 0; }
    int32_t IsChinaMap() override;
    int32_t FleetMode() override { return 0; }
    // A remote Focus host can mirror the screens once the Focus services
    // (and with them the Focus client end) are up.
    int32_t IsExternalRendererActive() override { return iFocusServices ? 1 : 0; }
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
    int32_t* MutablePositioningWords() { return iPositioningWords; }
    const int32_t* LabelFontTable() const { return iLabelFonts; }

protected:
    MPowerEnvironment* PowerEnvironment() override { return &iDeviceLinks; }

private:
    // Opens a well-known pack file: the handler, or null when it cannot be
    // opened. Registers it with the unique resource manager.
    CResourceHandler* OpenPack(int32_t aFileNumber);
    void ClosePack(CResourceHandler*& aPack);
    void PreloadMainPackItems();
    bool CheckRouteRoadKind(int32_t aWordA, int32_t aWordB, int32_t aCacheWord);
    void TellDatabaseObservers(int32_t aWhat);
    void SelectCountry();
    void LoadStartMap();
    void SetSettingsWord(int32_t aWord, int32_t aValue);
    // The country test of the zone check: whether aPoint lies in the country
    // of aCode, by the open map (and the point-to-country cache).
    bool IsPointInCountry(const Tdes& aCode, const TPoint& aPoint, int32_t aCache);
    // Commits a pending change of the settings' car-symbol record and marks
    // the symbol changed when the record names none.
    void CommitCarSymbol();
    // The point sets and categories of the map in aMapFolder; freed with the map.
    void LoadPoiServices(const Tdes& aMapFolder);
    void FreePoiServices();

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
    TMapColourScheme iMapColours;
    TEnvironmentImages iImages{*this};
    // The sets, favourites, home and route flags every map screen's
    // delegate draws; also the icon cache's view of the categories.
    CEnvironmentOverlayPlaces iOverlayPlaces{*this};
    CPoiIconCache iPoiIcons{&iImages, &iOverlayPlaces};
    TNoAddOnApplications iAddOnHost;
    CAddOnIcons iAddOnIcons{&iAddOnHost, &iImages};
    // Empties the icon cache when the open map goes.
    TPoiIconMapObserver iPoiIconObserver{iPoiIcons};
    CHardwareMonitor* iHardwareMonitor = nullptr;
    TEnvironmentMusicHost iMusicHost{*this};
    CMusicServer* iMusicServer = nullptr;
    // The inter-process port on the loopback address, with device feature 222.
    MReflectionComponent* iReflection = nullptr;
    reflection::CLocationHandlePool* iLocationHandlePool = nullptr;
    CRouteBuilderDelegate* iRouteWatcher = nullptr;
    bluetooth_interface::CBluetoothEnableDisable* iBluetoothSwitch = nullptr;
    CEnvironmentPhone* iPhone = nullptr;
    CEnvironmentBluetooth* iBluetooth = nullptr;
    CEnvironmentHeadUnit* iHeadUnit = nullptr;
    CEnvironmentLook* iLook = nullptr;
    CEnvironmentOnline* iOnline = nullptr;
    CResourceHandler* iScriptPack = nullptr;  // the running service script's pack
    int32_t iQuickLocate = 0;
    CResourcePackSounds* iMainPackSounds = nullptr;  // the main pack's sounds, for the sound manager
    CVoiceManager* iVoiceManager = nullptr;         // its loaded pack is held by iDeviceLinks
    // The icon packs; loaded for the screen size by the theme and icon code.
    CIconResourceData iIconResources{this};
    MSettingsService* iSettingsService = nullptr;
    CUniqueResourceManager* iUniqueResources = nullptr;
    CFlashMessageQueue iFlashQueue;
    int32_t iPositioningWords[KPositioningWordCount] = {};
    int32_t iPositioningExtra[5] = {};
    int32_t iLabelFonts[38] = {};
    static constexpr int32_t KMapFontSlots = 9;
    CSpriteFont* iMapFonts[KMapFontSlots] = {};  // the renderer's map fonts (not owned)
    int32_t iMapViewWords[5] = {};
    int64_t iSaveDeadline = 0;  // process clock seconds; 0 = none
    int32_t iExitRequested = 0;
    int32_t iNextKeyFromScript = 0;
    MShowBitmapInfo* iSlideInfo = nullptr;
    CMicroBrowserSDKController* iMicroBrowserController = nullptr;
    CBase* iFocusServices = nullptr;  // owned
    int32_t iScriptSuppressesTips = 1;
    int32_t iSingleDevice = -1;  // -1 not yet looked up
    int32_t iUsbOverlay = 0;
    int32_t iStandby = 0;
    int64_t iStandbyTime = 0;
    int32_t iStandbyRouteState = 0;
    int32_t iClearedRouteState = 0;
    CStorageCardWatch iCardWatch;
    int64_t iClearedRouteTime = 0;
    int32_t iCarSymbolChanged = 0;
    int32_t iWord837Flag = 0;
    CCodePage iCodePages;
    CBase* iMenuFactory = nullptr;
    // Point to the 32-bit hash of its country code.
    CSimpleMap<TPoint, uint32_t> iPointCountries;
    Tbuf<8> iZoneCountry;
    int32_t iZoneCountryRead = 0;

    // The open map and what lives with it (all null while no map is open).
    CMemBlockPool* iMapMemory = nullptr;
    CMapPatchManager* iPatchManager = nullptr;
    int32_t iMapIndex = -1;  // the open map's index in the map lister
    CAvoid* iAvoid = nullptr;
    CNameFinder* iNameFinder = nullptr;
    CData* iMapData = nullptr;
    CCacheBuilder* iCacheBuilder = nullptr;
    CMapRenderer* iMapRenderer = nullptr;
    std::unique_ptr<CMapVectorOverlay> iClientOverlay;
    CPerspective* iMapPerspective = nullptr;
    // The open map as the route, location and border drawing read it.
    CDataShapeReader* iMapShapes = nullptr;
    CDataBorderSource* iMapBorders = nullptr;
    CRouteDrawSource* iRouteView = nullptr;  // the route stream's route for the renderer
    MLocationHouseNumbers* iMapHouseNumbers = nullptr;
    TEnvironmentLanePictureHost* iLanePictureHost = nullptr;
    CLanePictureOverlay* iLanePictures = nullptr;
    TEnvironmentJunctionImages* iJunctionImages = nullptr;
    TEnvironmentLaneGuidanceHost* iLaneGuidanceHost = nullptr;
    int32_t iMapHideAlways = 0, iMapHideSpeed = 0, iMapHidingLatch = 0;
    CLaneInfoController* iLaneInfoController = nullptr;
    CEnvironmentPlanning* iPlanning = nullptr;
    CEnvironmentTraffic* iTraffic = nullptr;
    CRouteSettings iRouteSettings;
    TRouteProfile iRouteProfile;  // the route-profile record the settings take at every map load
    CLocationTracker* iLocationTracker = nullptr;
    CEnvironmentTrips* iTrips = nullptr;
    CGpsTracker* iGpsTracker = nullptr;  // owned by the GPS idle object's positioning part
    MPoiScanCategories* iPoiScanCategories = nullptr;  // borrowed
    CEnvironmentPoi* iPoi = nullptr;  // the points of interest of the open map
    MLocationResolver* iLocationResolver = nullptr;    // borrowed
    Tdes* iPendingStartMap = nullptr;  // heap text while start-up loads the start map
    int32_t iMapId = 0;
    int32_t iMapValue = 0;
    Tbuf<128> iCurrentMapName;
    int32_t iMapInfoRecord[8] = {};  // the identity block: words 1 to 4 the map's rectangle
    int32_t iMapGeneration = 0;
    int32_t iFuelPriceCategory = -1;
    TMapCountry* iCountries = nullptr;
    int32_t iCountryCount = 0;
    int32_t iCountryCapacity = 0;
    CSimpleArray<IDatabaseObserver*> iDatabaseObservers{16};
    CSimpleArray<IPOITypeListObserver*> iPoiTypeObservers{16};
    MMapLoadListener* iMapLoadListener = nullptr;
    MRouteClearedObserver* iRouteCleared = nullptr;
    CSystemSnapshot iSnapshot;
    CDebugDashboardParams* iDashboard = nullptr;
    int32_t iDashboardLookedFor = 0;
    CBase* iStatusBarComponent = nullptr;
};

// Small services of the environment: the user-interface skins, the list of
// installed maps, the tip gate, the point-of-interest hot-list check after a
// map change, the remembered last position, the area test of a location
// against the loaded map and the end of the USB overlay.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CBase;
class MMapLister;
class MSettingsAccess;
class TLanguageHandler;

// The map's point-of-interest categories, by index.
class MPoiCategoryList {
public:
    virtual ~MPoiCategoryList() = default;
    virtual int32_t Count() = 0;
    virtual int32_t Contains(int32_t aId) = 0;
    virtual int32_t GetId(int32_t aIndex) = 0;
};

// What the services ask of the environment and its peers.
class MEnvironmentServicesHost {
public:
    virtual ~MEnvironmentServicesHost() = default;
    virtual MSettingsAccess* Settings() = 0;  // null until the settings exist
    // Skins: the theme, and the default skin name for the screen.
    virtual TPoint ScreenSize() = 0;
    virtual void DefaultSkinFileName(int32_t aNight, int32_t aWidth, int32_t aHeight, Tdes& aOut) = 0;
    virtual void UnloadSkin() = 0;
    virtual void LoadSkins(int32_t aNight, const Tdes* aDayPath, const Tdes* aNightPath) = 0;
    // A lister of the maps in aFolder; owned by the caller; null on failure.
    virtual MMapLister* CreateMapLister(const Tdes& aFolder) = 0;
    // Tips.
    virtual int32_t SettingsAllowTip(int32_t aKind) = 0;
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    virtual int32_t IsSoundRecording() = 0;  // 0 without a sound manager
    virtual int32_t HasTracker() = 0;
    virtual int32_t TrackerSpeed() = 0;
    virtual int32_t HasRouteWithInstructions() = 0;
    // A test script runs, or the member beside its flag is set.
    virtual int32_t IsScriptBlockingTips() = 0;
    // Points of interest.
    virtual void ConfigurePoiWarner(int32_t aWhich) = 0;
    virtual MPoiCategoryList* PoiCategories() = 0;  // null without a map
    // Screens.
    virtual int32_t CurrentScreenId() = 0;   // -1 without one
    virtual int32_t ScreenCount() = 0;       // the controller's table size
    virtual void InvalidateScreen(int32_t aScreenId) = 0;
    virtual int32_t OverlayMask() = 0;
    virtual void ShowOverlay(int32_t aGadget, int32_t aMaskBit, int32_t aParameter) = 0;
    virtual void EndOverlay(int32_t aMaskBit) = 0;
    virtual void PushGadget(int32_t aGadget, int32_t aResultCode, int32_t aReplaceable) = 0;
    virtual int32_t MapMajorVersion() = 0;   // of the open map's database; 0 without one
    virtual CBase* CreateVoiceRecordingHandler() = 0;  // null on failure
    virtual void InvalidateMapViews() = 0;
    virtual void ServicesIdentityText(Tdes& aOut) = 0;  // the first identity text
};

class CEnvironmentServices {
public:
    explicit CEnvironmentServices(MEnvironmentServicesHost* aHost) : iHost(aHost) {}
    ~CEnvironmentServices();
    CEnvironmentServices(const CEnvironmentServices&) = delete;
    CEnvironmentServices& operator=(const CEnvironmentServices&) = delete;

    void LoadSkins();
    MMapLister* GetMapLister();  // created on first call; null when it cannot be
    void DeleteMapLister();
    int32_t CanShowTip(int32_t aKind, int32_t aEvenWithRoute);
    void ValidatePoiHotList();
    void StoreLastPosition();
    // The tracker's note of a fix of the two best kinds.
    void NotePosition(const TPoint& aPosition, int32_t aMinutes);
    // The loaded map's list entry: its rectangle (words 2 to 5).
    void SetLoadedMapRect(const TRect& aRect) { iLoadedMapRect = aRect; }
    // The first or the second point of a location lies in the loaded map.
    int32_t IsLocationInLoadedMap(const TPoint& aFirst, const TPoint& aSecond) const;
    void ShowUsbOverlay() { iUsbOverlay = 1; }
    int32_t IsUsbOverlayShown() const { return iUsbOverlay; }
    void EndUsbOverlay();
    int32_t IsTutorialOverlayShown();
    void InvalidateCurrentScreen();
    void CreateVoiceRecordingHandler();
    CBase* VoiceRecordingHandler() const { return iVoiceRecordingHandler; }

    const TPoint& FirstPosition() const { return iFirstPosition; }
    const TPoint& LatestPosition() const { return iLatestPosition; }

private:
    MEnvironmentServicesHost* iHost;
    MMapLister* iMapLister = nullptr;  // owned
    TRect iLoadedMapRect;
    TPoint iFirstPosition;
    TPoint iLatestPosition;
    int32_t iLatestMinutes = 0;
    int32_t iUsbOverlay = 0;
    CBase* iVoiceRecordingHandler = nullptr;  // owned
};

// A read-only view of language text aId (its length that of the text).
void GetLanguageTextView(Tptr& aOut, int32_t aId, TLanguageHandler& aLanguage);

// The callbacks handed to other subsystems, each called with the environment.
void InvalidateMapViewsCallback(MEnvironmentServicesHost* aHost);
void ServicesIdentityCallback(MEnvironmentServicesHost* aHost, Tdes& aOut);  // capacity 81

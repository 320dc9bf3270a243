// The three views of the application root through which every part of the
// system reaches it: IGameEnvironment (the primary one, returned by
// GetGameEnvironment), IUIObserver (device events and lock modes) and
// IGameEnvironmentTrafficBridge (the service locator most managers are
// fetched through). The slot order of each is fixed. Every accessor returns
// a borrowed pointer that is null while the service does not exist.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"

// Forward declarations are enough for these classes because the views pass them only by pointer or
// reference. CBase is a base class here, so its header has to be included.
class CAmbroskServicesManager;
class CAvoid;
class CConnectionControlManager;
class CConnectionServiceRegistry;
class CConnectionStatusEvaluator;
class CData;
class CGadgetControllerInterface;
// Known here only by name. Code that calls a method on GetGameEnvironment's result, or converts it
// to one of the views below, also needs the full class from app/GameEnvironment.h, as
// EnvironmentHeadUnit.cpp does.
class CGameEnvironment;
class CGameSettings;
class CGameUtils;
class CGpsTracker;
class CHardwareMonitor;
class CInfoForScript;
class CInstructions;
class CInternetConnectionManager;
class CLocationTracker;
class CMapPatchStore;
class CMicroBrowserSDKController;
class COSALActiveScheduler;
class COpenFileRegistry;
class CPlanningHandler;
class CPNDFeatures;
class CPoiCategories;
class CPXRuzevuManager;
class CResourceHandler;
class CRoute;
class CRouteBuilder;
class CRouteFinder;
class CRouteRePlanner;
class CRouteStream;
class CSoundManager;
class CStreamedRouteBuilderDelegate;
class CVoiceManager;
class IGpsPosition;
class IResourceHandler;
class MTestScriptEngine;
class TLanguageHandler;
class Tdes;
namespace Audio {
class IAudioPreferences;
class ISoundPromptPlayer;
class ISoundPromptRecorder;
}

// Both methods are pure virtual, so an implementer has to supply the two of them before it can be
// instantiated.
class IUIObserver {
public:
    virtual void OnDeviceEvent(int32_t aCode, int32_t aValue) = 0;
    virtual void SetLockMode(int32_t aMode) = 0;
protected:
    // Protected and not virtual: code holding an IUIObserver pointer cannot delete the object
    // through it, and the destructor takes no slot of its own.
    ~IUIObserver() = default;
};

// The number after each method is its slot. A method inserted in the middle moves all later ones:
// one placed before GetRoute would push it from 3 to 4, and callers built against the old order
// would reach the wrong function. A new method belongs after the last slot.
class IGameEnvironment {
public:
    virtual bool IsMapCompatible() = 0;                          // 0
    virtual IGpsPosition* GetGpsPosition() = 0;                  // 1
    virtual CMapPatchStore* GetMapCorrections() = 0;             // 2
    virtual CRoute* GetRoute() = 0;                              // 3
    virtual bool HasMap() = 0;                                   // 4
    virtual CData* GetMapData() = 0;                             // 5
    virtual TLanguageHandler* GetLanguageHandler() = 0;          // 6
    virtual int32_t GetSoundId(int32_t aIndex) = 0;              // 7
    virtual IResourceHandler* GetResourceHandler() = 0;          // 8
    virtual CGameSettings* GetSettings() = 0;                    // 9
    virtual void InvalidateCurrentGadget() = 0;                  // 10
    virtual bool HasRoute() = 0;                                 // 11
    virtual bool HasRouteWithInstructions() = 0;                 // 12
    virtual CRouteBuilder* GetRouteBuilder() = 0;                // 13
    virtual void InvalidateMapViews() = 0;                       // 14
    // Both rectangles are references, so a real TRect has to be passed for each, even when its
    // flag is 0.
    virtual void ScanPoiSets(const TRect& aArea, int32_t aUseArea, const TRect& aCentre,
                             int32_t aUseRadius) = 0;            // 15
    virtual CRouteFinder* GetRouteFinder() = 0;                  // 16
    virtual CInstructions* GetInstructions() = 0;                // 17
    virtual CAvoid* GetAvoidList() = 0;                          // 18
    virtual CPoiCategories* GetPoiCategories() = 0;              // 19
    // Gives a pointer to writable numbers, so a caller can change them in place. The type carries
    // no length.
    virtual int32_t* GetMapTimeProfile() = 0;                    // 20
    virtual CRouteStream* GetRouteStream() = 0;                  // 21
    virtual CStreamedRouteBuilderDelegate* GetRouteBuilderDelegate() = 0;  // 22
    virtual void ShowFlashMessage(const Tdes& aText, int32_t aDuration, int32_t aImage,
                                  int32_t aKind) = 0;            // 23
    virtual void StartUp() = 0;                                  // 24
    virtual void RefreshLayout() = 0;                            // 25
    virtual COSALActiveScheduler* GetScheduler() = 0;            // 26
    virtual CMicroBrowserSDKController* GetMicroBrowserController() = 0;  // 27
    virtual bool IsBusy() = 0;                                   // 28
    virtual void ResetOptionsForScript() = 0;                    // 29
    virtual void ReportPlannerStatistics(MTestScriptEngine* aEngine, int32_t aFlag) = 0;  // 30
    virtual void DescribeForScript(CInfoForScript* aWriter, int32_t aSection) = 0;  // 31
    // Keeps slot 32 occupied; without it GetSoundRecorder and the methods after it would each move
    // down by one.
    virtual int32_t Reserved32() = 0;                            // 32: always 0
    virtual Audio::ISoundPromptRecorder* GetSoundRecorder() = 0; // 33
    virtual void SaveMapSettings(int32_t aReport) = 0;           // 34
    virtual void LoadMapSettings(int32_t aReport) = 0;           // 35
    virtual bool IsBusyForSuspend() = 0;                         // 36
    virtual bool IsInZoneCountry(const TPoint& aPoint, int32_t aCache) = 0;  // 37
    virtual bool IsServiceZoneCountry() = 0;                     // 38
    // Returned by reference, so there is no null to test for. Copy the text if it must outlast a
    // later change.
    virtual const Tdes& GetZoneCountry() = 0;                    // 39
    virtual bool IsFollowingRoute() = 0;                         // 40
    virtual CGameUtils* GetGameUtils() = 0;                      // 41
    // An int32_t where most of the yes-or-no queries here give bool, so an override has to use the
    // same type to match.
    virtual int32_t IsDisplayOn() = 0;                           // 42
protected:
    // As with IUIObserver, holders of this view cannot delete the environment through it.
    ~IGameEnvironment() = default;
};

// The virtual base lets a class that also reaches CBase virtually by another path keep a single
// CBase part. In return, static_cast cannot go from CBase down to this view; that takes
// dynamic_cast.
class IGameEnvironmentTrafficBridge : public virtual CBase {
public:
    // Several methods, this one among them, are declared with the same signature in
    // IGameEnvironment. A class deriving from both overrides the pair with one function, so a
    // signature changed in one view has to change in the other. Their slots differ, though:
    // GetSettings is 9 there and 7 here. Move between the views with a proper C++ conversion,
    // never by reinterpreting the pointer.
    virtual void ShowFlashMessage(const Tdes& aText, int32_t aDuration, int32_t aImage,
                                  int32_t aKind) = 0;            // 0
    virtual CPNDFeatures* GetFeatures() = 0;                     // 1
    virtual CHardwareMonitor* GetHardwareMonitor() = 0;          // 2
    virtual CConnectionStatusEvaluator* GetConnectionStatusEvaluator() = 0;  // 3
    virtual TLanguageHandler* GetLanguageHandler() = 0;          // 4
    // This and the next method hold slots 5 and 6, which keeps GetSettings at 7.
    virtual int32_t Reserved5() = 0;                             // 5: 0
    virtual int32_t Reserved6() = 0;                             // 6: 0
    virtual CGameSettings* GetSettings() = 0;                    // 7
    virtual CRouteBuilder* GetRouteBuilder() = 0;                // 8
    virtual CGpsTracker* GetGpsTracker() = 0;                    // 9
    virtual CPlanningHandler* GetPlanningHandler() = 0;          // 10
    virtual bool HasRouteWithInstructions() = 0;                 // 11
    virtual CPXRuzevuManager* GetServicesIdentity() = 0;         // 12
    virtual CRoute* GetRoute() = 0;                              // 13
    virtual CInternetConnectionManager* GetInternetConnectionManager() = 0;  // 14
    virtual CData* GetMapData() = 0;                             // 15
    // Untyped, so the compiler cannot check its use: a caller has to cast it back to exactly the
    // type the implementer returned.
    virtual void* GetMapMemoryManager() = 0;                     // 16
    virtual CVoiceManager* GetVoiceManager() = 0;                // 17
    virtual CSoundManager* GetSoundManager() = 0;                // 18
    virtual CAvoid* GetAvoidList() = 0;                          // 19
    virtual bool HasLocationTracker() = 0;                       // 20
    virtual CLocationTracker* GetLocationTracker() = 0;          // 21
    // Gives the concrete CResourceHandler, whereas GetResourceHandler in IGameEnvironment gives
    // the IResourceHandler interface.
    virtual CResourceHandler* GetMainResourceHandler() = 0;      // 22
    virtual void ScheduleSettingsSave(int32_t aMinutes) = 0;     // 23
    virtual COpenFileRegistry* GetOpenFileRegistry() = 0;        // 24
    virtual int32_t AdjustTextId(int32_t aId) = 0;               // 25
    virtual CRouteRePlanner* GetRouteRePlanner() = 0;            // 26
    virtual bool HasRoute() = 0;                                 // 27
    virtual CGadgetControllerInterface* GetGadgetController() = 0;  // 28
    // Holds slot 29, so GetConnectionServiceRegistry stays at 30.
    virtual void* Reserved29() = 0;                              // 29
    virtual CConnectionServiceRegistry* GetConnectionServiceRegistry() = 0;  // 30
    virtual CConnectionControlManager* GetConnectionControlManager() = 0;    // 31
    virtual Audio::IAudioPreferences* GetAudioPreferences() = 0; // 32
    virtual Audio::ISoundPromptPlayer* GetSoundPlayer() = 0;     // 33
    virtual CAmbroskServicesManager* GetServicesManager() = 0;   // 34
    // The last slot of this view; an added method goes after it, as 36.
    virtual void ShowUsbOverlay() = 0;                           // 35
};

// The one environment: null before its constructor stored it and after its
// destructor cleared it.
CGameEnvironment* GetGameEnvironment();

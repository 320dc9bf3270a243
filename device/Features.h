// The 265 device features: one 32-bit value each, saying which functions
// this unit offers. The values follow the model (ModelRules.cpp), can be
// overridden by name in section [Features] of the debug settings, and some
// add a condition that is evaluated whenever they are asked.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"
#include "foundation/text/Tdes.h"

class CString;
class CPDDevice;

constexpr int32_t KFeatureCount = 265;
constexpr int32_t KFeatureNamePrefixLength = 9;  // "-KFeature"

// The routing capabilities the route planner asks for.
class IRoutingFeatures {
public:
    virtual int32_t IsZephRoutingOn() = 0;  // feature 220, or else 219
    virtual int32_t IsNolvexOn() = 0;       // feature 220
    virtual int32_t IsZephRoutingOn2() = 0;  // the same as IsZephRoutingOn
    virtual ~IRoutingFeatures() = default;
};

class CFeatureObserver {
public:
    virtual ~CFeatureObserver() = default;
    virtual void OnFeatureChanged(int32_t aFeature, int32_t aValue) = 0;
};

class CFeatureSubject {
public:
    virtual ~CFeatureSubject() = default;
    virtual void NotifyOne(CFeatureObserver* aObserver, int32_t aFeature, int32_t aValue) = 0;

    // 1 when added, 0 when it was there (or memory ran out).
    int32_t Attach(CFeatureObserver* aObserver);
    void Detach(CFeatureObserver* aObserver);  // its first occurrence
    void NotifyAll(int32_t aFeature, int32_t aValue);
    int32_t ObserverCount() const { return iObservers.Count(); }

private:
    CSimpleArray<CFeatureObserver*> iObservers{16};  // not owned
};

// The online services a feature condition asks about.
enum class EFeatureService {
    ERegistryClass1,      // the registry's service of class 1 with the given number
    ERegistryNumber,      // the registry's service with the given number
    EMessageNotification,
    EPushChannel,
    ETraffic,             // the traffic service object's record
    EWeather,
    ESatelliteAssistance,
    EFriends,
    ESafetyCameras,
    ERoadConditions,
};

// What the run-time conditions of the features read of the environment.
class MFeatureEnvironment {
public:
    virtual ~MFeatureEnvironment() = default;
    // The services' availability checker's answer for the service object
    // with aNumber (4 = usable); 0 when the object does not exist.
    virtual int32_t ServiceAvailability(EFeatureService aService, int32_t aNumber) = 0;
    virtual int32_t SafetyCamerasDynamicAvailable() = 0;
    virtual int32_t SafetyCamerasStaticAnswer() = 0;
    virtual int32_t TrafficServiceAvailable() = 0;
    virtual int32_t ServicesManagerWord126() = 0;
    virtual int32_t IsTripRecorderRecording() = 0;  // 0 without a tracker or recorder
    virtual int32_t IsExternalGprsOpen() = 0;       // hardware monitor
    virtual int32_t IsTmcReceiverAttached() = 0;    // hardware monitor; 0 without one
    virtual int32_t ConnectionStatusState() = 0;    // -1 without the evaluator
    virtual void CurrentLanguageCode(Tdes& aOut) = 0;
    virtual int32_t IsIpodConnected() = 0;
    virtual int32_t MapTakesCorrections() = 0;      // a map is open and takes them
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    virtual int32_t IsPhoneConnectedWith(int32_t aFeature) = 0;  // 66 hands-free, 68 dial-up
    virtual int32_t IsMapOpen() = 0;
    virtual int32_t IsChinaMap() = 0;               // the open map
    virtual int32_t FleetMode() = 0;
    virtual int32_t IsExternalRendererActive() = 0;
    virtual int32_t HasRouteSpeedData() = 0;
    // The open map's historical speed data: kind 1's format level (0 when
    // absent); whether kind 2 is there with its companion table.
    virtual int32_t SpeedDataKind1Level() = 0;
    virtual int32_t HasSpeedDataKind2WithCompanion() = 0;
    // Three-letter codes; empty when unknown.
    virtual void CurrentCountryCode(Tdes& aOut) = 0;
    virtual void DangerZoneCountry(Tdes& aOut) = 0;
};

class CPNDFeatures : public CBase, public IRoutingFeatures, public CFeatureSubject {
public:
    // All values 0, then the model rules.
    CPNDFeatures();

    // Keeps the environment, clears every value and reloads.
    void Init(MFeatureEnvironment* aEnvironment);
    // The model rules, then the [Features] overrides. Values the rules do
    // not assign (65, 252) keep what they had.
    void Reload();

    // The stored value, or the answer of the feature's run-time condition
    // (0 or 1) when it has one and the value is not 0. Numbers outside
    // 0..264 answer 0.
    int32_t IsEnabled(int32_t aFeature);
    int32_t Value(int32_t aFeature) const;  // stored value, no condition
    // Stores the value and tells every observer, also when it is unchanged.
    void SetFeature(int32_t aFeature, int32_t aValue);

    // The name without the "-KFeature" prefix; empty outside 0..264.
    static Tptr FeatureName(int32_t aFeature);
    // The name as the table holds it (with the prefix where it has one).
    static Tptr TableName(int32_t aFeature);
    // Appends, comma-separated, the plain names (never one starting with
    // "-") of the features that are on (aDisabled 0) or off (aDisabled 1),
    // with the online features computed for probe argument aProbe.
    void ListFeatures(CString& aOut, int32_t aProbe, int32_t aDisabled);

    // The model rules (ModelRules.cpp).
    void ComputeForModel();
    void ComputeOnlineFeatures(int32_t aProbe);

    // IRoutingFeatures
    int32_t IsZephRoutingOn() override;
    int32_t IsNolvexOn() override;
    int32_t IsZephRoutingOn2() override { return IsZephRoutingOn(); }
    // CFeatureSubject
    void NotifyOne(CFeatureObserver* aObserver, int32_t aFeature, int32_t aValue) override;

private:
    void ApplyOverrides();
    int32_t Condition(int32_t aFeature);
    int32_t Usable(EFeatureService aService, int32_t aNumber);

    int32_t iValues[KFeatureCount] = {};
    MFeatureEnvironment* iEnvironment = nullptr;
};

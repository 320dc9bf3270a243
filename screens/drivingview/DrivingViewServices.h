// What the driving view reads of three services that live outside it: the
// traffic manager (incidents on the route and their delays), the tracker's
// point-of-interest warner (safety cameras, danger zones and other warned
// places) and the safety-camera service (camera reports and the camera
// store). Each is reached through a narrow interface of its own; the
// component that owns the service names it with SetDrivingViewServices.
// While none is named the view behaves as with the services switched off:
// no traffic bar, no warning, no report to hand on.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"

class CSprite;

// The traffic manager as the driving view reads it.
class MDrivingViewTraffic {
public:
    virtual ~MDrivingViewTraffic() = default;
    // The manager runs and holds a data connection that may carry traffic
    // (a primary one, or a secondary one that is not a phone's Bluetooth
    // link); the identity of that connection (compared only).
    virtual int32_t IsActive() = 0;
    virtual const void* Connection() = 0;
    virtual int32_t IsSourceFlagSet() = 0;
    virtual int32_t HasData() = 0;
    virtual int32_t IsReceiving() = 0;
    // The delay of the route ahead in minutes, in two parts: 1 when known.
    virtual int32_t GetRouteDelay(int32_t& aFirst, int32_t& aSecond) = 0;
    // The numbers of the incidents on the route ahead of the vehicle, at
    // most aMax of them: their count.
    virtual int32_t ListIncidentsAhead(int32_t* aNumbers, int32_t aMax) = 0;
    virtual int32_t CountIncidentsAhead() = 0;
    // One incident: 1 when the number names one; its delay in hundredths of
    // a second and its distance ahead in metres.
    virtual int32_t IncidentByNumber(int32_t aNumber, int32_t& aDelay, int32_t& aDistance) = 0;
    virtual int32_t IncidentIcon(int32_t aNumber) = 0;           // frame of image set 194
    virtual int32_t IncidentSeverityClass(int32_t aNumber) = 0;  // 0..5
    // The manager's status icon stands in for the bar (a strategy query).
    virtual int32_t StrategyQuery3() = 0;
    // The state value that colours the bar: 0, 1 or 2.
    virtual int32_t StrategyQuery4() = 0;
};

// A safety camera as the warner warns of it.
struct TWarnedCamera {
    TPoint iPoint;
    int32_t iDistance = 0;  // metres ahead
    int32_t iPassed = 0;
    int32_t iSpeed = 0;     // km/h carried in the camera's flags, 0 none
    int32_t iForPanel = 0;  // marked for the warning panel
};

// Another point of interest the warner warns of.
struct TWarnedPoi {
    TPoint iPoint;
    int32_t iDistance = 0;
    int32_t iType = 0;
    int32_t iVariant = 0;
    int32_t iForPanel = 0;
};

// The tracker's point-of-interest warner as the driving view reads it.
class MDrivingViewWarner {
public:
    virtual ~MDrivingViewWarner() = default;
    virtual int32_t IsOn() = 0;
    virtual int32_t InZoneState() = 0;
    virtual int32_t InDangerZoneState() = 0;
    virtual int32_t ServiceState() = 0;
    // The current camera warning: 1 with one.
    virtual int32_t CurrentCamera(TWarnedCamera& aOut) = 0;
    // Its kind (0..12), -1 when the warner does not classify it.
    virtual int32_t ClassifyCamera(const TWarnedCamera& aCamera) = 0;
    virtual int32_t KindHasSpeedVariants(int32_t aKind) = 0;
    virtual int32_t IsSuppressed(const TWarnedCamera& aCamera) = 0;
    // Pictures: a kind's icon, the icon of a speed in the user's units, the
    // background drawn under an icon (the speed variants' or the plain one).
    virtual const CSprite* KindIcon(int32_t aKind) = 0;
    virtual const CSprite* SpeedIcon(int32_t aSpeed) = 0;
    virtual const CSprite* Background(int32_t aSpeedVariant) = 0;
    // The current warning of another point of interest: 1 with one.
    virtual int32_t CurrentPoi(TWarnedPoi& aOut) = 0;
    // A camera removed from the store is no longer warned of.
    virtual void ForgetPoint(const TPoint& aPoint) = 0;
};

// A report of a safety camera, as the camera service takes it.
struct TDrivingViewCameraReport {
    TPoint iPoint;
    int32_t iHeading = 0;  // hundredths of a degree
    int32_t iSpeed = 0;    // km/h
    int32_t iKind = 0;
};

// The safety-camera service and its camera store.
class MDrivingViewCameras {
public:
    virtual ~MDrivingViewCameras() = default;
    virtual int32_t IsReceiving() = 0;
    // The service's current state record: its point ((0, 0) without a
    // usable position) and the report it would make there.
    virtual TPoint StatePoint() = 0;
    virtual void FillReport(TDrivingViewCameraReport& aOut) = 0;
    // A warning of a camera of this kind is on screen.
    virtual void NotifyWarning(int32_t aKind) = 0;
    // Hands a report to the service (sent when it connects next).
    virtual void SubmitReport(const TDrivingViewCameraReport& aReport) = 0;
    // The device's own camera store.
    virtual void AddToStore(const TDrivingViewCameraReport& aReport) = 0;
    virtual void RemoveFromStore(const TPoint& aPoint) = 0;
};

struct TDrivingViewServices {
    MDrivingViewTraffic* iTraffic = nullptr;
    MDrivingViewWarner* iWarner = nullptr;
    MDrivingViewCameras* iCameras = nullptr;
};

// The services of every driving view (borrowed; none at the start).
void SetDrivingViewServices(const TDrivingViewServices& aServices);
const TDrivingViewServices& DrivingViewServices();
// Names the running navigator's warner (the position tracker's) and camera
// service (the online services' camera manager) to the driving view; the
// traffic manager is named by the traffic screens. Each is looked up in the
// environment on every call, so that a missing one reads as switched off.
void InstallDrivingViewServices();

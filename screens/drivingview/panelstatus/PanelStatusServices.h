// What the panel status screen reads of the online services it summarises:
// the weather service, the fuel-price service, the safety-camera service,
// the traffic manager and the data connection with its prerequisites. Each
// subsystem names its manager here when it is built (SetPanelStatusServices);
// a service without a manager gets no section, and without a connection the
// services are not usable at all.
//
// The two searches behind the sections run on the active-object scheduler
// over the map's points of interest: the cheapest fuel station along the
// route (in the preferred fuel category, by price) and the safety cameras
// along the route.
#pragma once
#include <cstdint>

#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Active.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "poi/PoiDataSource.h"
#include "screens/destination/poi/PoiFinders.h"
#include "services/clients/FuelPriceManager.h"

class CGameEnvironment;
class CRoute;
struct TWeatherResult;

// The weather at a place as the weather service gives it.
struct TWeatherRecord {
    static constexpr int32_t KUnknown = -999;
    static constexpr int32_t KDescribed = 0x104000;  // flag bits: the result has a description
    int32_t iValid = 0;
    int32_t iFlags = 0;
    int32_t iCondition = 0;  // the service's condition code
    int32_t iMinimum = KUnknown, iMaximum = KUnknown;  // degrees Celsius
    Tbuf<128> iDescription;
    int32_t iDetail = 0;     // a detailed forecast is present
    // The whole forecast the record came from, which the weather screens
    // show (kept by the service; null without one).
    const TWeatherResult* iResult = nullptr;
    void Reset() { *this = TWeatherRecord(); }
};

class MWeatherManager {
public:
    virtual ~MWeatherManager() = default;
    // The service is on the device at all (a section is given only then).
    virtual int32_t IsPresent() { return 1; }
    virtual int32_t IsAvailable() = 0;
    // Requests made before the service is ready are held back by the screen.
    virtual int32_t IsReady() = 0;
    // 1 started, 2 running, 3 a cached result is valid, anything else failed.
    virtual int32_t RequestWeather(const TLocation& aPlace) = 0;
    // 3 copied into aOut, 1 or 2 still running, anything else nothing.
    virtual int32_t GetResult(TWeatherRecord& aOut) = 0;
};

class MFuelPriceManager {
public:
    virtual ~MFuelPriceManager() = default;
    virtual int32_t IsPresent() { return 1; }
    virtual int32_t IsAvailable() = 0;
    // Prices of a fuel product (the fuel type of a category's prices)
    // around a point (aAround set, area kind 0) or in a rectangle (area kind
    // 1): 1 request started, 2 one already runs, 3 cached prices valid, 4 no
    // stations, 5 failed. The receiver hears when the prices are in.
    virtual int32_t RequestPrices(const TPoint* aAround, const TRect* aArea, int32_t aProduct,
                                  CFuelPriceManagerCallbackReceiver* aReceiver) = 0;
};

// Told when the safety-camera service's cameras change.
class CCameraEventObserver {
public:
    virtual ~CCameraEventObserver() = default;
    virtual void OnCamerasUpdated() = 0;
    virtual void OnCameraStateChanged() = 0;
};

class MSafetyCameraService {
public:
    virtual ~MSafetyCameraService() = default;
    virtual int32_t IsPresent() { return 1; }
    virtual int32_t IsEnabled() = 0;
    virtual int32_t IsAvailable() = 0;
    virtual int32_t SupportsRouteCameras() = 0;
    // Asks the service again for the cameras within aMetres along the route.
    virtual void RequestRouteCameras(const CRoute& aRoute, int32_t aMetres) = 0;
    // Mobile cameras the service reports along the route.
    virtual int32_t MobileCamerasAlongRoute() = 0;
    virtual void AddObserver(CCameraEventObserver* aObserver) = 0;
    virtual void RemoveObserver(CCameraEventObserver* aObserver) = 0;
};

class MPanelTrafficManager {
public:
    virtual ~MPanelTrafficManager() = default;
    virtual int32_t IsAvailable() = 0;
    // The status query: non-zero while traffic information is offered.
    virtual int32_t Status() = 0;
    virtual int32_t IsReceiving() = 0;
    virtual int32_t IsProviderDataOld() = 0;
    // Traffic delay and historic delay on the route, whole minutes.
    virtual void GetRouteDelay(int32_t& aTraffic, int32_t& aHistoric) = 0;
    virtual int32_t CountIncidentsAhead() = 0;
};

class MServiceConnection {
public:
    virtual ~MServiceConnection() = default;
    // A data connection is set up on the device at all.
    virtual int32_t IsPresent() { return 1; }
    // The modem: 0 none, 1 to 3; its link state (0 down).
    virtual int32_t ModemState() = 0;
    virtual int32_t LinkState() = 0;
    // The connection status 0 to 5 (5: no data connection set up).
    virtual int32_t ConnectionStatus() = 0;
    // The connection prerequisites: present, their state (2 failed), the
    // service state (5) and whether a usable connection may still come.
    virtual int32_t HasPrerequisites() = 0;
    virtual int32_t PrerequisitesState() = 0;
    virtual int32_t PrerequisitesServiceState() = 0;
    virtual int32_t HasCandidateConnection() = 0;
};

struct TPanelStatusServices {
    MWeatherManager* iWeather = nullptr;
    MFuelPriceManager* iFuelPrices = nullptr;
    MSafetyCameraService* iCameras = nullptr;
    MPanelTrafficManager* iTraffic = nullptr;
    MServiceConnection* iConnection = nullptr;
};
void SetPanelStatusServices(const TPanelStatusServices& aServices);
const TPanelStatusServices& PanelStatusServices();
// Names the running navigator's weather, fuel-price and camera services and
// its data connection (the online services' own, looked up on every call:
// absent ones read as not present); the traffic manager is named by the
// traffic screens.
void InstallPanelStatusServices();
// The services named, those not on the device (IsPresent 0) left out: what
// the screen reads.
TPanelStatusServices PresentPanelServices();

// ---- the searches ----------------------------------------------------------------------------------

// The cheapest station found.
struct TCheapestStation {
    int32_t iPrice = 0;       // hundredths
    int32_t iDistance = 0;    // metres along the route with the detour
    int32_t iOffRoute = 0;    // metres from the route
    TPoint iPoint;
    Tbuf<256> iName;          // "name>...>phone"
};

class MCheapestFuelObserver {
public:
    virtual ~MCheapestFuelObserver() = default;
    // aStation null: nothing found.
    virtual void OnCheapestFuelFound(const TCheapestStation* aStation) = 0;
};

// Looks for the cheapest station of a fuel category along the route (or
// around the position without one), a slice per scheduler pass: the
// point-of-interest screens' finder over a holder of its own, its answer
// handed on as a station (none when no station has a price).
struct TPanelFuelHolder {
    explicit TPanelFuelHolder(CGameEnvironment& aEnvironment) : iHolder(&aEnvironment) {}
    destpoi::CEngine_POI iHolder;
};
class CCheapestFuelFinderPanel : private TPanelFuelHolder, public destpoi::CCheapestFuelFinder {
public:
    CCheapestFuelFinderPanel(CGameEnvironment& aEnvironment, MCheapestFuelObserver& aObserver);
    Tptr Name() const override { return Tptr("CCheapestFuelFinder"); }
    // The search over the data source (owned; its centre, radius and route
    // context set) starts on the next pass.
    void StartSearch(CPOIDataSource* aSource, const TPoint& aCentre);
    CPOIDataSource* Source() const { return iHolder.Source(); }
    void OnCheapestFound(const destpoi::TCheapestFuelRecord& aRecord, const CPOIDataSource::TPOIData* aPoi) override;

private:
    MCheapestFuelObserver& iObserver;
};

// Counts the safety cameras along the route: every camera point of the map
// along it from its start (no fix needed), and the mobile cameras the
// camera service reports along it. (The point-of-interest screens' camera
// finder lists something else: the nearest service cameras ahead of the
// vehicle, which needs a fix.)
class CRouteCameraCounter : public COSALActive, public MPoiSearchObserver {
public:
    explicit CRouteCameraCounter(CGameEnvironment& aEnvironment);
    ~CRouteCameraCounter() override;
    Tptr Name() const override { return Tptr("CRouteCameraCounter"); }
    void Start();
    void DoCancel() override;
    void RunL() override;
    void OnPoiSearchDone(int32_t) override {}
    int32_t IsFinished() const { return iFinished; }
    int32_t HasFailed() const { return iFailed; }
    int32_t FixedCount() const { return iFixed; }
    int32_t MobileCount() const { return iMobile; }

private:
    // The next camera category, -1 after the last.
    int32_t NextCategory();
    CGameEnvironment& iEnvironment;
    CPOIDataSource* iSource = nullptr;
    int32_t iCategory = -1;
    int32_t iFinished = 0, iFailed = 0;
    int32_t iFixed = 0, iMobile = 0;
};

// The online services' clients as the menu and the point-of-interest screens
// ask them: the weather client behind the menu's weather commands, the
// fuel-price client behind the fuel-price menu's download, and the service
// identity's rule for numbers dialled in international form. Each reads the
// environment's online services when asked, so that a device without them
// (no key, no link, the feature off) answers as one without the client.
#pragma once
#include <cstdint>

#include "screens/destination/poi/PoiScreenServices.h"
#include "screens/mainmenu/MainMenuPeripherals.h"
#include "screens/mainmenu/MenuWeather.h"
#include "services/cameras/CameraManager.h"
#include "services/clients/FuelPriceManager.h"
#include "services/clients/WeatherManager.h"

class CGameEnvironment;

// The weather client of the environment's online services.
class CMenuWeatherClient final : public MMenuWeather {
public:
    explicit CMenuWeatherClient(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}

    int32_t RequestWeather(const TLocation& aPlace) override;
    int32_t GetResult(TMenuWeatherResult& aOut) override;
    int32_t RequestState() override { return iState; }
    COSALActive* ActiveRequest() override;
    int32_t IsPresent() override { return Client() ? 1 : 0; }

    // The whole result the menu's part came from (the weather screens show it).
    const TWeatherResult& FullResult() const { return iResult; }

private:
    CWeatherManager* Client() const;

    CGameEnvironment* iEnvironment;
    TWeatherLocation iAsked;
    TWeatherResult iResult;
    int32_t iState = 0;
};

// The fuel-price client of the environment's online services, for the
// fuel-price menu's download.
class CMenuFuelPriceClient final : public destpoi::IFuelPriceService {
public:
    explicit CMenuFuelPriceClient(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    ~CMenuFuelPriceClient() override;

    int32_t ServiceStatus() override;
    int32_t ConnectionType() override;
    int32_t RequestUpdate(const TPoint& aPoint, int32_t aFuelType, int32_t aKind) override;
    COSALActive* Request() override;
    // Collects the answer once the client has it (the menu asks each frame).
    int32_t RequestState() override;
    void Result(int32_t& aState, int32_t& aError, int32_t& aSuccess) override;

private:
    CFuelPriceManager* Client() const;

    CGameEnvironment* iEnvironment;
    int32_t iState = 0;  // 0 nothing asked or running, else EStateDone or EStateFailed
    int32_t iError = 0;
    int32_t iSuccess = 0;
    bool iRunning = false;  // a request of ours runs in the client
    bool iAsked = false;    // one was asked since the start
};

// Installs the fuel-price client and the international-number rule for the
// point-of-interest screens on the environment (once; a service a test has
// installed itself stays). Uninstall takes back only what this installed
// for aEnvironment.
void InstallPoiScreenClients(CGameEnvironment* aEnvironment);
void UninstallPoiScreenClients(CGameEnvironment* aEnvironment);

// The safety-camera manager of the environment's online services: the
// vehicle's place, speed and heading for a new report, the region check,
// and the report handed over to be sent.
class CMenuCameraClient final : public MMenuCameraManager {
public:
    explicit CMenuCameraClient(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}

    void CurrentCamera(TCurrentCamera& aOut) override;
    int32_t RegionCheck(Tdes& aReason) override;
    void Submit(const TMenuCameraReport& aReport) override;
    int32_t ConnectionType() override;
    void RequestUpdate() override;
    int32_t IsPresent() const { return Manager() ? 1 : 0; }
    CCameraManager* Manager() const;

private:
    CGameEnvironment* iEnvironment;
};

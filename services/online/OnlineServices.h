// The online components the connection registry starts with the device:
// the prerequisites (always), the push channel (device feature 10), the
// message notifications (feature 9), the weather client (feature 13), the
// fuel-price client (always), the back-end services manager (always), the
// client parameters (feature 22) and the session keeper (features 22 and
// 23). Starting them offers the registry's links to every one.
#pragma once
#include <cstdint>

#include "services/connection/ConnectionObserver.h"

class CAmbroskServicesManager;
class CCameraManager;
class CClientParameterManager;
class CDravikManager;
class CFuelPriceManager;
class CPreRequisitesManager;
class CPushChannelManager;
class CSMSMessageNotificationManager;
class CWeatherManager;
class MServicesHost;

class COnlineServices : public CConnectionServiceRegistry {
public:
    static constexpr int32_t KFeatureMessages = 9;
    static constexpr int32_t KFeaturePush = 10;
    static constexpr int32_t KFeatureWeather = 13;
    static constexpr int32_t KFeatureBackEnd = 22;
    static constexpr int32_t KFeatureBackEndTraffic = 23;

    explicit COnlineServices(MServicesHost& aHost) : iHost(aHost) {}
    ~COnlineServices() override;

    // Makes and starts the components, then offers the links. Without
    // memory for the back end or the prerequisites nothing is started.
    void Start();
    void Stop();
    bool IsStarted() const { return iStarted; }

    CPreRequisitesManager* Prerequisites() const { return iPrerequisites; }
    CPushChannelManager* PushChannel() const { return iPush; }
    CSMSMessageNotificationManager* Messages() const { return iMessages; }
    CWeatherManager* Weather() const { return iWeather; }
    CFuelPriceManager* FuelPrices() const { return iFuel; }
    CCameraManager* Cameras() const { return iCameras; }
    CAmbroskServicesManager* BackEnd() const { return iBackEnd; }
    CClientParameterManager* ClientParameters() const { return iClientParameters; }
    CDravikManager* SessionKeeper() const { return iSessionKeeper; }

private:
    MServicesHost& iHost;
    bool iStarted = false;
    CAmbroskServicesManager* iBackEnd = nullptr;
    CPreRequisitesManager* iPrerequisites = nullptr;
    CPushChannelManager* iPush = nullptr;
    CSMSMessageNotificationManager* iMessages = nullptr;
    CWeatherManager* iWeather = nullptr;
    CFuelPriceManager* iFuel = nullptr;
    CCameraManager* iCameras = nullptr;
    CClientParameterManager* iClientParameters = nullptr;
    CDravikManager* iSessionKeeper = nullptr;
};

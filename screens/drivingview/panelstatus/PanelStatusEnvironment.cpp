// The panel status screen's services in the running navigator: the online
// services' weather, fuel-price and safety-camera clients and the data
// connection they share (the desktop's network as the internal modem, the
// connection prerequisites: directory and log-on). Each adapter looks the
// environment up on every call; a client that is not there (no service
// key, the unit kept offline, the feature off) reads as not present, and
// its section is left out.
#include "screens/drivingview/panelstatus/PanelStatusServices.h"

#include <algorithm>

#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "routing/route/Route.h"
#include "services/cameras/CameraManager.h"
#include "services/clients/WeatherManager.h"
#include "services/online/OnlineServices.h"

namespace {

constexpr int32_t KFeatureWeather = 13;
constexpr int32_t KFeatureDynamicCameras = 16;
constexpr int32_t KFeatureStaticCameras = 18;
constexpr int32_t KFeatureFuelPrices = 19;
// The connection status of a modem registered (3) and of no data
// connection set up (5); the desktop's network stands for the internal
// modem (modem state 3) with its link up (link state 2).
constexpr int32_t KStatusRegistered = 3, KStatusNotSetUp = 5;
constexpr int32_t KModemInternal = 3, KLinkUp = 2;
// The prerequisites as the screen reads them: failed (2), met (5).
constexpr int32_t KPrerequisitesFailed = 2, KPrerequisitesMet = 5;

CGameEnvironment* Environment() { return GetGameEnvironment(); }

CEnvironmentOnline* Online() {
    CGameEnvironment* environment = Environment();
    return environment ? environment->Online() : nullptr;
}

COnlineServices* Services() { return CEnvironmentOnline::RunningServices(); }

int32_t FeatureOn(int32_t aFeature) {
    CGameEnvironment* environment = Environment();
    return environment && environment->Features().IsEnabled(aFeature) ? 1 : 0;
}

class CEnvironmentWeather final : public MWeatherManager {
public:
    int32_t IsPresent() override { return Client() ? 1 : 0; }
    // Usable once the directory names the service and its link is open.
    int32_t IsAvailable() override { return FeatureOn(KFeatureWeather); }
    int32_t IsReady() override { return Client() && Client()->ActiveRequest() ? 1 : 0; }
    int32_t RequestWeather(const TLocation& aPlace) override {
        CWeatherManager* weather = Client();
        if (!weather) return CWeatherManager::EFailed;
        iAsked = TWeatherLocation();
        iAsked.iPoint = aPlace.iEntered != TPoint() ? aPlace.iEntered : aPlace.iPoint;
        iAsked.iTitle.Copy(aPlace.iTitle);
        iAsked.iKind = aPlace.iKind;
        iAsked.iSubKind = aPlace.IsSizedCity() ? 1 : 0;
        // The client's answers are the screen's: sent, running, kept, no
        // connection, failed.
        return weather->RequestWeather(iAsked);
    }
    int32_t GetResult(TWeatherRecord& aOut) override {
        CWeatherManager* weather = Client();
        CEnvironmentOnline* online = Online();
        if (!weather || !online) return CWeatherManager::ENothing;
        if (weather->IsRunning()) return CWeatherManager::EStillRunning;
        TWeatherResult result;
        if (weather->GetResult(result) != CWeatherManager::ECopied || result.iDayCount < 1) return CWeatherManager::ENothing;
        // The client also answers the environment's own question for the
        // current position: a result for another place is not this one's.
        const int64_t dx = int64_t(result.iPoint.x) - iAsked.iPoint.x, dy = int64_t(result.iPoint.y) - iAsked.iPoint.y;
        if (dx * dx + dy * dy > CWeatherManager::KNearSquared) return CWeatherManager::ENothing;
        iResult = result;
        const TWeatherDay& day = iResult.iDays[0];
        aOut.Reset();
        aOut.iValid = 1;
        WeatherLongText(aOut.iDescription, day, *online);
        if (aOut.iDescription.Length() > 0) aOut.iFlags = TWeatherRecord::KDescribed;
        // The condition is the text the day is described by: its rain or
        // snow where it has any, else its sky.
        aOut.iCondition = day.iPrecipitationText >= 0 ? day.iPrecipitationText : day.iSkyText;
        if (day.iTemperature != TWeatherRecord::KUnknown && day.iSecondTemperature != TWeatherRecord::KUnknown) {
            aOut.iMinimum = std::min(day.iTemperature, day.iSecondTemperature);
            aOut.iMaximum = std::max(day.iTemperature, day.iSecondTemperature);
        }
        aOut.iResult = &iResult;
        return CWeatherManager::ECopied;
    }

private:
    static CWeatherManager* Client() {
        COnlineServices* services = Services();
        return services ? services->Weather() : nullptr;
    }
    TWeatherLocation iAsked;
    TWeatherResult iResult;
};

class CEnvironmentFuelPrices final : public MFuelPriceManager {
public:
    int32_t IsPresent() override { return Client() ? 1 : 0; }
    int32_t IsAvailable() override { return FeatureOn(KFeatureFuelPrices); }
    int32_t RequestPrices(const TPoint* aAround, const TRect* aArea, int32_t aProduct,
                          CFuelPriceManagerCallbackReceiver* aReceiver) override {
        CFuelPriceManager* fuel = Client();
        if (!fuel) return KFailed;
        // Asked quietly (a panel section, no error screen), unless the answer
        // still at hand covers the place.
        const int32_t answer =
            aAround ? fuel->RequestFuelPrices(*aAround, aProduct, CFuelPriceManager::EAround, true, aReceiver, false)
            : aArea ? fuel->RequestFuelPricesForArea(*aArea, aProduct, CFuelPriceManager::EAlongRoute, true,
                                                     aReceiver, false)
                    : int32_t(CFuelPriceManager::EInvalid);
        switch (answer) {
            case CFuelPriceManager::ESent: return 1;
            case CFuelPriceManager::ERunning: return 2;
            case CFuelPriceManager::EAnswered: return 3;
            default: return KFailed;
        }
    }

private:
    static constexpr int32_t KFailed = 5;
    static CFuelPriceManager* Client() {
        COnlineServices* services = Services();
        return services ? services->FuelPrices() : nullptr;
    }
};

// The camera service of this unit keeps the cameras it was given between
// runs; the mobile cameras along a route come over its own data channel,
// which the unit does not run: the section counts the map's cameras.
class CEnvironmentCameras final : public MSafetyCameraService {
public:
    int32_t IsPresent() override { return Client() ? 1 : 0; }
    int32_t IsEnabled() override {
        CGameEnvironment* environment = Environment();
        return environment &&
                       (environment->Features().Value(KFeatureStaticCameras) ||
                        environment->Features().Value(KFeatureDynamicCameras))
                   ? 1
                   : 0;
    }
    int32_t IsAvailable() override { return FeatureOn(KFeatureStaticCameras) || FeatureOn(KFeatureDynamicCameras); }
    int32_t SupportsRouteCameras() override { return 0; }
    void RequestRouteCameras(const CRoute&, int32_t) override {
        if (CCameraManager* cameras = Client()) cameras->RequestUpdate();
    }
    int32_t MobileCamerasAlongRoute() override { return 0; }
    void AddObserver(CCameraEventObserver* aObserver) override { iObserver = aObserver; }
    void RemoveObserver(CCameraEventObserver* aObserver) override {
        if (iObserver == aObserver) iObserver = nullptr;
    }

private:
    static CCameraManager* Client() {
        COnlineServices* services = Services();
        return services ? services->Cameras() : nullptr;
    }
    CCameraEventObserver* iObserver = nullptr;
};

class CEnvironmentConnection final : public MServiceConnection {
public:
    // The unit has the online layer's data link unless it is kept offline.
    int32_t IsPresent() override {
        CEnvironmentOnline* online = Online();
        return online && online->Connections() ? 1 : 0;
    }
    int32_t ModemState() override { return IsPresent() ? KModemInternal : 0; }
    int32_t LinkState() override {
        CEnvironmentOnline* online = Online();
        const int32_t state = online ? online->Connection().LinkState() : ELinkInvalid;
        return state == ELinkOpened || state == ELinkInactive ? KLinkUp : 0;
    }
    // Without the online components (no service key) no data connection is
    // set up; a link that failed leaves no usable modem.
    int32_t ConnectionStatus() override {
        if (!Services()) return KStatusNotSetUp;
        return LinkState() ? KStatusRegistered : 0;
    }
    int32_t HasPrerequisites() override { return Online() && Services() && Online()->HasPrerequisiteSteps() ? 1 : 0; }
    int32_t PrerequisitesState() override {
        return Online() && Services() && Online()->PrerequisiteStepFailed() ? KPrerequisitesFailed : 0;
    }
    // The screen waits while the prerequisites are being met.
    int32_t PrerequisitesServiceState() override {
        return Online() && Services() && Online()->EnsurePrerequisitesMet() ? KPrerequisitesMet : 0;
    }
    int32_t HasCandidateConnection() override {
        return Online() && Services() && Online()->HasCandidateConnection() ? 1 : 0;
    }
};

CEnvironmentWeather gWeather;
CEnvironmentFuelPrices gFuelPrices;
CEnvironmentCameras gCameras;
CEnvironmentConnection gConnection;

}  // namespace

void InstallPanelStatusServices() {
    TPanelStatusServices services = PanelStatusServices();
    services.iWeather = &gWeather;
    services.iFuelPrices = &gFuelPrices;
    services.iCameras = &gCameras;
    services.iConnection = &gConnection;
    SetPanelStatusServices(services);
}

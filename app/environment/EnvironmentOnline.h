// The online services as the environment runs them: the identity manager
// (made with the environment, initialised at start-up), the internet
// connection manager with its transfers (made at start-up unless the unit
// is kept offline), the desktop's network as the one data link, the online
// components on it (started once the settings are read, so that the kept
// service directory spares the first fetch), the weather of the current
// position, and the environment's answers to what the online layer asks.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/active/Base.h"
#include "services/clients/WeatherManager.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/transfer/InternetConnectionManager.h"

class CGameEnvironment;
class COnlineServices;

class CEnvironmentOnline : public CBase, public MServicesHost {
public:
    static constexpr int32_t KFeatureOffline = 28;
    static constexpr int32_t KErrorScreen = 125;
    static constexpr int32_t KErrorOverlayBit = 16;

    explicit CEnvironmentOnline(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}
    ~CEnvironmentOnline() override;

    // Initialises the identity and, unless the unit is kept offline, makes
    // the transfer pool and opens the desktop link on it.
    void StartUp();
    // Starts the online components on the link (after the settings are
    // read); nothing when the unit is kept offline or no service key is
    // provisioned (servicekey.txt in the user's data folder).
    void StartServices();
    COnlineServices* Services() { return iServices; }
    // The running navigator's online components once started; null without
    // them (no service key, the unit kept offline, no environment).
    static COnlineServices* RunningServices();
    CInternetConnectionManager* Connections() { return iConnections; }
    // The forecast of the current position, asked every 10 minutes while a
    // position is known (the weather client answers a near place within 30
    // minutes from what it kept): null until one came.
    const TWeatherResult* CurrentWeather() const { return iHaveWeather ? &iWeather : nullptr; }
    // The data connection requests of this unit go over: the phone's when
    // the online services use the data link through the phone, else the
    // desktop's network.
    CDataConnection& Connection() { return iUsingPhone ? iPhoneConnection : iConnection; }
    // The online services use the data link through the phone (null: the
    // desktop's network again); a link still without settings is used once
    // it has them. The link left is taken from every user.
    // The connection on the phone's link stays with this part, since
    // requests may still name it after the link has gone.
    void UsePhoneLink(MDataLink* aPhone);
    // The phone's link goes away (at the end of the run): taken from its
    // users and from the transfers, nothing offered instead.
    void ForgetPhoneLink(MDataLink* aPhone);
    // The phone's link changed its state: open for transfers once opened;
    // its users are told when it opened and when it failed.
    void OnPhoneLinkState(MDataLink* aPhone, int32_t aState);
    // The texts the last shown failure left for the error screen.
    const Tdes& ErrorPrimary() const { return iErrorPrimary; }
    const Tdes& ErrorSecondary() const { return iErrorSecondary; }
    int32_t ErrorStringNumber() const { return iErrorString; }
    // The connection prerequisites (directory and log-on) as the status
    // screens read them; none without the online components: whether their
    // manager runs, whether its last step failed, whether all are met (they
    // are asked for when not, so that a unit that has asked the services
    // nothing yet logs on now), whether any link could carry them.
    bool HasPrerequisiteSteps();
    bool PrerequisiteStepFailed();
    bool EnsurePrerequisitesMet();
    bool HasCandidateConnection();

    // ---- MServicesHost
    COSALActiveScheduler* Scheduler() override;
    CPXRuzevuManager* Identity() override { return &iIdentity; }
    CInternetConnectionManager* ConnectionManager() override { return iConnections; }
    MRequestPrerequisites* Prerequisites() override;
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    // The feature's value, without its run-time condition (the weather
    // feature, say, holds only once the directory names the service).
    int32_t FeatureValue(int32_t aFeature) override;
    const char* LanguageText(int32_t aStringNumber) override;
    void LanguageCode(Tdes& aOut) override;
    void ProductText(Tdes& aOut) override;
    bool MapArea(TRect& aOut) override;
    bool IsNorthAmericanMap() override;
    int32_t NorthAmericanCountryOf(const TPoint& aPoint) override;
    bool CurrentPosition(TPoint& aOut) override;
    bool CurrentCourse(int32_t& aSpeedKmh, int32_t& aHeadingDegrees) override;
    bool ConnectionsBlocked() override { return false; }
    bool OnlineServicesUsable() override;
    void ModemValue(int32_t aWhich, Tdes& aOut) override;
    void NotifyDataUse(int32_t aEnds) override;
    void ProvisionedServiceKey(Tdes& aOut) override;
    // The back end's token and pre-login keys: lines 2 and 3 of the key file.
    void ProvisionedKey(int32_t aWhich, Tdes& aOut) override;
    bool ErrorScreensSuppressed() override { return false; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;
    // The fuel category: the one the environment names, else the open map's
    // first category that carries fuel prices; its store takes the updates.
    int32_t FuelCategoryId() override;
    int32_t ApplyFuelPriceUpdate(const uint8_t* aBytes, int32_t aLength, int32_t aFuelType, int32_t aAreaKind,
                                 const TRect& aArea, int64_t aClockSeconds, int32_t aLink) override;
    void ShowRequestError(int32_t aStringNumber, const Tdes& aPrimary, const Tdes& aSecondary, bool aShow) override;

    static constexpr int32_t KWeatherEveryMs = 600000;
    static constexpr int32_t KWeatherPollMs = 250;

private:
    class CWeatherWatch : public COSALActive {
    public:
        explicit CWeatherWatch(CEnvironmentOnline& aOwner) : iOwner(aOwner) {}
        Tptr Name() const override { return Tptr("CEnvironmentWeather"); }
        void DoCancel() override {}
        void RunL() override { iOwner.WatchWeather(); }

    private:
        CEnvironmentOnline& iOwner;
    };
    void WatchWeather();
    void KeyFileLine(int32_t aLine, Tdes& aOut);

    CGameEnvironment& iEnvironment;
    CPXRuzevuManager iIdentity;
    CInternetConnectionManager* iConnections = nullptr;
    CDesktopDataLink iLink;
    CDataConnection iConnection{&iLink};
    CDataConnection iPhoneConnection{nullptr};  // on the phone's link, while it is used
    bool iUsingPhone = false;
    MDataLink* iPhoneWaiting = nullptr;  // to be used once it has settings
    COnlineServices* iServices = nullptr;
    CWeatherWatch iWeatherWatch{*this};
    bool iWeatherAsked = false;
    bool iHaveWeather = false;
    TWeatherResult iWeather;
    int32_t iErrorString = -1;
    Tbuf<256> iErrorPrimary;
    Tbuf<256> iErrorSecondary;
};

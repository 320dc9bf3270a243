// The online services as the environment runs them: the identity manager
// (made with the environment, initialised at start-up), the internet
// connection manager with its transfers (made at start-up unless the unit
// is kept offline), the desktop's network as the one data link, and the
// environment's answers to what the online layer asks of it.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/transfer/InternetConnectionManager.h"

class CGameEnvironment;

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
    CInternetConnectionManager* Connections() { return iConnections; }
    // The data connection requests of this unit go over.
    CDataConnection& Connection() { return iConnection; }
    // The texts the last shown failure left for the error screen.
    const Tdes& ErrorPrimary() const { return iErrorPrimary; }
    const Tdes& ErrorSecondary() const { return iErrorSecondary; }
    int32_t ErrorStringNumber() const { return iErrorString; }

    // ---- MServicesHost
    COSALActiveScheduler* Scheduler() override;
    CPXRuzevuManager* Identity() override { return &iIdentity; }
    CInternetConnectionManager* ConnectionManager() override { return iConnections; }
    int32_t IsFeatureEnabled(int32_t aFeature) override;
    const char* LanguageText(int32_t aStringNumber) override;
    void LanguageCode(Tdes& aOut) override;
    void ProductText(Tdes& aOut) override;
    bool MapArea(TRect& aOut) override;
    bool IsNorthAmericanMap() override;
    int32_t NorthAmericanCountryOf(const TPoint& aPoint) override;
    bool CurrentPosition(TPoint& aOut) override;
    bool ConnectionsBlocked() override { return false; }
    bool OnlineServicesUsable() override;
    void ModemValue(int32_t aWhich, Tdes& aOut) override;
    void NotifyDataUse(int32_t) override {}  // no phone object on this unit
    void ProvisionedServiceKey(Tdes& aOut) override;
    bool ErrorScreensSuppressed() override { return false; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) override;
    void ShowRequestError(int32_t aStringNumber, const Tdes& aPrimary, const Tdes& aSecondary, bool aShow) override;

private:
    CGameEnvironment& iEnvironment;
    CPXRuzevuManager iIdentity;
    CInternetConnectionManager* iConnections = nullptr;
    CDesktopDataLink iLink;
    CDataConnection iConnection{&iLink};
    int32_t iErrorString = -1;
    Tbuf<256> iErrorPrimary;
    Tbuf<256> iErrorSecondary;
};

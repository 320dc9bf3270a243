// The environment the online layer's tests run it in: a data folder of the
// test's own, a scheduler on virtual time, the identity manager and the
// transfer pool, the desktop data link opened, and a host that answers
// with fixed values and records what it was asked to show.
#pragma once
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "device/HostValues.h"
#include "device/language/StringNames.h"
#include "foundation/active/Active.h"
#include "services/common/ServicesHost.h"
#include "services/connection/DataConnection.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/RequestHandler.h"
#include "services/transfer/InternetConnectionManager.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"

namespace services_test {

// The device identity the tests sign with (written as "SIMCARD/Mobility.sim").
constexpr const char* KMuid = "NAVTEST0042";
constexpr const char* KImei = "490154203237518";
constexpr const char* KIccid = "8931040000000000016";
constexpr const char* KOperator = "20404";
constexpr const char* KSessionKey = "S3ss10nKeyOfTheTests";

class TTestServicesHost : public MServicesHost {
public:
    COSALActiveScheduler* Scheduler() override { return iScheduler; }
    CPXRuzevuManager* Identity() override { return iIdentity; }
    CInternetConnectionManager* ConnectionManager() override { return iPool; }
    MRequestPrerequisites* Prerequisites() override { return iPrerequisites; }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return iFeatures.count(aFeature) ? 1 : 0; }
    // The pseudo-language: a string's text is its name.
    const char* LanguageText(int32_t aNumber) override {
        const char* name = StringName(aNumber);
        return name ? name : "";
    }
    void LanguageCode(Tdes& aOut) override { aOut.CopyZ("en"); }
    void ProductText(Tdes& aOut) override { aOut.CopyZ("Navigator"); }
    bool MapArea(TRect& aOut) override {
        aOut = iArea;
        return iHasMap;
    }
    bool IsNorthAmericanMap() override { return iNorthAmerica; }
    int32_t NorthAmericanCountryOf(const TPoint& aPoint) override {
        if (aPoint.x < -14000000 && aPoint.y > 4900000) return ECanada;
        if (aPoint.x < -6500000) return EUnitedStates;
        return ENotNorthAmerica;
    }
    bool CurrentPosition(TPoint& aOut) override {
        aOut = iPosition;
        return iHasPosition;
    }
    bool ConnectionsBlocked() override { return iBlocked; }
    bool OnlineServicesUsable() override { return iOnlineUsable; }
    void ModemValue(int32_t aWhich, Tdes& aOut) override {
        static const char* const KValues[] = {"111111111111111", "2222222222222222222", "333333333333333", "26201"};
        aOut.CopyZ(KValues[aWhich]);
    }
    void NotifyDataUse(int32_t aEnds) override { iDataUse.push_back(aEnds); }
    void ProvisionedServiceKey(Tdes& aOut) override { aOut.CopyZ(iServiceKey.c_str()); }
    bool ErrorScreensSuppressed() override { return false; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t, int32_t) override {
        iFlashes.push_back(std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())) + "/" +
                           std::to_string(aDurationMs));
    }
    void ShowRequestError(int32_t aNumber, const Tdes& aPrimary, const Tdes& aSecondary, bool aShow) override {
        iErrors.push_back(std::to_string(aNumber) + "|" +
                          std::string(reinterpret_cast<const char*>(aPrimary.Ptr()), size_t(aPrimary.ByteLength())) +
                          "|" +
                          std::string(reinterpret_cast<const char*>(aSecondary.Ptr()), size_t(aSecondary.ByteLength())) +
                          (aShow ? "|shown" : "|kept"));
    }

    COSALActiveScheduler* iScheduler = nullptr;
    CPXRuzevuManager* iIdentity = nullptr;
    CInternetConnectionManager* iPool = nullptr;
    MRequestPrerequisites* iPrerequisites = nullptr;
    std::set<int32_t> iFeatures{CPXRuzevuManager::KFeatureGprsEngine};
    TRect iArea{741000, 4373000, 743000, 4376000};
    bool iHasMap = true;
    bool iNorthAmerica = false;
    TPoint iPosition;
    bool iHasPosition = false;
    bool iBlocked = false;
    bool iOnlineUsable = true;
    std::string iServiceKey = "K3yOf8Ch";
    std::vector<int32_t> iDataUse;
    std::vector<std::string> iFlashes;
    std::vector<std::string> iErrors;
};

// Everything one test needs, made in order and undone in reverse.
class TOnlineWorld {
public:
    TOnlineWorld() : iValues((iFolder.Os() + "/").c_str()) {
        SetHostValues(&iValues);
        test::WriteBytes(iFolder.Os("SIMCARD/Mobility.sim"), std::string("[GPRS]\nMUID=") + KMuid + "\nIMEI=" + KImei +
                                                                  "\nICCID=" + KIccid + "\nOPERATOR=" + KOperator + "\n");
        iHost.iScheduler = &iScheduler;
        iHost.iIdentity = &iIdentity;
        iHost.iPool = &iPool;
        iIdentity.Init(iHost);
        iIdentity.SessionKey().Set(Tptr(KSessionKey));
        iPool.OnConnectionOpened(&iLink);
    }
    ~TOnlineWorld() {
        iPool.OnConnectionClosed(&iLink);
        SetHostValues(nullptr);
    }

    // Runs passes on virtual time (250 ms a pass) until every handler is
    // idle, or a real-time limit passes: false then.
    template <class... H> bool RunUntilIdle(H&... aHandlers) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            iScheduler.RunPass();
            if ((aHandlers.IsIdle() && ...)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            iClock->Advance(CRequestHandler::KPollMs);
        }
    }

    std::string Os(const std::string& aName = "") const { return iFolder.Os(aName); }

    test::ScopedVirtualClock iClock{100000};
    test::TTempFolder iFolder;
    TFolderHostValues iValues;
    COSALActiveScheduler iScheduler;
    TTestServicesHost iHost;
    CPXRuzevuManager iIdentity;
    CInternetConnectionManager iPool{&iHost};
    CDesktopDataLink iLink;
    CDataConnection iConnection{&iLink};
};

} // namespace services_test

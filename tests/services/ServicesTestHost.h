// The environment the online layer's tests run it in: a data folder of the
// test's own, a scheduler on virtual time, the identity manager and the
// transfer pool, the desktop data link opened, and a host that answers
// with fixed values and records what it was asked to show.
#pragma once
#include <chrono>
#include <cstring>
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
#include "services/messages/MessageBox.h"
#include "services/online/OnlineServices.h"
#include "services/online/PreRequisitesManager.h"
#include "services/request/RequestHandler.h"
#include "services/transfer/InternetConnectionManager.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"

namespace services_test {

// The device identity the tests sign with (written as "SIMCARD/Mobility.sim").
constexpr const char* KMuid = "NAVTEST0042";
// Together with KMuid, KIccid and KOperator this ends up as one line of the [GPRS] section that
// TOnlineWorld writes before it initialises the identity manager.
constexpr const char* KImei = "490154203237518";
constexpr const char* KIccid = "8931040000000000016";
constexpr const char* KOperator = "20404";
// Not part of the identity file: TOnlineWorld puts it straight into the identity manager, after
// Init.
constexpr const char* KSessionKey = "S3ss10nKeyOfTheTests";

// Answers come from public fields that a test may change at any moment, and calls are appended to
// public lists or counted, so a test sets up before and checks after without further hooks. The
// object pointers are borrowed and start out null; TOnlineWorld fills in the scheduler, identity
// and pool, while iServices and iPrerequisites are left for the test.
class TTestServicesHost : public MServicesHost {
public:
    COSALActiveScheduler* Scheduler() override { return iScheduler; }
    CPXRuzevuManager* Identity() override { return iIdentity; }
    CInternetConnectionManager* ConnectionManager() override { return iPool; }
    MRequestPrerequisites* Prerequisites() override {
        // A full COnlineServices takes precedence over a separately set iPrerequisites; with
        // neither set the caller gets null.
        if (iServices) return iServices->Prerequisites();
        return iPrerequisites;
    }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return iFeatures.count(aFeature) ? 1 : 0; }
    // The pseudo-language: a string's text is its name.
    const char* LanguageText(int32_t aNumber) override {
        const char* name = StringName(aNumber);
        // A number without a name gives an empty text, so the caller never receives a null
        // pointer.
        return name ? name : "";
    }
    void LanguageCode(Tdes& aOut) override { aOut.CopyZ("en"); }
    void ProductText(Tdes& aOut) override { aOut.CopyZ("Navigator"); }
    bool MapArea(TRect& aOut) override {
        // The area is written even when iHasMap is false; only the return value tells whether it
        // counts.
        aOut = iArea;
        return iHasMap;
    }
    bool IsNorthAmericanMap() override { return iNorthAmerica; }
    int32_t NorthAmericanCountryOf(const TPoint& aPoint) override {
        // The order matters, as this region lies inside the next one. The point (-15000000,
        // 5000000) is Canada, (-15000000, 4000000) falls through to the United States, and so does
        // (-7000000, 5000000), because the northern limit is applied only west of -14000000. The
        // bounds are strict: x = -6500000 is outside North America.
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
        // aWhich indexes the table directly, so it must lie in 0 to 3. The values differ from the
        // identity constants above, which lets a test see which of the two sources was used.
        aOut.CopyZ(KValues[aWhich]);
    }
    void NotifyDataUse(int32_t aEnds) override { iDataUse.push_back(aEnds); }
    void ProvisionedServiceKey(Tdes& aOut) override { aOut.CopyZ(iServiceKey.c_str()); }
    bool ErrorScreensSuppressed() override { return false; }
    void ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t, int32_t) override {
        // An entry reads "text/duration", for example "Hello/3000". The text is taken by pointer
        // and byte length, so it needs no terminator; the last two arguments are not recorded.
        iFlashes.push_back(std::string(reinterpret_cast<const char*>(aText.Ptr()), size_t(aText.ByteLength())) + "/" +
                           std::to_string(aDurationMs));
    }
    void ShowRequestError(int32_t aNumber, const Tdes& aPrimary, const Tdes& aSecondary, bool aShow) override {
        // Recorded as number, primary text, secondary text and outcome, for example
        // "12|Title|Detail|shown". The last part is "kept" when aShow is false, so errors that
        // were reported but not displayed can be checked too.
        iErrors.push_back(std::to_string(aNumber) + "|" +
                          std::string(reinterpret_cast<const char*>(aPrimary.Ptr()), size_t(aPrimary.ByteLength())) +
                          "|" +
                          std::string(reinterpret_cast<const char*>(aSecondary.Ptr()), size_t(aSecondary.ByteLength())) +
                          (aShow ? "|shown" : "|kept"));
    }

    // ---- the online clients' questions
    int32_t FeatureValue(int32_t aFeature) override { return IsFeatureEnabled(aFeature); }
    int32_t DeviceModel() override { return iModel; }
    void ProvisionedKey(int32_t aWhich, Tdes& aOut) override {
        // A selector other than these two gives an empty key.
        aOut.CopyZ(aWhich == EKeyBackEndToken ? iTokenKey.c_str() : aWhich == EKeyBackEndPreLogin ? iPreLoginKey.c_str() : "");
    }
    bool CountryOfPoint(const TPoint& aPoint, Tdes& aOut) override {
        // Only x decides, with strict bounds: 742000 gives "MCO" and true, 700000 gives an empty
        // text and false.
        aOut.CopyZ(aPoint.x > 700000 && aPoint.x < 800000 ? "MCO" : "");
        return aOut.ByteLength() > 0;
    }
    bool TrackerCountry(Tdes& aOut) override {
        aOut.CopyZ(iTrackerCountry.c_str());
        return !iTrackerCountry.empty();
    }
    bool NearestCityName(const TPoint&, Tdes& aOut) override {
        aOut.CopyZ(iCity.c_str());
        return !iCity.empty();
    }
    int32_t FuelCategoryId() override { return iFuelCategory; }
    int32_t ApplyFuelPriceUpdate(const uint8_t* aBytes, int32_t aLength, int32_t aFuelType, int32_t aAreaKind,
                                 const TRect& aArea, int64_t, int32_t aLink) override {
        // Both lists grow by one on each call, so entry i of iFuelUpdates and entry i of iFuelArgs
        // describe the same update. They are recorded whatever iFuelStoreResult makes the call
        // return; the 64-bit argument is left out.
        iFuelUpdates.push_back(std::string(reinterpret_cast<const char*>(aBytes), size_t(aLength)));
        iFuelArgs.push_back({aFuelType, aAreaKind, aArea.left, aArea.top, aArea.right, aArea.bottom, aLink});
        return iFuelStoreResult;
    }
    int32_t RouteBoxes(TRect* aOut, int32_t aMax, TRect& aWhole) override {
        // The enclosing rectangle is set even if there are no boxes. At most aMax boxes are
        // copied: with five boxes and room for three, the first three are written and 3 is
        // returned.
        aWhole = iRouteWhole;
        int32_t n = 0;
        for (const TRect& box : iRouteBoxes)
            if (n < aMax) aOut[n++] = box;
        return n;
    }
    CMessageBox* MessageBox() override { return &iMessageBox; }
    void NewestMessageId(Tdes& aOut) override { aOut.CopyZ(iNewestMessage.c_str()); }
    void SetNewestMessageId(const Tdes& aId) override {
        // Stored where NewestMessageId reads it, so the next question gets the new id.
        iNewestMessage.assign(reinterpret_cast<const char*>(aId.Ptr()), size_t(aId.ByteLength()));
    }
    void ScheduleSettingsSave(int32_t aMinutes) override { iSaves.push_back(aMinutes); }
    void RequestWakeUp() override { ++iWakeUps; }
    void NoteUserActivity() override { ++iActivity; }
    void RefreshAfterIncomingMessage() override { ++iRefreshes; }
    bool NotificationSoundAllowed() override { return iSoundAllowed; }
    bool PlaySoundFile(const Tdes& aPath) override {
        // Recorded before the result is known to the caller, and in the same list as the built-in
        // prompts. With iSoundFilePlays false, a fallback therefore shows up as a "file:" entry
        // followed by a "prompt:" entry.
        iPrompts.push_back("file:" + std::string(reinterpret_cast<const char*>(aPath.Ptr()), size_t(aPath.ByteLength())));
        return iSoundFilePlays;
    }
    void PlayBuiltInPrompt(int32_t aPrompt) override { iPrompts.push_back("prompt:" + std::to_string(aPrompt)); }
    void DeviceName(Tdes& aOut) override { aOut.CopyZ("Test unit"); }
    bool MapVersion(int32_t& aMajor, int32_t& aMinor) override {
        aMajor = 7;
        aMinor = 12;
        return iHasMap;
    }
    void MapName(Tdes& aOut) override { aOut.CopyZ(iHasMap ? "Monaco" : ""); }
    int32_t TripDataBlock(uint8_t* aOut, int32_t aMax) override {
        const int32_t n = int32_t(iTrip.size()) < aMax ? int32_t(iTrip.size()) : aMax;
        std::memcpy(aOut, iTrip.data(), size_t(n));
        // The data is handed out once: a further call returns 0 until the test fills iTrip again.
        iTrip.clear();
        return n;
    }
    void RequestCameraUpdate() override { ++iCameraUpdates; }
    void DirectoryChanged(const char* aText, int32_t aLength) override {
        iDirectoryChanges.push_back(aText ? std::string(aText, size_t(aLength)) : std::string("<none>"));
    }

    COSALActiveScheduler* iScheduler = nullptr;
    CPXRuzevuManager* iIdentity = nullptr;
    CInternetConnectionManager* iPool = nullptr;
    MRequestPrerequisites* iPrerequisites = nullptr;
    COnlineServices* iServices = nullptr;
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
    int32_t iModel = 22;
    std::string iTokenKey = "T0kenK3y";
    std::string iPreLoginKey = "Pr3L0gin";
    std::string iTrackerCountry;
    std::string iCity;
    int32_t iFuelCategory = 7311;
    int32_t iFuelStoreResult = 0;
    std::vector<std::string> iFuelUpdates;
    std::vector<std::vector<int32_t>> iFuelArgs;
    std::vector<TRect> iRouteBoxes;
    TRect iRouteWhole;
    CMessageBox iMessageBox;
    std::string iNewestMessage;
    std::vector<int32_t> iSaves;
    int32_t iWakeUps = 0;
    int32_t iActivity = 0;
    int32_t iRefreshes = 0;
    bool iSoundAllowed = true;
    bool iSoundFilePlays = true;
    std::vector<std::string> iPrompts;
    std::vector<uint8_t> iTrip;
    int32_t iCameraUpdates = 0;
    std::vector<std::string> iDirectoryChanges;
};

// Everything one test needs, made in order and undone in reverse.
class TOnlineWorld {
public:
    // iValues is built from the folder's path, so iFolder has to be declared before it; the
    // declaration order counts, not the order written here.
    TOnlineWorld() : iValues((iFolder.Os() + "/").c_str()) {
        SetHostValues(&iValues);
        test::WriteBytes(iFolder.Os("SIMCARD/Mobility.sim"), std::string("[GPRS]\nMUID=") + KMuid + "\nIMEI=" + KImei +
                                                                  "\nICCID=" + KIccid + "\nOPERATOR=" + KOperator + "\n");
        // The host must be complete before Init receives it, since its getters return these
        // pointers. The pool was given the host's address earlier, during member construction,
        // when they were still null.
        iHost.iScheduler = &iScheduler;
        iHost.iIdentity = &iIdentity;
        iHost.iPool = &iPool;
        iIdentity.Init(iHost);
        iIdentity.SessionKey().Set(Tptr(KSessionKey));
        iPool.OnConnectionOpened(&iLink);
    }
    ~TOnlineWorld() {
        // iLink is declared after iPool and so is destroyed first; closing it here keeps the pool
        // from outliving a link it still considers open.
        iPool.OnConnectionClosed(&iLink);
        // iValues dies with this object, so the pointer installed by the constructor is withdrawn.
        SetHostValues(nullptr);
    }

    // Runs passes on virtual time (250 ms a pass) until every handler is
    // idle, or a real-time limit passes: false then.
    template <class... H> bool RunUntilIdle(H&... aHandlers) {
        // Measured on the real clock, because the virtual one advances with every pass however
        // slowly a peer answers.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            iScheduler.RunPass();
            // Tested after a pass, so work queued before the call gets at least one turn. All
            // handlers must be idle at the same moment.
            if ((aHandlers.IsIdle() && ...)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Real time for sockets and other processes to make progress. As each pass costs about
            // 1 ms but counts as 250 ms, a virtual timeout of 10 s is reached after 40 passes.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            iClock->Advance(CRequestHandler::KPollMs);
        }
    }

    // Runs passes, aStepMs of virtual time apart, until aDone holds or
    // aVirtualMs of virtual time (or 20 s of real time) passed.
    template <class F> bool RunUntil(F&& aDone, int64_t aVirtualMs = 120000, int32_t aStepMs = CRequestHandler::KPollMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int64_t spent = 0;; spent += aStepMs) {
            iScheduler.RunPass();
            if (aDone()) return true;
            // Checked after aDone, so a condition met in the final pass still succeeds. With the
            // defaults, spent runs 0, 250, up to 120000 and the loop gives up at 120250, on the
            // 482nd pass.
            if (spent > aVirtualMs || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            iClock->Advance(aStepMs);
        }
    }

    std::string Os(const std::string& aName = "") const { return iFolder.Os(aName); }

    // Declared first, so the virtual clock is in force before any other member is built and until
    // the last of them is gone.
    test::ScopedVirtualClock iClock{100000};
    test::TTempFolder iFolder;
    TFolderHostValues iValues;
    COSALActiveScheduler iScheduler;
    TTestServicesHost iHost;
    CPXRuzevuManager iIdentity;
    // Takes the address of iHost, and iConnection below that of iLink; keep each after the member
    // it points to.
    CInternetConnectionManager iPool{&iHost};
    CDesktopDataLink iLink;
    CDataConnection iConnection{&iLink};
};

} // namespace services_test

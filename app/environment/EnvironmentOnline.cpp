/*
 * Runs the online side of the environment and answers the online layer's questions as its host.
 * StartUp makes the transfer pool and the identity; StartServices needs that pool and a service
 * key before it makes the online components. One connection at a time, the desktop's or the
 * phone's, is given to the components, and the phone link methods keep the pool and the components
 * in step when it changes. The settings borrow pointers to the running directory and client
 * parameters, which the destructor takes back after saving their contents. A timed watch fetches
 * the weather in the background.
 */
#include "app/environment/EnvironmentOnline.h"

#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/environment/KeyFiles.h"
#include "app/environment/Services.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareMonitor.h"
#include "device/PDDevice.h"
#include "device/language/LanguageHandler.h"
#include "foundation/files/GameFile.h"
#include "DataCore/Database/streets/Location.h"
#include "poi/FuelPrices.h"
#include "poi/PoiCategories.h"
#include "services/backend/ClientParameters.h"
#include "services/online/OnlineServices.h"
#include "services/online/PreRequisitesManager.h"
#include "tracking/GpsTracker.h"

// Takes things down in the reverse order of their use: the weather watch first, since it calls
// into the services, then the services, the identity and at last the connections.
CEnvironmentOnline::~CEnvironmentOnline() {
    if (iWeatherWatch.iScheduler) iWeatherWatch.iScheduler->Remove(&iWeatherWatch);
    if (CGameSettings* settings = iEnvironment.GetSettings()) {
        // Only a manager that belongs to these services is detached. Its flags are copied into the
        // settings before the services are deleted, because the settings' pointer would dangle
        // afterwards.
        if (iServices && settings->iServices.iClientParameters == iServices->ClientParameters() &&
            settings->iServices.iClientParameters) {
            settings->iServices.iClientParameters->GetFlags(settings->iServices.iParameterFlags);
            settings->iServices.iClientParameters = nullptr;
        }
    }
    if (iServices) iServices->Stop();
    delete iServices;
    iServices = nullptr;
    // The settings outlive this part: they keep the directory's last text.
    if (CGameSettings* settings = iEnvironment.GetSettings()) {
        if (settings->iServices.iDirectory == &iIdentity.Directory()) {
            // An empty directory does not overwrite the text the settings already keep, so a run
            // that never got one loses nothing.
            if (iIdentity.Directory().HasText()) settings->iServices.iServiceDirectory = iIdentity.Directory().Text();
            settings->iServices.iDirectory = nullptr;
        }
    }
    iIdentity.Stop();
    if (iConnections) iConnections->OnConnectionClosed(&iLink);
    // The phone's link is closed here only if it is still set; ForgetPhoneLink clears it after
    // closing it itself.
    if (iConnections && iPhoneConnection.Link()) iConnections->OnConnectionClosed(iPhoneConnection.Link());
    delete iConnections;
}

void CEnvironmentOnline::UsePhoneLink(MDataLink* aPhone) {
    // A link without settings (or without a phone) waits: meanwhile the
    // desktop's network carries what the set-up checks.
    if (aPhone && (aPhone->State() == ELinkSetup || aPhone->State() == ELinkUnconnected)) {
        // The link in use stays untouched while the phone waits; OnPhoneLinkState calls back here
        // once the link leaves these two states.
        iPhoneWaiting = aPhone;
        return;
    }
    iPhoneWaiting = nullptr;
    // Asking for the link already in use changes nothing, so the users are not cut off and offered
    // the same link again.
    if (aPhone ? (iUsingPhone && iPhoneConnection.Link() == aPhone) : !iUsingPhone) return;
    // Connection() chooses by iUsingPhone, so the connection being left must be read before that
    // flag changes below.
    CDataConnection* left = &Connection();
    MDataLink* leftLink = left->Link();
    std::fprintf(stderr, "online: the data link is %s\n", aPhone ? "the phone's" : "the desktop's network");
    // The users let go of the link left first (the phone's hangs up then).
    if (iServices) iServices->RemoveLink(left);
    iUsingPhone = aPhone != nullptr;
    if (aPhone) iPhoneConnection.SetLink(aPhone);
    if (iConnections) {
        iConnections->OnConnectionClosed(leftLink);
        // The desktop's link is opened for transfers at once, the phone's only if it is already
        // up. Otherwise OnPhoneLinkState opens it when the state changes.
        if (!aPhone) {
            iConnections->OnConnectionOpened(&iLink);
        } else if (aPhone->State() == ELinkOpened) {
            iConnections->OnConnectionOpened(aPhone);
        }
    }
    if (iServices) {
        iServices->AddLink(&Connection());
        iServices->OfferLinks(nullptr);
    }
}

// Handles a link that is only waiting as well as the one set on the phone connection. The
// components let go of the connection before its link is cleared, and from then on Connection()
// gives the desktop's again.
void CEnvironmentOnline::ForgetPhoneLink(MDataLink* aPhone) {
    if (aPhone && iPhoneWaiting == aPhone) iPhoneWaiting = nullptr;
    if (!aPhone || iPhoneConnection.Link() != aPhone) return;
    if (iUsingPhone && iServices) iServices->RemoveLink(&iPhoneConnection);
    iUsingPhone = false;
    if (iConnections) iConnections->OnConnectionClosed(aPhone);
    iPhoneConnection.SetLink(nullptr);
}

void CEnvironmentOnline::OnPhoneLinkState(MDataLink* aPhone, int32_t aState) {
    // UsePhoneLink reads the link's own State(), not aState, so the link must already report the
    // new state when it calls here; otherwise it would be put back to waiting.
    if (aPhone && aPhone == iPhoneWaiting && aState != ELinkSetup && aState != ELinkUnconnected) {
        UsePhoneLink(aPhone);
        return;
    }
    if (!aPhone || !iUsingPhone || iPhoneConnection.Link() != aPhone) return;
    if (iConnections) {
        if (aState == ELinkOpened) iConnections->OnConnectionOpened(aPhone);
        else iConnections->OnConnectionClosed(aPhone);
    }
    if (!iServices) return;
    if (aState == ELinkOpened) iServices->NotifyOpened(&iPhoneConnection);
    // A failed link is first reported lost and then barred; other states that are not open only
    // close it in the pool.
    if (aState == ELinkFailed) {
        iServices->NotifyLost(&iPhoneConnection);
        iServices->BarLink(&iPhoneConnection);
    }
}

void CEnvironmentOnline::NotifyDataUse(int32_t aEnds) {
    if (CEnvironmentPhone* phone = iEnvironment.Phone()) phone->NotifyDataUse(aEnds);
}

void CEnvironmentOnline::StartUp() {
    if (!iEnvironment.Features().IsEnabled(KFeatureOffline) && !iConnections) {
        iConnections = new CInternetConnectionManager(this);
        // When the phone's link has already been chosen, the desktop's link is not opened for
        // transfers.
        if (iConnections && !iUsingPhone) iConnections->OnConnectionOpened(&iLink);
    }
    iIdentity.Init(*this);
    Tbuf<64> agent;
    ProductText(agent);
    // The user agent is the product name followed by this version, so a product named "X" gives
    // "X/9.510".
    agent.Append(Tptr("/9.510"));
    iIdentity.SetUserAgent(agent);
    // The settings write the directory from the running one and restore a
    // kept one into it.
    if (CGameSettings* settings = iEnvironment.GetSettings()) settings->iServices.iDirectory = &iIdentity.Directory();
}

void CEnvironmentOnline::StartServices() {
    // A second call does nothing once the services run. There are no connections while the unit is
    // kept offline, so this test covers that case too.
    if (iServices || !iConnections) return;
    // Without the key the deployment shares with its servers no logon can
    // hold: the components would only send requests bound to fail.
    Tbuf<32> key;
    ProvisionedServiceKey(key);
    if (key.ByteLength() == 0) return;
    if (CGameSettings* settings = iEnvironment.GetSettings()) {
        const std::string& kept = settings->iServices.iServiceDirectory;
        // A directory that already has text wins over the kept one. The text is put in before the
        // services are made, so they find it when they start.
        if (!iIdentity.Directory().HasText() && !kept.empty())
            iIdentity.Directory().SetText(reinterpret_cast<const uint8_t*>(kept.data()), int32_t(kept.size()));
    }
    iServices = new COnlineServices(*this);
    if (!iServices) return;
    iServices->AddLink(&Connection());
    iServices->Start();
    if (!iServices->IsStarted()) {
        // After a failed start the pointer is cleared, so the rest of the class sees no services
        // and a later call may try again.
        delete iServices;
        iServices = nullptr;
        return;
    }
    // The client parameters' kept flags, and the settings write them from
    // the running manager from now on.
    if (CClientParameterManager* parameters = iServices->ClientParameters()) {
        if (CGameSettings* settings = iEnvironment.GetSettings()) {
            // The kept flags go in before the settings are pointed at the manager; from then on
            // the manager holds the current values.
            parameters->SetFlags(settings->iServices.iParameterFlags);
            settings->iServices.iClientParameters = parameters;
        }
    }
    if (COSALActiveScheduler* scheduler = Scheduler()) {
        scheduler->Add(&iWeatherWatch);
        // A delay of 0 makes the first weather request due at once instead of after a full
        // interval.
        iWeatherWatch.After(0);
    }
}

MRequestPrerequisites* CEnvironmentOnline::Prerequisites() {
    return iServices ? iServices->Prerequisites() : nullptr;
}

// Static, for callers without a reference to the environment. Each link in the chain may be null,
// and services that are not started count as none.
COnlineServices* CEnvironmentOnline::RunningServices() {
    CGameEnvironment* environment = GetGameEnvironment();
    CEnvironmentOnline* online = environment ? environment->Online() : nullptr;
    COnlineServices* services = online ? online->Services() : nullptr;
    return services && services->IsStarted() ? services : nullptr;
}

bool CEnvironmentOnline::HasPrerequisiteSteps() { return iServices && iServices->Prerequisites(); }

bool CEnvironmentOnline::PrerequisiteStepFailed() {
    CPreRequisitesManager* prerequisites = iServices ? iServices->Prerequisites() : nullptr;
    return prerequisites && prerequisites->StepStatus() == CPreRequisitesManager::EFailed;
}

bool CEnvironmentOnline::EnsurePrerequisitesMet() {
    CPreRequisitesManager* prerequisites = iServices ? iServices->Prerequisites() : nullptr;
    if (!prerequisites) return false;
    // The state is read again after EnsureReady, so true comes back only if everything is ready by
    // then. While the steps are still running the answer is false, and the caller has to ask
    // again.
    if (prerequisites->State() != CPreRequisitesManager::EReady) prerequisites->EnsureReady();
    return prerequisites->State() == CPreRequisitesManager::EReady;
}

bool CEnvironmentOnline::HasCandidateConnection() {
    CPreRequisitesManager* prerequisites = iServices ? iServices->Prerequisites() : nullptr;
    return prerequisites && prerequisites->HasCandidateConnection();
}

// One run of the weather watch, in one of two phases told apart by iWeatherAsked: collecting the
// answer to a request, or sending a new one. Except when there is no weather manager, each path
// sets the timer again; without that the watch would stop for good.
void CEnvironmentOnline::WatchWeather() {
    CWeatherManager* weather = iServices ? iServices->Weather() : nullptr;
    if (!weather) return;
    if (iWeatherAsked) {
        TWeatherResult result;
        const int32_t collected = weather->GetResult(result);
        if (collected == CWeatherManager::EStillRunning) {
            iWeatherWatch.After(KWeatherPollMs);
            return;
        }
        // The request is over whether or not it brought a forecast. Without a new one the previous
        // forecast stays in iWeather and is still handed out.
        iWeatherAsked = false;
        if (collected == CWeatherManager::ECopied) {
            iWeather = result;
            iHaveWeather = true;
        }
        iWeatherWatch.After(KWeatherEveryMs);
        return;
    }
    TWeatherLocation location;
    if (!CurrentPosition(location.iPoint)) {
        // Without a position it looks again after 250 * 4 = 1000 ms, so the first forecast does
        // not wait ten minutes after a position turns up.
        iWeatherWatch.After(KWeatherPollMs * 4);
        return;
    }
    TLocation current;
    if (iEnvironment.GetCurrentLocation(current)) location.iTitle.Copy(current.iTitle);
    const int32_t asked = weather->RequestWeather(location);
    // These three answers all mean a result can be collected, so the next run comes after 250 ms.
    // Any other answer counts as refused and waits the full 600000 ms before asking again.
    iWeatherAsked = asked == CWeatherManager::ESent || asked == CWeatherManager::ERunning ||
                    asked == CWeatherManager::EKept;
    iWeatherWatch.After(iWeatherAsked ? KWeatherPollMs : KWeatherEveryMs);
}

COSALActiveScheduler* CEnvironmentOnline::Scheduler() { return iEnvironment.GetScheduler(); }

int32_t CEnvironmentOnline::IsFeatureEnabled(int32_t aFeature) { return iEnvironment.Features().IsEnabled(aFeature); }

int32_t CEnvironmentOnline::FeatureValue(int32_t aFeature) { return iEnvironment.Features().Value(aFeature); }

const char* CEnvironmentOnline::LanguageText(int32_t aStringNumber) {
    const char* text = aStringNumber >= 0 ? iEnvironment.GetLanguageHandler()->String(aStringNumber) : nullptr;
    // Never returns null: a negative number or an unknown string gives an empty text.
    return text ? text : "";
}

void CEnvironmentOnline::LanguageCode(Tdes& aOut) { iEnvironment.CurrentLanguageCode(aOut); }

void CEnvironmentOnline::ProductText(Tdes& aOut) { aOut.Copy(CPDDevice::Instance().ProductName()); }

bool CEnvironmentOnline::MapArea(TRect& aOut) {
    aOut = TRect();
    if (!iEnvironment.HasMap()) return false;
    const int32_t* record = iEnvironment.CurrentMapInfoRecord();
    // Words 1 to 4 of the map's record hold the rectangle. Without a map the caller gets an empty
    // one together with false.
    aOut = TRect(record[1], record[2], record[3], record[4]);
    return true;
}

bool CEnvironmentOnline::IsNorthAmericanMap() {
    TRect area;
    if (!MapArea(area)) return false;
    // Map coordinates are 1/100,000 degree.
    const int64_t x = (int64_t(area.left) + area.right) / 2, y = (int64_t(area.top) + area.bottom) / 2;
    // Tests the centre of the map against 179 to 50 degrees west and 14 to 75 degrees north. A map
    // from -12500000 to -6700000 has its centre at -9600000, 96 degrees west, and passes on that
    // axis. Only the centre counts, so a map may reach beyond these limits.
    return x >= -17900000 && x <= -5000000 && y >= 1400000 && y <= 7500000;
}

int32_t CEnvironmentOnline::NorthAmericanCountryOf(const TPoint& aPoint) {
    Tbuf<8> code;
    if (!iEnvironment.CountryCodeOfPoint(aPoint, code)) return ENotNorthAmerica;
    // The match must be at position 0, so the code has to begin with these letters; finding them
    // further in does not count.
    if (code.Find(Tptr("USA")) == 0) return EUnitedStates;
    if (code.Find(Tptr("CAN")) == 0) return ECanada;
    return ENotNorthAmerica;
}

bool CEnvironmentOnline::CurrentPosition(TPoint& aOut) {
    TLocation location;
    if (!iEnvironment.GetCurrentLocation(location)) return false;
    aOut = location.iPoint;
    return true;
}

bool CEnvironmentOnline::CurrentCourse(int32_t& aSpeedKmh, int32_t& aHeadingDegrees) {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    if (!tracker || !tracker->HasValidFix()) return false;
    aSpeedKmh = tracker->GetSpeed();
    // Rounds to the nearest degree, and the remainder keeps the result below 360: 4550 gives 46,
    // while 35960 gives 360 and so 0.
    aHeadingDegrees = ((tracker->GetHeading() + 50) / 100) % 360;  // the tracker's 1/100 degree
    return true;
}

bool CEnvironmentOnline::OnlineServicesUsable() {
    CHardwareMonitor* monitor = iEnvironment.GetHardwareMonitor();
    return monitor && monitor->IsGprsAvailable();
}

void CEnvironmentOnline::ModemValue(int32_t aWhich, Tdes& aOut) {
    aOut.SetLength(0);
    CHardwareMonitor* monitor = iEnvironment.GetHardwareMonitor();
    if (!monitor) return;
    switch (aWhich) {
    case EModemImei: aOut.Copy(monitor->GetImei()); break;
    case EModemIccid: aOut.Copy(monitor->GetIccid()); break;
    case EModemImsi: aOut.Copy(monitor->GetImsi()); break;
    // Any value not named above gets the home network code. That call is static, yet it too gives
    // an empty text when there is no monitor.
    default: aOut.Copy(CHardwareMonitor::GetHomeNetworkCode()); break;
    }
}

void CEnvironmentOnline::ProvisionedServiceKey(Tdes& aOut) { KeyFileLine(0, aOut); }

void CEnvironmentOnline::ProvisionedKey(int32_t aWhich, Tdes& aOut) {
    aOut.SetLength(0);
    if (aWhich == EKeyBackEndToken) KeyFileLine(1, aOut);
    if (aWhich == EKeyBackEndPreLogin) KeyFileLine(2, aOut);
}

void CEnvironmentOnline::KeyFileLine(int32_t aLine, Tdes& aOut) {
    // Cleared first, so a path that cannot be joined leaves an empty key, which StartServices
    // takes as none provisioned.
    aOut.SetLength(0);
    Tbuf<520> path(GetUserDataPath());
    if (JoinPath(path, Tptr("servicekey.txt"))) ReadKeyFileLine(path, aLine, aOut);
}

void CEnvironmentOnline::ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) {
    iEnvironment.ShowFlashMessage(aText, aDurationMs, aImage, aKind, 0);
}

void CEnvironmentOnline::ShowRequestError(int32_t aStringNumber, const Tdes& aPrimary, const Tdes& aSecondary,
                                          bool aShow) {
    // The texts are kept even when nothing is to be shown, and stored before the overlay opens so
    // that the error screen finds them. Each call replaces those of the one before.
    iErrorString = aStringNumber;
    iErrorPrimary.Copy(aPrimary);
    iErrorSecondary.Copy(aSecondary);
    if (!aShow) return;
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController())
        controller->ShowOverlay(KErrorOverlayBit, KErrorScreen, 0);
}

// Returns a category id, not an index, and -1 when there is none; an id of 0 is valid.
int32_t CEnvironmentOnline::FuelCategoryId() {
    if (iEnvironment.FuelPriceCategory() >= 0) return iEnvironment.FuelPriceCategory();
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    if (!categories) return -1;
    for (int32_t i = 0; i < categories->Count(); ++i)
        if (categories->HasFuelPrices(i)) return categories->GetId(i);
    return -1;
}

int32_t CEnvironmentOnline::ApplyFuelPriceUpdate(const uint8_t* aBytes, int32_t aLength, int32_t aFuelType,
                                                 int32_t aAreaKind, const TRect& aArea, int64_t aClockSeconds,
                                                 int32_t aLink) {
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    const int32_t id = FuelCategoryId();
    // The id is turned back into an index for the lookup. A missing category list, category or
    // store all end in KErrNotFound, with the update not applied.
    CFuelPriceStore* store = categories && id >= 0 ? categories->FuelPriceStore(categories->FindById(id)) : nullptr;
    if (!store) return KErrNotFound;
    return store->ApplyUpdate(aBytes, aLength, aFuelType, aAreaKind, aArea, aClockSeconds, aLink);
}

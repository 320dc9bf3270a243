/*
 * Carries requests from the menu and the point-of-interest screens to the managers of the
 * environment's online services, and brings their answers back in the screens' own terms. The
 * manager is looked up again on each call, and a missing one becomes a plain failure value.
 * Weather and fuel prices are asked for first and fetched later, so those clients remember what
 * was asked and how it went. The camera client keeps no state besides its environment. Two
 * file-level pointers record which environment the point-of-interest hooks serve, and installing
 * and uninstalling must be paired on that environment.
 */
#include "screens/mainmenu/MenuOnlineClients.h"

#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "services/common/OnlineCodes.h"
#include "services/identity/RuzevuManager.h"
#include "services/online/OnlineServices.h"

namespace {

COnlineServices* OnlineServices(CGameEnvironment* aEnvironment) {
    CEnvironmentOnline* online = aEnvironment ? aEnvironment->Online() : nullptr;
    return online ? online->Services() : nullptr;
}

// The entered point wins over the place's own point. A default TPoint stands for nothing entered,
// so it can't be told from a point really entered there.
TPoint AskedPoint(const TLocation& aPlace) { return aPlace.iEntered != TPoint() ? aPlace.iEntered : aPlace.iPoint; }

}  // namespace

// ---- weather

CWeatherManager* CMenuWeatherClient::Client() const {
    COnlineServices* services = OnlineServices(iEnvironment);
    return services ? services->Weather() : nullptr;
}

int32_t CMenuWeatherClient::RequestWeather(const TLocation& aPlace) {
    // Clears a failure left by an earlier request, since RequestState only reports this field.
    iState = 0;
    CWeatherManager* weather = Client();
    if (!weather) {
        iState = ERequestFailed;
        return 0;
    }
    iAsked = TWeatherLocation();
    iAsked.iPoint = AskedPoint(aPlace);
    iAsked.iTitle.Copy(aPlace.iTitle);
    iAsked.iKind = aPlace.iKind;
    iAsked.iSubKind = aPlace.IsSizedCity() ? 1 : 0;
    switch (weather->RequestWeather(iAsked)) {
        case CWeatherManager::ESent:
        // A request already under way counts as sent, though it may be for another place;
        // GetResult sorts that out by distance.
        case CWeatherManager::ERunning: return ERequestSent;
        case CWeatherManager::EKept: return EResultValid;
        default: iState = ERequestFailed; return 0;
    }
}

int32_t CMenuWeatherClient::GetResult(TMenuWeatherResult& aOut) {
    CWeatherManager* weather = Client();
    if (!weather) return 0;
    TWeatherResult result;
    if (weather->GetResult(result) != CWeatherManager::ECopied) return 0;
    // The client may have been answering the environment's own question for
    // the current position: a result for another place is not this one's.
    const int64_t dx = int64_t(result.iPoint.x) - iAsked.iPoint.x, dy = int64_t(result.iPoint.y) - iAsked.iPoint.y;
    // Compares squared distances, so no root is needed. On a mismatch aOut and the kept iResult
    // stay as they were.
    if (dx * dx + dy * dy > CWeatherManager::KNearSquared) return 0;
    iResult = result;
    aOut = TMenuWeatherResult();
    aOut.iFull = result;
    aOut.iPlace.Copy(result.iPlace);
    aOut.iAfterTexts = result.iDayCount;
    // The client gives plain forecasts only.
    aOut.iExtended = 0;
    return EResultValid;
}

COSALActive* CMenuWeatherClient::ActiveRequest() {
    CWeatherManager* weather = Client();
    return weather && weather->IsRunning() ? weather->ActiveRequest() : nullptr;
}

// ---- fuel prices

CMenuFuelPriceClient::~CMenuFuelPriceClient() {
    // Only a request started here is reset; one that somebody else runs in the shared manager is
    // left alone.
    if (iRunning)
        if (CFuelPriceManager* fuel = Client()) fuel->Reset();
}

CFuelPriceManager* CMenuFuelPriceClient::Client() const {
    COnlineServices* services = OnlineServices(iEnvironment);
    return services ? services->FuelPrices() : nullptr;
}

int32_t CMenuFuelPriceClient::ServiceStatus() {
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    CPXRuzevuManager* identity = iEnvironment ? iEnvironment->GetServicesIdentity() : nullptr;
    if (!online || !identity || !Client()) return 1;  // none usable
    return identity->CheckAvailability(CFuelPriceManager::KServiceId, &online->Connection());
}

int32_t CMenuFuelPriceClient::ConnectionType() {
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    if (!online || !Client() || !online->Connection().Link()) return -1;
    return online->Connection().GetType();
}

int32_t CMenuFuelPriceClient::RequestUpdate(const TPoint& aPoint, int32_t aFuelType, int32_t aKind) {
    CFuelPriceManager* fuel = Client();
    // Set before anything can fail, so that Request hands out the manager even when the request
    // found running was started elsewhere.
    iAsked = true;
    iError = iSuccess = 0;
    if (!fuel) {
        iState = EStateFailed;
        return EFinished;
    }
    if (fuel->IsRunning()) return EAlreadyRunning;
    // The user asked for new prices: sent even when the last answer covers the place.
    const int32_t answer = fuel->RequestFuelPrices(aPoint, aFuelType, aKind, false, nullptr, true);
    if (answer == CFuelPriceManager::ESent) {
        iRunning = true;
        iState = 0;
        return EStarted;
    }
    iState = EStateFailed;
    return EFinished;
}

COSALActive* CMenuFuelPriceClient::Request() {
    CFuelPriceManager* fuel = Client();
    // The manager itself is the object to watch, but only after RequestUpdate has been called
    // once.
    return fuel && iAsked ? fuel : nullptr;
}

int32_t CMenuFuelPriceClient::RequestState() {
    CFuelPriceManager* fuel = Client();
    // Once a request is settled, later calls repeat the stored state, so the answer is collected
    // only once.
    if (!iRunning) return iState;
    // Tested before IsFinished, so this relies on the manager still counting as running while a
    // finished answer waits to be collected.
    if (!fuel || !fuel->IsRunning()) {
        // The client let the request go (its link went away).
        iRunning = false;
        iState = EStateFailed;
        return iState;
    }
    if (!fuel->IsFinished()) return 0;
    int32_t status = 0, replyStatus = 0;
    bool stored = false;
    fuel->CollectResult(status, replyStatus, stored);
    iRunning = false;
    // With any other status the request has failed, and iError and iSuccess keep the zeros
    // RequestUpdate gave them.
    if (status != ERequestRunning) {
        iState = EStateFailed;
        return iState;
    }
    // The service answered: its status says whether it had prices of the type.
    iState = EStateDone;
    iError = replyStatus;
    // An answer without stored prices still ends in EStateDone, with iSuccess 0 and the service's
    // status in iError.
    iSuccess = stored ? 1 : 0;
    return iState;
}

void CMenuFuelPriceClient::Result(int32_t& aState, int32_t& aError, int32_t& aSuccess) {
    // Polls first, so that an answer finished since the last call is collected before the values
    // are copied.
    RequestState();
    aState = iState;
    aError = iError;
    aSuccess = iSuccess;
}

// ---- installation

namespace {

// Doubles as the installed flag: while it is set, further installs are ignored, for whichever
// environment.
CGameEnvironment* gInstalledFor = nullptr;
CMenuFuelPriceClient* gFuelClient = nullptr;

// Installed as a plain function pointer that takes just the point, so the environment has to come
// from gInstalledFor.
int32_t InternationalNumberRule(const TPoint& aPoint) {
    CPXRuzevuManager* identity = gInstalledFor ? gInstalledFor->GetServicesIdentity() : nullptr;
    return identity ? identity->NeedsInternationalNumber(aPoint) : 0;
}

}  // namespace

void InstallPoiScreenClients(CGameEnvironment* aEnvironment) {
    if (!aEnvironment || gInstalledFor) return;
    gInstalledFor = aEnvironment;
    // When a service is already there, gFuelClient stays null and uninstalling leaves that service
    // in place.
    if (!destpoi::FuelPriceService()) {
        gFuelClient = new CMenuFuelPriceClient(aEnvironment);
        destpoi::SetFuelPriceService(gFuelClient);
    }
    destpoi::SetInternationalNumberTest(&InternationalNumberRule);
}

void UninstallPoiScreenClients(CGameEnvironment* aEnvironment) {
    if (!aEnvironment || gInstalledFor != aEnvironment) return;
    // Unhooked before the delete so that the screens don't keep a dangling pointer. The client's
    // destructor may still reach the online services through the environment, so uninstall while
    // both are alive.
    if (gFuelClient && destpoi::FuelPriceService() == gFuelClient) destpoi::SetFuelPriceService(nullptr);
    delete gFuelClient;
    gFuelClient = nullptr;
    destpoi::SetInternationalNumberTest(nullptr);
    gInstalledFor = nullptr;
}

// ---- safety cameras

CCameraManager* CMenuCameraClient::Manager() const {
    COnlineServices* services = OnlineServices(iEnvironment);
    return services ? services->Cameras() : nullptr;
}

void CMenuCameraClient::CurrentCamera(TCurrentCamera& aOut) {
    aOut = TCurrentCamera();
    CCameraManager* cameras = Manager();
    if (!cameras) return;
    TCameraCurrent current;
    cameras->Current(current);
    // A default point means no position is known; speed and heading are then withheld too and aOut
    // keeps its defaults.
    if (current.iPoint == TPoint()) return;
    aOut.iLocation.SetPosition(current.iPoint, 0, nullptr);
    aOut.iSpeed = current.iSpeed;
    aOut.iHeading = current.iHeading;
}

int32_t CMenuCameraClient::RegionCheck(Tdes& aReason) {
    // Emptied first, so that without a manager the caller doesn't show an old reason.
    aReason.SetLength(0);
    CCameraManager* cameras = Manager();
    return cameras ? cameras->RegionCheck(aReason) : 0;
}

void CMenuCameraClient::Submit(const TMenuCameraReport& aReport) {
    CCameraManager* cameras = Manager();
    // Without a manager the report is dropped silently; IsPresent tells beforehand whether there
    // is one.
    if (!cameras) return;
    TCameraReport report;
    report.iKind = aReport.iKind;
    report.iPoint = aReport.iPoint;
    report.iSpeed = aReport.iSpeed;
    report.iHeading = aReport.iHeading;
    report.iThisSide = aReport.iThisSide;
    report.iText.Copy(aReport.iText);
    report.iFlags[0] = aReport.iFlags[0];
    report.iFlags[1] = aReport.iFlags[1];
    cameras->Submit(report);
}

int32_t CMenuCameraClient::ConnectionType() {
    CCameraManager* cameras = Manager();
    return cameras ? cameras->ConnectionType() : -1;
}

void CMenuCameraClient::RequestUpdate() {
    if (CCameraManager* cameras = Manager()) cameras->RequestUpdate();
}

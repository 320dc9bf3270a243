/*
 * Keeps the set of service managers that the panel status screen reads, and runs the searches over
 * points of interest behind its sections. The managers are copied into one file-wide set, and
 * readers can take a filtered copy in which a manager that says it is not present becomes null.
 * The fuel finder turns the outcome of a search into one station, or none, for its observer. The
 * camera counter works through the categories with one data source at a time, re-arming itself on
 * the scheduler until every category is counted or something fails.
 */
#include "screens/drivingview/panelstatus/PanelStatusServices.h"

#include "app/GameEnvironment.h"
#include "poi/PoiCategories.h"
#include "routing/route/Route.h"

namespace {

TPanelStatusServices gServices;
// A slice of a search on one scheduler pass.
constexpr int32_t KSliceMs = 40;

}  // namespace

void SetPanelStatusServices(const TPanelStatusServices& aServices) { gServices = aServices; }
const TPanelStatusServices& PanelStatusServices() { return gServices; }

TPanelStatusServices PresentPanelServices() {
    auto present = [](auto* aService) { return aService && aService->IsPresent() ? aService : nullptr; };
    TPanelStatusServices out;
    out.iWeather = present(gServices.iWeather);
    out.iFuelPrices = present(gServices.iFuelPrices);
    out.iCameras = present(gServices.iCameras);
    // The traffic manager's interface has no IsPresent, so it is passed on as named and may be
    // null.
    out.iTraffic = gServices.iTraffic;
    out.iConnection = present(gServices.iConnection);
    return out;
}

// ---- the cheapest station ----------------------------------------------------------------------------

CCheapestFuelFinderPanel::CCheapestFuelFinderPanel(CGameEnvironment& aEnvironment, MCheapestFuelObserver& aObserver)
    : TPanelFuelHolder(aEnvironment), destpoi::CCheapestFuelFinder(iHolder, &aEnvironment), iObserver(aObserver) {}

void CCheapestFuelFinderPanel::StartSearch(CPOIDataSource* aSource, const TPoint& aCentre) {
    // A running search is stopped before its source is replaced. With a null source the finder
    // then stays idle and no answer comes.
    Cancel();
    iHolder.SetSource(aSource, aCentre, destpoi::CEngine_POI::ERefGps, iEnvironment ? iEnvironment->GetMapData() : nullptr);
    if (aSource) Start();
}

void CCheapestFuelFinderPanel::OnCheapestFound(const destpoi::TCheapestFuelRecord& aRecord,
                                               const CPOIDataSource::TPOIData* aPoi) {
    // The cheapest comes first; a first without a price means none has one.
    if (!aPoi || aRecord.iPrice <= 0) {
        iObserver.OnCheapestFuelFound(nullptr);
        return;
    }
    TCheapestStation station;
    station.iPrice = aRecord.iPrice;
    station.iDistance = aRecord.iDistance;
    station.iOffRoute = Source() && Source()->AlongRoute() ? aPoi->iOffRoute : 0;
    station.iPoint = TPoint(aPoi->iX, aPoi->iY);
    station.iName.Copy(aRecord.iName);
    // The station lives on this stack frame, so the observer has to copy what it wants to keep
    // before it returns.
    iObserver.OnCheapestFuelFound(&station);
}

// ---- the cameras along the route ----------------------------------------------------------------------

CRouteCameraCounter::CRouteCameraCounter(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

CRouteCameraCounter::~CRouteCameraCounter() { delete iSource; }

// Also serves as plain clean-up between categories. It may run repeatedly, since deleting null
// does nothing.
void CRouteCameraCounter::DoCancel() {
    delete iSource;
    iSource = nullptr;
}

void CRouteCameraCounter::Start() {
    DoCancel();
    iFinished = iFailed = 0;
    iFixed = iMobile = 0;
    // NextCategory looks from iCategory + 1, so -1 makes it begin at category 0.
    iCategory = -1;
    After(0);
}

int32_t CRouteCameraCounter::NextCategory() {
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    if (!categories) return -1;
    for (int32_t i = iCategory + 1; i < categories->Count(); ++i) {
        if (categories->GetDisplayFlag(i) == 1) return i;
    }
    return -1;
}

// Every pass ends either with After(0), which asks for another pass, or with iFinished set. A
// failure sets both flags, so HasFailed tells it from a finished count.
void CRouteCameraCounter::RunL() {
    CRoute* route = iEnvironment.GetRoute();
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    CPoiSets* sets = iEnvironment.GetPoiSets();
    if (!route || !route->IsValid() || route->NodeCount() < 2 || !categories || !sets) {
        iFinished = iFailed = 1;
        return;
    }
    if (iSource) {
        const int32_t result = iSource->Search(KSliceMs);
        if (result == 1 || result == CPOIDataSource::KRestart) {
            After(0);
            return;
        }
        if (result < 0) {
            iFinished = iFailed = 1;
            DoCancel();
            return;
        }
        // Only a category searched to its end is added. The source goes before the next category
        // gets its own.
        iFixed += iSource->ResultCount();
        DoCancel();
    }
    iCategory = NextCategory();
    if (iCategory < 0) {
        const TPanelStatusServices services = PresentPanelServices();
        iMobile = services.iCameras ? services.iCameras->MobileCamerasAlongRoute() : 0;
        iFinished = 1;
        return;
    }
    iSource = CreatePOIDataSource(0, iCategory, *categories, *sets, this);
    if (!iSource) {
        iFinished = iFailed = 1;
        return;
    }
    iSource->SetMaxResults(CPOIDataSource::KMaxResults);
    iSource->SetCentre(route->Node(0).iX, route->Node(0).iY);
    iSource->SetRadius(10000000, 0);
    iSource->SetContext(route, iEnvironment.GetMapData(), 0, 0, CPOIDataSource::EAlongRoute);
    After(0);
}

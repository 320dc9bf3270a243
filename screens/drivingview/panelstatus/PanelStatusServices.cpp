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

// ---- the cheapest station ----------------------------------------------------------------------------

CCheapestFuelFinder::CCheapestFuelFinder(CGameEnvironment& aEnvironment, MCheapestFuelObserver& aObserver)
    : iEnvironment(aEnvironment), iObserver(aObserver) {}

CCheapestFuelFinder::~CCheapestFuelFinder() { delete iSource; }

void CCheapestFuelFinder::StartSearch(CPOIDataSource* aSource) {
    Cancel();
    delete iSource;
    iSource = aSource;
    if (iSource) After(0);
}

void CCheapestFuelFinder::RunL() {
    if (!iSource) return;
    const int32_t result = iSource->Search(KSliceMs);
    if (result == 1 || result == CPOIDataSource::KRestart) {
        After(0);
        return;
    }
    // The cheapest station with a price; without prices, nothing.
    const CPOIDataSource::TPOIData* best = nullptr;
    for (int32_t i = 0; result >= 0 && i < iSource->ResultCount(); ++i) {
        const CPOIDataSource::TPOIData* data = iSource->GetResult(i);
        if (data && data->iFuelPrice > 0 && (!best || data->iFuelPrice < best->iFuelPrice)) best = data;
    }
    if (!best) {
        iObserver.OnCheapestFuelFound(nullptr);
        return;
    }
    TCheapestStation station;
    station.iPrice = best->iFuelPrice;
    station.iDistance = best->iDistance;
    station.iOffRoute = iSource->AlongRoute() ? best->iOffRoute : 0;
    station.iPoint = TPoint(best->iX, best->iY);
    station.iName.Copy(best->iText);
    iObserver.OnCheapestFuelFound(&station);
}

// ---- the cameras along the route ----------------------------------------------------------------------

CCameraFinderActive::CCameraFinderActive(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment) {}

CCameraFinderActive::~CCameraFinderActive() { delete iSource; }

void CCameraFinderActive::DoCancel() {
    delete iSource;
    iSource = nullptr;
}

void CCameraFinderActive::Start() {
    DoCancel();
    iFinished = iFailed = 0;
    iFixed = iMobile = 0;
    iCategory = -1;
    After(0);
}

int32_t CCameraFinderActive::NextCategory() {
    CPoiCategories* categories = iEnvironment.GetPoiCategories();
    if (!categories) return -1;
    for (int32_t i = iCategory + 1; i < categories->Count(); ++i) {
        if (categories->GetDisplayFlag(i) == 1) return i;
    }
    return -1;
}

void CCameraFinderActive::RunL() {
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
        iFixed += iSource->ResultCount();
        DoCancel();
    }
    iCategory = NextCategory();
    if (iCategory < 0) {
        const TPanelStatusServices& services = PanelStatusServices();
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

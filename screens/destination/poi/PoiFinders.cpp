/*
 * Runs point-of-interest searches in short time slices on active objects and turns raw results
 * into names, distances, phone numbers and list entries. CEngine_POI owns the CPOIDataSource being
 * searched, and both finders step that source from RunL until it reports that it has no more to
 * do. The fuel finder expects its owner to have filled the holder before Start, while the camera
 * finder builds its own holder and supplier for each run. A camera run goes from collecting the
 * service's cameras, through searching the map where that is wanted, to publishing, and a changed
 * route ends it early with a restart request. The service pointers set here are shared by the
 * whole program and are not owned.
 */
#include "screens/destination/poi/PoiFinders.h"
#include "screens/destination/poi/PoiRecords.h"

#include <algorithm>
#include <new>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/Services.h"
#include "device/language/LanguageHandler.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/text/TextUtil.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "render/overlays/RenderPoiCallback.h"
#include "routing/route/Route.h"
#include "screens/destination/DestinationCommon.h"
#include "tracking/GpsTracker.h"

using destination::Text;

namespace destpoi {

namespace {

// A CCameraFinderActive copies this pointer once, in its constructor, so a manager set later does
// not reach a finder that already exists. The manager must outlive such finders, whose destructor
// still calls it.
ICameraManager* gCameraManager = nullptr;
IFuelPriceService* gFuelPrices = nullptr;
TInternationalNumberTest gInternational = nullptr;

// The status screens the camera finder asks to redraw.
constexpr int32_t KStatusScreen = 1;
constexpr int32_t KPanelStatusScreen = 2;
constexpr int32_t KFeaturePanelLayout = 212;

// CameraTypeToWarnerKind turns these four types into the kinds 7, 6, 10 and 11, which
// IsOtherCameraKind rejects. CollectCameras relies on this: it counts whatever is left and not
// mobile as other, without asking again. Change the two lists together.
bool IsSkippedCameraType(int32_t aType) { return aType == 3 || aType == 10 || aType == 12 || aType == 13; }

// The warner's kinds that count as other cameras, and the mobile one.
bool IsOtherCameraKind(int32_t aKind) {
    switch (aKind) {
        case 0: case 2: case 3: case 4: case 5: case 8: case 9: case 12: return true;
        default: return false;
    }
}
constexpr int32_t KMobileCameraKind = 1;

}  // namespace

// ---- the services ----------------------------------------------------------------------------------------

void SetCameraManager(ICameraManager* aManager) { gCameraManager = aManager; }
ICameraManager* CameraManager() { return gCameraManager; }
void SetFuelPriceService(IFuelPriceService* aService) { gFuelPrices = aService; }
IFuelPriceService* FuelPriceService() { return gFuelPrices; }
void SetInternationalNumberTest(TInternationalNumberTest aTest) { gInternational = aTest; }
// Without a test installed the answer is 0, so phone numbers keep their national form.
int32_t NeedsInternationalNumber(const TPoint& aPoint) { return gInternational ? gInternational(aPoint) : 0; }

// The two numberings differ even where they overlap: type 0 becomes kind 1 and type 1 becomes kind
// 0. A type without a case of its own, such as 6 or 9, becomes kind 5, which counts as an other
// camera.
int32_t CameraTypeToWarnerKind(int32_t aType) {
    switch (aType) {
        case 0: return 1;
        case 1: return 0;
        case 2: return 2;
        case 3: return 7;
        case 4: return 8;
        case 5: return 3;
        case 8: return 4;
        case 10: return 6;
        case 11: return 9;
        case 12: return 10;
        case 13: return 11;
        default: return 5;
    }
}

// ---- categories ------------------------------------------------------------------------------------------

int32_t CarParkNameTextId() { return Text("StrCarParkPoiName"); }

// Takes and returns a table index, whereas iParent holds a category id and has to be looked up.
// One link is followed, not a chain. An invalid index comes back unchanged, so the result still
// needs a validity check.
int32_t ShownPoiCategory(const CPoiCategories& aCategories, int32_t aIndex) {
    if (!aCategories.Valid(aIndex)) return aIndex;
    const TPoiCategory& entry = aCategories.Entry(aIndex);
    if (!entry.iLinked || entry.iParent < 0) return aIndex;
    const int32_t parent = aCategories.FindById(entry.iParent);
    return parent >= 0 ? parent : aIndex;
}

void PoiCategoryName(CGameEnvironment* aEnvironment, const CPoiCategories& aCategories, int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    if (!aCategories.Valid(aIndex)) return;
    const int32_t text = aCategories.GetNameTextId(aIndex);
    const char* language = text != KPoiOwnName && aEnvironment && aEnvironment->GetLanguageHandler()
                               ? aEnvironment->GetLanguageHandler()->String(text)
                               : nullptr;
    // A missing or empty language text falls through to the table's own name, as does a missing
    // environment or language handler.
    if (language && *language) aOut.Copy(Tptr(language));
    else aOut.Copy(aCategories.GetName(aIndex));
}

int32_t CarParkGroupingOf(CGameEnvironment* aEnvironment, int32_t aSetting) {
    // An explicit setting wins over the device feature: 0 keeps the car parks apart even where the
    // feature is enabled. Negative values defer to the feature.
    if (aSetting >= 0) return aSetting ? 1 : 0;
    return aEnvironment && aEnvironment->Features().IsEnabled(KFeaturePanelLayout) ? 1 : 0;
}

int32_t CCarParkCategorySupplier::NextCategory() {
    while (iNext < 2) {
        // The step is counted before the lookup, so an id absent from the table is passed over and
        // the loop tries the other one. With just the second category present, the calls give its
        // index, then -1.
        const int32_t id = iNext++ == 0 ? KCarParkCategoryId : KSecondCarParkCategoryId;
        const int32_t index = iCategories.FindById(id);
        if (index >= 0) return index;
    }
    // Rewinding along with the -1 lets the same supplier serve another search. A round left
    // halfway keeps its position, which is what Reset is for.
    iNext = 0;
    return -1;
}

int32_t CAllUserPOICatSupplier::NextCategory() {
    while (iNext < iCategories.Count()) {
        const int32_t index = iNext++;
        if (iCategories.IsUserCategory(index)) return index;
    }
    // The end of a round also rewinds, so the next call starts again at the first category of the
    // table.
    iNext = 0;
    return -1;
}

// ---- the holder ------------------------------------------------------------------------------------------

void CEngine_POI::SetSource(CPOIDataSource* aSource, const TPoint& aPoint, int32_t aKind, CData* aMap) {
    // The holder takes ownership and deletes what it held before. The comparison lets a caller
    // pass the current source again, to change just the point, kind or map, without destroying it.
    if (iSource != aSource) delete iSource;
    iSource = aSource;
    iPoint = aPoint;
    iKind = aKind;
    iMap = aMap;
}

CPoiCategories* CEngine_POI::Categories() const { return iEnvironment ? iEnvironment->GetPoiCategories() : nullptr; }

int32_t CEngine_POI::DistanceAt(int32_t aIndex) const {
    const CPOIDataSource::TPOIData* poi = Result(aIndex);
    // 0 also stands for a missing result, so it cannot be told apart from a point right at the
    // reference.
    return poi ? poi->iDistance : 0;
}

void CEngine_POI::GetName(Tdes& aOut, int32_t aIndex) const {
    aOut.SetLength(0);
    const CPOIDataSource::TPOIData* poi = Result(aIndex);
    if (!poi) return;
    aOut.Copy(poi->iText);
    CutPoiTextAtSeparator(aOut);
    aOut.Trim();
    // The test comes after cutting and trimming, so a text such as ">0123", with nothing before
    // the separator, counts as unnamed too.
    if (aOut.Length() > 0) return;
    // An unnamed point: "Unnamed" with its category's name.
    CPoiCategories* categories = Categories();
    Tbuf<256> category;
    if (categories) PoiCategoryName(iEnvironment, *categories, ShownPoiCategory(*categories, poi->iCategory), category);
    const char* format = iEnvironment && iEnvironment->GetLanguageHandler()
                             ? iEnvironment->GetLanguageHandler()->String(Text("R_UNNAMED_POIC"))
                             : nullptr;
    // Without a language text the plain "%s" leaves the category's name alone as the result, which
    // is empty if there is no category table.
    FillText(Tptr(format ? format : "%s"), category, aOut);
}

void CEngine_POI::GetPhoneNumber(Tdes& aOut, int32_t aIndex) const {
    aOut.SetLength(0);
    const CPOIDataSource::TPOIData* poi = Result(aIndex);
    if (!poi) return;
    FormatPoiPhoneNumber(aOut, poi->iText);
    if (!NeedsInternationalNumber(TPoint(poi->iX, poi->iY))) {
        StripPhonePrefixMark(aOut);
        return;
    }
    // An empty number stays empty, and one that already holds a '+' is taken to be international
    // and is left as it is.
    if (aOut.Length() == 0 || aOut.Locate('+') >= 0) return;
    // The bounds check matters because the mark or bracket may be the last character, leaving
    // nothing after it to read.
    auto digitAt = [&aOut](int32_t aAt) {
        return aAt < aOut.Length() && aOut.CharAt(aAt) >= '0' && aOut.CharAt(aAt) <= '9';
    };
    // The '+' has to stand directly before the digits: "Inn>49123" becomes "Inn>+49123", "(49)
    // 123" becomes "(+49) 123", and "49123" becomes "+49123".
    const int32_t mark = aOut.Locate('>');
    const int32_t bracket = aOut.Locate('(');
    if (mark >= 0 && digitAt(mark + 1)) aOut.InsertChar(mark + 1, '+');
    else if (mark < 0 && bracket >= 0 && digitAt(bracket + 1)) aOut.InsertChar(bracket + 1, '+');
    else aOut.InsertChar(0, '+');
}

void SetRouteContext(CGameEnvironment* aEnvironment, CPOIDataSource& aSource, int32_t aMode) {
    CData* map = aEnvironment ? aEnvironment->GetMapData() : nullptr;
    CRoute* route = aEnvironment && aEnvironment->HasRoute() ? aEnvironment->GetRoute() : nullptr;
    // A route needs two nodes to have any length to search along. With fewer, aMode is ignored and
    // the search goes around its centre, still on the given map.
    if (!route || route->NodeCount() < 2) {
        aSource.SetContext(nullptr, map, 0, 0, CPOIDataSource::EAroundCentre);
        return;
    }
    CGpsTracker* tracker = aEnvironment->GetGpsTracker();
    int32_t from = 0, ahead = route->GetTotalLength();
    if (tracker && tracker->HasValidFix()) {
        // The tracker's index is forced into the node range before it is used: -1 becomes 0, and
        // 12 on a route of 10 nodes becomes 9. The check for two nodes above keeps the upper bound
        // from falling below the lower one.
        const int32_t index = std::clamp(tracker->GetRouteIndex(), 0, route->NodeCount() - 1);
        from = route->Node(index).iLength;
        ahead = tracker->GetDistanceToDestination();
    }
    aSource.SetContext(route, map, from, ahead, aMode);
}

CPOIDataSource* CreateSourceForCategory(CGameEnvironment* aEnvironment, int32_t aCategoryId) {
    CPoiCategories* categories = aEnvironment ? aEnvironment->GetPoiCategories() : nullptr;
    CPoiSets* sets = aEnvironment ? aEnvironment->GetPoiSets() : nullptr;
    if (!categories || !sets) return nullptr;
    if (aCategoryId == KPoiAllCategories) return CreatePOIDataSource(1, 0, *categories, *sets, nullptr);
    const int32_t index = categories->FindById(aCategoryId);
    // An id that is not in the table silently selects the category at index 0 instead of failing.
    return CreatePOIDataSource(0, index >= 0 ? index : 0, *categories, *sets, nullptr);
}

// ---- the cheapest fuel -----------------------------------------------------------------------------------

void CCheapestFuelFinder::Start() {
    CPOIDataSource* source = iEngine.Source();
    if (source) {
        // Price order is what makes result 0 the cheapest station when RunL reads it at the end.
        // The centre is set after it because that call restarts the search.
        source->SetSortMode(CPOIDataSource::EPrice);
        source->SetCentre(iEngine.Point().x, iEngine.Point().y);
    }
    After(0);
}

void CCheapestFuelFinder::RunL() {
    CPOIDataSource* source = iEngine.Source();
    // A slice after the restart that Start made begins the search anew; a
    // failed slice ends it as if complete.
    const int32_t step = source ? source->Search(KPoiSearchSliceMs) : 0;
    if (step == 1 || step == CPOIDataSource::KRestart) {
        After(-1);
        return;
    }
    TCheapestFuelRecord record;
    const CPOIDataSource::TPOIData* cheapest = source ? source->GetResult(0) : nullptr;
    if (cheapest) {
        record.iPrice = cheapest->iFuelPrice;
        record.iDistance = cheapest->iDistance;
        record.iName.Copy(cheapest->iText);
    }
    // The point belongs to the engine's source. An owner that replaces or deletes that source must
    // not use the pointer afterwards; the record holds copies of the price, distance and name.
    OnCheapestFound(record, cheapest);
}

// ---- the safety cameras ----------------------------------------------------------------------------------

// Every safety-camera category of the table, in table order.
class CCameraFinderActive::TCameraSupplier : public MPoiCategorySupplier {
public:
    explicit TCameraSupplier(const CPoiCategories& aCategories) : iCategories(aCategories) {}
    int32_t NextCategory() override {
        while (iNext < iCategories.Count()) {
            const int32_t index = iNext++;
            if (iCategories.GetDisplayFlag(index)) return index;
        }
        iNext = 0;
        return -1;
    }

private:
    const CPoiCategories& iCategories;
    int32_t iNext = 0;
};

CCameraFinderActive::CCameraFinderActive(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    iManager = CameraManager();
    if (iManager) iManager->AddObserver(this);
}

CCameraFinderActive::~CCameraFinderActive() {
    if (iManager) iManager->RemoveObserver(this);
    Release();
}

// The engine goes first because the source it owns was built over the supplier and refers to it.
// Both pointers are cleared, so a repeated call does nothing.
void CCameraFinderActive::Release() {
    delete iEngine;
    iEngine = nullptr;
    delete iSupplier;
    iSupplier = nullptr;
}

int32_t CCameraFinderActive::SearchesMapCameras() const {
    // Without a camera service the map's own cameras are all there is.
    return iManager ? iManager->SearchesMapCameras() : 1;
}

const IRoute* CCameraFinderActive::PlannedRoute() const {
    return iEnvironment && iEnvironment->HasRoute() ? iEnvironment->GetRoute() : nullptr;
}

// Begins a fresh run, dropping the engine and supplier of an earlier one. The list must live until
// the run ends, since later passes write to it. The first slice runs inside this call, so entries
// may be there when it returns.
void CCameraFinderActive::Start(CRenderPoiCallback& aList) {
    iFinished = iRestart = 0;
    iList = &aList;
    Release();
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    CPoiSets* sets = iEnvironment ? iEnvironment->GetPoiSets() : nullptr;
    CPOIDataSource* source = nullptr;
    iCameraCategory = 0;
    if (categories && sets) {
        iSupplier = new (std::nothrow) TCameraSupplier(*categories);
        if (iSupplier) source = CreatePOIDataSourceForSupplier(*iSupplier, *categories, *sets, nullptr);
        if (source) source->SetMaxResults(KMapResults);
        // Service cameras carry no table category, so they are drawn with the first safety-camera
        // category found here, or with index 0 if the table has none.
        for (int32_t i = 0; i < categories->Count(); ++i)
            if (categories->GetDisplayFlag(i)) {
                iCameraCategory = i;
                break;
            }
    }
    // From the vehicle, or from the route's start without a good fix.
    TPoint reference;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    const IRoute* route = PlannedRoute();
    if (tracker && tracker->HasValidFix()) tracker->GetPosition(reference);
    else if (route && route->NodeCount() > 0) reference = TPoint(route->Node(0).iX, route->Node(0).iY);
    iEngine = new CEngine_POI(iEnvironment);
    if (iEngine) {
        iEngine->SetSource(source, reference, CEngine_POI::ERefRoute, iEnvironment ? iEnvironment->GetMapData() : nullptr);
    } else {
        delete source;
        source = nullptr;
    }
    if (source) SetRouteContext(iEnvironment, *source, CPOIDataSource::EAlongRouteFromCentre);
    // Both the pointer and the generation are kept, because a route planned anew in the same
    // object keeps its address and shows the change in its generation alone.
    iSearchRoute = route;
    iSearchGeneration = route ? route->GetGeneration() : -1;
    // Setting the centre starts the map search. It is left out when map cameras are not wanted, as
    // CollectCameras then skips the searching state.
    if (source && SearchesMapCameras()) source->SetCentre(reference.x, reference.y);
    // Entry 0 belongs to the owner, so the list starts with a count of 1 and the first camera goes
    // to index 1.
    iListCount = 1;
    iList->SetCount(1);
    iMobile = iOther = 0;
    iResume = 0;
    iNearestCount = 0;
    iState = ECollecting;
    RunL();
}

void CCameraFinderActive::OnCameraRemoved(int32_t aIndex) {
    // The cameras behind the removed one moved down: the next to examine too.
    if (iState == ECollecting && iResume > 0 && iResume >= aIndex) --iResume;
}

void CCameraFinderActive::RunL() {
    // The next pass is armed before the step runs, so that a step which ends the run can still
    // take it back through Finish. Armed afterwards, a finished run would keep being called.
    After(0);
    switch (iState) {
        case ECollecting: CollectCameras(); break;
        case ESearchingMap: SearchMapCameras(); break;
        case EPublishing: PublishMapCameras(); break;
        default: break;
    }
}

// Leaves iFinished alone, so a run cancelled from outside does not look finished. The counters and
// the entries already listed stay too.
void CCameraFinderActive::DoCancel() {
    Release();
    iState = EIdle;
}

// The flags are set before Cancel, whose DoCancel frees the engine and its source. A caller
// holding a source pointer must therefore return without touching it again.
void CCameraFinderActive::Finish(int32_t aRestart) {
    if (aRestart) iRestart = 1;
    iFinished = 1;
    if (iScheduler) iScheduler->Remove(this);
    Cancel();
}

// Stores the generation it compares, so each change is reported once. IsOnRoute calls this as well
// and uses up a pending change.
int32_t CCameraFinderActive::MapChanged() {
    const int32_t generation = iEnvironment ? iEnvironment->MapGeneration() : -1;
    if (generation == iMapGeneration) return 0;
    iMapGeneration = generation;
    return 1;
}

int32_t CCameraFinderActive::IsOnRoute(const TPoint& aPosition, int32_t) {
    CRoute* route = iEnvironment && iEnvironment->HasRoute() ? iEnvironment->GetRoute() : nullptr;
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    if (!route || !iEnvironment->GetMapData() || !tracker || !tracker->HasValidFix()) return 0;
    MapChanged();
    TPoint onLine;
    const int32_t segment = route->FindNearestNode(aPosition, &onLine, nullptr, 0, 0, -1);
    // A segment starts at its node and needs a following one: with 10 nodes, 0 to 8 are valid and
    // 9 is refused.
    if (segment < 0 || segment >= route->NodeCount() - 1) return 0;
    return MapDistance(onLine, aPosition) <= KOnRouteMetres ? 1 : 0;
}

// A query with a side effect: an answer of 0 also records the camera, and later ones are measured
// against it. The limit is exclusive, so a camera 29 m away is dropped and one 30 m away is kept.
int32_t CCameraFinderActive::IsNearAcceptedCamera(const CCameraData& aCamera) {
    for (const CCameraData& accepted : iAccepted) {
        if (accepted.iPosition == aCamera.iPosition && accepted.iType == aCamera.iType && accepted.iKind == aCamera.iKind)
            continue;
        if (MapDistance(accepted.iPosition, aCamera.iPosition) < KSameCameraMetres) return 1;
    }
    iAccepted.insert(iAccepted.begin(), aCamera);
    return 0;
}

// Keeps the 39 nearest cameras. Until the list is full they are appended in the order they arrive.
// After that a nearer camera overwrites the farthest: if that is 900 m away at list index 12, a
// camera at 400 m takes over index 12. The list itself is therefore not in order of distance.
void CCameraFinderActive::AddToList(const CCameraData& aCamera, int32_t aDistance) {
    TPoiRecord record;
    record.iWorld = aCamera.iPosition;
    record.iCategory = iCameraCategory;
    record.iSecondValue = KMaxClass;
    constexpr int32_t last = KListEntries - 2;  // the table's last pair once full
    if (iListCount < KListEntries) {
        const int32_t index = iListCount++;
        iList->SetEntry(index, record);
        iList->SetCount(iListCount);
        iNearest[iNearestCount++] = {aDistance, index};
    } else if (aDistance < iNearest[last].first) {
        iList->SetEntry(iNearest[last].second, record);
        iNearest[last].first = aDistance;
    } else {
        return;
    }
    // Sorting starts with the 39th pair and is repeated after each replacement, which keeps the
    // farthest camera in the last slot for the comparison above. A camera exactly as far away does
    // not replace it.
    if (iNearestCount == KListEntries - 1) {
        std::stable_sort(iNearest, iNearest + iNearestCount,
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
}

void CCameraFinderActive::CollectCameras() {
    CGpsTracker* tracker = iEnvironment ? iEnvironment->GetGpsTracker() : nullptr;
    if (!tracker || !tracker->HasValidFix()) return;  // tried again on the next pass
    // Index 0 marks the start of a pass over the cameras. A resumed slice must keep both lists, or
    // duplicates and removed positions found earlier would be forgotten.
    if (iResume == 0) {
        iExcluded.clear();
        iAccepted.clear();
    }
    // Read again in each slice, so distances in one run can be measured from different places
    // while the vehicle moves.
    tracker->GetPosition(iVehicle);
    const int64_t began = TickCountMs();
    ICameraManager* manager = iManager;
    const int32_t count = manager ? manager->CameraCount() : 0;
    for (int32_t i = iResume; i < count; ++i) {
        CCameraData camera;
        if (manager->CameraAt(i, camera)) {
            if (camera.iRemoval) {
                // Removed positions are not shown; they are remembered so that PublishMapCameras
                // can leave out a map camera at the same place.
                iExcluded.push_back(camera.iPosition);
            } else if (!IsSkippedCameraType(camera.iType)) {
                const int32_t kind = CameraTypeToWarnerKind(camera.iType);
                // The order of the two tests matters: IsNearAcceptedCamera records what it lets
                // through, so an off-route camera tested first could suppress a real one nearby.
                if (IsOnRoute(camera.iPosition, kind) && !IsNearAcceptedCamera(camera)) {
                    AddToList(camera, MapDistance(iVehicle, camera.iPosition));
                    // The zone test affects the counters alone; the camera has already been
                    // offered to the list. The counters also include cameras that AddToList turned
                    // away as too far.
                    if (!iEnvironment->IsInZoneCountry(camera.iPosition, 1)) {
                        if (kind == KMobileCameraKind) ++iMobile;
                        else ++iOther;
                    }
                }
            }
        }
        // Checked after each camera, so every slice makes progress however slow a single camera
        // is. If time runs out at index 99, the next pass goes on at 100.
        if (TickCountMs() - began > KPoiSearchSliceMs) {
            iResume = i + 1;
            return;
        }
    }
    iResume = 0;
    // A count above 1 means there is a camera besides the owner's entry. The redraw is asked for
    // just when the status screen of this layout is the one on display.
    if (iListCount > 1) {
        CGadgetControllerInterface* controller = iEnvironment->GetGadgetController();
        const int32_t status = iEnvironment->Features().IsEnabled(KFeaturePanelLayout) ? KPanelStatusScreen : KStatusScreen;
        if (controller && controller->CurrentGadgetId() == status) controller->InvalidateCurrent();
    }
    iState = SearchesMapCameras() ? ESearchingMap : EPublishing;
}

void CCameraFinderActive::SearchMapCameras() {
    CPOIDataSource* source = iEngine ? iEngine->Source() : nullptr;
    // Without a source the run still goes on to publishing, so that it finishes normally with the
    // service's cameras.
    if (!source) {
        iState = EPublishing;
        return;
    }
    const IRoute* planned = PlannedRoute();
    // The source was given the old route as its context, so its results would no longer fit. The
    // run ends and asks its owner for a restart instead of carrying on.
    if (iSearchRoute != planned || (planned && planned->GetGeneration() != iSearchGeneration)) {
        Finish(1);
        return;
    }
    const int32_t step = source->Search(KPoiSearchSliceMs);
    if (step == CPOIDataSource::KRestart) {
        Finish(1);
        return;
    }
    // 1 means there is more to search and the state stays. Any other step, a failed one included,
    // publishes what has been found so far.
    if (step != 1) iState = EPublishing;
}

void CCameraFinderActive::PublishMapCameras() {
    CPOIDataSource* source = iEngine ? iEngine->Source() : nullptr;
    CPoiCategories* categories = iEnvironment ? iEnvironment->GetPoiCategories() : nullptr;
    for (int32_t i = 0; source && categories && i < source->ResultCount(); ++i) {
        const CPOIDataSource::TPOIData* poi = source->GetResult(i);
        const TPoint at(poi->iX, poi->iY);
        // The positions must match exactly; a map camera even slightly away from a removed
        // position is kept.
        if (std::find(iExcluded.begin(), iExcluded.end(), at) != iExcluded.end()) continue;
        if (poi->iRouteRelation == CPOIDataSource::ENoRoute) continue;
        // Classes 0 to 20 are accepted, both ends included.
        if (poi->iClass < 0 || poi->iClass > KMaxClass) continue;
        // The map's cameras are the safety-camera categories' points: fixed ones.
        const int32_t kind = categories->GetDisplayFlag(poi->iCategory) ? 0 : -1;
        if (kind == KMobileCameraKind) ++iMobile;
        else if (IsOtherCameraKind(kind)) ++iOther;
        else continue;
        // Comes after counting on purpose: with all 39 slots taken by service cameras, a map
        // camera still raises the counter but gets no entry.
        if (iListCount >= KListEntries) continue;
        TPoiRecord record;
        record.iWorld = at;
        record.iCategory = poi->iCategory;
        record.iName.Copy(poi->iText);
        record.iValue = KMapCameraKey;
        record.iSecondValue = poi->iClass;
        iList->SetEntry(iListCount++, record);
    }
    // Set once after the loop, so the map cameras appear in the list together. It must come before
    // Finish, which ends the run.
    iList->SetCount(iListCount);
    Finish(0);
}

}  // namespace destpoi

// The searches behind every list of points of interest, run in the
// background so that a list fills while the user watches: CEngine_POI, the
// small holder of one search (its source, its reference point and the map),
// the category suppliers that tell a search which categories to visit (the
// two car-park categories as one, the safety-camera categories, the user's
// own), CCheapestFuelFinder, the cheapest fuel station around a point or
// along the route, and CCameraFinderActive, the safety cameras ahead on the
// route: the service's cameras (the nearest 39 on the route, duplicates
// within 30 m dropped, positions reported as removed left out) and the
// map's own speed cameras. Each search runs in slices of 100 ms.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/active/Active.h"
#include "foundation/text/Tdes.h"
#include "poi/PoiDataSource.h"
#include "screens/destination/poi/PoiScreenServices.h"

class CData;
class CGameEnvironment;
class CPoiCategories;
class CPoiSets;
class CRenderPoiCallback;
class IRoute;

namespace destpoi {

// The search slice of every finder.
constexpr int32_t KPoiSearchSliceMs = 100;

// ---- the car parks

// The two car-park categories: the open areas (7369) and the garages (7313),
// shown as one under the name StrCarParkPoiName.
constexpr int32_t KCarParkCategoryId = 7369;
constexpr int32_t KSecondCarParkCategoryId = 7313;
inline bool IsCarParkCategory(int32_t aId) { return aId == KCarParkCategoryId; }
inline bool IsSecondCarParkCategory(int32_t aId) { return aId == KSecondCarParkCategoryId; }
inline int32_t CarParkCategoryId() { return KCarParkCategoryId; }
int32_t CarParkNameTextId();

// The category of a point as the screens name and draw it: the linked
// parent for a linked category.
int32_t ShownPoiCategory(const CPoiCategories& aCategories, int32_t aIndex);
// The category's name: its own for a user category (name text 540), else
// the language text (the own name when the language has none).
void PoiCategoryName(CGameEnvironment* aEnvironment, const CPoiCategories& aCategories, int32_t aIndex, Tdes& aOut);

// Whether a search groups the two car parks: its own setting, or device
// feature 212 for a setting of -1 (the criteria's reset value).
int32_t CarParkGroupingOf(CGameEnvironment* aEnvironment, int32_t aSetting);

// The index of category 7369, then of 7313, then -1 (and again).
class CCarParkCategorySupplier : public MPoiCategorySupplier {
public:
    explicit CCarParkCategorySupplier(const CPoiCategories& aCategories) : iCategories(aCategories) {}
    int32_t NextCategory() override;
    void Reset() { iNext = 0; }

private:
    const CPoiCategories& iCategories;
    int32_t iNext = 0;
};

// Every user category (a personal point file), in table order.
class CAllUserPOICatSupplier : public MPoiCategorySupplier {
public:
    explicit CAllUserPOICatSupplier(const CPoiCategories& aCategories) : iCategories(aCategories) {}
    int32_t NextCategory() override;

private:
    const CPoiCategories& iCategories;
    int32_t iNext = 0;
};

// ---- the holder of one search

class CEngine_POI : public CBase {
public:
    // What the reference point is.
    enum : int32_t { ERefRouteStart = 0, ERefCityCentre = 1, ERefHome = 2, ERefDestination = 3, ERefRoute = 4, ERefGps = 5 };

    explicit CEngine_POI(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {}
    ~CEngine_POI() override { delete iSource; }
    CEngine_POI(const CEngine_POI&) = delete;
    CEngine_POI& operator=(const CEngine_POI&) = delete;

    // The old source goes; aSource (may be null) is kept.
    void SetSource(CPOIDataSource* aSource, const TPoint& aPoint, int32_t aKind, CData* aMap);
    // The source goes; the reference and its kind stay.
    void DeleteSource() { SetSource(nullptr, iPoint, iKind, iMap); }
    CPOIDataSource* Source() const { return iSource; }
    const TPoint& Point() const { return iPoint; }
    int32_t Kind() const { return iKind; }
    CData* Map() const { return iMap; }
    CGameEnvironment* Environment() const { return iEnvironment; }
    CPoiCategories* Categories() const;

    const CPOIDataSource::TPOIData* Result(int32_t aIndex) const { return iSource ? iSource->GetResult(aIndex) : nullptr; }
    int32_t ResultCount() const { return iSource ? iSource->ResultCount() : 0; }
    int32_t DistanceAt(int32_t aIndex) const;
    // The name: the text up to its first '>', else "Unnamed (category)".
    void GetName(Tdes& aOut, int32_t aIndex) const;
    // The phone number as it is dialled at the point: international form
    // ('+' inserted) where the phone says so, else without its first '+'.
    void GetPhoneNumber(Tdes& aOut, int32_t aIndex) const;

private:
    CGameEnvironment* iEnvironment;
    CPOIDataSource* iSource = nullptr;
    CData* iMap = nullptr;
    TPoint iPoint;
    int32_t iKind = ERefRouteStart;
};

// The route context of a search from the vehicle along the planned route:
// from the tracker's route index (the route node's distance from the
// start) to the destination when it has a fix, else the whole route.
void SetRouteContext(CGameEnvironment* aEnvironment, CPOIDataSource& aSource, int32_t aMode);

// A source over every category (5555) or one category by id (index 0 when
// the id is not in the table); null without categories.
CPOIDataSource* CreateSourceForCategory(CGameEnvironment* aEnvironment, int32_t aCategoryId);

// ---- the cheapest fuel

struct TCheapestFuelRecord {
    int32_t iPrice = 0;     // hundredths; 0 when the station has no price (or none was found)
    int32_t iDistance = 0;  // metres
    Tbuf<256> iName;
};

class CCheapestFuelFinder : public COSALActive {
public:
    // Not armed; the owner prepares the holder (source, radius, route context).
    CCheapestFuelFinder(CEngine_POI& aEngine, CGameEnvironment* aEnvironment) : iEngine(aEngine), iEnvironment(aEnvironment) {}
    // Price order while searching, the centre set (which restarts the
    // search), armed for the next pass.
    void Start();
    // Once a run: the record and the cheapest point (null when none).
    virtual void OnCheapestFound(const TCheapestFuelRecord& aRecord, const CPOIDataSource::TPOIData* aPoi) = 0;

    void RunL() override;
    void DoCancel() override {}

protected:
    CEngine_POI& iEngine;
    CGameEnvironment* iEnvironment;
};

// ---- the safety cameras ahead

class CCameraFinderActive : public COSALActive, public CCameraEventObserver {
public:
    // The list's entries: 0 is the owner's, 1 to 39 the service's cameras.
    static constexpr int32_t KListEntries = 40;
    static constexpr int32_t KMapResults = 100;
    static constexpr int32_t KSameCameraMetres = 30;
    static constexpr int32_t KOnRouteMetres = 20;
    static constexpr int32_t KMaxClass = 20;
    // The info key of a map camera in the list.
    static constexpr int32_t KMapCameraKey = 256;
    enum : int32_t { EIdle = 0, ECollecting = 1, ESearchingMap = 2, EPublishing = 3 };

    explicit CCameraFinderActive(CGameEnvironment* aEnvironment);
    ~CCameraFinderActive() override;

    // Starts a run over aList (not owned): entry 0 stays the owner's.
    void Start(CRenderPoiCallback& aList);

    Tptr Name() const override { return Tptr("CCameraFinderActive"); }
    void RunL() override;
    void DoCancel() override;

    // CCameraEventObserver
    void OnCamerasChanged() override {}
    void OnCameraRemoved(int32_t aIndex) override;

    int32_t Finished() const { return iFinished; }
    int32_t RestartAsked() const { return iRestart; }
    int32_t State() const { return iState; }
    int32_t MobileCount() const { return iMobile; }
    int32_t OtherCount() const { return iOther; }
    int32_t ResumeIndex() const { return iResume; }
    int32_t AcceptedCount() const { return int32_t(iAccepted.size()); }
    // The service cameras kept: list index and metres from the vehicle.
    int32_t NearestCount() const { return iNearestCount; }

    // Whether a camera at aPosition lies on the planned route (within 20 m
    // of the route's line nearest to it, not beyond its last node).
    int32_t IsOnRoute(const TPoint& aPosition, int32_t aClass);
    // Whether another accepted camera lies within 30 m (the same camera
    // again does not count); when not, the camera is accepted.
    int32_t IsNearAcceptedCamera(const CCameraData& aCamera);
    int32_t MapChanged();

private:
    class TCameraSupplier;
    void CollectCameras();
    void SearchMapCameras();
    void PublishMapCameras();
    void Finish(int32_t aRestart);
    void Release();
    void AddToList(const CCameraData& aCamera, int32_t aDistance);
    int32_t SearchesMapCameras() const;
    const IRoute* PlannedRoute() const;

    CGameEnvironment* iEnvironment;
    ICameraManager* iManager = nullptr;  // the one registered with
    int32_t iFinished = 0;
    int32_t iRestart = 0;
    int32_t iMobile = 0;
    int32_t iOther = 0;
    int32_t iResume = 0;
    int32_t iMapGeneration = -1;
    CEngine_POI* iEngine = nullptr;
    TCameraSupplier* iSupplier = nullptr;
    CRenderPoiCallback* iList = nullptr;
    int32_t iState = EIdle;
    int32_t iListCount = 0;
    TPoint iVehicle;
    int32_t iCameraCategory = 0;
    const IRoute* iSearchRoute = nullptr;  // the route the map search runs along
    int32_t iSearchGeneration = -1;       // and its generation then (a route planned anew in place)
    std::vector<TPoint> iExcluded;
    std::vector<CCameraData> iAccepted;  // the newest first
    // The nearest-camera table: (metres, list index), sorted once full.
    std::pair<int32_t, int32_t> iNearest[KListEntries] = {};
    int32_t iNearestCount = 0;
};

}  // namespace destpoi

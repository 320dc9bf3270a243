// The navigator's location services behind the Location and LocationStorage
// interfaces. Every place they give a peer is a handle of the shared pool,
// owned by that peer and released when it goes. The Location service gives
// handles for the current position and for a position, copies and releases
// them, answers a handle's position, and finds its address on the map in
// steps of the scheduler (the reverse address worker). The storage service
// lists and stores the recent destinations, the favourites, the points of
// interest, the home location and the last stop, deletes them and reads
// their details and a point of interest's description.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/MapTypes.h"
#include "foundation/active/Active.h"
#include "reflection/interfaces/Generated.h"
#include "reflection/services/LocationHandlePool.h"
#include "reflection/services/ServiceEnd.h"

class CGameEnvironment;
class CNameFinder;
class CPoiSets;

namespace reflection {

constexpr uint16_t KLocationInterface = 71;
constexpr uint16_t KLocationStorageInterface = 73;
constexpr uint16_t KLocationCategoryInterface = 72;
// The distance value of a location that was not measured or lies 65,536 m
// or more away.
constexpr uint16_t KFarDistance = 65535;

inline CLocationHandlePool::TOwner OwnerOf(IInterfaceSide* aPeer) {
    return reinterpret_cast<CLocationHandlePool::TOwner>(aPeer);
}

// The map location at a point: the point entered, the road it was attached
// to (aCode says how, as the map's snapping does) and its distance from the
// point. False without a map to attach to (the location then holds the
// point alone and the distance is KFarDistance).
bool LocateOnMap(CGameEnvironment& aEnvironment, const TPoint& aPoint, int32_t aCode, TLocation& aOut,
                 uint16_t& aDistance);

// Gives a copy of the location a handle under the owner: false (nothing
// kept) when the pool is full or missing.
bool GiveHandle(CLocationHandlePool* aPool, CLocationHandlePool::TOwner aOwner, const TLocation& aLocation,
                int32_t aSource, uint32_t& aHandle, uint16_t aTag = 0);

// A point-of-interest search of the storage service: one category (its id)
// around a centre (centre mode 1: the vehicle; 0: iCentre; -1 none) within
// a radius (0: the search's default), optionally by a part of the name (in
// the navigator's 8-bit text), at most iMaxCount points. Each point found
// that lies at a road of the open map gets a handle under the owner, with
// its distance from the centre.
struct TPoiQuery {
    int32_t iCategoryId = -1;
    uint32_t iRadius = 0;
    int32_t iCentreMode = -1;
    TPoint iCentre;
    std::string iName;
    uint32_t iMaxCount = 0;
};
// 1 when at least one point was given a handle, else 0 (the results are
// then untouched for a search that could not run).
int32_t QueryPois(CGameEnvironment& aEnvironment, CLocationHandlePool* aPool, CLocationHandlePool::TOwner aOwner,
                  const TPoiQuery& aQuery, std::vector<std::pair<uint32_t, uint16_t>>& aResults);

// A point of interest's description as the storage service gives it:
// "<html><body>", the sets' description text of the point and
// "</body></html>", in UTF-8, at most 2,047 bytes; the empty text for a
// point without a description record or whose description is empty.
std::string PoiDescriptionPage(const CPoiSets& aSets, const CPOIDataSource::TPOIData& aRecord);

// The telephone number after a point-of-interest name, with its '+'
// marker inverted: "+331234" is kept as ">331234", "331234" as ">+331234".
std::string AppendPoiPhone(const std::string& aName, const std::string& aNumber);

// One address found for a handle: country, city, street and a house
// number (kind 2) or the crossing street (kind 1); UTF-8.
struct TFoundAddress {
    std::string iCountry, iCity, iThird, iStreet;
    uint8_t iKind = 0;
    std::string iDetail;
};

// A worker of queued requests on the environment's scheduler: one request
// at a time, one step of it a pass, the newest waiting request next; a
// finished request is dropped on the pass after its answer.
template <class TRequest> class CStepQueue : public COSALActive {
public:
    ~CStepQueue() override {
        if (iAdded && iScheduler) iScheduler->Remove(this);
    }
    void DoCancel() override {}
    void RunL() override {
        if (!iCurrent) return;
        if (iCurrent->iActive) {
            if (Step(iCurrent->iRequest) == 0) {
                iCurrent->iActive = false;
                Finished(iCurrent->iId, iCurrent->iRequest);
            }
            After(0);
            return;
        }
        for (auto at = iQueue.begin(); at != iQueue.end(); ++at)
            if (&*at == iCurrent) {
                iQueue.erase(at);
                break;
            }
        iCurrent = iQueue.empty() ? nullptr : &iQueue.front();
        if (iCurrent) {
            Restart();
            After(0);
        }
    }
    int32_t Waiting() const { return int32_t(iQueue.size()); }

protected:
    // False for an id already queued or without a scheduler.
    bool Enqueue(uint32_t aId, const TRequest& aRequest) {
        for (const TEntry& entry : iQueue)
            if (entry.iId == aId) return false;
        if (!iAdded) {
            COSALActiveScheduler* scheduler = ActiveScheduler();
            if (!scheduler || !scheduler->Add(this)) return false;
            iAdded = true;
        }
        iQueue.push_front(TEntry{aId, aRequest});
        if (!iCurrent) {
            iCurrent = &iQueue.front();
            Restart();
        }
        After(0);
        return true;
    }
    // 1 while the request needs more passes, 0 when it is finished.
    virtual int32_t Step(TRequest& aRequest) = 0;
    virtual void Finished(uint32_t aId, TRequest& aRequest) = 0;
    // A request becomes the current one.
    virtual void Restart() = 0;
    template <class F> void ForEachRequest(F aEach) {
        for (TEntry& entry : iQueue) aEach(entry.iRequest);
    }

private:
    struct TEntry {
        uint32_t iId;
        TRequest iRequest;
        bool iActive = true;
    };
    std::list<TEntry> iQueue;  // front: the newest
    TEntry* iCurrent = nullptr;
    bool iAdded = false;
};

struct TReverseRequest {
    uint32_t iHandle;
    IInterfaceSide* iPeer;
};

// The reverse address worker.
class CReverseAddressWorker : public CStepQueue<TReverseRequest> {
public:
    class MCallback {
    public:
        virtual ~MCallback() = default;
        virtual void OnAddressFound(const TFoundAddress* aAddress, uint32_t aQueryId, IInterfaceSide* aPeer,
                                    uint32_t aHandle) = 0;
    };

    CReverseAddressWorker(CGameEnvironment& aEnvironment, MCallback& aCallback)
        : iEnvironment(aEnvironment), iCallback(aCallback) {}

    // False for handle 0, a query id already queued, or no scheduler.
    bool Start(uint32_t aQueryId, uint32_t aHandle, IInterfaceSide* aPeer) {
        return aHandle != 0 && Enqueue(aQueryId, TReverseRequest{aHandle, aPeer});
    }
    // Requests of a peer that went are still run but not answered.
    void ForgetPeer(IInterfaceSide* aPeer) {
        ForEachRequest([&](TReverseRequest& aRequest) {
            if (aRequest.iPeer == aPeer) aRequest.iPeer = nullptr;
        });
    }

    Tptr Name() const override { return Tptr("CLocationQueryGetAddressWorker"); }

protected:
    int32_t Step(TReverseRequest& aRequest) override;
    void Finished(uint32_t aId, TReverseRequest& aRequest) override;
    void Restart() override {
        iStep = EStart;
        iFound = false;
    }

private:
    enum { EStart = 0, EGeocoding = 1, EBuild = 2 };
    void BuildAddress(TLocation& aLocation, TFoundAddress& aOut);

    CGameEnvironment& iEnvironment;
    MCallback& iCallback;
    int32_t iStep = EStart;
    TFoundAddress iAddress;
    bool iFound = false;
};

// One address search: the texts its level uses in the navigator's 8-bit
// form, each cut to 127 bytes.
struct TAddressQuery {
    static constexpr int32_t KTextLimit = 127;
    uint32_t iLevel = 0;
    IInterfaceSide* iOwner = nullptr;
    uint16_t iRequest = 0;
    std::string iCountry, iCity, iThird, iStreet, iHouseNumber, iCrossing;
    int32_t iMaxCount = -1;
    uint32_t iFirst = 0;
    // Level 1 always; 2 and 3 need the country; 4 also the city or the
    // third text; 5 also the street. Other levels never.
    bool IsComplete() const;
};

// The address search worker: one query at a time, one step of it a pass
// through a name finder of its own over the open map, the newest waiting
// query first. Every location found gets a handle under the query's peer.
class CAddressQueryWorker : public CStepQueue<TAddressQuery> {
public:
    class MCallback {
    public:
        virtual ~MCallback() = default;
        virtual void OnAddressResults(const std::vector<std::pair<uint32_t, uint16_t>>& aResults, uint32_t aQueryId,
                                      const TAddressQuery& aQuery) = 0;
    };

    CAddressQueryWorker(CGameEnvironment& aEnvironment, MCallback& aCallback)
        : iEnvironment(aEnvironment), iCallback(aCallback) {}
    ~CAddressQueryWorker() override;

    // False for an incomplete query, an id already queued, or no scheduler.
    bool Start(uint32_t aQueryId, const TAddressQuery& aQuery) {
        return aQuery.IsComplete() && Enqueue(aQueryId, aQuery);
    }
    void ForgetPeer(IInterfaceSide* aPeer) {
        ForEachRequest([&](TAddressQuery& aQuery) {
            if (aQuery.iOwner == aPeer) aQuery.iOwner = nullptr;
        });
    }

    Tptr Name() const override { return Tptr("CLocationQueryAddressWorker"); }

protected:
    int32_t Step(TAddressQuery& aQuery) override;
    void Finished(uint32_t aId, TAddressQuery& aQuery) override;
    void Restart() override {
        iStep = EStart;
        iResults.clear();
    }

private:
    enum { EStart = 0, ECitySearch = 1, EStreetSearch = 2, ECityResults = 4 };
    int32_t Countries(TAddressQuery& aQuery);
    int32_t PollCity(TAddressQuery& aQuery);
    int32_t PollStreet(TAddressQuery& aQuery);
    int32_t Details(TAddressQuery& aQuery);
    bool Add(const TAddressQuery& aQuery, TLocation& aLocation, uint16_t aValue, int32_t aSource);

    CGameEnvironment& iEnvironment;
    MCallback& iCallback;
    int32_t iStep = EStart;
    CNameFinder* iFinder = nullptr;
    TLocation iScratch;
    std::vector<std::pair<uint32_t, uint16_t>> iResults;
};

class CLocationFemale : public CBase,
                        public ILocationFemale,
                        public CServiceFemale,
                        public IDatabaseObserver,
                        public CReverseAddressWorker::MCallback,
                        public CAddressQueryWorker::MCallback {
public:
    explicit CLocationFemale(CGameEnvironment& aEnvironment);
    ~CLocationFemale() override;

    int32_t RegisterPeer(ILocationMale* aPeer) override { return AddPeer(aPeer); }
    int32_t UnregisterPeer(ILocationMale* aPeer) override { return RemovePeer(aPeer); }
    int32_t QueryCurrentLocation(ILocationMale* aCaller, uint16_t aRequest) override {
        return Receive(aCaller, "QueryCurrentLocation", {TValue::Int(aRequest)});
    }
    int32_t QueryPosition(ILocationMale* aCaller, uint16_t aRequest, const TWgs84Position* aPosition, uint32_t aFirst,
                          uint8_t aMaxCount) override {
        if (!aPosition) return 0;
        return Receive(aCaller, "QueryPosition",
                       {TValue::Int(aRequest), ToValue(*aPosition), TValue::Int(aFirst), TValue::Int(aMaxCount)});
    }
    int32_t QueryAddress(ILocationMale* aCaller, uint16_t aRequest, uint8_t aLevel, const TLocationAddress* aAddress,
                         uint32_t aFirst, uint8_t aMaxCount) override {
        if (!aAddress) return 0;
        return Receive(aCaller, "QueryAddress", {TValue::Int(aRequest), TValue::Int(aLevel), ToValue(*aAddress),
                                                 TValue::Int(aFirst), TValue::Int(aMaxCount)});
    }
    int32_t ReleaseLocations(ILocationMale* aCaller, TList<uint32_t> aLocations) override {
        return Receive(aCaller, "ReleaseLocations", {HandleList(aLocations)});
    }
    int32_t CopyLocation(ILocationMale* aCaller, uint16_t aRequest, uint32_t aLocation) override {
        return Receive(aCaller, "CopyLocation", {TValue::Int(aRequest), TValue::Int(aLocation)});
    }
    int32_t GetAddress(ILocationMale* aCaller, uint32_t aLocation) override {
        return Receive(aCaller, "GetAddress", {TValue::Int(aLocation)});
    }
    int32_t GetPosition(ILocationMale* aCaller, uint32_t aLocation, uint8_t aKind) override {
        return Receive(aCaller, "GetPosition", {TValue::Int(aLocation), TValue::Int(aKind)});
    }

    // IDatabaseObserver: when a map closes the peers' handles keep only
    // their entered points.
    void OnMapLoading() override {}
    void OnMapOpened(int32_t) override {}
    void OnMapClosing(int32_t) override {}
    void OnMapClosed(int32_t aGeneration) override;

    void OnAddressFound(const TFoundAddress* aAddress, uint32_t aQueryId, IInterfaceSide* aPeer,
                        uint32_t aHandle) override;

    void OnAddressResults(const std::vector<std::pair<uint32_t, uint16_t>>& aResults, uint32_t aQueryId,
                          const TAddressQuery& aQuery) override;

    uint32_t NextQueryId() const { return iNextQueryId; }

protected:
    void Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) override;
    void OnPeerUnregistered(IInterfaceSide* aPeer) override;

private:
    void QueryPosition(IInterfaceSide* aCaller, uint16_t aRequest, const TPoint* aPoint, uint8_t aMaxCount, int32_t aSource);
    void CopyLocation(IInterfaceSide* aCaller, uint16_t aRequest, uint32_t aHandle);
    void GetPosition(IInterfaceSide* aCaller, uint32_t aHandle, uint8_t aKind);
    void GetAddress(IInterfaceSide* aCaller, uint32_t aHandle);

    void QueryAddress(IInterfaceSide* aCaller, const TArguments& aArguments);

    CReverseAddressWorker* iReverse = nullptr;
    CAddressQueryWorker* iAddresses = nullptr;
    uint32_t iNextQueryId = 4096;
};

class CLocationStorageFemale : public CBase, public ILocationStorageFemale, public CServiceFemale {
public:
    enum TStore : uint8_t { ERecents = 1, EFavourites = 2, EPois = 3, EHome = 4, ELastStop = 5 };
    // The numbers the details give the home location and a favourite.
    static constexpr uint32_t KHomeNumber = 2147483647u;
    static constexpr uint32_t KFavouriteNumber = 2147483646u;

    explicit CLocationStorageFemale(CGameEnvironment& aEnvironment) : CServiceFemale(KLocationStorageInterface, aEnvironment) {}
    ~CLocationStorageFemale() override;

    int32_t RegisterPeer(ILocationStorageMale* aPeer) override { return AddPeer(aPeer); }
    int32_t UnregisterPeer(ILocationStorageMale* aPeer) override { return RemovePeer(aPeer); }
    int32_t QueryLocations(ILocationStorageMale* aCaller, uint16_t aRequest, uint8_t aStore, const uint32_t* aCategory,
                           const char* aName, const TSearchArea* aArea, uint32_t aFirst, uint8_t aMaxCount) override {
        return Receive(aCaller, "QueryLocations",
                       {TValue::Int(aRequest), TValue::Int(aStore), aCategory ? Given(TValue::Int(*aCategory)) : Absent(),
                        TValue::Text(aName ? aName : ""), aArea ? Given(ToValue(*aArea)) : Absent(), TValue::Int(aFirst),
                        TValue::Int(aMaxCount)});
    }
    int32_t GetLocationDetails(ILocationStorageMale* aCaller, uint32_t aLocation) override {
        return Receive(aCaller, "GetLocationDetails", {TValue::Int(aLocation)});
    }
    int32_t GetLocationDescription(ILocationStorageMale* aCaller, uint32_t aLocation) override {
        return Receive(aCaller, "GetLocationDescription", {TValue::Int(aLocation)});
    }
    int32_t StoreLocation(ILocationStorageMale* aCaller, uint16_t aRequest, uint32_t aLocation, uint8_t aStore,
                          const TLocationDetails* aDetails) override {
        if (!aDetails) return 0;
        return Receive(aCaller, "StoreLocation",
                       {TValue::Int(aRequest), TValue::Int(aLocation), TValue::Int(aStore), ToValue(*aDetails)});
    }
    int32_t DeleteLocations(ILocationStorageMale* aCaller, TList<uint32_t> aLocations) override {
        return Receive(aCaller, "DeleteLocations", {HandleList(aLocations)});
    }
    int32_t ReleaseLocations(ILocationStorageMale* aCaller, TList<uint32_t> aLocations) override {
        return Receive(aCaller, "ReleaseLocations", {HandleList(aLocations)});
    }

protected:
    void Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) override;
    void OnPeerUnregistered(IInterfaceSide* aPeer) override;

private:
    void QueryLocations(IInterfaceSide* aCaller, const TArguments& aArguments);
    void StoreLocation(IInterfaceSide* aCaller, const TArguments& aArguments);
    void DeleteLocation(ILocationObject& aObject);
    void DeletePoi(const CLocationObjectPOI& aObject);
    TValue Details(const ILocationObject& aObject) const;
    std::string Description(uint32_t aHandle) const;
    void QueryPoiStore(IInterfaceSide* aCaller, const TArguments& aArguments, std::vector<uint32_t>& aHandles);
    bool StorePoi(IInterfaceSide* aCaller, const TLocation& aLocation, const TValue& aDetails, uint32_t& aHandle);
};

// The point-of-interest categories by their numbers (the ids of the
// environment's type list; the user's own from 20000): found by name,
// named, created as a user file of that name, deleted; every peer hears
// when categories come and go.
class CLocationCategoryFemale : public CBase, public ILocationCategoryFemale, public CServiceFemale, public IPOITypeListObserver {
public:
    explicit CLocationCategoryFemale(CGameEnvironment& aEnvironment);
    ~CLocationCategoryFemale() override;

    int32_t RegisterPeer(ILocationCategoryMale* aPeer) override { return AddPeer(aPeer); }
    int32_t UnregisterPeer(ILocationCategoryMale* aPeer) override { return RemovePeer(aPeer); }
    int32_t GetCategoryId(ILocationCategoryMale* aCaller, uint16_t aRequest, const char* aName) override {
        return Receive(aCaller, "GetCategoryId", {TValue::Int(aRequest), TValue::Text(aName ? aName : "")});
    }
    int32_t DeleteCategory(ILocationCategoryMale* aCaller, uint16_t aRequest, uint32_t aCategory) override {
        return Receive(aCaller, "DeleteCategory", {TValue::Int(aRequest), TValue::Int(aCategory)});
    }
    int32_t GetCategoryName(ILocationCategoryMale* aCaller, uint32_t aCategory) override {
        return Receive(aCaller, "GetCategoryName", {TValue::Int(aCategory)});
    }
    int32_t FindCategories(ILocationCategoryMale* aCaller, uint16_t aRequest, const char* aName, uint32_t aFirst,
                           uint8_t aMaxCount) override {
        return Receive(aCaller, "FindCategories", {TValue::Int(aRequest), TValue::Text(aName ? aName : ""),
                                                   TValue::Int(aFirst), TValue::Int(aMaxCount)});
    }

    // The type list changed: the ids added and removed since it was seen.
    void OnPoiTypeListChanged() override;

protected:
    void Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) override;

private:
    // The name of the category at a type-list index, 8-bit.
    std::string NameAt(int32_t aIndex) const;
    std::vector<int32_t> Ids() const;

    std::vector<int32_t> iKnownIds;
};

} // namespace reflection

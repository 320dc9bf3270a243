// The one pool of location handles of the inter-process services. Peers
// never see a map location: every service that produces one wraps a copy in
// a location object, gives it a handle here under the peer that asked, and
// any service turns a handle back into the location later. Handles are even,
// start at 4096 and are never given out twice; at most 4096 are live. The
// pool remembers each peer's handles so that they go when the peer goes.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Base.h"
#include "poi/PoiDataSource.h"

namespace reflection {

// Where a location came from: it decides what the storage service does
// with a handle.
enum TLocationSource : int32_t {
    ELocationSourcePlace = 0,      // a route point, the map at a position, a street or house number found
    ELocationSourceArea = 1,       // a country or a city found
    ELocationSourcePoi = 3,
    ELocationSourceFavourite = 4,
    ELocationSourceHome = 5,
    ELocationSourceRecent = 6,
    ELocationSourceLastStop = 7,
    ELocationSourceCurrent = 8,
};

class ILocationObject : public CBase {
public:
    ILocationObject(const TLocation& aLocation, int32_t aSource) : iLocation(aLocation), iSource(aSource) {}
    // A copy with the same source; null when memory runs out.
    virtual ILocationObject* Clone() const;

    TLocation iLocation;
    int32_t iSource;
};

// A point of interest given out: its map location and the record the
// point-of-interest search found it by (position, category index, name,
// description record, place in its set).
class CLocationObjectPOI : public ILocationObject {
public:
    CLocationObjectPOI(const TLocation& aLocation, const CPOIDataSource::TPOIData& aRecord)
        : ILocationObject(aLocation, ELocationSourcePoi), iRecord(aRecord) {}
    ILocationObject* Clone() const override;

    CPOIDataSource::TPOIData iRecord;
};

class CLocationHandlePool : public CBase {
public:
    static constexpr uint32_t KFirstHandle = 4096;
    static constexpr int32_t KMaxLive = 4096;

    // The owner is the peer the handle is given to.
    using TOwner = uintptr_t;

    ~CLocationHandlePool() override;

    // Gives the object (then the pool's) a new handle under the owner.
    // False when 4096 handles are live: nothing is written and the caller
    // still owns the object.
    bool Allocate(TOwner aOwner, ILocationObject* aObject, uint32_t& aHandle, uint16_t aTag);
    // 1 and the object (still the pool's) for a live handle, else 0.
    int32_t Lookup(uint32_t aHandle, ILocationObject*& aObject) const;
    // 1 when the handle was live (any owner's), else 0.
    int32_t Release(uint32_t aHandle);
    // True when at least one handle of the owner was released; the owner
    // is forgotten in every case.
    bool ReleaseAll(TOwner aOwner);
    // 1 and a copy of the owner's handles in the order given, 0 for an
    // owner never seen.
    int32_t GetOwnerHandles(TOwner aOwner, std::vector<uint32_t>& aOut) const;
    // Every live handle of the list becomes an empty location that keeps
    // only its entered point (their map references died with the map).
    int32_t ResetToPositions(const std::vector<uint32_t>& aHandles);

    int32_t LiveCount() const { return int32_t(iHandles.size()); }

private:
    struct TEntry {
        TOwner iOwner;
        ILocationObject* iObject;
        uint16_t iTag;
    };
    std::unordered_map<uint32_t, TEntry> iHandles;
    std::unordered_map<TOwner, std::vector<uint32_t>> iOwners;
    uint32_t iNextHandle = KFirstHandle;
};

} // namespace reflection

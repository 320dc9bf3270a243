/*
 * Keeps location objects under numeric handles in two tables that have to agree, one from handle
 * to object and one from owner to handles. Allocation enters a handle in both, and a single
 * release takes it out of both. The pool deletes the objects it holds, so a pointer from a lookup
 * is good only until its handle is released.
 */
#include "reflection/services/LocationHandlePool.h"

#include <algorithm>
#include <new>

namespace reflection {

ILocationObject* ILocationObject::Clone() const { return new ILocationObject(iLocation, iSource); }

// The copy takes the record along, so a description or a deletion works through a copied handle
// too.
ILocationObject* CLocationObjectPOI::Clone() const { return new CLocationObjectPOI(iLocation, iRecord); }

CLocationHandlePool::~CLocationHandlePool() {
    for (auto& entry : iHandles) delete entry.second.iObject;
}

bool CLocationHandlePool::Allocate(TOwner aOwner, ILocationObject* aObject, uint32_t& aHandle, uint16_t aTag) {
    if (!aObject || int32_t(iHandles.size()) >= KMaxLive) return false;
    const uint32_t handle = iNextHandle;
    iHandles.emplace(handle, TEntry{aOwner, aObject, aTag});
    iOwners[aOwner].push_back(handle);
    iNextHandle += 2;
    aHandle = handle;
    return true;
}

int32_t CLocationHandlePool::Lookup(uint32_t aHandle, ILocationObject*& aObject) const {
    const auto found = iHandles.find(aHandle);
    if (found == iHandles.end()) return 0;
    aObject = found->second.iObject;
    return 1;
}

int32_t CLocationHandlePool::Release(uint32_t aHandle) {
    const auto found = iHandles.find(aHandle);
    if (found == iHandles.end()) return 0;
    const auto owner = iOwners.find(found->second.iOwner);
    if (owner != iOwners.end()) {
        auto& list = owner->second;
        // The owner's entry stays even when its list becomes empty, so GetOwnerHandles then
        // answers 1 with no handles.
        list.erase(std::find(list.begin(), list.end(), aHandle));
    }
    delete found->second.iObject;
    iHandles.erase(found);
    return 1;
}

bool CLocationHandlePool::ReleaseAll(TOwner aOwner) {
    const auto owner = iOwners.find(aOwner);
    if (owner == iOwners.end()) return false;
    int32_t released = 0;
    for (const uint32_t handle : owner->second) {
        const auto found = iHandles.find(handle);
        if (found == iHandles.end()) continue;
        delete found->second.iObject;
        iHandles.erase(found);
        ++released;
    }
    iOwners.erase(owner);
    return released > 0;
}

int32_t CLocationHandlePool::GetOwnerHandles(TOwner aOwner, std::vector<uint32_t>& aOut) const {
    const auto owner = iOwners.find(aOwner);
    if (owner == iOwners.end()) return 0;
    aOut = owner->second;
    return 1;
}

int32_t CLocationHandlePool::ResetToPositions(const std::vector<uint32_t>& aHandles) {
    for (const uint32_t handle : aHandles) {
        const auto found = iHandles.find(handle);
        if (found == iHandles.end()) continue;
        TLocation& location = found->second.iObject->iLocation;
        // Saved first, because assigning an empty location wipes the entered point as well. The
        // object itself stays in place, so its handle and source remain as they were.
        const TPoint entered = location.iEntered;
        location = TLocation();
        location.iEntered = entered;
    }
    return 0;
}

} // namespace reflection

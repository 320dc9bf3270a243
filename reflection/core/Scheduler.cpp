/*
 * Runs small steps in turn on one active object and keeps the lists of listeners and dispatchers.
 * RunL calls one object after another from a cursor that survives between passes; an object whose
 * Run answers 0 leaves the scheduler without being deleted here. A listener changes its own
 * interface list while it has no peers, and afterwards passes registrations to its dispatchers.
 */
#include "reflection/core/Scheduler.h"

#include <algorithm>

#include "reflection/core/Diagnostics.h"

namespace reflection {

// ---- the scheduler ------------------------------------------------------------------

void CReflectionScheduler::Add(IReflectionActiveObject* aObject) { iObjects.push_back(aObject); }

void CReflectionScheduler::Remove(IReflectionActiveObject* aObject) {
    const auto found = std::find(iObjects.begin(), iObjects.end(), aObject);
    if (found == iObjects.end()) {
        Report("Unknown active object!");
        return;
    }
    iObjects.erase(found);
}

void CReflectionScheduler::RunL() {
    if (!iObjects.empty()) {
        const int64_t start = TickCountMs();
        // Remove does not adjust the cursor, so objects withdrawn between passes may have left it
        // past the end; the modulo brings it back into range.
        iCursor %= int32_t(iObjects.size());
        const int32_t first = iCursor;
        for (;;) {
            IReflectionActiveObject* object = iObjects[size_t(iCursor)];
            if (object->Run() == 0) {
                // With A, B, C and the cursor at 0, A answers 0 and B slides into place 0; the
                // cursor goes to 1, C runs, and the wrap to 0 ends the pass. B starts the next
                // one.
                Remove(object);
                if (iObjects.empty()) break;
            }
            // After a removal the cursor still moves on: the object that took
            // the freed place waits for the next round.
            iCursor = (iCursor + 1) % int32_t(iObjects.size());
            // The time is read after a step, so a pass over a filled list runs at least one, and a
            // step of 300 ms is not cut short but ends the pass.
            if (TickCountMs() - start >= KPassBudgetMs || iCursor == first) break;
        }
    }
    // Armed again even with an empty list, because Add does not arm the scheduler and objects
    // added later would never run.
    After(0);
}

// ---- the lists -------------------------------------------------------------------------

template <class T> int32_t CObjectList<T>::Append(T* aObject) {
    if (!aObject) {
        Report("You are Appending a NULL");
        return 2;
    }
    iObjects.push_back(aObject);
    return 0;
}

template <class T> int32_t CObjectList<T>::Delete(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= Count()) {
        Report("%s::Delete(TInt aIndex)  aIndex out of bound", iName);
        return 1;
    }
    T* object = iObjects[size_t(aIndex)];
    // Taken out first, so that the object is no longer in the list while its destructor runs.
    // Later elements move down one index.
    iObjects.erase(iObjects.begin() + aIndex);
    delete object;
    return 0;
}

template <class T> int32_t CObjectList<T>::Delete(T* aObject) {
    const auto found = std::find(iObjects.begin(), iObjects.end(), aObject);
    if (found == iObjects.end()) {
        Report("%s::Delete  Unable to remove a listener that is not in the list", iName);
        return 1;
    }
    return Delete(int32_t(found - iObjects.begin()));
}

template <class T> T* CObjectList<T>::Find(uint16_t aConnection) const {
    for (T* object : iObjects)
        if (object && object->ConnectionNumber() == aConnection) return object;
    return nullptr;
}

// The template's members are defined in this source file; without these instantiations, other
// files that call them would not link.
template class CObjectList<CDispatcher>;
template class CObjectList<CListener>;

// ---- listeners -------------------------------------------------------------------------------

CListener::CListener(const TReflectionConnectionEntry* aEntry, IReflectionCallback* aCallback,
                     IReflectionConfig* aConfig, CReflectionScheduler* aScheduler)
    : iEntry(aEntry), iCallback(aCallback), iConfig(aConfig), iScheduler(aScheduler) {
    iDispatchers = new CDispatchersList();
    if (!iDispatchers) LeaveNoMemory();
}

// Deleting the list leaves its dispatchers alive, so a derived listener has to delete them before
// this runs.
CListener::~CListener() { delete iDispatchers; }

int32_t CListener::RegisterInterface(CInterfaceKey* aKey) {
    if (iDispatchers->Count() == 0 || (aKey && iInterfaces.Contains(*aKey))) {
        // The list's diagnostics for a key it already holds; the caller then
        // keeps (and deletes) the refused key.
        return iInterfaces.Append(aKey);
    }
    int32_t answer = 0;
    for (int32_t i = 0; i < iDispatchers->Count(); ++i) answer = iDispatchers->At(i)->AddInterface(aKey);
    return answer;
}

int32_t CListener::UnregisterInterface(const CInterfaceKey& aKey) {
    if (iDispatchers->Count() == 0) return iInterfaces.Delete(aKey);
    int32_t answer = 0;
    for (int32_t i = 0; i < iDispatchers->Count(); ++i) answer = iDispatchers->At(i)->RemoveInterface(aKey);
    return answer;
}

bool CListener::HasInterfaces() const {
    for (int32_t i = 0; i < iInterfaces.Count(); ++i)
        if (iInterfaces.At(i).Interface() != KPublicationInterface) return true;
    return false;
}

} // namespace reflection

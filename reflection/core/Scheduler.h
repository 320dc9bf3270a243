// The reflection scheduler: one active object of the system scheduler, due
// on every pass, that runs the framework's small steps (listeners accepting
// peers, dispatchers receiving and dispatching) round robin, for at most
// 240 ms a pass; and the owning lists of listeners and dispatchers, with the
// passive side's base, the listener.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Active.h"
#include "reflection/core/Configuration.h"
#include "reflection/core/Dispatcher.h"
#include "reflection/core/Interfaces.h"

namespace reflection {

class CReflectionScheduler : public COSALActive {
public:
    static constexpr int64_t KPassBudgetMs = 240;

    CReflectionScheduler() { After(0); }
    Tptr Name() const override { return Tptr("Reflection"); }
    void DoCancel() override {}
    void RunL() override;
    bool RunsWhenRestricted() const override { return false; }

    void Add(IReflectionActiveObject* aObject);  // no check for duplicates
    // The first element that is aObject leaves (not deleted).
    void Remove(IReflectionActiveObject* aObject);
    int32_t Count() const { return int32_t(iObjects.size()); }
    int32_t Cursor() const { return iCursor; }
    IReflectionActiveObject* At(int32_t aIndex) const { return iObjects[size_t(aIndex)]; }

private:
    std::vector<IReflectionActiveObject*> iObjects;
    int32_t iCursor = 0;
};

// Owning lists: deleting an element through the list deletes the object;
// deleting the list deletes none of those still in it.
template <class T> class CObjectList : public CBase {
public:
    // 0, or 2 for a null object.
    int32_t Append(T* aObject);
    int32_t Delete(int32_t aIndex);  // 0, or 1 when out of range
    int32_t Delete(T* aObject);      // 0, or 1 when not in the list
    T* Find(uint16_t aConnection) const;
    int32_t Count() const { return int32_t(iObjects.size()); }
    T* At(int32_t aIndex) const { return iObjects[size_t(aIndex)]; }

protected:
    explicit CObjectList(const char* aName) : iName(aName) {}

private:
    const char* iName;
    std::vector<T*> iObjects;
};

class CListener;

class CDispatchersList : public CObjectList<CDispatcher> {
public:
    CDispatchersList() : CObjectList("CDispatchersList") {}
};

class CListenersList : public CObjectList<CListener> {
public:
    CListenersList() : CObjectList("CListenersList") {}
};

// The passive side of one connection: the local ends registered on it, and
// one dispatcher per connected peer, all sharing that list.
class CListener : public CBase, public IReflectionActiveObject {
public:
    CListener(const TReflectionConnectionEntry* aEntry, IReflectionCallback* aCallback, IReflectionConfig* aConfig,
              CReflectionScheduler* aScheduler);
    ~CListener() override;

    uint16_t ConnectionNumber() const override { return iEntry->iNumber; }
    // Takes the key when it answers 0. With no peer the list's answer; with
    // peers every dispatcher adds it (the first puts it into the shared
    // list). An end registered twice is refused either way (2).
    int32_t RegisterInterface(CInterfaceKey* aKey);
    // With no peer the list's answer; with peers every dispatcher withdraws
    // its peer end and the last one's answer.
    int32_t UnregisterInterface(const CInterfaceKey& aKey);
    // Whether any local end besides the publication is registered here.
    bool HasInterfaces() const;

    CDispatchersList& Dispatchers() { return *iDispatchers; }
    CInterfaceList& Interfaces() { return iInterfaces; }

protected:
    const TReflectionConnectionEntry* iEntry;
    IReflectionCallback* iCallback;
    IReflectionConfig* iConfig;
    CReflectionScheduler* iScheduler;
    CDispatchersList* iDispatchers;
    CInterfaceList iInterfaces;
};

} // namespace reflection

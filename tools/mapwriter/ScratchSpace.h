// Scratch memory for a large map. The builder's per-point, per-way and
// per-line arrays grow with the extract; once they pass a working-set budget
// each array that grows further moves to a file of its own in a scratch
// folder and is mapped into memory from there. Whenever the process's
// resident set passes the budget, the pages it holds of those files are
// handed back to the system (the data stay in the files, written to disk as
// the system needs the room), so that what stays resident does not grow in
// proportion to the map. The files are unlinked as soon as they are made
// and the folder is removed with the space, also on failure.
#pragma once
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "tools/mapwriter/IdSlots.h"

namespace mapwriter {

class CScratchSpace {
public:
    // The scratch folder is made in aParent (empty: $TMPDIR, else /tmp) at
    // the first spill. aBudget bytes: 0 never spills.
    CScratchSpace(std::string aParent, size_t aBudget);
    ~CScratchSpace();
    CScratchSpace(const CScratchSpace&) = delete;
    CScratchSpace& operator=(const CScratchSpace&) = delete;

    size_t Budget() const { return iBudget; }
    // Whether an array growing to aBytes goes to a scratch file: the budget
    // is passed by the arrays held in memory together.
    bool ShouldSpill(size_t aBytes) const;
    // The arrays still in memory report their sizes as they change.
    void Held(ptrdiff_t aDelta) { iHeld += aDelta; }

    // A file of aBytes mapped into memory; throws std::runtime_error with a
    // message that names the folder when the file cannot be made or the
    // disk holds no room for it.
    // aAtRandom: the array is read at random (Map says what follows).
    void* Map(size_t aBytes, int& aFile, bool aAtRandom);
    // The mapping grown to aBytes (it may move).
    void* Grow(void* aData, size_t aOld, size_t aBytes, int aFile, bool aAtRandom);
    void Unmap(void* aData, size_t aBytes, int aFile);

    // The folder made, empty before the first spill.
    const std::string& Folder() const { return iFolder; }
    // Arrays moved to files so far.
    int64_t Spills() const { return iSpills; }
    // The pages of every mapping handed back now.
    void Release();

private:
    void Watch();
    void ReleaseHeld();  // with iMutex held
    std::string MakeFolder();

    std::string iParent;
    size_t iBudget;
    std::atomic<ptrdiff_t> iHeld{0};
    std::mutex iMutex;  // the mappings, the folder and the watcher
    std::vector<std::pair<void*, size_t>> iMappings;
    std::string iFolder;
    int64_t iFiles = 0;
    std::atomic<int64_t> iSpills{0};
    std::thread iWatcher;
    std::condition_variable iWake;
    bool iStop = false;
};

// A vector of plain values that lives on the heap until the scratch space
// says it should spill, then in a scratch file. Without a space it is an
// ordinary growable array.
template <class T> class CScratchVector {
    static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>,
                  "scratch arrays hold plain values");

public:
    CScratchVector() = default;
    explicit CScratchVector(CScratchSpace* aSpace) : iSpace(aSpace) {}
    CScratchVector(CScratchSpace* aSpace, size_t aCount, const T& aValue) : iSpace(aSpace) { assign(aCount, aValue); }
    // An array read at random (a hashed table), spilled or about to be.
    CScratchVector(CScratchSpace* aSpace, size_t aCount, const T& aValue, bool aAtRandom)
        : iSpace(aSpace), iAtRandom(aAtRandom) {
        assign(aCount, aValue);
    }
    ~CScratchVector() { Free(); }
    CScratchVector(const CScratchVector&) = delete;
    CScratchVector& operator=(const CScratchVector&) = delete;
    CScratchVector(CScratchVector&& aOther) noexcept { Take(aOther); }
    CScratchVector& operator=(CScratchVector&& aOther) noexcept {
        if (this != &aOther) {
            Free();
            Take(aOther);
        }
        return *this;
    }

    size_t size() const { return iSize; }
    bool empty() const { return iSize == 0; }
    T* data() { return iData; }
    const T* data() const { return iData; }
    T* begin() { return iData; }
    T* end() { return iData + iSize; }
    const T* begin() const { return iData; }
    const T* end() const { return iData + iSize; }
    T& operator[](size_t aIndex) { return iData[aIndex]; }
    const T& operator[](size_t aIndex) const { return iData[aIndex]; }
    T& back() { return iData[iSize - 1]; }
    const T& back() const { return iData[iSize - 1]; }

    void push_back(const T& aValue) {
        if (iSize == iCapacity) {
            const T copy = aValue;  // aValue may lie in the array
            Reserve(iCapacity < 16 ? 16 : iCapacity * 2);
            iData[iSize++] = copy;
            return;
        }
        iData[iSize++] = aValue;
    }
    template <class... TArgs> T& emplace_back(TArgs&&... aArgs) {
        push_back(T{std::forward<TArgs>(aArgs)...});
        return back();
    }
    template <class TIt> void append(TIt aBegin, TIt aEnd) {
        const size_t count = size_t(aEnd - aBegin);
        if (iSize + count > iCapacity) Reserve(std::max(iSize + count, iCapacity * 2));
        for (size_t i = 0; i < count; ++i) iData[iSize + i] = aBegin[i];
        iSize += count;
    }
    void pop_back() { --iSize; }
    void resize(size_t aCount, const T& aValue = T()) {
        if (aCount > iCapacity) Reserve(aCount);
        for (size_t i = iSize; i < aCount; ++i) iData[i] = aValue;
        iSize = aCount;
    }
    void assign(size_t aCount, const T& aValue) {
        iSize = 0;
        resize(aCount, aValue);
    }
    // aCount values, to be written before they are read: not filled first
    // (a spilled array's pages are then made by those writes alone).
    void ResizeForOverwrite(size_t aCount) {
        if (aCount > iCapacity) Reserve(aCount);
        iSize = aCount;
    }
    void reserve(size_t aCount) {
        if (aCount > iCapacity) Reserve(aCount);
    }
    void clear() { iSize = 0; }
    // Empties the array and gives its memory back.
    void Release() {
        Free();
        iData = nullptr;
        iSize = iCapacity = 0;
    }

private:
    void Reserve(size_t aCount) {
        const size_t bytes = aCount * sizeof(T);
        if (iFile >= 0) {
            iData = static_cast<T*>(iSpace->Grow(iData, iCapacity * sizeof(T), bytes, iFile, iAtRandom));
        } else if (iSpace && iSpace->ShouldSpill(bytes)) {
            int file = -1;
            T* mapped = static_cast<T*>(iSpace->Map(bytes, file, iAtRandom));
            if (iSize) std::memcpy(static_cast<void*>(mapped), iData, iSize * sizeof(T));
            std::free(iData);
            iSpace->Held(-ptrdiff_t(iCapacity * sizeof(T)));
            iData = mapped;
            iFile = file;
        } else {
            void* grown = std::realloc(iData, bytes);
            if (!grown) throw std::bad_alloc();
            if (iSpace) iSpace->Held(ptrdiff_t(bytes) - ptrdiff_t(iCapacity * sizeof(T)));
            iData = static_cast<T*>(grown);
        }
        iCapacity = aCount;
    }
    void Free() {
        if (iFile >= 0) {
            iSpace->Unmap(iData, iCapacity * sizeof(T), iFile);
            iFile = -1;
        } else {
            std::free(iData);
            if (iSpace) iSpace->Held(-ptrdiff_t(iCapacity * sizeof(T)));
        }
    }
    void Take(CScratchVector& aOther) {
        iSpace = aOther.iSpace;
        iData = std::exchange(aOther.iData, nullptr);
        iSize = std::exchange(aOther.iSize, 0);
        iCapacity = std::exchange(aOther.iCapacity, 0);
        iFile = std::exchange(aOther.iFile, -1);
        iAtRandom = aOther.iAtRandom;
    }

    CScratchSpace* iSpace = nullptr;
    T* iData = nullptr;
    size_t iSize = 0;
    size_t iCapacity = 0;
    int iFile = -1;  // the scratch file once spilled
    bool iAtRandom = false;
};

// Lists of values (the points of each way, of each line) one after the
// other in one array, with where each begins.
template <class T> class CScratchLists {
public:
    explicit CScratchLists(CScratchSpace* aSpace = nullptr) : iValues(aSpace), iStarts(aSpace) { iStarts.push_back(0); }
    size_t size() const { return iStarts.size() - 1; }
    size_t Values() const { return iValues.size(); }
    const T* Begin(size_t aList) const { return iValues.data() + iStarts[aList]; }
    size_t Count(size_t aList) const { return size_t(iStarts[aList + 1] - iStarts[aList]); }
    template <class TIt> void Add(TIt aBegin, TIt aEnd) {
        iValues.append(aBegin, aEnd);
        iStarts.push_back(iValues.size());
    }
    void Release() {
        iValues.Release();
        iStarts.Release();
    }

private:
    CScratchVector<T> iValues;
    CScratchVector<uint64_t> iStarts;
};

// Ids (a source's node numbers) to values, in an open table of a scratch
// array: a large extract's millions of ids take a few words each. Runs of
// consecutive ids lie side by side, so that a file of ids in order reads
// its pages in order.
class CScratchIdMap {
public:
    explicit CScratchIdMap(CScratchSpace* aSpace = nullptr) : iSpace(aSpace), iSlots(aSpace) {}
    // The value of aId, or null.
    const int32_t* Find(uint64_t aId) const {
        if (iSlots.empty()) return nullptr;
        const TSlot& slot = iSlots[Slot(aId + 1)];
        return slot.iKey == aId + 1 ? &slot.iValue : nullptr;
    }
    // Adds aId (not there yet) with aValue.
    void Add(uint64_t aId, int32_t aValue) {
        if ((iCount + 1) * 4 > iSlots.size() * 3) Grow();
        iSlots[Slot(aId + 1)] = TSlot{aId + 1, aValue};
        ++iCount;
    }
    size_t size() const { return iCount; }

private:
    struct TSlot {
        uint64_t iKey = 0;  // the id + 1; 0 an empty slot
        int32_t iValue = 0;
    };
    size_t Slot(uint64_t aKey) const { return mapwriter::IdSlot(iSlots, aKey); }
    void Grow() {
        CScratchVector<TSlot> old = std::move(iSlots);
        iSlots = CScratchVector<TSlot>(iSpace, std::max<size_t>(1024, old.size() * 2), TSlot(), true);
        for (const TSlot& slot : old)
            if (slot.iKey != 0) iSlots[Slot(slot.iKey)] = slot;
    }

    CScratchSpace* iSpace;
    CScratchVector<TSlot> iSlots;  // a power of two, at most three quarters full
    size_t iCount = 0;
};

} // namespace mapwriter

#include "DataCore/Database/blocks/GameFileCache.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/blocks/BitStream.h"
#include "DataCore/Database/blocks/FreeMemory.h"
#include "foundation/active/Active.h"
#include "foundation/active/Memory.h"
#include "foundation/text/Tdes.h"

namespace {

constexpr int32_t KDefaultReserve = 0x80000;
constexpr uint32_t KStampLimit = 0x40000000;
constexpr int64_t KPrefetchFloor = 4 * 1024 * 1024;
constexpr int32_t KSlotTableEntryBytes = 16;  // as the memory figures count a slot

} // namespace

CGameFileCache::CGameFileCache(int32_t aFirstPriority, int32_t aFurtherPriority, CMemBlockPool* aPool)
    : CMemBlockProvider(aPool, aFirstPriority, aFurtherPriority) {}

CGameFileCache::~CGameFileCache() { Release(); }

// ---- slot table --------------------------------------------------------------

int32_t CGameFileCache::GrowSlotTable(int32_t aEntries) {
    if (aEntries <= iTableSize) return 1;
    void* slots = SysRealloc(iSlots, sizeof(TSlot) * size_t(aEntries));
    if (!slots) return 0;
    iSlots = static_cast<TSlot*>(slots);
    void* index = SysRealloc(iIndex, sizeof(int32_t) * size_t(aEntries));
    if (!index) return 0;  // the larger slot array is harmless; the size stays
    iIndex = static_cast<int32_t*>(index);
    for (int32_t i = iTableSize; i < aEntries; ++i) {
        iSlots[i] = TSlot{-1, 0, nullptr};
        iIndex[i] = i;
    }
    iTableSize = aEntries;
    return 1;
}

void CGameFileCache::FreeUnits() {
    const int32_t per = UnitsPerBlock();
    for (int32_t first = 0; first < iUnitsInUse; first += per) {
        uint8_t* block = iSlots[first].iData;
        if (Pool()) FreeBlock(block);
        else SysFree(block);
    }
    for (int32_t i = 0; i < iTableSize; ++i) {
        iSlots[i] = TSlot{-1, 0, nullptr};
        iIndex[i] = i;
    }
    iUnitsInUse = iFilled = 0;
    iCurrent = -1;
    iHint = 0;
}

int32_t CGameFileCache::BlockEnd(int32_t aSlot) const {
    const int32_t per = UnitsPerBlock();
    const int32_t first = aSlot - aSlot % per;
    return int32_t(iSlots[first].iData - iSlots[aSlot].iData) + KMemBlockPayload;
}

// ---- attach and release ----------------------------------------------------------

int32_t CGameFileCache::Attach(RGameFile& aFile, int32_t aLog2Unit, int32_t aUnitCount, bool aScratch,
                               bool aWritable) {
    if (iFile) Release();
    if (aLog2Unit < 2 || aLog2Unit > 16) return 0;
    iUnitShift = aLog2Unit;
    iUnitSize = 1 << aLog2Unit;
    iUnitMask = iUnitSize - 1;
    int32_t count = aUnitCount < 0 ? 0 : aUnitCount;
    if (count > 0 && count < UnitsPerBlock()) count = UnitsPerBlock();
    if (count > 0 && !GrowSlotTable(count)) {
        Release();
        return 0;
    }
    if (aScratch) {
        iSmallScratchSize = 2 * iUnitSize + 8;
        iSmallScratch = static_cast<uint8_t*>(SysAllocZ(size_t(iSmallScratchSize)));
        if (!iSmallScratch) {
            Release();
            return 0;
        }
    }
    iFile = &aFile;
    int32_t size = aFile.Size();
    iFileSize = size > 0 ? size : 0;
    iConfiguredCount = iCapacity = count;
    iUnitsInUse = iFilled = 0;
    iNextStamp = 1;
    iReserve = KDefaultReserve;
    iPosition = 0;
    iHint = 0;
    iCurrent = -1;
    iBackOff = 0;
    iWritable = aWritable;
    return 1;
}

RGameFile* CGameFileCache::Release() {
    if (iSlots) FreeUnits();
    SysFree(iSmallScratch);
    SysFree(iLargeScratch);
    SysFree(iSlots);
    SysFree(iIndex);
    iSmallScratch = iLargeScratch = nullptr;
    iSmallScratchSize = iLargeScratchSize = 0;
    iSlots = nullptr;
    iIndex = nullptr;
    iTableSize = 0;
    iCapacity = iConfiguredCount = iUnitsInUse = iFilled = 0;
    iFileSize = iPosition = 0;
    iCurrent = -1;
    RGameFile* file = iFile;
    iFile = nullptr;
    return file;
}

int64_t CGameFileCache::Clear() {
    if (!iSlots) return 0;
    const int32_t per = UnitsPerBlock();
    int64_t blocks = (iUnitsInUse + per - 1) / per;
    FreeUnits();
    return blocks * KMemBlockPayload;
}

// ---- lookup ----------------------------------------------------------------------

int32_t CGameFileCache::FindInIndex(int32_t aOffset, bool& aFound) {
    aFound = false;
    if (iHint < iFilled && iSlots[iIndex[iHint]].iOffset == aOffset) {
        aFound = true;
        return iHint;
    }
    // Offsets descend through the filled part of the index.
    int32_t lo = 0, hi = iFilled;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        int32_t offset = iSlots[iIndex[mid]].iOffset;
        if (offset == aOffset) {
            aFound = true;
            return mid;
        }
        if (offset > aOffset) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int32_t CGameFileCache::LookupUnit(int32_t aOffset) {
    if (!iSlots) return -1;
    bool found;
    int32_t at = FindInIndex(aOffset, found);
    return found ? iIndex[at] : -1;
}

void CGameFileCache::MoveInIndex(int32_t aFrom, int32_t aTo) {
    if (aFrom == aTo) return;
    int32_t slot = iIndex[aFrom];
    if (aFrom < aTo) std::memmove(iIndex + aFrom, iIndex + aFrom + 1, sizeof(int32_t) * size_t(aTo - aFrom));
    else std::memmove(iIndex + aTo + 1, iIndex + aTo, sizeof(int32_t) * size_t(aFrom - aTo));
    iIndex[aTo] = slot;
}

void CGameFileCache::AddSlots() {
    const int32_t per = UnitsPerBlock();
    const int32_t room = iUnitsInUse % per;  // a partly used last block has room left
    int32_t n = room ? per - room : per;
    n = std::min(n, std::min(iCapacity, iTableSize) - iUnitsInUse);
    if (n <= 0) return;
    uint8_t* memory;
    if (room) {
        const int32_t first = iUnitsInUse - room;
        memory = iSlots[first].iData + int64_t(room) * iUnitSize;
    } else if (Pool()) {
        if (iBackOff > 0) {
            --iBackOff;
            return;
        }
        memory = AllocateBlock();
        if (!memory) {
            if (iUnitsInUse > iCapacity / 2) iBackOff = 10;
            return;
        }
    } else {
        const int64_t bytes = KMemBlockPayload;
        const int64_t free = DeviceFreeMemory();
        const bool allowed = free > bytes + iReserve ||
                             (free > bytes + 512 * 1024 && iUnitsInUse + n <= iConfiguredCount);
        if (!allowed) return;
        memory = static_cast<uint8_t*>(SysAllocZ(KMemBlockSize));
        if (!memory) return;
    }
    for (int32_t j = 0; j < n; ++j) {
        int32_t slot = iUnitsInUse + j;
        iSlots[slot] = TSlot{-1, 0, memory + int64_t(j) * iUnitSize};
        iIndex[slot] = slot;
    }
    iUnitsInUse += n;
}

CGameFileCache::TFetch CGameFileCache::Fetch() {
    if (!iSlots || !iFile) return EFetchNoSlot;
    const int32_t a = iPosition & ~iUnitMask;
    if (iCurrent >= 0 && iSlots[iCurrent].iOffset == a) {
        ++iHits;
        return EFetchOk;
    }
    if (iNextStamp >= KStampLimit) {
        iNextStamp = 0;
        for (int32_t p = iUnitsInUse - 1; p >= 0; --p) iSlots[iIndex[p]].iStamp = iNextStamp++;
    }
    bool found;
    int32_t at = FindInIndex(a, found);
    if (found) {
        iHint = at;
        iCurrent = iIndex[at];
        iSlots[iCurrent].iStamp = iNextStamp++;
        ++iHits;
        return EFetchOk;
    }
    if (iUnitsInUse == 0 || (iFilled == iUnitsInUse && iUnitsInUse < iCapacity)) AddSlots();
    if (iUnitsInUse == 0) return EFetchNoSlot;

    int32_t from;
    if (iFilled < iUnitsInUse) {
        from = iFilled;  // the first empty slot
        MoveInIndex(from, at);
        ++iFilled;
    } else {
        from = 0;
        for (int32_t p = 1; p < iFilled; ++p)
            if (iSlots[iIndex[p]].iStamp < iSlots[iIndex[from]].iStamp) from = p;
        if (from < at) --at;
        MoveInIndex(from, at);
    }
    const int32_t slot = iIndex[at];
    TSlot& s = iSlots[slot];
    if (iCurrent == slot) iCurrent = -1;
    ++iFileReads;
    int32_t got = iFile->Seek(a) == 0 ? iFile->Read(s.iData, iUnitSize) : 0;
    if (got <= 0) {
        s.iOffset = -1;
        MoveInIndex(at, iUnitsInUse - 1);
        --iFilled;
        iHint = 0;
        return EFetchFailed;
    }
    s.iOffset = a;
    s.iStamp = iNextStamp++;
    iCurrent = slot;
    iHint = at;
    return EFetchOk;
}

// ---- reading ---------------------------------------------------------------------

int32_t CGameFileCache::ReadDirect(int32_t aCount, uint8_t* aDest) {
    if (!iFile || aCount <= 0 || iFile->Seek(iPosition) != 0) return 0;
    int32_t got = iFile->Read(aDest, aCount);
    if (got <= 0) return 0;
    iPosition += got;
    return got;
}

int32_t CGameFileCache::CopyUnits(int32_t aCount, uint8_t* aDest, int32_t aLimit) {
    int32_t copied = 0;
    for (;;) {
        const TSlot& s = iSlots[iCurrent];
        int32_t offset = iPosition - s.iOffset;
        int32_t n = std::min(iUnitSize - offset, aLimit - copied);
        std::memcpy(aDest + copied, s.iData + offset, size_t(n));
        copied += n;
        iPosition += n;
        if (copied >= aCount || copied >= aLimit) break;
        if (Fetch() != EFetchOk) break;
    }
    return copied;
}

int32_t CGameFileCache::Read(int32_t aCount, void* aDest, int32_t aCapacity) {
    uint8_t* dest = static_cast<uint8_t*>(aDest);
    if (aCount <= 0 || !dest) return 0;
    if (!iSlots) return ReadDirect(aCount, dest);
    if (iPosition < 0 || iPosition >= iFileSize) return 0;
    const int32_t left = iFileSize - iPosition;
    int32_t count = std::min(aCount, left);
    int32_t limit = std::min(std::max(count, aCapacity), left);
    TFetch f = Fetch();
    if (f == EFetchFailed) return 0;
    if (f == EFetchNoSlot) return ReadDirect(count, dest);
    return CopyUnits(count, dest, limit);
}

uint8_t* CGameFileCache::Scratch(int32_t aCount, int32_t& aSize) {
    if (aCount <= 2 * iUnitSize && iSmallScratch) {
        aSize = iSmallScratchSize;
        return iSmallScratch;
    }
    const int32_t need = (aCount + 7) & ~3;
    if (iLargeScratchSize < need) {
        void* grown = SysRealloc(iLargeScratch, size_t(need));
        if (!grown) return nullptr;
        iLargeScratch = static_cast<uint8_t*>(grown);
        iLargeScratchSize = need;
    }
    aSize = iLargeScratchSize;
    return iLargeScratch;
}

int32_t CGameFileCache::GetData(int32_t aCount, const uint8_t*& aPtr, int32_t& aAccessible) {
    aPtr = nullptr;
    aAccessible = 0;
    if (aCount <= 0 || iPosition < 0 || iPosition >= iFileSize) return 0;
    const int32_t left = iFileSize - iPosition;
    const int32_t count = std::min(aCount, left);
    TFetch f = iSlots ? Fetch() : EFetchNoSlot;
    if (f == EFetchFailed) return 0;
    if (f == EFetchOk) {
        const int32_t offset = iPosition & iUnitMask;
        if (offset + count <= iUnitSize) {
            const TSlot& s = iSlots[iCurrent];
            const int32_t result = std::min(iUnitSize - offset, left);
            aPtr = s.iData + offset;
            aAccessible = BlockEnd(iCurrent) - offset;
            iPosition += result;
            return result;
        }
    }
    int32_t size = 0;
    uint8_t* buffer = Scratch(count, size);
    if (!buffer) return 0;
    int32_t got = f == EFetchOk ? CopyUnits(count, buffer, count) : ReadDirect(count, buffer);
    if (got <= 0) return 0;
    aPtr = buffer;
    aAccessible = size;
    return got;
}

int32_t CGameFileCache::Seek(int32_t aDelta) {
    int64_t position = int64_t(iPosition) + aDelta;
    if (position >= 0 && position <= iFileSize) iPosition = int32_t(position);
    return iPosition;
}

// ---- writing ---------------------------------------------------------------------

int32_t CGameFileCache::Write(const void* aSource, int32_t aCount) {
    if (!iWritable) return KErrIncompleteWrite;
    if (aCount <= 0) return KErrNone;
    if (!iFile || !aSource || iPosition < 0) return KErrGeneral;
    const uint8_t* src = static_cast<const uint8_t*>(aSource);
    int32_t done = 0;
    while (done < aCount) {
        TFetch f = EFetchNoSlot;
        if (iSlots && iPosition < iFileSize) {
            f = Fetch();
            if (f == EFetchFailed) return KErrGeneral;
        }
        if (f == EFetchNoSlot) {
            // Straight to the file: no slots, or an append at the end.
            const int32_t offset = iPosition & iUnitMask;
            int32_t n = aCount - done;
            if (iSlots) n = std::min(n, iUnitSize - offset);  // appends go a unit at a time
            if (iFile->Seek(iPosition) != 0) return KErrGeneral;
            int32_t result = iFile->Write(src + done, n);
            if (result != KErrNone) return result;
            // A unit at the end of the file may be cached short: keep it in step.
            int32_t slot = LookupUnit(iPosition & ~iUnitMask);
            if (slot >= 0) std::memcpy(iSlots[slot].iData + offset, src + done, size_t(n));
            iPosition += n;
            done += n;
            iFileSize = std::max(iFileSize, iPosition);
            continue;
        }
        TSlot& s = iSlots[iCurrent];
        const int32_t a = s.iOffset;
        const int32_t offset = iPosition - a;
        const int32_t n = std::min(iUnitSize - offset, aCount - done);
        std::memcpy(s.iData + offset, src + done, size_t(n));
        const int32_t written = iPosition + n;
        const int32_t end = std::max(std::min(iFileSize, a + iUnitSize), written);
        if (iFile->Seek(a) != 0) return KErrGeneral;
        int32_t result = iFile->Write(s.iData, end - a);
        if (result != KErrNone) return result;
        iPosition = end;
        done += n;
        iFileSize = std::max(iFileSize, end);
    }
    return KErrNone;
}

// ---- sizing ----------------------------------------------------------------------

void CGameFileCache::FitToConfigured(bool aTrim) {
    if (!IsAttached()) return;
    if (iCapacity > iConfiguredCount) {
        if (aTrim) Trim(iConfiguredCount);
    } else if (iCapacity < iConfiguredCount) {
        Resize(iReserve, iConfiguredCount);
    }
}

int32_t CGameFileCache::Resize(int32_t aReserve, int32_t aUnitCount) {
    if (!iSlots) return 0;
    const int32_t count = aUnitCount < 0 ? 0 : aUnitCount;
    if (!GrowSlotTable(count)) return 0;
    iCapacity = count;
    iReserve = aReserve;
    iBackOff = 0;
    return 1;
}

int64_t CGameFileCache::DoTrim(int32_t aUnitsToKeep, bool aShrinkTable) {
    if (!iSlots) return 0;
    const int32_t per = UnitsPerBlock();
    const int32_t keep = aUnitsToKeep <= 0 ? 0 : aUnitsToKeep / per * per;
    int64_t released = 0;
    if (iUnitsInUse > keep) {
        // Rank the index by use, most recent first, empty slots last.
        int32_t* order = static_cast<int32_t*>(SysAlloc(sizeof(int32_t) * size_t(iUnitsInUse)));
        if (order) {
            std::memcpy(order, iIndex, sizeof(int32_t) * size_t(iUnitsInUse));
            std::stable_sort(order, order + iFilled,
                             [this](int32_t aA, int32_t aB) { return iSlots[aA].iStamp > iSlots[aB].iStamp; });
            // The most recent units held in slots that go move into kept slots
            // of less recent (or no) units, from the least recent up.
            int32_t target = iUnitsInUse - 1;
            const int32_t ranked = std::min(keep, iFilled);
            for (int32_t r = 0; r < ranked; ++r) {
                const int32_t mover = order[r];
                if (mover < keep) continue;
                while (target >= ranked && order[target] >= keep) --target;
                if (target < ranked) break;
                TSlot& from = iSlots[mover];
                TSlot& to = iSlots[order[target]];
                std::memcpy(to.iData, from.iData, size_t(iUnitSize));
                std::swap(from.iOffset, to.iOffset);
                std::swap(from.iStamp, to.iStamp);
                --target;
            }
            SysFree(order);
        }
        for (int32_t first = keep; first < iUnitsInUse; first += per) {
            uint8_t* block = iSlots[first].iData;
            if (Pool()) FreeBlock(block);
            else SysFree(block);
            released += KMemBlockPayload;
        }
        for (int32_t i = keep; i < iTableSize; ++i) iSlots[i] = TSlot{-1, 0, nullptr};
        iUnitsInUse = keep;
        // The kept slots, by offset, highest first, empty last.
        int32_t n = 0;
        for (int32_t i = 0; i < keep; ++i) iIndex[n++] = i;
        std::sort(iIndex, iIndex + keep, [this](int32_t aA, int32_t aB) {
            return iSlots[aA].iOffset > iSlots[aB].iOffset;
        });
        iFilled = 0;
        while (iFilled < keep && iSlots[iIndex[iFilled]].iOffset >= 0) ++iFilled;
        for (int32_t i = keep; i < iTableSize; ++i) iIndex[i] = i;
    }
    if (aShrinkTable) {
        const int32_t size = std::max(iConfiguredCount, keep);
        if (iTableSize > size) {
            released += int64_t(iTableSize - size) * KSlotTableEntryBytes;
            void* slots = SysRealloc(iSlots, sizeof(TSlot) * size_t(size > 0 ? size : 1));
            if (slots) iSlots = static_cast<TSlot*>(slots);
            void* index = SysRealloc(iIndex, sizeof(int32_t) * size_t(size > 0 ? size : 1));
            if (index) iIndex = static_cast<int32_t*>(index);
            iTableSize = size;
        }
        iCapacity = keep;
    }
    iCurrent = iUnitsInUse > 0 ? iIndex[0] : -1;
    iHint = 0;
    return released;
}

int64_t CGameFileCache::Trim(int32_t aUnitsToKeep) { return DoTrim(aUnitsToKeep, true); }

int32_t CGameFileCache::ReduceMemory(int32_t aLevel) {
    const int32_t per = UnitsPerBlock();
    const int32_t blocks = (iUnitsInUse + per - 1) / per;
    const int32_t keepBlocks = std::max(0, blocks - 1 - std::max(0, aLevel - 1));
    if (aLevel >= 1) {
        const int32_t before = std::max(iUnitsInUse, iConfiguredCount);
        DoTrim(keepBlocks * per, false);
        // The cache may grow back later.
        iCapacity = std::max(before, iCapacity);
    } else {
        DoTrim(keepBlocks * per, true);
    }
    return 1;
}

int32_t CGameFileCache::RelocateBlock(uint8_t* aOld, uint8_t* aNew) {
    if (!aOld || !aNew) return 0;
    const int32_t per = UnitsPerBlock();
    for (int32_t first = 0; first < iUnitsInUse; first += per) {
        if (iSlots[first].iData != aOld) continue;
        std::memcpy(aNew, aOld, KMemBlockSize);
        for (int32_t j = 0; j < per && first + j < iUnitsInUse; ++j)
            iSlots[first + j].iData = aNew + int64_t(j) * iUnitSize;
        return 1;
    }
    return 0;
}

int64_t CGameFileCache::MemoryUsed() const {
    int64_t units = int64_t(iUnitsInUse) * iUnitSize;
    if (Pool()) units = (units + KMemBlockPayload - 1) / KMemBlockPayload * KMemBlockPayload;
    return int64_t(iCapacity) * KSlotTableEntryBytes + units;
}

int32_t CGameFileCache::Prefetch(int32_t* aPosition, int32_t* aUnitsDone, int32_t aTimeLimitMs) {
    const int64_t start = TickCountMs();
    const int32_t saved = iPosition;
    int32_t position = (aPosition ? *aPosition : 0) & ~iUnitMask;
    int32_t fetched = 0;
    while (position >= 0 && position < iFileSize && fetched < iCapacity &&
           DeviceFreeMemory() > std::max<int64_t>(iReserve, KPrefetchFloor)) {
        iPosition = position;
        if (Fetch() != EFetchOk) break;
        ++fetched;
        if (aUnitsDone) ++*aUnitsDone;
        position += iUnitSize;
        if (aTimeLimitMs >= 0 && TickCountMs() - start >= aTimeLimitMs) {
            if (aPosition) *aPosition = position;
            iPosition = saved;
            return 1;
        }
    }
    iPosition = saved;
    iFileReads = 0;
    return 0;
}

// ---- a file with its cache ------------------------------------------------------

int32_t OpenCachedFile(TCachedFile& aRecord, const Tdes& aPath, COpenFileRegistry* aRegistry, int32_t aLog2Unit,
                       int32_t aUnitCount) {
    CloseCachedFile(aRecord);
    if (aRecord.iFile.Open(aPath, aRegistry) != KErrNone) return 0;
    if (!aRecord.iCache.Attach(aRecord.iFile, aLog2Unit, aUnitCount, false, false)) {
        aRecord.iFile.Close();
        return 0;
    }
    return 1;
}

void CloseCachedFile(TCachedFile& aRecord) {
    aRecord.iCache.Release();
    aRecord.iFile.Close();
}

int32_t ReadRecordBytes(void* aDest, TCachedFile& aRecord, int32_t aCount) {
    return aRecord.iCache.Read(aCount, aDest, 0);
}

int32_t ReadRecordWord(uint32_t& aOut, TCachedFile& aRecord) {
    uint8_t bytes[4];
    if (aRecord.iCache.Read(4, bytes, 0) != 4) return 0;
    aOut = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return 4;
}

bool ReadBitWindow(CGameFileCache& aFile, int64_t aBitOffset, int32_t aBytes, TBitReader& aReader) {
    if (aBitOffset < 0 || (aBitOffset >> 3) >= aFile.iFileSize) return false;
    aFile.iPosition = int32_t(aBitOffset >> 3);
    const uint8_t* data = nullptr;
    int32_t accessible = 0;
    const int32_t got = aFile.GetData(aBytes, data, accessible);
    if (got <= 0 || !data) return false;
    aReader.Set(data, uint32_t(got), uint32_t(aBitOffset & 7));
    return true;
}

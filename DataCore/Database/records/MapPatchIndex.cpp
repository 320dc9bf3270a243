#include "DataCore/Database/records/MapPatchIndex.h"

#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"

namespace {

constexpr int32_t KPageBytes = CFastFlags::KPageWords * 4;
// The index's blocks are taken back by the pool before most others.
constexpr int32_t KFirstPriority = 250;
constexpr int32_t KFurtherPriority = 250;

uint32_t Word(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

} // namespace

CMapPatchIndex::CMapPatchIndex(CMemBlockPool* aPool, int32_t aUnitCount)
    : iCache(KFirstPriority, KFurtherPriority, aPool), iFlags(aPool, KFirstPriority, KFurtherPriority),
      iUnitCount(aUnitCount) {}

CMapPatchIndex::~CMapPatchIndex() { Close(); }

void CMapPatchIndex::Close() {
    iCache.Release();
    iFile.Close();
    iFlags.Reset();
    iPageCount = 0;
}

int32_t CMapPatchIndex::ReadAt(int32_t aOffset, void* aDest, int32_t aCount) {
    iCache.iPosition = aOffset;
    return iCache.Read(aCount, aDest, 0) == aCount ? KErrNone : KErrCorrupt;
}

int32_t CMapPatchIndex::Open(const Tdes& aPath) {
    Close();
    if (iFile.Open(aPath) != 0) return KErrNotFound;
    int32_t result = KErrCorrupt;
    const int64_t size = iFile.Size();
    if (!iCache.Attach(iFile, KLog2Unit, iUnitCount, false, false)) {
        result = KErrNoMemory;
    } else if (size >= KHeaderBytes) {
        uint8_t header[KHeaderBytes];
        if (ReadAt(0, header, KHeaderBytes) == KErrNone && Word(header) == KMagic && Word(header + 4) == KVersion) {
            const uint32_t pages = Word(header + 8);
            // The page table must lie wholly inside the file.
            if (uint64_t(pages) * 4 <= uint64_t(size - KHeaderBytes)) {
                result = iFlags.Init(pages);
                if (result == KErrNone) iPageCount = pages;
            }
        }
    }
    if (result != KErrNone) Close();
    return result;
}

int32_t CMapPatchIndex::LoadPage(uint32_t aPage) {
    uint8_t entry[4];
    if (ReadAt(KHeaderBytes + int32_t(aPage) * 4, entry, 4) != KErrNone) return KErrCorrupt;
    const uint32_t offset = Word(entry);
    if (offset == 0) return iFlags.StorePage(aPage, nullptr);
    const uint32_t tableEnd = uint32_t(KHeaderBytes) + iPageCount * 4;
    if (offset < tableEnd || uint64_t(offset) + KPageBytes > uint64_t(uint32_t(iCache.iFileSize)))
        return KErrCorrupt;
    uint8_t bytes[KPageBytes];
    if (ReadAt(int32_t(offset), bytes, KPageBytes) != KErrNone) return KErrCorrupt;
    uint32_t words[CFastFlags::KPageWords];
    for (int32_t i = 0; i < CFastFlags::KPageWords; ++i) words[i] = Word(bytes + 4 * i);
    return iFlags.StorePage(aPage, words);
}

int32_t CMapPatchIndex::IsPatched(uint32_t aId) {
    int32_t marked = iFlags.Test(aId);
    if (marked != -1) return marked;
    const int32_t loaded = LoadPage(aId >> 11);
    if (loaded == KErrCorrupt) {
        // A damaged page reads as one without corrections, and is not read again.
        ++iLoadFailures;
        iFlags.StorePage(aId >> 11, nullptr);
        return 0;
    }
    if (loaded != KErrNone) return 0;  // out of memory: asked again next time
    ++iPagesLoaded;
    marked = iFlags.Test(aId);
    return marked > 0 ? 1 : 0;
}

int32_t CMapPatchIndex::IsMarked(uint32_t aId) {
    ++iQueries;
    const int32_t marked = iFlags.Test(aId);
    return marked == -1 ? IsPatched(aId) : marked;
}

void CMapPatchIndex::TrimCache() {
    if (iFile.IsOpen()) iCache.FitToConfigured(true);
}

int32_t CMapPatchIndex::GetLineRestrictionCodes(TLineRec& /*aLine*/, int32_t /*aSharedOnly*/, int32_t /*aGroup*/) {
    return 0;
}

int32_t CMapPatchIndex::GetRestrictionValue(const TRestrictionCodeKey& /*aKey*/, const uint32_t& /*aLine*/) { return 255; }

// The map-correction index: which node and line numbers have corrections.
//
// One flag per number, 2048 numbers to a page; a page is read from the
// index file (docs/formats/map-corrections.md) the first time a number in it
// is asked about, and kept in a CCachedFlags. The file is read through a
// block cache of its own.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "foundation/active/Base.h"
#include "foundation/files/GameFile.h"

class Tdes;
struct TLineRec;

// A restriction code of a line as the correction store keys it: the code's
// place among the line's codes and the code itself.
struct TRestrictionCodeKey {
    int32_t iIndex;
    uint32_t iCode;
};

class CMapPatchIndex : public CBase {
public:
    static constexpr uint32_t KMagic = 0x5849504Du;  // "MPIX", little-endian
    static constexpr uint32_t KVersion = 1;
    static constexpr int32_t KHeaderBytes = 12;
    static constexpr int32_t KLog2Unit = 10;
    // States in which the index may be consulted; any other means busy.
    static constexpr int32_t KStateIdle = 0;
    static constexpr int32_t KStateReady = 14;

    // aUnitCount: the cache's configured unit count.
    CMapPatchIndex(CMemBlockPool* aPool, int32_t aUnitCount);
    ~CMapPatchIndex() override;

    // 0; -1 when the file cannot be opened; -20 for a file that is short,
    // has another magic or version, or a page table that passes its end;
    // -4 when memory runs out. Every page starts not loaded.
    int32_t Open(const Tdes& aPath);
    void Close();
    bool IsOpen() const { return iFile.IsOpen(); }

    // 1 when the index is busy (its state is neither 0 nor 14).
    int32_t IsActive() const { return iState != KStateIdle && iState != KStateReady ? 1 : 0; }
    // Counts the query; the number's flag, loading its page when needed.
    int32_t IsMarked(uint32_t aId);
    // Non-zero when the number has corrections; loads its page when needed.
    int32_t IsPatched(uint32_t aId);
    // With the file open, brings the cache back to its configured unit count.
    void TrimCache();

    // The turn-restriction codes of a line read with its codes (count and
    // code words; aGroup 0 the first group, 1 the second), rebuilt from the
    // stored corrections: the shared ones always, the user's own too when
    // aSharedOnly is 0. The rebuilt codes may be words the index owns (valid
    // until its next call); the record then points at them. Non-zero when the
    // codes changed; 0, changing nothing, while the index is busy. The index
    // file holds no restriction corrections, so this one never changes a code.
    virtual int32_t GetLineRestrictionCodes(TLineRec& aLine, int32_t aSharedOnly, int32_t aGroup);
    // The value the user's own corrections store for a restriction code of
    // a line; 255 when none.
    virtual int32_t GetRestrictionValue(const TRestrictionCodeKey& aKey, const uint32_t& aLine);

    uint32_t PageCount() const { return iPageCount; }
    const CGameFileCache& Cache() const { return iCache; }
    CGameFileCache& Cache() { return iCache; }

    int32_t iState = KStateIdle;
    int32_t iQueries = 0;      // IsMarked calls
    int32_t iPagesLoaded = 0;  // pages read from the file (with or without bits)
    int32_t iLoadFailures = 0; // pages that could not be read

private:
    int32_t LoadPage(uint32_t aPage);  // 0, -20, -4
    int32_t ReadAt(int32_t aOffset, void* aDest, int32_t aCount);

    RGameFile iFile;
    CGameFileCache iCache;
    CCachedFlags iFlags;
    uint32_t iPageCount = 0;
    int32_t iUnitCount;
};

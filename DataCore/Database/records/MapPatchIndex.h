// The map-correction index: which node and line numbers have corrections.
//
// One flag per number, 2048 numbers to a page; a page is read from the
// index file (docs/formats/map-corrections.md) the first time a number in it
// is asked about, and kept in a CCachedFlags. The file is read through a
// block cache of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/roads/Connectors.h"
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

// The corrections the index applies, as the correction store hands them
// over (the index file marks numbers only).
enum TLinePatchType : int32_t {
    ELinePatchDirection = 0,   // the direction field: 0 both ways, 0x08/0x10 one way, 0x18 closed
    ELinePatchName = 1,        // the street name: a name id of the index (0x40000000 and above)
    ELinePatchSpeed = 4,       // the speed, km/h
    ELinePatchRoundabout = 5,  // 1: the line is part of a roundabout
};
struct TLinePatch {
    int32_t iNodeA = -1, iNodeB = -1;  // the line, seen from A to B
    int32_t iType = ELinePatchDirection;
    int32_t iValue = 0;                // direction bits as seen from A to B
    int32_t iExpiry = 0;               // seconds; 0 never
    int32_t iShared = 0;               // 1 a shared (server) correction, 0 the user's own
};
struct TNamePatch {
    int32_t iId = 0;                   // 0x40000000 and above
    std::string iText;                 // UTF-8
    int32_t iLanguage = 0;
    std::vector<int32_t> iCities;
};
struct TNodePatch {
    int32_t iNode = -1;
    uint32_t iRecord[4] = {};          // x, y, two bytes of data
};
// A turn-restriction code that a correction puts on a line or takes off it.
struct TRestrictionPatch {
    uint32_t iLine = 0;                // TRoadID of the carrying line at the node whose list holds it
    TRestrictionCodeKey iKey{};        // iIndex -1: wherever the code stands among the line's codes
    int32_t iValue = 255;              // 1 the code is added (the turn forbidden), 0 taken off (allowed)
    int32_t iShared = 0;
    int32_t iTo = -1;                  // the carrying line's far node
    int32_t iGroup = 0;                // 0 the codes for a search against the traffic, 1 along it
};
struct TMapPatchSet {
    std::vector<TLinePatch> iLines;
    std::vector<TNamePatch> iNames;
    std::vector<TNodePatch> iNodes;
    std::vector<TRestrictionPatch> iRestrictions;
};

constexpr int32_t KFirstPatchNameId = 0x40000000;

class CMapPatchIndex : public CBase, public MCorrectedNodes {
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
    // until the index has been asked for KCodeBuffers more lines); the record
    // then points at them. Non-zero when the codes changed; 0, changing
    // nothing, while the index is busy.
    virtual int32_t GetLineRestrictionCodes(TLineRec& aLine, int32_t aSharedOnly, int32_t aGroup);
    static constexpr int32_t KCodeBuffers = 32;
    bool OwnsCodeWords(const void* aData) const {
        return aData >= static_cast<const void*>(&iCodeWords[0][0]) &&
               aData < static_cast<const void*>(&iCodeWords[0][0] + KCodeBuffers * KCodesPerLine);
    }
    static constexpr int32_t KCodesPerLine = 32;
    // The value the user's own corrections store for a restriction code of
    // a line; 255 when none.
    virtual int32_t GetRestrictionValue(const TRestrictionCodeKey& aKey, const uint32_t& aLine);

    // The corrections to apply from now on (they replace those held); the
    // numbers they touch read as corrected.
    void SetCorrections(TMapPatchSet aSet);
    const TMapPatchSet& Corrections() const { return iSet; }
    // Applies to the line the corrections recorded for its node pair (either
    // orientation) whose type is in aTypeMask (bit 1 << type) and that have
    // not expired at aTime (0: ignore time): non-zero when one applied; 0 at
    // once while the index is busy.
    int32_t ApplyLinePatches(TLineRec* aLine, int32_t aTime, int32_t aTypeMask);
    // 1 and the text of a name a correction made (UTF-8 into the system's
    // text); 0 when the name is not known.
    int32_t GetNameText(int32_t aNameId, Tdes* aOut, int32_t* aLanguage);
    // The cities recorded for a corrected name: their number, -1 none.
    int32_t GetNameCities(int32_t aNameId, int32_t* aOut, int32_t aCapacity);
    // 1 with the corrected node's record (position in the first two words).
    int32_t GetPatchedNode(int32_t aNode, uint32_t aRecord[4]) override;
    bool HasPatchedNodes() const { return !iSet.iNodes.empty(); }
    // The corrected names of a line: their number into aOut; -18 while
    // the index is busy, -6 when the line has none.
    int32_t GetLineNames(const TLineRec& aLine, int32_t* aOut, int32_t aCapacity);
    // The name a correction gave the line (either way round; the last one
    // applied), -1 when none did.
    int32_t CorrectedNameOf(const TLineRec& aLine) const;
    // For a corrected name id: 1 when one of the line's corrected names
    // reads aName (ignoring case), with that id in aNameId; otherwise
    // aNameId becomes aCurrentId and the result is 0.
    int32_t ResolveStreetNameId(int32_t& aNameId, const TLineRec& aLine, int32_t aCurrentId, const Tdes& aName);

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

    bool MarkedInSet(uint32_t aId) const;
    TMapPatchSet iSet;
    std::vector<uint32_t> iSetNumbers;  // sorted: the numbers the corrections touch
    RGameFile iFile;
    CGameFileCache iCache;
    CCachedFlags iFlags;
    uint32_t iPageCount = 0;
    int32_t iUnitCount;
    // The rebuilt codes: one buffer per line asked about, taken in turn, so
    // that the codes of every line of a node stay valid while it is read.
    uint32_t iCodeWords[KCodeBuffers][KCodesPerLine] = {};
    int32_t iNextBuffer = 0;
};

/*
 * Answers whether a node or line number has corrections, and applies the corrections held in
 * memory to line records, names and nodes. Marks come from two sources: a sorted list of numbers
 * that SetCorrections builds, and flag pages of the index file, each loaded when a number in it is
 * first asked about. The file's flags count only after Open has succeeded; until then the list
 * alone answers. The methods that apply or look up corrections work from the memory set, and those
 * that touch a line's codes, fields or name list give up while the index is busy.
 */
#include "DataCore/Database/records/MapPatchIndex.h"

#include <algorithm>
#include <cstring>

#include "DataCore/Database/records/Lines.h"
#include "foundation/active/Errors.h"
#include "foundation/stream/MapRecords.h"
#include "foundation/text/Tdes.h"

namespace {

constexpr int32_t KPageBytes = CFastFlags::KPageWords * 4;
// The index's blocks are taken back by the pool before most others.
constexpr int32_t KFirstPriority = 250;
constexpr int32_t KFurtherPriority = 250;

// Puts the word together byte by byte, low byte first, so neither alignment nor the machine's byte
// order matters: 01 02 00 00 gives 513.
uint32_t Word(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

} // namespace

CMapPatchIndex::CMapPatchIndex(CMemBlockPool* aPool, int32_t aUnitCount)
    : iCache(KFirstPriority, KFurtherPriority, aPool), iFlags(aPool, KFirstPriority, KFurtherPriority),
      iUnitCount(aUnitCount) {}

CMapPatchIndex::~CMapPatchIndex() { Close(); }

// Drops the cache before the file it was attached to. The corrections given to SetCorrections and
// the counters stay, so IsPatched still answers from the set afterwards.
void CMapPatchIndex::Close() {
    iCache.Release();
    iFile.Close();
    iFlags.Reset();
    iPageCount = 0;
}

// Moves the cache's position. A short read counts as corrupt, so on KErrNone the whole destination
// is filled.
int32_t CMapPatchIndex::ReadAt(int32_t aOffset, void* aDest, int32_t aCount) {
    iCache.iPosition = aOffset;
    return iCache.Read(aCount, aDest, 0) == aCount ? KErrNone : KErrCorrupt;
}

// Closes the previous file first, so a failed Open leaves nothing open. The result starts as
// KErrCorrupt, and each failed check simply falls through to the Close at the end.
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

// Finds the page through its four-byte table entry, which holds the page's file offset. Offset 0
// stands for a page without marks; it is stored as empty, so the file is not asked again.
int32_t CMapPatchIndex::LoadPage(uint32_t aPage) {
    uint8_t entry[4];
    if (ReadAt(KHeaderBytes + int32_t(aPage) * 4, entry, 4) != KErrNone) return KErrCorrupt;
    const uint32_t offset = Word(entry);
    if (offset == 0) return iFlags.StorePage(aPage, nullptr);
    const uint32_t tableEnd = uint32_t(KHeaderBytes) + iPageCount * 4;
    // A page must start after the table and end within the file. With three pages the table ends
    // at 24, so an offset of 20 is refused. The sum is 64 bits wide so that a huge offset can't
    // wrap.
    if (offset < tableEnd || uint64_t(offset) + KPageBytes > uint64_t(uint32_t(iCache.iFileSize)))
        return KErrCorrupt;
    uint8_t bytes[KPageBytes];
    if (ReadAt(int32_t(offset), bytes, KPageBytes) != KErrNone) return KErrCorrupt;
    uint32_t words[CFastFlags::KPageWords];
    for (int32_t i = 0; i < CFastFlags::KPageWords; ++i) words[i] = Word(bytes + 4 * i);
    return iFlags.StorePage(aPage, words);
}

int32_t CMapPatchIndex::IsPatched(uint32_t aId) {
    if (MarkedInSet(aId)) return 1;
    if (!iFile.IsOpen()) return 0;
    // -1 means the number's page is not loaded yet; other values are the answer itself.
    int32_t marked = iFlags.Test(aId);
    if (marked != -1) return marked;
    // A page covers 2048 numbers, so number 5000 lies in page 2 (4096 to 6143).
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

// Answers from what is already in memory where it can and leaves only the loading to IsPatched.
// Direct calls of IsPatched are not counted in iQueries.
int32_t CMapPatchIndex::IsMarked(uint32_t aId) {
    ++iQueries;
    if (MarkedInSet(aId)) return 1;
    if (!iFile.IsOpen()) return 0;
    const int32_t marked = iFlags.Test(aId);
    return marked == -1 ? IsPatched(aId) : marked;
}

void CMapPatchIndex::TrimCache() {
    if (iFile.IsOpen()) iCache.FitToConfigured(true);
}

// Works on a copy of the line's codes: the words the record pointed at are never altered, and the
// record is redirected only when something really changed.
int32_t CMapPatchIndex::GetLineRestrictionCodes(TLineRec& aLine, int32_t aSharedOnly, int32_t aGroup) {
    if (IsActive() || iSet.iRestrictions.empty()) return 0;
    uint32_t* words = nullptr;
    int32_t count = 0;
    bool changed = false;
    // Shared corrections first, so that the user's own have the last word.
    for (int32_t pass = 1; pass >= 0; --pass) {
        if (pass == 0 && aSharedOnly) break;
        for (const TRestrictionPatch& r : iSet.iRestrictions) {
            // The low 28 bits of iLine are the node number: 0x30000005 belongs to node 5. Unlike
            // ApplyLinePatches, this matches one orientation only.
            if (r.iShared != pass || r.iGroup != aGroup || int32_t(r.iLine & 0x0FFFFFFFu) != aLine.iFrom ||
                r.iTo != aLine.iTo || r.iKey.iCode == 0)
                continue;
            // The first matching correction takes the next buffer in the ring, even if it turns
            // out to change nothing. Buffers are reused after KCodeBuffers such lines.
            if (!words) {
                words = iCodeWords[iNextBuffer];
                iNextBuffer = (iNextBuffer + 1) % KCodeBuffers;
                const uint32_t* stored = static_cast<const uint32_t*>(aLine.iData);
                // Without the flag the record carries no codes, and the list starts empty.
                if (stored && (aLine.iFlags & KLineHasTurnCodes))
                    for (int32_t i = 0; i < aLine.iCount && count < KCodesPerLine; ++i) words[count++] = stored[i];
            }
            uint32_t* const end = words + count;
            uint32_t* const at = std::find(words, end, r.iKey.iCode);
            // Taking off closes the gap and keeps the order: 7, 9, 4 without 9 becomes 7, 4.
            // Adding a code already present, or removing an absent one, changes nothing; a full
            // list takes no more.
            if (r.iValue == 0 && at != end) {
                std::copy(at + 1, end, at);
                --count;
                changed = true;
            } else if (r.iValue != 0 && at == end && count < KCodesPerLine) {
                words[count++] = r.iKey.iCode;
                changed = true;
            }
        }
    }
    if (!changed) return 0;
    aLine.iData = words;
    aLine.iCount = uint8_t(count);
    aLine.iFlags |= KLineHasTurnCodes;
    return 1;
}

// Compares iLine whole, including the top bits that GetLineRestrictionCodes masks off. The first
// match wins, and a negative stored index fits a code at any place.
int32_t CMapPatchIndex::GetRestrictionValue(const TRestrictionCodeKey& aKey, const uint32_t& aLine) {
    for (const TRestrictionPatch& r : iSet.iRestrictions)
        if (!r.iShared && r.iLine == aLine && (r.iKey.iIndex < 0 || r.iKey.iIndex == aKey.iIndex) &&
            r.iKey.iCode == aKey.iCode)
            return r.iValue;
    return 255;
}

// Replaces the whole set and rebuilds the number list from it. A corrected line marks both its end
// nodes, a restriction the node in its line id; names mark nothing.
void CMapPatchIndex::SetCorrections(TMapPatchSet aSet) {
    iSet = std::move(aSet);
    iSetNumbers.clear();
    for (const TLinePatch& line : iSet.iLines) {
        iSetNumbers.push_back(uint32_t(line.iNodeA));
        iSetNumbers.push_back(uint32_t(line.iNodeB));
    }
    for (const TNodePatch& node : iSet.iNodes) iSetNumbers.push_back(uint32_t(node.iNode));
    for (const TRestrictionPatch& r : iSet.iRestrictions) iSetNumbers.push_back(r.iLine & 0x0FFFFFFFu);
    // MarkedInSet searches by halving, which needs ascending order.
    std::sort(iSetNumbers.begin(), iSetNumbers.end());
    iSetNumbers.erase(std::unique(iSetNumbers.begin(), iSetNumbers.end()), iSetNumbers.end());
}

bool CMapPatchIndex::MarkedInSet(uint32_t aId) const {
    return std::binary_search(iSetNumbers.begin(), iSetNumbers.end(), aId);
}

// Corrections are applied in list order, so of two with the same type the later one stays.
int32_t CMapPatchIndex::ApplyLinePatches(TLineRec* aLine, int32_t aTime, int32_t aTypeMask) {
    if (!aLine || IsActive()) return 0;
    int32_t applied = 0;
    for (const TLinePatch& patch : iSet.iLines) {
        const bool forward = patch.iNodeA == aLine->iFrom && patch.iNodeB == aLine->iTo;
        const bool backward = patch.iNodeA == aLine->iTo && patch.iNodeB == aLine->iFrom;
        if (!forward && !backward) continue;
        // The range check comes before the shift, which is undefined for negative counts, and
        // keeps clear of the sign bit.
        if (patch.iType < 0 || patch.iType > 30 || !(aTypeMask & (1 << patch.iType))) continue;
        // A correction expiring exactly at aTime is already out: expiry 100 at time 100 is
        // skipped.
        if (aTime != 0 && patch.iExpiry != 0 && patch.iExpiry <= aTime) continue;
        switch (patch.iType) {
        case ELinePatchDirection: {
            uint32_t bits = uint32_t(patch.iValue) & 0x18;
            // Seen from the other end, the one-way bits change places.
            if (backward && (bits == 0x08 || bits == 0x10)) bits ^= 0x18;
            aLine->iFlags = (aLine->iFlags & ~0x18u) | bits;
            break;
        }
        case ELinePatchName:
            aLine->iNameId = patch.iValue;
            break;
        case ELinePatchSpeed:
            aLine->iProfileSpeed = uint8_t(patch.iValue);
            aLine->iSpeed[0] = aLine->iSpeed[1] = uint8_t(patch.iValue);
            break;
        case ELinePatchRoundabout:
            // Keeps the low four bits and replaces the high ones: class 0x05 becomes 0x35 for a
            // non-zero value and 0x25 for zero.
            aLine->iClass = uint8_t((aLine->iClass & 0x0F) | (patch.iValue ? 0x30 : 0x20));
            break;
        default:
            // Goes on with the next correction, so an unhandled type is not counted as applied.
            continue;
        }
        ++applied;
    }
    return applied;
}

int32_t CMapPatchIndex::GetNameText(int32_t aNameId, Tdes* aOut, int32_t* aLanguage) {
    for (const TNamePatch& name : iSet.iNames) {
        if (name.iId != aNameId) continue;
        if (aOut) {
            Tptr view;
            aOut->CopyFromUtf8(view, name.iText.c_str(), int32_t(name.iText.size()));
        }
        if (aLanguage) *aLanguage = name.iLanguage;
        return 1;
    }
    return 0;
}

// Returns the full number even when fewer fit: five cities with capacity 3 writes three and
// returns 5. A null aOut just asks for the number.
int32_t CMapPatchIndex::GetNameCities(int32_t aNameId, int32_t* aOut, int32_t aCapacity) {
    for (const TNamePatch& name : iSet.iNames) {
        if (name.iId != aNameId) continue;
        if (name.iCities.empty()) return -1;
        for (int32_t i = 0; aOut && i < aCapacity && i < int32_t(name.iCities.size()); ++i) aOut[i] = name.iCities[size_t(i)];
        return int32_t(name.iCities.size());
    }
    return -1;
}

int32_t CMapPatchIndex::GetPatchedNode(int32_t aNode, uint32_t aRecord[4]) {
    for (const TNodePatch& node : iSet.iNodes) {
        if (node.iNode != aNode) continue;
        if (aRecord) std::memcpy(aRecord, node.iRecord, sizeof node.iRecord);
        return 1;
    }
    return 0;
}

// The count may exceed aCapacity, so callers must limit their own loop. Expiry is not looked at
// here.
int32_t CMapPatchIndex::GetLineNames(const TLineRec& aLine, int32_t* aOut, int32_t aCapacity) {
    if (IsActive()) return KErrNotReady;
    int32_t count = 0;
    for (const TLinePatch& patch : iSet.iLines) {
        if (patch.iType != ELinePatchName) continue;
        if (!((patch.iNodeA == aLine.iFrom && patch.iNodeB == aLine.iTo) ||
              (patch.iNodeA == aLine.iTo && patch.iNodeB == aLine.iFrom)))
            continue;
        if (aOut && count < aCapacity) aOut[count] = patch.iValue;
        ++count;
    }
    return count > 0 ? count : KErrArgument;
}

// Runs to the end of the list so that the last name wins, as in ApplyLinePatches, but without
// regard to expiry or the busy state.
int32_t CMapPatchIndex::CorrectedNameOf(const TLineRec& aLine) const {
    int32_t name = -1;
    for (const TLinePatch& patch : iSet.iLines)
        if (patch.iType == ELinePatchName && ((patch.iNodeA == aLine.iFrom && patch.iNodeB == aLine.iTo) ||
                                              (patch.iNodeA == aLine.iTo && patch.iNodeB == aLine.iFrom)))
            name = patch.iValue;
    return name;
}

int32_t CMapPatchIndex::ResolveStreetNameId(int32_t& aNameId, const TLineRec& aLine, int32_t aCurrentId,
                                            const Tdes& aName) {
    if (aNameId >= KFirstPatchNameId) {
        int32_t names[16];
        const int32_t count = GetLineNames(aLine, names, 16);
        // A negative count (busy, or no names) skips the loop, and a count above 16 is cut to what
        // the array holds.
        for (int32_t i = 0; i < count && i < 16; ++i) {
            Tbuf<256> text;
            if (!GetNameText(names[i], &text, nullptr) || text.Length() != aName.Length()) continue;
            bool same = true;
            for (int32_t k = 0; same && k < text.Length(); ++k) {
                uint32_t a = text.CharAt(k), b = aName.CharAt(k);
                // Folds only a to z; other letters must match exactly.
                if (a >= 'a' && a <= 'z') a -= 32;
                if (b >= 'a' && b <= 'z') b -= 32;
                same = a == b;
            }
            if (same) {
                aNameId = names[i];
                return 1;
            }
        }
    }
    aNameId = aCurrentId;
    return 0;
}

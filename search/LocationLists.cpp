/*
 * Keeps the stored places in fixed arrays, newest first for the two recent lists and in order of
 * adding for favourites. Count and Get run the map check while iLoaded is 0, and the adding
 * methods call Count before they search for duplicates, so that they work on checked entries.
 * Edits go through Changed, which tells the registered checks object which list to refresh. Save
 * and Read move a list to and from a framed file with a digest; Read leaves iLoaded at 0, so the
 * next use checks the entries again.
 */
#include "search/LocationLists.h"

#include <cstring>
#include <vector>

#include "foundation/active/Errors.h"
#include "foundation/stream/Checksums.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/text/Collation.h"
#include "search/FileBytes.h"

namespace {

// A plain pointer shared by all lists and not owned here: the object must outlive its
// registration, or be replaced by null first.
MLocationChecks* gChecks = nullptr;

constexpr char KMark[8] = {'N', 'A', 'V', 'L', 'I', 'S', 'T', '1'};
// The frame before the payload: the mark at 0, the list kind at 8, the payload length at 12 and
// the MD5 digest at 16, 32 bytes in all.
constexpr int32_t KFrameBytes = 8 + 4 + 4 + 16;
// 48 locations at their largest (three texts of 256 two-byte characters, a
// house number and the records) fit with room to spare.
constexpr int32_t KMaxPayload = 512 * 1024;

// Least significant byte first whatever the processor, so the files can move between machines;
// GetWord is the inverse.
void PutWord(uint8_t* aAt, uint32_t aValue) {
    for (int i = 0; i < 4; ++i) aAt[i] = uint8_t(aValue >> (8 * i));
}

uint32_t GetWord(const uint8_t* aAt) {
    return uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16 | uint32_t(aAt[3]) << 24;
}

void Digest(const uint8_t* aBytes, int32_t aLength, uint8_t aOut[16]) {
    TMd5Context context;
    MD5Init(context);
    MD5Update(context, aBytes, uint32_t(aLength));
    MD5Final(context, aOut);
}

bool SameTitle(const TLocation& aA, const TLocation& aB) { return EqualsFolded(aA.iTitle, aB.iTitle) != 0; }

}  // namespace

void SetLocationChecks(MLocationChecks* aChecks) { gChecks = aChecks; }
MLocationChecks* LocationChecks() { return gChecks; }

// The capacity is cut to the size of iItems, because the insert and read loops rely on it as their
// bound.
CLocationList::CLocationList(ELocationListKind aKind, int32_t aCapacity)
    : iCapacity(aCapacity > KMaxCapacity ? KMaxCapacity : aCapacity), iKind(aKind) {}

void CLocationList::Reset() {
    for (TLocation& item : iItems) item.Reset();
    iCount = 0;
    iLoaded = 0;
}

// The entries stay; only the cached results go, and the next Count or Get repeats the check.
void CLocationList::ForgetChecks() {
    for (TLocation& item : iItems) item.iOnMap = 0;
    iLoaded = 0;
}

// Returns the value that Count and Get store in iLoaded. A result of 0 therefore makes them try
// again at the next use, until there is something to check against.
int32_t CLocationList::Load() {
    if (!gChecks) return 0;
    const int32_t checked = gChecks->DropInvalidLocations(iItems, iCount);
    if (iCount < 0) iCount = 0;
    // Slots past the count are kept empty, so entries left behind by the dropping do not linger
    // there.
    for (int32_t i = iCount; i < KMaxCapacity; ++i)
        if (iItems[i].iKind != ELocationEmpty) iItems[i].Reset();
    return checked;
}

int32_t CLocationList::Count() {
    if (!iLoaded) iLoaded = Load();
    return iCount;
}

// The pointer leads into the list's own array: after a removal or an insertion the same slot may
// hold another place.
TLocation* CLocationList::Get(int32_t aIndex) {
    if (!iLoaded) iLoaded = Load();
    return aIndex >= 0 && aIndex < iCount ? &iItems[aIndex] : nullptr;
}

// Does not run the map check, so the index must come from the list in its present state. Removing
// index 1 of 3 copies slot 2 into slot 1, empties slot 2 and leaves a count of 2.
int32_t CLocationList::Remove(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return KErrNotFound;
    for (int32_t i = aIndex; i + 1 < iCount; ++i) iItems[i] = iItems[i + 1];
    iItems[--iCount].Reset();
    Changed();
    return 0;
}

// Unlike Reset, this reports the change and leaves iLoaded as it is.
void CLocationList::Clear() {
    for (TLocation& item : iItems) item.Reset();
    iCount = 0;
    Changed();
}

void CLocationList::InsertFirst(const TLocation& aLocation) {
    const TLocation copy(aLocation);  // aLocation may be an entry of this list
    // A full list gives up its last entry here: with 24 of 24 the count drops to 23, the shift
    // overwrites slot 23, and the count returns to 24.
    if (iCount >= iCapacity) iCount = iCapacity - 1;
    for (int32_t i = iCount; i > 0; --i) iItems[i] = iItems[i - 1];
    iItems[0] = copy;
    ++iCount;
    Changed();
}

void CLocationList::Changed() {
    if (gChecks) gChecks->LocationListChanged(iKind);
}

const char* CLocationList::FileName(ELocationListKind aKind) {
    switch (aKind) {
        case ELocationListFavourites: return "favourites.dat";
        case ELocationListRecentDestinations: return "recentdestinations.dat";
        case ELocationListRecentAddresses: return "recentaddresses.dat";
    }
    return "locations.dat";
}

int32_t CLocationList::Save(const Tdes& aPath) {
    std::vector<uint8_t> bytes(size_t(KFrameBytes + KMaxPayload));
    CSerialStream stream;
    // The payload is written straight behind the space left for the frame, which can only be
    // filled in afterwards, as it needs the payload's length and digest.
    if (stream.OpenMemory(true, bytes.data() + KFrameBytes, KMaxPayload) != 0) return KErrGeneral;
    int32_t count = iCount;
    stream.IntInRange(count, 0, iCapacity);
    for (int32_t i = 0; i < count; ++i) iItems[i].Serialize(stream);
    const int32_t payload = stream.Close();
    if (payload <= 0) return KErrGeneral;
    std::memcpy(bytes.data(), KMark, 8);
    PutWord(bytes.data() + 8, uint32_t(iKind));
    PutWord(bytes.data() + 12, uint32_t(payload));
    Digest(bytes.data() + KFrameBytes, payload, bytes.data() + 16);

    return searchfiles::Write(aPath, bytes.data(), KFrameBytes + payload);
}

int32_t CLocationList::Read(const Tdes& aPath) {
    std::vector<uint8_t> bytes;
    if (const int32_t error = searchfiles::Read(aPath, KFrameBytes + KMaxPayload, bytes); error != 0) return error;
    const int32_t size = int32_t(bytes.size());
    // The size test comes first, because the others read inside the frame. The stored length must
    // match exactly, so a cut or extended file fails: 1032 bytes must announce 1000.
    if (size < KFrameBytes ||std::memcmp(bytes.data(), KMark, 8) != 0 || GetWord(bytes.data() + 8) != uint32_t(iKind) ||
        GetWord(bytes.data() + 12) != uint32_t(size - KFrameBytes))
        return KErrGeneral;
    uint8_t digest[16];
    Digest(bytes.data() + KFrameBytes, size - KFrameBytes, digest);
    if (std::memcmp(digest, bytes.data() + 16, 16) != 0) return KErrGeneral;

    // Read into a copy first: a list is only replaced by a whole one.
    std::vector<TLocation> read;
    CSerialStream stream;
    if (stream.OpenMemory(false, bytes.data() + KFrameBytes, size - KFrameBytes) != 0) return KErrGeneral;
    int32_t count = 0;
    stream.IntInRange(count, 0, iCapacity);
    for (int32_t i = 0; i < count && !stream.Error(); ++i) {
        read.emplace_back();
        read.back().Serialize(stream);
    }
    // Bytes left over mean that the contents do not match the count, so this counts as damage as
    // well. Past this point nothing can fail and the list may be replaced.
    if (stream.Error() || stream.BytesLeft() != 0) return KErrGeneral;
    stream.Close();
    for (TLocation& item : iItems) item.Reset();
    for (int32_t i = 0; i < count; ++i) {
        iItems[i] = read[size_t(i)];
        iItems[i].iOnMap = 0;
    }
    iCount = count;
    iLoaded = 0;
    return 0;
}

// ---- favourites

int32_t CFavourites::Find(const TLocation& aLocation) {
    for (int32_t i = 0; i < iCount; ++i)
        if (SameTitle(iItems[i], aLocation)) return i;
    return -1;
}

// Replacing removes the old favourite first, so it works on a full list (48 to 47 and back to 48),
// and the new one goes to the end, not to the old place. The copy is needed because Remove shifts
// the entries that aLocation may refer to.
int32_t CFavourites::Add(const TLocation& aLocation, int32_t aReplace) {
    Count();
    if (aLocation.iKind == ELocationEmpty) return -1;
    const TLocation copy(aLocation);
    const int32_t same = Find(copy);
    if (same >= 0) {
        if (!aReplace) return -1;
        Remove(same);
    }
    if (iCount >= iCapacity) return -1;
    iItems[iCount] = copy;
    Changed();
    return iCount++;
}

// ---- recent destinations

void CRecentDestinations::RemoveMatching(const TLocation& aLocation) {
    Count();
    if (aLocation.iKind == ELocationEmpty) return;
    const TLocation copy(aLocation);
    constexpr int32_t KOriginReplaced = 3, KOriginLast = 4, KOriginEarlier = 5;
    int32_t kept = 0;
    for (int32_t i = 0; i < iCount; ++i) {
        const TLocation& entry = iItems[i];
        // An entry of origin 3 goes on its title alone; the others must also share the entry
        // point, so two places of one title entered at different points both stay.
        const bool drop = SameTitle(entry, copy) && (entry.iOrigin == KOriginReplaced || entry.iEntered == copy.iEntered);
        if (drop) continue;
        if (kept != i) iItems[kept] = iItems[i];
        ++kept;
    }
    for (int32_t i = kept; i < iCount; ++i) iItems[i].Reset();
    iCount = kept;
    // Done before the insertion, so that the new entry is afterwards the only one of origin 4.
    if (copy.iOrigin == KOriginLast)
        for (int32_t i = 0; i < iCount; ++i)
            if (iItems[i].iOrigin == KOriginLast) iItems[i].iOrigin = KOriginEarlier;
    InsertFirst(copy);
}

int32_t CRecentDestinations::FindEqual(const TLocation& aLocation) {
    for (int32_t i = 0; i < iCount; ++i)
        if (iItems[i].IsSamePlace(aLocation) && SameTitle(iItems[i], aLocation)) return i;
    return -1;
}

int32_t CRecentDestinations::RemoveLocation(const TLocation& aLocation) {
    Count();
    const int32_t at = FindEqual(aLocation);
    if (at < 0) return 0;
    Remove(at);
    return 1;
}

// Changes the title in place: the entry keeps its position and origin, and no search is made for
// another entry with the new title.
int32_t CRecentDestinations::RenameLocation(const TLocation& aLocation, const Tdes& aName) {
    Count();
    const int32_t at = FindEqual(aLocation);
    if (at < 0) return 0;
    iItems[at].iTitle = aName;
    Changed();
    return 1;
}

void CRecentDestinations::SwapFirstTwo() {
    if (Count() < 2) return;
    const TLocation first(iItems[0]);
    iItems[0] = iItems[1];
    iItems[1] = first;
    Changed();
}

bool CRecentDestinations::HasLastDestination() { return Count() > 0 && iItems[0].iKind != ELocationEmpty; }

// ---- recent addresses

int32_t CRecentAddresses::FindSame(const TLocation& aLocation) {
    for (int32_t i = 0; i < iCount; ++i) {
        const TLocation& entry = iItems[i];
        if (entry.iCityId != aLocation.iCityId || entry.iKind != aLocation.iKind) continue;
        // With nodes, both ids must agree in the same order; without them the points must be
        // equal.
        const bool nodes = entry.HasNode() ? entry.iNode.iId == aLocation.iNode.iId &&
                                                 entry.iSecondNode.iId == aLocation.iSecondNode.iId
                                           : entry.iPoint == aLocation.iPoint;
        // A street, a crossing and a house of one street share their nodes.
        if (nodes && EqualsFolded(entry.iName, aLocation.iName) &&
            EqualsFolded(entry.iHouseNumber.iText, aLocation.iHouseNumber.iText))
            return i;
    }
    return -1;
}

int32_t CRecentAddresses::Add(const TLocation& aLocation) {
    Count();
    if (aLocation.iKind == ELocationEmpty) return -1;
    const TLocation copy(aLocation);
    const int32_t same = FindSame(copy);
    // Removing first makes room, so re-adding a known address to a full list pushes no other entry
    // out.
    if (same >= 0) CLocationList::Remove(same);
    InsertFirst(copy);
    return 0;
}

int32_t CRecentAddresses::Remove(const TLocation& aLocation) {
    Count();
    const int32_t same = FindSame(aLocation);
    if (same < 0) return 0;
    CLocationList::Remove(same);
    return 1;
}

// Counts an entry only when no earlier one has its city number: for 7, 9, 7 the third finds the
// first, which gives 2.
int32_t CRecentAddresses::CountCities() {
    const int32_t count = Count();
    int32_t distinct = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool seen = false;
        for (int32_t j = 0; j < i && !seen; ++j) seen = iItems[j].iCityId == iItems[i].iCityId;
        if (!seen) ++distinct;
    }
    return distinct;
}

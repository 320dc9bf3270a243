/*
 * Reads a pack file made of a group count, a table of block offsets and the packed blocks. OpenL
 * reads and checks the table once; LoadGroup then unpacks a block when it is first asked for,
 * checks it whole and stores it, so that item access can follow the offsets inside without further
 * tests. Item pointers lead straight into the group's memory and end with ReleaseGroup. The kept
 * mask decides which groups survive ReleaseUnkeptGroups, and iGroupCount is the bound on which the
 * range checks rest.
 */
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"

#include <cstdio>
#include <cstring>

#include "foundation/active/Memory.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"
#include "graphics/GameFrame/FRAMECOMMON/UniqueResourceManager.h"

namespace {

// The bytes are widened to unsigned before shifting, as a top byte of 0x80 or more would not fit a
// signed int when shifted by 24.
uint32_t Be32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) << 24 | uint32_t(aBytes[1]) << 16 | uint32_t(aBytes[2]) << 8 | aBytes[3];
}
uint32_t Be24(const uint8_t* aBytes) { return uint32_t(aBytes[0]) << 16 | uint32_t(aBytes[1]) << 8 | aBytes[2]; }

// The source file name and line numbers of the diagnostic for an item number
// past the end of its group, as every build of the system prints them.
const char KDiagnosticSource[] = "main\\GameFrame\\FRAMECOMMON\\ResourceHandler";

// Checks an unpacked group: the item table and every item's header and data
// lie inside it. 0 or -9000.
int32_t CheckGroup(const uint8_t* aGroup, int32_t aSize) {
    if (aSize < 4) return KErrGeneral;
    const uint32_t count = Be32(aGroup);
    // Dividing the room instead of multiplying the count keeps a huge count from wrapping round. A
    // group of 12 bytes has room for (12 - 4) / 4 = 2 table entries.
    if (count > uint32_t(aSize - 4) / 4) return KErrGeneral;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Be32(aGroup + 4 + 4 * i);
        // The first comparison must come first: it keeps the unsigned subtraction from wrapping.
        // Four bytes are the least an item needs, its kind and a 24-bit length.
        if (offset > uint32_t(aSize) || uint32_t(aSize) - offset < 4) return KErrGeneral;
        const uint8_t* item = aGroup + offset;
        const int64_t span = int64_t(aSize) - offset;
        switch (item[0]) {
            case EPackItemRaw:
            case EPackItemInfo:
                if (4 + int64_t(Be24(item + 1)) > span) return KErrGeneral;
                break;
            case EPackItemSprite:
                // Sprites are drawn in place: header, pixels and runs must fit.
                if (CSprite::Check(item, int32_t(span)) != KErrNone) return KErrGeneral;
                break;
            default:
                break;  // other kinds are read by nobody here
        }
    }
    return KErrNone;
}

} // namespace

// Packing 0 is a plain copy. For 1 to 8, a flag byte announces up to eight tokens, lowest bit
// first: a clear bit is one literal byte, a set bit a two-byte match into the output so far. The
// packing number is how many bits of the first byte hold the length; the rest are the high bits of
// the distance.
int32_t DecompressPackBlock(int32_t aPacking, const uint8_t* aSource, int32_t aSourceLength,
                            uint8_t* aDest, int32_t aDestLength) {
    if (aPacking == 0) {
        if (aSourceLength < aDestLength) return KErrGeneral;
        if (aDestLength > 0) std::memcpy(aDest, aSource, size_t(aDestLength));
        return KErrNone;
    }
    if (aPacking < 0 || aPacking > 8) return KErrGeneral;
    const int32_t distanceBits = 8 - aPacking;
    const uint32_t distanceMask = (1u << distanceBits) - 1;
    int32_t in = 0, out = 0;
    while (out < aDestLength) {
        if (in >= aSourceLength) return KErrGeneral;
        const uint8_t flags = aSource[in++];
        for (int32_t bit = 0; bit < 8 && out < aDestLength; ++bit) {
            if (!(flags & (1u << bit))) {
                if (in >= aSourceLength) return KErrGeneral;
                aDest[out++] = aSource[in++];
                continue;
            }
            if (aSourceLength - in < 2) return KErrGeneral;
            const uint8_t b1 = aSource[in], b2 = aSource[in + 1];
            in += 2;
            // With packing 4, the bytes 0x21 0x03 give length 2 + 3 = 5 and distance 1 * 256 + 3 +
            // 1 = 260. Packing 8 leaves no distance bits in the first byte, so distances end at
            // 256 and lengths at 258.
            int32_t length = (b1 >> distanceBits) + 3;
            const int32_t distance = int32_t((b1 & distanceMask) * 256 + b2) + 1;
            // A match may not reach back before the start of the output; the first token of a
            // block must therefore be a literal.
            if (distance > out) return KErrGeneral;
            // A match running past the end is cut to fit and is no error.
            if (length > aDestLength - out) length = aDestLength - out;
            // Byte by byte: a match may overlap the output it is copying.
            for (int32_t k = 0; k < length; ++k, ++out) aDest[out] = aDest[out - distance];
        }
    }
    return KErrNone;
}

int32_t ReadSpriteItemHeader(const uint8_t* aBlock, int32_t aSpan, TSpriteItemHeader& aHeader) {
    // aHeader is written only after the check has passed; on failure it keeps what it held.
    if (CSprite::CheckHeader(aBlock, aSpan) != KErrNone) return KErrGeneral;
    const CSprite& sprite = *CSprite::FromBytes(aBlock);
    aHeader.iFlags = sprite.iFlags;
    aHeader.iWidth = sprite.Width();
    aHeader.iHeight = sprite.Height();
    aHeader.iHeaderSize = sprite.HeaderSize();
    return KErrNone;
}

// ---- CResourceHandler

CResourceHandler* CResourceHandler::NewL(const Tdes& aPath, int32_t aMode, const Tdes& aKey,
                                         COpenFileRegistry* aFileServer) {
    CResourceHandler* self = LeaveIfNull(new CResourceHandler());
    self->iFileServer = aFileServer;
    // OpenL may leave, and the cleanup stack then deletes the half-opened object. The file server
    // is set before, because OpenL opens the file with it.
    CleanupPushCBase(self);
    self->OpenL(aPath, aMode, aKey);
    CleanupPop();
    return self;
}

CResourceHandler::~CResourceHandler() {
    // The manager is told while the groups still exist. This runs for every handler, also one
    // whose OpenL left before it was registered.
    if (MResourceEnvironment* environment = ResourceEnvironment()) {
        if (CUniqueResourceManager* manager = environment->UniqueResourceManager()) manager->UnregisterPack(this);
    }
    FreeIndex();
    iFile.Close();
}

void CResourceHandler::FreeIndex() {
    // Has to come first, as it walks iGroups up to iGroupCount; freeing the table before would
    // lose the group blocks. The count of 0 at the end keeps later calls off the null tables.
    ReleaseAllGroups();
    SysFree(iOffsets);
    SysFree(iGroups);
    SysFree(iGroupSizes);
    iOffsets = nullptr;
    iGroups = nullptr;
    iGroupSizes = nullptr;
    iGroupCount = 0;
}

void CResourceHandler::OpenL(const Tdes& aPath, int32_t, const Tdes& aKey) {
    iScrambled = 0;
    iKey = aKey;
    // On a reopened handler the old registration goes before the groups it refers to are freed.
    if (iListsEntries) {
        if (MResourceEnvironment* environment = ResourceEnvironment()) {
            if (CUniqueResourceManager* manager = environment->UniqueResourceManager()) manager->UnregisterPack(this);
        }
        iListsEntries = 0;
    }
    FreeIndex();
    iFile.Close();

    // Packs are only ever read, whatever the mode asks.
    if (iFile.Open(aPath, iFileServer) != 0) Leave(KErrGeneral);
    iPath = aPath;
    uint8_t head[4];
    if (iFile.Read(head, 4) != 4) Leave(KErrGeneral);
    uint32_t word = Be32(head);
    if (word & 0x80000000u) {
        iScrambled = 1;
        word &= 0x7FFFFFFFu;
    }
    // The count comes from the file, so it is bounded before it sizes the allocations below.
    if (word > uint32_t(KPackMaxGroupCount)) Leave(KErrCorrupt);
    const int32_t n = int32_t(word);
    // Scrambled packs are written by no tool of this system and their
    // unscrambling is not known: refused like a pack of a foreign format.
    if (iScrambled) Leave(KErrCorrupt);

    // A pack of n groups has n + 1 offsets, the last one marking the end of the last block: 3
    // groups take 16 bytes.
    const int32_t indexBytes = 4 * n + 4;
    uint8_t* index = static_cast<uint8_t*>(SysAlloc(size_t(indexBytes)));
    if (!index) LeaveNoMemory();
    CleanupPush(index);
    if (iFile.Read(index, indexBytes) != indexBytes) Leave(KErrGeneral);

    // The tables belong to the object at once, so a leave further down has them freed by the
    // destructor. iGroupCount is still 0 then and no group is looked at. The zeroed entries of
    // iGroups mean "not loaded".
    iOffsets = static_cast<uint32_t*>(SysAlloc(sizeof(uint32_t) * size_t(n + 1)));
    iGroups = static_cast<uint8_t**>(SysAllocZ(sizeof(uint8_t*) * size_t(n > 0 ? n : 1)));
    iGroupSizes = static_cast<int32_t*>(SysAllocZ(sizeof(int32_t) * size_t(n > 0 ? n : 1)));
    if (!iOffsets || !iGroups || !iGroupSizes) LeaveNoMemory();
    const int64_t fileSize = iFile.Size();
    for (int32_t g = 0; g <= n; ++g) {
        iOffsets[g] = Be32(index + 4 * g);
        // Blocks lie in order inside the file: a group's length is the
        // distance to the next offset, and nothing may be read past the end.
        if (int64_t(iOffsets[g]) > fileSize || (g > 0 && iOffsets[g] < iOffsets[g - 1])) Leave(KErrGeneral);
    }
    CleanupPopAndDestroy();  // index

    std::memset(iKeptMask, 0, sizeof(iKeptMask));
    if (n > KPackUsableGroupCount) Leave(KErrBadInput);
    // Set only after the offsets have passed; until then LoadGroup refuses every group number.
    iGroupCount = n;

    // A pack whose information item is followed by more than the version
    // text lists resource entries.
    if (n > 0 && LoadGroup(0) == 0) {
        const uint8_t* info = ItemAt(0, 0);
        // The length compared is that of the block in the file, still packed and with its 4-byte
        // header: 21 bytes register the pack, 20 do not.
        if (info && info[0] == EPackItemInfo && iOffsets[1] - iOffsets[0] > 20) {
            iListsEntries = 1;
            if (MResourceEnvironment* environment = ResourceEnvironment()) {
                if (CUniqueResourceManager* manager = environment->UniqueResourceManager()) manager->RegisterPack(this);
            }
        }
    }
}

// Returns at once for a loaded group, so pointers into it stay good. Otherwise the four-byte block
// header is read first to size the buffers, and the block is then read whole.
int32_t CResourceHandler::LoadGroup(int32_t aGroup) {
    if (aGroup < 0 || aGroup >= iGroupCount) return KErrNotFound;
    if (iGroups[aGroup]) return KErrNone;
    if (!iFile.IsOpen()) return KErrGeneral;
    const uint32_t start = iOffsets[aGroup];
    const uint32_t blockLength = iOffsets[aGroup + 1] - start;
    if (int32_t err = iFile.Seek(int32_t(start)); err != 0) return err;
    uint8_t header[4];
    if (blockLength < 4 || iFile.Read(header, 4) != 4) return KErrGeneral;
    const int32_t unit = header[0] == 2 ? 16 : 4;
    const int32_t packing = header[1];
    // The header 02 04 01 00 means unit 16, packing 4 and 256 * 16 = 4096 unpacked bytes; with
    // another first byte the unit is 4 and the size 1024.
    const int32_t unpackedSize = (header[2] * 256 + header[3]) * unit;
    if (unpackedSize < 4 || packing > 8) return KErrGeneral;  // no room for the item count

    uint8_t* unpacked = static_cast<uint8_t*>(SysAlloc(size_t(unpackedSize)));
    uint8_t* block = static_cast<uint8_t*>(SysAlloc(size_t(blockLength)));
    if (!unpacked || !block) {
        SysFree(unpacked);
        SysFree(block);
        return KErrNoMemory;
    }
    CleanupPush(unpacked);
    CleanupPush(block);
    // The header read moved the file position, so go back to the block's start; the unpacker then
    // skips the header with block + 4.
    if (int32_t err = iFile.Seek(int32_t(start)); err != 0) {
        CleanupPopAndDestroy(2);
        return err;
    }
    // A short read leaves instead of returning an error, which is why both buffers are on the
    // cleanup stack. GetItem and ItemCount can leave by this path too.
    if (iFile.Read(block, int32_t(blockLength)) != int32_t(blockLength)) Leave(KErrGeneral);
    int32_t err = DecompressPackBlock(packing, block + 4, int32_t(blockLength) - 4, unpacked, unpackedSize);
    if (err == KErrNone) err = CheckGroup(unpacked, unpackedSize);
    CleanupPopAndDestroy();  // block
    // Popped without being freed: from here the buffer is either freed by hand on an error or
    // handed over to iGroups.
    CleanupPop();            // unpacked
    if (err != KErrNone) {
        SysFree(unpacked);
        return err;
    }
    iGroups[aGroup] = unpacked;
    iGroupSizes[aGroup] = unpackedSize;
    return KErrNone;
}

void CResourceHandler::SetKept(int32_t aGroup, bool aKept) {
    // Group 37 is bit 5 of word 1. There is no range check here; the callers have made it.
    const uint32_t bit = 1u << (aGroup & 31);
    if (aKept) iKeptMask[aGroup >> 5] |= bit;
    else iKeptMask[aGroup >> 5] &= ~bit;
}

void CResourceHandler::KeepGroup(int32_t aGroup) {
    if (aGroup >= 0 && aGroup < iGroupCount) SetKept(aGroup, true);
}

int32_t CResourceHandler::IsGroupLoaded(int32_t aGroup) const {
    return aGroup >= 0 && aGroup < iGroupCount && iGroups[aGroup] ? 1 : 0;
}

int32_t CResourceHandler::IsGroupKept(int32_t aGroup) const {
    if (aGroup < 0 || aGroup >= iGroupCount) return 0;
    return (iKeptMask[aGroup >> 5] >> (aGroup & 31)) & 1;
}

int32_t CResourceHandler::GroupSize(int32_t aGroup) const {
    return IsGroupLoaded(aGroup) ? iGroupSizes[aGroup] : 0;
}

// Never loads anything. The stored offset is followed untested because LoadGroup keeps only groups
// that CheckGroup accepted.
const uint8_t* CResourceHandler::ItemAt(int32_t aGroup, int32_t aItem) const {
    if (!IsGroupLoaded(aGroup) || aItem < 0) return nullptr;
    const uint8_t* group = iGroups[aGroup];
    if (uint32_t(aItem) >= Be32(group)) return nullptr;
    return group + Be32(group + 4 + 4 * aItem);
}

// Loads the group on demand. An item number past the end is printed with the group's count, while
// a negative one or a group that cannot be loaded gives null silently.
const uint8_t* CResourceHandler::GetItem(int32_t aGroup, int32_t aItem) {
    if (LoadGroup(aGroup) != 0 || aItem < 0) return nullptr;
    const int32_t count = int32_t(Be32(iGroups[aGroup]));
    if (aItem < count) return ItemAt(aGroup, aItem);
    std::printf("%s[%d] %s=%d\n", KDiagnosticSource, 551, "aItem", aItem);
    std::printf("%s[%d] %s=%d\n", KDiagnosticSource, 552, "nr", count);
    return nullptr;
}

int32_t CResourceHandler::ItemCount(int32_t aGroup) {
    // -1 tells a group that cannot be loaded from an empty one, which gives 0.
    if (LoadGroup(aGroup) != 0) return -1;
    return int32_t(Be32(iGroups[aGroup]));
}

const uint8_t* CResourceHandler::GetRawItem(int32_t aGroup, int32_t aItem, int32_t& aSize) {
    const uint8_t* item = GetItem(aGroup, aItem);
    if (!item) {
        aSize = 0;
        return nullptr;
    }
    if (item[0] != EPackItemRaw) return nullptr;
    // CheckGroup has already made sure that this many bytes follow the item's header inside the
    // group.
    aSize = int32_t(Be24(item + 1));
    return item + 4;
}

int32_t CResourceHandler::ItemSpan(int32_t aGroup, int32_t aItem) {
    const uint8_t* item = ItemAt(aGroup, aItem);
    // Counts to the end of the group, not to the next item: an item at offset 16 of a 64-byte
    // group spans 48.
    return item ? int32_t(iGroupSizes[aGroup] - (item - iGroups[aGroup])) : 0;
}

void CResourceHandler::ReleaseGroup(int32_t aGroup) {
    if (!IsGroupLoaded(aGroup)) return;
    // The mark goes with the memory, so a group loaded again later starts unkept. Pointers into
    // the group end here.
    SetKept(aGroup, false);
    SysFree(iGroups[aGroup]);
    iGroups[aGroup] = nullptr;
    iGroupSizes[aGroup] = 0;
}

void CResourceHandler::ReleaseUnkeptGroups() {
    for (int32_t g = 0; g < iGroupCount; ++g) {
        if (iGroups[g] && !IsGroupKept(g)) ReleaseGroup(g);
    }
}

void CResourceHandler::ReleaseAllGroups() {
    ReleaseUnkeptGroups();
    for (int32_t g = 0; g < iGroupCount; ++g) ReleaseGroup(g);
    // Also clears the marks of groups that were kept but not loaded, which ReleaseGroup passes
    // over.
    std::memset(iKeptMask, 0, sizeof(iKeptMask));
}

void CResourceHandler::LoadAndKeepGroups(const int32_t* aGroups) {
    // The list ends at -1, and a null list does nothing. A group is marked even when loading
    // returned an error, so it is kept if a later load succeeds.
    for (; aGroups && *aGroups != -1; ++aGroups) {
        LoadGroup(*aGroups);
        KeepGroup(*aGroups);
    }
}

void CResourceHandler::LoadAndKeepFirstGroups(int32_t aLast) {
    // aLast is included: 3 takes groups 0 to 3, fewer if the pack is shorter, and a negative value
    // takes none.
    for (int32_t g = 0; g <= aLast && g < iGroupCount; ++g) {
        LoadGroup(g);
        KeepGroup(g);
    }
}

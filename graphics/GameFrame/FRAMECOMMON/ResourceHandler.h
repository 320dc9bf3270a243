// Resource packs: numbered groups, each loaded and unpacked as one block,
// holding numbered items (raw data, sprites, the pack's information item).
//
// Pack file, every multi-byte number big-endian:
//   0        bit 31 scrambled; bits 0-30 the group count n (at most 10,000,
//            and at most 512 usable)
//   4        n + 1 group offsets from the start of the file; entry n is the
//            end of the last block
// Group block: unit (2 = 16-byte units, else 4-byte units), packing (0 =
// stored, L = LZ-packed with L length bits, 1 to 8), unpacked size in units
// (16-bit), then the stored bytes or the LZ stream.
// Unpacked group: item count m, m item offsets from the group's start.
// Items: kind byte, then for raw (0) and information (3) items a 24-bit size
// and the data from byte 4; a sprite (1) is a sprite block used in place.
//
// Packs come from outside. Every offset, size and back-reference is checked
// against the file and the group before anything is read through it: a pack
// whose index does not fit the file is refused when it is opened, a group
// whose block, stream or items do not fit is refused when it is loaded.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Sprite.h"

class COpenFileRegistry;

constexpr int32_t KPackMaxGroupCount = 10000;   // above this the pack is refused (-20)
constexpr int32_t KPackUsableGroupCount = 512;  // the kept-group mask's size (-2 above)

enum EPackItemKind : int32_t { EPackItemRaw = 0, EPackItemSprite = 1, EPackItemInfo = 3 };

// Unpacks a group block's data: packing 0 copies aDestLength bytes; any other
// packing is the number of length bits of the LZ stream (flag byte, then eight
// items ruled by its bits from bit 0: 0 a literal byte, 1 a two-byte match).
// A match past the end is cut there. 0, or -9000 when the stream ends early,
// a match reaches before the start of the output, or the packing is above 8.
int32_t DecompressPackBlock(int32_t aPacking, const uint8_t* aSource, int32_t aSourceLength,
                            uint8_t* aDest, int32_t aDestLength);

// A sprite item's header (the CSprite block layout: kind 1, flags, width and
// height bytes, 32-bit sizes with flag 0x10, pixels from byte 4 or 12).
struct TSpriteItemHeader {
    int32_t iFlags;
    int32_t iWidth;       // pixels
    int32_t iHeight;      // pixels
    int32_t iHeaderSize;  // 4, or 12 with flag 0x10
};
// Reads and checks the header of a sprite block of aSpan bytes
// (CSprite::CheckHeader): plain pixels must lie within the span, a
// run-length box must fit the span and the sprite. 0, or -9000. A group's
// sprites are checked whole (runs included, CSprite::Check) when it loads.
int32_t ReadSpriteItemHeader(const uint8_t* aBlock, int32_t aSpan, TSpriteItemHeader& aHeader);

class IResourceHandler {
public:
    virtual ~IResourceHandler() = default;
    virtual const uint8_t* GetItem(int32_t aGroup, int32_t aItem) = 0;
    virtual int32_t LoadGroup(int32_t aGroup) = 0;
    virtual void KeepGroup(int32_t aGroup) = 0;
};

class CResourceHandler : public CBase, public IResourceHandler {
public:
    // A handler with the pack opened (OpenL); leaves with OpenL's codes.
    // aFileServer, when given, lists the open pack file among the long-open
    // files. The key text would serve the unscrambling of scrambled packs.
    static CResourceHandler* NewL(const Tdes& aPath, int32_t aMode, const Tdes& aKey,
                                  COpenFileRegistry* aFileServer);
    ~CResourceHandler() override;

    // Opens the pack and reads its index. Leaves -9000 (cannot open, short
    // read, index does not fit the file), -20 (more than 10,000 groups, or a
    // scrambled pack, which this system cannot read), -2 (more than 512
    // groups) or -4.
    void OpenL(const Tdes& aPath, int32_t aMode, const Tdes& aKey);

    // 0; -1 no such group; -9000 file not open or a block that does not fit
    // or does not unpack; -4; a seek error as is. Leaves -9000 on a short read.
    int32_t LoadGroup(int32_t aGroup) override;
    void KeepGroup(int32_t aGroup) override;
    // The item's address in its unpacked group, or null. An item number past
    // the group's end also prints two diagnostic lines on the standard output.
    const uint8_t* GetItem(int32_t aGroup, int32_t aItem) override;
    int32_t ItemCount(int32_t aGroup);  // -1 when missing or not loadable
    // The data of a raw item and its size; null with aSize 0 when the item is
    // missing, null with aSize unchanged when it is not raw.
    const uint8_t* GetRawItem(int32_t aGroup, int32_t aItem, int32_t& aSize);
    // Bytes from the item's start to the end of its group (0 when missing):
    // how far a reader of the item may go.
    int32_t ItemSpan(int32_t aGroup, int32_t aItem);

    void ReleaseGroup(int32_t aGroup);
    void ReleaseUnkeptGroups();
    void ReleaseAllGroups();
    void LoadAndKeepGroups(const int32_t* aGroups);  // the list ends with -1
    void LoadAndKeepFirstGroups(int32_t aLast);

    int32_t GroupCount() const { return iGroupCount; }
    int32_t ListsEntries() const { return iListsEntries; }
    int32_t IsGroupLoaded(int32_t aGroup) const;
    int32_t IsGroupKept(int32_t aGroup) const;
    // The size of a loaded group in bytes (0 when not loaded).
    int32_t GroupSize(int32_t aGroup) const;
    const Tdes& Path() const { return iPath; }

private:
    CResourceHandler() = default;
    void FreeIndex();
    void SetKept(int32_t aGroup, bool aKept);
    const uint8_t* ItemAt(int32_t aGroup, int32_t aItem) const;

    RGameFile iFile;
    int32_t iGroupCount = 0;
    uint32_t* iOffsets = nullptr;  // n + 1 entries
    uint8_t** iGroups = nullptr;   // unpacked data, null while not loaded
    int32_t* iGroupSizes = nullptr;
    int32_t iListsEntries = 0;
    int32_t iScrambled = 0;
    Tbuf<64> iKey;
    uint32_t iKeptMask[KPackUsableGroupCount / 32] = {};
    Tbuf<256> iPath;
    COpenFileRegistry* iFileServer = nullptr;
};

// Writes resource packs in the system's pack format (see
// graphics/GameFrame/FRAMECOMMON/ResourceHandler.h): a big-endian index of
// group offsets, groups stored or LZ-packed, items aligned to four bytes.
// Packs are written unscrambled. Used by the packwriter tool, the demo data
// and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace packwriter {

using TBytes = std::vector<uint8_t>;

struct TResourceEntry {
    int32_t iId;
    int32_t iGroup;
    int32_t iItem;
};

// The LZ stream of the pack format for aData with aLengthBits (1 to 8)
// length bits: greedy longest matches found through hash chains.
TBytes LzPack(const uint8_t* aData, size_t aSize, int aLengthBits);

class TPackBuilder {
public:
    // Starts the next group (groups are numbered from 0 in the order they
    // are added). aPacking 0 stores it; 1 to 8 LZ-packs it with that many
    // length bits. The size unit is 4 bytes unless aUnit16 is set or the
    // group is too large for 4-byte units.
    int32_t AddGroup(int aPacking = 0, bool aUnit16 = false);
    // Items of the current group; each returns its item number.
    int32_t AddRaw(const void* aData, size_t aSize);
    int32_t AddRaw(const TBytes& aData) { return AddRaw(aData.data(), aData.size()); }
    // A sprite block: flags as the sprite format has them (0x01 run-length,
    // 0x02 exact size, 0x08 16-bit, 0x10 large); width and height in pixels
    // are written in the form the flags ask for; aPixels follows the header
    // unchanged (plain pixels, or the box and runs of a run-length sprite).
    int32_t AddSprite(int aFlags, int aWidth, int aHeight, const TBytes& aPixels);
    // The information item (item 0 of group 0). With an entry list (always
    // written, count 0 when empty) the version text must have 4 bytes.
    int32_t AddInfo(const std::string& aVersion, const std::vector<TResourceEntry>& aEntries,
                    bool aWithEntryList = true);
    // An item written exactly as given (its first byte is its kind).
    int32_t AddItemBytes(const TBytes& aItem);

    int32_t GroupCount() const { return int32_t(iGroups.size()); }
    // The whole pack; throws std::runtime_error when a group or item does not
    // fit the format's fields.
    TBytes Build() const;
    // Build and write; throws std::runtime_error on failure.
    void WriteFile(const std::string& aPath) const;

    // The unpacked form of a group (item count, offsets, items).
    TBytes UnpackedGroup(int32_t aGroup) const;

private:
    struct TGroup {
        int iPacking = 0;
        bool iUnit16 = false;
        std::vector<TBytes> iItems;
    };
    TGroup& Current();
    std::vector<TGroup> iGroups;
};

// Reads a whole file; throws std::runtime_error when it cannot.
TBytes ReadFileBytes(const std::string& aPath);
void WriteFileBytes(const std::string& aPath, const TBytes& aBytes);

} // namespace packwriter

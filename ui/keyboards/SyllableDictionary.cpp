/*
 * Loads one section of a little-endian dictionary file into iBytes and walks the tree of nodes
 * stored in it. Load reads the whole file and LoadBytes cuts out the section; a walk then calls
 * ReadNode at KRoot, Child for the offset below a key, ReadNode at that offset, and Candidates on
 * the node it ends at. A TNode holds offsets into iBytes, so it loses its meaning at the next
 * load.
 */
#include "ui/keyboards/SyllableDictionary.h"

#include "foundation/active/Errors.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Tdes.h"

namespace {

constexpr int32_t KMagic = 257;

// Built byte by byte, so the address need not be aligned: the size table, for one, starts at byte
// 5.
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

int32_t BitCount(uint32_t aBits) {
    int32_t n = 0;
    for (; aBits; aBits &= aBits - 1) ++n;
    return n;
}

} // namespace

int32_t TSyllableSection::LoadBytes(const uint8_t* aData, int32_t aSize, int32_t aSection) {
    iBytes.clear();
    if (!aData || aSize < 5 || Read32(aData) != uint32_t(KMagic)) return 0;
    const int32_t count = aData[4];
    if (aSection < 0 || count <= aSection || 5 + 4 * count > aSize) return 0;
    // The sizes are unsigned 32-bit values, so they are summed in 64 bits. With sizes 100, 50 and
    // 80, section 2 starts at 5 + 12 + 150 = 167.
    int64_t offset = 5 + 4 * int64_t(count);
    for (int32_t i = 0; i < aSection; ++i) offset += Read32(aData + 5 + 4 * i);
    const int64_t size = Read32(aData + 5 + 4 * aSection);
    if (size < 8 || offset + size > aSize) return 0;
    iBytes.assign(aData + offset, aData + offset + size);
    return 1;
}

int32_t TSyllableSection::Load(const Tdes& aPath, int32_t aSection) {
    iBytes.clear();
    RGameFile file;
    if (file.Open(aPath) != KErrNone) return 0;
    const int32_t size = file.Size();
    if (size <= 0 || size > (64 << 20)) return 0;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (file.Read(data.data(), size) != size) return 0;
    return LoadBytes(data.data(), size, aSection);
}

bool TSyllableSection::ReadNode(int32_t aOffset, int32_t aFormat, TNode& aNode) const {
    const int64_t size = int64_t(iBytes.size());
    if (aOffset < KRoot || aOffset + int64_t(aFormat) > size) return false;
    const uint8_t* p = iBytes.data() + aOffset;
    if (aFormat == 8) {
        aNode.iMask = Read32(p);
        aNode.iSecond = Read32(p + 4) & 0x3FF;
    } else {
        const uint32_t w = Read32(p);
        // Bit 5 of the one-word form is dropped and the keys start at bit 6: bit 6 becomes key 5
        // and bit 31 becomes key 30.
        aNode.iMask = ((w >> 6) << 5) | (w & 31);
        aNode.iSecond = 0;
    }
    const int32_t children = BitCount(aNode.iMask >> 5) + BitCount(aNode.iSecond);
    aNode.iChildren = aOffset + aFormat;
    aNode.iCounts = aNode.iChildren + 3 * children;
    return aNode.iCounts <= size;
}

int32_t TSyllableSection::Child(const TNode& aNode, int32_t aKey) const {
    if (aKey < 5 || aKey > 41) return -1;
    const bool present = aKey < 32 ? (aNode.iMask >> aKey) & 1 : (aNode.iSecond >> (aKey - 32)) & 1;
    if (!present) return -1;
    // The entry: how many keys from 5 up to this one are present.
    int32_t index;
    // The mask keeps the keys from 5 to aKey. With keys 5, 7 and 9 present, key 9 counts three
    // bits, so its index is 2 and its entry lies 6 bytes into the table.
    if (aKey < 32) index = BitCount((aNode.iMask >> 5) & ((2u << (aKey - 5)) - 1)) - 1;
    else index = BitCount(aNode.iMask >> 5) + BitCount(aNode.iSecond & ((2u << (aKey - 32)) - 1)) - 1;
    const int64_t entry = aNode.iChildren + 3 * int64_t(index);
    if (entry + 3 > aNode.iCounts) return -1;
    const uint8_t* p = iBytes.data() + entry;
    return int32_t(p[0] | p[1] << 8 | p[2] << 16);
}

bool TSyllableSection::Candidates(const TNode& aNode, int32_t aTone, std::vector<uint16_t>& aOut) const {
    aOut.clear();
    if (aTone < 0 || aTone > 4 || !((aNode.iMask >> aTone) & 1)) return false;
    const int64_t size = int64_t(iBytes.size());
    int64_t p = aNode.iCounts;
    int32_t counts[5] = {};
    // The counts of all present tones are read, even those above aTone, because the lists begin
    // only after the last count.
    for (int32_t t = 0; t < 5; ++t) {
        if (!((aNode.iMask >> t) & 1)) continue;
        if (p >= size) return false;
        int32_t count = iBytes[size_t(p++)];
        // A set top bit means a second byte follows, high part first: 0x81 0x05 is 261.
        if (count & 0x80) {
            if (p >= size) return false;
            count = (count & 0x7F) << 8 | iBytes[size_t(p++)];
        }
        counts[t] = count;
    }
    // The lists of lower tones are stepped over at two bytes a candidate.
    for (int32_t t = 0; t < aTone; ++t) p += 2 * int64_t(counts[t]);
    if (p + 2 * int64_t(counts[aTone]) > size) return false;
    for (int32_t i = 0; i < counts[aTone]; ++i, p += 2)
        aOut.push_back(uint16_t(iBytes[size_t(p)] | iBytes[size_t(p + 1)] << 8));
    return true;
}

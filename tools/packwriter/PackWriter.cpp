/*
 * Builds a resource pack in memory and writes it to a file. AddGroup opens a group, and the item
 * adders append to the group opened last, each of them ending in AddItemBytes. Nothing is laid out
 * until Build, which takes each group's bytes from UnpackedGroup, pads them, runs them through
 * LzPack if the group asks for it, and puts the index of offsets in front. Build changes no state,
 * so it can be called again after more items are added.
 */
#include "tools/packwriter/PackWriter.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace packwriter {
namespace {

void PutBe32(TBytes& aOut, uint32_t aValue) {
    aOut.push_back(uint8_t(aValue >> 24));
    aOut.push_back(uint8_t(aValue >> 16));
    aOut.push_back(uint8_t(aValue >> 8));
    aOut.push_back(uint8_t(aValue));
}
void PutLe32(TBytes& aOut, uint32_t aValue) {
    for (int i = 0; i < 4; ++i) aOut.push_back(uint8_t(aValue >> (8 * i)));
}
// Overwrites four bytes that must already exist; it does not grow aOut.
void SetBe32(TBytes& aOut, size_t aAt, uint32_t aValue) {
    aOut[aAt] = uint8_t(aValue >> 24);
    aOut[aAt + 1] = uint8_t(aValue >> 16);
    aOut[aAt + 2] = uint8_t(aValue >> 8);
    aOut[aAt + 3] = uint8_t(aValue);
}

// The four-byte item header: the kind, then the size in big-endian order. Kind 3 with 4 bytes
// gives 03 00 00 04.
TBytes KindAndSize(int aKind, size_t aSize) {
    if (aSize > 0xFFFFFF) throw std::runtime_error("item data larger than 24 bits can say");
    return TBytes{uint8_t(aKind), uint8_t(aSize >> 16), uint8_t(aSize >> 8), uint8_t(aSize)};
}

} // namespace

// Each match takes two bytes that share 16 bits between length and distance, so more length bits
// mean a shorter reach. With 4 length bits a match is 3 to 18 bytes long and up to 4096 back; with
// 8 it is up to 258 long but only 256 back. Empty input gives an empty stream.
TBytes LzPack(const uint8_t* aData, size_t aSize, int aLengthBits) {
    if (aLengthBits < 1 || aLengthBits > 8) throw std::runtime_error("LZ length bits must be 1 to 8");
    const int distanceBits = 8 - aLengthBits;
    const size_t maxLength = (size_t(1) << aLengthBits) - 1 + 3;
    const size_t maxDistance = (size_t(1) << distanceBits) * 256;
    constexpr size_t KHashSize = 1 << 15;
    constexpr int KChainDepth = 96;
    // head holds the newest position for each hash and previous links each position to the one
    // before it in the same chain; -1 ends a chain.
    std::vector<int64_t> head(KHashSize, -1);
    std::vector<int64_t> previous(aSize, -1);
    auto hash = [&](size_t aAt) {
        return (size_t(aData[aAt]) * 0x2E5BF271u ^ size_t(aData[aAt + 1]) * 0x9E3779B1u ^ aData[aAt + 2]) &
               (KHashSize - 1);
    };
    auto insert = [&](size_t aAt) {
        // The hash reads three bytes, so the last two positions of the data are never entered.
        if (aAt + 2 >= aSize) return;
        size_t h = hash(aAt);
        previous[aAt] = head[h];
        head[h] = int64_t(aAt);
    };

    TBytes out;
    size_t flagAt = 0;
    int bit = 8;
    size_t pos = 0;
    while (pos < aSize) {
        // A flag byte is reserved ahead of each run of up to eight tokens and filled in as they
        // are written, lowest bit first; a set bit marks a match, a clear one a literal byte.
        if (bit == 8) {
            flagAt = out.size();
            out.push_back(0);
            bit = 0;
        }
        size_t bestLength = 0, bestDistance = 0;
        if (pos + 2 < aSize) {
            int64_t candidate = head[hash(pos)];
            for (int depth = 0; candidate >= 0 && depth < KChainDepth; ++depth, candidate = previous[size_t(candidate)]) {
                const size_t distance = pos - size_t(candidate);
                // Chains run from newest to oldest, so every later candidate would be farther away
                // still.
                if (distance > maxDistance) break;
                size_t length = 0;
                // The match may run past pos into the bytes it is itself producing: a run of one
                // repeated byte is a match at distance 1.
                while (length < maxLength && pos + length < aSize && aData[size_t(candidate) + length] == aData[pos + length]) {
                    ++length;
                }
                // Strictly longer, so among equal lengths the nearest candidate stays.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == maxLength) break;
                }
            }
        }
        if (bestLength >= 3) {
            // Length is stored less 3 and distance less 1. With 4 length bits, length 5 at
            // distance 300 gives d = 299 (0x12B) and the bytes 0x21 0x2B.
            const size_t d = bestDistance - 1;
            out[flagAt] |= uint8_t(1u << bit);
            out.push_back(uint8_t(((bestLength - 3) << distanceBits) | (d >> 8)));
            out.push_back(uint8_t(d & 0xFF));
            // Every position the match covers is entered, not just its first, so later matches can
            // start inside it.
            for (size_t k = 0; k < bestLength; ++k) insert(pos + k);
            pos += bestLength;
        } else {
            out.push_back(aData[pos]);
            insert(pos);
            ++pos;
        }
        ++bit;
    }
    return out;
}

// The reference points into iGroups and does not survive the next AddGroup.
TPackBuilder::TGroup& TPackBuilder::Current() {
    if (iGroups.empty()) throw std::runtime_error("an item before the first group");
    return iGroups.back();
}

int32_t TPackBuilder::AddGroup(int aPacking, bool aUnit16) {
    if (aPacking < 0 || aPacking > 8) throw std::runtime_error("packing must be 0 to 8");
    iGroups.push_back(TGroup{aPacking, aUnit16, {}});
    return int32_t(iGroups.size() - 1);
}

int32_t TPackBuilder::AddItemBytes(const TBytes& aItem) {
    if (aItem.empty()) throw std::runtime_error("an empty item");
    TGroup& group = Current();
    group.iItems.push_back(aItem);
    return int32_t(group.iItems.size() - 1);
}

int32_t TPackBuilder::AddRaw(const void* aData, size_t aSize) {
    TBytes item = KindAndSize(0, aSize);
    const uint8_t* bytes = static_cast<const uint8_t*>(aData);
    item.insert(item.end(), bytes, bytes + aSize);
    return AddItemBytes(item);
}

int32_t TPackBuilder::AddSprite(int aFlags, int aWidth, int aHeight, const TBytes& aPixels) {
    if (aWidth < 0 || aHeight < 0) throw std::runtime_error("negative sprite size");
    TBytes item{1, uint8_t(aFlags)};
    // The large form is tested first, so it wins when 0x02 is set as well; its sizes are 32-bit
    // little-endian, unlike the big-endian numbers elsewhere in the pack.
    if (aFlags & 0x10) {
        item.push_back(0);
        item.push_back(0);
        PutLe32(item, uint32_t(aWidth));
        PutLe32(item, uint32_t(aHeight));
    } else if (aFlags & 0x02) {
        if (aWidth > 255 || aHeight > 255) throw std::runtime_error("exact sprite sizes above 255 need the large form");
        item.push_back(uint8_t(aWidth));
        item.push_back(uint8_t(aHeight));
    } else {
        if (aWidth % 8 || aHeight % 8 || aWidth > 255 * 8 || aHeight > 255 * 8) {
            throw std::runtime_error("sprite sizes in units of 8 must be multiples of 8 up to 2040");
        }
        item.push_back(uint8_t(aWidth / 8));
        item.push_back(uint8_t(aHeight / 8));
    }
    // Only plain pixels have a length that follows from the size: 100 by 50 at 16 bits must be
    // 10000 bytes. Run-length data is taken as given.
    if (!(aFlags & 0x01)) {
        const size_t expected = size_t(aWidth) * size_t(aHeight) * ((aFlags & 0x08) ? 2 : 1);
        if (aPixels.size() != expected) throw std::runtime_error("sprite pixel data does not match its size");
    }
    item.insert(item.end(), aPixels.begin(), aPixels.end());
    return AddItemBytes(item);
}

int32_t TPackBuilder::AddInfo(const std::string& aVersion, const std::vector<TResourceEntry>& aEntries,
                              bool aWithEntryList) {
    if (iGroups.size() != 1 || !iGroups[0].iItems.empty()) {
        throw std::runtime_error("the information item must be item 0 of group 0");
    }
    // Four version bytes after the four-byte header put the entry count at offset 8.
    if (aWithEntryList && aVersion.size() != 4) throw std::runtime_error("a version text before an entry list has 4 bytes");
    TBytes item = KindAndSize(3, aVersion.size());
    item.insert(item.end(), aVersion.begin(), aVersion.end());
    if (aWithEntryList) {
        PutBe32(item, uint32_t(aEntries.size()));
        for (const TResourceEntry& entry : aEntries) {
            PutBe32(item, uint32_t(entry.iId));
            PutBe32(item, uint32_t(entry.iGroup));
            PutBe32(item, uint32_t(entry.iItem));
            PutBe32(item, 0);
        }
    }
    return AddItemBytes(item);
}

TBytes TPackBuilder::UnpackedGroup(int32_t aGroup) const {
    const TGroup& group = iGroups.at(size_t(aGroup));
    TBytes out;
    PutBe32(out, uint32_t(group.iItems.size()));
    // Makes room for the offset table, whose slots are filled in as each item's place becomes
    // known. Items of 5 and 3 bytes start at 12 and 20: the table ends at 12, and the first item
    // ends at 17 and is padded.
    out.resize(4 + 4 * group.iItems.size());
    for (size_t i = 0; i < group.iItems.size(); ++i) {
        // Four-byte alignment: sprites are used in place.
        while (out.size() % 4) out.push_back(0);
        SetBe32(out, 4 + 4 * i, uint32_t(out.size()));
        out.insert(out.end(), group.iItems[i].begin(), group.iItems[i].end());
    }
    return out;
}

TBytes TPackBuilder::Build() const {
    const size_t n = iGroups.size();
    if (n > 512) throw std::runtime_error("more than 512 groups cannot be used");
    std::vector<TBytes> blocks;
    for (size_t g = 0; g < n; ++g) {
        const TGroup& group = iGroups[g];
        TBytes data = UnpackedGroup(int32_t(g));
        // The size field counts units in 16 bits, so 4-byte units reach 262140 bytes; a larger
        // group moves to 16-byte units, which reach 1048560.
        const bool unit16 = group.iUnit16 || data.size() > 0xFFFF * 4;
        const size_t unit = unit16 ? 16 : 4;
        while (data.size() % unit) data.push_back(0);
        if (data.size() / unit > 0xFFFF) throw std::runtime_error("group " + std::to_string(g) + " is too large");
        const size_t units = data.size() / unit;
        // The unit count describes the padded, unpacked data even when the block is LZ-packed:
        // 1000 bytes in 4-byte units are written as 00 FA.
        TBytes block{uint8_t(unit16 ? 2 : 1), uint8_t(group.iPacking), uint8_t(units >> 8), uint8_t(units)};
        if (group.iPacking == 0) {
            block.insert(block.end(), data.begin(), data.end());
        } else {
            TBytes packed = LzPack(data.data(), data.size(), group.iPacking);
            block.insert(block.end(), packed.begin(), packed.end());
        }
        blocks.push_back(std::move(block));
    }
    TBytes out;
    PutBe32(out, uint32_t(n));
    // The index has one offset more than there are groups, the last being the end of the pack.
    // Blocks of 20 and 30 bytes give 16, 36 and 66.
    size_t offset = 4 + 4 * (n + 1);
    for (size_t g = 0; g <= n; ++g) {
        PutBe32(out, uint32_t(offset));
        if (g < n) offset += blocks[g].size();
    }
    for (const TBytes& block : blocks) out.insert(out.end(), block.begin(), block.end());
    return out;
}

void TPackBuilder::WriteFile(const std::string& aPath) const { WriteFileBytes(aPath, Build()); }

TBytes ReadFileBytes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + aPath);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& aPath, const TBytes& aBytes) {
    std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
    if (!out) throw std::runtime_error("cannot write " + aPath);
}

} // namespace packwriter

/*
 * Reads a stored code tree into an array of nodes and turns it into a lookup table that decodes up
 * to 8 code bits per step. The load functions differ in where their bytes come from but share
 * ParseHuffmanHeader and BuildHuffmanTree. CompileHuffmanTable takes the node count from the
 * hidden node in front of such a tree; the finished table holds its own symbols, so the tree can
 * then be freed. Code bits are taken lowest first both in filling the table and in DecodeStep, so
 * the two must change together.
 */
#include "DataCore/Database/blocks/Huffman.h"

#include <cstring>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "foundation/active/Memory.h"
#include "foundation/files/GameFile.h"

namespace {

// A raw tree is allocated with one hidden node in front that holds its node
// count, so that the compiler knows the size without another argument.
constexpr uint32_t KTreeMark = 0x48554654;  // "HUFT"

// The result points one node into the allocation, so it has to be released through
// FreeHuffmanTree, not SysFree.
THuffmanNode* AllocTree(uint32_t aNodes) {
    THuffmanNode* all = static_cast<THuffmanNode*>(SysAllocZ(sizeof(THuffmanNode) * (size_t(aNodes) + 1)));
    if (!all) return nullptr;
    all[0] = THuffmanNode{aNodes, KTreeMark};
    return all + 1;
}

bool IsLeaf(const THuffmanNode& aNode) { return aNode.iFirst == 0; }

uint32_t ReadLe16(const uint8_t* aBytes) { return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8; }

uint32_t ReadLe32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

// Reads the header and the stream with aRead(buffer, count) -> bytes read.
template <class F> THuffmanNode* LoadWith(F&& aRead, TBitReader& aScratch) {
    uint8_t head[KHuffmanHeaderBytes];
    if (aRead(head, KHuffmanHeaderBytes) != KHuffmanHeaderBytes) return nullptr;
    THuffmanHeader header;
    if (!ParseHuffmanHeader(head, header)) return nullptr;
    // The size is L rounded up to a multiple of 4, plus 4, so a 32-bit word read starting inside
    // the stream stays in the buffer: L = 5 gives 12, L = 4 gives 8.
    uint8_t* stream = static_cast<uint8_t*>(SysAllocZ((header.iStreamBytes + 7) & ~3u));
    if (!stream) return nullptr;
    THuffmanNode* tree = nullptr;
    if (header.iStreamBytes == 0 || aRead(stream, int32_t(header.iStreamBytes)) == int32_t(header.iStreamBytes))
        tree = BuildHuffmanTree(stream, header, aScratch);
    SysFree(stream);
    return tree;
}

// Decodes one code without touching a reader. The position splits into a 4-byte word and a shift:
// bit 70 gives the word at byte 8 and s = 6.
inline uint32_t DecodeStep(uint32_t aBitPos, const THuffmanTable* aTable, const uint8_t* aData, uint32_t aBytes,
                           uint32_t& aSymbol) {
    const uint32_t s = aBitPos & 31;
    const uint64_t byte = uint64_t(aBitPos >> 5) * 4;
    uint32_t window = bitstream::LoadWord(aData, aBytes, byte) >> s;
    // The first lookup needs 8 bits and this word has 32 - s left. With s = 30 that is 2 bits, and
    // the other 6 come from the next word.
    if (s > 24) window |= bitstream::LoadWord(aData, aBytes, byte + 4) << (32 - s);
    THuffmanTable e = aTable[window & 0xFF];
    if (e.iA < 16) {
        aSymbol = e.iB;
        return aBitPos + e.iA;
    }
    // Fills the window to 32 bits for a longer code. With s = 0 it is already full and a shift by
    // 32 would be undefined; above 24 it was filled before. Dropping 8 bits leaves 24, enough for
    // a 32-bit code.
    if (s > 0 && s <= 24) window |= bitstream::LoadWord(aData, aBytes, byte + 4) << (32 - s);
    window >>= 8;
    uint32_t consumed = 8;
    // A compiled table ends every walk within 32 bits; the bound only guards
    // against a damaged table.
    for (int32_t step = 0; e.iA != 0 && step < KMaxHuffmanCodeBits; ++step) {
        if (e.iA < 32) {
            const uint32_t k = e.iA;
            e = aTable[e.iB + (window & ((1u << k) - 1))];
            window >>= k;
            consumed += k;
        } else {
            // Branch entries point to index 256 or above, so iA cannot be mistaken for a sub-table
            // width, which is at most 8.
            e = (window & 1) ? aTable[e.iA] : aTable[e.iB];
            window >>= 1;
            consumed += 1;
        }
    }
    aSymbol = e.iB;
    return aBitPos + consumed;
}

} // namespace

bool ParseHuffmanHeader(const uint8_t* aBytes, THuffmanHeader& aHeader) {
    aHeader.iBase = ReadLe32(aBytes);
    aHeader.iValueBits = aBytes[4];
    aHeader.iStreamBytes = ReadLe16(aBytes + 5);
    aHeader.iNodeCount = ReadLe16(aBytes + 7);
    return aHeader.iValueBits >= 1 && aHeader.iValueBits <= 32 && aHeader.iNodeCount >= 1;
}

// Rebuilds the tree with an explicit stack. Nodes are numbered in reading order, so a child's
// index is above its parent's, which CompileHuffmanTable relies on. With 1-bit values, the bits 1,
// 0 0, 0 1 give the root {1, 2} and two leaves with the symbols base and base + 1.
THuffmanNode* BuildHuffmanTree(const uint8_t* aStream, const THuffmanHeader& aHeader, TBitReader& aScratch) {
    (void)aScratch;
    const uint32_t n = aHeader.iNodeCount;
    if (n == 0 || aHeader.iValueBits < 1 || aHeader.iValueBits > 32) return nullptr;
    THuffmanNode* tree = AllocTree(n);
    if (!tree) return nullptr;
    TBitReader reader(aStream, aHeader.iStreamBytes);
    // Pending places to fill: (parent, which subtree, depth of the node).
    struct TPending {
        uint32_t iParent;
        uint32_t iSecond;
        uint32_t iDepth;
    };
    // An internal node takes one place off and puts two on, so the stack grows by one per level
    // and the depth limit bounds it.
    TPending stack[2 * KMaxHuffmanCodeBits + 4];
    int32_t top = 0;
    uint32_t count = 0;
    bool ok = true;
    stack[top++] = TPending{0, 2, 0};  // the root
    while (top > 0) {
        const TPending place = stack[--top];
        // Tested before the node is stored, since a node beyond n would be written past the
        // allocation.
        if (count >= n || place.iDepth > KMaxHuffmanCodeBits) {
            ok = false;
            break;
        }
        const uint32_t index = count++;
        if (place.iSecond == 1) tree[place.iParent].iSecond = index;
        else if (place.iSecond == 0) tree[place.iParent].iFirst = index;
        if (ReadBits(reader, 1)) {
            // The first subtree is read before the second.
            stack[top++] = TPending{index, 1, place.iDepth + 1};
            stack[top++] = TPending{index, 0, place.iDepth + 1};
            tree[index] = THuffmanNode{0xFFFFFFFFu, 0};  // internal until its children are set
        } else {
            const uint32_t raw = ReadBits(reader, int32_t(aHeader.iValueBits));
            tree[index] = THuffmanNode{0, raw + aHeader.iBase};
        }
        if (reader.Overrun()) {
            ok = false;
            break;
        }
    }
    if (!ok || count != n) {
        FreeHuffmanTree(tree);
        return nullptr;
    }
    return tree;
}

void FreeHuffmanTree(THuffmanNode* aTree) {
    if (aTree) SysFree(aTree - 1);
}

int32_t HuffmanTreeNodeCount(const THuffmanNode* aTree) {
    if (!aTree || aTree[-1].iSecond != KTreeMark) return 0;
    return int32_t(aTree[-1].iFirst);
}

THuffmanNode* LoadHuffmanTable(CGameFileCache* aCache, TBitReader& aScratch) {
    if (!aCache) return nullptr;
    const TBitReader saved = aScratch;
    // Capacity 0 keeps Read from copying on to the end of a unit, which would overrun the 9-byte
    // header buffer.
    THuffmanNode* tree = LoadWith([aCache](uint8_t* aDest, int32_t aCount) { return aCache->Read(aCount, aDest, 0); },
                                  aScratch);
    aScratch = saved;
    return tree;
}

THuffmanNode* LoadHuffmanTableFromFile(RGameFile& aFile, TBitReader& aScratch) {
    const TBitReader saved = aScratch;
    THuffmanNode* tree = LoadWith([&aFile](uint8_t* aDest, int32_t aCount) { return aFile.Read(aDest, aCount); },
                                  aScratch);
    aScratch = saved;
    return tree;
}

THuffmanNode* LoadHuffmanTableFromRecord(TCachedFile& aRecord, TBitReader& aScratch) {
    const TBitReader saved = aScratch;
    THuffmanNode* tree = LoadWith(
        [&aRecord](uint8_t* aDest, int32_t aCount) { return ReadRecordBytes(aDest, aRecord, aCount); }, aScratch);
    aScratch = saved;
    return tree;
}

THuffmanNode* LoadHuffmanTableFromMemory(const uint8_t* aBytes, int32_t aSize, int32_t* aConsumed,
                                         TBitReader& aScratch) {
    if (!aBytes || aSize <= 8) return nullptr;
    THuffmanHeader header;
    if (!ParseHuffmanHeader(aBytes, header)) return nullptr;
    const uint8_t* end = aBytes + KHuffmanHeaderBytes + header.iStreamBytes;
    // The address counts here, not the offset: with aBytes at a multiple of 4 and L = 5 the stream
    // ends at offset 14, so padding is 2 and aSize must be at least 16.
    const int64_t padding = (4 - int64_t(reinterpret_cast<uintptr_t>(end) & 3)) & 3;
    if (int64_t(aSize) < KHuffmanHeaderBytes + int64_t(header.iStreamBytes) + padding) return nullptr;
    const TBitReader saved = aScratch;
    THuffmanNode* tree = BuildHuffmanTree(aBytes + KHuffmanHeaderBytes, header, aScratch);
    aScratch = saved;
    if (tree && aConsumed) *aConsumed = KHuffmanHeaderBytes + int32_t(header.iStreamBytes);
    return tree;
}

// Checks the shape, measures how near the closest leaf is to each node, fills the first 256
// entries, then places deeper nodes from a queue. A node takes at most one entry behind those 256,
// so 256 + n entries are enough.
THuffmanTable* CompileHuffmanTable(const THuffmanNode* aTree) {
    const uint32_t n = uint32_t(HuffmanTreeNodeCount(aTree));
    if (n == 0) return nullptr;
    // Check the shape: children lie after their parent and every node but
    // the root has exactly one parent, so the walk below meets each node once.
    uint8_t* minDepth = static_cast<uint8_t*>(SysAllocZ(n));
    uint8_t* parents = static_cast<uint8_t*>(SysAllocZ(n));
    struct TWork {
        uint32_t iNode;
        uint32_t iSlot;
    };
    TWork* queue = static_cast<TWork*>(SysAlloc(sizeof(TWork) * n));
    THuffmanTable* table = static_cast<THuffmanTable*>(SysAllocZ(sizeof(THuffmanTable) * (256 + size_t(n))));
    bool ok = minDepth && parents && queue && table;
    for (uint32_t i = 0; ok && i < n; ++i) {
        const THuffmanNode& node = aTree[i];
        if (IsLeaf(node)) continue;
        if (node.iFirst <= i || node.iFirst >= n || node.iSecond <= i || node.iSecond >= n ||
            node.iFirst == node.iSecond || parents[node.iFirst]++ || parents[node.iSecond]++)
            ok = false;
    }
    // Runs backwards so that both children are measured before their parent. A leaf keeps 0, and a
    // node with a leaf as a child gets 1.
    for (uint32_t i = n; ok && i-- > 0;) {
        const THuffmanNode& node = aTree[i];
        if (IsLeaf(node)) continue;
        uint32_t d = 1 + (minDepth[node.iFirst] < minDepth[node.iSecond] ? minDepth[node.iFirst] : minDepth[node.iSecond]);
        minDepth[i] = uint8_t(d > 8 ? 8 : d);  // sub-tables are at most 8 bits deep
    }
    uint32_t next = 256, head = 0, tail = 0;
    auto takeChildren = [&](uint32_t aNode, uint32_t aSlot) {
        const uint32_t one = next++, zero = next++;
        table[aSlot] = THuffmanTable{one, zero};
        queue[tail++] = TWork{aTree[aNode].iFirst, one};
        queue[tail++] = TWork{aTree[aNode].iSecond, zero};
    };
    // A leaf at depth d fills the 2^(8-d) entries whose low d bits are its code, so a 3-bit code
    // takes 32. An internal node at depth 8 is met by one i only, so its children are queued once.
    for (uint32_t i = 0; ok && i < 256; ++i) {
        uint32_t node = 0, depth = 0;
        while (depth < 8 && !IsLeaf(aTree[node])) {
            node = ((i >> depth) & 1) ? aTree[node].iFirst : aTree[node].iSecond;
            ++depth;
        }
        if (IsLeaf(aTree[node])) {
            table[i] = THuffmanTable{depth, aTree[node].iSecond};
        } else if (next + 2 > 256 + n) {
            ok = false;
        } else {
            takeChildren(node, i);
        }
    }
    while (ok && head < tail) {
        const TWork work = queue[head++];
        const THuffmanNode& node = aTree[work.iNode];
        if (IsLeaf(node)) {
            table[work.iSlot] = THuffmanTable{0, node.iSecond};
            continue;
        }
        // No leaf lies fewer than k levels below this node, so the walk of k bits below cannot
        // step past one. With k = 3, one lookup among 8 entries replaces three branches.
        const uint32_t k = minDepth[work.iNode];
        const uint32_t size = k >= 2 ? 1u << k : 2;
        // This also covers the pair of entries for a branch, because takeChildren does no check of
        // its own.
        if (next + size > 256 + n || tail + size > n) {
            ok = false;
            break;
        }
        if (k < 2) {
            takeChildren(work.iNode, work.iSlot);
            continue;
        }
        const uint32_t start = next;
        next += size;
        table[work.iSlot] = THuffmanTable{k, start};
        for (uint32_t j = 0; j < size; ++j) {
            uint32_t z = work.iNode;
            for (uint32_t t = 0; t < k; ++t) z = ((j >> t) & 1) ? aTree[z].iFirst : aTree[z].iSecond;
            queue[tail++] = TWork{z, start + j};
        }
    }
    SysFree(minDepth);
    SysFree(parents);
    SysFree(queue);
    if (!ok) {
        SysFree(table);
        return nullptr;
    }
    return table;
}

// Takes ownership of aTree, which is freed even when compiling fails.
THuffmanTable* CompileAndFreeHuffmanTree(THuffmanNode* aTree) {
    THuffmanTable* table = aTree ? CompileHuffmanTable(aTree) : nullptr;
    FreeHuffmanTree(aTree);
    return table;
}

void FreeHuffmanTable(THuffmanTable* aTable) { SysFree(aTable); }

uint32_t DecodeHuffmanAt(uint32_t aBitPos, const THuffmanTable* aTable, const uint8_t* aData, uint32_t aBytes,
                         uint32_t& aSymbol) {
    return DecodeStep(aBitPos, aTable, aData, aBytes, aSymbol);
}

// The reader moves and a symbol is returned even when the code ends past the limit; iOverrun is
// then the only sign of it.
uint32_t DecodeHuffman(TBitReader& aReader, const THuffmanTable* aTable) {
    uint32_t symbol = 0;
    const uint32_t next = DecodeStep(aReader.iBitPos, aTable, aReader.iWords, aReader.iByteCount, symbol);
    if (uint64_t(next) > aReader.BitLimit()) aReader.iOverrun = 1;
    aReader.iBitPos = next;
    return symbol;
}

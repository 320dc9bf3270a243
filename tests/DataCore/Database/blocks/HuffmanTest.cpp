/*
 * Loads Huffman tables in their stored form and decodes bit streams with them. Table bytes become
 * a THuffmanNode tree, the tree is compiled into a THuffmanTable and freed in the same call, and
 * DecodeHuffman moves a TBitReader along the stream by the length of each code. One table is
 * written by hand to pin the format; the round trips use tables and streams from the map writer's
 * THuffmanCode, so they check reader and writer against each other. A loaded tree ends either in
 * FreeHuffmanTree or in CompileAndFreeHuffmanTree, not in both.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "DataCore/Database/blocks/GameFileCache.h"
#include "DataCore/Database/blocks/Huffman.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/mapwriter/BitBuffer.h"
#include "tools/mapwriter/HuffmanWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace huffman_test {

namespace {

using mapwriter::TBitBuffer;
using mapwriter::THuffmanCode;
using test::CompileWritten;
using test::TTable;

// A tree of three leaves written by hand: the root's first subtree is the
// leaf 100 (code "1"), its second an internal node with the leaves 101 (code
// "0 1") and 102 (code "0 0"). Base 100, values of 2 bits. The stream, bit
// by bit: 1 | 0 00 | 1 | 0 10 | 0 01.
const std::vector<uint8_t> KHandTable = {100, 0, 0, 0, 2, 2, 0, 5, 0, 0x51, 0x04};

TEST(Huffman, HandMadeTableDecodes) {
    std::vector<uint8_t> bytes = KHandTable;
    // The loader wants readable bytes up to the next word boundary, hence the padding. It must not
    // count as consumed: 9 header bytes and 2 bytes of stream make 11.
    bytes.resize(16);
    TBitReader scratch;
    // The loader borrows the caller's reader for its own work; this mark shows that iSpare comes
    // through unchanged.
    scratch.iSpare = 77;
    int32_t consumed = 0;
    THuffmanNode* tree = LoadHuffmanTableFromMemory(bytes.data(), int32_t(bytes.size()), &consumed, scratch);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(consumed, 11);
    EXPECT_EQ(scratch.iSpare, 77u);
    ASSERT_EQ(HuffmanTreeNodeCount(tree), 5);
    EXPECT_EQ(tree[1].iFirst, 0u);  // pre-order: node 1 is the leaf 100
    EXPECT_EQ(tree[1].iSecond, 100u);
    // The call takes over the tree, so tree must not be used or freed after this line.
    TTable table(CompileAndFreeHuffmanTree(tree));
    ASSERT_NE(table.iTable, nullptr);

    // "100 101 102 100": 1 | 0 1 | 0 0 | 1
    const uint8_t data[] = {0x25};
    // Bits are taken from the low end of the byte: 0x25 is 00100101, read as 1, 0 1, 0 0, 1. Two
    // bits are left over.
    TBitReader reader(data, 1);
    const uint32_t symbols[] = {100, 101, 102, 100};
    const uint32_t positions[] = {1, 3, 5, 6};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DecodeHuffman(reader, table.iTable), symbols[i]);
        EXPECT_EQ(reader.iBitPos, positions[i]);
    }
    EXPECT_FALSE(reader.Overrun());
    uint32_t symbol = 0;
    // This form takes a start bit and returns the bit after the code: 102 occupies bits 3 and 4,
    // so the result is 5.
    EXPECT_EQ(DecodeHuffmanAt(3, table.iTable, data, 1, symbol), 5u);
    EXPECT_EQ(symbol, 102u);
}

// Code lengths 1, 2, ..., n - 1, n, n: every length from 1 to n appears.
std::vector<std::pair<uint32_t, int>> Ladder(int aLongest, uint32_t aFirstSymbol) {
    // The two codes of length n close the tree: for n = 3 the lengths are 1, 2, 3, 3 and 1/2 + 1/4
    // + 1/8 + 1/8 = 1. With only one of them a branch would lead nowhere.
    std::vector<std::pair<uint32_t, int>> lengths;
    for (int l = 1; l < aLongest; ++l) lengths.emplace_back(aFirstSymbol + uint32_t(l), l);
    lengths.emplace_back(aFirstSymbol, aLongest);
    lengths.emplace_back(aFirstSymbol + uint32_t(aLongest), aLongest);
    return lengths;
}

TEST(Huffman, EveryCodeLengthUpTo32ConsumesItsBits) {
    for (int longest : {8, 9, 12, 32}) {
        const THuffmanCode code = THuffmanCode::FromLengths(Ladder(longest, 1000));
        TTable table(CompileWritten(code));
        ASSERT_NE(table.iTable, nullptr) << longest;
        for (const uint32_t symbol : code.Symbols()) {
            // Each code alone, at every bit offset within a word.
            for (uint32_t offset : {0u, 5u, 24u, 25u, 31u}) {
                TBitBuffer bits;
                // Other bits stand before and after the code, so a decoder that starts too early
                // or lets later bits matter gives a wrong symbol. At offset 31 a 32-bit code runs
                // to bit 62 and needs two words.
                bits.Write(0x5A5A5A5A, int(offset));
                code.Encode(symbol, bits);
                bits.Write(0xFFFFFFFF, 32);
                TBitReader reader(bits.Bytes().data(), uint32_t(bits.Bytes().size()), offset);
                EXPECT_EQ(DecodeHuffman(reader, table.iTable), symbol) << longest << " " << offset;
                EXPECT_EQ(reader.iBitPos, offset + uint32_t(code.Length(symbol)));
            }
        }
    }
}

// A random full tree: leaves split at random until there are aLeaves of them.
std::vector<std::pair<uint32_t, int>> RandomLengths(std::mt19937& aRng, int aLeaves, int aMaxDepth) {
    std::vector<int> depths{0};
    while (int(depths.size()) < aLeaves) {
        size_t pick = aRng() % depths.size();
        // A leaf at the limit is skipped and another drawn. The loop still ends: filling depth 32
        // completely would take 2^32 leaves, and the caller asks for 301 at most.
        if (depths[pick] >= aMaxDepth) continue;
        // A split turns one leaf of depth d into two of depth d + 1, which keeps the tree full:
        // {0} becomes {1, 1}, then for example {2, 1, 2}.
        int d = ++depths[pick];
        depths.push_back(d);
    }
    std::vector<std::pair<uint32_t, int>> lengths;
    std::set<uint32_t> used;
    for (int d : depths) {
        uint32_t symbol;
        // The random shift mixes narrow and wide symbols. A repeated symbol is drawn again, as
        // each may have only one code.
        do symbol = uint32_t(aRng()) >> (aRng() % 32);
        while (!used.insert(symbol).second);
        lengths.emplace_back(symbol, d);
    }
    return lengths;
}

TEST(Huffman, RandomTablesRoundTrip) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 60; ++round) {
        THuffmanCode code = round % 2 == 0 ? THuffmanCode::FromLengths(RandomLengths(rng, 2 + int(rng() % 300), 32))
                                           : [&] {
                                                 // Counts range from 1 to 2^29, so code lengths
                                                 // differ widely. Equal draws fall together, and n =
                                                 // 1 gives a code with a single symbol.
                                                 std::map<uint32_t, uint64_t> counts;
                                                 int n = 1 + int(rng() % 200);
                                                 for (int i = 0; i < n; ++i)
                                                     counts[uint32_t(rng() % 100000)] = 1 + rng() % (1u << (rng() % 30));
                                                 return THuffmanCode::FromCounts(counts);
                                             }();
        TTable table(CompileWritten(code));
        ASSERT_NE(table.iTable, nullptr) << round;
        const std::vector<uint32_t> symbols = code.Symbols();
        std::vector<uint32_t> stream;
        TBitBuffer bits;
        for (int i = 0; i < 2000; ++i) {
            stream.push_back(symbols[rng() % symbols.size()]);
            code.Encode(stream.back(), bits);
        }
        TBitReader reader(bits.Bytes().data(), uint32_t(bits.Bytes().size()));
        uint32_t position = 0;
        for (uint32_t expected : stream) {
            // This asserts instead of expecting, because after one wrong length every later symbol
            // would be off as well.
            ASSERT_EQ(DecodeHuffman(reader, table.iTable), expected);
            position += uint32_t(code.Length(expected));
            ASSERT_EQ(reader.iBitPos, position);
        }
        EXPECT_FALSE(reader.Overrun());
    }
}

TEST(Huffman, OneLeafTreeCostsNoBits) {
    const THuffmanCode code = THuffmanCode::FromLengths({{42, 0}});
    TTable table(CompileWritten(code));
    ASSERT_NE(table.iTable, nullptr);
    const uint8_t data[4] = {0xFF, 0, 0, 0};
    // The reader starts at bit 3 and has to stay there. With such a table the data never runs out,
    // so only a symbol count can end a loop.
    TBitReader reader(data, 4, 3);
    EXPECT_EQ(DecodeHuffman(reader, table.iTable), 42u);
    EXPECT_EQ(reader.iBitPos, 3u);
}

TEST(Huffman, LoadersReadTheSameTable) {
    const THuffmanCode first = THuffmanCode::FromLengths(Ladder(10, 7));
    const THuffmanCode second = THuffmanCode::FromLengths({{5, 1}, {6, 1}});
    std::vector<uint8_t> file = {0xAA, 0xBB};  // the tables start at offset 2
    const auto a = first.TableBytes(), b = second.TableBytes();
    file.insert(file.end(), a.begin(), a.end());
    file.insert(file.end(), b.begin(), b.end());
    test::TDataFile data(file);
    TBitReader scratch;

    CGameFileCache cache(10, 1000, nullptr);
    ASSERT_EQ(cache.Attach(data.File(), 10, 64, false, false), 1);
    cache.iPosition = 2;
    THuffmanNode* viaCache = LoadHuffmanTable(&cache, scratch);
    ASSERT_NE(viaCache, nullptr);
    EXPECT_EQ(cache.iPosition, int32_t(2 + a.size()));  // the next table follows
    THuffmanNode* next = LoadHuffmanTable(&cache, scratch);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(HuffmanTreeNodeCount(next), 3);
    FreeHuffmanTree(next);

    // The file loader reads from the file's own position, so that is set to the first table.
    ASSERT_EQ(data.File().Seek(2), 0);
    THuffmanNode* viaFile = LoadHuffmanTableFromFile(data.File(), scratch);
    ASSERT_NE(viaFile, nullptr);

    TCachedFile record(10, 1000, nullptr);
    ASSERT_EQ(OpenCachedFile(record, Tbuf<512>(data.SysPath().c_str()), nullptr, 10, 64), 1);
    record.iCache.iPosition = 2;
    THuffmanNode* viaRecord = LoadHuffmanTableFromRecord(record, scratch);
    ASSERT_NE(viaRecord, nullptr);

    const int32_t n = HuffmanTreeNodeCount(viaCache);
    // A full tree with 11 leaves has 10 internal nodes: 21 in all.
    ASSERT_EQ(n, int32_t(2 * 11 - 1));
    for (THuffmanNode* other : {viaFile, viaRecord}) {
        ASSERT_EQ(HuffmanTreeNodeCount(other), n);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(other[i].iFirst, viaCache[i].iFirst);
            EXPECT_EQ(other[i].iSecond, viaCache[i].iSecond);
        }
    }
    FreeHuffmanTree(viaCache);
    FreeHuffmanTree(viaFile);
    FreeHuffmanTree(viaRecord);
}

TEST(Huffman, MemoryLoaderNeedsTheBytesUpToTheNextWord) {
    TBitReader scratch;
    alignas(4) uint8_t bytes[32] = {};
    std::copy(KHandTable.begin(), KHandTable.end(), bytes);
    // The stream ends at byte 11; the next 4-byte boundary is byte 12.
    EXPECT_EQ(LoadHuffmanTableFromMemory(bytes, 11, nullptr, scratch), nullptr);
    THuffmanNode* tree = LoadHuffmanTableFromMemory(bytes, 12, nullptr, scratch);
    EXPECT_NE(tree, nullptr);
    FreeHuffmanTree(tree);
    EXPECT_EQ(LoadHuffmanTableFromMemory(nullptr, 32, nullptr, scratch), nullptr);
    // Eight bytes do not even hold the 9-byte header.
    EXPECT_EQ(LoadHuffmanTableFromMemory(bytes, 8, nullptr, scratch), nullptr);
}

TEST(Huffman, TablesThatDoNotMatchTheirHeaderAreRejected) {
    auto with = [](std::vector<uint8_t> aBytes, size_t aAt, uint8_t aValue) {
        aBytes[aAt] = aValue;
        return aBytes;
    };
    // 33 levels: a comb whose deepest code would have 33 bits.
    TBitBuffer comb;
    // Each round writes an internal node (1) and its first leaf (0 and a 6-bit value), so the next
    // node hangs one level deeper. The leaf after the loop closes the tree: 33 internal nodes and
    // 34 leaves are the 67 nodes in the header, which leaves the depth as the only fault.
    for (int i = 0; i < 33; ++i) {
        comb.Write(1, 1);
        comb.Write(0, 1);
        comb.Write(uint32_t(i), 6);
    }
    comb.Write(0, 1);
    comb.Write(33, 6);
    std::vector<uint8_t> deep = {0, 0, 0, 0, 6, uint8_t(comb.Bytes().size()), 0, 67, 0};
    deep.insert(deep.end(), comb.Bytes().begin(), comb.Bytes().end());

    // In the header, byte 4 is the value width, byte 5 the stream length and byte 7 the node
    // count; KHandTable has 2, 2 and 5 there.
    const struct {
        const char* iWhat;
        std::vector<uint8_t> iBytes;
    } cases[] = {
        {"value width 0", with(KHandTable, 4, 0)},
        {"value width 33", with(KHandTable, 4, 33)},
        {"no nodes", with(KHandTable, 7, 0)},
        {"more nodes than declared", with(KHandTable, 7, 3)},
        {"fewer nodes than declared", with(KHandTable, 7, 7)},
        {"stream shorter than the tree", with(KHandTable, 5, 1)},
        {"code longer than 32 bits", deep},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = c.iBytes;
        // With padding behind the table, a rejection cannot come from the missing bytes up to the
        // next word.
        bytes.resize(bytes.size() + 8);
        TBitReader scratch;
        THuffmanNode* tree = LoadHuffmanTableFromMemory(bytes.data(), int32_t(bytes.size()), nullptr, scratch);
        EXPECT_EQ(tree, nullptr) << c.iWhat;
        FreeHuffmanTree(tree);
    }
}

TEST(Huffman, OutOfMemoryGivesNoTable) {
    const THuffmanCode code = THuffmanCode::FromLengths(Ladder(20, 3));
    const std::vector<uint8_t> bytes = code.TableBytes();
    test::TDataFile data(bytes);
    const int32_t runs = test::ForEachAllocationFailure([&] {
        // The run before may have stopped anywhere in the file, so each one rewinds.
        data.File().Seek(0);
        TBitReader scratch;
        // If loading fails, null goes straight into the compiler, which must hand back null in
        // turn.
        THuffmanTable* table = CompileAndFreeHuffmanTree(LoadHuffmanTableFromFile(data.File(), scratch));
        const bool failed = table == nullptr;
        FreeHuffmanTable(table);
        return failed;
    });
    EXPECT_GT(runs, 3);  // the stream, the tree and the compiler's blocks each failed once
}

} // namespace

}  // namespace huffman_test

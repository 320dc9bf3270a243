/*
 * Checks the pack handler from the file index down to the bytes of a single item, with well-formed
 * packs as well as damaged ones. Well-formed packs come from TPackBuilder through OpenBuilt;
 * damaged ones are put together byte by byte with RawPack and StoredBlock. Opening reads only the
 * index, so errors there make Open fail, while a bad group shows up later, when LoadGroup or an
 * item access needs it. The last tests call the LZ decoder and the sprite header reader directly,
 * without a pack file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "tests/graphics/PackTestSupport.h"
#include "tests/support/Harness.h"

using namespace packtest;
using packwriter::TPackBuilder;

namespace {

// The expectation does not stop the test, and the pointer is null if opening failed, so callers
// assert it before use.
std::unique_ptr<CResourceHandler> OpenBuilt(const TPackBuilder& aPack, const std::string& aTag = "pack") {
    int32_t error = 0;
    CResourceHandler* handler = Open(WritePack(aPack.Build(), aTag), &error);
    EXPECT_EQ(error, 0);
    return std::unique_ptr<CResourceHandler>(handler);
}

TBytes Bytes(const char* aText) { return TBytes(aText, aText + std::strlen(aText)); }

// ---- the index

TEST(ResourcePack, GroupCountLimits) {
    struct TCase {
        uint32_t iCountWord;
        int32_t iError;
    };
    const TCase cases[] = {
        {10001, KErrCorrupt},        // beyond what any pack holds
        {0x7FFFFFFF, KErrCorrupt},
        {513, KErrBadInput},         // more than the kept-group mask can mark
        {512, KErrNone},
        {0, KErrNone},
        {0x80000001, KErrCorrupt},   // scrambled: not readable here
    };
    for (const TCase& c : cases) {
        // Every group an empty block: only the index is read on opening.
        const uint32_t n = c.iCountWord & 0x7FFFFFFF;
        // The very large counts get no blocks, so their index is too short as well. They must
        // still end with KErrCorrupt and not KErrGeneral, which shows that the count is judged
        // before the index is read.
        std::vector<TBytes> blocks(n <= 600 ? n : 0);
        TBytes bytes = RawPack(c.iCountWord, blocks);
        // Starts at a value that no case expects, so a success has to write its zero.
        int32_t error = 1;
        std::unique_ptr<CResourceHandler> pack(Open(WritePack(bytes), &error));
        EXPECT_EQ(error, c.iError) << c.iCountWord;
        if (c.iError == KErrNone) {
            ASSERT_TRUE(pack);
            EXPECT_EQ(pack->GroupCount(), int32_t(n));
        }
    }
}

TEST(ResourcePack, IndexThatDoesNotFitTheFileIsRefused) {
    // Each block is 8 bytes, so the index reads 16, 24 and 32, in bytes 4 to 15 of the file.
    TBytes good = RawPack(2, {StoredBlock({0, 0, 0, 0}), StoredBlock({0, 0, 0, 0})});
    struct TCase {
        const char* iWhat;
        TBytes iBytes;
    };
    TBytes shortIndex = good;
    // Cuts the file in the middle of the second offset, which takes bytes 8 to 11.
    shortIndex.resize(10);
    TBytes pastEnd = good;
    // Changes the low byte of the end offset, 32 to 255, in a file of 32 bytes.
    pastEnd[15] = 0xFF;  // the end offset beyond the file
    TBytes descending = good;
    // Changes the offset of group 1 from 24 to 12, below the 16 of group 0.
    descending[11] = 12;  // group 1 starts before group 0
    const TCase cases[] = {
        {"no count", {0, 0}},
        {"short index", shortIndex},
        {"end past the file", pastEnd},
        {"offsets not in order", descending},
    };
    for (const TCase& c : cases) {
        int32_t error = 0;
        std::unique_ptr<CResourceHandler> pack(Open(WritePack(c.iBytes), &error));
        EXPECT_EQ(error, KErrGeneral) << c.iWhat;
        EXPECT_FALSE(pack) << c.iWhat;
    }
    int32_t error = 0;
    // A file that is missing gives the same code as an index that does not fit.
    EXPECT_EQ(Open("no_such_pack.chk", &error), nullptr);
    EXPECT_EQ(error, KErrGeneral);
}

// ---- groups

TEST(ResourcePack, GroupSizeUnits) {
    TBytes unpacked(48, 0);  // item count 0, then padding
    // The first byte of a block chooses the unit: 2 stands for 16 bytes and 1 for 4. The same
    // count of 3 therefore means 48 bytes here and 12 in the next block.
    TBytes unit16{2, 0, 0, 3};
    unit16.insert(unit16.end(), unpacked.begin(), unpacked.end());
    TBytes unit4{1, 0, 0, 3};
    unit4.insert(unit4.end(), unpacked.begin(), unpacked.begin() + 12);
    std::unique_ptr<CResourceHandler> pack(Open(WritePack(RawPack(2, {unit16, unit4}))));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->LoadGroup(0), 0);
    EXPECT_EQ(pack->GroupSize(0), 48);
    EXPECT_EQ(pack->LoadGroup(1), 0);
    EXPECT_EQ(pack->GroupSize(1), 12);
    EXPECT_EQ(pack->ItemCount(0), 0);
    EXPECT_EQ(pack->LoadGroup(2), KErrNotFound);
    EXPECT_EQ(pack->LoadGroup(-1), KErrNotFound);
}

TEST(ResourcePack, StoredAndPackedGroupsReadBack) {
    std::mt19937 rng(7);
    // The noise hardly repeats and goes mostly through literals; the runs repeat every ten bytes,
    // changing every 700, and so give the encoder matches to find.
    TBytes noise(3000), runs;
    for (uint8_t& b : noise) b = uint8_t(rng());
    for (int i = 0; i < 5000; ++i) runs.push_back(uint8_t("navigation"[i % 10] + (i / 700)));
    TPackBuilder builder;
    builder.AddGroup(0);
    builder.AddRaw(Bytes("stored"));
    // Group numbers equal the bit settings here: group 0 is stored, and groups 1 to 8 are packed
    // with 1 to 8 bits.
    for (int bits = 1; bits <= 8; ++bits) {
        builder.AddGroup(bits);
        builder.AddRaw(noise);
        builder.AddRaw(runs);
    }
    builder.AddGroup(4, true);
    builder.AddRaw(runs);
    std::unique_ptr<CResourceHandler> pack = OpenBuilt(builder);
    ASSERT_TRUE(pack);
    for (int32_t g = 0; g < builder.GroupCount(); ++g) {
        ASSERT_EQ(pack->LoadGroup(g), 0) << g;
        const TBytes expected = builder.UnpackedGroup(g);
        // The size in the block counts whole units, so the loaded group can be a little longer
        // than the data put in.
        ASSERT_GE(pack->GroupSize(g), int32_t(expected.size()));
        const uint8_t* first = pack->GetItem(g, 0);
        // Bytes 4 to 7 of a group hold the offset of item 0, counted from the start of the group.
        // Taking it off the item's address gives the start, and the whole group can be compared,
        // offsets included.
        const uint8_t* group = first - (expected[4] << 24 | expected[5] << 16 | expected[6] << 8 | expected[7]);
        EXPECT_EQ(0, std::memcmp(group, expected.data(), expected.size())) << g;
    }
    int32_t size = -1;
    // Item 1 of group 4 is the repeating data, packed with 4 bits.
    const uint8_t* raw = pack->GetRawItem(4, 1, size);
    ASSERT_TRUE(raw);
    EXPECT_EQ(size, int32_t(runs.size()));
    EXPECT_EQ(0, std::memcmp(raw, runs.data(), runs.size()));
    // The packed groups are smaller than they unpack to where the data repeats.
    EXPECT_LT(builder.Build().size(), 8 * 3000 + 9 * 5000 + 500);
}

TEST(ResourcePack, ItemsOfAGroup) {
    TPackBuilder builder;
    builder.AddGroup();
    builder.AddRaw(Bytes("raw data"));
    builder.AddSprite(KSpriteExactSize, 3, 2, TBytes{1, 2, 3, 4, 5, 6});
    std::unique_ptr<CResourceHandler> pack = OpenBuilt(builder);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->ItemCount(0), 2);
    EXPECT_EQ(pack->ItemCount(1), -1);

    int32_t size = -1;
    const uint8_t* raw = pack->GetRawItem(0, 0, size);
    ASSERT_TRUE(raw);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw), size_t(size)), "raw data");

    // The mark 77 tells two failures apart: an item of another kind leaves the size as it was,
    // while a missing item sets it to 0.
    size = 77;
    EXPECT_EQ(pack->GetRawItem(0, 1, size), nullptr);  // a sprite
    EXPECT_EQ(size, 77);
    // Keeps the two lines printed for a missing item out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_EQ(pack->GetRawItem(0, 5, size), nullptr);  // missing
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(size, 0);

    const uint8_t* sprite = pack->GetItem(0, 1);
    ASSERT_TRUE(sprite);
    TSpriteItemHeader header;
    ASSERT_EQ(ReadSpriteItemHeader(sprite, pack->ItemSpan(0, 1), header), 0);
    EXPECT_EQ(header.iWidth, 3);
    EXPECT_EQ(header.iHeight, 2);
    // The pixels begin right behind the header, so the sixth of the 3 x 2 pixels is at offset 5.
    EXPECT_EQ(sprite[header.iHeaderSize + 5], 6);
    EXPECT_EQ(pack->ItemSpan(0, 9), 0);
}

TEST(ResourcePack, ItemPastTheEndPrintsTwoLines) {
    TPackBuilder builder;
    builder.AddGroup();
    builder.AddRaw(Bytes("a"));
    builder.AddRaw(Bytes("b"));
    std::unique_ptr<CResourceHandler> pack = OpenBuilt(builder);
    ASSERT_TRUE(pack);
    testing::internal::CaptureStdout();
    EXPECT_EQ(pack->GetItem(0, 2), nullptr);
    // The text is compared whole, numbers in brackets included: the item asked for, then the count
    // of items in the group.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "main\\GameFrame\\FRAMECOMMON\\ResourceHandler[551] aItem=2\n"
              "main\\GameFrame\\FRAMECOMMON\\ResourceHandler[552] nr=2\n");
    // A negative item or a missing group gives null without a word.
    testing::internal::CaptureStdout();
    EXPECT_EQ(pack->GetItem(0, -1), nullptr);
    EXPECT_EQ(pack->GetItem(3, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ResourcePack, KeptGroupsSurviveReleases) {
    TPackBuilder builder;
    for (int g = 0; g < 5; ++g) {
        builder.AddGroup();
        builder.AddRaw(Bytes("x"));
    }
    std::unique_ptr<CResourceHandler> pack = OpenBuilt(builder);
    ASSERT_TRUE(pack);
    pack->ReleaseAllGroups();
    // The list ends at -1.
    const int32_t list[] = {1, 3, -1};
    pack->LoadAndKeepGroups(list);
    // Loaded but not marked as kept, so this is the group that ReleaseUnkeptGroups has to drop.
    EXPECT_EQ(pack->LoadGroup(2), 0);
    pack->KeepGroup(99);  // outside the pack: nothing
    pack->KeepGroup(-1);
    pack->ReleaseUnkeptGroups();
    EXPECT_EQ(pack->IsGroupLoaded(1), 1);
    EXPECT_EQ(pack->IsGroupLoaded(3), 1);
    EXPECT_EQ(pack->IsGroupLoaded(2), 0);
    // Releasing a group by number drops it even if it is kept, and clears its mark too.
    pack->ReleaseGroup(1);
    EXPECT_EQ(pack->IsGroupLoaded(1), 0);
    EXPECT_EQ(pack->IsGroupKept(1), 0);
    pack->ReleaseGroup(42);
    pack->LoadAndKeepFirstGroups(10);  // as far as the pack goes
    for (int32_t g = 0; g < 5; ++g) EXPECT_EQ(pack->IsGroupKept(g), 1) << g;
    // Unlike ReleaseUnkeptGroups, this ignores the marks and clears them.
    pack->ReleaseAllGroups();
    for (int32_t g = 0; g < 5; ++g) {
        EXPECT_EQ(pack->IsGroupLoaded(g), 0) << g;
        EXPECT_EQ(pack->IsGroupKept(g), 0) << g;
    }
    // Released groups load again on the next access.
    EXPECT_NE(pack->GetItem(4, 0), nullptr);
}

// ---- what a pack from outside may hold

TEST(ResourcePack, BadGroupsAreRefusedOnLoading) {
    auto item = [](std::initializer_list<uint8_t> aBytes) { return TBytes(aBytes); };
    // Lays out a group: count word, one offset per item, then the items. Offsets count from the
    // start of the group, and there is no end offset as in the file index. The count is passed
    // separately so that it can disagree with the items.
    auto group = [](const std::vector<TBytes>& aItems, uint32_t aCountWord) {
        TBytes out;
        PutBe32(out, aCountWord);
        uint32_t offset = uint32_t(4 + 4 * aItems.size());
        for (const TBytes& it : aItems) {
            PutBe32(out, offset);
            offset += uint32_t(it.size());
        }
        for (const TBytes& it : aItems) out.insert(out.end(), it.begin(), it.end());
        return out;
    };
    struct TCase {
        const char* iWhat;
        TBytes iBlock;
    };
    TBytes offsetPastEnd = group({item({0, 0, 0, 0})}, 1);
    // The group is 12 bytes long with its item at 8; the offset becomes 64.
    offsetPastEnd[7] = 0x40;
    // Some of the sums: a sprite of 1 x 1 units needs 64 pixels and has 4 bytes; the box at 3 with
    // size 2 ends at 5 in a sprite 4 wide; stored data of 4 units needs 16 bytes and has 4; the
    // stream that ends early holds four literals for 8 bytes. In the match case the very first
    // item is a match, with nothing written yet to copy from.
    const TCase cases[] = {
        {"block shorter than its header", {1, 0}},
        {"unpacked size below the item count", {1, 0, 0, 0}},
        {"item count beyond the group", StoredBlock(group({}, 5))},
        {"item offset beyond the group", StoredBlock(offsetPastEnd)},
        {"raw size beyond the group", StoredBlock(group({item({0, 0, 0, 9, 'a'})}, 1))},
        {"information text beyond the group", StoredBlock(group({item({3, 0, 1, 0, '1'})}, 1))},
        {"sprite pixels beyond the group", StoredBlock(group({item({1, 0, 1, 1, 0, 0, 0, 0})}, 1))},
        {"sprite box outside the sprite", StoredBlock(group({item({1, 0x03, 4, 4, 3, 3, 2, 2})}, 1))},
        {"large sprite without its sizes", StoredBlock(group({item({1, 0x10, 0, 0})}, 1))},
        {"stored data shorter than its size", {1, 0, 0, 4, 0, 0, 0, 0}},
        {"packing above 8", {1, 9, 0, 1, 0, 0, 0, 0}},
        {"LZ match before the start", {1, 4, 0, 1, 0x01, 0x00, 0x00}},
        {"LZ stream ends early", {1, 4, 0, 2, 0x00, 0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        // The bad block is group 1, behind an empty but valid group 0. The pack opens, since the
        // index is in order, and only loading group 1 fails.
        std::unique_ptr<CResourceHandler> pack(Open(WritePack(RawPack(2, {StoredBlock(group({}, 0)), c.iBlock}))));
        ASSERT_TRUE(pack) << c.iWhat;
        EXPECT_EQ(pack->LoadGroup(1), KErrGeneral) << c.iWhat;
        EXPECT_EQ(pack->IsGroupLoaded(1), 0) << c.iWhat;
        EXPECT_EQ(pack->GetItem(1, 0), nullptr) << c.iWhat;
        EXPECT_EQ(pack->ItemCount(1), -1) << c.iWhat;
        EXPECT_EQ(pack->LoadGroup(0), 0) << c.iWhat;  // the rest of the pack is fine
    }
}

TEST(ResourcePack, OpeningAndLoadingWithoutMemory) {
    TPackBuilder builder;
    builder.AddGroup(3);
    builder.AddRaw(Bytes("some data some data some data"));
    const std::string path = WritePack(builder.Build());
    int32_t failures = 0;
    // Each round lets the failure come one allocation later, until neither opening nor loading
    // meets it. The file is written before the loop, so that its allocations are not counted.
    for (int32_t n = 1; n < 40; ++n) {
        int32_t error = 0, loaded = 0;
        CResourceHandler* pack = nullptr;
        {
            // The inner block ends the forced failure before the checks below, which may allocate
            // themselves.
            test::ScopedAllocFailure fail(n);
            pack = Open(path, &error);
            if (pack) loaded = pack->LoadGroup(0);
        }
        if (error == KErrNoMemory || loaded == KErrNoMemory) {
            ++failures;
        } else {
            EXPECT_EQ(error, 0) << n;
            EXPECT_EQ(loaded, 0) << n;
            delete pack;
            break;
        }
        // Also reached when opening worked but loading ran out of memory: the handler must still
        // be destroyable then. After a failed open this deletes null.
        delete pack;
    }
    // At least three different allocations must have failed and been reported.
    EXPECT_GT(failures, 2);
}

// ---- the LZ stream

TEST(PackLz, ExampleMatch) {
    // 3,846 literals, then with L = 4 the match 0x2F 0x05: five bytes from
    // 3,846 back.
    TBytes stream;
    const int32_t literals = 3846;
    TBytes expected;
    size_t flagAt = 0;
    for (int32_t i = 0; i < literals; ++i) {
        // A flag byte stands before every eight items, and its lowest bit belongs to the first of
        // them; a clear bit means a literal.
        if (i % 8 == 0) {
            flagAt = stream.size();
            stream.push_back(0);
        }
        stream.push_back(uint8_t(i * 7 + 1));
        expected.push_back(uint8_t(i * 7 + 1));
    }
    // 3846 % 8 = 6, so the last flag byte, begun at item 3840, still has room for the match at bit
    // 6.
    stream[flagAt] |= uint8_t(1u << (literals % 8));  // item 3846 is the match
    // The high four bits give the length, 2 + 3 = 5. The low four bits and the next byte give the
    // distance, 0xF05 + 1 = 3,846, which reaches back to the very first byte.
    stream.push_back(0x2F);
    stream.push_back(0x05);
    for (int32_t k = 0; k < 5; ++k) expected.push_back(expected[size_t(k)]);
    TBytes out(expected.size());
    ASSERT_EQ(DecompressPackBlock(4, stream.data(), int32_t(stream.size()), out.data(), int32_t(out.size())), 0);
    EXPECT_EQ(out, expected);
}

TEST(PackLz, OverlappingMatchAndCutAtTheEnd) {
    // "ab", then a match of distance 2 and length (0x70 >> 4) + 3 = 10.
    const uint8_t stream[] = {0x04, 'a', 'b', 0x70, 0x01};
    // Flag 0x04 marks the third item as the match. Its distance is shorter than its length, so it
    // copies bytes it has just written itself; a block copy that does not allow overlap would
    // break this.
    TBytes out(12);
    ASSERT_EQ(DecompressPackBlock(4, stream, sizeof stream, out.data(), 12), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abababababab");
    TBytes shorter(7);  // the match is cut at the unpacked size
    // After two literals there is room for five of the ten bytes. A match that runs over the end
    // is shortened and is no error.
    ASSERT_EQ(DecompressPackBlock(4, stream, sizeof stream, shorter.data(), 7), 0);
    EXPECT_EQ(std::string(shorter.begin(), shorter.end()), "abababa");
}

TEST(PackLz, EncoderRoundTrip) {
    std::mt19937 rng(3);
    // The edge cases are no input at all, a single byte, and one long run.
    std::vector<TBytes> inputs = {{}, {42}, TBytes(1000, 'z')};
    TBytes text;
    for (int i = 0; i < 20000; ++i) text.push_back(uint8_t(" the road ahead "[rng() % 16]));
    inputs.push_back(text);
    TBytes noise(4000);
    for (uint8_t& b : noise) b = uint8_t(rng() % 4);
    inputs.push_back(noise);
    for (int bits = 1; bits <= 8; ++bits) {
        for (const TBytes& input : inputs) {
            TBytes packed = packwriter::LzPack(input.data(), input.size(), bits);
            TBytes out(input.size());
            ASSERT_EQ(DecompressPackBlock(bits, packed.data(), int32_t(packed.size()), out.data(), int32_t(out.size())), 0)
                << bits << " " << input.size();
            EXPECT_EQ(out, input) << bits << " " << input.size();
            // Short inputs may grow: a single byte needs a flag byte as well.
            if (input.size() >= 1000) {
                EXPECT_LT(packed.size(), input.size()) << bits;
            }
        }
    }
}

// ---- sprite headers

TEST(PackSprite, HeaderForms) {
    struct TCase {
        TBytes iBlock;
        int32_t iSpan;
        int32_t iResult, iWidth, iHeight, iHeaderSize;
    };
    // Flag 0x02 takes the sizes as they are, 0x08 doubles the bytes per pixel, 3 x 5 x 2 = 30, and
    // 0x10 puts four-byte sizes, low byte first, behind the first four bytes: 44 + 256 = 300. The
    // box may touch the edge, 4 + 6 = 10, but not pass it, 4 + 7 = 11.
    const TCase cases[] = {
        {{1, 0, 1, 2}, 4 + 8 * 16, 0, 8, 16, 4},                   // sizes in units of 8
        {{1, 0, 1, 2}, 4 + 8 * 16 - 1, KErrGeneral, 0, 0, 0},     // one pixel short
        {{1, 0x02, 3, 5}, 4 + 15, 0, 3, 5, 4},                     // exact sizes
        {{1, 0x0A, 3, 5}, 4 + 30, 0, 3, 5, 4},                     // 16-bit pixels
        {{1, 0x0A, 3, 5}, 4 + 29, KErrGeneral, 0, 0, 0},
        {{1, 0x10, 0, 0, 44, 1, 0, 0, 2, 0, 0, 0}, 12 + 300 * 2, 0, 300, 2, 12},  // large
        {{1, 0x10, 0, 0, 0, 0, 0, 0x80, 1, 0, 0, 0}, 1000, KErrGeneral, 0, 0, 0},  // negative width
        {{1, 0x03, 10, 10, 4, 4, 6, 6}, 8, 0, 10, 10, 4},          // run-length box at the corner
        {{1, 0x03, 10, 10, 4, 4, 7, 6}, 8, KErrGeneral, 0, 0, 0},  // box past the right edge
        {{1, 0x03, 10, 10}, 4, KErrGeneral, 0, 0, 0},              // no box
    };
    for (const TCase& c : cases) {
        TBytes block = c.iBlock;
        // The buffer is made at least as long as the span passed in, so the reader may look at
        // that many bytes; the span alone decides whether the pixels fit.
        block.resize(size_t(std::max<int32_t>(c.iSpan, int32_t(block.size()))));
        TSpriteItemHeader header{};
        EXPECT_EQ(ReadSpriteItemHeader(block.data(), c.iSpan, header), c.iResult) << int(c.iBlock[1]) << " " << c.iSpan;
        if (c.iResult == 0) {
            EXPECT_EQ(header.iWidth, c.iWidth);
            EXPECT_EQ(header.iHeight, c.iHeight);
            EXPECT_EQ(header.iHeaderSize, c.iHeaderSize);
        }
    }
}

} // namespace

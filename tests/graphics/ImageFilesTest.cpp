// Image files: the BMP writer and reader, GIF decoding from hand-made
// files, JPEG decoding of images made with libjpeg's compressor, and bad
// images refused with a code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Palette.h"
#include "graphics/images/ImageFiles.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/support/Harness.h"

namespace {

using TBytes = std::vector<uint8_t>;
using canvastest::MakeJpeg;

// Puts the running test's name into the file name, so WriterLayout gets
// "img_WriterLayout_shot.bmp" and tests using the same short name do not overwrite each other.
// Call it from inside a test: outside one, current_test_info() is null. Within a test the same
// name gives the same path, which lets a file be opened again.
std::string TestPath(const std::string& aName) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string("img_") + info->name() + "_" + aName;
}

std::string WriteFile(const std::string& aName, const TBytes& aBytes) {
    const std::string path = TestPath(aName);
    // Drops what the cache holds for this path before the file is created or replaced, so that a
    // load afterwards does not rest on an earlier answer.
    CFileExistsCache::Instance().Forget(Tptr(path.c_str()));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        // An empty vector still leaves an empty file behind, because opening with "wb" creates or
        // truncates it.
        if (!aBytes.empty()) std::fwrite(aBytes.data(), 1, aBytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// A file that cannot be opened gives an empty vector, so callers assert the size before they index
// into the result.
TBytes ReadFile(const std::string& aPath) {
    TBytes bytes;
    std::FILE* file = std::fopen(aPath.c_str(), "rb");
    if (!file) return bytes;
    // An int, not a byte: EOF must stay distinct from the data byte 0xFF.
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(file);
    return bytes;
}

// Keeps the low 16 bits and drops the rest, which Le32 relies on when it passes the whole value
// first. Le32 of 391734 (0x0005FA36) appends 36 FA 05 00.
void Le16(TBytes& aOut, uint32_t aValue) {
    aOut.push_back(uint8_t(aValue));
    aOut.push_back(uint8_t(aValue >> 8));
}
void Le32(TBytes& aOut, uint32_t aValue) {
    Le16(aOut, aValue);
    Le16(aOut, aValue >> 16);
}
uint32_t GetLe32(const TBytes& aBytes, size_t aAt) {
    // The top byte is made unsigned before the shift, since a value of 0x80 or more shifted by 24
    // would not fit a signed int. There is no bounds check: aAt + 3 must lie inside the vector.
    return aBytes[aAt] | aBytes[aAt + 1] << 8 | aBytes[aAt + 2] << 16 | uint32_t(aBytes[aAt + 3]) << 24;
}

// Frees the sprite at the end of the scope, also when an ASSERT leaves the test early. Keep one
// owner for each sprite, as a copy would free it a second time.
struct TSpriteOwner {
    CSprite* iSprite = nullptr;
    ~TSpriteOwner() { CSprite::Free(iSprite); }
    CSprite* operator->() const { return iSprite; }
    explicit operator bool() const { return iSprite != nullptr; }
};

// The size limit passed where the test is not about the limit.
const TPoint KAnySize(2047, 2047);

// ---- BMP

// A BMP file: the header (of aHeaderSize bytes), the colour table as
// (blue, green, red, 0) entries, rows bottom-up as given (padding added).
TBytes MakeBmp(int32_t aBits, int32_t aWidth, int32_t aHeight, const std::vector<uint32_t>& aTable,
               const std::vector<TBytes>& aRowsBottomUp, int32_t aHeaderSize = 40) {
    // Rounds the row's bits up to whole bytes, then to a multiple of 4. Ten pixels of 1 bit need 2
    // bytes and take 4; two pixels of 24 bits need 6 and take 8.
    const uint32_t rowLength = ((uint32_t(aBits) * uint32_t(aWidth) + 7) / 8 + 3) / 4 * 4;
    // The pixels follow the 14-byte file header, the info header and 4 bytes per table entry: 54
    // for a plain header without a table, 14 + 124 + 4 = 142 for the long header with one entry.
    const uint32_t dataOffset = 14 + uint32_t(aHeaderSize) + 4 * uint32_t(aTable.size());
    TBytes b{'B', 'M'};
    Le32(b, dataOffset + rowLength * uint32_t(aHeight));
    Le32(b, 0);
    Le32(b, dataOffset);
    Le32(b, uint32_t(aHeaderSize));
    Le32(b, uint32_t(aWidth));
    Le32(b, uint32_t(aHeight));
    Le16(b, 1);
    Le16(b, uint32_t(aBits));
    // Thirty bytes are written so far; the remaining header fields, among them compression and the
    // number of colours used, become zero. aHeaderSize must be at least 16, or this would cut
    // fields off.
    b.resize(14 + size_t(aHeaderSize), 0);
    for (uint32_t rgb : aTable) {
        b.push_back(uint8_t(rgb));
        b.push_back(uint8_t(rgb >> 8));
        b.push_back(uint8_t(rgb >> 16));
        b.push_back(0);
    }
    // Each row is taken by value so that it can be padded here. The size field above counts
    // aHeight rows, so pass exactly that many.
    for (TBytes row : aRowsBottomUp) {
        row.resize(rowLength, 0);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

TEST(BmpFiles, WriterLayout) {
    std::vector<uint16_t> pixels(480 * 272, 0x07E0);
    pixels[0] = 0xF800;                 // top-left: last row of the file
    pixels[271 * 480 + 1] = 0x001F;     // bottom row: first row of the file
    const std::string path = TestPath("shot.bmp");
    ASSERT_EQ(SaveBmpFile(Tptr(path.c_str()), pixels.data(), 480, 272, 16), 0);
    const TBytes file = ReadFile(path);
    // 54 header bytes plus 272 rows of 480 * 3 = 1440 bytes, which is already a multiple of 4 and
    // needs no padding.
    ASSERT_EQ(file.size(), 391734u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // Pairs of byte offset and expected 32-bit value. 391680 is the pixel data alone, 272 * 1440,
    // and 11811 pixels per metre is 300 dots per inch.
    const uint32_t fields[][2] = {{2, 391734}, {6, 0},     {10, 54},    {14, 40},    {18, 480}, {22, 272},
                                  {30, 0},     {34, 391680}, {38, 11811}, {42, 11811}, {46, 0},   {50, 0}};
    for (const auto& field : fields) EXPECT_EQ(GetLe32(file, field[0]), field[1]) << "offset " << field[0];
    // Planes and bits per pixel are 16-bit fields, so they are checked apart from the table above,
    // by their low bytes.
    EXPECT_EQ(file[26], 1);
    EXPECT_EQ(file[28], 24);
    // (blue, green, red) expanded from RGB565.
    EXPECT_EQ(file[54 + 3], 0xF8);  // pixel (1, 271): blue
    EXPECT_EQ(file[54 + 4], 0);
    // Channels are shifted up without filling the low bits: green 63 << 2 is 0xFC, and 31 << 3 is
    // 0xF8 for red and blue, so full intensity does not reach 255.
    EXPECT_EQ(file[54 + 1], 0xFC);  // pixel (0, 271): green
    const size_t lastRow = 54 + 271 * 1440;
    EXPECT_EQ(file[lastRow + 2], 0xF8);  // pixel (0, 0): red

    // 8 bits: the default palette as the colour table.
    std::vector<uint8_t> indexes(5 * 3);
    // The 15 values run from 0 to 238 without a repeat, so each pixel can be told from the others.
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint8_t(i * 17);
    ASSERT_EQ(SaveBmpFile(Tptr(path.c_str()), indexes.data(), 5, 3, 8), 0);
    const TBytes small = ReadFile(path);
    // Five pixels are padded to 8 bytes per row, and the 256 table entries take 1024 bytes, which
    // puts the pixels at 54 + 1024 = 1078.
    ASSERT_EQ(small.size(), 54u + 1024 + 8 * 3);
    EXPECT_EQ(GetLe32(small, 10), 1078u);
    EXPECT_EQ(GetLe32(small, 46), 256u);
    EXPECT_EQ(small[28], 8);
    EXPECT_EQ(small[54 + 4 * 125 + 2], 255);  // red of index 125
    EXPECT_EQ(small[54 + 4 * 125 + 1], 0);
    // Index 10 is the first pixel of image row 2 (2 * 5), the bottom one of three.
    EXPECT_EQ(small[1078], indexes[10]);      // the bottom row first
    EXPECT_EQ(small[1078 + 5], 0);            // padding
}

TEST(BmpFiles, WrittenFilesReadBack) {
    std::vector<uint16_t> pixels(30 * 20);
    // A fixed scrambling, cut to 16 bits, gives varied pixels that are the same in each run.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i * 2654435761u >> 7);
    const std::string path = TestPath("round.bmp");
    ASSERT_EQ(SaveBmpFile(Tptr(path.c_str()), pixels.data(), 30, 20, 16), 0);
    TSpriteOwner sprite{LoadImageFile(Tptr(path.c_str()), KAnySize, nullptr, 16, nullptr)};
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Size(), TPoint(30, 20));
    EXPECT_EQ(sprite->iFlags & (KSpriteFromFile | KSprite16Bit), KSpriteFromFile | KSprite16Bit);
    // The file holds 24 bits per pixel, yet equality is exact: five- and six-bit channels fit into
    // eight bits without loss.
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(sprite->Pixel16(x, y), pixels[size_t(y * 30 + x)]) << x << "," << y;
    }

    // 8-bit files with the default palette keep their indexes.
    std::vector<uint8_t> indexes(13 * 7);
    // The product passes 255 from i = 86 on and wraps: 86 * 3 = 258 is stored as 2.
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint8_t(i * 3);
    ASSERT_EQ(SaveBmpFile(Tptr(path.c_str()), indexes.data(), 13, 7, 8), 0);
    CPalette palette;
    TSpriteOwner eight{LoadBmpFile(Tptr(path.c_str()), KAnySize, &palette, 8, nullptr)};
    ASSERT_TRUE(eight);
    EXPECT_FALSE(eight->Is16Bit());
    for (int32_t i = 0; i < 13 * 7; ++i) ASSERT_EQ(eight->Pixel8(i % 13, i / 13), indexes[size_t(i)]);
    TSpriteOwner sixteen{LoadBmpFile(Tptr(path.c_str()), KAnySize, &palette, 16, nullptr)};
    ASSERT_TRUE(sixteen);
    // Pixel (4, 2) is entry 2 * 13 + 4 = 30, holding index 90; the 16-bit load must turn it into
    // that index's palette colour.
    EXPECT_EQ(sixteen->Pixel16(4, 2), Rgb565(indexes[2 * 13 + 4]));
}

TEST(BmpFiles, LargeSidesAreCutToUnitsOf8) {
    struct TCase {
        int32_t iWidth, iHeight;
        TPoint iSize;
        uint8_t iFlags;
    };
    // A width of 300 is cut to 37 * 8 = 296, while 250 stays whole and is flagged as exact. In the
    // third case the wide side brings the short one under the rule too: 264 is a multiple of 8
    // already, but 13 rows become 8.
    const TCase cases[] = {
        {300, 200, TPoint(296, 200), KSpriteFromFile},
        {250, 200, TPoint(250, 200), KSpriteExactSize | KSpriteFromFile},
        {264, 13, TPoint(264, 8), KSpriteFromFile},
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> indexes(size_t(c.iWidth * c.iHeight));
        // The period 251 divides none of the widths, so the pattern shifts from one row to the
        // next and a pixel taken from a neighbouring row shows up.
        for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint8_t(i % 251);
        const std::string path = TestPath("large.bmp");
        ASSERT_EQ(SaveBmpFile(Tptr(path.c_str()), indexes.data(), c.iWidth, c.iHeight, 8), 0);
        TPoint size;
        // With a size pointer the loader answers the size and returns no sprite. The null here is
        // therefore not a failure, and the size is that of the file before cutting.
        EXPECT_EQ(LoadBmpFile(Tptr(path.c_str()), KAnySize, nullptr, 8, &size), nullptr);
        EXPECT_EQ(size, TPoint(c.iWidth, c.iHeight));
        TSpriteOwner sprite{LoadBmpFile(Tptr(path.c_str()), KAnySize, nullptr, 8, nullptr)};
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->Size(), c.iSize) << c.iWidth << "x" << c.iHeight;
        EXPECT_EQ(sprite->iFlags, c.iFlags);
        // The first file row (the image's bottom row) goes to the sprite's last row.
        const int32_t last = c.iSize.y - 1, sourceRow = c.iHeight - 1;
        EXPECT_EQ(sprite->Pixel8(7, last), indexes[size_t(sourceRow * c.iWidth + 7)]);
        // Rows are lost at the top and columns on the right. For 264 x 13 the sprite's row 0 is
        // image row 13 - 8 = 5; for 300 x 200 the last column kept is 295.
        EXPECT_EQ(sprite->Pixel8(c.iSize.x - 1, 0), indexes[size_t((c.iHeight - c.iSize.y) * c.iWidth + c.iSize.x - 1)]);
    }
}

TEST(BmpFiles, FewBitsTrueColourAndColourTables) {
    // 1 bit: two entries, black and white, not in the palette's order.
    const TBytes one = MakeBmp(1, 10, 2, {0x000000, 0xFFFFFF}, {{0xA0, 0x40}, {0xFF, 0xC0}});
    // The temporary path string lives until the end of the full expression, so its characters stay
    // valid during the load.
    TSpriteOwner mono{LoadBmpFile(Tptr(WriteFile("one.bmp", one).c_str()), KAnySize, nullptr, 16, nullptr)};
    ASSERT_TRUE(mono);
    EXPECT_FALSE(mono->Is16Bit());  // always 8 bits
    // The bytes 0xA0 0x40 are 10100000 01 for ten pixels, which sets columns 0, 2 and 9. That row
    // comes first in the file and so is the lower one; 0xFF 0xC0 sets all ten above it.
    const char* rows[2] = {"##########", "#.#......#"};  // top row first; '#' white
    for (int32_t y = 0; y < 2; ++y) {
        // The file's own indexes do not survive: its entry 0 (black) becomes palette index 215 and
        // its entry 1 (white) becomes 0.
        for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(mono->Pixel8(x, y), rows[y][x] == '#' ? 0 : 215) << x << "," << y;
    }
    // 4 bits: high nibble first; entry 2 is pure red.
    const TBytes four = MakeBmp(4, 3, 1, {0xFFFFFF, 0x000000, 0xFF0000}, {{0x21, 0x00}});
    TSpriteOwner nibbles{LoadBmpFile(Tptr(WriteFile("four.bmp", four).c_str()), KAnySize, nullptr, 8, nullptr)};
    ASSERT_TRUE(nibbles);
    // 0x21 holds pixel 0 as entry 2 and pixel 1 as entry 1; pixel 2 is the high nibble of the next
    // byte, entry 0. Mapped to the palette, red, black and white are 125, 215 and 0.
    EXPECT_EQ(nibbles->Pixel8(0, 0), 125);
    EXPECT_EQ(nibbles->Pixel8(1, 0), 215);
    EXPECT_EQ(nibbles->Pixel8(2, 0), 0);
    // 24 bits: RGB565, or the nearest index.
    const TBytes truecolour = MakeBmp(24, 2, 1, {}, {{0x00, 0x00, 0xFF, 0x00, 0x64, 0xC8}});
    const std::string path = WriteFile("rgb.bmp", truecolour);
    TSpriteOwner rgb{LoadBmpFile(Tptr(path.c_str()), KAnySize, nullptr, 16, nullptr)};
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->Pixel16(0, 0), 0xF800);
    // The file stores blue first, so the bytes 00 64 C8 are red 200, green 100, blue 0.
    EXPECT_EQ(rgb->Pixel16(1, 0), PackRgb565(200, 100, 0));
    TSpriteOwner indexed{LoadBmpFile(Tptr(path.c_str()), KAnySize, nullptr, 8, nullptr)};
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->Pixel8(1, 0), 141);
    // A longer header: the colour table follows it.
    const TBytes v5 = MakeBmp(8, 1, 1, {0x000000}, {{0}}, 124);
    // The table starts at 14 + 124 = 138 and the pixel at 142, so the reader has to go by the
    // header size in the file.
    TSpriteOwner longHeader{LoadBmpFile(Tptr(WriteFile("v5.bmp", v5).c_str()), KAnySize, nullptr, 8, nullptr)};
    ASSERT_TRUE(longHeader);
    EXPECT_EQ(longHeader->Pixel8(0, 0), 215);
}

TEST(BmpFiles, BadFilesAreRefused) {
    // Four 8-bit pixels fill a row exactly, so the file has no padding and the last byte is a
    // pixel: removing it leaves the data short.
    const TBytes good = MakeBmp(8, 4, 2, {}, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    struct TCase {
        const char* iName;
        std::function<void(TBytes&)> iDamage;
        int32_t iError;
    };
    // Each change hits one header field: bits at 28, width at 18 to 21, height at 22 to 25, data
    // offset at 10 and header size at 14. The height bytes FE FF FF FF are -2, the sign for
    // top-down rows, and 0x7F in the width's top byte makes it 0x7F000004. A data offset of 40
    // points before byte 54, where the headers end.
    const TCase cases[] = {
        {"pixels cut short", [](TBytes& b) { b.pop_back(); }, KErrCorrupt},
        {"no signature", [](TBytes& b) { b[0] = 'X'; }, KErrCorrupt},
        {"16 bits", [](TBytes& b) { b[28] = 16; }, KErrCorrupt},
        {"zero width", [](TBytes& b) { b[18] = 0; }, KErrCorrupt},
        {"top-down rows", [](TBytes& b) { b[22] = 0xFE, b[23] = b[24] = b[25] = 0xFF; }, KErrCorrupt},
        {"data inside the header", [](TBytes& b) { b[10] = 40; }, KErrCorrupt},
        {"short header", [](TBytes& b) { b[14] = 12; }, KErrCorrupt},
        {"huge width", [](TBytes& b) { b[21] = 0x7F; }, KErrCorrupt},
        {"file of 10 bytes", [](TBytes& b) { b.erase(b.begin() + 10, b.end()); }, KErrCorrupt},
    };
    for (const TCase& c : cases) {
        // A fresh copy for each case keeps the damages from adding up.
        TBytes bytes = good;
        c.iDamage(bytes);
        int32_t error = 0;
        EXPECT_EQ(LoadBmpFile(Tptr(WriteFile("bad.bmp", bytes).c_str()), KAnySize, nullptr, 16, nullptr, &error), nullptr)
            << c.iName;
        EXPECT_EQ(error, c.iError) << c.iName;
    }
    int32_t error = 0;
    // The file is well formed, so the refusal is KErrBadInput and not KErrCorrupt: 4 pixels exceed
    // the limit of 3, while 2 rows fit in 10.
    EXPECT_EQ(LoadBmpFile(Tptr(WriteFile("good.bmp", good).c_str()), TPoint(3, 10), nullptr, 16, nullptr, &error), nullptr);
    EXPECT_EQ(error, KErrBadInput);  // wider than the maximum
    EXPECT_EQ(LoadImageFile(Tptr("no/such/file.bmp"), KAnySize, nullptr, 16, nullptr, &error), nullptr);
    EXPECT_EQ(error, KErrNotFound);
    {
        // The braces end the forced allocation failure before the next load, which must succeed on
        // the same file.
        test::ScopedAllocFailure failure(1, true);
        EXPECT_EQ(LoadBmpFile(Tptr(TestPath("good.bmp").c_str()), KAnySize, nullptr, 16, nullptr, &error), nullptr);
    }
    TSpriteOwner fine{LoadBmpFile(Tptr(TestPath("good.bmp").c_str()), KAnySize, nullptr, 16, nullptr, &error)};
    EXPECT_TRUE(fine);
    // The variable still held an error code from the loads above, so success has to write 0 into
    // it.
    EXPECT_EQ(error, 0);
}

TEST(BmpFiles, WriterFailures) {
    const uint16_t pixels[4] = {};
    // Zero width, an unsupported depth and a null pixel pointer are each refused with the same
    // code.
    EXPECT_EQ(SaveBmpFile(Tptr("x.bmp"), pixels, 0, 2, 16), KErrBadInput);
    EXPECT_EQ(SaveBmpFile(Tptr("x.bmp"), pixels, 2, 2, 32), KErrBadInput);
    EXPECT_EQ(SaveBmpFile(Tptr("x.bmp"), nullptr, 2, 2, 16), KErrBadInput);
    const Tptr missingFolder("no_such_folder/dump0.bmp");
    EXPECT_LT(SaveBmpFile(missingFolder, pixels, 2, 2, 16), 0);
    // A failed write must not leave the cache claiming that the file exists.
    EXPECT_EQ(CFileExistsCache::Instance().FileExists(missingFolder), 0);
    const std::string path = TestPath("memory.bmp");
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(SaveBmpFile(Tptr(path.c_str()), pixels, 2, 2, 16), KErrNoMemory);
    }
}

// ---- GIF

// Packs codes of the given widths least significant bit first into one
// sub-block of image data.
TBytes LzwData(int32_t aMinCodeSize, const std::vector<std::pair<int32_t, int32_t>>& aCodes) {
    TBytes data;
    uint32_t buffer = 0;
    int32_t bits = 0;
    for (const auto& [code, width] : aCodes) {
        // New bits go above those still waiting. For the codes 4, 0, 1 of 3 bits each, 4 | 0 << 3
        // | 1 << 6 gives the byte 0x44 and leaves one bit over. Fewer than 8 bits wait at a time,
        // so codes of up to 12 bits fit easily.
        buffer |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            data.push_back(uint8_t(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    }
    // The last partial byte is filled up with zero bits.
    if (bits > 0) data.push_back(uint8_t(buffer));
    // The sub-block length is a single byte, so the codes may pack to 255 bytes at most. The zero
    // appended below is the empty sub-block that ends the data.
    TBytes out{uint8_t(aMinCodeSize), uint8_t(data.size())};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0);
    return out;
}

// "GIF89a", a screen, a global table of four colours (white, pure red,
// blue, black), a control extension naming index 2 transparent, and an
// image descriptor.
TBytes GifHeader(int32_t aScreenWidth, int32_t aScreenHeight, int32_t aLeft, int32_t aTop, int32_t aWidth,
                 int32_t aHeight, uint8_t aImageFlags = 0) {
    TBytes b{'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, uint32_t(aScreenWidth));
    Le16(b, uint32_t(aScreenHeight));
    // 0x81 announces a global table; its low three bits, 1, give 2 << 1 = 4 colours.
    b.insert(b.end(), {0x81, 0, 0});
    b.insert(b.end(), {255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0});
    // The 4 content bytes are the flags (1 for transparency in use), a delay of zero in two bytes,
    // and the transparent index 2.
    b.insert(b.end(), {0x21, 0xF9, 4, 0x01, 0, 0, 2, 0});
    b.push_back(0x2C);
    Le16(b, uint32_t(aLeft));
    Le16(b, uint32_t(aTop));
    Le16(b, uint32_t(aWidth));
    Le16(b, uint32_t(aHeight));
    b.push_back(aImageFlags);
    return b;
}

TEST(GifFiles, HandMadeImage) {
    // Row 0: 0 1 2 3, row 1: 1 1 1 1. Clear 4, end 5; code 10 is the
    // string not yet in the table ("1 1").
    TBytes gif = GifHeader(4, 2, 0, 0, 4, 2);
    // After the clear code the first free entry is 6. Codes 1 and 2 add entries 6 and 7, which
    // fills the 3-bit range, so the next code takes 4 bits. Codes 3 and 1 add 8 and 9; code 10
    // then names the entry being built, the previous string plus its own first pixel. The pixels
    // come out as 0 1 2 3, 1, 1 1, 1.
    const TBytes data = LzwData(2, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {1, 4}, {10, 4}, {1, 4}, {5, 4}});
    gif.insert(gif.end(), data.begin(), data.end());
    gif.push_back(0x3B);
    TSpriteOwner sprite{DecodeGif(gif.data(), int32_t(gif.size()), TPoint(4, 2), nullptr)};
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Size(), TPoint(4, 2));
    EXPECT_EQ(sprite->iFlags & (KSpriteFromFile | KSprite16Bit), KSpriteFromFile | KSprite16Bit);
    // 0xF800 marks transparent pixels and goes to index 2, whatever its blue table colour. The
    // table's real red would collide with it and is moved to 0xF801.
    const uint16_t expected[2][4] = {{0xFFFF, 0xF801, 0xF800, 0x0000}, {0xF801, 0xF801, 0xF801, 0xF801}};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(sprite->Pixel16(x, y), expected[y][x]) << x << "," << y;
    }

    // From a file, by its extension, and as 8 bits.
    const std::string path = WriteFile("image.GIF", gif);
    TSpriteOwner loaded{LoadImageFile(Tptr(path.c_str()), TPoint(10, 10), nullptr, 16, nullptr)};
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Pixel16(1, 0), 0xF801);
    TSpriteOwner indexes{LoadGifFile(Tptr(path.c_str()), TPoint(10, 10), nullptr, 8, nullptr)};
    ASSERT_TRUE(indexes);
    EXPECT_EQ(indexes->Pixel8(2, 0), 125);  // transparent: the 8-bit key
    EXPECT_EQ(indexes->Pixel8(3, 0), 215);
    TPoint size;
    // The size query again: null with the size filled in.
    EXPECT_EQ(LoadGifFile(Tptr(path.c_str()), TPoint(10, 10), nullptr, 16, &size), nullptr);
    EXPECT_EQ(size, TPoint(4, 2));
}

TEST(GifFiles, SmallerImageOnAWhiteScreen) {
    // The screen is 4 x 3 and the image 2 x 1 at (1, 1); the sprite takes the screen's size.
    TBytes gif = GifHeader(4, 3, 1, 1, 2, 1);
    const TBytes data = LzwData(2, {{4, 3}, {3, 3}, {3, 3}, {5, 3}});
    gif.insert(gif.end(), data.begin(), data.end());
    TSpriteOwner sprite{DecodeGif(gif.data(), int32_t(gif.size()), TPoint(4, 3), nullptr)};
    ASSERT_TRUE(sprite);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(sprite->Pixel16(x, y), (y == 1 && (x == 1 || x == 2)) ? 0x0000 : 0xFFFF) << x << "," << y;
        }
    }
    // Data that ends early leaves white behind.
    TBytes cut = GifHeader(4, 3, 0, 0, 4, 3);
    const TBytes few = LzwData(2, {{4, 3}, {3, 3}});
    // Leaves out the closing zero sub-block, and the codes have no end code either. One pixel of
    // twelve is decoded, and the rest must keep the white background.
    cut.insert(cut.end(), few.begin(), few.end() - 1);
    TSpriteOwner partial{DecodeGif(cut.data(), int32_t(cut.size()), TPoint(4, 3), nullptr)};
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->Pixel16(0, 0), 0x0000);
    EXPECT_EQ(partial->Pixel16(3, 2), 0xFFFF);
}

TEST(GifFiles, BadFilesAreRefused) {
    const TBytes data = LzwData(2, {{4, 3}, {0, 3}, {5, 3}});
    // Takes the header by value and returns it with valid image data added, so a refusal comes
    // from the header alone.
    auto gif = [&](TBytes aHeader) {
        aHeader.insert(aHeader.end(), data.begin(), data.end());
        return aHeader;
    };
    struct TCase {
        const char* iName;
        TBytes iBytes;
        TPoint iMax;
        int32_t iError;
    };
    TBytes badSignature = gif(GifHeader(4, 2, 0, 0, 4, 2));
    // Byte 3 is the '8' of "GIF89a"; it becomes '9'.
    badSignature[3] = '7' + 2;
    TBytes badCodeSize = GifHeader(4, 2, 0, 0, 4, 2);
    // A minimum code size of 1, followed by a well-formed one-byte sub-block and the terminator.
    badCodeSize.insert(badCodeSize.end(), {1, 1, 0, 0});
    TBytes impossibleCode = GifHeader(4, 2, 0, 0, 4, 2);
    const TBytes jump = LzwData(2, {{4, 3}, {0, 3}, {7, 3}});  // 7 before 6 exists
    impossibleCode.insert(impossibleCode.end(), jump.begin(), jump.end());
    TBytes runaway = GifHeader(4, 2, 0, 0, 4, 2);
    // The descriptor is the last 10 bytes: the separator, four 16-bit fields and the flags.
    runaway.erase(runaway.end() - 10, runaway.end());  // no image descriptor
    runaway.insert(runaway.end(), {0x21, 0x01, 200, 1, 2});  // an extension past the end
    // KErrBadInput stands for files that are sound but not accepted, interlaced or too large;
    // KErrCorrupt for broken ones. The outside image starts at column 1 and is 4 wide on a screen
    // of 4. "Only a header" is 12 bytes, one short of the full 13. Flags 0x87 promise a local
    // table of 256 colours, 768 bytes, of which one is there.
    const TCase cases[] = {
        {"interlaced", gif(GifHeader(4, 2, 0, 0, 4, 2, 0x40)), TPoint(9, 9), KErrBadInput},
        {"larger than allowed", gif(GifHeader(40, 2, 0, 0, 4, 2)), TPoint(39, 9), KErrBadInput},
        {"image outside the screen", gif(GifHeader(4, 2, 1, 0, 4, 2)), TPoint(9, 9), KErrCorrupt},
        {"signature", badSignature, TPoint(9, 9), KErrCorrupt},
        {"code size", badCodeSize, TPoint(9, 9), KErrCorrupt},
        {"impossible code", impossibleCode, TPoint(9, 9), KErrCorrupt},
        {"extension past the end", runaway, TPoint(9, 9), KErrCorrupt},
        {"only a header", TBytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}, TPoint(9, 9), KErrCorrupt},
        {"no image", TBytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, TPoint(9, 9), KErrCorrupt},
        {"local table cut short", TBytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x87, 1},
         TPoint(9, 9), KErrCorrupt},
    };
    for (const TCase& c : cases) {
        int32_t error = 0;
        EXPECT_EQ(DecodeGif(c.iBytes.data(), int32_t(c.iBytes.size()), c.iMax, nullptr, &error), nullptr) << c.iName;
        EXPECT_EQ(error, c.iError) << c.iName;
    }
}

// ---- JPEG

void ExpectNear565(uint16_t aPixel, int32_t aR, int32_t aG, int32_t aB) {
    // The tolerance covers two losses: JPEG's own, and the low bits dropped for RGB565, up to 7 in
    // a five-bit channel.
    EXPECT_NEAR(Red8(aPixel), aR, 12);
    EXPECT_NEAR(Green8(aPixel), aG, 12);
    EXPECT_NEAR(Blue8(aPixel), aB, 12);
}

TEST(JpegFiles, DecodedFromMemoryAndFiles) {
    // The callback gives each pixel's colour as 0xRRGGBB, here 200, 100, 50.
    const TBytes jpeg = MakeJpeg(40, 24, 3, [](int32_t, int32_t) { return 0xC86432u; });
    TSpriteOwner sprite{LoadJpegFile(Tptr(""), jpeg.data(), int32_t(jpeg.size()), TPoint(480, 272), nullptr, 16, nullptr)};
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Size(), TPoint(40, 24));
    EXPECT_EQ(sprite->iFlags & (KSpriteFromFile | KSprite16Bit), KSpriteFromFile | KSprite16Bit);
    ExpectNear565(sprite->Pixel16(0, 0), 200, 100, 50);
    ExpectNear565(sprite->Pixel16(39, 23), 200, 100, 50);

    // Image data in memory is told apart by its signature.
    TSpriteOwner bySignature{DecodeImageData(jpeg.data(), int32_t(jpeg.size()), TPoint(480, 480), nullptr, 16)};
    ASSERT_TRUE(bySignature);
    EXPECT_EQ(bySignature->Size(), TPoint(40, 24));
    const uint8_t unknown[] = {'B', 'M', 0, 0, 0, 0};
    int32_t error = 0;
    EXPECT_EQ(DecodeImageData(unknown, int32_t(sizeof(unknown)), TPoint(480, 480), nullptr, 16, &error), nullptr);
    EXPECT_EQ(error, KErrCorrupt);
    // Two bytes of a good JPEG are too few to be accepted.
    EXPECT_EQ(DecodeImageData(jpeg.data(), 2, TPoint(480, 480), nullptr, 16, &error), nullptr);

    const std::string path = WriteFile("photo.jpg", jpeg);
    TSpriteOwner fromFile{LoadImageFile(Tptr(path.c_str()), TPoint(480, 272), nullptr, 16, nullptr)};
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->Size(), TPoint(40, 24));
    // Where BMP and GIF files over the limit are refused, a JPEG is scaled down: 40 x 24 fits 20 x
    // 12 at one half.
    TSpriteOwner half{LoadImageFile(Tptr(path.c_str()), TPoint(20, 12), nullptr, 8, nullptr)};
    ASSERT_TRUE(half);
    EXPECT_EQ(half->Size(), TPoint(20, 12));
    EXPECT_FALSE(half->Is16Bit());
    EXPECT_EQ(half->Pixel8(5, 5), NearestColourIndex(200, 100, 50));

    // One component becomes RGB.
    const TBytes grey = MakeJpeg(16, 16, 1, [](int32_t, int32_t) { return 0x80u; });
    TSpriteOwner greySprite{LoadJpegFile(Tptr(""), grey.data(), int32_t(grey.size()), TPoint(16, 16), nullptr, 16, nullptr)};
    ASSERT_TRUE(greySprite);
    ExpectNear565(greySprite->Pixel16(8, 8), 128, 128, 128);
}

TEST(JpegFiles, LargePhotosAreScaledDown) {
    const TBytes photo = MakeJpeg(2000, 1500, 3, [](int32_t, int32_t) { return 0x3060A0u; });
    TSpriteOwner sprite{LoadJpegFile(Tptr(""), photo.data(), int32_t(photo.size()), TPoint(480, 272), nullptr, 16, nullptr)};
    ASSERT_TRUE(sprite);
    // One quarter would be 500 x 375, still over 480 x 272. At one eighth 1500 / 8 = 187.5 is
    // rounded up to 188.
    EXPECT_EQ(sprite->Size(), TPoint(250, 188));  // 1/8
    ExpectNear565(sprite->Pixel16(100, 100), 0x30, 0x60, 0xA0);
    TPoint size;
    EXPECT_EQ(LoadJpegFile(Tptr(""), photo.data(), int32_t(photo.size()), TPoint(480, 272), nullptr, 16, &size), nullptr);
    EXPECT_EQ(size, TPoint(2000, 1500));

    // 4,000 x 3,000 in its frame header: refused before any data is decoded.
    TBytes huge = MakeJpeg(16, 16, 1, [](int32_t, int32_t) { return 0u; });
    for (size_t i = 0; i + 8 < huge.size(); ++i) {
        // FF C0 starts the frame header. Two length bytes and one precision byte follow, then the
        // height at i + 5 and the width at i + 7, high byte first. The loop bound keeps i + 8
        // inside the data.
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 3000 >> 8, huge[i + 6] = 3000 & 0xFF, huge[i + 7] = 4000 >> 8, huge[i + 8] = 4000 & 0xFF;
            break;
        }
    }
    int32_t error = 0;
    EXPECT_EQ(LoadJpegFile(Tptr(""), huge.data(), int32_t(huge.size()), TPoint(480, 272), nullptr, 16, nullptr, &error), nullptr);
    EXPECT_EQ(error, KErrBadInput);  // still 500 x 375 at 1/8
}

TEST(JpegFiles, DecodedIntoARectangle) {
    // Left half red, right half blue.
    const TBytes jpeg = MakeJpeg(64, 48, 3, [](int32_t x, int32_t) { return x < 32 ? 0xFF0000u : 0x0000FFu; });
    // The rectangle has the image's own 64 x 48, so nothing is scaled. It is also an output: the
    // call replaces it with the visible part.
    TRect rect(-16, 0, 48, 48);
    TSpriteOwner sprite{DecodeJpegToRect(Tptr(""), jpeg.data(), int32_t(jpeg.size()), 16, rect, TRect(0, 0, 40, 40))};
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Size(), TPoint(40, 40));  // 16 cut on the left, 8 on the right and at the bottom
    EXPECT_EQ(rect, TRect(0, 0, 40, 40));
    // Sprite column 0 is image column 16, so column 4 reads image column 20 (red) and column 28
    // reads 44 (blue). Both lie 12 columns from the colour edge, away from JPEG's blurring.
    ExpectNear565(sprite->Pixel16(4, 20), 255, 0, 0);
    ExpectNear565(sprite->Pixel16(28, 20), 0, 0, 255);

    TRect small(0, 0, 16, 12);
    TSpriteOwner scaled{DecodeJpegToRect(Tptr(""), jpeg.data(), int32_t(jpeg.size()), 16, small, TRect(0, 0, 100, 100))};
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->Size(), TPoint(16, 12));  // 1/4
    // Ends at x = -10, left of the clip area, so no pixel remains to be decoded.
    TRect gone(-100, 0, -10, 12);
    int32_t error = 0;
    EXPECT_EQ(DecodeJpegToRect(Tptr(""), jpeg.data(), int32_t(jpeg.size()), 16, gone, TRect(0, 0, 100, 100), &error), nullptr);
    EXPECT_EQ(error, KErrBadInput);
}

TEST(JpegFiles, BadDataIsRefused) {
    // The varied pattern makes the compressed image data long enough that cutting 200 bytes at the
    // end stays clear of the header.
    const TBytes jpeg = MakeJpeg(96, 96, 3, [](int32_t x, int32_t y) { return uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | uint32_t(x ^ y); });
    int32_t error = 0;
    // Not a JPEG at all.
    const TBytes text(100, 'x');
    EXPECT_EQ(LoadJpegFile(Tptr(""), text.data(), int32_t(text.size()), TPoint(99, 99), nullptr, 16, nullptr, &error), nullptr);
    EXPECT_EQ(error, KErrCorrupt);
    // Cut inside the header.
    EXPECT_EQ(LoadJpegFile(Tptr(""), jpeg.data(), 100, TPoint(99, 99), nullptr, 16, nullptr, &error), nullptr);
    EXPECT_EQ(error, KErrCorrupt);
    // Cut inside the image data: libjpeg finishes with grey and a warning.
    TSpriteOwner cut{LoadJpegFile(Tptr(""), jpeg.data(), int32_t(jpeg.size() - 200), TPoint(99, 99), nullptr, 16, nullptr)};
    EXPECT_TRUE(cut);
    // Damaged bytes anywhere never crash.
    for (size_t at = 0; at < jpeg.size(); at += 37) {
        TBytes damaged = jpeg;
        damaged[at] ^= 0xA5;
        CSprite* sprite = LoadJpegFile(Tptr(""), damaged.data(), int32_t(damaged.size()), TPoint(99, 99), nullptr, 16, nullptr);
        // Either outcome is accepted, a sprite or null, so the result goes to Free unchecked.
        CSprite::Free(sprite);
    }
    // Without a data pointer the loader goes to the path, and a missing file has its own code.
    EXPECT_EQ(LoadJpegFile(Tptr("no_such_photo.jpg"), nullptr, 0, TPoint(99, 99), nullptr, 16, nullptr, &error), nullptr);
    EXPECT_EQ(error, KErrNotFound);
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(LoadJpegFile(Tptr(""), jpeg.data(), int32_t(jpeg.size()), TPoint(99, 99), nullptr, 16, nullptr, &error), nullptr);
        // The data is good, so running out of memory must not be reported as corrupt data.
        EXPECT_EQ(error, KErrNoMemory);
    }
}

} // namespace

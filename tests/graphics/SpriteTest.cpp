// Sprite blocks: headers, allocation limits, filling, and the check of
// run-length data from outside (also as the packs apply it).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/active/Memory.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "tests/graphics/CanvasTestSupport.h"
#include "tests/graphics/PackTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace sprite_test {

namespace {

using canvastest::RunLength;

TEST(Sprite, HeaderForASize) {
    struct TCase {
        int32_t iWidth, iHeight, iPlain, iBits;
        uint8_t iFlags, iWidthByte, iHeightByte;
    };
    const TCase cases[] = {
        {24, 16, 1, 8, 0x00, 3, 2},      {20, 16, 1, 8, 0x02, 20, 16},   {260, 16, 1, 8, 0x10, 0, 0},
        {256, 16, 1, 8, 0x00, 32, 2},    {256, 17, 1, 8, 0x10, 0, 0},    {2048, 8, 1, 8, 0x10, 0, 0},
        {255, 3, 1, 16, 0x0A, 255, 3},   {8, 8, 0, 16, 0x0C, 1, 1},      {0, 0, 1, 8, 0x00, 0, 0},
    };
    for (const TCase& c : cases) {
        uint8_t block[12] = {};
        CSprite* sprite = CSprite::FromBytes(block);
        sprite->Init(TPoint(c.iWidth, c.iHeight), c.iPlain, c.iBits);
        EXPECT_EQ(block[0], 1);
        EXPECT_EQ(block[1], c.iFlags) << c.iWidth << "x" << c.iHeight;
        EXPECT_EQ(block[2], c.iWidthByte);
        EXPECT_EQ(block[3], c.iHeightByte);
        EXPECT_EQ(sprite->Size(), TPoint(c.iWidth, c.iHeight));
        EXPECT_EQ(sprite->HeaderSize(), (c.iFlags & 0x10) ? 12 : 4);
        EXPECT_EQ(sprite->DataSize(), sprite->HeaderSize() + c.iWidth * c.iHeight * c.iBits / 8);
    }
}

TEST(Sprite, NewRefusesSidesFrom2048AndFailedAllocations) {
    EXPECT_EQ(CSprite::New(TPoint(2048, 1), 1, 8), nullptr);
    EXPECT_EQ(CSprite::New(TPoint(1, 2048), 1, 16), nullptr);
    EXPECT_EQ(CSprite::New(TPoint(-1, 4), 1, 8), nullptr);
    EXPECT_EQ(CSprite::New(TPoint(4, 4), 1, 24), nullptr);
    {
        test::ScopedAllocFailure failure(1);
        EXPECT_EQ(CSprite::New(TPoint(4, 4), 1, 8), nullptr);
    }
    CSprite* wide = CSprite::New(TPoint(2047, 1), 1, 16);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Width(), 2047);
    EXPECT_EQ(wide->iFlags, KSpriteLarge | KSprite16Bit);
    CSprite::Free(wide);

    CSprite* sprite = CSprite::New(TPoint(3, 2), 1, 16);
    ASSERT_TRUE(sprite);
    sprite->Fill(122);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(sprite->Pixel16(i % 3, i / 3), 0xFCC0);
    CSprite::Free(sprite);
    sprite = CSprite::New(TPoint(3, 2), 0, 8);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->iFlags, KSpriteExactSize | KSpriteFromFile);
    sprite->Fill(77);
    EXPECT_EQ(sprite->Pixel8(2, 1), 77);
    CSprite::Free(sprite);
}

// Run-length data checked against the bytes it has: the runs must stay in
// the data and in the box.
TEST(Sprite, CheckOfRunLengthData) {
    struct TCase {
        const char* iName;
        bool i16Bit;
        std::vector<uint8_t> iData;  // box and runs
        int32_t iResult;
    };
    const TCase cases[] = {
        // 8-bit, box 3 x 2 at (1, 0) in a 5 x 2 sprite
        {"rows", false, {3, 2, 1, 0, 3, 1, 2, 3, 0, 1, 4, 0x81, 1, 5, 0}, 0},
        {"row end missing", false, {3, 2, 1, 0, 3, 1, 2, 3, 0, 1, 4, 0x81, 1, 5}, KErrGeneral},
        {"run past the box", false, {3, 2, 1, 0, 4, 1, 2, 3, 4, 0, 0, 0}, KErrGeneral},
        {"skip past the box", false, {3, 2, 1, 0, 1, 1, 0x83, 1, 2, 0, 0, 0}, KErrGeneral},
        {"count past the data", false, {3, 2, 1, 0, 200, 1, 2}, KErrGeneral},
        {"empty box", false, {0, 0, 5, 2}, 0},
        {"box outside", false, {3, 2, 3, 0, 0, 0, 0, 0}, KErrGeneral},
        // 16-bit, box 4 x 2: two literals, five repeats across the row end, one blend
        {"ops", true, {4, 2, 0, 0, 0x02, 1, 0, 2, 0, 0x85, 3, 0, 0xC0, 4, 0}, 0},
        {"skip to the end", true, {4, 2, 0, 0, 0x48}, 0},
        {"repeat past the box", true, {4, 2, 0, 0, 0x89, 3, 0}, KErrGeneral},
        {"literal data missing", true, {4, 2, 0, 0, 0x08, 1, 0, 2, 0}, KErrGeneral},
        {"runs missing", true, {4, 2, 0, 0, 0x43}, KErrGeneral},
    };
    for (const TCase& c : cases) {
        const canvastest::TSpriteBlock sprite = RunLength(c.i16Bit, 5, 2, c.iData);
        EXPECT_EQ(CSprite::Check(sprite.iBytes.data(), int32_t(sprite.iBytes.size())), c.iResult) << c.iName;
        // The header alone does not look at the runs.
        if (c.iResult == 0) {
            EXPECT_EQ(CSprite::CheckHeader(sprite.iBytes.data(), int32_t(sprite.iBytes.size())), 0);
        }
    }
    // Plain pixels must fit the span; the kind must be a sprite.
    const canvastest::TSpriteBlock plain = canvastest::Plain8(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(CSprite::Check(plain.iBytes.data(), 10), 0);
    EXPECT_EQ(CSprite::Check(plain.iBytes.data(), 9), KErrGeneral);
    std::vector<uint8_t> raw = plain.iBytes;
    raw[0] = 0;
    EXPECT_EQ(CSprite::Check(raw.data(), 10), KErrGeneral);
}

TEST(Sprite, PacksRefuseGroupsWithBadRuns) {
    packwriter::TPackBuilder builder;
    builder.AddGroup();
    builder.AddSprite(KSpriteRunLength | KSpriteExactSize, 5, 2, {3, 2, 1, 0, 3, 1, 2, 3, 0, 1, 4, 0x81, 1, 5, 0});
    builder.AddGroup();
    builder.AddSprite(KSpriteRunLength | KSpriteExactSize, 5, 2, {3, 2, 1, 0, 250, 1, 2, 3});
    const std::string path = packtest::WritePack(builder.Build());
    std::unique_ptr<CResourceHandler> pack(packtest::Open(path));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->LoadGroup(0), 0);
    EXPECT_EQ(pack->LoadGroup(1), KErrGeneral);
}

} // namespace

}  // namespace sprite_test

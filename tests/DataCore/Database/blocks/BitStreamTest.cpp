/*
 * Checks the bit reader on a fixed buffer with values worked out by hand, then uses that reader to
 * check the bit writer. Bits count from the lowest bit of each little-endian 32-bit word, so a
 * field that crosses into the next word takes its low part from the earlier one. A reader carries
 * its position from call to call, and the tests check it together with the overrun mark.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DataCore/Database/blocks/BitStream.h"
#include "tools/mapwriter/BitBuffer.h"

namespace {

// Words 0x89ABCDEF, 0x01234567 and 0xFFFF0000, little-endian.
const uint8_t KData[] = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0x00, 0x00, 0xFF, 0xFF};

TEST(BitReader, FieldsTakeTheirBitsLowestFirst) {
    struct TCase {
        uint32_t iStart;
        int32_t iWidth;
        uint32_t iValue;
    };
    // For {30, 5}, the top two bits of the first word give 2 and the low three of the second give
    // 7, so the value is 2 | 7 << 2 = 30. The {80, 16} field ends exactly at bit 96, the end of
    // the data, which is not an overrun.
    const TCase cases[] = {
        {0, 32, 0x89ABCDEF},            // a whole word at a boundary comes back unchanged
        {32, 32, 0x01234567},
        {0, 4, 0xF},
        {4, 8, 0xDE},
        {30, 5, (0x89ABCDEFu >> 30) | ((0x01234567u & 0x7) << 2)},  // straddles two words
        {16, 32, 0x456789AB},
        {63, 1, 0},
        {80, 16, 0xFFFF},
        {70, 0, 0},
    };
    for (const TCase& c : cases) {
        TBitReader reader(KData, sizeof KData, c.iStart);
        EXPECT_EQ(ReadBits(reader, c.iWidth), c.iValue) << "start " << c.iStart << " width " << c.iWidth;
        EXPECT_EQ(reader.iBitPos, c.iStart + uint32_t(c.iWidth));
        EXPECT_FALSE(reader.Overrun());
    }
}

TEST(BitReader, ReadsPastTheDataGiveZerosAndMarkTheOverrun) {
    // Three bytes only: the word that would hold bit 24 is never read whole.
    TBitReader reader(KData, 3, 16);
    EXPECT_EQ(ReadBits(reader, 8), 0xABu);
    EXPECT_FALSE(reader.Overrun());
    EXPECT_EQ(ReadBits(reader, 8), 0u);
    EXPECT_TRUE(reader.Overrun());

    // The low four bits are the top of the first word (8), the high four come from the fifth byte,
    // 0x67 (7).
    TBitReader straddle(KData, 5, 28);  // bits 28..35 of which 28..39 exist
    EXPECT_EQ(ReadBits(straddle, 8), 0x78u);
    EXPECT_FALSE(straddle.Overrun());

    TBitReader wide(KData, sizeof KData);
    EXPECT_EQ(ReadBits(wide, 33), 0u);  // no field is wider than a word
    EXPECT_TRUE(wide.Overrun());
    EXPECT_EQ(wide.iBitPos, 0u);
}

TEST(BitReader, PackedWidthsReadFieldsInOrder) {
    const int32_t widths[5] = {4, 0, 8, 32, 70};
    const uint32_t packed = PackBitWidths(5, widths);
    // Each width takes six bits, so 70 is cut to 6. It is not used, because only four fields are
    // read below and the fifth value keeps its 9.
    EXPECT_EQ(packed, 4u | 0u << 6 | 8u << 12 | 32u << 18 | (70u & 63) << 24);
    TBitReader reader(KData, sizeof KData);
    uint32_t values[5] = {9, 9, 9, 9, 9};
    ReadBitFields(4, reader, values, packed);
    EXPECT_EQ(values[0], 0xFu);
    EXPECT_EQ(values[1], 0u);  // width 0: absent, nothing read
    EXPECT_EQ(values[2], 0xDEu);
    EXPECT_EQ(values[3], 0x56789ABCu);
    EXPECT_EQ(values[4], 9u);
    EXPECT_EQ(reader.iBitPos, 44u);
}

TEST(BitWriter, WritesWhatTheReaderReadsBack) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::pair<uint32_t, int32_t>> fields;
        uint32_t bits = 0;
        while (bits < 3000) {
            int32_t width = int32_t(rng() % 33);
            // Shifting a 32-bit value by 32 is undefined, so the full width is handled apart, here
            // and in the mask below.
            uint32_t value = width == 32 ? uint32_t(rng()) : uint32_t(rng()) & ((1u << width) - 1);
            fields.emplace_back(value, width);
            bits += uint32_t(width);
        }
        std::vector<uint8_t> buffer(bits / 8 + 1, 0xA5);  // stale bytes are overwritten bit by bit
        TBitWriter writer;
        writer.Init(buffer.data(), int32_t(buffer.size()));
        mapwriter::TBitBuffer growable;
        for (auto [value, width] : fields) {
            writer.WriteBits(value | (width < 32 ? ~0u << width : 0), width);  // bits above the count are ignored
            growable.Write(value, width);
        }
        ASSERT_EQ(writer.BitPosition(), bits);
        ASSERT_FALSE(writer.iOverflow);
        TBitReader reader(buffer.data(), uint32_t(buffer.size()));
        TBitReader again(growable.Bytes().data(), uint32_t(growable.Bytes().size()));
        for (auto [value, width] : fields) {
            ASSERT_EQ(ReadBits(reader, width), value);
            ASSERT_EQ(ReadBits(again, width), value);
        }
    }
}

TEST(BitWriter, StopsAtTheEndOfItsBuffer) {
    uint8_t buffer[3] = {0, 0, 0xEE};
    TBitWriter writer;
    writer.Init(buffer, 2);
    // Only 16 of the 20 bits fit. The third byte lies outside the given size and must keep its
    // 0xEE.
    writer.WriteBits(0xFFFFF, 20);
    EXPECT_TRUE(writer.iOverflow);
    EXPECT_EQ(writer.BitPosition(), 16u);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xFF);
    EXPECT_EQ(buffer[2], 0xEE);
}

} // namespace

#include <gtest/gtest.h>

#include "foundation/text/Hash.h"
#include "foundation/text/Tdes.h"

namespace {

TEST(Hash, Lookup3Vectors) {
    const char* text = "Four score and seven years ago";
    EXPECT_EQ(HashBytes32("", 0, 0), 0xDEADBEEFu);
    EXPECT_EQ(HashBytes32("", 0, 0xDEADBEEF), 0xBD5B7DDEu);
    EXPECT_EQ(HashBytes32(text, 30, 0), 0x17770551u);
    EXPECT_EQ(HashBytes32(text, 30, 1), 0xCD628161u);
}

TEST(Hash, EveryByteAndTheLengthCount) {
    // Lengths around the block sizes (12 and 24 bytes): changing any byte,
    // or the length, changes the hash.
    uint8_t data[64];
    for (int i = 0; i < 64; ++i) data[i] = uint8_t(i * 37 + 1);
    for (int32_t len : {1, 11, 12, 13, 23, 24, 25, 48, 49}) {
        uint32_t h32 = HashBytes32(data, len, 7);
        uint64_t h64 = HashBytes64(data, len, 7);
        EXPECT_NE(HashBytes32(data, len - 1, 7), h32) << len;
        EXPECT_NE(HashBytes64(data, len - 1, 7), h64) << len;
        for (int32_t i = 0; i < len; ++i) {
            data[i] ^= 0x40;
            EXPECT_NE(HashBytes32(data, len, 7), h32) << len << " " << i;
            EXPECT_NE(HashBytes64(data, len, 7), h64) << len << " " << i;
            data[i] ^= 0x40;
        }
    }
    EXPECT_NE(HashBytes64(data, 8, 1), HashBytes64(data, 8, 2));
}

TEST(Hash, TextsHashTheirStoredBytes) {
    Tbuf<16> empty;
    EXPECT_EQ(Hash32(empty), 0xDEADBEEFu + 0x734AD26Bu);
    EXPECT_EQ(Hash64(empty), HashBytes64(nullptr, 0, 0x734AD26B93F2DE01ull));

    Tbuf<16> narrow("AB");
    Tbuf<16> wide("AB");
    wide.ToWide();
    EXPECT_EQ(Hash32(narrow), HashBytes32("AB", 2, KTextHashSeed32));
    EXPECT_EQ(Hash64(narrow), HashBytes64("AB", 2, KTextHashSeed64));
    EXPECT_EQ(Hash32(wide), HashBytes32(">>A!B!", 6, KTextHashSeed32));
    EXPECT_NE(Hash32(narrow), Hash32(wide));
    EXPECT_NE(Hash64(narrow), Hash64(wide));
}

} // namespace

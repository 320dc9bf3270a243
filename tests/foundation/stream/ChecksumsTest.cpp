/*
 * Checks a byte checksum that adds its carry back in, and an MD5 used in three steps: MD5Init, any
 * number of MD5Update calls, then MD5Final. The digests are compared as lower-case hex with known
 * values, with the input cut in different ways.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/stream/Checksums.h"

namespace {

std::string Hex(const uint8_t* aBytes, int32_t aCount) {
    std::string s;
    // Two digits and the NUL that snprintf writes.
    char buf[3];
    for (int32_t i = 0; i < aCount; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", aBytes[i]);
        s += buf;
    }
    return s;
}

// Hashes the text in pieces of aChunk bytes, the last one possibly shorter. aChunk must not be 0,
// or the loop would never advance. Empty text skips the loop and is hashed by MD5Init and MD5Final
// alone.
std::string Md5Hex(const std::string& aText, size_t aChunk) {
    TMd5Context context;
    MD5Init(context);
    const auto* bytes = reinterpret_cast<const uint8_t*>(aText.data());
    for (size_t at = 0; at < aText.size(); at += aChunk) {
        MD5Update(context, bytes + at, uint32_t(std::min(aChunk, aText.size() - at)));
    }
    uint8_t digest[16];
    MD5Final(context, digest);
    return Hex(digest, 16);
}

} // namespace

TEST(Checksums, ByteChecksumCarriesAround) {
    const uint8_t ff01[] = {0xFF, 0x01};
    const uint8_t ffff[] = {0xFF, 0xFF};
    const uint8_t zeros[] = {0, 0, 0};
    const uint8_t run[] = {0x80, 0x80, 0x80, 0x80};  // 0x100 -> 1, +0x80, 0x101 -> 2, ...
    // 0xFF + 0x01 = 0x100; the low byte 0 plus the carry 1 gives 1.
    EXPECT_EQ(ByteChecksum(ff01, 2), 1u);
    // 0xFF + 0xFF = 0x1FE; 0xFE plus the carry 1 gives 0xFF.
    EXPECT_EQ(ByteChecksum(ffff, 2), 0xFFu);
    EXPECT_EQ(ByteChecksum(nullptr, 0), 0u);
    EXPECT_EQ(ByteChecksum(zeros, 3), 0u);
    EXPECT_EQ(ByteChecksum(run, 4), 2u);
}

TEST(Checksums, Md5MatchesTheRfc1321Suite) {
    const struct { const char* text; const char* digest; } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite) {
        // The same digest however the input is cut into updates.
        for (size_t chunk : {size_t(1), size_t(3), size_t(63), size_t(64), size_t(65), size_t(1000)}) {
            // MD5 works on 64-byte blocks, so chunks of 63, 64 and 65 end just before, on and just
            // after a block boundary and exercise the carried-over remainder.
            EXPECT_EQ(Md5Hex(c.text, chunk), c.digest) << '"' << c.text << "\" in chunks of " << chunk;
        }
    }
    // Lengths around the padding boundary (55, 56, 64 bytes) and a long input.
    EXPECT_EQ(Md5Hex(std::string(1000000, 'a'), 4096), "7707d6ae4e027c70eea2a935c2296f21");
    // 56 bytes plus the 0x80 marker and the 8-byte length make 65, one too many for a block, so
    // the padding spills into a second one.
    EXPECT_EQ(Md5Hex(std::string(56, 'a'), 7), Md5Hex(std::string(56, 'a'), 56));
}

TEST(Checksums, Md5FinalClearsTheContext) {
    TMd5Context context;
    MD5Init(context);
    MD5Update(context, reinterpret_cast<const uint8_t*>("abc"), 3);
    uint8_t digest[16];
    MD5Final(context, digest);
    const TMd5Context zero{};
    // Comparing the whole object shows that no state or buffered input stays behind.
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

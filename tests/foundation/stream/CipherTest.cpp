/*
 * Tests the Blowfish functions directly and then the dispatcher that picks a cipher by method
 * number. All of them work in place on the caller's buffer. The Blowfish functions return the
 * number of bytes processed, or 0 when they refuse; the dispatcher returns 0 for refusal and
 * otherwise 1, except that decoding with method 4 passes on the byte count. Many refusal cases
 * also check that the buffer was left as it was. For methods that decode but do not encode, the
 * tests build the encoded data themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/stream/Blowfish.h"
#include "foundation/stream/Cipher.h"
#include "tests/support/Harness.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Reads two digits per byte and drops an odd last digit. Testing aHex[i] first keeps aHex[i + 1]
// from reading past the NUL.
TBytes FromHex(const char* aHex) {
    TBytes out;
    for (size_t i = 0; aHex[i] && aHex[i + 1]; i += 2) out.push_back(uint8_t(std::stoi(std::string(aHex + i, 2), nullptr, 16)));
    return out;
}

// Leaves out the terminating NUL, so "key" gives 3 bytes.
TBytes FromText(const char* aText) { return TBytes(aText, aText + std::strlen(aText)); }

} // namespace

TEST(Blowfish, SwappedFormIsStandardBlockMode) {
    // Published test vectors (big-endian words, ECB).
    const struct { const char* key; const char* plain; const char* cipher; } vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    };
    for (const auto& v : vectors) {
        const TBytes key = FromHex(v.key);
        TBytes data = FromHex(v.plain);
        // The swapped form reverses the bytes of each 4-byte word before and after enciphering,
        // which makes its output match these big-endian vectors.
        EXPECT_EQ(BlowfishEncryptSwapped(data.data(), 8, key.data(), 8), 8);
        EXPECT_EQ(data, FromHex(v.cipher)) << v.key;
        EXPECT_EQ(BlowfishDecryptSwapped(data.data(), 8, key.data(), 8), 8);
        EXPECT_EQ(data, FromHex(v.plain)) << v.key;
    }
    // Longer keys, and 16 bytes in one call (two blocks).
    const TBytes alphabet = FromText("abcdefghijklmnopqrstuvwxyz");
    TBytes text = FromText("BLOWFISHBLOWFISH");
    EXPECT_EQ(BlowfishEncryptSwapped(text.data(), 16, alphabet.data(), int32_t(alphabet.size())), 16);
    // Both halves are equal because equal plain blocks encipher alike; nothing links one block to
    // the next.
    EXPECT_EQ(text, FromHex("324ED0FEF413A203324ED0FEF413A203"));
    const TBytes galt = FromText("Who is John Galt?");
    TBytes block = FromHex("FEDCBA9876543210");
    BlowfishEncryptSwapped(block.data(), 8, galt.data(), int32_t(galt.size()));
    EXPECT_EQ(block, FromHex("CC91732B8022F684"));
}

TEST(Blowfish, PlainFormUsesLittleEndianWords) {
    const TBytes key = FromHex("0123456789ABCDEF");
    // The standard vector with every word's bytes reversed.
    TBytes data = FromHex("11111111111111111111111111111111");
    EXPECT_EQ(BlowfishEncrypt(data.data(), 16, key.data(), 8), 16);
    // The vector's result 61F9C380 2281B096 becomes 80C3F961 96B08122 once each word is reversed.
    // The plain text of equal bytes reads the same either way.
    EXPECT_EQ(data, FromHex("80C3F96196B08122" "80C3F96196B08122"));
    EXPECT_EQ(BlowfishDecrypt(data.data(), 16, key.data(), 8), 16);
    EXPECT_EQ(data, FromHex("11111111111111111111111111111111"));
}

TEST(Blowfish, LengthsAndRoom) {
    const TBytes key = FromText("secret");
    // Not a multiple of 8: zero-filled up to the block inside the caller's room.
    TBytes data = FromText("abcdefghijkl");
    // Marks the spare bytes with a non-zero value, so that the zero fill shows.
    data.resize(16, 0xEE);
    // The last argument is the room in the buffer: 12 bytes round up to 16, which just fits.
    EXPECT_EQ(BlowfishEncrypt(data.data(), 12, key.data(), 6, 16), 16);
    EXPECT_EQ(BlowfishDecrypt(data.data(), 16, key.data(), 6), 16);
    // The four zeros stay after decoding. The original length is not stored, so a caller that
    // needs it has to keep it.
    EXPECT_EQ(data, FromHex("6162636465666768696A6B6C00000000"));
    // Without room for the whole block nothing is written.
    TBytes tight = FromText("abcdefghijkl");
    EXPECT_EQ(BlowfishEncrypt(tight.data(), 12, key.data(), 6), 0);
    // 12 bytes need a room of 16, so 15 is refused.
    EXPECT_EQ(BlowfishEncryptSwapped(tight.data(), 12, key.data(), 6, 15), 0);
    EXPECT_EQ(tight, FromText("abcdefghijkl"));
    // Decoding refuses lengths that are not multiples of 8.
    EXPECT_EQ(BlowfishDecryptSwapped(tight.data(), 12, key.data(), 6), 0);
    EXPECT_EQ(BlowfishDecrypt(tight.data(), 12, key.data(), 6), 0);
    EXPECT_EQ(tight, FromText("abcdefghijkl"));
    // No key, no data, no length.
    EXPECT_EQ(BlowfishDecrypt(tight.data(), 8, nullptr, 6), 0);
    EXPECT_EQ(BlowfishDecrypt(tight.data(), 8, key.data(), 0), 0);
    EXPECT_EQ(BlowfishDecrypt(nullptr, 8, key.data(), 6), 0);
    EXPECT_EQ(BlowfishEncryptSwapped(tight.data(), 0, key.data(), 6), 0);
    EXPECT_EQ(tight, FromText("abcdefghijkl"));
}

TEST(Blowfish, SwappedOddLengthFollowsTheExactSteps) {
    // 12 bytes: words 0-2 reversed, zero fill of bytes 12-15, two blocks
    // enciphered, words 0-2 reversed back; word 3 stays in cipher order.
    const TBytes key = FromText("k");
    TBytes odd = FromText("abcdefghijkl");
    odd.resize(16, 0xEE);
    EXPECT_EQ(BlowfishEncryptSwapped(odd.data(), 12, key.data(), 1, 16), 16);
    TBytes manual = FromText("abcdefghijkl");
    manual.resize(16, 0);
    // 12 bytes make three words; the fourth is padding and is not reversed.
    for (int w = 0; w < 3; ++w) std::swap(manual[4 * w], manual[4 * w + 3]), std::swap(manual[4 * w + 1], manual[4 * w + 2]);
    BlowfishEncrypt(manual.data(), 16, key.data(), 1);
    for (int w = 0; w < 3; ++w) std::swap(manual[4 * w], manual[4 * w + 3]), std::swap(manual[4 * w + 1], manual[4 * w + 2]);
    // Word 3 is where the odd length shows: a 16-byte call would reverse that word as well.
    EXPECT_EQ(odd, manual);
}

TEST(Blowfish, ChainingDecryption) {
    const TBytes key = FromText("chain key");
    const TBytes plain = FromText("twenty-four bytes of txt");
    // Chained encryption made block by block: C[i] = E(P[i] ^ C[i-1]).
    TBytes cipher = plain;
    // Runs front to back because each block is combined with the previous one after that has been
    // enciphered. The first block has no predecessor and is enciphered as it is, which amounts to
    // a zero starting vector.
    for (size_t at = 0; at < cipher.size(); at += 8) {
        if (at) for (int k = 0; k < 8; ++k) cipher[at + k] ^= cipher[at - 8 + k];
        BlowfishEncrypt(cipher.data() + at, 8, key.data(), int32_t(key.size()));
    }
    TBytes data = cipher;
    EXPECT_EQ(BlowfishCbcDecrypt(data.data(), 24, key.data(), int32_t(key.size()), true), 24);
    EXPECT_EQ(data, plain);
    // Without chaining it is plain block decryption.
    data = cipher;
    // Both copies start from the cipher text again, since decryption overwrites its buffer. The
    // first block comes out the same with or without chaining; the later ones show the difference.
    TBytes ecb = cipher;
    BlowfishCbcDecrypt(data.data(), 24, key.data(), int32_t(key.size()), false);
    BlowfishDecrypt(ecb.data(), 24, key.data(), int32_t(key.size()));
    EXPECT_EQ(data, ecb);
}

TEST(Blowfish, ScheduleMemoryFailureChangesNothing) {
    const TBytes key = FromText("key");
    // Makes the first and then the second allocation fail. Either way the call has to return 0
    // with the data unchanged, so a partly set up key schedule must never be used on the buffer.
    for (int32_t nth = 1; nth <= 2; ++nth) {
        TBytes data = FromText("12345678");
        {
            // The inner scope ends the injected failure before the next call sets up its own.
            test::ScopedAllocFailure fail(nth);
            EXPECT_EQ(BlowfishEncryptSwapped(data.data(), 8, key.data(), 3), 0);
        }
        {
            test::ScopedAllocFailure fail(nth);
            EXPECT_EQ(BlowfishDecryptSwapped(data.data(), 8, key.data(), 3), 0);
        }
        EXPECT_EQ(data, FromText("12345678"));
    }
}

TEST(Cipher, MethodDispatch) {
    const TBytes key = FromText("key");
    TBytes data = FromText("some data here!!");
    const TBytes original = data;
    // Methods 2, 3 and 5 are refused for encoding, although the tests below decode with them.
    for (int32_t method : {2, 3, 5, 8, 0, -1}) {
        EXPECT_EQ(CipherEncode(method, key.data(), 3, data.data(), int32_t(data.size())), 0) << method;
        EXPECT_EQ(data, original) << method;
    }
    EXPECT_EQ(CipherDecode(8, key.data(), 3, data.data(), int32_t(data.size())), 0);
    EXPECT_EQ(CipherDecode(0, key.data(), 3, data.data(), int32_t(data.size())), 0);
    EXPECT_EQ(data, original);
    // Method 1 reports success in both directions and leaves the bytes alone.
    EXPECT_EQ(CipherEncode(1, key.data(), 3, data.data(), int32_t(data.size())), 1);
    EXPECT_EQ(CipherDecode(1, key.data(), 3, data.data(), int32_t(data.size())), 1);
    EXPECT_EQ(data, original);
    // Method 3 always reports success, even for a length it cannot decode.
    EXPECT_EQ(CipherDecode(3, key.data(), 3, data.data(), 5), 1);
    // 5 is not a multiple of 8, so nothing was decoded. The result 1 of method 3 therefore does
    // not prove that the data changed.
    EXPECT_EQ(data, original);
}

TEST(Cipher, BlowfishMethodRoundTrip) {
    const TBytes key = FromText("session key");
    TBytes data = FromText("request body of 32 bytes, padded");
    const TBytes original = data;
    EXPECT_EQ(CipherEncode(4, key.data(), int32_t(key.size()), data.data(), 32), 1);
    EXPECT_NE(data, original);
    // Gives the byte count, not 1, so a caller should test for non-zero.
    EXPECT_EQ(CipherDecode(4, key.data(), int32_t(key.size()), data.data(), 32), 32);
    EXPECT_EQ(data, original);
    // 30 is not a multiple of 8.
    EXPECT_EQ(CipherDecode(4, key.data(), int32_t(key.size()), data.data(), 30), 0);
}

TEST(Cipher, XorChains) {
    const TBytes key = FromText("chain");
    const TBytes plain = FromText("a text written elsewhere");
    // Data written outside the system: a forward chain (method 2 adds the
    // offset to the first byte before chaining).
    auto forward = [&](TBytes aData) {
        // Byte 0 is left alone, and every later byte is combined with its key byte and the encoded
        // byte before it: byte 1 becomes p1 ^ key[1] ^ p0. The key index wraps, so with five key
        // bytes key[0] is first used at i = 5. The data is taken by value, so the caller's copy
        // stays plain.
        for (size_t i = 1; i < aData.size(); ++i) aData[i] ^= key[i % key.size()] ^ aData[i - 1];
        return aData;
    };
    TBytes five = forward(plain);
    EXPECT_EQ(CipherDecode(5, key.data(), int32_t(key.size()), five.data(), int32_t(five.size())), 1);
    EXPECT_EQ(five, plain);
    TBytes shifted = plain;
    // The cast wraps the sum to a byte. As the shifted byte then feeds the chain, a decoder has to
    // undo the chain using the shifted value and remove the offset from byte 0 separately.
    shifted[0] = uint8_t(shifted[0] + KCipherMethod2Offset);
    TBytes two = forward(shifted);
    EXPECT_EQ(CipherDecode(2, key.data(), int32_t(key.size()), two.data(), int32_t(two.size())), 1);
    EXPECT_EQ(two, plain);
    // An empty buffer is left alone; a missing key is refused.
    EXPECT_EQ(CipherDecode(5, key.data(), 5, nullptr, 0), 1);
    // A key length of 0 has to be caught first, as the key index is taken modulo that length.
    EXPECT_EQ(CipherDecode(5, nullptr, 0, five.data(), int32_t(five.size())), 0);
    EXPECT_EQ(five, plain);
}

TEST(Cipher, SaltedChainRoundTripAndDiffersByMillisecond) {
    // Time stands still unless advanced, so the two encodings below differ by exactly 1 ms.
    test::ScopedVirtualClock clock(5000);
    const TBytes key = FromText("salt key");
    // The four dots hold the place of the salt.
    TBytes message = FromText("....payload after four salt bytes");
    TBytes first = message;
    EXPECT_EQ(CipherEncode(7, key.data(), int32_t(key.size()), first.data(), int32_t(first.size())), 1);
    clock->Advance(1);
    TBytes second = message;
    EXPECT_EQ(CipherEncode(7, key.data(), int32_t(key.size()), second.data(), int32_t(second.size())), 1);
    EXPECT_NE(first, second);
    for (TBytes* encoded : {&first, &second}) {
        EXPECT_EQ(CipherDecode(7, key.data(), int32_t(key.size()), encoded->data(), int32_t(encoded->size())), 1);
        // Compares from byte 4 on, since the first four belong to the salt and are not expected
        // back.
        EXPECT_TRUE(std::equal(encoded->begin() + 4, encoded->end(), message.begin() + 4));
    }
    // The salt needs four bytes: a shorter buffer is refused, not overrun.
    uint8_t tiny[3] = {1, 2, 3};
    EXPECT_EQ(CipherEncode(7, key.data(), int32_t(key.size()), tiny, 3), 0);
    EXPECT_EQ(tiny[0], 1);
}

TEST(Cipher, SubstitutionRoundTripsForEveryKeyByte) {
    const char* text = "Settings text: ~all 95 printable! {chars} ok?";
    const int32_t n = int32_t(std::strlen(text)) + 1;  // the last byte carries the start symbol
    for (int32_t k = 0; k < 256; ++k) {
        // Tries every value of the first key byte, including those beyond the 95 printable
        // characters. The second byte runs the opposite way, so with length 2 the key bytes always
        // differ.
        const uint8_t key[2] = {uint8_t(k), uint8_t(255 - k)};
        for (int32_t keyLength : {1, 2}) {
            std::vector<uint8_t> data(text, text + n);
            ASSERT_EQ(CipherEncode(6, key, keyLength, data.data(), n), 1) << k;
            // 32 to 126 are the 95 printable ASCII characters, so the encoded data can be kept as
            // text.
            for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(data[i] >= 32 && data[i] < 127) << k;
            ASSERT_EQ(CipherDecode(6, key, keyLength, data.data(), n), 1) << k;
            // Needs decoding to turn the last byte, which held the start symbol, back into the
            // NUL.
            ASSERT_STREQ(reinterpret_cast<const char*>(data.data()), text) << k;
        }
    }
    // A character outside the alphabet is refused.
    const uint8_t key[] = {7};
    // A newline is 10, below the alphabet's first character 32.
    uint8_t bad[] = {'a', '\n', 'b', 0};
    EXPECT_EQ(CipherEncode(6, key, 1, bad, 4), 0);
    // The invalid byte is the last one, where the start symbol belongs.
    uint8_t badCode[] = {'a', 'b', 0x01};
    EXPECT_EQ(CipherDecode(6, key, 1, badCode, 3), 0);
    // With no bytes there is no place for the start symbol, so empty input is refused here,
    // whereas method 5 accepts it.
    EXPECT_EQ(CipherEncode(6, key, 1, bad, 0), 0);
}

/*
 * Scrambles and unscrambles a buffer in place by one of several numbered methods. CipherEncode and
 * CipherDecode check the arguments, then hand the buffer to an XOR chain, an alphabet substitution
 * or the Blowfish routines. The chain and the substitution feed each result into the next
 * position, so the direction of each loop matters. A failure during substitution leaves the buffer
 * partly changed.
 */
#include "foundation/stream/Cipher.h"

#include "foundation/active/Active.h"
#include "foundation/stream/Blowfish.h"
#include "foundation/time/Random.h"

namespace {

// The substitution alphabet: the 95 printable characters in the scheme's order.
constexpr char KAlphabet[] =
    "G)AVSjpu'cN2-~q4r![^\\]Z:1=s0+wTal\"EXi;#fnF5Cy|M}eg93KtWmxU/Hb<zvk,L78?@ Y{.>oBd`Q_O(%I$6PD&RJh*";
constexpr int32_t KAlphabetSize = 95;
static_assert(sizeof KAlphabet == KAlphabetSize + 1);

// Reverse of KAlphabet: byte value to position 0 to 94, or -1 for a byte outside the alphabet.
struct TAlphabetIndex {
    int8_t iIndex[256];
    constexpr TAlphabetIndex() : iIndex() {
        for (int i = 0; i < 256; ++i) iIndex[i] = -1;
        for (int i = 0; i < KAlphabetSize; ++i) iIndex[uint8_t(KAlphabet[i])] = int8_t(i);
    }
};
constexpr TAlphabetIndex KIndex;

// The chains and the substitution take an index modulo aKeyLength, so a zero length would divide
// by zero.
bool HasKey(const uint8_t* aKey, int32_t aKeyLength) { return aKey && aKeyLength > 0; }


// Runs upwards so that aData[i - 1] is already enciphered. Byte 0 stays as it is. With key 1, 2, 3
// the bytes 10 20 30 (hex) become 10 32 01.
void ForwardChain(const uint8_t* aKey, int32_t aKeyLength, uint8_t* aData, int32_t aLength) {
    for (int32_t i = 1; i < aLength; ++i) aData[i] ^= aKey[i % aKeyLength] ^ aData[i - 1];
}

// Runs downwards so that aData[i - 1] is still enciphered when it is used; going upwards would XOR
// with restored bytes and lose the data.
void BackwardChain(const uint8_t* aKey, int32_t aKeyLength, uint8_t* aData, int32_t aLength) {
    for (int32_t i = aLength - 1; i >= 1; --i) aData[i] ^= aKey[i % aKeyLength] ^ aData[i - 1];
}

// Works from the end to the start and overwrites the last byte with the random start symbol, so
// the caller must leave that byte free. Each output position picks the key byte for the next
// character: position 90 with key byte 10 gives 100 % 95 = 5.
int32_t Substitute(const uint8_t* aKey, int32_t aKeyLength, uint8_t* aData, int32_t aLength) {
    if (aLength < 1) return 0;
    int32_t previous = int32_t(RandomBelow(KAlphabetSize));  // the start symbol
    aData[aLength - 1] = uint8_t(KAlphabet[previous]);
    for (int32_t i = aLength - 2; i >= 0; --i) {
        const int32_t p = KIndex.iIndex[aData[i]];
        if (p < 0) return 0;
        const int32_t q = (p + aKey[previous % aKeyLength]) % KAlphabetSize;
        aData[i] = uint8_t(KAlphabet[q]);
        previous = q;
    }
    return 1;
}

int32_t Unsubstitute(const uint8_t* aKey, int32_t aKeyLength, uint8_t* aData, int32_t aLength) {
    if (aLength < 1) return 0;
    int32_t previous = KIndex.iIndex[aData[aLength - 1]];
    if (previous < 0) return 0;
    for (int32_t i = aLength - 2; i >= 0; --i) {
        const int32_t v = KIndex.iIndex[aData[i]];
        if (v < 0) return 0;
        int32_t q = (v - aKey[previous % aKeyLength]) % KAlphabetSize;
        // The remainder takes the sign of the dividend: 5 - 10 = -5 is lifted to 90.
        if (q < 0) q += KAlphabetSize;
        aData[i] = uint8_t(KAlphabet[q]);
        // The key choice follows the enciphered position v, as in Substitute, not the restored q.
        previous = v;
    }
    aData[aLength - 1] = 0;
    return 1;
}

} // namespace

int32_t CipherEncode(int32_t aMethod, const uint8_t* aKey, int32_t aKeyLength, uint8_t* aData, int32_t aLength,
                     int32_t aCapacity) {
    if (aMethod == 1) return 1;
    if (aLength < 0 || (aLength > 0 && !aData)) return 0;
    switch (aMethod) {
    case 4:
        return BlowfishEncryptSwapped(aData, aLength, aKey, aKeyLength, aCapacity) ? 1 : 0;
    case 6:
        if (!HasKey(aKey, aKeyLength)) return 0;
        return Substitute(aKey, aKeyLength, aData, aLength);
    case 7: {
        // The salt takes bytes 0 to 3: a shorter buffer has no room for it.
        if (!HasKey(aKey, aKeyLength) || aLength < 4) return 0;
        const uint32_t salt = uint32_t(TickCountMs());
        for (int32_t i = 0; i < 4; ++i) aData[i] = uint8_t(salt >> (8 * i));
        // The chain starts at the salt, so its bytes influence everything after them.
        ForwardChain(aKey, aKeyLength, aData, aLength);
        return 1;
    }
    default:
        return 0;  // 2, 3 and 5 are read-only schemes; others are unknown
    }
}

int32_t CipherDecode(int32_t aMethod, const uint8_t* aKey, int32_t aKeyLength, uint8_t* aData, int32_t aLength) {
    if (aMethod == 1) return 1;
    if (aLength < 0 || (aLength > 0 && !aData)) return 0;
    switch (aMethod) {
    case 2:
    case 5:
    case 7:
        if (!HasKey(aKey, aKeyLength)) return 0;
        BackwardChain(aKey, aKeyLength, aData, aLength);
        // The offset comes off last because the chain step for byte 1 needs byte 0 as it was
        // stored. The subtraction wraps modulo 256.
        if (aMethod == 2 && aLength > 0) aData[0] = uint8_t(aData[0] - KCipherMethod2Offset);
        return 1;
    case 3:
        BlowfishCbcDecrypt(aData, aLength, aKey, aKeyLength, true);
        return 1;
    case 4:
        return BlowfishDecryptSwapped(aData, aLength, aKey, aKeyLength);
    case 6:
        if (!HasKey(aKey, aKeyLength)) return 0;
        return Unsubstitute(aKey, aKeyLength, aData, aLength);
    default:
        return 0;
    }
}

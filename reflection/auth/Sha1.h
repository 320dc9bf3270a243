// SHA-1 and HMAC-SHA-1, with which inter-process peers prove that they share
// a key. The arithmetic is the system's cryptographic library's (nettle);
// keys longer than the 64-byte block are hashed first, as HMAC defines.
#pragma once
#include <cstdint>

#include <nettle/sha1.h>

namespace reflection {

constexpr uint32_t KSha1DigestSize = 20;

class TSha1 {
public:
    TSha1() { Initialise(); }
    void Initialise() { sha1_init(&iState); }
    void Update(const uint8_t* aBytes, uint32_t aLength) { sha1_update(&iState, aLength, aBytes); }
    // The digest, most significant byte of each word first; the state starts again.
    void Finalise(uint8_t aDigest[KSha1DigestSize]) { sha1_digest(&iState, KSha1DigestSize, aDigest); }

private:
    sha1_ctx iState;
};

void HmacSha1(uint8_t aDigest[KSha1DigestSize], const uint8_t* aMessage, uint32_t aLength, const uint8_t* aKey,
              uint32_t aKeyLength);

} // namespace reflection

/*
 * Computes an HMAC-SHA-1 digest in one call through nettle, passing the address of a static zero
 * byte in place of a null key or message.
 */
#include "reflection/auth/Sha1.h"

#include <nettle/hmac.h>

namespace reflection {

void HmacSha1(uint8_t aDigest[KSha1DigestSize], const uint8_t* aMessage, uint32_t aLength, const uint8_t* aKey,
              uint32_t aKeyLength) {
    static const uint8_t KNothing = 0;
    hmac_sha1_ctx context;
    hmac_sha1_set_key(&context, aKeyLength, aKey ? aKey : &KNothing);
    hmac_sha1_update(&context, aLength, aMessage ? aMessage : &KNothing);
    hmac_sha1_digest(&context, KSha1DigestSize, aDigest);
}

} // namespace reflection

/*
 * Encrypts small blocks with an RSA public key read from a file, and fills buffers with random
 * bytes. The key file is opened and parsed again on each call, so no key stays in memory between
 * calls. Both functions report failure as 0.
 */
#include "platform/DeviceKey.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// The first byte of SHA-256 over the key's DER form; 0 when it cannot be had.
uint8_t KeyIdentifier(EVP_PKEY* aKey) {
    // A null pointer makes i2d_PUBKEY allocate the buffer itself, which is why OPENSSL_free has to
    // release it.
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(aKey, &der);
    if (length <= 0) return 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    const int ok = EVP_Digest(der, size_t(length), digest, &digestLength, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    return ok == 1 && digestLength > 0 ? digest[0] : 0;
}

} // namespace

int32_t RsaEncryptWithPublicKeyFile(const char* aKeyPath, const uint8_t* aData, int32_t aLength, uint8_t* aOut,
                                    int32_t aCapacity, uint8_t& aKeyId) {
    if (!aKeyPath || !aData || aLength <= 0 || !aOut || aCapacity <= 0) return 0;
    std::FILE* file = std::fopen(aKeyPath, "rb");
    if (!file) return 0;
    EVP_PKEY* key = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!key) return 0;
    int32_t result = 0;
    // A key of another type leaves the context null, which skips the encryption and still reaches
    // the common cleanup below.
    EVP_PKEY_CTX* context = EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
    size_t outLength = 0;
    // The first EVP_PKEY_encrypt has no output buffer and just reports the size. A 2048-bit key
    // needs 256 bytes of aOut and takes at most 256 - 2 * 32 - 2 = 190 bytes of data.
    if (context && EVP_PKEY_encrypt_init(context) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) == 1 &&
        EVP_PKEY_CTX_set_rsa_oaep_md(context, EVP_sha256()) == 1 &&
        EVP_PKEY_CTX_set_rsa_mgf1_md(context, EVP_sha256()) == 1 &&
        EVP_PKEY_encrypt(context, nullptr, &outLength, aData, size_t(aLength)) == 1 &&
        outLength <= size_t(aCapacity) &&
        EVP_PKEY_encrypt(context, aOut, &outLength, aData, size_t(aLength)) == 1) {
        result = int32_t(outLength);
        aKeyId = KeyIdentifier(key);
    }
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
    return result;
}

int32_t SecureRandomBytes(uint8_t* aOut, int32_t aLength) {
    if (!aOut || aLength < 0) return 0;
    int32_t done = 0;
    while (done < aLength) {
        // getrandom may deliver fewer bytes than asked, so the loop requests the rest.
        const ssize_t got = ::getrandom(aOut + done, size_t(aLength - done), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        done += int32_t(got);
    }
    return 1;
}

} // namespace platform

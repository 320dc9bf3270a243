// The device's key service and the operating system's random numbers, as
// the trip logs need them. The RSA work is done by the system's
// cryptographic library (OpenSSL's libcrypto); nothing here does its own
// big-number arithmetic.
//
// The device's public key is a PEM file (a SubjectPublicKeyInfo, "BEGIN
// PUBLIC KEY") that the deployment puts on the device; the matching private
// key never is. Its key identifier is the first byte of the SHA-256 digest
// of the key's DER form, so that a reader holding several private keys can
// tell which one a trip log needs. Encryption is RSA-OAEP with SHA-256 for
// both the digest and the mask generation.
#pragma once
#include <cstdint>

namespace platform {

// Encrypts aLength bytes with the public key in the PEM file at aKeyPath
// (an operating-system path). Writes the ciphertext (as long as the key's
// modulus) to aOut and the key identifier to aKeyId: the ciphertext's
// length, or 0 when the file is missing or unreadable, the key is not an
// RSA key, aOut is too small or the encryption fails.
int32_t RsaEncryptWithPublicKeyFile(const char* aKeyPath, const uint8_t* aData, int32_t aLength, uint8_t* aOut,
                                    int32_t aCapacity, uint8_t& aKeyId);

// aLength bytes from the operating system's cryptographic random source: 1,
// or 0 when it could not deliver them.
int32_t SecureRandomBytes(uint8_t* aOut, int32_t aLength);

} // namespace platform

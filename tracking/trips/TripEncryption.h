// The encryption of trip logs and trip reports. Every record body is
// enciphered with an 8-byte trip key under Blowfish (ECB, big-endian block
// halves); the key itself travels in two forms: RSA-encrypted under the
// device's public key at the head of each trip log file (WrapKey, through
// the device-key service), and wrapped under the 4-byte export key in the
// 9-byte exported key block that trip reports carry and that the location
// tracker keeps to recognise its own files (ExportKey). Each strategy draws
// its own trip key when it is made.
//
// The trip key comes from the operating system's cryptographic random
// source (the 15-bit generator is used only when that fails): a key that
// can be guessed would open every log. The export key is not built into the
// program: the deployment provisions it with the device (the environment
// hands it over); without one, exported blocks carry no usable key.
#pragma once
#include <cstdint>

constexpr int32_t KTripKeyLength = 8;
constexpr int32_t KExportKeyLength = 4;
constexpr int32_t KExportedKeyLength = 9;   // 8 wrapped key bytes and the check byte
constexpr int32_t KExportedBlockLength = 10;  // with the terminating zero
constexpr int32_t KTripWorkBufferLength = 1025;
constexpr int32_t KMaxWrappedKeyLength = 512;

// What the device-key service returns: the key identifier and the key
// encrypted with the device's RSA public key.
struct TTripKeyBlob {
    uint8_t iKeyId = 0;
    int32_t iLength = 0;
    uint8_t iBytes[KMaxWrappedKeyLength] = {};
};

class MDeviceKeyService {
public:
    virtual ~MDeviceKeyService() = default;
    // Encrypts aLength bytes with the device's RSA public key into aOut: the
    // encrypted length b, 0 when there is no key.
    virtual int32_t EncryptWithDeviceKey(const uint8_t* aData, int32_t aLength, TTripKeyBlob& aOut) = 0;
};

// The end-around-carry sum of the bytes (a sum reaching 256 wraps to its
// remainder plus 1).
uint8_t TripKeyCheckByte(const uint8_t* aBytes, int32_t aLength);

class CTripEncryptionStrategy {
public:
    explicit CTripEncryptionStrategy(const uint8_t* aExportKey);  // null: none provisioned
    virtual ~CTripEncryptionStrategy();
    CTripEncryptionStrategy(const CTripEncryptionStrategy&) = delete;
    CTripEncryptionStrategy& operator=(const CTripEncryptionStrategy&) = delete;

    // Enciphers aLength bytes in place, zero-filled to the next multiple of
    // 8 (aBuffer must hold that many): the rounded length, 0 on failure.
    virtual int32_t Encrypt(uint8_t* aBuffer, int32_t aLength) = 0;
    // Deciphers in place: aLength, or 0 when it is not a multiple of 8.
    virtual int32_t Decrypt(uint8_t* aBuffer, int32_t aLength) = 0;
    // The trip key encrypted with the device's RSA key: its length b, 0 none.
    virtual int32_t WrapKey(TTripKeyBlob& aOut);
    // The exported key block into aOut (at least 10 bytes): 9, or 0 when
    // aOut is too small.
    virtual int32_t ExportKey(uint8_t* aOut, int32_t aCapacity);
    // Key byte 0, 1 or 3 is not zero.
    virtual int32_t HasKey();
    virtual void GenerateKey() = 0;
    virtual int32_t EncryptWith(uint8_t* aBuffer, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength) = 0;
    virtual int32_t DecryptWith(uint8_t* aBuffer, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength) = 0;

    const uint8_t* Key() const { return iKey; }
    // Tests: a chosen trip key.
    void SetKey(const uint8_t* aKey);
    int32_t HasExportKey() const { return iHasExportKey; }

protected:
    uint8_t iKey[KTripKeyLength] = {};
    uint8_t* iWork = nullptr;
    int32_t iWorkCapacity = 0;
    uint8_t iExportKey[KExportKeyLength] = {};
    int32_t iHasExportKey = 0;
};

class CTripEncryptionBlowFish : public CTripEncryptionStrategy {
public:
    // Draws the trip key; leaves with the no-memory code when the work
    // buffer cannot be had.
    explicit CTripEncryptionBlowFish(const uint8_t* aExportKey);
    int32_t Encrypt(uint8_t* aBuffer, int32_t aLength) override;
    int32_t Decrypt(uint8_t* aBuffer, int32_t aLength) override;
    void GenerateKey() override;
    int32_t EncryptWith(uint8_t* aBuffer, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength) override;
    int32_t DecryptWith(uint8_t* aBuffer, int32_t aLength, const uint8_t* aKey, int32_t aKeyLength) override;
};

class CTripEncryptionBlowFishRSA : public CTripEncryptionBlowFish {
public:
    CTripEncryptionBlowFishRSA(const uint8_t* aExportKey, MDeviceKeyService* aKeyService);
    int32_t WrapKey(TTripKeyBlob& aOut) override;

private:
    MDeviceKeyService* iKeyService;  // not owned; null: no key record
};

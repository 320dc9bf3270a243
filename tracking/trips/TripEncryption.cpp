#include "tracking/trips/TripEncryption.h"

#include <cstring>
#include <new>

#include "foundation/active/Base.h"
#include "foundation/active/Errors.h"
#include "foundation/stream/Blowfish.h"
#include "foundation/time/Random.h"
#include "platform/DeviceKey.h"

uint8_t TripKeyCheckByte(const uint8_t* aBytes, int32_t aLength) {
    int32_t sum = 0;
    for (int32_t i = 0; i < aLength; ++i) {
        sum += aBytes[i];
        if (sum >= 256) sum = sum % 256 + 1;
    }
    return uint8_t(sum);
}

CTripEncryptionStrategy::CTripEncryptionStrategy(const uint8_t* aExportKey) {
    if (aExportKey) {
        std::memcpy(iExportKey, aExportKey, KExportKeyLength);
        iHasExportKey = 1;
    }
}

CTripEncryptionStrategy::~CTripEncryptionStrategy() { delete[] iWork; }

int32_t CTripEncryptionStrategy::WrapKey(TTripKeyBlob& aOut) {
    aOut.iLength = 0;
    return 0;
}

int32_t CTripEncryptionStrategy::ExportKey(uint8_t* aOut, int32_t aCapacity) {
    if (!aOut || aCapacity < KExportedBlockLength) return 0;
    std::memcpy(aOut, iKey, KTripKeyLength);
    const uint8_t check = TripKeyCheckByte(iKey, KTripKeyLength);
    if (iHasExportKey) EncryptWith(aOut, KTripKeyLength, iExportKey, KExportKeyLength);
    else std::memset(aOut, 0, KTripKeyLength);  // nothing a receiver could unwrap
    aOut[8] = check;
    aOut[9] = 0;
    return KExportedKeyLength;
}

int32_t CTripEncryptionStrategy::HasKey() { return iKey[0] != 0 || iKey[1] != 0 || iKey[3] != 0; }

void CTripEncryptionStrategy::SetKey(const uint8_t* aKey) { std::memcpy(iKey, aKey, KTripKeyLength); }

CTripEncryptionBlowFish::CTripEncryptionBlowFish(const uint8_t* aExportKey) : CTripEncryptionStrategy(aExportKey) {
    iWork = new (std::nothrow) uint8_t[KTripWorkBufferLength];
    if (!iWork) Leave(KErrNoMemory);
    iWorkCapacity = KTripWorkBufferLength;
    GenerateKey();
}

int32_t CTripEncryptionBlowFish::Encrypt(uint8_t* aBuffer, int32_t aLength) {
    if (!aBuffer || aLength <= 0) return 0;
    const int32_t rounded = (aLength + 7) & ~7;
    if (iWorkCapacity < rounded) {
        uint8_t* work = new (std::nothrow) uint8_t[rounded + 1];
        if (!work) return 0;
        delete[] iWork;
        iWork = work;
        iWorkCapacity = rounded + 1;
    }
    std::memcpy(iWork, aBuffer, size_t(aLength));
    const int32_t done = EncryptWith(iWork, aLength, iKey, KTripKeyLength);
    if (done != rounded) return 0;
    std::memcpy(aBuffer, iWork, size_t(rounded));
    return rounded;
}

int32_t CTripEncryptionBlowFish::Decrypt(uint8_t* aBuffer, int32_t aLength) {
    if (!aBuffer || aLength <= 0 || aLength % 8 != 0) return 0;
    return DecryptWith(aBuffer, aLength, iKey, KTripKeyLength);
}

void CTripEncryptionBlowFish::GenerateKey() {
    for (int32_t attempt = 0; attempt < 8; ++attempt) {
        if (!platform::SecureRandomBytes(iKey, KTripKeyLength)) {
            // Four values of the generator, two key bytes each, low byte first.
            for (int32_t i = 0; i < 4; ++i) {
                const int32_t value = RandomNumber();
                iKey[2 * i] = uint8_t(value);
                iKey[2 * i + 1] = uint8_t(value >> 8);
            }
        }
        if (HasKey()) return;
    }
}

int32_t CTripEncryptionBlowFish::EncryptWith(uint8_t* aBuffer, int32_t aLength, const uint8_t* aKey,
                                             int32_t aKeyLength) {
    // The caller's buffer holds the rounded length (the work buffer does);
    // the added bytes are zero before encryption.
    if (!aBuffer || aLength <= 0) return 0;
    const int32_t rounded = (aLength + 7) & ~7;
    std::memset(aBuffer + aLength, 0, size_t(rounded - aLength));
    return BlowfishEncryptSwapped(aBuffer, rounded, aKey, aKeyLength, rounded);
}

int32_t CTripEncryptionBlowFish::DecryptWith(uint8_t* aBuffer, int32_t aLength, const uint8_t* aKey,
                                             int32_t aKeyLength) {
    if (aLength <= 0 || aLength % 8 != 0) return 0;
    return BlowfishDecryptSwapped(aBuffer, aLength, aKey, aKeyLength);
}

CTripEncryptionBlowFishRSA::CTripEncryptionBlowFishRSA(const uint8_t* aExportKey, MDeviceKeyService* aKeyService)
    : CTripEncryptionBlowFish(aExportKey), iKeyService(aKeyService) {}

int32_t CTripEncryptionBlowFishRSA::WrapKey(TTripKeyBlob& aOut) {
    aOut.iLength = 0;
    if (!iKeyService) return 0;
    const int32_t length = iKeyService->EncryptWithDeviceKey(iKey, KTripKeyLength, aOut);
    aOut.iLength = length > 0 && length <= KMaxWrappedKeyLength ? length : 0;
    return aOut.iLength;
}

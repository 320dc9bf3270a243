/*
 * Stores a PIN as a 36-byte file of marker, salt and digest, and tests a candidate by repeating
 * the digest with the stored salt. Storing and checking share one digest routine, so a change to
 * its rounds, its input order or the file layout makes existing files fail the check.
 */
#include "app/settings/OwnerPin.h"

#include <cstring>

#include "foundation/active/Active.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/stream/Checksums.h"
#include "foundation/time/Random.h"
#include "foundation/time/WallClock.h"
#include "platform/FileSystem.h"

namespace {

constexpr uint8_t KMagic[4] = {'P', 'V', '1', 0};
constexpr int32_t KRounds = 20000;
constexpr int32_t KFileSize = 4 + 16 + 16;

void Digest(const uint8_t aSalt[16], int32_t aPin, uint8_t aOut[16]) {
    uint8_t pin[4];
    // The PIN's bytes are taken in memory order, so the digest depends on the processor's byte
    // order.
    std::memcpy(pin, &aPin, 4);
    TMd5Context context;
    MD5Init(context);
    MD5Update(context, aSalt, 16);
    MD5Update(context, pin, 4);
    MD5Final(context, aOut);
    for (int32_t i = 0; i < KRounds; ++i) {
        MD5Init(context);
        MD5Update(context, aOut, 16);
        MD5Update(context, aSalt, 16);
        MD5Final(context, aOut);
    }
}

}  // namespace

int32_t StoreOwnerPinVerifier(const Tdes& aPath, int32_t aPin) {
    const TOsPath path(aPath);
    if (path.IsEmpty()) return -1;
    // Any number outside the range removes the verifier, and the result is 0 whatever the deletion
    // did.
    if (aPin < 1000 || aPin > 9999) {
        FileDelete(aPath);
        return 0;
    }
    uint8_t file[KFileSize];
    std::memcpy(file, KMagic, 4);
    SeedRandom(uint32_t(TickCountMs()) ^ SystemSeconds() ^ uint32_t(reinterpret_cast<uintptr_t>(&file)));
    for (int32_t i = 0; i < 16; ++i) file[4 + i] = uint8_t(Random() >> 7);
    Digest(file + 4, aPin, file + 20);
    return platform::WriteFileBytes(path.Get(), file, KFileSize) == 0 ? 0 : -1;
}

int32_t CheckOwnerPin(const Tdes& aPath, int32_t aPin) {
    const TOsPath path(aPath);
    if (path.IsEmpty()) return 0;
    // One spare byte exposes a file that is too long: it yields 37 bytes and fails the size test.
    uint8_t file[KFileSize + 1];
    if (platform::ReadFileBytes(path.Get(), file, sizeof(file)) != KFileSize) return 0;
    if (std::memcmp(file, KMagic, 4) != 0) return 0;
    uint8_t digest[16];
    Digest(file + 4, aPin, digest);
    return std::memcmp(digest, file + 20, 16) == 0 ? 1 : 0;
}

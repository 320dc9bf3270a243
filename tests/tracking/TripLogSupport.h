// What the trip log tests share: a reader of trip logs written here from the
// format note alone (framing, RSA with the test's private key through
// libcrypto, Blowfish through nettle, its own bit reader), the test's device
// key pair, a synchronised clock on a chosen date and a data folder of its
// own, and an environment for the location tracker.
#pragma once
#include <nettle/blowfish.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/HostPaths.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/time/WallClock.h"
#include "platform/DeviceKey.h"
#include "platform/WallClock.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/support/Harness.h"
#include "tracking/trips/LocationTracker.h"

namespace triptest {

// ---- the reader

struct TPosition {
    uint32_t iSeconds = 0;  // the record's first sample only
    int32_t iLatitude = 0, iLongitude = 0, iAltitude = 0;
    // False marks a sample without a fix; its coordinates then stay 0 and mean nothing.
    bool iHasPosition = true;
};

struct TRecord {
    int32_t iType = 0;
    int32_t iLength = 0;             // L
    std::vector<uint8_t> iPayload;   // deciphered, L bytes
    // Filled for types 11 and 5 only.
    std::vector<TPosition> iSamples; // position records
};

struct TLog {
    std::vector<TRecord> iRecords;
    // Also the offset at which the first unreadable record starts, if there is one.
    size_t iWholeBytes = 0;  // bytes of whole, readable records
    bool iDamaged = false;   // something after them could not be read
    uint8_t iKeyId = 0;
    // Stays -1 until a type 9 record is read, since a byte from the log can only give 0 to 255.
    int32_t iExponent = -1;
    uint8_t iTripKey[8] = {};
    bool iHasKey = false;
};

inline uint32_t Le32(const uint8_t* aBytes) {
    // Each byte is widened before the shift, because a top byte of 0x80 or more would not fit a
    // signed int. Bytes 01 02 00 00 give 513 on any host.
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

// Bits least significant first, byte by byte.
class TBits {
public:
    TBits(const uint8_t* aData, size_t aBytes) : iData(aData), iCount(aBytes * 8) {}
    size_t Left() const { return iCount - iPos; }
    uint32_t Take(int32_t aWidth) {
        uint32_t value = 0;
        // With a byte of 0x06, Take(2) returns 2 and the next Take(2) returns 1.
        for (int32_t i = 0; i < aWidth; ++i, ++iPos)
            if (iPos < iCount && (iData[iPos / 8] >> (iPos % 8) & 1)) value |= 1u << i;
        return value;
    }
    int32_t Signed(int32_t aWidth) {
        const uint32_t raw = Take(aWidth);
        // Two's complement of the given width: 4 bits holding 13 have the top bit set and give 13
        // - 16 = -3.
        return (raw & (1u << (aWidth - 1))) ? int32_t(raw) - (1 << aWidth) : int32_t(raw);
    }
    // A value code: s bits, or the escape followed by n bits.
    int32_t Code(int32_t aN, int32_t aS) {
        const int32_t value = Signed(aS);
        // The lowest short value is the escape and never a number itself. With s = 4, -8 means
        // that n more bits follow, so the short form covers -7 to 7 and n = 9 reaches -256 to 255.
        return value == -(1 << (aS - 1)) ? Signed(aN) : value;
    }

private:
    const uint8_t* iData;
    size_t iCount;
    size_t iPos = 0;
};

inline int32_t Quantise(int32_t aValue, int32_t aStep) {
    if (aStep == 1) return aValue;
    const double q = double(aValue) / aStep;
    // The cast cuts towards zero, so the half is added away from zero: with step 5, 8 becomes 2
    // and -8 becomes -2.
    return int32_t(q < 0 ? q - 0.5 : q + 0.5);
}

// The samples of a position payload; false when it is malformed.
inline bool DecodePositions(const std::vector<uint8_t>& aPayload, bool aAltitude, int32_t aStep, int32_t aN,
                            int32_t aS, std::vector<TPosition>& aOut) {
    // Four bytes each for seconds, latitude and longitude, plus two for the altitude where there
    // is one.
    const size_t header = aAltitude ? 14 : 12;
    if (aPayload.size() < header) return false;
    TPosition first;
    first.iSeconds = Le32(&aPayload[0]);
    first.iLatitude = int32_t(Le32(&aPayload[4]));
    first.iLongitude = int32_t(Le32(&aPayload[8]));
    // The cast to int16_t restores the sign: bytes FF FF are -1, not 65535.
    first.iAltitude = aAltitude ? int16_t(aPayload[12] | aPayload[13] << 8) : 0;
    TBits bits(aPayload.data() + header, aPayload.size() - header);
    // The bit stream opens with the same 2 that flags a position further on. A payload that ends
    // after its header fails here, as absent bits read as 0.
    if (bits.Take(2) != 2) return false;
    aOut.push_back(first);
    // Later samples are summed in whole steps, while the first keeps its exact value. With step 5,
    // latitude 4373702 starts at 874740, and a difference of 1 then gives 874741 * 5 = 4373705.
    int32_t qy = Quantise(first.iLatitude, aStep), qx = Quantise(first.iLongitude, aStep), z = first.iAltitude;
    int32_t dy = 0, dx = 0, dz = 0;
    // Two short codes, the short altitude code and the flag: 13 bits for type 11 and 12 for type
    // 5. The fill is at most 7 bits, so it cannot pass for another sample.
    const size_t smallest = size_t(2 * aS + (aAltitude ? 3 : 0) + 2);
    bool second = true;
    while (bits.Left() >= smallest) {
        // The declarators are evaluated from left to right, which keeps the reading order
        // latitude, longitude, altitude.
        const int32_t a = bits.Code(aN, aS), b = bits.Code(aN, aS), c = aAltitude ? bits.Code(7, 3) : 0;
        const uint32_t flag = bits.Take(2);
        // Samples read so far stay in aOut, but ReadLog drops the whole record on false.
        if (flag != 2 && flag != 0) return false;
        // The second sample carries the differences themselves, later ones the change in them:
        // codes 3, 1, -1 mean steps of 3, 4 and 3.
        if (second) {
            dy = a, dx = b, dz = c;
            second = false;
        } else {
            dy += a, dx += b, dz += c;
        }
        TPosition p;
        p.iHasPosition = flag == 2;
        if (p.iHasPosition) {
            qy += dy, qx += dx, z += dz;
            p.iLatitude = qy * aStep;
            p.iLongitude = qx * aStep;
            p.iAltitude = z;
        } else {
            // A gap keeps the last position but forgets the movement, so the next codes count as a
            // whole step from that position.
            dy = dx = dz = 0;
        }
        aOut.push_back(p);
    }
    // Whatever is left is the zero fill of the last byte.
    while (bits.Left() > 0)
        if (bits.Take(1)) return false;
    return true;
}

// The RSA private key of the test's device.
class TDeviceKeyPair {
public:
    explicit TDeviceKeyPair(int32_t aBits = 1024) { iKey = EVP_RSA_gen(unsigned(aBits)); }
    ~TDeviceKeyPair() { EVP_PKEY_free(iKey); }
    // A copy would free the same key a second time.
    TDeviceKeyPair(const TDeviceKeyPair&) = delete;
    TDeviceKeyPair& operator=(const TDeviceKeyPair&) = delete;
    bool WritePublicKey(const std::string& aOsPath) const {
        std::FILE* file = std::fopen(aOsPath.c_str(), "wb");
        if (!file) return false;
        const bool ok = PEM_write_PUBKEY(file, iKey) == 1;
        std::fclose(file);
        return ok;
    }
    std::vector<uint8_t> Decrypt(const uint8_t* aData, size_t aLength) const {
        std::vector<uint8_t> out(1024);
        // Goes in as the room in the buffer and comes back as the length of the plain text.
        size_t length = out.size();
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(iKey, nullptr);
        // The OAEP and MGF1 digests are set separately, and both must match those used for
        // wrapping or the decryption fails. A 1024-bit key leaves room for 128 - 66 = 62 bytes,
        // ample for the 8-byte trip key.
        bool ok = context && EVP_PKEY_decrypt_init(context) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) == 1 &&
                  EVP_PKEY_CTX_set_rsa_oaep_md(context, EVP_sha256()) == 1 &&
                  EVP_PKEY_CTX_set_rsa_mgf1_md(context, EVP_sha256()) == 1 &&
                  EVP_PKEY_decrypt(context, out.data(), &length, aData, aLength) == 1;
        EVP_PKEY_CTX_free(context);
        // Failure gives an empty vector, which ReadLog notices because the size is not 8.
        out.resize(ok ? length : 0);
        return out;
    }
    EVP_PKEY* iKey = nullptr;
};

inline void NettleDecrypt(const uint8_t* aKey, size_t aKeyLength, uint8_t* aData, size_t aLength) {
    blowfish_ctx context;
    blowfish_set_key(&context, aKeyLength, aKey);
    // Works in place, one 8-byte block at a time, so aLength must be a multiple of 8; ReadLog
    // passes the padded length.
    blowfish_decrypt(&context, aLength, aData, aData);
}

// Reads a trip log: stops at the first record it cannot read.
inline TLog ReadLog(const std::string& aBytes, const TDeviceKeyPair& aKeys) {
    TLog log;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(aBytes.data());
    size_t at = 0;
    while (at < aBytes.size()) {
        // A record starts with three plain bytes: the type, then the length with its low byte
        // first.
        if (aBytes.size() - at < 3) {
            log.iDamaged = true;
            break;
        }
        TRecord record;
        record.iType = data[at];
        record.iLength = data[at + 1] | data[at + 2] << 8;
        // Rounds up to whole cipher blocks: 13 becomes 16, and 16 stays 16.
        const size_t padded = size_t((record.iLength + 7) & ~7);
        // The check above guarantees three bytes, so this subtraction cannot wrap. A length of 0
        // also counts as damage.
        if (record.iLength == 0 || aBytes.size() - at - 3 < padded) {
            log.iDamaged = true;
            break;
        }
        std::vector<uint8_t> body(data + at + 3, data + at + 3 + padded);
        bool good = true;
        if (record.iType == 9) {
            // 5, 0, key id, exponent, b bytes, 9 fixed bytes.
            const int32_t b = record.iLength - 13;
            // Testing b first also ensures that the four bytes read from body exist. A 1024-bit
            // key gives b = 128, hence a length of 141 padded to 144.
            good = b > 0 && body[0] == 5 && body[1] == 0;
            if (good) {
                log.iKeyId = body[2];
                log.iExponent = body[3];
                std::vector<uint8_t> key = aKeys.Decrypt(&body[4], size_t(b));
                good = key.size() == 8;
                if (good) {
                    std::memcpy(log.iTripKey, key.data(), 8);
                    log.iHasKey = true;
                }
            }
        } else {
            // The key record itself is not Blowfish-enciphered, and nothing else can be read until
            // one has supplied the trip key.
            good = log.iHasKey;
            if (good) NettleDecrypt(log.iTripKey, 8, body.data(), body.size());
        }
        if (good) {
            // The fill after L is zero.
            for (size_t i = size_t(record.iLength); i < padded; ++i) good = good && body[i] == 0;
            // Cut only after the fill has been checked, so that the decoder does not take the fill
            // for samples.
            body.resize(size_t(record.iLength));
            record.iPayload = body;
            // Type 11 has altitude, step 1 and 4-bit codes that escape to 9 bits; type 5 has no
            // altitude, step 5 and 5-bit codes that escape to 8.
            if (record.iType == 11) good = good && DecodePositions(body, true, 1, 9, 4, record.iSamples);
            else if (record.iType == 5) good = good && DecodePositions(body, false, 5, 8, 5, record.iSamples);
            else if (record.iType != 6 && record.iType != 7 && record.iType != 9 && record.iType != 10 &&
                     record.iType != 12)
                good = false;
        }
        if (!good) {
            log.iDamaged = true;
            break;
        }
        log.iRecords.push_back(record);
        at += 3 + padded;
        log.iWholeBytes = at;
    }
    return log;
}

// ---- the setting

// A synchronised clock on a chosen UTC second (quality 5), virtual
// milliseconds, and a base folder of the test's own.
class TTripWorld {
public:
    explicit TTripWorld(int64_t aUtcSeconds) : iWall(aUtcSeconds) {
        // The wall clock is installed by address and process-wide, so only one TTripWorld should
        // exist at a time.
        platform::SetWallClock(&iWall);
        CWallClock::ResetAll();
        ClockReset();
        CWallClock::Instance().iSource = 1;
        ResetHostValues();
        SetBasePath(Tptr((iFolder.Os() + "/").c_str()));
        // File lookups remembered from another test's folder must not answer for this one.
        CFileExistsCache::Instance().Clear();
    }
    ~TTripWorld() {
        ResetHostValues();
        CWallClock::ResetAll();
        // Runs before iWall is destroyed, so the platform is not left pointing at a dead clock.
        platform::SetWallClock(nullptr);
        CFileExistsCache::Instance().Clear();
    }
    std::string StatData() const {
        Tbuf<512> folder;
        CFileManager::GetDirectoryPath(KTripDataFolderKind, &folder);
        return TOsPath(folder).Get();
    }
    // Only names the file; a test creates it with WritePublicKey.
    std::string DeviceKeyPath() const { return iFolder.Os("devicekey.pem"); }

    test::ScopedVirtualClock iClock;
    platform::TFixedWallClock iWall;
    test::TTempFolder iFolder;
};

// The device-key service over a public key file.
class TFileKeyService : public MDeviceKeyService {
public:
    explicit TFileKeyService(std::string aPath) : iPath(std::move(aPath)) {}
    int32_t EncryptWithDeviceKey(const uint8_t* aData, int32_t aLength, TTripKeyBlob& aOut) override {
        // The key file is named on every call, so it may be written after this service is
        // constructed.
        aOut.iLength = platform::RsaEncryptWithPublicKeyFile(iPath.c_str(), aData, aLength, aOut.iBytes,
                                                             KMaxWrappedKeyLength, aOut.iKeyId);
        return aOut.iLength;
    }
    std::string iPath;
};

class TTripEnvironment : public MTripEnvironment {
public:
    explicit TTripEnvironment(MDeviceKeyService* aKeys) : iKeys(aKeys) {}
    CGpsTracker* GpsTracker() override { return iTracker; }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return aFeature == KFeatureRuzevuTripReporting && iReporting; }
    int32_t TripTypeSetting() override { return iTripType; }
    int32_t MapName(Tdes& aOut) override {
        aOut.CopyZ(iMapName.c_str());
        // An empty name reports 0, though aOut is still overwritten.
        return !iMapName.empty();
    }
    MDeviceKeyService* DeviceKeyService() override { return iKeys; }
    int32_t ProvisionedExportKey(uint8_t* aOut) override {
        // Four bytes are copied even when iHasExportKey is 0, so aOut must always have room for
        // them.
        std::memcpy(aOut, iExportKey, 4);
        return iHasExportKey;
    }
    void ReevaluateRecording() override { ++iReevaluations; }

    // Not owned, and null until a test sets it.
    CGpsTracker* iTracker = nullptr;
    MDeviceKeyService* iKeys;
    int32_t iReporting = 0;
    int32_t iTripType = 0;
    std::string iMapName;
    uint8_t iExportKey[4] = {0x5A, 0x17, 0xC3, 0x08};
    int32_t iHasExportKey = 1;
    int32_t iReevaluations = 0;
};

} // namespace triptest

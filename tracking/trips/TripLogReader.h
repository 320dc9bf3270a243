// Reads trip logs (and the records of trip reports) back: the framing, the
// Blowfish-enciphered payloads under a known trip key, and the position
// records' bit streams. The device reads its own logs this way while it
// holds their key; a receiver that holds the device's private key unwraps
// the key record first and hands the trip key over. Reading stops at the
// first record it cannot take, with what was read before it delivered.
#pragma once
#include <cstdint>
#include <functional>

#include "tracking/trips/TripEncryption.h"

struct TTripLogSample {
    int32_t iLatitude = 0, iLongitude = 0, iAltitude = 0;  // 1/100,000 degree, metres
    int32_t iHasPosition = 0;
};

struct TTripLogRecord {
    static constexpr int32_t KMaxSamples = 700;
    int32_t iType = 0;
    int32_t iLength = 0;          // L
    const uint8_t* iPayload = nullptr;  // deciphered, L bytes (valid during the call)
    uint32_t iSeconds = 0;        // position records: the first sample's; time and event records
    int32_t iValue = 0;           // event code, trip type, map number
    int32_t iSampleCount = 0;
    TTripLogSample iSamples[KMaxSamples];
};

class CTripLogReader {
public:
    static constexpr int32_t KReadComplete = 0;
    static constexpr int32_t KReadTruncated = 1;      // the data ends inside a record
    static constexpr int32_t KReadCorrupt = 2;        // a record does not decode
    static constexpr int32_t KReadUnknownFormat = 3;  // a record type or codec this reader does not know
    static constexpr int32_t KReadNoKey = 4;          // an enciphered record before any key was given

    void SetTripKey(const uint8_t* aKey);
    // Reads aLength bytes, telling aVisitor (may be empty) of every record.
    int32_t Read(const uint8_t* aData, int32_t aLength, const std::function<void(const TTripLogRecord&)>& aVisitor);
    // The bytes of the whole records read by the last Read.
    int32_t GoodBytes() const { return iGood; }

private:
    int32_t DecodePositions(TTripLogRecord& aRecord, const uint8_t* aPayload, int32_t aLength);

    uint8_t iKey[KTripKeyLength] = {};
    int32_t iHasKey = 0;
    int32_t iGood = 0;
    TTripLogRecord iRecord;
    uint8_t iBody[65536 + 8];
};

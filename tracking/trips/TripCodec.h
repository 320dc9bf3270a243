// The trip log's records and the position codec. A trip log (and a trip
// report) is a run of self-delimiting records: a type byte, a 16-bit
// little-endian payload length L, and the payload zero-filled to P = L
// rounded up to a multiple of 8 bytes; a reader finds the next record 3 + P
// bytes on. Every payload but the key record's is Blowfish-enciphered with
// the trip key. docs/formats/trip-log.md describes the whole format.
//
// Position records pack a run of position samples: a keyframe (clock
// seconds, latitude, longitude and, in the recorder's records, altitude of
// the first sample) followed by a bit stream, least significant bit first:
// the first sample's 2-bit flag, the second sample's first differences, then
// second differences, each sample closed by its flag (2 with a position, 0
// without). Differences are taken between quantised values (v / step,
// rounded half away from zero) and written as value codes: a short
// two's-complement field of s bits, or the escape -2^(s-1) followed by the
// value in n bits. A value the n bits cannot hold is never written: the
// record is closed and the sample starts the next one.
#pragma once
#include <cstdint>

#include "DataCore/Database/blocks/BitStream.h"
#include "positioning/GpsTrackerLink.h"

class CTripEncryptionStrategy;
class CTripFileStrategy;

enum ETripRecordType : uint8_t {
    ETripPositions = 5,             // reports: positions without altitude
    ETripEvent = 6,
    ETripTime = 7,
    ETripKey = 9,
    ETripCodec = 10,
    ETripPositionsAltitude = 11,    // files: positions with altitude
    ETripType = 12,
    ETripReportHeader = 14,
};

constexpr int32_t KTripRecordHeader = 3;
constexpr int32_t KTripReportHeaderLength = 19;
constexpr int32_t KTripFlagPosition = 2;
constexpr int32_t KTripFlagNoPosition = 0;

// The fixed bytes of the key, codec and report-header records.
extern const uint8_t KTripKeyTrailer[9];
extern const uint8_t KTripCodecBytes[8];
extern const uint8_t KTripReportTrailer[6];

// L rounded up to a multiple of 8.
inline int32_t TripPaddedLength(int32_t aLength) { return (aLength + 7) & ~7; }
// v / step rounded half away from zero.
int32_t TripQuantise(int32_t aValue, int32_t aStep);

class TTripCodec {
public:
    void Configure(int32_t aStep, int32_t aN, int32_t aS, int32_t aAltitudeStep, int32_t aAltitudeN,
                   int32_t aAltitudeS, int32_t aAltitude);
    // Type, L placeholder and header fields at aBuffer: the header's size
    // (17 bytes for records with altitude, 15 without). Clears the running
    // differences and remembers the sample.
    int32_t WriteKeyframe(uint8_t* aBuffer, const TPositionSample& aSample);
    // The second sample's first differences (and its flag): the bits
    // written, or -1 (nothing written) when a difference is out of range.
    int32_t CodeFirst(TBitWriter& aWriter, const TPositionSample& aSample);
    // A further sample's second differences and flag: bits, or -1.
    int32_t CodeNext(TBitWriter& aWriter, const TPositionSample& aSample);
    int32_t CodeFlag(TBitWriter& aWriter, int32_t aFlag);
    // Completes the record of aBits bits (header included) in aBuffer: fills
    // to a byte, sets L, zeroes the rest up to aCapacity, enciphers the
    // payload with aCipher. The record's size 3 + P, or 0 when it could not
    // be enciphered. CloseRecord writes it through aFile.
    int32_t CloseRecord(uint8_t* aBuffer, int32_t aBits, int32_t aCapacity, TBitWriter& aWriter,
                        CTripFileStrategy& aFile, CTripEncryptionStrategy& aCipher);
    int32_t CloseReportRecord(uint8_t* aBuffer, int32_t aBits, int32_t aCapacity, TBitWriter& aWriter,
                              CTripEncryptionStrategy& aCipher);

    int32_t HasAltitude() const { return iAltitude; }
    int32_t Step() const { return iStep; }

private:
    struct TLimits {
        int32_t iN = 0, iS = 0;
        int32_t iFull = 0;    // 2^(n-1) - 1
        int32_t iShort = 0;   // 2^(s-1) - 1
        int32_t iEscape = 0;  // -2^(s-1)
        void Set(int32_t aN, int32_t aS);
        bool Fits(int32_t aValue) const { return aValue >= -iFull && aValue <= iFull; }
        int32_t Bits(int32_t aValue) const { return aValue >= -iShort && aValue <= iShort ? iS : iS + iN; }
    };
    void WriteValue(TBitWriter& aWriter, const TLimits& aLimits, int32_t aValue);
    // The three value codes and the flag: bits, or -1 (nothing written).
    int32_t CodeValues(TBitWriter& aWriter, int32_t aDy, int32_t aDx, int32_t aDz, int32_t aFlag);
    void Differences(const TPositionSample& aSample, int32_t& aDy, int32_t& aDx, int32_t& aDz) const;
    int32_t Finish(uint8_t* aBuffer, int32_t aBits, int32_t aCapacity, TBitWriter& aWriter,
                   CTripEncryptionStrategy& aCipher);

    int32_t iLastDx = 0, iLastDy = 0, iLastDz = 0;
    int32_t iStep = 1;
    int32_t iAltitudeStep = 1;
    TLimits iCoordinate, iHeight;
    TPositionSample iLast = {};
    int32_t iAltitude = 0;
};

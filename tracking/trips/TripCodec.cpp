#include "tracking/trips/TripCodec.h"

#include <cstring>

#include "tracking/trips/TripEncryption.h"
#include "tracking/trips/TripFileStrategy.h"

// The listed values that do not fit a byte (671, 540, 651) are stored as
// their low 8 bits, as a byte array initialised with them holds them.
const uint8_t KTripKeyTrailer[9] = {96, 25, 7, 4, uint8_t(671 & 0xFF), 163, 4, 5, 9};
const uint8_t KTripCodecBytes[8] = {1, 1, 9, 4, 10, 1, 7, 3};
const uint8_t KTripReportTrailer[6] = {91, 42, uint8_t(540 & 0xFF), uint8_t(651 & 0xFF), 71, 7};

namespace {

void Put32(uint8_t* aOut, uint32_t aValue) {
    for (int32_t i = 0; i < 4; ++i) aOut[i] = uint8_t(aValue >> (8 * i));
}

} // namespace

int32_t TripQuantise(int32_t aValue, int32_t aStep) {
    if (aStep <= 1) return aValue;
    // Half away from zero, exact for odd steps too (doubled values).
    const int64_t twice = int64_t(aValue) * 2;
    if (twice >= 0) return int32_t((twice + aStep) / (2 * aStep));
    return int32_t(-((-twice + aStep) / (2 * aStep)));
}

void TTripCodec::TLimits::Set(int32_t aN, int32_t aS) {
    iN = aN;
    iS = aS;
    iFull = (1 << (aN - 1)) - 1;
    iShort = (1 << (aS - 1)) - 1;
    iEscape = -(1 << (aS - 1));
}

void TTripCodec::Configure(int32_t aStep, int32_t aN, int32_t aS, int32_t aAltitudeStep, int32_t aAltitudeN,
                           int32_t aAltitudeS, int32_t aAltitude) {
    iStep = aStep > 0 ? aStep : 1;
    iAltitudeStep = aAltitudeStep > 0 ? aAltitudeStep : 1;
    iCoordinate.Set(aN, aS);
    iHeight.Set(aAltitudeN, aAltitudeS);
    iAltitude = aAltitude;
    iLastDx = iLastDy = iLastDz = 0;
}

int32_t TTripCodec::WriteKeyframe(uint8_t* aBuffer, const TPositionSample& aSample) {
    const int32_t fields = iAltitude ? 14 : 12;
    aBuffer[0] = iAltitude ? ETripPositionsAltitude : ETripPositions;
    aBuffer[1] = uint8_t(fields);
    aBuffer[2] = 0;
    Put32(aBuffer + 3, aSample.iSeconds);
    Put32(aBuffer + 7, uint32_t(aSample.iPosition.y));
    Put32(aBuffer + 11, uint32_t(aSample.iPosition.x));
    if (iAltitude) {
        aBuffer[15] = uint8_t(uint16_t(aSample.iAltitude));
        aBuffer[16] = uint8_t(uint16_t(aSample.iAltitude) >> 8);
    }
    iLastDx = iLastDy = iLastDz = 0;
    iLast = aSample;
    return KTripRecordHeader + fields;
}

void TTripCodec::WriteValue(TBitWriter& aWriter, const TLimits& aLimits, int32_t aValue) {
    const uint32_t shortMask = (1u << aLimits.iS) - 1;
    if (aValue >= -aLimits.iShort && aValue <= aLimits.iShort) {
        aWriter.WriteBits(uint32_t(aValue) & shortMask, aLimits.iS);
        return;
    }
    aWriter.WriteBits(uint32_t(aLimits.iEscape) & shortMask, aLimits.iS);
    aWriter.WriteBits(uint32_t(aValue) & ((1u << aLimits.iN) - 1), aLimits.iN);
}

int32_t TTripCodec::CodeFlag(TBitWriter& aWriter, int32_t aFlag) {
    aWriter.WriteBits(uint32_t(aFlag) & 3, 2);
    return 2;
}

int32_t TTripCodec::CodeValues(TBitWriter& aWriter, int32_t aDy, int32_t aDx, int32_t aDz, int32_t aFlag) {
    if (!iCoordinate.Fits(aDy) || !iCoordinate.Fits(aDx) || (iAltitude && !iHeight.Fits(aDz))) return -1;
    int32_t bits = iCoordinate.Bits(aDy) + iCoordinate.Bits(aDx);
    WriteValue(aWriter, iCoordinate, aDy);
    WriteValue(aWriter, iCoordinate, aDx);
    if (iAltitude) {
        WriteValue(aWriter, iHeight, aDz);
        bits += iHeight.Bits(aDz);
    }
    return bits + CodeFlag(aWriter, aFlag);
}

void TTripCodec::Differences(const TPositionSample& aSample, int32_t& aDy, int32_t& aDx, int32_t& aDz) const {
    aDy = TripQuantise(aSample.iPosition.y, iStep) - TripQuantise(iLast.iPosition.y, iStep);
    aDx = TripQuantise(aSample.iPosition.x, iStep) - TripQuantise(iLast.iPosition.x, iStep);
    aDz = TripQuantise(aSample.iAltitude, iAltitudeStep) - TripQuantise(iLast.iAltitude, iAltitudeStep);
}

int32_t TTripCodec::CodeFirst(TBitWriter& aWriter, const TPositionSample& aSample) {
    int32_t dy = 0, dx = 0, dz = 0;
    Differences(aSample, dy, dx, dz);
    const int32_t bits = CodeValues(aWriter, dy, dx, dz, KTripFlagPosition);
    if (bits < 0) return -1;
    iLastDy = dy;
    iLastDx = dx;
    iLastDz = dz;
    iLast = aSample;
    return bits;
}

int32_t TTripCodec::CodeNext(TBitWriter& aWriter, const TPositionSample& aSample) {
    const bool hasPosition = !(aSample.iPosition.x == -1 && aSample.iPosition.y == -1);
    if (!hasPosition) {
        // Coded with second differences 0; the next sample's differences
        // are taken from the last position, against running differences 0.
        const int32_t bits = CodeValues(aWriter, 0, 0, 0, KTripFlagNoPosition);
        iLastDy = iLastDx = iLastDz = 0;
        return bits;
    }
    int32_t dy = 0, dx = 0, dz = 0;
    Differences(aSample, dy, dx, dz);
    const int32_t bits = CodeValues(aWriter, dy - iLastDy, dx - iLastDx, dz - iLastDz, KTripFlagPosition);
    if (bits < 0) return -1;
    iLastDy = dy;
    iLastDx = dx;
    iLastDz = dz;
    iLast = aSample;
    return bits;
}

int32_t TTripCodec::Finish(uint8_t* aBuffer, int32_t aBits, int32_t aCapacity, TBitWriter& aWriter,
                           CTripEncryptionStrategy& aCipher) {
    (void)aWriter;
    const int32_t bytes = (aBits + 7) / 8;
    const int32_t length = bytes - KTripRecordHeader;
    const int32_t padded = TripPaddedLength(length);
    if (length <= 0 || KTripRecordHeader + padded > aCapacity) return 0;
    // The unused bits of the last byte and everything after it are zero.
    if (aBits % 8) aBuffer[bytes - 1] &= uint8_t((1u << (aBits % 8)) - 1);
    std::memset(aBuffer + bytes, 0, size_t(aCapacity - bytes));
    aBuffer[1] = uint8_t(length);
    aBuffer[2] = uint8_t(length >> 8);
    if (aCipher.Encrypt(aBuffer + KTripRecordHeader, padded) != padded) return 0;
    return KTripRecordHeader + padded;
}

int32_t TTripCodec::CloseRecord(uint8_t* aBuffer, int32_t aBits, int32_t aCapacity, TBitWriter& aWriter,
                                CTripFileStrategy& aFile, CTripEncryptionStrategy& aCipher) {
    const int32_t size = Finish(aBuffer, aBits, aCapacity, aWriter, aCipher);
    if (size == 0) return 0;
    aFile.WriteRecord(aBuffer, size);
    return size;
}

int32_t TTripCodec::CloseReportRecord(uint8_t* aBuffer, int32_t aBits, int32_t aCapacity, TBitWriter& aWriter,
                                      CTripEncryptionStrategy& aCipher) {
    return Finish(aBuffer, aBits, aCapacity, aWriter, aCipher);
}

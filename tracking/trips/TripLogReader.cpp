#include "tracking/trips/TripLogReader.h"

#include <cstring>

#include "foundation/stream/Blowfish.h"
#include "tracking/trips/TripCodec.h"

namespace {

uint32_t Le32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

// Bits least significant first; reading past the end sets the overrun.
struct TBitSource {
    const uint8_t* iData;
    int32_t iBits;
    int32_t iPos = 0;
    int32_t Left() const { return iBits - iPos; }
    uint32_t Take(int32_t aWidth) {
        uint32_t value = 0;
        for (int32_t i = 0; i < aWidth; ++i, ++iPos)
            if (iPos < iBits && (iData[iPos >> 3] >> (iPos & 7) & 1)) value |= 1u << i;
        return value;
    }
    int32_t Signed(int32_t aWidth) {
        const uint32_t raw = Take(aWidth);
        return (raw >> (aWidth - 1)) & 1 ? int32_t(raw | ~((1u << aWidth) - 1)) : int32_t(raw);
    }
    int32_t Code(int32_t aN, int32_t aS) {
        const int32_t value = Signed(aS);
        return value == -(1 << (aS - 1)) ? Signed(aN) : value;
    }
};

} // namespace

void CTripLogReader::SetTripKey(const uint8_t* aKey) {
    std::memcpy(iKey, aKey, KTripKeyLength);
    iHasKey = 1;
}

int32_t CTripLogReader::DecodePositions(TTripLogRecord& aRecord, const uint8_t* aPayload, int32_t aLength) {
    const bool altitude = aRecord.iType == ETripPositionsAltitude;
    const int32_t step = altitude ? 1 : 5, n = altitude ? 9 : 8, s = altitude ? 4 : 5;
    const int32_t header = altitude ? 14 : 12;
    if (aLength < header) return 0;
    aRecord.iSeconds = Le32(aPayload);
    TTripLogSample first;
    first.iLatitude = int32_t(Le32(aPayload + 4));
    first.iLongitude = int32_t(Le32(aPayload + 8));
    first.iAltitude = altitude ? int16_t(uint16_t(aPayload[12] | aPayload[13] << 8)) : 0;
    first.iHasPosition = 1;
    TBitSource bits{aPayload + header, (aLength - header) * 8};
    if (bits.Take(2) != uint32_t(KTripFlagPosition)) return 0;
    aRecord.iSamples[0] = first;
    aRecord.iSampleCount = 1;
    int64_t qy = TripQuantise(first.iLatitude, step), qx = TripQuantise(first.iLongitude, step);
    int64_t z = first.iAltitude;
    int64_t dy = 0, dx = 0, dz = 0;
    const int32_t smallest = 2 * s + (altitude ? 3 : 0) + 2;
    bool second = true;
    while (bits.Left() >= smallest) {
        if (aRecord.iSampleCount >= TTripLogRecord::KMaxSamples) return 0;
        const int32_t a = bits.Code(n, s), b = bits.Code(n, s), c = altitude ? bits.Code(7, 3) : 0;
        if (bits.Left() < 2) return 0;
        const uint32_t flag = bits.Take(2);
        if (flag != uint32_t(KTripFlagPosition) && flag != uint32_t(KTripFlagNoPosition)) return 0;
        if (second && flag != uint32_t(KTripFlagPosition)) return 0;
        if (second) {
            dy = a, dx = b, dz = c;
            second = false;
        } else {
            dy += a, dx += b, dz += c;
        }
        TTripLogSample& sample = aRecord.iSamples[aRecord.iSampleCount++];
        sample.iHasPosition = flag == uint32_t(KTripFlagPosition);
        if (sample.iHasPosition) {
            qy += dy, qx += dx, z += dz;
            const int64_t latitude = qy * step, longitude = qx * step;
            if (latitude < -9000000 || latitude > 9000000 || longitude < -18000000 || longitude > 18000000) return 0;
            sample.iLatitude = int32_t(latitude);
            sample.iLongitude = int32_t(longitude);
            sample.iAltitude = int32_t(z < -32768 ? -32768 : z > 32767 ? 32767 : z);
        } else {
            sample = TTripLogSample();
            dy = dx = dz = 0;
        }
    }
    // What is left is the zero fill of the last byte.
    while (bits.Left() > 0)
        if (bits.Take(1)) return 0;
    return 1;
}

int32_t CTripLogReader::Read(const uint8_t* aData, int32_t aLength,
                             const std::function<void(const TTripLogRecord&)>& aVisitor) {
    iGood = 0;
    if (!aData || aLength <= 0) return KReadComplete;
    int32_t at = 0;
    while (at < aLength) {
        if (aLength - at < KTripRecordHeader) return KReadTruncated;
        TTripLogRecord& record = iRecord;
        record = TTripLogRecord();
        record.iType = aData[at];
        record.iLength = aData[at + 1] | aData[at + 2] << 8;
        const int32_t padded = TripPaddedLength(record.iLength);
        if (record.iLength == 0) return KReadCorrupt;
        if (aLength - at - KTripRecordHeader < padded) return KReadTruncated;
        std::memcpy(iBody, aData + at + KTripRecordHeader, size_t(padded));
        switch (record.iType) {
        case ETripKey:
            if (record.iLength <= 13 || iBody[0] != 5 || iBody[1] != 0 ||
                std::memcmp(iBody + record.iLength - 9, KTripKeyTrailer, 9) != 0)
                return KReadCorrupt;
            break;
        case ETripCodec:
        case ETripType:
        case ETripTime:
        case ETripEvent:
        case ETripPositions:
        case ETripPositionsAltitude:
            if (!iHasKey) return KReadNoKey;
            BlowfishDecryptSwapped(iBody, padded, iKey, KTripKeyLength);
            break;
        default:
            return KReadUnknownFormat;
        }
        for (int32_t i = record.iLength; i < padded; ++i)
            if (iBody[i] != 0) return KReadCorrupt;  // a wrong key or damage
        record.iPayload = iBody;
        switch (record.iType) {
        case ETripCodec:
            if (record.iLength != 8 || std::memcmp(iBody, KTripCodecBytes, 8) != 0) return KReadUnknownFormat;
            break;
        case ETripType:
            if (record.iLength != 1 || iBody[0] < 1 || iBody[0] > 3) return KReadCorrupt;
            record.iValue = iBody[0];
            break;
        case ETripTime:
            if (record.iLength != 8) return KReadCorrupt;
            record.iSeconds = Le32(iBody);
            record.iValue = int32_t(Le32(iBody + 4));
            break;
        case ETripEvent:
            if (record.iLength != 5 || iBody[4] > 4) return KReadCorrupt;
            record.iSeconds = Le32(iBody);
            record.iValue = iBody[4];
            break;
        case ETripPositions:
        case ETripPositionsAltitude:
            if (!DecodePositions(record, iBody, record.iLength)) return KReadCorrupt;
            break;
        default:
            break;
        }
        if (aVisitor) aVisitor(record);
        at += KTripRecordHeader + padded;
        iGood = at;
    }
    return KReadComplete;
}

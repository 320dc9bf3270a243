/*
 * Decodes a map's packed outline tables into boxes and point lists in world units, and picks the
 * pen width for an effective scale. A decoded record tells how many bytes of point data belong to
 * it; the polyline decoder takes such bytes and hands finished lines to a callback. Multi-byte
 * values are little-endian and are read byte by byte, so the data needs no alignment.
 */
#include "render/renderer/BorderLines.h"

#include <cstdint>
#include <vector>

namespace {

uint32_t Read24(const uint8_t* aAt) { return uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16; }
uint32_t Read16(const uint8_t* aAt) { return uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8; }
int32_t Read32(const uint8_t* aAt) {
    return int32_t(uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16 | uint32_t(aAt[3]) << 24);
}

}  // namespace

// The width does not fall steadily: it goes from 8 down to 1 at scale 767, jumps back to 3 at 768
// and reaches 1 again from 4096.
int32_t BorderPenWidth(int32_t aScale) {
    const int32_t s = aScale;
    if (s <= 4) return 8;
    if (s <= 8) return 7;
    if (s <= 16) return 6;
    if (s <= 24) return 5;
    if (s <= 48) return 4;
    if (s < 97) return 3;
    if (s <= 128) return 2;
    if (s <= 767) return 1;
    if (s <= 2047) return 3;
    if (s <= 4095) return 2;
    return 1;
}

TBorderRecord DecodeBorderRecord(const uint8_t* aRecord, int32_t aShift) {
    TBorderRecord record;
    // A 24-bit value times 10 outgrows 32 bits once the shift reaches 4, hence the 64-bit sums.
    // Raw 3600000 at shift 0 gives 0 on either axis, as both formulas come to the same result.
    const int64_t x = (int64_t(Read24(aRecord)) << aShift) * 10 - 36000000;
    const int64_t y = ((int64_t(Read24(aRecord + 3)) << aShift) * 5 - 18000000) * 2;
    const int64_t w = (int64_t(Read16(aRecord + 6)) * 10) << aShift;
    const int64_t h = (int64_t(Read16(aRecord + 8)) * 10) << aShift;
    record.iBox = TRect(int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h));
    const uint32_t word = Read16(aRecord + 10);
    record.iLength = int32_t(word & 0x0FFF);
    record.iKind = int32_t(word >> 12);
    return record;
}

bool DecodeBorderPolylines(const uint8_t* aData, int32_t aLength, int32_t aShift,
                           void (*aLine)(void* aContext, const TPoint* aPoints, int32_t aCount), void* aContext) {
    std::vector<TPoint> points;
    int32_t at = 0;
    // A delta: a byte b means b - 127, the byte 255 a 16-bit delta after it.
    auto delta = [&](int32_t& aOut, uint8_t& aRaw) {
        if (at >= aLength) return false;
        aRaw = aData[at++];
        if (aRaw != 255) {
            aOut = int32_t(aRaw) - 127;
            return true;
        }
        if (at + 2 > aLength) return false;
        aOut = int16_t(Read16(aData + at));
        at += 2;
        return true;
    };
    while (at + 8 <= aLength) {
        points.clear();
        TPoint p(int32_t(uint32_t(Read32(aData + at)) << aShift), int32_t(uint32_t(Read32(aData + at + 4)) << aShift));
        at += 8;
        points.push_back(p);
        for (;;) {
            int32_t dx = 0, dy = 0;
            uint8_t rawX = 0, rawY = 0;
            if (!delta(dx, rawX) || !delta(dy, rawY)) return false;
            // The pair 0, 127 would otherwise read as a step of (-127, 0), so that step has to be
            // written in the 16-bit form, whose raw byte is 255.
            if (rawX == 0 && rawY == 127) break;  // the end of the polyline
            // Damaged data may step a point off the coordinate range: such
            // a polyline is refused, as data that ends inside one is.
            const int64_t x = int64_t(p.x) + (int64_t(dx) << aShift), y = int64_t(p.y) + (int64_t(dy) << aShift);
            if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
            p = TPoint(int32_t(x), int32_t(y));
            points.push_back(p);
        }
        // The buffer is reused for the next polyline, so the points are valid only during the
        // call. Lines handed over before a failure are not taken back.
        aLine(aContext, points.data(), int32_t(points.size()));
    }
    // One to seven bytes left over make the result false; empty data gives true.
    return at == aLength;
}

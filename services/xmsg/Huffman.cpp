/*
 * Codes bytes with one fixed Huffman table as a four-byte count, the codes packed from the highest
 * bit down, and a zero-filled ending. Codes and decoding bounds are derived from KLengths once and
 * shared by both directions. The decompressor decodes as it is read, whereas the compressor takes
 * in its whole source on the first read. Writer and reader must agree on EndingBytes, or
 * SkipEnding stops at the wrong place.
 */
#include "services/xmsg/Huffman.h"

#include <cstring>

namespace {

// Code lengths of the byte values 0x00 to 0xFF, sixteen to a row.
constexpr uint8_t KLengths[256] = {
    4, 8, 11, 11, 11, 11, 8, 6, 7, 5, 7, 11, 11, 11, 10, 10,
    10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11,
    4, 11, 10, 11, 11, 11, 11, 11, 8, 8, 11, 7, 11, 6, 9, 8,
    4, 4, 5, 5, 5, 5, 5, 5, 5, 6, 9, 11, 7, 11, 7, 11,
    12, 8, 10, 9, 9, 10, 11, 10, 9, 11, 11, 10, 9, 9, 7, 5,
    9, 11, 9, 8, 10, 10, 9, 10, 11, 11, 10, 11, 11, 11, 12, 11,
    11, 6, 7, 8, 7, 5, 9, 8, 8, 6, 10, 9, 7, 8, 6, 7,
    8, 11, 6, 7, 6, 8, 8, 9, 6, 9, 10, 10, 10, 10, 10, 10,
    10, 10, 11, 10, 11, 12, 11, 11, 12, 12, 10, 11, 11, 11, 11, 11,
    11, 11, 11, 11, 10, 11, 11, 10, 9, 10, 10, 10, 10, 10, 10, 10,
    10, 11, 10, 10, 11, 11, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11,
    10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 12, 11, 11, 11, 11,
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 10, 10, 10, 10,
    10, 11, 11, 10, 10, 11, 11, 11, 10, 10, 10, 10, 9, 10, 10, 10,
    10, 10, 10, 11, 10, 10, 11, 10, 10, 10, 10, 10, 11, 11, 10, 11,
    11, 11, 11, 12, 11, 11, 11, 11, 11, 11, 11, 11, 11, 12, 11, 9,
};

constexpr int32_t KMax = THuffmanCode::KMaxLength;

// Bytes the coder writes after the codes: the partly filled byte (written
// even when it holds no code bits) and enough zero bytes for a decoder's
// 12-bit look-ahead at the last code.
int64_t EndingBytes(int64_t aCodeBits, int32_t aLastLength) {
    int64_t bytes = 1;
    if (aLastLength > 0) {
        // The last code starts aLastLength bits before the end, and the decoder needs 12 bits from
        // there. A single 4-bit code gives e = 4 + 12 - 4 - 8 = 4, so one more byte follows the
        // partly filled one.
        const int32_t e = int32_t(aCodeBits % 8) + KMax - aLastLength - 8;
        if (e > 0) bytes += (e + 7) / 8;
    }
    return bytes;
}

} // namespace

THuffmanCode::THuffmanCode() {
    std::memcpy(iLength, KLengths, sizeof iLength);
    int32_t count[KMax + 1] = {};
    for (int32_t b = 0; b < 256; ++b) ++count[iLength[b]];
    // The bytes by length, longest first, each length in value order.
    int32_t position = 0;
    for (int32_t n = KMax; n >= 1; --n) {
        iFirstSymbol[n] = position;
        for (int32_t b = 0; b < 256; ++b)
            if (iLength[b] == n) iSymbols[position++] = uint8_t(b);
    }
    uint32_t code = 0;
    int32_t previous = 0;
    for (int32_t i = 0; i < position; ++i) {
        const uint8_t b = iSymbols[i];
        const int32_t n = iLength[b];
        // Codes count up from 0 at the longest length and lose low bits when the length drops. The
        // eight 12-bit codes are 0 to 7, so the first 11-bit code is (7 + 1) >> 1 = 4.
        if (i > 0) code = (code + 1) >> (previous - n);
        iCode[b] = uint16_t(code);
        previous = n;
    }
    for (int32_t n = 0; n <= KMax; ++n) {
        if (count[n] && n > 0) {
            iFirstCode[n] = iCode[iSymbols[iFirstSymbol[n]]];
            iBound[n] = iFirstCode[n] << (KMax - n);
        } else {
            iFirstCode[n] = 0;
            // Above any 12-bit value, so Decode passes over lengths that no byte uses.
            iBound[n] = 1u << KMax;
        }
    }
}

void THuffmanCode::Decode(uint32_t aBits12, uint8_t& aByte, int32_t& aLength) const {
    // Left-aligned to 12 bits, shorter codes have the higher values, so the first bound not above
    // the bits gives the length. For bits 9 that is the 11-bit bound, 8; the index is (9 >> 1) - 4
    // = 0, which yields byte 0x02.
    int32_t n = 1;
    while (n < KMax && iBound[n] > aBits12) ++n;
    const uint32_t index = (aBits12 >> (KMax - n)) - iFirstCode[n];
    aByte = iSymbols[iFirstSymbol[n] + int32_t(index)];
    aLength = n;
}

const THuffmanCode& XMsgHuffmanCode() {
    static const THuffmanCode code;
    return code;
}

int32_t HuffmanCodedLength(const uint8_t* aPlain, int32_t aLength) {
    const THuffmanCode& code = XMsgHuffmanCode();
    int64_t bits = 0;
    int32_t last = 0;
    for (int32_t i = 0; i < aLength; ++i) bits += last = code.Length(aPlain[i]);
    return int32_t(4 + bits / 8 + EndingBytes(bits, last));
}

int32_t HuffmanEncode(const uint8_t* aPlain, int32_t aLength, TByteBuffer& aOut) {
    if (aLength < 0) return 0;
    const THuffmanCode& code = XMsgHuffmanCode();
    // Room for the whole result is made here, which is why the appends below go unchecked.
    if (!aOut.Reserve(aOut.Length() + HuffmanCodedLength(aPlain, aLength))) return 0;
    const uint32_t n = uint32_t(aLength);
    const uint8_t count[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    aOut.Append(count, 4);
    uint32_t held = 0;  // bits waiting, low aligned
    int32_t heldCount = 0;
    int64_t bits = 0;
    int32_t last = 0;
    for (int32_t i = 0; i < aLength; ++i) {
        last = code.Length(aPlain[i]);
        // At most 7 bits wait here, so with a 12-bit code held never exceeds 19 bits.
        held = (held << last) | code.Code(aPlain[i]);
        heldCount += last;
        bits += last;
        while (heldCount >= 8) {
            heldCount -= 8;
            aOut.AppendByte(uint8_t(held >> heldCount));
        }
        held &= (1u << heldCount) - 1;
    }
    // Pads with zeros on the right; with no bits waiting it is a zero byte. EndingBytes counts
    // this byte, hence the -1 below.
    aOut.AppendByte(uint8_t(held << (8 - heldCount)));
    aOut.AppendFill(0, int32_t(EndingBytes(bits, last) - 1));
    return 1;
}

// ---- decoder ------------------------------------------------------------------

int32_t CHuffmanDecompressor::ReadCount() {
    uint8_t count[4];
    if (!ReadExactly(iInner, count, 4)) {
        iState.iFailed = 1;
        return 0;
    }
    iState.iBytesRead += 4;
    const uint32_t n = (uint32_t(count[0]) << 24) | (uint32_t(count[1]) << 16) | (uint32_t(count[2]) << 8) | count[3];
    // A count beyond what any message of ours holds cannot be real data; the
    // bytes run out long before it is reached anyway.
    iState.iCount = n > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(n);
    return 1;
}

int32_t CHuffmanDecompressor::Fill() {
    // One byte at a time, so that no more of iInner is consumed than the look-ahead needs.
    while (iState.iHeld < KMax) {
        uint8_t byte;
        if (iInner.Read(&byte, 1) != 1) return 0;
        ++iState.iBytesRead;
        iState.iBits = (iState.iBits << 8) | byte;
        iState.iHeld += 8;
    }
    return 1;
}

int32_t CHuffmanDecompressor::Read(uint8_t* aBuffer, int32_t aLength) {
    if (iState.iFailed) return 0;
    if (iState.iCount < 0 && !ReadCount()) return 0;
    const THuffmanCode& code = XMsgHuffmanCode();
    int32_t done = 0;
    while (done < aLength && iState.iDelivered < iState.iCount) {
        if (!Fill()) {
            // Bytes decoded before the source ran dry are still returned; later calls give 0.
            iState.iFailed = 1;
            break;
        }
        const uint32_t top = (iState.iBits >> (iState.iHeld - KMax)) & 0xFFF;
        uint8_t byte;
        int32_t length;
        code.Decode(top, byte, length);
        iState.iHeld -= length;
        iState.iBits &= (1u << iState.iHeld) - 1;
        iState.iCodeBits += length;
        iState.iLastLength = length;
        aBuffer[done++] = byte;
        ++iState.iDelivered;
    }
    return done;
}

int32_t CHuffmanDecompressor::SkipEnding() {
    if (iState.iFailed) return 0;
    if (iState.iCount < 0 && !ReadCount()) return 0;
    // Right only once all bytes have been read, as iCodeBits covers just those decoded. A 4-bit
    // and then a 12-bit code make 4 + 2 + 1 = 7 bytes, of which decoding took 6, leaving one to
    // skip.
    const int64_t written = 4 + iState.iCodeBits / 8 + EndingBytes(iState.iCodeBits, iState.iLastLength);
    for (int64_t i = iState.iBytesRead; i < written; ++i) {
        uint8_t byte;
        if (iInner.Read(&byte, 1) != 1) return 0;
        ++iState.iBytesRead;
    }
    return 1;
}

void CHuffmanDecompressor::Mark() {
    // The held bits were already taken from iInner, so both positions must be saved and restored
    // together.
    iMarked = iState;
    iInner.Mark();
}

void CHuffmanDecompressor::Reset() {
    iState = iMarked;
    iInner.Reset();
}

// ---- coder --------------------------------------------------------------------

int32_t CHuffmanCompressor::Read(uint8_t* aBuffer, int32_t aLength) {
    if (!iStarted) {
        iStarted = 1;
        TByteBuffer plain;
        uint8_t chunk[4096];
        // The count comes before the codes, so the whole source must be read before any byte can
        // go out.
        for (int32_t got; (got = iInner.Read(chunk, sizeof chunk)) > 0;) {
            if (!plain.Append(chunk, got)) {
                iFailed = 1;
                return 0;
            }
        }
        if (!HuffmanEncode(plain.Data(), plain.Length(), iCoded)) {
            iFailed = 1;
            return 0;
        }
    }
    int32_t count = iCoded.Length() - iCursor;
    if (count > aLength) count = aLength;
    if (count <= 0) return 0;
    std::memcpy(aBuffer, iCoded.Data() + iCursor, size_t(count));
    iCursor += count;
    return count;
}

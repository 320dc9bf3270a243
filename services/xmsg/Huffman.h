// The fixed Huffman code of XMsg messages and its coder and decoder.
//
// The code is canonical over byte values: every byte has a code of 4 to 12
// bits, the longest codes are the numerically smallest, and within one
// length a lower byte value has the lower code. A coded stream is the plain
// byte count (four bytes, most significant first), the codes packed from the
// most significant bit down, and an ending of zero bits that lets a decoder
// hold 12 bits of look-ahead while it reads the last code.
#pragma once
#include <cstdint>

#include "services/common/ByteBuffer.h"
#include "services/xmsg/ByteSource.h"

class THuffmanCode {
public:
    static constexpr int32_t KMaxLength = 12;

    THuffmanCode();
    int32_t Length(uint8_t aByte) const { return iLength[aByte]; }
    uint32_t Code(uint8_t aByte) const { return iCode[aByte]; }
    // Decodes the symbol at the top of 12 held bits: the byte and its length.
    void Decode(uint32_t aBits12, uint8_t& aByte, int32_t& aLength) const;

private:
    uint8_t iLength[256];
    uint16_t iCode[256];
    // Per length: the smallest code shifted to 12 bits (0x1000 when the
    // length does not occur), the smallest code, and where its bytes start
    // in iSymbols (which lists the bytes by length, then value).
    uint32_t iBound[KMaxLength + 1];
    uint32_t iFirstCode[KMaxLength + 1];
    int32_t iFirstSymbol[KMaxLength + 1];
    uint8_t iSymbols[256];
};

// The one code, built on first use.
const THuffmanCode& XMsgHuffmanCode();

// Appends the coded stream of aLength plain bytes: 1, or 0 when memory ran out.
int32_t HuffmanEncode(const uint8_t* aPlain, int32_t aLength, TByteBuffer& aOut);
// The byte count of the coded stream of these plain bytes.
int32_t HuffmanCodedLength(const uint8_t* aPlain, int32_t aLength);

// Delivers the plain bytes of a coded stream read from an inner source.
// Read returns 0 once the count is reached, and also when the inner source
// ran dry or announced a count beyond what it can hold (Failed then says so).
class CHuffmanDecompressor : public MSource {
public:
    explicit CHuffmanDecompressor(MSource& aInner) : iInner(aInner) {}
    int32_t Read(uint8_t* aBuffer, int32_t aLength) override;
    void Mark() override;
    void Reset() override;

    bool Failed() const { return iState.iFailed != 0; }
    int32_t PlainCount() const { return iState.iCount; }  // -1 before it is read
    // After the last symbol: reads the ending bytes the coder wrote beyond the
    // decoder's own look-ahead, so that what follows the coded stream (a
    // message's trailer) is read from where the coder put it. 1, or 0 when
    // the inner source ran dry.
    int32_t SkipEnding();

private:
    struct TState {
        int32_t iCount = -1;
        int32_t iDelivered = 0;
        uint32_t iBits = 0;       // held bits, aligned to the low end
        int32_t iHeld = 0;        // number of held bits
        int64_t iBytesRead = 0;   // coded bytes taken from the inner source
        int64_t iCodeBits = 0;    // the length of all codes decoded
        int32_t iLastLength = 0;
        int32_t iFailed = 0;
    };
    int32_t ReadCount();
    int32_t Fill();  // tops the held bits up to 12; 0 when the source is dry

    MSource& iInner;
    TState iState;
    TState iMarked;
};

// Delivers the coded stream of everything an inner source holds (read whole
// at the first call).
class CHuffmanCompressor : public MSource {
public:
    explicit CHuffmanCompressor(MSource& aInner) : iInner(aInner) {}
    int32_t Read(uint8_t* aBuffer, int32_t aLength) override;
    void Mark() override { iMark = iCursor; iInner.Mark(); }
    void Reset() override { iCursor = iMark; iInner.Reset(); }
    bool Failed() const { return iFailed != 0; }

private:
    MSource& iInner;
    TByteBuffer iCoded;
    int32_t iStarted = 0;
    int32_t iFailed = 0;
    int32_t iCursor = 0;
    int32_t iMark = 0;
};

// The byte sources every XMsg reader and coder takes its bytes from: read
// forward, remember a position, go back to it.
#pragma once
#include <cstdint>

class MSource {
public:
    virtual ~MSource() = default;
    // Up to aLength bytes into aBuffer: the number delivered, 0 at the end.
    virtual int32_t Read(uint8_t* aBuffer, int32_t aLength) = 0;
    virtual void Mark() = 0;   // remembers the current position
    virtual void Reset() = 0;  // goes back to the remembered position
};

// Reads a memory buffer of a known length (the buffer is not copied). The
// mark starts at the buffer's start. A reader of outside input always knows
// how many bytes it holds, so a source here is always bounded.
class CBufSource : public MSource {
public:
    CBufSource(const uint8_t* aBuffer, int32_t aLength)
        : iBuffer(aBuffer), iLength(aBuffer && aLength > 0 ? aLength : 0) {}
    int32_t Read(uint8_t* aBuffer, int32_t aLength) override;
    void Mark() override { iMark = iCursor; }
    void Reset() override { iCursor = iMark; }
    int32_t Position() const { return iCursor; }

private:
    const uint8_t* iBuffer;
    int32_t iLength;
    int32_t iCursor = 0;
    int32_t iMark = 0;
};

// Reads exactly aLength bytes from aSource: 1, or 0 when it ran dry first.
int32_t ReadExactly(MSource& aSource, uint8_t* aBuffer, int32_t aLength);

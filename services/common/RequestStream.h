// Receives a streamed reply body piece by piece: a download's target, and
// the request handler that passes a transfer's body on to it.
#pragma once
#include <cstdint>

class MRequestStream {
public:
    virtual ~MRequestStream() = default;
    virtual bool Write(const uint8_t* aBytes, int32_t aLength) = 0;  // false refuses the data
    virtual int32_t ExtraBufferSize() = 0;
};

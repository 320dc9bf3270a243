// The run-length decoder some features apply to buffer arguments: a control
// byte below 0x80 stands for itself; 0x80 or more is followed by a value
// byte repeated (control & 0x7F) times.
#pragma once
#include <cstdint>

#include "services/xmsg/ByteSource.h"

class CRLEDecompressor : public MSource {
public:
    explicit CRLEDecompressor(MSource& aInner) : iInner(aInner) {}
    int32_t Read(uint8_t* aBuffer, int32_t aLength) override;
    void Mark() override;
    void Reset() override;
    // A run control without its value byte ended the stream.
    bool Failed() const { return iState.iFailed != 0; }

private:
    struct TState {
        int32_t iRunLeft = 0;
        uint8_t iRunValue = 0;
        int32_t iFailed = 0;
    };
    MSource& iInner;
    TState iState;
    TState iMarked;
};

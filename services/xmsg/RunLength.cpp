#include "services/xmsg/RunLength.h"

int32_t CRLEDecompressor::Read(uint8_t* aBuffer, int32_t aLength) {
    int32_t done = 0;
    while (done < aLength && !iState.iFailed) {
        if (iState.iRunLeft > 0) {
            aBuffer[done++] = iState.iRunValue;
            --iState.iRunLeft;
            continue;
        }
        uint8_t control;
        if (iInner.Read(&control, 1) != 1) break;  // the end of the stream
        if (control < 0x80) {
            aBuffer[done++] = control;
            continue;
        }
        if (iInner.Read(&iState.iRunValue, 1) != 1) {
            iState.iFailed = 1;
            break;
        }
        iState.iRunLeft = control & 0x7F;
    }
    return done;
}

void CRLEDecompressor::Mark() {
    iMarked = iState;
    iInner.Mark();
}

void CRLEDecompressor::Reset() {
    iState = iMarked;
    iInner.Reset();
}

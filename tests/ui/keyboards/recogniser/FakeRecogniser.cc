// A recogniser library for the tests of the library recogniser: it answers
// with what it was told, so that the calls can be checked. Candidates: the
// character U+4E00 + number of strokes - 1, then a digit for the character
// set (1, 2 or 3), then U+4E00 + the candidate number asked, then U+4E00 +
// the box width / 10. Init fails unless the first two context words were
// cleared and the work memory is the size asked for.
#include <cstdint>
#include <cstring>

// The context under the interface's own name, as a library built against
// the interface declares it: the sanitizers check that an entry point is
// called through a pointer of its own type.
struct TRecogniserContext {
    int32_t iWord0;
    int32_t iWord1;
    void* iMemory;
    int32_t iSize;
};
using TContext = TRecogniserContext;

namespace {
struct TState {
    int32_t iInitialised, iType, iNumber;
    int16_t iBox[4];
};
TState& State(TContext* aContext) { return *static_cast<TState*>(aContext->iMemory); }
} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int32_t PPHWRGetRamSize(TContext*) { return 4096; }

EXPORT int32_t PPHWRInit(TContext* aContext) {
    if (aContext->iWord0 || aContext->iWord1 || !aContext->iMemory || aContext->iSize != 4096) return -1;
    std::memset(aContext->iMemory, 0, 4096);
    aContext->iWord0 = 0x1234;  // the library's own
    State(aContext).iInitialised = 1;
    return 0;
}

EXPORT int32_t PPHWRSetType(TContext* aContext, int32_t aType) {
    State(aContext).iType = aType;
    return 0;
}

EXPORT int32_t PPHWRSetBox(TContext* aContext, const int16_t* aBox) {
    std::memcpy(State(aContext).iBox, aBox, sizeof State(aContext).iBox);
    return 0;
}

EXPORT int32_t PPHWRSetCandidateNum(TContext* aContext, int32_t aNumber) {
    State(aContext).iNumber = aNumber;
    return 0;
}

EXPORT int32_t PPHWRRecognize(TContext* aContext, const int16_t* aInk, uint16_t* aOut) {
    const TState& state = State(aContext);
    if (!state.iInitialised) return -1;
    int32_t strokes = 0, i = 0;
    for (; i < 1024 && !(aInk[i] == -1 && aInk[i + 1] == 0); i += 2)
        if (aInk[i] == -1 && aInk[i + 1] == -1) ++strokes;
    if (i > 0) ++strokes;
    aOut[0] = uint16_t(0x4E00 + strokes - 1);
    aOut[1] = uint16_t(state.iType == 0x17FF ? '3' : state.iType == 0x27FF ? '2' : state.iType == 0x7FF ? '1' : '0');
    aOut[2] = uint16_t(0x4E00 + state.iNumber);
    aOut[3] = uint16_t(0x4E00 + (state.iBox[2] - state.iBox[0]) / 10);
    aOut[4] = 0;
    return 0;
}

// The byte stream a peer process sends to the inter-process port, cut into
// frames by the SLIP decoder in pieces of the sizes the input chooses. Every
// frame it delivers, framed again and decoded, comes back the same; the
// decoder never holds more than the longest frame it takes.
// fuzz-runs: 20000
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "reflection/core/WireFormat.h"

namespace {

using namespace reflection;

struct TFrames : MSlipDecodeHandler, MSlipEncodeHandler {
    std::vector<std::vector<uint8_t>> iFrames;
    std::vector<uint8_t> iEncoded;
    void OnDecoded(const uint8_t* aBytes, uint32_t aLength) override {
        if (aLength == 0 || aLength > KMaxFrameLength) std::abort();
        iFrames.emplace_back(aBytes, aBytes + aLength);
    }
    void OnEncoded(const uint8_t* aBytes, uint32_t aLength, int32_t) override {
        iEncoded.insert(iEncoded.end(), aBytes, aBytes + aLength);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize < 1 || aSize > (4u << 20)) return 0;
    // The first byte: the size of the pieces the stream arrives in.
    const size_t piece = size_t(aData[0]) * 16 + 1;
    const uint8_t* stream = aData + 1;
    const size_t length = aSize - 1;
    TFrames first;
    CSlipDecoder decoder(&first);
    for (size_t at = 0; at < length; at += piece) {
        const size_t n = length - at < piece ? length - at : piece;
        decoder.Decode(stream + at, uint32_t(n));
        if (decoder.Pending() > KMaxFrameLength) std::abort();
    }
    // Framed again and read back: the same frames, in order.
    TFrames again;
    CSlipEncoder encoder(&again);
    for (const auto& frame : first.iFrames)
        if (encoder.Encode(frame.data(), uint32_t(frame.size()), 1) != 1) std::abort();
    CSlipDecoder second(&again);
    if (!again.iEncoded.empty()) second.Decode(again.iEncoded.data(), uint32_t(again.iEncoded.size()));
    if (again.iFrames != first.iFrames) std::abort();
    return 0;
}

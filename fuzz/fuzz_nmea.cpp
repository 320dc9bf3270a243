// Receiver text into the NMEA parser, cut into chunks by the input's own
// bytes, and the same text as one positioning-log record per line.
#include <cstdint>
#include <cstring>
#include <vector>

#include "positioning/NmeaParser.h"
#include "positioning/RecordSources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    TGpsFix fix;
    CNmeaParser parser(&fix);
    const char* text = reinterpret_cast<const char*>(aData);
    // The first byte sets the chunk length, so that sentences are cut
    // everywhere across the runs.
    const size_t chunk = aSize ? size_t(aData[0] % 97) + 1 : 1;
    for (size_t at = 0; at < aSize; at += chunk) {
        const size_t n = aSize - at < chunk ? aSize - at : chunk;
        parser.FeedBytes(text + at, int32_t(n));
        parser.TakeNewEpoch();
    }
    // Whole sentences as text, the way the driver hands them over.
    std::vector<char> copy(text, text + aSize);
    copy.push_back(0);
    parser.FeedText(copy.data());
    parser.ProcessSentence(copy.data());
    double time = 0;
    int32_t dataId = 0;
    const char* recordText = nullptr;
    ParseLogRecordLine(copy.data(), time, dataId, recordText);
    TReplayHeader header;
    uint32_t mask = 0;
    ParseMaskText(copy.data(), header, mask);
    return 0;
}

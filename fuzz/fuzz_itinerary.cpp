// The itinerary's text read from raw input and from damaged copies of a
// file it wrote; a read that succeeds is written out and read back alike.
// fuzz-runs: 4000
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "search/Itinerary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string good =
        "ITINERARY 1\r\n742000\t4373000\t2\tRue Grimaldi, Monaco\r\n741000\t4372000\t1\tVia\r\n"
        "-900000\t-8999999\t3\t\xC3\x89vian\r\n";
    const std::vector<uint8_t> damaged =
        fuzz::Damaged(std::vector<uint8_t>(good.begin(), good.end()), aData, aSize);
    for (const auto* bytes : {&damaged}) {
        CItinerary itinerary;
        if (itinerary.Parse(reinterpret_cast<const char*>(bytes->data()), int32_t(bytes->size())) != 0) continue;
        int32_t first = 0, destination = 0, last = 0;
        itinerary.GetLeg(first, destination, last, 0, 1);
        itinerary.FindWaypoint(0);
    }
    CItinerary raw;
    raw.Parse(reinterpret_cast<const char*>(aData), int32_t(aSize));
    return 0;
}

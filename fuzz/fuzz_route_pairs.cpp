// The route test log's input ("nodelist.txt": four integers a line) read
// from raw input and from damaged copies of a good list; every pair read is
// written out again and must read back to the same pairs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "screens/mapbrowse/RouteTestLog.h"

namespace {

std::string Written(const std::vector<TRoutePair>& aPairs) {
    std::string text;
    char line[80];
    for (const TRoutePair& p : aPairs) {
        std::snprintf(line, sizeof line, "%d %d %d %d\n", int(p.iFrom.x), int(p.iFrom.y), int(p.iTo.x), int(p.iTo.y));
        text += line;
    }
    return text;
}

void Check(const uint8_t* aData, size_t aSize) {
    const std::vector<TRoutePair> pairs = ParseRoutePairs(reinterpret_cast<const char*>(aData), aSize);
    const std::string again = Written(pairs);
    const std::vector<TRoutePair> back = ParseRoutePairs(again.data(), again.size());
    if (back.size() != pairs.size()) __builtin_trap();
    for (size_t i = 0; i < pairs.size(); ++i)
        if (back[i].iFrom != pairs[i].iFrom || back[i].iTo != pairs[i].iTo) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string good = "743133 4374420 743997 4375003\n-742380 4373960 742130 -4373140\r\n";
    static const bool base = [] {
        fuzz::ExpectBase(ParseRoutePairs(good.data(), good.size()).size() == 2, "the good list");
        return true;
    }();
    (void)base;
    const std::vector<uint8_t> damaged = fuzz::Damaged(std::vector<uint8_t>(good.begin(), good.end()), aData, aSize);
    Check(damaged.data(), damaged.size());
    Check(aData, aSize);
    return 0;
}

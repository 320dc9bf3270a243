// Coordinates and map points typed or stored as text (the coordinate entry,
// settings and debug settings): any bytes, read to their end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/geometry/CoordinateText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<char> text(aData, aData + aSize);
    text.push_back(0);
    const char* cursor = text.data();
    const char* end = text.data() + aSize;
    // Every coordinate of the text in turn, as a reader that goes on where
    // the last one stopped; each call moves on or the loop ends.
    for (int32_t k = 0; k < 64 && cursor < end && *cursor; ++k) {
        const char* before = cursor;
        (void)ParseCoordinate(cursor);
        if (cursor <= before) ++cursor;
        if (cursor > end) __builtin_trap();
    }
    TPoint point;
    (void)ParseMapPoint(text.data(), point);
    return 0;
}

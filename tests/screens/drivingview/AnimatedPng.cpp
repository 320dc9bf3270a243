/*
 * Builds a whole animated PNG in memory and opens the output file only after every frame has been
 * encoded. One palette is gathered over all frames first; then each frame becomes palette indexes,
 * is compared with the frame before and is stored as a deflated rectangle. The colour lookup, the
 * sequence counter and the previous indexes carry over between frames, so frames must be encoded
 * in order.
 */
#include "tests/screens/drivingview/AnimatedPng.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace {

// One less than an 8-bit index can hold: colours take 0 to 254, which keeps 255 free for
// KUnchanged.
constexpr int32_t KColours = 255;       // the palette's colours
constexpr uint8_t KUnchanged = 255;     // the transparent index of a frame's unchanged pixels

void Put32(std::vector<uint8_t>& aOut, uint32_t aValue) {
    for (int32_t shift = 24; shift >= 0; shift -= 8) aOut.push_back(uint8_t(aValue >> shift));
}
void Put16(std::vector<uint8_t>& aOut, uint32_t aValue) {
    aOut.push_back(uint8_t(aValue >> 8));
    aOut.push_back(uint8_t(aValue));
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length is written.
void Chunk(std::vector<uint8_t>& aFile, const char* aType, const std::vector<uint8_t>& aData) {
    Put32(aFile, uint32_t(aData.size()));
    const size_t start = aFile.size();
    aFile.insert(aFile.end(), aType, aType + 4);
    aFile.insert(aFile.end(), aData.begin(), aData.end());
    const uLong crc = crc32(0, aFile.data() + start, uInt(aFile.size() - start));
    Put32(aFile, uint32_t(crc));
}

// The low bits stay 0: white, 0xFFFF, gives 248, 252, 248.
void Rgb(uint16_t aPixel, int32_t& aR, int32_t& aG, int32_t& aB) {
    aR = ((aPixel >> 11) & 31) << 3;
    aG = ((aPixel >> 5) & 63) << 2;
    aB = (aPixel & 31) << 3;
}

// Rows of indexes, each after filter byte 0, deflated.
bool Deflate(const std::vector<uint8_t>& aIndexes, int32_t aWidth, int32_t aHeight, std::vector<uint8_t>& aOut) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(aWidth + 1) * size_t(aHeight));
    for (int32_t y = 0; y < aHeight; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), aIndexes.begin() + size_t(y) * size_t(aWidth),
                   aIndexes.begin() + size_t(y + 1) * size_t(aWidth));
    }
    // compressBound gives the worst case; compress2 then sets size to the real length, and the
    // second resize trims to it.
    uLongf size = compressBound(uLong(raw.size()));
    aOut.resize(size);
    if (compress2(aOut.data(), &size, raw.data(), uLong(raw.size()), 9) != Z_OK) return false;
    aOut.resize(size);
    return true;
}

}  // namespace

bool WriteAnimatedPng(const std::string& aPath, const std::vector<TAnimationFrame>& aFrames, int32_t aWidth,
                      int32_t aHeight) {
    const size_t count = size_t(aWidth) * size_t(aHeight);
    if (aFrames.empty() || aWidth <= 0 || aHeight <= 0) return false;
    // The loops below index each frame by width and height unchecked, so the sizes must match
    // exactly.
    for (const TAnimationFrame& frame : aFrames)
        if (frame.iPixels.size() != count) return false;
    // The commonest colours make the palette; every colour is drawn in its
    // nearest entry.
    std::vector<uint32_t> uses(65536, 0);
    for (const TAnimationFrame& frame : aFrames)
        for (uint16_t p : frame.iPixels) ++uses[p];
    std::vector<uint16_t> colours;
    for (uint32_t c = 0; c < 65536; ++c)
        if (uses[c]) colours.push_back(uint16_t(c));
    // Equal counts keep their ascending colour order, so the same frames give the same palette.
    std::stable_sort(colours.begin(), colours.end(), [&](uint16_t aA, uint16_t aB) { return uses[aA] > uses[aB]; });
    if (colours.size() > size_t(KColours)) colours.resize(KColours);
    std::vector<int16_t> index(65536, -1);
    // Palette colours are entered in the table before the first call, so only dropped colours are
    // searched for, once each. On a tie the earlier, at least as common entry wins.
    auto indexOf = [&](uint16_t aPixel) {
        if (index[aPixel] >= 0) return uint8_t(index[aPixel]);
        int32_t r, g, b, best = 0;
        int64_t bestDistance = INT64_MAX;
        Rgb(aPixel, r, g, b);
        for (size_t i = 0; i < colours.size(); ++i) {
            int32_t pr, pg, pb;
            Rgb(colours[i], pr, pg, pb);
            // A difference of 8 costs 192 in red, 256 in green and 128 in blue.
            const int64_t d = int64_t(r - pr) * (r - pr) * 3 + int64_t(g - pg) * (g - pg) * 4 + int64_t(b - pb) * (b - pb) * 2;
            if (d < bestDistance) bestDistance = d, best = int32_t(i);
        }
        index[aPixel] = int16_t(best);
        return uint8_t(best);
    };
    for (size_t i = 0; i < colours.size(); ++i) index[colours[i]] = int16_t(i);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> data;
    Put32(data, uint32_t(aWidth));
    Put32(data, uint32_t(aHeight));
    data.insert(data.end(), {8, 3, 0, 0, 0});
    Chunk(file, "IHDR", data);
    data.clear();
    Put32(data, uint32_t(aFrames.size()));
    Put32(data, 0);  // plays for ever
    Chunk(file, "acTL", data);
    data.clear();
    // All 256 entries are written, unused ones black, so that index 255 exists for the transparent
    // pixel.
    for (int32_t i = 0; i < 256; ++i) {
        int32_t r = 0, g = 0, b = 0;
        if (size_t(i) < colours.size()) Rgb(colours[size_t(i)], r, g, b);
        data.insert(data.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    }
    Chunk(file, "PLTE", data);
    data.assign(256, 255);
    data[KUnchanged] = 0;
    Chunk(file, "tRNS", data);

    // fcTL and fdAT chunks share this count: frame 0 uses 0, frame 1 uses 1 and 2, frame 2 uses 3
    // and 4.
    uint32_t sequence = 0;
    std::vector<uint8_t> previous;
    for (size_t f = 0; f < aFrames.size(); ++f) {
        std::vector<uint8_t> indexes(count);
        for (size_t i = 0; i < count; ++i) indexes[i] = indexOf(aFrames[f].iPixels[i]);
        // The rectangle that changed since the frame before.
        int32_t left = 0, top = 0, right = aWidth, bottom = aHeight;
        if (f > 0) {
            // Starts inside out so the first changed pixel sets all four edges; right and bottom
            // are exclusive.
            left = aWidth, top = aHeight, right = 0, bottom = 0;
            for (int32_t y = 0; y < aHeight; ++y)
                for (int32_t x = 0; x < aWidth; ++x)
                    if (indexes[size_t(y) * size_t(aWidth) + size_t(x)] != previous[size_t(y) * size_t(aWidth) + size_t(x)]) {
                        left = std::min(left, x), right = std::max(right, x + 1);
                        top = std::min(top, y), bottom = std::max(bottom, y + 1);
                    }
            // Nothing changed: a frame cannot be empty, so one transparent pixel carries its
            // delay.
            if (right <= left) left = top = 0, right = bottom = 1;
        }
        const int32_t w = right - left, h = bottom - top;
        std::vector<uint8_t> part(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const size_t at = size_t(top + y) * size_t(aWidth) + size_t(left + x);
                part[size_t(y) * size_t(w) + size_t(x)] =
                    f > 0 && indexes[at] == previous[at] ? KUnchanged : indexes[at];
            }
        data.clear();
        Put32(data, sequence++);
        Put32(data, uint32_t(w));
        Put32(data, uint32_t(h));
        Put32(data, uint32_t(left));
        Put32(data, uint32_t(top));
        // The delay is a fraction of a second, here over 1000; at least 1 is written because 0
        // means as fast as possible.
        Put16(data, uint32_t(std::max(1, aFrames[f].iDelayMs)));
        Put16(data, 1000);
        data.push_back(0);                  // leave the frame as it is
        data.push_back(f > 0 ? 1 : 0);      // drawn over the one before
        Chunk(file, "fcTL", data);
        std::vector<uint8_t> deflated;
        if (!Deflate(part, w, h, deflated)) return false;
        // The first image goes in IDAT, which viewers without animation support show as a still.
        if (f == 0) {
            Chunk(file, "IDAT", deflated);
        } else {
            data.clear();
            Put32(data, sequence++);
            data.insert(data.end(), deflated.begin(), deflated.end());
            Chunk(file, "fdAT", data);
        }
        previous.swap(indexes);
    }
    Chunk(file, "IEND", {});
    FILE* out = std::fopen(aPath.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so the file is closed even after a short write.
    return std::fclose(out) == 0 && written;
}

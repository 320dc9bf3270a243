/*
 * Paints one pattern into three picture formats. PixelAt is the single source of colour: the JPEG
 * writer calls it through a lambda, while the GIF and BMP writers loop over it row by row from the
 * top. WriteTestPicture picks the writer by the path's ending and turns a failed write into a
 * message. The GIF is built here byte by byte; the other two formats go to library writers.
 */
#include "tools/htmlcheck/TestPictures.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "foundation/text/Tdes.h"
#include "graphics/images/ImageFiles.h"
#include "tools/pngwriter/JpegWriter.h"

namespace htmlcheck {

namespace {

// A colour of 0 or more is returned as given, so black (0) counts as a colour and only a negative
// value selects the bands.
uint32_t PixelAt(int32_t aX, int32_t aY, int32_t aWidth, int32_t aHeight, int32_t aColour) {
    if (aColour >= 0) return uint32_t(aColour);
    // Six bands of colour across, darker towards the bottom.
    static const uint32_t KBands[6] = {0xE02020, 0xF0A000, 0xE0E020, 0x20B040, 0x2060E0, 0x9030C0};
    // Column 25 of a picture 60 wide gives 25 * 6 / 60 = 2, the third band. The max keeps a zero
    // size from dividing by zero.
    const uint32_t band = KBands[aX * 6 / std::max(1, aWidth) % 6];
    // Runs from 255 in the top row down to no less than 96: row 50 of 100 gives 255 - 80 = 175.
    const int32_t shade = 255 - aY * 160 / std::max(1, aHeight);
    const uint32_t r = ((band >> 16) & 0xFF) * uint32_t(shade) / 255, g = ((band >> 8) & 0xFF) * uint32_t(shade) / 255,
                   b = (band & 0xFF) * uint32_t(shade) / 255;
    return r << 16 | g << 8 | b;
}

// Only the text is lowered, so aEnd must be given in lower case.
bool EndsWith(const std::string& aText, const char* aEnd) {
    const std::string end(aEnd);
    if (aText.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(aText[aText.size() - end.size() + i])) != end[i]) return false;
    return true;
}

// A GIF of 256 colours (the 6 x 6 x 6 cube and greys): LZW codes of 9 bits,
// a clear code every 250 pixels so that the code size never grows.
bool WriteGif(const std::string& aPath, int32_t aWidth, int32_t aHeight, int32_t aColour) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores its 16-bit numbers low byte first.
    auto word = [&out](int32_t aValue) {
        out.push_back(uint8_t(aValue));
        out.push_back(uint8_t(aValue >> 8));
    };
    word(aWidth);
    word(aHeight);
    out.push_back(0xF7);  // a global table of 256 colours
    out.push_back(0);
    out.push_back(0);
    for (int32_t i = 0; i < 256; ++i) {
        if (i < 216) {
            out.push_back(uint8_t(i / 36 * 51));
            out.push_back(uint8_t(i / 6 % 6 * 51));
            out.push_back(uint8_t(i % 6 * 51));
        } else {
            const uint8_t grey = uint8_t((i - 216) * 255 / 39);
            out.insert(out.end(), {grey, grey, grey});
        }
    }
    out.push_back(',');
    word(0);
    word(0);
    word(aWidth);
    word(aHeight);
    out.push_back(0);
    out.push_back(8);  // minimum code size
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int32_t count = 0;
    // Codes are packed from the low bit up. At most 7 bits wait between calls, so 9 more still fit
    // in bits.
    auto code = [&](uint32_t aCode) {
        bits |= aCode << count;
        count += 9;
        while (count >= 8) {
            data.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    int32_t run = 0;
    code(256);
    for (int32_t y = 0; y < aHeight; ++y)
        for (int32_t x = 0; x < aWidth; ++x) {
            const uint32_t p = PixelAt(x, y, aWidth, aHeight, aColour);
            const int32_t r = int32_t((p >> 16) & 0xFF), g = int32_t((p >> 8) & 0xFF), b = int32_t(p & 0xFF);
            // Rounds each channel to the nearest of six levels 51 apart: 0x2060E0 gives 1, 2, 4
            // and so entry 36 + 12 + 4 = 52. The greys from 216 on are never picked.
            code(uint32_t((r + 25) / 51 * 36 + (g + 25) / 51 * 6 + (b + 25) / 51));
            // The first code after a clear adds no table entry, so 250 pixels fill entries 258 to
            // 506, below the 512 that would need 10 bits.
            if (++run == 250) {
                code(256);
                run = 0;
            }
        }
    code(257);
    // The end code can leave a part byte, which must go out too.
    if (count > 0) data.push_back(uint8_t(bits));
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
    out.push_back(';');
    std::ofstream file(aPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(file);
}

bool WriteBmp(const std::string& aPath, int32_t aWidth, int32_t aHeight, int32_t aColour) {
    std::vector<uint16_t> pixels(size_t(aWidth) * size_t(aHeight));
    for (int32_t y = 0; y < aHeight; ++y)
        for (int32_t x = 0; x < aWidth; ++x) {
            const uint32_t p = PixelAt(x, y, aWidth, aHeight, aColour);
            // Packs 5, 6 and 5 bits: 0xE02020 becomes 28, 8, 4, that is 0xE104.
            pixels[size_t(y) * size_t(aWidth) + size_t(x)] =
                uint16_t(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F));
        }
    return SaveBmpFile(Tbuf<1024>(aPath.c_str()), pixels.data(), aWidth, aHeight, 16) == 0;
}

}  // namespace

bool WriteTestPicture(const std::string& aPath, int32_t aWidth, int32_t aHeight, int32_t aColour, std::string& aError) {
    bool written = false;
    const auto pixel = [&](int32_t aX, int32_t aY) { return PixelAt(aX, aY, aWidth, aHeight, aColour); };
    if (EndsWith(aPath, ".jpg") || EndsWith(aPath, ".jpeg")) written = WriteRgbJpeg(aPath, aWidth, aHeight, pixel);
    else if (EndsWith(aPath, ".gif")) written = WriteGif(aPath, aWidth, aHeight, aColour);
    else if (EndsWith(aPath, ".bmp")) written = WriteBmp(aPath, aWidth, aHeight, aColour);
    else {
        aError = "a picture is a .jpg, .jpeg, .gif or .bmp file: " + aPath;
        return false;
    }
    if (!written) aError = "cannot write " + aPath;
    return written;
}

}  // namespace htmlcheck

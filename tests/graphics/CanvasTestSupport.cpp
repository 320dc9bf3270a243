/*
 * Draws on heap memory and hands tests the results in forms they can compare directly. A TSurface
 * owns the pixels, the palette and the canvas; tests draw through the canvas, then read the same
 * bytes back with At, Mask or ChangedOutside. Mask ends each row with a newline just as Rows does,
 * so the two strings compare whole. The sprite makers share Header for the first four bytes and
 * append their data behind it, while MakeJpeg runs libjpeg into memory and returns a copy.
 */
#include "tests/graphics/CanvasTestSupport.h"

#include <cstdio>
// libjpeg needs FILE declared first.
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "foundation/active/Memory.h"

namespace canvastest {

TSurface::TSurface(int32_t aWidth, int32_t aHeight, int32_t aBitsPerPixel, uint16_t aFill)
    : iWidth(aWidth), iHeight(aHeight), iBits(aBitsPerPixel) {
    // Rows are packed without padding, which is what lets At and Set find a pixel from the width
    // alone.
    iPixels = static_cast<uint8_t*>(SysAlloc(size_t(aWidth) * size_t(aHeight) * size_t(aBitsPerPixel / 8)));
    iCanvas = new CCanvas(&iPalette);
    if (!iPixels || !iCanvas || !iCanvas->CreateWithBuffer(TPoint(aWidth, aHeight), iPixels, aBitsPerPixel)) {
        throw std::runtime_error("test surface");
    }
    Fill(aFill);
}

// The canvas goes before the pixels it is attached to. The palette is a member, so it is destroyed
// after this body and outlives the canvas that points to it.
TSurface::~TSurface() {
    delete iCanvas;
    SysFree(iPixels);
}

uint16_t TSurface::At(int32_t aX, int32_t aY) const {
    if (iBits == 8) return iPixels[aY * iWidth + aX];
    uint16_t value;
    // Copied bytewise because the buffer is typed as bytes. On a 16-bit surface 6 wide, pixel (1,
    // 2) starts at byte 2 * (2 * 6 + 1) = 26.
    std::memcpy(&value, iPixels + 2 * (aY * iWidth + aX), 2);
    return value;
}

// Writes straight to memory, past the canvas and its clip, with no range check. At 8 bits the
// value keeps its low byte: 0x1FF is stored as 0xFF, and a Mask for 0x1FF then matches nothing.
void TSurface::Set(int32_t aX, int32_t aY, uint16_t aValue) {
    if (iBits == 8) iPixels[aY * iWidth + aX] = uint8_t(aValue);
    else std::memcpy(iPixels + 2 * (aY * iWidth + aX), &aValue, 2);
}

void TSurface::Fill(uint16_t aValue) {
    for (int32_t y = 0; y < iHeight; ++y) {
        for (int32_t x = 0; x < iWidth; ++x) Set(x, y, aValue);
    }
}

std::string TSurface::Mask(uint16_t aValue) const {
    std::string mask;
    for (int32_t y = 0; y < iHeight; ++y) {
        for (int32_t x = 0; x < iWidth; ++x) mask += At(x, y) == aValue ? '#' : '.';
        mask += '\n';
    }
    return mask;
}

int32_t TSurface::ChangedOutside(const TRect& aRect, uint16_t aValue) const {
    int32_t changed = 0;
    for (int32_t y = 0; y < iHeight; ++y) {
        for (int32_t x = 0; x < iWidth; ++x) {
            if (!aRect.Contains(TPoint(x, y)) && At(x, y) != aValue) ++changed;
        }
    }
    return changed;
}

std::string Rows(std::initializer_list<const char*> aRows) {
    std::string text;
    for (const char* row : aRows) {
        text += row;
        text += '\n';
    }
    return text;
}

namespace {

std::vector<uint8_t> Header(int32_t aFlags, int32_t aWidth, int32_t aHeight) {
    std::vector<uint8_t> bytes(12);
    CSprite::FromBytes(bytes.data())->Init(TPoint(aWidth, aHeight), 1, (aFlags & KSprite16Bit) ? 16 : 8);
    // Width and height get one byte each below, so a size that Init marks as large cannot be
    // expressed here.
    if (bytes[1] & KSpriteLarge) throw std::runtime_error("test sprites are small");
    // Init had 12 bytes to write in; the cut keeps its byte 0, and the next three lines replace
    // the rest.
    bytes.resize(4);
    bytes[1] = uint8_t(aFlags | KSpriteExactSize);
    bytes[2] = uint8_t(aWidth);
    bytes[3] = uint8_t(aHeight);
    return bytes;
}

} // namespace

TSpriteBlock Plain16(int32_t aWidth, int32_t aHeight, const std::vector<uint16_t>& aPixels) {
    if (int32_t(aPixels.size()) != aWidth * aHeight) throw std::runtime_error("pixel count");
    std::vector<uint8_t> bytes = Header(KSprite16Bit, aWidth, aHeight);
    for (uint16_t p : aPixels) {
        // Low byte first: 0xFCC0 is appended as C0, FC.
        bytes.push_back(uint8_t(p));
        bytes.push_back(uint8_t(p >> 8));
    }
    return TSpriteBlock(bytes);
}

TSpriteBlock Plain8(int32_t aWidth, int32_t aHeight, const std::vector<uint8_t>& aPixels) {
    if (int32_t(aPixels.size()) != aWidth * aHeight) throw std::runtime_error("pixel count");
    std::vector<uint8_t> bytes = Header(0, aWidth, aHeight);
    bytes.insert(bytes.end(), aPixels.begin(), aPixels.end());
    return TSpriteBlock(bytes);
}

TSpriteBlock Solid16(int32_t aWidth, int32_t aHeight, uint16_t aPixel) {
    return Plain16(aWidth, aHeight, std::vector<uint16_t>(size_t(aWidth * aHeight), aPixel));
}

// The box and runs are neither checked nor decoded, so a test can pass data that does not match
// the size.
TSpriteBlock RunLength(bool a16Bit, int32_t aWidth, int32_t aHeight, const std::vector<uint8_t>& aBoxAndRuns) {
    std::vector<uint8_t> bytes = Header(KSpriteRunLength | (a16Bit ? KSprite16Bit : 0), aWidth, aHeight);
    bytes.insert(bytes.end(), aBoxAndRuns.begin(), aBoxAndRuns.end());
    return TSpriteBlock(bytes);
}

std::vector<uint8_t> MakeJpeg(int32_t aWidth, int32_t aHeight, int32_t aComponents,
                              const std::function<uint32_t(int32_t, int32_t)>& aPixel) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(aWidth);
    info.image_height = JDIMENSION(aHeight);
    info.input_components = aComponents;
    // Must be set before jpeg_set_defaults, which picks its settings from the input colour space.
    info.in_color_space = aComponents == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(aWidth * aComponents));
    while (info.next_scanline < info.image_height) {
        const int32_t y = int32_t(info.next_scanline);
        for (int32_t x = 0; x < aWidth; ++x) {
            const uint32_t rgb = aPixel(x, y);
            if (aComponents == 1) {
                row[size_t(x)] = uint8_t(rgb);
            } else {
                row[size_t(3 * x)] = uint8_t(rgb >> 16);
                row[size_t(3 * x + 1)] = uint8_t(rgb >> 8);
                row[size_t(3 * x + 2)] = uint8_t(rgb);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    // jpeg_mem_dest allocated this with malloc and jpeg_destroy_compress leaves it alone, so it is
    // freed here once the bytes are copied.
    std::free(buffer);
    return bytes;
}


} // namespace canvastest

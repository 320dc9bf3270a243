// Image files and sprite blocks come from outside. The input is decoded as
// a GIF, a JPEG and a BMP file, both as it is and written over a valid file
// of the kind (so that the decoders get past the signatures), and checked as
// a sprite block; a block that passes the check is drawn every way onto
// small 8- and 16-bit canvases.
// fuzz-runs: 1500
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/images/ImageFiles.h"
#include "fuzz/FuzzFiles.h"

namespace {

using TBytes = std::vector<uint8_t>;

// The BMP reader's file, in the scratch folder.
const std::string& BmpPath() {
    static const std::string path = fuzz::ScratchPath("image.bmp");
    return path;
}

TBytes ValidJpeg() {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 24;
    info.image_height = 16;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    uint8_t row[24 * 3];
    while (info.next_scanline < info.image_height) {
        for (int i = 0; i < 24 * 3; ++i) row[i] = uint8_t(i * 11 + info.next_scanline * 7);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    TBytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

const TBytes& Valid(int aKind) {
    // A 4 x 2 GIF with a transparent index (rows 0 1 2 3 and 1 1 1 1, the
    // second through a code the decoder has not yet seen), a 3 x 2 8-bit
    // BMP, a JPEG.
    static const TBytes gif{'G', 'I', 'F', '8', '9', 'a', 4, 0, 2, 0, 0x81, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255,
                            0, 0, 0, 0x21, 0xF9, 4, 1, 0, 0, 2, 0, 0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0, 2, 4, 0x44,
                            0x34, 0xA1, 0x51, 0, 0x3B};
    static const TBytes bmp = [] {
        TBytes b{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0};
        b.resize(54, 0);
        b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0});  // two colour-table entries
        b.insert(b.end(), {0, 1, 1, 0, 1, 0, 1, 0});
        return b;
    }();
    static const TBytes jpeg = ValidJpeg();
    return aKind == 0 ? gif : aKind == 1 ? bmp : jpeg;
}

// The input written over a valid file from a position given by its first byte.
TBytes Overlay(int aKind, const uint8_t* aData, size_t aSize) {
    TBytes file = Valid(aKind);
    if (aSize == 0) return file;
    size_t at = aData[0] % file.size();
    for (size_t i = 1; i < aSize; ++i, ++at) {
        if (at < file.size()) file[at] = aData[i];
        else file.push_back(aData[i]);
    }
    return file;
}

enum EDecoders { EGif = 1, EBmp = 2, EJpeg = 4 };

void WriteBmp(const TBytes& aBytes) {
    CFileExistsCache::Instance().Forget(Tptr(BmpPath().c_str()));
    fuzz::WriteFile(BmpPath(), aBytes);
}

// The undamaged files decode, each to its own size.
void CheckBase() {
    CSprite* gif = DecodeGif(Valid(0).data(), int32_t(Valid(0).size()), TPoint(64, 64), nullptr);
    fuzz::ExpectBase(gif && gif->Size() == TPoint(4, 2), "GIF");
    CSprite::Free(gif);
    WriteBmp(Valid(1));
    CSprite* bmp = LoadBmpFile(Tptr(BmpPath().c_str()), TPoint(300, 300), nullptr, 16, nullptr);
    fuzz::ExpectBase(bmp && bmp->Size() == TPoint(3, 2), "BMP");
    CSprite::Free(bmp);
    CSprite* jpeg = LoadJpegFile(Tptr(""), Valid(2).data(), int32_t(Valid(2).size()), TPoint(64, 64), nullptr, 16, nullptr);
    fuzz::ExpectBase(jpeg && jpeg->Size() == TPoint(24, 16), "JPEG");
    CSprite::Free(jpeg);
}

void Decode(const TBytes& aBytes, int aDecoders) {
    if (aDecoders & EGif) CSprite::Free(DecodeGif(aBytes.data(), int32_t(aBytes.size()), TPoint(64, 64), nullptr));
    if (aDecoders & EJpeg) {
        CSprite::Free(LoadJpegFile(Tptr(""), aBytes.data(), int32_t(aBytes.size()), TPoint(64, 64), nullptr, 16, nullptr));
        TRect rect(-5, -3, 10, 7);
        CSprite::Free(DecodeJpegToRect(Tptr(""), aBytes.data(), int32_t(aBytes.size()), 16, rect, TRect(0, 0, 8, 6)));
    }
    if (aDecoders & EBmp) {
        const std::string& path = BmpPath();
        WriteBmp(aBytes);
        CSprite::Free(LoadBmpFile(Tptr(path.c_str()), TPoint(300, 300), nullptr, 16, nullptr));
        CSprite::Free(LoadBmpFile(Tptr(path.c_str()), TPoint(300, 300), nullptr, 8, nullptr));
    }
}

void DrawEveryWay(const CSprite* aSprite) {
    static CPalette palette;
    uint8_t map[256];
    for (int i = 0; i < 256; ++i) map[i] = uint8_t(255 - i);
    for (int depth : {8, 16}) {
        std::vector<uint8_t> pixels(size_t(12 * 9 * depth / 8));
        CCanvas canvas(&palette);
        if (!canvas.CreateWithBuffer(TPoint(12, 9), pixels.data(), depth)) continue;
        for (int mode = 0; mode < 3; ++mode) {
            canvas.ClearColourMap();
            if (mode == 1) canvas.SetColourMap(map);
            canvas.SetDimmed(mode == 2);
            canvas.SetGlyphFlag(mode == 2);
            canvas.SetItalic(mode == 1);
            canvas.SetGlyphMix(mode == 1, 9, 200, 10, 10);
            canvas.SetClip(TRect(1, 1, 11, 8));
            canvas.DrawSprite(TPoint(-2, 3), aSprite, 1);
            canvas.DrawSpriteDimmed(TPoint(5, -1), aSprite, 0);
            canvas.DrawRleFaded(TPoint(1, 1), aSprite, 40);
            canvas.DrawSpriteStretched(TRect(-3, -2, 20, 9), aSprite, 1, mode == 0);
            canvas.DrawSpriteStretched(TRect(2, 2, 5, 4), aSprite, 0, 1);
            canvas.DrawSpriteInRect(TRect(0, 0, 7, 11), aSprite, 9, mode);
            canvas.DrawSpriteAdjusted(TRect(1, 2, 9, 8), aSprite);
            canvas.DrawSpriteTiled(TRect(-1, -1, 13, 10), aSprite, 1, 3);
            canvas.DrawSpritePart(TPoint(0, 0), aSprite, TPoint(1, 1), 6, 6);
            canvas.DrawSpriteTranslucent(TPoint(3, 3), aSprite, 30);
            canvas.StretchRle16(TRect(0, 0, 9, 5), aSprite, 1);
        }
    }
    CSprite *colour = nullptr, *alpha = nullptr;
    if (CCanvas::ExpandRle16(aSprite, colour, alpha) == 0) {
        CSprite::Free(colour);
        CSprite::Free(alpha);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool based = (CheckBase(), true);
    (void)based;
    const TBytes input(aData, aData + aSize);
    Decode(input, EGif | EJpeg | EBmp);
    Decode(Overlay(0, aData, aSize), EGif);
    Decode(Overlay(1, aData, aSize), EBmp);
    Decode(Overlay(2, aData, aSize), EJpeg);

    // The input as a sprite block, and behind headers that make small
    // sprites of either depth: run-length with a box that fits, and plain.
    auto byte = [&](size_t aAt) { return aAt < aSize ? aData[aAt] : uint8_t(0); };
    for (int variant = 0; variant < 5; ++variant) {
        TBytes block;
        if (variant == 0) {
            block = input;
        } else if (variant <= 2) {
            const uint8_t width = byte(0) % 21, height = byte(1) % 13;
            block = {1, uint8_t(variant == 1 ? 0x03 : 0x0B), 20, 12, width, height, uint8_t(byte(2) % (21 - width)),
                     uint8_t(byte(3) % (13 - height))};
            if (aSize > 4) block.insert(block.end(), aData + 4, aData + aSize);
        } else {
            const uint8_t width = byte(0) % 9 + 1, height = byte(1) % 7 + 1;
            block = {1, uint8_t(variant == 3 ? 0x02 : 0x0A), width, height};
            for (size_t i = 0; i < size_t(width * height * (variant == 3 ? 1 : 2)); ++i) block.push_back(byte(2 + i));
        }
        if (CSprite::Check(block.data(), int32_t(block.size())) == 0) DrawEveryWay(CSprite::FromBytes(block.data()));
    }
    return 0;
}

/*
 * Draws small text labels pixel by pixel from a built-in glyph table, writes an RGB565 pixel
 * buffer as an enlarged PNG, and makes sure an output folder exists. The three jobs share no state
 * and can be called in any order. The PNG writer and the folder check report failure through their
 * bool result, while drawing a label reports nothing.
 */
#include "tools/cardkit/CardKit.h"

#include <cstdio>
#include <vector>

#include <png.h>

#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "platform/FileSystem.h"

namespace cardkit {

namespace {

// One character as five strings, top row first, where '#' is a set pixel. Each string needs three
// characters, because DrawLabel reads columns 0 to 2 without checking the length.
struct TGlyph {
    char iChar;
    const char* iRows[5];
};

// Searched from the start for each character, so the order does not matter and a new character
// needs only a new entry.
const TGlyph KGlyphs[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {'-', {"...", "...", "###", "...", "..."}}, {'.', {"...", "...", "...", "...", ".#."}},
    {' ', {"...", "...", "...", "...", "..."}},
};

} // namespace

// Each character takes 3 columns and a gap of 1: "AB" at x 10 covers 10 to 12 and 14 to 16. Only
// set pixels are written, so the background shows through. A character without a glyph, such as a
// lower-case letter, leaves a blank of the same width.
void DrawLabel(CCanvas& aCanvas, int32_t aX, int32_t aY, const char* aText, int32_t aIndex) {
    for (const char* c = aText; *c; ++c, aX += 4) {
        for (const TGlyph& glyph : KGlyphs) {
            if (glyph.iChar != *c) continue;
            for (int32_t row = 0; row < 5; ++row)
                for (int32_t column = 0; column < 3; ++column)
                    if (glyph.iRows[row][column] == '#') aCanvas.PutPixel(aX + column, aY + row, aIndex);
            break;
        }
    }
}

// Writes the RGB565 surface as an 8-bit RGB PNG, each pixel aScale times.
bool WritePng(const std::string& aPath, const uint16_t* aPixels, int32_t aWidth, int32_t aHeight, int32_t aScale) {
    std::FILE* file = platform::OpenFileStream(aPath.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Holds one enlarged row at 3 bytes a pixel: width 480 at scale 2 takes 2880 bytes. It is
    // built before setjmp, because a jump out of libpng runs no destructors.
    std::vector<png_byte> row(size_t(aWidth) * size_t(aScale) * 3);
    bool ok = png && info;
    // setjmp returns 0 at first, and the writing branch runs. An error inside libpng jumps back
    // here with a nonzero value, which leads past the writing to the clean-up.
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(aWidth * aScale), png_uint_32(aHeight * aScale), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < aHeight; ++y) {
            for (int32_t x = 0; x < aWidth * aScale; ++x) {
                // The division repeats pixels sideways: at scale 3, x 0 to 2 read pixel 0 and x 3
                // to 5 read pixel 1. Source rows must follow each other without padding.
                const uint16_t p = aPixels[size_t(y) * size_t(aWidth) + size_t(x / aScale)];
                // The channels as the BMP writer expands them.
                row[size_t(x) * 3] = png_byte(Red8(p));
                row[size_t(x) * 3 + 1] = png_byte(Green8(p));
                row[size_t(x) * 3 + 2] = png_byte(Blue8(p));
            }
            // Writing the same row aScale times enlarges the picture downwards.
            for (int32_t k = 0; k < aScale; ++k) png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed even after an error. Its result counts too,
    // as buffered data may only reach the disk here.
    return std::fclose(file) == 0 && ok;
}

// The folder, made when it is missing (its parent must exist).
bool EnsureFolder(const std::string& aPath) {
    Tptr path(aPath.c_str());
    // Creation is tried only when the folder is not there, so an existing one counts as success.
    return DirectoryExists(path) || MakeDirectory(path) == 0;
}

} // namespace cardkit

// The generator of the built-in bitmap fonts: renders the glyph groups of
// the main pack from outline fonts (DejaVu Sans and Sans Bold) with
// FreeType, and the advance-width tables compiled into the program, from
// one description per font slot so that both always belong together.
//
// Each glyph is an 8-bit run-length sprite as wide as its advance (the
// accents 171-175 as wide as the letter they are centred by) and as tall as
// the font's line: every glyph of a font has its baseline on the same row,
// and text is drawn with the glyph's top-left at the pen. Ink is grey-level
// coverage: index 215 (black) for full ink, the palette greys for edges, so
// that 16-bit text drawing can blend it in any ink colour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

// One glyph: the sprite's size and its data after the four header bytes
// (the run-length box and runs).
struct TGlyph {
    int32_t iCode;
    int32_t iWidth;
    int32_t iHeight;
    std::vector<uint8_t> iData;
};

struct TGlyphGroup {
    int32_t iGroup;
    std::vector<TGlyph> iGlyphs;  // item order
};

struct TFontSet {
    std::vector<TGlyphGroup> iGroups;  // ascending group numbers
    // Width tables in list order, as FontWidths.h declares them.
    std::vector<std::vector<int32_t>> iLatinWidths;     // slots 0-9
    std::vector<int32_t> iTitleWidths;                  // slot 10
    std::vector<std::vector<int32_t>> iDigitWidths;     // slots 11-15
    std::vector<int32_t> iCompassWidths;                // slot 16
    std::vector<std::vector<int32_t>> iCyrillicWidths;  // slots 0-9
    std::vector<std::vector<int32_t>> iGreekWidths;     // slots 0-9
};

// Renders every group; aFontDir holds DejaVuSans.ttf and DejaVuSans-Bold.ttf.
// Throws std::runtime_error when a font cannot be read or lacks a glyph.
TFontSet Generate(const std::string& aFontDir);

// The C++ source of the width tables (FontWidthTables.cpp).
std::string WidthTableSource(const TFontSet& aSet);

// A pack layout (for the packwriter tool) of the groups from aFirstGroup to
// aLastGroup: the glyph groups, and empty groups between them. The sprite
// data goes into aBlob, which the layout names as aBlobName.
std::string PackLayout(const TFontSet& aSet, int32_t aFirstGroup, int32_t aLastGroup, const std::string& aBlobName,
                       std::vector<uint8_t>& aBlob);

} // namespace fontgen

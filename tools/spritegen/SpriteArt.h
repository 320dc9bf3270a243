// The pictures of the catalogue, drawn with the canvas: pictograms on
// badges, markers, manoeuvre and lane arrows, frame pieces, road shields,
// flags, animation frames and the map colour schemes. Colours come from the
// themes' colours, by day or by night (the entry's scheme).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/spritegen/Catalogue.h"

namespace spritegen {

struct TScheme {
    uint32_t iPaper;   // background
    uint32_t iInk;     // text and lines on the paper
    uint32_t iAccent;  // badges, bars and highlights
    uint32_t iSecond;  // a second accent (pressed, recommended, on)
    uint32_t iFrame;   // borders
};

// day, night, ostev, morvintal, pashet, dunvek, dunvek-night, lorvit;
// false for another name.
bool FindScheme(const std::string& aName, TScheme& aScheme);
// Whether the generator knows how to draw an entry (its motif, argument
// and scheme), with the reason when not.
bool CanDraw(const TCatalogueItem& aItem, std::string& aWhy);

// The picture of a sprite entry at a size: RGB565 pixels, rows top to
// bottom, the transparent key (0xF800) where nothing is drawn. Throws
// std::runtime_error for an entry CanDraw refuses.
std::vector<uint16_t> DrawPicture(const TCatalogueItem& aItem, int32_t aWidth, int32_t aHeight);
// The bytes of a raw entry (the map colour schemes: 160 RGB triplets).
std::vector<uint8_t> MakeRawItem(const TCatalogueItem& aItem);

} // namespace spritegen

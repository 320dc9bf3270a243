// The advance widths of the built-in fonts, one table per glyph list and
// font, in list order (GlyphLists.h). They belong with the glyph images of
// the main pack: tools/fontgen renders both from the same fonts and writes
// FontWidthTables.cpp ("fontgen widths"); the font tests check that every
// glyph of the pack agrees with its width here.
#pragma once
#include <cstdint>

#include "graphics/fonts/GlyphLists.h"

extern const uint8_t KLatinWidths[fontlists::KLatinSlotCount][fontlists::KLatinCount];  // slots 0-9
extern const uint8_t KTitleWidths[fontlists::KTitleCount];                                // slot 10
extern const uint8_t KDigitWidths[5][fontlists::KDigitCount];                             // slots 11-15
extern const uint8_t KCompassWidths[fontlists::KCompassCount];                            // slot 16
// Slots 0-9; slot 10 uses slot 7's.
extern const uint8_t KCyrillicWidths[fontlists::KLatinSlotCount][fontlists::KCyrillicCount];
extern const uint8_t KGreekWidths[fontlists::KLatinSlotCount][fontlists::KGreekCount];

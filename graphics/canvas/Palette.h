// The one 256-colour palette of the system and the colour arithmetic on its
// indexes.
//
// The default table is a 6 x 6 x 6 colour cube (indexes 0 to 215, white
// first, black last) followed by greys: index 125 is pure red, the
// transparent key of 8-bit sprites. Nearest colours are computed, not
// searched, so they depend only on the cube and the grey ramp, never on a
// loaded table.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

constexpr int32_t KPaletteSize = 256;
constexpr int32_t KIndexWhite = 0;
constexpr int32_t KIndexKey = 125;  // pure red: transparent in 8-bit sprites
constexpr int32_t KIndexBlack = 215;
constexpr uint16_t KKey565 = 0xF800;  // pure red: transparent in 16-bit sprites

// The default palette as 768 bytes of RGB triplets.
const uint8_t* DefaultPaletteRgb();
// The default palette's RGB565 value of an index, in both halves of the word
// so that two pixels are written with one store. Drawing indexes onto 16-bit
// surfaces always goes through this table.
uint32_t Rgb565OfIndex(int32_t aIndex);
inline uint16_t Rgb565(int32_t aIndex) { return uint16_t(Rgb565OfIndex(aIndex)); }

// RGB565 <-> 8-bit channels. Expansion keeps the bits as they are (no
// rounding up): white becomes (248, 252, 248).
inline uint16_t PackRgb565(int32_t aR, int32_t aG, int32_t aB) {
    return uint16_t(((aR >> 3) << 11) | ((aG >> 2) << 5) | (aB >> 3));
}
inline int32_t Red8(uint32_t aPixel) { return (aPixel >> 8) & 0xF8; }
inline int32_t Green8(uint32_t aPixel) { return (aPixel >> 3) & 0xFC; }
inline int32_t Blue8(uint32_t aPixel) { return (aPixel << 3) & 0xFF; }

// Nearest palette index of a colour; only the low eight bits of each
// argument count.
int32_t NearestColourIndex(int32_t aR, int32_t aG, int32_t aB);
// Nearest palette index of an RGB565 pixel (through its 8-bit expansion).
int32_t NearestIndexOf565(uint32_t aPixel);

class CPalette : public CBase {
public:
    static constexpr int32_t KColouriseSlots = 32;

    CPalette();  // brightness 0, contrast 100, empty cache, default table

    // Fills the first aCount entries (at most 256) from RGB triplets.
    void Load(const uint8_t* aRgb, int32_t aCount);
    void ResetAdjust();
    void SetAdjust(int32_t aBrightness, int32_t aContrast);
    int32_t Brightness() const { return iBrightness; }
    int32_t Contrast() const { return iContrast; }

    void GetRgb(int32_t aIndex, int32_t& aR, int32_t& aG, int32_t& aB) const;
    uint32_t Colour(int32_t aIndex) const { return iColours[aIndex & 0xFF]; }  // 0x00RRGGBB
    uint16_t Colour565(int32_t aIndex) const { return iColours565[aIndex & 0xFF]; }
    int32_t Count() const { return iCount; }

    int32_t NearestColour(int32_t aR, int32_t aG, int32_t aB) const { return NearestColourIndex(aR, aG, aB); }
    int32_t NearestColourRgb(uint32_t aRgb) const;

    // The tables map every loaded index; entries beyond the loaded count map
    // to themselves.
    void GetGreyTable(uint8_t* aTable, int32_t aBrightness, int32_t aContrast) const;
    int32_t TintIndex(int32_t aIndex, int32_t aR, int32_t aG, int32_t aB) const;
    void GetTintTable(uint8_t* aTable, int32_t aR, int32_t aG, int32_t aB) const;
    // Mode 0 exchanges red and blue, any other mode green and blue.
    void GetChannelSwapTable(uint8_t* aTable, int32_t aMode) const;
    // Duotone: bright colours take the light index's colour, dark ones the
    // dark index's. Cached in 32 slots written round robin.
    void GetColouriseTable(uint8_t* aTable, int32_t aLight, int32_t aDark);

    // r x 2^20 + g x 2^10 + b: up to four can be added and averaged per
    // channel. Entry 125 holds white after every load; scaled blits set it.
    uint32_t SumForm(int32_t aIndex) const { return iSumForm[aIndex & 0xFF]; }
    void SetSumForm(int32_t aIndex, uint32_t aValue) { iSumForm[aIndex & 0xFF] = aValue; }
    static uint32_t MakeSumForm(int32_t aR, int32_t aG, int32_t aB) {
        return uint32_t(aR) << 20 | uint32_t(aG) << 10 | uint32_t(aB);
    }

    // Colourise computations done so far (the cache's hits do not count).
    int32_t ColouriseComputations() const { return iColouriseComputations; }

private:
    struct TColouriseSlot {
        uint8_t iTable[KPaletteSize];
        uint8_t iLight;
        uint8_t iDark;
    };

    int32_t iBrightness = 0;
    int32_t iContrast = 100;
    uint32_t iColours[KPaletteSize] = {};
    uint16_t iColours565[KPaletteSize] = {};
    int32_t iCount = 0;
    TColouriseSlot iColouriseCache[KColouriseSlots] = {};
    int32_t iCacheSlot = 0;
    uint32_t iSumForm[KPaletteSize] = {};
    int32_t iColouriseComputations = 0;
};

// Hue, saturation and lightness on a 0 to 255 scale (a hue of 255 is a full
// turn), in integer arithmetic.
void RgbToHsl(int32_t aR, int32_t aG, int32_t aB, uint8_t& aH, uint8_t& aS, uint8_t& aL);
void HslToRgb(int32_t aH, int32_t aS, int32_t aL, uint8_t& aR, uint8_t& aG, uint8_t& aB);
// Shifts the hue and scales saturation and lightness (percent) of an RGB565
// pixel in place.
void AdjustPixelHsl(uint16_t& aPixel, int32_t aHueShift, int32_t aSaturationPercent, int32_t aLightnessPercent);

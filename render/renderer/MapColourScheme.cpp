/*
 * Fills TMapColourScheme either from the built-in tables or from a caller's table of RGB triplets.
 * Line colours, greys and the background become palette indexes through NearestColourIndex, while
 * area kinds hold RGB565 pixels. SetDefaultColourScheme also sets the named colours, greys, sky
 * and markers, which LoadColourScheme leaves alone, so the default has to come first. DefaultTable
 * writes the built-in colours in the triplet order LoadColourScheme reads; both follow the same
 * slot tables, so a change to one of those changes the table's layout.
 */
#include "render/renderer/MapColourScheme.h"

#include <algorithm>
#include <iterator>

#include "foundation/active/Errors.h"
#include "graphics/canvas/Palette.h"

namespace {

struct TRgb {
    uint8_t r, g, b;
};

// Indexed by TMapNamedColour, so the rows must stay in the order of the enumerators: EColourNavy,
// value 10, picks {0, 0, 128}.
constexpr TRgb KNamed[ENamedColourCount] = {
    {255, 255, 255}, {192, 192, 192}, {170, 170, 170}, {85, 85, 85}, {0, 0, 0},     {255, 255, 0},
    {128, 128, 0},   {255, 0, 0},     {128, 0, 0},     {0, 0, 192},  {0, 0, 128},   {0, 192, 0},
    {0, 128, 0},     {255, 0, 255},   {128, 0, 128},   {0, 255, 255}, {0, 128, 128}, {0, 0, 0},
    {85, 85, 85},    {170, 170, 170}, {255, 255, 255},
};

int32_t Nearest(const TRgb& aRgb) { return NearestColourIndex(aRgb.r, aRgb.g, aRgb.b); }

// ---- default scheme

constexpr TRgb KDefaultBackground = {192, 255, 192};

// Area kinds that differ from the background: first kind, last kind, RGB565.
struct TAreaRun {
    // Both ends are inclusive. Loops over a run count in int32_t, so a run ending at 255 would
    // still terminate.
    uint8_t iFirst, iLast;
    uint16_t iColour;
};
// No two runs overlap, so their order does not matter. A kind in no run, such as 30 or 239, stays
// the background.
constexpr TAreaRun KDefaultAreas[] = {
    {0, 0, 0xFE73},     {1, 6, 0xAD5F},     {10, 10, 0xCFF3},   {12, 12, 0xCFF3},   {20, 20, 0x9E73},
    {40, 40, 0xFFF3},   {50, 50, 0xCCDF},   {60, 60, 0xCE79},   {70, 70, 0xFE79},   {71, 71, 0x9FF9},
    {100, 100, 0xFE7F}, {106, 106, 0x9CD9}, {152, 152, 0xCE79}, {161, 164, 0xF4E8}, {167, 168, 0xF4E8},
    {170, 170, 0xF4E8}, {172, 175, 0xF4E8}, {177, 181, 0xF4E8}, {183, 183, 0xF4E8}, {186, 188, 0xF4E8},
    {191, 192, 0xF4E8}, {194, 195, 0xF4E8}, {165, 166, 0xCFF3}, {169, 169, 0xCFF3}, {171, 171, 0xCFF3},
    {176, 176, 0xCFF3}, {182, 182, 0xCFF3}, {184, 184, 0xCFF3}, {189, 190, 0xCFF3}, {193, 193, 0xCFF3},
    {185, 185, 0xAD55}, {200, 200, 0xC713}, {201, 203, 0xCF13}, {204, 204, 0x9F13}, {205, 205, 0xB66C},
    {206, 206, 0x8610}, {207, 207, 0x9E73}, {208, 208, 0xB673}, {209, 209, 0xAD55}, {210, 210, 0xCE59},
    {211, 211, 0xAD59}, {215, 215, 0xFE73}, {216, 216, 0xFFF3}, {217, 217, 0x9FF9}, {218, 218, 0x9E73},
    {219, 220, 0xCFF3}, {221, 221, 0xAD5F}, {222, 222, 0xFE73}, {223, 223, 0xAD5F}, {224, 227, 0xCE79},
    {229, 231, 0xCE79}, {236, 237, 0xCE79}, {228, 228, 0xFE7F}, {232, 234, 0xFE73}, {238, 238, 0xFE73},
    {235, 235, 0x6332}, {240, 245, 0xF4E8},
};

// A line slot's default: a named colour, grey level 12, or an RGB triplet.
struct TLineDefault {
    int8_t iNamed;  // TMapNamedColour, -1: the RGB below, -2: grey level 12
    TRgb iRgb;
};
constexpr TLineDefault N(TMapNamedColour aColour) { return {int8_t(aColour), {0, 0, 0}}; }
constexpr TLineDefault C(uint8_t aR, uint8_t aG, uint8_t aB) { return {-1, {aR, aG, aB}}; }
// Indexed by line slot, with 48 rows for the 49 slots: slot 48 has no default here, and
// DefaultTable gives it black.
constexpr TLineDefault KDefaultLines[48] = {
    {-2, {0, 0, 0}},       N(EColourDarkRed),     C(192, 92, 92),       C(255, 102, 153),  // 0-3
    C(255, 0, 0),          N(EColourDarkGreen),   N(EColourDarkGreen),  C(255, 153, 255),  // 4-7
    N(EColourRed),         N(EColourRed),         N(EColourYellow),     C(128, 0, 0),      // 8-11
    C(153, 51, 0),         N(EColourDarkRed),     N(EColourYellow),     N(EColourYellow),  // 12-15
    C(64, 64, 0),          N(EColourYellow),      C(255, 255, 0),       N(EColourBlack),   // 16-19
    C(255, 255, 0),        C(128, 128, 0),        N(EColourYellow),     C(255, 255, 85),   // 20-23
    N(EColourBlack),       C(255, 255, 85),       C(128, 128, 0),       N(EColourWhite),   // 24-27
    N(EColourWhite),       N(EColourWhite),       N(EColourBlack),      N(EColourWhite),   // 28-31
    N(EColourDarkGrey),    N(EColourWhite),       N(EColourDarkGrey),   N(EColourWhite),   // 32-35
    N(EColourNavy),        C(0, 0, 128),          C(170, 170, 170),     N(EColourBlack),   // 36-39
    C(153, 153, 255),      N(EColourBlack),       N(EColourBlack),      N(EColourWhite),   // 40-43
    C(0, 128, 0),          C(0, 255, 0),          C(0, 128, 0),         C(133, 227, 135),  // 44-47
};

// ---- loaded schemes: triplet n -> slot

struct TTripletSlot {
    uint8_t iTriplet;
    uint8_t iFirst, iLast;  // area kinds or line slots
};
constexpr TTripletSlot KBaseAreas[] = {
    {1, 0, 0},     {2, 1, 6},    {3, 10, 10},   {3, 12, 12},   {4, 20, 20},   {5, 40, 40},
    {6, 50, 50},   {7, 60, 60},  {8, 70, 70},   {9, 71, 71},   {10, 100, 100}, {11, 106, 106},
    {12, 152, 152},
};
constexpr TTripletSlot KLines[] = {
    {13, 0, 0}, {14, 1, 1}, {15, 3, 3}, {16, 4, 4}, {17, 5, 5}, {58, 47, 47}, {65, 48, 48}, {70, 2, 2},
};
// Triplets 18 to 57 are line slots 7 to 46.
constexpr int32_t KLineRunTriplet = 18;
// Slot and triplet advance together: triplet 20 colours slot 9 and triplet 57 slot 46.
constexpr int32_t KLineRunFirst = 7;
constexpr int32_t KLineRunLast = 46;
// With a full table: runs of area kinds read from consecutive triplets.
constexpr TTripletSlot KFullAreas[] = {{71, 161, 195}, {106, 200, 211}, {118, 215, 238}, {142, 240, 245}};

// Without one: kinds derived from a base kind, adjusted in hue, saturation
// and lightness (no adjustment when all three are 0, 100, 100).
struct TDerived {
    uint8_t iFirst, iLast, iBase;
    int16_t iHue, iSaturation, iLightness;
};
// Each iBase has to be a kind that KBaseAreas loads; another would pass on a colour left from an
// earlier scheme.
constexpr TDerived KDerivedAreas[] = {
    {161, 161, 0, 0, 93, 86},      {165, 165, 10, 0, 100, 100},    {169, 169, 10, 0, 100, 100},
    {166, 166, 12, 0, 100, 100},   {171, 171, 12, 0, 100, 100},    {176, 176, 12, 0, 100, 100},
    {182, 182, 12, 0, 100, 100},   {184, 184, 12, 0, 100, 100},    {189, 190, 10, 0, 100, 100},
    {193, 193, 10, 0, 100, 100},   {185, 185, 20, 0, 0, 135},      {200, 200, 20, -24, 240, 151},
    {201, 203, 20, -29, 240, 151}, {204, 204, 20, 0, 240, 151},    {205, 205, 20, -32, 229, 120},
    {206, 206, 20, 0, 149, 129},   {207, 207, 20, 0, 150, 143},    {208, 208, 20, -20, 150, 143},
    {209, 209, 20, 0, 0, 135},     {210, 210, 20, 0, 0, 161},      {211, 211, 1, 0, 26, 88},
    {215, 215, 0, 0, 100, 100},    {216, 216, 40, 0, 100, 100},    {217, 217, 71, 0, 100, 100},
    {218, 218, 20, 0, 100, 100},   {219, 219, 10, 0, 265, 126},    {220, 220, 10, 0, 100, 100},
    {221, 221, 1, 0, 100, 100},    {223, 223, 1, 0, 100, 100},     {222, 222, 0, 0, 100, 100},
    {232, 234, 0, 0, 100, 100},    {238, 238, 0, 0, 100, 100},     {224, 227, 152, 0, 100, 100},
    {229, 231, 152, 0, 100, 100},  {236, 237, 152, 0, 100, 100},   {228, 228, 100, 0, 100, 100},
    {235, 235, 1, -4, 23, 57},
};
// Kinds that copy kind 161 once it is derived.
constexpr TTripletSlot KLikeKind161[] = {{0, 162, 164}, {0, 167, 168}, {0, 170, 170}, {0, 172, 175},
                                          {0, 177, 181}, {0, 183, 183}, {0, 186, 188}, {0, 191, 192},
                                          {0, 194, 195}, {0, 240, 245}};

uint16_t Rgb565OfTriplet(const uint8_t* aTable, int32_t aTriplet) {
    const uint8_t* t = aTable + 3 * aTriplet;
    return PackRgb565(t[0], t[1], t[2]);
}

int32_t NearestOfTriplet(const uint8_t* aTable, int32_t aTriplet) {
    const uint8_t* t = aTable + 3 * aTriplet;
    return NearestColourIndex(t[0], t[1], t[2]);
}

}  // namespace

// The named colours and the grey ramp come first because the line slots read them below. With a
// depth other than 8 the background, areas and lines keep what they held.
void TMapColourScheme::SetDefaultColourScheme(int32_t aDepth, const CPalette& aPalette) {
    for (int32_t i = 0; i < ENamedColourCount; ++i) iNamed[i] = Nearest(KNamed[i]);
    for (int32_t i = 0; i < KGreyLevels; ++i) {
        const int32_t level = i * 255 / 15;
        iGreyRamp[i] = NearestColourIndex(level, level, level);
        // Five and six bits are scaled separately from the level, rounding down: level 12 gives 24
        // and 50, hence pixel 0xC658, and level 15 gives exactly 0xFFFF.
        const int32_t five = i * 31 / 15, six = i * 63 / 15;
        iGreyRamp565[i] = uint16_t(five << 11 | six << 5 | five);
    }
    iSkyDay = Nearest({203, 203, 249});
    iHorizonDay = Nearest({221, 221, 255});
    iSkyNight = Nearest({16, 16, 32});
    iHorizonNight = Nearest({0, 0, 48});
    iMarker[0] = Nearest({248, 248, 0});
    iMarker[1] = Nearest({48, 48, 248});
    iMarker[2] = Nearest({0, 102, 0});
    if (aDepth != 8) return;
    iBackground = Nearest(KDefaultBackground);
    // Read back from the palette, so 16-bit fills match the 8-bit index even where the palette has
    // no exact {192, 255, 192}.
    iBackground565 = aPalette.Colour565(iBackground);
    for (uint16_t& colour : iAreaColours) colour = iBackground565;
    for (const TAreaRun& run : KDefaultAreas)
        for (int32_t kind = run.iFirst; kind <= run.iLast; ++kind) iAreaColours[kind] = run.iColour;
    for (int32_t slot = 0; slot < 48; ++slot) {
        const TLineDefault& d = KDefaultLines[slot];
        iLineColours[slot] = d.iNamed == -2 ? iGreyRamp[12] : d.iNamed >= 0 ? iNamed[d.iNamed] : Nearest(d.iRgb);
    }
}

// The arguments are checked before the first write, so a refused table changes nothing. aCount
// only chooses how the kinds from 161 on are made: line slots read triplets up to 70 even when
// aCount is 10, so the table must hold usable colours beyond the count. Kinds and slots that no
// table names keep their values.
int32_t TMapColourScheme::LoadColourScheme(const uint8_t* aTriplets, int32_t aTableTriplets, int32_t aCount,
                                           const CPalette& aPalette) {
    if (!aTriplets || aTableTriplets != KTableTriplets || aCount < 0 || aCount > KTableTriplets)
        return KErrBadInput;
    iBackground = NearestOfTriplet(aTriplets, 0);
    iBackground565 = aPalette.Colour565(iBackground);
    for (const TTripletSlot& s : KBaseAreas)
        for (int32_t kind = s.iFirst; kind <= s.iLast; ++kind) iAreaColours[kind] = Rgb565OfTriplet(aTriplets, s.iTriplet);
    // Kind 30 is in no slot table, so without this line it would keep the previous scheme's
    // background.
    iAreaColours[KBackgroundKind] = iBackground565;
    for (const TTripletSlot& s : KLines) iLineColours[s.iFirst] = NearestOfTriplet(aTriplets, s.iTriplet);
    for (int32_t slot = KLineRunFirst; slot <= KLineRunLast; ++slot)
        iLineColours[slot] = NearestOfTriplet(aTriplets, KLineRunTriplet + slot - KLineRunFirst);
    // Triplet 71 is the first one that KFullAreas reads, so 72 is the smallest count that includes
    // it.
    if (aCount >= KFullTableCount) {
        // Each kind in a run has its own triplet, unlike the base areas: kind 163 reads 71 + 163 -
        // 161 = 73. The last triplet read is 147, inside the 160.
        for (const TTripletSlot& s : KFullAreas)
            for (int32_t kind = s.iFirst; kind <= s.iLast; ++kind)
                iAreaColours[kind] = Rgb565OfTriplet(aTriplets, s.iTriplet + kind - s.iFirst);
        return KErrNone;
    }
    // Derived kinds read only base kinds (0 to 152), never one another;
    // kind 161's followers are copied once it is set.
    for (const TDerived& d : KDerivedAreas) {
        // A copy is adjusted, since the base kind keeps its own colour and may serve several rows.
        // Neutral rows skip the adjustment and so pass on the exact pixel.
        uint16_t colour = iAreaColours[d.iBase];
        if (d.iHue != 0 || d.iSaturation != 100 || d.iLightness != 100)
            AdjustPixelHsl(colour, d.iHue, d.iSaturation, d.iLightness);
        for (int32_t kind = d.iFirst; kind <= d.iLast; ++kind) iAreaColours[kind] = colour;
    }
    for (const TTripletSlot& s : KLikeKind161)
        for (int32_t kind = s.iFirst; kind <= s.iLast; ++kind) iAreaColours[kind] = iAreaColours[161];
    return KErrNone;
}

// Clears the table first, so triplets no slot reads stay black. Loading the result with a count of
// 72 or more takes the kinds from 161 on straight from it; a lower count derives them from the
// base triplets instead.
void TMapColourScheme::DefaultTable(uint8_t (&aTriplets)[KTableTriplets * 3]) {
    std::fill(std::begin(aTriplets), std::end(aTriplets), uint8_t(0));
    auto put = [&](int32_t aTriplet, const TRgb& aRgb) {
        aTriplets[3 * aTriplet] = aRgb.r;
        aTriplets[3 * aTriplet + 1] = aRgb.g;
        aTriplets[3 * aTriplet + 2] = aRgb.b;
    };
    auto of565 = [](uint16_t aPixel) { return TRgb{uint8_t(Red8(aPixel)), uint8_t(Green8(aPixel)), uint8_t(Blue8(aPixel))}; };
    // Spread out by kind, because the triplet tables group kinds differently from the default
    // runs: triplets 71 to 105 cover kinds 161 to 195, which many runs share.
    uint16_t areas[KAreaKinds];
    const uint16_t background = PackRgb565(KDefaultBackground.r, KDefaultBackground.g, KDefaultBackground.b);
    std::fill(std::begin(areas), std::end(areas), background);
    for (const TAreaRun& run : KDefaultAreas)
        for (int32_t kind = run.iFirst; kind <= run.iLast; ++kind) areas[kind] = run.iColour;
    auto line = [](int32_t aSlot) {
        if (aSlot >= 48) return TRgb{0, 0, 0};  // slot 48: the route's direction marks
        const TLineDefault& d = KDefaultLines[aSlot];
        // Grey level 12 is 12 x 255 / 15 = 204. Colours stay RGB here, since no palette is at hand
        // and LoadColourScheme does the matching.
        return d.iNamed == -2 ? TRgb{204, 204, 204} : d.iNamed >= 0 ? KNamed[d.iNamed] : d.iRgb;
    };
    put(0, KDefaultBackground);
    // One triplet stands for a whole run, so the first kind's colour is used; kinds 1 to 6 share
    // 0xAD5F.
    for (const TTripletSlot& s : KBaseAreas) put(s.iTriplet, of565(areas[s.iFirst]));
    for (const TTripletSlot& s : KLines) put(s.iTriplet, line(s.iFirst));
    for (int32_t slot = KLineRunFirst; slot <= KLineRunLast; ++slot) put(KLineRunTriplet + slot - KLineRunFirst, line(slot));
    for (const TTripletSlot& s : KFullAreas)
        for (int32_t kind = s.iFirst; kind <= s.iLast; ++kind) put(s.iTriplet + kind - s.iFirst, of565(areas[kind]));
}

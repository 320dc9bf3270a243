// TMapColourScheme: the colours the map is drawn with, held by the renderer
// in two forms side by side: palette indexes of the one 256-colour palette
// for the 8-bit style and line drawing, and RGB565 values for the 16-bit
// area fills. A default scheme is set when the renderer is made; the
// environment loads the user's day or night scheme as a table of RGB
// triplets.
#pragma once
#include <cstdint>

class CPalette;

// Named colours, set by the default scheme only.
enum TMapNamedColour : int32_t {
    EColourWhite, EColourLightGrey, EColourGrey, EColourDarkGrey, EColourBlack, EColourYellow, EColourOlive,
    EColourRed, EColourDarkRed, EColourBlue, EColourNavy, EColourGreen, EColourDarkGreen, EColourMagenta,
    EColourPurple, EColourCyan, EColourTeal, EColourBlack2, EColourDarkGrey2, EColourGrey2, EColourWhite2,
    ENamedColourCount
};

struct TMapColourScheme {
    static constexpr int32_t KAreaKinds = 256;
    static constexpr int32_t KLineSlots = 49;
    static constexpr int32_t KGreyLevels = 16;
    static constexpr int32_t KTableTriplets = 160;  // a scheme table always holds this many
    static constexpr int32_t KFullTableCount = 72;  // from this count the area kinds 161+ are read
    static constexpr int32_t KBackgroundKind = 30;  // always the background

    // The named colours, then the default scheme (depth 8 is the only one).
    void SetDefaultColourScheme(int32_t aDepth, const CPalette& aPalette);
    // Background, area and line colours from aTableTriplets RGB triplets, of
    // which aCount were chosen by the user: below 72 the area kinds from 161
    // on are derived from the base colours. The named colours and line slot 6
    // stay. A table of other than 160 triplets, or a count outside 0..160, is
    // refused (KErrBadInput) and the scheme kept.
    int32_t LoadColourScheme(const uint8_t* aTriplets, int32_t aTableTriplets, int32_t aCount,
                             const CPalette& aPalette);
    // The default scheme as a full table of KTableTriplets triplets in the
    // order LoadColourScheme reads (named line colours as their RGB, the
    // triplets no slot reads black): the base the packs' schemes are made from.
    static void DefaultTable(uint8_t (&aTriplets)[KTableTriplets * 3]);

    int32_t iNamed[ENamedColourCount] = {};
    int32_t iGreyRamp[KGreyLevels] = {};       // palette indexes of grey i x 255 / 15
    uint16_t iGreyRamp565[KGreyLevels] = {};
    int32_t iSkyDay = 0, iHorizonDay = 0, iSkyNight = 0, iHorizonNight = 0;
    int32_t iMarker[3] = {};
    int32_t iBackground = 0;
    uint16_t iBackground565 = 0;  // the palette's own colour of iBackground
    uint16_t iAreaColours[KAreaKinds] = {};
    int32_t iLineColours[KLineSlots] = {};
};

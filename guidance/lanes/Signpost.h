// CSignpost: what the signpost board of the complex-junction view shows and
// in which colours. The colours come per country from the text file
// "signpost_li.txt" (well-known file 94), one country a line:
//
//   "Name";"GBR";"GREEN";"WHITE";"BLACK";"YELLOW";"BLACK";"WHITE";"GREEN";"WHITE";"WHITE";"1";"0"
//
// fields in double quotes separated by ";": a name (not used), the
// three-letter country code, colour slots 0, 1, 4, 2, 3, 7, 5, 6 and 8, the
// upper-case flag and colour slot 9. A colour is a name (BLUE, GREEN,
// WHITE, BLACK, RED, YELLOW, ORANGE, GREY) or "R,G,B"; anything else gives
// the slot's default. The texts are those of the approaching instruction's
// signpost.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"

class CPalette;
class MLaneGuidanceHost;

// Colour slots (palette indexes).
enum TSignpostSlot : int32_t {
    ESignBoard = 0,          // the board
    ESignOutline = 1,        // the board's outline piece, outlines of plain road numbers
    ESignNationalBody = 2,   // national road-number box: body, frame, text
    ESignNationalFrame = 3,
    ESignNationalText = 4,
    ESignEuropeanBody = 5,   // European road-number box: body, frame, text
    ESignEuropeanFrame = 6,
    ESignEuropeanText = 7,
    ESignDestination = 8,    // destination texts
    ESignPins = 9,           // lane pins; 0 keeps the pins' own colours
    ESignSlotCount = 10,
};

struct TSignpostColor {
    uint8_t iColours[ESignSlotCount];
    int32_t iUpperCase;
    char iCode[4];
};

struct TSignpostTexts {
    static constexpr int32_t KMaxLines = 8;
    std::string iNumber;  // road numbers of the exit's road
    std::string iEntry;   // several texts joined by "/"
    int32_t iLineCount = 0;
    std::string iLines[KMaxLines];
    std::string iA, iB, iC, iD;
    int32_t iInstruction = -1;
    bool Any() const;
};

class CSignpost {
public:
    static const uint8_t KDefaultColours[ESignSlotCount];

    CSignpost() { SetDefaults(); }
    // Default colours, the table read (-1 when the file is missing: the
    // table stays empty), no country.
    int32_t Init(MLaneGuidanceHost* aHost);
    // The table from a file: 0, or -1 when it cannot be read.
    int32_t LoadColourTable(const Tdes& aPath);
    // The table from the file's text (lines as in the file).
    void ParseColourTable(const std::string& aText);
    // A colour text: the slot's default for anything unknown.
    static int32_t ParseColour(const std::string& aText, int32_t aDefault, const CPalette& aPalette);

    // Chooses the colours of a country (compared without case): 1 when it
    // was the current one or has a row, 0 when the defaults were taken.
    int32_t SetCountry(const char* aCode);
    const char* Country() const { return iCountry; }

    // The texts of the approaching instruction's signpost: 1 when any is
    // present.
    int32_t GetSignpostTexts(TSignpostTexts& aOut);
    void ResetCache();

    uint8_t Colour(int32_t aSlot) const { return iColours[aSlot]; }
    int32_t UpperCase() const { return iUpperCase; }
    const std::vector<TSignpostColor>& Table() const { return iTable; }

private:
    void SetDefaults();

    MLaneGuidanceHost* iHost = nullptr;
    uint8_t iColours[ESignSlotCount] = {};
    int32_t iUpperCase = 0;
    TSignpostTexts iCached;
    int32_t iCachedInstruction = -1;
    int32_t iCachedGeneration = -1;
    char iCountry[4] = {};
    std::vector<TSignpostColor> iTable;
};

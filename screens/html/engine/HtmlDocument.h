// The HTML document: the compact byte form into which a page or a text file
// is parsed once, and from which it is laid out and drawn a block at a time.
//
// The buffer is a chain of blocks. Every block starts with a 6-byte header
// (24-bit length of the block with bit 23 set when a style record follows,
// 24-bit length of the previous block), then, optionally, a style record that
// restores the whole inline style at that point, then text runs and records.
// The last block is empty (length 0). Offsets are byte offsets from the
// buffer's start; a 24-bit offset of 0 means none. Multi-byte numbers are
// little-endian except the table's pixel width.
//
// A byte below 128 starts a text run: bits 0-5 the number of text bytes that
// follow (0..32), bit 6 a word break after the run. Bytes 130..182 start the
// records below; any other byte ends a reader's walk.
#pragma once
#include <cstdint>

class Tdes;

enum EHtmlRecord : uint8_t {
    EHtmlBoldOn = 130,
    EHtmlBoldOff = 131,
    EHtmlIndentOn = 132,
    EHtmlIndentOff = 133,
    EHtmlLink = 134,
    EHtmlLinkEnd = 135,
    EHtmlCentreOn = 136,
    EHtmlCentreOff = 137,
    EHtmlUnderlineOn = 138,
    EHtmlUnderlineOff = 139,
    EHtmlLineBreak = 140,
    EHtmlImage = 141,
    EHtmlFontPush = 142,
    EHtmlFontPop = 143,
    EHtmlAnchor = 144,
    EHtmlRule = 145,
    EHtmlRuleEx = 146,
    EHtmlBulletItem = 147,
    EHtmlItemEnd = 148,
    EHtmlSuperOn = 149,
    EHtmlSuperOff = 150,
    EHtmlItalicOn = 151,
    EHtmlItalicOff = 152,
    EHtmlParaRight = 153,
    EHtmlParaLeft = 154,
    EHtmlParaCentre = 155,
    EHtmlPara = 156,
    EHtmlParaEnd = 157,
    EHtmlSpanColour = 158,
    EHtmlSpanEnd = 159,
    EHtmlStrikeOn = 160,
    EHtmlStrikeOff = 161,
    EHtmlTable = 162,
    EHtmlTableEnd = 163,
    EHtmlRow = 164,
    EHtmlRowEnd = 165,
    EHtmlCell = 166,
    EHtmlCellEnd = 167,
    EHtmlNumberedItem = 168,
    EHtmlClear = 169,
    EHtmlListOn = 170,
    EHtmlListOff = 171,
    EHtmlOrderedOn = 172,
    EHtmlOrderedOff = 173,
    EHtmlParaJustify = 174,
    EHtmlCellMarker = 175,
    EHtmlRowMarker = 176,
    EHtmlDefListOn = 177,
    EHtmlDefListOff = 178,
    EHtmlDefinition = 179,
    EHtmlDefinitionEnd = 180,
    EHtmlTerm = 181,
    EHtmlTermEnd = 182,
};

namespace html {

constexpr int32_t KBlockHeader = 6;
constexpr uint32_t KStyleFollows = 0x800000;
constexpr uint32_t KLengthMask = 0x7FFFFF;
constexpr int32_t KRunMax = 32;
constexpr uint8_t KRunSpace = 0x40;
constexpr uint8_t KNoColour = 255;

// Style record flag bytes.
constexpr uint8_t KStyleUnderline = 0x08, KStyleBold = 0x10, KStyleFontColour = 0x20, KStyleIndent = 0x40,
                  KStyleSize = 0x80;
constexpr uint8_t KStyleSuper = 0x01, KStyleItalic = 0x02, KStyleCentring = 0x04, KStyleSpanColour = 0x08,
                  KStyleStrike = 0x10, KStyleLink = 0x20;

// Image record flags.
constexpr uint8_t KImageFloatRight = 0x08, KImageFloatLeft = 0x04, KImageBorder = 0x40, KImageHSpace = 0x20,
                  KImageVSpace = 0x10, KImageSpace = 0x80;
constexpr uint16_t KImageSizeUnknown = 0xFFFF;

// Table frame and rules byte.
constexpr uint8_t KRulesNoColumnBars = 0x01, KRulesNoRowBars = 0x02, KFrameNoTop = 0x04, KFrameNoBottom = 0x08,
                  KFrameNoLeft = 0x10, KFrameNoRight = 0x20;
constexpr int32_t KTableColumns = 12;
// Offsets inside a table record (from its first byte).
constexpr int32_t KTableBorder = 1, KTableBorderColour = 2, KTableAlignPadding = 3, KTableSpacing = 4,
                  KTablePercent = 5, KTablePixels = 6, KTableBackground = 8, KTableFrame = 9, KTableWidths = 10,
                  KTableStyleLength = 22, KTableStyle = 23;

inline uint32_t Get24(const uint8_t* aAt) { return uint32_t(aAt[0]) | uint32_t(aAt[1]) << 8 | uint32_t(aAt[2]) << 16; }
inline void Put24(uint8_t* aAt, uint32_t aValue) {
    aAt[0] = uint8_t(aValue);
    aAt[1] = uint8_t(aValue >> 8);
    aAt[2] = uint8_t(aValue >> 16);
}
inline uint16_t Get16(const uint8_t* aAt) { return uint16_t(aAt[0] | aAt[1] << 8); }
inline void Put16(uint8_t* aAt, uint32_t aValue) {
    aAt[0] = uint8_t(aValue);
    aAt[1] = uint8_t(aValue >> 8);
}

// The inline style a style record restores.
struct TStyle {
    uint8_t iAlign = 0;  // 0 none, 1 right, 2 centre, 3 left, 4 justified
    uint8_t iUnderline = 0, iBold = 0, iItalic = 0, iCentring = 0, iStrike = 0;
    uint8_t iIndent = 0;
    uint8_t iSize = 3;
    uint8_t iFontColour = KNoColour;
    uint8_t iSuper = 0;
    uint8_t iSpanColour = KNoColour;
    uint32_t iLink = 0;  // offset of the open link record's length byte

    bool IsDefault() const {
        return !iAlign && !iUnderline && !iBold && !iItalic && !iCentring && !iStrike && !iIndent && iSize == 3 &&
               iFontColour == KNoColour && !iSuper && iSpanColour == KNoColour && !iLink;
    }
};

// Writes the record (at most 10 bytes); the bytes written.
int32_t WriteStyle(const TStyle& aStyle, uint8_t* aOut);
// Reads a record; the bytes read.
int32_t ReadStyle(const uint8_t* aIn, TStyle& aStyle);

// The length of the record or run that starts at aAt, with aEnd the limit;
// 0 for a byte that starts neither (or a record cut by the limit).
int32_t ItemLength(const uint8_t* aAt, const uint8_t* aEnd);

// Whether a name ends with aEnd (lower-case ASCII), letter case ignored:
// the kinds of files a page names.
bool NameEndsWith(const Tdes& aName, const char* aEnd);

// The file a page names (a link target or a picture), aFolder followed by
// aName, in aOut. Pages also come from online services, so a page reaches
// only files inside its own folder: false (aOut empty) without a folder, and
// for a name that is absolute (a leading separator, a drive), holds a
// component of dots alone ("..", "...") or a zero byte.
bool ResolveInFolder(const Tdes& aFolder, const Tdes& aName, Tdes& aOut);

}  // namespace html

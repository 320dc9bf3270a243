// CHtmlParser: one pass over a page of HTML (or a plain text) into the HTML
// document (HtmlDocument.h), with no tree and no second pass. It knows a
// fixed subset of markup: text styles, fonts, headings, paragraphs, lists and
// definition lists, rules, links, anchors, images, one level of tables, the
// body's colours and a charset declaration; everything else is skipped.
//
// Tag and attribute names are upper-cased in place, so the text must be
// writable; it must end with a zero byte.
#pragma once
#include <cstdint>

#include "screens/html/engine/HtmlDocument.h"

class CCodePage;
class CPalette;
class Tdes;

class CHtmlParser {
public:
    enum : int32_t { KCharsetCodePage = 0, KCharsetUtf8 = 1, KCharsetUtf16 = 12 };
    static constexpr int32_t KGrowStep = 16 * 1024;
    static constexpr int32_t KReserve = 512;
    static constexpr int32_t KSoftBlockItems = 200;
    static constexpr int32_t KSentenceBlockItems = 700;
    static constexpr int32_t KMaxBlockItems = 800;

    CHtmlParser() = default;
    ~CHtmlParser();
    CHtmlParser(const CHtmlParser&) = delete;
    CHtmlParser& operator=(const CHtmlParser&) = delete;

    // The size of the document, or -1 when the first buffer cannot be had.
    // aLength counts the text's bytes (its terminating zero may be included);
    // the palette (may be null: colours then stay as they were) turns
    // colours into palette indexes; the code pages (may be null) decode text
    // of charset 0 and take a META charset; aCodePageFolder is where their
    // tables lie.
    int32_t Parse(uint8_t* aText, int32_t aLength, int32_t aPlainText, const CPalette* aPalette, int32_t aCharset,
                  CCodePage* aCodePages, const Tdes* aCodePageFolder = nullptr);
    void Free();

    const uint8_t* Start() const { return iBuffer; }
    const uint8_t* End() const { return iBuffer ? iBuffer + iEnd : nullptr; }
    int32_t Size() const { return iEnd; }
    int32_t LastContentBlock() const { return iLastContent; }
    int32_t FirstAnchor() const { return iFirstAnchor; }
    int32_t Background() const { return iBackground; }
    int32_t ThemeBackground() const { return iThemeBackground; }
    int32_t LinkColour() const { return iLinkColour; }
    int32_t TextColour() const { return iTextColour; }

    // The two read-only entity tables for screens that decode entities in
    // the texts they show: single-byte replacements ("N&name=c"), then the
    // several-character ones ("NM&namexyz"); each ends with a zero byte.
    static const char* HtmlEntityTable();
    static const char* HtmlEntityTextTable();
    // The one byte an 8-bit character becomes in the document's text.
    static uint8_t MapByte(uint8_t aByte);

private:
    struct TAttribute {
        const uint8_t* iName;
        int32_t iNameLength;
        const uint8_t* iValue;
        int32_t iValueLength;
    };
    static constexpr int32_t KMaxAttributes = 24;
    struct TList {
        uint8_t iType;  // 0 bullets
        int32_t iNext;
        bool iItemOpen;
    };

    // ---- writing
    bool Ensure(int32_t aBytes);
    void Byte(uint8_t aByte) { iBuffer[iPos++] = aByte; }
    void Offset(uint32_t aOffset) {
        html::Put24(iBuffer + iPos, aOffset);
        iPos += 3;
    }
    void Record(uint8_t aRecord);  // a one-byte record, counted as an item
    void Counted();                // one more item in the block (and the 800 rule)
    void CloseBlock(bool aLast);
    void HardBreak();
    void SoftBreak();
    void AfterBreakInCell();
    // ---- runs
    void AppendTextByte(uint8_t aByte);
    void AppendUtf8(uint32_t aCodePoint);
    void AppendRaw(const uint8_t* aBytes, int32_t aCount);
    void Flush();
    void MarkSpace();
    // ---- reading
    void ParseHtml();
    void ParsePlain();
    void ParsePlain16();
    int32_t DecodeText(const uint8_t* aAt);  // bytes used
    void Whitespace();
    const uint8_t* SkipComment(const uint8_t* aAt);
    const uint8_t* Tag(const uint8_t* aAt);
    const uint8_t* SkipToEndTag(const uint8_t* aAt, const char* aName);
    const uint8_t* Entity(const uint8_t* aAt);
    void OpenTag(const char* aName, bool aEnd);
    const TAttribute* Attribute(const char* aName) const;
    bool AttributeIs(const char* aName, const char* aValue) const;
    int32_t AttributeInt(const char* aName, int32_t aDefault) const;
    bool Colour(const TAttribute* aAttribute, uint8_t& aOut) const;
    bool ColourText(const uint8_t* aText, int32_t aLength, uint8_t& aOut) const;
    void Charset(const uint8_t* aText, int32_t aLength);
    // ---- elements
    void Counter(uint8_t& aCounter, bool aEnd, uint8_t aOn, uint8_t aOff);
    void FontPush(int32_t aSize, uint8_t aColour);
    void FontPop();
    void Heading(int32_t aLevel, bool aEnd);
    void Paragraph(bool aEnd);
    void LineBreak();
    void Rule();
    void Link(bool aEnd);
    void List(bool aOrdered, bool aEnd);
    void ListItem(bool aEnd);
    void Indent(bool aEnd);
    void Span(bool aEnd);
    void Image();
    void Table();
    void TableEnd();
    void RowOpen();
    void RowClose();
    void CellOpen(bool aHeader);
    void CellClose();
    html::TStyle CurrentStyle() const;
    void ResetStyle();

    uint8_t* iBuffer = nullptr;
    int32_t iCapacity = 0;
    int32_t iPos = 0;
    bool iFull = false;  // the buffer could not grow: the document is closed where it is
    int32_t iHeader = 0;
    bool iHeaderStyle = false;  // the current block's header is followed by a style record
    int32_t iEnd = 0;
    int32_t iLastContent = 0;
    int32_t iFirstAnchor = -1;
    int32_t iLastAnchor = 0;
    int32_t iItems = 0;
    // The open run: its length byte's offset, or -1.
    int32_t iRunStart = -1;
    int32_t iRunLength = 0;
    int32_t iLastSpaceable = -1;  // offset of the last run's first byte, or of an image's flags byte
    bool iLastIsImage = false;
    bool iSpaced = false;  // whitespace already marked since the last text
    // Style state.
    uint8_t iAlign = 0;
    uint8_t iBold = 0, iHeadingBold = 0, iUnderline = 0, iItalic = 0, iStrike = 0, iCentre = 0;
    int32_t iBig = 0, iSmall = 0;
    uint8_t iSuper = 0;
    uint8_t iDepth = 0;
    int32_t iSize = 3, iBaseSize = 3;
    uint8_t iFontColour = html::KNoColour, iSpanColour = html::KNoColour;
    uint32_t iLink = 0;
    uint32_t iFontRecord = 0, iSpanRecord = 0, iLastImage = 0;
    int32_t iSpanDepth = 0;     // open SPAN elements
    uint32_t iSpanRecords = 0;  // bit n: the n-th open SPAN wrote a colour record
    TList iLists[32] = {};
    int32_t iListLevel = 0;
    bool iDefinitionOpen = false, iTermOpen = false;
    // Table state.
    bool iInTable = false, iInRow = false, iInCell = false;
    int32_t iIgnoredTables = 0;  // tables that only frame text
    int32_t iRows = 0, iCells = 0, iWidestRow = 0;
    int32_t iTableRecord = 0, iRowMarker = 0;
    int32_t iTablePixels = 0;
    uint8_t iRowBackground = html::KNoColour, iCellBackground = html::KNoColour;
    struct TSaved {
        uint8_t iAlign, iBold, iHeadingBold, iUnderline, iItalic, iStrike, iCentre, iSuper, iDepth;
        int32_t iBig, iSmall, iSize;
        uint8_t iFontColour, iSpanColour;
        uint32_t iLink, iFontRecord, iSpanRecord;
        int32_t iSpanDepth;
        uint32_t iSpanRecords;
    };
    TSaved iBeforeTable = {};
    uint8_t iColumnWidths[html::KTableColumns] = {};
    // Input.
    const uint8_t* iText = nullptr;
    const uint8_t* iTextEnd = nullptr;
    int32_t iPlain = 0;
    int32_t iCharset = 0;
    bool iCharsetKnown = false;
    const CPalette* iPalette = nullptr;
    CCodePage* iCodePages = nullptr;
    const Tdes* iCodePageFolder = nullptr;
    bool iAbort = false;
    TAttribute iAttributes[KMaxAttributes] = {};
    int32_t iAttributeCount = 0;
    // Page colours.
    int32_t iBackground = 0, iThemeBackground = 0, iLinkColour = 95, iTextColour = 215;
};

// Appends a text to an HTML text being built, every character of 256 or
// above as "&#" with five decimal digits and ";" (the euro sign becomes
// "&#08364;"), every other character as it is.
void AppendHtmlText(Tdes& aOut, const Tdes& aText);

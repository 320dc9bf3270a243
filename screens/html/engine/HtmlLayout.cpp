/*
 * Turns one block of the document at a time into positioned items, draws them, and moves about the
 * page by block and pixel offset. A block is walked twice by the same code: the measuring pass
 * fills the item list and the block's height, and the drawing pass counts the items again and
 * reads their final places from that list. The last measured block is cached, so a change of page,
 * area or zoom has to drop it. The place on the page is the top block plus an offset, zero or
 * negative once a move has settled, and scrolling, anchors, search and zoom work on this pair.
 */
#include "screens/html/engine/HtmlLayout.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/Collation.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"

using namespace html;

namespace {

// The row is the zoom level 0..9 and the column the HTML size 0..7; the entry is the font number,
// 0..9. At zoom 4 the usual size 3 gives font 2 here and font 3 in the table for large fonts.
constexpr uint8_t KSmallFonts[10][8] = {
    {0, 0, 0, 0, 0, 1, 2, 4}, {0, 0, 0, 0, 0, 1, 3, 5}, {0, 0, 0, 0, 1, 3, 5, 6}, {0, 0, 0, 1, 3, 4, 5, 7},
    {0, 0, 1, 2, 4, 5, 6, 7}, {0, 0, 1, 3, 4, 5, 7, 8}, {0, 1, 3, 4, 5, 7, 8, 9}, {1, 3, 4, 5, 6, 7, 8, 9},
    {2, 4, 5, 6, 7, 8, 9, 9}, {4, 5, 6, 7, 8, 9, 9, 9},
};
constexpr uint8_t KLargeFonts[10][8] = {
    {2, 2, 2, 2, 2, 3, 3, 5}, {2, 2, 2, 2, 2, 3, 4, 6}, {2, 2, 2, 2, 3, 4, 6, 7}, {2, 2, 2, 3, 4, 5, 6, 8},
    {2, 2, 3, 3, 5, 6, 7, 8}, {2, 2, 3, 4, 5, 6, 8, 9}, {2, 3, 4, 5, 6, 8, 9, 9}, {3, 4, 5, 6, 7, 8, 9, 9},
    {3, 5, 6, 7, 8, 9, 9, 9}, {5, 6, 7, 8, 9, 9, 9, 9},
};
// Indexed by font number, so it needs an entry for each value the two tables above can give. It
// places the underline of a run and sets how far a picture in the text stands above the bottom of
// its line.
constexpr int32_t KDescent[10] = {1, 2, 3, 3, 3, 4, 4, 4, 3, 9};

int32_t Width(const CSpriteFont* aFont, const Tdes& aText) { return aFont ? aFont->StringWidth(aText) : 6 * aText.Length(); }

// Pictures keep their own colours: the map the text colours put on the
// canvas is lifted while one is drawn, and put back after.
class TColourMapLifted {
public:
    explicit TColourMapLifted(CCanvas& aCanvas) : iCanvas(aCanvas), iWasOn(aCanvas.ColourMapOn()) {
        // The map has to be copied before it is cleared. The destructor puts the copy back, also
        // when the drawing scope is left early.
        if (iWasOn) std::memcpy(iMap, aCanvas.ColourMap(), sizeof iMap);
        iCanvas.ClearColourMap();
    }
    ~TColourMapLifted() {
        if (iWasOn) iCanvas.SetColourMap(iMap);
    }
    TColourMapLifted(const TColourMapLifted&) = delete;
    TColourMapLifted& operator=(const TColourMapLifted&) = delete;

private:
    CCanvas& iCanvas;
    int32_t iWasOn;
    uint8_t iMap[KPaletteSize] = {};
};


}  // namespace

CHtmlLayout::CHtmlLayout(MHtmlLayoutHost& aHost) : iHost(aHost) {
    // Two lists of the same size: the measuring pass writes iItems and the drawing pass iScratch.
    // Drawing must not write over iItems, because it reads the finished positions from there.
    iItems = new TItem[KMaxItems + 1]();
    iScratch = new TItem[KMaxItems + 1]();
}

CHtmlLayout::~CHtmlLayout() {
    delete[] iItems;
    delete[] iScratch;
}

void CHtmlLayout::SetPage(const TPage& aPage) {
    iPage = aPage;
    // Blocks are known by their offset, and offset 0 exists in the old page as well as in the new
    // one. Without this the items of the old page would be taken for those of the new one.
    iMeasured = -1;
    iTopBlock = 0;
    iOffset = 0;
    iHitBlock = iHitFirst = iHitLast = -1;
    iScrolledDown = 0;
    iFocused = iFirstLink = iPreviousLink = iNextLinkSeen = 0;
    iChosenLink = 0;
    iTapPending = 0;
}

void CHtmlLayout::SetArea(const TRect& aArea, int32_t aLargeFonts) {
    iArea = aArea;
    iLargeFonts = aLargeFonts;
    // The step depends on the area's width: 20 pixels per level above 160 pixels, otherwise 10.
    // The cached block is dropped because its line breaks belong to the old width.
    iIndentStep = aArea.Size().x > 160 ? 20 : 10;
    iMeasured = -1;
}

void CHtmlLayout::SetZoomLevel(int32_t aLevel) {
    // The level is a row index of the font tables, so it is held to their ten rows.
    iZoom = std::clamp(aLevel, 0, 9);
    iMeasured = -1;
}

int32_t CHtmlLayout::FontNumber(int32_t aHtmlSize) const {
    // The callers pass size - 1 for raised text, so size 0 arrives here as -1 and is brought back
    // to 0.
    const int32_t size = std::clamp(aHtmlSize, 0, 7);
    return iLargeFonts ? KLargeFonts[iZoom][size] : KSmallFonts[iZoom][size];
}

Tptr CHtmlLayout::LinkTarget(int32_t aLink) const {
    // aLink is the offset of the link's length byte, with the target's bytes right after it.
    // Offset 0 means that there is no link, so it gives an empty text, as do a missing page and an
    // offset at or past the page's end.
    if (!iPage.iStart || aLink <= 0 || iPage.iStart + aLink >= iPage.iEnd) return Tptr();
    return Tptr(iPage.iStart + aLink + 1, iPage.iStart[aLink]);
}

void CHtmlLayout::MarkerText(uint8_t aType, int32_t aNumber, Tdes& aOut) {
    aOut.SetLength(0);
    const int32_t n = aNumber;
    // Letters count a..z, aa..zz, aaa..zzz, which makes 26 + 676 + 17576 = 18278 labels. For 28
    // the middle letter is (28 - 27) / 26 = 0, "a", and the last one 27 % 26 = 1, "b", so the
    // label is "ab. ". Numbers outside the range fall through to plain digits.
    if ((aType == 'A' || aType == 'a') && n >= 1 && n <= 18278) {
        const char base = char(aType);
        char letters[4];
        int32_t count = 0;
        if (n > 702) letters[count++] = char(base + (n - 703) / 676 % 26);
        if (n > 26) letters[count++] = char(base + (n - 27) / 26 % 26);
        letters[count++] = char(base + (n - 1) % 26);
        aOut.AppendBytes(letters, count);
    } else if ((aType == 'I' || aType == 'i') && n >= 1 && n <= 3999) {
        static const char* const KThousands[] = {"", "m", "mm", "mmm"};
        static const char* const KHundreds[] = {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"};
        static const char* const KTens[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};
        static const char* const KOnes[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
        // One part per decimal digit: 1994 gives "m", "cm", "xc" and "iv". The tables are lower
        // case, and type 'I' takes 32 off each letter. Zero, negative numbers and those above 3999
        // are written in digits.
        const char* parts[] = {KThousands[n / 1000], KHundreds[n / 100 % 10], KTens[n / 10 % 10], KOnes[n % 10]};
        for (const char* part : parts)
            for (const char* c = part; *c; ++c) aOut.AppendChar(uint32_t(aType == 'I' ? *c - 32 : *c));
    } else {
        aOut.AppendNum(n);
    }
    aOut.AppendBytes(". ", 2);
}

// ---- state

void CHtmlLayout::ResetTextState() {
    // Size 3 and no colours are the same defaults as those of TStyle. The font has to be chosen
    // again at once, since iFont and iFontHeight are derived from this state.
    iState = TState{0, 0, 0, 0, 0, 0, 0, 0, 0, 3, KNoColour, KNoColour};
    SetFont();
}

void CHtmlLayout::ApplyStyle(const TStyle& aStyle) {
    iState.iAlign = aStyle.iAlign;
    iState.iBold = aStyle.iBold;
    iState.iUnderline = aStyle.iUnderline;
    iState.iItalic = aStyle.iItalic;
    iState.iStrike = aStyle.iStrike;
    iState.iCentring = aStyle.iCentring;
    iState.iLink = aStyle.iLink;
    iState.iDepth = aStyle.iIndent;
    iState.iSuper = aStyle.iSuper;
    iState.iSize = aStyle.iSize;
    iState.iFontColour = aStyle.iFontColour;
    iState.iSpanColour = aStyle.iSpanColour;
    // Comes last because the font depends on the size and the raised level set above.
    SetFont();
}

void CHtmlLayout::SetFont() {
    // Raised text takes the font of the next smaller HTML size. If the host has no font, the
    // height is taken as 10, which goes with the 6 pixels per character that Width assumes.
    const int32_t number = FontNumber(iState.iSuper ? iState.iSize - 1 : iState.iSize);
    iFont = iHost.LayoutFont(number);
    iFontHeight = iFont ? std::max(1, iFont->Height()) : 10;
}

int32_t CHtmlLayout::LeftMargin() const {
    // KLargestInt means that no float is open. Beside a left float, lines start at the float's
    // edge and the indent is left out. Otherwise the indent is capped at half the column: in a
    // column 200 wide with a step of 20, depth 7 would ask for 140 and gets 100, which leaves room
    // for text.
    if (iLeftFloatBottom != KLargestInt) return iFloatLeftEdge;
    return iLeft + std::min((iRight - iLeft) / 2, iState.iDepth * iIndentStep);
}

int32_t CHtmlLayout::AddItem(uint8_t aKind, int32_t aHeight, int32_t aX, int32_t aY, int32_t aWidth) {
    // A full list is told by the returned index, which callers compare with KMaxItems before they
    // use the item.
    if (iWriteCount >= KMaxItems) return KMaxItems;  // the spare entry takes the overflow
    TItem& item = iWrite[iWriteCount];
    item = TItem{aKind, aHeight, aX, aY, aWidth, 0, 0};
    return iWriteCount++;
}

void CHtmlLayout::EndLine(int32_t aAdvance) {
    // The blank after the last word is taken back first, otherwise text set to the right or
    // centred would stand off by its width.
    iX -= iTrailingSpace;
    iTrailingSpace = 0;
    const int32_t count = iWriteCount - iLineStart;
    const bool centring = iState.iCentring && iState.iAlign != 3;
    // Items are placed from the left while the line fills and are shifted here once its width is
    // known. With 50 pixels free, right alignment adds 50 and centring 25, and three justified
    // items move by 0, 25 and 50. Align 3 is an explicit left and wins over centring. Justifying
    // also needs iJustify, which is set where a line breaks for want of room, so the last line of
    // a paragraph stays ragged.
    if (count > 0 && (iState.iAlign == 1 || iState.iAlign == 2 || iState.iAlign == 4 || centring)) {
        const int32_t free = std::max(0, iRight - iLastExtra - iX);
        for (int32_t k = 0; k < count; ++k) {
            TItem& item = iWrite[iLineStart + k];
            if (iState.iAlign == 1) item.iX += free;
            else if (iState.iAlign == 2 || (iState.iAlign == 0 && centring)) item.iX += free / 2;
            else if (iState.iAlign == 4 && iJustify && count > 1) item.iX += free * k / (count - 1);
        }
    }
    // A line with nothing on it gets the height of a text line. This is why a second EndLine(1) in
    // a row makes an empty line.
    if (iLineHeight <= 1) iLineHeight = iFontHeight + 1;
    // All items of the line share its height, so that drawing can set small text and pictures on
    // the same bottom edge.
    for (int32_t k = iLineStart; k < iWriteCount; ++k) iWrite[k].iHeight = iLineHeight;
    iJustify = false;
    iLineStart = iWriteCount;
    // Without an advance the line is aligned and closed, but iY and the line height stay as they
    // are for a later call to move down by.
    if (!aAdvance) return;
    iY += iLineHeight;
    // The floats have to be ended before iX is set below, because LeftMargin and iRight depend on
    // them.
    if (iLeftFloatBottom != KLargestInt && iY >= iLeftFloatBottom) iLeftFloatBottom = KLargestInt;
    if (iRightFloatBottom != KLargestInt && iY >= iRightFloatBottom) {
        iRightFloatBottom = KLargestInt;
        iRight = iSavedRight;
    }
    iX = LeftMargin();
    iLineHeight = 1;
    iLastExtra = 0;
}

void CHtmlLayout::ClearFloats(int32_t aWhich) {
    // Bit 1 stands for the left float and bit 2 for the right one. Moving iY down to the float's
    // bottom lets the text go on below the picture at full width; a float that is not open changes
    // nothing.
    if ((aWhich & 1) && iLeftFloatBottom != KLargestInt) {
        iY = std::max(iY, iLeftFloatBottom);
        iLeftFloatBottom = KLargestInt;
    }
    if ((aWhich & 2) && iRightFloatBottom != KLargestInt) {
        iY = std::max(iY, iRightFloatBottom);
        iRightFloatBottom = KLargestInt;
        iRight = iSavedRight;
    }
    iX = LeftMargin();
}

// ---- one block

void CHtmlLayout::LayoutBlock(int32_t aBlock, int32_t aYOffset, int32_t aDraw) {
    if (!aDraw) {
        // A search needs the runs to pass by again, so it walks the block even when it is the
        // cached one.
        if (aBlock == iMeasured && !iSearching) return;
        Walk(aBlock, false, 0);
        iMeasured = aBlock;
        return;
    }
    // The drawing pass takes its positions from iItems, so the list must belong to this block
    // before it starts.
    if (aBlock != iMeasured) {
        Walk(aBlock, false, 0);
        iMeasured = aBlock;
    }
    Walk(aBlock, true, aYOffset);
}

// Both passes must add the same items in the same order, as an item's index is the link between
// them. Whatever decides on adding an item therefore must not depend on aDraw.
void CHtmlLayout::Walk(int32_t aBlock, bool aDraw, int32_t aYOffset) {
    iWrite = aDraw ? iScratch : iItems;
    iWriteCount = 0;
    iDrawStopped = 0;
    iDrawBlock = aBlock;
    iX = iY = 0;
    iLineHeight = 1;
    iLineStart = 0;
    iFullRight = std::max(1, iArea.Size().x - 1);
    iRight = iSavedRight = iFullRight;
    iLeft = 0;
    iFloatLeftEdge = 0;
    iLeftFloatBottom = iRightFloatBottom = KLargestInt;
    iTrailingSpace = iLastExtra = 0;
    iJustify = false;
    ResetTextState();
    const uint8_t* start = iPage.iStart;
    const int32_t size = start ? int32_t(iPage.iEnd - start) : 0;
    if (!aDraw) {
        iItemCount = 0;
        iBlockHeight = 0;
        // A next block equal to the block itself means that there is nothing further. Callers stop
        // when the next offset is not greater, and this value holds for the early returns below
        // too.
        iNextBlock = aBlock;
        iPreviousBlock = aBlock;
    }
    if (!start || aBlock < 0 || aBlock + KBlockHeader > size) return;
    const uint8_t* header = start + aBlock;
    const uint32_t word = Get24(header);
    const int32_t length = int32_t(word & KLengthMask);
    const int32_t back = int32_t(Get24(header + 3));
    if (!aDraw) {
        // The header stores the distance back. A distance that would lead before the buffer is
        // taken as the first block.
        iPreviousBlock = aBlock - back >= 0 ? aBlock - back : 0;
        iNextBlock = length ? aBlock + length : aBlock;
    }
    if (length < KBlockHeader || aBlock + length > size) return;
    const uint8_t* end = header + length;
    const uint8_t* p = header + KBlockHeader;
    if (word & KStyleFollows) {
        TStyle style;
        if (p + 2 > end) return;
        p += ReadStyle(p, style);
        ApplyStyle(style);
    }
    // Set only now, since the style record may have changed the indent and the font height that
    // the first line starts with.
    iX = LeftMargin();
    iLineHeight = iFontHeight + 1;
    bool content = false;
    bool broken = false;
    while (p < end && !iDrawStopped) {
        const int32_t n = ItemLength(p, end);
        if (n == 0) {
            // An item that cannot be measured ends the walk. The measuring pass then reports
            // height 0, at which DrawPage, ScrollDown and FindText stop.
            broken = true;
            break;
        }
        content = true;
        const uint8_t b = *p;
        if (b < 128) {
            if ((b & 0x3F) > 0) TextRun(p + 1, b & 0x3F, (b & KRunSpace) != 0, aDraw, aYOffset);
            p += n;
            continue;
        }
        switch (b) {
        case EHtmlBoldOn: iState.iBold = 1; break;
        case EHtmlBoldOff: iState.iBold = 0; break;
        case EHtmlUnderlineOn: iState.iUnderline = 1; break;
        case EHtmlUnderlineOff: iState.iUnderline = 0; break;
        case EHtmlItalicOn: iState.iItalic = 1; break;
        case EHtmlItalicOff: iState.iItalic = 0; break;
        case EHtmlStrikeOn: iState.iStrike = 1; break;
        case EHtmlStrikeOff: iState.iStrike = 0; break;
        // Kept as the offset of the length byte, the form in which LinkTarget and the style record
        // expect it.
        case EHtmlLink: iState.iLink = uint32_t(p + 1 - start); break;
        case EHtmlLinkEnd: iState.iLink = 0; break;
        case EHtmlCentreOn:
        case EHtmlCentreOff:
            // The open line is closed before the state changes, so that its items are still
            // aligned by the old setting.
            if (iWriteCount > iLineStart) EndLine(1);
            iState.iCentring = b == EHtmlCentreOn;
            iState.iAlign = 0;
            iLineStart = iWriteCount;
            break;
        case EHtmlLineBreak:
        case EHtmlTermEnd:
            EndLine(1);
            break;
        case EHtmlFontPush:
            iState.iFontColour = p[4];
            iState.iSize = p[5] & 7;
            SetFont();
            break;
        case EHtmlFontPop: {
            const uint32_t record = Get24(p + 1);
            // The stored offset points to the byte after the opening one. For a push record at 100
            // it is 101, so the colour is read at 104 and the size at 105, the same bytes the push
            // case takes. An offset of 0, or one that does not lead to a push record, brings back
            // the defaults.
            if (record && int32_t(record) + 4 < size && start[record - 1] == EHtmlFontPush) {
                iState.iFontColour = start[record + 3];
                iState.iSize = start[record + 4] & 7;
            } else {
                iState.iFontColour = KNoColour;
                iState.iSize = 3;
            }
            SetFont();
            break;
        }
        case EHtmlRule:
        case EHtmlRuleEx: RuleRecord(p, aDraw, aYOffset); break;
        case EHtmlBulletItem: Marker(false, 0, 0, aDraw, aYOffset); break;
        case EHtmlNumberedItem: Marker(true, p[1], Get16(p + 2), aDraw, aYOffset); break;
        case EHtmlItemEnd:
        case EHtmlDefinitionEnd:
            // Takes back the level that Marker or the start of a definition added. The line is not
            // ended here.
            if (iState.iDepth > 0) --iState.iDepth;
            break;
        case EHtmlSuperOn:
            // Counted rather than switched, so nested raised text climbs further and comes down a
            // step at a time.
            ++iState.iSuper;
            SetFont();
            break;
        case EHtmlSuperOff:
            if (iState.iSuper > 0) --iState.iSuper;
            SetFont();
            break;
        case EHtmlParaRight:
        case EHtmlParaLeft:
        case EHtmlParaCentre:
        case EHtmlParaJustify:
            // The first call closes the line and the second adds an empty one. With nothing on the
            // line there is neither, so paragraph marks that follow each other do not pile up
            // gaps.
            if (iWriteCount > iLineStart) {
                EndLine(1);
                EndLine(1);
            }
            // Set after the lines are closed; earlier it would realign the paragraph before.
            iState.iAlign = b == EHtmlParaRight ? 1 : b == EHtmlParaLeft ? 3 : b == EHtmlParaCentre ? 2 : 4;
            break;
        case EHtmlPara:
        case EHtmlParaEnd:
            if (iWriteCount > iLineStart) {
                EndLine(1);
                EndLine(1);
            }
            if (b == EHtmlParaEnd) iState.iAlign = 0;
            break;
        case EHtmlSpanColour:
            iState.iSpanColour = p[4];
            // TextColour prefers the font colour, so one left standing would hide the colour of
            // the span.
            iState.iFontColour = KNoColour;
            break;
        case EHtmlSpanEnd: {
            const uint32_t record = Get24(p + 1);
            iState.iSpanColour = (record && int32_t(record) + 3 < size && start[record - 1] == EHtmlSpanColour)
                                     ? start[record + 3] : KNoColour;
            break;
        }
        case EHtmlClear:
            EndLine(1);
            ClearFloats(p[1]);
            break;
        case EHtmlListOn:
        case EHtmlOrderedOn:
        case EHtmlIndentOn:
            ++iState.iDepth;
            // Entering the outermost level ends the line, while a deeper one only moves the
            // position in as far as the new margin. On the way out the outermost level gets one
            // EndLine more, which sets an empty line after the list.
            if (iState.iDepth == 1) EndLine(1);
            else iX = std::max(iX, LeftMargin());
            if (iWriteCount == iLineStart) iX = LeftMargin();
            break;
        case EHtmlListOff:
        case EHtmlOrderedOff:
        case EHtmlIndentOff:
            if (iState.iDepth > 0) --iState.iDepth;
            if (iState.iDepth == 0) EndLine(1);
            EndLine(1);
            break;
        case EHtmlDefListOn:
        case EHtmlTerm:
            if (iState.iDepth < 2) EndLine(1);
            else iX = LeftMargin();
            break;
        case EHtmlDefListOff:
            EndLine(1);
            if (iState.iDepth == 0) EndLine(1);
            break;
        case EHtmlDefinition:
            if (iX > LeftMargin()) EndLine(1);
            // The item has no width and nothing is drawn for it. The raised depth below is what
            // indents the definition, until its end record lowers it again.
            AddItem(EItemMarker, 9, iX, iY, 0);
            iLineStart = iWriteCount;
            ++iState.iDepth;
            iX = LeftMargin();
            break;
        case EHtmlImage: ImageRecord(p, aDraw, aYOffset); break;
        case EHtmlTable:
            if (iWriteCount > iLineStart) EndLine(1);
            // The style around the table must not run on into its cells. The table's end record
            // brings it back.
            ResetTextState();
            break;
        case EHtmlTableEnd: {
            const uint32_t styleAt = Get24(p + 1);
            ResetTextState();
            // The offset leads to a length byte with a style record behind it. A length of 0 means
            // a plain style, for which the reset just above is enough.
            if (styleAt && int32_t(styleAt) + 1 < size && start[styleAt] > 0 &&
                int32_t(styleAt) + 1 + start[styleAt] <= size) {
                TStyle style;
                ReadStyle(start + styleAt + 1, style);
                ApplyStyle(style);
            }
            iLeft = 0;
            iRight = iSavedRight = iFullRight;
            iX = LeftMargin();
            break;
        }
        case EHtmlCell:
            ResetTextState();
            iState.iAlign = p[1] == 1 ? 1 : p[1] == 2 ? 2 : 0;
            break;
        case EHtmlCellEnd:
            EndLine(0);
            ClearFloats(3);
            ResetTextState();
            break;
        case EHtmlCellMarker: CellMarker(p, aDraw, aYOffset); break;
        case EHtmlRowMarker: RowMarker(p, aDraw, aYOffset); break;
        case EHtmlAnchor:
            // The next item to be added gets the index iWriteCount, so this names the item that
            // the anchor stands before. ShowAnchor sets the target and turns the index into a
            // height.
            if (int32_t(p - start) == iAnchorTarget) iAnchorItem = iWriteCount;
            break;
        default: break;  // rows
        }
        p += n;
    }
    // The height, count and neighbours of the block come from the measuring pass and must outlive
    // the drawing pass.
    if (aDraw) return;
    if (broken) {
        iItemCount = 0;
        iBlockHeight = 0;
        iNextBlock = aBlock;
        return;
    }
    // An open line is closed first and the floats after it, so the block's height covers a picture
    // that reaches below its text. The end item then marks that height, and CellMarker uses it as
    // the bottom of a last row.
    if (iX > LeftMargin() || iWriteCount > iLineStart) EndLine(1);
    ClearFloats(3);
    AddItem(EItemEnd, 0, 0, iY, 0);
    iItemCount = iWriteCount;
    iBlockHeight = iY;
    // Height 0 would stop the walk over the page, so a block that has items but takes no room
    // counts as one pixel high.
    if (content && iBlockHeight < 1) iBlockHeight = 1;
}

void CHtmlLayout::ConvertRun(const uint8_t* aBytes, int32_t aLength, Tdes& aOut) const {
    aOut.SetLength(0);
    for (int32_t i = 0; i < aLength;) {
        uint32_t code = 0;
        // A decoded sequence of two bytes or more becomes one character. A byte at or above 0x80
        // that does not start such a sequence is passed on as it is, so text in a single-byte code
        // still comes through.
        const int32_t count = aBytes[i] >= 0x80 ? DecodeUtf8Char(code, aBytes + i, aLength - i) : 0;
        if (count >= 2) {
            aOut.AppendChar(code < 256 ? code : EncodeWideChar(code));
            i += count;
        } else {
            aOut.AppendChar(aBytes[i]);
            ++i;
        }
    }
}

int32_t CHtmlLayout::TextColour() const {
    if (iState.iFontColour != KNoColour) return iState.iFontColour;
    if (iState.iSpanColour != KNoColour) return iState.iSpanColour;
    return iPage.iTextColour;
}

void CHtmlLayout::NoteLink(const TRect& aRect) {
    const int32_t link = int32_t(iState.iLink);
    if (!link) return;
    // The first link drawn under the tap takes it and clears it, so later links cannot replace the
    // choice. In focus mode the focused link answers a pending tap wherever the tap was.
    if (iTapPending && (aRect.Contains(iTap) || (iFocusMode && link == iFocused))) {
        iChosenLink = link;
        iTapPending = 0;
    }
    if (!iFocusMode) return;
    const TRect inner(iArea.left, iArea.top + 6, iArea.right, iArea.bottom - 6);
    // Links within 6 pixels of the upper or lower edge do not count as visible. A link made of
    // several runs in a row is counted once.
    if (aRect.bottom <= inner.top || aRect.top >= inner.bottom || link == iLastLinkSeen) return;
    iLastLinkSeen = link;
    if (!iFirstLink) iFirstLink = link;
    if (!iFocused) iFocused = link;
    // Works by drawing order. With links A, B and C on the page and B focused, A is noted as
    // previous before B is met and C as next after it. DrawPage closes the circle at both ends.
    if (link == iFocused) iFocusedSeen = 1;
    else if (!iFocusedSeen) iPreviousLink = link;
    else if (!iNextLinkSeen) iNextLinkSeen = link;
}

void CHtmlLayout::DrawRunText(bool aFilled, int32_t aX, int32_t aY, const Tdes& aText, int32_t aGap) {
    if (!iCanvas) return;
    iCanvas->SetItalic(iState.iItalic);
    iCanvas->DrawTextLine(aText, aX, aY, iFont, iState.iBold ? KTextBold : 0);
    iCanvas->SetItalic(0);
    const int32_t width = Width(iFont, aText) + aGap;
    const int32_t colour = iState.iLink && !aFilled ? iPage.iLinkColour : TextColour();
    const int32_t number = FontNumber(iState.iSuper ? iState.iSize - 1 : iState.iSize);
    if ((iState.iUnderline || iState.iLink) && !aFilled)
        iCanvas->DrawHLine(aX, aY + iFontHeight - KDescent[number] + 2, width, colour);
    if (iState.iStrike) iCanvas->DrawHLine(aX, aY + iFontHeight / 2 + 1, width, colour);
}

void CHtmlLayout::TextRun(const uint8_t* aBytes, int32_t aLength, bool aSpace, bool aDraw, int32_t aYOffset) {
    Tbuf<256> text;
    ConvertRun(aBytes, aLength, text);
    // Bold needs one pixel more and italic a third of the font's height for its slant. The extra
    // counts towards the line break, and EndLine keeps it free at the right edge.
    const int32_t extra = iState.iBold ? 1 : iState.iItalic ? iFontHeight / 3 : 0;
    int32_t width = Width(iFont, text) + extra;
    if (iX + width > iRight) {
        if (iX > LeftMargin()) {
            // A line that broke for want of room is the one to be spread out, and EndLine clears
            // the mark again.
            iJustify = iState.iAlign == 4;
            EndLine(1);
        }
        if (iX + width > iRight) {  // a word longer than the line
            Tbuf<8> dots("...");
            while (text.Length() > 0) {
                Tbuf<270> trial(text);
                trial.Append(dots);
                if (Width(iFont, trial) + extra <= iRight - iX) break;
                text.SetLength(text.Length() - 1);
            }
            text.Append(dots);
            // If not even the dots fit, the item is still held to the room left on the line.
            width = std::min(Width(iFont, text) + extra, std::max(0, iRight - iX));
        }
    }
    // Each level lifts the text by half the font's height. At a height of 12 one level gives a
    // raise of 6 and an item 19 pixels high, which makes the line taller when it is the highest
    // item.
    const int32_t raise = iFontHeight * iState.iSuper / 2;
    const int32_t height = iFontHeight + raise + 1;
    const int32_t index = AddItem(EItemText, height, iX, iY, width);
    iLineHeight = std::max(iLineHeight, height);
    iX += width;
    const int32_t space = aSpace ? (iFont ? iFont->CharWidth(' ') : 6) : 0;
    iX += space;
    // Remembered so that EndLine can take it off again if this run turns out to be the last on its
    // line.
    iTrailingSpace = space;
    iLastExtra = extra;
    if (iSearching && !aDraw) Search(aBytes, aLength, aSpace);
    if (!aDraw || index >= KMaxItems) return;
    // The item just added to the scratch list has not been aligned, since its line is still open.
    // The one with the same index in iItems has its final x and line height.
    const TItem& item = iItems[index];
    // Further down nothing can show, so the walk ends here.
    if (item.iY + aYOffset >= iArea.Size().y) {
        iDrawStopped = 1;
        return;
    }
    const int32_t left = iArea.left + item.iX;
    const int32_t top = iArea.top + aYOffset + item.iY;
    const TRect rect(left, top, left + item.iWidth, top + item.iHeight);
    NoteLink(rect);
    const bool hit = iDrawBlock == iHitBlock && index >= iHitFirst && index <= iHitLast;
    // The hit counts as on the page only where it shows in the text area,
    // not in the lines of the top block above it.
    if (hit && rect.bottom > iArea.top && rect.top < iArea.bottom) iHitDrawn = 1;
    const bool focused = iFocusMode && iState.iLink && int32_t(iState.iLink) == iFocused;
    int32_t fill = -1, colour = TextColour();
    if (hit) {
        fill = iHost.LayoutThemeColour(100);
        colour = iHost.LayoutThemeColour(101);
    } else if (focused) {
        fill = iHost.LayoutThemeColour(102);
        colour = iHost.LayoutThemeColour(103);
    } else if (iState.iLink) {
        colour = iPage.iLinkColour;  // the page's own link colour stays readable on its background
    }
    if (fill >= 0 && iCanvas) {
        const int32_t fillWidth = item.iWidth + 2 + (iState.iItalic ? item.iHeight / 3 : 0) + (hit ? space : 0);
        iCanvas->FillRect(TRect(left - 1, top, left + fillWidth, top + item.iHeight), fill, KFlatFill);
    }
    iHost.SetLayoutTextColours(colour, fill >= 0 ? fill : iPage.iBackground);
    const int32_t number = FontNumber(iState.iSuper ? iState.iSize - 1 : iState.iSize);
    const int32_t textX = left - (number > 0 ? 1 : 0);
    const int32_t textY = top + item.iHeight - iFontHeight - 1 - raise;
    // The gap to the next piece of the same line carries the underline on.
    int32_t gap = 0;
    if (aSpace && index + 1 < iItemCount && iItems[index + 1].iY == item.iY && iItems[index + 1].iKind == EItemText)
        gap = iItems[index + 1].iX - (item.iX + Width(iFont, text));
    // The gap comes from the finished positions, so an underline also bridges the space that
    // justifying adds between two words. It is never negative.
    DrawRunText(fill >= 0, textX, textY, text, std::max(0, gap));
}

void CHtmlLayout::Marker(bool aNumbered, uint8_t aType, int32_t aNumber, bool aDraw, int32_t aYOffset) {
    if (iX > LeftMargin()) EndLine(1);
    Tbuf<32> text;
    int32_t x = iX, width = 5;
    if (aNumbered) {
        MarkerText(aType, aNumber, text);
        width = Width(iFont, text);
        // The number is set to the right so that it ends 4 pixels before the text. With a step of
        // 20 and a label 10 wide it starts 6 pixels in and ends at 16, and the item's text begins
        // at 20, as long as the indent cap is not reached.
        x += iIndentStep - width - 4;
    }
    const int32_t height = aNumbered ? iFontHeight + 1 : 9;
    const int32_t index = AddItem(EItemMarker, height, x, iY, width);
    iLineHeight = std::max(iLineHeight, height);
    // The item's own text and its following lines hang at the deeper margin until the item's end
    // record lowers the depth.
    ++iState.iDepth;
    iX = LeftMargin();
    if (!aDraw || index >= KMaxItems || !iCanvas) return;
    const TItem& item = iItems[index];
    if (item.iY + aYOffset >= iArea.Size().y) {
        iDrawStopped = 1;
        return;
    }
    const int32_t left = iArea.left + item.iX;
    const int32_t bottom = iArea.top + aYOffset + item.iY + item.iHeight;
    if (aNumbered) {
        iHost.SetLayoutTextColours(TextColour(), iPage.iBackground);
        const int32_t raise = iFontHeight * iState.iSuper / 2;
        iCanvas->DrawTextLine(text, left, bottom - iFontHeight - 1 - raise, iFont, 0);
    } else {
        const int32_t top = bottom - 9;
        // Two crossing rectangles, 3 by 5 and 5 by 3, make a square of 5 pixels without its
        // corners.
        iCanvas->FillRect(TRect(left + 1, top, left + 4, top + 5), TextColour(), KFlatFill);
        iCanvas->FillRect(TRect(left, top + 1, left + 5, top + 4), TextColour(), KFlatFill);
    }
}

void CHtmlLayout::RuleRecord(const uint8_t* aAt, bool aDraw, int32_t aYOffset) {
    int32_t thickness = 1, percent = 0, pixels = 0, colour = -1;
    uint8_t flags = 0;
    if (aAt[0] == EHtmlRuleEx) {
        flags = aAt[1];
        int32_t n = 2;
        // The optional bytes follow in the order colour, thickness, percent and pixels, the last
        // in two bytes. ItemLength counts them by the same flags.
        if (flags & 0x80) colour = aAt[n++];
        if (flags & 0x40) thickness = aAt[n++];
        if (flags & 0x10) percent = aAt[n++];
        if (flags & 0x20) pixels = Get16(aAt + n);
    }
    // At the start of a line the rule moves down by 2 pixels instead of a whole empty text line.
    if (iX <= LeftMargin()) iLineHeight = 2;
    EndLine(1);
    const int32_t room = std::max(1, iRight - iX - 1);
    // A percentage goes before a pixel width, and with neither the rule fills the room. With 300
    // pixels of room, 50 percent gives 150, and the centred rule starts 75 pixels in.
    int32_t width = percent ? percent * room / 100 : pixels ? pixels : room;
    width = std::clamp(width, 1, room);
    const int32_t x = (flags & 0x08) ? iRight - width : (flags & 0x04) ? iX : iX + (room - width) / 2;
    const int32_t index = AddItem(EItemRule, thickness + 6, x, iY, width);
    iLineHeight = thickness + 6;
    // With the position at the right edge EndLine finds no free space, so the paragraph's
    // alignment does not move the rule a second time.
    iX = iRight;
    EndLine(1);
    if (!aDraw || index >= KMaxItems || !iCanvas) return;
    const TItem& item = iItems[index];
    if (item.iY + aYOffset >= iArea.Size().y) {
        iDrawStopped = 1;
        return;
    }
    // No colour in the record: the palette's nearest grey is used, or index 0 when the canvas has
    // no palette.
    if (colour < 0) colour = iCanvas->Palette() ? iCanvas->Palette()->NearestColour(172, 168, 153) : 0;
    const int32_t left = iArea.left + item.iX, top = iArea.top + aYOffset + item.iY + 3;
    iCanvas->FillRect(TRect(left, top, left + item.iWidth, top + thickness), colour, KFlatFill);
}

int32_t CHtmlLayout::ImageSource(const uint8_t* aAt, Tdes& aName) const {
    // aAt: the image's link field (field 5); the name follows it.
    const uint8_t* start = iPage.iStart;
    const uint8_t* name = aAt + 3;
    int32_t source = int32_t(aAt - start);
    if (name[0] == 0) {
        const uint32_t earlier = Get24(name + 1);
        // A repeated picture stores the offset of the link field of the record that has the name.
        // It must lie earlier in the page, and one step is taken: if that record has no name
        // either, the name stays empty. The returned offset lets the caller find the size kept
        // with the first record.
        if (earlier && int32_t(earlier) < source && int32_t(earlier) + 4 < int32_t(iPage.iEnd - start)) {
            source = int32_t(earlier);
            name = start + earlier + 3;
        }
    }
    const int32_t length = name[0];
    aName.SetLength(0);
    if (name + 1 + length <= iPage.iEnd) aName.AppendBytes(name + 1, length);
    return source;
}

void CHtmlLayout::ImageRecord(const uint8_t* aAt, bool aDraw, int32_t aYOffset) {
    // Sizes found by the measuring pass are written into the page, so its buffer must be writable.
    // Later walks then need not load the picture to know its size.
    uint8_t* record = const_cast<uint8_t*>(aAt);  // the record doubles as the size cache
    const uint8_t flags = record[1];
    int32_t n = 2;
    const int32_t border = (flags & KImageBorder) ? record[n++] : 0;
    const int32_t hspaceGiven = (flags & KImageHSpace) ? record[n++] : -1;
    const int32_t vspace = (flags & KImageVSpace) ? record[n++] : 0;
    const bool floating = (flags & (KImageFloatLeft | KImageFloatRight)) != 0;
    const int32_t frame = border + (iState.iLink ? 1 : 0);
    const int32_t hspace = hspaceGiven >= 0 ? hspaceGiven : floating ? 2 : 0;
    uint8_t* size = record + n;
    const uint8_t* field = record + n + 4;
    Tbuf<512> name;
    const int32_t source = ImageSource(field, name);
    Tbuf<1100> path;
    int32_t group = -1, index = -1;
    if (name.ByteLength() >= 8 && !std::memcmp(name.Ptr(), "data.chk", 8)) {
        const uint8_t* p = name.Ptr() + 8;
        const uint8_t* e = name.Ptr() + name.ByteLength();
        // A number too long for any image group or index names none.
        auto number = [&]() {
            while (p < e && (*p == '\\' || *p == '/')) ++p;
            int32_t v = -1;
            bool tooLong = false;
            for (; p < e && *p >= '0' && *p <= '9'; ++p) {
                if (tooLong) continue;
                v = (v < 0 ? 0 : v * 10) + (*p - '0');
                tooLong = v > 99999999;
            }
            return tooLong ? -1 : v;
        };
        // "data.chk/3/12" gives group 3 and index 12. The calls must stay in this order, because
        // both move the same read position on. Without digits the result is -1, and a group of -1
        // means that no built-in picture is drawn.
        group = number();
        index = number();
    } else {
        // Only a picture inside the page's folder is read.
        html::ResolveInFolder(iBaseFolder, name, path);
    }
    int32_t width = Get16(size), height = Get16(size + 2);
    if (!aDraw && (width == KImageSizeUnknown || height == KImageSizeUnknown)) {
        int32_t ownW = 0, ownH = 0;
        const uint8_t* first = iPage.iStart + source;
        if (first != field) {
            // The earlier record of the same source knows its size.
            const uint8_t* firstSize = first - 4;
            if (Get16(firstSize) != KImageSizeUnknown && Get16(firstSize + 2) != KImageSizeUnknown) {
                ownW = Get16(firstSize);
                ownH = Get16(firstSize + 2);
            }
        }
        if (!ownW || !ownH) {
            if (group >= 0) {
                if (const CSprite* sprite = iHost.BuiltInImage(group, index)) {
                    ownW = sprite->Width();
                    ownH = sprite->Height();
                }
            } else if (path.Length() > 0) {
                TPoint measured;
                iHost.LoadPicture(path, &measured);
                ownW = measured.x;
                ownH = measured.y;
            }
        }
        int32_t w = ownW, h = ownH;
        // A single given side keeps the picture's proportions: a picture of 200 by 50 with a given
        // width of 100 becomes 100 by 25.
        if (width != KImageSizeUnknown && w > 0) {
            h = width * h / w;
            w = width;
        }
        if (height != KImageSizeUnknown && h > 0) {
            w = w * height / h;
            h = height;
        }
        width = std::max(0, w);
        height = std::max(0, h);
        // The cap keeps a huge size from being stored as the value for "unknown". A picture that
        // yields no size is stored as 0 by 0, so it is not measured again on each walk.
        Put16(size, uint32_t(std::min(width, 0xFFFE)));
        Put16(size + 2, uint32_t(std::min(height, 0xFFFE)));
    }
    if (width == KImageSizeUnknown) width = 0;
    if (height == KImageSizeUnknown) height = 0;
    const int32_t number = FontNumber(iState.iSize);
    const int32_t descent = floating ? 0 : KDescent[number];
    const int32_t raise = iFontHeight * iState.iSuper / 2;
    // First the height is limited to what the area can show at once, then the width to the column.
    // Each step scales the other side too, so the proportions hold apart from rounding.
    const int32_t maxHeight = iArea.Size().y - 2 * (vspace + frame) - 1 - raise - descent;
    if (height > maxHeight && maxHeight > 0) {
        width = width * maxHeight / height;
        height = maxHeight;
    }
    const int32_t maxWidth = iRight - 2 * (frame + hspace) - LeftMargin();
    if (width > maxWidth && maxWidth > 0) {
        height = height * maxWidth / width;
        width = maxWidth;
    }
    const int32_t outer = width + 2 * (frame + hspace);
    // A picture goes to a new line when it does not fit after what is there. One floating left
    // does so whenever the line has begun, as the text has to run at its right.
    if ((iX + outer > iRight && iX > LeftMargin()) || ((flags & KImageFloatLeft) && iX > LeftMargin())) {
        iJustify = iState.iAlign == 4;
        EndLine(1);
    }
    const int32_t itemHeight = height + 2 * (vspace + frame) + raise + descent;
    int32_t x = iX;
    if (flags & KImageFloatRight) x = iRight - outer;
    const int32_t item = AddItem(EItemImage, itemHeight, x, iY, outer);
    if (item < KMaxItems) {
        // The size after shrinking goes with the item, and the drawing pass reads it from iItems.
        iWrite[item].iImageWidth = width;
        iWrite[item].iImageHeight = height;
    }
    if (flags & KImageFloatLeft) {
        iLeftFloatBottom = std::max(iLeftFloatBottom == KLargestInt ? 0 : iLeftFloatBottom, iY + itemHeight + 1);
        iFloatLeftEdge = iX + outer;
        iX = iFloatLeftEdge;
        iLineHeight = 1;
        // Moving the line's start past the float keeps EndLine from shifting it with the text or
        // giving it the height of the first line beside it.
        iLineStart = iWriteCount;
    } else if (flags & KImageFloatRight) {
        // The edge is saved for the first right float alone. A second one beside it would save the
        // edge already narrowed, and the full width would not come back.
        if (iRightFloatBottom == KLargestInt) iSavedRight = iRight;
        iRight = x;
        iRightFloatBottom = std::max(iRightFloatBottom == KLargestInt ? 0 : iRightFloatBottom, iY + itemHeight + 1);
        iLineHeight = std::max(1, iLineHeight);
        iLineStart = iWriteCount;
    } else {
        iLineHeight = std::max(iLineHeight, itemHeight);
        iX += outer;
        if (flags & KImageSpace) iX += iFont ? iFont->CharWidth(' ') : 6;
        iTrailingSpace = 0;
    }
    if (!aDraw || item >= KMaxItems || !iCanvas) return;
    const TItem& placed = iItems[item];
    if (placed.iY + aYOffset >= iArea.Size().y) {
        iDrawStopped = 1;
        return;
    }
    const int32_t left = iArea.left + placed.iX + hspace;
    // The item's height is by now that of the whole line, so the picture is placed from the bottom
    // up, above its margin and the font's descent.
    const int32_t bottom = iArea.top + aYOffset + placed.iY + placed.iHeight - vspace - raise - descent;
    TRect rect(left, bottom - placed.iImageHeight - 2 * frame, left + placed.iImageWidth + 2 * frame, bottom);
    NoteLink(rect);
    const int32_t frameColour = iState.iLink ? iPage.iLinkColour : 215;
    for (int32_t k = 0; k < frame; ++k) {
        iCanvas->DrawRect(rect, frameColour, 0);
        rect.Shrink(1, 1);
    }
    if (rect.Size().x <= 0 || rect.Size().y <= 0) return;
    if (group >= 0) {
        iCanvas->FillRect(rect, iPage.iBackground, KFlatFill);
        if (const CSprite* sprite = iHost.BuiltInImage(group, index)) {
            TColourMapLifted lifted(*iCanvas);
            iCanvas->DrawSpriteStretched(rect, sprite, 1, 0);
        }
        return;
    }
    CSprite* picture = path.Length() > 0 ? iHost.LoadPicture(path, nullptr) : nullptr;
    // A picture that cannot be loaded leaves an empty frame in its place, so the layout around it
    // stays the same.
    if (!picture) {
        iCanvas->DrawRect(rect, frameColour, 0);
        return;
    }
    {
        TColourMapLifted lifted(*iCanvas);
        if (picture->BitsPerPixel() == 16)
            iCanvas->DrawSprite16Stretched(rect, picture, html::NameEndsWith(name, ".gif") ? 1 : 0);
        else
            iCanvas->DrawSpriteStretched(rect, picture, 0, 0);
    }
    // The loaded picture is released here after each drawing, whereas the built-in ones are only
    // borrowed from the host.
    CSprite::Free(picture);
}

// ---- tables

void CHtmlLayout::TableGeometry(const uint8_t* aTable, int32_t& aShift, int32_t& aWidth) const {
    const int32_t full = iFullRight;
    const int32_t border = aTable[KTableBorder];
    const int32_t spacing = aTable[KTableSpacing];
    // The pixel width has its high byte first, unlike the other numbers of the format, so Get16
    // would read it wrongly.
    const int32_t pixels = aTable[KTablePixels] << 8 | aTable[KTablePixels + 1];
    int32_t width = pixels ? pixels : aTable[KTablePercent] * full / 100;
    width = std::min(width, full);
    // With a full width of 319, 50 percent, border 1 and spacing 2, the width is 159 - 4 = 155.
    // That leaves 319 - 155 - 4 = 160 pixels, so a centred table is shifted by 80.
    if (border) width -= spacing + 2 * border;
    width = std::max(width, 4);
    int32_t room = full - width - (border ? spacing + 2 * border : 0);
    room = std::max(0, room);
    const uint8_t align = aTable[KTableAlignPadding];
    aShift = (align & 0x80) ? room : (align & 0x40) ? room / 2 : 0;
    aWidth = width;
}

void CHtmlLayout::ColumnSpan(const uint8_t* aTable, int32_t aColumn, int32_t& aLeft, int32_t& aRight) const {
    int32_t shift = 0, width = 0;
    TableGeometry(aTable, shift, width);
    const int32_t border = aTable[KTableBorder], spacing = aTable[KTableSpacing];
    const int32_t padding = aTable[KTableAlignPadding] & 0x3F;
    int32_t before = 0;
    for (int32_t c = 0; c < aColumn && c < KTableColumns; ++c) before += aTable[KTableWidths + c];
    const int32_t own = aColumn < KTableColumns ? aTable[KTableWidths + aColumn] : 0;
    // Column widths are percentages, and both edges come from the running sum. In a table 200 wide
    // with columns of 30 and 70, the first ends at 60 and the second starts at 60, so rounding
    // leaves no gap between neighbours.
    const int32_t from = width * before / 100, to = width * (before + own) / 100;
    if (border) {
        aLeft = shift + from + spacing + border + padding + 1;
        aRight = shift + to + border - padding - 1;
    } else {
        aLeft = shift + from + spacing + padding;
        aRight = shift + to - spacing - padding;
    }
    // Spacing and padding can use up a narrow column; it still gets one pixel.
    if (aRight <= aLeft) aRight = aLeft + 1;
}

void CHtmlLayout::CellMarker(const uint8_t* aAt, bool aDraw, int32_t aYOffset) {
    const uint32_t tableAt = Get24(aAt + 3);
    const uint8_t* start = iPage.iStart;
    // The offset has to lead to a table record whose fixed part lies inside the page, as the
    // fields are read straight from there.
    if (!tableAt || int32_t(tableAt) + KTableStyle > int32_t(iPage.iEnd - start) || start[tableAt] != EHtmlTable) return;
    const uint8_t* table = start + tableAt;
    if (iWriteCount > iLineStart) EndLine(1);
    const int32_t column = std::min<int32_t>(aAt[1], KTableColumns - 1);
    int32_t left = 0, right = 0;
    ColumnSpan(table, column, left, right);
    // From here on the text breaks at the edges of this column, until a row marker or the table's
    // end sets the full width again. Floats of the cell before must not narrow it.
    iLeft = left;
    iRight = iSavedRight = std::min(right, iFullRight);
    iLeftFloatBottom = iRightFloatBottom = KLargestInt;
    iX = LeftMargin();
    const int32_t index = AddItem(EItemCell, 0, iX, iY, iRight - iLeft);
    iLineStart = iWriteCount;
    if (!aDraw || index >= KMaxItems || !iCanvas) return;
    const TItem& item = iItems[index];
    if (item.iY + aYOffset >= iArea.Size().y) return;
    int32_t bottomY = item.iY;
    // The cell reaches down to the next row bar or the end of the block. That height is known only
    // from the measuring pass, yet the background has to be painted before the text that will
    // stand on it.
    for (int32_t k = index + 1; k < iItemCount; ++k)
        if (iItems[k].iKind == EItemRow || iItems[k].iKind == EItemEnd) {
            bottomY = iItems[k].iY;
            break;
        }
    const int32_t top = iArea.top + aYOffset + item.iY;
    const int32_t bottom = iArea.top + aYOffset + bottomY;
    if (bottom <= top) return;
    const int32_t border = table[KTableBorder], spacing = table[KTableSpacing];
    const int32_t padding = table[KTableAlignPadding] & 0x3F;
    const uint8_t frame = table[KTableFrame];
    int32_t shift = 0, width = 0;
    TableGeometry(table, shift, width);
    auto cellRect = [&](int32_t aColumn) {
        int32_t l = 0, r = 0;
        ColumnSpan(table, aColumn, l, r);
        return TRect(iArea.left + l - padding, top, iArea.left + r + padding, bottom);
    };
    int32_t columns = 0;
    // Counts up to the last column that has a width; an entry of 0 or 255 does not extend the
    // table.
    for (int32_t c = 0; c < KTableColumns; ++c)
        if (table[KTableWidths + c] && table[KTableWidths + c] != 255) columns = c + 1;
    // The first cell paints the background and the bars for the whole row, so they lie under the
    // contents of all its cells.
    if (column == 0) {
        if (table[KTableBackground] != KNoColour)
            for (int32_t c = 0; c < columns; ++c) iCanvas->FillRect(cellRect(c), table[KTableBackground], KFlatFill);
        if (border) {
            const int32_t bar = spacing + 2;
            int32_t sum = 0;
            // There is one bar more than there are columns: two columns have bars at 0, 1 and 2.
            // The frame flags hide the two outer ones and the rules flag those between.
            for (int32_t c = 0; c <= columns; ++c) {
                const bool outerLeft = c == 0, outerRight = c == columns;
                if (c > 0) sum += table[KTableWidths + c - 1];
                if ((outerLeft && (frame & KFrameNoLeft)) || (outerRight && (frame & KFrameNoRight)) ||
                    (!outerLeft && !outerRight && (frame & KRulesNoColumnBars)))
                    continue;
                const int32_t x = iArea.left + shift + width * sum / 100 + (outerRight ? 2 * border - 2 : 0);
                iCanvas->FillRect(TRect(x, top, x + (outerLeft || outerRight ? border + bar - 2 : bar), bottom),
                                  table[KTableBorderColour], KFlatFill);
            }
        }
    }
    // Painted after the table's background, so the cell's own colour wins.
    if (aAt[2] != KNoColour) iCanvas->FillRect(cellRect(column), aAt[2], KFlatFill);
}

void CHtmlLayout::RowMarker(const uint8_t* aAt, bool aDraw, int32_t aYOffset) {
    const uint32_t tableAt = Get24(aAt + 2);
    const uint8_t* start = iPage.iStart;
    if (!tableAt || int32_t(tableAt) + KTableStyle > int32_t(iPage.iEnd - start) || start[tableAt] != EHtmlTable) return;
    const uint8_t* table = start + tableAt;
    const int32_t state = aAt[1];
    const int32_t b = table[KTableBorder], s = table[KTableSpacing], p = table[KTableAlignPadding] & 0x3F;
    const int32_t f = table[KTableFrame];
    iLeft = 0;
    // The full width is set before the test below. The position left by a cell further right then
    // lies past the margin, and its last line is closed and its height counted.
    iRight = iSavedRight = iFullRight;
    if (iX > LeftMargin() || iWriteCount > iLineStart || iLeftFloatBottom != KLargestInt ||
        iRightFloatBottom != KLargestInt) {
        EndLine(1);
        ClearFloats(3);
    }
    // The space above and below the bar. State 1 is the top of the table, 2 its bottom and 0 a bar
    // between rows, as the flags that hide them show. With border 1, spacing 2, padding 1 and a
    // full frame the pairs are 1 and 5 at the top, 3 and 5 between rows, and 3 and 4 at the
    // bottom.
    int32_t first = 0, second = 0;
    if (state == 1) {
        first = 1;
        if (!b) second = s + p;
        else if ((f & 0x04) && (f & 0x08)) second = (f & 0x33) == 0x31 ? p : s / 2 + p + 1;
        else if (f & 0x04) second = (f & 0x31) == 0x31 ? p : s + p + 2;
        else if ((f & 0x3E) == 0x3A) second = s + p + b + 3;
        else second = s + p + b + 1;
    } else {
        first = b ? p + 2 : s + p + 1;
        if (state == 0) second = b ? s + p + 2 : s + p + 1;
        else if (!b) second = 1;
        else if ((f & 0x04) && (f & 0x08)) second = (f & 0x33) == 0x31 ? 0 : (s + 1) / 2 + 1;
        else if (!(f & 0x08)) second = s + b + 1;
        else if ((f & 0x31) != 0x31) second = s + 2;
        else if (f & 0x02) second = s;
        else second = 0;
    }
    iY += first;
    // CellMarker looks for this item to find the lower end of the cells above it, so it is added
    // even for a table without a border.
    const int32_t index = AddItem(EItemRow, 2, 0, iY + 1, iFullRight);
    iY += second;
    iLineHeight = 2;
    iLineStart = iWriteCount;
    iX = LeftMargin();
    if (!aDraw || index >= KMaxItems || !iCanvas || !b) return;
    const TItem& item = iItems[index];
    if (item.iY + aYOffset >= iArea.Size().y) return;
    if (state == 0 && (f & KRulesNoRowBars)) return;
    int32_t shift = 0, width = 0;
    TableGeometry(table, shift, width);
    const int32_t height = state == 0 ? s + 2 : s + b + 1;
    const int32_t top = iArea.top + aYOffset + item.iY - 1;
    const TRect bar(iArea.left + shift, top, iArea.left + shift + 2 * b + width + s, top + height);
    const bool hidden = (state == 1 && (f & KFrameNoTop)) || (state == 2 && (f & KFrameNoBottom));
    if (!hidden) {
        iCanvas->FillRect(bar, table[KTableBorderColour], KFlatFill);
    } else if ((f & 0x31) != 0x31 && (f & 0x0E) != 0x0E && table[KTableBackground] != KNoColour) {
        iCanvas->FillRect(bar, table[KTableBackground], KFlatFill);
    }
}

// ---- the page

int32_t CHtmlLayout::DrawPage(CCanvas* aCanvas) {
    iCanvas = aCanvas;
    iHitDrawn = 0;
    iFirstLink = iPreviousLink = iNextLinkSeen = iLastLinkSeen = 0;
    iFocusedSeen = 0;
    // Bit 0 of the result is set when the page starts at a later block or a block runs past the
    // bottom of the area; bit 1 says that the page was moved while drawing.
    int32_t more = iTopBlock != 0;
    bool below = false;
    int32_t offset = iOffset;
    const int32_t size = iPage.iStart ? int32_t(iPage.iEnd - iPage.iStart) : 0;
    for (int32_t block = iTopBlock; block >= 0 && block < size;) {
        LayoutBlock(block, 0, 0);
        const int32_t height = iBlockHeight;
        const int32_t next = iNextBlock;
        // Height 0 is the empty last block or one that could not be read.
        if (height == 0) break;
        LayoutBlock(block, offset, 1);
        if (offset + height > iArea.Size().y) {
            below = true;
            break;
        }
        offset += height;
        if (next <= block) break;
        block = next;
    }
    if (below) more = 1;
    // At the ends of the visible links the focus goes round: after the last comes the first, and
    // before the first the last.
    if (!iNextLinkSeen) iNextLinkSeen = iFirstLink;
    if (!iPreviousLink) iPreviousLink = iLastLinkSeen;
    iCanvas = nullptr;
    if (!below && iScrolledDown && (iTopBlock != 0 || iOffset < 0)) {
        // Never leave empty space under the last line after moving down.
        const int32_t top = iTopBlock, was = iOffset;
        MoveToEnd();
        // Cleared before the page is drawn again, which keeps this from repeating: the second call
        // cannot come back to this branch.
        iScrolledDown = 0;
        if (iTopBlock != top || iOffset != was) {
            if (aCanvas) aCanvas->FillRect(iArea, iPage.iBackground, KFlatFill);
            return DrawPage(aCanvas) | 2;
        }
    }
    return more;
}

void CHtmlLayout::ScrollDown(int32_t aPixels, int32_t aSnap) {
    iOffset -= aPixels;
    // Blocks that have left at the top are passed over. From offset -10 and blocks 50 and 80 high,
    // scrolling 70 gives -80; the first block is gone, and the second becomes the top block at
    // -30.
    for (;;) {
        LayoutBlock(iTopBlock, 0, 0);
        if (iBlockHeight == 0 || iOffset + iBlockHeight > 0 || iNextBlock <= iTopBlock) break;
        iOffset += iBlockHeight;
        iTopBlock = iNextBlock;
    }
    if (aSnap && iOffset < 0) {
        for (int32_t k = 0; k < iItemCount; ++k) {
            const TItem& item = iItems[k];
            if (iOffset + item.iY < 0 && 0 <= iOffset + item.iY + item.iHeight) {
                // The line cut by the upper edge is moved down to show whole, so a page turn
                // repeats it instead of losing its lower half.
                iOffset = -item.iY;
                break;
            }
        }
    }
    // Tells DrawPage that it may pull the page back when the end comes into view too early.
    iScrolledDown = 1;
}

void CHtmlLayout::ScrollUp(int32_t aPixels, int32_t aSnap) {
    iOffset += aPixels;
    while (iOffset > 0 && iTopBlock != 0) {
        LayoutBlock(iTopBlock, 0, 0);
        // Kept in a local because measuring the previous block replaces iPreviousBlock. Going up
        // depends on the top block having been measured first.
        const int32_t previous = iPreviousBlock;
        if (previous >= iTopBlock) break;
        LayoutBlock(previous, 0, 0);
        iOffset -= iBlockHeight;
        iTopBlock = previous;
    }
    if (iOffset > 0) iOffset = 0;
    // The loop may have left another block in the list, and the snap below needs the items of the
    // top block.
    LayoutBlock(iTopBlock, 0, 0);
    iScrolledDown = 0;
    if (aSnap && iOffset < 0) {
        for (int32_t k = 0; k < iItemCount; ++k) {
            const TItem& item = iItems[k];
            if (iOffset + item.iY < 0 && 0 <= iOffset + item.iY + item.iHeight) {
                // Upwards the cut line is pushed out of view. An item at 20 that is 12 high, with
                // offset -25, still shows 7 pixels; scrolling down by 7 puts the next line at the
                // edge.
                const int32_t visible = item.iY + item.iHeight + iOffset;
                if (visible > 0) ScrollDown(visible, 0);
                // ScrollDown has set the mark, but the move as a whole went up.
                iScrolledDown = 0;
                break;
            }
        }
    }
}

void CHtmlLayout::MoveToStart() {
    iTopBlock = 0;
    iOffset = 0;
    iScrolledDown = 0;
}

void CHtmlLayout::MoveToEnd() {
    iTopBlock = iPage.iLastContent;
    LayoutBlock(iTopBlock, 0, 0);
    // Places the last block at the foot of the area and adds blocks above until it is full. For an
    // area 200 high and blocks of 90, 120 and 50, the offset runs 149, 29, -61. A page shorter
    // than the area ends at offset 0.
    iOffset = iArea.Size().y - 1 - iBlockHeight;
    while (iOffset > 0 && iTopBlock != 0) {
        const int32_t previous = iPreviousBlock;
        if (previous >= iTopBlock) break;
        LayoutBlock(previous, 0, 0);
        iOffset -= iBlockHeight;
        iTopBlock = previous;
    }
    if (iOffset > 0) iOffset = 0;
}

int32_t CHtmlLayout::ShowAnchor(const uint8_t* aName, int32_t aLength) {
    if (aLength <= 0) {
        MoveToStart();
        return 1;
    }
    const uint8_t* start = iPage.iStart;
    const int32_t size = start ? int32_t(iPage.iEnd - start) : 0;
    int32_t at = iPage.iFirstAnchor;
    // The anchors form a chain by offset, which has to run forward; the test at the loop's end and
    // the counter both stop a damaged one.
    for (int32_t guard = 0; at > 0 && at + 9 <= size && guard < 100000; ++guard) {
        const uint8_t* record = start + at;
        if (record[0] != EHtmlAnchor) break;
        const int32_t length = record[1];
        const int32_t next = int32_t(Get24(record + 2));
        if (length == aLength && at + 9 + length <= size) {
            bool same = true;
            for (int32_t i = 0; i < length && same; ++i) {
                uint8_t a = record[9 + i], b = aName[i];
                if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
                if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
                same = a == b;
            }
            if (same) {
                // The stored distance runs from the block's start to the end of the record's 9
                // fixed bytes. An anchor at 500 with distance 109 belongs to the block at 500 -
                // 109 + 9 = 400.
                const int32_t block = at - Get16(record + 5) + 9;
                iTopBlock = std::clamp(block, 0, size);
                // The item the anchor stands before, counted as the layout
                // places items.
                iAnchorTarget = at;
                iAnchorItem = -1;
                // A cached block would not be walked again, and the anchor's item would stay
                // unset.
                iMeasured = -1;
                LayoutBlock(iTopBlock, 0, 0);
                iAnchorTarget = -1;
                const int32_t item = iAnchorItem;
                iOffset = (item >= 0 && item < iItemCount) ? -iItems[item].iY : 0;
                // In the last block the anchor may stand too low to be brought to the top. In an
                // area of 200 with a block of 300, an anchor at 250 would give -250; it becomes
                // -100, so the area stays full.
                if (iTopBlock == iPage.iLastContent && iOffset < iArea.Size().y - iBlockHeight)
                    iOffset = std::min(0, iArea.Size().y - iBlockHeight);
                iScrolledDown = 1;
                return 1;
            }
        }
        if (next <= at) break;
        at = next;
    }
    return 0;
}

int32_t CHtmlLayout::FirstVisibleItem() {
    LayoutBlock(iTopBlock, 0, 0);
    if (iOffset == 0 || iItemCount == 0) return -1;
    for (int32_t k = 0; k < iItemCount; ++k)
        if (iOffset + iItems[k].iY >= 0) return k - 1;
    return iItemCount - 1;
}

void CHtmlLayout::Search(const uint8_t* aBytes, int32_t aLength, bool aSpace) {
    const int32_t item = iWriteCount - 1;
    // Skips the items before the starting point, and the rest of the block once a match is found.
    if (item <= iSearchFrom || iFoundFirst >= 0) return;
    Tbuf<256> text;
    ConvertRun(aBytes, aLength, text);
    if (aSpace) text.AppendChar(' ');
    // The window holds the system's text of the last runs.
    Tbuf<1300> window;
    // Text is kept from the runs before, so a match may begin in one run and end in a later one.
    // The lists of run starts and item indexes go along with it.
    window.AppendBytes(iWindow, iWindowLength);
    if (iWindowCount >= 64) DropRuns(window, 1);
    iWindowRunStart[iWindowCount] = window.Length();
    iWindowRuns[iWindowCount] = item;
    ++iWindowCount;
    window.Append(text);
    const int32_t found = FindFoldedInBuffer(window.Ptr(), window.ByteLength(), iNeedle.Ptr(), iNeedle.ByteLength());
    if (found >= 0) {
        int32_t first = 0;
        // The match begins in the last run that starts at or before it and ends in the current
        // run, since earlier runs were searched when they came. With "hel" at 0, "lo" at 3 and the
        // text "ello", the hit starts at 1 and covers both runs.
        for (int32_t k = 0; k < iWindowCount; ++k)
            if (iWindowRunStart[k] <= found) first = k;
        iFoundFirst = iWindowRuns[first];
        iFoundLast = item;
        return;
    }
    // Runs that can no longer hold the start of a match leave the window,
    // which keeps at least as many characters as the text is long.
    const int32_t needle = iNeedle.Length();
    int32_t drop = 0;
    while (drop + 1 < iWindowCount && window.Length() - iWindowRunStart[drop + 1] >= needle) ++drop;
    if (drop > 0) DropRuns(window, drop);
    while (window.ByteLength() > 512 && iWindowCount > 1) DropRuns(window, 1);
    iWindowLength = std::min<int32_t>(window.ByteLength(), int32_t(sizeof(iWindow)));
    std::memcpy(iWindow, window.Ptr(), size_t(iWindowLength));
}

void CHtmlLayout::DropRuns(Tdes& aWindow, int32_t aCount) {
    const int32_t chars = aCount < iWindowCount ? iWindowRunStart[aCount] : aWindow.Length();
    Tptr rest;
    aWindow.Mid(rest, chars);
    // The rest is copied out first because aWindow is both source and target. Run starts move by
    // the characters removed: dropping one of the runs at 0, 5 and 9 leaves 0 and 4.
    Tbuf<1300> kept(rest);
    aWindow.Copy(kept);
    for (int32_t k = aCount; k < iWindowCount; ++k) {
        iWindowRunStart[k - aCount] = iWindowRunStart[k] - chars;
        iWindowRuns[k - aCount] = iWindowRuns[k];
    }
    iWindowCount = std::max(0, iWindowCount - aCount);
}

int32_t CHtmlLayout::FindText(const Tdes& aText, int32_t aFromBlock, int32_t aFromItem) {
    // The old hit is forgotten even when nothing is found, while the place on the page then stays
    // as it was.
    iHitBlock = iHitFirst = iHitLast = -1;
    if (aText.Length() == 0 || !iPage.iStart) return 0;
    iNeedle.Copy(aText);
    const int32_t size = int32_t(iPage.iEnd - iPage.iStart);
    int32_t result = 0;
    iSearching = true;
    for (int32_t block = aFromBlock; block >= 0 && block < size;) {
        // The window starts empty for each block, so a match does not reach across two blocks.
        iWindowLength = 0;
        iWindowCount = 0;
        iFoundFirst = iFoundLast = -1;
        iSearchFrom = block == aFromBlock ? aFromItem : -1;
        iMeasured = -1;
        LayoutBlock(block, 0, 0);
        iMeasured = block;
        if (iFoundFirst >= 0) {
            iHitBlock = block;
            iHitFirst = iFoundFirst;
            iHitLast = iFoundLast;
            iTopBlock = block;
            // Taken after the block is fully measured, when the heights of its items are final.
            // The line with the start of the match goes to the top of the area.
            iOffset = -iItems[iFoundFirst].iY;
            result = 1;
            break;
        }
        if (iBlockHeight == 0 || iNextBlock <= block) break;
        block = iNextBlock;
    }
    iSearching = false;
    return result;
}

void CHtmlLayout::ChangeZoom(int32_t aLevel) {
    LayoutBlock(iTopBlock, 0, 0);
    int32_t reference = -1, screenY = 0;
    for (int32_t k = 0; k < iItemCount; ++k)
        if (iOffset + iItems[k].iY >= -3) {
            reference = k;
            screenY = iOffset + iItems[k].iY;
            break;
        }
    SetZoomLevel(aLevel);
    LayoutBlock(iTopBlock, 0, 0);
    // Puts the reference back at its old height on the screen: if it stood at 10 and now lies at
    // 140 in the block, the offset becomes -130.
    if (reference >= 0 && reference < iItemCount) iOffset = screenY - iItems[reference].iY;
    if (iOffset > 0) iOffset = 0;
}

// The layout engine of the HTML browser: lays out one block of an HTML
// document at a time inside the text area, in two passes over the same
// records (measure: every item placed; draw: the placed items drawn at a
// vertical offset), and moves through the document by the block at the top
// of the area and that block's offset (lines, pages, start, end, anchors,
// search hits, zoom). Images and tables are laid out in the same passes.
//
// The engine knows no screen: fonts, built-in images, theme colours and
// image files come through MHtmlLayoutHost; drawing goes to a canvas.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "screens/html/engine/HtmlDocument.h"

class CCanvas;
class CSprite;
class CSpriteFont;

class MHtmlLayoutHost {
public:
    virtual const CSpriteFont* LayoutFont(int32_t aNumber) = 0;  // screen fonts 0..9
    virtual const CSprite* BuiltInImage(int32_t aGroup, int32_t aIndex) = 0;
    virtual int32_t LayoutThemeColour(int32_t aNumber) = 0;  // palette index
    // A decoded picture the engine frees (CSprite::Free), null when it
    // cannot be read; with aSize only the picture's size (and null).
    virtual CSprite* LoadPicture(const Tdes& aPath, TPoint* aSize) = 0;
    // Text colours for the next text drawn.
    virtual void SetLayoutTextColours(int32_t aForeground, int32_t aBackground) = 0;

protected:
    ~MHtmlLayoutHost() = default;
};

class CHtmlLayout {
public:
    enum TItemKind : uint8_t { EItemText = 1, EItemRow = 2, EItemMarker = 3, EItemImage = 4, EItemRule = 5,
                               EItemCell = 6, EItemEnd = 7 };
    static constexpr int32_t KMaxItems = 1024;
    static constexpr int32_t KLargestInt = 0x7FFFFFFF;
    struct TItem {
        uint8_t iKind;
        int32_t iHeight, iX, iY, iWidth;
        int32_t iImageWidth, iImageHeight;
    };
    // The page's colours and document.
    struct TPage {
        const uint8_t* iStart = nullptr;
        const uint8_t* iEnd = nullptr;
        int32_t iLastContent = 0;
        int32_t iFirstAnchor = -1;
        int32_t iBackground = 0;
        int32_t iLinkColour = 95;
        int32_t iTextColour = 215;
    };

    explicit CHtmlLayout(MHtmlLayoutHost& aHost);
    ~CHtmlLayout();

    // A new document: the position goes to its start, the hit and the
    // measured block are forgotten.
    void SetPage(const TPage& aPage);
    const TPage& Page() const { return iPage; }
    // The text area (screen coordinates), the zoom level and the font table.
    void SetArea(const TRect& aArea, int32_t aLargeFonts);
    const TRect& Area() const { return iArea; }
    void SetZoomLevel(int32_t aLevel);
    int32_t ZoomLevel() const { return iZoom; }
    int32_t FontNumber(int32_t aHtmlSize) const;
    void SetBaseFolder(const Tdes& aFolder) { iBaseFolder = aFolder; }

    // ---- one block
    // Measures (aDraw 0; nothing again for the block measured last) or
    // draws the measured items shifted down by aYOffset (aDraw 1).
    void LayoutBlock(int32_t aBlock, int32_t aYOffset, int32_t aDraw);
    int32_t BlockHeight() const { return iBlockHeight; }
    int32_t NextBlock() const { return iNextBlock; }
    int32_t PreviousBlock() const { return iPreviousBlock; }
    int32_t ItemCount() const { return iItemCount; }
    const TItem& Item(int32_t aIndex) const { return iItems[aIndex]; }
    void ForgetMeasuredBlock() { iMeasured = -1; }

    // ---- the page
    // Draws the page onto aCanvas; 1 when content lies below the area or
    // above the top block (more than the area shows).
    int32_t DrawPage(CCanvas* aCanvas);
    int32_t TopBlock() const { return iTopBlock; }
    int32_t TopOffset() const { return iOffset; }
    void SetPosition(int32_t aBlock, int32_t aOffset) {
        iTopBlock = aBlock;
        iOffset = aOffset;
    }
    void ScrollDown(int32_t aPixels, int32_t aSnap);
    void ScrollUp(int32_t aPixels, int32_t aSnap);
    void MoveToStart();
    void MoveToEnd();
    // 1 when the anchor was found and shown.
    int32_t ShowAnchor(const uint8_t* aName, int32_t aLength);
    // Searches from a block after an item (-1: every item): 1 found.
    int32_t FindText(const Tdes& aText, int32_t aFromBlock, int32_t aFromItem);
    int32_t HitBlock() const { return iHitBlock; }
    int32_t HitFirst() const { return iHitFirst; }
    int32_t HitLast() const { return iHitLast; }
    void ClearHit() { iHitBlock = -1; }
    int32_t HitWasDrawn() const { return iHitDrawn; }
    // The first item of the top block whose top is not above the area.
    int32_t FirstVisibleItem();
    // The zoom change that keeps the item at the area's top in place.
    void ChangeZoom(int32_t aLevel);
    int32_t ScrolledDown() const { return iScrolledDown; }
    void SetScrolledDown(int32_t aFlag) { iScrolledDown = aFlag; }

    // ---- links
    void SetPendingTap(const TPoint& aPoint) {
        iTap = aPoint;
        iTapPending = 1;
    }
    int32_t ChosenLink() const { return iChosenLink; }  // offset of the link record's length byte, 0 none
    void ClearChosenLink() { iChosenLink = 0; }
    void SetLinkFocusMode(int32_t aOn) { iFocusMode = aOn; }
    int32_t LinkFocusMode() const { return iFocusMode; }
    int32_t FocusedLink() const { return iFocused; }
    void SetFocusedLink(int32_t aLink) { iFocused = aLink; }
    int32_t FirstLink() const { return iFirstLink; }
    int32_t PreviousLink() const { return iPreviousLink; }
    int32_t NextLink() const { return iNextLinkSeen; }
    int32_t FocusedSeen() const { return iFocusedSeen; }
    // The link target of a link record.
    Tptr LinkTarget(int32_t aLink) const;

    // List marker texts: "12. ", "ad. ", "xiv. ".
    static void MarkerText(uint8_t aType, int32_t aNumber, Tdes& aOut);

private:
    struct TState {
        uint8_t iAlign, iBold, iUnderline, iItalic, iStrike, iCentring;
        uint32_t iLink;
        int32_t iDepth, iSuper, iSize;
        int32_t iFontColour, iSpanColour;  // 255: the default
    };
    void Walk(int32_t aBlock, bool aDraw, int32_t aYOffset);
    void ResetTextState();
    void ApplyStyle(const html::TStyle& aStyle);
    void SetFont();
    int32_t LeftMargin() const;
    void EndLine(int32_t aAdvance);
    void ClearFloats(int32_t aWhich);
    int32_t AddItem(uint8_t aKind, int32_t aHeight, int32_t aX, int32_t aY, int32_t aWidth);
    void TextRun(const uint8_t* aBytes, int32_t aLength, bool aSpace, bool aDraw, int32_t aYOffset);
    void Marker(bool aNumbered, uint8_t aType, int32_t aNumber, bool aDraw, int32_t aYOffset);
    void RuleRecord(const uint8_t* aAt, bool aDraw, int32_t aYOffset);
    void ImageRecord(const uint8_t* aAt, bool aDraw, int32_t aYOffset);
    void CellMarker(const uint8_t* aAt, bool aDraw, int32_t aYOffset);
    void RowMarker(const uint8_t* aAt, bool aDraw, int32_t aYOffset);
    void TableGeometry(const uint8_t* aTable, int32_t& aShift, int32_t& aWidth) const;
    void ColumnSpan(const uint8_t* aTable, int32_t aColumn, int32_t& aLeft, int32_t& aRight) const;
    void DrawRunText(bool aFilled, int32_t aX, int32_t aY, const Tdes& aText, int32_t aGap);
    void NoteLink(const TRect& aRect);
    int32_t TextColour() const;
    int32_t ImageSource(const uint8_t* aAt, Tdes& aName) const;
    void ConvertRun(const uint8_t* aBytes, int32_t aLength, Tdes& aOut) const;
    void Search(const uint8_t* aBytes, int32_t aLength, bool aSpace);
    void DropRuns(Tdes& aWindow, int32_t aCount);

    MHtmlLayoutHost& iHost;
    CCanvas* iCanvas = nullptr;
    TPage iPage;
    TRect iArea;
    Tbuf<512> iBaseFolder;
    int32_t iLargeFonts = 0;
    int32_t iZoom = 5;
    int32_t iIndentStep = 10;
    // Geometry.
    int32_t iX = 0, iY = 0, iLineHeight = 1;
    int32_t iFullRight = 0, iRight = 0, iLeft = 0, iFloatLeftEdge = 0, iSavedRight = 0;
    int32_t iLeftFloatBottom = KLargestInt, iRightFloatBottom = KLargestInt;
    int32_t iLineStart = 0;  // first item of the current line
    int32_t iTrailingSpace = 0, iLastExtra = 0;
    bool iJustify = false;
    // Text state.
    TState iState = {};
    const CSpriteFont* iFont = nullptr;
    int32_t iFontHeight = 1;
    // Items.
    TItem* iItems = nullptr;    // the measured items
    TItem* iScratch = nullptr;  // the draw pass's copy
    TItem* iWrite = nullptr;
    int32_t iItemCount = 0, iWriteCount = 0;
    int32_t iMeasured = -1;
    int32_t iBlockHeight = 0, iNextBlock = 0, iPreviousBlock = 0;
    int32_t iDrawStopped = 0;
    // Paging.
    int32_t iTopBlock = 0, iOffset = 0;
    int32_t iScrolledDown = 0;
    // Search.
    bool iSearching = false;
    Tbuf<132> iNeedle;
    uint8_t iWindow[1300] = {};
    int32_t iWindowLength = 0;
    int32_t iWindowRuns[64] = {};
    int32_t iWindowRunStart[64] = {};
    int32_t iWindowCount = 0;
    int32_t iSearchFrom = -1;
    int32_t iFoundFirst = -1, iFoundLast = -1;
    int32_t iHitBlock = -1, iHitFirst = -1, iHitLast = -1;
    int32_t iHitDrawn = 0;
    int32_t iDrawBlock = -1;
    int32_t iAnchorTarget = -1, iAnchorItem = -1;
    // Links.
    TPoint iTap;
    int32_t iTapPending = 0;
    int32_t iChosenLink = 0;
    int32_t iFocusMode = 0;
    int32_t iFocused = 0, iFirstLink = 0, iPreviousLink = 0, iNextLinkSeen = 0, iLastLinkSeen = 0;
    int32_t iFocusedSeen = 0;
    TRect iDrawArea;  // the area's screen rectangle shifted by the block's offset
};

/*
 * Two screens for pictures are built here on the title-bar base class. The chooser shows one
 * labelled image at a time with arrows to step through the items; the browser shows a scrolling
 * grid or list of thumbnails with captions. In both, Layout registers numbered hotspots, and Draw
 * and PointerUp look them up again by number, so a change of the item count or of the shown page
 * needs a new Layout before either works on it. Keys and pointer releases meet in HandleCommand
 * for stepping, previewing, scrolling and opening. The chooser ends in CloseWithResult, which
 * restores the volume and applies the choice, while the browser keeps its place in iSelected and
 * iFirstShown.
 */
#include "ui/generic/ImageScreens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"

namespace {

int32_t ModelId() { return CPDDevice::Instance().ModelId(); }
int32_t IsPhoneModel() { return IsModelId3000To3999(); }
int32_t IsProduct3902() { return ProductIdIs3902Or(0); }

// The KText values are text ids, and the KWord values are indexes handed to SettingsWord.
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextNext = 11;
constexpr int32_t KTextTestSound = 29;
constexpr int32_t KTextSelect = 34;
constexpr int32_t KTextNoImages = 2171;
constexpr int32_t KTextImages = 2591;
constexpr int32_t KWordVolume = 800;
constexpr int32_t KWordLeftHanded = 675;
constexpr int32_t KFlashName = 1500;
constexpr int32_t KScriptTypeThumbnail = 6;
constexpr int32_t KCommandTitleButton = 115;

// Changes only ASCII a to z, so 110 ('n') becomes 78 ('N'). Other values come back as they are,
// which lets callers pass raw command codes through it.
int32_t Upper(int32_t aCharacter) {
    return aCharacter >= 'a' && aCharacter <= 'z' ? aCharacter - 'a' + 'A' : aCharacter;
}

} // namespace

// ---- the image chooser ---------------------------------------------------------------------

CGenericImageChooser::CGenericImageChooser(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KHotspotTotal) {
    iClassName = "CGenericImageChooser";
}

// Returns 0 without adding anything once KMaxItems is reached. The label is the literal if one is
// given, else the text of the id, else empty; longer labels are cut to the buffer less one byte.
// Draw fetches the label again for a positive id, so a literal lasts only with an id of 0 or
// below.
int32_t CGenericImageChooser::AddItem(int32_t aLabelTextId, int32_t aFrame, const char* aLabel) {
    if (iItemCount >= KMaxItems) return 0;
    TItem& item = iItems[iItemCount++];
    item = TItem();
    item.iLabelTextId = aLabelTextId;
    item.iFrame = aFrame;
    const char* label = aLabel ? aLabel : aLabelTextId >= 0 ? GetText(aLabelTextId) : "";
    std::strncpy(item.iLabel, label, sizeof item.iLabel - 1);
    return 1;
}

void CGenericImageChooser::Start(void*) { Prepare(); }

// Items must be added before this runs: the start item is checked against the count here, and
// Layout picks the arrows' repeat speed from it.
void CGenericImageChooser::Prepare() {
    SetTitleColourScheme(0);
    // Kept so that CloseWithResult can undo the volume change HandleCommand makes before a
    // preview.
    iSavedVolume = SettingsWord(KWordVolume);
    // The phone texts match what PointerUp does on those models: KButton1 previews, or steps on
    // when there is no preview, and KButton2 takes the choice.
    if (IsPhoneModel()) {
        SetTitle(HasPreview() ? KTextTestSound : KTextNext, KTextSelect, 0);
        iButtonText[1] = iButtonText[2] = -1;
    } else {
        SetTitle(-1, KTextSelect, 0);
        // The second button goes back and the third previews (PointerUp):
        // each shows what it does.
        SetExtraButtons(HasSecondButton() ? KTextCancel : -1, HasPreview() ? KTextTestSound : -1);
    }
    if (iTitleText >= 0) SetMessageTextId(iTitleText);
    // A start item out of range becomes 0, as it also does for an empty list; Draw then skips the
    // item because the count is 0.
    if (iStartItem < 0 || iStartItem >= iItemCount) iStartItem = 0;
    iCurrent = iStartItem;
    // Opens on an item that can be chosen: if the start item is unavailable, the search goes
    // forward from it.
    if (iItemCount > 0 && IsItemUnavailableStep()) Step(1);
    Layout();
}

void CGenericImageChooser::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const bool large = w >= 480 && h >= 480;
    // The order of these tests matters. A canvas of 320 by 240 is not taller than 240 and gets
    // font 5, 320 by 480 gets 7, and only 480 by 480 or more gets 9. Draw treats the result as an
    // upper limit and goes down from it for long labels.
    if (w < 240) iLabelFont = 1;
    else if (w == 240) iLabelFont = 5;
    else if ((w < 480 || h < 480) && (w <= 240 || h > 240)) iLabelFont = 7;
    else if (w < 480 || h < 480) iLabelFont = 5;
    else iLabelFont = 9;
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    int32_t side = 160;
    // Exact sizes come before the ranges that would also match them: 160 by 240 keeps a side of
    // 160, although the later test for a width up to 160 would give 80. A canvas that matches no
    // test keeps 160 as well.
    if (w == 160 && h == 240) side = 160;
    else if ((w == 320 && h == 208) || (w == 640 && h == 200)) side = 120;
    else if (h <= 128) side = 72;
    else if (w <= 160 || h <= 160) side = 80;
    else if (w >= 208 && h == 176) side = 120;
    else if (large) side = 320;
    const CSpriteFont* font = GetFont(iLabelFont);
    // The image moves up by half a line of the label font, leaving more room below, where Draw
    // puts the label between the image and the bottom of the body. A font 20 high lifts it by 10.
    const int32_t lift = (font ? font->Height() : 12) / 2;
    TRect image = CentreRect(body, TPoint(side, side));
    image.Move(0, -lift);
    AddHotspot(KImage, image, KHotspotTouchable, "SCHEME");
    // Narrower phone canvases get no arrows from here; stepping is then left to commands. Draw
    // checks for the arrow hotspots before it paints them.
    if (IsPhoneModel() && w < 640) return;
    TPoint arrow(47, 45);
    if (large) arrow = TPoint(64, 64);
    else if (w == 240 || w == 208) arrow = TPoint(32, 40);
    else if (w == 160 && h == 240) arrow = TPoint(28, 26);
    // On 160 by 240 the image fills the width, so no room is left beside it. The arrows go 62
    // below its centre instead: 26 high, they cover 49 to 75 below the centre, just above the
    // image's bottom edge at 80.
    const int32_t middle = (image.top + image.bottom) / 2 + (w == 160 && h == 240 ? 62 : 0);
    int32_t left = image.left - arrow.x;
    // Keeps the arrow inside the body when the image leaves too little margin. With the image at x
    // 0 and an arrow 28 wide, left would be -28 and becomes 0.
    if (left < body.left) left = body.left;
    const TRect leftArrow(left, middle - arrow.y / 2, left + arrow.x, middle - arrow.y / 2 + arrow.y);
    // Reflects the left arrow about the middle of the body. In a body from 0 to 320 with a side of
    // 160, the left arrow spans 33 to 80, so the right one starts at 320 - 80 = 240 and ends at
    // 287.
    const int32_t mirrored = body.left + body.right - leftArrow.right;
    const TRect rightArrow(mirrored, leftArrow.top, mirrored + arrow.x, leftArrow.bottom);
    // Long lists, of 16 items or more, repeat faster while an arrow is held.
    const int32_t repeat = iItemCount < 16 ? KHotspotRepeatSlow : KHotspotRepeatFast;
    AddHotspot(KLeftArrow, leftArrow, KHotspotTouchable | repeat, "LEFT");
    AddHotspot(KRightArrow, rightArrow, KHotspotTouchable | repeat, "RIGHT");
}

// Moves to the next available item in the given direction, 1 or -1. At most iItemCount tries are
// made, so with wrapping and no available item the walk ends where it began instead of looping for
// ever. Without wrapping, running off either end puts back the old item.
void CGenericImageChooser::Step(int32_t aDirection) {
    if (iItemCount <= 0) return;
    const int32_t from = iCurrent;
    for (int32_t tries = 0; tries < iItemCount; ++tries) {
        int32_t next = iCurrent + aDirection;
        if (next < 0 || next >= iItemCount) {
            if (!iWrapAround) {
                iCurrent = from;
                return;
            }
            // Adding the count first keeps the remainder from being negative: with 5 items, -1
            // becomes 4 and 5 becomes 0.
            next = (next + iItemCount) % iItemCount;
        }
        iCurrent = next;
        if (!IsItemUnavailableStep()) break;
    }
    if (iCurrent != from) Invalidate();
}

void CGenericImageChooser::ReturnToStart() {
    iCurrent = iStartItem;
    Invalidate();
}

int32_t CGenericImageChooser::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    // On these models 15 previews or steps instead of accepting, and 14 accepts instead of
    // previewing. The else matters: each code is mapped once at most.
    if (IsPhoneModel() || IsProduct3902()) {
        if (code == 15) code = 62;
        else if (code == 14) code = 13;
    }
    // The first letter of the preview button's text works as its shortcut, in either case for
    // ASCII letters. It is tested before the switch, so it wins over a command with the same code.
    if (HasPreview()) {
        const char* test = GetText(KTextTestSound);
        if (test && *test && Upper(code) == Upper(uint8_t(*test))) code = 62;
    }
    switch (code) {
    case 12:
    case 11:
    case 6:
    case 8:
    case 32: ReturnToStart(); return 1;
    case 13:
    case 15: CloseWithResult(0); return 1;
    case 14:
    case 62:
        if (HasPreview()) {
            SetVolume(1);
            Preview(iCurrent);
            return 1;
        }
        Step(1);
        return 1;
    case 20:
    case 23:
    case 24:
    case 110: Step(1); return 1;
    case 21:
    case 22:
    case 25: Step(-1); return 1;
    // Cancelling returns to the start item first, and the negative result makes CloseWithResult
    // skip ApplyChoice.
    case 27:
        ReturnToStart();
        CloseWithResult(-1);
        return 1;
    // The base class gets the code as it came in, not the mapped one.
    default: return CTitledGadget::HandleCommand(aCode);
    }
}

// The pressed hotspot is read before the base class handles the release. Nothing happens unless
// the pointer comes up over that same hotspot, so sliding off a button cancels the press.
int32_t CGenericImageChooser::PointerUp(const TPoint& aPoint) {
    const int32_t pressed = iPressedHotspot;
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    if (released < 0 || FindHotspotAt(aPoint, KHotspotTouchable) != pressed) return released;
    switch (pressed) {
    case KButton1:
    case KImage:
        if (IsPhoneModel()) HandleCommand(62);
        else CloseWithResult(0);
        break;
    case KButton2:
        if (IsPhoneModel()) CloseWithResult(0);
        else HandleCommand(27);
        break;
    case KButton3:
        if (HasPreview()) HandleCommand(62);
        else OnSecondButton();
        break;
    case KLeftArrow: HandleCommand(22); break;
    case KRightArrow: HandleCommand(23); break;
    default: break;
    }
    return released;
}

// A result of 0 or more asks ApplyChoice to take the current item, and a refusal leaves the screen
// open. A negative result, or an empty list, closes without asking.
void CGenericImageChooser::CloseWithResult(int32_t aCode) {
    // The volume a preview changed goes back to the setting's.
    if (iSavedVolume >= 0) SetVolume(iSavedVolume);
    if (aCode >= 0 && iItemCount > 0 && !ApplyChoice()) return;
    CTitledGadget::CloseWithResult(aCode);
}

// The image goes into the KImage hotspot, not into the rectangle passed first. The label's colour
// is iLastTextColour, which Draw sets just before this call. Without an image only the label is
// drawn.
void CGenericImageChooser::DrawItem(const TRect&, int32_t aIndex, const char* aLabel, const TRect& aLabelRect,
                                    int32_t aFontSize) {
    Tptr label(aLabel);
    DrawTextInWidth(aLabelRect, label, aFontSize, iLastTextColour);
    if (const CSprite* image = GetImage(0, iItems[aIndex].iFrame))
        iCanvas->DrawSpriteInRect(GetHotspot(KImage).Rect(), image, -1, 1);
}

void CGenericImageChooser::DrawArrow(const TRect& aRect, int32_t aDirection) {
    // A solid triangle pointing the way the arrow steps.
    const int32_t height = (aRect.bottom - aRect.top) * 2 / 3;
    // Limiting the width to about half the height keeps the triangle's shape in wide hotspots. A
    // hotspot of 47 by 45 gives a height of 30 and a width of 16.
    const int32_t width = std::min(aRect.right - aRect.left, height / 2 + 1);
    const TPoint centre = aRect.Center();
    const int32_t colour = HasThemeColour(48) ? GetThemeColour(48) : KIndexBlack;
    for (int32_t column = 0; column < width; ++column) {
        // Column 0 is the base and the last column the tip: for 30 by 16 the half height falls
        // from 15 to 0. The columns run rightwards for a positive direction and leftwards
        // otherwise, so the tip leads either way.
        const int32_t half = height / 2 * (width - column) / width;
        const int32_t x = aDirection > 0 ? centre.x - width / 2 + column : centre.x + width / 2 - column;
        iCanvas->DrawLine(TPoint(x, centre.y - half), TPoint(x, centre.y + half), colour, 1);
    }
}

void CGenericImageChooser::Draw() {
    if (!iCanvas) return;
    const TRect body = GetHotspot(KBody).Rect();
    iCanvas->FillRect(body, HasThemeColour(49) ? GetThemeColour(49) : MakeColourRgb(0xF0F0D8), KFlatFill);
    DrawRectOutline16(GetHotspot(KImage).Rect(), 0);
    if (iItemCount > 0) {
        TItem& item = iItems[iCurrent];
        // Fetching the text at each draw keeps the label in step with what GetText returns now.
        if (item.iLabelTextId > 0) std::strncpy(item.iLabel, GetText(item.iLabelTextId), sizeof item.iLabel - 1);
        const TRect image = GetHotspot(KImage).Rect();
        const TRect labelRect(body.left, image.bottom, body.right, body.bottom);
        // The largest font whose label fits the image's width.
        int32_t size = iLabelFont;
        // A missing font also ends the search. Size 0 is taken unmeasured when no larger one fits.
        while (size > 0) {
            const CSpriteFont* font = GetFont(size);
            if (!font || font->TextWidth(item.iLabel) <= image.right - image.left) break;
            --size;
        }
        iLastTextColour = HasThemeColour(48) ? GetThemeColour(48) : KIndexBlack;
        DrawItem(body, iCurrent, item.iLabel, labelRect, size);
        RegisterTextForScript(image, item.iLabel);
    }
    // Without wrapping, an arrow disappears at its end of the list. Its hotspot stays, but Step
    // changes nothing there.
    if (IsHotspotPresent(KLeftArrow) && (iWrapAround || iCurrent > 0)) DrawArrow(GetHotspot(KLeftArrow).Rect(), -1);
    if (IsHotspotPresent(KRightArrow) && (iWrapAround || iCurrent < iItemCount - 1))
        DrawArrow(GetHotspot(KRightArrow).Rect(), 1);
    CTitledGadget::Draw();
}

// ---- the image browser ----------------------------------------------------------------------

CGenericImgBrowser::CGenericImgBrowser(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, KHotspotTotal) {
    iClassName = "CGenericImgBrowser";
}

void CGenericImgBrowser::Start(void*) {
    iFirstShown = 0;
    iSelected = 0;
    // Layout returns before choosing a grid when there is no canvas. A grid of 1 by 1 keeps
    // iColumns from being 0, as MoveByRows divides by it.
    iRows = iColumns = 1;
    Prepare();
}

// The count is cleared here, so it has to be filled in afterwards and followed by another Layout;
// cells become touchable only there. The first shown item and the selection are kept, as only
// Start resets them.
void CGenericImgBrowser::Prepare() {
    SetTitleColourScheme(4);
    iItemCount = 0;
    SetMessageTextId(KTextImages);
    SetTitle(-1, KTextFinished, 0);
    Layout();
}

// Chooses the grid from the canvas size, then places the scroll strip, the cells and the
// thumbnails. It does not scroll to the selection: callers that move iSelected set iFirstShown
// first.
void CGenericImgBrowser::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    iFirstShown = std::max(iFirstShown, 0);
    const int32_t bw = body.right - body.left, bh = body.bottom - body.top;
    iRows = 3;
    iColumns = 4;
    // At a width of 176 the page is a list of one column, which makes Draw put the caption beside
    // the thumbnail instead of under it.
    if (w == 176) {
        iRows = 6;
        iColumns = 1;
        iCaptionFont = 1;
    } else if (w < 176) {
        iRows = iColumns = 2;
        iCaptionFont = 0;
    } else if (w >= 320) {
        if (w == 480 && h == 272) {
            iRows = 3;
            iColumns = 5;
        } else if (w >= 480 || h >= 480) {
            // The 32 taken off the width equals the narrowest scroll strip at these widths, so the
            // column count does not depend on whether the strip is shown. A body 640 wide gives
            // (640 - 32) / 104 = 5 columns.
            iColumns = (bw - 32) / 104;
            iRows = bh / 83;
        } else {
            iColumns = (bw - 32) / 72;
            iRows = bh / 59;
        }
        iCaptionFont = 1;
    } else {
        iColumns = (bw - 32) / 74;
        iRows = bh / 68;
        iCaptionFont = 0;
    }
    while (iRows * iColumns > KMaxCells) {
        --iRows;
        --iColumns;
    }
    // A small body can divide down to 0. At least one row and column are needed, since the cell
    // sizes below and the page arithmetic in SelectIndex divide by these values.
    iRows = std::max(iRows, 1);
    iColumns = std::max(iColumns, 1);
    iPageSize = iRows * iColumns;

    TRect cells = body;
    const int32_t strip = std::max(w / 8, w > 176 ? 32 : 0);
    // The strip takes its width from the cells, on the left for the left-handed setting and
    // otherwise on the right. Its upper half scrolls up and its lower half down.
    if (iItemCount > iPageSize && !IsPhoneModel() && h > 120) {
        TRect column = cells;
        if (SettingsWord(KWordLeftHanded)) {
            column.right = cells.left + strip;
            cells.left = column.right;
        } else {
            column.left = cells.right - strip;
            cells.right = column.left;
        }
        const int32_t middle = (column.top + column.bottom) / 2;
        AddHotspot(KScrollUp, TRect(column.left, column.top, column.right, middle), KHotspotTouchable, "UP");
        AddHotspot(KScrollDown, TRect(column.left, middle, column.right, column.bottom), KHotspotTouchable, "DW");
    } else {
        // An earlier layout may have added the strip. Draw paints whichever scroll hotspots are
        // present, so they must go when everything fits.
        RemoveHotspot(KScrollUp);
        RemoveHotspot(KScrollDown);
    }
    const int32_t cellWidth = (cells.right - cells.left) / iColumns;
    const int32_t cellHeight = (cells.bottom - cells.top) / iRows;
    // The grid may have had more cells before, so all cell hotspots are removed before the new
    // ones are added.
    for (int32_t i = 0; i < KMaxCells; ++i) RemoveHotspot(KFirstCell + i);
    for (int32_t r = 0; r < iRows; ++r) {
        for (int32_t c = 0; c < iColumns; ++c) {
            const int32_t cell = r * iColumns + c;
            char name[16];
            std::snprintf(name, sizeof name, "TMB_%d", int(cell));
            const TRect rect(cells.left + c * cellWidth, cells.top + r * cellHeight, cells.left + (c + 1) * cellWidth,
                             cells.top + (r + 1) * cellHeight);
            // Cells past the last item still get a hotspot, but one that cannot be touched.
            const int32_t shown = iFirstShown + cell < iItemCount ? KHotspotTouchable : 0;
            AddHotspot(KFirstCell + cell, rect, shown, name, KScriptTypeThumbnail);
        }
    }
    const CSpriteFont* font = GetFont(iCaptionFont);
    iThumbWidth = cellWidth - 2;
    // Room for the caption is taken off only with several columns; in the list it stands to the
    // right.
    iThumbHeight = cellHeight - 2 - (iColumns > 1 ? (font ? font->Height() : 10) + 2 : 0);
    // Fits the largest 4 to 3 thumbnail into the space. For a cell of 104 by 83 and a caption font
    // 10 high, the space is 102 by 69; it is too wide, so the thumbnail becomes 92 by 69.
    if (iThumbWidth * 3 > iThumbHeight * 4) iThumbWidth = iThumbHeight * 4 / 3;
    else iThumbHeight = iThumbWidth * 3 / 4;
    // The selected cell is shown as the pressed hotspot, which can be set only after the cells
    // have been added again. A selection outside the page presses nothing.
    if (iItemCount > 0 && iSelected >= iFirstShown && iSelected < iFirstShown + iPageSize)
        PressHotspot(KFirstCell + iSelected - iFirstShown);
    Invalidate();
}

// An index out of range goes to the nearest end. When the item is already on the page only the
// pressed cell changes, which needs no new Layout.
void CGenericImgBrowser::SelectIndex(int32_t aIndex) {
    if (iItemCount <= 0) return;
    iSelected = std::clamp(aIndex, 0, iItemCount - 1);
    if (iSelected < iFirstShown || iSelected >= iFirstShown + iPageSize) {
        // Turns to the whole page that holds the item. With 3 rows of 4 and 14 items, index 13
        // first gives 12; the loop then steps back through 8 to 4, so that the page shows items 4
        // to 13 with no empty row.
        iFirstShown = iSelected / iPageSize * iPageSize;
        // Back by whole rows while the page would end in empty rows.
        while (iFirstShown > 0 && iFirstShown + iPageSize - iColumns >= iItemCount) iFirstShown -= iColumns;
        Layout();
    } else {
        PressHotspot(KFirstCell + iSelected - iFirstShown);
        Invalidate();
    }
}

void CGenericImgBrowser::SelectNext() {
    if (iSelected + 1 >= iItemCount) return;
    ++iSelected;
    // Running off the page scrolls by one row, not by a page. SelectPrevious does the same
    // upwards.
    if (iSelected >= iFirstShown + iPageSize) iFirstShown += iColumns;
    Layout();
}

void CGenericImgBrowser::SelectPrevious() {
    if (iSelected <= 0) return;
    --iSelected;
    if (iSelected < iFirstShown) iFirstShown = std::max(0, iFirstShown - iColumns);
    Layout();
}

// Moves the selection by whole rows, up for a negative number, and scrolls row by row until it is
// on the page.
void CGenericImgBrowser::MoveByRows(int32_t aRows) {
    if (iItemCount <= 0) return;
    if (aRows < 0) {
        const int32_t target = iSelected + aRows * iColumns;
        // A move above the top lands in the first row of the same column: with 4 columns, item 6
        // moved up 3 rows goes to 6 % 4 = 2.
        iSelected = target >= 0 ? target : iSelected % iColumns;
        while (iSelected < iFirstShown) iFirstShown = std::max(0, iFirstShown - iColumns);
    } else {
        // If there is no item straight below, the last item is taken, provided it is in a lower
        // row. With 14 items in 4 columns, item 11 goes to 13, while item 12 stays because it is
        // already in the last row.
        const int32_t target = iSelected + aRows * iColumns;
        if (target < iItemCount) iSelected = target;
        else if ((iItemCount - 1) / iColumns > iSelected / iColumns) iSelected = iItemCount - 1;
        // Taken before the loop below scrolls. With 3 rows of 4 from item 0 and 20 items, moving
        // down from 5 to 9 reaches the last shown row, which starts at 8, so the page moves on to
        // start at 4 and the row after the selection is visible.
        const int32_t lastRowShown = iFirstShown + iPageSize - iColumns;
        while (iSelected >= iFirstShown + iPageSize && iRows >= 1) iFirstShown += iColumns;
        // At the last shown row with more items below: the page moves on a row.
        if (aRows == 1 && iRows >= 2 && iSelected >= lastRowShown && iFirstShown + iPageSize < iItemCount)
            iFirstShown += iColumns;
    }
    Layout();
}

int32_t CGenericImgBrowser::HandleCommand(int32_t aCode) {
    switch (aCode) {
    case KKeyEnd: SelectLast(); return 1;
    case KKeyHome: SelectFirst(); return 1;
    case KKeySelect: OpenItem(iSelected); return 1;
    case KKeyUp: MoveByRows(-1); return 1;
    case KKeyDown: MoveByRows(1); return 1;
    case 22: SelectPrevious(); return 1;
    case 23: SelectNext(); return 1;
    case KKeyPageUp:
        // The first press goes to the top shown row in the same column without scrolling: with 4
        // columns from item 8, item 14 goes to 8 + 14 % 4 = 10. From the top row the next press
        // moves up a whole page.
        if (iSelected >= iFirstShown + iColumns) {
            iSelected = iFirstShown + iSelected % iColumns;
            Layout();
        } else {
            MoveByRows(-iRows);
        }
        return 1;
    case 25: MoveByRows(iRows); return 1;
    case KKeyBack: Close(); return 1;
    default: break;
    }
    // Codes the switch has not taken count as typed characters when there are items.
    if (aCode > 32 && aCode < 256 && iItemCount > 0) {
        // The next item whose name starts with the typed character.
        for (int32_t step = 1; step <= iItemCount; ++step) {
            const int32_t index = (iSelected + step) % iItemCount;
            Tbuf<512> name;
            const char* text = GetItemName(name, index);
            if (text && Upper(uint8_t(*text)) == Upper(aCode)) {
                SelectIndex(index);
                return 1;
            }
        }
        return 1;
    }
    return CTitledGadget::HandleCommand(aCode);
}

// Acts only when the release is over the hotspot that was pressed, and turns the buttons and the
// scroll strip into the commands the keys use.
int32_t CGenericImgBrowser::PointerUp(const TPoint& aPoint) {
    const int32_t pressed = iPressedHotspot;
    const int32_t released = CTitledGadget::PointerUp(aPoint);
    const int32_t at = FindHotspotAt(aPoint, KHotspotTouchable);
    if (at != pressed || at < 0) return released;
    if (at == KButton2) HandleCommand(KCommandTitleButton);
    else if (at == KButton1) HandleCommand(KKeyBack);
    else if (at == KScrollUp) HandleCommand(KKeyPageUp);
    else if (at == KScrollDown) HandleCommand(25);
    else if (at >= KFirstCell && at < KFirstCell + iPageSize && iFirstShown + at - KFirstCell < iItemCount) {
        // The selection is set and laid out before the command is sent, because KKeySelect opens
        // whatever iSelected holds.
        iSelected = iFirstShown + at - KFirstCell;
        Layout();
        HandleCommand(KKeySelect);
    }
    return released;
}

// Shows the item's name as a brief message.
void CGenericImgBrowser::OpenItem(int32_t aIndex) {
    Tbuf<512> name;
    ShowFlashMessage(GetItemName(name, aIndex), KFlashName);
}

// Item 7 becomes Img00007. The text lives in the caller's buffer, so the pointer is good only as
// long as aOut is.
const char* CGenericImgBrowser::GetItemName(Tdes& aOut, int32_t aIndex) {
    aOut.Format("Img%05d", int(aIndex));
    return aOut.PtrZ();
}

// Returns the last part of a path, accepting both kinds of slash and ignoring one at the end:
// "a/b/" gives "b", and a null path gives an empty text. The result is in iPathBuffer, so the next
// call overwrites it.
const char* CGenericImgBrowser::FileNameOfPath(const char* aPath) {
    std::string path = aPath ? aPath : "";
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const size_t separator = path.find_last_of("/\\");
    iPathBuffer.CopyZ(path.c_str() + (separator == std::string::npos ? 0 : separator + 1));
    return iPathBuffer.PtrZ();
}

// The theme's colour wins; the plain RGB value is used only when the theme lacks that number.
int32_t CGenericImgBrowser::CellColour(int32_t aNumber, uint32_t aPlainRgb) const {
    return HasThemeColour(aNumber) ? GetThemeColour(aNumber) : MakeColourRgb(aPlainRgb);
}

void CGenericImgBrowser::DrawEmpty(const TRect& aRect) {
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t size = w >= 480 && h >= 480 ? 9 : w >= 320 ? 6 : w < 200 ? 2 : 5;
    Tptr text(GetText(KTextNoImages));
    DrawTextInWidth(aRect, text, size, CellColour(50, 0x000000));
}

void CGenericImgBrowser::DrawMessage(const TRect& aRect, const char* aText) {
    iCanvas->FillRect(aRect, CellColour(49, 0xF0F0D8), KFlatFill);
    Tptr text(aText);
    DrawTextInWidth(aRect, text, iCaptionFont, 220);
}

void CGenericImgBrowser::DrawThumbnailFrame(const TRect& aRect, int32_t aColour) {
    iCanvas->DrawRect(aRect, aColour, 0);
}

void CGenericImgBrowser::Draw() {
    if (!iCanvas) return;
    CCanvas& canvas = *iCanvas;
    const TRect body = GetHotspot(KBody).Rect();
    canvas.FillRect(body, CellColour(49, 0xF0F0D8), KFlatFill);
    for (int32_t button : {KScrollUp, KScrollDown}) {
        if (!IsHotspotPresent(button)) continue;
        // The halves of the strip stay visible at the ends of the list, but in a lighter grey when
        // there is nothing more that way.
        const bool can = button == KScrollUp ? iFirstShown > 0 : iFirstShown + iPageSize < iItemCount;
        TRect rect = GetHotspot(button).Rect();
        rect.Shrink(1, 1);
        canvas.FillRectRgb(rect, can ? 0x8C8C8C : 0xC8C8C8, 0);
        DrawSpriteCentred(rect, GetImage(button == KScrollUp ? 99 : 19, 496));
    }
    if (iItemCount <= 0) {
        DrawEmpty(body);
        CTitledGadget::Draw();
        return;
    }
    const CSpriteFont* font = GetFont(iCaptionFont);
    const int32_t captionHeight = (font ? font->Height() : 10) + 2;
    for (int32_t cell = 0; cell < iPageSize && iFirstShown + cell < iItemCount; ++cell) {
        const int32_t index = iFirstShown + cell;
        const TRect rect = GetHotspot(KFirstCell + cell).Rect();
        // While the pointer holds down another cell, both that cell and the selected one are
        // highlighted.
        const bool selected = index == iSelected || iPressedHotspot == KFirstCell + cell;
        canvas.FillRect(rect, CellColour(selected ? 51 : 49, selected ? 0x3264C8 : 0xF0F0D8), KFlatFill);
        TRect thumb;
        if (iColumns == 1) {
            const int32_t top = rect.top + (rect.bottom - rect.top - iThumbHeight) / 2;
            thumb = TRect(rect.left + 1, top, rect.left + 1 + iThumbWidth, top + iThumbHeight);
        } else {
            const int32_t left = rect.left + (rect.right - rect.left - iThumbWidth) / 2;
            thumb = TRect(left, rect.top + 1, left + iThumbWidth, rect.top + 1 + iThumbHeight);
        }
        // GetThumbnail reports through owned whether the sprite must be freed here. Freeing waits
        // until it has been drawn, and a missing sprite leaves an empty frame.
        int32_t owned = 0;
        CSprite* sprite = GetThumbnail(index, owned);
        if (sprite) DrawSpriteCentred(thumb, sprite);
        DrawThumbnailFrame(thumb, selected ? KIndexWhite : KIndexBlack);
        if (sprite && owned) CSprite::Free(sprite);
        // The buffer is declared next to the caption because the caption may point into it until
        // the text has been drawn.
        Tbuf<512> name;
        Tptr caption(GetItemName(name, index));
        // In the grid the caption is cut at the cell's bottom edge, so it cannot run into the row
        // below.
        const TRect captionRect = iColumns == 1 ? TRect(thumb.right + 2, rect.top, rect.right, rect.bottom)
                                                : TRect(rect.left + 1, thumb.bottom, rect.right - 1,
                                                        std::min(rect.bottom, thumb.bottom + captionHeight));
        // The text colours are set for this caption alone and reset after it, so a selected cell's
        // colours do not carry over to later text.
        SetTextColours(CellColour(selected ? 52 : 50, selected ? 0xFFFFFF : 0x000000),
                       CellColour(selected ? 51 : 49, selected ? 0x3264C8 : 0xF0F0D8));
        TTextExtent extent;
        canvas.DrawTextInRect(extent, KTextCentre | KTextMiddle | KTextDotsAtEnd, caption, captionRect, font);
        ResetTextStyle();
    }
    CTitledGadget::Draw();
}

/*
 * Runs a screen of radio rows of which one is selected, and holds the functions that fill and
 * change a choice record. Rows are added first; Prepare then counts the bottom buttons and calls
 * Layout, which measures the rows to pick a font and place them. Keys and taps move iSelected
 * through SelectOption, and a confirmation ends in ApplyOption. CGenericSingleChoiceCore builds
 * its rows from a record in Start and writes the answer back in ApplyOption. Reset clears rows and
 * settings alike, so it has to precede both.
 */
#include "ui/generic/OptionsGadget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "device/PDDevice.h"
#include "foundation/active/Memory.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetTheme.h"

namespace {

constexpr int32_t KBufferSize = 256;
constexpr int32_t KTextIsThisOK = 4172;

int32_t ModelId() { return CPDDevice::Instance().ModelId(); }
int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }
// Room that Layout reserves for the radio mark and its gap. A font height of 16 gives 20, where
// DrawRow uses a mark of 15 and a gap of 4.
int32_t RadioWidth(int32_t aFontHeight) { return (aFontHeight * 4 - 4) / 3; }

} // namespace

CGenericOptionsGadget::CGenericOptionsGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 20) {
    iClassName = "CGenericOptionsGadget";
}

CGenericOptionsGadget::~CGenericOptionsGadget() {
    // Row buffers outlive Reset and are reused by later rows, so they are freed only here.
    for (TOptionRow& row : iRows) SysFree(row.iBuffer);
}

// ---- rows ------------------------------------------------------------------------------------------

void CGenericOptionsGadget::Reset() {
    iOptionsMessage = -1;
    iFontReduction = 0;
    // Only the count is cleared. Old texts and buffers stay in their slots until AddOption takes
    // the slot again.
    iRowCount = 0;
    iSelected = 0;
    iFocus = 0;
    iConfirmedWithSecond = 0;
    iRowsCarryImages = 0;
    iRowDrawer = nullptr;
    iUserData = nullptr;
    iSpreadRows = 0;
}

int32_t CGenericOptionsGadget::AddOption(int32_t aTextId, const Tdes* aArgument) {
    // A list holds either image rows or plain rows: once AddChoice has set the flag, plain rows
    // are refused until Reset. A full list is refused too.
    if (iRowsCarryImages || iRowCount >= KMaxRows) return 0;
    TOptionRow& row = iRows[iRowCount];
    row.iText = aTextId;
    // The slot may have been used before a Reset, so its disabled mark and image are cleared.
    // DisableOption therefore has to come after the row is added.
    iDisabled[iRowCount] = 0;
    iRowImages[iRowCount][0] = iRowImages[iRowCount][1] = -1;
    // With an argument the text is filled in now and kept in the row's own buffer, at most 255
    // bytes and a terminator. The argument is not needed after this call.
    if (aTextId != -1 && aArgument && aArgument->ByteLength() > 0) {
        if (!row.iBuffer) row.iBuffer = static_cast<char*>(SysAllocZ(KBufferSize));
        if (row.iBuffer) {
            const char* format = GetText(aTextId);
            Tbuf<KBufferSize - 1> text;
            FillText(Tptr(format ? format : ""), *aArgument, text);
            text.CopyToBuffer(row.iBuffer, KBufferSize);
        }
    } else if (row.iBuffer) {
        // An empty buffer makes GetOptionText fall back to the text id; without this the row would
        // show the text of the slot's previous use.
        row.iBuffer[0] = 0;
    }
    ++iRowCount;
    return 1;
}

int32_t CGenericOptionsGadget::AddChoice(int32_t aImageSet, int32_t aFrame, int32_t aTextId, const Tdes* aArgument) {
    if ((iRowCount > 0 && !iRowsCarryImages) || iRowCount >= KMaxRows) return 0;
    // AddOption refuses to work while this flag is set, so it is dropped for the call and set
    // again afterwards. The capacity test above ensures that the call adds a row, which makes
    // iRowCount - 1 the new one.
    iRowsCarryImages = 0;
    AddOption(aTextId, aArgument);
    iRowImages[iRowCount - 1][0] = aImageSet;
    iRowImages[iRowCount - 1][1] = aFrame;
    iRowsCarryImages = 1;
    return 1;
}

void CGenericOptionsGadget::DisableOption(int32_t aIndex) {
    if (aIndex >= 0 && aIndex < iRowCount) iDisabled[aIndex] = 1;
}

const char* CGenericOptionsGadget::GetOptionText(int32_t aIndex) const {
    // A null result means no such row or a row without text; Layout and DrawRow both test for it.
    if (aIndex < 0 || aIndex >= iRowCount || iRows[aIndex].iText == -1) return nullptr;
    if (iRows[aIndex].iBuffer && iRows[aIndex].iBuffer[0]) return iRows[aIndex].iBuffer;
    return GetText(iRows[aIndex].iText);
}

void CGenericOptionsGadget::SelectOption(int32_t aIndex) {
    if (iRowCount <= 0) return;
    // The index wraps at both ends: with 5 rows, -1 selects row 4 and 7 selects row 2. The second
    // addition is needed because % keeps the sign of a negative number. A disabled target leaves
    // the selection unchanged.
    const int32_t index = ((aIndex % iRowCount) + iRowCount) % iRowCount;
    if (index != iSelected && !iDisabled[index]) iSelected = index;
    Invalidate();
}

void CGenericOptionsGadget::ConfirmWithCode(int32_t aHotspot) {
    // Must be set before the key is handled, since ApplyOption reads it to tell the two answers
    // apart.
    iConfirmedWithSecond = aHotspot == KButton2 ? 1 : 0;
    HandleCommand(KKeySelect);
}

int32_t CGenericOptionsGadget::NextEnabled(int32_t aFrom, int32_t aDirection) const {
    // The search starts one row beyond aFrom and ends on aFrom itself, so a sole enabled row finds
    // itself again. The result is -1 when there are no rows or all are disabled.
    for (int32_t step = 1; step <= iRowCount; ++step) {
        const int32_t index = ((aFrom + aDirection * step) % iRowCount + iRowCount) % iRowCount;
        if (!iDisabled[index]) return index;
    }
    return -1;
}

// ---- keys -----------------------------------------------------------------------------------------

void CGenericOptionsGadget::Prepare() {
    iBottomButtonCount = 0;
    // The count has to be known before Layout, which may call FollowFocus to map the focus onto a
    // button.
    for (int32_t text : iButtonText) iBottomButtonCount += text != -1 ? 1 : 0;
    Layout();
}

void CGenericOptionsGadget::MoveFocus(int32_t aDirection) {
    // Rows first, then the bottom buttons; disabled rows are skipped.
    const int32_t positions = iRowCount + iBottomButtonCount;
    if (positions <= 0) return;
    int32_t position = iFocus;
    // Trying each position once at most ends the search even when all rows are disabled and there
    // are no buttons; the focus then stays put.
    for (int32_t step = 0; step < positions; ++step) {
        position = ((position + aDirection) % positions + positions) % positions;
        if (position >= iRowCount || !iDisabled[position]) {
            iFocus = position;
            FollowFocus();
            return;
        }
    }
}

void CGenericOptionsGadget::FollowFocus() {
    const int32_t n = iRowCount, b = iBottomButtonCount;
    if (iFocus < n) {
        // With the focus on a row no button may remain pressed, because the select key looks at
        // iPressedHotspot once the focus is past the rows.
        ReleasePressedHotspot();
        Invalidate();
        return;
    }
    // Buttons are mapped from the end of the ring, with KButton1 last. With 3 rows and 3 buttons,
    // position 3 is KButton2, 4 is KButton3 and 5 is KButton1; with 2 buttons, 3 is KButton2 and 4
    // is KButton1.
    if (iFocus == n + b - 1) PressHotspot(KButton1);
    else if (iFocus == n + b - 2) PressHotspot(b == 3 ? KButton3 : KButton2);
    else if (iFocus == n + b - 3) PressHotspot(KButton2);
    iDirty = 1;
}

int32_t CGenericOptionsGadget::HandleCommand(int32_t aCode) {
    int32_t code = aCode;
    // With hardware navigation the focus moves along a single line, so left and right act as up
    // and down.
    if (HardwareNavigation()) {
        if (code == KKeyLeft) code = KKeyUp;
        else if (code == KKeyRight) code = KKeyDown;
    }
    AdjustKeyForHandedness(code);
    const int32_t model = ModelId();
    // These models get the same folding of left and right, here after the handedness adjustment
    // has run.
    const bool sideways = model >= 4003 && model <= 4005;
    if (sideways && code == KKeyLeft) code = KKeyUp;
    if (sideways && code == KKeyRight) code = KKeyDown;
    switch (code) {
        case KKeyEnd:
        case KKeyPageDown: {
            // Going back from row 0 wraps to the last row, so the search meets the last enabled
            // row first: with 4 rows and row 3 disabled it gives 2. The first row is found the
            // same way, forwards from -1.
            const int32_t last = iRowCount > 0 ? NextEnabled(0, -1) : -1;
            if (last >= 0) SelectOption(last);
            return 0;
        }
        case KKeyHome:
        case KKeyPageUp: {
            const int32_t first = iRowCount > 0 ? NextEnabled(-1, 1) : -1;
            if (first >= 0) SelectOption(first);
            return 0;
        }
        case KKeySelect:
            // With hardware navigation, select on a row only marks it, and the answer is given by
            // moving on to a button. Otherwise the key confirms the selected row at once.
            if (HardwareNavigation()) {
                if (iFocus < iRowCount) {
                    SelectOption(iFocus);
                } else if (iPressedHotspot == KButton1) {
                    ApplyOption(iSelected);
                } else if (iPressedHotspot == KButton2 || iPressedHotspot == KButton3) {
                    // KButton3 clears the flag, so it is applied like an ordinary confirmation.
                    iConfirmedWithSecond = iPressedHotspot == KButton2 ? 1 : 0;
                    ApplyOption(iSelected);
                }
            } else {
                ApplyOption(iSelected);
            }
            return 0;
        case 6:
        case 8:
        case 14:
        case 15: ApplyOption(iSelected); return 0;
        case KKeyUp:
        case KKeyDown: {
            const int32_t direction = code == KKeyDown ? 1 : -1;
            if (HardwareNavigation()) {
                MoveFocus(direction);
            } else if (iRowCount > 0) {
                // Without hardware navigation there is no separate focus; the keys move the
                // selection itself and skip disabled rows.
                const int32_t next = NextEnabled(iSelected, direction);
                if (next >= 0) SelectOption(next);
            }
            return 0;
        }
        case KKeyBack: Close(); return 0;
        default: break;
    }
    if (code >= '1' && code <= '9' && iRowCount > 0) {
        // Digits beyond the last row wrap: with 5 rows, '7' gives 6 % 5 and selects row index 1.
        SelectOption((code - '1') % iRowCount);
        return 0;
    }
    return CTitledGadget::HandleCommand(code);
}

int32_t CGenericOptionsGadget::PointerUp(const TPoint& aPoint) {
    CGadget::PointerUp(aPoint);
    ReleasePressedHotspot();
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    if (index < 0) return -1;
    // A tap on a button confirms, while a tap on a row only selects it and leaves the screen open.
    if (index == KButton1 || index == KButton2 || index == KButton3) ConfirmWithCode(index);
    else if (index >= KFirstRow && index < KFirstRow + iRowCount) SelectOption(index - KFirstRow);
    return index;
}

void CGenericOptionsGadget::PointerMove(const TPoint& aPoint) {
    CTitledGadget::PointerMove(aPoint);
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    // Dragging over the rows moves the selection. SelectOption redraws even when nothing changes,
    // so the row already selected is left out.
    if (index >= KFirstRow && index < KFirstRow + iRowCount && index - KFirstRow != iSelected) SelectOption(index - KFirstRow);
}

// ---- layout ---------------------------------------------------------------------------------------------

int32_t CGenericOptionsGadget::RowTextFont() const { return std::max(1, iRowFont - iFontReduction); }

// Picks fonts by screen size, gives the title and buttons their space, then lowers the row font
// until message and rows fit. The message and rows are finally placed as one block, centred in the
// body. GetOptionText and the images are read here, so a row added later needs a new layout.
void CGenericOptionsGadget::Layout() {
    CTitledGadget::Layout();
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    iMessageFont = 4;
    iRowFont = 8;
    if ((w >= 480 && h >= 480) || (w == 640 && h == 320)) {
        iMessageFont = ModelId() >= 2001 && ModelId() <= 2003 ? 9 : 8;
        iRowFont = 9;
    } else if (w <= 160) {
        iMessageFont = 0;
        iRowFont = 1;
    } else if (w <= 176) {
        iMessageFont = 1;
        iRowFont = 4;
    } else if (w < 320 || (w == 320 && h <= 208)) {
        iMessageFont = 2;
        iRowFont = 5;
    }
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    iArrows = 1;
    const int32_t bodyWidth = body.right - body.left, bodyHeight = body.bottom - body.top;

    iMessageHeight = 2;
    int32_t messageWidth = 0;
    if (iOptionsMessage >= 0) {
        TTextExtent extent;
        // The message wraps at four fifths of the body width, so a body of 320 gives lines of up
        // to 256 pixels.
        iCanvas->MeasureTextInBox(extent, GetText(iOptionsMessage), bodyWidth * 4 / 5, 10000, GetFont(iMessageFont));
        iMessageHeight = extent.iHeight + (extent.iLineCount <= 1 ? 6 : 2);
        messageWidth = extent.iWidest;
    }
    int32_t tallestImage = 0;
    iWidestImage = 0;
    if (iRowsCarryImages) {
        for (int32_t i = 0; i < iRowCount; ++i) {
            if (const CSprite* image = GetImage(iRowImages[i][0], iRowImages[i][1])) {
                tallestImage = std::max(tallestImage, image->Height());
                iWidestImage = std::max(iWidestImage, image->Width());
            }
        }
    }
    // A row is as high as its text plus 2 pixels, or as the tallest image. The loop below lowers
    // the font until single-line rows fit, but image height does not shrink with it, so tall
    // images can still overfill the body at font 0.
    auto rowHeightFor = [&](int32_t aFont) { return std::max(FontHeight(GetFont(aFont)) + 2, tallestImage); };
    while (iRowFont > 0 && iRowCount * rowHeightFor(iRowFont) + iMessageHeight > bodyHeight) --iRowFont;
    // Fitting: a row may take two lines, never three.
    int32_t widest = messageWidth;
    // Every pass measures all rows anew, because a smaller font also narrows the radio mark and so
    // widens the text area. The loop ends at font 0 even if the rows still do not fit.
    for (;;) {
        const int32_t font = RowTextFont();
        const int32_t fontHeight = FontHeight(GetFont(font));
        const int32_t textWidth = std::max(1, bodyWidth - RadioWidth(fontHeight) - iWidestImage);
        bool fits = true;
        iTwoLineRows = 0;
        widest = messageWidth;
        for (int32_t i = 0; i < iRowCount; ++i) {
            const char* text = GetOptionText(i);
            if (!text) continue;
            TTextExtent extent;
            iCanvas->MeasureTextInBox(extent, text, textWidth, 10000, GetFont(font));
            if (extent.iLineCount > 2) fits = false;
            if (extent.iLineCount == 2) iTwoLineRows = 1;
            widest = std::max(widest, extent.iWidest + RadioWidth(fontHeight) + iWidestImage + 8);
        }
        // One wrapped row makes all rows two lines high, which keeps them even: a font height of
        // 12 gives 31 pixels each.
        iRowHeight = iTwoLineRows ? fontHeight * 2 + 7 : rowHeightFor(iRowFont);
        // Only the two-line case needs this check; the height of single-line rows was settled by
        // the earlier loop.
        if (iTwoLineRows && iRowCount * iRowHeight + iMessageHeight > bodyHeight) fits = false;
        if (fits || iRowFont == 0) break;
        --iRowFont;
    }
    const int32_t topMargin = iTwoLineRows ? iRowHeight / 2 : 0;
    const int32_t blockWidth = std::min(w, widest);
    const int32_t blockHeight = iMessageHeight + topMargin + iRowCount * iRowHeight;
    // With key numbers the block starts at 25, leaving a margin in which DrawRow writes the
    // digits.
    int32_t left = iKeyNumbers ? 25 : body.left + (bodyWidth - blockWidth) / 2;
    int32_t top = body.top + (bodyHeight - blockHeight) / 2;
    top = std::max(top, body.top);  // never over the title
    AddHotspot(KBlock, TRect(left, top, left + blockWidth, top + blockHeight), 0);
    int32_t spread = 0;
    // Spare height is shared among the rows, with at most one row height each. With a body of 200,
    // a block of 120 and 4 rows of 25, each row gets 20 more and the first starts 10 lower.
    if (iSpreadRows && iRowCount > 0) spread = std::min(iRowHeight, (bodyHeight - blockHeight) / iRowCount);
    int32_t y = top + iMessageHeight + topMargin + spread / 2;
    for (int32_t i = 0; i < iRowCount; ++i) {
        AddHotspot(KFirstRow + i, TRect(left, y, left + blockWidth, y + iRowHeight), KHotspotTouchable, "", 12);
        y += iRowHeight + spread;
    }
    // The focus is only a position number, so it is applied again to the hotspots just laid out.
    if (HardwareNavigation()) FollowFocus();
    Invalidate();
}

// ---- drawing ---------------------------------------------------------------------------------------------

void CGenericOptionsGadget::Draw() {
    if (!iCanvas) return;
    if (HotspotHasFlags(KBody, KHotspotPresent | KHotspotRedraw)) {
        const TRect body = GetHotspot(KBody).Rect();
        DrawThemedBox(body, 3);
        ResetTextStyle();
        const int32_t messageColour = HasThemeColour(58) ? GetThemeColour(58) : KIndexBlack;
        // The background colour is read back from the canvas, so it has to follow the drawing of
        // the body box.
        DrawOptionsMessage(GetHotspot(KBlock).Rect(), iCanvas->ReadPixelColour(body.Center()), messageColour);
        // The body box has just covered the rows, so each is marked to be drawn again by the loop
        // below.
        for (int32_t i = 0; i < iRowCount; ++i) HighlightHotspot(KFirstRow + i);
    }
    for (int32_t i = 0; i < iRowCount; ++i) {
        if (HotspotHasFlags(KFirstRow + i, KHotspotPresent | KHotspotRedraw)) DrawRow(i);
    }
    CTitledGadget::Draw();
}

void CGenericOptionsGadget::DrawOptionsMessage(const TRect& aRect, int32_t aBackground, int32_t aColour) {
    if (iOptionsMessage < 0) return;
    const char* text = GetText(iOptionsMessage);
    TTextExtent extent;
    iCanvas->MeasureTextBalanced(extent, text, aRect.right - aRect.left, GetFont(iMessageFont));
    const TRect area(aRect.left, aRect.top, aRect.right, aRect.top + iMessageHeight);
    SetTextColours(aColour, aBackground);
    DrawTextBox(extent, KTextCentre | KTextMiddle, Tptr(text), area, GetFont(iMessageFont));
    ResetTextStyle();
}

void CGenericOptionsGadget::DrawRow(int32_t aIndex) {
    const TRect row = GetHotspot(KFirstRow + aIndex).Rect();
    const bool focused = HardwareNavigation() && iFocus == aIndex;
    iCanvas->PushClip();
    iCanvas->SetClip(row);
    if (focused) iCanvas->FillRect(row, 215, KFlatFill);
    else DrawThemedBox(GetHotspot(KBody).Rect(), 3);
    iCanvas->PopClip();
    ResetTextStyle();
    const int32_t font = RowTextFont();
    const int32_t fontHeight = FontHeight(GetFont(font));
    // The mark is one pixel smaller than the font height, with fixed sizes for heights 28 and 32,
    // and never higher than the row: 16 gives 15, 28 gives 24.
    int32_t radio = fontHeight - 1;
    if (fontHeight == 28) radio = 24;
    if (fontHeight == 32) radio = 32;
    radio = std::min(radio, row.bottom - row.top);
    TRect mark(row.left, (row.top + row.bottom - radio) / 2, row.left + radio, (row.top + row.bottom + radio) / 2);
    if (iKeyNumbers) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", int(aIndex + 1));
        TTextExtent extent;
        DrawTextLine(extent, KTextAlignRight | KTextMiddle, Tptr(number), TRect(0, row.top, row.left - 2, row.bottom),
                     GetFont(std::max(0, font - 2)));
    }
    const bool selected = aIndex == iSelected;
    if (Theme() && Theme()->GetImage(selected ? 24 : 23, mark.Size(), 0)) {
        DrawOptionMark(mark, selected);
    } else {
        const TPoint centre = mark.Center();
        iCanvas->FillCircle(centre, radio / 2, KIndexWhite);
        iCanvas->DrawCircle(centre, radio / 2, KIndexBlack);
        // Used when the theme has no mark image of this size. For a mark of 15 the circle has
        // radius 7 and the dot 3; the dot is at least 1, so it still shows on tiny marks.
        if (selected) iCanvas->FillCircle(centre, std::max(1, radio / 4), KIndexBlack);
    }
    int32_t textLeft = mark.right + 4;
    if (iRowsCarryImages) {
        // All rows reserve the width of the widest image, so their texts start in the same column.
        const TRect imageRect(textLeft, row.top, textLeft + iWidestImage, row.bottom);
        if (const CSprite* image = GetImage(iRowImages[aIndex][0], iRowImages[aIndex][1])) {
            // An image higher than the row is scaled to the row height in proportion: 40 by 30 in
            // a row of 20 becomes 26 by 20.
            if (image->Height() > row.bottom - row.top) iCanvas->DrawSpriteStretched(CentreRect(imageRect, TPoint(image->Width() * (row.bottom - row.top) / std::max(1, image->Height()), row.bottom - row.top)), image, 1, 0);
            else DrawSpriteCentred(imageRect, image);
        }
        textLeft = imageRect.right + (iCanvas->Width() >= 320 ? 10 : 5);
    }
    const char* text = GetOptionText(aIndex);
    if (!text) return;
    const TRect textRect(textLeft, row.top, row.right, row.bottom);
    // A custom drawer replaces the text alone; background, mark and image are already drawn. It is
    // called only when its user data is set as well.
    if (iRowDrawer && iUserData) {
        iRowDrawer(iUserData, textRect, font, iRows[aIndex], iDisabled[aIndex]);
        return;
    }
    int32_t size = font;
    TTextExtent extent;
    for (; size > (iRowsCarryImages ? 2 : 0); --size) {
        iCanvas->MeasureTextInBox(extent, text, textRect.right - textRect.left, 10000, GetFont(size));
        if (extent.iHeight <= textRect.bottom - textRect.top) break;
    }
    const int32_t enabledColour = HasThemeColour(56) ? GetThemeColour(56) : KIndexBlack;
    const int32_t disabledColour = HasThemeColour(57) ? GetThemeColour(57) : MakeColour(150, 150, 150);
    // The pixel under the text gives the background colour, which may come from the focus fill or
    // from the theme.
    SetTextColours(iDisabled[aIndex] ? disabledColour : enabledColour, iCanvas->ReadPixelColour(textRect.Center()));
    DrawTextBox(extent, KTextMiddle, Tptr(text), textRect, GetFont(size));
    ResetTextStyle();
}

// ---- descriptions --------------------------------------------------------------------------------------

void CGenericOptionsGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    if (iOptionsMessage >= 0) aWriter.WriteString("body_text", GetText(iOptionsMessage));
}

void CGenericOptionsGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                     const int32_t* aIndex) {
    CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // Only option rows get the extra fields. Their ids count from 0, unlike the key numbers drawn
    // on screen, which start at 1.
    if (!aIndex || *aIndex < KFirstRow || *aIndex >= KFirstRow + iRowCount) return;
    char id[32];
    std::snprintf(id, sizeof id, "RADIOBUTTON_%d", int(*aIndex - KFirstRow));
    aWriter.WriteString("id", id);
    aWriter.WriteBool("is_selected", *aIndex - KFirstRow == iSelected);
}

// ---- the choice record --------------------------------------------------------------------------------

void TParamsChoiceGadget::Reset() {
    // Clearing every entry matters beyond iCount, since AddChoiceItem takes over the iDisabled
    // word it finds in a slot.
    for (TChoiceEntry& entry : iEntries) entry = TChoiceEntry{-1, -1, nullptr, -1, 0, 0, -1, -1};
    iFilter = nullptr;
    iRowsCarryImages = 0;
    iCount = 0;
    iMessageText = -1;
    iSecondText = -1;
    iButton1Text = 9;
    iButton2Text = 8;
    iAllEntry = 0;
    iClosedWithSecond = 0;
    iShowSecondButton = 1;
    iFontReduction = 0;
    iRowDrawer = nullptr;
    iUserData = nullptr;
}

int32_t AddChoiceItem(TParamsChoiceGadget& aRecord, int32_t aTextId, int32_t aValue) {
    if (aRecord.iCount < 0 || aRecord.iCount >= TParamsChoiceGadget::KMaxEntries) return 0;
    TChoiceEntry& entry = aRecord.iEntries[aRecord.iCount++];
    // This lets a caller disable a slot before the entry is added; AddChoiceEntry clears the word
    // instead.
    const int32_t disabled = entry.iDisabled;  // kept as it was
    entry = TChoiceEntry{aTextId, -1, nullptr, aValue, 0, disabled, -1, -1};
    return 1;
}

int32_t AddChoiceEntry(TParamsChoiceGadget& aRecord, int32_t aTextId, int32_t aFormatTextId, const Tdes* aArgument,
                       int32_t aValue) {
    if (aRecord.iCount < 0 || aRecord.iCount >= TParamsChoiceGadget::KMaxEntries) return 0;
    // Only the pointer to the argument is stored, so its text must stay alive while the record is
    // in use. The multi-choice list reads it each time a row is drawn.
    aRecord.iEntries[aRecord.iCount++] = TChoiceEntry{aTextId, aFormatTextId, aArgument, aValue, 0, 0, -1, -1};
    return 1;
}

int32_t ToggleChoiceEntry(TParamsChoiceGadget& aRecord, int32_t aIndex) {
    if (aIndex < 0 || aIndex >= std::min(aRecord.iCount, TParamsChoiceGadget::KMaxEntries)) return 0;
    // The filter is asked before anything changes, so a refusal leaves the record as it was.
    if (aRecord.iFilter && !aRecord.iFilter->MayToggle(aIndex)) return 0;
    TChoiceEntry& entry = aRecord.iEntries[aIndex];
    entry.iSelected = entry.iSelected ? 0 : 1;
    // With an "all" entry at index 0, ticking it clears the others, and ticking another clears it.
    // Unticking changes nothing else, so a record with no ticks at all is possible.
    if (aRecord.iAllEntry && entry.iSelected) {
        if (aIndex == 0) {
            for (int32_t i = 1; i < aRecord.iCount; ++i) aRecord.iEntries[i].iSelected = 0;
        } else {
            aRecord.iEntries[0].iSelected = 0;
        }
    }
    return 1;
}

int32_t ApplyChoiceChildResult(TParamsChoiceGadget& aRecord, int32_t aCode) {
    // The index starts at -1, so a filter that reports success without naming an entry is turned
    // down by the range test below.
    int32_t index = -1, value = 0;
    if (!aRecord.iFilter || !aRecord.iFilter->ChildResult(aCode, index, value)) return 0;
    if (index < 0 || index >= std::min(aRecord.iCount, TParamsChoiceGadget::KMaxEntries)) return 0;
    // The value is stored directly, without the exclusion between the "all" entry and the others
    // that ToggleChoiceEntry applies.
    aRecord.iEntries[index].iSelected = value;
    return 1;
}

int32_t IsChoiceEntryTouchable(const TParamsChoiceGadget& aRecord, int32_t aIndex) {
    // Entry 0 itself stays touchable while ticked, since unticking it is what frees the other
    // rows.
    return !(aRecord.iAllEntry && aIndex != 0 && aRecord.iEntries[0].iSelected);
}

// ---- the single choice --------------------------------------------------------------------------------

CGenericSingleChoiceCore::CGenericSingleChoiceCore(CGameEnvironment* aEnvironment) : CGenericOptionsGadget(aEnvironment) {
    iClassName = "CGenericSingleChoiceGadget";
}

void CGenericSingleChoiceCore::Start(void* aParameters) {
    iRecord = static_cast<TParamsChoiceGadget*>(aParameters);
    if (!iRecord) return;
    TParamsChoiceGadget& r = *iRecord;
    iButtonText[0] = r.iButton1Text;
    iButtonText[1] = r.iButton2Text;
    iButtonText[2] = -1;
    SetTitleColourScheme(0);
    SetMessageTextId(r.iMessageText);
    // Reset clears the row drawer, its user data, the options message and the font reduction, so
    // these are set from the record only afterwards.
    Reset();
    iRowDrawer = r.iRowDrawer;
    iUserData = r.iUserData;
    SetOptionsMessage(r.iSecondText);
    SetRowFontReduction(r.iFontReduction);
    const int32_t count = std::clamp(r.iCount, 0, TParamsChoiceGadget::KMaxSingleChoice);
    for (int32_t i = 0; i < count; ++i) {
        const TChoiceEntry& entry = r.iEntries[i];
        if (r.iRowsCarryImages) AddChoice(entry.iImageSet, entry.iImageFrame, entry.iText);
        else if (entry.iText == -1) AddOption(entry.iFormatText, entry.iArgument);
        else AddOption(entry.iText);
        // If several entries are ticked the last one wins; with none ticked, row 0 stays selected
        // from Reset.
        if (entry.iSelected) iSelected = i;
        if (entry.iDisabled) DisableOption(i);
    }
    iKeyNumbers = 0;
    Prepare();
}

void CGenericSingleChoiceCore::ApplyOption(int32_t aIndex) {
    if (iRecord) {
        // The second button records only that it was used and leaves the ticks as the opener set
        // them. Otherwise exactly the chosen entry ends up ticked: with 3 entries and index 1 they
        // become 0, 1, 0.
        if (iConfirmedWithSecond) {
            iRecord->iClosedWithSecond = 1;
        } else {
            const int32_t count = std::clamp(iRecord->iCount, 0, TParamsChoiceGadget::KMaxEntries);
            for (int32_t i = 0; i < count; ++i) iRecord->iEntries[i].iSelected = i == aIndex ? 1 : 0;
        }
        // The drawer is dropped from both the record and the gadget before closing, so neither can
        // call it later with user data that may be gone.
        iRecord->iRowDrawer = nullptr;
    }
    iRowDrawer = nullptr;
    Close();
}

void CGenericSingleChoiceCore::TextHook(Tdes& aText) {
    const char* row = GetOptionText(iHookRow);
    if (!row) return;
    // The row's text is taken up to the first '(' or '|', and the fixed text is added after it:
    // "Blue (2)" contributes "Blue " with its space. When the row has no text, aText is left
    // unchanged.
    const char* end = row;
    while (*end && *end != '(' && *end != '|') ++end;
    aText.SetLength(0);
    aText.AppendBytes(row, int32_t(end - row));
    aText.Append(Tptr(GetText(KTextIsThisOK)));
}

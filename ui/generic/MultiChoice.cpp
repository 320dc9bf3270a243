/*
 * Shows the opener's record as a scrolling list of tick rows and writes each tick into that record
 * at once. Start keeps the record, and InitList turns it into captions, buttons and an item count
 * for the browser base class. SelectItem changes ticks through ToggleChoiceEntry, while
 * ChildResult lets the record's filter set one. Since one tick can lock or free the other rows,
 * both then refresh the rows' touch flags. Drawing, scrolling and scripts read the same record, so
 * no second copy of the ticks has to be kept in step.
 */
#include "ui/generic/MultiChoice.h"

#include <algorithm>
#include <cstring>

#include "app/environment/InfoForScript.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"

namespace {
constexpr int32_t KGreyedText = KIndexWhite;
constexpr int32_t KGreyedBackground = 220;
constexpr int32_t KMaxRowText = 127;
} // namespace

CGenericMultiChoiceGadget::CGenericMultiChoiceGadget(CGameEnvironment* aEnvironment)
    : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CGenericMultiChoiceGadget";
}

void CGenericMultiChoiceGadget::Start(void* aParameters) {
    // The pointer is kept and written through, so the record must live as long as the gadget uses
    // it. A null record is allowed: the methods here that read it test it first, and InitList then
    // shows zero items.
    iRecord = static_cast<TParamsChoiceGadget*>(aParameters);
    Prepare();
}

void CGenericMultiChoiceGadget::Layout() {
    CGenericBrowserGadget::Layout();
    // UpdateRowTouch skips hotspots that are not present, so it has to run after the base class
    // has laid out the rows.
    UpdateRowTouch();
}

void CGenericMultiChoiceGadget::InitList() {
    // A plain list: no input field, no keyboard.
    SetFlags(KBrowseList);
    SetFlags2(0);
    if (!iRecord) {
        SetItemCount(0, 0);
        return;
    }
    const TParamsChoiceGadget& r = *iRecord;
    SetDoneButtonText(r.iButton1Text);
    // -1 stands for no button text, so the second button goes when the record does not ask for it.
    iButtonText[1] = r.iShowSecondButton ? r.iButton2Text : -1;
    iButtonText[2] = -1;
    SetListCaption(r.iMessageText, r.iSecondText, -1);
    SetTitleColourScheme(0);
    // The clamp keeps item numbers inside the fixed iEntries array; a count of -3 gives an empty
    // list.
    SetItemCount(std::clamp(r.iCount, 0, TParamsChoiceGadget::KMaxEntries), 0);
}

int32_t CGenericMultiChoiceGadget::OnTextChanged() {
    Invalidate();
    return 1;
}

void CGenericMultiChoiceGadget::SelectItem(int32_t aIndex) {
    // A refused toggle (index out of range, or the filter says no) ends here with nothing redrawn.
    // A successful one may also have cleared other ticks, so the touch flags of all shown rows and
    // the whole list area are refreshed, not just this row.
    if (!iRecord || !ToggleChoiceEntry(*iRecord, aIndex)) return;
    UpdateRowTouch();
    HighlightHotspot(KListArea);
}

void CGenericMultiChoiceGadget::OnButton2() {
    if (!iRecord || !iRecord->iShowSecondButton) return;
    // The flag goes into the record before Close, because the opener reads it once the screen has
    // closed. Ticks already made stay in the record.
    iRecord->iClosedWithSecond = 1;
    Close();
}

void CGenericMultiChoiceGadget::ChildResult(int32_t aCode) {
    CGenericBrowserGadget::ChildResult(aCode);
    if (iRecord && ApplyChoiceChildResult(*iRecord, aCode)) UpdateRowTouch();
    Layout();
}

void CGenericMultiChoiceGadget::UpdateRowTouch() {
    // While busy the flags are left alone; otherwise the loop would make rows touchable again
    // during the wait.
    if (!iRecord || iBusy) return;
    for (int32_t row = 0; row < iPageSize + iExtraRows && KFirstRow + row < KHotspotTotal; ++row) {
        const int32_t hotspot = KFirstRow + row;
        if (!IsHotspotPresent(hotspot)) continue;
        // Hotspots are numbered by screen row, entries by list position: with iFirstShown 5,
        // screen row 2 is item 7.
        const int32_t item = iFirstShown + row;
        // Rows past the last item take the else branch and keep the flag; ToggleChoiceEntry turns
        // such an index down.
        if (item < iItemCount && !IsChoiceEntryTouchable(*iRecord, item)) ClearHotspotFlags(hotspot, KHotspotTouchable);
        else AddHotspotFlags(hotspot, KHotspotTouchable);
    }
}

// ---- drawing ---------------------------------------------------------------------------------------------

void CGenericMultiChoiceGadget::DrawEmptyList(const TRect& aRect) {
    Tptr text(GetText(KTextEmpty));
    DrawEmptyText(aRect, text);
}

void CGenericMultiChoiceGadget::DrawRowImage(const TRect& aSquare, const TChoiceEntry& aEntry, int32_t aIconSize,
                                             int32_t aFocused) {
    const CSprite* image = GetImage(aEntry.iImageSet, aEntry.iImageFrame);
    if (!image) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    if (w <= 176) {
        iCanvas->DrawSpriteStretched(aSquare, image, 1, 0);
        return;
    }
    const TPoint centre = aSquare.Center();
    if (image->Width() == 16 && image->Height() == 16) {
        // The frame is six pixels larger than the icon square: 22 for 16, 38 for 32. The far edges
        // are computed as near edge plus size, so rounding in the halves cannot change the width.
        const int32_t frame = aIconSize + 6;
        const TRect outer(centre.x - frame / 2, centre.y - frame / 2, centre.x - frame / 2 + frame,
                          centre.y - frame / 2 + frame);
        iCanvas->FillRect(outer, KIndexWhite, KFlatFill);
        const TRect inner(outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1);
        iCanvas->DrawRect(inner, KIndexBlack, 0);
        if (aFocused && h > 160) iCanvas->DrawRect(outer, KIndexBlack, 0);
    }
    int32_t iw = image->Width(), ih = image->Height();
    if (aIconSize == 32) {
        // Each side is doubled and limited by itself: 16 by 16 becomes 32 by 32, but 30 by 12
        // becomes 38 by 24.
        iw = std::min(iw * 2, 38);
        ih = std::min(ih * 2, 38);
        const TRect target(centre.x - iw / 2, centre.y - ih / 2, centre.x - iw / 2 + iw, centre.y - ih / 2 + ih);
        iCanvas->DrawSpriteStretched(target, image, 1, 0);
    } else {
        iCanvas->DrawSprite(TPoint(centre.x - iw / 2, centre.y - ih / 2), image, 1);
    }
}

void CGenericMultiChoiceGadget::RowText(int32_t aIndex, Tdes& aOut) const {
    aOut.SetLength(0);
    if (!iRecord || aIndex < 0 || aIndex >= iRecord->iCount) return;
    const TChoiceEntry& entry = iRecord->iEntries[aIndex];
    // The format text is used only with a non-empty argument; without one the row falls back to
    // its plain text.
    if (entry.iFormatText != -1 && entry.iArgument && entry.iArgument->ByteLength() > 0) {
        const char* format = GetText(entry.iFormatText);
        FillText(Tptr(format ? format : ""), *entry.iArgument, aOut);
    } else {
        // Cut to 127 bytes, never inside a character.
        const char* chosen = entry.iText >= 0 ? GetText(entry.iText) : nullptr;
        if (!chosen) chosen = "";
        int32_t length = int32_t(std::strlen(chosen));
        if (length > KMaxRowText) {
            // In UTF-8 a byte of the form 10xxxxxx continues a character. If a two-byte character
            // fills bytes 126 and 127, chosen[127] is such a byte and the length drops to 126,
            // leaving the whole character out.
            length = KMaxRowText;
            while (length > 0 && (static_cast<uint8_t>(chosen[length]) & 0xC0) == 0x80) --length;
        }
        aOut.AppendBytes(chosen, length);
    }
}

void CGenericMultiChoiceGadget::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) {
    if (!iRecord || !iCanvas || aIndex < 0 || aIndex >= std::min(iRecord->iCount, TParamsChoiceGadget::KMaxEntries)) {
        return;
    }
    const TChoiceEntry& entry = iRecord->iEntries[aIndex];
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    const int32_t large = w >= 480 && h >= 480;
    const int32_t iconSize = large ? 32 : 16;
    int32_t left = aRect.left + (large ? 2 : 0);
    if (iRecord->iRowsCarryImages) {
        DrawRowImage(TRect(left, (aRect.top + aRect.bottom - iconSize) / 2, left + iconSize,
                           (aRect.top + aRect.bottom - iconSize) / 2 + iconSize),
                     entry, iconSize, aFocused);
        left += iconSize + 8;
    }

    // Under a ticked "all" entry the other rows are greyed and cannot be
    // touched; they come back as soon as it is unticked.
    const int32_t hotspot = KFirstRow + aIndex - iFirstShown;
    const int32_t greyed = !IsChoiceEntryTouchable(*iRecord, aIndex);
    if (hotspot >= KFirstRow && hotspot < KHotspotTotal && IsHotspotPresent(hotspot) && !iBusy) {
        if (greyed) ClearHotspotFlags(hotspot, KHotspotTouchable);
        else AddHotspotFlags(hotspot, KHotspotTouchable);
    }
    if (greyed) {
        // left is already past the image here, so a greyed row keeps its picture uncovered. The
        // fill must come before the check box and the text, which it would otherwise hide.
        iCanvas->FillRect(TRect(left, aRect.top, aRect.right, aRect.bottom), KGreyedBackground, KFlatFill);
        SetTextColours(KGreyedText, KGreyedBackground);
    }
    DrawCheckBox(aRect, left, entry.iSelected);

    TRect text = aRect;
    if (w > 176) {
        text.left = left + 20;
        text.bottom += 2;
    } else {
        text.left = left + 15;
    }
    if (h <= 120) text.Move(0, 1);
    Tbuf<171> formatted;
    RowText(aIndex, formatted);
    DrawItemText(text, formatted, aFontSize, 0, KTextMiddle);
}

// ---- test scripts ----------------------------------------------------------------------------------------

void CGenericMultiChoiceGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                         const int32_t* aIndex) {
    const int32_t item = aIndex ? iFirstShown + *aIndex - KFirstRow : -1;
    // Buttons, other hotspots and rows with no item behind them get the base description; this
    // also keeps item inside iEntries below.
    if (!iRecord || !aIndex || *aIndex < KFirstRow || *aIndex >= KFirstRow + KMaxRows || item >= iItemCount) {
        CGenericBrowserGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
        return;
    }
    // A shown row is a check box to a script.
    THotspot row = aHotspot;
    // The type is changed on a copy, so the gadget's own hotspot stays as it was.
    row.iScriptType = KScriptTypeCheckRow;
    CGenericBrowserGadget::DescribeHotspotForScript(aWriter, row, aIndex);
    aWriter.WriteInt("Item", item);
    aWriter.WriteBool("is_selected", iRecord->iEntries[item].iSelected != 0);
}

/*
 * Puts up five script-driven screens: an icon menu, a searchable list, an option list, a check
 * list and a picker of camera types. Start keeps a pointer to the caller's record without copying
 * it, so the record must outlive the screen. Input is read from that record, and the result is
 * written back into it before Close. The list and the camera picker draw their own rows, while the
 * other three hand their entries to their base classes. A null record is accepted by Start and
 * gives an empty screen, except in the camera picker, whose rows come from a fixed table.
 */
#include "ui/generic/ScriptScreens.h"

#include <algorithm>
#include <cstring>

#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "foundation/text/CharClass.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"

namespace {

int32_t IsPhoneModel() { return IsModelId3000To3999(); }

constexpr int32_t KTextStart = 34;
constexpr int32_t KFlashNoMatches = 500;
constexpr int32_t KDisabledStyle = 40;

// Where aNeedle starts in aText compared case-folded, from aFrom on; -1 none.
int32_t FindFolded(const char* aText, const char* aNeedle, int32_t aFrom) {
    // The bound i + needle <= length keeps reads inside aText, so a needle longer than the text
    // gives -1. Searching "Red Car" for "car" from 0 returns 4.
    const int32_t length = int32_t(std::strlen(aText));
    const int32_t needle = int32_t(std::strlen(aNeedle));
    for (int32_t i = aFrom; i + needle <= length; ++i) {
        int32_t j = 0;
        while (j < needle && FoldByte(uint8_t(aText[i + j])) == FoldByte(uint8_t(aNeedle[j]))) ++j;
        if (j == needle) return i;
    }
    return -1;
}

} // namespace

// ---- records ---------------------------------------------------------------------------------

void TParamsIconMenuGadget::ResetHeader() {
    // Text ids of -1 mean no text. The item array is left as it is, and iCount 0 keeps old entries
    // from being shown.
    iMenu.Reset();
    iMessageText = iTitleText = iBottomTitleText = iButton1Text = -1;
    iCount = 0;
    iBacked = 0;
    iChosen = -1;
}

// Clears the whole item array whatever iCount was, so no entry of an earlier menu survives when
// the count grows again.
void TParamsIconMenuGadget::Reset() {
    ResetHeader();
    for (TIconMenuItem& item : iItems) item = TIconMenuItem();
}

void TParamsListGadget::ResetHeader() {
    iMessageText = iLabelText = iDoneText = iButton2Text = iButton3Text = -1;
    iCheckMode = iKeyboard = iAllFocused = iCount = 0;
    iFreeSearch = 1;
    iResult = EChosen;
    iChosenItem = -1;
}

void TParamsListGadget::Reset() {
    ResetHeader();
    for (TListGadgetItem& item : iItems) item = TListGadgetItem();
}

// iSelectedId works both ways: the caller sets the id to preselect, and after the screen it holds
// the confirmed id or -1.
void TParamsRadioListGadget::Reset() {
    iMessageText = iOptionsMessageText = iButton1Text = iTitleText = -1;
    iCount = 0;
    for (auto& option : iOptions) option = {};
    iSelectedId = -1;
    iConfirmedWithSecond = 0;
}

void TParamsCheckboxGadget::Reset() {
    iMessageText = iButton1Text = -1;
    iCount = 0;
    for (auto& box : iBoxes) box = {};
    iConfirmed = 0;
}

// ---- the icon menu ---------------------------------------------------------------------------

CIconMenuGadget::CIconMenuGadget(CGameEnvironment* aEnvironment) : CGenericIconMenuGadget(aEnvironment) {
    iClassName = "CIconMenuGadget";
}

void CIconMenuGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsIconMenuGadget*>(aParameters);
    // Points into the record, so what is written through it stays with the caller's record. It is
    // set before Prepare.
    iMenuState = iRecord ? &iRecord->iMenu : nullptr;
    if (iRecord) {
        // Clears the results of an earlier run, so a reused record can't report an old choice.
        iRecord->iBacked = 0;
        iRecord->iChosen = -1;
    }
    Prepare();
}

void CIconMenuGadget::BuildPage() {
    BeginItems(-1, -2, -2);
    if (!iRecord) return;
    const TParamsIconMenuGadget& r = *iRecord;
    SetTitleColourScheme(6);
    SetMessageTextId(r.iMessageText);
    SetTitle(r.iBottomTitleText, r.iButton1Text, 0);
    SetTitleText(r.iTitleText >= 0 ? GetText(r.iTitleText) : "");
    if (IsPhoneModel()) SetExtraButtons(KTextStart, -1);
    // The clamp is local and the record keeps its own count; ItemState clamps again for the same
    // reason.
    for (int32_t i = 0; i < std::clamp(r.iCount, 0, TParamsIconMenuGadget::KMaxItems); ++i) {
        const TIconMenuItem& item = r.iItems[i];
        const int32_t texts[5] = {item.iTextId, -1, -1, -1, -1};
        // Image set in the upper 16 bits, frame in the lower: set 440, frame 2 gives 440 * 65536 +
        // 2 = 28835842. The mask keeps a frame from spilling into the set.
        const int32_t image = int32_t(uint32_t(item.iImageSet) << 16 | uint32_t(item.iImageFrame & 0xFFFF));
        const int32_t packed = item.iImageSet < 0 && item.iImageFrame < 0 ? -1 : image;
        // A ready sprite wins over the packed image, which wins over the image file. SetItemImage
        // takes no item argument, so it has to follow the AddItem it belongs to.
        AddItem(item.iCommand, item.iSprite ? -1 : packed, texts);
        if (item.iSprite) {
            SetItemImage(const_cast<CSprite*>(item.iSprite), 0, 0, 0);
            continue;
        }
        if (packed != -1 || !item.iImageFile || !iCanvas) continue;
        // A picture file of the script: none when it cannot be read.
        Tbuf<260> path;
        path.CopyZ(item.iImageFile);
        if (CSprite* sprite = LoadImageFile(path, TPoint(iCanvas->Width(), iCanvas->Height()), iCanvas->Palette(), 16,
                                            nullptr)) {
            SetItemImage(sprite, 1, 0, 0);
        }
    }
    Invalidate();
}

void CIconMenuGadget::OnBack() {
    if (iRecord) iRecord->iBacked = 1;
    Close();
}

// Stores the item's command, not its position. After OnBack iChosen is still the -1 from Start.
void CIconMenuGadget::OnItemActivated(int32_t aCommand) {
    if (iRecord) iRecord->iChosen = aCommand;
    Close();
}

// Goes by command: if several items share one, a single disabled item makes the command disabled.
// Unknown commands count as enabled.
int32_t CIconMenuGadget::ItemState(int32_t aCommand) {
    if (!iRecord) return 0;
    for (int32_t i = 0; i < std::clamp(iRecord->iCount, 0, TParamsIconMenuGadget::KMaxItems); ++i)
        if (iRecord->iItems[i].iCommand == aCommand && iRecord->iItems[i].iEnabled == 0) return KItemDisabled;
    return 0;
}

// ---- the list ----------------------------------------------------------------------------------

CListGadget::CListGadget(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CListGadget";
}

void CListGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsListGadget*>(aParameters);
    if (iRecord) SetExtraButtons(iRecord->iButton2Text, iRecord->iButton3Text);
    Prepare();
}

void CListGadget::InitList() {
    iShownCount = 0;
    if (!iRecord) {
        SetFlags(KBrowseList);
        SetItemCount(0, 0);
        return;
    }
    TParamsListGadget& r = *iRecord;
    r.iResult = TParamsListGadget::EChosen;
    r.iChosenItem = -1;
    // Typing to search is offered only when iFreeSearch is nonzero and at least one extra button
    // has no text.
    const bool bothButtons = r.iButton2Text != -1 && r.iButton3Text != -1;
    uint32_t flags = bothButtons || r.iFreeSearch == 0 ? KBrowseList : KBrowseList | KBrowseInput;
    SetListCaption(r.iMessageText, r.iLabelText, -1);
    SetDoneButtonText(r.iDoneText);
    SetTitleColourScheme(0);
    // The clamped count is written back, because the later loops run up to r.iCount without
    // checking it again.
    r.iCount = std::clamp(r.iCount, 0, TParamsListGadget::KMaxItems);
    // Twelve items or fewer drop the keyboard flag, thirteen leave it as it was, and a nonzero
    // iKeyboard sets it for any count, so this order matters.
    if (r.iCount <= 12) flags &= ~KBrowseKeyboard;
    if (r.iKeyboard) flags |= KBrowseKeyboard;
    SetFlags(flags);
    SetItemCount(r.iCount, 0);
    SetSearchText("");
}

// aItem is an index into the record, not a shown row. The item's own text wins over its text id.
// Callers must have checked iRecord.
const char* CListGadget::ItemText(int32_t aItem) {
    const TListGadgetItem& item = iRecord->iItems[aItem];
    return item.iText[0] ? item.iText : GetText(item.iTextId);
}

// Rebuilds iShown, which maps each shown row to its index in the record. Selecting, drawing and
// reading text all go through this map.
int32_t CListGadget::OnTextChanged() {
    if (!iRecord) return 0;
    const TParamsListGadget& r = *iRecord;
    for (;;) {
        iShownCount = 0;
        Tbuf<420> search(iInputText);
        const char* text = search.PtrZ();
        // With ticks 0,1,0,1 in check mode, pass 0 takes items 1 and 3 and pass 1 takes 0 and 2,
        // so iShown is 1,3,0,2. Without check mode the single pass takes all items in order.
        if (!*text) {
            // In check mode the ticked items come first.
            for (int32_t pass = r.iCheckMode ? 0 : 1; pass < 2; ++pass)
                for (int32_t i = 0; i < r.iCount; ++i)
                    if (!r.iCheckMode || (r.iItems[i].iChecked != 0) == (pass == 0)) iShown[iShownCount++] = i;
        } else {
            // Items beginning with the text, then items holding it further on.
            for (int32_t i = 0; i < r.iCount; ++i)
                if (FindFolded(ItemText(i), text, 0) == 0) iShown[iShownCount++] = i;
            // The first test leaves out items already taken above, so none is listed twice. Typing
            // "car" over "Red car", "Car", "Blue" gives iShown 1,0.
            for (int32_t i = 0; i < r.iCount; ++i)
                if (FindFolded(ItemText(i), text, 0) != 0 && FindFolded(ItemText(i), text, 1) > 0)
                    iShown[iShownCount++] = i;
        }
        // Phone models keep the text and show an empty list. Elsewhere each round removes one
        // character, so the loop ends at a match or at empty text.
        if (iShownCount > 0 || !*text || IsPhoneModel()) break;
        // Nothing matches: say so and take the last letter back.
        FlashTextById(KTextNoMatches, KFlashNoMatches);
        iInputText.Delete(iInputText.Length() - 1, 1);
    }
    SetItemCount(iShownCount, 0);
    return 1;
}

// Shared by the ways out that choose nothing; iChosenItem keeps the -1 from InitList. A chosen
// item needs no result code, since InitList already set EChosen.
void CListGadget::Finish(int32_t aResult) {
    if (iRecord) iRecord->iResult = aResult;
    Close();
}

void CListGadget::OnCancel() { Finish(TParamsListGadget::EBack); }
void CListGadget::OnButton2() { Finish(TParamsListGadget::EButton2); }
void CListGadget::OnButton3() { Finish(TParamsListGadget::EButton3); }

void CListGadget::SelectItem(int32_t aShown) {
    if (!iRecord || aShown < 0 || aShown >= iShownCount) return;
    TListGadgetItem& item = iRecord->iItems[iShown[aShown]];
    // A tick goes straight into the record and the screen stays open, so leaving with OnCancel
    // doesn't undo it. iShown isn't rebuilt here, so the row keeps its place.
    if (iRecord->iCheckMode) {
        item.iChecked = item.iChecked ? 0 : 1;
        HighlightHotspot(KListArea);
        return;
    }
    // A disabled item ignores the selection and the list stays open.
    if (!item.iEnabled) return;
    iRecord->iChosenItem = iShown[aShown];
    Close();
}

const char* CListGadget::GetItemText(int32_t aShown) {
    return iRecord && aShown >= 0 && aShown < iShownCount ? ItemText(iShown[aShown]) : "";
}

void CListGadget::DrawEmptyList(const TRect& aRect) {
    Tptr text(iRecord && iRecord->iEmptyText >= 0 ? GetText(iRecord->iEmptyText) : "");
    DrawEmptyText(aRect, text);
}

void CListGadget::DrawItem(const TRect& aRect, int32_t aShown, int32_t aFontSize, int32_t aFocused) {
    if (!iRecord || !iCanvas || aShown < 0 || aShown >= iShownCount) return;
    const TListGadgetItem& item = iRecord->iItems[iShown[aShown]];
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // Both sides must reach 480: a 640 by 360 canvas still gets the 16 pixel icons.
    const int32_t large = w >= 480 && h >= 480;
    const int32_t box = large ? 32 : 16;
    int32_t left = aRect.left + (large ? 2 : 0);
    const int32_t middle = (aRect.top + aRect.bottom) / 2;
    if (iRecord->iCheckMode) {
        DrawCheckBox(aRect, left, item.iChecked);
        left += w > 176 ? 20 : 19;
    }
    const CSprite* icon = item.iSprite;
    // The item's own sprite comes first, and the image set is asked only when set and frame are
    // both given.
    if (!icon && item.iImageSet >= 0 && item.iImageFrame >= 0) icon = GetImage(item.iImageSet, item.iImageFrame);
    if (icon) iCanvas->DrawSpriteInRect(TRect(left, middle - box / 2, left + box, middle + box / 2), icon, -1, 0);
    TRect text = aRect;
    // Room for the icon is kept even when there is none, so the labels line up. On a 176 wide
    // canvas in check mode with aRect.left 0, the icon starts at 19 and the text at 19 + 16 + 8 -
    // 4 = 39.
    text.left = left + box + 8;
    if (w > 176) text.bottom += 2;
    else text.left -= 4;
    if (h <= 120) text.Move(0, 1);
    // Tested before focus, so a disabled row stays grey when focused; focus only changes its
    // second colour.
    if (!item.iEnabled) {
        SetTextStyle(KDisabledStyle, KDisabledStyle);
        SetTextColours(MakeColour(128, 128, 128), ListColour(aFocused ? 36 : 34));
    } else if (aFocused || iRecord->iAllFocused) SetTextColours(ListColour(37), ListColour(36));
    Tptr label(ItemText(iShown[aShown]));
    DrawItemText(text, label, aFontSize, 0, KTextMiddle);
}

// ---- the option list -------------------------------------------------------------------------

CRadioListGadget::CRadioListGadget(CGameEnvironment* aEnvironment) : CGenericOptionsGadget(aEnvironment) {
    iClassName = "CRadioListGadget";
}

void CRadioListGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsRadioListGadget*>(aParameters);
    SetTitleColourScheme(0);
    Reset();
    if (iRecord) {
        TParamsRadioListGadget& r = *iRecord;
        SetMessageTextId(r.iMessageText);
        SetTitle(r.iTitleText, r.iButton1Text, 0);
        SetExtraButtons(r.iButton2Text, -1);
        SetOptionsMessage(r.iOptionsMessageText);
        r.iCount = std::clamp(r.iCount, 0, TParamsRadioListGadget::KMaxOptions);
        int32_t selected = -1;
        for (int32_t i = 0; i < r.iCount; ++i) {
            AddOption(r.iOptions[i].iTextId);
            // A negative id preselects nothing, and of several options with the same id the last
            // one wins.
            if (r.iSelectedId >= 0 && r.iOptions[i].iId == r.iSelectedId) selected = i;
        }
        if (selected >= 0) SelectOption(selected);
        // Cleared once the preselection is taken, so closing without ApplyOption leaves -1 rather
        // than the caller's starting id.
        r.iSelectedId = -1;
    }
    Prepare();
}

void CRadioListGadget::ApplyOption(int32_t aIndex) {
    if (iRecord) {
        // Returns the option's id, not its index; an index out of range leaves iSelectedId at -1.
        if (aIndex >= 0 && aIndex < iRecord->iCount) iRecord->iSelectedId = iRecord->iOptions[aIndex].iId;
        iRecord->iConfirmedWithSecond = ConfirmedWithSecond();
    }
    Close();
}

// ---- the check list ----------------------------------------------------------------------------

CCheckboxGadget::CCheckboxGadget(CGameEnvironment* aEnvironment) : CGenericSliderGadget(aEnvironment) {
    iClassName = "CCheckboxGadget";
}

// Builds each check box as a slider row holding 0 for clear or 100 for ticked. Reset comes first,
// so row i matches iBoxes[i], which OnSliderButton relies on.
void CCheckboxGadget::Start(void* aParameters) {
    iRecord = static_cast<TParamsCheckboxGadget*>(aParameters);
    Reset(iRecord ? iRecord->iMessageText : -1);
    SetTitleColourScheme(0);
    if (iRecord) {
        TParamsCheckboxGadget& r = *iRecord;
        r.iCount = std::clamp(r.iCount, 0, TParamsCheckboxGadget::KMaxBoxes);
        for (int32_t i = 0; i < r.iCount; ++i) AddSlider(0, 100, 100, r.iBoxes[i].iLabelText, 0, nullptr);
        for (int32_t i = 0; i < r.iCount; ++i) SetValue(i, r.iBoxes[i].iChecked ? 100 : 0);
    }
    Prepare();
    SetTitle(-1, iRecord ? iRecord->iButton1Text : -1, 0);
}

void CCheckboxGadget::OnSliderButton(int32_t aHotspot) {
    // Only these two buttons confirm. Until then the changes live in the rows, and the record
    // keeps its old ticks.
    if (aHotspot != KButton1 && aHotspot != KButton2) return;
    if (iRecord) {
        iRecord->iConfirmed = 1;
        // Bounded by the rows as well as the count, so Row is never asked for a row that doesn't
        // exist.
        for (int32_t i = 0; i < iRecord->iCount && i < RowCount(); ++i)
            iRecord->iBoxes[i].iChecked = Row(i).iValue != 0 ? 1 : 0;
    }
    Close();
}

// ---- the camera types --------------------------------------------------------------------------

namespace {
// In display order: the type returned to the caller, the label's text id and the icon frame. The
// type isn't the row number, so rows can be moved as long as each entry stays together.
const struct {
    int32_t iType;
    int32_t iText;
    int32_t iFrame;
} KCameraTypes[CBrowseCameraReportType::KRows] = {
    {1, 2697, 0}, {0, 2698, 1}, {2, 2699, 2}, {5, 2704, 3}, {9, 2705, 0},
};
constexpr int32_t KCameraImageSet = 440;
constexpr int32_t KTextSelectCameraTypes = 2740;
constexpr int32_t KTextBack = 10;
constexpr int32_t KTextCancel = 8;
} // namespace

CBrowseCameraReportType::CBrowseCameraReportType(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseCameraReportType";
}

// The record is an array of at least two integers: the first is read to pick the button text, the
// second receives the chosen type or -1.
void CBrowseCameraReportType::Start(void* aParameters) {
    iRecord = static_cast<int32_t*>(aParameters);
    Prepare();
}

void CBrowseCameraReportType::InitList() {
    SetFlags(KBrowseList);
    SetTitleColourScheme(7);
    SetListCaption(KTextSelectCameraTypes, -1, -1);
    SetDoneButtonText(iRecord && iRecord[0] != 0 ? KTextBack : KTextCancel);
    SetItemCount(KRows, 0);
    SetSearchText("");
}

// This list can't be searched: typed text is thrown away and the rows stay fixed.
int32_t CBrowseCameraReportType::OnTextChanged() {
    iInputText.SetLength(0);
    return 0;
}

void CBrowseCameraReportType::OnCancel() {
    if (iRecord) iRecord[1] = -1;
    Close();
}

void CBrowseCameraReportType::SelectItem(int32_t aIndex) {
    // Row 3 returns type 5, for example; a row outside the table returns -1, the same as
    // cancelling.
    if (iRecord) iRecord[1] = aIndex >= 0 && aIndex < KRows ? KCameraTypes[aIndex].iType : -1;
    Close();
}

// The result points to the member buffer, so the next call with a valid index overwrites it. An
// index out of range returns whatever text was there before.
const char* CBrowseCameraReportType::GetItemText(int32_t aIndex) {
    if (aIndex >= 0 && aIndex < KRows) {
        std::strncpy(iItemText, GetText(KCameraTypes[aIndex].iText), sizeof iItemText - 1);
        // strncpy writes no terminator when the text fills the buffer, so the last byte is set
        // here.
        iItemText[sizeof iItemText - 1] = 0;
    }
    return iItemText;
}

void CBrowseCameraReportType::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t) {
    if (!iCanvas || aIndex < 0 || aIndex >= KRows) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // On a 240 by 320 canvas the box is 24: a row from 40 to 70 with left 0 has its middle at 55,
    // giving a square from 43 to 67 and text starting at 26.
    const int32_t box = w <= 176 ? 16 : (w < 480 || h < 480) ? 24 : 48;
    const int32_t middle = (aRect.top + aRect.bottom) / 2;
    const TRect square(aRect.left, middle - box / 2, aRect.left + box, middle + box / 2);
    TRect text = aRect;
    text.left = square.right + 2;
    Tptr label(GetItemText(aIndex));
    DrawItemText(text, label, aFontSize, 0, KTextMiddle);
    if (const CSprite* image = GetImage(KCameraImageSet, KCameraTypes[aIndex].iFrame))
        iCanvas->DrawSpriteInRect(square, image, -1, 0);
}

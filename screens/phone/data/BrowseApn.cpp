/*
 * Shows one level of the access-point database as a list and stores the outcome in the opener's
 * record. Start checks and keeps the record, InitList sets the caption, buttons and row count, and
 * GetItemText fetches row texts from the database when they are asked for. SelectItem, OnCancel
 * and OnButton2 write the outcome under the current level and then close, so the record is filled
 * in before the list is gone.
 */
#include "screens/phone/data/BrowseApn.h"

#include <cstring>

#include "graphics/canvas/Canvas.h"
#include "ui/generic/BrowserFlags.h"

namespace {

enum : int32_t { KListCancel = 8, KListBack = 10, KListMakers = 1578, KListCountries = 1579,
                 KListNetworks = 1580, KListOther = 1577 };
constexpr int32_t KListMarkedRow = 164, KListMarkedText = 165;
constexpr int32_t KListRowFont = 8;

} // namespace

CBrowseAPN::CBrowseAPN(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CBrowseAPN";
}

int32_t CBrowseAPN::Level() const {
    // An out-of-range level counts as 0, so the result can index the caption table, iSelected and
    // iRecordId, which have three entries.
    const int32_t level = iParams ? iParams->iLevel : 0;
    return level < 0 || level > 2 ? 0 : level;
}

void CBrowseAPN::Start(void* aParameters) {
    iParams = static_cast<TParamsBrowseAPN*>(aParameters);
    // Without a database the list closes at once and the record keeps the values the opener put in
    // it.
    if (!iParams || !iParams->iDatabase) {
        Close();
        return;
    }
    Prepare();
}

void CBrowseAPN::InitList() {
    if (!iParams || !iParams->iDatabase) return;
    SetFlags(KBrowseList);
    SetTitleColourScheme(7);
    static constexpr int32_t KCaptions[3] = {KListMakers, KListCountries, KListNetworks};
    SetListCaption(KCaptions[Level()], -1, -1);
    SetDoneButtonText(iParams->iBackAllowed ? KListBack : KListCancel);
    const int32_t rows = iParams->iDatabase->RecordCount();
    const int32_t suggested = iParams->iSuggestedRow;
    // A suggestion outside the rows becomes 0: -1, or 12 in a list of 10.
    SetItemCount(rows, suggested >= 0 && suggested < rows ? suggested : 0);
    SetExtraButtons(KListOther, -1);
    iInputText.SetLength(0);
}

int32_t CBrowseAPN::OnTextChanged() { return 0; }

const char* CBrowseAPN::GetItemText(int32_t aIndex) {
    // Emptied first, so a missing database gives an empty text instead of the previous row's. The
    // next call overwrites this buffer, so DrawItem copies it.
    iRow[0] = 0;
    if (iParams && iParams->iDatabase) iParams->iDatabase->RecordName(aIndex, iRow, int32_t(sizeof iRow));
    return iRow;
}

void CBrowseAPN::SelectItem(int32_t aIndex) {
    if (!iParams || !iParams->iDatabase || aIndex < 0 || aIndex >= iParams->iDatabase->RecordCount()) return;
    iParams->iSelected[Level()] = aIndex;
    iParams->iRecordId[Level()] = iParams->iDatabase->RecordId(aIndex);
    Close();
}

void CBrowseAPN::OnCancel() {
    if (iParams) {
        iParams->iSelected[Level()] = -1;
        iParams->iRecordId[Level()] = -1;
    }
    Close();
}

void CBrowseAPN::OnButton2() {
    if (iParams) {
        iParams->iSelected[Level()] = -2;
        iParams->iRecordId[Level()] = -1;
    }
    Close();
}

void CBrowseAPN::DrawItem(const TRect& aRect, int32_t aIndex, int32_t, int32_t aFocused) {
    if (iParams && aIndex == iParams->iSuggestedRow && !aFocused) {
        ResetTextStyle();
        if (iCanvas) iCanvas->FillRect(aRect, GetThemeColour(KListMarkedRow), 0);
        SetTextColours(GetThemeColour(KListMarkedRow), GetThemeColour(KListMarkedText));
    }
    TRect inner = aRect;
    inner.left += 2;
    inner.top += 2;
    Tbuf<128> text;
    text.CopyZ(GetItemText(aIndex));
    DrawItemText(inner, text, KListRowFont, 1, 0);
}

#include "reflection/focus/FocusList.h"

#include "foundation/active/Errors.h"

namespace reflection::focus {

namespace {

constexpr int32_t KUiLockMode = 1;
constexpr int32_t KPaletteSelected = 120;
constexpr int32_t KThemeHighlight = 36;
constexpr int32_t KThemeText = 35;
constexpr int32_t KThemeHighlightText = 37;
constexpr int32_t KArrowShape = 220;
constexpr int32_t KArrowImageSet = 496;
constexpr int32_t KArrowUpImage = 99;
constexpr int32_t KArrowDownImage = 19;
constexpr int32_t KInset = 5;
constexpr int32_t KMarkSize = 24;

} // namespace

CFocusIndexedControl::CFocusIndexedControl(uint8_t aIdentifier, bool aWithGraphic)
    : iIdentifier(aIdentifier), iWithGraphic(aWithGraphic) {}

void CFocusIndexedControl::Freeze() {
    iCaption.Freeze();
    iGraphic.Freeze();
}

int32_t CFocusIndexedControl::SetProperty(uint8_t aCode, const TFocusValue& aValue) {
    if (aCode == KFocusCaption) return iCaption.Set(aValue);
    if (aCode == KFocusGraphic && iWithGraphic) return iGraphic.Set(aValue);
    return KErrFocusProperty;
}

int32_t CFocusIndexedControl::ResetToDefaults() {
    iCaption.ResetToDefault();
    if (iWithGraphic) iGraphic.ResetToDefault();
    return KErrNone;
}

bool CFocusIndexedControl::Commit() {
    bool all = iCaption.Commit() != 0;
    if (iWithGraphic) all = (iGraphic.Commit() != 0) && all;
    return all;
}

CFocusControlIndexed::CFocusControlIndexed(uint8_t aIdentifier, uint8_t aOwner, IFocusRenderer* aRenderer, bool aList)
    : CFocusControlBase(aIdentifier, aOwner, aRenderer), iList(aList) {}

CFocusControlIndexed::~CFocusControlIndexed() {
    for (auto* n = iItems.First(); n; n = n->iNext) delete n->iValue;
    for (auto* n = iPending.First(); n; n = n->iNext) delete n->iValue;
}

int32_t CFocusControlIndexed::Construct() {
    iValue = new CFocusPropertyPublic(KFocusValueCode);
    if (AddPublic(iValue) != KErrNone) return KErrNoMemory;
    iEnabled = new CFocusPropertyPublic(KFocusEnabled);
    if (AddPublic(iEnabled) != KErrNone) return KErrNoMemory;
    iFocus = new CFocusPropertyPublic(KFocusFocus);
    if (AddPublic(iFocus) != KErrNone) return KErrNoMemory;
    for (uint8_t code : {144, 147})
        if (AddProtected(new CFocusPropertyProtected(code, iRenderer)) != KErrNone) return KErrNoMemory;
    return KErrNone;
}

int32_t CFocusControlIndexed::SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) {
    switch (aCode) {
        case KFocusEnabled: case KFocusValueCode: case KFocusFocus: case KFocusTextClass: case KFocusTextColor:
            return CFocusControlBase::SetOwnProperty(aCode, aValue);
        default: return KErrFocusProperty;
    }
}

bool CFocusControlIndexed::IsEnabled() { return iEnabled->Current() != 0; }
void CFocusControlIndexed::Disable() { iEnabled->ResetToBuiltIn(0); }

uint8_t CFocusControlIndexed::ItemAt(int32_t aIndex) const {
    return const_cast<TItems&>(iItems).NodeAt(aIndex)->iKey;
}

CFocusIndexedControl* CFocusControlIndexed::Item(uint8_t aItem) {
    CFocusIndexedControl** item = iItems.Find(aItem);
    return item ? *item : nullptr;
}

int32_t CFocusControlIndexed::IndexOf(uint8_t aItem) const {
    int32_t index = 0;
    for (const auto* n = iItems.First(); n; n = n->iNext, ++index)
        if (n->iKey == aItem) return index;
    return -1;
}

int32_t CFocusControlIndexed::SelectedValue() const { return iValue->Current(); }
bool CFocusControlIndexed::HasSelectedValue() const { return iValue->HasValue(); }
int32_t CFocusControlIndexed::FocusedItem() const { return iFocus->Current(); }

bool CFocusControlIndexed::HasFocusedItem() const {
    return iFocus->HasValue() && iFocus->Current() >= 0 && iFocus->Current() <= 255 && IndexOf(uint8_t(iFocus->Current())) >= 0;
}

int32_t CFocusControlIndexed::SetItemProperty(uint8_t aItem, uint8_t aCode, const TFocusValue& aValue) {
    CFocusIndexedControl** found = iItems.Find(aItem);
    if (!found) found = iPending.Find(aItem);
    if (found) {
        const int32_t result = (*found)->SetProperty(aCode, aValue);
        if (result == KErrNone) (*found)->iDeleted = false;
        return result;
    }
    CFocusIndexedControl* item = new CFocusIndexedControl(aItem, iList);
    if (!item) return KErrFocusItem;
    const int32_t result = item->SetProperty(aCode, aValue);
    if (result != KErrNone) {
        delete item;
        return result;
    }
    if (iPending.Set(aItem, item) != KErrNone) {
        delete item;
        return KErrFocusItem;
    }
    return KErrNone;
}

int32_t CFocusControlIndexed::DeleteItem(uint8_t aItem) {
    bool found = false;
    if (CFocusIndexedControl** item = iItems.Find(aItem)) {
        (*item)->iDeleted = true;
        found = true;
    }
    if (CFocusIndexedControl** item = iPending.Find(aItem)) {
        (*item)->iDeleted = true;
        found = true;
    }
    return found ? KErrNone : KErrFocusItem;
}

bool CFocusControlIndexed::ItemExists(int32_t aItem) {
    if (aItem < 0 || aItem > 255) return false;
    CFocusIndexedControl** item = iItems.Find(uint8_t(aItem));
    if (item && !(*item)->iDeleted) return true;
    item = iPending.Find(uint8_t(aItem));
    return item && !(*item)->iDeleted;
}

int32_t CFocusControlIndexed::Validate() {
    if (const int32_t result = CFocusControlBase::Validate(); result != KErrNone) return result;
    if (iValue->IsPending() && iValue->Effective() != iValue->Current() && !ItemExists(iValue->Effective()))
        return KErrFocusItem;
    if (iFocus->IsPending() && iFocus->Effective() != iFocus->Current() && !ItemExists(iFocus->Effective()))
        return KErrFocusItem;
    return KErrNone;
}

int32_t CFocusControlIndexed::Commit() {
    int32_t changed = CFocusControlBase::Commit();
    const bool explicitValue = iVisible;
    if (iPending.Count() > 0) {
        const int32_t moved = iPending.Count();
        bool allNew = true;
        uint8_t first = iPending.First()->iKey;
        while (auto* n = iPending.First()) {
            const uint8_t key = n->iKey;
            CFocusIndexedControl* item = n->iValue;
            n->iValue = nullptr;
            iPending.RemoveAt(0);
            if (CFocusIndexedControl** old = iItems.Find(key)) {
                delete *old;
                *old = item;
                allNew = false;
            } else if (iItems.Set(key, item) != KErrNone) {
                delete item;
            }
        }
        if (allNew && iItems.Count() == moved) iFocus->Track(first);
        changed = 1;
    }
    bool focusedRemoved = false;
    for (int32_t i = 0; i < iItems.Count();) {
        auto* n = iItems.NodeAt(i);
        if (n->iValue->iDeleted) {
            if (iFocus->HasValue() && iFocus->Current() == n->iKey) focusedRemoved = true;
            delete n->iValue;
            iItems.RemoveAt(i);
            changed = 1;
        } else {
            n->iValue->Commit();
            ++i;
        }
    }
    if (focusedRemoved && iItems.Count() > 0) {
        iFocus->Track(ItemAt(0));
        if (iHasFocus) Raise(KFocusEventFocus, TFocusValue::Of(EFocusUint8, ItemAt(0)));
    }
    if (changed && iFocus->HasValue()) ScrollToFocusedItem();
    iVisible = explicitValue || iItems.Count() > 0;
    return changed;
}

int32_t CFocusControlIndexed::ResetToDefaults() {
    for (auto* n = iItems.First(); n; n = n->iNext) {
        n->iValue->ResetToDefaults();
        n->iValue->iDeleted = true;
    }
    for (auto* n = iPending.First(); n; n = n->iNext) delete n->iValue;
    iPending.Reset();
    return KErrNone;
}

void CFocusControlIndexed::SetFocusedItem(uint8_t aItem) {
    if (iFocus->HasValue() && iFocus->Current() == aItem) return;
    iFocus->Track(aItem);
    ScrollToFocusedItem();
}

void CFocusControlIndexed::ScrollToFocusedItem() {
    const int32_t rows = RowsPerPage();
    if (rows == 0) return;
    const int32_t index = IndexOf(uint8_t(iFocus->Current()));
    if (index >= 0) iFirstPage = int16_t(index / rows);
}

int32_t CFocusControlIndexed::RowsPerPage() const { return Rect().Height() / KRowHeight; }

bool CFocusControlIndexed::HasScrollArrows() const { return iItems.Count() > RowsPerPage(); }

TFocusRect CFocusControlIndexed::RowRect(int32_t aRow) const {
    const TFocusRect rect = Rect();
    const int32_t rows = RowsPerPage();
    const int32_t height = rows ? rect.Height() / rows : 0;
    const int32_t right = HasScrollArrows() ? rect.iRight - KArrowColumn : rect.iRight;
    return {rect.iLeft, rect.iTop + aRow * height, right, rect.iTop + (aRow + 1) * height};
}

TFocusRect CFocusControlIndexed::UpArrowBox() const {
    const TFocusRect rect = Rect();
    const int32_t middle = rect.iTop + rect.Height() / 2;
    return {rect.iRight - KArrowColumn + 2, rect.iTop + 1, rect.iRight - 2, middle - 1};
}

TFocusRect CFocusControlIndexed::DownArrowBox() const {
    const TFocusRect rect = Rect();
    const int32_t middle = rect.iTop + rect.Height() / 2;
    return {rect.iRight - KArrowColumn + 2, middle + 1, rect.iRight - 2, rect.iBottom - 1};
}

bool CFocusControlIndexed::MoreAfterPage() const { return (iFirstPage + 1) * RowsPerPage() < iItems.Count(); }

int32_t CFocusControlIndexed::ItemAtPoint(TFocusPoint aPoint) {
    const int32_t rows = RowsPerPage();
    if (rows == 0) return -1;
    for (int32_t row = 0; row < rows; ++row) {
        if (!RowRect(row).Contains(aPoint.iX, aPoint.iY)) continue;
        const int32_t index = row + rows * iFirstPage;
        return index < iItems.Count() ? ItemAt(index) : -1;
    }
    return -1;
}

void CFocusControlIndexed::FocusItemAndReport(uint8_t aItem) {
    SetFocusedItem(aItem);
    if (HasFocusedItem()) Raise(KFocusEventFocus, TFocusValue::Of(EFocusUint8, uint8_t(iFocus->Current())));
}

void CFocusControlIndexed::SelectItem(uint8_t aItem) {
    if (iValue->Set(TFocusValue::Of(EFocusInt16, aItem)) != KErrNone) return;
    iValue->Commit();
    Raise(KFocusEventValue, TFocusValue::Of(EFocusInt16, aItem));
}

int32_t CFocusControlIndexed::HandleKey(int32_t aCode) {
    if (!IsEnabled()) return 0;
    if (iRenderer->UiLockMode() == KUiLockMode) {
        if (aCode == KFocusKeyLeft) aCode = KFocusKeyUp;
        else if (aCode == KFocusKeyRight) aCode = KFocusKeyDown;
    }
    if (aCode == KFocusKeySelect || aCode == KFocusKeyUp || aCode == KFocusKeyDown) iFocusShown = true;
    const int32_t count = iItems.Count();
    const bool focused = HasFocusedItem();
    switch (aCode) {
        case KFocusKeySelect:
            if (focused && (!iValue->HasValue() || iValue->Current() != iFocus->Current())) SelectItem(uint8_t(iFocus->Current()));
            return 1;
        case KFocusKeyUp: {
            if (count == 0) return 0;
            const int32_t index = focused ? IndexOf(uint8_t(iFocus->Current())) : count;
            if (index == 0) return 0;
            FocusItemAndReport(ItemAt(index - 1));
            return 1;
        }
        case KFocusKeyDown: {
            if (count == 0) return 0;
            const int32_t index = focused ? IndexOf(uint8_t(iFocus->Current())) : -1;
            if (index == count - 1) return 0;
            FocusItemAndReport(ItemAt(index + 1));
            return 1;
        }
        default: return 0;
    }
}

void CFocusControlIndexed::UpdateArrows(TFocusPoint aPoint) {
    if (!HasScrollArrows()) {
        iUpPressed = iDownPressed = false;
        return;
    }
    iUpPressed = UpArrowBox().Contains(aPoint.iX, aPoint.iY) && iFirstPage > 0;
    iDownPressed = DownArrowBox().Contains(aPoint.iX, aPoint.iY) && MoreAfterPage();
}

void CFocusControlIndexed::PointerDown(TFocusPoint aPoint) {
    if (!IsEnabled()) return;
    UpdateArrows(aPoint);
    const int32_t item = ItemAtPoint(aPoint);
    if (item < 0) return;
    if (HasFocusedItem() && iFocus->Current() == item && iHasFocus) return;
    iPointerPressed = true;
    FocusItemAndReport(uint8_t(item));
}

void CFocusControlIndexed::PointerMove(TFocusPoint aPoint) {
    if (!IsEnabled()) return;
    UpdateArrows(aPoint);
    const int32_t item = ItemAtPoint(aPoint);
    if (item < 0) return;
    if (HasFocusedItem() && iFocus->Current() == item) return;
    iPointerPressed = true;
    FocusItemAndReport(uint8_t(item));
}

void CFocusControlIndexed::PointerUp(TFocusPoint aPoint) {
    if (!IsEnabled()) return;
    iUpPressed = iDownPressed = false;
    if (HasScrollArrows()) {
        if (UpArrowBox().Contains(aPoint.iX, aPoint.iY)) {
            if (iFirstPage > 0) --iFirstPage;
            return;
        }
        if (DownArrowBox().Contains(aPoint.iX, aPoint.iY)) {
            if (MoreAfterPage()) ++iFirstPage;
            return;
        }
    }
    const int32_t item = ItemAtPoint(aPoint);
    if (item >= 0 && (!iValue->HasValue() || iValue->Current() != item)) SelectItem(uint8_t(item));
    iPointerPressed = iFocusShown = false;
}

int32_t CFocusControlIndexed::KillFocus(bool aForced) {
    iUpPressed = iDownPressed = iPointerPressed = iFocusShown = false;
    return CFocusControlBase::KillFocus(aForced);
}

void CFocusControlIndexed::Draw() {
    if (!IsDrawn()) return;
    const int32_t rows = RowsPerPage();
    if (rows == 0) return;
    if (HasScrollArrows()) {
        const TFocusRect up = UpArrowBox(), down = DownArrowBox();
        iRenderer->ButtonFrame(up, KArrowShape, iUpPressed ? 1 : 0, 0);
        iRenderer->DrawImage(KArrowImageSet << 16 | KArrowUpImage, up, 1, 1, true, false);
        iRenderer->ButtonFrame(down, KArrowShape, iDownPressed ? 1 : 0, 0);
        iRenderer->DrawImage(KArrowImageSet << 16 | KArrowDownImage, down, 1, 1, true, false);
    }
    CFocusPropertyProtected* textColour = FindProtected(KFocusTextColor);
    const int32_t font = FindProtected(KFocusTextClass)->Value();
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t index = row + rows * iFirstPage;
        if (index >= iItems.Count()) break;
        const uint8_t id = ItemAt(index);
        CFocusIndexedControl& item = *Item(id);
        TFocusRect rect = RowRect(row);
        const bool highlighted = iHasFocus && HasFocusedItem() && iFocus->Current() == id && (iFocusShown || iPointerPressed);
        if (iList && iValue->HasValue() && iValue->Current() == id) iRenderer->FillRectangle(rect, KPaletteSelected, 0, 0);
        if (highlighted) iRenderer->FillRectangle(rect, iRenderer->ThemeColour(KThemeHighlight), 0, 0);
        int32_t colour;
        if (highlighted) colour = iRenderer->ThemeColour(textColour->IsSet() ? KThemeText : KThemeHighlightText);
        else colour = textColour->IsSet() ? textColour->Value() : iRenderer->ThemeColour(KThemeText);
        if (!iList) {
            const int32_t top = rect.iTop + (rect.Height() - KMarkSize) / 2;
            iRenderer->RadioMark({rect.iLeft, top, rect.iLeft + KMarkSize, top + KMarkSize},
                                 iValue->HasValue() && iValue->Current() == id);
            rect.iLeft += KMarkSize;
            if (item.Caption().HasValue())
                iRenderer->DrawText(item.Caption().TextZ(), {rect.iLeft + KInset, rect.iTop, rect.iRight - KInset, rect.iBottom},
                                    font, colour, true, 1, 0, false, true);
            continue;
        }
        const bool hasGraphic = item.Graphic()->HasValue(), hasCaption = item.Caption().HasValue();
        const TFocusRect inner{rect.iLeft + KInset, rect.iTop, rect.iRight - KInset, rect.iBottom};
        if (hasGraphic && hasCaption) {
            iRenderer->DrawImage(item.Graphic()->Current(), {inner.iLeft, inner.iTop, inner.iLeft + KRowHeight, inner.iBottom}, 1, 1,
                                 IsEnabled(), false);
            iRenderer->DrawText(item.Caption().TextZ(), {inner.iLeft + KRowHeight, inner.iTop, inner.iRight, inner.iBottom}, font,
                                colour, true, 1, 0, false, true);
        } else if (hasGraphic) {
            iRenderer->DrawImage(item.Graphic()->Current(), inner, 1, 1, IsEnabled(), false);
        } else if (hasCaption) {
            iRenderer->DrawText(item.Caption().TextZ(), inner, font, colour, true, 1, 0, false, true);
        }
    }
}

CFocusControlBase* NewFocusControl(uint8_t aType, uint8_t aIdentifier, uint8_t aOwner, IFocusRenderer* aRenderer) {
    CFocusControlBase* control = nullptr;
    switch (aType) {
        case KFocusContainer: control = new CFocusControlContainer(aIdentifier, aOwner, aRenderer); break;
        case KFocusLabel: control = new CFocusControlLabel(aIdentifier, aOwner, aRenderer); break;
        case KFocusGraphicControl: control = new CFocusControlGraphic(aIdentifier, aOwner, aRenderer); break;
        case KFocusButton: control = new CFocusControlButton(aIdentifier, aOwner, aRenderer); break;
        case KFocusSlider: control = new CFocusControlSlider(aIdentifier, aOwner, aRenderer); break;
        case KFocusProgressBar: control = new CFocusControlProgressBar(aIdentifier, aOwner, aRenderer); break;
        case KFocusCheckBox: control = new CFocusControlCheckBox(aIdentifier, aOwner, aRenderer); break;
        case KFocusInput: control = new CFocusControlInput(aIdentifier, aOwner, aRenderer); break;
        case KFocusNextButton: control = new CFocusControlNextButton(aIdentifier, aOwner, aRenderer); break;
        case KFocusGauge: control = new CFocusControlGauge(aIdentifier, aOwner, aRenderer); break;
        case KFocusRadioGroup: control = new CFocusControlIndexed(aIdentifier, aOwner, aRenderer, false); break;
        case KFocusList: control = new CFocusControlIndexed(aIdentifier, aOwner, aRenderer, true); break;
        case KFocusFlashMessage: control = new CFocusControlFlashMessage(aIdentifier, aOwner, aRenderer); break;
        default: return nullptr;
    }
    if (control && control->Construct() != KErrNone) {
        delete control;
        return nullptr;
    }
    return control;
}

} // namespace reflection::focus

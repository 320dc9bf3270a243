// The Focus controls that hold items: the list (items with a caption and a
// graphic) and the radio group (items with a caption). The client makes,
// changes and deletes items at run time; a commit makes the changes visible.
#pragma once
#include <cstdint>

#include "foundation/containers/SimpleMap.h"
#include "reflection/focus/FocusControls.h"

namespace reflection::focus {

// One item of a list or radio group.
class CFocusIndexedControl : public CBase {
public:
    CFocusIndexedControl(uint8_t aIdentifier, bool aWithGraphic);
    uint8_t Identifier() const { return iIdentifier; }
    void Freeze();
    int32_t SetProperty(uint8_t aCode, const TFocusValue& aValue);
    int32_t ResetToDefaults();
    // True only when every property had a pending change.
    bool Commit();
    CFocusPropertyPublic& Caption() { return iCaption; }
    CFocusPropertyPublic* Graphic() { return iWithGraphic ? &iGraphic : nullptr; }

    bool iDeleted = false;

private:
    uint8_t iIdentifier;
    bool iWithGraphic;
    CFocusPropertyPublic iCaption{KFocusCaption};
    CFocusPropertyPublic iGraphic{KFocusGraphic};
};

class CFocusControlIndexed : public CFocusControlBase {
public:
    static constexpr int32_t KRowHeight = 30;
    static constexpr int32_t KArrowColumn = 42;

    CFocusControlIndexed(uint8_t aIdentifier, uint8_t aOwner, IFocusRenderer* aRenderer, bool aList);
    ~CFocusControlIndexed() override;
    int32_t Construct() override;

    bool IsEnabled() override;
    bool IsFocusable() override { return true; }
    void Draw() override;
    int32_t HandleKey(int32_t aCode) override;
    int32_t SetItemProperty(uint8_t aItem, uint8_t aCode, const TFocusValue& aValue) override;
    int32_t Validate() override;
    int32_t Commit() override;
    int32_t DeleteItem(uint8_t aItem) override;
    int32_t ResetToDefaults() override;
    void Disable() override;
    void PointerDown(TFocusPoint aPoint) override;
    void PointerMove(TFocusPoint aPoint) override;
    void PointerUp(TFocusPoint aPoint) override;
    int32_t KillFocus(bool aForced) override;
    int32_t ControlType() const override { return iList ? KFocusList : KFocusRadioGroup; }

    // Operation 25 of the lists: the identifier of the shown item at the
    // point, -1 when none.
    int32_t ItemAtPoint(TFocusPoint aPoint);
    void SetFocusedItem(uint8_t aItem);
    void ScrollToFocusedItem();

    int32_t RowsPerPage() const;
    bool HasScrollArrows() const;
    int32_t FirstPageShown() const { return iFirstPage; }
    // The committed items' identifiers in their order.
    int32_t ItemCount() const { return iItems.Count(); }
    uint8_t ItemAt(int32_t aIndex) const;
    CFocusIndexedControl* Item(uint8_t aItem);
    int32_t SelectedValue() const;
    bool HasSelectedValue() const;
    int32_t FocusedItem() const;
    bool HasFocusedItem() const;
    // The row rectangle of row aRow of the page.
    TFocusRect RowRect(int32_t aRow) const;

protected:
    int32_t SetOwnProperty(uint8_t aCode, const TFocusValue& aValue) override;

private:
    using TItems = CSimpleMapOrdered<uint8_t, CFocusIndexedControl*>;
    int32_t IndexOf(uint8_t aItem) const;
    bool ItemExists(int32_t aItem);
    void FocusItemAndReport(uint8_t aItem);
    void UpdateArrows(TFocusPoint aPoint);
    TFocusRect UpArrowBox() const;
    TFocusRect DownArrowBox() const;
    bool MoreAfterPage() const;
    void SelectItem(uint8_t aItem);

    bool iList;
    TItems iItems;
    TItems iPending;
    bool iPointerPressed = false;
    int16_t iFirstPage = 0;
    bool iUpPressed = false, iDownPressed = false;
    CFocusPropertyPublic* iValue = nullptr;
    CFocusPropertyPublic* iEnabled = nullptr;
    CFocusPropertyPublic* iFocus = nullptr;
};

} // namespace reflection::focus

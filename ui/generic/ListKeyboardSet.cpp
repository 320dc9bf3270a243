// The list browser with the multi-keyboard feature: the browser owns a
// keyboard set and hands the set's current keyboard its layout, drawing,
// touches, keys and frame ticks. The keyboards see the browser through a
// small link object (its hook names would clash with the browser's own).
#include <algorithm>
#include <new>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/generic/ListBrowser.h"
#include "ui/keyboards/Keyboard.h"
#include "ui/keyboards/KeyboardSet.h"

// Forwards a keyboard's questions and commands straight to the browser, so both work on one text,
// one set of flags and one selection state. The link and the keyboard set are created on first
// use, the set only with the multi-keyboard feature enabled; without a set the browser methods
// below do nothing extra. Rebuilding the set comes before laying out its keyboard, and that layout
// shrinks the body and records its success for the input field's layout. The link holds a
// reference, so it must not outlive the browser.
class TBrowserKeyboardLink : public MKeyboardScreen {
public:
    explicit TBrowserKeyboardLink(CGenericBrowserGadget& aBrowser) : iBrowser(aBrowser) {}
    virtual ~TBrowserKeyboardLink() = default;

    CAnyGadget& KeyboardGadget() override { return iBrowser; }
    Tdes& InputText() override { return iBrowser.iInputText; }
    int32_t MaxInputLength() override { return iBrowser.iMaxTextLength; }
    // The cast keeps a separator above 127 from turning negative where char is signed.
    int32_t DecimalSeparator() override { return uint8_t(iBrowser.iDecimalSeparator); }
    // The selected text is replaced by the first key typed.
    int32_t IsTextFresh() override { return iBrowser.iTextSelected; }
    void SetTextFresh(int32_t aFresh) override { iBrowser.iTextSelected = aFresh; }
    int32_t BrowserFlags() override { return int32_t(iBrowser.iFlags); }
    void SetBrowserFlags(int32_t aFlags) override { iBrowser.iFlags = uint32_t(aFlags); }
    int32_t BrowserFlags2() override { return int32_t(iBrowser.iFlags2); }
    int32_t FirstShownRow() override { return iBrowser.iFirstShown; }
    int32_t ItemCount() override { return iBrowser.iItemCount; }
    int32_t IsBusy() override { return iBrowser.iBusy; }
    int32_t CancelTextId() override { return iBrowser.iCancelKeyText; }
    int32_t DoneTextId() override { return iBrowser.iDoneButtonText; }
    int32_t ModeKeyTextId() override { return iBrowser.iModeKeyText; }
    void OnTextChanged() override { iBrowser.OnTextChanged(); }
    void OnCancel() override { iBrowser.OnCancel(); }
    void SelectItem(int32_t aIndex) override { iBrowser.SelectItem(aIndex); }
    void OnDone() override { iBrowser.OnDone(); }
    CKeyboard* GetScreenKeyboard() override { return iBrowser.GetScreenKeyboard(); }
    TKeyboardSet* KeyboardSet() override { return iBrowser.GetKeyboardSet(); }
    // A page size fixed by the browser wins over the count the keyboard reports.
    void SetRowsPerPage(int32_t aRows) override {
        if (!iBrowser.iFixedPageSize) iBrowser.iPageSize = aRows;
    }
    int32_t RowFontHeight() override {
        const CSpriteFont* font = iBrowser.GetFont(iBrowser.iRowFont);
        return font ? font->Height() : 0;
    }
    TKeyboardMapInfo KeyboardMap() override { return EnvironmentKeyboardMap(iBrowser.iEnvironment); }
    // Both coordinates are written even when the result is zero, so the caller has to check the
    // result before using them.
    int32_t KeyboardPosition(int32_t& aLongitude, int32_t& aLatitude) override {
        TPoint position;
        const int32_t valid = iBrowser.GetDisplayPosition(position);
        aLongitude = position.x;
        aLatitude = position.y;
        return valid;
    }

private:
    CGenericBrowserGadget& iBrowser;
};

MKeyboardScreen& CGenericBrowserGadget::KeyboardLink() {
    // Plain new is used because the result is returned as a reference and can't be null.
    if (!iKeyboardLink) iKeyboardLink = new TBrowserKeyboardLink(*this);
    return *iKeyboardLink;
}

TKeyboardSet* CGenericBrowserGadget::GetKeyboardSet() {
    // If the allocation fails the pointer stays null, and the next call tries again.
    if (!iKeyboardSet && iEnvironment && iEnvironment->Features().IsEnabled(KFeatureMultiKeyboards))
        iKeyboardSet = new (std::nothrow) TKeyboardSet;
    return iKeyboardSet;
}

CKeyboard* CGenericBrowserGadget::SetKeyboard() {
    // A hidden keyboard counts as none, even when the set exists.
    if (!IsShown(KBrowseKeyboard)) return nullptr;
    TKeyboardSet* set = GetKeyboardSet();
    return set ? set->Current() : nullptr;
}

void CGenericBrowserGadget::PrepareKeyboardSet() {
    TKeyboardSet* set = GetKeyboardSet();
    if (!set) return;
    set->Rebuild(KeyboardLink());
    // The shift is set after Rebuild, on the keyboard that is in the current slot by then.
    if (CKeyboard* keyboard = set->CurrentSlotKeyboard()) keyboard->SetShift((iFlags & KBrowseShiftOn) ? 1 : 0);
}

void CGenericBrowserGadget::SelectSetKeyboard() {
    if (TKeyboardSet* set = GetKeyboardSet()) set->SelectForScreen(KeyboardLink());
}

void CGenericBrowserGadget::LayoutSetKeyboard(TRect& aBody) {
    // Cleared first, so that an early return leaves it at 0 and LayoutInputField reserves room for
    // the built-in keyboard instead.
    iKeyboardSetLaidOut = 0;
    CKeyboard* keyboard = SetKeyboard();
    if (!keyboard) return;
    // Over a list the field's band is left out of what the keyboard sees, so
    // the rows it counts for the page are the list's.
    TRect rest = aBody;
    // The minimum keeps the rectangle from turning over: a body 15 high with a field of 20 leaves
    // a height of 0, not -5.
    if (iInputFieldShown && IsShown(KBrowseList)) rest.top = std::min(rest.top + InputFieldHeight(), rest.bottom);
    iKeyboardSetLaidOut = keyboard->Layout(KeyboardLink(), rest, -1, -1, -1) != 0 ? 1 : 0;
    if (!iKeyboardSetLaidOut) return;
    // Only the bottom is taken over; the top stays, because LayoutInputField still has to cut the
    // field's band from it.
    aBody.bottom = std::max(rest.bottom, aBody.top);
    iKeyCount = 0;  // no keys of the built-in keyboard
}

void CGenericBrowserGadget::ReleaseKeyboardSet() {
    // Tests the member rather than calling GetKeyboardSet, so that releasing never creates a set.
    if (iKeyboardSet) iKeyboardSet->ReleaseScreenKeyboard(KeyboardLink());
}

void CGenericBrowserGadget::DeleteKeyboardSet() {
    // The set goes first, while the link it was handed still exists. Both pointers are cleared, so
    // a second call does no harm and later use creates them anew.
    delete iKeyboardSet;
    iKeyboardSet = nullptr;
    delete iKeyboardLink;
    iKeyboardLink = nullptr;
}

void CGenericBrowserGadget::ReattachKeyboard() {
    if (TKeyboardSet* set = GetKeyboardSet()) set->Rebuild(KeyboardLink());
    Layout();
}

void CGenericBrowserGadget::DescribeKeyboardForScript(CInfoForScript& aWriter) {
    // Reads the member directly, so describing the screen creates no set; a hidden keyboard is
    // described too.
    CKeyboard* keyboard = iKeyboardSet ? iKeyboardSet->Current() : nullptr;
    if (!keyboard) return;
    if (const char* name = KeyboardNameForScript(keyboard->Alphabet(), keyboard->Mode()))
        aWriter.WriteString("KeyboardName", name);
}

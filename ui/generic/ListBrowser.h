// CGenericBrowserGadget: the screen every list is built on. A titled screen
// with a paged list of rows, scroll buttons, an optional country button and
// an optional input field with a built-in on-screen keyboard. A subclass
// supplies the items through the hooks below (InitList, GetItemText,
// SelectItem, OnTextChanged, OnCancel ...) and calls Prepare at the end of
// its Start; the browser owns paging, focus, drawing, pointer and keys.
//
// Typing into the input field (text rules, editing keys, case, decimal and
// coordinate entry, multi-tap, letter combining) is in ListSearch.cpp, the
// built-in keyboard (key strings, geometry, key merging, drawing) in
// ListKeyboard.cpp. The keyboard-set objects of the multi-keyboard feature
// are not part of this screen: with that feature off (the only build so
// far) the browser draws its own keyboard.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "ui/generic/BrowserFlags.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/TitledGadget.h"

class CKeyboard;
class CSpriteFont;

inline int32_t RectWidth(const TRect& aRect) { return aRect.right - aRect.left; }
inline int32_t RectHeight(const TRect& aRect) { return aRect.bottom - aRect.top; }

class CGenericBrowserGadget : public CTitledGadget, public MReattachKeyboard {
public:
    enum : int32_t {
        KKeyboardArea = 10,
        KListArea = 11,
        KCountry = 12,
        KScrollUp = 13,
        KScrollDown = 14,
        KInputFrame = 15,
        KInputText = 16,
        KFlagButtonHotspot = 17,
        KFirstKey = 18,
        KMaxKeys = 60,
        KFirstRow = 78,
        KMaxRows = 28,
        KHotspotTotal = 106,
    };
    // Keyboard modes.
    enum : int32_t { EModeLetters = 0, EModeDigits = 1, EModeSymbols = 2, EModeAccented = 3 };
    static constexpr int32_t KDefaultMaxLength = 63;
    static constexpr int32_t KDefaultCompactRows = 6;
    static constexpr int32_t KTextNoMatches = 80;

    explicit CGenericBrowserGadget(CGameEnvironment* aEnvironment);
    ~CGenericBrowserGadget() override;

    // ---- overridden base slots
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    int32_t HandleKey(int32_t) override { return 0; }  // every key reaches HandleCommand
    int32_t HandleCommand(int32_t aCode) override;
    void PointerDown(const TPoint& aPoint) override;
    void PointerMove(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    int32_t OnHotspotCommand(int32_t aIndex, int32_t aCommand) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;
    // MReattachKeyboard: the keyboard-set objects are absent, so a layout.
    void ReattachKeyboard() override { Layout(); }

    // ---- slots added by the browser, in order
    virtual int32_t TakeFinderResults() { return 0; }
    virtual int32_t OnTextChanged() = 0;
    virtual void InitList() = 0;
    virtual void OnCancel() = 0;
    virtual void SelectItem(int32_t aIndex) = 0;
    virtual void ReservedListHook(int32_t) {}
    virtual void OnDone() {}
    virtual const char* GetItemText(int32_t aIndex);
    virtual void OnButton2();
    virtual void OnButton3();
    virtual void OnFlagButton() {}
    virtual int32_t GroupedButtons() { return 0; }
    virtual void OnScrolledBack(int32_t* /*aFirstShown*/) {}
    virtual void OnScrolledForward(int32_t* /*aFirstShown*/) {}
    virtual void PageUp();
    virtual void PageDown();
    virtual void LineUp();
    virtual void LineDown();
    virtual void DrawEmptyList(const TRect& aRect);
    virtual void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused);
    virtual void DrawRowBackground(const TRect& aRect, int32_t aFocused);
    virtual void DrawListBody();
    virtual CKeyboard* GetScreenKeyboard() { return nullptr; }
    // The position coordinate entry starts from, in 1/100,000 degree (x
    // longitude, y latitude): 1 with a valid fix, else 0 and the last known
    // position (0, 0 when there is none). The environment's latest fix.
    virtual int32_t GetDisplayPosition(TPoint& aOut);

    // ---- the list
    void SetItemCount(int32_t aCount, int32_t aFirst);
    void ShowItemPage(int32_t aIndex);
    void SetBusy(int32_t aOn);
    void SetListCaption(int32_t aHeading, int32_t aLabel, int32_t aHint);
    void SetListCaptionText(int32_t aHeading, int32_t aLabel, const char* aHint);
    void SetDoneButtonText(int32_t aText);
    void SetFlagButtonText(int32_t aText) { iFlagButtonText = aText; }
    void SetLiteralTitle(const char* aText);
    void SetLiteralPlaceTitle(const char* aText);
    void ShowKeyboard();
    void DrawItemText(const TRect& aRect, const Tdes& aText, int32_t aFontSize, int32_t aFit, int32_t aStyle);
    void DrawEmptyText(const TRect& aRect, const Tdes& aText);
    // A 16 x 16 check box from aLeft, centred in the row; ticked or empty.
    static constexpr int32_t KCheckBoxSize = 16;
    void DrawCheckBox(const TRect& aRow, int32_t aLeft, int32_t aTicked);

    // ---- typing (ListSearch.cpp)
    int32_t SetSearchText(const char* aText);
    int32_t MultiTapKey(int32_t& aKey);
    static int32_t CountSmsSeptets(const char* aText);
    void DrawInputField(int32_t aFillStyle);

    // ---- the built-in keyboard (ListKeyboard.cpp)
    void SelectKeyboardLayout(int32_t& aColumns, int32_t& aRows, int32_t aTall, int32_t aWide);
    void DrawKeyboard(int32_t aFillStyle);
    void NameKeyHotspot(int32_t aHotspot, int32_t aKeyCode);
    void NameKeyHotspots(const char* aKeys);
    // Null: the keyboard-set objects belong to the multi-keyboard feature.
    void* GetKeyboardSet() { return nullptr; }

    // ---- state
    uint32_t Flags() const { return iFlags; }
    void SetFlags(uint32_t aFlags) { iFlags = aFlags; }
    uint32_t Flags2() const { return iFlags2; }
    void SetFlags2(uint32_t aFlags) { iFlags2 = aFlags; }
    int32_t ItemCount() const { return iItemCount; }
    int32_t FirstShown() const { return iFirstShown; }
    int32_t PageSize() const { return iPageSize; }
    // The page size the screen asks for; with a fixed page size every
    // layout starts again from it (the limits never compound).
    void SetPageSize(int32_t aSize) { iPageSize = iRequestedPageSize = aSize; }
    void SetFixedPageSize(int32_t aFixed) { iFixedPageSize = aFixed; }
    void SetLinesPerItem(int32_t aLines) { iLinesPerItem = aLines; }
    void SetSnapToPage(int32_t aOn) { iSnapToPage = aOn; }
    void SetAutoSelect(int32_t aOn) { iAutoSelect = aOn; }
    void SetCompactRowLimit(int32_t aRows) { iCompactRowLimit = aRows; }
    int32_t CompactRowLimit() const { return iCompactRowLimit; }
    int32_t IsBusy() const { return iBusy; }
    const Tdes& InputText() const { return iInputText; }
    int32_t MaxTextLength() const { return iMaxTextLength; }
    void SetMaxTextLength(int32_t aLength) { iMaxTextLength = aLength; }
    void SetMaxDecimals(int32_t aDigits) { iMaxDecimals = aDigits; }
    void SetDecimalSeparator(char aSeparator) { iDecimalSeparator = aSeparator; }
    int32_t IsTextSelected() const { return iTextSelected; }
    void SetTextSelected(int32_t aOn) { iTextSelected = aOn; }
    int32_t CombinedLetter() const { return iCombinedLetter; }
    int32_t KeyboardMode() const { return iKeyboardMode; }
    void SetKeyboardMode(int32_t aMode) { iKeyboardMode = aMode; }
    int32_t Shift() const { return iShift; }
    int32_t MapAlphabet() const { return iMapAlphabet; }
    const char* KeyboardLayout() const { return iKeyboardLayout; }
    int32_t KeyboardLayoutNumber() const { return iKeyboardLayoutNumber; }
    int32_t KeyCount() const { return iKeyCount; }
    int32_t KeyboardHeight() const { return iKeyboardHeight; }
    int32_t KeyboardRows() const { return iKeyboardRows; }
    int32_t KeyboardColumns() const { return iKeyboardColumns; }
    int32_t KeyFont() const { return iKeyFont; }
    int32_t RowFont() const { return iRowFont; }
    int32_t InputFieldShown() const { return iInputFieldShown; }
    int32_t RowHeight() const { return iRowHeight; }
    int32_t ExtraRows() const { return iExtraRows; }
    void SetExtraRows(int32_t aRows) { iExtraRows = aRows; }
    int32_t SuggestionShown() const { return iSuggestionShown; }
    void SetSuggestionShown(int32_t aOn) { iSuggestionShown = aOn; }
    void SetCancelKeyText(int32_t aText) { iCancelKeyText = aText; }
    void SetModeKeyText(int32_t aText) { iModeKeyText = aText; }
    int64_t LastMultiTapTime() const { return iLastMultiTapTime; }
    int32_t ListRedrawn() const { return iListRedrawn; }

protected:
    // Typing (ListSearch.cpp): the editing commands and typed characters
    // once the list and keyboard commands had their turn.
    void HandleTyping(int32_t aCode);
    void TypeCharacter(int32_t aCode);
    void InsertCurrentPosition();
    void LayoutInputField(TRect& aBody);
    void DrawWrappedInput(const Tdes& aText, const TRect& aArea, const CSpriteFont* aFont);
    int32_t InputFieldHeight() const;
    // The built-in keyboard's part of the layout (ListKeyboard.cpp).
    void ChooseKeyboardGeometry(int32_t& aRows, int32_t& aColumns, int32_t& aHeight);
    void LayoutKeyboard(TRect& aBody);
    // The list's part of the layout.
    void LayoutList(TRect& aBody);
    void DrawScrollButtons();
    void DrawCountryButton();
    int32_t SideWidth() const;
    int32_t IsTouchProduct() const;
    int32_t IsLeftHanded() const;
    // A theme colour, or the plain look's colour when there is no theme.
    int32_t ListColour(int32_t aNumber) const;
    int32_t IsShown(uint32_t aFlag) const { return (iFlags & aFlag) != 0; }

    int32_t iExtraRows = 0;
    void* iKeyboardSet = nullptr;           // the multi-keyboard feature's; never made here
    CKeyboard* iScreenKeyboard = nullptr;   // a subclass's, deleted with the browser
    int64_t iLastMultiTapTime = 0;
    Tbuf<403> iInputText;
    int32_t iMaxTextLength = KDefaultMaxLength;
    int32_t iMaxDecimals = 0;
    char iDecimalSeparator = '.';
    int32_t iMapAlphabet = 0;
    int32_t iFirstShown = 0;
    int32_t iSnapToPage = 1;
    int32_t iTextSelected = 0;
    int32_t iAutoSelect = 0;
    int32_t iModeKeyText = -1;
    int32_t iCancelKeyText = 8;
    int32_t iPageSize = 1;
    int32_t iCompactRowLimit = KDefaultCompactRows;
    int32_t iItemCount = 0;
    int32_t iFixedPageSize = 0;
    int32_t iLinesPerItem = 1;
    uint32_t iFlags = KBrowseList | KBrowseInput | KBrowseKeyboard;
    uint32_t iFlags2 = 0;
    int32_t iRememberedRow = -1;
    int32_t iInputLabel = -1;
    Tbuf<128> iInputHint;
    int32_t iHeadingNumber = -1;
    Tbuf<256> iBottomTitleLiteral;
    int32_t iBottomTitleNumber = -1;
    int32_t iPlaceTitle = 0;
    int32_t iBusy = 0;
    int32_t iCombinedLetter = 0;
    const char* iKeyboardLayout = "";
    int32_t iKeyboardMode = EModeLetters;
    int32_t iShift = 0;
    int32_t iDoneButtonText = 8;
    int32_t iFlagButtonText = -1;
    int32_t iKeyFont = 0;
    int32_t iRowFont = 0;
    int32_t iSpecialKeyFont = 0;
    int32_t iLabelFont = 0;
    int32_t iKeyboardHeight = 0;
    int32_t iInputFieldShown = 0;
    int32_t iShiftOnce = 0;
    Tbuf<256> iSubclassText1;
    Tbuf<256> iSubclassText2;
    Tbuf<256> iSubclassText3;
    Tbuf<1250> iSubclassLongText;
    int32_t iSuggestionShown = 0;
    int32_t iListRedrawn = 0;

    // Worked out by layout.
    int32_t iGroupedFromCase = 0;  // upper- and lower-case flags both set at Prepare
    int32_t iRequestedPageSize = 0;
    int32_t iKeyboardLayoutNumber = 0;
    int32_t iKeyCount = 0;
    int32_t iKeyboardRows = 0;
    int32_t iKeyboardColumns = 0;
    int32_t iRowHeight = 0;
    int32_t iLastBlinkPhase = -1;
    char iKeyString[64] = {};  // a layout with the decimal separator in it
};

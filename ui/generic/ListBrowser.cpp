/*
 * Runs a paged list that can also carry an input field, a keyboard, scroll buttons and a country
 * button. Prepare resets the state, sets up the keyboards and calls InitList before the first
 * Layout, and Layout hands out one shrinking rectangle, the list getting what is left.
 * HandleCommand remaps key codes by model, offers them to the keyboard and then scrolls, picks,
 * cancels or types; PointerUp turns touches on the scroll and country buttons into the same codes.
 * The position is shared state: row r shows item iFirstShown + r. Drawing follows the redraw flags
 * of the hotspots, which Draw clears at its end.
 */
#include "ui/generic/ListBrowser.h"

#include <algorithm>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/MapTypes.h"
#include "app/environment/InfoForScript.h"
#include "app/environment/Positioning.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetTheme.h"
#include "ui/keyboards/Keyboard.h"
#include "ui/keyboards/KeyboardSet.h"

namespace {

constexpr int32_t KTransitionKeyboardHidden = 14;
constexpr int32_t KTransitionKeyboardShown = 15;
constexpr int32_t KTextCancel = 8;
constexpr int32_t KTextFinished = 9;
constexpr int32_t KTextBack = 10;
constexpr int32_t KTextSelect = 34;
constexpr int32_t KTextSelectCountry = 2959;
constexpr int32_t KFlashNoMatches = 1500;
constexpr int32_t KGadgetMapCountries = 55;
constexpr int32_t KResultCountries = 333333;
constexpr int32_t KWordLeftHanded = 675;
constexpr int32_t KWordCurrentMap = 931;
constexpr int32_t KScriptTypeRow = 6;
constexpr int32_t KLanguageRussian = 2067;
constexpr int32_t KLanguageGreek = 2068;
constexpr int32_t KTipTyping = 11;
constexpr int32_t KGadgetTipBox = 110;

// Both ends belong to the range.
int32_t Within(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }
int32_t Model() { return CPDDevice::Instance().ModelId(); }
int32_t IsPhoneModel() { return Within(Model(), 3000, 3999); }
// Texts of buttons that leave the screen; Layout uses this to see whether a way out is already
// offered.
int32_t IsDoneLike(int32_t aText) { return aText == KTextCancel || aText == KTextFinished || aText == KTextBack; }

// The plain look without a theme: the colours the list, field and keyboard
// take by theme number.
struct TPlainColour {
    int32_t iNumber;
    uint8_t iRgb[3];
};
constexpr TPlainColour KPlainColours[] = {
    {28, {255, 255, 255}},  // input field
    {29, {51, 102, 204}},   // input text / selection
    {30, {90, 90, 90}},     // input label
    {31, {120, 120, 140}},  // line over the list
    {34, {236, 236, 228}},  // row
    {35, {20, 20, 20}},     // row text
    {36, {51, 102, 204}},   // focused row
    {37, {255, 255, 255}},  // focused row text
    {38, {214, 214, 232}},  // keyboard background
    {39, {0, 0, 0}},        // key label
    {40, {255, 255, 255}},  // pressed key label
    {41, {0, 0, 0}},        // key image
    {42, {255, 255, 255}},  // pressed key image
};

} // namespace

CGenericBrowserGadget::CGenericBrowserGadget(CGameEnvironment* aEnvironment)
    : CTitledGadget(aEnvironment, KHotspotTotal) {
    iClassName = "CGenericBrowserGadget";
    iIsListBrowser = 1;
    iButtonText[0] = iDoneButtonText;
}

CGenericBrowserGadget::~CGenericBrowserGadget() {
    DeleteKeyboardSet();
    delete iScreenKeyboard;
}

// A theme decides the colour when there is one. Otherwise the plain table is searched, so 29 gives
// (51, 102, 204), and a number that is not in the table gives black.
int32_t CGenericBrowserGadget::ListColour(int32_t aNumber) const {
    if (Theme()) return GetThemeColour(aNumber);
    for (const TPlainColour& c : KPlainColours) {
        if (c.iNumber == aNumber) return MakeColour(c.iRgb[0], c.iRgb[1], c.iRgb[2]);
    }
    return KIndexBlack;
}

int32_t CGenericBrowserGadget::IsTouchProduct() const {
    // Products with a fixed answer, else whether the unit has a touch screen.
    switch (CPDDevice::Instance().ModelId()) {
        case 2901: case 4002: case 4003: case 4004: case 4005: return 1;
        case 3100: case 3901: case 3902: case 4001: return 0;
        default: return IsTouchScreenMissing() ? 0 : 1;
    }
}

int32_t CGenericBrowserGadget::IsLeftHanded() const { return SettingsWord(KWordLeftHanded) != 0; }

// An eighth of the screen, but at least 32 on screens wider than 176: a width of 320 gives 40, 240
// gives 30 and so 32, and 176 gives 22.
int32_t CGenericBrowserGadget::SideWidth() const {
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    int32_t side = w / 8;
    if (w > 176) side = std::max(side, 32);
    return side;
}

// ---- texts -------------------------------------------------------------------------------

const char* CGenericBrowserGadget::GetItemText(int32_t) { return ""; }

// Stores the texts only. Prepare passes the heading on to the title, so a heading set later does
// not show until the screen is prepared again. A negative hint number means no hint.
void CGenericBrowserGadget::SetListCaption(int32_t aHeading, int32_t aLabel, int32_t aHint) {
    iHeadingNumber = aHeading;
    iInputLabel = aLabel;
    iInputHint.CopyZ(aHint >= 0 ? GetText(aHint) : "");
}

void CGenericBrowserGadget::SetListCaptionText(int32_t aHeading, int32_t aLabel, const char* aHint) {
    iHeadingNumber = aHeading;
    iInputLabel = aLabel;
    iInputHint.CopyZ(aHint ? aHint : "");
}

// Drops a bottom title set earlier, so a title that should stay has to be set after this call.
void CGenericBrowserGadget::SetDoneButtonText(int32_t aText) {
    iBottomTitleLiteral.SetLength(0);
    iBottomTitleNumber = -1;
    iDoneButtonText = aText;
}

void CGenericBrowserGadget::SetLiteralTitle(const char* aText) {
    iBottomTitleLiteral.CopyZ(aText ? aText : "");
    iBottomTitleNumber = -1;
    iPlaceTitle = 0;
}

void CGenericBrowserGadget::SetLiteralPlaceTitle(const char* aText) {
    SetLiteralTitle(aText);
    // Must follow SetLiteralTitle, which clears this mark.
    iPlaceTitle = 1;
}

// ---- the item count and paging -----------------------------------------------------------

void CGenericBrowserGadget::SetItemCount(int32_t aCount, int32_t aFirst) {
    // The remembered row belonged to the old contents. Further down, a negative count is taken as
    // 0 and a negative aFirst keeps the present position.
    iRememberedRow = -1;
    const int32_t count = std::max(aCount, 0);
    if (aFirst >= 0) iFirstShown = aFirst;
    if (iFirstShown >= count) {
        // Falls back to the start of the last page when the position lies past the end: 23 items
        // in pages of 10 give 10 * (22 / 10) = 20.
        iFirstShown = count <= 0 || iPageSize <= 0 ? 0 : iPageSize * ((count - 1) / iPageSize);
    }
    if (count <= iPageSize) iFirstShown = 0;
    // The count decides whether scroll buttons are needed, so a change calls for a new layout. A
    // list that was empty is laid out again even if it stays empty.
    if (count != iItemCount || iItemCount == 0) {
        iItemCount = count;
        Layout();
    }
    Invalidate();
}

void CGenericBrowserGadget::ShowItemPage(int32_t aIndex) {
    if (iBusy || iItemCount <= 0) return;
    // std::clamp needs a low bound that is not above the high one, which the test for an empty
    // list ensures.
    const int32_t index = std::clamp(aIndex, 0, iItemCount - 1);
    ReleasePressedHotspot();
    // Integer division finds the page: item 23 with a page size of 10 starts the page at 20.
    const int32_t first = iPageSize * (index / iPageSize);
    if (first != iFirstShown) {
        iFirstShown = first;
        Invalidate();
    }
}

// While busy the rows take no touches, paging and picking do nothing and the list body is not
// drawn. When it ends, the whole list area is marked for redraw, because changes made in the
// meantime were not painted.
void CGenericBrowserGadget::SetBusy(int32_t aOn) {
    const int32_t on = aOn ? 1 : 0;
    if (on == iBusy) return;
    iBusy = on;
    for (int32_t i = KFirstRow; i < KFirstRow + iPageSize + iExtraRows && i < KHotspotTotal; ++i) {
        if (on) ClearHotspotFlags(i, KHotspotTouchable);
        else if (IsHotspotPresent(i)) AddHotspotFlags(i, KHotspotTouchable);
    }
    if (!on) HighlightHotspotsInRect(GetHotspot(KListArea).Rect());
}

void CGenericBrowserGadget::PageUp() {
    if (iBusy) return;
    // Stops at the top: from position 4 a page of 10 goes to 0 and not to -6.
    if (iFirstShown > 0) iFirstShown = std::max(iFirstShown - iPageSize, 0);
    // The hook is given the address of the position and can therefore change it before the redraw.
    OnScrolledBack(&iFirstShown);
    Invalidate();
}

namespace {
// On devices without a touch screen the focus stays on an existing item.
void KeepPressedRowOnItem(CGenericBrowserGadget& aBrowser, int32_t aTouch, int32_t aFirst, int32_t aCount) {
    // The last page can be partly filled. With 23 items, position 20 and the focus on row 5, the
    // focus would stand on item 25, so it moves to row 2, which is item 22.
    if (aTouch) return;
    const int32_t pressed = aBrowser.PressedHotspot();
    if (pressed >= CGenericBrowserGadget::KFirstRow && aFirst + pressed - CGenericBrowserGadget::KFirstRow >= aCount &&
        aCount > aFirst) {
        aBrowser.PressHotspot(CGenericBrowserGadget::KFirstRow + aCount - 1 - aFirst);
    }
}
} // namespace

void CGenericBrowserGadget::PageDown() {
    if (iBusy) return;
    // Moves a whole page as long as an item follows the present one, so the last page may have
    // empty rows: 23 items with pages of 10 end at position 20.
    if (iFirstShown + iPageSize < iItemCount) iFirstShown += iPageSize;
    OnScrolledForward(&iFirstShown);
    Invalidate();
    // Comes after the hook, since the hook may have altered the position that the focus is checked
    // against.
    KeepPressedRowOnItem(*this, IsTouchProduct(), iFirstShown, iItemCount);
}

void CGenericBrowserGadget::LineUp() {
    if (iBusy) return;
    if (iFirstShown > 0) --iFirstShown;
    OnScrolledBack(&iFirstShown);
    Invalidate();
}

void CGenericBrowserGadget::LineDown() {
    if (iBusy) return;
    // Stops once the last item is on the page, so going down line by line does not open empty rows
    // the way PageDown can.
    if (iFirstShown + iPageSize < iItemCount) ++iFirstShown;
    OnScrolledForward(&iFirstShown);
    Invalidate();
    KeepPressedRowOnItem(*this, IsTouchProduct(), iFirstShown, iItemCount);
}

// ---- preparing and laying out ------------------------------------------------------------

void CGenericBrowserGadget::Prepare() {
    iBusy = 0;
    iItemCount = 0;
    iFirstShown = 0;
    // ShowItemPage divides by the page size, and the real value is known only after Layout, so it
    // must not be 0 before that.
    if (iPageSize < 1) iPageSize = 1;
    iShift = iShiftOnce = (iFlags & KBrowseShiftOn) ? 1 : 0;
    SetTitleColourScheme(6);
    iCancelKeyText = KTextCancel;
    if (MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr) {
        const int32_t language = map->PreferredMapLanguage(0);
        if (language == KLanguageRussian) iMapAlphabet = 3;
        else if (language == KLanguageGreek) iMapAlphabet = 2;
    }
    iGroupedFromCase = 0;
    // Both case flags together do not ask for a case. The pair is removed and remembered as
    // iGroupedFromCase, which changes the last argument of SetTitle below.
    if ((iFlags & KBrowseUpperCase) && (iFlags & KBrowseLowerCase)) {
        iFlags &= ~(KBrowseUpperCase | KBrowseLowerCase);
        iGroupedFromCase = 1;
    }
    PrepareKeyboardSet();
    // Stands before the title, flag and layout steps so that captions, flags or a count stored by
    // InitList are taken up by them.
    InitList();
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    // On a narrow or locked screen the list, field and keyboard do not start together: the
    // keyboard begins hidden. Layout still shows the field in this case, and ShowKeyboard depends
    // on the field to bring the keyboard back.
    if (IsShown(KBrowseList) && (IsSafetyLocked() || w <= 176) && IsShown(KBrowseKeyboard) && IsShown(KBrowseInput)) {
        iFlags &= ~KBrowseKeyboard;
    }
    iKeyboardMode = (iFlags & KBrowseStartDigits) ? EModeDigits : EModeLetters;
    SetTitle(iBottomTitleNumber, iDoneButtonText, (IsShown(KBrowseInput) || iGroupedFromCase) ? 1 : 0);
    if (iPlaceTitle) SetPlaceTitle(iBottomTitleLiteral.PtrZ(), 0);
    else SetTitleText(iBottomTitleLiteral.PtrZ());
    if (iHeadingNumber >= 0) SetMessageTextId(iHeadingNumber);
    iTextSelected = iSuggestionShown ? 0 : 1;
    if (iFlags & KBrowseNotSelected) iTextSelected = 0;
    // An empty coordinate field starts with the current position; text that is already there is
    // kept.
    if (iInputText.Length() == 0 && (iFlags & (KBrowseLongitude | KBrowseLatitude))) InsertCurrentPosition();
    // Follows the last change to iFlags and comes before Layout, which places the chosen keyboard.
    SelectSetKeyboard();
    Layout();
    // The typing tip, once, on screens where typing narrows the list.
    const uint32_t noTip = KBrowseDigitsOnly | KBrowseDigitsFallBack | KBrowseShortNumeric | KBrowseOnlyAToZ;
    if (IsShown(KBrowseList) && IsShown(KBrowseInput) && !(iFlags & noTip) &&
        (IsPhoneModel() || IsHotspotPresent(KKeyboardArea)) && iEnvironment &&
        iEnvironment->Services().CanShowTip(KTipTyping, 0)) {
        // Static, so that the address given to OpenGadget is still valid when Prepare has
        // returned.
        static int32_t tip = KTipTyping;
        OpenGadget(KGadgetTipBox, &tip, KResultRelayout);
    }
}

// The steps take space from body in turn: bottom buttons, title bar, set keyboard, input field,
// built-in keyboard and finally the list. Moving one of them changes what the later ones get.
void CGenericBrowserGadget::Layout() {
    iExtraRows = 0;
    CTitledGadget::Layout();
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    const int32_t h = iCanvas ? iCanvas->Height() : 0;
    const int32_t listShown = IsShown(KBrowseList);
    const int32_t keyboardShown = IsShown(KBrowseKeyboard);

    // Bottom image and grouped buttons.
    if (!IsTouchProduct() || (IsSafetyLocked() && listShown)) {
        iHasBottomImage = 0;
        iGroupedButtons = 0;
    } else if (iHasExtraButton && (iBadge || iSecondBadge)) {
        iHasBottomImage = 2;
        iGroupedButtons = 1;
    } else if (IsShown(KBrowseInput)) {
        iHasBottomImage = 1;
        iGroupedButtons = 1;
    } else {
        iHasBottomImage = 0;
        iGroupedButtons = GroupedButtons();
    }
    // A lone extra button next to a done button that is not a close gets Back.
    const int32_t second = iButtonText[1], third = iButtonText[2];
    // -1 marks an empty button, and comparing the two tests with != is an exclusive or, so this
    // applies when exactly one of the two is empty. Back goes into the empty one, unless the other
    // button already offers a way out.
    if (!IsDoneLike(iButtonText[0]) && ((second == -1) != (third == -1))) {
        const int32_t other = second == -1 ? third : second;
        if (!IsDoneLike(other)) (second == -1 ? iButtonText[1] : iButtonText[2]) = KTextBack;
    }
    // Runs after the Back rule and overrides what that put into these two buttons.
    if (listShown && (IsPhoneModel() || (Model() == 4001 && iButtonText[2] == -1))) {
        iButtonText[1] = KTextSelect;
        iButtonText[2] = -1;
    }

    // Whether the input field is laid out, by the first rule that applies.
    int32_t field;
    // Stands before the height test, so a screen 176 wide and 120 high with list and input still
    // gets its field. A shown keyboard likewise always has a field to type in.
    if (keyboardShown || (listShown && IsShown(KBrowseInput) && (IsSafetyLocked() || w <= 176))) field = 1;
    else if (h <= 120 && listShown) field = 0;
    else if (IsShown(KBrowseInput)) field = 1;
    else if ((iFlags & KBrowseInputWithKeyboard) && !IsPhoneModel()) field = 0;
    else field = (iFlags & KBrowseInputAlways) ? 1 : 0;
    iInputFieldShown = field;

    TRect body(0, 0, w, h);
    if (keyboardShown) {
        iHasBottomImage = 0;
        iGroupedButtons = 0;
        if (ProductIdIs3902Or(IsPhoneModel())) {
            if (!listShown) {
                iButtonText[1] = KTextCancel;
                iButtonText[2] = -1;
            }
            LayoutBottomButtons(body);
        }
    } else {
        LayoutBottomButtons(body);
    }
    // The title bar appears when no field takes the top, or when there is an input field and no
    // list. A list with a field above it goes without.
    if (!iInputFieldShown || (!listShown && IsShown(KBrowseInput))) LayoutTitleBar(body, 1);

    // The row font and keyboard height come with the keyboard geometry,
    // whether or not the keyboard is shown.
    ChooseKeyboardGeometry(iKeyboardRows, iKeyboardColumns, iKeyboardHeight);
    // A keyboard of the set takes the bottom of the body before the field
    // takes the top; the built-in keyboard is then not laid out.
    LayoutSetKeyboard(body);
    LayoutInputField(body);
    if (!iKeyboardSetLaidOut) LayoutKeyboard(body);
    if (listShown) LayoutList(body);
    Invalidate();
}

void CGenericBrowserGadget::LayoutList(TRect& aBody) {
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    const int32_t h = iCanvas ? iCanvas->Height() : 0;
    TRect list = aBody;
    AddHotspot(KListArea, list, 0);
    // With a fixed page size the row height is not worked out here, and a requested size of zero
    // or less keeps the earlier one.
    if (iFixedPageSize) {
        if (iRequestedPageSize > 0) iPageSize = iRequestedPageSize;
    } else if (!iKeyboardSetLaidOut) {
        const CSpriteFont* font = GetFont(iRowFont);
        const int32_t fontHeight = font ? font->Height() : 12;
        if (h <= 120) iRowHeight = 13;
        else if (h <= 160 || w == 176) iRowHeight = fontHeight + 6;
        else if (w == 216 && h == 176) iRowHeight = fontHeight + 7;
        else if (w >= 480 && h >= 480) iRowHeight = fontHeight + 11;
        else iRowHeight = fontHeight + 8;
        // On a 320 by 240 screen a font height of 14 gives rows of 22, and a list 200 high then
        // holds (200 - 2) / 22 = 9 of them. The lower bound of 1 guards the division.
        iPageSize = (RectHeight(list) - 2) / std::max(iRowHeight, 1);
    }
    iPageSize = std::min(iPageSize, 15);
    if (w == 480 && h == 272) iPageSize = std::min(iPageSize, iCompactRowLimit);
    // Items of more than one line count as two rows. Halving a page size of 1 gives 0, so the
    // lower bound has to be applied after it.
    if (iLinesPerItem > 1) iPageSize /= 2;
    iPageSize = std::max(iPageSize, 1);
    iPageSize = std::min<int32_t>(iPageSize, KMaxRows);
    // The page size may just have changed, so the position is moved to a page start again:
    // position 12 with pages of 5 becomes 10.
    if (iSnapToPage && iLinesPerItem < 2 && !iKeyboardSetLaidOut) iFirstShown = iPageSize * (iFirstShown / iPageSize);

    // The side column: scroll buttons and the country button.
    const int32_t side = SideWidth();
    // Scroll buttons appear only when the items do not fit on one page, so the page size has to be
    // final by now.
    const int32_t scroll = iPageSize < iItemCount && h > 120 && !IsPhoneModel();
    const int32_t country = (iFlags & KBrowseCountryButton) && iEnvironment && iEnvironment->CountryCount() > 1;
    if (scroll || country) {
        TRect column = list;
        // The column is cut from the left or right edge of the list, and the list gives up exactly
        // that width, so rows and buttons do not overlap.
        if (IsLeftHanded()) {
            column.right = list.left + side;
            list.left = column.right;
        } else {
            column.left = list.right - side;
            list.right = column.left;
        }
        column.Shrink(1, 1);
        if (scroll) {
            // With the keyboard up the column is a single down button; otherwise it is split into
            // halves for up and down.
            if (IsShown(KBrowseKeyboard)) {
                AddHotspot(KScrollDown, column, KHotspotTouchable, "DW");
            } else {
                const int32_t middle = (column.top + column.bottom) / 2;
                AddHotspot(KScrollUp, TRect(column.left, column.top, column.right, middle),
                           KHotspotTouchable | KHotspotRepeatSlow, "UP");
                AddHotspot(KScrollDown, TRect(column.left, middle, column.right, column.bottom),
                           KHotspotTouchable | KHotspotRepeatSlow, "DW");
            }
        }
        if (country && Model() < 3000) {
            // Chooses between sharing the column and a column of its own. With a side of 40 and a
            // list 200 high, 280 is below 400, so the country button takes the middle third and
            // the scroll buttons are added again with smaller rectangles.
            if (IsHotspotPresent(KScrollUp) && side * 7 < RectHeight(list) * 2) {
                const int32_t third = RectHeight(column) / 3;
                AddHotspot(KScrollUp, TRect(column.left, column.top, column.right, column.top + third),
                           KHotspotTouchable | KHotspotRepeatSlow, "UP");
                AddHotspot(KCountry, TRect(column.left, column.top + third, column.right, column.bottom - third),
                           KHotspotTouchable, "COUNTRY");
                AddHotspot(KScrollDown, TRect(column.left, column.bottom - third, column.right, column.bottom),
                           KHotspotTouchable | KHotspotRepeatSlow, "DW");
            } else {
                int32_t width = side;
                if (w >= 480) width = std::max(width, 72);
                else if (w > 319) width = std::max(width, 50);
                AddHotspot(KCountry, TRect(list.right - width, list.top, list.right, list.bottom), KHotspotTouchable,
                           "COUNTRY");
                list.right -= width;
            }
        } else if (country && IsHotspotPresent(KInputText)) {
            // Other models: a box at the right end of the input text.
            TRect text = GetHotspot(KInputText).Rect();
            // Keeps the proportion of 10 to 6 that the flag has: a frame 31 high gives 30 * 10 / 6
            // = 50. The input text is then shortened by the same width.
            const int32_t width = (RectHeight(GetHotspot(KInputFrame).Rect()) - 1) * 10 / 6;
            AddHotspot(KCountry, TRect(text.right - width, text.top, text.right, text.bottom), KHotspotTouchable,
                       "COUNTRY");
            text.right -= width;
            SetHotspotRect(KInputText, text);
        }
    }
    if (LockMode() == 1 && iItemCount == 0 && iPressedHotspot < 0) MoveTitleFocusDefault(1);
    if (h != 120) list.Shrink(0, 1);
    if (Model() == 4001) list.bottom -= 1;
    AddHotspotGrid(KFirstRow, list, 1, iPageSize, KHotspotTouchable, KScriptTypeRow);
    for (int32_t i = 0; i < iPageSize; ++i) {
        // The grid was just added as touchable, so the busy state has to be applied to the rows
        // again.
        if (iBusy) ClearHotspotFlags(KFirstRow + i, KHotspotTouchable);
    }
}

// ---- keys ------------------------------------------------------------------------------------

int32_t CGenericBrowserGadget::HandleCommand(int32_t aCode) {
    // The base class reports through this flag and its return value is not used, so the flag must
    // be cleared before the call.
    iCommandHandled = 0;
    CTitledGadget::HandleCommand(aCode);
    if (iCommandHandled) return 1;
    int32_t code = aCode;
    if (code == KKeySelect) {
        // Select acts on the focused button: the extra button brings up the keyboard, while the
        // second button and the country button continue as the insert code, which opens the
        // country list.
        if (iPressedHotspot == KExtraButton) {
            ShowKeyboard();
            return 1;
        }
        if (iPressedHotspot == KButton2 || iPressedHotspot == KCountry) code = KKeyInsert;
    }
    const int32_t listShown = IsShown(KBrowseList);
    AdjustKeyForHandedness(code);
    if (!listShown || ProductIdIs3902Or(IsPhoneModel())) {
        if (code == 14) code = KKeySelect;
        else if (code == 15) code = ButtonHasContent(2) ? KKeyBack : KKeySelect;
    }
    if (IsPhoneModel() && (code == 9 || code == '[' || code == ']')) return 1;
    if (ProductIdInGroup(IsPhoneModel() || Within(Model(), 4001, 4005))) {
        // Right turns pages only where a list is shown. Without one it keeps its own meaning,
        // which is to take the selection off the input text.
        if (listShown && code == KKeyRight) code = KKeyPageDown;
        if (code == KKeyLeft) code = KKeyPageUp;
    }
    // Ends here, so that on these models the vertical keys neither reach the keyboard nor hide it
    // when there is no list.
    if (IsPhoneModel() && !listShown &&
        (code == KKeyUp || code == KKeyDown || code == KKeyPageUp || code == KKeyPageDown)) {
        iTextSelected = 0;
        HighlightHotspot(KInputText);
        return 1;
    }
    if (CKeyboard* keyboard = SetKeyboard()) {
        // The keyboard sees the code after all remapping. A result below 1 means it was used up;
        // otherwise the returned code is handled below.
        code = keyboard->ProcessKey(KeyboardLink(), code);
        if (code < 1) return 1;
    }
    switch (code) {
        case KKeyEnd: ShowItemPage(iItemCount - 1); break;
        case KKeyHome: ShowItemPage(0); break;
        case KKeySelect:
        case 14:
            if (!listShown) {
                OnDone();
            } else if (!iBusy) {
                // A Select that arrives here takes the first item on the page. An empty list
                // flashes a message instead, and a busy one ignores the key.
                if (iFirstShown < iItemCount) SelectItem(iFirstShown);
                else if (iItemCount == 0) FlashTextById(KTextNoMatches, KFlashNoMatches);
            }
            break;
        case 15:
        case KKeyBack:
        case '>': OnCancel(); break;
        case '<':
            // This is the code PointerUp sends for the first button: in a list it cancels, in a
            // plain input screen it accepts.
            if (listShown) OnCancel();
            else OnDone();
            break;
        case KKeyInsert:
            // The heading number tells that a country is already being asked for, and then no
            // second country list is opened.
            if (iHeadingNumber != KTextSelectCountry) OpenGadget(KGadgetMapCountries, nullptr, KResultCountries);
            break;
        case KKeyUp:
        case KKeyPageUp:
            // A shown keyboard is put away first; the key scrolls the list only when the keyboard
            // is already hidden.
            if (IsShown(KBrowseKeyboard)) {
                iFlags &= ~KBrowseKeyboard;
                Layout();
            } else if (iFlags2 & KBrowse2LineKeys) {
                LineUp();
            } else {
                PageUp();
            }
            break;
        case KKeyDown:
        case KKeyPageDown:
            if (IsShown(KBrowseKeyboard)) {
                // The keyboard slides away: a band of its height.
                const TPoint band(iKeyboardHeight, 0);
                // Started before the layout drops the keyboard, while ShowKeyboard does it the
                // other way round and lays out first.
                StartTransition(KTransitionKeyboardHidden, &band);
                iFlags &= ~KBrowseKeyboard;
                Layout();
            } else if (iFlags2 & KBrowse2LineKeys) {
                LineDown();
            } else {
                PageDown();
            }
            break;
        case KKeyRight:
            iTextSelected = 0;
            HighlightHotspot(KInputText);
            break;
        default: HandleTyping(code); break;
    }
    return 1;
}

int32_t CGenericBrowserGadget::OnHotspotCommand(int32_t aIndex, int32_t aCommand) {
    if (aCommand == -1) {
        OnCancel();
        return 1;
    }
    return CTitledGadget::OnHotspotCommand(aIndex, aCommand);
}

void CGenericBrowserGadget::ShowKeyboard() {
    // The first key's hotspot tells whether the built-in keys are laid out. If they are, or if
    // there is no field to type in, the extra button acts as the second button instead.
    if (iInputFieldShown && !IsHotspotPresent(KFirstKey)) {
        iFlags |= KBrowseKeyboard;
        Layout();
        if (IsHotspotPresent(KKeyboardArea)) {
            const TPoint band(iKeyboardHeight, 0);
            StartTransition(KTransitionKeyboardShown, &band);
        }
    } else if (iHasExtraButton) {
        OnButton2();
    }
}

void CGenericBrowserGadget::OnButton2() {
    if (IsPhoneModel()) HandleCommand(KKeySelect);
}

void CGenericBrowserGadget::OnButton3() {
    if (IsPhoneModel()) HandleCommand(KKeySelect);
}

// ---- pointer ---------------------------------------------------------------------------------

void CGenericBrowserGadget::PointerDown(const TPoint& aPoint) {
    // Saved before the touch can move the focus, so if the keyboard takes the touch the earlier
    // focus stays remembered. Otherwise the line after the base call replaces it with what was
    // pressed. PointerUp uses it to restore the focus.
    iRememberedRow = iPressedHotspot;
    if (CKeyboard* keyboard = SetKeyboard())
        if (keyboard->PointerDown(KeyboardLink(), aPoint)) return;
    CTitledGadget::PointerDown(aPoint);
    iRememberedRow = iPressedHotspot;
}

void CGenericBrowserGadget::PointerMove(const TPoint& aPoint) {
    if (CKeyboard* keyboard = SetKeyboard())
        if (keyboard->PointerMove(KeyboardLink(), aPoint)) return;
    const int32_t before = iPressedHotspot;
    CTitledGadget::PointerMove(aPoint);
    if (iPressedHotspot != before) HighlightHotspot(KInputText);
}

int32_t CGenericBrowserGadget::PointerUp(const TPoint& aPoint) {
    if (Model() == 4001 && iRememberedRow >= 0) PressHotspot(iRememberedRow);
    ReleasePressedHotspot();
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    if (CKeyboard* keyboard = SetKeyboard())
        if (keyboard->PointerUp(KeyboardLink(), aPoint)) return -1;
    switch (index) {
        case KCountry: HandleCommand(KKeyInsert); break;
        case KButton1: HandleCommand('<'); break;
        case KButton2:
        case KButton3:
            // The button works on the focused row, so the remembered row is pressed again before
            // the button's action runs.
            if (IsPhoneModel() && iRememberedRow >= 0) PressHotspot(iRememberedRow);
            if (index == KButton2) OnButton2();
            else OnButton3();
            break;
        case KScrollUp: HandleCommand(KKeyPageUp); break;
        case KScrollDown: HandleCommand(KKeyPageDown); break;
        case KExtraButton: ShowKeyboard(); break;
        case KFlagButtonHotspot: OnFlagButton(); break;
        case KInputText:
            if (iTextSelected) {
                iTextSelected = 0;
                HighlightHotspot(KInputText);
            }
            break;
        default:
            if (index >= KFirstRow && index < KFirstRow + KMaxRows) {
                const int32_t item = iFirstShown + index - KFirstRow;
                // Rows below the last item on a partly filled page are hotspots too, and this test
                // makes them do nothing.
                if (item < iItemCount && !iBusy) SelectItem(item);
            } else if (index >= KFirstKey && index < KFirstKey + iKeyCount) {
                // The cast keeps key codes above 127 positive where char is signed.
                HandleCommand(static_cast<uint8_t>(iKeyboardLayout[index - KFirstKey]));
            }
            break;
    }
    return CTitledGadget::PointerUp(aPoint);
}

// ---- the frame -------------------------------------------------------------------------------

void CGenericBrowserGadget::Update() {
    CTitledGadget::Update();
    if (!iTextSelected && IsHotspotPresent(KInputText) && iEnvironment) {
        const int32_t phase = iEnvironment->FlashMessage().iBlinkPhase;
        // Marks the input text for redraw only when the blink phase changes, not on each update.
        // Selected text shows no blinking and is skipped by the test above.
        if (phase != iLastBlinkPhase) {
            iLastBlinkPhase = phase;
            HighlightHotspot(KInputText);
            if (iTitleIcon) HighlightHotspot(KTitleBand);
        }
    }
    // Stands in for the Select key as soon as the list has items, so nothing has to be pressed.
    if (!iBusy && iAutoSelect && iItemCount > 0) HandleCommand(KKeySelect);
    if (CKeyboard* keyboard = iKeyboardSet ? iKeyboardSet->Current() : nullptr) keyboard->Tick(KeyboardLink(), Now());
}

void CGenericBrowserGadget::Draw() {
    if (!iCanvas) return;
    iListRedrawn = 0;
    // A filled list needs a focused row before it is drawn, since the drawing passes separate the
    // focused row from the others.
    if (iItemCount > 0 && iPressedHotspot < 0) PressHotspot(KFirstRow);
    if (iInputFieldShown) DrawInputField(0);
    // Goes before the scroll buttons, because it sets iListRedrawn, which they read to decide
    // whether the down button is drawn again.
    DrawListBody();
    DrawScrollButtons();
    DrawCountryButton();
    if (CKeyboard* keyboard = iKeyboardSetLaidOut ? SetKeyboard() : nullptr) keyboard->Draw(KeyboardLink(), 0);
    else DrawKeyboard(0);
    CTitledGadget::Draw();
    // Last of all, after the base class has drawn, since the drawing steps skip hotspots whose
    // flag is already gone.
    for (int32_t i = 0; i < iHotspotCount; ++i) iHotspots[i].iFlags &= ~KHotspotRedraw;
}

void CGenericBrowserGadget::DrawListBody() {
    if (iBusy || !IsShown(KBrowseList) || !IsHotspotPresent(KListArea) || !iCanvas) return;
    CCanvas& canvas = *iCanvas;
    const TRect area = GetHotspot(KListArea).Rect();
    if (HotspotHasFlags(KListArea, KHotspotRedraw)) {
        DrawRowBackground(area, 0);
        iListRedrawn = 1;
        if (iItemCount > 0) {
            // The background has just painted over the rows, so they are all marked to be drawn
            // again below.
            HighlightHotspotsInRect(area);
        } else {
            SetTextColours(220, ListColour(34));
            TRect notice = area;
            // Ends the notice where the rows end, which keeps it off the side column.
            if (IsHotspotPresent(KFirstRow)) notice.right = GetHotspot(KFirstRow).iRight;
            DrawEmptyList(notice);
            ResetTextStyle();
        }
    }
    canvas.DrawHLine(area.left, area.top, RectWidth(area), ListColour(31));
    // The first pass draws the other rows and the second the focused one, so the focused row lies
    // on top where a neighbour draws past its edge; DrawItem, for one, lets its text area reach
    // two pixels further down.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t row = 0; row < iPageSize + iExtraRows; ++row) {
            const int32_t hotspot = KFirstRow + row;
            const int32_t focused = hotspot == iPressedHotspot;
            if (focused != pass || iFirstShown + row >= iItemCount) continue;
            if (!HotspotHasFlags(hotspot, KHotspotRedraw)) continue;
            const TRect rect = GetHotspot(hotspot).Rect();
            if (!rect.Intersects(area)) continue;
            // Keeps a row that sticks out of the list from painting over the field or the buttons.
            canvas.SetClip(area);
            DrawRowBackground(rect, focused);
            SetTextColours(ListColour(focused ? 37 : 35), ListColour(focused ? 36 : 34));
            DrawItem(rect, iFirstShown + row, iRowFont, focused);
            ResetTextStyle();
            canvas.ResetClip();
        }
    }
}

void CGenericBrowserGadget::DrawRowBackground(const TRect& aRect, int32_t aFocused) {
    if (Theme()) {
        DrawListRowBackground(aRect, aFocused);
        return;
    }
    if (iCanvas) iCanvas->FillRect(aRect, ListColour(aFocused ? 36 : 34), KFlatFill);
}

void CGenericBrowserGadget::DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t) {
    TRect rect = aRect;
    rect.left += 2;
    rect.bottom += 2;
    Tptr text(GetItemText(aIndex));
    DrawItemText(rect, text, aFontSize, 0, KTextMiddle);
}

void CGenericBrowserGadget::DrawCheckBox(const TRect& aRow, int32_t aLeft, int32_t aTicked) {
    if (!iCanvas) return;
    // Centres the box in the height of the row; one pixel is left free to the left of it.
    const int32_t top = (aRow.top + aRow.bottom - KCheckBoxSize) / 2;
    const TRect box(aLeft + 1, top, aLeft + 1 + KCheckBoxSize, top + KCheckBoxSize);
    iCanvas->FillRect(box, KIndexWhite, KFlatFill);
    iCanvas->DrawRect(box, KIndexBlack, 0);
    if (!aTicked) return;
    // The tick: a short stroke down to the lower third, a long one up to the
    // top right corner.
    const TPoint a(box.left + 3, box.top + 8), b(box.left + 6, box.top + 12), c(box.left + 13, box.top + 3);
    iCanvas->DrawLine(a, b, KIndexBlack, 2);
    iCanvas->DrawLine(b, c, KIndexBlack, 2);
}

void CGenericBrowserGadget::DrawEmptyList(const TRect& aRect) {
    Tptr text(GetText(KTextNoMatches));
    DrawEmptyText(aRect, text);
}

void CGenericBrowserGadget::DrawItemText(const TRect& aRect, const Tdes& aText, int32_t aFontSize, int32_t aFit,
                                         int32_t aStyle) {
    if (!iCanvas || RectWidth(aRect) < 3) return;
    const int32_t h = iCanvas->Height();
    TRect rect = aRect;
    if (h <= 120) rect.Move(0, -3);
    int32_t size = aFontSize;
    int32_t style = aStyle;
    Tbuf<KTextBufferSize> text(aText);
    if (aFit) {
        // Steps down through the font numbers until the text is narrower than the rectangle. If
        // none fits, the loop ends at font 0 and the text may still be too wide.
        while (size > 0) {
            const CSpriteFont* font = GetFont(size);
            if (font && font->StringWidth(text) < RectWidth(rect)) break;
            --size;
        }
        const CSpriteFont* font = GetFont(size);
        // Two lines are tried only if the style has both bits of 0x60, the text is still too wide
        // and the height holds two lines of this font plus one pixel.
        if ((aStyle & 0x60) == 0x60 && font && font->StringWidth(text) >= RectWidth(rect) &&
            RectHeight(rect) >= font->Height() * 2 + 1) {
            // Two balanced lines: the smallest font that fits the height, one
            // size up when there is room.
            TTextExtent block;
            iCanvas->MeasureTextBalanced(block, text.PtrZ(), RectWidth(rect), font);
            int32_t fit = size;
            if (block.iHeight <= RectHeight(rect) && size < 4) {
                TTextExtent larger;
                iCanvas->MeasureTextBalanced(larger, text.PtrZ(), RectWidth(rect), GetFont(size + 1));
                if (larger.iHeight <= RectHeight(rect)) fit = size + 1;
            }
            size = fit;
            style |= 0x60;
        }
    } else {
        rect.right -= 1;
    }
    TTextExtent extent;
    // One line unless the style wraps (the text box always wraps).
    if (style & KTextWrap) DrawTextBox(extent, style, text, rect, GetFont(size));
    else DrawTextLine(extent, style, text, rect, GetFont(size));
}

void CGenericBrowserGadget::DrawEmptyText(const TRect& aRect, const Tdes& aText) {
    if (aText.Length() == 0 || !iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    // A rectangle 240 wide takes font 5, one below 200 takes 2 and one above 319 takes 6. A screen
    // of at least 480 in both directions overrides this with 9.
    int32_t size = RectWidth(aRect) > 319 ? 6 : RectWidth(aRect) < 200 ? 2 : 5;
    if (w >= 480 && h >= 480) size = 9;
    TRect rect = aRect;
    rect.Shrink(5, 5);
    TTextExtent extent;
    DrawTextBox(extent, KTextCentre | KTextMiddle, aText, rect, GetFont(size));
}

void CGenericBrowserGadget::DrawScrollButtons() {
    if (!IsShown(KBrowseList)) return;
    const int32_t longer = iItemCount > iPageSize;
    if (IsShown(KBrowseKeyboard)) {
        if (!IsHotspotPresent(KScrollDown) || !HotspotHasFlags(KScrollDown, KHotspotRedraw)) return;
        const TRect rect = GetHotspot(KScrollDown).Rect();
        if (HasThemeColour(43)) iCanvas->FillRect(rect, GetThemeColour(43), KFlatFill);
        DrawRoundButton(TRoundButton{2, rect, 0, iPressedHotspot == KScrollDown});
        // With the keyboard up, this one button can be touched when the list is longer than a
        // page, or in lock mode 1 whatever its length.
        if (longer || LockMode() == 1) AddHotspotFlags(KScrollDown, KHotspotTouchable);
        else ClearHotspotFlags(KScrollDown, KHotspotTouchable);
        return;
    }
    if (IsHotspotPresent(KScrollUp) && HotspotHasFlags(KScrollUp, KHotspotRedraw)) {
        const int32_t enabled = iFirstShown > 0;
        // Drawing also brings the touchable state up to date, so a change of position has to be
        // followed by a redraw before the button reacts correctly.
        if (enabled) AddHotspotFlags(KScrollUp, KHotspotTouchable);
        else ClearHotspotFlags(KScrollUp, KHotspotTouchable);
        DrawRoundButton(TRoundButton{0, GetHotspot(KScrollUp).Rect(), enabled, iPressedHotspot == KScrollUp});
    }
    if (iListRedrawn) HighlightHotspot(KScrollDown);
    if (IsHotspotPresent(KScrollDown) && HotspotHasFlags(KScrollDown, KHotspotRedraw)) {
        // With several lines per item the button stays enabled until the last item is at the top;
        // otherwise it goes off as soon as the last item is on the page.
        const int32_t enabled = iLinesPerItem > 1 ? iFirstShown + 1 < iItemCount : iFirstShown + iPageSize < iItemCount;
        if (enabled) AddHotspotFlags(KScrollDown, KHotspotTouchable);
        else ClearHotspotFlags(KScrollDown, KHotspotTouchable);
        DrawRoundButton(TRoundButton{1, GetHotspot(KScrollDown).Rect(), enabled, iPressedHotspot == KScrollDown});
    }
}

void CGenericBrowserGadget::DrawCountryButton() {
    if (!IsHotspotPresent(KCountry) || !HotspotHasFlags(KCountry, KHotspotRedraw) || !iEnvironment) return;
    const int32_t count = iEnvironment->CountryCount();
    if (count <= 0) return;
    // The stored number may lie outside the present list of countries, so it is held to the valid
    // range. The test for a count above 0 keeps the range from being empty.
    const int32_t current = std::clamp(SettingsWord(KWordCurrentMap), 0, count - 1);
    const TMapCountry& entry = iEnvironment->Country(current);
    const TRect rect = GetHotspot(KCountry).Rect();
    // The image number packs two values, the set in the upper 16 bits and the image within it in
    // the lower 16: 0x00120003 means image 3 of set 18.
    const CSprite* image = GetImage(entry.iImage >> 16, entry.iImage & 0xFFFF);
    if (IsPhoneModel()) {
        iCanvas->FillRect(rect, ListColour(34), KFlatFill);
        if (image) iCanvas->DrawSpriteStretched(rect, image, 1, 0);
        return;
    }
    const int32_t pressed = iPressedHotspot == KCountry;
    DrawRoundButton(TRoundButton{3, rect, 0, pressed});
    // The flag is f * 10 wide and f * 6 high. A button 52 high gives f = 5, which is lowered to 4,
    // so the flag is 40 by 24.
    int32_t f = (RectHeight(rect) - 2) / 10;
    if (f == 7) f = 6;
    if (f == 5) f = 4;
    TRect flag = CentreRect(rect, TPoint(f * 10, f * 6));
    if (f >= 3) {
        const CSpriteFont* font = GetFont(f > 6 ? 1 : 0);
        Tbuf<112> label(entry.iName);
        // Falls back to the short code when the full name is wider than the button less four
        // pixels.
        if (font && font->StringWidth(label) > RectWidth(rect) - 4) label.CopyZ(entry.iCode);
        // The label is drawn only if it fits under the flag: with f = 4 and a font height of 10,
        // 10 + 24 + 4 = 38 must not exceed the button's height. The flag then moves up to make
        // room.
        if (font && font->Height() + f * 6 + 4 <= RectHeight(rect)) {
            flag.Move(0, -4);
            SetTextColours(pressed ? 0 : 215, ListColour(34));
            TTextExtent extent;
            DrawTextLine(extent, KTextCentre, label, TRect(rect.left, flag.bottom + 2, rect.right, rect.bottom), font);
            ResetTextStyle();
        }
    }
    if (entry.iImage == KUnknownCountryImage || !image) {
        // No flag: a badge with the short code.
        const int32_t green = MakeColour(20, 150, 50);
        iCanvas->FillRect(flag, green, 256);
        TRect ring = flag;
        ring.Shrink(1, 1);
        iCanvas->DrawRect(ring, 0, 259);
        ring.Shrink(1, 1);
        iCanvas->FillRect(ring, green, 259);
        SetTextColours(215, green);
        TTextExtent extent;
        DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(entry.iCode), flag, GetFont(f >= 6 ? 5 : f > 3 ? 1 : 0));
        ResetTextStyle();
    } else {
        iCanvas->DrawSpriteStretched(flag, image, 1, 0);
    }
}

void CGenericBrowserGadget::Close() {
    ReleaseKeyboardSet();
    // Puts the limit back, so that a value set for this showing does not carry over to the next.
    iCompactRowLimit = KDefaultCompactRows;
    CTitledGadget::Close();
}

// ---- the current position for coordinate entry ------------------------------------------------

int32_t CGenericBrowserGadget::GetDisplayPosition(TPoint& aOut) {
    aOut = TPoint(0, 0);
    // The positioning part of the GPS idle object holds the latest fix.
    COSALActiveScheduler* scheduler = ActiveScheduler();
    CEnvironmentPositioning* positioning = nullptr;
    // Looks through the scheduler's slots and stops at the first object that has a positioning
    // part.
    for (int32_t i = 0; scheduler && i < MAX_ACTIVE_OBJECTS && !positioning; ++i) {
        if (scheduler->iSlots[i]) positioning = EnvironmentPositioning(scheduler->iSlots[i]);
    }
    if (!positioning) return 0;
    const TGpsFix& fix = positioning->LastFix();
    // The position is copied out even when the fix is not valid, so callers must go by the return
    // value and not by the coordinates. Without a positioning part the result is 0 and the point
    // stays at (0, 0).
    fix.PositionE5(aOut);
    return fix.iPositionValid ? 1 : 0;
}

// ---- test scripts ------------------------------------------------------------------------------

void CGenericBrowserGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    CTitledGadget::DescribeStateForScript(aWriter);
    if (iInputLabel >= 0 && !IsHotspotPresent(KTitleBand)) aWriter.WriteString("Label", GetText(iInputLabel));
    aWriter.WriteBool("Keyboard", IsShown(KBrowseKeyboard) && iKeyboardHeight != 0);
    if (iKeyboardSet) DescribeKeyboardForScript(aWriter);
    else aWriter.WriteInt("KeyboardMode", iKeyboardMode);
    aWriter.WriteInt("ItemCount", iItemCount);
    // Reports one row when the first shown item is the last one or the list is empty, and the page
    // size otherwise.
    aWriter.WriteInt("Rows", iFirstShown + 1 >= iItemCount ? 1 : iPageSize);
}

void CGenericBrowserGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot,
                                                     const int32_t* aIndex) {
    CTitledGadget::DescribeHotspotForScript(aWriter, aHotspot, aIndex);
    // Without an index the hotspot cannot be matched to the input text or to a row, so only the
    // base description is written.
    if (!aIndex) return;
    if (*aIndex == KInputText) {
        aWriter.WriteInt("MaxLength", iMaxTextLength);
        aWriter.WriteString("Text", iInputText.PtrZ());
    } else if (aHotspot.iScriptType == KScriptTypeRow && *aIndex >= KFirstRow) {
        aWriter.WriteInt("Item", iFirstShown + *aIndex - KFirstRow);
    }
}

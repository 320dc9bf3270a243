// The list browser's own on-screen keyboard: the key strings, the keyboard
// geometry by screen size, the choice of layout, the key hotspots with
// their merging and gaps, and drawing.
#include "ui/generic/ListKeyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "foundation/text/CharClass.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/ListBrowser.h"

namespace {

// Entry n sits at index n - 1, and a string is read row by row with one character per grid cell. A
// character repeated next to itself makes one wide key, and '|' marks a place without a key. The
// numbers are part of the logic: SelectKeyboardLayout adds 10 or 20 to reach the AZERTY and QWERTZ
// versions and strips digits by number range, so inserting an entry in the middle breaks both. A
// string must suit the grid chosen along with it, and has to fit iKeyString with its terminator.
constexpr const char* KLayouts[81] = {
    "12345'67890\"\010><",  // 1
    nullptr,  // 2: digits, backspace, the decimal separator, "><"
    "12345\272'\"67890EW.\010\010\011\011|><<",  // 3
    "12345\272'\"67890NS.\010\010\011\011|><<",  // 4
    "1234567890+-#* \010><",  // 5
    "1234567890_-@#&\010[]\011<",  // 6
    "1234567890_-@#&\010 \011<",  // 7
    "1234567890\010\011><",  // 8
    "1234567890\010><",  // 9
    "12345.67890,()-'&@:;!?\\/ []\011><",  // 10
    "12345.67890,()-'&@:;!?\\/ \010\011<",  // 11
    "\275\247:'\"+=%!?\277\241#@\\&~\243$(){}^.,-/\011<",  // 12
    ":;*'\"+=%!?\277\241#@\\&~\243$(){}^.,-/\011<",  // 13
    "\344\341\340\342\345\343\353\351\350\352\337\375\357\355\354\356\361\347\366\363\362\364\370\365\374\372\371\373\011<",  // 14
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ \010\011<",  // 15
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,- \010\011>><<",  // 16
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ.@_\007\010\011>><<",  // 17
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ.@_ \010\011>><<",  // 18
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,- \010\007\011>|<",  // 19
    "1234567890+-#* \010><",  // 20
    "1234567890_-@#&\010[]\011<",  // 21
    "1234567890_-@#&\010 \011<",  // 22
    "1234567890\010\011><",  // 23
    "1234567890\010><",  // 24
    "1234567890.,-'@\010[]\011<",  // 25
    "1234567890.,-'@\010 \011\015",  // 26
    "1234567890.,-'@\010 \011<",  // 27
    "\275\247:_\"+=%!?\277\241#@&\\~\243$(){}^.,-'/\011<<",  // 28
    ":;*_\"+=%!?\277\241#@&\\~\243$(){}^.,-'/\011<<",  // 29
    "\344\353\357\366\374\337\345\343\341\351\355\363\372\375\370\365\340\350\354\362\371\361\347\242\342\352\356\364\373\011<<",  // 30
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ \010\011\006|\015",  // 31
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ \010\011\011\015",  // 32
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ \010\011\006|<",  // 33
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ_ \010\011<<",  // 34
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ \010\011\011<<",  // 35
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ \010\011>|<",  // 36
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ.\010\007\011><",  // 37
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ@.\010\011><",  // 38
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ \010\007\011><",  // 39
    "1234567890\010\011>\003\015",  // 40
    "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-./\010\011 >",  // 41
    "1234567890QWERTYUIOP|ASDFGHJKL|ZXCVBNM.-\010\010    \006\006<<",  // 42
    "1234567890QWERTYUIOP|ASDFGHJKL\011ZXCVBNM.-\010\010    \006\006<<",  // 43
    "1234567890QWERTYUIOP|ASDFGHJKL|ZXCVBNM.-\010\010      <<",  // 44
    "1234567890QWERTYUIOP|ASDFGHJKL ZXCVBNM.-\010\010      <<",  // 45
    "1234567890QWERTYUIOP|ASDFGHJKL\011ZXCVBNM[]\010\010      <<",  // 46
    "1234567890QWERTYUIOPASDFGHJKL_\011ZXCVBNM.-\010\010      <<",  // 47
    "1234567890QWERTYUIOP|ASDFGHJKL\011ZXCVBNM.-\010\010      <<",  // 48
    "1234567890QWERTYUIOP|ASDFGHJKL\011ZXCVBNM[]\010\010     >|<",  // 49
    "1234567890QWERTYUIOP|ASDFGHJKL\007ZXCVBNM[]\010\010     >|<",  // 50
    "QWERTYUIOP|ASDFGHJKL\007ZXCVBNM\011[\010\010     >|<",  // 51
    "1234567890AZERTYUIOPQSDFGHJKLM|WXCVBN./-\010\010    \006\006<<",  // 52
    "1234567890AZERTYUIOPQSDFGHJKLM\011WXCVBN./-\010\010    \006\006<<",  // 53
    "1234567890AZERTYUIOPQSDFGHJKLM|WXCVBN./-\010\010    \006\006<<",  // 54
    "1234567890AZERTYUIOPQSDFGHJKLM WXCVBN./-\010\010      <<",  // 55
    "1234567890AZERTYUIOPQSDFGHJKLM\011WXCVBN.[]\010\010      <<",  // 56
    "1234567890AZERTYUIOPQSDFGHJKLM\011WXCVBN._-\010\010      <<",  // 57
    "1234567890AZERTYUIOPQSDFGHJKLM\011WXCVBN./-\010\010      <<",  // 58
    "1234567890AZERTYUIOPQSDFGHJKLM\011WXCVBN-[]\010\010     >|<",  // 59
    "1234567890AZERTYUIOPQSDFGHJKLM\007WXCVBN-[]\010\010     >|<",  // 60
    "AZERTYUIOPQSDFGHJKLM\007WXCVBN-\011[\010\010     >|<",  // 61
    "1234567890QWERTZUIOP|ASDFGHJKL|YXCVBNM.-\010\010    \006\006<<",  // 62
    "1234567890QWERTZUIOP|ASDFGHJKL\011YXCVBNM.-\010\010    \006\006<<",  // 63
    "1234567890QWERTZUIOP|ASDFGHJKL|YXCVBNM.-\010\010      <<",  // 64
    "1234567890QWERTZUIOP|ASDFGHJKL YXCVBNM.-\010\010      <<",  // 65
    "1234567890QWERTZUIOP|ASDFGHJKL\011YXCVBNM[]\010\010      <<",  // 66
    "1234567890QWERTZUIOPASDFGHJKL_\011YXCVBNM.-\010\010      <<",  // 67
    "1234567890QWERTZUIOP|ASDFGHJKL\011YXCVBNM.-\010\010      <<",  // 68
    "1234567890QWERTZUIOP|ASDFGHJKL\011YXCVBNM[]\010\010     >|<",  // 69
    "1234567890QWERTZUIOP|ASDFGHJKL\007YXCVBNM[]\010\010     >|<",  // 70
    "QWERTZUIOP|ASDFGHJKL\007YXCVBNM\011[\010\010     >|<",  // 71
    "1234567890QWERTYUIOP|ASDFGHJKL/ZXCVBNM.-\011 \010>",  // 72
    "1234567890AZERTYUIOPQSDFGHJKLM/WXCVBN.-\010\011 >",  // 73
    "1234567890QWERTZUIOP|ASDFGHJKL/YXCVBNM.-\011 \010>",  // 74
    "1234567890\010.:><",  // 75
    "12345 67890.ABCDEFGHIJKLMNOPQRSTUVWXYZ\010\010<<",  // 76
    "12345 67890.ABCDEFGHIJKLMNOPQRSTUVWXYZ\010\010<\015",  // 77
    "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ \010><",  // 78
    "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ.\010<<",  // 79
    "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ.\010<\015",  // 80
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ \011",  // 81
};

// Numbers of settings words. A non-zero KWordTallKeyboard asks for the tall height.
// KWordKeyboardType picks the letters: 1 QWERTY, 2 AZERTY, 3 QWERTZ, and any other value leaves
// the alphabetical layouts.
constexpr int32_t KWordTallKeyboard = 874;
constexpr int32_t KWordKeyboardType = 875;
constexpr int32_t KTextFinished = 9;
constexpr int32_t KImageSet = 496;

// Both bounds are inclusive.
int32_t Within(int32_t aValue, int32_t aLow, int32_t aHigh) { return aValue >= aLow && aValue <= aHigh; }
int32_t Model() { return CPDDevice::Instance().ModelId(); }

// One row of the geometry table: rows x columns, keyboard height normal and
// tall, row font and special key font.
struct TGeometry {
    // The table rows are brace-initialised by position, so the order of these fields must not
    // change. Heights are in pixels and the fonts are numbers for GetFont.
    int32_t iRows, iColumns, iHeight, iTallHeight, iRowFont, iSpecialFont;
};

// The key rectangle of grid cell (aRow, aColumn) in aArea.
TRect CellRect(const TRect& aArea, int32_t aRows, int32_t aColumns, int32_t aRow, int32_t aColumn) {
    // Multiplying before dividing spreads the leftover pixels over the cells and makes neighbours
    // share an edge. With a width of 320 and 6 columns the edges fall at 0, 53, 106, 160, 213, 266
    // and 320; a fixed cell width of 53 would leave two pixels unused at the right.
    const int32_t w = RectWidth(aArea), h = RectHeight(aArea);
    return TRect(aArea.left + aColumn * w / aColumns, aArea.top + aRow * h / aRows,
                 aArea.left + (aColumn + 1) * w / aColumns, aArea.top + (aRow + 1) * h / aRows);
}

} // namespace

const char* KeyboardLayoutString(int32_t aNumber, char aSeparator) {
    // Layout 2 is built here because it holds the current separator, and its table entry is null.
    // The buffer is static, so a later call for layout 2 overwrites the earlier result;
    // SelectKeyboardLayout copies the string at once for that reason. The text takes 14 characters
    // and a terminator, which fits the 16 bytes.
    if (aNumber == 2) {
        static char decimal[16];
        std::snprintf(decimal, sizeof decimal, "1234567890\b%c><", aSeparator);
        return decimal;
    }
    // This model gets layout 40 without the mode key (code 9), so 14 keys instead of 15. Both
    // lengths end up in the three by five grid, here with four wider keys in the last row.
    if (aNumber == 40 && Model() == 42) return "1234567890\b>\003\r";
    // Any number outside the table, 0 included, falls back to the phone digits of layout 5, so the
    // index below stays in range.
    if (aNumber < 1 || aNumber > 81) aNumber = 5;
    return KLayouts[aNumber - 1];
}

// ---- the geometry by screen size ----------------------------------------------------------

void CGenericBrowserGadget::ChooseKeyboardGeometry(int32_t& aRows, int32_t& aColumns, int32_t& aHeight) {
    // Works in three steps: a table row picked by screen size, then SelectKeyboardLayout, which
    // may replace the grid and sets the key string, then corrections that depend on the length of
    // that string. The steps can't be swapped, because the layout choice reads the table's grid
    // and the corrections read the chosen string. The fonts are left in members, while rows,
    // columns and height go back through the references.
    const int32_t w = iCanvas ? iCanvas->Width() : 0;
    const int32_t h = iCanvas ? iCanvas->Height() : 0;
    // The length limit applies to all three reasons for a tall keyboard: a field of 128 characters
    // or more never gets one.
    const int32_t tall = (SettingsWord(KWordTallKeyboard) != 0 || (iFlags & KBrowseDigitsAndLetters) ||
                          (iFlags2 & KBrowse2Tall)) && iMaxTextLength < 128;
    const int32_t model = Model();
    TGeometry g;
    // The first match wins, so exact sizes have to stand before the ranges that contain them. For
    // instance 160 x 240 is tested before widths 129 to 160, and 240 x 240 before widths 177 to
    // 240. A 320 x 240 screen matches no size and normally reaches the last row: 4 x 8 keys, 128
    // high or 158 when tall.
    if (h <= 120) g = {4, 7, 48, 48, 1, 0};
    else if (w == 176 && (IsTouchProduct() || model == 2901 || model == 4004 || model == 4005)) {
        g = h == 220 ? TGeometry{4, 8, 106, 145, 1, 1} : h == 208 ? TGeometry{4, 8, 110, 130, 1, 1}
                                                                  : TGeometry{4, 8, 88, 108, 1, 1};
    } else if (w == 176) g = {4, 8, 0, 0, 2, 1};
    else if (w == 160 && h == 240) g = {5, 6, 129, 149, 1, 1};
    else if (Within(w, 129, 160)) g = {4, 8, 86, 106, 1, 1};
    else if (w <= 128) g = {4, 8, 54, 70, 1, 1};
    else if (Within(w, 161, 175)) g = {4, 8, 112, 142, 3, 1};
    else if (w == 240 && h == 240) g = {5, 6, 128, 158, 6, 1};
    else if ((w == 240 || w == 320) && h == 160) g = {4, 8, 75, 98, 4, 1};
    else if (w == 216 && h == 176) g = {4, 8, 95, 117, 3, 1};
    else if (Within(w, 177, 240)) g = {5, 6, 154, 183, 6, 1};
    else if (w == 320 && h == 320) g = {5, 6, 160, 193, 7, 2};
    else if (w > 439 && h == 320) g = {4, 8, 160, 194, 8, 4};
    else if (w == 320 && h == 480) g = {5, 6, 209, 270, 7, 2};
    else if (w == 320 && h == 448) g = {5, 6, 225, 290, 7, 2};
    else if (w == 480 && h == 272) {
        // The height is already decided here, so it goes into both the normal and the tall column.
        // Without a list the larger value is used even when the keyboard is not tall.
        const int32_t height = tall || !IsShown(KBrowseList) ? 186 : 156;
        g = {4, 8, height, height, 7, 4};
    } else if (w > 799 && h == 480) g = {4, 8, 260, 315, 9, 9};
    else if (w == 480 && h == 640) g = {5, 6, 287, 393, 9, 7};
    else if (w == 480 && h == 480) g = {5, 6, 234, 287, 9, 5};
    else if (w == 640 && h == 480) g = {4, 8, 234, 287, 9, 5};
    else if (w == 320 && h == 208) g = {4, 8, 103, 127, 7, 3};
    else if (model == 4001) g = {4, 8, 0, 0, 7, 3};
    else if (iMaxTextLength > 127) g = {4, 8, 124, 124, 7, 3};
    else g = {4, 8, 128, 158, 7, 3};
    aRows = g.iRows;
    aColumns = g.iColumns;
    aHeight = tall ? g.iTallHeight : g.iHeight;
    iRowFont = g.iRowFont;
    iSpecialKeyFont = g.iSpecialFont;
    iLabelFont = g.iRowFont;
    // Without a list, narrow screens use font 5 for the label. This must come before labelHeight
    // is measured, since that height is subtracted from the keyboard below.
    if (!IsShown(KBrowseList) && (w <= 160 || (w == 176 && IsTouchProduct()))) iLabelFont = 5;

    // SelectKeyboardLayout may overwrite aRows, but the height still belongs to the table's row
    // count. It is kept here so that the scaling further down divides by the right number.
    const int32_t tableRows = aRows;
    SelectKeyboardLayout(aColumns, aRows, tall, w > h);

    // Key font.
    iKeyFont = iKeyboardMode == EModeSymbols || iKeyboardMode == EModeAccented ? 8 : 10;
    // These tests run from general to special and later ones overwrite earlier ones, so their
    // order matters. At 120 high, font 4 is set first and then replaced by 3.
    if (h < 161 || w <= 176) iKeyFont = 4;
    if (w >= 480 && h >= 480) iKeyFont = 9;
    if (h <= 120) iKeyFont = 3;
    // The typed letter layouts have ten columns, so their narrow keys need a smaller font. On a
    // 240 x 320 screen the letters drop from font 10 to 6; a font 4 becomes 3, and font 1 is the
    // lower limit.
    if (w < 320 && iKeyboardMode == EModeLetters && SettingsWord(KWordKeyboardType) != 0) {
        if (iKeyFont == 10) iKeyFont = 6;
        else if (iKeyFont > 1) --iKeyFont;
    }

    // Rows and height by the number of keys.
    const int32_t n = int32_t(std::strlen(iKeyboardLayout));
    const CSpriteFont* labelFont = GetFont(iLabelFont);
    const int32_t labelHeight = labelFont ? labelFont->Height() : 12;
    // A large key set with no list beside it takes its height from the screen instead of the
    // table, leaving a fixed strip plus room for the label. A field of 128 characters or more
    // gives up further label heights, and more again in portrait.
    if (n >= 40 && !IsShown(KBrowseList)) {
        aHeight = w <= 176 ? h - 56 : h - labelHeight - 88;
        if (iMaxTextLength >= 128) {
            aHeight += 2 - labelHeight;
            if (h > w) aHeight -= 2 * labelHeight + 2;
        }
    }
    if (iFlags & (KBrowseLongitude | KBrowseLatitude)) aHeight -= 12;
    // Short key strings get a grid of their own, scaled from the table's
    // rows; a string that fills the grid its layout chose keeps it.
    const int32_t oldRows = std::max(tableRows, 1);
    // A full grid must be caught first, or the length tests below would rearrange it. The
    // longitude string has 24 keys for its 3 x 8 grid; without this test it would be turned into 5
    // x 5.
    if (n >= aRows * aColumns) {
        // kept
    } else if (n <= 5) {
        aColumns = 1;
        aRows = std::max(n, 1);
    } else if (n <= 15) {
        // Layout 24 has 13 keys: on a 320 x 240 screen the grid goes from 4 x 8 to 3 x 5 and the
        // height from 128 to 128 * 3 / 4 + 3 = 99. The quotes layout takes six columns, so that
        // its two quote marks end the first and second digit rows and the remaining three keys
        // share the last row.
        aRows = 3;
        aColumns = (iFlags2 & KBrowse2Quotes) ? 6 : 5;
        aHeight = aHeight * 3 / oldRows + 3;
    } else if (n <= 20) {
        aRows = 4;
        aColumns = 5;
        aHeight = aHeight * 4 / oldRows;
    } else if (n <= 25) {
        aRows = 5;
        aColumns = 5;
        aHeight = aHeight * 5 / oldRows;
    }
    // Long text fields on these two screens get a fixed height, replacing whatever was worked out
    // above, the screen-based height included.
    if (iMaxTextLength > 127 && aRows == 4) {
        if (w == 320 && h == 240) aHeight = 96;
        if (w == 480 && h == 272) aHeight = tall ? 186 : 156;
    }
    // The subtractions can go below zero: a table height of 0 less 12 for coordinates gives -12.
    // LayoutKeyboard places no keys for a height of 0.
    aHeight = std::max(aHeight, 0);
}

// On entry aRows and aColumns hold the table's grid, which decides between the two families of
// layouts; on return they may hold another grid that fits the chosen string. Quotes win over
// decimal entry, decimal over coordinates, and only then does the keyboard mode count. Besides the
// grid it sets iKeyboardLayoutNumber and iKeyboardLayout, and may reset the decimal separator.
void CGenericBrowserGadget::SelectKeyboardLayout(int32_t& aColumns, int32_t& aRows, int32_t aTall, int32_t aWide) {
    const uint32_t f = iFlags, f2 = iFlags2;
    const int32_t list = IsShown(KBrowseList);
    const int32_t type = SettingsWord(KWordKeyboardType);
    // A separator set for decimal entry does not outlast it: without the flag the point comes
    // back.
    if (!(f & KBrowseDecimal)) iDecimalSeparator = '.';
    int32_t layout = 0;
    if (f2 & KBrowse2Quotes) {
        layout = 1;
    } else if (f & KBrowseDecimal) {
        layout = 2;
    } else if (f & (KBrowseLongitude | KBrowseLatitude)) {
        aRows = 3;
        aColumns = 8;
        layout = (f & KBrowseLongitude) ? 3 : 4;
    } else {
        // Thirty cells is the 5 x 6 grid of the table, which uses layouts 5 to 19. The other grids
        // use the strings made for 4 x 8.
        const int32_t small = aColumns * aRows == 30;
        if (small) {
            switch (iKeyboardMode) {
                case EModeDigits:
                    if (f & KBrowsePhoneKeys) layout = 5;
                    else if (f & KBrowseFileName) layout = (f & KBrowseDigitsFallBack) ? 6 : 7;
                    else if (f & KBrowseDigitsOnly) layout = (f & KBrowseModeKey) ? 8 : 9;
                    else layout = (f & KBrowseDigitsFallBack) ? 10 : 11;
                    break;
                case EModeSymbols: layout = (f & KBrowseAltSymbols) ? 12 : 13; break;
                case EModeAccented: layout = 14; break;
                default:
                    if (list) {
                        layout = 15;
                    } else {
                        // Layouts 16 to 19 have 36 keys, which would not fit the 30 cells of the
                        // incoming grid.
                        aRows = aColumns = 6;
                        if (f & KBrowseMailKeys) layout = (f & KBrowseFreeCase) ? 17 : 18;
                        else layout = (f & KBrowseFreeCase) ? 19 : 16;
                    }
                    break;
            }
        } else {
            switch (iKeyboardMode) {
                case EModeDigits:
                    if (f & KBrowsePhoneKeys) layout = 20;
                    else if (f & KBrowseFileName) layout = (f & KBrowseDigitsFallBack) ? 21 : 22;
                    else if (f2 & KBrowse2Tall) layout = 40;
                    else if (f & KBrowseDigitsOnly) layout = (f & KBrowseModeKey) ? 23 : 24;
                    else if (!(f & KBrowseDigitsFallBack)) layout = (f & KBrowseVariantB) ? 26 : 27;
                    else layout = 25;
                    break;
                case EModeSymbols: layout = (f & KBrowseAltSymbols) ? 28 : 29; break;
                case EModeAccented: layout = 30; break;
                default:
                    if (f2 & KBrowse2Tall) {
                        aRows = 5;
                        aColumns = 10;
                        layout = 41;
                    } else if (f & KBrowseMailKeys) {
                        layout = (f & KBrowseFreeCase) ? 37 : 38;
                    } else if (!list && (f & KBrowseFreeCase)) {
                        layout = 39;
                    } else if (list) {
                        if ((f & KBrowseVariantB) && (f & KBrowseVariantA)) layout = 31;
                        else if (f & KBrowseVariantB) layout = 32;
                        else if (f & KBrowseVariantA) layout = 33;
                        else if (f2 & KBrowse2VariantD) layout = 34;
                        else layout = 35;
                    } else {
                        layout = 36;
                    }
                    break;
            }
        }
        int32_t typed = 0;
        // The keyboard type affects only the letters mode; digits, symbols and accented letters
        // keep the choice made above. As an example, type 2 with a list and no special flags gives
        // 48 + 10 = layout 58.
        if (iKeyboardMode == EModeLetters && Within(type, 1, 3)) {
            // QWERTY, AZERTY, QWERTZ: the same choices 10 numbers apart.
            typed = 1;
            const int32_t step = (type - 1) * 10;
            aRows = 5;
            aColumns = 10;
            if (!list) {
                layout = 49 + step;
                if (f & KBrowseFreeCase) {
                    layout = 50 + step;
                    if (iMaxTextLength >= 128) {
                        // Layouts 51, 61 and 71 have no digit row: 40 keys, so four rows of ten.
                        aRows = 4;
                        layout = 51 + step;
                    }
                }
            } else if (f & KBrowseVariantA) {
                layout = ((f2 & KBrowse2AltQwerty) ? 42 : 43) + step;
            } else if (f & KBrowseDigitsAndLetters) {
                layout = ((f2 & KBrowse2AltQwerty) ? 44 : 45) + step;
            } else if (f2 & KBrowse2VariantC) {
                layout = 46 + step;
            } else if (f2 & KBrowse2Tall) {
                // These three layouts are adjacent, so the type is added directly instead of in
                // steps of 10.
                layout = 72 + type - 1;
            } else if (f2 & KBrowse2VariantD) {
                layout = 47 + step;
            } else {
                layout = 48 + step;
            }
        }
        // The short numeric and the digits-and-letters keyboards, unless a
        // keyboard type chose the letters.
        if (!typed && (f & KBrowseShortNumeric)) {
            aRows = 3;
            aColumns = 5;
            layout = 75;
        } else if (!typed && (f & KBrowseDigitsAndLetters)) {
            if (aWide) {
                aRows = 4;
                aColumns = 10;
                layout = (f & KBrowseInputWithKeyboard) ? 78 : 79;
                if (list && (f & KBrowseVariantB)) layout = 80;
            } else {
                aRows = 7;
                aColumns = 6;
                layout = list && (f & KBrowseVariantB) ? 77 : 76;
            }
        }
    }
    const int32_t h = iCanvas ? iCanvas->Height() : 0;
    // This comes after every other choice because the lowest screens have room for just one
    // keyboard, the 28 keys of layout 81, whatever the flags and mode ask for.
    if (h <= 120) {
        aRows = 4;
        aColumns = 7;
        layout = 81;
    }
    iKeyboardLayoutNumber = layout;
    const char* keys = KeyboardLayoutString(layout, iDecimalSeparator);
    // The digit row of the typed letter layouts goes in landscape unless tall.
    const int32_t dropsDigits = Within(layout, 42, 48) || Within(layout, 52, 58) || Within(layout, 62, 68) ||
                                Within(layout, 72, 74);
    // Each layout in these ranges starts with its ten digits, exactly one row of the ten-column
    // grid. Skipping ten characters and one row together keeps the letters aligned: layout 48 goes
    // from 50 keys in five rows to 40 in four. Layouts 49 and 50 also start with digits but always
    // keep them.
    if (dropsDigits && aWide && !aTall) {
        keys += 10;
        --aRows;
    }
    // The copy gives the browser a string of its own, independent of the static buffer behind
    // layout 2.
    std::snprintf(iKeyString, sizeof iKeyString, "%s", keys);
    iKeyboardLayout = iKeyString;
}

// ---- the key hotspots ------------------------------------------------------------------------

void CGenericBrowserGadget::LayoutKeyboard(TRect& aBody) {
    // Cuts the keyboard off the bottom of aBody, so whatever is laid out from aBody afterwards
    // gets only the space above. Keys are first placed on the plain grid and then merged or
    // widened in a second pass. The count is cleared before the early return so that DrawKeyboard
    // has no keys to go through when the keyboard is hidden.
    iKeyCount = 0;
    if (!IsShown(KBrowseKeyboard) || iKeyboardHeight <= 0) return;
    // The keyboard never takes more than the body offers; the keys shrink instead.
    const int32_t height = std::min(iKeyboardHeight, RectHeight(aBody));
    const TRect area(aBody.left, aBody.bottom - height, aBody.right, aBody.bottom);
    aBody.bottom = area.top;
    AddHotspot(KKeyboardArea, area, 0);
    const int32_t n = std::min<int32_t>(int32_t(std::strlen(iKeyboardLayout)), KMaxKeys);
    const int32_t rows = std::max(iKeyboardRows, 1), columns = std::max(iKeyboardColumns, 1);
    iKeyCount = std::min(n, rows * columns);
    for (int32_t i = 0; i < rows * columns && i < KMaxKeys; ++i) {
        const int32_t row = i / columns, column = i % columns;
        // A cell beyond the end of the string may still hold a key from an earlier, longer layout.
        if (i >= iKeyCount) {
            RemoveHotspot(KFirstKey + i);
            continue;
        }
        TRect key = CellRect(area, rows, columns, row, column);
        // A last row that is not full spreads its keys over the whole width.
        const int32_t inLastRow = iKeyCount - (rows - 1) * columns;
        // With 13 keys in a 3 x 5 grid the last row holds three, each a third of the width.
        if (row == rows - 1 && inLastRow < columns && inLastRow > 0) key = CellRect(area, rows, inLastRow, row, column);
        AddHotspot(KFirstKey + i, key, KHotspotTouchable);
    }
    // Gaps and merged keys.
    for (int32_t i = 0; i < iKeyCount; ++i) {
        const int32_t index = KFirstKey + i;
        const char c = iKeyboardLayout[i];
        const int32_t row = i / columns;
        const int32_t rowStart = i % columns == 0;
        const int32_t sameRowNext = i + 1 < iKeyCount && (i + 1) / columns == row;
        // Backspace repeats while held. In a doubled backspace both halves get the flag, so the
        // one that survives the merge has it.
        if (c == '\b') AddHotspotFlags(index, IsShown(KBrowseList) ? KHotspotRepeatSlow : KHotspotRepeatFast);
        // A bar at the start of a row indents the row instead of widening a neighbour. With ten
        // keys on a width of 320, half is 16: the key after the bar moves from 32 to 16 and the
        // last key ends at 304, leaving 16 free at both ends.
        if (c == '|' && rowStart) {
            const int32_t half = RectWidth(GetHotspot(index).Rect()) / 2;
            RemoveHotspot(index);
            for (int32_t j = i + 1; j < iKeyCount && j / columns == row; ++j) MoveHotspot(KFirstKey + j, -half, 0);
            // The first key keeps its place at half a key from the edge.
            if (sameRowNext) {
                TRect first = GetHotspot(index + 1).Rect();
                // Cell widths can differ by a pixel. On a width of 176 the first cell is 17 wide
                // and half is 8, so the next key would move from 17 to 9; its left edge is set to
                // 8 here.
                first.left = area.left + half;
                SetHotspotRect(index + 1, first);
            }
            continue;
        }
        // A cancel text of -1 drops the cancel key, and its place is shared out like a bar's. Take
        // ">|<" at 200, 240 and 280 with 40-pixel keys: dropping '>' extends the key before it to
        // 220 and starts the bar there. The bar then covers 220 to 280 with its centre at 250, so
        // the key before ends at 250 and '<' runs from 250 to 320.
        if (c == '|' || (c == '>' && iCancelKeyText == -1)) {
            const TRect gap = GetHotspot(index).Rect();
            const int32_t centre = (gap.left + gap.right) / 2;
            RemoveHotspot(index);
            // The nearest key still there before it in the row (a dropped
            // '>' next to a bar leaves both places to its neighbours).
            int32_t previous = i - 1;
            while (previous >= 0 && previous / columns == row && !IsHotspotPresent(KFirstKey + previous)) --previous;
            if (previous >= 0 && previous / columns == row) {
                TRect before = GetHotspot(KFirstKey + previous).Rect();
                before.right = centre;
                SetHotspotRect(KFirstKey + previous, before);
            }
            if (sameRowNext) {
                TRect after = GetHotspot(index + 1).Rect();
                after.left = centre;
                SetHotspotRect(index + 1, after);
            }
            continue;
        }
        // Equal neighbours collapse into the last one, which takes over the left edge. A run of
        // six spaces thus works through in five steps, each removing one key, until the sixth
        // covers all six cells. Keys in different rows are not merged.
        if (sameRowNext && iKeyboardLayout[i + 1] == c && IsHotspotPresent(index)) {
            TRect next = GetHotspot(index + 1).Rect();
            next.left = GetHotspot(index).iLeft;
            SetHotspotRect(index + 1, next);
            RemoveHotspot(index);
        }
    }
    // Names are given after merging, so only the hotspots that remain get one.
    if (iEnvironment && iEnvironment->IsTestScriptActive()) NameKeyHotspots(iKeyboardLayout);
}

// Gives test scripts a fixed name for a key. Codes with a special role get a word, and other codes
// appear as the character itself, such as KEY_A. A negative code becomes KEY_UNKNOWN.
void CGenericBrowserGadget::NameKeyHotspot(int32_t aHotspot, int32_t aKeyCode) {
    char name[24];
    switch (aKeyCode) {
        case 6: std::snprintf(name, sizeof name, "KEY_VOICE_RECOG"); break;
        case 7: std::snprintf(name, sizeof name, "KEY_SWITCH_CASE"); break;
        case 8: std::snprintf(name, sizeof name, "KEY_BACKSPACE"); break;
        case 9: std::snprintf(name, sizeof name, "KEY_SWITCH_KB"); break;
        case 13: std::snprintf(name, sizeof name, "KEY_DONE"); break;
        case 20: std::snprintf(name, sizeof name, "KEY_UP"); break;
        case 21: std::snprintf(name, sizeof name, "KEY_DOWN"); break;
        case 22: std::snprintf(name, sizeof name, "KEY_LEFT"); break;
        case 23: std::snprintf(name, sizeof name, "KEY_RIGHT"); break;
        case '<': std::snprintf(name, sizeof name, "KEY_DONE_CANCEL"); break;
        case '>': std::snprintf(name, sizeof name, "KEY_CANCEL"); break;
        case '[': std::snprintf(name, sizeof name, "KEY_SWITCH_SYMB"); break;
        case ']': std::snprintf(name, sizeof name, "KEY_SWITCH_NUMB"); break;
        default:
            if (aKeyCode < 0) std::snprintf(name, sizeof name, "KEY_UNKNOWN");
            else std::snprintf(name, sizeof name, "KEY_%c", char(aKeyCode));
            break;
    }
    RegisterHotspotName(&aHotspot, name);
}

// Expects the string the hotspots were laid out from, since position i stands for hotspot
// KFirstKey + i. A null string names nothing. The cast keeps accented letters above 127 from
// turning negative and being named unknown where char is signed.
void CGenericBrowserGadget::NameKeyHotspots(const char* aKeys) {
    for (int32_t i = 0; aKeys && aKeys[i] && i < KMaxKeys; ++i) {
        if (IsHotspotPresent(KFirstKey + i)) NameKeyHotspot(KFirstKey + i, static_cast<uint8_t>(aKeys[i]));
    }
}

// ---- drawing ---------------------------------------------------------------------------------

void CGenericBrowserGadget::DrawKeyboard(int32_t aFillStyle) {
    // Paints only the keys whose hotspot has the redraw flag, unless the whole area is due. Key
    // meanings come from the same string that LayoutKeyboard used, so the two must not get out of
    // step.
    if (!iCanvas || !IsShown(KBrowseKeyboard) || iKeyboardHeight == 0 || !IsHotspotPresent(KKeyboardArea)) return;
    CCanvas& canvas = *iCanvas;
    const int32_t frameColour = MakeColour(160, 160, 220);
    const int32_t letterColour = MakeColour(204, 204, 255);
    const int32_t digitColour = (iFlags & (KBrowseDigitsAndLetters | KBrowseLongitude | KBrowseLatitude))
                                    ? MakeColour(160, 220, 220)
                                    : letterColour;
    // Filling the background wipes out the keys, so all of them are highlighted again before the
    // loop below, which skips any key without the redraw flag.
    if (HotspotHasFlags(KKeyboardArea, KHotspotRedraw)) {
        canvas.FillRect(GetHotspot(KKeyboardArea).Rect(), ListColour(38), aFillStyle | KFlatFill);
        for (int32_t i = 0; i < iKeyCount; ++i) HighlightHotspot(KFirstKey + i);
    }
    for (int32_t i = 0; i < iKeyCount; ++i) {
        const int32_t index = KFirstKey + i;
        // Gaps and the removed halves of wide keys have no hotspot and are passed over here.
        if (!IsHotspotPresent(index) || !HotspotHasFlags(index, KHotspotRedraw)) continue;
        const uint32_t c = static_cast<uint8_t>(iKeyboardLayout[i]);
        const int32_t pressed = iPressedHotspot == index;
        TRect key = GetHotspot(index).Rect();
        // Neighbouring cells share an edge, so taking one pixel off the right and bottom leaves a
        // thin line of background between keys.
        key.right -= 1;
        key.bottom -= 1;
        if (HasThemeColour(43)) canvas.FillRect(key, GetThemeColour(43), KFlatFill);
        const int32_t colour = (c >= '0' && c <= '9') ? digitColour : letterColour;
        DrawButtonFrame(key, pressed ? frameColour : colour, pressed, 2);
        const int32_t text = ListColour(pressed ? 40 : 39);
        // Image keys.
        const CSprite* image = nullptr;
        if (c == 6) image = GetImage(493, 3);
        else if (c == 7) image = GetImage(KImageSet, iShift ? 19 : 99);
        else if (c == 8) image = GetImage(KImageSet, 31);
        else if (c == 9 && (iFlags & (KBrowseLongitude | KBrowseLatitude)))
            image = RectWidth(key) >= 101 && RectHeight(key) >= 71 ? GetImage(448, 5) : GetImage(KImageSet, 43);
        // A missing image must count as none, or the placeholder would be drawn and the key would
        // never reach its text label.
        if (image == PlaceholderSprite()) image = nullptr;  // not in the packs: a label
        if (image) {
            SetTextColours(ListColour(pressed ? 42 : 41), colour);
            DrawSpriteCentred(key, image);
            ResetTextStyle();
            continue;
        }
        // Labels.
        Tbuf<64> label;
        switch (c) {
            case 3:
            case '<': label.CopyZ(GetText(iDoneButtonText)); break;
            case 6: label.CopyZ("Voice"); break;
            case 7: label.CopyZ(iShift ? "ABC" : "abc"); break;
            case 8: label.CopyZ("<-"); break;
            case 9:
                // With the mode key flag the screen supplies its own caption; otherwise the key
                // names the mode it leads to, "ABC" from digits and "123" from the others.
                if ((iFlags & KBrowseModeKey) && iModeKeyText >= 0) label.CopyZ(GetText(iModeKeyText));
                else label.CopyZ(iKeyboardMode == EModeDigits ? "ABC" : "123");
                break;
            case 13: label.CopyZ(GetText(KTextFinished)); break;
            // A negative text number must not reach GetText. The empty label leaves just the
            // button frame.
            case '>': label.CopyZ(iCancelKeyText >= 0 ? GetText(iCancelKeyText) : ""); break;
            case '[': label.CopyZ("\344\366\374"); break;
            case ']': label.CopyZ("#&?"); break;
            default: {
                uint32_t shown = c;
                // The strings hold one fixed case. Only free-case input lets the shift state
                // change the letter shown; elsewhere the key shows the character as it stands in
                // the string.
                if ((iFlags & KBrowseFreeCase) && c < 256) shown = iShift ? UpperByte(uint8_t(c)) : LowerByte(uint8_t(c));
                label.AppendChar(shown);
                break;
            }
        }
        // Single characters use the large key font, while longer captions are fitted into the key
        // with the special font. An empty label matches neither branch.
        if (label.Length() == 1) {
            int32_t size = iKeyFont;
            const bool plain = c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
            // Font 10 is used only for space, digits and the capitals A to Z; any other character
            // on such a keyboard switches to font 8. The test looks at the key's code and not at
            // the letter shown, so a letter displayed in lower case keeps font 10.
            if (size == 10 && !plain) size = 8;
            TRect labelRect = key;
            // Fonts 10 and 8 need opposite vertical shifts, four pixels down and four up, applied
            // after the switch above so that the shift matches the font really used.
            labelRect.Move(0, size == 10 ? 4 : size == 8 ? -4 : 0);
            SetTextColours(text, colour);
            TTextExtent extent;
            DrawTextLine(extent, KTextCentre | KTextMiddle, label, labelRect, GetFont(size));
            ResetTextStyle();
        } else if (label.Length() > 1) {
            DrawTextFitted(key, label, iSpecialKeyFont, ListColour(39));
        }
    }
}

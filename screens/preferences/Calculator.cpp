/*
 * Holds an expression as text with a cursor in it, edits it from key codes or from taps on a drawn
 * keypad, and evaluates it again after each edit. A tap is matched to a hotspot, the hotspot
 * number gives the key, and the key's command text goes to PressKey, which passes plain characters
 * and editing keys on to HandleCommand and inserts function names itself. Layout rebuilds the
 * keypad from the page's layout string, so a change of page, of the inverse or hyperbolic flag or
 * of the angle unit needs a Layout before the key texts agree with the state.
 */
#include "screens/preferences/Calculator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/text/Tdes.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/fonts/SpriteFont.h"

namespace {

constexpr int32_t KTextFinished = 9;  // "StrFinished"
constexpr int32_t KTextNext = 11;     // "StrNext"

int32_t FontHeight(const CSpriteFont* aFont) { return aFont ? aFont->Height() : 0; }

// Folds the ASCII letters a to z and compares the rest byte by byte. The loop stops at the shorter
// text, so the last line decides: "<" against "<-" compares 0 with '-' and is not equal.
bool SameIgnoringCase(const char* aA, const char* aB) {
    for (; *aA && *aB; ++aA, ++aB) {
        char a = *aA, b = *aB;
        if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = char(b - 'a' + 'A');
        if (a != b) return false;
    }
    return *aA == *aB;
}

// A key's template with the "%s" places filled: the first with aFirst, the
// second with aSecond; the result is cut to the key's text size.
void FillTemplate(char* aOut, int32_t aSize, const char* aTemplate, const char* aFirst, const char* aSecond) {
    int32_t n = 0;
    // Counts the places met so far: the first takes aFirst, and a third or later one would take
    // aSecond again. With "a" and "h", "%scos%s" becomes "acosh"; with two empty texts it becomes
    // "cos".
    int32_t used = 0;
    for (const char* c = aTemplate; *c && n < aSize - 1; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            const char* with = used++ == 0 ? aFirst : aSecond;
            for (; *with && n < aSize - 1; ++with) aOut[n++] = *with;
            // Steps over the 's'; the loop's own step then passes the '%' place as a whole. A '%'
            // without an 's' after it is copied like other text.
            ++c;
            continue;
        }
        aOut[n++] = *c;
    }
    aOut[n] = 0;
}

}  // namespace

// Page 0 has 4 rows of 7 keys, page 1 has 4 rows of 8. Spaces only align the source and are
// dropped by the parser. A label without a colon is its own command, and each text must fit in
// KKeyTextSize characters before its places are filled: "%scos%s" takes 7 of the 8.
const char* const CCalculatorGadget::KPageLayouts[2] = {
    "MC;(;      /;7;8;9;C|MR;);    x:*;4;5;6;<-|MS;x^y:^;  +;1;2;3;->|M+;sqrt:V; -;0;.;E;BS:<<",
    "%scos%s;log;     (;   /;7;8;9;C|%ssin%s; ln;     ); x:*;4;5;6;<-|%stan%s;  e;    pi;   +;1;2;3;->|inv;    hyp; "
    "$rad$;   -;0;.;E;BS:<<",
};

CCalculatorGadget::CCalculatorGadget(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 55) {
    iClassName = "CCalculatorGadget";
}

// Clears the expression, the memory and the modes. iLastValue keeps its old value, but M+ and MS
// look at iResult first, so it can't reach the memory until an expression has evaluated. The
// evaluator holds its own angle mode and must be told along with iAngleMode.
void CCalculatorGadget::Start(void*) {
    iPage = 0;
    iExpression[0] = 0;
    iCursor = 0;
    iResult[0] = 0;
    iMemory = 0;
    iInverse = 0;
    iHyperbolic = 0;
    iAngleMode = CExpression::KDegrees;
    iEvaluator.SetAngleMode(iAngleMode);
    Prepare();
}

void CCalculatorGadget::Prepare() {
    SetTitleColourScheme(4);
    SetMessageText(nullptr);
    Layout();
    Invalidate();
}

// Works in two passes: the first counts rows over the whole string and columns over its first row,
// the second fills iKeys row by row. Key n is row * iColumns + column, so the column count has to
// be known before a key is stored.
void CCalculatorGadget::ParseKeypadLayout() {
    const char* layout = KPageLayouts[iPage & 1];
    iRows = 1;
    iColumns = 0;
    for (const char* c = layout; *c; ++c) {
        if (*c == '|') ++iRows;
    }
    for (const char* c = layout; *c && *c != '|'; ++c) {
        if (*c == ';') ++iColumns;
    }
    ++iColumns;
    iRows = std::min(iRows, KMaxRows);
    iColumns = std::min(iColumns, KMaxColumns);
    // Zeroing does more than clear the old page: the parser writes at most 8 characters into
    // 9-byte fields and adds no terminator, so the ninth byte has to be zero already for the
    // strcpy below to stop.
    std::memset(iKeys, 0, sizeof(iKeys));
    int32_t row = 0, column = 0;
    int32_t length = 0;
    bool afterColon = false;
    for (const char* c = layout;; ++c) {
        if (*c == 0 || *c == ';' || *c == '|') {
            // A separator, or the end of the string, closes the current key. "x:*" ends with label
            // "x" and command "*", while "log" had no colon and gets its label as command. The end
            // of the string is handled before the break, or the last key would have no command.
            TKey& key = iKeys[row * iColumns + column];
            if (!afterColon) std::strcpy(key.iCommandTemplate, key.iLabelTemplate);
            if (*c == 0) break;
            if (*c == '|') {
                ++row;
                column = 0;
                // Leaves before a row past the clamped count could be written outside the key
                // table.
                if (row >= iRows) break;
            } else if (column + 1 < iColumns) {
                ++column;
            }
            length = 0;
            afterColon = false;
            continue;
        }
        if (*c == ' ') continue;
        TKey& key = iKeys[row * iColumns + column];
        // Only the first colon of a key switches from label to command; a second one would be
        // stored as text.
        if (*c == ':' && !afterColon) {
            afterColon = true;
            length = 0;
            continue;
        }
        char* into = afterColon ? key.iCommandTemplate : key.iLabelTemplate;
        if (length < KKeyTextSize) into[length++] = *c;
    }
}

// Turns the templates into the texts shown and executed. Label and command get the same prefix and
// suffix, so with the inverse flag on, the key that reads "acos" also inserts "acos". The
// templates stay untouched, which lets the flags be switched back and forth.
void CCalculatorGadget::UpdateKeyTexts() {
    static const char* const KModes[3] = {"deg", "rad", "grd"};
    const char* inverse = iInverse ? "a" : "";
    const char* hyperbolic = iHyperbolic ? "h" : "";
    for (int32_t i = 0; i < iRows * iColumns; ++i) {
        TKey& key = iKeys[i];
        // The angle key shows the unit now in force, taken from KModes by iAngleMode. The order of
        // KModes must therefore match the evaluator's mode numbers.
        if (SameIgnoringCase(key.iLabelTemplate, "$rad$")) {
            std::snprintf(key.iLabel, sizeof(key.iLabel), "%s", KModes[iAngleMode % 3]);
            std::snprintf(key.iCommand, sizeof(key.iCommand), "%s", KModes[iAngleMode % 3]);
            continue;
        }
        FillTemplate(key.iLabel, sizeof(key.iLabel), key.iLabelTemplate, inverse, hyperbolic);
        FillTemplate(key.iCommand, sizeof(key.iCommand), key.iCommandTemplate, inverse, hyperbolic);
    }
}

// Cuts the area left by the title bar and the bottom buttons into an upper part with two text
// boxes and a keypad, then gives each key a hotspot. The hotspot numbers follow the key order,
// KKeypad + 1 being key 0; DrawBody and PointerUp rely on that.
void CCalculatorGadget::Layout() {
    CTitledGadget::Layout();
    SetTitleText("");
    SetTitle(-1, KTextFinished, 0);
    SetExtraButtons(KTextNext, -1);
    if (!iCanvas) return;
    const int32_t w = iCanvas->Width(), h = iCanvas->Height();
    TRect body(0, 0, w, h);
    LayoutTitleBar(body, 1);
    LayoutBottomButtons(body);
    AddHotspot(KBody, body, 0);
    // The keypad takes the lower 70 percent: a body 200 high gives it 140 and leaves 60 for the
    // two boxes.
    const int32_t keypadHeight = (body.bottom - body.top) * 70 / 100;
    const TRect keypad(body.left, body.bottom - keypadHeight, body.right, body.bottom);
    AddHotspot(KKeypad, keypad, 0);
    const TRect upper(body.left, body.top, body.right, keypad.top);
    AddHotspot(KUpper, upper, 0);
    const int32_t half = (upper.bottom - upper.top) / 2;
    AddHotspot(KExpressionBox, TRect(upper.left + 3, upper.top + 3, upper.right - 3, upper.top + half - 3), 0);
    AddHotspot(KResultBox, TRect(upper.left + 3, upper.top + half + 3, upper.right - 3, upper.bottom - 3), 0);
    // Must come before the cells are computed, because it sets iRows and iColumns for the current
    // page.
    ParseKeypadLayout();
    UpdateKeyTexts();
    iKeyFontSize = w < 480 ? 4 : 6;
    iKeyColour = MakeColour(204, 204, 255);
    // The pages differ in key count, 28 and 32. Without this, going from page 1 back to page 0
    // would leave the last four cells of the larger page in place.
    for (int32_t i = KKeypad + 1; i < HotspotCapacity(); ++i) RemoveHotspot(i);
    const int32_t rowHeight = keypadHeight / std::max(1, iRows);
    // Whole pixels only, so a remainder stays unused at the right and bottom edges: 320 pixels
    // over 7 columns gives cells of 45 and leaves 5.
    const int32_t cellWidth = (keypad.right - keypad.left) / std::max(1, iColumns);
    for (int32_t r = 0; r < iRows; ++r) {
        for (int32_t c = 0; c < iColumns; ++c) {
            const int32_t n = r * iColumns + c + 1;
            if (KKeypad + n >= HotspotCapacity()) break;
            const TRect cell(keypad.left + c * cellWidth, keypad.top + r * rowHeight,
                             keypad.left + (c + 1) * cellWidth, keypad.top + (r + 1) * rowHeight);
            AddHotspot(KKeypad + n, cell, KHotspotTouchable);
        }
    }
    Invalidate();
}

// Gives the next font size down, or -1 when there is none. Size 0 is reached only on canvases up
// to 176 wide; elsewhere the steps end at 1.
int32_t CCalculatorGadget::NextSmallerSize(int32_t aSize) const {
    const int32_t smallest = iCanvas && iCanvas->Width() <= 176 ? 0 : 1;
    return aSize > smallest ? aSize - 1 : -1;
}

void CCalculatorGadget::ShownExpression(char* aOut, int32_t aSize) const {
    const int32_t length = int32_t(std::strlen(iExpression));
    const int32_t cursor = std::clamp(iCursor, 0, length);
    // With "12+3" and the cursor at 2 this writes "12=+3". The mark exists only in the shown copy;
    // iExpression holds no "=" for it.
    std::snprintf(aOut, size_t(aSize), "%.*s=%s", cursor, iExpression, iExpression + cursor);
}

// Finds a way to show the text in the box in three steps: a font lower than the box, then wrapped
// lines if they fit, then smaller fonts, and at last dropping characters from the front. A
// negative aCursor means no cursor mark, as for the result.
void CCalculatorGadget::DrawFittedText(int32_t aColour, const char* aText, const TRect& aBox, int32_t aCursor) {
    if (!iCanvas) return;
    const int32_t boxWidth = aBox.right - aBox.left, boxHeight = aBox.bottom - aBox.top;
    int32_t size = iCanvas->Width() >= 480 && iCanvas->Height() >= 480 ? 9 : 8;
    while (GetFont(size) && FontHeight(GetFont(size)) >= boxHeight) {
        const int32_t next = NextSmallerSize(size);
        if (next < 0) break;
        size = next;
    }
    char text[404];
    const int32_t length = int32_t(std::strlen(aText));
    const int32_t kept = std::min(length, 403);
    if (aCursor >= 0) {
        const int32_t at = std::min(aCursor, kept);
        std::snprintf(text, sizeof(text), "%.*s=%.*s", at, aText, std::min(kept - at, 402 - at), aText + at);
    } else {
        std::snprintf(text, sizeof(text), "%.*s", kept, aText);
    }
    const char* shown = text;
    SetTextColours(aColour, KIndexWhite);
    // Each pass either draws and returns, takes a smaller size or drops one character, so the loop
    // ends. Characters go only when no smaller usable font is left.
    while (*shown && GetFont(size) && iCanvas->MeasureText(shown, GetFont(size)) >= boxWidth) {
        TTextExtent extent;
        iCanvas->MeasureTextBalanced(extent, shown, boxWidth, GetFont(size));
        // Wrapping counts as a fit only if the widest line, the total height and the overflow flag
        // all agree; otherwise the single line is shrunk further.
        if (extent.iWidest < boxWidth && extent.iHeight < boxHeight && !extent.iOverflow) {
            TTextExtent drawn;
            iCanvas->DrawText(drawn, KTextWrap | KTextCentre | KTextMiddle | KTextInPlace, shown, aBox, GetFont(size));
            ResetTextStyle();
            return;
        }
        const int32_t next = NextSmallerSize(size);
        if (next >= 0 && GetFont(next) && FontHeight(GetFont(next)) < boxHeight) size = next;
        else ++shown;  // the end of the expression stays in sight
    }
    TTextExtent drawn;
    iCanvas->DrawText(drawn, KTextCentre | KTextMiddle | KTextInPlace | KTextNoDots, shown, aBox, GetFont(size));
    ResetTextStyle();
}

// The body first, then the title band, the bottom bar and the flash
// message over everything, as on every screen.
void CCalculatorGadget::Draw() {
    DrawBody();
    CTitledGadget::Draw();
}

void CCalculatorGadget::DrawBody() {
    if (!iCanvas || !IsHotspotPresent(KBody)) return;
    DrawThemedBox(GetHotspot(KBody).Rect(), 5);
    const TRect expressionBox = GetHotspot(KExpressionBox).Rect();
    const TRect resultBox = GetHotspot(KResultBox).Rect();
    iCanvas->FillRect(expressionBox, KIndexWhite, 3);
    iCanvas->FillRect(resultBox, KIndexWhite, 3);
    // Black text on the white boxes.
    DrawFittedText(KIndexBlack, iExpression, expressionBox, iCursor);
    DrawFittedText(KIndexBlack, iResult, resultBox, -1);
    const CSpriteFont* font = GetFont(iKeyFontSize);
    for (int32_t i = 0; i < iRows * iColumns; ++i) {
        const int32_t hotspot = KKeypad + 1 + i;
        // Skips keys without a label and keys that got no hotspot because the hotspot table was
        // full.
        if (!iKeys[i].iLabel[0] || !IsHotspotPresent(hotspot)) continue;
        const TRect cell = GetHotspot(hotspot).Rect();
        DrawButtonFrame(cell, iKeyColour, PressedHotspot() == hotspot ? 1 : 0, 3);
        TRect inner = cell;
        inner.Shrink(2, 2);
        SetTextColours(KIndexBlack, iKeyColour);
        TTextExtent extent;
        DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(iKeys[i].iLabel), inner, font);
        ResetTextStyle();
    }
}

// Evaluates the whole expression wherever the cursor stands. A failure empties the result but
// keeps iLastValue, which is why the memory keys test iResult before they use that value.
void CCalculatorGadget::Recalculate() {
    double value = 0;
    if (iEvaluator.Evaluate(iExpression, value)) {
        iLastValue = value;
        FormatNumber(value, iResult, sizeof(iResult));
    } else {
        iResult[0] = 0;
    }
}

// Inserts at the cursor, whole or not at all, so a function name is not cut in half at the length
// limit.
void CCalculatorGadget::Insert(const char* aText) {
    const int32_t length = int32_t(std::strlen(iExpression));
    const int32_t add = int32_t(std::strlen(aText));
    if (length + add > KMaxText) return;  // a full expression takes nothing more
    iCursor = std::clamp(iCursor, 0, length);
    // The extra byte moves the terminator too. With "12", the cursor at 1 and "+" to insert, two
    // bytes move and the text becomes "1+2" with the cursor at 2.
    std::memmove(iExpression + iCursor + add, iExpression + iCursor, size_t(length - iCursor) + 1);
    std::memcpy(iExpression + iCursor, aText, size_t(add));
    iCursor += add;
}

int32_t CCalculatorGadget::HandleCommand(int32_t aCode) {
    AdjustKeyForHandedness(aCode);
    const int32_t length = int32_t(std::strlen(iExpression));
    switch (aCode) {
        case 8:
            if (iCursor > 0) {
                --iCursor;
                // The cursor has already stepped back, so length - iCursor counts the characters
                // after the deleted one plus the terminator. For "123" with the cursor at the end,
                // one byte moves: the terminator.
                std::memmove(iExpression + iCursor, iExpression + iCursor + 1, size_t(length - iCursor));
            }
            Recalculate();
            break;
        case 14:
            iPage ^= 1;
            Layout();
            Invalidate();
            break;
        case KKeyLeft:
            if (iCursor > 0) --iCursor;
            Recalculate();
            break;
        case KKeyRight:
            if (iCursor < length) ++iCursor;
            Recalculate();
            break;
        case '=': Recalculate(); break;
        case '(': case ')': case '*': case '+': case '-': case '.': case '/': case 'E': case '^':
        case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
            const char text[2] = {char(aCode), 0};
            Insert(text);
            Recalculate();
            break;
        }
        case 'e':
            Insert("E");
            Recalculate();
            break;
        // A code not handled above closes the calculator, so callers must filter what they pass
        // on. PressKey does so for single characters.
        default:
            Close();
            return 1;
    }
    Invalidate();
    return 1;
}

// Compares whole commands without regard to case, so the named keys must be tested before the
// branches that treat the command as text to insert.
void CCalculatorGadget::PressKey(const char* aCommand) {
    if (SameIgnoringCase(aCommand, "<-")) HandleCommand(KKeyLeft);
    else if (SameIgnoringCase(aCommand, "->")) HandleCommand(KKeyRight);
    else if (SameIgnoringCase(aCommand, "<<")) HandleCommand(8);
    else if (SameIgnoringCase(aCommand, "C")) {
        iExpression[0] = 0;
        iCursor = 0;
        Recalculate();
    } else if (SameIgnoringCase(aCommand, "MR")) {
        char number[64];
        Insert(FormatNumber(iMemory, number, sizeof(number)));
        Recalculate();
    } else if (SameIgnoringCase(aCommand, "M+")) {
        if (iResult[0]) iMemory += iLastValue;
    } else if (SameIgnoringCase(aCommand, "MS")) {
        if (iResult[0]) iMemory = iLastValue;
    } else if (SameIgnoringCase(aCommand, "MC")) {
        iMemory = 0;
    } else if (SameIgnoringCase(aCommand, "inv") || SameIgnoringCase(aCommand, "hyp")) {
        // The reference lets one branch serve both flags. Layout then builds the key texts again,
        // so the function keys change their names and commands at once.
        int32_t& flag = SameIgnoringCase(aCommand, "inv") ? iInverse : iHyperbolic;
        flag = !flag;
        Invalidate();
        Layout();
    } else if (SameIgnoringCase(aCommand, "deg") || SameIgnoringCase(aCommand, "rad") ||
               SameIgnoringCase(aCommand, "grd")) {
        // The key steps to the next unit whatever name it carries: from index 0, "deg", to 1,
        // "rad", then 2, "grd", and back to 0.
        iAngleMode = (iAngleMode + 1) % 3;
        iEvaluator.SetAngleMode(iAngleMode);
        Recalculate();
        Invalidate();
        Layout();
    } else if (aCommand[0] && !aCommand[1] && aCommand[0] != 'e' && aCommand[0] != 'V') {
        if (std::strchr("()*+-./0123456789E^", aCommand[0])) HandleCommand(aCommand[0]);
    } else if (aCommand[0]) {
        Insert(aCommand);
        Recalculate();
    }
    Invalidate();
}

int32_t CCalculatorGadget::PointerUp(const TPoint& aPoint) {
    CTitledGadget::PointerUp(aPoint);
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    if (index == KButton1) HandleCommand(KKeyBack);
    else if (index == KButton2) HandleCommand(14);
    else if (index > KKeypad && index <= KKeypad + iRows * iColumns) PressKey(iKeys[index - KKeypad - 1].iCommand);
    Invalidate();
    return index;
}

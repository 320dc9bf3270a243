// What an on-screen keyboard needs of the screen it is drawn on: the input
// text and its limits, the screen's two input-flag words, the list it may
// choose from, the labels of its special keys and the hooks through which
// a key ends up as an action of the screen. List screens and the text
// input screen implement it; keyboards change the text only through
// SetInputText.
#pragma once
#include <cstdint>

#include "ui/generic/BrowserFlags.h"

class CAnyGadget;
class CGameEnvironment;
class CKeyboard;
class TKeyboardSet;
class Tdes;

// The input text holds at most this many bytes; keys never type more than
// KMaxTypedLength characters.
constexpr int32_t KInputTextSize = 403;
constexpr int32_t KMaxTypedLength = 198;
// The input field and the keyboard area among the screen's hotspots; keys
// follow from KFirstKeyHotspot.
constexpr int32_t KInputFieldHotspot = 16;
constexpr int32_t KKeyboardHotspot = 10;
constexpr int32_t KFirstKeyHotspot = 18;

// The open map as the keyboards see it: its current country and the
// country's language (three letters each, empty when no map is open),
// whether its names use a second alphabet, and where its area lies.
struct TKeyboardMapInfo {
    char iCountry[4] = {};
    char iLanguage[4] = {};
    int32_t iSecondAlphabet = 0;
    int32_t iNorthAmerican = 0;
    int32_t iInChina = 0;
    int32_t iInTaiwan = 0;
};

// The open map of an environment as the keyboards see it (empty without
// an environment or a map).
TKeyboardMapInfo EnvironmentKeyboardMap(CGameEnvironment* aEnvironment);

class MKeyboardScreen {
public:
    virtual CAnyGadget& KeyboardGadget() = 0;  // the screen itself
    virtual Tdes& InputText() = 0;             // KInputTextSize bytes
    virtual int32_t MaxInputLength() = 0;
    virtual int32_t DecimalSeparator() = 0;
    virtual int32_t IsTextFresh() = 0;  // the first typed key replaces the text
    virtual void SetTextFresh(int32_t aFresh) = 0;
    virtual int32_t BrowserFlags() = 0;
    virtual void SetBrowserFlags(int32_t aFlags) = 0;
    virtual int32_t BrowserFlags2() = 0;
    virtual int32_t FirstShownRow() = 0;
    virtual int32_t ItemCount() = 0;
    virtual int32_t IsBusy() = 0;
    // Text ids of the CANCEL, DONE_CANCEL and SWITCH key labels (-1 none).
    virtual int32_t CancelTextId() = 0;
    virtual int32_t DoneTextId() = 0;
    virtual int32_t ModeKeyTextId() = 0;
    virtual void OnTextChanged() = 0;
    virtual void OnCancel() = 0;
    virtual void SelectItem(int32_t aIndex) = 0;
    virtual void OnDone() = 0;
    virtual CKeyboard* GetScreenKeyboard() = 0;  // not owned; null none
    virtual TKeyboardSet* KeyboardSet() = 0;     // null without one
    // The screen's rows below the list shrink with the keyboard.
    virtual void SetRowsPerPage(int32_t /*aRows*/) {}
    virtual int32_t RowFontHeight() { return 0; }
    virtual TKeyboardMapInfo KeyboardMap() = 0;
    // The current position from the position tracker in 1/100,000 degree
    // (x longitude, y latitude): 0 without a tracker.
    virtual int32_t KeyboardPosition(int32_t& /*aLongitude*/, int32_t& /*aLatitude*/) { return 0; }

protected:
    ~MKeyboardScreen() = default;
};

// The one way keyboards change the input text: copies aText when it
// differs, cleans a file name (flag KBrowseFileName), redraws the input
// field and tells the screen.
void SetInputText(MKeyboardScreen& aScreen, const Tdes& aText);

// CKeyboard: the base of every on-screen keyboard. A keyboard keeps one
// character per key cell of its grid (printable characters by their
// character code, special keys by control characters of the layout
// strings), turns a cell into a key code, lays its keys out over the lower
// part of a screen, draws them and turns a pressed key into a change of
// the screen's input text or an action of the screen.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "ui/keyboards/KeyboardScreen.h"

class Tdes;

// Key codes below zero.
enum : int32_t {
    KKeyDoneCancel = -2,
    KKeyCancel = -3,
    KKeyDone = -4,
    KKeySwitchSymbols = -5,
    KKeySwitchExtended = -6,
    KKeySwitchKeyboard = -7,
    KKeyBackspace = -8,
    KKeyMarker = -9,
    KKeySwitchNumbers = -10,
    KKeyCurrentPosition = -11,
    KKeyScreenMode = -12,
    KKeyIcon = -13,
    KKeyPredictiveFirst = -14,
    KKeyPredictiveWhole = -15,
    KKeyUpperCase = -20,  // SWITCH_CASE in lower case: go to upper
    KKeyLowerCase = -21,  // SWITCH_CASE in upper case (more candidates on the handwriting keyboard)
    KKeyVoice = -22,
    KKeyHide1 = -24,
    KKeyHide2 = -25,
    KKeyVoiceOrCancel = -30,
    KKeyOwnBackspace = -31,
    KKeyOwnDone = -32,
};

// Layout characters of special keys.
constexpr char KLayoutVoice = 6;
constexpr char KLayoutCase = 7;
constexpr char KLayoutBackspace = 8;
constexpr char KLayoutSwitch = 9;
constexpr char KLayoutDone = 13;

// Stored character codes of the candidate keyboard's keys.
uint16_t KeyPageUpCode();
uint16_t KeyPageDownCode();
uint16_t KeyFillerCode();  // the ideographic space

// Settings words of the keyboards.
constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordCoordinateFormat = 810;
constexpr int32_t KWordLargeKeyboard = 874;
constexpr int32_t KWordKeyboardType = 875;
constexpr int32_t KWordInstalledKeyboards = 876;
constexpr int32_t KWordCurrentKeyboard = 877;
constexpr int32_t KWordPredictiveMode = 878;
constexpr int32_t KWordSpellingAid = 882;
// Device features.
constexpr int32_t KFeatureMultiKeyboards = 168;
constexpr int32_t KFeatureKeyboardsNoBackDone = 169;

class CKeyboard {
public:
    static constexpr int32_t KMaxKeys = 128;
    static constexpr int32_t KMaxFlags = 100;

    CKeyboard(int32_t aAlphabet, int32_t aMode);
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    // Slots in order.
    virtual ~CKeyboard();
    virtual CKeyboard* ActiveKeyboard() { return this; }
    virtual void Draw(MKeyboardScreen& aScreen, int32_t aBackgroundStyle);
    virtual int32_t PointerMove(MKeyboardScreen& /*aScreen*/, const TPoint& /*aPoint*/) { return 0; }
    virtual int32_t PointerDown(MKeyboardScreen& /*aScreen*/, const TPoint& /*aPoint*/) { return 0; }
    virtual int32_t PointerUp(MKeyboardScreen& aScreen, const TPoint& aPoint);
    virtual int32_t Tick(MKeyboardScreen& /*aScreen*/, int64_t /*aNowMs*/) { return 0; }
    virtual int32_t OnKey(MKeyboardScreen& aScreen, int32_t aCode);
    // aCode: null, or a key code the activation answers (and may replace).
    virtual int32_t Activate(MKeyboardScreen& aScreen, int32_t* aCode) = 0;
    virtual int32_t BuildLayout(MKeyboardScreen& aScreen, TRect& aRect) = 0;
    virtual int32_t KeyCode(int32_t aCharacter) { return DefaultKeyCode(aCharacter); }
    virtual int32_t IsKeyEnabled(int32_t /*aCode*/) { return 1; }
    virtual int32_t IsAuxiliaryKeyboard() { return 0; }
    virtual int32_t LastKey();
    virtual int32_t SecondLastKey();
    virtual void SetShift(int32_t /*aOn*/) {}
    virtual int32_t OnHotspotCommand(MKeyboardScreen& aScreen, int32_t aHotspot);

    // The base rule of layout characters.
    static int32_t DefaultKeyCode(int32_t aCharacter);
    // The test-script name of a key code ("DONE", ...), null for characters.
    static const char* KeyCodeName(int32_t aCode);

    // Lays the keyboard out at the bottom of aRect, which loses its height.
    // Negative arguments choose. 0 when no keyboard fits.
    int32_t Layout(MKeyboardScreen& aScreen, TRect& aRect, int32_t aHeight, int32_t aWordFont, int32_t aLabelFont);
    // -1 when the key was handled, else a code for the screen.
    int32_t ProcessKey(MKeyboardScreen& aScreen, int32_t aCharacter);
    int32_t FilterKeys(MKeyboardScreen& aScreen);
    void NameKeyHotspots(MKeyboardScreen& aScreen);

    // ---- the key list
    int32_t KeyCount() const { return iKeyCount; }
    uint16_t KeyAt(int32_t aIndex) const { return aIndex >= 0 && aIndex < iKeyCount ? iKeys[aIndex] : 0; }
    int32_t IsKeyCellEnabled(int32_t aIndex) const { return aIndex >= 0 && aIndex < KMaxFlags ? iEnabled[aIndex] : 0; }
    int32_t Columns() const { return iColumns; }
    int32_t Rows() const { return iRows; }
    int32_t LabelFont() const { return iLabelFont; }
    int32_t WordFont() const { return iWordFont; }
    int32_t IsSwitchable() const { return iSwitchable; }
    void SetSwitchable(int32_t aOn) { iSwitchable = aOn; }
    int32_t Alphabet() const { return iAlphabet; }
    void SetAlphabet(int32_t aAlphabet) { iAlphabet = aAlphabet; }
    int32_t Mode() const { return iMode; }
    void SetMode(int32_t aMode) { iMode = aMode; }
    const TRect& Rect() const { return iRect; }
    const TRect& KeyRect() const { return iKeyRect; }
    // The alphabet the SWITCH_KB label names (the predictive keyboard's next
    // input method).
    virtual int32_t SwitchTargetAlphabet() { return iAlphabet; }
    static int32_t IsToneKey(int32_t aCode);

    // The keyboard height (normal or large) and word-label font size for a
    // canvas; a height of 0 means no keyboard.
    static void HeightFor(int32_t aWidth, int32_t aHeight, int32_t aLarge, int32_t aModel, int32_t& aKeyboardHeight,
                          int32_t& aWordFont);
    static int32_t LabelFontFor(int32_t aWidth, int32_t aHeight);

protected:
    void ClearKeys() { iKeyCount = 0; }
    void AppendKey(uint32_t aCharacter);  // a character code (stored form above 255)
    // Appends the cells of a layout string given as code points.
    void AppendLayout(const char* aLatin1);
    void AppendLayout(const char16_t* aCodePoints);
    void SetGrid(int32_t aColumns, int32_t aRows) { iColumns = aColumns; iRows = aRows; }
    void SetKeyAt(int32_t aIndex, uint16_t aCharacter) {
        if (aIndex >= 0 && aIndex < iKeyCount) iKeys[aIndex] = aCharacter;
    }
    void RemoveKeyAt(int32_t aIndex);
    // Types a character at the end of the input text within the limits:
    // -1 when typed or ignored, else the code for the screen.
    int32_t TypeCode(MKeyboardScreen& aScreen, int32_t aCode);
    void DrawKey(MKeyboardScreen& aScreen, int32_t aCell, const TRect& aRect);
    void KeyLabel(MKeyboardScreen& aScreen, int32_t aCode, Tdes& aOut, int32_t& aImageSet, int32_t& aImageFrame);
    // Steps 3 and 4 of the layout: the key hotspots.
    void PlaceKeyHotspots(MKeyboardScreen& aScreen);

    uint16_t iKeys[KMaxKeys] = {};
    int32_t iKeyCount = 0;
    int32_t iEnabled[KMaxFlags] = {};
    int32_t iColumns = 1;
    int32_t iRows = 1;
    int32_t iLabelFont = 10;
    int32_t iWordFont = 0;
    int32_t iSwitchable = 0;
    int32_t iAlphabet;
    int32_t iMode;
    TRect iRect;     // the keyboard area
    TRect iKeyRect;  // the key grid inside it
    // The keyboard set's slot keyboards answer through it (labels, current).
    friend class TKeyboardSet;
};

// ---- alphabets and keyboard bits
int32_t AlphabetToKeyboardBit(int32_t aAlphabet);
int32_t KeyboardBitToAlphabet(int32_t aBit);
// The alphabet the open map's country needs (1 when no map needs another).
int32_t MapAlphabet(const TKeyboardMapInfo& aMap);
int32_t CurrentKeyboardAlphabet(MKeyboardScreen& aScreen);
void SetCurrentKeyboardAlphabet(MKeyboardScreen& aScreen, int32_t aAlphabet);
int32_t MaskWithMapAlphabet(MKeyboardScreen& aScreen, int32_t aMask);
// Case of one character code (Latin-1, Greek and Cyrillic letters).
uint32_t UpperKeyChar(uint32_t aCode);
uint32_t LowerKeyChar(uint32_t aCode);
// A settings word of the screen's environment (a dummy without settings).
int32_t& KeyboardWord(MKeyboardScreen& aScreen, int32_t aWord);
// The label of the SWITCH_KB key: the text and the icon (frame, set).
void KeyboardSwitchLabel(MKeyboardScreen& aScreen, Tdes& aText, int32_t& aFrame, int32_t& aSet);
// Writes the keyboard's name for test scripts ("English keyboard", ...);
// nothing for modes without a name.
const char* KeyboardNameForScript(int32_t aAlphabet, int32_t aMode);

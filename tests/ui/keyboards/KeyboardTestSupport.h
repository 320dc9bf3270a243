// The text input screen opened on a started navigator, with the keyboard
// set of its screen, a test screen for the keyboard preferences flow and
// the query dialog, and helpers that type, tap keys and write the screen
// as a PNG for a person to look at.
#pragma once
#include <cstdint>
#include <string>

#include "tests/ui/UiTestSupport.h"
#include "ui/generic/InputScreen.h"
#include "ui/keyboards/Keyboard.h"
#include "ui/keyboards/KeyboardSet.h"

namespace kbtest {

class TInputScreen {
public:
    TInputScreen(int32_t aWidth = 480, int32_t aHeight = 272);
    // Settings words before the screen opens.
    void SetWord(int32_t aWord, int32_t aValue);
    int32_t Word(int32_t aWord);
    // The installed keyboards and the current one (keyboard bits).
    void Keyboards(int32_t aInstalled, int32_t aCurrent) {
        SetWord(KWordInstalledKeyboards, aInstalled);
        SetWord(KWordCurrentKeyboard, aCurrent);
    }
    void SetMap(const char* aCountry, const char* aLanguage, int32_t aSecondAlphabet = 1);
    // Opens gadget 35 with iParams, or with iScreenKeyboard set the test
    // screen 36 that supplies that keyboard.
    void Open();
    CGenericInputGadget& Screen() { return *iScreen; }
    CKeyboard* Keyboard() { return iScreen->KeyboardSet()->Current(); }
    // Types one character as the hardware keyboard would.
    void Type(uint32_t aCharacter);
    void TypeText(const char* aText);
    // Taps the key whose cell holds aCharacter: false when there is none.
    bool Tap(uint32_t aCharacter);
    int32_t KeyHotspot(uint32_t aCharacter);
    TRect KeyRect(uint32_t aCharacter);
    std::string Text();  // the input text in UTF-8
    std::string Flash();
    int32_t Current() { return iUi.Controller().CurrentGadgetId(); }
    void WritePng(const std::string& aName);

    uitest::TUiBridge iUi;
    TParamsGenericInputGadget iParams;
    CGenericInputGadget* iScreen = nullptr;
    TKeyboardMapInfo iMap;
    CKeyboard* iScreenKeyboard = nullptr;  // not owned
    int32_t iOwnScreen = 0;                // the test screen 36 even without a keyboard
    int32_t iWidth, iHeight;
};

// The input screen with a keyboard of its own (as the house-number screen).
class CKeyboardTestScreen : public CGenericInputGadget {
public:
    static constexpr int32_t KNumber = 36;
    using CGenericInputGadget::CGenericInputGadget;
    CKeyboard* GetScreenKeyboard() override { return iOwn; }
    int32_t KeyboardPosition(int32_t& aLongitude, int32_t& aLatitude) override {
        aLongitude = iLongitude;
        aLatitude = iLatitude;
        return iHasPosition;
    }
    CKeyboard* iOwn = nullptr;
    int32_t iHasPosition = 0, iLongitude = 0, iLatitude = 0;
};

std::string Utf8(const Tdes& aText);
// A character code (stored form above 255) of a code point.
uint32_t Code(uint32_t aCodePoint);

} // namespace kbtest

/*
 * Builds a running navigator around a text input screen, so that keyboard tests can drive it by
 * character instead of by coordinates. The constructor registers the screens, copies the data
 * files and starts the navigator. Settings words, map info and parameters are then filled in
 * before Open, which creates the input screen, hands them over and pushes it. From then on typing,
 * tapping, reading text and drawing go through the screen pointer that Open stored, so none of
 * them may come before it.
 */
#include "tests/ui/keyboards/KeyboardTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "tools/pngwriter/PngWriter.h"
#include "ui/generic/QueryDialog.h"
#include "ui/framework/TestScreens.h"

namespace kbtest {

namespace {
CGadget* NewPreferencesStandIn(CGameEnvironment& aEnvironment) { return new CTestScreen(&aEnvironment, 281); }
CGadget* NewKeyboardScreen(CGameEnvironment& aEnvironment) { return new CKeyboardTestScreen(&aEnvironment); }
CGadget* NewQueryDialog(CGameEnvironment& aEnvironment) { return new CGenericQueryGadget(&aEnvironment); }
CGadget* NewTipStandIn(CGameEnvironment& aEnvironment) { return new CTestScreen(&aEnvironment, 110); }
} // namespace

// Codes below 256 stay as they are, so 'A' remains 65; from 256 on they take the form that key
// cells and input text hold.
uint32_t Code(uint32_t aCodePoint) { return aCodePoint < 256 ? aCodePoint : EncodeWideChar(aCodePoint); }

// Each stored character is decoded to its code point first and then written as one to four bytes:
// U+4E01 gives E4 B8 81.
std::string Utf8(const Tdes& aText) {
    std::string out;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        uint8_t bytes[4];
        const int32_t n = EncodeUtf8Char(bytes, DecodeWideChar(aText.CharAt(i)));
        out.append(reinterpret_cast<const char*>(bytes), size_t(n));
    }
    return out;
}

TInputScreen::TInputScreen(int32_t aWidth, int32_t aHeight) : iUi(aWidth, aHeight), iWidth(aWidth), iHeight(aHeight) {
    uitest::gExtraScreens = [](CGadgetController& aController) {
        aController.RegisterGadgetClass(281, &NewPreferencesStandIn, "CTestScreen");
        aController.RegisterGadgetClass(CGenericQueryGadget::KGadgetNumber, &NewQueryDialog, "CGenericQueryGadget");
        aController.RegisterGadgetClass(CGenericInputGadget::KTipGadget, &NewTipStandIn, "CTestScreen");
        aController.RegisterGadgetClass(CKeyboardTestScreen::KNumber, &NewKeyboardScreen, "CKeyboardTestScreen");
    };
    // The outline font draws the Chinese keys, the icon packs the special
    // keys; the syllable dictionary is the generated one.
    for (const char* name : {"chinese3.ttf", "pinyin_keyboard.dat", "data_is1.chk", "data_im1.chk", "data_il1.chk",
                             "data_is2.chk", "data_im2.chk", "data_il2.chk"})
        std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + name, iUi.iBridge.iFolder.Os() + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    // An EXPECT, because a fatal gtest assertion returns from its function and cannot be used in a
    // constructor.
    EXPECT_TRUE(iUi.Start());
    std::strcpy(iMap.iCountry, "MCO");
    std::strcpy(iMap.iLanguage, "FRE");
}

void TInputScreen::SetWord(int32_t aWord, int32_t aValue) { (*iUi.Environment().GetSettings())[aWord] = aValue; }
int32_t TInputScreen::Word(int32_t aWord) { return (*iUi.Environment().GetSettings())[aWord]; }

// Copies at most three characters. A three-letter code gets no terminator here and relies on the
// one the constructor's strcpy left at index 3.
void TInputScreen::SetMap(const char* aCountry, const char* aLanguage, int32_t aSecondAlphabet) {
    std::strncpy(iMap.iCountry, aCountry, 3);
    std::strncpy(iMap.iLanguage, aLanguage, 3);
    iMap.iSecondAlphabet = aSecondAlphabet;
}

void TInputScreen::Open() {
    CGadgetController& controller = iUi.Controller();
    // The test screen is chosen when either member is set; with iOwnScreen alone its keyboard
    // stays null.
    const int32_t number = iScreenKeyboard || iOwnScreen ? CKeyboardTestScreen::KNumber : CGenericInputGadget::KNumber;
    controller.CreateGadget(number);
    iScreen = static_cast<CGenericInputGadget*>(controller.GetGadget(number));
    ASSERT_NE(iScreen, nullptr);
    iScreen->SetMapInfo(iMap);
    if (number == CKeyboardTestScreen::KNumber) static_cast<CKeyboardTestScreen*>(iScreen)->iOwn = iScreenKeyboard;
    controller.PushGadget(number, &iParams, 5, 0);
    // With a tip number of 0 or more, the tip gadget is expected on top of the input screen. A
    // failed assertion leaves Open only, and the calling test runs on.
    ASSERT_EQ(controller.CurrentGadgetId(), iParams.iTip >= 0 ? CGenericInputGadget::KTipGadget : number);
}

void TInputScreen::Type(uint32_t aCharacter) { iScreen->HandleCommand(int32_t(aCharacter)); }

void TInputScreen::TypeText(const char* aText) {
    // The cast keeps bytes above 127 positive: 0xE4 is typed as 228. Bytes go one by one, so a
    // multi-byte UTF-8 character is not joined.
    for (const char* p = aText; *p; ++p) Type(uint8_t(*p));
}

int32_t TInputScreen::KeyHotspot(uint32_t aCharacter) {
    CKeyboard* keyboard = Keyboard();
    if (!keyboard) return -1;
    // Searches from the last cell down, so of several cells with the same character the highest
    // one with a hotspot wins. A cell without a hotspot counts as absent.
    for (int32_t i = keyboard->KeyCount() - 1; i >= 0; --i)
        if (keyboard->KeyAt(i) == aCharacter && iScreen->IsHotspotPresent(KFirstKeyHotspot + i))
            return KFirstKeyHotspot + i;
    return -1;
}

TRect TInputScreen::KeyRect(uint32_t aCharacter) {
    const int32_t index = KeyHotspot(aCharacter);
    return index < 0 ? TRect() : iScreen->GetHotspot(index).Rect();
}

bool TInputScreen::Tap(uint32_t aCharacter) {
    const int32_t index = KeyHotspot(aCharacter);
    if (index < 0) return false;
    iScreen->TapHotspot(index);
    return true;
}

std::string TInputScreen::Text() { return Utf8(iScreen->InputText()); }

std::string TInputScreen::Flash() { return Utf8(iUi.Environment().FlashMessage().iText); }

void TInputScreen::WritePng(const std::string& aName) {
    // Keeps a pending flash message out of the picture.
    iUi.Environment().ClearFlashMessage();
    iScreen->Invalidate();
    iScreen->Draw();
    CCanvas& canvas = *iUi.Environment().Screen();
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(canvas.Pixels());
    ASSERT_NE(pixels, nullptr);
    std::filesystem::create_directories(NAV_UI_PICTURES);
    // The stride is halved to turn bytes into 16-bit pixels: 960 bytes are 480 pixels.
    ASSERT_TRUE(WriteRgb565Png(std::string(NAV_UI_PICTURES) + "/keyboard-" + aName + ".png", pixels,
                               canvas.Stride() / 2, iWidth, iHeight, 1));
}

} // namespace kbtest

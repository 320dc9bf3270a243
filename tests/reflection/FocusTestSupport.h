// Doubles for the Focus tests below the screen stack: a renderer that
// records what the controls draw, a screen side that keeps the templates in
// a scratch folder of its own, and an event observer.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "reflection/focus/FocusBuilder.h"
#include "tests/reflection/FocusTemplateWriter.h"

namespace focus_test {

using namespace reflection::focus;

// Gives the four edges in the order left, top, right, bottom, not a width and height: the default
// iScreen below reads "0,0,400,240". Four ints of at most 11 characters, three commas and the
// closing zero need 48 bytes, so the 64 hold any rectangle.
inline std::string RectText(const TFocusRect& aRect) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", int(aRect.iLeft), int(aRect.iTop), int(aRect.iRight), int(aRect.iBottom));
    return text;
}

// Each drawing call adds one line of text to iCalls, so a test compares both what was drawn and in
// which order. Arguments left unnamed in a method do not reach its line, and a change in them goes
// unseen by the tests.
class TRecordingRenderer : public IFocusRenderer {
public:
    std::vector<std::string> iCalls;
    // Public so that a test can set another screen before the controls ask for it through
    // ScreenRect.
    TFocusRect iScreen{0, 0, 400, 240};
    int32_t iLockMode = 0;

    // Answers with bits 16 to 23 of the colour, so that a test can work out the index without a
    // palette: 0x123456 gives 0x12.
    uint8_t NearestPaletteIndex(uint32_t aRgb) override { return uint8_t(aRgb >> 16); }
    // The line leaves out the text itself; a test tells two texts apart by their rectangle, font
    // or colour.
    void DrawText(const char*, const TFocusRect& aRect, int32_t aFont, int32_t aColour, bool, int32_t, int32_t, bool, bool) override {
        iCalls.push_back("text " + RectText(aRect) + " font " + std::to_string(aFont) + " colour " + std::to_string(aColour));
    }
    int32_t DrawImage(int32_t aImage, const TFocusRect& aRect, int32_t, int32_t, bool, bool) override {
        iCalls.push_back("image " + std::to_string(aImage) + " " + RectText(aRect));
        return 1;
    }
    void FillBox(const TFocusRect& aRect, int32_t aColour, bool, int32_t, int32_t, int32_t) override {
        iCalls.push_back("box " + RectText(aRect) + " colour " + std::to_string(aColour));
    }
    // Shares the word "flash" with FlashMessage; the image number at the end tells the two apart.
    // aText must point to a string, as it is joined to the line unchecked.
    void FlashMessageWithImage(const char* aText, int32_t aImage) override {
        iCalls.push_back(std::string("flash ") + aText + " image " + std::to_string(aImage));
    }
    void FlashMessage(const char* aText) override { iCalls.push_back(std::string("flash ") + aText); }
    void ThemedBox(const TFocusRect& aRect, int32_t aKind) override { iCalls.push_back("themed " + RectText(aRect)); }
    void IdleButtonImage(const TFocusRect&) override { iCalls.push_back("idle"); }
    int32_t FocusHighlightBox(const TFocusRect&) override { iCalls.push_back("highlight"); return 0; }
    void CheckMark(const TFocusRect& aRect, int32_t aState, bool) override {
        iCalls.push_back("check " + RectText(aRect) + " state " + std::to_string(aState));
    }
    void RadioMark(const TFocusRect& aRect, bool aSelected) override {
        iCalls.push_back("radio " + RectText(aRect) + (aSelected ? " on" : " off"));
    }
    void SliderKnob(const TFocusRect& aRect, bool, bool) override { iCalls.push_back("knob " + RectText(aRect)); }
    void ButtonFrame(const TFocusRect& aRect, int32_t aShape, int32_t aState, int32_t) override {
        iCalls.push_back("frame " + RectText(aRect) + " shape " + std::to_string(aShape) + " state " + std::to_string(aState));
    }
    // Adding 1000 keeps theme colours clear of palette indexes, which end at 255: identifier 5
    // shows up as colour 1005 in a line. The question itself is not recorded.
    int32_t ThemeColour(int32_t aIdentifier) override { return 1000 + aIdentifier; }
    void DrawLine(TFocusPoint aFrom, TFocusPoint aTo, int32_t, int32_t) override {
        iCalls.push_back("line " + std::to_string(aFrom.iX) + "," + std::to_string(aFrom.iY) + " " + std::to_string(aTo.iX) +
                         "," + std::to_string(aTo.iY));
    }
    void DrawRectangleOutline(const TFocusRect& aRect, int32_t aColour, int32_t) override {
        iCalls.push_back("outline " + RectText(aRect) + " colour " + std::to_string(aColour));
    }
    void FillRectangle(const TFocusRect& aRect, int32_t aColour, int32_t, int32_t) override {
        iCalls.push_back("fill " + RectText(aRect) + " colour " + std::to_string(aColour));
    }
    // Like the lock mode, this is answered from a public field and leaves no line, so iCalls holds
    // drawing only.
    TFocusRect ScreenRect() override { return iScreen; }
    int32_t UiLockMode() override { return iLockMode; }
};

// The defaulted comparison covers every field, so a test can compare a whole list of events at
// once.
struct TEvent {
    int32_t iOwner, iControl, iItem, iEvent;
    uint32_t iType, iDatum;
    bool operator==(const TEvent&) const = default;
};

class TRecordingObserver : public IFocusEventObserver {
public:
    std::vector<TEvent> iEvents;
    int32_t RaiseEvent(uint8_t aOwner, uint8_t aControl, uint8_t aEvent, const TFocusValue& aValue) override {
        // An event without an item gets -1, which no indexed event can have, since its item is an
        // unsigned byte from 0 to 255.
        iEvents.push_back({aOwner, aControl, -1, aEvent, aValue.iType, aValue.iDatum});
        return 0;
    }
    int32_t RaiseIndexedEvent(uint8_t aOwner, uint8_t aControl, uint8_t aItem, uint8_t aEvent, const TFocusValue& aValue) override {
        iEvents.push_back({aOwner, aControl, aItem, aEvent, aValue.iType, aValue.iDatum});
        return 0;
    }
};

// A scratch folder of its own for the templates, removed with the side.
class TScreenSide : public IFocusScreenSide {
public:
    // Owned by the side; the pointer Renderer() hands out is valid only while the side lives.
    TRecordingRenderer iRenderer;
    std::filesystem::path iFolder;
    std::vector<std::string> iCalls;
    // Follows PushGadget and CloseGadget only; restarting, ensuring or invalidating leaves it as
    // it is. A test may also set it directly.
    bool iCurrent = false;

    TScreenSide() {
        // mkdtemp writes the folder's final name over the X characters, so this has to be an array
        // of its own and not a pointer to a literal.
        char pattern[] = "/tmp/focus-side-XXXXXX";
        iFolder = mkdtemp(pattern);
    }
    ~TScreenSide() override { std::filesystem::remove_all(iFolder); }
    // Replaces a template of the same number. The name has to be built just as in TemplatePath, or
    // the reader would look for another file: number 3 is Template3.fba in both.
    void Write(uint16_t aNumber, const std::vector<uint8_t>& aBytes) {
        const std::string path = (iFolder / ("Template" + std::to_string(aNumber) + ".fba")).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(aBytes.data(), 1, aBytes.size(), file);
        std::fclose(file);
    }
    IFocusRenderer* Renderer() override { return &iRenderer; }
    void EnsureGadget() override { iCalls.push_back("ensure"); }
    bool IsGadgetCurrent() override { return iCurrent; }
    void RestartGadget() override { iCalls.push_back("restart"); }
    void InvalidateGadget() override { iCalls.push_back("invalidate"); }
    void PushGadget() override {
        iCalls.push_back("push");
        iCurrent = true;
    }
    void CloseGadget() override {
        iCalls.push_back("close");
        iCurrent = false;
    }
    void ReopenResources() override { iCalls.push_back("reopen"); }
    std::vector<char> TemplatePath(uint16_t aNumber) override {
        const std::string path = (iFolder / ("Template" + std::to_string(aNumber) + ".fba")).string();
        // The closing zero is part of the vector, so its data can be used as a C string. The path
        // is given whether or not the file exists; a test of a missing template just does not call
        // Write.
        return std::vector<char>(path.c_str(), path.c_str() + path.size() + 1);
    }
};

} // namespace focus_test

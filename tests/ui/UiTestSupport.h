// A started navigator whose screens are the test screens, driven through the
// host bridge on the virtual clock; a writer that records test-script
// descriptions as text; a small theme.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/environment/InfoForScript.h"
#include "app/environment/Services.h"
#include "tests/app/AppTestSupport.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/GadgetTheme.h"
#include "ui/framework/TestScreens.h"

namespace uitest {

// What a test adds to the controller before the environment starts (extra
// screen classes); reset by every TUiBridge.
extern std::function<void(CGadgetController&)> gExtraScreens;

class TUiBridge {
public:
    // The bridge on a fresh folder holding the demo data's main pack (the
    // fonts and the English texts) and the other packs.
    TUiBridge(int32_t aWidth = 480, int32_t aHeight = 272, int32_t aModel = 29);
    bool Start();
    CGadgetController& Controller();
    CTestScreen& Screen(int32_t aNumber);  // created on demand
    CGameEnvironment& Environment() { return *iBridge.Environment(); }
    NavigatorBridgeInterface* operator->() { return iBridge.iBridge; }
    void Frames(int32_t aCount);  // bridge frames (each idles 50 ms of virtual time)
    void Advance(int64_t aMs);    // moves the virtual clock
    int64_t Now();
    void Key(int32_t aVirtualKey, int32_t aShift = 0);  // down and up
    // The device's own transition manager (the tests start without one).
    void WithTransitions();

    apptest::TBridgeFixture iBridge;
};

// Collects a description the way the test-script engine writes it: one line
// per entry ("key=S=text", "key=I=n", "key=B=true"), "name=T=" for a
// section and an empty line to close one.
class TScriptText : public CInfoForScript {
public:
    void WriteString(const char* aName, const char* aText) override;
    void WriteInt(const char* aName, int32_t aValue) override;
    void WriteBool(const char* aName, int32_t aValue) override;
    void WriteMarker(const char* aName) override;
    void NewLine() override { iText += "\n"; }
    std::string iText;
};

// A theme with a few colours and solid images of the asked size.
class TSmallTheme : public MGadgetTheme {
public:
    ~TSmallTheme();
    int32_t HasColour(int32_t aId) override { return iColours.count(aId) ? 1 : 0; }
    int32_t GetColour(int32_t aId) override { return iColours.count(aId) ? iColours[aId] : 125; }
    uint32_t GetColourRgb(int32_t aId) override;
    int32_t Value(int32_t aId) override { return GetColour(aId); }
    void GetColourPair(int32_t& aFirst, int32_t& aSecond) override {
        aFirst = 1;
        aSecond = 2;
    }
    // Images listed in iImages: a plain 16-bit sprite of the size asked for,
    // in the listed colour; every ask is recorded.
    const CSprite* GetImage(int32_t aImage, const TPoint& aSize, int32_t aState) override;

    std::map<int32_t, int32_t> iColours;
    std::map<int32_t, uint16_t> iImages;
    std::vector<std::pair<int32_t, int32_t>> iAsked;  // image, state
    std::vector<CSprite*> iMade;
};

// A test script that never ends, so that screens keep their script names.
class CIdleScript : public MTestScriptEngine {
public:
    int32_t Step() override { return 1; }
    void EndRun() override {}
    int32_t IsFinished() override { return 0; }
    int32_t IsHalted() override { return 1; }
    int32_t AppendText(const char*) override { return 0; }
    void AppendEntry(const char*, const char*, const char*) override {}
    const char* TextAt(int32_t*) override { return ""; }
    void ClearText() override {}
};

// How many pixels of the flash message's box a screen's last drawing left
// other than the message draws them: the message is drawn once more over
// that drawing and the pixels that change are counted (0 when the message
// was the last thing drawn, as it must be).
int32_t FlashPixelsDrawnOver(CAnyGadget& aScreen, CCanvas& aCanvas);

} // namespace uitest

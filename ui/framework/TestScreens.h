// Test screens: titled screens that open and close each other with result
// codes, show an overlay and keep a log of what reached them, so that the
// controller's stack, results, keys, pointer hold-back and auto-repeat can
// be driven and watched through the host bridge. They replace the
// application's screens when "./DebugSettings.ini" has, in section
// [UserInterface], TestScreens=true.
//
// Numbers: 9 the root ("Test screens"), 300 to 304 stackable screens (each
// opens the next, 304 opens 300 again), 305 the overlay (mask bit 0x20).
//
// Keys on a stackable screen (and on the root, which never closes):
//   o  open the next screen with result code 7      r  the same, replaceable
//   c  ... with -916275 (the opener closes too)     b  ... with -916274 (back)
//   l  ... with -916273 (the opener lays out again)
//   v  show the overlay        x  close with value 3        a  close all
//   f  a flash message         Back (27) close with value 0
// Touch: "Back", "Next" (opens with code 7) and "OK" (closes with value 3)
// in the bottom bar; the tiles "Open", "Replace", "Overlay" and "Hold" (a
// slowly repeating tile) in the body. The overlay ends on any key or touch.
//
// Every event is written on the standard error stream as
// "CTestScreen: <number> <event>".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/TitledGadget.h"

class CGadgetController;

class CTestScreen : public CTitledGadget {
public:
    static constexpr int32_t KRoot = 9;
    static constexpr int32_t KFirst = 300;
    static constexpr int32_t KCount = 5;
    static constexpr int32_t KOverlay = 305;
    static constexpr int32_t KOverlayBit = 0x20;
    // Body tiles.
    static constexpr int32_t KOpenTile = 9;
    static constexpr int32_t KReplaceTile = 10;
    static constexpr int32_t KOverlayTile = 11;
    static constexpr int32_t KHoldTile = 12;

    CTestScreen(CGameEnvironment* aEnvironment, int32_t aNumber);

    void Start(void* aParameters) override;
    // A test screen stands in for any number, so it takes whatever record
    // its opener hands it.
    int32_t TakesRecord(const TGadgetRecord&) const override { return 1; }
    void Prepare() override {}
    void Layout() override;
    void Draw() override;
    int32_t HandleKey(int32_t aKey) override;
    int32_t HandleCommand(int32_t aCode) override;
    void PointerDown(const TPoint& aPoint) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;
    void Update() override;
    int32_t OnHotspotCommand(int32_t aIndex, int32_t aCommand) override;

    int32_t Number() const { return iNumber; }
    int32_t NextNumber() const;

    // What reached the screen.
    int32_t iStarts = 0;
    int32_t iLayouts = 0;
    int32_t iBacks = 0;
    int32_t iKeys = 0;
    int32_t iLastKey = 0;
    int32_t iChildResults = 0;
    int32_t iLastCode = 0;
    int32_t iLastValue = 0;
    int32_t iDowns = 0;
    int32_t iUps = 0;
    int32_t iUpdates = 0;
    int32_t iCommands = 0;
    int32_t iLastCommand = 0;
    std::vector<int64_t> iHoldDownTimes;  // clock of each press of the hold tile
    std::vector<std::string> iEvents;

protected:
    void Log(const char* aFormat, ...) __attribute__((format(printf, 2, 3)));
    void Act(int32_t aAction);
    void DrawBody(const TRect& aBody);

    int32_t iNumber;
    TRect iBody;
};

// The overlay: a box over whatever is current; any key or touch ends it.
class CTestOverlay : public CTitledGadget {
public:
    explicit CTestOverlay(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Prepare() override {}
    void Layout() override;
    void Draw() override;
    int32_t HandleKey(int32_t aKey) override;
    int32_t PointerUp(const TPoint& aPoint) override;

    int32_t iStarts = 0;
    int32_t iLastParameter = 0;

private:
    void End();
};

// Registers the test screens' constructors with the controller.
void RegisterTestScreens(CGadgetController& aController);

// Keys and the pointer on the test screens: the key queue's capacity and
// paste through the bridge, keys doubling as commands, the lock-mode
// filter, the 10 ms release hold-back and auto-repeat on the virtual clock,
// and the capture square.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "device/PDDevice.h"
#include "tests/ui/UiTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace input_test {

using namespace uitest;

namespace {

class InputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.Start());
        iRoot = &iUi.Screen(CTestScreen::KRoot);
    }
    void TearDown() override { TKeyQueue::SetClipboardReader(nullptr); }
    CGadgetController& Controller() { return iUi.Controller(); }
    TPoint Centre(int32_t aHotspot) { return iRoot->GetHotspot(aHotspot).Centre(); }
    TUiBridge iUi;
    CTestScreen* iRoot = nullptr;
};

TEST_F(InputTest, QueueKeepsOneHundredTwentySevenKeysAndHandsOneOnPerFrame) {
    for (int32_t i = 0; i < 130; ++i) iUi->CharacterInput(uint16_t(i % 2 ? '1' : '2'), 1);
    EXPECT_EQ(iUi.Environment().KeyQueue().Count(), 127);
    iUi.Frames(1);
    EXPECT_EQ(iRoot->iKeys, 1);
    EXPECT_EQ(iRoot->iLastKey, '2');
    iUi.Frames(130);
    EXPECT_EQ(iRoot->iKeys, 127);
    EXPECT_EQ(iUi.Environment().KeyQueue().Count(), 0);
}

const char* gClipboard = nullptr;
const char* ReadClipboard() { return gClipboard; }

TEST_F(InputTest, ControlThenVPastesTheClipboardsPrintableBytes) {
    TKeyQueue::SetClipboardReader(&ReadClipboard);
    struct TCase {
        const char* iClipboard;
        int32_t iSecond;  // the virtual key after control
        std::vector<int32_t> iQueued;
    };
    const TCase cases[] = {
        {"ab", 'V', {308, 'a', 'b'}},
        {"vv", 'V', {308, 'v', 'v'}},               // a pasted v starts no further paste
        {"a\r\x1b" "b\n", 'V', {308, 'a', 'b'}},    // control bytes are not pasted as keys
        {nullptr, 'V', {308}},                      // no text: nothing, not even the v
        {"ab", 'W', {308, 'w'}},                    // control then any other key: both
    };
    for (const TCase& c : cases) {
        gClipboard = c.iClipboard;
        iUi->KeyInput(308, 1, 0, 0);
        iUi->KeyInput(c.iSecond, 1, 0, 0);
        const std::vector<int32_t> queued = iUi.iBridge.DrainKeys();
        EXPECT_EQ(queued, c.iQueued) << (c.iClipboard ? c.iClipboard : "(none)");
    }
}

TEST_F(InputTest, KeysTheScreenDoesNotHandleArriveAsCommands) {
    // Key 13 selects the hotspot pressed at that moment: button 1's command
    // is -1 and reaches the screen; a tile without a command does not.
    Controller().PointerDown(Centre(CTitledGadget::KButton2), 0);
    iUi.Environment().KeyQueue().Push(13);
    iUi.Frames(1);
    EXPECT_EQ(iRoot->iCommands, 0);
    EXPECT_EQ(iRoot->CommandHandled(), 0);
    iUi.Screen(CTestScreen::KRoot);
    Controller().PushGadget(300, nullptr, 7, 0);
    CTestScreen& screen = iUi.Screen(300);
    Controller().PointerDown(screen.GetHotspot(CTitledGadget::KButton1).Centre(), 0);
    iUi.Environment().KeyQueue().Push(13);
    iUi.Frames(1);
    EXPECT_EQ(screen.iCommands, 1);
    EXPECT_EQ(screen.iLastCommand, -1);
    EXPECT_EQ(screen.CommandHandled(), 1);
    EXPECT_EQ(screen.iKeys, 1);  // offered as a key first
}

TEST_F(InputTest, LockModeOneRefusesKeysAndBackClosesEveryScreen) {
    Controller().PushGadget(300, nullptr, 7, 0);
    Controller().PushGadget(301, nullptr, 7, 0);
    CTestScreen& top = iUi.Screen(301);
    iUi.Environment().SetLockMode(1);
    // Keys go straight into the queue: a host key would end the lock mode.
    iUi.Environment().KeyQueue().Push('o');
    iUi.Frames(1);
    EXPECT_EQ(top.iKeys, 0);
    EXPECT_EQ(Controller().StackDepth(), 2);
    EXPECT_STREQ(iUi.Environment().FlashMessage().iText.PtrZ(),
                 iUi.Environment().GetLanguageHandler()->String(4662));
    iUi.Environment().KeyQueue().Push(27);
    iUi.Frames(1);
    EXPECT_EQ(Controller().StackDepth(), 0);
    EXPECT_EQ(Controller().CurrentGadgetId(), CTestScreen::KRoot);
    // A press from the host's touch screen ends the lock mode.
    iUi->PointerDown(5, 100);
    EXPECT_EQ(iUi.Environment().LockMode(), 0);
}

TEST_F(InputTest, ReleaseIsHeldBackTenMillisecondsAndABounceIsOnePress) {
    const TPoint tile = Centre(CTestScreen::KHoldTile);
    Controller().PointerDown(tile, 1);
    EXPECT_EQ(iRoot->iDowns, 1);
    Controller().PointerUp(tile, 1);
    EXPECT_EQ(iRoot->iUps, 0);
    EXPECT_EQ(Controller().ReleasePending(), 1);
    iUi.Advance(5);  // contact bounce: neither the release nor the press
    Controller().PointerDown(tile, 1);
    EXPECT_EQ(iRoot->iDowns, 1);
    EXPECT_EQ(iRoot->iUps, 0);
    EXPECT_EQ(Controller().ReleasePending(), 0);

    Controller().PointerUp(tile, 1);
    iUi.Advance(9);
    const int32_t updates = iRoot->iUpdates;
    Controller().RunFrame();
    EXPECT_EQ(iRoot->iUps, 0);  // not due yet; no update while one is held
    EXPECT_EQ(iRoot->iUpdates, updates);
    iUi.Advance(1);
    Controller().RunFrame();
    EXPECT_EQ(iRoot->iUps, 1);  // delivered in place of the update
    EXPECT_EQ(iRoot->iUpdates, updates);
    Controller().RunFrame();
    EXPECT_EQ(iRoot->iUpdates, updates + 1);

    // A move after the release cancels it; switched off, releases go at once.
    Controller().PointerDown(tile, 1);
    Controller().PointerUp(tile, 1);
    Controller().PointerMove(tile, 1);
    EXPECT_EQ(Controller().ReleasePending(), 0);
    Controller().UiState().iReleaseHoldBackOff = 1;
    const int32_t ups = iRoot->iUps;
    Controller().PointerUp(tile, 1);
    EXPECT_EQ(iRoot->iUps, ups + 1);
}

TEST_F(InputTest, HeldTilesRepeatAfterASecondEvery200Or125Milliseconds) {
    struct TCase {
        int32_t iFlag;
        int32_t iPeriod;
    };
    for (const TCase& c : {TCase{KHotspotRepeatSlow, 200}, TCase{KHotspotRepeatFast, 125}}) {
        SCOPED_TRACE(c.iPeriod);
        iRoot->ClearHotspotFlags(CTestScreen::KHoldTile, KHotspotRepeatSlow | KHotspotRepeatFast);
        iRoot->AddHotspotFlags(CTestScreen::KHoldTile, c.iFlag);
        iRoot->iHoldDownTimes.clear();
        const int64_t start = iUi.Now();
        Controller().PointerDown(Centre(CTestScreen::KHoldTile), 1);
        for (int32_t ms = 0; ms < 1600; ms += 5) {
            iUi.Advance(5);
            Controller().RunFrame();
        }
        std::vector<int64_t> offsets;
        for (int64_t t : iRoot->iHoldDownTimes) offsets.push_back(t - start);
        std::vector<int64_t> expected{0};
        for (int64_t t = 1000; t <= 1600; t += c.iPeriod) expected.push_back(t);
        EXPECT_EQ(offsets, expected);
        Controller().UiState().iReleaseHoldBackOff = 1;
        Controller().PointerUp(Centre(CTestScreen::KHoldTile), 1);
        Controller().UiState().iReleaseHoldBackOff = 0;
    }
    // No repeats in the fixed display mode.
    Controller().UiState().iFixedDisplay = 1;
    iRoot->iHoldDownTimes.clear();
    Controller().PointerDown(Centre(CTestScreen::KHoldTile), 1);
    for (int32_t i = 0; i < 40; ++i) {
        iUi.Advance(50);
        Controller().RunFrame();
    }
    EXPECT_EQ(iRoot->iHoldDownTimes.size(), 1u);
}

TEST(InputModelTest, NoRepeatsWithoutATouchScreen) {
    TUiBridge ui(480, 272, 3500);  // the phone models have no touch screen
    ASSERT_TRUE(ui.Start());
    CTestScreen& root = ui.Screen(CTestScreen::KRoot);
    ASSERT_TRUE(IsTouchScreenMissing());
    ui.Controller().PointerDown(root.GetHotspot(CTestScreen::KHoldTile).Centre(), 0);
    for (int32_t i = 0; i < 40; ++i) {
        ui.Advance(50);
        ui.Controller().RunFrame();
    }
    EXPECT_EQ(root.iHoldDownTimes.size(), 1u);
    // Without a touch screen nothing bounces: releases are not held back.
    ui.Controller().PointerUp(root.GetHotspot(CTestScreen::KHoldTile).Centre(), 0);
    EXPECT_EQ(root.iUps, 1);
}

TEST_F(InputTest, ATouchInTheCaptureSquareReachesNoScreen) {
    Controller().SetCaptureMode(1);
    iUi->PointerDown(10, 10);
    iUi->PointerUp(10, 10);
    iUi.Frames(2);
    EXPECT_EQ(iRoot->iDowns, 0);
    EXPECT_EQ(iRoot->iUps, 0);
    iUi->PointerDown(100, 200);
    EXPECT_EQ(iRoot->iDowns, 1);
}

TEST_F(InputTest, PressesFollowTheFingerAcrossHotspots) {
    const TPoint open = Centre(CTestScreen::KOpenTile), hold = Centre(CTestScreen::KHoldTile);
    Controller().UiState().iReleaseHoldBackOff = 1;
    Controller().PointerDown(open, 1);
    EXPECT_EQ(iRoot->PressedHotspot(), CTestScreen::KOpenTile);
    const int64_t first = iRoot->PressTime();
    iUi.Advance(30);
    Controller().PointerMove(TPoint(open.x, 3), 1);  // off every touchable hotspot
    EXPECT_EQ(iRoot->PressedHotspot(), -1);
    Controller().PointerMove(hold, 1);
    EXPECT_EQ(iRoot->PressedHotspot(), CTestScreen::KHoldTile);
    EXPECT_EQ(iRoot->PressTime(), first + 30);
    Controller().PointerUp(hold, 1);
    EXPECT_EQ(iRoot->iEvents.back(), "release 12");
    EXPECT_TRUE(Controller().IsPointerHeldIn(TRect(0, 0, 480, 272)) == 0);
}

} // namespace

}  // namespace input_test

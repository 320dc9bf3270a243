// The driving view's commands on the started navigator with the English
// voice: the zoom steps and their limits, the volume steps up and down, the
// commands that do nothing, the keys of UI lock mode 1, the main menu on its
// pages, 2D and 3D; and the pointer's release through the bridge's own
// pointer entry points: a tap on a zoom button zooms, on the map opens the
// main menu (the what's-new page first while its marker file exists, the
// file deleted at once), in the bottom-left corner the trip computer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/framework/GadgetController.h"

using namespace drivetest;

namespace {

class DrivingViewCommands : public testing::Test {
protected:
    void Start(TRunOptions aOptions = TRunOptions()) {
        OpenedScreens().clear();
        aOptions.iVoice = true;
        aOptions.iWords.push_back({371, 1});
        iRun = std::make_unique<TDrivingView>(aOptions);
        ASSERT_TRUE(iRun->Started());
        RegisterStandIns(Controller(), {1, 29, 178, 227, 266, 300});
        // The route status screen's panel form on a device with the panel layout.
        RegisterStandIn(Controller(), 2, 1);
        iRun->Frames(3);
        ASSERT_EQ(Controller().CurrentGadgetId(), CMovingMapGadget::KGadgetNumber);
    }
    CGadgetController& Controller() { return iRun->Ui().Controller(); }
    CMovingMapGadget& View() { return iRun->View(); }
    CGameSettings& Settings() { return *iRun->Environment().GetSettings(); }
    int32_t Current() { return iRun->Current(); }
    int32_t TopCode() { return iRun->TopCode(); }
    void Back() { iRun->BackToView(); }
    // A tap as the host makes it: pointer down and up at one point.
    void Tap(const TPoint& aAt) {
        iRun->Ui().iBridge->PointerDown(aAt.x, aAt.y);
        iRun->Frames(1);
        iRun->Ui().iBridge->PointerUp(aAt.x, aAt.y);
        // The release is handed on after the touch screen's bounce time.
        iRun->Frames(5);
    }
    std::unique_ptr<TDrivingView> iRun;
};

TEST_F(DrivingViewCommands, ZoomStepsAndTheirLimits) {
    Start();
    struct TCase {
        int32_t iCommand, iFrom, iTo;
    };
    // A third in (26 raised to the floor of 32), half out (15,000 capped at 12,288).
    for (const TCase& c : {TCase{20, 40, 32}, TCase{43, 40, 32}, TCase{73, 40, 32}, TCase{105, 40, 32},
                           TCase{20, 32, 32}, TCase{20, 300, 200}, TCase{21, 10000, 12288}, TCase{45, 10000, 12288},
                           TCase{79, 10000, 12288}, TCase{111, 10000, 12288}, TCase{21, 12288, 12288},
                           TCase{21, 200, 300}}) {
        SCOPED_TRACE(testing::Message() << "command " << c.iCommand << " from " << c.iFrom);
        *View().GetActiveScale() = c.iFrom;
        iRun->Frames(4);  // the auto-zoom hold runs on
        *View().GetActiveScale() = c.iFrom;
        ASSERT_GT(View().AutoZoomDelay().ElapsedMs(), 0u);
        View().HandleCommand(c.iCommand);
        EXPECT_EQ(*View().GetActiveScale(), c.iTo);
        // The manual step holds auto-zoom back from now on.
        EXPECT_EQ(View().AutoZoomDelay().ElapsedMs(), 0u);
    }
}

TEST_F(DrivingViewCommands, VolumeStepsUpAndDown) {
    TRunOptions options;
    options.iFeatures = {{42, 0}, {43, 0}};
    Start(options);
    ASSERT_TRUE(iRun->Environment().GetVoiceManager()->HasLoadedVoice());
    struct TCase {
        int32_t iCommand, iFrom, iTo;
    };
    for (const TCase& c : {TCase{4, 95, 100}, TCase{4, 100, 100}, TCase{4, 55, 60}, TCase{4, 60, 70},
                           TCase{5, 15, 10}, TCase{5, 10, 10}, TCase{5, 55, 50}, TCase{5, 60, 50},
                           // Without the music features the arrows step the volume.
                           TCase{23, 40, 50}, TCase{22, 40, 30}}) {
        SCOPED_TRACE(testing::Message() << "command " << c.iCommand << " from " << c.iFrom);
        Settings()[371] = 0;
        Settings()[800] = c.iFrom;
        View().HandleCommand(c.iCommand);
        EXPECT_EQ(Settings()[800], c.iTo);
        // The sound is on again and the slider shows the new volume.
        EXPECT_EQ(Settings()[371], 1);
        EXPECT_EQ(Settings()[372], 1);
        EXPECT_TRUE(View().SliderShown());
    }
}

TEST_F(DrivingViewCommands, CommandsThatDoNothing) {
    Start();
    iRun->Frames(2);
    std::vector<int32_t> words(1000);
    for (int32_t w = 0; w < 1000; ++w) words[size_t(w)] = Settings()[w];
    const int32_t scale = *View().GetActiveScale();
    const int32_t depth = Controller().StackDepth();
    for (int32_t command : {-1005, -1007, 6, 27, 1000, 12345}) {
        SCOPED_TRACE(command);
        View().HandleCommand(command);
        iRun->Frames(1);
        EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
        EXPECT_EQ(Controller().StackDepth(), depth);
        EXPECT_EQ(*View().GetActiveScale(), scale);
        EXPECT_FALSE(View().SliderShown());
        for (int32_t w = 0; w < 1000; ++w) EXPECT_EQ(Settings()[w], words[size_t(w)]) << "word " << w;
    }
    EXPECT_TRUE(OpenedScreens().empty());
}

TEST_F(DrivingViewCommands, UiLockModeOneKeys) {
    Start();
    iRun->Environment().SetLockMode(1);
    Settings()[800] = 50;
    // Left without the slider: the slider's command, which shows it.
    View().HandleCommand(22);
    EXPECT_TRUE(View().SliderShown());
    EXPECT_EQ(Settings()[800], 50);
    // With the slider shown left raises the volume and holds the knob, right lowers it.
    View().HandleCommand(22);
    EXPECT_EQ(Settings()[800], 60);
    EXPECT_TRUE(View().KnobHeld());
    View().HandleCommand(23);
    View().HandleCommand(23);
    EXPECT_EQ(Settings()[800], 40);
    // 6 and 27 switch 2D and 3D in this mode.
    const int32_t flat = Settings()[659];
    View().HandleCommand(6);
    EXPECT_EQ(Settings()[659], flat ? 0 : 1);
    View().HandleCommand(27);
    EXPECT_EQ(Settings()[659], flat);
    // Right without the slider: the route status screen.
    View().HandleCommand(13);
    EXPECT_FALSE(View().SliderShown());
    View().HandleCommand(23);
    iRun->Frames(1);
    EXPECT_TRUE(Current() == 1 || Current() == 2) << Current();
    EXPECT_EQ(TopCode(), 700006);
    Back();
    // Out of lock mode, with the music features, the arrows change the
    // track: none is open, which the flash says, and the volume stays.
    iRun->Environment().SetLockMode(0);
    iRun->Environment().Features().SetFeature(42, 1);
    Settings()[800] = 50;
    View().HandleCommand(23);
    EXPECT_EQ(Settings()[800], 50);
    Tbuf<256> flash(iRun->Environment().FlashMessage().iText);
    EXPECT_NE(std::string(flash.PtrZ()).find(View().GetText(2451)), std::string::npos) << flash.PtrZ();
}

TEST_F(DrivingViewCommands, MainMenuOnItsPagesAndTheSwitches) {
    Start();
    struct TCase {
        int32_t iCommand, iPage, iValue;
    };
    for (const TCase& c : {TCase{-1000, 8, 0}, TCase{-1001, 8, 1}, TCase{-1003, 8, 3}, TCase{-1004, 8, 4},
                           TCase{-1006, 64, 0}, TCase{-1002, 8, 2}}) {
        SCOPED_TRACE(c.iCommand);
        OpenedScreens().clear();
        View().HandleCommand(c.iCommand);
        iRun->Frames(1);
        ASSERT_EQ(Current(), 29);
        EXPECT_EQ(TopCode(), KResultRelayout);
        EXPECT_EQ(OpenedScreens()[29].iParams, &View().MenuParams());
        EXPECT_EQ(View().MenuParams().iPage, c.iPage);
        EXPECT_EQ(View().MenuParams().iFocusedItem, c.iValue);
        Back();
    }
    // 'M' is the main menu's first page, 'P' the preferences.
    for (auto [command, page] : {std::pair{77, 10}, std::pair{80, 20}, std::pair{112, 20}}) {
        SCOPED_TRACE(command);
        View().HandleCommand(command);
        iRun->Frames(1);
        ASSERT_EQ(Current(), 29);
        EXPECT_EQ(View().MenuParams().iPage, page);
        Back();
    }
    // 9 switches 2D and 3D and lays the view out again.
    const int32_t flat = Settings()[659];
    View().HandleCommand(9);
    EXPECT_EQ(Settings()[659], flat ? 0 : 1);
    // 8 switches the sound.
    const int32_t sound = Settings()[371];
    View().HandleCommand(8);
    EXPECT_EQ(Settings()[371], sound ? 0 : 1);
    View().HandleCommand(8);
    EXPECT_EQ(Settings()[371], sound);
    // The quick-menu key with several items opens the quick menu.
    if (Settings().HasSeveralQuickMenuItems()) {
        View().HandleCommand(146);
        iRun->Frames(1);
        EXPECT_EQ(Current(), 227);
        EXPECT_EQ(TopCode(), 350300);
        Back();
    }
}

TEST_F(DrivingViewCommands, TapsOnTheMapButtonsAndTheMap) {
    TRunOptions options;
    options.iMonaco = true;
    options.iFeatures = {{158, 0}, {137, 1}};
    Start(options);
    iRun->Frames(5);
    // The zoom-in button at the top left, zoom-out at the top right (not left-handed).
    const TRect in = View().GetHotspot(CMovingMapGadget::KZoomIn).Rect();
    const TRect out = View().GetHotspot(CMovingMapGadget::KZoomOut).Rect();
    ASSERT_LT(in.left, out.left);
    const TPoint inCentre((in.left + in.right) / 2, (in.top + in.bottom) / 2);
    const TPoint outCentre((out.left + out.right) / 2, (out.top + out.bottom) / 2);
    *View().GetActiveScale() = 300;
    Tap(inCentre);
    EXPECT_EQ(*View().GetActiveScale(), 200);
    Tap(outCentre);
    EXPECT_EQ(*View().GetActiveScale(), 300);
    EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
    // A tap on the map: the what's-new page while its marker exists, its
    // file deleted at once; then the main menu.
    Tbuf<512> marker(CFileManager::GetFilePath(131));
    std::string file = marker.PtrZ();
    std::replace(file.begin(), file.end(), '\\', '/');
    std::ofstream(file) << "new";
    CFileExistsCache::Instance().Forget(marker);
    ASSERT_TRUE(std::filesystem::exists(file));
    const TRect map = View().GetHotspot(CMovingMapGadget::KMap).Rect();
    const TPoint middle((map.left + map.right) / 2, (map.top + map.bottom) / 2 + 20);
    Tap(middle);
    EXPECT_EQ(Current(), 178);
    EXPECT_EQ(TopCode(), 350700);
    EXPECT_EQ(OpenedScreens()[178].iParams, &View().WhatsNewPage());
    EXPECT_FALSE(std::filesystem::exists(file));
    Back();
    Tap(middle);
    EXPECT_EQ(Current(), 29);
    EXPECT_EQ(TopCode(), 329000);
    Back();
    // The bottom-left corner with trip statistics: the trip computer.
    Tap(TPoint(5, iRun->Height() - 5));
    EXPECT_EQ(Current(), 266);
}

// The music button on the map: the music item alone in the quick list
// gives it, for the device's songs once the button is asked for, for an
// iPod only while the music server's source is usable (none is attached
// here); with more items the menu button stands for them all. A tap on it,
// or on the quick-menu button beside it, says the item is not available.
TEST_F(DrivingViewCommands, TheMusicButtonStandsForTheMusicItemAlone) {
    Start();
    struct TCase {
        const char* iName;
        std::vector<int32_t> iItems;
        int32_t iButtonWord, iMp3, iIpod;  // settings word 683, features 42 and 43
        bool iMusic, iMenu;                // hotspots 42 and 44
    };
    const std::vector<TCase> cases = {
        {"music, asked for", {10}, 1, 1, 0, true, false},
        {"music, not asked for", {10}, 0, 1, 0, false, false},
        {"no music player", {10}, 1, 0, 0, false, false},
        {"an iPod not attached", {10}, 1, 0, 1, false, false},
        {"music and favourites", {10, 170}, 1, 1, 0, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        int32_t* list = Settings().GetQuickMenuList();
        list[0] = int32_t(c.iItems.size());
        for (int32_t i = 0; i < 6; ++i) list[1 + i] = i < int32_t(c.iItems.size()) ? c.iItems[i] : -1;
        Settings()[683] = c.iButtonWord;
        iRun->Environment().Features().SetFeature(42, c.iMp3);
        iRun->Environment().Features().SetFeature(43, c.iIpod);
        View().Layout();
        iRun->Frames(2);
        EXPECT_EQ(View().IsHotspotPresent(CMovingMapGadget::KMusicShortcut), c.iMusic);
        EXPECT_EQ(View().IsHotspotPresent(CMovingMapGadget::KShortcut), c.iMenu);
        EXPECT_EQ(View().IsHotspotPresent(CMovingMapGadget::KQuickMenu), c.iMusic || c.iMenu);
    }
    // The button for the device's songs, drawn with the jukebox's picture.
    int32_t* list = Settings().GetQuickMenuList();
    list[0] = 1;
    list[1] = 10;
    list[2] = -1;
    Settings()[683] = 1;
    iRun->Environment().Features().SetFeature(42, 1);
    iRun->Environment().Features().SetFeature(43, 0);
    View().Layout();
    iRun->Frames(2);
    ASSERT_TRUE(View().IsHotspotPresent(CMovingMapGadget::KMusicShortcut));
    iRun->WritePicture("drivingview-music-button");
    for (int32_t spot : {int32_t(CMovingMapGadget::KMusicShortcut), int32_t(CMovingMapGadget::KQuickMenu)}) {
        SCOPED_TRACE(spot);
        iRun->Environment().ClearFlashMessage();
        Tap(View().GetHotspot(spot).Centre());
        EXPECT_EQ(Current(), CMovingMapGadget::KGadgetNumber);
        Tbuf<256> flash(iRun->Environment().FlashMessage().iText);
        flash.ToNarrow();
        EXPECT_STREQ(flash.PtrZ(), View().GetText(1602));
    }
}

TEST_F(DrivingViewCommands, TheManoeuvreDistanceFallsFreelyAndRisesOnlyAfterASecond) {
    Start();
    CMovingMapGadget& view = View();
    Settings()[812] = 1;
    auto shown = [&](int32_t aMetres, int32_t aInstruction) {
        Tbuf<64> text;
        view.AcceptManoeuvreDistance(text, aMetres, aInstruction);
        return std::string(text.PtrZ());
    };
    // A new instruction is always accepted; 300, 300, 350 within a second
    // keep the accepted 300, and the text stays that of 300.
    const std::string t300 = shown(300, 4);
    EXPECT_EQ(view.ShownDistanceRounded(), 300);
    EXPECT_EQ(view.ShownDistance(), 300);
    EXPECT_EQ(shown(300, 4), t300);
    iRun->Frames(10);  // 500 ms
    EXPECT_EQ(shown(350, 4), t300);
    EXPECT_EQ(view.ShownDistanceRounded(), 300);
    // After a second the higher figure shows, the accepted one stays.
    iRun->Frames(12);
    const std::string t350 = shown(350, 4);
    EXPECT_NE(t350, t300);
    EXPECT_NE(t350.find("350"), std::string::npos) << t350;
    EXPECT_EQ(view.ShownDistanceRounded(), 300);
    EXPECT_EQ(view.ShownDistance(), 300);
    // A lower figure falls at once; a new instruction may rise.
    EXPECT_NE(shown(250, 4).find("250"), std::string::npos);
    EXPECT_EQ(view.ShownDistance(), 250);
    EXPECT_NE(shown(800, 5).find("800"), std::string::npos);
    EXPECT_EQ(view.ShownInstruction(), 5);
    // 4 m shows as 10 m.
    EXPECT_EQ(shown(4, 6), shown(10, 6));
    EXPECT_EQ(view.ShownDistance(), 10);
    // In miles: from 403 m to 402 m is accepted though the figure stays.
    Settings()[812] = 0;
    shown(403, 7);
    const int32_t rounded = view.ShownDistanceRounded();
    EXPECT_EQ(view.ShownDistance(), 403);
    iRun->Frames(2);
    shown(402, 7);
    EXPECT_EQ(view.ShownDistanceRounded(), rounded);
    EXPECT_EQ(view.ShownDistance(), 402);
    EXPECT_EQ(view.ShownDistanceTimer().ElapsedMs(), 0u);
    // The split into number and unit.
    Tbuf<32> number, unit;
    CMovingMapGadget::SplitDistanceText(Tbuf<32>("0.25 miles"), number, unit);
    EXPECT_STREQ(number.PtrZ(), "0.25");
    EXPECT_STREQ(unit.PtrZ(), "miles");
    CMovingMapGadget::SplitDistanceText(Tbuf<32>("1 2 km"), number, unit);
    EXPECT_STREQ(number.PtrZ(), "1 2");
    EXPECT_STREQ(unit.PtrZ(), "km");
}

}  // namespace

// The colour-scheme screen on the started navigator (its tiles, the night
// scheme that replaces the fourth tile, the arrow keys that change the word
// at once and Back that restores it, the custom colour file), drawn as a
// picture; the driving view's map on the compiled Monaco map drawn in the
// scheme chosen there; and the status-screen base with a subclass of the
// test's own: its gauge, its lines and its keys.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "screens/preferences/PreferenceScreens.h"
#include "screens/preferences/StatusScreens.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/tasks/TaskHarness.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace status_screens_test {

using namespace tasktest;

namespace {

TEST(ColourSchemeTest, TheNightSchemeTwelveTakesTheFourthTileAndBackRestoresIt) {
    THarnessOptions options;
    options.iIconPacks = true;
    THarness h(options);
    ASSERT_TRUE(h.Started());
    h.Word(396) = 12;
    int32_t flags = 1 | 4;  // night, with a back button
    h.Open(CColorSchemeGadget::KGadgetNumber, &flags, 19500);
    auto& screen = h.Screen<CColorSchemeGadget>(17);
    EXPECT_EQ(screen.TileScheme(0), 10);
    EXPECT_EQ(screen.TileScheme(1), 7);
    EXPECT_EQ(screen.TileScheme(2), 8);
    EXPECT_EQ(screen.TileScheme(3), 12);
    EXPECT_EQ(screen.Current(), 12);
    EXPECT_EQ(screen.ButtonText(1), 34);  // StrSelect
    EXPECT_EQ(screen.ButtonText(2), 8);   // StrCancel
    EXPECT_EQ(screen.PreviewImage(12), 160);
    EXPECT_EQ(screen.PreviewImage(14), 164);
    const std::string path = h.Picture("colour-scheme-night");
    EXPECT_TRUE(std::filesystem::exists(path));
    // The arrows change the word at once: right from the fourth tile is the first.
    h.Key(KKeyRight);
    EXPECT_EQ(h.Word(396), 10);
    h.Key(KKeyDown);
    EXPECT_EQ(h.Word(396), 8);
    h.Key(KKeyLeft);
    EXPECT_EQ(h.Word(396), 7);
    h.Key(KKeyUp);
    EXPECT_EQ(h.Word(396), 7);  // the second tile has no tile above it
    h.Key(KKeyBack);
    EXPECT_EQ(h.Word(396), 12);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    // Test scripts see each tile's scheme and which one is current.
    h.Open(17, &flags, 19500);
    uitest::TScriptText tile;
    const int32_t fourth = CColorSchemeGadget::KFirstTile + 3;
    screen.DescribeHotspotForScript(tile, screen.GetHotspot(fourth), &fourth);
    EXPECT_NE(tile.iText.find("id=S=SCHEME_3\n"), std::string::npos) << tile.iText;
    EXPECT_NE(tile.iText.find("scheme_id=I=12\n"), std::string::npos);
    EXPECT_NE(tile.iText.find("is_selected=B=true\n"), std::string::npos);
    // Touch: moving over a tile makes its scheme current, letting go there chooses it.
    const TPoint second = screen.GetHotspot(CColorSchemeGadget::KFirstTile + 1).Rect().Center();
    screen.PointerDown(second);
    screen.PointerMove(second);
    EXPECT_EQ(h.Word(396), 7);
    screen.PointerUp(second);
    EXPECT_EQ(h.Word(396), 7);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    // The day scheme: a digit picks its tile and closes.
    h.Word(395) = 0;
    flags = 8;
    h.Open(17, &flags, 19499);
    EXPECT_EQ(screen.TileScheme(3), 4);
    EXPECT_EQ(screen.ButtonText(1), 9);  // StrFinished
    h.Picture("colour-scheme-day");
    h.Key('3');
    EXPECT_EQ(h.Word(395), 2);
    EXPECT_EQ(h.Events(), "result 19499");
}

TEST(ColourSchemeTest, TheCustomSchemeTakesAFileOrRestores) {
    THarnessOptions options;
    options.iStandIns = {13, 15};
    THarness h(options);
    ASSERT_TRUE(h.Started());
    h.Word(395) = 14;
    int32_t flags = 2 | 8;  // the advanced way on, the first button Finished
    h.Open(CColorSchemeGadget::KGadgetNumber, &flags, 3);
    auto& screen = h.Screen<CColorSchemeGadget>(17);
    EXPECT_EQ(screen.TileScheme(3), 14);
    // Select on the custom scheme opens the file list.
    h.Key(13);
    ASSERT_EQ(h.LastOpened().iGadget, 13);
    EXPECT_EQ(h.LastOpened().iCode, CColorSchemeGadget::KCodeBrowse);
    EXPECT_EQ(screen.Browse().iCaption, 603);
    EXPECT_EQ(screen.Browse().iDirectoryKind, 4);
    h.Answer([](void* aRecord) { static_cast<TParamsBrowseFiles*>(aRecord)->iChosenPath.CopyZ("/x/mine.txt"); });
    EXPECT_EQ(std::string(h.Settings().iDayCustomScheme.PtrZ()), "/x/mine.txt");
    EXPECT_EQ(h.Events(), "result 3");
    // Another tile, then the custom one and the list left: the start value comes back.
    h.Word(395) = 2;
    h.Open(17, &flags, 3);
    EXPECT_EQ(screen.TileScheme(3), 4);
    h.Key('a');
    ASSERT_EQ(h.LastOpened().iGadget, 15);
    EXPECT_EQ(reinterpret_cast<intptr_t>(h.LastOpened().iRecord), 1);  // bit 3 becomes the chooser's Finished
    h.Word(395) = 14;  // the chooser chose the custom scheme
    h.Answer(nullptr, 0);
    ASSERT_EQ(h.LastOpened().iGadget, 13);
    h.Answer();  // no file
    EXPECT_EQ(h.Word(395), 2);
}

TEST(ColourSchemeTest, TheDrivingViewDrawsTheChosenScheme) {
    AddPreferenceScreenClasses();
    drivetest::TRunOptions options;
    options.iMonaco = true;
    // Night colours in the light night scheme 12; the dark scheme 10 chosen.
    options.iWords = {{386, 1}, {396, 12}, {659, 1}};
    drivetest::TDrivingView view(options);
    ASSERT_TRUE(view.Started());
    view.Frames(6);
    const int32_t pixels = view.Width() * view.Height();
    const std::vector<uint16_t> before(view.Pixels(), view.Pixels() + pixels);
    view.WritePicture("colour-scheme-map-before");
    int32_t flags = 1;
    CGadgetController* controller = view.View().Controller();
    ASSERT_NE(controller, nullptr);
    controller->PushGadget(CColorSchemeGadget::KGadgetNumber, &flags, 19500, 0);
    ASSERT_EQ(controller->CurrentGadgetId(), 17);
    view.Frames(2);
    view.WritePicture("colour-scheme-over-map");
    EXPECT_EQ(static_cast<CColorSchemeGadget*>(controller->CurrentGadget())->TileScheme(3), 12);
    controller->CurrentGadget()->HandleCommand('1');  // scheme 10
    EXPECT_EQ((*view.Environment().GetSettings())[396], 10);
    EXPECT_EQ(controller->CurrentGadgetId(), 0);
    view.Frames(6);
    view.WritePicture("colour-scheme-map-after");
    int32_t changed = 0;
    for (int32_t i = 0; i < pixels; ++i) changed += view.Pixels()[i] != before[i] ? 1 : 0;
    // The map's ground changes colour, not a few pixels.
    EXPECT_GT(changed, pixels / 3);
}

// A status screen of the test's own: a level, two lines.
class CTestStatus : public CBaseStatusGadget {
public:
    static constexpr int32_t KNumber = 308;  // a number no screen of the product takes
    explicit CTestStatus(CGameEnvironment* aEnvironment) : CBaseStatusGadget(aEnvironment) {}
    void Start(void*) override { Prepare(); }
    int32_t SignalLevel() override { return iLevel; }
    void GetStatusText(Tdes& aOut) override { aOut.CopyZ("Connected"); }
    void FillLabels() override {
        iLineCount = 2;
        iLabels[0] = 26;   // StrStatus
        iLabels[1] = 309;  // StrVolume
    }
    void FillValues() override {
        iValues[0].CopyZ("on");
        iValues[1].Format("%d", int(iLevel));
        ++iFills;
    }
    int32_t GetMessageTextId() override { return 26; }
    int32_t GetSecondButtonTextId() override { return iSecond; }
    void OnSecondButton() override { ++iSecondPresses; }
    int32_t IsIconOff() override { return 0; }
    int32_t iLevel = 7;
    int32_t iSecond = -1;
    int32_t iFills = 0;
    int32_t iSecondPresses = 0;
};

CGadget* NewTestStatus(CGameEnvironment& aEnvironment) { return new CTestStatus(&aEnvironment); }

TEST(StatusBaseTest, ALevelOfSevenFillsFiveBars) {
    // The bars rise to the right inside the gauge shrunk by 2 at the top and right.
    const TRect gauge(0, 0, 102, 62);
    for (int32_t i = 0; i < 5; ++i) {
        const TRect bar = CBaseStatusGadget::SignalBarRect(gauge, i);
        EXPECT_EQ(bar.left, i * 20);
        EXPECT_EQ(bar.right, (i + 1) * 20 - 1);
        EXPECT_EQ(bar.top, 2 + (4 - i) * 60 / 6);
        EXPECT_EQ(bar.bottom, 62);
    }
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Controller().RegisterGadgetClass(CTestStatus::KNumber, &NewTestStatus, "CTestStatus");
    h.Open(CTestStatus::KNumber, nullptr, 4);
    auto& screen = h.Screen<CTestStatus>(CTestStatus::KNumber);
    EXPECT_EQ(screen.LineCount(), 2);
    EXPECT_GT(screen.LabelColumnWidth(), 4);
    CCanvas* canvas = h.Environment().Screen();
    auto centre = [&](int32_t aBar) {
        const TRect bar = CBaseStatusGadget::SignalBarRect(screen.GetHotspot(CBaseStatusGadget::KGauge).Rect(), aBar);
        const TPoint c = bar.Center();
        return reinterpret_cast<const uint16_t*>(canvas->Pixels())[c.y * (canvas->Stride() / 2) + c.x];
    };
    h.Frames(2);
    for (int32_t i = 1; i < 5; ++i) EXPECT_EQ(centre(i), centre(0)) << "bar " << i;
    h.Picture("status-base-level-7");
    screen.iLevel = 2;
    screen.Invalidate();
    h.Frames(2);
    EXPECT_EQ(centre(1), centre(0));
    EXPECT_NE(centre(2), centre(0));
    EXPECT_NE(centre(4), centre(0));
    EXPECT_GT(screen.iFills, 0);
    // A second button appears when the subclass names one; key 14 presses it.
    screen.iSecond = 29;
    h.Frames(1);
    EXPECT_EQ(screen.ButtonText(2), 29);
    h.Key(14);
    EXPECT_EQ(screen.iSecondPresses, 1);
    h.Key(27);
    EXPECT_EQ(h.Events(), "result 4");
}

}  // namespace

}  // namespace status_screens_test

// Hotspots, commands, the texts registered for test scripts and the
// description a screen gives of itself; the gesture recogniser.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/MouseGestures.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace gadget_test {

using namespace uitest;

namespace {

// A bare screen with hotspots and nothing else.
class CPlainGadget : public CAnyGadget {
public:
    // The base class gets a capacity of 12 hotspots, so indexes 0 to 11 can be used; the capacity
    // check below relies on 12 being the first index refused.
    explicit CPlainGadget(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 12) {}
    void Start(void*) override {}
    void Prepare() override {}
    // Adding 100 makes the handler's result differ from the bare index: for hotspot 1 a caller
    // sees 101 if this method ran, and 1 if the index was merely passed on.
    int32_t OnHotspotCommand(int32_t aIndex, int32_t aCommand) override {
        iCommand = aCommand;
        return aIndex + 100;
    }
    int32_t iCommand = 0;
};

class GadgetTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iUi.Start());
        iGadget = static_cast<CPlainGadget*>(
            iUi.Controller().AddGadget(new CPlainGadget(&iUi.Environment()), "CPlainGadget", 320));
        ASSERT_NE(iGadget, nullptr);
    }
    // Called before a test adds its hotspots or draws, because names and texts are recorded for a
    // script that is already attached.
    void StartScript() { iUi.Environment().AttachTestScript(new CIdleScript); }
    TUiBridge iUi;
    CPlainGadget* iGadget = nullptr;
};

TEST_F(GadgetTest, PressLandsOnTheHighestTouchableHotspotUnderThePoint) {
    iGadget->AddHotspot(1, TRect(0, 0, 100, 100), KHotspotTouchable);
    iGadget->AddHotspot(2, TRect(50, 50, 150, 150), KHotspotTouchable);
    iGadget->AddHotspot(3, TRect(60, 60, 70, 70), 0);  // not touchable
    // The point (65, 65) lies in all three rectangles. Hotspot 3 is passed over for want of the
    // touchable flag, and of 1 and 2 the higher index wins.
    iGadget->PointerDown(TPoint(65, 65));
    EXPECT_EQ(iGadget->PressedHotspot(), 2);
    // With flags 0 nothing is filtered out, so the same point now finds hotspot 3.
    EXPECT_EQ(iGadget->FindHotspotAt(TPoint(65, 65), 0), 3);
    int32_t dx = 0, dy = 0;
    // At (20, 30) hotspot 1 is the sole match. Its corner is at (0, 0), so the offsets reported
    // equal the point itself.
    EXPECT_EQ(iGadget->FindHotspotAt(TPoint(20, 30), KHotspotTouchable, &dx, &dy), 1);
    EXPECT_EQ(dx, 20);
    EXPECT_EQ(dy, 30);
    // The release returns the hotspot that was pressed and then clears the press, which is why -1
    // is read afterwards.
    EXPECT_EQ(iGadget->PointerUp(TPoint(65, 65)), 2);
    EXPECT_EQ(iGadget->PressedHotspot(), -1);
    // Indexes past the capacity are ignored, not written.
    EXPECT_EQ(iGadget->AddHotspot(12, TRect(0, 0, 5, 5), 0), 0);
    // The count is the highest index in use plus one, not the number of hotspots added: 1, 2 and 3
    // give 4, although index 0 was never filled. The refused index 12 leaves it unchanged.
    EXPECT_EQ(iGadget->HotspotCount(), 4);
    EXPECT_FALSE(iGadget->IsHotspotPresent(12));
}

TEST_F(GadgetTest, SelectWithAPressedHotspotRunsItsCommand) {
    iGadget->AddHotspot(0, TRect(0, 0, 10, 10), KHotspotTouchable);  // command -2
    iGadget->AddHotspot(1, TRect(10, 0, 20, 10), KHotspotTouchable, nullptr, -1, 4711);
    EXPECT_EQ(iGadget->HandleCommand(13), -1);  // nothing pressed
    iGadget->SelectHotspot(0);
    EXPECT_EQ(iGadget->HandleCommand(13), 0);  // its index, nothing called
    // Still the initial 0, which shows that the handler did not run for a hotspot with the default
    // command.
    EXPECT_EQ(iGadget->iCommand, 0);
    EXPECT_EQ(iGadget->HandleCommand(12), 0);
    iGadget->SelectHotspot(1);
    // 101 is 1 + 100, so the result comes from OnHotspotCommand and not from the hotspot's index.
    EXPECT_EQ(iGadget->HandleCommand(13), 101);
    EXPECT_EQ(iGadget->iCommand, 4711);
    EXPECT_EQ(iGadget->CommandHandled(), 1);
}

TEST_F(GadgetTest, GridCellsShareTheRestAndAreNamedForScripts) {
    StartScript();
    // Three columns and two rows, numbered row by row from index 0. The column edges are 100 * n /
    // 3 rounded down, that is 0, 33, 66 and 100, so the last column is 34 wide and no gap is left
    // at the right.
    iGadget->AddHotspotGrid(0, TRect(0, 0, 100, 50), 3, 2, KHotspotTouchable, 5);
    const TRect cells[6] = {TRect(0, 0, 33, 25),  TRect(33, 0, 66, 25),  TRect(66, 0, 100, 25),
                            TRect(0, 25, 33, 50), TRect(33, 25, 66, 50), TRect(66, 25, 100, 50)};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(iGadget->GetHotspot(i).Rect(), cells[i]) << i;
        const THotspot& h = iGadget->GetHotspot(i);
        // The hotspot stores an index into the shared name table, not the name, so the text has to
        // be looked up there.
        EXPECT_STREQ(iUi.Controller().UiState().iScriptNames.Get(h.iScriptName),
                     ("SPOT_" + std::to_string(i)).c_str());
    }
    iGadget->AddHotspotGrid(6, TRect(0, 50, 60, 60), 2, 1, 0, -1);  // unnamed, not described
    EXPECT_EQ(iGadget->GetHotspot(6).iScriptName, -1);
    EXPECT_EQ(iGadget->GetHotspot(6).iScriptType, -1);
}

TEST_F(GadgetTest, TextsDrawnIntoAHotspotAreRegisteredOnceOrJoined) {
    StartScript();
    iGadget->AddHotspot(0, TRect(0, 0, 100, 20), KHotspotTouchable, "ICON_0", 2);
    const int32_t index = 0;
    iGadget->RegisterTextForScript(TRect(10, 5, 40, 15), "Cancel");
    // Texts are compared without regard to case, and the spelling registered first is the one
    // kept.
    iGadget->RegisterTextForScript(TRect(10, 5, 40, 15), "CANCEL");
    EXPECT_STREQ(iGadget->GetHotspotScriptText(&index), "Cancel");
    // The string id belongs to the registered text: "Cancel" is found as StrCancel.
    EXPECT_STREQ(iGadget->GetHotspot(0).iStringId, "StrCancel");
    iGadget->RegisterTextForScript(TRect(10, 5, 40, 15), "Back");
    EXPECT_STREQ(iGadget->GetHotspotScriptText(&index), "Cancel|Back");
    // Drawn again without a layout (an animated dialog): each text once.
    for (int32_t frame = 0; frame < 3; ++frame) {
        // The check for duplicates has to look at the single parts of "Cancel|Back". Comparing
        // with the joined text as a whole would match neither word, and the text would grow with
        // each frame.
        iGadget->RegisterTextForScript(TRect(10, 5, 40, 15), "Cancel");
        iGadget->RegisterTextForScript(TRect(10, 5, 40, 15), "back");
    }
    EXPECT_STREQ(iGadget->GetHotspotScriptText(&index), "Cancel|Back");
    // A highlight forgets the texts: the next drawing registers them anew.
    iGadget->HighlightHotspot(0);
    EXPECT_FALSE(iGadget->HotspotHasScriptText(&index));
}

TEST_F(GadgetTest, DescriptionListsNamedHotspotsInSections) {
    StartScript();
    iGadget->AddHotspot(0, TRect(0, 0, 100, 20), KHotspotTouchable | KHotspotRepeatSlow, "UP", 3);
    iGadget->AddHotspot(1, TRect(0, 20, 100, 40), KHotspotTouchable, "DW", -1);  // type -1: skipped
    iGadget->AddHotspot(2, TRect(0, 40, 50, 60), 0, nullptr, 4);               // no name: empty section
    iGadget->SelectHotspot(0);  // highlights it, which forgets texts: select first
    iGadget->RegisterTextForScript(TRect(0, 0, 100, 20), "OK");
    iUi.Environment().ShowFlashMessage(Tptr("Saved"), 3000, 496, 25, 0);
    TScriptText writer;
    iGadget->DescribeForScript(writer);
    EXPECT_EQ(writer.iText,
              "GADGET_PROPERTIES=T=\n"
              "name=S=CPlainGadget\n"
              "flash_msg=S=Saved\n"
              "\n"
              "HOTSPOTS_PROPERTIES=T=\n"
              "HOTSPOT_0=T=\n"
              "id=S=UP\n"
              "str_id=S=StrOk\n"
              "text=S=OK\n"
              "type=I=3\n"
              "is_enabled=B=true\n"
              "is_highlighted=B=true\n"
              "is_autorepeated=B=true\n"
              "x=I=0\n"
              "y=I=0\n"
              "width=I=100\n"
              "height=I=20\n"
              "\n"
              "HOTSPOT_2=T=\n"
              "\n"
              "\n"
              "PANEL_PROPERTIES=T=\n"
              "\n");
}

TEST_F(GadgetTest, TitledScreenDescribesItsTitleBottomTextAndButtons) {
    StartScript();
    CTestScreen& screen = iUi.Screen(300);
    iUi.Controller().PushGadget(300, nullptr, 7, 0);
    iUi.Frames(1);  // drawn: the texts register themselves
    TScriptText writer;
    screen.DescribeForScript(writer);
    const std::string& text = writer.iText;
    EXPECT_NE(text.find("name=S=CTestScreen\ntitle=S=Test screen 300\ntime=S="), std::string::npos) << text;
    // The numbers in the section names are the hotspots' own indexes, so they may have gaps.
    EXPECT_NE(text.find("HOTSPOT_6=T=\nid=S=BOT_1\nstr_id=S=StrBack\ntext=S=Back\ntype=I=0\n"), std::string::npos);
    EXPECT_NE(text.find("HOTSPOT_8=T=\nid=S=BOT_3\nstr_id=S=StrOk\ntext=S=OK\n"), std::string::npos);
    EXPECT_NE(text.find("HOTSPOT_12=T=\nid=S=Hold\ntext=S=Hold\ntype=I=1\nis_enabled=B=true\n"
                        "is_highlighted=B=false\nis_autorepeated=B=true\n"),
              std::string::npos);
    // The root has one button: its bottom title area shows a text.
    iUi.Controller().CloseAll();
    CTestScreen& root = iUi.Screen(CTestScreen::KRoot);
    root.Layout();
    iUi.Frames(1);
    TScriptText rootText;
    root.DescribeForScript(rootText);
    // The text sought is contiguous: bottom_text follows the title directly, in the place where
    // screen 300 gives its time.
    EXPECT_NE(rootText.iText.find("title=S=Test screens\nbottom_text=S=Keys o r c b l v x a f\n"), std::string::npos)
        << rootText.iText;
}

TEST_F(GadgetTest, MissingImagesAreThePlaceholderAndFlashTextsAreNumbersOnly) {
    EXPECT_EQ(iGadget->GetImage(496, 25), PlaceholderSprite());
    EXPECT_EQ(iGadget->GetImage(450, 3), PlaceholderSprite());  // a theme set, no icon pack
    EXPECT_EQ(iGadget->GetImage(-1, 0), PlaceholderSprite());
    EXPECT_NE(iGadget->GetImage(2, 65), PlaceholderSprite());   // a glyph of the main pack
    // The image id holds the set in the upper 16 bits and the image in the lower ones: 496 * 65536
    // + 25 = 32505881.
    EXPECT_EQ(CAnyGadget::MakeImageId(496, 25), 496 * 65536 + 25);
    // An unknown negative id yields an empty string and not a null pointer, so the result can be
    // compared as text.
    EXPECT_STREQ(iGadget->GetText(-3), "");
    EXPECT_STREQ(iGadget->GetText(10), "Back");
}

// ---- gestures ---------------------------------------------------------------------

struct TGestureCase {
    const char* iName;
    std::vector<TPoint> iDrag;  // press, moves, release
    // Index of the matched pattern in the order added, from 0, or -1 for none. AddGesture returns
    // the count so far, one more than that index.
    int32_t iRecognised;
    // Motions are recorded even if no pattern matches, so this list can be filled while
    // iRecognised is -1.
    std::vector<CMouseGestures::Motion> iMotions;
};

TEST(GestureTest, DragsBecomeMotionsMatchedAgainstPatterns) {
    using M = CMouseGestures;
    // Steps in the same direction merge: "straight right" moves three times and gives one ERight.
    // The wobble strays at most 5 pixels from the press on either axis and gives no motion. "Right
    // then down" begins like pattern 0 but ends as -1, since a match needs the whole sequence.
    const TGestureCase cases[] = {
        {"wobble inside the dead zone", {{100, 100}, {105, 97}, {95, 104}, {100, 100}}, -1, {}},
        {"straight right", {{100, 100}, {120, 102}, {150, 101}, {180, 100}}, 0, {M::ERight}},
        {"straight left", {{100, 100}, {80, 100}, {40, 100}}, 1, {M::ELeft}},
        {"right then down", {{100, 100}, {120, 100}, {122, 130}, {122, 160}}, -1, {M::ERight, M::EDown}},
        // A longer pattern is reached through a registered pattern of its first motions.
        {"up then right", {{100, 100}, {100, 80}, {130, 79}, {150, 79}}, 3, {M::EUp, M::ERight}},
        {"diagonal down-left", {{100, 100}, {85, 115}, {80, 120}}, -1, {M::EDownLeft}},
        {"a tap", {{100, 100}, {100, 100}}, -1, {}},
        {"outside the capture", {{300, 100}, {350, 100}}, -1, {}},
    };
    for (const TGestureCase& c : cases) {
        SCOPED_TRACE(c.iName);
        CMouseGestures gestures;
        gestures.SetCaptureRect(TRect(0, 0, 250, 250));
        EXPECT_EQ(gestures.AddGesture(M::ERight), 1);
        EXPECT_EQ(gestures.AddGesture(M::ELeft), 2);
        EXPECT_EQ(gestures.AddGesture(M::EUp), 3);
        EXPECT_EQ(gestures.AddGesture(M::EUp, M::ERight), 4);
        gestures.PointerDown(c.iDrag.front());
        // The first and last points are the press and the release, so a drag of two points makes
        // no move at all.
        for (size_t i = 1; i + 1 < c.iDrag.size(); ++i) gestures.PointerMove(c.iDrag[i]);
        gestures.PointerUp(c.iDrag.back());
        EXPECT_EQ(gestures.Recognised(), c.iRecognised);
        std::vector<M::Motion> motions;
        for (int32_t i = 0; i < gestures.MotionCount(); ++i) motions.push_back(gestures.MotionAt(i));
        EXPECT_EQ(motions, c.iMotions);
    }
    // Without patterns the recogniser stays inert.
    CMouseGestures idle;
    idle.SetCaptureRect(TRect(0, 0, 250, 250));
    idle.PointerDown(TPoint(10, 10));
    // A move of 90 pixels to the right would count as a motion if a pattern were registered.
    idle.PointerMove(TPoint(100, 10));
    idle.PointerUp(TPoint(100, 10));
    EXPECT_EQ(idle.MotionCount(), 0);
    EXPECT_EQ(idle.Recognised(), -1);
}

TEST(GestureTest, RightThenDownStopsTrackingAtTheSecondMotion) {
    CMouseGestures gestures;
    gestures.SetCaptureRect(TRect(0, 0, 500, 500));
    gestures.AddGesture(CMouseGestures::ERight);
    gestures.PointerDown(TPoint(100, 100));
    gestures.PointerMove(TPoint(130, 100));
    EXPECT_TRUE(gestures.IsTracking());
    // Down after right fits no registered pattern, so tracking ends here, but this second motion
    // is still counted.
    gestures.PointerMove(TPoint(131, 130));
    EXPECT_FALSE(gestures.IsTracking());
    // While tracking, this long step to the right would have added a third motion.
    gestures.PointerMove(TPoint(200, 130));  // no longer recorded
    EXPECT_EQ(gestures.MotionCount(), 2);
}

} // namespace

}  // namespace gadget_test

// Each generic screen at 480 x 272, drawn through the bridge, written as a
// PNG for a person to look at and compared with the golden a person
// accepted (NAV_ACCEPT_GOLDEN=1 makes the new pictures the goldens).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "device/BtDiscovery.h"
#include "ui/generic/BluetoothDiscovery.h"
#include "ui/generic/MultiChoice.h"
#include "ui/generic/QueryDialog.h"
#include "ui/generic/ScriptScreens.h"
#include "ui/generic/TextBrowser.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace pictures_test {

using namespace generictest;

namespace {

// Opens one screen per test, or one per pass of a loop, and compares what it draws with a stored
// picture. A test fills a parameter record, setup or builder, pushes the screen's gadget number
// with its address, and hands the picture's name to ExpectGolden, which draws the frames before
// comparing. The parameters are locals, so they have to stay in scope until the comparison is
// done. Tests that open a second screen, or lend the screen an object of their own, close it
// explicitly first.
class PicturesTest : public testing::Test {
protected:
    // The display is fixed before a screen opens; a running clock would make the pictures differ
    // from run to run.
    void SetUp() override {
        ASSERT_TRUE(iUi.iStarted);
        Controller().UiState().iFixedDisplay = 1;  // the clock reads 15:15
    }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    // A mismatch is not fatal: the test goes on, so later pictures are still compared and closing
    // steps still run. The path is filled in by the comparison and names the picture to look at.
    void ExpectGolden(const std::string& aName) {
        iUi.iUi.Frames(2);
        std::string path;
        EXPECT_EQ(CompareWithGolden(iUi.iUi.Environment(), aName, path), 0) << "the picture is in " << path;
    }

    TGenericUi iUi;
};

TEST_F(PicturesTest, QuestionDialog) {
    TParamsQueryGadget p;
    p.Set(TParamsQueryGadget::KWarningHeading, -1, -1, "Delete the favourite|\"Casino Square\"?", nullptr);
    Controller().PushGadget(CGenericQueryGadget::KGadgetNumber, &p, 1, 0);
    ExpectGolden("query-480x272");
}

TEST_F(PicturesTest, ProgressDialogWithImage) {
    // The dialog gets the address of this number, not its value. 64 is over 59, so the value is
    // written in the text colour for the filled part of the bar.
    int32_t progress = 64;
    TParamsQueryGadget p;
    p.Set(TParamsQueryGadget::KNeutral | TParamsQueryGadget::KSingleContinue, -1, -1, "Loading the map of Monaco",
          nullptr);
    // Set chooses the button text and the animation frames from the flags, so both are given after
    // it; the other way round they would be overwritten.
    p.iAffirmativeText = 8;
    p.iProgress = &progress;
    p.SetAnimation(180, 0, 12, 1);
    Controller().PushGadget(CGenericQueryGadget::KGadgetNumber, &p, 1, 0);
    ExpectGolden("query-progress-480x272");
}

TEST_F(PicturesTest, OptionsScreen) {
    // The mask disables the middle row and row 2 is selected, so one picture shows a plain, a
    // disabled and a selected row.
    TOptionsSetup setup{{4, 5, 6}, 0x2};
    setup.iMessage = 980;
    setup.iSelected = 2;
    setup.iButton2 = 8;
    Controller().PushGadget(KTestOptions, &setup, 1, 0);
    ExpectGolden("options-480x272");
}

TEST_F(PicturesTest, SliderScreen) {
    // The screen receives the address of this builder. The values are set by index, so they come
    // after the sliders they belong to.
    CTestSlider::TBuilder builder = [](CTestSlider& s) {
        s.AddSlider(0, 100, 10, 4, 0, nullptr);
        s.AddSlider(0, 20, 1, 5, 1, nullptr);
        s.AddCheckbox(6, 1);
        s.SetValue(0, 70);
        s.SetValue(1, 7);
    };
    Controller().PushGadget(KTestSlider, &builder, 1, 0);
    ExpectGolden("slider-480x272");
}

TEST_F(PicturesTest, IconMenu) {
    TMenuSetup setup;
    TMenuPage& page = setup.iPages[0];
    const int32_t texts[6] = {4, 5, 6, 8, 9, 10};
    const int32_t icons[6] = {134, 140, 146, 148, 441, 182};
    // The image number goes into the upper 16 bits and leaves the lower half 0: 134 becomes 134 *
    // 65536 = 8781824.
    for (int32_t i = 0; i < 6; ++i) page.iItems.push_back({100 + i, icons[i] << 16, texts[i]});
    // States are keyed by the item's id, not its position: 104 is the item made with i = 4, the
    // one with text 9.
    setup.iStates[104] = CGenericIconMenuGadget::KItemDisabled;
    setup.iState.iFocusedItem = 1;
    Controller().PushGadget(KTestIconMenu, &setup, 1, 0);
    ExpectGolden("icon-menu-480x272");
}

// Ticked rows, then the same list with its "all" entry ticked: the other
// rows greyed.
TEST_F(PicturesTest, MultiChoice) {
    for (int32_t all : {0, 1}) {
        TParamsChoiceGadget record;
        record.iMessageText = 9;
        record.iSecondText = 980;
        record.iAllEntry = 1;
        for (int32_t text : {4, 5, 6, 10, 11}) AddChoiceItem(record, text, text);
        record.iEntries[0].iSelected = all;
        // The ticks mirror the "all" entry: the first pass ticks entries 2 and 4, the second only
        // entry 0.
        record.iEntries[2].iSelected = record.iEntries[4].iSelected = !all;
        Controller().PushGadget(CGenericMultiChoiceGadget::KGadgetNumber, &record, 1, 0);
        ExpectGolden(all ? "multi-choice-all-480x272" : "multi-choice-480x272");
        // Closed before the pass ends, because the record the list was opened with goes out of
        // scope there.
        Controller().CurrentGadget()->Close();
    }
}

TEST_F(PicturesTest, TextBrowser) {
    TParamsTextBrowser record;
    record.iHeading = "Getting started";
    // The page mixes alignment, font size and colour, bold, underline, a list and an entity. The
    // link's target, routes, is the anchor named in the last line.
    record.iPage =
        "<align center><font size=+2>Welcome</font></align><br>"
        "Tap the <b>map</b> to open the <u>main menu</u>. See <a href=#routes>planning a route</a>.<br>"
        "<ul><li>Drive with the map<br><li>Find an address &amp; go, the list of places nearby or a favourite<br></ul>"
        "<font color=#C00000>Keep your eyes on the road!</font><br><a name=routes>Planning a route";
    Controller().PushGadget(CGenericTextBrowser::KGadgetNumber, &record, 1, 0);
    ExpectGolden("text-browser-480x272");
}

TEST_F(PicturesTest, ScriptedCheckList) {
    TParamsListGadget record;
    record.iMessageText = 4;
    record.iDoneText = 9;
    record.iCheckMode = 1;
    record.iCount = 5;
    const char* names[] = {"Fuel", "Parking", "Restaurants", "Hotels", "Cash machines"};
    // iCount also bounds the walk over names: raising it without adding a name would read past the
    // array. strcpy does not check the length, so a name and its terminator have to fit iText.
    for (int32_t i = 0; i < record.iCount; ++i) {
        std::strcpy(record.iItems[i].iText, names[i]);
        record.iItems[i].iImageSet = 134;
        record.iItems[i].iImageFrame = 0;
    }
    // Rows 1 and 3 are checked and row 4 is disabled, so checked, unchecked and disabled rows
    // share one picture.
    record.iItems[1].iChecked = record.iItems[3].iChecked = 1;
    record.iItems[4].iEnabled = 0;
    Controller().PushGadget(CListGadget::KGadgetNumber, &record, 1, 0);
    ExpectGolden("script-list-480x272");
}

TEST_F(PicturesTest, ImageBrowser) {
    int32_t count = 49;
    Controller().PushGadget(KTestImgBrowser, &count, 1, 0);
    auto* browser = dynamic_cast<CTestImgBrowser*>(Controller().GetGadget(KTestImgBrowser));
    // A failed cast gives null, and the fatal check ends the test before the pointer is used.
    ASSERT_NE(browser, nullptr);
    browser->SelectIndex(6);
    ExpectGolden("image-browser-480x272");
}

TEST_F(PicturesTest, ImageChooser) {
    TChooserSetup setup{{0, 1, 2}, {"Day colours", "Night colours", "Sepia"}, 1, 1, {}};
    Controller().PushGadget(KTestImageChooser, &setup, 1, 0);
    ExpectGolden("image-chooser-480x272");
}

TEST_F(PicturesTest, BluetoothDiscoveryList) {
    // A discovery that has found three devices and goes on searching.
    class CThreeFound : public MBtDeviceDiscovery {
    public:
        void SetCallback(IBtDeviceDiscoveryCallback* aCallback) override { iCallback = aCallback; }
        // Reports from inside Start, so the callback has to be set before it; without one nothing
        // is reported. The second device gets a type but no name here. The array is a member, so
        // the pointer handed over stays valid as long as the discovery lives.
        void Start(int32_t) override {
            std::strcpy(iDevices[0].iName, "Alice's phone");
            iDevices[0].iType = 1;
            iDevices[1].iType = 2;
            std::strcpy(iDevices[2].iName, "Office headset");
            iDevices[2].iType = 5;
            if (iCallback) iCallback->OnDevicesFound(iDevices, 3);
        }
        void Stop() override {}
        void Resume() override {}
        int32_t BluetoothState() override { return 0; }
        IBtDeviceDiscoveryCallback* iCallback = nullptr;
        TBtDevice iDevices[3];
    } discovery;
    // Installed before the push, so that it is in place when the screen opens.
    SetBtDeviceDiscovery(&discovery);
    TParamsBluetoothDiscovery parameters;
    parameters.iDeviceKind = MBtDeviceDiscovery::KClassAll;
    Controller().PushGadget(CBluetoothDiscoveryGadget::KGadgetNumber, &parameters, 1, 0);
    ExpectGolden("bluetooth-discovery-480x272");
    Controller().CurrentGadget()->Close();
    // The discovery is a local object. The screen is closed first and the pointer is then taken
    // back, so nothing set here refers to it after the test ends.
    SetBtDeviceDiscovery(nullptr);
}

} // namespace

}  // namespace pictures_test

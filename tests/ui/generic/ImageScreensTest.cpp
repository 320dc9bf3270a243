// The image browser's grid, paging and selection, and the image chooser's
// stepping, skipping, undo and choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace image_screens_test {

using namespace generictest;

namespace {

// Drives two image screens on a started test UI. Each test pushes a screen by its id through the
// gadget controller, hands it a pointer to the test's own data, and fetches the gadget back by the
// same id. Commands, taps and direct calls then move the selection, and the tests read it back
// together with the lists of opened or applied items. The cast gives null if another type of
// gadget is registered under the id.
CTestImgBrowser* OpenBrowser(TGenericUi& aUi, int32_t& aCount) {
    aUi.iUi.Controller().PushGadget(KTestImgBrowser, &aCount, 3, 0);
    return dynamic_cast<CTestImgBrowser*>(aUi.iUi.Controller().GetGadget(KTestImgBrowser));
}

TEST(ImageBrowser, GridBySizeAndTheLastPageFilledBackByWholeRows) {
    const struct {
        int32_t iWidth, iHeight, iRows, iColumns, iFont;
    } sizes[] = {{480, 272, 3, 5, 1}, {176, 220, 6, 1, 1}, {160, 160, 2, 2, 0}};
    for (const auto& s : sizes) {
        TGenericUi ui(s.iWidth, s.iHeight);
        ASSERT_TRUE(ui.iStarted);
        int32_t count = 49;
        CTestImgBrowser* browser = OpenBrowser(ui, count);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->Rows(), s.iRows) << s.iWidth;
        EXPECT_EQ(browser->Columns(), s.iColumns) << s.iWidth;
        EXPECT_EQ(browser->CaptionFontSize(), s.iFont) << s.iWidth;
        const TPoint thumb = browser->ThumbnailSize();
        // Either rounding of 4:3 is accepted, since integer division loses the remainder: 50x37
        // passes the first test (150 / 4 = 37) but not the second (148 / 3 = 49).
        EXPECT_EQ(thumb.x * 3 / 4 == thumb.y || thumb.y * 4 / 3 == thumb.x, true) << thumb.x << "x" << thumb.y;
    }
    TGenericUi ui;
    ASSERT_TRUE(ui.iStarted);
    int32_t count = 49;
    CTestImgBrowser* browser = OpenBrowser(ui, count);
    EXPECT_TRUE(browser->IsHotspotPresent(CGenericImgBrowser::KScrollUp));
    // 49 items in 5 columns make 10 rows; with 3 rows on a page the last page starts at row 7,
    // item 35.
    browser->SelectIndex(48);
    EXPECT_EQ(browser->Selected(), 48);
    EXPECT_EQ(browser->FirstShown(), 35);  // rows 35, 40 and 45: no empty row at the end
    browser->SelectIndex(99);
    EXPECT_EQ(browser->Selected(), 48);
    browser->SelectIndex(7);
    EXPECT_EQ(browser->FirstShown(), 0);
    // Stepping past the page scrolls by one row.
    browser->SelectIndex(14);
    // Item 14 is the last cell of the page 0 to 14, so the step to 15 moves the first shown item
    // from 0 to 5, not to 15.
    browser->SelectNext();
    EXPECT_EQ(browser->Selected(), 15);
    EXPECT_EQ(browser->FirstShown(), 5);
    browser->HandleCommand(KKeySelect);
    EXPECT_EQ(browser->iOpened, std::vector<int32_t>{15});
    // A tap on a thumbnail selects and opens it.
    browser->TapHotspot(CGenericImgBrowser::KFirstCell + 2);
    // Cells count from the first shown item: 5 + 2 = 7.
    EXPECT_EQ(browser->Selected(), 7);
    EXPECT_EQ(browser->iOpened.back(), 7);
}

TEST(ImageBrowser, TypedLettersJumpToTheNextNameWrappingAndTheEmptyBrowser) {
    TGenericUi ui;
    ASSERT_TRUE(ui.iStarted);
    int32_t count = 5;
    CTestImgBrowser* browser = OpenBrowser(ui, count);
    browser->iNames = {"Beach", "alps", "Bridge", "city", "bay"};
    // The search begins after the selected item, so "Beach" at 0 is passed over for "Bridge";
    // letter case is ignored.
    browser->HandleCommand('b');
    EXPECT_EQ(browser->Selected(), 2);
    browser->HandleCommand('B');
    EXPECT_EQ(browser->Selected(), 4);
    browser->HandleCommand('b');  // wraps to the start
    EXPECT_EQ(browser->Selected(), 0);
    // No name starts with z, so the selection stays.
    browser->HandleCommand('z');
    EXPECT_EQ(browser->Selected(), 0);
    // Five items fit on one page, so there is nothing to scroll.
    EXPECT_FALSE(browser->IsHotspotPresent(CGenericImgBrowser::KScrollUp));
    EXPECT_STREQ(browser->FileNameOfPath("/media/pictures/beach.jpg"), "beach.jpg");
    // A trailing slash is dropped before the last part is taken.
    EXPECT_STREQ(browser->FileNameOfPath("/media/pictures/"), "pictures");
    Tbuf<32> name;
    // The qualified call runs the base class's naming, which pads the index to five digits, and
    // not an override.
    EXPECT_STREQ(browser->CGenericImgBrowser::GetItemName(name, 42), "Img00042");
}

TEST(ImageChooser, StepsSkipUnavailableItemsUndoAndChoose) {
    TGenericUi ui;
    ASSERT_TRUE(ui.iStarted);
    CGadgetController& controller = ui.iUi.Controller();
    // Starts at item 1, without wrap-around, and with item 2 unavailable.
    TChooserSetup setup{{0, 1, 2, 3}, {"Day", "Dusk", "Night", "Sepia"}, 1, 0, {2}};
    controller.PushGadget(KTestImageChooser, &setup, 3, 0);
    auto* chooser = dynamic_cast<CTestImageChooser*>(controller.GetGadget(KTestImageChooser));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->Current(), 1);
    // Command 23 steps forward and 22 steps back.
    chooser->HandleCommand(23);
    EXPECT_EQ(chooser->Current(), 3);  // 2 cannot be chosen
    chooser->HandleCommand(23);
    EXPECT_EQ(chooser->Current(), 3);  // no wrap-around: the last stays
    chooser->HandleCommand(KKeyHome);
    EXPECT_EQ(chooser->Current(), 1);
    chooser->HandleCommand(22);
    // The second step back finds the chooser already at 0, where it stays without wrap-around.
    chooser->HandleCommand(22);
    EXPECT_EQ(chooser->Current(), 0);
    chooser->HandleCommand(KKeyBack);  // back to the start item, closed without a choice
    EXPECT_EQ(chooser->Current(), 1);
    EXPECT_TRUE(chooser->iApplied.empty());
    EXPECT_NE(controller.CurrentGadgetId(), KTestImageChooser);

    // The setup is changed before the second push, which opens the same chooser object again, so
    // the pointer from the first opening still serves.
    setup.iWrap = 1;
    setup.iStart = 9;  // outside the list: the first
    controller.PushGadget(KTestImageChooser, &setup, 3, 0);
    EXPECT_EQ(chooser->Current(), 0);
    chooser->HandleCommand(22);
    EXPECT_EQ(chooser->Current(), 3);
    chooser->TapHotspot(CGenericImageChooser::KRightArrow);
    EXPECT_EQ(chooser->Current(), 0);
    chooser->HandleCommand(KKeySelect);
    EXPECT_EQ(chooser->iApplied, std::vector<int32_t>{0});
    EXPECT_NE(controller.CurrentGadgetId(), KTestImageChooser);
}

} // namespace

}  // namespace image_screens_test

// The list browser: item counts and paging, auto-select, the empty list,
// the row limit of 480 x 272 screens, the side column, taps on rows and
// keys, through a list screen on a started navigator.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/ListTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace list_browser_test {

using namespace uitest;

namespace {

class ListBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        iUi.BuiltInKeyboard();  // its keys are the layout string's
        iUi.Show();
        iList = &iUi.List();
    }
    TListUi iUi;
    CTestList* iList = nullptr;
};

TEST_F(ListBrowserTest, ItemCountPlacesTheFirstShownItem) {
    iList->SetFixedPageSize(1);
    iList->SetPageSize(5);
    struct TCase {
        int32_t iFirstBefore, iCount, iFirst, iExpected;
    };
    const TCase cases[] = {
        {0, 3, 2, 0},     // a count not above the page size shows from item 0
        {0, 12, 20, 10},  // first beyond the count: the start of the last page
        {0, 12, 7, 5},    // a new count lays out again, which snaps to the page
        {5, 20, -1, 5},   // the same count keeps the first shown
        {5, 20, 7, 7},    // ... and lays out nothing
        {5, 10, 10, 5},   // first at the count: the last page
        {5, 0, -1, 0},    // an empty list
        {5, -4, 3, 0},    // a negative count is stored as 0
    };
    for (const TCase& c : cases) {
        iList->SetItemCount(20, c.iFirstBefore);
        iList->SetItemCount(c.iCount, c.iFirst);
        EXPECT_EQ(iList->FirstShown(), c.iExpected) << c.iCount << " " << c.iFirst;
        EXPECT_EQ(iList->ItemCount(), std::max(c.iCount, 0));
        EXPECT_EQ(iList->PageSize(), 5);
    }
}

TEST_F(ListBrowserTest, PagingStopsAtTheEndsAndWaitsWhileBusy) {
    iList->SetFixedPageSize(1);
    iList->SetPageSize(5);
    iList->SetItemCount(12, 0);
    iList->HandleCommand(KKeyPageUp);
    EXPECT_EQ(iList->FirstShown(), 0);
    iList->HandleCommand(KKeyPageDown);
    EXPECT_EQ(iList->FirstShown(), 5) << iList->PageSize() << " " << iList->ItemCount();
    iList->HandleCommand(KKeyPageDown);
    EXPECT_EQ(iList->FirstShown(), 10);
    iList->HandleCommand(KKeyPageDown);  // the last page
    EXPECT_EQ(iList->FirstShown(), 10);
    iList->LineUp();
    EXPECT_EQ(iList->FirstShown(), 9);
    iList->LineDown();  // 9 + 5 reaches the end: no move
    EXPECT_EQ(iList->FirstShown(), 9);
    iList->SetBusy(1);
    iList->HandleCommand(KKeyPageUp);
    iList->HandleCommand(KKeyHome);
    EXPECT_EQ(iList->FirstShown(), 9);
    EXPECT_FALSE(iList->HotspotHasFlags(CGenericBrowserGadget::KFirstRow, KHotspotTouchable));
    iList->SetBusy(0);
    EXPECT_TRUE(iList->HotspotHasFlags(CGenericBrowserGadget::KFirstRow, KHotspotTouchable));
    iList->HandleCommand(KKeyHome);
    EXPECT_EQ(iList->FirstShown(), 0);
    iList->HandleCommand(KKeyEnd);
    EXPECT_EQ(iList->FirstShown(), 10);
    // Line keys move one row instead of a page.
    iList->SetFlags2(KBrowse2LineKeys);
    iList->HandleCommand(KKeyUp);
    EXPECT_EQ(iList->FirstShown(), 9);
}

TEST_F(ListBrowserTest, SelectPicksTheFirstShownAndAnEmptyListFlashes) {
    iList->Type("Br");
    ASSERT_EQ(iList->ItemCount(), 3);  // Bremen, Brugge, Brussel
    iList->HandleCommand(KKeySelect);
    ASSERT_EQ(iList->iSelected.size(), 1u);
    EXPECT_EQ(std::string(iList->GetItemText(iList->iSelected[0])), "Bremen");

    iList->Type("x");
    EXPECT_EQ(iList->ItemCount(), 0);
    iList->HandleCommand(KKeySelect);
    EXPECT_EQ(iList->iSelected.size(), 1u);
    Tbuf<256> flash(iUi.iUi.Environment().FlashMessage().iText);
    EXPECT_EQ(std::string(flash.PtrZ()), std::string(iList->GetText(CGenericBrowserGadget::KTextNoMatches)));
    EXPECT_NE(std::string(flash.PtrZ()), "");
    // Back and the cancel key cancel.
    iList->HandleCommand(KKeyBack);
    iList->HandleCommand('>');
    EXPECT_EQ(iList->iCancels, 2);
}

TEST_F(ListBrowserTest, AutoSelectSendsSelectOnceTheListHasItemsAndIsIdle) {
    iList->SetAutoSelect(1);
    iList->SetBusy(1);
    iList->Update();
    EXPECT_TRUE(iList->iSelected.empty());  // busy
    iList->SetBusy(0);
    iList->Type("Zz");
    iList->iSelected.clear();
    iList->Update();
    EXPECT_TRUE(iList->iSelected.empty());  // no items
    iList->HandleCommand(8);
    ASSERT_EQ(iList->ItemCount(), 1);  // Zuerich
    iList->Update();
    ASSERT_EQ(iList->iSelected.size(), 1u);
    EXPECT_EQ(iList->iSelected[0], 0);
}

TEST_F(ListBrowserTest, RowTapsSelectTheirItemUnlessBusy) {
    iList->SetItemCount(int32_t(iList->iShown.size()), 0);
    iList->HandleCommand(KKeyPageDown);
    const int32_t first = iList->FirstShown();
    ASSERT_GT(first, 0);
    const TPoint row2 = iList->GetHotspot(CGenericBrowserGadget::KFirstRow + 2).Centre();
    iList->PointerDown(row2);
    iList->PointerUp(row2);
    ASSERT_EQ(iList->iSelected.size(), 1u);
    EXPECT_EQ(iList->iSelected[0], first + 2);
    iList->SetBusy(1);
    iList->PointerDown(row2);
    iList->PointerUp(row2);
    EXPECT_EQ(iList->iSelected.size(), 1u);
}

struct TPageCase {
    int32_t iWidth, iHeight;
    int32_t iFixedPage;  // 0: from the row height
    int32_t iLinesPerItem;
    int32_t iExpected;   // -1: as many rows as fit
};

TEST(ListPageTest, CompactScreensShowAtMostSixRowsAndTwoLineItemsHalveThePage) {
    const TPageCase cases[] = {
        {480, 272, 10, 1, 6},  // the compact limit
        {480, 272, 10, 2, 3},  // two lines per item halve it
        {800, 480, 10, 1, 10},
        {800, 480, 20, 1, 15},  // never above 15
        {480, 272, 0, 1, -1},
        {800, 480, 0, 1, -1},
        {320, 240, 0, 1, -1},
    };
    for (const TPageCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight) + " " + std::to_string(c.iFixedPage));
        TListUi ui(c.iWidth, c.iHeight);
        CTestList& list = ui.List();
        list.SetLinesPerItem(c.iLinesPerItem);
        list.SetFixedPageSize(c.iFixedPage);
        list.SetPageSize(c.iFixedPage);
        ui.Show();
        const TRect area = list.GetHotspot(CGenericBrowserGadget::KListArea).Rect();
        if (c.iExpected >= 0) {
            EXPECT_EQ(list.PageSize(), c.iExpected);
        } else {
            // As many rows of the row height as the list area holds.
            const int32_t rows = (area.bottom - area.top - 2) / list.RowHeight();
            EXPECT_EQ(list.PageSize(), std::min(rows, c.iWidth == 480 && c.iHeight == 272 ? 6 : 15));
            EXPECT_GE(list.PageSize(), 3);
        }
        // Rows fill the list area from its top, one hotspot per row.
        const TRect last = list.GetHotspot(CGenericBrowserGadget::KFirstRow + list.PageSize() - 1).Rect();
        EXPECT_LE(last.bottom, area.bottom);
        EXPECT_FALSE(list.IsHotspotPresent(CGenericBrowserGadget::KFirstRow + list.PageSize()));
        if (c.iWidth == 480 && c.iFixedPage == 10 && c.iLinesPerItem == 1) {
            // A screen may lift the limit; closing brings it back.
            list.SetCompactRowLimit(8);
            list.Layout();
            EXPECT_EQ(list.PageSize(), 8);
            list.Close();
            EXPECT_EQ(list.CompactRowLimit(), 6);
        }
    }
}

TEST_F(ListBrowserTest, TheSideColumnScrollsAndSitsLeftForLeftHandedUse) {
    ASSERT_GT(iList->ItemCount(), iList->PageSize());
    const TRect up = iList->GetHotspot(CGenericBrowserGadget::KScrollUp).Rect();
    const TRect down = iList->GetHotspot(CGenericBrowserGadget::KScrollDown).Rect();
    EXPECT_EQ(up.bottom, down.top);
    EXPECT_GT(up.left, 400);
    iList->PointerDown(down.Center());
    iList->PointerUp(down.Center());
    EXPECT_EQ(iList->FirstShown(), iList->PageSize());
    iList->PointerDown(up.Center());
    iList->PointerUp(up.Center());
    EXPECT_EQ(iList->FirstShown(), 0);

    iUi.iUi.Environment().SettingsService()->SetWord(675, 1);
    iList->Layout();
    EXPECT_LT(iList->GetHotspot(CGenericBrowserGadget::KScrollUp).Rect().right, 80);
    iUi.iUi.Environment().SettingsService()->SetWord(675, 0);

    // With the keyboard shown the column is one button that hides it.
    iList->ShowKeyboard();
    ASSERT_TRUE(iList->Flags() & KBrowseKeyboard);
    EXPECT_FALSE(iList->IsHotspotPresent(CGenericBrowserGadget::KScrollUp));
    const TRect hide = iList->GetHotspot(CGenericBrowserGadget::KScrollDown).Rect();
    const TRect area = iList->GetHotspot(CGenericBrowserGadget::KListArea).Rect();
    EXPECT_EQ(hide, TRect(up.left, area.top + 1, up.right, area.bottom - 1));
    iList->PointerDown(hide.Center());
    iList->PointerUp(hide.Center());
    EXPECT_FALSE(iList->Flags() & KBrowseKeyboard);
    EXPECT_FALSE(iList->IsHotspotPresent(CGenericBrowserGadget::KFirstKey));
}

TEST_F(ListBrowserTest, KeyTapsTypeTheirCharacter) {
    iList->ShowKeyboard();
    ASSERT_TRUE(iList->IsHotspotPresent(CGenericBrowserGadget::KFirstKey));
    auto tap = [&](char aKey) {
        const std::string keys(iList->KeyboardLayout());
        const size_t at = keys.rfind(aKey);  // merged keys: the last of a run stays
        ASSERT_NE(at, std::string::npos) << aKey;
        const TPoint centre = iList->GetHotspot(CGenericBrowserGadget::KFirstKey + int32_t(at)).Centre();
        iList->PointerDown(centre);
        iList->PointerUp(centre);
    };
    tap('B');
    tap('E');
    EXPECT_EQ(std::string(Tbuf<64>(iList->InputText()).PtrZ()), "Be");
    EXPECT_EQ(iList->ItemCount(), 2);  // Berlin, Bern
    tap('\b');
    EXPECT_EQ(std::string(Tbuf<64>(iList->InputText()).PtrZ()), "B");
    tap('<');  // done or cancel: cancel while the list is shown
    EXPECT_EQ(iList->iCancels, 1);
}

TEST_F(ListBrowserTest, HostKeysTypeSelectAndGoBack) {
    // Keys through the bridge and the frames that hand them over.
    for (int32_t key : {'B', 'E', 'R'}) iUi.iUi.Key(key);
    iUi.iUi.Frames(4);
    EXPECT_EQ(std::string(Tbuf<64>(iList->InputText()).PtrZ()), "Ber");
    EXPECT_EQ(iList->ItemCount(), 2);
    iUi.iUi.Key(8);  // backspace
    iUi.iUi.Key(8);
    iUi.iUi.Key(8);
    iUi.iUi.Frames(4);
    EXPECT_EQ(iList->ItemCount(), 44);
    iList->HandleCommand(KKeyPageDown);
    iUi.iUi.Key(13);  // select: the first shown
    iUi.iUi.Frames(2);
    ASSERT_EQ(iList->iSelected.size(), 1u);
    EXPECT_EQ(iList->iSelected[0], iList->PageSize());
    iUi.iUi.Key(27);  // back
    iUi.iUi.Frames(2);
    EXPECT_EQ(iList->iCancels, 1);
}

TEST_F(ListBrowserTest, TestScriptsSeeTheListAndTheTypedText) {
    iList->Type("Bre");
    TScriptText state;
    iList->DescribeStateForScript(state);
    EXPECT_NE(state.iText.find("ItemCount=I=1\n"), std::string::npos) << state.iText;
    EXPECT_NE(state.iText.find("Rows=I=1\n"), std::string::npos);  // one item: one row
    EXPECT_NE(state.iText.find("Keyboard=B=false\n"), std::string::npos);
    TScriptText field;
    const int32_t index = CGenericBrowserGadget::KInputText;
    iList->DescribeHotspotForScript(field, iList->GetHotspot(index), &index);
    EXPECT_NE(field.iText.find("Text=S=Bre\n"), std::string::npos) << field.iText;
    EXPECT_NE(field.iText.find("MaxLength=I=63\n"), std::string::npos);
}

struct TFieldCase {
    uint32_t iFlags;
    bool iField, iTitleBand, iBottomBar, iList;
};

TEST(ListFieldTest, TheInputFieldTakesTheTitleBandsPlaceOverAList) {
    const TFieldCase cases[] = {
        {KBrowseList | KBrowseInput, true, false, true, true},
        {KBrowseList, false, true, true, true},
        {KBrowseInput, true, true, true, false},  // the field fills the body
        {KBrowseList | KBrowseInputAlways, true, false, true, true},
        {KBrowseList | KBrowseInput | KBrowseKeyboard, true, false, false, true},  // the keyboard's '<' closes
        {KBrowseList | KBrowseInputWithKeyboard, false, true, true, true},
    };
    for (const TFieldCase& c : cases) {
        SCOPED_TRACE(c.iFlags);
        TListUi ui(480, 272);
        ui.List().iStartFlags = c.iFlags;
        ui.Show();
        CTestList& list = ui.List();
        EXPECT_EQ(list.IsHotspotPresent(CGenericBrowserGadget::KInputText) != 0, c.iField);
        EXPECT_EQ(list.IsHotspotPresent(CTitledGadget::KTitleBand) != 0, c.iTitleBand);
        EXPECT_EQ(list.IsHotspotPresent(CTitledGadget::KBottomBar) != 0, c.iBottomBar);
        EXPECT_EQ(list.IsHotspotPresent(CGenericBrowserGadget::KListArea) != 0, c.iList);
        if (c.iField && !c.iList) {
            const TRect field = list.GetHotspot(CGenericBrowserGadget::KInputFrame).Rect();
            EXPECT_EQ(field.top, list.GetHotspot(CTitledGadget::KTitleBand).Rect().bottom);
            EXPECT_EQ(field.bottom, list.GetHotspot(CTitledGadget::KBottomBar).Rect().top);
        }
    }
    // The flag button: one and a half side columns at the field's right.
    TListUi ui(480, 272);
    ui.List().iStartFlags = KBrowseList | KBrowseInput | KBrowseFlagButton;
    ui.Show();
    const TRect flag = ui.List().GetHotspot(CGenericBrowserGadget::KFlagButtonHotspot).Rect();
    EXPECT_EQ(flag.right, 480);
    EXPECT_EQ(flag.right - flag.left, 90);
    EXPECT_EQ(ui.List().GetHotspot(CGenericBrowserGadget::KInputText).Rect().right, flag.left);
}

} // namespace

}  // namespace list_browser_test

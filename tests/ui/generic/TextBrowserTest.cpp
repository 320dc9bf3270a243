// The text browser: a page laid out into rows, links to anchors scrolling
// the page and other links handed back to the opener.
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "tests/ui/generic/GenericTestSupport.h"
#include "ui/generic/TextBrowser.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace text_browser_test {

using namespace generictest;

namespace {

class TextBrowserTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(iUi.iStarted); }
    CGadgetController& Controller() { return iUi.iUi.Controller(); }
    CGenericTextBrowser* Open(TParamsTextBrowser& aRecord) {
        Controller().PushGadget(CGenericTextBrowser::KGadgetNumber, &aRecord, 5, 0);
        iUi.iUi.Frames(1);
        return dynamic_cast<CGenericTextBrowser*>(Controller().GetGadget(CGenericTextBrowser::KGadgetNumber));
    }
    TGenericUi iUi;
};

std::string ManyLines(int32_t aCount) {
    std::string page;
    for (int32_t i = 0; i < aCount; ++i) page += "Line " + std::to_string(i) + "<br>";
    return page;
}

TEST_F(TextBrowserTest, AnchorLinksScrollAndOtherLinksCloseWithTheirTarget) {
    const std::string page = "<a href=\"#Later\">Jump down</a><br>" + ManyLines(30) +
                             "<a name=later>Here we are<br><a href=\"help2.htm\">Next page</a><br>" + ManyLines(10);
    TParamsTextBrowser record;
    record.iPage = page.c_str();
    record.iHeading = "Help";
    CGenericTextBrowser* browser = Open(record);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(Controller().CurrentGadgetId(), CGenericTextBrowser::KGadgetNumber);
    ASSERT_NE(browser->Page(), nullptr);
    const int32_t anchor = browser->Page()->FindAnchor("LATER");
    EXPECT_EQ(anchor, 31);
    EXPECT_EQ(browser->ItemCount(), 43);
    EXPECT_GT(browser->PageSize(), 1);
    EXPECT_EQ(browser->ScrollBarShown(), 1);
    EXPECT_TRUE(browser->IsHotspotPresent(CGenericBrowserGadget::KScrollUp));

    browser->SelectItem(0);  // the link to the anchor: the page moves, the screen stays
    EXPECT_EQ(browser->FirstShown(), anchor);
    EXPECT_EQ(Controller().CurrentGadgetId(), CGenericTextBrowser::KGadgetNumber);
    EXPECT_STREQ(record.iLinkTarget, "");
    browser->SelectItem(1);  // a row without a link: nothing
    EXPECT_EQ(Controller().CurrentGadgetId(), CGenericTextBrowser::KGadgetNumber);

    browser->SelectItem(anchor + 1);  // another page: handed back, the screen closes
    EXPECT_STREQ(record.iLinkTarget, "help2.htm");
    EXPECT_NE(Controller().CurrentGadgetId(), CGenericTextBrowser::KGadgetNumber);
}

TEST_F(TextBrowserTest, PlainTextAndEmptyPages) {
    TParamsTextBrowser plain;
    plain.iPage = "first <b>not bold</b>\nsecond";
    plain.iPlainText = 1;
    CGenericTextBrowser* browser = Open(plain);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->ItemCount(), 2);
    EXPECT_EQ(browser->ScrollBarShown(), 0);
    browser->HandleCommand(KKeySelect);  // Select closes
    EXPECT_NE(Controller().CurrentGadgetId(), CGenericTextBrowser::KGadgetNumber);

    TParamsTextBrowser empty;
    empty.iPage = "";
    Open(empty);
    EXPECT_NE(Controller().CurrentGadgetId(), CGenericTextBrowser::KGadgetNumber);
}

} // namespace

}  // namespace text_browser_test

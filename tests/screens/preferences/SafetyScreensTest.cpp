// The POI warning switch and the responsibility notice on the started
// navigator: the switch starting from the flag when asked to reset, keeping
// its own state otherwise, writing only on Finished; the notice as a query,
// and in language 28 with bit 0 of word 286 as an HTML page in the browser
// whose closing leaves the notice too; the page's size and colour rules.
#include <gtest/gtest.h>

#include "screens/html/HtmlBrowserGadget.h"
#include "screens/preferences/SafetyScreens.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace safety_screens_test {

using namespace tasktest;

namespace {

TEST(PoiWarningSwitch, StartsFromTheFlagAndWritesOnlyOnFinished) {
    THarnessOptions options;
    options.iIconPacks = true;
    THarness h(options);
    ASSERT_TRUE(h.Started());
    // No record: the screen closes at once.
    h.Open(CSetPoiwarnerFlags::KGadgetNumber, nullptr, 1);
    EXPECT_EQ(h.Current(), COpener::KNumber);

    int32_t flag = 1;
    TParamsPoiWarnerFlags record{&flag, 1};
    h.Open(CSetPoiwarnerFlags::KGadgetNumber, &record, 1);
    auto& page = h.Screen<CSetPoiwarnerFlags>(CSetPoiwarnerFlags::KGadgetNumber);
    EXPECT_EQ(record.iReset, 0);  // the request is taken
    ASSERT_EQ(page.RowCount(), 1);
    EXPECT_EQ(page.Row(0).iValue, 100);
    EXPECT_EQ(page.Row(0).iLabelText, 750);
    h.Picture("preferences-poi-warning-switch");
    // Back leaves the flag alone.
    page.SetValue(0, 0);
    page.OnValueChanged(0, 0);
    h.Key(27);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(h.Current(), COpener::KNumber);

    // Without a reset the switch shows the flag again (mode 2 after every start).
    struct TCase {
        int32_t iFlag, iReset, iShown, iSetTo, iWritten;
    };
    for (const TCase& c : {TCase{0, 1, 0, 100, 1}, TCase{1, 0, 100, 0, 0}, TCase{0, 0, 0, 0, 0}, TCase{5, 1, 100, 100, 1}}) {
        flag = c.iFlag;
        record = TParamsPoiWarnerFlags{&flag, c.iReset};
        h.Open(CSetPoiwarnerFlags::KGadgetNumber, &record, 1);
        EXPECT_EQ(page.Row(0).iValue, c.iShown) << c.iFlag << " " << c.iReset;
        page.SetValue(0, c.iSetTo);
        page.OnValueChanged(0, c.iSetTo);
        EXPECT_EQ(page.Mode(), c.iSetTo ? CSetPoiwarnerFlags::KOn : CSetPoiwarnerFlags::KOff);
        page.OnSliderButton(CTitledGadget::KButton1);  // Finished
        EXPECT_EQ(flag, c.iWritten) << c.iFlag << " " << c.iReset;
        EXPECT_EQ(h.Current(), COpener::KNumber);
    }
}

TEST(ResponsibilityNotice, AQueryOrAPageInTheBrowser) {
    THarnessOptions options;
    options.iStandIns = {CSafetyReminder::KBrowserGadget};
    options.iIconPacks = true;
    THarness h(options);
    ASSERT_TRUE(h.Started());
    h.Open(CSafetyReminder::KGadgetNumber, nullptr, 1);
    auto& notice = h.Screen<CSafetyReminder>(CSafetyReminder::KGadgetNumber);
    EXPECT_FALSE(notice.IsPageMode());
    ASSERT_TRUE(notice.Params());
    EXPECT_EQ(notice.Params()->iMessageText, 3892);
    EXPECT_EQ(notice.Params()->iHeadingText, 3891);
    EXPECT_EQ(notice.Params()->iMessageAlignment, 512);
    EXPECT_EQ(notice.Params()->iTapNeedsButton, 1);
    EXPECT_FALSE(notice.Params()->HasNegative());
    h.Picture("preferences-responsibility-notice");
    h.Key(13);
    EXPECT_EQ(h.Current(), COpener::KNumber);

    // Language 28 with bit 0 of word 286: the page in the browser.
    const int32_t language = h.Word(2);
    h.Word(2) = 28;
    h.Word(286) = 1;
    h.Open(CSafetyReminder::KGadgetNumber, nullptr, 1);
    EXPECT_TRUE(notice.IsPageMode());
    ASSERT_EQ(h.Current(), CSafetyReminder::KBrowserGadget);
    const TOpened browser = h.LastOpened();
    EXPECT_EQ(browser.iCode, CSafetyReminder::KBrowserCode);
    // The browser's own record, pointing at the page: one "Accept" button.
    const auto& record = *static_cast<const TParamsHtmlBrowserGadget*>(browser.iRecord);
    EXPECT_EQ(record.iDoneTextId, 723);
    EXPECT_EQ(record.iViewerButtons, 0);
    ASSERT_NE(record.iText, nullptr);
    const std::string page(record.iText);
    EXPECT_EQ(page.rfind("<BODY BGCOLOR=", 0), 0u);
    EXPECT_NE(page.find("RESPONSIBILITY REMINDER</FONT>"), std::string::npos) << page;
    h.Answer();  // the browser closes: so does the notice
    EXPECT_EQ(h.Current(), COpener::KNumber);
    h.Word(2) = language;
    h.Word(286) = 0;
}

// The page in the real browser: it takes the notice's record, lays out the
// page and closes the notice with it.
TEST(ResponsibilityNotice, ThePageOpensInTheRealBrowser) {
    AddHtmlScreenClasses();
    THarnessOptions options;
    options.iIconPacks = true;
    THarness h(options);
    ASSERT_TRUE(h.Started());
    const int32_t language = h.Word(2);
    h.Word(2) = 28;
    h.Word(286) = 1;
    h.Open(CSafetyReminder::KGadgetNumber, nullptr, 1);
    ASSERT_EQ(h.Current(), CHtmlBrowserGadget::KGadgetNumber);
    auto& browser = h.Screen<CHtmlBrowserGadget>(CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_TRUE(browser.HasDocument());
    h.Frames(2);
    h.Picture("preferences-responsibility-page");
    browser.HandleCommand(27);
    h.Frames(1);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    h.Word(2) = language;
    h.Word(286) = 0;
}

TEST(ResponsibilityNotice, ThePageFollowsTheScreenAndTheTheme) {
    struct TCase {
        int32_t iWidth, iHeight, iNight;
        const char* iTitleFont;
        const char* iTextFont;
    };
    for (const TCase& c : {TCase{480, 272, 0, "<FONT COLOR=#FFFF00 SIZE=5>", " SIZE=4><BR>"},
                           TCase{320, 240, 1, "<FONT COLOR=WHITE SIZE=3>", " SIZE=2><BR>"},
                           TCase{240, 320, 0, "<FONT COLOR=#FFFF00 SIZE=2>", " SIZE=1><BR>"},
                           TCase{400, 160, 0, "<FONT COLOR=#FFFF00 SIZE=2>", " SIZE=1><BR>"}}) {
        std::string page;
        CSafetyReminder::BuildPage(c.iWidth, c.iHeight, c.iNight, 0x102030, -1, "Notice", page);
        EXPECT_EQ(page.rfind("<BODY BGCOLOR=#102030><CENTER>", 0), 0u) << page;
        EXPECT_NE(page.find(std::string(c.iTitleFont) + "NOTICE</FONT></CENTER><FONT COLOR=BG" + c.iTextFont),
                  std::string::npos)
            << c.iWidth << "x" << c.iHeight << ": " << page;
        EXPECT_EQ(page.substr(page.size() - 7), "</FONT>");
    }
}

}  // namespace

}  // namespace safety_screens_test

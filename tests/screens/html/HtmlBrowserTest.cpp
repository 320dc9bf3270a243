// The HTML browser screen (gadget 178) on the started navigator with the
// Monaco map: a page with bold text, line breaks, a small font, a built-in
// picture, a bordered table and more lines than the screen holds, drawn
// (PNGs beside the tests), paged, searched and zoomed; links followed to an
// anchor of the same file, to a text file, to a missing page handed back to
// the opener; the page record's defaults and the two-column table of
// "label: value" lines; the privacy statement answered by tapping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "tasks/PrivacyTask.h"
#include "tasks/TaskScreens.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/pngwriter/PngWriter.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace html_browser_test {

using namespace drivetest;

namespace {

constexpr int32_t KOpenCode = 4711;

std::string Page() {
    std::string page =
        "<body bgcolor=#FFFFFF text=#000000><b>Petrol station</b> Avenue de la Costa<br>"
        "<font size=1>small print under the name</font><br>"
        "<img src=\"data.chk/496/99\" width=24 height=24> <i>open day and night</i><br>"
        "<table border=1 cellpadding=2 width=90%><tr><th>Fuel<th>Price"
        "<tr><td>Diesel<td>1.61<tr><td>Super<td>1.79</table>"
        "<a href=\"#more\">more below</a><br>";
    for (int32_t i = 1; i <= 30; ++i) page += "Row " + std::to_string(i) + " of the long list<br>";
    page += "<a name=more>The end</a></body>";
    return page;
}

CHtmlBrowserGadget* Open(TDrivingView& aRun, TParamsHtmlBrowserGadget& aRecord) {
    aRun.Ui().Controller().PushGadget(CHtmlBrowserGadget::KGadgetNumber, &aRecord, KOpenCode, 0);
    aRun.Frames(3);
    return static_cast<CHtmlBrowserGadget*>(aRun.Ui().Controller().GetGadget(CHtmlBrowserGadget::KGadgetNumber));
}

size_t Colours(TDrivingView& aRun, const std::string& aPath) {
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    if (!ReadRgb565Png(aPath, pixels, width, height)) return 0;
    return std::set<uint16_t>(pixels.begin(), pixels.end()).size();
}

}  // namespace

TEST(HtmlBrowserRecord, DefaultsAndSetters) {
    TParamsHtmlBrowserGadget record;
    EXPECT_EQ(record.iTitleScheme, 4);
    EXPECT_EQ(record.iButtonLayout, 2);
    EXPECT_EQ(record.iViewerButtons, 1);
    EXPECT_EQ(record.iDoneTextId, 9);
    EXPECT_EQ(record.iText, nullptr);
    EXPECT_EQ(record.iFindButton, 1);
    EXPECT_EQ(record.iZoom, -1);
    record.iCancelled = 1;
    record.iTitleText = "Title";
    record.SetText(Tptr(""), 0);
    EXPECT_EQ(record.iTextLength, 1);
    EXPECT_EQ(record.iButtonLayout, 5);
    EXPECT_EQ(record.iCancelled, 1) << "only the constructor clears the results";
    EXPECT_STREQ(record.iTitleText, "Title");
    record.SetFile(Tptr("/data/help"), Tptr("page.html"), 1);
    EXPECT_STREQ(Tbuf<600>(record.iFile).CStr(), "/data/helppage.html") << "no separator is added";
    EXPECT_EQ(record.iText, nullptr);
    EXPECT_EQ(record.iPlainText, 1);

    int32_t length = 0;
    const char* lines = "Name: Shell<br>Phone: 123<br>Open all day<br>Fuel: yes";
    char* table = CHtmlBrowserGadget::MakeKeyValueTable(lines, int32_t(std::strlen(lines)), length);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table,
                 "<table cellspacing=2 width=100%><td width=25%>Name<td> Shell<tr><td>Phone<td> 123</table>"
                 "<font color=blue>Open all day<br><table cellspacing=2 width=100%><td width=25%>Fuel<td> yes"
                 "</table>");
    delete[] table;
    EXPECT_EQ(CHtmlBrowserGadget::MakeKeyValueTable("no colon here", 13, length), nullptr);
    EXPECT_EQ(CHtmlBrowserGadget::MakeKeyValueTable("<TABLE>a:b", 10, length), nullptr);
}

TEST(HtmlBrowser, DrawsPagesAndFollowsLinksOnTheNavigator) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    const std::string text = Page();
    TParamsHtmlBrowserGadget record;
    record.SetText(Tptr(text.c_str()), 0);
    record.iButtonLayout = 5;
    CHtmlBrowserGadget* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    ASSERT_TRUE(browser->HasDocument());
    run.Frames(2);
    EXPECT_FALSE(browser->ContentFits()) << "a long page shows its paging buttons";
    EXPECT_TRUE(browser->IsHotspotPresent(CHtmlBrowserGadget::KPageDown));
    EXPECT_EQ(text, Page()) << "the opener's text stays as it was";
    const std::string first = run.WritePicture("html-browser-page");
    EXPECT_GT(Colours(run, first), 4u);

    // Page down, then page up again to the very start.
    browser->HandleCommand(25);
    run.Frames(2);
    EXPECT_TRUE(browser->Layouter().TopBlock() != 0 || browser->Layouter().TopOffset() < 0);
    run.WritePicture("html-browser-page-down");
    browser->HandleCommand(24);
    run.Frames(2);
    EXPECT_EQ(browser->Layouter().TopBlock(), 0);
    EXPECT_EQ(browser->Layouter().TopOffset(), 0);

    // The link to "#more" through link focus: the page moves to the end.
    browser->HandleCommand(32);
    run.Frames(1);
    ASSERT_NE(browser->Layouter().FocusedLink(), 0);
    browser->HandleCommand(13);
    run.Frames(2);
    EXPECT_TRUE(browser->Layouter().TopBlock() != 0 || browser->Layouter().TopOffset() < 0);
    run.WritePicture("html-browser-anchor");
    browser->HandleCommand(12);
    run.Frames(1);

    // A tap on the link "more below" (drawn at the left, under the table)
    // follows it as the focused link did.
    browser->PointerDown(TPoint(40, 135));
    browser->PointerUp(TPoint(40, 135));
    run.Frames(2);
    EXPECT_TRUE(browser->Layouter().TopBlock() != 0 || browser->Layouter().TopOffset() < 0) << "the tap followed the link";
    // Searching for a text above the page starts again at the top.
    const int32_t endBlock = browser->Layouter().TopBlock();
    ASSERT_EQ(browser->Find(Tptr("Row 2 of")), 1);
    EXPECT_LE(browser->Layouter().HitBlock(), endBlock);
    EXPECT_LT(browser->Layouter().HitBlock(), browser->Parser().LastContentBlock());
    browser->HandleCommand(12);
    run.Frames(1);

    // Find: the hit is highlighted a third down the page; zoom keeps it.
    ASSERT_EQ(browser->Find(Tptr("row 17 of")), 1);
    run.Frames(2);
    EXPECT_GE(browser->Layouter().HitBlock(), 0);
    EXPECT_TRUE(browser->Layouter().HitWasDrawn());
    run.WritePicture("html-browser-find");
    const int32_t zoom = browser->Layouter().ZoomLevel();
    browser->HandleCommand(43);
    run.Frames(2);
    EXPECT_EQ(browser->Layouter().ZoomLevel(), (zoom + 2) % 10);
    EXPECT_EQ(browser->Find(Tptr("not on the page")), 0);

    // A location link inside the open map opens the map browser there; one
    // outside it leaves the page as it was.
    RegisterStandIns(run.Ui().Controller(), {CHtmlBrowserGadget::KGadgetMapBrowse});
    const int32_t starts = OpenedScreens()[CHtmlBrowserGadget::KGadgetMapBrowse].iStarts;
    browser->FollowLink(Tptr("pelmar:10.5 10.5"));
    EXPECT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_EQ(OpenedScreens()[CHtmlBrowserGadget::KGadgetMapBrowse].iStarts, starts);
    browser->FollowLink(Tptr("PELMAR:43.73840 : 7.42460"));
    run.Frames(1);
    ASSERT_EQ(OpenedScreens()[CHtmlBrowserGadget::KGadgetMapBrowse].iStarts, starts + 1);
    const auto* shown =
        static_cast<const TParamsMapBrowseGadget*>(OpenedScreens()[CHtmlBrowserGadget::KGadgetMapBrowse].iParams);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->iCentre, TPoint(742460, 4373840));
    EXPECT_EQ(shown->iScale, 6);
    run.Ui().Controller().CurrentGadget()->CloseWithResult(0);
    run.Frames(1);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);

    // Closing through the key leaves neither result flag.
    browser->HandleCommand(27);
    run.Frames(1);
    EXPECT_NE(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_EQ(record.iCancelled + record.iWentBack, 0);

    // Files: a page that links to a text file, to itself with an anchor and
    // to a missing page.
    const std::filesystem::path folder = std::filesystem::path(NAV_SCREEN_PICTURES) / "html-files";
    std::filesystem::create_directories(folder);
    {
        std::ofstream page(folder / "page.html");
        page << "<a href=\"notes.txt\">notes</a><br><a href=\"file://page.html#deep\">deep</a><br>"
                "<a href=\"missing.html#x\">gone</a>";
        for (int32_t i = 0; i < 40; ++i) page << "<br>filler " << i;
        page << "<a name=deep>deep part</a>";
        std::ofstream notes(folder / "notes.txt");
        notes << "Plain <b>text</b>\nsecond line\n";
    }
    const std::string base = folder.string() + "/";
    TParamsHtmlBrowserGadget files;
    files.SetFile(Tptr(base.c_str()), Tptr("page.html"), 0);
    files.iReturnMissingLinks = 1;
    files.iViewerButtons = 0;
    files.iCancelButton = 1;
    browser = Open(run, files);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->HasDocument());
    // The same file with an anchor: no new page, the anchor shown.
    browser->FollowLink(Tptr("file://page.html#deep"));
    EXPECT_STREQ(Tbuf<600>(files.iFile).CStr(), (base + "page.html").c_str());
    EXPECT_TRUE(browser->Layouter().TopBlock() != 0 || browser->Layouter().TopOffset() < 0);
    // A missing page closes the browser and is handed back with its anchor.
    browser->FollowLink(Tptr("missing.html#x"));
    run.Frames(1);
    EXPECT_NE(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_STREQ(Tbuf<200>(files.iLinkResult).CStr(), "missing.html#x");

    // Opened again: a text file shows as plain text in the same browser
    // (the record now names it, and missing links are no longer returned).
    browser = Open(run, files);
    ASSERT_NE(browser, nullptr);
    browser->FollowLink(Tptr("notes.txt"));
    run.Frames(2);
    EXPECT_STREQ(Tbuf<600>(files.iFile).CStr(), (base + "notes.txt").c_str());
    EXPECT_EQ(files.iPlainText, 1);
    EXPECT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    run.WritePicture("html-browser-text-file");
    EXPECT_EQ(files.iReturnMissingLinks, 0);
    browser->HandleCommand(27);
    run.Frames(1);
    // The cancel button's result; a ".htt" file closes at once.
    files.SetFile(Tptr(base.c_str()), Tptr("page.html"), 0);
    browser = Open(run, files);
    ASSERT_NE(browser, nullptr);
    browser->HandleCommand(101);
    run.Frames(1);
    EXPECT_EQ(files.iCancelled, 1);
    // A page packed as the one item of a resource pack (stored, packing 0).
    std::string packed(16, '\0');
    packed[3] = 1;
    packed[7] = 12;
    const std::string inner = "<b>Packed</b> page..";  // 20 bytes: 5 units of 4
    packed[15] = char(inner.size() / 4);
    packed += inner;
    TParamsHtmlBrowserGadget pack;
    pack.SetText(Tptr(packed.data(), int32_t(packed.size())), 0);
    browser = Open(run, pack);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->HasDocument());
    const std::string document(reinterpret_cast<const char*>(browser->Parser().Start()), size_t(browser->Parser().Size()));
    EXPECT_NE(document.find("Packed"), std::string::npos);
    browser->HandleCommand(27);
    run.Frames(1);
    TParamsHtmlBrowserGadget htt;
    htt.SetFile(Tptr(base.c_str()), Tptr("help.htt"), 0);
    Open(run, htt);
    EXPECT_NE(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
}

// The privacy statement on the running navigator: its page in the browser,
// more information through the page's link and back, consent given by
// tapping the page's accept button, the answer stored.
TEST(HtmlBrowser, PrivacyStatementAnsweredByTapping) {
    AddHtmlScreenClasses();
    AddTaskScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGameSettings& settings = *run.Environment().GetSettings();
    settings[CTask_PrivacyMenus::KWordAllowed] = 0;
    run.Ui().Controller().PushGadget(CTask_PrivacyMenus::KGadgetNumber, nullptr, CTask_PrivacyMenus::KOpenerResult, 0);
    run.Frames(3);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    auto* browser = static_cast<CHtmlBrowserGadget*>(run.Ui().Controller().GetGadget(CHtmlBrowserGadget::KGadgetNumber));
    ASSERT_TRUE(browser && browser->HasDocument());
    run.WritePicture("html-privacy-page");
    // More information: the link at the end of the page, then back.
    browser->FollowLink(Tptr(TPrivacyPage::KMoreInfoLink));
    run.Frames(3);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    run.WritePicture("html-privacy-more-information");
    browser->HandleCommand(27);
    run.Frames(3);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    // Accept: the third button, tapped.
    ASSERT_TRUE(browser->IsHotspotPresent(CTitledGadget::KButton3));
    const TPoint accept = browser->GetHotspot(CTitledGadget::KButton3).Centre();
    browser->PointerDown(accept);
    browser->PointerUp(accept);
    run.Frames(3);
    EXPECT_NE(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_EQ(settings[CTask_PrivacyMenus::KWordAllowed], 1);
    EXPECT_EQ(settings[CTask_PrivacyMenus::KWordAnsweredLanguage], settings[CTask_PrivacyMenus::KWordLanguage]);
}

}  // namespace html_browser_test

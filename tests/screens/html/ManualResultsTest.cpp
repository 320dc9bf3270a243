// The manual's search results screen (gadget 14) on the started navigator
// with the demo data's manual (the demo's help pages packed): the search
// spread over frames, the rows' titles with their entities decoded, an
// entry shown as a page with the words in red, the manual's own links
// handed back by the browser ("@N" by the file's numbering, "name#anchor"),
// a link that names nothing, the second button and Back (PNGs beside the
// tests).
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/html/manual/ManualResults.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace manual_results_test {

using namespace drivetest;

namespace {

constexpr int32_t KOpenCode = 4714;

std::string PageOf(CHtmlBrowserGadget& aBrowser) {
    return std::string(reinterpret_cast<const char*>(aBrowser.Parser().Start()), size_t(aBrowser.Parser().Size()));
}

TEST(ManualResults, SearchPagesLinksAndOutcomes) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TManualReader reader;
    const std::string manual = std::string(NAV_DEMO_DATA_DIR) + "manual/manual_en.mnl";
    ASSERT_EQ(reader.Load(Tbuf<512>(manual.c_str()), run.Environment().GetMainResourceHandler(),
                          &run.Environment().Features(), 0),
              0);
    reader.StartSearch(Tptr("safety camera"));
    run.Ui().Controller().PushGadget(CBrowseManualMatches::KGadgetNumber, &reader, KOpenCode, 0);
    auto* list = static_cast<CBrowseManualMatches*>(run.Ui().Controller().GetGadget(CBrowseManualMatches::KGadgetNumber));
    ASSERT_NE(list, nullptr);
    run.Frames(3);
    EXPECT_FALSE(reader.IsSearching()) << "seven entries are searched within the first frames";
    ASSERT_EQ(list->ItemCount(), 2);
    EXPECT_STREQ(list->GetItemText(0), "Safety cameras & warnings");
    EXPECT_STREQ(list->GetItemText(1), "Planning a route");
    run.WritePicture("manual-results");

    // The first result as a page: its title in bold and larger, the words red.
    list->SelectItem(0);
    run.Frames(3);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_EQ(reader.iOutcome, 0);
    const std::string text = Tbuf<4096>(*list->PageText()).PtrZ();
    EXPECT_EQ(text.rfind("<B><FONT SIZE=+1><FONT COLOR=RED>Safety</FONT> <FONT COLOR=RED>camera</FONT>s &amp; "
                         "warnings</FONT></B><BR>",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("the <FONT COLOR=RED>safety</FONT> <FONT COLOR=RED>camera</FONT>s"), std::string::npos) << text;
    EXPECT_EQ(list->PageRecord().iReturnMissingLinks, 1);
    EXPECT_EQ(list->PageRecord().iButtonLayout, 3);
    run.WritePicture("manual-page");

    // "@3" names the file's fourth entry, also while only two are listed.
    auto* browser = static_cast<CHtmlBrowserGadget*>(run.Ui().Controller().GetGadget(CHtmlBrowserGadget::KGadgetNumber));
    ASSERT_NE(browser, nullptr);
    browser->FollowLink(Tptr("@3"));
    run.Frames(3);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_NE(PageOf(*browser).find("Safety"), std::string::npos);
    // A page's name with an anchor opens that entry there; the name in any case.
    browser->FollowLink(Tptr("03-MAP.html#zoom"));
    run.Frames(3);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_NE(PageOf(*browser).find("Browsing"), std::string::npos);
    EXPECT_TRUE(browser->Layouter().TopBlock() != 0 || browser->Layouter().TopOffset() < 0) << "at the anchor";
    run.WritePicture("manual-page-anchor");
    // A number beyond the file, and a name no entry has: the link is shown
    // and the list stays.
    for (const char* link : {"@7", "nothing.html"}) {
        SCOPED_TRACE(link);
        browser->FollowLink(Tptr(link));
        run.Frames(2);
        EXPECT_EQ(run.Current(), CBrowseManualMatches::KGadgetNumber);
        EXPECT_EQ(std::string(Tbuf<256>(run.Environment().FlashMessage().iText).PtrZ()), link);
        if (run.Current() == CBrowseManualMatches::KGadgetNumber) {
            list->SelectItem(1);
            run.Frames(3);
            ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
        }
    }
    browser->HandleCommand(27);
    run.Frames(2);
    ASSERT_EQ(run.Current(), CBrowseManualMatches::KGadgetNumber);
    EXPECT_EQ(list->PageText(), nullptr) << "the page text is freed when the browser closes";

    // The second button asks for a new search, Back closes.
    list->OnButton2();
    run.Frames(1);
    EXPECT_EQ(reader.iOutcome, TManualReader::KOutcomeNewSearch);
    EXPECT_NE(run.Current(), CBrowseManualMatches::KGadgetNumber);
    reader.StartSearch(Tptr("nothing matches this"));
    run.Ui().Controller().PushGadget(CBrowseManualMatches::KGadgetNumber, &reader, KOpenCode, 0);
    run.Frames(3);
    EXPECT_EQ(list->ItemCount(), 0);
    run.WritePicture("manual-results-none");
    list->OnCancel();
    run.Frames(1);
    EXPECT_EQ(reader.iOutcome, TManualReader::KOutcomeClosed);

    // An entry without a body is shown with the not-supported notice.
    list->ShowEntry(reader.EntryAt(6), Tptr());
    run.Frames(2);
    const std::string empty = Tbuf<4096>(*list->PageText()).PtrZ();
    EXPECT_NE(empty.find("<CENTER><FONT COLOR=RED>"), std::string::npos) << empty;
    run.Ui().Controller().CurrentGadget()->HandleCommand(27);
    run.Frames(1);
}

TEST(ManualResults, TitleEntities) {
    struct TCase {
        const char* iTitle;
        const char* iShown;
    };
    const TCase cases[] = {
        {"Safety &amp; cameras", "Safety & cameras"},
        {"&copy 2026 maker", "(c) 2026 maker"},
        {"Fish &chips", "Fish &chips"},
        {"Trade&trade;mark&nbsp;x", "Trade(TM)mark x"},
        {"caf&eacute;", "caf\xE9"},
        {"a &lt;b&gt;", "a <b>"},
    };
    for (const TCase& c : cases) {
        Tbuf<256> out;
        CBrowseManualMatches::DecodeEntities(c.iTitle, out);
        EXPECT_STREQ(out.PtrZ(), c.iShown) << c.iTitle;
    }
}

}  // namespace

}  // namespace manual_results_test

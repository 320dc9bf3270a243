// The HTML browser on the started navigator with the Monaco map, where a
// page could reach what it must not or the screen lost what it shows: links
// and picture names that leave the page's folder (a page may come from an
// online service), pictures drawn in their own colours, flash messages over
// the page, a restart after the opener freed its text, a picture link handed
// to the image browser, the title-button key mode, find-next after the hit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/images/ImageFiles.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/html/ImageBrowserRecord.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace html_browser_safety_test {

using namespace drivetest;

namespace {

constexpr int32_t KOpenCode = 4712;
namespace fs = std::filesystem;

CHtmlBrowserGadget* Open(TDrivingView& aRun, TParamsHtmlBrowserGadget& aRecord) {
    aRun.Ui().Controller().PushGadget(CHtmlBrowserGadget::KGadgetNumber, &aRecord, KOpenCode, 0);
    aRun.Frames(3);
    return static_cast<CHtmlBrowserGadget*>(aRun.Ui().Controller().GetGadget(CHtmlBrowserGadget::KGadgetNumber));
}

// A picture of one colour (RGB565), written as a 24-bit BMP.
void WritePicture(const fs::path& aPath, int32_t aWidth, int32_t aHeight, uint16_t aPixel) {
    std::vector<uint16_t> pixels(size_t(aWidth * aHeight), aPixel);
    ASSERT_EQ(SaveBmpFile(Tbuf<512>(aPath.string().c_str()), pixels.data(), aWidth, aHeight, 16), 0);
}

void WriteText(const fs::path& aPath, const std::string& aText) { std::ofstream(aPath) << aText; }

// A folder of its own for each test: site/ holds the page, secret.txt and
// outside.bmp lie beside it.
struct TSite {
    explicit TSite(const std::string& aName) {
        iRoot = fs::path(NAV_SCREEN_PICTURES) / ("html-safety-" + aName + "-" + std::to_string(getpid()));
        fs::remove_all(iRoot);
        fs::create_directories(iRoot / "site" / "sub");
        iBase = (iRoot / "site").string() + "/";
    }
    ~TSite() { fs::remove_all(iRoot); }
    fs::path iRoot;
    std::string iBase;
};

std::string FileOf(const TParamsHtmlBrowserGadget& aRecord) { return Tbuf<600>(aRecord.iFile).CStr(); }

TEST(HtmlBrowserSafety, LinksAndPicturesStayInsideThePagesFolder) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TSite site("links");
    WriteText(site.iRoot / "secret.txt", "the secret\n");
    WriteText(site.iRoot / "site" / "sub" / "inside.txt", "inside\n");
    WritePicture(site.iRoot / "outside.bmp", 40, 30, 0x07E0);
    WritePicture(site.iRoot / "site" / "inside.bmp", 40, 30, 0x07E0);
    const std::string secret = (site.iRoot / "secret.txt").string();
    WriteText(site.iRoot / "site" / "page.html",
              "<img src=\"../outside.bmp\"> <img src=\"inside.bmp\"> <img src=\"" + secret.substr(0, secret.size() - 10) +
                  "outside.bmp\"><br>page text");

    TParamsHtmlBrowserGadget record;
    record.SetFile(Tptr(site.iBase.c_str()), Tptr("page.html"), 0);
    CHtmlBrowserGadget* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->HasDocument());
    run.Frames(1);
    // Only the picture inside the folder was measured (and drawn).
    std::vector<int32_t> widths;
    CHtmlLayout& layout = browser->Layouter();
    layout.ForgetMeasuredBlock();
    layout.LayoutBlock(0, 0, 0);
    for (int32_t k = 0; k < layout.ItemCount(); ++k)
        if (layout.Item(k).iKind == CHtmlLayout::EItemImage) widths.push_back(layout.Item(k).iImageWidth);
    EXPECT_EQ(widths, (std::vector<int32_t>{0, 40, 0}));

    // Links that leave the folder are missing files: the page stays.
    const std::string page = FileOf(record);
    for (const std::string& target : {std::string("../secret.txt"), std::string("sub/../../secret.txt"),
                                      std::string("..\\secret.txt"), secret, std::string("file://") + secret,
                                      std::string("C:secret.txt")}) {
        SCOPED_TRACE(target);
        browser->FollowLink(Tptr(target.c_str()));
        run.Frames(1);
        EXPECT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
        EXPECT_EQ(FileOf(record), page);
        const std::string document(reinterpret_cast<const char*>(browser->Parser().Start()),
                                   size_t(browser->Parser().Size()));
        EXPECT_EQ(document.find("secret"), std::string::npos) << "the secret was shown";
    }
    // A file inside it is followed.
    browser->FollowLink(Tptr("sub/inside.txt"));
    run.Frames(1);
    EXPECT_EQ(FileOf(record), site.iBase + "sub/inside.txt");
    browser->HandleCommand(27);
    run.Frames(1);

    // A page given as text (an online service's) has no folder: it reaches
    // no file at all, and with missing links returned it hands the link back.
    const std::string text = "<a href=\"" + secret + "\">secret</a> <img src=\"" + secret.substr(0, secret.size() - 10) +
                             "outside.bmp\">";
    TParamsHtmlBrowserGadget online;
    online.SetText(Tptr(text.c_str()), 0);
    online.iReturnMissingLinks = 1;
    browser = Open(run, online);
    ASSERT_NE(browser, nullptr);
    browser->FollowLink(Tptr(secret.c_str()));
    run.Frames(1);
    EXPECT_NE(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    EXPECT_EQ(std::string(Tbuf<200>(online.iLinkResult).CStr()), secret);
    EXPECT_EQ(FileOf(online), "");
}

// The page drawn on the navigator: an orange picture stays orange over the
// text's colours, and a flash message (a bad link) stands over the page.
TEST(HtmlBrowserSafety, PicturesInTheirColoursAndFlashMessagesOverThePage) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TSite site("colours");
    WritePicture(site.iRoot / "site" / "red.bmp", 60, 40, 0xFC00);
    WriteText(site.iRoot / "site" / "page.html",
              "<body bgcolor=#FFFFFF text=#000000><font color=#0000FF>blue words</font><br>"
              "<img src=\"red.bmp\"><br>black words after the picture</body>");
    TParamsHtmlBrowserGadget record;
    record.SetFile(Tptr(site.iBase.c_str()), Tptr("page.html"), 0);
    CHtmlBrowserGadget* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    run.Frames(2);
    run.WritePicture("html-safety-red-picture");
    const int32_t stride = run.Environment().Screen()->Stride() / 2;
    const TRect area = browser->GetHotspot(CHtmlBrowserGadget::KTextArea).Rect();
    int32_t red = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) red += run.Pixels()[y * stride + x] == 0xFC00;
    EXPECT_EQ(red, 60 * 40) << "the picture's own orange, every pixel of it";

    // A link to an anchor the page lacks: the bad-link message over the page.
    browser->FollowLink(Tptr("#nowhere"));
    run.Frames(1);
    const TFlashMessage& flash = run.Environment().FlashMessage();
    ASSERT_GT(flash.iText.ByteLength(), 0);
    run.WritePicture("html-safety-flash");
    const TRect box = flash.iBox;
    ASSERT_FALSE(box.IsEmpty());
    ASSERT_TRUE(browser->GetHotspot(CHtmlBrowserGadget::KPageArea).Rect().Contains(box.Center()));
    auto boxPixels = [&]() {
        std::vector<uint16_t> out;
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x) out.push_back(run.Pixels()[y * stride + x]);
        return out;
    };
    const std::vector<uint16_t> withMessage = boxPixels();
    browser->ClearFlashMessage();
    browser->Invalidate();
    run.Frames(1);
    const std::vector<uint16_t> withoutMessage = boxPixels();
    size_t differ = 0;
    for (size_t k = 0; k < withMessage.size(); ++k) differ += withMessage[k] != withoutMessage[k];
    EXPECT_GT(differ * 2, withMessage.size()) << "the message box stands over the page";
}

// Restart (command 114) parses the page again after the opener has freed
// its text: the browser parses its own copy.
TEST(HtmlBrowserSafety, RestartAfterTheOpenerFreedItsText) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    const std::string page = "<b>original page</b> with its words";
    char* text = new char[page.size() + 1];
    std::memcpy(text, page.c_str(), page.size() + 1);
    TParamsHtmlBrowserGadget record;
    record.SetText(Tptr(text), 0);
    CHtmlBrowserGadget* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    std::memset(text, 'x', page.size());
    delete[] text;
    browser->HandleCommand(114);
    run.Frames(1);
    ASSERT_TRUE(browser->HasDocument());
    const std::string document(reinterpret_cast<const char*>(browser->Parser().Start()), size_t(browser->Parser().Size()));
    EXPECT_NE(document.find("original"), std::string::npos);
    EXPECT_EQ(document.find("xxxx"), std::string::npos);
    record.iText = nullptr;
    browser->HandleCommand(27);
    run.Frames(1);
}

// A link to a picture goes to the image browser on that one picture, in the
// slide show; the page record keeps its page.
TEST(HtmlBrowserSafety, PictureLinksOpenTheImageBrowser) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TSite site("picture-link");
    WritePicture(site.iRoot / "site" / "sub" / "photo.bmp", 20, 20, 0x001F);
    WriteText(site.iRoot / "site" / "page.html", "<a href=\"sub/photo.bmp\">the photo</a>");
    TParamsHtmlBrowserGadget record;
    record.SetFile(Tptr(site.iBase.c_str()), Tptr("page.html"), 0);
    CHtmlBrowserGadget* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    browser->FollowLink(Tptr("sub/photo.bmp"));
    run.Frames(1);
    EXPECT_EQ(FileOf(record), site.iBase + "page.html") << "not shown as a page of its own";
    const TParamsImgBrowser& images = browser->ImageRecord();
    EXPECT_EQ(std::string(Tbuf<600>(images.iFileName).CStr()), "sub/photo.bmp");
    EXPECT_EQ(std::string(Tbuf<600>(images.iRootFolder).CStr()), site.iBase);
    EXPECT_EQ(images.iSingleFile, 1);
    EXPECT_EQ(images.iSlideShow, 1);
    EXPECT_EQ(images.iMessageTextId, 2591);
    EXPECT_EQ(images.iButtonTextId, 9);
    if (run.Current() != CHtmlBrowserGadget::KGadgetNumber) {
        EXPECT_EQ(run.Current(), TParamsImgBrowser::KGadgetNumber);
        run.Ui().Controller().CurrentGadget()->HandleCommand(27);
        run.Frames(2);
    }
    EXPECT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
}

// The controller's title-button key mode: the first title button is
// focused at the start, the keys move the focus and choose, other commands
// are not the browser's; find-next searches after the hit.
TEST(HtmlBrowserSafety, TitleButtonKeysAndFindNext) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    std::string page;
    for (int32_t i = 1; i <= 40; ++i) page += "line " + std::to_string(i) + " marker<br>";
    TParamsHtmlBrowserGadget record;
    record.SetText(Tptr(page.c_str()), 0);
    CHtmlBrowserGadget* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);

    // Find next after a hit that was scrolled off the page goes on after it.
    ASSERT_EQ(browser->Find(Tptr("marker")), 1);
    const int32_t firstBlock = browser->Layouter().HitBlock(), firstItem = browser->Layouter().HitFirst();
    browser->HandleCommand(11);  // to the end: the hit is no longer drawn
    run.Frames(2);
    ASSERT_FALSE(browser->Layouter().HitWasDrawn());
    browser->HandleCommand(110);
    run.Frames(1);
    EXPECT_TRUE(browser->Layouter().HitBlock() > firstBlock ||
                (browser->Layouter().HitBlock() == firstBlock && browser->Layouter().HitFirst() > firstItem))
        << "the next hit, not the first again";

    browser->HandleCommand(27);
    run.Frames(1);
    run.Environment().SetLockMode(1);
    browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->PressedHotspot(), CTitledGadget::KButton1);
    const int32_t top = browser->Layouter().TopBlock(), offset = browser->Layouter().TopOffset();
    browser->HandleCommand(25);  // page down is not a title-button key
    run.Frames(1);
    EXPECT_EQ(browser->Layouter().TopBlock(), top);
    EXPECT_EQ(browser->Layouter().TopOffset(), offset);
    browser->HandleCommand(23);
    EXPECT_EQ(browser->PressedHotspot(), CTitledGadget::KButton2);
    browser->HandleCommand(13);  // the find button: the text input
    run.Frames(2);
    EXPECT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetInput);
    run.Ui().Controller().CurrentGadget()->HandleCommand(27);
    run.Frames(2);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    browser->HandleCommand(22);
    EXPECT_EQ(browser->PressedHotspot(), CTitledGadget::KButton1);
    browser->HandleCommand(22);  // the focus stays on the first
    EXPECT_EQ(browser->PressedHotspot(), CTitledGadget::KButton1);
    browser->HandleCommand(13);  // the first button closes
    run.Frames(1);
    EXPECT_NE(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    run.Environment().SetLockMode(0);
}

// A page of 10 MB, above what a page may be: refused with "The file cannot
// be read", the opener's screen stays; the pages below it open and show
// their last word.
TEST(HtmlBrowserSafety, ATenMegabytePage) {
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    TSite site("ten-megabytes");
    const auto write = [&site](const char* aName, size_t aBytes) {
        std::ofstream page(site.iRoot / "site" / aName, std::ios::binary);
        const std::string paragraph = "<p>" + std::string(200, 'w') + " and more words of a long page</p>\n";
        for (size_t written = 0; written < aBytes; written += paragraph.size()) page << paragraph;
        page << "<p>lastword</p>";
    };
    write("large.html", 10u * 1024 * 1024);
    write("smaller.html", 2u * 1024 * 1024);
    const int32_t below = run.Current();
    TParamsHtmlBrowserGadget record;
    record.SetFile(Tptr(site.iBase.c_str()), Tptr("large.html"), 0);
    run.Ui().Controller().PushGadget(CHtmlBrowserGadget::KGadgetNumber, &record, KOpenCode, 0);
    run.Frames(2);
    EXPECT_EQ(run.Current(), below);
    EXPECT_EQ(std::string(Tbuf<256>(run.Environment().FlashMessage().iText).CStr()), "The file cannot be read");
    run.Environment().ClearFlashMessage();

    record.SetFile(Tptr(site.iBase.c_str()), Tptr("smaller.html"), 0);
    CHtmlBrowserGadget* browser = Open(run, record);
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    browser->HandleCommand(11);  // the end
    run.Frames(1);
    EXPECT_GT(browser->Layouter().TopBlock(), 0);
    browser->HandleCommand(12);  // the start
    run.Frames(1);
    EXPECT_EQ(browser->Find(Tptr("lastword")), 1) << "the page's last word is in the document";
    browser->HandleCommand(27);
    run.Frames(1);
}

}  // namespace

}  // namespace html_browser_safety_test

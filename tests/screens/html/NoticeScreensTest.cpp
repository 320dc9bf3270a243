// The legal warning (gadget 121) and the about screen (gadget 42) on the
// started navigator with the Monaco map: the standard warning on one page
// and on two, accepted only by its button or the accept keys, never left
// with Back; a notice of another text closed by a touch without touching
// the setting; the about screen's texts, its fit to the canvas, its status
// line, the copyright page with the map data's credit, its corner taps
// (PNGs beside the tests).
#include <gtest/gtest.h>

#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/Features.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/html/about/AboutBox.h"
#include "screens/html/about/AboutScreens.h"
#include "screens/html/about/LegalWarning.h"
#include "screens/preferences/Calculator.h"
#include "screens/preferences/GpsStatus.h"
#include "screens/preferences/PreferenceScreens.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/framework/GadgetController.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace notice_screens_test {

using namespace drivetest;

namespace {

constexpr int32_t KOpenCode = 4713;

template <class T> T* Open(TDrivingView& aRun, int32_t aNumber, TGadgetRecord aRecord) {
    aRun.Ui().Controller().PushGadget(aNumber, aRecord, KOpenCode, 0);
    aRun.Frames(3);
    return static_cast<T*>(aRun.Ui().Controller().GetGadget(aNumber));
}

void Tap(TDrivingView& aRun, CAnyGadget& aScreen, const TPoint& aPoint) {
    aScreen.PointerDown(aPoint);
    aScreen.PointerUp(aPoint);
    aRun.Frames(1);
}

TEST(LegalWarning, StandardWarningAcceptedOnlyByItsButton) {
    AddAboutScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGameSettings& settings = *run.Environment().GetSettings();
    settings[CLegalWarning::KWordAccepted] = 0;
    auto* warning = Open<CLegalWarning>(run, CLegalWarning::KGadgetNumber, nullptr);
    ASSERT_NE(warning, nullptr);
    ASSERT_EQ(run.Current(), CLegalWarning::KGadgetNumber);
    run.WritePicture("legal-warning");
    EXPECT_EQ(warning->AllOnOnePage(), 1) << "both texts fit a 480 x 272 screen";
    EXPECT_GT(warning->FontSize(), 0);
    // Back, a tap on the text and other keys leave it where it is.
    for (int32_t command : {27, 22, 0}) {
        warning->HandleCommand(command);
        run.Frames(1);
        EXPECT_EQ(run.Current(), CLegalWarning::KGadgetNumber) << command;
    }
    Tap(run, *warning, warning->GetHotspot(CLegalWarning::KBody).Centre());
    EXPECT_EQ(run.Current(), CLegalWarning::KGadgetNumber);
    EXPECT_EQ(settings[CLegalWarning::KWordAccepted], 0);
    // The accept button.
    Tap(run, *warning, warning->GetHotspot(CTitledGadget::KButton1).Centre());
    EXPECT_NE(run.Current(), CLegalWarning::KGadgetNumber);
    EXPECT_EQ(settings[CLegalWarning::KWordAccepted], 1);
}

TEST(LegalWarning, TwoPagesOnASmallScreen) {
    AddAboutScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    options.iWidth = 160;
    options.iHeight = 128;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGameSettings& settings = *run.Environment().GetSettings();
    settings[CLegalWarning::KWordAccepted] = 0;
    auto* warning = Open<CLegalWarning>(run, CLegalWarning::KGadgetNumber, nullptr);
    ASSERT_NE(warning, nullptr);
    run.WritePicture("legal-warning-160-page1");
    ASSERT_EQ(warning->AllOnOnePage(), 0) << "the two texts do not fit together";
    EXPECT_EQ(warning->Page(), 1);
    // Back on page 1 turns to page 2, back on page 2 returns to page 1.
    warning->HandleCommand(27);
    run.Frames(1);
    EXPECT_EQ(warning->Page(), 2);
    warning->HandleCommand(27);
    run.Frames(1);
    EXPECT_EQ(warning->Page(), 1);
    // The first tap on the button turns the page, the second accepts.
    Tap(run, *warning, warning->GetHotspot(CTitledGadget::KButton1).Centre());
    EXPECT_EQ(warning->Page(), 2);
    EXPECT_EQ(run.Current(), CLegalWarning::KGadgetNumber);
    run.WritePicture("legal-warning-160-page2");
    Tap(run, *warning, warning->GetHotspot(CTitledGadget::KButton1).Centre());
    EXPECT_NE(run.Current(), CLegalWarning::KGadgetNumber);
    EXPECT_EQ(settings[CLegalWarning::KWordAccepted], 1);
}

TEST(LegalWarning, ANoticeOfItsOwnText) {
    AddAboutScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    options.iWidth = 176;
    options.iHeight = 220;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGameSettings& settings = *run.Environment().GetSettings();
    settings[CLegalWarning::KWordAccepted] = 0;
    TParamsLegalWarning notice;
    notice.iTextId = 721;  // the long first text of the standard warning
    auto* warning = Open<CLegalWarning>(run, CLegalWarning::KGadgetNumber, &notice);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->AllOnOnePage(), 1);
    const int32_t size = warning->FontSize();
    EXPECT_GT(size, 0) << "the largest font that fits, from 8 down";
    EXPECT_LT(size, 8);
    run.WritePicture("legal-notice-176");
    // A touch on the text closes it; the setting stays as it was.
    Tap(run, *warning, warning->GetHotspot(CLegalWarning::KBody).Centre());
    EXPECT_NE(run.Current(), CLegalWarning::KGadgetNumber);
    EXPECT_EQ(settings[CLegalWarning::KWordAccepted], 0);
    // Only by the button when the record says so.
    notice.iCloseOnlyByButton = 1;
    warning = Open<CLegalWarning>(run, CLegalWarning::KGadgetNumber, &notice);
    ASSERT_NE(warning, nullptr);
    Tap(run, *warning, warning->GetHotspot(CLegalWarning::KBody).Centre());
    EXPECT_EQ(run.Current(), CLegalWarning::KGadgetNumber);
    Tap(run, *warning, warning->GetHotspot(CTitledGadget::KButton1).Centre());
    EXPECT_NE(run.Current(), CLegalWarning::KGadgetNumber);
    EXPECT_EQ(settings[CLegalWarning::KWordAccepted], 0);
}

TEST(AboutBox, FitOfTheCanvas) {
    struct TCase {
        int32_t iWidth, iHeight, iChina;
        int32_t iMarginX, iMarginY, iMain, iSecond;
        TPoint iPicture;
    };
    const TPoint corner(-1, -1);
    const TCase cases[] = {
        {480, 272, 0, 16, 2, 4, 0, TPoint(91, 104)}, {480, 272, 1, 16, 2, 3, 0, TPoint(91, 104)},
        {320, 320, 0, 16, 6, 5, 2, corner},          {240, 240, 0, 2, 4, 1, 1, corner},
        {480, 320, 0, 16, 6, 5, 4, corner},          {800, 480, 0, 32, 40, 8, 6, TPoint(172, 207)},
        {320, 480, 0, 16, 40, 5, 3, corner},         {160, 240, 0, 2, 4, 0, 0, corner},
        {176, 220, 0, 2, 16, 0, 0, corner},          {216, 220, 0, 4, 3, 1, 0, corner},
        {208, 220, 0, 2, 44, 1, 0, corner},          {240, 320, 0, 8, 4, 3, 1, corner},
        {320, 208, 0, 12, 1, 2, 1, corner},          {640, 200, 0, 16, 4, 2, 1, corner},
        {320, 240, 0, 8, 1, 2, 0, TPoint(34, 95)},   {320, 240, 1, 8, 1, 1, 0, TPoint(34, 95)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iWidth << "x" << c.iHeight << " china " << c.iChina);
        const CAboutBox::TFit fit = CAboutBox::FitOfCanvas(c.iWidth, c.iHeight, c.iChina);
        EXPECT_EQ(fit.iMarginX, c.iMarginX);
        EXPECT_EQ(fit.iMarginY, c.iMarginY);
        EXPECT_EQ(fit.iMainFont, c.iMain);
        EXPECT_EQ(fit.iSecondFont, c.iSecond);
        EXPECT_EQ(fit.iPicture, c.iPicture);
    }
    EXPECT_EQ(CAboutBox::FitOfCanvas(320, 240, 0).iWebFontStep, 2) << "the web address a size larger there";
    Tbuf<32> version;
    CAboutBox::VersionText(version);
    EXPECT_STREQ(version.PtrZ(), "9.510.1234792.103");
}

TEST(AboutBox, TextsStatusLineCopyrightPageAndCornerTaps) {
    AddAboutScreenClasses();
    AddHtmlScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    auto* about = Open<CAboutBox>(run, CAboutBox::KGadgetNumber, nullptr);
    ASSERT_NE(about, nullptr);
    ASSERT_EQ(run.Current(), CAboutBox::KGadgetNumber);
    Tbuf<640> text;
    about->BuildMainText(text);
    const std::string main = text.PtrZ();
    EXPECT_NE(main.find("9.510.1234792.103"), std::string::npos) << main;
    EXPECT_NE(main.find("Monaco"), std::string::npos) << main;
    EXPECT_NE(main.find("English"), std::string::npos) << main;
    EXPECT_EQ(about->StatusLineOn(), 0);
    run.WritePicture("about-box");

    // The copyright page: the map data's credit of the OpenStreetMap
    // extract the demo map is compiled from, the libraries' credits.
    about->HandleCommand(97);
    run.Frames(3);
    ASSERT_EQ(run.Current(), CHtmlBrowserGadget::KGadgetNumber);
    const std::string page = Tbuf<4096>(about->CopyrightText()).PtrZ();
    EXPECT_EQ(page.rfind("<BODY BGCOLOR=", 0), 0u) << page;
    EXPECT_NE(page.find("OpenStreetMap contributors"), std::string::npos);
    EXPECT_NE(page.find("Open Database Licence"), std::string::npos);
    EXPECT_NE(page.find("Independent JPEG Group"), std::string::npos);
    EXPECT_NE(page.find("FreeType"), std::string::npos);
    const bool mp3 = about->IsFeatureEnabled(42) != 0;
    EXPECT_EQ(page.find("MPEG Layer-3") != std::string::npos, mp3);
    EXPECT_EQ(about->CopyrightRecord().iButtonLayout, 3);
    run.WritePicture("about-copyright");
    run.Ui().Controller().CurrentGadget()->HandleCommand(27);
    run.Frames(2);
    ASSERT_EQ(run.Current(), CAboutBox::KGadgetNumber);
    // Without the MP3 feature the page has no MP3 notice.
    CPNDFeatures& features = about->GetFeatures();
    const int32_t hadMp3 = features.IsEnabled(42);
    features.SetFeature(42, 0);
    Tbuf<4096> withoutMp3;
    about->BuildCopyrightPage(withoutMp3);
    EXPECT_EQ(std::string(withoutMp3.PtrZ()).find("MPEG Layer-3"), std::string::npos);
    features.SetFeature(42, 1);
    Tbuf<4096> withMp3;
    about->BuildCopyrightPage(withMp3);
    EXPECT_NE(std::string(withMp3.PtrZ()).find("MPEG Layer-3"), std::string::npos);
    features.SetFeature(42, hadMp3);

    // The status line of a diagnostic unit: the corrections of the open map.
    Tbuf<512> marker;
    CFileManager::ResolveFile(36, Tptr("CacheBuilder.txt"), &marker);
    {
        RGameFile file;
        ASSERT_EQ(file.OpenWrite(marker), 0);
        file.Close();
    }
    about->HandleCommand(27);
    run.Frames(1);
    about = Open<CAboutBox>(run, CAboutBox::KGadgetNumber, nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->StatusLineOn(), 1);
    Tbuf<130> line;
    about->BuildStatusLine(line);
    EXPECT_STREQ(line.PtrZ(), "server 0 0L0N0P user 0 0L0N0P");
    run.WritePicture("about-box-status-line");
    FileDelete(marker);

    // Two taps in the top-right corner ask about the route demonstration;
    // one elsewhere between them counts nothing and closes the screen.
    const TPoint corner(run.Width() - 10, 10);
    Tap(run, *about, corner);
    EXPECT_EQ(about->CornerTaps(), 1);
    Tap(run, *about, corner);
    EXPECT_EQ(run.Current(), CGenericQueryGadget::KGadgetNumber);
    run.Ui().Controller().CurrentGadget()->HandleCommand(27);
    run.Frames(2);
    ASSERT_EQ(run.Current(), CAboutBox::KGadgetNumber);
    Tap(run, *about, corner);
    Tap(run, *about, about->GetHotspot(CAboutBox::KBody).Centre());
    EXPECT_NE(run.Current(), CAboutBox::KGadgetNumber);
}

// The start's welcome message stays whole over the screens that fill their
// body themselves, at the sizes whose title band is lower than the message.
TEST(FlashMessage, StaysWholeOverTheScreensThatFillTheirBody) {
    AddAboutScreenClasses();
    AddPreferenceScreenClasses();
    for (const TPoint size : {TPoint(320, 240), TPoint(480, 272), TPoint(800, 480)}) {
        TRunOptions options;
        options.iMonaco = true;
        options.iWidth = size.x;
        options.iHeight = size.y;
        TDrivingView run(options);
        ASSERT_TRUE(run.Started());
        run.Environment().GetSettings()->operator[](CLegalWarning::KWordAccepted) = 0;
        for (int32_t screen : {CLegalWarning::KGadgetNumber, CAboutBox::KGadgetNumber, CCalculatorGadget::KGadgetNumber,
                               CGPSGadget::KGadgetNumber}) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " screen " << screen);
            run.Ui().Controller().PushGadget(screen, nullptr, KOpenCode, 0);
            run.Frames(3);
            ASSERT_EQ(run.Current(), screen);
            EXPECT_EQ(run.FlashMessageCovered("Welcome to N290"), "");
            if (screen == CLegalWarning::KGadgetNumber)
                run.WritePicture("flash-over-legal-warning-" + std::to_string(size.x) + "x" + std::to_string(size.y));
            run.Environment().ClearFlashMessage();
            run.Ui().Controller().PopGadget();
            run.Frames(1);
        }
    }
}

}  // namespace

}  // namespace notice_screens_test

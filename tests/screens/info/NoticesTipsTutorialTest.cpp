// The owner screen, the device notices, the tip box and the tutorial on the
// started navigator (the desktop device, the virtual clock of the test
// bridge): the owner's lines joined with line breaks and the overlay ended
// when there are none; the newer traffic receiver's notice leading to the
// map notice or the tutorial; a tip answered too soon or left alone stays
// unread, one read later is counted and the tip about tips follows; the
// tutorial's page rules on tables of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/ModelRules.h"
#include "device/language/StringNames.h"
#include "screens/info/DeviceNotices.h"
#include "screens/info/InfoScreens.h"
#include "screens/info/TipBox.h"
#include "screens/info/Tutorial.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/pngwriter/PngWriter.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace notices_tips_tutorial_test {

using namespace drivetest;

namespace {

std::string Utf8(const Tdes& aText) {
    std::string out(size_t(aText.Length()) * 3 + 1, '\0');
    aText.ToUtf8(out.data(), int32_t(out.size()));
    out.resize(std::strlen(out.c_str()));
    return out;
}

size_t Colours(const std::string& aPath) {
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    if (!ReadRgb565Png(aPath, pixels, width, height)) return 0;
    return std::set<uint16_t>(pixels.begin(), pixels.end()).size();
}

TRunOptions Options(int32_t aModel = 29) {
    TRunOptions options;
    options.iMonaco = true;
    options.iModel = aModel;
    return options;
}

}  // namespace

TEST(OwnerScreen, TheOwnersLinesWithLineBreaksAndNoScreenWithoutThem) {
    AddInformationScreenClasses();
    TDrivingView run(Options());
    ASSERT_TRUE(run.Started());
    CGameSettings& settings = *run.Environment().GetSettings();
    CGadgetController& controller = run.Ui().Controller();
    struct TCase {
        const char* iLines[4];
        const char* iText;
    };
    const TCase cases[] = {
        {{"A", "", "C", ""}, "A||C|"},
        {{"", "B", "", ""}, "B||"},
        {{"Jo Bloggs", "12 Quai Antoine", "Monaco", "+377 93 00 00 00"}, "Jo Bloggs|12 Quai Antoine|Monaco|+377 93 00 00 00"},
        {{"", "", "", ""}, ""},
    };
    for (const TCase& c : cases) {
        for (int32_t i = 0; i < 4; ++i) settings.Text(CUserInfoGadget::KOwnerWords[i])->CopyZ(c.iLines[i]);
        controller.ShowOverlay(CUserInfoGadget::KOverlayBit, CUserInfoGadget::KGadgetNumber, 0);
        run.Frames(1);
        auto& screen = *static_cast<CUserInfoGadget*>(controller.GetGadget(CUserInfoGadget::KGadgetNumber));
        EXPECT_EQ(Utf8(screen.OwnerText()), c.iText);
        if (*c.iText == 0) {
            EXPECT_EQ(controller.OverlayMask() & CUserInfoGadget::KOverlayBit, 0) << "nothing to show: the overlay ends at once";
            EXPECT_EQ(run.Current(), 0);
            continue;
        }
        ASSERT_EQ(run.Current(), CUserInfoGadget::KGadgetNumber);
        EXPECT_EQ(screen.TextFont(), 9) << "480 x 272: wide and higher than 240";
        if (c.iLines[3][0] == '+') {
            const std::string path = run.WritePicture("info-owner");
            EXPECT_GT(Colours(path), 4u);
        }
        screen.HandleCommand('x');  // any command ends it
        run.Frames(1);
        EXPECT_EQ(controller.OverlayMask() & CUserInfoGadget::KOverlayBit, 0);
        EXPECT_EQ(run.Current(), 0);
    }
}

TEST(DeviceNotices, TheReceiverNoticeLeadsToTheMapNoticeOrTheTutorial) {
    AddInformationScreenClasses();
    for (int32_t model : {29, 25}) {
        TDrivingView run(Options(model));
        ASSERT_TRUE(run.Started());
        CGadgetController& controller = run.Ui().Controller();
        // Back: the notice ends, and with a map older than the receiver needs
        // the map notice follows (never on model 25).
        run.Environment().ShowUsbOverlay();
        run.Frames(1);
        ASSERT_EQ(run.Current(), CUSBEbbrinGadget::KGadgetNumber) << model;
        EXPECT_NE(controller.OverlayMask() & CUSBEbbrinGadget::KOverlayBit, 0);
        controller.CurrentGadget()->HandleCommand('n');
        run.Frames(1);
        EXPECT_EQ(controller.OverlayMask() & CUSBEbbrinGadget::KOverlayBit, 0);
        if (model == 25) {
            EXPECT_NE(run.Current(), CUSBEbbrinIncorrectMapGadget::KGadgetNumber);
            continue;
        }
        ASSERT_EQ(run.Current(), CUSBEbbrinIncorrectMapGadget::KGadgetNumber);
        run.WritePicture("info-notice-incorrect-map");
        controller.CurrentGadget()->HandleCommand('n');  // only yes answers it
        EXPECT_EQ(run.Current(), CUSBEbbrinIncorrectMapGadget::KGadgetNumber);
        controller.CurrentGadget()->HandleCommand(KKeySelect);
        run.Frames(1);
        EXPECT_EQ(controller.OverlayMask() & CUSBEbbrinIncorrectMapGadget::KOverlayBit, 0);
        EXPECT_EQ(run.Current(), 0);

        // Yes: the tutorial's traffic pages, from 1501 (no receiver attached),
        // which this device's table moves on to its own first traffic page.
        run.Environment().ShowUsbOverlay();
        run.Frames(1);
        ASSERT_EQ(run.Current(), CUSBEbbrinGadget::KGadgetNumber);
        auto& notice = *static_cast<CUSBEbbrinGadget*>(controller.CurrentGadget());
        EXPECT_EQ(notice.TutorialPage(), 1501);
        notice.HandleCommand('y');
        run.Frames(1);
        ASSERT_EQ(run.Current(), CTutorialGadget::KGadgetNumber);
        auto& tutorial = *static_cast<CTutorialGadget*>(controller.CurrentGadget());
        EXPECT_EQ(tutorial.Table(), CTutorialGadget::EModel22);
        EXPECT_EQ(tutorial.CurrentPage(), 1601);
        run.Frames(1);
        run.WritePicture("info-tutorial-traffic");
        // Back from the tutorial ends the receiver's notice too.
        tutorial.HandleCommand(KKeyBack);
        run.Frames(1);
        EXPECT_EQ(controller.OverlayMask() & CUSBEbbrinGadget::KOverlayBit, 0);
    }
}

TEST(DeviceNotices, TheUsbAndAccessoryQuestionsAnswerAsTheirKeysSay) {
    AddInformationScreenClasses();
    TDrivingView run(Options());
    ASSERT_TRUE(run.Started());
    CGadgetController& controller = run.Ui().Controller();
    CGameSettings& settings = *run.Environment().GetSettings();
    settings[CUSBGadget::KWordUsbAnswer] = 0;
    controller.ShowOverlay(CUSBGadget::KOverlayBit, CUSBGadget::KGadgetNumber, 0);
    run.Frames(1);
    ASSERT_EQ(run.Current(), CUSBGadget::KGadgetNumber);
    controller.CurrentGadget()->HandleCommand('q');
    EXPECT_EQ(settings[CUSBGadget::KWordUsbAnswer], 0);
    controller.CurrentGadget()->HandleCommand('Y');
    EXPECT_EQ(settings[CUSBGadget::KWordUsbAnswer], 2);
    EXPECT_NE(controller.OverlayMask() & CUSBGadget::KOverlayBit, 0) << "yes leaves the question up";
    controller.CurrentGadget()->HandleCommand(KKeyBack);
    EXPECT_EQ(controller.OverlayMask() & CUSBGadget::KOverlayBit, 0);

    controller.ShowOverlay(CAccessoryUnsupportedGadget::KOverlayBit, CAccessoryUnsupportedGadget::KGadgetNumber, 0);
    run.Frames(1);
    ASSERT_EQ(run.Current(), CAccessoryUnsupportedGadget::KGadgetNumber);
    EXPECT_EQ(controller.CurrentGadget()->IsUsableInLockMode(), 1);
    controller.CurrentGadget()->HandleCommand(KKeyBack);
    EXPECT_NE(controller.OverlayMask() & CAccessoryUnsupportedGadget::KOverlayBit, 0);
    controller.CurrentGadget()->HandleCommand('y');
    EXPECT_EQ(controller.OverlayMask() & CAccessoryUnsupportedGadget::KOverlayBit, 0);
}

TEST(TipBox, BubblesAndArrowsByKind) {
    // 480 x 272 with a 30-pixel title and a 40-pixel bottom bar.
    struct TCase {
        int32_t iKind, iLeftHanded, iModel;
        int32_t iX, iY;
    };
    const TCase cases[] = {
        {2, 1, 3001, 480 - 480 / 4, 15},  // the phone models' keyboard icon, mirrored
        {2, 0, 3001, 480 / 4, 15},
        {2, 1, 29, 480 - 480 / 6, 272 - 20},
        {6, 1, 29, 3 * 480 / 8, 272 - 20},  // never mirrored
        {7, 1, 29, 7 * 480 / 10, 272 - 20},
        {3, 0, 29, 480 - 20, 16},
        {10, 0, 29, 480 / 4, 45},
    };
    for (const TCase& c : cases) {
        TRect bubble;
        TPoint target;
        CTipBox::Place(c.iKind, 480, 272, 30, 40, c.iLeftHanded, c.iModel, bubble, target);
        EXPECT_EQ(target.x, c.iX) << c.iKind << " " << c.iModel;
        EXPECT_EQ(target.y, c.iY) << c.iKind << " " << c.iModel;
    }
    TRect bubble;
    TPoint target;
    CTipBox::Place(1, 480, 272, 30, 40, 1, 29, bubble, target);
    EXPECT_EQ(bubble.left, 16);
    EXPECT_EQ(bubble.top, 12);
    EXPECT_EQ(target.x, bubble.Center().x) << "no arrow: the target is the bubble's centre, not mirrored";
}

TEST(TipBox, OnTheVirtualClockQuickAndForgottenTipsStayUnread) {
    AddInformationScreenClasses();
    TDrivingView run(Options());
    ASSERT_TRUE(run.Started());
    CGadgetController& controller = run.Ui().Controller();
    CGameSettings& settings = *run.Environment().GetSettings();
    auto allow = [&] {
        settings[354] = 1;
        settings[353] = 0;
        settings[352] = int32_t(run.Ui().Now() / 1000) - 1000;
    };
    allow();
    settings[351] = 0;
    ASSERT_EQ(ShouldShowTip(&run.Environment(), 19, 0), 1);
    auto open = [&](int32_t aKind) -> CTipBox& {
        controller.PushGadget(CTipBox::KGadgetNumber, TGadgetRecord::Value(aKind), KResultRelayout, 0);
        return *static_cast<CTipBox*>(controller.GetGadget(CTipBox::KGadgetNumber));
    };
    // Dismissed within 400 ms: not read.
    CTipBox& tip = open(19);
    EXPECT_EQ(settings[353], 1) << "a tip is on screen";
    EXPECT_EQ(ShouldShowTip(&run.Environment(), 0, 0), 0) << "no second tip while one is up";
    run.Frames(2);  // 100 ms
    tip.HandleCommand(KKeySelect);
    run.Frames(1);
    EXPECT_NE(run.Current(), CTipBox::KGadgetNumber);
    EXPECT_EQ((settings[351] >> 19) & 1, 0);
    EXPECT_EQ(settings[353], 0);
    EXPECT_EQ(ShouldShowTip(&run.Environment(), 19, 0), 0) << "the next tip waits 120 s";

    // Read after a while: counted, and the tip about tips follows in the box.
    allow();
    open(19);
    EXPECT_EQ(tip.Follows(), 1);
    EXPECT_NE(Utf8(tip.TipText()).find("outside"), std::string::npos) << Utf8(tip.TipText());
    run.Frames(20);  // 1 s
    const std::string path = run.WritePicture("info-tip-go-outside");
    EXPECT_GT(Colours(path), 8u);
    tip.HandleCommand(KKeySelect);
    run.Frames(1);
    EXPECT_EQ((settings[351] >> 19) & 1, 1);
    ASSERT_EQ(run.Current(), CTipBox::KGadgetNumber);
    EXPECT_EQ(tip.Kind(), 0);
    EXPECT_EQ(tip.TextId(), StringNumberOfName("StrTipAboutTips"));
    run.WritePicture("info-tip-about-tips");
    // Left alone for 20 s: closes, unread.
    run.Ui().Advance(19000);
    run.Frames(1);
    EXPECT_EQ(run.Current(), CTipBox::KGadgetNumber);
    run.Ui().Advance(1000);
    run.Frames(1);
    EXPECT_NE(run.Current(), CTipBox::KGadgetNumber);
    EXPECT_EQ(settings[351] & 1, 0);

    // Opened with a pointer to the kind's word, as the list screens open it.
    allow();
    int32_t slot = 10;
    controller.PushGadget(CTipBox::KGadgetNumber, &slot, KResultRelayout, 0);
    EXPECT_EQ(tip.Kind(), 10);
    EXPECT_EQ(tip.TextId(), StringNumberOfName("StrTipItineraryTap"));
    tip.HandleCommand(KKeyBack);
    run.Frames(1);
    EXPECT_NE(run.Current(), CTipBox::KGadgetNumber) << "back answers the tip too";

    // Not while the vehicle moves or a route is planned, but tip 25 may.
    allow();
    EXPECT_EQ(ShouldShowTip(&run.Environment(), 25, 0), 1);
    settings[354] = 0;
    EXPECT_EQ(ShouldShowTip(&run.Environment(), 25, 0), 0) << "tips off";
}

TEST(Tutorial, PageRulesOnTablesOfItsOwn) {
    AddInformationScreenClasses();
    TRunOptions options = Options(42);
    options.iFeatures = {{21, 1}, {15, 1}};
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGadgetController& controller = run.Ui().Controller();
    CGameSettings& settings = *run.Environment().GetSettings();
    auto& tutorial = *static_cast<CTutorialGadget*>([&] {
        controller.CreateGadget(CTutorialGadget::KGadgetNumber);
        return controller.GetGadget(CTutorialGadget::KGadgetNumber);
    }());
    auto page = [](int32_t aNumber, int32_t aKind = TTutorialPage::KText) {
        TTutorialPage p;
        p.iPage = aNumber;
        p.iKind = aKind;
        p.iText = StringNumberOfName("StrHelpText04");
        return p;
    };
    const std::vector<TTutorialPage> table = {page(1200), page(1201), page(1299), page(2099), page(3000),
                                              page(3099), page(9999)};
    tutorial.SetPageTable(&table, CTutorialGadget::EModel22);
    auto open = [&](int32_t aValue) {
        controller.PushGadget(CTutorialGadget::KGadgetNumber, TGadgetRecord::Value(aValue), 0, 0);
        run.Frames(1);
    };
    // As an overlay, the page in the overlay's word.
    controller.ShowOverlay(0x800000, CTutorialGadget::KGadgetNumber, 3000);
    EXPECT_EQ(tutorial.CurrentPage(), 3000);
    tutorial.HandleCommand(KKeyBack);
    EXPECT_EQ(controller.OverlayMask() & 0x800000, 0) << "back ends the tutorial's overlay";
    run.Frames(1);
    // A start page no record carries: the last record.
    open(4242);
    EXPECT_EQ(tutorial.CurrentIndex(), int32_t(table.size()) - 1);
    tutorial.HandleCommand(KKeyBack);
    run.Frames(1);
    // Run-once: through the chapter's last page, 2099 and 3099 passed over,
    // the end clears settings word 5.
    settings[CTutorialGadget::KWordRunOnce] = 1;
    open(1200 | CTutorialGadget::KRunOnce);
    EXPECT_EQ(tutorial.CurrentPage(), 1200);
    tutorial.HandleCommand(KKeyUp);
    EXPECT_EQ(tutorial.CurrentPage(), 1200) << "nothing before the start page";
    tutorial.HandleCommand('c');
    EXPECT_EQ(tutorial.CurrentPage(), 1201);
    EXPECT_EQ(tutorial.Frame(), 1);
    tutorial.HandleCommand(KKeySelect);
    EXPECT_EQ(tutorial.CurrentPage(), 1299);
    tutorial.HandleCommand('y');
    EXPECT_EQ(tutorial.CurrentPage(), 3000);
    run.Frames(1);
    const std::string path = run.WritePicture("info-tutorial-page");
    EXPECT_GT(Colours(path), 4u);
    // A message shown over the page stays whole: the page is drawn under it.
    EXPECT_EQ(run.FlashMessageCovered("Welcome to N290"), "");
    run.Environment().ClearFlashMessage();
    tutorial.HandleCommand(KKeyUp);
    EXPECT_EQ(tutorial.CurrentPage(), 2099) << "back one record";
    tutorial.HandleCommand(KKeyRight);
    EXPECT_EQ(tutorial.CurrentPage(), 3000);
    tutorial.HandleCommand('J');
    run.Frames(1);
    EXPECT_EQ(tutorial.IsClosed(), 1);
    EXPECT_EQ(settings[CTutorialGadget::KWordRunOnce], 0);
    EXPECT_NE(run.Current(), CTutorialGadget::KGadgetNumber);
    // Outside run-once a chapter's last page closes.
    settings[CTutorialGadget::KWordRunOnce] = 1;
    open(1201);
    tutorial.HandleCommand(KKeySelect);
    EXPECT_EQ(tutorial.CurrentPage(), 1299);
    tutorial.HandleCommand(KKeySelect);
    run.Frames(1);
    EXPECT_EQ(tutorial.IsClosed(), 1);
    EXPECT_EQ(settings[CTutorialGadget::KWordRunOnce], 1);
    // Skip-chapter: back on a chapter's first page goes on to the next chapter.
    open(1200 | CTutorialGadget::KSkipChapter);
    tutorial.HandleCommand(KKeyBack);
    EXPECT_EQ(tutorial.CurrentPage(), 2099);
    EXPECT_EQ(tutorial.IsClosed(), 0);
    tutorial.HandleCommand(KKeyBack);
    run.Frames(1);
    EXPECT_EQ(tutorial.IsClosed(), 1);

    // A question page answered no closes the tutorial.
    const std::vector<TTutorialPage> questions = {page(1000, TTutorialPage::KQuestion), page(1001), page(1099),
                                                  page(9999)};
    tutorial.SetPageTable(&questions, CTutorialGadget::EModel22);
    open(1000);
    ASSERT_EQ(run.Current(), CGenericQueryGadget::KGadgetNumber) << "the question is asked in the query screen";
    auto* query = static_cast<CGenericQueryGadget*>(controller.CurrentGadget())->Params();
    query->iAnswerAffirmative = 0;
    controller.CurrentGadget()->CloseWithResult(0);
    run.Frames(1);
    EXPECT_EQ(tutorial.IsClosed(), 1);
    EXPECT_NE(run.Current(), CTutorialGadget::KGadgetNumber);
    tutorial.SetPageTable(nullptr, CTutorialGadget::EOther);
}

TEST(Tutorial, PagesPassedOverByDevice) {
    using T = CTutorialGadget;
    T::TDevice plain;
    plain.iModel = 29;
    T::TDevice model42 = plain;
    model42.iModel = 42;
    model42.iTrafficFeature = 1;
    T::TDevice traffic = plain;
    traffic.iTrafficFeature = 1;
    T::TDevice everything = traffic;
    everything.iBuddies = everything.iTrafficReceiver = everything.iFmTransmitter = 1;
    struct TCase {
        T::TTable iTable;
        int32_t iPage, iRunOnce;
        const T::TDevice* iDevice;
        int32_t iRule;
    };
    const TCase cases[] = {
        {T::EModel22, 1799, 1, &model42, T::EPassOver},  // run-once on model 42 passes over 1799
        {T::EModel22, 1799, 0, &model42, T::EClose},     // and reaching it otherwise closes
        {T::EModel22, 1798, 0, &model42, T::EKeep},
        {T::EModel22, 1798, 0, &traffic, T::EPassOver},
        {T::EModel22, 1700, 0, &plain, T::EPassOver},    // no traffic feature
        {T::EModel22, 1700, 0, &traffic, T::EKeep},
        {T::EModel22, 1600, 0, &traffic, T::EPassOver},  // the feature but no receiver
        {T::EModel22, 1600, 0, &everything, T::EKeep},
        {T::EModel22, 1500, 0, &everything, T::EPassOver},
        {T::EOther, 1500, 0, &plain, T::EKeep},           // only the traffic tables
        {T::EOther, 1700, 0, &plain, T::EKeep},
        {T::EOther, 1800, 0, &plain, T::EPassOver},       // no buddies
        {T::EOther, 1800, 0, &everything, T::EKeep},
        {T::EOther, 1900, 0, &plain, T::EPassOver},       // no FM transmitter
        {T::EOther, 1900, 0, &everything, T::EKeep},
        {T::EOther, 2099, 0, &everything, T::EPassOver},
        {T::EOther, 5099, 0, &everything, T::EPassOver},
        {T::EOther, 2000, 0, &plain, T::EKeep},
        {T::EModel22, 2100, 0, &plain, T::EKeep},        // model 29 is in group C: its chapter 21
        {T::EModel22, 2200, 0, &plain, T::EPassOver},
        {T::EOther, 2100, 0, &plain, T::EKeep},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(T::PageRule(c.iTable, c.iPage, c.iRunOnce, *c.iDevice), c.iRule) << c.iPage << " table " << c.iTable;
}

TEST(Tutorial, TablesStartPagesAndTheProductName) {
    struct TTable {
        int32_t iModel, iBluetooth;
        CTutorialGadget::TTable iTable;
        size_t iRecords;
    };
    const TTable tables[] = {
        {3001, 0, CTutorialGadget::EPhone, 44},    {27, 0, CTutorialGadget::EModel27, 83},
        {40, 0, CTutorialGadget::EModel39, 99},    {43, 0, CTutorialGadget::EModel43, 24},
        {49, 0, CTutorialGadget::EModel49, 63},    {51, 0, CTutorialGadget::EModel45, 24},
        {23, 0, CTutorialGadget::EModel23, 64},    {29, 0, CTutorialGadget::EModel22, 107},
        {7, 1, CTutorialGadget::EBluetooth, 71},   {7, 0, CTutorialGadget::EOther, 44},
    };
    for (const TTable& t : tables) {
        EXPECT_EQ(CTutorialGadget::ChooseTable(t.iModel, 1200, 0, t.iBluetooth, 0), t.iTable) << t.iModel;
        const std::vector<TTutorialPage> pages = CTutorialGadget::PageTable(t.iTable);
        EXPECT_EQ(pages.size(), t.iRecords) << t.iModel;
        EXPECT_EQ(pages.back().iPage, 9999);
    }
    EXPECT_EQ(CTutorialGadget::PageTable(CTutorialGadget::ETraffic).size(), 66u);
    EXPECT_EQ(CTutorialGadget::ChooseTable(7, 1501, 1, 0, 0), CTutorialGadget::ETraffic);
    EXPECT_EQ(CTutorialGadget::ChooseTable(29, 1501, 1, 0, 0), CTutorialGadget::EModel22);
    // 1500/1501 on the tables that move them: +100 without a receiver or
    // the traffic feature, else +200; 2100 on a model outside group C +100.
    EXPECT_EQ(CTutorialGadget::AdjustStartPage(CTutorialGadget::EModel22, 1501, 29, 1, 0), 1601);
    EXPECT_EQ(CTutorialGadget::AdjustStartPage(CTutorialGadget::EModel22, 1501, 29, 1, 1), 1701);
    EXPECT_EQ(CTutorialGadget::AdjustStartPage(CTutorialGadget::EModel43, 1500, 43, 0, 1), 1600);
    EXPECT_EQ(CTutorialGadget::AdjustStartPage(CTutorialGadget::EModel39, 2100, 43, 0, 0), 2200);
    EXPECT_EQ(CTutorialGadget::AdjustStartPage(CTutorialGadget::EModel39, 2100, 40, 0, 0), 2100);
    EXPECT_EQ(CTutorialGadget::AdjustStartPage(CTutorialGadget::EOther, 1501, 7, 1, 0), 1501);
    // The chapter-0 page and the opening question.
    const std::vector<TTutorialPage> model27 = CTutorialGadget::PageTable(CTutorialGadget::EModel27);
    EXPECT_EQ(model27[0].iPage, 99);
    EXPECT_EQ(model27[0].iText, StringNumberOfName("StrHowToZoomText"));
    EXPECT_EQ(model27[1].iPage, 1000);
    EXPECT_EQ(model27[1].iKind, TTutorialPage::KQuestion);

    struct TName {
        int32_t iModel, iSimple;
        const char* iIn;
        const char* iOut;
    };
    const TName names[] = {
        {29, 0, "Use your Pelmar Navigator now", "Use your Pelmar VANTA now"},
        {3001, 0, "The Pelmar Navigator", "The Pelmar DORVAN"},
        {9, 0, "A Pelmar Navigator", "A Pelmar MATLOW"},
        {27, 0, "A Pelmar Navigator", "A Pelmar BRELT"},
        {44, 0, "A Pelmar Navigator", "A Pelmar BRELTIX"},
        {29, 1, "A Pelmar Navigator", "A Pelmar Road 5"},
        {29, 0, "Pelmar Navigator at the start", "Pelmar Navigator at the start"},
        {29, 0, "No product here", "No product here"},
    };
    Tbuf<16> device("Road 5");
    for (const TName& n : names) {
        Tbuf<128> text(n.iIn);
        CTutorialGadget::ApplyProductName(text, n.iModel, n.iSimple, 0, device);
        EXPECT_EQ(Utf8(text), n.iOut) << n.iModel;
    }
}

}  // namespace notices_tips_tutorial_test

// The factory's table and the application's controller building screens by
// number: names, single instances, the panel-layout choice and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "app/GameEnvironment.h"
#include "foundation/active/Active.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/factory/GadgetFactory.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace gadget_factory_test {

using namespace uitest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The search resumes one character after each match, so overlapping matches count as well: "aa" is
// found twice in "aaa".
int32_t Count(const std::string& aText, const std::string& aLine) {
    int32_t n = 0;
    for (size_t at = aText.find(aLine); at != std::string::npos; at = aText.find(aLine, at + 1)) ++n;
    return n;
}

TEST(GadgetTable, RowsNamesAndGaps) {
    std::set<int32_t> numbers;
    for (int32_t i = 0; i < KGadgetRowCount; ++i) {
        const TGadgetRow& row = GadgetRows()[i];
        ASSERT_TRUE(row.iNumber >= 0 && row.iNumber < KGadgetTableSize) << row.iNumber;
        ASSERT_TRUE(row.iName && *row.iName) << row.iNumber;
        // Strictly rising numbers rule out duplicates as well as disorder; the first row has no
        // predecessor to compare with.
        if (i) {
            EXPECT_LT(GadgetRows()[i - 1].iNumber, row.iNumber);
        }
        numbers.insert(row.iNumber);
        // Compares addresses: the lookup must return the table's own row, not an equal one.
        EXPECT_EQ(FindGadgetRow(row.iNumber), &row);
    }
    // The set keeps distinct numbers only, so this pins how many screens the table names. Adding
    // or removing a row means changing the figure.
    EXPECT_EQ(numbers.size(), 243u);
    const struct {
        int32_t iNumber;
        const char* iName;  // null: no row
    } cases[] = {
        {0, "CMovingMapGadget"},        {1, "CStatusGadget"},
        {24, "CGenericQueryGadget"},    {27, "CLocationSelectorGadget"},
        {28, "CLocationSelectorGadget"}, {303, "CLocationSelectorGadget_freqdest"},
        {35, "CGenericInputGadget"},    {48, "CSetPreferredSearchProviderGadget"},
        {98, "BluetoothDiscoveryGadget"}, {99, "BluetoothPairingGadget"},
        {251, "CModemManagerGadget"},   {325, "CTask_DisplayErrors"},
        {63, nullptr},                  {77, nullptr},
        {88, nullptr},                  {320, nullptr},
        {-1, nullptr},                  {326, nullptr},
    };
    // A null name in the case list means the lookup must find nothing, which covers gaps inside
    // the table and numbers such as -1 that lie below it.
    for (const auto& c : cases) {
        const TGadgetRow* row = FindGadgetRow(c.iNumber);
        if (!c.iName) {
            EXPECT_EQ(row, nullptr) << c.iNumber;
        } else {
            ASSERT_NE(row, nullptr) << c.iNumber;
            EXPECT_STREQ(row->iName, c.iName);
        }
    }
    // 63 is one of the gaps above, so a class offered for it is turned down with 0.
    EXPECT_EQ(AddScreenClass(63, [](CGameEnvironment&) -> CGadget* { return nullptr; }), 0);
}

class GadgetFactoryTest : public testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs on a navigator
    // that did not start.
    void SetUp() override { ASSERT_TRUE(iUi.Start()); }
    CGadgetController& Controller() { return iUi.Controller(); }
    TUiBridge iUi;
};

TEST_F(GadgetFactoryTest, TheGenericScreensAreBuiltOnceUnderTheirRowNames) {
    for (int32_t number : {24, 35, 98, 130, 163, 164, 165, 169, 173, 224, 225, 247}) {
        // The capture spans both calls, so a second instance would show up as a second "Adding
        // gadget " line. It is read back before any ASSERT can return, because googletest allows
        // just one stderr capture at a time.
        CaptureStderr();
        Controller().CreateGadget(number);
        Controller().CreateGadget(number);
        const std::string log = GetCapturedStderr();
        ASSERT_NE(Controller().GetGadget(number), nullptr) << number;
        EXPECT_STREQ(Controller().GetGadgetName(number), FindGadgetRow(number)->iName);
        EXPECT_EQ(Count(log, "Adding gadget "), 1) << log;
        EXPECT_EQ(Count(log, "failed"), 0) << log;
    }
    // Opening a number reuses the instance with its state.
    CGadget* query = Controller().GetGadget(24);
    // Pushing 24 must show the pointer fetched above; a different pointer would mean that the
    // screen was rebuilt and its state lost.
    Controller().PushGadget(24, nullptr, 1, 0);
    EXPECT_EQ(Controller().CurrentGadget(), query);
}

TEST_F(GadgetFactoryTest, NumbersWithoutARowOrClassAreRefusedAndLogged) {
    // Looks for the first row that has neither a registered class nor an instance already made. It
    // stays at -1 if there is none, and the ASSERT below then stops the test.
    int32_t noClass = -1;
    for (int32_t i = 0; i < KGadgetRowCount && noClass < 0; ++i)
        if (!HasScreenClass(GadgetRows()[i].iNumber) && !Controller().GetGadget(GadgetRows()[i].iNumber))
            noClass = GadgetRows()[i].iNumber;
    ASSERT_GE(noClass, 0);
    const int32_t before = Controller().GadgetCount();
    for (int32_t number : {63, 77, 326, -1, noClass}) {
        CaptureStderr();
        Controller().CreateGadget(number);
        const std::string log = GetCapturedStderr();
        // The whole log is compared, so an extra line fails the test just as a missing one does.
        EXPECT_EQ(log, "request for gadget with id " + std::to_string(number) + " failed\n");
    }
    // None of the refused numbers may leave an entry behind in the controller.
    EXPECT_EQ(Controller().GadgetCount(), before);
    // Opened through the stack, the refused number leaves the current screen alone.
    const int32_t current = Controller().CurrentGadgetId();
    CaptureStderr();
    Controller().PushGadget(63, nullptr, 1, 0);
    // The text is dropped, but the call is still needed to end the capture.
    GetCapturedStderr();
    EXPECT_EQ(Controller().CurrentGadgetId(), current);
}

TEST_F(GadgetFactoryTest, QuestionsAboutTheShownScreen) {
    auto& game = static_cast<CGameGadgetController&>(Controller());
    EXPECT_EQ(game.GetScriptOverlayGadget(), 161);
    // The test root (9) is shown: none of the three screens is current.
    EXPECT_EQ(game.IsDrivingViewCurrent() + game.IsSmsProgressCurrent() + game.IsPhoneMenuCurrent(), 0);
    const struct {
        int32_t iNumber;
        int32_t (CGameGadgetController::*iQuestion)();
    } cases[] = {{0, &CGameGadgetController::IsDrivingViewCurrent},
                 {103, &CGameGadgetController::IsSmsProgressCurrent},
                 {95, &CGameGadgetController::IsPhoneMenuCurrent}};
    for (const auto& c : cases) {
        AddScreenClass(c.iNumber, [](CGameEnvironment& e) -> CGadget* { return new CTestScreen(&e, 300); });
        ASSERT_EQ(game.ShowAsRoot(c.iNumber), 0) << c.iNumber;
        EXPECT_EQ(game.CurrentGadgetId(), c.iNumber);
        EXPECT_EQ((game.*c.iQuestion)(), 1) << c.iNumber;
        // With the case's own question already answered 1, a sum of 1 means that the other two
        // answered 0.
        EXPECT_EQ(game.IsDrivingViewCurrent() + game.IsSmsProgressCurrent() + game.IsPhoneMenuCurrent(), 1);
        AddScreenClass(c.iNumber, nullptr);
    }
}

// Stand-ins for the status screen's two classes, told apart by a mark.
class CMarkedScreen : public CTestScreen {
public:
    // Both variants are the same C++ type, so iMark is what tells which creator function ran.
    CMarkedScreen(CGameEnvironment* aEnvironment, int32_t aMark) : CTestScreen(aEnvironment, 84), iMark(aMark) {}
    int32_t iMark;
};

TEST_F(GadgetFactoryTest, PanelLayoutChoosesTheClassButKeepsTheName) {
    // The first function serves the ordinary layout and the second the panel layout, with marks 1
    // and 2.
    AddScreenClass(84, [](CGameEnvironment& e) -> CGadget* { return new CMarkedScreen(&e, 1); },
                   [](CGameEnvironment& e) -> CGadget* { return new CMarkedScreen(&e, 2); });
    // Unregisters in a destructor, so it also happens when an ASSERT returns early. Being declared
    // before the second bridge, it is destroyed after it, and the classes stay registered for as
    // long as that bridge needs them.
    struct Restore {
        ~Restore() { AddScreenClass(84, nullptr); }
    } restore;
    // The feature has to be set before CreateGadget, as the class is chosen when the screen is
    // built.
    iUi.Environment().Features().SetFeature(KFeaturePanelLayout, 1);
    Controller().CreateGadget(84);
    auto* screen = dynamic_cast<CMarkedScreen*>(Controller().GetGadget(84));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->iMark, 2);
    EXPECT_STREQ(Controller().GetGadgetName(84), "CTrafficInfoGadget");

    // A second navigator is needed because the first already holds an 84, and creating that number
    // again would keep the existing instance.
    TUiBridge plain;
    ASSERT_TRUE(plain.Start());
    plain.Environment().Features().SetFeature(KFeaturePanelLayout, 0);
    plain.Controller().CreateGadget(84);
    screen = dynamic_cast<CMarkedScreen*>(plain.Controller().GetGadget(84));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->iMark, 1);
}

} // namespace

namespace {

// Every "dump<n>.bmp" below aFolder, with its folder, by number.
std::map<int64_t, std::filesystem::path> Dumps(const std::string& aFolder) {
    // Keyed by number rather than name, so begin is the earliest shot; sorted as text, dump10
    // would come before dump9.
    std::map<int64_t, std::filesystem::path> dumps;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(aFolder)) {
        const std::string name = entry.path().filename().string();
        // The prefix and ".bmp" take 8 characters, so a longer name has something between them.
        // For "dump12.bmp", 10 characters long, substr(4, 2) gives "12". Whatever stands there
        // must start with a number, or stoll throws.
        if (name.rfind("dump", 0) == 0 && name.size() > 8 && name.substr(name.size() - 4) == ".bmp")
            dumps[std::stoll(name.substr(4, name.size() - 8))] = entry.path();
    }
    return dumps;
}

TEST_F(GadgetFactoryTest, TwoScreenshotsAreConsecutiveDumpsInAFolderMadeForThem) {
    auto& game = static_cast<CGameGadgetController&>(Controller());
    const std::string root = iUi.iBridge.iFolder.Os();
    // Begins from a folder without dumps, so the two found later can only come from this test.
    ASSERT_TRUE(Dumps(root).empty());
    // Read before the first shot, because that shot is named after the counter's present value and
    // the next one after the value that follows.
    const int32_t first = game.ScreenshotCounter();
    game.TakeScreenshot();
    game.TakeScreenshot();
    const auto dumps = Dumps(root);
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps.begin()->first, first);
    EXPECT_EQ(dumps.rbegin()->first, int64_t(first) + 1);
    EXPECT_EQ(dumps.begin()->second.parent_path(), dumps.rbegin()->second.parent_path());
    EXPECT_EQ(dumps.begin()->second.parent_path().filename(), "screen");
    // A 24-bit picture of the 480x272 screen: header and rows padded to 4 bytes.
    EXPECT_EQ(std::filesystem::file_size(dumps.begin()->second), 54u + 480u * 3u * 272u);
}

} // namespace

namespace {

TEST_F(GadgetFactoryTest, ScreenshotFailuresEndQuietlyOrFlashTheirMessage) {
    auto& game = static_cast<CGameGadgetController&>(Controller());
    const std::string root = iUi.iBridge.iFolder.Os();
    // Where the folder should go there is a file: its error, no message.
    game.TakeScreenshot();
    // The first shot is taken only to learn where the folder is made, which saves spelling out its
    // path here.
    const auto made = Dumps(root);
    ASSERT_EQ(made.size(), 1u);
    const std::filesystem::path folder = made.begin()->second.parent_path();
    std::filesystem::remove_all(folder);
    { std::ofstream blocker(folder); }
    // A file now holds the folder's name, so the folder cannot be created and the call returns a
    // negative error.
    EXPECT_LT(game.TakeScreenshot(), 0);
    // An empty text shows that no flash message was raised for this failure.
    EXPECT_EQ(iUi.Environment().FlashMessage().iText.Length(), 0);
    // The folder is there but the dump's name is taken by a folder: the write
    // fails and says so.
    std::filesystem::remove(folder);
    // Recreates the screen folder and, inside it, a folder named exactly as the next dump will be,
    // which is why the counter is read at this point.
    std::filesystem::create_directories(folder / ("dump" + std::to_string(game.ScreenshotCounter()) + ".bmp"));
    game.TakeScreenshot();
    EXPECT_STREQ(Tbuf<256>(iUi.Environment().FlashMessage().iText).PtrZ(), "Screenshot failed!");
    // Dumps lists folders as well as files, so the blocking folder itself turns up here; what must
    // not exist is a regular file.
    for (const auto& dump : Dumps(root)) EXPECT_FALSE(std::filesystem::is_regular_file(dump.second));
}

// Stand-ins for the map views and the search screens.
class CMapViewStandIn : public CTestScreen, public MMapViewScreen {
public:
    using CTestScreen::CTestScreen;
    // Both overrides just count, so a test can tell whether the controller reached this screen
    // through the map view interface.
    void SetFullRedraw() override { ++iRedraws; }
    void TakeOverViewSettings() override { ++iTakeOvers; }
    int32_t iRedraws = 0;
    int32_t iTakeOvers = 0;
};

class CSearchStandIn : public CTestScreen, public MBackgroundSearchScreen {
public:
    using CTestScreen::CTestScreen;
    // Hands out the screen's own active object, so a test starts and stops the search by acting on
    // iSearch directly.
    const COSALActive* BackgroundSearch() const override { return &iSearch; }
    // Does no work when run or cancelled; only its pending state matters to the controller's
    // question.
    class CIdle : public COSALActive {
    public:
        Tptr Name() const override { return Tptr("CIdle"); }
        void RunL() override {}
        void DoCancel() override {}
    } iSearch;
};

TEST_F(GadgetFactoryTest, MapViewsAndBackgroundSearchesOnlyWhereTheScreensExist) {
    auto& game = static_cast<CGameGadgetController&>(Controller());
    // Nothing made yet: nothing to do, nothing running.
    game.InvalidateMapViews();
    game.RefreshMapBrowser();
    EXPECT_EQ(game.IsBackgroundSearchRunning(), 0);
    // Asking about the map views must not create them as a side effect.
    EXPECT_EQ(game.GetGadget(0), nullptr);
    EXPECT_EQ(game.GetGadget(26), nullptr);

    auto* browser = new CMapViewStandIn(&iUi.Environment(), 300);
    auto* view = new CMapViewStandIn(&iUi.Environment(), 300);
    game.AddGadget(browser, "CMapBrowseGadget", 26);
    game.AddGadget(view, "CMovingMapGadget", 0);
    game.InvalidateMapViews();
    EXPECT_EQ(browser->iRedraws + view->iRedraws, 2);
    game.RefreshMapBrowser();  // not shown: nothing
    EXPECT_EQ(browser->iTakeOvers, 0);
    // Shows the instance added under 26, so the same refresh that did nothing before now has a
    // current map browser to act on.
    ASSERT_EQ(game.ShowAsRoot(26), 0);
    game.RefreshMapBrowser();
    // Exactly 1 also confirms that the refresh made while the browser was hidden was not held back
    // and delivered later.
    EXPECT_EQ(browser->iTakeOvers, 1);

    auto* streets = new CSearchStandIn(&iUi.Environment(), 300);
    game.AddGadget(streets, "CAddressStreetBrowser", 37);
    EXPECT_EQ(game.IsBackgroundSearchRunning(), 0);
    // The request stays pending because no frame runs before the check, so the one-second delay
    // cannot expire in between.
    streets->iSearch.After(1000);
    EXPECT_EQ(game.IsBackgroundSearchRunning(), 1);
    // Cancelling ends the pending request at once, so the answer drops back to 0 without running a
    // frame.
    streets->iSearch.Cancel();
    EXPECT_EQ(game.IsBackgroundSearchRunning(), 0);
}

} // namespace

}  // namespace gadget_factory_test

// The screens that follow the switch-on screen, with a recording stand-in
// for the driving view: the commands each start mode sends and the screens
// stacked after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/factory/GadgetFactory.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace start_screens_test {

using namespace uitest;

namespace {

struct TCommand {
    int32_t iCode;
    int32_t iWord9;  // settings word 9 while the command is handled
    bool operator==(const TCommand&) const = default;
};
std::vector<TCommand> gCommands;

class CRecordingDrivingView : public CTestScreen {
public:
    explicit CRecordingDrivingView(CGameEnvironment* aEnvironment) : CTestScreen(aEnvironment, 300) {}
    int32_t HandleCommand(int32_t aCode) override {
        gCommands.push_back({aCode, (*iEnvironment->GetSettings())[9]});
        return 1;
    }
};

constexpr int32_t KStandIns[] = {78, 121, 240, 289, 325};

class StartScreensTest : public testing::Test {
protected:
    void SetUp() override {
        AddScreenClass(0, [](CGameEnvironment& e) -> CGadget* { return new CRecordingDrivingView(&e); });
        for (int32_t number : KStandIns)
            AddScreenClass(number, [](CGameEnvironment& e) -> CGadget* { return new CTestScreen(&e, 301); });
        ASSERT_TRUE(iUi.Start());
        ASSERT_EQ(Game().ShowAsRoot(0), 0);
        gCommands.clear();
    }
    void TearDown() override {
        AddScreenClass(0, nullptr);
        for (int32_t number : KStandIns) AddScreenClass(number, nullptr);
    }
    CGameGadgetController& Game() { return static_cast<CGameGadgetController&>(iUi.Controller()); }
    CGameSettings& Words() { return *iUi.Environment().GetSettings(); }
    void Feature(int32_t aFeature, int32_t aOn) { iUi.Environment().Features().SetFeature(aFeature, aOn); }
    std::vector<int32_t> Stack() {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < Game().StackDepth(); ++i) numbers.push_back(Game().StackEntry(i).iOpenedGadget);
        return numbers;
    }
    std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        for (const TCommand& c : gCommands) codes.push_back(c.iCode);
        return codes;
    }
    TUiBridge iUi;
};

TEST_F(StartScreensTest, EachStartModeSendsItsCommands) {
    const struct {
        int32_t iMode;
        int32_t iPhotoViewer;
        std::vector<int32_t> iCodes;  // before the start-position question
    } cases[] = {
        {1, 0, {77}},  {2, 0, {-1002}},  {3, 0, {}},          {3, 1, {-1004}},
        {4, 0, {-1003, 80}}, {7, 0, {}}, {0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.iMode << " photo " << c.iPhotoViewer);
        Game().CloseAll();
        // A screen stacked before is closed first by every mode but the normal one.
        if (c.iMode != 0) Game().PushGadget(325, nullptr, 1, 0);
        Feature(46, c.iPhotoViewer);
        Feature(242, 0);
        Words()[9] = 5;
        gCommands.clear();
        Game().ShowStartScreens(c.iMode);
        std::vector<int32_t> codes = Codes();
        // The host gave no start position: the driving view is asked for one.
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), KCommandAskStartPosition);
        codes.pop_back();
        EXPECT_EQ(codes, c.iCodes);
        EXPECT_EQ(Words()[9], 5);
        if (c.iMode == 3 && c.iPhotoViewer) {
            EXPECT_EQ(gCommands[0].iWord9, 1);
        }
        ASSERT_FALSE(Stack().empty());
        EXPECT_EQ(Stack().back(), 325);
    }
}

TEST_F(StartScreensTest, RemindersStackInOrderAndTheErrorDisplayIsAlwaysPushed) {
    Words()[4] = 2;
    Words()[8] = 0;
    Words()[38151] = 1;
    Feature(154, 1);
    Game().ShowStartScreens(0);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{240, 289, 121, 325}));
    EXPECT_EQ(Game().CurrentGadgetId(), 325);
    // A second run opens none of the stacked reminders again, but 325 once more.
    Game().ShowStartScreens(0);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{240, 289, 121, 325, 325}));
}

TEST_F(StartScreensTest, OwnerInformationShowsItsOverlay) {
    const struct {
        int32_t iPin;
        const char* iText;
        int32_t iOverlay;
    } cases[] = {{999, "", 0}, {1000, "", 1}, {9999, "", 1}, {10000, "", 0}, {0, "Ann", 1}};
    for (const auto& c : cases) {
        Game().EndOverlay(0x40000);
        Words()[688] = c.iPin;
        Words().iOwnerTexts[2].CopyZ(c.iText);
        Game().ShowStartScreens(0);
        EXPECT_EQ((Game().OverlayMask() & 0x40000) != 0, c.iOverlay != 0) << c.iPin << " " << c.iText;
    }
}

} // namespace

}  // namespace start_screens_test

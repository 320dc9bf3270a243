// The SDK screen and the local runner of the external command interface,
// and the custom screens of other applications: StartCustomUI through the
// interface's dispatcher, the custom-screen task waiting for scripts on the
// virtual clock, the restricted script host and what the record tells the
// application.
#include <gtest/gtest.h>

#include "tasks/script/SdkScreen.h"
#include "tasks/script/SdkUiTask.h"
#include "tests/tasks/TaskHarness.h"
#include "ui/framework/TitledGadget.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace sdk_test {

using namespace tasktest;

namespace {

std::vector<std::string> gLog;

// A host screen that records what reaches it, Back included.
class CHostScreen : public CTitledGadget {
public:
    static constexpr int32_t KNumber = 305;
    explicit CHostScreen(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 16) {}
    void Start(void*) override {}
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
    void ChildResult(int32_t aCode) override { gLog.push_back("result " + std::to_string(aCode)); }
    int32_t HandleCommand(int32_t aCode) override {
        if (aCode == 27) gLog.push_back("back");
        return 0;
    }
};
CGadget* NewHost(CGameEnvironment& aEnvironment) { return new CHostScreen(&aEnvironment); }

class SdkTest : public testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        iHarness = std::make_unique<THarness>();
        ASSERT_TRUE(iHarness->Started());
        CSDKRequestHandler::CustomUiRecord().Reset();
    }
    std::string Log() {
        std::string text;
        for (const std::string& line : gLog) text += (text.empty() ? "" : ", ") + line;
        gLog.clear();
        return text;
    }
    CSdkGadget& SdkScreen() {
        iHarness->Controller().CreateGadget(CSdkGadget::KGadgetNumber);
        return iHarness->Screen<CSdkGadget>(CSdkGadget::KGadgetNumber);
    }
    std::unique_ptr<THarness> iHarness;
};

TEST_F(SdkTest, TheLocalRunnerReportsTheCodeAndTheDataFieldsApart) {
    CMicroBrowserSDKController controller(&iHarness->Environment());
    const char* reply = nullptr;
    EXPECT_EQ(controller.Run("GetSdkVersionInfo|", reply), 0);
    EXPECT_EQ(std::string(reply), "7.0|208|");  // the data fields, each followed by "|"
    EXPECT_EQ(controller.Run("getsdkversioninfo|", reply), 0);  // names ignore case
    // Every field needs its "|": without the last one there is no command.
    EXPECT_EQ(controller.Run("GetSdkVersionInfo", reply), -3);
    EXPECT_EQ(std::string(reply), "");
    EXPECT_EQ(controller.Run("GetSdkVersionInfo|x|", reply), -4);
    EXPECT_EQ(controller.Run("Nothing|", reply), -3);
    EXPECT_EQ(controller.Run("", reply), -3);
    std::string copied;
    EXPECT_EQ(controller.RunCommand("GetSdkVersionInfo|x|", copied), -4 & 0xFF);  // the status's low byte
}

TEST_F(SdkTest, TheScreenRunsItsCommandOrClosesAtOnceOrRunsItAfterClosing) {
    THarness& h = *iHarness;
    h.Controller().RegisterGadgetClass(CHostScreen::KNumber, &NewHost, "CHostScreen");
    h.Opener().OpenGadget(CHostScreen::KNumber, nullptr, 11);
    ASSERT_EQ(h.Current(), CHostScreen::KNumber);
    CGadget& host = *h.CurrentGadget();
    TParamsSdkGadget record;
    // A command that runs while the screen opens; the screen closes at the next frame.
    record.iCommand = "GetNavigatorVersionInfo|";
    static_cast<CAnyGadget&>(host).OpenGadget(CSdkGadget::KGadgetNumber, &record, 41);
    EXPECT_EQ(record.iResult, 0);
    EXPECT_EQ(std::string(record.iReply), "9.510|1234792|");
    EXPECT_EQ(h.Current(), CSdkGadget::KGadgetNumber);
    h.Frames(1);
    EXPECT_EQ(Log(), "result 41");
    // An empty command runs nothing and leaves the record as it was.
    record.Clear();
    std::strcpy(record.iReply, "kept");
    static_cast<CAnyGadget&>(host).OpenGadget(CSdkGadget::KGadgetNumber, &record, 42);
    h.Frames(1);
    EXPECT_EQ(Log(), "result 42");
    EXPECT_EQ(std::string(record.iReply), "kept");
    // A failing command: its result's low byte.
    record.Clear();
    record.iCommand = "NavigateToFavorite|";
    static_cast<CAnyGadget&>(host).OpenGadget(CSdkGadget::KGadgetNumber, &record, 43);
    EXPECT_EQ(record.iResult, uint8_t(-4 & 0xFF));
    h.Frames(1);
    Log();
    // Run after closing: the opener's answer first, then the command (a
    // custom screen refused over the user's screen flashes its text), then Back.
    record.Clear();
    record.iCommand = "StartCustomUI|0|later|<s id=\"x\"></s>|";
    record.iRunAfterClose = 1;
    static_cast<CAnyGadget&>(host).OpenGadget(CSdkGadget::KGadgetNumber, &record, 44);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(h.TakeFlash(), "");
    h.Frames(1);
    EXPECT_EQ(Log(), "result 44");
    EXPECT_EQ(h.TakeFlash(), "later");
    EXPECT_EQ(h.Current(), CSdkGadget::KGadgetNumber);
    h.Frames(1);
    EXPECT_EQ(Log(), "back");
    EXPECT_EQ(h.Current(), CHostScreen::KNumber);
}

TEST_F(SdkTest, ACustomScreenTimeThatIsNoNumberIsRefused) {
    CMicroBrowserSDKController controller(&iHarness->Environment());
    iHarness->Controller().CloseAll();
    const char* reply = nullptr;
    EXPECT_EQ(controller.Run("StartCustomUI|abc|Waiting|<s id=\"x\"></s>|", reply), -4);
    EXPECT_EQ(controller.Run("StartCustomUI||Waiting|<s id=\"x\"></s>|", reply), -4);
    EXPECT_EQ(CSDKRequestHandler::CustomUiRecord().iRunning, 0);
    EXPECT_EQ(iHarness->Controller().StackDepth(), 0);  // nothing opened
}

// ---- the custom screens of other applications -------------------------------------------------------------

class CustomScreenTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        iController = std::make_unique<CMicroBrowserSDKController>(&iHarness->Environment());
        // The application's dialogue is put up only when no screen of the user's is stacked.
        iHarness->Controller().CloseAll();
        ASSERT_EQ(iHarness->Controller().StackDepth(), 0);
    }
    int32_t Start(const std::string& aScript, const std::string& aTimeOut = "0") {
        const std::string line = "StartCustomUI|" + aTimeOut + "|Waiting for the application|" + aScript + "|";
        const char* reply = nullptr;
        return iController->Run(line.c_str(), reply);
    }
    // Frames until the current screen is no longer aGadget (at most aFrames).
    void FramesWhile(int32_t aGadget, int32_t aFrames = 40) {
        for (int32_t i = 0; i < aFrames && iHarness->Current() == aGadget; ++i) iHarness->Frames(1);
    }
    TSdkUiRunRecord& Record() { return CSDKRequestHandler::CustomUiRecord(); }
    std::unique_ptr<CMicroBrowserSDKController> iController;
};

TEST_F(CustomScreenTest, AScriptRunsAndItsAnswerGoesBackToTheApplication) {
    THarness& h = *iHarness;
    ASSERT_EQ(Start("<s id=\"app\"><ms id=\"ask\" tt=\"Question\" ca=\"stop\" a=\"go:val\">Go on?</ms>"
                    "<el id=\"val\" ex=\"sv\" p=\"done\" a=\"stop\"/></s>"),
              0);
    EXPECT_EQ(Record().iRunning, 1);
    EXPECT_EQ(h.Current(), CTask_SdkUi::KWaitScreen);  // the wait screen follows the pull waiter
    // A second request while the dialogue runs is refused.
    EXPECT_EQ(Start("<s id=\"x\"></s>"), -6);
    FramesWhile(CTask_SdkUi::KWaitScreen);
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    std::cout << "picture: " << h.Picture("custom-screen-question") << "\n";
    h.CurrentGadget()->HandleCommand('Y');
    // "go:val" answers at once with "sv", whose action ends the dialogue.
    EXPECT_EQ(Record().iRunning, 0);
    EXPECT_EQ(Record().iDone, 1);
    EXPECT_EQ(Record().iError, 0);
    EXPECT_EQ(Record().iResult, 0);
    EXPECT_EQ(Record().iResultText, "done");
    EXPECT_EQ(Record().iLastStatementId, "stop");
    EXPECT_EQ(h.Controller().StackDepth(), 0);
}

TEST_F(CustomScreenTest, RefusedScriptsAndWrongIdsAreReportedWithTheirCodes) {
    THarness& h = *iHarness;
    // "sdk" is not for other applications: the parse fails and the record says -2.
    ASSERT_EQ(Start("<s id=\"app\"><sdk id=\"k\" a=\"stop\"/></s>"), 0);
    FramesWhile(CTask_SdkUi::KWaitScreen);
    EXPECT_EQ(h.TakeFlash(), "Script error 7 Bad Token --> sdk");
    EXPECT_EQ(Record().iRunning, 0);
    EXPECT_EQ(Record().iError, 1);
    EXPECT_EQ(Record().iResultText, "-2 NULL script buffer, you might want to check your script syntax ");
    // A script that asks for the next one: the next must carry that id.
    ASSERT_EQ(Start("<s id=\"app\"><el id=\"v\" ex=\"sv\" p=\"first\" a=\"script:NextPage\"/></s>"), 0);
    FramesWhile(CTask_SdkUi::KWaitScreen);
    EXPECT_EQ(Record().iRunning, 1);
    EXPECT_EQ(Record().iResultText, "first");  // the answer so far, for the application
    EXPECT_EQ(h.Current(), CTask_SdkUi::KWaitScreen);  // waiting for the next script
    Record().DeliverScript("<s id=\"OtherPage\"><el id=\"v\" ex=\"sv\" p=\"x\" a=\"stop\"/></s>");
    FramesWhile(CTask_SdkUi::KWaitScreen);
    EXPECT_EQ(Record().iRunning, 0);
    EXPECT_EQ(Record().iError, 1);
    EXPECT_EQ(Record().iResultText, "-3 The following script ID is wrong:  NextPage");
    // A pack that is not there: -1 naming it.
    ASSERT_EQ(Start("<s id=\"app\" re=\"Z_9\"><el id=\"v\" ex=\"sv\" p=\"x\" a=\"stop\"/></s>"), 0);
    FramesWhile(CTask_SdkUi::KWaitScreen);
    EXPECT_EQ(Record().iResultText, "-1 Missing resource (.chk) file, Resource ID  Z_9");
    // With a screen of the user's open the request is refused and its text flashed.
    h.Controller().PushGadget(COpener::KNumber, nullptr, 7, 0);
    EXPECT_EQ(Start("<s id=\"app\"></s>"), -6);
    EXPECT_EQ(h.TakeFlash(), "Waiting for the application");
}

TEST_F(CustomScreenTest, BackGoesToTheAnswerBeforeAndWithNoneEndsTheDialogue) {
    THarness& h = *iHarness;
    ASSERT_EQ(Start("<s id=\"app\"><ms id=\"one\" tt=\"First\" ca=\"back\" a=\"push:two\">One</ms>"
                    "<ms id=\"two\" tt=\"Second\" ca=\"back\" a=\"stop\">Two</ms></s>"),
              0);
    FramesWhile(CTask_SdkUi::KWaitScreen);
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    h.CurrentGadget()->HandleCommand('Y');  // "push:two"
    auto& task = h.Screen<CTask_SdkUi>(CTask_SdkUi::KGadgetNumber);
    EXPECT_EQ(task.Host().StatementId(), "two");
    h.CurrentGadget()->HandleCommand('N');  // "back": "one" again
    EXPECT_EQ(task.Host().StatementId(), "one");
    EXPECT_EQ(Record().iRunning, 1);
    h.CurrentGadget()->HandleCommand('N');  // "back" with one answer: the dialogue ends
    EXPECT_EQ(Record().iRunning, 0);
    EXPECT_EQ(Record().iDone, 1);
    EXPECT_EQ(Record().iResultText, "cancel");
    EXPECT_EQ(h.Controller().StackDepth(), 0);
}

TEST_F(CustomScreenTest, AScriptThatKeepsAnsweringItselfIsEnded) {
    ASSERT_EQ(Start("<s id=\"app\"><el id=\"a\" ex=\"sv\" p=\"x\" a=\"go:a\"/></s>"), 0);
    FramesWhile(CTask_SdkUi::KWaitScreen);
    EXPECT_EQ(Record().iRunning, 0);
    EXPECT_EQ(Record().iResultText, "x");
    EXPECT_EQ(iHarness->Controller().StackDepth(), 0);
}

TEST_F(CustomScreenTest, NoScriptWithinThirtySecondsEndsWithTheTimeOutNotice) {
    THarness& h = *iHarness;
    ASSERT_EQ(Start("<s id=\"app\"><el id=\"v\" ex=\"sv\" p=\"first\" a=\"script:Next\"/></s>"), 0);
    FramesWhile(CTask_SdkUi::KWaitScreen, 2);
    ASSERT_EQ(h.Current(), CTask_SdkUi::KWaitScreen);  // waiting for "Next"
    auto& task = h.Screen<CTask_SdkUi>(CTask_SdkUi::KGadgetNumber);
    EXPECT_EQ(task.PullHandler().iTimeOut, 30);
    const int64_t started = task.PullHandler().iStartTime;
    // Frames of 50 ms on the virtual clock: still waiting just before 30 s.
    while (TickCountMs() < started + 29900) h.Frames(1);
    EXPECT_EQ(h.Current(), CTask_SdkUi::KWaitScreen);
    EXPECT_EQ(task.PullHandler().IsActive(), true);
    FramesWhile(CTask_SdkUi::KWaitScreen, 10);
    const int64_t ended = TickCountMs();
    EXPECT_GE(ended - started, 30000);
    EXPECT_LT(ended - started, 30500);
    ASSERT_EQ(h.Current(), CTask_SdkUi::KWaitScreen);  // now the notice, on the same screen number
    auto& notice = h.Screen<COSALActiveViewer>(COSALActiveViewer::KGadgetNumber);
    ASSERT_NE(notice.Record(), nullptr);
    EXPECT_EQ(notice.Record()->iMessageText, CTask_SdkUi::KStrCommErrorCancel);
    EXPECT_EQ(notice.Record()->iAffirmativeText, CTask_SdkUi::KStrContinue);
    std::cout << "picture: " << h.Picture("custom-screen-timeout") << "\n";
    h.CurrentGadget()->HandleCommand('Y');
    EXPECT_EQ(Record().iRunning, 0);
    EXPECT_EQ(Record().iError, 1);
    EXPECT_EQ(Record().iResult, 1);
    EXPECT_EQ(Record().iResultText, "");
}

TEST_F(CustomScreenTest, TheNextScriptArrivingWithinTheTimeOutRuns) {
    THarness& h = *iHarness;
    ASSERT_EQ(Start("<s id=\"app\"><el id=\"v\" ex=\"sv\" p=\"one\" a=\"script:Next\"/></s>"), 0);
    FramesWhile(CTask_SdkUi::KWaitScreen, 2);
    auto& task = h.Screen<CTask_SdkUi>(CTask_SdkUi::KGadgetNumber);
    const int64_t started = task.PullHandler().iStartTime;
    while (TickCountMs() < started + 2000) h.Frames(1);
    Record().DeliverScript("<s id=\"next\"><el id=\"w\" ex=\"sv\" p=\"two\" a=\"stop\"/></s>");
    h.Frames(2);
    EXPECT_EQ(task.PullHandler().iTimedOut, 0);
    EXPECT_EQ(Record().iRunning, 0);
    EXPECT_EQ(Record().iError, 0);
    EXPECT_EQ(Record().iResultText, "two");
}

}  // namespace

}  // namespace sdk_test

// The start screen as the first root of a run (the real gadget 9 the
// environment shows at the end of start-up), its test-script question and
// automatic start, the hand-over to the driving view; the wait dialog on
// the virtual clock; the service error box as an overlay and as a screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/environment/FlashMessages.h"
#include "device/files/FileManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "screens/preferences/PreferenceScreens.h"
#include "screens/preferences/StartScreen.h"
#include "tests/app/AppTestSupport.h"
#include "tests/tasks/TaskHarness.h"
#include "ui/factory/GadgetFactory.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace start_screen_test {

using namespace tasktest;

namespace {

// The commands the driving view stand-in receives.
std::vector<int32_t> gCommands;
int32_t gScriptsMade = 0;
std::string gScriptPath;

class CRecordingDrivingView : public CStandIn {
public:
    explicit CRecordingDrivingView(CGameEnvironment* aEnvironment) : CStandIn(aEnvironment) {}
    int32_t HandleCommand(int32_t aCode) override {
        gCommands.push_back(aCode);
        return 1;
    }
};

MTestScriptEngine* NewScript(CGameEnvironment&, const Tdes& aPath) {
    ++gScriptsMade;
    gScriptPath = Tbuf<512>(aPath).PtrZ();
    return new apptest::CScriptedEngine({1, 1, 1});
}

// The start of a run with the application's own start screen as gadget 9
// and stand-ins around it.
class StartScreenTest : public testing::Test {
protected:
    void Start(bool aWithWizard) {
        gCommands.clear();
        gScriptsMade = 0;
        AddPreferenceScreenClasses();
        gWizard = aWithWizard;
        uitest::gExtraScreens = [](CGadgetController& aController) {
            aController.RegisterGadgetClass(
                COffGadget::KGadgetNumber, [](CGameEnvironment& e) -> CGadget* { return new COffGadget(&e); },
                "COffGadget");
            aController.RegisterGadgetClass(
                0, [](CGameEnvironment& e) -> CGadget* { return new CRecordingDrivingView(&e); }, "CMovingMapGadget");
            for (int32_t number : {24, 78, 121, 240, 289, 325})
                aController.RegisterGadgetClass(number, [](CGameEnvironment& e) -> CGadget* { return new CStandIn(&e); },
                                                "CStandIn");
            if (gWizard)
                aController.RegisterGadgetClass(
                    COffGadget::KWizardGadget, [](CGameEnvironment& e) -> CGadget* { return new CStandIn(&e); },
                    "CTask_StartupWizard");
        };
        iUi = std::make_unique<uitest::TUiBridge>();
        ASSERT_TRUE(iUi->Start());
    }
    void TearDown() override { SetTestScriptFactory(nullptr); }
    CGadgetController& Controller() { return iUi->Controller(); }
    CGameSettings& Words() { return *iUi->Environment().GetSettings(); }
    std::vector<int32_t> Stack() {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < Controller().StackDepth(); ++i) numbers.push_back(Controller().StackEntry(i).iOpenedGadget);
        return numbers;
    }
    std::string Flash() { return Tbuf<256>(iUi->Environment().FlashMessage().iText).PtrZ(); }
    // A start screen of its own under a free number, with the first-time flag of a new run.
    COffGadget& FreshStartScreen(int32_t aNumber = KFreeNumber) {
        auto* screen = new COffGadget(&iUi->Environment());
        Controller().AddGadget(screen, "COffGadget", aNumber);
        return *screen;
    }
    static void WriteFile(int32_t aNumber) {
        const std::string path = TOsPath(CFileManager::GetFilePath(aNumber)).Get();
        std::ofstream(path) << "wait 1\n";
        CFileExistsCache::Instance().Clear();
    }
    static constexpr int32_t KFreeNumber = 302;
    static bool gWizard;
    std::unique_ptr<uitest::TUiBridge> iUi;
};
bool StartScreenTest::gWizard = false;

TEST_F(StartScreenTest, AFreshUserFolderStartsWithTheWizard) {
    Start(true);
    // The new folder's device is not set up: the start screen, the root,
    // opened the start-up wizard.
    EXPECT_EQ(Controller().CurrentGadgetId(), COffGadget::KWizardGadget);
    ASSERT_EQ(Stack(), std::vector<int32_t>{COffGadget::KWizardGadget});
    EXPECT_EQ(Controller().StackEntry(0).iPreviousGadget, COffGadget::KGadgetNumber);
    EXPECT_EQ(Controller().StackEntry(0).iResultCode, COffGadget::KWizardCode);
    EXPECT_EQ(Words()[8], 0);
    EXPECT_TRUE(gCommands.empty());
    // The wizard sets the device up and closes: the driving view takes over.
    Words()[4] = 2;
    Words()[358] = 1;
    Controller().CurrentGadget()->Close();
    EXPECT_EQ(gCommands, (std::vector<int32_t>{KCommandMainMenu, KCommandAskStartPosition}));
    // The legal warning (word 8 cleared by the start screen) and the error display.
    EXPECT_EQ(Stack(), (std::vector<int32_t>{289, 121, 325}));  // the map-age reminder first
    EXPECT_EQ(Controller().StackEntry(0).iPreviousGadget, 0);  // the driving view is the root
    EXPECT_NE(Flash().find("Welcome to "), std::string::npos);
}

TEST_F(StartScreenTest, WithoutAWizardTheRunGoesOnToTheDrivingView) {
    testing::internal::CaptureStderr();
    Start(false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("request for gadget with id 134 failed"), std::string::npos);
    auto& screen = *static_cast<COffGadget*>(Controller().GetGadget(COffGadget::KGadgetNumber));
    EXPECT_EQ(screen.StartScreensShown(), 1);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{289, 325}));  // not set up: no legal warning
    EXPECT_EQ(Controller().StackEntry(0).iPreviousGadget, 0);
    EXPECT_NE(Flash().find("Welcome to "), std::string::npos);
}

TEST_F(StartScreenTest, ASetUpDeviceHandsOverOnce) {
    testing::internal::CaptureStderr();
    Start(false);
    testing::internal::GetCapturedStderr();
    Controller().CloseAll();
    gCommands.clear();
    COffGadget& screen = FreshStartScreen();
    Words()[4] = 2;
    Words()[8] = 1;
    iUi->Environment().Features().SetFeature(154, 0);
    Words()[358] = 4;
    ASSERT_EQ(Controller().ShowAsRoot(KFreeNumber), 0);
    EXPECT_EQ(screen.StartScreensShown(), 1);
    EXPECT_EQ(Words()[8], 0);
    EXPECT_EQ(gCommands, (std::vector<int32_t>{KCommandMusic, KCommandMusicMenu, KCommandAskStartPosition}));
    EXPECT_EQ(Stack(), (std::vector<int32_t>{121, 325}));
    gCommands.clear();
    screen.Layout();  // once per run
    EXPECT_TRUE(gCommands.empty());
    EXPECT_EQ(screen.FillColour(), NearestColourIndex(0, 0, 102));
}

TEST_F(StartScreenTest, MasterScriptWithAutostartRunsWithoutAQuestion) {
    testing::internal::CaptureStderr();
    Start(false);
    testing::internal::GetCapturedStderr();
    Controller().CloseAll();
    SetTestScriptFactory(&NewScript);
    WriteFile(COffGadget::KFileMasterScript);
    WriteFile(COffGadget::KFileAutostart);
    COffGadget& screen = FreshStartScreen();
    Words()[4] = 2;
    ASSERT_EQ(Controller().ShowAsRoot(KFreeNumber), 0);
    EXPECT_EQ(gScriptsMade, 1);
    EXPECT_NE(gScriptPath.find("master.script"), std::string::npos);
    EXPECT_TRUE(iUi->Environment().IsScriptRunning());
    EXPECT_FALSE(screen.IsFirstTime());
    EXPECT_EQ(screen.StartScreensShown(), 1);  // then the sequence went on
}

TEST_F(StartScreenTest, MasterScriptAloneIsAskedFor) {
    testing::internal::CaptureStderr();
    Start(false);
    testing::internal::GetCapturedStderr();
    for (int32_t yes : {0, 1}) {
        SCOPED_TRACE(yes);
        Controller().CloseAll();
        iUi->Environment().StopTestScript();
        SetTestScriptFactory(&NewScript);
        gScriptsMade = 0;
        WriteFile(COffGadget::KFileMasterScript);
        std::filesystem::remove(TOsPath(CFileManager::GetFilePath(COffGadget::KFileAutostart)).Get());
        CFileExistsCache::Instance().Clear();
        COffGadget& screen = FreshStartScreen(KFreeNumber + yes);
        Words()[4] = 2;
        ASSERT_EQ(Controller().ShowAsRoot(KFreeNumber + yes), 0);
        ASSERT_EQ(Controller().CurrentGadgetId(), 24);
        EXPECT_EQ(Controller().StackEntry(Controller().StackDepth() - 1).iResultCode, COffGadget::KScriptQuestionCode);
        TParamsQueryGadget& question = screen.Question();
        EXPECT_EQ(std::string(question.iText[0]), "Execute master.script?");
        EXPECT_EQ(question.iMessageText, 512);
        EXPECT_EQ(question.iHeadingText, 982);
        EXPECT_EQ(question.iFlags, 1);
        EXPECT_EQ(screen.StartScreensShown(), 0);
        question.iAnswerAffirmative = yes;
        Controller().CurrentGadget()->Close();
        EXPECT_EQ(gScriptsMade, yes);
        EXPECT_EQ(screen.StartScreensShown(), 1);
    }
}

TEST_F(StartScreenTest, StartingATestScript) {
    testing::internal::CaptureStderr();
    Start(false);
    testing::internal::GetCapturedStderr();
    Tbuf<512> missing;
    missing.CopyZ("/nonexistent/master.script");
    EXPECT_EQ(StartTestScript(iUi->Environment(), missing), KErrNotFound);
    WriteFile(COffGadget::KFileMasterScript);
    const Tdes& path = CFileManager::GetFilePath(COffGadget::KFileMasterScript);
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartTestScript(iUi->Environment(), path), KErrNotSupported);  // no engine installed
    // The script named by its path on this system.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("no test-script engine for ") +
                                                          TOsPath(path).Get() + "\n"),
              std::string::npos);
    SetTestScriptFactory(&NewScript);
    EXPECT_EQ(StartTestScript(iUi->Environment(), path), KErrNone);
    EXPECT_TRUE(iUi->Environment().IsScriptRunning());
}

// ---- the wait dialog --------------------------------------------------------------------------------------

class CWork : public COSALActive {
public:
    Tptr Name() const override { return Tptr("CWork"); }
    void DoCancel() override { ++iCancels; }
    void RunL() override {}
    int32_t iCancels = 0;
};

class WaitDialogTest : public testing::Test {
protected:
    void SetUp() override {
        iHarness = std::make_unique<THarness>();
        ASSERT_TRUE(iHarness->Started());
        iRecord.Set(TParamsQueryGadget::KBusy, 1201, -1, nullptr, nullptr);
    }
    COSALActiveViewer& Dialog() { return iHarness->Screen<COSALActiveViewer>(COSALActiveViewer::KGadgetNumber); }
    std::unique_ptr<THarness> iHarness;
    TParamsOSALActiveViewer iRecord;
};

TEST_F(WaitDialogTest, WithoutAnObjectItClosesAfter45SecondsNotBefore) {
    THarness& h = *iHarness;
    h.Open(COSALActiveViewer::KGadgetNumber, &iRecord, 124);
    ASSERT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    h.iUi.Advance(COSALActiveViewer::KTimeOutMs);
    Dialog().Update();
    EXPECT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    h.Key(KKeyBack);  // Back does not end the wait
    EXPECT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    h.iUi.Advance(1);
    Dialog().Update();
    EXPECT_EQ(h.Events(), "result 124");
    // Select closes it at once.
    h.Open(COSALActiveViewer::KGadgetNumber, &iRecord, 125);
    h.Key(KKeySelect);
    EXPECT_EQ(h.Events(), "result 125");
}

TEST_F(WaitDialogTest, AnArmedObjectNeverTimesOutAndSelectCancelsIt) {
    THarness& h = *iHarness;
    CWork work;
    work.iDueTime = INT64_MAX - 1;  // armed, never due
    iRecord.iActive = &work;
    h.Open(COSALActiveViewer::KGadgetNumber, &iRecord, 124);
    for (int32_t minute = 0; minute < 10; ++minute) {
        h.iUi.Advance(60000);
        h.Frames(1);
    }
    EXPECT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    h.Key('N');
    h.Key(KKeyBack);
    EXPECT_EQ(work.iCancels, 0);
    h.Key(KKeySelect);
    EXPECT_EQ(work.iCancels, 1);
    EXPECT_FALSE(work.IsActive());
    EXPECT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);  // the next frame closes it
    EXPECT_EQ(iRecord.iAnswerCancelled, 1);
    h.Frames(1);
    EXPECT_EQ(h.Events(), "result 124");
    // An object that is idle already: the first update closes the dialog.
    h.Open(COSALActiveViewer::KGadgetNumber, &iRecord, 126);
    h.Frames(1);
    EXPECT_EQ(h.Events(), "result 126");
    // 'Y' as Select: on an armed object it cancels.
    work.iDueTime = INT64_MAX - 1;
    h.Open(COSALActiveViewer::KGadgetNumber, &iRecord, 127);
    h.Key('Y');
    EXPECT_EQ(work.iCancels, 2);
    h.Frames(1);
    EXPECT_EQ(h.Events(), "result 127");
}

// ---- the service error box ----------------------------------------------------------------------------------

TEST(ServiceErrorBoxTest, AsAnOverlayAndAsAScreen) {
    THarness h;
    ASSERT_TRUE(h.Started());
    h.Controller().CreateGadget(CRuzevuErrorGadget::KGadgetNumber);
    auto& box = h.Screen<CRuzevuErrorGadget>(CRuzevuErrorGadget::KGadgetNumber);
    box.SetErrorTexts(CRuzevuErrorGadget::KTextServices, "The service is not available", "Code 27");
    ASSERT_EQ(h.Controller().ShowOverlay(CRuzevuErrorGadget::KOverlayBit, CRuzevuErrorGadget::KGadgetNumber, 0) >= 0,
              true);
    EXPECT_EQ(h.Current(), CRuzevuErrorGadget::KGadgetNumber);
    EXPECT_TRUE(box.IsOverlay());
    TParamsQueryGadget* shown = box.Params();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->iFlags, TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue);
    EXPECT_EQ(shown->iHeadingText, CRuzevuErrorGadget::KTextServices);
    EXPECT_EQ(std::string(shown->iText[0]), "The service is not available");
    EXPECT_EQ(std::string(shown->iFootnoteLiteral), "Code 27");
    h.Key(KKeySelect);
    EXPECT_EQ(h.Controller().OverlayMask() & CRuzevuErrorGadget::KOverlayBit, 0);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(box.Message(), nullptr);  // the texts went with the box
    // Opened as a screen it closes as one.
    box.SetErrorTexts(2, "Try later", nullptr);
    h.Open(CRuzevuErrorGadget::KGadgetNumber, nullptr, 9);
    EXPECT_FALSE(box.IsOverlay());
    EXPECT_EQ(std::string(box.Params()->iText[0]), "Try later");
    h.Key(KKeySelect);
    EXPECT_EQ(h.Events(), "result 9");
}

}  // namespace

}  // namespace start_screen_test

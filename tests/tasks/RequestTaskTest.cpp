// The server request task with a stand-in for the online services'
// request handler, an active object on the environment's scheduler that
// answers as the test tells it: a refused request ends without a wait
// screen, an accepted one runs behind the real wait dialog until the
// handler is idle, the user can abort it, a failure to be shown opens the
// error screen, and the record receives status, detail and reply.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "screens/preferences/StartScreen.h"
#include "tasks/HandleRequestTask.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace request_task_test {

using namespace tasktest;

namespace {

struct TScript {
    int32_t iAccept = 1;
    int32_t iStatus = KRequestStatusRunning;  // the outcome after the poll
    int32_t iDetail = 0;
    int32_t iShowError = 0;
    int32_t iPollMs = 250;
    int32_t iPolls = 1;  // polls before it ends
};
TScript gScript;
int32_t gHandlersMade = 0;
int32_t gHandlersDeleted = 0;
std::vector<int32_t> gReplyKinds;

class CReply : public CBase {
public:
    explicit CReply(int32_t aNumber) : iNumber(aNumber) {}
    int32_t iNumber;
};

class TRequest : public MServerRequest {
public:
    int32_t ReplyKind() const override { return iReplyKind; }
    void SetReplyKind(int32_t aKind) override { iReplyKind = aKind; }
    void SetErrorMode(int32_t aMode) override { iErrorMode = aMode; }
    void ClearResult() override { ++iCleared; }
    int32_t iReplyKind = 2;
    int32_t iErrorMode = 1;
    int32_t iCleared = 0;
};

class CStandInHandler : public COSALActive, public MServerRequestHandler {
public:
    CStandInHandler() { ++gHandlersMade; }
    ~CStandInHandler() override {
        ++gHandlersDeleted;
        delete iReply;
    }
    Tptr Name() const override { return Tptr("CStandInHandler"); }
    void DoCancel() override { iStatus = KRequestStatusCancelled; }
    void RunL() override {
        if (--iPollsLeft > 0) {
            After(gScript.iPollMs);
            return;
        }
        iStatus = gScript.iStatus;
        iDetail = gScript.iDetail;
        if (gScript.iShowError) iErrorDisplay = KErrorDisplayShow;
        if (iStatus == KRequestStatusRunning) iReply = new CReply(77);
    }
    void Register(CGameEnvironment& aEnvironment) override { aEnvironment.GetScheduler()->Add(this); }
    int32_t SendRequest(MServerRequest&) override {
        if (!gScript.iAccept) {
            iStatus = gScript.iStatus;
            iDetail = gScript.iDetail;
            if (gScript.iShowError) iErrorDisplay = KErrorDisplayShow;
            return 0;
        }
        iPollsLeft = gScript.iPolls;
        After(gScript.iPollMs);
        return 1;
    }
    COSALActive* ActiveObject() override { return this; }
    int32_t Status() const override { return iStatus; }
    int32_t Detail() const override { return iDetail; }
    int32_t ErrorDisplayState() const override { return iErrorDisplay; }
    void SetErrorDisplayState(int32_t aState) override { iErrorDisplay = aState; }
    CBase* TakeReply() override {
        CBase* reply = iReply;
        iReply = nullptr;
        return reply;
    }
    void Close() override { ++iClosed; }

    int32_t iStatus = KRequestStatusRunning;
    int32_t iDetail = 0;
    int32_t iErrorDisplay = KErrorDisplayNone;
    int32_t iPollsLeft = 0;
    int32_t iClosed = 0;
    CReply* iReply = nullptr;
};

MServerRequestHandler* NewHandler(int32_t aReplyKind) {
    gReplyKinds.push_back(aReplyKind);
    return aReplyKind >= 1 && aReplyKind <= 5 ? new CStandInHandler : nullptr;
}

class RequestTaskTest : public testing::Test {
protected:
    void SetUp() override {
        gScript = TScript();
        gHandlersMade = gHandlersDeleted = 0;
        gReplyKinds.clear();
        THarnessOptions options;
        options.iStandIns = {CRuzevuErrorGadget::KGadgetNumber};
        iHarness = std::make_unique<THarness>(options);
        ASSERT_TRUE(iHarness->Started());
        // In place of the request core's handlers the tasks install.
        SetServerRequestHandlerFactory(&NewHandler);
        iRecord.iRequest = &iRequest;
        iRecord.Set(3, "Weather", -1, 12);
        iRequest.SetReplyKind(2);
    }
    void TearDown() override { SetServerRequestHandlerFactory(nullptr); }
    CTask_HandleRequest& Task() { return iHarness->Screen<CTask_HandleRequest>(CTask_HandleRequest::KGadgetNumber); }
    // Frames until the opener is current again (at most aFrames).
    void RunUntilBack(int32_t aFrames) {
        for (int32_t i = 0; i < aFrames && iHarness->Current() != COpener::KNumber; ++i) iHarness->Frames(1);
    }

    std::unique_ptr<THarness> iHarness;
    TRequest iRequest;
    TParamsTaskHandleRequest iRecord;
};

TEST_F(RequestTaskTest, ARefusedRequestEndsWithoutAWaitScreen) {
    THarness& h = *iHarness;
    const struct {
        int32_t iShowError;
        const char* iEvents;
        int32_t iErrorScreen;
    } cases[] = {{0, "result 30", 0}, {1, "", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iShowError);
        gScript.iAccept = 0;
        gScript.iStatus = 12;  // no connection
        gScript.iDetail = 8;
        gScript.iShowError = c.iShowError;
        iRecord.iShowErrors = c.iShowError;
        h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 30);
        EXPECT_EQ(h.Events(), c.iEvents);
        EXPECT_EQ(h.Controller().GetGadget(COSALActiveViewer::KGadgetNumber), nullptr);  // never made
        if (c.iErrorScreen) {
            // A failure that asks to be shown: the error screen, then the end.
            EXPECT_EQ(iRequest.iErrorMode, 2);
            EXPECT_EQ(h.LastOpened().iGadget, CRuzevuErrorGadget::KGadgetNumber);
            EXPECT_EQ(h.LastOpened().iCode, CTask_HandleRequest::KStepError);
            h.Answer();
            EXPECT_EQ(h.Events(), "result 30");
        }
        EXPECT_EQ(iRecord.iStatus, 12);
        EXPECT_EQ(iRecord.iDetail, 8);
        EXPECT_EQ(iRecord.iReply, nullptr);
        EXPECT_EQ(Task().Handler(), nullptr);
    }
    EXPECT_EQ(gHandlersMade, 2);
    EXPECT_EQ(gHandlersDeleted, 2);
}

TEST_F(RequestTaskTest, AnAcceptedRequestRunsBehindTheWaitDialog) {
    THarness& h = *iHarness;
    gScript.iPolls = 4;
    h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 31);
    ASSERT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    EXPECT_EQ(gReplyKinds, (std::vector<int32_t>{2}));
    const TParamsOSALActiveViewer& wait = Task().WaitRecord();
    EXPECT_EQ(wait.iActive, Task().Handler()->ActiveObject());
    EXPECT_EQ(wait.iMessageText, TParamsTaskHandleRequest::KTextBusyConnecting);  // -1 became 1201
    EXPECT_EQ(std::string(wait.iText[0]), "Weather");
    EXPECT_EQ(wait.iValue, 12);
    EXPECT_EQ(wait.iRequestKind, 3);
    EXPECT_EQ(wait.iFlags, TParamsQueryGadget::KBusy);
    RunUntilBack(100);
    EXPECT_EQ(h.Events(), "result 31");
    EXPECT_EQ(iRecord.iStatus, KRequestStatusRunning);
    ASSERT_NE(iRecord.iReply, nullptr);
    EXPECT_EQ(static_cast<CReply*>(iRecord.iReply)->iNumber, 77);
    EXPECT_EQ(gHandlersDeleted, 1);

    // Again with the same record: a run without a reply keeps the last
    // one; Set deletes it.
    gScript.iAccept = 0;
    gScript.iStatus = 9;
    h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 32);
    EXPECT_NE(iRecord.iReply, nullptr);
    EXPECT_EQ(iRecord.iStatus, 9);
    iRecord.Set(0, nullptr, 5000, 0);
    EXPECT_EQ(iRecord.iReply, nullptr);
    EXPECT_EQ(iRecord.iStatus, KRequestStatusRunning);
    EXPECT_EQ(iRecord.iMessageText, 5000);
    EXPECT_EQ(iRequest.iReplyKind, 0);  // the opener sets it again
    EXPECT_GE(iRequest.iCleared, 2);
}

TEST_F(RequestTaskTest, TheUserAbortsTheWait) {
    THarness& h = *iHarness;
    gScript.iPolls = 1000;
    h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 33);
    ASSERT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    h.Frames(5);
    h.Key(KKeyBack);  // Back does not end the wait
    h.Frames(1);
    ASSERT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);
    h.Key(KKeySelect);
    EXPECT_EQ(h.Current(), COSALActiveViewer::KGadgetNumber);  // it closes on the next frame
    h.Frames(1);
    EXPECT_EQ(h.Events(), "result 33");
    EXPECT_EQ(iRecord.iStatus, KRequestStatusCancelled);
    EXPECT_EQ(iRecord.iReply, nullptr);
}

TEST_F(RequestTaskTest, AFailureToShowOpensTheErrorScreenAfterTheWait) {
    THarness& h = *iHarness;
    gScript.iStatus = 10;
    gScript.iDetail = 27;
    gScript.iShowError = 1;
    iRecord.iShowErrors = 1;
    h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 34);
    RunUntilBack(20);
    ASSERT_EQ(h.Current(), CRuzevuErrorGadget::KGadgetNumber);
    EXPECT_EQ(h.LastOpened().iCode, CTask_HandleRequest::KStepError);
    h.Answer();
    EXPECT_EQ(h.Events(), "result 34");
    EXPECT_EQ(iRecord.iStatus, 10);
    EXPECT_EQ(iRecord.iDetail, 27);
}

TEST_F(RequestTaskTest, WithoutAHandlerTheRecordSaysNotAvailable) {
    THarness& h = *iHarness;
    iRequest.SetReplyKind(9);  // no handler type of that kind
    h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 35);
    EXPECT_EQ(h.Events(), "result 35");
    EXPECT_EQ(iRecord.iStatus, KRequestStatusNotAvailable);
    SetServerRequestHandlerFactory(nullptr);  // no request core at all
    iRequest.SetReplyKind(2);
    iRecord.iStatus = 1;
    h.Open(CTask_HandleRequest::KGadgetNumber, &iRecord, 36);
    EXPECT_EQ(iRecord.iStatus, KRequestStatusNotAvailable);
    EXPECT_EQ(h.Events(), "result 36");
}

}  // namespace

}  // namespace request_task_test

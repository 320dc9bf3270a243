// The task-flow base on the real gadget stack: a task's opening and
// closing are synchronous, the special result codes act on the opener, a
// task that asks nothing closes inside its start exactly once, keys and
// Back leave a task alone, a screen the factory refuses does not strand a
// flow, and a second run starts afresh.
#include <gtest/gtest.h>

#include "tasks/HandleRequestTask.h"
#include "tasks/KeyboardTask.h"
#include "tasks/ProceduralGadget.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace task_stack_test {

using namespace tasktest;

namespace {

constexpr int32_t KTaskNumber = 307;
constexpr int32_t KChild = 308;     // a stand-in
constexpr int32_t KMissing = 63;    // a number the factory has nothing for
constexpr int32_t KFirstStep = 5000;

// How many children the chain task opens, one after another, and which.
struct TChainRecord {
    int32_t iSteps = 0;
    int32_t iChild = KChild;
    int32_t iRepeat = 0;  // repeat the first step instead of going on
    int32_t iIdle = 0;    // open nothing: the task stays current alone
    std::vector<int32_t> iResults;  // the step codes ChildResult saw
};

class CChainTask : public CProceduralGadget {
public:
    explicit CChainTask(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) { iClassName = "CChainTask"; }
    const std::type_info& RecordType() const override { return typeid(TChainRecord); }
    void Start(void* aParameters) override {
        BeginRun(aParameters);
        iRecord = static_cast<TChainRecord*>(aParameters);
        ++iStarts;
        if (iRecord && iRecord->iIdle) return;
        if (!iRecord || iRecord->iSteps == 0) {
            Close();
            return;
        }
        Step(KFirstStep);
    }
    void Step(int32_t aCode) override { OpenStep(iRecord->iChild, nullptr, aCode); }
    void ChildResult(int32_t aCode) override {
        iRecord->iResults.push_back(aCode);
        if (iRecord->iRepeat) Step(aCode);
        else if (aCode - KFirstStep + 1 < iRecord->iSteps) Step(aCode + 1);
        else Close();
    }
    TChainRecord* iRecord = nullptr;
    int32_t iStarts = 0;
};

CGadget* NewChainTask(CGameEnvironment& aEnvironment) { return new CChainTask(&aEnvironment); }

class TaskStackTest : public testing::Test {
protected:
    void SetUp() override {
        THarnessOptions options;
        options.iStandIns = {KChild};
        iHarness = std::make_unique<THarness>(options);
        ASSERT_TRUE(iHarness->Started());
        iHarness->Controller().RegisterGadgetClass(KTaskNumber, &NewChainTask, "CChainTask");
    }
    CChainTask& Task() { return iHarness->Screen<CChainTask>(KTaskNumber); }
    std::unique_ptr<THarness> iHarness;
};

TEST_F(TaskStackTest, ATaskThatAsksNothingClosesInsideItsStartExactlyOnce) {
    THarness& h = *iHarness;
    // The chain task with no steps, the request task with no record or no
    // request in its record.
    TParamsTaskHandleRequest noRequest;
    TChainRecord none;
    const struct {
        int32_t iGadget;
        TGadgetRecord iRecord;
    } cases[] = {{KTaskNumber, &none}, {KTaskNumber, nullptr}, {CTask_HandleRequest::KGadgetNumber, nullptr},
                 {CTask_HandleRequest::KGadgetNumber, &noRequest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iGadget);
        h.Open(c.iGadget, c.iRecord, 4242);
        // Before OpenGadget returned, the opener had its result, once.
        EXPECT_EQ(h.Events(), "result 4242");
        EXPECT_EQ(h.Current(), COpener::KNumber);
        EXPECT_TRUE(h.Stack().empty());
        auto& task = h.Screen<CProceduralGadget>(c.iGadget);
        EXPECT_FALSE(task.IsRunning());
        // A second close of the ended run pops nothing.
        task.Close();
        EXPECT_EQ(h.Current(), COpener::KNumber);
        EXPECT_EQ(h.Events(), "result 4242");
    }
    EXPECT_EQ(h.Screen<CProceduralGadget>(KTaskNumber).RunsEnded(), 2);
}

TEST_F(TaskStackTest, SpecialCodesActOnTheOpener) {
    THarness& h = *iHarness;
    const struct {
        int32_t iCode;
        const char* iEvents;
    } cases[] = {
        {KResultCloseToo, "close"},         // the opener goes with the task
        {KResultRelayout, "layout"},        // laid out again, no result
        {KResultReattachKeyboard, "keyboard"},
        {777, "result 777"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iCode);
        if (h.Current() != COpener::KNumber) h.Controller().PushGadget(COpener::KNumber, nullptr, 7, 0);
        TChainRecord record;
        record.iSteps = 2;
        h.Open(KTaskNumber, &record, c.iCode);
        // The first child is open above the task.
        EXPECT_EQ(h.Stack(), (std::vector<int32_t>{KTaskNumber, KChild}));
        EXPECT_EQ(h.LastOpened().iCode, KFirstStep);
        h.Answer();
        // Chained at once: the second child replaces the first above the task.
        EXPECT_EQ(h.Stack(), (std::vector<int32_t>{KTaskNumber, KChild}));
        EXPECT_EQ(h.LastOpened().iCode, KFirstStep + 1);
        EXPECT_EQ(h.Events(), "");
        h.Answer();
        EXPECT_EQ(record.iResults, (std::vector<int32_t>{KFirstStep, KFirstStep + 1}));
        EXPECT_EQ(h.Events(), c.iEvents);
        EXPECT_TRUE(h.Stack().empty());
    }
}

TEST_F(TaskStackTest, KeysAndBackLeaveATaskAlone) {
    THarness& h = *iHarness;
    TChainRecord record;
    record.iIdle = 1;
    h.Open(KTaskNumber, &record, 1);
    ASSERT_EQ(h.Current(), KTaskNumber);
    // (Lock mode 1 is the hardware-button mode, whose Back closes every
    // screen before any screen sees it.)
    for (int32_t lockMode : {0, 2}) {
        for (int32_t key : {int32_t(KKeyBack), int32_t(KKeySelect), int32_t('a')}) {
            SCOPED_TRACE(testing::Message() << "lock mode " << lockMode << " key " << key);
            h.Environment().SetLockMode(lockMode);
            h.TakeFlash();
            h.Environment().KeyQueue().Push(key);
            h.Frames(1);
            EXPECT_EQ(h.Current(), KTaskNumber);
            // Outside lock mode 0 a task refuses keys as a screen that cannot be used.
            EXPECT_EQ(h.TakeFlash().empty(), lockMode == 0);
        }
    }
    h.Environment().SetLockMode(0);
    // Close-all ends it: the task ignores Back and is closed.
    h.Controller().CloseAll();
    EXPECT_FALSE(Task().IsRunning());
}

TEST_F(TaskStackTest, ARefusedScreenEndsItsStepAndTheFlowGoesOn) {
    THarness& h = *iHarness;
    TChainRecord record;
    record.iSteps = 3;
    record.iChild = KMissing;
    testing::internal::CaptureStderr();
    h.Open(KTaskNumber, &record, 55);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(record.iResults, (std::vector<int32_t>{KFirstStep, KFirstStep + 1, KFirstStep + 2}));
    EXPECT_EQ(h.Events(), "result 55");
    EXPECT_NE(log.find("CChainTask: step 5000 could not open gadget 63"), std::string::npos) << log;
    // A flow that keeps asking for the refused screen is given up.
    TChainRecord stuck;
    stuck.iSteps = 1;
    stuck.iChild = KMissing;
    stuck.iRepeat = 1;
    testing::internal::CaptureStderr();
    h.Open(KTaskNumber, &stuck, 56);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.Events(), "result 56");
    EXPECT_EQ(stuck.iResults.size(), 8u);
    EXPECT_FALSE(Task().IsRunning());
}

TEST_F(TaskStackTest, ASecondRunStartsFromStart) {
    THarness& h = *iHarness;
    TChainRecord first;
    first.iSteps = 1;
    h.Open(KTaskNumber, &first, 1);
    h.Answer();
    TChainRecord second;
    second.iSteps = 2;
    h.Open(KTaskNumber, &second, 2);
    // The kept object runs again on the new record.
    EXPECT_EQ(Task().iStarts, 2);
    EXPECT_EQ(Task().iRecord, &second);
    h.Answer();
    h.Answer();
    EXPECT_EQ(second.iResults.size(), 2u);
    EXPECT_EQ(first.iResults.size(), 1u);
    EXPECT_EQ(Task().RunsEnded(), 2);
}

}  // namespace

}  // namespace task_stack_test

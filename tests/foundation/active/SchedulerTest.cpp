#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/active/Active.h"
#include "tests/support/Harness.h"

namespace {

std::vector<std::string> gRuns;

class CProbe : public COSALActive {
public:
    explicit CProbe(const char* aName) : iName(aName) {}
    Tptr Name() const override { return Tptr(iName); }
    void DoCancel() override { ++iCancels; }
    void RunL() override {
        gRuns.push_back(iName);
        if (iOnRun) iOnRun(*this);
    }
    const char* iName;
    int32_t iCancels = 0;
    std::function<void(CProbe&)> iOnRun;
};

// Records each idle wait and passes it on to the (virtual) clock.
class CRecordingIdler : public CWindowsSystemIdler {
public:
    explicit CRecordingIdler(std::vector<int32_t>* aWaits) : iWaits(aWaits) {}
    void Wait(int32_t aMs) override {
        iWaits->push_back(aMs);
        CWindowsSystemIdler::Wait(aMs);
    }
    std::vector<int32_t>* iWaits;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRuns.clear();
        ASSERT_NE(CreateActiveScheduler(), nullptr);
        iScheduler = ActiveScheduler();
        iScheduler->SetSystemIdler(new CRecordingIdler(&iWaits));
    }
    void TearDown() override { DestroyActiveScheduler(); }

    test::ScopedVirtualClock iClock{10000};
    COSALActiveScheduler* iScheduler = nullptr;
    std::vector<int32_t> iWaits;
};

TEST_F(SchedulerTest, SixtyFifthAddIsRefusedWithMessage) {
    std::vector<CProbe*> probes;
    for (int i = 0; i < 64; ++i) {
        probes.push_back(new CProbe("CFiller"));
        ASSERT_EQ(iScheduler->Add(probes.back()), 1);
        EXPECT_EQ(probes.back()->iSlotIndex, i);
    }
    CProbe extra("CGameFrameIdler");
    testing::internal::CaptureStderr();
    EXPECT_EQ(iScheduler->Add(&extra), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Not enough room to add ActiveObject CGameFrameIdler. MAX_ACTIVE_OBJECTS=64\n");
    EXPECT_EQ(extra.iSlotIndex, -1);
    EXPECT_EQ(extra.iScheduler, nullptr);

    // A freed slot is reused, lowest first.
    delete probes[5];
    EXPECT_EQ(iScheduler->Add(&extra), 1);
    EXPECT_EQ(extra.iSlotIndex, 5);
    iScheduler->Remove(&extra);
    for (int i = 0; i < 64; ++i)
        if (i != 5) delete probes[size_t(i)];
}

TEST_F(SchedulerTest, DueTimesDecideThePass) {
    CProbe zero("zero"), negative("negative"), later("later"), exact("exact");
    for (CProbe* p : {&zero, &negative, &later, &exact}) iScheduler->Add(p);
    iScheduler->SetSystemIdler(nullptr);  // time moves only when the test moves it

    zero.After(0);
    negative.After(-5);
    later.After(100);        // due at 10100
    exact.iDueTime = 10000;  // equal to the next pass's clock: not yet due
    iScheduler->RunPass();
    EXPECT_EQ(gRuns, (std::vector<std::string>{"zero", "negative"}));
    EXPECT_FALSE(zero.IsActive());  // a run disarms the object

    gRuns.clear();
    iClock->Advance(1);
    iScheduler->RunPass();
    EXPECT_EQ(gRuns, std::vector<std::string>{"exact"});

    gRuns.clear();
    iClock->Set(10100);  // equal to the due time: still waits
    iScheduler->RunPass();
    EXPECT_TRUE(gRuns.empty());
    iClock->Set(10101);
    iScheduler->RunPass();
    EXPECT_EQ(gRuns, std::vector<std::string>{"later"});
    EXPECT_EQ(later.iRunCount, 1);
}

TEST_F(SchedulerTest, IdlesOnlyWhenNothingAskedForAnotherPass) {
    CProbe spinner("spinner"), busy("busy");
    iScheduler->Add(&spinner);
    iScheduler->Add(&busy);

    iScheduler->RunPass();  // nothing due
    EXPECT_EQ(iWaits, std::vector<int32_t>{50});

    spinner.iOnRun = [](CProbe& p) { p.After(-1); };
    spinner.After(0);
    iScheduler->RunPass();
    iScheduler->RunPass();
    EXPECT_EQ(iWaits.size(), 1u) << "a negative re-arm must not idle";

    spinner.iOnRun = nullptr;  // runs once more, does not re-arm
    iScheduler->RunPass();
    EXPECT_EQ(iWaits.size(), 2u);

    busy.iOnRun = [](CProbe&) { ActiveScheduler()->SetBusy(); };
    busy.After(0);
    iScheduler->RunPass();
    EXPECT_EQ(iWaits.size(), 2u) << "the busy flag must keep the pass from idling";
    iScheduler->RunPass();  // the flag is cleared at the start of every pass
    EXPECT_EQ(iWaits.size(), 3u);

    iScheduler->SystemIdler()->SetDuration(600);
    iScheduler->RunPass();
    EXPECT_EQ(iWaits.back(), 600);
    iScheduler->SystemIdler()->ResetDuration();
    iScheduler->RunPass();
    EXPECT_EQ(iWaits.back(), 50);
}

TEST_F(SchedulerTest, PassesPerSecondAfterATwoSecondWindow) {
    // 30 passes per second: waits of 33, 33 and 34 ms.
    static const int32_t kSteps[] = {33, 33, 34};
    int step = 0;
    class CThirty : public CWindowsSystemIdler {
    public:
        explicit CThirty(int* aStep) : iStep(aStep) {}
        int32_t GetDuration() const override { return kSteps[*iStep % 3]; }
        void Wait(int32_t aMs) override { ++*iStep; CWindowsSystemIdler::Wait(aMs); }
        int* iStep;
    };
    iScheduler->SetSystemIdler(new CThirty(&step));
    iScheduler->RunPass();  // the first pass only starts the window
    for (int i = 0; i < 60; ++i) iScheduler->RunPass();
    EXPECT_EQ(iScheduler->iPassesPerSecond, 0) << "a window of exactly 2000 ms is not yet complete";
    iScheduler->RunPass();  // 2033 ms, 61 passes
    EXPECT_EQ(iScheduler->iPassesPerSecond, 30);
}

TEST_F(SchedulerTest, LeavingRunLSkipsTheRestOfThePassAndReachesTheTrap) {
    CProbe first("first"), failing("failing"), last("last");
    iScheduler->Add(&first);
    iScheduler->Add(&failing);
    iScheduler->Add(&last);
    failing.iOnRun = [](CProbe&) { Leave(-2); };
    for (CProbe* p : {&first, &failing, &last}) p->After(0);

    EXPECT_EQ(Trap([&] { iScheduler->RunPass(); }), -2);
    EXPECT_EQ(gRuns, (std::vector<std::string>{"first", "failing"}));
    EXPECT_FALSE(failing.IsActive()) << "disarmed before it ran, so it stays disarmed";

    gRuns.clear();
    EXPECT_EQ(Trap([&] { iScheduler->RunPass(); }), 0);
    EXPECT_EQ(gRuns, std::vector<std::string>{"last"});
}

TEST_F(SchedulerTest, ChangesDuringAPass) {
    CProbe remover("remover"), removed("removed"), adder("adder");
    auto* added = new CProbe("added");
    iScheduler->Add(&remover);  // slot 0
    iScheduler->Add(&adder);    // slot 1
    iScheduler->Add(&removed);  // slot 2
    remover.iOnRun = [&](CProbe&) { iScheduler->Remove(&removed); };
    adder.iOnRun = [&](CProbe&) {
        iScheduler->Add(added);  // slot 2, freed above: runs in this pass
        added->After(0);
    };
    for (CProbe* p : {&remover, &removed, &adder}) p->After(0);
    iScheduler->RunPass();
    EXPECT_EQ(gRuns, (std::vector<std::string>{"remover", "adder", "added"}));
    EXPECT_EQ(removed.iSlotIndex, -1);
    delete added;  // the destructor removes it from the scheduler
    EXPECT_EQ(iScheduler->iSlots[2], nullptr);
}

TEST_F(SchedulerTest, CancelSuspendAndDestruction) {
    CProbe a("a"), b("b");
    iScheduler->Add(&a);
    iScheduler->Add(&b);
    a.Cancel();  // unarmed: still calls DoCancel
    EXPECT_EQ(a.iCancels, 1);
    EXPECT_FALSE(a.IsActive());

    struct CSuspendProbe : CProbe {
        using CProbe::CProbe;
        void Suspend() override { ++iSuspends; }
        int iSuspends = 0;
    } c("c");
    iScheduler->Add(&c);
    iScheduler->SuspendAll();
    EXPECT_EQ(c.iSuspends, 1);

    b.After(1000);
    DestroyActiveScheduler();  // cancels what is armed and empties every slot
    EXPECT_EQ(b.iCancels, 1);
    EXPECT_EQ(a.iCancels, 1);
    EXPECT_FALSE(b.IsActive());
    EXPECT_EQ(b.iSlotIndex, -1);
    CreateActiveScheduler();
}

TEST(ClockHelpersTest, HasTimeElapsed) {
    test::ScopedVirtualClock clock(5000);
    struct Case { int64_t start, duration; int32_t expected; } cases[] = {
        {4000, 999, 1},   // 5000 > 4999
        {4000, 1000, 0},  // exactly at the end: not yet
        {5000, 0, 0},
        {6000, 10, 1},    // start in the future: the clock went back
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasTimeElapsed(c.start, c.duration), c.expected) << c.start << "+" << c.duration;
}

TEST(ClockHelpersTest, StrNCopyZ) {
    char dst[16];
    std::memset(dst, 'x', sizeof dst);
    EXPECT_EQ(StrNCopyZ(dst, "abc", 0), nullptr);
    EXPECT_EQ(dst[0], 'x');

    EXPECT_EQ(StrNCopyZ(dst, "abcdef", 4), dst);
    EXPECT_STREQ(dst, "abc");

    // Two-byte text of two characters in six bytes, size 6: only the marker
    // and the first character survive.
    StrNCopyZ(dst, ">>A!B!", 6);
    EXPECT_STREQ(dst, ">>A!");
    // An odd size cannot split a character the same way.
    StrNCopyZ(dst, ">>A!B!", 7);
    EXPECT_STREQ(dst, ">>A!B!");
}

} // namespace

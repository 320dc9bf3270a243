// The reflection scheduler's round robin and its 240 ms budget on the
// virtual clock, with objects that take a given time; the owning lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/active/Active.h"
#include "reflection/core/Scheduler.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace scheduler_test {

using namespace reflection;

namespace {

struct TLog {
    std::vector<int> iRuns;
};

class TTimedObject : public IReflectionActiveObject {
public:
    TTimedObject(int aName, int32_t aMs, TLog& aLog, platform::TVirtualClock& aClock, int32_t aAnswer = 1)
        : iName(aName), iMs(aMs), iLog(aLog), iClock(aClock), iAnswer(aAnswer) {}
    int32_t Run() override {
        iLog.iRuns.push_back(iName);
        iClock.Advance(iMs);
        return iAnswer;
    }
    uint16_t ConnectionNumber() const override { return uint16_t(iName); }
    int iName;
    int32_t iMs;
    TLog& iLog;
    platform::TVirtualClock& iClock;
    int32_t iAnswer;
};

std::vector<int> Pass(CReflectionScheduler& aScheduler, TLog& aLog) {
    aLog.iRuns.clear();
    aScheduler.RunL();
    return aLog.iRuns;
}

} // namespace

TEST(ReflectionScheduler, BudgetOnTheVirtualClock) {
    test::ScopedVirtualClock clock;
    TLog log;
    {
        // Three of 100 ms: all three run, the third takes the pass past
        // 240 ms, and the cursor is back at the first anyway.
        CReflectionScheduler scheduler;
        TTimedObject a(1, 100, log, clock.Get()), b(2, 100, log, clock.Get()), c(3, 100, log, clock.Get());
        scheduler.Add(&a);
        scheduler.Add(&b);
        scheduler.Add(&c);
        EXPECT_EQ(Pass(scheduler, log), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(Pass(scheduler, log), (std::vector<int>{1, 2, 3}));
    }
    {
        // Three of 150 ms: two a pass, and the next pass resumes where the
        // budget cut the last one short.
        CReflectionScheduler scheduler;
        TTimedObject a(1, 150, log, clock.Get()), b(2, 150, log, clock.Get()), c(3, 150, log, clock.Get());
        scheduler.Add(&a);
        scheduler.Add(&b);
        scheduler.Add(&c);
        EXPECT_EQ(Pass(scheduler, log), (std::vector<int>{1, 2}));
        EXPECT_EQ(Pass(scheduler, log), (std::vector<int>{3, 1}));
        EXPECT_EQ(Pass(scheduler, log), (std::vector<int>{2, 3}));
    }
    {
        // Quick objects each run once a pass, however many there are.
        CReflectionScheduler scheduler;
        std::vector<TTimedObject> objects;
        objects.reserve(50);
        for (int i = 0; i < 50; ++i) objects.emplace_back(i, 1, log, clock.Get());
        for (TTimedObject& o : objects) scheduler.Add(&o);
        EXPECT_EQ(Pass(scheduler, log).size(), 50u);
        // One that runs long is not cut, but the pass stops after it.
        objects[10].iMs = 500;
        std::vector<int> runs = Pass(scheduler, log);
        EXPECT_EQ(runs.size(), 11u);
        EXPECT_EQ(runs.back(), 10);
        EXPECT_EQ(Pass(scheduler, log).front(), 11);
    }
}

TEST(ReflectionScheduler, ObjectsThatLeave) {
    test::ScopedVirtualClock clock;
    TLog log;
    CReflectionScheduler scheduler;
    TTimedObject only(1, 0, log, clock.Get(), 0);
    scheduler.Add(&only);
    EXPECT_EQ(Pass(scheduler, log), (std::vector<int>{1}));
    EXPECT_EQ(scheduler.Count(), 0);
    EXPECT_TRUE(Pass(scheduler, log).empty());
    EXPECT_TRUE(scheduler.IsActive());  // due again on the next pass

    // An object that answers 0 is not run again; the one that moved into its
    // place waits for the next round.
    TTimedObject a(1, 0, log, clock.Get()), b(2, 0, log, clock.Get(), 0), c(3, 0, log, clock.Get()),
        d(4, 0, log, clock.Get());
    scheduler.Add(&a);
    scheduler.Add(&b);
    scheduler.Add(&c);
    scheduler.Add(&d);
    EXPECT_EQ(Pass(scheduler, log), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(scheduler.Count(), 3);
    EXPECT_EQ(Pass(scheduler, log), (std::vector<int>{1, 3, 4}));

    testing::internal::CaptureStdout();
    TTimedObject stranger(9, 0, log, clock.Get());
    scheduler.Remove(&stranger);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("## REFLECTION ## [pid="), std::string::npos);
    EXPECT_NE(out.find("] Unknown active object!\n"), std::string::npos);
    EXPECT_EQ(scheduler.Count(), 3);
}

// The reflection scheduler is due on every pass of the system scheduler and
// not while it is restricted.
TEST(ReflectionScheduler, DueOnEverySystemPass) {
    test::ScopedVirtualClock clock;
    TLog log;
    COSALActiveScheduler* system = new COSALActiveScheduler;
    CReflectionScheduler* scheduler = new CReflectionScheduler;
    TTimedObject a(1, 0, log, clock.Get());
    scheduler->Add(&a);
    ASSERT_EQ(system->Add(scheduler), 1);
    for (int i = 0; i < 5; ++i) system->RunPass();
    EXPECT_EQ(log.iRuns.size(), 5u);
    EXPECT_FALSE(scheduler->RunsWhenRestricted());
    EXPECT_STREQ(reinterpret_cast<const char*>(scheduler->Name().Ptr()), "Reflection");
    system->Remove(scheduler);
    delete scheduler;
    delete system;
}

namespace {

class TNumbered : public CListener {
public:
    explicit TNumbered(const TReflectionConnectionEntry* aEntry, int* aDeleted)
        : CListener(aEntry, nullptr, nullptr, nullptr), iDeleted(aDeleted) {}
    ~TNumbered() override { ++*iDeleted; }
    int32_t Run() override { return 1; }
    int* iDeleted;
};

} // namespace

TEST(ReflectionScheduler, OwningLists) {
    const TReflectionConnectionEntry first{3000, 1, 1, 2, 1, 3}, second{3001, 1, 1, 2, 1, 3};
    int deleted = 0;
    TNumbered* kept = nullptr;
    testing::internal::CaptureStdout();
    {
        CListenersList list;
        TNumbered* a = new TNumbered(&first, &deleted);
        TNumbered* b = new TNumbered(&second, &deleted);
        EXPECT_EQ(list.Append(a), 0);
        EXPECT_EQ(list.Append(b), 0);
        EXPECT_EQ(list.Append(nullptr), 2);
        EXPECT_EQ(list.Find(3001), b);
        EXPECT_EQ(list.Find(3002), nullptr);
        EXPECT_EQ(list.Delete(5), 1);
        EXPECT_EQ(list.Delete(a), 0);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(list.Delete(a), 1);
        EXPECT_EQ(list.Count(), 1);
        kept = b;
    }
    // b stays the caller's when the list goes.
    EXPECT_EQ(deleted, 1);
    delete kept;
    EXPECT_EQ(deleted, 2);
    CDispatchersList dispatchers;
    EXPECT_EQ(dispatchers.Delete(0), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("You are Appending a NULL"), std::string::npos);
    EXPECT_NE(out.find("CListenersList::Delete(TInt aIndex)  aIndex out of bound"), std::string::npos);
    EXPECT_NE(out.find("CListenersList::Delete  Unable to remove a listener that is not in the list"), std::string::npos);
    EXPECT_NE(out.find("CDispatchersList::Delete(TInt aIndex)  aIndex out of bound"), std::string::npos);
}

}  // namespace scheduler_test

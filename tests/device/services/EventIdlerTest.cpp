/*
 * Drives an event idler through scheduler passes on a virtual clock and counts how often it asks
 * its sources and calls its handlers. A test registers a source with a handler, moves the clock,
 * runs passes and then reads the counters of the two fakes. Some tests also read or fill the
 * idler's entry table directly. Passes can reach the idler because the fixture adds it to the
 * scheduler before each test.
 */
#include "device/services/EventIdler.h"

#include <gtest/gtest.h>

#include "tests/support/Harness.h"

namespace {

class TSource : public MEventSource {
public:
    int32_t HasEvent() override {
        ++iAsked;
        return iPending;
    }
    int32_t iAsked = 0;
    int32_t iPending = 0;
};

class THandler : public MEventHandler {
public:
    void HandleEvent(MEventSource* aSource) override {
        ++iHandled;
        iLast = aSource;
    }
    int32_t iHandled = 0;
    MEventSource* iLast = nullptr;
};

class EventIdlerTest : public testing::Test {
protected:
    void SetUp() override {
        CreateActiveScheduler()->Add(&iIdler);
    }
    // The scheduler was given the address of the iIdler member, so it is destroyed here, before
    // the fixture's members are.
    void TearDown() override { DestroyActiveScheduler(); }

    test::ScopedVirtualClock iClock{5000};
    CEventIdler iIdler;
};

TEST_F(EventIdlerTest, ConstructedDisabledAndNotArmed) {
    EXPECT_EQ(iIdler.iEnabled, 0);
    EXPECT_FALSE(iIdler.IsActive());
    ActiveScheduler()->RunPass();
    EXPECT_EQ(iIdler.iRunCount, 0);
}

TEST_F(EventIdlerTest, PeriodicEntryIsAskedAtMostOncePerPeriod) {
    TSource source;
    THandler handler;
    ASSERT_EQ(iIdler.Register(&source, &handler, 1000), 0);
    for (int32_t step = 0; step < 100; ++step) {  // 2,500 ms in steps of 25
        iClock->Advance(25);
        ActiveScheduler()->RunPass();
    }
    // Asked at 5,025 (last poll 0), then at 6,025 and 7,025.
    EXPECT_EQ(iIdler.iRunCount, 100);  // on every pass while enabled
    EXPECT_EQ(source.iAsked, 3);
    // The last poll is the time of the pass that asked. The clock stands at 7,500 here, so the
    // 1,000 ms added below make it 8,500 and the entry is due again.
    EXPECT_EQ(iIdler.iEntries[0].iLastPoll, 7025);
    EXPECT_EQ(handler.iHandled, 0);
    source.iPending = 1;
    iClock->Advance(1000);
    ActiveScheduler()->RunPass();
    EXPECT_EQ(handler.iHandled, 1);
    EXPECT_EQ(handler.iLast, &source);
}

TEST_F(EventIdlerTest, EveryPassEntriesAndIncompleteEntries) {
    TSource every;
    TSource orphan;
    THandler handler;
    EXPECT_EQ(iIdler.Register(&orphan, nullptr, CEventIdler::KEveryPass), -1);
    iIdler.iEntries[3].iSource = &orphan;  // a source without a handler is not in use
    iIdler.iEntries[3].iPeriod = CEventIdler::KEveryPass;
    ASSERT_EQ(iIdler.Register(&every, &handler, CEventIdler::KEveryPass), 0);
    every.iPending = 1;
    for (int32_t i = 0; i < 5; ++i) ActiveScheduler()->RunPass();
    EXPECT_EQ(every.iAsked, 5);
    EXPECT_EQ(handler.iHandled, 5);
    EXPECT_EQ(orphan.iAsked, 0);
    // Five entries at most.
    TSource more[5];
    int32_t registered = 0;
    // The source named every holds one entry, so four of these five find room and the last gets a
    // negative result.
    for (auto& source : more) registered += iIdler.Register(&source, &handler, 10) >= 0;
    EXPECT_EQ(registered, 4);  // the orphan's entry is not in use, so it is free
}

} // namespace

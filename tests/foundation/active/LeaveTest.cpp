/*
 * Checks how leaving unwinds the cleanup stack, and what object allocation does when memory runs
 * out. Tracked objects write their number to a shared list when destroyed, so the list shows both
 * which items were cleaned up and in what order. The fixture empties that list before each of its
 * tests and afterwards checks that the stack is back at its starting height.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/active/Memory.h"
#include "tests/support/Harness.h"

namespace {

std::vector<int> gDestroyed;

class CTracked : public CBase {
public:
    explicit CTracked(int aId) : iId(aId) {}
    ~CTracked() override { gDestroyed.push_back(iId); }
    int iId;
};

// Because the constructor is user-provided, the language itself zeroes neither member; zeros can
// come only from the allocation in CBase.
class CZeroed : public CBase {
public:
    CZeroed() {}  // leaves iValue alone: the allocation must have zeroed it
    int32_t iValue;
    void* iPointer;
};

class LeaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        gDestroyed.clear();
        iDepthBefore = CleanupStackDepth();
    }
    void TearDown() override { EXPECT_EQ(CleanupStackDepth(), iDepthBefore) << "cleanup stack not back to its height"; }
    int32_t iDepthBefore = 0;
};

TEST_F(LeaveTest, LeaveDestroysItemsSinceTheTrapNewestFirst) {
    int32_t code = Trap([] {
        CleanupPushCBase(new CTracked(1));
        CleanupPushCBase(new CTracked(2));
        CleanupPushCBase(new CTracked(3));
        Leave(-2);
    });
    EXPECT_EQ(code, -2);
    EXPECT_EQ(gDestroyed, (std::vector<int>{3, 2, 1}));
}

TEST_F(LeaveTest, NestedTrapsUnwindOnlyToTheInnermost) {
    int32_t inner = 0;
    int32_t outer = Trap([&] {
        CleanupPushCBase(new CTracked(1));
        inner = Trap([] {
            CleanupPushCBase(new CTracked(2));
            Leave(-7);
        });
        // The inner leave stops at its own trap's marker, so object 1, pushed before it, is still
        // alive here.
        EXPECT_EQ(gDestroyed, std::vector<int>{2});
        CleanupPushCBase(new CTracked(3));
        Leave(-9);
    });
    EXPECT_EQ(inner, -7);
    EXPECT_EQ(outer, -9);
    EXPECT_EQ(gDestroyed, (std::vector<int>{2, 3, 1}));
}

// With nothing pushed between the two, the second Begin adds no item. The frames end in reverse
// order, and the marker goes only with the last one.
TEST_F(LeaveTest, TrapsBegunBackToBackShareOneMarker) {
    TTrapFrame a, b;
    a.Begin();
    const int32_t afterFirst = CleanupStackDepth();
    b.Begin();
    EXPECT_EQ(CleanupStackDepth(), afterFirst);  // shared marker, argument 1
    b.End();
    EXPECT_EQ(CleanupStackDepth(), afterFirst);
    a.End();
    EXPECT_EQ(CleanupStackDepth(), iDepthBefore);
}

TEST_F(LeaveTest, PushesAcrossBlocksAndPopsBack) {
    Trap([] {
        // Taken inside the trap, so its marker is already counted.
        const int32_t base = CleanupStackDepth();
        for (int i = 0; i < 40; ++i) CleanupPushCBase(new CTracked(i));
        EXPECT_EQ(CleanupStackDepth(), base + 40);
        CleanupPopAndDestroy(8);  // the eight in the second block
        EXPECT_EQ(CleanupStackDepth(), base + 32);
        Leave(-1);
    });
    ASSERT_EQ(gDestroyed.size(), 40u);
    // The pop destroys 39 down to 32 and the leave 31 down to 0, so position i holds 39 - i.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(gDestroyed[size_t(i)], 39 - i);
}

TEST_F(LeaveTest, PushThatCannotGrowTheStackDestroysItsObjectAndLeavesNoMemory) {
    int32_t code = Trap([] {
        // Fill the current block (the trap's marker takes one item) so that
        // the next push needs a new block.
        const int32_t inBlock = CleanupStackDepth() % 32;
        // With 1 item in the block, 31 pushes bring it to 32. If the depth is already a multiple
        // of 32, a whole further block is filled.
        for (int i = 0; i < 32 - inBlock; ++i) CleanupPushCBase(new CTracked(100 + i));
        // Allocated before the failure is armed, so that the refused allocation is the stack's new
        // block and not this object.
        auto* victim = new CTracked(1);
        test::ScopedAllocFailure fail(1);
        CleanupPushCBase(victim);
        ADD_FAILURE() << "push returned although no block could be had";
    });
    EXPECT_EQ(code, KErrNoMemory);
    ASSERT_FALSE(gDestroyed.empty());
    EXPECT_EQ(gDestroyed.front(), 1);  // the object pushed into the reserve goes first
}

TEST_F(LeaveTest, ForeignExceptionsBecomeCodesAndStillUnwind) {
    int32_t code = Trap([] {
        CleanupPushCBase(new CTracked(1));
        throw std::bad_alloc();
    });
    EXPECT_EQ(code, KErrNoMemory);
    EXPECT_EQ(gDestroyed, std::vector<int>{1});

    code = Trap([] {
        CleanupPushCBase(new CTracked(2));
        throw std::string("not ours");
    });
    EXPECT_EQ(code, KErrGeneral);
    // The list is not cleared between the two parts, so the 1 is left from the first.
    EXPECT_EQ(gDestroyed, (std::vector<int>{1, 2}));
}

TEST_F(LeaveTest, LeaveHelpers) {
    int32_t value = 0;
    EXPECT_EQ(Trap([&] { value = LeaveIfError(0); }), 0);
    EXPECT_EQ(value, 0);
    // Only negative values leave; a positive one such as 7 is handed back as a result.
    EXPECT_EQ(Trap([&] { value = LeaveIfError(7); }), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(Trap([] { LeaveIfError(-20); }), -20);
    EXPECT_EQ(Trap([] { LeaveIfNull(static_cast<int*>(nullptr)); }), KErrNoMemory);
    EXPECT_EQ(Trap([] { LeaveNoMemory(); }), KErrNoMemory);
}

TEST_F(LeaveTest, PopAndDestroyOfNullObjectOnlyRemovesTheItem) {
    EXPECT_EQ(Trap([] {
                  const int32_t depth = CleanupStackDepth();
                  // A null pointer still takes up an item, so it needs its pop like any other.
                  CleanupPushCBase(nullptr);
                  CleanupPopAndDestroy();
                  EXPECT_EQ(CleanupStackDepth(), depth);
              }),
              0);
    EXPECT_TRUE(gDestroyed.empty());
}

TEST_F(LeaveTest, PopKeepsTheObjectAlive) {
    auto* kept = new CTracked(5);
    EXPECT_EQ(Trap([&] {
                  CleanupPushCBase(kept);
                  CleanupPop();
                  Leave(-3);
              }),
              -3);
    // Popping gives ownership back to the test. This check has to come before the delete, which
    // adds 5 to the list.
    EXPECT_TRUE(gDestroyed.empty());
    delete kept;
}

TEST_F(LeaveTest, LeaveWithoutATrapRunsEveryItemBeforeThrowing) {
    try {
        CleanupPushCBase(new CTracked(1));
        // A plain memory block between the two objects: it leaves no trace in the list, but
        // unwinding must get past it to reach object 1.
        CleanupPush(SysAlloc(16));
        CleanupPushCBase(new CTracked(2));
        Leave(-5);
    } catch (int32_t code) {
        // With no trap to turn it into a return value, the code arrives as a thrown int32_t.
        EXPECT_EQ(code, -5);
    }
    EXPECT_EQ(gDestroyed, (std::vector<int>{2, 1}));
}

TEST(CBaseTest, AllocationIsZeroFilledAndNullWhenMemoryRunsOut) {
    auto* object = new CZeroed;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->iValue, 0);
    EXPECT_EQ(object->iPointer, nullptr);
    delete object;

    {
        // The inner block limits the failure to this one check.
        test::ScopedAllocFailure fail(1);
        // A failed new gives null here and does not throw; NewL below turns the same failure into
        // a leave.
        EXPECT_EQ(new CZeroed, nullptr);
    }
    EXPECT_EQ(Trap([] {
                  test::ScopedAllocFailure fail(1);
                  NewL<CZeroed>();
              }),
              KErrNoMemory);
}

} // namespace

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/StringPool.h"
#include "tests/support/Harness.h"

namespace {

TEST(StringPool, IdentifiersAndReuse) {
    CStringPool* pool = new CStringPool(0);
    EXPECT_EQ(pool->AddZ("Hello", 1), 14815);
    EXPECT_EQ(pool->AddZ("hELLO", 1), 14815);  // equal ignoring ASCII case
    EXPECT_EQ(pool->AddZ("Hello", 0), 14816);
    EXPECT_EQ(pool->Find("HELLO", 5), 14815);
    EXPECT_EQ(pool->Find("Hell", 4), -1);
    EXPECT_EQ(pool->Add("Hello world", 5, 1), 14815);  // only the given length counts
    EXPECT_STREQ(pool->At(14816), "Hello");
    EXPECT_EQ(pool->At(14817), nullptr);
    EXPECT_EQ(pool->At(14814), nullptr);
    pool->Clear();
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->AddZ("x", 1), 14815);  // the base stays
    delete pool;

    CStringPool own(100);
    EXPECT_EQ(own.AddZ("", 0), 100);
    EXPECT_STREQ(own.At(100), "");
}

TEST(StringPool, GrowthKeepsEveryString) {
    CStringPool* pool = new CStringPool(0);
    std::string big(200, 'b');  // more than twice the first block at once
    for (int i = 0; i < 40; ++i) {
        std::string s = i == 7 ? big : "s" + std::to_string(i);
        ASSERT_EQ(pool->AddZ(s.c_str(), 0), 14815 + i);
    }
    for (int i = 0; i < 40; ++i) {
        std::string s = i == 7 ? big : "s" + std::to_string(i);
        EXPECT_STREQ(pool->At(14815 + i), s.c_str());
    }
    EXPECT_EQ(pool->Find(big.c_str(), int32_t(big.size())), 14822);
    delete pool;
}

TEST(StringPool, OutOfMemoryLeavesThePoolUnchanged) {
    CStringPool pool(0);
    ASSERT_EQ(pool.AddZ("first", 0), 14815);
    int32_t runs = test::ForEachAllocationFailure([&] {
        std::string s(100, 'x');
        int32_t id = pool.AddZ(s.c_str(), 0);
        if (id == -4) {
            EXPECT_EQ(pool.Count(), 1);
            EXPECT_STREQ(pool.At(14815), "first");
            return true;
        }
        EXPECT_EQ(id, 14816);
        return false;
    });
    EXPECT_GT(runs, 1);
}

} // namespace

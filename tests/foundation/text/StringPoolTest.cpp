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

// Many texts: each is found by its own id in any letter case, the first of
// equal texts keeps the id, and a text with a NUL inside is none of them.
TEST(StringPool, ManyTextsAreFoundAndTheFirstOfEqualOnesWins) {
    CStringPool pool(0);
    const int32_t n = 20000;
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(pool.AddZ(("Text " + std::to_string(i)).c_str(), 1), 14815 + i);
    for (int32_t i = 0; i < n; i += 7) {
        const std::string upper = "TEXT " + std::to_string(i);
        EXPECT_EQ(pool.Find(upper.c_str(), int32_t(upper.size())), 14815 + i) << i;
    }
    EXPECT_EQ(pool.AddZ("text 5", 0), 14815 + n);  // appended all the same
    EXPECT_EQ(pool.Find("TeXt 5", 6), 14820);      // the first stays the one found
    EXPECT_EQ(pool.AddZ("text 5", 1), 14820);
    EXPECT_EQ(pool.Find("Text 12", 4), -1);  // only the given length counts, and "Text" was never added
    EXPECT_EQ(pool.Find(std::string("Text 1\0x", 8).c_str(), 8), -1);
    EXPECT_EQ(pool.Find("", 0), -1);
    EXPECT_EQ(pool.AddZ("", 1), 14815 + n + 1);
    EXPECT_EQ(pool.Find("", 0), 14815 + n + 1);
    pool.Clear();
    EXPECT_EQ(pool.Find("Text 1", 6), -1);
    EXPECT_EQ(pool.AddZ("Text 1", 1), 14815);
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
    // The same when the index must grow to take the string.
    CStringPool full(0);
    for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(full.AddZ(("s" + std::to_string(i)).c_str(), 0), 14815 + i);
    runs = test::ForEachAllocationFailure([&] {
        const int32_t id = full.AddZ("ninth", 1);
        if (id == -4) {
            EXPECT_EQ(full.Count(), 8);
            EXPECT_EQ(full.Find("s3", 2), 14818);
            EXPECT_EQ(full.Find("ninth", 5), -1);
            return true;
        }
        EXPECT_EQ(id, 14823);
        EXPECT_EQ(full.Find("NINTH", 5), 14823);
        return false;
    });
    EXPECT_GT(runs, 1);
}

} // namespace

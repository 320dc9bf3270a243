#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/active/Memory.h"
#include "foundation/text/HeapStringBuffer.h"
#include "tests/support/Harness.h"

TEST(BufferString, StartsWithItsOwnSizeAndGrowsExactly) {
    CBufferString<32> s;
    EXPECT_EQ(s.Capacity(), 32);
    EXPECT_STREQ(s.Buffer(), "");
    s.Set("short");
    EXPECT_EQ(s.Capacity(), 32);
    EXPECT_STREQ(s.Buffer(), "short");
    const std::string forty(40, 'q');
    s.Set(forty.c_str());
    EXPECT_EQ(s.Capacity(), 42);
    EXPECT_EQ(s.Buffer(), forty);
    EXPECT_EQ(s.Length(), 40);
    s.Set("abcdef", 3);
    EXPECT_STREQ(s.Buffer(), "abc");
    EXPECT_EQ(s.Capacity(), 42) << "a smaller text reuses the buffer";
    s.Reset();
    EXPECT_STREQ(s.Buffer(), "");
    s.Set(nullptr);
    EXPECT_EQ(s.Length(), 0);
}

TEST(BufferString, SetWithASizeAndACount) {
    CBufferString<8> s;
    // Size below the capacity: the existing buffer, the first n characters.
    s.Set("abcdef", 4, 6);
    EXPECT_STREQ(s.Buffer(), "abcd");
    EXPECT_EQ(s.Capacity(), 8);
    s.Set("ab", 10, 3);  // a text shorter than n is copied whole
    EXPECT_STREQ(s.Buffer(), "ab");
    // Size at the capacity or above: a buffer of size + 1, n < 1 meaning all.
    s.Set("abcdefghij", 0, 20);
    EXPECT_EQ(s.Capacity(), 21);
    EXPECT_STREQ(s.Buffer(), "abcdefghij");
    s.Set("xyz", 2, -1);
    EXPECT_STREQ(s.Buffer(), "xy");
    // A count beyond the buffer is cut at the buffer, never written past it.
    CBufferString<4> small;
    small.Set("abcdefgh", 8, 2);
    EXPECT_EQ(small.Capacity(), 4);
    EXPECT_STREQ(small.Buffer(), "abc");
}

TEST(BufferString, ReserveAdoptFreeAndSelfCopy) {
    CBufferString<16> s;
    s.Set("hello");
    EXPECT_EQ(s.Reserve(10), s.Buffer());
    EXPECT_STREQ(s.Buffer(), "") << "reserving always empties";
    EXPECT_EQ(s.Capacity(), 16);
    s.Reserve(64);
    EXPECT_EQ(s.Capacity(), 64);

    char* block = static_cast<char*>(SysAlloc(5));
    std::memcpy(block, "mine", 5);
    s.Adopt(block, 5);
    EXPECT_EQ(s.Buffer(), block);
    EXPECT_EQ(s.Length(), 4);

    // A text taken from the string's own buffer survives the new buffer.
    s.Set(s.Buffer() + 1, 0, 40);
    EXPECT_STREQ(s.Buffer(), "ine");
    EXPECT_EQ(s.Capacity(), 41);

    s.Free();
    EXPECT_EQ(s.Buffer(), nullptr);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Length(), 0);
    s.Set("back");
    EXPECT_STREQ(s.Buffer(), "back");
}

TEST(BufferString, OutOfMemoryGivesANullBuffer) {
    {
        test::ScopedAllocFailure fail(1);
        CBufferString<8> s;
        EXPECT_EQ(s.Buffer(), nullptr);
        EXPECT_EQ(s.Length(), 0);
    }
    CBufferString<8> s;
    test::ScopedAllocFailure fail(1, true);
    EXPECT_EQ(s.Reserve(100), nullptr);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Set("abc"), nullptr);  // the buffer is gone; the next set fails too
}

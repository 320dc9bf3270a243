#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/text/Blob.h"
#include "foundation/text/HeapString.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace heap_string_blob_test {

namespace {
std::string Bytes(const CBlob& aBlob) { return std::string(aBlob.Ptr(0), size_t(aBlob.Length())); }
} // namespace

TEST(Blob, GrowsExactlyAndKeepsBinaryBytes) {
    CBlob blob;
    EXPECT_EQ(blob.Length(), 0);
    EXPECT_STREQ(blob.Ptr(0), "") << "no buffer reads as the empty text";
    blob.Append("ab\0c", 4);
    EXPECT_EQ(blob.Allocated(), 4);
    blob.Append("xyz", 3);
    EXPECT_EQ(blob.Allocated(), 7);
    EXPECT_EQ(Bytes(blob), std::string("ab\0cxyz", 7));
    EXPECT_EQ(blob.At(2), 0);
    blob.SetAt(2, 0xFF);
    EXPECT_EQ(blob.At(2), 0xFF);
    blob.Delete(1, 2);
    EXPECT_EQ(Bytes(blob), "acxyz");
    blob.Delete(1, 0);
    EXPECT_EQ(Bytes(blob), "acxyz");
    EXPECT_EQ(blob.Truncate(9), 9);
    EXPECT_EQ(blob.Length(), 5) << "truncating only shortens";
    blob.Truncate(2);
    EXPECT_EQ(Bytes(blob), "ac");
    // Appending from itself survives the buffer moving.
    blob.AppendFrom(blob);
    EXPECT_EQ(Bytes(blob), "acac");
    CBlob other;
    other.Append("12345", 5);
    blob.AppendFrom(other, 2);
    EXPECT_EQ(Bytes(blob), "acac12");
    blob.AppendFrom(other, 99);  // no more than the other holds
    EXPECT_EQ(Bytes(blob), "acac1212345");
}

TEST(Blob, AFixedCapacityNeverGrows) {
    CBlob blob(8);
    EXPECT_EQ(blob.Reserve(9), 0);
    EXPECT_EQ(blob.Allocated(), 0);
    blob.Append("12345", 5);
    EXPECT_EQ(blob.Allocated(), 8);
    blob.Append("6789", 4);  // 9 bytes: refused
    EXPECT_EQ(Bytes(blob), "12345");
    blob.Append("678", 3);
    EXPECT_EQ(Bytes(blob), "12345678");
    blob.SetText("abcdefgh");  // needs 9 bytes with the NUL: refused
    EXPECT_EQ(Bytes(blob), "12345678");
    blob.SetText("abcdefg");
    EXPECT_STREQ(blob.Ptr(0), "abcdefg");
}

TEST(Blob, OutOfMemoryKeepsTheOldContents) {
    CBlob blob;
    blob.SetText("keep");
    {
        test::ScopedAllocFailure fail(1, true);
        blob.Append("more", 4);
        EXPECT_EQ(blob.Reserve(100), 0);
    }
    EXPECT_EQ(Bytes(blob), "keep");
    EXPECT_EQ(blob.Allocated(), 5);
    {
        test::ScopedAllocFailure fail(1);
        blob.SetText("a much longer text");
    }
    EXPECT_STREQ(blob.Ptr(0), "keep");
}

TEST(Blob, FormatIntoRetriesWithTheReportedSize) {
    CBlob out;
    FormatInto(out, "%s-%05d", "id", 42);
    EXPECT_STREQ(out.Ptr(0), "id-00042");
    EXPECT_EQ(out.Length(), 8);

    // 1,000 bytes: a first try at 300 bytes, then one more at 1,001.
    const std::string text(1000, 'x');
    CBlob big;
    big.Reserve(1001);
    const int64_t before = AllocationCount();
    FormatInto(big, "%s", text.c_str());
    EXPECT_EQ(AllocationCount() - before, 2);
    EXPECT_EQ(Bytes(big), text);

    // Out of memory on the retry: out is not touched.
    CBlob kept;
    kept.SetText("old");
    {
        test::ScopedAllocFailure fail(2);
        FormatInto(kept, "%s", text.c_str());
    }
    EXPECT_STREQ(kept.Ptr(0), "old");
}

}  // namespace heap_string_blob_test

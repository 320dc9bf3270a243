#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/text/HeapString.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace heap_string_test {

namespace {
std::string Text(const CString& aString) { return std::string(aString.Ptr(0), size_t(aString.Length())); }
// The terminator is always there behind the text once a buffer exists.
void ExpectText(const CString& aString, const char* aExpected) {
    EXPECT_EQ(Text(aString), aExpected);
    EXPECT_EQ(aString.Ptr(0)[aString.Length()], 0);
}
} // namespace

TEST(CString, EditingKeepsTheTerminator) {
    CString s;
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.Ptr(0), "");
    s.AppendText("hello");
    s.AppendChar(' ');
    s.AppendString(CString("world"));
    ExpectText(s, "hello world");
    s.InsertChar(0, '>');
    s.InsertChar(s.Length(), '<');
    ExpectText(s, ">hello world<");
    s.InsertChar(99, '!');
    ExpectText(s, ">hello world<");
    s.InsertText(6, ",");
    s.InsertString(1, CString("[x]"));
    ExpectText(s, ">[x]hello, world<");
    s.Delete(0, 4);
    ExpectText(s, "hello, world<");
    s.Truncate(5);
    ExpectText(s, "hello");
    s.SetAt(1, 'a');
    ExpectText(s, "hallo");
    s.SetAt(3, 0);
    ExpectText(s, "hal");
    s.Append("lo\0xx", 5);
    EXPECT_EQ(s.Length(), 8);
    // Appending and inserting from the string itself.
    CString t("ab");
    t.AppendText(t.Ptr(0));
    t.InsertText(1, t.Ptr(2));
    ExpectText(t, "aabbab");
    // An empty string without a buffer takes inserts too.
    CString u;
    u.InsertChar(0, 'z');
    ExpectText(u, "z");
}

TEST(CString, AppendCharGrowsTwoBytesAtATime) {
    CString s;
    s.AppendChar('a');
    EXPECT_EQ(s.Allocated(), 2);
    s.AppendChar('b');
    EXPECT_EQ(s.Allocated(), 4);
    ExpectText(s, "ab");
}

TEST(CString, TrimAndCase) {
    struct { const char* in; char value; const char* out; } trims[] = {
        {"  ab  ", ' ', "ab"}, {"    ", ' ', "    "}, {"", ' ', ""}, {"xxaxbxx", 'x', "axb"}, {"ab", ' ', "ab"},
    };
    for (const auto& c : trims) {
        CString s(c.in);
        s.Trim(uint8_t(c.value));
        ExpectText(s, c.out);
    }
    CString none;
    none.Trim(' ');
    EXPECT_EQ(none.Length(), 0);

    struct { const char* in; int32_t pos, count; const char* out; } caps[] = {
        {"hello wORLD", 0, -1, "Hello World"}, {"HELLO", 0, -1, "Hello"}, {"  x1y z-w", 0, -1, "  X1Y Z-W"},
        {"abc def", 4, -1, "abc Def"}, {"abc def", 0, 2, "Abc def"}, {"\xE9t\xE9", 0, -1, "\xE9T\xE9"},
    };
    for (const auto& c : caps) {
        CString s(c.in);
        s.Capitalize(c.pos, c.count);
        ExpectText(s, c.out);
    }
    CString s("MiXeD \xC9 case");
    s.ToUpper(0, 5);
    ExpectText(s, "MIXED \xC9 case");
    s.ToLower(2);
    ExpectText(s, "MIxed \xC9 case");  // only A to Z change
}

TEST(CString, ReplaceGrowsShrinksAndCounts) {
    struct { const char* text; const char* find; const char* with; int32_t from; int32_t count; const char* out; } cases[] = {
        {"aXa", "a", "bb", 0, 2, "bbXbb"},
        {"abab", "ab", "", 0, 2, ""},
        {"abcabc", "bc", "X", 0, 2, "aXaX"},
        {"abcabc", "bc", "YZ", 2, 1, "abcaYZ"},
        {"aaa", "a", "aa", 0, 3, "aaaaaa"},   // the search goes on behind the replacement
        {"abc", "", "x", 0, 0, "abc"},
        {"abc", "zz", "x", 0, 0, "abc"},
    };
    for (const auto& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Replace(c.find, c.with, c.from), c.count) << c.text;
        ExpectText(s, c.out);
    }
    CString s("one two one");
    EXPECT_EQ(s.ReplaceString(CString("one"), CString("three")), 2);
    ExpectText(s, "three two three");
}

TEST(CString, Searching) {
    CString s("abcabc  ");
    EXPECT_EQ(s.FindChar('c', 0), 2);
    EXPECT_EQ(s.FindChar('c', 3), 5);
    EXPECT_EQ(s.FindChar('z', 0), -1);
    EXPECT_EQ(s.Find("ca", 0), 2);
    EXPECT_EQ(s.Find("abc", 1), 3);
    EXPECT_EQ(s.Find("abcd", 0), -1);
    EXPECT_EQ(s.FindString(CString("bc"), 2), 4);
    EXPECT_EQ(s.FindLastChar('a'), 3);
    EXPECT_EQ(s.FindLastChar('a', 2), 0);
    EXPECT_EQ(s.FindFirstNot('a', 0), 1);
    EXPECT_EQ(s.FindLastNot(' '), 5);
    EXPECT_EQ(CString("   ").FindFirstNot(' ', 0), -1);
    EXPECT_EQ(CString("   ").FindLastNot(' '), -1);
    CString none;
    EXPECT_EQ(none.FindChar('a', 0), -1);
    EXPECT_EQ(none.FindLastChar('a'), -1);
    EXPECT_EQ(none.Find("a", 0), -1);
}

TEST(CString, ComparisonsUseUnsignedBytes) {
    const CString a("abc"), b("abd"), high("\xE9");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a);
    EXPECT_TRUE(a >= "abc");
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(high > "z") << "0xE9 sorts after the ASCII letters";
    EXPECT_TRUE(CString() == "");
    EXPECT_TRUE(CString() < a);
}

TEST(CString, ToIntParsesSignsHexAndStopsAtTheFirstNonDigit) {
    struct { const char* text; int32_t ok; int32_t value; } cases[] = {
        {" -0x1F", 1, -31}, {"+7", 1, 7}, {"12abc", 1, 12}, {"\t\r\n 42", 1, 42}, {"0", 1, 0},
        {"0XfF", 1, 255}, {"2147483647", 1, 2147483647}, {"0x7FFFFFFF", 1, 2147483647},
        {"abc", 0, 0}, {"-", 0, 0}, {"0x", 0, 0}, {"-0x", 0, 0}, {"", 0, 0}, {"+-1", 0, 0}, {" x1", 0, 0},
        {"0xg", 0, 0}, {"2147483648", 0, 0}, {"0xFFFFFFFF", 0, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 99;
        EXPECT_EQ(CString(c.text).ToInt(&value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(CString(c.text).ToInt(), c.value) << c.text;
    }
    EXPECT_EQ(CString().ToInt(), 0);
}

TEST(CString, FormatAppendsAndMidCopies) {
    CString s("n=");
    s.Format("%d/%s", 5, "x");
    ExpectText(s, "n=5/x");
    {
        test::ScopedAllocFailure fail(1, true);
        s.Format("%d", 7);
    }
    ExpectText(s, "n=5/x");

    std::unique_ptr<CString> mid(s.Mid(2));
    ASSERT_TRUE(mid);
    ExpectText(*mid, "5/x");
    mid.reset(s.Mid(1, 2));
    ExpectText(*mid, "=5");
    mid.reset(s.Mid(4, 50));
    ExpectText(*mid, "x");
    {
        test::ScopedAllocFailure fail(1);
        EXPECT_EQ(s.Mid(0), nullptr);
    }
    CString copy(s, 3);
    ExpectText(copy, "n=5");
    copy = s;
    ExpectText(copy, "n=5/x");
}

TEST(CString, OutOfMemoryLeavesTheTextAlone) {
    CString s("abc");
    test::ScopedAllocFailure fail(1, true);
    s.AppendText("def");
    s.AppendChar('g');
    s.InsertText(1, "xyz");
    s.InsertChar(0, 'q');
    EXPECT_EQ(s.Replace("b", "long"), 0);
    ExpectText(s, "abc");
    EXPECT_EQ(s.Replace("b", "B"), 1) << "same length needs no memory";
    ExpectText(s, "aBc");
}

TEST(UnsignedToText, AnyBase) {
    char out[33];
    EXPECT_STREQ(UnsignedToText(0, out, 10), "0");
    EXPECT_STREQ(UnsignedToText(255, out, 16), "FF");
    EXPECT_STREQ(UnsignedToText(4294967295u, out, 10), "4294967295");
    EXPECT_STREQ(UnsignedToText(4294967295u, out, 2), "11111111111111111111111111111111");
    EXPECT_STREQ(UnsignedToText(35, out, 36), "Z");
}

}  // namespace heap_string_test

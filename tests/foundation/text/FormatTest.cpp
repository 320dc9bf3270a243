// The formatter: conversions, flags and width, two-byte text, the limit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <memory>
#include <string>

#include "foundation/text/Tdes.h"
#include "tests/foundation/text/TextTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace format_test {

using texttest::Bytes;
using texttest::Wide;

namespace {

// Formats into a heap block of exactly aCapacity bytes.
std::string Fmt(int32_t aCapacity, const char* aFormat, ...) {
    std::unique_ptr<char[]> buffer(new char[size_t(aCapacity > 0 ? aCapacity : 1)]);
    buffer[0] = '#';
    va_list args;
    va_start(args, aFormat);
    const int32_t length = FormatToBuffer(buffer.get(), aCapacity, aFormat, args);
    va_end(args);
    if (aCapacity == 0) {
        EXPECT_EQ(buffer[0], '#');  // nothing written at all
        EXPECT_EQ(length, 0);
        return std::string();
    }
    EXPECT_LT(length, aCapacity);
    EXPECT_EQ(buffer[length], 0);
    return std::string(buffer.get(), size_t(length));
}

std::string Fmt64(const char* aFormat, int aArg) { return Fmt(64, aFormat, aArg); }

} // namespace

TEST(TextFormat, Conversions) {
    struct Case {
        const char* format;
        int arg;
        const char* expected;
    };
    const Case cases[] = {
        {"%d", -5, "-5"},         {"%u", 7, "7"},           {"%+d", 3, "+3"},
        {"%+d", -3, "-3"},        {"%+d", 0, "+0"},         {"%05d", -42, "-00042"},
        {"%3d", 7, "  7"},        {"%4d", -5, "-   5"},    {"%x", 255, "FF"},
        {"%04X", 10, "000A"},     {"%x", -1, "FFFFFFFF"},   {"%lu", 7, "7"},
        {"%hd", -9, "-9"},        {"%u", -1, "4294967295"}, {"%d", INT_MIN, "-2147483648"},
        {"%d", 0, "0"},           {"%.2f", 1, ".2f"},       {"%%", 0, "%"},
        {"%012d", 5, "2d"},       {"%123d", 5, "3d"},       {"%25d", 1, "                        1"},
        {"%2d", 123, "123"},      {"%+05d", 42, "+00042"},  {"%0+5d", 42, "5d"},
        {"%0d|", 7, "|"},         {"%-5d", 3, "-5d"},       {"%q", 1, "q"},
        {"%c", 'A', "A"},         {"%5c", 'A', "A"},        {"%c", 0x141, "A"},
        {"abc%", 0, "abc"},       {"%+5", 1, ""},           {"a%lld", 12, "a12"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt64(c.format, c.arg), c.expected) << c.format;

    EXPECT_EQ(Fmt(64, "%d/%u", -5, 7), "-5/7");
    EXPECT_EQ(Fmt(64, "%.2f %d", 9), ".2f 9");  // the "f" used no argument
    EXPECT_EQ(Fmt(64, "[%s] [%5s]", "abc", "ab"), "[abc] [ab]");
    EXPECT_EQ(Fmt(64, "%s|", static_cast<const char*>(nullptr)), "|");
}

TEST(TextFormat, TwoByteText) {
    const std::string arg = Wide({0x410, 'x'});
    EXPECT_EQ(Fmt(64, "Name: %s", arg.c_str()), Wide({'N', 'a', 'm', 'e', ':', ' ', 0x410, 'x'}));
    EXPECT_EQ(Fmt(64, "%s%s%c", arg.c_str(), "ab", 'c'), Wide({0x410, 'x', 'a', 'b', 'c'}));
    EXPECT_EQ(Fmt(64, ">>%!d! !", 42), ">>4!2! !");
    EXPECT_EQ(Fmt(64, ">>%!0!3!d!", 7), ">>0!0!7!");
    EXPECT_EQ(Fmt(64, ">>%!s!", "ab"), ">>a!b!");
    EXPECT_EQ(Fmt(64, (">>%!s!" + arg.substr(2)).c_str(), arg.c_str()), Wide({0x410, 'x', 0x410, 'x'}));
    // a pair with a zero high byte: the rest is read as single bytes
    EXPECT_EQ(Fmt(64, ">>A!x"), ">>A!x!");
    // a two-byte string ends at the first pair holding a zero byte
    EXPECT_EQ(Fmt(64, "%s", ">>x!y"), ">>x!");
}

TEST(TextFormat, OutputLimit) {
    struct Case {
        int32_t capacity;
        const char* format;
        const char* arg;
        std::string expected;
    };
    const std::string wideX = Wide({'x'});
    const std::string wideAbcdef = Wide({'A', 'B', 'C', 'D', 'E', 'F'});
    const Case cases[] = {
        {8, "%s", "abcdefghijklmnopqrst", "abcdefg"},
        {8, wideAbcdef.c_str(), "", ">>A!B!"},
        {9, wideAbcdef.c_str(), "", ">>A!B!C!"},
        {7, wideAbcdef.c_str(), "", ">>A!B!"},
        {1, "abc%s", "x", ""},
        {0, "abc", "", ""},
        {2, "%s", "ab", "a"},
        {8, "abcdef%s", wideX.c_str(), ">>a!b!"},  // widened within the limit
        {9, "abcdef%s", wideX.c_str(), ">>a!b!c!"},
        {3, "%s", wideX.c_str(), ">>"},
        {2, "%s", wideX.c_str(), ""},              // not even the marker fits
        {2, "a%s", wideX.c_str(), "a"},
        {4, "%s", wideX.c_str(), ">>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.format);
        EXPECT_EQ(Fmt(c.capacity, c.format, c.arg), c.expected);
    }
    EXPECT_EQ(Fmt(5, "%s%s", wideX.c_str(), "yz"), ">>x!");
    EXPECT_EQ(Fmt(6, "%s%s", wideX.c_str(), "yz"), ">>x!");  // odd limit: no half character
    EXPECT_EQ(Fmt(7, "%s%s", wideX.c_str(), "yz"), ">>x!y!");
}

TEST(TextFormat, IntoADescriptor) {
    Tbuf<8> t;
    t.Format("%d-%s", 12345, "abcdefgh");
    EXPECT_EQ(Bytes(t), "12345-a");
    EXPECT_EQ(t.Ptr()[7], 0);
    t.Format("%s", Wide({0x410}).c_str());
    EXPECT_EQ(Bytes(t), Wide({0x410}));
    EXPECT_TRUE(t.IsWide());
    EXPECT_FALSE(t.IsUnicode());  // flags are left as they were

    Tptr none;
    none.Format("abc");
    EXPECT_EQ(none.ByteLength(), 0);
}

}  // namespace format_test

// UTF-8, UTF-16, code arrays and escaped text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "tests/foundation/text/TextTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace utf_test {

using texttest::Bytes;
using texttest::TExact;
using texttest::Wide;

namespace {

const uint16_t KCyr = EncodeWideChar(0x410);

// The pointer is valid as long as the string lives. Calls below that pass a literal create a
// temporary string, which lasts until the end of the full expression, so the result must not be
// stored there.
const uint8_t* U8(const std::string& aBytes) { return reinterpret_cast<const uint8_t*>(aBytes.data()); }
Tptr Text(const std::string& aBytes) { return Tptr(aBytes.data(), int32_t(aBytes.size())); }

} // namespace

TEST(TextUtf8, SingleCharacters) {
    struct Case {
        std::string bytes;
        int32_t length;  // DecodeUtf8Char's result
        uint32_t code;
    };
    // There are three outcomes: the sequence length, 0 for input that is not taken, and 1 when a
    // lead byte has no proper continuation and stands for itself. A complete four-byte sequence
    // gives 0, while the same one cut to three bytes gives 1 and 0xF0.
    const Case cases[] = {
        {"A", 1, 'A'},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x9F\x98\x80", 0, 0},  // four bytes: not taken
        {"\x80", 0, 0},
        {"\xBF", 0, 0},
        {"\xC1\xBF", 0, 0},          // never a lead byte
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xFF", 0, 0},
        {"\xC3" "A", 1, 0xC3},       // a lone lead byte is its Latin-1 character
        {"\xE0\x80\x80", 1, 0xE0},   // overlong
        {"\xED\xA0\x80", 1, 0xED},   // surrogate
        {"\xE2\x82", 1, 0xE2},       // truncated
        {"\xF0\x9F\x98", 1, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        uint32_t code = 0;
        EXPECT_EQ(DecodeUtf8Char(code, U8(c.bytes), int32_t(c.bytes.size())), c.length);
        // With a result of 0 nothing is expected of code, so it is not compared.
        if (c.length) {
            EXPECT_EQ(code, c.code);
        }
    }
    uint32_t code = 0;
    EXPECT_EQ(DecodeUtf8Char(code, U8("\xC3\xA9"), 1), 1);  // the limit cuts the sequence
    EXPECT_EQ(code, 0xC3u);
    EXPECT_EQ(DecodeUtf8Char(code, U8("A"), 0), 0);

    // The pairs straddle the limits: F0 90 starts U+10000 and F0 8F is overlong; F4 8F ends at
    // U+10FFFF and F4 90 lies past it. A lone C2 passes with length 1, since there is no
    // continuation byte to check, but C2 C0 fails.
    const std::pair<std::string, int32_t> valid[] = {
        {"\xF0\x90\x80\x80", 1}, {"\xF0\x8F\xBF\xBF", 0}, {"\xF4\x8F\xBF\xBF", 1}, {"\xF4\x90\x80\x80", 0},
        {"\xE0\xA0\x80", 1},     {"\xED\x9F\xBF", 1},     {"\xC2\x80", 1},          {"\xC2", 1},
        {"\xC2\xC0", 0},         {"\x80", 0},             {"\xE1\x80\x41", 0},
    };
    for (const auto& [bytes, expected] : valid)
        EXPECT_EQ(IsValidUtf8Sequence(U8(bytes), int32_t(bytes.size())), expected) << testing::PrintToString(bytes);
    // No UTF-8 sequence has five bytes, so the length alone rules this out.
    EXPECT_EQ(IsValidUtf8Sequence(U8("AAAAA"), 5), 0);

    const std::pair<uint32_t, std::string> encoded[] = {
        {0x41, "A"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"}, {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const auto& [cp, bytes] : encoded) {
        uint8_t out[4];
        const int32_t n = EncodeUtf8Char(out, cp);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), bytes);
    }
    // Covers all two- and three-byte code points. Surrogates are skipped because the decoder does
    // not take their three bytes as one character, as the ED A0 80 case above shows.
    for (uint32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        uint8_t out[4];
        const int32_t n = EncodeUtf8Char(out, cp);
        uint32_t back = 0;
        // ASSERT ends the test at the first mismatch; with more than 63,000 rounds a broken codec
        // would otherwise flood the output.
        ASSERT_EQ(DecodeUtf8Char(back, out, n), n) << std::hex << cp;
        ASSERT_EQ(back, cp);
    }
}

TEST(TextUtf8, TolerantDecoder) {
    struct Case {
        std::string bytes;  // followed by a NUL
        uint32_t code;
        int32_t advance;
        const char* printed;
    };
    // For C3 41 the low five bits of the first byte and the low six of the second are joined: 3 *
    // 64 + 1 = 0xC1. The cut sequences rely on the NUL that std::string keeps behind its data.
    const Case cases[] = {
        {"A", 'A', 1, ""},
        {"\xC3\xA9", 0xE9, 2, ""},
        {"\xC3" "A", 0xC1, 2, ""},  // continuation bytes are not checked
        {"\xF0\x9F\x98\x80", 0x1F600, 4, ""},
        {"\x80", '?', 1, "Invalid UTF-8 value 0x80\n"},
        {"\xFF", '?', 1, "Invalid UTF-8 value 0xFF\n"},
        {"\xE2\x82", '?', 2, ""},  // cut by the NUL: stops there
        {"\xC3", '?', 1, ""},
        {"\xC0\x80", '?', 2, ""},  // an overlong zero is no character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const uint8_t* cursor = U8(c.bytes);
        // The message goes to stdout, so the capture starts just before the call and is read
        // before the next case begins its own.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Utf8NextChar(cursor), c.code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(cursor - U8(c.bytes), c.advance);
    }
}

TEST(TextUtf8, CopyFromUtf8) {
    struct Case {
        std::string input;
        int32_t bytes;  // 0: up to the NUL
        std::string expected;
    };
    // If all characters fit into Latin-1 the result is 8-bit; one character beyond it makes the
    // whole text two-byte, the 'A' after the Cyrillic letter included. Input with a stray 0x80 or
    // a four-byte sequence is copied byte for byte. A NUL ends the text even inside the given
    // length, so five bytes of "ab\0cd" give "ab".
    const Case cases[] = {
        {"\xC3\xA9", 0, "\xE9"},
        {"\xE2\x82\xAC", 0, Wide({0x20AC})},
        {"A\xE9" "B", 0, "A\xE9" "B"},           // Latin-1, not UTF-8
        {"\xF0\x9F\x98\x80", 0, "\xF0\x9F\x98\x80"},
        {"A\x80" "B", 0, "A\x80" "B"},
        {"ABC", 0, "ABC"},
        {"\xD0\x90" "A", 0, Wide({0x410, 'A'})},
        {"\xEA\xB0\x80", 0, "?"},                // U+AC00 cannot be stored
        {"\xEF\x80\x80", 0, Wide({0xF000})},
        {"\xC2\x80", 0, "?"},                    // its byte means the euro sign here
        {"abcdef", 3, "abc"},
        {std::string("ab\0cd", 5), 5, "ab"},
        {"\xC3\xA9\xC3", 3, "\xE9\xC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        Tbuf<64> t;
        Tptr out;
        t.CopyFromUtf8(out, c.input.c_str(), c.bytes);
        EXPECT_EQ(Bytes(t), c.expected);
        // The result refers to the buffer of t itself, so it must not be used once t has changed
        // or is gone.
        EXPECT_EQ(out.Ptr(), t.Ptr());
        EXPECT_EQ(Bytes(out), c.expected);
        EXPECT_FALSE(out.IsUnicode());
        EXPECT_EQ(t.Ptr()[t.ByteLength()], 0);
    }
    Tbuf<8> empty("x");
    Tptr out;
    EXPECT_EQ(empty.CopyFromUtf8(out, "").ByteLength(), 0);
    // A null pointer is accepted and treated like an empty text; the "x" the buffer began with
    // does not count in either result.
    EXPECT_EQ(empty.CopyFromUtf8(out, nullptr).ByteLength(), 0);
}

TEST(TextUtf8, CopyFromUtf8StaysWithinCapacity) {
    struct Case {
        int32_t capacity;
        std::string input, expected;
    };
    // Two-byte text costs 2 bytes for its ">>" mark, 2 for each character and 1 for the NUL. "AB"
    // and a euro sign need 2 + 6 + 1 = 9, so capacity 9 holds them and capacity 8 loses the euro
    // sign. With 5 bytes, widening leaves room for one character, so the e acute stays alone in
    // 8-bit form.
    const Case cases[] = {
        {8, "ABCDEFGHIJ", "ABCDEF"},
        {8, "\xD0\x90\xD0\x90\xD0\x90\xD0\x90", Wide({0x410, 0x410})},
        {8, "AB\xE2\x82\xAC", Wide({'A', 'B'})},  // the euro sign widened the text, then the NUL needed room
        {9, "AB\xE2\x82\xAC", Wide({'A', 'B', 0x20AC})},
        {5, "\xC3\xA9\xE2\x82\xAC", "\xE9"},
        {5, "\xE2\x82\xAC", Wide({0x20AC})},
        {4, "\xF0\x9F\x98\x80xyz", "\xF0\x9F\x98"},  // copied as 8-bit, then terminated
        {1, "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << testing::PrintToString(c.input));
        TExact t(c.capacity);
        Tptr out;
        t->CopyFromUtf8(out, c.input.c_str());
        EXPECT_EQ(Bytes(*t), c.expected);
        // The NUL has to stand directly behind the text, also when the text was cut to fit.
        EXPECT_EQ(t->Ptr()[t->ByteLength()], 0);
    }
}

TEST(TextUtf8, SharedBufferAndTwoByteZ) {
    Tptr first, second;
    Utf8ToTdes(first, "\xD0\x90");
    EXPECT_EQ(Bytes(first), Wide({0x410}));
    EXPECT_EQ(first.Capacity(), 256);
    Utf8ToTdes(second, "xyz", 2);
    // The second call has overwritten what first refers to, so a result that is needed longer must
    // be copied before the next call.
    EXPECT_EQ(first.Ptr(), second.Ptr());  // one buffer for every caller
    EXPECT_EQ(Bytes(second), "xy");

    struct Case {
        int32_t capacity;
        std::string input;
        int32_t bytes;
        std::string expected;
    };
    // Output is two-byte even for plain ASCII. Capacity 7 takes the mark, two characters and the
    // NUL, 2 + 4 + 1; capacity 3 has room for the mark alone. Characters that cannot be stored
    // become '?', written as the bytes "?!".
    const Case cases[] = {
        {32, "A\xC3\xA9\xE2\x82\xAC", 0, Wide({'A', 0xE9, 0x20AC})},
        {7, "A\xC3\xA9\xE2\x82\xAC", 0, Wide({'A', 0xE9})},
        {5, "AB", 0, Wide({'A'})},
        {3, "AB", 0, ">>"},
        {2, "AB", 0, ""},
        {32, "\xEA\xB0\x80\xF0\x9F\x98\x80", 0, ">>?!?!"},
        {32, "\xE2\x82\xAC", 2, ">>?!"},  // the length cuts the sequence
        {32, "ab", 1, Wide({'a'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << testing::PrintToString(c.input));
        std::vector<char> out(size_t(c.capacity));
        EXPECT_EQ(Utf8ToTwoByteZ(out.data(), c.capacity, c.input.c_str(), c.bytes), out.data());
        EXPECT_EQ(std::string(out.data()), c.expected);
    }
    testing::internal::CaptureStdout();
    char out[16];
    // The bad byte is reported and replaced by '?', and the conversion carries on with the 'A'.
    Utf8ToTwoByteZ(out, sizeof out, "\x80" "A");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid UTF-8 value 0x80\n");
    EXPECT_STREQ(out, ">>?!A!");
}

TEST(TextUtf8, CodeArrays) {
    struct Case {
        std::string input;
        int32_t capacity, limit, result;
        std::vector<uint16_t> entries;
    };
    // A positive result counts the entries before the closing 0, the 0x3E3E mark included. -2
    // means nothing outside ASCII was found, -1 that the input cannot be taken. The limit is in
    // bytes: with limit 1, "a" and e acute look like plain ASCII. Latin-1 characters are stored as
    // 0x2100 plus their code, so e acute is 0x21E9.
    const Case cases[] = {
        {"plain ASCII", 16, 0, -2, {}},
        {"", 16, 0, -2, {}},
        {"\xC3\xA9", 16, 0, 2, {0x3E3E, 0x21E9, 0}},
        {"A\xD0\x90", 16, 0, 3, {0x3E3E, 0x2141, KCyr, 0}},
        {"\xF0\x9F\x98\x80", 16, 0, -1, {}},
        {"\xC3" "A", 16, 0, -1, {}},
        {"A\x80", 16, 0, -1, {}},
        {"\xE2\x82", 16, 0, -1, {}},
        {"A\xC3\xA9" "B", 3, 0, 2, {0x3E3E, 0x2141, 0}},
        {"\xC3\xA9\xE2\x82\xAC", 16, 2, 2, {0x3E3E, 0x21E9, 0}},
        {"a\xC3\xA9", 16, 1, -2, {}},
        {"\xEA\xB0\x80", 16, 0, 2, {0x3E3E, 0x213F, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        std::vector<uint16_t> array(size_t(c.capacity), 0xAAAA);
        EXPECT_EQ(Utf8ToCodeArray(c.input.c_str(), array.data(), c.capacity, c.limit), c.result);
        if (c.result > 0) {
            // The extra entry compared is the closing 0.
            EXPECT_EQ(std::vector<uint16_t>(array.begin(), array.begin() + c.result + 1), c.entries);
            // the array's bytes are two-byte text
            EXPECT_EQ(Tptr(reinterpret_cast<const char*>(array.data())).Length(), c.result - 1);
        }
    }

    const uint16_t points[] = {0x41, 0x410, 0xE9, 0xAC00};
    Tbuf<16> t;
    // The input holds Unicode values, whereas ToCodeArray below returns stored codes: 0x410 comes
    // back as KCyr, and 0xAC00, which cannot be stored, as '?'.
    t.FromCodeArray(points, 4);
    EXPECT_EQ(Bytes(t), Wide({'A', 0x410, 0xE9, '?'}));
    uint16_t codes[8];
    EXPECT_EQ(t.ToCodeArray(codes, 8), 4);
    EXPECT_EQ(std::vector<uint16_t>(codes, codes + 4), (std::vector<uint16_t>{'A', KCyr, 0xE9, '?'}));
    // The result is the number of entries written, so a full array does not reveal that the text
    // has four characters.
    EXPECT_EQ(t.ToCodeArray(codes, 2), 2);
    TExact small(5);
    small->FromCodeArray(points, 4);
    EXPECT_EQ(Bytes(*small), Wide({'A'}));
}

TEST(TextUtf16, CopyFromUtf16) {
    struct Case {
        int32_t capacity;
        std::u16string input;
        int32_t units;
        std::string expected;
    };
    // The unit limit applies before the form of the text is known: 8 / 2 - 1 = 3 units even when
    // the result is 8-bit. With capacity 5 that is one unit, so the Cyrillic letter is not read
    // and "A" stays 8-bit. Each half of a surrogate pair gives its own question mark.
    const Case cases[] = {
        {32, u"A\u00e9", 0, "A\xE9"},
        {32, u"A\u0410", 0, Wide({'A', 0x410})},
        {32, u"\xD83D\xDE00", 0, "??"},  // surrogates cannot be stored
        {32, u"\xA000\xEFFF\xF000", 0, Wide({'?', '?', 0xF000})},
        {32, u"ABCDE", 2, "AB"},
        {8, u"ABCDE", 0, "ABC"},  // capacity / 2 - 1 units
        {8, u"\u0410\u0410\u0410\u0410\u0410", 0, Wide({0x410, 0x410, 0x410})},
        {7, u"\u0410\u0410\u0410\u0410\u0410", 0, Wide({0x410, 0x410})},
        {5, u"A\u0410", 0, "A"},  // one unit only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity);
        TExact t(c.capacity);
        Tptr out;
        t->CopyFromUtf16(out, reinterpret_cast<const uint16_t*>(c.input.c_str()), c.units);
        EXPECT_EQ(Bytes(*t), c.expected);
        EXPECT_EQ(Bytes(out), c.expected);
        EXPECT_FALSE(out.IsUnicode());
    }
}

TEST(TextUtf8, OutOfTheSystemsText) {
    struct Case {
        std::string text;
        std::string utf8;
    };
    // The 8-bit codes are the system's own where they differ from Latin-1: 0xAB becomes the
    // combining breve U+0306, and 0xA7 becomes U+0131.
    const Case cases[] = {
        {"\x80", "\xE2\x82\xAC"},  {"\x7F", "\x7F"},         {"\xAB", "\xCC\x86"},
        {"\xE9", "\xC3\xA9"},      {"\xA7", "\xC4\xB1"},     {"\xBA", "\xC2\xBA"},
        {Wide({0x410, 'z'}), "\xD0\x90z"}, {Wide({0xFFFF}), "\xEF\xBF\xBF"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        char out[16];
        EXPECT_EQ(Text(c.text).ToUtf8(out, sizeof out), 1);
        EXPECT_EQ(std::string(out), c.utf8);
    }
    // a character that does not fit before the last byte ends the text
    char small[3] = {'#', '#', '#'};
    // An e acute needs two bytes and the NUL a third. With size 2 the text ends before it, the
    // result 0 reports the cut, and the byte behind the NUL stays untouched.
    EXPECT_EQ(Tptr("\xE9").ToUtf8(small, 2), 0);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(small[1], '#');
    std::vector<char> exact(3);
    EXPECT_EQ(Tptr("\xE9\xE9").ToUtf8(exact.data(), 3), 0);
    EXPECT_STREQ(exact.data(), "\xC3\xA9");
    std::vector<char> triple(7);  // size 0: three bytes per character
    // A size of 0 gives the function no limit to check, so the caller must supply the room: 2
    // characters * 3 + 1 for the NUL = 7 bytes.
    EXPECT_EQ(Tptr("ab").ToUtf8(triple.data(), 0), 1);
    EXPECT_STREQ(triple.data(), "ab");

    Tbuf<16> t("caf\xE9");
    // The conversion works in place and the text may grow, here from 4 bytes to 5.
    t.ConvertToUtf8();
    EXPECT_EQ(Bytes(t), "caf\xC3\xA9");
    t.CopyZ(Wide({0x410, 0x411}).c_str());
    t.ToWide();
    t.ConvertToUtf8();
    EXPECT_EQ(Bytes(t), "\xD0\x90\xD0\x91");
    EXPECT_FALSE(t.IsUnicode());
    // The three characters would need six bytes. Two complete sequences fill the four available,
    // and no half sequence is written.
    TExact four(4, "\xE9\xE9\xE9");
    four->ConvertToUtf8();  // cut between sequences
    EXPECT_EQ(Bytes(*four), "\xC3\xA9\xC3\xA9");
    {
        // When an allocation fails, the conversion gives up and keeps the old bytes instead of
        // emptying the text. The inner block limits the failure to this check.
        test::ScopedAllocFailure fail(1);
        Tbuf<16> kept("\xE9");
        kept.ConvertToUtf8();
        EXPECT_EQ(Bytes(kept), "\xE9");
    }

    char latin[32];
    // Here 0xBA turns into U+00B0, while ToUtf8 above keeps the same byte as U+00BA; the two
    // conversions are not interchangeable.
    EXPECT_STREQ(Latin1ToUtf8Z(latin, "\xBA"), "\xC2\xB0");
    EXPECT_STREQ(Latin1ToUtf8Z(latin, "a\xE9\xFF"), "a\xC3\xA9\xC3\xBF");
    testing::internal::CaptureStdout();
    EXPECT_STREQ(Latin1ToUtf8Z(latin, "\x80x"), "\xC2\x80x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid UTF-character 0x80 (\x80x)\n");
}

TEST(TextEscapes, EscapeAndUnescape) {
    Tbuf<32> t;
    t.CopyZ(Wide({'A', 0x410, '}'}).c_str());
    const char* escaped = t.EscapedPtrZ();
    // An escape is '}' and three base-41 digits. "032" is 0 * 1681 + 3 * 41 + 2 = 125, the code of
    // '}' itself, which must be escaped here so that it is not read as the start of an escape.
    EXPECT_STREQ(escaped, "A}69A}032");
    Tptr back;
    UnescapeTdes(back, Tptr(escaped));
    EXPECT_EQ(Bytes(back), Wide({'A', 0x410, '}'}));
    EXPECT_EQ(back.Capacity(), 256);

    // lower-case digits are read too
    std::string lower = escaped;
    // This lowers the plain 'A' as well, hence the 'a' expected below, but the digit 'a' has the
    // same value as 'A'.
    for (char& ch : lower) ch = char(std::tolower(ch));
    UnescapeTdes(back, Tptr(lower.c_str()));
    EXPECT_EQ(Bytes(back), Wide({'a', 0x410, '}'}));

    // 8-bit text stays where it is, "}" included
    Tbuf<8> narrow("a}b");
    // The same pointer comes back, so no copy is made and the result lasts only as long as the
    // text it came from.
    EXPECT_EQ(narrow.EscapedPtrZ(), reinterpret_cast<const char*>(narrow.Ptr()));

    // the two buffers alternate
    Tbuf<16> other;
    other.CopyZ(Wide({0x411}).c_str());
    const char* first = t.EscapedPtrZ();
    const char* second = other.EscapedPtrZ();
    EXPECT_NE(first, second);
    // Compared after the second call, which shows that an older result survives one further call.
    EXPECT_STREQ(first, "A}69A}032");

    struct Case {
        const char* input;
        std::string expected;
    };
    // An escape with a missing or unknown digit, or with a value that is no character, stays in
    // the text as written. "69A" is 6 * 1681 + 9 * 41 + 10 = 10465, a two-byte character, so that
    // result is wide, while "52Q" is 5 * 1681 + 2 * 41 + 26 = 8513 = 0x2141 and comes back as
    // 8-bit 'A'.
    const Case cases[] = {
        {"abc}", "abc}"},        // no escape: an exact copy
        {"}}}}", "}}}}"},        // 68920 is no character code
        {"}000x", "}000x"},      // nor is 0
        {"}00", "}00"},
        {"}0!1", "}0!1"},
        {"x}032y", "x}y"},
        {"}69A", Wide({0x410})},
        {"}001}032", std::string("\x01") + "}"},
        {"}52Q", "A"},           // 0x2141 names the 8-bit A
        {"x}52qy", "xAy"},
        {"}512", "}512"},        // 0x2100 names NUL, no character
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(std::string(UnescapeZ(c.input)), c.expected);
    }
    // Digits, letters of either case and five signs make 41 values. Three of them reach 68920,
    // enough for every 16-bit code; base 40 would end at 63999.
    const int32_t digits[][2] = {{'0', 0}, {'9', 9}, {'A', 10}, {'z', 35}, {'{', 36}, {'-', 37},
                                 {'+', 38}, {'=', 39}, {'}', 40}, {'!', -1}, {'/', -1}, {0, -1}};
    for (const auto& d : digits) EXPECT_EQ(Base41DigitValue(uint8_t(d[0])), d[1]) << char(d[0]);
}

TEST(TextEscapes, EveryStorableCharacterRoundTrips) {
    std::vector<uint32_t> points;
    // The four codes left out on the next line are those whose single byte means another character
    // in this text form, so they cannot come back as themselves.
    for (uint32_t cp = 0x20; cp <= 0x9FFF; ++cp)
        if (cp != 0x80 && cp != 0xA7 && cp != 0xBD && cp != 0xBE) points.push_back(cp);
    // U+A000 to U+EFFF cannot be stored and become '?', so the range is skipped.
    for (uint32_t cp = 0xF000; cp <= 0xFFFF; ++cp) points.push_back(cp);
    // Sixty characters take at most 60 * 4 = 240 escaped bytes, which stays below the point where
    // the escaper stops writing.
    for (size_t start = 0; start < points.size(); start += 60) {
        Tbuf<256> t;
        // The ">>" mark makes the buffer two-byte, so the characters appended next keep their
        // stored codes.
        t.CopyZ(">>");
        for (size_t i = start; i < points.size() && i < start + 60; ++i) t.AppendChar(EncodeWideChar(points[i]));
        const std::string original = Bytes(t);
        Tptr back;
        UnescapeTdes(back, Tptr(t.EscapedPtrZ()));
        // texts of 8-bit characters only come back in 8-bit form
        Tbuf<256> wide(back);
        // Widening brings batches that came back as 8-bit into the form of the original, so the
        // bytes can be compared.
        wide.ToWide();
        ASSERT_EQ(Bytes(wide), original) << std::hex << points[start];
    }
}

TEST(TextEscapes, LongTextIsCutWithinTheBuffer) {
    Tbuf<256> t;
    for (int i = 0; i < 100; ++i) t.AppendChar(KCyr);
    const char* escaped = t.EscapedPtrZ();
    // After 62 escapes 248 bytes stand, which is still below 250, so a 63rd is written and 63 * 4
    // = 252.
    EXPECT_EQ(std::strlen(escaped), 252u);  // escapes are written while fewer than 250 bytes stand

    Tbuf<512> narrow;
    narrow.AppendRepeated('x', 400);
    Tptr out;
    UnescapeTdes(out, narrow);
    // 8-bit text fills the 256 bytes except for the NUL.
    EXPECT_EQ(out.ByteLength(), 255);
    std::string longWide;
    for (int i = 0; i < 201; ++i) longWide += "}69A";
    UnescapeTdes(out, Tptr(longWide.c_str()));
    // The mark and 126 characters take 2 + 252 = 254 bytes; one more character would use up the
    // byte the NUL needs.
    EXPECT_EQ(out.ByteLength(), 254);  // whole characters and the NUL within 256 bytes
    EXPECT_EQ(out.CharAt(0), uint32_t(KCyr));
}

}  // namespace utf_test

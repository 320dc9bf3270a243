/*
 * Checks a UTF-8 string class whose positions count characters while its storage counts bytes,
 * together with the free functions for case mapping, encoding, decoding and composing accents.
 * Results are mostly compared as raw bytes through Text, so a character split or shifted by one
 * byte shows up. Inside the editing and replacing tests each call works on the text the former
 * call left, so statements cannot be reordered or removed without recomputing what follows. One
 * test repeats the operations through a CString reference, where positions must still mean
 * characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "foundation/text/Utf8String.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace utf8_string_test {

namespace {

// The length is passed along, so the comparison covers the stored bytes and does not end at a NUL
// inside the text.
std::string Text(const CString& aText) { return std::string(aText.Ptr(0), size_t(aText.ByteLength())); }

// a, e acute, euro, b, euro, e acute: 1-, 2- and 3-byte sequences.
const char* const KMixed = "a\xC3\xA9\xE2\x82\xAC" "b\xE2\x82\xAC\xC3\xA9";
const std::vector<int32_t> KMixedChars = {'a', 0xE9, 0x20AC, 'b', 0x20AC, 0xE9};
// Running sums of the sequence lengths 1, 2, 3, 1, 3, 2. There is one entry more than there are
// characters, because position 6, the end of the text, also has an offset.
const std::vector<int32_t> KMixedOffsets = {0, 1, 3, 6, 7, 10, 12};

TEST(Utf8String, PositionsInMixedText) {
    CUtf8String s(KMixed);
    EXPECT_EQ(s.CharCount(), 6);
    EXPECT_EQ(s.ByteLength(), 12);
    // Lookups in an order that walks forwards, backwards and from the start.
    for (int32_t i : {0, 5, 1, 6, 3, 2, 4, 0, 6, 5, 4, 3, 2, 1}) {
        EXPECT_EQ(s.ByteOffsetOf(i), KMixedOffsets[size_t(i)]) << i;
        // Position 6 has a byte offset, 12, but no character, so CharAt is left out for it.
        if (i < 6) {
            EXPECT_EQ(s.CharAt(i), KMixedChars[size_t(i)]) << i;
        }
    }
    EXPECT_EQ(s.ByteOffsetOf(7), -1);
    EXPECT_EQ(s.ByteOffsetOf(-1), -1);
    EXPECT_EQ(s.CharAt(6), -1);

    // 0x80 is a continuation byte. Position 1 can be reached, but nothing can be decoded there,
    // and without a sequence length the walk cannot go on to the 'z' at position 2.
    CUtf8String invalid("a\x80z");
    EXPECT_EQ(invalid.ByteOffsetOf(2), -1);  // the walk stops at a byte that is no lead
    EXPECT_EQ(invalid.CharAt(1), -1);
    EXPECT_EQ(CUtf8String().CharCount(), 0);
    EXPECT_EQ(CUtf8String().CharAt(0), -1);
}

TEST(Utf8String, ThreeCharacterText) {
    CUtf8String s("a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(s.CharCount(), 3);
    EXPECT_EQ(s.CharAt(2), 0x20AC);
    EXPECT_EQ(s.FindLastChar('a'), 0);
    // Asking for more characters than the text has reports -1 and leaves the text whole.
    EXPECT_EQ(s.Truncate(4), -1);
    EXPECT_EQ(Text(s), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(s.Truncate(1), 1);
    EXPECT_EQ(Text(s), "a");
}

TEST(Utf8String, Editing) {
    CUtf8String s(KMixed);
    // Characters 1 and 2 fill bytes 1 to 5, so 7 of the 12 bytes remain.
    s.Delete(1, 2);  // e acute and euro
    EXPECT_EQ(Text(s), "ab\xE2\x82\xAC\xC3\xA9");
    EXPECT_EQ(s.CharAt(3), 0xE9);
    // Four characters are left and 3 + 2 lies beyond them. The call does nothing at all, rather
    // than deleting the part that exists.
    s.Delete(3, 2);  // the second end lies behind the text: nothing
    EXPECT_EQ(s.CharCount(), 4);
    s.Delete(0, 1);
    EXPECT_EQ(Text(s), "b\xE2\x82\xAC\xC3\xA9");
    EXPECT_EQ(s.CharAt(2), 0xE9);

    // 'b' is one byte and the euro sign three, so the tail has to move by two bytes before the new
    // sequence is written.
    s.SetAt(0, 0x20AC);  // longer than the old sequence
    EXPECT_EQ(Text(s), "\xE2\x82\xAC\xE2\x82\xAC\xC3\xA9");
    s.SetAt(1, 'x');     // shorter
    EXPECT_EQ(Text(s), "\xE2\x82\xACx\xC3\xA9");
    s.SetAt(2, 0xD800);  // not encodable: stays
    EXPECT_EQ(s.CharAt(2), 0xE9);
    s.SetAt(3, 'y');     // behind the text: nothing
    EXPECT_EQ(s.CharCount(), 3);
    s.SetAt(1, 0);       // cuts the text
    EXPECT_EQ(Text(s), "\xE2\x82\xAC");

    // Neither a surrogate nor 0xFFFF has an encoding here, so both appends leave the text as it
    // was.
    s.AppendChar(0xD800);
    s.AppendChar(0xFFFF);
    EXPECT_EQ(Text(s), "\xE2\x82\xAC");
    s.AppendChar(0x10000);
    s.AppendChar('z');
    EXPECT_EQ(Text(s), "\xE2\x82\xAC\xF0\x90\x80\x80z");
    EXPECT_EQ(s.CharAt(1), 0x10000);

    CUtf8String t("ab");
    // The count is in characters: 2 takes six bytes and leaves the 'x' out.
    t.Insert(1, "\xE2\x82\xAC\xE2\x82\xACx", 2);
    EXPECT_EQ(Text(t), "a\xE2\x82\xAC\xE2\x82\xAC" "b");
    t.Insert(5, "q");  // behind the text
    EXPECT_EQ(t.CharCount(), 4);
    // Position 4 is the end of the four characters, so this insertion appends; one position
    // further, as above, is refused.
    t.Insert(4, "\xC3\xA9");
    EXPECT_EQ(t.CharAt(4), 0xE9);
    CString tail("\xC3\xA9zz");
    t.InsertString(0, tail, 2);
    EXPECT_EQ(t.CharAt(0), 0xE9);
    EXPECT_EQ(t.CharAt(1), 'z');
    EXPECT_EQ(t.CharAt(2), 'a');
    // The source pointer lies in the buffer that is being changed, so the insertion must cope with
    // its source moving while room is made.
    t.Insert(1, t.Ptr(0), 1);  // text from its own buffer
    EXPECT_EQ(t.CharAt(1), 0xE9);
    EXPECT_EQ(t.CharAt(2), 'z');

    // Edits through CString's byte operations do not leave a stale cache.
    CUtf8String u(KMixed);
    EXPECT_EQ(u.CharAt(4), 0x20AC);
    // Character 4 stood at byte 7. After two bytes are put in front, byte 7 is the last byte of a
    // euro sign and character 4 is the 'b' at byte 8, so an offset remembered from the lookup
    // above would be wrong.
    u.CString::InsertText(0, "\xC3\xA9");
    EXPECT_EQ(u.CharAt(4), 'b');
}

TEST(Utf8String, MidAndSearches) {
    CUtf8String s(KMixed);
    struct Mid { int32_t pos, count; std::string text; };
    // A count of -1 runs to the end. A range that passes the end gives an empty text, not a
    // shortened one: {1, 10} yields nothing.
    const Mid mids[] = {
        {1, 2, "\xC3\xA9\xE2\x82\xAC"}, {3, -1, "b\xE2\x82\xAC\xC3\xA9"}, {6, -1, ""}, {6, 0, ""},
        {7, -1, ""}, {1, 10, ""}, {0, 1, "a"},
    };
    for (const Mid& m : mids) {
        // Mid hands over a new object even for an empty result, and the caller has to delete it.
        CString* part = s.Mid(m.pos, m.count);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(Text(*part), m.text) << m.pos << " " << m.count;
        delete part;
    }
    EXPECT_EQ(s.FindChar(0x20AC), 2);
    EXPECT_EQ(s.FindChar(0x20AC, 3), 4);
    EXPECT_EQ(s.FindChar('q'), -1);
    // The result is the character position 3, not the byte offset 6.
    EXPECT_EQ(s.Find("b\xE2\x82\xAC"), 3);
    EXPECT_EQ(s.Find("\xC3\xA9", 2), 5);
    EXPECT_EQ(s.Find("b", 4), -1);
    EXPECT_EQ(s.FindString(CString("\xE2\x82\xAC"), 3), 4);
    EXPECT_EQ(s.FindLastChar(0x20AC), 4);
    // The second argument is where the backward search begins, so the euro sign at 4 is out of
    // reach and the one at 2 is found.
    EXPECT_EQ(s.FindLastChar(0x20AC, 3), 2);
    EXPECT_EQ(s.FindLastChar('a', 5), 0);
    EXPECT_EQ(s.FindLastChar('q'), -1);
    EXPECT_EQ(s.FindFirstNot('a'), 1);
    EXPECT_EQ(s.FindLastNot(0xE9), 4);
    // Going back from position 1, the e acute there is skipped and the 'a' at 0 is the answer.
    EXPECT_EQ(s.FindLastNot(0xE9, 1), 0);
    EXPECT_EQ(CUtf8String().FindLastChar('a'), -1);
    EXPECT_EQ(CUtf8String("aaa").FindFirstNot('a'), -1);
    EXPECT_EQ(CUtf8String("aaa").FindLastNot('a'), -1);
}

TEST(Utf8String, Replace) {
    // Occurrences found by character position, replaced at the right bytes.
    CUtf8String r("\xC3\xA9-\xC3\xA9-\xC3\xA9");
    // The search starts at character 1, so the first e acute stays and two are replaced.
    EXPECT_EQ(r.Replace("\xC3\xA9", "ee", 1), 2);
    EXPECT_EQ(Text(r), "\xC3\xA9-ee-ee");
    EXPECT_EQ(r.Replace("-", "\xE2\x82\xAC"), 2);
    EXPECT_EQ(Text(r), "\xC3\xA9\xE2\x82\xAC" "ee\xE2\x82\xAC" "ee");
    EXPECT_EQ(r.CharAt(4), 0x20AC);
    EXPECT_EQ(r.ReplaceString(CString("ee"), CString(""), 2), 2);
    EXPECT_EQ(Text(r), "\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC");
    // An empty search text counts as no match, which also keeps the loop from matching at the same
    // place without end.
    EXPECT_EQ(r.Replace("", "x"), 0);
    EXPECT_EQ(r.Replace("\xE2\x82\xAC", "a", 5), 0);  // from behind the text
    // Ptr takes a byte offset: byte 2 follows the two-byte e acute, so the search text is both
    // euro signs up to the NUL and matches once.
    EXPECT_EQ(r.Replace(r.Ptr(2), "z"), 1);           // a find text from its own buffer
    EXPECT_EQ(Text(r), "\xC3\xA9" "z");
}

// Code that holds the text as a CString reaches the same character
// operations as code that holds a CUtf8String.
TEST(Utf8String, ThroughTheStringBaseCountsCharacters) {
    CUtf8String utf8(KMixed);
    // Calls through this reference reach the character versions by virtual dispatch; the byte
    // versions would report a length of 12.
    CString& s = utf8;
    EXPECT_EQ(s.Length(), 6);
    EXPECT_EQ(s.At(2), 0x20AC);
    EXPECT_EQ(s.FindChar(0x20AC, 3), 4);
    EXPECT_EQ(s.Find("b"), 3);
    EXPECT_EQ(s.FindString(CString("\xC3\xA9")), 1);
    EXPECT_EQ(s.FindLastChar(0x20AC), 4);
    EXPECT_EQ(s.FindFirstNot('a'), 1);
    EXPECT_EQ(s.FindLastNot(0xE9), 4);
    CString* mid = s.Mid(1, 2);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(Text(*mid), "\xC3\xA9\xE2\x82\xAC");
    delete mid;
    s.SetAt(3, 0xE9);
    s.AppendChar(0x416);
    EXPECT_EQ(Text(s), "a\xC3\xA9\xE2\x82\xAC\xC3\xA9\xE2\x82\xAC\xC3\xA9\xD0\x96");
    s.ToUpper(1, 1);
    EXPECT_EQ(s.At(1), 0xC9);
    // Starting at 3 passes over the euro sign at 2 and replaces the one at 4.
    EXPECT_EQ(s.Replace("\xE2\x82\xAC", "-", 3), 1);
    EXPECT_EQ(s.At(4), '-');

    CUtf8String padded("\xE2\x82\xAC\xE2\x82\xAC" "a\xC3\xA9\xE2\x82\xAC");
    CString& base = padded;
    // Characters are stripped from both ends until a different one stands there, so the whole
    // three-byte sequences go and the e acute stays.
    base.Trim(0x20AC);
    EXPECT_EQ(Text(padded), "a\xC3\xA9");
    CUtf8String only("xxx");
    // A text made up entirely of the trimmed character is left as it is.
    only.Trim('x');
    EXPECT_EQ(Text(only), "xxx");
}

TEST(Utf8String, CaseMapping) {
    struct Case { int32_t c, lower, upper; };
    // Rows sit at the edges of the mapped ranges. Most neighbours pair up as even upper and odd
    // lower, but from 313 and 379 the upper one is odd. The mapping is not symmetric: 376 goes
    // down to 255, yet 255 goes up to 159.
    const Case cases[] = {
        {'A', 'a', 'A'}, {'z', 'z', 'Z'}, {138, 154, 138}, {154, 154, 138}, {159, 255, 159},
        {255, 255, 159}, {192, 224, 192}, {215, 215, 215}, {222, 254, 222}, {223, 223, 223},
        {247, 247, 247}, {256, 257, 256}, {257, 257, 256}, {290, 291, 290}, {291, 291, 290},
        {304, 305, 304}, {305, 305, 304}, {312, 312, 312}, {313, 314, 313}, {314, 314, 313},
        {328, 328, 327}, {329, 329, 329}, {330, 331, 330}, {375, 375, 374}, {376, 255, 376},
        {379, 380, 379}, {382, 382, 381}, {391, 392, 391}, {392, 392, 391}, {399, 399, 399},
        {0x410, 0x430, 0x410}, {0x42F, 0x44F, 0x42F}, {0x44F, 0x44F, 0x42F}, {0x450, 0x450, 0x450},
        {0x391, 0x391, 0x391},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToLowerCodePoint(c.c), c.lower) << c.c;
        EXPECT_EQ(ToUpperCodePoint(c.c), c.upper) << c.c;
    }
    CUtf8String up("\xC4\xB1\xC3\xA9");  // dotless i, e acute
    up.ToUpper();
    EXPECT_EQ(Text(up), "\xC4\xB0\xC3\x89");
    CUtf8String down("\xC5\xB8\xC3\x81");  // Y diaeresis, A acute
    down.ToLower();
    EXPECT_EQ(Text(down), "\xC3\xBF\xC3\xA1");  // the first character gets shorter
    CUtf8String range("ab\xC3\xA9" "cd");
    // The arguments are a start position and a count, so 'c' at position 3 keeps its case; a count
    // of -1, as below, means to the end.
    range.ToUpper(1, 2);
    EXPECT_EQ(Text(range), "aB\xC3\x89" "cd");
    range.ToLower(0, -1);
    EXPECT_EQ(Text(range), "ab\xC3\xA9" "cd");
}

TEST(Utf8String, EncoderAndDecoder) {
    struct Enc { int32_t c; std::string bytes; };
    // The values sit on both sides of each length change and of the surrogate range. What cannot
    // be encoded returns 0 bytes, which gives the empty text.
    const Enc encs[] = {
        {'A', "A"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"}, {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, ""}, {0xDFFF, ""}, {0xFFFE, ""}, {0xFFFF, ""}, {0xFFFD, "\xEF\xBF\xBD"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"}, {0x200000, ""}, {-1, ""},
    };
    for (const Enc& e : encs) {
        char out[4];
        int32_t n = EncodeUtf8(e.c, out);
        EXPECT_EQ(std::string(out, size_t(n)), e.bytes) << e.c;
    }
    struct Dec { std::string bytes; int32_t c, next; };
    // The decoder takes five- and six-byte forms that the encoder refuses. On failure the offset
    // still advances, but stops at the byte that broke the sequence: after 0xE2 it rests on 'A',
    // which can then be read by itself.
    const Dec decs[] = {
        {"A", 'A', 1}, {"\xC3\xA9", 0xE9, 2}, {"\xE2\x82\xAC", 0x20AC, 3}, {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5}, {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
        {"\x80", -1, 1}, {"\xFE", -1, 1}, {"\xE2\x82", -1, 2}, {"\xE2" "A", -1, 1},
    };
    for (const Dec& d : decs) {
        int32_t offset = 0;
        EXPECT_EQ(DecodeUtf8At(d.bytes.c_str(), offset), d.c) << d.bytes;
        EXPECT_EQ(offset, d.next) << d.bytes;
    }
    const int32_t lengths[][2] = {{0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 2}, {0xDF, 2},
                                  {0xE0, 3}, {0xF0, 4}, {0xF8, 5}, {0xFC, 6}, {0xFE, 0}, {0xFF, 0}};
    for (const auto& l : lengths) EXPECT_EQ(Utf8SequenceLength(uint8_t(l[0])), l[1]) << l[0];
}

TEST(Utf8String, ComposingConversion) {
    auto compose8 = [](const std::string& aBytes) {
        Tbuf<64> text;
        text.CopyBytes(aBytes.data(), int32_t(aBytes.size()));
        CUtf8String out;
        AppendComposedUtf8(out, text);
        return Text(out);
    };
    auto composeWide = [](std::initializer_list<uint32_t> aCodePoints) {
        Tbuf<64> text;
        text.ToWide();
        // Values below 256 go in as they are and the rest in their stored two-byte form, so a mark
        // follows its base as a separate character.
        for (uint32_t u : aCodePoints) text.AppendChar(u < 256 ? u : EncodeWideChar(u));
        // Starting with "<" shows that the conversion appends and keeps what the output already
        // held.
        CUtf8String out("<");
        AppendComposedUtf8(out, text);
        return Text(out);
    };
    EXPECT_EQ(compose8("A\xAB"), "\xC4\x82");       // breve mark code: A breve
    EXPECT_EQ(compose8(" \xAC"), "\xC2\xAC");       // a lone mark code stays itself
    EXPECT_EQ(compose8("A \xAC"), "\xC3\x81");      // the space before a mark is dropped
    EXPECT_EQ(compose8("u\xBAx"), "\xC5\xAFx");     // ring mark code
    EXPECT_EQ(compose8("B\xAB"), "B\xC2\xAB");      // no pair: both characters
    // These 8-bit codes do not have their Latin-1 meaning: 0xA7 becomes C4 B1, which is U+0131.
    EXPECT_EQ(compose8("\x80\xBD\xBE\xA7\xB7\xB8"), "\xE2\x82\xAC\xC5\x81\xC5\x82\xC4\xB1\xC4\xBF\xC5\x80");
    EXPECT_EQ(compose8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(compose8(""), "");
    EXPECT_EQ(composeWide({'e', 0x301}), "<\xC3\xA9");
    EXPECT_EQ(composeWide({'o', 0x335}), "<\xC3\xB8");         // not by canonical composition
    EXPECT_EQ(composeWide({0xC2, 0x323}), "<\xE1\xBA\xAC");     // A circumflex and dot below
    EXPECT_EQ(composeWide({'a', 0x301, 0x301}), "<\xC3\xA1\xCC\x81");  // one mark per base
    EXPECT_EQ(composeWide({0x2192, 'x', 0x21D2}), "<\xC2\xBBx\xC2\xBB");  // arrows
    EXPECT_EQ(composeWide({0x410, 0x306}), "<\xD0\x90\xCC\x86");  // not in the table
    EXPECT_EQ(composeWide({0x1F1, 0x30C}), "<\xC7\x84");
}

} // namespace

}  // namespace utf8_string_test

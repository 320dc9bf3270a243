// Editing, searching and numbers on 8-bit and two-byte text.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "foundation/text/Tdes.h"
#include "tests/foundation/text/TextTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace edit_test {

using texttest::Bytes;
using texttest::TExact;
using texttest::Wide;

namespace {

// This is the encoded character that AppendChar, InsertChar, ReplaceChar and Locate take, whereas
// Wide takes the bare code point 0x410.
const uint16_t KCyr = EncodeWideChar(0x410);

// The texts are raw bytes. Two-byte text starts with the marker ">>", and each character is a pair
// with the low byte first; plain characters have '!' (0x21) as the high byte. So ">>A!B!" holds
// two characters in 6 bytes. The capacity is in bytes and includes the marker.
struct EditCase {
    const char* name;
    std::string initial;
    int32_t capacity;
    std::function<void(Tdes&)> edit;
    std::string expected;
};

// Each row gets a new text whose storage has exactly the row's capacity, so rows cannot affect one
// another. The whole content is compared as bytes, marker included, which also pins the form an
// edit leaves behind.
void RunEdits(const EditCase* aCases, size_t aCount) {
    for (size_t i = 0; i < aCount; ++i) {
        const EditCase& c = aCases[i];
        SCOPED_TRACE(c.name);
        TExact t(c.capacity, c.initial);
        c.edit(*t);
        EXPECT_EQ(Bytes(*t), c.expected);
    }
}

// The length is passed explicitly, so the bytes need no terminator and may contain zeros.
Tptr Text(const std::string& aBytes) { return Tptr(aBytes.data(), int32_t(aBytes.size())); }

} // namespace

TEST(TextEditing, Appending) {
    // Static, because the lambdas below capture nothing and could not use ordinary locals.
    static const std::string wideCDE = Wide({'C', 'D', 'E'});
    static const std::string wideCD = Wide({'C', 'D'});
    // Widening costs the marker plus one more byte per character. "AB" with a Cyrillic letter
    // takes 2 + 3 * 2 = 8 bytes, which fills capacity 8, so the next character is dropped. In an
    // odd capacity the last byte stays unused: capacity 9 holds the marker and three pairs.
    const EditCase cases[] = {
        {"char into 8-bit", "AB", 8, [](Tdes& t) { t.AppendChar('C'); }, "ABC"},
        {"code 0x2141 is A", "", 8, [](Tdes& t) { t.AppendChar(0x2141); }, "A"},
        {"Cyrillic switches form", "AB", 8, [](Tdes& t) { t.AppendChar(KCyr); }, Wide({'A', 'B', 0x410})},
        {"then one more is dropped", "AB", 8, [](Tdes& t) { t.AppendChar(KCyr); t.AppendChar('C'); },
         Wide({'A', 'B', 0x410})},
        {"8-bit full", "abcd", 4, [](Tdes& t) { t.AppendChar('e'); }, "abcd"},
        {"pair does not fit odd capacity", ">>A!B!", 7, [](Tdes& t) { t.AppendChar('C'); }, ">>A!B!"},
        {"bytes", "ab", 8, [](Tdes& t) { t.AppendBytes("cd", 2); }, "abcd"},
        {"bytes cut", "abcdef", 8, [](Tdes& t) { t.AppendBytes("xyz", 3); }, "abcdefxy"},
        {"8-bit bytes to two-byte", ">>A!", 8, [](Tdes& t) { t.AppendBytes("xyz", 3); }, ">>A!x!y!"},
        {"8-bit bytes, odd capacity", ">>A!", 7, [](Tdes& t) { t.AppendBytes("xyz", 3); }, ">>A!x!"},
        {"two-byte bytes widen", "ab", 8, [](Tdes& t) { t.AppendBytes(">>C!D!", 6); }, ">>a!b!C!"},
        {"two-byte bytes, odd capacity", ">>A!", 9, [](Tdes& t) { t.AppendBytes(">>B!C!D!", 8); }, ">>A!B!C!"},
        {"two-byte source", "ab", 8, [](Tdes& t) { t.Append(Text(wideCDE)); }, ">>a!b!C!"},
        {"8-bit source to two-byte", ">>A!", 16, [](Tdes& t) { t.Append(Tptr("bc")); }, ">>A!b!c!"},
        {"view of two-byte text", ">>A!", 16,
         [](Tdes& t) { Tptr v; Text(wideCDE).Mid(v, 1); t.Append(v); }, Wide({'A', 'D', 'E'})},
        {"two-byte into two-byte", ">>A!", 16, [](Tdes& t) { t.Append(Text(wideCD)); }, Wide({'A', 'C', 'D'})},
        {"repeated", "a", 6, [](Tdes& t) { t.AppendRepeated('-', 9); }, "a-----"},
        {"repeated pairs", "", 9, [](Tdes& t) { t.AppendRepeated(KCyr, 9); }, Wide({0x410, 0x410, 0x410})},
        {"self", "abc", 8, [](Tdes& t) { t.Append(t); }, "abcabc"},
        {"self two-byte", ">>A!B!", 16, [](Tdes& t) { t.Append(t); }, Wide({'A', 'B', 'A', 'B'})},
    };
    RunEdits(cases, std::size(cases));

    // The Unicode flag of a source passes to the target, even when both hold 8-bit text.
    Tbuf<8> t("ab");
    std::string uniBytes = "c";
    Tptr uni;
    uni.SetRaw(uniBytes.data(), 1, 1, Tdes::KUnicode);
    t.Append(uni);
    EXPECT_TRUE(t.IsUnicode());
    t.Append(Tptr("d"));  // an existing flag stays
    EXPECT_TRUE(t.IsUnicode());
    // The text is "abcd" by now. AppendZ needs one of the 8 bytes for the NUL, so only "efg" of
    // the four new characters fits.
    EXPECT_STREQ(t.AppendZ(Tptr("efgh")), "abcdefg");
}

TEST(TextEditing, Numbers) {
    // INT_MIN has no positive int32_t counterpart, so its digits cannot come from a plain
    // negation. Only the low 8 bits of the base count: 0x110 acts as 0x10, that is 16. Base 1
    // appends nothing, and a number that does not fit keeps its leading characters.
    const EditCase cases[] = {
        {"-42", "", 16, [](Tdes& t) { t.AppendNum(-42); }, "-42"},
        {"most negative", "", 16, [](Tdes& t) { t.AppendNum(INT_MIN); }, "-2147483648"},
        {"zero", "x", 16, [](Tdes& t) { t.AppendNum(0); }, "x0"},
        {"255 hex", "", 16, [](Tdes& t) { t.AppendUnsigned(255, 16); }, "ff"},
        {"0 hex", "", 16, [](Tdes& t) { t.AppendUnsigned(0, 16); }, "0"},
        {"max", "", 16, [](Tdes& t) { t.AppendUnsigned(0xFFFFFFFFu, 10); }, "4294967295"},
        {"max hex", "", 16, [](Tdes& t) { t.AppendUnsigned(0xFFFFFFFFu, 16); }, "ffffffff"},
        {"binary", "", 16, [](Tdes& t) { t.AppendUnsigned(5, 2); }, "101"},
        {"base 36", "", 16, [](Tdes& t) { t.AppendUnsigned(35, 36); }, "z"},
        {"base from low 8 bits", "", 16, [](Tdes& t) { t.AppendUnsigned(255, 0x110); }, "ff"},
        {"no base 1", "", 16, [](Tdes& t) { t.AppendUnsigned(7, 1); }, ""},
        {"cut", "", 4, [](Tdes& t) { t.AppendNum(-12345); }, "-123"},
        {"two-byte digits", ">>A!", 16, [](Tdes& t) { t.AppendNum(-7); }, ">>A!-!7!"},
        {"Num empties", ">>A!", 16, [](Tdes& t) { t.Num(305); }, "305"},
    };
    RunEdits(cases, std::size(cases));

    // Num starts the text afresh, so no Unicode flag may remain afterwards.
    Tbuf<16> t;
    t.CopyZ(">>A!");
    t.ToWide();
    t.Num(1);
    EXPECT_FALSE(t.IsUnicode());
}

TEST(TextEditing, InsertingAndDeleting) {
    static const std::string wideCyr = Wide({0x410});
    // When space is short, the inserted text is cut and the old tail is kept: "abcdef" in 8 bytes
    // has room for "XY" only. Insert clamps its position, so -3 acts as 0 and 5 as the end, but
    // Delete with a negative start does nothing. Inserting a text into itself must use the content
    // from before the tail moves, giving "aabcbc". ReplaceChar never widens 8-bit text: it stores
    // just the low byte of the new character.
    const EditCase cases[] = {
        {"insert", "abef", 8, [](Tdes& t) { t.Insert(2, Tptr("cd")); }, "abcdef"},
        {"insert cut", "abcdef", 8, [](Tdes& t) { t.Insert(1, Tptr("XYZ")); }, "aXYbcdef"},
        {"insert two-byte", "ab", 8, [](Tdes& t) { t.Insert(1, Text(wideCyr)); }, Wide({'a', 0x410, 'b'})},
        {"insert beyond end", ">>A!B!", 8, [](Tdes& t) { t.Insert(5, Tptr("xyz")); }, ">>A!B!x!"},
        {"insert negative", "bc", 8, [](Tdes& t) { t.Insert(-3, Tptr("a")); }, "abc"},
        {"nothing fits", ">>A!B!", 7, [](Tdes& t) { t.Insert(0, Tptr("x")); }, ">>A!B!"},
        {"prepend", "cd", 8, [](Tdes& t) { t.Prepend(Tptr("ab")); }, "abcd"},
        {"insert itself", "abc", 8, [](Tdes& t) { t.Insert(1, t); }, "aabcbc"},
        {"insert itself two-byte", ">>A!B!", 16, [](Tdes& t) { t.Insert(1, t); }, Wide({'A', 'A', 'B', 'B'})},
        {"char", "ac", 8, [](Tdes& t) { t.InsertChar(1, 'b'); }, "abc"},
        {"char two-byte", ">>A!C!", 8, [](Tdes& t) { t.InsertChar(1, 0x2142); }, ">>A!B!C!"},
        {"char widens", "ab", 8, [](Tdes& t) { t.InsertChar(0, KCyr); }, Wide({0x410, 'a', 'b'})},
        {"char full", "abcd", 4, [](Tdes& t) { t.InsertChar(0, 'x'); }, "abcd"},
        {"char odd capacity", ">>A!B!", 7, [](Tdes& t) { t.InsertChar(0, 'x'); }, ">>A!B!"},
        {"delete two-byte", ">>A!B!C!", 8, [](Tdes& t) { t.Delete(1, 10); }, ">>A!"},
        {"delete", "abcdef", 8, [](Tdes& t) { t.Delete(2, 2); }, "abef"},
        {"delete at end", "abcdef", 8, [](Tdes& t) { t.Delete(6, 1); }, "abcdef"},
        {"delete negative", "abcdef", 8, [](Tdes& t) { t.Delete(-1, 2); }, "abcdef"},
        {"delete none", "abcdef", 8, [](Tdes& t) { t.Delete(0, 0); }, "abcdef"},
        {"replace", "a.b.c", 8, [](Tdes& t) { t.ReplaceChar('.', '/'); }, "a/b/c"},
        {"replace 0x21xx", "AAB", 8, [](Tdes& t) { t.ReplaceChar(0x2141, 0x2142); }, "BBB"},
        {"replace by pair", ">>A!.!B!", 8, [](Tdes& t) { t.ReplaceChar('.', KCyr); }, Wide({'A', 0x410, 'B'})},
        {"replace pair", Wide({'A', 0x410}), 8, [](Tdes& t) { t.ReplaceChar(KCyr, '-'); }, ">>A!-!"},
        {"replace keeps 8-bit form", "xax", 8, [](Tdes& t) { t.ReplaceChar('a', KCyr); },
         std::string("x") + char(KCyr & 0xFF) + "x"},
    };
    RunEdits(cases, std::size(cases));

    // Insert hands on the Unicode flag of its source just as Append does.
    Tbuf<16> t("ab");
    std::string uniBytes = "c";
    Tptr uni;
    uni.SetRaw(uniBytes.data(), 1, 1, Tdes::KUnicode);
    t.Insert(0, uni);
    EXPECT_TRUE(t.IsUnicode());
}

TEST(TextEditing, Trimming) {
    // Only space and tab are trimmed; line breaks stay. In two-byte text a blank is a whole pair
    // such as " !", and the marker survives even when no character is left.
    const EditCase cases[] = {
        {"both", "  ab\t ", 8, [](Tdes& t) { t.Trim(); }, "ab"},
        {"left", "\t x ", 8, [](Tdes& t) { t.TrimLeft(); }, "x "},
        {"right", " x \t", 8, [](Tdes& t) { t.TrimRight(); }, " x"},
        {"all blank", " \t ", 8, [](Tdes& t) { t.Trim(); }, ""},
        {"inner blanks stay", "a b", 8, [](Tdes& t) { t.Trim(); }, "a b"},
        {"two-byte right", ">>A! !\t!", 8, [](Tdes& t) { t.TrimRight(); }, ">>A!"},
        {"two-byte left", ">> !\t!A!", 8, [](Tdes& t) { t.TrimLeft(); }, ">>A!"},
        {"two-byte all blank", ">> ! !", 8, [](Tdes& t) { t.Trim(); }, ">>"},
        {"other blanks stay", "\nx\r", 8, [](Tdes& t) { t.Trim(); }, "\nx\r"},
    };
    RunEdits(cases, std::size(cases));
}

TEST(TextEditing, Searching) {
    Tbuf<16> empty;
    EXPECT_EQ(empty.Locate('a'), -1);
    EXPECT_EQ(empty.LocateReverse('a'), -1);
    Tbuf<16> t("abcdcd");
    // An empty needle is never found, and neither is one of length zero in FindBytes below,
    // although "d" itself occurs.
    EXPECT_EQ(t.Find(Tbuf<8>()), -1);
    EXPECT_EQ(t.Locate('c'), 2);
    // 0x2163 is 'c' in two-byte form and must match the single byte in 8-bit text.
    EXPECT_EQ(t.Locate(0x2163), 2);
    EXPECT_EQ(t.LocateReverse('c'), 4);
    EXPECT_EQ(t.Locate('z'), -1);
    EXPECT_EQ(t.Find(Tptr("cd")), 2);
    EXPECT_EQ(t.Find(Tptr("dc")), 3);
    EXPECT_EQ(t.Find(Tptr("ce")), -1);
    EXPECT_EQ(t.Find(Tptr("abcdcdx")), -1);
    EXPECT_EQ(t.FindBytes("d", 0), -1);

    // The characters have the positions A 0, Cyrillic 1, B 2, euro 3 and B 4; the results below
    // are these positions, not byte offsets.
    const std::string wide = Wide({'A', 0x410, 'B', 0x20AC, 'B'});
    Tptr w = Text(wide);
    EXPECT_EQ(w.Locate(KCyr), 1);
    EXPECT_EQ(w.Locate('B'), 2);
    EXPECT_EQ(w.LocateReverse('B'), 4);
    // The needle is the raw pair of 'B'. It lies at byte 6, behind the marker and two pairs, and
    // is reported as character 2.
    EXPECT_EQ(w.FindBytes("B!", 2), 2);
    // either side two-byte: compared as code points, so the 8-bit euro byte
    // finds the two-byte euro sign and 8-bit text finds two-byte letters
    const char euro[] = {'\x80', 'B', 0};
    // The byte 0x80 matches the euro sign at 3, and the 'B' after it matches at 4.
    EXPECT_EQ(w.Find(Tptr(euro)), 3);
    EXPECT_EQ(w.Find(Tptr("B")), 2);
    const std::string wideC = Wide({'C'});
    EXPECT_EQ(Tptr("ABC").Find(Text(wideC)), 2);
    EXPECT_EQ(Tptr("AB").Find(Text(wideC)), -1);
    Tptr view;
    // The view starts at the first 'B', with no marker right before it, yet it must still be read
    // as two-byte text. Positions count from its own start, and the Cyrillic letter before it is
    // out of reach.
    w.Mid(view, 2);
    EXPECT_EQ(view.Find(Tptr("B")), 0);
    EXPECT_EQ(view.Locate(KCyr), -1);
}

TEST(TextEditing, ParsingIntegers) {
    struct Case {
        std::string text;
        int32_t value, end;
    };
    // Values wrap at 32 bits: 2147483648 becomes INT_MIN, and 4294967297, which is 2^32 + 1,
    // becomes 1, with all ten digits consumed. The end position moves past leading blanks and a
    // sign even when no digit follows, so "- 5" gives 0 and stops at 1.
    const Case cases[] = {
        {"  -12ab", -12, 5},   {"+7", 7, 2},          {"-", 0, 1},         {"   ", 0, 3},
        {"abc", 0, 0},         {"\t42", 42, 3},       {"", 0, 0},          {"2147483647", INT_MAX, 10},
        {"2147483648", INT_MIN, 10},  {"4294967297", 1, 10},  {"- 5", 0, 1}, {"007x", 7, 3},
        {">> !-!1!2!x!", -12, 4},  // two-byte text: positions are characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -99, so a ParseInt that leaves the end position unset is noticed.
        int32_t end = -99;
        Tptr t = Text(c.text);
        EXPECT_EQ(t.ParseInt(&end), c.value);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(t.ToInt(), c.value);
        EXPECT_EQ(ParseIntZ(c.text.c_str()), c.value);
    }
    EXPECT_EQ(ParseIntZ(nullptr), 0);
}

// Every edit on every small capacity: nothing beyond the storage (the
// sanitizer watches the exact-size blocks) and two-byte text always whole
// pairs after its marker.
TEST(TextEditing, NeverBeyondCapacityNorHalfACharacter) {
    // Three characters and the marker take 8 bytes, so the smaller capacities have to cut this
    // text.
    static const std::string wide = Wide({'P', 0x410, 'Q'});
    const std::function<void(Tdes&)> edits[] = {
        [](Tdes& t) { t.AppendChar(KCyr); },
        [](Tdes& t) { t.AppendChar('x'); },
        [](Tdes& t) { t.Append(Text(wide)); },
        [](Tdes& t) { t.Append(Tptr("lmnop")); },
        [](Tdes& t) { t.AppendBytes(wide.data(), int32_t(wide.size())); },
        [](Tdes& t) { t.Insert(1, Text(wide)); },
        [](Tdes& t) { t.Insert(0, Tptr("uv")); },
        [](Tdes& t) { t.InsertChar(1, KCyr); },
        [](Tdes& t) { t.AppendNum(-123456); },
        [](Tdes& t) { t.AppendRepeated(KCyr, 3); },
        [](Tdes& t) { t.ToWide(); },
        [](Tdes& t) { t.PtrZ(); },
        [](Tdes& t) { t.ZeroTerminate(); },
        [](Tdes& t) { t.Delete(0, 1); },
        [](Tdes& t) { t.Format("%s%d", wide.c_str(), 42); },
        [](Tdes& t) { Tptr v; t.CopyFromUtf8(v, "\xD0\x90z\xE2\x82\xAC"); },
        [](Tdes& t) { Tptr v; t.CopyFromUtf16(v, reinterpret_cast<const uint16_t*>(u"\x0410yz")); },
        [](Tdes& t) { Tptr v; UnescapeTdes(v, t); t.Copy(v); },
    };
    // Empty, 8-bit and two-byte starts, since the edits take different paths for each form.
    for (const char* start : {"", "ab", ">>a!"}) {
        // Capacity 1 cannot hold even the marker, 2 holds the marker alone, and 3 leaves half a
        // pair; larger odd values repeat that last case with more characters.
        for (int32_t capacity = 1; capacity <= 12; ++capacity) {
            // The list is rotated so that each edit is once the first to meet the start text, and
            // the others then run on whatever it left. With 18 edits, first = 16 runs edits 16 and
            // 17 and then goes on from 0.
            for (size_t first = 0; first < std::size(edits); ++first) {
                // A new block for every rotation, so that no state carries over from the one
                // before.
                TExact t(capacity);
                t->CopyZ(start);  // cut between characters
                for (size_t k = 0; k < std::size(edits); ++k) {
                    edits[(first + k) % std::size(edits)](*t);
                    SCOPED_TRACE(testing::Message() << "start " << start << " capacity " << capacity
                                                    << " edit " << (first + k) % std::size(edits));
                    // Checked after every single edit, so the trace names the edit that broke the
                    // rule and not a later one.
                    ASSERT_LE(t->ByteLength(), capacity);
                    if (t->IsWide()) {
                        // The marker is two bytes long, so whole pairs after it always give an
                        // even length.
                        ASSERT_EQ(t->ByteLength() % 2, 0) << Bytes(*t);
                    }
                }
            }
        }
    }
}

}  // namespace edit_test

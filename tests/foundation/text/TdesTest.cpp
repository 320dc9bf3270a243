// Descriptors: layout, character model, views, copies and termination.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/Tdes.h"
#include "tests/foundation/text/TextTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace tdes_test {

using texttest::Bytes;
using texttest::TExact;
using texttest::Wide;

namespace {

// 8-bit text carrying the Unicode flag, over caller storage.
Tptr UnicodeText(std::string& aStorage) {
    Tptr t;
    t.SetRaw(aStorage.data(), int32_t(aStorage.size()), int32_t(aStorage.size()), Tdes::KUnicode);
    return t;
}

} // namespace

TEST(TextDescriptor, LayoutAndConstruction) {
    Tbuf<8> buf;
    EXPECT_EQ(buf.Ptr(), reinterpret_cast<uint8_t*>(&buf) + 8);
    EXPECT_EQ(buf.ByteLength(), 0);
    EXPECT_EQ(buf.Capacity(), 8);
    EXPECT_EQ(std::memcmp(buf.Ptr(), "\0\0\0\0", 4), 0);
    EXPECT_FALSE(buf.IsUnicode());

    char text[] = "abc";
    Tptr ptr(text);
    uint8_t* stored = nullptr;
    std::memcpy(&stored, reinterpret_cast<uint8_t*>(&ptr) + 8, sizeof stored);
    EXPECT_EQ(stored, reinterpret_cast<uint8_t*>(text));
    EXPECT_EQ(ptr.Length(), 3);
    EXPECT_EQ(ptr.Capacity(), 4);

    Tptr none;
    EXPECT_EQ(none.Length(), 0);
    EXPECT_EQ(none.Capacity(), 0);
    EXPECT_EQ(none.Ptr(), nullptr);
    EXPECT_STREQ(none.PtrZ(), "");
    EXPECT_STREQ(none.CStr(), "");
    EXPECT_STREQ(none.TerminatedPtr(), "");
    none.ZeroTerminate();  // no storage: nothing to write

    Tdes* heap = NewHeapDes(10);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->ByteLength(), 0);
    EXPECT_EQ(heap->Capacity(), 10);
    EXPECT_EQ(heap->Ptr(), reinterpret_cast<uint8_t*>(heap) + sizeof(Tptr));
    heap->CopyZ("0123456789xyz");
    EXPECT_EQ(Bytes(*heap), "0123456789");
    DeleteHeapDes(heap);
}

TEST(TextDescriptor, FormIsJudgedOnContent) {
    struct Case {
        std::string bytes;
        int32_t wide, length;
        uint32_t first;
    };
    const Case cases[] = {
        {">>A!", 1, 1, 0x41},
        {">>", 1, 0, 0},
        {">", 0, 1, '>'},
        {">A", 0, 2, '>'},
        {"abc", 0, 3, 'a'},
        {Wide({0x410, 0x41}), 1, 2, EncodeWideChar(0x410)},
        {">>A", 1, 0, 0},  // an odd byte is no character
    };
    for (const Case& c : cases) {
        std::string storage = c.bytes;
        Tptr t(storage.data(), int32_t(storage.size()));
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(t.IsWide(), c.wide);
        EXPECT_EQ(t.Length(), c.length);
        EXPECT_EQ(t.CharAt(0), c.first);
        EXPECT_EQ(t.CharAt(-1), 0u);
        EXPECT_EQ(t.CharAt(c.length), 0u);
    }
}

TEST(TextDescriptor, EncodeWideCharExamples) {
    const std::pair<uint32_t, uint16_t> cases[] = {
        {0x0100, 0x244F}, {0x20AC, 0x4B5E}, {0x4E00, 0x82C4}, {0xFFFF, 0xF895}, {0x9FFF, 0xE564},
        {0xF000, 0xE565}, {0x0041, 0x2141}, {0x00E9, 0x21E9},
        // not storable: "?"
        {0xA000, 0x213F}, {0xD800, 0x213F}, {0xEFFF, 0x213F}, {0x10000, 0x213F}, {0x1F600, 0x213F},
        {0x0080, 0x213F}, {0x00A7, 0x213F}, {0x00BD, 0x213F}, {0x00BE, 0x213F},
    };
    for (auto [cp, code] : cases) EXPECT_EQ(EncodeWideChar(cp), code) << std::hex << cp;

    const std::pair<uint32_t, uint32_t> decoded[] = {
        {0x80, 0x20AC}, {0xA7, 0x0131}, {0xBD, 0x0141}, {0xBE, 0x0142}, {0x2141, 0x41},
        {0x41, 0x41}, {0x21E9, 0xE9}, {0x2180, 0x20AC}, {0x244F, 0x100},
    };
    for (auto [code, cp] : decoded) EXPECT_EQ(DecodeWideChar(code), cp) << std::hex << code;
}

TEST(TextDescriptor, EveryStorableCodePointRoundTrips) {
    Tbuf<8> one;
    one.CopyZ(">>??");
    auto check = [&](uint32_t cp) {
        const uint16_t code = EncodeWideChar(cp);
        const uint8_t low = code & 0xFF, high = code >> 8;
        ASSERT_EQ(DecodeWideChar(code), cp) << std::hex << cp;
        ASSERT_GE(code, 0x244F);
        ASSERT_GE(high, 36);
        for (uint8_t b : {low, high}) {
            ASSERT_TRUE(b >= 35 && b <= 249 && b != '%' && b != '\\' && b != '"' && b != '!') << std::hex << cp;
        }
        // stored and read back as a character of two-byte text
        one.SetCharAt(0, code);
        ASSERT_EQ(one.CharAt(0), code);
    };
    for (uint32_t cp = 0x100; cp <= 0x9FFF; ++cp) check(cp);
    for (uint32_t cp = 0xF000; cp <= 0xFFFF; ++cp) check(cp);
}

TEST(TextDescriptor, ViewsOfEightBitText) {
    std::string storage = "abcdef";
    Tptr src = UnicodeText(storage);
    struct Case {
        const char* name;
        Tptr (*make)(const Tdes&);
        const char* bytes;
    };
    const Case cases[] = {
        {"Left 2", [](const Tdes& s) { Tptr v; return s.Left(v, 2); }, "ab"},
        {"Left 10", [](const Tdes& s) { Tptr v; return s.Left(v, 10); }, "abcdef"},
        {"Left -1", [](const Tdes& s) { Tptr v; return s.Left(v, -1); }, ""},
        {"Right 2", [](const Tdes& s) { Tptr v; return s.Right(v, 2); }, "ef"},
        {"Right 10", [](const Tdes& s) { Tptr v; return s.Right(v, 10); }, "abcdef"},
        {"Mid 2", [](const Tdes& s) { Tptr v; return s.Mid(v, 2); }, "cdef"},
        {"Mid 10", [](const Tdes& s) { Tptr v; return s.Mid(v, 10); }, ""},
        {"MidLen 1 2", [](const Tdes& s) { Tptr v; return s.MidLen(v, 1, 2); }, "bc"},
        {"MidLen 4 10", [](const Tdes& s) { Tptr v; return s.MidLen(v, 4, 10); }, "ef"},
        {"MidLen 10 2", [](const Tdes& s) { Tptr v; return s.MidLen(v, 10, 2); }, ""},
        {"MidLen -3 2", [](const Tdes& s) { Tptr v; return s.MidLen(v, -3, 2); }, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tptr view = c.make(src);
        EXPECT_EQ(Bytes(view), c.bytes);
        EXPECT_EQ(view.Capacity(), view.ByteLength());
        EXPECT_TRUE(view.IsUnicode());
        EXPECT_FALSE(view.HasWideViewFlag());
    }
    EXPECT_EQ(storage, "abcdef");
}

TEST(TextDescriptor, ViewsOfTwoByteText) {
    Tbuf<16> src;
    src.CopyZ(">>A!B!C!");
    struct Case {
        const char* name;
        Tptr (*make)(const Tdes&);
        int32_t offset;       // where the view starts in the source
        const char* bytes;    // what it designates
        bool viewFlag;
        std::string copied;   // a Tbuf copy of it
    };
    const Case cases[] = {
        {"Mid 1", [](const Tdes& s) { Tptr v; return s.Mid(v, 1); }, 2, "A!B!C!", true, Wide({'B', 'C'})},
        {"Mid 2", [](const Tdes& s) { Tptr v; return s.Mid(v, 2); }, 4, "B!C!", true, Wide({'C'})},
        {"Mid 3", [](const Tdes& s) { Tptr v; return s.Mid(v, 3); }, 8, "", false, ""},
        {"Mid 0", [](const Tdes& s) { Tptr v; return s.Mid(v, 0); }, 0, ">>A!B!C!", false, Wide({'A', 'B', 'C'})},
        {"Left 2", [](const Tdes& s) { Tptr v; return s.Left(v, 2); }, 0, ">>A!B!", false, Wide({'A', 'B'})},
        {"Left 5", [](const Tdes& s) { Tptr v; return s.Left(v, 5); }, 0, ">>A!B!C!", false, Wide({'A', 'B', 'C'})},
        {"Right 1", [](const Tdes& s) { Tptr v; return s.Right(v, 1); }, 4, "B!C!", true, Wide({'C'})},
        {"Right 3", [](const Tdes& s) { Tptr v; return s.Right(v, 3); }, 0, ">>A!B!C!", false, Wide({'A', 'B', 'C'})},
        {"MidLen 1 1", [](const Tdes& s) { Tptr v; return s.MidLen(v, 1, 1); }, 2, "A!B!", true, Wide({'B'})},
        {"MidLen 2 5", [](const Tdes& s) { Tptr v; return s.MidLen(v, 2, 5); }, 4, "B!C!", true, Wide({'C'})},
        {"MidLen 0 1", [](const Tdes& s) { Tptr v; return s.MidLen(v, 0, 1); }, 0, ">>A!", false, Wide({'A'})},
        {"MidLen 1 0", [](const Tdes& s) { Tptr v; return s.MidLen(v, 1, 0); }, 2, "A!", true, Wide({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tptr view = c.make(src);
        EXPECT_EQ(view.Ptr(), src.Ptr() + c.offset);
        EXPECT_EQ(Bytes(view), c.bytes);
        EXPECT_EQ(view.HasWideViewFlag(), c.viewFlag);
        EXPECT_EQ(view.Capacity(), view.ByteLength());
        Tbuf<16> copy(view);
        EXPECT_EQ(Bytes(copy), c.copied);
        EXPECT_FALSE(copy.HasWideViewFlag());
        char out[16];
        EXPECT_STREQ(view.CopyToBuffer(out, sizeof out), c.copied.c_str());
    }
    EXPECT_EQ(Bytes(src), ">>A!B!C!");  // no copy writes the marker into a view

    Tptr mid;
    src.Mid(mid, 1);
    EXPECT_EQ(mid.Length(), 2);
    EXPECT_EQ(mid.CharAt(0), uint32_t('B'));
    Tptr again(mid);  // a Tptr made from a view stays a view
    EXPECT_TRUE(again.HasWideViewFlag());
    EXPECT_EQ(again.CharAt(1), uint32_t('C'));
}

TEST(TextDescriptor, CopiesCutToCapacityAtCharacterBoundaries) {
    // 600 bytes into 512: the first 512 stay; PtrZ drops one byte, and in
    // two-byte form one more.
    Tbuf<512> narrow;
    narrow.CopyBytes(std::string(600, 'x').data(), 600);
    EXPECT_EQ(narrow.ByteLength(), 512);
    narrow.PtrZ();
    EXPECT_EQ(narrow.ByteLength(), 511);
    EXPECT_EQ(narrow.Ptr()[511], 0);

    std::string longWide = ">>";
    for (int i = 0; i < 299; ++i) longWide += "x!";
    Tptr wideSrc(longWide.data(), int32_t(longWide.size()));
    Tbuf<512> wide;
    wide.Copy(wideSrc);
    EXPECT_EQ(wide.ByteLength(), 512);
    EXPECT_STREQ(wide.PtrZ(), longWide.substr(0, 510).c_str());
    EXPECT_EQ(wide.ByteLength(), 510);

    Tbuf<16> abc;
    abc.CopyZ(">>A!B!C!");
    Tptr midView;
    abc.Mid(midView, 1);
    struct Case {
        int32_t capacity;
        std::string fromText, fromView, fromBytes;
    };
    const Case cases[] = {
        {1, "", "", ""},
        {2, ">>", ">>", ">>"},
        {3, ">>", ">>", ">>"},
        {5, ">>A!", ">>B!", ">>A!"},
        {7, ">>A!B!", ">>B!C!", ">>A!B!"},
        {8, ">>A!B!C!", ">>B!C!", ">>A!B!C!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        TExact a(c.capacity), b(c.capacity), d(c.capacity);
        a->Copy(abc);
        EXPECT_EQ(Bytes(*a), c.fromText);
        b->Copy(midView);
        EXPECT_EQ(Bytes(*b), c.fromView);
        d->CopyBytes(">>A!B!C!", 8);
        EXPECT_EQ(Bytes(*d), c.fromBytes);
        std::vector<char> out(size_t(c.capacity) + 1);
        abc.CopyToBuffer(out.data(), c.capacity + 1);
        EXPECT_EQ(std::string(out.data()), c.fromText);
    }
    // 8-bit text is cut at the byte
    TExact five(5);
    five->CopyZ("abcdefgh");
    EXPECT_EQ(Bytes(*five), "abcde");
}

TEST(TextDescriptor, CopyMidCountsWholeCharacters) {
    Tbuf<16> wide;
    wide.CopyZ(">>A!B!C!D!");
    wide.ToWide();  // sets the Unicode flag
    struct Case {
        int32_t capacity, pos, count;
        std::string expected;
    };
    const Case cases[] = {
        {16, 1, 2, Wide({'B', 'C'})}, {16, 3, 10, Wide({'D'})}, {16, 9, 1, ">>"},
        {16, -2, 1, Wide({'A'})},     {7, 0, 4, Wide({'A', 'B'})}, {5, 1, 3, Wide({'B'})},
        {1, 0, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity * 100 + c.pos);
        TExact dst(c.capacity);
        wide.CopyMid(*dst, c.pos, c.count);
        EXPECT_EQ(Bytes(*dst), c.expected);
        EXPECT_TRUE(dst->IsUnicode());
    }
    Tbuf<16> dst;
    EXPECT_EQ(Bytes(wide.CopyFrom(dst, 2)), Wide({'C', 'D'}));
    EXPECT_EQ(Bytes(wide.CopyTail(dst, 1)), Wide({'D'}));
    EXPECT_EQ(Bytes(wide.CopyTail(dst, 9)), Wide({'A', 'B', 'C', 'D'}));

    Tbuf<16> narrow("abcdef");
    EXPECT_EQ(Bytes(narrow.CopyMid(dst, 2, 3)), "cde");
    EXPECT_FALSE(dst.IsUnicode());
    EXPECT_EQ(Bytes(narrow.CopyFrom(dst, 4)), "ef");
    EXPECT_EQ(Bytes(narrow.CopyTail(dst, 2)), "ef");
    EXPECT_EQ(Bytes(narrow.CopyTail(dst, 10)), "abcdef");
    TExact three(3);
    EXPECT_EQ(Bytes(narrow.CopyMid(*three, 1, 5)), "bcd");
}

TEST(TextDescriptor, FlagsFollowTheirSources) {
    std::string storage = "abc";
    Tptr uni = UnicodeText(storage);
    Tbuf<8> t;
    t.Copy(uni);
    EXPECT_TRUE(t.IsUnicode());
    Tptr fromDes(t);  // a Tptr made from a Tdes drops the Unicode flag
    EXPECT_FALSE(fromDes.IsUnicode());
    t.CopyZ("xy");
    EXPECT_FALSE(t.IsUnicode());
    t.Copy(uni);
    t.CopyBytes("q", 1);
    EXPECT_FALSE(t.IsUnicode());
    t.ToWide();
    EXPECT_TRUE(t.IsUnicode());
    EXPECT_EQ(Bytes(t), ">>q!");
    t.SetLength(0);
    EXPECT_FALSE(t.IsUnicode());
    EXPECT_FALSE(t.IsWide());
}

TEST(TextDescriptor, FormConversion) {
    Tbuf<16> t("abc");
    t.ToWide();
    EXPECT_EQ(Bytes(t), ">>a!b!c!");
    t.ToWide();  // already two-byte: unchanged
    EXPECT_EQ(Bytes(t), ">>a!b!c!");
    t.ToNarrow();
    EXPECT_EQ(Bytes(t), "abc");

    Tbuf<16> mixed;
    mixed.CopyZ(Wide({'A', 0x410}).c_str());
    mixed.ToNarrow();
    EXPECT_EQ(Bytes(mixed), std::string("A") + char(EncodeWideChar(0x410) & 0xFF));

    Tbuf<8> empty;
    empty.ToWide();
    EXPECT_EQ(Bytes(empty), ">>");

    // Widening keeps what fits: (capacity - 2) / 2 characters.
    for (int32_t capacity : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(capacity);
        TExact small(capacity, "abcdef");
        small->ToWide();
        const std::string expected =
            capacity < 2 ? std::string("abcdef").substr(0, size_t(capacity))
                         : ">>" + std::string("a!b!c!").substr(0, size_t((capacity - 2) / 2 * 2));
        EXPECT_EQ(Bytes(*small), expected);
    }

    uint8_t raw[12] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(WidenInPlace(raw, 4, 12), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 10), ">>w!x!y!z!");
    EXPECT_EQ(WidenInPlace(raw, 10, 12), 10);  // already two-byte
}

TEST(TextDescriptor, LengthAndCharacters) {
    Tbuf<9> t;
    t.CopyZ(">>A!B!");
    EXPECT_EQ(t.Length(), 2);
    EXPECT_EQ(t.MaxLength(), 3);
    t.SetLength(5);  // cut to the capacity, between characters
    EXPECT_EQ(t.ByteLength(), 8);
    t.SetLength(1);
    EXPECT_EQ(Bytes(t), ">>A!");
    t.SetLength(2);  // lengthening exposes what the storage holds
    EXPECT_EQ(Bytes(t), ">>A!B!");

    EXPECT_EQ(t.IsLatin1Only(), 1);
    const uint16_t cyr = EncodeWideChar(0x410);
    t.SetCharAt(1, cyr);
    EXPECT_EQ(t.CharAt(1), cyr);
    EXPECT_EQ(t.IsLatin1Only(), 0);
    t.SetCharAt(1, 0x2142);  // 0x2100 + b stores the 8-bit character b
    EXPECT_EQ(Bytes(t), ">>A!B!");
    EXPECT_EQ(t.IsLatin1Only(), 1);
    t.SetCharAt(2, 'Z');  // outside the text: ignored
    EXPECT_EQ(Bytes(t), ">>A!B!");

    Tbuf<8> narrow("ab");
    EXPECT_EQ(narrow.MaxLength(), 8);
    narrow.SetCharAt(0, cyr);  // 8-bit form keeps the low byte
    EXPECT_EQ(narrow.CharAt(0), uint32_t(cyr & 0xFF));
    EXPECT_FALSE(narrow.IsWide());
    narrow.SetLength(20);
    EXPECT_EQ(narrow.ByteLength(), 8);
    narrow.FillZ();
    EXPECT_EQ(Bytes(narrow), std::string(8, '\0'));
}

TEST(TextDescriptor, Termination) {
    const char* literal = "abc";  // read-only: terminating must not write
    Tptr lit(literal);
    EXPECT_EQ(lit.PtrZ(), literal);
    EXPECT_EQ(lit.CStr(), literal);
    EXPECT_EQ(lit.TerminatedPtr(), literal);

    TExact full(4, "abcd");
    EXPECT_STREQ(full->TerminatedPtr(), "abc");  // over the last byte
    EXPECT_EQ(full->ByteLength(), 4);

    TExact full2(4, "abcd");
    full2->ZeroTerminate();
    EXPECT_EQ(Bytes(*full2), "abc");

    TExact wideFull(8, ">>A!B!C!");
    EXPECT_STREQ(wideFull->PtrZ(), ">>A!B!");
    EXPECT_EQ(wideFull->Length(), 2);

    TExact wideOdd(7, ">>A!B!");
    EXPECT_STREQ(wideOdd->PtrZ(), ">>A!B!");  // room for the NUL
    TExact wideFull2(6, ">>A!B!");
    wideFull2->ZeroTerminate();
    EXPECT_EQ(Bytes(*wideFull2), ">>A!");

    Tbuf<8> empty;
    EXPECT_NE(empty.CStr(), reinterpret_cast<const char*>(empty.Ptr()));
    EXPECT_STREQ(empty.CStr(), "");
    EXPECT_NE(empty.PtrZ(), reinterpret_cast<const char*>(empty.Ptr()));

    Tbuf<8> t;
    t.CopyPtrZ(Tptr("hello world"));
    EXPECT_STREQ(reinterpret_cast<const char*>(t.Ptr()), "hello w");
}

TEST(TextDescriptor, AllocMakesATerminatedHeapCopy) {
    Tbuf<16> src;
    src.CopyZ(">>A!B!C!");
    Tptr view;
    src.Mid(view, 1);
    Tdes* copy = view.Alloc();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Bytes(*copy), Wide({'B', 'C'}));
    EXPECT_EQ(copy->Capacity(), view.ByteLength() + 1);
    EXPECT_EQ(copy->Ptr()[copy->ByteLength()], 0);
    DeleteHeapDes(copy);

    test::ScopedAllocFailure fail(1, true);
    EXPECT_EQ(src.Alloc(), nullptr);
    EXPECT_EQ(NewHeapDes(4), nullptr);
}

}  // namespace tdes_test

#include <gtest/gtest.h>

#include <string>

#include "services/tagged/OstragArg.h"
#include "services/xmsg/XMsgArgument.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace tagged_test {

using namespace services_test;

namespace {

std::string Encoded(const COstragArg& aValue, bool aWithKey = false) {
    TByteBuffer out;
    EXPECT_EQ(aValue.Encode(out, aWithKey), 1);
    return Hex(ToBytes(out));
}

// Decodes without key byte and expects every byte to be used.
bool DecodeAll(COstragArg& aOut, const TBytes& aBytes) {
    const uint8_t* end = aOut.Decode(aBytes.data(), int32_t(aBytes.size()), true);
    return end == aBytes.data() + aBytes.size();
}

} // namespace

TEST(TaggedMessages, WorkedExamples) {
    COstragMsg table;
    table.CreateTable(2);
    table.SetIntegerItem(1, 3);
    table.SetTextItem(2, "ab");
    EXPECT_EQ(Encoded(table), "12 01 C2 03 02 40 02 61 62");

    COstragMsg list;
    list.CreateList(2);
    list.SetBoolItem(0, true);
    list.SetIntegerItem(0, -300);
    EXPECT_EQ(Encoded(list), "22 C1 C5 01 2C");

    COstragMsg read;
    ASSERT_TRUE(DecodeAll(read, FromHex("12 01 C2 03 02 40 02 61 62")));
    EXPECT_EQ(read.Type(), COstragArg::ETable);
    EXPECT_EQ(read.Count(), 2);
    EXPECT_EQ(read.FindByKey(1)->IntValue(), 3);
    EXPECT_STREQ(Tbuf<8>(read.FindByKey(2)->TextUtf8()).PtrZ(), "ab");
    EXPECT_EQ(read.FindByKey(3), nullptr);
    ASSERT_TRUE(DecodeAll(read, FromHex("22 C1 C5 01 2C")));
    EXPECT_TRUE(read.ItemAt(0)->BoolValue());
    EXPECT_EQ(read.ItemAt(1)->IntValue(), -300);
    EXPECT_EQ(read.ItemAt(1)->Type(), COstragArg::EInt16);
    EXPECT_EQ(read.FindByKey(0), nullptr);  // a list has no keys
}

TEST(TaggedMessages, IntegerFormsFollowTheTypeHeld) {
    const struct { int64_t value; const char* wire; uint8_t type; } narrowest[] = {
        {255, "C2 FF", COstragArg::EInt8},
        {-256, "C5 01 00", COstragArg::EInt16},
        {65536, "C6 00 01 00 00", COstragArg::EInt32},
        {int64_t(1) << 31, "C8 00 00 00 00 80 00 00 00", COstragArg::EInt64},
        {-65535, "C5 FF FF", COstragArg::EInt16},
        {0, "C2 00", COstragArg::EInt8},
        {INT32_MIN, "C7 80 00 00 00", COstragArg::EInt32},
    };
    for (const auto& c : narrowest) {
        COstragArg value;
        value.SetInteger(c.value);
        EXPECT_EQ(value.Type(), c.type) << c.value;
        EXPECT_EQ(Encoded(value), c.wire) << c.value;
    }
    // A small value held as 32 bits keeps its four magnitude bytes.
    COstragArg held;
    held.SetInteger(COstragArg::EInt32, 5);
    EXPECT_EQ(Encoded(held), "C6 00 00 00 05");
    // A four-byte magnitude with its top bit set reads as a 64-bit value.
    const struct { const char* wire; int64_t value; uint8_t type; } decoded[] = {
        {"C6 80 00 00 00", int64_t(1) << 31, COstragArg::EInt64},
        {"C7 80 00 00 00", INT32_MIN, COstragArg::EInt64},
        {"C6 7F FF FF FF", INT32_MAX, COstragArg::EInt32},
        {"C9 80 00 00 00 00 00 00 00", INT64_MIN, COstragArg::EInt64},
    };
    for (const auto& c : decoded) {
        COstragArg value;
        ASSERT_TRUE(DecodeAll(value, FromHex(c.wire))) << c.wire;
        EXPECT_EQ(value.Type(), c.type) << c.wire;
        EXPECT_EQ(value.Int64Value(), c.value) << c.wire;
    }
    COstragArg tooBig;
    EXPECT_EQ(tooBig.Decode(FromHex("C8 80 00 00 00 00 00 00 00").data(), 9, true), nullptr);
}

TEST(TaggedMessages, ContainerCountsTextsAndBuffers) {
    COstragArg table;
    table.CreateTable(8);
    for (uint8_t k = 1; k <= 8; ++k) table.SetIntegerItem(k, k);
    EXPECT_EQ(Encoded(table).substr(0, 5), "18 08");
    COstragArg list;
    list.CreateList(300);
    for (int32_t i = 0; i < 300; ++i) list.SetNullItem(0);
    TByteBuffer out;
    ASSERT_EQ(list.Encode(out, false), 1);
    EXPECT_EQ(Hex(out.Data(), 2), "29 2C");
    EXPECT_EQ(out.Length(), 302);
    COstragArg back;
    ASSERT_TRUE(DecodeAll(back, ToBytes(out)));
    EXPECT_EQ(back.Count(), 300);
    EXPECT_EQ(back.Capacity(), 300);

    // Texts: 20,000 characters are refused; a UTF-8 form beyond 16,383
    // bytes is cut on the wire (between characters).
    const std::string longText(20000, 'x');
    COstragArg text;
    text.SetText("kept");
    EXPECT_EQ(text.SetText(longText.c_str()), 0);
    EXPECT_STREQ(Tbuf<8>(text.TextUtf8()).PtrZ(), "kept");
    const std::string latin(10000, '\xE9');  // two UTF-8 bytes each
    ASSERT_EQ(text.SetText(latin.c_str()), 1);
    out.Clear();
    text.Encode(out, false);
    EXPECT_EQ(Hex(out.Data(), 2), "7F FE");  // 16,382: the next character would not fit
    EXPECT_EQ(out.Length(), 2 + 16382);
    // Latin-1 bytes become two-byte UTF-8.
    COstragArg e;
    e.SetText("\xE9t\xE9");
    EXPECT_EQ(Encoded(e), "40 05 C3 A9 74 C3 A9");
    Tbuf<16> system;
    e.GetText(system);
    EXPECT_EQ(system.Length(), 3);
    EXPECT_EQ(system.CharAt(0), 0xE9u);

    // Buffers: up to 16,383 bytes; more cannot be written and is refused.
    COstragArg buffer;
    const std::string bytes(16384, '\x01');
    EXPECT_EQ(buffer.SetBuffer(bytes.data(), 16384), 0);
    EXPECT_EQ(buffer.SetBuffer(bytes.data(), 16383), 1);
    out.Clear();
    EXPECT_EQ(buffer.Encode(out, false), 1);
    EXPECT_EQ(Hex(out.Data(), 2), "BF FF");
}

TEST(TaggedMessages, BuildersReadersAndCopies) {
    COstragArg list;
    list.CreateList(1);
    COstragArg integer;
    integer.SetInteger(7);
    EXPECT_EQ(list.FindByKey(0), nullptr);
    EXPECT_EQ(integer.FindByKey(0), nullptr);
    COstragArg table;
    table.CreateTable(2);
    table.SetIntegerItem(5, 1);
    table.SetIntegerItem(6, 2);
    table.SetIntegerItem(5, 9);  // replaced, not appended
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.FindByKey(5)->IntValue(), 9);
    table.SetIntegerItem(7, 3);  // full: nothing happens
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.FindByKey(7), nullptr);
    EXPECT_EQ(table.ItemAt(2), nullptr);
    // A deep copy with nested containers.
    COstragMsg outer;
    outer.CreateTable(2);
    outer.SetItem(1, table);
    outer.SetTextItem(2, "x");
    COstragMsg copy;
    ASSERT_EQ(copy.CopyFrom(&outer), 1);
    outer.Clear();
    EXPECT_EQ(Encoded(copy), "12 01 12 05 C2 09 06 C2 02 02 40 01 78");
    // Readers on an argument that holds nothing.
    COstragArg nothing;
    EXPECT_TRUE(nothing.IsEmpty());
    EXPECT_EQ(nothing.Count(), 0);
    EXPECT_EQ(nothing.Data(), nullptr);
    EXPECT_EQ(nothing.AppendItem(), nullptr);
    // The conversion into XMsg arguments.
    TXMsgArgument xmsg;
    EXPECT_EQ(integer.ToXMsgArgument(xmsg), 1);
    EXPECT_EQ(xmsg.GetInt(), 7);
    EXPECT_EQ(table.ToXMsgArgument(xmsg), 0);
    EXPECT_EQ(xmsg.GetInt(), 7);
}

TEST(TaggedMessages, BadInputFailsWhole) {
    const char* bad[] = {
        "",                 // nothing
        "13 01 C2 03 02 C2 04",  // three items announced, two present
        "00", "0E", "30", "3F", "CA", "FF",  // invalid tags
        "41 05 61 62",      // a text longer than the input
        "C6 00 01",         // a cut magnitude
        "1F FF",            // 2,047 items announced in two bytes
        "28",               // a long count without its byte
    };
    for (const char* hex : bad) {
        COstragArg value;
        value.SetInteger(1);
        const TBytes bytes = FromHex(hex);
        EXPECT_EQ(value.Decode(bytes.data(), int32_t(bytes.size()), true), nullptr) << hex;
        EXPECT_EQ(value.Type(), COstragArg::ENull) << hex;
    }
    // Nesting beyond 64 lists is refused; 64 are read.
    for (int32_t depth : {64, 65}) {
        TBytes nested(size_t(depth), 0x21);
        nested.push_back(0x0F);
        COstragArg value;
        EXPECT_EQ(DecodeAll(value, nested), depth <= COstragArg::KMaxDepth) << depth;
    }
    // Every cut of a valid message fails.
    COstragMsg message;
    message.CreateTable(3);
    message.SetTextItem(1, "position");
    message.SetIntegerItem(2, -70000);
    COstragArg inner;
    inner.CreateList(2);
    inner.SetBufferItem(0, "\x01\x02", 2);
    inner.SetBoolItem(0, false);
    message.SetItem(3, inner);
    TByteBuffer out;
    ASSERT_EQ(message.Encode(out, true), 1);
    const TBytes whole = ToBytes(out);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        COstragArg value;
        EXPECT_EQ(value.Decode(whole.data(), int32_t(cut), false), nullptr) << cut;
    }
    COstragArg value;
    EXPECT_EQ(value.Decode(whole.data(), int32_t(whole.size()), false), whole.data() + whole.size());
    // DecodeValue of nothing gives the input back.
    EXPECT_EQ(value.DecodeValue(whole.data(), 0), whole.data());
    // Encoding into a buffer that is too small writes nothing.
    uint8_t small[4] = {9, 9, 9, 9};
    EXPECT_EQ(message.EncodeToBuffer(small, 4, false), small);
    EXPECT_EQ(small[0], 9);
    int32_t room = 64;
    uint8_t big[64];
    EXPECT_EQ(message.EncodeInPlace(big, room), int32_t(whole.size()) - 1);
}

TEST(TaggedMessages, AllocationFailuresLeaveNothingBehind) {
    COstragMsg message;
    message.CreateTable(2);
    message.SetTextItem(1, "abc");
    COstragArg list;
    list.CreateList(3);
    list.SetIntegerItem(0, int64_t(1) << 40);
    list.SetBufferItem(0, "xy", 2);
    message.SetItem(2, list);
    TByteBuffer out;
    message.Encode(out, false);
    const TBytes bytes = ToBytes(out);
    test::ForEachAllocationFailure([&] {
        COstragArg read;
        const bool ok = read.Decode(bytes.data(), int32_t(bytes.size()), true) != nullptr;
        COstragArg copy;
        const bool copied = ok && copy.CopyFrom(&read);
        return !ok || !copied;
    });
}

}  // namespace tagged_test

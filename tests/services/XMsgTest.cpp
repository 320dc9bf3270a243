/*
 * Checks the XMsg wire format from single bit codes up to whole messages, mostly against literal
 * bytes. Small helpers code, decode and write into byte vectors that gtest can compare. The reply
 * tests write a CXMsgReply, parse the bytes into a fresh object and compare, plain and coded, with
 * and without a trailer. Others feed cut, oversized or malformed input, or make allocations fail,
 * and expect a definite error code.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/common/OnlineCodes.h"
#include "services/xmsg/DecimalField.h"
#include "services/xmsg/Huffman.h"
#include "services/xmsg/RunLength.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace x_msg_test {

using namespace services_test;

namespace {

// Goes from the highest bit down, the order in which the coder emits them, and keeps leading
// zeros: '2' gives "01111".
std::string CodeBits(uint8_t aByte) {
    const THuffmanCode& code = XMsgHuffmanCode();
    std::string bits;
    for (int32_t i = code.Length(aByte) - 1; i >= 0; --i) bits += (code.Code(aByte) >> i) & 1 ? '1' : '0';
    return bits;
}

TBytes Encode(const TBytes& aPlain) {
    TByteBuffer out;
    EXPECT_EQ(HuffmanEncode(aPlain.data(), int32_t(aPlain.size()), out), 1);
    return ToBytes(out);
}

TBytes Decode(const TBytes& aCoded, int32_t* aFailed = nullptr) {
    CBufSource source(aCoded.data(), int32_t(aCoded.size()));
    CHuffmanDecompressor decoder(source);
    TBytes out;
    uint8_t chunk[7];  // odd pieces: the decoder keeps its state across reads
    for (int32_t got; (got = decoder.Read(chunk, sizeof chunk)) > 0;) out.insert(out.end(), chunk, chunk + got);
    // Read returns no more bytes both at the end of the data and on damaged input; only Failed()
    // tells the two apart.
    if (aFailed) *aFailed = decoder.Failed();
    return out;
}

TBytes Written(const CXMsgReply& aReply) {
    TByteBuffer out;
    EXPECT_GT(aReply.Write(out), 0);
    return ToBytes(out);
}

// A reply holding one argument of every type.
void FillEveryType(CXMsgReply& aReply) {
    // Mime and XML are typed up front because SetString alone makes a string and SetContent alone
    // a buffer; the other arguments take their type from the first setter.
    TXMsgArgument boolean, integer, text, list, table, mime(TXMsgArgument::EMime), xml(TXMsgArgument::EXml),
        buffer, location;
    boolean.SetBool(1);
    integer.SetInt(-123456);
    text.SetString("Grand Prix");
    list.BeginList(',');
    list.AppendItem("a", 1);
    list.AppendItem("bc", 2);
    table.BeginTable('\t', '\n');
    table.AppendCell("x");
    table.AppendCell("y");
    table.EndRow();
    table.AppendCell("z");
    mime.SetString("image/png");
    mime.SetContent("\x89PNG", 4);
    xml.SetString("<a/>");
    const uint8_t bytes[] = {0, 1, 2, 0xFF};
    buffer.SetContent(bytes, 4);
    location.SetLocation(742393, 4373252);
    // A failing ASSERT_ returns from this helper only, so the calling test goes on with fewer
    // arguments. The locals end here, so the reply must hold its own copies.
    for (TXMsgArgument* a : {&boolean, &integer, &text, &list, &table, &mime, &xml, &buffer, &location})
        ASSERT_EQ(aReply.AddArgumentCopy(*a), KErrNone);
}

} // namespace

TEST(XMsgHuffman, FixedCodesAndACompleteCodeSpace) {
    EXPECT_EQ(CodeBits(0x00), "1100");
    EXPECT_EQ(CodeBits(' '), "1101");
    EXPECT_EQ(CodeBits('0'), "1110");
    EXPECT_EQ(CodeBits('1'), "1111");
    EXPECT_EQ(CodeBits('2'), "01111");
    EXPECT_EQ(CodeBits('e'), "10111");
    EXPECT_EQ(CodeBits(0x40), "000000000000");
    // Every byte has a code, and the lengths fill the code space exactly.
    const THuffmanCode& code = XMsgHuffmanCode();
    // A code of n bits owns the 2^(12-n) patterns of 12 bits that start with it: 256 for the 4-bit
    // space, 1 for the 12-bit '@'. A sum below 4096 would leave patterns without a byte, one above
    // it would mean overlapping codes.
    int64_t space = 0;
    for (int32_t b = 0; b < 256; ++b) {
        ASSERT_GE(code.Length(uint8_t(b)), 4);
        ASSERT_LE(code.Length(uint8_t(b)), 12);
        space += int64_t(1) << (12 - code.Length(uint8_t(b)));
    }
    EXPECT_EQ(space, 4096);
    // Every byte decodes back from its code at the top of 12 bits.
    for (int32_t b = 0; b < 256; ++b) {
        uint8_t byte;
        int32_t length;
        const int32_t n = code.Length(uint8_t(b));
        // Decode takes a 12-bit window with the code at its top: the space, 1101, goes in as 0xD00
        // and must come back with length 4.
        code.Decode(code.Code(uint8_t(b)) << (12 - n), byte, length);
        EXPECT_EQ(byte, b);
        EXPECT_EQ(length, n);
    }
}

TEST(XMsgHuffman, StatusTwoHundredWithoutArgumentsCodesAsTheWorkedExample) {
    CXMsgReply reply;
    reply.SetStatus(200);
    // An 8-byte field gives the length of what follows, here 4 bytes of status and 4 of argument
    // count, hence the leading 8.
    EXPECT_EQ(Hex(Written(reply)), Hex(FromText("8       200 0   ")));
    reply.SetCoded(1);
    const TBytes coded = Written(reply);
    // After the letter A comes the plain length, 16, as four bytes with the high byte first. The
    // codes begin with 10101 for '8' and 1101 for each of seven blanks, which makes AE EE EE EE.
    // All 66 bits take nine bytes, the last one padded to 40, and the coder adds a zero byte.
    EXPECT_EQ(Hex(coded), "41 00 00 00 10 AE EE EE EE BF BB 7B 77 40 00");
    CXMsgReply read;
    ASSERT_EQ(read.ParseBuffer(coded.data(), int32_t(coded.size())), KErrNone);
    EXPECT_EQ(read.GetStatus(), 200);
    EXPECT_EQ(read.GetArgumentCount(), 0);
    EXPECT_EQ(read.IsCoded(), 1);
}

TEST(XMsgHuffman, RoundTripsEveryByteAndCutsFail) {
    TBytes plain;
    // 7919 is odd, so 2048 steps meet every remainder modulo 2048, and the shift by 3 turns these
    // into each byte value eight times. 3000 steps therefore cover every byte.
    for (int32_t i = 0; i < 3000; ++i) plain.push_back(uint8_t((i * 7919) >> 3));
    const TBytes coded = Encode(plain);
    EXPECT_EQ(int32_t(coded.size()), HuffmanCodedLength(plain.data(), int32_t(plain.size())));
    EXPECT_EQ(Decode(coded), plain);
    int32_t failed = 0;
    // The last byte may be the extra ending byte, which the decoder need not read, so cutting that
    // alone could go unnoticed. Three bytes reach into the codes.
    Decode(TBytes(coded.begin(), coded.end() - 3), &failed);
    EXPECT_EQ(failed, 1);
    // An empty input still writes its count and a completed (empty) byte.
    EXPECT_EQ(Hex(Encode({})), "00 00 00 00 00");
}

TEST(XMsgHuffman, TrailerFollowsTheCodersWholeEnding) {
    // Two '@' (12-bit codes) end on a byte boundary: the coder writes one
    // zero byte more than a decoder's look-ahead reads.
    const TBytes two = {0x40, 0x40};
    const TBytes coded = Encode(two);
    EXPECT_EQ(Hex(coded), "00 00 00 02 00 00 00 00");
    CBufSource source(coded.data(), int32_t(coded.size()));
    CHuffmanDecompressor decoder(source);
    uint8_t out[2];
    EXPECT_EQ(decoder.Read(out, 2), 2);
    // Four count bytes and three code bytes are consumed. Without SkipEnding, whatever reads the
    // trailer would start one byte early.
    EXPECT_EQ(source.Position(), 7);
    EXPECT_EQ(decoder.SkipEnding(), 1);
    EXPECT_EQ(source.Position(), 8);

    // A coded reply with a trailer whose plain part ends that way: a string
    // argument padded until the codes end on a byte boundary with '@' last.
    for (int32_t pad = 0; pad < 16; ++pad) {
        std::string text(size_t(pad), 'a');
        text += '@';
        TXMsgArgument argument;
        argument.SetString(text.c_str());
        CXMsgReply reply;
        reply.SetStatus(200);
        reply.AddArgumentCopy(argument);
        TByteBuffer plain;
        reply.Write(plain);
        // The reply is still plain here, so these are the very bytes the coder will take, and the
        // sum of their code lengths is where the last code ends. Only a multiple of 8 gives the
        // wanted case.
        int64_t bits = 0;
        for (int32_t i = 0; i < plain.Length(); ++i) bits += XMsgHuffmanCode().Length(plain[i]);
        if (bits % 8 != 0) continue;
        reply.SetCoded(1);
        reply.SetTrailer(0, 11);
        reply.SetTrailer(1, -22);
        reply.SetTrailer(2, 33);
        const TBytes bytes = Written(reply);
        ASSERT_EQ(bytes[0], 'B');
        CXMsgReply read;
        ASSERT_EQ(read.ParseBuffer(bytes.data(), int32_t(bytes.size())), KErrNone);
        EXPECT_EQ(read.Trailer(0), 11);
        EXPECT_EQ(read.Trailer(1), -22);
        EXPECT_EQ(read.Trailer(2), 33);
        return;
    }
    FAIL() << "no padding ends the codes on a byte boundary";
}

TEST(XMsgRunLength, RunsSpanReadsAndAMissingValueFails) {
    // 0x41 stands for itself, while 0x83 has the top bit set and carries a run count of 3 for the
    // value after it. The first read takes A and one B, so the decoder must remember the two left
    // over.
    const TBytes input = {0x41, 0x83, 0x42};
    CBufSource source(input.data(), int32_t(input.size()));
    CRLEDecompressor rle(source);
    uint8_t out[8];
    EXPECT_EQ(rle.Read(out, 2), 2);  // "AB", then the run goes on
    EXPECT_EQ(rle.Read(out + 2, 6), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "ABBB");
    EXPECT_FALSE(rle.Failed());

    const TBytes zeroRun = {0x80, 0x55, 0x43};  // a count of 0 makes nothing
    CBufSource zeroSource(zeroRun.data(), 3);
    CRLEDecompressor zero(zeroSource);
    // The value 0x55 is consumed along with its empty run; otherwise it would come out before
    // 0x43.
    EXPECT_EQ(zero.Read(out, 8), 1);
    EXPECT_EQ(out[0], 0x43);

    const TBytes cut = {0x41, 0x85};
    CBufSource cutSource(cut.data(), 2);
    CRLEDecompressor broken(cutSource);
    EXPECT_EQ(broken.Read(out, 8), 1);
    EXPECT_TRUE(broken.Failed());
}

TEST(XMsgFields, DecimalFieldRule) {
    // Leading blanks are skipped and reading stops at the first byte that is no digit, so "12ab"
    // is 12. A zero counts only when the field's first byte is '0': "0   " passes, "   0" and "-0
    // " do not.
    const struct { const char* field; int32_t valid; int32_t value; } cases[] = {
        {"0   ", 1, 0},    {"   0", 0, 0},  {"200 ", 1, 200}, {" 42 ", 1, 42}, {"\t-7 ", 1, -7},
        {"-0  ", 0, 0},    {"    ", 0, 0},  {"x1  ", 0, 0},   {"12ab", 1, 12}, {"+5  ", 1, 5},
    };
    for (const auto& c : cases) {
        int32_t value = -999;
        EXPECT_EQ(ReadDecimalField(reinterpret_cast<const uint8_t*>(c.field), 4, value), c.valid) << c.field;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.field;
        }
    }
    // A plain message whose count reads 0 behind blanks is refused.
    const std::string bad = "8       200    0";
    CXMsgReply reply;
    EXPECT_EQ(reply.ParseBuffer(reinterpret_cast<const uint8_t*>(bad.data()), int32_t(bad.size())), KErrMalformed);
}

TEST(XMsgArguments, WireFormsAndLengths) {
    // A string argument that was never set has no wire form, unlike one set to "", which is
    // written with length 0.
    TXMsgArgument empty(TXMsgArgument::EString);
    EXPECT_EQ(empty.Length(), 0);
    TByteBuffer none;
    EXPECT_EQ(empty.Serialize(none), KErrNoWireText);

    const auto wire = [](const TXMsgArgument& aArgument) {
        TByteBuffer out;
        EXPECT_EQ(aArgument.Serialize(out), aArgument.Length());
        return ToText(out);
    };
    // Each form starts with its type digit. An integer fills 12 bytes, text and separated data
    // follow a 6-byte length, content an 8-byte one. "22     ab" is type 2, length 2 and the text:
    // 1 + 6 + 2 = 9 bytes.
    TXMsgArgument b, i, s, s0, l, t, m(TXMsgArgument::EMime), x(TXMsgArgument::EXml), buf, loc;
    b.SetBool(0);
    EXPECT_EQ(wire(b), "00");
    b.SetBool(1);
    EXPECT_EQ(wire(b), "01");
    i.SetInt(-42);
    EXPECT_EQ(wire(i), "1-42         ");
    s.SetString("ab");
    EXPECT_EQ(wire(s), "22     ab");
    s0.SetString("");
    EXPECT_EQ(wire(s0), "20     ");
    l.BeginList(',');
    l.AppendItem("a", 1);
    l.AppendItem("b", 1);
    EXPECT_EQ(l.Length(), 11);  // written without the final separator
    EXPECT_EQ(wire(l), "3,3     a,b");
    t.BeginTable('\t', '\n');
    t.AppendCell("x");
    t.AppendCell("y");
    t.EndRow();
    t.AppendCell("z");
    EXPECT_EQ(wire(t), "4\t\n5     x\ty\nz");
    m.SetString("t/p");
    m.SetContent("ABCD", 4);
    EXPECT_EQ(m.Length(), 15 + 3 + 4);
    EXPECT_EQ(wire(m), "53     t/p4       ABCD");
    x.SetString("<a/>");
    EXPECT_EQ(wire(x), "64     <a/>");
    buf.SetContent("\x01\x02", 2);
    EXPECT_EQ(wire(buf), std::string("72       \x01\x02", 11));
    loc.SetLocation(12, -34);
    EXPECT_EQ(wire(loc), "8,6     12,-34");
    int32_t lx = 0, ly = 0;
    loc.GetLocation(lx, ly);
    EXPECT_EQ(lx, 12);
    EXPECT_EQ(ly, -34);
    // A cell holding its own separator would read back as two: refused.
    EXPECT_EQ(t.AppendCell("a\tb"), KErrMalformed);
}

TEST(XMsgArguments, ListsAndTablesCountedFromTheirData) {
    const auto parse = [](const std::string& aWire, TXMsgArgument& aOut) {
        CBufSource source(reinterpret_cast<const uint8_t*>(aWire.data()), int32_t(aWire.size()));
        return aOut.Parse(source);
    };
    TXMsgArgument list;
    EXPECT_EQ(parse("3,3     a,b", list), 11);
    EXPECT_EQ(list.Items(), 2);
    TXMsgArgument emptyList;
    EXPECT_EQ(parse("3,0     ", emptyList), 8);
    EXPECT_EQ(emptyList.Items(), 0);
    // A list kept with its final separator is written without it.
    TXMsgArgument trailing;
    ASSERT_EQ(parse("3,4     a,b,", trailing), 12);
    // The final comma opens a third, empty item. Writing drops that comma, so the list would be
    // read back with two items.
    EXPECT_EQ(trailing.Items(), 3);
    EXPECT_EQ(trailing.Length(), 11);
    TByteBuffer out;
    trailing.Serialize(out);
    EXPECT_EQ(ToText(out), "3,3     a,b");

    TXMsgArgument table;
    ASSERT_EQ(parse("4\t\n5     x\ty\nz", table), 14);
    EXPECT_EQ(table.Rows(), 2);
    EXPECT_EQ(table.Columns(), 2);
    Tbuf<16> cell;
    table.GetTableCell(cell, 0, 1);
    EXPECT_STREQ(cell.PtrZ(), "y");
    table.GetTableCell(cell, 1, 0);
    EXPECT_STREQ(cell.PtrZ(), "z");
    table.GetTableCell(cell, 1, 1);
    // The second row has one cell only. Asking for a missing one empties the target, which still
    // held "z".
    EXPECT_EQ(cell.ByteLength(), 0);
    table.GetTableCell(cell, 5, 0);
    EXPECT_EQ(cell.ByteLength(), 0);
    TXMsgArgument three;
    ASSERT_EQ(parse("4\t\n6     x\ty\nz\n", three), 15);
    EXPECT_EQ(three.Rows(), 3);
    // The walk, row by row and cell by cell.
    table.BeginRows();
    std::string walked;
    Tbuf<32> row;
    // BeginRows sets the walk to the start, and NextRow must pick a row before NextCell can go
    // through its cells.
    while (table.NextRow(row)) {
        walked += '[';
        while (table.NextCell(cell)) walked += std::string(cell.PtrZ()) + ';';
        walked += ']';
    }
    EXPECT_EQ(walked, "[x;y;][z;]");

    TXMsgArgument boolean;
    ASSERT_EQ(parse("0x", boolean), 2);
    EXPECT_FALSE(boolean.GetBool());
    // A type digit beyond '8' is malformed.
    TXMsgArgument bad;
    EXPECT_EQ(parse("9", bad), KErrMalformed);
}

TEST(XMsgReply, EveryTypeRoundTripsPlainAndCodedWithTrailer) {
    CXMsgReply reply;
    reply.SetStatus(404);
    FillEveryType(reply);
    for (int32_t coded : {0, 1}) {
        for (int32_t trailer : {0, 7}) {
            reply.SetCoded(coded);
            reply.SetTrailer(2, trailer);
            const TBytes bytes = Written(reply);
            // A plain message without trailer has no letter and starts with its length: nine
            // arguments of 132 bytes plus 8 for status and count make 140, hence '1'. A trailer of
            // zeros is left out.
            EXPECT_EQ(bytes[0], coded ? (trailer ? 'B' : 'A') : (trailer ? 'C' : '1'));
            CXMsgReply read;
            ASSERT_EQ(read.ParseBuffer(bytes.data(), int32_t(bytes.size())), KErrNone);
            EXPECT_EQ(read.GetStatus(), 404);
            ASSERT_EQ(read.GetArgumentCount(), 9);
            EXPECT_EQ(read.Trailer(2), trailer);
            EXPECT_TRUE(read.GetArgument(0)->GetBool());
            EXPECT_EQ(read.GetArgument(1)->GetInt(), -123456);
            EXPECT_STREQ(Tbuf<32>(read.GetArgument(2)->String()).PtrZ(), "Grand Prix");
            EXPECT_EQ(read.GetArgument(3)->Items(), 2);
            EXPECT_EQ(read.GetArgument(4)->Rows(), 2);
            EXPECT_EQ(read.GetArgument(5)->ContentLength(), 4);
            EXPECT_EQ(read.GetArgument(6)->GetType(), TXMsgArgument::EXml);
            EXPECT_EQ(read.GetArgument(7)->Content()[3], 0xFF);
            int32_t x = 0, y = 0;
            read.GetArgument(8)->GetLocation(x, y);
            EXPECT_EQ(x, 742393);
            EXPECT_EQ(y, 4373252);
            EXPECT_EQ(read.GetArgument(9), nullptr);
            // Written again, it is the same message.
            read.SetCoded(coded);
            EXPECT_EQ(Written(read), bytes);
        }
    }
}

TEST(XMsgReply, CutAtEveryByteAndOversizedLengthsAreMalformed) {
    CXMsgReply reply;
    reply.SetStatus(200);
    FillEveryType(reply);
    reply.SetTrailer(0, 5);
    for (int32_t coded : {0, 1}) {
        reply.SetCoded(coded);
        const TBytes bytes = Written(reply);
        // Cuts run from no bytes at all to one byte short, so a loss within the trailer must be
        // noticed too. Arguments read before the cut may stay in the reply.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            CXMsgReply read;
            ASSERT_EQ(read.ParseBuffer(bytes.data(), int32_t(cut)), KErrMalformed) << "cut at " << cut;
            EXPECT_LE(read.GetArgumentCount(), 9);
        }
    }
    // Lengths that announce more than the message holds fail when the bytes
    // run out, without asking for the memory they name.
    for (const std::string text : {"24       200 1   2999999ab", "32       200 1   799999999ab",
                                   "32       200 1   50     x99999999ab", "8       200 33  "}) {
        CXMsgReply read;
        const int64_t before = AllocationCount();
        // The last text has the count field "33  ", one more than the 32 arguments a reply takes.
        EXPECT_EQ(read.ParseBuffer(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size())), KErrMalformed)
            << text;
        EXPECT_LT(AllocationCount() - before, 20) << text;
    }
}

TEST(XMsgReply, ArgumentCopiesAndAllocationFailures) {
    CXMsgReply reply;
    TXMsgArgument argument;
    argument.SetInt(1);
    for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(reply.AddArgumentCopy(argument), KErrNone);
    EXPECT_EQ(reply.AddArgumentCopy(argument), KErrArgumentsFull);
    CXMsgReply other;
    TXMsgArgument unset(TXMsgArgument::EString);
    EXPECT_EQ(other.AddArgumentCopy(unset), KErrNoWireText);

    CXMsgReply full;
    full.SetStatus(200);
    FillEveryType(full);
    full.SetCoded(1);
    const TBytes bytes = Written(full);
    // The message is written beforehand, so only parsing and writing back meet the injected
    // failures. A failure that neither call reported would end the loop at that run.
    const int32_t runs = test::ForEachAllocationFailure([&] {
        CXMsgReply read;
        const int32_t parsed = read.ParseBuffer(bytes.data(), int32_t(bytes.size()));
        TByteBuffer out;
        const int32_t written = parsed == KErrNone ? read.Write(out) : 0;
        EXPECT_TRUE(parsed == KErrNone || parsed == KErrNoMemory);
        return parsed == KErrNoMemory || written == KErrNoMemory;
    });
    // The result is the number of the first run without a reported failure, so at least five
    // failures were reported before it.
    EXPECT_GT(runs, 5);
}

TEST(XMsgRequestForm, LayoutKindsAndTheCameraReport) {
    TXMsgRequestMessage message;
    message.SetKind(5);
    TByteBuffer out;
    EXPECT_EQ(message.Write(out), KErrMalformed);
    EXPECT_EQ(out.Length(), 0);

    // The stored camera report: text 1 empty, the identity, "cams", "sc",
    // "brc", kind 3, a buffer and a tab/line-feed table.
    message.SetKind(3);
    message.SetText(2, "ID");
    message.SetText(3, "cams");
    message.SetText(4, "sc");
    message.SetText(5, "brc");
    TXMsgArgument buffer, table;
    buffer.SetContent("\x01", 1);
    table.BeginTable('\t', '\n');
    table.AppendCell("1");
    table.EndRow();
    message.AddArgumentCopy(buffer);
    message.AddArgumentCopy(table);
    const int32_t length = message.Write(out);
    const std::string expected = std::string("66      0     2     ID4     camsG2     sc3     brc2   ") +
                                 std::string("71       \x01", 10) + "4\t\n1     1";
    // 43 bytes are there even with empty texts: the 8-byte length, five 6-byte text lengths, the
    // letter G and the 4-byte count. The texts, the buffer (1 + 8 + 1) and the table (1 + 2 + 6 +
    // 1, its final line feed dropped) bring it to 74. Less the first field's own 8, that is the 66
    // it holds.
    EXPECT_EQ(length, 43 + 2 + 4 + 2 + 3 + 10 + 10);
    EXPECT_EQ(ToText(out), expected);

    // Coded: 'A', the coded plain message and '1'.
    message.SetCoded(1);
    TByteBuffer coded;
    message.Write(coded);
    EXPECT_EQ(coded[0], 'A');
    EXPECT_EQ(coded[coded.Length() - 1], '1');
    // The A and the closing 1 lie outside the coded part, which starts with the four count bytes
    // Decode needs.
    const TBytes inner(coded.Data() + 1, coded.Data() + coded.Length() - 1);
    EXPECT_EQ(Decode(inner), FromText(expected));
}

}  // namespace x_msg_test

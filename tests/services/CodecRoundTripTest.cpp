// The navigator's encoders against the stand-in's decoders and back: the two
// sides were written apart, so a fault in one does not hide behind the same
// fault in the other.
#include <gtest/gtest.h>

#include <string>

#include "services/files/FileWrapper.h"
#include "services/tagged/OstragArg.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/ServiceStub.h"
#include "tests/services/ServicesTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace codec_round_trip_test {

using namespace services_test;

namespace {

std::string AsText(const TByteBuffer& aBuffer) { return ToText(aBuffer); }

class CodecRoundTrips : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(iStub.Port(), 0); }
    // The stand-in decodes aBytes and writes them again with its own encoder.
    std::string Echo(const std::string& aForm, const std::string& aBytes, int32_t* aStatus = nullptr) {
        return iStub.Control("codec/" + aForm + "/echo", aBytes, aStatus);
    }
    std::string Make(const std::string& aForm, const std::string& aJson) {
        return iStub.Control("codec/" + aForm + "/make", aJson);
    }
    TServiceStub iStub{{}};
};

} // namespace

TEST_F(CodecRoundTrips, XMsgRepliesBothWays) {
    // Every argument type, plain and coded, with and without a trailer.
    CXMsgReply reply;
    reply.SetStatus(1000);
    TXMsgArgument b, i, s, l, t, m(TXMsgArgument::EMime), x(TXMsgArgument::EXml), buf, loc;
    b.SetBool(1);
    i.SetInt(-2147483647);
    s.SetString("Place du Casino \xE9");
    l.BeginList(';');
    l.AppendItem("one", 3);
    l.AppendItem("two", 3);
    t.BeginTable('\t', '\n');
    t.AppendCell("r0c0");
    t.AppendCell("r0c1");
    t.EndRow();
    t.AppendCell("r1c0");
    m.SetString("image/jpeg");
    m.SetContent("\x00\xFF\x10", 3);
    x.SetString("<w t=\"22\"/>");
    std::string binary;
    for (int32_t k = 0; k < 300; ++k) binary += char(k);
    buf.SetContent(binary.data(), int32_t(binary.size()));
    loc.SetLocation(-7424000, 43730000);
    for (TXMsgArgument* a : {&b, &i, &s, &l, &t, &m, &x, &buf, &loc}) ASSERT_EQ(reply.AddArgumentCopy(*a), KErrNone);
    for (int32_t coded : {0, 1}) {
        for (int32_t trailer : {0, 77}) {
            reply.SetCoded(coded);
            reply.SetTrailer(1, trailer);
            TByteBuffer out;
            ASSERT_GT(reply.Write(out), 0);
            int32_t status = 0;
            EXPECT_EQ(Echo("xmsg-reply", AsText(out), &status), AsText(out)) << coded << trailer;
            EXPECT_EQ(status, 200);
        }
    }
    // The worked example, made by the stand-in, read here.
    const std::string example = Make("xmsg-reply", "{\"status\": 200, \"coded\": true}");
    EXPECT_EQ(Hex(FromText(example)), "41 00 00 00 10 AE EE EE EE BF BB 7B 77 40 00");
    // Made there with a trailer after codes that end on a byte boundary with a
    // 12-bit code: read here, the trailer is where the stand-in put it.
    const std::string made = Make("xmsg-reply",
                                  "{\"status\": 409, \"coded\": true, \"trailer\": [1, 2, 3], \"args\": ["
                                  "{\"t\": \"string\", \"v\": \"@\"}, {\"t\": \"table\", \"v\": [[\"a\", \"b\"], [\"c\"]]},"
                                  "{\"t\": \"location\", \"x\": 5, \"y\": -6}, {\"t\": \"bool\", \"v\": false}]}");
    CXMsgReply read;
    ASSERT_EQ(read.ParseBuffer(reinterpret_cast<const uint8_t*>(made.data()), int32_t(made.size())), KErrNone);
    EXPECT_EQ(read.GetStatus(), 409);
    ASSERT_EQ(read.GetArgumentCount(), 4);
    EXPECT_EQ(read.GetArgument(1)->Rows(), 2);
    Tbuf<8> cell;
    read.GetArgument(1)->GetTableCell(cell, 1, 0);
    EXPECT_STREQ(cell.PtrZ(), "c");
    int32_t px = 0, py = 0;
    read.GetArgument(2)->GetLocation(px, py);
    EXPECT_EQ(px, 5);
    EXPECT_EQ(py, -6);
    EXPECT_FALSE(read.GetArgument(3)->GetBool());
    EXPECT_EQ(read.Trailer(0), 1);
    EXPECT_EQ(read.Trailer(2), 3);
    // A damaged message is refused there too.
    int32_t status = 0;
    Echo("xmsg-reply", "8       200 1   9", &status);
    EXPECT_EQ(status, 422);
}

TEST_F(CodecRoundTrips, TheCameraReportRequestForm) {
    for (int32_t coded : {0, 1}) {
        TXMsgRequestMessage message;
        message.SetKind(3);
        message.SetText(2, "NAVTEST0042");
        message.SetText(3, "cams");
        message.SetText(4, "sc");
        message.SetText(5, "brc");
        message.SetCoded(coded);
        TXMsgArgument buffer, table;
        buffer.SetContent("\x01\x02\x03", 3);
        table.BeginTable('\t', '\n');
        for (const char* cell : {"742393", "4373252", "50"}) table.AppendCell(cell);
        table.EndRow();
        message.AddArgumentCopy(buffer);
        message.AddArgumentCopy(table);
        TByteBuffer out;
        ASSERT_GT(message.Write(out), 0);
        int32_t status = 0;
        EXPECT_EQ(Echo("xmsg-request", AsText(out), &status), AsText(out)) << coded;
        EXPECT_EQ(status, 200);
    }
}

TEST_F(CodecRoundTrips, TaggedMessagesBothWays) {
    COstragMsg message;
    message.CreateTable(6);
    message.SetTextItem(1, "Monaco \xE9");
    message.SetIntegerItem(2, -300);
    message.SetInt32Item(3, 7);
    message.SetInt64Item(4, -(int64_t(1) << 40));
    message.SetBufferItem(5, "\x00\x01", 2);
    COstragArg list;
    list.CreateList(12);
    for (int32_t k = 0; k < 10; ++k) list.SetIntegerItem(0, k * 1000);
    list.SetNullItem(0);
    list.SetBoolItem(0, true);
    message.SetItem(6, list);
    TByteBuffer out;
    ASSERT_EQ(message.Encode(out, false), 1);
    EXPECT_EQ(Echo("tagged", AsText(out)), AsText(out));
    // Made there, read here.
    const std::string made = Make("tagged", "{\"table\": [[1, {\"int\": 3}], [2, {\"text\": \"ab\"}]]}");
    EXPECT_EQ(Hex(FromText(made)), "12 01 C2 03 02 40 02 61 62");
    const std::string list2 = Make("tagged", "{\"list\": [true, {\"int\": -300}, {\"int\": 2147483648, \"w\": 4}]}");
    COstragArg read;
    ASSERT_NE(read.Decode(reinterpret_cast<const uint8_t*>(list2.data()), int32_t(list2.size()), true), nullptr);
    EXPECT_TRUE(read.ItemAt(0)->BoolValue());
    EXPECT_EQ(read.ItemAt(1)->IntValue(), -300);
    EXPECT_EQ(read.ItemAt(2)->Type(), COstragArg::EInt64);
    EXPECT_EQ(read.ItemAt(2)->Int64Value(), int64_t(1) << 31);
}

TEST_F(CodecRoundTrips, FileWrapperHeadersBothWays) {
    test::TTempFolder folder;
    test::WriteBytes(folder.Os("hello"), "0123456789");
    CFileWrapperInfo info(0, 1);
    info.AddEntry(Tbuf<300>(folder.Sys("hello").c_str()), 0, -1);
    ASSERT_TRUE(info.Finalize());
    std::string bytes(size_t(info.HeaderSize()), '\0');
    info.WriteHeader(reinterpret_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    bytes += "0123456789";
    // The stand-in makes the same package from the same file.
    const std::string made = Make("wrapper", "[{\"name\": \"hello\", \"hex\": \"30313233343536373839\"}]");
    EXPECT_EQ(Hex(FromText(made)), Hex(FromText(bytes)));
    int32_t status = 0;
    Echo("wrapper", bytes, &status);
    EXPECT_EQ(status, 200);
    // Its package of two files with folders parses here.
    const std::string two = Make("wrapper", "[{\"name\": \"maps/a.dat\", \"hex\": \"0102\"}, "
                                            "{\"name\": \"/voices/b.ogg\", \"hex\": \"\"}]");
    CFileWrapperInfo parsed;
    parsed.SetBasePath(Tbuf<16>("\\in"));
    ASSERT_TRUE(parsed.ParseHeader(0, reinterpret_cast<const uint8_t*>(two.data()), int32_t(two.size())));
    EXPECT_EQ(parsed.EntryCount(), 2);
    EXPECT_STREQ(Tbuf<64>(parsed.Entry(0)->iPath).PtrZ(), "\\in\\maps\\a.dat");
    EXPECT_STREQ(Tbuf<64>(parsed.Entry(1)->iPath).PtrZ(), "\\in\\voices\\b.ogg");
    EXPECT_EQ(parsed.Entry(0)->iCrc, Crc32Posix(reinterpret_cast<const uint8_t*>("\x01\x02"), 2));
    EXPECT_EQ(parsed.TotalSize(), uint32_t(two.size()));
}

}  // namespace codec_round_trip_test

/*
 * Pins down the byte format and the error behaviour of CSerialStream by writing fields, comparing
 * the bytes with literal ones and reading them back, in memory and in files. The same field calls
 * serve both directions, so a reader must call them in the order of the writer. WriteMemory
 * produces a finished stream as bytes, which the tests cut, extend or feed to a second stream.
 * Close ends each check: a memory stream answers with its byte count, a file stream with 0, and a
 * failed stream of either kind with its error code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "foundation/stream/SerialStream.h"
#include "foundation/time/DateTime.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace serial_stream_test {

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

// The 17 bytes that open a newly written stream, low byte first: 04 00, the version DD 0F 00 00
// (0x0FDD = 4061), the marker 0xA0FAB5BF, then the build and the version of the writer as compact
// integers. 09 announces three bytes, 68 D7 12 = 0x12D768 = 1234792, and 08 announces two, 26 25 =
// 0x2526 = 9510. Expected streams are built by appending field bytes to this.
const TBytes KHeader = {0x04, 0x00, 0xDD, 0x0F, 0x00, 0x00, 0xBF, 0xB5, 0xFA, 0xA0,
                        0x09, 0x68, 0xD7, 0x12, 0x08, 0x26, 0x25};

// Writes a stream in memory with aFields and returns its bytes.
template <class F> TBytes WriteMemory(F&& aFields, int32_t aSize = 4096) {
    // The filler 0xCC makes a byte that the stream counted but did not store stand out from a
    // written zero.
    TBytes buffer(size_t(aSize), 0xCC);
    CSerialStream s;
    EXPECT_EQ(s.OpenMemory(true, buffer.data(), aSize), 0);
    aFields(s);
    // The count from Close includes the header, so an empty aFields still yields 17 bytes. The
    // buffer is cut to that count only after the stream is closed.
    const int32_t used = s.Close();
    EXPECT_GT(used, 0);
    buffer.resize(used > 0 ? size_t(used) : 0);
    return buffer;
}

TBytes Cat(const TBytes& aA, const TBytes& aB) {
    TBytes out = aA;
    out.insert(out.end(), aB.begin(), aB.end());
    return out;
}

// A folder for one test, removed with everything in it at the end of the scope. Declare it before
// the streams that use files in it, so that it is destroyed after them. It may only be created
// inside a running test, because the path contains the name of the current test.
class TempFolder {
public:
    TempFolder() {
        iPath = fs::temp_directory_path() /
                ("serialstream-" + std::to_string(std::random_device{}()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The constructor starts from an empty folder even if the same path was left behind by an
        // earlier run.
        fs::remove_all(iPath);
        fs::create_directories(iPath);
    }
    ~TempFolder() { fs::remove_all(iPath); }
    std::string File(const char* aName) const { return (iPath / aName).string(); }

private:
    fs::path iPath;
};

// Every field kind, written from or read into one set of variables.
struct TAllFields {
    uint8_t raw[6] = {1, 2, 3, 4, 5, 6};
    uint8_t byte = 0xAB;
    uint16_t shortValue = 0xBEEF;
    // Values with the top bit set show whether 16-bit items come back unsigned and whole.
    uint16_t shorts[3] = {1, 0x8000, 0xFFFF};
    uint8_t block[5] = {9, 8, 7, 6, 5};
    // The values cover several widths of the compact integer: 0, -1 and 100 take one byte, -70000
    // takes a tag and three bytes, and the last two take a tag and four bytes.
    int32_t ints[6] = {0, -1, 100, -70000, 0x12345678, INT32_MIN};
    int32_t boolTrue = 1, boolFalse = 0;
    int32_t ranged = 42;
    uint32_t seconds = 1700000000u;
    // The literal is split because a hex escape takes every hex digit that follows it: "\xDFe"
    // would be read as one character number 0xDFE. The same holds for "\x50" before "b" in the
    // two-byte text below.
    Tbuf<64> text{"Stra\xDF" "e 12"};
    Tbuf<64> wide;
    int32_t intItems[4] = {5, -5, 500000, -500000};
    uint16_t shortItems[3] = {10, 20, 30};
    int32_t marker = 0;
    TNodeRec node{7, 539653, 5145500, 0xDEADBEEF, 4, 1};
    TLineRec line;

    TAllFields() {
        // The 8 bytes are the mark ">>" and three pairs, so Length() is (8 - 2) / 2 = 3. A Latin
        // character is stored as its byte followed by "!".
        wide.CopyBytes(">>A!\x24\x50" "b!", 8);  // two-byte text: "A", a non-Latin character, "b"
        line.iFrom = 10;
        line.iTo = 11;
        line.iNameId = 1234;
        line.iRoadNumberId = -1;
        line.iLength = 5000;
        line.iSpeed[0] = 50;
        line.iSpeed[1] = 30;
        line.iProfileSpeed = 45;
        line.iClass = 0x34;
        line.iLevel = 2;
        line.iSector = 5;
        line.iCount = 3;
        line.iFlags = 0x80000018;
        line.iExtra = 9;
        line.iTimeSpeedBase = 8;
        // Each day gets its own value, 100 to 106, so days stored in the wrong order would not
        // compare equal.
        for (uint16_t d = 0; d < 7; ++d) line.iDayProfiles[d] = uint16_t(100 + d);
        line.iSpeedFromProfile = 1;
    }

    // Gives the fields that are compared values other than the written ones, so that a field the
    // reader leaves alone fails in ExpectEqual. Call it on the object that is about to be read
    // into, as a new object already holds the expected values.
    void Clear() {
        std::memset(raw, 0, sizeof raw);
        byte = 0;
        shortValue = 0;
        std::memset(shorts, 0, sizeof shorts);
        std::memset(block, 0, sizeof block);
        // Zero would not do here, because the first written integer is 0 and a skipped read would
        // go unnoticed. For the same reason boolFalse is set to 1 below.
        std::memset(ints, 0x55, sizeof ints);
        boolTrue = 0;
        boolFalse = 1;
        ranged = 0;
        seconds = 0;
        text.SetLength(0);
        wide.SetLength(0);
        std::memset(intItems, 0, sizeof intItems);
        std::memset(shortItems, 0, sizeof shortItems);
        node = TNodeRec();
        line = TLineRec();
    }

    // Writes or reads depending on how s was opened. Adding a field here changes both directions
    // together, but it also needs a start value, a line in Clear and a check in ExpectEqual.
    void Serialize(CSerialStream& s) {
        s.Bytes(raw, 4, 2);  // the last two are skipped
        s.Byte(byte);
        s.Short(shortValue);
        s.Shorts(shorts, 3);
        s.Block(block, 5);
        for (int32_t& v : ints) s.Int(v);
        s.Bool(boolTrue);
        s.Bool(boolFalse);
        s.IntInRange(ranged, 0, 100);
        s.DateTime(seconds);
        s.Des(text);
        s.Des(wide);
        // The arguments after the array are the number of items and the size of one item in bytes,
        // so the same call handles 32-bit and 16-bit arrays.
        s.IntArray(intItems, 4, 4);
        s.IntArray(shortItems, 3, 2);
        // Marker returns 1 when the reader finds the value at this place, which ExpectEqual relies
        // on.
        marker = s.Marker(0x12345678);
        SerializeNodeRec(node, s);
        SerializeLineRec(line, s);
    }

    // Call this on the object that was read, with the written one as aOther. Some checks use
    // constants instead of aOther, such as the two flags, the marker and the length of the
    // two-byte text.
    void ExpectEqual(const TAllFields& aOther) const {
        // Only the first four bytes count, since Serialize passes the other two to Bytes as its
        // skip count.
        EXPECT_EQ(std::memcmp(raw, aOther.raw, 4), 0);
        EXPECT_EQ(byte, aOther.byte);
        EXPECT_EQ(shortValue, aOther.shortValue);
        EXPECT_EQ(std::memcmp(shorts, aOther.shorts, sizeof shorts), 0);
        EXPECT_EQ(std::memcmp(block, aOther.block, sizeof block), 0);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(ints[i], aOther.ints[i]) << i;
        EXPECT_EQ(boolTrue, 1);
        EXPECT_EQ(boolFalse, 0);
        EXPECT_EQ(ranged, aOther.ranged);
        EXPECT_EQ(seconds, aOther.seconds);
        EXPECT_EQ(text.ByteLength(), aOther.text.ByteLength());
        EXPECT_EQ(std::memcmp(text.Ptr(), aOther.text.Ptr(), size_t(text.ByteLength())), 0);
        EXPECT_EQ(wide.ByteLength(), 8);
        EXPECT_TRUE(wide.IsWide());
        EXPECT_EQ(wide.Length(), 3);
        EXPECT_EQ(std::memcmp(wide.Ptr(), aOther.wide.Ptr(), 8), 0);
        EXPECT_EQ(std::memcmp(intItems, aOther.intItems, sizeof intItems), 0);
        EXPECT_EQ(std::memcmp(shortItems, aOther.shortItems, sizeof shortItems), 0);
        EXPECT_EQ(marker, 1);
        EXPECT_EQ(std::memcmp(&node, &aOther.node, sizeof node), 0);
        const TLineRec& a = line;
        const TLineRec& b = aOther.line;
        EXPECT_EQ(a.iFrom, b.iFrom);
        EXPECT_EQ(a.iTo, b.iTo);
        EXPECT_EQ(a.iNameId, b.iNameId);
        EXPECT_EQ(a.iRoadNumberId, b.iRoadNumberId);
        EXPECT_EQ(a.iLength, b.iLength);
        EXPECT_EQ(a.iSpeed[0], b.iSpeed[0]);
        EXPECT_EQ(a.iSpeed[1], b.iSpeed[1]);
        EXPECT_EQ(a.iProfileSpeed, b.iProfileSpeed);
        EXPECT_EQ(a.iClass, b.iClass);
        EXPECT_EQ(a.iLevel, b.iLevel);
        EXPECT_EQ(a.iSector, b.iSector);
        EXPECT_EQ(a.iCount, b.iCount);
        EXPECT_EQ(a.iFlags, b.iFlags);
        EXPECT_EQ(a.iExtra, b.iExtra);
        EXPECT_EQ(a.iTimeSpeedBase, b.iTimeSpeedBase);
        EXPECT_EQ(std::memcmp(a.iDayProfiles, b.iDayProfiles, sizeof a.iDayProfiles), 0);
        EXPECT_EQ(a.iSpeedFromProfile, b.iSpeedFromProfile);
        // The two pointers are not part of what Serialize restores from the written record: after
        // a read they must be null.
        EXPECT_EQ(a.iData, nullptr);
        EXPECT_EQ(a.iPointAttrs, nullptr);
    }
};

} // namespace

TEST(SerialStream, MemoryHeaderBytes) {
    const TBytes bytes = WriteMemory([](CSerialStream&) {});
    EXPECT_EQ(bytes, KHeader);
    CSerialStream s;
    TBytes copy = bytes;
    ASSERT_EQ(s.OpenMemory(false, copy.data(), int32_t(copy.size())), 0);
    EXPECT_EQ(s.Version(), 4061);
    EXPECT_EQ(s.WriterBuild(), 1234792);
    EXPECT_EQ(s.WriterVersion(), 9510);
    EXPECT_EQ(s.Close(), 17);
}

TEST(SerialStream, CompactIntegers) {
    // One byte holds -11 to 100 as value + 27, so 0 is 0x1B, -11 is 0x10 and 100 is 0x7F. Beyond
    // that a tag leads: 08 and 09 carry two or three low bytes of a positive value, 0B and 0C the
    // same of a negative one, whose missing high bytes are read as FF, and 0A carries all four.
    // For example -12 is 0xFFFFFFF4 and is stored as 0B F4 FF. The cases stand on both sides of
    // each change of width.
    const struct { int32_t value; TBytes bytes; } cases[] = {
        {0, {0x1B}}, {-1, {0x1A}}, {-11, {0x10}}, {100, {0x7F}},
        {101, {0x08, 0x65, 0x00}}, {-12, {0x0B, 0xF4, 0xFF}}, {70000, {0x09, 0x70, 0x11, 0x01}},
        {0x12345678, {0x0A, 0x78, 0x56, 0x34, 0x12}}, {-70000, {0x0C, 0x90, 0xEE, 0xFE}},
        {65535, {0x08, 0xFF, 0xFF}}, {65536, {0x09, 0x00, 0x00, 0x01}}, {16777215, {0x09, 0xFF, 0xFF, 0xFF}},
        {16777216, {0x0A, 0x00, 0x00, 0x00, 0x01}}, {-65536, {0x0B, 0x00, 0x00}},
        {-65537, {0x0C, 0xFF, 0xFF, 0xFE}}, {-16777216, {0x0C, 0x00, 0x00, 0x00}},
        {-16777217, {0x0A, 0xFF, 0xFF, 0xFF, 0xFE}}, {INT32_MIN, {0x0A, 0x00, 0x00, 0x00, 0x80}},
        {INT32_MAX, {0x0A, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        int32_t v = c.value;
        TBytes bytes = WriteMemory([&](CSerialStream& s) { s.Int(v); });
        EXPECT_EQ(bytes, Cat(KHeader, c.bytes)) << c.value;
        CSerialStream s;
        ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
        // The start value 12345 is not among the cases, so a read that does not store anything
        // cannot pass.
        int32_t back = 12345;
        s.Int(back);
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(s.Close(), int32_t(bytes.size()));
    }
}

TEST(SerialStream, BoolBytes) {
    bool t = true, f = false;
    EXPECT_EQ(WriteMemory([&](CSerialStream& s) { s.Bool(t); s.Bool(f); }), Cat(KHeader, {0x02, 0x01}));
    // In the current format only the byte 2 means true. Other values read as false without an
    // error, which differs from the old length-prefixed form, where any non-zero value is true.
    for (const auto& [byte, value] : std::vector<std::pair<uint8_t, bool>>{{0, false}, {1, false}, {2, true}, {7, false}}) {
        TBytes bytes = Cat(KHeader, {byte});
        CSerialStream s;
        ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
        // Starting from the opposite value proves that the read stored its result.
        bool read = !value;
        EXPECT_EQ(s.Bool(read), value);
        EXPECT_EQ(s.Error(), 0);
        s.Close();
    }
}

TEST(SerialStream, EveryFieldKindRoundTripsInMemory) {
    TAllFields written;
    TBytes bytes = WriteMemory([&](CSerialStream& s) { written.Serialize(s); });
    TAllFields read;
    read.Clear();
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
    read.Serialize(s);
    EXPECT_EQ(s.Error(), 0);
    // No bytes left, together with the full count from Close, shows that the reader used exactly
    // what the writer produced. A field that reads too little or too much would shift all fields
    // after it.
    EXPECT_EQ(s.BytesLeft(), 0);
    EXPECT_EQ(s.Close(), int32_t(bytes.size()));
    read.ExpectEqual(written);
}

TEST(SerialStream, EveryFieldKindRoundTripsInAFile) {
    TempFolder folder;
    const std::string path = folder.File("record.dat");
    TAllFields written;
    CSerialStream out;
    ASSERT_EQ(out.Open(true, Tbuf<512>(path.c_str())), 0);
    written.Serialize(out);
    // For a file, Close returns 0 on success and not the byte count. It must come before the file
    // is read, since the file is put on disk at that point.
    ASSERT_EQ(out.Close(), 0);
    // Writing may change the caller's variable by clamping it, but a value inside 0 to 100 is left
    // as it was.
    EXPECT_EQ(written.ranged, 42);

    // The file holds the same bytes as a memory stream.
    const TBytes memory = WriteMemory([&](CSerialStream& s) { TAllFields again; again.Serialize(s); });
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a vector.
    const TBytes onDisk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, memory);

    TAllFields read;
    read.Clear();
    CSerialStream in;
    ASSERT_EQ(in.Open(false, Tbuf<512>(path.c_str())), 0);
    read.Serialize(in);
    EXPECT_EQ(in.Error(), 0);
    EXPECT_EQ(in.Close(), 0);
    read.ExpectEqual(written);
}

TEST(SerialStream, LongTextIsCutAndTheStreamStaysAligned) {
    Tbuf<512> longText;
    for (int i = 0; i < 300; ++i) longText.AppendChar('a' + i % 26);
    int32_t after = 777;
    TBytes bytes = WriteMemory([&](CSerialStream& s) { s.Des(longText); s.Int(after); });
    for (bool useFile : {false, true}) {
        Tbuf<256> small;
        int32_t next = 0;
        CSerialStream s;
        ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
        // A Tbuf<256> takes 255 bytes of the 300 stored. The remaining 45 must still be passed
        // over, otherwise the next Int would read letters instead of 777.
        s.Des(small);
        s.Int(next);
        EXPECT_EQ(s.Error(), 0);
        EXPECT_EQ(small.ByteLength(), 255);
        EXPECT_EQ(std::memcmp(small.Ptr(), longText.Ptr(), 255), 0);
        EXPECT_EQ(next, 777);
        s.Close();
        (void)useFile;
    }
    // A stored length above 8192 is refused with error 5 and the text kept.
    int32_t huge = 9000;
    // A text begins with its length as a compact integer, so a lone 9000 is enough to act as the
    // start of an overlong text.
    TBytes bad = WriteMemory([&](CSerialStream& s) { s.Int(huge); });
    Tbuf<16> keep("keep");
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(false, bad.data(), int32_t(bad.size())), 0);
    s.Des(keep);
    EXPECT_EQ(s.Error(), 5);
    EXPECT_EQ(keep.ByteLength(), 4);
    // An empty text reads as empty.
    Tbuf<16> empty;
    TBytes none = WriteMemory([&](CSerialStream& w) { w.Des(empty); });
    // An empty text is only its length, 0 stored as 0x1B, with no bytes after it.
    EXPECT_EQ(none, Cat(KHeader, {0x1B}));
}

TEST(SerialStream, ReadsTheLengthPrefixedFormsOfOldVersions) {
    // Version 4000, no marker: every field is a block with a 16-bit length.
    TBytes bytes = {0x04, 0x00, 0xA0, 0x0F, 0x00, 0x00,
                    0x04, 0x00, 0x90, 0xEE, 0xFE, 0xFF,      // Int -70000
                    0x04, 0x00, 0x05, 0x00, 0x00, 0x00,      // Bool: any non-zero value is true
                    0x04, 0x00, 0x05, 0x00, 0x00, 0x00,      // Des: Int length 5
                    0x05, 0x00, 'h', 'e', 'l', 'l', 'o',     //      Block of the bytes
                    0x08, 0x00, 1, 0, 0, 0, 2, 0, 0, 0,      // IntArray of two ints: one block
                    0x01, 0x00, 0x2A,                        // Int in the one-byte form
                    0x04, 0x00, 0x07, 0x00, 0x00, 0x00};     // a byte block stored in four bytes
    CSerialStream s;
    // A0 0F is 0x0FA0 = 4000. With this version the header is just six bytes and carries no build
    // or writer version, so both read as 0, and the version also selects the length-prefixed forms
    // of the fields.
    ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
    EXPECT_EQ(s.Version(), 4000);
    EXPECT_EQ(s.WriterBuild(), 0);
    EXPECT_EQ(s.WriterVersion(), 0);
    int32_t value = 0, flag = 0, items[2] = {}, small = 0;
    uint8_t byte = 0;
    Tbuf<16> text;
    s.Int(value);
    s.Bool(flag);
    s.Des(text);
    s.IntArray(items, 2, 4);
    s.Int(small);
    // One byte is requested and the stored block has four. That is accepted for an old version and
    // gives the low byte, 7, whereas a current stream refuses a block whose length differs from
    // the request.
    s.Block(&byte, 1);
    EXPECT_EQ(s.Error(), 0);
    EXPECT_EQ(value, -70000);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(text.ByteLength(), 5);
    EXPECT_EQ(std::memcmp(text.Ptr(), "hello", 5), 0);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 2);
    EXPECT_EQ(small, 42);
    EXPECT_EQ(byte, 7);
    EXPECT_EQ(s.Close(), int32_t(bytes.size()));
}

TEST(SerialStream, BadDataIsRefusedWithACode) {
    struct TCase {
        const char* name;
        TBytes bytes;
        int32_t error;
    };
    // The codes seen here are 1 for data that ends too early, 2 for wrong leading bytes and 4 for
    // an unknown tag. 0x80 is refused because the one-byte integers end at 0x7F, and the last case
    // announces four bytes with 0A but has only two.
    const TCase cases[] = {
        {"header byte", {0x05, 0x00, 0xDD, 0x0F, 0x00, 0x00}, 2},
        {"header second byte", {0x04, 0x01, 0xDD, 0x0F, 0x00, 0x00}, 2},
        {"header cut", {0x04, 0x00, 0xDD}, 1},
        {"empty", {}, 1},
        {"tag", Cat(KHeader, {0x0D}), 4},
        {"tag 128", Cat(KHeader, {0x80}), 4},
        {"payload cut", Cat(KHeader, {0x0A, 0x01, 0x02}), 1},
    };
    for (const TCase& c : cases) {
        TBytes bytes = c.bytes;
        CSerialStream s;
        // Empty input is passed as a null pointer with size 0, which must give error 1 like any
        // other header that is cut short.
        int32_t result = s.OpenMemory(false, bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
        int32_t v = 99;
        if (result == 0) {
            s.Int(v);
            result = s.Close();
        }
        EXPECT_EQ(result, c.error) << c.name;
        EXPECT_EQ(v, 99) << c.name;  // the variable keeps its value
    }
    // A block of another length than expected.
    uint8_t five[5] = {1, 2, 3, 4, 5};
    TBytes block = WriteMemory([&](CSerialStream& s) { s.Block(five, 5); });
    uint8_t four[4] = {};
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(false, block.data(), int32_t(block.size())), 0);
    s.Block(four, 4);
    // The stored length 5 does not match the requested 4, which is error 3.
    EXPECT_EQ(s.Close(), 3);
}

TEST(SerialStream, ErrorsAreStickyAndRangesClamp) {
    int32_t big = 500, next = 7;
    TBytes bytes = WriteMemory([&](CSerialStream& s) { s.Int(big); s.Int(next); });
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
    int32_t ranged = 0, after = -3;
    s.IntInRange(ranged, 0, 100);
    EXPECT_EQ(ranged, 100);  // clamped
    // When reading, a value out of range is an error even though the variable receives the nearest
    // limit: 500 becomes 100 and the code is 5.
    EXPECT_EQ(s.Error(), 5);
    s.Int(after);
    EXPECT_EQ(after, -3);    // nothing more is read
    EXPECT_EQ(s.Close(), 5);

    // Writing clamps the caller's variable.
    int32_t low = -20;
    TBytes clamped = WriteMemory([&](CSerialStream& w) { w.IntInRange(low, -5, 5); });
    // Writing clamps as well but sets no error. -20 becomes -5, stored as 27 - 5 = 0x16, and the
    // result has its full 18 bytes, which it could not have if Close had returned a code.
    EXPECT_EQ(low, -5);
    EXPECT_EQ(clamped, Cat(KHeader, {0x16}));
}

TEST(SerialStream, MemoryModeDoesNotGrow) {
    TBytes buffer(24);
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(true, buffer.data(), 24), 0);
    uint8_t bytes[10] = {};
    // Bytes adds no length of its own, so the 17 header bytes and these 7 fill the 24 exactly. A
    // full buffer is not yet an error, only the next byte is.
    s.Bytes(bytes, 7);
    EXPECT_EQ(s.Error(), 0);
    s.Bytes(bytes, 1);  // 25 > 24
    EXPECT_EQ(s.Close(), 1);
    // Too small even for the header.
    CSerialStream t;
    EXPECT_EQ(t.OpenMemory(true, buffer.data(), 10), 1);
}

TEST(SerialStream, TruncatedStreamsStopWithACode) {
    TAllFields written;
    const TBytes full = WriteMemory([&](CSerialStream& s) { written.Serialize(s); });
    // Every length from 0 to one byte short of the whole is tried, so the cut falls in the header
    // and in each kind of field. The uncut stream is left out because it would succeed.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        // An exactly sized heap copy, so that a read past the end is caught.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[cut ? cut : 1]);
        std::memcpy(copy.get(), full.data(), cut);
        CSerialStream s;
        TAllFields read;
        int32_t result = s.OpenMemory(false, copy.get(), int32_t(cut));
        if (result == 0) {
            read.Serialize(s);
            result = s.Close();
        }
        // The end of the data in the middle of a field is error 1; the length
        // of a text reports 5; where the optional marker is cut, the next
        // record finds a length it does not know (3).
        EXPECT_TRUE(result == 1 || result == 3 || result == 5) << "cut at " << cut << ": " << result;
    }
}

TEST(SerialStream, RandomBytesNeverCrashTheReader) {
    // A fixed seed gives the same bytes on each run, so the run number printed by a failure is
    // enough to repeat it.
    std::mt19937 rng(4061);
    for (int run = 0; run < 3000; ++run) {
        const size_t size = rng() % 200;
        std::unique_ptr<uint8_t[]> data(new uint8_t[size ? size : 1]);
        for (size_t i = 0; i < size; ++i) data[i] = uint8_t(rng());
        // Half the runs start with a valid header so that the fields are reached.
        if (run % 2 && size >= KHeader.size()) std::memcpy(data.get(), KHeader.data(), KHeader.size());
        if (run % 4 == 3 && size >= 6) data[2] = 0xA0, data[3] = 0x0F;  // an old version
        CSerialStream s;
        // The run number mixes the variants. Run 1 may get a valid header, run 3 also the old
        // version 4000, and run 7 the old line records on top of that. Inputs too short for a
        // header or a version stay random.
        s.iLegacyLineRecords = run % 8 == 7;
        TAllFields read;
        if (s.OpenMemory(false, data.get(), int32_t(size)) == 0) {
            read.Serialize(s);
            uint8_t tail[256];
            // Inputs have at most 199 bytes, so whatever is left fits into the 256 bytes of tail.
            s.Remaining(tail, sizeof tail);
            const int32_t result = s.Close();
            // Either outcome is fine, an error code or the number of bytes used, and both are
            // above 0. The test is about the reader staying within its data, not about the values
            // it finds.
            EXPECT_TRUE(result > 0) << run;
        }
    }
}

TEST(SerialStream, NodeRecordForms) {
    // A node record is a block with a 16-bit length. 24 bytes fill all six fields, 20 bytes leave
    // the sixth at 0, and with 28 bytes the extra four are passed over. 16 bytes are too short and
    // give error 3.
    const struct { TBytes bytes; TNodeRec node; int32_t error; } cases[] = {
        {{24, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, 0},
        {{20, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}, {1, 2, 3, 4, 5, 0}, 0},
        {{28, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0},
         {1, 2, 3, 4, 5, 6}, 0},
        {{16, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}, {9, 9, 9, 9, 9, 9}, 3},
        {{}, {9, 9, 9, 9, 9, 9}, 1},
    };
    for (const auto& c : cases) {
        TBytes bytes = Cat(KHeader, c.bytes);
        CSerialStream s;
        ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
        // The nines show what an error does to the caller's record: it must stay unchanged, with
        // no fields filled in halfway.
        TNodeRec node{9, 9, 9, 9, 9, 9};
        SerializeNodeRec(node, s);
        EXPECT_EQ(s.Error(), c.error) << c.bytes.size();
        EXPECT_EQ(std::memcmp(&node, &c.node, sizeof node), 0) << c.bytes.size();
        if (!c.error) {
            EXPECT_EQ(s.BytesLeft(), 0);
        }
        s.Close();
    }
}

TEST(SerialStream, LineRecordForms) {
    // Stores a 32-bit value low byte first. The arrays below begin with the two length bytes, so
    // an index is the offset in the record plus 2: flags at offset 28 stand at index 30.
    auto id = [](TBytes& b, int at, uint32_t v) { for (int i = 0; i < 4; ++i) b[size_t(at + i)] = uint8_t(v >> (8 * i)); };
    // Reads one record that follows a normal header and returns the error. If there was none, it
    // also checks that the record was used up to its last byte. aLegacy must be set after the
    // stream is opened and before the record is read.
    auto read = [](TBytes aBody, int32_t aLegacy, TLineRec& aLine) {
        TBytes bytes = Cat(KHeader, aBody);
        CSerialStream s;
        EXPECT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
        s.iLegacyLineRecords = aLegacy;
        SerializeLineRec(aLine, s);
        const int32_t error = s.Error();
        if (!error) {
            EXPECT_EQ(s.BytesLeft(), 0);
        }
        s.Close();
        return error;
    };
    // 28 bytes (old per-map files): class at 20, level and sector packed in 21, flags in 22.
    TBytes legacy(30, 0);
    legacy[0] = 28;
    id(legacy, 2, 100); id(legacy, 6, 200); id(legacy, 10, 300); id(legacy, 14, 0xFFFFFFFF);
    legacy[18] = 0x34; legacy[19] = 0x12;
    // The byte 0x52 holds two fields: the low half is the level, 2, and the high half is the
    // sector, 5.
    legacy[22] = 0x21; legacy[23] = 0x52; legacy[24] = 0x18;
    TLineRec line;
    // The same record is reused for the later forms, so leftovers from one read must not survive
    // the next. This value has no place in the 28-byte form and must come back as 0.
    line.iSpeed[0] = 99;
    ASSERT_EQ(read(legacy, 1, line), 0);
    EXPECT_EQ(line.iFrom, 100);
    EXPECT_EQ(line.iTo, 200);
    EXPECT_EQ(line.iNameId, 300);
    EXPECT_EQ(line.iRoadNumberId, -1);
    EXPECT_EQ(line.iLength, 0x1234);
    EXPECT_EQ(line.iClass, 0x21);
    EXPECT_EQ(line.iLevel, 2);
    EXPECT_EQ(line.iSector, 5);
    EXPECT_EQ(line.iFlags, 0x18u);
    EXPECT_EQ(line.iSpeed[0], 0);  // the record was reset first

    // 36 bytes: one speed byte for both speeds.
    TBytes b36(38, 0);
    b36[0] = 36;
    id(b36, 2, 1); id(b36, 6, 2); id(b36, 10, 3); id(b36, 14, 4);
    b36[18] = 10; b36[19] = 0;
    b36[20] = 70; b36[21] = 60; b36[22] = 0x45; b36[23] = 1; b36[24] = 2; b36[25] = 3;
    id(b36, 26, 0x40000004);
    ASSERT_EQ(read(b36, 0, line), 0);
    EXPECT_EQ(line.iLength, 10);
    EXPECT_EQ(line.iSpeed[0], 70);
    EXPECT_EQ(line.iSpeed[1], 70);
    EXPECT_EQ(line.iProfileSpeed, 60);
    EXPECT_EQ(line.iClass, 0x45);
    EXPECT_EQ(line.iCount, 3);
    EXPECT_EQ(line.iFlags, 0x40000004u);

    // 44 bytes: two speeds, flags at 28, the final word at 40.
    TBytes b44(46, 0);
    b44[0] = 44;
    id(b44, 2, 1); id(b44, 6, 2); id(b44, 10, 3); id(b44, 14, 4);
    b44[20] = 80; b44[21] = 40; b44[22] = 55; b44[23] = 0x12; b44[24] = 4; b44[25] = 6; b44[26] = 7;
    id(b44, 30, 0x1000); id(b44, 42, 1);
    ASSERT_EQ(read(b44, 0, line), 0);
    EXPECT_EQ(line.iSpeed[0], 80);
    EXPECT_EQ(line.iSpeed[1], 40);
    EXPECT_EQ(line.iProfileSpeed, 55);
    EXPECT_EQ(line.iClass, 0x12);
    EXPECT_EQ(line.iLevel, 4);
    EXPECT_EQ(line.iSector, 6);
    EXPECT_EQ(line.iCount, 7);
    EXPECT_EQ(line.iFlags, 0x1000u);
    EXPECT_EQ(line.iSpeedFromProfile, 1u);

    // Form 9618 has no first extra byte; other form numbers are error 9.
    TBytes f9618 = {0x08, 0x92, 0x25,                    // form 9618
                    0x1C, 0x1D, 0x1E, 0x1F,              // the four identifiers 1 to 4
                    0x00, 0x01,                          // length 256
                    0, 0, 0, 0, 0, 0, 0,                 // speeds, profile, class, three fields
                    0x1B,                                // flags 0
                    0x33,                                // the second extra byte only
                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // seven day profiles
                    0x02};                               // final word: true
    ASSERT_EQ(read(f9618, 0, line), 0);
    EXPECT_EQ(line.iFrom, 1);
    EXPECT_EQ(line.iRoadNumberId, 4);
    EXPECT_EQ(line.iLength, 256);
    EXPECT_EQ(line.iExtra, 0);
    EXPECT_EQ(line.iTimeSpeedBase, 0x33);
    EXPECT_EQ(line.iSpeedFromProfile, 1u);
    TBytes f9620 = {0x08, 0x94, 0x25};
    // 94 25 is 0x2594 = 9620. The form number alone decides, so nothing needs to follow it.
    EXPECT_EQ(read(f9620, 0, line), 9);
}

TEST(SerialStream, FilesLargerThanTheInlineBuffer) {
    TempFolder folder;
    const std::string path = folder.File("big.dat");
    Tbuf<512> name(path.c_str());
    std::vector<int32_t> values(30000);
    // The multiplication scatters the values over the 32-bit range, so that many need a tag and
    // four bytes. For i = 1 the result is 2654435761, which is -1640531535 as a signed number.
    for (size_t i = 0; i < values.size(); ++i) values[i] = int32_t(i * 2654435761u);
    CSerialStream out;
    ASSERT_EQ(out.Open(true, name), 0);
    for (int32_t& v : values) out.Int(v);
    ASSERT_EQ(out.Close(), 0);
    ASSERT_GT(fs::file_size(path), 40000u);

    CSerialStream in;
    ASSERT_EQ(in.Open(false, name), 0);
    for (int32_t expected : values) {
        int32_t v = 0;
        in.Int(v);
        // ASSERT ends the test at the first difference. One misread integer would shift the rest
        // and could otherwise report thousands of failures.
        ASSERT_EQ(v, expected);
    }
    EXPECT_EQ(in.BytesLeft(), 0);
    EXPECT_EQ(in.Close(), 0);

    // When the buffer cannot grow, the field does not fit and nothing is written.
    fs::remove(path);
    CSerialStream failing;
    ASSERT_EQ(failing.Open(true, name), 0);
    {
        // The inner braces end the forced failure before Close and the checks run. The error set
        // while writing has to last until then, and Close returns 1, the code of a memory stream
        // that is full.
        test::ScopedAllocFailure fail(1, true);
        for (int32_t& v : values) failing.Int(v);
    }
    EXPECT_EQ(failing.Close(), 1);
    EXPECT_FALSE(fs::exists(path));
}

TEST(SerialStream, FileErrors) {
    TempFolder folder;
    CSerialStream s;
    // A missing file and an empty one both give error 8 at Open. The same stream object is then
    // opened again, so each Open must begin without the error of the previous use.
    EXPECT_EQ(s.Open(false, Tbuf<512>(folder.File("missing.dat").c_str())), 8);
    EXPECT_FALSE(s.IsOpen());
    std::ofstream(folder.File("empty.dat")).close();
    EXPECT_EQ(s.Open(false, Tbuf<512>(folder.File("empty.dat").c_str())), 8);
    // A truncated file ends in the middle of a field.
    {
        std::ofstream f(folder.File("cut.dat"), std::ios::binary);
        const TBytes bytes = Cat(KHeader, {0x0A, 0x01});
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The header is complete, so Open succeeds and the error appears only when Int finds one of
    // its four bytes.
    ASSERT_EQ(s.Open(false, Tbuf<512>(folder.File("cut.dat").c_str())), 0);
    int32_t v = 0;
    s.Int(v);
    EXPECT_EQ(s.Close(), 1);
    // A folder that does not exist cannot take the file.
    ASSERT_EQ(s.Open(true, Tbuf<512>(folder.File("no/such/folder.dat").c_str())), 0);
    // Opening for writing does not touch the disk, which is why the missing folder is noticed only
    // by Close, with error 6.
    EXPECT_EQ(s.Close(), 6);
    // An error while writing keeps the old file.
    const std::string keep = folder.File("keep.dat");
    ASSERT_EQ(s.Open(true, Tbuf<512>(keep.c_str())), 0);
    ASSERT_EQ(s.Close(), 0);
    const auto size = fs::file_size(keep);
    ASSERT_EQ(s.Open(true, Tbuf<512>(keep.c_str())), 0);
    int32_t x = 5;
    s.Int(x);
    // The integer would have made the new content one byte longer than the header-only file, so an
    // unchanged size proves that Close left the old file in place.
    s.SetError(9);
    EXPECT_EQ(s.Close(), 9);
    EXPECT_EQ(fs::file_size(keep), size);
    // System paths use "\" between folders.
    std::string backslashed = folder.File("sub");
    fs::create_directories(backslashed);
    backslashed += "\\inner.dat";
    ASSERT_EQ(s.Open(true, Tbuf<512>(backslashed.c_str())), 0);
    EXPECT_EQ(s.Close(), 0);
    // The name is checked with "/", which shows that the backslash was taken as a separator and
    // not as part of the file name.
    EXPECT_TRUE(fs::exists(folder.File("sub/inner.dat")));
}

// Settings code asks the existence cache whether a file the stream wrote is
// there.
TEST(SerialStream, AWrittenFileIsSeenByTheExistenceCache) {
    TempFolder folder;
    Tbuf<512> name(folder.File("new.dat").c_str());
    // Asking before the file exists matters: it gives the cache a chance to remember the miss, and
    // the answer after Close must not be that old one.
    EXPECT_EQ(CFileExistsCache::Instance().FileExists(name), 0);
    CSerialStream s;
    ASSERT_EQ(s.Open(true, name), 0);
    int32_t value = 7;
    s.Int(value);
    ASSERT_EQ(s.Close(), 0);
    EXPECT_EQ(CFileExistsCache::Instance().FileExists(name), 1);
}

TEST(SerialStream, UnchangedFileIsNotRewritten) {
    TempFolder folder;
    const std::string path = folder.File("settings.dat");
    Tbuf<512> name(path.c_str());
    auto save = [&](int32_t aValue) {
        CSerialStream s;
        EXPECT_EQ(s.Open(true, name), 0);
        s.Int(aValue);
        EXPECT_EQ(s.Close(), 0);
    };
    save(1);
    // A time a full day back cannot be confused with the time of a new write, however coarse the
    // clock of the file system is.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(path, old);
    save(1);
    EXPECT_EQ(fs::last_write_time(path), old);
    // 1 and 2 are stored as 0x1C and 0x1D, so only the last byte of the file differs and a
    // comparison of sizes would miss the change.
    save(2);
    EXPECT_NE(fs::last_write_time(path), old);
    // Same size, other bytes: rewritten too.
    fs::last_write_time(path, old);
    save(3);
    EXPECT_NE(fs::last_write_time(path), old);
}

TEST(SerialStream, OlderFilesEndCleanlyAtABlockNumber) {
    // Records of blocks: a number, then the block's fields. A newer writer
    // adds block 3; reading an older file stops where the number should stand.
    auto write = [](int32_t aBlocks) {
        return WriteMemory([&](CSerialStream& s) {
            for (int32_t block = 1; block <= aBlocks; ++block) {
                int32_t number = block, value = block * 10;
                s.Int(number);
                s.Int(value);
            }
        });
    };
    TBytes older = write(2);
    int32_t values[4] = {-1, -1, -1, -1};
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(false, older.data(), int32_t(older.size())), 0);
    for (int32_t block = 1; block <= 3; ++block) {
        int32_t number = 0;
        // This has to be asked before the number is read. After a failed Int the error alone does
        // not tell whether the data ended between two blocks, which is allowed, or inside one,
        // which is not.
        const bool atEnd = s.BytesLeft() == 0;
        s.Int(number);
        if (s.Error() == CSerialStream::KErrOverrun && atEnd) {
            // Without clearing the error, Close would return the code instead of the byte count
            // that is expected below.
            s.SetError(0);  // the end of an older file: the rest keeps its defaults
            break;
        }
        ASSERT_EQ(number, block);
        s.Int(values[block]);
    }
    EXPECT_EQ(s.Marker(0xA0FAB5BF), 0);  // nothing more, and no error
    EXPECT_EQ(s.Close(), int32_t(older.size()));
    EXPECT_EQ(values[1], 10);
    EXPECT_EQ(values[2], 20);
    EXPECT_EQ(values[3], -1);
}

TEST(SerialStream, PositionsPeekSeekAndRemaining) {
    uint8_t block[3] = {1, 2, 3};
    int32_t v = 5;
    TBytes bytes = WriteMemory([&](CSerialStream& s) { s.Block(block, 3); s.Int(v); s.Int(v); });
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
    // PeekLength returns the 16-bit length of the next block without moving, so the position is
    // still 17, just behind the header. The block takes 2 + 3 bytes, which puts the first integer
    // at 22.
    EXPECT_EQ(s.PeekLength(), 3);
    EXPECT_EQ(s.Position(), 17);
    s.Seek(22);
    EXPECT_EQ(s.Position(), 22);
    s.Seek(int32_t(bytes.size()));  // beyond the data: ignored
    EXPECT_EQ(s.Position(), 22);
    uint8_t tail[4] = {};
    EXPECT_EQ(s.Remaining(tail, 0), 0);
    // Two bytes are left although four are asked for, so 2 is returned. Both are the integer 5,
    // stored as 27 + 5 = 0x20. Afterwards no length can be read and PeekLength gives -1.
    EXPECT_EQ(s.Remaining(tail, 4), 2);
    EXPECT_EQ(tail[0], 0x20);
    EXPECT_EQ(tail[1], 0x20);
    EXPECT_EQ(s.PeekLength(), -1);
    s.Close();
}

TEST(SerialStream, CalendarTimesTravelAsSeconds) {
    TCalDateTime when(1700000000u);
    TBytes bytes = WriteMemory([&](CSerialStream& s) { s.DateTime(when); });
    // The value exceeds 24 bits, so it is stored as tag 0A and four bytes, low byte first.
    EXPECT_EQ(bytes, Cat(KHeader, {0x0A, 0x00, 0xF1, 0x53, 0x65}));  // 0x6553F100
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(false, bytes.data(), int32_t(bytes.size())), 0);
    TCalDateTime read;
    s.DateTime(read);
    EXPECT_EQ(read.Seconds(), 1700000000u);
    EXPECT_EQ(read.iYear, 2023);
    s.Close();
}

TEST(SerialStream, MarkerIsOptional) {
    uint32_t value = 0x11223344;
    TBytes with = WriteMemory([&](CSerialStream& s) { s.Marker(0xCAFEF00D); s.Int(value); });
    TBytes without = WriteMemory([&](CSerialStream& s) { s.Int(value); });
    for (TBytes* bytes : {&with, &without}) {
        CSerialStream s;
        ASSERT_EQ(s.OpenMemory(false, bytes->data(), int32_t(bytes->size())), 0);
        // When the marker is absent, the call returns 0, sets no error and stays where it was, so
        // the following Int still finds its tag. This lets a reader accept streams with and
        // without it.
        EXPECT_EQ(s.Marker(0xCAFEF00D), bytes == &with ? 1 : 0);
        uint32_t read = 0;
        s.Int(read);
        EXPECT_EQ(read, value);
        EXPECT_EQ(s.Close(), int32_t(bytes->size()));
    }
    // With an error already set, the marker keeps it.
    CSerialStream s;
    ASSERT_EQ(s.OpenMemory(false, with.data(), int32_t(with.size())), 0);
    s.SetError(9);
    // The marker is present here, but a stream with an error reads nothing more. The result 0
    // therefore does not prove that the marker is missing unless Error() is 0 too.
    EXPECT_EQ(s.Marker(0xCAFEF00D), 0);
    EXPECT_EQ(s.Close(), 9);
}

}  // namespace serial_stream_test

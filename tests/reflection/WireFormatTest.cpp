// The wire format's vectors: SLIP framing and escapes, a frame split at any
// point delivered once, the message buffer's limits and refusals, interface
// keys and the interface publication.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "reflection/core/WireFormat.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace wire_format_test {

using namespace reflection;

namespace {

using TBytes = std::vector<uint8_t>;

struct TCollect : MSlipEncodeHandler, MSlipDecodeHandler {
    std::vector<TBytes> iFrames;
    int32_t iCalls = 0;
    int32_t iLast = -1;
    void OnEncoded(const uint8_t* aBytes, uint32_t aLength, int32_t aLast) override {
        ++iCalls;
        iLast = aLast;
        iFrames.emplace_back(aBytes, aBytes + aLength);
    }
    void OnDecoded(const uint8_t* aBytes, uint32_t aLength) override {
        ++iCalls;
        iFrames.emplace_back(aBytes, aBytes + aLength);
    }
};

TBytes Encode(const TBytes& aMessage, int32_t aFinish = 1) {
    TCollect out;
    CSlipEncoder encoder(&out);
    EXPECT_EQ(encoder.Encode(aMessage.data(), uint32_t(aMessage.size()), aFinish), 1);
    EXPECT_EQ(out.iCalls, 1);  // a frame always goes in one call
    EXPECT_EQ(out.iLast, aFinish);
    return out.iFrames.empty() ? TBytes() : out.iFrames[0];
}

std::vector<TBytes> Decode(const TBytes& aStream) {
    TCollect out;
    CSlipDecoder decoder(&out);
    decoder.Decode(aStream.data(), uint32_t(aStream.size()));
    return out.iFrames;
}

} // namespace

TEST(ReflectionWireFormat, FramingVectors) {
    struct TCase {
        const char* iWhat;
        TBytes iMessage;  // encoded with finish set
        TBytes iFrame;
    } const cases[] = {
        {"both escapes", {0x01, 0xC0, 0xDB}, {0xC0, 0x01, 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}},
        {"plain bytes", {0x43, 0x00, 0x01}, {0xC0, 0x43, 0x00, 0x01, 0xC0}},
        {"only specials", {0xC0, 0xC0, 0xDB}, {0xC0, 0xDB, 0xDC, 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}},
        {"escape codes themselves", {0xDC, 0xDD}, {0xC0, 0xDC, 0xDD, 0xC0}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Encode(c.iMessage), c.iFrame) << c.iWhat;
        const std::vector<TBytes> back = Decode(c.iFrame);
        ASSERT_EQ(back.size(), 1u) << c.iWhat;
        EXPECT_EQ(back[0], c.iMessage) << c.iWhat;
    }
    // Without finish the closing END is left for a later call.
    EXPECT_EQ(Encode({0x01}, 0), (TBytes{0xC0, 0x01}));

    struct TStream {
        const char* iWhat;
        TBytes iStream;
        std::vector<TBytes> iMessages;
    } const streams[] = {
        {"an empty frame is skipped", {0xC0, 0xC0, 0x01, 0xC0}, {{0x01}}},
        {"ESC and an ordinary byte drop it", {0xDB, 0x41, 0x02, 0xC0}, {{0x02}}},
        {"END END between frames", {0xC0, 0x01, 0xC0, 0xC0, 0x02, 0xC0}, {{0x01}, {0x02}}},
        {"thousands of ENDs give nothing", TBytes(5000, 0xC0), {}},
        {"bytes without END give nothing yet", {0x01, 0x02}, {}},
        {"ESC before END keeps the flag off the END", {0x01, 0xDB, 0xC0, 0xDC, 0xC0}, {{0x01}, {0xC0}}},
    };
    for (const TStream& s : streams) EXPECT_EQ(Decode(s.iStream), s.iMessages) << s.iWhat;
}

TEST(ReflectionWireFormat, RefusalsOfEncoderAndDecoder) {
    TCollect out;
    CSlipEncoder encoder(&out);
    const uint8_t byte = 1;
    EXPECT_EQ(encoder.Encode(&byte, 0, 1), 0);
    EXPECT_EQ(encoder.Encode(nullptr, 1, 1), 0);
    EXPECT_EQ(CSlipEncoder(nullptr).Encode(&byte, 1, 1), 0);
    CSlipDecoder decoder(&out);
    EXPECT_EQ(decoder.Decode(&byte, 0), 0);
    EXPECT_EQ(decoder.Decode(nullptr, 1), 0);
    EXPECT_EQ(CSlipDecoder(nullptr).Decode(&byte, 1), 0);
    EXPECT_EQ(out.iCalls, 0);
}

// Every split point, including between ESC and its code, and every byte
// delivered on its own: the frame comes once and whole.
TEST(ReflectionWireFormat, AnySplitPointDeliversOnce) {
    const TBytes message = {0x43, 0xC0, 0x00, 0xDB, 0xDB, 0xC0, 0x7F, 0xDD, 0xDC};
    const TBytes frame = Encode(message);
    TBytes stream = {0xC0};  // an empty frame before it
    stream.insert(stream.end(), frame.begin(), frame.end());
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        for (size_t cut2 = cut; cut2 <= stream.size(); ++cut2) {
            TCollect out;
            CSlipDecoder decoder(&out);
            if (cut > 0) decoder.Decode(stream.data(), uint32_t(cut));
            if (cut2 > cut) decoder.Decode(stream.data() + cut, uint32_t(cut2 - cut));
            if (stream.size() > cut2) decoder.Decode(stream.data() + cut2, uint32_t(stream.size() - cut2));
            ASSERT_EQ(out.iFrames.size(), 1u) << cut << " " << cut2;
            EXPECT_EQ(out.iFrames[0], message) << cut << " " << cut2;
        }
    }
    TCollect out;
    CSlipDecoder decoder(&out);
    for (uint8_t b : stream) decoder.Decode(&b, 1);
    ASSERT_EQ(out.iFrames.size(), 1u);
    EXPECT_EQ(out.iFrames[0], message);
}

// Random messages rich in the special bytes, framed one after another and
// cut at random: every message comes back in order.
TEST(ReflectionWireFormat, RandomStreamsRoundTrip) {
    std::mt19937 random(7);
    const uint8_t specials[] = {0xC0, 0xDB, 0xDC, 0xDD, 0x00};
    for (int round = 0; round < 50; ++round) {
        std::vector<TBytes> messages;
        TBytes stream;
        for (int m = 0; m < 20; ++m) {
            TBytes message(1 + random() % 3000);
            for (uint8_t& b : message) b = random() % 3 ? specials[random() % 5] : uint8_t(random());
            const TBytes frame = Encode(message);
            stream.insert(stream.end(), frame.begin(), frame.end());
            messages.push_back(message);
        }
        TCollect out;
        CSlipDecoder decoder(&out);
        for (size_t at = 0; at < stream.size();) {
            const size_t n = std::min<size_t>(1 + random() % 4096, stream.size() - at);
            ASSERT_EQ(decoder.Decode(stream.data() + at, uint32_t(n)), 1);
            at += n;
        }
        ASSERT_EQ(out.iFrames, messages);
    }
}

// A peer that never ends its frame cannot make the decoder grow past the
// longest frame; the frames after the over-long one are read as ever.
TEST(ReflectionWireFormat, OverlongFrameIsDroppedWithBoundedMemory) {
    TCollect out;
    CSlipDecoder decoder(&out);
    TBytes chunk(2048, 0x41);
    int32_t refusals = 0;
    for (int i = 0; i < (10 << 20) / 2048; ++i) {
        if (decoder.Decode(chunk.data(), uint32_t(chunk.size())) == 0) ++refusals;
        ASSERT_LE(decoder.Capacity(), 2 * KMaxFrameLength);
    }
    EXPECT_EQ(refusals, 1);  // once, where the frame passed the limit
    EXPECT_TRUE(out.iFrames.empty());
    const TBytes next = {0xC0, 0x01, 0x02, 0xC0};
    EXPECT_EQ(decoder.Decode(next.data(), uint32_t(next.size())), 1);
    ASSERT_EQ(out.iFrames.size(), 1u);
    EXPECT_EQ(out.iFrames[0], (TBytes{0x01, 0x02}));
    // A frame of exactly the limit still comes through.
    TBytes longest(KMaxFrameLength, 0x05);
    longest.push_back(0xC0);
    EXPECT_EQ(decoder.Decode(longest.data(), uint32_t(longest.size())), 1);
    ASSERT_EQ(out.iFrames.size(), 2u);
    EXPECT_EQ(out.iFrames[1].size(), size_t(KMaxFrameLength));
}

TEST(ReflectionWireFormat, MessageBufferLimitsAndRefusals) {
    TMessageBuffer eight(8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(eight.WriteUint8(uint8_t(i + 1)), KBufferOk);
    EXPECT_EQ(eight.WriteUint8(9), KBufferFailed);
    EXPECT_EQ(eight.WriteUint16(9), KBufferFailed);
    ASSERT_EQ(eight.Position(), 8u);
    EXPECT_EQ(TBytes(eight.Data(), eight.Data() + 8), (TBytes{1, 2, 3, 4, 5, 6, 7, 8}));
    uint8_t byte = 0;
    EXPECT_EQ(eight.ReadUint8(byte), KBufferFailed);  // a writer is not read

    // A write that would pass the limit writes nothing.
    TMessageBuffer five(5);
    EXPECT_EQ(five.WriteUint16(0x0102), KBufferOk);
    EXPECT_EQ(five.WriteUint32(0x03040506), KBufferFailed);
    EXPECT_EQ(five.Position(), 2u);

    // Storage starts at min(limit, 1024) and grows by n + 1024.
    TMessageBuffer large(5000);
    EXPECT_EQ(large.Capacity(), 1024u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(large.WriteUint32(uint32_t(i)), KBufferOk);
    EXPECT_EQ(large.Capacity(), 1024u);
    EXPECT_EQ(large.WriteUint8(0xAA), KBufferOk);
    EXPECT_EQ(large.Capacity(), 1024u + 1 + 1024);
    EXPECT_EQ(TMessageBuffer(100).Capacity(), 100u);

    // Little-endian fields, signed as two's complement.
    TMessageBuffer fields(64);
    int32_t all = fields.WriteUint16(0x0201) | fields.WriteInt16(-2) | fields.WriteUint32(0x06050403) |
                  fields.WriteInt32(-1) | fields.WriteUint64(0x0E0D0C0B0A090807ull) | fields.WriteBool(true) |
                  fields.WriteInt8(-128);
    EXPECT_EQ(all, KBufferOk);
    const TBytes expected = {0x01, 0x02, 0xFE, 0xFF, 0x03, 0x04, 0x05, 0x06, 0xFF, 0xFF, 0xFF, 0xFF,
                             0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x01, 0x80};
    ASSERT_EQ(TBytes(fields.Data(), fields.Data() + fields.Position()), expected);

    TMessageBuffer reader(expected.data(), uint32_t(expected.size()));
    uint16_t u16 = 0, s16 = 0;
    uint32_t u32 = 0, s32 = 0;
    uint64_t u64 = 0;
    bool flag = false;
    uint8_t s8 = 0;
    all = reader.ReadUint16(u16) | reader.ReadUint16(s16) | reader.ReadUint32(u32) | reader.ReadUint32(s32) |
          reader.ReadUint64(u64) | reader.ReadBool(flag) | reader.ReadUint8(s8);
    EXPECT_EQ(all, KBufferOk);
    EXPECT_EQ(u16, 0x0201);
    EXPECT_EQ(int16_t(s16), -2);
    EXPECT_EQ(u32, 0x06050403u);
    EXPECT_EQ(int32_t(s32), -1);
    EXPECT_EQ(u64, 0x0E0D0C0B0A090807ull);
    EXPECT_TRUE(flag);
    EXPECT_EQ(int8_t(s8), -128);
    EXPECT_EQ(reader.ReadUint8(s8), KBufferFailed);  // past the end
    EXPECT_EQ(reader.WriteUint8(1), KBufferFailed);  // a reader is not written

    // A header alone: the 32-bit argument after it is not there.
    const TBytes header = {0x43, 0x00, 0x01};
    TMessageBuffer headerOnly(header.data(), 3);
    uint8_t method = 0;
    EXPECT_EQ(headerOnly.ReadUint16(u16) | headerOnly.ReadUint8(method), KBufferOk);
    EXPECT_EQ(headerOnly.ReadUint32(u32), KBufferFailed);

    // A bool is 0 or 1; any other byte fails the message.
    for (uint8_t value : {uint8_t(2), uint8_t(0xFF), uint8_t(0x80)}) {
        TMessageBuffer one(&value, 1);
        EXPECT_EQ(one.ReadBool(flag), KBufferFailed) << int(value);
    }
    const uint8_t zero = 0;
    TMessageBuffer no(&zero, 1);
    EXPECT_EQ(no.ReadBool(flag), KBufferOk);
    EXPECT_FALSE(flag);

    // The interface number of a frame of fewer than 2 bytes is left alone.
    uint16_t number = 77;
    EXPECT_EQ(ReadInterfaceNumber(header.data(), 1, number), 0);
    EXPECT_EQ(number, 77);
    EXPECT_EQ(ReadInterfaceNumber(header.data(), 3, number), 1);
    EXPECT_EQ(number, 67);
}

TEST(ReflectionWireFormat, InterfaceKeys) {
    CInterfaceKey key(40, EFemale, 0);
    EXPECT_STREQ(key.KeyText(), "Iid: 40, InstanceId: 0, Role: EFemale\n");
    CInterfaceKey flipped(key);
    flipped.FlipRole();
    EXPECT_STREQ(flipped.KeyText(), "Iid: 40, InstanceId: 0, Role: EMale\n");
    EXPECT_FALSE(flipped.Equals(key));
    flipped.FlipRole();
    EXPECT_TRUE(flipped.Equals(key));
    // The instance counts for equality; the text keeps the old instance
    // until the role changes.
    flipped.SetInstance(3);
    EXPECT_FALSE(flipped.Equals(key));
    EXPECT_STREQ(flipped.KeyText(), "Iid: 40, InstanceId: 0, Role: EFemale\n");
    flipped.FlipRole();
    EXPECT_STREQ(flipped.KeyText(), "Iid: 40, InstanceId: 3, Role: EMale\n");
    EXPECT_TRUE(CInterfaceKey(67, EMale, 65535).Equals(CInterfaceKey(67, EMale, 65535)));
}

TEST(ReflectionWireFormat, InterfacePublication) {
    struct TCase {
        std::vector<uint16_t> iMales, iFemales;
        TBytes iMessage;
    } const cases[] = {
        {{}, {}, {0x01, 0x00, 0x01, 0x00, 0x00}},
        {{67}, {67, 1}, {0x01, 0x00, 0x01, 0x01, 0x43, 0x00, 0x02, 0x43, 0x00, 0x01, 0x00}},
        {{0x1234}, {}, {0x01, 0x00, 0x01, 0x01, 0x34, 0x12, 0x00}},
    };
    for (const TCase& c : cases) {
        TInterfaceNumberList males, females;
        for (uint16_t n : c.iMales) males.Add(n);
        for (uint16_t n : c.iFemales) females.Add(n);
        TMessageBuffer message(KPublicationLimit);
        ASSERT_EQ(WritePublication(message, males, females), KBufferOk);
        EXPECT_EQ(TBytes(message.Data(), message.Data() + message.Position()), c.iMessage);

        TMessageBuffer reader(c.iMessage.data(), uint32_t(c.iMessage.size()));
        uint16_t number = 0;
        uint8_t method = 0;
        TInterfaceNumberList readMales, readFemales;
        EXPECT_EQ(reader.ReadUint16(number) | reader.ReadUint8(method) | ReadPublicationLists(reader, readMales, readFemales),
                  KBufferOk);
        EXPECT_EQ(std::vector<uint16_t>(readMales.iNumbers, readMales.iNumbers + readMales.iCount), c.iMales);
        EXPECT_EQ(std::vector<uint16_t>(readFemales.iNumbers, readFemales.iNumbers + readFemales.iCount), c.iFemales);
    }
    // The largest publication, 255 numbers in each list, fits the limit.
    TInterfaceNumberList full;
    for (int i = 0; i < 300; ++i) full.Add(uint16_t(i));
    EXPECT_EQ(full.iCount, 255);
    TMessageBuffer message(KPublicationLimit);
    ASSERT_EQ(WritePublication(message, full, full), KBufferOk);
    EXPECT_EQ(message.Position(), 3u + 2 * (1 + 2 * 255));
    // A list cut short fails the read.
    const TBytes cut = {0x02, 0x43, 0x00, 0x46};
    TMessageBuffer reader(cut.data(), uint32_t(cut.size()));
    TInterfaceNumberList males, females;
    EXPECT_EQ(ReadPublicationLists(reader, males, females), KBufferFailed);
}

}  // namespace wire_format_test

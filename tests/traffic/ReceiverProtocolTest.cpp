// The receiver protocol's frames, connection and messages: the frame
// vectors worked out by hand from the format (and written the same by the
// peer tools/tmcpeer, whose frame writer is its own), the CRC variant, field
// names and repeated fields, addresses, a frame that arrives in two parts on
// a loopback socket, the texts between the device's 8-bit text and UTF-8,
// and the limits of the messages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Net.h"
#include "traffic/receiver/Pxmp.h"
#include "traffic/receiver/PxmpMessages.h"

namespace {

// Checks the receiver protocol from raw bytes up to parsed messages, with no device present.
// Messages are built field by field in a PXMPBuffer, turned into a frame here and then compared as
// hex, parsed back, or written to a loopback socket by a peer that the test drives by hand. The
// connection tests need the peer to greet while the client is still inside its connect, so the
// client gets a thread of its own. The frame from pxmp_serialize belongs to the caller, so it is
// copied into a vector and released with delete[] at once.
std::vector<uint8_t> Serialize(const PXMPBuffer* aBuffer) {
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(pxmp_serialize(aBuffer, &frame, &length), KPxmpOk);
    std::vector<uint8_t> out(frame, frame + length);
    delete[] frame;
    return out;
}

std::string Hex(const std::vector<uint8_t>& aBytes) {
    std::string out;
    // Two hex digits, a space and the terminating zero fill the four bytes exactly. The last space
    // is popped afterwards so that the result equals the literals in the tests.
    char b[4];
    for (uint8_t v : aBytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        out += b;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Owns one buffer for the length of a scope. Setting iBuffer to null hands the buffer over,
// because the destructor then frees nothing. The constructor uses EXPECT because gtest's ASSERT
// macros contain a return and need a void function.
struct TBuffer {
    TBuffer() { EXPECT_EQ(pxmp_buffer_create(&iBuffer), KPxmpOk); }
    ~TBuffer() {
        if (iBuffer) pxmp_buffer_free(iBuffer);
    }
    PXMPBuffer* iBuffer = nullptr;
};

TEST(ReceiverFrames, TheVectorsWorkedOutByHand) {
    TBuffer empty;
    // The smallest frame is 16 bytes: magic EA 68 4D 25, the total length 0x10 in little-endian
    // order, a field count of 0 and four CRC bytes. The length counts the whole frame, magic and
    // CRC included.
    EXPECT_EQ(Hex(Serialize(empty.iBuffer)), "EA 68 4D 25 10 00 00 00 00 00 00 00 D6 E3 0F 8A");
    TBuffer forty;
    // One field adds 12 bytes: the name length 09, nine letters, the type 01 and the value 0x28,
    // which is 40. So 16 + 12 = 28, the length word 1C, and the count becomes 1.
    ASSERT_EQ(pxmp_buffer_put_8(forty.iBuffer, "MessageID", EPxmpInt8, 40), KPxmpOk);
    EXPECT_EQ(Hex(Serialize(forty.iBuffer)),
              "EA 68 4D 25 1C 00 00 00 01 00 00 00 09 4D 65 73 73 61 67 65 49 44 01 28 C9 CE D2 E7");
    TBuffer thirty;
    ASSERT_EQ(pxmp_buffer_put_8(thirty.iBuffer, "MessageID", EPxmpInt8, 30), KPxmpOk);
    const std::vector<uint8_t> frame = Serialize(thirty.iBuffer);
    EXPECT_EQ(Hex(std::vector<uint8_t>(frame.end() - 4, frame.end())), "50 5B 68 28");

    // The same frame trailed with the standard CRC-32 is refused; so is a
    // frame whose length word or magic is wrong.
    std::vector<uint8_t> standard = Serialize(forty.iBuffer);
    // The usual reflected CRC-32: it starts from all ones, runs over everything but the last four
    // bytes and is inverted at the end. Apart from this trailer the frame is the good one, so a
    // refusal can come from the CRC variant alone.
    uint32_t c = 0xFFFFFFFF;
    for (size_t k = 0; k + 4 < standard.size(); ++k) {
        c ^= standard[k];
        for (int b = 0; b < 8; ++b) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFF;
    std::memcpy(standard.data() + standard.size() - 4, &c, 4);
    PXMPBuffer* read = nullptr;
    EXPECT_EQ(pxmp_deserialize(standard.data(), uint32_t(standard.size()), &read), KPxmpErrFrame);
    std::vector<uint8_t> good = Serialize(forty.iBuffer);
    // The data is one byte shorter than its length word says: 27 given, 28 announced.
    EXPECT_EQ(pxmp_deserialize(good.data(), uint32_t(good.size() - 1), &read), KPxmpErrFrame);
    good[0] ^= 1;
    EXPECT_EQ(pxmp_deserialize(good.data(), uint32_t(good.size()), &read), KPxmpErrFrame);
    // None of the three refusals may leave a buffer behind, since nothing here would free it.
    EXPECT_EQ(read, nullptr);
}

TEST(ReceiverFrames, FieldsKeepTheirPlaceNamesAreCheckedAndValuesComeBack) {
    TBuffer b;
    PXMPBuffer* buffer = b.iBuffer;
    ASSERT_EQ(pxmp_buffer_put_text(buffer, "Label", "first"), KPxmpOk);
    ASSERT_EQ(pxmp_buffer_put_32(buffer, "Frequency", EPxmpInt32, 10790), KPxmpOk);
    // Putting a name that is already present replaces the value where it stands: the count stays 2
    // and "Label" keeps index 0, ahead of "Frequency".
    ASSERT_EQ(pxmp_buffer_put_text(buffer, "Label", "second"), KPxmpOk);
    EXPECT_EQ(buffer->iCount, 2);
    EXPECT_STREQ(buffer->iFields[0].iName, "Label");
    // Names of 1 to 32 characters are accepted: 32 passes below, while 33 and the empty name are
    // refused.
    const std::string name32(32, 'n'), name33(33, 'n');
    EXPECT_EQ(pxmp_buffer_put_8(buffer, name33.c_str(), EPxmpInt8, 1), KPxmpErrArgument);
    EXPECT_EQ(pxmp_buffer_put_8(buffer, "", EPxmpInt8, 1), KPxmpErrArgument);
    ASSERT_EQ(pxmp_buffer_put_16(buffer, name32.c_str(), EPxmpUInt16, 0xBEEF), KPxmpOk);
    EXPECT_EQ(pxmp_buffer_put_bytes(buffer, "Block", nullptr, 0), KPxmpErrArgument);

    const std::vector<uint8_t> frame = Serialize(buffer);
    PXMPBuffer* read = nullptr;
    ASSERT_EQ(pxmp_deserialize(frame.data(), uint32_t(frame.size()), &read), KPxmpOk);
    // Zeroed beforehand, so the comparison as a C string ends properly whether or not a terminator
    // comes with the bytes.
    char text[16] = {};
    ASSERT_EQ(pxmp_buffer_get_bytes(read, "Label", text, sizeof text), KPxmpOk);
    EXPECT_STREQ(text, "second");
    // Six letters cannot go into 3 bytes; the call reports this instead of cutting the text short.
    EXPECT_EQ(pxmp_buffer_get_bytes(read, "Label", text, 3), KPxmpErrTooSmall);
    uint32_t frequency = 0;
    ASSERT_EQ(pxmp_buffer_get_32(read, "Frequency", &frequency), KPxmpOk);
    EXPECT_EQ(frequency, 10790u);
    uint16_t word = 0;
    ASSERT_EQ(pxmp_buffer_get_16(read, name32.c_str(), &word), KPxmpOk);
    EXPECT_EQ(word, 0xBEEF);
    uint8_t low = 0;
    ASSERT_EQ(pxmp_buffer_get_8(read, "Frequency", &low), KPxmpOk);  // the first byte, whatever the code
    // 10790 is 0x2A26 and is stored low byte first, so the first byte is 0x26, or 38.
    EXPECT_EQ(low, 10790 & 0xFF);
    EXPECT_EQ(pxmp_buffer_get_8(read, "Missing", &low), KPxmpErrNoField);
    pxmp_buffer_free(read);

    // Handles are checked by their magic words.
    PXMPBuffer fake;
    // A struct that did not come from pxmp_buffer_create is told apart from a null pointer by its
    // own error code; the connection handles below follow the same rule.
    EXPECT_EQ(pxmp_buffer_put_8(&fake, "x", EPxmpInt8, 1), KPxmpErrBufferMagic);
    EXPECT_EQ(pxmp_buffer_put_8(nullptr, "x", EPxmpInt8, 1), KPxmpErrNullBuffer);
    PXMPConnection wrong;
    EXPECT_EQ(pxmp_send(&wrong, buffer), KPxmpErrHandleMagic);
    EXPECT_EQ(pxmp_send(nullptr, buffer), KPxmpErrNullHandle);
}

TEST(ReceiverFrames, Addresses) {
    // A missing port means 21588. A given port must lie in 1 to 65535 with nothing after its
    // digits, and the host must be four numbers of at most 255, as names are not looked up.
    struct TCase {
        const char* iText;
        int32_t iResult;
        int32_t iPort;
    } cases[] = {
        {"127.0.0.1:8888", KPxmpOk, 8888}, {"127.0.0.1", KPxmpOk, 21588}, {"127.0.0.1:0", KPxmpErrArgument, 0},
        {"127.0.0.1:65536", KPxmpErrArgument, 0}, {"localhost:8888", KPxmpErrArgument, 0},
        {"256.0.0.1", KPxmpErrArgument, 0}, {"1.2.3", KPxmpErrArgument, 0}, {"1.2.3.4:80x", KPxmpErrArgument, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iText);
        uint32_t address = 0;
        int32_t port = 0;
        EXPECT_EQ(pxmp_parse_address(c.iText, &address, &port), c.iResult);
        // The port is compared on success alone, so the zeros in the refused rows are fillers.
        if (c.iResult == KPxmpOk) EXPECT_EQ(port, c.iPort);
    }
    PXMPConnection* connection = nullptr;
    EXPECT_EQ(pxmp_connection_create(&connection, -3, 1, 1), KPxmpErrArgument);
    // -2 is the lowest timeout accepted here and selects the default of 10000; -3 is refused.
    ASSERT_EQ(pxmp_connection_create(&connection, -2, 1, 1), KPxmpOk);
    EXPECT_EQ(connection->iTimeout, 10000);
    TBuffer b;
    EXPECT_EQ(pxmp_send(connection, b.iBuffer), KPxmpErrNotConnected);
    PXMPBuffer* none = nullptr;
    EXPECT_EQ(pxmp_receive(connection, &none), KPxmpErrNotConnected);
    pxmp_connection_free(connection);
}

// A raw peer on a loopback socket: it accepts, answers the greeting and
// then writes what the test gives it.
class RawPeer {
public:
    // The listener is opened in the body, after the default initialisers have run. In an
    // initialiser list the call would come before iPort's own "= 0", which would wipe the port it
    // had just filled in.
    RawPeer() { iListener = platform::NetListenLoopback(iPort); }
    ~RawPeer() {
        if (iConnection >= 0) platform::NetClose(iConnection);
        if (iListener >= 0) platform::NetClose(iListener);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(iPort); }
    // Accepts and answers the greeting with these words.
    void Greet(uint32_t aVersion = KPxmpVersion, uint32_t aOne = 1, uint32_t aTwo = 1) {
        iConnection = platform::NetAccept(iListener, 2000);
        ASSERT_GE(iConnection, 0);
        // The client speaks first with 12 bytes. They are read but not compared; what the tests
        // vary is the answer, three 32-bit words.
        uint8_t hello[12];
        ReadAll(hello, 12);
        const uint32_t words[3] = {aVersion, aOne, aTwo};
        Write(reinterpret_cast<const uint8_t*>(words), 12);
    }
    void Write(const uint8_t* aData, size_t aLength) {
        size_t done = 0;
        // A send may take just part of the data, so the loop goes on from what has been accepted
        // so far.
        while (done < aLength) {
            const int32_t n = platform::NetSend(iConnection, aData + done, int32_t(aLength - done));
            ASSERT_GE(n, 0);
            done += size_t(n);
        }
    }
    void ReadAll(uint8_t* aOut, size_t aLength) {
        size_t done = 0;
        // Zero or a negative result counts as "nothing yet" and costs one try and a 1 ms pause.
        // The limit of 2000 tries keeps a silent client from hanging the test.
        for (int k = 0; k < 2000 && done < aLength; ++k) {
            const int32_t n = platform::NetReceive(iConnection, aOut + done, int32_t(aLength - done));
            if (n > 0) done += size_t(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(done, aLength);
    }
    int32_t iListener = -1, iConnection = -1, iPort = 0;
};

// Connects in a thread of its own while the peer greets (the connect waits
// for the greeting's answer).
int32_t ConnectTo(PXMPConnection* aConnection, RawPeer& aPeer, uint32_t aVersion = KPxmpVersion, uint32_t aOne = 1) {
    int32_t result = 1;
    // The thread writes result by reference, so it must be joined before result is read and before
    // the locals go out of scope.
    std::thread client([&] { result = pxmp_connect(aConnection, aPeer.Address().c_str(), 2000000); });
    aPeer.Greet(aVersion, aOne, 1);
    client.join();
    return result;
}

TEST(ReceiverConnection, APartialFrameTimesOutAfterItsHeaderAndCompletesOnTheNextCall) {
    RawPeer peer;
    ASSERT_GE(peer.iListener, 0);
    PXMPConnection* connection = nullptr;
    ASSERT_EQ(pxmp_connection_create(&connection, -2, 1, 1), KPxmpOk);
    ASSERT_EQ(ConnectTo(connection, peer), KPxmpOk);
    EXPECT_EQ(connection->iSendState, EPxmpReady);

    TBuffer message;
    pxmp_buffer_put_8(message.iBuffer, "MessageID", EPxmpInt8, 70);
    pxmp_buffer_put_32(message.iBuffer, "Frequency", EPxmpInt32, 10790);
    pxmp_buffer_put_text(message.iBuffer, "RDS Label", "STATION1");
    const std::vector<uint8_t> frame = Serialize(message.iBuffer);
    // The header and a few bytes of the body, then nothing for a while.
    peer.Write(frame.data(), 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PXMPBuffer* received = nullptr;
    EXPECT_EQ(pxmp_receive(connection, &received), KPxmpErrTimeout);
    EXPECT_EQ(received, nullptr);
    EXPECT_EQ(connection->iReceiveState, EPxmpBodyPending);
    // The timeout keeps the bytes already read. The next call continues at offset 12, which is why
    // the peer then sends the remainder and not the whole frame again.
    EXPECT_EQ(connection->iIncoming.iDone, 12u);
    peer.Write(frame.data() + 12, frame.size() - 12);
    ASSERT_EQ(pxmp_receive(connection, &received), KPxmpOk);
    EXPECT_EQ(connection->iReceiveState, EPxmpReady);
    uint32_t frequency = 0;
    EXPECT_EQ(pxmp_buffer_get_32(received, "Frequency", &frequency), KPxmpOk);
    EXPECT_EQ(frequency, 10790u);
    pxmp_buffer_free(received);

    // A frame with a broken CRC is refused and the next one read.
    std::vector<uint8_t> broken = frame;
    // Byte 20 is the "I" of "MessageID": the fields begin at 12 with the name length, and the
    // letters follow from 13. Magic and length stay intact, so the receiver still knows where this
    // frame ends and the next begins.
    broken[20] ^= 0x40;
    peer.Write(broken.data(), broken.size());
    peer.Write(frame.data(), frame.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pxmp_receive(connection, &received), KPxmpErrFrame);
    EXPECT_EQ(pxmp_receive(connection, &received), KPxmpOk);
    pxmp_buffer_free(received);

    // A second connect on a connected handle disconnects it.
    EXPECT_EQ(pxmp_connect(connection, peer.Address().c_str(), 1000), KPxmpErrAlreadyConnected);
    EXPECT_EQ(connection->iSendState, EPxmpClosed);
    EXPECT_EQ(connection->iSocket, -1);
    pxmp_connection_free(connection);
}

TEST(ReceiverConnection, TheGreetingIsChecked) {
    // The peer's version and its first identity word vary. One above KPxmpVersion is refused,
    // 0x00010000 is accepted, and a 2 where the handle was created with 1 is an identity error.
    struct TCase {
        uint32_t iVersion, iOne;
        int32_t iResult;
    } cases[] = {{KPxmpVersion + 1, 1, KPxmpErrVersion}, {KPxmpVersion, 2, KPxmpErrIdentity},
                 {0x00010000, 1, KPxmpOk}};
    for (const TCase& c : cases) {
        // A peer accepts one connection, so each case gets a new one.
        RawPeer peer;
        PXMPConnection* connection = nullptr;
        ASSERT_EQ(pxmp_connection_create(&connection, -2, 1, 1), KPxmpOk);
        EXPECT_EQ(ConnectTo(connection, peer, c.iVersion, c.iOne), c.iResult);
        EXPECT_EQ(connection->iSendState, c.iResult == KPxmpOk ? EPxmpReady : EPxmpClosed);
        pxmp_connection_free(connection);
    }
    // Nobody listening: the connect fails and the handle can try again.
    int32_t port = 0;
    // Opening and closing a listener yields a port number that was free a moment ago, with nobody
    // behind it.
    const int32_t closed = platform::NetListenLoopback(port);
    platform::NetClose(closed);
    PXMPConnection* connection = nullptr;
    ASSERT_EQ(pxmp_connection_create(&connection, -2, 1, 1), KPxmpOk);
    const int32_t r = pxmp_connect(connection, ("127.0.0.1:" + std::to_string(port)).c_str(), 100000);
    // The system may report the refusal as a socket error or the wait may simply run out, so both
    // results count.
    EXPECT_TRUE(r == KPxmpErrSocket || r == KPxmpErrTimeout) << r;
    EXPECT_EQ(connection->iSendState, EPxmpClosed);
    pxmp_connection_free(connection);
}

TEST(ReceiverTexts, DeviceTextAndUtf8) {
    // The literal is split before the "d" because a hex escape takes in as many hex digits as
    // follow, and "d" is one.
    const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA";  // Ł ó d ź
    char out[16];
    ASSERT_TRUE(Utf8ToDeviceText(reinterpret_cast<const uint8_t*>(lodz.c_str()), uint32_t(lodz.size() + 1), out,
                                 sizeof out));
    // ó keeps its code 243, Ł has the single code 189, and ź becomes two bytes: the letter z (122)
    // followed by the accent 172.
    EXPECT_EQ(std::vector<uint8_t>(out, out + std::strlen(out)), (std::vector<uint8_t>{189, 243, 100, 122, 172}));
    EXPECT_EQ(DeviceTextToUtf8("\xE9"), "\xC3\xA9");
    struct TCase {
        const char* iName;
        std::string iUtf8;
        std::vector<uint8_t> iDevice;
    } cases[] = {
        {"caron", "\xC5\xA0", {'S', 171}},
        {"apostrophe caron", "\xC5\xA5", {'t', 39}},
        {"no mapping", "\xC4\x88", {'?'}},
        {"beyond U+01FF", "\xE2\x82\xAC", {'?'}},
        {"surrogate", "\xED\xA0\x80", {'?'}},
        {"ill-formed ends the text", "ab\xC3", {'a', 'b'}},
        {"overlong ends the text", "a\xC0\xAF", {'a'}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        ASSERT_TRUE(Utf8ToDeviceText(reinterpret_cast<const uint8_t*>(c.iUtf8.data()), uint32_t(c.iUtf8.size()), out,
                                     sizeof out));
        // The same out array serves all the cases, so a missing terminator would let letters of an
        // earlier case show through.
        EXPECT_EQ(std::vector<uint8_t>(out, out + std::strlen(out)), c.iDevice);
    }
    // A two-byte letter that does not fit ends the text.
    const std::string two = "a\xC5\xA0";
    // "a", "S", the caron and the zero need 4 bytes. With 3 the letter is dropped whole, not left
    // as a bare "S"; with 2 the call fails outright.
    ASSERT_TRUE(Utf8ToDeviceText(reinterpret_cast<const uint8_t*>(two.data()), uint32_t(two.size()), out, 3));
    EXPECT_STREQ(out, "a");
    EXPECT_FALSE(Utf8ToDeviceText(reinterpret_cast<const uint8_t*>(two.data()), uint32_t(two.size()), out, 2));
}

// A frame of fields, read back as the client's message wrapper.
struct TReadBack {
    // Goes through the frame bytes on purpose, so that the message classes read what a receiver
    // would have sent and not the writer's own buffer.
    explicit TReadBack(PXMPBuffer* aBuffer) {
        const std::vector<uint8_t> frame = Serialize(aBuffer);
        PXMPBuffer* read = nullptr;
        EXPECT_EQ(pxmp_deserialize(frame.data(), uint32_t(frame.size()), &read), KPxmpOk);
        iMessage = std::make_unique<CPelmarCommunicationMessage>(read);
    }
    std::unique_ptr<CPelmarCommunicationMessage> iMessage;
};

TEST(ReceiverMessages, TheLimitsOfTheMessages) {
    {
        // 1,500 incidents announced: 1,000 records are read.
        TBuffer b;
        CPelmarCommunicationMessage writer(b.iBuffer);
        writer.PutInt32("Incident Count", 1500);
        writer.PutInt8("Remove all", 1);
        TRdsIncidentRecord record;
        record.iMessageNumber = 77;
        std::memcpy(record.iTable, "MC1", 4);
        uint8_t block[KTrafficBlockBytes];
        PackIncidentBlock(record, block);
        // The one record written sits at index 999, the last that is kept, which shows that the
        // limit does not fall one short.
        writer.PutBytes("Msg Idx 999", block, sizeof block);
        TReadBack back(b.iBuffer);
        // The writer wraps the same buffer and releases it, so TBuffer must let go or it would be
        // freed twice.
        b.iBuffer = nullptr;
        (void)writer;
        CTrafficMessage message;
        message.ReadFields(*back.iMessage);
        // iCount keeps the announced number while RecordCount() gives the records held, so a loop
        // over iRecords has to use the latter.
        EXPECT_EQ(message.iCount, 1500);
        EXPECT_EQ(message.RecordCount(), 1000);
        EXPECT_EQ(message.iRecords[999].iMessageNumber, 77u);
        EXPECT_STREQ(message.iRecords[999].iTable, "MC1");
        EXPECT_EQ(message.iRecords[0].iMessageNumber, 0u);  // missing: left zero
        EXPECT_EQ(message.iRemoveAll, 1);
    }
    {
        // 12 stations announced: 10 kept, 20 bytes.
        PXMPBuffer* buffer = nullptr;
        pxmp_buffer_create(&buffer);
        CPelmarCommunicationMessage writer(buffer);
        writer.PutInt32("Number of Stations", 12);
        for (int i = 0; i < 12; ++i) writer.PutUInt16(("Station " + std::to_string(i)).c_str(), uint16_t(9000 + i));
        TReadBack back(buffer);
        CStationHistoryMessage message;
        message.ReadFields(*back.iMessage);
        // The length is in bytes: 10 stations of 2 bytes each. Index 9 is the last one kept, 9000
        // + 9.
        EXPECT_EQ(message.iByteLength, 20);
        EXPECT_EQ(message.iStations[9], 9009);
    }
    {
        // A label of 9 UTF-8 bytes does not fit: it stays as it was.
        PXMPBuffer* buffer = nullptr;
        pxmp_buffer_create(&buffer);
        CPelmarCommunicationMessage writer(buffer);
        writer.PutInt32("Frequency", 10450);
        writer.PutText("RDS Label", "RADIO\xE9\xE9");  // 7 letters: 9 bytes of UTF-8 and the zero
        TReadBack back(buffer);
        CRDSFreqMessage message;
        // Filled in beforehand to tell "left alone" from "cleared". The frequency is still read,
        // so one unusable field does not spoil the rest of the message.
        std::strcpy(message.iLabel, "OLD");
        message.ReadFields(*back.iMessage);
        EXPECT_EQ(message.iFrequency, 10450);
        EXPECT_STREQ(message.iLabel, "OLD");
    }
    // Only the first 35 factories count; a frame without an id is dropped.
    CPXMPFactoryRegistry registry;
    // The registry is given plain pointers, and this vector owns the factories. Holding them by
    // unique_ptr keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<CPXMPMessageFactory<CRDSFreqMessage>>> factories;
    for (int i = 0; i < 36; ++i) {
        factories.push_back(std::make_unique<CPXMPMessageFactory<CRDSFreqMessage>>());
        registry.RegisterFactory(factories.back().get());
    }
    EXPECT_EQ(registry.Count(), 35);
    // All 36 factories make the same message, and the lookup returns the one registered first.
    EXPECT_EQ(registry.FindFactory(EPxmpFrequency), factories[0].get());
    EXPECT_EQ(registry.FindFactory(EPxmpNoId), nullptr);
}

}  // namespace

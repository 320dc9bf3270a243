#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/net/Socket.h"
#include "platform/Net.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/LoopbackFixture.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace loopback_faults_test {

using namespace services_test;

namespace {

std::string HexOf(const uint8_t* aBytes, int32_t aLength) {
    static const char* KDigits = "0123456789abcdef";
    std::string out;
    for (int32_t i = 0; i < aLength; ++i) {
        out += KDigits[aBytes[i] >> 4];
        out += KDigits[aBytes[i] & 15];
    }
    return out;
}

// A reply of the weather's kind, written by the navigator's own writer.
std::string ReplyBytesHex() {
    CXMsgReply reply;
    reply.SetStatus(200);
    TXMsgArgument location, rows, table;
    location.SetLocation(742393, 4373252);
    rows.SetInt(1);
    table.BeginTable('\t', '\n');
    for (const char* cell : {"12", "sunny", "22"}) table.AppendCell(cell);
    reply.AddArgumentCopy(location);
    reply.AddArgumentCopy(rows);
    reply.AddArgumentCopy(table);
    reply.SetCoded(1);
    TByteBuffer out;
    reply.Write(out);
    return HexOf(out.Data(), out.Length());
}

using TClock = std::chrono::steady_clock;

} // namespace

TEST_F(LoopbackRequests, RepliesCutAtEveryByteFailClearly) {
    const std::string whole = ReplyBytesHex();
    const int32_t length = int32_t(whole.size() / 2);
    iStub->Answers("[{\"body_hex\": \"" + whole + "\"}]");
    CRequest complete;
    complete.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(complete));
    ASSERT_EQ(iHandler->Status(), ERequestRunning);
    ASSERT_EQ(iHandler->Reply()->GetArgumentCount(), 3);
    for (int32_t cut = 0; cut < length; ++cut) {
        // The body ends early but says so (its length as sent): malformed.
        iStub->Answers("[{\"body_hex\": \"" + whole.substr(0, size_t(2 * cut)) + "\"}, {\"cut\": " +
                       std::to_string(cut) + ", \"body_hex\": \"" + whole + "\"}]");
        for (int32_t announced : {0, 1}) {
            CRequest request;
            request.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
            ASSERT_TRUE(Send(request)) << cut;
            if (announced == 0) {
                EXPECT_EQ(iHandler->Status(), ERequestServerError) << cut;
                EXPECT_EQ(iHandler->Detail(), cut == 0 ? KDetailEmptyReply : KDetailMalformed) << cut;
            } else {
                // The whole length announced, the connection closed after
                // cut bytes: the exchange broke off.
                EXPECT_EQ(iHandler->Status(), ERequestConnectionFailed) << cut;
                EXPECT_EQ(iHandler->Detail(), KDetailNoHost) << cut;
            }
            EXPECT_EQ(iHandler->Reply(), nullptr);
        }
    }
    EXPECT_EQ(iWorld.iPool.TransfersInUse(), 0);
}

TEST_F(LoopbackRequests, OversizedLengthsAreRefusedWithoutTheMemoryTheyName) {
    const struct { std::string answer; int32_t status; int32_t detail; } cases[] = {
        // An announced body of a terabyte.
        {"{\"content_length\": 1000000000000, \"body_hex\": \"3820202020202020\"}", ERequestClientError, KDetailNoBuffer},
        // A string argument that announces 999,999 bytes and holds 2.
        {"{\"body_hex\": \"" + HexOf(reinterpret_cast<const uint8_t*>("31      200 1   2999999ab"), 25) + "\"}",
         ERequestServerError, KDetailMalformed},
        // A buffer argument of 99,999,999 bytes, and 33 arguments.
        {"{\"body_hex\": \"" + HexOf(reinterpret_cast<const uint8_t*>("31      200 1   799999999ab"), 27) + "\"}",
         ERequestServerError, KDetailMalformed},
        {"{\"body_hex\": \"" + HexOf(reinterpret_cast<const uint8_t*>("8       200 33  "), 16) + "\"}",
         ERequestServerError, KDetailMalformed},
    };
    for (const auto& c : cases) {
        iStub->Answers("[" + c.answer + "]");
        CRequest request;
        request.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
        const auto start = TClock::now();
        ASSERT_TRUE(Send(request));
        EXPECT_EQ(iHandler->Status(), c.status) << c.answer;
        EXPECT_EQ(iHandler->Detail(), c.detail) << c.answer;
        EXPECT_LT(TClock::now() - start, std::chrono::seconds(3)) << c.answer;
    }
}

TEST_F(LoopbackRequests, StallsAndClosesEndWithinTheTimeOut) {
    iWorld.iPool.SetTransferIdleLimit(700);
    const struct { std::string answer; int32_t status; int32_t detail; } cases[] = {
        {"{\"stall_ms\": 20000}", ERequestTransferFailed, 0},                      // headers, then nothing
        {"{\"delay_ms\": 20000, \"xmsg\": {\"status\": 200}}", ERequestTransferFailed, 0},  // not even headers
        {"{\"close\": true}", ERequestConnectionFailed, KDetailNoHost},           // closed without a reply
        {"{\"cut\": 5, \"xmsg\": {\"status\": 200}}", ERequestConnectionFailed, KDetailNoHost},  // closed mid-reply
    };
    for (const auto& c : cases) {
        iStub->Answers("[" + c.answer + "]");
        CRequest request;
        request.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
        const int32_t failures = iWorld.iConnection.FailureCount();
        const auto start = TClock::now();
        ASSERT_TRUE(Send(request));
        EXPECT_LT(TClock::now() - start, std::chrono::milliseconds(3000)) << c.answer;
        EXPECT_EQ(iHandler->Status(), c.status) << c.answer;
        EXPECT_EQ(iHandler->Detail(), c.detail) << c.answer;
        // A connection that broke counts towards the link's reset.
        EXPECT_EQ(iWorld.iConnection.FailureCount(), failures + (c.status == ERequestConnectionFailed ? 1 : 0));
    }
    // A host that is not listening: no connection to the host.
    int32_t port = 0;
    const int32_t listener = platform::NetListenLoopback(port);
    platform::NetClose(listener);
    const std::string nowhere = "WEATHER2\nWEATHER|http://127.0.0.1:" + std::to_string(port) + "/x\n\n";
    iWorld.iIdentity.Directory().SetText(reinterpret_cast<const uint8_t*>(nowhere.data()), int32_t(nowhere.size()));
    CRequest request;
    request.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(request));
    EXPECT_EQ(iHandler->Status(), ERequestConnectionFailed);
    EXPECT_EQ(iHandler->Detail(), KDetailNoHost);
    // An address the directory cannot give: not available, with the diagnostic.
    CRequest unknown;
    unknown.Setup(&iWorld.iConnection, 26, CRequest::ETypeServiceQuery, "mb", "x");
    ASSERT_TRUE(Send(unknown));
    EXPECT_EQ(iHandler->Status(), ERequestNotAvailable);
    EXPECT_EQ(iHandler->Detail(), KDetailResolveFailed);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(unknown.iQuery.Data()), size_t(unknown.iQuery.Length())),
              "Service discovery failed MISC MB");
}

TEST_F(LoopbackRequests, DownloadsStreamIntoTheirTargetOnTheSchedulersThread) {
    std::string body;
    for (int32_t i = 0; i < 150000; ++i) body += char('a' + (i * 7) % 26);
    iStub->Answers("[{\"body_hex\": \"" + HexOf(reinterpret_cast<const uint8_t*>(body.data()), int32_t(body.size())) +
                   "\"}]");
    CRequest request;
    TMemoryTarget target;
    ASSERT_TRUE(request.SetupDownload(iWorld.iHost, &iWorld.iConnection, 11, "gv", Tptr("voice"), Tptr(""), false,
                                      &target));
    ASSERT_TRUE(Send(request));
    EXPECT_EQ(iHandler->Status(), ERequestRunning);
    EXPECT_EQ(target.iBytes.size(), body.size());
    EXPECT_TRUE(target.iBytes == body);
    EXPECT_GT(target.iWrites, 1);  // in pieces, through the polls
    // A target that refuses the data fails the request.
    iStub->Answers("[{\"body_hex\": \"" + HexOf(reinterpret_cast<const uint8_t*>(body.data()), 20000) + "\"}]");
    CRequest refused;
    TMemoryTarget refusing;
    refusing.iRefuse = true;
    refused.SetupDownload(iWorld.iHost, &iWorld.iConnection, 11, "gv", Tptr("voice"), Tptr(""), false, &refusing);
    ASSERT_TRUE(Send(refused));
    EXPECT_EQ(iHandler->Status(), ERequestClientError);
    EXPECT_EQ(iHandler->Detail(), KDetailStreamRefused);
}

TEST_F(LoopbackRequests, LinksThatAreNotUsableAndBlockedConnections) {
    // A link still opening is waited for; one that closed fails the request.
    iWorld.iLink.SetState(ELinkOpening);
    CRequest request;
    request.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    iHandler.reset(CreateRequestHandler(3));
    iHandler->Register(iWorld.iHost);
    iHandler->SendRequest(request);
    for (int32_t i = 0; i < 5; ++i) {
        iWorld.iScheduler.RunPass();
        iWorld.iClock->Advance(250);
    }
    EXPECT_FALSE(iHandler->IsIdle());
    EXPECT_TRUE(iStub->Log().empty());
    iWorld.iLink.SetState(ELinkOpened);
    ASSERT_TRUE(iWorld.RunUntilIdle(*iHandler));
    EXPECT_EQ(iHandler->Status(), ERequestRunning);

    iWorld.iLink.SetState(ELinkClosed);
    CRequest closed;
    closed.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(closed));
    EXPECT_EQ(iHandler->Status(), ERequestConnectionFailed);
    EXPECT_EQ(iHandler->Detail(), 0);
    iWorld.iLink.SetState(ELinkOpened);

    iWorld.iHost.iBlocked = true;
    CRequest blocked;
    blocked.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(blocked));
    EXPECT_EQ(iHandler->Status(), ERequestNoTransfer);
    iWorld.iHost.iBlocked = false;
    // Closing the open link cancels what runs and lends nothing more.
    iStub->Answers("[{\"stall_ms\": 20000}]");
    CRequest running;
    running.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    iHandler.reset(CreateRequestHandler(3));
    iHandler->Register(iWorld.iHost);
    iHandler->SendRequest(running);
    for (int32_t i = 0; i < 2000 && iStub->Log().size() < 2; ++i) {
        iWorld.iScheduler.RunPass();
        iWorld.iClock->Advance(250);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto start = TClock::now();
    iWorld.iPool.OnConnectionClosed(&iWorld.iLink);
    ASSERT_TRUE(iWorld.RunUntilIdle(*iHandler));
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(iHandler->Status(), ERequestRunning);
    EXPECT_EQ(iWorld.iPool.LendTransfer(&iWorld.iConnection), nullptr);
    iWorld.iPool.OnConnectionOpened(&iWorld.iLink);
}

}  // namespace loopback_faults_test

// The back end against the stand-in on loopback, and its body coding without
// it: plain and zlib bodies (the zlib form checked against zlib itself and
// the stand-in's own decoder), bundles of at most five envelopes, the
// arguments' cipher under the service key for the login and the session
// key after it (the stand-in derives that key on its own), the pre-login
// key against the stand-in's Blowfish, two delayed requests joined into one
// POST, server message 19 tuning the location parameter, error replies
// mapped to statuses, and at most two logins in 120 s.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "services/backend/AmbroskRequest.h"
#include "services/backend/AmbroskRequestsExecutor.h"
#include "services/backend/AmbroskServicesManager.h"
#include "services/backend/ClientParameters.h"
#include "foundation/stream/SerialStream.h"
#include "services/request/Request.h"
#include "tests/services/OnlineFixture.h"
#include "tests/services/ServicesTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace backend_test {

using namespace services_test;

namespace {

constexpr int32_t KFeatureBackEnd = 22;

std::string Hex(const uint8_t* aBytes, int32_t aLength) {
    static const char* const KDigits = "0123456789abcdef";
    std::string out;
    for (int32_t i = 0; i < aLength; ++i) {
        out += KDigits[aBytes[i] >> 4];
        out += KDigits[aBytes[i] & 15];
    }
    return out;
}

// Bytes of a fixed generator: they do not compress.
std::vector<uint8_t> Noise(size_t aCount, uint32_t aSeed = 12345) {
    std::vector<uint8_t> out(aCount);
    for (uint8_t& b : out) {
        aSeed = aSeed * 1103515245u + 12345u;
        b = uint8_t(aSeed >> 16);
    }
    return out;
}

// One back-end call of a feature client: its request and handler.
struct TCall {
    CAmbroskRequest iRequest;
    std::unique_ptr<CAmbroskServiceRequestHandler> iHandler;
};

class BackendTest : public OnlineServicesTest {
protected:
    void TearDown() override {
        for (auto& call : iCalls) call->iHandler->Close();
        iCalls.clear();
        OnlineServicesTest::TearDown();
    }

    // The back end's feature is always on: with it the service directory
    // takes the back end's address from the back end's own directory.
    void Ready(std::initializer_list<int32_t> aFeatures = {}) {
        iWorld.iHost.iFeatures.insert(KFeatureBackEnd);
        StartServices(aFeatures);
        AttachLink(true);
        ASSERT_TRUE(RunUntilReady());
        iStub->Reset();
    }
    CAmbroskServicesManager& BackEnd() { return *iServices.BackEnd(); }
    CAmbroskRequestsExecutor& Executor() { return BackEnd().Executor(); }

    TCall& NewCall() {
        iCalls.push_back(std::make_unique<TCall>());
        TCall& call = *iCalls.back();
        call.iHandler = std::make_unique<CAmbroskServiceRequestHandler>(BackEnd());
        call.iHandler->Register(iWorld.iHost);
        return call;
    }
    // An ordinary call of kind 0 with a payload buffer, sent at once.
    TCall& SendPayload(const std::string& aPayload = "ping") {
        TCall& call = NewCall();
        COstragArg payload;
        payload.SetBuffer(aPayload.data(), int32_t(aPayload.size()));
        call.iRequest.iKind = 0;
        call.iRequest.SetupPayloadCall(BackEnd(), payload, &iWorld.iConnection);
        EXPECT_EQ(call.iHandler->SendRequest(call.iRequest), 1);
        return call;
    }
    // A client parameter (index 4, a text): a delayed request.
    TCall& SendParameter(const char* aText) {
        TCall& call = NewCall();
        COstragArg value;
        value.SetText(aText);
        call.iRequest.iKind = 0;
        EXPECT_TRUE(call.iRequest.SetupClientParameter(BackEnd(), 4, value, &iWorld.iConnection));
        EXPECT_TRUE(call.iRequest.iDelayed);
        EXPECT_EQ(call.iHandler->SendRequest(call.iRequest), 1);
        return call;
    }
    bool RunUntilIdle(std::initializer_list<TCall*> aCalls) {
        return RunUntil([&] {
            for (TCall* call : aCalls)
                if (!call->iHandler->IsIdle()) return false;
            return true;
        });
    }
    // The summaries of the stand-in's back-end exchanges, in order.
    std::vector<std::string> Exchanges() {
        std::vector<std::string> out;
        for (const std::string& line : LogOf("/backend")) out.push_back(JsonField(line, "summary"));
        return out;
    }
    // Logs in with one ordinary call: the directory, the login, the call.
    void LogIn() {
        TCall& call = SendPayload();
        ASSERT_TRUE(RunUntilIdle({&call}));
        ASSERT_EQ(call.iHandler->Status(), ERequestRunning);
        ASSERT_TRUE(BackEnd().HasSessionToken());
        iStub->Reset();
    }

    std::vector<std::unique_ptr<TCall>> iCalls;
};

TEST(BackendBodies, PlainWhenZlibIsNotShorterAndZlibWhenItIs) {
    // 40 bytes of encoding that do not compress: sent as 0x00 and the 40.
    COstragArg small;
    small.CreateTable(1);
    const std::vector<uint8_t> noise = Noise(36);
    small.SetBufferItem(1, noise.data(), int32_t(noise.size()));
    TByteBuffer encoded;
    ASSERT_TRUE(small.Encode(encoded, false));
    ASSERT_EQ(encoded.Length(), 40);
    uLongf zipped = compressBound(40);
    std::vector<uint8_t> room(zipped);
    ASSERT_EQ(compress(room.data(), &zipped, encoded.Data(), 40), Z_OK);
    EXPECT_GT(zipped, 40u);
    TByteBuffer body;
    ASSERT_EQ(CAmbroskRequest::ComposeBody(small, body), 1);
    ASSERT_EQ(body.Length(), 41);
    EXPECT_EQ(body[0], CAmbroskRequest::KFlagPlain);
    EXPECT_EQ(std::memcmp(body.Data() + 1, encoded.Data(), 40), 0);

    // 2,000 bytes of encoding (noise, then zeros) chosen so that zlib packs
    // them into 300: sent as 0x10 and those 300 bytes.
    const auto encodingOf = [](int32_t aNoise, int32_t aLength, COstragArg& aOut, TByteBuffer& aBytes) {
        std::vector<uint8_t> data = Noise(size_t(aLength), 99);
        std::fill(data.begin() + aNoise, data.end(), uint8_t(0));
        aOut.CreateTable(1);
        aOut.SetBufferItem(1, data.data(), aLength);
        aBytes.Clear();
        aOut.Encode(aBytes, false);
    };
    COstragArg big;
    TByteBuffer bigBytes;
    encodingOf(0, 1990, big, bigBytes);
    const int32_t length = 1990 + 2000 - bigBytes.Length();
    int32_t found = -1;
    for (int32_t n = 200; n < 400 && found < 0; ++n) {
        encodingOf(n, length, big, bigBytes);
        ASSERT_EQ(bigBytes.Length(), 2000);
        uLongf packed = compressBound(2000);
        std::vector<uint8_t> out(packed);
        compress(out.data(), &packed, bigBytes.Data(), 2000);
        if (packed == 300) found = n;
    }
    ASSERT_GE(found, 0) << "no mix of noise packs 2,000 bytes into 300";
    encodingOf(found, length, big, bigBytes);
    ASSERT_EQ(CAmbroskRequest::ComposeBody(big, body), 1);
    ASSERT_EQ(body.Length(), 301);
    EXPECT_EQ(body[0], CAmbroskRequest::KFlagZlib);
    std::vector<uint8_t> back(4000);
    uLongf backLength = uLongf(back.size());
    ASSERT_EQ(uncompress(back.data(), &backLength, body.Data() + 1, 300), Z_OK);
    ASSERT_EQ(backLength, 2000u);
    EXPECT_EQ(std::memcmp(back.data(), bigBytes.Data(), 2000), 0);

    // The way back: the flag byte's high nibble names the coding.
    TRequestError error;
    TByteBuffer out;
    EXPECT_EQ(CAmbroskRequest::DecodeBody(body.Data(), body.Length(), out, error), ERequestRunning);
    EXPECT_EQ(out.Length(), 2000);
    const uint8_t plain5[] = {0x05, 0x01, 0x02};
    EXPECT_EQ(CAmbroskRequest::DecodeBody(plain5, 3, out, error), ERequestRunning);
    EXPECT_EQ(out.Length(), 2);
    const uint8_t unknown[] = {0x20, 0x01};
    EXPECT_EQ(CAmbroskRequest::DecodeBody(unknown, 2, out, error), ERequestClientError);
    EXPECT_EQ(Text(error.iPrimary), "Unknown compression algorithm.");
    // 16,385 zero bytes pack small but do not fit the work buffer.
    std::vector<uint8_t> zeros(CAmbroskRequest::KWorkSize + 1, 0);
    uLongf packed = compressBound(uLong(zeros.size()));
    std::vector<uint8_t> zipped2(packed + 1);
    compress(zipped2.data() + 1, &packed, zeros.data(), uLong(zeros.size()));
    zipped2[0] = 0x10;
    TRequestError tooSmall;
    EXPECT_EQ(CAmbroskRequest::DecodeBody(zipped2.data(), int32_t(packed) + 1, out, tooSmall), ERequestClientError);
    EXPECT_EQ(Text(tooSmall.iPrimary), "Decompression buffer too small.");
}

TEST(BackendBodies, BundlesHoldAtMostFiveEnvelopesAndParametersTheirIndexType) {
    TTestServicesHost host;
    CAmbroskServicesManager manager(host);
    CAmbroskRequest first;
    COstragArg value;
    value.SetText("x");
    ASSERT_TRUE(first.SetupClientParameter(manager, 4, value, nullptr));
    for (int32_t i = 0; i < 4; ++i) {
        CAmbroskRequest other;
        ASSERT_TRUE(other.SetupClientParameter(manager, 3 + i, value, nullptr));
        EXPECT_TRUE(first.AddToBundle(other));
    }
    EXPECT_EQ(first.iBundleCount, 5);
    CAmbroskRequest sixth;
    ASSERT_TRUE(sixth.SetupClientParameter(manager, 9, value, nullptr));
    EXPECT_FALSE(first.AddToBundle(sixth));
    EXPECT_EQ(first.iBundleCount, 5);
    TByteBuffer list;
    ASSERT_TRUE(first.iMessage.Encode(list, false));
    EXPECT_EQ(list[0], 0x25);  // a list of five items

    // The value's type follows the index: 2 a table, 1 a byte buffer.
    CAmbroskRequest parameter;
    parameter.iKind = 5;
    EXPECT_FALSE(parameter.SetupClientParameter(manager, 2, value, nullptr));
    EXPECT_EQ(parameter.iKind, 5);
    EXPECT_EQ(parameter.iBundleCount, 0);
    COstragArg buffer;
    buffer.SetBuffer("ab", 2);
    EXPECT_TRUE(parameter.SetupClientParameter(manager, 1, buffer, nullptr));
    EXPECT_EQ(parameter.iBundleCount, 1);
}

TEST_F(BackendTest, TheLoginGoesUnderTheServiceKeyAndLaterCallsUnderTheSessionKey) {
    Ready();
    // Before any login the session cipher is the pre-login key: the
    // stand-in's own Blowfish under that key gives the same bytes.
    const std::vector<uint8_t> data = Noise(13);
    TByteBuffer mine;
    ASSERT_EQ(BackEnd().EncipherForSession(mine, data.data(), int32_t(data.size())), 1);
    EXPECT_EQ(Hex(mine.Data(), mine.Length()),
              iStub->Control("codec/blowfish", "{\"key\": \"" + iWorld.iHost.iPreLoginKey + "\", \"hex\": \"" +
                                                   Hex(data.data(), int32_t(data.size())) + "\"}"));

    TCall& call = SendPayload("hello");
    ASSERT_TRUE(RunUntilIdle({&call}));
    EXPECT_EQ(call.iHandler->Status(), ERequestRunning);
    EXPECT_TRUE(call.iRequest.iAccepted);
    const std::vector<std::string> paths = Paths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], "/services/directory.php");
    EXPECT_EQ(JsonField(iStub->Log()[0], "method"), "GET");
    EXPECT_TRUE(BackEnd().IsRegistered());
    const std::vector<std::string> sent = Exchanges();
    ASSERT_EQ(sent.size(), 2u);
    // The login's four identity texts, deciphered by the stand-in under the
    // service key.
    EXPECT_NE(sent[0].find("n=1 [3/login/ok {1:'"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find(std::string(",2:'") + KImei + "',3:'" + KIccid + "',4:'"), std::string::npos) << sent[0];
    // The call under the key the stand-in derives from the token it gave.
    EXPECT_NE(sent[1].find("n=1 [16/session/ok {5:0,16:<68656c6c6f>}]"), std::string::npos) << sent[1];
    EXPECT_EQ(BackEnd().LoginAttempts(), 0);

    // A reset (not full) brings the pre-login key back.
    BackEnd().ResetSession(false);
    EXPECT_FALSE(BackEnd().HasSessionToken());
    TByteBuffer again;
    BackEnd().EncipherForSession(again, data.data(), int32_t(data.size()));
    EXPECT_EQ(Hex(again.Data(), again.Length()), Hex(mine.Data(), mine.Length()));
}

TEST_F(BackendTest, DelayedRequestsHalfASecondApartTravelInOnePostAndAtMostFiveAtATime) {
    Ready();
    LogIn();
    // Two delayed requests 500 ms apart: one exchange 2,000 ms after the first.
    const int64_t t0 = iWorld.iClock->NowMs();
    TCall& a = SendParameter("first");
    ASSERT_TRUE(RunUntil([&] { return iWorld.iClock->NowMs() >= t0 + 500; }));
    TCall& b = SendParameter("second");
    int64_t started = -1;
    ASSERT_TRUE(RunUntil([&] {
        if (started < 0 && Executor().Current()) started = iWorld.iClock->NowMs();
        return a.iHandler->IsIdle() && b.iHandler->IsIdle();
    }));
    EXPECT_GE(started - t0, CAmbroskRequestsExecutor::KHoldMs);
    EXPECT_LE(started - t0, CAmbroskRequestsExecutor::KHoldMs + CAmbroskRequestsExecutor::KPollMs);
    std::vector<std::string> sent = Exchanges();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("n=2 [14/session/ok {8:4,9:'first'}] [14/session/ok {8:4,9:'second'}]"),
              std::string::npos)
        << sent[0];
    EXPECT_TRUE(a.iRequest.iAccepted && b.iRequest.iAccepted);

    // An ordinary request alone goes at the next pass.
    iStub->Reset();
    const int64_t t1 = iWorld.iClock->NowMs();
    started = -1;
    TCall& c = SendPayload();
    ASSERT_TRUE(RunUntil([&] {
        if (started < 0 && Executor().Current()) started = iWorld.iClock->NowMs();
        return c.iHandler->IsIdle();
    }));
    EXPECT_LE(started - t1, CAmbroskRequestsExecutor::KPollMs);

    // Six delayed requests: five in the first exchange, which compresses
    // (the same envelope five times), the sixth in the next one.
    iStub->Reset();
    std::vector<TCall*> six;
    for (int32_t i = 0; i < 6; ++i) six.push_back(&SendParameter("same"));
    ASSERT_TRUE(RunUntil([&] {
        for (TCall* call : six)
            if (!call->iHandler->IsIdle()) return false;
        return true;
    }));
    sent = Exchanges();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].rfind("flag=0x10 ", 0), 0u) << sent[0];
    EXPECT_NE(sent[0].find(" n=5 "), std::string::npos) << sent[0];
    EXPECT_NE(sent[1].find(" n=1 "), std::string::npos) << sent[1];
    for (TCall* call : six) {
        EXPECT_EQ(call->iHandler->Status(), ERequestRunning);
        EXPECT_TRUE(call->iRequest.iAccepted);
    }
    // The plain length the stand-in saw is larger than what was sent.
    const size_t sentAt = sent[0].find("sent="), plainAt = sent[0].find("plain=");
    ASSERT_NE(sentAt, std::string::npos);
    EXPECT_LT(std::stoi(sent[0].substr(sentAt + 5)), std::stoi(sent[0].substr(plainAt + 6)));
}

TEST_F(BackendTest, ErrorRepliesBecomeStatuses) {
    Ready();
    LogIn();
    struct TCase {
        const char* iReply;  // the reply item (tagged JSON), or a whole answer
        bool iWhole;
        int32_t iStatus;
        int32_t iDetail;
        const char* iText;   // the handler's error text, when the server gave one
    };
    const TCase cases[] = {
        {R"({"table": [[1, {"int": 3}], [4, {"int": 7}], [5, {"text": "Over quota"}]]})", false, 9, 107, "Over quota"},
        {R"({"table": [[1, {"int": 3}], [4, {"int": 0}]]})", false, 10, 100, nullptr},
        {R"({"table": [[1, {"int": 3}], [4, {"int": 5}]]})", false, 11, 105, nullptr},
        {R"({"table": [[1, {"int": 3}], [4, {"int": 4}]]})", false, 4, 104, nullptr},
        {R"({"table": [[6, {"table": []}]]})", false, 9, 0x1C00, nullptr},
        {R"({"path": "/backend", "flag": 32, "tagged": {"table": [[1, {"int": 1}]]}})", true, 11, 0, nullptr},
        {R"({"path": "/backend", "flag": 5, "tagged": {"table": [[1, {"int": 1}]]}})", true, 1, 0, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iReply);
        if (c.iWhole)
            iStub->Answers(std::string("[") + c.iReply + "]");
        else
            iStub->Control("backend/answers", std::string("[") + c.iReply + "]");
        TCall& call = SendPayload();
        ASSERT_TRUE(RunUntilIdle({&call}));
        EXPECT_EQ(call.iHandler->Status(), c.iStatus);
        if (c.iStatus != 1 && !c.iWhole) EXPECT_EQ(call.iHandler->Detail(), c.iDetail);
        if (c.iText) EXPECT_EQ(Text(call.iHandler->Error().iPrimary), c.iText);
        EXPECT_TRUE(BackEnd().IsRegistered());
    }
    // Server error code 1 drops the registration: the next call fetches the
    // back end's directory again (the 30 s since the last one have passed).
    iStub->Control("backend/answers", R"([{"table": [[1, {"int": 3}], [4, {"int": 1}]]}])");
    TCall& dropped = SendPayload();
    ASSERT_TRUE(RunUntilIdle({&dropped}));
    EXPECT_EQ(dropped.iHandler->Status(), ERequestServerFailure);
    EXPECT_FALSE(BackEnd().IsRegistered());
    iStub->Reset();
    TCall& next = SendPayload();
    ASSERT_TRUE(RunUntilIdle({&next}));
    EXPECT_EQ(next.iHandler->Status(), ERequestRunning);
    const std::vector<std::string> paths = Paths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], "/services/directory.php");
}

TEST_F(BackendTest, AtMostTwoLoginsGoOutIn120Seconds) {
    Ready();
    // Two login answers without a token: no session from either.
    const std::string noToken = R"({"table": [[1, {"int": 3}], [6, {"table": [[1, {"int": 0}]]}]]})";
    iStub->Control("backend/answers", "[" + noToken + "," + noToken + "]");
    TCall& call = SendPayload();
    ASSERT_TRUE(RunUntilIdle({&call}));
    EXPECT_EQ(call.iHandler->Status(), ERequestSessionExpired);
    std::vector<std::string> sent = Exchanges();
    ASSERT_EQ(sent.size(), 2u);
    for (const std::string& s : sent) EXPECT_NE(s.find("[3/login/ok "), std::string::npos) << s;
    EXPECT_FALSE(BackEnd().HasSessionToken());
    EXPECT_FALSE(BackEnd().MayLogIn());

    // Inside the 120 s a call fails at once, without a login.
    const int64_t second = iWorld.iClock->NowMs();
    TCall& refused = SendPayload();
    ASSERT_TRUE(RunUntilIdle({&refused}));
    EXPECT_EQ(refused.iHandler->Status(), ERequestSessionExpired);
    EXPECT_EQ(Exchanges().size(), 2u);

    // 120 s after the second login a third goes, and this one holds.
    iWorld.iClock->Set(second + CAmbroskServicesManager::KLoginWindowMs + 1000);
    TCall& later = SendPayload();
    ASSERT_TRUE(RunUntilIdle({&later}));
    EXPECT_EQ(later.iHandler->Status(), ERequestRunning);
    sent = Exchanges();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_NE(sent[2].find("[3/login/ok "), std::string::npos);
    EXPECT_NE(sent[3].find("[16/session/ok "), std::string::npos);
    EXPECT_TRUE(BackEnd().HasSessionToken());
}

TEST_F(BackendTest, ServerMessage19SetsTheLocationParametersPeriod) {
    iWorld.iHost.iPosition = TPoint(742000, 4373500);
    iWorld.iHost.iHasPosition = true;
    Ready({KFeatureBackEnd});
    CClientParameterManager& parameters = *iServices.ClientParameters();
    LogIn();
    // The message rides behind the next reply: type 19 for index 2, every
    // 300 s in mode 0.
    iStub->Control("backend/messages",
                   R"([{"table": [[1, {"int": 19}], [6, {"table": [[8, {"int": 2}], [11, {"int": 300}]]}]]}])");
    TCall& call = SendPayload();
    ASSERT_TRUE(RunUntilIdle({&call}));
    CClientParameter* location = parameters.Parameter(2);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->iIntervalA, 300);
    EXPECT_EQ(location->iIntervalB, 0);
    EXPECT_EQ(location->iMode, 0);
    EXPECT_EQ(BackEnd().MessageQueue().HeldCount(), 0);

    const std::string sentLocation = "[14/session/ok {8:2,9:{1:742000,2:4373500}}]";
    const auto count = [&] {
        int32_t n = 0;
        for (const std::string& s : Exchanges()) n += s.find(sentLocation) != std::string::npos;
        return n;
    };
    // The stand-in's log is read after each exchange only.
    std::vector<int64_t> times;
    int32_t seen = 0;
    int64_t startedAt = -1;
    for (int32_t want = 1; want <= 3; ++want) {
        ASSERT_TRUE(RunUntil(
            [&] {
                if (Executor().Current()) {
                    if (startedAt < 0) startedAt = iWorld.iClock->NowMs();
                    return false;
                }
                if (startedAt < 0) return false;
                const int32_t n = count();
                if (n > seen) times.push_back(startedAt);
                seen = n;
                startedAt = -1;
                return seen >= want;
            },
            400000))
            << want;
    }
    ASSERT_EQ(times.size(), 3u);
    // Every 300 s, give or take the slot cycle (5 s) and the exchange.
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 299000);
        EXPECT_LE(times[i] - times[i - 1], 320000);
    }
    // The back end acknowledged: nothing is pending.
    ASSERT_TRUE(RunUntil([&] { return !parameters.IsSending(); }));
    EXPECT_FALSE(location->iPending);
}

TEST_F(BackendTest, TheSessionKeeperOpensKindTwoOnceItsRetryLimitHasPassed) {
    constexpr int32_t KFeatureBackEndTraffic = 23;
    Ready({KFeatureBackEnd, KFeatureBackEndTraffic});
    CDravikManager* keeper = iServices.SessionKeeper();
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(keeper->Handler(), nullptr);
    LogIn();
    ASSERT_TRUE(RunUntil([&] { return keeper->Handler()->IsIdle(); }));
    // Kind 2 closed and last tried 100 s ago: two runs (one of them the
    // run that may open it) send nothing.
    CAmbroskServicesManager::TSession& session = BackEnd().SessionRecord(CDravikManager::KKind);
    session.iOpen = false;
    session.iLastAttempt = iWorld.iClock->NowMs() - 100000;
    keeper->Beat();
    keeper->Beat();
    EXPECT_TRUE(keeper->Handler()->IsIdle());
    // At 120 s it opens the session, which the back end acknowledges.
    session.iLastAttempt = iWorld.iClock->NowMs() - 120000;
    keeper->Beat();
    if (keeper->Handler()->IsIdle()) keeper->Beat();
    EXPECT_FALSE(keeper->Handler()->IsIdle());
    ASSERT_TRUE(RunUntil([&] { return keeper->Handler()->IsIdle(); }));
    EXPECT_TRUE(BackEnd().IsSessionOpen(CDravikManager::KKind));
    bool opened = false;
    for (const std::string& sent : Exchanges()) opened = opened || sent.find("[6/session/ok {5:2,6:120}]") != std::string::npos;
    EXPECT_TRUE(opened);
}

TEST_F(BackendTest, TheClientParametersFlagsGoThroughTheSettingsStreamAndABadCountIsRefused) {
    Ready({KFeatureBackEnd});
    CClientParameterManager& parameters = *iServices.ClientParameters();
    parameters.MarkChanged(3);
    parameters.MarkChanged(9);  // the country: a request
    parameters.Parameter(8)->iPending = true;
    std::vector<uint8_t> buffer(1024);
    CSerialStream writer;
    ASSERT_EQ(writer.OpenMemory(true, buffer.data(), int32_t(buffer.size())), 0);
    parameters.SerializeState(writer, CClientParameterManager::KMarker);
    const int32_t used = writer.Close();
    ASSERT_GT(used, 0);

    // Read back into fresh flags: slot 0 absent, the nine present.
    TClientParameterFlags flags[CClientParameterManager::KSlots];
    CSerialStream reader;
    ASSERT_EQ(reader.OpenMemory(false, buffer.data(), used), 0);
    CClientParameterManager::SerializeFlags(reader, CClientParameterManager::KMarker, flags);
    ASSERT_EQ(reader.Error(), 0);
    EXPECT_EQ(reader.BytesLeft(), 0);
    reader.Close();
    EXPECT_FALSE(flags[0].iPresent);
    for (int32_t slot = 1; slot < CClientParameterManager::KSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(flags[slot].iPresent);
        EXPECT_EQ(flags[slot].iChanged, slot == 3);
        EXPECT_EQ(flags[slot].iRequested, slot == 9);
        EXPECT_EQ(flags[slot].iPending, slot == 8);
    }
    // Into the manager after the flags were cleared.
    for (int32_t slot = 1; slot < CClientParameterManager::KSlots; ++slot) {
        CClientParameter& p = *parameters.Parameter(slot);
        p.iChanged = p.iRequested = p.iPending = false;
    }
    CSerialStream again;
    ASSERT_EQ(again.OpenMemory(false, buffer.data(), used), 0);
    parameters.SerializeState(again, CClientParameterManager::KMarker);
    EXPECT_EQ(again.Error(), 0);
    again.Close();
    EXPECT_TRUE(parameters.Parameter(3)->iChanged);
    EXPECT_TRUE(parameters.Parameter(9)->iRequested);
    EXPECT_TRUE(parameters.Parameter(8)->iPending);
    EXPECT_FALSE(parameters.Parameter(2)->iPending);

    // Without a manager every slot is absent; a count of 65 is refused and
    // changes nothing.
    CSerialStream absent;
    ASSERT_EQ(absent.OpenMemory(true, buffer.data(), int32_t(buffer.size())), 0);
    CClientParameterManager::SerializeAbsent(absent, CClientParameterManager::KMarker);
    const int32_t absentUsed = absent.Close();
    CSerialStream readAbsent;
    ASSERT_EQ(readAbsent.OpenMemory(false, buffer.data(), absentUsed), 0);
    CClientParameterManager::SerializeFlags(readAbsent, CClientParameterManager::KMarker, flags);
    readAbsent.Close();
    for (const TClientParameterFlags& f : flags) EXPECT_FALSE(f.iPresent);
    CSerialStream bad;
    ASSERT_EQ(bad.OpenMemory(true, buffer.data(), int32_t(buffer.size())), 0);
    int32_t marker = CClientParameterManager::KMarker, count = 65;
    bad.Int(marker);
    bad.Int(count);
    const int32_t badUsed = bad.Close();
    CSerialStream readBad;
    ASSERT_EQ(readBad.OpenMemory(false, buffer.data(), badUsed), 0);
    parameters.SerializeState(readBad, CClientParameterManager::KMarker);
    EXPECT_EQ(readBad.Error(), CSerialStream::KErrRange);
    readBad.Close();
    EXPECT_TRUE(parameters.Parameter(3)->iChanged);
}

} // namespace

}  // namespace backend_test

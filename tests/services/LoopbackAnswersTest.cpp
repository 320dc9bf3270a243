#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "device/files/FileManager.h"
#include "tests/services/LoopbackFixture.h"
#include "tests/support/GoldenText.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace loopback_answers_test {

using namespace services_test;

namespace {

// The prerequisites as far as these tests need them: a request that finds
// no directory or no session key gets them, as the directory and logon
// steps would fetch them.
class TKeyGivingGate : public MRequestPrerequisites {
public:
    explicit TKeyGivingGate(CPXRuzevuManager& aIdentity)
        : iIdentity(aIdentity), iDirectory(aIdentity.Directory().Text()) {}
    bool Admit(CRequestHandler&, CRequest&) override {
        ++iAdmitted;
        if (!iIdentity.Directory().HasText())
            iIdentity.Directory().SetText(reinterpret_cast<const uint8_t*>(iDirectory.data()), int32_t(iDirectory.size()));
        if (!iIdentity.SessionKey().Get(0).ByteLength()) iIdentity.SessionKey().Set(Tptr(KSessionKey));
        return true;
    }
    bool OnRequestFailed(CRequestHandler&, int32_t, int32_t) override { return false; }
    void OnRequestCancelled(CRequestHandler&) override {}
    void Reset(int32_t aFlags) override { iResets.push_back(aFlags); }
    CPXRuzevuManager& iIdentity;
    std::string iDirectory;
    int32_t iAdmitted = 0;
    std::vector<int32_t> iResets;
};

std::string XMsgAnswer(int32_t aStatus, const std::string& aArgs = "") {
    return "{\"xmsg\": {\"status\": " + std::to_string(aStatus) + ", \"args\": [" + aArgs + "]}}";
}

std::string ReportPath() { return Tbuf<520>(CFileManager::GetFilePath(35)).PtrZ(); }

std::string OsPath(const std::string& aSystemPath) {
    std::string path = aSystemPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace

TEST_F(LoopbackRequests, ServerAnswersBecomeHandlerOutcomes) {
    const struct { std::string answer; int32_t type; int32_t status; int32_t detail; } cases[] = {
        {XMsgAnswer(0), 3, 1, 0},      {XMsgAnswer(200), 3, 1, 0},    {XMsgAnswer(204), 3, 1, 0},
        {XMsgAnswer(404), 3, 1, 0},    {XMsgAnswer(600), 3, 1, 0},    {XMsgAnswer(401), 3, 5, 0},
        {XMsgAnswer(402), 3, 7, 0},    {XMsgAnswer(403), 3, 6, 0},    {XMsgAnswer(407), 2, 4, 0},
        {XMsgAnswer(409), 3, 13, 0},   {XMsgAnswer(500), 3, 9, 0},    {XMsgAnswer(503), 3, 9, 0},
        {XMsgAnswer(1000), 3, 14, 0},  {XMsgAnswer(999), 3, 10, 27},
        {"{\"http_status\": 401}", 3, 5, 0}, {"{\"http_status\": 402}", 3, 7, 0},
        {"{\"http_status\": 403}", 3, 6, 0}, {"{\"http_status\": 500}", 3, 9, 0},
        {"{\"http_status\": 503}", 3, 3, 0}, {"{\"http_status\": 404}", 3, 3, 0},
        {"{\"body_hex\": \"\"}", 3, 10, 17},  {"{\"body_hex\": \"3820202020\"}", 3, 10, 23},
        {"{\"body_hex\": \"\"}", 1, 10, 17},  {"{\"body_hex\": \"6f6b\"}", 1, 1, 0},
    };
    for (const auto& c : cases) {
        iStub->Answers("[" + c.answer + "]");
        CRequest request;
        request.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
        request.iRequestType = c.type;
        if (c.type != 3) request.SetQuery("k=v");
        ASSERT_TRUE(Send(request)) << c.answer;
        EXPECT_EQ(iHandler->Status(), c.status) << c.answer << " type " << c.type;
        EXPECT_EQ(iHandler->Detail(), c.detail) << c.answer << " type " << c.type;
        EXPECT_EQ(iHandler->Reply() != nullptr, c.status == 1) << c.answer;
    }
    // Traffic requests name their own transfer failure.
    iStub->Answers("[{\"http_status\": 503}]");
    CRequest traffic;
    traffic.Setup(&iWorld.iConnection, 17, CRequest::ETypeServiceQuery, "nt", "gtmo");
    ASSERT_TRUE(Send(traffic));
    EXPECT_EQ(iHandler->Status(), ERequestTrafficFailed);
    // A failure reply's two texts, trimmed, are the error's texts, shown.
    iStub->Answers("[" + XMsgAnswer(500, "{\"t\": \"string\", \"v\": \"  Busy now \\t\"}, "
                                         "{\"t\": \"string\", \"v\": \"\\tTry later  \"}") + "]");
    CRequest busy;
    busy.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(busy));
    EXPECT_STREQ(Tbuf<64>(iHandler->Error().iPrimary).PtrZ(), "Busy now");
    EXPECT_STREQ(Tbuf<64>(iHandler->Error().iSecondary).PtrZ(), "Try later");
    ASSERT_FALSE(iWorld.iHost.iErrors.empty());
    EXPECT_EQ(iWorld.iHost.iErrors.back(),
              std::to_string(StringNumberOfName("StrPelmarRUZEVU")) + "|Busy now|Try later|shown");
    // Without texts of its own, the status's message in the current language.
    iStub->Answers("[" + XMsgAnswer(403) + "]");
    CRequest forbidden;
    forbidden.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(forbidden));
    EXPECT_STREQ(Tbuf<64>(iHandler->Error().iPrimary).PtrZ(), "StrCommErrorForbidden");
    // Display kind 2 shows nothing.
    const size_t shown = iWorld.iHost.iErrors.size();
    iStub->Answers("[" + XMsgAnswer(403) + "]");
    CRequest quiet;
    quiet.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    quiet.iErrorDisplayKind = 2;
    ASSERT_TRUE(Send(quiet));
    EXPECT_EQ(iHandler->Status(), ERequestForbidden);
    EXPECT_EQ(iWorld.iHost.iErrors.size(), shown);
}

TEST_F(LoopbackRequests, SessionRenewalOnStatus407AndItsLimit) {
    TKeyGivingGate gate(iWorld.iIdentity);
    iWorld.iHost.iPrerequisites = &gate;
    // Renewed once: the directory, logon data and session key reset (flags
    // 7), the request sent again with a new key, and answered.
    iStub->Answers("[" + XMsgAnswer(407) + ", " + XMsgAnswer(200) + "]");
    CRequest request;
    request.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(request));
    EXPECT_EQ(iHandler->Status(), ERequestRunning);
    EXPECT_EQ(iStub->Log().size(), 2u);
    ASSERT_FALSE(gate.iResets.empty());
    EXPECT_EQ(gate.iResets.back(), 7);
    // A server that answers 407 every time: renewed twice, then the request
    // fails as expired instead of renewing for ever.
    iStub->Reset();
    iStub->Answers("[" + XMsgAnswer(407) + ", " + XMsgAnswer(407) + ", " + XMsgAnswer(407) + ", " + XMsgAnswer(407) +
                   "]");
    CRequest again;
    again.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(again));
    EXPECT_EQ(iHandler->Status(), ERequestSessionExpired);
    EXPECT_EQ(int32_t(iStub->Log().size()), 1 + CRequestHandler::KMaxRenewals);
    iWorld.iHost.iPrerequisites = nullptr;
}

TEST_F(LoopbackRequests, ASixthConcurrentRequestIsRefusedWithStatus8) {
    std::string slow = "[";
    for (int32_t i = 0; i < 5; ++i) slow += std::string(i ? ", " : "") + "{\"delay_ms\": 1200, \"xmsg\": {\"status\": 200}}";
    iStub->Answers(slow + "]");
    CRequest requests[6];
    std::unique_ptr<CHttpRequestHandler> handlers[6];
    for (int32_t i = 0; i < 6; ++i) {
        requests[i].SetupWeather(&iWorld.iConnection, TPoint(i, i));
        handlers[i].reset(CreateRequestHandler(3));
        handlers[i]->Register(iWorld.iHost);
    }
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(handlers[i]->SendRequest(requests[i]), 1);
    EXPECT_EQ(iWorld.iPool.TransfersInUse(), 5);
    EXPECT_EQ(handlers[5]->SendRequest(requests[5]), 0);
    EXPECT_EQ(handlers[5]->Status(), ERequestNoTransfer);
    EXPECT_TRUE(handlers[5]->IsIdle());
    ASSERT_TRUE(iWorld.RunUntilIdle(*handlers[0], *handlers[1], *handlers[2], *handlers[3], *handlers[4]));
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(handlers[i]->Status(), ERequestRunning) << i;
    EXPECT_EQ(iWorld.iPool.TransfersInUse(), 0);
    EXPECT_EQ(iWorld.iPool.TransfersLent(), 0);
    // The transfers are kept and lent again.
    EXPECT_EQ(handlers[5]->SendRequest(requests[5]), 1);
    ASSERT_TRUE(iWorld.RunUntilIdle(*handlers[5]));
    EXPECT_EQ(handlers[5]->Status(), ERequestRunning);
}

TEST_F(LoopbackRequests, TheErrorReportFileAndItsCut) {
    const std::string path = OsPath(ReportPath());
    std::filesystem::remove(path);
    // A failure with two texts, a malformed reply, a reply of other types, an
    // HTTP status without body, a request without connection.
    iStub->Answers("[" + XMsgAnswer(500, "{\"t\": \"string\", \"v\": \"Busy\"}, {\"t\": \"string\", \"v\": \"Later\"}") +
                   ", {\"body_hex\": \"3238202020202020323030203120202031\"}, " +
                   XMsgAnswer(999, "{\"t\": \"table\", \"v\": [[\"a\", \"b\"]]}, {\"t\": \"string\", \"v\": \"\"}, "
                                   "{\"t\": \"bool\", \"v\": true}, {\"t\": \"int\", \"v\": -7}") +
                   ", {\"http_status\": 503}]");
    for (int32_t i = 0; i < 4; ++i) {
        CRequest request;
        request.SetupFuelPrices(&iWorld.iConnection, iWorld.iHost.iArea, 1, 2, true, 1);
        if (i == 3) request.iErrorDisplayKind = 2;
        ASSERT_TRUE(Send(request));
    }
    CRequest unconnected;
    unconnected.SetupWeather(nullptr, TPoint(1, 2));
    iHandler.reset(CreateRequestHandler(3));
    iHandler->Register(iWorld.iHost);
    EXPECT_EQ(iHandler->SendRequest(unconnected), 0);
    EXPECT_EQ(iHandler->Status(), ERequestClientError);
    EXPECT_EQ(iHandler->Detail(), KDetailNoRequest);
    // A cancelled request leaves no entry.
    iStub->Reset();
    iStub->Answers("[{\"stall_ms\": 5000}]");
    CRequest stalled;
    stalled.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    iHandler.reset(CreateRequestHandler(3));
    iHandler->Register(iWorld.iHost);
    iHandler->SendRequest(stalled);
    // Cancelled once the stand-in holds the request.
    for (int32_t i = 0; i < 2000 && iStub->Log().empty(); ++i) {
        iWorld.iScheduler.RunPass();
        iWorld.iClock->Advance(250);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(iHandler->IsIdle());
    const auto cancelStart = std::chrono::steady_clock::now();
    iHandler->Reset();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelStart, std::chrono::milliseconds(500));
    EXPECT_EQ(iHandler->Status(), ERequestCancelled);
    EXPECT_EQ(iWorld.iHost.iFlashes.back(), "StrCommErrorCancel/4500");

    std::string text = test::ReadBytes(path);
    // What changes from run to run: the time, the port, the random number
    // and the signature that covers it.
    text = std::regex_replace(text, std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ( \\(unreliable\\))?"), "TIME");
    text = std::regex_replace(text, std::regex("&z=-?\\d+"), "&z=Z");
    text = std::regex_replace(text, std::regex("&x=[A-Za-z0-9%]+"), "&x=X");
    test::ExpectGoldenText(text, std::string(NAV_SOURCE_DIR) + "/tests/golden/services/ruzevuerror.txt",
                           "services-ruzevuerror.txt");

    // One byte short of 51,200 bytes: one more entry; at 51,200: none.
    for (int32_t size : {51199, 51200}) {
        test::WriteBytes(path, std::string(size_t(size), '.'));
        iStub->Answers("[" + XMsgAnswer(500) + "]");
        CRequest request;
        request.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
        ASSERT_TRUE(Send(request));
        const size_t after = test::ReadBytes(path).size();
        if (size == 51199) EXPECT_GT(after, 51200u);
        else EXPECT_EQ(after, 51200u);
    }
}

}  // namespace loopback_answers_test

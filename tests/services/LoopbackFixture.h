// The fixture of the loopback tests: a world whose directory was fetched
// from a running stand-in, a handler per request, a download target.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/ServiceStub.h"
#include "tests/services/ServicesTestHost.h"

namespace services_test {

// A world whose directory comes from a running stand-in.
class LoopbackRequests : public ::testing::Test {
protected:
    void SetUp() override {
        iWorld.iIdentity.Directory().SetTrafficNames(Tptr("TRAFFIC_TEST"), Tptr("TRAFFICKEY"));
        iStub = std::make_unique<TServiceStub>(std::vector<std::string>{
            "--session-key", KSessionKey, "--sim", iWorld.Os("SIMCARD/Mobility.sim"), "--traffic",
            "TRAFFIC_TEST,TRAFFICKEY"});
        ASSERT_GT(iStub->Port(), 0);
        test::WriteBytes(iWorld.Os("servicediscovery.txt"), iStub->HostAndPort() + "\n/proxy/directory.php\n");
        CFileExistsCache::Instance().Clear();
        ASSERT_TRUE(Fetch(iDirectory));
        iStub->Reset();
    }

    // Sends through a new handler of the request's type and runs it to its end.
    bool Send(CRequest& aRequest) {
        iHandler.reset(CreateRequestHandler(aRequest.iRequestType));
        if (!iHandler) return false;
        iHandler->Register(iWorld.iHost);
        iHandler->SendRequest(aRequest);
        return iWorld.RunUntilIdle(*iHandler);
    }

    bool Fetch(CRequest& aRequest) {
        iWorld.iIdentity.Directory().BuildRequest(aRequest, &iWorld.iConnection);
        if (!Send(aRequest) || iHandler->Status() != ERequestRunning || !iHandler->Reply()) return false;
        const Tptr text = iHandler->Reply()->GetArgument(0)->String();
        return iWorld.iIdentity.Directory().SetText(text.Ptr(), text.ByteLength()) == 1;
    }

    // The one request the stand-in saw since the last reset.
    std::string OnlyLogLine() {
        const std::vector<std::string> log = iStub->Log();
        EXPECT_EQ(log.size(), 1u);
        return log.empty() ? "" : log.back();
    }

    TOnlineWorld iWorld;
    std::unique_ptr<TServiceStub> iStub;
    CRequest iDirectory;
    std::unique_ptr<CHttpRequestHandler> iHandler;
};

// Collects a streamed download.
class TMemoryTarget : public CDownloadTarget {
public:
    bool Write(const uint8_t* aBytes, int32_t aLength) override {
        if (iRefuse) return false;
        iBytes.append(reinterpret_cast<const char*>(aBytes), size_t(aLength));
        ++iWrites;
        return true;
    }
    int32_t ExtraBufferSize() override { return 0; }
    std::string iBytes;
    int32_t iWrites = 0;
    bool iRefuse = false;
};

} // namespace services_test

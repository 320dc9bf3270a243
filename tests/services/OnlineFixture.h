// The fixture of the online components' tests: the stand-in of the
// services with the deployment's keys, the identity, pool and link of a
// test world, and the components the connection registry starts with the
// features the test names. The registry's link is attached when the test
// says so: a request sent before that finds the gate without a link.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "services/online/OnlineServices.h"
#include "services/online/PreRequisitesManager.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/ServiceStub.h"
#include "tests/services/ServicesTestHost.h"

namespace services_test {

constexpr const char* KServiceKey = "K3yOf8Ch";

class OnlineServicesTest : public ::testing::Test {
protected:
    void SetUp() override { StartStub({}); }

    void TearDown() override {
        iServices.Stop();
        iWorld.iHost.iServices = nullptr;
    }

    void StartStub(const std::vector<std::string>& aMore) {
        std::vector<std::string> arguments = {"--service-key", KServiceKey, "--sim", iWorld.Os("SIMCARD/Mobility.sim"),
                                              "--token-key", iWorld.iHost.iTokenKey, "--prelogin-key",
                                              iWorld.iHost.iPreLoginKey};
        arguments.insert(arguments.end(), aMore.begin(), aMore.end());
        iStub = std::make_unique<TServiceStub>(arguments);
        ASSERT_GT(iStub->Port(), 0);
        test::WriteBytes(iWorld.Os("servicediscovery.txt"), iStub->HostAndPort() + "\n/proxy/directory.php\n");
        test::WriteBytes(iWorld.Os("ambroskdiscovery.txt"), iStub->HostAndPort() + "\n/services/directory.php\n");
        CFileExistsCache::Instance().Clear();
        // A fresh device: no session key yet.
        iWorld.iIdentity.SessionKey().Clear();
    }

    // Makes the components of the features, without a link yet.
    void StartServices(std::initializer_list<int32_t> aFeatures = {}) {
        for (int32_t feature : aFeatures) iWorld.iHost.iFeatures.insert(feature);
        iWorld.iHost.iServices = &iServices;
        iServices.Start();
    }
    void AttachLink(bool aOffer = false) {
        iServices.AddLink(&iWorld.iConnection);
        if (aOffer) iServices.OfferLinks(nullptr);
    }
    CPreRequisitesManager& Gate() { return *iServices.Prerequisites(); }

    template <class F> bool RunUntil(F&& aDone, int64_t aVirtualMs = 120000, int32_t aStepMs = CRequestHandler::KPollMs) {
        return iWorld.RunUntil(aDone, aVirtualMs, aStepMs);
    }
    bool RunUntilReady() {
        return RunUntil([&] { return Gate().State() == CPreRequisitesManager::EReady && Gate().QueueCount() == 0; });
    }

    // The lines of the stand-in's log whose path or command fits.
    std::vector<std::string> LogOf(const std::string& aPathPart) {
        std::vector<std::string> out;
        for (const std::string& line : iStub->Log())
            if (JsonField(line, "path").find(aPathPart) != std::string::npos || JsonField(line, "m") == aPathPart)
                out.push_back(line);
        return out;
    }
    std::vector<std::string> Paths() {
        std::vector<std::string> out;
        for (const std::string& line : iStub->Log()) {
            const std::string m = JsonField(line, "m");
            out.push_back(m.empty() ? JsonField(line, "path") : m);
        }
        return out;
    }
    // Waits (real time, the stand-in works apart) until the log has a line
    // whose summary holds aText.
    bool LogHas(const std::string& aText) {
        for (const std::string& line : iStub->Log())
            if (JsonField(line, "summary").find(aText) != std::string::npos) return true;
        return false;
    }

    TOnlineWorld iWorld;
    COnlineServices iServices{iWorld.iHost};
    std::unique_ptr<TServiceStub> iStub;
};

} // namespace services_test

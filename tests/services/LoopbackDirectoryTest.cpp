#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/files/FileHelpers.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/ServiceStub.h"
#include "tests/services/ServicesTestHost.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace loopback_directory_test {

using namespace services_test;

namespace {

// The directory fetched from the stub, as the prerequisites' first step
// fetches it: a raw request to the address "servicediscovery.txt" names.
bool FetchDirectory(TOnlineWorld& aWorld) {
    CRequest request;
    aWorld.iIdentity.Directory().BuildRequest(request, &aWorld.iConnection);
    CHttpRequestHandler* handler = CreateRequestHandler(request.iRequestType);
    handler->Register(aWorld.iHost);
    handler->SendRequest(request);
    bool ok = aWorld.RunUntilIdle(*handler) && handler->Status() == ERequestRunning && handler->Reply();
    if (ok) {
        const Tptr text = handler->Reply()->GetArgument(0)->String();
        ok = aWorld.iIdentity.Directory().SetText(text.Ptr(), text.ByteLength()) == 1;
    }
    handler->Close();
    delete handler;
    return ok;
}

} // namespace

TEST(LoopbackDirectory, FetchedFromTheLocationFileNamingLoopback) {
    TOnlineWorld world;
    TServiceStub stub({"--session-key", KSessionKey, "--sim", world.Os("SIMCARD/Mobility.sim")});
    ASSERT_GT(stub.Port(), 0);
    // Without the location file the built-in address is used.
    EXPECT_EQ(world.iIdentity.Directory().DirectorySource(), 1);
    EXPECT_STREQ(Tbuf<256>(world.iIdentity.Directory().DirectoryUrl(48)).PtrZ(),
                 "http://directory.navigator.invalid/proxy/directory.php");
    test::WriteBytes(world.Os("servicediscovery.txt"), stub.HostAndPort() + "\n/proxy/directory.php?ignored=1 \r\n");
    CFileExistsCache::Instance().Clear();
    EXPECT_EQ(world.iIdentity.Directory().DirectorySource(), 2);
    EXPECT_EQ(std::string(Tbuf<256>(world.iIdentity.Directory().DirectoryUrl(48)).PtrZ()),
              "http://" + stub.HostAndPort() + "/proxy/directory.php");

    ASSERT_TRUE(FetchDirectory(world));
    const std::vector<std::string> log = stub.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(JsonField(log[0], "method"), "GET");
    EXPECT_EQ(JsonField(log[0], "path"), "/proxy/directory.php");
    EXPECT_EQ(JsonField(log[0], "query"), std::string("u=") + KMuid);
    EXPECT_EQ(JsonField(log[0], "encoding"), "gzip, deflate");

    // Every service of the table now has its address at the stub; the two
    // weather entries share the load by the clock.
    CServiceDiscovery& directory = world.iIdentity.Directory();
    const std::string base = "http://" + stub.HostAndPort();
    EXPECT_EQ(std::string(Tbuf<256>(directory.ServiceUrl(7)).PtrZ()), base + "/svc/spd_md/md");
    EXPECT_EQ(std::string(Tbuf<256>(directory.ServiceUrl(24)).PtrZ()), base + "/svc/fuelprices/fuelpriceseurope");
    world.iHost.iNorthAmerica = true;
    EXPECT_EQ(std::string(Tbuf<256>(directory.ServiceUrl(24)).PtrZ()), base + "/svc/fuelprices/fuelprices");
    std::set<std::string> weather;
    for (int32_t i = 0; i < 20; ++i) {
        world.iClock->Advance(1);
        weather.insert(Tbuf<256>(directory.ServiceUrl(18)).PtrZ());
    }
    EXPECT_EQ(weather, (std::set<std::string>{base + "/svc/weather2/weather", base + "/svc/weather2/weather-b"}));
    EXPECT_EQ(Tbuf<256>(directory.ServiceUrl(25)).ByteLength(), 0);  // no such service
}

}  // namespace loopback_directory_test

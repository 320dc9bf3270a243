#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/FileHelpers.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/LoopbackFixture.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace loopback_request_test {

using namespace services_test;

namespace {

// The query up to "&z=", and whether a number and a signature follow.
std::string QueryBeforeRandom(const std::string& aQuery, bool& aTail) {
    const size_t z = aQuery.find("&z=");
    const size_t x = aQuery.find("&x=");
    // Both marks must be present, in this order, with at least one character between them. "&z="
    // is three characters long, so "&z=7&x=" puts x at z + 4 and passes, while "&z=&x=" puts it at
    // z + 3 and fails.
    aTail = z != std::string::npos && x != std::string::npos && x > z + 3;
    // What lies between the marks must be digits, except that "&pc=1&" ends the scan: the
    // assignment i = x leaves the loop at once. In "&z=42&pc=1&x=" the last "&" of that pattern is
    // the one that opens "&x=". Testing aTail first keeps the loop from starting when a mark was
    // not found.
    for (size_t i = z + 3; aTail && i < x; ++i)
        if (!std::isdigit(static_cast<unsigned char>(aQuery[i])) && !(aQuery.compare(i, 6, "&pc=1&") == 0 && (i = x)))
            aTail = false;
    // Without "&z=" the whole query is returned, so a failed comparison prints everything that was
    // sent.
    return z == std::string::npos ? aQuery : aQuery.substr(0, z);
}

} // namespace

TEST_F(LoopbackRequests, EveryBuilderRowArrivesWithItsPathAndQueryAndASignatureTheStubAccepts) {
    const std::string id = "%2a%2a%2a%2a%2a%2a%2a%2a%2a%2a";  // ten asterisks: the desktop unit reports no id
    // The four numbers are the area of the test world's host, joined by "x" into one argument. It
    // is the argument that the type list "t=" marks with L, while texts are marked S and integers
    // I.
    const std::string area = "741000x4373000x743000x4376000";
    // The escaped forms of the two names given to SetupDownload below. The names are 8-bit text,
    // so the single byte F4 becomes "%f4" in lower-case hex, and the space and the apostrophe are
    // escaped as well.
    const std::string t1 = "Monte%20Carlo", t2 = "C%f4te%20d%27Azur";
    const std::string user = std::string("u=") + KMuid;
    // service, command, path, query before "&z=": written from the table of
    // request builders, not from the code's own table.
    const struct { int32_t service; const char* command; const char* path; std::string query; } rows[] = {
        {7, "glr", "/svc/spd_md/md", "&a=md&m=glr&r=2&t=S&p1=en"},
        {7, "glc", "/svc/spd_md/md", "&a=md&m=glc&r=2&t=SS&p1=" + t1 + "&p2=en"},
        {7, "glm", "/svc/spd_md/md", "&a=md&m=glm&r=2&t=SSSS&p1=" + t1 + "&p2=2&p3=" + t2 + "&p4=en"},
        {7, "crq", "/svc/spd_md/md", "&a=md&m=crq&r=2&t=SSS&p1=" + t1 + "&p2=" + t2 + "&p3=en"},
        {7, "gmc", "/svc/spd_md/md", "&a=md&m=gmc&r=2&t=SLS&p1=" + t1 + "&p2=" + area + "&p3=" + id},
        {7, "gmd", "/svc/spd_md/md", "&a=md&m=gmd&r=2&t=SLS&p1=" + t1 + "&p2=" + area + "&p3=" + id},
        {7, "mda", "/svc/spd_md/md", "&a=md&m=mda&r=2&t=SS&p1=" + t1 + "&p2=0"},
        {8, "glc", "/svc/spd_pd/pd", "&a=pd&m=glc&r=2&t=LSS&p1=" + area + "&p2=TRAFFICKEY&p3=en"},
        {8, "glp", "/svc/spd_pd/pd", "&a=pd&m=glp&r=2&t=SS&p1=" + t1 + "&p2=en"},
        {8, "crq", "/svc/spd_pd/pd", "&a=pd&m=crq&r=2&t=SSS&p1=" + t1 + "&p2=" + t2 + "&p3=en"},
        {8, "gp", "/svc/spd_pd/pd", "&a=pd&m=gp&r=2&t=SLS&p1=" + t1 + "&p2=" + area + "&p3=" + id},
        {8, "pda", "/svc/spd_pd/pd", "&a=pd&m=pda&r=2&t=SS&p1=" + t1 + "&p2=0"},
        {9, "glo", "/svc/spd_cd/cd", "&a=cd&m=glo&r=2&t=S&p1=en"},
        {9, "crq", "/svc/spd_cd/cd", "&a=cd&m=crq&r=2&t=SSS&p1=" + t1 + "&p2=" + t2 + "&p3=en"},
        {9, "gc", "/svc/spd_cd/cd", "&a=cd&m=gc&r=2&t=SLS&p1=" + t1 + "&p2=" + area + "&p3=" + id},
        {9, "cda", "/svc/spd_cd/cd", "&a=cd&m=cda&r=2&t=SS&p1=" + t1 + "&p2=0"},
        {10, "gum", "/svc/spd_nv/nv", "&a=nv&m=gum&r=2&t=SSSSSLS&p1=Navigator&p2=9%2e510&p3=1234792&p4=" + id +
                                           "&p5=&p6=" + area + "&p7=en"},
        {10, "gud", "/svc/spd_nv/nv", "&a=nv&m=gud&r=2&t=SLS&p1=" + t1 + "&p2=" + area + "&p3=" + id},
        {10, "uda", "/svc/spd_nv/nv", "&a=nv&m=uda&r=2&t=SS&p1=" + t1 + "&p2=0"},
        {11, "gll", "/svc/spd_vd/vd", "&a=vd&m=gll&r=2&t=SS&p1=en&p2=1"},
        {11, "glv", "/svc/spd_vd/vd", "&a=vd&m=glv&r=2&t=SSS&p1=" + t1 + "&p2=1&p3=en"},
        {11, "crq", "/svc/spd_vd/vd", "&a=vd&m=crq&r=2&t=SSS&p1=" + t1 + "&p2=" + t2 + "&p3=en"},
        {11, "gv", "/svc/spd_vd/vd", "&a=vd&m=gv&r=2&t=SLS&p1=" + t1 + "&p2=" + area + "&p3=" + id},
        {11, "vda", "/svc/spd_vd/vd", "&a=vd&m=vda&r=2&t=SS&p1=" + t1 + "&p2=0"},
    };
    // All rows get the same two names and the same target, and the command alone decides which of
    // them appear in the query. "glr" uses neither name, "glc" of service 7 the first, "crq" both.
    for (const auto& row : rows) {
        iStub->Reset();
        CRequest request;
        TMemoryTarget target;
        // A failed ASSERT leaves the whole test, so the rows after it are not tried. The EXPECT
        // checks further down let the loop go on, which is why they print the command.
        ASSERT_TRUE(request.SetupDownload(iWorld.iHost, &iWorld.iConnection, row.service, row.command,
                                          Tptr("Monte Carlo"), Tptr("C\xF4te d'Azur"), true, &target))
            << row.command;
        ASSERT_TRUE(Send(request)) << row.command;
        // ERequestRunning is the status a handler shows here after a successful exchange, even
        // though it has already run until idle.
        EXPECT_EQ(iHandler->Status(), ERequestRunning) << row.service << " " << row.command;
        const std::string line = OnlyLogLine();
        EXPECT_EQ(JsonField(line, "path"), row.path) << row.command;
        bool tail = false;
        EXPECT_EQ(QueryBeforeRandom(JsonField(line, "query"), tail), user + row.query) << row.command;
        EXPECT_TRUE(tail) << row.command;
        EXPECT_TRUE(JsonFlag(line, "signature_ok")) << row.service << " " << row.command;
        // Downloads stream the body into their target, classified by service.
        if (request.iRequestType == CRequest::ETypeServiceDownload) {
            // Rows of the other request types skip this block, as their target is not expected to
            // receive anything.
            EXPECT_EQ(target.iBytes, "8       200 0   ") << row.command;
            // The kind does not follow the order of the service numbers: 7 gives 1, 8 gives 2, 9
            // gives 4, 10 gives 5 and 11 gives 3.
            EXPECT_EQ(target.ContentKind(), row.service == 7 ? 1 : row.service == 8 ? 2 : row.service == 9 ? 4
                                            : row.service == 10 ? 5 : 3) << row.command;
        }
    }
    // Weather at a point, and fuel prices in an area in both forms.
    const struct { int32_t kind; const char* path; std::string query; } others[] = {
        {0, "/svc/weather2/weather", "&a=w2&m=gwl&r=2&t=L&p1=742393x4373252"},
        {1, "/svc/fuelprices/fuelpriceseurope", "&a=fp&m=gfld&r=2&t=LII&p1=" + area + "&p2=3&p3=-1"},
        {2, "/svc/fuelprices/fuelpriceseurope", "&a=fp&m=gfl2&r=2&t=LII&p1=" + area + "&p2=3&p3=-1"},
    };
    for (const auto& other : others) {
        iStub->Reset();
        CRequest request;
        // The fifth argument picks between the two fuel commands: true for kind 1 sends "gfld",
        // false for kind 2 sends "gfl2". Their arguments are otherwise the same, 3 and -1 after
        // the area.
        if (other.kind == 0) request.SetupWeather(&iWorld.iConnection, TPoint(742393, 4373252));
        else request.SetupFuelPrices(&iWorld.iConnection, iWorld.iHost.iArea, 3, -1, other.kind == 1, 4);
        ASSERT_TRUE(Send(request));
        EXPECT_EQ(iHandler->Status(), ERequestRunning);
        const std::string line = OnlyLogLine();
        const std::string path = JsonField(line, "path");
        // Weather may go to either of two paths, so both are accepted. The fuel requests have one
        // path each.
        EXPECT_TRUE(path == other.path || (other.kind == 0 && path == "/svc/weather2/weather-b")) << path;
        bool tail = false;
        EXPECT_EQ(QueryBeforeRandom(JsonField(line, "query"), tail), user + other.query);
        EXPECT_TRUE(JsonFlag(line, "signature_ok"));
        if (other.kind) {
            // The last argument of SetupFuelPrices ends up here; it is not part of the query.
            EXPECT_EQ(request.iErrorDisplayKind, 4);
        }
    }
    // A dynamic download: the first token is the command; the standard
    // arguments, then every further token.
    for (bool secure : {false, true}) {
        iStub->Reset();
        CRequest request;
        request.SetUrlKind(secure ? CRequest::EUrlSecureScript : CRequest::EUrlUnknown);
        // The text is split at "&". "SCMDownlD" becomes m=, "en" and the device id take p1 and p2,
        // and "alpha" and "b c" follow as p3 and p4, which makes four S in "t=".
        request.SetupDynamicDownload(iWorld.iHost, &iWorld.iConnection, Tptr("SCMDownlD&alpha&b c"));
        // The kind of address set beforehand chooses the service, 29 for a secure script and 5
        // otherwise, so SetUrlKind has to come before the set-up call.
        EXPECT_EQ(request.GetServiceId(), secure ? 29 : 5);
        EXPECT_EQ(request.iRequestType, CRequest::ETypeServiceQuery);
        if (secure) continue;  // a secure script address goes out over https only
        ASSERT_TRUE(Send(request));
        const std::string line = OnlyLogLine();
        EXPECT_EQ(JsonField(line, "path"), "/svc/spd_dd/dd");
        bool tail = false;
        EXPECT_EQ(QueryBeforeRandom(JsonField(line, "query"), tail),
                  user + "&a=dd&m=SCMDownlD&r=2&t=SSSS&p1=en&p2=" + id + "&p3=alpha&p4=b%20c");
        EXPECT_TRUE(JsonFlag(line, "signature_ok"));
    }
}

TEST_F(LoopbackRequests, TrafficQueriesCarryTheAlteredSignatureAndWrongKeysAreRefused) {
    CRequest traffic;
    traffic.Setup(&iWorld.iConnection, 17, CRequest::ETypeServiceQuery, "nt", "gtmo");
    traffic.AddIntegerArgument(5);
    ASSERT_TRUE(Send(traffic));
    EXPECT_EQ(iHandler->Status(), ERequestRunning);
    std::string line = OnlyLogLine();
    // The path is built from the two traffic names the fixture gave the directory, in lower case.
    EXPECT_EQ(JsonField(line, "path"), "/svc/traffic_test/traffickey");
    const std::string query = JsonField(line, "query");
    // The mark stands directly before the signature, after the random number.
    EXPECT_NE(query.find("&pc=1&x="), std::string::npos) << query;
    EXPECT_TRUE(JsonFlag(line, "signature_ok"));

    // Other services carry no "&pc=1".
    iStub->Reset();
    CRequest weather;
    weather.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(weather));
    EXPECT_EQ(JsonField(OnlyLogLine(), "query").find("pc=1"), std::string::npos);

    // Signed with another session key, the stub refuses it (401: not authorised).
    iStub->Reset();
    iWorld.iIdentity.SessionKey().Set(Tptr("AnotherSessionKey"));
    CRequest refused;
    refused.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    // Send reports that the handler ran to its end, not that the request succeeded. It is true for
    // a refused request as well, and the status tells the outcome.
    ASSERT_TRUE(Send(refused));
    EXPECT_EQ(iHandler->Status(), ERequestNotAuthorised);
    EXPECT_FALSE(JsonFlag(OnlyLogLine(), "signature_ok"));
    // Without a session key nothing is sent: not available (16, 2).
    iStub->Reset();
    iWorld.iIdentity.SessionKey().Clear();
    CRequest unsigned_;
    unsigned_.SetupWeather(&iWorld.iConnection, TPoint(1, 2));
    ASSERT_TRUE(Send(unsigned_));
    EXPECT_EQ(iHandler->Status(), ERequestNotAvailable);
    EXPECT_EQ(iHandler->Detail(), KDetailResolveFailed);
    // The log is read directly here because OnlyLogLine expects exactly one entry.
    EXPECT_TRUE(iStub->Log().empty());
}

}  // namespace loopback_request_test

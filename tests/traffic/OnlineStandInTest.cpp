// The online traffic service, its road conditions and the back end's
// incident messages as the online stand-in (tools/servicestub, its own XMsg
// and tagged encoders) writes them: the replies are read by the online
// sources' readers, the versions decide the classes replaced, the back
// end's sequence asks for a resynchronisation after a gap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/tagged/OstragArg.h"
#include "services/xmsg/XMsgReply.h"
#include "tests/services/ServiceStub.h"
#include "traffic/online/OnlineTraffic.h"
#include "traffic/roadconditions/RoadConditions.h"
#include "traffic/store/TrafficMemoryPage.h"

namespace {

// Each test asks the stub for encoded bytes, turns them into a message with Reply or Backend and
// hands that to the readers, which fill iEvents and iTexts. Settings sent through
// Control("traffic", ...) shape the replies requested after them, so the order of calls within a
// test matters. gtest builds a new fixture for each test, so the stub object and both pages start
// afresh.
class OnlineStandIn : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(iStub.Port(), 0); }
    std::unique_ptr<CXMsgReply> Reply(const std::string& aRequest) {
        const std::string bytes = iStub.Control("traffic/reply", aRequest);
        auto reply = std::make_unique<CXMsgReply>();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // function must return one. After a failed parse the test therefore goes on with the reply
        // as it is.
        EXPECT_EQ(reply->ParseBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())), 0)
            << aRequest;
        return reply;
    }
    std::unique_ptr<COstragMsg> Backend(const std::string& aJson) {
        const std::string bytes = iStub.Control("traffic/backend-message", aJson);
        auto message = std::make_unique<COstragMsg>();
        const uint8_t* end =
            message->Decode(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), true);
        // Decode returns the position behind the last byte it consumed. Comparing it with the end
        // of the buffer catches a message that stops early as well as bytes left over.
        EXPECT_EQ(end, reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size()) << aJson;
        return message;
    }
    services_test::TServiceStub iStub{{}};
    CTrafficMemoryPage iEvents{32, nullptr, int32_t(sizeof(CTrafficEvent))};
    CTrafficMemoryPage iTexts{64, nullptr, int32_t(sizeof(TLocationText))};
};

TEST_F(OnlineStandIn, IncidentsDetailsAndVersions) {
    CKeswithTrafficReplies replies;
    int32_t r1 = 0, r2 = 0;
    std::unique_ptr<CXMsgReply> first = Reply(R"({"command": "gtuo"})");
    ASSERT_TRUE(VerifyIncidentsReply(*first));
    ASSERT_EQ(replies.ParseIncidentsReply(*first, iEvents, &iTexts, r1, r2), 1);
    EXPECT_EQ(replies.iVersion1, 7);
    EXPECT_EQ(replies.iVersion2, 8);
    int32_t n = 0;
    bool closure = false;
    // The order of the records is not assumed: incident 17 is looked up by its identifier while n
    // counts every record.
    for (void* p = iEvents.First(); p; p = iEvents.Next(p), ++n) {
        const auto* e = static_cast<CTrafficEvent*>(p);
        if (e->iId == (KIncidentClass2 | 17)) {
            closure = true;
            EXPECT_EQ(e->iKind, 8);
            ASSERT_EQ(e->iLocationTextCount, 2);
            EXPECT_STREQ(e->iLocationTexts[1].iText, "C1+12346");
        }
    }
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(closure);
    // The service moves its second version on: 7 and 9 after 7 and 8.
    iStub.Control("traffic", R"({"versions": [7, 9]})");
    std::unique_ptr<CXMsgReply> second = Reply(R"({"command": "gstuo"})");
    // This must be the same reader as before, since it compares with the versions it kept. 7
    // equals 7, so r1 becomes 0; 9 differs from 8, so r2 becomes 1.
    ASSERT_EQ(replies.ParseIncidentsReply(*second, iEvents, &iTexts, r1, r2), 1);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 1);
    // The area request has no class column.
    std::unique_ptr<CXMsgReply> area = Reply(R"({"command": "gtmo"})");
    EXPECT_TRUE(VerifySimpleIncidentsReply(*area));
    EXPECT_FALSE(VerifyIncidentsReply(*area));

    // Details of 17; 99 is not known (404 keeps the record as it was).
    TTrafficIncidentDetails details;
    std::unique_ptr<CXMsgReply> known = Reply(R"({"command": "gtd2", "args": ["7", "9", "17", "en"]})");
    ASSERT_TRUE(VerifyDetailsReply(*known));
    replies.ParseDetailsReply(*known, details);
    EXPECT_EQ(details.iId, KIncidentClass2 | 17);
    EXPECT_STREQ(details.iDescription.PtrZ(), "Road closed");
    EXPECT_STREQ(details.iFrom.PtrZ(), "Fontvieille");
    EXPECT_STREQ(details.iTo.PtrZ(), "Monte-Carlo");
    TTrafficIncidentDetails none;
    // Set beforehand so that an untouched record can be told from one the reader has cleared or
    // filled.
    none.iId = 99;
    std::unique_ptr<CXMsgReply> unknown = Reply(R"({"command": "gtd2", "args": ["7", "9", "99", "en"]})");
    EXPECT_EQ(unknown->GetStatus(), 404);
    // The verifier accepts the 404 as a regular answer, so it is ParseDetailsReply that has to
    // leave the record alone.
    EXPECT_TRUE(VerifyDetailsReply(*unknown));
    replies.ParseDetailsReply(*unknown, none);
    EXPECT_EQ(none.iId, 99u);
}

TEST_F(OnlineStandIn, RoadConditionGrid) {
    CRoadConditionsManager manager;
    std::unique_ptr<CXMsgReply> grid = Reply(R"({"code": "rc", "command": "grc"})");
    ASSERT_EQ(manager.ParseReply(grid.get()), 1);
    ASSERT_NE(manager.Grid(), nullptr);
    EXPECT_EQ(manager.Grid()->iCells, (std::vector<uint8_t>{0, 4, 4, 4, 0, 1}));
    // One alert for each cell that is not 0, in cell order. The type is the position of the set
    // bit counted from 1: 4 gives type 3 and 1 gives type 1.
    ASSERT_EQ(manager.Alerts().size(), 4u);
    EXPECT_EQ(manager.Alerts()[0].iType, 3);
    EXPECT_EQ(manager.Alerts()[3].iType, 1);
    // A grid whose run is cut gives nothing.
    iStub.Control("traffic", R"({"grid": {"origin": [0, 0], "cell": [1, 1], "counts": [2, 3], "cells": [1, 1]}})");
    std::unique_ptr<CXMsgReply> short_ = Reply(R"({"code": "rc", "command": "grc"})");
    // Six cells are announced and two sent. The manager still held the four alerts of the good
    // grid, so the empty list shows that a failed parse also drops the old ones.
    EXPECT_EQ(manager.ParseReply(short_.get()), 0);
    EXPECT_TRUE(manager.Alerts().empty());
}

TEST_F(OnlineStandIn, BackEndSequence) {
    CAmbroskTrafficMessages messages;
    int32_t all = 0;
    for (int32_t s : {1, 2, 3}) {
        auto m = Backend(R"({"sequence": )" + std::to_string(s) +
                         R"(, "incidents": [{"number": 5, "class2": true, "location": "C1+12345", "kind": 8}]})");
        ASSERT_TRUE(VerifyBackendIncidents(*m));
        EXPECT_EQ(messages.ParseIncidents(*m, iEvents, &iTexts, all), CAmbroskTrafficMessages::EParsed) << s;
    }
    // The same page went into all three parses; its first event has to be the one from the latest
    // message.
    const auto* e = static_cast<CTrafficEvent*>(iEvents.First());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->iId, KIncidentClass2 | 5);
    EXPECT_EQ(e->iKind, 8);
    EXPECT_EQ(e->iLocationTextCount, 1);
    auto gap = Backend(R"({"sequence": 5, "incidents": []})");
    // After 3 the reader expects 4, so 5 reveals a lost message. The gap does not move the
    // expected number on, which is why 4 is still accepted next.
    EXPECT_EQ(messages.ParseIncidents(*gap, iEvents, &iTexts, all), CAmbroskTrafficMessages::EResync);
    auto deleted = Backend(R"({"sequence": 4, "incidents": [{"number": 5, "deleted": true}]})");
    EXPECT_EQ(messages.ParseIncidents(*deleted, iEvents, &iTexts, all), CAmbroskTrafficMessages::EParsed);
    // The incident number sits in the low 24 bits and the class above them; this deletion was sent
    // without class2.
    EXPECT_EQ(static_cast<CTrafficEvent*>(iEvents.First())->iId, 0x06000000u | 5);
}

}  // namespace

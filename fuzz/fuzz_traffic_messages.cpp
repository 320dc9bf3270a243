// Online traffic's messages come from its servers: the input is read as a
// tagged message (the back end's numbered incident messages and its
// road-condition grids), as an XMsg reply (the online service's incidents,
// details and road-condition grid), as a pushed message of changed areas
// and as a location text. Whatever is parsed must stay in its bounds: the
// events within their pool, the grid's cells exactly its size, every alert
// inside the grid.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/tagged/OstragArg.h"
#include "services/xmsg/XMsgReply.h"
#include "traffic/online/OnlineTraffic.h"
#include "traffic/roadconditions/RoadConditions.h"
#include "traffic/store/TrafficIncident.h"
#include "traffic/store/TrafficMemoryPage.h"

namespace {

void CheckGrid(const CRoadConditionsManager& aConditions) {
    const TRoadConditionGrid* grid = aConditions.Grid();
    if (!grid) {
        if (!aConditions.Alerts().empty()) std::abort();
        return;
    }
    if (int64_t(grid->iCells.size()) != int64_t(grid->iFirstCount) * grid->iSecondCount) std::abort();
    for (const CRoadConditionAlert& alert : aConditions.Alerts())
        if (alert.iType < 1 || alert.iType > 5) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 16)) return 0;
    CTrafficMemoryPage events(16, nullptr, int32_t(sizeof(CTrafficEvent)));
    CTrafficMemoryPage texts(64, nullptr, int32_t(sizeof(TLocationText)));

    // The back end's tagged messages (with or without their key byte).
    for (bool withoutKey : {true, false}) {
        COstragMsg message;
        if (!message.Decode(aData, int32_t(aSize), withoutKey)) continue;
        CAmbroskTrafficMessages messages;
        int32_t all = 0;
        if (VerifyBackendIncidents(message)) {
            messages.ParseIncidents(message, events, &texts, all);
            messages.Queue(&message);
            messages.ReleaseOldest();
        }
        VerifyBackendDetails(message);
        CRoadConditionsManager conditions;
        conditions.ParseBackendMessage(message);
        CheckGrid(conditions);
    }

    // The online service's XMsg replies.
    CXMsgReply reply;
    if (reply.ParseBuffer(aData, int32_t(aSize)) == 0) {
        CKeswithTrafficReplies replies;
        int32_t one = 0, two = 0;
        if (VerifyIncidentsReply(reply) || VerifySimpleIncidentsReply(reply))
            replies.ParseIncidentsReply(reply, events, &texts, one, two);
        if (VerifyDetailsReply(reply)) {
            TTrafficIncidentDetails details;
            replies.ParseDetailsReply(reply, details);
        }
        CRoadConditionsManager conditions;
        conditions.ParseReply(&reply);
        CheckGrid(conditions);
    }

    // A pushed message of changed areas, over a map of Monaco's size.
    TTrafficAreaList areas;
    PushMessageAreas(aData, int32_t(aSize), TRect(734900, 4371000, 749101, 4377001), areas);
    PushMessageAreas(aData, int32_t(aSize), TRect(734900, 4371000, 749101, 4377001), areas);
    if (areas.iCount < 0 || areas.iCount > TTrafficAreaList::KCapacity + 1) std::abort();

    // A location text.
    const std::string text(reinterpret_cast<const char*>(aData), aSize);
    CTrafficEvent* event = events.AllocateAs<CTrafficEvent>();
    if (event) ParseLocationTexts(text.c_str(), *event, &texts);

    // The run-length cells of a grid of up to 64 by 64 cells.
    if (aSize >= 2) {
        CRoadConditionsManager conditions;
        conditions.BuildGrid(742000, 4374000, 100, 100, aData[0] % 65, aData[1] % 65, aData + 2, int32_t(aSize) - 2);
        CheckGrid(conditions);
    }
    return 0;
}

// Decision nodes: route nodes where another road can be taken. The crossing
// at a node is read straight from the map here (every line other than the
// route's own two); a line counts when it can be driven in the search's
// direction, is not avoided, and is not a lesser road of the same street.
#include <algorithm>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/active/Errors.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "routing/search/LineFlags.h"
#include "routing/search/TravelTime.h"

namespace {

constexpr uint8_t KConnectorOrShort = 0x01;

}  // namespace

// 1 when the crossing at route node aIndex offers a counting way off the
// route, 0 when not, KErrMapRead.
int32_t CRouteBase::IsDecisionNode(int32_t aIndex, bool aForward, CAvoid* aAvoid) const {
    if (aIndex <= 0 || aIndex + 1 >= iNodeCount || !iMap) return 0;
    MRoadGraph& graph = iMap->Graph();
    TNodeRec rec;
    if (!ReadNodeRecord(rec, aIndex)) return KErrMapRead;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = graph.ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
    if (count < 0) return KErrMapRead;
    const int32_t before = int32_t(iNodes[aIndex - 1].iNodeId), after = int32_t(iNodes[aIndex + 1].iNodeId);
    const TLineRec* leaving = nullptr;
    for (int32_t k = 0; k < count; ++k)
        if (lines[k].iTo == after) leaving = &lines[k];
    if (!leaving) return KErrMapRead;
    const int32_t slow = iSettings ? iSettings->iMinimiseDelaysMark : 0;
    const int32_t here = int32_t(iNodes[aIndex].iNodeId);
    const uint32_t name = LineNameBetween(graph, here, after);
    for (int32_t k = 0; k < count; ++k) {
        TLineRec& line = lines[k];
        if (line.iTo == before || line.iTo == after) continue;
        const uint32_t f = SearchLineFlags(graph, lines[k]);
        if (f & (aForward ? KSearchLineNoForward : KSearchLineNoBackward)) continue;
        if (aAvoid && aAvoid->IsAvoided(here, line.iTo, slow)) continue;
        if ((leaving->iClass & 0xF) >= (line.iClass & 0xF) || LineNameBetween(graph, here, line.iTo) != name) return 1;
    }
    return 0;
}

int32_t CRouteBase::FindNextDecisionNode(int32_t aFrom, int32_t aLimit, int32_t& aOut, int32_t aMode,
                                         CAvoid* aAvoid) const {
    (void)aMode;  // the marks the mode tells apart come from a crossing analysis this reading has not
    aOut = -1;
    if (aLimit < 0 || aLimit > iNodeCount - 2) aLimit = iNodeCount - 2;
    int32_t n = std::max(aFrom, 1);
    // A connector (or a line under 2 m) is no place to leave the route.
    while (n < iNodeCount - 2 && (iNodes[n - 1].iFlags & KConnectorOrShort)) ++n;
    for (; n < aLimit; ++n) {
        if (iNodes[n - 1].iFlags & KConnectorOrShort) continue;
        const int32_t r = IsDecisionNode(n, true, aAvoid);
        if (r < 0) return r;
        if (r) {
            aOut = n;
            return 1;
        }
    }
    return 0;
}

int32_t CRouteBase::FindPreviousDecisionNode(CAvoid* aAvoid, int32_t aLimit, int32_t aLow, int32_t& aOut) const {
    aOut = -1;
    aLow = std::max(aLow, 0);
    aLimit = std::min(aLimit, iNodeCount - 2);
    for (int32_t a = aLimit - 1; a > aLow; --a) {
        if (iNodes[a - 1].iFlags & KConnectorOrShort) continue;
        const int32_t r = IsDecisionNode(a, false, aAvoid);
        if (r < 0) return r;
        if (r) {
            aOut = a;
            return 1;
        }
    }
    return 0;
}

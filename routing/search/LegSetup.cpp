// Parts of a leg's set-up beyond the level radii and the escape pass: a start
// on a minor or one-way road, whose way to the road network may run far from
// the start before any road of a higher level is met, and the slow roads
// that traffic reports closed.
#include <algorithm>
#include <queue>
#include <unordered_map>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"

namespace {

constexpr uint32_t KUnlimited = 0xFFFFFFFFu;
// How far the search for a through road may spread before it gives up.
constexpr int32_t KThroughRoadNodes = 4096;
// Slow-road records looked at on the lines of the leg's points.
constexpr int32_t KPointRecords = 50;

int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
int32_t RoadForm(const TLineRec& aLine) { return aLine.iClass >> 4; }

// A road that carries traffic through: open at least one way, a real
// carriageway of classes 1 to 6 above the most detailed level, two-way or a
// dual carriageway's half.
bool IsThroughRoad(const TLineRec& aLine, uint32_t aFlags) {
    const int32_t c = RoadClass(aLine), form = RoadForm(aLine);
    if ((aFlags & 0x18) == 0x18 || form == 0 || c < 1 || c > 6 || aLine.iLevel >= 5) return false;
    return (aFlags & 0x18) == 0 || form == 1;
}

}  // namespace

int32_t CRouteFinder::DistanceToThroughRoad(const TLineRec& aLine, uint32_t aFlags, int32_t* aLevel, int32_t aMode) {
    // The leg's start point: the node a start with a heading sets off to.
    const TPoint legStart = iMode.iForward ? iOriginPoint : iTargetPoint;
    // From the end the one-way leads to: the to-node for a line closed
    // against its own direction, else the from-node.
    const int32_t first = (aFlags & 0x18) == KSearchLineNoBackward ? aLine.iTo : aLine.iFrom;
    struct TItem {
        uint32_t iDriven;
        int32_t iNode;
        int32_t iFigure;  // mode 0: farthest straight metres from the start; 1: metres on form-4 lines
        bool operator>(const TItem& aOther) const { return iDriven > aOther.iDriven; }
    };
    std::priority_queue<TItem, std::vector<TItem>, std::greater<TItem>> open;
    std::unordered_map<int32_t, bool> done;
    TNodeRec rec;
    if (!iMap->ReadNode(first, &rec)) return -1;
    open.push({0, first, aMode == 0 ? MapDistance(TPoint(rec.iX, rec.iY), legStart) : 0});
    while (!open.empty() && static_cast<int32_t>(done.size()) < KThroughRoadNodes) {
        const TItem item = open.top();
        open.pop();
        if (!done.emplace(item.iNode, true).second) continue;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadLines(item.iNode, rec, lines);
        if (count < 0) return -1;
        uint32_t flags[KMaxNodeLines];
        int32_t level = -1;
        for (int32_t k = 0; k < count; ++k) {
            flags[k] = SearchLineFlags(*iMap, lines[k]);
            if (IsThroughRoad(lines[k], flags[k]) && (level < 0 || lines[k].iLevel < level)) level = lines[k].iLevel;
        }
        if (level >= 0) {
            *aLevel = std::min(level, std::max(0, iMap->MaxNodeLevel()));
            return item.iFigure;
        }
        for (int32_t k = 0; k < count; ++k) {
            const TLineRec& line = lines[k];
            if (RoadClass(line) > 10 || (flags[k] & KSearchLineNoForward) || done.count(line.iTo)) continue;
            TNodeRec to;
            if (!iMap->ReadNode(line.iTo, &to)) return -1;
            const int32_t figure = aMode == 0 ? std::max(item.iFigure, MapDistance(TPoint(to.iX, to.iY), legStart))
                                              : item.iFigure + (RoadForm(line) == 4 ? line.iLength : 0);
            open.push({item.iDriven + line.iLength, line.iTo, figure});
        }
    }
    return -1;
}

int32_t CRouteFinder::RampDistanceToThroughRoad(const TLineRec& aLine) {
    if (!iMap) return -1;
    int32_t level = 0;
    TLineRec line = aLine;
    return DistanceToThroughRoad(aLine, SearchLineFlags(*iMap, line), &level, 1);
}

void CRouteFinder::WidenForMinorStart() {
    const TSearchPoint& start = iPoints[iLeg];
    if (start.iKind != TSearchPoint::KOnLine || !iSwitches.iHierarchy) return;
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = ReadLines(start.iFirst, rec, lines);
    for (int32_t k = 0; k < count; ++k) {
        if (lines[k].iTo != start.iSecond) continue;
        const uint32_t f = SearchLineFlags(*iMap, lines[k]);
        const int32_t c = RoadClass(lines[k]);
        const bool oneWay = (f & 0x18) == KSearchLineNoBackward || (f & 0x18) == KSearchLineNoForward;
        if (!oneWay && c < 7 && c != 5) return;
        int32_t level = 0;
        const int32_t d = DistanceToThroughRoad(lines[k], f, &level, 0);
        if (d < 0) return;
        // The leg start's radii: the origin's forward, the target's backward.
        TLevelRadii& radii = iMode.iForward ? iOriginRadii : iTargetRadii;
        const uint32_t reach = static_cast<uint32_t>(d) + 1000;
        for (int32_t l = 0; l <= level && l < 6; ++l)
            if (radii.iRadius[l] != KUnlimited) radii.iRadius[l] = std::max(radii.iRadius[l], reach);
        iSlack = std::max<uint32_t>(iSlack, static_cast<uint32_t>(d) + 6000);
        return;
    }
}

void CRouteFinder::CloseSlowRoads() {
    if (!iAvoid || !iSettings->iAvoidListOn || !iSettings->iSlowRoadClosuresOn) return;
    const CSlowRoadsData& slow = iAvoid->RouteSlowRoads();
    if (slow.Count() == 0) return;
    // Records on the lines the leg's points stand on stay open: the route
    // has to start or end there.
    std::vector<TSlowRoadRecord> kept;
    for (const TSearchPoint* p : {&iPoints[iLeg], &iPoints[iLeg + 1]}) {
        if (p->iKind != TSearchPoint::KOnLine) continue;
        for (int32_t way = 0; way < 2; ++way) {
            TSlowRoadRecord records[KPointRecords];
            const uint32_t a = static_cast<uint32_t>(way ? p->iSecond : p->iFirst);
            const uint32_t b = static_cast<uint32_t>(way ? p->iFirst : p->iSecond);
            const int32_t n = slow.CopyRecords(b, a, records, KPointRecords);
            kept.insert(kept.end(), records, records + std::max(0, n));
        }
    }
    for (int32_t i = 0; i < slow.Count(); ++i) {
        const TSlowRoadRecord& r = slow.At(i);
        if (r.iKind != 1 || r.iFrom == r.iTo) continue;
        const bool onPoint = std::any_of(kept.begin(), kept.end(), [&r](const TSlowRoadRecord& k) {
            return k.iFrom == r.iFrom && k.iTo == r.iTo;
        });
        if (onPoint) continue;
        // Closed where the search leaves over it: its first node forward,
        // its second backward.
        const int32_t from = static_cast<int32_t>(iMode.iForward ? r.iFrom : r.iTo);
        const int32_t to = static_cast<int32_t>(iMode.iForward ? r.iTo : r.iFrom);
        const int32_t index = iMap->FindLineIndexAtNode(from, to);
        if (index >= 0 && index < 6) iClosed[index].Set(static_cast<uint32_t>(from));
        ++iStats.iLinesRead;
    }
}

// The target's description beyond its line: the target-road set of a place
// with several nodes, and the zones around the target that the search may
// only enter because the target lies inside them (a pedestrian precinct, a
// private estate, a gravel track). A label that starts inside such a zone
// carries the zone's bit until a line at its node leads out.
#include <algorithm>
#include <queue>
#include <tuple>
#include <unordered_set>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/RouteFinder.h"

namespace {

constexpr int32_t KMaxClassFollowed = 10;
// The least reach of a filled zone beyond its first way out.
constexpr uint32_t KRestrictedReach = 500;
constexpr uint32_t KOtherReach = 1500;
constexpr uint32_t KZoneBits[3] = {TRouteLabel::KRestrictedZone, TRouteLabel::KAccessOnlyZone,
                                   TRouteLabel::KUnpavedZone};

int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
int32_t RoadForm(const TLineRec& aLine) { return aLine.iClass >> 4; }

}  // namespace

bool CRouteFinder::IsWalkable(const TLineRec& aLine) const {
    return RoadClass(aLine) > (iTaiwanMap ? 2 : 0) && RoadForm(aLine) != 0 && RoadForm(aLine) != 5;
}

bool CRouteFinder::IsLineUsableIn(const TLineRec& aLine, uint32_t aFlags, bool aForward) const {
    const int32_t type = iSettings->iRouteType;
    if (type == 3 || type == 4) return IsWalkable(aLine);
    if (iMode.iSlowVehicle && RoadClass(aLine) == 0) return false;
    if (aFlags & (aForward ? KSearchLineNoForward : KSearchLineNoBackward)) return false;
    return !(iMode.iOneWayDoubling && (aFlags & 0x18) == 0x18);
}

void CRouteFinder::SurveyEndpointLines(const TLineRec* aLines, const uint32_t* aFlags, int32_t aCount,
                                       int32_t aDirection, int32_t* aZoneFlags) const {
    for (int32_t k = 0; k < aCount; ++k) {
        const TLineRec& line = aLines[k];
        const uint32_t f = aFlags[k];
        if (RoadClass(line) > KMaxClassFollowed) continue;
        if (iSettings->iRouteType == 3) {
            if (IsWalkable(line)) aZoneFlags[EZoneRestricted] = 0;
            if (!(f & KSearchLineAccessOnly)) aZoneFlags[EZoneAccessOnly] = 0;
            if (!(f & KSearchLineUnpaved)) aZoneFlags[EZoneUnpaved] = 0;
            if (RoadClass(line) != 0) aZoneFlags[EZoneSlowMotorway] = 0;
            continue;
        }
        const bool open = aDirection > 0   ? !(f & KSearchLineNoForward)
                          : aDirection < 0 ? !(f & KSearchLineNoBackward)
                                           : true;
        if (!open || (iMode.iOneWayDoubling && (f & 0x18) == 0x18)) continue;
        aZoneFlags[EZoneRestricted] = 0;
        if (!(f & KSearchLineUnpaved)) aZoneFlags[EZoneUnpaved] = 0;
        if (!(f & KSearchLineAccessOnly)) aZoneFlags[EZoneAccessOnly] = 0;
        if (RoadClass(line) != 0) aZoneFlags[EZoneSlowMotorway] = 0;
    }
}

bool CRouteFinder::SurveyNode(int32_t aNode, int32_t aDirection, int32_t* aZoneFlags) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = ReadLines(aNode, rec, lines);
    if (count < 0) return false;
    uint32_t flags[KMaxNodeLines];
    for (int32_t k = 0; k < count; ++k) flags[k] = SearchLineFlags(*iMap, lines[k]);
    SurveyEndpointLines(lines, flags, count, aDirection, aZoneFlags);
    return true;
}

bool CRouteFinder::IsTargetRoadNode(int32_t aNode) const {
    return iHasTargetRoads && aNode >= 0 && iTargetRoads.IsSet(static_cast<uint32_t>(aNode));
}

bool CRouteFinder::IsRejoinStep(int32_t aFrom, int32_t aTo) const {
    const std::vector<int32_t>& nodes = TargetPoint().iNodes;
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        if (nodes[i] == aFrom && nodes[i + 1] == aTo) return true;
    return false;
}

int32_t CRouteFinder::SetUpTarget() {
    const TSearchPoint& t = TargetPoint();
    iTargetIsLine = false;
    iTargetIsStreet = iTargetStreetFerry = false;
    iTargetIsNodeList = t.iKind == TSearchPoint::KNodeList;
    iViaCorrection = 0;
    iTargetA = iTargetB = -1;
    iOriginLine[0] = iOriginLine[1] = -1;
    iTargetPart[0] = iTargetPart[1] = -1;
    iTargetDirection = 0;
    iZonesPresent = false;
    iHasTargetRoads = false;
    for (int32_t& z : iZoneFlags) z = 1;
    for (CFastFlags& set : iZone) set.ClearAll();
    iTargetRoads.ClearAll();
    // The target's lines are looked at as the vehicle would arrive there:
    // against the search's own direction.
    const int32_t arriving = iMode.iForward ? -1 : 1;
    // The nodes the zones are filled from, with the metres to each.
    std::vector<std::pair<int32_t, uint32_t>> starts;
    if (!iMode.iForward && iAlternatives.size() >= 2) {
        // The start tied to several roads: the search ends on whichever it
        // meets first along its own line; each side's part is given back.
        iHasTargetRoads = true;
        for (const TSearchPoint& alternative : iAlternatives) {
            TLineRec line;
            if (LineBetween(alternative.iFirst, alternative.iSecond, line) != 0) return 0;
            if (!iTargetRoads.Set(static_cast<uint32_t>(alternative.iFirst)) ||
                !iTargetRoads.Set(static_cast<uint32_t>(alternative.iSecond)))
                return 0;
            const uint32_t f = SearchLineFlags(*iMap, line);
            SurveyEndpointLines(&line, &f, 1, 0, iZoneFlags);
            starts.emplace_back(alternative.iFirst, static_cast<uint32_t>(std::max(0, alternative.iPart[0])));
            starts.emplace_back(alternative.iSecond, static_cast<uint32_t>(std::max(0, alternative.iPart[1])));
        }
    } else if (t.iKind == TSearchPoint::KStreet) {
        if (!SetUpStreetTarget(t, starts)) return 0;
    } else if (t.iKind == TSearchPoint::KOnLine) {
        // A is the node the search reaches last in travel order; each side's
        // part is charged back when the goal is reached.
        iTargetIsLine = true;
        iTargetA = iMode.iForward ? t.iSecond : t.iFirst;
        iTargetB = iMode.iForward ? t.iFirst : t.iSecond;
        iTargetPart[0] = iMode.iForward ? t.iPart[1] : t.iPart[0];
        iTargetPart[1] = iMode.iForward ? t.iPart[0] : t.iPart[1];
        iTargetDirection = t.iDirection;
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadLines(t.iFirst, rec, lines);
        if (count < 0) return 0;
        int32_t k = -1;
        for (int32_t j = 0; j < count && k < 0; ++j)
            if (lines[j].iTo == t.iSecond) k = j;
        if (k < 0) return 0;
        iTargetLine = lines[k];
        const uint32_t f = SearchLineFlags(*iMap, lines[k]);
        SurveyEndpointLines(&lines[k], &f, 1, 0, iZoneFlags);
        // The zones start at the ends the vehicle may drive to from the
        // point (or come from, backward), as its own heading and the line's
        // one-way allow; a line closed both ways is left either way.
        const bool closed = (f & 0x18) == 0x18;
        if (t.iDirection <= 0 && (closed || !(f & KSearchLineNoBackward)))
            starts.emplace_back(t.iFirst, static_cast<uint32_t>(std::max(0, t.iPart[0])));
        if (t.iDirection >= 0 && (closed || !(f & KSearchLineNoForward)))
            starts.emplace_back(t.iSecond, static_cast<uint32_t>(std::max(0, t.iPart[1])));
        // A heading against the one-way: the heading alone decides.
        if (starts.empty()) {
            if (t.iDirection <= 0) starts.emplace_back(t.iFirst, static_cast<uint32_t>(std::max(0, t.iPart[0])));
            if (t.iDirection >= 0) starts.emplace_back(t.iSecond, static_cast<uint32_t>(std::max(0, t.iPart[1])));
        }
    } else {
        std::vector<int32_t> nodes = t.iNodes;
        if (nodes.empty()) nodes.push_back(t.iNode);
        if (t.iKind == TSearchPoint::KNode && nodes.size() == 1) {
            iTargetA = nodes[0];
        } else {
            // A place of several nodes, or nodes to rejoin: any of them ends
            // the leg.
            iHasTargetRoads = true;
            for (int32_t n : nodes)
                if (n >= 0 && !iTargetRoads.Set(static_cast<uint32_t>(n))) return 0;
        }
        for (int32_t n : nodes) {
            const bool any = std::any_of(std::begin(iZoneFlags), std::end(iZoneFlags), [](int32_t z) { return z != 0; });
            if (any && !SurveyNode(n, arriving, iZoneFlags)) return 0;
            starts.emplace_back(n, 0u);
        }
    }
    // Searched backward, the route's start is this target.
    if (!iMode.iForward) {
        iOriginLine[0] = iTargetA;
        iOriginLine[1] = iTargetB;
    }
    if (!iMode.iSlowVehicle) iZoneFlags[EZoneSlowMotorway] = 0;
    if (!iSettings->iAvoidUnpaved) iZoneFlags[EZoneUnpaved] = 0;
    if (!iAccessOnlyRule) iZoneFlags[EZoneAccessOnly] = 0;
    if (std::any_of(std::begin(iZoneFlags), std::end(iZoneFlags), [](int32_t z) { return z != 0; })) {
        FillZones(starts);
        iZonesPresent = true;
    }
    return 1;
}

namespace {

bool IsFerryClass(const TLineRec& aLine) { return RoadClass(aLine) == 9 || RoadClass(aLine) == 10; }

// The longest ferry road walked from a ferry street's line each way.
constexpr int32_t KFerryWalkLines = 64;

}  // namespace

int32_t CRouteFinder::SetUpStreetTarget(const TSearchPoint& aTarget, std::vector<std::pair<int32_t, uint32_t>>& aStarts) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = ReadLines(aTarget.iFirst, rec, lines);
    if (count < 0) return 0;
    int32_t k = 0;
    while (k < count && lines[k].iTo != aTarget.iSecond) ++k;
    if (k == count) return 0;
    iTargetLine = lines[k];
    iTargetIsStreet = true;
    iHasTargetRoads = true;
    const uint32_t f = SearchLineFlags(*iMap, lines[k]);
    SurveyEndpointLines(&lines[k], &f, 1, 0, iZoneFlags);
    std::vector<int32_t> nodes = aTarget.iNodes;
    nodes.push_back(aTarget.iFirst);
    nodes.push_back(aTarget.iSecond);
    const int32_t index = iMode.iForward ? iLeg + 1 : iLeg;
    const bool atVia = index > 0 && index + 1 < static_cast<int32_t>(iPoints.size());
    if (!IsFerryClass(iTargetLine)) {
        // Where along the street the route meets it is unknown: a share of
        // the street's extent, by how far the estimate is relaxed.
        TPoint low(INT32_MAX, INT32_MAX), high(INT32_MIN, INT32_MIN);
        for (int32_t n : nodes) {
            if (!iMap->ReadNode(n, &rec)) return 0;
            low = TPoint(std::min(low.x, rec.iX), std::min(low.y, rec.iY));
            high = TPoint(std::max(high.x, rec.iX), std::max(high.y, rec.iY));
        }
        const int64_t diagonal = int64_t(MapDistance(low, high)) * (iMode.iShortest ? 1 : 2);
        iViaCorrection = static_cast<int32_t>(diagonal * (iHeuristic.iPercent - 91) / 9);
    } else {
        // A ferry crossing: the whole ferry road, both ways from the line,
        // ends the leg; the search must be allowed to reach its far end.
        iTargetStreetFerry = true;
        std::vector<int32_t> ends;
        int64_t walked = iTargetLine.iLength;
        for (int32_t way = 0; way < 2; ++way) {
            int32_t behind = way ? aTarget.iFirst : aTarget.iSecond;
            int32_t node = way ? aTarget.iSecond : aTarget.iFirst;
            for (int32_t step = 0; step < KFerryWalkLines; ++step) {
                const int32_t n = ReadLines(node, rec, lines);
                if (n < 0) return 0;
                int32_t next = -1;
                for (int32_t j = 0; j < n && next < 0; ++j)
                    if (lines[j].iTo != behind && RoadClass(lines[j]) == RoadClass(iTargetLine) &&
                        lines[j].iNameId == iTargetLine.iNameId)
                        next = j;
                if (next < 0) break;
                walked += lines[next].iLength;
                behind = node;
                node = lines[next].iTo;
                nodes.push_back(node);
            }
            ends.push_back(node);
        }
        uint32_t farthest = 0;
        TNodeRec a, b;
        if (!iMap->ReadNode(ends[0], &a) || !iMap->ReadNode(ends[1], &b)) return 0;
        for (const TNodeRec* e : {&a, &b})
            farthest = std::max<uint32_t>(farthest, MapDistance(TPoint(e->iX, e->iY), aTarget.iPoint));
        iSlack = std::max<uint32_t>(iSlack, farthest + 50000);
        if (atVia) {
            // Reaching either end stands for the crossing: its length less
            // the straight way between its ends is left to charge.
            const int64_t saved = MapDistance(TPoint(a.iX, a.iY), TPoint(b.iX, b.iY));
            int64_t metres = std::max<int64_t>(0, walked - saved);
            if (!iMode.iShortest) {
                const int64_t kmh = std::max<int32_t>(1, iTargetLine.iSpeed[0]);
                metres = metres * 360 / kmh;
            }
            iViaCorrection = static_cast<int32_t>(std::min<int64_t>(metres, INT32_MAX));
        }
    }
    for (int32_t n : nodes)
        if (n >= 0 && !iTargetRoads.Set(static_cast<uint32_t>(n))) return 0;
    for (int32_t n : {aTarget.iFirst, aTarget.iSecond}) aStarts.emplace_back(n, 0u);
    return 1;
}

bool CRouteFinder::IsZoneLine(int32_t aZone, const TLineRec& aLine, uint32_t aFlags, bool aFillForward) const {
    const bool usable = IsLineUsableIn(aLine, aFlags, aFillForward);
    switch (aZone) {
        case EZoneRestricted:
            // A slow vehicle's target on a motorway: the minor roads that
            // meet it do not lead away from it.
            return !usable ||
                   (iZoneFlags[EZoneSlowMotorway] && RoadForm(aLine) <= 2 && RoadClass(aLine) > 4);
        case EZoneAccessOnly:
            return !usable || (aFlags & KSearchLineAccessOnly);
        default:
            return !usable || (aFlags & KSearchLineUnpaved);
    }
}

void CRouteFinder::FillZones(const std::vector<std::pair<int32_t, uint32_t>>& aStarts) {
    for (int32_t zone = EZoneRestricted; zone <= EZoneUnpaved; ++zone) {
        const bool wanted = zone == EZoneRestricted ? (iZoneFlags[EZoneRestricted] || iZoneFlags[EZoneSlowMotorway])
                                                    : iZoneFlags[zone] != 0;
        if (wanted) FillZone(zone, aStarts);
    }
}

// A search by driven metres from the target outward, against the search
// direction (the way the vehicle leaves the target in a forward search is
// the way it arrives there in a backward one). The zone holds the nodes all
// of whose lines are of its kind; the first node with another line bounds
// how far the fill reaches (a restricted zone is filled whole).
bool CRouteFinder::IsTurnAllowed(const int32_t* aWords, int32_t aCount, int32_t aIndex) const {
    return !iSwitches.iTurnRestrictions || !IsFinallyProhibited(aWords, aCount, aIndex);
}

int32_t CRouteFinder::ArrivalWords(int32_t aFrom, int32_t aNode, bool aFillForward, int32_t* aWords) {
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    if (aFrom < 0 || !iMap->ReadNode(aFrom, &rec)) return 0;
    // The codes as a search running the fill's way reads them.
    const uint32_t mode = aFillForward ? ELineReadSecondTurnCodes : ELineReadTurnCodes;
    const int32_t count = iMap->ReadNodeLines(rec, mode, lines, KMaxNodeLines);
    for (int32_t k = 0; k < count; ++k) {
        if (lines[k].iTo != aNode) continue;
        return LineRestrictionWords(lines[k], aWords, TRestrictionOutcome::KMaxWords);
    }
    return 0;
}

void CRouteFinder::FillZone(int32_t aZone, const std::vector<std::pair<int32_t, uint32_t>>& aStarts) {
    const bool fillForward = !iMode.iForward;
    const bool motorway = aZone == EZoneRestricted && iZoneFlags[EZoneSlowMotorway] && !iZoneFlags[EZoneRestricted];
    const uint32_t reach = aZone == EZoneRestricted ? KRestrictedReach : KOtherReach;
    uint32_t limit = 0xFFFFFFFFu;
    // Metres, node, and the node it was reached from (-1 at the target).
    using TItem = std::tuple<uint32_t, int32_t, int32_t>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<TItem>> open;
    for (const auto& [node, cost] : aStarts) open.emplace(cost, node, -1);
    CFastFlags& set = iZone[aZone];
    std::unordered_set<int32_t> seen;
    auto visited = [&seen](int32_t aNode) { return seen.count(aNode) != 0; };
    while (!open.empty()) {
        const auto [cost, node, from] = open.top();
        open.pop();
        if (!seen.insert(node).second) continue;
        const bool start = std::any_of(aStarts.begin(), aStarts.end(), [at = node](const auto& aS) { return aS.first == at; });
        // A turn the map forbids after the line the fill came by is no way
        // out of the zone, and is not followed.
        int32_t words[TRestrictionOutcome::KMaxWords];
        const int32_t wordCount = ArrivalWords(from, node, fillForward, words);
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadLines(node, rec, lines);
        if (count < 0) return;  // a failing fill leaves the zone as far as it got
        iStats.iLinesRead += count;
        uint32_t flags[KMaxNodeLines];
        bool inside = true;
        for (int32_t k = 0; k < count; ++k) {
            flags[k] = SearchLineFlags(*iMap, lines[k]);
            if (RoadClass(lines[k]) <= KMaxClassFollowed && !IsZoneLine(aZone, lines[k], flags[k], fillForward) &&
                IsTurnAllowed(words, wordCount, k))
                inside = false;
        }
        // The target's own nodes always belong to its zone, so that the
        // search may take the last line to the target.
        if (start || inside) set.Set(static_cast<uint32_t>(node));
        if (!inside) {
            limit = std::min(limit, std::max(2 * cost, reach));
            continue;
        }
        const bool fromRestricted = iZone[EZoneRestricted].IsSet(static_cast<uint32_t>(node)) != 0;
        for (int32_t k = 0; k < count; ++k) {
            const TLineRec& line = lines[k];
            const uint32_t f = flags[k];
            if (RoadClass(line) > KMaxClassFollowed || !IsZoneLine(aZone, line, f, fillForward)) continue;
            if (motorway && RoadClass(line) != 0) continue;
            if (!IsTurnAllowed(words, wordCount, k)) continue;
            // A one-way line against the fill is not followed (one closed both
            // ways is: it is what the zone is made of); the other fills
            // follow it only out of a restricted zone.
            const uint32_t against = fillForward ? KSearchLineNoForward : KSearchLineNoBackward;
            if ((f & 0x18) == against && (aZone == EZoneRestricted || !fromRestricted)) continue;
            const uint32_t next = cost + line.iLength;
            if (aZone != EZoneRestricted && next >= limit) continue;
            if (!visited(line.iTo)) open.emplace(next, line.iTo, node);
        }
    }
}

uint32_t CRouteFinder::ZoneBitsAt(int32_t aNode, const TLineRec* aLines, const uint32_t* aFlags, int32_t aCount,
                                  bool aSurvey) const {
    uint32_t bits = 0;
    if (aSurvey) {
        int32_t zones[4] = {1, 1, 1, 1};
        SurveyEndpointLines(aLines, aFlags, aCount, iMode.iForward ? 1 : -1, zones);
        if (!iMode.iSlowVehicle) zones[EZoneSlowMotorway] = 0;
        if (zones[EZoneRestricted] || zones[EZoneSlowMotorway]) bits |= TRouteLabel::KRestrictedZone;
        if (zones[EZoneAccessOnly] && iAccessOnlyRule) bits |= TRouteLabel::KAccessOnlyZone;
        if (zones[EZoneUnpaved] && iSettings->iAvoidUnpaved) bits |= TRouteLabel::KUnpavedZone;
        return bits;
    }
    for (int32_t z = 0; z < 3; ++z)
        if (iZonesPresent && iZone[z].IsSet(static_cast<uint32_t>(aNode))) bits |= KZoneBits[z];
    return bits;
}

void CRouteFinder::LeaveZones(const TLineRec* aLines, const uint32_t* aFlags, int32_t aCount) {
    if (iLabelZones & TRouteLabel::KUnpavedZone) {
        for (int32_t k = 0; k < aCount; ++k)
            if (IsLineUsable(aLines[k], aFlags[k]) && !(aFlags[k] & KSearchLineUnpaved))
                iLabelZones &= ~TRouteLabel::KUnpavedZone;
    }
    if (!(iLabelZones & (TRouteLabel::KRestrictedZone | TRouteLabel::KAccessOnlyZone))) return;
    const bool walking = iSettings->iRouteType == 3 || iSettings->iRouteType == 4;
    for (int32_t k = 0; k < aCount; ++k) {
        if (!IsLineUsable(aLines[k], aFlags[k])) continue;
        if (!walking && IsFinallyProhibited(iPending, iPendingCount, k)) continue;
        iLabelZones &= ~TRouteLabel::KRestrictedZone;
        if (!(aFlags[k] & KSearchLineAccessOnly)) iLabelZones &= ~TRouteLabel::KAccessOnlyZone;
    }
}

int32_t CRouteFinder::AdmitLine(const TLineRec& aLine, uint32_t aFlags) const {
    const auto inZone = [this, &aLine](int32_t aZone) {
        return iZonesPresent && (iZone[aZone].IsSet(static_cast<uint32_t>(aLine.iTo)) ||
                                 (aZone == EZoneRestricted && iZone[aZone].IsSet(static_cast<uint32_t>(aLine.iFrom))));
    };
    int32_t admit = 1;
    if (!IsLineUsable(aLine, aFlags)) {
        // Inside a zone, or into the target's, over lines closed both ways or
        // barred for the route type; never the wrong way along a one-way
        // line, not even to leave a zone the start lies in.
        const uint32_t closedAhead = iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward;
        if ((aFlags & closedAhead) && (aFlags & 0x18) != 0x18 && iSettings->iRouteType != 3) return 0;
        if (!(iLabelZones & TRouteLabel::KRestrictedZone)) {
            if (!inZone(EZoneRestricted)) return 0;
            admit = 2;
        }
    }
    if (iAccessOnlyRule && (aFlags & KSearchLineAccessOnly) && !(iLabelZones & TRouteLabel::KAccessOnlyZone)) {
        if (!inZone(EZoneAccessOnly)) return 0;
        admit = 2;
    }
    if (iSettings->iAvoidUnpaved && (aFlags & KSearchLineUnpaved) && !(iLabelZones & TRouteLabel::KUnpavedZone)) {
        if (!inZone(EZoneUnpaved)) return 0;
        admit = 2;
    }
    return admit;
}

int32_t CRouteFinder::HasRoundaboutNear(const TLineRec& aLine) {
    constexpr int32_t KRoundabout = 3;
    if (RoadForm(aLine) == KRoundabout) return 1;
    TNodeRec rec;
    TLineRec lines[KMaxNodeLines];
    const int32_t count = ReadLines(aLine.iTo, rec, lines);
    for (int32_t k = 0; k < count; ++k)
        if (RoadForm(lines[k]) == KRoundabout) return 1;
    return 0;
}

bool CRouteFinder::IsGoal(TLineRec& aLine, int32_t aNode, int32_t* aAdjust) {
    *aAdjust = 0;
    const bool walking = iSettings->iRouteType == 3 || iSettings->iRouteType == 4;
    // Reaching the point along the target line: the part beyond it is given
    // back; arriving against the heading the point asks for costs the way
    // on to the node, a turn and the way back, and next to a roundabout the
    // search is left to find the way round it.
    const auto side = [&](int32_t aPart, bool aAgainst) {
        const int32_t part = static_cast<int32_t>(PartCost(aLine, aPart, iPopped.iTime));
        if (!aAgainst || walking) {
            *aAdjust = part;
            return true;
        }
        // The city-via pass looks for the city's own way in.
        if (iSubSearch || HasRoundaboutNear(aLine)) return false;
        *aAdjust = -part - iTurnParams.iSecondUnit * iSettings->iPenalty[3];
        return true;
    };
    if (!iMode.iForward && iAlternatives.size() >= 2) {
        // One of the roads a bare start was tied to, met along its own line.
        for (size_t i = 0; i < iAlternatives.size(); ++i) {
            const TSearchPoint& alternative = iAlternatives[i];
            int32_t part;
            if (aLine.iTo == alternative.iFirst && aNode == alternative.iSecond)
                part = alternative.iPart[0];
            else if (aLine.iTo == alternative.iSecond && aNode == alternative.iFirst)
                part = alternative.iPart[1];
            else
                continue;
            *aAdjust = static_cast<int32_t>(PartCost(aLine, part, iPopped.iTime));
            iMatchedAlternative = static_cast<int32_t>(i);
            return true;
        }
        return false;
    }
    if (aLine.iTo == iTargetA) {
        if (iTargetB < 0) return true;
        return aNode == iTargetB && side(iTargetPart[0], iTargetDirection < 0);
    }
    if (iTargetB >= 0 && aLine.iTo == iTargetB && aNode == iTargetA) return side(iTargetPart[1], iTargetDirection > 0);
    if (iTargetA >= 0 || !IsTargetRoadNode(aLine.iTo)) return false;
    // The old route is met where the path drives onto it along one of its
    // lines: the turn onto it is costed, and the splice finds two of its
    // entries at the path's end.
    if (iTargetIsNodeList) return IsRejoinStep(aNode, aLine.iTo);
    if (!iTargetIsStreet) return true;
    // A whole street is reached along its own lines (any line of a ferry
    // crossing's class), and the line that led onto it is given back.
    // Names are kept with a line as read at its higher node.
    const TSearchPoint& street = TargetPoint();
    if (iTargetStreetFerry ? RoadClass(aLine) != RoadClass(iTargetLine)
                           : LineNameBetween(*iMap, aNode, aLine.iTo) !=
                                 LineNameBetween(*iMap, street.iFirst, street.iSecond))
        return false;
    // Met over a piece that only connects roads (between carriageways): the
    // way on along the street needs a turn back.
    *aAdjust = static_cast<int32_t>(iCalc->LineCost(aLine, iPopped.iTime));
    const int32_t connector = iMap->IsConnectorLine(aLine);
    if (connector < 0) return false;
    if (connector > 0) *aAdjust -= iTurnParams.iSecondUnit * iSettings->iPenalty[3];
    return true;
}

int32_t CRouteFinder::OnGoalNear(const TRouteLabel& aLabel, const TLineRec& aLine, uint32_t aLineFlags) {
    TRouteLabel label = aLabel;
    // Back along the path while the node behind lies within the radius, or
    // the way from it is a roundabout (which belongs to the place it
    // serves), undoing each line's cost and travel time.
    TLineRec arrival = aLine;
    uint32_t arrivalFlags = aLineFlags;
    bool known = true;
    bool moved = false;
    for (;;) {
        const uint32_t entry = label.TreeEntry();
        if (entry == KNoTreeEntry) break;
        const TRouteNode& behind = iTree->At(entry);
        if (behind.iNode == KNoTreeEntry) break;
        const int32_t m = static_cast<int32_t>(behind.iNode);
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = ReadLines(m, rec, lines);
        int32_t k = 0;
        while (k < count && lines[k].iTo != static_cast<int32_t>(label.NodeId())) ++k;
        if (count < 0 || k == count) {
            known = !moved;
            break;
        }
        const bool inside = static_cast<uint32_t>(MapDistance(TPoint(rec.iX, rec.iY), iTargetPoint)) <= iNearGoalRadius;
        if (!inside && RoadForm(lines[k]) < 3) {
            arrival = lines[k];
            arrivalFlags = SearchLineFlags(*iMap, arrival);
            break;
        }
        const uint32_t cost = iCalc->LineCost(lines[k], label.iTime);
        label.iCost = label.iCost > cost ? label.iCost - cost : 0;
        if (iMode.iTimeDependent) {
            const int32_t speed =
                std::max<int32_t>(1, iMap->GetLineSpeed(lines[k], nullptr, 0, iCalc->TimeOfDay(label.iTime)));
            label.iTime -= static_cast<int32_t>(lines[k].iLength) * 360 / speed;
        }
        label.SetNode(static_cast<uint32_t>(m), 0);
        label.iLinesRef = rec.iLineOffset;
        label.iDistance = static_cast<uint32_t>(MapDistance(TPoint(rec.iX, rec.iY), iTargetPoint));
        label.SetTreeLink(behind.Parent(), KNoLineIndex);
        moved = true;
        known = false;
    }
    // Words pending on the line in hand belong to the node it reaches: a
    // label moved back leaves them behind (and they stay for the label in
    // hand, which is pushed as well).
    return KeepGoalLabel(label, known ? &arrival : nullptr, arrivalFlags, moved ? nullptr : iAttach,
                         moved ? 0 : iAttachCount);
}

bool CRouteFinder::WalkLabel(TRouteLabel& aLabel, TLineRec& aLine, int32_t aTo) {
    const uint32_t from = aLabel.NodeId();
    const int32_t entry = iTree->Add(TRouteNode{from, aLabel.TreeEntry()});
    if (entry < 0) return false;
    iTree->AddChildren(aLabel.TreeEntry(), 1);
    TNodeRec to;
    if (!iMap->ReadNode(aTo, &to)) return false;
    aLabel.iCost += iCalc->LineCost(aLine, aLabel.iTime);
    if (iMode.iTimeDependent) aLabel.iTime += iMap->GetLineTravelTime(iCalc->TimeOfDay(aLabel.iTime), nullptr, aLine);
    aLabel.SetNode(static_cast<uint32_t>(aTo), 0);
    aLabel.iLinesRef = to.iLineOffset;
    aLabel.iDistance = static_cast<uint32_t>(MapDistance(TPoint(to.iX, to.iY), iTargetPoint));
    aLabel.SetTreeLink(static_cast<uint32_t>(entry), KNoLineIndex);
    return true;
}

int32_t CRouteFinder::OnGoalNear(TRouteLabel& aLabel, TLineRec& aLine, int32_t aNode, uint32_t aEntry,
                                 int32_t aAdjust, const int32_t* aWords, int32_t aWordCount) {
    constexpr int32_t KMaxFerryWalk = 64;
    const int32_t type = iSettings->iRouteType;
    const int32_t reached = aLine.iTo;
    // What lies beyond the via on the line: the part on the label's side of
    // a point on a line, else what the goal test gives back.
    const bool onLine = iTargetA >= 0 && iTargetB >= 0;
    int32_t a = std::max(aAdjust, 0);
    if (onLine) a = static_cast<int32_t>(PartCost(aLine, reached == iTargetA ? iTargetPart[0] : iTargetPart[1],
                                                  iPopped.iTime));
    const uint32_t flags = SearchLineFlags(*iMap, aLine);
    int64_t candidate;
    TRouteLabel label = aLabel;
    if ((flags & 0x18) == 0x18 && iMode.iOneWayDoubling) {
        // A via inside a precinct: the route goes in and comes back out the
        // way it came, to the node where the precinct was entered.
        std::vector<int32_t> path = {reached, aNode};
        bool out = false;
        for (uint32_t e = iTree->At(aEntry).Parent(); type != 3 && e != KNoTreeEntry && !out;) {
            const TRouteNode& entry = iTree->At(e);
            if (entry.iNode == KNoTreeEntry) break;
            TLineRec line;
            if (LineBetween(path.back(), static_cast<int32_t>(entry.iNode), line) != 0) break;
            out = (SearchLineFlags(*iMap, line) & 0x18) != 0x18;
            if (!out) path.push_back(static_cast<int32_t>(entry.iNode));
            e = entry.Parent();
        }
        // A sharp turn off a footway onto another kind of road on the way
        // in: the label stays where it is.
        for (size_t i = 1; out && i + 1 < path.size(); ++i) {
            TNodeRec rec;
            TLineRec lines[KMaxNodeLines];
            const int32_t count = ReadLines(path[i], rec, lines);
            if (count < 0) return 0;
            uint32_t f[KMaxNodeLines];
            for (int32_t k = 0; k < count; ++k) f[k] = SearchLineFlags(*iMap, lines[k]);
            TJunctionInfo junction;
            DescribeJunction(junction, lines, f, count, path[i + 1]);
            for (int32_t k = 0; k < count; ++k)
                if (lines[k].iTo == path[i - 1] && IsSharpTurnOffMinor(junction, k, true)) out = false;
        }
        // Walked out, the label waits at the level of the last line it took;
        // words pending on the line into the via stay behind with it.
        TLineRec last = aLine;
        for (size_t i = 0; out && i + 1 < path.size(); ++i) {
            if (LineBetween(path[i], path[i + 1], last) != 0 || !WalkLabel(label, last, path[i + 1])) return 0;
        }
        candidate = int64_t(iViaCorrection) + label.iCost - 2 * int64_t(a);
        const bool walked = label.NodeId() != aLabel.NodeId();
        if (!KeepGoalLabel(label, &last, SearchLineFlags(*iMap, last), walked ? nullptr : aWords,
                           walked ? 0 : aWordCount))
            return 0;
    } else if (RoadClass(aLine) < 9) {
        // A turn barred after the line into the via still holds on the next leg.
        if (!KeepGoalLabel(label, &aLine, flags, aWords, aWordCount)) return 0;
        // Turning at the line's far end: a second label back at the line's
        // other end, for a next leg that goes back the way it came.
        const bool back = !(flags & (iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward));
        const bool avoided = iAvoid && iSettings->iAvoidListOn && iAvoid->IsAvoided(reached, aNode, 0);
        if (onLine && back && !avoided) {
            TRouteLabel turned = aLabel;
            const int32_t entry = iTree->Add(TRouteNode{static_cast<uint32_t>(reached), aEntry});
            TNodeRec rec;
            if (entry < 0 || !iMap->ReadNode(aNode, &rec)) return 0;
            iTree->AddChildren(aEntry, 1);
            const uint32_t line = iCalc->LineCost(aLine, aLabel.iTime);
            const int32_t uTurn = iSettings->iPenalty[3];
            int64_t cost = int64_t(aLabel.iCost) - 2 * int64_t(a) + line;
            if (type != 3 && type != 4)
                cost += iMode.iShortest ? 500 : 2 * int64_t(a) + int64_t(uTurn) * iTurnParams.iSecondUnit / 2;
            turned.iCost = static_cast<uint32_t>(std::max<int64_t>(0, cost));
            turned.iTime = iMode.iTimeDependent
                               ? aLabel.iTime + uTurn * iTurnParams.iSecondUnit / 2 +
                                     iMap->GetLineTravelTime(iCalc->TimeOfDay(aLabel.iTime), nullptr, aLine)
                               : 0;
            turned.iKey = turned.iCost;
            turned.iDistance = 0;
            turned.SetNode(static_cast<uint32_t>(aNode), 0);
            turned.iLinesRef = rec.iLineOffset;
            turned.SetTreeLink(static_cast<uint32_t>(entry), KNoLineIndex);
            if (!KeepGoalLabel(turned, &aLine, flags)) return 0;
        }
        candidate = int64_t(iViaCorrection) + aLabel.iCost - aAdjust;
    } else {
        // A via on a ferry: on along the crossing to its landing.
        int32_t previous = aNode;
        const uint32_t name = LineNameBetween(*iMap, aNode, reached);
        for (int32_t walked = 0; walked < KMaxFerryWalk; ++walked) {
            TNodeRec rec;
            TLineRec lines[KMaxNodeLines];
            const int32_t at = static_cast<int32_t>(label.NodeId());
            const int32_t count = ReadLines(at, rec, lines);
            if (count < 0) return 0;
            int32_t next = -1, found = 0;
            bool landing = false;
            for (int32_t k = 0; k < count; ++k) {
                if (lines[k].iTo == previous) continue;
                const uint32_t f = SearchLineFlags(*iMap, lines[k]);
                if (RoadClass(lines[k]) != RoadClass(aLine)) {
                    if ((f & 0x18) != 0x18 && !onLine) landing = true;
                    continue;
                }
                if (!IsLineUsable(lines[k], f) || (count > 2 && LineNameBetween(*iMap, at, lines[k].iTo) != name))
                    continue;
                next = k;
                ++found;
            }
            if (found != 1 || landing) break;
            previous = at;
            if (!WalkLabel(label, lines[next], lines[next].iTo)) return 0;
        }
        // Off a ferry any level may follow.
        if (!KeepGoalLabel(label, &aLine, flags, label.NodeId() == aLabel.NodeId() ? aWords : nullptr,
                           label.NodeId() == aLabel.NodeId() ? aWordCount : 0))
            return 0;
        const bool otherNode = iTargetA >= 0 && iTargetA != static_cast<int32_t>(label.NodeId());
        candidate = (otherNode ? 0 : int64_t(iViaCorrection)) + label.iCost - a;
    }
    if (candidate < int64_t(iBestGoalCost)) {
        iBestGoal = label;
        iBestGoalCost = static_cast<uint32_t>(std::max<int64_t>(0, candidate));
    }
    return 1;
}

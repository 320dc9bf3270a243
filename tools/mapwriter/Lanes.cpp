#include "tools/mapwriter/Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace mapwriter {

namespace {

struct TArrowValue {
    const char* iName;
    uint32_t iBits;
};
// Unmarked lanes and the merges go on straight as far as the junction.
constexpr TArrowValue KArrowValues[] = {
    {"through", 1},       {"none", 1},          {"", 1},          {"merge_to_left", 1}, {"merge_to_right", 1},
    {"slight_right", 2},  {"right", 4},         {"sharp_right", 8}, {"slight_left", 32}, {"left", 64},
    {"sharp_left", 128},  {"reverse", 256},
};

// The turn angle (degrees, right positive) each arrow stands for.
struct TArrowAngle {
    uint32_t iBit;
    int32_t iAngle;
};
constexpr TArrowAngle KArrowAngles[] = {{1, 0},    {2, 45},    {4, 90},     {8, 135},   {16, 180},
                                        {32, -45}, {64, -90},  {128, -135}, {256, -180}};
// How far a road may turn from an arrow and still be where it points.
constexpr int32_t KArrowReach = 60;
// For an arrow that no road fits that well, the nearest road within this.
constexpr int32_t KArrowFallbackReach = 100;

std::string Trimmed(const std::string& aText) {
    const size_t first = aText.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return aText.substr(first, aText.find_last_not_of(" \t") + 1 - first);
}

// A lane count: a whole number 1 to KMaxWayLanes; -1 for anything else.
int32_t LaneCount(const char* aValue) {
    if (!aValue) return 0;
    const std::string text = Trimmed(aValue);
    if (text.empty() || text.size() > 3) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    const int32_t n = std::atoi(text.c_str());
    return n >= 1 && n <= KMaxWayLanes ? n : -1;
}

// The lanes of a turn:lanes value, "|" between the lanes: false when a
// value is unknown or there are too many lanes.
bool TurnLanes(const char* aValue, std::vector<uint32_t>& aOut) {
    aOut.clear();
    const std::string text(aValue);
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        uint32_t arrows = 0;
        if (!LaneArrowsOfValue(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start), arrows))
            return false;
        aOut.push_back(arrows);
        if (int32_t(aOut.size()) > KMaxWayLanes) return false;
        if (bar == std::string::npos) return true;
        start = bar + 1;
    }
}

// One direction's lanes from its turn value and its count (either may be
// missing): 1, 0 none, -1 unusable.
int32_t DirectionLanes(const char* aTurn, const char* aCount, std::vector<uint32_t>& aOut) {
    aOut.clear();
    const int32_t count = LaneCount(aCount);
    if (count < 0) return -1;
    if (aTurn) {
        if (!TurnLanes(aTurn, aOut)) return -1;
        if (count > 0 && count != int32_t(aOut.size())) return -1;
        return 1;
    }
    // Only a count: lanes without markings.
    aOut.assign(size_t(count), 0);
    return count > 0 ? 1 : 0;
}

int32_t NormalisedAngle(double aDegrees) {
    int32_t a = int32_t(std::lround(aDegrees)) % 360;
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

int32_t AngleApart(int32_t aA, int32_t aB) { return std::abs(NormalisedAngle(double(aA) - aB)); }

// Heading from aA to aB in degrees clockwise from north.
double Bearing(const std::pair<int32_t, int32_t>& aA, const std::pair<int32_t, int32_t>& aB) {
    const double lat = (double(aA.second) + aB.second) / 2.0 / 100000.0 * M_PI / 180.0;
    const double dx = double(aB.first - aA.first) * std::cos(lat), dy = double(aB.second - aA.second);
    return std::atan2(dx, dy) * 180.0 / M_PI;
}

struct TExit {
    int32_t iIndex;  // in the junction node's line list
    int32_t iTurn;   // degrees, right positive
};

// The connections of one direction's lanes at junction node aNode, reached
// from aFrom along a line whose last heading is aHeading: each arrow of a
// lane leads onto the roads that leave the junction in its direction.
void Connect(const std::vector<uint32_t>& aLanes, int32_t aNode, int32_t aFrom, double aHeading, uint32_t aEnd,
             const std::vector<TLineDesc>& aList,
             const std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>& aBeside,
             const std::pair<int32_t, int32_t>& aNodePoint, std::vector<TJunctionLaneEntryDesc>& aEntries,
             TLaneStats& aStats) {
    std::vector<TExit> exits;
    for (size_t k = 0; k < aList.size(); ++k) {
        const TLineDesc& line = aList[k];
        if (line.iTo == aFrom) continue;
        // One-way towards the junction, or closed: no way out.
        if ((line.iFlags & 0x18) == 0x10 || (line.iFlags & 0x18) == 0x18) continue;
        if ((line.iClass & 0xF) > 8) continue;
        const auto it = aBeside.find({aNode, line.iTo});
        if (it == aBeside.end()) continue;
        exits.push_back({int32_t(k), NormalisedAngle(Bearing(aNodePoint, it->second) - aHeading)});
    }
    uint32_t present = 0;
    for (uint32_t arrows : aLanes) present |= arrows;
    // Each road goes to the arrow nearest its turn; then an arrow no road
    // went to takes the road nearest it.
    std::map<uint32_t, std::vector<int32_t>> roadsOf;
    for (const TExit& exit : exits) {
        uint32_t best = 0;
        int32_t bestApart = 181;
        for (const TArrowAngle& arrow : KArrowAngles) {
            if (!(present & arrow.iBit)) continue;
            const int32_t apart = AngleApart(exit.iTurn, arrow.iAngle);
            if (apart < bestApart) bestApart = apart, best = arrow.iBit;
        }
        if (best && bestApart <= KArrowReach) roadsOf[best].push_back(exit.iIndex);
    }
    std::vector<bool> taken(aList.size(), false);
    for (const auto& [bit, roads] : roadsOf)
        for (int32_t index : roads) taken[size_t(index)] = true;
    for (const TArrowAngle& arrow : KArrowAngles) {
        if (!(present & arrow.iBit) || roadsOf.count(arrow.iBit)) continue;
        // A road no other arrow leads onto first.
        const TExit* nearest = nullptr;
        for (const TExit& exit : exits) {
            if (!nearest) {
                nearest = &exit;
                continue;
            }
            const bool free = !taken[size_t(exit.iIndex)], nearestFree = !taken[size_t(nearest->iIndex)];
            const int32_t apart = AngleApart(exit.iTurn, arrow.iAngle), best = AngleApart(nearest->iTurn, arrow.iAngle);
            if ((free && !nearestFree) || (free == nearestFree && apart < best)) nearest = &exit;
        }
        if (nearest && AngleApart(nearest->iTurn, arrow.iAngle) <= KArrowFallbackReach) {
            roadsOf[arrow.iBit].push_back(nearest->iIndex);
            taken[size_t(nearest->iIndex)] = true;
        }
    }
    for (size_t l = 0; l < aLanes.size(); ++l) {
        TJunctionLaneEntryDesc& entry = aEntries[l];
        for (const TArrowAngle& arrow : KArrowAngles) {
            if (!(aLanes[l] & arrow.iBit)) continue;
            const auto it = roadsOf.find(arrow.iBit);
            if (it == roadsOf.end()) continue;
            for (int32_t index : it->second) {
                if (entry.iItems.size() >= size_t(KMaxLaneConnectionsWritten)) break;
                TJunctionLaneItemDesc item;
                item.iValue = arrow.iBit;
                item.iBit = aEnd != 0;
                item.iLanes = {uint32_t(index)};
                entry.iItems.push_back(item);
                ++aStats.iConnections;
            }
        }
    }
}

} // namespace

bool LaneArrowsOfValue(const std::string& aValue, uint32_t& aOut) {
    aOut = 0;
    const std::string text(aValue);
    size_t start = 0;
    while (true) {
        const size_t semi = text.find(';', start);
        const std::string part = Trimmed(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        bool known = false;
        for (const TArrowValue& value : KArrowValues)
            if (part == value.iName) {
                aOut |= value.iBits;
                known = true;
            }
        if (!known) return false;
        if (semi == std::string::npos) return true;
        start = semi + 1;
    }
}

int32_t LanesFromTags(const std::function<const char*(const char* aKey)>& aTags, TWayDesc& aWay) {
    aWay.iLanes[0].clear();
    aWay.iLanes[1].clear();
    if (aWay.iOneWay == EOneWay::EClosed) return 0;
    std::vector<uint32_t> lanes[2];
    int32_t found[2] = {0, 0};
    if (aWay.iOneWay != EOneWay::EBoth) {
        // A one-way way's plain tags run in its direction of travel.
        const int32_t d = aWay.iOneWay == EOneWay::EForward ? 0 : 1;
        const char* turn = aTags("turn:lanes");
        if (!turn) turn = aTags(d == 0 ? "turn:lanes:forward" : "turn:lanes:backward");
        const char* count = aTags("lanes");
        if (!count) count = aTags(d == 0 ? "lanes:forward" : "lanes:backward");
        found[d] = DirectionLanes(turn, count, lanes[d]);
    } else {
        const char* forward = aTags("lanes:forward");
        const char* backward = aTags("lanes:backward");
        found[0] = DirectionLanes(aTags("turn:lanes:forward"), forward, lanes[0]);
        found[1] = DirectionLanes(aTags("turn:lanes:backward"), backward, lanes[1]);
        // A total without the split: half of an even number each way.
        const int32_t total = LaneCount(aTags("lanes"));
        if (total < 0 && aTags("lanes")) return -1;
        if (total > 0 && !forward && !backward && total % 2 == 0) {
            for (int32_t d = 0; d < 2; ++d)
                if (found[d] == 0) {
                    lanes[d].assign(size_t(total / 2), 0);
                    found[d] = 1;
                }
        }
    }
    if (found[0] < 0 || found[1] < 0) return -1;
    if (lanes[0].size() + lanes[1].size() > size_t(KMaxWayLanes)) return -1;
    if (found[0] == 0 && found[1] == 0) return 0;
    aWay.iLanes[0] = lanes[0];
    aWay.iLanes[1] = lanes[1];
    return 1;
}

void AddLaneTables(const CWayStore& aWays, const std::vector<TLaneLine>& aLines,
                   CLineLists& aLists, TLaneStats& aStats) {
    // The point beside each node on each of its lines: where a road leaves it.
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> beside;
    for (const TLaneLine& line : aLines) {
        beside[{line.iNode[0], line.iNode[1]}] = line.iNext[0];
        beside[{line.iNode[1], line.iNode[0]}] = line.iNext[1];
    }
    for (const TLaneLine& line : aLines) {
        const TWayView way = aWays[size_t(line.iWay)];
        if (way.iLanes[0].empty() && way.iLanes[1].empty()) continue;
        // The record is stored at the greater node; lanes of direction 1 run
        // towards it, of direction 0 away from it.
        const int32_t g = line.iNode[1] > line.iNode[0] ? 1 : 0, s = 1 - g;
        const int32_t towards = g == 1 ? 0 : 1, away = 1 - towards;
        const std::vector<uint32_t>& lanesTowards = way.iLanes[towards];
        std::vector<uint32_t> lanesAway(way.iLanes[away].rbegin(), way.iLanes[away].rend());
        TJunctionLanesDesc table;
        table.iExtra[0] = way.iJunctionViews[0];
        table.iExtra[1] = way.iJunctionViews[1];
        std::vector<TJunctionLaneEntryDesc> entriesAway(lanesAway.size()), entriesTowards(lanesTowards.size());
        // Lanes reach the junction at the way's end in their direction.
        auto reachesWayEnd = [&](int32_t aDirection) { return aDirection == 0 ? line.iWayEnd : line.iWayStart; };
        auto arrivalHeading = [&](int32_t aEnd) { return Bearing(line.iNext[aEnd], line.iEnd[aEnd]); };
        if (reachesWayEnd(towards))
            Connect(lanesTowards, line.iNode[g], line.iNode[s], arrivalHeading(g), 0, aLists[size_t(line.iNode[g])],
                    beside, line.iEnd[g], entriesTowards, aStats);
        if (reachesWayEnd(away)) {
            // Connect in the driver's order, then stored in the table's.
            const std::vector<uint32_t>& driven = way.iLanes[away];
            std::vector<TJunctionLaneEntryDesc> entries(driven.size());
            Connect(driven, line.iNode[s], line.iNode[g], arrivalHeading(s), 1, aLists[size_t(line.iNode[s])], beside,
                    line.iEnd[s], entries, aStats);
            entriesAway.assign(entries.rbegin(), entries.rend());
        }
        // Seen towards the greater node, left to right: the lanes coming
        // from it, then those going to it; a lane line between lanes of one
        // direction (1), a solid line between the two directions (2).
        for (size_t k = 0; k < entriesAway.size(); ++k) {
            TJunctionLaneEntryDesc entry = entriesAway[k];
            entry.iFrom = 0;
            entry.iTo = k + 1 < entriesAway.size() ? 1 : 2;
            table.iEntries.push_back(entry);
        }
        for (size_t k = 0; k < entriesTowards.size(); ++k) {
            TJunctionLaneEntryDesc entry = entriesTowards[k];
            entry.iFrom = 1;
            entry.iTo = 1;
            table.iEntries.push_back(entry);
        }
        if (table.iEntries.empty()) continue;
        table.iEntries.back().iTo = -1;
        for (TLineDesc& record : aLists[size_t(line.iNode[g])]) {
            if (record.iTo != line.iNode[s]) continue;
            record.iFlags |= KLineFlagLanes;
            record.iJunctionLanes = table;
            ++aStats.iLines;
        }
    }
}

} // namespace mapwriter

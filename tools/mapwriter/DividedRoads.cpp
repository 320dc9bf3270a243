#include "tools/mapwriter/DividedRoads.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace mapwriter {

namespace {

constexpr double KMetresPerUnit = 1.11319;  // 1/100,000 degree of latitude
constexpr double KOppositeCosine = -0.866;  // more than 150 degrees apart

struct TXYf {
    double x, y;
};

// A way's points in metres on a local plane, in its direction of travel.
struct TTravel {
    size_t iWay;
    std::vector<TXYf> iPoints;
    double iBox[4];  // min x, min y, max x, max y
    int32_t iFirst, iLast;  // the builder's points where travel starts and ends
};

// Ways that follow on from each other (one ends where the next starts and
// travel goes on with less than a 60-degree turn) are one carriageway, even
// where it curves back on itself: a ring of one name is no divided road.
constexpr double KGoesOnCosine = 0.5;

bool GoesOn(const TTravel& aA, const TTravel& aB) {
    if (aA.iLast != aB.iFirst) return false;
    const TXYf& a0 = aA.iPoints[aA.iPoints.size() - 2];
    const TXYf& a1 = aA.iPoints.back();
    const TXYf& b1 = aB.iPoints[1];
    const double ux = a1.x - a0.x, uy = a1.y - a0.y, vx = b1.x - a1.x, vy = b1.y - a1.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    return lu > 0 && lv > 0 && (ux * vx + uy * vy) / (lu * lv) >= KGoesOnCosine;
}

size_t Root(std::vector<size_t>& aParent, size_t aItem) {
    while (aParent[aItem] != aItem) aItem = aParent[aItem] = aParent[aParent[aItem]];
    return aItem;
}

double SegmentDistance(const TXYf& aP, const TXYf& aA, const TXYf& aB) {
    const double lx = aB.x - aA.x, ly = aB.y - aA.y;
    const double len2 = lx * lx + ly * ly;
    double t = len2 > 0 ? ((aP.x - aA.x) * lx + (aP.y - aA.y) * ly) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(aA.x + t * lx - aP.x, aA.y + t * ly - aP.y);
}

// Two segments run opposite ways within the gap of each other.
bool OppositeNear(const TXYf& aA, const TXYf& aB, const TXYf& aC, const TXYf& aD) {
    const double ux = aB.x - aA.x, uy = aB.y - aA.y, vx = aD.x - aC.x, vy = aD.y - aC.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu <= 0 || lv <= 0 || (ux * vx + uy * vy) / (lu * lv) > KOppositeCosine) return false;
    const double d = std::min({SegmentDistance(aA, aC, aD), SegmentDistance(aB, aC, aD), SegmentDistance(aC, aA, aB),
                               SegmentDistance(aD, aA, aB)});
    return d <= KCarriagewayGap;
}

bool Partners(const TTravel& aA, const TTravel& aB) {
    if (aA.iBox[0] > aB.iBox[2] + KCarriagewayGap || aB.iBox[0] > aA.iBox[2] + KCarriagewayGap ||
        aA.iBox[1] > aB.iBox[3] + KCarriagewayGap || aB.iBox[1] > aA.iBox[3] + KCarriagewayGap)
        return false;
    for (size_t i = 0; i + 1 < aA.iPoints.size(); ++i)
        for (size_t j = 0; j + 1 < aB.iPoints.size(); ++j)
            if (OppositeNear(aA.iPoints[i], aA.iPoints[i + 1], aB.iPoints[j], aB.iPoints[j + 1])) return true;
    return false;
}

} // namespace

int32_t MarkDividedCarriageways(CWayStore& aWays, std::span<const std::pair<int32_t, int32_t>> aPoints) {
    // One-way ways that may be a carriageway, by the name they are known by.
    std::map<std::string, std::vector<TTravel>> byName;
    for (size_t w = 0; w < aWays.size(); ++w) {
        const TWayView way = aWays[w];
        const bool oneWay = way.iOneWay == EOneWay::EForward || way.iOneWay == EOneWay::EBackward;
        if (!oneWay || way.iClass < 1 || way.iClass > 8 || way.iForm != KFormSingleCarriageway) continue;
        std::string key = way.iNames.empty() ? std::string() : "n:" + way.iNames.front().iText;
        if (key.empty() && !way.iRoadNumber.empty()) key = "r:" + way.iRoadNumber;
        if (key.empty()) continue;
        TTravel travel{w, {}, {1e300, 1e300, -1e300, -1e300}, way.iPoints.front(), way.iPoints.back()};
        bool valid = true;
        for (int32_t p : way.iPoints) {
            if (p < 0 || size_t(p) >= aPoints.size()) {
                valid = false;  // the builder refuses the way when it writes the map
                break;
            }
            const double lat = aPoints[size_t(p)].second / 100000.0 * 3.14159265358979 / 180.0;
            const TXYf xy{aPoints[size_t(p)].first * KMetresPerUnit * std::cos(lat), aPoints[size_t(p)].second * KMetresPerUnit};
            travel.iPoints.push_back(xy);
            travel.iBox[0] = std::min(travel.iBox[0], xy.x), travel.iBox[1] = std::min(travel.iBox[1], xy.y);
            travel.iBox[2] = std::max(travel.iBox[2], xy.x), travel.iBox[3] = std::max(travel.iBox[3], xy.y);
        }
        if (!valid || travel.iPoints.size() < 2) continue;
        if (way.iOneWay == EOneWay::EBackward) {
            std::reverse(travel.iPoints.begin(), travel.iPoints.end());
            std::swap(travel.iFirst, travel.iLast);
        }
        byName[key].push_back(std::move(travel));
    }
    std::vector<bool> divided(aWays.size(), false);
    for (const auto& [key, ways] : byName) {
        std::vector<size_t> carriageway(ways.size());
        for (size_t a = 0; a < ways.size(); ++a) carriageway[a] = a;
        for (size_t a = 0; a < ways.size(); ++a)
            for (size_t b = 0; b < ways.size(); ++b)
                if (a != b && GoesOn(ways[a], ways[b])) carriageway[Root(carriageway, a)] = Root(carriageway, b);
        for (size_t a = 0; a < ways.size(); ++a)
            for (size_t b = a + 1; b < ways.size(); ++b)
                if ((!divided[ways[a].iWay] || !divided[ways[b].iWay]) &&
                    Root(carriageway, a) != Root(carriageway, b) && Partners(ways[a], ways[b]))
                    divided[ways[a].iWay] = divided[ways[b].iWay] = true;
    }
    int32_t changed = 0;
    for (size_t w = 0; w < aWays.size(); ++w)
        if (divided[w]) {
            aWays.SetForm(w, KFormDividedCarriageway);
            ++changed;
        }
    return changed;
}

} // namespace mapwriter

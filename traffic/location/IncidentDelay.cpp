#include "traffic/location/IncidentDelay.h"

#include <algorithm>
#include <vector>

#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/records/Lines.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/SlowRoads.h"
#include "traffic/location/TmcMapManager.h"
#include "traffic/store/TrafficMemoryPage.h"

namespace {

constexpr int32_t KMinSpeed = 100;            // 1 km/h in 1/100 km/h
constexpr int32_t KMinApproachSpeed = 5;
constexpr int32_t KNearRadius = 50;
constexpr int32_t KMotorwayRadius = 200;
constexpr int32_t KShapeCapacity = 2048;
constexpr uint32_t KLineRadiusFlag = 0x01;

int32_t Form(const TLineRec& aLine) { return aLine.iClass >> 4; }
int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }

// The lines of the path in order, each with its cache skip.
template <class F> void ForEachPathLine(const CTrafficIncident& aIncident, MTrafficMap& aMap,
                                        const CTrafficIncidentLinesCacheBase& aCache, F&& aLine) {
    for (int32_t i = 1; i < aIncident.iNodeCount; ++i) {
        TLineRec line;
        if (PathLine(aMap, &aCache, aIncident.iNodes[i - 1], aIncident.iNodes[i], i - 1, line) != 0) continue;
        aLine(line);
    }
}

struct TTrafficAvoidNode {
    int32_t iNode;
    int32_t iLength;    // metres along approach lines from the path (0 on it)
    int32_t iRadius;    // metres, -1 for a path node
    int32_t iPosition;  // metres along the path
};

}  // namespace

int32_t PathLine(MTrafficMap& aMap, const CTrafficIncidentLinesCacheBase* aCache, int32_t aFrom, int32_t aTo,
                 int32_t aSkip, TLineRec& aOut) {
    if (aCache) {
        const TLineRec* held = aCache->FindByFromNodeBackwards(aFrom, std::max(aSkip, 0));
        if (!held || held->iTo != aTo) held = aCache->FindByFromNode(aFrom);
        if (held && held->iTo == aTo) {
            aOut = *held;
            return 0;
        }
    }
    TNodeRec node;
    if (!aMap.Graph().ReadNode(aFrom, &node)) return KErrMapRead;
    const int32_t index = aMap.Routes().ReadLineTo(aOut, node, aTo, ELineReadPlain);
    if (index < 0) return index;
    aMap.Routes().ReleaseLine(aOut);
    aOut.iData = nullptr;
    aOut.iPointAttrs = nullptr;
    return 0;
}

int32_t CTrafficDelayManager::BlendSpeedOverLength(int32_t aSpeed, int32_t aDecoded, int32_t aReported,
                                                   int32_t aFreeFlow) {
    const int64_t q = int64_t(aSpeed) * (aDecoded - aReported) + int64_t(aFreeFlow) * aReported;
    if (q == 0) return KMinSpeed;
    return int32_t((int64_t(100) * aSpeed * aFreeFlow * aDecoded / q + 50) / 100);
}

void CTrafficDelayManager::NormaliseSpeed(const CTrafficIncidentLinesCacheBase& aCache, CTrafficIncident& aIncident,
                                          MTrafficMap& aMap) {
    int32_t decoded = 0, speedSum = 0;
    ForEachPathLine(aIncident, aMap, aCache, [&](TLineRec& aLine) {
        decoded += aLine.iLength;
        speedSum += aMap.LineTravelSpeed(aLine);
    });
    const int32_t lines = std::max(aIncident.iNodeCount - 1, 1);
    const int32_t b = std::max(speedSum / lines, 5);
    aIncident.iFreeFlowSpeed = uint16_t(b * 100);
    int32_t speed = aIncident.iSpeed;
    if (!aIncident.iAbsoluteSpeed) {
        speed = int32_t(aIncident.iFreeFlowSpeed) * speed / 100;
        aIncident.iAbsoluteSpeed = 1;
    }
    aIncident.iSpeed = uint16_t(std::clamp(speed, 0, 0xFFFF));
    if (aIncident.iTmcExtent == KNoTmcExtent || decoded == 0 || speed == 0) return;
    if (aIncident.iLength == 0) {
        aIncident.iLength = decoded;
        aIncident.iExtraLength = KNoExtraLength;
    }
    const int32_t reported = aIncident.iLength;
    if (aIncident.iDelay > 0) {
        const int32_t metresPerSecond = b * 1000 / 3600;
        const int32_t t = metresPerSecond > 0 ? reported / metresPerSecond : 0;
        const int64_t seconds = int64_t(t) + aIncident.iDelay / 100;
        // A stretch shorter than a second of free flow with a delay below a
        // second has no time to spread the delay over: the speed stays.
        if (seconds > 0) speed = int32_t(std::min<int64_t>(int64_t(reported) * 360 / seconds, 0xFFFF));
        aIncident.iDelay = 0;
    }
    if (decoded != reported) speed = BlendSpeedOverLength(speed, decoded, reported, b * 100);
    speed = std::clamp(speed, KMinSpeed, 0xFFFF);
    aIncident.iSpeed = uint16_t(speed);
}

int32_t CTrafficDelayManager::LineDelay(TLineRec& aLine, const CTrafficIncident& aIncident, MTrafficMap& aMap,
                                        int32_t& aLengthSum) {
    int32_t length = aLine.iLength;
    if (length > 0 && aIncident.iNodeCount > 0) {
        if (aLine.iFrom == aIncident.iNodes[0] && aIncident.iStartOffset > 0 && aIncident.iStartOffset < length)
            length -= aIncident.iStartOffset;
        if (aLine.iTo == aIncident.iNodes[aIncident.iNodeCount - 1] && aIncident.iEndOffset > 0 &&
            aIncident.iEndOffset < length)
            length -= aIncident.iEndOffset;
    }
    aLengthSum += length;
    const int32_t v = RoundedSpeed(aIncident);
    const int32_t c = aMap.LineTravelSpeed(aLine);
    if (length > 0 && c > 0 && v > 0 && v < c) return length * 360 / v - length * 360 / c;
    return 0;
}

void CTrafficDelayManager::UpdateIncident(CTrafficIncident& aIncident, MTrafficMap& aMap,
                                          const CTrafficIncidentLinesCacheBase& aCache) {
    if ((aIncident.iAbsoluteSpeed || aIncident.iSpeed != 100 || aIncident.iDelay != 0) && aIncident.iSpeed != 0 &&
        aIncident.iNodeCount >= 2)
        NormaliseSpeed(aCache, aIncident, aMap);
    int32_t lengthSum = 0, delay = 0;
    ForEachPathLine(aIncident, aMap, aCache,
                    [&](TLineRec& aLine) { delay += LineDelay(aLine, aIncident, aMap, lengthSum); });
    delay = std::max(delay, 0);
    aIncident.iAffectedLength = uint16_t(std::clamp(lengthSum / 100, 0, 0xFFFF));
    aIncident.iDelay = delay;
}

int32_t AddApproachLine(int32_t& aCount, int32_t aSpeed, TApproachLine* aBuffer, int32_t aFar, int32_t aNear) {
    TApproachLine& line = aBuffer[aCount++];
    line.iFar = aFar;
    line.iNear = aNear;
    line.iSpeed = uint8_t(std::clamp(aSpeed, KMinApproachSpeed, 255));
    return 1;
}

int32_t CollectApproachLines(CTrafficIncident& aIncident, MTrafficMap& aMap, int32_t aSpeed,
                             ITrafficMemoryPage& aPage) {
    aIncident.iApproachLines = nullptr;
    aIncident.iApproachCount = 0;
    const int32_t n = aIncident.iNodeCount;
    if (n < 1 || !aIncident.iNodes) return 1;
    MRoadGraph& graph = aMap.Graph();
    CFastFlags visited;
    if (visited.Init(graph.NodeCount(), nullptr, nullptr, 0) != 0) return 1;
    TNodeRec node;
    if (!graph.ReadNode(aIncident.iNodes[0], &node)) return 1;
    visited.Set(uint32_t(aIncident.iNodes[0]));
    // The path as one polyline, with the metres along it at each point.
    std::vector<TPoint> polyline;
    std::vector<int32_t> along;
    std::vector<TTrafficAvoidNode> work;
    std::vector<TPoint> shape(KShapeCapacity);
    int32_t position = 0;
    TNodeRec previous = node;
    for (int32_t i = 1; i < n; ++i) {
        TNodeRec next;
        if (!graph.ReadNode(aIncident.iNodes[i], &next)) return 1;
        const int32_t count = aMap.Routes().ReadShape(previous, next, shape.data(), KShapeCapacity);
        if (count < 1) return 1;
        for (int32_t k = 0; k + 1 < count; ++k) {
            polyline.push_back(shape[size_t(k)]);
            along.push_back(position);
            position += MapDistance(shape[size_t(k)], shape[size_t(k + 1)]) + 1;
        }
        if (i == n - 1) {
            polyline.push_back(shape[size_t(count - 1)]);
            along.push_back(position);
        }
        work.push_back(TTrafficAvoidNode{aIncident.iNodes[i], 0, -1, position});
        visited.Set(uint32_t(aIncident.iNodes[i]));
        previous = next;
    }
    if (polyline.empty()) polyline.push_back(TPoint(node.iX, node.iY)), along.push_back(0);
    std::vector<TApproachLine> records(KMaxApproachLines);
    int32_t recordCount = 0;
    const int32_t speedData = aMap.HasSpeedData();
    while (!work.empty()) {
        const TTrafficAvoidNode entry = work.back();
        work.pop_back();
        TNodeRec r;
        if (!graph.ReadNode(entry.iNode, &r)) return 1;
        TLineRec lines[KMaxNodeLines];
        const int32_t count = graph.ReadNodeLines(r, ELineReadPlain, lines, KMaxNodeLines);
        if (count < 0) return 1;
        int32_t radius = entry.iRadius;
        if (radius == -1) {
            radius = KNearRadius;
            for (int32_t k = 0; k < count; ++k)
                if (visited.IsSet(uint32_t(lines[k].iFrom)) && visited.IsSet(uint32_t(lines[k].iTo)) &&
                    (RoadClass(lines[k]) == 0 || Form(lines[k]) == 0))
                    radius = KMotorwayRadius;
        }
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& line = lines[k];
            const uint32_t flags = graph.GetLineFlags(line);
            if (visited.IsSet(uint32_t(line.iFrom)) && visited.IsSet(uint32_t(line.iTo))) continue;
            if (flags & KLineNoTowardsFrom) continue;
            TNodeRec far;
            if (!graph.ReadNode(line.iTo, &far)) return 1;
            int32_t segment = 0;
            const TPoint farPoint(far.iX, far.iY);
            const int32_t distance = DistanceToPolyline(polyline.data(), int32_t(polyline.size()), farPoint, &segment);
            const int32_t form = Form(line);
            if (form < 4 && distance >= radius) continue;
            const int32_t lineSpeed =
                line.iSpeed[0] != 0 && speedData ? line.iSpeed[0] : graph.GetLineSpeed(line, nullptr, 0, -1);
            int32_t s = aSpeed;
            if (form == 4 || form == 6) s = aSpeed / 2;
            else if (form == 0) s = (aSpeed + lineSpeed) >> 1;
            int32_t p = 0;
            if (segment >= 0 && size_t(segment) + 1 < polyline.size()) {
                TPoint foot;
                PointToSegment(foot, &polyline[size_t(segment)], farPoint);
                p = along[size_t(segment)] + MapDistance(polyline[size_t(segment)], foot);
            } else if (segment >= 0) {
                p = along[size_t(segment)];
            }
            if (s < lineSpeed && (form >= 4 || p < entry.iPosition) && recordCount < KMaxApproachLines)
                AddApproachLine(recordCount, s, records.data(), line.iTo, entry.iNode);
            if (distance < radius && p < entry.iPosition) {
                int32_t nextRadius = radius;
                if ((flags & KLineRadiusFlag) && nextRadius > KNearRadius) nextRadius = KNearRadius;
                const TTrafficAvoidNode further{line.iTo, entry.iLength + line.iLength, nextRadius, p};
                // Sorted by descending length: the nearest is taken from the end.
                const auto at = std::upper_bound(work.begin(), work.end(), further,
                                                 [](const TTrafficAvoidNode& a, const TTrafficAvoidNode& b) {
                                                     return a.iLength > b.iLength;
                                                 });
                work.insert(at, further);
            }
        }
        visited.Set(uint32_t(entry.iNode));
    }
    if (recordCount == 0) return 1;
    auto* out = static_cast<TApproachLine*>(aPage.AllocateArray(recordCount));
    if (!out) return 1;
    std::copy(records.begin(), records.begin() + recordCount, out);
    aIncident.iApproachLines = out;
    aIncident.iApproachCount = recordCount;
    return 1;
}

void AddSlowRoadRecords(int32_t aSpeed, const ISlowRoadFilterBase& aFilter, const TApproachLine* aApproach,
                        int32_t aApproachCount, CSlowRoadsData& aTable, const int32_t* aNodes, int32_t aCount,
                        int32_t aStartOffset, int32_t aEndOffset, int32_t aNumber) {
    if (aCount <= 0 || !aNodes) return;
    if (aSpeed >= 1 && aSpeed <= 4) aSpeed = 5;
    const int32_t m = aCount == 1 ? 1 : aCount - 1;
    for (int32_t i = 0; i < m; ++i) {
        const uint32_t to = uint32_t(aCount == 1 ? aNodes[0] : aNodes[i + 1]);
        TSlowRoadRecord record = TSlowRoadRecord::Make(uint32_t(aNodes[i]), to, 0xFFFF, 0xFFFF, aSpeed, 0, 0);
        if (!aFilter.AcceptsLine(record)) continue;
        if (i == 0) record.iStart = uint16_t(ClampToU16Distance(aStartOffset));
        if (i == m - 1) record.iEnd = uint16_t(ClampToU16Distance(aEndOffset));
        record.iKind = 1;
        record.iValue = uint16_t(aNumber);
        aTable.Add(record);
    }
    if (!aFilter.TakesExtraLines()) return;
    for (int32_t k = 0; k < aApproachCount && aApproach; ++k) {
        TSlowRoadRecord record = TSlowRoadRecord::Make(uint32_t(aApproach[k].iFar), uint32_t(aApproach[k].iNear),
                                                       0xFFFF, 0xFFFF, aApproach[k].iSpeed, 0, 0);
        if (!aFilter.AcceptsLine(record)) continue;
        record.iKind = 2;
        record.iValue = uint16_t(aNumber);
        aTable.Add(record);
    }
}

// The route demonstration: the commands that start, stop and speed up a
// demonstration or a log replay, and the track along the planned route, one
// position a second, that speeds up by 1 m/s a second towards the road's
// speed and brakes by 1 m/s a second in time for each manoeuvre.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionList.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"
#include "tracking/LocationNameLookup.h"

namespace {

constexpr int32_t KShapeCapacity = 4096;
constexpr int32_t KSampleCapacity = 4096;
constexpr int32_t KMinSampleCapacity = 1024;
constexpr int32_t KMaxInterval = 10000000;

// Demonstration speeds by road class (low nibble) and form of way (high
// nibble), m/s.
int32_t TableSpeed(int32_t aClass, int32_t aForm, bool aSlow) {
    const bool form3 = aForm == 3;
    switch (aClass) {
    case 0:
        if (form3) return 20;
        return aForm == 4 ? 22 : aForm == 5 ? 28 : 34;
    case 1:
        if (form3) return aSlow ? 10 : 15;
        return aForm == 4 ? 22 : aForm == 5 ? 28 : 34;
    case 2: return form3 ? (aSlow ? 9 : 12) : (aSlow ? 17 : 28);
    case 3: return form3 ? (aSlow ? 6 : 9) : (aSlow ? 16 : 25);
    case 4:
    case 5: return form3 ? (aSlow ? 6 : 9) : (aSlow ? 15 : 23);
    case 6: return form3 ? 6 : (aSlow ? 14 : 22);
    default: return form3 ? 6 : (aSlow ? 9 : 19);
    }
}

}  // namespace

int32_t CGpsTracker::GetDemoSpeedForLine(CRouteBase*, MRoadMatcher& aMap, TLineRec& aLine) {
    const int32_t roadClass = aLine.iClass & 0xF, form = aLine.iClass >> 4;
    if (roadClass == 9) return 9;
    if (roadClass == 10) return 39;
    const int32_t mode = iTrackerEnvironment ? iTrackerEnvironment->TravelMode() : 0;
    if ((aMap.GetLineFlags(aLine) & 0x18) == 0x18) return 2;
    if (mode == 3) return 2;
    if (mode == 4) return 7;
    int32_t speed;
    const int32_t profile = aMap.MatchLineProfileValue(aLine);
    const int32_t index = iTrackerEnvironment ? std::clamp(iTrackerEnvironment->SpeedProfileIndex(), 0, 1) : 0;
    if (profile != 0) {
        speed = (profile * 10 + 18) / 36;
    } else if (aLine.iSpeed[index] != 0) {
        const int32_t v = aLine.iSpeed[index] * 21 / 20;
        speed = (v * 10 + 18) / 36;
    } else if (roadClass > 8) {
        speed = 5;
    } else {
        speed = TableSpeed(roadClass, form, (aLine.iFlags & 0x1) != 0);
    }
    const int32_t maxKmh = iTrackerEnvironment ? iTrackerEnvironment->RouteMaxSpeedKmh() : 0;
    if (maxKmh > 0) speed = std::min(speed, (maxKmh * 5 + 9) / 18);
    return speed;
}

int32_t CGpsTracker::GetDemoSpeedForNode(CRouteBase& aRoute, MRoadMatcher& aMap, int32_t aNode) {
    TLineRec line;
    TNodeRec from;
    const int32_t next = std::min(aNode + 1, aRoute.NodeCount() - 1);
    if (!aRoute.ReadNodeRecord(from, aNode) || aMap.MatchReadLineTo(from, int32_t(aRoute.Node(next).iNodeId), line) < 0) {
        // The route's own record of the line.
        const TRouteNodeInfo& n = aRoute.Node(aNode);
        line = TLineRec();
        line.iFrom = int32_t(n.iNodeId);
        line.iTo = int32_t(aRoute.Node(next).iNodeId);
        line.iClass = n.iClass;
        line.iFlags = n.iLineFlags | 0xC0000000u;
        return GetDemoSpeedForLine(&aRoute, aMap, line);
    }
    line.iFrom = from.iId;
    return GetDemoSpeedForLine(&aRoute, aMap, line);
}

int32_t CGpsTracker::BuildDemoTrack(CDemoTrack& aTrack, CRouteBase& aRoute, MRoadMatcher& aMap,
                                    CInstructionBase* aInstructions, int32_t aMaxSpeed) {
    aTrack.Clear();
    const int32_t nodes = aRoute.NodeCount();
    if (nodes < 2 || !aMap.IsOpen()) return KErrNotFound;
    // 1. Work buffers: the sample arrays are halved while they cannot be had.
    std::vector<TPoint> shape;
    std::vector<TPoint> samples;
    std::vector<int32_t> speeds;
    int32_t capacity = KSampleCapacity;
    for (;;) {
        try {
            shape.reserve(KShapeCapacity);
            samples.reserve(size_t(capacity));
            speeds.reserve(size_t(capacity));
            break;
        } catch (const std::bad_alloc&) {
            capacity /= 2;
            if (capacity < KMinSampleCapacity) return KErrNoMemory;
        }
    }
    // 2. Where the departure lies on the first line.
    int32_t start = 0;
    const TRoutePlace& departure = aRoute.Departure();
    if (departure.iKind == TRoutePlace::EOnLine || departure.iKind == TRoutePlace::EAddressOnLine) {
        int32_t toEnd = 0;
        const int32_t along = RouteLineShapeDistance(aRoute, 0, aRoute.DeparturePointOnRoad(), toEnd, nullptr);
        TNodeRec from;
        TLineRec line;
        int32_t length = 65535;
        if (aRoute.ReadNodeRecord(from, 0) && aMap.MatchReadLineTo(from, int32_t(aRoute.Node(1).iNodeId), line) >= 0)
            length = line.iLength;
        start = std::clamp(along, 0, std::max(length - 10, 0));
    }
    // 3. The speed of each line; the instructions by their first node.
    std::vector<int32_t> v(size_t(nodes), 0);
    for (int32_t n = 0; n + 1 < nodes; ++n) v[size_t(n)] = GetDemoSpeedForNode(aRoute, aMap, n);
    v[size_t(nodes - 1)] = v[size_t(nodes - 2)];
    std::vector<int32_t> instructionAt(size_t(nodes), -1);
    if (aInstructions) {
        for (int32_t i = 1; i < aInstructions->Count(); ++i) {
            const int32_t first = aInstructions->GetInstruction(i).iNodeIndex;
            if (first > 0 && first < nodes && instructionAt[size_t(first)] < 0) instructionAt[size_t(first)] = i;
        }
    }
    const int32_t last = nodes - 1;
    const int32_t mode = iTrackerEnvironment ? iTrackerEnvironment->TravelMode() : 0;
    int32_t previousEnd = 0;
    int32_t carry = start;
    int32_t c = 0;
    int32_t s = 0;
    bool full = false;
    TPoint pointBuffer[512];
    while (s < last && !full) {
        int32_t k = s + 1;
        while (k < last && v[size_t(k)] == v[size_t(s)]) {
            const int32_t i = instructionAt[size_t(k)];
            if (i >= 0 && aInstructions->GetInstruction(i).iType != KPhraseStraight) break;
            ++k;
        }
        // 4. The group's shape.
        shape.clear();
        for (int32_t n = s; n < k; ++n) {
            TNodeRec a, b;
            if (!aRoute.ReadNodeRecord(a, n) || !aRoute.ReadNodeRecord(b, n + 1)) return KErrMapRead;
            const int32_t count = aMap.MatchLineShape(a, b, pointBuffer, 512);
            if (count < 2) return KErrMapRead;
            for (int32_t p = shape.empty() ? 0 : 1; p < count && int32_t(shape.size()) < KShapeCapacity; ++p)
                shape.push_back(pointBuffer[p]);
        }
        // Metres along the shape without rounding: whole metres a piece would
        // put each sample a few per cent farther on than its speed says
        // (half a metre a piece), and the matcher, which drives on by the
        // speed, would fall behind the fixes.
        std::vector<double> along(shape.size(), 0);
        for (size_t p = 1; p < shape.size(); ++p) along[p] = along[p - 1] + MapDistanceF(shape[p - 1], shape[p]);
        int32_t length = shape.empty() ? 0 : int32_t(along.back());
        // The route ends at the destination, before the end of the last line.
        if (k == last) length = std::max(length - int32_t(aRoute.UndrivenEnd()), 0);
        // 5. Target and end speed.
        const int32_t si = instructionAt[size_t(s)];
        int32_t T, E;
        if (si >= 0 && aInstructions->GetInstruction(si).iEndNodeIndex == k) {
            T = E = std::max(previousEnd, 1);
        } else {
            T = std::min(v[size_t(s)], aMaxSpeed);
            const int32_t ki = instructionAt[size_t(k)];
            if (k == last) {
                E = 1;
            } else if (ki >= 0) {
                const TInstruction& x = aInstructions->GetInstruction(ki);
                const uint8_t before = aRoute.Node(std::max(x.iNodeIndex - 1, 0)).iClass;
                const int32_t lastNode = std::clamp(x.iEndNodeIndex, 0, last - 1);
                const uint8_t at = aRoute.Node(lastNode).iClass;
                if (x.iType >= 20 && x.iType <= 26) E = v[size_t(std::min(x.iNodeIndex + 1, last))];
                else if ((before & 0xF) != 0) E = 6;
                else if ((at & 0xF0) == 0x40 || (at & 0xF0) == 0x50 || (at & 0xF) == 0) E = v[size_t(lastNode)];
                else E = 6;
            } else {
                E = v[size_t(k)];
            }
            E = std::min(E, T);
        }
        T = std::max(T, 1);
        // 6. Sampling, one sample every c metres.
        int32_t B = 0;
        for (int32_t x = E + 1; x <= c; ++x) B += x;
        int32_t p = carry;
        while (p <= length) {
            if (int32_t(samples.size()) >= capacity) {
                full = true;
                break;
            }
            TPoint at = shape.empty() ? TPoint() : shape.back();
            if (shape.size() >= 2) {
                // On the segment that holds the distance, by the same metres
                // the group's length is counted in.
                size_t seg = size_t(std::upper_bound(along.begin(), along.end(), double(p)) - along.begin());
                seg = std::clamp<size_t>(seg, 1, shape.size() - 1);
                const double span = along[seg] - along[seg - 1];
                const TPoint& a = shape[seg - 1];
                const TPoint& b = shape[seg];
                const double share = span > 0 ? std::clamp((p - along[seg - 1]) / span, 0.0, 1.0) : 0.0;
                // Cut toward the segment's start, as the route's own points
                // on a line are (the first sample is the departure point).
                at = TPoint(a.x + int32_t(std::trunc((double(b.x) - a.x) * share)),
                            a.y + int32_t(std::trunc((double(b.y) - a.y) * share)));
            }
            samples.push_back(at);
            speeds.push_back(c);
            const int32_t left = length - p;
            if (c + B < left || E >= c) {
                if (c < T) {
                    ++c;
                    if (E < c) B += c;
                }
            } else {
                B -= c;
                c = std::max(c - 1, 2);
                T = c;
            }
            p += std::max(c, 1);
        }
        carry = std::max(p - length, 0);
        previousEnd = E;
        s = k;
    }
    // The last position: at the destination, standing.
    if (!full && !samples.empty()) {
        TPoint end = aRoute.DestinationPointOnRoad();
        if (end == TPoint()) end = TPoint(aRoute.Node(last).iX, aRoute.Node(last).iY);
        if (MapDistance(samples.back(), end) > 0 && int32_t(samples.size()) < capacity) {
            samples.push_back(end);
            speeds.push_back(0);
        }
    }
    // 7. Headings over a window of road.
    const int32_t window = mode == 3 ? 6 : mode == 4 ? 9 : 12;
    const int32_t count = int32_t(samples.size());
    for (int32_t j = 0; j < count; ++j) {
        int32_t a = std::max(j - 1, 0), b = std::min(j + 1, count - 1);
        while (MapDistance(samples[size_t(a)], samples[size_t(b)]) < window && (a > 0 || b < count - 1)) {
            if (a > 0) --a;
            if (b < count - 1) ++b;
        }
        TDemoSample sample;
        sample.iX = samples[size_t(j)].x;
        sample.iY = samples[size_t(j)].y;
        sample.iSpeed = speeds[size_t(j)];
        sample.iHeading = MapBearing(samples[size_t(a)], samples[size_t(b)]) * 100;
        if (aTrack.Append(sample) != KErrNone) return KErrNoMemory;
    }
    return KErrNone;
}

void CGpsTracker::ResetTrackingState() {
    iTakeNextFixFresh = 1;
    iValidFix = 0;
    iNoFix.StartWithOffset(-60000);
    iOffRoadSince.StartWithOffset(-60000);
    iSinceLeftRoute.StartWithOffset(-60000);
    iLocationText.SetLength(0);
    iAcceptedCount = 3;
    iOnRoad = iOnRoute = 0;
    ClearDeadReckoning();
    iSpeed = 0;
    iCachedLocation.Reset();
    iMatchedLocation = iCacheValid = 0;
    if (iMatcher) iMatcher->Reset();
    ResetRouteProgress(0);
    if (iTrackerEnvironment && (iTrackerEnvironment->IsFeatureEnabled(129) || iTrackerEnvironment->IsFeatureEnabled(130)))
        iTrackerEnvironment->ResetJunctionView();
}

int32_t CGpsTracker::DemoCommand(int32_t aCommand) {
    if (aCommand < 0 || aCommand > 12 || !iTrackerEnvironment) return 0;
    MTrackerEnvironment& env = *iTrackerEnvironment;
    switch (aCommand) {
    case 0:
    case 1:
        iDemoMode = aCommand;
        return 1;
    case 2:
        if (iDemoMode != 1) return 0;
        iDemoMode = 0;
        [[fallthrough]];
    case 3: {
        ResetTracking();
        CRouteBase* route = Route();
        MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
        if (!route || !map) return 1;
        const int32_t maxSpeed = std::max((env.DemoSpeedSetting() * 10 + 18) / 36, 2);
        if (BuildDemoTrack(iDemoTrack, *route, *map, List(), maxSpeed) != KErrNone || iDemoTrack.Count() == 0) return 1;
        if (!env.StartDemonstration(iDemoTrack)) return 1;
        env.Planning().RestartLastPlanWatch();
        return 0;
    }
    case 4:
        if (!env.IsDemoRunning()) return 0;
        env.StopReplay();
        ResetTrackingState();
        return 1;
    case 12:
        if (!env.IsDemoRunning()) return 0;
        env.StopReplay();
        return 1;
    case 11:
        if (env.IsDemoRunning()) return DemoCommand(4);
        if (Route() && List() && List()->Count() > 1) return DemoCommand(3);
        return 0;
    default: {
        // 5 to 10: the step interval of the demonstration, else of a log replay.
        const bool demo = env.IsDemoRunning() != 0;
        if (!demo && env.LogReplayKind() != 3) return 0;
        int64_t interval = demo ? env.DemoStepInterval() : env.LogReplayInterval();
        switch (aCommand) {
        case 5: interval += 20; break;
        case 6: interval -= 20; break;
        case 7: interval = 220; break;
        case 8: interval = 1; break;
        case 9: interval = 1000; break;
        default: interval = INT32_MAX; break;
        }
        const int32_t value = int32_t(std::clamp<int64_t>(interval, 1, KMaxInterval));
        if (demo) env.SetDemoStepInterval(value);
        else env.SetLogReplayInterval(value);
        // The fix interval keeps within its range.
        if (iFixInterval < value) iFixInterval = std::min(value, 10000);
        return 1;
    }
    }
}

void CGpsTracker::DemonstrationFix(const TReplayFix& aReplay, int32_t aEmitted, TGpsFix& aOut) const {
    aOut.Clear();
    aOut.iLongitude = aReplay.iLongitude;
    aOut.iLatitude = aReplay.iLatitude;
    aOut.iSpeedKmh = aReplay.iSpeedKmh;
    aOut.iSpeedMs = aReplay.iSpeedKmh / 3.6;
    // The whole km/h are cut short: the sample's own speed is the distance
    // from the sample before, a second earlier. (The player counts the
    // points it emitted before this one: that count is this sample's index.)
    if (aEmitted >= 0 && aEmitted < iDemoTrack.Count()) aOut.iSpeedMs = iDemoTrack.SpeedAt(aEmitted);
    aOut.iHeading = aReplay.iHeading;
    aOut.iDateTime = aReplay.iDateTime;
    aOut.iReceiveTime = aReplay.iReceiveTime;
    aOut.iPositionValid = aReplay.iPositionValid;
    aOut.iFixState = aReplay.iFixState;
    aOut.iFixFlags = aOut.iAccumulatedFlags = KFixRequired;
    aOut.iHdop = 1.0;
    aOut.iFixMode = 3;
}

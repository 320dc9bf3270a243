// Re-estimating the route's times: slow sections marked on the route nodes,
// and progress marks that move the departure time and re-time the nodes
// ahead of the vehicle when the estimate has drifted by more than a minute.
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RouteMap.h"
#include "foundation/geometry/MapDistance.h"
#include "foundation/time/WallClock.h"
#include "routing/Avoid.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "routing/route/SlowRoads.h"

namespace {

constexpr int32_t KShapeCapacity = 300;
constexpr int32_t KDriftSeconds = 60;

int32_t WallClockSeconds() { return int32_t(ClockNowSeconds(1)); }
// One clock serves all routes, so replacing it affects each of them until null is passed to
// SetClockForTests.
int32_t (*gClock)() = WallClockSeconds;

} // namespace

void CRouteBase::SetClockForTests(int32_t (*aClock)()) { gClock = aClock ? aClock : WallClockSeconds; }

// Profile delays count for cars only, and not in the fixed-speed types 3 to 5. A route without
// settings counts them.
int32_t CRouteBase::UsesProfileDelays() const {
    if (!iSettings) return 1;
    const int32_t type = iSettings->RouteType();
    return iSettings->TruckMode() == 0 && type != 3 && type != 4 && type != 5;
}

int32_t CRouteBase::EvaluateNodeSpeeds(int32_t aNode, int32_t /*aNext*/, int32_t* aSpeed, int32_t* aReference) {
    TLineRec line;
    LineFromNode(line, aNode);
    MRoadGraph& graph = iMap->Graph();
    // Node times are hundredths of a second after departure, while the departure time is in
    // seconds. The speed is thus asked for the moment the node is reached, so iTime of the node
    // must be up to date before this call.
    const int32_t at = iDepartureTime == KUnsetTime ? -1 : iDepartureTime + iNodes[aNode].iTime / 100;
    const int32_t speed = graph.GetLineSpeed(line, nullptr, 1, at);
    const int32_t reference = iMap->ReferenceSpeed(line);
    // The node stores the speed clamped to a byte; the caller receives the unclamped value.
    iNodes[aNode].iSpeed = uint8_t(std::clamp(speed, 0, 255));
    if (aSpeed) *aSpeed = speed;
    if (aReference) *aReference = reference;
    return reference;
}

// Walks from aNode to the end, carrying time, delays and slow length forward and storing the sums
// at each node before adding the line that follows it. Times and delays are in hundredths of a
// second, aSlowLength in units of 100 metres. Nodes before aNode keep their values.
void CRouteBase::RecomputeTimesFrom(int32_t aTime, int32_t aSlowDelay, int32_t aNode, int32_t aProfileDelay,
                                    int32_t aSlowLength) {
    if (iNodeCount < 2 || !iMap) return;
    int32_t time = aTime, slowDelay = aSlowDelay, profileDelay = aProfileDelay;
    int32_t slowMetres = aSlowLength * 100;
    const int32_t last = iNodeCount - 1;
    for (int32_t k = std::max(aNode, 0); k < last; ++k) {
        TRouteNodeInfo& node = iNodes[k];
        node.iTime = time;
        node.iSlowDelay = slowDelay;
        node.iProfileDelay = profileDelay;
        node.iSlowLength = int16_t((slowMetres + 50) / 100);
        int32_t speed = 0, reference = 0;
        EvaluateNodeSpeeds(k, k + 1, &speed, &reference);
        // Node lengths are running distances, so the difference is the length of this line on the
        // route.
        const int32_t d = iNodes[k + 1].iLength - node.iLength;
        int32_t lineLength = d;
        int32_t startLimit = 0xFFFF, endLimit = 0xFFFF;
        // Slow sections are measured along the whole line, but the route may use only part of its
        // first and last line. The full length is therefore taken together with the undriven
        // metres as limits. With 500 metres in full, 200 undriven at the start and a section from
        // 100 to 50 before the end, 250 metres count. A route of one line gets both limits.
        if (k == 0 || k == last - 1) {
            const int32_t full = FullLineLength(k);
            if (full > 0) lineLength = full;
            if (k == 0) startLimit = iUndrivenStart;
            if (k == last - 1) endLimit = iUndrivenEnd;
        }
        int32_t slow = 0;
        if (node.SlowSection() && iSlowRoadUse) {
            slow = SlowLength(lineLength, node.iSlowStart, node.iSlowEnd, startLimit, endLimit);
            slowMetres += slow;
            const int32_t s = node.iSlowSpeed;
            // The values 0, 254 and 255 give no usable speed. Such a section still adds to the
            // slow length, but its metres are timed at the line's normal speed because slow
            // returns to 0.
            if (s != 0 && s != 255 && s != 254) {
                // Metres * 360 / km/h gives hundredths of a second. For 300 metres at 20 instead
                // of 60 the time is 5400 and the delay 5400 - 1800 = 3600, or 36 seconds.
                if (s < reference) slowDelay += slow * 360 / s - slow * 360 / std::max(reference, 1);
                time += slow * 360 / s;
            } else {
                slow = 0;
            }
        }
        if (slow < d) {
            time += (d - slow) * 360 / std::max(speed, 1);
            // A speed above 0 and below the reference also guarantees that the reference is not 0
            // in the division.
            if (UsesProfileDelays() && speed > 0 && speed < reference)
                profileDelay += (d - slow) * 360 / speed - (d - slow) * 360 / reference;
        }
        time += node.iCrossingDelay;
    }
    slowDelay = std::max(slowDelay, 0);
    profileDelay = std::max(profileDelay, 0);
    TRouteNodeInfo& end = iNodes[last];
    end.iTime = time;
    end.iSlowDelay = slowDelay;
    end.iProfileDelay = profileDelay;
    end.iSlowLength = int16_t((slowMetres + 50) / 100);
    // The totals are differences from node 0, so a start value stored there does not count as part
    // of the trip.
    iTime = end.iTime - iNodes[0].iTime;
    iTotalSlowDelay = end.iSlowDelay - iNodes[0].iSlowDelay;
    iTotalProfileDelay = end.iProfileDelay - iNodes[0].iProfileDelay;
    iTotalSlowLength = int16_t(end.iSlowLength - iNodes[0].iSlowLength);
}

void CRouteBase::ApplySlowRoads(CAvoid* aAvoid, const CSlowRoadsData& aSlowRoads, int32_t aVehicleNode,
                                int32_t aOffset) {
    const int32_t type = iSettings ? iSettings->RouteType() : 0;
    if (iNodeCount < 2 || type == 3 || type == 4) return;
    if (aAvoid && iSlowRoadUse) {
        ClearSlowFields();
        if (aSlowRoads.Count() > 0) {
            // Starts with the line the vehicle is on, which ends at aVehicleNode; lines already
            // driven are not looked up.
            for (int32_t i = std::max(aVehicleNode - 1, 0); i + 1 < iNodeCount; ++i) {
                // Only the vehicle's own line gets the metres still ahead as its end limit; the
                // others pass -1.
                const int32_t endLimit = i == aVehicleNode - 1 ? aOffset : -1;
                int32_t startLimit = -1;
                if (i == iNodeCount - 2 && iUndrivenEnd > 0)
                    startLimit = iNodes[i + 1].iLength - iNodes[i].iLength;
                TRouteNodeInfo& node = iNodes[i];
                // 255 marks a line where no section was found, 254 a section whose speed is
                // unknown. RecomputeTimesFrom slows the trip for neither.
                node.iSlowSpeed = 255;
                node.iSlowStart = node.iSlowEnd = 0xFFFF;
                uint16_t value = 0, start = 0xFFFF, end = 0xFFFF;
                uint8_t speed = 0;
                if (CAvoid::FindSlowSection(aSlowRoads, int32_t(iNodes[i + 1].iNodeId), int32_t(node.iNodeId), startLimit, endLimit, value, speed, start, end)) {
                    node.iSlowSpeed = speed == 255 ? 254 : (speed == 0 ? 254 : speed);
                    node.iSlowStart = start;
                    node.iSlowEnd = end;
                }
                node.SetSlowSection(value);
            }
        }
    }
    // No line follows the last node, so it cannot carry a section.
    iNodes[iNodeCount - 1].SetSlowSection(0);
    // The force flag re-times the route even when the drift is small, but it does not lift the
    // test for a departure that is still in the future.
    SetProgressMark(aVehicleNode, aOffset, 1, 0, 0);
}

void CRouteBase::SetProgressMark(int32_t aVehicleNode, int32_t aRemaining, int32_t aForce, int32_t aReset,
                                 int32_t aRestart) {
    const int32_t now = gClock();
    const int32_t type = iSettings ? iSettings->RouteType() : 0;
    if (type == 3 || type == 4 || iNodeCount < 2 || !iMap) return;
    // A route whose departure time is still unset takes the clock's time.
    if (!(now >= iDepartureTime || aRestart || aReset || iDepartureTime == KUnsetTime)) return;
    const int32_t a = aVehicleNode;
    if (a < 1) {
        if (aReset || iDepartureTime == KUnsetTime) iDepartureTime = now;
        RecomputeTimesFrom(0, 0, std::max(a, 0), 0, 0);
    } else if (a < iNodeCount) {
        // On the route a reset only pulls a future departure back to now. A past departure stays,
        // because the node times count from it.
        if ((aReset && now < iDepartureTime) || iDepartureTime == KUnsetTime) iDepartureTime = now;
        TLineRec line;
        LineFromNode(line, a - 1);
        int32_t o = iNodes[a].iLength - iNodes[a - 1].iLength;
        const int32_t last = iNodeCount - 1;
        int32_t u1 = 0, u2 = 0;
        if (a - 1 == 0) {
            const int32_t full = FullLineLength(0);
            if (full > 0) o = full;
            u1 = iUndrivenStart;
        }
        if (a - 1 == last - 1) {
            const int32_t full = FullLineLength(last - 1);
            if (full > 0) o = full;
            u2 = iUndrivenEnd;
        }
        // Metres left on the driven part of this line. On a first line of 800 metres with 100
        // undriven, a remaining distance of 900 is cut to 700; on a last line the undriven end is
        // taken off as well.
        const int32_t ahead = std::max(std::min(std::max(o - u1, 0), aRemaining) - u2, 0);
        line.iLength = uint16_t(ahead);
        MRoadGraph& graph = iMap->Graph();
        const int32_t f = std::max(iMap->ReferenceSpeed(line), 1);
        const int32_t v = graph.GetLineSpeed(line, nullptr, 1, -1);
        // From here t grows into the expected clock time, in seconds, at node a. With 200 slow
        // metres at 20 and 300 more at 50 it becomes now + 36 + 21.
        int32_t t = now;
        int32_t d = 0, p = 0, s = 0;
        const TRouteNodeInfo& on = iNodes[a - 1];
        if (on.SlowSection() && on.iSlowSpeed != 0 && on.iSlowSpeed != 255 && on.iSlowSpeed != 254 && iSlowRoadUse) {
            s = SlowLength(ahead, on.iSlowStart, on.iSlowEnd, 0xFFFF, 0xFFFF);
            if (on.iSlowSpeed < f) d = s * 360 / on.iSlowSpeed - s * 360 / f;
            t += s * 360 / on.iSlowSpeed / 100;
        }
        if (s < ahead) {
            // The delay passed on is the one stored at the node the vehicle left.
            d = 0;
            t += (ahead - s) * 360 / std::max(v, 1) / 100;
            if (v > 0 && v < f) p = (ahead - s) * 360 / v - (ahead - s) * 360 / f;
        }
        const int32_t planned = iDepartureTime == KUnsetTime ? -1 : iDepartureTime + iNodes[a].iTime / 100;
        // A drift of exactly 60 seconds changes nothing unless forced. With departure at 1000,
        // node a planned 600 seconds later and t at 1690, the drift is 90: the node behind moves
        // by 9000 and node a restarts at 69000.
        if (std::abs(t - planned) > KDriftSeconds || aForce) {
            iNodes[a - 1].iTime += (t - planned) * 100;
            RecomputeTimesFrom((t - iDepartureTime) * 100, iNodes[a - 1].iSlowDelay + d, a,
                               iNodes[a - 1].iProfileDelay + p, iNodes[a].iSlowLength);
        }
    }
    // A mark at the very start of the route keeps the total just computed as the build time.
    if (a == 0 && aRemaining == 0) iBuildTime = iTime;
}

/*
 * Turns the incident numbers and cumulative traffic figures on a route's nodes into what lies
 * ahead of the vehicle. A CRouteForwardIterator yields the numbers, and WalkIncidentsAhead feeds
 * them to a functor until that returns non-zero; the count, list, next and previous queries are
 * such walks with different functors. The figures for one incident start with FindIncidentSpan,
 * whose two node indexes go to the delay, jam, time and distance functions. Each query builds its
 * own iterator, so nothing is kept between calls.
 */
#include "traffic/store/TrafficOnRoute.h"

#include <algorithm>

#include "routing/route/Route.h"
#include "traffic/store/TrafficServices.h"

namespace {
constexpr uint16_t KNoOffset = 0xFFFF;

bool Following(MTrafficVehicle* aVehicle) { return aVehicle && aVehicle->FollowsRoute(); }
int32_t VehicleIndex(MTrafficVehicle* aVehicle) { return aVehicle ? std::max(aVehicle->RouteIndex(), 0) : 0; }
}  // namespace

int32_t RouteIncidentNumber(const TRouteNodeInfo& aNode) { return int32_t(aNode.iSlowInfo & 0xFFFF); }

// A route without nodes gives iLast -1; the inner max keeps clamp's upper bound from falling below
// its lower one.
CRouteForwardIterator::CRouteForwardIterator(const IRoute& aRoute, MTrafficVehicle* aVehicle)
    : iNodes(aRoute.Nodes()), iPosition(0), iLast(aRoute.NodeCount() - 1) {
    if (aVehicle) {
        iPosition = std::clamp(aVehicle->RouteIndex(), 0, std::max(iLast, 0));
        iProgress = aVehicle->ElementLengthLeft();
    }
}

// Number 0 counts as seen, so it is not reported. A new number overwrites the oldest of the five,
// so an incident that returns after five others is reported again.
int32_t CRouteForwardIterator::Seen(int32_t aNumber) {
    if (aNumber == 0) return 1;
    for (uint16_t held : iRing)
        if (held == aNumber) return 1;
    iRing[iWrite] = uint16_t(aNumber);
    iWrite = (iWrite + 1) % 5;
    return 0;
}

// The vehicle's element is handled once, and the position moves past it before returning. A hit in
// the loop returns without moving; the next call finds the number in the ring and steps on.
// FindIncidentSpan relies on this: after such a hit Position() is the incident's node.
int32_t CRouteForwardIterator::Next() {
    if (!iNodes || iLast < 0) return 0;
    if (iProgress >= 0 && iPosition <= iLast) {
        // The element the vehicle drives: an incident that ends behind the
        // vehicle is passed.
        const TRouteNodeInfo& node = iNodes[iPosition];
        const int32_t n = RouteIncidentNumber(node);
        // Both values count back from the element's end: an incident ending 200 m before it is
        // ahead with 350 m left to drive, passed with 150 m left.
        const bool ahead = node.iSlowEnd == KNoOffset || int32_t(node.iSlowEnd) < iProgress;
        ++iPosition;
        iProgress = -1;
        if (n != 0 && ahead && !Seen(n)) return n;
    }
    iProgress = -1;
    while (iPosition <= iLast) {
        const int32_t n = RouteIncidentNumber(iNodes[iPosition]);
        if (n != 0 && !Seen(n)) return n;
        ++iPosition;
    }
    return 0;
}

int32_t CFindIncidentBySetId::Test(int32_t aNumber) {
    if (aNumber == iTarget) return 1;
    ++iResult;
    return 0;
}

// A hit becomes the new current, so the same functor and iterator can walk on: starting from 0
// over incidents 7 and 9, the first walk gives 7 and the second 9.
int32_t CFindNextIncident::Test(int32_t aNumber) {
    if (!iPassed) {
        if (aNumber == iCurrent) iPassed = true;
        return 0;
    }
    if (aNumber == iCurrent) return 0;
    iResult = uint16_t(aNumber);
    iCurrent = aNumber;
    return 1;
}

// Keeps the latest number until the target comes up, so the result is 0 when the target is first.
// If the target is not met, the last number ahead remains.
int32_t CFindPreviousIncident::Test(int32_t aNumber) {
    if (aNumber == iTarget) return 1;
    iResult = uint16_t(aNumber);
    return 0;
}

int32_t WalkIncidentsAhead(const IRoute&, CFindFunctor& aFunctor, CRouteForwardIterator& aIterator) {
    for (;;) {
        const int32_t n = aIterator.Next();
        if (n == 0) return 0;
        if (aFunctor.Test(n)) return 1;
    }
}

int32_t CountIncidentsAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle) {
    CRouteForwardIterator it(aRoute, aVehicle);
    CFindNrIncidents count;
    WalkIncidentsAhead(aRoute, count, it);
    return count.iResult;
}

int32_t ListIncidentsAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t* aOut, int32_t aMax) {
    const int32_t limit = std::min(aMax, 32);
    CRouteForwardIterator it(aRoute, aVehicle);
    CFindNextIncident next(0);
    int32_t count = 0;
    while (count < limit && WalkIncidentsAhead(aRoute, next, it)) aOut[count++] = next.iResult;
    return count;
}

int32_t AnyIncidentAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle) {
    CRouteForwardIterator it(aRoute, aVehicle);
    return it.Next() != 0 ? 1 : 0;
}

int32_t NextIncidentAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber) {
    CRouteForwardIterator it(aRoute, aVehicle);
    CFindNextIncident next(aNumber);
    return WalkIncidentsAhead(aRoute, next, it) ? next.iResult : 0;
}

int32_t PreviousIncidentAhead(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber) {
    CRouteForwardIterator it(aRoute, aVehicle);
    CFindPreviousIncident previous(aNumber);
    WalkIncidentsAhead(aRoute, previous, it);
    return previous.iResult;
}

// Walks from node 0 without the vehicle, so the span keeps the part already driven. aLast is the
// node after the last element with the number, where the cumulative figures include that element:
// with 10 nodes and the number on 3, 4 and 6, the span is 3 to 7. On 0 both outputs stay
// untouched.
int32_t FindIncidentSpan(const IRoute& aRoute, int32_t aNumber, int32_t& aFirst, int32_t& aLast) {
    CRouteForwardIterator it(aRoute);
    CFindIncidentBySetId find(aNumber);
    if (!WalkIncidentsAhead(aRoute, find, it)) return 0;
    const int32_t f = it.Position();
    const int32_t e = aRoute.NodeCount() - 1;
    aFirst = std::min(f, e);
    aLast = std::min(f + 1, e);
    for (int32_t k = f + 1; k <= e - 1; ++k)
        if (RouteIncidentNumber(aRoute.Node(k)) == aNumber) aLast = k + 1;
    return 1;
}

int32_t IncidentDelayOnRoute(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber, int32_t aFirst,
                             int32_t aLast) {
    const int32_t c = VehicleIndex(aVehicle);
    if (c >= aLast) return 0;
    const auto D = [&](int32_t k) { return aRoute.Node(k).iSlowDelay; };
    int32_t delay;
    if (c < aFirst) delay = D(aLast) - D(aFirst);
    else delay = D(aLast) - D(c) - (aVehicle ? aVehicle->DrivenDelay() : 0);
    // Other incidents inside the span are not this one's delay.
    for (int32_t k = aFirst + 1; k <= aLast - 2; ++k) {
        // Element k's own delay is D(k + 1) - D(k). With span 3 to 6, D of 1000, 3000, 3500 and
        // 6000, and another incident on node 4, 5000 less 500 leaves 4500.
        const int32_t n = RouteIncidentNumber(aRoute.Node(k));
        if (n != 0 && n != aNumber) delay += D(k) - D(k + 1);
    }
    return std::max(delay, 0);
}

// iSlowLength counts hundreds of metres. Once the vehicle has reached the span, the jam beyond it
// is taken off the route's remaining jam: 1500 m left with J(end) 30 and J(aLast) 22 gives 700 m.
int32_t IncidentJamLengthOnRoute(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aFirst, int32_t aLast) {
    const int32_t c = VehicleIndex(aVehicle);
    const auto J = [&](int32_t k) { return int32_t(aRoute.Node(k).iSlowLength); };
    const int32_t end = aRoute.NodeCount() - 1;
    int32_t jam;
    if (c < aFirst) jam = (J(aLast) - J(aFirst)) * 100;
    else jam = (aVehicle ? aVehicle->RemainingJamLength() : 0) - (J(end) - J(aLast)) * 100;
    return std::max(jam, 0);
}

int32_t TimeToIncident(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aFirst) {
    const bool following = Following(aVehicle);
    const TRouteNodeInfo& node = aRoute.Node(aFirst);
    int32_t time = following ? aVehicle->TimeToRouteNode(aFirst) * 100 : node.iTime;
    // Metres * 360 / (km/h) gives 1/100 s: 500 m at 50 is 3600, or 36 s. The max avoids a division
    // by zero.
    if (node.iSlowStart != KNoOffset) time += node.iSlowStart * 360 / std::max<int32_t>(node.iSpeed, 1);
    if (following) {
        const int32_t c = VehicleIndex(aVehicle);
        if (aFirst == c) time -= aVehicle->DrivenTime();
        else if (aFirst < c) time = 0;
    }
    return std::max(time, 0);
}

int32_t DistanceToIncident(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aFirst) {
    const bool following = Following(aVehicle);
    const TRouteNodeInfo& node = aRoute.Node(aFirst);
    int32_t distance = following ? aVehicle->DistanceToRouteNode(aFirst) : node.iLength;
    if (node.iSlowStart != KNoOffset) distance += node.iSlowStart;
    if (following) {
        const int32_t c = VehicleIndex(aVehicle);
        if (aFirst == c) distance -= aVehicle->DrivenDistance();
        else if (aFirst < c) distance = 0;
    }
    return std::max(distance, 0);
}

void GetIncidentOnRouteInfo(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber,
                            TIncidentOnRouteInfo& aOut) {
    // Reset first, so a number that is not on the route leaves iNumber and the figures at 0.
    aOut = TIncidentOnRouteInfo();
    int32_t first = 0, last = 0;
    if (!FindIncidentSpan(aRoute, aNumber, first, last)) return;
    aOut.iNumber = uint16_t(aNumber);
    aOut.iJamLength = IncidentJamLengthOnRoute(aRoute, aVehicle, first, last);
    aOut.iDelay = IncidentDelayOnRoute(aRoute, aVehicle, aNumber, first, last);
    aOut.iTime = TimeToIncident(aRoute, aVehicle, first);
    aOut.iDistance = DistanceToIncident(aRoute, aVehicle, first);
}

void GetIncidentOnRouteSummary(const IRoute& aRoute, MTrafficVehicle* aVehicle, int32_t aNumber,
                               TIncidentOnRouteInfo& aOut) {
    aOut = TIncidentOnRouteInfo();
    int32_t first = 0, last = 0;
    if (!FindIncidentSpan(aRoute, aNumber, first, last)) return;
    aOut.iNumber = uint16_t(aNumber);
    aOut.iDelay = IncidentDelayOnRoute(aRoute, aVehicle, aNumber, first, last);
    aOut.iDistance = DistanceToIncident(aRoute, aVehicle, first);
}

int32_t RoundMinutes(int32_t aSeconds) {
    if (aSeconds >= 1 && aSeconds <= 29) return 1;
    return (aSeconds + 30) / 60;
}

int32_t IsIncidentShownInTrafficBar(int32_t aDelaySeconds, int32_t aDistanceMetres, int32_t aSeverityClass) {
    if (aSeverityClass == 5) return 1;
    const int32_t m = (aDelaySeconds + 30) / 60;
    if (m > 30) return 1;
    static constexpr int32_t KByMinute[] = {7001, 15001, 30001, 45001, 60001, 75001};
    int32_t limit;
    // A delay of 200 s rounds to 3 minutes and limit 45001: shown at 45000 m, not at 45001. The
    // max keeps a negative delay inside the table.
    if (m <= 5) limit = KByMinute[std::max(m, 0)];
    else if (m <= 10) limit = 150001;
    else if (m <= 15) limit = 200001;
    else if (m <= 20) limit = 250001;
    else limit = 300001;
    return aDistanceMetres < limit ? 1 : 0;
}

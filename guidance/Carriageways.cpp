// The two one-way carriageways of a divided road among a junction's arms,
// joined into one pair with one shared angle, and the shape comparison
// that decides it where the geometry alone does not.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"
#include "guidance/Instruction.h"
#include "guidance/JunctionArms.h"
#include "routing/route/Route.h"

namespace {

// Both lines of a pair must be at most this long before TestPair accepts them on lengths and
// joined ends alone. Longer pairs go on to the distance and shape tests.
constexpr int32_t KShortCarriageway = 70;  // metres
// GatherRouteShape stops once it has gone past this length, and the same value is the length asked
// of the map for arms off the route, so both kinds of shape cover a similar stretch.
constexpr int32_t KRouteShapeLength = 70;


// A growing array of shape points on the system's heap.
class TPointCollector {
public:
    // Frees whatever Take has not handed over, so an early return in the middle of gathering leaks
    // nothing.
    ~TPointCollector() { SysFree(iPoints); }
    int32_t Append(const TPoint* aPoints, int32_t aCount) {
        if (iCount + aCount > iCapacity) {
            // Doubling keeps repeated appends cheap, and the second term covers a first or large
            // append: 5 points into an empty collector give max(0, 21) = 21 places.
            const int32_t capacity = std::max(iCapacity * 2, iCount + aCount + 16);
            TPoint* grown = static_cast<TPoint*>(SysRealloc(iPoints, sizeof(TPoint) * size_t(capacity)));
            // iPoints still holds the old block here, so the points gathered so far stay owned and
            // the destructor frees them.
            if (!grown) return KErrNoMemory;
            iPoints = grown;
            iCapacity = capacity;
        }
        std::memcpy(iPoints + iCount, aPoints, sizeof(TPoint) * size_t(aCount));
        iCount += aCount;
        return KErrNone;
    }
    // Has no check for an empty collector, so the caller must know that a point is there.
    void DropLast() { --iCount; }
    // Hands the array to the caller, who must free it with SysFree. Clearing iPoints leaves the
    // destructor nothing to free.
    TPoint* Take() {
        TPoint* p = iPoints;
        iPoints = nullptr;
        return p;
    }
    TPoint* iPoints = nullptr;
    int32_t iCount = 0;
    int32_t iCapacity = 0;
};

// A shape owned either by the map's buffers or by the system's heap.
struct THeldShape {
    MGuidanceMap& iMap;
    TPoint* iPoints = nullptr;
    int32_t iCount = 0;
    // Chooses the release call in the destructor, so it must be set to match whoever supplies
    // iPoints. A copy of this object would release the same points twice.
    bool iFromMap = false;
    explicit THeldShape(MGuidanceMap& aMap) : iMap(aMap) {}
    ~THeldShape() {
        if (iFromMap) iMap.ReleaseShape(iPoints);
        else SysFree(iPoints);
    }
};

// Also true for a shape of no points or one point. When it is false the shape has at least two
// points, which GatherRouteShape relies on when it skips the first one.
bool AllSame(const TPoint* aPoints, int32_t aCount) {
    for (int32_t k = 1; k < aCount; ++k)
        if (aPoints[k] != aPoints[0]) return false;
    return true;
}

} // namespace

// Walks the route line by line from aNode, forwards for 1 or backwards for -1, and joins the line
// shapes into one array. Returns the number of points or a negative code. The caller owns *aOut
// and frees it with SysFree; on failure it stays null.
int32_t GatherRouteShape(TJunctionWorkspace& aWorkspace, int32_t aNode, int32_t aDirection, TPoint** aOut) {
    *aOut = nullptr;
    MGuidanceMap& map = *aWorkspace.Map();
    const CRouteBase& route = *aWorkspace.Route();
    const int32_t count = route.NodeCount();
    int32_t from = aNode;
    int32_t to = aNode + aDirection;
    if (from < 0 || from >= count || to < 0 || to >= count) return KErrArgument;
    TPointCollector points;
    int32_t covered = 0;
    for (bool first = true;; first = false) {
        TNodeRec a, b;
        if (!map.ReadNode(int32_t(route.Node(from).iNodeId), &a) || !map.ReadNode(int32_t(route.Node(to).iNodeId), &b))
            return KErrMapRead;
        TPoint* shape = nullptr;
        const int32_t n = map.ReadLineShape(a, b, &shape);
        if (n < 0) return KErrMapRead;
        int32_t r = KErrNone;
        if (first) {
            // The first line goes in whole, even if its points all coincide; the doubled end is
            // cleaned up when the next line is joined.
            r = points.Append(shape, n);
        } else if (!AllSame(shape, n)) {
            // A doubled last point would leave a segment without length, and so without direction,
            // inside the joined shape. One of the two is dropped, and the other still marks the
            // joint.
            if (points.iCount >= 2 && points.iPoints[points.iCount - 1] == points.iPoints[points.iCount - 2])
                points.DropLast();
            // The first point of this line is the joint already stored as the last point of the
            // line before, so it is skipped.
            r = points.Append(shape + 1, n - 1);
        }
        // Released before r is tested, so that a failed append does not keep the map's buffer.
        map.ReleaseShape(shape);
        if (r != KErrNone) return r;
        // The absolute value lets the walk count up in both directions. Lines of 40, 20 and 30
        // give 40, 60 and 90, so the walk ends after the third. Lines are kept whole, and the
        // shape may be longer than the limit.
        covered += std::abs(route.Node(from).iLength - route.Node(to).iLength);
        if (covered > KRouteShapeLength) break;
        const int32_t next = to + aDirection;
        // At either end of the route the shorter shape gathered so far is still a result, not an
        // error.
        if (next < 0 || next >= count) break;
        from = to;
        to = next;
    }
    const int32_t n = points.iCount;
    *aOut = points.Take();
    return n;
}

// Compares two arms by a longer stretch of shape than their first lines. An arm on the route is
// followed along the route itself, and another arm is followed by the map. Returns the map's
// verdict, with the heading in *aHeading, or a negative code.
int32_t CompareArmShapes(TJunctionWorkspace& aWorkspace, const TLineRec& aA, const TLineRec& aB, int32_t aArrival,
                         int32_t aExit, int32_t aLimit, int32_t* aHeading) {
    MGuidanceMap& map = *aWorkspace.Map();
    const CRouteBase& route = *aWorkspace.Route();
    const int32_t last = route.NodeCount() - 2;
    // Both indexes need a node after them, because nodeId reads aIndex + 1 below. An index of -1,
    // or a route of fewer than two nodes, falls back to comparing the two lines alone.
    if (aArrival < 0 || aArrival > last || aExit < 0 || aExit > last)
        return map.GetAngleBetweenLines(aA, aB, aLimit, aHeading);
    const auto nodeId = [&](int32_t aIndex) { return int32_t(route.Node(aIndex).iNodeId); };
    THeldShape shapes[2] = {THeldShape(map), THeldShape(map)};
    const TLineRec* lines[2] = {&aA, &aB};
    for (int32_t k = 0; k < 2; ++k) {
        const TLineRec& line = *lines[k];
        THeldShape& shape = shapes[k];
        // Arms are seen from the junction, so the arrival arm is the route's line read backwards,
        // from aArrival + 1 to aArrival, and its shape is gathered against the direction of
        // travel.
        if (line.iFrom == nodeId(aArrival + 1) && line.iTo == nodeId(aArrival)) {
            shape.iCount = GatherRouteShape(aWorkspace, aArrival + 1, -1, &shape.iPoints);
        } else if (line.iFrom == nodeId(aExit) && line.iTo == nodeId(aExit + 1)) {
            shape.iCount = GatherRouteShape(aWorkspace, aExit, 1, &shape.iPoints);
        } else {
            // Set before the call, so the destructor returns these points to the map and not to
            // the system's heap.
            shape.iFromMap = true;
            shape.iCount = map.GetShapeAlongLines(line, KRouteShapeLength, &shape.iPoints);
        }
        // Only lack of memory keeps its own code. Other negative counts fall under the test for
        // two points below and become KErrMapRead.
        if (shape.iCount == KErrNoMemory) return KErrNoMemory;
    }
    if (shapes[0].iCount < 2 || shapes[1].iCount < 2) return KErrMapRead;
    return map.CompareLineShapes(aA, shapes[0].iPoints, shapes[0].iCount, aB, shapes[1].iPoints, shapes[1].iCount,
                                 aLimit, aHeading);
}

namespace {

// The pairing test of one candidate: 1 accepted (with a shared heading or
// none), 0 rejected, or a negative code.
int32_t TestPair(TJunctionWorkspace& aWorkspace, const TJunctionArm& aA, const TJunctionArm& aB, int32_t aArrival,
                 int32_t aExit, int32_t* aShared) {
    MGuidanceMap& map = *aWorkspace.Map();
    const TLineRec& a = aA.iLine;
    const TLineRec& b = aB.iLine;
    const int32_t lenA = a.iLength, lenB = b.iLength;
    const int32_t diff = AngleDifference(aA.iAbsoluteAngle, aB.iAbsoluteAngle);
    // A class above 8 has no limit to look up and gets 0. The distance test near the end then
    // rejects the pair, since no distance is below 0.
    const int32_t limit = LineClass(a) <= 8 ? map.RoadClassLimit(LineClass(a)) : 0;
    *aShared = KNoSharedHeading;
    // Sets *aShared only on a match. Pairs accepted without this comparison keep KNoSharedHeading,
    // and PairCarriageways then uses the mean of their angles.
    const auto compare = [&]() -> int32_t {
        int32_t heading = KNoSharedHeading;
        const int32_t r = CompareArmShapes(aWorkspace, a, b, aArrival, aExit, limit, &heading);
        // A comparison that cannot be made is a failure, never a match.
        if (r < 0) return r;
        if (r != 0) *aShared = heading;
        return r != 0 ? 1 : 0;
    };
    if (a.iFrom == b.iFrom) {
        // Two short lines from one node are too short for a useful shape, so similar length is
        // asked for instead. Lengths 60 and 45 differ by 15, within 105 / 6 = 17. For very short
        // lines the allowance is at least 5.
        if (lenA <= KShortCarriageway && lenB <= KShortCarriageway &&
            std::abs(lenA - lenB) <= std::max((lenA + lenB) / 6, 5)) {
            TNodeRec farA;
            if (!map.ReadNode(a.iTo, &farA)) return KErrMapRead;
            TLineRec join;
            // The far ends must be joined by a line no longer than the road-class limit. An index
            // of -1 means no such line and rejects the pair, while anything lower is a read
            // failure.
            const int32_t index = map.FindLineIndexToNode(&join, farA, b.iTo);
            if (index < -1) return KErrMapRead;
            return index >= 0 && join.iLength <= limit && diff < 90 ? 1 : 0;
        }
        if (diff >= 90) return 0;
        return compare();
    }
    // Two short lines that end at the same node are accepted on length and angle, with a tighter
    // allowance: 40 and 33 differ by 7, within 73 / 8 = 9, but 40 and 30 do not pass. Failing here
    // is no rejection, as the distance test still follows.
    if (a.iTo == b.iTo && lenA <= KShortCarriageway && lenB <= KShortCarriageway &&
        std::abs(lenA - lenB) <= std::max((lenA + lenB) / 8, 5) && diff < 90)
        return 1;
    TNodeRec firstA, firstB;
    if (!map.ReadNode(a.iFrom, &firstA) || !map.ReadNode(b.iFrom, &firstB)) return KErrMapRead;
    // Each line's start is measured against the other line's shape. One distance below the limit
    // is enough, since carriageways may start at staggered points along the road.
    const int32_t bToA = map.NearestShapePoint(a, TPoint(firstB.iX, firstB.iY), nullptr);
    const int32_t aToB = map.NearestShapePoint(b, TPoint(firstA.iX, firstA.iY), nullptr);
    if (bToA < 0 || aToB < 0) return KErrMapRead;
    if (bToA >= limit && aToB >= limit) return 0;
    // Nearly parallel and close together needs no shape comparison. From 15 to 89 degrees the
    // angles alone do not decide, and the shapes do.
    if (diff < 15) return 1;
    if (diff >= 90) return 0;
    return compare();
}

} // namespace

// First collects every acceptable pair without touching the arms, then applies them from the most
// parallel on. A read or memory failure during the tests therefore leaves arms and route
// unchanged.
int32_t PairCarriageways(TJunctionWorkspace& aWorkspace, TJunctionArm* aArms, int32_t aCount, int32_t aArrival,
                         int32_t aExit, int32_t aPedestrian) {
    MGuidanceMap& map = *aWorkspace.Map();
    CSimpleArray<TSameRoadMatch> matches(8);
    for (int32_t ia = 0; ia < aCount; ++ia) {
        TJunctionArm& a = aArms[ia];
        // The first arm of a pair is the carriageway leaving the junction and the second never is,
        // so two arms are not tested again with their roles swapped.
        if (LineForm(a.iLine) > 2 || (map.GetLineFlags(a.iLine) & KLineDirection) != KLineOneWayAway) continue;
        for (int32_t ib = 0; ib < aCount; ++ib) {
            if (ib == ia) continue;
            TJunctionArm& b = aArms[ib];
            if (LineForm(b.iLine) > 2) continue;
            const uint32_t direction = map.GetLineFlags(b.iLine) & KLineDirection;
            const bool towards = direction == KLineOneWayTowards;
            // Drivers need an opposing one-way line with the same class byte. On foot the class is
            // not compared, and a line with the full direction mask set counts too.
            if (aPedestrian ? !(towards || direction == KLineDirection)
                            : !(towards && b.iLine.iClass == a.iLine.iClass))
                continue;
            if (map.GetLineNameId(a.iLine) != map.GetLineNameId(b.iLine)) continue;
            int32_t shared = KNoSharedHeading;
            const int32_t r = TestPair(aWorkspace, a, b, aArrival, aExit, &shared);
            if (r < 0) return r == KErrNoMemory ? KErrNoMemory : KErrMapRead;
            if (r == 0) continue;
            TSameRoadMatch match;
            match.iArmA = ia;
            match.iArmB = ib;
            match.iDifference = AngleDifference(a.iAbsoluteAngle, b.iAbsoluteAngle);
            match.iHeading = shared;
            // Keeps the list in rising order of angle difference, with equal ones in the order
            // found: 12, 5, 12 is stored as 5, 12, 12. The loop below depends on this order.
            int32_t at = 0;
            while (at < matches.Count() && matches[at].iDifference <= match.iDifference) ++at;
            matches.InsertAt(at, match);  // a pair that cannot be stored is left out
        }
    }
    CRouteBase& route = *aWorkspace.Route();
    for (const TSameRoadMatch& m : matches) {
        TJunctionArm& a = aArms[m.iArmA];
        TJunctionArm& b = aArms[m.iArmB];
        // An arm belongs to one pair at most. As the closest pairs come first, a looser pair
        // cannot take an arm from a tighter one.
        if ((a.iFlags & KArmPaired) || (b.iFlags & KArmPaired)) continue;
        a.iFlags |= KArmPaired;
        b.iFlags |= KArmPaired;
        int32_t A = a.iAbsoluteAngle, B = b.iAbsoluteAngle;
        // A second arm with the full direction mask set, possible only on foot, is paired but both
        // angles stay as they are.
        if ((map.GetLineFlags(b.iLine) & KLineDirection) != KLineDirection) {
            if (m.iHeading == KNoSharedHeading) {
                A = B = MeanAngle(A, B);
            } else {
                const int32_t h = m.iHeading;
                const int32_t dA = std::abs(NormaliseAngle(h - A)), dB = std::abs(NormaliseAngle(h - B));
                const int32_t dAB = std::abs(NormaliseAngle(A - B));
                // The shared heading is used only when it lies between the two angles; if it lies
                // beyond one of them, both take that nearer angle. With A = 10 and B = 30, a
                // heading of 20 gives 20 and a heading of 50 gives 30. Ties go to the mean: a
                // heading of 10 also gives 20.
                if (dB < dA && dAB < dA) A = B;
                else if (dA < dB && dAB < dB) B = A;
                else if (dA < dAB && dB < dAB) A = B = h;
                else A = B = MeanAngle(A, B);
            }
            a.iAbsoluteAngle = int16_t(A);
            b.iAbsoluteAngle = int16_t(B);
        }
        // Taken before either arm changes, so both arms end up with the same arrival and exit
        // flags.
        const uint8_t both = a.iFlags | b.iFlags;
        // Arm angles point away from the junction, so the arrival heading, which runs towards it,
        // is turned by 180 degrees while the exit heading is not. Each call passes the node's
        // other heading through unchanged.
        if (aArrival != -1 && (both & KArmArrival))
            route.SetNodeHeadings(aArrival, route.Node(aArrival).iHeadingIn, int16_t((A + 180) % 360));
        if (aExit != -1 && (both & KArmExit)) route.SetNodeHeadings(aExit, int16_t(A), route.Node(aExit).iHeadingOut);
        a.iFlags |= both & (KArmArrival | KArmExit);
        b.iFlags |= both & (KArmArrival | KArmExit);
    }
    return KErrNone;
}

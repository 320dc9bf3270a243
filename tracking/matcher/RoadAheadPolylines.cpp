/*
 * Keeps a tree of road polylines that starts at the present line and reaches along the plausible
 * ways ahead, and answers where a map point lies along it. Build matches the tree to the present
 * line, drops what lies behind and grows the rest up to the horizon, while Reposition moves the
 * position on a tree it leaves as it is. Polylines stand in one array in growth order, so a parent
 * precedes its children, and their points stand in a second array in the same order. Distances
 * along the tree are metres from the start of the first polyline, and so is iPosition. Init must
 * come before Build, and the point queries find nothing until Build has filled the tree.
 */
#include "tracking/matcher/RoadAheadPolylines.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "DataCore/Database/views/RoadMatcher.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"

namespace {

constexpr int32_t KLineBufferLines = 32;  // lines read at one node
// Size of iShape, the scratch buffer that AddPolyline and NearerRoad both overwrite, so its
// content does not outlive a call to either.
constexpr int32_t KShapeCapacity = 512;
constexpr int32_t KMaxPoints = 32767;     // the first-point index is 16-bit
// Upper limit on the roads NearerRoad examines around one point.
constexpr int32_t KAreaRoads = 256;

// A squared distance of DistanceToSegment (longitude scaled to latitude
// units) in metres.
int32_t SquaredToMetres(int64_t aSquared) {
    // A squared distance of 8100 gives 90 units and so 100 m. The fraction is cut off, and the
    // clamp keeps huge values from overflowing the cast.
    return int32_t(std::min<double>(std::sqrt(double(aSquared)) * 10.0 / 9.0, 2147483647.0));
}

// The class byte holds two values: the form in the bits from 4 up, and in the low four bits the
// road class that is tested elsewhere with & 0xF.
int32_t FormOf(const TLineRec& aLine) { return aLine.iClass >> 4; }

}  // namespace

// The buffers are allocated on the first call and kept on later ones. A failed allocation is
// turned into an error code, so no exception leaves this method.
int32_t CRoadAheadPolylines::Init(MRoadMatcher* aMap) {
    iMap = aMap;
    iSavedHorizon = iSavedPosition = 0;
    try {
        if (iLineBuffer.empty()) iLineBuffer.resize(KLineBufferLines);
        if (iShape.empty()) iShape.resize(KShapeCapacity);
    } catch (const std::bad_alloc&) {
        return KErrNoMemory;
    }
    return KErrNone;
}

void CRoadAheadPolylines::Clear() {
    iPolylines.Reset();
    iPoints.Reset();
    iPosition = 0;
}

// The direction matters here: a polyline from A to B is not found when asked for B to A. Contains
// tests both ways.
int32_t CRoadAheadPolylines::Find(uint32_t aFrom, uint32_t aTo) const {
    for (int32_t i = 0; i < iPolylines.Count(); ++i)
        if (iPolylines[i].iFromNode == aFrom && iPolylines[i].iToNode == aTo) return i;
    return -1;
}

int32_t CRoadAheadPolylines::Contains(uint32_t aA, uint32_t aB) const {
    return Find(aA, aB) >= 0 || Find(aB, aA) >= 0;
}

int32_t CRoadAheadPolylines::LengthOf(int32_t aIndex) const {
    const TRoadPolyline& p = iPolylines[aIndex];
    int32_t length = 0;
    for (int32_t k = 0; k + 1 < p.Points(); ++k)
        length += MapDistance(iPoints[p.iFirstPoint + k], iPoints[p.iFirstPoint + k + 1]);
    return length;
}

// Makes polyline aCount the new start of the tree. With a kept polyline at 300 m and the next at
// 450 m, they end up at 0 m and 150 m, and the position moves back by the same 300 m.
void CRoadAheadPolylines::DropFirst(int32_t aCount) {
    if (aCount <= 0) return;
    if (aCount >= iPolylines.Count()) {
        Clear();
        return;
    }
    const TRoadPolyline& kept = iPolylines[aCount];
    // Both values are copied out first, because the deletions below move or remove the element
    // that kept refers to.
    const int32_t firstPoint = kept.iFirstPoint;
    const int32_t distance = kept.iDistance;
    iPoints.DeleteRange(0, firstPoint);
    iPolylines.DeleteRange(0, aCount);
    for (TRoadPolyline& p : iPolylines) {
        p.iFirstPoint = int16_t(p.iFirstPoint - firstPoint);
        p.iDistance -= distance;
    }
    // The saved position shifts along with the tree, since Build later subtracts iPosition from it
    // and both must share one origin.
    iSavedPosition -= distance;
    iPosition -= distance;
}

// Reads the shape between two nodes and appends it as one polyline. KErrNone does not prove that
// something was added, as a full tree also returns it.
int32_t CRoadAheadPolylines::AddPolyline(const TNodeRec& aFrom, const TNodeRec& aTo, int32_t aDistance,
                                         uint8_t aFlags) {
    const int32_t count = iMap->MatchLineShape(aFrom, aTo, iShape.data(), int32_t(iShape.size()));
    if (count < 2) return KErrMapRead;
    // The point count is stored less two in 8 bits, so 2 points are stored as 0 and 257 points as
    // 255, the largest value that fits.
    const int32_t points = std::min(count, 257);
    if (iPoints.Count() + points > KMaxPoints) return KErrNone;  // the tree is full: it grows no further
    TRoadPolyline p;
    p.iFromNode = uint32_t(aFrom.iId);
    p.iToNode = uint32_t(aTo.iId);
    p.iDistance = aDistance;
    p.iFirstPoint = int16_t(iPoints.Count());
    p.iPointCount = uint8_t(points - 2);
    p.iFlags = aFlags;
    // Top takes the smallest y and bottom the largest. NearestPoint uses this box to pass over
    // polylines that are too far away.
    TRect bounds(iShape[0].x, iShape[0].y, iShape[0].x, iShape[0].y);
    // Reserving up front matters because the result of the appends in the loop is not checked.
    if (iPoints.Reserve(iPoints.Count() + points) != KErrNone) return KErrNoMemory;
    for (int32_t k = 0; k < points; ++k) {
        const TPoint& q = iShape[size_t(k)];
        bounds.left = std::min(bounds.left, q.x);
        bounds.top = std::min(bounds.top, q.y);
        bounds.right = std::max(bounds.right, q.x);
        bounds.bottom = std::max(bounds.bottom, q.y);
        iPoints.Append(q);
    }
    p.iBounds = bounds;
    if (iPolylines.Append(p) != KErrNone) {
        // Takes the points back out, so that the point array never holds points without a
        // polyline.
        iPoints.DeleteRange(p.iFirstPoint, points);
        return KErrNoMemory;
    }
    return KErrNone;
}

// Moves iPosition to the projection of the point on the nearest segment of one polyline. The
// return value is counted from the start of that segment, whereas iPosition is counted from the
// start of the tree. An index out of range returns 0 and leaves iPosition alone.
int32_t CRoadAheadPolylines::ProjectOn(int32_t aIndex, const TPoint& aPoint) {
    if (aIndex < 0 || aIndex >= iPolylines.Count()) return 0;
    const TRoadPolyline& p = iPolylines[aIndex];
    const int32_t cosFactor = CosLatitude(aPoint.y);
    int64_t best = -1;
    int32_t segment = 0;
    for (int32_t k = 0; k + 1 < p.Points(); ++k) {
        const int64_t d = DistanceToSegment(&iPoints[p.iFirstPoint + k], aPoint, cosFactor);
        // A negative best means no segment has been measured yet. On a tie the earlier segment
        // stays.
        if (best < 0 || d < best) {
            best = d;
            segment = k;
        }
    }
    const TPoint projection = Projection(aIndex, segment, aPoint);
    const int32_t along = MapDistance(iPoints[p.iFirstPoint + segment], projection);
    iPosition = AlongTo(aIndex, segment, projection);
    return along;
}

TPoint CRoadAheadPolylines::Projection(int32_t aPolyline, int32_t aSegment, const TPoint& aPoint) const {
    TPoint out;
    PointToSegment(out, &iPoints[iPolylines[aPolyline].iFirstPoint + aSegment], aPoint);
    return out;
}

// Adds the polyline's own start, the whole segments before aSegment and the part up to the
// projection. A start of 500 m, segments of 40 m and 60 m and 15 m into the third give 615 m.
int32_t CRoadAheadPolylines::AlongTo(int32_t aPolyline, int32_t aSegment, const TPoint& aProjection) const {
    const TRoadPolyline& p = iPolylines[aPolyline];
    int32_t along = p.iDistance;
    for (int32_t k = 0; k < aSegment; ++k)
        along += MapDistance(iPoints[p.iFirstPoint + k], iPoints[p.iFirstPoint + k + 1]);
    return along + MapDistance(iPoints[p.iFirstPoint + aSegment], aProjection);
}

int32_t CRoadAheadPolylines::Build(const TLineRec& aLine, const TPoint& aPosition, CRouteBase* aRoute,
                                   int32_t aRouteIndex, int32_t aHorizon) {
    if (!iMap || !iMap->IsOpen()) return KErrNotReady;
    iHorizon = aHorizon;
    // A new route (or a route where there was none, or none where there
    // was one) makes the tree anew.
    const int32_t generation = aRoute ? aRoute->GetGeneration() : -1;
    if (generation != iRouteGeneration) Clear();
    iRouteGeneration = generation;
    // Index of the route node at which the present line ends. With aRouteIndex 4 it is 5, and
    // growth looks for a continuation to node 6.
    int32_t routeIndex = aRoute && aRouteIndex >= 0 ? aRouteIndex + 1 : -1;
    if (iPolylines.Count() > 0) {
        int32_t found = -1;
        for (int32_t i = 0; i < iPolylines.Count(); ++i) {
            const TRoadPolyline& p = iPolylines[i];
            if (p.iFromNode == uint32_t(aLine.iFrom) && p.iToNode == uint32_t(aLine.iTo)) {
                found = i;
                break;
            }
            if (p.iFlags & KPolylineBranched) {
                // Past a branch the tree may hold ways not taken: grown afresh,
                // at least as far as it reached.
                iHorizon = std::max(iHorizon, iSavedPosition + iSavedHorizon - iPosition);
                break;
            }
        }
        if (found < 0) Clear();
        else DropFirst(found);
    }
    if (iPolylines.Count() == 0) {
        TNodeRec from, to;
        if (!iMap->ReadNode(aLine.iFrom, &from) || !iMap->ReadNode(aLine.iTo, &to)) return KErrMapRead;
        const int32_t r = AddPolyline(from, to, 0, uint8_t(KPolylineToGrow | (aRoute ? KPolylineOnRoute : 0)));
        if (r != KErrNone) return r;
        if (iPolylines.Count() == 0) return KErrNone;
    }
    // Index 0 is the present line by now, whether the tree was trimmed or started anew.
    ProjectOn(0, aPosition);
    // Growth: the route index counts along the polylines of the route.
    int32_t i = 0;
    // Growth runs from front to back and stops at the first polyline beyond the horizon, so the
    // ones already grown stand at the front. Each of them on the route moves the route index on by
    // one node.
    while (i < iPolylines.Count() && !(iPolylines[i].iFlags & KPolylineToGrow)) {
        if ((iPolylines[i].iFlags & KPolylineOnRoute) && routeIndex >= 0) ++routeIndex;
        ++i;
    }
    const int32_t nodeCount = aRoute ? aRoute->NodeCount() : 0;
    for (; i < iPolylines.Count(); ++i) {
        // A copy and not a reference, because AddPolyline appends to iPolylines and may move its
        // elements.
        TRoadPolyline parent = iPolylines[i];
        if (!(parent.iFlags & KPolylineToGrow)) continue;
        // With position 120 and horizon 1000, a polyline starting at 1120 or later is not grown in
        // this call. It keeps its flag for a later one.
        if (parent.iDistance >= iHorizon + iPosition) break;
        TNodeRec node;
        if (!iMap->ReadNode(int32_t(parent.iToNode), &node)) return KErrMapRead;
        const int32_t n = iMap->ReadNodeLines(node, 0, iLineBuffer.data(), int32_t(iLineBuffer.size()));
        if (n < 0) return KErrMapRead;
        int32_t arrival = -1;
        int32_t arrivingForm = -1;
        for (int32_t k = 0; k < n; ++k) {
            if (uint32_t(iLineBuffer[size_t(k)].iTo) == parent.iFromNode) {
                // The line leading back to where we came from gives the direction of arrival once
                // turned by half of the eight sectors: sector 6 becomes (6 + 4) & 7 = 2.
                arrival = (iLineBuffer[size_t(k)].iSector + 4) & 7;
                arrivingForm = FormOf(iLineBuffer[size_t(k)]);
            }
        }
        // After a second branch the tolerance for turns ends, and only ways straight on or along
        // the route are followed.
        const bool heuristics = !(parent.iFlags & KPolylineBranched2);
        // The upper bound keeps routeIndex + 1 within the nodes of the route.
        const bool routeParent = (parent.iFlags & KPolylineOnRoute) && routeIndex >= 0 && routeIndex < nodeCount - 1;
        struct TCandidate {
            int32_t iLine;
            bool iPlausible;
            bool iRouteNext;
        };
        // Has as many places as iLineBuffer has lines, so the two sizes must stay equal.
        TCandidate candidates[KLineBufferLines];
        int32_t others = 0, plausible = 0;
        for (int32_t k = 0; k < n; ++k) {
            TLineRec& line = iLineBuffer[size_t(k)];
            // The way straight back is no candidate, so the tree does not turn round at a node.
            if (uint32_t(line.iTo) == parent.iFromNode) continue;
            const bool routeNext = routeParent && uint32_t(line.iTo) == aRoute->Node(routeIndex + 1).iNodeId;
            const bool enterable = !(iMap->GetLineFlags(line) & 0x10);
            bool ok = false;
            if (enterable) {
                // Difference in eighths of a turn, where 0 is straight on and 1 or 7 is one sector
                // aside: arrival 2 and line sector 3 give (2 - 3 + 8) & 7 = 7. If no line back was
                // found, every line counts as straight on.
                const int32_t d = arrival < 0 ? 0 : (arrival - int32_t(line.iSector) + 8) & 7;
                ok = d == 0 || (heuristics && (d == 1 || d == 7 || arrivingForm == 3 || FormOf(line) == 3));
            }
            // The next line of the route is accepted whatever its angle and flags say.
            ok = ok || routeNext;
            candidates[others++] = TCandidate{k, ok, routeNext};
            if (ok) ++plausible;
        }
        bool branching = plausible > 1;
        // If nothing looks plausible, all the candidates are added rather than ending the tree
        // here, including those rejected by the 0x10 flag, and they count as branches.
        const bool addAll = heuristics && plausible == 0;
        if (addAll) branching = true;
        for (int32_t c = 0; c < others; ++c) {
            const TCandidate& cand = candidates[c];
            const bool add = cand.iRouteNext || cand.iPlausible || (heuristics && (others == 1 || addAll));
            if (!add) continue;
            const TLineRec& line = iLineBuffer[size_t(cand.iLine)];
            // A line already in the tree in either direction is left out, which ends growth where
            // roads form a loop.
            if (Contains(uint32_t(node.iId), uint32_t(line.iTo))) continue;
            // The child inherits KPolylineToGrow along with the branch count, so this same loop
            // reaches it later. The route flag is not inherited but earned by each line.
            uint8_t flags = uint8_t(parent.iFlags & ~KPolylineOnRoute);
            // The branch count: one junction gives 0x02, a second 0x04.
            if (branching && !(flags & KPolylineBranched2)) flags = uint8_t(flags + KPolylineBranched);
            if (cand.iRouteNext) flags |= KPolylineOnRoute;
            TNodeRec to;
            if (!iMap->ReadNode(line.iTo, &to)) return KErrMapRead;
            const int32_t r = AddPolyline(node, to, parent.iDistance + LengthOf(i), flags);
            if (r == KErrMapRead) return r;
            // Records how far the tree reaches, for a later Build that has to grow it afresh.
            iSavedHorizon = iHorizon;
            iSavedPosition = iPosition;
        }
        // Cleared only after all the children are handled. If a map read fails before this, the
        // flag stays and the next Build tries the node again, with Contains keeping out children
        // already added.
        iPolylines[i].iFlags &= uint8_t(~KPolylineToGrow);
        if ((iPolylines[i].iFlags & KPolylineOnRoute) && routeIndex >= 0) ++routeIndex;
    }
    return KErrNone;
}

// Returns 1 if the present line is in the tree and no polyline up to and including it carries the
// 0x02 branch flag, otherwise 0. The position is updated even when such a flag makes the result 0.
int32_t CRoadAheadPolylines::Reposition(const TLineRec& aLine, const TPoint& aPosition, CRouteBase* aRoute) {
    if (iPolylines.Count() == 0) return 0;
    const int32_t generation = aRoute ? aRoute->GetGeneration() : -1;
    if (generation != iRouteGeneration) return 0;
    const int32_t found = Find(uint32_t(aLine.iFrom), uint32_t(aLine.iTo));
    if (found < 0) return 0;
    ProjectOn(found, aPosition);
    for (int32_t i = 0; i <= found; ++i)
        if (iPolylines[i].iFlags & KPolylineBranched) return 0;
    return 1;
}

// Returns how far along the tree the nearest point lies, or -1 if it is outside the radius, behind
// the present position or, with aOnlyRoute, off the route. aOut is written only on success.
int32_t CRoadAheadPolylines::NearestPoint(const TPoint& aPoint, int32_t aRadius, int32_t aOnlyRoute,
                                          TNearestPolylinePoint* aOut) {
    if (iPolylines.Count() == 0) return -1;
    const int32_t cosFactor = CosLatitude(aPoint.y);
    TNearestPolylinePoint best;
    best.iPolyline = 0;
    best.iSegment = 0;
    // The first segment serves as the starting value even when it is not on the route, which is
    // why the route flag is checked again after the loop.
    best.iSquaredDistance = DistanceToSegment(&iPoints[iPolylines[0].iFirstPoint], aPoint, cosFactor);
    int32_t metres = SquaredToMetres(best.iSquaredDistance);
    for (int32_t i = 0; i < iPolylines.Count(); ++i) {
        const TRoadPolyline& p = iPolylines[i];
        if (aOnlyRoute && !(p.iFlags & KPolylineOnRoute)) continue;
        const int32_t toBox = DistanceToRect(aPoint, p.iBounds);
        // No segment can be nearer than the box around it. With a best of 40 m, a polyline whose
        // box is 55 m away is passed over without measuring its segments.
        if (toBox > metres || toBox > aRadius) continue;
        for (int32_t k = 0; k + 1 < p.Points(); ++k) {
            const int64_t d = DistanceToSegment(&iPoints[p.iFirstPoint + k], aPoint, cosFactor);
            if (d < best.iSquaredDistance) {
                best.iSquaredDistance = d;
                best.iPolyline = i;
                best.iSegment = k;
            }
        }
        metres = SquaredToMetres(best.iSquaredDistance);
    }
    if (aOnlyRoute && !(iPolylines[best.iPolyline].iFlags & KPolylineOnRoute)) return -1;
    const TPoint projection = Projection(best.iPolyline, best.iSegment, aPoint);
    if (MapDistance(aPoint, projection) > aRadius) return -1;
    const int32_t along = AlongTo(best.iPolyline, best.iSegment, projection);
    if (along < iPosition) return -1;
    if (aOut) *aOut = best;
    return along;
}

// Looks for another road that is nearer to the point than the tree is and to which the point seems
// to belong. Returns 1 and fills aOut if there is one. A road that cannot be read is skipped.
int32_t CRoadAheadPolylines::NearerRoad(const TPoint& aPoint, int32_t aRadius, const TLineRec& aOwn,
                                        int64_t aTreeSquared, const TPoint& aTreeProjection, int32_t aLateral,
                                        int32_t aMotorwayRule, TLineRec& aOut) {
    TRect box;
    BoundingBoxAround(box, aPoint, aRadius);
    std::vector<TRoadID> roads(KAreaRoads);
    const int32_t n = iMap->MatchLinesInArea(box, roads.data(), KAreaRoads);
    if (n <= 0) return 0;
    const int32_t cosFactor = CosLatitude(aPoint.y);
    int64_t best = -1;
    TPoint bestProjection;
    TLineRec bestLine;
    for (int32_t r = 0; r < n; ++r) {
        TNodeRec from, to;
        if (!iMap->ReadNode(int32_t(roads[size_t(r)] & 0x0FFFFFFFu), &from)) continue;
        TLineRec line;
        if (iMap->MatchReadLineAt(from, int32_t(roads[size_t(r)] >> 28), line) < 0) continue;
        // Set here because the comparison with aOwn and the line handed out in aOut both rely on
        // it.
        line.iFrom = from.iId;
        if ((line.iClass & 0xF) > 10) continue;
        if ((line.iFrom == aOwn.iFrom && line.iTo == aOwn.iTo) || (line.iFrom == aOwn.iTo && line.iTo == aOwn.iFrom))
            continue;
        if (!iMap->ReadNode(line.iTo, &to)) continue;
        const int32_t count = iMap->MatchLineShape(from, to, iShape.data(), int32_t(iShape.size()));
        for (int32_t k = 0; k + 1 < count; ++k) {
            const int64_t d = DistanceToSegment(&iShape[size_t(k)], aPoint, cosFactor);
            if (best < 0 || d < best) {
                best = d;
                PointToSegment(bestProjection, &iShape[size_t(k)], aPoint);
                bestLine = line;
            }
        }
    }
    // Both squares use the cosine at aPoint's latitude, so they can be compared directly. A tie
    // goes to the tree.
    if (best < 0 || best >= aTreeSquared) return 0;
    // Only the nearest road is tested against this rule; a more distant one that would satisfy it
    // is not tried.
    if (aMotorwayRule && ((bestLine.iClass & 0xF) != 0 || (iMap->GetLineFlags(bestLine) & 0x18) == 0)) return 0;
    const int32_t c = MapDistance(aPoint, bestProjection);
    // With a lateral distance of 30 m, a road 12 m away takes the point because 12 is below 15. A
    // road 20 m away takes it only if the two projections are less than 30 m apart.
    const bool belongs = (c < aLateral && MapDistance(aTreeProjection, bestProjection) < aLateral) || c < 4 ||
                         c < aLateral / 2;
    if (!belongs) return 0;
    aOut = bestLine;
    return 1;
}

// Returns the sideways distance of the point from the road, doubled on the far side, or -1 if the
// point is not ahead or belongs to another road. aOutDistance receives the distance along the tree
// even when a later test returns -1.
int32_t CRoadAheadPolylines::DistanceAheadOnRoad(const TPoint& aPoint, int32_t* aOutDistance, int32_t aRadius,
                                                 int32_t aOnlyRoute, uint32_t aKind) {
    TNearestPolylinePoint nearest;
    const int32_t along = NearestPoint(aPoint, aRadius, aOnlyRoute, &nearest);
    if (aOutDistance) *aOutDistance = along;
    if (along < 0) return -1;
    const TRoadPolyline& p = iPolylines[nearest.iPolyline];
    const TPoint* segment = &iPoints[p.iFirstPoint + nearest.iSegment];
    const TPoint projection = Projection(nearest.iPolyline, nearest.iSegment, aPoint);
    const int32_t lateral = MapDistance(aPoint, projection);
    bool farSide = false;
    // A point exactly on the line has no side, and a bearing to it would mean nothing.
    if (lateral > 0) {
        // Adding 720 keeps the operand of % positive: bearings 10 and 350 give 380 and then 20. A
        // result below 180 is right of the direction of travel, which is the far side where
        // traffic keeps left.
        const int32_t relative = (MapBearing(projection, aPoint) - MapBearing(segment[0], segment[1]) + 720) % 360;
        farSide = (iMap->IsLeftHandTraffic(aPoint) != 0) == (relative < 180);
    }
    const TPoint centre = iMap->MapCentre();
    const bool strictMap = iMap->IsInTaiwan(centre) || iMap->IsInChina(centre);
    // Up to 3 m from the line the point is accepted without looking at other roads, except on maps
    // centred in Taiwan or China.
    if (lateral > 3 || strictMap) {
        TNodeRec from;
        TLineRec own;
        if (!iMap->ReadNode(int32_t(p.iFromNode), &from) || iMap->MatchReadLineTo(from, int32_t(p.iToNode), own) < 0)
            return -1;
        own.iFrom = from.iId;
        const uint32_t direction = iMap->GetLineFlags(own) & 0x18;
        TLineRec nearer;
        // This case comes before the far side test, so on such a road the side alone does not
        // reject a point and only doubles the result.
        if ((own.iClass & 0xF) == 0 && direction == 0x08) {
            if (!(aKind == 1 || aKind == 6 || aKind == 9)) {
                if (NearerRoad(aPoint, aRadius, own, nearest.iSquaredDistance, projection, lateral, 1, nearer)) {
                    if (strictMap) return -1;
                    // A motorway's other carriageway: the point still counts
                    // when that road runs beside this one.
                    if (iMap->GetAngleBetweenLines(own, nearer, aRadius, nullptr) != 1) return -1;
                }
            }
        } else if (farSide) {
            if (!(aKind == 1 || aKind == 6 || aKind == 9 || aKind == 10 || aKind == 11)) {
                if (direction != 0x08) return -1;
                if (NearerRoad(aPoint, aRadius, own, nearest.iSquaredDistance, projection, lateral, 0, nearer))
                    return -1;
            }
        }
    }
    return farSide ? lateral * 2 : lateral;
}

// Finds the place aBack metres before the point, measured along the tree, and returns the distance
// actually found between the two, or -1. aOut may already be written when the final check fails.
int32_t CRoadAheadPolylines::PointAhead(TPoint* aOut, const TPoint& aPoint, int32_t aBack, int32_t aRadius,
                                        int32_t aOnlyRoute) {
    TNearestPolylinePoint nearest;
    const int32_t d = NearestPoint(aPoint, aRadius, aOnlyRoute, &nearest);
    if (d < 0 || !aOut) return -1;
    const int32_t target = d - aBack;
    int32_t current = nearest.iPolyline;
    // Back along the chain of polylines that leads to the nearest one.
    while (current >= 0 && iPolylines[current].iDistance > target) {
        int32_t parent = -1;
        // Searching lower indices is enough, because a parent is always appended before its
        // children.
        for (int32_t j = current - 1; j >= 0; --j) {
            if (iPolylines[j].iToNode == iPolylines[current].iFromNode &&
                (!aOnlyRoute || (iPolylines[j].iFlags & KPolylineOnRoute))) {
                parent = j;
                break;
            }
        }
        current = parent;
    }
    if (current < 0 || target < 0) return -1;
    const TRoadPolyline& p = iPolylines[current];
    const int32_t offset = target - p.iDistance;
    if (offset > LengthOf(current)) return -1;
    PointAlongPolyline(*aOut, &iPoints[p.iFirstPoint], p.Points(), offset, -1, nullptr, nullptr);
    // The new place is looked up like any other point, so one behind the present position is
    // refused here.
    const int32_t back = NearestPoint(*aOut, aRadius, aOnlyRoute, nullptr);
    return back < 0 ? -1 : d - back;
}

/*
 * Answers the map renderer's questions about a route by reading the route object afresh on each
 * call, with no copy kept here. Route() is virtual, so the code asks it rather than the stored
 * pointer. Each query first makes sure there is a valid route, and without one gives an empty
 * view, a default point or a fallback value. For the ends, Place takes the shape of the first or
 * last line from the map, and DistanceAlongShape finds the nearest spot on it and the metres
 * leading there.
 */
#include "app/environment/RouteDrawSource.h"

#include <vector>

#include "foundation/geometry/MapDistance.h"
#include "routing/route/Route.h"

namespace {

// The point of the piece a -> b nearest to aPoint.
TPoint NearestOnPiece(const TPoint& aA, const TPoint& aB, const TPoint& aPoint) {
    const double dx = double(aB.x) - aA.x, dy = double(aB.y) - aA.y;
    const double length = dx * dx + dy * dy;
    // Two equal points give no direction, and the division below would be by zero.
    if (length <= 0) return aA;
    double t = ((double(aPoint.x) - aA.x) * dx + (double(aPoint.y) - aA.y) * dy) / length;
    // Clamping keeps the result between the two ends when the foot of the perpendicular falls
    // outside the piece.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    // The cast cuts towards zero, so half a unit is added away from zero first: 2.6 becomes 3 and
    // -2.6 becomes -3.
    return TPoint(aA.x + int32_t(dx * t + (dx * t >= 0 ? 0.5 : -0.5)), aA.y + int32_t(dy * t + (dy * t >= 0 ? 0.5 : -0.5)));
}

bool IsSet(const TRoutePlace& aPoint) { return aPoint.iKind != TRoutePlace::EEmpty; }

} // namespace

int32_t CRouteDrawSource::IsValid() const {
    const CRoute* route = Route();
    return route && route->IsValid() ? 1 : 0;
}

int32_t CRouteDrawSource::NodeCount() const { return IsValid() ? Route()->NodeCount() : 0; }

int32_t CRouteDrawSource::Generation() const { return IsValid() ? Route()->GetGeneration() : -1; }

TRouteNodeView CRouteDrawSource::Node(int32_t aIndex) const {
    TRouteNodeView view;
    if (aIndex < 0 || aIndex >= NodeCount()) return view;
    const CRoute& route = *Route();
    const TRouteNodeInfo& node = route.Node(aIndex);
    view.iMapNode = int32_t(node.iNodeId);
    view.iDistance = node.iLength;
    view.iLineClass = node.iClass;
    if (aIndex + 1 < route.NodeCount()) {
        view.iNextNode = int32_t(route.Node(aIndex + 1).iNodeId);
        // The one-way bits as the map keeps them on the line driven.
        std::vector<TMapLineEnd> lines;
        iShapes.NodeLines(view.iMapNode, lines);
        const size_t index = node.iLineIndex;
        // The index comes from the route and the list from the map, so the flags count only if
        // that entry really leads to the next node; otherwise the direction keeps its default.
        if (index < lines.size() && lines[index].iTo == view.iNextNode)
            view.iDirection = uint8_t(lines[index].iFlags & 0x18);
    }
    return view;
}

int32_t CRouteDrawSource::LineToNext(int32_t aIndex) const {
    // The last node has no line after it: with 5 nodes, indices 0 to 3 have one.
    if (aIndex < 0 || aIndex + 1 >= NodeCount()) return KNoLine;
    return Route()->Node(aIndex).iLineIndex;
}

TPoint CRouteDrawSource::StartPoint() const {
    if (!IsValid()) return TPoint();
    const TRouteNodeInfo& first = Route()->Node(0);
    return TPoint(first.iX, first.iY);
}

TPoint CRouteDrawSource::EndPoint() const {
    if (!IsValid()) return TPoint();
    const CRoute& route = *Route();
    const TRoutePlace& destination = route.Destination();
    // A destination along a road ends the route part way down its last line, not at the last node.
    if (IsSet(destination) && !destination.IsNodeLike()) return route.DestinationPointOnRoad();
    TPoint end;
    // The map's position of the last node comes first; the route's own coordinates stand in when
    // the map can't give it.
    if (!iShapes.NodePosition(int32_t(route.Node(route.NodeCount() - 1).iNodeId), end)) {
        const TRouteNodeInfo& last = route.Node(route.NodeCount() - 1);
        end = TPoint(last.iX, last.iY);
    }
    return end;
}

TPoint CRouteDrawSource::Departure() const {
    if (!IsValid()) return TPoint();
    const TRoutePlace& departure = Route()->Departure();
    return IsSet(departure) && departure.iEntered != TPoint() ? departure.iEntered : StartPoint();
}

TPoint CRouteDrawSource::Destination() const {
    if (!IsValid()) return TPoint();
    const TRoutePlace& destination = Route()->Destination();
    return IsSet(destination) && destination.iEntered != TPoint() ? destination.iEntered : EndPoint();
}

int32_t CRouteDrawSource::RoutePositionOfLine(int32_t aFromNode, int32_t aToNode) const {
    // A negative id would turn into a huge unsigned one in the casts below.
    if (!IsValid() || aFromNode < 0 || aToNode < 0) return -1;
    return Route()->FindLineBetween(uint32_t(aFromNode), uint32_t(aToNode));
}

int32_t DistanceAlongShape(const std::vector<TPoint>& aShape, const TPoint& aPoint, int32_t* aPiece) {
    if (aShape.size() < 2) return -1;
    int64_t best = INT64_MAX;
    size_t piece = 0;
    TPoint onLine = aShape[0];
    for (size_t i = 0; i + 1 < aShape.size(); ++i) {
        const TPoint candidate = NearestOnPiece(aShape[i], aShape[i + 1], aPoint);
        const int64_t dx = int64_t(candidate.x) - aPoint.x, dy = int64_t(candidate.y) - aPoint.y;
        // Squared distances are enough to compare. With the strict test the earlier piece wins a
        // tie, as at a corner shared by two pieces.
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            piece = i;
            onLine = candidate;
        }
    }
    int32_t along = 0;
    // Whole pieces before the chosen one, then the part of it up to the spot: pieces of 30 m and
    // 50 m with the spot 20 m into the second give 50, and piece 1.
    for (size_t i = 0; i < piece; ++i) along += MapDistance(aShape[i], aShape[i + 1]);
    if (aPiece) *aPiece = int32_t(piece);
    return along + MapDistance(aShape[piece], onLine);
}

CRouteDrawSource::TPlace CRouteDrawSource::Place(bool aStart) const {
    TPlace place;
    const int32_t n = NodeCount();
    if (n < 2) return place;
    const CRoute& route = *Route();
    // The last line runs from the last node but one: with 5 nodes, from 3 to 4. The end's offset
    // therefore counts from node 3, not back from the end.
    const int32_t from = aStart ? 0 : n - 2;
    std::vector<TPoint> shape;
    if (!iShapes.LineShape(int32_t(route.Node(from).iNodeId), int32_t(route.Node(from + 1).iNodeId), shape)) return place;
    const int32_t along = DistanceAlongShape(shape, aStart ? StartPoint() : EndPoint(), &place.iPiece);
    place.iOffset = along < 0 ? 0 : along;
    return place;
}

/*
 * Converts between the places a request stores and the points the search works on, in both
 * directions, and makes places from map positions by snapping to a road. The search-to-place
 * direction needs no map, while the other one reads it to check the line, to project onto it or to
 * fetch a node's coordinates. Sides are coded differently in the two forms, so the two conversions
 * must be changed together.
 */
#include "routing/PlanPlaces.h"

#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "routing/search/SnapPoint.h"

int32_t SearchPointOfPlace(MRoadGraph& aMap, const TRoutePlace& aPlace, TSearchPoint& aOut) {
    // The output is reset and given the point and title before any check, so a failing call still
    // overwrites aOut.
    aOut = TSearchPoint();
    aOut.iPoint = aPlace.iPoint;
    aOut.iTitle = aPlace.iTitle;
    switch (aPlace.iKind) {
    case TRoutePlace::EEmpty:
        return -1;
    case TRoutePlace::EPosition:
        aOut.iKind = TSearchPoint::KRaw;
        return 0;
    case TRoutePlace::EOnLine:
    case TRoutePlace::EAddressOnLine: {
        aOut.iKind = TSearchPoint::KOnLine;
        aOut.iFirst = aPlace.iNode;
        aOut.iSecond = aPlace.iSecondNode;
        // The two nodes must be joined by a line before the projection is tried; otherwise the
        // place is refused with -1.
        if (aMap.FindLineIndexAtNode(aPlace.iNode, aPlace.iSecondNode) < 0) return -1;
        TPoint nearest;
        int32_t piece = 0, fromA = 0, toB = 0;
        const int32_t d = aMap.ProjectOnLine(aPlace.iPoint, aPlace.iNode, aPlace.iSecondNode, &nearest, &piece,
                                             &fromA, &toB);
        if (d < 0) return d;
        aOut.iPoint = nearest;
        aOut.iPart[0] = fromA;
        aOut.iPart[1] = toB;
        // Side 1 becomes 2, side 0 becomes 1 and any other value 0 (no side). PlaceOfSearchPoint
        // undoes this and writes 0x80 for no side.
        aOut.iSide = aPlace.iSide == 1 ? 2 : aPlace.iSide == 0 ? 1 : 0;
        return 0;
    }
    default:
        if (aPlace.iNode < 0) return -1;
        aOut.iKind = TSearchPoint::KNode;
        aOut.iNode = aPlace.iNode;
        aOut.iCityRadius = aPlace.iCityRadius;
        TNodeRec rec;
        if (!aMap.ReadNode(aPlace.iNode, &rec)) return KErrMapRead;
        // A node place takes the node's own coordinates from the map, replacing the point stored
        // in the place.
        aOut.iPoint = TPoint(rec.iX, rec.iY);
        return 0;
    }
}

TRoutePlace PlaceOfSearchPoint(const TSearchPoint& aPoint) {
    TRoutePlace p;
    p.iEntered = p.iPoint = aPoint.iPoint;
    p.iTitle = aPoint.iTitle;
    switch (aPoint.iKind) {
    case TSearchPoint::KRaw:
        p.iKind = TRoutePlace::EPosition;
        break;
    case TSearchPoint::KOnLine:
        p.iKind = TRoutePlace::EOnLine;
        p.iNode = aPoint.iFirst;
        p.iSecondNode = aPoint.iSecond;
        p.iShapeIndex = 0;
        p.iSide = aPoint.iSide == 2 ? 1 : aPoint.iSide == 1 ? 0 : 0x80;
        break;
    case TSearchPoint::KNodeList:
        p.iKind = TRoutePlace::ENode;
        p.iNode = aPoint.iNodes.empty() ? aPoint.iNode : aPoint.iNodes.front();
        break;
    default:
        p.iKind = TRoutePlace::ENode;
        p.iNode = aPoint.iNode;
        p.iCityRadius = aPoint.iCityRadius;
        break;
    }
    return p;
}

int32_t PlaceOnNearestRoad(MRoadGraph& aMap, const TPoint& aPoint, int32_t aRadius, TRoutePlace& aOut) {
    TSearchPoint snapped;
    const int32_t r = SnapToLine(aMap, aPoint, aRadius, snapped);
    if (r != 0) return r;
    aOut = PlaceOfSearchPoint(snapped);
    // PlaceOfSearchPoint set iEntered to the snapped point; the position asked for is put back
    // here, so iPoint and iEntered can differ. On a failed snap aOut stays untouched.
    aOut.iEntered = aPoint;
    return 0;
}

void TitlePlaceByRoad(MRoadGraph& aMap, TRoutePlace& aPlace) {
    if (!aPlace.iTitle.empty() || (aPlace.iKind != TRoutePlace::EOnLine && aPlace.iKind != TRoutePlace::EAddressOnLine))
        return;
    TSearchPoint point;
    point.iKind = TSearchPoint::KOnLine;
    point.iFirst = aPlace.iNode;
    point.iSecond = aPlace.iSecondNode;
    TitleByRoad(aMap, point);
    aPlace.iTitle = point.iTitle;
}

bool IsSamePlace(const TRoutePlace& aA, const TRoutePlace& aB) {
    if (aA.iKind != aB.iKind) return false;
    if (aA.iKind == TRoutePlace::EEmpty) return true;
    if (aA.iKind == TRoutePlace::EPosition) return aA.iPoint == aB.iPoint;
    if (aA.iKind == TRoutePlace::EOnLine || aA.iKind == TRoutePlace::EAddressOnLine) {
        // A line counts as the same in either direction: 5 to 9 matches 9 to 5, provided the
        // points agree.
        const bool sameLine = (aA.iNode == aB.iNode && aA.iSecondNode == aB.iSecondNode) ||
                              (aA.iNode == aB.iSecondNode && aA.iSecondNode == aB.iNode);
        return sameLine && aA.iPoint == aB.iPoint;
    }
    // Places of the node kinds compare by node number alone.
    return aA.iNode == aB.iNode;
}

CRouteRoads* SharedRoads(const std::vector<TRoadID>& aRoads) {
    return CRouteRoads::New(aRoads.data(), int32_t(aRoads.size()));
}

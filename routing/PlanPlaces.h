// Route places (what a request holds) and route points (what the search
// takes), one into the other, and a place from a map position.
#pragma once
#include <cstdint>
#include <vector>

#include "routing/route/Route.h"
#include "routing/search/RouteFinder.h"

class MRoadGraph;

// The search's point of a place: a node place as its node, a place on a
// line with its parts along the line, a position as a bare position (the
// search ties it to the roads around it). 0, -1 for an empty place or a
// line the map does not join, or a negative map code.
int32_t SearchPointOfPlace(MRoadGraph& aMap, const TRoutePlace& aPlace, TSearchPoint& aOut);
// The place of a search point (a node list: its first node).
TRoutePlace PlaceOfSearchPoint(const TSearchPoint& aPoint);
// The place on the nearest road within aRadius metres of aPoint, titled by
// that road: 0, -1 no road so near, or a negative map code. (Both ways
// between places and search points carry the title.)
int32_t PlaceOnNearestRoad(MRoadGraph& aMap, const TPoint& aPoint, int32_t aRadius, TRoutePlace& aOut);
// Titles a place on a line that has no title by its road (nothing for the
// other kinds): the saved route keeps no titles.
void TitlePlaceByRoad(MRoadGraph& aMap, TRoutePlace& aPlace);
// Whether two places stand for the same place (same kind and node or line,
// and the same point).
bool IsSamePlace(const TRoutePlace& aA, const TRoutePlace& aB);
// A road list as a shared list (null without memory).
CRouteRoads* SharedRoads(const std::vector<TRoadID>& aRoads);

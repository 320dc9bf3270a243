// Route points from map positions: the nearest roads within a radius.
#pragma once
#include <cstdint>

#include "routing/search/RouteFinder.h"

class MRoadGraph;
class CAvoid;

// How far the nodes of a line may lie from a point the line passes: half
// the longest line the map compiler writes (metres).
constexpr int32_t KLineReach = 500;

// Which lines may take a route point.
struct TLineChoice {
    int32_t iMaxClass = 10;
    bool iSkipClosed = false;  // lines closed both ways
    bool iSkipToll = false;
    CAvoid* iAvoid = nullptr;  // lines on this list (either way) are passed over
};

// Route points on the up to aMax lines nearest to aPoint (along their
// shapes) within aRadius metres, nearest first, each line once: their
// number, or a negative map code.
int32_t NearestLines(MRoadGraph& aMap, const TPoint& aPoint, int32_t aRadius, const TLineChoice& aChoice,
                     TSearchPoint* aOut, int32_t aMax);

// The name of the road a point on a line lies on, as its title (the map's
// display name; empty when the road has none or cannot be read).
void TitleByRoad(MRoadGraph& aMap, TSearchPoint& aPoint);

// The point on the nearest line within aRadius metres of aPoint, as a route
// point on that line titled by its road: 0, -1 when no line lies so near,
// or a negative map code.
int32_t SnapToLine(MRoadGraph& aMap, const TPoint& aPoint, int32_t aRadius, TSearchPoint& aOut);

// Where a vehicle standing at aPoint may start: the nearest drivable lines
// (no ferries, no closed roads; none on aAvoid, no toll roads with
// aAvoidToll), looked for in growing squares up to 8 km. A two-way road
// nearest stands alone; beside a one-way road the others within 50 m of it
// are kept too (the other carriageway, the other way round a square). Up to
// four route points on lines (KOnLine, heading 0), titled by their roads: their number, 0 when no
// road is near, or a negative map code.
int32_t DepartureCandidates(MRoadGraph& aMap, const TPoint& aPoint, CAvoid* aAvoid, bool aAvoidToll,
                            TSearchPoint aOut[4]);

// The route and traffic polylines of a pass: the points the route and the
// traffic-incident drawing collect (TRoutePoint, in the render cache), the
// 100 m direction marks along the route, the traffic classes' colours and
// the moving chevrons of traffic lines.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/containers/Array.h"
#include "foundation/geometry/Geometry.h"
#include "render/renderer/MapRenderCache.h"

class CRasterContext;

// Appends aPoint when the segment aFrom-aTo touches aClip: the level is
// clamped to -1..16 (in *aLevel too; none counts as 0) and stored + 1, with
// 0x40 when aFlag is set; aCounter counts the points appended. A segment
// outside aClip after appended points ends the section: the counter is
// cleared and *aSection increased, so that a line leaving the view and
// coming back forms two sections. 1 when appended, 0 when not, -4 when
// memory is short.
int32_t AppendRoutePoint(CSimpleArray<TRoutePoint>& aPoints, const TPoint& aFrom, const TPoint& aTo,
                         const TRect& aClip, int32_t aKind, const TPoint& aPoint, int32_t* aLevel, int32_t aFlag,
                         uint16_t* aSection, int32_t& aCounter);

// The distances along a route segment of aLength units, aCovered units
// after the last mark, at which marks fall (every 100 units): their count,
// at most aCapacity written.
int32_t RouteMarkDistances(int32_t aLength, int32_t aCovered, int32_t* aOut, int32_t aCapacity);
// The point aDistance units along aFrom-aTo of aLength units.
TPoint RouteMarkPoint(const TPoint& aFrom, const TPoint& aTo, int32_t aLength, int32_t aDistance);

// Traffic classes: 0xRRGGBB and the style index of the 8-bit class mode.
uint32_t TrafficClassColour(int32_t aClass);
int32_t TrafficClassStyle(int32_t aClass);

// Chevron size n and spacing for the class 1-2 road width aWidth.
struct TChevronSize {
    int32_t iSize;
    int32_t iSpacing;
};
TChevronSize ChevronSize(int32_t aWidth, int32_t aPerspective);
// The chevrons' offset along a traffic line of aClass at aClockMs: classes
// 4 and 5 stand; class 1 moves one spacing every 3 seconds, others every 6.
int32_t ChevronPhase(int32_t aClass, uint64_t aClockMs, int32_t aWidth, int32_t aPerspective);
// Chevrons along aFrom-aTo (raster units; aUnit raster units a pixel) from
// aPhase on, one every spacing: filled triangles, or dots for the smallest
// sizes. The phase left for the next segment.
int32_t DrawChevrons(CRasterContext& aRaster, const TPoint& aFrom, const TPoint& aTo, int32_t aPhase,
                     const TChevronSize& aSize, int32_t aUnit);

// Metres of the map along a shape of world points.
int32_t ShapeMetres(const std::vector<TPoint>& aShape);
// The point aMetres along a shape (map metres), and the index of the shape
// piece it lies on.
TPoint PointAlongShape(const std::vector<TPoint>& aShape, int32_t aMetres, int32_t& aPiece);

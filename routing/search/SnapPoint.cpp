#include "routing/search/SnapPoint.h"

#include <algorithm>
#include <cmath>

#include "DataCore/Database/AreaResolver.h"
#include "DataCore/Database/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"

int32_t SnapToLine(MRoadGraph& aMap, const TPoint& aPoint, int32_t aRadius, TSearchPoint& aOut) {
    CAreaResolver* resolver = aMap.NewAreaResolver();
    if (!resolver) return KErrNoMemory;
    const double c = std::cos(aPoint.y / 100000.0 * 3.14159265358979 / 180.0);
    TRect area;
    BoundingBoxAround(area, aPoint, aRadius + 1);
    const int32_t top = std::max(0, aMap.MaxNodeLevel());
    int32_t best = aRadius + 1;
    int32_t result = -1;
    const int32_t scan = aMap.BeginAreaScan(area, 0, top, *resolver);
    if (scan < 0) result = scan;
    int32_t segment[4];
    TLineRec* line;
    while (scan == 0 && (line = aMap.NextLineInArea(segment, *resolver, 0)) != nullptr) {
        if ((line->iClass & 0xF) > 10) continue;
        TNodeRec from, to;
        if (!aMap.ReadNode(line->iFrom, &from) || !aMap.ReadNode(line->iTo, &to)) continue;
        segment[0] = from.iX;
        segment[1] = from.iY;
        segment[2] = to.iX;
        segment[3] = to.iY;
        // The nearest point of the chord, with a cosine-scaled x so that the
        // fraction along it follows the metres.
        const double sx = c;
        const double ax = segment[0] * sx, ay = segment[1], bx = segment[2] * sx, by = segment[3];
        const double px = aPoint.x * sx, py = aPoint.y;
        const double lx = bx - ax, ly = by - ay;
        const double len2 = lx * lx + ly * ly;
        double t = len2 > 0 ? ((px - ax) * lx + (py - ay) * ly) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const TPoint on(static_cast<int32_t>(std::lround(segment[0] + t * (segment[2] - segment[0]))),
                        static_cast<int32_t>(std::lround(segment[1] + t * (segment[3] - segment[1]))));
        const int32_t d = MapDistance(on, aPoint);
        if (d >= best) continue;
        best = d;
        result = 0;
        aOut = TSearchPoint();
        aOut.iKind = TSearchPoint::KOnLine;
        aOut.iPoint = on;
        aOut.iFirst = line->iFrom;
        aOut.iSecond = line->iTo;
        const int32_t first = static_cast<int32_t>(std::lround(t * line->iLength));
        aOut.iPart[0] = first;
        aOut.iPart[1] = line->iLength - first;
        aMap.ReleaseLineBuffers(*line);
    }
    delete resolver;
    return result;
}

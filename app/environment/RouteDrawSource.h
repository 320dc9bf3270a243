// The planned route as the map renderer reads it: the route object's nodes,
// lines, ends and generation handed over through the renderer's route view.
#pragma once
#include <cstdint>
#include <vector>

#include "render/renderer/RouteSources.h"

class CRoute;

// Metres along a shape (world points) to the place on it nearest aPoint,
// with the index of the piece that place lies on in *aPiece; -1 for a shape
// of fewer than two points.
int32_t DistanceAlongShape(const std::vector<TPoint>& aShape, const TPoint& aPoint, int32_t* aPiece = nullptr);

class CRouteDrawSource : public MMapRouteSource {
public:
    // Both are borrowed; the shapes give the ends' places on their lines.
    explicit CRouteDrawSource(MMapShapeReader& aShapes, const CRoute* aRoute = nullptr)
        : iShapes(aShapes), iRoute(aRoute) {}

    // The route shown; none: nothing is drawn.
    virtual const CRoute* Route() const { return iRoute; }

    int32_t IsValid() const override;
    int32_t NodeCount() const override;
    int32_t Generation() const override;
    TRouteNodeView Node(int32_t aIndex) const override;
    int32_t LineToNext(int32_t aIndex) const override;
    TPoint StartPoint() const override;
    int32_t StartShapePosition() const override { return Place(true).iPiece; }
    int32_t StartOffset() const override { return Place(true).iOffset; }
    TPoint EndPoint() const override;
    int32_t EndShapePosition() const override { return Place(false).iPiece; }
    int32_t EndOffset() const override { return Place(false).iOffset; }
    TPoint Destination() const override;
    TPoint Departure() const override;
    int32_t RoutePositionOfLine(int32_t aFromNode, int32_t aToNode) const override;

private:
    // Where an end lies on the route's first (last) line: the shape piece
    // and the metres from the line's start.
    struct TPlace {
        int32_t iPiece = 0;
        int32_t iOffset = 0;
    };
    TPlace Place(bool aStart) const;

    MMapShapeReader& iShapes;
    const CRoute* iRoute;
};

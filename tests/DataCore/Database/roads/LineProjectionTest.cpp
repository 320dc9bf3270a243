// Points on lines: projection, points along lines and beside them, distances
// and the side of the road, on the L-shaped line P0-P1 (100 m east, then
// 100 m north) of a written map.
#include <gtest/gtest.h>

#include "DataCore/Database/streets/Location.h"
#include "tests/DataCore/Database/LineGeometryNetwork.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace line_projection_test {

namespace {

using test::TGeometryMap;
using test::TGeometryNetwork;

class LineProjection : public testing::Test {
protected:
    TPoint At(double aEast, double aNorth) const { return TGeometryNetwork::At(aEast, aNorth); }
    int32_t ShapeLength(bool aCounted) const {
        const TPoint corner = At(300, 300);
        return MapDistance(iMap.Pos("P0"), corner) + MapDistance(corner, iMap.Pos("P1")) + (aCounted ? 2 : 0);
    }

    TGeometryMap iMap;
    CData& iData = iMap.Data();
    const int32_t iP0 = iMap.Id("P0");
    const int32_t iP1 = iMap.Id("P1");
};

TEST_F(LineProjection, NearestPointWithDistancesBothWays) {
    const struct {
        TPoint iPoint;
        int32_t iPiece;
        TPoint iNearest;
    } rows[] = {
        {At(250, 290), 0, At(250, 300)},
        {At(320, 350), 1, At(300, 350)},
        {At(150, 300), 0, At(200, 300)},  // before the start: the start
        {At(250, 300), 0, At(250, 300)},  // on the line
    };
    for (const auto& row : rows) {
        TPoint nearest;
        int32_t piece = -1, fromA = 0, toB = 0;
        const int32_t d = iData.ProjectOnLine(row.iPoint, iP0, iP1, &nearest, &piece, &fromA, &toB);
        EXPECT_EQ(piece, row.iPiece);
        EXPECT_LE(MapDistance(nearest, row.iNearest), 1);
        EXPECT_EQ(d, MapDistance(nearest, row.iPoint));
        // Each piece counts one metre more, on both sides together, and the whole line one more.
        EXPECT_EQ(fromA + toB, ShapeLength(true) + 1);
        const int32_t before = row.iPiece == 0 ? MapDistance(iMap.Pos("P0"), nearest) + 1
                                               : MapDistance(iMap.Pos("P0"), At(300, 300)) + 1 +
                                                     MapDistance(At(300, 300), nearest) + 1;
        EXPECT_EQ(fromA, before);
    }
    // Only the nearest point is asked for.
    TPoint nearest;
    EXPECT_EQ(iData.ProjectOnLine(At(250, 290), iP0, iP1, &nearest, nullptr, nullptr, nullptr), 10);
    EXPECT_EQ(iData.ProjectOnLine(At(250, 290), iP0, iMap.Id("H"), &nearest, nullptr, nullptr, nullptr), -9000);
}

TEST_F(LineProjection, PointsAlongTheLine) {
    const TNodeRec a = iMap.Node("P0"), b = iMap.Node("P1");
    TPoint point, start, end;
    // -1: the middle by the stored length.
    EXPECT_EQ(iData.PointAlongLine(&point, a, b, -1, &start, &end, -1), 0);
    EXPECT_LE(MapDistance(point, At(300, 300)), 2);
    EXPECT_EQ(start, iMap.Pos("P0"));
    EXPECT_EQ(end, At(300, 300));
    // Beyond the end: b's position on the last piece.
    EXPECT_EQ(iData.PointAlongLine(&point, a, b, 5000, &start, &end, -1), 1);
    EXPECT_EQ(point, iMap.Pos("P1"));
    EXPECT_EQ(iData.PointAlongLineById(&point, iP0, iP1, 150), 1);
    EXPECT_LE(MapDistance(point, At(300, 349)), 2);
    EXPECT_EQ(iData.PointAlongLineById(&point, iP0, iP1, 0), 0);
    EXPECT_EQ(point, iMap.Pos("P0"));
    EXPECT_EQ(iData.PointAlongLineById(&point, iP0, iMap.Id("H"), 10), -9000);

    // Side 1 is the same side of the road whichever way the line is walked:
    // the left of its stored direction, from P1 (the higher number) to P0,
    // which on the first piece is south.
    TPoint forward, backward;
    EXPECT_EQ(iData.PointAlongLine(&forward, a, b, 50, nullptr, nullptr, 1), 0);
    EXPECT_EQ(iData.PointAlongLine(&backward, b, a, ShapeLength(true) - 50, nullptr, nullptr, 1), 1);
    EXPECT_LE(MapDistance(forward, backward), 1);
    EXPECT_LE(MapDistance(forward, At(250, 290)), 1);
    EXPECT_EQ(iData.PointAlongLine(&forward, a, b, 50, nullptr, nullptr, 0), 0);
    EXPECT_LE(MapDistance(forward, At(250, 310)), 1);
}

TEST_F(LineProjection, SideOfTheRoad) {
    const TLineRec east = iMap.Line("P0", "P1"), west = iMap.Line("P1", "P0");
    const struct {
        const TLineRec* iLine;
        TPoint iPoint;
        int32_t iSide;
        int32_t iDistance;
    } rows[] = {
        {&east, At(250, 290), 0, 10},
        {&east, At(250, 310), 1, 10},
        {&west, At(250, 290), 1, 10},
        // On the line (at shape points, where the nearest point is the point
        // itself): left when the nearest piece heads 1 to 180 degrees.
        {&east, iMap.Pos("P0"), 1, 0},   // 90
        {&west, iMap.Pos("P0"), 0, 0},   // 270
        {&east, iMap.Pos("P1"), 0, 0},   // 0
        {&west, iMap.Pos("P1"), 1, 0},   // 180
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.iLine == &east ? "east " : "west ") << row.iPoint.x << "," << row.iPoint.y);
        int32_t side = -1;
        TPoint offset;
        EXPECT_EQ(iData.DistanceToLineSide(row.iPoint, *row.iLine, &side, &offset), row.iDistance);
        EXPECT_EQ(side, row.iSide);
        // The offset point lies 10 m from the line on the point's side.
        int32_t offsetSide = -1;
        EXPECT_NEAR(iData.DistanceToLineSide(offset, *row.iLine, &offsetSide, nullptr), 10, 1);
        EXPECT_EQ(offsetSide, row.iSide);
        EXPECT_EQ(iData.DistanceToLine(row.iPoint, *row.iLine), row.iDistance);
    }
    TLineRec broken = east;
    broken.iTo = iMap.Id("H");
    int32_t side = -1;
    EXPECT_EQ(iData.DistanceToLineSide(At(250, 290), broken, &side, nullptr), -9000);
    EXPECT_EQ(iData.DistanceToLine(At(250, 290), broken), -9000);
}

TEST_F(LineProjection, DistancesAlongTheShape) {
    const TNodeRec a = iMap.Node("P0"), b = iMap.Node("P1");
    const int32_t first = MapDistance(iMap.Pos("P0"), At(300, 300));
    int32_t fromA = -1, toB = -1;
    // The point itself is measured, not its projection.
    const TPoint p = At(250, 290);
    EXPECT_EQ(iData.GetDistancesAlongLine(p, a, b, &fromA, &toB), 0);
    EXPECT_EQ(fromA, MapDistance(iMap.Pos("P0"), p));
    EXPECT_EQ(toB, MapDistance(p, At(300, 300)) + MapDistance(At(300, 300), iMap.Pos("P1")));
    EXPECT_EQ(iData.GetDistancesAlongLine(p, a, iMap.Node("H"), &fromA, &toB), -9000);
    EXPECT_EQ(fromA, 0);
    EXPECT_EQ(toB, 0);

    const TLineRec line = iMap.Line("P0", "P1");
    EXPECT_EQ(iData.DistanceAlongShapeToPoint(a, line, b, At(300, 340), 1), first + MapDistance(At(300, 300), At(300, 340)));
    EXPECT_EQ(iData.DistanceAlongShapeToPoint(a, line, b, At(250, 300), 0), MapDistance(iMap.Pos("P0"), At(250, 300)));
    EXPECT_EQ(iData.DistanceAlongShapeToPoint(a, line, b, At(250, 300), -1), 0);
    EXPECT_EQ(iData.DistanceAlongShapeToPoint(a, line, b, At(250, 300), 2), 0);

    TLocation location;
    location.iNode = a;
    location.iSecondNode = b;
    location.iSegment = 1;
    location.iPoint = At(300, 320);
    int32_t toSecond = -1, fromFirst = -1;
    EXPECT_EQ(iData.GetLocationEndDistances(&toSecond, location, &fromFirst), 0);
    EXPECT_EQ(fromFirst, first + MapDistance(At(300, 300), At(300, 320)));
    EXPECT_EQ(toSecond, MapDistance(At(300, 320), iMap.Pos("P1")));
    // Limited to the line's stored length.
    location.iPoint = At(300, 600);
    EXPECT_EQ(iData.GetLocationEndDistances(&toSecond, location, &fromFirst), 0);
    EXPECT_EQ(fromFirst, line.iLength);
    location.iSecondNode = iMap.Node("H");
    EXPECT_EQ(iData.GetLocationEndDistances(&toSecond, location, &fromFirst), -9000);
    EXPECT_EQ(fromFirst, 0);
    EXPECT_EQ(toSecond, 0);
}

TEST_F(LineProjection, FirstLocalMinimumFromTheNode) {
    // Nearer to the second piece, but the distance grows along the first piece
    // before it: the walk from P0 stops at the first minimum.
    TPoint nearest;
    EXPECT_EQ(iData.ProjectFromNode(At(150, 310), iP0, iP1, &nearest), MapDistance(At(150, 310), iMap.Pos("P0")));
    EXPECT_EQ(nearest, iMap.Pos("P0"));
    const TPoint p = At(310, 380);
    const int32_t d = iData.ProjectFromNode(p, iP0, iP1, &nearest);
    EXPECT_LE(MapDistance(nearest, At(300, 380)), 1);
    EXPECT_EQ(d, MapDistance(nearest, p));
    EXPECT_EQ(iData.ProjectFromNode(p, iP0, iMap.Id("H"), &nearest), -9000);
}

TEST_F(LineProjection, AppendedShapePointsStopAtIndex255) {
    const TNodeRec a = iMap.Node("P0"), b = iMap.Node("P1");
    TPoint points[258];
    points[256] = points[257] = TPoint(-1, -1);
    int32_t count = 0;
    EXPECT_EQ(iData.AppendShapePoints(a, 1000, points, b, &count), ShapeLength(false));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(points[1], iMap.Pos("P1"));
    // A limit reached after the first piece.
    count = 0;
    EXPECT_EQ(iData.AppendShapePoints(a, 50, points, b, &count), MapDistance(iMap.Pos("P0"), At(300, 300)));
    EXPECT_EQ(count, 1);
    count = 255;
    points[254] = iMap.Pos("P0");
    EXPECT_EQ(iData.AppendShapePoints(a, 1000, points, b, &count), MapDistance(iMap.Pos("P0"), At(300, 300)));
    EXPECT_EQ(count, 256);
    EXPECT_EQ(points[256], TPoint(-1, -1));
    EXPECT_EQ(iData.AppendShapePoints(a, 1000, points, b, &count), 0);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(iData.AppendShapePoints(a, 1000, points, iMap.Node("H"), &count), -9000);
}

} // namespace

}  // namespace line_projection_test

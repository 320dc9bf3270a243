// The line shapes the route drawing reads through the map's draw-source view
// are kept by their pair of nodes: a shape read again is the shape decoded,
// in both directions, and a map opened in place of another gives its own
// shapes, never the ones kept from the map before.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/support/Harness.h"

namespace {

struct TShape {
    int32_t iCount = 0;
    std::vector<TPoint> iPoints;
    std::vector<int8_t> iLevels;
    bool iHasLevels = false;
};

TShape ViewShape(MMapDrawSource& aMap, int32_t aFrom, int32_t aTo) {
    TShape s;
    TPoint* points = nullptr;
    int8_t* levels = nullptr;
    s.iCount = aMap.LineShape(aFrom, aTo, points, levels);
    if (points && s.iCount > 0) s.iPoints.assign(points, points + s.iCount);
    s.iHasLevels = levels != nullptr;
    if (levels && s.iCount > 0) s.iLevels.assign(levels, levels + s.iCount);
    aMap.ReleaseLineShape(points, levels);
    return s;
}

// The shape as the line reader decodes it, the way apart from the view.
std::vector<TPoint> DecodedShape(test::TFixtureMapData& aMap, char aFrom, char aTo) {
    TPoint* shape = nullptr;
    int32_t count = 0;
    TRoadID ref = KNoRoad;
    aMap.Data().ReadLineShape(&ref, aMap.Node(aFrom), aMap.Node(aTo), &shape, &count, nullptr);
    std::vector<TPoint> points;
    if (shape) points.assign(shape, shape + count);
    if (shape) aMap.Data().ReleaseShapeBuffer(shape);
    return points;
}

TEST(KeptShapes, ReadAgainTheyAreTheDecodedShapesAndAnotherMapGivesItsOwn) {
    // The same two nodes in both maps, the road between bent below the
    // straight line in one and above it in the other.
    test::TFixtureMapData below(R"(
    a       b

        k
    )",
                                "akb residential\n");
    test::TFixtureMapData above(R"(
        k

    a       b
    )",
                                "akb residential\n");
    ASSERT_TRUE(below.IsOpen()) << below.Error();
    ASSERT_TRUE(above.IsOpen()) << above.Error();
    const int32_t a = below.NodeId('a'), b = below.NodeId('b');
    ASSERT_EQ(above.NodeId('a'), a);
    ASSERT_EQ(above.NodeId('b'), b);
    const std::vector<TPoint> belowShape = DecodedShape(below, 'a', 'b'), aboveShape = DecodedShape(above, 'a', 'b');
    ASSERT_EQ(belowShape.size(), 3u);
    ASSERT_EQ(aboveShape.size(), 3u);
    ASSERT_NE(belowShape, aboveShape);

    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData data(nullptr, &pool, nullptr, 0);
    ASSERT_EQ(data.Open(below.Path(), 300, 1, 1, Tbuf<8>("")), 0);
    MMapDrawSource& view = data;
    const TShape first = ViewShape(view, a, b);
    EXPECT_EQ(first.iPoints, belowShape);
    ASSERT_NE(data.RenderCache(), nullptr);
    EXPECT_EQ(data.RenderCache()->KeptShapes(), 1);
    for (int32_t again = 0; again < 2; ++again) {
        const TShape kept = ViewShape(view, a, b);
        EXPECT_EQ(kept.iCount, first.iCount);
        EXPECT_EQ(kept.iPoints, first.iPoints);
        EXPECT_EQ(kept.iHasLevels, first.iHasLevels);
        EXPECT_EQ(kept.iLevels, first.iLevels);
    }
    std::vector<TPoint> backwards = belowShape;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(ViewShape(view, b, a).iPoints, backwards);
    EXPECT_EQ(ViewShape(view, b, a).iPoints, backwards);
    EXPECT_EQ(ViewShape(view, a, below.NodeId('k')).iCount, 0);  // a shape point is no node

    // Short of memory, a kept shape is handed out whole or not at all.
    test::ForEachAllocationFailure([&] {
        const TShape s = ViewShape(view, a, b);
        if (s.iCount == 0) return true;
        EXPECT_EQ(s.iPoints, belowShape);
        return false;
    });

    data.CloseMap();
    ASSERT_EQ(data.Open(above.Path(), 300, 1, 1, Tbuf<8>("")), 0);
    EXPECT_EQ(ViewShape(view, a, b).iPoints, aboveShape);
    EXPECT_EQ(ViewShape(view, a, b).iPoints, aboveShape);
    data.CloseMap();
    EXPECT_EQ(ViewShape(view, a, b).iCount, 0);  // no map, no shape
}

} // namespace

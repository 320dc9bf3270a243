// Map drawing's geometry and detail rules on compiled maps: the draw-source
// view of the open map, a viewport fitted to it and the shape of a real line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "DataCore/Database/records/Lines.h"
#include "render/renderer/DetailSelection.h"
#include "render/renderer/MapViewOptions.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "view/MapViewport.h"

namespace {

// A bending street with shape points at b, c and d, a side street and a town.
const char* const KGrid = R"(
    a
     b
       c   d
               e
    f       g
)";
const char* const KWays =
    "abcde primary name=High Street\n"
    "fg residential name=Mill Lane\n"
    "x place=town name=Northtown\n";
const char* const KGridWithTown = R"(
    a
     b     x
       c   d
               e
    f       g
)";

// The map writer makes maps of the newer format only: an older map is the
// compiled one with its format answer changed, everything else its own.
struct TOlderFormat : MMapDrawSource {
    explicit TOlderFormat(const MMapDrawSource& aMap) : iMap(aMap) {}
    TRect MapBounds() const override { return iMap.MapBounds(); }
    int32_t IsNewerFormat() const override { return 0; }
    int32_t IsMapOfEurope() const override { return iMap.IsMapOfEurope(); }
    int32_t DefaultRoadDetail() const override { return iMap.DefaultRoadDetail(); }
    int32_t MinimumNodeClass() const override { return iMap.MinimumNodeClass(); }
    const MMapDrawSource& iMap;
};

TEST(CompiledMap, TheDrawSourceAnswersFromTheOpenMap) {
    for (int32_t version : {780, 800}) {
        SCOPED_TRACE(version);
        mapwriter::TFixtureOptions options;
        options.iBuild.iVersion = version;
        test::TFixtureMapData map(KGridWithTown, KWays, options);
        ASSERT_TRUE(map.IsOpen()) << map.Error();
        const MMapDrawSource& source = map.Data();
        EXPECT_EQ(source.MapBounds(), map.Data().Info().iMapRect);
        for (char letter : {'a', 'e', 'f', 'g'}) {
            const TNodeRec node = map.Node(letter);
            EXPECT_TRUE(source.MapBounds().Contains(TPoint(node.iX, node.iY))) << letter;
        }
        EXPECT_EQ(source.IsNewerFormat(), 1);
        EXPECT_EQ(source.IsMapOfEurope(), 1);  // drawn at Monaco
        EXPECT_EQ(source.DefaultRoadDetail(), map.Data().MaxNodeLevel());
        EXPECT_GE(source.DefaultRoadDetail(), 0);
        EXPECT_EQ(source.MinimumNodeClass(), map.Data().MinCityClass());
    }
}

// The same view asks for fewer roads on an older map than on a newer one.
TEST(CompiledMap, DetailLevelsByScaleOnOlderAndNewerMaps) {
    test::TFixtureMapData newer(KGridWithTown, KWays);
    ASSERT_TRUE(newer.IsOpen()) << newer.Error();
    const TOlderFormat older(newer.Data());
    TMapViewport viewport;
    viewport.Setup(newer.Data().Info().iMapRect, TRect(0, 0, 480, 272));
    viewport.SetZoomLevel(6);
    const struct {
        int32_t iEffective, iDriving;
        int32_t iNewer, iOlder;
    } cases[] = {
        {300, 0, 2, 1}, {600, 0, 1, 0}, {3000, 0, 0, -1}, {300, 1, 0, -1}, {100, 1, 2, 0}, {40, 0, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iEffective << (c.iDriving ? " driving" : " flat"));
        viewport.SetScale(c.iEffective << 4);
        ASSERT_EQ(ScaleByDetailLevel(viewport), c.iEffective);
        TMapViewOptions options;
        options.iDrivingView = c.iDriving;
        options.SelectLayersForScale(viewport, newer.Data());
        EXPECT_EQ(options.iFirstDetail, c.iNewer);
        const int32_t newerClass = options.iMaxNodeClass;
        options.SelectLayersForScale(viewport, older);
        EXPECT_EQ(options.iFirstDetail, c.iOlder);
        EXPECT_EQ(options.iMaxNodeClass, newerClass);
        EXPECT_GE(options.iMaxNodeClass, newer.Data().MinCityClass());
    }
}

TEST(CompiledMap, AViewportFittedToTheMapShowsEveryNode) {
    test::TFixtureMapData map(KGrid, "abcde primary name=High Street\nfg residential name=Mill Lane\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    const MMapDrawSource& source = map.Data();
    const TRect screen(0, 0, 480, 272);
    for (int32_t rotation : {0, 4500, 9000, 35999}) {
        SCOPED_TRACE(rotation);
        TMapViewport viewport;
        viewport.Setup(source.MapBounds(), screen);
        viewport.SetRotation(rotation);
        for (char letter : {'a', 'e', 'f', 'g'}) {
            const TNodeRec node = map.Node(letter);
            TPoint s, back;
            viewport.WorldToScreen(TPoint(node.iX, node.iY), s);
            if (rotation == 0) {
                EXPECT_TRUE(screen.Contains(s)) << letter << " at " << s.x << "," << s.y;
            }
            viewport.ScreenToWorld(back, s);
            // Within the world span of a few pixels (the turned pair floors twice).
            const int32_t perPixel = std::max(viewport.ScaleX() >> viewport.ShiftX(), viewport.ScaleY() >> viewport.ShiftY()) + 1;
            EXPECT_LE(std::abs(back.x - node.iX), 3 * perPixel) << letter;
            EXPECT_LE(std::abs(back.y - node.iY), 3 * perPixel) << letter;
        }
    }
}

// The shape of a real line: its kept screen points are points of the full
// shape, in order, and its ends are the nodes'.
TEST(CompiledMap, ALinesShapeProjectsOntoItsOwnPoints) {
    test::TFixtureMapData map(KGrid, "abcde primary name=High Street\nfg residential name=Mill Lane\n");
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CData& data = map.Data();
    // The shape is kept at the line's higher-numbered end, running from it.
    TNodeRec high = map.Node('a'), low = map.Node('e');
    if (high.iId < low.iId) std::swap(high, low);
    TPoint* full = nullptr;
    int32_t fullCount = 0;
    uint32_t reference = 0;
    data.ReadLineShape(&reference, high, low, &full, &fullCount, nullptr);
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(fullCount, 5);  // the two ends and three shape points

    TLineRec line;
    ASSERT_GE(data.ReadLineToNodeWithShape(&line, high, low.iId, ELineReadShapes), 0);
    ASSERT_EQ(line.iCount, 3);

    TMapViewport viewport;
    viewport.Setup(static_cast<const MMapDrawSource&>(data).MapBounds(), TRect(0, 0, 480, 272));
    viewport.SetZoomLevel(6);
    const TPoint centre((high.iX + low.iX) / 2, (high.iY + low.iY) / 2);
    viewport.SetScale(64 * 2, &centre);  // two world units per pixel: every bend shows
    std::vector<TPoint> screenFull(static_cast<size_t>(fullCount));
    for (int32_t i = 0; i < fullCount; ++i) viewport.WorldToScreen(full[i], screenFull[size_t(i)]);

    TPoint start(high.iX, high.iY), end(low.iX, low.iY);
    std::vector<TPoint> world(size_t(line.iCount) + 2);
    viewport.ProjectLineShapeKeepWorld(start, end, line, world.data());
    EXPECT_EQ(start, screenFull.front());
    EXPECT_EQ(end, screenFull.back());
    ASSERT_GE(line.iCount, 1);
    const TPoint* kept = static_cast<const TPoint*>(line.iData);
    size_t from = 1;
    for (int32_t k = 0; k < line.iCount; ++k) {
        while (from + 1 < screenFull.size() && screenFull[from] != kept[k]) ++from;
        ASSERT_LT(from + 1, screenFull.size()) << "kept point " << k << " is no point of the shape";
        EXPECT_EQ(world[size_t(k) + 1], full[from]);
        ++from;
    }
    data.ReleaseLineBuffers(line);
    data.ReleaseShapeBuffer(full);
}

}  // namespace

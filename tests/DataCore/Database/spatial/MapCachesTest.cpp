// The face-kind raster built from face-cell rectangles and read back, and the
// list of major places of the grid map.
#include <gtest/gtest.h>

#include <vector>

#include "DataCore/Database/spatial/MapCaches.h"
#include "tests/DataCore/Database/GridMapFixture.h"
#include "tests/support/Harness.h"

namespace {

// Face cells given as rectangles with kinds; later ones are drawn over
// earlier ones.
class TRectSource : public MFaceCellRects {
public:
    void BeginFaceCells(const TRect& aRect) override {
        iQuery = aRect;
        iNext = 0;
    }
    int32_t NextFaceCellRect(TRect& aOut, int32_t) override {
        while (iNext < iRects.size()) {
            const auto& [rect, kind] = iRects[iNext++];
            if (rect.left < iQuery.right && iQuery.left < rect.right && rect.top < iQuery.bottom &&
                iQuery.top < rect.bottom) {
                aOut = rect;
                return kind;
            }
        }
        return -1;
    }
    std::vector<std::pair<TRect, int32_t>> iRects;

private:
    TRect iQuery;
    size_t iNext = 0;
};

TEST(FaceKindCodes, KindsMapToCodesAndBack) {
    const int32_t table[][2] = {{1, 1}, {2, 1}, {3, 1}, {12, 2}, {10, 3}, {40, 4}, {20, 5}, {70, 6}, {71, 7},
                                {0, 8}, {60, 9}, {50, 10}, {106, 11}, {152, 11}, {30, 0}, {153, 0}, {-1, 0}};
    for (const auto& [kind, code] : table) EXPECT_EQ(FaceKindCode(kind), code) << kind;
    const int32_t back[] = {-1, 1, 12, 10, 40, 20, 70, 71, 0, 60, 50, 106};
    for (int32_t code = 0; code <= 11; ++code) EXPECT_EQ(FaceCodeKind(code), back[code]);
}

class MapCaches : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iMap.Write(), 0); }
    test::TGridMap iMap{4, 16};
};

TEST_F(MapCaches, FaceKindRasterReadsBackTheRectangles) {
    CFaceKindCache cache;
    TRectSource source;
    ASSERT_EQ(cache.Begin(&iMap.iData, 10, &source), 0);
    const int32_t cw = cache.CellWidth(), ch = 10;
    ASSERT_EQ(cache.TileCount(), 4);  // 2 x 2 tiles of 256 cells over the 4000-unit map
    const TRect t0 = cache.Tile(0).iRect, t1 = cache.Tile(1).iRect, t3 = cache.Tile(3).iRect;
    // Tile 0 wholly forest; one water cell in tile 1; tile 2 empty; in tile 3
    // the lower half of the rows fully sand, the upper half half moor.
    source.iRects.push_back({TRect(t0.left - 5, t0.top - 5, t0.right, t0.bottom), 20});
    const TRect cell(t1.left + 3 * cw, t1.top + 4 * ch, t1.left + 4 * cw, t1.top + 5 * ch);
    source.iRects.push_back({cell, 1});
    source.iRects.push_back({TRect(t3.left, t3.top, t3.right, t3.top + 128 * ch), 40});
    source.iRects.push_back({TRect(t3.left, t3.top + 128 * ch, t3.left + 100 * cw, t3.bottom), 70});
    source.iRects.push_back({TRect(t3.left + 5, t3.top + 5, t3.left + 50, t3.top + 50), 30});  // not cached
    {
        test::ScopedVirtualClock clock;
        while (cache.Step(50)) {
        }
    }
    ASSERT_TRUE(cache.Complete());
    EXPECT_EQ(cache.Tile(0).iKind, 20);
    EXPECT_EQ(cache.Tile(0).iOffset, -1);
    EXPECT_EQ(cache.Tile(1).iKind, -1);
    EXPECT_EQ(cache.Tile(2).iKind, -2);
    EXPECT_EQ(cache.Tile(3).iKind, -1);
    // Tile 3: 128 equal rows of one run of 256 sand cells (15, code 4, 0).
    const uint8_t* rows = cache.Stream() + cache.Tile(3).iOffset;
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[1], 128);
    EXPECT_EQ(rows[2], 2);
    EXPECT_EQ(rows[3], 0x4F);
    EXPECT_EQ(rows[4], 0x00);

    CFaceKindReader reader(cache);
    reader.Begin(TRect(740000, 4372000, 744000, 4376000));
    std::vector<std::pair<TRect, int32_t>> got;
    TRect r;
    for (int32_t kind; (kind = reader.Next(r)) >= 0;) got.push_back({r, kind});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].first, t0);  // a whole tile: right and bottom exclusive
    EXPECT_EQ(got[0].second, 20);
    // The single cell: left = right, top = bottom.
    EXPECT_EQ(got[1].first, TRect(cell.left, cell.top, cell.left, cell.top));
    EXPECT_EQ(got[1].second, 1);
    EXPECT_EQ(got[2].first, TRect(t3.left, t3.top, t3.right - cw, t3.top + 127 * ch));
    EXPECT_EQ(got[2].second, 40);
    EXPECT_EQ(got[3].first, TRect(t3.left, t3.top + 128 * ch, t3.left + 99 * cw, t3.bottom - ch));
    EXPECT_EQ(got[3].second, 70);
    // A query within tile 3's upper band only sees the moor run.
    reader.Begin(TRect(t3.left, t3.top + 200 * ch, t3.left + 10, t3.top + 200 * ch + 1));
    ASSERT_EQ(reader.Next(r), 70);
    EXPECT_EQ(reader.Next(r), -1);
    cache.Release();
    EXPECT_FALSE(cache.Complete());
}

TEST_F(MapCaches, MajorPlacesListTheCitiesByClass) {
    CMajorPlaces places;
    ASSERT_EQ(places.Begin(&iMap.iData), 0);
    int32_t steps = 0;
    {
        test::ScopedVirtualClock clock;
        while (places.Step(50)) ++steps;
    }
    ASSERT_TRUE(places.Complete());
    int32_t cities = 0;
    for (size_t k = 0; k < iMap.iGeo.iNodes.size(); ++k)
        cities += iMap.iGeo.iNodeClass[k] >= 4 && iMap.iGeo.iNodeClass[k] <= 11;
    ASSERT_EQ(places.Count(), cities);
    for (int32_t i = 0; i < places.Count(); ++i) {
        const CMajorPlaces::TEntry& e = places.Entry(i);
        EXPECT_EQ(iMap.iGeo.iNodeClass[size_t(e.iNode)], e.iClass & 0xF);
        EXPECT_EQ(TPoint(e.iX, e.iY), iMap.iGeo.iNodes[size_t(e.iNode)]);
        if (i > 0) {
            EXPECT_LE(places.Entry(i - 1).iClass & 0xF, e.iClass & 0xF);
        }
    }
    EXPECT_EQ(places.FirstClass(), places.Entry(0).iClass & 0xF);

    // A full list keeps whole classes only.
    CMajorPlaces full;
    ASSERT_EQ(full.Begin(&iMap.iData), 0);
    TNodeRec node;
    for (int32_t i = 0; i < 1100; ++i) {
        node.iId = i;
        node.iClass = 4 + i % 3;
        full.Insert(node);
    }
    EXPECT_EQ(full.Count(), CMajorPlaces::KMaxEntries);
    EXPECT_EQ(full.Entry(0).iClass, 4);
    EXPECT_EQ(full.LastClass(), 6);
}

} // namespace

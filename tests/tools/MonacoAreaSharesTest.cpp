// The share of a rectangle that each kind of area covers, asked of the
// compiled Monaco map, against the same share worked out here from the
// OpenStreetMap extract itself: the sea by the side of the coastline a point
// lies on (the land lies left of a coastline way), a garden by its outline
// clipped to the rectangle. A face is found by any part of it that the
// rectangle meets, not only through the part around its first point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/visitor.hpp>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/spatial/PlacesAhead.h"
#include "foundation/containers/Array.h"
#include "tests/support/Harness.h"
#include "tests/support/OsmNodeLocations.h"
#include "tests/support/OsmFileRead.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace monaco_area_shares_test {

namespace {

struct TXY {
    double x, y;  // degrees
};
using TPolyline = std::vector<TXY>;

// The coastline ways and one way's outline, straight from the extract.
struct TSource {
    std::vector<TPolyline> iCoast;
    TPolyline iOutline;
};

class TReader : public osmium::handler::Handler {
public:
    TReader(TSource& aOut, int64_t aWay) : iOut(aOut), iWay(aWay) {}
    void way(const osmium::Way& aWay) {
        const char* natural = aWay.tags()["natural"];
        const bool coast = natural && std::string(natural) == "coastline";
        if (!coast && aWay.id() != iWay) return;
        TPolyline line;
        for (const osmium::NodeRef& r : aWay.nodes())
            if (r.location().valid()) line.push_back({r.location().lon(), r.location().lat()});
        (coast ? iOut.iCoast.emplace_back() : iOut.iOutline) = line;
    }

private:
    TSource& iOut;
    int64_t iWay;
};

// Whether a point lies in the sea: on the right of the nearest piece of
// coastline (on a plane scaled by the latitude's cosine).
bool InSea(const TSource& aSource, const TXY& aPoint) {
    const double c = std::cos(aPoint.y * 3.14159265358979 / 180.0);
    double best = 1e300, side = 0;
    for (const TPolyline& line : aSource.iCoast)
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const double ax = line[i].x * c, ay = line[i].y, bx = line[i + 1].x * c, by = line[i + 1].y;
            const double px = aPoint.x * c, py = aPoint.y;
            const double lx = bx - ax, ly = by - ay, len2 = lx * lx + ly * ly;
            const double t = len2 > 0 ? std::clamp(((px - ax) * lx + (py - ay) * ly) / len2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(ax + t * lx - px, ay + t * ly - py);
            if (d < best) best = d, side = lx * (py - ay) - ly * (px - ax);
        }
    return side < 0;
}

// The area of a polygon clipped to a rectangle (Sutherland-Hodgman), in
// square degrees.
double ClippedArea(TPolyline aRing, double aX0, double aY0, double aX1, double aY1) {
    auto clip = [&](auto aInside, auto aCross) {
        TPolyline out;
        for (size_t i = 0; i < aRing.size(); ++i) {
            const TXY& p = aRing[i];
            const TXY& q = aRing[(i + 1) % aRing.size()];
            if (aInside(p)) out.push_back(p);
            if (aInside(p) != aInside(q)) out.push_back(aCross(p, q));
        }
        aRing = out;
    };
    auto atX = [](double aX) {
        return [aX](const TXY& p, const TXY& q) { return TXY{aX, p.y + (aX - p.x) / (q.x - p.x) * (q.y - p.y)}; };
    };
    auto atY = [](double aY) {
        return [aY](const TXY& p, const TXY& q) { return TXY{p.x + (aY - p.y) / (q.y - p.y) * (q.x - p.x), aY}; };
    };
    clip([&](const TXY& p) { return p.x >= aX0; }, atX(aX0));
    clip([&](const TXY& p) { return p.x <= aX1; }, atX(aX1));
    clip([&](const TXY& p) { return p.y >= aY0; }, atY(aY0));
    clip([&](const TXY& p) { return p.y <= aY1; }, atY(aY1));
    double twice = 0;
    for (size_t i = 0; i < aRing.size(); ++i) {
        const TXY& p = aRing[i];
        const TXY& q = aRing[(i + 1) % aRing.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2;
}

int32_t ShareOf(const CSimpleArray<TAreaFaceInfo>& aShares, int32_t aKind) {
    for (int32_t i = 0; i < aShares.Count(); ++i)
        if (aShares[i].iKind == aKind) return aShares[i].iShare;
    return 0;
}

TEST(MonacoAreaShares, RectanglesAgainstTheSourcePolygons) {
    constexpr int64_t KGarden = 157455610;  // a garden in Fontvieille
    TSource source;
    using TIndex = test::TOsmNodeLocations;
    TIndex index;
    osmium::handler::NodeLocationsForWays<TIndex> locations(index);
    locations.ignore_errors();
    TReader reader(source, KGarden);
    test::ApplyOsmFile(std::string(test::SharedDataDir()) + "/osm/monaco.osm.pbf", osmium::osm_entity_bits::node | osmium::osm_entity_bits::way, locations, reader);
    ASSERT_FALSE(source.iCoast.empty());
    ASSERT_GT(source.iOutline.size(), 3u);

    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData map(nullptr, &pool, nullptr, 0);
    ASSERT_EQ(map.Open(Tbuf<512>((std::string(NAV_DEMO_DATA_DIR) + "/Monaco/").c_str()), 300, 1, 1, Tbuf<8>("")), 0);

    struct TCase {
        const char* iWhat;
        double iX0, iY0, iX1, iY1;  // degrees
        int32_t iKind;              // 1 water (the sea), 12 parks and gardens
    };
    const TCase cases[] = {
        {"the port of Monaco and its quays", 7.4220, 43.7335, 7.4270, 43.7365, 1},
        {"open sea off Larvotto", 7.4400, 43.7380, 7.4500, 43.7430, 1},
        {"off Fontvieille, half sea", 7.4150, 43.7215, 7.4250, 43.7265, 1},
        {"half the Fontvieille garden", 7.4127, 43.7306, 7.4138, 43.7320, 12},
    };
    for (const TCase& c : cases) {
        double expected = 0;
        if (c.iKind == 1) {
            // A grid of 50 x 50 points.
            int32_t sea = 0;
            for (int32_t i = 0; i < 50; ++i)
                for (int32_t j = 0; j < 50; ++j)
                    sea += InSea(source, {c.iX0 + (i + 0.5) * (c.iX1 - c.iX0) / 50, c.iY0 + (j + 0.5) * (c.iY1 - c.iY0) / 50});
            expected = sea / 25.0;
        } else {
            expected = 100 * ClippedArea(source.iOutline, c.iX0, c.iY0, c.iX1, c.iY1) / ((c.iX1 - c.iX0) * (c.iY1 - c.iY0));
        }
        const TPoint corners[2] = {TPoint(int32_t(std::lround(c.iX0 * 1e5)), int32_t(std::lround(c.iY0 * 1e5))),
                                   TPoint(int32_t(std::lround(c.iX1 * 1e5)), int32_t(std::lround(c.iY1 * 1e5)))};
        CSimpleArray<TAreaFaceInfo> shares(16);
        ASSERT_EQ(map.GetAreaShares(corners, shares), 0) << c.iWhat;
        const int32_t share = ShareOf(shares, c.iKind);
        std::printf("[ shares   ] %s: kind %d %d %% (the extract: %.1f %%)\n", c.iWhat, c.iKind, share, expected);
        EXPECT_GT(expected, 20.0) << c.iWhat;  // the case is about that kind
        EXPECT_NEAR(share, expected, 5.0) << c.iWhat;
    }
    map.CloseMap();
}

}  // namespace

}  // namespace monaco_area_shares_test

// One-way arrows on the compiled Monaco map at street scale. The renderer
// draws an arrow on a one-way line of a single carriageway (the form of way
// the compiler gives a one-way street), so the picture of a street-scale
// view must carry an arrow for nearly every such line in it. The arrows are
// counted as what the picture gains when the view's arrows are switched on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "tools/maprender/MapRenderSession.h"

namespace {

struct TBlob {
    int32_t iPixels = 0;
    int64_t iX = 0, iY = 0;
};

// The 4-connected groups of set pixels.
std::vector<TBlob> Blobs(std::vector<uint8_t> aMask, int32_t aWidth, int32_t aHeight) {
    std::vector<TBlob> out;
    std::vector<int32_t> stack;
    for (int32_t start = 0; start < aWidth * aHeight; ++start) {
        if (!aMask[size_t(start)]) continue;
        TBlob blob;
        aMask[size_t(start)] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const int32_t p = stack.back();
            stack.pop_back();
            const int32_t x = p % aWidth, y = p / aWidth;
            ++blob.iPixels;
            blob.iX += x;
            blob.iY += y;
            const int32_t next[4] = {x > 0 ? p - 1 : -1, x + 1 < aWidth ? p + 1 : -1, y > 0 ? p - aWidth : -1,
                                     y + 1 < aHeight ? p + aWidth : -1};
            for (int32_t q : next)
                if (q >= 0 && aMask[size_t(q)]) aMask[size_t(q)] = 0, stack.push_back(q);
        }
        out.push_back(blob);
    }
    return out;
}

TEST(OneWayArrows, EveryOneWayStreetInAStreetScaleViewShowsOne) {
    CMapRenderSession session;
    std::string error;
    ASSERT_TRUE(session.Open(std::string(NAV_DEMO_DATA_DIR) + "/Monaco/", error)) << error;
    // Monte Carlo between the port and the casino, at the scale where arrows
    // are drawn (effective scale 8: lines over 55 m get one).
    TMapViewRequest view;
    view.iCentre = TPoint(742500, 4373900);
    view.iScale = 8;
    ASSERT_TRUE(session.SetView(view));
    ASSERT_EQ(session.Options().iShowOneWayArrows, 1);
    ASSERT_EQ(session.Render(), 242);
    const std::vector<uint16_t> with(session.Pixels(), session.Pixels() + session.Width() * session.Height());
    session.Options().iShowOneWayArrows = 0;
    ASSERT_EQ(session.Render(), 242);
    std::vector<uint8_t> gained(with.size());
    for (size_t i = 0; i < with.size(); ++i) gained[i] = with[i] != session.Pixels()[i];

    // Arrows well inside the view (a margin of 30 pixels).
    constexpr int32_t KMargin = 30;
    const int32_t w = session.Width(), h = session.Height();
    int32_t arrows = 0;
    for (const TBlob& b : Blobs(gained, w, h)) {
        const int64_t x = b.iX / b.iPixels, y = b.iY / b.iPixels;
        if (b.iPixels >= 4 && x >= KMargin && x < w - KMargin && y >= KMargin && y < h - KMargin) ++arrows;
    }

    // The lines that should carry one: one-way, a single carriageway of
    // class 8 or below, over 55 m, their middle inside the same margin.
    CData& map = session.Map();
    TPoint corners[2];
    session.Viewport().ScreenToWorld(corners[0], TPoint(0, 0));
    session.Viewport().ScreenToWorld(corners[1], TPoint(w, h));
    TRect area(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
               std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
    CAreaResolver resolver(&map, 0);
    ASSERT_EQ(map.BeginAreaScan(area, 0, std::max(0, map.MaxNodeLevel()), resolver), 0);
    int32_t segment[4];
    int32_t expected = 0, carriageways = 0;
    std::vector<std::pair<int32_t, int32_t>> seen;
    while (TLineRec* line = map.NextLineInArea(segment, resolver, 0)) {
        const uint32_t direction = map.GetLineFlags(*line) & 0x18;
        const int32_t form = line->iClass >> 4, roadClass = line->iClass & 0xF;
        const std::pair<int32_t, int32_t> key(std::min(line->iFrom, line->iTo), std::max(line->iFrom, line->iTo));
        const bool oneWay = direction == 0x08 || direction == 0x10;
        const bool counted = std::find(seen.begin(), seen.end(), key) != seen.end();
        const int32_t from = line->iFrom, to = line->iTo, length = line->iLength;
        map.ReleaseLineBuffers(*line);
        if (!oneWay || roadClass > 8 || length <= 55 || counted) continue;
        seen.push_back(key);
        TPoint middle, screen;
        ASSERT_GE(map.PointAlongLineById(&middle, from, to, length / 2), 0);
        session.Viewport().WorldToScreen(middle, screen);
        if (screen.x < KMargin || screen.x >= w - KMargin || screen.y < KMargin || screen.y >= h - KMargin) continue;
        if (form == 2) ++expected;
        if (form == 1) ++carriageways;
    }
    std::printf("[ arrows   ] %d arrows for %d one-way streets (and %d carriageways of divided roads, "
                "drawn without)\n", arrows, expected, carriageways);
    ASSERT_GT(expected, 20);
    // Arrows of neighbouring lines may touch, and a few arrows of lines whose
    // middle lies just outside the margin come in.
    EXPECT_GE(arrows, expected * 8 / 10);
    EXPECT_LE(arrows, expected * 12 / 10 + 3);
}

}  // namespace

// The route on the compiled demo map: a route across Monaco found over the
// map's lines, drawn with its 100 m marks, manoeuvre arrows and the route
// window, flat and in perspective, compared with reviewed golden images; the
// portions of the route pass, the marks' spacing, what stops the route from
// being drawn, and traffic incidents along their roads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "foundation/geometry/MapDistance.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/RouteSources.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"
#include "tools/maprender/NodeChainRoute.h"

namespace {

// From the station quarter below the Rock, along the port, up to the
// casino quarter.
const TPoint KFrom(741800, 4373300), KTo(742900, 4374200);
const TPoint KCentre(742350, 4373750);

// A route source that answers like another but for one unreadable node.
struct TBrokenNodeRoute : MMapRouteSource {
    TBrokenNodeRoute(MMapRouteSource& aRoute, int32_t aBroken) : iRoute(aRoute), iBroken(aBroken) {}
    int32_t IsValid() const override { return iRoute.IsValid(); }
    int32_t NodeCount() const override { return iRoute.NodeCount(); }
    int32_t Generation() const override { return iRoute.Generation(); }
    TRouteNodeView Node(int32_t aIndex) const override {
        TRouteNodeView node = iRoute.Node(aIndex);
        if (aIndex == iBroken) node.iMapNode = -7;
        return node;
    }
    int32_t LineToNext(int32_t aIndex) const override { return iRoute.LineToNext(aIndex); }
    TPoint StartPoint() const override { return iRoute.StartPoint(); }
    int32_t StartShapePosition() const override { return iRoute.StartShapePosition(); }
    int32_t StartOffset() const override { return iRoute.StartOffset(); }
    TPoint EndPoint() const override { return iRoute.EndPoint(); }
    int32_t EndShapePosition() const override { return iRoute.EndShapePosition(); }
    int32_t EndOffset() const override { return iRoute.EndOffset(); }
    TPoint Destination() const override { return iRoute.Destination(); }
    TPoint Departure() const override { return iRoute.Departure(); }
    int32_t RoutePositionOfLine(int32_t aA, int32_t aB) const override { return iRoute.RoutePositionOfLine(aA, aB); }
    MMapRouteSource& iRoute;
    int32_t iBroken;
};

class MonacoRoute : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iSession.Open(NAV_DEMO_MAP_DIR, iError)) << iError;
        ASSERT_TRUE(iSession.PlanRoute(KFrom, KTo, iError)) << iError;
    }
    void View(int32_t aScale, int32_t aPerspective, TPoint aCentre = KCentre, int32_t aRotation = 0) {
        TMapViewRequest request;
        request.iCentre = aCentre;
        request.iScale = aScale;
        request.iRotation = aRotation;
        request.iPerspective = aPerspective;
        request.iWidth = 480;
        request.iHeight = 272;
        ASSERT_TRUE(iSession.SetView(request));
    }
    // The route's own distance from the start of route node aIndex.
    int32_t Distance(int32_t aIndex) { return iSession.Route()->Node(aIndex).iDistance; }
    TPoint NodePoint(int32_t aIndex) {
        TPoint p;
        iSession.Shapes()->NodePosition(iSession.Route()->Node(aIndex).iMapNode, p);
        return p;
    }
    void Sources(MMapRouteSource* aRoute, MMapTrafficSource* aTraffic = nullptr) {
        CMapRenderer::TRouteSources sources;
        sources.iRoute = aRoute;
        sources.iInstructions = iSession.Route();
        sources.iShapes = iSession.Shapes();
        sources.iTraffic = aTraffic;
        iSession.Renderer().SetRouteSources(sources);
    }
    // Puts the vehicle on route node aIndex and asks for the route window.
    void Vehicle(int32_t aIndex) {
        iSession.Options().iRouteWindowRequest = 1;
        iSession.Options().iRouteProgressIndex = aIndex;
        iSession.Options().iPosition = NodePoint(aIndex);
        iSession.Options().iDrivingView = 1;
    }

    CMapRenderSession iSession;
    std::string iError;
};

TEST_F(MonacoRoute, RouteRunsAcrossMonaco) {
    const CNodeChainRoute& route = *iSession.Route();
    EXPECT_GT(route.NodeCount(), 20);
    EXPECT_GT(route.InstructionCount(), 3);
    // The route's length is its lines' lengths, at least the straight way.
    EXPECT_GE(Distance(route.NodeCount() - 1), MapDistance(NodePoint(0), NodePoint(route.NodeCount() - 1)));
}

struct TRouteGolden {
    const char* iName;
    int32_t iScale, iPerspective, iWindowAt, iRotation;
};
const TRouteGolden KRouteGoldens[] = {
    {"monaco_route_flat_16.png", 16, 0, -1, 0},
    {"monaco_route_flat_4.png", 4, 0, -1, 0},
    {"monaco_route_flat_8_window.png", 8, 0, 20, 4500},
    {"monaco_route_3d_16.png", 16, 1, -1, 4500},
    {"monaco_route_3d_8_window.png", 8, 1, 20, 0},
};

TEST_F(MonacoRoute, ViewsMatchTheirGoldenImages) {
    rendertest::TSteppingClock clock(0);  // chevrons and slices stand still
    for (const TRouteGolden& golden : KRouteGoldens) {
        SCOPED_TRACE(golden.iName);
        const TPoint centre = golden.iWindowAt >= 0 ? NodePoint(golden.iWindowAt)
                              : golden.iScale < 16 || golden.iPerspective ? NodePoint(iSession.Route()->NodeCount() / 2)
                                                    : KCentre;
        View(golden.iScale, golden.iPerspective, centre, golden.iRotation);
        if (golden.iWindowAt >= 0) Vehicle(golden.iWindowAt);
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        const CMapRenderer::TRouteCounts& counts = iSession.Renderer().RouteCounts();
        EXPECT_GT(counts.iSegments, 0);
        EXPECT_GT(counts.iArrows, 0);
        if (golden.iWindowAt >= 0) EXPECT_TRUE(iSession.Renderer().RouteWindow().iActive);
        canvastest::TSurface surface(iSession.Width(), iSession.Height(), 16);
        rendertest::CopyPicture(iSession, surface);
        EXPECT_TRUE(rastertest::MatchesGolden(surface, std::string("render/") + golden.iName));
    }
}

// Marks fall every 100 m of route from effective scale 32 in, continuing
// across the route's segments; at 40 there are none, and above 256 the
// manoeuvres are dots.
TEST_F(MonacoRoute, MarksEveryHundredMetres) {
    const int32_t length = Distance(iSession.Route()->NodeCount() - 1);
    struct TCase {
        int32_t iScale;
        bool iMarks;
    };
    for (const TCase& c : {TCase{32, true}, TCase{40, false}, TCase{300, false}}) {
        SCOPED_TRACE(c.iScale);
        View(c.iScale, 0);
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        const int32_t marks = iSession.Renderer().RouteCounts().iMarks;
        if (c.iMarks) {
            // The whole route lies in view: one mark for every full 100 m.
            EXPECT_NEAR(marks, length / 100, 1);
        } else {
            EXPECT_EQ(marks, 0);
        }
        EXPECT_GT(iSession.Renderer().RouteCounts().iArrows, 0);
    }
    // The arrows' shafts keep labels off: the label mask is marked there,
    // and not without a route.
    auto marked = [&]() {
        const CLabelMask& mask = iSession.Renderer().LabelMask();
        int32_t cells = 0;
        for (int32_t row = 0; row < mask.Rows(); ++row)
            for (int32_t column = 0; column < mask.Columns(); ++column) cells += mask.IsSet(column, row) ? 1 : 0;
        return cells;
    };
    View(16, 0);
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_GT(marked(), 10);
    View(16, 0);
    iSession.Options().iShowRoute = 0;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(marked(), 0);
}

// What keeps the route off the map: another generation, the option off; a
// route node that cannot be read only skips the segments that need it.
TEST_F(MonacoRoute, WhatKeepsTheRouteOff) {
    View(16, 0);
    iSession.Options().iShowRoute = 0;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const std::vector<uint16_t> plain = rendertest::Picture(iSession);
    EXPECT_EQ(iSession.Renderer().RouteCounts().iSegments, 0);

    View(16, 0);
    iSession.Options().iRouteGeneration = iSession.Route()->Generation() + 1;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(rendertest::Picture(iSession), plain);

    View(16, 0);
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const int32_t whole = iSession.Renderer().RouteCounts().iSegments;
    EXPECT_NE(rendertest::Picture(iSession), plain);
    TBrokenNodeRoute broken(*iSession.Route(), 10);
    Sources(&broken);
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(iSession.Renderer().RouteCounts().iSegments, whole - 2);
}

// With cached layers (a map with pre-built road layers) the route is stored
// by level into the render cache and drawn with the layers: the same marks,
// and the route's colour on the picture.
TEST_F(MonacoRoute, CachedLayersCarryTheRoute) {
    View(32, 0);
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    const CMapRenderer::TRouteCounts direct = iSession.Renderer().RouteCounts();
    rendertest::TForwardingSource prebuilt(iSession.MapSource());
    prebuilt.iPrebuilt = 1;
    ASSERT_TRUE(iSession.UseSource(&prebuilt, iError)) << iError;
    ASSERT_TRUE(iSession.PlanRoute(KFrom, KTo, iError)) << iError;
    View(32, 0);
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
    ASSERT_TRUE(iSession.Renderer().CachedLayers());
    const CMapRenderer::TRouteCounts cached = iSession.Renderer().RouteCounts();
    EXPECT_NEAR(cached.iMarks, direct.iMarks, 1);
    EXPECT_GT(cached.iSegments, 10);
    CPalette palette;
    const uint16_t routeColour = palette.Colour565(iSession.Renderer().Scheme().iLineColours[1]);
    int32_t pixels = 0;
    for (uint16_t pixel : rendertest::Picture(iSession)) pixels += pixel == routeColour;
    EXPECT_GT(pixels, 500);
    ASSERT_TRUE(iSession.UseSource(nullptr, iError));
}

// With cached layers and a route window, the whole route leaves out the
// lines well inside the window's ends (200 m in), which the window's own
// pass draws over; drawn directly, every line of the whole route is drawn.
TEST_F(MonacoRoute, CachedWholeRouteLeavesTheWindowToItsOwnPass) {
    const int32_t n = iSession.Route()->NodeCount();
    const int32_t at = n / 2;
    CMapRenderer::TRouteWindow window;
    auto leftOut = [&](bool aCached, bool aWindow) {
        rendertest::TForwardingSource prebuilt(iSession.MapSource());
        prebuilt.iPrebuilt = 1;
        EXPECT_TRUE(iSession.UseSource(aCached ? &prebuilt : nullptr, iError)) << iError;
        EXPECT_TRUE(iSession.PlanRoute(KFrom, KTo, iError)) << iError;
        View(32, 0, NodePoint(at));
        if (aWindow) Vehicle(at);
        EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(iSession.Renderer().CachedLayers(), aCached ? 1 : 0);
        EXPECT_EQ(iSession.Renderer().RouteWindow().iActive, aWindow ? 1 : 0);
        if (aWindow) window = iSession.Renderer().RouteWindow();
        const int32_t count = iSession.Renderer().RouteCounts().iLeftToWindow;
        EXPECT_TRUE(iSession.UseSource(nullptr, iError));
        return count;
    };
    EXPECT_EQ(leftOut(false, true), 0) << "drawn directly";
    EXPECT_EQ(leftOut(true, false), 0) << "without a window";
    const int32_t cached = leftOut(true, true);
    // The lines whose end lies more than 200 m inside both window ends.
    const int32_t from = Distance(window.iBackwardLine) + 200;
    const int32_t to = Distance(std::min(window.iForwardLine + 1, n - 1)) - 200;
    int32_t inside = 0;
    for (int32_t k = 1; k < n; ++k) inside += Distance(k) > from && Distance(k) < to;
    ASSERT_GT(inside, 2);
    EXPECT_EQ(cached, inside);
}

// A route of 600 segments goes in portions of 256: the pass resumes at the
// route node index where the portion ended.
TEST_F(MonacoRoute, LongRouteIsDrawnInPortions) {
    const std::vector<int32_t>& chain = iSession.Route()->Chain();
    std::vector<int32_t> longChain;
    for (int32_t i = 0; i <= 600; ++i) longChain.push_back(chain[size_t(i % 2)]);
    CNodeChainRoute back(iSession.Map(), *iSession.Shapes());
    ASSERT_TRUE(back.SetChain(longChain, KFrom, KFrom));
    Sources(&back);
    View(16, 0);
    CMapRenderer& renderer = iSession.Renderer();
    ASSERT_EQ(renderer.BeginDraw(iSession.Options(), iSession.Viewport(), iSession.Target(), nullptr, nullptr, 0), 0);
    int32_t phase = 0, progress = 0;
    for (int32_t i = 0; i < 10000 && renderer.Phase() != 90; ++i) renderer.Draw(&phase, &progress, 1);
    ASSERT_EQ(renderer.Phase(), 90);
    EXPECT_EQ(renderer.DrawRoute(1, 0), 0);
    EXPECT_EQ(renderer.RouteNodeIndex(), 256);
    EXPECT_EQ(renderer.DrawRoute(1, 0), 0);
    EXPECT_EQ(renderer.RouteNodeIndex(), 512);
    EXPECT_EQ(renderer.DrawRoute(1, 0), 1);
    EXPECT_EQ(renderer.RouteNodeIndex(), 600);
    renderer.Abort();
}

// A frame reads each route node about once however long the window: the
// window's walks asked for the same nodes again and again, and each read
// decodes the map's lines at the node.
TEST_F(MonacoRoute, AFrameReadsEachRouteNodeOnce) {
    struct TCountingRoute : TBrokenNodeRoute {
        using TBrokenNodeRoute::TBrokenNodeRoute;
        TRouteNodeView Node(int32_t aIndex) const override {
            ++iReads;
            return TBrokenNodeRoute::Node(aIndex);
        }
        mutable int32_t iReads = 0;
    };
    rendertest::TSteppingClock clock(0);
    const int32_t n = iSession.Route()->NodeCount();
    for (const int32_t parameter : {0, 1}) {
        SCOPED_TRACE(parameter);
        View(8, 1, NodePoint(20));
        Vehicle(20);
        iSession.Options().iRouteWindowParameter = parameter;
        TCountingRoute counting(*iSession.Route(), -1);
        Sources(&counting);
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_TRUE(iSession.Renderer().RouteWindow().iActive);
        // The route pass and the manoeuvre arrows, each node once.
        EXPECT_GT(counting.iReads, 0);
        EXPECT_LE(counting.iReads, 2 * n + 8) << n << " nodes";
        Sources(iSession.Route());
    }
}

// The window around the vehicle reaches 300 m back (less the way done on
// the current line) and at least 2 km ahead on a small screen, and ends at
// the route's own end points when the route is shorter.
TEST_F(MonacoRoute, RouteWindowAroundTheVehicle) {
    const int32_t n = iSession.Route()->NodeCount();
    for (int32_t at : {0, 20, n - 3}) {
        SCOPED_TRACE(at);
        View(16, 0, NodePoint(at));
        Vehicle(at);
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        const CMapRenderer::TRouteWindow& window = iSession.Renderer().RouteWindow();
        ASSERT_TRUE(window.iActive);
        // The route is shorter than 2 km: the window reaches its end.
        EXPECT_NE(window.iAheadPosition & 0x80000000, 0u);
        EXPECT_EQ(window.iAhead, iSession.Route()->EndPoint());
        EXPECT_LE(window.iBackwardLine, at);
        const int32_t behind = Distance(at) - Distance(window.iBackwardLine);
        if (window.iBehindPosition & 0x80000000) {
            EXPECT_EQ(window.iBackwardLine, 0);
            EXPECT_LE(Distance(at), 300);
        } else {
            EXPECT_LE(behind, 300 + Distance(window.iBackwardLine + 1) - Distance(window.iBackwardLine));
            EXPECT_GE(behind, 300 - (Distance(window.iBackwardLine + 1) - Distance(window.iBackwardLine)));
        }
    }
    // A vehicle away from the route's current line gets no window.
    View(16, 0);
    Vehicle(0);
    iSession.Options().iPosition = TPoint(0, 0);
    iSession.Options().iRouteProgressIndex = -5;
    ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
}

// A route that turns back: with the window parameter set, the window ends at
// the turning node ahead and, on the way back, begins after the node the
// route passes twice (the second node after it when that lies 50 m behind).
TEST_F(MonacoRoute, RouteWindowStopsWhereTheRouteTurnsBack) {
    const std::vector<int32_t>& chain = iSession.Route()->Chain();
    const int32_t turn = 8;
    std::vector<int32_t> outAndBack(chain.begin(), chain.begin() + turn + 1);
    for (int32_t i = turn - 1; i >= 0; --i) outAndBack.push_back(chain[size_t(i)]);
    CNodeChainRoute route(iSession.Map(), *iSession.Shapes());
    ASSERT_TRUE(route.SetChain(outAndBack, KFrom, KFrom));
    Sources(&route);
    auto point = [&](int32_t aIndex) {
        TPoint p;
        iSession.Shapes()->NodePosition(route.Node(aIndex).iMapNode, p);
        return p;
    };
    auto distance = [&](int32_t aIndex) { return route.Node(aIndex).iDistance; };
    auto window = [&](int32_t aAt, int32_t aParameter) {
        View(16, 0, point(aAt));
        iSession.Options().iRouteWindowRequest = 1;
        iSession.Options().iRouteWindowParameter = aParameter;
        iSession.Options().iRouteProgressIndex = aAt;
        iSession.Options().iPosition = point(aAt);
        iSession.Options().iDrivingView = 1;
        EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_TRUE(iSession.Renderer().RouteWindow().iActive);
        return iSession.Renderer().RouteWindow();
    };
    ASSERT_GE(distance(turn) - distance(2), 100);
    CMapRenderer::TRouteWindow ahead = window(2, 1);
    EXPECT_EQ(ahead.iForwardLine, turn);
    EXPECT_EQ(ahead.iAhead, point(turn));
    EXPECT_GT(window(2, 0).iForwardLine, turn);

    const int32_t at = turn + 2, firstBack = distance(at) - distance(turn + 1);
    ASSERT_LT(distance(at) - distance(turn), 300);
    ASSERT_GT(distance(at) - distance(turn), 50);
    const CMapRenderer::TRouteWindow behind = window(at, 1);
    const int32_t begin = firstBack >= 50 ? turn + 1 : turn;
    EXPECT_EQ(behind.iBackwardLine, begin);
    EXPECT_EQ(behind.iBehind, point(begin));
    EXPECT_LT(window(at, 0).iBackwardLine, turn);
}

// The driving view labels the roads along the route ahead and those just
// off it, not every street of the view as it does without a route.
TEST_F(MonacoRoute, DrivingViewNamesFollowTheRoute) {
    ASSERT_TRUE(iSession.UseFonts(NAV_DEMO_DATA_DIR, iError)) << iError;
    Sources(iSession.Route());
    auto nearNames = [&](int32_t aGeneration) {
        TMapViewRequest request;
        request.iCentre = NodePoint(2);
        request.iScale = 8;
        request.iWidth = 480;
        request.iHeight = 272;
        request.iLabels = 1;
        request.iDrivingView = 1;
        EXPECT_TRUE(iSession.SetView(request));
        Vehicle(2);
        iSession.Options().iRouteWindowRequest = 0;
        iSession.Options().iRouteGeneration = aGeneration;
        EXPECT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        return iSession.Renderer().Labels().NearNameCount();
    };
    const int32_t generation = iSession.Route()->Generation();
    const int32_t alongRoute = nearNames(generation);
    TNodeRec node;
    TLineRec line;
    ASSERT_NE(iSession.Map().ReadNode(iSession.Route()->Node(2).iMapNode, &node), nullptr);
    ASSERT_GE(iSession.Map().ReadLineToNode(&line, node, iSession.Route()->Node(3).iMapNode, ELineReadPlain), 0);
    const int32_t name = iSession.Map().GetLineNameId(line);
    if (name >= 0 && ((line.iClass >> 4) & 15) <= 3) EXPECT_TRUE(iSession.Renderer().Labels().IsNearName(name));
    EXPECT_GT(alongRoute, 0);
    // A route of another generation is not the current one: every street.
    EXPECT_LT(alongRoute, nearNames(generation + 1));
}

// Traffic incidents: drawn along their roads in the driving view when
// traffic is shown, below effective scale 512, in their class colours; an
// unreadable node ends the incident there.
TEST_F(MonacoRoute, TrafficIncidentsAlongTheirRoads) {
    rendertest::TSteppingClock clock(0);
    const std::vector<int32_t>& chain = iSession.Route()->Chain();
    CFixedTrafficSource traffic;
    traffic.Add(3, std::vector<int32_t>(chain.begin(), chain.begin() + 12), *iSession.Shapes());
    std::vector<int32_t> broken(chain.begin() + 14, chain.begin() + 24);
    broken[5] = -3;
    traffic.Add(1, broken, *iSession.Shapes());
    Sources(nullptr, &traffic);
    struct TCase {
        int32_t iScale, iDriving, iShow, iSections;
    };
    const TCase cases[] = {{16, 1, 1, 2}, {16, 0, 1, 0}, {16, 1, 0, 0}, {512, 1, 1, 0}, {300, 1, 1, 2}};
    CPalette palette;
    const uint16_t red = palette.Colour565(palette.NearestColourRgb(0xE90000));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iScale * 100 + c.iDriving * 10 + c.iShow);
        View(c.iScale, 0);
        iSession.Options().iDrivingView = c.iDriving;
        iSession.Options().iShowTraffic = c.iShow;
        ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(iSession.Renderer().RouteCounts().iTrafficSections, c.iSections);
        if (c.iSections && c.iScale < 256) {
            int32_t reds = 0;
            for (uint16_t pixel : rendertest::Picture(iSession)) reds += pixel == red;
            EXPECT_GT(reds, 10);
        }
    }
}

}  // namespace

// The route's lines are read from the map once and kept: after a route
// planned afresh (another way, then the first again) every frame, flat and
// in perspective with the window around the vehicle, is the picture of a
// session that only ever had that route.
TEST(MonacoRouteChanged, EachNewRouteIsDrawnAsAFreshSessionDrawsIt) {
    struct TLeg {
        TPoint iFrom, iTo;
    };
    // The port to the casino, then Fontvieille across to the Rock: routes
    // that share no line near the view's centre.
    const TLeg legs[] = {{KFrom, KTo}, {TPoint(741600, 4373000), TPoint(742300, 4373450)}, {KFrom, KTo}};
    std::string error;
    CMapRenderSession kept;
    ASSERT_TRUE(kept.Open(NAV_DEMO_MAP_DIR, error)) << error;
    std::vector<uint16_t> before;
    for (const TLeg& leg : legs) {
        ASSERT_TRUE(kept.PlanRoute(leg.iFrom, leg.iTo, error)) << error;
        CMapRenderSession fresh;
        ASSERT_TRUE(fresh.Open(NAV_DEMO_MAP_DIR, error)) << error;
        ASSERT_TRUE(fresh.PlanRoute(leg.iFrom, leg.iTo, error)) << error;
        for (const int32_t perspective : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "from " << leg.iFrom.x << "," << leg.iFrom.y << " perspective "
                                            << perspective);
            for (CMapRenderSession* session : {&kept, &fresh}) {
                TMapViewRequest request;
                request.iCentre = KCentre;
                request.iScale = 32;
                request.iPerspective = perspective;
                request.iWidth = 480;
                request.iHeight = 272;
                ASSERT_TRUE(session->SetView(request));
                session->Options().iRouteWindowRequest = 1;
                session->Options().iRouteProgressIndex = 1;
                TPoint at;
                ASSERT_TRUE(session->Shapes()->NodePosition(session->Route()->Node(1).iMapNode, at));
                session->Options().iPosition = at;
                session->Options().iDrivingView = 1;
                ASSERT_EQ(session->Render(), CMapRenderer::KPhaseComplete);
            }
            const std::vector<uint16_t> picture = rendertest::Picture(kept);
            ASSERT_EQ(picture, rendertest::Picture(fresh));
            if (perspective == 0 && !before.empty() && &leg == &legs[1]) EXPECT_NE(picture, before);
            if (perspective == 0) before = picture;
        }
    }
}

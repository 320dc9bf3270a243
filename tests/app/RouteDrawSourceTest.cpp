// The route object drawn by the map renderer: a route the route finder
// plans across Monaco, built into a route object and handed over through
// the route view, answers and draws as the node-chain route over the same
// nodes does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "app/environment/RouteDrawSource.h"
#include "foundation/geometry/MapDistance.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapSourceViews.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "tools/maprender/MapRenderSession.h"
#include "tools/maprender/NodeChainRoute.h"
#include "tools/routeinfo/RouteInfo.h"

namespace {

// From the Fontvieille side to the port, as the renderer's route pictures.
const TPoint KFrom(741800, 4373300), KTo(742900, 4374200);

class RouteDrawSource : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iSession.Open(NAV_DEMO_MAP_DIR, iError)) << iError;
        ASSERT_EQ(iPool.Init(), 0);
        CData& data = iSession.Map();
        iSettings = std::make_unique<CRouteSettings>(&data);
        iRouteOwned = std::make_unique<CRoute>(iSettings.get());
        iShapesOwned = std::make_unique<CDataShapeReader>(iSession.MapSource());
        iSourceOwned = std::make_unique<CRouteDrawSource>(Shapes(), iRouteOwned.get());
        iChainOwned = std::make_unique<CNodeChainRoute>(data, Shapes());
        CRoute planned(iSettings.get());
        planned.AttachMap(&data);
        std::ostringstream messages;
        ASSERT_EQ(PlanAndBuild(data, iPool, *iSettings, KFrom, KTo, planned, messages), 0) << messages.str();
        // The same roads from node to node, so that both routes end at nodes.
        for (int32_t i = 0; i < planned.NodeCount(); ++i) iNodes.push_back(int32_t(planned.Node(i).iNodeId));
        iRouteOwned->AttachMap(&data);
        ASSERT_EQ(BuildRouteFromNodes(data, *iSettings, iNodes.data(), int32_t(iNodes.size()), *iRouteOwned), 0);
        ASSERT_GT(iRouteOwned->NodeCount(), 10);
        ASSERT_TRUE(Chain().SetChain(iNodes, Source().Departure(), Source().Destination(), true));
        Chain().SetGeneration(Source().Generation());
    }

    CMapRenderSession iSession;
    std::string iError;
    CMemBlockPool iPool;
    std::unique_ptr<CRouteSettings> iSettings;
    std::unique_ptr<CRoute> iRouteOwned;
    std::vector<int32_t> iNodes;
    std::unique_ptr<CDataShapeReader> iShapesOwned;
    std::unique_ptr<CRouteDrawSource> iSourceOwned;
    std::unique_ptr<CNodeChainRoute> iChainOwned;
    CDataShapeReader& Shapes() { return *iShapesOwned; }
    CRouteDrawSource& Source() { return *iSourceOwned; }
    CNodeChainRoute& Chain() { return *iChainOwned; }
};

TEST_F(RouteDrawSource, AnswersAsTheNodeChainOverTheSameNodes) {
    ASSERT_EQ(Source().IsValid(), 1);
    ASSERT_EQ(Source().NodeCount(), Chain().NodeCount());
    EXPECT_EQ(Source().Generation(), iRouteOwned->GetGeneration());
    EXPECT_GE(Source().Generation(), 1);
    const int32_t n = Source().NodeCount();
    for (int32_t i = 0; i < n; ++i) {
        const TRouteNodeView a = Source().Node(i), b = Chain().Node(i);
        EXPECT_EQ(a.iMapNode, b.iMapNode) << i;
        EXPECT_EQ(a.iNextNode, i + 1 < n ? b.iNextNode : -1) << i;
        EXPECT_EQ(a.iLineClass & 15, b.iLineClass & 15) << i;
        // The route counts the map's line lengths, the chain the distances
        // between its shape points in whole metres each, a few percent
        // shorter on a street of many short pieces.
        EXPECT_NEAR(a.iDistance, b.iDistance, 3 + b.iDistance * 8 / 100) << i;
        EXPECT_EQ(Source().LineToNext(i), Chain().LineToNext(i)) << i;
        if (i + 1 < n) {
            EXPECT_EQ(Source().RoutePositionOfLine(a.iMapNode, a.iNextNode), i);
            EXPECT_EQ(Source().RoutePositionOfLine(a.iNextNode, a.iMapNode), Chain().RoutePositionOfLine(a.iNextNode, a.iMapNode));
        }
    }
    EXPECT_EQ(Source().LineToNext(n - 1), MMapRouteSource::KNoLine);
    EXPECT_EQ(Source().StartPoint(), Chain().StartPoint());
    EXPECT_EQ(Source().StartShapePosition(), 0);
    EXPECT_EQ(Source().StartOffset(), 0);
    EXPECT_EQ(Source().EndPoint(), Chain().EndPoint());
    EXPECT_EQ(Source().EndShapePosition(), Chain().EndShapePosition());
    EXPECT_NEAR(Source().EndOffset(), Chain().EndOffset(), 1);
    // Without a route there is nothing to draw.
    const CRouteDrawSource none(Shapes());
    EXPECT_EQ(none.IsValid(), 0);
    EXPECT_EQ(none.NodeCount(), 0);
    EXPECT_EQ(none.Node(0).iMapNode, -1);
}

// Far enough out for the route to be drawn without its 100 m marks (which
// follow each route's own distances).
TEST_F(RouteDrawSource, DrawsTheSamePictureAsTheNodeChain) {
    TMapViewRequest request;
    request.iCentre = TPoint((KFrom.x + KTo.x) / 2, (KFrom.y + KTo.y) / 2);
    request.iScale = 64;
    request.iWidth = 480;
    request.iHeight = 272;
    std::vector<uint16_t> pictures[2];
    MMapRouteSource* routes[2] = {&Source(), &Chain()};
    for (int32_t k = 0; k < 2; ++k) {
        for (const int32_t tilted : {0, 1}) {
            request.iPerspective = tilted;
            ASSERT_TRUE(iSession.SetView(request));
            CMapRenderer::TRouteSources sources;
            sources.iRoute = routes[k];
            sources.iInstructions = &Chain();
            sources.iShapes = &Shapes();
            iSession.Renderer().SetRouteSources(sources);
            iSession.Options().iRouteGeneration = Source().Generation();
            ASSERT_EQ(iSession.Render(), CMapRenderer::KPhaseComplete);
            EXPECT_GT(iSession.Renderer().RouteCounts().iSegments, 0);
            EXPECT_EQ(iSession.Renderer().RouteCounts().iMarks, 0);
            pictures[k].insert(pictures[k].end(), iSession.Pixels(), iSession.Pixels() + 480 * 272);
        }
    }
    int32_t differ = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[1][i];
    EXPECT_EQ(differ, 0);
}

} // namespace

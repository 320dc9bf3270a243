// The junction view's real-geometry picture: which nodes make up a junction
// (connectors, junction links, roundabouts) and the roundabout's centre on
// drawn maps; the grouping of close manoeuvres; the straight-on rule of the
// line search; and the pictures of a plain turn, a roundabout and three
// close manoeuvres on Monaco at full and reduced size, flat and in
// perspective, compared with reviewed golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/Lines.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/JunctionView.h"
#include "render/renderer/MapSourceViews.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/graphics/raster/RasterTestSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"
#include "tools/maprender/NodeChainRoute.h"

namespace {

// A kind with no schematic picture: the real roads are drawn.
constexpr uint8_t KRoadsKind = 0;
constexpr uint8_t KRoundaboutKind = 22;
constexpr uint8_t KMerged = TMapInstruction::KMergedWithPrevious;

// Fixed instructions over a route; the heading is the route's heading into
// the manoeuvre, so that the approach points up.
struct TFixedInstructions : MMapInstructionSource {
    int32_t InstructionCount() const override { return int32_t(iList.size()); }
    bool Instruction(int32_t aIndex, TMapInstruction& aOut) const override {
        if (aIndex == -1) aIndex = 0;
        if (aIndex < 0 || aIndex >= int32_t(iList.size())) return false;
        aOut = iList[size_t(aIndex)];
        return true;
    }
    void Add(MMapRouteSource& aRoute, MMapShapeReader& aShapes, int32_t aFirst, int32_t aLast, uint8_t aKind,
             uint8_t aFlags = 0) {
        TMapInstruction one;
        one.iFirstNode = aFirst;
        one.iLastNode = aLast;
        one.iKind = aKind;
        one.iFlags = aFlags;
        TPoint a, b;
        if (aFirst > 0 && aShapes.NodePosition(aRoute.Node(aFirst - 1).iMapNode, a) &&
            aShapes.NodePosition(aRoute.Node(aFirst).iMapNode, b)) {
            const double dx = double(b.x - a.x) * std::cos(b.y / 100000.0 * M_PI / 180.0), dy = double(b.y - a.y);
            one.iHeading = int32_t(std::lround(std::fmod(std::atan2(dx, dy) * 180.0 / M_PI + 360.0, 360.0)));
        }
        one.iBox = TRect(b.x - 50, b.y - 50, b.x + 50, b.y + 50);
        iList.push_back(one);
    }
    std::vector<TMapInstruction> iList;
};

// The drawn map's view with the straight-on rule switched on or off.
struct TStraightOnShapes : CDataShapeReader {
    TStraightOnShapes(MMapDrawSource& aMap, int32_t aOn) : CDataShapeReader(aMap), iOn(aOn) {}
    int32_t JunctionViewKeepsStraightOn() override { return iOn; }
    int32_t iOn;
};

std::vector<int32_t> Nodes(test::TFixtureMapData& aMap, const std::string& aLetters) {
    std::vector<int32_t> out;
    for (char c : aLetters) out.push_back(aMap.NodeId(c));
    return out;
}

std::string Letters(test::TFixtureMapData& aMap, const std::vector<int32_t>& aNodes) {
    std::string out;
    for (const auto& [letter, id] : aMap.Map().iNodes)
        if (std::find(aNodes.begin(), aNodes.end(), id) != aNodes.end()) out += letter;
    std::sort(out.begin(), out.end());
    return out;
}

// 10 m a step: b-f is a junction link (b has the short minor link b-e to e,
// from which the short road e-f leads to f), and so is e-f; d-k is a marked
// connector, h-j one longer than 70 m; p-q-r-s a roundabout.
const char KJunctions[] = R"(
a---b-------d-------h---------j
    |\      |
    | e     |
    |/      |
    f---g   k

    w
    |
    p---q---x
    |   |
    s---r
    |   |
    z   y
)";
const char KJunctionWays[] =
    "abdh secondary\nbf secondary\nbe secondary_link\nef secondary\nfg secondary\n"
    "dk residential connector\nhj residential connector\n"
    "pqrsp residential roundabout\npw residential\nqx residential\nry residential\nsz residential\n";

mapwriter::TFixtureOptions Grid(int32_t aMetres) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = aMetres;
    return options;
}

TEST(JunctionViewRoads, JunctionNodesLinksAndTheRoundaboutCentre) {
    test::TFixtureMapData map(KJunctions, KJunctionWays, Grid(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDataShapeReader shapes(map.Data());
    const struct {
        char iFrom, iTo;
        int32_t iLink;
    } links[] = {{'b', 'f', 1}, {'f', 'b', 1}, {'e', 'f', 1}, {'b', 'e', 0}, {'f', 'g', 0}, {'a', 'b', 0}, {'d', 'k', 0}};
    for (const auto& c : links)
        EXPECT_EQ(CJunctionView::IsJunctionLink(shapes, map.NodeId(c.iFrom), map.NodeId(c.iTo)), c.iLink)
            << c.iFrom << c.iTo;
    const struct {
        char iStart;
        int32_t iRoundabout;
        const char* iNodes;
    } cases[] = {
        {'b', 0, "bef"},   // over the junction links, not the plain roads
        {'d', 0, "dk"},    // over the short connector
        {'h', 0, "h"},     // a connector of 80 m is too long
        {'p', 1, "pqrs"},  // the ring only, not the roads leaving it
        {'x', 1, "x"},     // no roundabout line at x
    };
    std::vector<int32_t> found;
    for (const auto& c : cases) {
        CJunctionView::CollectJunctionNodes(shapes, map.NodeId(c.iStart), c.iRoundabout, found);
        EXPECT_EQ(Letters(map, found), c.iNodes) << c.iStart;
        EXPECT_EQ(found.front(), map.NodeId(c.iStart));
    }
    // The centre is the middle of the ring, worked out from the drawn points.
    TPoint centre;
    ASSERT_TRUE(CJunctionView::FindRoundaboutCentre(shapes, Nodes(map, "pqrs"), centre));
    const auto p = map.Map().iPoints.at('p'), r = map.Map().iPoints.at('r');
    EXPECT_NEAR(centre.x, (p.first + r.first) / 2, 1);
    EXPECT_NEAR(centre.y, (p.second + r.second) / 2, 1);
    EXPECT_FALSE(CJunctionView::FindRoundaboutCentre(shapes, Nodes(map, "bef"), centre));
}

// A route of nodes 20 m apart on roads of one class.
struct TSpacedRoute : MMapRouteSource {
    int32_t IsValid() const override { return 1; }
    int32_t NodeCount() const override { return int32_t(iDistances.size()); }
    int32_t Generation() const override { return 1; }
    TRouteNodeView Node(int32_t aIndex) const override {
        TRouteNodeView out;
        out.iMapNode = iNodes.empty() ? aIndex : iNodes[size_t(aIndex)];
        out.iDistance = iDistances[size_t(aIndex)];
        out.iLineClass = uint8_t(iClass);
        return out;
    }
    int32_t LineToNext(int32_t) const override { return KNoLine; }
    TPoint StartPoint() const override { return TPoint(); }
    int32_t StartShapePosition() const override { return 0; }
    int32_t StartOffset() const override { return 0; }
    TPoint EndPoint() const override { return TPoint(); }
    int32_t EndShapePosition() const override { return 0; }
    int32_t EndOffset() const override { return 0; }
    TPoint Destination() const override { return TPoint(); }
    TPoint Departure() const override { return TPoint(); }
    int32_t RoutePositionOfLine(int32_t, int32_t) const override { return -1; }
    std::vector<int32_t> iDistances;
    int32_t iClass = 4;
    std::vector<int32_t> iNodes;  // map nodes (empty: the node index itself)
};

TEST(JunctionViewRoads, CloseManoeuvresAreShownTogether) {
    struct TCase {
        const char* iName;
        int32_t iClass;     // of the route's roads: d = 80 - 5 x class
        int32_t iIndex;     // the instruction drawn
        int32_t iSingle;
        int32_t iChange;    // which instruction changes (-1 none) ...
        uint8_t iKind;      // ... to this kind
        uint8_t iFlags;     // ... and these flags
        int32_t iFirst;     // ... and first node (-1 unchanged)
        int32_t iLast;      // ... and last node
        int32_t iCovered, iLastNode;
    };
    // Instructions 1-5 at nodes 2, 4, 6, 8, 10 (40 m apart), each after the
    // first merged into the one before; the arrival at node 12.
    const TCase cases[] = {
        {"at most three follow", 4, 1, 0, -1, 0, 0, -1, 0, 4, 8},
        {"single instruction", 4, 1, 1, -1, 0, 0, -1, 0, 1, 2},
        {"a roundabout stands alone", 4, 1, 0, 1, KRoundaboutKind, 0, -1, 0, 1, 2},
        {"no roundabout joins", 4, 1, 0, 3, KRoundaboutKind, KMerged, -1, 0, 2, 4},
        {"the third not merged", 4, 1, 0, 3, KRoadsKind, 0, -1, 0, 2, 4},
        {"not among the last two", 4, 4, 0, -1, 0, 0, -1, 0, 2, 10},
        {"class 9: d = 35 m", 9, 1, 0, -1, 0, 0, -1, 0, 1, 2},
        {"class 8: d = 40 m", 8, 1, 0, -1, 0, 0, -1, 0, 4, 8},
        // Nodes 0 to 3, the next at 4: its last node 20 m on, its first 80 m.
        {"first node over 2d after", 9, 1, 0, 1, KRoadsKind, 0, 0, 3, 1, 3},
        {"first node within 2d", 9, 1, 0, 1, KRoadsKind, 0, 2, 3, 2, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TSpacedRoute route;
        for (int32_t i = 0; i <= 12; ++i) route.iDistances.push_back(i * 20);
        route.iClass = c.iClass;
        TFixedInstructions list;
        list.iList.resize(7);
        for (int32_t i = 1; i <= 6; ++i) {
            list.iList[size_t(i)].iFirstNode = list.iList[size_t(i)].iLastNode = 2 * i;
            list.iList[size_t(i)].iFlags = i >= 2 ? KMerged : 0;
        }
        if (c.iChange >= 0) {
            TMapInstruction& one = list.iList[size_t(c.iChange)];
            one.iKind = c.iKind;
            one.iFlags = c.iFlags;
            if (c.iFirst >= 0) one.iFirstNode = c.iFirst, one.iLastNode = c.iLast;
        }
        TMapInstruction out;
        EXPECT_EQ(CJunctionView::GroupFollowing(list, route, c.iIndex, c.iSingle, out), c.iCovered);
        EXPECT_EQ(out.iLastNode, c.iLastNode);
    }
}

// A route whose nodes are not joined on the map, or not on it at all: -9000,
// and nothing kept as rendered.
TEST(JunctionViewRoads, UnreadableRouteIsRefused) {
    test::TFixtureMapData map(KJunctions, KJunctionWays, Grid(10));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDataShapeReader shapes(map.Data());
    CPalette palette;
    CCanvas target(&palette);
    ASSERT_TRUE(target.Create(TPoint(CJunctionView::KWidth, CJunctionView::KHeight), 16));
    // a-b-e-g: e and g lie close together but are not joined.
    for (const std::vector<int32_t>& nodes : {Nodes(map, "abeg"), std::vector<int32_t>{1 << 24, 1 << 24, 1 << 24, 1 << 24}}) {
        SCOPED_TRACE(nodes[0]);
        TSpacedRoute route;
        for (int32_t i = 0; i < 4; ++i) route.iDistances.push_back(i * 20);
        route.iNodes = nodes;
        TFixedInstructions list;
        list.iList.resize(3);
        list.iList[1].iFirstNode = list.iList[1].iLastNode = 2;
        list.iList[2].iFirstNode = list.iList[2].iLastNode = 3;
        CJunctionView view;
        ASSERT_EQ(view.Init(&route, &list, &shapes, &palette), 0);
        EXPECT_EQ(view.Draw(TRect(0, 0, 352, 256), target, 1, 0, 1, 0), -9000);
        EXPECT_EQ(view.Draw(TRect(0, 0, 352, 256), target, 1, 0, 1, 0), -9000);
        EXPECT_EQ(view.Renderings(), 2);
    }
}

// Away from the junction only the straightest road goes on, as the road it
// came from; the others end at their far node. 5 m a step (the columns
// come out a little shorter).
TEST(JunctionViewRoads, StraightOnRuleOfTheLineSearch) {
    test::TFixtureMapData map(R"(
        n
        |
a-------b-------c-------d
        |       |
        s       t-------u
)", "ab primary\nbc primary\ncd residential\nbn residential\nbs residential\nct residential\ntu residential\n",
                              Grid(5));
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CPalette palette;
    CCanvas target(&palette);
    ASSERT_TRUE(target.Create(TPoint(CJunctionView::KWidth, CJunctionView::KHeight), 16));
    const struct {
        int32_t iOn;
        char iFrom, iTo;
        int32_t iCollected, iExpanded, iClass;
    } cases[] = {
        {1, 'c', 'd', 1, -1, 2},  // straight on: goes on with the class of b-c
        {1, 'c', 't', 1, 0, 6},  // cut at t
        {1, 't', 'u', 0, 0, 0},
        {1, 'b', 's', 1, 1, 6},  // at the junction itself every road goes on
        {0, 'c', 'd', 1, -1, 6},
        {0, 'c', 't', 1, 1, 6},
        {0, 't', 'u', 1, -1, 6},
    };
    for (int32_t on : {0, 1}) {
        TStraightOnShapes shapes(map.Data(), on);
        CNodeChainRoute route(map.Data(), shapes);
        ASSERT_TRUE(route.SetChain(Nodes(map, "abn"), TPoint(), TPoint()));
        TFixedInstructions list;
        list.Add(route, shapes, 0, 0, KRoadsKind);
        list.Add(route, shapes, 1, 1, KRoadsKind);
        list.Add(route, shapes, 2, 2, KRoadsKind);
        CJunctionView view;
        ASSERT_EQ(view.Init(&route, &list, &shapes, &palette), 0);
        ASSERT_EQ(view.Draw(TRect(0, 0, 352, 256), target, 1, 0, 1, 0), 0);
        ASSERT_FALSE(view.Lines().empty());
        EXPECT_EQ(view.Lines()[0].iFrom, map.NodeId('a'));
        EXPECT_EQ(view.Lines()[0].iMarks, TJunctionLine::KRouteLine | TJunctionLine::KBeforeManoeuvre);
        for (const auto& c : cases) {
            if (c.iOn != on) continue;
            SCOPED_TRACE(std::string(1, c.iFrom) + c.iTo + (on ? " on" : " off"));
            const auto line = std::find_if(view.Lines().begin(), view.Lines().end(), [&](const TJunctionLine& aL) {
                return aL.iFrom == map.NodeId(c.iFrom) && aL.iTo == map.NodeId(c.iTo);
            });
            ASSERT_EQ(line != view.Lines().end(), c.iCollected != 0);
            if (!c.iCollected) continue;
            if (c.iExpanded >= 0) EXPECT_EQ(line->iExpanded, c.iExpanded);
            EXPECT_EQ(line->iClass & 15, c.iClass);
        }
    }
}

void Fill(CCanvas& aCanvas, uint16_t aColour) {
    for (int32_t y = 0; y < aCanvas.Height(); ++y) {
        auto* row = reinterpret_cast<uint16_t*>(aCanvas.Pixels() + int64_t(y) * aCanvas.Stride());
        std::fill(row, row + aCanvas.Width(), aColour);
    }
}

// One manoeuvre drawn at full size and reduced, flat and in perspective:
// full flat | full perspective over reduced flat | reduced perspective.
::testing::AssertionResult DrawAllFour(CJunctionView& aView, int32_t aIndex, const std::string& aGolden,
                                       int32_t aScales[2]) {
    CPalette palette;
    CCanvas picture(&palette);
    if (!picture.Create(TPoint(2 * CJunctionView::KWidth, CJunctionView::KHeight * 3 / 2), 16))
        return ::testing::AssertionFailure() << "canvas";
    Fill(picture, 0xE73C);
    const int32_t background = palette.NearestColour(200, 230, 200);
    const int32_t w = CJunctionView::KWidth, h = CJunctionView::KHeight;
    for (int32_t tilted : {0, 1}) {
        if (aView.Draw(TRect(tilted * w, 0, tilted * w + w, h), picture, aIndex, background, 0,
                       tilted) != 0 ||
            aView.Draw(TRect(tilted * w, h, tilted * w + w / 2, h + h / 2), picture, aIndex, background, 0,
                       tilted) != 0)
            return ::testing::AssertionFailure() << "draw";
        aScales[tilted] = aView.FittedScale();
        if (aView.ArrowPoints() < 2) return ::testing::AssertionFailure() << "no arrow, tilted view " << tilted;
    }
    canvastest::TSurface surface(picture.Width(), picture.Height(), 16);
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
            surface.Set(x, y, reinterpret_cast<const uint16_t*>(picture.Pixels() + int64_t(y) * picture.Stride())[x]);
    return rastertest::MatchesGolden(surface, "render/" + aGolden + ".png");
}

class JunctionViewMonaco : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(iSession.Open(NAV_DEMO_MAP_DIR, error)) << error;
        // West to east through the small roundabout by the harbour.
        ASSERT_TRUE(iSession.PlanRoute(TPoint(741050, 4372700), TPoint(741400, 4372900), error)) << error;
        iRoute = iSession.Route();
        iShapes = iSession.Shapes();
        ASSERT_EQ(iRoute->NodeCount(), 16);
        ASSERT_EQ(iRoute->Node(5).iLineClass >> 4, 3);  // 5 -> 6 on the roundabout
        iList.Add(*iRoute, *iShapes, 0, 0, KRoadsKind);
        ASSERT_EQ(iView.Init(iRoute, &iList, iShapes, &iPalette), 0);
    }
    CMapRenderSession iSession;
    CNodeChainRoute* iRoute = nullptr;
    CDataShapeReader* iShapes = nullptr;
    TFixedInstructions iList;
    CPalette iPalette;
    CJunctionView iView;
};

TEST_F(JunctionViewMonaco, PlainTurn) {
    iList.Add(*iRoute, *iShapes, 9, 9, KRoadsKind);
    iList.Add(*iRoute, *iShapes, 15, 15, KRoadsKind);
    int32_t scales[2];
    EXPECT_TRUE(DrawAllFour(iView, 1, "junction_real_turn", scales));
    EXPECT_EQ(iView.Covered(), 1);
    EXPECT_GE(scales[0], 4);
    EXPECT_GE(scales[1], 4);
    // The arrow runs into the manoeuvre and on beyond it; the search starts
    // on the route's line before the manoeuvre.
    EXPECT_GT(iView.ArrowPointsBefore(), 0);
    EXPECT_GT(iView.ArrowPoints(), iView.ArrowPointsBefore() + 1);
    ASSERT_FALSE(iView.Lines().empty());
    EXPECT_EQ(iView.Lines()[0].iTo, iRoute->Node(9).iMapNode);
    EXPECT_LE(iView.Lines().size(), 100u);
}

TEST_F(JunctionViewMonaco, Roundabout) {
    iList.Add(*iRoute, *iShapes, 5, 6, KRoundaboutKind);
    iList.Add(*iRoute, *iShapes, 15, 15, KRoadsKind);
    int32_t scales[2];
    EXPECT_TRUE(DrawAllFour(iView, 1, "junction_real_roundabout", scales));
    // The whole ring belongs to the junction, and only the ring: the nodes
    // joined by roundabout lines (form 3) to the route's node 5.
    std::set<int32_t> ring{int32_t(iRoute->Node(5).iMapNode)};
    std::vector<int32_t> open(ring.begin(), ring.end());
    while (!open.empty()) {
        const int32_t n = open.back();
        open.pop_back();
        TNodeRec rec;
        TLineRec lines[KMaxNodeLines];
        ASSERT_NE(iSession.Map().ReadNode(n, &rec), nullptr);
        const int32_t count = iSession.Map().ReadNodeLines(rec, ELineReadPlain, lines, KMaxNodeLines);
        for (int32_t k = 0; k < count; ++k)
            if ((lines[k].iClass >> 4) == 3 && ring.insert(lines[k].iTo).second) open.push_back(lines[k].iTo);
    }
    ASSERT_GE(ring.size(), 4u);
    const std::set<int32_t> junction(iView.JunctionNodes().begin(), iView.JunctionNodes().end());
    EXPECT_EQ(junction, ring);
}

TEST_F(JunctionViewMonaco, ThreeCloseManoeuvres) {
    // Turns at nodes 9, 10 and 11 (541, 547 and 582 m), on roads of class
    // 4 and 5: within 60 m of each other.
    iList.Add(*iRoute, *iShapes, 9, 9, KRoadsKind);
    iList.Add(*iRoute, *iShapes, 10, 10, KRoadsKind, KMerged);
    iList.Add(*iRoute, *iShapes, 11, 11, KRoadsKind, KMerged);
    iList.Add(*iRoute, *iShapes, 15, 15, KRoadsKind);
    int32_t scales[2];
    EXPECT_TRUE(DrawAllFour(iView, 1, "junction_real_grouped", scales));
    EXPECT_EQ(iView.Covered(), 3);
    // The nodes up to the last manoeuvre are in the junction's set.
    for (int32_t k = 9; k <= 11; ++k) {
        const auto& nodes = iView.JunctionNodes();
        EXPECT_NE(std::find(nodes.begin(), nodes.end(), iRoute->Node(k).iMapNode), nodes.end()) << k;
    }
}

}  // namespace

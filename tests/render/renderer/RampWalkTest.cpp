// Bridges on a drawn fixture map, through the map compiler's levels and the
// renderer's road phase: the ramp beside a bridge runs along the road that
// leads onto it and on into the roads joining that road, up to three lines
// deep, and the bridge is drawn over the road beneath it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "render/renderer/MapRenderer.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/render/renderer/RendererTestSupport.h"

namespace {

// A street (a-e) leads onto the bridge e-f over the main road u-v. Roads join
// it at c (a tertiary road up to r), at b (a closed street down to s), at d
// (a ferry up to t) and at a (a secondary road up to p), 100 m to a step.
const char* const KGrid = R"(
    p     r  t     u
    |     |  |     |
    a--b--c--d--e--+--f--g
       |           |
       s           v
)";
const char* const KWays =
    "abcde residential\n"
    "ef residential bridge\n"
    "fg residential\n"
    "ap secondary\n"
    "cr tertiary\n"
    "bs residential closed\n"
    "dt ferry\n"
    "uv primary\n";

constexpr int32_t KBridgeGroup = CMapRenderCache::KGroundGroup + 1;

double Distance(const TPoint& aA, const TPoint& aB) { return std::hypot(double(aB.x - aA.x), double(aB.y - aA.y)); }

class RampWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iMap.IsOpen()) << iMap.Error();
        ASSERT_TRUE(iSession.Open(iMap.OsPath(), iError)) << iError;
        TMapViewRequest request;
        request.iScale = 16;
        request.iWidth = 640;
        request.iHeight = 240;
        ASSERT_TRUE(iSession.SetView(request));
    }
    TPoint Screen(char aLetter) {
        const TNodeRec node = iMap.Node(aLetter);
        TPoint p;
        iSession.Viewport().WorldToScreen(TPoint(node.iX, node.iY), p);
        return p;
    }
    // The line from one letter to another as the road phase stores it, with
    // ramps aLength long, into a cache of its own (pens from aPens).
    void StoreLine(CMapRenderCache& aCache, MRoadLinePens& aPens, char aFrom, char aTo, int32_t aLength) {
        CMapRenderCache::TPassSetup setup;
        setup.iClip = TRect(-2000, -2000, 2000, 2000);
        setup.iCachedLayers = 1;
        setup.iMap = &iSession.MapSource();
        setup.iViewport = &iSession.Viewport();
        setup.iLinePens = &aPens;
        aCache.BeginPass(setup);
        aCache.iTransitionStart = aLength;
        TPoint* world = nullptr;
        int8_t* levels = nullptr;
        const int32_t from = iMap.NodeId(aFrom), to = iMap.NodeId(aTo);
        const int32_t n = iSession.MapSource().LineShape(from, to, world, levels);
        ASSERT_GE(n, 2);
        ASSERT_NE(levels, nullptr);
        std::vector<TPoint> points(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) iSession.Viewport().WorldToScreen(world[i], points[size_t(i)]);
        std::vector<int8_t> bytes(levels, levels + n);
        iSession.MapSource().ReleaseLineShape(world, levels);
        aCache.SetLineEnds(from, to);
        aCache.AddLineToLayer(9, points.front(), points.back(), points.data() + 1, n - 2, bytes.data(), 6, 4, 30, 31);
    }

    test::TFixtureMapData iMap{KGrid, KWays};
    CMapRenderSession iSession;
    std::string iError;
};

}  // namespace

TEST_F(RampWalk, TheRampGoesOnIntoTheJoiningRoads) {
    const TPoint a = Screen('a'), b = Screen('b'), c = Screen('c'), d = Screen('d'), e = Screen('e');
    const double de = Distance(d, e), cd = Distance(c, d), bc = Distance(b, c), ab = Distance(a, b);
    const double cr = Distance(c, Screen('r'));
    ASSERT_LT(bc / 2, cr);  // half a block does not reach r
    struct TCase {
        const char* iName;
        double iLength;            // of the ramp, pixels
        double iDrawn;             // what the ramp covers, all branches together
        std::string iNodesReached;
    };
    const TCase cases[] = {
        {"within its own line", de / 2, de / 2, ""},
        {"into one joining line", de + cd / 2, de + cd / 2, "d"},
        // At c both roads on: the street to b and the tertiary road to r.
        {"two lines deep", de + cd + bc / 2, de + cd + bc / 2 + std::min(cr, bc / 2), "cd"},
        {"three lines deep", de + cd + bc + ab / 2, de + cd + bc + ab / 2 + cr, "bcdr"},
        // At a the ramp stops though length is left: the secondary road
        // would be a fourth line. The closed street and the ferry are never
        // taken.
        {"stops three lines deep", de + cd + bc + ab + 150, de + cd + bc + ab + cr, "abcdr"},
    };
    // Every road in layer 9 with the same pens, so that joined pieces run on
    // as one polyline.
    struct TPens : MRoadLinePens {
        bool RoadLinePens(const TLineRec&, uint32_t, TLinePens& aOut) override {
            aOut = TLinePens{9, 6, 4, 30, 31};
            return true;
        }
    } pens;
    CMapRenderCache cache(nullptr);
    for (const TCase& c0 : cases) {
        for (const bool fromBridge : {false, true}) {
            SCOPED_TRACE(testing::Message() << c0.iName << (fromBridge ? ", stored from e" : ", stored from d"));
            StoreLine(cache, pens, fromBridge ? 'e' : 'd', fromBridge ? 'd' : 'e', int32_t(std::lround(c0.iLength)));
            double drawn = 0;
            std::set<char> reached;
            // The ramp's pieces: fills on the bridge's level without a casing.
            for (const auto& p : rendertest::StoredPolylines(cache, KBridgeGroup, 4, 11)) {
                if ((p.iFirstPen >> 8) != 0 || (p.iSecondPen >> 8) == 0) continue;
                for (size_t i = 0; i < p.iPoints.size(); ++i) {
                    if (i > 0) drawn += Distance(p.iPoints[i - 1], p.iPoints[i]);
                    for (char letter : std::string("abcdeprst"))
                        if (p.iPoints[i] == Screen(letter)) reached.insert(letter);
                }
            }
            reached.erase('e');
            EXPECT_NEAR(drawn, c0.iDrawn, 4.0);
            EXPECT_EQ(std::string(reached.begin(), reached.end()), c0.iNodesReached);
        }
    }
}

// The bridge on its own level covers the main road beneath it, in a pass
// that draws its casings at once too.
TEST_F(RampWalk, TheBridgeIsDrawnOverTheRoadBeneath) {
    iSession.Render();
    ASSERT_EQ(iSession.Renderer().Phase(), CMapRenderer::KPhaseComplete);
    const TPoint crossing(Screen('u').x, Screen('e').y);
    const TPoint beside(Screen('u').x, (Screen('u').y + Screen('e').y) / 2);
    canvastest::TSurface picture(iSession.Width(), iSession.Height(), 16, 0);
    rendertest::CopyPicture(iSession, picture);
    // The main road's fill beside the bridge, the street's fill on it.
    const uint16_t street = picture.At(Screen('b').x + 5, Screen('b').y);
    const uint16_t main = picture.At(beside.x, beside.y);
    ASSERT_NE(street, main);
    EXPECT_EQ(picture.At(crossing.x, crossing.y), street);
}

// PXLR references over the Monaco map: references encoded here from real
// routes (shortest paths over the extract's roads, LR-points placed where
// an encoder places them) decode back to the same node paths; then the
// failures, each with its error code, and the size boundaries of the
// binary form.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "DataCore/Database/records/Lines.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/routing/route/RouteTestSupport.h"
#include "tests/routing/search/ForwardingGraph.h"
#include "tests/traffic/TrafficTestSupport.h"
#include "traffic/location/PxlrDecoder.h"

namespace {

using test::TEncodedPoint;

// The Monaco map, but for one pair of nodes whose line the index at the
// node does not find (a map that contradicts itself).
class TBrokenIndexMap : public MTrafficMap, public test::TAddedLineData {
public:
    TBrokenIndexMap(CData& aMap, int32_t aA, int32_t aB) : TAddedLineData(aMap), iMap(aMap), iGraph(aMap, aA, aB) {}
    // ---- MTrafficMap
    MRouteMap& Routes() override { return *this; }
    std::string FolderPath() override { return iMap.FolderPath(); }
    int32_t HasTmcChainKeys() const override { return iMap.HasTmcChainKeys(); }
    int32_t HasSpeedData() const override { return iMap.HasSpeedData(); }
    int32_t LineTravelSpeed(TLineRec& aLine) override { return iMap.LineTravelSpeed(aLine); }
    int32_t LineManoeuvres(const TLineRec& aLine, uint32_t* aOut, int32_t aCapacity) override {
        return iMap.LineManoeuvres(aLine, aOut, aCapacity);
    }
    int32_t ExpandManoeuvre(const TLineRec& aLine, uint32_t aCode, int32_t* aNodes, int32_t aCapacity) override {
        return iMap.ExpandManoeuvre(aLine, aCode, aNodes, aCapacity);
    }
    // ---- MRouteMap: the graph with the broken index
    MRoadGraph& Graph() override { return iGraph; }

private:
    class TGraph : public test::TForwardingGraph {
    public:
        TGraph(CData& aMap, int32_t aA, int32_t aB) : TForwardingGraph(aMap), iA(aA), iB(aB) {}
        int32_t FindLineIndexAtNode(int32_t aA, int32_t aB) override {
            return aA == iA && aB == iB ? -1 : TForwardingGraph::FindLineIndexAtNode(aA, aB);
        }

    private:
        int32_t iA, iB;
    };
    CData& iMap;
    TGraph iGraph;
};

class PxlrMonaco : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Map().IsOpen()) << test::TTrafficMonaco::Shared().Error(); }
    static CData& Map() { return test::TTrafficMonaco::Shared().Data(); }

    struct TResult {
        int32_t iState = 0;
        int32_t iError = 0;
        std::vector<int32_t> iNodes;
        int32_t iSlices = 0;
    };
    // Decodes bytes to the end, in slices of aBudget ms.
    static TResult Decode(const std::vector<uint8_t>& aBytes, int32_t aBudget = 50, int32_t aRetryLimit = 2) {
        CPXLRDecoder decoder(Map());
        decoder.Params().iRetryLimit = aRetryLimit;
        std::vector<int32_t> nodes(8192);
        TPxlrOutput output;
        output.iNodes = nodes.data();
        output.iCapacity = int32_t(nodes.size());
        TResult result;
        EXPECT_EQ(decoder.SetData(&output, aBytes.data(), int32_t(aBytes.size()), CPXLRDecoder::EBytes), 0);
        decoder.SetBudget(aBudget);
        while (decoder.State() != CPXLRDecoder::EDone && decoder.State() != CPXLRDecoder::EFailed &&
               result.iSlices < 2000) {
            decoder.Run();
            ++result.iSlices;
        }
        result.iState = decoder.State();
        result.iError = decoder.Error();
        if (result.iState == CPXLRDecoder::EDone) result.iNodes.assign(nodes.begin(), nodes.begin() + output.iCount);
        return result;
    }

    // The path drives a prohibited manoeuvre of the map.
    static bool DrivesProhibitedManoeuvre(const std::vector<int32_t>& aPath) {
        for (size_t k = 0; k + 1 < aPath.size(); ++k) {
            TLineRec line;
            if (!test::LineBetween(Map(), aPath[k], aPath[k + 1], line)) return true;
            uint32_t codes[32];
            const int32_t count = Map().LineManoeuvres(line, codes, 32);
            for (int32_t c = 0; c < count; ++c) {
                int32_t nodes[16];
                const int32_t n = Map().ExpandManoeuvre(line, codes[c], nodes, 16);
                if (n < 2 || k + size_t(n) > aPath.size()) continue;
                if (std::equal(nodes, nodes + n, aPath.begin() + int32_t(k))) return true;
            }
        }
        return false;
    }

    // A point inside the map's bounds with no node within 1 km (every
    // point of a line lies within 500 m of one of its nodes).
    static TPoint FarFromRoads() {
        const TRect bounds = Map().MapBounds();
        std::vector<TPoint> nodes;
        for (uint32_t k = 0; k < Map().NodeCount(); ++k) {
            TNodeRec node;
            if (Map().ReadNode(int32_t(k), &node)) nodes.emplace_back(node.iX, node.iY);
        }
        const int32_t y0 = std::min(bounds.top, bounds.bottom), y1 = std::max(bounds.top, bounds.bottom);
        for (int32_t y = y0 + 100; y < y1; y += 500)
            for (int32_t x = bounds.left + 100; x < bounds.right; x += 500) {
                bool near = false;
                for (const TPoint& n : nodes) near = near || MapDistance(n, TPoint(x, y)) < 1000;
                if (!near) return TPoint(x, y);
            }
        return TPoint(0, 0);
    }

    // Routes between random junctions, by way of a third one as a driver
    // with a stop on the way drives them (so that most need intermediate
    // LR-points), with no node driven twice; at least aMinNodes nodes.
    static std::vector<std::vector<int32_t>> Routes(int32_t aCount, uint32_t aSeed, size_t aMinNodes,
                                                    bool aWithManoeuvre = false, bool aVia = true) {
        std::mt19937 random(aSeed);
        std::vector<std::vector<int32_t>> routes;
        const uint32_t nodes = Map().NodeCount();
        for (int32_t tries = 0; tries < 2000 && int32_t(routes.size()) < aCount; ++tries) {
            const int32_t a = int32_t(random() % nodes), v = int32_t(random() % nodes), b = int32_t(random() % nodes);
            std::vector<int32_t> path = test::ShortestPath(Map(), a, aVia ? v : b);
            if (path.size() < 2) continue;
            if (aVia) {
                const std::vector<int32_t> on = test::ShortestPath(Map(), v, b);
                if (on.size() < 2) continue;
                path.insert(path.end(), on.begin() + 1, on.end());
                if (std::set<int32_t>(path.begin(), path.end()).size() != path.size()) continue;
            }
            if (path.size() < aMinNodes || path.size() > 400) continue;
            if (DrivesProhibitedManoeuvre(path) != aWithManoeuvre) continue;
            if (test::PxlrPointsForPath(Map(), path).empty()) continue;
            routes.push_back(path);
        }
        return routes;
    }
};

TEST_F(PxlrMonaco, FiftyRealRoutesDecodeBackToTheirLines) {
    const auto routes = Routes(50, 83, 8);
    ASSERT_EQ(routes.size(), 50u);
    int32_t points = 0, longest = 0, bytes16 = 0;
    for (size_t r = 0; r < routes.size(); ++r) {
        const std::vector<int32_t>& path = routes[r];
        const std::vector<TEncodedPoint> lr = test::PxlrPointsForPath(Map(), path);
        const std::vector<uint8_t> bytes = test::PxlrBytes(lr);
        ASSERT_EQ(int32_t(bytes.size() * 8), 8 + 72 + 56 * (int32_t(lr.size()) - 2) + 48);
        points += int32_t(lr.size());
        longest = std::max(longest, test::PathLength(Map(), path));
        bytes16 += bytes.size() == 16;
        const TResult result = Decode(bytes);
        ASSERT_EQ(result.iState, CPXLRDecoder::EDone) << "route " << r << " error " << result.iError;
        EXPECT_EQ(result.iError, EPxlrNone);
        EXPECT_EQ(result.iNodes, path) << "route " << r << " of " << path.size() << " nodes, " << lr.size()
                                       << " LR-points";
    }
    // The routes are not all trivial: several need intermediate points and
    // some are short enough for two.
    EXPECT_GT(points, 2 * 50);
    EXPECT_GT(bytes16, 0);
    EXPECT_GT(longest, 1500);
    std::printf("50 routes: %d LR-points, %d of 16 bytes, longest %d m\n", points, bytes16, longest);
}

TEST_F(PxlrMonaco, ReferenceReadBackMatchesTheEncodedPoints) {
    // The conversions of the binary form against the values written: a
    // coordinate within one unit, the bearing in the middle of its 11.25
    // degree sector, the distance within half a 58.6 m step.
    const auto routes = Routes(5, 7, 10);
    ASSERT_EQ(routes.size(), 5u);
    for (const auto& path : routes) {
        const std::vector<TEncodedPoint> lr = test::PxlrPointsForPath(Map(), path);
        const std::vector<uint8_t> bytes = test::PxlrBytes(lr);
        CPXLRDecoder decoder(Map());
        const std::unique_ptr<CLocationReference> reference = decoder.Read(bytes.data(), int32_t(bytes.size()));
        ASSERT_TRUE(reference);
        ASSERT_EQ(reference->Count(), int32_t(lr.size()));
        for (int32_t k = 0; k < reference->Count(); ++k) {
            const TLrPoint& p = reference->Point(k);
            EXPECT_LE(std::abs(p.iLongitude - lr[size_t(k)].iX), 1);
            EXPECT_LE(std::abs(p.iLatitude - lr[size_t(k)].iY), 1);
            EXPECT_EQ(p.iFrc, lr[size_t(k)].iFrc);
            EXPECT_EQ(p.iFow, lr[size_t(k)].iFow);
            const int32_t sector = lr[size_t(k)].iBearing * 100 / 1125;
            EXPECT_EQ(p.iBearing, (sector * 1125 + 50) / 100 + 5);
            if (k + 1 < reference->Count()) {
                EXPECT_LE(std::abs(p.iDnp - lr[size_t(k)].iDnp), 30) << k;
                EXPECT_EQ(p.iLfrcnp, lr[size_t(k)].iLfrcnp);
            } else {
                EXPECT_EQ(p.iDnp, -1);
            }
        }
    }
}

TEST_F(PxlrMonaco, FailuresCarryTheirErrorCodes) {
    const auto routes = Routes(1, 5, 12);
    ASSERT_EQ(routes.size(), 1u);
    const std::vector<int32_t>& path = routes[0];
    const std::vector<TEncodedPoint> good = test::PxlrPointsForPath(Map(), path);
    ASSERT_EQ(Decode(test::PxlrBytes(good)).iState, CPXLRDecoder::EDone);

    struct TCase {
        const char* iWhat;
        std::vector<uint8_t> iBytes;
        int32_t iError;
    };
    std::vector<TCase> cases;
    {  // a header of another version
        std::vector<uint8_t> b = test::PxlrBytes(good);
        b[0] = 0x0A;
        cases.push_back({"version 2", b, EPxlrMalformed});
        b[0] = 0x19;  // the area flag
        cases.push_back({"area flag", b, EPxlrMalformed});
    }
    {  // the first point far out at sea, still on the globe
        std::vector<TEncodedPoint> lr = good;
        for (auto& p : lr) p.iY -= 2000000;
        cases.push_back({"outside the map", test::PxlrBytes(lr), EPxlrOutsideMap});
    }
    {  // the first point out at sea, 1 km from any node
        std::vector<TEncodedPoint> lr = good;
        const TPoint sea = FarFromRoads();
        ASSERT_NE(sea.x, 0);
        lr[0].iX = sea.x;
        lr[0].iY = sea.y;
        lr[1].iX = sea.x + 300;
        lr[1].iY = sea.y;
        cases.push_back({"no line near", test::PxlrBytes(lr), EPxlrNoLine});
    }
    {  // the distance to the next point far longer than the road between:
       // the route found is too short
        std::vector<TEncodedPoint> lr = good;
        lr[0].iDnp = good[0].iDnp + 2000;
        cases.push_back({"distance too long", test::PxlrBytes(lr), EPxlrRouteTooShort});
    }
    {  // far shorter: no route within what the distance allows
        std::vector<TEncodedPoint> lr = good;
        lr[0].iDnp = std::max(good[0].iDnp / 4, 60);
        ASSERT_LT(lr[0].iDnp + 200, good[0].iDnp);
        cases.push_back({"distance too short", test::PxlrBytes(lr), EPxlrNoRoute});
    }
    {  // 31 points
        std::vector<TEncodedPoint> lr(31, good[0]);
        for (size_t k = 0; k < lr.size(); ++k) lr[k].iX += int32_t(k) * 10;
        cases.push_back({"31 points", test::PxlrBytes(lr), EPxlrTooManyPoints});
    }
    for (const TCase& c : cases) {
        const TResult result = Decode(c.iBytes);
        EXPECT_EQ(result.iState, CPXLRDecoder::EFailed) << c.iWhat;
        EXPECT_EQ(result.iError, c.iError) << c.iWhat;
        EXPECT_TRUE(result.iNodes.empty()) << c.iWhat;
    }
    // A failing pair is tried again with other candidates only as often as
    // the retry limit allows; past it the pairs are used up.
    {
        std::vector<TEncodedPoint> lr = good;
        lr[0].iDnp = std::max(good[0].iDnp / 4, 60);
        const TResult result = Decode(test::PxlrBytes(lr), 50, 0);
        EXPECT_EQ(result.iState, CPXLRDecoder::EFailed);
        EXPECT_EQ(result.iError, EPxlrPairsUsedUp);
    }
}

TEST_F(PxlrMonaco, APathTheMapCannotJoinIsRefused) {
    const auto routes = Routes(1, 5, 12);
    ASSERT_EQ(routes.size(), 1u);
    const std::vector<int32_t>& path = routes[0];
    TBrokenIndexMap broken(Map(), path[path.size() / 2], path[path.size() / 2 + 1]);
    CPXLRDecoder decoder(broken);
    std::vector<int32_t> nodes(8192);
    TPxlrOutput output;
    output.iNodes = nodes.data();
    output.iCapacity = int32_t(nodes.size());
    const std::vector<uint8_t> bytes = test::PxlrBytes(test::PxlrPointsForPath(Map(), path));
    ASSERT_EQ(decoder.SetData(&output, bytes.data(), int32_t(bytes.size()), CPXLRDecoder::EBytes), 0);
    decoder.SetBudget(1000);
    for (int32_t k = 0; k < 100 && decoder.State() != CPXLRDecoder::EDone && decoder.State() != CPXLRDecoder::EFailed; ++k)
        decoder.Run();
    EXPECT_EQ(decoder.State(), CPXLRDecoder::EFailed);
    EXPECT_EQ(decoder.Error(), EPxlrNotConnected);
}

TEST_F(PxlrMonaco, ARouteThroughAProhibitedManoeuvreIsRefused) {
    const auto routes = Routes(1, 11, 4, true, false);
    ASSERT_EQ(routes.size(), 1u) << "Monaco has turn restrictions on its shortest paths";
    const TResult result = Decode(test::PxlrBytes(test::PxlrPointsForPath(Map(), routes[0])));
    EXPECT_EQ(result.iState, CPXLRDecoder::EFailed);
    EXPECT_EQ(result.iError, EPxlrManoeuvre);
}

TEST_F(PxlrMonaco, SizesOfTheBinaryForm) {
    const auto routes = Routes(1, 3, 3, false, false);
    std::vector<TEncodedPoint> two;
    for (const auto& path : routes) {
        const auto lr = test::PxlrPointsForPath(Map(), path);
        if (lr.size() == 2) two = lr;
    }
    ASSERT_EQ(two.size(), 2u);
    const std::vector<uint8_t> bytes = test::PxlrBytes(two);
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(Decode(bytes).iState, CPXLRDecoder::EDone);
    std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    for (const auto* b : {&shorter, &longer}) {
        const TResult result = Decode(*b);
        EXPECT_EQ(result.iState, CPXLRDecoder::EFailed) << b->size();
        EXPECT_EQ(result.iError, EPxlrMalformed) << b->size();
    }
    // Shorter than a header.
    EXPECT_EQ(Decode({}).iError, EPxlrSource);
}

}  // namespace

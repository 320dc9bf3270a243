// Areas cut by the extract's border and the sea: the geometry on small
// drawn cases (box 0,0-100,100), then through mapc and the map's own face
// reading (a small XML extract, and Monaco).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "DataCore/Database/records/Faces.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/support/Harness.h"
#include "tools/mapc/BorderAreas.h"
#include "tools/mapc/OsmCompiler.h"
#include "tools/mapwriter/CityTableWriter.h"

namespace {

using mapc::TBox;
using mapc::TChain;
using mapc::TRing;
using mapc::TXY;
using TFaces = std::vector<mapwriter::TAreaDesc>;

constexpr TBox KBox{0, 0, 100, 100};

mapc::TBorderRules Rules() {
    mapc::TBorderRules rules;
    rules.iReach = 10;
    return rules;
}

// A chain through the points, node ids from aFirstNode on; aRing repeats the
// first node at the end.
TChain Chain(std::vector<TXY> aPoints, int64_t aFirstNode, bool aRing = false) {
    TChain chain;
    for (size_t i = 0; i < aPoints.size(); ++i) chain.iNodes.push_back(aFirstNode + int64_t(i));
    chain.iPoints = aPoints;
    if (aRing) {
        chain.iNodes.push_back(aFirstNode);
        chain.iPoints.push_back(aPoints.front());
    }
    return chain;
}

// How many faces hold the point (even-odd over each face's rings).
int32_t Holding(const TFaces& aFaces, double aX, double aY) {
    int32_t count = 0;
    for (const mapwriter::TAreaDesc& face : aFaces) {
        bool inside = false;
        for (const TRing& ring : face.iRings) inside ^= mapwriter::RingHolds(ring, aX, aY);
        count += inside ? 1 : 0;
    }
    return count;
}

// The faces' area: outlines less holes.
double Area(const TFaces& aFaces) {
    double sum = 0;
    for (const mapwriter::TAreaDesc& face : aFaces)
        for (size_t r = 0; r < face.iRings.size(); ++r)
            sum += (r == 0 ? 0.5 : -0.5) * std::fabs(mapc::Area2(face.iRings[r]));
    return sum;
}

struct TCase {
    const char* iName;
    std::vector<TChain> iOuter, iInner;
    size_t iFaces;
    double iArea;
    std::vector<TXY> iIn, iOut;
    int32_t iOpen = 0;
    std::vector<TXY> iInside = {};  // points known to be inside (a country's capital)
};

void Check(const TCase& aCase, const mapc::TBorderFaces& aResult) {
    SCOPED_TRACE(aCase.iName);
    EXPECT_EQ(aResult.iFaces.size(), aCase.iFaces);
    EXPECT_EQ(aResult.iOpenChains, aCase.iOpen);
    EXPECT_NEAR(Area(aResult.iFaces), aCase.iArea, 0.5);
    for (const mapwriter::TAreaDesc& face : aResult.iFaces) {
        ASSERT_FALSE(face.iRings.empty());
        // Outlines clockwise, holes counter-clockwise: the inside on the right.
        EXPECT_LT(mapc::Area2(face.iRings[0]), 0);
        for (size_t r = 1; r < face.iRings.size(); ++r) EXPECT_GT(mapc::Area2(face.iRings[r]), 0);
        for (const TRing& ring : face.iRings)
            for (const TXY& p : ring) {
                EXPECT_GE(p.first, KBox.iX1);
                EXPECT_LE(p.first, KBox.iX2);
                EXPECT_GE(p.second, KBox.iY1);
                EXPECT_LE(p.second, KBox.iY2);
            }
    }
    for (const TXY& p : aCase.iIn) EXPECT_EQ(Holding(aResult.iFaces, p.first + 0.5, p.second + 0.5), 1) << p.first << "," << p.second;
    for (const TXY& p : aCase.iOut) EXPECT_EQ(Holding(aResult.iFaces, p.first + 0.5, p.second + 0.5), 0) << p.first << "," << p.second;
}

TChain Cut(TChain aChain, bool aStart, bool aEnd) {
    aChain.iCutStart = aStart;
    aChain.iCutEnd = aEnd;
    return aChain;
}

TEST(BorderAreas, CutAreas) {
    // A square ring around the lower left corner whose corners outside the
    // extract are missing: the run left is cut at both ends.
    std::vector<TXY> square = {{-40, -40}, {40, -40}, {40, 0}, {40, 40}, {0, 40}, {-40, 40}};
    std::vector<bool> present = {false, false, true, true, true, false};
    auto runs = [&](bool aClockwise) {
        std::vector<TXY> pts = square;
        std::vector<bool> in = present;
        if (aClockwise) {
            std::reverse(pts.begin(), pts.end());
            std::reverse(in.begin(), in.end());
        }
        pts.push_back(pts.front());
        in.push_back(in.front());
        std::vector<int64_t> nodes = {1, 2, 3, 4, 5, 6, 1};
        return mapc::JoinChains(mapc::RunsOfWay(nodes, pts, in), true);
    };
    const TCase cases[] = {
        // Enters on the left, leaves at the bottom: the corner it cuts off
        // is the smaller closing.
        {"crossing twice", {Chain({{-10, 20}, {30, 20}, {30, -10}}, 1)}, {}, 1, 600, {{10, 10}, {29, 1}}, {{50, 50}, {31, 10}}},
        // Enters on the left and stops 5 short of the top edge: carried to it.
        {"crossing once, ending near the edge", {Chain({{-10, 50}, {50, 50}, {50, 95}}, 1)}, {}, 1, 2500,
         {{10, 60}, {49, 99}}, {{60, 60}, {10, 40}}},
        // Stops far inside, cut by a missing node: carried to the nearest edge
        // (the bottom, 40 away).
        {"ending at a missing node", {Cut(Chain({{-10, 50}, {50, 50}, {50, 40}}, 1), false, true)}, {}, 1, 2500,
         {{10, 10}, {49, 49}}, {{60, 60}, {10, 60}}},
        // Stops far inside with no node missing: left open, left out.
        {"ending inside, left open", {Chain({{-10, 50}, {50, 50}, {50, 60}}, 1)}, {}, 0, 0, {}, {{10, 10}}, 1},
        {"square ring with missing corners", runs(false), {}, 1, 1600, {{1, 1}, {39, 39}}, {{41, 10}, {10, 41}}},
        {"the same ring drawn clockwise", runs(true), {}, 1, 1600, {{1, 1}, {39, 39}}, {{41, 10}, {10, 41}}},
        // Two member ways of a band across the box, drawn in opposite
        // directions, their short sides missing: the band, not the rest.
        {"band of two members", {Chain({{-10, 20}, {110, 20}}, 1), Chain({{-10, 40}, {110, 40}}, 10)}, {}, 1, 2000,
         {{50, 30}, {1, 21}, {98, 38}}, {{50, 10}, {50, 70}}},
        // A line across near the top: alone, the strip above it (smaller)...
        {"line near the top", {Chain({{-10, 80}, {110, 80}}, 1)}, {}, 1, 2000, {{50, 90}}, {{50, 10}}},
        // ... but with a complete hole below it, the part that holds the hole.
        // ... or a point known to be inside, below it; one outside the box
        // says nothing.
        {"a point inside decides", {Chain({{-10, 80}, {110, 80}}, 1)}, {}, 1, 8000, {{50, 10}}, {{50, 90}}, 0,
         {{50, 20}, {50, 120}, {60, 150}}},
        {"a hole decides", {Chain({{-10, 80}, {110, 80}}, 1)}, {Chain({{40, 30}, {60, 30}, {60, 50}, {40, 50}}, 20, true)},
         1, 8000 - 400, {{50, 10}, {10, 70}}, {{50, 90}, {50, 40}}},
        // A complete outline across the right edge fixes which side of a
        // line of unknown direction is inside: the left of x = 55 (the
        // other side closes smaller).
        {"a complete outline decides",
         {Chain({{55, -10}, {55, 110}}, 1), Chain({{60, 10}, {120, 10}, {120, 90}, {60, 90}}, 10, true)},
         {}, 2, 5500 + 3200, {{20, 50}, {80, 50}}, {{57, 50}, {80, 95}}},
        // A whole ring inside the box stays as it is.
        {"complete ring inside", {Chain({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 1, true)}, {}, 1, 100, {{15, 15}}, {{30, 30}}},
    };
    for (const TCase& c : cases) Check(c, mapc::CutArea(c.iOuter, c.iInner, 12, KBox, Rules(), c.iInside));
}

TEST(BorderAreas, Sea) {
    const TChain island = Chain({{40, 40}, {40, 60}, {60, 60}, {60, 40}}, 100, true);  // drawn clockwise
    const TChain eastward = Chain({{-10, 80}, {110, 80}}, 1), westward = Chain({{110, 80}, {-10, 80}}, 1);
    const TCase cases[] = {
        // Land on the left: eastwards the sea is south of the coast.
        {"coast eastwards", {Chain({{-10, 50}, {110, 50}}, 1)}, {}, 1, 5000, {{50, 25}}, {{50, 75}}},
        {"coast westwards", {Chain({{110, 50}, {-10, 50}}, 1)}, {}, 1, 5000, {{50, 75}}, {{50, 25}}},
        // Two ways sharing a node join; ends within reach are carried to the edge.
        {"two ways, ends near the edge", {Chain({{5, 50}, {50, 50}}, 1), Chain({{50, 50}, {95, 50}}, 2)}, {}, 1, 5000,
         {{50, 25}, {1, 1}}, {{50, 75}}},
        // Only an island: the sea all around it, whichever way it is drawn.
        {"island only", {island}, {}, 1, 10000 - 400, {{10, 10}, {90, 90}}, {{50, 50}}},
        // The island lies in the sea south of an eastward coast: a hole.
        {"island in the sea", {eastward, island}, {}, 1, 8000 - 400, {{10, 10}, {50, 70}}, {{50, 50}, {50, 90}}},
        // An island in the land is dropped with the land around it.
        {"island on land", {westward, island}, {}, 1, 2000, {{50, 90}}, {{50, 50}, {50, 10}}},
        // A coastline that stops inside the box: which side is sea cannot
        // be told, so there is no sea at all.
        {"coast left open", {Chain({{-10, 50}, {50, 50}}, 1), island}, {}, 0, 0, {}, {{10, 10}}, 1},
        {"no coast", {}, {}, 0, 0, {}, {{10, 10}}},
    };
    for (const TCase& c : cases) Check(c, mapc::Sea(mapc::JoinChains(c.iOuter, true), KBox, Rules()));
}

// The limits of a face: at most 40 rings (the sea around 60 islands is cut
// into pieces that keep every island), tiles of a bounded side, no step
// longer than a face record holds.
TEST(BorderAreas, FacesKeepWithinTheWriterLimits) {
    std::vector<TChain> islands;
    for (int32_t i = 0; i < 60; ++i) {
        const int32_t x = 5 + i % 10 * 9, y = 5 + i / 10 * 15;
        islands.push_back(Chain({{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}}, 10 * i, true));
    }
    mapc::TBorderFaces sea = mapc::Sea(islands, KBox, Rules());
    ASSERT_GT(sea.iFaces.size(), 1u);
    size_t holes = 0;
    for (const mapwriter::TAreaDesc& face : sea.iFaces) {
        EXPECT_LE(face.iRings.size(), size_t(KMaxFaceRings));
        holes += face.iRings.size() - 1;
    }
    EXPECT_EQ(holes, 60u);
    EXPECT_NEAR(Area(sea.iFaces), 10000 - 60 * 16, 0.5);
    for (int32_t i = 0; i < 60; ++i) EXPECT_EQ(Holding(sea.iFaces, 7 + i % 10 * 9, 7 + i / 10 * 15), 0) << i;
    EXPECT_EQ(Holding(sea.iFaces, 50.5, 99.5), 1);

    mapc::TBorderRules tiled = Rules();
    tiled.iMaxTile = 30;
    sea = mapc::Sea({Chain({{-10, 50}, {110, 50}}, 1)}, KBox, tiled);
    EXPECT_NEAR(Area(sea.iFaces), 5000, 0.5);
    for (const mapwriter::TAreaDesc& face : sea.iFaces) {
        int32_t x1 = INT32_MAX, x2 = INT32_MIN, y1 = INT32_MAX, y2 = INT32_MIN;
        for (const TXY& p : face.iRings[0]) {
            x1 = std::min(x1, p.first), x2 = std::max(x2, p.first);
            y1 = std::min(y1, p.second), y2 = std::max(y2, p.second);
        }
        EXPECT_LE(x2 - x1, 30);
        EXPECT_LE(y2 - y1, 30);
    }
    for (int32_t x = 1; x < 100; x += 7) {
        EXPECT_EQ(Holding(sea.iFaces, x + 0.5, 20.5), 1) << x;
        EXPECT_EQ(Holding(sea.iFaces, x + 0.5, 70.5), 0) << x;
    }

    // A box wider than a step holds: the closing along its edge is cut into
    // short steps.
    const TBox wide{0, 0, 3000000, 100};
    const mapc::TBorderFaces band = mapc::Sea({Chain({{-10, 50}, {3000010, 50}}, 1)}, wide, Rules());
    ASSERT_EQ(band.iFaces.size(), 1u);
    const TRing& ring = band.iFaces[0].iRings[0];
    for (size_t i = 0; i < ring.size(); ++i) {
        const TXY& a = ring[i];
        const TXY& b = ring[(i + 1) % ring.size()];
        EXPECT_LE(std::abs(int64_t(a.first) - b.first), 1 << 19);
    }
    EXPECT_NEAR(Area(band.iFaces), 3000000.0 * 50, 0.5);
}

TEST(BorderAreas, JoinChains) {
    // A (nodes 1 2), B (3 2, drawn backwards) and C (3 6) meet end to end.
    std::vector<TChain> chains = {Chain({{0, 0}, {1, 0}}, 1), Chain({{2, 0}, {1, 0}}, 3), Chain({{2, 0}, {3, 0}}, 5)};
    chains[1].iNodes = {3, 2};
    chains[2].iNodes = {3, 6};
    const std::vector<TChain> joined = mapc::JoinChains(chains, false);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].iNodes, (std::vector<int64_t>{1, 2, 3, 6}));
    EXPECT_EQ(joined[0].iPoints, (TRing{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // Keeping directions, nothing joins.
    EXPECT_EQ(mapc::JoinChains(chains, true).size(), 3u);
    // A cut end is not joined, even at a shared node.
    chains[0].iCutEnd = true;
    EXPECT_EQ(mapc::JoinChains(chains, false).size(), 2u);

    // The runs of a closed way whose middle node is missing join round its
    // first node into one chain cut at both ends.
    const std::vector<TChain> runs = mapc::RunsOfWay({1, 2, 3, 4, 1}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                                                     {true, true, false, true, true});
    ASSERT_EQ(runs.size(), 2u);
    const std::vector<TChain> ring = mapc::JoinChains(runs, true);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].iNodes, (std::vector<int64_t>{4, 1, 2}));
    EXPECT_TRUE(ring[0].iCutStart && ring[0].iCutEnd);
    EXPECT_FALSE(mapc::IsClosed(ring[0]));
    // Two halves of a ring close it.
    TChain back = Chain({{5, 5}, {0, 0}}, 3);
    back.iNodes = {3, 1};
    const std::vector<TChain> closed = mapc::JoinChains({Chain({{0, 0}, {5, 0}, {5, 5}}, 1), back}, true);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(mapc::IsClosed(closed[0]));
}

// What the compiler hands over: relations assembled elsewhere are left
// alone, a relation with a missing member is built from the members
// present, an open way of a relation is the relation's.
TEST(BorderAreas, Collector) {
    mapc::CBorderAreas border;
    border.AddRelation(1, 20, {{11, false}, {12, false}});  // forest: member 12 missing
    border.AddRelation(2, 1, {{21, false}});                // assembled
    border.AddRelation(3, -1, {{31, false}});               // no area kind: not kept
    EXPECT_TRUE(border.IsMember(11));
    EXPECT_FALSE(border.IsMember(31));
    border.Assembled(2);
    // Way 11: the band's lower edge, then up and back along the upper edge.
    const std::vector<int64_t> nodes = {1, 2, 3, 4};
    const TRing points = {{-10, 20}, {110, 20}, {110, 40}, {-10, 40}};
    const std::vector<bool> all(4, true);
    EXPECT_TRUE(border.Wants(11, -1, false, false, true));
    border.AddWay(11, -1, false, nodes, points, all);
    border.AddWay(21, 1, false, nodes, points, all);
    EXPECT_FALSE(border.Wants(40, 12, false, true, true));   // a whole closed way: compiled as it is
    EXPECT_FALSE(border.Wants(41, -1, false, false, true));  // neither area nor coast
    EXPECT_TRUE(border.Wants(42, 12, false, true, false));
    border.AddWay(42, 12, false, {5, 6, 7, 8, 5}, {{10, 95}, {90, 95}, {90, 130}, {10, 130}, {10, 95}},
                  {true, true, false, false, true});
    EXPECT_TRUE(border.Wants(43, -1, true, false, true));
    border.AddWay(43, -1, true, {9, 10}, {{-10, 5}, {110, 5}}, {true, true});

    const mapc::CBorderAreas::TResult result = border.Build(KBox, Rules(), Rules());
    EXPECT_EQ(result.iCutAreas, 2);
    EXPECT_EQ(result.iAreas.iOpenChains, 0);
    ASSERT_EQ(result.iAreas.iFaces.size(), 2u);
    EXPECT_EQ(result.iAreas.iFaces[0].iKind, 20);
    EXPECT_NEAR(Area({result.iAreas.iFaces[0]}), 2000, 0.5);
    EXPECT_EQ(result.iAreas.iFaces[1].iKind, 12);
    EXPECT_NEAR(Area({result.iAreas.iFaces[1]}), 400, 0.5);  // 10-90 x 95-100
    ASSERT_EQ(result.iSea.iFaces.size(), 1u);
    EXPECT_NEAR(Area(result.iSea.iFaces), 500, 0.5);
}

// ---- through mapc and the map's face reading

class BorderMap : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(iPool.Init(), 0); }

    // The faces of a compiled map by kind, as the map database reads them.
    std::vector<std::pair<int32_t, std::vector<TRing>>> ReadFaces(const std::string& aFolder) {
        std::vector<std::pair<int32_t, std::vector<TRing>>> faces;
        EXPECT_EQ(iData.Open(Tbuf<512>((aFolder + "/").c_str()), 300, 1, 1, Tbuf<8>("")), 0);
        std::unique_ptr<CAreaResolver> resolver(new CAreaResolver(&iData, 0));
        iData.BeginFaceScan(iData.Info().iMapRect, 0, 8, 0, *resolver);
        TFaceRec face;
        while (iData.NextFaceInArea(*resolver, face) >= 0) {
            std::vector<TRing> rings(1);
            for (int32_t i = 0, r = 1; i < face.iPointCount; ++i) {
                if (r < face.iRingCount && i == face.iRingStarts[r]) {
                    rings.emplace_back();
                    ++r;
                }
                rings.back().emplace_back(face.iPoints[i].x, face.iPoints[i].y);
            }
            faces.emplace_back(face.iKind, rings);
            iData.ReleaseFace(face);
        }
        iData.CloseMap();
        return faces;
    }
    // How many faces of the kind hold the point.
    static int32_t Holding(const std::vector<std::pair<int32_t, std::vector<TRing>>>& aFaces, int32_t aKind, double aX,
                           double aY) {
        int32_t count = 0;
        for (const auto& [kind, rings] : aFaces) {
            bool inside = false;
            for (const TRing& ring : rings) inside ^= mapwriter::RingHolds(ring, aX, aY);
            count += kind == aKind && inside ? 1 : 0;
        }
        return count;
    }

    test::ScopedFreeMemory iFree{64 << 20};
    test::TTempFolder iRoot;
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

// A small extract with its bounds: a coast across it, an island, a forest
// way whose nodes beyond the border are missing, a park multipolygon one of
// whose members is missing, and an open meadow way left open inside.
TEST_F(BorderMap, SmallExtract) {
    std::ostringstream xml;
    xml << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
           " <bounds minlat='43.70' minlon='7.40' maxlat='43.75' maxlon='7.45'/>\n";
    // In fifths of map units from the box's lower left corner (740000,
    // 4370000): the box is 1000 x 1000 of them.
    auto node = [&](int64_t aId, int32_t aX, int32_t aY) {
        xml << " <node id='" << aId << "' lat='" << (4370000 + 5 * aY) / 100000.0 << "' lon='"
            << (740000 + 5 * aX) / 100000.0 << "'/>\n";
    };
    auto way = [&](int64_t aId, std::vector<int64_t> aNodes, const char* aTags) {
        xml << " <way id='" << aId << "'>";
        for (int64_t n : aNodes) xml << "<nd ref='" << n << "'/>";
        xml << aTags << "</way>\n";
    };
    // The coast runs west to east at y = 300 and stops 20 short of each side
    // (the extract dropped the rest): the sea south of it.
    node(1, 20, 300), node(2, 500, 320), node(3, 980, 300);
    way(1, {1, 2}, "<tag k='natural' v='coastline'/>");
    way(2, {2, 3}, "<tag k='natural' v='coastline'/>");
    // An island in the sea.
    node(4, 400, 100), node(5, 600, 100), node(6, 600, 200), node(7, 400, 200);
    way(3, {4, 5, 6, 7, 4}, "<tag k='natural' v='coastline'/>");
    // A forest across the top edge: nodes 98 and 99 lie beyond it, missing.
    node(8, 100, 950), node(9, 300, 950);
    way(4, {8, 98, 99, 9, 8}, "<tag k='landuse' v='forest'/>");
    // A park across the right edge: member 6 beyond the border is missing.
    node(10, 990, 500), node(11, 800, 500), node(12, 800, 700), node(13, 990, 700);
    way(5, {10, 11, 12, 13}, "");
    // A meadow way that stops in the middle: left open.
    node(14, 400, 500), node(15, 500, 500), node(16, 500, 600);
    way(7, {14, 15, 16}, "<tag k='natural' v='heath'/>");
    // A road, so that the map has a network.
    node(20, 100, 500), node(21, 300, 500);
    way(8, {20, 21}, "<tag k='highway' v='residential'/>");
    xml << " <relation id='1'><member type='way' ref='5' role='outer'/><member type='way' ref='6' role='outer'/>"
           "<tag k='type' v='multipolygon'/><tag k='leisure' v='park'/></relation>\n</osm>\n";
    test::WriteBytes(iRoot.Os("border.osm"), xml.str());

    mapc::TCompileOptions options;
    options.iInput = iRoot.Os("border.osm");
    options.iOutput = iRoot.Os("border");
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    EXPECT_EQ(report.iCutAreas, 2);  // forest, park
    EXPECT_EQ(report.iOpenChains, 1);  // the meadow
    EXPECT_EQ(report.iSeaFaces, 2);  // the lower two of four tiles
    EXPECT_EQ(report.iMap.iFaces, report.iAreas);

    const auto faces = ReadFaces(options.iOutput);
    auto at = [](int32_t aX, int32_t aY) { return std::make_pair(740000 + 5 * aX + 0.5, 4370000 + 5 * aY + 0.5); };
    struct TProbe {
        int32_t iKind, iX, iY, iHolding;
    };
    const TProbe probes[] = {
        {1, 10, 10, 1},   {1, 990, 250, 1}, {1, 500, 150, 0},  // sea, the island
        {1, 500, 400, 0}, {1, 10, 310, 0},                     // land
        {20, 200, 975, 1}, {20, 200, 925, 0},                  // forest: the strip from y = 950 up
        {12, 900, 600, 1}, {12, 700, 600, 0}, {12, 900, 450, 0},  // park: to the right edge
        {70, 480, 520, 0},                                     // the meadow left open
    };
    for (const TProbe& p : probes) {
        const auto [x, y] = at(p.iX, p.iY);
        EXPECT_EQ(Holding(faces, p.iKind, x, y), p.iHolding) << p.iKind << " at " << p.iX << "," << p.iY;
    }
}

// Monaco: the extract has a bounding box and the coastline (one chain
// that the extract cut a few metres short of its left and right edges, and
// two closed rings), ten areas cut by the border (nine ways that lost their
// nodes beyond it, one multipolygon that could not be assembled), none left
// open; the one chain of the two country boundaries (Monaco's and France's)
// is left open twice. The sea holds no road but on piers and slipways.
TEST_F(BorderMap, Monaco) {
    mapc::TCompileOptions options;
    options.iInput = std::string(test::SharedDataDir()) + "/osm/monaco.osm.pbf";
    options.iOutput = iRoot.Os("monaco");
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    EXPECT_EQ(report.iCutAreas, 10);
    EXPECT_EQ(report.iOpenChains, 2);
    EXPECT_EQ(report.iOpenCountries, 2);
    EXPECT_GT(report.iSeaFaces, 1);
    EXPECT_EQ(report.iMap.iFaces, report.iAreas);
    EXPECT_EQ(report.iMap.iDroppedHoles, 0);

    const auto faces = ReadFaces(options.iOutput);
    // Open sea south-east of the port; inland.
    EXPECT_EQ(Holding(faces, 1, 746000.5, 4372000.5), 1);
    EXPECT_EQ(Holding(faces, 1, 740000.5, 4375000.5), 0);
    ASSERT_EQ(iData.Open(Tbuf<512>((options.iOutput + "/").c_str()), 300, 1, 1, Tbuf<8>("")), 0);
    int32_t inSea = 0;
    for (int32_t n = 0; n < int32_t(iData.NodeCount()); ++n) {
        TNodeRec node;
        ASSERT_NE(iData.ReadNode(n, &node), nullptr);
        inSea += Holding(faces, 1, node.iX + 0.25, node.iY + 0.25) > 0 && node.iClass == 0 ? 1 : 0;
    }
    iData.CloseMap();
    // Two slipways and a road on a pier reach into the sea; had the sea
    // taken the wrong side of the coast, it would hold most of the roads.
    EXPECT_EQ(inSea, 3);
}

} // namespace

// Lanes on the real map. The Monaco extract carries lane counts but no
// turn:lanes, so the test writes turn:lanes onto real one-way approaches
// (one lane for each way out of the junction, its arrow from the
// extract's geometry, left to right), compiles the changed extract with the
// map compiler, plans a route through each approach into each of its ways
// out and checks that exactly the lane the tags give that way is
// recommended. Apart, the lane counts of the compiled demo map are checked
// against the extract's lanes tags at the ends of its ways. The extract is
// read here with libosmium, independently of the map compiler.
#include <gtest/gtest.h>

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/memory/buffer.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "guidance/lanes/LaneInfoController.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/OsmExtract.h"
#include "tools/mapc/OsmCompiler.h"
#include "tools/routeinfo/RouteInfo.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace monaco_lanes_test {

namespace {

using test::Bearing;
using test::TOsmPoint;

struct TWay {
    int64_t iId = 0;
    std::vector<int64_t> iNodes;
    int32_t iOneWay = 0;  // 1 along, -1 against, 0 both
    bool iRoundabout = false;
    std::map<std::string, std::string> iTags;
};

// The extract's car roads with their tags and every node's position.
struct TRoads : osmium::handler::Handler {
    // In the extract's order of numbers: each node goes at the map's end.
    void node(const osmium::Node& aNode) {
        iPoints.insert_or_assign(iPoints.end(), aNode.id(), TOsmPoint{aNode.location().lon(), aNode.location().lat()});
    }
    void way(const osmium::Way& aWay) {
        if (!test::IsCarRoad(aWay.tags()) || test::ClosedToCars(aWay.tags())) return;
        TWay way;
        way.iId = aWay.id();
        for (const osmium::NodeRef& ref : aWay.nodes()) way.iNodes.push_back(ref.ref());
        for (const osmium::Tag& tag : aWay.tags()) way.iTags[tag.key()] = tag.value();
        const std::string oneway = way.iTags.count("oneway") ? way.iTags["oneway"] : "";
        const std::string junction = way.iTags.count("junction") ? way.iTags["junction"] : "";
        way.iRoundabout = junction == "roundabout" || junction == "circular";
        if (oneway == "yes" || oneway == "1" || oneway == "true") way.iOneWay = 1;
        else if (oneway == "-1" || oneway == "reverse") way.iOneWay = -1;
        else if (oneway.empty() && (way.iRoundabout || way.iTags["highway"] == "motorway")) way.iOneWay = 1;
        iWays.push_back(way);
    }
    void Read(const char* aPath) {
        osmium::io::Reader reader(aPath);
        osmium::apply(reader, *this);
        reader.close();
        for (size_t w = 0; w < iWays.size(); ++w)
            for (size_t k = 0; k < iWays[w].iNodes.size(); ++k) iAt[iWays[w].iNodes[k]].push_back({w, k});
    }
    std::map<int64_t, TOsmPoint> iPoints;
    std::vector<TWay> iWays;
    std::map<int64_t, std::vector<std::pair<size_t, size_t>>> iAt;
};

double Turn(double aFrom, double aTo) {
    double d = std::fmod(aTo - aFrom + 540.0, 360.0) - 180.0;
    return d <= -180 ? d + 360 : d;
}

TPoint MapPoint(const TOsmPoint& aPoint) {
    return TPoint(int32_t(std::lround(aPoint.iLon * 100000)), int32_t(std::lround(aPoint.iLat * 100000)));
}

// The arrows of turn:lanes by turn angle, 45 degrees each around its own.
struct TArrowClass {
    const char* iTag;
    uint32_t iBit;
    double iAngle;
};
constexpr TArrowClass KClasses[] = {{"sharp_left", 128, -135}, {"left", 64, -90}, {"slight_left", 32, -45},
                                    {"through", 1, 0},         {"slight_right", 2, 45}, {"right", 4, 90},
                                    {"sharp_right", 8, 135}};

// A way out of a junction: the node after it and the arrow it falls in.
struct TExit {
    int64_t iNext;
    int32_t iClass;
    double iTurn;
};

struct TApproach {
    size_t iWay;
    int64_t iBefore, iJunction;
    std::vector<TExit> iExits;  // left to right
    std::string TurnLanes() const {
        std::string out;
        for (const TExit& e : iExits) out += (out.empty() ? "" : "|") + std::string(KClasses[e.iClass].iTag);
        return out;
    }
};

// One-way approaches whose junction has two to four ways out, each in an
// arrow of its own and clear of the arrows' boundaries.
std::vector<TApproach> Approaches(const TRoads& aRoads) {
    std::vector<TApproach> out;
    for (size_t w = 0; w < aRoads.iWays.size(); ++w) {
        const TWay& way = aRoads.iWays[w];
        if (way.iOneWay != 1 || way.iRoundabout || way.iNodes.size() < 2) continue;
        TApproach a;
        a.iWay = w;
        a.iJunction = way.iNodes.back();
        a.iBefore = way.iNodes[way.iNodes.size() - 2];
        const double heading = Bearing(aRoads.iPoints.at(a.iBefore), aRoads.iPoints.at(a.iJunction));
        bool clear = true;
        std::set<int32_t> classes;
        for (const auto& [other, k] : aRoads.iAt.at(a.iJunction)) {
            const TWay& o = aRoads.iWays[other];
            for (const int32_t step : {1, -1}) {
                const int64_t next = int64_t(k) + step;
                if (next < 0 || next >= int64_t(o.iNodes.size())) continue;
                if ((step == 1 && o.iOneWay == -1) || (step == -1 && o.iOneWay == 1)) continue;
                if (o.iNodes[size_t(next)] == a.iBefore) continue;
                const double turn = Turn(heading, Bearing(aRoads.iPoints.at(a.iJunction), aRoads.iPoints.at(o.iNodes[size_t(next)])));
                if (std::abs(turn) > 150) {
                    clear = false;
                    continue;
                }
                int32_t best = 0;
                for (int32_t c = 0; c < 7; ++c)
                    if (std::abs(turn - KClasses[c].iAngle) < std::abs(turn - KClasses[best].iAngle)) best = c;
                // Within 5 degrees of a boundary the compiler might see it otherwise.
                if (std::abs(std::abs(turn - KClasses[best].iAngle) - 22.5) < 5) clear = false;
                if (!classes.insert(best).second) clear = false;
                a.iExits.push_back({o.iNodes[size_t(next)], best, turn});
            }
        }
        if (!clear || a.iExits.size() < 2 || a.iExits.size() > 4) continue;
        std::sort(a.iExits.begin(), a.iExits.end(), [](const TExit& x, const TExit& y) { return x.iTurn < y.iTurn; });
        out.push_back(a);
    }
    return out;
}

// The extract with turn:lanes on the chosen ways, as an uncompressed PBF
// file (the XML writer, compiled with the test, took a third of its time;
// the compiler's XML input has tests of its own).
void WriteWithTurnLanes(const char* aInput, const std::string& aOutput, const std::map<int64_t, std::string>& aLanes) {
    osmium::io::Reader reader(aInput);
    osmium::io::Header header = reader.header();
    osmium::io::Writer writer(osmium::io::File(aOutput, "pbf,pbf_compression=none"), header,
                              osmium::io::overwrite::allow);
    while (osmium::memory::Buffer buffer = reader.read()) {
        osmium::memory::Buffer out(buffer.committed() + 4096, osmium::memory::Buffer::auto_grow::yes);
        for (const osmium::OSMEntity& entity : buffer) {
            if (entity.type() == osmium::item_type::way) {
                const auto& way = static_cast<const osmium::Way&>(entity);
                const auto it = aLanes.find(way.id());
                if (it != aLanes.end()) {
                    {
                        osmium::builder::WayBuilder builder(out);
                        builder.set_id(way.id()).set_version(way.version()).set_visible(true);
                        builder.set_user(way.user());
                        {
                            osmium::builder::WayNodeListBuilder nodes(builder);
                            for (const osmium::NodeRef& ref : way.nodes()) nodes.add_node_ref(ref);
                        }
                        osmium::builder::TagListBuilder tags(builder);
                        for (const osmium::Tag& tag : way.tags())
                            if (std::strcmp(tag.key(), "lanes") != 0 && std::strncmp(tag.key(), "turn:lanes", 10) != 0)
                                tags.add_tag(tag.key(), tag.value());
                        tags.add_tag("turn:lanes", it->second.c_str());
                    }
                    out.commit();
                    continue;
                }
            }
            out.add_item(entity);
            out.commit();
        }
        writer(std::move(out));
    }
    writer.close();
    reader.close();
}

TEST(MonacoLanes, TheTaggedLaneIsRecommendedOnRoutesThroughRealJunctions) {
    TRoads roads;
    roads.Read(NAV_DEMO_OSM);
    std::vector<TApproach> all = Approaches(roads);
    ASSERT_GE(all.size(), 12u) << "one-way approaches to junctions of two to four ways out";
    // Twelve of them, spread over the list (it is in the extract's order).
    std::vector<TApproach> chosen;
    for (size_t k = 0; k < 12; ++k) chosen.push_back(all[k * all.size() / 12]);
    std::map<int64_t, std::string> lanes;
    for (const TApproach& a : chosen) lanes[roads.iWays[a.iWay].iId] = a.TurnLanes();

    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("monaco-lanes-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string osm = (folder / "monaco-lanes.osm.pbf").string();
    WriteWithTurnLanes(NAV_DEMO_OSM, osm, lanes);
    mapc::TCompileOptions options;
    options.iInput = osm;
    options.iOutput = (folder / "Monaco").string();
    options.iName = "Monaco";
    mapc::TCompileReport report;
    std::string error;
    ASSERT_TRUE(mapc::CompileOsm(options, report, error)) << error;
    EXPECT_GE(report.iMap.iLaneConnections, 24);

    InstallRoadNumberParser();
    CMemBlockPool pool;
    ASSERT_EQ(pool.Init(), 0);
    CData map(nullptr, &pool, nullptr, 0);
    ASSERT_EQ(map.Open(Tbuf<512>((options.iOutput + "/").c_str()), 300, 1, 1, Tbuf<8>("")), 0);
    CRouteSettings settings(&map);

    int32_t routes = 0, right = 0;
    std::ostringstream wrong;
    for (const TApproach& a : chosen) {
        const TPoint junction = MapPoint(roads.iPoints.at(a.iJunction));
        const TOsmPoint before = roads.iPoints.at(a.iBefore), at = roads.iPoints.at(a.iJunction);
        const TOsmPoint from{(before.iLon + at.iLon) / 2, (before.iLat + at.iLat) / 2};
        for (size_t e = 0; e < a.iExits.size(); ++e) {
            const TExit& exit = a.iExits[e];
            const TOsmPoint next = roads.iPoints.at(exit.iNext);
            const TOsmPoint to{(at.iLon + 3 * next.iLon) / 4, (at.iLat + 3 * next.iLat) / 4};
            CRoute route(&settings);
            route.AttachMap(&map);
            std::ostringstream err;
            if (PlanAndBuild(map, pool, settings, MapPoint(from), MapPoint(to), route, err) != 0) continue;
            // The route through the junction into this way out.
            int32_t k = -1;
            for (int32_t n = 1; n + 1 < route.NodeCount() && k < 0; ++n)
                if (route.Node(n).iX == junction.x && route.Node(n).iY == junction.y) k = n - 1;
            if (k < 0) continue;
            const double out = Bearing(at, {route.Node(k + 2).iX / 100000.0, route.Node(k + 2).iY / 100000.0});
            if (std::abs(Turn(Bearing(at, next), out)) > 25) continue;
            ++routes;
            TLineRec line;
            ASSERT_GE(route.GetLineToNext(line, k, 0), 0);
            TLaneInfo table[KMaxLanes];
            const int32_t count = CLaneInfoController::ReadLanes(map, line, &route, k, table, KMaxLanes);
            std::string got;
            bool ok = count == int32_t(a.iExits.size());
            for (int32_t l = 0; l < count; ++l) {
                got += std::to_string(table[l].iArrows) + "/" + std::to_string(table[l].iRecommended) + " ";
                ok = ok && table[l].iArrows == KClasses[a.iExits[size_t(l)].iClass].iBit;
                ok = ok && table[l].iRecommended == (size_t(l) == e ? table[l].iArrows : 0u);
            }
            if (ok) ++right;
            else wrong << "way " << roads.iWays[a.iWay].iId << " turn:lanes=" << a.TurnLanes() << " out " << e << ": " << got
                       << "\n";
        }
    }
    map.CloseMap();
    fs::remove_all(folder);
    EXPECT_GE(routes, 24) << "routes through the tagged junctions";
    EXPECT_EQ(right, routes) << wrong.str();
    RecordProperty("routes", routes);
}

// The lanes a way's tags give each direction (0 along it, 1 against it),
// -1 when they give none or cannot be read.
int32_t TaggedLanes(const TWay& aWay, int32_t aDirection) {
    auto number = [&](const char* aKey) {
        const auto it = aWay.iTags.find(aKey);
        if (it == aWay.iTags.end()) return -1;
        for (char c : it->second)
            if (c < '0' || c > '9') return -2;
        return it->second.empty() ? -2 : std::atoi(it->second.c_str());
    };
    if (aWay.iOneWay != 0) {
        const bool along = (aWay.iOneWay == 1) == (aDirection == 0);
        if (!along) return 0;
        const int32_t n = number("lanes");
        return n >= 0 ? n : number(aWay.iOneWay == 1 ? "lanes:forward" : "lanes:backward");
    }
    const int32_t forward = number("lanes:forward"), backward = number("lanes:backward"), total = number("lanes");
    if (forward >= 0 || backward >= 0) return aDirection == 0 ? std::max(forward, 0) : std::max(backward, 0);
    if (total > 0 && total % 2 == 0) return total / 2;
    return -1;
}

TEST(MonacoLanes, LaneCountsOfTheDemoMapAtTheEndsOfItsWays) {
    TRoads roads;
    roads.Read(NAV_DEMO_OSM);
    test::TDemoMap demo;
    ASSERT_TRUE(demo.iOpen);
    CData& map = demo.iMap;
    int32_t ends = 0, same = 0;
    std::ostringstream wrong;
    for (const TWay& way : roads.iWays) {
        if (!way.iTags.count("lanes") && !way.iTags.count("lanes:forward")) continue;
        for (const bool last : {false, true}) {
            // Driven away from the way's end: along it from its first node,
            // against it from its last.
            const int64_t end = last ? way.iNodes.back() : way.iNodes.front();
            const int64_t beside = last ? way.iNodes[way.iNodes.size() - 2] : way.iNodes[1];
            const int32_t expected = TaggedLanes(way, last ? 1 : 0);
            if (expected < 0 || expected > 32) continue;
            TNodeRec node;
            const TPoint at = MapPoint(roads.iPoints.at(end));
            if (!map.FindNearestNode(at, &node, 0) || node.iX != at.x || node.iY != at.y) continue;
            // The line that leaves towards the way's next point.
            const double heading = Bearing(roads.iPoints.at(end), roads.iPoints.at(beside));
            TLineRec lines[KMaxNodeLines];
            const int32_t n = map.ReadLinesAtNode(node, lines, KMaxNodeLines);
            int32_t best = -1;
            double bestTurn = 15;
            for (int32_t k = 0; k < n; ++k) {
                TNodeRec other;
                if (!map.ReadNode(lines[k].iTo, &other)) continue;
                TPoint* shape = nullptr;
                const int32_t points = map.ReadLineShape(node, other, &shape);
                if (points < 2) continue;
                const double b = Bearing(roads.iPoints.at(end), {shape[1].x / 100000.0, shape[1].y / 100000.0});
                map.ReleaseShape(shape);
                if (std::abs(Turn(heading, b)) < bestTurn) bestTurn = std::abs(Turn(heading, b)), best = k;
            }
            if (best < 0) continue;
            ++ends;
            TLaneInfo table[KMaxLanes];
            const int32_t count = CLaneInfoController::ReadLanes(map, lines[best], nullptr, 0, table, KMaxLanes);
            if (count == expected) ++same;
            else wrong << "way " << way.iId << (last ? " last" : " first") << ": " << count << " lanes, tags " << expected << "\n";
        }
    }
    RecordProperty("ends", ends);
    EXPECT_GE(ends, 200);
    EXPECT_EQ(same, ends) << wrong.str();
}

} // namespace

}  // namespace monaco_lanes_test

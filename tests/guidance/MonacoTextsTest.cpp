// The texts of the instruction lists of real routes across the demo map,
// each checked against the OpenStreetMap extract the map was compiled from
// (read here with libosmium, not from the compiled map): the road an
// instruction leads onto is the way that joins its road node to the next
// route node, and its name and road number are the way's name and ref
// tags; the start and the arrival are called by the road nearest to the
// points the route was asked between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "guidance/InstructionList.h"
#include "routing/route/Route.h"
#include "tests/guidance/GeneratorTestSupport.h"
#include "tests/guidance/OsmExtract.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace monaco_texts_test {

namespace {

using test::DistanceToSegment;
using test::TExtract;
using test::TOsmPoint;
using test::TOsmWay;

constexpr const char* KUnnamedRoad = "Unnamed road";

// Lower case for comparing names: the map writes every word capitalised
// ("Route De L'hôpital" for "Route de l'Hôpital"). ASCII and the Latin-1
// letters of UTF-8.
std::string Fold(const std::string& aText) {
    std::string out = aText;
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            out[i] = char(std::tolower(c));
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = char(d + 0x20);
            ++i;
        }
    }
    return out;
}

bool Contains(const std::string& aText, const std::string& aPart) {
    return Fold(aText).find(Fold(aPart)) != std::string::npos;
}

// A ref that is a road number (letters, an optional blank, digits) as a
// European map writes it: "D 6007" for "D6007" or "D 6007"; empty for any
// other ref.
std::string WrittenNumber(const std::string& aRef) {
    size_t letters = 0;
    while (letters < aRef.size() && std::isalpha(static_cast<unsigned char>(aRef[letters]))) ++letters;
    size_t digits = letters < aRef.size() && aRef[letters] == ' ' ? letters + 1 : letters;
    const size_t first = digits;
    while (digits < aRef.size() && std::isdigit(static_cast<unsigned char>(aRef[digits]))) ++digits;
    if (letters == 0 || letters > 3 || digits == first || digits != aRef.size()) return std::string();
    std::string prefix = aRef.substr(0, letters);
    for (char& c : prefix) c = char(std::toupper(static_cast<unsigned char>(c)));
    return prefix + " " + aRef.substr(first);
}

TOsmPoint PointOf(int32_t aX, int32_t aY) { return {aX / 100000.0, aY / 100000.0}; }

double DistanceToWay(const TExtract& aOsm, const TOsmPoint& aPoint, size_t aWay) {
    // The way's positions as read, in a list of their own: every way is
    // measured for every point asked.
    const std::vector<TOsmPoint>& shape = aOsm.iShapes.at(aWay);
    double best = std::numeric_limits<double>::max();
    for (size_t k = 0; k + 1 < shape.size(); ++k) best = std::min(best, DistanceToSegment(aPoint, shape[k], shape[k + 1]));
    return best;
}

// The OSM node at a route node's position, -1 when none lies there (a point
// where the map compiler cut a way).
int64_t OsmNode(const TExtract& aOsm, const TRouteNodeInfo& aNode) {
    const auto it = aOsm.iByPoint.find({aNode.iX, aNode.iY});
    return it == aOsm.iByPoint.end() ? -1 : it->second;
}

// The way the route drives from route node n to n + 1: the way holding both
// nodes (nearest each other along it), else the way through one of them (or
// any) that passes nearest to both. -1 when none passes within 5 m.
int32_t WayOfRoad(const TExtract& aOsm, const CRouteBase& aRoute, int32_t aNode) {
    const TRouteNodeInfo &a = aRoute.Node(aNode), &b = aRoute.Node(aNode + 1);
    const int64_t ida = OsmNode(aOsm, a), idb = OsmNode(aOsm, b);
    int32_t best = -1;
    size_t gap = SIZE_MAX;
    if (ida >= 0 && idb >= 0 && aOsm.iAt.count(ida) && aOsm.iAt.count(idb))
        for (const auto& [wa, ka] : aOsm.iAt.at(ida))
            for (const auto& [wb, kb] : aOsm.iAt.at(idb))
                if (wa == wb && (ka > kb ? ka - kb : kb - ka) < gap) {
                    gap = ka > kb ? ka - kb : kb - ka;
                    best = int32_t(wa);
                }
    if (best >= 0) return best;
    double nearest = 5;
    for (size_t w = 0; w < aOsm.iWays.size(); ++w) {
        const double d = std::max(DistanceToWay(aOsm, PointOf(a.iX, a.iY), w),
                                  DistanceToWay(aOsm, PointOf(b.iX, b.iY), w));
        if (d < nearest) {
            nearest = d;
            best = int32_t(w);
        }
    }
    return best;
}

// The way nearest to a point, with how much farther the nearest way of
// another name lies.
int32_t NearestWay(const TExtract& aOsm, const TOsmPoint& aPoint, double& aMargin) {
    std::vector<std::pair<double, size_t>> ways;
    for (size_t w = 0; w < aOsm.iWays.size(); ++w) ways.emplace_back(DistanceToWay(aOsm, aPoint, w), w);
    std::sort(ways.begin(), ways.end());
    const TOsmWay& nearest = aOsm.iWays[ways[0].second];
    aMargin = std::numeric_limits<double>::max();
    for (const auto& [d, w] : ways)
        if (aOsm.iWays[w].iName != nearest.iName || aOsm.iWays[w].iRef != nearest.iRef) {
            aMargin = d - ways[0].first;
            break;
        }
    return int32_t(ways[0].second);
}

// Whether a text names the way: its name (in any of its languages) and its
// road number, or the unnamed text (aUnnamed) for a way with neither.
bool NamesWay(const std::string& aText, const TOsmWay& aWay, const std::string& aUnnamed) {
    if (aWay.iName.empty() && aWay.iRef.empty()) return aText == aUnnamed;
    if (!aWay.iName.empty() &&
        std::none_of(aWay.iNames.begin(), aWay.iNames.end(), [&](const std::string& n) { return Contains(aText, n); }))
        return false;
    if (aWay.iRef.empty()) return true;
    const std::string number = WrittenNumber(aWay.iRef);
    return number.empty() ? Contains(aText, aWay.iRef) : Contains(aText, number);
}

struct TCounts {
    int32_t iNamed = 0, iUnnamed = 0, iNumbered = 0, iExitTexts = 0, iSpecialTexts = 0, iTitles = 0;
};

TEST(MonacoTexts, RoadNamesExitTextsAndTitlesAgreeWithTheExtract) {
    TExtract osm;
    osm.Read(NAV_DEMO_OSM);
    test::TDemoMap demo;
    ASSERT_TRUE(demo.iOpen);
    // Across Monaco; the two corniches into it; the Grande Corniche and the
    // coast road east (numbered French roads); off the motorway down into
    // Monaco (a motorway exit); back across the town.
    const TPoint KRoutes[][2] = {
        {{741600, 4373000}, {743400, 4374500}}, {{739197, 4372467}, {742300, 4373500}},
        {{739509, 4372290}, {743400, 4374500}}, {{744769, 4375674}, {747960, 4376326}},
        {{739424, 4374459}, {743189, 4375679}}, {{739987, 4375375}, {741900, 4373600}},
        {{742500, 4374200}, {741300, 4373150}},
    };
    TCounts counts;
    for (const auto& ends : KRoutes) {
        std::ostringstream trace;
        trace << ends[0].x << "," << ends[0].y << " to " << ends[1].x << "," << ends[1].y;
        SCOPED_TRACE(trace.str());
        CRoute route(&demo.iSettings);
        ASSERT_EQ(demo.Plan(ends[0], ends[1], route), 0);
        CInstructions list;
        list.SetUnnamedTexts(KUnnamedRoad, "Ferry");
        test::BuildInstructions(route, demo.iMap, list);
        ASSERT_GE(list.Count(), 2);
        const int32_t last = list.Count() - 1;
        // The two ends by the roads nearest to the asked points; the compiled
        // map has no language, so an unnamed road reads "undefined" there.
        for (const int32_t end : {0, 1}) {
            double margin = 0;
            const TOsmWay& way = osm.iWays[size_t(NearestWay(osm, PointOf(ends[end].x, ends[end].y), margin))];
            EXPECT_GE(margin, 3.0) << (end ? "arrival" : "start") << ": the point lies about as near to another road";
            std::string title;
            list.GetRoadName(end ? last : 0, title);
            EXPECT_TRUE(NamesWay(title, way, "undefined"))
                << (end ? "arrival" : "start") << " \"" << title << "\", the extract's way \"" << way.iName
                << "\" ref \"" << way.iRef << "\"";
            ++counts.iTitles;
        }
        for (int32_t i = 1; i < last; ++i) {
            const TInstruction& x = list.GetInstruction(i);
            const int32_t w = WayOfRoad(osm, route, x.iRoadNodeIndex);
            ASSERT_GE(w, 0) << "instruction " << i << ": no way of the extract joins route nodes "
                            << x.iRoadNodeIndex << " and " << x.iRoadNodeIndex + 1;
            const TOsmWay& way = osm.iWays[size_t(w)];
            std::string name;
            list.GetRoadName(i, name);
            EXPECT_TRUE(NamesWay(name, way, KUnnamedRoad))
                << "instruction " << i << " (code " << int32_t(x.iType) << ") \"" << name << "\", the extract's way \""
                << way.iName << "\" ref \"" << way.iRef << "\"";
            ++(way.iName.empty() && way.iRef.empty() ? counts.iUnnamed : counts.iNamed);
            const std::string number = WrittenNumber(way.iRef);
            if (!number.empty()) {
                // The number leads the name.
                EXPECT_EQ(name.rfind(number, 0), 0u) << "instruction " << i << " \"" << name << "\"";
                ++counts.iNumbered;
            }
            const int32_t kind = list.GetTextKind(i);
            if (kind == ETextMajorRoad || kind == ETextMotorwayExitNumber) {
                std::string exitNumber, rest;
                const int32_t r = list.GetExitText(i, exitNumber, &rest);
                EXPECT_EQ(exitNumber, number) << "instruction " << i << " \"" << name << "\"";
                EXPECT_EQ(r, number.empty() ? 0 : 1);
                if (way.iName.empty() && way.iRef.empty()) EXPECT_EQ(rest, KUnnamedRoad);
                else if (!way.iName.empty()) EXPECT_TRUE(Contains(rest, way.iName)) << rest;
                ++counts.iExitTexts;
            }
            if (kind == ETextMotorwayExit) {
                std::string exitNumber, text;
                const int32_t r = list.GetSpecialText(i, text, exitNumber);
                EXPECT_EQ(r, exitNumber.empty() ? 0 : 1);
                if (way.iName.empty() && way.iRef.empty()) {
                    EXPECT_EQ(text, KUnnamedRoad);
                    EXPECT_EQ(exitNumber, "");
                } else {
                    EXPECT_TRUE(NamesWay(exitNumber + (exitNumber.empty() ? "" : " ") + text, way, KUnnamedRoad))
                        << exitNumber << " / " << text;
                }
                ++counts.iSpecialTexts;
            }
        }
    }
    std::printf("roads named %d (numbered %d), unnamed %d; exit texts %d, motorway-exit texts %d; titles %d\n",
                counts.iNamed, counts.iNumbered, counts.iUnnamed, counts.iExitTexts, counts.iSpecialTexts,
                counts.iTitles);
    EXPECT_GE(counts.iNamed, 40);
    EXPECT_GE(counts.iNumbered, 3);
    EXPECT_GE(counts.iUnnamed, 3);
    EXPECT_GE(counts.iExitTexts, 20);
    EXPECT_GE(counts.iSpecialTexts, 1);
    EXPECT_EQ(counts.iTitles, 14);
}

}  // namespace

}  // namespace monaco_texts_test

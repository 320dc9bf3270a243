// The distance to the next turn as the status bar draws it, on drives
// through the desktop host: a route on Monaco is planned and kept with the
// map's settings, tracegen drives its nodes, and navhost replays the drive
// headless with the fixes and the bar traced. At every fix the figure and unit drawn are
// compared with the distance along the route's own lines (their shapes as
// the map gives them) from the fix to the manoeuvre's node: once with the
// distances in metres and kilometres, once in yards and miles. The figure
// is drawn with its unit whenever the turn is farther than the bar's
// "near" distance, also after a manoeuvre announced together with the one
// before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/Instruction.h"
#include "guidance/InstructionList.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"

using namespace drivetest;

namespace {

namespace fs = std::filesystem;

// What the planning left for the test: the route node of each manoeuvre and
// the route's lengths at its nodes (a plain function pointer fills them).
std::vector<int32_t> gManoeuvreNodes;
std::vector<bool> gJoined;  // announced together with the one after it
std::vector<int32_t> gNodeLengths;
int32_t gMetric = 1;

void KeepManoeuvres(CGameEnvironment& aEnv) {
    gManoeuvreNodes.clear();
    gJoined.clear();
    gNodeLengths.clear();
    CInstructions* list = aEnv.GetInstructions();
    for (int32_t k = 0; list && k < list->Count(); ++k) {
        gManoeuvreNodes.push_back(list->GetInstruction(k).iNodeIndex);
        gJoined.push_back((list->GetInstruction(k).iFlags & KInstructionJoined) != 0);
    }
    const CRoute& route = *aEnv.GetRoute();
    for (int32_t i = 0; i < route.NodeCount(); ++i) gNodeLengths.push_back(route.Node(i).iLength);
}

void Units(CGameEnvironment& aEnv) {
    CGameSettings& settings = *aEnv.GetSettings();
    settings[812] = gMetric;  // metres, else yards and miles
    settings[371] = 1;
}

// The route's line shapes end to end, with the metres along them.
struct TPolyline {
    std::vector<TPoint> iPoints;
    std::vector<double> iAlong;
    std::vector<size_t> iNodeVertex;  // the vertex of each route node
};

TPolyline RouteShape(CData& aMap, const std::vector<int32_t>& aNodes) {
    TPolyline p;
    for (size_t i = 0; i + 1 < aNodes.size(); ++i) {
        TNodeRec a, b;
        TPoint shape[512];
        const int32_t count =
            aMap.ReadNode(aNodes[i], &a) && aMap.ReadNode(aNodes[i + 1], &b) ? aMap.ReadShape(a, b, shape, 512) : 0;
        if (count < 2) return TPolyline();
        if (i == 0) {
            p.iPoints.push_back(shape[0]);
            p.iAlong.push_back(0.0);
            p.iNodeVertex.push_back(0);
        }
        for (int32_t k = 1; k < count; ++k) {
            p.iAlong.push_back(p.iAlong.back() + MapDistanceF(p.iPoints.back(), shape[k]));
            p.iPoints.push_back(shape[k]);
        }
        p.iNodeVertex.push_back(p.iPoints.size() - 1);
    }
    return p;
}

// Metres along the polyline to the point's projection, searched from aFrom
// on (the drive goes forward).
double Along(const TPolyline& aLine, const TPoint& aPoint, double aFrom) {
    double best = 1e18, along = aFrom;
    for (size_t k = 0; k + 1 < aLine.iPoints.size(); ++k) {
        if (aLine.iAlong[k + 1] < aFrom - 30) continue;
        const TPoint a = aLine.iPoints[k], b = aLine.iPoints[k + 1];
        const double seg = aLine.iAlong[k + 1] - aLine.iAlong[k];
        // In metres around a: x scaled by the latitude.
        const double c = std::cos(a.y / 100000.0 * 3.14159265358979 / 180.0);
        const double bx = (b.x - a.x) * c, by = b.y - a.y, px = (aPoint.x - a.x) * c, py = aPoint.y - a.y;
        const double len2 = bx * bx + by * by;
        const double t = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0, 1.0) : 0.0;
        const double dx = px - t * bx, dy = py - t * by;
        const double d = std::sqrt(dx * dx + dy * dy) * 1.11195;
        if (d < best) best = d, along = aLine.iAlong[k] + t * seg;
    }
    return along;
}

// The distances a figure drawn stands for, in metres, by the bar's coarse
// rounding: metres and yards to 10, 50 or 100, kilometres and miles from
// one upwards to a tenth, below a mile to a twentieth written with its
// first decimal only (0.75 mi as "0.7").
bool Bounds(const std::string& aValue, const std::string& aUnit, double& aLow, double& aHigh) {
    if (aValue.empty()) return false;
    const double v = std::stod(aValue);
    const auto around = [&](double aCentre, double aHalf) {
        aLow = aCentre - aHalf;
        aHigh = aCentre + aHalf;
    };
    if (aUnit == "m") around(v, v < 100 ? 5 : v < 300 ? 25 : 50);
    else if (aUnit == "km") around(v * 1000, 50);
    else if (aUnit == "yd") around(v * 0.9144, (v < 100 ? 5 : v < 300 ? 25 : 50) * 0.9144);
    else if (aUnit == "mi" && v < 1) aLow = (v - 0.025) * 1609.344, aHigh = (v + 0.075) * 1609.344;
    else if (aUnit == "mi") around(v * 1609.344, 0.05 * 1609.344);
    else return false;
    return true;
}

struct TFigures {
    int32_t iChecked = 0, iRight = 0, iFarWithout = 0, iNoUnit = 0, iJoinedFar = 0;
    std::set<std::string> iUnits;
};

TFigures DriveAndRead(bool aMetric, const std::string& aTag) {
    TFigures f;
    test::TTempFolder root;
    const std::string data = root.Os("data");
    fs::copy(NAV_DEMO_DATA_DIR, data, fs::copy_options::recursive);
    gMetric = aMetric ? 1 : 0;
    // Fontvieille to the casino: a turn announced together with the one
    // before it and approached over 400 m, and stretches of 850 m and 1 km
    // without a manoeuvre.
    const TPoint from(741600, 4373000), to(743400, 4374500);
    const std::vector<int32_t> nodes = PlanAndKeepRoute(data, from, to, Units, KeepManoeuvres);
    EXPECT_GE(nodes.size(), 20u);
    if (nodes.size() < 20 || gManoeuvreNodes.size() < 4) return f;
    int32_t longest = 0;
    for (size_t k = 1; k + 1 < gManoeuvreNodes.size(); ++k)
        longest = std::max(longest, gNodeLengths[gManoeuvreNodes[k + 1]] - gNodeLengths[gManoeuvreNodes[k]]);
    EXPECT_GT(longest, 1000) << "a stretch long enough for kilometres";
    const std::vector<int32_t>& driven = nodes;
    TPoint start;
    int32_t points = 0;
    const std::string made = DriveOverNodes(data + "/Monaco", driven, 50, start, points);
    EXPECT_FALSE(made.empty());
    const std::string nmea = root.Os("drive.nmea");
    std::ofstream(nmea, std::ios::binary) << made;

    const std::string work = root.Os("work");
    fs::create_directories(work);
    std::ofstream(work + "/DebugSettings.ini") << "[Positioning]\nTraceFixes=true\n[DrivingView]\nTraceRouteBar=true\n";
    char at[64];
    std::snprintf(at, sizeof at, "%d,%d", int(start.x), int(start.y));
    const std::string err = root.Os("err.txt");
    const std::string pictures = std::string(NAV_SCREEN_PICTURES);
    fs::create_directories(pictures);
    const std::string log = RunHost(data, work,
                                    std::string("--start ") + at + " --gps \"" + nmea + "\" --frames " +
                                        std::to_string(points * 20 + 100) + " --png \"" + pictures +
                                        "/navhost-turn-distance-" + aTag + ".png\"",
                                    err);
    fs::copy_file(err, pictures + "/navhost-turn-distance-" + aTag + ".log", fs::copy_options::overwrite_existing);

    // The geometry of the route, from the map.
    CMemBlockPool pool;
    EXPECT_EQ(pool.Init(), 0);
    CData map(nullptr, &pool, nullptr, 0);
    EXPECT_EQ(map.Open(Tbuf<512>((data + "/Monaco/").c_str()), 300, 1, 1, Tbuf<8>("")), 0);
    const TPolyline line = RouteShape(map, nodes);
    map.CloseMap();
    EXPECT_EQ(line.iNodeVertex.size(), nodes.size());
    if (line.iNodeVertex.size() != nodes.size()) return f;

    const double arrival = Along(line, to, line.iAlong[line.iNodeVertex[nodes.size() - 2]]);
    // The trace in order: each fix, the instruction the bar shows, and what
    // it draws of the turn. A figure drawn between two fixes lies between
    // the distances at the two (the shown position runs ahead of the fix).
    std::istringstream lines(log);
    std::string text;
    bool haveFix = false;
    double along = 0;
    int32_t instruction = -1, shownFor = -1;
    std::string kind, value, unit;
    auto check = [&](double aAlongBefore, double aAlongAfter) {
        if (instruction < 1 || instruction >= int32_t(gManoeuvreNodes.size()) || shownFor != instruction) return;
        // A turn at its node; the destination where its point lies on the
        // last line.
        const bool destination = instruction + 1 == int32_t(gManoeuvreNodes.size());
        const double manoeuvre = destination ? arrival
                                             : line.iAlong[line.iNodeVertex[size_t(gManoeuvreNodes[size_t(instruction)])]];
        const double before = manoeuvre - aAlongBefore, after = manoeuvre - aAlongAfter;
        if (before < 20 || after < 20) return;  // at the turn: the bar's pair or nothing
        if (kind != "distance" || value.empty()) {
            if (after >= 200) ++f.iFarWithout;
            if (after >= 200 && gJoined[size_t(instruction)]) ++f.iJoinedFar;
            return;
        }
        ++f.iChecked;
        if (gJoined[size_t(instruction)] && after >= 200) ++f.iJoinedFar;
        if (unit.empty()) ++f.iNoUnit;
        double low = 0, high = 0;
        if (!Bounds(value, unit, low, high)) return;
        f.iUnits.insert(unit);
        // Between the distances at the two fixes, with 12 m for the fixes'
        // own rounding and the match.
        const bool right = high >= after - 12 && low <= before + 12;
        f.iRight += right;
        if (!right)
            std::printf("[ %s ] instruction %d: drawn %s %s, along the route %.0f to %.0f m\n", aTag.c_str(),
                        instruction, value.c_str(), unit.c_str(), before, after);
    };
    while (std::getline(lines, text)) {
        double lat = 0, lon = 0;
        int32_t index = 0;
        if (std::sscanf(text.c_str(), "CGameEnvironment: fix %*s %lf %lf", &lat, &lon) == 2) {
            const TPoint p(int32_t(std::lround(lon * 100000)), int32_t(std::lround(lat * 100000)));
            const double next = Along(line, p, haveFix ? along : 0);
            if (haveFix) check(along, next);
            along = next;
            haveFix = true;
            shownFor = instruction;
        } else if (const size_t i = text.find(", instruction "); text.rfind("CMovingMapGadget: route bar:", 0) == 0 &&
                                                                  i != std::string::npos) {
            index = std::atoi(text.c_str() + i + 14);
            if (index != instruction) shownFor = -1;  // a new one: from the next fix on
            instruction = index;
        } else if (text.rfind("CStatusBar: turn ", 0) == 0) {
            // turn distance "<figure>" "<unit>", turn and then, turn none
            const std::string rest = text.substr(17);
            kind = rest.substr(0, rest.find(' '));
            std::vector<std::string> quoted;
            for (size_t q = rest.find('"'); q != std::string::npos; q = rest.find('"', q + 1)) {
                const size_t end = rest.find('"', q + 1);
                if (end == std::string::npos) break;
                quoted.push_back(rest.substr(q + 1, end - q - 1));
                q = end;
            }
            value = kind == "distance" && quoted.size() == 2 ? quoted[0] : "";
            unit = kind == "distance" && quoted.size() == 2 ? quoted[1] : "";
        }
    }
    return f;
}

TEST(NavhostDrive, TheStatusBarDrawsTheDistanceToTheTurnAlongTheRoute) {
    for (const bool metric : {true, false}) {
        const TFigures f = DriveAndRead(metric, metric ? "metric" : "imperial");
        std::printf("[ %s ] %d figures drawn, %d within their rounding of the distance along the route, %d without "
                    "unit, %d seconds 200 m or more before a turn without a figure (%d before one announced "
                    "with the next); units:",
                    metric ? "metres" : "yards ", f.iChecked, f.iRight, f.iNoUnit, f.iFarWithout, f.iJoinedFar);
        for (const std::string& u : f.iUnits) std::printf(" %s", u.c_str());
        std::printf("\n");
        EXPECT_GT(f.iChecked, 80);
        EXPECT_EQ(f.iRight, f.iChecked);
        EXPECT_EQ(f.iNoUnit, 0);
        EXPECT_EQ(f.iFarWithout, 0);
        EXPECT_GT(f.iJoinedFar, 10) << "the drive approaches a turn announced with the next";
        const std::set<std::string> units = metric ? std::set<std::string>{"km", "m"} : std::set<std::string>{"mi", "yd"};
        EXPECT_EQ(f.iUnits, units);
    }
}

}  // namespace

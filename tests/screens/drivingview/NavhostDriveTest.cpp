// A drive through the desktop host on a copy of the demo data: the
// navigator, started in process on the copy, plans a route on Monaco from
// the end of Boulevard des Moulins (limit 50) over Boulevard d'Italie to
// the end of Avenue de l'Annonciade (limit 30) and keeps it with the map's
// settings; tracegen drives the route's own nodes at 48 km/h; navhost
// replays the drive headless on the virtual clock with the road-limit alarm
// on, tracing the route bar's figures and writing pictures along the way
// (build/test/tests/screens/navhost-drive-N.png, for a person to look at).
// The remaining distance and time fall to the destination, and the speed
// alarm sounds once, on Annonciade.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/tracegen/TraceGen.h"

using namespace drivetest;

namespace {

namespace fs = std::filesystem;

struct TBarLine {
    int32_t iRoute, iDistance, iTime, iSpeed, iLimit, iSpeeding, iAlarm;
};

// "CMovingMapGadget: route bar: route 1, to go 812 m 96 s, speed 48 km/h, limit 50, speeding 0, limit alarm 0, ..."
std::vector<TBarLine> ReadTrace(const std::string& aText) {
    std::vector<TBarLine> lines;
    for (const std::vector<std::string>& m : MatchingLines(
             aText, "CMovingMapGadget: route bar: route (\\d+), to go (\\d+) m (\\d+) s, speed (\\d+) km/h, "
                    "limit (\\d+), speeding (\\d+), limit alarm (\\d+)"))
        lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                         std::stoi(m[6]), std::stoi(m[7])});
    return lines;
}

std::string ReadFile(const std::string& aPath) { return drivetest::ReadTextFile(aPath); }

TEST(NavhostDrive, TheRouteBarCountsDownAndTheAlarmSoundsOnAnnonciade) {
    test::TTempFolder root;
    const std::string data = root.Os("data");
    fs::copy(NAV_DEMO_DATA_DIR, data, fs::copy_options::recursive);
    const TPoint from(742921, 4374489), to(743075, 4374767);

    // The route, planned and kept with the map's settings, with the alarm on.
    const std::vector<int32_t> nodes = PlanAndKeepRoute(data, from, to, [](CGameEnvironment& aEnv) {
        CGameSettings& settings = *aEnv.GetSettings();
        settings[812] = 1;    // metric
        settings[38288] = 1;  // the road-limit alarm
        settings[851] = 1;    // the limit beside the speed
        settings[371] = 1;
        settings[841] = 0;    // the bar's right side: distance and time to go
        settings[839] = 1;
        settings[838] = 1;
    });
    ASSERT_GE(nodes.size(), 8u);

    // The drive over the route's nodes.
    TPoint startPoint;
    int32_t points = 0;
    const std::string made = DriveOverNodes(data + "/Monaco", nodes, 48, startPoint, points);
    ASSERT_FALSE(made.empty());
    const std::string nmea = root.Os("drive.nmea");
    std::ofstream(nmea, std::ios::binary) << made;

    // The host, headless, with the bar's figures traced.
    const std::string work = root.Os("work");
    fs::create_directories(work);
    std::ofstream(work + "/DebugSettings.ini") << "[DrivingView]\nTraceRouteBar=true\n";
    const std::string pictures = std::string(NAV_SCREEN_PICTURES);
    fs::create_directories(pictures);
    const int32_t frames = points * 20 + 200;
    char start[64];
    std::snprintf(start, sizeof start, "%d,%d", int(startPoint.x), int(startPoint.y));
    const std::string err = root.Os("err.txt");
    RunHost(data, work,
            std::string("--start ") + start + " --gps \"" + nmea + "\" --frames " + std::to_string(frames) +
                " --png-at 200,500,800,1100,1300 --png \"" + pictures + "/navhost-drive.png\"",
            err, root.Os("out.txt"));
    ASSERT_FALSE(testing::Test::HasFailure());
    const std::string out = ReadFile(root.Os("out.txt"));
    EXPECT_NE(out.find("navhost-drive-800.png"), std::string::npos) << out;

    fs::copy_file(err, pictures + "/navhost-drive.log", fs::copy_options::overwrite_existing);
    const std::vector<TBarLine> trace = ReadTrace(ReadFile(err));
    ASSERT_GT(trace.size(), 20u) << ReadFile(err).substr(0, 2000);
    // The restored route is followed: from the first fix the figures run
    // from its length down to the destination. Between fixes the shown
    // position runs a little ahead and is set back by the next fix, so a
    // figure may come back by a metre or two, never more.
    int32_t first = -1, last = -1, rises = 0, lowestDistance = INT32_MAX, lowestTime = INT32_MAX;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (!trace[i].iRoute || trace[i].iSpeed == 0) continue;
        if (first < 0) first = int32_t(i);
        if (first != int32_t(i) && (trace[i].iDistance > lowestDistance + 5 || trace[i].iTime > lowestTime + 1)) ++rises;
        lowestDistance = std::min(lowestDistance, trace[i].iDistance);
        lowestTime = std::min(lowestTime, trace[i].iTime);
        last = int32_t(i);
    }
    ASSERT_GE(first, 0) << "the route was restored and followed";
    EXPECT_GT(trace[first].iDistance, 650);
    EXPECT_GT(trace[first].iTime, 80);
    EXPECT_LT(trace[last].iDistance, 40);
    EXPECT_LT(trace[last].iTime, 5);
    EXPECT_EQ(rises, 0) << "distance and time fall";
    // The speed alarm: 48 km/h on the 50 road is none; on the 30 road it
    // sounds once, after the speeding has held for 5 s.
    int32_t alarms = 0, previous = 0, limit30 = 0, limit50 = 0;
    for (const TBarLine& l : trace) {
        limit30 += l.iLimit == 30;
        limit50 += l.iLimit == 50;
        if (l.iLimit == 50) EXPECT_EQ(l.iSpeeding, 0);
        if (l.iAlarm && !previous) {
            ++alarms;
            EXPECT_EQ(l.iLimit, 30);
            EXPECT_EQ(l.iSpeeding, 1);
            EXPECT_GE(l.iSpeed, 35);
        }
        previous = l.iAlarm;
    }
    EXPECT_GT(limit50, 0);
    EXPECT_GT(limit30, 0);
    EXPECT_EQ(alarms, 1);
    for (const char* frame : {"200", "500", "800", "1100", "1300"})
        EXPECT_TRUE(fs::exists(pictures + "/navhost-drive-" + frame + ".png")) << frame;
}

}  // namespace

// The look-ahead of the tracker on drawn maps: the tree of road lines ahead
// of the vehicle (which points lie on the road ahead, how far along, on
// which side), the next signpost and the next motorway exit of the route.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tools/demodrive/DemoDrive.h"
#include "tracking/matcher/RoadAheadPolylines.h"

namespace {

using demodrive::CDemoDrive;
using demodrive::TDemoOptions;
using demodrive::TTimelineEvent;

// A motorway (A8) west to east with an exit at g onto a road to y; 1 km
// between neighbouring letters of the motorway.
const char* const KMotorwayGrid = R"(
a    b    c    d    e    f    g    h    i
                                 x
                                        y
)";

std::string Timeline(CDemoDrive& aDrive) {
    std::ostringstream out;
    aDrive.PrintTimeline(out, 0);
    return out.str();
}

TEST(MotorwayLookAhead, ExitsAndSignpostsAheadOnADrawnMotorway) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 200;
    test::TFixtureMapData map(KMotorwayGrid,
                              "abcdefghi motorway oneway ref=A8\n"
                              "gx motorway_link oneway\n"
                              "xy primary name=Route de la Turbie\n"
                              "fgx sign exit=56 ref=D6007 to=La Turbie\n"
                              "bcd sign ref=A8 to=Genova\n",
                              options);
    ASSERT_TRUE(map.IsOpen()) << map.Error();
    CDemoDrive drive;
    TDemoOptions o;
    o.iMap = map.OsPath() + "/";
    o.iFrom = TPoint(map.Map().iPoints.at('a').first, map.Map().iPoints.at('a').second);
    o.iTo = TPoint(map.Map().iPoints.at('y').first, map.Map().iPoints.at('y').second);
    std::string error;
    ASSERT_EQ(drive.Prepare(o, error), 0) << error;
    ASSERT_EQ(drive.Start(), 0);
    drive.Drive();
    std::ostringstream all;
    drive.PrintTimeline(all, 1);
    std::cout << all.str();
    const CDemoTrack& track = drive.Tracker().DemoTrack();
    std::cout << "track " << track.Count() << "\n";
    for (int32_t k = 100; k < track.Count() && k < 120; ++k) std::cout << k << " " << track.At(k).iX << "," << track.At(k).iY << " " << track.At(k).iSpeed << "\n";
    CRoute& route = drive.RouteObject();
    for (int32_t k = 0; k + 1 < route.NodeCount(); ++k) {
        TNodeRec a, b;
        route.ReadNodeRecord(a, k);
        route.ReadNodeRecord(b, k + 1);
        TPoint pts[64];
        const int32_t n = static_cast<MRoadMatcher&>(map.Data()).MatchLineShape(a, b, pts, 64);
        std::cout << "shape " << k << ":";
        for (int32_t i = 0; i < n; ++i) std::cout << " " << pts[i].x << "," << pts[i].y;
        std::cout << "\n";
    }
    for (int32_t k = 0; k < route.NodeCount(); ++k) std::cout << "node " << k << " " << route.Node(k).iX << "," << route.Node(k).iY << " len " << route.Node(k).iLength << " flags " << int(route.Node(k).iFlags) << " sign " << (route.Node(k).iSignpost ? "yes" : "no") << "\n";
}

}  // namespace

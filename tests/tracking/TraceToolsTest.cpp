// tracegen and trackmatch from their command lines, and the truth file with
// the bad input it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/geometry/MapDistance.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"
#include "tools/tracegen/TraceGen.h"

namespace {

int RunTool(int (*aTool)(const std::vector<std::string>&, std::ostream&, std::ostream&), std::vector<std::string> aArgs,
        std::string& aOut, std::string& aErr) {
    std::ostringstream out, err;
    const int r = aTool(aArgs, out, err);
    aOut = out.str();
    aErr = err.str();
    return r;
}

TEST(TraceTruth, RefusesWhatIsNoTruthFileAndNamesTheLine) {
    struct TCase {
        const char* iText;
        int32_t iResult;
        const char* iError;
        size_t iFixes;
    } const cases[] = {
        {"tracegen-truth 1 36000\n0.000 1 2 741000 4374000 1\n1.000 2 3 741010 4374000 0\n", 0, "", 2},
        {"tracegen-truth 1 36000\n", 0, "", 0},
        {"", -1, "not a tracegen truth file", 0},
        {"$GPRMC,100000.00,A\n", -1, "not a tracegen truth file", 0},
        {"tracegen-truth 1 36000\n0.000 1 2 741000 4374000\n", -1, "line 2", 0},
        {"tracegen-truth 1 36000\n0.000 1 2 741000 4374000 1\n1 2 3 4 5 2\n", -1, "line 3", 0},
        {"tracegen-truth 1 36000\n-1 1 2 741000 4374000 1\n", -1, "line 2", 0},
        {"tracegen-truth 1 36000\n0 1 2 99999999 4374000 1\n", -1, "line 2", 0},
        {"tracegen-truth 1 36000\n0 1 2 741000 4374000 1 extra\n", -1, "line 2", 0},
    };
    for (const TCase& c : cases) {
        std::vector<tracegen::TTruthFix> fixes;
        std::string error;
        EXPECT_EQ(tracegen::ReadTruth(c.iText, fixes, error), c.iResult) << c.iText;
        EXPECT_NE(error.find(c.iError), std::string::npos) << c.iText << " -> " << error;
        if (c.iResult == 0) EXPECT_EQ(fixes.size(), c.iFixes);
    }
}

TEST(TraceTools, CommandLinesRefuseBadArgumentsAndMaps) {
    test::TTempFolder folder;
    struct TCase {
        bool iGen;
        std::vector<std::string> iArgs;
        int iResult;
        const char* iMessage;
    } const cases[] = {
        {true, {}, 2, "usage: tracegen"},
        {true, {NAV_DEMO_MAP_DIR}, 2, "usage: tracegen"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "1,x"}, 2, "bad node"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "1,2", "--outage", "9-3"}, 2, "bad outage"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "1,2", "--noise", "-1"}, 2, "bad value \"-1\" for --noise"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "1,2", "--noise"}, 2, "--noise needs a value"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "1,2", "--bogus"}, 2, "unknown option --bogus"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "0,99999"}, 1, "not on the map"},
        {true, {NAV_DEMO_MAP_DIR, "--nodes", "909,1958"}, 1, "are not joined"},
        {true, {folder.Os("nomap"), "--nodes", "1,2"}, 2, "cannot open the map"},
        {false, {}, 2, "usage: trackmatch"},
        {false, {NAV_DEMO_MAP_DIR, folder.Os("missing.nmea")}, 2, "cannot be replayed"},
        {false, {NAV_DEMO_MAP_DIR, folder.Os("x.nmea"), "--truth", folder.Os("missing.truth")}, 2, "cannot read"},
        {false, {NAV_DEMO_MAP_DIR, folder.Os("text.txt")}, 3, "no valid fix was read"},
        {false, {NAV_DEMO_MAP_DIR, folder.Os("nofix.nmea")}, 3, "no valid fix was read"},
    };
    test::WriteBytes(folder.Os("text.txt"), "This is a letter, not a receiver's log.\n$ and a dollar\n");
    test::WriteBytes(folder.Os("nofix.nmea"), "$GPRMC,120000,V,,,,,,,010120,,*30\r\n$GPGGA,120001,,,,,0,00,,,M,,M,,*64\r\n");
    for (const TCase& c : cases) {
        std::string out, err;
        const int r = RunTool(c.iGen ? &tracegen::RunTracegen : &tracegen::RunTrackmatch, c.iArgs, out, err);
        EXPECT_EQ(r, c.iResult) << err;
        EXPECT_NE(err.find(c.iMessage), std::string::npos) << err;
    }
}

TEST(TraceTools, ADriveWrittenAndReplayedKeepsItsFixes) {
    test::TTempFolder folder;
    const std::string nmea = folder.Os("drive.nmea");
    std::string out, err;
    ASSERT_EQ(RunTool(&tracegen::RunTracegen,
                  {NAV_DEMO_MAP_DIR, "--from", "7.4335,43.7445", "--to", "7.4375,43.7475", "--speed", "40", "--seed",
                   "3", "--outage", "20-25", "--stand", "40+6", "--out", nmea},
                  out, err),
              0)
        << err;
    std::ifstream in(nmea + ".truth");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<tracegen::TTruthFix> truth;
    std::string error;
    ASSERT_EQ(tracegen::ReadTruth(text.str(), truth, error), 0) << error;
    int32_t outage = 0, standing = 0;
    for (size_t i = 0; i < truth.size(); ++i) {
        if (!truth[i].iValid) ++outage;
        if (i > 0 && truth[i].iPoint == truth[i - 1].iPoint) ++standing;
    }
    EXPECT_EQ(outage, 5);
    EXPECT_EQ(standing, 6);
    // Every fix of the file reaches the tracker once, with its truth.
    ASSERT_EQ(RunTool(&tracegen::RunTrackmatch, {NAV_DEMO_MAP_DIR, nmea, "--truth", nmea + ".truth"}, out, err), 0) << err;
    size_t lines = 0;
    std::istringstream rows(out);
    for (std::string row; std::getline(rows, row);) lines += row.find(" truth ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, truth.size());
    EXPECT_NE(out.find("on the true line:"), std::string::npos);
    EXPECT_NE(out.find("outages: 1, 5 fixes"), std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
}

// Whether another road runs beside the one driven is kept across the replays
// of a drive, for the map it was found on: a different map compiled later
// into the same folder, and opened at the same place in memory, gets its own
// answers. A street with a parallel one 12 m away, then the same street
// alone.
TEST(TraceTools, RoadsBesideTheDriveAreTheMapsOfEachReplay) {
    test::TTempFolder folder;
    const std::string street = "a------------------------------b\n";
    const std::string parallel = "c------------------------------d\n";
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 12;
    struct TCase {
        std::string iGrid, iWays;
        bool iBeside;
    } const cases[] = {
        {street + parallel, "ab residential\ncd residential\n", true},
        {street, "ab residential\n", false},
        {street + parallel, "ab residential\ncd residential\n", true},
    };
    for (const TCase& c : cases) {
        std::filesystem::remove_all(folder.Os("map"));
        mapwriter::TFixtureMap map;
        std::string error;
        ASSERT_TRUE(mapwriter::CompileFixtureMap(c.iGrid, c.iWays, folder.Os("map"), map, error, options)) << error;
        tracegen::TDriveOptions drive;
        drive.iNodes = {map.iNodes.at('a'), map.iNodes.at('b')};
        drive.iSpeedKmh = 30;
        drive.iNoiseMetres = 0;
        drive.iSeed = 5;
        tracegen::TDrive made;
        ASSERT_EQ(tracegen::MakeDrive(folder.Os("map"), drive, made, error), 0) << error;
        const std::string nmea = folder.Os("drive.nmea");
        std::ofstream(nmea, std::ios::binary | std::ios::trunc) << made.iNmea;
        tracegen::TReplayOptions replay;
        replay.iPrint = false;
        tracegen::TMatchFigures figures;
        std::ostringstream out;
        ASSERT_EQ(tracegen::ReplayDrive(folder.Os("map"), nmea, &made.iTruth, replay, out, figures, error), 0) << error;
        ASSERT_GT(figures.iFixes, 20);
        if (c.iBeside)
            EXPECT_GT(figures.iBesideFixes, figures.iFixes / 2) << c.iGrid;
        else
            EXPECT_EQ(figures.iBesideFixes, 0) << c.iGrid;
    }
}

// The truth file of a drive written by tracegen.
std::vector<tracegen::TTruthFix> ReadTruthFile(const std::string& aPath) {
    std::ifstream in(aPath);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<tracegen::TTruthFix> truth;
    std::string error;
    EXPECT_EQ(tracegen::ReadTruth(text.str(), truth, error), 0) << error;
    return truth;
}

TEST(TraceTools, ANodeListDrivenTwiceAsOftenWithAUTurn) {
    test::TTempFolder folder;
    std::string out, err;
    // The nodes of a route the route finder plans, along a street open both
    // ways (on a divided road a vehicle turning back is on the other
    // carriageway, which tracegen does not drive).
    const std::string planned = folder.Os("planned.nmea");
    ASSERT_EQ(RunTool(&tracegen::RunTracegen,
                      {NAV_DEMO_MAP_DIR, "--from", "7.41416,43.74701", "--to", "7.41559,43.74278", "--out", planned},
                      out, err),
              0)
        << err;
    std::vector<int32_t> nodes;
    for (const tracegen::TTruthFix& t : ReadTruthFile(planned + ".truth")) {
        if (nodes.empty()) nodes.push_back(t.iFrom);
        if (t.iFrom == nodes.back()) nodes.push_back(t.iTo);
    }
    ASSERT_GE(nodes.size(), 3u);
    std::string list;
    for (int32_t n : nodes) list += (list.empty() ? "" : ",") + std::to_string(n);
    // The same way by its nodes at 2 fixes a second, turning back after 30 s.
    const std::string nmea = folder.Os("uturn.nmea");
    ASSERT_EQ(RunTool(&tracegen::RunTracegen,
                      {NAV_DEMO_MAP_DIR, "--nodes", list, "--speed", "30", "--noise", "3", "--rate", "2", "--uturn",
                       "30", "--seed", "5", "--out", nmea},
                      out, err),
              0)
        << err;
    const std::vector<tracegen::TTruthFix> truth = ReadTruthFile(nmea + ".truth");
    ASSERT_GT(truth.size(), 100u);
    size_t turned = 0, before = 0;
    for (size_t i = 0; i < truth.size(); ++i) {
        EXPECT_NEAR(truth[i].iTime, i * 0.5, 1e-6);
        const bool after = truth[i].iTime >= 30;
        turned += after ? 1 : 0;
        before += after ? 0 : 1;
        // Each fix on a line of the list, driven forward before the turn
        // and backward after it.
        bool found = false;
        for (size_t k = 0; k + 1 < nodes.size(); ++k) {
            const int32_t from = after ? nodes[k + 1] : nodes[k], to = after ? nodes[k] : nodes[k + 1];
            found = found || (truth[i].iFrom == from && truth[i].iTo == to);
        }
        EXPECT_TRUE(found) << i << ": " << truth[i].iFrom << "-" << truth[i].iTo;
    }
    EXPECT_EQ(before, 60u);
    EXPECT_NEAR(double(turned), 60, 2) << "back to the start: as long again";
    EXPECT_LT(MapDistance(truth.back().iPoint, truth.front().iPoint), 10) << "ends where it began";
    // Replayed: every fix reaches the tracker, which follows the way back too.
    ASSERT_EQ(RunTool(&tracegen::RunTrackmatch, {NAV_DEMO_MAP_DIR, nmea, "--truth", nmea + ".truth"}, out, err), 0)
        << err;
    size_t lines = 0;
    std::istringstream rows(out);
    for (std::string row; std::getline(rows, row);) lines += row.find(" truth ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, truth.size());
    const size_t at = out.find("neighbour within 10 m of their junction: ");
    ASSERT_NE(at, std::string::npos);
    const double share = std::atof(out.substr(out.find('(', at) + 1).c_str());
    EXPECT_GE(share, 90.0) << out.substr(at);
}

// What a drive's NMEA says at each fix, beside the truth.
struct TSeen {
    double iEast = 0, iNorth = 0;  // the position's error, metres
    double iKmh = 0, iCourse = 0, iHdop = 0;
    bool iValid = false;
};

double NmeaDegrees(const std::string& aValue, const std::string& aHemisphere) {
    const double v = std::atof(aValue.c_str());
    const double degrees = std::floor(v / 100) + std::fmod(v, 100) / 60;
    return aHemisphere == "S" || aHemisphere == "W" ? -degrees : degrees;
}

std::vector<TSeen> ReadSeen(const tracegen::TDrive& aDrive) {
    std::vector<TSeen> seen;
    std::istringstream lines(aDrive.iNmea);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line.substr(0, line.find('*')));
        for (std::string item; std::getline(fields, item, ',');) f.push_back(item);
        if (f[0] == "$GPRMC") {
            TSeen s;
            s.iValid = f[2] == "A";
            if (s.iValid) {
                const TPoint& t = aDrive.iTruth[seen.size()].iPoint;
                const double cosLat = std::cos(t.y / 100000.0 * 3.14159265358979 / 180);
                s.iEast = (NmeaDegrees(f[5], f[6]) * 100000 - t.x) * cosLat / 0.9;
                s.iNorth = (NmeaDegrees(f[3], f[4]) * 100000 - t.y) / 0.9;
                s.iKmh = std::atof(f[7].c_str()) * 1.852;
                s.iCourse = std::atof(f[8].c_str());
            }
            seen.push_back(s);
        } else if (f[0] == "$GPGGA" && !seen.empty()) {
            seen.back().iHdop = std::atof(f[8].c_str());
        }
    }
    return seen;
}

// The direction of the road piece each true point lies on (degrees), read
// from the map: the car drives the road as the map draws it. -1 where the
// point lies within a metre of a shape point (either piece could be meant)
// or on no piece of its line.
std::vector<double> TrueCourses(const tracegen::TDrive& aDrive) {
    std::vector<double> courses(aDrive.iTruth.size(), -1);
    CMemBlockPool pool;
    if (pool.Init() != 0) return courses;
    CData data(nullptr, &pool, nullptr, 0);
    if (data.Open(Tbuf<512>(NAV_DEMO_MAP_DIR), 300, 1, 1, Tbuf<8>("")) != 0) return courses;
    for (size_t i = 0; i < aDrive.iTruth.size(); ++i) {
        const tracegen::TTruthFix& t = aDrive.iTruth[i];
        TNodeRec a, b;
        if (!data.ReadNode(t.iFrom, &a) || !data.ReadNode(t.iTo, &b)) continue;
        TPoint pts[300];
        const int32_t n = data.ReadShape(a, b, pts, 300);
        for (int32_t k = 0; k + 1 < n; ++k) {
            TPoint q;
            const TPoint piece[2] = {pts[k], pts[k + 1]};
            PointToSegment(q, piece, t.iPoint);
            if (MapDistance(q, t.iPoint) > 0 || MapDistance(t.iPoint, pts[k]) < 1 ||
                MapDistance(t.iPoint, pts[k + 1]) < 1)
                continue;
            const double cosLat = std::cos(t.iPoint.y / 100000.0 * 3.14159265358979 / 180);
            courses[i] = std::fmod(std::atan2((pts[k + 1].x - pts[k].x) * cosLat, double(pts[k + 1].y - pts[k].y)) *
                                           180 / 3.14159265358979 +
                                       360,
                                   360);
            break;
        }
    }
    data.CloseMap();
    return courses;
}

TEST(TraceTools, TheReceiversViewDriftsWithItsNoiseAndMeasuresItsOwnVelocity) {
    // A real receiver's position error has the spread its HDOP gives and
    // drifts from fix to fix rather than jumping; speed and course come
    // from the velocity it measures, close to the truth but not equal to it.
    struct TCase {
        double iNoise, iNoiseSeconds;
        double iLeastStep, iMostStep;  // root mean square change of the error between fixes, metres per axis
        double iHdop;
    } const cases[] = {
        {5, 0, 6.0, 8.5, 1.3},     // independent errors: the change is the spread times the root of 2
        {15, 20, 3.0, 6.5, 3.8},   // 15 x root(2 (1 - e^-1/20)) = 4.7
        {15, 60, 1.5, 3.5, 3.8},   // 2.7
    };
    for (const TCase& c : cases) {
        double spread = 0, step = 0, speedError = 0, courseError = 0;
        int32_t n = 0, steps = 0, exact = 0, courses = 0;
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            tracegen::TDriveOptions o;
            o.iUseFinder = true;
            o.iFrom = TPoint(741810, 4374432);
            o.iTo = TPoint(742877, 4373396);
            o.iSpeedKmh = 40;
            o.iNoiseMetres = c.iNoise;
            o.iNoiseSeconds = c.iNoiseSeconds;
            o.iSeed = seed;
            tracegen::TDrive drive;
            std::string error;
            ASSERT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, o, drive, error), 0) << error;
            const std::vector<TSeen> seen = ReadSeen(drive);
            ASSERT_EQ(seen.size(), drive.iTruth.size());
            const std::vector<double> trueCourses = TrueCourses(drive);
            for (size_t i = 0; i < seen.size(); ++i) {
                EXPECT_DOUBLE_EQ(seen[i].iHdop, c.iHdop);
                spread += seen[i].iEast * seen[i].iEast + seen[i].iNorth * seen[i].iNorth;
                n += 2;
                if (i > 0) {
                    const double de = seen[i].iEast - seen[i - 1].iEast, dn = seen[i].iNorth - seen[i - 1].iNorth;
                    step += de * de + dn * dn;
                    steps += 2;
                }
                speedError += (seen[i].iKmh - 40) * (seen[i].iKmh - 40);
                if (std::fabs(seen[i].iKmh - 40) < 0.1) ++exact;
                // The course against the direction of the road piece the
                // car is on (the map's, in double precision: the truth's
                // points are rounded to map units); a standing car's course
                // is the last one.
                if (trueCourses[i] >= 0 && seen[i].iKmh > 1) {
                    const double d = std::remainder(seen[i].iCourse - trueCourses[i], 360.0);
                    courseError += d * d;
                    ++courses;
                }
            }
        }
        spread = std::sqrt(spread / n);
        step = std::sqrt(step / steps);
        EXPECT_GT(spread, 0.75 * c.iNoise) << c.iNoise << " m, " << c.iNoiseSeconds << " s";
        EXPECT_LT(spread, 1.25 * c.iNoise) << c.iNoise << " m, " << c.iNoiseSeconds << " s";
        EXPECT_GT(step, c.iLeastStep) << c.iNoise << " m, " << c.iNoiseSeconds << " s";
        EXPECT_LT(step, c.iMostStep) << c.iNoise << " m, " << c.iNoiseSeconds << " s";
        // Speed scatters by a few km/h at most, and is not the true speed copied.
        EXPECT_LT(std::sqrt(speedError / (n / 2)), 0.3 * c.iNoise);
        EXPECT_LT(exact, n / 2 / 4);
        const double course = std::sqrt(courseError / std::max(courses, 1));
        EXPECT_GT(course, 0.2);
        EXPECT_LT(course, 0.6 * c.iNoise);
    }
}

}  // namespace

// Seeded drives on the compiled Monaco map, replayed through the positioning
// engine and the tracker: the share of fixes on the line driven beside a
// plain nearest-road match of the same fixes (also where another road runs
// close beside the one driven), outages carried along the road, and the
// tunnels under the rock.
//
// The thresholds are the project's own and leave room for the map compiler
// to change Monaco's lines: they check the level, not the last fix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/foundation/files/FileTestSupport.h"
#include "tools/tracegen/TraceGen.h"

namespace {

struct TRoute {
    TPoint iFrom, iTo;
};

// Twenty routes across Monaco (starts and ends drawn at random, kept where
// the route finder finds a route of a minute or more).
const TRoute KRoutes[] = {
    {{741416, 4374701}, {741559, 4374278}}, {{743218, 4374294}, {741924, 4373503}},
    {{742932, 4374731}, {742790, 4373881}}, {{742482, 4374061}, {742718, 4372882}},
    {{741753, 4374211}, {742568, 4374475}}, {{741325, 4373263}, {742404, 4374293}},
    {{741668, 4374329}, {742184, 4373411}}, {{742069, 4373206}, {742323, 4374484}},
    {{741730, 4373908}, {742256, 4373403}}, {{741512, 4374195}, {742196, 4373739}},
    {{742646, 4373013}, {743162, 4374581}}, {{741810, 4374432}, {742877, 4373396}},
    {{741847, 4372967}, {742193, 4373702}}, {{742368, 4373763}, {742516, 4373049}},
    {{741738, 4373918}, {742333, 4373148}}, {{741864, 4374758}, {743117, 4374253}},
    {{742052, 4373637}, {742891, 4373923}}, {{741985, 4373861}, {743478, 4373611}},
    {{742753, 4372820}, {743564, 4373916}}, {{742628, 4373308}, {742352, 4374084}},
};

struct TTotals {
    int32_t iValid = 0, iOnLine = 0, iAtJunction = 0, iBaseline = 0;
    int32_t iDriveFixes = 0, iDriveOnLine = 0;  // from each drive's first fix on
    int32_t iBeside = 0, iBesideOnLine = 0, iBesideBaseline = 0;  // fixes beside another road
    double Share(int32_t aCount) const { return iValid ? 100.0 * aCount / iValid : 0.0; }
    double BesideShare(int32_t aCount) const { return iBeside ? 100.0 * aCount / iBeside : 0.0; }
};

class MonacoDrives : public ::testing::Test {
protected:
    // Drives route aIndex and replays it; the figures of the replay. The
    // nearest road's figures and those beside another road (a map search
    // at every fix, most of a replay's time) only with aAgainstNearest.
    tracegen::TMatchFigures Drive(const tracegen::TDriveOptions& aOptions, const std::string& aName,
                                  bool aAgainstNearest = false) {
        tracegen::TDrive drive;
        std::string error;
        tracegen::TMatchFigures figures;
        EXPECT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, aOptions, drive, error), 0) << aName << ": " << error;
        if (drive.iTruth.empty()) return figures;
        const std::string path = iFolder.Os(aName + ".nmea");
        std::ofstream(path, std::ios::binary) << drive.iNmea;
        std::ostringstream lines;
        tracegen::TReplayOptions options;
        options.iPrint = false;
        options.iBaseline = aAgainstNearest;
        options.iBesideRoads = aAgainstNearest;
        EXPECT_EQ(tracegen::ReplayDrive(NAV_DEMO_MAP_DIR, path, &drive.iTruth, options, lines, figures, error), 0)
            << aName << ": " << error;
        return figures;
    }
    // aNoiseSeconds: the error's correlation time, 0 for a fresh error at
    // every fix.
    TTotals RunAll(double aNoise, double aNoiseSeconds = 20, bool aAgainstNearest = false) {
        TTotals totals;
        for (size_t i = 0; i < sizeof KRoutes / sizeof KRoutes[0]; ++i) {
            tracegen::TDriveOptions o;
            o.iUseFinder = true;
            o.iFrom = KRoutes[i].iFrom;
            o.iTo = KRoutes[i].iTo;
            o.iSpeedKmh = 40;
            o.iNoiseMetres = aNoise;
            o.iNoiseSeconds = aNoiseSeconds;
            o.iSeed = uint32_t(i + 1);
            const tracegen::TMatchFigures f = Drive(o, "drive" + std::to_string(i + 1), aAgainstNearest);
            EXPECT_GT(f.iValidFixes, 50) << "drive " << i + 1;
            totals.iValid += f.iValidFixes;
            totals.iOnLine += f.iOnTrueLine;
            totals.iAtJunction += f.iOnTrueLineAtJunction;
            totals.iBaseline += f.iBaselineOnTrueLine;
            totals.iBeside += f.iBesideFixes;
            totals.iBesideOnLine += f.iBesideOnTrueLine;
            totals.iBesideBaseline += f.iBesideBaseline;
            totals.iDriveFixes += f.iDriveFixes;
            totals.iDriveOnLine += f.iDriveOnTrueLine;
            std::printf("noise %2.0f m, drive %2zu: %4d fixes, on the line %5.1f %%, with junctions %5.1f %%",
                        aNoise, i + 1, int(f.iValidFixes), 100.0 * f.iOnTrueLine / std::max(f.iValidFixes, 1),
                        100.0 * f.iOnTrueLineAtJunction / std::max(f.iValidFixes, 1));
            if (aAgainstNearest)
                std::printf(", nearest road %5.1f %%", 100.0 * f.iBaselineOnTrueLine / std::max(f.iValidFixes, 1));
            std::printf("\n");
        }
        std::printf("noise %2.0f m, all %d fixes: on the line %.1f %%, with junctions %.1f %%", aNoise,
                    int(totals.iValid), totals.Share(totals.iOnLine), totals.Share(totals.iAtJunction));
        if (aAgainstNearest) std::printf(", nearest road %.1f %%", totals.Share(totals.iBaseline));
        std::printf("\n");
        if (aAgainstNearest)
            std::printf("noise %2.0f m, %d fixes beside another road: on the line (with junctions) %.1f %%, "
                        "nearest road %.1f %%\n",
                        aNoise, int(totals.iBeside), totals.BesideShare(totals.iBesideOnLine),
                        totals.BesideShare(totals.iBesideBaseline));
        return totals;
    }

    test::TTempFolder iFolder;
};

TEST_F(MonacoDrives, TwentyDrivesStayOnTheLineDrivenFarMoreThanTheNearestRoad) {
    struct TCase {
        double iNoise;
        double iOnLine;      // least share matched to the line driven
        double iAtJunction;  // ... with junction neighbours counted
        double iOverBaseline;  // least lead over the nearest road, percentage points
        // The same where another road runs beside the line driven.
        double iBeside, iBesideOverBaseline;
        double iFromFirst;  // least share on the line driven from each drive's first fix
    } const cases[] = {
        // Without noise the nearest road is right almost everywhere; the
        // matcher is as right, a fix or two at junction clusters aside.
        {0, 99.5, 99.6, 0.5, 99.5, 1.0, 99.5},
        // At 5 m the matcher is on the line driven at all but about one fix
        // in a hundred, within a metre or two of a junction; at 15 m the
        // misses are roads side by side within the noise (a tunnel and the
        // street above it, the carriageways of divided roads, two roads
        // forking from one node the same way) and the fix or two either
        // side of junctions. (Where a road beside the one driven took over
        // its history through a short link ahead, 15 m gave 92.9 %; where
        // the odometer was put at once into the matched line, and the lines
        // ahead were placed by the way that fitted the fix best, 94.5 %;
        // where history passed backwards along one-way links and the match
        // left the way it was on at the first fix that favoured another
        // road, 94.9 %.)
        {5, 99.0, 99.5, 12.0, 99.5, 20.0, 99.0},
        {15, 95.0, 96.0, 30.0, 92.5, 44.0, 94.5},
    };
    for (const TCase& c : cases) {
        const TTotals t = RunAll(c.iNoise, 20, true);
        EXPECT_GE(t.Share(t.iOnLine), c.iOnLine) << c.iNoise << " m";
        EXPECT_GE(t.Share(t.iAtJunction), c.iAtJunction) << c.iNoise << " m";
        EXPECT_GE(t.Share(t.iOnLine) - t.Share(t.iBaseline), c.iOverBaseline) << c.iNoise << " m";
        EXPECT_GT(t.iBeside, t.iValid / 10) << "Monaco's streets run side by side in many places";
        EXPECT_GE(t.BesideShare(t.iBesideOnLine), c.iBeside) << c.iNoise << " m";
        EXPECT_GE(t.BesideShare(t.iBesideOnLine) - t.BesideShare(t.iBesideBaseline), c.iBesideOverBaseline)
            << c.iNoise << " m";
        // Counted from each drive's first fix, before the tracker's first
        // match too (its first fixes were held back as not yet trusted).
        EXPECT_GE(t.iDriveFixes ? 100.0 * t.iDriveOnLine / t.iDriveFixes : 0.0, c.iFromFirst) << c.iNoise << " m";
    }
}

// The same twenty routes with independent white noise (a fresh error at
// every fix), counted from each drive's first fix:
// a fix the tracker has not matched yet is a miss. Before, the first two
// fixes of a drive were held back as not yet trusted and the third went
// unmatched (a new graph's search scores stay under the accept threshold);
// with a fresh error at every fix about one fix in ten lay beyond the jump
// allowance and was held back, and the time of each one was lost to the
// matcher's odometer, which then ran 10 to 20 m behind the vehicle: 88.0 %
// at 15 m and 98.3 % at 5 m.
// (The drifting noise's figures from the first fix are checked with the
// twenty drives above.)
TEST_F(MonacoDrives, FromTheFirstFixWithWhiteNoise) {
    struct TCase {
        double iNoise, iSeconds;
        double iOnLine;  // least share on the line driven
    } const cases[] = {
        {5, 0, 99.0},
        {15, 0, 96.5},
    };
    for (const TCase& c : cases) {
        const TTotals t = RunAll(c.iNoise, c.iSeconds);
        const double share = t.iDriveFixes ? 100.0 * t.iDriveOnLine / t.iDriveFixes : 0.0;
        std::printf("noise %2.0f m %s: %d fixes from the first, %.2f %% on the line driven\n", c.iNoise,
                    c.iSeconds > 0 ? "drifting" : "white", int(t.iDriveFixes), share);
        EXPECT_GT(t.iDriveFixes, 5000);
        EXPECT_GE(share, c.iOnLine) << c.iNoise << " m, correlation time " << c.iSeconds << " s";
    }
}

// After an outage the match is back on the line driven within three fixes
// (counted from the first fix after it, taken or not): the twenty routes
// with 30 s without a fix a quarter of the way and 90 s at 60 % of it, and
// two drives through three tunnels each (no fix while under ground), at 5 m
// of white and of drifting noise. Before, the matcher resumed on the graph
// grown along the dead reckoning: a road of it 60 m off the one driven, or
// one beside it that had fallen less far behind before the gap, held the
// match for up to 35 fixes (15 after a 130 s outage), and out of the
// tunnel under the rock the road beside the tunnel's own took the match
// for 5 fixes.
TEST_F(MonacoDrives, AfterAnOutageTheMatchIsBackWithinThreeFixes) {
    const int32_t KThreeTunnels[] = {3, 18};  // routes 4 and 19
    for (const double seconds : {0.0, 20.0}) {
        std::vector<int32_t> all;
        for (size_t i = 0; i < sizeof KRoutes / sizeof KRoutes[0]; ++i) {
            for (const bool tunnels : {false, true}) {
                if (tunnels && std::find(std::begin(KThreeTunnels), std::end(KThreeTunnels), int32_t(i)) ==
                                   std::end(KThreeTunnels))
                    continue;
                tracegen::TDriveOptions o;
                o.iUseFinder = true;
                o.iFrom = KRoutes[i].iFrom;
                o.iTo = KRoutes[i].iTo;
                o.iSpeedKmh = 40;
                o.iNoiseMetres = 5;
                o.iNoiseSeconds = seconds;
                o.iSeed = uint32_t(i + 1);
                if (tunnels) {
                    o.iTunnelOutages = true;
                } else {
                    tracegen::TDrive plain;
                    std::string error;
                    ASSERT_EQ(tracegen::MakeDrive(NAV_DEMO_MAP_DIR, o, plain, error), 0) << error;
                    const double length = double(plain.iTruth.size());
                    o.iOutages.push_back({std::floor(length / 4), std::floor(length / 4) + 30});
                    o.iOutages.push_back({std::floor(length * 0.6), std::floor(length * 0.6) + 90});
                }
                const std::string name = "recovery" + std::to_string(i + 1) + (tunnels ? "t" : "");
                const tracegen::TMatchFigures f = Drive(o, name);
                std::string list;
                for (int32_t r : f.iRecoveries) {
                    list += " " + std::to_string(r);
                    all.push_back(r);
                    EXPECT_GE(r, 1) << name << (seconds > 0 ? " drifting" : " white") << ": the match never came back";
                    EXPECT_LE(r, 3) << name << (seconds > 0 ? " drifting" : " white");
                }
                if (tunnels) EXPECT_GE(f.iRecoveries.size(), 2u) << name << ": tunnels after the first match";
            }
        }
        std::printf("5 m %s noise: %zu outages, back on the line driven at the fix", seconds > 0 ? "drifting" : "white",
                    all.size());
        for (int32_t k = 1; k <= 3; ++k)
            std::printf(" %d: %d,", k, int(std::count(all.begin(), all.end(), k)));
        std::printf(" later: %d\n", int(std::count_if(all.begin(), all.end(), [](int32_t r) { return r < 1 || r > 3; })));
        EXPECT_GE(all.size(), 36u);
    }
}

TEST_F(MonacoDrives, OutagesAreCarriedAlongTheRoadAndTheMatchComesBackAfter) {
    struct TCase {
        double iFrom, iTo;
        int32_t iLeastCarried;  // fixes of the outage dead-reckoned
    } const cases[] = {
        {60, 65, 2},     // 5 s: carried to the next junction that could go two ways
        {120, 250, 2},   // 130 s: the same, then held until the fixes come back
    };
    for (const TCase& c : cases) {
        tracegen::TDriveOptions o;
        o.iUseFinder = true;
        o.iFrom = KRoutes[11].iFrom;  // a long drive across the town
        o.iTo = KRoutes[11].iTo;
        o.iSpeedKmh = 40;
        o.iNoiseMetres = 5;
        o.iSeed = 12;
        o.iOutages.push_back({c.iFrom, c.iTo});
        const tracegen::TMatchFigures f = Drive(o, "outage");
        std::printf("outage %.0f s: %d fixes, %d dead-reckoned, %d within 60 m, a fix taken at the %d., "
                    "re-anchored %d at the %d. fix taken\n",
                    c.iTo - c.iFrom, int(f.iOutageFixes), int(f.iDeadReckoningSteps), int(f.iDeadReckoned),
                    int(f.iFixesUntilAccepted), int(f.iReanchoredAfterOutage), int(f.iFixesUntilReanchored));
        EXPECT_EQ(f.iOutages, 1);
        EXPECT_EQ(f.iOutageFixes, int32_t(c.iTo - c.iFrom));
        EXPECT_GE(f.iDeadReckoned, c.iLeastCarried);
        // Far from where dead reckoning left it, the first fix is a jump:
        // dropped twice and taken the third time.
        EXPECT_LE(f.iFixesUntilAccepted, 3);
        EXPECT_EQ(f.iReanchoredAfterOutage, 1) << "the match comes back on the line driven";
        // Back on the line driven within three fixes of the outage's end,
        // taken or not (after 130 s it took four: two dropped as jumps, and
        // the first taken still on the graph grown along the dead reckoning).
        ASSERT_EQ(f.iRecoveries.size(), 1u);
        EXPECT_GE(f.iRecoveries[0], 1) << c.iTo - c.iFrom << " s: the match never came back";
        EXPECT_LE(f.iRecoveries[0], 3) << c.iTo - c.iFrom << " s";
    }
}

TEST_F(MonacoDrives, ThroughTheTunnelsUnderTheRock) {
    // The road from Fontvieille under the rock (Tunnel Rocher Palais, then
    // Tunnel Rocher Antoine 1er): no fix from the first tunnel's mouth to
    // the second one's end, 50 s.
    tracegen::TDriveOptions o;
    o.iUseFinder = true;
    o.iFrom = TPoint(741848, 4372968);
    o.iTo = TPoint(742194, 4373702);
    o.iSpeedKmh = 40;
    o.iNoiseMetres = 5;
    o.iSeed = 15;
    o.iOutages.push_back({82, 132});
    const tracegen::TMatchFigures f = Drive(o, "tunnels");
    std::printf("tunnels: %d fixes, %d dead-reckoned, %d within 60 m, a fix taken at the %d., re-anchored %d at "
                "the %d. fix taken\n",
                int(f.iOutageFixes), int(f.iDeadReckoningSteps), int(f.iDeadReckoned), int(f.iFixesUntilAccepted),
                int(f.iReanchoredAfterOutage), int(f.iFixesUntilReanchored));
    EXPECT_EQ(f.iOutageFixes, 50);
    EXPECT_GE(f.iDeadReckoned, 10);
    EXPECT_LE(f.iFixesUntilAccepted, 3);
    EXPECT_EQ(f.iReanchoredAfterOutage, 1);
    ASSERT_EQ(f.iRecoveries.size(), 1u);
    EXPECT_GE(f.iRecoveries[0], 1) << "the match never came back out of the tunnels";
    EXPECT_LE(f.iRecoveries[0], 3);
    EXPECT_GE(100.0 * f.iOnTrueLineAtJunction / std::max(f.iValidFixes, 1), 92.0);
}

}  // namespace

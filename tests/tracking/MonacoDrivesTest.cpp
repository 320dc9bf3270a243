// Seeded drives on the compiled Monaco map, replayed through the positioning
// engine and the tracker: the share of fixes on the line driven beside a
// plain nearest-road match of the same fixes (also where another road runs
// close beside the one driven), outages carried along the road, and the
// tunnels under the rock.
//
// The thresholds are the project's own and leave room for the map compiler
// to change Monaco's lines: they check the level, not the last fix.
#include <gtest/gtest.h>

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
    int32_t iBeside = 0, iBesideOnLine = 0, iBesideBaseline = 0;  // fixes beside another road
    double Share(int32_t aCount) const { return iValid ? 100.0 * aCount / iValid : 0.0; }
    double BesideShare(int32_t aCount) const { return iBeside ? 100.0 * aCount / iBeside : 0.0; }
};

class MonacoDrives : public ::testing::Test {
protected:
    // Drives route aIndex and replays it; the figures of the replay.
    tracegen::TMatchFigures Drive(const tracegen::TDriveOptions& aOptions, const std::string& aName) {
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
        options.iBaseline = true;
        EXPECT_EQ(tracegen::ReplayDrive(NAV_DEMO_MAP_DIR, path, &drive.iTruth, options, lines, figures, error), 0)
            << aName << ": " << error;
        return figures;
    }
    TTotals RunAll(double aNoise) {
        TTotals totals;
        for (size_t i = 0; i < sizeof KRoutes / sizeof KRoutes[0]; ++i) {
            tracegen::TDriveOptions o;
            o.iUseFinder = true;
            o.iFrom = KRoutes[i].iFrom;
            o.iTo = KRoutes[i].iTo;
            o.iSpeedKmh = 40;
            o.iNoiseMetres = aNoise;
            o.iSeed = uint32_t(i + 1);
            const tracegen::TMatchFigures f = Drive(o, "drive" + std::to_string(i + 1));
            EXPECT_GT(f.iValidFixes, 50) << "drive " << i + 1;
            totals.iValid += f.iValidFixes;
            totals.iOnLine += f.iOnTrueLine;
            totals.iAtJunction += f.iOnTrueLineAtJunction;
            totals.iBaseline += f.iBaselineOnTrueLine;
            totals.iBeside += f.iBesideFixes;
            totals.iBesideOnLine += f.iBesideOnTrueLine;
            totals.iBesideBaseline += f.iBesideBaseline;
            std::printf("noise %2.0f m, drive %2zu: %4d fixes, on the line %5.1f %%, with junctions %5.1f %%, "
                        "nearest road %5.1f %%\n",
                        aNoise, i + 1, int(f.iValidFixes), 100.0 * f.iOnTrueLine / std::max(f.iValidFixes, 1),
                        100.0 * f.iOnTrueLineAtJunction / std::max(f.iValidFixes, 1),
                        100.0 * f.iBaselineOnTrueLine / std::max(f.iValidFixes, 1));
        }
        std::printf("noise %2.0f m, all %d fixes: on the line %.1f %%, with junctions %.1f %%, nearest road %.1f %%\n",
                    aNoise, int(totals.iValid), totals.Share(totals.iOnLine), totals.Share(totals.iAtJunction),
                    totals.Share(totals.iBaseline));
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
    } const cases[] = {
        // Without noise the nearest road is right almost everywhere; the
        // matcher is as right, a fix or two at junction clusters aside.
        {0, 99.5, 99.6, 0.5, 99.5, 1.0},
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
        {5, 99.0, 99.5, 12.0, 99.5, 20.0},
        {15, 95.0, 96.0, 30.0, 92.5, 44.0},
    };
    for (const TCase& c : cases) {
        const TTotals t = RunAll(c.iNoise);
        EXPECT_GE(t.Share(t.iOnLine), c.iOnLine) << c.iNoise << " m";
        EXPECT_GE(t.Share(t.iAtJunction), c.iAtJunction) << c.iNoise << " m";
        EXPECT_GE(t.Share(t.iOnLine) - t.Share(t.iBaseline), c.iOverBaseline) << c.iNoise << " m";
        EXPECT_GT(t.iBeside, t.iValid / 10) << "Monaco's streets run side by side in many places";
        EXPECT_GE(t.BesideShare(t.iBesideOnLine), c.iBeside) << c.iNoise << " m";
        EXPECT_GE(t.BesideShare(t.iBesideOnLine) - t.BesideShare(t.iBesideBaseline), c.iBesideOverBaseline)
            << c.iNoise << " m";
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
    EXPECT_GE(100.0 * f.iOnTrueLineAtJunction / std::max(f.iValidFixes, 1), 92.0);
}

}  // namespace

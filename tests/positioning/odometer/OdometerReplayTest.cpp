// A car with an odometer driven by sensorsim along a route of the compiled
// Monaco map, its positioning log replayed through the engine at the
// recorded pace on the virtual clock: the sensor mask 0x203 runs the
// consistency checks, the tick distance and the route placement; the
// distance per tick converges on the simulated wheel's, and when the
// odometer falls silent for 6 s the mask loses bit 9, which the recorded
// positioning log's mask lines show.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/active/Base.h"
#include "platform/Clock.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/sensorsim/SensorSim.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace odometer_replay_test {

namespace {

#if defined(NAV_DEMO_MAP_DIR)
const std::string KMap = NAV_DEMO_MAP_DIR;
#else
const std::string KMap;
#endif

TEST(OdometerReplay, CalibrationAndTheSilentOdometer) {
    if (KMap.empty() || !std::filesystem::exists(KMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
    sensorsim::TSimOptions options;
    options.iKind = sensorsim::ESensorKind::EOdometer;
    options.iMetresPerTick = 0.31;
    options.iDrive.iUseFinder = true;
    options.iDrive.iFrom = TPoint(741650, 4373250);
    options.iDrive.iTo = TPoint(744300, 4375300);
    options.iDrive.iSpeedKmh = 40;
    options.iDrive.iNoiseMetres = 1;
    options.iDrive.iSeed = 3;
    options.iOdometerSilences.push_back({200, 206});
    sensorsim::TSimulation simulation;
    std::string error;
    ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;
    ASSERT_GT(simulation.iTruth.size(), 220u);

    test::TTempFolder folder;
    const std::string log = folder.Os("odometer.log");
    std::ofstream(log, std::ios::binary) << simulation.iLog;
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    CPositioningEngine* engine = nullptr;
    ASSERT_EQ(Trap([&] { engine = CPositioningEngine::NewL(); }), KErrNone);
    engine->SetPositioningLogDirectory((folder.Os() + "/").c_str());
    engine->SetLogDirectory((folder.Os() + "/").c_str());
    engine->SetReplaySource(log.c_str());
    engine->SetReplaySpeed(1000);  // the recorded pace
    engine->SetMode(EModeReplay);
    engine->SetLogging(1);
    int32_t fixes = 0, lastCounter = 0;
    double factorAt190 = 0;
    uint32_t maskAt199 = 0, maskAt210 = 0;
    for (int32_t tick = 0; tick < 400000 && !engine->Log().ReplayEnded(); ++tick) {
        engine->Tick();
        clock.Advance(20);
        if (engine->HasNewFix(1)) ++fixes;
        const int32_t second = fixes;
        if (second == 190 && factorAt190 == 0) factorAt190 = engine->Data().iTachoFactor;
        if (second == 199) maskAt199 = engine->BuiltMask();
        if (second == 210) maskAt210 = engine->BuiltMask();
        lastCounter = engine->Data().iOutputCounter;
    }
    EXPECT_TRUE(engine->Log().ReplayEnded());
    engine->SetLogging(0);
    const std::string recorded = folder.Os(engine->Log().FileName());
    delete engine;
    platform::SetClock(nullptr);
    EXPECT_GT(lastCounter, 200);
    std::cout << "odometer replay: " << fixes << " fixes; distance per tick " << factorAt190
              << " m after 190 s (the wheel's 0.31 m); mask 0x" << std::hex << maskAt199 << " before the silence, 0x"
              << maskAt210 << " after it" << std::dec << "\n";
    EXPECT_NEAR(factorAt190, 0.31, 0.31 * 0.02);
    EXPECT_EQ(maskAt199, 0x203u);
    EXPECT_EQ(maskAt210, 0x3u);
    // The recorded log names the odometer among the drivers, then the mask without it.
    std::ifstream in(recorded, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    EXPECT_NE(body.find("MASK:Driver Id=9,Driver Name=Remote Distance"), std::string::npos) << recorded;
    EXPECT_NE(body.find("Setting=515"), std::string::npos);
    EXPECT_NE(body.find("Setting=3\r"), std::string::npos) << "the mask line without bit 9";
}

TEST(OdometerReplay, DamagedOdometerRecordsBringNoNumberlessFix) {
    if (KMap.empty() || !std::filesystem::exists(KMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
    sensorsim::TSimOptions options;
    options.iKind = sensorsim::ESensorKind::EOdometer;
    options.iDrive.iUseFinder = true;
    options.iDrive.iFrom = TPoint(741650, 4373250);
    options.iDrive.iTo = TPoint(744300, 4375300);
    options.iDrive.iSpeedKmh = 40;
    options.iDrive.iOutages.push_back({120, 150});
    sensorsim::TSimulation simulation;
    std::string error;
    ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;
    // Every 23rd odometer record damaged in turn: a saturated count, one
    // running backwards, not a number, cut short, a time from the past.
    std::istringstream in(simulation.iLog);
    std::string damaged, line;
    int32_t count = 0;
    const char* const KBad[] = {"2147483647,1,1,1", "-40,1,1,1", "nan,nan,1,1", "7,1"};
    while (std::getline(in, line)) {
        const size_t comma = line.find(',');
        if (comma != std::string::npos && line.compare(comma, 3, ",9,") == 0 && ++count % 23 == 0) {
            const int32_t kind = (count / 23) % 5;
            if (kind == 4) line = "1.000" + line.substr(comma);
            else line = line.substr(0, comma + 3) + KBad[kind] + "\r";
        }
        damaged += line + "\n";
    }
    test::TTempFolder folder;
    const std::string log = folder.Os("damaged.log");
    std::ofstream(log, std::ios::binary) << damaged;
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    CPositioningEngine* engine = nullptr;
    ASSERT_EQ(Trap([&] { engine = CPositioningEngine::NewL(); }), KErrNone);
    engine->SetReplaySource(log.c_str());
    engine->SetReplaySpeed(1000);
    engine->SetMode(EModeReplay);
    int32_t fixes = 0;
    for (int32_t tick = 0; tick < 400000 && !engine->Log().ReplayEnded(); ++tick) {
        engine->Tick();
        clock.Advance(20);
        if (!engine->HasNewFix(1)) continue;
        ++fixes;
        const TGpsFix& fix = engine->GetFix();
        EXPECT_FALSE(std::isnan(fix.iSpeedMs));
        EXPECT_GE(fix.iHeading, 0);
        EXPECT_LT(fix.iHeading, 36000);
        const double factor = engine->Data().iTachoFactor;
        EXPECT_TRUE(factor > 0 && factor <= 10) << factor;
    }
    EXPECT_GT(fixes, 200);
    delete engine;
    platform::SetClock(nullptr);
}

} // namespace

}  // namespace odometer_replay_test

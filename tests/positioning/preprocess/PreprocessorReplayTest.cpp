// A car with the other accelerometer and the integer gyroscope (sensor
// mask 0x27) driven by sensorsim across the compiled Monaco map, standing
// for 15 s after its first second, GPS lost for 20 s near the end; its positioning
// log replayed through the engine at the recorded pace: every output fix
// is marked dead-reckoned; the sensors calibrate (50 calibrations each)
// and through the outage the fixes carry the sensors' speed and heading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "foundation/active/Base.h"
#include "platform/Clock.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/sensorsim/SensorSim.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace preprocessor_replay_test {

namespace {

#if defined(NAV_DEMO_MAP_DIR)
const std::string KMap = NAV_DEMO_MAP_DIR;
#else
const std::string KMap;
#endif

TEST(PreprocessorReplay, DeadReckonedFixesAndTheSensorsThroughAnOutage) {
    if (KMap.empty() || !std::filesystem::exists(KMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
    sensorsim::TSimOptions options;
    options.iKind = sensorsim::ESensorKind::EPreprocessor;
    options.iDrive.iUseFinder = true;
    options.iDrive.iFrom = TPoint(741650, 4373250);
    options.iDrive.iTo = TPoint(744300, 4375300);
    options.iDrive.iSpeedKmh = 40;
    options.iDrive.iNoiseMetres = 1;
    options.iDrive.iSeed = 5;
    options.iDrive.iStands.push_back({1, 15});  // (a stand at 0 would end the drive)
    sensorsim::TSimulation simulation;
    std::string error;
    ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;
    const int32_t length = int32_t(simulation.iTruth.size());
    const int32_t outageFrom = length - 40, outageTo = length - 20;
    options.iDrive.iOutages.push_back({double(outageFrom), double(outageTo)});
    ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;

    test::TTempFolder folder;
    const std::string log = folder.Os("kxp74.log");
    std::ofstream(log, std::ios::binary) << simulation.iLog;
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    CPositioningEngine* engine = nullptr;
    ASSERT_EQ(Trap([&] { engine = CPositioningEngine::NewL(); }), KErrNone);
    engine->SetReplaySource(log.c_str());
    engine->SetReplaySpeed(1000);
    engine->SetMode(EModeReplay);
    std::map<int32_t, TGpsFix> fixes;
    int32_t all = 0, deadReckoned = 0;
    for (int32_t tick = 0; tick < 800000 && !engine->Log().ReplayEnded(); ++tick) {
        engine->Tick();
        clock.Advance(20);
        if (!engine->HasNewFix(1)) continue;
        const TGpsFix& fix = engine->GetFix();
        ++all;
        if (fix.iFixFlags & KFixDeadReckoned) ++deadReckoned;
        fixes[fix.iDateTime.iMinute * 60 + fix.iDateTime.iSecond] = fix;
    }
    EXPECT_EQ(engine->BuiltMask(), 0x27u);
    delete engine;
    platform::SetClock(nullptr);
    ASSERT_GT(all, length / 2);
    EXPECT_EQ(deadReckoned, all) << "every output fix of this set is marked dead-reckoned";
    int32_t sensor = 0;
    double worstSpeed = 0, worstHeading = 0;
    std::vector<double> headingErrors;
    for (int32_t s = outageFrom + 1; s < outageTo; ++s) {
        const auto it = fixes.find(s);
        if (it == fixes.end() || !(it->second.iFixFlags & KFixSensorAided)) continue;
        ++sensor;
        const TGpsFix& fix = it->second;
        const double trueHeading = simulation.iHeadings[size_t(s)] * 180 / 3.14159265358979;
        const double headingError = std::fabs(std::remainder(fix.iSensorHeading / 100.0 - trueHeading, 360.0));
        worstHeading = std::max(worstHeading, headingError);
        headingErrors.push_back(headingError);
        worstSpeed = std::max(worstSpeed, std::fabs(fix.iSensorSpeed - 40.0));
    }
    std::sort(headingErrors.begin(), headingErrors.end());
    const double median = headingErrors.empty() ? 999 : headingErrors[headingErrors.size() / 2];
    std::cout << "mask 0x27 replay: " << all << " fixes, all dead-reckoned; " << sensor
              << " with the sensors' speed and heading in the " << outageTo - outageFrom - 1
              << " s without GPS (speed at worst " << worstSpeed << " km/h off the true 40; heading off by "
              << median << " degrees in the median, " << worstHeading << " at worst, in the hairpins)\n";
    EXPECT_GE(sensor, outageTo - outageFrom - 3);
    EXPECT_LT(worstSpeed, 15);
    EXPECT_LT(median, 10);
}

// The device shaken in its holder for a second (a run of exactly ten
// gyroscope readings swinging 54 counts) just before GPS is lost: the calibration starts over,
// so through that outage the fixes are GPS copies, not the sensors'.
TEST(PreprocessorReplay, AShakeRestartsTheCalibration) {
    if (KMap.empty() || !std::filesystem::exists(KMap + "mapinfo.dat")) GTEST_SKIP() << "no demo map";
    sensorsim::TSimOptions options;
    options.iKind = sensorsim::ESensorKind::EPreprocessor;
    options.iDrive.iUseFinder = true;
    options.iDrive.iFrom = TPoint(741650, 4373250);
    options.iDrive.iTo = TPoint(744300, 4375300);
    options.iDrive.iSpeedKmh = 40;
    options.iDrive.iNoiseMetres = 1;
    options.iDrive.iSeed = 5;
    options.iDrive.iStands.push_back({1, 15});
    options.iDrive.iOutages.push_back({200, 215});
    sensorsim::TSimulation simulation;
    std::string error;
    ASSERT_EQ(sensorsim::Simulate(KMap, options, simulation, error), 0) << error;
    auto replay = [&](bool aShake) {
        std::istringstream in(simulation.iLog);
        std::string text, line;
        int32_t swing = 0;
        while (std::getline(in, line)) {
            const size_t comma = line.find(',');
            const double t = std::atof(line.c_str());
            // The log's seconds run from 10: drive second 195 is 205 there.
            if (aShake && comma != std::string::npos && line.compare(comma, 3, ",5,") == 0 && t >= 204 && swing < 12) {
                // Down, ten readings up by 54 counts, and down again.
                const int32_t value = swing == 0 ? 440 : swing <= 10 ? 600 + 6 * (swing - 1) : 400;
                line = line.substr(0, comma + 3) + std::to_string(value) + ",341\r";
                ++swing;
            }
            text += line + "\n";
        }
        test::TTempFolder folder;
        const std::string log = folder.Os("shaken.log");
        std::ofstream(log, std::ios::binary) << text;
        platform::TVirtualClock clock(1000);
        platform::SetClock(&clock);
        CPositioningEngine* engine = nullptr;
        int32_t sensor = 0;
        if (Trap([&] { engine = CPositioningEngine::NewL(); }) == KErrNone) {
            engine->SetReplaySource(log.c_str());
            engine->SetReplaySpeed(1000);
            engine->SetMode(EModeReplay);
            for (int32_t tick = 0; tick < 800000 && !engine->Log().ReplayEnded(); ++tick) {
                engine->Tick();
                clock.Advance(20);
                if (!engine->HasNewFix(1)) continue;
                const TGpsFix& fix = engine->GetFix();
                const int32_t second = fix.iDateTime.iMinute * 60 + fix.iDateTime.iSecond;
                if (second > 200 && second < 215 && (fix.iFixFlags & KFixSensorAided)) ++sensor;
            }
            delete engine;
        }
        platform::SetClock(nullptr);
        return sensor;
    };
    const int32_t calm = replay(false), shaken = replay(true);
    std::cout << "sensor fixes in the 14 s without GPS: " << calm << " undisturbed, " << shaken
              << " after a shake just before\n";
    EXPECT_GE(calm, 12);
    EXPECT_EQ(shaken, 0);
}

} // namespace

}  // namespace preprocessor_replay_test

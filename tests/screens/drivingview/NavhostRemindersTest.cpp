// The driving-side reminder through the desktop host, raised twice: on a
// copy of the demo data whose settings have the reminder set to "keep
// right" (the break reminder on as well, which puts its item in the quick
// menu), tracegen drives Avenue Princesse Grace with two stops of more than
// three minutes; navhost replays the drive headless on the virtual clock and
// writes the screen every second around each setting-off. After each stop
// the reminder's text comes up in the message box at the top right of the
// driving view (its frame and its grey face over the map) and holds for
// seconds; before, while standing, and after its time the box is gone and
// the map is drawn there again. The pictures of both showings are left beside the tests
// (build/test/tests/screens/navhost-reminder-N.png, for a person to look
// at).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentTrips.h"
#include "app/settings/GameSettings.h"
#include "tests/app/AppTestSupport.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/pngwriter/PngWriter.h"
#include "tools/tracegen/TraceGen.h"

using namespace drivetest;

namespace {

namespace fs = std::filesystem;

// The message box: its dark blue top edge along the top rows at the right
// of the screen, and its neutral face (light grey, dark letters) below; the
// map there is green land, blue water, yellow roads and coloured symbols.
bool MessageBoxShown(const std::vector<uint16_t>& aPixels, int32_t aWidth) {
    auto rgb = [&](int32_t aX, int32_t aY, int32_t& r, int32_t& g, int32_t& b) {
        const uint16_t p = aPixels[size_t(aY) * size_t(aWidth) + size_t(aX)];
        r = (p >> 11 & 31) << 3;
        g = (p >> 5 & 63) << 2;
        b = (p & 31) << 3;
    };
    int32_t edge = 0;
    for (int32_t y = 0; y < 6; ++y) {
        int32_t run = 0;
        for (int32_t x = aWidth - 160; x < aWidth - 10; ++x) {
            int32_t r, g, b;
            rgb(x, y, r, g, b);
            if (r < 24 && g < 24 && b >= 56 && b <= 160) ++run;
        }
        edge = std::max(edge, run);
    }
    int32_t neutral = 0, all = 0;
    for (int32_t y = 8; y <= 26; ++y) {
        for (int32_t x = aWidth - 120; x < aWidth - 30; ++x, ++all) {
            int32_t r, g, b;
            rgb(x, y, r, g, b);
            if (std::abs(r - g) <= 12 && std::abs(g - b) <= 12) ++neutral;
        }
    }
    return edge >= 120 && neutral * 100 >= all * 90;
}

TEST(NavhostReminders, TheDrivingSideReminderShowsAfterEachStop) {
    test::TTempFolder root;
    const std::string data = root.Os("data");
    fs::copy(NAV_DEMO_DATA_DIR, data, fs::copy_options::recursive);

    // The settings as the driver left them: keep right, the break reminder on.
    {
        apptest::TBridgeFixture bridge(false, 480, 272);
        apptest::gAnswers.iUserDataPath = data + "/";
        ASSERT_TRUE(bridge.Init(data));
        CGameEnvironment* env = bridge.Environment();
        ASSERT_TRUE(env && env->HasMap());
        CGameSettings& settings = *env->GetSettings();
        settings[812] = 1;  // metric
        // The flat map: the reminder's box is the same over either, and the
        // 3D view drawn at every frame of seven minutes of driving and
        // standing took longer than a test may.
        settings[659] = 1;
        settings[CEnvironmentTrips::KWordDrivingSide] = 2;
        settings[CEnvironmentTrips::KWordBreakReminder] = 1;
        env->SettingsService()->SaveSettings(0);
        env->CloseMap();
    }

    // 5 s driven, 182 s standing, 28 s driven, 185 s standing, then on.
    tracegen::TDriveOptions options;
    options.iUseFinder = true;
    options.iFrom = TPoint(741600, 4373000);
    options.iTo = TPoint(743400, 4374500);
    options.iSpeedKmh = 40;
    options.iNoiseMetres = 0;
    options.iStands.push_back({5, 182});
    options.iStands.push_back({215, 185});
    tracegen::TDrive drive;
    std::string error;
    ASSERT_EQ(tracegen::MakeDrive(data + "/Monaco", options, drive, error), 0) << error;
    const std::string nmea = root.Os("drive.nmea");
    std::ofstream(nmea, std::ios::binary) << drive.iNmea;
    // The fixes at which the vehicle sets off again: a second each, 20 frames.
    const int32_t resumes[2] = {187, 400};

    const std::string work = root.Os("work");
    fs::create_directories(work);
    std::vector<int32_t> frames;
    for (const int32_t resume : resumes)
        for (int32_t f = resume * 20; f <= resume * 20 + 460; f += 20) frames.push_back(f);
    frames.push_back(resumes[0] * 20 - 200);  // standing: nothing shown
    frames.push_back(resumes[1] * 20 - 200);
    std::string list;
    for (const int32_t f : frames) list += (list.empty() ? "" : ",") + std::to_string(f);
    const std::string png = root.Os("screen.png");
    RunHost(data, work,
            "--start 741600,4373000 --gps \"" + nmea + "\" --frames " + std::to_string(frames[frames.size() - 3] + 20) +
                " --png-at " + list + " --png \"" + png + "\"",
            root.Os("err.txt"), root.Os("out.txt"));
    ASSERT_FALSE(testing::Test::HasFailure());

    auto shownAt = [&](int32_t aFrame, std::vector<uint16_t>* aPixels = nullptr) {
        const std::string path = root.Os("screen-" + std::to_string(aFrame) + ".png");
        std::vector<uint16_t> pixels;
        int32_t w = 0, h = 0;
        EXPECT_TRUE(ReadRgb565Png(path, pixels, w, h)) << path;
        if (pixels.empty() || w != 480 || h != 272) return false;
        if (aPixels) *aPixels = pixels;
        return MessageBoxShown(pixels, w);
    };
    const std::string pictures = std::string(NAV_SCREEN_PICTURES);
    fs::create_directories(pictures);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("setting off " + std::to_string(i + 1));
        EXPECT_FALSE(shownAt(resumes[i] * 20 - 200)) << "a message while standing";
        int32_t first = -1, last = -1;
        for (int32_t f = resumes[i] * 20; f <= resumes[i] * 20 + 460; f += 20) {
            if (!shownAt(f)) continue;
            if (first < 0) first = f;
            last = f;
        }
        ASSERT_GE(first, 0) << "the reminder's text was not on the screen after this stop";
        // Four showings and the hold of 5 s: on screen for several seconds,
        // then gone.
        EXPECT_GE(last - first, 100);
        EXPECT_LT(last, resumes[i] * 20 + 400);
        EXPECT_FALSE(shownAt(resumes[i] * 20 + 460)) << "the text stayed";
        fs::copy_file(root.Os("screen-" + std::to_string((first + last) / 40 * 20) + ".png"),
                      pictures + "/navhost-reminder-" + std::to_string(i + 1) + ".png",
                      fs::copy_options::overwrite_existing);
    }
}

}  // namespace

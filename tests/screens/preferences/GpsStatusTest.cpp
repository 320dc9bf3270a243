// The GPS status screen (gadget 41): its number formats, and the screen
// drawn on the started navigator from a receiver's log replayed through the
// real positioning pipeline and tracker.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/preferences/GpsStatus.h"
#include "screens/preferences/PreferenceScreens.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/pngwriter/PngWriter.h"
#include "tracking/GpsTracker.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace gps_status_test {

using namespace drivetest;

namespace {

std::string ReadLog(const std::string& aName) {
    std::ifstream in(std::string(NAV_SHARED_DATA_DIR) + "/nmea/" + aName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(GpsStatus, NumberFormats) {
    char label[3];
    const std::pair<int32_t, const char*> labels[] = {{138, "38"}, {5, "05"}, {0, "00"}, {99, "99"}, {100, "00"}};
    for (const auto& [number, shown] : labels) {
        CGPSGadget::SatelliteLabel(number, label);
        EXPECT_STREQ(label, shown) << number;
    }
    EXPECT_EQ(CGPSGadget::ShownSpeed(100, 0), 62);  // (100e6 + 804,672) / 1,609,344
    EXPECT_EQ(CGPSGadget::ShownSpeed(100, 1), 100);
    EXPECT_EQ(CGPSGadget::ShownSpeed(1, 0), 1);     // 0.62 mph rounds to 1
    char speed[16];
    std::snprintf(speed, sizeof(speed), "%3d", CGPSGadget::ShownSpeed(100, 0));
    EXPECT_STREQ(speed, " 62");
    char heading[16];
    CGPSGadget::HeadingText(35960, heading, sizeof(heading));
    EXPECT_STREQ(heading, "360\xBA");
    CGPSGadget::HeadingText(449, heading, sizeof(heading));
    EXPECT_STREQ(heading, "  4\xBA");
    // Ratios: 43 dB or more fill the whole bar.
    EXPECT_EQ(CGPSGadget::BarShare(43), 99);
    EXPECT_EQ(CGPSGadget::BarShare(60), 99);
    EXPECT_EQ(CGPSGadget::BarShare(0), 0);
    EXPECT_EQ(CGPSGadget::BarShare(21), 48);
    // 4916.4500 N (49 degrees 16.45 minutes) is 49.274166 degrees; the
    // minutes part stops at 60.
    EXPECT_EQ(CGPSGadget::ReceiverToDegE5(49164500), 4927417);
    EXPECT_EQ(CGPSGadget::ReceiverToDegE5(-49164500), -4927417);
    EXPECT_EQ(CGPSGadget::ReceiverToDegE5(12999999), 1300000);
}

TEST(GpsStatus, DrawnFromAReplayedReceiverLog) {
    AddPreferenceScreenClasses();
    TRunOptions options;
    options.iNmea = ReadLog("sirfstarv-nmea.log");
    ASSERT_FALSE(options.iNmea.empty());
    options.iWords = {{812, 0}, {810, 1}};  // miles, degrees and decimal minutes
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGpsTracker* tracker = run.Environment().GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    for (int32_t k = 0; k < 400 && !tracker->HasValidFix(); ++k) run.Frames(1);
    ASSERT_TRUE(tracker->HasValidFix());
    run.Frames(40);
    run.Ui().Controller().PushGadget(CGPSGadget::KGadgetNumber, nullptr, 0, 0);
    run.Frames(4);
    ASSERT_EQ(run.Current(), CGPSGadget::KGadgetNumber);
    auto& gps = *static_cast<CGPSGadget*>(run.Ui().Controller().GetGadget(CGPSGadget::KGadgetNumber));
    // The log's satellites: 11 in view, the first 15 at elevation 29,
    // azimuth 271 (values from the log's $GPGSV lines).
    ASSERT_GT(gps.SatelliteCount(), 4);
    bool found15 = false;
    for (int32_t i = 0; i < gps.SatelliteCount(); ++i) {
        if (gps.Satellite(i).iPrn == 15) {
            found15 = true;
            EXPECT_EQ(gps.Satellite(i).iElevation, 29);
            EXPECT_EQ(gps.Satellite(i).iAzimuth, 271);
        }
    }
    EXPECT_TRUE(found15);
    // 44 degrees 04.1351 minutes north, 121 degrees 18.8556 minutes west in
    // the log; in the decimal-minutes format.
    EXPECT_NE(std::string(gps.Latitude()).find("44"), std::string::npos) << gps.Latitude();
    EXPECT_NE(std::string(gps.Longitude()).find("121"), std::string::npos) << gps.Longitude();
    EXPECT_NE(std::string(gps.FixTimeText()).find("UTC"), std::string::npos) << gps.FixTimeText();
    EXPECT_EQ(std::string(gps.SpeedLine()).substr(0, 3), "  0") << gps.SpeedLine();
    const int32_t activity = gps.ActivityCounter();
    run.Frames(40);  // two seconds of the log
    EXPECT_GT(gps.ActivityCounter(), activity);
    const std::string path = run.WritePicture("preferences-gps-status");
    std::vector<uint16_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ReadRgb565Png(path, pixels, width, height));
    EXPECT_GT(std::set<uint16_t>(pixels.begin(), pixels.end()).size(), 8u);

    // Command 9 steps the coordinate format 1 -> 2 -> 0.
    CGameSettings& settings = *run.Environment().GetSettings();
    gps.HandleCommand(9);
    EXPECT_EQ(settings[810], 2);
    gps.HandleCommand(9);
    EXPECT_EQ(settings[810], 0);
    // The log file is no wireless receiver: the address does not show.
    gps.HandleCommand(50);
    EXPECT_EQ(gps.ShowAddress(), 0);
    // Back closes.
    gps.HandleCommand(27);
    run.Frames(2);
    EXPECT_NE(run.Current(), CGPSGadget::KGadgetNumber);
}

}  // namespace gps_status_test

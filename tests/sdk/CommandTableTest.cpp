// The command table and the dispatcher through the host bridge's
// send-command operation on the started navigator: the driving view on the
// compiled Monaco map with the GPS replaying a drive, and a navigator
// without a map. Every entry of the table is reached under both its names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "sdk/commands/SdkIdler.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tests/sdk/SdkTestSupport.h"
#include "tracking/GpsTracker.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace command_table_test {

using namespace sdktest;

namespace {

// The drive: along the harbour, 30 km/h (tracegen on the compiled map).
const TPoint KFrom(743350, 4374450);
const TPoint KTo(743750, 4374750);

std::vector<TPoint> NmeaPoints(const std::string& aNmea) {
    std::vector<TPoint> points;
    std::istringstream lines(aNmea);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(3, 3, "RMC") != 0) continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) f.push_back(field);
        if (f.size() < 7 || f[3].empty() || f[5].empty()) continue;
        auto degrees = [](const std::string& aValue, int32_t aDegreeDigits) {
            return std::stod(aValue.substr(0, size_t(aDegreeDigits))) + std::stod(aValue.substr(size_t(aDegreeDigits))) / 60.0;
        };
        double lat = degrees(f[3], 2), lon = degrees(f[5], 3);
        if (f[4] == "S") lat = -lat;
        if (f[6] == "W") lon = -lon;
        points.push_back(TPoint(int32_t(std::lround(lon * 100000)), int32_t(std::lround(lat * 100000))));
    }
    return points;
}

double MetresBetween(const TPoint& aA, const TPoint& aB) {
    const double lat = aA.y / 100000.0 * M_PI / 180.0;
    const double dx = (aA.x - aB.x) / 100000.0 * M_PI / 180.0 * std::cos(lat) * 6371000.0;
    const double dy = (aA.y - aB.y) / 100000.0 * M_PI / 180.0 * 6371000.0;
    return std::sqrt(dx * dx + dy * dy);
}

// An NMEA sentence with its checksum.
std::string Sentence(const std::string& aBody) {
    uint8_t sum = 0;
    for (char c : aBody) sum ^= uint8_t(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + aBody + tail;
}

// The drive, then half a minute of a receiver that has lost the fix.
std::string DriveThenLostFix(const std::string& aDrive) {
    const size_t last = aDrive.rfind("$GPRMC,");
    if (last == std::string::npos) return aDrive;
    const int32_t hhmmss = std::stoi(aDrive.substr(last + 7, 6));
    int32_t seconds = hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
    std::string nmea = aDrive;
    for (int32_t i = 0; i < 30; ++i) {
        ++seconds;
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
        nmea += Sentence(std::string("GPRMC,") + time + ",V,,,,,,,010126,,,N");
        nmea += Sentence(std::string("GPGGA,") + time + ",,,,,0,00,,,M,,M,,");
    }
    return nmea;
}

class CommandTable : public testing::Test {
protected:
    static std::string Nmea() {
        static const std::string nmea = DriveThenLostFix(drivetest::MonacoDrive(KFrom, KTo, 30));
        return nmea;
    }
    void SetUp() override {
        drivetest::TRunOptions options;
        options.iMonaco = true;
        options.iNmea = Nmea();
        ASSERT_FALSE(options.iNmea.empty());
        iView = std::make_unique<drivetest::TDrivingView>(options);
        ASSERT_TRUE(iView->Started());
        ASSERT_NE(BridgeCommandIdler(), nullptr);
    }
    void TearDown() override { iView.reset(); }
    std::string Send(const std::string& aCommand) { return SendThroughBridge(*iView->Ui().operator->(), aCommand); }
    CGameEnvironment& Environment() { return iView->Environment(); }

    TCommandInterface iInterface;
    std::unique_ptr<drivetest::TDrivingView> iView;
};

TEST_F(CommandTable, TheDispatchersCasesAnswerWithTheirCodes) {
    struct TCase {
        const char* iCommand;
        const char* iReply;
    };
    const TCase cases[] = {
        {"GetSdkVersionInfo|", "0|7.0|208|"},
        {"getsdkversioninfo|", "0|7.0|208|"},          // names ignore case
        {"GETSDKVERSIONINFOV01|", "0|7.0|208|"},       // and stand with "V01" too
        {"GetSdkVersionInfoV02|", "-3|"},              // no other suffix
        {"GetSdkVersionInfo", "-3|"},                  // no closing separator: no command
        {"", "-3|"},                                   // an empty command is answered as well
        {"|", "-3|"},
        {"Nope|", "-3|"},
        {"GetSdkVersionInfo|extra|", "-4|"},
        {"NavigateToFavorite|", "-4|"},
        {"ShowCoordinatesOnMap|1|2|3|", "-4|"},        // known with 2 and 4 arguments only
        {"EnableRawGPSOutput|", "-4|"},
        {"EnableRawGPSOutput|1|", "-5|"},
        {"DisableRawGPSOutput|", "-5|"},
        {"ForceExternalOutputV01|1|", "-5|"},
        {"DumpNavigatorState|", "-5|"},
        {"GetInternetConnectionStatus|", "-3|"},       // the handler declines
        {"OpenInternetConnectionV01|", "-3|"},
        {"GetNavigatorVersionInfo|", "0|9.510|1234792|"},
        {"GetVersion|", "0|9.510|1234792|"},
        {"GetApplicationVersionV01|", "0|9.510|1234792|"},
        {"GetUniqueDeviceId|", "0|DESKTOP|7|"},
        {"GetCurrentCountry|", "0|Monaco|"},
        {"StartCustomUI|abc|Waiting|<s></s>|", "-4|"},  // the time is no number
        {"GetSdkVersionInfoGetSdkVersionInfoGetSdkVersionInfo|", "-3|"},  // more than 39 characters
    };
    for (const TCase& c : cases) EXPECT_EQ(Send(c.iCommand), c.iReply) << c.iCommand;
}

TEST_F(CommandTable, EveryEntryIsReachedUnderBothNamesWithItsArgumentCount) {
    const CSDKRequestHandler::TEntry* table = CSDKRequestHandler::Table();
    ASSERT_EQ(std::string(table[0].iName), "GetSdkVersionInfo");
    ASSERT_EQ(std::string(table[217].iName), "SDKExtensionV01");
    std::set<std::string> distinct;
    for (int32_t i = 0; i < CSDKRequestHandler::KTableEntries; i += 2) {
        const CSDKRequestHandler::TEntry& plain = table[i];
        const CSDKRequestHandler::TEntry& suffixed = table[i + 1];
        ASSERT_EQ(std::string(suffixed.iName), std::string(plain.iName) + "V01");
        ASSERT_EQ(suffixed.iArgumentCount, plain.iArgumentCount);
        distinct.insert(plain.iName);
        // The ones that end the program or open screens are tried elsewhere.
        const std::string name = plain.iName;
        // ShowConfirmDialog answers when the user does.
        if (name == "StopApplication" || name == "StartCustomUI" || name == "ShowConfirmDialog") continue;
        std::string command = name + "|";
        // Numeric arguments, so that a command that checks them takes them.
        for (int32_t a = 0; a < plain.iArgumentCount; ++a) command += "1|";
        const std::string reply = Send(command);
        const std::string twin = Send(std::string(suffixed.iName) + command.substr(name.size()));
        // The position moves on between the two (the drive goes on).
        if (name == "GetCurrentPosition") EXPECT_EQ(twin.substr(0, 2), reply.substr(0, 2)) << command;
        // AddPoi made the set "1" (it stays when the point is refused); the
        // first DeleteAllPoi deletes it, the second finds none.
        else if (name == "DeleteAllPoi") EXPECT_EQ(twin, "-5|") << command;
        else EXPECT_EQ(twin, reply) << command;
        const int32_t code = std::stoi(reply);
        // -8: the postcode commands' country "1" is none the map covers;
        // -1 and -9: no custom screen runs, so no call and no result.
        EXPECT_TRUE(code == 0 || code == -3 || code == -5 || code == -8 || code == -1 || code == -9)
            << command << " -> " << reply;
        // One argument more or fewer is a known name with the wrong count
        // (unless another row has that count).
        const std::string more = name + "|" + command.substr(name.size() + 1) + "1|";
        bool otherRow = false;
        for (int32_t j = 0; j < CSDKRequestHandler::KTableEntries; ++j)
            otherRow = otherRow || (std::string(table[j].iName) == name && table[j].iArgumentCount == plain.iArgumentCount + 1);
        if (!otherRow) EXPECT_EQ(Send(more), "-4|") << more;
    }
    // 108 commands in 109 rows: one name stands with two argument counts.
    EXPECT_EQ(distinct.size(), 108u);
}

TEST_F(CommandTable, TheMapAndThePositionAsTheyAre) {
    // Before the first fix the position is unknown.
    EXPECT_EQ(Send("GetCurrentPosition|"), "-5|");
    // A map opened by its folder alone has no name from the list of
    // installed maps: the command is declined.
    if (Environment().CurrentMapName().ByteLength() == 0) EXPECT_EQ(Send("GetDataSetInfo|"), "-3|");
    // Opened as an installed map (in the data folder, where the list of
    // maps looks) it has its name.
    const std::string installed = iView->Ui().iBridge.iFolder.Os() + "/Monaco";
    std::filesystem::create_directories(installed);
    std::filesystem::copy(NAV_DEMO_MAP_DIR, installed, std::filesystem::copy_options::recursive |
                                                           std::filesystem::copy_options::overwrite_existing);
    Environment().ReleaseMapLister();
    ASSERT_EQ(Environment().LoadMapByName("Monaco", 1), 0);
    iView->Frames(2);
    const std::vector<std::string> dataSet = Fields(Send("GetDataSetInfo|"));
    ASSERT_EQ(dataSet.size(), 5u);
    EXPECT_EQ(dataSet[0], "0");
    EXPECT_EQ(dataSet[1], "Monaco");
    EXPECT_EQ(dataSet[2], iView->Ui().iBridge.iFolder.Os() + "/Monaco/");  // the folder as the system names it
    EXPECT_EQ(dataSet[3], "0");  // house number after the street, right-hand traffic
    EXPECT_EQ(dataSet[4], std::to_string(Environment().MapValue()));
    // The address-order setting shows in the flags.
    (*Environment().GetSettings())[872] = 1;
    EXPECT_EQ(Fields(Send("GetDataSetInfo|"))[3], "1");
    (*Environment().GetSettings())[872] = 0;

    // The drive: with a fix the reported position lies on the trace.
    const std::vector<TPoint> trace = NmeaPoints(Nmea());
    ASSERT_GT(trace.size(), 10u);
    CGpsTracker* tracker = Environment().GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    // Nothing looks at the map during the drive: a plain screen covers the
    // driving view, which then makes no map passes (nearly all of the
    // drive's time); the positions are the tracker's beneath it.
    iView->Ui().Controller().PushGadget(CTestScreen::KFirst, nullptr, 0, 0);
    for (int32_t i = 0; i < 400 && !tracker->HasValidFix(); ++i) iView->Frames(1);
    ASSERT_TRUE(tracker->HasValidFix());
    iView->Frames(20);
    const std::vector<std::string> position = Fields(Send("GetCurrentPosition|"));
    ASSERT_EQ(position.size(), 6u) << Send("GetCurrentPosition|");
    EXPECT_EQ(position[0], "0");
    EXPECT_EQ(position[1], "1");
    const TPoint reported(std::stoi(position[2]), std::stoi(position[3]));
    double nearest = 1e9;
    for (const TPoint& p : trace) nearest = std::min(nearest, MetresBetween(p, reported));
    EXPECT_LT(nearest, 20.0) << reported.x << "," << reported.y;
    EXPECT_NEAR(std::stoi(position[4]), 30, 10);  // km/h
    const int32_t heading = std::stoi(position[5]);
    EXPECT_GE(heading, 0);
    EXPECT_LT(heading, 360);
    // The drive ends and the fix is lost: the last known position, flag 0.
    for (int32_t i = 0; i < 3000 && tracker->HasValidFix(); ++i) iView->Frames(1);
    ASSERT_FALSE(tracker->HasValidFix());
    const std::vector<std::string> lost = Fields(Send("GetCurrentPosition|"));
    ASSERT_EQ(lost.size(), 6u);
    EXPECT_EQ(lost[1], "0");
    const TPoint last(std::stoi(lost[2]), std::stoi(lost[3]));
    EXPECT_LT(MetresBetween(last, trace.back()), 60.0);
}

TEST_F(CommandTable, OneHostCommandWaitsAtATimeAndAnAnswerMayComeLater) {
    NavigatorBridgeInterface& bridge = *iView->Ui().operator->();
    TReplies first, second, third;
    bridge.SendCommand("GetSdkVersionInfo|", &first, 5);
    bridge.SendCommand("GetNavigatorVersionInfo|", &second, 6);
    EXPECT_EQ(second.iAnswers, std::vector<std::string>{"(null)/Busy/0"});
    EXPECT_TRUE(first.iAnswers.empty());  // waits for the frame
    bridge.RunFrame();
    EXPECT_EQ(first.iAnswers, std::vector<std::string>{"0|7.0|208|//5"});
    // A confirmation's answer comes later, through the channel of the command.
    BridgeCommandIdler();
    auto* idler = static_cast<CSDKIdler*>(BridgeCommandIdler());
    idler->Dispatcher().OnQueryAnswered(1);
    EXPECT_EQ(first.iAnswers.back(), "1|//5");
    // The next command may go now; an empty one is answered too.
    bridge.SendCommand("", &third, 7);
    bridge.RunFrame();
    EXPECT_EQ(third.iAnswers, std::vector<std::string>{"-3|//7"});
    // 511 bytes of a longer command are kept.
    EXPECT_EQ(Send(std::string(600, 'x')), "-3|");
}

TEST_F(CommandTable, StopApplicationAnswersAndEndsTheRunInOrder) {
    NavigatorBridgeInterface& bridge = *iView->Ui().operator->();
    EXPECT_EQ(Send("StopApplication|"), "0|");
    // The next frame tells the host to stop; no command is taken after it.
    EXPECT_FALSE(bridge.RunFrame());
    TReplies after;
    bridge.SendCommand("GetSdkVersionInfo|", &after, 1);
    bridge.RunFrame();
    EXPECT_TRUE(after.iAnswers.empty());
}

// A receiver in London while the Monaco map is loaded, with the house number
// before the street: both flags of GetDataSetInfo, counted from the
// position the GPS gives and the setting.
TEST(CommandTableLeftHandTraffic, TheFlagsCountTheAddressOrderAndTheTrafficSide) {
    TCommandInterface commands;
    std::string nmea;
    for (int32_t second = 0; second < 60; ++second) {
        char time[16];
        std::snprintf(time, sizeof time, "1200%02d.00", int(second));
        nmea += Sentence(std::string("GPRMC,") + time + ",A,5130.000,N,00007.500,W,0.0,90.0,010126,,,A");
        nmea += Sentence(std::string("GPGGA,") + time + ",5130.000,N,00007.500,W,1,08,1.0,20.0,M,47.0,M,,");
    }
    drivetest::TRunOptions options;
    options.iMonaco = true;
    options.iNmea = nmea;
    options.iWords = {{872, 1}};
    drivetest::TDrivingView view(options);
    ASSERT_TRUE(view.Started());
    CGameEnvironment& environment = view.Environment();
    const std::string installed = view.Ui().iBridge.iFolder.Os() + "/Monaco";
    std::filesystem::create_directories(installed);
    std::filesystem::copy(NAV_DEMO_MAP_DIR, installed, std::filesystem::copy_options::recursive |
                                                           std::filesystem::copy_options::overwrite_existing);
    environment.ReleaseMapLister();
    ASSERT_EQ(environment.LoadMapByName("Monaco", 1), 0);
    CGpsTracker* tracker = environment.GetGpsTracker();
    ASSERT_NE(tracker, nullptr);
    for (int32_t i = 0; i < 400 && !tracker->HasValidFix(); ++i) view.Frames(1);
    ASSERT_TRUE(tracker->HasValidFix());
    view.Frames(10);
    NavigatorBridgeInterface& bridge = *view.Ui().operator->();
    const std::vector<std::string> position = Fields(SendThroughBridge(bridge, "GetCurrentPosition|"));
    ASSERT_EQ(position.size(), 6u);
    // 51 deg 30' N, 0 deg 7.5' W in the map's units (1/100000 degree).
    EXPECT_LT(MetresBetween(TPoint(std::stoi(position[2]), std::stoi(position[3])), TPoint(-12500, 5150000)), 20.0);
    const std::vector<std::string> dataSet = Fields(SendThroughBridge(bridge, "GetDataSetInfo|"));
    ASSERT_EQ(dataSet.size(), 5u);
    EXPECT_EQ(dataSet[3], "3");
    (*environment.GetSettings())[872] = 0;
    EXPECT_EQ(Fields(SendThroughBridge(bridge, "GetDataSetInfoV01|"))[3], "2");
}

// The same commands on a navigator that has no map.
TEST(CommandTableWithoutMap, MapCommandsAnswerNoMap) {
    TCommandInterface commands;
    uitest::TUiBridge ui;
    ASSERT_TRUE(ui.Start());
    ASSERT_FALSE(ui.Environment().HasMap());
    NavigatorBridgeInterface& bridge = *ui.operator->();
    EXPECT_EQ(SendThroughBridge(bridge, "GetCurrentPosition|"), "-7|");
    EXPECT_EQ(SendThroughBridge(bridge, "GetDataSetInfo|"), "-7|");
    EXPECT_EQ(SendThroughBridge(bridge, "GetCurrentCountryV01|"), "-7|");
    EXPECT_EQ(SendThroughBridge(bridge, "GetSdkVersionInfo|"), "0|7.0|208|");
    EXPECT_EQ(SendThroughBridge(bridge, "GetUniqueDeviceId|"), "0|DESKTOP|7|");  // no map needed
}

}  // namespace

}  // namespace command_table_test

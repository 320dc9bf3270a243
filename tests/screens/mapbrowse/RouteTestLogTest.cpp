// The route test log on Monaco: the pairs of "nodelist.txt" planned for
// every five-minute departure of a week, the exact header, the rows, and a
// second run in the same second appending to the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameEnvironment.h"
#include "foundation/files/DebugSettings.h"
#include "platform/FileSystem.h"
#include "screens/mapbrowse/RouteTestLog.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"

using browsetest::TMapBrowser;

namespace {

// A working folder of its own for the run (the log and "nodelist.txt" live
// in the working folder).
class TWorkingFolder {
public:
    TWorkingFolder() {
        iSaved = std::filesystem::current_path();
        iFolder = std::filesystem::temp_directory_path() / ("routelog-" + std::to_string(::getpid()));
        std::filesystem::create_directories(iFolder);
        std::filesystem::current_path(iFolder);
        CDebugSettings::Unload();
    }
    ~TWorkingFolder() {
        CDebugSettings::Unload();
        std::filesystem::current_path(iSaved);
        std::filesystem::remove_all(iFolder);
    }
    void Write(const std::string& aName, const std::string& aText) { std::ofstream(iFolder / aName) << aText; }
    std::vector<std::string> Logs() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(iFolder))
            if (entry.path().extension() == ".log") out.push_back(entry.path().string());
        return out;
    }

private:
    std::filesystem::path iSaved, iFolder;
};

std::vector<std::string> Lines(const std::string& aPath) {
    std::ifstream in(aPath);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& aLine) {
    std::vector<std::string> fields;
    std::stringstream in(aLine);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

// Along Avenue Princesse Grace, and a pair out at sea (not on roads).
const char KTwoPairs[] = "743133 4374420 743997 4375003\n743900 4370000 744200 4370100\n";

}  // namespace

TEST(RouteTestLog, ParsesPairsAndSkipsOtherLines) {
    const std::string text = "1 2 3 4\nnot a pair\n5 6 7\n-8 9 10 -11 trailing\n\n12 13 14 15";
    const std::vector<TRoutePair> pairs = ParseRoutePairs(text.data(), text.size());
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].iFrom, TPoint(1, 2));
    EXPECT_EQ(pairs[0].iTo, TPoint(3, 4));
    EXPECT_EQ(pairs[1].iFrom, TPoint(-8, 9));
    EXPECT_EQ(pairs[1].iTo, TPoint(10, -11));
    EXPECT_EQ(pairs[2].iTo, TPoint(14, 15));
    EXPECT_TRUE(ParseRoutePairs("99999999999 1 2 3\n", 18).empty());
    EXPECT_EQ(RouteTestLogName(2008, 2, 4, 9, 5, 7), "log20080204-090507.log");
    EXPECT_EQ(RouteTestSeconds(30), 1);
    EXPECT_EQ(RouteTestSeconds(0), 0);
    EXPECT_EQ(RouteTestSeconds(50), 1);
    EXPECT_EQ(RouteTestSeconds(149), 1);
    EXPECT_EQ(RouteTestSeconds(150), 2);
}

TEST(RouteTestLog, AWeekOfRoutesForEachPairOnRoads) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TWorkingFolder folder;
    folder.Write("nodelist.txt", KTwoPairs);
    TRouteTestOptions options;
    options.iLogName = "run.log";
    TRouteTestResult result;
    ASSERT_EQ(RunRouteTestLog(browser.Environment(), options, result), 0);
    const std::vector<std::string> lines = Lines("run.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0] + "\n", KRouteTestLogHeader);
    EXPECT_EQ(result.iRows, 2016);
    ASSERT_EQ(lines.size(), 1u + 2016u);
    const std::vector<std::string> first = Fields(lines[1]), last = Fields(lines.back());
    ASSERT_EQ(first.size(), 22u);
    EXPECT_EQ(first[0], "0");
    EXPECT_EQ(first[1], "04-02-2008 00:00:00");
    EXPECT_EQ(last[1], "10-02-2008 23:55:00");
    EXPECT_EQ(std::stoll(last[2]) - std::stoll(first[2]), 2015 * 300);
    // The road classes' shares add up to the route (lines of classes 8-15
    // count in none).
    int32_t share = 0;
    for (int32_t c = 14; c < 22; ++c) share += std::stoi(first[c]);
    EXPECT_LE(share, 100);
    EXPECT_GE(share, 90);
    EXPECT_GT(std::stoi(first[11]), 300);  // the route's length in metres
    EXPECT_GE(std::stoi(first[12]), 10);   // nodes
    // The airline distance against the great-circle distance of the input.
    const double lat1 = 43.74420 * M_PI / 180, lat2 = 43.75003 * M_PI / 180;
    const double dlon = (7.43997 - 7.43133) * M_PI / 180;
    const double a = std::pow(std::sin((lat2 - lat1) / 2), 2) + std::cos(lat1) * std::cos(lat2) * std::pow(std::sin(dlon / 2), 2);
    const double metres = 2 * 6371008.8 * std::asin(std::sqrt(a));
    EXPECT_NEAR(std::stoi(first[6]), metres, 0.01 * metres);
    EXPECT_EQ(first[4], "Avenue Princesse Grace");
}

TEST(RouteTestLog, KeyETwiceInOneSecondAppendsTwoHeadersToOneFile) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TWorkingFolder folder;
    folder.Write("nodelist.txt", "");
    browser.Open();
    // Without the debug setting the key does nothing.
    browser.Key('E', 1);
    EXPECT_TRUE(folder.Logs().empty());
    folder.Write("DebugSettings.ini", "[MapBrowse]\nRouteTestLog=true\n");
    CDebugSettings::Load();
    browser.Ui().iBridge->KeyInput('E', 1, 1, 0);
    browser.Ui().iBridge->KeyInput('E', 0, 1, 0);
    browser.Ui().iBridge->KeyInput('E', 1, 1, 0);
    browser.Ui().iBridge->KeyInput('E', 0, 1, 0);
    browser.Frames(2);
    const std::vector<std::string> logs = folder.Logs();
    ASSERT_EQ(logs.size(), 1u);
    const std::vector<std::string> lines = Lines(logs[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0] + "\n", KRouteTestLogHeader);
    EXPECT_EQ(lines[1], lines[0]);
    // The browser is still the screen.
    EXPECT_EQ(browser.CurrentGadget(), CMapBrowseGadget::KGadgetNumber);
}

TEST(RouteTestLog, WithoutInputNothingIsWritten) {
    TMapBrowser browser;
    ASSERT_TRUE(browser.Started());
    TWorkingFolder folder;
    TRouteTestOptions options;
    options.iCardInput = nullptr;
    TRouteTestResult result;
    EXPECT_EQ(RunRouteTestLog(browser.Environment(), options, result), -1);
    EXPECT_TRUE(folder.Logs().empty());
}

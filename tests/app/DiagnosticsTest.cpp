// The environment's diagnostics: the standby report, the script export, the
// frame-rate box, the trimmed trace files and the zone country.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/environment/InfoForScript.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "tests/app/AppTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace diagnostics_test {

using namespace apptest;

namespace {

std::string S(const Tdes& aText) { return test::Bytes(aText); }

std::string OsPathOfFile(int32_t aNumber) {
    Tbuf<512> path;
    path.Copy(CFileManager::GetFilePath(aNumber));
    return TOsPath(path).Get();
}

void PutFile(const std::string& aOsPath, const std::string& aBytes) {
    std::filesystem::create_directories(std::filesystem::path(aOsPath).parent_path());
    test::WriteBytes(aOsPath, aBytes);
    CFileExistsCache::Instance().Clear();
}

size_t CountOf(const std::string& aText, const std::string& aPart) {
    size_t n = 0;
    for (size_t at = aText.find(aPart); at != std::string::npos; at = aText.find(aPart, at + 1)) ++n;
    return n;
}

// Runs the test in a folder of its own (files the system names without a
// folder land there).
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& aFolder) : iSaved(std::filesystem::current_path()) {
        std::filesystem::current_path(aFolder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(iSaved); }

private:
    std::filesystem::path iSaved;
};

// The lines a script writer makes of the values.
class TLineWriter : public CInfoForScript {
public:
    void WriteString(const char* aName, const char* aText) override { Add(aName, "=S=", aText); }
    void WriteInt(const char* aName, int32_t aValue) override { Add(aName, "=I=", std::to_string(aValue)); }
    void WriteBool(const char* aName, int32_t aValue) override { Add(aName, "=B=", aValue ? "1" : "0"); }
    void WriteMarker(const char* aName) override { Add(aName, "=T=", ""); }
    void NewLine() override { iLines.push_back(""); }
    void Add(const std::string& aName, const char* aMarker, const std::string& aValue) {
        iLines.push_back(aName + aMarker + aValue);
    }
    std::vector<std::string> iLines;
};

TEST(SystemSnapshotTest, StandbyWritesOneDumpAndOneSectionEach) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    // "allowdump.dat" is looked for once, when the environment is made.
    ASSERT_TRUE(bridge.Init());
    const std::string marker = OsPathOfFile(91);
    const std::string report = OsPathOfFile(92);
    bridge->Release();
    bridge.iBridge = NewNavigatorBridge();
    PutFile(marker, "");
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    ASSERT_TRUE(environment->SystemSnapshot().IsEnabled());
    // Exactly four features on (four without a run-time condition): one
    // full row and a row of one cell.
    CPNDFeatures& features = environment->Features();
    std::vector<int32_t> plain;
    for (int32_t f = 0; f < KFeatureCount; ++f) {
        features.SetFeature(f, 1);
        if (features.IsEnabled(f) && plain.size() < 4) plain.push_back(f);
    }
    ASSERT_EQ(plain.size(), 4u);
    for (int32_t f = 0; f < KFeatureCount; ++f) features.SetFeature(f, 0);
    for (int32_t f : plain) features.SetFeature(f, 1);
    PutFile(OsPathOfFile(4), "device information");

    environment->PrepareForStandby(0);
    // Standby rewrites the device information, whose feature list computes
    // the online features again: the same four features for the second.
    for (int32_t f = 0; f < KFeatureCount; ++f) features.SetFeature(f, 0);
    for (int32_t f : plain) features.SetFeature(f, 1);
    environment->PrepareForStandby(0);  // the same second: the same dump name
    const std::string page = test::ReadBytes(report);
    EXPECT_EQ(CountOf(page, "<h2>System Snapshot ("), 2u);
    for (const char* heading : {"<h3>Screen Dump</h3>", "<h3>Device characteristics</h3>", "<h3>Software info</h3>",
                                "<h3>Debug info</h3>", "<h3>User selected options</h3>",
                                "<h3>Supported features</h3>"})
        EXPECT_EQ(CountOf(page, heading), 2u) << heading;
    EXPECT_EQ(CountOf(page, "App version: 9.510<br>App build: 1234792<br>"), 2u);
    EXPECT_EQ(CountOf(page, "GPS version: 1.21<br>"), 2u);
    EXPECT_EQ(CountOf(page, "<table border=\"1\"><tr><td>"), 2u);
    EXPECT_EQ(CountOf(page, "</td></tr><tr><td>"), 2u);
    EXPECT_EQ(CountOf(page, "</td></table>"), 2u);  // the short row stays open
    EXPECT_EQ(CountOf(page, "<td>"), 8u);
    EXPECT_EQ(CountOf(page, "Map data: '' ver 0.0000<br>"), 2u);
    EXPECT_EQ(CountOf(page, "&appversionmajor=9&appversionminor=510&build=1234792\">Report this issue to Jira</a><hr>"),
              2u);
    // Both sections show the one dump.
    Tbuf<512> dumps;
    CFileManager::GetDirectoryPath(63, &dumps);
    int32_t bitmaps = 0;
    std::string name;
    for (const auto& entry : std::filesystem::directory_iterator(TOsPath(dumps).Get())) {
        if (entry.path().extension() != ".bmp") continue;
        ++bitmaps;
        name = entry.path().filename().string();
    }
    EXPECT_EQ(bitmaps, 1);
    EXPECT_EQ(CountOf(page, name + "\"/>"), 2u);
}

TEST(SystemSnapshotTest, WithoutTheMarkerNothingIsWritten) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    EXPECT_FALSE(environment->SystemSnapshot().IsEnabled());
    environment->PrepareForStandby(0);
    EXPECT_FALSE(std::filesystem::exists(OsPathOfFile(92)));
}

TEST(ScriptExportTest, DeviceAndApplicationSection) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    TLineWriter writer;
    environment->DescribeForScript(&writer, 0);
    ASSERT_EQ(writer.iLines.size(), 9u);
    EXPECT_EQ(writer.iLines[0], "DEVICE_PROPERTIES=T=");
    EXPECT_EQ(writer.iLines[1].rfind("name=S=", 0), 0u);
    EXPECT_EQ(writer.iLines[2].rfind("version_hw=S=", 0), 0u);
    EXPECT_EQ(writer.iLines[3].rfind("serial_number=S=", 0), 0u);
    EXPECT_EQ(writer.iLines[4], "");
    EXPECT_EQ(writer.iLines[5], "APPLICATION_PROPERTIES=T=");
    EXPECT_EQ(writer.iLines[6], "version=I=9510");
    EXPECT_EQ(writer.iLines[7], "build=I=1234792");
    EXPECT_EQ(writer.iLines[8], "");

    // Without a route, a traffic manager or categories the sections that
    // describe them write nothing; 8 and beyond do not exist.
    for (int32_t section : {1, 2, 3, 5, 7, 8, -1}) {
        TLineWriter empty;
        environment->DescribeForScript(&empty, section);
        EXPECT_TRUE(empty.iLines.empty()) << section;
    }
    // The tracker without a fix: no satellites, the position where the
    // vehicle was last (nowhere yet) in the default format (degrees and
    // decimal minutes), no demonstration.
    TLineWriter tracker;
    environment->DescribeForScript(&tracker, 4);
    const std::vector<std::string> expected = {"nr_sats=I=-1", "POS=S=S  0\xBA" "00.000'", "POS=S=W  0\xBA" "00.000'",
                                               "is_demo_playing=B=0", "is_demo_looped=B=0"};
    EXPECT_EQ(tracker.iLines, expected);
    TLineWriter sound;
    environment->DescribeForScript(&sound, 6);
    ASSERT_GE(sound.iLines.size(), 7u);
    EXPECT_EQ(sound.iLines[2], "VOLUME=T=");
    EXPECT_EQ(sound.iLines[3], "sound_volume=I=" + std::to_string(environment->SettingsWord(800)));
}

TEST(FrameRateTest, SamplesCountsAndTheLog) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    PutFile(OsPathOfFile(101), "");
    ScopedWorkingFolder folder(bridge.iFolder.Os());
    auto& clock = bridge.iClock.Get();

    EXPECT_FALSE(environment->UpdateFrameRate());  // creates the box and starts sampling
    auto* box = environment->Dashboard();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(S(box->iText), "...");
    EXPECT_EQ(box->iBox, TRect(48 - 80 < 0 ? 0 : 48 - 80, 24, 48, 40));
    for (int32_t i = 0; i < 4; ++i) {
        clock.Advance(200);
        EXPECT_FALSE(environment->UpdateFrameRate());
    }
    clock.Advance(201);  // 5 frames in 1,001 ms
    EXPECT_TRUE(environment->UpdateFrameRate());
    EXPECT_EQ(S(box->iText), "fps:4.995");
    EXPECT_EQ(box->iState, 1);
    clock.Advance(1001);  // 1 frame in 1,001 ms
    EXPECT_TRUE(environment->UpdateFrameRate());
    EXPECT_EQ(S(box->iText), "fps:0.999");
    EXPECT_EQ(box->iState, 2);
    EXPECT_EQ(box->iGoodCount, 1);
    EXPECT_EQ(box->iBadCount, 1);
    EXPECT_FALSE(std::filesystem::exists("framerate.log"));  // the first sample only starts the log time

    // The log is rewritten at most once a minute, with the latest counts.
    clock.Advance(60000);
    EXPECT_TRUE(environment->UpdateFrameRate());
    EXPECT_EQ(test::ReadBytes("framerate.log"), "Framerate: 2 times below (bad), 1 times above (good) 1.2 fps.\n");
    clock.Advance(1001);
    EXPECT_TRUE(environment->UpdateFrameRate());
    EXPECT_EQ(test::ReadBytes("framerate.log"), "Framerate: 2 times below (bad), 1 times above (good) 1.2 fps.\n");
    environment->DrawFrameRate();
}

TEST(FrameRateTest, NoBoxWithoutTheMarker) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    EXPECT_FALSE(environment->UpdateFrameRate());
    PutFile(OsPathOfFile(101), "");  // looked for once per run
    EXPECT_FALSE(environment->UpdateFrameRate());
    EXPECT_EQ(environment->Dashboard(), nullptr);
}

TEST(TraceFilesTest, LongTraceFilesKeepTheirTail) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    std::string exact(250000, 'a');
    std::string longer(250001, 'b');
    for (size_t i = 0; i < longer.size(); ++i) longer[i] = char('a' + i % 26);
    const std::string restart = OsPathOfFile(112), watchdog = OsPathOfFile(113);
    PutFile(restart, longer);
    PutFile(watchdog, exact);
    testing::internal::CaptureStdout();
    environment->TrimTraceFiles();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Checking restart.dat...exists!, file size  250001 (Trigger size: 250000)...TRIMMING!\n"),
              std::string::npos);
    EXPECT_NE(printed.find("Checking watchdogtrace.dat...exists!, file size  250000 (Trigger size: 250000)...NOT "
                           "TRIMMING!.\n"),
              std::string::npos);
    const std::string trimmed = test::ReadBytes(restart);
    ASSERT_GE(trimmed.size(), 125000u);
    EXPECT_EQ(trimmed.substr(trimmed.size() - 125000), longer.substr(longer.size() - 125000));
    EXPECT_EQ(trimmed.rfind("<FILETRIMMED>", 0), 0u);
    EXPECT_EQ(test::ReadBytes(watchdog), exact);
}

TEST(ZoneCountryTest, ThreeLettersOrFrance) {
    struct TCase {
        const char* iContent;  // null: no file
        const char* iZone;
    };
    const TCase cases[] = {{"DEU", "DEU"}, {"DEUT", "FRA"}, {"DE", "FRA"}, {"", "FRA"}, {nullptr, "FRA"}};
    for (const TCase& c : cases) {
        TBridgeFixture bridge;
        WritePacks(bridge.iFolder.Os());
        ASSERT_TRUE(bridge.Init());
        ScopedWorkingFolder folder(bridge.iFolder.Os());
        if (c.iContent) test::WriteBytes("./randomized_zone_country.dat", c.iContent);
        CGameEnvironment* environment = bridge.Environment();
        EXPECT_EQ(S(environment->GetZoneCountry()), c.iZone) << (c.iContent ? c.iContent : "(none)");
        // Read once per run.
        test::WriteBytes("./randomized_zone_country.dat", "ITA");
        EXPECT_EQ(S(environment->GetZoneCountry()), c.iZone);
    }
}

} // namespace

namespace {

TEST(EnvironmentShutdownTest, TheFileExistenceCacheIsEmptied) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    const std::string later = bridge.iFolder.Os("later.dat");
    Tbuf<512> path(bridge.iFolder.Sys("later.dat").c_str());
    EXPECT_EQ(CFileExistsCache::Instance().FileExists(path), 0);
    test::WriteBytes(later, "x");
    EXPECT_EQ(CFileExistsCache::Instance().FileExists(path), 0);  // the kept answer
    bridge->Release();
    bridge.iBridge = nullptr;
    EXPECT_EQ(CFileExistsCache::Instance().FileExists(path), 1);
}

} // namespace

}  // namespace diagnostics_test

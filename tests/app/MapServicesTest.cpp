// The services beside the open map: the trip-log permission files and the
// location tracker's life, the cache builder's point-of-interest scan, the
// label-font layout and the grouped state resets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "app/environment/CacheBuilder.h"
#include "app/environment/TripLogging.h"
#include "device/files/FileManager.h"
#include "foundation/geometry/FixedMath.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "tests/app/AppTestSupport.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_services_test {

using namespace apptest;

namespace {

std::vector<std::string> gTrackerCalls;

class CRecordingTracker : public CLocationTracker {
public:
    ~CRecordingTracker() override { gTrackerCalls.push_back("deleted"); }
    void StartLogging() override { gTrackerCalls.push_back("StartLogging"); }
    void StopLogging() override { gTrackerCalls.push_back("StopLogging"); }
    void StartReporting() override {
        iReporting = 1;
        gTrackerCalls.push_back("StartReporting");
    }
    void StopReporting() override { gTrackerCalls.push_back("StopReporting"); }
    int32_t IsReporting() override { return iReporting; }
    void Suspend() override {}
    void OnMapLoaded() override {}
    int32_t iReporting = 0;
};

CLocationTracker* NewRecordingTracker(CGameEnvironment&) {
    gTrackerCalls.push_back("created");
    return new CRecordingTracker;
}

class TripLogging : public testing::Test {
protected:
    void SetUp() override {
        gTrackerCalls.clear();
        SetLocationTrackerFactory(&NewRecordingTracker);
        WritePacks(iBridge.iFolder.Os());
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        Tbuf<512> folder;
        CFileManager::GetDirectoryPath(45, &folder);
        iStatData = TOsPath(folder).Get();
        std::filesystem::remove_all(iStatData);
        CFileExistsCache::Instance().Clear();
        gTrackerCalls.clear();
    }
    void TearDown() override { SetLocationTrackerFactory(nullptr); }
    std::string File(const std::string& aName) { return iStatData + "/" + aName; }
    void Put(const std::string& aName) {
        std::filesystem::create_directories(iStatData);
        test::WriteBytes(File(aName), "x");
        CFileExistsCache::Instance().Clear();
    }
    bool Has(const std::string& aName) { return std::filesystem::exists(File(aName)); }

    TBridgeFixture iBridge;
    CGameEnvironment* iEnvironment = nullptr;
    std::string iStatData;
};

TEST_F(TripLogging, NoPermissionFileAllowsLogging) {
    iEnvironment->StartLocationTracking();
    EXPECT_EQ(test::ReadBytes(File("allowtrip.dat")), "1");
    EXPECT_TRUE(iEnvironment->HasLocationTracker());
    EXPECT_EQ(gTrackerCalls, (std::vector<std::string>{"created", "StartLogging"}));
    iEnvironment->StartLocationTracking();  // a tracker exists: nothing
    EXPECT_EQ(gTrackerCalls.size(), 2u);
    iEnvironment->StopLocationTracking();
    EXPECT_FALSE(iEnvironment->HasLocationTracker());
    EXPECT_EQ(gTrackerCalls, (std::vector<std::string>{"created", "StartLogging", "StopLogging", "StopReporting",
                                                       "deleted"}));
    iEnvironment->StopLocationTracking();  // none: nothing
    EXPECT_EQ(gTrackerCalls.size(), 5u);
}

TEST_F(TripLogging, RefusalKeepsTheTrackerAway) {
    Put("disallowtrip.dat");
    iEnvironment->StartLocationTracking();
    EXPECT_FALSE(iEnvironment->HasLocationTracker());
    EXPECT_FALSE(Has("allowtrip.dat"));
    // The report upload needs feature 29, on only while the trip recorder records.
    iEnvironment->Features().SetFeature(29, 1);
    iEnvironment->StartTripReporting();
    EXPECT_FALSE(iEnvironment->HasLocationTracker());
    EXPECT_TRUE(gTrackerCalls.empty());
    // Both files: the refusal goes.
    Put("allowtrip.dat");
    SyncTripPermissionFiles();
    EXPECT_FALSE(Has("disallowtrip.dat"));
    EXPECT_TRUE(IsTripLoggingAllowed());
}

TEST_F(TripLogging, TripServicesStartLoggingOnly) {
    // No data connection (feature 181 and word 41917): logging without the upload.
    iEnvironment->StartTripServices();
    EXPECT_TRUE(iEnvironment->HasLocationTracker());
    EXPECT_EQ(gTrackerCalls, (std::vector<std::string>{"created", "StartLogging"}));
    EXPECT_TRUE(Has("allowtrip.dat"));
}

TEST_F(TripLogging, DeletingTheLogs) {
    // The camera state files by their catalogue numbers, then the trip files.
    std::vector<std::string> logs;
    for (int32_t number : {21, 22, 23, 24, 25}) {
        Tbuf<64> name;
        CFileManager::FileName(number, name);
        logs.push_back(TOsPath(name).Get());
    }
    for (const char* name : {"allowtrip.dat", "TRIPLOG-x", "triplog-y", "TripLog"}) logs.push_back(name);
    for (const std::string& name : logs) Put(name);
    Put("trip.dat");
    // The privacy log lives in a folder of its own.
    Tbuf<512> privacyPath;
    privacyPath.Copy(CFileManager::GetFilePath(130));
    const std::string privacy = TOsPath(privacyPath).Get();
    std::filesystem::create_directories(std::filesystem::path(privacy).parent_path());
    test::WriteBytes(privacy, "x");
    iEnvironment->StartLocationTracking();
    ASSERT_TRUE(iEnvironment->HasLocationTracker());
    Put("disallowtrip.dat");
    iEnvironment->DeleteTripLogs(0);
    EXPECT_FALSE(iEnvironment->HasLocationTracker());
    for (const std::string& name : logs) EXPECT_FALSE(Has(name)) << name;
    EXPECT_FALSE(std::filesystem::exists(privacy));
    EXPECT_TRUE(Has("trip.dat"));
    EXPECT_TRUE(Has("disallowtrip.dat"));

    iEnvironment->DeleteTripLogs(1);
    EXPECT_TRUE(std::filesystem::is_directory(iStatData));
    EXPECT_TRUE(std::filesystem::is_empty(iStatData));
}

// ---- the point-of-interest scan ---------------------------------------------------------

TEST(PoiScanTest, WarningRectangleAndSkipTest) {
    const TRect centre(742000, 4374000, 742000, 4374000);
    const int32_t cosine = CosLatitude(4374000);
    for (const auto& [metres, dy] : std::vector<std::pair<int32_t, int32_t>>{{0, 900}, {5000, 1350}, {9, 900}}) {
        const TRect r = PoiWarningRect(centre, metres);
        EXPECT_EQ(4374000 - r.top, dy) << metres;
        EXPECT_EQ(r.bottom - 4374000, dy) << metres;
        EXPECT_EQ(742000 - r.left, dy * 4096 / cosine) << metres;
    }
    CPoiScanCallBack visitor;
    visitor.iScanRect = TRect(10, 10, 20, 20);
    EXPECT_EQ(visitor.SkipArea(20, 20, 30, 30), 0);  // touching corners overlap
    EXPECT_EQ(visitor.SkipArea(0, 0, 10, 10), 0);
    EXPECT_EQ(visitor.SkipArea(21, 10, 30, 20), 1);
    EXPECT_EQ(visitor.SkipArea(10, 0, 20, 9), 1);
    EXPECT_EQ(visitor.OnPoi(), 1);
}

class TScanCategories : public MPoiScanCategories {
public:
    struct TCategory {
        int32_t iEnabled;
        int32_t iWarning;
        int32_t iDistance;
    };
    explicit TScanCategories(std::vector<TCategory> aCategories) : iCategories(std::move(aCategories)) {}
    int32_t Count() override { return int32_t(iCategories.size()); }
    int32_t IsEnabled(int32_t aIndex) override { return iCategories[aIndex].iEnabled; }
    int32_t WarningFlag(int32_t aIndex) override { return iCategories[aIndex].iWarning; }
    int32_t WarningDistance(int32_t aIndex) override { return iCategories[aIndex].iDistance; }
    int32_t ReadStep(CPoiScanCallBack& aVisitor, int32_t aIndex) override {
        iReads.push_back({aIndex, aVisitor.iScanRect});
        return iReads.size() % 3 == 0 ? -2 : 1;  // a cut record ends the category
    }
    std::vector<TCategory> iCategories;
    std::vector<std::pair<int32_t, TRect>> iReads;
};

TEST(PoiScanTest, CategoriesAreReadOverTheirRectangles) {
    const TRect area(0, 0, 100000, 100000);
    const TRect centre(742000, 4374000, 742000, 4374000);
    TScanCategories categories({{1, 0, 0}, {0, 0, 0}, {0, 1, 5000}, {1, 1, 0}});
    ScanPoiCategories(categories, area, 1, centre, 1);
    TRect both = PoiWarningRect(centre, 0);
    both.Union(area);
    both = TRect(0, 0, both.right, both.bottom);
    ASSERT_EQ(categories.iReads.size(), 9u);  // three reads each for categories 0, 2 and 3; 1 is never read
    EXPECT_EQ(categories.iReads[0], (std::pair<int32_t, TRect>{0, area}));
    EXPECT_EQ(categories.iReads[3], (std::pair<int32_t, TRect>{2, PoiWarningRect(centre, 5000)}));
    EXPECT_EQ(categories.iReads[6].first, 3);
    EXPECT_EQ(categories.iReads[6].second, both);

    TScanCategories areaOnly({{1, 1, 0}});
    ScanPoiCategories(areaOnly, area, 1, centre, 0);
    ASSERT_FALSE(areaOnly.iReads.empty());
    EXPECT_EQ(areaOnly.iReads[0].second, area);
}

// ---- state resets and small queries -----------------------------------------------------

TEST(MapServicesTest, LabelFontLayoutsByScreen) {
    struct TCase {
        int32_t iWidth, iHeight, iLayout;
        int32_t iSizes[9];
    };
    const TCase cases[] = {
        {208, 320, 0, {0, 1, 1, 2, 2, 3, 3, 4, 4}}, {480, 272, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {800, 480, 2, {4, 5, 6, 6, 7, 7, 8, 8, 9}}, {480, 640, 2, {4, 5, 6, 6, 7, 7, 8, 8, 9}},
        {209, 100, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {479, 800, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const TCase& c : cases) {
        int32_t sizes[9] = {};
        EXPECT_EQ(LabelFontLayout(c.iWidth, c.iHeight, sizes), c.iLayout) << c.iWidth << "x" << c.iHeight;
        for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(sizes[i], c.iSizes[i]) << c.iWidth << "x" << c.iHeight << " " << i;
    }
}

// The language's names of unnamed map items reach the open map when it
// loads and again when the language changes, with the street-name language.
TEST(MapServicesTest, UnnamedMapItemsTakeTheLanguageTexts) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    auto load = [&](const std::string& aPrefix) {
        // Strings 0 to 539; only the names of unnamed items carry text.
        std::vector<uint8_t> image{2, 0, 540 >> 8, 540 & 0xFF};
        for (int32_t id = 0; id < 540; ++id) {
            const std::string text = id >= 528 ? aPrefix + std::to_string(id) : std::string();
            image.insert(image.end(), text.begin(), text.end());
            image.push_back(0);
        }
        ASSERT_EQ(environment->GetLanguageHandler()->Load(nullptr, image.data(), int32_t(image.size())), 540);
    };
    load("first ");
    mapwriter::TFixtureMap drawn;
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap("a   b", "ab residential\n", bridge.iFolder.Os("drawn"), drawn, error))
        << error;
    ASSERT_EQ(environment->LoadMap(Tptr((bridge.iFolder.Sys("drawn") + "\\").c_str()), -1), 0);
    CData* map = environment->GetMapData();
    ASSERT_NE(map, nullptr);
    Tbuf<64> text;
    for (int32_t i = 0; i < 12; ++i) {
        map->GetCoreText(i, text);
        EXPECT_EQ(test::Bytes(text), "first " + std::to_string(528 + i));
    }
    // The unnamed road reads as such.
    TNodeRec a;
    ASSERT_NE(map->ReadNode(drawn.iNodes.at('a'), &a), nullptr);
    TLineRec line;
    ASSERT_GE(map->FindLineIndexToNode(&line, a, drawn.iNodes.at('b')), 0);
    int32_t language = -1;
    EXPECT_GE(map->GetLineStreetName(line, text, 0, &language, -1), 0);
    EXPECT_EQ(test::Bytes(text), "first 538");
    EXPECT_EQ(map->PreferredLocale(0), LocaleIndexOfLanguageId(environment->LanguageId()));

    // Another language: its texts and its street-name language.
    load("second ");
    environment->SettingsService()->SetLanguage(3);
    map->GetCoreText(10, text);
    EXPECT_EQ(test::Bytes(text), "second 538");
    EXPECT_EQ(map->PreferredLocale(0), LocaleIndexOfLanguageId(2041 + 3));
}

TEST(MapServicesTest, ResetsAndRoadKindChecks) {
    TBridgeFixture bridge;
    WritePacks(bridge.iFolder.Os());
    ASSERT_TRUE(bridge.Init());
    CGameEnvironment* environment = bridge.Environment();
    CGameSettings* settings = environment->GetSettings();
    ASSERT_NE(settings, nullptr);

    for (int32_t i = 0; i < 6; ++i) environment->iLastPlanSummary[i] = 100 + i;
    environment->InvalidateState(0x10);
    EXPECT_EQ(environment->iLastPlanSummary[0], -1);
    EXPECT_EQ(environment->iLastPlanSummary[3], -1);
    EXPECT_EQ(environment->iLastPlanSummary[4], 0);
    EXPECT_EQ(environment->iLastPlanSummary[5], 0);

    auto* service = environment->SettingsService();
    struct TKind {
        bool (CGameEnvironment::*iCheck)();
        int32_t iA, iB, iCache;
    };
    const TKind kinds[] = {{&CGameEnvironment::CheckRouteRoadKind1, 769, 770, 771},
                           {&CGameEnvironment::CheckRouteRoadKind2, 775, 776, 773},
                           {&CGameEnvironment::CheckRouteRoadKind3, 777, 778, 779},
                           {&CGameEnvironment::CheckRouteRoadKind4, 781, 782, 783}};
    for (const TKind& k : kinds) {
        service->SetWord(k.iA, 0);
        service->SetWord(k.iB, 1);
        service->SetWord(786, 0);
        EXPECT_TRUE((environment->*k.iCheck)()) << k.iA;
        EXPECT_EQ(service->Word(k.iCache), 1);
        service->SetWord(k.iB, 0);
        service->SetWord(k.iA, 1);
        EXPECT_TRUE((environment->*k.iCheck)());
        EXPECT_EQ(service->Word(k.iCache), 0);
        service->SetWord(786, 3);  // walking
        service->SetWord(k.iCache, 1);
        EXPECT_FALSE((environment->*k.iCheck)()) << k.iA;
        EXPECT_EQ(service->Word(k.iCache), 0);
    }
    EXPECT_EQ(environment->FindMapEntryIndex(12345), 0);

    service->SetWord(933, 7);
    service->SetWord(929, 1);
    service->SetWord(932, 0);
    service->SetWord(931, 4);
    environment->ResetMapUserData();
    EXPECT_EQ(service->Word(933), 0);
    EXPECT_EQ(service->Word(929), 0);
    EXPECT_EQ(service->Word(932), 1);
    EXPECT_EQ(service->Word(931), -1);
}

} // namespace

}  // namespace map_services_test

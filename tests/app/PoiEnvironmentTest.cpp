// The points of interest and the map corrections as the environment holds
// them with the open map: the categories, the user's categories, switches
// and warnings, and a correction, after the map is closed and opened again
// (what the per-map file and the stores keep), and the cache builder's scan.
#include <gtest/gtest.h>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/PoiServices.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "poi/corrections/MapCorrections.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/app/AppTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"
#include "tools/mapwriter/PoiWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace poi_environment_test {

using namespace apptest;

namespace {

class PoiEnvironment : public testing::Test {
protected:
    void SetUp() override {
        WritePacks(iBridge.iFolder.Os());
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        std::string error;
        ASSERT_TRUE(mapwriter::CompileFixtureMap(R"(
            a   b   c
                d
        )", "abc primary name=High Street\nbd residential\n", iBridge.iFolder.Os("drawn"), iDrawn, error)) << error;
        std::vector<mapwriter::TPoiDesc> points(2);
        points[0].iCategory = 7311;
        points[0].iName = "Fuel at b";
        points[1].iCategory = 9150;
        points[1].iName = "Camera at d";
        std::tie(points[0].iX, points[0].iY) = iDrawn.iPoints.at('b');
        std::tie(points[1].iX, points[1].iY) = iDrawn.iPoints.at('d');
        const std::vector<uint8_t> bytes = mapwriter::WritePoiDatabase(mapwriter::StandardPoiCategories(), points);
        test::WriteBytes(iBridge.iFolder.Os("drawn/poi.dat"), std::string(bytes.begin(), bytes.end()));
    }
    void Open() {
        ASSERT_EQ(iEnvironment->LoadMap(Tptr((iBridge.iFolder.Sys("drawn") + "\\").c_str()), -1), 0);
        ASSERT_NE(iEnvironment->GetPoiCategories(), nullptr);
    }
    test::ScopedFreeMemory iFree{64 << 20};
    TBridgeFixture iBridge;
    CGameEnvironment* iEnvironment = nullptr;
    mapwriter::TFixtureMap iDrawn;
};

TEST_F(PoiEnvironment, WhatTheUserSetComesBackWithTheMap) {
    Open();
    CPoiCategories* categories = iEnvironment->GetPoiCategories();
    CPoiSets* sets = iEnvironment->GetPoiSets();
    ASSERT_NE(sets, nullptr);
    EXPECT_TRUE(categories->Contains(7311));
    ASSERT_EQ(sets->CreateUserCategory(Tbuf<32>("Friends"), *categories, 0), 0);
    int32_t id = 0;
    ASSERT_EQ(sets->FindUserCategoryForFile(Tbuf<32>("Friends"), id), 1);
    const TPoint b(iDrawn.iPoints.at('b').first, iDrawn.iPoints.at('b').second);
    ASSERT_EQ(sets->AddUserPoi(id, b, Tbuf<32>("Anna"), Tbuf<4>()), 0);
    categories->SetEnabled(categories->FindById(7311), 0);
    categories->SetEnabled(categories->FindById(id), 0);
    categories->SetWarning(categories->FindById(7311), 1, 400, 0, 20, 3, 1, 2, Tbuf<4>());
    // A correction: the line b-d closed.
    CMapCorrections* corrections = iEnvironment->MapCorrections();
    ASSERT_NE(corrections, nullptr);
    TNodeRec node;
    TLineRec line;
    CData* map = iEnvironment->GetMapData();
    ASSERT_NE(map->ReadNode(iDrawn.iNodes.at('b'), &node), nullptr);
    map->ReadLineToNode(&line, node, iDrawn.iNodes.at('d'), ELineReadPlain);
    uint32_t road = 0;
    map->MakeRoadIdFromLine(&road, line);
    ASSERT_EQ(corrections->AddLineCorrection(0x18, EShareNever, 0, nullptr, &road, 1), 0);
    EXPECT_NE(iEnvironment->GetMapCorrections(), nullptr);

    iEnvironment->CloseMap();
    EXPECT_EQ(iEnvironment->GetPoiCategories(), nullptr);
    Open();
    categories = iEnvironment->GetPoiCategories();
    const int32_t fuel = categories->FindById(7311), friends = categories->FindById(id);
    ASSERT_GE(friends, 0);
    EXPECT_TRUE(categories->IsUserCategory(friends));
    EXPECT_EQ(PoiUtf8(categories->GetName(friends)), "Friends");
    EXPECT_EQ(categories->IsEnabled(fuel), 0);
    EXPECT_EQ(categories->IsEnabled(friends), 0);
    EXPECT_EQ(categories->IsEnabled(categories->FindById(7315)), 1);
    EXPECT_EQ(categories->Entry(fuel).iWarnOn, 1);
    EXPECT_EQ(categories->Entry(fuel).iWarnDistance, 400);
    EXPECT_EQ(categories->Entry(fuel).iWarnValue, 20);
    map = iEnvironment->GetMapData();
    ASSERT_NE(map->ReadNode(iDrawn.iNodes.at('b'), &node), nullptr);
    map->ReadLineToNode(&line, node, iDrawn.iNodes.at('d'), ELineReadPlain);
    EXPECT_EQ(map->GetLineFlags(line) & 0x18, 0x18u);
}

TEST_F(PoiEnvironment, TheScanReadsTheWatchedCategories) {
    Open();
    MPoiWarningSource* warnings = iEnvironment->PoiWarnings();
    ASSERT_NE(warnings, nullptr);
    CPoiCategories* categories = iEnvironment->GetPoiCategories();
    const int32_t camera = categories->FindById(9150);
    warnings->SetWatched(camera, 1);
    TPoiWarning warning;
    ASSERT_TRUE(warnings->GetWarning(camera, warning));
    EXPECT_EQ(warning.iRoadBound, 1);
    EXPECT_EQ(warning.iSafetyCamera, 1);
    EXPECT_EQ(warning.iEffectiveDistance, 5000);
    EXPECT_EQ(warning.iWatched, 1);
    const TPoint d(iDrawn.iPoints.at('d').first, iDrawn.iPoints.at('d').second);
    TPoiWarningPoint near[2];
    ASSERT_EQ(warnings->PointsNear(camera, d, 50, near, 2), 1);
    EXPECT_EQ(PoiUtf8(near[0].iName), "Camera at d");
    // The cache builder's view: its visitor gets the camera's point while
    // the scan rectangle holds it, and none when it does not.
    CEnvironmentPoi poi(Tptr((iBridge.iFolder.Sys("drawn") + "\\").c_str()), Tbuf<8>(""), *iEnvironment);
    ASSERT_EQ(poi.Load(), 0);
    poi.Categories().SetWatched(camera, 1);
    EXPECT_EQ(poi.WarningFlag(camera), 1);
    EXPECT_EQ(poi.WarningDistance(camera), 5000);
    class TCounting : public CPoiScanCallBack {
    public:
        int32_t OnPoi() override { return ++iCount, 1; }
        int32_t iCount = 0;
    } visitor;
    visitor.iScanRect = PoiWarningRect(TRect(d.x, d.y, d.x, d.y), poi.WarningDistance(camera));
    while (poi.ReadStep(visitor, camera) > 0) {
    }
    EXPECT_EQ(visitor.iCount, 1);
    TCounting elsewhere;
    elsewhere.iScanRect = TRect(d.x + 100000, d.y, d.x + 100010, d.y + 10);
    while (poi.ReadStep(elsewhere, camera) > 0) {
    }
    EXPECT_EQ(elsewhere.iCount, 0);
    // The environment's own scan runs over them without harm.
    iEnvironment->ScanPoiSets(TRect(d.x - 10, d.y - 10, d.x + 10, d.y + 10), 1, TRect(d.x, d.y, d.x, d.y), 1);
}

}  // namespace

}  // namespace poi_environment_test

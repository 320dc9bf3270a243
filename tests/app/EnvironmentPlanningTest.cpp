// Route planning in the running system on Monaco: the environment's
// coordinator plans a route on the scheduler the frames run, the route with
// its instructions is the environment's; the route is saved with the map's
// settings and rebuilt when the map opens again; a damaged saved route is
// refused (the settings file kept aside) and the current route stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "foundation/stream/SerialStream.h"
#include "guidance/InstructionList.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/RouteStream.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_planning_test {

using namespace apptest;

namespace {

class EnvironmentPlanning : public testing::Test {
protected:
    void SetUp() override {
        WritePacks(iBridge.iFolder.Os());
        std::filesystem::create_directories(iBridge.iFolder.Os("maps/Monaco"));
        std::filesystem::copy(NAV_DEMO_MAP_DIR, iBridge.iFolder.Os("maps/Monaco"),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        ASSERT_NE(iEnvironment, nullptr);
        Load();
    }
    void Load() {
        ASSERT_EQ(iEnvironment->LoadMap(Tbuf<512>((iBridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1), 0);
    }
    std::string SettingsFile() { return iBridge.iFolder.Os("maps/Monaco/mapsettings.cfg"); }
    // The place on the road nearest a point (1/100,000 degree).
    TRoutePlace Place(const TPoint& aPoint) {
        TRoutePlace place;
        EXPECT_EQ(PlaceOnNearestRoad(*iEnvironment->GetMapData(), aPoint, 500, place), 0);
        return place;
    }
    // Frames until no run is in progress (at most aFrames).
    void RunUntilIdle(int32_t aFrames = 2000) {
        CRouteBuilder* builder = iEnvironment->GetRouteBuilder();
        for (int32_t k = 0; k < aFrames && builder && (builder->IsActive() || builder->StepNumber() != 0); ++k) {
            iBridge->RunFrame();
            iBridge.iClock->Advance(50);
        }
    }
    std::vector<uint32_t> NodeIds() {
        std::vector<uint32_t> ids;
        CRoute* route = iEnvironment->GetRoute();
        for (int32_t k = 0; route && k < route->NodeCount(); ++k) ids.push_back(route->Node(k).iNodeId);
        return ids;
    }
    // Plans from Fontvieille to the east of the casino (kind 0, the
    // departure given).
    void PlanAcrossMonaco() {
        CPlanningHandler* handler = iEnvironment->GetPlanningHandler();
        ASSERT_NE(handler, nullptr);
        ASSERT_EQ(handler->PlanRoute(Place(TPoint(741600, 4373000)), Place(TPoint(743400, 4374500)), 0, 0, 1), 1);
        EXPECT_TRUE(handler->IsPlanning());
        RunUntilIdle();
        ASSERT_FALSE(handler->IsPlanning());
        ASSERT_EQ(iEnvironment->GetRouteBuilder()->LastEvent(), EBuilderFinished);
        ASSERT_TRUE(iEnvironment->HasRouteWithInstructions());
    }
    std::vector<uint8_t> Read(const std::string& aPath) {
        std::ifstream in(aPath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TBridgeFixture iBridge;
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(EnvironmentPlanning, TheApplicationPlansARoute) {
    // The map brings the route objects; no route yet.
    ASSERT_NE(iEnvironment->GetPlanningHandler(), nullptr);
    ASSERT_NE(iEnvironment->GetRoute(), nullptr);
    ASSERT_NE(iEnvironment->GetInstructions(), nullptr);
    ASSERT_NE(iEnvironment->GetRouteFinder(), nullptr);
    ASSERT_NE(iEnvironment->GetRouteRePlanner(), nullptr);
    EXPECT_FALSE(iEnvironment->HasRoute());
    PlanAcrossMonaco();
    CRoute& route = *iEnvironment->GetRoute();
    EXPECT_GE(route.NodeCount(), 40);
    EXPECT_GT(route.GetTotalLength(), 2500);
    EXPECT_LT(route.GetTotalLength(), 4000);
    EXPECT_GT(iEnvironment->GetInstructions()->Count(), 1);
    EXPECT_TRUE(iEnvironment->HasRoute());
    // The route ends where it was asked to.
    const TRoutePlace destination = Place(TPoint(743400, 4374500));
    EXPECT_TRUE(IsSamePlace(route.Destination(), destination));
    // The map closed: the route objects go with it.
    iEnvironment->CloseMap();
    EXPECT_EQ(iEnvironment->GetPlanningHandler(), nullptr);
    EXPECT_EQ(iEnvironment->GetRoute(), nullptr);
    EXPECT_FALSE(iEnvironment->HasRoute());
}

TEST_F(EnvironmentPlanning, TheRouteIsSavedWithTheMapAndRebuiltWhenItOpensAgain) {
    PlanAcrossMonaco();
    const std::vector<uint32_t> before = NodeIds();
    const int32_t length = iEnvironment->GetRoute()->GetTotalLength();
    // The record as the settings file holds it.
    static uint8_t written[40000];
    CSerialStream out;
    out.OpenMemory(true, written, sizeof written);
    const int32_t start = out.Position();  // after the stream's header
    EXPECT_EQ(iEnvironment->SerializeSavedRoute(out), -1);
    const int32_t end = out.Close();
    const uint8_t* record = written + start;
    const int32_t recordSize = end - start;
    ASSERT_GT(recordSize, int32_t(before.size()));

    iEnvironment->CloseMap();
    const std::vector<uint8_t> file = Read(SettingsFile());
    const auto at = std::search(file.begin(), file.end(), record, record + recordSize);
    ASSERT_NE(at, file.end()) << "the settings file holds the saved route";
    Load();
    RunUntilIdle();
    EXPECT_EQ(iEnvironment->GetRouteBuilder()->LastEvent(), EBuilderFinished);
    EXPECT_TRUE(iEnvironment->HasRouteWithInstructions());
    EXPECT_EQ(NodeIds(), before);
    EXPECT_EQ(iEnvironment->GetRoute()->GetTotalLength(), length);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile() + ".bak"));

    // The record damaged in the file (its end mark): with the route there,
    // reading the settings again refuses the record and keeps the route;
    // the damaged file is kept aside.
    std::vector<uint8_t> damaged = Read(SettingsFile());
    const auto again = std::search(damaged.begin(), damaged.end(), record, record + recordSize);
    ASSERT_NE(again, damaged.end());
    *(again + (recordSize - 1)) ^= 0x5A;
    std::ofstream(SettingsFile(), std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()),
                                                          std::streamsize(damaged.size()));
    const int32_t generation = iEnvironment->GetRoute()->GetGeneration();
    iEnvironment->LoadMapSettings(0);
    RunUntilIdle();
    EXPECT_EQ(iEnvironment->GetRouteStream()->NodeCount(), 0);
    EXPECT_EQ(iEnvironment->GetRouteStream()->RefusedWith(), CSerialStream::KErrRange);
    EXPECT_EQ(iEnvironment->GetRoute()->GetGeneration(), generation);
    EXPECT_EQ(NodeIds(), before);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile() + ".bak"));

    // Damaged while the map is closed: the map opens without a route.
    iEnvironment->CloseMap();
    damaged = Read(SettingsFile());
    const auto third = std::search(damaged.begin(), damaged.end(), record, record + recordSize);
    ASSERT_NE(third, damaged.end());
    *(third + (recordSize - 1)) ^= 0x5A;
    std::ofstream(SettingsFile(), std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()),
                                                          std::streamsize(damaged.size()));
    Load();
    RunUntilIdle();
    EXPECT_FALSE(iEnvironment->HasRoute());
    EXPECT_EQ(iEnvironment->GetRoute()->NodeCount(), 0);
}

}  // namespace

}  // namespace environment_planning_test

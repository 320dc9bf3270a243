// Junction pictures and lane guidance in the running system on Monaco: the
// map's junction-view files (written by the tests' own writer into its
// folder) are read when the map loads and handed to the picture overlay,
// the route builder finds each instruction's picture after the
// instructions and the overlay's records carry it; lane guidance is made by
// the environment once and reset with every map that loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/LaneGuidanceHost.h"
#include "guidance/InstructionList.h"
#include "guidance/JunctionViewFile.h"
#include "guidance/lanes/LaneInfoController.h"
#include "render/overlays/LanePictureOverlay.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"
#include "tests/guidance/JunctionViewWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_junction_views_test {

using namespace apptest;

namespace {

class EnvironmentJunctionViews : public testing::Test {
protected:
    void SetUp() override {
        WritePacks(iBridge.iFolder.Os());
        std::filesystem::create_directories(MapFolder());
        std::filesystem::copy(NAV_DEMO_MAP_DIR, MapFolder(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        ASSERT_NE(iEnvironment, nullptr);
        // The picture overlay of the devices that have it.
        iEnvironment->Features().SetFeature(171, 1);
        iEnvironment->CreateLanePictures();
        ASSERT_NE(iEnvironment->LanePictures(), nullptr);
        Load();
    }
    std::string MapFolder() { return iBridge.iFolder.Os("maps/Monaco"); }
    void Load() { ASSERT_EQ(iEnvironment->LoadMap(Tbuf<512>((iBridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1), 0); }
    TRoutePlace Place(const TPoint& aPoint) {
        TRoutePlace place;
        EXPECT_EQ(PlaceOnNearestRoad(*iEnvironment->GetMapData(), aPoint, 500, place), 0);
        return place;
    }
    void Plan() {
        CPlanningHandler* handler = iEnvironment->GetPlanningHandler();
        ASSERT_NE(handler, nullptr);
        ASSERT_EQ(handler->PlanRoute(Place(TPoint(741600, 4373000)), Place(TPoint(743400, 4374500)), 0, 0, 1), 1);
        CRouteBuilder* builder = iEnvironment->GetRouteBuilder();
        for (int32_t k = 0; k < 2000 && builder && (builder->IsActive() || builder->StepNumber() != 0); ++k) {
            iBridge->RunFrame();
            iBridge.iClock->Advance(50);
        }
        ASSERT_TRUE(iEnvironment->HasRouteWithInstructions());
    }
    TBridgeFixture iBridge;
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(EnvironmentJunctionViews, TheRouteBuilderFindsThePicturesOfTheInstructions) {
    // Without junction-view files: no pictures, and the route has none.
    EXPECT_FALSE(iEnvironment->LanePictures()->HasContent());
    Plan();
    CInstructions& list = *iEnvironment->GetInstructions();
    ASSERT_GE(list.Count(), 4);
    EXPECT_EQ(iEnvironment->LanePictures()->Builder().Count(), 0) << "no stage without files";
    // A view at the junction of a manoeuvre of one node, shown from its near
    // distance and not joined to the one before (which would take the
    // picture over), the file in the map's folder (format 2: listed at the
    // node before the junction).
    CRoute& route = *iEnvironment->GetRoute();
    int32_t chosen = -1;
    for (int32_t k = 1; k + 1 < list.Count() && chosen < 0; ++k) {
        const TInstruction& i = list.GetInstruction(k);
        if (i.iNodeIndex == i.iEndNodeIndex && i.iNearDistance > 0 &&
            (k == 1 || !(list.GetInstruction(k - 1).iFlags & KInstructionJoined)))
            chosen = k;
    }
    ASSERT_GT(chosen, 0);
    const int32_t junction = list.GetInstruction(chosen).iNodeIndex;
    ASSERT_GT(junction, 0);
    ASSERT_LT(junction + 1, route.NodeCount());
    const uint32_t before = route.Node(junction - 1).iNodeId;
    const uint32_t at = route.Node(junction).iNodeId;
    const uint32_t after = route.Node(junction + 1).iNodeId;
    test::TJvFiles files;
    test::TJvNode node;
    node.iNode = before;
    node.iViews = {{1, 0, 50, {before, at, after}}};
    files.iNodes = {node};
    files.iPictures.resize(2);
    files.iPictures[1].iDay.iBackground = {1, 2, 3, 4};
    files.iPictures[1].iDay.iArrow = {5, 6};
    files.iPictures[1].iNight.iBackground = {7, 8};
    files.Write(MapFolder());
    // The map loaded again reads them; the route planned again (the old
    // route is gone with it) gets them.
    Load();
    ASSERT_TRUE(iEnvironment->LanePictures()->HasContent());
    auto* reader = static_cast<TJunctionViewReader*>(iEnvironment->LanePictures()->Builder().Reader());
    ASSERT_TRUE(reader && reader->File());
    EXPECT_EQ(reader->File()->Format(), 2);
    Plan();
    CInstructions& again = *iEnvironment->GetInstructions();
    ASSERT_EQ(iEnvironment->GetRoute()->Node(again.GetInstruction(chosen).iNodeIndex).iNodeId, at) << "the same route";
    CImageInstructionBuilder& records = iEnvironment->LanePictures()->Builder();
    ASSERT_EQ(records.Count(), again.Count() - 2) << "one record for each instruction between departure and arrival";
    EXPECT_TRUE(records.IsBuilt());
    int32_t pictures = 0;
    for (int32_t k = 0; k < records.Count(); ++k) {
        const TImageInstruction& r = records.Instruction(k);
        EXPECT_EQ(r.iInstruction, k + 1);
        if (!r.iHasPicture) continue;
        ++pictures;
        EXPECT_EQ(r.iInstruction, chosen);
        EXPECT_EQ(r.iLayerCount, 2);
        EXPECT_EQ(r.iTriggerDistance, again.GetInstruction(chosen).iNearDistance);
        // The overlay fetches the picture's bytes through the reader.
        int32_t length = 0;
        const uint8_t* bytes = reader->LayerImage(records.Layer(k, 0), length);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(length, 4);
        EXPECT_EQ(bytes[3], 4);
        EXPECT_EQ(records.Layer(k, 2).iReference[1], 2u) << "the night background";
    }
    EXPECT_EQ(pictures, 1);
}

TEST_F(EnvironmentJunctionViews, LaneGuidanceIsMadeOnceAndResetWithEachMap) {
    CLaneInfoController* lanes = iEnvironment->GetLaneInfoController();
    ASSERT_NE(lanes, nullptr);
    EXPECT_EQ(iEnvironment->GetLaneInfoController(), lanes);
    // The switches are settings words 853 and 854.
    lanes->Enable();
    EXPECT_EQ(iEnvironment->SettingsWord(KWordJunctionViews), 1);
    lanes->DisableLaneInfo();
    EXPECT_EQ(iEnvironment->SettingsWord(KWordLanePanel), 0);
    lanes->EnableLaneInfo();
    EXPECT_EQ(iEnvironment->SettingsWord(KWordLanePanel), 1);
    // The demo data folder of the test holds no junction pack: no views.
    EXPECT_FALSE(lanes->IsComplexJunctionViewAvailable());
    // Without a route nothing is shown, whatever the features say.
    iEnvironment->Features().SetFeature(KFeatureSimpleLaneInfo, 1);
    lanes->Update();
    EXPECT_FALSE(lanes->IsLanesShown());
    Load();
    EXPECT_EQ(iEnvironment->GetLaneInfoController(), lanes) << "kept across maps";
}

} // namespace

}  // namespace environment_junction_views_test

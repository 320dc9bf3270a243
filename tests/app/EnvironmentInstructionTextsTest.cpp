// The texts of the environment's instruction list on Monaco, after the
// application planned the route on the scheduler the frames run: the start
// is called by the title of the place the route was asked from, the arrival
// by the road its point was put on, and an unnamed road (between and at the
// ends) by the language's text for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/Location.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "guidance/InstructionList.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "tests/app/AppTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_instruction_texts_test {

using namespace apptest;

namespace {

constexpr const char* KUnnamedRoad = "Road without a name";

class EnvironmentInstructionTexts : public testing::Test {
protected:
    void SetUp() override {
        WriteLanguagePacks(iBridge.iFolder.Os(), {{"R_UNNAMEDROAD", KUnnamedRoad}, {"R_UNNAMEDFERRY", "Ferry"}});
        std::filesystem::create_directories(iBridge.iFolder.Os("maps/Monaco"));
        std::filesystem::copy(NAV_DEMO_MAP_DIR, iBridge.iFolder.Os("maps/Monaco"),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        ASSERT_NE(iEnvironment, nullptr);
        ASSERT_EQ(iEnvironment->LoadMap(Tbuf<512>((iBridge.iFolder.Sys("maps/Monaco") + "\\").c_str()), -1), 0);
    }
    TRoutePlace Place(const TPoint& aPoint) {
        TRoutePlace place;
        EXPECT_EQ(PlaceOnNearestRoad(*iEnvironment->GetMapData(), aPoint, 500, place), 0);
        return place;
    }
    // Plans through the environment's coordinator and runs frames until the
    // route and its instructions are the environment's.
    CInstructions& Plan(const TRoutePlace& aFrom, const TRoutePlace& aTo) {
        CPlanningHandler* handler = iEnvironment->GetPlanningHandler();
        EXPECT_EQ(handler->PlanRoute(aFrom, aTo, 0, 0, 1), 1);
        CRouteBuilder* builder = iEnvironment->GetRouteBuilder();
        for (int32_t k = 0; k < 2000 && (builder->IsActive() || builder->StepNumber() != 0); ++k) {
            iBridge->RunFrame();
            iBridge.iClock->Advance(50);
        }
        EXPECT_EQ(builder->LastEvent(), EBuilderFinished);
        EXPECT_TRUE(iEnvironment->HasRouteWithInstructions());
        return *iEnvironment->GetInstructions();
    }
    std::string RoadName(CInstructions& aList, int32_t aIndex) {
        std::string name;
        aList.GetRoadName(aIndex, name);
        return name;
    }
    TBridgeFixture iBridge;
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(EnvironmentInstructionTexts, StartAndArrivalByTheirTitlesTheRoadsBetweenByName) {
    // The stadium as a place chosen by its title (a position beside its
    // road), to a point on Avenue Princesse Grace.
    TLocation stadium;
    const Tbuf<64> title("Stade Louis II");
    stadium.SetPosition(TPoint(741570, 4372770), 0, &title);
    CInstructions& list = Plan(PlaceOfLocation(stadium), Place(TPoint(743400, 4374500)));
    ASSERT_GE(list.Count(), 3);
    EXPECT_EQ(RoadName(list, 0), "Stade Louis II");
    EXPECT_EQ(RoadName(list, list.Count() - 1), "Avenue Princesse Grace");
    const CRoute* route = iEnvironment->GetRoute();
    bool harbour = false;  // the route runs along the harbour
    for (int32_t i = 1; i + 1 < list.Count(); ++i) {
        const TRouteNodeInfo& node = route->Node(list.GetInstruction(i).iRoadNodeIndex);
        const std::string name = RoadName(list, i);
        if (node.iStreetName) EXPECT_NE(name.find(node.iStreetName), std::string::npos) << "instruction " << i;
        else if (!node.iRoadNumber) EXPECT_EQ(name, KUnnamedRoad) << "instruction " << i;
        harbour = harbour || name == "Avenue John F. Kennedy";
    }
    EXPECT_TRUE(harbour);
}

TEST_F(EnvironmentInstructionTexts, UnnamedRoadsByTheLanguagesText) {
    // From the casino's quarter across the town to a point on the stadium's
    // unnamed road: the map calls that road by the language's text, and so
    // does the list for the unnamed roads instructions turn onto.
    CInstructions& list = Plan(Place(TPoint(742500, 4374200)), Place(TPoint(741570, 4372770)));
    ASSERT_GE(list.Count(), 3);
    EXPECT_EQ(RoadName(list, list.Count() - 1), KUnnamedRoad);
    const CRoute* route = iEnvironment->GetRoute();
    int32_t unnamed = 0;
    for (int32_t i = 1; i + 1 < list.Count(); ++i) {
        const TRouteNodeInfo& node = route->Node(list.GetInstruction(i).iRoadNodeIndex);
        if (node.iStreetName || node.iRoadNumber) continue;
        EXPECT_EQ(RoadName(list, i), KUnnamedRoad) << "instruction " << i;
        ++unnamed;
    }
    EXPECT_GE(unnamed, 1);
}

}  // namespace

}  // namespace environment_instruction_texts_test

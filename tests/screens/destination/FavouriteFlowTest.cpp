// The favourites through the main menu on Monaco with the real selector,
// lists, adder and maintenance screen: a favourite added from the current
// position and named as typed, renamed through the maintenance screen (its
// frequent-destination slot carried along by the stepper's rename is
// tested in StepperTest.cpp), and navigated to through the selector's
// favourites; the instruction browser opened from the menu on the route.
#include <gtest/gtest.h>

#include "screens/destination/places/FavouriteStepper.h"

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "routing/PlanningHandler.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/FavouriteAdder.h"
#include "screens/destination/places/InstructionBrowser.h"
#include "screens/destination/places/MaintainFavourite.h"
#include "screens/destination/places/PlaceLists.h"
#include "screens/destination/selector/LocationSelector.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "tasks/TaskScreens.h"
#include "search/LocationLists.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace favourite_flow_test {

using namespace desttest;
using destination::Text;

namespace {

struct TMenuUi {
    TMenuUi() {
        AddMainMenuScreenClasses();
        AddTaskScreenClasses();
        if (!iUi.Started()) return;
        iUi.Ui()->SetStartPosition(742000, 4373500);
        iUi.Frames(5);
        iUi.Environment().GetSettings()->iFavourites.Clear();
        (*iUi.Environment().GetSettings())[933] = 0;
        iRecord.Reset();
        iRecord.iPage = 10;
        iUi.Open(CMainMenuGadget::KGadgetNumber, &iRecord, 329000);
        iMenu = iUi.Screen<CMainMenuGadget>(CMainMenuGadget::KGadgetNumber);
    }
    CFavourites& Favourites() { return iUi.Environment().GetSettings()->iFavourites; }
    CGenericQueryGadget* Query() { return iUi.Current() == 24 ? iUi.Screen<CGenericQueryGadget>(24) : nullptr; }
    TDestinationUi iUi;
    TParamsMenuGadget iRecord;
    CMainMenuGadget* iMenu = nullptr;
};

}  // namespace

TEST(FavouriteFlow, AddedFromHereRenamedAndNavigatedTo) {
    TMenuUi m;
    ASSERT_NE(m.iMenu, nullptr) << m.iUi.Error();
    // Add favourite: the selector without its favourite entry.
    m.iMenu->Dispatch(700002);
    m.iUi.Settle();
    ASSERT_EQ(m.iUi.Current(), 27);
    auto* selector = m.iUi.Screen<CLocationSelectorGadget>(27);
    EXPECT_EQ(selector->Record()->iTitleTextId, Text("StrMenuAddFavourite"));
    EXPECT_EQ(selector->Record()->iNoFavourite, 1);
    // The current position.
    selector->OnItemActivated(CLocationSelectorGadget::KCommandMyLocation);
    m.iUi.Settle();
    ASSERT_EQ(m.iUi.Current(), 35);  // the adder asks for the name
    m.iUi.Type("Harbour office");
    m.iUi.Key(13);
    // No home yet: asked, declined.
    ASSERT_NE(m.Query(), nullptr);
    m.Query()->AnswerNegative();
    m.iUi.Settle();
    ASSERT_EQ(m.Favourites().Count(), 1);
    const TLocation stored = *m.Favourites().Get(0);
    EXPECT_EQ(Utf8(stored.iTitle), "Harbour office");
    EXPECT_LT(MetresTo(stored.iPoint, 43.735, 7.42), 80.0);
    EXPECT_NE(m.iUi.Current(), 27);
    // Maintain favourites: the list, the favourite chosen, Rename.
    m.iUi.Open(CMainMenuGadget::KGadgetNumber, &m.iRecord, 329000);
    m.iMenu->Dispatch(19492);
    m.iUi.Settle();
    ASSERT_EQ(m.iUi.Current(), CBrowseFavs::KGadgetNumber);
    // This device pages its favourites in the stepper (feature 211), the
    // favourite in its panel (the panel layout): Rename there.
    m.iUi.Key(13);
    ASSERT_EQ(m.iUi.Current(), 285);
    m.iUi.Tap(m.iUi.HotspotCentre(CFavouriteStepper::KRenameButton));
    ASSERT_EQ(m.iUi.Current(), 35);
    m.iUi.Type("Port hercule");
    m.iUi.Key(13);
    // Still no home: asked again, declined.
    ASSERT_NE(m.Query(), nullptr);
    m.Query()->AnswerNegative();
    m.iUi.Settle();
    ASSERT_EQ(m.Favourites().Count(), 1);
    EXPECT_EQ(Utf8(m.Favourites().Get(0)->iTitle), "Port hercule");
    EXPECT_EQ(m.Favourites().Get(0)->iPoint, stored.iPoint);
    EXPECT_EQ(m.iUi.Current(), CBrowseFavs::KGadgetNumber);
    m.iUi.Key(27);
    EXPECT_NE(m.iUi.Current(), CMainMenuGadget::KGadgetNumber);
    // Without the stepper: the maintenance screen, and the list again after it.
    m.iUi.Environment().Features().SetFeature(211, 0);
    m.iUi.Open(CMainMenuGadget::KGadgetNumber, &m.iRecord, 329000);
    m.iMenu->Dispatch(19492);
    m.iUi.Settle();
    m.iUi.Key(13);
    ASSERT_EQ(m.iUi.Current(), CMaintainFavGadget::KGadgetNumber);
    m.iUi.Key('R');
    ASSERT_EQ(m.iUi.Current(), 35);
    m.iUi.Type("Port hercule east");
    m.iUi.Key(13);
    ASSERT_NE(m.Query(), nullptr);
    m.Query()->AnswerNegative();
    m.iUi.Settle();
    EXPECT_EQ(Utf8(m.Favourites().Get(0)->iTitle), "Port hercule east");
    EXPECT_EQ(m.iUi.Current(), CBrowseFavs::KGadgetNumber);
    m.iUi.Key(27);
    // Navigate to the favourite, from elsewhere in Monaco.
    m.iUi.Ui()->SetStartPosition(743300, 4374300);
    m.iUi.Frames(10);
    m.iUi.Open(CMainMenuGadget::KGadgetNumber, &m.iRecord, 329000);
    m.iMenu->Dispatch(700004);
    m.iUi.Settle();
    ASSERT_EQ(m.iUi.Current(), 27);
    m.iUi.Key('2');
    ASSERT_EQ(m.iUi.Current(), CBrowseFavs::KGadgetNumber);
    m.iUi.Key(13);
    for (int32_t i = 0; i < 400 && !m.iUi.Environment().HasRoute(); ++i) m.iUi.Frames(1);
    ASSERT_TRUE(m.iUi.Environment().HasRoute());
    const TRoutePlace* destination = m.iUi.Environment().GetPlanningHandler()->GetDestination();
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->iPoint, stored.iPoint);
    // The route's instructions from the menu.
    for (int32_t i = 0; i < 400 && !m.iUi.Environment().HasRouteWithInstructions(); ++i) m.iUi.Frames(1);
    m.iUi.Open(CMainMenuGadget::KGadgetNumber, &m.iRecord, 329000);
    m.iMenu->Dispatch(19518);
    m.iUi.Settle();
    ASSERT_EQ(m.iUi.Current(), CInstructionBrowser::KGadgetNumber);
    EXPECT_EQ(m.iMenu->iInstructions.iChosen, -1);
    m.iUi.Key(27);
    EXPECT_NE(m.iUi.Current(), CMainMenuGadget::KGadgetNumber);
}

}  // namespace favourite_flow_test

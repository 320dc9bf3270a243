// The main menu's navigate-to with the real selector: the record the menu
// hands it, and the route planned to the address chosen from the start
// position, the address then the most recent destination; left without a
// place, the menu stays.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "routing/PlanningHandler.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/selector/LocationSelector.h"
#include "screens/mainmenu/MainMenuGadget.h"
#include "tasks/PlanRouteTask.h"
#include "tasks/TaskScreens.h"
#include "search/LocationLists.h"
#include "tests/screens/destination/DestinationTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace navigate_to_test {

using namespace desttest;
using namespace destination;

namespace {

constexpr int32_t KNavigateTo = 700004;

// Shared setup that opens the main menu over a running UI with a start position set. If the UI
// fails to start, the constructor returns early and iMenu stays null, so each test asserts iMenu
// first and prints iUi.Error().
struct TMenuUi {
    TMenuUi() {
        // The task classes are registered along with the menu's, because the tests later look up
        // CTask_PlanRoute as a screen.
        AddMainMenuScreenClasses();
        AddTaskScreenClasses();
        if (!iUi.Started()) return;
        iUi.Ui()->SetStartPosition(742000, 4373500);
        iUi.Frames(5);
        iRecord.Reset();
        iRecord.iPage = 10;
        // The menu is given a pointer to iRecord, which is why the record is a member and not a
        // local of this constructor.
        iUi.Open(CMainMenuGadget::KGadgetNumber, &iRecord, 329000);
        iMenu = iUi.Screen<CMainMenuGadget>(CMainMenuGadget::KGadgetNumber);
    }
    TDestinationUi iUi;
    TParamsMenuGadget iRecord;
    CMainMenuGadget* iMenu = nullptr;
};

TEST(NavigateTo, TheMenuPlansTheRouteToTheAddressChosen) {
    TMenuUi m;
    ASSERT_NE(m.iMenu, nullptr) << m.iUi.Error();
    m.iMenu->Dispatch(KNavigateTo);
    m.iUi.Settle();
    ASSERT_EQ(m.iUi.Current(), KGadgetSelector);
    // The record as navigate-to fills it.
    const TParamsLocationSelector& r = m.iMenu->iNavigateTo;
    auto* selector = m.iUi.Screen<CLocationSelectorGadget>(KGadgetSelector);
    // Compares addresses, not contents: the selector works on the menu's own record, so what it
    // writes can be read through r, even after the menu has closed.
    EXPECT_EQ(selector->Record(), &r);
    EXPECT_EQ(r.iTitleTextId, Text("StrMenuNavigateTo"));
    EXPECT_EQ(r.iPromptKind, EPromptDestination);
    EXPECT_EQ(r.iNoMyLocation, 1);
    EXPECT_EQ(r.iNeedMapLocation, 1);
    EXPECT_EQ(r.iBackTextId, Text("StrBack"));
    EXPECT_EQ(r.iCancelled, 0);
    // The address, as the user types it.
    m.iUi.Key('3');
    m.iUi.Key('2');
    // Town, street and house number are each typed and confirmed with Enter (13). Part of a name
    // is enough: "Mona" and "Albert" end up as "Avenue Albert II 4-6, Monaco" in the title checked
    // below.
    m.iUi.Type("Mona");
    m.iUi.Key(13);
    m.iUi.Type("Albert");
    m.iUi.Key(13);
    m.iUi.Type("4-6");
    m.iUi.Key(13);
    // The menu has closed on the planning; the route comes.
    EXPECT_EQ(r.iCancelled, 0);
    EXPECT_NE(m.iUi.Current(), CMainMenuGadget::KGadgetNumber);
    EXPECT_NE(m.iUi.Current(), KGadgetSelector);
    // Planning runs over several frames, so this steps one at a time and stops as soon as a route
    // exists. After 400 frames without one, the next check fails.
    for (int32_t i = 0; i < 400 && !m.iUi.Environment().HasRoute(); ++i) m.iUi.Frames(1);
    EXPECT_TRUE(m.iUi.Environment().HasRoute());
    CPlanningHandler* handler = m.iUi.Environment().GetPlanningHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->GetDestination(), nullptr);
    EXPECT_LT(MetresTo(handler->GetDestination()->iPoint, 43.7295225, 7.4160637), 30.0);
    CRecentDestinations& recent = m.iUi.Environment().GetSettings()->iRecentDestinations;
    // Guards the Get(0) below; the newest destination is expected at index 0.
    ASSERT_GE(recent.Count(), 1);
    EXPECT_EQ(Utf8(recent.Get(0)->iTitle), "Avenue Albert II 4-6, Monaco");
    // The plan went through the route-planning task, once, with the menu's
    // plan-route record of kind 8 on the chosen place.
    auto* task = m.iUi.Screen<CTask_PlanRoute>(CTask_PlanRoute::KGadgetNumber);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->PlanRequests(), 1);
    EXPECT_EQ(task->LastPlanRequest(), "PlanToDestinationNow");
    EXPECT_EQ(m.iMenu->iPlanRoute.iKind, TParamsPlanRoute::KFromSelector);
    // The plan-route record points at the location inside the selector's record, so that record
    // has to outlive the request.
    EXPECT_EQ(m.iMenu->iPlanRoute.iLocation, &r.iLocation);
    EXPECT_EQ(task->IsRunning(), 0);
}

TEST(NavigateTo, LeftWithoutAPlaceTheMenuStays) {
    TMenuUi m;
    ASSERT_NE(m.iMenu, nullptr) << m.iUi.Error();
    m.iMenu->Dispatch(KNavigateTo);
    m.iUi.Settle();
    ASSERT_EQ(m.iUi.Current(), KGadgetSelector);
    // Escape (27) leaves the selector with no place chosen, which turns iCancelled from 0 to 1 and
    // brings the menu back.
    m.iUi.Key(27);
    EXPECT_EQ(m.iMenu->iNavigateTo.iCancelled, 1);
    EXPECT_EQ(m.iUi.Current(), CMainMenuGadget::KGadgetNumber);
    EXPECT_FALSE(m.iUi.Environment().HasRoute());
}

TEST(NavigateTo, HomeAndTheLastDestinationGoThroughTheRoutePlanningTask) {
    struct TCase {
        const char* iName;
        int32_t iCommand;
        bool iWithPlace;  // home set, or a recent destination kept
        // The kind expected in the menu's plan-route record after the command; -1 means the menu
        // left the record untouched.
        int32_t iKind;
    } cases[] = {
        {"home not set", 760006, false, -1},
        {"home", 760006, true, TParamsPlanRoute::KHome},
        {"no recent destination", 760007, false, -1},
        {"the last destination", 760007, true, TParamsPlanRoute::KLastDestination},
    };
    // Every case builds its own UI, so the request count of 1 expected below can't include a plan
    // from an earlier case.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TMenuUi m;
        ASSERT_NE(m.iMenu, nullptr) << m.iUi.Error();
        CGameSettings& settings = *m.iUi.Environment().GetSettings();
        TLocation place;
        place.SetPosition(TPoint(741617, 4372945), 0, nullptr);
        place.SetTitle(Tptr("Stade Louis II"));
        while (settings.iRecentDestinations.Count() > 0) settings.iRecentDestinations.Remove(0);
        // Home and recent destinations start out empty, then at most one is filled. For "home",
        // SetHome is paired with entry 933 set to 1; for "the last destination", 933 stays 0 and
        // the list holds only this place.
        settings[933] = 0;
        if (c.iWithPlace && c.iCommand == 760006) {
            settings.SetHome(place);
            settings[933] = 1;
        }
        if (c.iWithPlace && c.iCommand == 760007) settings.iRecentDestinations.Add(place);
        // A marker value set before the command: "home" must change it to KHome, while "home not
        // set" must leave it at -1.
        m.iMenu->iPlanRoute.iKind = -1;
        m.iMenu->Dispatch(c.iCommand);
        m.iUi.Settle();
        EXPECT_EQ(m.iMenu->iPlanRoute.iKind, c.iKind);
        EXPECT_NE(m.iUi.Current(), CMainMenuGadget::KGadgetNumber) << "the menu closes in either case";
        auto* task = m.iUi.Screen<CTask_PlanRoute>(CTask_PlanRoute::KGadgetNumber);
        if (!c.iWithPlace) {
            // Without a place, the task may never have been opened, or may exist with no plan
            // requested; both pass.
            EXPECT_TRUE(task == nullptr || task->PlanRequests() == 0);
            continue;
        }
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->PlanRequests(), 1);
        CPlanningHandler* handler = m.iUi.Environment().GetPlanningHandler();
        ASSERT_NE(handler, nullptr);
        ASSERT_NE(handler->GetDestination(), nullptr);
        // The stored place is handed on as it is, so the point must match exactly, unlike the
        // typed address with its 30 metre tolerance.
        EXPECT_EQ(handler->GetDestination()->iPoint, place.iPoint);
        // This test doesn't wait for a route, so planning is cancelled before the case's UI is
        // destroyed.
        handler->CancelPlanning();
    }
}

}  // namespace

}  // namespace navigate_to_test

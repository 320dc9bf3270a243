// The route-planning task on the started navigator with the real planning
// coordinator on Monaco: the road kinds the driver avoids, checked at the
// plan's ends on places of a drawn map with a toll road and a ferry line
// (the line records as the map compiler wrote them), the warning question,
// the tone, the effective words the next plan reads and the one plan
// request; the kinds that close at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/environment/RoutePlanning.h"
#include "device/language/StringNames.h"
#include "routing/PlanningHandler.h"
#include "tasks/DepartureAdvisor.h"
#include "screens/destination/places/InstructionBrowser.h"
#include "tasks/PlanRouteTask.h"
#include "tests/DataCore/FixtureMapSupport.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace plan_route_task_test {

using namespace tasktest;

namespace {

constexpr int32_t KSummary = 1, KPanelSummary = 2, KQuery = 24, KMapShare = 267;
// The route summary, or its panel form where the device shows panels.
bool IsSummary(int32_t aGadget) { return aGadget == KSummary || aGadget == KPanelSummary; }
constexpr int32_t KRoute = 777771;

// The task with the vehicle's place given by the test (the tracker's cache
// is the tracker's own).
TLocation gVehicle;
class CTestPlanRoute : public CTask_PlanRoute {
public:
    using CTask_PlanRoute::CTask_PlanRoute;
    void CheckDeparture(TLocation& aOut, int32_t aRouteFallback) override {
        if (gVehicle.iKind != ELocationEmpty) aOut = gVehicle;
        else CTask_PlanRoute::CheckDeparture(aOut, aRouteFallback);
    }
};
CGadget* NewTestPlanRoute(CGameEnvironment& aEnvironment) { return new CTestPlanRoute(&aEnvironment); }

// A toll road a-b and a ferry c-d, drawn where Monaco lies.
struct TRoadKindMap {
    TRoadKindMap()
        : iMap("a---b   c---d\n", "ab primary toll name=Toll Road\ncd ferry name=Ferry\n") {}
    TLocation OnLine(char aFrom, char aTo) {
        TLocation place;
        place.iKind = ELocationOnLine;
        place.iLine = iMap.Line(aFrom, aTo);
        const TNodeRec from = iMap.Node(aFrom);
        place.iPoint = TPoint(from.iX, from.iY);
        place.SetTitle(Tptr("drawn"));
        return place;
    }
    test::TFixtureMapData iMap;
};

// The compiled Monaco map, opened as the device opens a map folder.
bool LoadMonaco(THarness& aUi) {
    const std::string folder = aUi.iUi.iBridge.iFolder.Os() + "/Monaco";
    std::filesystem::create_directories(folder);
    std::filesystem::copy(NAV_DEMO_MAP_DIR, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const char* list : {"favourites.dat", "recentaddresses.dat", "recentdestinations.dat", "mapsettings.cfg"})
        std::filesystem::remove(folder + "/" + list);
    const std::string map = aUi.iUi.iBridge.iFolder.Sys("Monaco") + "\\";
    return aUi.Environment().LoadMap(Tbuf<512>(map.c_str()), -1) == 0 && aUi.Environment().GetPlanningHandler();
}

struct TPlanRouteUi {
    explicit TPlanRouteUi(std::set<int32_t> aStandIns = {KSummary, KPanelSummary, KQuery, KMapShare}) : iUi(Options(aStandIns)) {
        gVehicle.Reset();
        if (!iUi.Started()) return;
        iUi.Controller().RegisterGadgetClass(CTask_PlanRoute::KGadgetNumber, &NewTestPlanRoute, "CTask_PlanRoute");
        iMonaco = LoadMonaco(iUi);
        // The task is made on its first opening: a record that closes it at once.
        TParamsPlanRoute none;
        iUi.Open(CTask_PlanRoute::KGadgetNumber, &none, 0);
        // Toll roads and ferries avoided, sound and the congestion tone on.
        for (int32_t w : {770, 778, 371, 355}) iUi.Word(w) = 1;
        for (int32_t w : {769, 775, 776, 777, 781, 782, 786}) iUi.Word(w) = 0;
    }
    ~TPlanRouteUi() {
        if (CPlanningHandler* planner = iUi.Environment().GetPlanningHandler()) planner->CancelPlanning();
        gVehicle.Reset();
    }
    static THarnessOptions Options(const std::set<int32_t>& aStandIns) {
        THarnessOptions o;
        o.iStandIns = aStandIns;
        return o;
    }
    bool Ready() { return iUi.Started() && iMonaco; }
    CTask_PlanRoute& Task() { return iUi.Screen<CTask_PlanRoute>(CTask_PlanRoute::KGadgetNumber); }
    THarness iUi;
    bool iMonaco = false;
};

TEST(PlanRouteTask, TollDepartureWarnedOnceFerryDestinationSwitchedOffAndPlannedOnce) {
    TRoadKindMap drawn;
    ASSERT_TRUE(drawn.iMap.IsOpen()) << drawn.iMap.Error();
    const TLocation toll = drawn.OnLine('a', 'b'), ferry = drawn.OnLine('c', 'd');
    ASSERT_TRUE(toll.iLine.iFlags & 4) << "the compiled toll road carries the toll flag";
    ASSERT_GE(toll.iLine.iClass & 0xF, 0);
    ASSERT_GE(ferry.iLine.iClass & 0xF, 9) << "a ferry line is of road class 9 or more";

    struct TCase {
        const char* iName;
        bool iFerryDestination;
    } cases[] = {{"destination on a road", false}, {"destination on the ferry", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TPlanRouteUi ui;
        ASSERT_TRUE(ui.Ready());
        TLocation destination = c.iFerryDestination ? ferry : toll;
        if (!c.iFerryDestination) {  // a plain point: on no road kind
            destination.Reset();
            destination.SetPosition(TPoint(742500, 4373600), 0, nullptr);
            destination.SetTitle(Tptr("Plain"));
        }
        gVehicle = toll;
        TParamsPlanRoute record;
        record.PlannedFromSelector(5, 0, &destination, 0);
        ui.iUi.Open(CTask_PlanRoute::KGadgetNumber, &record, KRoute);
        // One warning: the toll departure's, with one Continue button.
        ASSERT_EQ(ui.iUi.Current(), KQuery);
        const auto* query = static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord);
        EXPECT_EQ(query->iMessageText, 1292);
        EXPECT_EQ(query->iMessageText, StringNumberOfName("StrWarnTollDeparture"));
        EXPECT_EQ(query->iAffirmativeText, StringNumberOfName("StrContinue"));
        EXPECT_EQ(query->iNegativeText, -1);
        EXPECT_EQ(query->iHeadingText, StringNumberOfName("StrWARNING"));
        EXPECT_EQ(query->iReserved[0], 0);
        EXPECT_EQ(ui.iUi.Word(771), 0) << "toll roads allowed for this plan";
        EXPECT_EQ(ui.iUi.Word(779), c.iFerryDestination ? 0 : 1);
        EXPECT_EQ(ui.Task().WarningTones(), 1);
        EXPECT_EQ(ui.Task().PlanRequests(), 0);
        ui.iUi.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = 1; });
        // The map-share reminder, then the summary with the plan handed over once.
        ASSERT_EQ(ui.iUi.Current(), KMapShare);
        EXPECT_EQ(*static_cast<int32_t*>(ui.iUi.LastOpened().iRecord), 1);
        ui.iUi.Answer();
        ASSERT_TRUE(IsSummary(ui.iUi.Current())) << ui.iUi.Current();
        EXPECT_EQ(static_cast<TParamsStatusGadget*>(ui.iUi.LastOpened().iRecord)->iKind, 1);
        EXPECT_EQ(ui.Task().PlanRequests(), 1);
        EXPECT_EQ(ui.Task().LastPlanRequest(), "PlanToDestinationNow");
        CPlanningHandler* planner = ui.iUi.Environment().GetPlanningHandler();
        ASSERT_NE(planner, nullptr);
        ASSERT_NE(planner->GetDestination(), nullptr);
        EXPECT_EQ(planner->GetDestination()->iPoint, destination.iPoint);
        EXPECT_EQ(ui.Task().WarningsShown(), 1);
        EXPECT_EQ(ui.iUi.Settings().iRecentDestinations.Count() >= 1, true);
        // The summary closes: the task closes, the opener gets its code.
        ui.iUi.Answer();
        EXPECT_EQ(ui.iUi.Events(), "result 777771");
        EXPECT_EQ(ui.Task().IsRunning(), 0);
    }
}

TEST(PlanRouteTask, RecalculateWarnsTwiceWithOneToneAndOtherKindsOnce) {
    TRoadKindMap drawn;
    ASSERT_TRUE(drawn.iMap.IsOpen()) << drawn.iMap.Error();
    TPlanRouteUi ui;
    ASSERT_TRUE(ui.Ready());
    // A route on Monaco first, by the real coordinator.
    ui.iUi.iUi->SetStartPosition(742000, 4373500);
    ui.iUi.Frames(5);
    CPlanningHandler* planner = ui.iUi.Environment().GetPlanningHandler();
    ASSERT_NE(planner, nullptr);
    TLocation from, to;
    ASSERT_TRUE(ui.iUi.Environment().ResolveLocation(from, TPoint(742000, 4373500), 1, 3, nullptr, 10000, 0));
    ASSERT_TRUE(ui.iUi.Environment().ResolveLocation(to, TPoint(742900, 4373900), 1, 3, nullptr, 10000, 0));
    planner->PlanRoute(PlaceOfLocation(from), PlaceOfLocation(to), 0, 1, 0);
    for (int32_t i = 0; i < 400 && !ui.iUi.Environment().HasRoute(); ++i) ui.iUi.Frames(1);
    ASSERT_TRUE(ui.iUi.Environment().HasRoute());

    struct TCase {
        const char* iName;
        int32_t iAvoidWord;
        char iFrom, iTo;
        int32_t iWarnings, iTones, iText;
    } cases[] = {
        {"toll road at the departure", 770, 'a', 'b', 2, 1, 1292},
        {"ferry at the departure", 778, 'c', 'd', 1, 0, 1320},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        for (int32_t w : {770, 778}) ui.iUi.Word(w) = w == c.iAvoidWord ? 1 : 0;
        gVehicle = drawn.OnLine(c.iFrom, c.iTo);
        const int32_t warnings = ui.Task().WarningsShown(), tones = ui.Task().WarningTones();
        const int32_t requests = ui.Task().PlanRequests();
        TParamsPlanRoute record;
        record.Plain(TParamsPlanRoute::KRecalculate, 0);
        ui.iUi.Open(CTask_PlanRoute::KGadgetNumber, &record, -916275);
        for (int32_t n = 0; n < c.iWarnings; ++n) {
            ASSERT_EQ(ui.iUi.Current(), KQuery) << "warning " << n;
            EXPECT_EQ(static_cast<TParamsQueryGadget*>(ui.iUi.LastOpened().iRecord)->iMessageText, c.iText);
            ui.iUi.Answer();
        }
        ASSERT_TRUE(IsSummary(ui.iUi.Current())) << ui.iUi.Current();
        EXPECT_EQ(ui.Task().WarningsShown() - warnings, c.iWarnings);
        EXPECT_EQ(ui.Task().WarningTones() - tones, c.iTones);
        EXPECT_EQ(ui.Task().PlanRequests() - requests, 1);
        EXPECT_EQ(ui.Task().LastPlanRequest(), "PlanFromItineraryLink");
        ui.iUi.Answer();
        EXPECT_EQ(ui.Task().IsRunning(), 0);
    }
    // Avoiding part of the route opens the instruction browser in its avoid
    // mode with the browser's own record (once two loose words, which the
    // screen manager now refuses), and Back there ends the task.
    ui.iUi.Controller().RegisterGadgetClass(
        CInstructionBrowser::KGadgetNumber, [](CGameEnvironment& e) -> CGadget* { return new CInstructionBrowser(&e); },
        "CInstructionBrowser");
    TParamsPlanRoute avoid;
    avoid.Plain(5, 0);
    ui.iUi.Open(CTask_PlanRoute::KGadgetNumber, &avoid, 4242);
    ASSERT_EQ(ui.iUi.Current(), CInstructionBrowser::KGadgetNumber);
    auto& browser = *static_cast<CInstructionBrowser*>(ui.iUi.Controller().GetGadget(CInstructionBrowser::KGadgetNumber));
    ASSERT_NE(browser.Record(), nullptr);
    EXPECT_EQ(browser.Record()->iAvoidMode, 1);
    EXPECT_EQ(browser.Record()->iChosen, -1);
    ui.iUi.Key(27);
    EXPECT_EQ(ui.Task().IsRunning(), 0);
}

TEST(PlanRouteTask, UnknownKindsCloseOnceAndRouteChangesNeedARoute) {
    TPlanRouteUi ui;
    ASSERT_TRUE(ui.Ready());
    for (int32_t kind : {0, 12}) {
        SCOPED_TRACE(kind);
        TParamsPlanRoute record;
        record.Plain(kind, 0);
        const int32_t ended = ui.Task().RunsEnded();
        ui.iUi.Open(CTask_PlanRoute::KGadgetNumber, &record, 4242);
        EXPECT_EQ(ui.iUi.Events(), "result 4242");
        EXPECT_EQ(ui.Task().RunsEnded() - ended, 1);
        EXPECT_TRUE(ui.iUi.Opened().empty());
    }
    // Without a route the changes of the current route say so and close.
    for (int32_t kind : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(kind);
        TParamsPlanRoute record;
        record.Plain(kind, 0);
        ui.iUi.Open(CTask_PlanRoute::KGadgetNumber, &record, 4242);
        EXPECT_EQ(ui.iUi.TakeFlash(), ui.iUi.Text("StrNoRoute"));
        EXPECT_EQ(ui.iUi.Events(), "result 4242");
        EXPECT_EQ(ui.Task().PlanRequests(), 0);
    }
}

}  // namespace

namespace {

TEST(PlanRouteTask, HomeAndTheLastDestinationPlanAtOnceWithTheirChecksInTheSummary) {
    TRoadKindMap drawn;
    ASSERT_TRUE(drawn.iMap.IsOpen()) << drawn.iMap.Error();
    TPlanRouteUi ui;
    ASSERT_TRUE(ui.Ready());
    // Home lies on the toll road; the last destination is a plain point.
    ui.iUi.Settings().SetHome(drawn.OnLine('a', 'b'));
    ui.iUi.Word(933) = 1;
    TLocation last;
    last.SetPosition(TPoint(742600, 4373800), 0, nullptr);
    last.SetTitle(Tptr("Last"));
    ui.iUi.Settings().iRecentDestinations.Add(last);
    struct TCase {
        int32_t iKind;
        TPoint iDestination;
        int32_t iTollEnds;
    } cases[] = {{TParamsPlanRoute::KLastDestination, TPoint(742600, 4373800), 0},
                 {TParamsPlanRoute::KHome, drawn.OnLine('a', 'b').iPoint, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iKind);
        const int32_t requests = ui.Task().PlanRequests(), warnings = ui.Task().WarningsShown();
        TParamsPlanRoute record;
        record.Plain(c.iKind, 0);
        ui.iUi.Open(CTask_PlanRoute::KGadgetNumber, &record, KRoute);
        // No question: the summary at once, with the toll end in its record.
        ASSERT_TRUE(IsSummary(ui.iUi.Current())) << ui.iUi.Current();
        const auto* summary = static_cast<TParamsStatusGadget*>(ui.iUi.LastOpened().iRecord);
        EXPECT_EQ(summary->iKind, 1);
        EXPECT_EQ(summary->iTollEndpoints, c.iTollEnds);
        EXPECT_EQ(ui.Task().WarningsShown(), warnings);
        EXPECT_EQ(ui.Task().PlanRequests() - requests, 1);
        EXPECT_EQ(ui.Task().LastPlanRequest(), "PlanToDestinationNow");
        CPlanningHandler* planner = ui.iUi.Environment().GetPlanningHandler();
        ASSERT_NE(planner->GetDestination(), nullptr);
        EXPECT_EQ(planner->GetDestination()->iPoint, c.iDestination);
        EXPECT_EQ(ui.iUi.Settings().iRecentDestinations.Get(0)->iPoint, c.iDestination);
        ui.iUi.Answer();
        EXPECT_EQ(ui.iUi.Events(), "result 777771");
        planner->CancelPlanning();
    }
}

}  // namespace

namespace {

TEST(PlanRouteTask, TheDepartureAdvisorAsksTheArrivalTimeBeforeThePlan) {
    TPlanRouteUi ui({KSummary, KPanelSummary, KQuery, KMapShare, CDepartureAdvisorGadget::KGadgetNumber});
    ASSERT_TRUE(ui.Ready());
    TLocation destination;
    destination.SetPosition(TPoint(742500, 4373600), 0, nullptr);
    destination.SetTitle(Tptr("Oceanographic museum"));
    struct TCase {
        int32_t iChosen, iTime, iWord869;
    } cases[] = {{1, 41400, 41400}, {0, 86401, 86401}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iChosen);
        TParamsPlanRoute record;
        record.PlannedFromSelector(0, 1, &destination, 0);
        ui.iUi.Open(CTask_PlanRoute::KGadgetNumber, &record, KRoute);
        ASSERT_EQ(ui.iUi.Current(), KMapShare);
        ui.iUi.Answer();
        ASSERT_EQ(ui.iUi.Current(), CDepartureAdvisorGadget::KGadgetNumber);
        auto* advisor = static_cast<TParamsDepartureAdvisor*>(ui.iUi.LastOpened().iRecord);
        EXPECT_EQ(advisor, &TParamsDepartureAdvisor::Shared());
        EXPECT_EQ(advisor->iArrivalTimeOnly, 1);
        EXPECT_EQ(advisor->iShowAdvice, 0);
        EXPECT_EQ(advisor->iDestination.iPoint, destination.iPoint);
        ui.iUi.Answer([&](void* r) {
            auto* a = static_cast<TParamsDepartureAdvisor*>(r);
            a->iArrivalTimeSet = c.iChosen;
            a->iArrivalTime = c.iTime;
        });
        EXPECT_EQ(ui.iUi.Word(869), c.iWord869);
        ASSERT_TRUE(IsSummary(ui.iUi.Current()));
        ui.iUi.Answer();
        EXPECT_EQ(ui.iUi.Events(), "result 777771");
    }
}

}  // namespace

}  // namespace plan_route_task_test

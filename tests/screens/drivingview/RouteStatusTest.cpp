// The route status screen on the started navigator: the planner's three
// steps open it on a real run of the environment's coordinator over the
// compiled Monaco map (or a drawn map with a toll road and a ferry), the
// route builder's events move it from progress to the summary with the map
// of the route, and its keys, questions and route choice go through the
// real gadget controller and the real question and choice screens.
// Pictures of the screen are written beside the tests
// (build/test/tests/screens/route-status-*.png) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "guidance/InstructionList.h"
#include "routing/PlanPlaces.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteBuilder.h"
#include "routing/route/Route.h"
#include "screens/drivingview/routestatus/RouteStatusPlanner.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/QueryDialog.h"
#include "platform/Clock.h"

using namespace drivetest;

namespace {

constexpr int32_t KPanels = 2;

// Fontvieille to the east of the casino.
const TPoint KFrom(741600, 4373000), KTo(743400, 4374500);

// A screen that stands in for one this build does not have: it only shows
// that it was opened.
class CStandIn : public CTitledGadget {
public:
    explicit CStandIn(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 10) {}
    void Start(void*) override { Layout(); }
    void Prepare() override {}
    static CGadget* New(CGameEnvironment& aEnvironment) { return new CStandIn(&aEnvironment); }
};

std::string Text(CStatusGadget& aScreen, int32_t aId) {
    const char* text = aScreen.GetText(aId);
    return text ? text : "";
}

class TRouteStatusRun {
public:
    explicit TRouteStatusRun(TRunOptions aOptions, std::vector<int32_t> aStandIns = {}) {
        uitest::gExtraScreens = [aStandIns](CGadgetController& aController) {
            for (int32_t number : aStandIns) aController.RegisterGadgetClass(number, &CStandIn::New, "CStandIn");
        };
        AddRouteStatusScreenClasses();
        iRun = std::make_unique<TDrivingView>(aOptions);
    }
    ~TRouteStatusRun() {
        iRun.reset();
        AddScreenClass(CStatusGadget::KGadgetNumber, nullptr);
        AddScreenClass(KPanels, nullptr);
    }
    bool Started() const { return iRun->Started(); }
    CGameEnvironment& Environment() { return iRun->Environment(); }
    CGadgetController& Controller() { return iRun->Ui().Controller(); }
    TDrivingView& Run() { return *iRun; }
    int32_t Current() { return Controller().CurrentGadgetId(); }
    // The device's panel layout asks for screen 2, which this screen serves
    // until the panel form is there.
    int32_t Number() { return Environment().Features().IsEnabled(212) ? KPanels : CStatusGadget::KGadgetNumber; }
    CStatusGadget* Screen() { return dynamic_cast<CStatusGadget*>(Controller().GetGadget(Number())); }
    bool Shown() { return Current() == Number(); }
    CGameSettings& Words() { return *Environment().GetSettings(); }
    std::string Flash() { return Tbuf<256>(Environment().FlashMessage().iText).PtrZ(); }
    TRoutePlace Place(const TPoint& aPoint) {
        TRoutePlace place;
        EXPECT_EQ(PlaceOnNearestRoad(*Environment().GetMapData(), aPoint, 500, place), 0);
        return place;
    }
    // The planner's three steps: the record reset, kind 1, screen 1, then
    // the request from aFrom to aTo (from the vehicle without aFrom).
    void Plan(const TPoint* aFrom, const TPoint& aTo, const std::function<void(TParamsStatusGadget&)>& aRecord = {}) {
        const TRoutePlace to = Place(aTo);
        TRoutePlace from;
        if (aFrom) from = Place(*aFrom);
        ASSERT_EQ(StartPlanWithStatusScreen(Environment(), Controller(), iRecord, aFrom ? &from : nullptr, to), 1);
        if (aRecord) aRecord(iRecord);
    }
    // Frames until aDone holds (at most aMax); the frames it took, -1.
    int32_t FramesUntil(const std::function<bool()>& aDone, int32_t aMax = 2000) {
        for (int32_t k = 0; k < aMax; ++k) {
            if (aDone()) return k;
            Frames(1);
        }
        return aDone() ? aMax : -1;
    }
    // Frames of 50 ms on the virtual clock.
    void Frames(int32_t aCount) {
        for (int32_t k = 0; k < aCount; ++k) {
            iRun->Ui().Advance(50);
            iRun->Frames(1);
        }
    }
    // The summary is shown with its map drawn.
    bool SummaryDrawn() {
        CStatusGadget* s = Screen();
        return s && Shown() && s->PlanningMode() == 0 && !s->MapDrawing() &&
               !s->MapDirty();
    }
    CGenericQueryGadget* Question() {
        return Current() == CGenericQueryGadget::KGadgetNumber
                   ? static_cast<CGenericQueryGadget*>(Controller().CurrentGadget())
                   : nullptr;
    }

    TParamsStatusGadget iRecord;

private:
    std::unique_ptr<TDrivingView> iRun;
};

TRunOptions Options(int32_t aWidth = 480, int32_t aHeight = 272) {
    TRunOptions options;
    options.iIconPacks = true;
    options.iWidth = aWidth;
    options.iHeight = aHeight;
    options.iMonaco = true;
    // The screen's own form: without the panel layout that model 29 has
    // (PanelStatusTest shows the panel form).
    options.iFeatures = {{212, 0}};
    return options;
}

// The virtual clock with every reading 25 ms later than the one
// before, while it is installed: the route builder's time slices end as on
// a device, so that a search on Monaco takes several of them.
class TTickingClock : public platform::IClock {
public:
    explicit TTickingClock(platform::TVirtualClock& aBase) : iBase(aBase) { platform::SetClock(this); }
    ~TTickingClock() override { platform::SetClock(&iBase); }
    int64_t NowMs() override { return iBase.iNow += 25; }
    void SleepMs(int32_t aMs) override { iBase.SleepMs(aMs); }

private:
    platform::TVirtualClock& iBase;
};

// Every route-builder event as the coordinator receives it.
class TEventLog : public CRouteBuilderDelegate {
public:
    int32_t OnBuilderEvent(int32_t aEvent, int32_t aA, int32_t aB, int32_t aC) override {
        iEvents.push_back({aEvent, aA, aB, aC});
        return 1;
    }
    struct TEvent {
        int32_t iEvent, iA, iB, iC;
    };
    std::vector<TEvent> iEvents;
};

// How many of a sprite's own pixels (those that differ from its corner,
// the transparent key) the canvas shows at aTopLeft.
int32_t SpriteShare(CCanvas& aCanvas, const CSprite& aSprite, const TPoint& aTopLeft) {
    const uint16_t key = aSprite.Pixel16(0, 0);
    int32_t own = 0, shown = 0;
    const uint16_t* pixels = reinterpret_cast<const uint16_t*>(aCanvas.Pixels());
    const int32_t stride = aCanvas.Stride() / 2;
    for (int32_t y = 0; y < aSprite.Height(); ++y)
        for (int32_t x = 0; x < aSprite.Width(); ++x) {
            const uint16_t p = aSprite.Pixel16(x, y);
            if (p == key) continue;
            ++own;
            const int32_t cx = aTopLeft.x + x, cy = aTopLeft.y + y;
            if (cx < 0 || cy < 0 || cx >= aCanvas.Width() || cy >= aCanvas.Height()) continue;
            shown += pixels[cy * stride + cx] == p;
        }
    return own ? shown * 100 / own : 0;
}

}  // namespace

// ---- a planning run on Monaco ------------------------------------------------------------------------

struct TSizeCase {
    int32_t iWidth, iHeight;
};

class RouteStatusOnMonaco : public testing::TestWithParam<TSizeCase> {};

TEST_P(RouteStatusOnMonaco, FollowsTheRunAndShowsTheWholeRouteInItsMap) {
    const TSizeCase size = GetParam();
    TRouteStatusRun run(Options(size.iWidth, size.iHeight));
    ASSERT_TRUE(run.Started());
    auto ticking = std::make_unique<TTickingClock>(run.Run().Ui().iBridge.iClock.Get());
    TEventLog log;
    run.Environment().GetPlanningHandler()->SetListener(&log);
    run.Plan(&KFrom, KTo);
    CStatusGadget* screen = run.Screen();
    ASSERT_NE(screen, nullptr);
    // Planning: the screen follows the coordinator, with one Cancel button.
    EXPECT_TRUE(run.Shown());
    EXPECT_EQ(screen->PlanningMode(), 1);
    EXPECT_EQ(screen->ButtonText(1), 8);
    EXPECT_EQ(screen->ButtonLayout(), 1);
    CPlanningHandler* planner = run.Environment().GetPlanningHandler();
    ASSERT_NE(planner, nullptr);
    EXPECT_TRUE(planner->IsPlanning());
    // Progress comes through the route builder's events.
    std::set<int32_t> phases;
    int32_t bestPercent = 0, searchingTexts = 0;
    bool progressPicture = false;
    const std::string name = "route-status-" + std::to_string(size.iWidth) + "x" + std::to_string(size.iHeight);
    for (int32_t frame = 0; frame < 2000 && screen->PlanningMode() != 0; ++frame) {
        run.Frames(1);
        phases.insert(screen->Progress().iPhase);
        bestPercent = std::max(bestPercent, screen->Progress().iPercent);
        Tbuf<128> text;
        int32_t kind = 0;
        screen->ProgressText(text, kind);
        if (kind == 1 && text.Length() > 0) {
            ++searchingTexts;
            // The frame after the event shows it.
            if (!progressPicture && screen->Progress().iCount > 500) {
                run.Frames(1);
                run.Run().WritePicture(name + "-planning");
                progressPicture = true;
            }
        }
    }
    ticking.reset();
    run.Environment().GetPlanningHandler()->SetListener(nullptr);
    // The builder reported the search in several slices, the roads counted
    // growing, and the screen showed them.
    std::vector<int32_t> counts;
    for (const auto& e : log.iEvents)
        if (e.iEvent == EBuilderSearchProgress) counts.push_back(e.iB);
    EXPECT_GE(counts.size(), 2u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_TRUE(phases.count(EBuilderSearchProgress)) << "no search progress reached the screen";
    EXPECT_GT(searchingTexts, 0);
    EXPECT_GT(bestPercent, 0);  // writing the instructions
    EXPECT_TRUE(progressPicture);
    // The summary: the route's figures and three buttons.
    ASSERT_GE(run.FramesUntil([&] { return run.SummaryDrawn(); }), 0);
    EXPECT_EQ(screen->PlanningMode(), 0);
    EXPECT_FALSE(screen->Failed());
    EXPECT_EQ(screen->ButtonText(1), 9);
    EXPECT_EQ(screen->ButtonText(2), 24);
    EXPECT_EQ(screen->ButtonText(3), 254);
    EXPECT_EQ(screen->ButtonLayout(), 3);
    EXPECT_EQ(std::string(screen->HeadingLiteral()), run.Environment().GetRoute()->Destination().iTitle);
    int32_t time = 0, distance = 0, delay = 0;
    screen->RouteFigures(time, distance, delay);
    const CRoute& route = *run.Environment().GetRoute();
    EXPECT_EQ(distance, route.GetTotalLength());
    EXPECT_EQ(time, route.CurrentTime() / 100);
    EXPECT_GT(distance, 2500);
    // The map: fitted to the route's rectangle; every node of the route in
    // the box, and the route spans most of it one way or the other.
    EXPECT_EQ(screen->MapWorldRect(), route.RouteRect());
    const THotspot& box = screen->GetHotspot(CStatusGadget::KMap);
    const int32_t w = box.iRight - box.iLeft, h = box.iBottom - box.iTop;
    TRect spanned(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int32_t k = 0; k < route.NodeCount(); ++k) {
        TPoint at;
        screen->Viewport().WorldToScreen(TPoint(route.Node(k).iX, route.Node(k).iY), at);
        EXPECT_TRUE(at.x >= 0 && at.x < w && at.y >= 0 && at.y < h) << "node " << k << " at " << at.x << "," << at.y;
        spanned = TRect(std::min(spanned.left, at.x), std::min(spanned.top, at.y), std::max(spanned.right, at.x),
                        std::max(spanned.bottom, at.y));
    }
    EXPECT_TRUE(spanned.right - spanned.left > w * 6 / 10 || spanned.bottom - spanned.top > h * 6 / 10)
        << "the route takes " << spanned.right - spanned.left << " x " << spanned.bottom - spanned.top << " of "
        << w << " x " << h;
    // The start and destination flags stand on the route's ends.
    CCanvas* map = screen->MapCanvas();
    ASSERT_NE(map, nullptr);
    for (const auto& end : {std::make_pair(route.Departure().iPoint, 49), std::make_pair(route.Destination().iPoint, 53)}) {
        const CSprite* flag = screen->GetImage(496, end.second);
        ASSERT_NE(flag, nullptr);
        TPoint at;
        screen->Viewport().WorldToScreen(end.first, at);
        // The start flag stands on its point, the destination flag is
        // centred on it.
        const TPoint topLeft = end.second == 49 ? TPoint(at.x, at.y - flag->Height())
                                                : TPoint(at.x - flag->Width() / 2, at.y - flag->Height() / 2);
        EXPECT_GE(flag->Width(), 24) << "the icon pack's flag, not a placeholder";
        EXPECT_GE(SpriteShare(*map, *flag, topLeft), 70) << "flag " << end.second;
    }
    // The picture on the screen is the map canvas, copied into the box.
    run.Frames(1);
    const uint16_t* screenPixels = run.Run().Pixels();
    const int32_t stride = run.Environment().Screen()->Stride() / 2;
    const uint16_t* mapPixels = reinterpret_cast<const uint16_t*>(map->Pixels());
    int32_t same = 0, count = 0;
    for (int32_t y = 0; y < h; y += 3)
        for (int32_t x = 0; x < w; x += 3) {
            ++count;
            same += screenPixels[(box.iTop + y) * stride + box.iLeft + x] == mapPixels[y * (map->Stride() / 2) + x];
        }
    EXPECT_GT(same * 100 / std::max(count, 1), 90);
    run.Run().WritePicture(name);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RouteStatusOnMonaco, testing::Values(TSizeCase{320, 240}, TSizeCase{800, 480}),
                         [](const testing::TestParamInfo<TSizeCase>& aInfo) {
                             return std::to_string(aInfo.param.iWidth) + "x" + std::to_string(aInfo.param.iHeight);
                         });

// ---- cancel, events, closing ----------------------------------------------------------------------------

TEST(RouteStatus, CancelDuringPlanningFlashesPlanningStoppedAndCloses) {
    TRouteStatusRun run(Options());
    ASSERT_TRUE(run.Started());
    run.Plan(&KFrom, KTo);
    CStatusGadget* screen = run.Screen();
    ASSERT_NE(screen, nullptr);
    CPlanningHandler* planner = run.Environment().GetPlanningHandler();
    // Event 17 that the user did not ask for only resets the progress.
    run.Frames(1);
    screen->OnPlanProgress(40, 10, 1000);
    screen->OnPlanStage(EBuilderCancelled);
    EXPECT_TRUE(run.Shown());
    EXPECT_EQ(screen->Progress().iPercent, 0);
    EXPECT_EQ(screen->Progress().iStarted, 0);
    EXPECT_EQ(screen->PlanningMode(), 1);
    // Events 1 and 2 change the progress record alone.
    screen->OnPlanStage(EBuilderSearchProgress);
    screen->OnPlanStage(EBuilderTimesProgress);
    EXPECT_EQ(screen->PlanningMode(), 1);
    EXPECT_TRUE(run.Shown());
    ASSERT_TRUE(planner->IsPlanning());
    // Cancel (the first button's key): the builder stops with event 17.
    run.Environment().ClearFlashMessage();
    screen->HandleCommand(KKeyBack);
    EXPECT_EQ(run.Flash(), Text(*screen, 108));
    EXPECT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);
    EXPECT_FALSE(planner->IsPlanning());
    EXPECT_EQ(run.Environment().GetRouteBuilder()->LastEvent(), EBuilderCancelled);
    EXPECT_TRUE(screen->Failed());
    // The driving view follows the coordinator again.
    EXPECT_EQ(planner->ScreenDelegate(), &run.Run().View().ProgressDelegate());
    // The driving view draws on undisturbed.
    run.Frames(3);
    EXPECT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);
}

TEST(RouteStatus, TheCancelButtonTouchedStopsThePlanToo) {
    TRouteStatusRun run(Options(320, 240));
    ASSERT_TRUE(run.Started());
    run.Plan(&KFrom, KTo);
    run.Frames(1);
    CStatusGadget* screen = run.Screen();
    ASSERT_TRUE(run.Environment().GetPlanningHandler()->IsPlanning());
    const TPoint button = screen->GetHotspot(CTitledGadget::KButton1).Centre();
    run.Controller().PointerDown(button, 1);
    run.Controller().PointerUp(button, 1);
    run.Frames(2);
    EXPECT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);
    EXPECT_EQ(run.Flash(), Text(*screen, 108));
}

TEST(RouteStatus, AResetRecordShowsTheSummaryOfTheRouteOrNoRoute) {
    TRouteStatusRun run(Options());
    ASSERT_TRUE(run.Started());
    // No route: the message is the status summary, one Finished button,
    // "No route" in the map box.
    TParamsStatusGadget record;
    run.Controller().PushGadget(run.Number(), &record, KResultRelayout, 0);
    CStatusGadget* screen = run.Screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->PlanningMode(), 0);
    EXPECT_EQ(std::string(screen->HeadingLiteral()), "");
    EXPECT_EQ(screen->MessageTextId(), 226);
    EXPECT_EQ(screen->ButtonText(1), 9);
    EXPECT_EQ(screen->ButtonLayout(), 1);
    run.Frames(2);
    screen->HandleCommand(KKeySelect);
    EXPECT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);
    // With a route planned, the same record shows its summary.
    run.Plan(&KFrom, KTo);
    ASSERT_GE(run.FramesUntil([&] { return run.SummaryDrawn(); }), 0);
    screen->HandleCommand(KKeyBack);
    ASSERT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);
    record.Reset();
    run.Controller().PushGadget(run.Number(), &record, KResultRelayout, 0);
    EXPECT_EQ(screen->PlanningMode(), 0);
    EXPECT_EQ(screen->ButtonLayout(), 3);
    EXPECT_EQ(std::string(screen->HeadingLiteral()), run.Environment().GetRoute()->Destination().iTitle);
}

TEST(RouteStatus, TheDrivingViewOpensItOnARunningPlanAndOnTheRoute) {
    TRouteStatusRun run(Options());
    ASSERT_TRUE(run.Started());
    CPlanningHandler* planner = run.Environment().GetPlanningHandler();
    CMovingMapGadget& view = run.Run().View();
    // A plan the driving view follows: its route-status action opens the
    // screen on the run, which it then follows to the end.
    const TRoutePlace from = run.Place(KFrom), to = run.Place(KTo);
    ASSERT_EQ(planner->PlanRoute(from, to, 0, 0, 1), 1);
    ASSERT_TRUE(planner->IsPlanning());
    EXPECT_EQ(view.ExecuteAction(700006), 1);
    CStatusGadget* screen = run.Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(run.Shown());
    EXPECT_EQ(screen->Params(), view.StatusParams());
    EXPECT_TRUE(planner->IsPlanning()) << "the running plan is not cancelled";
    ASSERT_GE(run.FramesUntil([&] { return run.SummaryDrawn(); }), 0);
    EXPECT_FALSE(screen->Failed());
    screen->HandleCommand(KKeyBack);
    ASSERT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);
    EXPECT_EQ(planner->ScreenDelegate(), &view.ProgressDelegate());
    // With the route planned, the same action shows its summary.
    EXPECT_EQ(view.ExecuteAction(700006), 1);
    ASSERT_TRUE(run.Shown());
    EXPECT_EQ(screen->PlanningMode(), 0);
    EXPECT_EQ(screen->ButtonLayout(), 3);
}

// ---- layout --------------------------------------------------------------------------------------------

struct TLayoutCase {
    int32_t iWidth, iHeight, iColumn;  // the right-hand column's width, 0 none
};

class RouteStatusLayout : public testing::TestWithParam<TLayoutCase> {};

TEST_P(RouteStatusLayout, TheBoxesFollowTheScreen) {
    const TLayoutCase c = GetParam();
    TRouteStatusRun run(Options(c.iWidth, c.iHeight));
    ASSERT_TRUE(run.Started());
    TParamsStatusGadget record;
    run.Controller().PushGadget(run.Number(), &record, KResultRelayout, 0);
    CStatusGadget* screen = run.Screen();
    ASSERT_NE(screen, nullptr);
    const THotspot map = screen->GetHotspot(CStatusGadget::KMap);
    const THotspot status = screen->GetHotspot(CStatusGadget::KStatusArea);
    const THotspot band = screen->GetHotspot(CStatusGadget::KInfoBand);
    EXPECT_EQ((map.iBottom - map.iTop) % 8, 0);
    EXPECT_LE(map.iBottom, status.iTop);
    EXPECT_GT(map.iBottom, status.iTop - 8);
    EXPECT_TRUE(screen->IsHotspotPresent(CStatusGadget::KProgressBar));
    EXPECT_TRUE(screen->IsHotspotPresent(CStatusGadget::KStatusText));
    // The map canvas is the box rounded up to multiples of 8.
    ASSERT_NE(screen->MapCanvas(), nullptr);
    EXPECT_EQ(screen->MapCanvas()->Width(), (map.iRight - map.iLeft + 7) / 8 * 8);
    EXPECT_EQ(screen->MapCanvas()->Height(), (map.iBottom - map.iTop + 7) / 8 * 8);
    if (c.iColumn == 0) {
        EXPECT_FALSE(screen->IsHotspotPresent(CStatusGadget::KGpsBox));
        EXPECT_FALSE(screen->IsHotspotPresent(CStatusGadget::KVersionBox));
        EXPECT_EQ(band.Rect(), status.Rect());
        return;
    }
    const THotspot gps = screen->GetHotspot(CStatusGadget::KGpsBox);
    const THotspot version = screen->GetHotspot(CStatusGadget::KVersionBox);
    // The column: the GPS box beside the map, the version box below it,
    // each one pixel in and moved one to the left.
    EXPECT_EQ(gps.iRight, c.iWidth - 2);
    EXPECT_EQ(gps.iRight - gps.iLeft, c.iColumn - 2);
    EXPECT_EQ(map.iRight, c.iWidth - c.iColumn - 4);
    EXPECT_EQ(gps.iBottom, map.iBottom - 1);
    EXPECT_EQ(version.iTop, map.iBottom + 1);
    EXPECT_EQ(band.Rect(), TRect(status.iLeft, version.iTop, status.iRight, version.iBottom));
    // Named for test scripts: the map and the GPS box.
    CGameEnvironment& environment = run.Environment();
    environment.AttachTestScript(new uitest::CIdleScript);
    screen->Layout();
    uitest::TScriptText text;
    screen->DescribeStateForScript(text);
    EXPECT_NE(text.iText.find("MAP=S=visible"), std::string::npos) << text.iText;
    environment.AttachTestScript(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RouteStatusLayout,
                         testing::Values(TLayoutCase{176, 220, 0}, TLayoutCase{320, 240, 56}, TLayoutCase{480, 272, 64},
                                         TLayoutCase{800, 480, 80}),
                         [](const testing::TestParamInfo<TLayoutCase>& aInfo) {
                             return std::to_string(aInfo.param.iWidth) + "x" + std::to_string(aInfo.param.iHeight);
                         });

// ---- keys in lock mode 1 ------------------------------------------------------------------------------

TEST(RouteStatus, LockModeFocusMovesOverTheButtonsAndBoxes) {
    TRouteStatusRun run(Options(), {41, 42});
    ASSERT_TRUE(run.Started());
    run.Plan(&KFrom, KTo);
    ASSERT_GE(run.FramesUntil([&] { return run.SummaryDrawn(); }), 0);
    CStatusGadget* screen = run.Screen();
    run.Environment().SetLockMode(1);
    screen->Layout();
    ASSERT_EQ(screen->ButtonLayout(), 3);
    EXPECT_EQ(screen->Focus(), 0);
    EXPECT_EQ(screen->PressedHotspot(), CTitledGadget::KButton1);
    // Layout 3: left from 0 goes round to 2 (the GPS box), right from 2
    // (the last) back to 0, right from 0 to 1 (the version box).
    struct TKeyCase {
        int32_t iKey, iFocus, iHotspot;
    };
    const TKeyCase cases[] = {{KKeyLeft, 2, CStatusGadget::KGpsBox},
                              {KKeyRight, 0, CTitledGadget::KButton1},
                              {KKeyRight, 1, CStatusGadget::KVersionBox},
                              {KKeyLeft, 0, CTitledGadget::KButton1},
                              {KKeyLeft, 2, CStatusGadget::KGpsBox}};
    for (const TKeyCase& c : cases) {
        screen->HandleCommand(c.iKey);
        EXPECT_EQ(screen->Focus(), c.iFocus) << "key " << c.iKey;
        EXPECT_EQ(screen->PressedHotspot(), c.iHotspot) << "key " << c.iKey;
        EXPECT_TRUE(run.Shown());
    }
    // Select on the GPS box opens the GPS status screen.
    screen->HandleCommand(KKeySelect);
    EXPECT_EQ(run.Current(), 41);
    run.Controller().CurrentGadget()->Close();
    // Back from it, the summary closes.
    EXPECT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);

    // Layout 1 (no route after clearing it): the focus starts at 2 and
    // right goes up without a bound: 3 the version box, 4 the GPS box.
    TParamsStatusGadget record;
    run.Environment().ResetForMapChange(0);
    run.Controller().PushGadget(run.Number(), &record, KResultRelayout, 0);
    ASSERT_EQ(screen->ButtonLayout(), 1);
    EXPECT_EQ(screen->Focus(), 2);
    screen->HandleCommand(KKeyRight);
    EXPECT_EQ(screen->Focus(), 3);
    EXPECT_EQ(screen->PressedHotspot(), CStatusGadget::KVersionBox);
    screen->HandleCommand(KKeyRight);
    EXPECT_EQ(screen->Focus(), 4);
    EXPECT_EQ(screen->PressedHotspot(), CStatusGadget::KGpsBox);
    screen->HandleCommand(KKeySelect);
    EXPECT_EQ(run.Current(), 41);
}

// ---- automatic close ------------------------------------------------------------------------------------

TEST(RouteStatus, TheSummaryClosesTenSecondsAfterItsMapWasLastDrawn) {
    TRunOptions options = Options();
    options.iWords = {{792, 1}};
    TRouteStatusRun run(options);
    ASSERT_TRUE(run.Started());
    run.Plan(&KFrom, KTo);
    CStatusGadget* screen = run.Screen();
    ASSERT_GE(run.FramesUntil([&] { return run.SummaryDrawn(); }), 0);
    // Armed when the run ended and pushed on by the frames in which the map
    // was drawing: it closes at that time, within a frame.
    const int64_t drawn = run.Run().Ui().Now();
    const int64_t due = screen->AutoCloseAt();
    EXPECT_GE(due, drawn + 9800);
    EXPECT_LE(due, drawn + 10000);
    ASSERT_GE(run.FramesUntil([&] {
        if (run.Shown()) EXPECT_LT(run.Run().Ui().Now(), due);
        return !run.Shown();
    }, 400), 0);
    EXPECT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);
    EXPECT_GE(run.Run().Ui().Now(), due);
    EXPECT_LE(run.Run().Ui().Now(), due + 50);

    // A map still drawing pushes the time on, frame by frame: slow slices
    // (the clock moves with every reading) keep the pass going for a while.
    TParamsStatusGadget record;
    run.Controller().PushGadget(run.Number(), &record, KResultRelayout, 0);
    run.Frames(1);
    {
        TTickingClock ticking(run.Run().Ui().iBridge.iClock.Get());
        screen->MarkMapDirty(1, 0);
        int32_t drawingFrames = 0;
        for (int32_t k = 0; k < 200 && (screen->MapDirty() || screen->MapDrawing() || k == 0); ++k) {
            run.Frames(1);
            if (!screen->MapDrawing()) continue;
            ++drawingFrames;
            EXPECT_GE(screen->AutoCloseAt(), run.Run().Ui().Now() + 9000);
            EXPECT_TRUE(run.Shown());
        }
        EXPECT_GT(drawingFrames, 1);
    }
    const int64_t last = run.Run().Ui().Now();
    ASSERT_GE(run.FramesUntil([&] { return !run.Shown(); }, 400), 0);
    EXPECT_LE(run.Run().Ui().Now() - last, 10100);

    // Without the setting the summary stays.
    run.Words()[792] = 0;
    record.Reset();
    run.Controller().PushGadget(run.Number(), &record, KResultRelayout, 0);
    run.Frames(300);
    EXPECT_TRUE(run.Shown());
}

// ---- questions on a drawn map with a toll road and a ferry ---------------------------------------------

TEST(RouteStatus, TollAndFerryOnTheRouteAskOnlyTheTollAndYesClearsTheFerry) {
    // z-a and c-d plain roads, a-b a toll road, b-c a ferry: the only way
    // from z to d.
    TRunOptions options = Options();
    options.iMonaco = false;
    // The user asked to be asked about toll roads and ferries (avoid
    // state 2).
    options.iWords = {{769, 1}, {771, 2}, {777, 1}, {779, 2}};
    TRouteStatusRun run(options, {});
    ASSERT_TRUE(run.Started());
    CGameEnvironment& environment = run.Environment();
    mapwriter::TFixtureMap drawn;
    std::string error;
    const std::string folder = run.Run().Ui().iBridge.iFolder.Os("maps/drawn");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(mapwriter::CompileFixtureMap("z---a---b-------c---d\n",
                                             "za primary name=West Road\nab primary toll name=Toll Road\n"
                                             "bc ferry name=Ferry\ncd primary name=East Road\n",
                                             folder, drawn, error))
        << error;
    ASSERT_EQ(environment.LoadMap(Tbuf<512>((run.Run().Ui().iBridge.iFolder.Sys("maps/drawn") + "\\").c_str()), -1), 0);
    environment.Features().SetFeature(212, 0);  // a map load reads the device's features again
    auto point = [&](char aLetter) { return TPoint(drawn.iPoints.at(aLetter).first, drawn.iPoints.at(aLetter).second); };
    const TPoint from((point('z').x + point('a').x) / 2, point('z').y), to((point('c').x + point('d').x) / 2, point('d').y);
    run.Plan(&from, to);
    // The run ends and the first question is up.
    ASSERT_GE(run.FramesUntil([&] { return run.Question() != nullptr || run.Screen()->PlanningMode() == 0; }), 0);
    CGenericQueryGadget* question = run.Question();
    ASSERT_NE(question, nullptr) << "no question after the run";
    EXPECT_EQ(question->Params()->iMessageText, 1289);
    EXPECT_EQ(run.Controller().StackEntry(run.Controller().StackDepth() - 1).iResultCode, CStatusGadget::KStepToll);
    CStatusGadget* screen = run.Screen();
    EXPECT_EQ(run.Words()[772], 0);  // the toll question is asked once
    EXPECT_EQ(run.Words()[780], 1);  // the ferry is still found on the route
    EXPECT_EQ(screen->AskToll(), 0);
    // Yes: the route avoids toll roads from now on, the ferry question of
    // this run goes; the closed-roads state is left as it was (only the
    // other road kinds' yes sets it).
    const int32_t closedRoads = screen->ClosedRoadsAsked();
    question->AnswerAffirmative();
    EXPECT_EQ(run.Words()[771], 1);
    EXPECT_EQ(run.Words()[780], 0);
    EXPECT_EQ(screen->AskFerry(), 0);
    EXPECT_EQ(screen->ClosedRoadsAsked(), closedRoads);
    EXPECT_TRUE(run.Shown()) << "a second question in the same run";
    EXPECT_EQ(screen->PlanningMode(), 1);
    EXPECT_TRUE(run.Environment().GetPlanningHandler()->IsPlanning());
    // The re-plan is a run of its own: its route (still over the ferry,
    // the toll road being the only way) raises the ferry question once,
    // the toll question no more.
    std::vector<int32_t> asked;
    run.FramesUntil([&] {
        if (CGenericQueryGadget* q = run.Question()) {
            asked.push_back(q->Params()->iMessageText);
            q->AnswerNegative();
        }
        return screen->PlanningMode() == 0 && run.Shown();
    });
    EXPECT_EQ(asked, std::vector<int32_t>({1316}));
    EXPECT_EQ(run.Words()[779], 0);  // no: ferries are not avoided
}

TEST(RouteStatus, ARunWithoutARouteEndsOnTheFailureText) {
    // Two roads that do not meet: no way from the one to the other.
    TRunOptions options = Options(320, 240);
    options.iMonaco = false;
    TRouteStatusRun run(options);
    ASSERT_TRUE(run.Started());
    mapwriter::TFixtureMap drawn;
    std::string error;
    const std::string folder = run.Run().Ui().iBridge.iFolder.Os("maps/apart");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(mapwriter::CompileFixtureMap("a---b\n\n\n\nc---d\n", "ab primary name=Upper Road\ncd primary name=Lower Road\n",
                                             folder, drawn, error))
        << error;
    ASSERT_EQ(run.Environment().LoadMap(Tbuf<512>((run.Run().Ui().iBridge.iFolder.Sys("maps/apart") + "\\").c_str()), -1),
              0);
    run.Environment().Features().SetFeature(212, 0);  // a map load reads the device's features again
    auto point = [&](char aLetter) { return TPoint(drawn.iPoints.at(aLetter).first, drawn.iPoints.at(aLetter).second); };
    const TPoint from((point('a').x + point('b').x) / 2, point('a').y), to((point('c').x + point('d').x) / 2, point('c').y);
    run.Plan(&from, to);
    CStatusGadget* screen = run.Screen();
    ASSERT_GE(run.FramesUntil([&] { return screen->PlanningMode() == 0; }), 0);
    const int32_t outcome = run.Environment().GetRouteBuilder()->LastEvent();
    EXPECT_EQ(outcome, EBuilderNoRoute);
    EXPECT_TRUE(screen->Failed());
    EXPECT_EQ(screen->FailureTextId(), 101);
    EXPECT_EQ(run.Flash(), Text(*screen, 101));
    EXPECT_TRUE(run.Shown());
    // The summary of no route: Finished alone, the text in the map box.
    EXPECT_EQ(screen->ButtonText(1), 9);
    EXPECT_EQ(screen->ButtonLayout(), 1);
    run.Frames(2);
    // The box shows the text on the body's plain colour, no map picture.
    const THotspot& box = screen->GetHotspot(CStatusGadget::KMap);
    std::map<uint16_t, int32_t> colours;
    int32_t count = 0;
    const int32_t stride = run.Environment().Screen()->Stride() / 2;
    for (int32_t y = box.iTop; y < box.iBottom; y += 2)
        for (int32_t x = box.iLeft; x < box.iRight; x += 2, ++count) ++colours[run.Run().Pixels()[y * stride + x]];
    int32_t commonest = 0;
    for (const auto& c : colours) commonest = std::max(commonest, c.second);
    EXPECT_GT(commonest * 100 / count, 85) << "a map picture where the failure text belongs";
    run.Run().WritePicture("route-status-no-route");
    screen->HandleCommand(KKeySelect);
    EXPECT_EQ(run.Current(), CMovingMapGadget::KGadgetNumber);
}

// ---- the route choice -----------------------------------------------------------------------------------

struct TChoiceCase {
    const char* iName;
    int32_t iPreviousMore;         // seconds the previous route took more than the new one
    int32_t iPreviousMoreMetres;
    int32_t iSamePrevious;         // the previous nodes are the new route's
    int32_t iAlternative;          // the run is the avoid-all-traffic alternative
    int32_t iAltLess;              // the alternative's seconds fewer than the measured route
    std::vector<std::string> iTexts;  // "" first: one entry only, text 845 in the box
};

class RouteStatusChoice : public testing::TestWithParam<TChoiceCase> {};

TEST_P(RouteStatusChoice, OffersTheComparedRoutesWithTheirFigures) {
    const TChoiceCase& c = GetParam();
    TRunOptions options = Options();
    options.iWords = {{812, 1}};  // metric units
    TRouteStatusRun run(options);
    ASSERT_TRUE(run.Started());
    // A first run gives the route's figures.
    run.Plan(&KFrom, KTo);
    ASSERT_GE(run.FramesUntil([&] { return run.SummaryDrawn(); }), 0);
    CStatusGadget* screen = run.Screen();
    const CRoute& first = *run.Environment().GetRoute();
    const int32_t time = first.CurrentTime() / 100, length = first.GetTotalLength();
    std::vector<int32_t> nodes;
    for (int32_t k = 0; k < first.NodeCount(); ++k) nodes.push_back(int32_t(first.Node(k).iNodeId));
    screen->HandleCommand(KKeyBack);
    // The comparison run over the same way.
    if (c.iAlternative) {
        TRouteChoice& figures = screen->Choice();
        figures.iCurrentTime = time + c.iAltLess;
        figures.iCurrentDistance = length + 500;
    }
    run.Plan(&KFrom, KTo, [&](TParamsStatusGadget& aRecord) {
        aRecord.iPreviousTime = time + c.iPreviousMore;
        aRecord.iPreviousDistance = length + c.iPreviousMoreMetres;
        aRecord.iComparisonId = 7;
        aRecord.iAlternativePlanned = c.iAlternative;
        if (c.iSamePrevious)
            for (int32_t node : nodes) aRecord.iPreviousRouteNodes.Append(node);
        else
            aRecord.iPreviousRouteNodes.Append(12345);
    });
    ASSERT_GE(run.FramesUntil([&] { return run.Current() == 225 || (screen->PlanningMode() == 0 && screen->Failed()); }), 0);
    if (c.iTexts.front().empty()) {
        EXPECT_NE(run.Current(), 225);
        EXPECT_EQ(screen->FailureTextId(), 845);
        EXPECT_EQ(run.iRecord.iComparisonId, -1);
        run.Frames(2);
        run.Run().WritePicture(std::string("route-status-choice-") + c.iName);
        return;
    }
    ASSERT_EQ(run.Current(), 225);
    const TParamsChoiceGadget& record = screen->Choice().iRecord;
    ASSERT_EQ(record.iCount, int32_t(c.iTexts.size()));
    EXPECT_EQ(record.iEntries[0].iSelected, 1);
    EXPECT_EQ(record.iMessageText, 839);
    // The figures as the screen formats them.
    auto format = [&](std::string aText) {
        auto replace = [&](const std::string& aKey, const std::string& aValue) {
            for (size_t at; (at = aText.find(aKey)) != std::string::npos;) aText.replace(at, aKey.size(), aValue);
        };
        Tbuf<32> t, d;
        CStatusGadget::FormatSpan(t, time);
        screen->FormatDistance(d, length, 2, nullptr);
        std::string ts = t.PtrZ(), ds = d.PtrZ();
        ds.erase(0, ds.find_first_not_of(' '));
        replace("{T}", ts);
        replace("{D}", ds);
        return aText;
    };
    for (int32_t k = 0; k < record.iCount; ++k)
        EXPECT_EQ(std::string(screen->Choice().iTexts[k].PtrZ()), format(c.iTexts[k])) << "entry " << k;
    // Picking the second entry closes the screen when it is not the route
    // measured; the choice goes into the record.
    run.Frames(1);
    run.Run().WritePicture(std::string("route-status-choice-") + c.iName);
    auto* choice = dynamic_cast<CGenericSingleChoiceCore*>(run.Controller().CurrentGadget());
    ASSERT_NE(choice, nullptr);
    choice->ApplyOption(1);
    EXPECT_EQ(run.iRecord.iChosenRouteKind, screen->Choice().iEntryKind2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteStatusChoice,
    testing::Values(
        // The new route is faster than the one before: it comes first, the
        // previous one (the current) second with its extra figures.
        TChoiceCase{"faster", 300, 1200, 0, 0, 0,
                    {"Least delay Changed route, avoids all traffic|{T}, {D} - Recommended route",
                     "Current route |+5:00 min, +1.2 km"}},
        // The new route is no faster and is the same: one entry only.
        TChoiceCase{"same", -120, 0, 1, 0, 0, {""}},
        // The avoid-all-traffic alternative beats both: first, with the
        // current route after it.
        TChoiceCase{"alternative", 600, 2000, 0, 1, 240,
                    {"Least delay Changed route, avoids all traffic|{T}, {D} - Recommended route",
                     "Current route |+0:10 h, +2.0 km"}}),
    [](const testing::TestParamInfo<TChoiceCase>& aInfo) { return aInfo.param.iName; });

// The home and work traffic screen on the navigator with the environment's
// own traffic on Monaco: a commute along Boulevard des Moulins with a jam
// of the map's TMC table on it, planned from home to work through the real
// planning handler (which reads the same traffic) and delayed by the jam;
// the wait for fresh traffic; the first use and leaving the end selection;
// asking to enable traffic over a phone's connection.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapViewOptions.h"
#include "render/traffic/TrafficAnimation.h"
#include "routing/route/Route.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/HomeWorkTraffic.h"
#include "screens/destination/selector/LocationSelector.h"
#include "screens/traffic/TrafficWaiting.h"
#include "tests/screens/traffic/TrafficScreensTestSupport.h"
#include "traffic/store/TrafficManager.h"
#include "view/MapViewport.h"

using traffictest::TmcEvent;

namespace {

// Both ends of the TMC stretch 100 of Boulevard des Moulins (map units).
const TPoint KHome(742515, 4373972);
const TPoint KWork(743011, 4374593);

class HomeWorkTraffic : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(iTraffic.Ready()) << iTraffic.Error();
        ASSERT_TRUE(iTraffic.UseEnvironmentTraffic());
    }
    desttest::TDestinationUi& Ui() { return iTraffic.Ui(); }
    CGameSettings& Settings() { return *iTraffic.Environment().GetSettings(); }
    CHomeWorkTrafficGadget* Screen() {
        return Ui().Screen<CHomeWorkTrafficGadget>(CHomeWorkTrafficGadget::KGadgetNumber);
    }
    void SetCommute() {
        ASSERT_TRUE(iTraffic.LocationAt(KHome, Settings().iPlace28332));
        ASSERT_TRUE(iTraffic.LocationAt(KWork, Settings().iPlace28588));
    }
    void Open() {
        iResult = -1;
        Ui().Open(CHomeWorkTrafficGadget::KGadgetNumber, &iResult, 50000140);
    }
    bool WaitForRoute() {
        for (int32_t i = 0; i < 600 && !iTraffic.Environment().HasRoute(); ++i) Ui().Frames(1);
        return iTraffic.Environment().HasRoute();
    }
    // The chosen location handed back by the selector, which then closes.
    void Choose(const TPoint& aPoint, bool aCancel = false) {
        ASSERT_EQ(Ui().Current(), 27);
        TParamsLocationSelector& selector = Screen()->Selector();
        if (aCancel) {
            selector.iCancelled = 1;
        } else {
            selector.iCancelled = 0;
            ASSERT_TRUE(iTraffic.LocationAt(aPoint, selector.iLocation));
        }
        Ui().Controller().GetGadget(27)->Close();
        Ui().Settle();
    }

    traffictest::TTrafficUi iTraffic;
    int32_t iResult = -1;
};

TEST_F(HomeWorkTraffic, ACommuteOnMonacoDelayedByAJam) {
    SetCommute();
    // A jam over nine locations of the boulevard, at 10 % of the free flow.
    iTraffic.DeliverToEnvironment({TmcEvent(21, 1, 100, 9, 10)});
    CTrafficManager& manager = *iTraffic.EnvironmentManager();
    ASSERT_EQ(manager.IncidentCount(), 1);
    Open();
    ASSERT_EQ(Ui().Current(), CHomeWorkTrafficGadget::KGadgetNumber);
    // Page 64 with both addresses in the title.
    EXPECT_EQ(Screen()->CurrentPage(), CHomeWorkTrafficGadget::KPage);
    const std::string title = Screen()->TitleText();
    std::printf("title: %s\n", title.c_str());
    Tbuf<512> home, work;
    Settings().iPlace28332.FormatAddress(home, false, true);
    Settings().iPlace28588.FormatAddress(work, false, true);
    char expected[1100] = {};
    Tbuf<1040> both(home);
    both.AppendChar('|');
    both.Append(work);
    both.ToUtf8(expected, sizeof expected);
    EXPECT_EQ(title, expected);
    EXPECT_NE(title.find('|'), std::string::npos);
    Ui().Frames(3);
    Ui().Picture("traffic_home_work");
    // Home to work: no fresh traffic to wait for, so the route is planned at once.
    Screen()->Dispatch(CHomeWorkTrafficGadget::KHomeToWork);
    EXPECT_EQ(iResult, 0);
    EXPECT_NE(Ui().Current(), CHomeWorkTrafficGadget::KGadgetNumber);
    ASSERT_EQ(iTraffic.EnvironmentProvider()->iAreas.size(), 1u);
    EXPECT_EQ(iTraffic.EnvironmentProvider()->iAreas[0][2], 2) << "asked around the commute's start";
    EXPECT_EQ(CommuteState().iDirection, 1);
    EXPECT_EQ(CommuteState().iPlanning, 1);
    EXPECT_EQ(Settings()[869], 86401);
    ASSERT_TRUE(WaitForRoute());
    CRoute& route = *iTraffic.Environment().GetRoute();
    const TPoint start(route.Node(0).iX, route.Node(0).iY), end(route.Node(route.NodeCount() - 1).iX,
                                                                  route.Node(route.NodeCount() - 1).iY);
    EXPECT_LT(std::abs(start.x - KHome.x) + std::abs(start.y - KHome.y), 200);
    EXPECT_LT(std::abs(end.x - KWork.x) + std::abs(end.y - KWork.y), 200);
    // The jam lies on the commute: its slow delay is on the route.
    const int32_t delay = route.TotalSlowDelay();
    std::printf("commute: %d nodes, %d m, %d s, delay %d.%02d s\n", route.NodeCount(), route.GetTotalLength(),
                route.Node(route.NodeCount() - 1).iTime / 100, delay / 100, delay % 100);
    EXPECT_GT(delay, 0);

    // The commute with its traffic over the map.
    CCanvas& screen = *iTraffic.Environment().Screen();
    CSprite* pixels = CSprite::New(TPoint(480, 272), 1, 16);
    ASSERT_NE(pixels, nullptr);
    CCanvas canvas(screen.Palette());
    ASSERT_TRUE(canvas.CreateWithBuffer(TPoint(480, 272), pixels->Pixels(), 16));
    TMapViewport viewport;
    viewport.Setup(iTraffic.Environment().GetMapData()->MapBounds(), TRect(0, 0, 480, 272));
    TRect area = route.RouteRect();
    TPoint centre = area.Center();
    viewport.SetScale(viewport.ScaleToFit(area, 130), &centre);
    ASSERT_TRUE(iTraffic.RenderMap(viewport, canvas, 1));
    CTrafficAnimationManager animations;
    TTrafficImageSource images = [this](int32_t aSet, int32_t aIndex) { return iTraffic.Image(aSet, aIndex); };
    animations.RebuildTrafficAnimations(*iTraffic.Environment().GetMapData(), images, &manager, nullptr, viewport,
                                        *canvas.Palette(), 0);
    EXPECT_EQ(animations.AnimationCount(), 1);
    CRasterContext raster;
    animations.Update(ScaleByDetailLevel(viewport), canvas, raster, images);
    iTraffic.Picture(canvas, "traffic_home_work_route");
    CSprite::Free(pixels);
}

TEST_F(HomeWorkTraffic, WorkToHomeWaitsForFreshTraffic) {
    SetCommute();
    test::TScriptedProvider& provider = *iTraffic.EnvironmentProvider();
    provider.iAreaAnswer = 1;
    provider.iStatus = EProviderReceiving;
    Open();
    Screen()->Dispatch(CHomeWorkTrafficGadget::KWorkToHome);
    Ui().Frames(2);
    ASSERT_EQ(Ui().Current(), CTrafficActiveViewer::KGadgetNumber);
    ASSERT_EQ(provider.iAreas.size(), 1u);
    const TLocation& work = Settings().iPlace28588;
    EXPECT_EQ(provider.iAreas[0][0], work.iEntered.x);
    EXPECT_EQ(provider.iAreas[0][1], work.iEntered.y);
    Ui().Picture("traffic_home_work_waiting");
    // The update is in: the waiting screen closes and the route is planned.
    provider.iStatus = EProviderUpToDate;
    Ui().Frames(2);
    EXPECT_EQ(iResult, 0);
    ASSERT_TRUE(WaitForRoute());
    CRoute& route = *iTraffic.Environment().GetRoute();
    EXPECT_LT(std::abs(route.Node(0).iX - KWork.x) + std::abs(route.Node(0).iY - KWork.y), 200);
    EXPECT_EQ(CommuteState().iDirection, 0);
}

TEST_F(HomeWorkTraffic, FirstUseAsksForBothPlacesAndBackKeepsTheNewHome) {
    ASSERT_EQ(Settings().iPlace28332.iKind, ELocationEmpty);
    Open();
    // The question to create the regular route, then the begin selection.
    ASSERT_EQ(Ui().Current(), 24);
    Ui().Controller().GetGadget(24)->Close();
    Ui().Settle();
    ASSERT_EQ(Ui().Current(), 27);
    EXPECT_EQ(Screen()->Selector().iBackTextId, destination::Text("StrCancel"));
    EXPECT_EQ(Screen()->Selector().iNeedMapLocation, 1);
    Choose(KHome);
    // The end selection: back ends with result 1 and the home stays.
    EXPECT_EQ(Screen()->AskingSecond(), 1);
    EXPECT_EQ(Settings().iPlace28332.iKind != ELocationEmpty, true);
    Choose(KWork, true);
    EXPECT_EQ(iResult, 1);
    EXPECT_NE(Settings().iPlace28332.iKind, ELocationEmpty);
    EXPECT_EQ(Settings().iPlace28588.iKind, ELocationEmpty);
    // Again with both: page 64; changing the route asks for both again.
    Open();
    ASSERT_EQ(Ui().Current(), 24);
    Ui().Controller().GetGadget(24)->Close();
    Ui().Settle();
    Choose(KHome);
    Choose(KWork);
    ASSERT_EQ(Ui().Current(), CHomeWorkTrafficGadget::KGadgetNumber);
    EXPECT_EQ(Screen()->CurrentPage(), CHomeWorkTrafficGadget::KPage);
    EXPECT_NE(Settings().iPlace28588.iKind, ELocationEmpty);
    Screen()->Dispatch(CHomeWorkTrafficGadget::KChangeRoute);
    Ui().Settle();
    EXPECT_EQ(Ui().Current(), 27);
    EXPECT_EQ(Screen()->AskingSecond(), 0);
}

TEST_F(HomeWorkTraffic, OverAPhonesConnectionWithTrafficOffItAsksToEnable) {
    SetCommute();
    CTrafficManager& manager = *iTraffic.EnvironmentManager();
    // The link goes; a phone's connection comes, over which traffic does
    // not start by itself.
    manager.OnConnectionLost(manager.ConnectionInUse());
    CDesktopDataLink phone(ELinkBluetoothPhone);
    manager.OnConnectionAvailable(&phone);
    ASSERT_EQ(manager.ConnectionInUse(), &phone);
    ASSERT_EQ(manager.IsConnectionType6(), 1);
    ASSERT_EQ(manager.IsStarted(), 0);
    Open();
    ASSERT_EQ(Ui().Current(), 24);
    EXPECT_EQ(Screen()->Question().iMessageText, destination::Text("StrAskEnableTraffic"));
    // Declined: result 2.
    Screen()->Question().iAnswerAffirmative = 0;
    Ui().Controller().GetGadget(24)->Close();
    Ui().Settle();
    EXPECT_EQ(iResult, 2);
    manager.OnConnectionLost(&phone);
}

}  // namespace

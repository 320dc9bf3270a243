// Traffic over the Monaco map as the RDS-TMC receiver brings it: the
// receiver stand-in (tools/tmcpeer) sends three incidents of the map's TMC
// table (a queue on Boulevard des Moulins, a closure on Boulevard Princesse
// Charlotte, slow traffic on Boulevard Albert 1er); the real tuner, RDS
// provider and store decode them; they are drawn over the renderer's map.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/raster/RasterContext.h"
#include "render/renderer/MapRenderer.h"
#include "render/renderer/MapViewOptions.h"
#include "render/traffic/TrafficAnimation.h"
#include "tests/screens/traffic/TrafficScreensTestSupport.h"
#include "tests/traffic/TmcPeer.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "traffic/sources/TrafficFactories.h"
#include "tools/pngwriter/PngWriter.h"
#include "traffic/store/TrafficInformationManager.h"
#include "view/MapViewport.h"

namespace {

// The world with the real RDS source and the receiver's link.
class TRdsWorld : public test::TTrafficWorld {
public:
    // The factory is registered only when the world opened, so a failed setup reaches the test's
    // IsOpen check without touching the manager. Each call of the lambda makes a new factory.
    TRdsWorld() {
        if (IsOpen()) Manager().RegisterFactory(5, [] { return new CRDSTrafficFactory; });
    }
    std::string CurrentCountry() override { return "MCO"; }
    // Names the three event codes that KIncidents sends. Any other code gives an empty phrase.
    std::string TmcEventPhrase(int32_t aCode) override {
        return aCode == 101 ? "queue" : aCode == 401 ? "closed" : aCode == 701 ? "roadworks" : std::string();
    }
    // Both branches pass the same iReceiver, so the link released is the one that was made
    // available.
    void AttachReceiverLink(int32_t aOn) override {
        if (aOn) Manager().OnConnectionAvailable(&iReceiver);
        else Manager().ReleaseConnection(&iReceiver);
    }
    CDesktopDataLink iReceiver{2};
};

// The number of entries must agree with the 3 the test waits for and with the animations and icons
// it expects.
const char KIncidents[] = R"([
  {"number": 1, "table": "MC1", "location": 100, "extent": 8, "direction": 0, "kind": 1,
   "speed1": 10, "delay": 6, "length": 1,
   "events": [{"code": 101, "type": 255}]},
  {"number": 2, "table": "MC1", "location": 200, "extent": 5, "direction": 0, "kind": 8, "long_lived": 1,
   "events": [{"code": 401, "type": 255}]},
  {"number": 3, "table": "MC1", "location": 800, "extent": 4, "direction": 0, "kind": 2,
   "speed1": 30, "delay": 2, "length": 1,
   "events": [{"code": 701, "type": 255}]}
])";

TEST(TrafficMapPeer, IncidentsFromTheReceiverOverTheMap) {
    // Declared before the world and the peer, so it is destroyed after both.
    test::TVirtualTrafficClock clock;
    TRdsWorld world;
    ASSERT_TRUE(world.IsOpen()) << world.Error();
    // The frequency is in hundredths of a MHz: 10170 is 101.70 MHz.
    test::TTmcPeer peer(KIncidents, {"--frequency", "10170", "--label", "MONACO"});
    ASSERT_GT(peer.Port(), 0);
    CTrafficManager& manager = world.Manager();
    manager.MarkChanged();
    ASSERT_NE(manager.GetTuner(), nullptr);
    // The peer's address is set before the activation command, so that it is in place when
    // reception starts.
    manager.GetTuner()->Link().SetAddress(peer.Address());
    ASSERT_EQ(manager.HandleCommand("ActivateRDSTMC"), 1);
    // Each turn runs the scheduler, moves the virtual clock by 200 and sleeps 300 microseconds of
    // real time, which gives the peer time to answer. Three incidents are not enough to stop: the
    // store must be idle too. The limit of 4000 turns, at least 1.2 seconds of sleeping, keeps a
    // silent peer from hanging the test.
    for (int32_t k = 0; k < 4000 && !(manager.IncidentCount() == 3 && manager.Store()->IsIdle()); ++k) {
        world.Planning().Scheduler().RunPass();
        test::TVirtualTrafficClock::Advance(200);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The loop also ends when its turns run out, so the count is checked again, with the
    // receiver's state in the message.
    ASSERT_EQ(manager.IncidentCount(), 3) << "tuning state " << manager.GetTuner()->TuningState() << ", active "
                                           << manager.IsActive() << ", peer log lines " << peer.Log().size();
    // Without reception the rebuild below would give no animations or icons.
    ASSERT_EQ(manager.IsReceiving(), 1);
    // The navigator whose renderer and images draw them.
    desttest::TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();

    CSprite* pixels = CSprite::New(TPoint(480, 272), 1, 16);
    ASSERT_NE(pixels, nullptr);
    CCanvas canvas(ui.Environment().Screen()->Palette());
    // The canvas draws straight into the sprite's pixels, so the sprite must stay until the
    // picture is written.
    ASSERT_TRUE(canvas.CreateWithBuffer(TPoint(480, 272), pixels->Pixels(), 16));
    TRect area = manager.IncidentAt(0)->iBounds;
    for (int32_t i = 1; i < 3; ++i) area.Union(manager.IncidentAt(i)->iBounds);
    TMapViewport viewport;
    viewport.Setup(ui.Environment().GetMapData()->MapBounds(), TRect(0, 0, 480, 272));
    TPoint centre = area.Center();
    viewport.SetScale(viewport.ScaleToFit(area, 110), &centre);
    // The map through the environment's renderer, as the traffic screens
    // draw it.
    CMapRenderer* renderer = ui.Environment().MapRenderer();
    ASSERT_NE(renderer, nullptr);
    TMapViewOptions options;
    options.iViewId = 123186;
    options.iRouteGeneration = -1;
    options.iRouteProgressIndex = -1;
    options.iManoeuvreReference = -1;
    // Comes after SetScale, because the layers are chosen by the viewport's scale.
    options.SelectLayersForScale(viewport, *ui.Environment().GetMapData());
    ASSERT_GE(renderer->BeginDraw(options, viewport, canvas, nullptr, nullptr, 0), 0);
    int32_t phase = 0, progress = 0;
    // Draws the map in steps until Draw returns 0. The phase and progress live outside the loop to
    // carry the position from one call to the next.
    while (renderer->Draw(&phase, &progress, 0)) {
    }
    renderer->FinishDraw();

    CTrafficAnimationManager animations;
    CGadget& screen = ui.Ui().Screen(9);
    TTrafficImageSource images = [&screen](int32_t aSet, int32_t aIndex) { return screen.GetImage(aSet, aIndex); };
    // Uses the same viewport as the map, so that lines and icons fall on its streets. No
    // road-condition grid is given, and no incident is selected.
    animations.RebuildTrafficAnimations(world.Data(), images, &manager, nullptr, viewport, *canvas.Palette(), 0);
    ASSERT_EQ(animations.AnimationCount(), 3);
    EXPECT_EQ(animations.Animation(0).iClass, 5) << "the closure beneath the others";
    std::set<int32_t> icons;
    for (int32_t i = 0; i < animations.IconCount(); ++i) icons.insert(animations.Icon(i).iIcon);
    EXPECT_EQ(animations.IconCount(), 3);
    EXPECT_TRUE(icons.count(14)) << "the closure's icon";
    CRasterContext raster;
    animations.Update(ScaleByDetailLevel(viewport), canvas, raster, images);
    const std::string folder = std::string(NAV_SCREEN_PICTURES);
    // The stride is in bytes and the pixels are 16-bit, so half of it is the row length in pixels.
    WriteRgb565Png(folder + "/traffic_map_receiver.png", reinterpret_cast<const uint16_t*>(canvas.Pixels()),
                   canvas.Stride() / 2, 480, 272, 1);
    CSprite::Free(pixels);
    EXPECT_EQ(manager.HandleCommand("DeactivateRDSTMC"), 1);
}

}  // namespace

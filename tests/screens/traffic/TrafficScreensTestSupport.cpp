/*
 * Sets up navigator and traffic for the traffic screen tests, then feeds events in and takes
 * pictures out. The constructor points the screens at the planning world's manager;
 * UseEnvironmentTraffic points them at the environment's manager instead and has to succeed before
 * DeliverToEnvironment has any effect. Both paths share iEnvironmentProvider, which the factory
 * fills in while the manager starts.
 */
#include "tests/screens/traffic/TrafficScreensTestSupport.h"

#include <filesystem>

#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "render/renderer/MapRenderer.h"
#include "routing/route/Route.h"
#include "render/renderer/MapViewOptions.h"
#include "screens/traffic/paneltraffic/PanelsTrafficInfoGadget.h"
#include "screens/traffic/TrafficScreens.h"
#include "traffic/store/TrafficInformationManager.h"
#include "traffic/store/TrafficManager.h"
#include "screens/traffic/TrafficScreensInstall.h"
#include "tools/pngwriter/PngWriter.h"
#include "view/MapViewport.h"

namespace traffictest {

CTrafficEvent TmcEvent(uint32_t aId, int32_t aKind, uint16_t aLocation, int8_t aExtent, uint16_t aSpeed) {
    CTrafficEvent e;
    e.iId = aId;
    e.iKind = aKind;
    e.iSpeed = aSpeed;
    e.iExtraLength = KNoExtraLength;
    e.iTmcExtent = aExtent;
    e.iTmcLocation = aLocation;
    e.iTmcTable = Tptr("MC1");
    e.iDirection = 1;
    return e;
}

// The lambda runs before iUi is constructed, so the screen classes are registered by the time the
// navigator starts.
TTrafficUi::TTrafficUi(const desttest::TOptions& aOptions) : iUi([&] {
    AddTrafficScreenClasses();
    AddPanelsTrafficScreenClasses();
    return aOptions;
}()) {
    // A failed start installs nothing; callers check Ready() before using the screens.
    if (!Ready()) return;
    iWorld.StartTraffic();
    // The screens read this manager in place of the environment's own.
    InstallTrafficScreens(&iWorld.Manager());
}

// The bridge is removed only if it still refers to this world's manager, which dies with iWorld.
// The environment's manager is stopped here because iEnvironmentLink, which it was given, is
// destroyed before iUi.
TTrafficUi::~TTrafficUi() {
    if (CTrafficScreensBridge* screens = InstalledTrafficScreens();
        screens && &screens->Manager() == &iWorld.Manager())
        InstallTrafficScreens(nullptr);
    // The scripted source goes before the environment's manager does.
    if (CTrafficManager* manager = iEnvironmentProvider ? EnvironmentManager() : nullptr) manager->Stop();
}

namespace {

// The scripted source for the environment's manager.
class TEnvironmentFactory : public CTrafficFactory {
public:
    // Holds a reference to the caller's pointer, so Create's assignment shows up in TTrafficUi;
    // the factory must not outlive it.
    explicit TEnvironmentFactory(test::TScriptedProvider*& aProvider) : iProvider(aProvider) {}
    int32_t Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager, TTrafficSourceObjects& aOut) override {
        aOut.iStore = new CTrafficInformationManager(aEnvironment, &aManager, aManager.TmcTables(), nullptr);
        // The provider takes a reference to the store, so the store is made first.
        iProvider = new test::TScriptedProvider(aEnvironment, aManager, *aOut.iStore);
        aOut.iProvider = iProvider;
        aOut.iStrategy = new test::TPlainStrategy;
        return 1;
    }

private:
    test::TScriptedProvider*& iProvider;
};

}  // namespace

CTrafficManager* TTrafficUi::EnvironmentManager() { return Environment().GetTrafficManager(); }

bool TTrafficUi::UseEnvironmentTraffic() {
    CTrafficManager* manager = EnvironmentManager();
    if (!manager || !manager->HasTmcTables()) return false;
    // The same factory answers for types 1 to 5, whichever of them the manager asks for. Factories
    // and link are in place before Start.
    for (int32_t type = 1; type <= 5; ++type)
        manager->RegisterFactory(type, [this] { return new TEnvironmentFactory(iEnvironmentProvider); });
    manager->OnConnectionAvailable(&iEnvironmentLink);
    manager->Start();
    InstallTrafficScreens(manager);
    // The provider pointer is set only once Create has run, so a started manager without the
    // scripted source still gives false.
    return manager->IsStarted() && iEnvironmentProvider;
}

void TTrafficUi::DeliverToEnvironment(const std::vector<CTrafficEvent>& aEvents) {
    CTrafficManager* manager = EnvironmentManager();
    if (!manager || !iEnvironmentProvider) return;
    // Deliver may leave work in the store; stepping it until idle lets the two frames below show
    // the complete batch.
    iEnvironmentProvider->Deliver(aEvents);
    while (manager->Store() && !manager->Store()->IsIdle()) manager->Store()->Step();
    iUi.Frames(2);
}

bool TTrafficUi::LocationAt(const TPoint& aPoint, TLocation& aOut) {
    return Environment().ResolveLocation(aOut, aPoint, 1, 3, nullptr, 10000, 0) != 0;
}

const CSprite* TTrafficUi::Image(int32_t aSet, int32_t aIndex) {
    return iUi.Ui().Screen(9).GetImage(aSet, aIndex);
}

bool TTrafficUi::RenderMap(TMapViewport& aViewport, CCanvas& aCanvas, int32_t aShowRoute) {
    CMapRenderer* renderer = Environment().MapRenderer();
    CData* map = Environment().GetMapData();
    if (!renderer || !map) return false;
    TMapViewOptions options;
    options.iViewId = 123185;
    // If a route is asked for but none exists, the map is drawn without one and the generation
    // stays -1.
    CRoute* route = aShowRoute ? Environment().GetRoute() : nullptr;
    options.iShowRoute = route ? 1 : 0;
    options.iRouteGeneration = route ? route->GetGeneration() : -1;
    options.iRouteMarkerMode = 1;
    options.iRouteProgressIndex = -1;
    options.iManoeuvreReference = -1;
    options.SelectLayersForScale(aViewport, *map);
    // The renderer belongs to the environment, so a pass already under way is dropped before this
    // one begins.
    renderer->Abort();
    if (renderer->BeginDraw(options, aViewport, aCanvas, nullptr, nullptr, 0) < 0) return false;
    int32_t phase = 0, progress = 0;
    // Draw returns zero when the pass is complete. The limit turns a pass that never ends into a
    // false result instead of a hang.
    for (int32_t i = 0; i < 100000; ++i) {
        if (!renderer->Draw(&phase, &progress, 0)) {
            renderer->FinishDraw();
            return true;
        }
    }
    renderer->Abort();
    return false;
}

std::string TTrafficUi::Picture(CCanvas& aCanvas, const std::string& aName) {
    const std::string folder = std::string(NAV_SCREEN_PICTURES);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + aName + ".png";
    // Stride counts bytes and the writer gets 16-bit pixels: 960 bytes become 480.
    WriteRgb565Png(path, reinterpret_cast<const uint16_t*>(aCanvas.Pixels()), aCanvas.Stride() / 2, aCanvas.Width(),
                   aCanvas.Height(), 1);
    return path;
}

}  // namespace traffictest

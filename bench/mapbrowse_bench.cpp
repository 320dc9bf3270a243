// The map browser on the demo map (Monaco) at 480x272: a navigator started
// on a copy of the demo data, the map browser open at 10 level units over
// the port. One pan step is what a frame does while the map is dragged: the
// pointer moves, the screen is drawn again (the last map image shifted into
// the map area, the overlays and the scale bar over it). A pass after a
// drag is the renderer's whole drawing of the new view, in the slices the
// frames run, with the picture taken over at its end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"
#include "bench/ScratchFolder.h"

namespace {

std::string gFolder;
TParamsMapBrowseGadget gRecord;

void Callback(int32_t aCode, void* aData) {
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gFolder.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", "DESKTOP");
}

CMapBrowseGadget* Browser() {
    static NavigatorBridgeInterface* bridge = nullptr;
    static CMapBrowseGadget* screen = nullptr;
    if (screen) return screen;
    gFolder = bench::MakeScratchFolder("mapbrowse_bench");
    std::filesystem::copy(NAV_DEMO_DATA_DIR, gFolder, std::filesystem::copy_options::recursive);
    AddDrivingViewScreenClasses();
    AddMapBrowseScreenClasses();
    SetGadgetControllerFactory(&NewGameGadgetController);
    bridge = NewNavigatorBridge();
    TNavigatorInitRecord record = {};
    record.iWidth = 480;
    record.iHeight = 272;
    record.iCallback = &Callback;
    record.iPaths = gFolder.c_str();
    record.iDeviceModel = 29;
    if (!bridge->Init(&record) || !BridgeEnvironment()->HasMap()) {
        std::fprintf(stderr, "mapbrowse_bench: the navigator did not start on the demo data with its map\n");
        std::exit(1);
    }
    CGameEnvironment& environment = *BridgeEnvironment();
    (*environment.GetSettings())[5] = 0;  // no tutorial
    auto* controller = static_cast<CGadgetController*>(environment.GetGadgetController());
    controller->PushGadget(CMapBrowseGadget::KGadgetNumber, &gRecord, 1, 0);
    screen = static_cast<CMapBrowseGadget*>(controller->GetGadget(CMapBrowseGadget::KGadgetNumber));
    if (!screen) std::exit(1);
    screen->SetCentreAndScale(TPoint(742250, 4373500), 10);
    screen->StartDrawing(0);
    while (screen->Drawing()) screen->DrawSlice();
    screen->Draw();
    return screen;
}

// One frame of a drag: the pointer 3 pixels further, the screen drawn again.
void BM_PanStep(benchmark::State& aState) {
    CMapBrowseGadget& screen = *Browser();
    const TPoint start(200, 110);
    screen.PointerDown(start);
    int32_t step = 0;
    for (auto _ : aState) {
        step = (step + 1) % 40;
        const int32_t dx = 9 + 3 * step;  // past the threshold from the first move on
        screen.PointerMove(TPoint(start.x + dx, start.y + dx / 2));
        screen.Draw();
    }
    screen.PointerUp(TPoint(start.x + 9, start.y + 4));
    while (screen.Drawing()) screen.DrawSlice();
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);

// The whole pass after a drag: the view moved, the renderer's slices to the
// end, the new picture taken over and drawn.
void BM_PassAfterDrag(benchmark::State& aState) {
    CMapBrowseGadget& screen = *Browser();
    int32_t direction = 1;
    for (auto _ : aState) {
        direction = -direction;
        screen.PanBy(TPoint(200, 110), TPoint(60 * direction, 30 * direction));
        while (screen.Drawing()) screen.DrawSlice();
        screen.Draw();
    }
}
BENCHMARK(BM_PassAfterDrag)->Unit(benchmark::kMillisecond);

// A zoom step of the wheel, with its pass.
void BM_WheelStep(benchmark::State& aState) {
    CMapBrowseGadget& screen = *Browser();
    int32_t delta = 1;
    for (auto _ : aState) {
        delta = -delta;
        screen.ZoomStep(delta);
        while (screen.Drawing()) screen.DrawSlice();
        screen.Draw();
    }
}
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMillisecond);

}  // namespace

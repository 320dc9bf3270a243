// The screen framework on a started navigator at 480x272 with the demo
// data's packs: a whole titled screen drawn again (what a frame costs when
// the current screen is dirty), its layout, and a frame in which nothing is
// dirty (what every idle frame costs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/TestScreens.h"

namespace {

std::string gUserPath = NAV_DEMO_DATA_DIR;

void Callback(int32_t aCode, void* aData) {
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gUserPath.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", "DESKTOP");
}

CGadgetControllerInterface* NewController(CGameEnvironment& aEnvironment) {
    auto* controller = static_cast<CGadgetController*>(NewGadgetController(aEnvironment));
    if (controller) RegisterTestScreens(*controller);
    return controller;
}

// One navigator for the whole run, its settings in a folder of its own.
CGadgetController& Controller() {
    static CGadgetController* controller = [] {
        char folder[] = "/tmp/ui_benchXXXXXX";
        if (!mkdtemp(folder)) std::exit(1);
        SetGadgetControllerFactory(&NewController);
        NavigatorBridgeInterface* bridge = NewNavigatorBridge();
        TNavigatorInitRecord record = {};
        record.iWidth = 480;
        record.iHeight = 272;
        record.iCallback = &Callback;
        record.iPaths = folder;
        record.iDeviceModel = 29;
        if (!bridge->Init(&record)) {
            std::fprintf(stderr, "ui_bench: the navigator did not start on %s\n", gUserPath.c_str());
            std::exit(1);
        }
        return static_cast<CGadgetController*>(BridgeEnvironment()->GetGadgetController());
    }();
    return *controller;
}

void BM_TitledScreenRedraw(benchmark::State& aState) {
    CGadgetController& controller = Controller();
    CGadget* root = controller.GetGadget(CTestScreen::KRoot);
    for (auto _ : aState) {
        root->Invalidate();
        controller.DrawCurrent();
    }
}
BENCHMARK(BM_TitledScreenRedraw)->Unit(benchmark::kMicrosecond);

void BM_TitledScreenLayout(benchmark::State& aState) {
    CGadget* root = Controller().GetGadget(CTestScreen::KRoot);
    for (auto _ : aState) root->Layout();
}
BENCHMARK(BM_TitledScreenLayout)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& aState) {
    CGadgetController& controller = Controller();
    controller.DrawCurrent();
    for (auto _ : aState) benchmark::DoNotOptimize(controller.RunFrame());
}
BENCHMARK(BM_IdleFrame);

} // namespace

// The map renderer on the demo map: whole drawing passes of an 800 x 480
// view of Monaco's centre at three scales, flat and in tilted, without
// and with labels (street names, road numbers, places), and the redraws that
// start from the picture kept after the roads.
#include <benchmark/benchmark.h>

#include <string>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/spatial/RenderCache.h"
#include "render/renderer/MapRenderer.h"
#include "tools/maprender/MapRenderSession.h"

namespace {

const TPoint KCentre(742400, 4373700);

CMapRenderSession* Session(benchmark::State& aState) {
    static CMapRenderSession* session = nullptr;
    if (!session) {
        session = new CMapRenderSession;
        std::string error;
        if (!session->Open(NAV_DEMO_MAP_DIR, error) || !session->UseFonts(NAV_DEMO_DATA_DIR, error)) {
            aState.SkipWithError(error.c_str());
            delete session;
            session = nullptr;
        }
    }
    return session;
}

bool SetUp(benchmark::State& aState, CMapRenderSession& aSession, int32_t aScale, int32_t aTilted,
           int32_t aLabels = 0) {
    TMapViewRequest request;
    request.iCentre = KCentre;
    request.iScale = aScale;
    request.iPerspective = aTilted;
    request.iWidth = 800;
    request.iHeight = 480;
    request.iLabels = aLabels;
    if (!aSession.SetView(request)) {
        aState.SkipWithError("view");
        return false;
    }
    if (!aLabels) aSession.Options().iMaxNodeClass = 13;  // the kept frame may be reused
    return aSession.Render() == CMapRenderer::KPhaseComplete;
}

void Pass(benchmark::State& aState, int32_t aTilted, int32_t aLabels = 0) {
    CMapRenderSession* session = Session(aState);
    if (!session || !SetUp(aState, *session, int32_t(aState.range(0)), aTilted, aLabels)) return;
    for (auto _ : aState) {
        const int32_t phase = session->Render();
        benchmark::DoNotOptimize(phase);
    }
}

void BM_MonacoFlat(benchmark::State& aState) { Pass(aState, 0); }
void BM_MonacoPerspective(benchmark::State& aState) { Pass(aState, 1); }
void BM_MonacoFlatLabelled(benchmark::State& aState) { Pass(aState, 0, 1); }
void BM_MonacoTiltedLabelled(benchmark::State& aState) { Pass(aState, 1, 1); }

// The same flat pass with the map's record of decoded nodes and lines
// dropped before every pass: everything is read from the map files' caches.
void BM_MonacoFlatUnrecorded(benchmark::State& aState) {
    CMapRenderSession* session = Session(aState);
    if (!session || !SetUp(aState, *session, int32_t(aState.range(0)), 0)) return;
    for (auto _ : aState) {
        if (CRenderCache* record = session->Map().RenderCache()) record->Disable();
        const int32_t phase = session->Render();
        benchmark::DoNotOptimize(phase);
    }
}

// Redraws from the kept picture: mode 2 (everything from the avoided roads
// on) and mode 3 (the final overlays).
void BM_MonacoRedrawFromKeptFrame(benchmark::State& aState) {
    CMapRenderSession* session = Session(aState);
    if (!session || !SetUp(aState, *session, 16, int32_t(aState.range(1)))) return;
    for (auto _ : aState) {
        const int32_t phase = session->Render(int32_t(aState.range(0)));
        benchmark::DoNotOptimize(phase);
    }
}

BENCHMARK(BM_MonacoFlat)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonacoPerspective)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonacoFlatLabelled)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonacoTiltedLabelled)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonacoFlatUnrecorded)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonacoRedrawFromKeptFrame)->Args({2, 0})->Args({3, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);

}  // namespace

// The driving view following a drive on the demo map (Monaco): a navigator
// started on the demo data at 480x272 or 800x480, flat and in 3D, with the
// view moved along a tracegen drive (each frame the next second of the
// drive: its position and heading). One iteration is the whole drive, one
// frame at each of its points, so that every run, flat or in 3D, at either
// size, draws the same positions: a frame is the map pass through the
// renderer into the view's picture, the blit of the picture into the
// screen's map area, and the overlays (the vehicle, the status bar fed and
// drawn, the title bar). The counters give the time of a frame ("frame_ms")
// and of each of its parts in milliseconds, and the frames of a drive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "render/renderer/MapRenderer.h"
#include "screens/drivingview/MovingMapGadget.h"
#include "tools/tracegen/TraceGen.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"
#include "bench/ScratchFolder.h"

namespace {

std::string gFolder;

void Callback(int32_t aCode, void* aData) {
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gFolder.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", "DESKTOP");
}

struct TDrivePoint {
    TPoint iPosition;
    int32_t iHeading;  // hundredths of a degree
};

// Across Monaco from the port to Larvotto, at 50 km/h.
const std::vector<TDrivePoint>& Drive() {
    static std::vector<TDrivePoint> points = [] {
        tracegen::TDriveOptions options;
        options.iUseFinder = true;
        options.iFrom = TPoint(742400, 4373700);
        options.iTo = TPoint(743750, 4374750);
        options.iSpeedKmh = 50;
        options.iNoiseMetres = 0;
        tracegen::TDrive drive;
        std::string error;
        std::vector<TDrivePoint> out;
        if (tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, drive, error) != 0) return out;
        for (size_t i = 1; i < drive.iTruth.size(); ++i) {
            const TPoint a = drive.iTruth[i - 1].iPoint, b = drive.iTruth[i].iPoint;
            const double angle = std::atan2(double(b.x - a.x) * 0.72, double(b.y - a.y)) * 18000.0 / 3.14159265358979;
            out.push_back({b, (int32_t(angle) + 36000) % 36000});
        }
        return out;
    }();
    return points;
}

// One navigator per screen size, on a copy of the demo data, the driving view shown.
CMovingMapGadget* View(int32_t aWidth, int32_t aHeight) {
    static int32_t width = 0, height = 0;
    static NavigatorBridgeInterface* bridge = nullptr;
    if (bridge && (width != aWidth || height != aHeight)) {
        bridge->Release();
        bridge = nullptr;
    }
    if (!bridge) {
        gFolder = bench::MakeScratchFolder("drivingview_bench");
        std::filesystem::copy(NAV_DEMO_DATA_DIR, gFolder, std::filesystem::copy_options::recursive);
        AddDrivingViewScreenClasses();
        SetGadgetControllerFactory(&NewGameGadgetController);
        bridge = NewNavigatorBridge();
        TNavigatorInitRecord record = {};
        record.iWidth = aWidth;
        record.iHeight = aHeight;
        record.iCallback = &Callback;
        record.iPaths = gFolder.c_str();
        record.iDeviceModel = 29;
        if (!bridge->Init(&record) || !BridgeEnvironment()->HasMap()) {
            std::fprintf(stderr, "drivingview_bench: the navigator did not start on the demo data with its map\n");
            std::exit(1);
        }
        width = aWidth;
        height = aHeight;
    }
    auto* controller = static_cast<CGadgetController*>(BridgeEnvironment()->GetGadgetController());
    return static_cast<CMovingMapGadget*>(controller->GetGadget(CMovingMapGadget::KGadgetNumber));
}

double Ms(std::chrono::steady_clock::duration aTime) { return std::chrono::duration<double, std::milli>(aTime).count(); }

void Frames(benchmark::State& aState, int32_t aWidth, int32_t aHeight, int32_t a2D) {
    const std::vector<TDrivePoint>& drive = Drive();
    CMovingMapGadget* view = View(aWidth, aHeight);
    if (drive.empty() || !view) {
        aState.SkipWithError("no drive or no driving view");
        return;
    }
    CGameEnvironment& environment = *BridgeEnvironment();
    (*environment.GetSettings())[659] = a2D;
    (*environment.GetSettings())[663] = 0;
    view->Layout();
    CMapRenderer& renderer = *environment.MapRenderer();
    // NAV_DRIVE_FRAMES=N draws only the drive's first N points (the test
    // command's quick run of every benchmark).
    size_t frames = drive.size();
    const char* limitText = std::getenv("NAV_DRIVE_FRAMES");
    if (const int limit = limitText ? std::atoi(limitText) : 0; limit > 0) frames = std::min(frames, size_t(limit));
    double map = 0, blit = 0, overlays = 0;
    for (auto _ : aState) {
        for (size_t f = 0; f < frames; ++f) {
            const TDrivePoint& point = drive[f];
            const auto t0 = std::chrono::steady_clock::now();
            // The map pass as Update runs it, at the drive's position and heading.
            view->SetUpPass();
            view->Viewport().SetRotation(point.iHeading);
            view->Viewport().SetScale(*view->GetActiveScale(), &point.iPosition);
            view->ViewOptions().iPosition = point.iPosition;
            view->PlaceVehicle();
            view->CopyDisplaySettings();
            if (renderer.BeginDraw(view->ViewOptions(), view->Viewport(), *view->MapCanvas(), nullptr, nullptr, 0) !=
                0) {
                aState.SkipWithError("the pass did not start");
                return;
            }
            int32_t phase = 0, progress = 0;
            while (renderer.Draw(&phase, &progress, 0)) {
            }
            const auto t1 = std::chrono::steady_clock::now();
            view->DrawMapPicture();
            const auto t2 = std::chrono::steady_clock::now();
            view->DrawVehicleMarker();
            view->DrawOverlays();
            const auto t3 = std::chrono::steady_clock::now();
            map += Ms(t1 - t0);
            blit += Ms(t2 - t1);
            overlays += Ms(t3 - t2);
        }
    }
    const double n = double(aState.iterations()) * double(frames);
    aState.counters["frames"] = double(frames);
    aState.counters["frame_ms"] = (map + blit + overlays) / n;
    aState.counters["map_ms"] = map / n;
    aState.counters["blit_ms"] = blit / n;
    aState.counters["overlays_ms"] = overlays / n;
    aState.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

void BM_Drive480x272_3D(benchmark::State& aState) { Frames(aState, 480, 272, 0); }
void BM_Drive480x272_2D(benchmark::State& aState) { Frames(aState, 480, 272, 1); }
void BM_Drive800x480_3D(benchmark::State& aState) { Frames(aState, 800, 480, 0); }
void BM_Drive800x480_2D(benchmark::State& aState) { Frames(aState, 800, 480, 1); }
BENCHMARK(BM_Drive480x272_3D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drive480x272_2D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drive800x480_3D)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Drive800x480_2D)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

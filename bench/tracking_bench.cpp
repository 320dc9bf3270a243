// The position tracker on the compiled Monaco map: the per-fix update (fix
// check, map matcher, display, heading filter, location) over seeded drives
// across the town at 5 m and 15 m of noise, and the per-frame display
// update between two fixes. Fixes per second are the items per second of
// the first two.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/MemBlockPool.h"
#include "foundation/geometry/FixedMath.h"
#include "platform/Clock.h"
#include "positioning/GpsFix.h"
#include "routing/route/RouteSettings.h"
#include "tools/tracegen/ToolTracker.h"
#include "tools/tracegen/TraceGen.h"

namespace {

// The drives' true points with Gaussian noise, as fixes a second apart.
std::vector<TGpsFix> MakeFixes(double aNoise) {
    const TPoint routes[][2] = {{{741810, 4374432}, {742877, 4373396}}, {{741864, 4374758}, {743117, 4374253}},
                                {{742069, 4373206}, {742323, 4374484}}};
    std::vector<TGpsFix> fixes;
    std::mt19937 random(55);
    std::normal_distribution<double> gauss(0.0, 1.0);
    int32_t second = 0;
    for (const auto& r : routes) {
        tracegen::TDriveOptions o;
        o.iUseFinder = true;
        o.iFrom = r[0];
        o.iTo = r[1];
        o.iSpeedKmh = 40;
        o.iNoiseMetres = 0;
        tracegen::TDrive drive;
        std::string error;
        if (tracegen::MakeDrive(NAV_DEMO_MAP_DIR, o, drive, error) != 0) continue;
        for (size_t i = 0; i < drive.iTruth.size(); ++i) {
            const TPoint& p = drive.iTruth[i].iPoint;
            const int32_t cosLat = std::max(CosLatitude(p.y), 1);
            const TPoint noisy(p.x + int32_t(gauss(random) * aNoise * 0.9 * 4096 / cosLat),
                               p.y + int32_t(gauss(random) * aNoise * 0.9));
            const TPoint& q = drive.iTruth[i + 1 < drive.iTruth.size() ? i + 1 : i].iPoint;
            const double heading = std::atan2((q.x - p.x) * cosLat / 4096.0, double(q.y - p.y)) * 180 / 3.14159265;
            TGpsFix fix;
            fix.Clear();
            fix.iLongitude = DegE5ToNmea(noisy.x);
            fix.iLatitude = DegE5ToNmea(noisy.y);
            fix.iSpeedKmh = 40;
            fix.iSpeedMs = 40 / 3.6;
            fix.iHeading = (int32_t(heading * 100) + 36000) % 36000;
            fix.iDateTime.Set(2026, 0, 1, 10 + second / 3600, second / 60 % 60, second % 60);
            fix.iHdop = std::max(0.8, aNoise / 4);
            fix.iPositionValid = 1;
            fix.iFixState = 2;
            fix.iFixFlags = KFixPosition | KFixSpeed | KFixHeading | KFixTime | KFixHdop;
            fixes.push_back(fix);
            ++second;
        }
    }
    return fixes;
}

struct TMap {
    TMap() {
        iPool.Init();
        iData.Open(Tbuf<512>(NAV_DEMO_MAP_DIR), 300, 1, 1, Tbuf<8>(""));
        // Priced as on the device, which attaches its route settings to every map it opens.
        CRouteSettings attached(&iData);
    }
    ~TMap() { iData.CloseMap(); }
    CMemBlockPool iPool;
    CData iData{nullptr, &iPool, nullptr, 0};
};

void BM_PerFixUpdate(benchmark::State& aState) {
    const std::vector<TGpsFix> fixes = MakeFixes(double(aState.range(0)));
    TMap map;
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    for (auto _ : aState) {
        aState.PauseTiming();
        tracegen::TToolTrackerEnvironment environment(&map.iData);
        CGpsTracker tracker;
        tracker.Init(&environment);
        aState.ResumeTiming();
        for (TGpsFix fix : fixes) {
            fix.iReceiveTime = clock.NowMs();
            benchmark::DoNotOptimize(tracker.OnFix(fix));
            clock.Advance(1000);
        }
    }
    platform::SetClock(nullptr);
    aState.SetItemsProcessed(int64_t(aState.iterations()) * int64_t(fixes.size()));
    aState.SetLabel(std::to_string(aState.range(0)) + " m noise, " + std::to_string(fixes.size()) + " fixes");
}
BENCHMARK(BM_PerFixUpdate)->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_DisplayUpdatePerFrame(benchmark::State& aState) {
    const std::vector<TGpsFix> fixes = MakeFixes(5);
    TMap map;
    platform::TVirtualClock clock(1000);
    platform::SetClock(&clock);
    tracegen::TToolTrackerEnvironment environment(&map.iData);
    CGpsTracker tracker;
    tracker.Init(&environment);
    size_t next = 0;
    int64_t frames = 0;
    for (auto _ : aState) {
        // 50 frames a second: a new fix every 50th frame.
        if (frames % 50 == 0) {
            TGpsFix fix = fixes[next++ % fixes.size()];
            fix.iReceiveTime = clock.NowMs();
            tracker.OnFix(fix);
        }
        clock.Advance(20);
        tracker.UpdateDisplayPosition(0);
        benchmark::DoNotOptimize(tracker.GetDisplayPosition());
        ++frames;
    }
    platform::SetClock(nullptr);
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_DisplayUpdatePerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// The raster context under a map-like load: 2,000 thick polylines and 1,000
// polygon fills on an 800 x 480 target, flat and through the perspective,
// anti-aliased (16-bit target) and exact (8-bit target). One iteration is
// one whole pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/raster/RasterContext.h"
#include "view/TiltedProjection.h"

namespace {

// Builds a repeatable random scene once per benchmark call, then times clearing the target and
// drawing that scene. MakeScene works in small units and scales them to the target plane, so the
// same generator serves the flat picture and the perspective's larger plane. DrawScene replays the
// stored shapes and makes no random choices, which keeps generation out of the timed loops. The
// benchmark arguments choose which shapes are drawn and the canvas depth.
constexpr int32_t KWidth = 800, KHeight = 480;
constexpr int32_t KPolylines = 2000, KPolygons = 1000;
constexpr int32_t KLevel = 3;

// Two pairs of parallel vectors: iPens[i] belongs to iPolylines[i] and iColours[i] to
// iPolygons[i], so each pair must grow together.
struct TScene {
    std::vector<std::vector<TPoint>> iPolylines;
    std::vector<int32_t> iPens;
    std::vector<std::vector<TPoint>> iPolygons;
    std::vector<uint16_t> iColours;
};

// Roads of 2 to 6 points and 2 to 13 pixels, areas of 4 to 10 points
// (clockwise) up to 90 pixels across, over a plane of aWidth x aHeight
// units from aOrigin; some of both reach beyond the picture.
TScene MakeScene(const TPoint& aOrigin, int32_t aWidth, int32_t aHeight, int32_t aUnit) {
    // The fixed seed gives the same scene on each call. The standard fixes the generator's
    // sequence but not the distributions' algorithms, so another standard library may produce a
    // different scene.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int32_t> x(-40, aWidth + 40), y(-40, aHeight + 40), step(-60, 60);
    std::uniform_int_distribution<int32_t> points(2, 6), pen(2, 13), corners(4, 10), size(8, 45);
    std::uniform_real_distribution<double> jitter(0.5, 1.0);
    TScene scene;
    for (int32_t i = 0; i < KPolylines; ++i) {
        std::vector<TPoint> line = {TPoint(x(random), y(random))};
        for (int32_t k = points(random) - 1; k > 0; --k) line.push_back(line.back() + TPoint(step(random), step(random)));
        // Scaling comes after the whole walk, so steps stay in small units. With origin -800 and
        // unit 8, a coordinate of 100 becomes 0. Pen widths are not scaled.
        for (TPoint& p : line) p = TPoint(aOrigin.x + p.x * aUnit, aOrigin.y + p.y * aUnit);
        scene.iPolylines.push_back(line);
        scene.iPens.push_back(pen(random));
    }
    for (int32_t i = 0; i < KPolygons; ++i) {
        const int32_t n = corners(random), r = size(random);
        const TPoint centre(x(random), y(random));
        std::vector<TPoint> area;
        for (int32_t k = 0; k < n; ++k) {
            // Corners are spread evenly by angle, each at half to all of the radius. With n = 4
            // the angles are 0, 90, 180 and 270 degrees, which is clockwise when y points down.
            const double a = 2 * std::numbers::pi * k / n, d = r * jitter(random);
            area.push_back(TPoint(aOrigin.x + (centre.x + int32_t(d * std::cos(a))) * aUnit,
                                  aOrigin.y + (centre.y + int32_t(d * std::sin(a))) * aUnit));
        }
        scene.iPolygons.push_back(area);
        scene.iColours.push_back(uint16_t(random()));
    }
    return scene;
}

enum TContent { ELines = 1, EAreas = 2 };  // arguments 1, 2 and 3 (both)

// Areas are drawn first so that the lines lie on top of them. aContent is a bit mask: 3 has both
// bits set and draws both.
void DrawScene(CRasterContext& aContext, const TScene& aScene, int32_t aContent) {
    if (aContent & EAreas) {
        for (size_t i = 0; i < aScene.iPolygons.size(); ++i) {
            aContext.SetColour16(aScene.iColours[i]);
            aContext.FillPolygon(aScene.iPolygons[i].data(), int32_t(aScene.iPolygons[i].size()));
        }
    }
    if (aContent & ELines) {
        aContext.SetColour16(0x0000);
        for (size_t i = 0; i < aScene.iPolylines.size(); ++i) {
            aContext.SetPenWidth(aScene.iPens[i]);
            const std::vector<TPoint>& line = aScene.iPolylines[i];
            // Each segment is a separate call, so a line of 6 points costs 5 calls. Writing k + 1
            // < size avoids the unsigned wrap that size - 1 would give for an empty line.
            for (size_t k = 0; k + 1 < line.size(); ++k) aContext.DrawLine(line[k], line[k + 1]);
        }
    }
}

// Arguments: content (1 lines, 2 areas, 3 both), depth (16 or 8).
void Flat(benchmark::State& aState) {
    CPalette palette;
    CCanvas canvas(&palette);
    canvas.Create(TPoint(KWidth, KHeight), int32_t(aState.range(1)));
    const TScene scene = MakeScene(TPoint(0, 0), KWidth, KHeight, 1);
    CRasterContext context;
    for (auto _ : aState) {
        context.Begin(&canvas);
        // Clearing is inside the loop, so its cost is part of every measured pass.
        context.Clear(0);
        DrawScene(context, scene, int32_t(aState.range(0)));
        benchmark::DoNotOptimize(canvas.Pixels());
    }
}

void Perspective(benchmark::State& aState) {
    CPalette palette;
    CCanvas canvas(&palette);
    canvas.Create(TPoint(KWidth, KHeight), int32_t(aState.range(1)));
    CPerspective perspective;
    perspective.Resize(KWidth, KHeight, KLevel, 0);
    perspective.SetScaleParams(1024, 6, 1);
    // The scene at plane size over the visible window.
    const TRect window = perspective.PlaneWindow();
    // The window is divided by 8 (shift by KLevel) and MakeScene multiplies by 8 again. A window
    // 6400 wide gives 800 units, and the 40-unit margin becomes 320 on the plane. Shift and unit
    // must use the same level.
    const TScene scene = MakeScene(TPoint(window.left, window.top), (window.right - window.left) >> KLevel,
                                   (window.bottom - window.top) >> KLevel, 1 << KLevel);
    CRasterContext context;
    for (auto _ : aState) {
        context.BeginPerspective(&canvas, &perspective);
        context.Clear(0);
        DrawScene(context, scene, int32_t(aState.range(0)));
        benchmark::DoNotOptimize(canvas.Pixels());
    }
    context.End();
}

void Arguments(benchmark::internal::Benchmark* aBenchmark) {
    aBenchmark->ArgNames({"content", "depth"})->Unit(benchmark::kMillisecond);
    // Registers six runs per benchmark, the three contents at depth 16 and then at 8. The order in
    // Args must match the names above and the range(0) and range(1) reads in the benchmarks.
    for (int64_t depth : {16, 8}) {
        for (int64_t content : {1, 2, 3}) aBenchmark->Args({content, depth});
    }
}

BENCHMARK(Flat)->Apply(Arguments);
BENCHMARK(Perspective)->Apply(Arguments);

} // namespace

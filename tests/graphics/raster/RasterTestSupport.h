// What the raster context tests share: independent geometry to compare
// fills with, RGB565 pictures as PNG files and golden images, and the scene
// drawn flat and in perspective for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry/Geometry.h"
#include "tests/graphics/CanvasTestSupport.h"

class CRasterContext;
class CSprite;

namespace rastertest {

// Even-odd rule at a point (pixel centres are whole coordinates).
bool InsideEvenOdd(const std::vector<TPoint>& aPolygon, double aX, double aY);
// Distance from a point to the nearest edge of the closed outline.
double DistanceToOutline(const std::vector<TPoint>& aPolygon, double aX, double aY);
double DistanceToSegment(const TPoint& aA, const TPoint& aB, double aX, double aY);

// Pixels that disagree with the even-odd rule among those farther than
// aMargin from the outline: filled means "not aBackground".
int32_t MismatchesAwayFromOutline(const canvastest::TSurface& aSurface, const std::vector<TPoint>& aPolygon,
                                  uint16_t aBackground, double aMargin);

// RGB565 pixels as an 8-bit RGB PNG, and back.
bool WritePng(const std::string& aPath, const canvastest::TSurface& aSurface);
bool ReadPng(const std::string& aPath, std::vector<uint16_t>& aPixels, int32_t& aWidth, int32_t& aHeight);
// Compares a 16-bit surface with tests/golden/graphics/<aName> (a name with a
// folder, "render/x.png", names its golden below tests/golden/). The picture
// is always written to the test folder for a person to look at, and beside it
// the difference when they differ; with NAV_ACCEPT_GOLDEN=1 it replaces the
// golden.
::testing::AssertionResult MatchesGolden(const canvastest::TSurface& aSurface, const std::string& aName);

// A 16 x 16 two-tone diagonal pattern with a transparent stripe.
std::vector<uint8_t> PatternTexture();
// Where the scene's 800 x 480 units land: x' = left + x * num / den, the
// same for y, shifted left by the sub-pixel shift (the perspective's level).
struct TSceneFrame {
    int32_t iLeft = 0, iTop = 0;
    int32_t iNum = 1, iDen = 1;
    int32_t iShift = 0;
};
// A small map-like scene of areas, roads, dashes, circles, a blended veil,
// a textured block and the location marker.
void DrawScene(CRasterContext& aContext, const TSceneFrame& aFrame, const CSprite* aTexture);

} // namespace rastertest

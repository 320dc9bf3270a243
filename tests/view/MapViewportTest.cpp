/*
 * Checks the integer transforms between world coordinates, in 1/100,000 degree with north up, and
 * screen pixels with y down. The setters come first: zoom level and sub-pixel shift fix the
 * shifts, while scale, centre, rotation and pan complete the transform. Forward and inverse
 * results are then held against each other, against a floating-point projection and against worked
 * numbers. Fitting and resizing derive a scale from rectangles, and the last tests project points,
 * polylines and line records in place, dropping points that add nothing. Most expected numbers
 * rest on one of two views, one of 10 world units per pixel and one of a single unit per pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/geometry/FixedMath.h"
#include "foundation/stream/MapRecords.h"
#include "tests/render/RenderTestSupport.h"
#include "view/MapViewport.h"

namespace {

// Its centre (240, 136) is where the viewport's centre lands, so many expected values are offsets
// from it.
const TRect KScreen(0, 0, 480, 272);

// A driving-view-like viewport: zoom level 6, 10 world units per pixel.
TMapViewport MapScreenViewport(const TPoint& aCentre, int32_t aRotation, int32_t aSubpixelShift) {
    // Setup fits a scale and a centre of its own, so SetScale has to come after it to replace
    // both. The zoom level also goes before the scale, because the smallest scale allowed depends
    // on it.
    TMapViewport v;
    v.Setup(TRect(-18000000, -8000000, 18000000, 8000000), KScreen);
    v.SetZoomLevel(6);
    // World units per output unit are ScaleY >> ShiftY, and ShiftY is the zoom level plus this
    // shift. With 0 that is 640 / 64 = 10 per pixel; with 3 it is 640 / 512 = 1.25 per eighth of a
    // pixel.
    v.SetSubpixelShift(aSubpixelShift);
    v.SetScale(640, &aCentre);
    v.SetRotation(aRotation);
    return v;
}

TEST(MapViewport, NewViewportMapsEveryPointToTheCentreWithoutDividing) {
    TMapViewport v;
    EXPECT_EQ(v.ZoomLevel(), 2);
    EXPECT_EQ(v.MinimumScale(), 2);
    EXPECT_EQ(v.ShiftY(), 2);
    EXPECT_EQ(v.ShiftX(), 10);
    EXPECT_EQ(v.IsSetUp(), 0);
    // With a scale of 0 the world offset is left out altogether, so the results below are the pan
    // offset alone.
    v.SetPanOffset(TPoint(5, -3));
    TPoint s;
    v.WorldToScreen(TPoint(0, 0), s);
    EXPECT_EQ(s, TPoint(5, -3));
    v.WorldToScreen(TPoint(123456, -98765), s);  // scale 0: no division by zero
    EXPECT_EQ(s, TPoint(5, -3));
    v.DegreesToScreen(7.4, 43.7, s);
    EXPECT_EQ(s, TPoint(5, -3));
    EXPECT_EQ(v.MetresToPixels(1000), 0);
}

// Angles are hundredths of a degree. The pair is rounded down, and 1 is held to 4095 while -1
// reaches -4096. At 4500 the value 2896.3 gives a cosine of 2896 but a minus sine of -2897.
TEST(MapViewport, RotationIsKeptInOneTurnAndItsPairInQ12) {
    struct TCase {
        int32_t iAngle;
        int32_t iStored;
        int32_t iMinusSine;
        int32_t iCosine;
    } cases[] = {
        {0, 0, 0, 4095},       {9000, 9000, -4096, 0},    {18000, 18000, 0, -4096}, {27000, 27000, 4095, 0},
        {36000, 0, 0, 4095},   {-100, 35900, 71, 4095},   {4500, 4500, -2897, 2896}, {35999, 35999, 0, 4095},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iAngle);
        TMapViewport v;
        EXPECT_EQ(v.SetRotation(c.iAngle), 1);
        EXPECT_EQ(v.Rotation(), c.iStored);
        EXPECT_EQ(v.MinusSine(), c.iMinusSine);
        EXPECT_EQ(v.Cosine(), c.iCosine);
        // The same angle again: no work unless a component is 0.
        const int32_t again = (c.iMinusSine != 0 && c.iCosine != 0 && c.iAngle == c.iStored) ? 0 : 1;
        // The angle is compared as passed, not as wrapped: -100 is stored as 35900, so passing
        // -100 again counts as a change. Among these cases only 4500 answers 0; 35999 does not,
        // since its sine rounds to 0.
        EXPECT_EQ(v.SetRotation(c.iAngle), again);
    }
}

TEST(MapViewport, ScaleNeverGoesBelowHalfAWorldUnitAndAlwaysClearsThePan) {
    TMapViewport v;
    v.SetZoomLevel(6);
    // 32 over a shift of 6 is half a world unit per pixel.
    EXPECT_EQ(v.MinimumScale(), 32);
    EXPECT_EQ(v.ShiftY(), 6);
    EXPECT_EQ(v.ShiftX(), 14);
    v.SetSubpixelShift(3);
    EXPECT_EQ(v.ShiftY(), 9);
    EXPECT_EQ(v.ShiftX(), 17);
    // The minimum follows the zoom level and not the sub-pixel shift: with ShiftY now 9, a scale
    // of 1 is still raised to 32.
    EXPECT_TRUE(v.SetScale(1));
    EXPECT_EQ(v.ScaleY(), 32);
    v.SetPanOffset(TPoint(7, 7));
    EXPECT_FALSE(v.SetScale(0));  // the minimum again: nothing changes but the pan
    EXPECT_EQ(v.PanOffset(), TPoint());
    const TPoint centre(100, 200);
    // The scale is the one already set, so the true answer comes from the new centre.
    EXPECT_TRUE(v.SetScale(32, &centre));
    EXPECT_EQ(v.Centre(), centre);

    // A zoom level outside what the shifts can carry is held to 1 .. 12.
    v.SetZoomLevel(0);
    EXPECT_EQ(v.ZoomLevel(), 1);
    EXPECT_EQ(v.MinimumScale(), 1);
    v.SetZoomLevel(40);
    EXPECT_EQ(v.ZoomLevel(), 12);
}

TEST(MapViewport, SetCentreKeepsThePanOnlyWhenTheCentreMoves) {
    TMapViewport v;
    v.SetPanOffset(TPoint(3, 4));
    EXPECT_EQ(v.SetCentre(TPoint(10, 10)), 1);
    EXPECT_EQ(v.PanOffset(), TPoint(3, 4));
    // A centre that is already set answers 0, yet this is the call that clears the pan. A caller
    // that moves the centre and wants no pan has to clear it itself.
    EXPECT_EQ(v.SetCentre(TPoint(10, 10)), 0);
    EXPECT_EQ(v.PanOffset(), TPoint());
}

// The X scale is the Y scale shifted left by 20 and divided by the Q12 cosine of the latitude,
// which widens a pixel's span of longitude towards the poles. The cosine is held to at least 1024,
// a quarter, reached near 75.5 degrees: (640 << 20) / 1024 = 640 x 1024. The sign of the latitude
// makes no difference.
TEST(MapViewport, XScaleStopsGrowingBeyondAbout75Degrees) {
    TMapViewport v;
    const struct {
        int32_t iLatitude;
        int32_t iScale;
    } cases[] = {
        {0, int32_t((int64_t(640) << 20) / 4095)},
        {4374000, int32_t((int64_t(640) << 20) / CosLatitude(4374000))},
        {7000000, int32_t((int64_t(640) << 20) / CosLatitude(7000000))},
        {7600000, 640 * 1024},
        {8000000, 640 * 1024},
        {-7900000, 640 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iLatitude);
        EXPECT_EQ(v.ComputeXScale(640, &c.iLatitude), c.iScale);
    }
    const TPoint arctic(1500000, 7800000);
    // Passing a centre brings its latitude into the X scale, so 78 degrees meets the same limit
    // here.
    v.SetScale(640, &arctic);
    EXPECT_EQ(v.ScaleX(), 640 * 1024);
}

// Forward then back lands within one sub-pixel (plus the Q12 rotation's
// error) of where it started, at every rotation and latitude the Part names.
TEST(MapViewport, WorldToScreenAndBackRoundTrips) {
    const int32_t rotations[] = {0, 9000, 4500, 35999};
    // -7900000 with the largest offset of -1200 stays inside the 80 degrees to which the inverse
    // holds latitudes; a centre nearer the limit would fail the round trip by clamping.
    const int32_t latitudes[] = {0, 4374000, 7800000, -7900000};
    for (int32_t shift : {0, 3}) {
        for (int32_t rotation : rotations) {
            for (int32_t latitude : latitudes) {
                SCOPED_TRACE(testing::Message() << "shift " << shift << " rotation " << rotation << " latitude " << latitude);
                const TPoint centre(741000, latitude);
                const TMapViewport v = MapScreenViewport(centre, rotation, shift);
                // World units under one output unit, plus two for rounding. At the equator and
                // shift 0 this is 163880 >> 14 = 10, so 12; at 78 degrees it is 655360 >> 14 = 40,
                // so 42. A turn carries the error of one axis into the other, which is why the
                // slack below starts from the larger unit: 3 x 42 + 2 = 128.
                const int64_t unitX = (int64_t(v.ScaleX()) >> v.ShiftX()) + 2;
                const int64_t unitY = (int64_t(v.ScaleY()) >> v.ShiftY()) + 2;
                // Turned, both directions floor to whole output units once
                // more, and the Q12 pair (4095 for 1) shrinks by another one.
                const int64_t slack = 3 * std::max(unitX, unitY) + 2;
                for (int32_t dy = -1200; dy <= 1200; dy += 300) {
                    for (int32_t dx = -2400; dx <= 2400; dx += 400) {
                        const TPoint world(centre.x + dx, centre.y + dy);
                        TPoint screen, back;
                        v.WorldToScreen(world, screen);
                        v.ScreenToWorldPrecise(back, screen);
                        ASSERT_LE(std::abs(back.x - world.x), rotation ? slack : unitX) << dx << "," << dy;
                        ASSERT_LE(std::abs(back.y - world.y), rotation ? slack : unitY) << dx << "," << dy;
                    }
                }
                // Whole pixels: a screen pixel goes to the world and comes back
                // to itself or a neighbour.
                if (shift == 0) {
                    // At shift 3 WorldToScreen answers in eighths of a pixel, so its result can be
                    // held against whole pixels at shift 0 only.
                    for (const TPoint& p : {TPoint(0, 0), TPoint(479, 271), TPoint(100, 200), TPoint(240, 136)}) {
                        TPoint world, screen;
                        v.ScreenToWorld(world, p);
                        v.WorldToScreen(world, screen);
                        EXPECT_LE(std::abs(screen.x - p.x), rotation ? 3 : 1);
                        EXPECT_LE(std::abs(screen.y - p.y), rotation ? 3 : 1);
                    }
                }
            }
        }
    }
}

// Against the projection worked out independently in floating point: a local
// equirectangular projection, turned so that the rotation's direction is up.
TEST(MapViewport, WorldToScreenAgreesWithAnIndependentProjection) {
    for (int32_t rotation : {0, 3000, 9000, 22500}) {
        SCOPED_TRACE(rotation);
        const TPoint centre(741000, 4374000);
        const TMapViewport v = MapScreenViewport(centre, rotation, 0);
        // 43.74 is the centre's latitude of 4374000. One cosine serves every point, because the
        // viewport also takes its X scale from the centre alone.
        const double cosine = std::cos(43.74 * M_PI / 180.0);
        const double unitsPerPixel = 10.0;
        const double angle = rotation / 100.0 * M_PI / 180.0;
        for (const TPoint& d : {TPoint(1000, 0), TPoint(0, 1000), TPoint(-1700, 650), TPoint(2200, -900)}) {
            // At rotation 9000 the step (1000, 0) gives east = 1000 x 0.7225 / 10 = 72.25, hence x
            // = 0 and y = -72.25, straight up from the centre.
            const double east = d.x * cosine / unitsPerPixel;
            const double north = d.y / unitsPerPixel;
            // Screen x to the right, y down; the rotation's direction points up.
            const double x = east * std::cos(angle) - north * std::sin(angle);
            const double y = -(north * std::cos(angle) + east * std::sin(angle));
            TPoint s;
            v.WorldToScreen(TPoint(centre.x + d.x, centre.y + d.y), s);
            // The offset and its rotation are each truncated to whole pixels.
            EXPECT_NEAR(s.x, 240 + x, 2.0) << d.x << "," << d.y;
            EXPECT_NEAR(s.y, 136 + y, 2.0) << d.x << "," << d.y;
        }
    }
    // East of the centre is above it at rotation 9000.
    const TMapViewport v = MapScreenViewport(TPoint(0, 0), 9000, 0);
    TPoint s;
    v.WorldToScreen(TPoint(1000, 0), s);
    // The cosine is exactly 0 at 9000, so x needs no tolerance.
    EXPECT_EQ(s.x, 240);
    EXPECT_LT(s.y, 136);
}

TEST(MapViewport, DegreesAndSubPixelsAgreeWithTheIntegerTransform) {
    for (int32_t rotation : {0, 4500}) {
        const TMapViewport v = MapScreenViewport(TPoint(741000, 4374000), rotation, 3);
        TPoint fromWorld, fromDegrees;
        v.WorldToScreen(TPoint(743500, 4372500), fromWorld);
        // 7.435 and 43.725 degrees are the same point as (743500, 4372500) above.
        v.DegreesToScreen(7.435, 43.725, fromDegrees);
        EXPECT_LE(std::abs(fromWorld.x - fromDegrees.x), 1);
        EXPECT_LE(std::abs(fromWorld.y - fromDegrees.y), 1);
        TPoint precise, degrees;
        v.ScreenToWorldPrecise(precise, TPoint(1000, 1500));
        // The centre is passed in degrees here instead of being read from the viewport, so it has
        // to match 741000 and 4374000 for the two results to agree.
        v.ScreenToWorldFromDegrees(degrees, TPoint(1000, 1500), 7.41, 43.74);
        EXPECT_LE(std::abs(precise.x - degrees.x), 1);
        EXPECT_LE(std::abs(precise.y - degrees.y), 1);
    }
    // The pan offset moves forward results only.
    TMapViewport v = test::UnitViewport();
    v.SetPanOffset(TPoint(10, -20));
    TPoint s, w;
    v.WorldToScreen(TPoint(5, 5), s);
    // The unit viewport puts world (0, 0) at (200, 200), one pixel per unit: 200 + 5 + 10 = 215
    // and 200 - 5 - 20 = 175.
    EXPECT_EQ(s, TPoint(215, 175));
    // The pan is not taken off again: (205, 195) is where (5, 5) would lie without one. With a pan
    // set, feeding the forward result back in does not return the starting point.
    v.ScreenToWorld(w, TPoint(205, 195));
    EXPECT_EQ(w, TPoint(5, 5));
}

// Each axis asks for the world units it has to show per screen pixel, rounded up, and the larger
// answer wins so that the other axis fits too. The margin is a percentage applied to both.
TEST(MapViewport, ScaleToFitTakesTheLargerNeedOfTheTwoAxes) {
    TMapViewport v;
    v.Setup(TRect(0, 0, 100, 100), KScreen);
    v.SetZoomLevel(6);
    struct TCase {
        TRect iRect;
        int32_t iMargin;
        int32_t iScale;
    } cases[] = {
        // x: ceil(((48000 x 4095) >> 6) / 480) = 6399; y: ceil((27200 << 6) / 272) = 6400
        {TRect(0, 0, 48000, 27200), 100, 6400},
        // 50 % more area on each axis: 9598 and 9600
        {TRect(0, 0, 48000, 27200), 150, 9600},
        // a rectangle of zero width needs only its height
        {TRect(100, 0, 100, 27200), 100, 6400},
        // nothing to fit
        {TRect(5, 5, 5, 5), 100, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iScale);
        // The need comes back as it is, 0 included; raising it to the minimum scale is left to
        // SetScale.
        EXPECT_EQ(v.ScaleToFit(c.iRect, c.iMargin), c.iScale);
    }
    // The latitude nearest the equator decides the X need.
    const int64_t x = ((int64_t(96000) * CosLatitude(4000000)) >> 6);
    // The cosine is largest nearest the equator, so that edge needs the most pixels: the top edge
    // in the north, the bottom edge in the south. Adding 479 rounds the division by 480 up. The
    // height of 10000 asks for about 2353 against about 9800 for the width, so X decides.
    EXPECT_EQ(v.ScaleToFit(TRect(0, 4000000, 96000, 4010000), 100), int32_t((x + 479) / 480));
    EXPECT_EQ(v.ScaleToFit(TRect(0, -4010000, 96000, -4000000), 100), int32_t((x + 479) / 480));
    // A target without width or height is refused, not divided by.
    const TRect noWidth(10, 10, 10, 300), noHeight(10, 10, 300, 10);
    EXPECT_EQ(v.ScaleToFit(TRect(0, 0, 48000, 27200), 100, &noWidth), 0);
    EXPECT_EQ(v.ScaleToFit(TRect(0, 0, 48000, 27200), 100, &noHeight), 0);
}

// Height decides this fit: the cosine of about 0.73 narrows the 100000 units of longitude, and
// they have 480 pixels against 272 for the same number of units of latitude. The area shown
// therefore reaches past the bounds on the left and right.
TEST(MapViewport, SetupFitsTheMapBoundsOrTheirHalvedRectangle) {
    const TRect bounds(700000, 4300000, 800000, 4400000);
    TMapViewport v;
    const int32_t fitted = v.Setup(bounds, KScreen);
    EXPECT_EQ(fitted, v.ScaleY());
    EXPECT_EQ(v.IsSetUp(), 1);
    EXPECT_EQ(v.Centre(), TPoint(750000, 4350000));
    EXPECT_EQ(v.ScreenCentre(), TPoint(240, 136));
    EXPECT_EQ(v.ScaleY(), v.ScaleToFit(bounds, 100));
    TRect shown;
    v.ScreenRectToWorld(shown, KScreen);
    EXPECT_LE(shown.left, bounds.left + 300);
    EXPECT_GE(shown.right, bounds.right - 300);
    EXPECT_LE(shown.top, bounds.top);
    EXPECT_GE(shown.bottom, bounds.bottom);
    // This scale leaves a margin of half as much again, so it is wider than the one Setup has just
    // applied.
    EXPECT_EQ(v.GetFitScale(), v.ScaleToFit(bounds, 150));

    TMapViewport halved;
    // The third argument halves each coordinate, not the size around the centre: 700000 becomes
    // 350000 and 4400000 becomes 2200000. The centre therefore moves as well, to (375000,
    // 2175000).
    halved.Setup(bounds, KScreen, 1);
    EXPECT_EQ(halved.FitRect(), TRect(350000, 2150000, 400000, 2200000));
    EXPECT_EQ(halved.Centre(), TPoint(375000, 2175000));
    EXPECT_EQ(halved.GetFitScale(), halved.ScaleToFit(halved.FitRect(), 150));

    // A view of no size gets the minimum scale and still transforms.
    TMapViewport empty;
    // The fit answers 0 for a target of no size, and the minimum takes its place. The two
    // transforms that follow have no expected values; they need only return without dividing by
    // zero.
    empty.Setup(bounds, TRect(0, 0, 0, 0));
    EXPECT_EQ(empty.ScaleY(), empty.MinimumScale());
    TPoint s;
    empty.WorldToScreen(TPoint(760000, 4360000), s);
    TRect world;
    empty.ScreenRectToMapRect(world, TRect(0, 0, 0, 0));
    EXPECT_EQ(empty.SetScreenRect(TRect(0, 0, 0, 0)), 0);
}

TEST(MapViewport, NewScreenRectanglesKeepTheVisibleArea) {
    TMapViewport v;
    v.Setup(TRect(700000, 4300000, 800000, 4400000), KScreen);
    v.SetZoomLevel(6);
    const TPoint centre(741000, 4374000);
    v.SetScale(640, &centre);
    EXPECT_EQ(v.SetScreenRect(KScreen), 0);
    TRect before;
    v.ScreenRectToWorld(before, KScreen);
    // Half the pixels for the same area doubles the world units per pixel, from 640 to 1280. The
    // tolerance of 40 units below is two of the new pixels in height.
    EXPECT_EQ(v.SetScreenRect(TRect(0, 0, 240, 136)), 1);
    EXPECT_EQ(v.ScreenCentre(), TPoint(120, 68));
    TRect after;
    v.ScreenRectToWorld(after, TRect(0, 0, 240, 136));
    EXPECT_NEAR(after.left, before.left, 40);
    EXPECT_NEAR(after.right, before.right, 40);
    EXPECT_NEAR(after.top, before.top, 40);
    EXPECT_NEAR(after.bottom, before.bottom, 40);
    EXPECT_NEAR(v.ScaleY(), 1280, 2);

    // Moving: the same rectangle with the old view centred on its centre
    // changes nothing; otherwise the area under the old view is fitted to
    // the new rectangle around the old view's centre.
    EXPECT_EQ(v.MoveScreenRect(TRect(0, 0, 240, 136), TRect(60, 34, 180, 102)), 0);
    // Area and scale are read before the move, because the move changes the transform they come
    // from. The old view of 120 x 68 is spread over 240 x 136, which halves the scale from about
    // 1280 to 640. The new screen centre is that of the old view, (60, 34), and not that of the
    // new rectangle.
    TRect part;
    v.ScreenRectToWorld(part, TRect(0, 0, 120, 68));
    const int32_t scale = v.ScaleY();
    EXPECT_EQ(v.MoveScreenRect(TRect(0, 0, 240, 136), TRect(0, 0, 120, 68)), 1);
    EXPECT_EQ(v.ScreenCentre(), TPoint(60, 34));
    EXPECT_EQ(v.Centre(), part.Center());
    EXPECT_NEAR(v.ScaleY(), scale / 2, 2);
}

TEST(MapViewport, MetresAndPixelsConvertBothWays) {
    const TMapViewport v = MapScreenViewport(TPoint(0, 0), 0, 0);
    // 100 pixels of 10 world units, 1/100,000 degree taken as 10/9 m.
    EXPECT_NEAR(v.PixelsToMetres(100), 1111, 2);
    EXPECT_NEAR(v.MetresToPixels(1111), 100, 1);
    const TMapViewport north = MapScreenViewport(TPoint(741000, 4374000), 0, 0);
    // At this latitude no fixed length is expected, only that both directions use the same factor.
    EXPECT_NEAR(north.MetresToPixels(north.PixelsToMetres(250)), 250, 1);
}

TEST(MapViewport, InverseTransformsClampAndNormalise) {
    TMapViewport v = MapScreenViewport(TPoint(741000, 4374000), 0, 0);
    TPoint w;
    // 1,000,000,000 pixels at 10 units each exceed 32 bits, so the product has to be formed in a
    // wider type and clamped before it is narrowed.
    v.ScreenToWorld(w, TPoint(240, 1000000000));  // far below: beyond 80 degrees south
    EXPECT_EQ(w.y, -8000000);
    v.ScreenToWorld(w, TPoint(-2000000000, 136));
    // Longitude is held at 250 degrees west, well past the date line, so a result can lie outside
    // the usual 180.
    EXPECT_EQ(w.x, -25000000);

    TRect r;
    v.ScreenRectToWorld(r, KScreen);
    EXPECT_LT(r.left, r.right);
    EXPECT_LT(r.top, r.bottom);  // top is the southern edge
    TPoint south;
    // Screen y grows southwards, so the bottom edge of the screen supplies the smaller latitude
    // and becomes the top of the world rectangle.
    v.ScreenToWorld(south, TPoint(0, 272));
    EXPECT_EQ(r.top, south.y);

    // Turned a quarter, the screen's height runs east-west.
    v.SetRotation(9000);
    TRect turned;
    v.ScreenRectToWorld(turned, KScreen);
    // 272 pixels now span longitude and use the X scale, while the 480 pixels of width span
    // latitude at 10 units each, about 4800.
    EXPECT_NEAR(turned.right - turned.left, (int64_t(272) * v.ScaleX()) >> v.ShiftX(), 30);
    EXPECT_NEAR(turned.bottom - turned.top, (int64_t(480) * v.ScaleY()) >> v.ShiftY(), 30);

    TRect clamped = TRect(-100, 4350000, 900000, 4500000);
    v.Setup(TRect(700000, 4300000, 800000, 4400000), KScreen);
    // The answer tells whether an edge was moved. Here three are: left to 700000, right to 800000
    // and bottom to 4400000, while 4350000 already lies inside. A second call finds nothing left
    // to move.
    EXPECT_TRUE(v.ClampToMapBounds(clamped));
    EXPECT_EQ(clamped, TRect(700000, 4350000, 800000, 4400000));
    EXPECT_FALSE(v.ClampToMapBounds(clamped));

    const TPoint points[3] = {TPoint(10, 10), TPoint(400, 30), TPoint(200, 250)};
    TRect box;
    // Every point widens the box, whatever their order. The last argument of 0 leaves it
    // unclipped, and 1 holds it to the map bounds.
    v.ScreenPointsToWorldRect(box, points, 3, 0);
    TPoint w0, w1, w2;
    v.ScreenToWorld(w0, points[0]);
    v.ScreenToWorld(w1, points[1]);
    v.ScreenToWorld(w2, points[2]);
    EXPECT_EQ(box, TRect(std::min({w0.x, w1.x, w2.x}), std::min({w0.y, w1.y, w2.y}), std::max({w0.x, w1.x, w2.x}),
                         std::max({w0.y, w1.y, w2.y})));
    TRect inBounds;
    v.ScreenPointsToWorldRect(inBounds, points, 3, 1);
    EXPECT_GE(inBounds.left, 700000);
}

// ---- shapes

TEST(MapViewport, PointsAndRectanglesGoToTheScreenInPlace) {
    TMapViewport v = test::UnitViewport();
    TPoint points[3] = {TPoint(0, 0), TPoint(10, -5), TPoint(-20, 30)};
    v.ProjectPoints(points, 3);
    EXPECT_EQ(points[0], TPoint(200, 200));
    EXPECT_EQ(points[1], TPoint(210, 205));
    EXPECT_EQ(points[2], TPoint(180, 170));
    TRect screen;
    // Top and bottom change places: the world's bottom edge of 40 becomes the screen's top, 200 -
    // 40 = 160, and its top edge of -20 becomes the bottom, 220.
    v.WorldRectToScreen(screen, TRect(-10, -20, 30, 40));
    EXPECT_EQ(screen, TRect(190, 160, 230, 220));
    // Turned a quarter (east up, north to the left), the box of the turned
    // corners: the southern edge is on the right, the eastern one on top.
    v.SetRotation(9000);
    v.WorldRectToScreen(screen, TRect(-10, -20, 30, 40));
    TPoint southEast;
    v.WorldToScreen(TPoint(30, -20), southEast);
    EXPECT_EQ(screen.right, southEast.x);
    EXPECT_EQ(screen.top, southEast.y);
    // The extents swap: 60 units from south to north become the width and 40 from west to east the
    // height. They stay exact because the sine at 9000 is a full 4096.
    EXPECT_EQ(screen.right - screen.left, 60);
    EXPECT_EQ(screen.bottom - screen.top, 40);
}

TEST(MapViewport, ProjectPolylineDropsRepeatsAndMergesStraightRuns) {
    const TMapViewport v = test::UnitViewport();
    // Steps along an axis merge whatever their lengths, as 10 and then 15 do in "straight down".
    // Sloping steps merge when they are equal: (3, 4) and (3, 4) become (6, 8), and the next (3,
    // 4) no longer matches. A line of several points keeps at least two, even when all fall on one
    // pixel.
    struct TCase {
        const char* iName;
        std::vector<TPoint> iWorld;
        std::vector<TPoint> iScreen;
    } cases[] = {
        {"straight across", {{0, 0}, {10, 0}, {20, 0}, {20, 10}}, {{200, 200}, {220, 200}, {220, 190}}},
        {"straight down", {{0, 0}, {0, 10}, {0, 25}, {5, 25}}, {{200, 200}, {200, 175}, {205, 175}}},
        // Equal steps merge in pairs: the next step is measured against the
        // merged one.
        {"equal steps", {{0, 0}, {3, 4}, {6, 8}, {9, 12}, {9, 0}}, {{200, 200}, {206, 192}, {209, 188}, {209, 200}}},
        {"repeated points", {{0, 0}, {0, 0}, {7, 1}, {7, 1}, {0, 9}}, {{200, 200}, {207, 199}, {200, 191}}},
        {"one pixel", {{4, 4}, {4, 4}, {4, 4}}, {{204, 196}, {204, 196}}},
        {"one point", {{1, 2}}, {{201, 198}}},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        int32_t count = int32_t(c.iWorld.size());
        // The count goes in as the number of world points and comes back as the number kept. The
        // screen points overwrite the front of the same array, and what lies past the count has no
        // meaning afterwards.
        v.ProjectPolyline(c.iWorld.data(), count);
        ASSERT_EQ(count, int32_t(c.iScreen.size()));
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(c.iWorld[size_t(i)], c.iScreen[size_t(i)]) << i;
    }
}

TEST(MapViewport, ProjectShapeKeepsTheTurnsBetweenItsEnds) {
    const TMapViewport v = test::UnitViewport();
    // Steps are offsets, each from the point before. In "a corner" they visit (10, 0), (20, 0) and
    // (20, 10): the first merges into the run and the last lies on the way to (20, 20), which
    // leaves (20, 0), screen (220, 200).
    struct TCase {
        const char* iName;
        TPoint iStart;
        std::vector<TPoint> iSteps;
        TPoint iEnd;
        std::vector<TPoint> iKept;       // screen
        std::vector<TPoint> iKeptWorld;  // start, kept, end
    } cases[] = {
        {"a corner", {0, 0}, {{10, 0}, {10, 0}, {0, 10}}, {20, 20},
         {{220, 200}}, {{0, 0}, {20, 0}, {20, 20}}},
        {"a repeat and a merge", {0, 0}, {{5, 5}, {0, 0}, {5, 5}, {5, -5}}, {15, -20},
         {{210, 190}, {215, 195}}, {{0, 0}, {10, 10}, {15, 5}, {15, -20}}},
        {"the last point on the way to the end", {0, 0}, {{0, 10}, {10, 0}}, {20, 10},
         {{200, 190}}, {{0, 0}, {0, 10}, {20, 10}}},
        {"the last point on the end", {0, 0}, {{3, 7}, {4, 1}}, {7, 8},
         {{203, 193}}, {{0, 0}, {3, 7}, {7, 8}}},
        {"no steps", {1, 1}, {}, {9, 9}, {}, {{1, 1}, {9, 9}}},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        // Copies, because the call replaces both ends with their screen positions, and the steps
        // with the kept points as absolute screen positions.
        TPoint start = c.iStart, end = c.iEnd;
        int32_t count = int32_t(c.iSteps.size());
        // Room for each step and both ends, in case no point is dropped. World entry i + 1 belongs
        // to kept point i.
        std::vector<TPoint> world(c.iSteps.size() + 2);
        v.ProjectShapeKeepWorld(start, end, count, c.iSteps.data(), world.data());
        EXPECT_EQ(start, TPoint(200 + c.iStart.x, 200 - c.iStart.y));
        EXPECT_EQ(end, TPoint(200 + c.iEnd.x, 200 - c.iEnd.y));
        ASSERT_EQ(count, int32_t(c.iKept.size()));
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(c.iSteps[size_t(i)], c.iKept[size_t(i)]) << i;
        for (int32_t i = 0; i < count + 2; ++i) EXPECT_EQ(world[size_t(i)], c.iKeptWorld[size_t(i)]) << i;
    }
}

TEST(MapViewport, LineShapesWithAttributesDropOnlyRepeats) {
    const TMapViewport v = test::UnitViewport();
    // Attributes move along with the points, so both lists shrink together and keep one entry more
    // at each end. Of a repeat's two attributes the larger without its sign survives: 2 and -5
    // leave -5.
    struct TCase {
        const char* iName;
        std::vector<TPoint> iSteps;
        std::vector<int8_t> iAttrs;  // start, steps, end
        TPoint iEnd;
        std::vector<TPoint> iKept;
        std::vector<int8_t> iKeptAttrs;
    } cases[] = {
        // A straight run keeps its points when they carry attributes.
        {"straight", {{10, 0}, {10, 0}}, {0, 0, 0, 0}, {30, 0}, {{210, 200}, {220, 200}}, {0, 0, 0, 0}},
        // A repeat goes, passing on its larger attribute.
        {"repeat", {{10, 0}, {0, 0}}, {1, 2, -5, 3}, {20, 10}, {{210, 200}}, {1, -5, 3}},
        // The first point stays on the start when its attribute differs.
        {"first on the start", {{0, 0}, {10, 0}}, {0, 4, 4, 0}, {10, 10}, {{200, 200}, {210, 200}}, {0, 4, 4, 0}},
        {"first on the start, same", {{0, 0}, {10, 0}}, {2, 2, 1, 0}, {10, 10}, {{210, 200}}, {2, 1, 0}},
        // The last point goes when it is the end with the end's attribute.
        {"end repeated", {{10, 0}, {0, 10}}, {0, 1, 6, 6}, {10, 10}, {{210, 200}}, {0, 1, 6}},
        {"end repeated, other attribute", {{10, 0}, {0, 10}}, {0, 1, 5, 6}, {10, 10}, {{210, 200}, {210, 190}}, {0, 1, 5, 6}},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TLineRec line;
        // The record points into the vectors of the case, so the call rewrites them in place and
        // the checks below read the results there. The count is held in 8 bits, which limits a
        // record to 255 points.
        line.iData = c.iSteps.data();
        line.iCount = uint8_t(c.iSteps.size());
        line.iPointAttrs = c.iAttrs.data();
        TPoint start(0, 0), end = c.iEnd;
        std::vector<TPoint> world(c.iSteps.size() + 2);
        v.ProjectLineShapeKeepWorld(start, end, line, world.data());
        ASSERT_EQ(line.iCount, c.iKept.size());
        for (size_t i = 0; i < c.iKept.size(); ++i) EXPECT_EQ(c.iSteps[i], c.iKept[i]) << i;
        for (size_t i = 0; i < c.iKeptAttrs.size(); ++i) EXPECT_EQ(c.iAttrs[i], c.iKeptAttrs[i]) << i;
        // The end's world position follows the last kept point, so its index moves with the new
        // count.
        EXPECT_EQ(world[line.iCount + 1], c.iEnd);
    }
    // Without attributes the record's shape merges like any shape.
    std::vector<TPoint> steps = {{10, 0}, {10, 0}};
    TLineRec line;
    line.iData = steps.data();
    line.iCount = 2;
    TPoint start(0, 0), end(30, 0);
    // The points (10, 0) and (20, 0) both lie on the straight way to (30, 0), so none is left
    // between the ends. With attributes the same line kept both.
    v.ProjectLineShape(start, end, line);
    EXPECT_EQ(line.iCount, 0);
}

}  // namespace

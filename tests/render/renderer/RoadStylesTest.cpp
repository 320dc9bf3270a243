// Pen widths, the derived style table, road styles by class and the small
// line shapes, each against values worked out by hand from the rules.
#include <gtest/gtest.h>

#include "graphics/canvas/Palette.h"
#include "render/renderer/MapColourScheme.h"
#include "render/renderer/RoadStyles.h"

namespace {

// In these rows the effective scale is the Y scale over 16 at zoom level 6 and the Y scale itself
// at level 2, so 256 and 16 both give 16 and the same pens. Pens widen as s shrinks: effective
// scale 2 gives s = 200, while 1 would give 100 but is held at 150, so the motorway grows from 29
// to 39 instead of doubling.
TEST(PenWidths, FollowTheScaleTheTargetAndTheView) {
    const struct {
        int32_t iScaleY, iZoom, iWidth, iHeight, iPerspective, iEffective;
        TPenWidths iExpected;
    } cases[] = {
        // s = 1600 on a small screen: the flat raises lift the minor classes to 4.
        {256, 6, 480, 272, 0, 16, {5, 6, 6, 4, 4, 4, 4}},
        // On 800 x 480 a flat view works with s x 2/3, a perspective one with s x 3/2.
        {256, 6, 800, 480, 0, 16, {6, 6, 6, 5, 5, 4, 4}},
        {256, 6, 800, 480, 1, 16, {5, 6, 6, 4, 2, 2, 2}},
        // Far out the floor c = 2 holds the motorways; close in s stops at 150.
        {16384, 6, 480, 272, 0, 1024, {4, 2, 2, 1, 1, 1, 1}},
        {32, 6, 480, 272, 0, 2, {16, 29, 19, 22, 22, 20, 15}},
        {16, 6, 480, 272, 0, 1, {20, 39, 25, 29, 29, 26, 20}},
        // Zoom level 2 keeps the whole Y scale.
        {16, 2, 480, 272, 0, 16, {5, 6, 6, 4, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iScaleY << "/" << c.iZoom << " " << c.iWidth << "x" << c.iHeight
                                        << (c.iPerspective ? " 3D" : " 2D"));
        const TPenWidths w = ComputePenWidths(c.iScaleY, c.iZoom, c.iWidth, c.iHeight, c.iPerspective, c.iEffective);
        const TPenWidths& e = c.iExpected;
        EXPECT_EQ(w.iBase, e.iBase);
        EXPECT_EQ(w.iMotorway, e.iMotorway);
        EXPECT_EQ(w.iMotorwayOther, e.iMotorwayOther);
        EXPECT_EQ(w.iClass12, e.iClass12);
        EXPECT_EQ(w.iClass34, e.iClass34);
        EXPECT_EQ(w.iClass56, e.iClass56);
        EXPECT_EQ(w.iClass78, e.iClass78);
    }
}

// The low bits of the class byte carry the class, the higher ones the form: 0x20 is still a
// motorway but takes its casing of 5 from iMotorwayOther, and 0x42 is class 2 with the ramp's fill
// style 24.
TEST(RoadStyle, ByClassFormAndFlags) {
    TRoadStyleView flat;
    flat.iPens = {6, 6, 5, 5, 5, 4, 4};
    flat.iEffectiveScale = 16;
    flat.iNextRoadDetail = 2;
    TRoadStyleView tilted = flat;
    tilted.iPerspective = 1;
    TRoadStyleView narrow = flat;
    narrow.iPens.iClass34 = 2;
    narrow.iPens.iClass56 = 3;
    // Copied only after narrow has its pens, so iClass56 stays 3 and the two class 6 rows differ
    // in their group alone.
    TRoadStyleView wider = narrow;
    wider.iPens.iClass34 = 3;
    wider.iNextRoadDetail = 4;
    constexpr uint32_t KClosed = 0x18, KFlag4 = 0x04;
    // The pen width decides which part of a class 3 road remains: pen 5 gives a fill of 3, pen 3 a
    // fill of 2, and pen 2 a casing of 2 with no fill.
    const struct {
        const char* iWhat;
        int32_t iClassByte;
        uint32_t iFlags;
        const TRoadStyleView& iView;
        int32_t iGroup, iCasingWidth, iCasingStyle, iFillWidth, iFillStyle;
    } cases[] = {
        {"motorway", 0x00, 0, flat, 4, 6, 17, 2, 18},
        {"closed motorway: no casing, fill style 2", 0x00, KClosed, flat, 4, 0, 17, 2, 2},
        {"motorway in perspective", 0x00, 0, tilted, 4, 6, 17, 4, 18},
        {"motorway of another form", 0x20, 0, flat, 4, 5, 17, 3, 18},
        {"class 1", 0x01, 0, flat, 5, 5, 21, 1, 22},
        {"closed class 2", 0x02, KClosed, flat, 6, 0, 21, 1, 4},
        {"class 3, wide", 0x03, 0, flat, 7, 0, 28, 3, 34},
        {"class 3, width 2: casing alone", 0x03, 0, narrow, 7, 2, 30, 0, 34},
        {"class 3, width 3: fill 2 alone", 0x03, 0, wider, 7, 0, 28, 2, 34},
        {"class 4 in perspective at 16: raised by 2", 0x04, 0, tilted, 8, 0, 29, 5, 35},
        {"closed class 4", 0x04, KClosed, flat, 11, 0, 6, 3, 1},
        {"class 5, width 4", 0x05, 0, flat, 9, 0, 37, 2, 40},
        {"class 6, width 3: the casing takes the fill style", 0x06, 0, narrow, 10, 3, 43, 0, 43},
        {"class 6 drawn with class 5 when the next scale's detail is 4", 0x06, 0, wider, 9, 3, 43, 0, 43},
        {"closed class 7", 0x07, KClosed, flat, 11, 4, 9, 2, 1},
        {"class 8 in perspective", 0x08, 0, tilted, 10, 0, 37, 4, 46},
        {"flag 4", 0x01, KFlag4, flat, 5, 5, 51, 1, 52},
        {"flag 4 on a ramp is cleared", 0x42, KFlag4, flat, 6, 5, 21, 1, 24},
        {"ferry", 0x09, 0, flat, -1, 0, 0, 0, 0},
        {"above 11", 0x0C, 0, flat, 10, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iWhat);
        TRoadStyle style;
        EXPECT_EQ(GetRoadStyle(c.iClassByte, c.iFlags, c.iView, style), c.iGroup);
        EXPECT_EQ(style.iCasingWidth, c.iCasingWidth);
        EXPECT_EQ(style.iFillWidth, c.iFillWidth);
        // Group -1 puts the line in no group, so its style numbers do not count, but its widths
        // must still be 0.
        if (c.iGroup < 0) continue;
        EXPECT_EQ(style.iCasingStyle, c.iCasingStyle);
        EXPECT_EQ(style.iFillStyle, c.iFillStyle);
    }
}

// Build takes colours from the scheme, so the scheme has to be filled first.
TEST(StyleTable, StylesRaisedAndTunnelCopiesAndBorders) {
    CPalette palette;
    TMapColourScheme scheme;
    scheme.SetDefaultColourScheme(8, palette);
    TStyleTable table;
    table.Build(scheme, palette);
    const struct {
        int32_t iStyle, iIndex;
    } entries[] = {
        {0, scheme.iBackground},        {1, scheme.iLineColours[7]},   {16, scheme.iNamed[EColourBlack]},
        {19, scheme.iNamed[EColourWhite]}, {22, scheme.iLineColours[14]}, {54, scheme.iLineColours[1]},
        {53, scheme.iLineColours[42]},  {63, scheme.iLineColours[44]},  {10, 0},
        // Line 44 is (0, 128, 0): style 61 is the palette colour nearest to half of it.
        {61, NearestColourIndex(0, 64, 0)}, {57, palette.NearestColourRgb(0xE90000)},
        {60, palette.NearestColourRgb(0xF8E300)},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.iStyle);
        EXPECT_EQ(table.iIndex[e.iStyle], e.iIndex);
        // A style with the raised or tunnel bit set indexes its own entry, which must hold the
        // plain style's colour.
        EXPECT_EQ(table.iIndex[e.iStyle | KStyleRaised], e.iIndex);
        EXPECT_EQ(table.iIndex[e.iStyle | KStyleTunnel], e.iIndex);
        EXPECT_EQ(table.iRgb[e.iStyle], palette.Colour565(e.iIndex));
    }
    // For the road fills 18 and 22 the fallback is the casing GetRoadStyle pairs them with, 17 and
    // 21. The raised bit is dropped on the way, and casing 21 itself falls back to 0.
    const struct {
        int32_t iStyle, iFallback;
    } borders[] = {{18, 17}, {19, 16}, {22, 21}, {24, 21}, {30, 28}, {35, 29}, {46, 37}, {52, 51}, {63, 61},
                   {22 | KStyleRaised, 21}, {21, 0}, {0, 0}};
    for (const auto& b : borders) EXPECT_EQ(table.iFallback[b.iStyle], b.iFallback) << b.iStyle;
}

TEST(LineShapes, FixedAreasArrowsAndTriangles) {
    // Inside the first area (right and bottom exclusive) the flag goes.
    uint32_t flags = 0x1C;
    // 0x1C is 0x18 plus 0x04, so the result shows that one bit goes and the others survive. At x =
    // -7078, the excluded right edge, the call returns 0 and leaves the flags alone.
    EXPECT_EQ(FixedAreaLineCorrection(flags, TPoint(-10000, 5150000)), 1);
    EXPECT_EQ(flags, 0x18u);
    flags = 0x04;
    EXPECT_EQ(FixedAreaLineCorrection(flags, TPoint(-7078, 5150000)), 0);
    EXPECT_EQ(flags, 0x04u);
    EXPECT_EQ(FixedAreaLineCorrection(flags, TPoint(918000, 4546000)), 1);

    EXPECT_EQ(OneWayArrowSize(2), 112);
    EXPECT_EQ(OneWayArrowSize(10), 48);
    EXPECT_EQ(OneWayArrowSize(40), 48);

    // East from (5, 5): the apex 4 ahead, the corners 2 either side.
    TPoint triangle[3];
    // The first two points give only the direction, the third the place. The apex is stored in the
    // middle, between the two corners.
    MakeTriangleFlat(triangle, TPoint(0, 0), TPoint(10, 0), TPoint(5, 5), 4, 2);
    EXPECT_EQ(triangle[0], TPoint(5, 7));
    EXPECT_EQ(triangle[1], TPoint(9, 5));
    EXPECT_EQ(triangle[2], TPoint(5, 3));
    // In world units at 60 degrees north a step of x is worth half a step of y.
    MakeTriangleWorld(triangle, TPoint(0, 6000000), TPoint(0, 6000100), TPoint(1000, 6000000), 40, 20);
    // The apex moves 40 along y unscaled, while the half width of 20 becomes 20 / cos 60° = 40 in
    // x; the tolerance of 1 allows for rounding.
    EXPECT_EQ(triangle[1], TPoint(1000, 6000040));
    EXPECT_EQ(triangle[0].y, 6000000);
    EXPECT_NEAR(triangle[0].x, 1000 - 40, 1);
    EXPECT_NEAR(triangle[2].x, 1000 + 40, 1);
}

}  // namespace

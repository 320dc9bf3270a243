/*
 * Checks how map view options get their defaults, copy themselves and pick road, area and
 * node-class detail for a map scale. A fake host supplies the device model and a fake draw source
 * stands in for the map, so the tests need neither a device nor map data. Expected values sit in
 * tables that pair the scales on both sides of many thresholds, and a failure names its row. The
 * last test runs the whole path: viewport to effective scale, then scale to the detail fields of
 * the options.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "render/renderer/DetailSelection.h"
#include "render/renderer/MapViewOptions.h"
#include "tests/device/DeviceTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "view/MapViewport.h"

namespace {

// A host that gave only a device model number.
struct TModelHost : test::TFakeHost {
    explicit TModelHost(int32_t aModel) {
        iModel = aModel;
        // Registers this object as the source of device values. A default-constructed
        // TMapViewOptions reads the model while it is built, so the host has to be declared before
        // the options.
        SetHostValues(this);
    }
    // Unregisters on scope exit, so later tests are not left with a pointer to a destroyed host.
    ~TModelHost() override { SetHostValues(nullptr); }
};

TMapViewport ViewportAt(int32_t aZoomLevel, int32_t aScale) {
    TMapViewport v;
    v.SetZoomLevel(aZoomLevel);
    v.SetScale(aScale);
    return v;
}

TEST(MapViewOptions, DefaultsDrawAFlatDayMapWithEverythingButTheExtras) {
    const TModelHost host(1);
    const TMapViewOptions o;
    const struct {
        const char* iName;
        int32_t iValue, iDefault;
    } fields[] = {
        {"view id", o.iViewId, -1},          {"perspective", o.iPerspective, 0},   {"driving view", o.iDrivingView, 0},
        {"route", o.iShowRoute, 1},          {"one-way arrows", o.iShowOneWayArrows, 1},
        {"points", o.iShowPoints, 1},        {"line name", o.iShowLineName, 0},     {"avoid mask", o.iAvoidDisplayMask, 3},
        {"borders", o.iShowBorders, 1},      {"areas", o.iShowAreas, 1},            {"smoothing", o.iPerspectiveSmoothing, 1},
        {"raster", o.iShowRasterImages, 0},  {"night", o.iNight, 0},                {"window parameter", o.iRouteWindowParameter, 1},
        {"route generation", o.iRouteGeneration, -1}, {"manoeuvre", o.iManoeuvreReference, -1},
        {"first detail", o.iFirstDetail, 5}, {"second detail", o.iSecondDetail, 255}, {"node class", o.iMaxNodeClass, 15},
        {"poi grid", o.iPoiGrid, 1},         {"label slots", o.iLabelSlots, 20},    {"pois", o.iShowPois, 1},
        {"favourites", o.iShowFavourites, 0}, {"traffic", o.iShowTraffic, 0},       {"marker mode", o.iRouteMarkerMode, 1},
        {"font", o.iFontIndex, 3},           {"cover location road", o.iLabelsMayCoverLocationRoad, 1},
        {"distance", o.iDistance, -1},       {"highlight flags", o.iHighlightFlags, 1},
        {"current line from", o.iCurrentLine.iFrom, -1}, {"current line to", o.iCurrentLine.iTo, -1},
        {"current line name", o.iCurrentLine.iNameId, -1},
    };
    // EXPECT rather than ASSERT, so one run reports every default that differs.
    for (const auto& f : fields) EXPECT_EQ(f.iValue, f.iDefault) << f.iName;
    EXPECT_EQ(o.iLocation.iKind, ELocationEmpty);
    EXPECT_EQ(o.iRoadList.Count(), 0);
    TPatchedRoundabout roundabout;
    // 0 means that no roundabout is highlighted; the argument is an output filled only for the
    // caller to read after a 1.
    EXPECT_EQ(o.GetHighlightedRoundabout(roundabout), 0);
    for (CSprite* sprite : o.iRoundaboutSprites) EXPECT_EQ(sprite, nullptr);
}

TEST(MapViewOptions, TheDeviceModelDecidesLabelSlotsAndFont) {
    const struct {
        // Neighbouring models show that the choice goes by exact numbers: 21 has 20 slots but 22
        // has 40, and font 5 covers 2001 to 2003 while 2000 and 2004 keep font 3.
        int32_t iModel, iSlots, iFont;
    } cases[] = {{12, 40, 3}, {13, 40, 3}, {22, 40, 3}, {29, 40, 3}, {30, 40, 3}, {42, 40, 3}, {21, 20, 3},
                 {2000, 20, 3}, {2001, 20, 5}, {2003, 20, 5}, {2004, 20, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iModel);
        TMapViewOptions o;
        o.ResetForModel(c.iModel);
        EXPECT_EQ(o.iLabelSlots, c.iSlots);
        EXPECT_EQ(o.iFontIndex, c.iFont);
        EXPECT_EQ(IsLargeLabelModel(c.iModel), c.iSlots == 40 ? 1 : 0);
    }
    // Reset asks the device.
    const TModelHost host(2002);
    TMapViewOptions o;
    // No explicit reset is needed here: the constructor has already applied model 2002, which lies
    // in the font 5 range.
    EXPECT_EQ(o.iFontIndex, 5);
    EXPECT_EQ(IsLargeLabelDevice(), 0);
}

TEST(MapViewOptions, CopiesCarryEveryFieldAndOwnTheirLists) {
    TMapViewOptions a;
    a.iViewId = 26;
    a.iPosition = TPoint(741000, 4374000);
    a.iLocation.iKind = ELocationOnLine;
    a.iLocation.iPoint = TPoint(1, 2);
    const TRoadID roads[3] = {5, 6, 7};
    a.iRoadList.AppendArray(roads, 3);
    a.iHighlightedRoundabout.iPosition = TPoint(10, 20);
    a.iHighlightedRoundabout.iValue1 = 3;
    // Not a real sprite, just a distinct non-null address. The test only compares it, so it
    // depends on the options carrying the pointer without owning or dereferencing the sprite.
    CSprite* sprite = reinterpret_cast<CSprite*>(&a);
    a.iRoundaboutSprites[2] = sprite;
    // The default is -1, so a copy that missed this field would not hold 0.
    a.iDistance = 0;

    TMapViewOptions b(a);
    EXPECT_EQ(b.iViewId, 26);
    EXPECT_EQ(b.iPosition, a.iPosition);
    EXPECT_EQ(b.iLocation.iKind, ELocationOnLine);
    EXPECT_EQ(b.iLocation.iPoint, TPoint(1, 2));
    ASSERT_EQ(b.iRoadList.Count(), 3);
    EXPECT_EQ(b.iRoadList[2], 7u);
    EXPECT_EQ(b.iRoundaboutSprites[2], sprite);
    EXPECT_EQ(b.iDistance, 0);
    TPatchedRoundabout roundabout;
    ASSERT_EQ(b.GetHighlightedRoundabout(roundabout), 1);
    EXPECT_EQ(roundabout.iPosition, TPoint(10, 20));
    EXPECT_EQ(roundabout.iValue1, 3);

    // Built first and assigned afterwards, to exercise the assignment operator; b went through the
    // copy constructor.
    TMapViewOptions c;
    c = b;
    // Emptying the middle copy must change neither its source a nor its own copy c, which shows
    // that no two of them share list storage.
    b.iRoadList.Reset();
    EXPECT_EQ(c.iRoadList.Count(), 3);
    EXPECT_EQ(a.iRoadList.Count(), 3);

    // Reset leaves the positions alone and empties the rest.
    c.Reset();
    EXPECT_EQ(c.iPosition, a.iPosition);
    EXPECT_EQ(c.iRoadList.Count(), 0);
    EXPECT_EQ(c.iLocation.iKind, ELocationEmpty);
    EXPECT_EQ(c.GetHighlightedRoundabout(roundabout), 0);
    EXPECT_EQ(c.iRoundaboutSprites[2], nullptr);
}

TEST(MapViewOptions, EffectiveScaleDropsFractionBitsFromZoomLevelThree) {
    const struct {
        // From level 3 on, the scale is shifted right by the level minus 2: level 4 turns 40 into
        // 40 >> 2 = 10, and level 6 turns 4800 into 4800 >> 4 = 300. Levels 1 and 2 leave it as it
        // is.
        int32_t iZoom, iScale, iEffective;
    } cases[] = {{2, 40, 40}, {1, 40, 40}, {3, 40, 20}, {4, 40, 10}, {6, 640, 40}, {6, 4800, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iZoom);
        EXPECT_EQ(ScaleByDetailLevel(ViewportAt(c.iZoom, c.iScale)), c.iEffective);
    }
}

// ---- detail by scale

TEST(DetailSelection, RoadDetailFollowsTheViewTheMapAndItsFormat) {
    // Rows differ in few inputs, so each shows one influence. At scale 300 a flat European map
    // gives 1 in the older format and 2 in the newer, and the coarse option takes the newer back
    // to 1.
    struct TCase {
        const char* iName;
        int32_t iDriving, iAreaParameter, iCoarse, iNewer, iEurope, iScale;
        int32_t iDetail;
    } cases[] = {
        {"flat, close", 0, 0, 0, 1, 1, 10, 5},
        {"flat, 24", 0, 0, 0, 1, 1, 24, 4},
        {"flat, 48", 0, 0, 0, 1, 1, 48, 3},
        {"flat, 128", 0, 0, 0, 1, 1, 128, 2},
        {"flat older, 300", 0, 0, 0, 0, 1, 300, 1},
        {"flat newer, 300", 0, 0, 0, 1, 1, 300, 2},
        {"flat newer coarse, 300", 0, 0, 1, 1, 1, 300, 1},
        {"flat newer, 2048", 0, 0, 0, 1, 1, 2048, 0},
        {"flat newer, 4096", 0, 0, 0, 1, 1, 4096, -1},
        {"flat older, 2048", 0, 0, 0, 0, 1, 2048, -1},
        {"flat outside Europe, 300", 0, 0, 0, 0, 0, 300, 2},
        {"flat outside Europe, 47", 0, 0, 0, 1, 0, 47, 5},
        {"flat outside Europe, 48", 0, 0, 0, 1, 0, 48, 4},
        {"driving, 19", 1, 0, 0, 1, 1, 19, 4},
        {"driving, 25", 1, 0, 0, 1, 1, 25, 3},
        {"driving, 26", 1, 0, 0, 1, 1, 26, 2},
        {"driving newer, 300", 1, 0, 0, 1, 1, 300, 0},
        {"driving older, 300", 1, 0, 0, 0, 1, 300, -1},
        {"driving newer coarse, 300", 1, 0, 1, 1, 1, 300, 0},  // the driving view looks at the format only
        {"driving outside Europe, 300", 1, 0, 0, 1, 0, 300, 0},
        {"area parameter, 24", 1, 1, 0, 1, 1, 24, 4},
        {"area parameter, 33", 1, 1, 0, 1, 1, 33, 2},
        {"area parameter newer, 193", 1, 1, 0, 1, 1, 193, 1},
        {"area parameter newer coarse, 193", 1, 1, 1, 1, 1, 193, 0},
        {"area parameter older, 385", 1, 1, 0, 0, 1, 385, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        // Map and options are built anew for each row, so no flag carries over from the row
        // before.
        test::TFakeDrawSource map;
        map.iNewer = c.iNewer;
        map.iEurope = c.iEurope;
        TMapViewOptions options;
        options.iDrivingView = c.iDriving;
        options.iAreaDetailParameter = c.iAreaParameter;
        options.iCoarseRoadDetail = c.iCoarse;
        EXPECT_EQ(RoadDetailForScale(map, c.iScale, options), c.iDetail);
    }
    test::TFakeDrawSource noRoads;
    // A map whose default detail is -1 yields -1 even at scale 10, where the first row of the
    // table gets 5.
    noRoads.iDefaultDetail = -1;
    EXPECT_EQ(RoadDetailForScale(noRoads, 10, TMapViewOptions()), -1);
}

TEST(DetailSelection, AreaDetailAndNodeClassByScale) {
    const test::TFakeDrawSource map;
    // The driving view keeps the finest areas only below 19, other views
    // below 25: at 20 the driving view has dropped to 5 already.
    const struct {
        // Upper limits belong to the finer step: 48 still gives 5 and 49 gives 4, 192 gives 3 and
        // 193 gives 2.
        int32_t iScale, iDriving, iDetail;
    } areas[] = {{20, 1, 5}, {20, 0, 255}, {18, 1, 255}, {19, 1, 5}, {24, 0, 255}, {25, 0, 5}, {48, 0, 5},
                 {49, 0, 4}, {72, 1, 4}, {73, 1, 3}, {192, 0, 3}, {193, 0, 2}, {385, 0, 1}, {1025, 1, 0}};
    for (const auto& a : areas) EXPECT_EQ(AreaDetailForScale(map, a.iScale, a.iDriving), a.iDetail) << a.iScale;

    test::TFakeDrawSource low;
    // With a minimum of 0 the lower limit cannot hide the class chosen by scale.
    low.iMinimumClass = 0;
    test::TFakeDrawSource abroad = low;
    abroad.iEurope = 0;
    const struct {
        // Outside Europe the same class lasts to larger scales: class 10 appears at 48 in iClass
        // but at 96 in iAbroad. In the rows with iChina set, both maps agree.
        int32_t iScale, iChina, iClass, iAbroad;
    } classes[] = {{7, 0, 15, 15},  {8, 0, 14, 15}, {47, 0, 14, 14},  {48, 0, 10, 14}, {96, 0, 9, 10},
                   {128, 0, 8, 10}, {192, 0, 7, 9}, {256, 0, 6, 8},   {700, 1, 14, 14}, {701, 1, 7, 7},
                   {8401, 1, 5, 5}, {60000, 1, 5, 5}, {60001, 1, 4, 4}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.iScale);
        EXPECT_EQ(NodeClassForScale(low, c.iScale, 0, 0, c.iChina), c.iClass);
        EXPECT_EQ(NodeClassForScale(abroad, c.iScale, 0, 0, c.iChina), c.iAbroad);
    }
    // Never below the map's own minimum.
    test::TFakeDrawSource villages = low;
    villages.iMinimumClass = 9;
    // Scale 256 already gives class 6 without a limit, so at 300 the minimum of 9 takes over. At
    // 10 the scale gives 14, which is above the minimum and stays.
    EXPECT_EQ(NodeClassForScale(villages, 300, 0, 0), 9);
    EXPECT_EQ(NodeClassForScale(villages, 10, 0, 0), 14);
}

TEST(DetailSelection, ScreensSelectAllThreeForTheirViewport) {
    test::TFakeDrawSource map;
    map.iMinimumClass = 6;
    const TMapViewport viewport = ViewportAt(6, 4800);  // effective scale 300
    TMapViewOptions options;
    options.SelectLayersForScale(viewport, map);
    // Lowered from the default of 15. The road detail of 2 below fits scale 300; the raw 4800
    // would lie beyond 4096, where the table has -1.
    EXPECT_EQ(options.iMaxNodeClass, 6);
    EXPECT_EQ(options.iFirstDetail, 2);
    EXPECT_EQ(options.iSecondDetail, 2);
    options.iMaxNodeClass = 3;  // a screen that asked for the largest places only keeps that
    options.iDrivingView = 1;
    options.SelectLayersForScale(viewport, map, 1);
    EXPECT_EQ(options.iMaxNodeClass, 3);
    // The driving view gets coarser roads at the same scale: 0 instead of the 2 selected for the
    // flat view.
    EXPECT_EQ(options.iFirstDetail, 0);
}

}  // namespace

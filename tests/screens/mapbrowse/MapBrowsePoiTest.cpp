// The open map's points of interest on the map: the environment hands the
// point sets to the map screens' render delegate, so the browser and the
// driving view draw the Monaco points with their categories' icons.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/environment/MapOverlayPlaces.h"
#include "app/settings/GameSettings.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "render/renderer/MapRenderer.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"

using browsetest::TBrowseOptions;
using browsetest::TMapBrowser;

TEST(MapBrowsePoi, MonacoPointsAreDrawnWithTheirIcons) {
    TBrowseOptions options;
    options.iWords = {{667, 1}};  // points of interest shown
    TMapBrowser browser(options);
    ASSERT_TRUE(browser.Started());
    CGameEnvironment& environment = browser.Environment();
    ASSERT_NE(environment.GetPoiSets(), nullptr);
    ASSERT_GT(environment.GetPoiCategories()->Count(), 0);
    browser.Open();
    // Around the Casino of Monte-Carlo at 10 level units.
    browser.Screen().SetCentreAndScale(TPoint(742380, 4373960), 10);
    browser.Screen().StartDrawing(0);
    browser.Settle();
    // The delegate kept the points it drew.
    CMapBrowseGadget& screen = browser.Screen();
    const CRenderPoiCallback& pois = screen.RenderDelegate().PoiCallback();
    ASSERT_GT(pois.Count(), 3);
    // Each drawn point's category is one of the map's and has a resource
    // icon of the main pack (the compiler's categories).
    CPoiCategories& categories = *environment.GetPoiCategories();
    for (int32_t i = 0; i < pois.Count(); ++i) {
        const TPoiRecord& record = pois.Entry(i);
        ASSERT_TRUE(categories.Valid(record.iCategory));
        EXPECT_GE(DefaultPoiResourceIcon(categories.GetId(record.iCategory)), 0) << categories.GetId(record.iCategory);
        EXPECT_NE(environment.GetPoiIcon(record.iCategory, 0, 0), nullptr);
    }
    browser.WritePicture("pois");
    // Switched off, none is drawn.
    (*environment.GetSettings())[667] = 0;
    screen.SetCentreAndScale(TPoint(742390, 4373960), 10);
    screen.StartDrawing(0);
    browser.Settle();
    EXPECT_EQ(environment.MapRenderer()->Options().iShowPois, 0);
}

// Traffic on the screens' own maps: the map browser with its traffic switch
// on draws the three Monaco incidents that the environment's traffic
// manager holds over its finished picture (flow lines along the streets,
// the closure beneath the others, icons at the incidents), builds them again
// only when traffic or the view changes and moves the arrows frame by
// frame; and the main menu's traffic items take their faces and states from
// the traffic menu screen.
#include <gtest/gtest.h>

#include <set>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/MapViewOptions.h"
#include "render/traffic/TrafficAnimation.h"
#include "render/traffic/TrafficMapOverlay.h"
#include "routing/PlanPlaces.h"
#include "routing/route/Route.h"
#include "screens/drivingview/routestatus/RouteStatusPlanner.h"
#include "screens/drivingview/routestatus/StatusGadget.h"
#include "screens/mainmenu/MainMenuServices.h"
#include "screens/mapbrowse/MapBrowseGadget.h"
#include "screens/traffic/TrafficInfoGadget.h"
#include "screens/traffic/TrafficScreensInstall.h"
#include "screens/traffic/TrafficMenu.h"
#include "tests/screens/traffic/TrafficScreensTestSupport.h"
#include "traffic/store/TrafficManager.h"
#include "view/MapViewport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace traffic_moving_map_test {

using traffictest::TmcEvent;

namespace {

constexpr uint32_t KJam = 31, KClosure = 32, KSlow = 33;

// The map browser's and the route summary's classes, registered before
// the navigator starts.
struct TWithMapBrowser {
    TWithMapBrowser() {
        AddMapBrowseScreenClasses();
        AddRouteStatusScreenClasses();
    }
};

// A device whose traffic service answers: the traffic features' run-time
// conditions hold.
class TTrafficConditions : public desttest::TFeatureConditions {
public:
    int32_t TrafficServiceAvailable() override { return 1; }
    int32_t IsTmcReceiverAttached() override { return 1; }
};

desttest::TOptions Options() {
    desttest::TOptions options;
    options.iWords = {{12, 1}, {72, 1}, {5, 0}};
    // Traffic on the route summary; the summary as its own screen.
    options.iFeatures = {{157, 1}, {212, 0}};
    return options;
}

class TrafficOnScreenMaps : public testing::Test {
protected:
    TrafficOnScreenMaps() : iTraffic(Options()) {}
    void SetUp() override {
        ASSERT_TRUE(iTraffic.Ready()) << iTraffic.Error();
        ASSERT_TRUE(iTraffic.UseEnvironmentTraffic());
        iTraffic.DeliverToEnvironment({TmcEvent(KJam, 1, 100, 9, 10), TmcEvent(KClosure, 8, 200, 6, 0),
                                       TmcEvent(KSlow, 2, 800, 5, 20)});
        ASSERT_EQ(Manager().IncidentCount(), 3);
        iArea = IncidentsArea();
    }
    CTrafficManager& Manager() { return *iTraffic.EnvironmentManager(); }
    desttest::TDestinationUi& Ui() { return iTraffic.Ui(); }
    CMapBrowseGadget* Browser() { return Ui().Screen<CMapBrowseGadget>(26); }
    TRect IncidentsArea() {
        TRect area;
        for (uint32_t id : {KJam, KClosure, KSlow}) {
            const CTrafficIncident& n = *Manager().IncidentAt(Manager().FindIncident(id));
            if (area.IsEmpty()) area = n.iBounds;
            else area.Union(n.iBounds);
        }
        return area;
    }
    // The browser over the three incidents with the traffic switch as given,
    // its pass finished.
    void Browse(int32_t aTraffic) {
        iRecord.Reset();
        iRecord.iShowTraffic = aTraffic;
        iRecord.iCentre = iArea.Center();
        Ui().Open(26, &iRecord, 4711);
        ASSERT_EQ(Ui().Current(), 26);
        Ui().Settle();
        CMapBrowseGadget& b = *Browser();
        TPoint centre = iArea.Center();
        b.Viewport().SetScale(b.Viewport().ScaleToFit(iArea, 115), &centre);
        b.StartDrawing(0);
        Settle();
    }
    void Settle() {
        for (int32_t i = 0; i < 400 && Browser()->Drawing(); ++i) Ui().Frames(1);
        Ui().Frames(2);
    }
    int32_t CountColour(uint32_t aRgb, const TRect& aArea) {
        CCanvas& screen = *iTraffic.Environment().Screen();
        const CPalette& palette = *screen.Palette();
        const int32_t want = palette.Colour565(palette.NearestColourRgb(aRgb));
        int32_t n = 0;
        for (int32_t y = aArea.top; y < aArea.bottom; ++y)
            for (int32_t x = aArea.left; x < aArea.right; ++x)
                n += reinterpret_cast<const uint16_t*>(screen.Pixels() + size_t(y) * screen.Stride())[x] == want;
        return n;
    }

    TWithMapBrowser iRegistered;
    TTrafficConditions iConditions;
    traffictest::TTrafficUi iTraffic;
    TParamsMapBrowseGadget iRecord;
    TRect iArea;  // of the three incidents
};

TEST_F(TrafficOnScreenMaps, MapBrowserDrawsTheIncidentsOverItsPicture) {
    Browse(1);
    CMapBrowseGadget& b = *Browser();
    const CTrafficAnimationManager& figures = b.TrafficOverlay().Animations();
    // One flow line per incident, the closure first (beneath the others),
    // an icon at each.
    ASSERT_EQ(figures.AnimationCount(), 3);
    EXPECT_EQ(figures.Animation(0).iClass, 5);
    std::set<int32_t> classes;
    for (int32_t i = 0; i < 3; ++i) classes.insert(figures.Animation(i).iClass);
    EXPECT_EQ(classes, (std::set<int32_t>{2, 3, 5}));
    EXPECT_EQ(figures.IconCount(), 3);
    // The figures lie in the screen's map area: the view's picture is
    // placed there, and every line's points with it.
    const TRect area = b.GetHotspot(CMapBrowseGadget::KMapArea).Rect();
    for (int32_t i = 0; i < figures.AnimationCount(); ++i) {
        const CTrafficAnimation& a = figures.Animation(i);
        TRect grown = area;
        grown.Grow(CTrafficAnimationManager::KSegmentMargin, CTrafficAnimationManager::KSegmentMargin);
        EXPECT_TRUE(grown.Contains(a.iEnd)) << i;
        // The incident's map point on the screen, the browser's own way,
        // is where its icon stands.
    }
    for (uint32_t id : {KJam, KClosure, KSlow}) {
        const CTrafficIncident& n = *Manager().IncidentAt(Manager().FindIncident(id));
        TPoint at;
        b.MapToScreen(n.iAnchor, at);
        bool found = false;
        for (int32_t i = 0; i < figures.IconCount(); ++i) {
            const TPoint d = figures.Icon(i).iAnchor - at;
            found = found || (std::abs(d.x) <= 6 && std::abs(d.y) <= 6);
        }
        EXPECT_TRUE(found) << "no icon at incident " << id;
    }
    // On the screen: the jam's red arrows and the closure's grey fill in the
    // map area.
    const int32_t reds = CountColour(TrafficSeverityColour(3), area);
    const int32_t greys = CountColour(TrafficSeverityPaleColour(5), area);
    std::printf("map area %d x %d: %d red, %d closure-grey pixels\n", area.right - area.left, area.bottom - area.top,
                reds, greys);
    EXPECT_GT(reds, 30);
    EXPECT_GT(greys, 100);
    std::printf("%s\n", Ui().Picture("traffic_map_browser").c_str());
    // Frames without a change of view or traffic reuse the figures and move
    // the arrows on.
    const int32_t built = b.TrafficOverlay().BuildCount();
    const int32_t phaseB = figures.PhaseB();
    Ui().Frames(3);
    EXPECT_EQ(b.TrafficOverlay().BuildCount(), built);
    EXPECT_NE(figures.PhaseB(), phaseB);
    // New traffic builds them again: the slow stretch gone, two lines left.
    iTraffic.DeliverToEnvironment({TmcEvent(KJam, 1, 100, 9, 10), TmcEvent(KClosure, 8, 200, 6, 0)});
    ASSERT_EQ(Manager().IncidentCount(), 2);
    Ui().Frames(2);
    EXPECT_GT(b.TrafficOverlay().BuildCount(), built);
    EXPECT_EQ(figures.AnimationCount(), 2);
}

TEST_F(TrafficOnScreenMaps, ATapOnAnIncidentsIconOpensItsTrafficInformation) {
    // A device with traffic information: taps on incidents open it.
    iTraffic.Environment().Features().Init(&iConditions);
    iTraffic.Environment().Features().SetFeature(21, 1);
    // The traffic screens read the environment's manager, as on the device.
    InstallTrafficScreens(&Manager());
    Browse(1);
    CMapBrowseGadget& b = *Browser();
    const CTrafficIncident& closure = *Manager().IncidentAt(Manager().FindIncident(KClosure));
    TPoint at;
    b.MapToScreen(closure.iAnchor, at);
    // Beside every icon nothing opens (the tap selects on the map as ever).
    Ui().Tap(TPoint(at.x + 60, at.y + 40));
    Ui().Frames(2);
    EXPECT_EQ(Ui().Current(), 26);
    EXPECT_EQ(b.TappedIncident(), 0);
    Ui().Tap(at);
    Ui().Frames(2);
    EXPECT_EQ(b.TappedIncident(), int32_t(KClosure));
    ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
    auto* info = Ui().Screen<CTrafficInfoGadget>(CTrafficInfoGadget::KGadgetNumber);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->Params(), nullptr);
    EXPECT_EQ(info->Params()->iMode, 1);
    EXPECT_EQ(info->Params()->iIncident, int32_t(KClosure));
    EXPECT_EQ(info->SelectedIncident(), int32_t(KClosure));
    std::printf("%s\n", Ui().Picture("traffic_info_from_map").c_str());
    InstallTrafficScreens(&iTraffic.World().Manager());
}

TEST_F(TrafficOnScreenMaps, TheInformationScreensTextsStandOutFromTheirBox) {
    InstallTrafficScreens(&Manager());
    TParamsTrafficInfo params;
    params.iMode = 1;
    params.iIncident = int32_t(KJam);
    Ui().Open(CTrafficInfoGadget::KGadgetNumber, &params, 111118);
    Ui().Frames(3);
    ASSERT_EQ(Ui().Current(), CTrafficInfoGadget::KGadgetNumber);
    auto* info = Ui().Screen<CTrafficInfoGadget>(CTrafficInfoGadget::KGadgetNumber);
    // The road and the incident's kind below the map, in dark letters on
    // the light box whatever the theme's text colour.
    const TRect text = info->GetHotspot(CTrafficInfoGadget::KTextArea).Rect();
    ASSERT_GT(text.right - text.left, 100);
    CCanvas& screen = *iTraffic.Environment().Screen();
    int32_t dark = 0;
    for (int32_t y = text.top; y < text.bottom; ++y)
        for (int32_t x = text.left; x < text.right; ++x) {
            const uint16_t p = reinterpret_cast<const uint16_t*>(screen.Pixels() + size_t(y) * screen.Stride())[x];
            dark += ((p >> 11) & 0x1F) < 12 && ((p >> 5) & 0x3F) < 24 && (p & 0x1F) < 12 ? 1 : 0;
        }
    std::printf("text box %d x %d: %d dark pixels\n", text.right - text.left, text.bottom - text.top, dark);
    EXPECT_GT(dark, 100);
    std::printf("%s\n", Ui().Picture("traffic_info_texts").c_str());
    InstallTrafficScreens(&iTraffic.World().Manager());
}

TEST_F(TrafficOnScreenMaps, NoTrafficWithTheSwitchOffOrWithoutReception) {
    Browse(0);
    EXPECT_EQ(Browser()->TrafficOverlay().Animations().AnimationCount(), 0);
    const TRect area = Browser()->GetHotspot(CMapBrowseGadget::KMapArea).Rect();
    const int32_t reds = CountColour(TrafficSeverityColour(3), area);
    // The switch on, the manager stopped: nothing is received, nothing drawn.
    Ui().Controller().GetGadget(26)->Close();
    Ui().Settle();
    Manager().Stop();
    Browse(1);
    EXPECT_EQ(Browser()->TrafficOverlay().Animations().AnimationCount(), 0);
    EXPECT_EQ(Browser()->TrafficOverlay().Animations().IconCount(), 0);
    EXPECT_LE(CountColour(TrafficSeverityColour(3), area), reds);
}

TEST_F(TrafficOnScreenMaps, MainMenuTrafficItemsComeFromTheTrafficMenu) {
    std::unique_ptr<MMainMenuServices> services(NewEnvironmentMenuServices(iTraffic.Environment()));
    for (int32_t command : {int32_t(KTrafficUpdate), int32_t(KTrafficRouteInfo),
                            int32_t(KTrafficBrowseMap), int32_t(KTrafficHomeWork),
                            int32_t(KTrafficHelp)}) {
        int32_t face[4] = {-7, -7, -7, -7};
        TTrafficMenuItem item;
        // The menu's own variant: the high-detail faces while the unit's
        // traffic source gives that detail (feature 21).
        const int32_t highDetail = iTraffic.Environment().Features().IsEnabled(21) ? 1 : 0;
        const int32_t known = GetTrafficMenuItem(command, highDetail, item);
        EXPECT_EQ(services->TrafficItemFace(command, face), known) << command;
        if (!known) continue;
        EXPECT_EQ(face[0], item.iIcon) << command;
        EXPECT_EQ(face[1], item.iText) << command;
        EXPECT_EQ(face[2], item.iSecondIcon) << command;
        EXPECT_EQ(face[3], item.iSecondText) << command;
    }
    // States: with traffic started the map item is open; once traffic stops
    // it is greyed (2), as in the traffic menu itself.
    int32_t state = -1;
    ASSERT_EQ(services->TrafficItemState(int32_t(KTrafficBrowseMap), state), 1);
    EXPECT_EQ(state, 0);
    Manager().Stop();
    ASSERT_EQ(services->TrafficItemState(int32_t(KTrafficBrowseMap), state), 1);
    EXPECT_EQ(state, 2);
    // A command the traffic menu does not know is not answered.
    EXPECT_EQ(services->TrafficItemState(6000099, state), 0);
}

TEST_F(TrafficOnScreenMaps, RouteSummaryShowsTheTrafficOnItsMap) {
    // A route along Boulevard des Moulins, through the jam.
    CData& map = *iTraffic.Environment().GetMapData();
    TRoutePlace from, to;
    ASSERT_EQ(PlaceOnNearestRoad(map, TPoint(742515, 4373972), 500, from), 0);
    ASSERT_EQ(PlaceOnNearestRoad(map, TPoint(743011, 4374593), 500, to), 0);
    TParamsStatusGadget record;
    ASSERT_EQ(StartPlanWithStatusScreen(iTraffic.Environment(), Ui().Controller(), record, &from, to), 1);
    auto* summary = Ui().Screen<CStatusGadget>(CStatusGadget::KGadgetNumber);
    ASSERT_NE(summary, nullptr);
    for (int32_t i = 0; i < 1500; ++i) {
        if (iTraffic.Environment().HasRoute() && summary->PlanningMode() == 0 && !summary->MapDrawing() &&
            summary->TrafficOverlay().BuildCount() > 0)
            break;
        Ui().Frames(1);
    }
    ASSERT_TRUE(iTraffic.Environment().HasRoute());
    for (int32_t i = 0; i < 400 && (summary->MapDrawing() || summary->MapDirty()); ++i) Ui().Frames(1);
    Ui().Frames(5);
    ASSERT_EQ(Ui().Current(), CStatusGadget::KGadgetNumber);
    const CTrafficAnimationManager& figures = summary->TrafficOverlay().Animations();
    ASSERT_GT(summary->TrafficOverlay().BuildCount(), 0) << "no traffic over the summary's map";
    // The jam lies along the route: its flow line over the summary's map.
    EXPECT_GE(figures.AnimationCount(), 1);
    const TRect box = summary->GetHotspot(CStatusGadget::KMap).Rect();
    const int32_t pale = CountColour(TrafficSeverityPaleColour(3), box);
    std::printf("summary map %d x %d: %d lines, %d icons, %d pale red pixels\n", box.right - box.left,
                box.bottom - box.top, figures.AnimationCount(), figures.IconCount(), pale);
    // The summary's line set: the medium one at every scale.
    EXPECT_EQ(figures.LineWidth(), ScaleByDetailLevel(summary->Viewport()) > 256 ? 5 : 7);
    EXPECT_GT(pale, 20);
    std::printf("%s\n", Ui().Picture("traffic_route_summary").c_str());
}

}  // namespace

}  // namespace traffic_moving_map_test

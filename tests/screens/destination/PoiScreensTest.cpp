// The point-of-interest screens on the started navigator with the compiled
// Monaco map and its real points: the result list's search (distance
// order, checked against the points' own coordinates; every category; the
// caps; the car parks as one; choosing while it runs), the cheapest fuel
// with no station, the most-used category counter, the category list's
// rows and the quick menu; and the camera finder on a route driven through
// Monaco with a stand-in camera service.
#include <gtest/gtest.h>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/visitor.hpp>

#include <cmath>
#include <set>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "platform/Clock.h"
#include "foundation/files/OsPath.h"
#include "device/files/FileManager.h"
#include "screens/destination/poi/FuelPriceMenu.h"
#include "screens/destination/selector/LocationSelector.h"
#include <cstring>
#include <ctime>
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "poi/PoiText.h"
#include "render/overlays/RenderPoiCallback.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "foundation/geometry/MapDistance.h"
#include "tracking/GpsTracker.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/poi/PoiCategoryList.h"
#include "screens/destination/poi/PoiFinders.h"
#include "screens/destination/poi/PoiHotlist.h"
#include "screens/destination/poi/PoiMenu.h"
#include "ui/generic/QueryDialog.h"
#include "ui/generic/OptionsGadget.h"
#include "graphics/canvas/Sprite.h"
#include <filesystem>
#include "screens/destination/poi/PoiResultList.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "tools/tracegen/TraceGen.h"
#include "tests/support/OsmNodeLocations.h"
#include "tests/support/OsmFileRead.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace poi_screens_test {

using namespace desttest;
using namespace destpoi;

namespace {

constexpr TPoint KRueAntoinette(742000, 4373500);

// Metres between two points of 1/100,000 degree, on the sphere.
double Metres(const TPoint& a, const TPoint& b) {
    const double k = M_PI / 180 / 100000.0;
    const double lat1 = a.y * k, lat2 = b.y * k, dlat = lat2 - lat1, dlon = (b.x - a.x) * k;
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) + std::cos(lat1) * std::cos(lat2) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 2 * 6371008.8 * std::asin(std::sqrt(h));
}

// Opens the result list over the test screen and runs frames until its search ends.
CBrowsePoi* OpenResults(TDestinationUi& aUi, TParamsPoiSearch& aCriteria) {
    aUi.Open(CBrowsePoi::KGadgetNumber, &aCriteria, 1);
    CBrowsePoi* list = aUi.Screen<CBrowsePoi>(CBrowsePoi::KGadgetNumber);
    for (int32_t i = 0; list && list->Searching() && i < 2000; ++i) aUi.Frames(1);
    return list;
}

void Criteria(TParamsPoiSearch& aOut, int32_t aCategory, int32_t aRadius) {
    aOut.Reset();
    aOut.iReference.Reset();
    aOut.iReference.iPoint = aOut.iReference.iEntered = KRueAntoinette;
    aOut.iCategoryId = aCategory;
    aOut.iRadius = aRadius;
    aOut.iStepper = 0;
}

// The points of the OpenStreetMap extract with amenity=aAmenity, read here
// on their own: nodes, and closed ways at the mean of their distinct nodes;
// (name, 1/100,000 degree).
std::vector<std::pair<std::string, TPoint>> ExtractAmenities(const std::string& aAmenity) {
    std::vector<std::pair<std::string, TPoint>> out;
    using TIndex = test::TOsmNodeLocations;
    struct THandler : osmium::handler::Handler {
        std::vector<std::pair<std::string, TPoint>>* iOut;
        std::string iAmenity;
        bool Wanted(const osmium::TagList& aTags) const {
            const char* amenity = aTags["amenity"];
            return amenity && iAmenity == amenity;
        }
        void Add(const osmium::TagList& aTags, double aLat, double aLon) {
            const char* name = aTags["name"];
            iOut->emplace_back(name ? name : "", TPoint(int32_t(std::lround(aLon * 100000)), int32_t(std::lround(aLat * 100000))));
        }
        void node(const osmium::Node& aNode) {
            if (aNode.location().valid() && Wanted(aNode.tags())) Add(aNode.tags(), aNode.location().lat(), aNode.location().lon());
        }
        void way(const osmium::Way& aWay) {
            if (!aWay.is_closed() || !Wanted(aWay.tags())) return;
            double lat = 0, lon = 0;
            int n = 0;
            const auto& nodes = aWay.nodes();
            for (size_t i = 0; i + 1 < nodes.size(); ++i)  // the closing node once
                if (nodes[i].location().valid()) lat += nodes[i].location().lat(), lon += nodes[i].location().lon(), ++n;
            if (n > 0) Add(aWay.tags(), lat / n, lon / n);
        }
    };
    try {
        TIndex index;
        osmium::handler::NodeLocationsForWays<TIndex> locations(index);
        locations.ignore_errors();
        THandler handler;
        handler.iOut = &out;
        handler.iAmenity = aAmenity;
        test::ApplyOsmFile(NAV_DEMO_OSM, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way, locations, handler);
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}

int32_t CategoryIdOf(CBrowsePoi& aList, int32_t aRow) {
    const CPOIDataSource::TPOIData* poi = aList.Engine().Result(aRow);
    CPoiCategories* table = aList.Engine().Categories();
    return poi && table ? table->GetId(poi->iCategory) : -1;
}

}  // namespace

TEST(PoiResultList, NearestParkingsOfMonacoInDistanceOrderAndChosenThroughTheMap) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsPoiSearch criteria;
    Criteria(criteria, KCarParkCategoryId, 3000);
    criteria.iCarParkGrouping = 0;
    CBrowsePoi* list = OpenResults(ui, criteria);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->ShownCount(), 5);
    EXPECT_EQ(list->ItemCount(), list->ShownCount());
    int32_t previous = -1;
    for (int32_t row = 0; row < list->ShownCount(); ++row) {
        const CPOIDataSource::TPOIData* poi = list->Engine().Result(row);
        ASSERT_NE(poi, nullptr);
        EXPECT_EQ(CategoryIdOf(*list, row), KCarParkCategoryId);
        EXPECT_GE(poi->iDistance, previous) << "row " << row;
        previous = poi->iDistance;
        // The distance agrees with the point's own coordinates, measured here.
        EXPECT_NEAR(poi->iDistance, Metres(KRueAntoinette, TPoint(poi->iX, poi->iY)), 3.0 + poi->iDistance * 0.005);
        EXPECT_LE(poi->iDistance, 3000);
    }
    // The second nearest is the one OpenStreetMap names "Les Agaves"; the
    // nearest has no name and is shown as an unnamed car park.
    Tbuf<256> name;
    list->Engine().GetName(name, 1);
    EXPECT_STREQ(name.PtrZ(), "Les Agaves");
    list->Engine().GetName(name, 0);
    EXPECT_GT(name.Length(), 0);
    // Choosing a row resolves it into a location on the map for the opener.
    list->SelectItem(1);
    EXPECT_EQ(criteria.iChosenRow, 1);
    EXPECT_NE(criteria.iResult.iKind, ELocationEmpty);
    EXPECT_STREQ(Tbuf<256>(criteria.iResult.iTitle).PtrZ(), "Les Agaves");
    EXPECT_LT(Metres(criteria.iResult.iPoint, TPoint(741775, 4373561)), 80);
    EXPECT_NE(ui.Current(), CBrowsePoi::KGadgetNumber);
}

// The nearest car parks (both kinds, grouped) and petrol stations against
// the extract: the same names at the same distances, nearest first.
TEST(PoiResultList, NearestCarParksAndPetrolStationsAgreeWithTheOpenStreetMapExtract) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    for (const auto& [amenity, category] : {std::pair<std::string, int32_t>{"parking", KCarParkCategoryId}, {"fuel", 7311}}) {
        std::vector<std::pair<std::string, TPoint>> points = ExtractAmenities(amenity);
        ASSERT_GT(points.size(), 10u) << amenity;
        std::vector<std::pair<double, std::string>> expected;
        for (const auto& [name, at] : points) expected.emplace_back(Metres(KRueAntoinette, at), name);
        std::sort(expected.begin(), expected.end());
        TParamsPoiSearch criteria;
        Criteria(criteria, category, 5000);
        criteria.iCarParkGrouping = 1;
        CBrowsePoi* list = OpenResults(ui, criteria);
        ASSERT_NE(list, nullptr);
        const int32_t rows = 8;
        ASSERT_GE(list->ShownCount(), rows);
        std::multiset<std::string> listed, extracted;
        for (int32_t row = 0; row < rows; ++row) {
            const CPOIDataSource::TPOIData* poi = list->Engine().Result(row);
            EXPECT_NEAR(poi->iDistance, expected[size_t(row)].first, 3 + expected[size_t(row)].first * 0.006)
                << amenity << " row " << row << " " << expected[size_t(row)].second;
            Tbuf<256> text(poi->iText);
            CutPoiTextAtSeparator(text);
            listed.insert(text.PtrZ());
            extracted.insert(expected[size_t(row)].second);
        }
        EXPECT_EQ(listed, extracted) << amenity;
        list->OnCancel();
    }
}

TEST(PoiResultList, EveryCategoryIsCappedAt48RowsAndAnUnknownIdSearchesTheFirstCategory) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsPoiSearch criteria;
    Criteria(criteria, KPoiAllCategories, 5000);
    CBrowsePoi* list = OpenResults(ui, criteria);
    ASSERT_NE(list, nullptr);
    // The search keeps 48 and the list shows them.
    EXPECT_EQ(list->Engine().ResultCount(), CBrowsePoi::KMaxRows);
    EXPECT_EQ(list->ShownCount(), CBrowsePoi::KMaxRows);
    EXPECT_EQ(list->ItemCount(), CBrowsePoi::KMaxRows);
    std::set<int32_t> categories;
    for (int32_t row = 0; row < list->ShownCount(); ++row) categories.insert(CategoryIdOf(*list, row));
    EXPECT_GT(categories.size(), 3u);
    // A source that found more still shows 48 rows.
    CPOIDataSource* source = list->Engine().Source();
    source->SetMaxResults(CPOIDataSource::KMaxResults);
    source->SetCentre(KRueAntoinette.x, KRueAntoinette.y);
    while (source->Search(0) == 1) {}
    EXPECT_GT(list->Engine().ResultCount(), CBrowsePoi::KMaxRows);
    EXPECT_EQ(list->ShownCount(), CBrowsePoi::KMaxRows);
    // Not a Taiwan map: the name-index search of 300 km keeps 48 rows too.
    TParamsPoiSearch wide;
    wide.iNameIndexOption = 1;
    wide.iRadius = CBrowsePoi::KTaiwanRadius;
    EXPECT_EQ(CBrowsePoi::RowCap(&ui.Environment(), wide), CBrowsePoi::KMaxRows);
    list->OnCancel();
    EXPECT_EQ(criteria.iChosenRow, -1);
    // An id the table does not know: the table's first category.
    Criteria(criteria, 1, 5000);
    list = OpenResults(ui, criteria);
    ASSERT_NE(list, nullptr);
    CPoiCategories* table = ui.Environment().GetPoiCategories();
    ASSERT_NE(table, nullptr);
    for (int32_t row = 0; row < list->ShownCount(); ++row) EXPECT_EQ(CategoryIdOf(*list, row), table->GetId(0));
}

TEST(PoiResultList, CarParkGroupingListsBothCarParkCategoriesAndChoosingWhileSearchingChoosesNothing) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    TParamsPoiSearch criteria;
    Criteria(criteria, KCarParkCategoryId, 1000);
    criteria.iCarParkGrouping = 0;
    CBrowsePoi* list = OpenResults(ui, criteria);
    ASSERT_NE(list, nullptr);
    const int32_t alone = list->Engine().ResultCount();
    list->OnCancel();
    criteria.iCarParkGrouping = 1;
    list = OpenResults(ui, criteria);
    ASSERT_NE(list, nullptr);
    std::set<int32_t> ids;
    for (int32_t row = 0; row < list->Engine().ResultCount(); ++row) ids.insert(CategoryIdOf(*list, row));
    EXPECT_TRUE(ids.count(KCarParkCategoryId));
    EXPECT_TRUE(ids.count(KSecondCarParkCategoryId));
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_GT(list->Engine().ResultCount(), alone);
    // A new search started and a row chosen before it ends: nothing chosen.
    list->ApplySearch();
    ASSERT_TRUE(list->Searching());
    list->SelectItem(0);
    EXPECT_FALSE(list->Searching());
    EXPECT_EQ(criteria.iChosenRow, -1);
    EXPECT_EQ(ui.Current(), CBrowsePoi::KGadgetNumber);
}

namespace {

class TFuelFinder : public CCheapestFuelFinder {
public:
    using CCheapestFuelFinder::CCheapestFuelFinder;
    Tptr Name() const override { return Tptr("TFuelFinder"); }
    void OnCheapestFound(const TCheapestFuelRecord& aRecord, const CPOIDataSource::TPOIData* aPoi) override {
        iRecord = aRecord;
        iPoi = aPoi;
        ++iCalls;
    }
    TCheapestFuelRecord iRecord;
    const CPOIDataSource::TPOIData* iPoi = nullptr;
    int32_t iCalls = 0;
};

}  // namespace

TEST(PoiFinders, CheapestFuelWithNoStationInRangeReportsNothing) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CEngine_POI engine(&ui.Environment());
    const int32_t fuel = 7311;
    for (int32_t radius : {20, 5000}) {
        CPOIDataSource* source = CreateSourceForCategory(&ui.Environment(), fuel);
        ASSERT_NE(source, nullptr);
        source->SetRadius(radius, 0);
        source->SetMaxResults(1);
        // Out at sea below the harbour wall.
        engine.SetSource(source, TPoint(742700, 4373100), CEngine_POI::ERefGps, ui.Environment().GetMapData());
        TFuelFinder finder(engine, &ui.Environment());
        ActiveScheduler()->Add(&finder);
        finder.Start();
        for (int32_t i = 0; i < 500 && finder.iCalls == 0; ++i) ui.Frames(1);
        ActiveScheduler()->Remove(&finder);
        ASSERT_EQ(finder.iCalls, 1);
        if (radius == 20) {
            EXPECT_EQ(finder.iRecord.iPrice, 0);
            EXPECT_EQ(finder.iRecord.iDistance, 0);
            EXPECT_EQ(finder.iRecord.iName.Length(), 0);
            EXPECT_EQ(finder.iPoi, nullptr);
        } else {
            // Within 5 km there are stations: the first in price order.
            ASSERT_NE(finder.iPoi, nullptr);
            EXPECT_GT(finder.iRecord.iDistance, 0);
        }
    }
}

TEST(PoiQuickMenu, MostUsedCategoriesCountedInTheSettings) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CGameSettings& s = *ui.Environment().GetSettings();
    for (int32_t i = 0; i < 8; ++i) s[KWordMostUsedIds + i] = 0;
    auto ids = [&s]() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < KMostUsedSlots; ++i) out.push_back(s[KWordMostUsedIds + i]);
        return out;
    };
    auto counts = [&s]() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < KMostUsedSlots; ++i) out.push_back(s[KWordMostUsedCounts + i]);
        return out;
    };
    CountPoiCategoryUse(s, 7311);
    CountPoiCategoryUse(s, KPoiAllCategories);  // not counted
    CountPoiCategoryUse(s, 7369);
    CountPoiCategoryUse(s, 7369);
    EXPECT_EQ(ids(), (std::vector<int32_t>{7369, 7311, 0, 0}));
    EXPECT_EQ(counts(), (std::vector<int32_t>{2, 1, 0, 0}));
    CountPoiCategoryUse(s, 7315);
    CountPoiCategoryUse(s, 7326);
    CountPoiCategoryUse(s, 7326);
    CountPoiCategoryUse(s, 7326);
    EXPECT_EQ(ids(), (std::vector<int32_t>{7326, 7369, 7311, 7315}));
    // All four taken: a new one replaces the fourth.
    CountPoiCategoryUse(s, 7341);
    EXPECT_EQ(ids(), (std::vector<int32_t>{7326, 7369, 7311, 7341}));
    EXPECT_EQ(counts(), (std::vector<int32_t>{3, 2, 1, 1}));
    // The quick menu offers them; a camera category or one gone is cleared.
    s[KWordMostUsedIds + 2] = 9150;
    s[KWordMostUsedIds + 3] = 31337;
    TParamsBrowsePoi record;
    record.iSearch.iReference.iPoint = KRueAntoinette;
    ui.Open(CPoiHotlistGadget::KGadgetNumber, &record, 1);
    CPoiHotlistGadget* menu = ui.Screen<CPoiHotlistGadget>(CPoiHotlistGadget::KGadgetNumber);
    ASSERT_NE(menu, nullptr);
    std::vector<int32_t> commands;
    for (int32_t i = 0; i < menu->ItemCount(); ++i) commands.push_back(menu->Item(i).iCommand);
    EXPECT_EQ(commands, (std::vector<int32_t>{CPoiHotlistGadget::KAnyPoi, CPoiHotlistGadget::KMostUsed,
                                              CPoiHotlistGadget::KMostUsed + 1, CPoiHotlistGadget::KMoreCategories}));
    EXPECT_EQ(s[KWordMostUsedIds + 2], 0);
    EXPECT_EQ(s[KWordMostUsedIds + 3], 0);
    EXPECT_STREQ(menu->Item(1).iLiteral, "Pharmacy");
    ui.Picture("poi-quick-menu");
    // A POI in a city: the address picker asks for the city first.
    menu->Dispatch(CPoiHotlistGadget::KInCity);
    ui.Frames(2);
    EXPECT_TRUE(ui.Current() == destination::KGadgetAddressPicker || ui.Current() == destination::KGadgetCities)
        << ui.Current();
    // The second page searches any POI by name within a distance.
    EXPECT_EQ(menu->RadiusFor(CPoiHotlistGadget::KAnyWithin5), 5000);
    EXPECT_EQ(menu->RadiusFor(CPoiHotlistGadget::KAnyWithin250), 250000);
    EXPECT_EQ(menu->RadiusFor(CPoiHotlistGadget::KAnyWithin30), 30000);
    EXPECT_EQ(menu->RadiusFor(CPoiHotlistGadget::KAnyByIndex), 50000);
}

TEST(PoiCategoryList, LinkedAndCameraCategoriesHiddenCarParksAsOneRowToggledTogether) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CPoiCategories* table = ui.Environment().GetPoiCategories();
    ASSERT_NE(table, nullptr);
    TParamsBrowsePoi record;
    record.iToggleMode = 1;
    record.iSearch.iCarParkGrouping = 1;
    ui.Open(CBrowsePoiCat::KGadgetNumber, &record, 1);
    CBrowsePoiCat* list = ui.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    int32_t carParkRow = -1;
    Tbuf<128> previous;
    std::vector<std::string> names;
    for (int32_t row = 0; row < list->RowCount(); ++row) {
        const int32_t r = list->RowAt(row);
        const int32_t id = list->Adapter()->CategoryId(r);
        EXPECT_NE(id, KSecondCarParkCategoryId);
        EXPECT_NE(id, 9150);  // the speed cameras
        EXPECT_NE(id, 9380);  // fast food, linked to restaurants
        if (id == KCarParkCategoryId) carParkRow = row;
    }
    ASSERT_GE(carParkRow, 0);
    const int32_t open = table->FindById(KCarParkCategoryId), garage = table->FindById(KSecondCarParkCategoryId);
    const int32_t before = table->IsEnabled(open);
    EXPECT_EQ(table->IsEnabled(garage), before);
    list->SelectItem(carParkRow);
    EXPECT_EQ(table->IsEnabled(open), 1 - before);
    EXPECT_EQ(table->IsEnabled(garage), 1 - before);
    // In toggle mode the shown categories come first, each group by name.
    list->OnCancel();
    // Typing narrows to the names that begin with, then hold, the text.
    TParamsBrowsePoi search;
    search.iToggleMode = 0;
    ui.Open(CBrowsePoiCat::KGadgetNumber, &search, 1);
    list = ui.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    ui.Type("park");
    ASSERT_GT(list->RowCount(), 0);
    Tbuf<128> name;
    list->Adapter()->Name(list->RowAt(0), name);
    EXPECT_NE(std::string(name.PtrZ()).find("ark"), std::string::npos) << name.PtrZ();
    ui.Picture("poi-category-list");
}

// ---- the camera finder -------------------------------------------------------------------------------------

namespace {

class TCameraService : public ICameraManager {
public:
    int32_t CameraCount() override { return int32_t(iCameras.size()); }
    int32_t CameraAt(int32_t aIndex, CCameraData& aOut) override {
        if (aIndex < 0 || aIndex >= CameraCount()) return 0;
        ++iExamined[aIndex < 64 ? iCameras[size_t(aIndex)].iKind : 0];
        aOut = iCameras[size_t(aIndex)];
        if (iSlowMs) {
            if (auto* clock = dynamic_cast<platform::TVirtualClock*>(&platform::Clock())) clock->Advance(iSlowMs);
            else std::this_thread::sleep_for(std::chrono::milliseconds(iSlowMs));
        }
        return 1;
    }
    int32_t SearchesMapCameras() override { return iMapCameras; }
    void AddObserver(CCameraEventObserver* aObserver) override { iObserver = aObserver; }
    void RemoveObserver(CCameraEventObserver*) override { iObserver = nullptr; }
    void Remove(int32_t aIndex) {
        iCameras.erase(iCameras.begin() + aIndex);
        if (iObserver) iObserver->OnCameraRemoved(aIndex);
    }
    std::vector<CCameraData> iCameras;
    std::map<int32_t, int32_t> iExamined;  // by the kind word, which numbers each camera
    CCameraEventObserver* iObserver = nullptr;
    int32_t iMapCameras = 0;
    int32_t iSlowMs = 0;
};

struct TRouteRun {
    TRouteRun() {
        tracegen::TDriveOptions options;
        options.iUseFinder = true;
        options.iFrom = TPoint(741300, 4372800);
        options.iTo = TPoint(743540, 4374480);
        options.iSpeedKmh = 5;
        options.iNoiseMetres = 0;
        options.iSeed = 7;
        tracegen::TDrive drive;
        std::string error;
        if (tracegen::MakeDrive(NAV_DEMO_MAP_DIR, options, drive, error) != 0) return;
        iTrace = std::string(::testing::TempDir()) + "poi-cameras.nmea";
        std::ofstream(iTrace, std::ios::binary) << drive.iNmea;
        setenv("NAV_GPS_SOURCE", iTrace.c_str(), 1);
        iUi = std::make_unique<TDestinationUi>();
        unsetenv("NAV_GPS_SOURCE");
        if (!iUi->Started()) return;
        CGpsTracker* tracker = iUi->Environment().GetGpsTracker();
        for (int32_t i = 0; i < 400 && !(tracker && tracker->HasValidFix()); ++i) iUi->Frames(1);
        TLocation destination;
        iUi->Environment().ResolveLocation(destination, TPoint(743540, 4374480), 0, 0, nullptr, 0, 0);
        destination.iTitle.CopyZ("Larvotto");
        iUi->Environment().GetPlanningHandler()->PlanToDestinationNow(PlaceOfLocation(destination));
        for (int32_t i = 0; i < 600 && !iUi->Environment().HasRoute(); ++i) iUi->Frames(1);
    }
    // Camera positions along the route's lines, 33 m or more apart
    // (beyond the 30 m within which two cameras are one).
    std::vector<TPoint> RoutePoints(int32_t aCount) {
        std::vector<TPoint> out;
        const CRoute* route = iUi->Environment().GetRoute();
        for (int32_t i = 0; route && i + 1 < route->NodeCount() && int32_t(out.size()) < aCount; ++i) {
            const TPoint a(route->Node(i).iX, route->Node(i).iY), b(route->Node(i + 1).iX, route->Node(i + 1).iY);
            const int32_t steps = std::max(1, MapDistance(a, b) / 10);
            for (int32_t k = 0; k < steps && int32_t(out.size()) < aCount; ++k) {
                const TPoint p(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps);
                // Only points on the road's own line: the route's nearest point
                // to them lies within 2 m.
                TPoint onLine;
                const_cast<CRoute*>(route)->FindNearestNode(p, &onLine, nullptr, 0, 0, -1);
                bool far = MapDistance(p, onLine) <= 2;
                for (const TPoint& q : out) far = far && MapDistance(p, q) >= 33;
                if (far && (i > 0 || k > 0)) out.push_back(p);
            }
        }
        return out;
    }
    std::string iTrace;
    std::unique_ptr<TDestinationUi> iUi;
};

}  // namespace

TEST(PoiFinders, CameraFinderKeepsTheNearest39DropsDuplicatesAndRestartsOnANewRoute) {
    TRouteRun run;
    ASSERT_TRUE(run.iUi && run.iUi->Started());
    CGameEnvironment& env = run.iUi->Environment();
    ASSERT_TRUE(env.GetGpsTracker()->HasValidFix());
    ASSERT_TRUE(env.HasRoute());
    std::vector<TPoint> points = run.RoutePoints(45);
    ASSERT_GE(points.size(), 42u) << "route nodes far enough apart";
    TCameraService service;
    SetCameraManager(&service);
    // Every point a fixed camera (type 1), numbered by its kind word; a
    // second camera of another type 10 m from the first; a removal report.
    for (size_t i = 0; i < points.size(); ++i) service.iCameras.push_back({1, points[i], 0, int32_t(i)});
    service.iCameras.push_back({2, TPoint(points[0].x + 10, points[0].y), 0, 1000});
    service.iCameras.push_back({0, TPoint(1, 1), 1, 1001});
    CCameraFinderActive finder(&env);
    CRenderPoiCallback list;
    // As its owner starts it: added to the scheduler again (a finished run
    // leaves it), cancelled when armed.
    auto start = [&]() {
        if (!finder.iScheduler) ActiveScheduler()->Add(&finder);
        if (finder.IsActive()) finder.Cancel();
        finder.Start(list);
    };
    start();
    for (int32_t i = 0; i < 200 && !finder.Finished(); ++i) run.iUi->Frames(1);
    EXPECT_TRUE(finder.Finished());
    EXPECT_FALSE(finder.RestartAsked());
    // The duplicate 10 m away was not accepted; every other camera was.
    EXPECT_EQ(finder.AcceptedCount(), int32_t(points.size()));
    EXPECT_EQ(finder.OtherCount(), int32_t(points.size()));
    // Entry 0 is the owner's; 39 cameras kept: the nearest to the vehicle.
    ASSERT_EQ(list.Count(), CCameraFinderActive::KListEntries);
    TPoint vehicle;
    env.GetGpsTracker()->GetPosition(vehicle);
    std::vector<int32_t> all;
    for (const TPoint& p : points) all.push_back(MapDistance(vehicle, p));
    std::sort(all.begin(), all.end());
    std::vector<int32_t> kept;
    for (int32_t i = 1; i < list.Count(); ++i) kept.push_back(MapDistance(vehicle, list.Entry(i).iWorld));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<int32_t>(all.begin(), all.begin() + 39));
    // A camera removed from the service while the finder collects: none
    // skipped, none examined twice.
    service.iExamined.clear();
    service.iSlowMs = 40;
    start();
    EXPECT_EQ(finder.State(), CCameraFinderActive::ECollecting);
    ASSERT_GT(finder.ResumeIndex(), 1);
    const int32_t resume = finder.ResumeIndex();
    service.Remove(0);
    EXPECT_EQ(finder.ResumeIndex(), resume - 1);
    for (int32_t i = 0; i < 400 && !finder.Finished(); ++i) run.iUi->Frames(1);
    EXPECT_TRUE(finder.Finished()) << "state " << finder.State() << " resume " << finder.ResumeIndex() << " fix "
                                   << env.GetGpsTracker()->HasValidFix();
    for (const auto& [kind, times] : service.iExamined) EXPECT_EQ(times, 1) << "camera " << kind;
    EXPECT_EQ(service.iExamined.size(), points.size() + 2);
    service.iSlowMs = 0;
    // The map search along a route that is replaced meanwhile: a restart.
    service.iMapCameras = 1;
    start();
    for (int32_t i = 0; i < 50 && finder.State() == CCameraFinderActive::ECollecting; ++i) run.iUi->Frames(1);
    ASSERT_EQ(finder.State(), CCameraFinderActive::ESearchingMap);
    ActiveScheduler()->Remove(&finder);
    const int32_t before = env.GetRoute()->GetGeneration();
    TLocation elsewhere;
    env.ResolveLocation(elsewhere, TPoint(741500, 4373000), 0, 0, nullptr, 0, 0);
    env.GetPlanningHandler()->PlanToDestinationNow(PlaceOfLocation(elsewhere));
    for (int32_t i = 0; i < 600 && env.GetRoute()->GetGeneration() == before; ++i) run.iUi->Frames(1);
    ASSERT_NE(env.GetRoute()->GetGeneration(), before);
    ActiveScheduler()->Add(&finder);
    finder.After(0);
    for (int32_t i = 0; i < 5 && !finder.Finished(); ++i) run.iUi->Frames(1);
    EXPECT_TRUE(finder.Finished());
    EXPECT_TRUE(finder.RestartAsked());
    SetCameraManager(nullptr);
    ActiveScheduler()->Remove(&finder);
}

// ---- the maintenance menu ----------------------------------------------------------------------------------

namespace {

struct TMenuRun {
    TMenuRun() {
        if (!iUi.Started()) return;
        iUi.Open(CMenuPoiGadget::KGadgetNumber, &iRecord, 1);
        iMenu = iUi.Screen<CMenuPoiGadget>(CMenuPoiGadget::KGadgetNumber);
    }
    CGenericQueryGadget* Query() { return iUi.Current() == 24 ? iUi.Screen<CGenericQueryGadget>(24) : nullptr; }
    void Answer(const char* aText) {
        ASSERT_EQ(iUi.Current(), destination::KGadgetInput);
        TParamsGenericInputGadget* input = nullptr;
        (void)input;
        // Select all and type over it, then Enter.
        for (int32_t i = 0; i < 64; ++i) iUi.Key(8);
        iUi.Type(aText);
        iUi.Key(13);
    }
    std::string PoiFolder() {
        CPoiSets* sets = iUi.Environment().GetPoiSets();
        return sets ? std::string(Tbuf<512>(sets->UserFolder()).PtrZ()) : std::string();
    }
    TDestinationUi iUi;
    TParamsPoiMenu iRecord;
    CMenuPoiGadget* iMenu = nullptr;
};

std::vector<uint8_t> FileBytes(const std::string& aPath) {
    std::ifstream in(aPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST(PoiMaintenance, PersonalCategoryMadeWithItsBmpIconAndDeletedWithItsFiles) {
    TMenuRun run;
    ASSERT_TRUE(run.iUi.Started()) << run.iUi.Error();
    ASSERT_NE(run.iMenu, nullptr);
    CPoiCategories* table = run.iUi.Environment().GetPoiCategories();
    const int32_t before = table->Count();
    // Delete and rename are offered only once personal points exist.
    EXPECT_EQ(run.iMenu->ItemState(CMenuPoiGadget::KDeleteCategory), CGenericIconMenuGadget::KItemDisabled);
    EXPECT_EQ(run.iMenu->ItemState(CMenuPoiGadget::KRenamePoi), CGenericIconMenuGadget::KItemDisabled);
    run.iMenu->OnItemActivated(CMenuPoiGadget::KAddCategory);
    run.Answer("Harbour Spots");
    ASSERT_EQ(run.iUi.Current(), CBrowsePoiIcons::KGadgetNumber);
    CBrowsePoiIcons* icons = run.iUi.Screen<CBrowsePoiIcons>(CBrowsePoiIcons::KGadgetNumber);
    // A heading row is no icon: the chooser stays.
    icons->SelectItem(0);
    EXPECT_EQ(run.iUi.Current(), CBrowsePoiIcons::KGadgetNumber);
    icons->SelectItem(1);  // icon 85
    run.iUi.Frames(2);
    EXPECT_EQ(run.iUi.Current(), CMenuPoiGadget::KGadgetNumber);
    ASSERT_EQ(table->Count(), before + 1);
    const int32_t index = table->FindByName(Tptr("Harbour Spots"));
    ASSERT_GE(index, 0);
    EXPECT_TRUE(table->IsUserCategory(index));
    const std::string folder = run.PoiFolder();
    auto os = [&folder](const char* aFile) {
        Tbuf<512> path(Tptr(folder.c_str()));
        path.Append(Tptr(aFile));
        return std::string(TOsPath(path).Get());
    };
    const std::string csv = os("Harbour Spots.csv"), bmp = os("Harbour Spots.bmp");
    EXPECT_TRUE(std::filesystem::exists(csv)) << csv;
    const std::vector<uint8_t> image = FileBytes(bmp);
    ASSERT_GT(image.size(), 54u) << bmp;
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], 'M');
    const CSprite* icon = run.iMenu->GetImage(CBrowsePoiIcons::KIconSet, 85);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(int32_t(Le32(image, 18)), icon->Width());
    EXPECT_EQ(int32_t(Le32(image, 22)), icon->Height());
    // The same name again is refused and asked again.
    run.iMenu->OnItemActivated(CMenuPoiGadget::KAddCategory);
    run.Answer("Harbour Spots");
    EXPECT_EQ(run.iUi.Current(), destination::KGadgetInput);
    run.iUi.Key(27);
    EXPECT_EQ(run.iUi.Current(), CMenuPoiGadget::KGadgetNumber);
    EXPECT_EQ(table->Count(), before + 1);
    // Deleted through the list of personal categories and the question.
    run.iMenu->OnItemActivated(CMenuPoiGadget::KDeleteCategory);
    ASSERT_EQ(run.iUi.Current(), CBrowsePoiCat::KGadgetNumber);
    CBrowsePoiCat* list = run.iUi.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
    ASSERT_EQ(list->RowCount(), 1);
    list->SelectItem(0);
    run.iUi.Frames(2);
    ASSERT_NE(run.Query(), nullptr);
    run.Query()->AnswerAffirmative();
    run.iUi.Frames(2);
    EXPECT_EQ(table->Count(), before);
    EXPECT_LT(table->FindByName(Tptr("Harbour Spots")), 0);
    EXPECT_FALSE(std::filesystem::exists(csv));
    EXPECT_FALSE(std::filesystem::exists(bmp));
}

TEST(PoiMaintenance, WarningDistanceLimitsAndTheCategoryFileName) {
    struct TCase {
        int32_t iMetres, iCamera, iExpected;
    } cases[] = {
        {0, 0, 1000}, {999, 0, 1000}, {1000, 0, 1000}, {5000, 0, 5000}, {99990, 0, 99990}, {150000, 0, 99990},
        {0, 1, 1000}, {30000, 1, 30000}, {30010, 1, 30000}, {99990, 1, 30000},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CMenuPoiGadget::ClampWarning(c.iMetres, c.iCamera), c.iExpected) << c.iMetres << " " << c.iCamera;
    Tbuf<64> name(Tptr("  My/Friends: cafes "));
    CategoryFileName(name);
    EXPECT_STREQ(name.PtrZ(), "My_Friends_ cafes");
    // The distance input of a category's warning runs 100..9999 tens of
    // metres (3000 for the speed cameras), from the category's own distance.
    TMenuRun run;
    ASSERT_TRUE(run.iUi.Started()) << run.iUi.Error();
    CPoiCategories* table = run.iUi.Environment().GetPoiCategories();
    (*run.iUi.Environment().GetSettings())[812] = 1;  // metric units: the distance in metres
    run.iMenu->OnItemActivated(CMenuPoiGadget::KWarning);
    ASSERT_EQ(run.iUi.Current(), CBrowsePoiCat::KGadgetNumber);
    CBrowsePoiCat* list = run.iUi.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
    int32_t fuelRow = -1;
    for (int32_t row = 0; row < list->RowCount(); ++row)
        if (list->Adapter()->CategoryId(list->RowAt(row)) == 7311) fuelRow = row;
    ASSERT_GE(fuelRow, 0);
    list->SelectItem(fuelRow);
    run.iUi.Frames(2);
    ASSERT_EQ(run.iUi.Current(), destination::KGadgetInput);
    run.Answer("9999");  // the limit: 99,990 m
    run.iUi.Frames(2);
    // Where the preference screens are there (another test of the program
    // brought them), the warner's switch screen asks first: its choice kept.
    if (run.iUi.Current() == 62) {
        run.iUi.Key(13);
        run.iUi.Frames(2);
    }
    const int32_t fuel = table->FindById(7311);
    EXPECT_TRUE(table->Entry(fuel).iWarnOn);
    EXPECT_EQ(PoiWarningDistance(table->Entry(fuel), 0), 99990);
}

TEST(PoiMaintenance, APersonalPoiAddedAtAGivenPlaceIsFoundWithItsNameAndNumber) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CPoiCategories* table = ui.Environment().GetPoiCategories();
    // The category first, through the menu's own step.
    {
        TParamsPoiMenu plain;
        ui.Open(CMenuPoiGadget::KGadgetNumber, &plain, 1);
        CMenuPoiGadget* menu = ui.Screen<CMenuPoiGadget>(CMenuPoiGadget::KGadgetNumber);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->CreateCategory(Tptr("Test Spots"), 85), 0);
        menu->OnBack();
    }
    const int32_t id = table->GetId(table->FindByName(Tptr("Test Spots")));
    ASSERT_GE(id, KPoiFirstUserCategory);
    TParamsPoiMenu record;
    record.iLocationGiven = 1;
    ui.Environment().ResolveLocation(record.iLocation, TPoint(742760, 4373970), 0, 0, nullptr, 0, 0);
    record.iName.CopyZ("Casino Square");
    record.iPhone.CopyZ("+377 98 06 21 21");
    ui.Open(CMenuPoiGadget::KGadgetNumber, &record, 1);
    // The personal categories to choose from: the one made.
    ASSERT_EQ(ui.Current(), CBrowsePoiCat::KGadgetNumber);
    CBrowsePoiCat* list = ui.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
    ASSERT_EQ(list->RowCount(), 1);
    list->SelectItem(0);
    ui.Frames(2);
    ASSERT_EQ(ui.Current(), destination::KGadgetInput);  // the name, as given
    ui.Key(13);
    ui.Frames(2);
    ASSERT_EQ(ui.Current(), destination::KGadgetInput);  // the number, as given
    ui.Key(13);
    ui.Frames(2);
    EXPECT_NE(ui.Current(), CMenuPoiGadget::KGadgetNumber);  // opened for the place: closed
    // The result list of the category finds it, named and with its number.
    TParamsPoiSearch criteria;
    Criteria(criteria, id, 2000);
    CBrowsePoi* results = OpenResults(ui, criteria);
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->ShownCount(), 1);
    Tbuf<256> name;
    results->Engine().GetName(name, 0);
    EXPECT_STREQ(name.PtrZ(), "Casino Square");
    Tbuf<64> phone;
    results->Engine().GetPhoneNumber(phone, 0);
    EXPECT_NE(std::string(phone.PtrZ()).find("377 98 06 21 21"), std::string::npos) << phone.PtrZ();
    EXPECT_LT(Metres(TPoint(results->Engine().Result(0)->iX, results->Engine().Result(0)->iY), record.iLocation.iPoint), 2);
}

// ---- the fuel-price menu -----------------------------------------------------------------------------------

namespace {

// A dated price file of the petrol stations: record r costs aBase + r % 50
// hundredths (0 for every record when aBase is 0), priced today, for an
// area well around Monaco.
void WriteFuelPrices(CGameEnvironment& aEnvironment, int32_t aBase) {
    std::vector<uint8_t> bytes(40 + 3 * 4096, 0);
    auto put = [&bytes](size_t aAt, uint32_t aValue) {
        for (int32_t i = 0; i < 4; ++i) bytes[aAt + i] = uint8_t(aValue >> (8 * i));
    };
    std::memcpy(bytes.data(), "FPF1", 4);
    put(4, 6);  // unleaded
    const TRect area(600000, 4200000, 900000, 4550000);
    put(8, uint32_t(area.left)), put(12, uint32_t(area.top)), put(16, uint32_t(area.right)), put(20, uint32_t(area.bottom));
    const uint32_t now = uint32_t(time(nullptr));
    put(24, now), put(28, now), put(32, now), put(36, 4096);
    for (int32_t r = 0; r < 4096; ++r) {
        const int32_t price = aBase ? aBase + r % 50 : 0;
        bytes[size_t(40 + 3 * r)] = uint8_t(price), bytes[size_t(41 + 3 * r)] = uint8_t(price >> 8);
    }
    Tbuf<512> path(CFileManager::MapFolder());
    path.Append(Tptr("fuel7311.fpf"));
    std::ofstream(TOsPath(path).Get(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    aEnvironment.GetPoiCategories()->LoadForArea(*aEnvironment.GetPoiSets(), CFileManager::MapFolder());
}

// The cheapest price within aRadius of the place, read with a plain search.
int32_t CheapestWithin(CGameEnvironment& aEnvironment, int32_t aRadius) {
    CPOIDataSource* source = CreateSourceForCategory(&aEnvironment, 7311);
    source->SetRadius(aRadius, 0);
    source->SetCentre(KRueAntoinette.x, KRueAntoinette.y);
    while (source->Search(0) == 1) {}
    int32_t best = 0;
    for (int32_t i = 0; i < source->ResultCount(); ++i) {
        const int32_t price = source->GetResult(i)->iFuelPrice;
        if (price > 0 && (best == 0 || price < best)) best = price;
    }
    delete source;
    return best;
}

}  // namespace

TEST(PoiFuelPrices, TheMenuShowsTheCheapestPricesAndOpensThePriceList) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CGameEnvironment& env = ui.Environment();
    // Without prices the petrol stations open the plain list.
    TParamsBrowsePoi record;
    record.iOpenResults = 1;
    record.iToggleMode = 0;
    record.iPresetCategory = 7311;
    record.iSearch.iReference.iPoint = record.iSearch.iReference.iEntered = KRueAntoinette;
    ui.Open(CBrowsePoiCat::KGadgetNumber, &record, 1);
    EXPECT_EQ(ui.Current(), CBrowsePoi::KGadgetNumber);
    ui.Key(27);
    ui.Frames(2);
    WriteFuelPrices(env, 150);
    const int32_t area = CheapestWithin(env, 50000), nearby = CheapestWithin(env, 5000);
    ASSERT_GT(area, 0);
    ASSERT_GT(nearby, 0);
    record.iPresetCategory = 7311;
    ui.Open(CBrowsePoiCat::KGadgetNumber, &record, 1);
    ASSERT_EQ(ui.Current(), CFuelPricePoiMenuGadget::KGadgetNumber);
    CFuelPricePoiMenuGadget* menu = ui.Screen<CFuelPricePoiMenuGadget>(CFuelPricePoiMenuGadget::KGadgetNumber);
    for (int32_t i = 0; i < 300 && menu->Step() < 4; ++i) ui.Frames(1);
    EXPECT_EQ(menu->Step(), 4);
    EXPECT_EQ(menu->Price(CFuelPricePoiMenuGadget::KCheapestInArea), area);
    EXPECT_EQ(menu->Price(CFuelPricePoiMenuGadget::KCheapestNearby), nearby);
    // No route: the route's item is greyed and shows no price.
    EXPECT_EQ(menu->Price(CFuelPricePoiMenuGadget::KCheapestOnRoute), 0);
    EXPECT_EQ(menu->ItemState(CFuelPricePoiMenuGadget::KCheapestOnRoute), CGenericIconMenuGadget::KItemDisabled);
    FuelPriceIconRenderer renderer;
    renderer.iPrice = 153;
    Tbuf<24> text;
    renderer.Text(&env, text);
    EXPECT_STREQ(text.PtrZ(), "1.53");  // no "$" on a European map
    ui.Frames(2);
    ui.Picture("poi-fuel-price-menu");
    // Cheapest in the area: the list in price order within 50 km; back
    // without a choice, the criteria are as before.
    TParamsPoiSearch& criteria = record.iSearch;
    const int32_t sort = criteria.iSortMode, radius = criteria.iRadius;
    menu->OnItemActivated(CFuelPricePoiMenuGadget::KCheapestInArea);
    ASSERT_EQ(ui.Current(), CBrowsePoi::KGadgetNumber);
    CBrowsePoi* list = ui.Screen<CBrowsePoi>(CBrowsePoi::KGadgetNumber);
    for (int32_t i = 0; list->Searching() && i < 500; ++i) ui.Frames(1);
    ASSERT_GT(list->ShownCount(), 1);
    EXPECT_TRUE(list->IsFuelPriceList());
    EXPECT_EQ(list->Engine().Result(0)->iFuelPrice, area);
    for (int32_t row = 1; row < list->ShownCount(); ++row) {
        const int32_t a = list->Engine().Result(row - 1)->iFuelPrice, b = list->Engine().Result(row)->iFuelPrice;
        if (b > 0) EXPECT_LE(a, b) << row;
    }
    ui.Frames(2);
    ui.Picture("poi-fuel-price-list");
    list->OnCancel();
    ui.Frames(2);
    EXPECT_EQ(ui.Current(), CFuelPricePoiMenuGadget::KGadgetNumber);
    EXPECT_EQ(criteria.iSortMode, sort);
    EXPECT_EQ(criteria.iRadius, radius);
}

TEST(PoiMaintenance, CameraTypeWarningsSetThroughTheTypeListAndTheChoice) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CGameSettings& settings = *ui.Environment().GetSettings();
    for (int32_t type = 0; type < CGameSettings::KWarningRecords; ++type)
        settings.GetWarningCategory(type)[CMenuPoiGadget::KRecordMode] = 0;
    TParamsPoiMenu record;
    record.iCameraWarnings = 1;
    ui.Open(CMenuPoiGadget::KGadgetNumber, &record, 1);
    ASSERT_EQ(ui.Current(), CBrowsePoiCat::KGadgetNumber);
    CBrowsePoiCat* list = ui.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
    // Every type but "all", the average-speed end and (without the danger
    // zones) the randomized zone.
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < list->RowCount(); ++row) rows.push_back(list->RowAt(row));
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}));
    // Red light cameras (type 2, row 3): 20 as the time value, then always.
    list->SelectItem(2);
    ui.Frames(2);
    ASSERT_EQ(ui.Current(), destination::KGadgetInput);
    for (int32_t i = 0; i < 4; ++i) ui.Key(8);
    ui.Type("20");
    ui.Key(13);
    ui.Frames(2);
    ASSERT_EQ(ui.Current(), CGenericSingleChoiceCore::KGadgetNumber);
    ui.Screen<CGenericSingleChoiceCore>(CGenericSingleChoiceCore::KGadgetNumber)->ApplyOption(0);
    ui.Frames(2);
    const int32_t* red = settings.GetWarningCategory(2);
    EXPECT_EQ(red[CMenuPoiGadget::KRecordMode], CMenuPoiGadget::ECameraAlways);
    EXPECT_EQ(red[0], 20);
    EXPECT_EQ(settings.GetWarningCategory(1)[CMenuPoiGadget::KRecordMode], 0);
    // The type list again, the warning type first.
    ASSERT_EQ(ui.Current(), CBrowsePoiCat::KGadgetNumber);
    list = ui.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
    EXPECT_EQ(list->RowAt(0), 3);
    list->OnCancel();
    ui.Frames(2);
    EXPECT_NE(ui.Current(), CMenuPoiGadget::KGadgetNumber);
}

// ---- where the map lies ------------------------------------------------------------------------------------

TEST(PoiResultList, RowCapAndPriceFormByWhereTheMapLies) {
    struct TCase {
        const char* iWhere;
        const char* iCountry;
        int32_t iX, iY;
        int32_t iNameIndex, iRadius, iCap;
        const char* iPrice;
    } cases[] = {
        {"Taipei", "TWN", 12150000, 2505000, 1, 300000, 96, "1.53"},
        {"Taipei", "TWN", 12150000, 2505000, 1, 299999, 48, "1.53"},
        {"Taipei", "TWN", 12150000, 2505000, 0, 300000, 48, "1.53"},
        {"New York", "USA", -7400000, 4070000, 1, 300000, 48, "$1.53"},
    };
    for (const TCase& c : cases) {
        TOptions options;
        options.iDrawnGrid = "a   b\n";
        options.iDrawnWays = "ab residential name=Main Street\n";
        options.iDrawnOptions.iOriginX = c.iX;
        options.iDrawnOptions.iOriginY = c.iY;
        options.iDrawnOptions.iCountry = c.iCountry;
        TDestinationUi ui(options);
        ASSERT_TRUE(ui.Started()) << ui.Error();
        TParamsPoiSearch criteria;
        criteria.iNameIndexOption = c.iNameIndex;
        criteria.iRadius = c.iRadius;
        EXPECT_EQ(CBrowsePoi::RowCap(&ui.Environment(), criteria), c.iCap) << c.iWhere << " " << c.iRadius;
        CBrowsePoi list(&ui.Environment());
        Tbuf<24> price;
        list.FormatPrice(153, price);
        EXPECT_STREQ(price.PtrZ(), c.iPrice) << c.iWhere;
    }
}

TEST(PoiMaintenance, APersonalPoiRenamedAndDeletedThroughTheSelectorAndItsLists) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CGameEnvironment& env = ui.Environment();
    // Home by the Casino: the points are looked for around it.
    CGameSettings& settings = *env.GetSettings();
    env.ResolveLocation(settings.iHome, TPoint(742760, 4373970), 0, 0, nullptr, 0, 0);
    settings.iHome.iTitle.CopyZ("Home");
    settings[destination::KWordHomeSet] = 1;
    CPoiCategories* table = env.GetPoiCategories();
    CPoiSets* sets = env.GetPoiSets();
    TParamsPoiMenu record;
    ui.Open(CMenuPoiGadget::KGadgetNumber, &record, 1);
    CMenuPoiGadget* menu = ui.Screen<CMenuPoiGadget>(CMenuPoiGadget::KGadgetNumber);
    ASSERT_EQ(menu->CreateCategory(Tptr("My Cafes"), 85), 0);
    const int32_t id = table->GetId(table->FindByName(Tptr("My Cafes")));
    ASSERT_EQ(sets->AddUserPoi(id, TPoint(742800, 4373950), Tptr("Cafe de Paris"), Tptr("+377 98 06 76 23")), 0);
    table->LoadForArea(*sets, CFileManager::MapFolder());
    // The menu again, now with a personal point: rename it.
    menu->OnBack();
    ui.Frames(2);
    ui.Open(CMenuPoiGadget::KGadgetNumber, &record, 1);
    menu = ui.Screen<CMenuPoiGadget>(CMenuPoiGadget::KGadgetNumber);
    EXPECT_EQ(menu->ItemState(CMenuPoiGadget::KRenamePoi), 0);
    auto choosePoi = [&]() {
        // Around here, through the selector's POI page; the personal
        // category; its one point, shown in its stepper, chosen.
        ASSERT_EQ(ui.Current(), destination::KGadgetSelector);
        ui.Screen<CLocationSelectorGadget>(destination::KGadgetSelector)->OnItemActivated(CLocationSelectorGadget::KCommandPoiNearHome);
        ui.Frames(2);
        ASSERT_EQ(ui.Current(), CBrowsePoiCat::KGadgetNumber);
        CBrowsePoiCat* categories = ui.Screen<CBrowsePoiCat>(CBrowsePoiCat::KGadgetNumber);
        ASSERT_EQ(categories->RowCount(), 1);
        categories->SelectItem(0);
        ui.Frames(2);
        ASSERT_EQ(ui.Current(), CBrowsePoi::KGadgetNumber);
        CBrowsePoi* results = ui.Screen<CBrowsePoi>(CBrowsePoi::KGadgetNumber);
        for (int32_t i = 0; results->Searching() && i < 500; ++i) ui.Frames(1);
        ASSERT_EQ(results->ShownCount(), 1);
        results->SelectItem(0);
        ui.Frames(2);
        if (ui.Current() == CPoiStepper::KGadgetNumber) {
            ui.Screen<CPoiStepper>(CPoiStepper::KGadgetNumber)->ChooseItem();
            ui.Frames(2);
        }
    };
    menu->OnItemActivated(CMenuPoiGadget::KRenamePoi);
    ui.Frames(2);
    choosePoi();
    ASSERT_EQ(ui.Current(), destination::KGadgetInput);  // the new name
    for (int32_t i = 0; i < 40; ++i) ui.Key(8);
    ui.Type("Cafe Riviera");
    ui.Key(13);
    ui.Frames(2);
    ASSERT_EQ(ui.Current(), destination::KGadgetInput);  // the number, as it was typed
    ui.Key(13);
    ui.Frames(2);
    ASSERT_EQ(ui.Current(), CMenuPoiGadget::KGadgetNumber);
    TParamsPoiSearch criteria;
    Criteria(criteria, id, 2000);
    CBrowsePoi* results = OpenResults(ui, criteria);
    ASSERT_EQ(results->ShownCount(), 1);
    Tbuf<256> name;
    results->Engine().GetName(name, 0);
    EXPECT_STREQ(name.PtrZ(), "Cafe Riviera");
    Tbuf<64> phone;
    results->Engine().GetPhoneNumber(phone, 0);
    EXPECT_NE(std::string(phone.PtrZ()).find("377 98 06 76 23"), std::string::npos) << phone.PtrZ();
    results->OnCancel();
    ui.Frames(2);
    // Deleted after the question.
    menu->OnItemActivated(CMenuPoiGadget::KDeletePoi);
    ui.Frames(2);
    choosePoi();
    ASSERT_EQ(ui.Current(), 24);
    ui.Screen<CGenericQueryGadget>(24)->AnswerAffirmative();
    ui.Frames(2);
    results = OpenResults(ui, criteria);
    EXPECT_EQ(results->ShownCount(), 0);
}

namespace {

// The fuel-price service stands in: it answers at once with the result set.
class TFuelService : public IFuelPriceService {
public:
    int32_t ServiceStatus() override { return 4; }
    int32_t ConnectionType() override { return 1; }
    int32_t RequestUpdate(const TPoint& aPoint, int32_t aFuelType, int32_t aKind) override {
        iAsked.push_back({aFuelType, aKind});
        iPoint = aPoint;
        return EFinished;
    }
    COSALActive* Request() override { return nullptr; }
    int32_t RequestState() override { return EStateDone; }
    void Result(int32_t& aState, int32_t& aError, int32_t& aSuccess) override {
        aState = EStateDone, aError = iError, aSuccess = iError == 0;
    }
    std::vector<std::pair<int32_t, int32_t>> iAsked;  // fuel type, download kind
    TPoint iPoint;
    int32_t iError = 0;
};

}  // namespace

TEST(PoiFuelPrices, ChangingTheFuelTypeAsksTheServiceForThePricesOfTheTypeChosen) {
    TDestinationUi ui;
    ASSERT_TRUE(ui.Started()) << ui.Error();
    CGameEnvironment& env = ui.Environment();
    WriteFuelPrices(env, 150);
    (*env.GetSettings())[destination::KWordPrivacyConsent] = 1;
    TFuelService service;
    SetFuelPriceService(&service);
    TParamsPoiSearch criteria;
    Criteria(criteria, 7311, 0);
    ui.Open(CFuelPricePoiMenuGadget::KGadgetNumber, &criteria, 1);
    CFuelPricePoiMenuGadget* menu = ui.Screen<CFuelPricePoiMenuGadget>(CFuelPricePoiMenuGadget::KGadgetNumber);
    ASSERT_NE(menu, nullptr);
    for (int32_t i = 0; i < 300 && menu->Step() < 4; ++i) ui.Frames(1);
    auto choose = [&ui](int32_t aRow) {
        ASSERT_EQ(ui.Current(), CGenericSingleChoiceCore::KGadgetNumber);
        ui.Screen<CGenericSingleChoiceCore>(CGenericSingleChoiceCore::KGadgetNumber)->ApplyOption(aRow);
        ui.Frames(2);
    };
    // Super unleaded (the second of the European types), then the
    // download for this location (the type differs from the data's, and
    // the connection takes the whole map: the map is updated).
    menu->OnItemActivated(CFuelPricePoiMenuGadget::KChangeFuelType);
    ui.Frames(2);
    choose(1);
    ASSERT_EQ(service.iAsked.size(), 1u);
    EXPECT_EQ(service.iAsked[0], (std::pair<int32_t, int32_t>{7, CFuelPricePoiMenuGadget::EDownloadMap}));
    EXPECT_EQ((*env.GetSettings())[CFuelPricePoiMenuGadget::KWordFuelTypeChosen], 1);
    // The prices looked for again from the first step.
    EXPECT_EQ(ui.Current(), CFuelPricePoiMenuGadget::KGadgetNumber);
    for (int32_t i = 0; i < 300 && menu->Step() < 4; ++i) ui.Frames(1);
    EXPECT_EQ(menu->Step(), 4);
    // The same type as the data's: no whole map, the location, after asking.
    service.iError = IFuelPriceService::EErrorTypeNotAvailable;
    menu->OnItemActivated(CFuelPricePoiMenuGadget::KChangeFuelType);
    ui.Frames(2);
    choose(0);  // unleaded, the data's own type
    ASSERT_EQ(ui.Current(), CGenericSingleChoiceCore::KGadgetNumber);  // location or map?
    choose(0);
    ASSERT_EQ(service.iAsked.size(), 2u);
    EXPECT_EQ(service.iAsked[1], (std::pair<int32_t, int32_t>{6, CFuelPricePoiMenuGadget::EDownloadLocation}));
    // No prices of that type: said, then the menu again.
    ASSERT_EQ(ui.Current(), 24);
    ui.Screen<CGenericQueryGadget>(24)->AnswerAffirmative();
    ui.Frames(2);
    EXPECT_EQ(ui.Current(), CFuelPricePoiMenuGadget::KGadgetNumber);
    SetFuelPriceService(nullptr);
}

}  // namespace poi_screens_test

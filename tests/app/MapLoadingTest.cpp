// Opening and closing maps in a started environment: the failures that keep
// the open map, the observers and their generations, the marker of the
// last map, the start map, the country list and the per-map settings of all
// maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/streets/HouseNumberRanges.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/views/MapDrawSource.h"
#include "DataCore/Database/MapLister.h"
#include "app/environment/CacheBuilder.h"
#include "app/settings/GameSettings.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/MapRenderer.h"
#include "device/files/FileManager.h"
#include "render/overlays/LanePictureOverlay.h"
#include "routing/Avoid.h"
#include "routing/RouteStream.h"
#include "routing/route/Route.h"
#include "routing/route/RouteBuild.h"
#include "routing/route/RouteSettings.h"
#include "search/NameFinder.h"
#include "foundation/text/Collation.h"
#include "tests/DataCore/Database/MapInfoFixture.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/app/AppTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_loading_test {

using namespace apptest;

namespace {

std::string S(const Tdes& aText) { return test::Bytes(aText); }

class TRecordingDatabaseObserver : public IDatabaseObserver {
public:
    void OnMapLoading() override { iEvents.push_back("loading"); }
    void OnMapOpened(int32_t aGeneration) override { iEvents.push_back("opened " + std::to_string(aGeneration)); }
    void OnMapClosing(int32_t aGeneration) override { iEvents.push_back("closing " + std::to_string(aGeneration)); }
    void OnMapClosed(int32_t aGeneration) override { iEvents.push_back("closed " + std::to_string(aGeneration)); }
    std::vector<std::string> iEvents;
};

mapwriter::TMapInfoDesc MapWithCountries(std::vector<std::string> aCodes) {
    mapwriter::TMapInfoDesc desc = test::SmallMapDesc(780);
    desc.iTables.iCountries.clear();
    int32_t city = 1;
    for (const std::string& code : aCodes) {
        mapwriter::TCountryEntry entry{code, -1, -1, {}};
        entry.iCities.push_back(mapwriter::TCityEntry{city++, 742000, 4374000, 400, -1, 1});
        desc.iTables.iCountries.push_back(entry);
    }
    return desc;
}

// The whole open map in a 160 x 120 view at scale 16, drawn by the
// environment's renderer.
struct TWholeMapView {
    explicit TWholeMapView(CGameEnvironment& aEnvironment) : iTarget(&aEnvironment.Palette()) {
        MMapDrawSource* map = aEnvironment.GetMapData() ? static_cast<MMapDrawSource*>(aEnvironment.GetMapData()) : nullptr;
        iReady = map && iTarget.Create(TPoint(160, 120), 16);
        if (!iReady) return;
        iViewport.Setup(map->MapBounds(), TRect(0, 0, 160, 120));
        iViewport.SetZoomLevel(6);
        iViewport.SetScale(16 << 4, nullptr);
        iOptions.iViewId = 1;
        iOptions.SelectLayersForScale(iViewport, *map);
    }
    // A whole pass: the phase it ended in.
    int32_t Draw(CMapRenderer& aRenderer) {
        if (aRenderer.BeginDraw(iOptions, iViewport, iTarget, nullptr, nullptr, 0) != 0) return aRenderer.Phase();
        int32_t phase = 0, progress = 0;
        for (int32_t i = 0; i < 1000 && aRenderer.Draw(&phase, &progress, 0); ++i) {
        }
        return aRenderer.Phase();
    }
    CCanvas iTarget;
    TMapViewport iViewport;
    TMapViewOptions iOptions;
    bool iReady = false;
};

class MapLoading : public testing::Test {
protected:
    void SetUp() override {
        WritePacks(iBridge.iFolder.Os());
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        iMonaco.Write(test::SmallMapDesc(780), "Monaco");
        iNice.Write(MapWithCountries({"XYZ", "FRA"}), "Nice");
        iEnvironment->ReleaseMapLister();  // sees the maps written after start-up
    }
    std::string Marker() { return test::ReadBytes(iBridge.iFolder.Os("CurrentMap.dat")); }
    std::string Flash() { return S(iEnvironment->FlashMessage().iText); }

    test::ScopedFreeMemory iFree{64 << 20};
    TBridgeFixture iBridge;
    CGameEnvironment* iEnvironment = nullptr;
    test::TMapFolder iMonaco{iBridge.iFolder, "monaco"};
    test::TMapFolder iNice{iBridge.iFolder, "nice"};
};

TEST_F(MapLoading, FailedLoadsKeepTheOpenMap) {
    test::TMapFolder notAMap(iBridge.iFolder, "notamap");
    notAMap.Write(test::SmallMapDesc(780), "NotAMap");
    notAMap.Remove("mapinfo.dat");

    // No map open: a folder without the map information leaves none open.
    EXPECT_EQ(iEnvironment->LoadMap(notAMap.Path(), -1), -2);
    EXPECT_EQ(Flash(), "MAPINFO missing!");
    EXPECT_FALSE(iEnvironment->HasMap());
    EXPECT_EQ(CFileManager::HasMapFolder(), 0);

    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    ASSERT_TRUE(iEnvironment->HasMap());
    CData* open = iEnvironment->GetMapData();
    const int32_t generation = iEnvironment->MapGeneration();
    EXPECT_EQ(S(iEnvironment->CurrentMapName()), "Monaco");

    EXPECT_EQ(iEnvironment->LoadMap(Tbuf<4>(""), 0), -1);
    EXPECT_EQ(Flash(), "LoadMap: no name!");
    EXPECT_EQ(iEnvironment->LoadMap(notAMap.Path(), -1), -2);
    EXPECT_EQ(Flash(), "MAPINFO missing!");
    // The same map object, folder, name and generation as before.
    EXPECT_EQ(iEnvironment->GetMapData(), open);
    EXPECT_EQ(S(CFileManager::MapFolder()), iMonaco.Sys());
    EXPECT_EQ(S(iEnvironment->CurrentMapName()), "Monaco");
    EXPECT_EQ(iEnvironment->MapGeneration(), generation);
}

// Places are stamped with the map's number: a map opened by its path must
// carry the number its list entry gives, or the places stored while it was
// chosen from the list would read as another map's and be resolved again.
TEST_F(MapLoading, AMapOpenedByItsPathIsTheListedMap) {
    iMonaco.PutText("Monaco.pna", "ID=Monaco\n7\n512\nbuild=1234\n");
    iEnvironment->ReleaseMapLister();
    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    const int32_t listed = iEnvironment->MapId();
    EXPECT_EQ(listed, 512);
    iEnvironment->CloseMap();

    ASSERT_EQ(iEnvironment->LoadMap(iMonaco.Path(), -1), 0);
    EXPECT_EQ(iEnvironment->MapId(), listed);
    EXPECT_EQ(S(iEnvironment->CurrentMapName()), "Monaco");

    // A folder no list holds opens with no number of its own.
    test::TMapFolder loose(iBridge.iFolder, "elsewhere/loose");
    loose.Write(test::SmallMapDesc(780), "Loose");
    ASSERT_EQ(iEnvironment->LoadMap(loose.Path(), -1), 0);
    EXPECT_EQ(iEnvironment->MapId(), 0);
}

TEST_F(MapLoading, ObserversHearEveryChangeWithRisingGenerations) {
    TRecordingDatabaseObserver observer;
    iEnvironment->AddDatabaseObserver(&observer);
    iEnvironment->AddDatabaseObserver(nullptr);  // ignored
    const int32_t g = iEnvironment->MapGeneration();
    const std::string s0 = std::to_string(g), s1 = std::to_string(g + 1), s2 = std::to_string(g + 2);

    // A match without loading opens nothing and tells nobody.
    EXPECT_EQ(iEnvironment->LoadMapByName("MONACO", 0), 0);
    EXPECT_EQ(iEnvironment->LoadMapByName("elsewhere", 0), -1);
    EXPECT_EQ(iEnvironment->LoadMapByName(nullptr, 1), -1);
    EXPECT_FALSE(iEnvironment->HasMap());
    EXPECT_TRUE(observer.iEvents.empty());

    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    EXPECT_EQ(Marker().substr(4), "/mnt/sdcard/monaco/" + std::string(1, '\0'));
    ASSERT_EQ(iEnvironment->LoadMapByName(iNice.Sys().c_str(), 1), 0);  // the whole folder names it too
    EXPECT_EQ(Marker().substr(4), "/mnt/sdcard/nice/" + std::string(1, '\0'));
    EXPECT_EQ(S(iEnvironment->CurrentMapName()), "Nice");
    // Opened twice per load: once when the objects are made, once by the load by name.
    const std::vector<std::string> expected = {
        "loading", "closing " + s0, "closed " + s0, "opened " + s1, "opened " + s1,
        "loading", "closing " + s1, "closed " + s1, "opened " + s2, "opened " + s2,
    };
    EXPECT_EQ(observer.iEvents, expected);

    // A removed observer hears nothing more; closing without a map is safe.
    iEnvironment->RemoveDatabaseObserver(&observer);
    iEnvironment->CloseMap();
    iEnvironment->CloseMap();
    EXPECT_FALSE(iEnvironment->HasMap());
    EXPECT_EQ(CFileManager::HasMapFolder(), 0);
    EXPECT_EQ(observer.iEvents.size(), expected.size());
}

TEST_F(MapLoading, MapObjectsLiveWithTheMap) {
    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    EXPECT_NE(iEnvironment->GetAvoidList(), nullptr);
    EXPECT_NE(iEnvironment->GetMapMemoryManager(), nullptr);
    EXPECT_NE(iEnvironment->GetRouteStream(), nullptr);
    EXPECT_NE(iEnvironment->GetNameFinder(), nullptr);
    EXPECT_TRUE(iEnvironment->IsMapCompatible());
    CCacheBuilder* builder = iEnvironment->CacheBuilder();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->Step(), 1);  // the map is compatible
    EXPECT_TRUE(builder->IsActive());
    EXPECT_EQ(builder->Map(), iEnvironment->GetMapData());
    // The renderer made for the map runs its cache-building steps in the
    // builder: a few passes warm the map's caches and mark its area data ready.
    ASSERT_NE(iEnvironment->MapRenderer(), nullptr);
    MMapCachePreparation* preparation = static_cast<MMapDrawSource*>(iEnvironment->GetMapData())->CachePreparation();
    ASSERT_NE(preparation, nullptr);
    int32_t passes = 0;
    while (builder->Step() != CCacheBuilder::KStepFinished && passes < 100) {
        iEnvironment->GetScheduler()->RunPass();
        ++passes;
    }
    EXPECT_EQ(builder->Step(), CCacheBuilder::KStepFinished);
    EXPECT_GT(passes, 1);
    EXPECT_EQ(preparation->AreaDataReady(), 1);
    EXPECT_FALSE(builder->IsActive());

    iEnvironment->CloseMap();
    EXPECT_EQ(iEnvironment->GetMapData(), nullptr);
    EXPECT_EQ(iEnvironment->GetAvoidList(), nullptr);
    EXPECT_EQ(iEnvironment->GetMapMemoryManager(), nullptr);
    EXPECT_EQ(iEnvironment->GetRouteStream(), nullptr);
    EXPECT_EQ(iEnvironment->GetNameFinder(), nullptr);
    EXPECT_EQ(iEnvironment->CacheBuilder(), nullptr);
    EXPECT_EQ(iEnvironment->MapRenderer(), nullptr);
    EXPECT_FALSE(iEnvironment->IsMapCompatible());
    // The country list and the name belong to the last map until the next load.
    EXPECT_EQ(S(iEnvironment->CurrentMapName()), "Monaco");
    EXPECT_EQ(iEnvironment->CountryCount(), 1);
}

// The environment's renderer draws the open map: a drawn map with a road
// beside a lake comes out with the lake's colour, the road and the background.
TEST_F(MapLoading, TheRendererDrawsTheOpenMap) {
    mapwriter::TFixtureMap drawn;
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap(R"(
        a-----------b
        w---x
        |   |
        z---y
    )", "ab primary\nwxyzw water\n", iBridge.iFolder.Os("drawn"), drawn, error)) << error;
    iEnvironment->ReleaseMapLister();
    ASSERT_EQ(iEnvironment->LoadMapByName("drawn", 1), 0);
    CMapRenderer* renderer = iEnvironment->MapRenderer();
    ASSERT_NE(renderer, nullptr);
    TWholeMapView view(*iEnvironment);
    ASSERT_TRUE(view.iReady);
    CCanvas& target = view.iTarget;
    TMapViewOptions& options = view.iOptions;
    MMapDrawSource& map = *static_cast<MMapDrawSource*>(iEnvironment->GetMapData());
    EXPECT_EQ(view.Draw(*renderer), CMapRenderer::KPhaseComplete);
    const auto* pixels = reinterpret_cast<const uint16_t*>(target.Pixels());
    const int32_t all = 160 * 120;
    const auto background = std::count(pixels, pixels + all, renderer->Scheme().iBackground565);
    const auto lake = std::count(pixels, pixels + all, renderer->Scheme().iAreaColours[1]);
    EXPECT_GT(background, 0);
    EXPECT_GT(lake, 100);
    EXPECT_GT(all - background - lake, 50);  // the road

    // The location's road read through the map views the environment gives
    // the renderer: highlighted in the location-street colour.
    const uint16_t street = iEnvironment->Palette().Colour565(renderer->Scheme().iLineColours[6]);
    const auto plainStreet = std::count(pixels, pixels + all, street);
    TLocation& location = options.iLocation;
    location.iKind = 3;
    location.iPoint = location.iEntered = TPoint(drawn.iPoints['a'].first, drawn.iPoints['a'].second);
    location.iLine.iFrom = drawn.iNodes['a'];
    location.iLine.iTo = drawn.iNodes['b'];
    location.iBounds = map.MapBounds();
    options.iHighlightFlags = 0x11;
    EXPECT_EQ(view.Draw(*renderer), CMapRenderer::KPhaseComplete);
    EXPECT_EQ(renderer->OverlayCounts().iHighlightedRoads, 1);
    EXPECT_GT(std::count(pixels, pixels + all, street), plainStreet + 30);
}

// The route the environment holds reaches its renderer: drawn while the
// route stream has it, not drawn without. The junction picture overlay is
// opened with each map and has nothing to show while no junction-view
// reader exists.
TEST_F(MapLoading, TheRendererDrawsTheRouteTheEnvironmentHolds) {
    mapwriter::TFixtureMap drawn;
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap(R"(
        a-----b-----c
    )", "ab primary\nbc primary\n", iBridge.iFolder.Os("drawn"), drawn, error)) << error;
    iEnvironment->Features().SetFeature(171, 1);
    iEnvironment->CreateLanePictures();
    ASSERT_NE(iEnvironment->LanePictures(), nullptr);
    iEnvironment->ReleaseMapLister();
    ASSERT_EQ(iEnvironment->LoadMapByName("drawn", 1), 0);
    EXPECT_EQ(iEnvironment->LanePictures()->HasContent(), 0);
    EXPECT_EQ(iEnvironment->LanePictures()->ReaderVersion(), 0);

    CData& data = *iEnvironment->GetMapData();
    CRouteSettings settings(&data);
    CRoute route(&settings);
    route.AttachMap(&data);
    const int32_t nodes[] = {drawn.iNodes['a'], drawn.iNodes['b'], drawn.iNodes['c']};
    ASSERT_EQ(BuildRouteFromNodes(data, settings, nodes, 3, route), 0);
    ASSERT_NE(iEnvironment->RouteStream(), nullptr);

    CMapRenderer* renderer = iEnvironment->MapRenderer();
    ASSERT_NE(renderer, nullptr);
    TWholeMapView view(*iEnvironment);
    ASSERT_TRUE(view.iReady);
    TMapViewOptions& options = view.iOptions;
    options.iRouteGeneration = route.GetGeneration();
    // The stream holds the environment's own route, which is empty: nothing
    // to draw until a route is there.
    CRoute* own = iEnvironment->RouteStream()->iRoute;
    ASSERT_EQ(own, iEnvironment->GetRoute());
    for (const bool held : {false, true}) {
        iEnvironment->RouteStream()->iRoute = held ? &route : own;
        EXPECT_EQ(view.Draw(*renderer), CMapRenderer::KPhaseComplete);
        EXPECT_EQ(renderer->RouteCounts().iSegments > 0, held) << (held ? "with" : "without") << " the route";
    }
    iEnvironment->RouteStream()->iRoute = own;
}

// The environment's route settings are attached to every map it opens:
// travel times read the map's speed profile with the car's percentages by
// form of way and its top speed (without them every line took 1 km/h, the
// top speed being 0, and a road of any form but 0 5 km/h).
TEST_F(MapLoading, TravelTimesUseTheRouteSettingsFromTheStart) {
    mapwriter::TFixtureMap drawn;
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap(R"(
        a-----b-----c
    )", "ab primary\nbc motorway\n", iBridge.iFolder.Os("drawn"), drawn, error)) << error;
    iEnvironment->ReleaseMapLister();
    ASSERT_EQ(iEnvironment->LoadMapByName("drawn", 1), 0);
    CData& data = *iEnvironment->GetMapData();
    EXPECT_EQ(iEnvironment->RouteSettings().Map(), &data);
    EXPECT_EQ(data.LineSpeedSettings().iVehicleMaximum, 130);
    struct TCase {
        char iFrom, iTo;
        int32_t iSpeed;  // km/h: primary (class 2, form 2) 82 x 90 %; motorway (class 0, form 0) 108
    };
    for (const TCase& c : {TCase{'a', 'b', 73}, TCase{'b', 'c', 108}}) {
        TNodeRec from;
        ASSERT_NE(data.ReadNode(drawn.iNodes[c.iFrom], &from), nullptr);
        TLineRec line;
        ASSERT_GE(data.ReadLineToNode(&line, from, drawn.iNodes[c.iTo], ELineReadPlain), 0);
        EXPECT_EQ(data.GetLineTravelTime(-1, nullptr, line), int32_t(line.iLength) * 360 / c.iSpeed)
            << c.iFrom << c.iTo;
    }
}

TEST_F(MapLoading, ObjectsThatCannotBeMadeEndTheLoadWithNoMapOpen) {
    TRecordingDatabaseObserver observer;
    iEnvironment->AddDatabaseObserver(&observer);
    iMonaco.Put("tables.dat", {});  // listed as a map, but it cannot open
    const int32_t g = iEnvironment->MapGeneration();
    // LoadMap itself leaves, with no folder set and no marker written...
    const std::string marker = Marker();
    const int32_t error = Trap([&] { iEnvironment->LoadMap(iMonaco.Path(), -1); });
    EXPECT_LT(error, 0);
    EXPECT_FALSE(iEnvironment->HasMap());
    EXPECT_EQ(iEnvironment->GetAvoidList(), nullptr);
    EXPECT_EQ(iEnvironment->MapGeneration(), g);
    EXPECT_EQ(CFileManager::HasMapFolder(), 0);
    EXPECT_EQ(Marker(), marker);
    // ...and a load by name reports -1 after telling the observers.
    observer.iEvents.clear();
    EXPECT_EQ(iEnvironment->LoadMapByName("monaco", 1), -1);
    EXPECT_FALSE(iEnvironment->HasMap());
    EXPECT_EQ(CFileManager::HasMapFolder(), 0);
    ASSERT_FALSE(observer.iEvents.empty());
    EXPECT_EQ(observer.iEvents.front(), "loading");
    EXPECT_EQ(observer.iEvents.back(), "closed " + std::to_string(g));
    iEnvironment->RemoveDatabaseObserver(&observer);
}

TEST_F(MapLoading, AMapThatCannotOpenBringsBackTheOpenMap) {
    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    iNice.Put("tables.dat", {});  // listed as a map, but it cannot open
    TRecordingDatabaseObserver observer;
    iEnvironment->AddDatabaseObserver(&observer);
    auto expectMonaco = [&] {
        ASSERT_TRUE(iEnvironment->HasMap());
        EXPECT_TRUE(iEnvironment->GetMapData()->IsOpen());
        EXPECT_EQ(S(iEnvironment->CurrentMapName()), "Monaco");
        EXPECT_EQ(S(CFileManager::MapFolder()), iMonaco.Sys());
        EXPECT_EQ(Marker().substr(4), "/mnt/sdcard/monaco/" + std::string(1, '\0'));
        EXPECT_EQ(observer.iEvents.back(), "opened " + std::to_string(iEnvironment->MapGeneration()));
    };
    EXPECT_LT(Trap([&] { iEnvironment->LoadMap(iNice.Path(), -1); }), 0);
    expectMonaco();
    EXPECT_EQ(iEnvironment->LoadMapByName("nice", 1), -1);
    expectMonaco();
    iEnvironment->RemoveDatabaseObserver(&observer);

    // The next start opens the map that was open.
    iBridge->Release();
    iBridge.iBridge = NewNavigatorBridge();
    ASSERT_TRUE(iBridge.Init());
    iEnvironment = iBridge.Environment();
    ASSERT_TRUE(iEnvironment->HasMap());
    EXPECT_EQ(S(iEnvironment->CurrentMapName()), "Monaco");
}

TEST_F(MapLoading, CountryListAndCountryChoice) {
    CGameSettings* settings = iEnvironment->GetSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    // A single country record: word 931 was reset to -1 by the close and becomes 0.
    EXPECT_EQ(iEnvironment->SettingsWord(931), 0);
    ASSERT_EQ(iEnvironment->CountryCount(), 1);
    const TMapCountry& mco = iEnvironment->Country(0);
    EXPECT_STREQ(mco.iCode, "MCO");
    EXPECT_EQ(mco.iImage, 168 * 65536 + 6);
    EXPECT_EQ(mco.iRegionIndex, 0);
    EXPECT_GT(mco.iName.ByteLength(), 0);

    ASSERT_EQ(iEnvironment->LoadMapByName("nice", 1), 0);
    ASSERT_EQ(iEnvironment->CountryCount(), 2);
    // A code outside the table: image of group 172, the code as its name
    // (the record has no name); sorted by name.
    bool sawUnknown = false;
    for (int32_t i = 0; i < 2; ++i) {
        const TMapCountry& entry = iEnvironment->Country(i);
        if (std::string(entry.iCode) != "XYZ") continue;
        sawUnknown = true;
        EXPECT_EQ(entry.iImage, 172 * 65536);
        EXPECT_EQ(S(entry.iName), "XYZ");
        EXPECT_EQ(entry.iRegionIndex, 0);
    }
    EXPECT_TRUE(sawUnknown);
    EXPECT_LE(CompareFolded(iEnvironment->Country(0).iName, iEnvironment->Country(1).iName), 0);
    EXPECT_EQ(iEnvironment->SettingsWord(931), iEnvironment->Country(0).iRegionIndex);
}

TEST(CountryTable, LookUpAndFoldedSort) {
    struct TCase {
        const char* iCode;
        const char* iString;
        int32_t iImage;
    };
    const TCase cases[] = {
        {"AND", "StrAndorra", 168 * 65536}, {"GBR", "StrUk", 165 * 65536 + 3},
        {"IRL", "StrIreland", 165 * 65536 + 12}, {"BGR", "StrBulgaria", 167 * 65536 + 1},
        {"MAC", "StrMacau", 171 * 65536 + 15}, {"AGO", "StrAngola", 169 * 65536},
        {"URY", "StrUruguay", 170 * 65536 + 10}, {"XYZ", nullptr, 172 * 65536},
    };
    for (const TCase& c : cases) {
        const char* name = "unset";
        int32_t image = -1;
        EXPECT_EQ(LookUpCountryName(c.iCode, &name, &image), c.iString ? 1 : 0) << c.iCode;
        if (c.iString) {
            EXPECT_STREQ(name, c.iString);
        }
        EXPECT_EQ(image, c.iImage) << c.iCode;
    }
    TMapCountry entries[4];
    const char* names[4] = {"spain", "Austria", "monaco", "austria"};
    for (int32_t i = 0; i < 4; ++i) {
        entries[i].iName.CopyZ(names[i]);
        entries[i].iRegionIndex = i;
    }
    SortCountries(entries, 4);
    EXPECT_EQ(S(entries[0].iName).substr(1), "ustria");
    EXPECT_EQ(S(entries[1].iName).substr(1), "ustria");
    EXPECT_EQ(S(entries[2].iName), "monaco");
    EXPECT_EQ(S(entries[3].iName), "spain");
}

TEST_F(MapLoading, PerMapSettingsOfEveryMapAreReset) {
    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    CGameSettings* settings = iEnvironment->GetSettings();
    ASSERT_NE(settings, nullptr);
    iEnvironment->ResetMapSettingsForAllMaps();
    // Every installed map has its per-map file; the open map stays open.
    EXPECT_TRUE(std::filesystem::exists(iBridge.iFolder.Os("monaco/mapsettings.cfg")));
    EXPECT_TRUE(std::filesystem::exists(iBridge.iFolder.Os("nice/mapsettings.cfg")));
    EXPECT_EQ(S(CFileManager::MapFolder()), iMonaco.Sys());
    EXPECT_TRUE(iEnvironment->HasMap());
}

// Corrections that cannot be set up for the map named "Nice".
class CTestPatchManager : public CMapPatchManager {
public:
    int32_t Init(CGameEnvironment& aEnvironment, CData&) override {
        return S(aEnvironment.CurrentMapName()) == "Nice" ? 1 : 0;
    }
};
CMapPatchManager* NewTestPatchManager(CGameEnvironment&) { return new CTestPatchManager; }

TEST_F(MapLoading, MapWhoseCorrectionsFailKeepsThePreviousMap) {
    SetMapPatchManagerFactory(&NewTestPatchManager);
    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    EXPECT_NE(iEnvironment->MapPatchManager(), nullptr);
    TRecordingDatabaseObserver observer;
    iEnvironment->AddDatabaseObserver(&observer);

    testing::internal::CaptureStderr();
    // The same map under a name the corrections accept opens.
    test::TMapFolder renamed(iBridge.iFolder, "elsewhere/renamed");
    renamed.Write(MapWithCountries({"XYZ", "FRA"}), "Renamed");
    EXPECT_EQ(iEnvironment->LoadMap(renamed.Path(), -1), 0);
    EXPECT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);
    EXPECT_EQ(iEnvironment->LoadMapByName("nice", 1), -1);
    const std::string printed = testing::internal::GetCapturedStderr();
    SetMapPatchManagerFactory(nullptr);
    EXPECT_NE(printed.find("the map corrections cannot be set up"), std::string::npos);
    EXPECT_EQ(printed.find("Crash"), std::string::npos);
    // The map open before is open again, and the observers last heard that.
    ASSERT_TRUE(iEnvironment->HasMap());
    EXPECT_EQ(S(iEnvironment->CurrentMapName()), "Monaco");
    EXPECT_EQ(S(CFileManager::MapFolder()), iMonaco.Sys());
    EXPECT_EQ(Marker().substr(4), "/mnt/sdcard/monaco/" + std::string(1, '\0'));
    EXPECT_EQ(observer.iEvents.back(), "opened " + std::to_string(iEnvironment->MapGeneration()));
    iEnvironment->RemoveDatabaseObserver(&observer);
}

class TPointResolver : public MLocationResolver {
public:
    bool Resolve(TLocation& aOut, const TPoint& aPoint, int32_t aKind, int32_t, const Tdes* aName) override {
        ++iCalls;
        if (!iPlace) return false;
        aOut.Reset();
        aOut.iKind = ELocationStreet;
        aOut.iPoint = aPoint;
        aOut.iOrigin = aKind;
        aOut.iTitle.CopyZ("Boulevard");
        if (aName) aOut.iName = *aName;
        return true;
    }
    bool iPlace = true;
    int32_t iCalls = 0;
};

// A stored place at a node (a whole street would be completed from the map's
// own lines, which the stand-in resolver does not give).
TLocation StoredAt(int32_t aX, int32_t aY, const char* aName) {
    TLocation location;
    location.iKind = ELocationNode;
    location.iPoint = TPoint(aX, aY);
    location.iName.CopyZ(aName);
    return location;
}

TEST_F(MapLoading, StoredLocationsAgainstTheOpenMap) {
    TLocation keep = StoredAt(742000, 4374000, "Quai");
    EXPECT_EQ(iEnvironment->RevalidateLocation(keep), 0);  // no map: unchanged
    EXPECT_EQ(S(keep.iName), "Quai");
    ASSERT_EQ(iEnvironment->LoadMapByName("monaco", 1), 0);

    TLocation untouched = StoredAt(1, 2, "x");
    EXPECT_FALSE(iEnvironment->ResolveLocation(untouched, TPoint(36000001, 0), 2, 0, nullptr, 0, -1));
    EXPECT_EQ(S(untouched.iName), "x");
    // No road of the small map is near: nothing resolves; flag 8 keeps the bare point.
    EXPECT_FALSE(iEnvironment->ResolveLocation(untouched, TPoint(742000, 4374000), 6, 8, nullptr, 77, -1));
    EXPECT_EQ(untouched.iPoint, TPoint(742000, 4374000));
    EXPECT_EQ(untouched.iPacked, 77);

    TPointResolver resolver;
    iEnvironment->SetLocationResolver(&resolver);
    TLocation inside = StoredAt(742000, 4374000, "Quai");
    EXPECT_EQ(iEnvironment->RevalidateLocation(inside), 1);
    EXPECT_EQ(inside.iOnMap, 1);
    EXPECT_EQ(S(inside.iTitle), "Boulevard");
    TLocation outside = StoredAt(100, 100, "Far");
    EXPECT_EQ(iEnvironment->RevalidateLocation(outside), 0);
    EXPECT_EQ(outside.iKind, ELocationEmpty);
    TLocation nameless = StoredAt(742000, 4374000, "");
    EXPECT_EQ(iEnvironment->RevalidateLocation(nameless), 0);
    EXPECT_EQ(resolver.iCalls, 1);  // neither of the last two was resolved

    // A valid first entry: true and the array untouched.
    TLocation list[3] = {StoredAt(742000, 4374000, "A"), StoredAt(5, 5, "B"), StoredAt(6, 6, "C")};
    list[0].iOnMap = 1;
    int32_t count = 3;
    EXPECT_TRUE(iEnvironment->HasValidLocation(list, count));
    EXPECT_EQ(count, 3);
    // A valid later entry: the array keeps the flagged ones.
    TLocation later[3] = {StoredAt(5, 5, "B"), StoredAt(742100, 4374100, "D"), StoredAt(6, 6, "C")};
    count = 3;
    EXPECT_TRUE(iEnvironment->HasValidLocation(later, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(S(later[0].iName), "D");
    TLocation mixed[3] = {StoredAt(5, 5, "B"), StoredAt(742100, 4374100, "D"), StoredAt(742200, 4374200, "E")};
    count = 3;
    EXPECT_EQ(iEnvironment->DropInvalidLocations(mixed, count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(S(mixed[0].iName), "D");
    EXPECT_EQ(S(mixed[1].iName), "E");
    count = 0;
    EXPECT_EQ(iEnvironment->DropInvalidLocations(mixed, count), 1);
    EXPECT_FALSE(iEnvironment->HasValidLocation(mixed, count));
    iEnvironment->SetLocationResolver(nullptr);
}

TEST_F(MapLoading, RoadOfALocation) {
    mapwriter::TFixtureMap drawn;
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap(R"(
        a   b   c
            d
    )", "abc primary name=High Street\nbd residential\n", iBridge.iFolder.Os("drawn"), drawn, error)) << error;
    ASSERT_EQ(iEnvironment->LoadMap(Tptr((iBridge.iFolder.Sys("drawn") + "\\").c_str()), -1), 0);
    CData* map = iEnvironment->GetMapData();
    ASSERT_NE(map, nullptr);
    const int32_t a = drawn.iNodes.at('a'), b = drawn.iNodes.at('b'), d = drawn.iNodes.at('d');

    TLocation onLine;
    onLine.iKind = ELocationOnLine;
    ASSERT_NE(map->ReadNode(a, &onLine.iNode), nullptr);
    onLine.iLine.iFrom = a;
    onLine.iLine.iTo = b;
    uint32_t road = 1;
    ASSERT_TRUE(iEnvironment->GetLocationRoadId(onLine, road));
    TLineRec line;
    TNodeRec nodeA;
    map->ReadNode(a, &nodeA);
    const int32_t index = map->FindLineIndexToNode(&line, nodeA, b);
    EXPECT_EQ(road, uint32_t(a) | uint32_t(index) << 28);
    onLine.iLine.iTo = d;  // no line from a to d
    EXPECT_FALSE(iEnvironment->GetLocationRoadId(onLine, road));
    EXPECT_EQ(road, 0u);

    // A node: its own reference, when a road leaves it.
    TLocation atNode;
    atNode.iKind = ELocationNode;
    ASSERT_NE(map->ReadNode(b, &atNode.iNode), nullptr);
    ASSERT_TRUE(iEnvironment->GetLocationRoadId(atNode, road));
    EXPECT_EQ(road, uint32_t(b) | 15u << 28);
    TLocation position;
    position.iKind = ELocationPosition;
    EXPECT_FALSE(iEnvironment->GetLocationRoadId(position, road));

    // d's line list is the last of the line file: cut there, b's lines still
    // read, but the record b-d cannot be completed from d, and its road is
    // no answer.
    TNodeRec nodeD;
    ASSERT_NE(map->ReadNode(d, &nodeD), nullptr);
    const int64_t cut = map->GetNodeLinesBitOffset(nodeD) / 8;
    iEnvironment->CloseMap();
    const std::string lineFile = iBridge.iFolder.Os("drawn/cline.dat");
    const std::string bytes = test::ReadBytes(lineFile);
    ASSERT_LT(cut, int64_t(bytes.size()));
    test::WriteBytes(lineFile, bytes.substr(0, size_t(cut)));
    ASSERT_EQ(iEnvironment->LoadMap(Tptr((iBridge.iFolder.Sys("drawn") + "\\").c_str()), -1), 0);
    map = iEnvironment->GetMapData();
    TLineRec lines[KMaxNodeLines];
    ASSERT_NE(map->ReadNode(b, &atNode.iNode), nullptr);
    ASSERT_EQ(map->ReadNodeLines(atNode.iNode, ELineReadPlain, lines, KMaxNodeLines), 3);
    EXPECT_FALSE(iEnvironment->GetLocationRoadId(atNode, road));
    onLine.iNode = atNode.iNode;
    onLine.iLine.iFrom = b;
    onLine.iLine.iTo = d;
    EXPECT_FALSE(iEnvironment->GetLocationRoadId(onLine, road));
    onLine.iLine.iTo = a;
    EXPECT_TRUE(iEnvironment->GetLocationRoadId(onLine, road));
}

TEST_F(MapLoading, StartUpOpensTheRecordedMap) {
    ASSERT_EQ(iEnvironment->LoadMapByName("nice", 1), 0);
    ASSERT_TRUE(iBridge.iBridge);
    iBridge->Release();
    iBridge.iBridge = NewNavigatorBridge();
    ASSERT_TRUE(iBridge.Init());
    CGameEnvironment* restarted = iBridge.Environment();
    ASSERT_TRUE(restarted->HasMap());
    EXPECT_EQ(S(restarted->CurrentMapName()), "Nice");
    EXPECT_EQ(restarted->PendingStartMap(), nullptr);
    iEnvironment = restarted;
}

} // namespace

namespace {

// A map of its own for the per-map settings: a point on the line a-b and the
// nodes b and d.
class MapSettingsOfAMap : public MapLoading {
protected:
    void LoadDrawn() {
        std::string error;
        ASSERT_TRUE(mapwriter::CompileFixtureMap(R"(
            a   b   c
                d
        )", "abc primary name=High Street\nbd residential\n", iBridge.iFolder.Os("drawn"), iDrawn, error)) << error;
        ASSERT_EQ(iEnvironment->LoadMap(Tptr((iBridge.iFolder.Sys("drawn") + "\\").c_str()), -1), 0);
        iMap = iEnvironment->GetMapData();
        ASSERT_NE(iMap, nullptr);
        iSettings = iEnvironment->GetSettings();
        ASSERT_NE(iSettings, nullptr);
    }
    TLocation OnLine() {
        TLocation location;
        location.iKind = ELocationOnLine;
        EXPECT_NE(iMap->ReadNode(iDrawn.iNodes.at('a'), &location.iNode), nullptr);
        EXPECT_NE(iMap->ReadNode(iDrawn.iNodes.at('b'), &location.iSecondNode), nullptr);
        EXPECT_EQ(iMap->ReadLineToNode(&location.iLine, location.iNode, location.iSecondNode.iId, ELineReadPlain), 0);
        location.iPoint = TPoint(location.iNode.iX, location.iNode.iY);
        location.iName.CopyZ("High Street");
        return location;
    }
    TLocation AtNode(char aLetter) {
        TLocation location;
        location.iKind = ELocationNode;
        EXPECT_NE(iMap->ReadNode(iDrawn.iNodes.at(aLetter), &location.iNode), nullptr);
        location.iPoint = TPoint(location.iNode.iX, location.iNode.iY);
        location.iName.CopyZ(std::string(1, aLetter).c_str());
        return location;
    }
    // Home and favourites of several kinds, each stamped with aStamp (-1:
    // the open map's id, given when written).
    void StorePlaces(int32_t aStamp) {
        (*iSettings)[933] = 1;
        iSettings->iHome = OnLine();
        TLocation* favourites = iSettings->iFavourites.iItems;
        favourites[0] = AtNode('b');
        favourites[1] = OnLine();
        favourites[2] = AtNode('d');
        favourites[2].iName.SetLength(0);  // cannot be placed again by name
        favourites[3] = AtNode('b');
        iSettings->iFavourites.iCount = 4;
        iSettings->iHome.iStamp = aStamp;
        for (int32_t i = 0; i < 4; ++i) favourites[i].iStamp = aStamp;
    }
    void ForgetPlaces() {
        (*iSettings)[933] = 0;
        iSettings->iHome.Reset();
        iSettings->iFavourites.Reset();
    }

    mapwriter::TFixtureMap iDrawn;
    CData* iMap = nullptr;
    CGameSettings* iSettings = nullptr;
};

TEST_F(MapSettingsOfAMap, PlacesOfThisMapComeBackAsStored) {
    LoadDrawn();
    StorePlaces(-1);
    iEnvironment->SaveMapSettings(0);
    ForgetPlaces();
    TPointResolver resolver;
    iEnvironment->SetLocationResolver(&resolver);
    iEnvironment->LoadMapSettings(0);
    iEnvironment->SetLocationResolver(nullptr);

    EXPECT_EQ((*iSettings)[933], 1);
    const TLocation& home = iSettings->iHome;
    EXPECT_EQ(home.iKind, ELocationOnLine);
    EXPECT_EQ(home.iStamp, std::max(iEnvironment->MapId(), KLowestLocationStamp));
    EXPECT_EQ(home.iLine.iTo, iDrawn.iNodes.at('b'));
    EXPECT_EQ(home.iOnMap, 1);
    EXPECT_EQ(S(home.iName), "High Street");
    // Kind 3 and kind 1 pass the map's own check; the nameless node too,
    // as nothing needs to be resolved again.
    ASSERT_EQ(iSettings->iFavourites.iCount, 4);
    const int32_t kinds[4] = {ELocationNode, ELocationOnLine, ELocationNode, ELocationNode};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(iSettings->iFavourites.iItems[i].iKind, kinds[i]) << i;
        EXPECT_EQ(iSettings->iFavourites.iItems[i].iOnMap, 1) << i;
    }
    EXPECT_EQ(iSettings->iFavourites.iItems[3].iNode.iId, iDrawn.iNodes.at('b'));
    EXPECT_EQ(resolver.iCalls, 0);
}

TEST_F(MapSettingsOfAMap, PlacesOfAnotherMapAreResolvedAgain) {
    LoadDrawn();
    const int32_t other = std::max(iEnvironment->MapId(), KLowestLocationStamp) + 1;
    StorePlaces(other);
    iEnvironment->SaveMapSettings(0);
    ForgetPlaces();
    TPointResolver resolver;
    iEnvironment->SetLocationResolver(&resolver);
    iEnvironment->LoadMapSettings(0);

    // Every place was resolved anew (the resolver makes streets of them);
    // the nameless one could not be and the list closed up behind it.
    EXPECT_EQ((*iSettings)[933], 1);
    EXPECT_EQ(iSettings->iHome.iKind, ELocationStreet);
    EXPECT_EQ(S(iSettings->iHome.iTitle), "Boulevard");
    EXPECT_EQ(iSettings->iHome.iOnMap, 1);
    ASSERT_EQ(iSettings->iFavourites.iCount, 3);
    const char* names[3] = {"b", "High Street", "b"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(S(iSettings->iFavourites.iItems[i].iName), names[i]) << i;
        EXPECT_EQ(iSettings->iFavourites.iItems[i].iKind, ELocationStreet) << i;
    }
    EXPECT_EQ(iSettings->iFavourites.iItems[3].iKind, ELocationEmpty);
    EXPECT_EQ(resolver.iCalls, 4);

    // Nothing resolves any more: a home that does not fit clears its flag.
    StorePlaces(other);
    iEnvironment->SaveMapSettings(0);
    resolver.iPlace = false;
    iEnvironment->LoadMapSettings(0);
    iEnvironment->SetLocationResolver(nullptr);
    EXPECT_EQ((*iSettings)[933], 0);
    EXPECT_EQ(iSettings->iHome.iKind, ELocationEmpty);
    EXPECT_EQ(iSettings->iFavourites.iCount, 0);
}

// Places stored on one map and read back with another map in its folder:
// High Street is split by a new side street, Church Road is now Mill Lane.
// Each place is resolved again on the new map, or dropped when its street is
// gone; none keeps the old map's nodes and lines.
TEST_F(MapSettingsOfAMap, PlacesOfAnOldMapAreResolvedOnTheNewOne) {
    mapwriter::TFixtureOptions options;
    options.iGridMetres = 20;
    options.iBuild.iVersion = 800;
    const std::string ways = "bd residential name=Church Road\n"
                             "pq housenumber=1;3 street=High Street\n"
                             "r housenumber=9 street=High Street\n";
    const char* const oldGrid = R"(
 p  q    r
a---b-----c
    |
    |
    d
)";
    const char* const newGrid = R"(
 p  q    r
a---b--x--c
    |  |
    |  y
    d
)";
    std::string error;
    const std::string folder = iBridge.iFolder.Sys("drawn") + "\\";
    ASSERT_TRUE(mapwriter::CompileFixtureMap(oldGrid, "abc residential name=High Street\n" + ways,
                                             iBridge.iFolder.Os("drawn"), iDrawn, error, options)) << error;
    ASSERT_EQ(iEnvironment->LoadMap(Tptr(folder.c_str()), -1), 0);
    iMap = iEnvironment->GetMapData();
    iSettings = iEnvironment->GetSettings();
    ASSERT_TRUE(iMap && iSettings);
    const auto drawn = [&](char aLetter) {
        return TPoint(iDrawn.iPoints.at(aLetter).first, iDrawn.iPoints.at(aLetter).second);
    };

    // Home: number 9 of High Street, on the line b-c.
    TLocation home;
    ASSERT_EQ(iMap->SnapLocationToRoad(home, drawn('r'), 5, nullptr, 0, 0), 1);
    ASSERT_EQ(home.iKind, ELocationOnLine);
    CSimpleArray<THouseNumber> numbers(4);
    ASSERT_GT(iMap->GetLineHouseNumbers(home, numbers), 0);
    home.SetHouseNumber(numbers[0]);
    ASSERT_EQ(test::Utf8(home.iHouseNumber.iText), "9");
    // Whole streets: Church Road and High Street; and the node d.
    TLocation church, high, atD = AtNode('d');
    ASSERT_EQ(iMap->SetLocationOnLineBetween(drawn('d'), iDrawn.iNodes.at('b'), iDrawn.iNodes.at('d'), church), 0);
    ASSERT_EQ(iMap->ConvertLocationToStreet(church), 1);
    ASSERT_EQ(iMap->SnapLocationToRoad(high, drawn('q'), 0, nullptr, 0, 0), 1);
    ASSERT_EQ(iMap->ConvertLocationToStreet(high), 1);
    church.iKind = high.iKind = ELocationStreet;
    ASSERT_EQ(test::Utf8(church.iName), "Church Road");
    ASSERT_EQ(test::Utf8(high.iName), "High Street");
    (*iSettings)[933] = 1;
    iSettings->iHome = home;
    iSettings->iFavourites.iItems[0] = church;
    iSettings->iFavourites.iItems[1] = high;
    iSettings->iFavourites.iItems[2] = atD;
    iSettings->iFavourites.iCount = 3;
    for (TLocation* place : {&iSettings->iHome, &iSettings->iFavourites.iItems[0], &iSettings->iFavourites.iItems[1],
                             &iSettings->iFavourites.iItems[2]})
        place->iStamp = -1;
    iEnvironment->SaveMapSettings(0);
    iEnvironment->CloseMap();

    std::string newWays = "abxc residential name=High Street\nxy residential name=New Road\n" + ways;
    newWays.replace(newWays.find("Church Road"), 11, "Mill Lane");
    // The new map's files replace the old ones; the settings file stays.
    ASSERT_TRUE(mapwriter::CompileFixtureMap(newGrid, newWays, iBridge.iFolder.Os("newer"), iDrawn, error, options))
        << error;
    std::filesystem::copy(iBridge.iFolder.Os("newer"), iBridge.iFolder.Os("drawn"),
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    ASSERT_EQ(iEnvironment->LoadMap(Tptr(folder.c_str()), -1), 0);
    iMap = iEnvironment->GetMapData();
    iSettings = iEnvironment->GetSettings();
    ForgetPlaces();  // read again from the file, as the load did
    iEnvironment->LoadMapSettings(0);

    // Home: on the part x-c of High Street now, still number 9.
    const TLocation& newHome = iSettings->iHome;
    EXPECT_EQ((*iSettings)[933], 1);
    ASSERT_EQ(newHome.iKind, ELocationOnLine);
    const std::set<int32_t> xc = {iDrawn.iNodes.at('x'), iDrawn.iNodes.at('c')};
    EXPECT_EQ(std::set<int32_t>({newHome.iNode.iId, newHome.iSecondNode.iId}), xc);
    EXPECT_EQ(test::Utf8(newHome.iName), "High Street");
    EXPECT_EQ(test::Utf8(newHome.iHouseNumber.iText), "9");
    EXPECT_EQ(newHome.iOnMap, 1);
    TLocation check = newHome;
    EXPECT_EQ(iMap->IsLocationOnMap(check), 3);  // valid, its number exactly on its line
    // Church Road is gone: dropped, not kept on Mill Lane. High Street and
    // the node d come back on the new map.
    ASSERT_EQ(iSettings->iFavourites.iCount, 2);
    TLocation& street = iSettings->iFavourites.iItems[0];
    EXPECT_EQ(street.iKind, ELocationStreet);
    EXPECT_EQ(test::Utf8(street.iName), "High Street");
    Tbuf<256> name;
    TLineRec line = street.iLine;
    ASSERT_GE(iMap->GetLineStreetName(line, name, 0x10, nullptr, 0), 0);
    EXPECT_EQ(test::Utf8(name), "High Street");
    EXPECT_EQ(iMap->IsLocationOnMap(street), 1);
    const TLocation& node = iSettings->iFavourites.iItems[1];
    EXPECT_EQ(node.iKind, ELocationNode);
    EXPECT_EQ(node.iNode.iId, iDrawn.iNodes.at('d'));

    // A list whose places fit the new map as they are keeps them as they
    // are: a point 2 m along x-c stays on the line, where resolving it anew
    // would move it to the node x. Church Road of the old map goes.
    TNodeRec x;
    ASSERT_NE(iMap->ReadNode(iDrawn.iNodes.at('x'), &x), nullptr);
    TLocation nearX;
    const TPoint beside(x.iX + 2, x.iY);
    ASSERT_GE(iMap->SetLocationOnLineBetween(beside, iDrawn.iNodes.at('x'), iDrawn.iNodes.at('c'), nearX), 0);
    TLocation list[2] = {nearX, church};
    int32_t count = 2;
    EXPECT_EQ(iEnvironment->DropInvalidLocations(list, count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].iKind, ELocationOnLine);
    EXPECT_EQ(list[0].iPoint, nearX.iPoint);
    list[0] = nearX;
    count = 1;
    EXPECT_TRUE(iEnvironment->HasValidLocation(list, count));
    EXPECT_EQ(list[0].iKind, ELocationOnLine);
}

// Settings word 873 puts the European road numbers of the map first.
TEST_F(MapSettingsOfAMap, EuropeanRoadNumbersComeFirstByTheSettings) {
    mapwriter::TFixtureOptions options;
    options.iCountry = "MCO";
    std::string error;
    ASSERT_TRUE(mapwriter::CompileFixtureMap("a   b", "ab primary ref=E80/A8\n", iBridge.iFolder.Os("roads"), iDrawn,
                                             error, options)) << error;
    const std::string folder = iBridge.iFolder.Sys("roads") + "\\";
    ASSERT_EQ(iEnvironment->LoadMap(Tptr(folder.c_str()), -1), 0);
    CData* map = iEnvironment->GetMapData();
    ASSERT_TRUE(map->IsEuropeMap());
    ASSERT_EQ(iEnvironment->SettingsWord(873), 1);  // always 1 once the settings are read
    EXPECT_TRUE(map->EuropeanRoadNumbersFirst());
    Tbuf<64> number;
    ASSERT_EQ(map->AppendRoadNumber(0, number), 0);
    EXPECT_EQ(test::Utf8(number), "A8/E80");
}

// The avoid list the environment makes with the map reads that map's roads.
TEST_F(MapSettingsOfAMap, TheAvoidListWorksOnTheLoadedMap) {
    LoadDrawn();
    CAvoid* avoid = iEnvironment->GetAvoidList();
    ASSERT_NE(avoid, nullptr);
    const int32_t a = iDrawn.iNodes.at('a'), b = iDrawn.iNodes.at('b'), c = iDrawn.iNodes.at('c'),
                  d = iDrawn.iNodes.at('d');
    // A road given in one direction is avoided both ways.
    const TRoadID ab = iMap->MakeLineRef(a, b);
    ASSERT_NE(ab, KNoRoad);
    EXPECT_NE(avoid->AddRoads(&ab, 1, 0, 2), 0xFFFF);
    EXPECT_EQ(avoid->RoadCount(), 2);
    EXPECT_EQ(avoid->IsAvoided(a, b, 0), 1);
    EXPECT_EQ(avoid->IsAvoided(b, a, 0), 1);
    EXPECT_EQ(avoid->IsAvoided(b, c, 0), 0);
    // A path of nodes in its direction only.
    const int32_t path[2] = {b, d};
    EXPECT_GE(avoid->AddNodePath(path, 2, 0, 2, 1), 0);
    EXPECT_EQ(avoid->IsAvoided(b, d, 0), 1);
    EXPECT_EQ(avoid->IsAvoided(d, b, 0), 0);
    // A blocked rectangle around c closes the road that ends there.
    TNodeRec nodeC;
    ASSERT_NE(iMap->ReadNode(c, &nodeC), nullptr);
    EXPECT_EQ(avoid->AddRectangle(TRect(nodeC.iX - 5, nodeC.iY - 5, nodeC.iX + 5, nodeC.iY + 5)), 1);
    EXPECT_EQ(avoid->IsAvoided(b, c, 0), 1);
    EXPECT_EQ(avoid->IsAvoided(c, b, 0), 1);
    // A small octagon across the middle of the residential street b-d holds
    // that street in both directions.
    TNodeRec nodeB, nodeD;
    ASSERT_NE(iMap->ReadNode(b, &nodeB), nullptr);
    ASSERT_NE(iMap->ReadNode(d, &nodeD), nullptr);
    const TPoint m((nodeB.iX + nodeD.iX) / 2, (nodeB.iY + nodeD.iY) / 2);
    const TPoint octagon[8] = {{m.x - 5, m.y - 10}, {m.x + 5, m.y - 10}, {m.x + 10, m.y - 5}, {m.x + 10, m.y + 5},
                               {m.x + 5, m.y + 10},  {m.x - 5, m.y + 10}, {m.x - 10, m.y + 5}, {m.x - 10, m.y - 5}};
    const int32_t roads = avoid->RoadCount();
    EXPECT_EQ(avoid->AddArea(octagon), 1);
    EXPECT_EQ(avoid->RoadCount(), roads + 2);
    EXPECT_EQ(avoid->IsAvoided(d, b, 0), 1);
}

}  // namespace

}  // namespace map_loading_test

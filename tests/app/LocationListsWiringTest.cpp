// The stored places through the environment: favourites, recent
// destinations, recent addresses and the itinerary made from a found
// address, saved when the application stops and read back when it starts
// again; a damaged file loses its own list and no other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/settings/GameSettings.h"
#include "search/NameFinder.h"
#include "search/NameKey.h"
#include "tests/app/AppTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace location_lists_wiring_test {

using namespace apptest;

namespace {

constexpr const char* KGrid = R"(
    a   b   c
        d   e   x
)";
constexpr const char* KWays =
    "abc primary name=High Street\n"
    "bde residential name=Station Road\n"
    "x place=town name=Northtown\n";
constexpr int32_t KFeatureItinerary = 56;

class LocationListsWiring : public testing::Test {
protected:
    void SetUp() override {
        WriteLanguagePacks(iBridge.iFolder.Os());
        ASSERT_TRUE(Start());
        std::string error;
        mapwriter::TFixtureMap drawn;
        ASSERT_TRUE(mapwriter::CompileFixtureMap(KGrid, KWays, iBridge.iFolder.Os("drawn"), drawn, error)) << error;
        iEnvironment->ReleaseMapLister();
        ASSERT_EQ(iEnvironment->LoadMap(Tptr((iBridge.iFolder.Sys("drawn") + "\\").c_str()), -1), 0);
    }
    bool Start() {
        if (!iBridge.Init()) return false;
        iEnvironment = iBridge.Environment();
        iEnvironment->Features().SetFeature(KFeatureItinerary, 1);
        return iEnvironment != nullptr;
    }
    // Stops the application (which saves) and starts it again on the same
    // data, with the map it had open.
    void Restart() {
        iBridge->Release();
        iBridge.iBridge = NewNavigatorBridge();
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        ASSERT_TRUE(iEnvironment->HasMap());
    }
    TLocation Street(const char* aName) {
        CNameFinder finder(iEnvironment->GetMapData());
        TLocation out;
        EXPECT_EQ(finder.StartStreetSearch(Tbuf<64>(aName), -1), 0);
        finder.Finish();
        EXPECT_GT(finder.ResultCount(), 0) << aName;
        EXPECT_EQ(finder.GetResult(0, out, 1), 0);
        return out;
    }
    CGameSettings& Settings() { return *iEnvironment->GetSettings(); }
    std::string Folder(const std::string& aFile) { return iBridge.iFolder.Os("drawn/" + aFile); }
    void StoreLists() {
        TLocation high = Street("high"), station = Street("station");
        ASSERT_EQ(high.iKind, ELocationStreet);
        ASSERT_EQ(high.IsValidOnMap(*iEnvironment->GetMapData()), 1) << namekey::Utf8Of(high.iTitle);
        ASSERT_EQ(Settings().iFavourites.Add(high, 0), 0);
        ASSERT_EQ(Settings().iFavourites.Add(station, 0), 1);
        station.iOrigin = 4;
        Settings().iRecentDestinations.RemoveMatching(high);
        Settings().iRecentDestinations.RemoveMatching(station);
        Settings().iRecentAddresses.Add(station);
        Settings().iItinerary.AddLocation(high);
        Settings().iItinerary.AddLocation(station);
        Settings().iItinerary.ToggleStopKind(0);
    }
    std::string Names(CLocationList& aList) {
        std::string out;
        for (int32_t i = 0; i < aList.Count(); ++i) out += (i ? "," : "") + namekey::Utf8Of(aList.Get(i)->iName);
        return out;
    }
    std::string Stops() {
        std::string out;
        const CItinerary& itinerary = Settings().iItinerary;
        for (int32_t i = 0; i < itinerary.Count(); ++i)
            out += (i ? "," : "") + namekey::Utf8Of(itinerary.Stop(i)->iName) +
                   ((itinerary.Stop(i)->iFlags & KStopDestination) ? "" : " (via)");
        return out;
    }

    TBridgeFixture iBridge{true, 480, 272};
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(LocationListsWiring, EveryListComesBackAfterARestart) {
    StoreLists();
    Restart();
    EXPECT_EQ(Names(Settings().iFavourites), "High Street,Station Road");
    EXPECT_EQ(Names(Settings().iRecentDestinations), "Station Road,High Street");
    EXPECT_EQ(Settings().iRecentDestinations.Get(0)->iOrigin, 4);
    EXPECT_EQ(Names(Settings().iRecentAddresses), "Station Road");
    EXPECT_EQ(Settings().iRecentAddresses.CountCities(), 1);
    EXPECT_EQ(Stops(), "High Street, Northtown (via),Station Road, Northtown");
    // The stored places still lie on the map: the streets are streets of it.
    EXPECT_EQ(Settings().iFavourites.Get(0)->iKind, ELocationStreet);
    EXPECT_EQ(Settings().iFavourites.Get(0)->iOnMap, 1);
    EXPECT_EQ(Settings().iItinerary.HasLeg(0), 1);
    for (const char* file : {"favourites.dat", "recentdestinations.dat", "recentaddresses.dat"})
        EXPECT_TRUE(std::filesystem::exists(Folder(file))) << file;
}

TEST_F(LocationListsWiring, ADamagedFileLosesOnlyItsOwnList) {
    StoreLists();
    Restart();
    // The per-map settings and the favourites' own file damaged: the
    // favourites are refused, the others come from their own files.
    iBridge->Release();
    iBridge.iBridge = nullptr;
    std::string favourites = test::ReadBytes(Folder("favourites.dat"));
    favourites[favourites.size() / 2] = char(favourites[favourites.size() / 2] ^ 0x11);
    test::WriteBytes(Folder("favourites.dat"), favourites);
    test::WriteBytes(Folder("mapsettings.cfg"), "\x04\x00 damaged");
    iBridge.iBridge = NewNavigatorBridge();
    ASSERT_TRUE(iBridge.Init());
    iEnvironment = iBridge.Environment();
    ASSERT_TRUE(iEnvironment->HasMap());
    EXPECT_EQ(Settings().iFavourites.Count(), 0);
    EXPECT_EQ(Names(Settings().iRecentDestinations), "Station Road,High Street");
    EXPECT_EQ(Names(Settings().iRecentAddresses), "Station Road");
    EXPECT_EQ(Stops(), "High Street, Northtown (via),Station Road, Northtown");
    EXPECT_EQ(test::ReadBytes(Folder("favourites.dat.damaged")), favourites);  // kept aside

    // A damaged itinerary file is refused; the lists stay.
    Settings().iFavourites.Add(Street("high"), 0);
    iBridge->Release();
    iBridge.iBridge = nullptr;
    std::string itinerary;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(iBridge.iFolder.Os()))
        if (entry.path().filename() == "temporary.iti") itinerary = entry.path().string();
    ASSERT_FALSE(itinerary.empty());
    test::WriteBytes(itinerary, "ITINERARY 1\r\nnot a stop\r\n");
    iBridge.iBridge = NewNavigatorBridge();
    ASSERT_TRUE(iBridge.Init());
    iEnvironment = iBridge.Environment();
    EXPECT_EQ(Settings().iItinerary.Count(), 0);
    EXPECT_EQ(Names(Settings().iFavourites), "High Street");
    EXPECT_EQ(Names(Settings().iRecentAddresses), "Station Road");
}

}  // namespace

}  // namespace location_lists_wiring_test

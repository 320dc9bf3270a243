// The stores of the location storage service that live with the open map:
// the points of interest (the map's database and the user's files) and the
// last stop, on a drawn map whose point database was written here, in a
// whole environment. Listed, described, stored and deleted as a peer asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "poi/PoiCategories.h"
#include "poi/PoiSets.h"
#include "reflection/services/LocationHandlePool.h"
#include "reflection/services/LocationServices.h"
#include "tests/DataCore/MapTestSupport.h"
#include "tests/app/AppTestSupport.h"
#include "tests/reflection/ServicesMale.h"
#include "tools/mapwriter/FixtureMap.h"
#include "tools/mapwriter/PoiWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace stored_places_test {

using namespace reflection;
using servicestest::Call;
using servicestest::TMale;

namespace {

// The map category given to the museum and the kiosk in SetUp. The station gets 7311, so a search
// by category has something to leave out.
constexpr int32_t KCafes = 9376;
// Indices into the game settings of the two words that hold the last stop. Both at 0 stand for no
// stop: the last test starts from there and finds them so again after the deletion.
constexpr int32_t KWordLastStopX = 361, KWordLastStopY = 362;

// Runs the storage service against a real environment and a small drawn map, with iPeer playing
// the other process. Requests go in through iPeer's proxy for interface 73, and the answers are
// read back from iPeer.Last() as soon as Call returns, so the helpers count on the service
// answering within the call.
class StoredPlacesOnADrawnMap : public testing::Test {
protected:
    // The order matters: the packs are there before the environment starts, the point database is
    // in the map's folder before the map is loaded, and the pool is handed over before the service
    // is built and paired.
    void SetUp() override {
        apptest::WritePacks(iBridge.iFolder.Os());
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        std::string error;
        // 400 m between neighbouring letters of a row, d 100 m below b.
        ASSERT_TRUE(mapwriter::CompileFixtureMap(R"(
            a   b   c
                d
        )", "abc primary name=Quai Nord\nbd residential name=Rue Basse\n", iBridge.iFolder.Os("drawn"), iDrawn, error))
            << error;
        // The museum and the station share the point b, so only the category can tell them apart;
        // the kiosk stands alone at c.
        std::vector<mapwriter::TPoiDesc> points(3);
        points[0].iCategory = KCafes;
        points[0].iName = "Musée du Port";
        points[0].iPhone = "+377 93 15 36 00";
        // The record number sits above the low byte: 5 << 8 is 1280. The other two points leave
        // iInfo at its default and so have no description to show.
        points[0].iInfo = 5u << 8;  // description record 5
        points[1].iCategory = KCafes;
        points[1].iName = "Kiosque";
        points[2].iCategory = 7311;
        points[2].iName = "Station";
        std::tie(points[0].iX, points[0].iY) = iDrawn.iPoints.at('b');
        std::tie(points[1].iX, points[1].iY) = iDrawn.iPoints.at('c');
        std::tie(points[2].iX, points[2].iY) = iDrawn.iPoints.at('b');
        const std::vector<uint8_t> bytes = mapwriter::WritePoiDatabase(mapwriter::StandardPoiCategories(), points);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LoadMap opens the folder.
        std::ofstream(iBridge.iFolder.Os("drawn/poi.dat"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_EQ(iEnvironment->LoadMap(Tptr((iBridge.iFolder.Sys("drawn") + "\\").c_str()), -1), 0);
        ASSERT_NE(iEnvironment->GetPoiSets(), nullptr);
        // The environment gets a plain pointer to a member of the fixture. iPool is declared after
        // iBridge and so is destroyed before it, which is why TearDown takes the pointer back.
        iEnvironment->SetLocationHandlePool(&iPool);
        iStorage = new CLocationStorageFemale(*iEnvironment);
        iPeer.Pair<ILocationStorageFemale>(*iStorage);
    }
    // Unpaired before it is deleted, so that the peer's proxy is not left paired with a service
    // that is gone.
    void TearDown() override {
        iPeer.Unpair<ILocationStorageFemale>(*iStorage);
        delete iStorage;
        if (iEnvironment) iEnvironment->SetLocationHandlePool(nullptr);
    }
    // Map position of a letter of the drawing; a letter that was not drawn makes at() throw.
    TPoint At(char aLetter) const {
        const auto& [x, y] = iDrawn.iPoints.at(aLetter);
        return TPoint(x, y);
    }
    // A handle of the peer's for the map location at a letter.
    uint32_t Place(char aLetter) {
        // Built directly in the pool, without a request. The owner is the peer's side of interface
        // 73, the same end the requests come from. The checks are EXPECT because ASSERT needs a
        // function returning void; the handle stays 0 if no location is given.
        TLocation location;
        uint16_t distance = 0;
        EXPECT_TRUE(LocateOnMap(*iEnvironment, At(aLetter), 1, location, distance));
        uint32_t handle = 0;
        EXPECT_TRUE(GiveHandle(&iPool, OwnerOf(iPeer.Side(73)), location, ELocationSourcePlace, handle));
        return handle;
    }
    // Store 3 holds the points of interest and store 5 the last stop. Category and area are
    // optional values, so a caller passes TValue::Absent() to leave one out.
    std::vector<uint32_t> Query(uint8_t aStore, TValue aCategory, const std::string& aName, TValue aArea,
                                uint8_t aMax = 10) {
        Call(iPeer, 73, "QueryLocations",
             {TValue::Int(++iRequest), TValue::Int(aStore), aCategory, TValue::Text(aName), aArea, TValue::Int(0),
              TValue::Int(aMax)});
        EXPECT_EQ(iPeer.Last().iName, "Locations");
        // The answer carries the number of its request. iRequest grows with each query and store,
        // so an answer left over from an earlier one cannot pass for this one.
        EXPECT_EQ(iPeer.Last().iArguments[0].iInt, iRequest);
        std::vector<uint32_t> handles;
        for (const TValue& item : iPeer.Last().iArguments[1].iItems) handles.push_back(uint32_t(item.iInt));
        return handles;
    }
    // An area is a range in metres and a centre; variant 1 gives the centre as a location handle.
    static TValue Around(uint32_t aRange, uint32_t aHandle) {
        return TValue::Optional(TValue::Record({TValue::Int(aRange), TValue::Variant(1, {TValue::Int(aHandle)})}));
    }
    // For store 3 aNumber is the category and aSecond the telephone number; the last stop needs
    // none of the three texts and numbers. A refusal still answers, with an empty list.
    std::vector<uint32_t> Store(uint32_t aHandle, uint8_t aStore, TValue aNumber, const std::string& aName,
                                const std::string& aSecond) {
        Call(iPeer, 73, "StoreLocation",
             {TValue::Int(++iRequest), TValue::Int(aHandle), TValue::Int(aStore),
              TValue::Record({aNumber, TValue::Text(aName), TValue::Text(aSecond)})});
        EXPECT_EQ(iPeer.Last().iArguments[0].iInt, iRequest);
        std::vector<uint32_t> handles;
        for (const TValue& item : iPeer.Last().iArguments[1].iItems) handles.push_back(uint32_t(item.iInt));
        return handles;
    }
    // The name and second line of a handle's details ("-" when absent).
    std::pair<std::string, std::string> Details(uint32_t aHandle) {
        Call(iPeer, 73, "GetLocationDetails", {TValue::Int(aHandle)});
        // A reference into the peer's list of answers: good only until the next Call, which
        // appends to that list and may move it.
        const TValue& details = iPeer.Last().iArguments[1];
        if (!details.iPresent) return {"-", "-"};
        return {details.iItems[0].iItems[1].iBytes, details.iItems[0].iItems[2].iBytes};
    }
    std::string Description(uint32_t aHandle) {
        Call(iPeer, 73, "GetLocationDescription", {TValue::Int(aHandle)});
        EXPECT_EQ(iPeer.Last().iName, "LocationDescription");
        // Presence is not looked at, so a missing description and an empty one both come back as
        // "".
        return iPeer.Last().iArguments[1].iBytes;
    }
    // Asks the pool itself and not the service, so it also shows whether a handle is still alive:
    // -1 means the pool does not know it.
    int32_t Source(uint32_t aHandle) {
        ILocationObject* object = nullptr;
        return iPool.Lookup(aHandle, object) ? object->iSource : -1;
    }

    // Declared first, so it is in force before iBridge is built and until after iBridge is
    // destroyed.
    test::ScopedFreeMemory iFree{64 << 20};
    apptest::TBridgeFixture iBridge;
    CGameEnvironment* iEnvironment = nullptr;
    mapwriter::TFixtureMap iDrawn;
    CLocationHandlePool iPool;
    CLocationStorageFemale* iStorage = nullptr;
    TMale iPeer;
    uint64_t iRequest = 0;
};

} // namespace

TEST_F(StoredPlacesOnADrawnMap, PointsOfTheMapListedByCategoryNameAndAreaWithTheirDescriptions) {
    const uint32_t a = Place('a');
    // Around a: the museum at b first, the kiosk at c; the station is
    // another category.
    const std::vector<uint32_t> cafes = Query(3, TValue::Optional(TValue::Int(KCafes)), "", Around(1000, a));
    // ASSERT, since both entries are indexed below. From a, b is 400 m away and c 800 m, both
    // within 1000 m and listed nearest first.
    ASSERT_EQ(cafes.size(), 2u);
    for (uint32_t handle : cafes) EXPECT_EQ(Source(handle), ELocationSourcePoi);
    EXPECT_EQ(Details(cafes[0]), std::make_pair(std::string("Musée du Port"), std::string("+377 93 15 36 00")));
    // An empty second line and not "-": the kiosk has details, only no number.
    EXPECT_EQ(Details(cafes[1]), std::make_pair(std::string("Kiosque"), std::string("")));
    // The description of the point with a description record only, as a
    // page: its name, its telephone number and its position.
    const std::string page = Description(cafes[0]);
    // rfind from position 0 matches at the very start or not at all, so this checks how the page
    // begins. The position that follows the number is not compared.
    EXPECT_EQ(page.rfind("<html><body>Musée du Port<BR>+377 93 15 36 00<BR>", 0), 0u) << page;
    EXPECT_EQ(page.substr(page.size() - 14), "</body></html>");
    // Three ways to have no description: a point without a record, a plain place, and a handle the
    // pool never gave.
    EXPECT_EQ(Description(cafes[1]), "");
    EXPECT_EQ(Description(a), "");
    EXPECT_EQ(Description(cafes[0] + 1000), "");
    struct TCase {
        const char* iWhat;
        TValue iCategory;
        std::string iName;
        TValue iArea;
        uint8_t iMax;
        std::vector<std::string> iNames;
    };
    // Distances decide the area rows: 600 m around a takes in b at 400 m but not c at 800 m.
    // Leaving the category out lists nothing rather than everything, and so does a centre that
    // cannot be resolved.
    const TCase cases[] = {
        {"a part of the name, any case and accent", TValue::Optional(TValue::Int(KCafes)), "KIOSQ", Around(1000, a), 10,
         {"Kiosque"}},
        {"at most one", TValue::Optional(TValue::Int(KCafes)), "", Around(1000, a), 1, {"Musée du Port"}},
        {"a radius that reaches b only", TValue::Optional(TValue::Int(KCafes)), "", Around(600, a), 10, {"Musée du Port"}},
        {"the other category", TValue::Optional(TValue::Int(7311)), "", Around(1000, a), 10, {"Station"}},
        {"an unknown category", TValue::Optional(TValue::Int(4242)), "", Around(1000, a), 10, {}},
        {"no category", TValue::Absent(), "", Around(1000, a), 10, {}},
        {"around a handle never given", TValue::Optional(TValue::Int(KCafes)), "", Around(1000, 4097), 10, {}},
        {"none asked for", TValue::Optional(TValue::Int(KCafes)), "", Around(1000, a), 0, {}},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> names;
        // Query returns its handles by value, so the Details requests made inside the loop do not
        // disturb the list being walked.
        for (uint32_t handle : Query(3, c.iCategory, c.iName, c.iArea, c.iMax)) names.push_back(Details(handle).first);
        EXPECT_EQ(names, c.iNames) << c.iWhat;
    }
    // A copy keeps what the point was: its description too.
    CLocationFemale location(*iEnvironment);
    // CopyLocation belongs to interface 71, so a second service is paired for it. It is a local
    // object and is unpaired before the test's end destroys it.
    iPeer.Pair<ILocationFemale>(location);
    Call(iPeer, 71, "CopyLocation", {TValue::Int(1), TValue::Int(cafes[0])});
    ASSERT_TRUE(iPeer.Last().iArguments[1].iPresent);
    const uint32_t copy = uint32_t(iPeer.Last().iArguments[1].iItems[0].iInt);
    EXPECT_EQ(Source(copy), ELocationSourcePoi);
    // The copy has a handle of its own, yet gives the same page: the link to the description
    // record travels with the location.
    EXPECT_EQ(Description(copy), page);
    iPeer.Unpair<ILocationFemale>(location);
}

TEST_F(StoredPlacesOnADrawnMap, APointStoredInAUserCategoryWithItsPhoneFoundAgainAndDeleted) {
    CPoiSets& sets = *iEnvironment->GetPoiSets();
    CPoiCategories& categories = *iEnvironment->GetPoiCategories();
    ASSERT_EQ(sets.CreateUserCategory(Tbuf<32>("Friends"), categories, 0), 0);
    int32_t friends = 0;
    // The category's number is given out when it is created, so it is looked up by name; 1 means
    // found.
    ASSERT_EQ(sets.FindUserCategoryForFile(Tbuf<32>("Friends"), friends), 1);
    const uint32_t d = Place('d');
    // Refused: a map category has no file, an unknown one, no name, no
    // number, a handle never given.
    struct TRefused {
        const char* iWhat;
        uint32_t iHandle;
        TValue iNumber;
        std::string iName;
    };
    // Each row spoils one thing and keeps the rest valid, so a refusal can only come from the
    // condition it names.
    const TRefused refused[] = {
        {"a map category", d, TValue::Optional(TValue::Int(KCafes)), "Chez Léa"},
        {"an unknown category", d, TValue::Optional(TValue::Int(4242)), "Chez Léa"},
        {"no name", d, TValue::Optional(TValue::Int(uint32_t(friends))), ""},
        {"no number", d, TValue::Absent(), "Chez Léa"},
        {"a handle never given", 4097, TValue::Optional(TValue::Int(uint32_t(friends))), "Chez Léa"},
    };
    for (const TRefused& r : refused)
        EXPECT_TRUE(Store(r.iHandle, 3, r.iNumber, r.iName, "+33612345678").empty()) << r.iWhat;
    // An empty answer alone would not show that nothing was written; the search of the category
    // does.
    EXPECT_TRUE(Query(3, TValue::Optional(TValue::Int(uint32_t(friends))), "", Around(1000, d)).empty());

    // Stored with a number given with its '+': the file keeps it inverted,
    // the details give it back as it was given.
    const std::vector<uint32_t> stored =
        Store(d, 3, TValue::Optional(TValue::Int(uint32_t(friends))), "Chez Léa", "+33612345678");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Source(stored[0]), ELocationSourcePoi);
    EXPECT_EQ(Details(stored[0]), std::make_pair(std::string("Chez Léa"), std::string("+33612345678")));
    EXPECT_EQ(Description(stored[0]), "");  // a user's point has no description record
    std::string path;
    // Found by name below the whole folder, so the test does not depend on which subfolder the
    // user's files go to.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(iBridge.iFolder.Os()))
        if (entry.path().filename() == "Friends.csv") path = entry.path().string();
    ASSERT_FALSE(path.empty());
    std::ostringstream file;
    // Reads the whole file in one go; the temporary stream closes it again here, before the later
    // requests change it.
    file << std::ifstream(path).rdbuf();
    EXPECT_NE(file.str().find("\"Chez Léa\",+33612345678"), std::string::npos) << file.str();
    // Found again by the search of its category, with its phone.
    const std::vector<uint32_t> found = Query(3, TValue::Optional(TValue::Int(uint32_t(friends))), "", Around(1000, d));
    ASSERT_EQ(found.size(), 1u);
    // The search gives a location read back from the store, and it must agree with the one
    // answered when the point was stored.
    EXPECT_EQ(Details(found[0]), Details(stored[0]));
    // A number given without '+' is kept with one and given back so.
    ASSERT_EQ(Store(Place('c'), 3, TValue::Optional(TValue::Int(uint32_t(friends))), "Tabac", "0493123456").size(), 1u);
    const std::vector<uint32_t> both = Query(3, TValue::Optional(TValue::Int(uint32_t(friends))), "", Around(1000, d));
    // c lies 400 m across and 100 m up from d, about 412 m, so Tabac is within the 1000 m and
    // comes after Chez Léa, which is at d itself.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(Details(both[1]), std::make_pair(std::string("Tabac"), std::string("0493123456")));

    // Deleted: gone from its file and from the search; the handle stays.
    Call(iPeer, 73, "DeleteLocations", {TValue::Of({TValue::Int(stored[0])})});
    const std::vector<uint32_t> left = Query(3, TValue::Optional(TValue::Int(uint32_t(friends))), "", Around(1000, d));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Details(left[0]).first, "Tabac");
    // Deleting removes the stored point, not the peer's handle, whose details can still be asked
    // for.
    EXPECT_NE(Details(stored[0]).first, "-");
    std::ostringstream after;
    after << std::ifstream(path).rdbuf();
    EXPECT_EQ(after.str().find("Chez Léa"), std::string::npos) << after.str();
    // Deleting it again, or a point of the map, changes nothing.
    Call(iPeer, 73, "DeleteLocations", {TValue::Of({TValue::Int(stored[0])})});
    const uint32_t a = Place('a');
    const std::vector<uint32_t> cafes = Query(3, TValue::Optional(TValue::Int(KCafes)), "", Around(1000, a));
    Call(iPeer, 73, "DeleteLocations", {TValue::Of({TValue::Int(cafes[0])})});
    // Still both cafés: a point from the map's own database cannot be deleted by a peer.
    EXPECT_EQ(Query(3, TValue::Optional(TValue::Int(KCafes)), "", Around(1000, a)).size(), 2u);
    // Tabac has to survive the repeated deletion of Chez Léa; one that went by position in the
    // file would have taken it the second time.
    EXPECT_EQ(Query(3, TValue::Optional(TValue::Int(uint32_t(friends))), "", Around(1000, d)).size(), 1u);
}

TEST_F(StoredPlacesOnADrawnMap, TheLastStopStoredListedAndDeleted) {
    // A reference to the environment's own settings, so what the service writes is seen here
    // directly.
    CGameSettings& settings = *iEnvironment->GetSettings();
    settings[KWordLastStopX] = 0;
    settings[KWordLastStopY] = 0;
    EXPECT_TRUE(Query(5, TValue::Absent(), "", TValue::Absent()).empty());
    const uint32_t c = Place('c');
    ILocationObject* place = nullptr;
    ASSERT_EQ(iPool.Lookup(c, place), 1);
    // Copied out of the pool's object, to be compared with the settings and with the listed
    // location further down.
    const TPoint point = place->iLocation.iPoint;
    // No category, name or number, which store 3 refuses; for the last stop the place alone is
    // enough, and there is just one to overwrite.
    const std::vector<uint32_t> stored = Store(c, 5, TValue::Absent(), "", "");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Source(stored[0]), ELocationSourceLastStop);
    EXPECT_EQ(TPoint(settings[KWordLastStopX], settings[KWordLastStopY]), point);
    const std::vector<uint32_t> listed = Query(5, TValue::Absent(), "", TValue::Absent());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(Source(listed[0]), ELocationSourceLastStop);
    ILocationObject* last = nullptr;
    ASSERT_EQ(iPool.Lookup(listed[0], last), 1);
    EXPECT_EQ(last->iLocation.iEntered, point);
    // Another place's handle of the last-stop kind does not delete it.
    TLocation elsewhere = place->iLocation;
    // Both positions are moved to a, so this location differs from the stored stop in its place
    // while its handle has the same kind.
    elsewhere.iPoint = elsewhere.iEntered = At('a');
    uint32_t other = 0;
    ASSERT_TRUE(GiveHandle(&iPool, OwnerOf(iPeer.Side(73)), elsewhere, ELocationSourceLastStop, other));
    Call(iPeer, 73, "DeleteLocations", {TValue::Of({TValue::Int(other)})});
    // The kind of the handle is not enough: its place must match the stored stop too, so the stop
    // at c is still listed.
    EXPECT_EQ(Query(5, TValue::Absent(), "", TValue::Absent()).size(), 1u);
    Call(iPeer, 73, "DeleteLocations", {TValue::Of({TValue::Int(listed[0])})});
    // Deleting puts both words back to 0, which the next query reads as no stop.
    EXPECT_EQ(TPoint(settings[KWordLastStopX], settings[KWordLastStopY]), TPoint(0, 0));
    EXPECT_TRUE(Query(5, TValue::Absent(), "", TValue::Absent()).empty());
    EXPECT_EQ(Source(listed[0]), ELocationSourceLastStop);  // the handle stays
}

TEST(PoiPhone, TheMarkerInverted) {
    // A name and its number are joined by '>', with the '+' turned round: one given is dropped,
    // one missing is added. On reading, a '+' after the marker thus means the number came without
    // it. An empty number adds no marker, while a lone "+" leaves the marker with nothing behind
    // it.
    const std::pair<const char*, const char*> cases[] = {
        {"+33612345678", "Name>33612345678"}, {"0612345678", "Name>+0612345678"}, {"", "Name"}, {"+", "Name>"}};
    for (const auto& [number, stored] : cases) EXPECT_EQ(AppendPoiPhone("Name", number), stored) << number;
}

}  // namespace stored_places_test

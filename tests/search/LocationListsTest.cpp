// The stored places: limits, duplicate rules and origins of favourites,
// recent destinations and recent addresses; their files; the itinerary's
// edits, legs and files.
#include <gtest/gtest.h>

#include <string>

#include "search/Itinerary.h"
#include "search/LocationLists.h"
#include "search/NameKey.h"
#include "tests/foundation/files/FileTestSupport.h"

namespace {

// The title doubles as iName. Under TEvenChecks a place stays in a list only if its x is even, so
// the tests pass even x values wherever an entry has to survive.
TLocation Place(const std::string& aTitle, int32_t aX, int32_t aY, int32_t aOrigin = 0, int32_t aCity = 0) {
    TLocation location;
    location.SetPosition(TPoint(aX, aY), aOrigin, nullptr);
    namekey::SetFromUtf8(location.iTitle, aTitle);
    location.iName = location.iTitle;
    location.iCityId = aCity;
    return location;
}

// Get answers null for an index past the end, so a wrong index shows up as "(none)" in the failure
// message instead of crashing the test.
std::string Title(const TLocation* aLocation) { return aLocation ? namekey::Utf8Of(aLocation->iTitle) : "(none)"; }

// The list is taken non-const and walked through Count and Get, so calling this also runs a check
// that is still due. Two entries come out as "even,even too".
std::string Titles(CLocationList& aList) {
    std::string out;
    for (int32_t i = 0; i < aList.Count(); ++i) out += (i ? "," : "") + Title(aList.Get(i));
    return out;
}

// Checks that keep the entries whose x is even and count the refreshes.
class TEvenChecks : public MLocationChecks {
public:
    // An empty list returns false before DropInvalidLocations is reached, so iChecks does not
    // count it. Otherwise the array is really compacted and aCount lowered, and the answer is
    // whether anything is left.
    bool HasValidLocation(TLocation* aLocations, int32_t& aCount) override {
        return aCount > 0 && DropInvalidLocations(aLocations, aCount) && aCount > 0;
    }
    int32_t DropInvalidLocations(TLocation* aLocations, int32_t& aCount) override {
        ++iChecks;
        int32_t kept = 0;
        // Compacts in place and keeps the order. With x values 2, 3, 4 the entry with 4 is copied
        // to slot 1 and kept ends at 2. Slot 2 still holds its old copy, so emptying the slots
        // from aCount on is left to the list.
        for (int32_t i = 0; i < aCount; ++i)
            if (aLocations[i].iPoint.x % 2 == 0) aLocations[kept++] = aLocations[i];
        aCount = kept;
        return 1;
    }
    // The list kind is used directly as an index, so its values have to stay below the four
    // counters of iChanged.
    void LocationListChanged(ELocationListKind aList) override { ++iChanged[aList]; }
    int32_t iChecks = 0;
    int32_t iChanged[4] = {};
};

class LocationLists : public testing::Test {
protected:
    // The pointer handed over is a member of the fixture. TearDown takes it back before the
    // fixture is destroyed, so no later test is checked through a dead object.
    void SetUp() override { SetLocationChecks(&iChecks); }
    void TearDown() override { SetLocationChecks(nullptr); }
    TEvenChecks iChecks;
    // Sys gives the path the lists and itineraries use, Os the path the test's own byte helpers
    // use. Both reach the same file when given the same name.
    test::TTempFolder iFolder;
};

TEST_F(LocationLists, FavouritesHoldFortyEightAndRefuseOrReplaceATitleTwice) {
    CFavourites favourites;
    // Add returns the index of the new entry. The x values 0, 2, ... 94 are all even, so no check
    // thins the list while it fills.
    for (int32_t i = 0; i < 48; ++i) EXPECT_EQ(favourites.Add(Place("f" + std::to_string(i), 2 * i, 0), 0), i);
    EXPECT_EQ(favourites.Add(Place("one more", 100, 0), 0), -1);  // full
    EXPECT_EQ(favourites.Count(), 48);
    // The same title (case and accents aside): refused, or replaced and appended.
    EXPECT_EQ(favourites.Find(Place("F7", 0, 0)), 7);
    // With 0 as the second argument a title already present is refused, even though the point
    // differs.
    EXPECT_EQ(favourites.Add(Place("F7", 500, 0), 0), -1);
    // Replacing works on a full list because the old F7 leaves first: 48 entries become 47, and
    // the new one is appended at index 47.
    EXPECT_EQ(favourites.Add(Place("F7", 500, 0), 1), 47);
    EXPECT_EQ(Title(favourites.Get(47)), "F7");
    EXPECT_EQ(favourites.Get(47)->iPoint.x, 500);
    EXPECT_EQ(Title(favourites.Get(7)), "f8");  // the later ones moved up
    EXPECT_EQ(favourites.Remove(0), 0);
    // After the removal 47 entries remain with indexes 0 to 46, so 47 is out of range.
    EXPECT_EQ(favourites.Remove(47), -1);
    EXPECT_EQ(favourites.Count(), 47);
    // There is room for one more here, so the refusal comes from the empty location and not from
    // the limit.
    EXPECT_EQ(favourites.Add(TLocation(), 1), -1);  // an empty location is no favourite
    EXPECT_EQ(favourites.Get(47), nullptr);
    EXPECT_EQ(favourites.Find(Place("Élan", 0, 0)), -1);
    favourites.Add(Place("Élan", 2, 0), 0);
    // The point asked for is (0, 0) and the stored one (2, 0): Find compares titles only.
    EXPECT_EQ(favourites.Find(Place("elan", 0, 0)), 47);
}

TEST_F(LocationLists, AListIsCheckedAgainstTheMapOnFirstUseAfterALoad) {
    CFavourites favourites;
    // The slots and the count are written directly, as if just loaded, so that nothing has run the
    // check before the first Count.
    favourites.iItems[0] = Place("even", 2, 0);
    favourites.iItems[1] = Place("odd", 3, 0);
    favourites.iItems[2] = Place("even too", 4, 0);
    favourites.iCount = 3;
    EXPECT_EQ(iChecks.iChecks, 0);
    // Building the titles calls Count, which runs the check that was due and drops the entry with
    // x 3.
    EXPECT_EQ(Titles(favourites), "even,even too");
    EXPECT_EQ(favourites.iLoaded, 1);
    EXPECT_EQ(favourites.iItems[2].iKind, ELocationEmpty);  // the dropped slot emptied
    favourites.Count();
    EXPECT_EQ(iChecks.iChecks, 1);  // once per load
    // Makes the check due again, so the next Count runs it a second time on the two entries left.
    favourites.ForgetChecks();
    favourites.Count();
    EXPECT_EQ(iChecks.iChecks, 2);
    // Without a map there is nothing to check against: the list stays as it is.
    SetLocationChecks(nullptr);
    favourites.ForgetChecks();
    EXPECT_EQ(favourites.Count(), 2);
    // No check could run, so iLoaded stays 0, where the completed check above had set it to 1.
    EXPECT_EQ(favourites.iLoaded, 0);
}

TEST_F(LocationLists, RecentDestinationsPutTheNewOneFirstDroppingMatchesAndTheOldest) {
    CRecentDestinations recent;
    // RemoveMatching does more than remove: it takes out the entries that match and then puts the
    // given place at the front. After 24 different places d23 stands first and d0 last.
    for (int32_t i = 0; i < 24; ++i) recent.RemoveMatching(Place("d" + std::to_string(i), 2 * i, 0));
    EXPECT_EQ(recent.Count(), 24);
    EXPECT_EQ(Title(recent.Get(0)), "d23");
    recent.Add(Place("new", 1000, 0));
    EXPECT_EQ(recent.Count(), 24);
    EXPECT_EQ(Title(recent.Get(0)), "new");
    // The full list becomes new, d23, ... d1: one new entry and 23 old ones.
    EXPECT_EQ(Title(recent.Get(23)), "d1");  // d0, the oldest, dropped

    struct TCase {
        const char* iWhat;
        TLocation iOld;
        TLocation iNew;
        int32_t iCountAfter;  // entries after putting iNew over {iOld, "other"}
    };
    // A count of 2 means the new place took over the old one, 3 that both stand beside "other".
    // Title and point must both match, unless the stored entry has origin 3, for which the title
    // alone decides.
    const TCase cases[] = {
        {"same title and point", Place("Home", 10, 20), Place("HOME", 10, 20), 2},
        {"same title, another point", Place("Home", 10, 20), Place("Home", 12, 20), 3},
        {"same title, origin 3 anywhere", Place("Home", 10, 20, 3), Place("home", 40, 40), 2},
        {"same point, another title", Place("Home", 10, 20), Place("Work", 10, 20), 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iWhat);
        CRecentDestinations list;
        // Its title and point differ from those of every case, so it stays and shows that only the
        // match is removed.
        list.Add(Place("other", 6, 6));
        list.Add(c.iOld);
        list.RemoveMatching(c.iNew);
        EXPECT_EQ(list.Count(), c.iCountAfter);
        EXPECT_EQ(list.Get(0)->iPoint, c.iNew.iPoint);
    }

    // Origin 4 (the last destination) turns the earlier origin-4 entry into 5.
    CRecentDestinations origins;
    // After the three additions the order is c, b, a with origins 4, 1, 5. Only the earlier 4 is
    // changed; b keeps its 1.
    origins.Add(Place("a", 2, 2, 4));
    origins.Add(Place("b", 4, 4, 1));
    origins.Add(Place("c", 6, 6, 4));
    EXPECT_EQ(origins.Get(0)->iOrigin, 4);
    EXPECT_EQ(origins.Get(1)->iOrigin, 1);
    EXPECT_EQ(origins.Get(2)->iOrigin, 5);
    origins.SwapFirstTwo();
    EXPECT_EQ(Titles(origins), "b,c,a");
    EXPECT_EQ(origins.RenameLocation(Place("c", 6, 6), Tbuf<8>("C2")), 1);
    // The renamed entry is found under its new title, and a second removal finds nothing.
    EXPECT_EQ(origins.RemoveLocation(Place("C2", 6, 6)), 1);
    EXPECT_EQ(origins.RemoveLocation(Place("C2", 6, 6)), 0);
    EXPECT_EQ(Titles(origins), "b,a");
    // c came in with origin 4 and is gone, yet the list still reports a last destination; here it
    // takes Clear to end that.
    EXPECT_TRUE(origins.HasLastDestination());
    origins.Clear();
    EXPECT_FALSE(origins.HasLastDestination());
    EXPECT_GT(iChecks.iChanged[ELocationListRecentDestinations], 0);  // an open list is refreshed
}

TEST_F(LocationLists, RecentAddressesReplaceTheSameCityAndNodesAndCountTheirCities) {
    CRecentAddresses recent;
    // 40 different addresses go into 32 places, so a39 to a8 remain, spread over the cities 0, 1
    // and 2. City 0 counts like the others.
    for (int32_t i = 0; i < 40; ++i) recent.Add(Place("a" + std::to_string(i), 2 * i, 0, 0, i % 3));
    EXPECT_EQ(recent.Count(), 32);
    EXPECT_EQ(Title(recent.Get(0)), "a39");
    EXPECT_EQ(recent.CountCities(), 3);
    // The same address again moves to the front instead of standing twice.
    recent.Add(Place("a20", 40, 0, 0, 20 % 3));
    EXPECT_EQ(recent.Count(), 32);
    EXPECT_EQ(Title(recent.Get(0)), "a20");
    int32_t twenty = 0;
    // Counts the entries titled a20; each comparison adds 0 or 1.
    for (int32_t i = 0; i < recent.Count(); ++i) twenty += Title(recent.Get(i)) == "a20";
    EXPECT_EQ(twenty, 1);
    // Another city is another entry.
    recent.Add(Place("a20", 40, 0, 0, 7));
    // The list is full, so the new entry pushes out the oldest, but cities 0, 1 and 2 are still
    // present and 7 makes four.
    EXPECT_EQ(recent.CountCities(), 4);
    EXPECT_EQ(recent.Remove(Place("a20", 40, 0, 0, 7)), 1);
    // The a20 of city 2 is still in the list with the same title and point. The 0 shows that the
    // city is part of the match.
    EXPECT_EQ(recent.Remove(Place("a20", 40, 0, 0, 7)), 0);
    recent.Clear();
    EXPECT_EQ(recent.Count(), 0);
    // Clear empties the slots too, down to the last one, and not just the count.
    EXPECT_EQ(recent.iItems[31].iKind, ELocationEmpty);
}

TEST_F(LocationLists, EachListComesBackFromItsFileAndADamagedFileIsRefused) {
    CFavourites favourites;
    CRecentDestinations destinations;
    CRecentAddresses addresses;
    const std::string longTitle(255, 'x');
    // The titles are 251 or 252 characters long and differ only in the digits at the end, so a
    // title cut short in memory or in the file would make entries collide or come back wrong.
    for (int32_t i = 0; i < 48; ++i) favourites.Add(Place(longTitle.substr(0, 250) + std::to_string(i), 2 * i, 4), 0);
    destinations.Add(Place("Gare de Monaco", 742000, 4373000, 4));
    addresses.Add(Place("Rue Grimaldi", 742018, 4373597, 0, 12));
    const Tbuf<512> favPath(iFolder.Sys("favourites.dat").c_str()), destPath(iFolder.Sys("dest.dat").c_str()),
        addrPath(iFolder.Sys("addr.dat").c_str());
    ASSERT_EQ(favourites.Save(favPath), 0);
    ASSERT_EQ(destinations.Save(destPath), 0);
    ASSERT_EQ(addresses.Save(addrPath), 0);

    CFavourites favourites2;
    ASSERT_EQ(favourites2.Read(favPath), 0);
    EXPECT_EQ(favourites2.Count(), 48);
    EXPECT_EQ(Title(favourites2.Get(47)), longTitle.substr(0, 250) + "47");
    CRecentDestinations destinations2;
    ASSERT_EQ(destinations2.Read(destPath), 0);
    EXPECT_EQ(destinations2.Get(0)->iOrigin, 4);
    EXPECT_EQ(destinations2.Get(0)->iPoint, TPoint(742000, 4373000));

    // Another list's file, a flipped byte, a cut file, no file: refused,
    // and the list keeps what it held.
    CRecentAddresses addresses2;
    // This entry is the witness: it has to outlast every refused read below.
    addresses2.Add(Place("kept", 2, 2));
    EXPECT_EQ(addresses2.Read(destPath), KErrGeneral);
    std::string bytes = test::ReadBytes(iFolder.Os("addr.dat"));
    // Samples a byte near the start, one a little further in, the middle and the very last.
    // Flipping one bit with 0x40 always changes the byte, so each copy really differs from the
    // good file.
    for (size_t at : {size_t(3), size_t(20), bytes.size() / 2, bytes.size() - 1}) {
        std::string damaged = bytes;
        damaged[at] = char(damaged[at] ^ 0x40);
        test::WriteBytes(iFolder.Os("bad.dat"), damaged);
        EXPECT_EQ(addresses2.Read(Tbuf<512>(iFolder.Sys("bad.dat").c_str())), KErrGeneral) << at;
    }
    test::WriteBytes(iFolder.Os("bad.dat"), bytes.substr(0, bytes.size() - 5));
    EXPECT_EQ(addresses2.Read(Tbuf<512>(iFolder.Sys("bad.dat").c_str())), KErrGeneral);
    // A missing file has its own code, so a caller can tell it from a damaged one.
    EXPECT_EQ(addresses2.Read(Tbuf<512>(iFolder.Sys("none.dat").c_str())), KErrNotFound);
    EXPECT_EQ(Titles(addresses2), "kept");
    // A good file replaces the contents instead of adding to them, so "kept" is gone afterwards.
    ASSERT_EQ(addresses2.Read(addrPath), 0);
    EXPECT_EQ(Titles(addresses2), "Rue Grimaldi");
    EXPECT_EQ(addresses2.Get(0)->iCityId, 12);
}

// ---- the itinerary

TItineraryStop StopOf(const CItinerary& aItinerary, int32_t aIndex) { return *aItinerary.Stop(aIndex); }

// Writes one letter per stop: d for a destination, w for a waypoint, a capital once visited, and
// "!" after a stop off the map. "Dw!d" is a visited destination, an off-map waypoint and a
// destination to come.
std::string Kinds(const CItinerary& aItinerary) {
    std::string out;
    for (int32_t i = 0; i < aItinerary.Count(); ++i) {
        const uint32_t f = aItinerary.Stop(i)->iFlags;
        out += (f & KStopVisited) ? (f & KStopDestination ? 'D' : 'W') : (f & KStopDestination ? 'd' : 'w');
        if (f & KStopOffMap) out += '!';
    }
    return out;
}

// The reverse of Kinds. The position in the string gives the name and x, and "!" uses up a
// position: "w!wd" yields s0, s2 and s3 at x 700000, 700200 and 700300. All points differ, so a
// stop can be found by its position.
CItinerary Stops(const std::string& aKinds) {
    CItinerary itinerary;
    for (size_t i = 0; i < aKinds.size(); ++i) {
        const char k = aKinds[i];
        if (k == '!') continue;
        uint32_t flags = (k == 'd' || k == 'D') ? KStopDestination : 0;
        if (k == 'D' || k == 'W') flags |= KStopVisited;
        if (i + 1 < aKinds.size() && aKinds[i + 1] == '!') flags |= KStopOffMap;
        itinerary.AddStop(TPoint(int32_t(700000 + 100 * i), 4370000), Tbuf<16>(("s" + std::to_string(i)).c_str()),
                          flags);
    }
    return itinerary;
}

TEST_F(LocationLists, ItineraryEditsClearTheReachedMarksAndKeepFortyEightStops) {
    CItinerary itinerary;
    for (int32_t i = 0; i < 48; ++i) EXPECT_EQ(itinerary.AddStop(TPoint(i, i), Tbuf<8>("s")), i);
    EXPECT_EQ(itinerary.AddStop(TPoint(0, 0), Tbuf<8>("s")), -1);
    EXPECT_EQ(itinerary.AddStop(TPoint(0, 9000001), Tbuf<8>("s")), -1);
    itinerary.SetCount(0);
    EXPECT_EQ(itinerary.Count(), 0);
    EXPECT_TRUE(itinerary.AllVisited());  // also for an empty itinerary

    itinerary = Stops("dwdd");
    TLocation at;
    at.SetPosition(itinerary.Stop(1)->iPoint, 0, nullptr);
    // The stop is recognised by its position, which was copied from stop 1.
    EXPECT_EQ(itinerary.MarkStopReached(at, 1), 1);
    EXPECT_EQ(StopOf(itinerary, 1).iFlags & KStopReachedMarks, KStopReachedB);
    EXPECT_EQ(itinerary.FindStop(at), 1);
    // Resets the flag so that Changed below can only come from the move.
    itinerary.ClearChanged();
    EXPECT_EQ(itinerary.MoveStopUp(1), 0);
    EXPECT_TRUE(itinerary.Changed());
    // The former w arrives at the front as W: the visited flag travels with the stop, while the
    // reached marks do not.
    EXPECT_EQ(Kinds(itinerary), "Wddd");
    EXPECT_EQ(StopOf(itinerary, 0).iFlags & KStopReachedMarks, 0u);  // cleared by the edit
    EXPECT_EQ(itinerary.MoveStopUp(0), -1);
    EXPECT_EQ(itinerary.MoveStopDown(3), -1);
    EXPECT_EQ(itinerary.MoveStopDown(0), 0);
    EXPECT_EQ(Kinds(itinerary), "dWdd");
    EXPECT_EQ(itinerary.ToggleStopKind(3), 0);
    EXPECT_EQ(Kinds(itinerary), "dWdw");
    // The given index is included: stops 0 to 2 become visited and stop 3 stays as it was.
    itinerary.MarkVisitedUpTo(2);
    EXPECT_EQ(Kinds(itinerary), "DWDw");
    // Also inclusive: the visited flag is taken from stop 1 and everything after it, and stop 0
    // keeps its own.
    itinerary.MarkToVisitFrom(1);
    EXPECT_EQ(Kinds(itinerary), "Dwdw");
    // Both directions at once: the stops before 2 become visited, while stop 2 and those after it
    // are still to visit.
    itinerary.SetNextStop(2, 1);
    EXPECT_EQ(Kinds(itinerary), "DWdw");
    EXPECT_EQ(itinerary.RemoveStop(0), 0);
    EXPECT_EQ(itinerary.RemoveStop(3), -1);
    EXPECT_EQ(Kinds(itinerary), "Wdw");
}

TEST_F(LocationLists, ItineraryLegsRunFromTheFirstUnvisitedStopToItsDestination) {
    struct TCase {
        const char* iStops;
        int32_t iLeg;
        // 1 is a leg that starts on the map, 0 a leg whose first stop is off it, -1 no such leg.
        int32_t iHas;              // HasLeg
        // iLast is the last stop of the leg that lies on the map, or -1 if it has none.
        int32_t iFirst, iDestination, iLast;
        int32_t iFirstMarked;      // GetLeg with marking: its first stop
        const char* iAfterMark;
        // The first destination not yet visited, whichever leg the row asks for.
        int32_t iWaypoint0;        // FindWaypoint(0)
    };
    // In "Dwdwd" stop 0 is done, so leg 0 runs over stops 1 to 2, leg 1 over 3 to 4, and leg 2
    // does not exist. A leg with no stop on the map, as in "d!d", is left unmarked.
    const TCase cases[] = {
        {"", 0, -1, -1, -1, -1, -1, "", -1},
        {"wwd", 0, 1, 0, 2, 2, 0, "wwd", 2},
        {"Dwdwd", 0, 1, 1, 2, 2, 1, "Dwdwd", 2},
        {"Dwdwd", 1, 1, 3, 4, 4, 3, "Dwdwd", 2},
        {"Dwdwd", 2, -1, -1, -1, -1, -1, "Dwdwd", 2},
        {"w!wd", 0, 0, 0, 2, 2, 1, "W!wd", 2},       // starts off the map: marking skips it
        {"wwd!", 0, 1, 0, 2, 1, 0, "wwd!", 2},      // the destination off the map: the last reachable waypoint
        {"DDww", 0, -1, -1, -1, -1, -1, "DDww", -1}, // waypoints without a destination
        {"d!d", 0, 0, 0, 0, -1, 0, "d!d", 0},        // an off-map destination still counts as one
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iStops << " leg " << c.iLeg);
        CItinerary itinerary = Stops(c.iStops);
        EXPECT_EQ(itinerary.HasLeg(c.iLeg), c.iHas);
        // Starting from 0 proves that the -1 values are written by GetStopInfo when there is no
        // leg.
        int32_t first = 0, destination = 0, last = 0;
        EXPECT_EQ(itinerary.GetStopInfo(first, destination, last, c.iLeg), c.iHas >= 0 ? 1 : 0);
        EXPECT_EQ(first, c.iFirst);
        EXPECT_EQ(destination, c.iDestination);
        EXPECT_EQ(last, c.iLast);
        EXPECT_EQ(itinerary.FindWaypoint(0), c.iWaypoint0);
        // Comes after the read-only queries because marking can change the stops, as from "w!wd"
        // to "W!wd".
        itinerary.GetLeg(first, destination, last, c.iLeg, 1);
        EXPECT_EQ(first, c.iFirstMarked);
        EXPECT_EQ(Kinds(itinerary), c.iAfterMark);
        if (c.iLeg == 0) EXPECT_EQ(itinerary.NextDestinationIndex(), c.iDestination);
    }
}

TEST_F(LocationLists, ItineraryFilesRoundTripAndDamagedOnesChangeNothing) {
    CItinerary itinerary = Stops("Dwd!d");
    Tbuf<300> name;
    namekey::SetFromUtf8(name, "Place d'Armes, Monaco – Marché");
    itinerary.AddStop(TPoint(741897, 4373253), name, KStopDestination);
    const Tbuf<512> path(iFolder.Sys("trip.itn").c_str());
    ASSERT_EQ(itinerary.Save(path), 0);
    const std::string text = test::ReadBytes(iFolder.Os("trip.itn"));
    EXPECT_EQ(text.substr(0, 13), "ITINERARY 1\r\n");
    // A stop is one line of x, y, flags and name, separated by tabs, with the name in UTF-8 and a
    // CRLF at the end. The 2 is the flag value of an unvisited destination.
    EXPECT_NE(text.find("741897\t4373253\t2\tPlace d'Armes, Monaco – Marché\r\n"), std::string::npos) << text;

    CItinerary read;
    ASSERT_EQ(read.Load(path), 0);
    EXPECT_EQ(read.Count(), 5);
    EXPECT_EQ(Kinds(read), "Dwddd");  // the off-map mark belongs to a map, not to the file
    EXPECT_EQ(namekey::Utf8Of(read.Stop(4)->iName), "Place d'Armes, Monaco – Marché");
    EXPECT_EQ(read.Stop(4)->iPoint, TPoint(741897, 4373253));

    const std::string stop = "741897\t4373253\t2\tA\r\n";
    // 49 well-formed stops, one above the limit of 48, so only their number can cause the refusal.
    std::string many = "ITINERARY 1\r\n";
    for (int i = 0; i < 49; ++i) many += stop;
    const std::string cases[] = {
        "",                                            // no header
        "ITINERARY 2\r\n" + stop,                      // another version
        "ITINERARY 1\r\n741897\t4373253\n",            // fields missing
        "ITINERARY 1\r\n74x897\t4373253\t2\tA\r\n",    // not a number
        "ITINERARY 1\r\n741897\t9000001\t2\tA\r\n",    // beyond the pole
        "ITINERARY 1\r\n741897\t4373253\t8\tA\r\n",    // unknown flags
        "ITINERARY 1\r\n741897\t4373253\t2\t\xC3(\r\n",  // invalid UTF-8
        "ITINERARY 1\r\n741897\t4373253\t2\t" + std::string(256, 'n') + "\r\n",  // a name too long
        many,                                          // 49 stops
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad.substr(0, 40));
        test::WriteBytes(iFolder.Os("bad.itn"), bad);
        EXPECT_EQ(read.Load(Tbuf<512>(iFolder.Sys("bad.itn").c_str())), KErrGeneral);
        // The itinerary loaded earlier is still whole, so a bad file is turned down without
        // leaving half of its stops behind.
        EXPECT_EQ(read.Count(), 5);
    }
    EXPECT_EQ(read.Load(Tbuf<512>(iFolder.Sys("none.itn").c_str())), KErrNotFound);
}

}  // namespace

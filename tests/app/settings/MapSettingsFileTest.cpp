// The per-map settings file: places through the location callback, a file
// of another map, a file larger than the stream's inline buffer, the PIN.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/settings/GameSettings.h"
#include "app/settings/OwnerPin.h"
#include "app/settings/SettingsPersistence.h"
#include "tests/app/settings/SettingsTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_settings_file_test {

namespace {

using test::TFakeLocations;
using test::TFakeSettingsHost;

// Saves the settings that belong to one map with SaveMapSettings and reads them into a second
// object with LoadMapSettings, through mapsettings.cfg in a temporary map folder. Places pass
// through a TFakeLocations object, which can refuse those outside its range on loading, as happens
// with a file of another map. The visibility of the categories is kept in the host and not in the
// settings object, so tests change it between saving and loading. A changed PIN is announced
// through the static PinChanged, which has to be set before the save and is cleared by it.
TLocation Place(int32_t aX, int32_t aY, const std::string& aName) {
    TLocation place;
    place.iKind = ELocationNode;
    place.iPoint = TPoint(aX, aY);
    place.iName.CopyZ(aName.c_str());
    return place;
}

class MapSettingsTest : public testing::Test {
protected:
    // The folder ends in a slash because file names are appended to it directly. iCategories and
    // iShown are parallel lists, so here 7314 is the hidden one. PinChanged is static and would
    // otherwise carry over from another test.
    void SetUp() override {
        iFolder = iTmp.Os("map") + "/";
        std::filesystem::create_directories(iFolder);
        iHost.iCategories = {7311, 7314, 7315};
        iHost.iShown = {1, 0, 1};
        CGameSettings::PinChanged() = 0;
    }
    std::unique_ptr<CGameSettings> New() { return std::make_unique<CGameSettings>(iHost); }
    Tptr Folder() { return Tptr(iFolder.c_str()); }

    // iHost and iFolder both depend on the temporary folder, and members are built in the order of
    // declaration, so it comes first.
    test::TTempFolder iTmp;
    TFakeSettingsHost iHost{iTmp.Os()};
    std::string iFolder;
};

TEST_F(MapSettingsTest, RoundTripOfPlacesListsAndBlocks) {
    auto a = New();
    a->SetHome(Place(700000, 4370000, "Home"));
    a->iFavourites.iItems[0] = Place(1, 2, "Fav A");
    a->iFavourites.iItems[1] = Place(3, 4, "Fav B");
    a->iFavourites.iCount = 2;
    a->iRecentAddresses.iItems[0] = Place(5, 6, "Addr");
    a->iRecentAddresses.iCount = 1;
    a->iPlace1190 = Place(9, 9, "label place");
    (*a)[330] = 1;
    a->iPlace74 = Place(11, 12, "second");
    (*a)[921] = 1234;
    (*a)[926] = 9;
    (*a)[931] = 3;
    (*a)[818] = 7;
    (*a)[817] = 0;
    (*a)[765] = 111;
    (*a)[36972] = 33;
    a->iDates[0].SetSeconds(1400000000u);
    TFakeLocations locations;
    ASSERT_EQ(SaveMapSettings(*a, Folder(), &locations, 0), 0);
    // Hides all categories after the save, so the 1, 0, 1 expected at the end can only have come
    // from the file.
    iHost.iShown = {0, 0, 0};
    auto b = New();
    ASSERT_EQ(LoadMapSettings(*b, Folder(), Tptr(""), 0, &locations), 0);
    EXPECT_EQ((*b)[933], 1);
    EXPECT_EQ(b->iHome.iPoint.x, 700000);
    EXPECT_EQ(b->iHome.iKind, 4);
    EXPECT_EQ(b->iFavourites.iCount, 2);
    EXPECT_EQ(test::Bytes(b->iFavourites.iItems[1].iName), "Fav B");
    EXPECT_EQ(b->iRecentAddresses.iCount, 1);
    EXPECT_EQ(test::Bytes(b->iPlace1190.iName), "label place");
    EXPECT_EQ((*b)[330], 1);
    EXPECT_EQ(b->iPlace74.iPoint.y, 12);
    for (int32_t word : {921, 926, 931, 818, 817, 765, 36972}) EXPECT_EQ((*b)[word], (*a)[word]) << word;
    EXPECT_EQ(b->iDates[0].Seconds(), 1400000000u);
    EXPECT_EQ(iHost.iShown, (std::vector<int32_t>{1, 0, 1}));
}

// Visibility is stored with the category's number, not its position. After the load 7315 and 7311
// are shown and 7314 is hidden, wherever they now stand in the list, while 9999 is not in the file
// and keeps the 1 it had.
TEST_F(MapSettingsTest, CategoryVisibilityByNumber) {
    auto a = New();
    TFakeLocations locations;
    ASSERT_EQ(SaveMapSettings(*a, Folder(), &locations, 0), 0);  // 7311 on, 7314 off, 7315 on
    // another list: positions differ, one number is unknown
    iHost.iCategories = {7315, 9999, 7311, 7314};
    iHost.iShown = {0, 1, 0, 1};
    auto b = New();
    ASSERT_EQ(LoadMapSettings(*b, Folder(), Tptr(""), 0, &locations), 0);
    EXPECT_EQ(iHost.iShown, (std::vector<int32_t>{1, 1, 1, 0}));
}

TEST_F(MapSettingsTest, AFileOfAnotherMapEmptiesWhatDoesNotFit) {
    auto a = New();
    a->SetHome(Place(2000000, 1, "far home"));
    // Even entries get an x of 2000000 or more and odd ones an x of 5, so only f1 and f3 lie
    // within the smaller map used for loading.
    for (int32_t i = 0; i < 5; ++i) a->iFavourites.iItems[i] = Place(i % 2 ? 5 : 2000000 + i, i, "f" + std::to_string(i));
    a->iFavourites.iCount = 5;
    (*a)[28844] = 1;
    a->iPlace28845 = Place(3000000, 0, "far");
    TFakeLocations all;
    ASSERT_EQ(SaveMapSettings(*a, Folder(), &all, 0), 0);
    auto b = New();
    // Saving used a callback without this limit, so the far places are in the file and are turned
    // down only now, on loading.
    TFakeLocations near(1000000);
    ASSERT_EQ(LoadMapSettings(*b, Folder(), Tptr(""), 0, &near), 0);
    EXPECT_EQ((*b)[933], 0);
    EXPECT_EQ(b->iHome.iKind, ELocationEmpty);
    EXPECT_EQ(b->iFavourites.iCount, 2);  // packed: f1, f3
    EXPECT_EQ(test::Bytes(b->iFavourites.iItems[0].iName), "f1");
    EXPECT_EQ(test::Bytes(b->iFavourites.iItems[1].iName), "f3");
    // The slot behind the last kept entry must be empty as well, so that no refused place lingers
    // beyond the count.
    EXPECT_EQ(b->iFavourites.iItems[2].iKind, ELocationEmpty);
    // A flag that says a place is set is cleared along with the place; otherwise it would point to
    // an empty location.
    EXPECT_EQ((*b)[28844], 0);
}

TEST_F(MapSettingsTest, AFileLargerThanTheStreamBufferSavesAndLoads) {
    auto a = New();
    const std::string longName(250, 'n');
    // The casts give the braced list a single pointer type, which the loop needs. Each of the
    // three lists is then filled to its own capacity.
    for (TLocationList* list : {static_cast<TLocationList*>(&a->iFavourites), static_cast<TLocationList*>(&a->iRecentDestinations),
                                static_cast<TLocationList*>(&a->iRecentAddresses)}) {
        for (int32_t i = 0; i < list->iCapacity; ++i) list->iItems[i] = Place(i, i, longName + std::to_string(i));
        list->iCount = list->iCapacity;
    }
    TFakeLocations locations;
    ASSERT_EQ(SaveMapSettings(*a, Folder(), &locations, 1), 0);
    // Names of more than 250 characters push the file past 40000 bytes, so the stream has to empty
    // and refill its buffer many times in both directions.
    EXPECT_GT(std::filesystem::file_size(iFolder + "mapsettings.cfg"), 40000u);
    EXPECT_TRUE(iHost.iFlashes.empty());
    auto b = New();
    ASSERT_EQ(LoadMapSettings(*b, Folder(), Tptr(""), 0, &locations), 0);
    EXPECT_EQ(b->iRecentAddresses.iCount, 32);
    // The last entry of a full list is checked because an error at a buffer boundary would show up
    // in what is read late.
    EXPECT_EQ(test::Bytes(b->iRecentAddresses.iItems[31].iName), longName + "31");
}

TEST_F(MapSettingsTest, TailAndLegacyFile) {
    auto a = New();
    TFakeLocations locations;
    ASSERT_EQ(SaveMapSettings(*a, Folder(), &locations, 0), 0);
    const std::string file = iFolder + "mapsettings.cfg";
    const std::string saved = test::ReadBytes(file);
    test::WriteBytes(file, saved + std::string(100, 'z'));
    auto b = New();
    ASSERT_EQ(LoadMapSettings(*b, Folder(), Tptr(""), 0, &locations), 0);
    // Word 42955 counts the unknown bytes kept from the end of this file, as word 41954 does for
    // the global one.
    EXPECT_EQ((*b)[42955], 100);
    // An older copy in the shared folder is read instead, and dropped once
    // taken over. Older files store the map's line records in their own
    // size, so the copy here ends after the base part (empty lists, no
    // home), before the first block (4370 as a compact Int).
    const size_t firstBlock = saved.find(std::string("\x08\x12\x11", 3));
    ASSERT_NE(firstBlock, std::string::npos);
    const std::string shared = iTmp.Os("shared") + "/";
    std::filesystem::create_directories(shared);
    // Cutting before the first block leaves a base part that is complete in itself, and loading
    // accepts a file that ends there.
    test::WriteBytes(shared + "map.cfg", saved.substr(0, firstBlock));
    auto legacy = New();
    (*legacy)[921] = (*a)[921] + 5;
    // Word 921 was moved away from the saved value just before, so the equality below shows that
    // loading overwrote it.
    ASSERT_EQ(LoadMapSettings(*legacy, Folder(), Tptr(shared.c_str()), 0, &locations), 0);
    EXPECT_EQ((*legacy)[921], (*a)[921]);  // the hot list came from the older copy
    EXPECT_FALSE(test::Exists(shared + "map.cfg"));
    // a broken older copy is kept
    test::WriteBytes(shared + "map.cfg", "\x04\x00garbage");
    auto c = New();
    // Deleting depends on a successful load: this copy returns an error and therefore has to
    // remain on disk.
    EXPECT_NE(LoadMapSettings(*c, Folder(), Tptr(shared.c_str()), 0, &locations), 0);
    EXPECT_TRUE(test::Exists(shared + "map.cfg"));
}

// Follows a PIN from unset through set and reloaded to cleared. Word 688 holds -1 for no PIN and
// the number itself while it is newly entered; after a reload it holds only a placeholder, and
// checks go through the separate verifier file.
TEST_F(MapSettingsTest, ThePinIsNeverStoredInTheClear) {
    TFakeLocations locations;
    auto a = New();
    ASSERT_EQ(SaveMapSettings(*a, Folder(), &locations, 0), 0);
    EXPECT_EQ((*a)[688], -1);
    auto b = New();
    ASSERT_EQ(LoadMapSettings(*b, Folder(), Tptr(""), 0, &locations), 0);
    EXPECT_EQ((*b)[688], -1);  // flag 0 reads as 0, which is no PIN

    (*a)[688] = 4321;
    // Saving writes or removes the verifier because this flag is set, and then clears the flag.
    CGameSettings::PinChanged() = 1;
    ASSERT_EQ(SaveMapSettings(*a, Folder(), &locations, 0), 0);
    EXPECT_EQ(CGameSettings::PinChanged(), 0);
    const std::string verifier = iTmp.Os("nvideo.gsd");
    ASSERT_TRUE(test::Exists(verifier));
    // These are the four bytes of 4321 as a little-endian integer (0x10E1). The files are searched
    // for this form and for the digits as text.
    const std::string pinBytes("\xE1\x10\x00\x00", 4);
    for (const std::string& path : {verifier, iFolder + "mapsettings.cfg", iTmp.Os("pxvanta.bif")}) {
        // The device-information file need not exist after this save, so a missing file is passed
        // over.
        if (!test::Exists(path)) continue;
        const std::string bytes = test::ReadBytes(path);
        EXPECT_EQ(bytes.find(pinBytes), std::string::npos) << path;
        EXPECT_EQ(bytes.find("4321"), std::string::npos) << path;
    }
    EXPECT_EQ(CheckOwnerPin(Tptr(verifier.c_str()), 4321), 1);
    // The placeholder stands in word 688 after a reload, so it must not be accepted as a PIN
    // itself.
    EXPECT_EQ(CheckOwnerPin(Tptr(verifier.c_str()), CGameSettings::KPinPlaceholder), 0);
    auto c = New();
    ASSERT_EQ(LoadMapSettings(*c, Folder(), Tptr(""), 0, &locations), 0);
    EXPECT_EQ((*c)[688], CGameSettings::KPinPlaceholder);
    EXPECT_EQ(c->IsOwnerPin(4321), 1);  // the owner's PIN still unlocks after a restart
    EXPECT_EQ(c->IsOwnerPin(CGameSettings::KPinPlaceholder), 0);
    // The object that saved the PIN must still accept it, not just one that loaded it later.
    EXPECT_EQ(a->IsOwnerPin(4321), 1);
    EXPECT_EQ(a->IsOwnerPin(4322), 0);
    // clearing the PIN removes the verifier
    (*c)[688] = -1;
    // The -1 alone is not enough; the flag has to be set again, because the earlier save cleared
    // it.
    CGameSettings::PinChanged() = 1;
    ASSERT_EQ(SaveMapSettings(*c, Folder(), &locations, 0), 0);
    EXPECT_FALSE(test::Exists(verifier));
}

// The 5 does not reach the file, so the load returns 0 and the second object holds the sentinel.
TEST_F(MapSettingsTest, AWrongSentinelStopsReading) {
    auto a = New();
    (*a)[3] = 5;  // a writer clamps it back to the sentinel
    TFakeLocations locations;
    ASSERT_EQ(SaveMapSettings(*a, Folder(), &locations, 0), 0);
    auto b = New();
    EXPECT_EQ(LoadMapSettings(*b, Folder(), Tptr(""), 0, &locations), 0);
    EXPECT_EQ((*b)[3], CGameSettings::KSentinel);
}

}  // namespace

}  // namespace map_settings_file_test

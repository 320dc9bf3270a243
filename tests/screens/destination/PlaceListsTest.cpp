// The stored-place lists on the real navigator and the Monaco map: the
// favourites' search as the user types (prefix matches first, then inner
// ones, each sorted by folded title; the last letter dropped while nothing
// matches), the shown-entry table and the icons that stay with their rows
// after sorting, the frequent destinations left out, the recent
// destinations in their stored order and their deletion (which empties the
// recent addresses too), the friends list over a friends client and its
// status icons, and the frequent-destination slots kept in step.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/PDDevice.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/FrequentDestinations.h"
#include "screens/destination/places/PlaceLists.h"
#include "search/LocationLists.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace place_lists_test {

using namespace desttest;
using destination::Text;

namespace {

// A place of the map with a title and an origin of its own.
TLocation Place(CGameEnvironment& aEnvironment, const TPoint& aPoint, const char* aTitle, int32_t aOrigin) {
    TLocation place;
    aEnvironment.ResolveLocation(place, aPoint, 0, 0, nullptr, 0, 0);
    place.iTitle.CopyZ(aTitle);
    place.iOrigin = aOrigin;
    return place;
}

struct TListUi {
    explicit TListUi(const TOptions& aOptions = TOptions()) : iUi(aOptions) {}
    CGameSettings& Settings() { return *iUi.Environment().GetSettings(); }
    void AddFavourite(const char* aTitle, int32_t aOrigin, int32_t aDx = 0) {
        ASSERT_GE(Settings().iFavourites.Add(Place(iUi.Environment(), TPoint(742000 + aDx, 4373500), aTitle, aOrigin), 0), 0)
            << aTitle;
    }
    CBrowseFavs* OpenFavourites() {
        iUi.Open(CBrowseFavs::KGadgetNumber, &iFavs, 77);
        return iUi.Screen<CBrowseFavs>(CBrowseFavs::KGadgetNumber);
    }
    // The titles of the shown rows, in order.
    std::vector<std::string> Rows(CBrowseGenericLocations& aList) {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < aList.ShownCount(); ++r) rows.push_back(Utf8(aList.LocationAt(aList.ShownEntry(r))->iTitle));
        return rows;
    }
    TDestinationUi iUi;
    TParamsBrowseFavs iFavs;
};

}  // namespace

TEST(PlaceLists, TypingSearchesPrefixesFirstThenInnerMatches) {
    TListUi l;
    ASSERT_TRUE(l.iUi.Started()) << l.iUi.Error();
    l.AddFavourite("Mall", 0);
    l.AddFavourite("Home Max", 1, 40);
    l.AddFavourite("Amazon", 3, 80);
    l.AddFavourite("Zoo", 4, 120);
    CBrowseFavs* list = l.OpenFavourites();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(l.iUi.Current(), CBrowseFavs::KGadgetNumber);
    // Without a search: every favourite, by folded title.
    EXPECT_EQ(l.Rows(*list), (std::vector<std::string>{"Amazon", "Home Max", "Mall", "Zoo"}));
    l.iUi.Type("ma");
    EXPECT_EQ(Utf8(list->InputText()), "Ma");
    EXPECT_EQ(l.Rows(*list), (std::vector<std::string>{"Mall", "Amazon", "Home Max"}));
    EXPECT_EQ(list->ItemCount(), 3);
    // Nothing holds "Max" after an "x" that matches nothing further: the
    // letter is dropped with the notice.
    l.iUi.Type("lz");
    EXPECT_EQ(Utf8(list->InputText()), "Mal");
    EXPECT_EQ(l.Rows(*list), (std::vector<std::string>{"Mall"}));
    EXPECT_EQ(l.iUi.FlashText(), "No matches");
    // A choice returns the favourite of its row, not of its list position.
    list->SetSearchText("Ma");
    ASSERT_EQ(l.Rows(*list), (std::vector<std::string>{"Mall", "Amazon", "Home Max"}));
    list->SelectItem(2);
    l.iUi.Frames(2);
    EXPECT_EQ(l.iFavs.iChosenIndex, 1);
    EXPECT_EQ(Utf8(l.iFavs.iLocation.iTitle), "Home Max");
    EXPECT_EQ(l.iFavs.iChosenRow, 2);
    EXPECT_EQ(l.iFavs.iShownCount, 3);
    EXPECT_NE(l.iUi.Current(), CBrowseFavs::KGadgetNumber);
}

TEST(PlaceLists, EachRowsIconBelongsToItsEntryAfterSorting) {
    TListUi l;
    ASSERT_TRUE(l.iUi.Started()) << l.iUi.Error();
    // Origins 0, 1, 3, 4 and one beyond the table (shown as origin 0).
    const char* titles[] = {"Zebra", "Yacht", "Xylo", "Wharf", "Vault"};
    const int32_t origins[] = {0, 1, 3, 4, 17};
    for (int32_t i = 0; i < 5; ++i) l.AddFavourite(titles[i], origins[i], 40 * i);
    CBrowseFavs* list = l.OpenFavourites();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(l.Rows(*list), (std::vector<std::string>{"Vault", "Wharf", "Xylo", "Yacht", "Zebra"}));
    // The wide screens' icons of image 496 by origin.
    const int32_t wide[10] = {47, 45, 48, 42, 44, 41, 46, 43, 45, 47};
    for (int32_t row = 0; row < list->ShownCount(); ++row) {
        const TLocation* entry = list->LocationAt(list->ShownEntry(row));
        const int32_t origin = entry->iOrigin >= 0 && entry->iOrigin <= 9 ? entry->iOrigin : 0;
        EXPECT_EQ(list->ItemIconUnowned(row), list->GetImage(496, wide[origin])) << Utf8(entry->iTitle);
        EXPECT_NE(list->ItemIconUnowned(row), nullptr);
    }
    EXPECT_EQ(list->ShownEntry(0), 4);  // Vault, the last stored
    EXPECT_EQ(list->ShownEntry(4), 0);  // Zebra, the first
    const std::string png = l.iUi.Picture("places-favourites-sorted");
    SUCCEED() << png;
}

TEST(PlaceLists, PhoneBuildsShowNothingWhenNothingMatches) {
    TOptions options;
    options.iModel = 3500;
    options.iWidth = 240;
    options.iHeight = 320;
    TListUi l(options);
    ASSERT_TRUE(l.iUi.Started()) << l.iUi.Error();
    ASSERT_EQ(CPDDevice::Instance().ModelId(), 3500);
    l.AddFavourite("Mall", 0);
    CBrowseFavs* list = l.OpenFavourites();
    ASSERT_NE(list, nullptr);
    list->SetSearchText("Mq");
    EXPECT_EQ(list->ShownCount(), 0);
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_EQ(Utf8(list->InputText()), "Mq");
}

TEST(PlaceLists, FrequentDestinationsAreLeftOutWithTheFullListsIndexReturned) {
    TListUi l;
    ASSERT_TRUE(l.iUi.Started()) << l.iUi.Error();
    l.AddFavourite("Work", 0);
    l.AddFavourite("Gym", 0, 40);
    l.AddFavourite("Beach", 0, 80);
    TFrequentDestinations frequent(l.Settings());
    ASSERT_EQ(frequent.SetEntry(0, Tbuf<16>("work"), 7), 1);
    l.iFavs.iHideFrequent = 1;
    CBrowseFavs* list = l.OpenFavourites();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(l.Rows(*list), (std::vector<std::string>{"Beach", "Gym"}));
    list->SelectItem(1);
    l.iUi.Frames(2);
    EXPECT_EQ(l.iFavs.iChosenIndex, 1);  // Gym in the whole list
    EXPECT_EQ(Utf8(l.iFavs.iLocation.iTitle), "Gym");
}

TEST(PlaceLists, RecentDestinationsKeepTheirOrderAndDeleteWithTheRecentAddresses) {
    TOptions options;
    options.iWords = {{CBrowseRecents::KWordDeletable, 1}};
    TListUi l(options);
    ASSERT_TRUE(l.iUi.Started()) << l.iUi.Error();
    CGameEnvironment& environment = l.iUi.Environment();
    for (const char* title : {"Alpha", "Charlie", "Bravo"})
        l.Settings().iRecentDestinations.Add(Place(environment, TPoint(742100, 4373600), title, 0));
    TLocation address = Place(environment, TPoint(742000, 4373500), "Some street", 0);
    l.Settings().iRecentAddresses.Add(address);
    ASSERT_GT(l.Settings().iRecentAddresses.Count(), 0);
    TParamsBrowseRecents recents;
    l.iUi.Open(CBrowseRecents::KGadgetNumber, &recents, 78);
    auto* list = l.iUi.Screen<CBrowseRecents>(CBrowseRecents::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    // Newest first, unsorted.
    EXPECT_EQ(l.Rows(*list), (std::vector<std::string>{"Bravo", "Charlie", "Alpha"}));
    EXPECT_EQ(list->ButtonText(2), Text("StrDelete"));
    // Delete, and the question answered no: everything stays.
    list->OnButton2();
    l.iUi.Settle();
    ASSERT_EQ(l.iUi.Current(), 24);
    auto* query = l.iUi.Screen<CGenericQueryGadget>(24);
    query->AnswerNegative();
    l.iUi.Settle();
    EXPECT_EQ(l.iUi.Current(), CBrowseRecents::KGadgetNumber);
    EXPECT_EQ(l.Settings().iRecentDestinations.Count(), 3);
    // Yes: both lists are empty and the list closes without a choice.
    list->OnButton2();
    l.iUi.Settle();
    l.iUi.Screen<CGenericQueryGadget>(24)->AnswerAffirmative();
    l.iUi.Settle();
    EXPECT_EQ(l.Settings().iRecentDestinations.Count(), 0);
    EXPECT_EQ(l.Settings().iRecentAddresses.Count(), 0);
    EXPECT_EQ(recents.iChosenIndex, -1);
    EXPECT_EQ(l.iUi.FlashText(), Utf8(Tptr(list->GetText(Text("StrMsgRecentsDeleted")))));
    EXPECT_NE(l.iUi.Current(), CBrowseRecents::KGadgetNumber);
}

// ---- the friends ------------------------------------------------------------------------------

namespace {

class CFriends : public MFriendsClient {
public:
    int32_t FriendCount() override { return int32_t(iFriends.size()); }
    int32_t FriendAt(int32_t aIndex, TFriend& aOut) override {
        if (aIndex < 0 || aIndex >= FriendCount()) return 0;
        aOut = iFriends[size_t(aIndex)];
        return 1;
    }
    void DescribePosition(int32_t aIndex, Tdes& aOut) override { aOut.CopyZ("near the harbour"); }
    void SetUpdates(int32_t aOn, int32_t aTaskCode) override { iUpdates = aOn; }
    void RequestPositions(const Tdes& aNames, int32_t aTaskCode) override { iRequested = Utf8(aNames); }
    void Step(int32_t) override {}
    int32_t IsRequestComplete() override { return 1; }
    std::vector<TFriend> iFriends;
    std::string iRequested;
    int32_t iUpdates = 0;
};

TFriend Friend(const char* aName, int32_t aStatus, const TPoint& aPosition, int64_t aTime) {
    TFriend f;
    f.iName.CopyZ(aName);
    f.iStatus = aStatus;
    f.iPosition = aPosition;
    f.iPositionTime = aTime;
    return f;
}

}  // namespace

TEST(PlaceLists, FriendsStatusIconsByStatusAndAge) {
    const TPoint here(742000, 4373500);
    const int64_t now = 1000000;
    struct TCase {
        int32_t iStatus;
        TPoint iPosition;
        int64_t iAge;
        int64_t iTick;
        int32_t iVariant;
    } cases[] = {
        {0, TPoint(), 0, 0, 11},     {10, here, 0, 0, 0},        {0, here, 899, 750, 3},
        {0, here, 900, 0, 6},        {0, here, 900, 1000, 10},   {0, here, 3599, 250, 7},
        {0, here, 3600, 0, 5},       {3, here, 0, 0, 11},        {4, here, 0, 0, 11},
        {20, here, 0, 0, 11},        {99, here, 0, 0, 11},       {1, here, 0, 0, 12},
        {2, here, 0, 0, 12},         {7, here, 0, 0, 12},
    };
    for (const TCase& c : cases) {
        const TFriend f = Friend("A", c.iStatus, c.iPosition, now - c.iAge);
        EXPECT_EQ(CBrowseBuddies::StatusIconVariant(f, now, c.iTick), c.iVariant)
            << "status " << c.iStatus << " age " << c.iAge;
    }
    // A clock without the time: the age counts as unlimited.
    EXPECT_EQ(CBrowseBuddies::StatusIconVariant(Friend("A", 0, here, now), -1, 0), 5);
}

TEST(PlaceLists, FriendsSortedChoosableAndRefused) {
    TListUi l;
    ASSERT_TRUE(l.iUi.Started()) << l.iUi.Error();
    CFriends friends;
    friends.iFriends = {Friend("Yves", 0, TPoint(742000, 4373500), 0), Friend("Anna", 1, TPoint(742000, 4373500), 0),
                        Friend("Marc", 0, TPoint(), 0)};
    SetFriendsClient(&friends);
    Tbuf<64> name;
    TParamsBrowseBuddies record;
    record.iNameOut = &name;
    record.iNeedPosition = 1;
    record.iUpdateButton = 1;
    l.iUi.Open(CBrowseBuddies::KGadgetNumber, &record, 79);
    auto* list = l.iUi.Screen<CBrowseBuddies>(CBrowseBuddies::KGadgetNumber);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(l.Rows(*list), (std::vector<std::string>{"Anna", "Marc", "Yves"}));
    // Anna refuses: a notice, the list stays.
    list->SelectItem(0);
    EXPECT_NE(l.iUi.FlashText().find("Anna"), std::string::npos);
    EXPECT_EQ(l.iUi.Current(), CBrowseBuddies::KGadgetNumber);
    // Marc has no position while one is needed.
    list->SelectItem(1);
    EXPECT_EQ(l.iUi.FlashText(), Utf8(Tptr(list->GetText(Text("StrErrNoLocNearPosFound")))));
    EXPECT_EQ(l.iUi.Current(), CBrowseBuddies::KGadgetNumber);
    // Yves' position is old (no clock time counts as old): the question.
    list->SelectItem(2);
    l.iUi.Settle();
    EXPECT_EQ(record.iChosenIndex, 0);
    EXPECT_EQ(Utf8(name), "Yves");
    EXPECT_EQ(Utf8(record.iLocation.iTitle), "Yves");
    EXPECT_EQ(record.iLocation.iOrigin, 2);
    EXPECT_NE(record.iLocation.iKind, int32_t(ELocationEmpty));
    ASSERT_EQ(l.iUi.Current(), 24);
    l.iUi.Screen<CGenericQueryGadget>(24)->AnswerAffirmative();
    l.iUi.Settle();
    EXPECT_EQ(friends.iRequested, "Yves");
    // The update button.
    EXPECT_EQ(list->ButtonText(3), Text("StrUpdateTrafficButton"));
    list->OnButton3();
    EXPECT_EQ(friends.iUpdates, 1);
    SetFriendsClient(nullptr);
}

// ---- the frequent-destination slots ----------------------------------------------------------------

TEST(FrequentDestinations, SlotsMoveOnRemoveAndFollowRenames) {
    TListUi l;
    ASSERT_TRUE(l.iUi.Started()) << l.iUi.Error();
    CGameSettings& settings = l.Settings();
    settings.ResetFrequentDestinations();
    TFrequentDestinations frequent(settings);
    const char* names[] = {"Home", "Work", "School", "Gym", "Club"};
    for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(frequent.SetEntry(i, Tbuf<16>(names[i]), 100 + i), 1);
    // A name another slot holds is refused; a slot beyond 8 too.
    EXPECT_EQ(frequent.SetEntry(6, Tbuf<16>("WORK"), 9), 0);
    EXPECT_EQ(frequent.SetEntry(9, Tbuf<16>("Park"), 9), 0);
    EXPECT_EQ(frequent.Find(Tbuf<16>("gym")), 3);
    // Removing the third of five: the fourth and fifth move up, slot 8 is free.
    ASSERT_EQ(frequent.Remove(Tbuf<16>("school")), 1);
    const char* after[] = {"Home", "Work", "Gym", "Club", "", "", "", "", ""};
    const int32_t ids[] = {100, 101, 103, 104, -1, -1, -1, -1, -1};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(Utf8(frequent.Name(i)), after[i]) << i;
        EXPECT_EQ(frequent.Id(i), ids[i]) << i;
    }
    EXPECT_EQ(frequent.Remove(Tbuf<16>("Nowhere")), 0);
    // A rename keeps the slot and its id; a name another slot holds fails.
    ASSERT_EQ(frequent.Rename(Tbuf<16>("Gym"), Tbuf<16>("Pool")), 1);
    EXPECT_EQ(Utf8(frequent.Name(2)), "Pool");
    EXPECT_EQ(frequent.Id(2), 103);
    EXPECT_EQ(frequent.Rename(Tbuf<16>("Pool"), Tbuf<16>("home")), 0);
    EXPECT_EQ(Utf8(frequent.Name(2)), "Pool");
    EXPECT_EQ(frequent.Rename(Tbuf<16>("Nowhere"), Tbuf<16>("Park")), 0);
    // An empty name finds no free slot.
    EXPECT_EQ(frequent.Find(Tbuf<4>("")), -1);
}

}  // namespace place_lists_test

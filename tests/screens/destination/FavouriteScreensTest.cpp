// The favourite adder and the favourite maintenance screen on the real
// navigator (Monaco): a place stored under the name typed and offered as
// home; the full list refused; a rename onto another favourite's name asked
// first and leaving one favourite of it; Rename in the maintenance screen
// undone when the adder stores nothing; Delete after its question, with the
// favourite's frequent-destination slot; the keys and buttons of the phone
// builds, whose first button deletes.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/places/FavouriteAdder.h"
#include "screens/destination/places/FrequentDestinations.h"
#include "screens/destination/places/MaintainFavourite.h"
#include "search/LocationLists.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace favourite_screens_test {

using namespace desttest;
using destination::Text;

namespace {

constexpr int32_t KQuery = 24;
constexpr int32_t KInput = 35;

struct TFavUi {
    explicit TFavUi(const TOptions& aOptions = TOptions()) : iUi(aOptions) {}
    CGameSettings& Settings() { return *iUi.Environment().GetSettings(); }
    TLocation Place(const char* aTitle, int32_t aDx = 0) {
        TLocation place;
        iUi.Environment().ResolveLocation(place, TPoint(742000 + aDx, 4373500), 0, 0, nullptr, 0, 0);
        place.iTitle.CopyZ(aTitle);
        return place;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < Settings().iFavourites.Count(); ++i) out.push_back(Utf8(Settings().iFavourites.Get(i)->iTitle));
        return out;
    }
    CGenericQueryGadget* Query() { return iUi.Current() == KQuery ? iUi.Screen<CGenericQueryGadget>(KQuery) : nullptr; }
    void TypeName(const char* aName) {
        ASSERT_EQ(iUi.Current(), KInput);
        iUi.Type(aName);
        iUi.Key(13);
    }
    TDestinationUi iUi;
    TParamsFavAdder iAdder;
};

}  // namespace

TEST(FavouriteAdder, StoresThePlaceUnderTheTypedNameAndOffersHome) {
    TFavUi f;
    ASSERT_TRUE(f.iUi.Started()) << f.iUi.Error();
    f.Settings()[933] = 0;
    f.iAdder.ClearResult();
    f.iAdder.iLocation = f.Place("Rue Grimaldi 4");
    f.iUi.Open(CTask_FavAdder::KGadgetNumber, &f.iAdder, 55);
    auto* adder = f.iUi.Screen<CTask_FavAdder>(CTask_FavAdder::KGadgetNumber);
    ASSERT_NE(adder, nullptr);
    // The name entry starts from the place's name.
    EXPECT_EQ(Utf8(adder->NameEntry().iText), "Rue Grimaldi 4");
    EXPECT_EQ(adder->NameEntry().iMessageText, Text("StrEnterNameForFavourite"));
    EXPECT_EQ(adder->NameEntry().iMaxLength, 255);
    f.TypeName("Office");
    EXPECT_EQ(f.Titles(), std::vector<std::string>{"Office"});
    EXPECT_EQ(f.iAdder.iStored, 1);
    EXPECT_EQ(f.iUi.FlashText(), "Office added");
    // No home yet: offered.
    ASSERT_NE(f.Query(), nullptr);
    f.Query()->AnswerAffirmative();
    f.iUi.Settle();
    EXPECT_EQ(f.iAdder.iMadeHome, 1);
    EXPECT_EQ(Utf8(f.Settings().iHome.iTitle), "Office");
    EXPECT_NE(f.Settings()[933], 0);
    EXPECT_NE(f.iUi.Current(), CTask_FavAdder::KGadgetNumber);
    // With home set, nothing is asked after storing.
    f.iAdder.ClearResult();
    f.iAdder.iLocation = f.Place("Port", 60);
    f.iUi.Open(CTask_FavAdder::KGadgetNumber, &f.iAdder, 55);
    f.TypeName("Harbour");
    EXPECT_EQ(f.iAdder.iStored, 1);
    EXPECT_EQ(f.iAdder.iMadeHome, 0);
    EXPECT_EQ(f.Query(), nullptr);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Office", "Harbour"}));
    // A cancelled name entry stores nothing.
    f.iAdder.ClearResult();
    f.iAdder.iLocation = f.Place("Beach", 90);
    f.iUi.Open(CTask_FavAdder::KGadgetNumber, &f.iAdder, 55);
    ASSERT_EQ(f.iUi.Current(), KInput);
    f.iUi.Key(27);
    EXPECT_EQ(f.iAdder.iStored, 0);
    EXPECT_EQ(f.Titles().size(), 2u);
}

TEST(FavouriteAdder, APlaceTitledByItsCoordinatesIsOfferedUnderItsStreet) {
    TFavUi f;
    ASSERT_TRUE(f.iUi.Started()) << f.iUi.Error();
    // The place resolved on a street of Monaco, as the map and the
    // coordinate entry make it: titled only by where it is.
    TLocation street = f.Place("");
    ASSERT_TRUE(street.HasNode());
    Tbuf<256> address;
    street.FormatAddress(address, false, true);
    ASSERT_GT(address.Length(), 0);
    for (const char* title : {"", "43.73500, 7.42000", "N 43\xb0 44.100' E 7\xb0 25.200'"}) {
        f.iAdder.ClearResult();
        f.iAdder.iLocation = street;
        f.iAdder.iLocation.iTitle.CopyZ(title);
        f.iUi.Open(CTask_FavAdder::KGadgetNumber, &f.iAdder, 55);
        auto* adder = f.iUi.Screen<CTask_FavAdder>(CTask_FavAdder::KGadgetNumber);
        ASSERT_NE(adder, nullptr);
        EXPECT_EQ(Utf8(adder->NameEntry().iText), Utf8(address)) << "title \"" << title << "\"";
        f.iUi.Key(27);
    }
    // A place with a name of its own keeps it.
    f.iAdder.ClearResult();
    f.iAdder.iLocation = f.Place("Office 2");
    f.iUi.Open(CTask_FavAdder::KGadgetNumber, &f.iAdder, 55);
    EXPECT_EQ(Utf8(f.iUi.Screen<CTask_FavAdder>(CTask_FavAdder::KGadgetNumber)->NameEntry().iText), "Office 2");
    f.iUi.Key(27);
}

TEST(FavouriteAdder, FullListRefusedAndOverwriteAskedFirst) {
    TFavUi f;
    ASSERT_TRUE(f.iUi.Started()) << f.iUi.Error();
    f.Settings()[933] = 1;
    CFavourites& favourites = f.Settings().iFavourites;
    // 48 favourites: the notice, then nothing.
    for (int32_t i = 0; i < 48; ++i) {
        std::string name = "Place " + std::to_string(i);
        ASSERT_GE(favourites.Add(f.Place(name.c_str(), i * 10), 0), 0);
    }
    f.iAdder.ClearResult();
    f.iAdder.iLocation = f.Place("One more", 500);
    f.iUi.Open(CTask_FavAdder::KGadgetNumber, &f.iAdder, 55);
    ASSERT_NE(f.Query(), nullptr);
    EXPECT_EQ(f.Query()->Params()->iMessageText, Text("StrExplainToomanyFavourites"));
    f.Query()->AnswerAffirmative();
    f.iUi.Settle();
    EXPECT_NE(f.iUi.Current(), KInput);
    EXPECT_EQ(favourites.Count(), 48);
    EXPECT_EQ(f.iAdder.iStored, 0);
    // Editing one of the 48 is allowed; onto another's name it asks; No asks
    // for another name, Yes leaves one favourite of that name.
    f.iAdder.ClearResult();
    f.iAdder.iLocation = *favourites.Get(0);
    f.iAdder.iEditExisting = 1;
    f.iUi.Open(CTask_FavAdder::KGadgetNumber, &f.iAdder, 55);
    f.TypeName("Place 7");
    ASSERT_NE(f.Query(), nullptr);
    EXPECT_EQ(f.Query()->Params()->iMessageText, Text("StrQueryOverwriteExistingFav"));
    f.Query()->AnswerNegative();
    f.iUi.Settle();
    ASSERT_EQ(f.iUi.Current(), KInput);
    f.TypeName("Place 7");
    ASSERT_NE(f.Query(), nullptr);
    f.Query()->AnswerAffirmative();
    f.iUi.Settle();
    EXPECT_EQ(f.iAdder.iStored, 1);
    EXPECT_EQ(favourites.Count(), 47);
    const std::vector<std::string> titles = f.Titles();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Place 7"), 1);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Place 0"), 0);
    // Editing under its own name asks nothing.
    f.iAdder.ClearResult();
    f.iAdder.iLocation = *favourites.Get(favourites.Find(f.Place("Place 3")));
    f.iAdder.iEditExisting = 1;
    f.iUi.Open(CTask_FavAdder::KGadgetNumber, &f.iAdder, 55);
    f.TypeName("Place 3");
    EXPECT_EQ(f.Query(), nullptr);
    EXPECT_EQ(f.iAdder.iStored, 1);
    EXPECT_EQ(favourites.Count(), 47);
}

TEST(MaintainFavourite, RenameUndoneWithoutAStoreAndDeleteFreesTheSlot) {
    TFavUi f;
    ASSERT_TRUE(f.iUi.Started()) << f.iUi.Error();
    f.Settings()[933] = 1;
    CFavourites& favourites = f.Settings().iFavourites;
    favourites.Add(f.Place("Alpha"), 0);
    favourites.Add(f.Place("Bravo", 40), 0);
    favourites.Add(f.Place("Charlie", 80), 0);
    f.Settings().ResetFrequentDestinations();
    TFrequentDestinations frequent(f.Settings());
    frequent.SetEntry(0, Tbuf<16>("Alpha"), 1);
    frequent.SetEntry(1, Tbuf<16>("Bravo"), 2);
    frequent.SetEntry(2, Tbuf<16>("Charlie"), 3);
    int32_t index = 1;
    f.iUi.Open(CMaintainFavGadget::KGadgetNumber, &index, 56);
    auto* screen = f.iUi.Screen<CMaintainFavGadget>(CMaintainFavGadget::KGadgetNumber);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ButtonText(1), Text("StrFinished"));
    EXPECT_EQ(screen->ButtonText(2), Text("StrRename"));
    EXPECT_EQ(screen->ButtonText(3), Text("StrDelete"));
    f.iUi.Picture("places-maintain-favourite");
    // Rename, the name entry cancelled: Bravo comes back.
    f.iUi.Tap(f.iUi.HotspotCentre(CTitledGadget::KButton2));
    ASSERT_EQ(f.iUi.Current(), KInput);
    EXPECT_EQ(favourites.Count(), 2);  // out while the adder asks
    f.iUi.Key(27);
    EXPECT_NE(f.iUi.Current(), CMaintainFavGadget::KGadgetNumber);
    EXPECT_EQ(favourites.Count(), 3);
    EXPECT_GE(favourites.Find(f.Place("Bravo")), 0);
    // Rename for real: the favourite takes the new name.
    index = favourites.Find(f.Place("Bravo"));
    f.iUi.Open(CMaintainFavGadget::KGadgetNumber, &index, 56);
    f.iUi.Key('R');
    f.TypeName("Delta");
    EXPECT_GE(favourites.Find(f.Place("Delta")), 0);
    EXPECT_LT(favourites.Find(f.Place("Bravo")), 0);
    EXPECT_EQ(favourites.Count(), 3);
    // Delete: No keeps it, Yes removes it and its slot.
    index = favourites.Find(f.Place("Alpha"));
    f.iUi.Open(CMaintainFavGadget::KGadgetNumber, &index, 56);
    f.iUi.Tap(f.iUi.HotspotCentre(CTitledGadget::KButton3));
    ASSERT_NE(f.Query(), nullptr);
    f.Query()->AnswerNegative();
    f.iUi.Settle();
    EXPECT_EQ(favourites.Count(), 3);
    EXPECT_NE(f.iUi.Current(), CMaintainFavGadget::KGadgetNumber);
    f.iUi.Open(CMaintainFavGadget::KGadgetNumber, &index, 56);
    f.iUi.Key('D');
    ASSERT_NE(f.Query(), nullptr);
    f.Query()->AnswerAffirmative();
    f.iUi.Settle();
    EXPECT_EQ(favourites.Count(), 2);
    EXPECT_LT(favourites.Find(f.Place("Alpha")), 0);
    EXPECT_EQ(f.iUi.FlashText(), "Favourite deleted");
    EXPECT_EQ(Utf8(frequent.Name(0)), "Bravo");
    EXPECT_EQ(Utf8(frequent.Name(1)), "Charlie");
    EXPECT_EQ(frequent.Id(2), -1);
}

TEST(MaintainFavourite, PhoneBuildsFirstButtonDeletes) {
    TOptions options;
    options.iModel = 3500;
    options.iWidth = 240;
    options.iHeight = 320;
    TFavUi f(options);
    ASSERT_TRUE(f.iUi.Started()) << f.iUi.Error();
    f.Settings().iFavourites.Add(f.Place("Alpha"), 0);
    int32_t index = 0;
    f.iUi.Open(CMaintainFavGadget::KGadgetNumber, &index, 56);
    auto* screen = f.iUi.Screen<CMaintainFavGadget>(CMaintainFavGadget::KGadgetNumber);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ButtonText(1), Text("StrDelete"));
    EXPECT_EQ(screen->ButtonText(2), Text("StrRename"));
    EXPECT_EQ(screen->ButtonText(3), -1);
    f.iUi.Tap(f.iUi.HotspotCentre(CTitledGadget::KButton1));
    ASSERT_NE(f.Query(), nullptr);
    EXPECT_EQ(f.Query()->Params()->iMessageText, Text("StrQueryDelete"));
}

}  // namespace favourite_screens_test

// The house-number input: the walk of an address point's houses for a
// number it does not have (the table of cases), and the screen on a drawn
// street with the houses 2, 4-6 and 8: proposals, the list view, an exact
// range, an empty entry.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/text/Collation.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/address/AddressPicker.h"
#include "screens/destination/address/HouseNumberInput.h"
#include "screens/destination/address/StreetBrowsers.h"
#include "tests/screens/destination/DestinationTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace house_number_test {

using namespace desttest;
using namespace destination;

namespace {

std::vector<THouseEntry> Entries(std::initializer_list<std::pair<int32_t, int32_t>> aNumbers) {
    std::vector<THouseEntry> out;
    for (const auto& n : aNumbers) {
        THouseEntry e;
        e.iNumber = n.first;
        e.iSecond = n.second;
        out.push_back(e);
    }
    return out;
}

std::string Proposal(const std::vector<THouseEntry>& aEntries, const char* aTyped, bool& aExact) {
    int32_t n = 0, m = 0;
    ParseHouseNumberText(Tbuf<32>(aTyped), n, m);
    const int32_t taken = WalkHouseEntries(aEntries, n, m, aExact);
    if (taken < 0) return "-";
    Tbuf<32> text;
    FormatHouseEntry(aEntries[size_t(taken)], text);
    return text.PtrZ();
}

TEST(HouseNumberWalk, NearestHouseOfAnAddressPoint) {
    const auto houses = Entries({{2, 0}, {4, 6}, {8, 0}});
    struct TCase {
        const char* iTyped;
        const char* iTaken;
        bool iExact;
    } cases[] = {
        {"5", "4-6", false},  // 4 is nearer than 8
        {"3", "2", false},    // as near to 2 as to 4: the lower
        {"9", "8", false},    // past the last house
        {"4-6", "4-6", true},
        {"2", "2", true},
        {"8", "8", true},
        {"1", "2", false},    // before the first
        {"4", "4-6", false},  // the number without its range
        {"6", "4-6", false},  // as near to 4-6 as to 8
        {"7", "8", false},
        {"4-5", "4-6", false},
        {"0", "2", false},
    };
    for (const TCase& c : cases) {
        bool exact = false;
        EXPECT_EQ(Proposal(houses, c.iTyped, exact), c.iTaken) << c.iTyped;
        EXPECT_EQ(exact, c.iExact) << c.iTyped;
    }
    // Houses of one number with several ranges: the nearer upper end.
    const auto ranges = Entries({{10, 0}, {12, 14}, {12, 20}, {30, 0}});
    bool exact = false;
    EXPECT_EQ(Proposal(ranges, "12-16", exact), "12-14");  // 14 and 20: 14 nearer
    EXPECT_EQ(Proposal(ranges, "12-17", exact), "12-14");  // as near to both: the one before
    EXPECT_EQ(Proposal(ranges, "12-19", exact), "12-20");
    EXPECT_EQ(Proposal(ranges, "12-20", exact), "12-20");
    EXPECT_TRUE(exact);
    // No houses: nothing to propose.
    EXPECT_EQ(Proposal({}, "5", exact), "-");
}

TEST(HouseNumberWalk, TypedNumbersAndRanges) {
    struct TCase {
        const char* iText;
        int32_t iNumber, iSecond;
    } cases[] = {{"5", 5, 0}, {"4-6", 4, 6}, {"12a", 12, 0}, {"", 0, 0}, {"-7", 0, 7}, {"100-", 100, 0}};
    for (const TCase& c : cases) {
        int32_t n = -1, m = -1;
        ParseHouseNumberText(Tbuf<32>(c.iText), n, m);
        EXPECT_EQ(n, c.iNumber) << c.iText;
        EXPECT_EQ(m, c.iSecond) << c.iText;
    }
}

// A drawn street whose houses are 2, 4-6 and 8.
TOptions DrawnStreet() {
    TOptions options;
    options.iDrawnGrid = R"(
        a   h   i   j   b   x
        |
        c
)";
    options.iDrawnWays =
        "ab residential name=High Street\n"
        "ac residential name=Mill Lane\n"
        "h housenumber=2 street=High Street\n"
        "i housenumber=4-6 street=High Street\n"
        "j housenumber=8 street=High Street\n"
        "x place=town name=Northtown\n";
    options.iDrawnOptions.iGridMetres = 20;
    return options;
}

// The house-number input on the drawn street, opened as the address picker
// opens it after the street list.
struct THouseNumberUi {
    THouseNumberUi() : iUi(DrawnStreet()) {}
    CAddressHouseNumberInput* Open() {
        if (!iUi.Started()) return nullptr;
        iRecord.Reset(0);
        iRecord.ClearOutcome();
        iUi.Open(KGadgetAddressPicker, &iRecord, 777);
        if (iUi.Current() == KGadgetCities) iUi.Key(13);
        if (iUi.Current() != KGadgetStreets) return nullptr;
        iUi.Type("High");
        iUi.Key(13);
        return iUi.Screen<CAddressHouseNumberInput>(KGadgetHouseNumber);
    }
    TDestinationUi iUi;
    TParamsAddressPicker iRecord;
};

TEST(HouseNumberInput, ProposesTheNearestHouseOfTheStreet) {
    THouseNumberUi h;
    CAddressHouseNumberInput* input = h.Open();
    ASSERT_NE(input, nullptr) << h.iUi.Error();
    ASSERT_EQ(h.iUi.Current(), KGadgetHouseNumber);
    ASSERT_EQ(h.iRecord.iLocation.iKind, ELocationAddressPoint);
    ASSERT_EQ(input->Entries().size(), 3u);
    for (const auto& c : std::vector<std::pair<const char*, const char*>>{{"5", "4-6"}, {"3", "2"}, {"9", "8"}}) {
        h.iUi.Type(c.first);
        h.iUi.Key(13);
        EXPECT_EQ(h.iUi.Current(), KGadgetHouseNumber) << c.first;
        EXPECT_EQ(Utf8(input->InputText()), c.second) << c.first;
        EXPECT_EQ(input->NotFoundWords()[1], 1);
        // The proposal is a whole text: the next key starts anew.
        for (int32_t i = 0; i < 3; ++i) h.iUi.Key(8);
    }
    // 4-6 is a house of the street: taken.
    h.iUi.Type("4");
    h.iUi.Key(13);
    EXPECT_EQ(Utf8(input->InputText()), "4-6");
    h.iUi.Key(13);
    EXPECT_EQ(h.iUi.Current(), CTestScreen::KRoot);
    EXPECT_EQ(h.iRecord.iResult, 1);
    EXPECT_EQ(Utf8(h.iRecord.iLocation.iHouseNumber.iText), "4-6");
    EXPECT_EQ(Utf8(h.iRecord.iLocation.iTitle), "High Street 4-6, Northtown");
}

TEST(HouseNumberInput, TheListViewShowsTheMatchingHouses) {
    THouseNumberUi h;
    CAddressHouseNumberInput* input = h.Open();
    ASSERT_NE(input, nullptr) << h.iUi.Error();
    h.iUi.Type("4");
    EXPECT_EQ(input->MatchCount(), 1);
    // Key 9: the list without the keyboard; a row chosen is taken.
    input->HandleCommand(CAddressHouseNumberInput::KKeyListView);
    h.iUi.Frames(1);
    EXPECT_TRUE(input->IsListView());
    EXPECT_EQ(input->ItemCount(), 1);
    EXPECT_EQ(std::string(input->GetItemText(0)), "4-6");
    EXPECT_EQ(input->GetScreenKeyboard(), nullptr);
    h.iUi.Picture("destination-house-list");
    // Back in the list view: the keyboard view again, the text kept.
    h.iUi.Key(27);
    EXPECT_FALSE(input->IsListView());
    EXPECT_EQ(Utf8(input->InputText()), "4");
    EXPECT_NE(input->GetScreenKeyboard(), nullptr);
    input->HandleCommand(CAddressHouseNumberInput::KKeyListView);
    input->SelectItem(0);
    h.iUi.Settle();
    EXPECT_EQ(h.iRecord.iResult, 1);
    EXPECT_EQ(Utf8(h.iRecord.iLocation.iHouseNumber.iText), "4-6");
}

TEST(HouseNumberInput, AnEmptyEntryMeansNoNumberAndACrossingNext) {
    THouseNumberUi h;
    CAddressHouseNumberInput* input = h.Open();
    ASSERT_NE(input, nullptr) << h.iUi.Error();
    h.iUi.Key(13);
    // No number: both flags, and the picker goes on to the crossings.
    EXPECT_EQ(h.iRecord.iHouseNumberChosen, 1);
    EXPECT_EQ(h.iRecord.iCrossingChosen, 1);
    ASSERT_EQ(h.iUi.Current(), KGadgetCrossings);
    auto* crossings = h.iUi.Screen<CAddressCrossingBrowser>(KGadgetCrossings);
    ASSERT_EQ(crossings->ItemCount(), 1);
    EXPECT_EQ(std::string(crossings->GetItemText(0)), "Mill Lane");
    h.iUi.Key(13);
    EXPECT_EQ(h.iRecord.iResult, 1);
    EXPECT_EQ(h.iRecord.iLocation.iHouseNumber.iText.Length(), 0);
}

// A drawn town whose Colle Street has the houses 4 and 4bis, one number
// value written two ways, and whose Bell Lane has the one house 5b.
TOptions DrawnLetteredHouses() {
    TOptions options;
    options.iDrawnGrid = R"(
        a   h   i   b   x
        |
        |
        |
        c   k       d
)";
    options.iDrawnWays =
        "ab residential name=Colle Street\n"
        "ac residential name=Mill Lane\n"
        "cd residential name=Bell Lane\n"
        "h housenumber=4 street=Colle Street\n"
        "i housenumber=4bis street=Colle Street\n"
        "k housenumber=5b street=Bell Lane\n"
        "x place=town name=Northtown\n";
    options.iDrawnOptions.iGridMetres = 20;
    return options;
}

// The address picker on the drawn town, up to what follows the street.
struct TLetteredHousesUi {
    TLetteredHousesUi() : iUi(DrawnLetteredHouses()) {}
    bool ChooseStreet(const char* aStreet) {
        if (!iUi.Started()) return false;
        iRecord.Reset(0);
        iRecord.ClearOutcome();
        iUi.Open(KGadgetAddressPicker, &iRecord, 778);
        if (iUi.Current() == KGadgetCities) iUi.Key(13);
        if (iUi.Current() != KGadgetStreets) return false;
        iUi.Type(aStreet);
        iUi.Key(13);
        return true;
    }
    TDestinationUi iUi;
    TParamsAddressPicker iRecord;
};

// Houses that read as one number but are written apart are all reached
// through the house-number input and its list: each by its own text, in
// any case, the list offering both, a number with the wrong letters
// answered with the house that begins so.
TEST(HouseNumberInput, HousesOfOneNumberWrittenApartAreEachReached) {
    struct TCase {
        const char* iTyped;
        const char* iProposed;  // offered first (nullptr: taken at once)
        const char* iHouse;
    } cases[] = {
        {"4", nullptr, "4"},
        {"4bis", nullptr, "4bis"},
        {"4BIS", nullptr, "4bis"},
        {"4b", "4bis", "4bis"},
        {"4c", "4", "4"},
        {"3", "4", "4"},
    };
    // Where each house was entered: one point per house, 4 west of 4bis as
    // drawn.
    std::map<std::string, std::vector<TPoint>> entered;
    for (const TCase& c : cases) {
        TLetteredHousesUi h;
        ASSERT_TRUE(h.ChooseStreet("Colle")) << h.iUi.Error();
        // Not the plain number entry, which reads both as 4.
        ASSERT_EQ(h.iUi.Current(), KGadgetHouseNumber) << c.iTyped;
        auto* input = h.iUi.Screen<CAddressHouseNumberInput>(KGadgetHouseNumber);
        ASSERT_EQ(input->Entries().size(), 2u);
        h.iUi.Type(c.iTyped);
        h.iUi.Key(13);
        if (c.iProposed) {
            ASSERT_EQ(h.iUi.Current(), KGadgetHouseNumber) << c.iTyped;
            // The entry writes in capitals.
            EXPECT_EQ(EqualsFolded(input->InputText(), Tbuf<16>(c.iProposed)), 1)
                << c.iTyped << ": " << Utf8(input->InputText());
            h.iUi.Key(13);
        }
        ASSERT_EQ(h.iUi.Current(), CTestScreen::KRoot) << c.iTyped;
        EXPECT_EQ(h.iRecord.iResult, 1) << c.iTyped;
        EXPECT_EQ(Utf8(h.iRecord.iLocation.iHouseNumber.iText), c.iHouse) << c.iTyped;
        EXPECT_EQ(Utf8(h.iRecord.iLocation.iTitle), std::string("Colle Street ") + c.iHouse + ", Northtown");
        entered[c.iHouse].push_back(h.iRecord.iLocation.iEntered);
    }

    // The list view offers both for "4", plain first; each row is its house.
    for (const auto& [row, house] : {std::pair{0, "4"}, {1, "4bis"}}) {
        TLetteredHousesUi h;
        ASSERT_TRUE(h.ChooseStreet("Colle")) << h.iUi.Error();
        auto* input = h.iUi.Screen<CAddressHouseNumberInput>(KGadgetHouseNumber);
        ASSERT_NE(input, nullptr);
        h.iUi.Type("4");
        input->HandleCommand(CAddressHouseNumberInput::KKeyListView);
        h.iUi.Frames(1);
        ASSERT_EQ(input->ItemCount(), 2);
        EXPECT_EQ(std::string(input->GetItemText(0)), "4");
        EXPECT_EQ(std::string(input->GetItemText(1)), "4bis");
        input->SelectItem(row);
        h.iUi.Settle();
        EXPECT_EQ(Utf8(h.iRecord.iLocation.iHouseNumber.iText), house);
        entered[house].push_back(h.iRecord.iLocation.iEntered);
    }
    ASSERT_EQ(entered.size(), 2u);
    for (const auto& [house, points] : entered)
        for (const TPoint& p : points) EXPECT_EQ(p, points[0]) << house;
    // Four grid steps of 20 m apart, east and west.
    const TPoint four = entered["4"][0], bis = entered["4bis"][0];
    EXPECT_LT(four.x, bis.x);
    EXPECT_NEAR(double(bis.x - four.x), 100.0, 20.0) << "80 m in 1/100,000 degree at 43.7 N";
}

// A street of one house is asked for its number on the number entry, and
// its number alone reaches the house as the map writes it.
TEST(HouseNumberInput, AStreetOfOneHouseIsReachedByItsNumber) {
    TLetteredHousesUi h;
    ASSERT_TRUE(h.ChooseStreet("Bell")) << h.iUi.Error();
    ASSERT_EQ(h.iUi.Current(), KGadgetInput);
    h.iUi.Type("5");
    h.iUi.Key(13);
    EXPECT_EQ(h.iUi.Current(), CTestScreen::KRoot);
    EXPECT_EQ(h.iRecord.iResult, 1);
    EXPECT_EQ(Utf8(h.iRecord.iLocation.iHouseNumber.iText), "5b");
    EXPECT_EQ(Utf8(h.iRecord.iLocation.iTitle), "Bell Lane 5b, Northtown");
}

}  // namespace

}  // namespace house_number_test

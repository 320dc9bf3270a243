// The location selector on the started navigator: its pages by device
// model and feature, the item states by record flag, setting and feature,
// its start, keys and back, the lists it hands its choice to (stand-ins
// for the favourites and recent destinations), and the entry of
// coordinates kept within the open map's limits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentServices.h"
#include "app/settings/GameSettings.h"
#include "foundation/geometry/CoordinateText.h"
#include "screens/destination/DestinationCommon.h"
#include "screens/destination/selector/LocationSelector.h"
#include "search/LocationLists.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/generic/InputScreen.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace selector_test {

using namespace desttest;
using namespace destination;
using C = CLocationSelectorGadget;

namespace {

std::string Commands(CLocationSelectorGadget& aSelector) {
    std::ostringstream out;
    for (int32_t i = 0; i < aSelector.ItemCount(); ++i) out << (i ? " " : "") << aSelector.Item(i).iCommand;
    return out.str();
}

struct TSelectorUi {
    explicit TSelectorUi(const TOptions& aOptions = TOptions()) : iUi(aOptions) { iRecord.Reset(); }
    CLocationSelectorGadget* Open() {
        if (!iUi.Started()) return nullptr;
        iUi.Open(KGadgetSelector, &iRecord, 700004);
        return iUi.Screen<CLocationSelectorGadget>(KGadgetSelector);
    }
    CGameSettings& Settings() { return *iUi.Environment().GetSettings(); }
    TDestinationUi iUi;
    TParamsLocationSelector iRecord;
};

TEST(SelectorPages, EveryPageByModelAndFeature) {
    struct TPage {
        int32_t iModel;
        std::vector<std::pair<int32_t, int32_t>> iFeatures;
        int32_t iPage;
        const char* iCommands;
    } pages[] = {
        {29, {}, C::KPageMain, "230016 230007 2 230011 3 1"},
        {29, {{KFeatureSimplePlanRoute, 1}}, C::KPageMain, "230016 230007 230013 230011 3 1"},
        {41, {{KFeatureBuddies, 1}, {KFeatureLocalSearch, 0}}, C::KPageMain, "230016 230007 2 230011 230044 3 1"},
        {29, {}, C::KPageMore, "230012 230022 230023 230043 0"},
        {29, {{KFeatureSimplePlanRoute, 1}}, C::KPageMore, "230012 230022 230023 0"},
        {39, {{KFeatureLocalSearch, 0}}, C::KPageMore, "230012 230022 230023 230017 230043 0"},
        {29, {{KFeatureBuddies, 1}}, C::KPageMore, "230012 230022 230023 230044 230043 0"},
        {29, {}, C::KPageAddress, "230017 230013 230020 230018"},
        {29, {}, C::KPagePoi, "230014 230021 230216 230215 230214"},
        {29, {}, C::KPagePostcodeCountry, "230032 230031 230033"},
        {29, {}, C::KPageStreetCorrection, "120002 120001 120003 120004"},
        {29, {}, C::KPageLocalSearch, "230300 230301 230304 0"},
        {29, {}, C::KPageLocalSearchPlace, "230016 230007 22 230011 230309 1"},
        {29, {{KFeatureSimplePlanRoute, 1}}, C::KPageLocalSearchPlace, "230016 230007 22 230011 230309 230012"},
        {29, {}, C::KPageLocalSearchAddress, "230017 230013 230020 230018"},
        {29, {}, C::KPageLocalSearchAction, "230310 230311 230312 230313"},
        {29, {}, C::KPageLastStop, "230043 0"},
        {29, {}, 50, ""},
    };
    TFeatureConditions conditions;
    for (const TPage& p : pages) {
        TOptions options;
        options.iConditions = &conditions;
        options.iModel = p.iModel;
        options.iFeatures = p.iFeatures;
        TSelectorUi s(options);
        CLocationSelectorGadget* selector = s.Open();
        ASSERT_NE(selector, nullptr) << s.iUi.Error();
        selector->SetPage(p.iPage);
        EXPECT_EQ(Commands(*selector), p.iCommands) << "model " << p.iModel << " page " << p.iPage;
        EXPECT_EQ(s.iRecord.iLastPage, p.iPage);
    }
}

TEST(SelectorPages, TheSafetyLockShowsItsOwnPage) {
    TOptions options;
    options.iWords = {{KWordSafetyLock, 1}};
    TSelectorUi s(options);
    CLocationSelectorGadget* selector = s.Open();
    ASSERT_NE(selector, nullptr) << s.iUi.Error();
    EXPECT_EQ(selector->CurrentPage(), C::KPageLocked);
    EXPECT_EQ(Commands(*selector), "230016 230007 240001 230011 230014 230215");
    EXPECT_EQ(selector->ItemState(C::KCommandLockedAddress), C::KStateDisabled);
}

TEST(SelectorStates, ItemStatesByFlagSettingAndFeature) {
    TFeatureConditions conditions;
    TOptions options;
    options.iConditions = &conditions;
    TSelectorUi s(options);
    CLocationSelectorGadget* selector = s.Open();
    ASSERT_NE(selector, nullptr) << s.iUi.Error();
    TParamsLocationSelector& r = s.iRecord;
    CGameSettings& settings = s.Settings();
    auto state = [&](int32_t aCommand) { return selector->ItemState(aCommand); };
    // Nothing stored, no fix, no route; the map's points of interest.
    ASSERT_NE(s.iUi.Environment().PoiCategoryList(), nullptr);
    EXPECT_GT(s.iUi.Environment().PoiCategoryList()->Count(), 0);
    EXPECT_EQ(state(C::KCommandHome), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandFavourite), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandRecent), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandMyLocation), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandPoiNearYou), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandPoiInCity), C::KStateNormal);
    EXPECT_EQ(state(C::KCommandPoiOnRoute), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandPoiNearDestination), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandPoiNearHome), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandLastStop), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandFriend), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandTravelVia), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandSearchNearYou), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandLastPoi), C::KStateOwnPicture);
    EXPECT_EQ(state(C::KCommandAlwaysDisabled), C::KStateDisabled);
    EXPECT_EQ(state(C::KCommandPostcode), C::KStateNormal);  // not a map of Taiwan or China
    EXPECT_EQ(state(C::KCommandMapPoint), C::KStateNormal);
    EXPECT_EQ(state(C::KCommandCoordinates), C::KStateNormal);
    EXPECT_EQ(state(C::KPagePoi), C::KStateNormal);
    // Home set: home is there, unless the record leaves it out.
    settings[KWordHomeSet] = 1;
    EXPECT_EQ(state(C::KCommandHome), C::KStateNormal);
    EXPECT_EQ(state(C::KCommandPoiNearHome), C::KStateNormal);
    EXPECT_EQ(state(C::KCommandCorrectNearHome), C::KStateNormal);
    r.iNoHome = 1;
    EXPECT_EQ(state(C::KCommandHome), C::KStateDisabled);
    r.iNoHome = 0;
    // A favourite, a recent destination.
    TLocation place;
    place.SetPosition(TPoint(742000, 4373500), 1, nullptr);
    place.iTitle.CopyZ("Somewhere");
    settings.iFavourites.Add(place, 0);
    settings.iRecentDestinations.Add(place);
    EXPECT_EQ(state(C::KCommandFavourite), C::KStateNormal);
    EXPECT_EQ(state(C::KCommandRecent), C::KStateNormal);
    r.iNoFavourite = 1;
    EXPECT_EQ(state(C::KCommandFavourite), C::KStateDisabled);
    r.iNoFavourite = 0;
    // Frequent destinations stand in for favourites with their feature.
    settings.iFavourites.Clear();
    settings.iFavourites.Count();
    s.iUi.Environment().Features().SetFeature(KFeatureFrequentDestinations, 1);
    settings.iFrequentNames[0].CopyZ("Work");
    settings[39602] = 5;
    EXPECT_EQ(state(C::KCommandFavourite), C::KStateNormal);
    r.iNoFrequentDestinations = 1;
    EXPECT_EQ(state(C::KCommandFavourite), C::KStateDisabled);
    r.iNoFrequentDestinations = 0;
    // ... but not a single one that is only home.
    settings.iFrequentNames[0].CopyZ(selector->GetText(Text("StrDestHome")));
    EXPECT_EQ(state(C::KCommandFavourite), C::KStateDisabled);
    // Record flags.
    r.iNoPoi = 1;
    EXPECT_EQ(state(C::KPagePoi), C::KStateDisabled);
    r.iNoMapPoint = 1;
    EXPECT_EQ(state(C::KCommandMapPoint), C::KStateDisabled);
    // The position of the last stop.
    settings[KWordLastStopX] = 742000;
    settings[KWordLastStopY] = 4373500;
    EXPECT_EQ(state(C::KCommandLastStop), C::KStateNormal);
    r.iNoLastStop = 1;
    EXPECT_EQ(state(C::KCommandLastStop), C::KStateDisabled);
    // Hidden GPS information (a map of China): coordinates greyed without a label.
    conditions.iChina = 1;
    s.iUi.Environment().Features().SetFeature(KFeatureHideGpsInformation, 1);
    EXPECT_EQ(state(C::KCommandCoordinates), C::KStateDisabledUnlabelled);
    // The main menu's word against the current position.
    C::SetCurrentPositionSelectable(0);
    EXPECT_EQ(state(C::KCommandMyLocation), C::KStateDisabled);
    C::SetCurrentPositionSelectable(1);
    // Search is greyed in local-search mode, which shows page 20.
    settings[KWordPrivacyConsent] = 1;
    EXPECT_EQ(state(C::KCommandSearch), C::KStateNormal);
    selector->Dispatch(C::KCommandSearch);
    EXPECT_TRUE(selector->IsLocalSearchMode());
    EXPECT_EQ(selector->CurrentPage(), C::KPageLocalSearch);
    EXPECT_EQ(state(C::KCommandSearch), C::KStateDisabled);
    // In local-search mode home is offered even when the record leaves it out.
    r.iNoHome = 1;
    EXPECT_EQ(state(C::KCommandHome), C::KStateNormal);
}

TEST(SelectorStates, WithoutPointsOfInterestTheirEntriesAreGreyed) {
    TOptions options;
    options.iDrawnGrid = "a   b   x\n";
    options.iDrawnWays = "ab residential name=High Street\nx place=town name=Northtown\n";
    TSelectorUi s(options);
    CLocationSelectorGadget* selector = s.Open();
    ASSERT_NE(selector, nullptr) << s.iUi.Error();
    s.Settings()[KWordHomeSet] = 1;
    EXPECT_EQ(selector->ItemState(C::KCommandPoiInCity), C::KStateDisabled);
    EXPECT_EQ(selector->ItemState(C::KCommandPoiNearHome), C::KStateDisabled);
    // Chosen all the same: no points of interest, and the selector stays.
    selector->SetPage(C::KPagePoi);
    selector->Dispatch(C::KCommandPoiNearHome);
    EXPECT_EQ(s.iUi.FlashText(), "No points of interest found");
    EXPECT_EQ(s.iUi.Current(), KGadgetSelector);
}

TEST(SelectorStart, BackArrowsAndTheDepartureButton) {
    TSelectorUi s;
    s.iRecord.iTitleTextId = Text("StrMenuNavigateTo");
    s.iRecord.iBackTextId = Text("StrCancel");
    CLocationSelectorGadget* selector = s.Open();
    ASSERT_NE(selector, nullptr) << s.iUi.Error();
    EXPECT_EQ(s.iRecord.iCancelled, 0);
    EXPECT_EQ(selector->ButtonText(1), Text("StrCancel"));
    // The arrow: page 1 and back; page 1's first button is the record's too.
    s.iUi.Key('6');
    EXPECT_EQ(selector->CurrentPage(), C::KPageMore);
    EXPECT_EQ(selector->ButtonText(1), Text("StrCancel"));
    s.iUi.Key('5');
    EXPECT_EQ(selector->CurrentPage(), C::KPageMain);
    // The address page's first button is Back; back returns to page 0.
    s.iUi.Key('3');
    EXPECT_EQ(selector->CurrentPage(), C::KPageAddress);
    EXPECT_EQ(selector->ButtonText(1), Text("StrBack"));
    s.iUi.Key(27);
    EXPECT_EQ(selector->CurrentPage(), C::KPageMain);
    // Back on page 0 ends the selector: cancelled, the record reset.
    s.iUi.Key(27);
    EXPECT_EQ(s.iUi.Current(), CTestScreen::KRoot);
    EXPECT_EQ(s.iRecord.iCancelled, 1);
    EXPECT_EQ(s.iRecord.iTitleTextId, -1);

    // With the departure button and the destination prompt, the second
    // button asks for the departure instead.
    s.iRecord.Reset();
    s.iRecord.iPromptKind = EPromptDestination;
    s.iRecord.iOfferDepartureButton = 1;
    selector = s.Open();
    EXPECT_EQ(selector->ButtonText(2), Text("StrChooseDeparture"));
    selector->HandleCommand(14);  // the second soft key
    s.iUi.Settle();
    EXPECT_EQ(s.iRecord.iDepartureRequested, 1);
    EXPECT_EQ(s.iUi.Current(), CTestScreen::KRoot);
}

TEST(SelectorStart, SimplePlanningAndTheAddressAtOnce) {
    TOptions options;
    options.iFeatures = {{KFeatureSimplePlanRoute, 1}};
    TSelectorUi s(options);
    ASSERT_NE(s.Open(), nullptr) << s.iUi.Error();
    // The address entry opens the address picker at once.
    s.iUi.Key('3');
    EXPECT_EQ(s.iUi.Current(), KGadgetCities);
    s.iUi.Key(27);
    EXPECT_EQ(s.iUi.Current(), KGadgetSelector);
    // Address at once: no menu; back out of the cities ends the selector.
    s.iUi.Key(27);
    s.iRecord.Reset();
    s.iRecord.iAddressAtOnce = 1;
    s.Open();
    EXPECT_EQ(s.iUi.Current(), KGadgetCities);
    s.iUi.Key(27);
    EXPECT_EQ(s.iUi.Current(), CTestScreen::KRoot);
    EXPECT_EQ(s.iRecord.iCancelled, 1);
}

TEST(SelectorStart, TheSetHomeTipAfterTwentyOpensWithoutHome) {
    TSelectorUi s;
    ASSERT_TRUE(s.iUi.Started());
    s.Settings()[KWordSelectorCount] = 0;
    for (int32_t i = 0; i < 21; ++i) {
        s.iRecord.Reset();
        s.Open();
        s.iUi.Key(27);
    }
    EXPECT_EQ(s.Settings()[KWordSelectorCount], 21);
    // With home set the counter rests; with the record's no-home too.
    s.Settings()[KWordHomeSet] = 1;
    s.iRecord.Reset();
    s.Open();
    s.iUi.Key(27);
    s.Settings()[KWordHomeSet] = 0;
    s.iRecord.Reset();
    s.iRecord.iNoHome = 1;
    s.Open();
    s.iUi.Key(27);
    EXPECT_EQ(s.Settings()[KWordSelectorCount], 21);
}

// A stand-in for the stored-place lists (the lists themselves are tested
// in PlaceListsTest.cpp): it closes at once, with the place it is given or
// without a choice.
struct TPlaceListChoice {
    static inline TLocation iChosen;
    static inline int32_t iStarts = 0;
    static inline int32_t iBrowseMode = 0;
};
template <class TRecord> class CPlaceListStandIn : public CAnyGadget, public TPlaceListChoice {
public:
    explicit CPlaceListStandIn(CGameEnvironment* aEnvironment) : CAnyGadget(aEnvironment, 1) {}
    const std::type_info& RecordType() const override { return typeid(TRecord); }
    void Start(void* aParameters) override {
        ++iStarts;
        auto* record = static_cast<TRecord*>(aParameters);
        iBrowseMode = record ? record->iBrowseMode : -1;
        if (record && iChosen.iKind != ELocationEmpty) {
            record->iChosenIndex = 0;
            record->iLocation = iChosen;
        }
        Close();
    }
    void Prepare() override {}
};

template <class TRecord> CGadget* NewPlaceList(CGameEnvironment& aEnvironment) {
    return new CPlaceListStandIn<TRecord>(&aEnvironment);
}
TEST(SelectorLists, FavouritesAndRecentDestinations) {
    {
        TSelectorUi s;
        ASSERT_TRUE(s.iUi.Started()) << s.iUi.Error();
        // In place of the real lists, contributed when the navigator started.
        AddScreenClass(KGadgetFavourites, &NewPlaceList<TParamsBrowseFavs>);
        AddScreenClass(KGadgetRecents, &NewPlaceList<TParamsBrowseRecents>);
        TLocation inside;
        ASSERT_TRUE(s.iUi.Environment().ResolveLocation(inside, TPoint(742000, 4373500), 1, 0, nullptr, 0, 0));
        s.Settings().iFavourites.Add(inside, 0);
        s.Settings().iRecentDestinations.Add(inside);
        // A favourite on the open map is the choice.
        TPlaceListChoice::iChosen = inside;
        s.Open();
        s.iUi.Key('2');
        EXPECT_EQ(TPlaceListChoice::iBrowseMode, 10);
        EXPECT_EQ(s.iUi.Current(), CTestScreen::KRoot);
        EXPECT_EQ(s.iRecord.iCancelled, 0);
        EXPECT_EQ(s.iRecord.iLocation.iPoint, inside.iPoint);
        // A favourite beyond the open map is refused and ends the selector.
        TLocation far;
        far.SetPosition(TPoint(235000, 4885000), 1, nullptr);
        far.iKind = ELocationNode;
        TPlaceListChoice::iChosen = far;
        s.iRecord.Reset();
        s.Open();
        s.iUi.Key('2');
        EXPECT_EQ(s.iUi.FlashText(), "No location found near your position");
        EXPECT_EQ(s.iUi.Current(), CTestScreen::KRoot);
        EXPECT_EQ(s.iRecord.iCancelled, 1);
        // A list left without a choice: the selector stays ...
        TPlaceListChoice::iChosen.Reset();
        s.iRecord.Reset();
        CLocationSelectorGadget* selector = s.Open();
        s.iUi.Key('4');
        EXPECT_EQ(s.iUi.Current(), KGadgetSelector);
        EXPECT_EQ(s.iRecord.iCancelled, 0);
        s.iUi.Key(27);
        // ... unless the choice was the record's replayed selection.
        s.iRecord.Reset();
        s.iRecord.iMenu.iPendingSelection = 1;  // Favourite
        selector = s.Open();
        (void)selector;
        EXPECT_EQ(s.iUi.Current(), CTestScreen::KRoot);
        EXPECT_EQ(s.iRecord.iCancelled, 1);
        // The recent destination chosen.
        TPlaceListChoice::iChosen = inside;
        s.iRecord.Reset();
        s.Open();
        s.iUi.Key('4');
        EXPECT_EQ(s.iRecord.iCancelled, 0);
        EXPECT_EQ(s.iRecord.iLocation.iPoint, inside.iPoint);
        // A place without a name is named by its coordinates.
        TLocation unnamed;
        unnamed.SetPosition(TPoint(741610, 4372950), 1, nullptr);
        unnamed.iKind = ELocationNode;
        TPlaceListChoice::iChosen = unnamed;
        s.iRecord.Reset();
        s.Open();
        s.iUi.Key('4');
        EXPECT_EQ(Utf8(s.iRecord.iLocation.iTitle), "N 43º43.770',E  7º24.966'");
    }
    AddScreenClass(KGadgetFavourites, nullptr);
    AddScreenClass(KGadgetRecents, nullptr);
}

TEST(SelectorCoordinates, KeptWithinTheMapsLimitsAndAskedAgain) {
    TSelectorUi s;
    CLocationSelectorGadget* selector = s.Open();
    ASSERT_NE(selector, nullptr) << s.iUi.Error();
    const TRect bounds = s.iUi.Environment().GetMapData()->MapBounds();
    const int32_t north = (std::max(bounds.top, bounds.bottom) + 9999) / 10000 * 10000;
    const int32_t west = std::min(bounds.left, bounds.right) / 10000 * 10000;
    auto typed = [&](const char* aText) {
        auto* input = s.iUi.Screen<CGenericInputGadget>(KGadgetInput);
        if (!input || s.iUi.Current() != KGadgetInput) return false;
        for (int32_t i = 0; i < 16; ++i) s.iUi.Key(8);
        s.iUi.Type(aText);
        s.iUi.Key(13);
        return true;
    };
    auto kept = [&](int32_t aWord) {
        Tbuf<32> text(*s.Settings().Text(aWord));
        const char* cursor = text.PtrZ();
        return ParseCoordinate(cursor);
    };
    s.iUi.Key('6');
    s.iUi.Key('3');  // Coordinates: the latitude first
    ASSERT_EQ(s.iUi.Current(), KGadgetInput);
    // North of the map: the northern limit, widened to the tenth of a
    // degree, written back, and the latitude asked again.
    ASSERT_TRUE(typed("N50"));
    EXPECT_EQ(s.iUi.FlashText(), "No location found near your position");
    EXPECT_EQ(kept(KWordLatitudeText), north);
    ASSERT_EQ(s.iUi.Current(), KGadgetInput);
    EXPECT_EQ(selector->CoordinateEntry().iMessageText, Text("StrDetailLatitude"));
    {
        // The entry shows the written-back limit.
        Tbuf<64> shown(selector->CoordinateEntry().iText);
        const char* cursor = shown.PtrZ();
        EXPECT_EQ(ParseCoordinate(cursor), north);
    }
    ASSERT_TRUE(typed("N43.7295"));
    EXPECT_EQ(selector->CoordinateEntry().iMessageText, Text("StrDetailLongitude"));
    // West of the map: the western limit, and the longitude again.
    ASSERT_TRUE(typed("W1"));
    EXPECT_EQ(kept(KWordLongitudeText), west);
    EXPECT_EQ(selector->CoordinateEntry().iMessageText, Text("StrDetailLongitude"));
    ASSERT_TRUE(typed("E7.4161"));
    // Within the map: the place on the road there.
    EXPECT_EQ(s.iUi.Current(), CTestScreen::KRoot);
    EXPECT_EQ(s.iRecord.iCancelled, 0);
    EXPECT_EQ(selector->EnteredCoordinates(), TPoint(741610, 4372950));
    EXPECT_TRUE(s.iRecord.iLocation.HasNode());
    EXPECT_LT(MetresTo(s.iRecord.iLocation.iPoint, 43.7295, 7.4161), 40.0);
    EXPECT_GT(s.iRecord.iLocation.iTitle.Length(), 0);
}

}  // namespace

}  // namespace selector_test

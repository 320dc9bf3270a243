// The map corrections task on the started navigator with the compiled
// Monaco map and its real correction store: the screens the task opens
// (selector, question, entry, map point, vehicle selector) are stood in for
// and answered as a user would; the block/unblock task is the real one.
// What reaches the store (share state, flags, the value, the name, the
// speed) is read back from the user's store and from the map itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/StreetNames.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "foundation/text/Collation.h"
#include "poi/PoiCategories.h"
#include "search/LocationLists.h"
#include "poi/corrections/MapCorrections.h"
#include "screens/mappoint/CorrectionTaskRecords.h"
#include "tasks/corrections/CorrectionRules.h"
#include "tasks/corrections/MapCorrectionsTask.h"
#include "tests/screens/mapbrowse/MapBrowseTestSupport.h"
#include "tests/support/ScreenClasses.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace map_corrections_task_test {

namespace {

constexpr int32_t KQuery = 24, KSelector = 27, KInput = 35, KShowPoint = 214, KVehicles = 271, KBrowser = 26,
                  KCategories = 31, KFixFields = 218;

struct TOpen {
    int32_t iGadget;
    void* iRecord;
};
std::vector<TOpen> gOpened;

class CAnswered : public CTitledGadget {
public:
    explicit CAnswered(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 8) {}
    // A stand-in takes whatever record its opener passes: the test reads it.
    int32_t TakesRecord(const TGadgetRecord&) const override { return 1; }
    void Start(void* aParameters) override {
        gOpened.push_back({Controller()->CurrentGadgetId(), aParameters});
    }
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
    int32_t HandleCommand(int32_t) override { return 0; }
};
CGadget* NewAnswered(CGameEnvironment& aEnvironment) { return new CAnswered(&aEnvironment); }

int32_t Id(const char* aName) { return StringNumberOfName(aName); }

// The user's answers: to each question by its message name (first or
// second button), to the vehicle selector, the entry and the map point
// screen.
struct TUser {
    std::map<std::string, int32_t> iAnswers;
    int32_t iVehicleClass = 1;
    std::string iTyped;
    int32_t iTypedNumber = -1;
    uint32_t iDirection = EShowPointClosed;
    int32_t iChange = 1;
    std::vector<std::string> iTexts;  // the entries' texts in order (else iTyped)
    int32_t iCategory = -1;           // the category list's choice
    int32_t iFields = 0;              // the wrong fields of a point of interest
    TLocation iSelected;              // the selector's choice (empty: the place given)
    int32_t iMarkedChoice = -1;       // the marked location chosen in the review (-1 Back)
    int32_t iReviewBack = 0;          // the street's first review left with Back
    int32_t iKeepSegments = -1;       // the segments kept on the map (-1 all that are offered)
};

class TCorrectionWorld {
public:
    TCorrectionWorld() {
        uitest::gExtraScreens = [](CGadgetController& aController) {
            for (int32_t number : {KQuery, KSelector, KInput, KShowPoint, KVehicles, KBrowser, KCategories, KFixFields}) {
                const TGadgetRow* row = FindGadgetRow(number);
                aController.RegisterGadgetClass(number, &NewAnswered, row ? row->iName : "CAnswered");
            }
        };
        AddMapCorrectionTaskClasses();
        iBrowser = std::make_unique<browsetest::TMapBrowser>();
    }
    // What the world adds goes again with it.
    test::TScopedScreenClasses iClasses;
    bool Started() const { return iBrowser->Started(); }
    CGameEnvironment& Environment() { return iBrowser->Environment(); }
    CData& Map() { return *Environment().GetMapData(); }
    CMapCorrections& Store() { return *Environment().MapCorrections(); }
    int32_t& Word(int32_t aWord) { return (*Environment().GetSettings())[aWord]; }
    CGadgetController& Controller() { return iBrowser->Ui().Controller(); }

    // A street of the map near the point.
    TLocation Street(const TPoint& aNear) {
        TLocation place;
        Map().SnapLocationToRoad(place, aNear, 1, nullptr, 300, 0);
        return place;
    }

    // Runs the task in aMode on aPlace (given by the opener) and answers
    // every screen it opens; the questions asked, by message name.
    std::vector<std::string> Run(int32_t aMode, const TLocation& aPlace, const TUser& aUser) {
        gOpened.clear();
        iRecord.iMode = aMode;
        iRecord.iLocation.Reset();
        iRecord.iLocation.iLocation = aPlace;
        iRecord.iCorrectionIndex = -1;
        iRecord.iMapBrowseReturn = aPlace.iKind != ELocationEmpty ? 1 : 0;
        iRecord.iNextPage = -1;
        Controller().PushGadget(CTask_MapCorrections::KGadgetNumber, &iRecord, 26025, 0);
        std::vector<std::string> asked;
        size_t entries = 0;
        bool reviewedOnce = false;
        iReviewed.clear();
        iOfferedSegments = -1;
        for (int32_t guard = 0; guard < 40; ++guard) {
            const int32_t current = Controller().CurrentGadgetId();
            if (gOpened.empty() || current != gOpened.back().iGadget) break;
            const TOpen open = gOpened.back();
            int32_t result = 0;
            if (open.iGadget == KQuery) {
                auto& query = *static_cast<TParamsQueryGadget*>(open.iRecord);
                std::string name = query.iMessageText >= 0 ? StringName(query.iMessageText) : "(text)";
                asked.push_back(name);
                const auto answer = aUser.iAnswers.find(name);
                query.iAnswerIndex = answer == aUser.iAnswers.end() ? 0 : answer->second;
            } else if (open.iGadget == KVehicles) {
                asked.push_back("vehicle");
                static_cast<int32_t*>(open.iRecord)[0] = aUser.iVehicleClass;
                static_cast<int32_t*>(open.iRecord)[1] = 1;
            } else if (open.iGadget == KShowPoint) {
                auto& point = *static_cast<TParamsMapShowPoint*>(open.iRecord);
                asked.push_back("point " + std::to_string(point.iMode));
                if (point.iMode == EShowPointConfirmStreet) {
                    iReviewed.push_back(point.iRoads ? point.iRoads->Count() : -1);
                    if (aUser.iReviewBack && !reviewedOnce) point.iCancelled = 1;
                    reviewedOnce = true;
                }
                point.iChanged = aUser.iChange;
                point.iResult = aUser.iDirection;
                if (point.iMode == EShowPointMarked) {
                    point.iCancelled = aUser.iMarkedChoice < 0 ? 1 : 0;
                    point.iMarkedIndex = aUser.iMarkedChoice;
                }
                iTurnsShown = point.iTurns.Count();
                // Mode 4: the first turn's button tapped.
                if (point.iMode == EShowPointTurns && point.iTurns.Count() > 0)
                    point.iTurns[0].iFlags ^= TShowPointTurn::KRestricted;
            } else if (open.iGadget == KInput) {
                auto& input = *static_cast<TParamsGenericInputGadget*>(open.iRecord);
                iOffered = input.iText.PtrZ();
                iMetricAtEntry = Word(812);
                asked.push_back("entry");
                if (aUser.iTypedNumber >= 0) input.iText.Num(aUser.iTypedNumber);
                else if (entries < aUser.iTexts.size()) input.iText.Copy(Tbuf<256>(aUser.iTexts[entries].c_str()));
                else input.iText.Copy(Tbuf<256>(aUser.iTyped.c_str()));
                ++entries;
                input.iCancelled = 0;
            } else if (open.iGadget == KCategories) {
                asked.push_back("categories");
                static_cast<destpoi::TParamsBrowsePoi*>(open.iRecord)->iChosenCategory = aUser.iCategory;
            } else if (open.iGadget == KFixFields) {
                asked.push_back("fields");
                static_cast<TParamsFixPoiFields*>(open.iRecord)->iFields = aUser.iFields;
            } else if (open.iGadget == KSelector) {
                asked.push_back("selector");
                auto& selector = *static_cast<TParamsLocationSelector*>(open.iRecord);
                selector.iLocation = aUser.iSelected;
                selector.iCancelled = aUser.iSelected.iKind == ELocationEmpty ? 1 : 0;
            } else if (open.iGadget == KBrowser) {
                // The road towards the crossing: the street chosen.
                auto& browse = *static_cast<TParamsMapBrowseGadget*>(open.iRecord);
                asked.push_back("browser");
                iBrowseCentre = browse.iCentre;
                iBrowseScale = browse.iScale;
                browse.iResult = browse.iLocation;
                // Segments picked: the first ones of the street offered kept.
                if (browse.iChosenRoads) {
                    iOfferedSegments = browse.iChosenRoads->Count();
                    if (aUser.iKeepSegments >= 0) {
                        CRoadNodes kept;
                        for (int32_t i = 0; i < browse.iChosenRoads->Count() && kept.Count() < aUser.iKeepSegments; ++i)
                            kept.Append((*browse.iChosenRoads)[i]);
                        browse.iChosenRoads->Assign(kept);
                    }
                }
            } else {
                asked.push_back("gadget " + std::to_string(open.iGadget));
            }
            Controller().CurrentGadget()->CloseWithResult(result);
        }
        EXPECT_NE(Controller().CurrentGadgetId(), CTask_MapCorrections::KGadgetNumber) << "the task is still open";
        return asked;
    }
    // The street near KStreetPoint with the share and vehicle words set and
    // the user subscribed (no offer after saving).
    TLocation Prepare(int32_t aShare, int32_t aVehicle) {
        Word(38935) = aShare;
        Word(38956) = aVehicle;
        Word(38939) = 0x02;
        const TLocation street = Street(TPoint(741650, 4373250));
        EXPECT_TRUE(street.IsOnLine());
        return street;
    }
    const TPatchRecord* LastRecord() {
        auto& records = Store().UserStore().Records();
        return records.empty() ? nullptr : &records.back();
    }

    std::unique_ptr<browsetest::TMapBrowser> iBrowser;
    TParamsMapCorrectionTask iRecord{nullptr};
    std::string iOffered;  // the entry's initial text
    int32_t iMetricAtEntry = -1;   // the units word while the entry was open
    std::vector<int32_t> iReviewed;  // the roads each street review showed
    int32_t iOfferedSegments = -1;   // the roads the map browser started with
    int32_t iTurnsShown = 0;
    TPoint iBrowseCentre;         // where the map browser was asked to open
    int32_t iBrowseScale = -2;    // and at which scale (-1: none given)
};

const TPoint KStreetPoint(741650, 4373250);

std::string Join(const std::vector<std::string>& aList) {
    std::string text;
    for (const std::string& item : aList) text += (text.empty() ? "" : ", ") + item;
    return text;
}

TEST(MapCorrectionsTask, SharingAndVehicleMatrixReachesTheStore) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Street(KStreetPoint);
    ASSERT_TRUE(street.IsOnLine());
    struct TCase {
        int32_t iShareWord, iVehicleWord, iMode;  // mode 4 block, 6 name
        std::map<std::string, int32_t> iAnswers;
        int32_t iChosenClass;
        int32_t iShare, iFlags;
        std::string iAsked;
    };
    const std::vector<TCase> cases = {
        // Always share: a name goes without any question.
        {2, 0, 6, {}, 1, 2, 1, "point 5, entry, StrInformCorrectionShared"},
        // Always share, a truck: flags 2, no permanent or temporary question.
        {2, 3, 4, {}, 1, 2, 2, "point 1, StrInformCorrectionShared"},
        // Always share, a car: the type of change asked; temporary.
        {2, 1, 4, {{"StrTypeOfChangeQuestion", 1}}, 1, 2, 0x1001,
         "point 1, StrTypeOfChangeQuestion, StrInformCorrectionShared"},
        // Always share, no class yet: the vehicle asked first, a van.
        {2, 0, 4, {{"StrTypeOfChangeQuestion", 0}}, 2, 2, 1,
         "point 1, vehicle, StrTypeOfChangeQuestion, StrInformCorrectionShared"},
        // Never share: no share question, a known car goes straight on.
        {1, 1, 4, {}, 1, 0, 1, "point 1"},
        // Never share, a truck.
        {1, 3, 4, {}, 1, 0, 2, "point 1"},
        // Never share, no class: the vehicle asked; a truck, stays unshared.
        {1, 0, 4, {}, 3, 0, 2, "point 1, vehicle"},
        // Ask: declined, a car: no type-of-change question.
        {0, 1, 4, {{"StrShareChanges2", 1}}, 1, 0, 1, "point 1, StrShareChanges2"},
        // Ask: shared, a car, permanent.
        {0, 2, 4, {{"StrShareChanges2", 0}, {"StrTypeOfChangeQuestion", 0}}, 1, 2, 1,
         "point 1, StrShareChanges2, StrTypeOfChangeQuestion, StrInformCorrectionShared"},
        // Ask: a name shared needs neither vehicle nor type of change.
        {0, 0, 6, {{"StrShareChanges2", 0}}, 1, 2, 1, "point 5, entry, StrShareChanges2, StrInformCorrectionShared"},
    };
    int32_t n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n++));
        world.Word(38935) = c.iShareWord;
        world.Word(38956) = c.iVehicleWord;
        world.Word(38939) = 0x02;  // subscribed: no offer after saving
        TUser user;
        user.iAnswers = c.iAnswers;
        user.iVehicleClass = c.iChosenClass;
        user.iTyped = "Rue du Test " + std::to_string(n);
        const size_t before = world.Store().UserStore().Records().size();
        const auto asked = world.Run(c.iMode, street, user);
        EXPECT_EQ(Join(asked), c.iAsked);
        ASSERT_EQ(world.Store().UserStore().Records().size(), before + 1);
        const TPatchRecord* r = world.LastRecord();
        EXPECT_EQ(r->iType, c.iMode == 6 ? EPatchStreetName : EPatchLine);
        EXPECT_EQ(int32_t(r->iShare), c.iShare);
        EXPECT_EQ(int32_t(r->iFlags), c.iFlags);
        if (c.iChosenClass && c.iVehicleWord == 0 && c.iMode == 4) EXPECT_EQ(world.Word(38956), c.iChosenClass);
    }
}

TEST(MapCorrectionsTask, ABlockedStreetIsClosedForTheMapAndTheOldestGoesAtTheLimit) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Prepare(1, 1);
    TUser user;
    user.iDirection = EShowPointClosed;
    world.Run(4, street, user);
    TLineRec line = street.iLine;
    EXPECT_EQ(world.Map().GetLineFlags(line) & 0x18, 0x18u) << "the map reads the street closed";
    const TPatchRecord* r = world.LastRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iValue, 0x18);

    // 750 corrections stored: the next one first deletes the oldest.
    auto& records = world.Store().UserStore().Records();
    TPatchRecord filler = records.back();
    while (world.Store().CorrectionCount() < 750) {
        filler.iTime = 1000 + uint32_t(records.size());
        records.insert(records.begin(), filler);
    }
    records.front().iTime = 5;  // the oldest
    records.front().iValue = 0x08;
    EXPECT_EQ(world.Store().CorrectionCount(), 750);
    user.iDirection = EShowPointBothWays;
    const auto asked = world.Run(4, street, user);
    // The note about the limit comes before the street is chosen.
    EXPECT_EQ(Join(asked), "StrMaxNewReplacesOldest, point 1");
    EXPECT_EQ(world.Store().CorrectionCount(), 750);
    for (const TPatchRecord& k : records) EXPECT_NE(k.iTime, 5u) << "the oldest went";
    EXPECT_EQ(records.back().iValue, 0);
    line = street.iLine;
    EXPECT_EQ(world.Map().GetLineFlags(line) & 0x18, 0u) << "opened again";
}

TEST(MapCorrectionsTask, StreetNameIsTidiedAndShownByTheMap) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Prepare(1, 0);
    TUser user;
    user.iTyped = "A - B (x), C";
    EXPECT_EQ(Join(world.Run(6, street, user)), "point 5, entry");
    const TPatchRecord* r = world.LastRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iType, EPatchStreetName);
    EXPECT_EQ(r->Text(EFieldName), "A-B x C");
    TLineRec line = street.iLine;
    Tbuf<256> name;
    int32_t language = 0;
    EXPECT_EQ(world.Map().ReadNameText(world.Map().GetLineNameId(line), name, &language), 0);
    EXPECT_EQ(std::string(name.PtrZ()), "A-B x C");
    std::string shown;
    world.Map().LineName(line, shown);
    std::cout << "the renamed street reads \"" << shown << "\"\n";

    // The same name typed again: nothing changes.
    const size_t count = world.Store().UserStore().Records().size();
    user.iTyped = "A-B x C";
    world.Run(6, street, user);
    EXPECT_EQ(world.Store().UserStore().Records().size(), count);
}

TEST(MapCorrectionsTask, SpeedOfferedOnAMultipleOfFiveAndAMissingSpeedAlwaysSaves) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Prepare(1, 1);
    world.Word(812) = 1;  // metric
    TUser user;
    // A speed of 47 km/h stored: the entry offers 45.
    user.iTypedNumber = 47;
    world.Run(8, street, user);
    ASSERT_NE(world.LastRecord(), nullptr);
    EXPECT_EQ(world.LastRecord()->iValue, 45) << "a typed 47 is stored as 45";
    world.Store().UserStore().Records().back().iValue = 47;
    world.Store().ApplyTrustMask(0);
    world.Store().ApplyTrustMask(0xFF);
    TLineRec line = street.iLine;
    ASSERT_EQ(world.Map().GetLineProfileSpeed(line), 47);
    user.iTypedNumber = 45;
    const size_t count = world.Store().UserStore().Records().size();
    world.Run(8, street, user);
    EXPECT_EQ(world.iOffered, "45");
    EXPECT_EQ(world.Store().UserStore().Records().size(), count) << "the offered value kept: no change";

    // Roads of differing speeds: missing, the entry starts empty and the
    // value the user confirms is saved all the same.
    auto& records = world.Store().UserStore().Records();
    records.back().iValue = 30;
    auto lines = records.back().Lines();
    if (lines.size() >= 2) {
        TPatchRecord other = records.back();
        other.iFields.clear();
        other.AddLines({lines.front()});
        other.iValue = 50;
        records.push_back(other);
        world.Store().ApplyTrustMask(0);
        world.Store().ApplyTrustMask(0xFF);
        user.iTypedNumber = 50;
        const size_t before = records.size();
        world.Run(8, street, user);
        EXPECT_EQ(world.iOffered, "");
        EXPECT_EQ(records.size(), before + 1) << "a missing speed always saves";
    }
}

// Back on the street's review picks the segments on the map: the note, the
// map browser starting with the whole street, the review of the segments
// kept; only those are renamed or given the speed.
TEST(MapCorrectionsTask, SegmentsPickedOnTheMapAreTheOnesCorrected) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Prepare(1, 1);
    world.Word(812) = 1;
    TUser user;
    user.iReviewBack = 1;
    user.iKeepSegments = 1;
    user.iTyped = "Rue des Segments";
    EXPECT_EQ(Join(world.Run(6, street, user)), "point 5, StrStreetSegmentsInfo, browser, point 5, entry");
    ASSERT_EQ(world.iReviewed.size(), 2u);
    EXPECT_GT(world.iOfferedSegments, 1) << "the map browser starts with the whole street";
    EXPECT_EQ(world.iReviewed[0], world.iOfferedSegments);
    EXPECT_EQ(world.iReviewed[1], 1) << "the second review shows the segment kept";
    const TPatchRecord* r = world.LastRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iType, EPatchStreetName);
    EXPECT_EQ(r->Text(EFieldName), "Rue des Segments");
    EXPECT_EQ(r->Lines().size(), 1u) << "only the segment kept is renamed";

    user.iTyped.clear();
    user.iTypedNumber = 20;
    EXPECT_EQ(Join(world.Run(8, street, user)), "point 5, StrRoadSpeedSegmentsInfo, browser, point 5, entry");
    r = world.LastRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iType, EPatchSpeed);
    EXPECT_EQ(r->iValue, 20);
    EXPECT_EQ(r->Lines().size(), 1u) << "only the segment kept gets the speed";

    // Nothing kept on the map: the correction ends without a store.
    const size_t count = world.Store().UserStore().Records().size();
    user.iKeepSegments = 0;
    EXPECT_EQ(Join(world.Run(8, street, user)), "point 5, StrRoadSpeedSegmentsInfo, browser");
    EXPECT_EQ(world.Store().UserStore().Records().size(), count);
}

// A street with no speed of its own offers its road kind's default speed,
// which counts as missing (saved even when confirmed); with the units of
// the map's country the entry is in km/h on Monaco for a user of miles,
// the units word is put back after it and the typed value converted.
TEST(MapCorrectionsTask, DefaultSpeedsByRoadKindAndTheUnitsOfTheMapsCountry) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    world.Prepare(1, 1);
    world.Word(812) = 1;
    CData& map = world.Map();
    // A street without a speed: looked for around the town.
    TLocation bare;
    for (int32_t dx = -1500; dx <= 1500 && bare.iKind == ELocationEmpty; dx += 100) {
        for (int32_t dy = -1500; dy <= 1500; dy += 100) {
            TLocation place = world.Street(TPoint(KStreetPoint.x + dx, KStreetPoint.y + dy));
            if (!place.IsOnLine()) continue;
            TLineRec line = place.iLine;
            CRoadNodes roads;
            if (map.GetLineProfileSpeed(line) != 0 || (map.GetLineFlags(line) & 0x18) == 0x18) continue;
            if (map.CollectStreet(line, place.iName.Length() ? &place.iName : nullptr, &roads, nullptr, 0) < 0) continue;
            bool none = true;
            for (int32_t i = 0; i < roads.Count() && none; ++i) {
                TLineRec road;
                if ((roads[i] >> 28) == 15 || map.ReadLineByRef(&roads[i], &road, ELineReadPlain) < 0) continue;
                none = map.GetLineProfileSpeed(road) == 0;
            }
            if (!none) continue;
            bare = place;
            break;
        }
    }
    if (bare.iKind != ELocationEmpty) {
        TLineRec line = bare.iLine;
        const int32_t kind = map.LineSpeedSettings().ClassSpeed(line.iClass, 0);
        ASSERT_GT(kind, 0);
        TUser user;
        user.iTypedNumber = corrections::OfferedSpeed(kind);
        const size_t count = world.Store().UserStore().Records().size();
        world.Run(8, bare, user);
        EXPECT_EQ(world.iOffered, std::to_string(corrections::OfferedSpeed(kind)))
            << "the road kind's default speed offered";
        EXPECT_EQ(world.Store().UserStore().Records().size(), count + 1) << "a default speed confirmed still saves";
    } else {
        std::cout << "every street of the demo map has a speed: the default is not offered here\n";
    }

    // The units of the map's country: Monaco's km/h for a user of miles.
    const TLocation street = world.Street(KStreetPoint);
    world.Environment().Features().SetFeature(261, 1);
    world.Word(812) = 0;
    TUser user;
    user.iTypedNumber = 60;
    EXPECT_EQ(Join(world.Run(8, street, user)), "entry") << "no street review with the country's units";
    EXPECT_EQ(world.iMetricAtEntry, 1) << "the entry in km/h";
    EXPECT_EQ(world.Word(812), 0) << "the user's units put back";
    const TPatchRecord* r = world.LastRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->iType, EPatchSpeed);
    EXPECT_EQ(r->iValue, 60) << "60 km/h typed, 60 km/h stored";
    world.Environment().Features().SetFeature(261, 0);
    world.Word(812) = 1;
}

// With 750 corrections stored, a street's name, direction or speed first
// deletes the oldest one; a turn restriction and a new point of interest do
// not. Word 38935 = 2 shares a point of interest without any question.
TEST(MapCorrectionsTask, TheLimitDeletesTheOldestForStreetsOnly) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Prepare(1, 1);
    world.Word(812) = 1;
    auto& records = world.Store().UserStore().Records();
    TUser first;
    first.iTyped = "Rue du Plein";
    world.Run(6, street, first);
    ASSERT_FALSE(records.empty());
    const TPatchRecord filler = records.back();
    CPoiCategories& categories = *world.Environment().GetPoiCategories();
    ASSERT_GT(categories.Count(), 0);
    struct TCase {
        int32_t iMode;
        TUser iUser;
        bool iDeletes;
        uint8_t iType;
    };
    TUser name, speed, turn, poi;
    name.iTyped = "Rue du Trop Plein";
    speed.iTypedNumber = 20;
    poi.iCategory = categories.Entry(0).iId;
    poi.iSelected = world.Street(KStreetPoint);
    poi.iTexts = {"Chez Plein", "+377 93 00 00 01"};
    const std::vector<TCase> cases = {{6, name, true, EPatchStreetName},
                                      {8, speed, true, EPatchSpeed},
                                      {7, turn, false, EPatchTurnRestriction},
                                      {0, poi, false, EPatchPoi}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.iMode));
        world.Word(38935) = c.iMode == 0 ? 2 : 1;
        TPatchRecord oldest = filler;
        while (world.Store().CorrectionCount() < 750) {
            oldest.iTime = 1000 + uint32_t(records.size());
            records.insert(records.begin(), oldest);
        }
        while (world.Store().CorrectionCount() > 750) records.erase(records.begin() + 1);
        records.front().iTime = 5;  // the oldest
        const auto asked = world.Run(c.iMode, c.iMode == 0 ? TLocation() : street, c.iUser);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().iType, c.iType) << Join(asked);
        const bool oldestKept = std::any_of(records.begin(), records.end(), [](const TPatchRecord& r) { return r.iTime == 5; });
        EXPECT_EQ(oldestKept, !c.iDeletes);
        EXPECT_EQ(world.Store().CorrectionCount(), c.iDeletes ? 750 : 751);
        if (c.iMode == 0) {
            EXPECT_EQ(asked.end(), std::find(asked.begin(), asked.end(), "StrShareChanges2")) << Join(asked);
            EXPECT_EQ(int32_t(records.back().iShare), 2);
            EXPECT_EQ(int32_t(records.back().iFlags), 1);
        }
    }
}

TEST(MapCorrectionsTask, ATurnForbiddenAtACrossingIsStored) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Prepare(1, 1);
    const size_t before = world.Store().UserStore().Records().size();
    TUser user;
    EXPECT_EQ(Join(world.Run(7, street, user)), "browser, point 4");
    // The browser opens on the crossing, not at the vehicle: it keeps to the
    // vehicle when it is given a centre without a scale.
    EXPECT_EQ(world.iBrowseCentre, street.iPoint);
    EXPECT_NE(world.iBrowseScale, -1);
    ASSERT_GT(world.iTurnsShown, 0) << "the crossing's turns listed for the screen";
    auto& records = world.Store().UserStore().Records();
    ASSERT_GT(records.size(), before);
    EXPECT_EQ(records.back().iType, EPatchTurnRestriction);
    EXPECT_EQ(int32_t(records.back().iShare), 0);
    EXPECT_EQ(int32_t(records.back().iFlags), 1);
}

TEST(MapCorrectionsTask, PointsOfInterestAddedFixedAndDeleted) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    CPoiCategories& categories = *world.Environment().GetPoiCategories();
    ASSERT_GT(categories.Count(), 0);
    const int32_t id = categories.Entry(0).iId;
    categories.SetEnabled(0, 0);
    world.Word(667) = 0;
    world.Word(38935) = 0;
    world.Word(38939) = 0x02;
    auto& records = world.Store().UserStore().Records();

    // Added: a category, a place, a name and a phone; shared without the
    // vehicle or type-of-change questions.
    TUser user;
    user.iCategory = id;
    user.iSelected = world.Street(KStreetPoint);
    user.iTexts = {"Chez Test", "+377 93 00 00 00"};
    EXPECT_EQ(Join(world.Run(0, TLocation(), user)),
              "categories, selector, entry, entry, StrShareChanges2, StrInformCorrectionShared");
    ASSERT_FALSE(records.empty());
    const TPatchRecord& added = records.back();
    EXPECT_EQ(added.iType, EPatchPoi);
    EXPECT_EQ(added.iOperation, 1);
    EXPECT_EQ(int32_t(added.iShare), 2);
    EXPECT_EQ(added.Text(EFieldPoiName), "Chez Test");
    EXPECT_EQ(added.Text(EFieldPhone), "+377 93 00 00 00");
    EXPECT_EQ(categories.IsEnabled(0), 1) << "the new point stays shown";
    EXPECT_EQ(world.Word(667), 1);

    // The category list left: nothing is stored, the display as it was.
    categories.SetEnabled(0, 0);
    world.Word(667) = 0;
    const size_t count = records.size();
    user.iCategory = -1;
    world.Run(0, TLocation(), user);
    EXPECT_EQ(records.size(), count);
    // A place left without one: the category shown for it is switched off again.
    user.iCategory = id;
    user.iSelected = TLocation();
    world.Run(0, TLocation(), user);
    EXPECT_EQ(records.size(), count);
    EXPECT_EQ(categories.IsEnabled(0), 0);
    EXPECT_EQ(world.Word(667), 0);

    // Fixed: renamed, the phone unchanged.
    TLocation poi = world.Street(KStreetPoint);
    poi.iOrigin = 6;
    poi.iPacked = id;
    poi.SetTitle(Tbuf<32>("Chez Test"));
    world.Word(38935) = 1;
    TUser fix;
    fix.iSelected = poi;
    fix.iFields = TParamsFixPoiFields::KRename | TParamsFixPoiFields::KPhone;
    fix.iTexts = {"Chez Neuf", ""};
    EXPECT_EQ(Join(world.Run(1, TLocation(), fix)), "selector, fields, entry, entry");
    ASSERT_GT(records.size(), count);
    const TPatchRecord& fixed = records.back();
    EXPECT_EQ(fixed.iType, EPatchPoi);
    EXPECT_EQ(fixed.iOperation, 3);
    int32_t changed = 0;
    ASSERT_TRUE(fixed.Word(EFieldChanged, changed));
    EXPECT_EQ(changed, 0x10) << "only the name changed";

    // Deleted after the question; it leaves the recent destinations.
    CRecentDestinations& recent = world.Environment().GetSettings()->iRecentDestinations;
    recent.Add(poi);
    const int32_t listed = recent.Count();
    ASSERT_GT(listed, 0);
    fix.iFields = TParamsFixPoiFields::KDelete;
    EXPECT_EQ(Join(world.Run(1, TLocation(), fix)), "selector, fields, (text)");
    EXPECT_EQ(records.back().iOperation, 2);
    EXPECT_EQ(recent.Count(), listed - 1);
    for (int32_t i = 0; i < recent.Count(); ++i) {
        const TLocation* kept = recent.Get(i);
        ASSERT_NE(kept, nullptr);
        EXPECT_FALSE(kept->iPoint == poi.iPoint && CompareCodePoints(kept->iTitle, poi.iTitle) == 0);
    }
    // Not a point of interest: nothing to correct.
    TLocation street = world.Street(KStreetPoint);
    world.Run(1, street, fix);
    EXPECT_EQ(world.iRecord.iPointCorrection, 1);
}

TEST(MapCorrectionsTask, TheMarkedLocationsReview) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    CMapCorrections& store = world.Store();
    while (store.MarkedLocationCount() > 0) store.RemoveMarkedLocation(0);
    TUser user;
    // None marked: the corrections page at once.
    EXPECT_EQ(Join(world.Run(2, TLocation(), user)), "");
    EXPECT_EQ(world.iRecord.iNextPage, 41);
    EXPECT_EQ(world.iRecord.iCorrectionIndex, -1);
    // Two marked: asked, reviewed, the second chosen: the correct-the-map page with its index.
    const TLocation street = world.Street(KStreetPoint);
    store.AddMarkedLocation(street);
    store.AddMarkedLocation(street);
    user.iMarkedChoice = 1;
    EXPECT_EQ(Join(world.Run(2, TLocation(), user)), "(text), point 3");
    EXPECT_EQ(world.iRecord.iNextPage, 45);
    EXPECT_EQ(world.iRecord.iCorrectionIndex, 1);
    // Back from the review: the corrections page.
    user.iMarkedChoice = -1;
    EXPECT_EQ(Join(world.Run(2, TLocation(), user)), "(text), point 3");
    EXPECT_EQ(world.iRecord.iNextPage, 41);
    EXPECT_EQ(world.iRecord.iCorrectionIndex, -1);
    // Declined: the corrections page.
    user.iAnswers = {{"(text)", 1}};
    EXPECT_EQ(Join(world.Run(2, TLocation(), user)), "(text)");
    EXPECT_EQ(world.iRecord.iNextPage, 41);
}

TEST(MapCorrectionsTask, SubscribingAndUnsubscribing) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    CGameSettings& settings = *world.Environment().GetSettings();
    settings.SetMapCorrectionMask(0x80);
    world.Word(38939) = 0x07 << 16;  // reported by many and trusted kept from before
    TUser user;
    // With unverified sources trusted again, the user is warned.
    EXPECT_EQ(Join(world.Run(10, TLocation(), user)),
              "StrInformAboutCorrections, StrGetCorrectionsCongrats2, StrWarnAboutNonVerifiedCorrections");
    EXPECT_EQ(world.Word(38939) & 0x02, 0x02);
    EXPECT_EQ(settings.GetMapCorrectionMask(), 0x87) << "the kept trust comes back";
    EXPECT_EQ(world.Store().TrustMask(), 0x87);
    // Subscribed: unsubscribing keeps the trust for next time.
    user.iAnswers = {{"StrGetCorrectionsCongrats2", 1}, {"StrConfirmUnsubscribe", 0}};
    EXPECT_EQ(Join(world.Run(10, TLocation(), user)), "StrGetCorrectionsCongrats2, StrConfirmUnsubscribe");
    EXPECT_EQ(world.Word(38939) & 0x02, 0);
    EXPECT_EQ((world.Word(38939) >> 16) & 0x5F, 0x07);
    EXPECT_EQ(settings.GetMapCorrectionMask(), 0x80);
    EXPECT_EQ(world.Store().TrustMask(), 0x80);
}

TEST(MapCorrectionsTask, ACrossingMadeARoundaboutAndAStreetThatIsNone) {
    TCorrectionWorld world;
    if (!world.Started()) GTEST_SKIP() << "no demo data";
    const TLocation street = world.Prepare(1, 1);
    auto& records = world.Store().UserStore().Records();
    const size_t before = records.size();
    TUser user;
    EXPECT_EQ(Join(world.Run(11, street, user)), "point 6");
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().iType, EPatchRoundabout);
    EXPECT_EQ(records.back().iValue, 1);
    EXPECT_FALSE(records.back().Lines().empty());
    // The crossing is now a roundabout made by a correction: asked again, the
    // user is told so and nothing more is stored.
    TLocation again = world.Street(KStreetPoint);
    EXPECT_EQ(Join(world.Run(11, again, user)), "StrRbInfoRoundabout");
    EXPECT_EQ(records.size(), before + 1);
    // A plain street is no roundabout to turn back into a crossing.
    const TLocation plain = world.Street(TPoint(741560, 4372960));
    ASSERT_TRUE(plain.IsOnLine());
    EXPECT_EQ(Join(world.Run(12, plain, user)), "");
    EXPECT_EQ(records.size(), before + 1);
}

TEST(MapCorrectionRules, NamesSpeedsAndFlags) {
    struct TName {
        const char* iTyped;
        const char* iStored;
    };
    for (const TName& c : {TName{"A - B (x), C", "A-B x C"}, TName{"Rue A-B", "Rue A-B"},
                           TName{"X - - Y", "X-- Y"}, TName{"(a),(b)", "ab"}, TName{" - ", "-"}}) {
        Tbuf<64> out;
        corrections::CleanStreetName(Tbuf<64>(c.iTyped), out);
        EXPECT_EQ(std::string(out.PtrZ()), c.iStored) << c.iTyped;
    }
    struct TSpeed {
        int32_t iKmh, iImperial, iOffered;
    };
    // By hand: 47 -> 45, 48 -> 50, 50 km/h = 31.07 mph rounded up 32 -> 30.
    for (const TSpeed& c : {TSpeed{47, 0, 45}, TSpeed{48, 0, 50}, TSpeed{0, 0, 0}, TSpeed{50, 1, 30},
                            TSpeed{130, 1, 80}}) {
        EXPECT_EQ(corrections::OfferedSpeed(corrections::KilometresToUserUnits(c.iKmh, c.iImperial)), c.iOffered)
            << c.iKmh;
    }
    EXPECT_EQ(corrections::StoredSpeed(30, 1), 50);  // 48.27 km/h
    EXPECT_EQ(corrections::StoredSpeed(47, 0), 45);
    EXPECT_EQ(corrections::StoreFlags(1, corrections::KVehicleCar), 0x1001);
    EXPECT_EQ(corrections::StoreFlags(0, corrections::KVehicleTruck), 2);
    EXPECT_EQ(corrections::StoreFlags(0, corrections::KVehicleNone), 0);
}

}  // namespace

}  // namespace map_corrections_task_test

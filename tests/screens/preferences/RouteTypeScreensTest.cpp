// The route type screens: the options and icon pages, the words each
// choice writes, the shortest-route warning and its counter, the truck's
// speed in either unit (the number entry answered by the test), and the
// historical-speed switch of the planning preference.
#include <gtest/gtest.h>

#include "device/language/StringNames.h"
#include "screens/preferences/RouteTypeScreens.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace route_type_screens_test {

using namespace tasktest;

namespace {

constexpr int32_t KQuery = 24;
constexpr int32_t KInput = 35;
constexpr int32_t KChoice = 225;

// There is no SetUp: each test calls Make first, because the model is chosen there, and iHarness
// is empty until then.
class RouteTypeScreensTest : public testing::Test {
protected:
    // Starts a fresh navigator and then clears what would change the flows: the warning counter
    // 38576, the historical speeds in 39880 and the green route feature 234. With the counter at 0
    // the three warnings can be counted exactly.
    void Make(int32_t aModel = 29) {
        THarnessOptions options;
        options.iModel = aModel;
        options.iStandIns = {KQuery, KInput, KChoice};
        iHarness.reset();  // one navigator at a time
        iHarness = std::make_unique<THarness>(options);
        ASSERT_TRUE(iHarness->Started());
        iHarness->Word(38576) = 0;
        iHarness->Word(39880) = 0;
        iHarness->Feature(234, 0);
    }
    // Reads the rows as the screen holds them now, so the screen must have been opened under the
    // features being tested.
    std::vector<int32_t> OptionTexts(int32_t aGadget) {
        auto& screen = iHarness->Screen<COptionScreen>(aGadget);
        std::vector<int32_t> texts;
        for (int32_t i = 0; i < screen.RowCount(); ++i) texts.push_back(screen.OptionText(i));
        return texts;
    }
    // Keeps the order of the names, so comparing with OptionTexts checks order and number of rows
    // as well as the texts.
    static std::vector<int32_t> Ids(std::vector<const char*> aNames) {
        std::vector<int32_t> ids;
        for (const char* name : aNames) ids.push_back(StringNumberOfName(name));
        return ids;
    }
    // Answers the truck-speed entry with a number.
    void EnterSpeed(const char* aText, int32_t aCancel = 0) {
        // The record arrives untyped and is cast to the number entry's type, so this may be called
        // only while KInput is the screen waiting for an answer. The text is filled in even for a
        // cancelled entry, which lets a test show that it is ignored.
        iHarness->Answer([&](void* aRecord) {
            auto* entry = static_cast<TParamsGenericInputGadget*>(aRecord);
            entry->iText.CopyZ(aText);
            entry->iCancelled = aCancel;
        });
    }
    std::unique_ptr<THarness> iHarness;
};

TEST_F(RouteTypeScreensTest, TheOptionListsByTheGreenRouteFeature) {
    Make();
    THarness& h = *iHarness;
    // Both settings run on one navigator, so the second round also shows that the lists are built
    // again at each opening.
    for (int32_t green : {0, 1}) {
        SCOPED_TRACE(green);
        h.Feature(234, green);
        h.Open(CClassicSetCurrentPlanning::KGadgetNumber, nullptr, 1);
        std::vector<const char*> options = {"StrBestRoute", "StrQuickestRoute", "StrSkarrowRoute", "StrWalkingRoute",
                                            "StrBicycleRoute", "StrTruckRoute"};
        // Green goes in as row 1 and moves the later rows down by one, so digit keys mean
        // different routes with and without it. The preference list has the asking row in front,
        // which is why green is inserted at 2 there.
        if (green) options.insert(options.begin() + 1, "StrGreenRoute");
        EXPECT_EQ(OptionTexts(71), Ids(options));
        h.Key(KKeyBack);
        // Starts at 9 so that the 0 expected below can only have been written by opening the
        // screen; it is checked before Back.
        int32_t out = 9;
        h.Open(CSetPlanningPreference::KGadgetNumber, &out, 1);
        EXPECT_EQ(out, 0);
        std::vector<const char*> preferences = {"StrAskRouteType",       "StrAlwaysBestRoute",
                                                "StrAlwaysQuickestRoute", "StrAlwaysSkarrowRoute",
                                                "StrAlwaysWalkingRoute", "StrAlwaysBicycleRoute",
                                                "StrAlwaysTruckRoute"};
        if (green) preferences.insert(preferences.begin() + 2, "StrAlwaysGreenRoute");
        EXPECT_EQ(OptionTexts(72), Ids(preferences));
        // Without the green route option 2 stands for value 1.
        EXPECT_EQ(h.Screen<COptionScreen>(72).OptionValue(2), green ? 6 : 1);
        h.Key(KKeyBack);
    }
}

// Without the green route, the values 0 to 5 are also the row numbers of screen 71. The preference
// screen has the asking row first, so value 5 marks row 6.
TEST_F(RouteTypeScreensTest, TheMarkFollowsTheWords) {
    Make();
    THarness& h = *iHarness;
    h.Feature(234, 0);
    const struct {
        int32_t iNext;  // word 786
        int32_t iMark71;
    } next[] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {6, 0}};  // green not offered: option 0
    for (const auto& c : next) {
        h.Word(786) = c.iNext;
        h.Open(CClassicSetCurrentPlanning::KGadgetNumber, nullptr, 1);
        EXPECT_EQ(h.Screen<COptionScreen>(71).Selected(), c.iMark71) << c.iNext;
        h.Key(KKeyBack);
    }
    // Word 789 wins over 788: 1 with 5 marks the asking row, 0. The value 6, which is not offered,
    // marks nothing here, while screen 71 falls back to row 0 for it.
    const struct {
        int32_t iAsk;        // word 789
        int32_t iPreferred;  // word 788
        int32_t iMark72;
    } preference[] = {{1, 5, 0}, {0, 0, 1}, {0, 1, 2}, {0, 5, 6}, {0, 6, -1}};
    for (const auto& c : preference) {
        h.Word(789) = c.iAsk;
        h.Word(788) = c.iPreferred;
        h.Open(CSetPlanningPreference::KGadgetNumber, nullptr, 1);
        EXPECT_EQ(h.Screen<COptionScreen>(72).Selected(), c.iMark72) << c.iAsk << " " << c.iPreferred;
        h.Key(KKeyBack);
    }
}

// Word 38576 counts the warnings shown and stops at 3: after rounds 1 to 4 it reads 1, 2, 3, 3.
// The route type is written on Select, before the warning is answered.
TEST_F(RouteTypeScreensTest, TheShortestRouteWarnsThreeTimes) {
    Make();
    THarness& h = *iHarness;
    h.Feature(234, 0);
    for (int32_t round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        h.Open(CClassicSetCurrentPlanning::KGadgetNumber, nullptr, 1);
        h.Key('2');  // the quickest route, value 1
        h.Key(KKeySelect);
        EXPECT_EQ(h.Word(786), 1);
        if (round <= 3) {
            ASSERT_EQ(h.LastOpened().iGadget, KQuery);
            EXPECT_EQ(h.LastOpened().iCode, TRouteTypeChoice::KWarningCode);
            auto* question = static_cast<TParamsQueryGadget*>(h.LastOpened().iRecord);
            EXPECT_EQ(question->iMessageText, StringNumberOfName("StrShortestRouteWarning"));
            EXPECT_EQ(question->iHeadingText, StringNumberOfName("StrPLEASENOTE"));
            // No result yet: the screen waits for the warning to be answered, and closes only
            // after that.
            EXPECT_EQ(h.Events(), "");
            h.Answer();
        }
        EXPECT_EQ(h.Events(), "result 1");  // the fourth time closes at once
        EXPECT_EQ(h.Word(38576), std::min(round, 3));
    }
    // The preference warns on a change to value 1 only, and counts nothing.
    h.Word(788) = 0;
    // Both words are cleared so that the next choice is a real change; with 788 already at 1 there
    // would be no warning.
    h.Word(789) = 0;
    h.Open(CSetPlanningPreference::KGadgetNumber, nullptr, 1);
    // Row 2 here is value 1, since the asking row comes first; on screen 71 the same route was key
    // '2'. The warning comes although the counter already stands at 3, so the counter does not
    // limit this screen.
    h.Key('3');
    h.Key(KKeySelect);
    EXPECT_EQ(h.LastOpened().iCode, CSetPlanningPreference::KWarningCode);
    h.Answer();  // historical speeds off: the screen closes
    EXPECT_EQ(h.Events(), "result 1");
    EXPECT_EQ(h.Word(788), 1);
    EXPECT_EQ(h.Word(786), 1);
    EXPECT_EQ(h.Word(789), 0);
    h.Open(CSetPlanningPreference::KGadgetNumber, nullptr, 2);
    h.Key('3');
    h.Key(KKeySelect);
    EXPECT_EQ(h.Events(), "result 2");  // already the preference: no warning
    // Still 3 after the preference's own warning, so that warning was not counted.
    EXPECT_EQ(h.Word(38576), 3);
    // Asking each time: 789 set, 788 and 786 the best route.
    h.Open(CSetPlanningPreference::KGadgetNumber, nullptr, 3);
    h.Key('1');
    h.Key(KKeySelect);
    EXPECT_EQ(h.Word(789), 1);
    EXPECT_EQ(h.Word(788), 0);
    EXPECT_EQ(h.Word(786), 0);
}

TEST_F(RouteTypeScreensTest, TheTrucksSpeedIsStoredInKilometresPerHour) {
    Make();
    THarness& h = *iHarness;
    h.Feature(234, 0);
    // Entries are checked against the range and stored in km/h. 30 km/h is raised to 40, 100 mph
    // is 160.9 and stored as 161, 50 mph is 80.5 and stored as 80, and 20 mph, below the least of
    // 25, ends at 40.
    const struct {
        int32_t iMetric;
        const char* iEntered;
        int32_t iStored;
    } cases[] = {{1, "30", 40}, {1, "85", 85}, {0, "100", 161}, {0, "20", 40}, {0, "50", 80}};
    for (int32_t gadget : {CClassicSetCurrentPlanning::KGadgetNumber, CSetPlanningPreference::KGadgetNumber}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << gadget << " " << c.iEntered << (c.iMetric ? " km/h" : " mph"));
            // The unit is set before opening because the label, the limits and the number shown
            // all follow it.
            h.Settings().SetMetricUnits(c.iMetric);
            // Put back for each case, since the case before stored its own speed and the entry
            // must start from 90.
            h.Word(790) = 90;
            h.Open(gadget, nullptr, 1);
            // The truck is row 5 on screen 71 and row 6 on the preference screen, whose first row
            // asks each time.
            h.Key(gadget == 71 ? '6' : '7');  // the truck route
            h.Key(KKeySelect);
            ASSERT_EQ(h.LastOpened().iGadget, KInput);
            EXPECT_EQ(h.LastOpened().iCode, gadget == 71 ? TRouteTypeChoice::KTruckCode
                                                          : int32_t(CSetPlanningPreference::KTruckCode));
            auto* entry = static_cast<TParamsGenericInputGadget*>(h.LastOpened().iRecord);
            EXPECT_EQ(entry->iMinValue, c.iMetric ? 40 : 25);
            EXPECT_EQ(entry->iMaxValue, c.iMetric ? 200 : 125);
            EXPECT_EQ(entry->iInputLabel, StringNumberOfName(c.iMetric ? "StrPostfixKMH" : "StrPostfixMPH"));
            // Copied into a buffer of its own to get text with an end mark for the comparison. 90
            // km/h is 55.9 mph, shown as 56.
            Tbuf<16> shown(entry->iText);
            EXPECT_EQ(std::string(shown.PtrZ()), c.iMetric ? "90" : "56");  // 90 km/h in the user's unit
            EnterSpeed(c.iEntered);
            EXPECT_EQ(h.Events(), "result 1");
            EXPECT_EQ(h.Word(790), c.iStored);
            // Both screens write the current route type; the preference does not wait for the next
            // route.
            EXPECT_EQ(h.Word(786), 5);
        }
    }
    // Cancelled: the speed stays, the route type is already written, the
    // screen shows again.
    h.Settings().SetMetricUnits(1);
    h.Word(790) = 90;
    // Set to another type first, so that the 5 found after cancelling was written by this choice.
    h.Word(786) = 0;
    h.Open(CClassicSetCurrentPlanning::KGadgetNumber, nullptr, 1);
    h.Key('6');
    h.Key(KKeySelect);
    // 150 lies inside the allowed 40 to 200, so the speed can stay at 90 only because the entry
    // was cancelled.
    EnterSpeed("150", 1);
    EXPECT_EQ(h.Current(), CClassicSetCurrentPlanning::KGadgetNumber);
    EXPECT_EQ(h.Word(790), 90);
    EXPECT_EQ(h.Word(786), 5);
}

// Each page ends with an item of value -1 that turns to the other page. The green route, value 6,
// is on the first page although Make switched feature 234 off: here the model decides, not the
// feature.
TEST_F(RouteTypeScreensTest, TheIconMenuPagesAndItsChoices) {
    Make();
    THarness& h = *iHarness;
    h.Open(CSetCurrentPlanning::KGadgetNumber, nullptr, 1);
    auto& menu = h.Screen<CSetCurrentPlanning>(70);
    // Reads the menu afresh at each call, so the same helper serves both pages.
    auto values = [&] {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < menu.ItemCount(); ++i) v.push_back(menu.ItemValue(i));
        return v;
    };
    EXPECT_EQ(menu.CurrentPage(), CSetCurrentPlanning::KFirstPage);
    EXPECT_EQ(values(), (std::vector<int32_t>{0, 6, 1, 2, 3, -1}));  // the last turns the page
    EXPECT_EQ(menu.Item(0).iCommand, 200000);
    EXPECT_EQ(menu.Item(0).iImage, CAnyGadget::MakeImageId(482, 3));
    EXPECT_EQ(menu.Item(5).iCommand, CSetCurrentPlanning::KSecondPage);
    // Turning the page changes the items in place; the screen stays open and reports no result.
    menu.OnHotspotCommand(5, CSetCurrentPlanning::KSecondPage);
    EXPECT_EQ(values(), (std::vector<int32_t>{4, 5, -1}));
    EXPECT_EQ(menu.Item(1).iImage, CAnyGadget::MakeImageId(482, 5));  // no map: not North America
    EXPECT_EQ(menu.Item(2).iCommand, CSetCurrentPlanning::KFirstPage);
    // Commands count from 200000 by place on the page. The same command that stood for value 0 on
    // the first page means value 4 here, so the page has to be turned first.
    menu.OnItemActivated(200000);  // the bicycle
    EXPECT_EQ(h.Word(786), 4);
    EXPECT_EQ(h.Events(), "result 1");
    // Model 10 has no green route on the icon menu.
    Make(10);
    // Make has destroyed the first navigator, so h and menu no longer refer to anything alive and
    // the new one is reached through iHarness.
    iHarness->Open(CSetCurrentPlanning::KGadgetNumber, nullptr, 1);
    auto& plain = iHarness->Screen<CSetCurrentPlanning>(70);
    std::vector<int32_t> v;
    for (int32_t i = 0; i < plain.ItemCount(); ++i) v.push_back(plain.ItemValue(i));
    EXPECT_EQ(v, (std::vector<int32_t>{0, 1, 2, 3, -1}));
}

// The answers are fed to the screen directly, because the button that would open the choice is not
// there with this map data, even with feature 221 on.
TEST_F(RouteTypeScreensTest, HistoricalSpeedsSwitchOnOrOffAfterAQuestion) {
    Make();
    THarness& h = *iHarness;
    // The demo data carries no time-dependent speeds: no second button.
    h.Feature(221, 1);
    EXPECT_EQ(IsZephRoutesAvailable(&h.Environment()), 0);
    h.Open(CSetPlanningPreference::KGadgetNumber, nullptr, 1);
    auto& screen = h.Screen<CSetPlanningPreference>(72);
    EXPECT_EQ(screen.ButtonText(2), -1);
    // The choice's answers as the flow handles them: on at once ...
    h.Word(39880) = 0;
    // The record belongs to the screen, which reads it back in ChildResult. The entries must
    // therefore be filled in and one of them selected before that call.
    TParamsChoiceGadget& choice = screen.ZephChoice();
    choice.Reset();
    AddChoiceItem(choice, StringNumberOfName("StrZephRoutesEnable"), 1);
    AddChoiceItem(choice, StringNumberOfName("StrZephRoutesDisable"), 0);
    choice.iEntries[0].iSelected = 1;
    screen.ChildResult(CSetPlanningPreference::KZephChoiceCode);
    EXPECT_EQ(h.Word(39880), 1);
    EXPECT_EQ(h.Current(), CSetPlanningPreference::KGadgetNumber);
    // ... off after a question whose first button switches them off.
    for (int32_t answer : {1, 0}) {
        // Exactly one entry is left selected, the one with value 0. The order of the answers
        // matters: 1 declines and leaves the word at 1, so the second round still has something to
        // switch off.
        choice.iEntries[0].iSelected = 0;
        choice.iEntries[1].iSelected = 1;
        screen.ChildResult(CSetPlanningPreference::KZephChoiceCode);
        ASSERT_EQ(h.LastOpened().iGadget, KQuery);
        EXPECT_EQ(h.LastOpened().iCode, CSetPlanningPreference::KZephQuestionCode);
        EXPECT_EQ(screen.Question().iMessageText, StringNumberOfName("StrZephRoutesWarning"));
        EXPECT_TRUE(screen.Question().HasNegative());  // two buttons
        h.Answer([answer](void* aRecord) { static_cast<TParamsQueryGadget*>(aRecord)->iAnswerIndex = answer; });
        EXPECT_EQ(h.Word(39880), answer == 0 ? 0 : 1);
        EXPECT_EQ(h.Current(), CSetPlanningPreference::KGadgetNumber);
    }
    // With historical speeds on, the shortest-route warning is followed by
    // their own warning.
    h.Word(39880) = 1;
    // Back to the best route, so that picking value 1 is a change and brings up the warning. The
    // preference screen is still open, so keys go straight to it.
    h.Word(788) = 0;
    h.Key('3');
    h.Key(KKeySelect);
    // Answers the shortest-route warning only. With word 39880 at 1, that leads to a second
    // question instead of closing, and the result comes after the second answer.
    h.Answer();
    EXPECT_EQ(h.LastOpened().iCode, CSetPlanningPreference::KZephWarningCode);
    EXPECT_EQ(screen.Question().iMessageText, StringNumberOfName("StrZephRoutesShortestRouteWarning"));
    h.Answer();
    EXPECT_EQ(h.Events(), "result 1");
}

}  // namespace

}  // namespace route_type_screens_test

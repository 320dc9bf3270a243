// Every option screen on the started navigator, opened as the preference
// menus open it: the options it shows, the option it marks from given
// settings words, and the words after the user marks each option (the
// digit key) and confirms (Select) - a table per screen; Back writes
// nothing. The whole table is written to option-screens.txt beside the
// screen pictures. Then the screens whose behaviour is more than a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataCore/Database/streets/Location.h"
#include "device/PowerManager.h"
#include "device/language/StringNames.h"
#include "screens/preferences/OptionScreen.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace option_screens_test {

using namespace tasktest;

namespace {

using TWords = std::vector<std::pair<int32_t, int32_t>>;

// The words put in place before the screen opens, and the row that Selected() must then give.
// {{{659, 1}, {663, 0}}, 1} of screen 75 sets two words and expects row 1. The same pairs are
// compared again after Back, so they also serve as the state the screen must leave untouched.
struct TMark {
    TWords iWords;
    int32_t iMark;  // -1: none marked
};
// iIndex counts rows from 0 and becomes the digit key one higher, so an entry can reach rows 0 to
// 8 at most. Only the words named in iAfter are read back; a word that must stay as it was has to
// be listed there too, as 682 is for row 1 of screen 74. An empty iBefore starts from whatever the
// entries before it left.
struct TApply {
    TWords iBefore;
    int32_t iIndex;
    TWords iAfter;
};
// One screen under one set of features. The length of iOptions is the row count the screen must
// have, and its order is the row order. The pairs in iFeatures are feature numbers and values, not
// settings words, although they share the type. A screen whose list changes with features gets an
// entry for each set, as 129 does.
struct TScreenTable {
    int32_t iGadget;
    std::vector<const char*> iOptions;
    std::vector<TMark> iMarks;
    std::vector<TApply> iApplies;
    TWords iFeatures;
    bool iStays = false;  // the screen stays open after a choice
};

// The compass word's halves.
int32_t Compass(int32_t aText, int32_t aDisplay) { return int32_t((uint32_t(aText) << 16) | uint32_t(aDisplay)); }

// The entries run in this order on one navigator, and words keep their last value from entry to
// entry, so an entry must set every word its marks depend on. Row and stored value are often not
// the same number: screen 54 stores 2, 1, 0 for rows 0, 1, 2, screen 53 stores 6 and 7 but also
// marks row 0 for a 0, and screen 129 stores 2 for row 1 and 1 for row 2.
std::vector<TScreenTable> Tables() {
    const std::vector<const char*> avoidToll = {"StrSometimesAvoidToll", "StrAlwaysAvoidToll", "StrNeverAvoidToll"};
    // The avoid screens keep their choice in two flag words. The ask flag wins: with both at 1 the
    // mark is row 0, and row 1 needs ask at 0 and always at 1. With both at 0 the mark is row 2. A
    // choice writes both words, so at most one of them is 1 afterwards.
    auto avoid = [](int32_t aGadget, std::vector<const char*> aOptions, int32_t aAsk, int32_t aAlways) {
        // Each choice starts from words that differ from its result, so a screen that wrote
        // nothing would fail. Row 2 starts from 1 and 1 and must clear both; clearing one alone
        // would still mark another row.
        return TScreenTable{aGadget,
                            aOptions,
                            {{{{aAsk, 0}, {aAlways, 0}}, 2},
                             {{{aAsk, 1}, {aAlways, 0}}, 0},
                             {{{aAsk, 0}, {aAlways, 1}}, 1},
                             {{{aAsk, 1}, {aAlways, 1}}, 0}},
                            {{{{aAsk, 0}, {aAlways, 0}}, 0, {{aAsk, 1}, {aAlways, 0}}},
                             {{{aAsk, 1}, {aAlways, 0}}, 1, {{aAsk, 0}, {aAlways, 1}}},
                             {{{aAsk, 1}, {aAlways, 1}}, 2, {{aAsk, 0}, {aAlways, 0}}}}};
    };
    // Screens 79 and 80 share word 835 and each must keep the other's half: row 2 of screen 79
    // turns Compass(1, 3), which is 65539, into Compass(1, 2), 65538. Screen 153 marks one row for
    // several values, 3 and 4 both giving row 2, but writes only 0, 1, 3, 5, 8 or 10; its value 12
    // falls back to row 1. In screen 129 the value 9 marks nothing.
    return {
        {4, {"StrMILES", "StrKILOMETERS"}, {{{{812, 0}}, 0}, {{{812, 1}}, 1}},
         {{{{812, 1}}, 0, {{812, 0}}}, {{{812, 0}}, 1, {{812, 1}}}}},
        {5, {"StrUnitsCelcius", "StrUnitsFahrenheit"}, {{{{38144, 0}}, 0}, {{{38144, 1}}, 1}},
         {{{}, 0, {{38144, 0}}}, {{}, 1, {{38144, 1}}}}},
        {7, {"StrUnitsMilliBar", "StrUnitsPascal", "StrUnitsMercury"}, {{{{38145, 2}}, 2}, {{{38145, 0}}, 0}},
         {{{}, 0, {{38145, 0}}}, {{}, 1, {{38145, 1}}}, {{}, 2, {{38145, 2}}}}},
        {8, {"StrClockFmt0", "StrClockFmt1", "StrClockFmt2"}, {{{{805, 0}}, 0}, {{{805, 1}}, 1}, {{{805, 2}}, 2}},
         {{{}, 0, {{805, 0}}}, {{}, 1, {{805, 1}}}, {{}, 2, {{805, 2}}}}},
        {20, {"StrDimBacklightAlways", "StrDimBacklightSlow", "StrDimBacklightNoMains", "StrDimBacklightNever"},
         {{{{785, 3}}, 3}, {{{785, 1}}, 1}},
         {{{}, 0, {{785, 0}}}, {{}, 1, {{785, 1}}}, {{}, 2, {{785, 2}}}, {{}, 3, {{785, 3}}}}},
        {44,
         {"StrInstrTypeDistanceTo", "StrInstrTypeDistanceSince", "StrInstrTypeTimeTo", "StrInstrTypeTimeSince",
          "StrInstrTypeTime", "StrInstrDistanceFromHere", "StrInstrTimeFromHere"},
         {{{{807, 0}}, 0}, {{{807, 6}}, 6}, {{{807, 3}}, 3}},
         {{{}, 0, {{807, 0}}}, {{}, 1, {{807, 1}}}, {{}, 2, {{807, 2}}}, {{}, 3, {{807, 3}}}, {{}, 4, {{807, 4}}},
          {{}, 5, {{807, 5}}}, {{}, 6, {{807, 6}}}}},
        {51, {"StrFormatDegrees", "StrFormatMinutes", "StrFormatSeconds"}, {{{{810, 1}}, 1}, {{{810, 2}}, 2}},
         {{{}, 0, {{810, 0}}}, {{}, 1, {{810, 1}}}, {{}, 2, {{810, 2}}}}},
        {52, {"StrRightHand", "StrLeftHand"}, {{{{675, 0}}, 0}, {{{675, 1}}, 1}},
         {{{{675, 1}}, 0, {{675, 0}}}, {{{675, 0}}, 1, {{675, 1}}}}},
        {53, {"StrNederlands", "StrVlaams"}, {{{{2, 7}}, 1}, {{{2, 6}}, 0}, {{{2, 0}}, 0}},
         {{{{2, 0}}, 0, {{2, 6}}}, {{{2, 0}}, 1, {{2, 7}}}}},
        {54, {"StrAlways", "StrAboveSpeed", "StrNever"}, {{{{799, 2}}, 0}, {{{799, 1}}, 1}, {{{799, 0}}, 2}},
         {{{}, 0, {{799, 2}}}, {{}, 1, {{799, 1}}}, {{}, 2, {{799, 0}}}}},
        {56, {"StrKeyboardLarge", "StrKeyboardSmall"}, {{{{874, 1}}, 0}, {{{874, 0}}, 1}},
         {{{{874, 0}}, 0, {{874, 1}}}, {{{874, 1}}, 1, {{874, 0}}}}},
        {57, {"StrKeyboardABCD", "StrKeyboardQWERTY", "StrKeyboardAZERTY", "StrKeyboardQWERTZ"},
         {{{{875, 2}}, 2}, {{{875, 0}}, 0}},
         {{{}, 0, {{875, 0}}}, {{}, 1, {{875, 1}}}, {{}, 2, {{875, 2}}}, {{}, 3, {{875, 3}}}}},
        {58, {"StrSpellingAidEnable", "StrSpellingAidDisable"}, {{{{882, 1}}, 0}, {{{882, 0}}, 1}},
         {{{{882, 0}}, 0, {{882, 1}}}, {{{882, 1}}, 1, {{882, 0}}}}},
        avoid(66, avoidToll, 769, 770),
        avoid(67, {"StrSometimesAvoidFerries", "StrAlwaysAvoidFerries", "StrNeverAvoidFerries"}, 777, 778),
        avoid(68, {"StrSometimesAvoidHOVLanes", "StrAlwaysAvoidHOVLanes", "StrNeverAvoidHOVLanes"}, 775, 776),
        avoid(69, {"StrSometimesAvoidUnpavedRoads", "StrAlwaysAvoidUnpavedRoads", "StrNeverAvoidUnpavedRoads"}, 781,
              782),
        {74, {"StrEnableSafetyLock", "StrDisableSafetyLock"}, {{{{658, 1}}, 0}, {{{658, 0}}, 1}},
         {{{{658, 0}, {682, 7}}, 0, {{658, 1}, {682, 4}}}, {{{658, 1}, {682, 7}}, 1, {{658, 0}, {682, 7}}}}},
        {75, {"StrMapView3D", "StrMapView2DTravelDirectionUp", "StrMapView2DNorthUp"},
         {{{{659, 0}, {663, 1}}, 0}, {{{659, 1}, {663, 0}}, 1}, {{{659, 1}, {663, 1}}, 2}},
         {{{{659, 1}, {663, 1}}, 0, {{659, 0}, {663, 1}}},
          {{{659, 0}, {663, 1}}, 1, {{659, 1}, {663, 0}}},
          {{{659, 0}, {663, 0}}, 2, {{659, 1}, {663, 1}}}}},
        {76, {"StrMapView2DTravelDirectionUp", "StrMapView2DNorthUp"},
         {{{{73, 0}, {659, 0}, {663, 0}}, 0},
          {{{73, 0}, {659, 0}, {663, 1}}, 1},
          {{{73, 1}, {659, 0}, {663, 0}}, 1},  // the device edition's rule for a 3D map
          {{{73, 1}, {659, 1}, {663, 0}}, 0}},
         {{{{659, 0}, {663, 1}}, 0, {{659, 0}, {663, 0}}}, {{{659, 0}, {663, 0}}, 1, {{659, 0}, {663, 1}}}}},
        {79, {"StrCompassHide", "StrCompassDirection", "StrCompassNorth", "StrCompassDestination"},
         {{{{835, Compass(2, 1)}}, 1}, {{{835, Compass(0, 3)}}, 3}},
         {{{{835, Compass(1, 3)}}, 2, {{835, Compass(1, 2)}}}, {{{835, Compass(2, 1)}}, 0, {{835, Compass(2, 0)}}}}},
        {80, {"StrCompassTxtDirection", "StrCompassTxtDegrees", "StrCompassTxtNothing"},
         {{{{835, Compass(2, 1)}}, 2}, {{{835, Compass(0, 3)}}, 0}},
         {{{{835, Compass(2, 1)}}, 1, {{835, Compass(1, 1)}}}, {{{835, Compass(0, 3)}}, 2, {{835, Compass(2, 3)}}}}},
        {129, {"StrNormal", "StrInNavigate", "StrInMainMenu", "StrInMP3"},
         {{{{358, 0}}, 0}, {{{358, 1}}, 2}, {{{358, 2}}, 1}, {{{358, 3}}, 0}, {{{358, 4}}, 3}, {{{358, 5}}, 0},
          {{{358, 9}}, -1}},
         {{{{39622, 1}}, 0, {{358, 0}, {39622, 0}}},
          {{{39622, 1}}, 1, {{358, 2}, {39622, 1}}},
          {{{39622, 1}}, 2, {{358, 1}, {39622, 0}}},
          {{{39622, 1}}, 3, {{358, 4}, {39622, 0}}}},
         {{46, 0}, {164, 1}}},
        {129, {"StrNormal", "StrInNavigate", "StrInMainMenu", "StrInMP3", "StrInSlideshow"},
         {{{{358, 3}}, 4}},
         {{{{39622, 1}}, 4, {{358, 3}, {39622, 1}}}},  // without frequent destinations the flag stays
         {{46, 1}, {164, 0}}},
        {153, {"StrNever", "StrAfter1Ring", "StrAfter2Ring", "StrAfter3Ring", "StrAfter4Ring", "StrAfter5Ring"},
         {{{{49, 0}}, 0}, {{{49, 1}}, 1}, {{{49, 2}}, 1}, {{{49, 3}}, 2}, {{{49, 4}}, 2}, {{{49, 5}}, 3},
          {{{49, 7}}, 3}, {{{49, 8}}, 4}, {{{49, 9}}, 4}, {{{49, 10}}, 5}, {{{49, 12}}, 1}},
         {{{}, 0, {{49, 0}}}, {{}, 1, {{49, 1}}}, {{}, 2, {{49, 3}}}, {{}, 3, {{49, 5}}}, {{}, 4, {{49, 8}}},
          {{}, 5, {{49, 10}}}}},
        {237, {"StrSetDrivingLaneWarningLeft", "StrSetDrivingLaneWarningRight", "StrSetDrivingLaneWarningNone"},
         {{{{38154, 1}}, 0}, {{{38154, 2}}, 1}, {{{38154, 0}}, 2}, {{{38154, 5}}, 2}},
         {{{}, 0, {{38154, 1}}}, {{}, 1, {{38154, 2}}}, {{}, 2, {{38154, 0}}}}},
        {241, {"StrDisableAllConnections", "StrEnableAllConnections"}, {{{{390, 1}}, 0}, {{{390, 0}}, 1}},
         {{{{390, 0}}, 0, {{390, 1}}}, {{{390, 1}}, 1, {{390, 0}}}, {{{390, 1}}, 0, {{390, 1}}},
          {{{390, 0}}, 1, {{390, 0}}}}},
    };
}

// Gives "w658=1 w682=4" for {{658, 1}, {682, 4}}, and "-" for an empty list, so that a line of the
// written table has something in that place. Feature pairs go through here too and get the same
// "w" in front.
std::string WordsText(const TWords& aWords) {
    std::string text;
    for (const auto& w : aWords) {
        // The longest item is a space, "w", "=" and two numbers of up to 11 characters, 25 with
        // the terminator, so nothing is cut at 48.
        char item[48];
        std::snprintf(item, sizeof item, "%sw%d=%d", text.empty() ? "" : " ", int(w.first), int(w.second));
        text += item;
    }
    return text.empty() ? "-" : text;
}

// Each test builds its own harness and so starts its own navigator; within a test, every screen
// shares it.
class OptionScreensTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
    // navigator that did not start.
    void SetUp() override {
        iHarness = std::make_unique<THarness>();
        ASSERT_TRUE(iHarness->Started());
    }
    // The tests take this reference once and keep using it through later closings and openings, so
    // it must go on naming the same screen object for that number.
    COptionScreen& Screen(int32_t aGadget) { return iHarness->Screen<COptionScreen>(aGadget); }
    std::unique_ptr<THarness> iHarness;
};

// Each entry is opened for its options first, then once per mark, then once per choice. The three
// kinds of opening use different codes, 100 plus the number, 7 and 8, and the marks and choices
// check that code in the reported result.
TEST_F(OptionScreensTest, EveryScreenMarksAndStoresByItsTable) {
    THarness& h = *iHarness;
    std::ostringstream table;
    table << "gadget class: options\n";
    for (const TScreenTable& t : Tables()) {
        SCOPED_TRACE(t.iGadget);
        // Features go in before the screen opens because the list depends on them: screen 129 has
        // four rows with 46 at 0 and 164 at 1, and five with the values the other way round.
        for (const auto& f : t.iFeatures) h.Feature(f.first, f.second);
        h.Open(t.iGadget, nullptr, 100 + t.iGadget);
        COptionScreen& screen = Screen(t.iGadget);
        table << "\n" << t.iGadget << " " << screen.ClassName() << ":";
        // Fatal because the loop below indexes iOptions by the screen's own row count; a screen
        // with more rows would read past the end. The failure ends the whole test, so the text
        // file is not written either.
        ASSERT_EQ(screen.RowCount(), int32_t(t.iOptions.size()));
        for (int32_t i = 0; i < screen.RowCount(); ++i) {
            // The expected text is looked up through the harness by name, so no wording is
            // repeated here. The written table gets the names, which don't change when a text
            // does.
            EXPECT_EQ(std::string(screen.GetOptionText(i)), h.Text(t.iOptions[i])) << i;
            table << " " << i << " " << t.iOptions[i];
        }
        if (!t.iFeatures.empty()) table << "  (features " << WordsText(t.iFeatures) << ")";
        table << "\n";
        h.Key(KKeyBack);
        for (const TMark& m : t.iMarks) {
            // Word gives access to the stored value itself, so assigning to the call sets it. This
            // has to come before Open, since the mark is checked straight after opening with no
            // key pressed.
            for (const auto& w : m.iWords) h.Word(w.first) = w.second;
            h.Open(t.iGadget, nullptr, 7);
            EXPECT_EQ(screen.Selected(), m.iMark) << WordsText(m.iWords);
            table << "  mark  " << WordsText(m.iWords) << " -> " << screen.Selected() << "\n";
            // Back closes and writes nothing.
            h.Key(KKeyBack);
            EXPECT_EQ(h.Events(), "result 7");
            // Reading the words again proves that opening and leaving did not tidy them. Value 2
            // of word 49 marks the same row as 1 and must still be 2 after Back.
            for (const auto& w : m.iWords) EXPECT_EQ(h.Word(w.first), w.second);
        }
        for (const TApply& a : t.iApplies) {
            for (const auto& w : a.iBefore) h.Word(w.first) = w.second;
            h.Open(t.iGadget, nullptr, 8);
            // The digit only moves the mark, and Select then confirms it; row 0 is key '1'.
            h.Key('1' + a.iIndex);
            h.Key(KKeySelect);
            EXPECT_EQ(h.Events(), t.iStays ? "" : "result 8") << a.iIndex;
            // The real values are collected in the order of iAfter, so one comparison covers all
            // of them and a failure prints both lists whole. The table also records what the
            // screen wrote rather than what was expected.
            TWords after;
            for (const auto& w : a.iAfter) after.push_back({w.first, h.Word(w.first)});
            EXPECT_EQ(after, a.iAfter) << "index " << a.iIndex << " from " << WordsText(a.iBefore);
            table << "  apply " << a.iIndex << " on " << WordsText(a.iBefore) << " -> " << WordsText(after) << "\n";
            // A screen still showing after Select is closed here, so that the next entry does not
            // open on top of it.
            if (h.Current() == t.iGadget) h.Key(KKeyBack);
        }
        // Features return to 0, not to the value they had before, so an entry that needs one must
        // name it. Words are not reset.
        for (const auto& f : t.iFeatures) h.Feature(f.first, 0);
    }
    // The folder comes from the build as a string macro. Making it is harmless when it exists, and
    // missing parent folders are made too.
    const std::string folder = NAV_SCREEN_PICTURES;
    std::filesystem::create_directories(folder);
    // The temporary stream is flushed and closed at the end of the statement and replaces an
    // earlier file. Mismatches found by EXPECT don't stop the writing, so the file then shows the
    // wrong values as well.
    std::ofstream(folder + "/option-screens.txt") << table.str();
}

// The first button can depend on three things. Screen 4 shows text 9 when opened with nothing and
// text 11 when opened with the value 11; screens 5 and 56 show 11 without being told; and feature
// 174 turns the 9 of screen 66 into 11.
TEST_F(OptionScreensTest, PromptsExplanationsAndButtons) {
    THarness& h = *iHarness;
    const struct {
        int32_t iGadget;
        TGadgetRecord iParameter;
        int32_t iFeature;  // switched on, -1 none
        const char* iPrompt;
        const char* iExplanation;  // null none
        int32_t iButton;           // text id of the first bottom button, -1 none
    } cases[] = {
        {4, nullptr, -1, "StrPromptUnits", "StrExplainDistanceUnits", 9},
        {4, TGadgetRecord::Value(11), -1, "StrPromptUnits", "StrExplainDistanceUnits", 11},
        {5, nullptr, -1, "StrPromptTemperature", "StrExplainTemperature", 11},
        {6, nullptr, -1, "StrBatterySaving", nullptr, 9},
        {8, TGadgetRecord::Value(11), -1, "StrClockDisplay", "StrExplainClockFormat", 11},
        {48, nullptr, -1, "StrAdvancedPreferences", "StrPromptPreferredSearchProvider", 9},
        {51, nullptr, -1, "StrDegUnits", "StrExplainDegUnits", 9},
        {52, nullptr, -1, "StrPreferences", "StrWizardAskLeftHanded", 9},
        {54, nullptr, -1, "StrTurnOffMap", "StrTurnOffMap", -1},  // no button until a choice
        {56, nullptr, -1, "StrKeyboardPreferences", "StrPromptKeyboardSize", 11},
        {66, nullptr, -1, "StrTollPreferences", "StrPromptTollPrefs", 9},
        {66, nullptr, 174, "StrTollPreferences", "StrPromptTollPrefs", 11},
        {69, nullptr, 174, "StrUnpavedRoadPreferences", "StrPromptUnpavedPrefs", 11},
        {75, nullptr, -1, "StrTitleMapView", "StrPromptMapView", 11},
        {241, nullptr, -1, "StrFlightMode", nullptr, 9},
        {288, nullptr, -1, "StrWhenTraveling", nullptr, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iGadget << " feature " << c.iFeature);
        // Switched off before each case, so that the cases expecting 9 don't rest on the
        // navigator's starting value.
        h.Feature(174, 0);
        if (c.iFeature >= 0) h.Feature(c.iFeature, 1);
        int32_t choice = 0;
        h.Open(c.iGadget, !c.iParameter.IsEmpty() ? c.iParameter : (c.iGadget == 286 ? TGadgetRecord(&choice) : nullptr), 1);
        COptionScreen& screen = Screen(c.iGadget);
        // The screen reports text numbers, so names are turned into numbers and no translated text
        // is compared. An explanation that is absent reads as -1.
        EXPECT_EQ(screen.PromptText(), StringNumberOfName(c.iPrompt));
        EXPECT_EQ(screen.ExplanationText(), c.iExplanation ? StringNumberOfName(c.iExplanation) : -1);
        EXPECT_EQ(screen.ButtonText(1), c.iButton);
        // Buttons are counted from 1, and none of these screens has a second one.
        EXPECT_EQ(screen.ButtonText(2), -1);
        h.Key(KKeyBack);
        if (c.iFeature >= 0) h.Feature(c.iFeature, 0);
    }
}

// The clock format marked is the clock the title bar shows while the user
// chooses: the row that says AM/PM shows am or pm, the other 12-hour row
// shows neither and an hour from 1 to 12, the 24-hour row neither.
TEST_F(OptionScreensTest, TheMarkedClockFormatIsTheTitleBarsClock) {
    THarness& h = *iHarness;
    // Drawn texts are kept for the screen's description while a script runs.
    h.Environment().AttachTestScript(new uitest::CIdleScript);
    h.Open(8, TGadgetRecord::Value(11), 1);
    COptionScreen& screen = Screen(8);
    ASSERT_EQ(screen.RowCount(), 3);
    for (int32_t row = 0; row < 3; ++row) {
        // Select is not pressed in this test, so the clock must follow the mark alone, before
        // anything is confirmed.
        h.Key('1' + row);
        // The title bar has to be drawn again with the new format before its text can be read from
        // the description.
        h.Frames(2);
        const std::string label = screen.GetOptionText(row);
        uitest::TScriptText described;
        screen.DescribeStateForScript(described);
        const size_t at = described.iText.find("time=S=");
        // Fatal because the position is used in arithmetic next, and "not found" plus 7 would wrap
        // round to a small, wrong offset.
        ASSERT_NE(at, std::string::npos) << described.iText;
        // "time=S=" is 7 characters long, so the clock starts there and runs to the end of the
        // line: "time=S=10:05 am" gives "10:05 am". If no line end follows, the length is huge and
        // substr stops at the end of the text.
        const std::string clock = described.iText.substr(at + 7, described.iText.find('\n', at) - at - 7);
        SCOPED_TRACE("\"" + label + "\" marked, the title bar shows \"" + clock + "\"");
        ASSERT_GE(clock.size(), 5u);
        // The ending must be lower case, while the row's label says AM/PM in capitals. The two are
        // compared as yes or no, so a missing suffix fails just as an unwanted one does.
        const bool amPm = clock.size() > 2 && (clock.substr(clock.size() - 2) == "am" || clock.substr(clock.size() - 2) == "pm");
        EXPECT_EQ(amPm, label.find("AM/PM") != std::string::npos);
        // atoi stops at the first character that is not a digit, so "12:34 pm" gives 12 and a
        // leading zero does no harm.
        const int32_t hour = std::atoi(clock.c_str());
        // The rows are told apart by their English wording, so this test needs the navigator to
        // run with English texts.
        if (label.find("12-hour") != std::string::npos) {
            // Midnight and noon must both show as 12; an hour of 0 would be the 24-hour form.
            EXPECT_GE(hour, 1);
            EXPECT_LE(hour, 12);
        } else {
            EXPECT_NE(label.find("24-hour"), std::string::npos);
            EXPECT_FALSE(amPm);
            EXPECT_LE(hour, 23);
        }
    }
    h.Key(KKeyBack);
}

}  // namespace

}  // namespace option_screens_test

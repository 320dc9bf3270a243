// The option screens whose behaviour is more than a row of the table: the
// power preferences after battery saving, the clock format's and the
// hand's live preview, the records some screens answer through, the
// screens that refuse a choice, flight mode, and the speed-profile day on
// the demo map.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/records/LineSpeeds.h"
#include "DataCore/Database/streets/Location.h"
#include "device/PowerManager.h"
#include "foundation/time/WallClock.h"
#include "device/language/StringNames.h"
#include "screens/preferences/OptionScreen.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace option_behaviour_test {

using namespace tasktest;

namespace {

// Tests name this gadget in `iStandIns` when they answer its question themselves through `Answer`.
constexpr int32_t KQuery = 24;

// Each test calls `Make` before anything else, since `iHarness` is null until then. The harness is
// not built in `SetUp` because the options (model, gadgets to stand in) differ from test to test.
class OptionBehaviourTest : public testing::Test {
protected:
    // Returns void because `ASSERT_TRUE` compiles only in such functions; the harness is therefore
    // kept in a member, not handed back.
    void Make(const THarnessOptions& aOptions = THarnessOptions()) {
        iHarness = std::make_unique<THarness>(aOptions);
        ASSERT_TRUE(iHarness->Started());
    }
    // The cast is to the common base of the option screens. A test that needs more, such as the
    // question of `CSetVoiceSpeaker`, asks the harness for the derived type instead.
    COptionScreen& Screen(int32_t aGadget) { return iHarness->Screen<COptionScreen>(aGadget); }
    std::unique_ptr<THarness> iHarness;
};

TEST_F(OptionBehaviourTest, BatterySavingFollowsThePowerManagerAndOpensThePowerPreferences) {
    THarnessOptions options;
    options.iStandIns = {CSetBatterySaving::KPowerPreferences};
    Make(options);
    THarness& h = *iHarness;
    CPowerManager* power = h.Environment().PowerManager();
    ASSERT_NE(power, nullptr);
    for (int32_t mode : {0, 1, 2, 3}) {
        power->SetBatterySaving(mode);
        h.Word(687) = 0;  // the mark comes from the manager, not the word
        h.Open(CSetBatterySaving::KGadgetNumber, nullptr, 1);
        // The manager knows several saving modes but the screen has one row for them: modes 1, 2
        // and 3 mark row 1, and mode 0 marks row 0.
        EXPECT_EQ(Screen(6).Selected(), mode == 0 ? 0 : 1) << mode;
        h.Key(KKeyBack);
    }
    h.Open(CSetBatterySaving::KGadgetNumber, nullptr, 1);
    // Digit keys count rows from 1 while `Selected` and the stored values count from 0, so '2'
    // picks row 1, and Select then stores 1.
    h.Key('2');
    h.Key(KKeySelect);
    EXPECT_EQ(h.Word(687), 1);
    EXPECT_EQ(power->iBatterySaving, 1);
    // The power preferences follow with code 1000; back from them the
    // choice shows again.
    EXPECT_EQ(h.LastOpened().iGadget, CSetBatterySaving::KPowerPreferences);
    EXPECT_EQ(h.LastOpened().iCode, CSetBatterySaving::KPowerPreferencesCode);
    h.Answer(nullptr, 5);
    EXPECT_EQ(h.Current(), CSetBatterySaving::KGadgetNumber);
    // Coming back from the power preferences does not count as an answer of this screen. Its
    // result goes out when it is itself left with Back, and carries the code given to `Open`.
    EXPECT_EQ(h.Events(), "");
    h.Key(KKeyBack);
    EXPECT_EQ(h.Events(), "result 1");
}

TEST_F(OptionBehaviourTest, ClockFormatAndHandShowWhileTheUserChooses) {
    Make();
    THarness& h = *iHarness;
    // Starting from 0 makes each Down visible as a step of the word: 0, 1, 2. Select then has
    // nothing more to change.
    h.Word(805) = 0;
    h.Open(CSetClockType::KGadgetNumber, TGadgetRecord::Value(11), 1);
    h.Key(KKeyDown);
    EXPECT_EQ(h.Word(805), 1);  // before any confirmation
    h.Key(KKeyDown);
    EXPECT_EQ(h.Word(805), 2);
    h.Key(KKeySelect);
    EXPECT_EQ(h.Word(805), 2);
    h.Word(675) = 0;
    h.Open(CLeftRightGadget::KGadgetNumber, nullptr, 1);
    h.Key(KKeyDown);
    EXPECT_EQ(h.Word(675), 1);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Events(), "result 1");
}

// The three openings build on each other and must stay in this order on one harness: the second
// checks what the first left behind, and the third that a null record clears it.
TEST_F(OptionBehaviourTest, TheHandScreenKeepsWhatARecordLeavesOut) {
    Make();
    THarness& h = *iHarness;
    // The prompt is left unset here, so the screen falls back to its own, `StrPreferences`.
    TParamsLeftRight record;
    record.iButton = 11;
    record.iExplanation = StringNumberOfName("StrCompassExplain");
    h.Open(CLeftRightGadget::KGadgetNumber, &record, 1);
    // Taken once and used through all three openings, so the checks rely on the gadget object
    // outliving its closing.
    COptionScreen& screen = Screen(52);
    EXPECT_EQ(screen.ButtonText(1), 11);
    EXPECT_EQ(screen.PromptText(), StringNumberOfName("StrPreferences"));
    EXPECT_EQ(screen.ExplanationText(), StringNumberOfName("StrCompassExplain"));
    h.Key(KKeyBack);
    TParamsLeftRight prompt;
    prompt.iPrompt = 325;
    h.Open(CLeftRightGadget::KGadgetNumber, &prompt, 1);
    // What the first record set stays, the prompt changes.
    EXPECT_EQ(screen.ButtonText(1), 11);
    EXPECT_EQ(screen.PromptText(), 325);
    EXPECT_EQ(screen.ExplanationText(), StringNumberOfName("StrCompassExplain"));
    h.Key(KKeyBack);
    h.Open(CLeftRightGadget::KGadgetNumber, nullptr, 1);  // no record: the defaults
    EXPECT_EQ(screen.ButtonText(1), 9);
    EXPECT_EQ(screen.ExplanationText(), StringNumberOfName("StrWizardAskLeftHanded"));
}

TEST_F(OptionBehaviourTest, TurnOffTheMapShowsItsButtonOnceTheUserChooses) {
    Make();
    THarness& h = *iHarness;
    // The word does not hold the row number. Value 1 marks row 1, but row 0 is stored as 2, which
    // the last check of this test shows.
    h.Word(799) = 1;
    h.Open(CSchematicSettingsGadget::KGadgetNumber, nullptr, 1);
    COptionScreen& screen = Screen(54);
    EXPECT_EQ(screen.Selected(), 1);
    // -1 stands for no button text. The first key that moves the mark, here Up from row 1 to row
    // 0, brings the button.
    EXPECT_EQ(screen.ButtonText(1), -1);
    h.Key(KKeyUp);
    EXPECT_EQ(screen.ButtonText(1), 9);
    EXPECT_EQ(screen.Selected(), 0);
    h.Key(KKeySelect);
    EXPECT_EQ(h.Word(799), 2);
}

// Keeps the preferred kind in memory, so that a test can set what the screen reads and see what it
// writes back.
class TProviderPreference : public MSearchProviderPreference {
public:
    int32_t PreferredProviderKind() override { return iKind; }
    void SetPreferredProviderKind(int32_t aKind) override { iKind = aKind; }
    int32_t iKind = 2;
};

TEST_F(OptionBehaviourTest, TheSearchProviderIsTheOnlineServicesAndTheScreenStays) {
    Make();
    THarness& h = *iHarness;
    TProviderPreference preference;
    // The screen reaches the preference through this pointer, which must be set before the screen
    // opens. The object lives on the test's stack, so the pointer is taken back at the end.
    SetSearchProviderPreference(&preference);
    for (int32_t kind : {1, 2}) {
        preference.iKind = kind;
        h.Open(CSetPreferredSearchProvider::KGadgetNumber, nullptr, 1);
        // Rows and kinds run in opposite order: row 0 is kind 2 and row 1 is kind 1. Hence '2'
        // below stores 1, and '1' stores 2.
        EXPECT_EQ(Screen(48).Selected(), kind == 1 ? 1 : 0);
        h.Key(KKeyBack);
    }
    h.Open(CSetPreferredSearchProvider::KGadgetNumber, nullptr, 1);
    h.Key('2');
    h.Key(KKeySelect);
    EXPECT_EQ(preference.iKind, 1);
    // Select stores the kind but does not close the screen, so a second choice can follow without
    // opening it again. Only Back sends the result.
    EXPECT_EQ(h.Current(), CSetPreferredSearchProvider::KGadgetNumber);
    // The settings were saved at once.
    EXPECT_EQ(h.Environment().SettingsSaveDeadline(), 0);
    h.Key('1');
    h.Key(KKeySelect);
    EXPECT_EQ(preference.iKind, 2);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Events(), "result 1");
    SetSearchProviderPreference(nullptr);
}

TEST_F(OptionBehaviourTest, CoordinateFormatEmptiesTheCoordinateTexts) {
    Make();
    THarness& h = *iHarness;
    h.Settings().Text(855)->CopyZ("43 44 N");
    h.Settings().Text(861)->CopyZ("7 25 E");
    h.Open(CUnitSettingsGadget::KGadgetNumber, nullptr, 1);
    h.Key(KKeyBack);  // Back leaves them
    // All seven characters of "43 44 N" are still there: opening the screen and leaving it empties
    // nothing, only a confirmed choice does.
    EXPECT_EQ(h.Settings().Text(855)->Length(), 7);
    h.Open(CUnitSettingsGadget::KGadgetNumber, nullptr, 1);
    h.Key('3');
    h.Key(KKeySelect);
    EXPECT_EQ(h.Word(810), 2);
    EXPECT_EQ(h.Settings().Text(855)->Length(), 0);
    EXPECT_EQ(h.Settings().Text(861)->Length(), 0);
}

TEST_F(OptionBehaviourTest, WithoutAFixWaitingForOneForgetsTheLastPlace) {
    Make();
    THarness& h = *iHarness;
    for (int32_t index : {0, 1}) {
        // A fresh place for each round, because choosing row 0 empties the opener's own record.
        // Row 1 has to leave the kind that `SetPosition` gave it.
        TLocation place;
        place.SetPosition(TPoint(742000, 4373500), 0, nullptr);
        h.Open(CSetNoGpsFixPlanPreference::KGadgetNumber, &place, 1);
        EXPECT_EQ(Screen(73).Selected(), 0);
        h.Key('1' + index);
        h.Key(KKeySelect);
        EXPECT_EQ(place.iKind == ELocationEmpty, index == 0) << index;
    }
}

TEST_F(OptionBehaviourTest, TheCompassScreensWriteNothingWhileTheCompassIsHidden) {
    Make();
    THarness& h = *iHarness;
    h.Feature(159, 1);
    for (int32_t gadget : {CSetCompass::KGadgetNumber, CSetCompassText::KGadgetNumber}) {
        // Set again for each screen, so that the second check does not depend on what the first
        // screen did. The whole word is compared, both halves included.
        h.Word(835) = 0x00010002;
        h.Open(gadget, nullptr, 4);
        h.Key('3');
        h.Key(KKeySelect);
        EXPECT_EQ(h.Events(), "result 4");  // closed all the same
        EXPECT_EQ(h.Word(835), 0x00010002);
    }
}

TEST_F(OptionBehaviourTest, TheStartUpScreenWithAnUnknownValueMarksNothing) {
    Make();
    THarness& h = *iHarness;
    // No row stands for 9. The screen must not fall back to row 0, or a bare Select would
    // overwrite the stored value.
    h.Word(358) = 9;
    h.Open(CSetStartupPreference::KGadgetNumber, nullptr, 1);
    EXPECT_EQ(Screen(129).Selected(), COptionScreen::KNoMark);
    h.Key(KKeySelect);  // nothing to store
    EXPECT_EQ(h.Word(358), 9);
    EXPECT_EQ(h.Events(), "result 1");
}

TEST_F(OptionBehaviourTest, MusicOutputRefusesLineOutWithTheVoiceOnTheRadio) {
    Make();  // model 29 has the radio transmitter
    THarness& h = *iHarness;
    // Passed by address: the screen takes its first mark from this variable and writes the
    // confirmed row back into it. Row 1 is Bluetooth, 2 line out and 3 the radio.
    int32_t choice = 3;
    h.Settings().SetVoiceSpeaker(0);
    h.Open(CSetMusicSpeaker::KGadgetNumber, &choice, 1);
    COptionScreen& screen = Screen(233);
    ASSERT_EQ(screen.RowCount(), 4);
    EXPECT_EQ(screen.Selected(), 3);
    h.Key(KKeyBack);
    // The voice on the radio: line out for the music is refused.
    h.Settings().SetVoiceSpeaker(3);
    choice = 1;
    h.Open(CSetMusicSpeaker::KGadgetNumber, &choice, 1);
    // Empties the message text, so that the next check sees only what key '3' brings up.
    h.TakeFlash();
    h.Key('3');
    EXPECT_EQ(h.TakeFlash(), h.Text("StrNoCombinationLineOutFM"));
    // The refusal comes with the digit key, before any Select, and the mark stays on the row it
    // had.
    EXPECT_EQ(screen.Selected(), 1);
    h.Key(KKeyBack);
    EXPECT_EQ(choice, 1);
    // On line out, the radio is refused the same way.
    h.Settings().SetVoiceSpeaker(2);
    h.Open(CSetMusicSpeaker::KGadgetNumber, &choice, 1);
    h.Key('4');
    EXPECT_EQ(h.TakeFlash(), h.Text("StrNoCombinationLineOutFM"));
    h.Key('1');
    h.Key(KKeySelect);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(h.Settings().GetMusicSpeaker(), 0);
    // Flight mode keeps Bluetooth music off.
    h.Word(390) = 1;
    h.Open(CSetMusicSpeaker::KGadgetNumber, &choice, 1);
    h.Key('2');
    // Unlike the line-out refusal, this one comes at Select. The mark stays on row 1, so once
    // flight mode is off a second Select, without another digit, stores Bluetooth.
    h.Key(KKeySelect);
    EXPECT_EQ(h.Current(), CSetMusicSpeaker::KGadgetNumber);
    EXPECT_NE(h.TakeFlash().find(h.Text("StrBluetooth")), std::string::npos);
    EXPECT_EQ(choice, 0);
    h.Word(390) = 0;
    h.Key(KKeySelect);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(h.Settings().GetMusicSpeaker(), 1);
}

TEST_F(OptionBehaviourTest, VoiceOutputWithoutTheRadioOptionTakesLineOut) {
    Make();  // model 29: the voice cannot go to the radio
    THarness& h = *iHarness;
    // 3 is beyond the last row of this three-row list. Opening the screen already corrects the
    // caller's variable to 2, before any key.
    int32_t choice = 3;
    h.Settings().SetMusicSpeaker(0);
    h.Open(CSetVoiceSpeaker::KGadgetNumber, &choice, 1);
    EXPECT_EQ(Screen(234).RowCount(), 3);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(Screen(234).Selected(), 2);
    h.Key(KKeySelect);
    EXPECT_EQ(h.Settings().GetVoiceSpeaker(), 2);
}

TEST_F(OptionBehaviourTest, VoiceOnTheRadioIsConfirmedFirst) {
    THarnessOptions options;
    // This model offers the fourth row, the radio, which the default model lacks for the voice.
    options.iModel = 22;
    options.iStandIns = {KQuery};
    Make(options);
    THarness& h = *iHarness;
    int32_t choice = 2;
    // Set before the opening, which looks at the music's output: with music on 3, the caller's
    // choice of 2 becomes 3.
    h.Settings().SetMusicSpeaker(3);
    h.Open(CSetVoiceSpeaker::KGadgetNumber, &choice, 1);
    auto& screen = h.Screen<CSetVoiceSpeaker>(234);
    ASSERT_EQ(screen.RowCount(), 4);
    EXPECT_EQ(choice, 3);  // the music is on the radio: the voice goes there too
    h.Key(KKeySelect);
    ASSERT_EQ(h.LastOpened().iGadget, KQuery);
    EXPECT_EQ(h.LastOpened().iCode, CSetVoiceSpeaker::KRadioWarningCode);
    EXPECT_EQ(screen.Question().iMessageText, StringNumberOfName("StrFmInstructionsWarning"));
    EXPECT_EQ(screen.Question().iAffirmativeText, 6);
    EXPECT_EQ(screen.Question().iNegativeText, 10);
    // Back: the choice stays open, nothing stored.
    h.Settings().SetVoiceSpeaker(0);
    // Answer index 1 is the refusal. The voice output was set to 0 while the question was open, so
    // a wrongly stored 3 would show in the check below.
    h.Answer([](void* aRecord) { static_cast<TParamsQueryGadget*>(aRecord)->iAnswerIndex = 1; });
    EXPECT_EQ(h.Current(), CSetVoiceSpeaker::KGadgetNumber);
    EXPECT_EQ(h.Settings().GetVoiceSpeaker(), 0);
    h.Key(KKeySelect);
    h.Answer([](void* aRecord) { static_cast<TParamsQueryGadget*>(aRecord)->iAnswerIndex = 0; });
    EXPECT_EQ(h.Events(), "result 1");
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(h.Settings().GetVoiceSpeaker(), 3);
}

TEST_F(OptionBehaviourTest, FlightModeTwiceChangesNothingTheSecondTime) {
    Make();
    THarness& h = *iHarness;
    h.Word(390) = 0;
    h.Open(CSetFlightMode::KGadgetNumber, nullptr, 1);
    // Drops earlier messages; the text compared after Select must be the one flight mode shows.
    h.TakeFlash();
    h.Key('1');
    h.Key(KKeySelect);
    EXPECT_EQ(h.Word(390), 1);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrAllConnectionsDisabled"));
    const int64_t deadline = h.Environment().SettingsSaveDeadline();
    // Above 0 means a save is still due, whereas the search provider screen leaves 0 after saving
    // at once.
    EXPECT_GT(deadline, 0);
    h.Open(CSetFlightMode::KGadgetNumber, nullptr, 2);
    // Row 0 turns flight mode on and row 1 turns it off, the reverse of the word's values 1 and 0.
    EXPECT_EQ(Screen(241).Selected(), 0);
    h.Key(KKeySelect);
    EXPECT_EQ(h.Events(), "result 2");
    // Confirming the state already in force closes the screen as usual but shows no message.
    EXPECT_EQ(h.TakeFlash(), "");
    EXPECT_EQ(h.Word(390), 1);
    h.Open(CSetFlightMode::KGadgetNumber, nullptr, 3);
    h.Key('2');
    h.Key(KKeySelect);
    EXPECT_EQ(h.Word(390), 0);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrAllConnectionsEnabled"));
}

TEST_F(OptionBehaviourTest, DepartureTimeChoiceAnswersThroughTheOpenersWord) {
    Make();
    THarness& h = *iHarness;
    const struct {
        int32_t iSimple;
        std::vector<const char*> iOptions;
        const char* iPrompt;
    } cases[] = {{0, {"StrNow", "StrSpecifyDepartureTime", "StruseAverage"}, "StrWhenDepart"},
                 {1, {"StrNow", "StrAnotherTimeOrDate"}, "StrWhatTimeDepart"}};
    for (const auto& c : cases) {
        // Set before the opening, as the feature decides both the prompt and the number of rows:
        // three rows at 0, two at 1.
        h.Feature(233, c.iSimple);
        for (int32_t index = 0; index < int32_t(c.iOptions.size()); ++index) {
            // 7 is no row of either list, so the 0 found after opening must have been written by
            // the screen.
            int32_t choice = 7;
            h.Open(CSetDepartureTimeChoice::KGadgetNumber, &choice, 1);
            COptionScreen& screen = Screen(286);
            EXPECT_EQ(choice, 0);  // set at the start
            EXPECT_EQ(screen.PromptText(), StringNumberOfName(c.iPrompt));
            // Fatal on a mismatch, since the option text is then read by index.
            ASSERT_EQ(screen.RowCount(), int32_t(c.iOptions.size()));
            EXPECT_EQ(screen.OptionText(index), StringNumberOfName(c.iOptions[index]));
            h.Key('1' + index);
            h.Key(KKeySelect);
            EXPECT_EQ(choice, index);
        }
    }
}

// Only the first two choices depend on today. On Friday (5) today gives 0 and tomorrow 1; on
// Saturday (6) both give 1, as tomorrow wraps round to Sunday (0); on Sunday tomorrow is Monday
// and gives 0. A weekday is 0 and the weekend 1 on every day.
TEST(SpeedProfileDayTest, WeekendByTheDayChosen) {
    // Today as a weekday (0 Sunday): today, tomorrow, a weekday, the weekend.
    const struct {
        int32_t iToday;
        int32_t iWeekend[4];
    } cases[] = {{0, {1, 0, 0, 1}}, {5, {0, 1, 0, 1}}, {6, {1, 1, 0, 1}}, {3, {0, 0, 0, 1}}};
    for (const auto& c : cases) {
        for (int32_t index = 0; index < 4; ++index)
            EXPECT_EQ(SpeedProfileWeekend(index, c.iToday), c.iWeekend[index]) << c.iToday << " " << index;
    }
}

TEST_F(OptionBehaviourTest, SpeedProfileDaySetsTheDemoMapsSpeeds) {
    Make();
    THarness& h = *iHarness;
    // The map is copied into the harness's own folder and loaded from there. `Os` gives the path
    // for the file system calls, `Sys` the one the navigator's `LoadMap` takes, ended with a
    // backslash.
    const std::string folder = h.iUi.iBridge.iFolder.Os("maps/Monaco");
    std::filesystem::create_directories(folder);
    std::filesystem::copy(NAV_DEMO_MAP_DIR, folder, std::filesystem::copy_options::recursive |
                                                        std::filesystem::copy_options::overwrite_existing);
    const std::string map = h.iUi.iBridge.iFolder.Sys("maps/Monaco") + "\\";
    ASSERT_EQ(h.Environment().LoadMap(Tbuf<512>(map.c_str()), -1), 0);
    // Fetched after `LoadMap`, because the settings belong to the loaded map's data.
    CLineSpeedSettings& speeds = h.Environment().GetMapData()->LineSpeedSettings();
    TDateTime today;
    // The screen works with the real date, so the expected value is computed from the clock too
    // and the test holds on whichever weekday it runs.
    GetClockDateTime(today, 1);
    for (int32_t index = 0; index < 4; ++index) {
        // 9 is neither of the two values the screen can store, so a row that wrote nothing would
        // fail. The switch is cleared for the same reason.
        speeds.iWeekend = 9;
        speeds.SetProfileSwitch(0);
        h.Open(CSetCurrentSpeed::KGadgetNumber, nullptr, 1);
        // Row 0 is marked at each opening, whichever row the round before confirmed.
        EXPECT_EQ(Screen(288).Selected(), 0);
        h.Key('1' + index);
        h.Key(KKeySelect);
        EXPECT_EQ(int32_t(speeds.iWeekend), SpeedProfileWeekend(index, today.DayOfWeek())) << index;
        EXPECT_EQ(speeds.iProfileSwitch, 1);
    }
}

}  // namespace

}  // namespace option_behaviour_test

// The check-box and slider preference pages on the started navigator,
// opened as the preference menus open them: a table of pages (the rows a
// page shows from given settings words and features, the rows toggled with
// the keys, the words after the first bottom button), then the pages whose
// behaviour is more than a row: the slide-show position table, the phone
// deletions with empty and filled lists, the keyboards that refuse to
// close, the safety page's two pages, the music page under the safety lock
// and the status-bar page's position choice and legal notice.
#include <gtest/gtest.h>

#include <set>

#include "app/voices/VoiceManager.h"
#include "device/language/StringNames.h"
#include "guidance/InstructionVoice.h"
#include "foundation/text/TextUtil.h"
#include "render/renderer/MapViewOptions.h"
#include "screens/preferences/SliderPages.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace slider_pages_test {

using namespace tasktest;

namespace {

using TWords = std::vector<std::pair<int32_t, int32_t>>;

struct TPageCase {
    const char* iName;
    int32_t iGadget;
    TWords iFeatures;
    TWords iBefore;
    std::vector<const char*> iRows;  // the labels shown, in order
    std::vector<int32_t> iTicked;    // the rows ticked at start
    std::set<int32_t> iToggle;       // rows toggled before the confirmation
    TWords iAfter;
};

std::vector<TPageCase> Cases() {
    const std::vector<const char*> nameRows = {"StrShowNrBeforeStreet", "StrShowMovingNames", "StrNextStreetname",
                                               "StrShowStreetOnMap"};
    const TWords namesOff = {{872, 0}, {883, 0}, {884, 0}, {844, 0}, {848, 0}};
    auto with = [](TWords aWords, std::pair<int32_t, int32_t> aWord) {
        aWords.push_back(aWord);
        return aWords;
    };
    return {
        // The moving names: 883 on a 2D map, 884 in 3D; the first advanced page writes both.
        {"names 2D", 50, {}, with(namesOff, {659, 1}), nameRows, {}, {1}, {{883, 1}, {884, 0}, {872, 0}}},
        {"names 3D", 50, {}, with(namesOff, {659, 0}), nameRows, {}, {1}, {{883, 0}, {884, 1}}},
        {"names 3D ticked", 50, {}, {{659, 0}, {884, 1}, {883, 0}, {872, 1}}, nameRows, {0, 1}, {0, 1},
         {{872, 0}, {884, 0}, {883, 0}}},
        {"advanced 1", 46, {}, with(namesOff, {659, 1}), nameRows, {}, {1, 3}, {{883, 1}, {884, 1}, {848, 1}}},
        {"short advanced", 49, {{130, 0}}, with(namesOff, {659, 0}), nameRows, {}, {0, 2},
         {{872, 1}, {844, 1}, {884, 0}}},
        {"messages", 154, {}, {{50, 0}, {51, 1}}, {"StrDeleteReadMsg", "StrDeleteSentMsg"}, {1}, {0, 1},
         {{50, 1}, {51, 0}}},
        // Inverted: ticked while the word is 0.
        {"2D/3D", 298, {}, {{663, 1}, {39007, 0}}, {"Str2DShowTravelDirectionAtTop", "Str2D3DAutoSwitchRouteGuidance"},
         {}, {0, 1}, {{663, 0}, {39007, 1}}},
        {"POI", 299, {}, {{665, 1}, {666, 0}}, {"StrShowPoi3D", "StrShowPoi2D"}, {0}, {1}, {{665, 1}, {666, 1}}},
        {"low coverage", 321, {}, {{41916, 0}}, {"StrLowCoverageWarnPrefOption"}, {}, {0}, {{41916, 1}}},
        {"auto-zoom", 297, {}, {{849, 1}, {850, 1}}, {"StrTitleAutoZoom2D", "StrTitleAutoZoom3D"}, {0, 1}, {1},
         {{849, 1}, {850, 0}}},
        // No receiver: the automatic update and the fetch question; the
        // fetch row is ticked while bit 3 of 822 is clear.
        {"traffic", 83, {{145, 0}, {21, 0}}, {{813, 1}, {814, 0}, {816, 0}, {822, 0}},
         {"StrTrafficBoxAutoReplan", "StrTrafficBoxAutoUpdate", "StrTrafficBoxWarnChange", "StrAskFetchTrafficOn"},
         {0, 3}, {2, 3}, {{813, 1}, {814, 0}, {816, 1}, {822, 8}}},
        // Continuous planning takes the re-plan row away and writes 0.
        {"traffic continuous", 83, {{145, 1}}, {{813, 1}, {814, 1}, {816, 0}, {822, 8}},
         {"StrTrafficBoxAutoUpdate", "StrTrafficBoxWarnChange", "StrAskFetchTrafficOn"}, {0}, {2},
         {{813, 0}, {814, 1}, {822, 0}}},
        // Without feature 87 one page of seven rows (model 29 keeps the anti-theft row).
        {"safety", 229, {{87, 0}}, {{658, 0}, {682, 7}, {38153, 0}, {38151, 0}, {38152, 0}, {38288, 0}, {38420, 0},
                                   {38421, 0}, {38553, 0}, {812, 1}},
         {"StrSafetyPreferenceSafetyLock", "StrSafetyPreferenceDrivingBreak", "StrSafetyPreferenceResponsibility",
          "StrSafetyPreferenceChurchSchool", "StrSafetyPreferenceSpeeding", "StrSafetyPreferenceSpeedExceeded",
          "StrSafetyPreferenceAntiTheft"},
         {}, {0, 5}, {{658, 1}, {682, 4}, {38420, 1}, {38421, 80}}},
        // A recorded voice: only the second page of prompts.
        {"prompts", 81, {}, {{39, 1}, {40, 0}, {41, 0}, {836, 0}, {837, 1}, {42, 0}},
         {"StrSpeakFlashMsg", "StrSpeakTips", "StrSpeakTutorials", "StrEnableAheads", "StrEnableKeepLane",
          "StrSpeakSignPosts"},
         {0, 3}, {1, 3, 4}, {{39, 1}, {40, 1}, {836, 1}, {837, 0}}},
        // Model 29 is a car model: no light-sensor rows, the car title.
        {"cradle", 23, {}, {{378, 0}, {373, 1}}, {"StrLinkSchemeToHeadlights", "StrMuteRadio"}, {1}, {0},
         {{378, 1}, {373, 1}}},
        {"power", 238, {}, {{852, 0}}, {"StrPowerlossSwitchesOff"}, {}, {0}, {{852, 1}}},
        {"advanced 2", 47, {{130, 0}}, {{849, 0}, {850, 1}, {354, 0}, {351, 0}},
         {"StrTitleAutoZoom2DShort", "StrTitleAutoZoom3DShort", "StrShowTips"}, {1}, {0, 2},
         {{849, 1}, {850, 1}, {354, 1}, {351, 1}}},
    };
}

class SliderPagesTest : public testing::Test {
protected:
    void SetUp() override {
        iHarness = std::make_unique<THarness>();
        ASSERT_TRUE(iHarness->Started());
    }
    CSliderPage& Page(int32_t aGadget) { return iHarness->Screen<CSliderPage>(aGadget); }
    // Walks the rows from the first, ticking or unticking those named.
    void ToggleRows(const std::set<int32_t>& aRows, int32_t aCount) {
        for (int32_t i = 0; i < aCount; ++i) {
            if (aRows.count(i)) iHarness->Key(' ');
            iHarness->Key(KKeyDown);
        }
    }
    std::unique_ptr<THarness> iHarness;
};

TEST_F(SliderPagesTest, EveryPageShowsAndWritesItsRows) {
    THarness& h = *iHarness;
    for (const TPageCase& c : Cases()) {
        SCOPED_TRACE(c.iName);
        for (const auto& f : c.iFeatures) h.Feature(f.first, f.second);
        for (const auto& w : c.iBefore) h.Word(w.first) = w.second;
        h.Open(c.iGadget, nullptr, 40);
        ASSERT_EQ(h.Current(), c.iGadget);
        CSliderPage& page = Page(c.iGadget);
        ASSERT_EQ(page.RowCount(), int32_t(c.iRows.size()));
        for (int32_t i = 0; i < page.RowCount(); ++i) {
            EXPECT_EQ(std::string(page.GetText(page.Row(i).iLabelText)), h.Text(c.iRows[i])) << i;
            const bool ticked = std::find(c.iTicked.begin(), c.iTicked.end(), i) != c.iTicked.end();
            EXPECT_EQ(page.IsRowTicked(i), ticked ? 1 : 0) << "row " << i;
        }
        std::string picture = std::string("slider-page-") + c.iName;
        std::replace(picture.begin(), picture.end(), ' ', '-');
        std::replace(picture.begin(), picture.end(), '/', '-');
        h.Picture(picture);
        // Back writes nothing.
        ToggleRows(c.iToggle, page.RowCount());
        h.Key(KKeyBack);
        EXPECT_EQ(h.Events(), "result 40");
        for (const auto& w : c.iBefore) EXPECT_EQ(h.Word(w.first), w.second) << "word " << w.first;
        // The first bottom button writes.
        h.Open(c.iGadget, nullptr, 41);
        ToggleRows(c.iToggle, page.RowCount());
        h.Key(6);
        EXPECT_EQ(h.Events(), "result 41");
        for (const auto& w : c.iAfter) EXPECT_EQ(h.Word(w.first), w.second) << "word " << w.first;
    }
}

TEST_F(SliderPagesTest, TheSlideShowSpeedKeepsItsLastPosition) {
    THarness& h = *iHarness;
    const struct {
        int32_t iWord;
        int32_t iPosition;
    } starts[] = {{5000, 4}, {60000, 9}, {-2173000, 10}, {7000, 3}, {0, 3}};
    for (const auto& s : starts) {
        h.Word(360) = s.iWord;
        h.Open(CSlideShowSpeedGadget::KGadgetNumber, nullptr, 3);
        EXPECT_EQ(Page(157).Row(0).iValue, s.iPosition) << s.iWord;
        h.Key(KKeyBack);
    }
    // The last position stands for manual advance and stores -2173 x 1000.
    h.Word(360) = 5000;
    h.Open(157, nullptr, 3);
    h.Key(KKeyEnd);
    Tbuf<64> shown;
    Page(157).FormatValue(Page(157).Row(0), shown);
    EXPECT_EQ(std::string(shown.PtrZ()), h.Text("StrSlideshowManual"));
    h.Picture("slideshow-speed-manual");
    h.Key(6);
    EXPECT_EQ(h.Word(360), -2173 * 1000);
    h.Open(157, nullptr, 3);
    EXPECT_EQ(Page(157).Row(0).iValue, 10);
    // One step left: 60 seconds.
    h.Key(KKeyLeft);
    h.Key(6);
    EXPECT_EQ(h.Word(360), 60000);
}

TEST_F(SliderPagesTest, PhoneDeletionsWithEmptyListsOfferNoCancel) {
    THarness& h = *iHarness;
    for (int32_t w = 43; w <= 48; ++w) h.Word(w) = 1;
    int32_t deletion = 7;
    h.Open(CPhoneDeletions::KGadgetNumber, &deletion, 24196);
    CSliderPage& page = Page(155);
    EXPECT_EQ(deletion, 1);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrNothingToDelete"));
    EXPECT_EQ(page.ButtonText(2), -1);
    ASSERT_EQ(page.RowCount(), 6);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(page.Row(i).iEnabled, 0) << i;
    h.Key(6);
    EXPECT_EQ(deletion, 0);
    EXPECT_EQ(h.Events(), "result 24196");

    // Callers and unread messages present: those rows may change, Cancel is offered.
    CPhoneDeletions::SetListCountsQuery([](CGameEnvironment&) {
        TPhoneListCounts counts;
        counts.iCallers = 3;
        counts.iInbox = 2;
        counts.iUnread = 2;
        return counts;
    });
    h.Feature(71, 1);  // the phone book is managed elsewhere: no contacts row
    h.Open(155, nullptr, 1);
    h.Key(KKeyBack);
    h.Open(155, &deletion, 24196);
    EXPECT_EQ(h.TakeFlash(), "");
    ASSERT_EQ(page.RowCount(), 5);
    EXPECT_EQ(page.ButtonText(2), StringNumberOfName("StrCancel"));
    const std::vector<int32_t> enabled = {1, 0, 0, 0, 1};  // callers, dialled, outbox, read, unread
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(page.Row(i).iEnabled, enabled[i]) << i;
    h.Key(' ');  // the callers row
    h.Key(14);   // Cancel
    EXPECT_EQ(deletion, 1);
    EXPECT_EQ(h.Word(44), 1);
    h.Open(155, &deletion, 24196);
    h.Key(' ');
    h.Key(6);
    EXPECT_EQ(deletion, 0);
    EXPECT_EQ(h.Word(44), 0);
    CPhoneDeletions::SetListCountsQuery(nullptr);
}

TEST_F(SliderPagesTest, KeyboardsWithNoneAllowedLeftRefuseToClose) {
    THarness& h = *iHarness;
    h.Feature(124, 0);
    h.Word(876) = 1;
    h.Word(877) = 1;
    int32_t mask = 1 | 4;  // Latin and Russian may be chosen
    h.Open(CSetKeyboardMode::KGadgetNumber, &mask, 5);
    CSliderPage& page = Page(282);
    ASSERT_EQ(page.RowCount(), 3);
    EXPECT_EQ(page.Row(1).iEnabled, 0);  // Greek is not allowed
    EXPECT_EQ(page.IsRowTicked(0), 1);
    h.Key(' ');  // Latin off
    h.Key(6);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrMustChooseAnyOneKeyboards"));
    EXPECT_EQ(h.Current(), 282);
    EXPECT_EQ(h.Word(876), 1);
    // Russian on: it becomes the current keyboard.
    h.Key(KKeyDown);
    h.Key(KKeyDown);
    h.Key(' ');
    h.Key(6);
    EXPECT_EQ(h.Events(), "result 5");
    EXPECT_EQ(h.Word(876), 4);
    EXPECT_EQ(h.Word(877), 4);
    // With the Chinese keyboards, either sets bit 32 too.
    h.Feature(124, 1);
    mask = -1;
    h.Open(282, &mask, 5);
    ASSERT_EQ(page.RowCount(), 5);
    for (int32_t i = 0; i < 3; ++i) h.Key(KKeyDown);
    h.Key(' ');  // StrChinese, bit 16
    h.Key(6);
    EXPECT_EQ(h.Word(876), 4 | 16 | 32);
    EXPECT_EQ(h.Word(877), 16);
}

TEST_F(SliderPagesTest, TheSafetyPageHasTwoPagesWithFeature87) {
    THarness& h = *iHarness;
    h.Feature(87, 1);
    h.Feature(198, 0);
    for (int32_t w : {658, 38151, 38152, 38153, 38288, 38420, 38421, 38553}) h.Word(w) = 0;
    h.Word(812) = 0;  // miles
    h.Settings().ResetQuickMenuList(38991);
    h.Open(CSafetyPreferences::KGadgetNumber, nullptr, 9);
    auto& page = h.Screen<CSafetyPreferences>(229);
    EXPECT_EQ(page.Page(), 0);
    ASSERT_EQ(page.RowCount(), 3);
    Tbuf<256> first;
    FillText(Tptr(h.Text("StrSafetyPreferencesTitleFmt").c_str()), {1, 2}, first);
    EXPECT_EQ(std::string(page.PromptShown()), std::string(first.PtrZ()));
    h.Key(KKeyDown);
    h.Key(' ');  // the driving break
    h.Key(6);
    EXPECT_EQ(h.Current(), 229);
    EXPECT_EQ(page.Page(), 1);
    EXPECT_EQ(h.Word(38153), 1);
    EXPECT_EQ(page.BreakRefreshes(), 1);
    EXPECT_TRUE(h.Settings().HasQuickMenuItem(180));
    Tbuf<256> second;
    FillText(Tptr(h.Text("StrSafetyPreferencesTitleFmt").c_str()), {2, 2}, second);
    EXPECT_EQ(std::string(page.PromptShown()), std::string(second.PtrZ()));
    ASSERT_EQ(page.RowCount(), 4);
    EXPECT_EQ(std::string(page.GetText(page.Row(0).iLabelText)), h.Text("StrSafetyPreferenceChurchSchool"));
    h.Picture("safety-preferences-page-2");
    h.Key(KKeyDown);
    h.Key(KKeyDown);
    h.Key(' ');  // speed exceeded
    h.Key(6);
    EXPECT_EQ(h.Events(), "result 9");
    EXPECT_EQ(h.Word(38420), 1);
    EXPECT_EQ(h.Word(38421), 50);  // 80 km/h in miles, rounded
}

TEST_F(SliderPagesTest, WithAComputerVoiceThePromptsStartOnTheirFirstPage) {
    THarness& h = *iHarness;
    CPromptSettings::SetComputerVoiceQuery([](CGameEnvironment&) { return 1; });
    h.Feature(13, 0);
    for (int32_t w : {32, 33, 34, 35, 36, 37, 38}) h.Word(w) = 0;
    h.Word(837) = 1;
    h.Word(836) = 0;
    h.Open(CPromptSettings::KGadgetNumber, nullptr, 12);
    auto& page = h.Screen<CPromptSettings>(81);
    EXPECT_EQ(page.Page(), 0);
    // Model 29 hears text messages; no weather without feature 13.
    ASSERT_EQ(page.RowCount(), 6);
    EXPECT_EQ(page.RowOfLabel("StrSpeakIncomingSMS"), 3);
    EXPECT_EQ(page.RowOfLabel("StrSpeakWeather"), -1);
    h.Key(KKeyDown);
    h.Key(' ');  // foreign street names
    h.Key(6);
    EXPECT_EQ(h.Word(33), 1);
    EXPECT_EQ(page.Page(), 1);
    EXPECT_EQ(h.Current(), 81);
    ASSERT_EQ(page.RowCount(), 6);
    // The voice's far announcements: said before the page.
    CVoiceManager* voices = h.Environment().GetVoiceManager();
    ASSERT_NE(voices, nullptr);
    if (!voices->InstructionVoice()) voices->CreateInstructionVoice();
    CInstructionToVoice* converter = voices->InstructionVoice();
    ASSERT_NE(converter, nullptr);
    TAnnouncement far;
    far.iStages = KStageFar;
    far.iInstruction.iType = KPhraseStraight;
    far.iInstruction.iFarPhrase = KPhraseStraight;
    converter->Announce(far, 0);
    EXPECT_GT(converter->SequenceCount(), 0);
    // The aheads row (inverted) unticked and the keep-lane row (inverted)
    // ticked: no far announcements, keep-lane said again.
    for (int32_t i = 0; i < 3; ++i) h.Key(KKeyDown);
    h.Key(' ');
    h.Key(KKeyDown);
    h.Key(' ');
    h.Key(6);
    EXPECT_EQ(h.Events(), "result 12");
    EXPECT_EQ(h.Word(836), 1);
    EXPECT_EQ(h.Word(837), 0);
    EXPECT_EQ(h.Environment().Word837Flag(), 1);
    converter->Announce(far, 0);
    EXPECT_EQ(converter->SequenceCount(), 0);
    CPromptSettings::SetComputerVoiceQuery(nullptr);
}

TEST_F(SliderPagesTest, TheAudioBookSpeedMarksTheOpenersNumber) {
    THarness& h = *iHarness;
    int32_t speed = 2;
    h.Open(CAudioBookSpeeds::KGadgetNumber, &speed, 982);
    auto& screen = h.Screen<COptionScreen>(151);
    ASSERT_EQ(screen.RowCount(), 3);
    EXPECT_EQ(screen.Selected(), 2);
    h.Key('1');
    h.Key(KKeySelect);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(h.Events(), "result 982");
}

TEST_F(SliderPagesTest, TheSlideShowRowObeysTheSafetyLock) {
    THarness& h = *iHarness;
    h.Feature(42, 1);
    h.Word(682) = 0;
    h.Word(683) = 0;
    h.Word(685) = 0;
    h.Word(658) = 1;
    h.Open(CMp3Options::KGadgetNumber, nullptr, 6);
    CSliderPage& page = Page(150);
    ASSERT_EQ(page.RowCount(), 6);
    // The on-screen button takes the map switch with it.
    for (int32_t i = 0; i < 3; ++i) h.Key(KKeyDown);
    h.Key(' ');
    EXPECT_EQ(page.IsRowTicked(4), 1);
    h.Key(KKeyDown);
    h.Key(KKeyDown);
    h.Key(' ');  // the slide-show button
    h.Key(6);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrSafetyEnabled"));
    EXPECT_EQ(h.Current(), 150);
    EXPECT_EQ(page.IsRowTicked(5), 0);
    h.Key(6);
    EXPECT_EQ(h.Events(), "result 6");
    EXPECT_EQ(h.Word(683), 1);
    EXPECT_EQ(h.Word(685), 1);
    EXPECT_EQ(h.Word(682) & 1, 0);
    EXPECT_TRUE(h.Settings().HasQuickMenuItem(10));
}

TEST(StatusbarSettingsTest, ThePositionChoiceOnlyWhereAVerticalBarFits) {
    const struct {
        int32_t iWidth, iHeight;
        bool iChoice;
    } sizes[] = {{480, 272, true}, {320, 240, true}, {480, 240, false}, {272, 480, false}, {800, 480, true},
                 {400, 240, false}, {320, 320, true}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.iWidth << "x" << s.iHeight);
        EXPECT_EQ(CStatusbarSettings::AllowsVerticalBar(s.iWidth, s.iHeight, 29), s.iChoice ? 1 : 0);
    }
    for (const auto& s : {sizes[0], sizes[1], sizes[2]}) {
        SCOPED_TRACE(testing::Message() << s.iWidth << "x" << s.iHeight);
        THarnessOptions options;
        options.iWidth = s.iWidth;
        options.iHeight = s.iHeight;
        options.iStandIns = {225, 121, 24};
        THarness h(options);
        ASSERT_TRUE(h.Started());
        h.Feature(158, 1);
        h.Feature(61, 0);
        h.Feature(159, 0);
        h.Feature(129, 0);
        h.Word(847) = 0;
        h.Word(843) = 0;
        h.Open(CStatusbarSettings::KGadgetNumber, nullptr, 3);
        if (!s.iChoice) {
            EXPECT_EQ(h.Current(), 82);
            EXPECT_TRUE(h.Opened().empty());
            continue;
        }
        ASSERT_EQ(h.LastOpened().iGadget, 225);
        EXPECT_EQ(h.LastOpened().iCode, CStatusbarSettings::KCodePosition);
        auto* choice = static_cast<TParamsChoiceGadget*>(h.LastOpened().iRecord);
        ASSERT_EQ(choice->iCount, 2);
        EXPECT_EQ(choice->iEntries[0].iSelected, 1);
        h.Answer([](void* aRecord) {
            auto* c = static_cast<TParamsChoiceGadget*>(aRecord);
            c->iEntries[0].iSelected = 0;
            c->iEntries[1].iSelected = 1;
        });
        EXPECT_EQ(h.Word(847), 1);
        EXPECT_EQ(h.Current(), 82);
    }
}

TEST(StatusbarSettingsTest, WithoutTheAlternativeBarOnlyTheTimesAreShown) {
    THarnessOptions options;
    options.iWidth = 480;
    options.iHeight = 240;
    options.iStandIns = {121};
    THarness h(options);
    ASSERT_TRUE(h.Started());
    h.Feature(158, 0);
    h.Feature(173, 1);
    h.Word(840) = 1;
    h.Word(843) = 1;  // the notice was shown before
    h.Open(CStatusbarSettings::KGadgetNumber, nullptr, 3);
    auto& page = h.Screen<CStatusbarSettings>(82);
    ASSERT_EQ(page.RowCount(), 3);
    EXPECT_EQ(page.RowOfLabel("StrStatusbarRemainingTime"), 0);
    EXPECT_EQ(page.RowOfLabel("StrStatusbarCurrentTime"), 1);
    EXPECT_EQ(page.RowOfLabel("StrStatusbarArrivalTime"), 2);
    EXPECT_EQ(page.ButtonText(1), StringNumberOfName("StrNext"));
    h.Key(KKeyDown);
    h.Key(' ');
    h.Key(6);
    EXPECT_EQ(h.Word(840), 0);
    EXPECT_TRUE(h.Opened().empty());
    EXPECT_EQ(h.Events(), "result 3");
}

TEST(StatusbarSettingsTest, TheLegalNoticeOnTheFirstConfirmationOnly) {
    THarnessOptions options;
    options.iWidth = 480;
    options.iHeight = 240;
    options.iStandIns = {121, 24};
    THarness h(options);
    ASSERT_TRUE(h.Started());
    h.Feature(158, 1);
    h.Feature(61, 1);
    h.Feature(159, 0);
    h.Feature(129, 0);
    h.Word(843) = 0;
    // The Wendil feature stands while the field is on (word 867).
    h.Word(867) = 1;
    h.Word(868) = 0;
    h.Word(835) = 0x10001;
    h.Open(CStatusbarSettings::KGadgetNumber, nullptr, 3);
    auto& page = h.Screen<CStatusbarSettings>(82);
    ASSERT_EQ(page.RowCount(), 5);
    EXPECT_EQ(page.RowOfLabel("StrStatusbarWendil"), 3);
    EXPECT_EQ(page.IsRowTicked(3), 1);
    EXPECT_EQ(page.IsRowTicked(4), 1);  // the compass shown
    for (int32_t i = 0; i < 4; ++i) h.Key(KKeyDown);
    h.Key(' ');  // the compass hidden
    h.Key(6);
    EXPECT_EQ(h.Word(835), 0x10000);
    EXPECT_EQ(h.Word(868), 1);
    ASSERT_EQ(h.LastOpened().iGadget, 24);
    EXPECT_EQ(h.LastOpened().iCode, CStatusbarSettings::KCodeWendil);
    EXPECT_EQ(page.Warning().iMessageText, StringNumberOfName("StrWendilWarn1"));
    EXPECT_EQ(page.Warning().iHeadingText, StringNumberOfName("StrPLEASENOTE"));
    h.Answer();
    ASSERT_EQ(h.LastOpened().iGadget, 121);
    EXPECT_EQ(h.LastOpened().iCode, CStatusbarSettings::KCodeLegal);
    EXPECT_EQ(h.Word(843), 1);
    h.Answer();
    EXPECT_EQ(h.Events(), "result 3");
    // The second time: the field on at start and the warning shown before:
    // no warning, and no notice.
    h.Open(82, nullptr, 4);
    h.Key(6);
    EXPECT_TRUE(h.Opened().empty());
    EXPECT_EQ(h.Events(), "result 4");
}

}  // namespace

namespace {

TEST(MapDetailTest, TrafficShownRestsTheOtherRows) {
    THarness h;
    ASSERT_TRUE(h.Started());
    TMapViewOptions options;
    options.iShowTraffic = 0;
    h.Word(667) = 1;  // points of interest asked for, but the demo data opens no map: no sets
    h.Word(669) = 0;
    testing::internal::CaptureStdout();
    h.Open(CMapDetailGadget::KGadgetNumber, &options, 111115);
    auto& page = h.Screen<CMapDetailGadget>(21);
    ASSERT_EQ(page.RowCount(), 3);  // no pictures in the picture folder
    EXPECT_EQ(page.IsRowTicked(1), 0);
    EXPECT_EQ(page.ButtonText(2), StringNumberOfName("StrAdvanced"));
    EXPECT_EQ(page.ButtonText(3), StringNumberOfName("StrPOIbutton"));
    page.OnSliderButton(8);
    EXPECT_EQ(h.TakeFlash(), h.Text("StrNoPoiFound"));
    h.Key(KKeyBack);

    // Traffic available and shown: the rows rest and the third button goes;
    // unticking traffic brings them back at once.
    CMapDetailGadget::SetTrafficAvailableQuery([](CGameEnvironment&) { return 1; });
    options.iShowTraffic = 1;
    h.Open(21, &options, 111115);
    EXPECT_EQ(page.Row(1).iEnabled, 0);
    EXPECT_EQ(page.Row(2).iEnabled, 0);
    EXPECT_EQ(page.ButtonText(3), -1);
    h.Key(' ');
    EXPECT_EQ(page.Row(2).iEnabled, 1);
    EXPECT_EQ(page.ButtonText(3), StringNumberOfName("StrPOIbutton"));
    h.Key(KKeyDown);
    h.Key(KKeyDown);
    h.Key(' ');  // favourites
    h.Key(6);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Update() set MapDetails slider #2 to enabled:1\n"), std::string::npos);
    EXPECT_NE(printed.find("HandleHotspotClick() setting: show traffic:0 poi:0 fav:1 sat:0\n"), std::string::npos);
    EXPECT_EQ(options.iShowTraffic, 0);
    EXPECT_EQ(h.Word(669), 1);
    EXPECT_EQ(h.Word(667), 0);
    EXPECT_EQ(h.Events(), "result 111115");
    CMapDetailGadget::SetTrafficAvailableQuery(nullptr);

    // The second button: the advanced details with the same record.
    h.Feature(133, 1);
    h.Feature(177, 0);
    h.Word(671) = 0;
    h.Open(21, &options, 111115);
    h.Key(14);
    ASSERT_EQ(h.Current(), CMapDetailAdvancedGadget::KGadgetNumber);
    auto& advanced = h.Screen<CSliderPage>(22);
    ASSERT_EQ(advanced.RowCount(), 3);
    EXPECT_EQ(std::string(advanced.GetText(advanced.Row(2).iLabelText)), h.Text("StrCOORDINATES"));
    h.Key(' ');  // road names
    h.Key(6);
    EXPECT_EQ(h.Word(671), 1);
    EXPECT_EQ(options.iSpare, 15);
    EXPECT_EQ(h.Current(), 21);
}

}  // namespace

}  // namespace slider_pages_test

// The language chooser on the started navigator: the list without and
// with the Asian fonts, the search that shortens a text nothing begins
// with, choosing and confirming (the language's defaults applied), the
// refused question returning to the start language, the current language
// in mode 0 closing without a question, mode 2 only picking, the defaults
// table checked row by row against the words it writes, and the song of the
// device's own player stopped by a language of another script.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameEnvironment.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "screens/preferences/LanguageChooser.h"
#include "tests/music/MusicTestSupport.h"
#include "tests/tasks/TaskHarness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace language_chooser_test {

using namespace tasktest;

namespace {

constexpr int32_t KChooser = CSetLanGadget::KGadgetNumber;
constexpr int32_t KQuery = 24;

struct TChooserUi {
    explicit TChooserUi(int32_t aAsianFonts = 0) : iUi(Options(aAsianFonts)) {}
    static THarnessOptions Options(int32_t aAsianFonts) {
        THarnessOptions o;
        o.iStandIns = {KQuery};
        o.iFeatures = {{CSetLanGadget::KFeatureAsianFonts, aAsianFonts}};
        return o;
    }
    CSetLanGadget& Screen() { return iUi.Screen<CSetLanGadget>(KChooser); }
    int32_t RowOf(int32_t aName) {
        for (int32_t row = 0; row < Screen().ListedCount(); ++row)
            if (Screen().Listed(row).iName == aName) return row;
        return -1;
    }
    THarness iUi;
    TParamsLanguageChooser iRecord;
};

}  // namespace

TEST(LanguageChooser, TheListWithAndWithoutAsianFonts) {
    for (int32_t fonts : {0, 1}) {
        TChooserUi ui(fonts);
        ASSERT_TRUE(ui.iUi.Started());
        ui.iUi.Open(KChooser, &ui.iRecord, 70);
        ASSERT_EQ(ui.iUi.Current(), KChooser);
        EXPECT_EQ(ui.Screen().ListedCount(), fonts ? 30 : 28);
        EXPECT_EQ(ui.Screen().ItemCount(), fonts ? 30 : 28);
        EXPECT_EQ(ui.RowOf(2069) >= 0, fonts == 1);
        EXPECT_EQ(CSetLanGadget::IsUiLanguageId(&ui.iUi.Environment(), 2070), fonts);
        EXPECT_EQ(CSetLanGadget::IsUiLanguageId(nullptr, 2070), 1);
        EXPECT_EQ(CSetLanGadget::IsUiLanguageId(nullptr, 2071), 0);
        if (!fonts) {
            // "Chin" begins no listed name: it is shortened until something does.
            ui.Screen().SetSearchText(ui.iUi.Text("StrChinese").substr(0, 4).c_str());
            EXPECT_LT(ui.Screen().InputText().ByteLength(), 4);
            EXPECT_EQ(ui.RowOf(2069), -1);
            EXPECT_EQ(ui.iUi.TakeFlash(), ui.iUi.Text("StrNoMatches"));
            // "Ital" finds Italian alone.
            ui.Screen().SetSearchText("Ital");
            ASSERT_EQ(ui.Screen().ListedCount(), 1);
            EXPECT_EQ(ui.Screen().Listed(0).iName, 2046);
            ui.Screen().SetSearchText("");
            const std::string picture = ui.iUi.Picture("language_chooser");
            EXPECT_FALSE(picture.empty());
        }
    }
}

TEST(LanguageChooser, ChoosingAsksAndAppliesTheDefaults) {
    TChooserUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.iUi.Word(2) = 0;  // English
    ui.iUi.Word(38146) = 7;
    ui.iUi.Open(KChooser, &ui.iRecord, 70);
    // The current language in mode 0: closes without question or defaults.
    ui.Screen().SelectItem(ui.RowOf(2041));
    EXPECT_EQ(ui.iUi.Events(), "result 70");
    EXPECT_TRUE(ui.iUi.Opened().empty());
    EXPECT_EQ(ui.iUi.Word(38146), 7);

    // German: switched at once, asked in German.
    ui.iUi.Open(KChooser, &ui.iRecord, 70);
    ui.Screen().SelectItem(ui.RowOf(2042));
    EXPECT_EQ(ui.iUi.Word(2), 1);
    ASSERT_EQ(ui.iUi.Current(), KQuery);
    EXPECT_EQ(ui.iUi.LastOpened().iCode, CSetLanGadget::KConfirmCode);
    EXPECT_EQ(std::string(ui.Screen().Query().iText[0]), ui.iUi.Text("StrDeutsch") + "?");
    // "No": back to English, the list stays.
    ui.iUi.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = 0; });
    EXPECT_EQ(ui.iUi.Word(2), 0);
    EXPECT_EQ(ui.iUi.Current(), KChooser);
    EXPECT_EQ(ui.iUi.Word(38146), 7);
    // German again, "yes": the defaults of index 1.
    ui.Screen().SelectItem(ui.RowOf(2042));
    ui.iUi.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = 1; });
    EXPECT_EQ(ui.iUi.Events(), "result 70");
    EXPECT_EQ(ui.iUi.Word(2), 1);
    const std::pair<int32_t, int32_t> expected[] = {{38146, 2}, {812, 1}, {38144, 0}, {38145, 1}, {805, 0},
                                                   {872, 0},   {875, 3}, {876, 1},   {877, 1}};
    for (const auto& [word, value] : expected) EXPECT_EQ(ui.iUi.Word(word), value) << word;
    EXPECT_EQ(ui.iRecord.iCancelled, 0);
}

// A song plays when a language is confirmed: Russian (another script)
// stops it, German leaves it playing.
TEST(LanguageChooser, ALanguageOfAnotherScriptStopsTheSong) {
    SetMp3ManagerFactory(&test::CRecordingPlayer::New);
    for (const auto& [name, stops] : {std::pair<int32_t, bool>{2067, true}, {2042, false}}) {
        SCOPED_TRACE(name);
        THarnessOptions options = TChooserUi::Options(0);
        options.iBeforeStart = [](const std::string& aFolder) {
            std::filesystem::create_directories(aFolder + "/mp3/One");
            std::ofstream(aFolder + "/mp3/One/01 - Band - First.mp3", std::ios::binary) << std::string(2048, '\0');
        };
        THarness h(options);
        ASSERT_TRUE(h.Started());
        CMusicServer* music = h.Environment().MusicServer();
        ASSERT_TRUE(music && music->Mp3Engine()) << "a unit with the MP3 player";
        test::LoadLibrary(*music);
        test::PlayAll(*music);
        ASSERT_EQ(music->IsActive(), 1);
        h.Word(2) = 0;  // English
        TParamsLanguageChooser record;
        h.Open(KChooser, &record, 70);
        auto& chooser = h.Screen<CSetLanGadget>(KChooser);
        int32_t row = -1;
        for (int32_t r = 0; r < chooser.ListedCount(); ++r)
            if (chooser.Listed(r).iName == name) row = r;
        ASSERT_GE(row, 0);
        chooser.SelectItem(row);
        h.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = 1; });
        EXPECT_EQ(h.Events(), "result 70");
        EXPECT_EQ(music->IsActive(), stops ? 0 : 1);
        EXPECT_EQ(test::CRecordingPlayer::iLast->iCalls.back(), stops ? "stop" : "play 01 - Band - First.mp3");
    }
    SetMp3ManagerFactory(nullptr);
    test::CRecordingPlayer::iLast = nullptr;
}

TEST(LanguageChooser, PickOnlyAndBack) {
    TChooserUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    ui.iUi.Word(2) = 3;
    ui.iRecord.iMode = 2;
    ui.iUi.Open(KChooser, &ui.iRecord, 70);
    ui.Screen().SelectItem(ui.RowOf(2046));
    EXPECT_EQ(ui.iRecord.iChosen, 5);
    EXPECT_EQ(ui.iUi.Word(2), 3);  // never switched
    EXPECT_EQ(ui.iUi.Events(), "result 70");
    ui.iUi.Open(KChooser, &ui.iRecord, 70);
    ui.Screen().OnCancel();
    EXPECT_EQ(ui.iRecord.iChosen, 3);
    EXPECT_EQ(ui.iRecord.iCancelled, 1);
    // Mode 0: Back returns to the start language after a refused question.
    ui.iRecord.Reset();
    ui.iUi.Open(KChooser, &ui.iRecord, 70);
    ui.Screen().SelectItem(ui.RowOf(2045));
    ui.iUi.Answer([](void* r) { static_cast<TParamsQueryGadget*>(r)->iAnswerAffirmative = 0; });
    ui.Screen().OnCancel();
    EXPECT_EQ(ui.iUi.Word(2), 3);
    EXPECT_EQ(ui.iRecord.iCancelled, 1);
}

TEST(LanguageChooser, TheDefaultsTable) {
    TChooserUi ui;
    ASSERT_TRUE(ui.iUi.Started());
    CGameSettings& s = ui.iUi.Settings();
    struct TRow {
        int32_t iLanguage;
        int32_t iMode;
        int32_t iEdition;  // word 73
        int32_t iWords[9];  // 38146, 812 (metric), 38144, 38145, 805, 872, 875, 876, 877
    };
    const TRow rows[] = {
        {0, 0, 0, {2, 0, 0, 0, 1, 1, 1, 1, 1}},   {2, 0, 0, {2, 0, 1, 2, 1, 1, 1, 1, 1}},
        {3, 0, 0, {2, 1, 0, 1, 0, 1, 2, 1, 1}},   {20, 0, 0, {2, 1, 0, 0, 1, 0, 1, 1, 1}},
        {14, 0, 0, {1, 1, 0, 1, 0, 0, 1, 1, 1}},  {21, 0, 0, {1, 1, 0, 1, 0, 0, 3, 1, 1}},
        {25, 0, 0, {1, 1, 0, 2, 0, 0, 1, 1, 1}},  {26, 0, 0, {1, 1, 0, 0, 0, 0, 1, 5, 4}},
        {27, 0, 0, {1, 1, 0, 0, 0, 0, 3, 3, 2}},  {28, 1, 5, {2, 1, 0, 2, 0, 0, 1, 49, 32}},
        {29, 1, 4, {2, 1, 0, 2, 0, 0, 1, 41, 8}},
    };
    const int32_t words[9] = {38146, 812, 38144, 38145, 805, 872, 875, 876, 877};
    for (const TRow& r : rows) {
        s[73] = r.iEdition;
        s[844] = 0;
        s[32] = 0;
        s[38151] = 0;
        s[769] = 1;
        CSetLanGadget::ApplyLanguageDefaults(s, r.iLanguage, r.iMode);
        for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(s[words[i]], r.iWords[i]) << r.iLanguage << " word " << words[i];
        if (r.iLanguage == 28) {
            EXPECT_EQ(s[878], 0);
            EXPECT_EQ(s[769], 0);
            EXPECT_EQ(s[32], 1);      // bit 2: spoken prompts
            EXPECT_EQ(s[38151], 1);   // bit 0
            EXPECT_EQ(s[38154], 1);
        }
        if (r.iLanguage == 29) {
            EXPECT_EQ(s[878], 1);
            EXPECT_EQ(s[844], 1);
            EXPECT_EQ(s[810], 0);
        }
    }
}

}  // namespace language_chooser_test

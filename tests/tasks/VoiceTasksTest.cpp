// The voice selection task and the voice recording task on the started
// navigator with the real voice manager and the user's recordings folder:
// where each mode starts, the chooser record it opens the list or image
// chooser with, the lost voice replaced by one of the current language,
// the own recordings offered afterwards; the recording task's explanations
// the first time and later, going on where the user stopped, and the
// question whether the guidance is to use the recordings; then both flows
// over the real question dialog and the real recording screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/environment/EnvironmentLinks.h"
#include "app/environment/EnvironmentServices.h"
#include "app/voices/VoiceManager.h"
#include "foundation/files/FileHelpers.h"
#include "guidance/VoiceRecordings.h"
#include "screens/voices/VoiceChooser.h"
#include "screens/voices/VoiceList.h"
#include "screens/voices/VoiceRecordingScreen.h"
#include "screens/voices/VoiceScreens.h"
#include "tasks/VoiceTasks.h"
#include "tests/tasks/TaskHarness.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace voice_tasks_test {

using namespace tasktest;

namespace {

constexpr int32_t KWordLanguage = 2;
constexpr int32_t KWordStartupState = 4;
constexpr int32_t KWordSoundOn = 371;
constexpr int32_t KWordSelectedVoice = 674;
constexpr int32_t KWordOwnRecordings = 38147;
constexpr int32_t KWordNothingRecorded = 38148;
constexpr int32_t KWordNextPhrase = 38149;
constexpr int32_t KQuery = 24;
constexpr int32_t KList = 256;
constexpr int32_t KImageChooser = 11;
constexpr int32_t KRecordingScreen = 213;

std::string Utf8(const Tdes& aText) {
    char out[3 * 512 + 1] = {};
    aText.ToUtf8(out, sizeof out);
    std::string path = out;
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
}

// A file at a path as the system writes it (its own separators).
void WriteFile(std::string aPath, const std::string& aBytes) {
    for (char& c : aPath) c = c == '\\' ? '/' : c;
    std::filesystem::create_directories(std::filesystem::path(aPath).parent_path());
    std::ofstream(aPath, std::ios::binary) << aBytes;
    CFileExistsCache::Instance().Clear();
}

// The first recorded voice of the table in a language (no info file, no
// computer voice), -1 when none.
int32_t RecordedVoiceOf(CVoiceManager& aVoices, int32_t aLanguage) {
    for (int32_t i = 0; i < KVoiceTableSize; ++i) {
        const TVoiceInfo info = aVoices.GetVoiceInfo(i);
        if (info.iLanguage == aLanguage && !CVoiceManager::IsComputerVoiceNumber(info.iNumber) &&
            !CVoiceManager::IsVoiceWithInfoFile(info.iNumber))
            return i;
    }
    return -1;
}

// The voice's pack put into the voices folder; the manager forgets what
// it knew of the files.
void InstallVoice(CVoiceManager& aVoices, int32_t aIndex) {
    Tbuf<512> path;
    CVoiceManager::PackPath(aVoices.GetVoiceInfo(aIndex).iNumber, path);
    WriteFile(Utf8(path), std::string("\0\0\0\1\0\0\0\10\0\0\0\10", 12));
    aVoices.Reset();
}

struct TVoiceHarness {
    explicit TVoiceHarness(std::set<int32_t> aStandIns, int32_t aModel = 29) : h(Options(aStandIns, aModel)) {}
    static THarnessOptions Options(std::set<int32_t> aStandIns, int32_t aModel) {
        AddVoiceScreenClasses();
        THarnessOptions options;
        options.iStandIns = aStandIns;
        options.iModel = aModel;
        return options;
    }
    CVoiceManager& Voices() { return *h.Environment().GetVoiceManager(); }
    // The user's recordings, made with the voice recording feature.
    CVoiceRecordingHandler& Recordings() {
        h.Feature(CTask_SelectVoice::KFeatureVoiceRecording, 1);
        h.Environment().Services().CreateVoiceRecordingHandler();
        return *static_cast<CVoiceRecordingHandler*>(h.Environment().Services().VoiceRecordingHandler());
    }
    // The question on top (a stand-in's record).
    const TParamsQueryGadget& Question() {
        return *static_cast<const TParamsQueryGadget*>(h.LastOpened().iRecord);
    }
    void AnswerQuestion(bool aYes) {
        h.Answer([&](void* aRecord) {
            auto* query = static_cast<TParamsQueryGadget*>(aRecord);
            query->iAnswerAffirmative = aYes ? 1 : 0;
            query->iAnswerCancelled = aYes ? 0 : 1;
        });
    }
    // The chooser on top picks a voice, or is left with Back.
    void Choose(int32_t aVoice) {
        h.Answer([&](void* aRecord) {
            auto* chooser = static_cast<TParamsVoiceChooser*>(aRecord);
            chooser->iChosenIndex = aVoice;
            chooser->iClosedByBack = aVoice < 0 ? 1 : 0;
            if (aVoice >= 0) Voices().SetSelectedVoice(aVoice);
        });
    }
    THarness h;
};

TEST(VoiceSelectionTask, EachModeStartsWhereItShould) {
    TVoiceHarness t({KQuery, KList, KImageChooser});
    THarness& h = t.h;
    ASSERT_TRUE(h.Started());
    const int32_t english = RecordedVoiceOf(t.Voices(), 2041 + h.Word(KWordLanguage));
    ASSERT_GE(english, 0);
    InstallVoice(t.Voices(), english);
    const int32_t missing = RecordedVoiceOf(t.Voices(), 2042 + h.Word(KWordLanguage));
    ASSERT_GE(missing, 0);
    ASSERT_FALSE(t.Voices().IsVoiceAvailable(missing));
    const struct {
        const char* iWhat;
        int32_t iMode;  // -1: no record
        int32_t iSoundOn, iSelected, iStartup, iBrowser;
        int32_t iGadget;  // the first screen, -1: closed at once
        int32_t iCode;
        int32_t iEmptyMessage, iComputerOnly, iBackButton;
    } cases[] = {
        {"no record chooses", -1, 1, english, 2, 0, KImageChooser, 0x80000, 3861, 0, 1},
        {"mode 0 in the list", 0, 1, english, 2, 1, KList, 0x80000, 3861, 0, 1},
        {"language changed", 3, 1, english, 2, 1, KList, 0x80000, 3862, 0, 1},
        {"computer voice asked first", 1, 1, english, 2, 0, KQuery, 0x8000C, 0, 0, 0},
        {"check: the voice is there", 2, 1, english, 2, 0, -1, 0, 0, 0, 0},
        {"check with the sound off", 2, 0, missing, 2, 0, -1, 0, 0, 0, 0},
        {"check: nothing chosen yet", 2, 1, -1, 0, 0, KImageChooser, 0x80000, 3862, 0, 0},
        {"check: a lost voice", 2, 1, missing, 2, 0, KQuery, 0x80008, 0, 0, 0},
        {"check: a lost voice at the first start", 2, 1, missing, 0, 0, -1, 0, 0, 0, 0},
        {"check: the voice switched off", 2, 1, -2, 2, 0, -1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iWhat);
        h.Word(KWordSoundOn) = c.iSoundOn;
        h.Word(KWordSelectedVoice) = c.iSelected;
        h.Word(KWordStartupState) = c.iStartup;
        h.Feature(CTask_SelectVoice::KFeatureVoiceBrowser, c.iBrowser);
        int32_t mode = c.iMode;
        h.Open(CTask_SelectVoice::KGadgetNumber, c.iMode < 0 ? nullptr : &mode, 55);
        if (c.iGadget < 0) {
            EXPECT_TRUE(h.Opened().empty());
            EXPECT_EQ(h.Events(), "result 55");
            EXPECT_EQ(h.Word(KWordSelectedVoice), c.iSelected);
            continue;
        }
        ASSERT_EQ(h.Opened().size(), 1u);
        const TOpened opened = h.LastOpened();
        EXPECT_EQ(opened.iGadget, c.iGadget);
        EXPECT_EQ(opened.iCode, c.iCode);
        if (c.iGadget != KQuery) {
            const auto& chooser = *static_cast<const TParamsVoiceChooser*>(opened.iRecord);
            EXPECT_EQ(chooser.iEmptyMessage, c.iEmptyMessage);
            EXPECT_EQ(chooser.iComputerVoicesOnly, c.iComputerOnly);
            EXPECT_EQ(chooser.iBackButton, c.iBackButton);
            EXPECT_EQ(chooser.iTitle, 607);
            EXPECT_EQ(chooser.iDeleteAllowed, 0);
            EXPECT_EQ(chooser.iChosenIndex, -1);
        }
        // Left without a choice: the task ends. The notice of a lost voice
        // has one button, after which the chooser comes.
        if (c.iGadget == KQuery) t.AnswerQuestion(false);
        if (c.iCode == 0x80008) EXPECT_EQ(h.LastOpened().iGadget, KImageChooser);
        if (c.iGadget != KQuery || c.iCode == 0x80008) t.Choose(-1);
        EXPECT_EQ(h.Current(), COpener::KNumber);
        EXPECT_EQ(h.Events(), "result 55");
    }
}

TEST(VoiceSelectionTask, ALostVoiceIsReplacedByOneOfTheLanguageAndAComputerVoiceIsOffered) {
    TVoiceHarness t({KQuery, KList, KImageChooser});
    THarness& h = t.h;
    ASSERT_TRUE(h.Started());
    h.Feature(CTask_SelectVoice::KFeatureVoiceBrowser, 0);
    h.Word(KWordLanguage) = 1;  // German
    const int32_t german = RecordedVoiceOf(t.Voices(), 2042);
    const int32_t lost = RecordedVoiceOf(t.Voices(), 2043);
    ASSERT_GE(german, 0);
    ASSERT_GE(lost, 0);
    InstallVoice(t.Voices(), german);
    h.Word(KWordSoundOn) = 1;
    h.Word(KWordStartupState) = 2;
    h.Word(KWordSelectedVoice) = lost;
    int32_t mode = CTask_SelectVoice::EModeCheck;
    h.Open(CTask_SelectVoice::KGadgetNumber, &mode, 56);
    // The notice: one Continue button under the warning heading.
    ASSERT_EQ(h.LastOpened().iGadget, KQuery);
    EXPECT_EQ(t.Question().iMessageText, 3864);  // StrVoiceNotFound
    EXPECT_EQ(t.Question().iFlags, 7);
    EXPECT_EQ(t.Question().iAffirmativeText, 6);
    EXPECT_FALSE(t.Question().HasNegative());
    t.AnswerQuestion(true);
    // The German voice stands in, and the chooser has no way back.
    EXPECT_EQ(h.Word(KWordSelectedVoice), german);
    ASSERT_EQ(h.LastOpened().iGadget, KImageChooser);
    EXPECT_EQ(h.LastOpened().iCode, 0x80000);
    EXPECT_EQ(static_cast<const TParamsVoiceChooser*>(h.LastOpened().iRecord)->iBackButton, 0);
    t.Choose(german);
    // Without the recording feature nothing more is asked.
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 56");
    EXPECT_EQ(h.Word(KWordSelectedVoice), german);

    // The computer voice: asked under "please note", then the chooser of
    // computer voices.
    mode = CTask_SelectVoice::EModeComputerVoice;
    h.Open(CTask_SelectVoice::KGadgetNumber, &mode, 57);
    ASSERT_EQ(h.LastOpened().iGadget, KQuery);
    EXPECT_EQ(t.Question().iMessageText, 4246);  // StrSelectComputerVoice
    EXPECT_EQ(t.Question().iHeadingText, 981);   // StrPLEASENOTE
    EXPECT_TRUE(t.Question().HasNegative());
    t.AnswerQuestion(true);
    ASSERT_EQ(h.LastOpened().iGadget, KImageChooser);
    const auto& chooser = *static_cast<const TParamsVoiceChooser*>(h.LastOpened().iRecord);
    EXPECT_EQ(chooser.iComputerVoicesOnly, 1);
    EXPECT_EQ(chooser.iEmptyMessage, 3861);
    EXPECT_EQ(chooser.iBackButton, 1);
    t.Choose(-1);
    EXPECT_EQ(h.Events(), "result 57");

    // After a change of language with no voice at all the chooser has no
    // way back either.
    std::filesystem::remove_all(std::filesystem::path(h.iUi.iBridge.iFolder.Os()) / "voices");
    CFileExistsCache::Instance().Clear();
    t.Voices().Reset();
    ASSERT_FALSE(t.Voices().HasAnyVoice());
    mode = CTask_SelectVoice::EModeLanguageChanged;
    h.Open(CTask_SelectVoice::KGadgetNumber, &mode, 58);
    ASSERT_EQ(h.LastOpened().iGadget, KImageChooser);
    EXPECT_EQ(static_cast<const TParamsVoiceChooser*>(h.LastOpened().iRecord)->iBackButton, 0);
    EXPECT_EQ(static_cast<const TParamsVoiceChooser*>(h.LastOpened().iRecord)->iEmptyMessage, 3862);
    t.Choose(-1);
    EXPECT_EQ(h.Events(), "result 58");
}

TEST(VoiceSelectionTask, TheOwnRecordingsAreOfferedAfterAChoice) {
    TVoiceHarness t({KQuery, KList, KImageChooser});
    THarness& h = t.h;
    ASSERT_TRUE(h.Started());
    const int32_t voice = RecordedVoiceOf(t.Voices(), 2041 + h.Word(KWordLanguage));
    InstallVoice(t.Voices(), voice);
    CVoiceRecordingHandler& recordings = t.Recordings();
    ASSERT_GT(recordings.FullCount(), 0);
    h.Feature(CTask_SelectVoice::KFeatureVoiceBrowser, 0);
    // Nothing recorded: the task ends after the choice.
    h.Open(CTask_SelectVoice::KGadgetNumber, nullptr, 60);
    t.Choose(voice);
    EXPECT_EQ(h.Events(), "result 60");
    EXPECT_EQ(h.Opened().size(), 1u);
    // One phrase recorded: the question, whose answer is the switch.
    WriteFile(recordings.RecordingPath(3, 0), "RIFF");
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        h.Word(KWordOwnRecordings) = yes ? 0 : 1;
        h.Open(CTask_SelectVoice::KGadgetNumber, nullptr, 61);
        t.Choose(voice);
        ASSERT_EQ(h.LastOpened().iGadget, KQuery);
        EXPECT_EQ(h.LastOpened().iCode, 0x80005);
        EXPECT_EQ(t.Question().iMessageText, 2282);  // StrAskUseCustomVoice
        EXPECT_EQ(t.Question().iHeadingText, 2263);  // StrCreateNewVoice
        EXPECT_EQ(t.Question().iAffirmativeText, 4);
        EXPECT_EQ(t.Question().iNegativeText, 5);
        t.AnswerQuestion(yes);
        EXPECT_EQ(h.Word(KWordOwnRecordings), yes ? 1 : 0);
        EXPECT_EQ(h.Events(), "result 61");
    }
    // Left with Back: no question.
    h.Open(CTask_SelectVoice::KGadgetNumber, nullptr, 62);
    t.Choose(-1);
    EXPECT_EQ(h.Opened().size(), 1u);
    EXPECT_EQ(h.Events(), "result 62");
    // Without the feature the recordings are not offered.
    h.Feature(CTask_SelectVoice::KFeatureVoiceRecording, 0);
    h.Open(CTask_SelectVoice::KGadgetNumber, nullptr, 63);
    t.Choose(voice);
    EXPECT_EQ(h.Opened().size(), 1u);
    EXPECT_EQ(h.Events(), "result 63");
}

TEST(VoiceRecordingTask, TheExplanationsComeTheFirstTimeOnly) {
    const struct {
        int32_t iModel;
        int32_t iNothingRecorded;
        std::vector<int32_t> iQuestions;
    } cases[] = {
        {29, 1, {2264, 2265, 2267}},  // a microphone: speak after the beep
        {29, 0, {2265}},
        {9, 1, {2264, 2266, 2267}},   // no microphone: connect one
        {9, 0, {2266}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iModel << " " << c.iNothingRecorded);
        TVoiceHarness t({KQuery, KRecordingScreen}, c.iModel);
        THarness& h = t.h;
        ASSERT_TRUE(h.Started());
        const int32_t count = t.Recordings().FilteredCount();
        ASSERT_GT(count, 10);
        h.Word(KWordNothingRecorded) = c.iNothingRecorded;
        h.Word(KWordNextPhrase) = 0;
        h.Open(CTask_VoiceRecording::KGadgetNumber, nullptr, 70);
        std::vector<int32_t> questions;
        while (h.LastOpened().iGadget == KQuery && questions.size() < 5) {
            const TParamsQueryGadget& q = t.Question();
            EXPECT_EQ(q.iHeadingText, 2263);
            EXPECT_EQ(q.iAffirmativeText, 6);  // Continue
            EXPECT_EQ(q.iNegativeText, 8);     // Cancel
            // The first explanation is filled with the phrase count.
            if (q.iMessageText < 0) {
                EXPECT_EQ(std::string(q.iText[0]),
                          "You are going to record " + std::to_string(count) + " phrases in your own voice.");
                questions.push_back(2264);
            } else {
                questions.push_back(q.iMessageText);
            }
            t.AnswerQuestion(true);
        }
        EXPECT_EQ(questions, c.iQuestions);
        // Then the recording screen, with the word set to 0.
        ASSERT_EQ(h.LastOpened().iGadget, KRecordingScreen);
        EXPECT_EQ(h.LastOpened().iCode, 12080110);
        ASSERT_NE(h.LastOpened().iRecord, nullptr);
        EXPECT_EQ(*static_cast<int32_t*>(h.LastOpened().iRecord), 0);
        // Nothing handed back: the task ends without asking, and a save is due.
        h.Answer();
        EXPECT_EQ(h.Events(), "result 70");
        EXPECT_GT(h.Environment().SettingsSaveDeadline(), 0);
    }
    // Cancel at any explanation ends the task.
    for (int32_t at = 0; at < 3; ++at) {
        SCOPED_TRACE(at);
        TVoiceHarness t({KQuery, KRecordingScreen});
        THarness& h = t.h;
        ASSERT_TRUE(h.Started());
        t.Recordings();
        h.Word(KWordNothingRecorded) = 1;
        h.Open(CTask_VoiceRecording::KGadgetNumber, nullptr, 71);
        for (int32_t i = 0; i < at; ++i) t.AnswerQuestion(true);
        t.AnswerQuestion(false);
        EXPECT_EQ(h.Opened().size(), size_t(at + 1));
        EXPECT_EQ(h.Events(), "result 71");
    }
}

TEST(VoiceRecordingTask, GoesOnWhereTheUserStoppedAndOffersTheRecordings) {
    TVoiceHarness t({KQuery, KRecordingScreen});
    THarness& h = t.h;
    ASSERT_TRUE(h.Started());
    const int32_t count = t.Recordings().FilteredCount();
    h.Word(KWordNothingRecorded) = 0;
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        h.Word(KWordNextPhrase) = 5;
        h.Word(KWordOwnRecordings) = 0;
        h.Open(CTask_VoiceRecording::KGadgetNumber, nullptr, 72);
        t.AnswerQuestion(true);  // the microphone
        ASSERT_EQ(h.LastOpened().iGadget, KQuery);
        EXPECT_EQ(h.LastOpened().iCode, 12080201);
        EXPECT_EQ(std::string(t.Question().iText[0]),
                  "You recorded 5 of " + std::to_string(count) + " phrases. Continue with phrase 6?");
        EXPECT_EQ(t.Question().iAffirmativeText, 4);
        EXPECT_EQ(t.Question().iNegativeText, 5);
        t.AnswerQuestion(goOn);
        // "No" starts from the first phrase again; either way the screen opens.
        EXPECT_EQ(h.Word(KWordNextPhrase), goOn ? 5 : 0);
        ASSERT_EQ(h.LastOpened().iGadget, KRecordingScreen);
        EXPECT_EQ(h.LastOpened().iCode, 12080110);
        // Recordings the guidance does not use yet: the question.
        h.Answer([](void* aWord) { *static_cast<int32_t*>(aWord) = 1; });
        ASSERT_EQ(h.LastOpened().iGadget, KQuery);
        EXPECT_EQ(h.LastOpened().iCode, 12080200);
        EXPECT_EQ(t.Question().iMessageText, 2282);
        t.AnswerQuestion(goOn);
        EXPECT_EQ(h.Word(KWordOwnRecordings), goOn ? 1 : 0);
        EXPECT_EQ(h.Events(), "result 72");
    }
    // The last phrase, or beyond the list: no question, straight to the screen.
    for (const int32_t next : {0, count, count + 3}) {
        SCOPED_TRACE(next);
        h.Word(KWordNextPhrase) = next;
        h.Open(CTask_VoiceRecording::KGadgetNumber, nullptr, 73);
        t.AnswerQuestion(true);
        EXPECT_EQ(h.LastOpened().iGadget, KRecordingScreen);
        h.Answer();
        EXPECT_EQ(h.Events(), "result 73");
    }
}

TEST(VoiceTasks, OverTheRealDialogAndRecordingScreen) {
    TVoiceHarness t({});
    THarness& h = t.h;
    ASSERT_TRUE(h.Started());
    CVoiceRecordingHandler& recordings = t.Recordings();
    h.Word(KWordNothingRecorded) = 0;
    h.Word(KWordNextPhrase) = 0;
    h.Word(KWordOwnRecordings) = 0;
    h.Open(CTask_VoiceRecording::KGadgetNumber, nullptr, 80);
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    h.Picture("voice-recording-task-microphone");
    h.Key('Y');
    ASSERT_EQ(h.Current(), CVoiceRecordingGadget::KGadgetNumber);
    auto& screen = h.Screen<CVoiceRecordingGadget>(CVoiceRecordingGadget::KGadgetNumber);
    EXPECT_EQ(screen.Phrase(), 0);
    // Two phrases on, the record button pressed; a phrase recorded (as the
    // recorder leaves it): leaving the screen asks whether the guidance is
    // to use the recordings.
    h.Key(23);
    h.Key(23);
    EXPECT_EQ(screen.Phrase(), 2);
    WriteFile(recordings.RecordingPath(0, 1), "RIFF");
    ASSERT_EQ(recordings.HasAnyRecording(1), 1) << recordings.RecordingPath(0, 1);
    h.Key(13);
    EXPECT_EQ(recordings.HasAnyRecording(1), 1);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Word(KWordNextPhrase), 3);
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    h.Picture("voice-recording-task-use-recordings");
    h.Key('Y');
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Word(KWordOwnRecordings), 1);
    EXPECT_EQ(h.Events(), "result 80");
    // The next run offers to go on at phrase 4.
    h.Open(CTask_VoiceRecording::KGadgetNumber, nullptr, 82);
    h.Key('Y');
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    h.Picture("voice-recording-task-continue");
    h.Key('N');
    EXPECT_EQ(h.Word(KWordNextPhrase), 0);
    ASSERT_EQ(h.Current(), CVoiceRecordingGadget::KGadgetNumber);
    EXPECT_EQ(screen.Phrase(), 0);
    h.Key(KKeyBack);
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Events(), "result 82");

    // The selection task over the real notice and the real voice image
    // chooser, with the demo data's generated voices in the folder: the
    // selected voice's pack has gone, the German voice stands in, it is
    // applied and loaded, and the recordings are offered.
    const std::filesystem::path voices = std::filesystem::path(h.iUi.iBridge.iFolder.Os()) / "voices";
    std::filesystem::create_directories(voices);
    for (const auto& entry : std::filesystem::directory_iterator(std::string(NAV_DEMO_DATA_DIR) + "voices"))
        std::filesystem::copy_file(entry.path(), voices / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    CFileExistsCache::Instance().Clear();
    t.Voices().Reset();
    const int32_t german = t.Voices().FindVoiceForLanguage(2042);
    ASSERT_GE(german, 0);
    EXPECT_STREQ(t.Voices().GetVoiceInfo(german).iName, "Deutsch");
    const int32_t lost = RecordedVoiceOf(t.Voices(), 2043);
    ASSERT_FALSE(t.Voices().IsVoiceAvailable(lost));
    h.Feature(CTask_SelectVoice::KFeatureVoiceBrowser, 0);
    h.Word(KWordLanguage) = 1;
    h.Word(KWordSoundOn) = 1;
    h.Word(KWordStartupState) = 2;
    h.Word(KWordSelectedVoice) = lost;
    h.Word(KWordOwnRecordings) = 0;
    int32_t mode = CTask_SelectVoice::EModeCheck;
    h.Open(CTask_SelectVoice::KGadgetNumber, &mode, 81);
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    h.Picture("voice-selection-task-voice-not-found");
    h.Key('Y');
    ASSERT_EQ(h.Current(), CImgChoiceVoice::KGadgetNumber);
    EXPECT_EQ(h.Word(KWordSelectedVoice), german);
    auto& chooser = h.Screen<CImgChoiceVoice>(CImgChoiceVoice::KGadgetNumber);
    EXPECT_EQ(chooser.VoiceOfItem(chooser.Current()), german);
    h.Picture("voice-selection-task-chooser");
    h.Key(KKeySelect);
    ASSERT_EQ(h.Current(), CGenericQueryGadget::KGadgetNumber);
    EXPECT_EQ(h.Word(KWordSelectedVoice), german);
    EXPECT_NE(h.Environment().DeviceLinks().LoadedVoicePack(), nullptr);
    h.Picture("voice-selection-task-own-recordings");
    h.Key('N');
    EXPECT_EQ(h.Current(), COpener::KNumber);
    EXPECT_EQ(h.Word(KWordOwnRecordings), 0);
    EXPECT_EQ(h.Events(), "result 81");
}

}  // namespace

}  // namespace voice_tasks_test

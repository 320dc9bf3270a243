// The own-voice recording screen and the sound recording screen on the
// started navigator with the desktop sound recorder: with a microphone that
// never starts, the request is given up after 30 s; recording from a WAV
// file on the virtual clock, a recording is cut at 10 s; the phrases wrap;
// music that plays gives way to either screen, held by the environment's
// music server while the settings let music give way to the voice.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "guidance/VoiceRecordings.h"
#include "music/MusicServer.h"
#include "music/mp3/MP3Engine.h"
#include "screens/voices/SoundBrowser.h"
#include "screens/voices/VoiceRecordingScreen.h"
#include "tests/music/MusicTestSupport.h"
#include "tests/screens/voices/VoiceScreensTestSupport.h"

namespace {

using voicetest::TOptions;
using voicetest::TVoiceUi;

constexpr int32_t KFramesPerSecond = 20;  // each bridge frame idles 50 ms of virtual time

// The data bytes of a WAV file the recorder wrote (0 when none).
int64_t WavDataBytes(std::string aPath) {
    for (char& c : aPath) c = c == '\\' ? '/' : c;  // the system's separators
    const std::string bytes = voicetest::ReadText(aPath);
    const size_t data = bytes.find("data");
    return data == std::string::npos || bytes.size() < data + 8 ? 0 : int64_t(bytes.size() - data - 8);
}

TOptions RecordingOptions(const std::string& aInput = "") {
    TOptions options;
    options.iFeatures = {"VoiceRecording=true"};
    options.iRecorderInput = aInput;
    options.iWords = {{38147, 0}};  // the own recordings are not in use yet
    options.iGeneratedVoices = true;  // the phrases are spoken by the English voice
    return options;
}

TEST(VoiceRecording, ARecordingThatNeverStartsIsGivenUpAfterThirtySeconds) {
    TVoiceUi ui(RecordingOptions());
    ASSERT_TRUE(ui.Started());
    CVoiceRecordingHandler* handler =
        static_cast<CVoiceRecordingHandler*>(ui.Environment().Services().VoiceRecordingHandler());
    ASSERT_NE(handler, nullptr);
    int32_t word = 0;
    ui.Open(CVoiceRecordingGadget::KGadgetNumber, &word, 7);
    auto* screen = ui.Screen<CVoiceRecordingGadget>(CVoiceRecordingGadget::KGadgetNumber);
    ASSERT_NE(screen, nullptr);
    ASSERT_GT(screen->PhraseCount(), 10);
    EXPECT_EQ(screen->Phrase(), 0);
    // The phrase it starts with was played.
    EXPECT_TRUE(ui.Environment().GetSoundManager()->IsBusy() || ui.Environment().GetSoundManager()->IsPlaying());
    ui.FramesWithWorker(5 * KFramesPerSecond);  // the phrase spoken
    ASSERT_EQ(screen->State(), 0);
    ui.Picture("voice-recording-idle");
    ui.Tap(ui.HotspotCentre(CVoiceRecordingGadget::KRecordButton));
    EXPECT_EQ(word, 1);
    ASSERT_EQ(screen->State(), 1);
    const int64_t requested = ui.Now();
    // Still waiting just before 30 s; given up just after.
    while (ui.Now() - requested < 29900) ui.FramesWithWorker(1);
    EXPECT_EQ(screen->State(), 1);
    while (ui.Now() - requested <= 30000) ui.FramesWithWorker(1);
    ui.Frames(1);
    EXPECT_EQ(screen->State(), 0);
    EXPECT_EQ(ui.FlashText(), "Recording failed");
    EXPECT_EQ(handler->HasAnyRecording(1), 0);
    // Nothing recorded: the next opening starts at the first phrase again.
    ui.Key(27);
    EXPECT_NE(ui.Current(), CVoiceRecordingGadget::KGadgetNumber);
    EXPECT_EQ(word, 0);
    EXPECT_EQ((*ui.Environment().GetSettings())[38149], 0);
    EXPECT_EQ((*ui.Environment().GetSettings())[38148], 1);
}

TEST(VoiceRecording, ARecordingIsCutAtTenSecondsAndThePhrasesWrap) {
    test::TTempFolder input;
    const std::string microphone = input.Os("microphone.wav");
    voicetest::WriteToneWav(microphone, 2.0);  // repeated for as long as it records
    TOptions options = RecordingOptions(microphone);
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    CVoiceRecordingHandler* handler =
        static_cast<CVoiceRecordingHandler*>(ui.Environment().Services().VoiceRecordingHandler());
    ASSERT_NE(handler, nullptr);
    int32_t word = 0;
    const int32_t count = handler->FilteredCount();
    (*ui.Environment().GetSettings())[38149] = count - 1;  // the last phrase
    ui.Open(CVoiceRecordingGadget::KGadgetNumber, &word, 7);
    auto* screen = ui.Screen<CVoiceRecordingGadget>(CVoiceRecordingGadget::KGadgetNumber);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Phrase(), count - 1);
    // Next on the last phrase shows the first; previous on the first the last.
    ui.Key(39);
    EXPECT_EQ(screen->Phrase(), 0);
    ui.Key(37);
    EXPECT_EQ(screen->Phrase(), count - 1);
    ui.Key(39);
    ui.Key(39);
    ASSERT_EQ(screen->Phrase(), 1);
    ui.FramesWithWorker(5 * KFramesPerSecond);
    ASSERT_EQ(screen->State(), 0);

    ui.Tap(ui.HotspotCentre(CVoiceRecordingGadget::KRecordButton));
    ASSERT_TRUE(screen->State() == 1 || screen->State() == 2) << screen->State();  // asked for, or already started
    for (int32_t i = 0; i < 100 && screen->State() == 1; ++i) ui.FramesWithWorker(1);
    ASSERT_EQ(screen->State(), 2);
    EXPECT_EQ(ui.FlashText(), "Recording...");
    ui.Picture("voice-recording-recording");
    const int64_t started = ui.Now();
    while (ui.Now() - started < 9900) ui.FramesWithWorker(1);
    EXPECT_EQ(screen->State(), 2);
    // Cut just after 10 s, then written out.
    for (int32_t i = 0; i < 200 && screen->State() != 0; ++i) ui.FramesWithWorker(1);
    EXPECT_EQ(screen->State(), 0);
    EXPECT_LE(ui.Now() - started, 10500);
    ASSERT_TRUE(handler->HasRecording(1, 1));
    const std::string file = handler->RecordingPath(1, 1);
    const double seconds = double(WavDataBytes(file)) / (22050 * 2);
    EXPECT_NEAR(seconds, 10.0, 0.2) << file;
    RecordProperty("recorded_seconds", std::to_string(seconds));
    // The recorded phrase offers Delete.
    EXPECT_EQ(screen->ButtonText(3), 27);
    // Closing: own recordings exist that are not used yet; the next opening
    // continues after this phrase.
    ui.Key(27);
    EXPECT_EQ(word, 1);
    EXPECT_EQ((*ui.Environment().GetSettings())[38149], 2);
    EXPECT_EQ((*ui.Environment().GetSettings())[38148], 0);
    // Deleting it.
    (*ui.Environment().GetSettings())[38149] = 1;
    ui.Open(CVoiceRecordingGadget::KGadgetNumber, &word, 7);
    ui.FramesWithWorker(5 * KFramesPerSecond);
    screen->HandleCommand(6);
    EXPECT_EQ(ui.FlashText(), "Recording deleted");
    EXPECT_FALSE(handler->HasRecording(1, 1));
    EXPECT_NE(screen->ButtonText(3), 27);
}

TEST(SoundRecording, ASoundFileRecordedPlayedAndDeleted) {
    test::TTempFolder input;
    const std::string microphone = input.Os("microphone.wav");
    voicetest::WriteToneWav(microphone, 2.0);
    TVoiceUi ui(RecordingOptions(microphone));
    ASSERT_TRUE(ui.Started());
    TParamsSoundRecording record;
    record.iPath.CopyZ((ui.Folder() + "/sounds/mywarning.wav").c_str());
    std::filesystem::create_directories(ui.Folder() + "/sounds");
    record.iMessage = 745;
    ui.Open(CSndRecordingGadget::KGadgetNumber, &record, 7);
    auto* screen = ui.Screen<CSndRecordingGadget>(CSndRecordingGadget::KGadgetNumber);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ButtonText(1), 8);  // nothing recorded: Cancel only
    EXPECT_EQ(screen->ButtonText(2), -1);
    EXPECT_EQ(screen->HeightClass(), 2);  // 272 high
    EXPECT_EQ(screen->ShapeClass(), 3);   // 480 wide: 1.76 times the height
    EXPECT_EQ(screen->TextFont(), 7);
    ui.Picture("sound-recording-idle");
    ui.Tap(ui.HotspotCentre(CSndRecordingGadget::KRecordButton));
    ASSERT_TRUE(screen->State() == 1 || screen->State() == 2) << screen->State();
    for (int32_t i = 0; i < 100 && screen->State() == 1; ++i) ui.FramesWithWorker(1);
    ASSERT_EQ(screen->State(), 2);
    const int64_t started = ui.Now();
    // Stopped by the user after 3 s.
    while (ui.Now() - started < 3000) ui.FramesWithWorker(1);
    ui.Tap(ui.HotspotCentre(CSndRecordingGadget::KRecordButton));
    const double stoppedAfter = double(ui.Now() - started) / 1000;
    for (int32_t i = 0; i < 200 && screen->State() != 0; ++i) ui.FramesWithWorker(1);
    EXPECT_EQ(screen->State(), 0);
    EXPECT_EQ(record.iRecordingExists, 1);
    // As long as it recorded: from the start to the stop (the tap's frames).
    const double seconds = double(WavDataBytes(ui.Folder() + "/sounds/mywarning.wav")) / (22050 * 2);
    EXPECT_GE(seconds, 3.0);
    EXPECT_LE(seconds, stoppedAfter + 0.2);
    EXPECT_EQ(screen->ButtonText(1), 9);     // Finished
    EXPECT_EQ(screen->ButtonText(2), 2279);  // Play
    EXPECT_EQ(screen->ButtonText(3), 27);    // Delete
    ui.Tap(ui.HotspotCentre(CTitledGadget::KButton2));
    EXPECT_TRUE(ui.Environment().GetSoundManager()->IsBusy() || ui.Environment().GetSoundManager()->IsPlaying());
    ui.FramesWithWorker(5 * KFramesPerSecond);
    ui.Tap(ui.HotspotCentre(CTitledGadget::KButton3));
    EXPECT_EQ(record.iRecordingExists, 0);
    EXPECT_EQ(ui.FlashText(), "Recording deleted");
    EXPECT_FALSE(std::filesystem::exists(ui.Folder() + "/sounds/mywarning.wav"));
    EXPECT_EQ(screen->ButtonText(1), 8);
    EXPECT_EQ(screen->ButtonText(2), -1);
}

// Without a microphone the sound recording screen gives up after 30 s too,
// and on a device without the recording feature it records nothing.
TEST(SoundRecording, NoRecorderNoRecording) {
    TOptions options;
    options.iFeatures = {"VoiceRecording=false"};  // the sound manager has no recorder
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    TParamsSoundRecording record;
    record.iPath.CopyZ((ui.Folder() + "/sounds/mywarning.wav").c_str());
    ui.Open(CSndRecordingGadget::KGadgetNumber, &record, 7);
    auto* screen = ui.Screen<CSndRecordingGadget>(CSndRecordingGadget::KGadgetNumber);
    ASSERT_NE(screen, nullptr);
    ui.Frames(2);
    EXPECT_EQ(screen->State(), 3);  // the record button dimmed
    ui.Tap(ui.HotspotCentre(CSndRecordingGadget::KRecordButton));
    EXPECT_EQ(screen->State(), 3);
    EXPECT_FALSE(std::filesystem::exists(ui.Folder() + "/sounds/mywarning.wav"));
}

// The recording player, run by the scheduler as the platform's is.
class CTickingPlayer : public test::CRecordingPlayer {
public:
    static CMp3Manager* New() { return iLast = new CTickingPlayer; }
    void RunL() override {
        After(0);
        if (iObserver) iObserver->OnPlayerTick();
    }
};

// A song of the demo data plays when either recording screen opens: with
// settings word 52 bit 2 (music gives way to the voice) the music is held
// and stays paused after the own-voice screen's first phrase was spoken;
// without it the music plays on.
TEST(RecordingScreens, MusicGivesWayToTheRecording) {
    struct TCase {
        const char* iName;
        int32_t iScreen;
        bool iGivesWay;
    };
    const TCase cases[] = {
        {"own voice, music gives way", CVoiceRecordingGadget::KGadgetNumber, true},
        {"own voice, music plays on", CVoiceRecordingGadget::KGadgetNumber, false},
        {"sound file, music gives way", CSndRecordingGadget::KGadgetNumber, true},
        {"sound file, music plays on", CSndRecordingGadget::KGadgetNumber, false},
    };
    SetMp3ManagerFactory(&CTickingPlayer::New);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        TOptions options = RecordingOptions();
        options.iFeatures.push_back("MP3=true");
        options.iFiles = [](const std::string& aFolder) {
            std::filesystem::copy(std::string(NAV_DEMO_DATA_DIR) + "mp3", aFolder + "/mp3",
                                  std::filesystem::copy_options::recursive);
        };
        TVoiceUi ui(options);
        ASSERT_TRUE(ui.Started());
        CMusicServer* music = ui.Environment().MusicServer();
        ASSERT_TRUE(music && music->Mp3Engine());
        test::LoadLibrary(*music);
        test::PlayAll(*music);
        ui.Frames(KFramesPerSecond);
        ASSERT_EQ(music->IsActive(), 1);
        ASSERT_EQ(music->IsPaused(), 0);
        int32_t& audio = (*ui.Environment().GetSettings())[52];
        audio = c.iGivesWay ? audio | 4 : audio & ~4;
        int32_t word = 0;
        TParamsSoundRecording record;
        record.iPath.CopyZ((ui.Folder() + "/sounds/mywarning.wav").c_str());
        if (c.iScreen == CVoiceRecordingGadget::KGadgetNumber) ui.Open(c.iScreen, &word, 7);
        else ui.Open(c.iScreen, &record, 7);
        ASSERT_EQ(ui.Current(), c.iScreen);
        ui.FramesWithWorker(5 * KFramesPerSecond);  // the first phrase spoken
        EXPECT_EQ(music->IsPaused(), c.iGivesWay ? 1 : 0);
        EXPECT_EQ(music->IsActive(), 1);
    }
    SetMp3ManagerFactory(nullptr);
    test::CRecordingPlayer::iLast = nullptr;
}

} // namespace

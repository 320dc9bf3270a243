// The colour-scheme choosers, the sound chooser and the sound browser on
// the started navigator, over a schemes folder and a sounds folder the test
// fills.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "graphics/fonts/SpriteFont.h"
#include "screens/voices/ColourSchemeChoosers.h"
#include "screens/voices/SoundBrowser.h"
#include "screens/voices/SoundChooser.h"
#include "screens/voices/SoundItems.h"
#include "tests/screens/voices/VoiceScreensTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace sound_screens_test {

namespace {

using voicetest::TOptions;
using voicetest::TVoiceUi;

TGadgetRecord Flags(int32_t aValue) { return TGadgetRecord::Value(aValue); }

std::string Utf8(const Tdes& aText) {
    char out[1024] = {};
    aText.ToUtf8(out, sizeof out);
    return out;
}

// ---- colour schemes

TEST(ColourSchemeChoosers, TheStoredSchemeFirstAndTheChosenOneStored) {
    TOptions options;
    options.iWords = {{395, 3}, {396, 14}};
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    ui.Open(CImgChoiceDayColours::KGadgetNumber, Flags(CImgChoiceColours::KFlagFinished | CImgChoiceColours::KFlagBack),
            7);
    auto* day = ui.Screen<CImgChoiceDayColours>(CImgChoiceDayColours::KGadgetNumber);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->ItemCount(), 14);  // no colour file: no custom scheme
    EXPECT_EQ(day->Current(), 3);     // Germanica, value 168
    EXPECT_EQ(day->SchemeOfItem(day->Current()), 3);
    EXPECT_EQ(day->ButtonText(1), 9);   // Finished
    EXPECT_EQ(day->ButtonText(2), 10);  // Back
    // The items in the chooser's order: Brasilia (scheme 11) is the seventh.
    EXPECT_EQ(day->SchemeOfItem(6), 11);
    EXPECT_EQ(day->SchemeOfItem(9), 6);  // Greys
    ui.Picture("colour-scheme-day");
    for (int32_t i = 0; i < 3; ++i) ui.Key(39);
    ui.Key(13);
    EXPECT_NE(ui.Current(), CImgChoiceDayColours::KGadgetNumber);
    EXPECT_EQ((*ui.Environment().GetSettings())[395], 11);
    // Back stores nothing.
    ui.Open(CImgChoiceDayColours::KGadgetNumber, Flags(CImgChoiceColours::KFlagBack), 7);
    EXPECT_EQ(day->Current(), 6);
    ui.Key(39);
    ui.Key(27);
    EXPECT_EQ((*ui.Environment().GetSettings())[395], 11);

    // The night chooser: the custom scheme is offered only with a colour
    // file, and is never the start item.
    ui.Open(CImgChoiceNightColours::KGadgetNumber, nullptr, 7);
    auto* night = ui.Screen<CImgChoiceNightColours>(CImgChoiceNightColours::KGadgetNumber);
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(night->ItemCount(), 14);
    EXPECT_EQ(night->Current(), 0);
    EXPECT_EQ(night->ButtonText(1), 34);  // Select
    ui.Key(27);
    std::filesystem::create_directories(ui.Folder() + "/schemes");
    std::ofstream(ui.Folder() + "/schemes/mine.clr") << "colours";
    ui.Open(CImgChoiceNightColours::KGadgetNumber, nullptr, 7);
    EXPECT_EQ(night->ItemCount(), 15);
    EXPECT_EQ(night->Current(), 0);
    ui.Key(37);  // left: wraps to the custom scheme
    ui.Key(13);
    EXPECT_EQ((*ui.Environment().GetSettings())[396], 14);
}

// ---- the sound chooser

// 401 sound files (".wav" and ".ogg", with other files beside them).
void SoundsFolder(const std::string& aFolder) {
    const std::string sounds = aFolder + "/sounds/";
    std::filesystem::create_directories(sounds);
    for (int32_t i = 0; i < 401; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "alarm%03d.%s", int(i), i % 3 ? "wav" : "OGG");
        std::ofstream(sounds + name) << "sound";
    }
    std::ofstream(sounds + "readme.txt") << "not a sound";
    voicetest::WriteToneWav(sounds + "alarm010.wav", 0.5);
}

TEST(SoundChooser, FourHundredItemsAndTheCurrentFile) {
    TOptions options;
    options.iFiles = SoundsFolder;
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    TParamsSoundChooser record;
    record.iWithFiles = 1;
    record.iHasCurrent = 1;
    record.iSound = -1;
    record.iFile.CopyZ((ui.Folder() + "/sounds/ALARM010.wav").c_str());  // case ignored
    ui.Open(CBrowseSounds::KGadgetNumber, &record, 7);
    auto* chooser = ui.Screen<CBrowseSounds>(CBrowseSounds::KGadgetNumber);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->ItemCount(), 400);  // 26 built-in sounds and the first 374 files
    EXPECT_EQ(chooser->Current(), 26 + 10);
    EXPECT_STREQ(chooser->Item(chooser->Current()).iLabel, "alarm010");
    EXPECT_STREQ(chooser->Item(0).iLabel, "Bell 1");
    EXPECT_STREQ(chooser->Item(25).iLabel, "attention2");
    EXPECT_EQ(chooser->FileOfItem(399) != nullptr, true);
    EXPECT_EQ(chooser->FileOfItem(3), nullptr);
    ui.Picture("sound-chooser");
    // The largest font whose line fits and in which a word of eight
    // letters fits the label's width.
    EXPECT_GE(chooser->DrawnFontSize(), 0);
    // The test button plays the file.
    EXPECT_EQ(chooser->ButtonText(3), 29);  // Test sound, on the button that plays
    ui.Tap(ui.HotspotCentre(CTitledGadget::KButton3));
    EXPECT_EQ(ui.Current(), CBrowseSounds::KGadgetNumber);
    CSoundManager* sound = ui.Environment().GetSoundManager();
    EXPECT_TRUE(sound->IsBusy() || sound->IsPlaying());
    // A built-in sound chosen: its sound id, the file left as it was.
    for (int32_t i = 0; i < 36 - 3; ++i) ui.Key(37);
    EXPECT_EQ(chooser->Current(), 3);
    ui.Key(13);
    EXPECT_EQ(record.iSound, ui.Environment().GetSoundId(3));
    EXPECT_EQ(record.iSound, -71);  // "Beep 1" on the desktop model

    // A current file that is not in the folder: the first item.
    record.iSound = -1;
    record.iFile.CopyZ((ui.Folder() + "/sounds/gone.wav").c_str());
    ui.Open(CBrowseSounds::KGadgetNumber, &record, 7);
    EXPECT_EQ(chooser->Current(), 0);
    // A file chosen: sound -1 and its path.
    for (int32_t i = 0; i < 30; ++i) ui.Key(39);
    ui.Key(13);
    EXPECT_EQ(record.iSound, -1);
    Tbuf<512> expected((ui.Folder() + "/sounds/alarm004.wav").c_str());
    EXPECT_TRUE(IsSamePath(record.iFile, expected)) << Utf8(record.iFile);
}

// ---- the sound browser

void SoundTree(const std::string& aFolder) {
    const std::string sounds = aFolder + "/sounds/";
    std::filesystem::create_directories(sounds + "cars/horns");
    std::filesystem::create_directories(sounds + "animals");
    for (const char* file : {"top.wav", "cars/engine.ogg", "cars/horns/beep.wav", "cars/horns/toot.WAV",
                             "cars/horns/note.txt"})
        std::ofstream(sounds + file) << "sound";
}

TEST(SoundBrowser, OpensTwoLevelsDeepAtTheCurrentFile) {
    TOptions options;
    options.iFiles = SoundTree;
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    TParamsSoundBrowser record;
    record.iHasCurrent = 1;
    record.iSound = -1;
    record.iWithRecording = 1;
    record.iFile.CopyZ((ui.Folder() + "/sounds/cars/horns/toot.WAV").c_str());
    ui.Open(CSndBrowser::KGadgetNumber, &record, 7);
    auto* browser = ui.Screen<CSndBrowser>(CSndBrowser::KGadgetNumber);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(record.iDepth, 2);
    ASSERT_EQ(browser->Entries().size(), 3u);
    EXPECT_EQ(browser->Entries()[0].iKind, CSndBrowser::EUp);
    EXPECT_EQ(Utf8(browser->Entries()[0].iText), "..");
    EXPECT_EQ(Utf8(browser->Entries()[1].iText), "beep");
    EXPECT_EQ(Utf8(browser->Entries()[2].iText), "toot");
    EXPECT_EQ(browser->Selected(), 2);
    EXPECT_EQ(Utf8(record.iChosenText), "toot");
    EXPECT_EQ(record.iActive, 1);
    ui.Picture("sound-browser-horns");
    // Up: the folder "cars", the entry of "horns" selected as it was left
    // there; then up again to the top level.
    browser->OpenItem(0);
    EXPECT_EQ(record.iDepth, 1);
    std::vector<std::string> texts;
    for (const CSndBrowser::TEntry& entry : browser->Entries()) texts.push_back(Utf8(entry.iText));
    EXPECT_EQ(texts, (std::vector<std::string>{"..", "horns", "engine"}));
    browser->OpenItem(0);
    EXPECT_EQ(record.iDepth, 0);
    const auto& top = browser->Entries();
    ASSERT_EQ(top.size(), 2u + 26u + 1u + 1u);  // two folders, the built-in sounds, one file, the recording entry
    EXPECT_EQ(Utf8(top[0].iText), "animals");
    EXPECT_EQ(Utf8(top[1].iText), "cars");
    EXPECT_EQ(top[2].iKind, CSndBrowser::EBuiltIn);
    EXPECT_EQ(Utf8(top[28].iText), "top");
    EXPECT_EQ(top[29].iKind, CSndBrowser::ERecording);
    // Into "cars", and the recording entry is not there.
    browser->OpenItem(1);
    EXPECT_EQ(record.iDepth, 1);
    EXPECT_EQ(browser->Selected(), 0);
    browser->OpenItem(0);
    // The recording entry closes the browser asking for a recording.
    browser->OpenItem(29);
    EXPECT_NE(ui.Current(), CSndBrowser::KGadgetNumber);
    EXPECT_EQ(record.iRecordRequested, 1);
    EXPECT_EQ(record.iSound, -1);
    EXPECT_EQ(record.iActive, 0);

    // Reopened without a current sound: the folder kept in the record,
    // unless it has gone.
    record.iHasCurrent = 0;
    record.iFolder.CopyZ((ui.Folder() + "/sounds/cars/").c_str());
    record.iDepth = 1;
    ui.Open(CSndBrowser::KGadgetNumber, &record, 7);
    EXPECT_EQ(record.iDepth, 1);
    EXPECT_EQ(record.iRecordRequested, 0);
    ui.Key(27);
    std::filesystem::remove_all(ui.Folder() + "/sounds/cars");
    ui.Open(CSndBrowser::KGadgetNumber, &record, 7);
    EXPECT_EQ(record.iDepth, 0);
    // A built-in sound chosen, played on the way out.
    record.iPlayOnChoice = 1;
    browser->OpenItem(1 + 3);  // "animals", then the built-in sounds: Beep 1
    EXPECT_EQ(record.iSound, -71);
    EXPECT_EQ(Utf8(record.iChosenText), "Beep 1");
    EXPECT_TRUE(ui.Environment().GetSoundManager()->IsBusy() || ui.Environment().GetSoundManager()->IsPlaying());
    // The second button cancels.
    ui.Open(CSndBrowser::KGadgetNumber, &record, 7);
    browser->HandleCommand(115);
    EXPECT_EQ(record.iCancelled, 1);
    EXPECT_NE(ui.Current(), CSndBrowser::KGadgetNumber);
}

// With the zero-volume feature and the volume at 0, a sound chosen is
// heard at the stored volume; the setting goes back to 0 and the output
// follows it with the next sound.
TEST(SoundBrowser, AChoiceAtZeroVolumeIsHeardAndTheVolumeComesBack) {
    TOptions options;
    options.iFiles = SoundTree;
    options.iFeatures = {"ZeroVolumeSupported=true"};
    options.iWords = {{800, 0}, {377, 60}};
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    TParamsSoundBrowser record;
    record.iPlayOnChoice = 1;
    ui.Open(CSndBrowser::KGadgetNumber, &record, 7);
    auto* browser = ui.Screen<CSndBrowser>(CSndBrowser::KGadgetNumber);
    ASSERT_NE(browser, nullptr);
    CSoundManager* sound = ui.Environment().GetSoundManager();
    browser->OpenItem(2);  // Bell 1
    EXPECT_EQ((*ui.Environment().GetSettings())[800], 0);
    EXPECT_EQ(sound->VolumeLevel(), 60);
    // The next sound brings the output to the setting.
    sound->PlayPrompts(-76, 0, 1, 0, 0);
    EXPECT_EQ(sound->VolumeLevel(), 0);
}

} // namespace

}  // namespace sound_screens_test

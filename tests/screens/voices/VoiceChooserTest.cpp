// The voice list and the voice image chooser on the started navigator:
// choosing a voice writes the voice-group log, deleting removes a voice's
// files, an encrypted pack is known by its first byte, and the demo data's
// generated voices are offered, chosen and tested.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "screens/voices/VoiceChooser.h"
#include "screens/voices/VoiceList.h"
#include "tests/screens/voices/VoiceScreensTestSupport.h"
#include "ui/generic/QueryDialog.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace voice_chooser_test {

namespace {

using voicetest::TOptions;
using voicetest::TVoiceUi;

constexpr int32_t KIndexVoice5 = 36;
constexpr int32_t KIndexVoice4 = 37;
constexpr int32_t KIndexVoice61 = 143;
constexpr int32_t KIndexGerman = 199;  // voice 500 of the demo data

void Write(const std::string& aPath, const std::string& aText) {
    std::ofstream(aPath, std::ios::binary) << aText;
    CFileExistsCache::Instance().Clear();
}

// Voices 4, 5, 7, 12 and 61 (with its info file and picture), and three
// groups: the keep group naming voice 7, one naming voices 5 and 4 (with a
// comment, a blank line and a note after a pack name), one naming 12.
void VoiceFolder(const std::string& aFolder) {
    const std::string voices = aFolder + "/voices/";
    for (const char* pack : {"data04.chk", "data05.chk", "data07.chk", "data12.chk", "data61.chk"})
        voicetest::WriteVoicePack(voices + pack, 62);
    Write(voices + "data61.vif", "voice information\r\ndata61.chk\r\n  My own voice \r\n5\r\nEnglish\r\n110\r\n");
    voicetest::WriteBmp(voices + "data61.bmp", 120, 80, 0xC83232, 0x3264C8);
    Write(voices + "dontremove.grp", "data07.chk\r\n");
    Write(voices + "uk.grp", "data05.chk\r\n\r\ndata04.chk ; the other English voice\r\n# no pack here\r\n");
    Write(voices + "fr.grp", "data12.chk/kept\n");
}

TEST(VoiceChooser, ApplyingVoice5WritesTheGroupLog) {
    TOptions options;
    options.iFiles = VoiceFolder;
    options.iWords = {{674, KIndexVoice5}, {686, 1}};
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    TParamsVoiceChooser record;
    record.Reset();
    ui.Open(CImgChoiceVoice::KGadgetNumber, &record, 7);
    ASSERT_EQ(ui.Current(), CImgChoiceVoice::KGadgetNumber);
    auto* chooser = ui.Screen<CImgChoiceVoice>(CImgChoiceVoice::KGadgetNumber);
    EXPECT_EQ(chooser->VoiceOfItem(chooser->Current()), KIndexVoice5);
    // Select (no delete button: the opener did not allow it).
    EXPECT_EQ(chooser->ButtonText(1), 34);
    EXPECT_EQ(chooser->ButtonText(2), 10);
    EXPECT_EQ(chooser->ButtonText(3), 29);
    ui.Key(13);
    EXPECT_NE(ui.Current(), CImgChoiceVoice::KGadgetNumber);
    EXPECT_EQ(record.iChosenIndex, KIndexVoice5);
    EXPECT_EQ(ui.Voices().GetSelectedVoice(), KIndexVoice5);
    EXPECT_EQ(ui.Voices().GetLoadedVoiceIndex(), KIndexVoice5);
    const std::string expected =
        "Current voice file is data05.chk\n"
        "\n"
        "found voice file data07.chk in group dontremove.grp\n"
        "found voice file data12.chk in group fr.grp\n"
        "found voice file data05.chk in group uk.grp\n"
        "found voice file data04.chk in group uk.grp\n"
        "Current group for currently selected voice file is uk.grp\n"
        "\n"
        "NOT removing data04.chk because like data05.chk it is in group uk.grp\n"
        "NOT removing data07.chk because it is in group dontremove.grp\n"
        "removing data12.chk because it is not in the right group\n"
        "removing data61.chk because it is not in the right group\n";
    EXPECT_EQ(voicetest::ReadText(ui.Folder() + "/voices/deletedvoices.log"), expected);
    // No pack was deleted by the log.
    for (const char* pack : {"data04.chk", "data07.chk", "data12.chk", "data61.chk"})
        EXPECT_TRUE(std::filesystem::exists(ui.Folder() + "/voices/" + pack)) << pack;
}

TEST(VoiceChooser, NoDeleteMarkerMeansNoLogAndNoDelete) {
    TOptions options;
    options.iFiles = VoiceFolder;
    options.iWords = {{674, KIndexVoice5}, {686, 1}};
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    Write(ui.WorkFolder() + "/nodelete.dat", "");
    TParamsVoiceChooser record;
    record.Reset();
    record.iDeleteAllowed = 1;
    ui.Open(CImgChoiceVoice::KGadgetNumber, &record, 7);
    auto* chooser = ui.Screen<CImgChoiceVoice>(CImgChoiceVoice::KGadgetNumber);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->DeleteAllowed(), 0);
    for (int32_t button = 1; button <= 3; ++button) EXPECT_NE(chooser->ButtonText(button), 27) << button;
    ui.Key(13);
    EXPECT_EQ(record.iChosenIndex, KIndexVoice5);
    EXPECT_FALSE(std::filesystem::exists(ui.Folder() + "/voices/deletedvoices.log"));
}

TEST(VoiceChooser, DeleteRemovesTheVoicesFilesAndTheVoice) {
    TOptions options;
    options.iFiles = VoiceFolder;
    options.iWords = {{674, KIndexVoice61}, {686, 1}};
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    TParamsVoiceChooser record;
    record.Reset();
    record.iDeleteAllowed = 1;
    ui.Open(CImgChoiceVoice::KGadgetNumber, &record, 7);
    auto* chooser = ui.Screen<CImgChoiceVoice>(CImgChoiceVoice::KGadgetNumber);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->DeleteAllowed(), 1);
    EXPECT_EQ(chooser->ButtonText(1), 9);   // Finished
    EXPECT_EQ(chooser->ButtonText(2), 29);  // Test sound
    EXPECT_EQ(chooser->ButtonText(3), 27);  // Delete
    ASSERT_EQ(chooser->VoiceOfItem(chooser->Current()), KIndexVoice61);
    EXPECT_NE(ui.Description().find("name=S=My own voice"), std::string::npos) << ui.Description();
    ui.Picture("voice-chooser-delete");
    // The delete button asks first; no keeps the voice.
    ui.Tap(ui.HotspotCentre(CTitledGadget::KButton3));
    ASSERT_EQ(ui.Current(), CGenericQueryGadget::KGadgetNumber);
    ui.Answer(false);
    EXPECT_TRUE(std::filesystem::exists(ui.Folder() + "/voices/data61.chk"));
    ui.Tap(ui.HotspotCentre(CTitledGadget::KButton3));
    ui.Answer(true);
    EXPECT_EQ(ui.Current(), CImgChoiceVoice::KGadgetNumber);
    EXPECT_EQ(ui.FlashText(), "My own voice deleted");
    for (const char* file : {"data61.chk", "data61.vif", "data61.bmp"})
        EXPECT_FALSE(std::filesystem::exists(ui.Folder() + "/voices/" + file)) << file;
    // The shown voice moved on to an installed one.
    EXPECT_NE(chooser->VoiceOfItem(chooser->Current()), KIndexVoice61);
    EXPECT_EQ(ui.Voices().IsVoiceAvailable(chooser->VoiceOfItem(chooser->Current())), 1);
    // Gone without another look at the disk: a pack put back is not seen.
    voicetest::WriteVoicePack(ui.Folder() + "/voices/data61.chk", 62);
    EXPECT_EQ(ui.Voices().IsVoiceAvailable(KIndexVoice61), 0);
    EXPECT_EQ(ui.Voices().GetVoiceInfo(KIndexVoice61).iName, std::string("Special 1"));
}

TEST(VoiceChooser, AnEncryptedPackIsKnownByItsFirstByte) {
    TOptions options;
    options.iFiles = [](const std::string& aFolder) {
        VoiceFolder(aFolder);
        voicetest::WriteVoicePack(aFolder + "/voices/data05.chk", 62, true);
    };
    options.iWords = {{674, KIndexVoice4}, {686, 1}};
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    std::ifstream pack(ui.Folder() + "/voices/data05.chk", std::ios::binary);
    const int first = pack.get();
    EXPECT_GE(first, 0x80);
    RecordProperty("encrypted_first_byte", std::to_string(first));
    EXPECT_EQ(ui.Voices().IsVoiceEncrypted(KIndexVoice5), 1);
    EXPECT_EQ(ui.Voices().IsVoiceEncrypted(KIndexVoice4), 0);
    // Selected, it is present but loads nothing (its index cannot be read).
    ui.Voices().SelectVoice(KIndexVoice5, 1);
    EXPECT_EQ(ui.Voices().IsVoiceAvailable(KIndexVoice5), 1);
    EXPECT_EQ(ui.Voices().HasLoadedVoice(), 0);
    // A restricted chooser steps over it; the others show it.
    TParamsVoiceChooser record;
    record.Reset();
    record.iDeleteAllowed = 1;  // only installed voices are shown
    record.iRestricted = 1;
    ui.Open(CImgChoiceVoice::KGadgetNumber, &record, 7);
    auto* chooser = ui.Screen<CImgChoiceVoice>(CImgChoiceVoice::KGadgetNumber);
    ASSERT_NE(chooser, nullptr);
    std::vector<int32_t> shown;
    for (int32_t step = 0; step < 6; ++step) {
        shown.push_back(chooser->VoiceOfItem(chooser->Current()));
        ui.Key(39);  // right
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), KIndexVoice5), 0);
    EXPECT_NE(std::count(shown.begin(), shown.end(), KIndexVoice4), 0);
}

// The demo data's generated voices through the list: the English user sees
// the selected English voice first and the others by language; choosing
// German in the list opens the chooser on it, and applying loads its pack.
TEST(VoiceChooser, TheGeneratedGermanVoiceIsChosenFromTheList) {
    TOptions options;
    options.iGeneratedVoices = true;
    options.iWords = {{674, KIndexVoice4}, {686, 1}, {2, 0}};
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    TParamsVoiceChooser record;
    record.Reset();
    ui.Open(CBrowseVoice::KGadgetNumber, &record, 7);
    ASSERT_EQ(ui.Current(), CBrowseVoice::KGadgetNumber);
    std::vector<std::string> names;
    for (int32_t i = 0; i < record.iEntryCount; ++i) names.push_back(record.iEntries[i].iName);
    const std::vector<std::string> expected = {"English 2", "Fran\xE7" "ais", "Fran\xE7" "ais (Canada)", "Deutsch",
                                               "Italiano", "Espa\xF1" "ol"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(record.iListPosition, 0);
    ui.Picture("voice-list-english");
    // The fourth row.
    auto* list = ui.Screen<CBrowseVoice>(CBrowseVoice::KGadgetNumber);
    ui.Tap(list->GetHotspot(CGenericBrowserGadget::KFirstRow + 3).Centre());
    ASSERT_EQ(ui.Current(), CImgChoiceVoice::KGadgetNumber);
    auto* chooser = ui.Screen<CImgChoiceVoice>(CImgChoiceVoice::KGadgetNumber);
    EXPECT_EQ(chooser->VoiceOfItem(chooser->Current()), KIndexGerman);
    const std::string description = ui.Description();
    for (const char* key : {"voice=", "number=I=3", "name=S=Deutsch", "language=S=German", "gender=S=Male",
                            "is_tts=B=false", "is_encrypted=B=false", "is_selectable=B=true"})
        EXPECT_NE(description.find(key), std::string::npos) << key << " in " << description;
    ui.Picture("voice-chooser-german");
    // Back returns to the list at that row; then the row again and Select.
    ui.Key(27);
    ASSERT_EQ(ui.Current(), CBrowseVoice::KGadgetNumber);
    EXPECT_EQ(record.iClosedByBack, 0);
    EXPECT_EQ(record.iListPosition, 3);
    ui.Tap(list->GetHotspot(CGenericBrowserGadget::KFirstRow + 3).Centre());
    ui.Key(13);
    EXPECT_NE(ui.Current(), CBrowseVoice::KGadgetNumber);  // the list closed with the chooser
    EXPECT_EQ(ui.Voices().GetSelectedVoice(), KIndexGerman);
    ASSERT_NE(ui.Environment().DeviceLinks().LoadedVoicePack(), nullptr);
    EXPECT_EQ(ui.Environment().DeviceLinks().LoadedVoicePack()->GroupCount(), 62);
    EXPECT_NE(ui.Voices().InstructionVoice(), nullptr);
    EXPECT_EQ(voicetest::ReadText(ui.Folder() + "/voices/deletedvoices.log").substr(0, 34),
              "Current voice file is data500.chk\n");
}

// The test button plays phrases of the shown voice in turn, with the
// sound switched on for it when it was off and off again afterwards.
TEST(VoiceChooser, TestSoundPlaysTheShownVoice) {
    TOptions options;
    options.iGeneratedVoices = true;
    options.iWords = {{674, KIndexGerman}, {686, 1}, {371, 0}};
    TVoiceUi ui(options);
    ASSERT_TRUE(ui.Started());
    TParamsVoiceChooser record;
    record.Reset();
    ui.Open(CImgChoiceVoice::KGadgetNumber, &record, 7);
    auto* chooser = ui.Screen<CImgChoiceVoice>(CImgChoiceVoice::KGadgetNumber);
    ASSERT_NE(chooser, nullptr);
    CSoundManager* sound = ui.Environment().GetSoundManager();
    ASSERT_NE(sound, nullptr);
    ui.Tap(ui.HotspotCentre(CTitledGadget::KButton3));  // Test sound
    EXPECT_EQ((*ui.Environment().GetSettings())[371], 1);
    EXPECT_TRUE(sound->IsBusy() || sound->IsPlaying());
    // Speech, then the sound goes off again.
    // The player plays on its own thread: real time passes with the frames.
    for (int32_t i = 0; i < 400 && (sound->IsBusy() || sound->IsPlaying()); ++i) ui.FramesWithWorker(1);
    ui.Frames(1);
    EXPECT_EQ((*ui.Environment().GetSettings())[371], 0);
    EXPECT_EQ(ui.Voices().GetLoadedVoiceIndex(), KIndexGerman);
}

} // namespace

}  // namespace voice_chooser_test

// The voice manager on a desktop device whose voices folder the test fills:
// the built-in table, voices present and their info files, loading the
// selected voice into the host, switching the voice off and on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/voices/VoiceManager.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Errors.h"
#include "guidance/InstructionVoice.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "tests/device/DeviceTestSupport.h"
#include "tools/packwriter/PackWriter.h"

namespace {

class TVoiceHost : public MVoiceManagerHost {
public:
    ~TVoiceHost() override { delete iPack; }
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    void SettingsText(int32_t, Tdes& aOut) override { aOut.CopyZ(iName.c_str()); }
    int32_t IsFeatureEnabled(int32_t aFeature) override {
        return aFeature == 34 ? iRecording : aFeature == 37 ? iTextToSpeech : 0;
    }
    int32_t iTextToSpeech = 0;
    CResourceHandler* LoadedVoicePack() override { return iPack; }
    void SetLoadedVoicePack(CResourceHandler* aPack) override {
        iPack = aPack;
        ++iChanges;
    }
    Audio::ISoundPromptPlayer* PromptPlayer() override { return iPlayer; }
    std::map<int32_t, int32_t> iWords;
    Audio::ISoundPromptPlayer* iPlayer = nullptr;
    std::string iName;
    int32_t iRecording = 0;
    CResourceHandler* iPack = nullptr;
    int32_t iChanges = 0;
};

// Table indexes of some voice numbers.
constexpr int32_t KIndexVoice4 = 37;
constexpr int32_t KIndexVoice500 = 199;

class VoiceManagerTest : public test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        CFileExistsCache::Instance().Clear();
        std::filesystem::create_directories(Base() + "voices");
        iManager = std::make_unique<CVoiceManager>(iHost);
    }
    void TearDown() override {
        iManager.reset();
        CFileExistsCache::Instance().Clear();
        DeviceTest::TearDown();
    }
    // A voice pack of aSamples groups, one raw item each.
    void WritePack(const std::string& aName, int32_t aSamples) {
        packwriter::TPackBuilder builder;
        for (int32_t i = 0; i < aSamples; ++i) {
            builder.AddGroup();
            const std::string sample = "sample " + std::to_string(i);
            builder.AddRaw(sample.data(), sample.size());
        }
        builder.WriteFile(Base() + "voices/" + aName);
        // Whoever writes a file drops what the cache knew of it.
        CFileExistsCache::Instance().Clear();
    }
    void WriteInfo(const std::string& aName, const std::string& aText) {
        test::WriteBytes(Base() + "voices/" + aName, aText);
    }

    TVoiceHost iHost;
    std::unique_ptr<CVoiceManager> iManager;
};

TEST_F(VoiceManagerTest, BuiltInTable) {
    EXPECT_EQ(GetVoiceTableSize(), 399);
    EXPECT_EQ(iManager->GetVoiceInfo(399).iNumber, 163);  // outside: index 0
    EXPECT_EQ(iManager->GetVoiceInfo(-1).iNumber, 163);
    const TVoiceInfo english = iManager->GetVoiceInfo(KIndexVoice4);
    EXPECT_EQ(english.iNumber, 4);
    EXPECT_EQ(english.iLanguage, 2041);
    EXPECT_EQ(english.iFlag, 0xA50003);
    EXPECT_EQ(english.iGender, 2);
    const TVoiceInfo special = iManager->GetVoiceInfo(143);
    EXPECT_EQ(special.iNumber, 61);
    EXPECT_EQ(special.iLanguage, -1);
    EXPECT_EQ(special.iFlag, 0xAC0000);
    EXPECT_EQ(special.iGender, 2);
    EXPECT_STREQ(special.iName, "Special 1");
    EXPECT_EQ(iManager->GetVoiceInfo(398).iNumber, 699);
    EXPECT_EQ(iManager->GetVoiceInfo(398).iName, nullptr);
    EXPECT_EQ(iManager->IsComputerVoice(34), 1);  // voice 120
    EXPECT_EQ(iManager->IsVoiceAvailable(34), 0);
    // The default settings name voice 4, which becomes its index.
    iHost.iWords[674] = 4;
    iManager->ConvertSelectedVoiceToIndex();
    EXPECT_EQ(iManager->GetSelectedVoice(), KIndexVoice4);
}

TEST_F(VoiceManagerTest, InfoFilesDescribeTheVoicesPresent) {
    struct TCase {
        int32_t iNumber;
        const char* iInfo;
        const char* iName;
        int32_t iGender, iLanguage, iFlag;
    };
    const TCase cases[] = {
        {500, "x\r\ny\r\n  My voice  \r\n5\r\n0\r\n110\r\n", "My voice", 2, 2041, 0xA50003},
        {501, "x\ny\nOther\n-4\nEnglish\n999\n", "Other", -1, -1, 0xAC0000},  // no number: kept
        {502, "x\ny\n   \n\n22\n", nullptr, 1, 2069, 0xAC0000},                // empty name and gender kept
        {503, "x\ny\nCut\n", "Cut", 1, -1, 0xAC0000},                          // a file that ends early
    };
    for (const TCase& c : cases) {
        const std::string name = "data" + std::to_string(c.iNumber);
        WritePack(name + ".chk", 1);
        WriteInfo(name + ".vif", c.iInfo);
        const int32_t index = KIndexVoice500 + c.iNumber - 500;
        EXPECT_EQ(iManager->IsVoiceAvailable(index), 1) << c.iNumber;
        const TVoiceInfo info = iManager->GetVoiceInfo(index);
        if (c.iName) {
            EXPECT_STREQ(info.iName, c.iName) << c.iNumber;
        } else {
            EXPECT_EQ(info.iName, nullptr) << c.iNumber;
        }
        EXPECT_EQ(info.iGender, c.iGender) << c.iNumber;
        EXPECT_EQ(info.iLanguage, c.iLanguage) << c.iNumber;
        EXPECT_EQ(info.iFlag, c.iFlag) << c.iNumber;
    }
    // An info file without its pack describes nothing.
    WriteInfo("data61.vif", "x\ny\nLonely\n2\n0\n");
    EXPECT_EQ(iManager->IsVoiceAvailable(143), 0);
    EXPECT_STREQ(iManager->GetVoiceInfo(143).iName, "Special 1");
    EXPECT_EQ(iManager->GetVoiceInfo(143).iLanguage, -1);

    EXPECT_EQ(iManager->FindVoiceForLanguage(2041), KIndexVoice500);
    EXPECT_EQ(iManager->FindVoiceForLanguage(2069), KIndexVoice500 + 2);
    EXPECT_EQ(iManager->FindVoiceForLanguage(2042), -1);
    EXPECT_EQ(iManager->SelectVoiceByName(Tptr("OTHER")), 1);
    EXPECT_EQ(iManager->GetSelectedVoice(), KIndexVoice500 + 1);

    // Deleted files: the voice is gone without another look at the disk.
    iManager->DeleteVoiceFiles(KIndexVoice500);
    EXPECT_FALSE(std::filesystem::exists(Base() + "voices/data500.chk"));
    EXPECT_FALSE(std::filesystem::exists(Base() + "voices/data500.vif"));
    iManager->MarkVoiceRemoved(500);
    EXPECT_EQ(iManager->IsVoiceAvailable(KIndexVoice500), 0);
    EXPECT_EQ(iManager->GetVoiceInfo(KIndexVoice500).iName, nullptr);
    // A voice downloaded again is seen after a refresh.
    WritePack("data500.chk", 1);
    EXPECT_EQ(iManager->IsVoiceAvailable(KIndexVoice500), 0);
    iManager->RefreshVoicePack(500);
    EXPECT_EQ(iManager->IsVoiceAvailable(KIndexVoice500), 1);
}

TEST_F(VoiceManagerTest, StartLoadsTheSelectedVoiceAndSwitchingOffAndOnRestoresIt) {
    WritePack("data04.chk", 62);
    iHost.iWords[674] = KIndexVoice4;
    iHost.iWords[38147] = 1;
    iManager->StartVoice();
    ASSERT_NE(iHost.iPack, nullptr);
    EXPECT_EQ(iHost.iPack->GroupCount(), 62);
    EXPECT_EQ(iHost.iPack->IsGroupKept(61), 1);  // held in memory
    EXPECT_EQ(iManager->GetLoadedVoiceIndex(), KIndexVoice4);
    EXPECT_EQ(iManager->IsVoiceOutputAvailable(), 1);
    // The same voice again changes nothing.
    const int32_t changes = iHost.iChanges;
    iManager->SelectVoice(KIndexVoice4, 1);
    EXPECT_EQ(iHost.iChanges, changes);

    iManager->SwitchVoiceOff();
    EXPECT_EQ(iHost.iPack, nullptr);
    EXPECT_EQ(iHost.iWords[674], -1);
    EXPECT_EQ(iHost.iWords[41952], KIndexVoice4);
    EXPECT_EQ(iHost.iWords[38147], 0);
    iManager->SwitchVoiceOn();
    EXPECT_EQ(iHost.iWords[674], KIndexVoice4);
    EXPECT_EQ(iHost.iWords[38147], 0);  // restored only with own recordings
    EXPECT_EQ(iHost.iWords[41952], -1);
    ASSERT_NE(iHost.iPack, nullptr);

    iHost.iRecording = 1;
    iManager->SwitchVoiceOff();
    iHost.iWords[41953] = 1;
    iManager->SwitchVoiceOn();
    EXPECT_EQ(iHost.iWords[38147], 1);

    // A voice without its pack unloads the old one and loads nothing.
    iManager->SelectVoice(KIndexVoice500, 1);
    EXPECT_EQ(iHost.iPack, nullptr);
    EXPECT_EQ(iManager->GetLoadedVoiceIndex(), KIndexVoice500);
    EXPECT_EQ(iManager->HasLoadedVoice(), 0);

    // The companion file's voice name wins over the settings.
    WritePack("data500.chk", 3);
    WriteInfo("data500.vif", "x\ny\nCompanion\n1\n2\n");
    iHost.iName = "companion";
    iManager->Reset();
    iManager->StartVoice();
    EXPECT_EQ(iHost.iWords[674], KIndexVoice500);
    ASSERT_NE(iHost.iPack, nullptr);
    EXPECT_EQ(iHost.iPack->GroupCount(), 3);
}

TEST_F(VoiceManagerTest, DamagedPacks) {
    // A pack that is no pack is present but loads nothing.
    test::WriteBytes(Base() + "voices/data05.chk", "RIFF");
    iHost.iWords[674] = 36;  // voice 5
    iManager->StartVoice();
    EXPECT_EQ(iManager->IsVoiceAvailable(36), 1);
    EXPECT_EQ(iHost.iPack, nullptr);
    // The scrambled-index bit, and a pack too short to hold it.
    test::WriteBytes(Base() + "voices/data04.chk", std::string("\x80\0\0\x01", 4));
    EXPECT_EQ(iManager->IsVoiceEncrypted(KIndexVoice4), 1);
    EXPECT_EQ(iManager->IsVoiceEncrypted(36), 0);
    test::WriteBytes(Base() + "voices/data07.chk", "ab");
    // A truncated pack answers "not encrypted" rather than leaving: the
    // chooser asks while it draws, where a leave would stop the navigator.
    int32_t encrypted = -1;
    EXPECT_EQ(Trap([&] { encrypted = iManager->IsVoiceEncrypted(43); }), KErrNone);  // voice 7
    EXPECT_EQ(encrypted, 0);
    EXPECT_EQ(iManager->IsVoiceEncrypted(42), 0);                            // voice 16: no file
}

// The converter comes with every selected voice and goes with the map; its
// far announcements follow settings word 836 from the start.
TEST_F(VoiceManagerTest, EveryVoiceSelectedGetsItsConverter) {
    WritePack("data04.chk", 62);
    EXPECT_EQ(iManager->InstructionVoice(), nullptr);
    iHost.iWords[674] = KIndexVoice4;
    iHost.iWords[836] = 1;
    iManager->StartVoice();
    CInstructionToVoice* first = iManager->InstructionVoice();
    ASSERT_NE(first, nullptr);
    // Far announcements are off: a far request is accepted and nothing is said.
    TAnnouncement far;
    far.iStages = 1;
    far.iInstruction.iFarPhrase = 13;
    EXPECT_EQ(first->Announce(far, 0), 1);
    EXPECT_EQ(first->SequenceCount(), 0);
    iManager->SelectVoice(KIndexVoice4, 1);
    ASSERT_NE(iManager->InstructionVoice(), nullptr);
    iManager->DropInstructionVoice();
    EXPECT_EQ(iManager->InstructionVoice(), nullptr);
    iManager->SelectVoice(-1, 0);
    EXPECT_NE(iManager->InstructionVoice(), nullptr);  // silent, but there to be asked
    EXPECT_EQ(iManager->HasLoadedVoice(), 0);
}

// Mandarin packs only: a traditional-Chinese user gets the first Mandarin
// voice with the 0xAC0005 flag, a simplified-Chinese one the first with
// 0xAC0004; the computer voices among them never count without an engine.
TEST_F(VoiceManagerTest, ChineseUsersGetAMandarinVoiceByItsFlag) {
    for (const char* pack : {"data53.chk", "data54.chk", "data59.chk", "data117.chk"}) WritePack(pack, 1);
    EXPECT_EQ(iManager->FindVoiceForLanguage(2070), 11);  // voice 59, before voice 117
    EXPECT_EQ(VoiceNumberOfIndex(11), 59);
    EXPECT_EQ(iManager->FindVoiceForLanguage(2069), 13);  // voice 54
    EXPECT_EQ(iManager->FindVoiceForLanguage(2083), 11);  // Mandarin itself: the first
    EXPECT_EQ(iManager->FindVoiceForLanguage(2084), -1);
    // Without the Asian fonts the Mandarin voices are named in Latin letters.
    EXPECT_STREQ(iManager->GetVoiceInfo(11).iName, "Mandarin E");
}

// What an attached engine changes: computer voices become usable, selected
// and spoken through it; without one every question answers no and text is
// not spoken, though a sound playing still stops when the sound is on.
TEST_F(VoiceManagerTest, ComputerVoicesNeedAnEngine) {
    class TEngine : public ITextToSpeechEngine {
    public:
        explicit TEngine(std::string& aLog) : iLog(aLog) {}
        void Speak(int32_t aMode, const Tdes& aText) override {
            iLog += "speak " + std::to_string(aMode) + " " + std::string(reinterpret_cast<const char*>(aText.Ptr()),
                                                                        size_t(aText.ByteLength())) + ";";
        }
        int32_t IsSpeaking() override { return 1; }
        void Stop() override { iLog += "stop;"; }
        void Prepare() override { iLog += "prepare;"; }
        std::string& iLog;
    };
    class TPlayer : public Audio::ISoundPromptPlayer {
    public:
        int32_t PlayFile(const Tdes&, int32_t, int32_t, int32_t, int32_t) override { return 0; }
        int32_t PlayPrompts(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
        void Stop() override { ++iStops; }
        int32_t IsPlaying() override { return 0; }
        int32_t IsBusy() override { return 0; }
        int32_t IsPlayingFlagged() override { return 0; }
        int32_t iStops = 0;
    } player;
    iHost.iPlayer = &player;
    constexpr int32_t KComputerVoice = 34;  // voice 120, English
    iHost.iWords[674] = KComputerVoice;
    iHost.iTextToSpeech = 1;
    EXPECT_EQ(iManager->CanUseComputerVoice(KComputerVoice), 0);
    EXPECT_EQ(iManager->IsComputerVoiceSelected(), 0);
    EXPECT_EQ(iManager->IsSpeaking(), 0);
    iHost.iWords[371] = 0;
    iManager->SpeakText(1, Tptr("Turn left"), 0);
    EXPECT_EQ(player.iStops, 0);  // sound off and no interrupt: nothing stopped
    iHost.iWords[371] = 1;
    iManager->SpeakText(1, Tptr("Turn left"), 0);
    EXPECT_EQ(player.iStops, 1);

    std::string log;
    iManager->AttachTextToSpeechEngine(new TEngine(log));
    EXPECT_EQ(iManager->CanUseComputerVoice(KComputerVoice), 1);
    EXPECT_EQ(iManager->CanUseComputerVoice(KIndexVoice4), 0);
    EXPECT_EQ(iManager->CanUseComputerVoice(399), 0);
    EXPECT_EQ(iManager->IsComputerVoiceSelected(), 1);
    EXPECT_EQ(iManager->IsVoiceOutputAvailable(), 1);  // no pack loaded
    EXPECT_EQ(iManager->IsSpeaking(), 1);
    iManager->PrepareSpeech();
    iManager->SpeakText(512, Tptr("Turn left"), 1);
    iManager->StopSpeaking();
    EXPECT_EQ(log, "prepare;speak 512 Turn left;stop;");
    EXPECT_EQ(player.iStops, 2);
    iHost.iTextToSpeech = 0;  // the device's feature decides too
    EXPECT_EQ(iManager->IsComputerVoiceSelected(), 0);
    EXPECT_EQ(iManager->IsSpeaking(), 0);
    // A computer voice's pack is never loaded: it has none.
    iManager->SelectVoice(KComputerVoice, 1);
    EXPECT_EQ(iManager->HasLoadedVoice(), 0);
    EXPECT_EQ(iManager->IsVoiceAvailable(KComputerVoice), 0);
}

} // namespace

// Settings operations, the save/load steps and the language switch.
#include <gtest/gtest.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include "app/HostPaths.h"
#include "app/settings/GameSettings.h"
#include "app/settings/SettingsPersistence.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace settings_operations_test {

namespace {

using test::TFakeSettingsHost;

// Exercises CGameSettings through its methods and its numbered words, then CSettingsPersistence
// through real files in a temporary folder. The base fixture owns that folder and a fake host
// rooted in it, and New() makes settings that ask this host. PersistenceTest also points the base
// path at the folder, and TFakeEnvironment links the persistence object to one settings object and
// records what it is told to load, apply or show. The load tests save from one settings object and
// read into a second one, so what the second one gains has come through the files.
class SettingsOperationsTest : public testing::Test {
protected:
    std::unique_ptr<CGameSettings> New() { return std::make_unique<CGameSettings>(iHost); }
    test::TTempFolder iTmp;
    // Must stay declared after iTmp: members are initialised in declaration order, and the host
    // takes its root from the folder.
    TFakeSettingsHost iHost{iTmp.Os()};
};

TEST_F(SettingsOperationsTest, Speakers) {
    auto s = New();
    s->SetVoiceSpeaker(1);
    s->SetMusicSpeaker(3);
    s->SetMusicSpeaker(2);
    EXPECT_EQ(s->GetMusicSpeaker(), 2);
    EXPECT_EQ(s->GetVoiceSpeaker(), 1);
    EXPECT_EQ((*s)[52] & 4, 4);  // the audio flag of the default stays
    s->SetMusicSpeaker(3);
    s->SetVoiceSpeaker(3);
    // Both speakers are 3 here and the answer is 0; with the voice at 2 and the music still at 3
    // it becomes 1.
    EXPECT_EQ(s->IsAudioOnExternalSpeaker(), 0);  // no FM transmitter
    s->SetVoiceSpeaker(2);
    EXPECT_EQ(s->IsAudioOnExternalSpeaker(), 1);
    EXPECT_EQ(CGameSettings::ValidSpeakerChoice(4), 0);
    // The toggle returns the state it leaves in word 371, so one call from the default gives 0 in
    // both places.
    EXPECT_EQ(s->ToggleSoundOn(), 0);
    EXPECT_EQ((*s)[371], 0);
}

TEST_F(SettingsOperationsTest, Tips) {
    test::ScopedVirtualClock clock(1000000);
    auto s = New();
    EXPECT_EQ(s->CanShowTip(1), 0);  // no tip time yet
    // Starts the waiting time without using up tip 1, which becomes available below once the time
    // has passed.
    s->MarkTipShown(0, 0);
    EXPECT_EQ(s->CanShowTip(1), 0);
    // The limit itself still counts as waiting: 120000 after the mark tip 1 is refused, 121000
    // after it is allowed.
    clock->Advance(120 * 1000);
    EXPECT_EQ(s->CanShowTip(1), 0);
    clock->Advance(1000);
    EXPECT_EQ(s->CanShowTip(1), 1);
    s->MarkTipShown(1, 1);
    // Well past the waiting time, so the refusal of tip 1 comes from its having been shown, and
    // tip 2 is free to appear.
    clock->Advance(200 * 1000);
    EXPECT_EQ(s->CanShowTip(1), 0);
    EXPECT_EQ(s->CanShowTip(2), 1);
}

TEST_F(SettingsOperationsTest, QuickMenu) {
    auto s = New();
    int32_t* list = s->GetQuickMenuList();
    for (int32_t item : {10, 20, 30, 40, 50, 45}) EXPECT_EQ(s->FindOrRemoveQuickMenuItem(item, 1), 6);
    EXPECT_EQ(list[0], 6);
    EXPECT_EQ(s->FindOrRemoveQuickMenuItem(99, 1), -1);  // full, nothing above 50
    // Slot 0 holds the count and the items start at slot 1, so slot 4 is position 3. With an entry
    // above 50 the full list offers that position instead of -1.
    list[4] = 60;
    EXPECT_EQ(s->FindOrRemoveQuickMenuItem(99, 1), 3);
    // Flag 0 removes: 20 leaves slot 2, the later items move down one, slot 6 becomes -1 and the
    // remaining count, 5, is returned.
    EXPECT_EQ(s->FindOrRemoveQuickMenuItem(20, 0), 5);
    EXPECT_EQ(list[2], 30);
    EXPECT_EQ(list[6], -1);
    // An item that is not in the list removes nothing, and the count comes back unchanged.
    EXPECT_EQ(s->FindOrRemoveQuickMenuItem(77, 0), 5);
    EXPECT_EQ(s->FindOrRemoveQuickMenuItem(30, 1), 1);
    // The fake host looks into this set at each question, so the feature counts from the next call
    // on: the list is then at word 38998 with room for 4.
    iHost.iFeatures.insert(198);
    EXPECT_EQ(s->GetQuickMenuList(), s->Words() + 38998);
    EXPECT_EQ(s->GetQuickMenuCapacity(), 4);
}

TEST_F(SettingsOperationsTest, HotListSchemesAndRecords) {
    auto s = New();
    for (int32_t i = 0; i < 3; ++i) s->CountHotListUse(7369);
    // An entry and its use count lie five words apart: 919 goes with 924, and 922 with 927.
    EXPECT_EQ((*s)[919], 7369);
    EXPECT_EQ((*s)[924], 5);  // 2 + 3
    s->CountHotListUse(9999);  // replaces the fourth (lowest) entry
    EXPECT_EQ((*s)[922], 9999);
    EXPECT_EQ((*s)[927], 1);
    // One use of another newcomer does not push out the entry that has just come in with a count
    // of 1.
    s->CountHotListUse(5555);
    EXPECT_EQ((*s)[922], 9999);
    EXPECT_EQ(s->FindColourSchemeByName(Tptr("Scheme 4")), 4);
    EXPECT_EQ(s->FindColourSchemeByName(Tptr("none")), 14);
    EXPECT_EQ(s->FindColourSchemeByName(Tptr("")), -1);
    EXPECT_EQ(s->GetFrequentDestinationId(9), -1);
    EXPECT_EQ(s->GetWarningCategory(13), s->GetWarningCategory(5));
    s->SetWarningCategory(2, 1, 9, 100, 0, 1005, Tptr("w"), 1);
    EXPECT_EQ(s->GetWarningCategory(2)[2], 2);
    EXPECT_EQ(s->GetWarningCategory(2)[3], 0);
    TLocation home;
    // The part after the '>' becomes the phone number, with a plus sign put before it.
    home.iName.CopyZ("Mum>0049301234");
    s->SetHome(home);
    EXPECT_EQ(test::Bytes(s->iHomePhone), "+0049301234");
    EXPECT_EQ(s->iHome.iKind, 4);
    // Word 2 is the language; the default 0 lies outside 26 to 29, and 27 lies inside.
    EXPECT_EQ(s->IsLanguage26To29(), 0);
    (*s)[2] = 27;
    EXPECT_EQ(s->IsLanguage26To29(), 1);
}

TEST_F(SettingsOperationsTest, ResetTellsObservers) {
    struct TObserver : MSettingsObserver {
        int32_t iCount = 0;
        void SettingsReset() override { ++iCount; }
    } observer;
    auto s = New();
    EXPECT_EQ(s->AddObserver(&observer), 1);
    EXPECT_EQ(s->AddObserver(nullptr), 0);
    (*s)[360] = 1;
    s->ResetToDefaults();
    EXPECT_EQ(observer.iCount, 1);
    EXPECT_EQ((*s)[360], 4000);
    // Registration outlasts the reset, so the first removal finds the observer and the second
    // finds nothing.
    EXPECT_EQ(s->RemoveObserver(&observer), 1);
    EXPECT_EQ(s->RemoveObserver(&observer), 0);
}

// ---- save, load and language

class TFakeEnvironment : public MSettingsEnvironment {
public:
    // Keeps a reference, so the settings object must outlive the environment.
    explicit TFakeEnvironment(CGameSettings& aSettings) : iSettings(aSettings) {}
    CGameSettings& Settings() override { return iSettings; }
    int32_t AppliedLanguage() override { return iApplied; }
    void SetAppliedLanguage(int32_t aLanguage) override { iApplied = aLanguage; }
    int32_t LoadedLanguageItem() override { return iItem; }
    void LoadLanguageItem(int32_t aItem) override {
        iItem = aItem;
        // The history tells a repeated load from none at all, which iItem alone could not show.
        iLoads.push_back(aItem);
    }
    void ActivateCodePage(int32_t aKind) override { iCodePage = aKind; }
    void ShowSaveError(int32_t aError) override { iShownError = aError; }
    void ShowLoadError(const Tdes& aPath, int32_t aError) override {
        // Gives "path error"; the temporary Tbuf lives until the whole string has been joined.
        iLoadErrors.push_back(Tbuf<512>(aPath).CStr() + std::string(" ") + std::to_string(aError));
    }
    void ApplySound(int32_t aVolume, int32_t aSoundOn, int32_t) override {
        iVolume = aVolume;
        iSoundOn = aSoundOn;
    }

    CGameSettings& iSettings;
    // Item 41 belongs to language 0, as language 1 loads 42. The code page starts at -1 so that
    // activating code page 0 can be seen.
    int32_t iApplied = 0, iItem = 41, iCodePage = -1, iShownError = 0, iVolume = 0, iSoundOn = 0;
    std::vector<int32_t> iLoads;
    std::vector<std::string> iLoadErrors;
};

class PersistenceTest : public SettingsOperationsTest {
protected:
    void SetUp() override {
        // The base path is not held by the fixture, so it is reset before and after; otherwise
        // this test's folder would stay in force for later tests.
        ResetHostValues();
        SetBasePath(Tptr((iTmp.Os() + "/").c_str()));
    }
    void TearDown() override { ResetHostValues(); }
};

TEST_F(PersistenceTest, SetLanguage) {
    auto s = New();
    TFakeEnvironment env(*s);
    CSettingsPersistence persistence(env);
    // 31 is not kept as it stands: word 2 becomes 1, and the item loaded is 41 + 1 = 42.
    persistence.SetLanguage(31, 0);
    EXPECT_EQ((*s)[2], 1);
    EXPECT_EQ(env.iLoads, std::vector<int32_t>{42});
    persistence.SetLanguage(1, 0);  // already applied: nothing is reloaded
    EXPECT_EQ(env.iLoads.size(), 1u);
    // A negative language falls back to 0, whose code page is 0.
    persistence.SetLanguage(-5, 0);
    EXPECT_EQ((*s)[2], 0);
    EXPECT_EQ(env.iCodePage, 0);
    persistence.SetLanguage(28, 1);
    EXPECT_EQ(env.iCodePage, 3);
    EXPECT_TRUE(test::Exists(iTmp.Os("pxvanta.bif")));
}

TEST_F(PersistenceTest, SaveAndLoad) {
    auto a = New();
    (*a)[372] = 0;
    (*a)[790] = 222;
    TFakeEnvironment envA(*a);
    CSettingsPersistence saver(envA);
    EXPECT_EQ(saver.SaveSettings(1), 0);
    ASSERT_TRUE(test::Exists(iTmp.Os("newsettings.dat")));
    auto b = New();
    TFakeEnvironment envB(*b);
    CSettingsPersistence loader(envB);
    EXPECT_EQ(loader.LoadSettings(), 0);
    EXPECT_EQ((*b)[790], 222);
    // The environment's volume and sound-on both start at 0, so these values show that loading
    // applied the sound.
    EXPECT_EQ(envB.iVolume, 100);
    EXPECT_EQ(envB.iSoundOn, 1);  // word 371 takes the sound-on choice
    EXPECT_EQ(loader.LoadFailed(), 0);
}

TEST_F(PersistenceTest, AFailedReadKeepsTheOldFileBeforeTheNextSave) {
    auto a = New();
    (*a)[790] = 222;
    TFakeEnvironment envA(*a);
    CSettingsPersistence saver(envA);
    ASSERT_EQ(saver.SaveSettings(0), 0);
    // a block number this program does not accept in the middle of the file
    std::string bytes = test::ReadBytes(iTmp.Os("newsettings.dat"));
    const size_t at = bytes.find(std::string("\x08\x04\x10", 3));  // block number 4100
    ASSERT_NE(at, std::string::npos);
    // 4100 is 0x1004, stored low byte first as 04 10; changing the 04 to 05 makes it 0x1005, block
    // 4101.
    bytes[at + 1] = 0x05;
    test::WriteBytes(iTmp.Os("newsettings.dat"), bytes);

    auto b = New();
    TFakeEnvironment envB(*b);
    CSettingsPersistence persistence(envB);
    EXPECT_EQ(persistence.LoadSettings(), 9);
    EXPECT_EQ(persistence.LoadFailed(), 1);
    // After a failed read the save first keeps the unreadable file as .bak, byte for byte; once it
    // succeeds the failure mark is cleared.
    EXPECT_EQ(persistence.SaveSettings(1), 0);
    EXPECT_EQ(test::ReadBytes(iTmp.Os("newsettings.dat.bak")), bytes);
    EXPECT_EQ(persistence.LoadFailed(), 0);
}

// A settings file damaged where it starts (nothing of it can be read) on a
// unit whose device-information file names its language (here the second
// of the host's names, "Deutsch"): the language is that one, and marked as
// recovered; the user is told once, after the language is applied; the
// file is kept before the next save replaces it. Without the device
// information the language stays the default.
TEST_F(PersistenceTest, ADamagedFileTellsTheUserAndKeepsTheLanguageTheUnitHad) {
    for (const bool deviceInfo : {true, false}) {
        SCOPED_TRACE(deviceInfo ? "with the device information" : "without it");
        {
            auto a = New();
            (*a)[2] = 1;
            TFakeEnvironment envA(*a);
            CSettingsPersistence saver(envA);
            ASSERT_EQ(saver.SaveSettings(0), 0);
            ASSERT_EQ(saver.WriteDeviceInfoFile(), 0);
        }
        if (!deviceInfo) std::remove(iTmp.Os("pxvanta.bif").c_str());
        std::string bytes = test::ReadBytes(iTmp.Os("newsettings.dat"));
        // Inverting alters a byte whatever its value, so none of the first eight can stay right by
        // chance.
        for (size_t i = 0; i < 8 && i < bytes.size(); ++i) bytes[i] = char(~bytes[i]);
        test::WriteBytes(iTmp.Os("newsettings.dat"), bytes);

        auto b = New();
        TFakeEnvironment envB(*b);
        envB.iItem = -1;  // the start-up: no language loaded yet
        CSettingsPersistence persistence(envB);
        EXPECT_NE(persistence.LoadSettings(), 0);
        EXPECT_EQ(persistence.LoadFailed(), 1);
        EXPECT_EQ((*b)[2], deviceInfo ? 1 : 0);
        EXPECT_EQ(b->LanguageRecovered(), deviceInfo ? 1 : 0);
        EXPECT_TRUE(envB.iLoadErrors.empty()) << "told before the language is in";
        // The message held back by the load comes out here, when a language is applied.
        persistence.SetLanguage((*b)[2], 0);
        ASSERT_EQ(envB.iLoadErrors.size(), 1u);
        EXPECT_NE(envB.iLoadErrors[0].find("newsettings.dat "), std::string::npos) << envB.iLoadErrors[0];
        // A second read (a map load reads the settings again) tells no more.
        persistence.LoadSettings();
        persistence.SetLanguage(0, 0);
        EXPECT_EQ(envB.iLoadErrors.size(), 1u);
        EXPECT_EQ(persistence.SaveSettings(0), 0);
        EXPECT_EQ(test::ReadBytes(iTmp.Os("newsettings.dat.bak")), bytes);
        // Both passes share one folder, so a copy left by the first could satisfy the check in the
        // second.
        std::remove(iTmp.Os("newsettings.dat.bak").c_str());
    }
}

TEST_F(PersistenceTest, ASaveThatFailsIsReported) {
    auto a = New();
    TFakeEnvironment env(*a);
    CSettingsPersistence saver(env);
    // The path changes after the persistence object is made, so the failure also shows that it is
    // looked up at save time.
    SetBasePath(Tptr((iTmp.Os() + "/no/such/folder/").c_str()));
    EXPECT_NE(saver.SaveSettings(1), 0);
    EXPECT_NE(env.iShownError, 0);
}

}  // namespace

namespace {

TEST_F(SettingsOperationsTest, CleanUpCountdown) {
    // k10 is the fake host's folder for directory kind 10.
    std::filesystem::create_directories(iTmp.Os("k10"));
    test::WriteBytes(iTmp.Os("k10/f10.dat"), "keep");
    test::WriteBytes(iTmp.Os("k10/old.jpg"), "drop");
    auto s = New();
    (*s)[38554] = 1;
    // The first call only counts word 38554 down from 1 to 0; the next one finds 0 and deletes,
    // sparing f10.dat.
    s->CleanUpCountdown();
    EXPECT_EQ((*s)[38554], 0);
    EXPECT_TRUE(test::Exists(iTmp.Os("k10/old.jpg")));
    s->CleanUpCountdown();
    EXPECT_FALSE(test::Exists(iTmp.Os("k10/old.jpg")));
    EXPECT_TRUE(test::Exists(iTmp.Os("k10/f10.dat")));
}

}  // namespace

}  // namespace settings_operations_test

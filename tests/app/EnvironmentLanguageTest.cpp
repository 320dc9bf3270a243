// What a started environment does with its settings and languages: the
// language switch with the extra tables and the code page, what a loaded
// settings file sets in the sound and the data connection, the messages of
// the settings (named texts, save failures) and the icon pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/HostPaths.h"
#include "app/settings/GameSettings.h"
#include "device/HardwareMonitor.h"
#include "device/PowerManager.h"
#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "foundation/active/Active.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceData.h"
#include "tests/app/AppTestSupport.h"
#include "tools/packwriter/PackWriter.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_language_test {

using namespace apptest;

namespace {

std::string S(const Tdes& aText) { return test::Bytes(aText); }
std::string Text(CGameEnvironment& aEnvironment, const char* aName) {
    return aEnvironment.GetLanguageHandler()->String(StringNumberOfName(aName));
}

class EnvironmentLanguage : public testing::Test {
protected:
    void SetUp() override { WriteLanguagePacks(iBridge.iFolder.Os(), iTexts, {0, 1, 26}); }
    bool Start() {
        if (!iBridge.Init()) return false;
        iEnvironment = iBridge.Environment();
        return iEnvironment != nullptr;
    }
    // Starts anew on the same folders, with what the last run saved.
    bool Restart() {
        iBridge->Release();
        iBridge.iBridge = NewNavigatorBridge();
        return Start();
    }
    MSettingsService& Settings() { return *iEnvironment->SettingsService(); }
    std::string Flash() { return S(iEnvironment->FlashMessage().iText); }

    std::map<std::string, std::string> iTexts{{"StrErrorSaveSettings", "Cannot save: %s"},
                                              {"StrErrorSaveMapSettings", "Map not saved: %s"}};
    TBridgeFixture iBridge{true, 480, 272};
    CGameEnvironment* iEnvironment = nullptr;
};

TEST_F(EnvironmentLanguage, SwitchingLoadsEveryTableAndTheCodePage) {
    const std::string cp = iBridge.iFolder.Os("cp");
    std::filesystem::create_directories(cp);
    std::filesystem::copy_file(std::string(NAV_DATA_DIR) + "cp/cp1251.bin", cp + "/cp1251.bin");
    ASSERT_TRUE(Start());
    CPNDFeatures& features = iEnvironment->Features();
    const bool traffic = features.IsEnabled(11) || features.IsEnabled(21) || features.IsEnabled(182);
    const bool search = features.IsEnabled(24) != 0;
    TLanguageHandler& language = *iEnvironment->GetLanguageHandler();

    struct TCase {
        int32_t iIndex;       // asked for
        const char* iMain;    // the main table's text of StrUnitaKms
        const char* iNumber;  // the language's number in the extra tables
        int32_t iCodePage;
    } cases[] = {
        {0, "StrUnitaKms", "0", 0},
        {26, "StrUnitaKms.26", "26", 8},  // Russian: the Cyrillic code page
        {31, "StrUnitaKms.1", "1", 0},    // taken modulo 30
        {-5, "StrUnitaKms", "0", 0},
    };
    for (const TCase& c : cases) {
        Settings().SetLanguage(c.iIndex);
        EXPECT_EQ(Text(*iEnvironment, "StrUnitaKms"), c.iMain) << c.iIndex;
        EXPECT_EQ(Settings().Word(2), c.iIndex < 0 ? 0 : c.iIndex % 30);
        EXPECT_EQ(iEnvironment->LanguageId(), 2041 + Settings().Word(2));
        EXPECT_EQ(std::string(language.ExtraString0(0)), traffic ? std::string("traffic ") + c.iNumber : "");
        EXPECT_EQ(std::string(language.ExtraString1(0)), search ? std::string("search ") + c.iNumber : "");
        EXPECT_EQ(std::string(language.ExtraString3(0)), std::string("further ") + c.iNumber);
        ASSERT_NE(iEnvironment->CodePages().Active(), nullptr);
        EXPECT_EQ(iEnvironment->CodePages().Active()->iKind, c.iCodePage) << c.iIndex;
    }
    // The Cyrillic table was read from the base path's code pages.
    Settings().SetLanguage(26);
    EXPECT_GT(iEnvironment->CodePages().Active()->iWidth, 0);
    // The unit names of the formatters follow the language.
    iEnvironment->GetSettings()->SetMetricUnits(1);
    Tbuf<64> out;
    iEnvironment->Units().FormatDistance(out, 1500, 2, 0, nullptr, '.');
    EXPECT_EQ(S(out), "1.5 StrUnitaKms.26");
}

TEST_F(EnvironmentLanguage, DistancesWithTheArgumentsTheScreensPass) {
    ASSERT_TRUE(Start());
    iEnvironment->GetSettings()->SetMetricUnits(1);
    // (metres, unit-text style, coarse rounding, decimal separator): the
    // steppers and the panels pass (2, 0, '.' as 46); the lane panel (1, '.').
    struct {
        int32_t iMetres, iStyle, iCoarse, iSeparator;
        const char* iText;
    } cases[] = {
        {1500, 2, 0, 46, "1.5 StrUnitaKms"},        {1500, 1, 0, '.', "1.5 StrUnitKilomtrs"},
        {1500, 2, 0, ',', "1,5 StrUnitaKms"},       {1049, 2, 1, 46, "1 StrUnitaKms"},
        {1050, 0, 1, 46, "1.1"},                    {350, 2, 0, 46, "350 StrUnitaMeters"},
        {974, 1, 0, 46, "950 StrUnitMeters"},       {123456, 2, 0, 46, "123 StrUnitaKms"},
    };
    for (const auto& c : cases) {
        Tbuf<64> out;
        iEnvironment->Units().FormatDistance(out, c.iMetres, c.iStyle, c.iCoarse, nullptr, c.iSeparator);
        EXPECT_EQ(S(out), c.iText) << c.iMetres << " " << c.iStyle << " " << c.iCoarse << " " << c.iSeparator;
    }
    // Miles: 1,609 m is just below a mile; 3,000,000 km do not fit in metres
    // of 32 bits (3e12 mm / 1,609,344 mm per mile).
    iEnvironment->GetSettings()->SetMetricUnits(0);
    Tbuf<64> out;
    iEnvironment->Units().FormatDistance(out, 1609, 2, 0, nullptr, 46);
    EXPECT_EQ(S(out), "1.0 StrUnitaMiles");
    EXPECT_EQ(iEnvironment->Units().KilometresToUserUnits(3000000, 0), 1864113);
    EXPECT_EQ(iEnvironment->Units().KilometresToUserUnits(3000000, 1), 1864114);
    iEnvironment->GetSettings()->SetMetricUnits(1);
    EXPECT_EQ(iEnvironment->Units().KilometresToUserUnits(3000000, 0), 3000000);
}

TEST_F(EnvironmentLanguage, ALoadedSettingsFileReachesTheSoundAndTheDataConnection) {
    ASSERT_TRUE(Start());
    // Start-up has loaded the settings (none yet): the GPS display value of
    // a load, mobile data on (the default) opens the modem's data link.
    EXPECT_EQ(iEnvironment->GpsDisplayValue(), 7);
    ASSERT_NE(iEnvironment->GetHardwareMonitor(), nullptr);
    ASSERT_TRUE(iEnvironment->Features().IsEnabled(181));  // model 29 has a built-in modem
    CAttachedConnection& link = iEnvironment->GetHardwareMonitor()->Connection(CAttachedConnection::EGprsInternal);
    EXPECT_EQ(link.iOpenCount, 1);

    // The sound choices after a load: the volume (word 800, which the
    // global file's reading sets to 100) and the user's sound-on choice
    // (word 372, kept with the map) go to the sound manager.
    Audio::IAudioPreferences* audio = iEnvironment->GetAudioPreferences();
    ASSERT_NE(audio, nullptr);
    Settings().SaveSettings(0);
    audio->SetVolumeLevel(30);
    Settings().SetWord(372, 0);
    Settings().LoadSettings();
    EXPECT_EQ(Settings().Word(800), 100);
    EXPECT_EQ(audio->VolumeLevel(), 100);
    EXPECT_EQ(Settings().Word(371), 0);
    EXPECT_EQ(audio->IsSoundEnabled(), 0);
    Settings().SetWord(372, 1);
    Settings().LoadSettings();
    EXPECT_EQ(audio->IsSoundEnabled(), 1);

    Settings().SetWord(837, 0);
    Settings().SetWord(389, 0);  // mobile data off
    Settings().SaveSettings(0);
    ASSERT_TRUE(Restart());
    EXPECT_EQ(iEnvironment->Word837Flag(), 1);
    CAttachedConnection& again = iEnvironment->GetHardwareMonitor()->Connection(CAttachedConnection::EGprsInternal);
    EXPECT_EQ(again.iOpenCount, 0);

    // Switching mobile data on says so by its own text and opens the link.
    iEnvironment->GetSettings()->ToggleMobileData();
    EXPECT_EQ(Flash(), "StrGPTSEnabled");
    EXPECT_EQ(again.iOpenCount, 1);
    iEnvironment->GetSettings()->ToggleMobileData();
    EXPECT_EQ(Flash(), "StrGPRSDisabled");
    EXPECT_EQ(again.iOpenCount, 0);
}

TEST_F(EnvironmentLanguage, AFailedSaveIsShownWithItsReason) {
    ASSERT_TRUE(Start());
    // A folder where the settings file should be: it cannot be written.
    std::string path = test::Bytes(GetSettingsWritePath());
    std::replace(path.begin(), path.end(), '\\', '/');
    std::filesystem::create_directories(path);
    Settings().SaveSettings(0);
    EXPECT_EQ(Flash(), "");
    Settings().SaveSettings(1);
    EXPECT_EQ(Flash(), "Cannot save: StrFileError");
    EXPECT_EQ(iEnvironment->FlashMessage().iColour, 125);
    EXPECT_EQ(iEnvironment->FlashMessage().iBackground, 120);
}

TEST_F(EnvironmentLanguage, AMessageKeepsTheDisplayAwake) {
    ASSERT_TRUE(Start());
    CPowerManager* power = iEnvironment->PowerManager();
    ASSERT_NE(power, nullptr);
    power->iIdle = 1;
    power->iIdleDeadline = 0;
    iEnvironment->ShowFlashMessage(Tptr("Hello"), 0, 496, 25);
    EXPECT_EQ(power->iIdle, 0);
    EXPECT_GE(power->iIdleDeadline, TickCountMs() + 20000);
}

// An icon pack with its information item: major version aVersion.
void WriteIconPack(const std::string& aPath, const std::string& aVersion) {
    packwriter::TPackBuilder pack;
    pack.AddGroup();
    pack.AddInfo(aVersion, {});
    pack.AddGroup();
    pack.AddRaw("icon", 4);
    pack.WriteFile(aPath);
}

TEST_F(EnvironmentLanguage, TheIconPackIsLoadedForTheScreenOrByName) {
    // 480 x 272 is the middle size class; feature 156 picks the variant.
    WriteIconPack(iBridge.iFolder.Os("data_im1.chk"), "1.00");
    WriteIconPack(iBridge.iFolder.Os("data_im2.chk"), "1.00");
    ASSERT_TRUE(Start());
    CIconResourceData& icons = iEnvironment->IconResources();
    ASSERT_EQ(icons.IsOpen(), 1);
    EXPECT_EQ(icons.MajorVersion(), 1);

    // An icon set named by an INI file replaces it at once; a name without
    // a file changes nothing.
    WriteIconPack(iBridge.iFolder.Os("mine.chk"), "2.00");
    test::WriteBytes(iBridge.iFolder.Os("set.ini"), "[Settings]\nIconSetFilename=\"nothere.chk\"\n");
    Settings().ApplySettingsIni(Tptr(iBridge.iFolder.Sys("set.ini").c_str()));
    EXPECT_EQ(icons.MajorVersion(), 1);
    test::WriteBytes(iBridge.iFolder.Os("set.ini"), "[Settings]\nIconSetFilename=\"mine.chk\"\n");
    Settings().ApplySettingsIni(Tptr(iBridge.iFolder.Sys("set.ini").c_str()));
    EXPECT_EQ(icons.IsOpen(), 1);
    EXPECT_EQ(icons.MajorVersion(), 2);
    // A set that cannot be loaded falls back to the built-in one.
    std::filesystem::remove(iBridge.iFolder.Os("mine.chk"));
    iEnvironment->ReloadIconResources();
    EXPECT_EQ(icons.MajorVersion(), 1);
}

} // namespace

}  // namespace environment_language_test

// The device-information file, the distributor's INI files and the
// companion file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/settings/GameSettings.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

using test::TFakeSettingsHost;

class CompanionTest : public testing::Test {
protected:
    std::unique_ptr<CGameSettings> New() { return std::make_unique<CGameSettings>(iHost); }
    void Companion(const std::string& aText) { test::WriteBytes(iTmp.Os("pxtarvish.bif"), aText); }
    std::string Errors(CGameSettings& s) { return test::Bytes(s.iCompanionErrors); }

    test::TTempFolder iTmp;
    TFakeSettingsHost iHost{iTmp.Os()};
};

TEST_F(CompanionTest, ColourSchemeKeys) {
    const struct { const char* line; int32_t error, day, night; const char* file; } cases[] = {
        {"CurrentColorScheme=D,3", 0, 3, -1, ""},
        {"currentcolorscheme=N,12x,night.col", 0, -1, 12, "night.col"},
        {"CurrentColorScheme=X,3", 5, -1, -1, ""},
        {"CurrentColorScheme=D", 4, -1, -1, ""},
        {"NoEqualsSign", 3, -1, -1, ""},
        {"SomethingElse=1", 0, -1, -1, ""},
    };
    for (const auto& c : cases) {
        auto s = New();
        Companion(std::string("junk\r\n[PelmarTarvish]\r\n") + c.line + "\r\n");
        EXPECT_EQ(s->ReadCompanionFile(1), c.error ? 4 : 0) << c.line;
        EXPECT_EQ((*s)[44619], c.day) << c.line;
        EXPECT_EQ((*s)[44750], c.night) << c.line;
        EXPECT_EQ(test::Bytes(c.night >= 0 ? s->iCompanionNightFile : s->iCompanionDayFile), c.file);
        if (c.error) {
            EXPECT_EQ(Errors(*s), "Error " + std::to_string(c.error) + " in Line#3: '" + c.line + "'\r\n");
        }
    }
}

TEST_F(CompanionTest, ErrorLinesAreCappedAtTen) {
    std::string text = "[PelmarTarvish]\n# a comment\n";
    for (int i = 0; i < 11; ++i) text += "bad line " + std::to_string(i) + "\n";
    text += "\nCurrentVoiceName=after the section\n";
    Companion(text);
    auto s = New();
    EXPECT_EQ(s->ReadCompanionFile(1), 4);
    const std::string errors = Errors(*s);
    int lines = 0;
    for (size_t at = 0; (at = errors.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, 10);
    EXPECT_EQ(errors.substr(0, 33), "Error 3 in Line#3: 'bad line 0'\r\n");
    EXPECT_EQ(s->iCompanionVoice.ByteLength(), 0);  // the section ended at the empty line
    EXPECT_TRUE(test::Exists(iTmp.Os("pxtarvish.bif")));
    EXPECT_EQ(s->ReadCompanionFile(0), 4);
    EXPECT_FALSE(test::Exists(iTmp.Os("pxtarvish.bif")));
    EXPECT_EQ(s->ReadCompanionFile(0), 3);  // no file
}

TEST_F(CompanionTest, MapPathHomeAndUserName) {
    Companion("[PelmarTarvish]\nCurrentMap=.\\Europe\\West\nUserName=driver\n"
              "CurrentHomeLocation=43.73,7.42,Monaco home\n");
    auto s = New();
    EXPECT_EQ(s->ReadCompanionFile(1), 0);
    EXPECT_EQ(test::Bytes(s->iCompanionMapPath), iTmp.Os() + "/k36/Europe/West/");
    // the second pass needs an open map for the home
    EXPECT_EQ(s->ReadCompanionFile(0), 4);
    EXPECT_NE(Errors(*s).find("Error 4 in Line#4"), std::string::npos);
    EXPECT_EQ(test::Bytes(s->iServices.iIdentity), "driver");
    iHost.iHasMap = 1;
    Companion("[PelmarTarvish]\nCurrentHomeLocation=43.73,7.42,Monaco home\nCurrentMap=../../etc\n");
    EXPECT_EQ(s->ReadCompanionFile(0), 0);
    EXPECT_EQ((*s)[933], 1);
    EXPECT_EQ(s->iHome.iPoint.y, 4373000);
    EXPECT_EQ(s->iHome.iPoint.x, 742000);
    ASSERT_EQ(iHost.iFlashes.size(), 1u);
    EXPECT_EQ(iHost.iFlashes[0], "StrFmtHomeChangedTo/2500");
    // a map path that leaves the maps folder is refused
    Companion("[PelmarTarvish]\nCurrentMap=../../etc\nCurrentMap=/etc/passwd\n");
    EXPECT_EQ(s->ReadCompanionFile(1), 4);
    EXPECT_EQ(test::Bytes(s->iCompanionMapPath), iTmp.Os() + "/k36/Europe/West/");
}

TEST_F(CompanionTest, SettingsIniKeys) {
    std::filesystem::create_directories(iTmp.Os("k7"));
    test::WriteBytes(iTmp.Os("k7/mine.col"), "x");
    test::WriteBytes(iTmp.Os("ini"), "[Settings]\nCustomizedModel=9\nReadAloudRoadNumbers=0\n"
                                     "DisplayPOIinMovingMap=0\nDayMapColourScheme=\"Scheme 5\"\n"
                                     "NightMapColourScheme=\"mine.col\"\n");
    auto s = New();
    (*s)[73] = 4;
    (*s)[665] = 0;
    s->iDayCustomScheme.CopyZ("keep");
    int32_t voiceChanged = 0;
    s->ApplySettingsIni(Tptr(iTmp.Os("ini").c_str()), voiceChanged);
    EXPECT_EQ((*s)[73], 0);
    EXPECT_EQ((*s)[34], 0);
    EXPECT_EQ((*s)[665], 0);
    EXPECT_EQ((*s)[395], 5);
    EXPECT_EQ(test::Bytes(s->iDayCustomScheme), "keep");
    EXPECT_EQ((*s)[396], 14);
    EXPECT_EQ(test::Bytes(s->iNightCustomScheme), iTmp.Os("k7/mine.col"));
    EXPECT_EQ(voiceChanged, 0);
    // a missing file changes nothing
    s->ApplySettingsIni(Tptr(iTmp.Os("missing").c_str()), voiceChanged);
    EXPECT_EQ((*s)[395], 5);
}

TEST_F(CompanionTest, DeviceInfoFile) {
    auto s = New();
    s->iCompanionErrors.CopyZ("Error 3 in Line#2: 'x'\r\n");
    EXPECT_EQ(s->WriteDeviceInfo(), 0);
    const std::string path = iTmp.Os("pxvanta.bif");
    const std::string text = test::ReadBytes(path);
    EXPECT_EQ(text.rfind("[PelmarVanta]\r\nDeviceName=Pelmar \r\n", 0), 0u);
    for (const char* line : {"\r\nUserLanguage=English\r\n", "\r\nCurrentMap=\r\nCurrentMapVersion=0.0\r\n",
                             "\r\nBuiltInColorScheme13=Scheme 13\r\n", "\r\nCurrentColorSchemeBuiltIn=11\r\n",
                             "\r\nLastConnectionTime=Never\r\n", "\r\nQuillnoteSupportedProviders=243\r\n",
                             "\r\nSupportedPatchTypes=3f\r\n", "\r\nApplicationVersion=1234792.103\r\n",
                             "\r\nErrorPXTarvish=Error 3", "\r\nTraffic=N\r\n", "CharacterSet=PXU\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(text.find("CurrentHomeLocation"), std::string::npos);
    EXPECT_EQ(text.find("UserName="), std::string::npos);  // no environment
    // unchanged contents are not written again
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(path, stamp);
    EXPECT_EQ(s->WriteDeviceInfo(), 0);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    (*s)[72] = 1;
    EXPECT_EQ(s->WriteDeviceInfo(), 0);
    EXPECT_NE(std::filesystem::last_write_time(path), stamp);
}

}  // namespace

namespace {

// The language line of a device-information file, as the settings read it
// back when their own file is damaged.
TEST(DeviceInfoLanguage, TheUserLanguageLineNamesTheLanguage) {
    const char* const names[CGameSettings::KLanguageCount] = {"English (UK)", "German", nullptr, "French",
                                                             "Fran\xC3\xA7" "ais"};
    struct TCase {
        const char* iWhat;
        std::string iText;
        int32_t iLanguage;
    };
    const TCase KCases[] = {
        {"the line among the others", "[PelmarVanta]\r\nDeviceName=Pelmar X\r\nUserLanguage=German\r\nUserName=\r\n", 1},
        {"the first language", "UserLanguage=English (UK)\r\n", 0},
        {"UTF-8 as written", "UserLanguage=Fran\xC3\xA7" "ais\n", 4},
        {"the last line without an end", "DeviceName=X\nUserLanguage=French", 3},
        {"trailing blanks and returns", "UserLanguage=French  \r\r\n", 3},
        {"a name of no language", "UserLanguage=Klingon\r\n", -1},
        {"no name ('???')", "UserLanguage=???\r\n", -1},
        {"an empty value", "UserLanguage=\r\n", -1},
        {"the key not at a line's start", "XUserLanguage=German\r\n", -1},
        {"only the first such line counts", "UserLanguage=Klingon\r\nUserLanguage=German\r\n", -1},
        {"no line at all", "[PelmarVanta]\r\n", -1},
        {"a part of a name", "UserLanguage=Germ\r\n", -1},
    };
    for (const TCase& c : KCases) {
        SCOPED_TRACE(c.iWhat);
        EXPECT_EQ(CGameSettings::LanguageOfDeviceInfo(reinterpret_cast<const uint8_t*>(c.iText.data()),
                                                      int32_t(c.iText.size()), names),
                  c.iLanguage);
    }
    EXPECT_EQ(CGameSettings::LanguageOfDeviceInfo(nullptr, 10, names), -1);
}

}  // namespace

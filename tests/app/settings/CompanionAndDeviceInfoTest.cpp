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

// What a started environment does with an open map beyond loading it: the
// main menu's map test, the zone-country test, the traffic text of a North
// American map, point-of-interest icons from the map folder, the per-map
// settings file when it is damaged or cannot be written, and the files the
// settings name looked up below both data paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DataCore/Database/Data.h"
#include "app/settings/GameSettings.h"
#include "device/services/SettingsAccess.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/images/ImageFiles.h"
#include "tests/app/AppTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_map_wiring_test {

using namespace apptest;

namespace {

std::string S(const Tdes& aText) { return test::Bytes(aText); }

constexpr const char* KGrid = R"(
    a   b   c
        d
)";
constexpr const char* KWays = "abc primary name=High Street\nbd residential\n";

class EnvironmentMapWiring : public testing::Test {
protected:
    void SetUp() override {
        WriteLanguagePacks(iBridge.iFolder.Os(), {{"StrErrorSaveMapSettings", "Map not saved: %s"}});
    }
    bool Start(const std::string& aPaths = "") {
        if (!iBridge.Init(aPaths)) return false;
        iEnvironment = iBridge.Environment();
        return iEnvironment != nullptr;
    }
    // A drawn map in the folder aName of the base path, in the country aCode.
    void Draw(const std::string& aName, const std::string& aCode, int32_t aOriginX = 741000,
              int32_t aOriginY = 4374000) {
        mapwriter::TFixtureOptions options;
        options.iCountry = aCode;
        options.iOriginX = aOriginX;
        options.iOriginY = aOriginY;
        std::string error;
        ASSERT_TRUE(mapwriter::CompileFixtureMap(KGrid, KWays, iBridge.iFolder.Os(aName), iDrawn, error, options))
            << error;
        if (iEnvironment) iEnvironment->ReleaseMapLister();  // lists the new map
    }
    int32_t Load(const std::string& aName) {
        return iEnvironment->LoadMap(Tptr((iBridge.iFolder.Sys(aName) + "\\").c_str()), -1);
    }
    TPoint Point(char aLetter) {
        const auto& point = iDrawn.iPoints.at(aLetter);
        return TPoint(point.first, point.second);
    }
    std::string Flash() { return S(iEnvironment->FlashMessage().iText); }

    TBridgeFixture iBridge{true, 480, 272};
    CGameEnvironment* iEnvironment = nullptr;
    mapwriter::TFixtureMap iDrawn;
};

TEST_F(EnvironmentMapWiring, TheMainMenuOpensOnceAMapIsListed) {
    ASSERT_TRUE(Start());
    gController.iCalls.clear();
    iBridge->ShowMainMenu();
    EXPECT_TRUE(gController.iCalls.empty());
    Draw("nice", "FRA");
    iBridge->ShowMainMenu();
    EXPECT_EQ(gController.iCalls, (std::vector<std::string>{"CloseAll", "ShowMainMenu"}));
}

TEST_F(EnvironmentMapWiring, TheMainMenuKeyLeavesARingingCallsScreenAlone) {
    ASSERT_TRUE(Start());
    Draw("nice", "FRA");
    // Closing the screens would hand the incoming-call screen Back, which
    // refuses the call; other overlays close with the rest.
    const struct {
        int32_t iOverlay;
        std::vector<std::string> iCalls;
    } cases[] = {
        {8, {}},
        {8 | 0x40000, {}},
        {0x40000, {"CloseAll", "ShowMainMenu"}},
        {0x1000, {"CloseAll", "ShowMainMenu"}},
    };
    for (const auto& c : cases) {
        gController.iOverlay = c.iOverlay;
        gController.iCalls.clear();
        iBridge->ShowMainMenu();
        EXPECT_EQ(gController.iCalls, c.iCalls) << c.iOverlay;
    }
}

TEST_F(EnvironmentMapWiring, TheZoneCountryIsTheOpenMapsCountryOfThePoint) {
    ASSERT_TRUE(Start());
    Draw("nice", "FRA");
    const TPoint inFrance = Point('b');
    EXPECT_FALSE(iEnvironment->IsInZoneCountry(inFrance, 1));  // no map: no services country either
    ASSERT_EQ(Load("nice"), 0);
    EXPECT_TRUE(iEnvironment->IsInZoneCountry(inFrance, 1));
    EXPECT_TRUE(iEnvironment->IsInZoneCountry(inFrance, 1));  // the cached answer
    // Far from every road of the map the map cannot tell.
    EXPECT_FALSE(iEnvironment->IsInZoneCountry(TPoint(inFrance.x + 3000000, inFrance.y), 0));

    Draw("monaco", "MCO", 751000);
    ASSERT_EQ(Load("monaco"), 0);
    EXPECT_FALSE(iEnvironment->IsInZoneCountry(Point('b'), 0));
}

TEST_F(EnvironmentMapWiring, ANorthAmericanMapGivesModel41ItsTrafficText) {
    iBridge.iModel = 41;
    ASSERT_TRUE(Start());
    // Without the feature of the other traffic texts only the map decides.
    iEnvironment->Features().SetFeature(230, 0);
    Draw("nice", "FRA");
    Draw("ny", "USA", -7400000, 4070000);
    EXPECT_EQ(iEnvironment->AdjustTextId(788), 788);  // no map open
    ASSERT_EQ(Load("nice"), 0);
    EXPECT_EQ(iEnvironment->AdjustTextId(788), 788);
    ASSERT_EQ(Load("ny"), 0);
    ASSERT_TRUE(iEnvironment->GetMapData()->IsNorthAmericanMap());
    EXPECT_EQ(iEnvironment->AdjustTextId(788), 785);
    EXPECT_EQ(iEnvironment->AdjustTextId(100), 100);
}

// A 16-bit BMP file of one colour, written by the graphics subsystem.
void WriteBmp(const std::string& aPath, int32_t aWidth, int32_t aHeight, uint16_t aColour) {
    std::vector<uint16_t> pixels(size_t(aWidth) * size_t(aHeight), aColour);
    ASSERT_EQ(SaveBmpFile(Tptr(aPath.c_str()), pixels.data(), aWidth, aHeight, 16), 0);
}

TEST_F(EnvironmentMapWiring, PointOfInterestIconsComeFromTheMapFolder) {
    ASSERT_TRUE(Start());
    Draw("nice", "FRA");
    WriteBmp(iBridge.iFolder.Os("nice/7.bmp"), 40, 36, 0x07E0);
    ASSERT_EQ(Load("nice"), 0);
    const CSprite* icon = iEnvironment->GetPoiIcon(7, 0, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Size(), TPoint(40, 36));
    EXPECT_EQ(icon->Is16Bit(), 1);
    EXPECT_EQ(icon->Pixel16(20, 18), 0x07E0);
    EXPECT_EQ(iEnvironment->GetPoiIcon(7, 0, 0), icon);  // cached
    // Without a file: a small square of colour 143.
    const CSprite* none = iEnvironment->GetPoiIcon(8, 0, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Size(), TPoint(16, 16));
    EXPECT_EQ(none->Is16Bit(), 0);
    EXPECT_EQ(none->Pixel8(3, 3), 143);
    // Another map's categories are other icons.
    iEnvironment->CloseMap();
    EXPECT_EQ(iEnvironment->PoiIcons().Entry(0).iCategory, -1);
    EXPECT_EQ(iEnvironment->AddOnIcons().IndexAddOnApplications(), 0);  // no add-on applications
}

TEST_F(EnvironmentMapWiring, ADamagedMapSettingsFileIsKeptAndAFailedSaveIsNamed) {
    ASSERT_TRUE(Start());
    Draw("nice", "FRA");
    const std::string damaged = "\x04\x00 not the settings of a map";
    test::WriteBytes(iBridge.iFolder.Os("nice/mapsettings.cfg"), damaged);
    ASSERT_EQ(Load("nice"), 0);
    EXPECT_EQ(test::ReadBytes(iBridge.iFolder.Os("nice/mapsettings.cfg.bak")), damaged);
    iEnvironment->SaveMapSettings(0);
    EXPECT_NE(test::ReadBytes(iBridge.iFolder.Os("nice/mapsettings.cfg")), damaged);
    EXPECT_EQ(test::ReadBytes(iBridge.iFolder.Os("nice/mapsettings.cfg.bak")), damaged);

    // A file that cannot be written is reported with the reason's text.
    std::filesystem::remove(iBridge.iFolder.Os("nice/mapsettings.cfg"));
    std::filesystem::create_directories(iBridge.iFolder.Os("nice/mapsettings.cfg"));
    iEnvironment->SaveMapSettings(1);
    EXPECT_EQ(Flash(), "Map not saved: StrFileError");
}

TEST_F(EnvironmentMapWiring, FilesTheSettingsNameAreFoundBelowTheSecondPathToo) {
    const std::string second = iBridge.iFolder.Os("second");
    std::filesystem::create_directories(second + "/schemes");
    test::WriteBytes(second + "/schemes/dusk.txt", "010 020 030\n");
    ASSERT_TRUE(Start(iBridge.iFolder.Os() + "*" + second));
    test::WriteBytes(iBridge.iFolder.Os("set.ini"), "[Settings]\nDayMapColourScheme=\"dusk.txt\"\n");
    iEnvironment->SettingsService()->ApplySettingsIni(Tptr(iBridge.iFolder.Sys("set.ini").c_str()));
    MSettingsAccess* settings = iEnvironment->DeviceLinks().Settings();
    EXPECT_EQ(settings->Word(395), 14);
    Tbuf<512> path;
    settings->Text(397, path);
    std::string found = S(path);
    std::replace(found.begin(), found.end(), '\\', '/');
    EXPECT_NE(found.find("/second/schemes/dusk.txt"), std::string::npos) << found;
}

} // namespace

}  // namespace environment_map_wiring_test

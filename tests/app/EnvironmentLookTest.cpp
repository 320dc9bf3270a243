// The environment's theme, night-mode check and horizon shading in a started
// environment: the device's theme at start, night colours switching it, and
// the sun switching the night colours at the environment's last position;
// on the demo data's main pack, the theme's sprites by day and night.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/environment/EnvironmentLook.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Active.h"
#include "foundation/time/WallClock.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/themes/ThemeClasses.h"
#include "platform/WallClock.h"
#include "tests/app/AppTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_look_test {

using namespace apptest;

namespace {

constexpr int64_t KMidsummerMidnight = 1687305600;  // 2023-06-21 00:00 UTC

class EnvironmentLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetWallClock(&iWall);
        iBridge.iModel = 42;  // a unit with the sun-position feature and the Dunvek theme
        WritePacks(iBridge.iFolder.Os());
        ASSERT_TRUE(iBridge.Init());
        ASSERT_NE(iBridge.Environment(), nullptr);
        iLook = iBridge.Environment()->Look();
        ASSERT_NE(iLook, nullptr);
    }
    void TearDown() override { platform::SetWallClock(nullptr); }
    platform::TFixedWallClock iWall{KMidsummerMidnight + 23 * 3600};  // night in Monaco
    TBridgeFixture iBridge;
    CEnvironmentLook* iLook = nullptr;
};

TEST_F(EnvironmentLookTest, DeviceThemeAtStartFollowsTheNightColours) {
    CUITheme& theme = iLook->Theme();
    ASSERT_EQ(theme.ActiveTheme(), theme.ThemeObject(5));
    EXPECT_EQ(theme.GetColourRgb(29), 0x333333u);
    // The test packs hold no theme groups: no sprites, colours all the same.
    CThemeSprite sprite;
    EXPECT_EQ(theme.GetSprite(10, TPoint(20, 20), sprite), 0);
    EXPECT_NE(iLook->HorizonShader().FogLevel(31), nullptr);  // built with the colour scheme

    CGameSettings* settings = iBridge.Environment()->GetSettings();
    ASSERT_NE(settings, nullptr);
    settings->SetNightMode(1, 1);
    EXPECT_EQ(theme.ActiveTheme(), theme.ThemeObject(6));
    EXPECT_EQ(theme.GetColourRgb(29), 0xFFFFFFu);
    settings->SetNightMode(1, 0);
    EXPECT_EQ(theme.ActiveTheme(), theme.ThemeObject(5));
}

TEST_F(EnvironmentLookTest, TheSunSwitchesToNightAtTheLastPosition) {
    CGameEnvironment& environment = *iBridge.Environment();
    MSettingsService* settings = environment.SettingsService();
    ASSERT_NE(settings, nullptr);
    settings->SetWord(361, 742000);   // Monaco, where the unit was last
    settings->SetWord(362, 4373000);
    settings->SetWord(379, 1);        // automatic night mode
    settings->SetWord(386, 0);
    iLook->NightCheck().Refresh();
    ActiveScheduler()->RunPass();
    EXPECT_EQ(environment.SettingsWord(386), 1);
    EXPECT_EQ(iLook->Theme().Night(), 1);
    EXPECT_NE(environment.SettingsSaveDeadline(), 0);

    settings->SetWord(379, 0);
    iLook->NightCheck().Refresh();
    EXPECT_FALSE(iLook->NightCheck().Active()->IsActive());
}

// Started on the demo data's main pack at 480 x 272 (model 29: theme 5).
class EnvironmentThemeOnDemoDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string folder = iBridge.iFolder.Os();
        WritePacks(folder);
        std::filesystem::copy_file(std::string(NAV_DEMO_DATA_DIR) + "data.chk", folder + "/data.chk",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(iBridge.Init());
        ASSERT_NE(iBridge.Environment(), nullptr);
        ASSERT_NE(iBridge.Environment()->Look(), nullptr);
    }
    TBridgeFixture iBridge{true, 480, 272};
};

TEST_F(EnvironmentThemeOnDemoDataTest, TheActiveThemeHasItsSpritesByDayAndNight) {
    CGameEnvironment& environment = *iBridge.Environment();
    CUITheme& theme = environment.Look()->Theme();
    CResourceHandler* pack = environment.GetMainResourceHandler();
    ASSERT_NE(pack, nullptr);
    // The first sprite of a list and the pack item it must be.
    auto expectFirst = [&](int32_t aList, const TPoint& aSize, int32_t aGroup, int32_t aItem) {
        SCOPED_TRACE(testing::Message() << "list " << aList << " night " << theme.Night());
        CThemeSprite sprite;
        ASSERT_EQ(theme.GetSprite(aList, aSize, sprite), 1);
        EXPECT_EQ(sprite.iSprite, CSprite::FromBytes(pack->GetItem(aGroup, aItem)));
        EXPECT_EQ(sprite.iSprite->Size(), aSize);
        EXPECT_EQ(sprite.iSprite->BitsPerPixel(), 16);
    };
    for (int32_t night = 0; night <= 1; ++night) {
        environment.GetSettings()->SetNightMode(1, night);
        ASSERT_EQ(theme.ActiveTheme(), theme.ThemeObject(night ? 6 : 5));
        auto* active = dynamic_cast<CUIThemeBase*>(theme.ActiveTheme());
        ASSERT_NE(active, nullptr);
        for (int32_t list = 0; list < KThemeSpriteListCount; ++list) {
            if (active->Slot(ThemeListRow(list).iSlot).iGroup < 0) continue;
            EXPECT_GT(active->SpriteList(list).iCount, 0) << "list " << list << " night " << night;
        }
        // A large screen's groups: the title band of slot 14 by day or night,
        // the box of slot 10, the status bar's frame of slot 23.
        expectFirst(8, TPoint(480, 40), night ? 370 : 368, 0);
        expectFirst(10, TPoint(80, 60), 415, 1);
        expectFirst(30, TPoint(8, 8), 223, 4);
        // A change of screen frees the pack's unkept groups; the theme's stay.
        environment.ReleaseResourceCaches();
        for (int32_t group : {night ? 370 : 368, 415, 223, 362}) EXPECT_TRUE(pack->IsGroupLoaded(group)) << group;
        expectFirst(0, TPoint(96, 40), 362, 0);
    }
}

} // namespace

}  // namespace environment_look_test

// The environment's theme, night-mode check and horizon shading in a started
// environment: the device's theme at start, night colours switching it, and
// the sun switching the night colours at the environment's last position.
#include <gtest/gtest.h>

#include "app/environment/EnvironmentLook.h"
#include "app/settings/GameSettings.h"
#include "foundation/active/Active.h"
#include "foundation/time/WallClock.h"
#include "platform/WallClock.h"
#include "tests/app/AppTestSupport.h"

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
    // The demo packs hold no theme groups: no sprites, colours all the same.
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

} // namespace

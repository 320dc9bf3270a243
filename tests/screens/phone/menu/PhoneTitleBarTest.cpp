// The phone menu's title bar on the phone's own pages, read from the run's
// phone object: on a unit with the phone functions that does not manage
// its phone, the status strip says whether a phone is paired and shows the
// status icon by Bluetooth's state; other pages, units without the phone
// functions and units that manage their phone show no strip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "screens/phone/call/ContactLists.h"
#include "screens/phone/menu/MenuPhones.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/framework/GadgetController.h"

namespace {

struct TTitleMenu {
    explicit TTitleMenu(int32_t aWidth = 480, int32_t aHeight = 272) : ui(aWidth, aHeight) {
        AddPhoneMenuScreenClasses();
        started = ui.Start();
        if (!started) return;
        CGameEnvironment& environment = ui.Environment();
        environment.AttachTestScript(new uitest::CIdleScript);
        environment.Features().SetFeature(CMenuPhones::KFeaturePhoneFeatures, 1);
        environment.Features().SetFeature(CMenuPhones::KFeaturePhoneManagement, 0);
        CGameSettings& settings = *environment.GetSettings();
        settings[CMenuPhones::KWordBluetoothOn] = 1;
        settings[CMenuPhones::KWordFlightMode] = 0;
        settings[CMenuPhones::KWordHandsFree] = 1;
        settings.iPhoneDevice.Clear();
        std::memset(settings.iPhoneDevice.iDevice.iAddress, 0, sizeof settings.iPhoneDevice.iDevice.iAddress);
    }
    void Open(int32_t aPage) {
        record.Reset();
        record.iPage = aPage;
        ui.Controller().PushGadget(CMenuPhones::KGadgetNumber, &record, 7, 0);
        ui.Frames(3);
        menu = static_cast<CMenuPhones*>(ui.Controller().GetGadget(CMenuPhones::KGadgetNumber));
    }
    // Drawn again: what the title bar's texts are for test scripts.
    std::string Redraw() {
        menu->Layout();
        ui.Frames(2);
        const int32_t index = CTitledGadget::KBottomTitle;
        const char* text = menu->GetHotspotScriptText(&index);
        return text ? text : "";
    }
    CGameSettings& Settings() { return *ui.Environment().GetSettings(); }
    std::string Text(const char* aName) { return menu->GetText(StringNumberOfName(aName)); }

    uitest::TUiBridge ui;
    TParamsMenuGadget record;
    CMenuPhones* menu = nullptr;
    bool started = false;
};

}  // namespace

TEST(PhoneMenuTitleBar, ThePhonesPagesShowWhetherAPhoneIsPairedAndBluetoothsState) {
    TTitleMenu m;
    ASSERT_TRUE(m.started);
    ASSERT_NE(m.ui.Environment().Phone(), nullptr);
    m.Open(38);
    ASSERT_NE(m.menu, nullptr);
    ASSERT_EQ(m.menu->CurrentPage(), 38);
    // Nothing paired: none found, Bluetooth's icon at the bar's left edge.
    EXPECT_EQ(m.Redraw(), m.Text("StrPhoneNoneFound"));
    EXPECT_EQ(m.menu->LastPhoneIcon(), 21);
    const TRect bar = m.menu->GetHotspot(CTitledGadget::KBottomTitle).Rect();
    EXPECT_EQ(m.menu->LastPhoneIconRect().left, bar.left);
    // A phone paired but not connected.
    std::strcpy(m.Settings().iPhoneDevice.iDevice.iAddress, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(m.Redraw(), m.Text("StrPhoneNoneConnected"));
    // Bluetooth off, then flight mode: its off icon.
    m.Settings()[CMenuPhones::KWordBluetoothOn] = 0;
    m.Redraw();
    EXPECT_EQ(m.menu->LastPhoneIcon(), 20);
    m.Settings()[CMenuPhones::KWordBluetoothOn] = 1;
    m.Settings()[CMenuPhones::KWordFlightMode] = 1;
    m.Redraw();
    EXPECT_EQ(m.menu->LastPhoneIcon(), 20);
    m.Settings()[CMenuPhones::KWordFlightMode] = 0;
    // Left-handed: the icon at the right edge (of the bar as the mirrored
    // layout places it).
    m.Settings()[675] = 1;
    m.Redraw();
    EXPECT_EQ(m.menu->LastPhoneIcon(), 21);
    EXPECT_EQ(m.menu->LastPhoneIconRect().right, m.menu->GetHotspot(CTitledGadget::KBottomTitle).Rect().right);
    m.Settings()[675] = 0;
    // Each of the phone's pages carries it.
    for (const int32_t page : {32, 33, 35, 36, 37, 39, 44, 48}) {
        SCOPED_TRACE(page);
        m.menu->SetPage(page);
        m.ui.Frames(2);
        if (m.menu->CurrentPage() != page) continue;  // a page that sends the menu elsewhere
        EXPECT_EQ(m.Redraw(), m.Text("StrPhoneNoneConnected"));
    }
}

TEST(PhoneMenuTitleBar, OtherPagesUnitsWithoutPhoneFunctionsAndManagedPhonesShowNoStrip) {
    TTitleMenu m;
    ASSERT_TRUE(m.started);
    m.Open(38);
    ASSERT_NE(m.menu, nullptr);
    ASSERT_EQ(m.Redraw(), m.Text("StrPhoneNoneFound"));
    const std::string none = m.Text("StrPhoneNoneFound");
    // The audio page is not one of the phone's own: the ordinary bar.
    m.menu->SetPage(66);
    m.ui.Frames(2);
    ASSERT_EQ(m.menu->CurrentPage(), 66);
    EXPECT_EQ(m.Redraw().find(none), std::string::npos);
    // Without the phone functions the phone's pages leave the bar empty.
    m.menu->SetPage(38);
    m.ui.Frames(2);
    m.ui.Environment().Features().SetFeature(CMenuPhones::KFeaturePhoneFeatures, 0);
    EXPECT_EQ(m.Redraw(), "");
    // A unit that manages its phone draws its status box instead.
    m.ui.Environment().Features().SetFeature(CMenuPhones::KFeaturePhoneFeatures, 1);
    m.ui.Environment().Features().SetFeature(CMenuPhones::KFeaturePhoneManagement, 1);
    EXPECT_EQ(m.Redraw().find(none), std::string::npos);
}

// On a screen narrower than 320 the strip has no icon, its text all the
// bar's width.
TEST(PhoneMenuTitleBar, ANarrowScreenShowsTheTextWithoutTheIcon) {
    TTitleMenu m(240, 320);
    ASSERT_TRUE(m.started);
    m.Open(38);
    ASSERT_NE(m.menu, nullptr);
    EXPECT_EQ(m.Redraw(), m.Text("StrPhoneNoneFound"));
    EXPECT_EQ(m.menu->LastPhoneIcon(), -1);
    EXPECT_EQ(m.menu->LastPhoneTextRect(), m.menu->GetHotspot(CTitledGadget::KBottomTitle).Rect());
}

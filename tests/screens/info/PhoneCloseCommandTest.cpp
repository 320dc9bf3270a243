// The phone object's close command, as the running navigator's phone host
// hands it to the screens: the current screen gets it as its own command
// and leaves (the owner's screen over the map ends its overlay, the main
// menu goes back to the map); on the map itself it changes nothing.
#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "phone/handler/PhoneHost.h"
#include "screens/info/DeviceNotices.h"
#include "screens/info/InfoScreens.h"
#include "tests/screens/drivingview/DrivingViewTestSupport.h"
#include "ui/framework/GadgetController.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace phone_close_command_test {

using namespace drivetest;

TEST(PhoneCloseCommand, ClosesTheCurrentScreenThroughThePhoneHost) {
    AddInformationScreenClasses();
    TRunOptions options;
    options.iMonaco = true;
    options.iModel = 29;
    TDrivingView run(options);
    ASSERT_TRUE(run.Started());
    CGadgetController& controller = run.Ui().Controller();
    ASSERT_NE(run.Environment().Phone(), nullptr);
    bluetooth_interface::MPhoneHost& host = run.Environment().Phone()->Link();
    constexpr int32_t KClose = bluetooth_interface::MPhoneHost::KCommandClose;

    // The map takes the command and stays.
    ASSERT_EQ(run.Current(), 0);
    host.CommandToCurrentScreen(KClose);
    run.Frames(1);
    EXPECT_EQ(run.Current(), 0);

    // The owner's screen over the map: the command ends the overlay, and the
    // phone object, which asks right after, sees no overlay left.
    CGameSettings& settings = *run.Environment().GetSettings();
    settings.Text(CUserInfoGadget::KOwnerWords[0])->CopyZ("Jo Bloggs");
    controller.ShowOverlay(CUserInfoGadget::KOverlayBit, CUserInfoGadget::KGadgetNumber, 0);
    run.Frames(1);
    ASSERT_EQ(run.Current(), CUserInfoGadget::KGadgetNumber);
    ASSERT_EQ(host.IsOverlayShown(0), 1);
    host.CommandToCurrentScreen(KClose);
    EXPECT_EQ(host.IsOverlayShown(0), 0);
    run.Frames(1);
    EXPECT_EQ(run.Current(), 0);
    settings.Text(CUserInfoGadget::KOwnerWords[0])->CopyZ("");
}

}  // namespace phone_close_command_test

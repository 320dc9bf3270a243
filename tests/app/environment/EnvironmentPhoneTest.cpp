// The phone object inside a started environment, as the sound hooks drive
// it: the unit's volume is a call's volume while a call is in progress
// (kept between calls, clamped to the call range), and switching Bluetooth
// off disconnects the paired phone and switching it on connects it again.
#include <gtest/gtest.h>

#include <cstring>

#include "app/environment/EnvironmentPhone.h"
#include "app/settings/GameSettings.h"
#include "tests/app/AppTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace environment_phone_test {

using namespace apptest;

namespace {

constexpr int32_t KFeaturePhoneFeatures = 67;
constexpr int32_t KWordBluetoothOn = 388, KWordFlightMode = 390;

class EnvironmentPhone : public ::testing::Test {
protected:
    void SetUp() override {
        WritePacks(iBridge.iFolder.Os());
        ASSERT_TRUE(iBridge.Init());
        iEnvironment = iBridge.Environment();
        ASSERT_NE(iEnvironment, nullptr);
        ASSERT_NE(iEnvironment->Phone(), nullptr);
        iEnvironment->Features().SetFeature(KFeaturePhoneFeatures, 1);
    }
    bluetooth_interface::CPhoneHandler& Phone() { return *iEnvironment->Phone()->Phone(); }
    TEnvironmentPhoneLink& Link() { return iEnvironment->Phone()->Link(); }

    TBridgeFixture iBridge;
    CGameEnvironment* iEnvironment = nullptr;
};

} // namespace

TEST_F(EnvironmentPhone, TheUnitsVolumeIsTheCallsVolumeDuringACall) {
    const int32_t before = Link().CallVolume();
    // No call: the call keeps its own volume.
    iEnvironment->SoundHooks().SetVolume(40);
    EXPECT_EQ(Link().CallVolume(), before);
    // During a call the unit's volume is the call's, within 10 to 100.
    Phone().SetCallCount(1);
    struct TCase {
        int32_t iSet, iCall;
    };
    for (const TCase& c : {TCase{55, 55}, TCase{5, 10}, TCase{100, 100}, TCase{130, 100}}) {
        iEnvironment->SoundHooks().SetVolume(c.iSet);
        EXPECT_EQ(Link().CallVolume(), c.iCall) << c.iSet;
    }
    Phone().SetCallCount(0);
    iEnvironment->SoundHooks().SetVolume(70);
    EXPECT_EQ(Link().CallVolume(), 100);
    // Without the phone features the phone is left alone.
    iEnvironment->Features().SetFeature(KFeaturePhoneFeatures, 0);
    Phone().SetCallCount(1);
    iEnvironment->SoundHooks().SetVolume(30);
    EXPECT_EQ(Link().CallVolume(), 100);
    Phone().SetCallCount(0);
}

// Opening the phone's sets drops the cached menus, which the next menu
// builds again with the phone's entries.
TEST_F(EnvironmentPhone, ThePhonesSetsDropTheCachedMenus) {
    struct TFactory : CBase {
        explicit TFactory(int32_t& aDeleted) : iDeleted(aDeleted) {}
        ~TFactory() override { ++iDeleted; }
        int32_t& iDeleted;
    };
    int32_t deleted = 0;
    iEnvironment->SetMenuFactory(new TFactory(deleted));
    (void)Phone().InitHandsFreeOrCallControl();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(iEnvironment->MenuFactory(), nullptr);
    (void)Phone().InitHandsFreeOrCallControl();  // none cached: nothing to drop
    EXPECT_EQ(deleted, 1);
}

TEST_F(EnvironmentPhone, BluetoothOffDisconnectsThePhoneAndOnConnectsItAgain) {
    CGameSettings& settings = *iEnvironment->GetSettings();
    bluetooth_interface::CDeviceInfo& phone = settings.iPhoneDevice;
    std::strcpy(phone.iDevice.iAddress, "00:1A:2B:3C:4D:5E");
    bluetooth_interface::TPhoneProfileInfo handsFree;
    handsFree.Reset();
    handsFree.iServiceClass = 0x111F;
    handsFree.iChannel = 3;
    phone.AddProfile(handsFree);
    settings[KWordFlightMode] = 0;
    iEnvironment->Features().SetFeature(66, 1);

    // On, stored: the phone's link poller runs for the paired phone.
    iEnvironment->SoundHooks().SetPhoneBluetooth(1, 1, 1);
    EXPECT_EQ(settings[KWordBluetoothOn], 1);
    bluetooth_interface::CBTPhoneComms* link = Phone().Comms();
    EXPECT_NE(link, nullptr);
    // On again while connected (the switch completing after the start
    // connected the phone): the running link is kept.
    iEnvironment->SoundHooks().SetPhoneBluetooth(1, 1, 0);
    EXPECT_EQ(Phone().Comms(), link);
    // Off: the link is gone, the pairing kept.
    iEnvironment->SoundHooks().SetPhoneBluetooth(0, 1, 1);
    EXPECT_EQ(settings[KWordBluetoothOn], 0);
    EXPECT_EQ(Phone().Comms(), nullptr);
    EXPECT_EQ(std::string(settings.iPhoneDevice.Address()), "00:1A:2B:3C:4D:5E");
    // On again.
    iEnvironment->SoundHooks().SetPhoneBluetooth(1, 1, 1);
    EXPECT_NE(Phone().Comms(), nullptr);
    // In flight mode switching on connects nothing.
    iEnvironment->SoundHooks().SetPhoneBluetooth(0, 1, 1);
    settings[KWordFlightMode] = 1;
    iEnvironment->SoundHooks().SetPhoneBluetooth(1, 1, 1);
    EXPECT_EQ(Phone().Comms(), nullptr);
    settings[KWordFlightMode] = 0;
    iEnvironment->SoundHooks().SetPhoneBluetooth(0, 1, 1);
    settings.iPhoneDevice.Clear();
}

}  // namespace environment_phone_test

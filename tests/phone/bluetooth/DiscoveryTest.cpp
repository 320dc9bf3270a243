// Device discovery: the back-end over the system's Bluetooth service,
// tried against its stand-in on a private message bus (power, a search
// that finds two phones and a headset, pairing with a PIN, the services),
// the script-driven back-end, the desktop's, and what the base keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/stream/SerialStream.h"
#include "phone/PhoneStackHost.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"
#include "phone/bluetooth/BluezDiscovery.h"
#include "phone/bluetooth/DeviceDiscovery.h"
#include "phone/bluetooth/PairedPhones.h"
#include "phone/bluetooth/ScriptedDiscovery.h"
#include "platform/Bluez.h"
#include "tests/phone/PhoneTestSupport.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace discovery_test {

using namespace bluetooth_interface;
using phonetest::TPrivateBluetoothBus;
using phonetest::TScratchFolder;

namespace {

constexpr const char* KScenario = R"({
  "adapter": {"address": "00:AA:BB:CC:DD:EE", "name": "unit"},
  "devices": [
    {"address": "00:1A:2B:3C:4D:01", "name": "Alice's phone", "class": 5898764, "pin": "1234",
     "uuids": ["0000111f-0000-1000-8000-00805f9b34fb", "00001103-0000-1000-8000-00805f9b34fb",
               "0000112f-0000-1000-8000-00805f9b34fb", "8e771301-f4e3-4b6a-8fa8-9a1aa7ae2d2c"]},
    {"address": "00:1A:2B:3C:4D:02", "name": "Bob's phone", "class": 5898764,
     "uuids": ["0000111f-0000-1000-8000-00805f9b34fb"]},
    {"address": "00:1A:2B:3C:4D:03", "name": "Headset", "class": 2360324,
     "uuids": ["00001108-0000-1000-8000-00805f9b34fb"]}
  ]})";

// Polls (with the bus's traffic in real time) until the answer is no
// longer "running"; the last answer.
template <class F> int32_t PollUntilDone(F aPoll, int aMs = 8000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
    int32_t result = 1;
    while ((result = aPoll()) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return result;
}

class TNoticeHost : public MPhoneStackHost {
public:
    void OnBluetoothStateChanged(int32_t aOn, int32_t, int32_t) override { iOn.push_back(aOn); }
    std::vector<int32_t> iOn;
};

} // namespace

TEST(Discovery, ThroughTheBluetoothServiceOnAPrivateBus) {
    TScratchFolder folder;
    TPrivateBluetoothBus bus(folder, KScenario);
    ASSERT_TRUE(bus.IsReady()) << bus.Log();

    // Power on and off through the switch's control process: no control
    // program, the bus's adapter instead.
    SetConfiguredBusAddress(bus.Address().c_str());
    CCustomBluetoothProcess::SetControlProgram("");
    SetBluetoothMarkerPath(folder.File("bluetooth_enabled").c_str());
    {
        TNoticeHost host;
        CBluetoothEnableDisable power(&host);
        power.StartService(1, 0, 1);
        ASSERT_EQ(PollUntilDone([&] {
                      power.RunL();
                      return power.State() == CBluetoothEnableDisable::KStarting ? 1 : 0;
                  }),
                  0);
        EXPECT_EQ(power.State(), CBluetoothEnableDisable::KStarted);
        EXPECT_EQ(host.iOn, (std::vector<int32_t>{1}));
        EXPECT_EQ(ReadBluetoothEnabledMarker(), 1);
        EXPECT_NE(bus.Log().find("Set org.bluez.Adapter1 Powered True"), std::string::npos) << bus.Log();
        power.StopService(1, 0, 0);
        EXPECT_EQ(host.iOn, (std::vector<int32_t>{1, 0}));
        EXPECT_EQ(ReadBluetoothEnabledMarker(), 0);
        EXPECT_NE(bus.Log().find("Powered False"), std::string::npos);
        // A search needs the adapter on.
        power.StartService(1, 0, 0);
        EXPECT_EQ(power.State(), CBluetoothEnableDisable::KStarted);
    }
    SetBluetoothMarkerPath(nullptr);
    CCustomBluetoothProcess::SetControlProgram(nullptr);

    // A phone search finds the two phones (not the headset) with their names
    // and classes, one after the other as the service reports them.
    std::unique_ptr<CDeviceDiscovery> search(NewDeviceDiscovery());
    ASSERT_NE(dynamic_cast<CBluezDeviceDiscovery*>(search.get()), nullptr);
    auto* bluez = static_cast<CBluezDeviceDiscovery*>(search.get());
    bluez->SetSearchWindowMs(400);
    search->SetPhoneSearch(1);
    search->ResetCounter();
    search->CreateResultList();
    ASSERT_EQ(search->StartSearch(), 0);
    EXPECT_EQ(search->Counter(), 1);
    ASSERT_EQ(PollUntilDone([&] { return search->PollSearch(1); }), 0) << bus.Log();
    ASSERT_EQ(search->ResultCount(), 2) << bus.Log();
    EXPECT_EQ(search->SortResultsByName(), 2);
    EXPECT_STREQ(search->Result(0).iName, "Alice's phone");
    EXPECT_STREQ(search->Result(0).iAddress, "00:1A:2B:3C:4D:01");
    EXPECT_EQ(search->Result(0).iClass, 5898764);
    EXPECT_STREQ(search->Result(1).iName, "Bob's phone");
    // Every device, the headset too.
    std::unique_ptr<CDeviceDiscovery> all(NewDeviceDiscovery());
    static_cast<CBluezDeviceDiscovery*>(all.get())->SetSearchWindowMs(100);
    all->SetAllDevicesSearch(1);
    ASSERT_EQ(all->StartSearch(), 0);
    ASSERT_EQ(PollUntilDone([&] { return all->PollSearch(1); }), 0);
    EXPECT_EQ(all->ResultCount(), 3);

    // Pairing offers the PIN; the services come as service classes.
    CDeviceInfo phone;
    EXPECT_EQ(search->SetPin("0000"), 1);
    ASSERT_EQ(search->StartServiceSearch(search->Result(0), &phone), 0);
    EXPECT_LT(PollUntilDone([&] { return search->PollServiceSearch(1); }), 0);  // the wrong PIN
    EXPECT_NE(bus.Log().find("Pair 00:1A:2B:3C:4D:01 refused"), std::string::npos) << bus.Log();
    EXPECT_EQ(search->SetPin("1234"), 1);
    ASSERT_EQ(search->StartServiceSearch(search->Result(0), &phone), 0);
    ASSERT_EQ(PollUntilDone([&] { return search->PollServiceSearch(1); }), 0) << bus.Log();
    EXPECT_NE(bus.Log().find("PIN 1234 for 00:1A:2B:3C:4D:01"), std::string::npos);
    EXPECT_NE(bus.Log().find("StopDiscovery"), std::string::npos);  // the search ended it
    EXPECT_STREQ(phone.Name(), "Alice's phone");
    EXPECT_STREQ(phone.Address(), "00:1A:2B:3C:4D:01");
    EXPECT_STREQ(phone.Pin(), "1234");
    ASSERT_EQ(phone.ProfileCount(), 3);  // the UUID outside the Bluetooth base is no service class
    EXPECT_EQ(phone.Profile(0).iServiceClass, 0x111F);
    EXPECT_EQ(phone.Profile(1).iServiceClass, 0x1103);
    EXPECT_EQ(phone.Profile(2).iServiceClass, 0x112F);
    EXPECT_STREQ(phone.Profile(0).iName, "Hands-free gateway");
    EXPECT_EQ(phone.Profile(0).iChannel, -1);

    // The record goes into the paired phones and through their serial form.
    CPairedPhones paired;
    ASSERT_EQ(paired.Add(phone), 1);
    uint8_t buffer[4096];
    CSerialStream out;
    out.OpenMemory(true, buffer, sizeof(buffer));
    CDeviceInfo current;
    paired.Serialize(out, 5410, current);
    const int32_t used = out.Close();
    ASSERT_GT(used, 0);
    CSerialStream in;
    in.OpenMemory(false, buffer, used);
    CPairedPhones back;
    back.Serialize(in, 5410, current);
    EXPECT_EQ(in.Error(), 0);
    EXPECT_STREQ(current.Name(), "Alice's phone");
    EXPECT_EQ(current.FindProfile(0x1103, -1), 1);
    SetConfiguredBusAddress(nullptr);
}

TEST(Discovery, NoServiceOnTheBusGivesTheDesktopsBackEnd) {
    TScratchFolder folder;
    SetConfiguredBusAddress(("unix:path=" + folder.File("nobody")).c_str());
    std::unique_ptr<CDeviceDiscovery> search(NewDeviceDiscovery());
    ASSERT_NE(dynamic_cast<CWindowsPhoneDiscovery*>(search.get()), nullptr);
    EXPECT_EQ(search->StartSearch(), 0);
    EXPECT_EQ(search->PollSearch(1), 0);
    EXPECT_EQ(search->ResultCount(), 0);
    TPhoneDiscoveryRec target{};
    CDeviceInfo info;
    EXPECT_EQ(search->StartServiceSearch(target, &info), 0);
    EXPECT_EQ(search->PinServiceSearch(0, 0), 0);
    SetConfiguredBusAddress("none");
    std::unique_ptr<CDeviceDiscovery> none(NewDeviceDiscovery());
    EXPECT_NE(dynamic_cast<CWindowsPhoneDiscovery*>(none.get()), nullptr);
    SetConfiguredBusAddress(nullptr);
    // The base answers as no platform.
    CDeviceDiscovery base;
    EXPECT_EQ(base.StartSearch(), -1);
    EXPECT_EQ(base.StartServiceSearch(target, &info), -1);
    EXPECT_EQ(base.PinServiceSearch(0, 0), -1);
}

TEST(Discovery, ThroughAScript) {
    test::ScopedVirtualClock clock;
    TScratchFolder folder;
    folder.Write("discovery.txt",
                 "# two phones and a headset\n"
                 "device 00:1A:2B:3C:4D:01 0x5a020c Alice's phone\n"
                 "service 00:1A:2B:3C:4D:01 0x111f 3 Hands-free gateway\n"
                 "service 00:1A:2B:3C:4D:01 0x1103 1\n"
                 "pin 00:1A:2B:3C:4D:01 1234\n"
                 "device 00:1A:2B:3C:4D:02 0x5a020c Bob's phone\r\n"
                 "device 00:1A:2B:3C:4D:03 0x240404 Headset\n"
                 "fail service 00:1A:2B:3C:4D:02\n"
                 "searchtime 2000\n"
                 "servicetime 500\n"
                 "service 00:1A:2B:3C:4D:09 0x1101 1\n"
                 "device zz 1 Bad\n"
                 "bogus line\n");
    std::unique_ptr<CScriptedDeviceDiscovery> search(CScriptedDeviceDiscovery::New(folder.File("discovery.txt").c_str()));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->ScriptedDeviceCount(), 3);
    EXPECT_EQ(search->RefusedLines(), 3);

    search->SetPhoneSearch(1);
    ASSERT_EQ(search->StartSearch(), 0);
    EXPECT_EQ(search->Counter(), 1);
    EXPECT_EQ(search->PollSearch(1), 1);
    EXPECT_EQ(search->ResultCount(), 1);  // one device per poll
    EXPECT_EQ(search->PollSearch(1), 1);
    EXPECT_EQ(search->PollSearch(1), 1);  // the headset is no phone
    EXPECT_EQ(search->ResultCount(), 2);
    EXPECT_EQ(search->PollSearch(1), 1);  // the search time is not over
    clock->Advance(2000);
    EXPECT_EQ(search->PollSearch(1), 0);
    EXPECT_STREQ(search->Result(1).iName, "Bob's phone");

    CDeviceInfo info;
    ASSERT_EQ(search->StartServiceSearch(search->Result(0), &info), 0);
    EXPECT_EQ(search->PollServiceSearch(1), 1);
    clock->Advance(500);
    EXPECT_EQ(search->PollServiceSearch(1), -1);  // the default PIN is not this phone's
    EXPECT_EQ(search->SetPin("1234"), 1);
    ASSERT_EQ(search->StartServiceSearch(search->Result(0), &info), 0);
    clock->Advance(500);
    ASSERT_EQ(search->PollServiceSearch(1), 0);
    EXPECT_STREQ(info.Name(), "Alice's phone");
    EXPECT_EQ(info.DiscoveryRecord().iClass, 0x5a020c);
    ASSERT_EQ(info.ProfileCount(), 2);
    EXPECT_EQ(info.Profile(0).iChannel, 3);
    EXPECT_STREQ(info.Profile(1).iName, "Dial-up networking");
    CDeviceInfo bob;
    ASSERT_EQ(search->StartServiceSearch(search->Result(1), &bob), 0);
    clock->Advance(500);
    EXPECT_EQ(search->PollServiceSearch(1), -1);
    TPhoneDiscoveryRec unknown{};
    std::strcpy(unknown.iAddress, "11:11:11:11:11:11");
    EXPECT_NE(search->StartServiceSearch(unknown, &bob), 0);

    // A search that fails; an unreadable script gives no back-end.
    std::unique_ptr<CScriptedDeviceDiscovery> failing(CScriptedDeviceDiscovery::NewFromText("fail search\n", 12));
    failing->StartSearch();
    EXPECT_EQ(failing->PollSearch(1), -1);
    EXPECT_EQ(CScriptedDeviceDiscovery::New(folder.File("missing.txt").c_str()), nullptr);
}

TEST(Discovery, SettingsAndTheResultList) {
    CWindowsPhoneDiscovery search;
    EXPECT_STREQ(search.Pin(), "5836");
    EXPECT_EQ(search.SetPin(std::string(31, '7').c_str()), 1);
    EXPECT_EQ(search.SetPin(std::string(32, '8').c_str()), 0);
    EXPECT_EQ(std::string(search.Pin()), std::string(31, '7'));
    // The four search words exclude each other.
    search.SetHeadsetSearch(5);
    search.SetPhoneSearch(2);
    EXPECT_EQ(search.HeadsetSearch(), 0);
    EXPECT_EQ(search.PhoneSearch(), 2);
    search.SetAllDevicesSearch(1);
    EXPECT_EQ(search.PhoneSearch(), 0);
    search.SetThirdSearch(3);
    EXPECT_EQ(search.AllDevicesSearch(), 0);
    EXPECT_EQ(search.ThirdSearch(), 3);
    // Removing by name, without regard to case; all of them empties the list.
    const char* script = "device 01 0 Car\ndevice 02 0 car\ndevice 03 0 Phone\ndevice 04 0 CAR\n";
    std::unique_ptr<CScriptedDeviceDiscovery> list(
        CScriptedDeviceDiscovery::NewFromText(script, int32_t(std::strlen(script))));
    list->StartSearch();
    while (list->PollSearch(1) > 0) {
    }
    ASSERT_EQ(list->ResultCount(), 4);
    EXPECT_EQ(list->RemoveResultsNamed(""), 0);
    EXPECT_EQ(list->RemoveResultsNamed("nothing"), 0);
    EXPECT_EQ(list->RemoveResultsNamed("cAr"), 3);
    ASSERT_EQ(list->ResultCount(), 1);
    EXPECT_STREQ(list->Result(0).iName, "Phone");
    EXPECT_EQ(list->RemoveResultsNamed("phone"), 1);
    EXPECT_EQ(list->ResultCount(), 0);
    list->DeleteResultList();
    EXPECT_EQ(list->ResultCount(), 0);
    EXPECT_EQ(list->RemoveResultsNamed("x"), 0);
}

TEST(Discovery, ServiceClassesOfUuids) {
    EXPECT_EQ(platform::ServiceClassOfUuid("0000111f-0000-1000-8000-00805f9b34fb"), 0x111F);
    EXPECT_EQ(platform::ServiceClassOfUuid("0000111F-0000-1000-8000-00805F9B34FB"), 0x111F);
    EXPECT_EQ(platform::ServiceClassOfUuid("0001111f-0000-1000-8000-00805f9b34fb"), 0);
    EXPECT_EQ(platform::ServiceClassOfUuid("0000111f-0000-1000-8000-00805f9b34fc"), 0);
    EXPECT_EQ(platform::ServiceClassOfUuid("0000111f"), 0);
    EXPECT_EQ(platform::ServiceClassOfUuid(nullptr), 0);
}

// What the service says, as marshalled by the stand-in's own wire encoder
// (the fuzz target's kept inputs): the client takes the adapter and the
// devices, follows a device added, changed and removed, and keeps a
// property of the wrong type out.
TEST(Discovery, TheServicesMessagesReadFromTheWire) {
    const std::string folder = std::string(NAV_SOURCE_DIR) + "/fuzz/corpus/fuzz_bluez_replies/";
    auto read = [&](const char* aName, platform::CBluezClient& aClient) {
        const std::string bytes = phonetest::ReadWhole(folder + aName);
        return aClient.ReadServiceMessages(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    };
    std::unique_ptr<platform::CBluezClient> client(platform::CBluezClient::NewUnconnected());
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(read("managed-objects.bin", *client), 1);
    EXPECT_EQ(client->AdapterPath(), "/org/bluez/hci0");
    EXPECT_TRUE(client->IsPowered());
    ASSERT_EQ(client->Devices().size(), 1u);
    const platform::TBluezDevice* alice = client->FindDevice("00:1a:2b:3c:4d:01");
    ASSERT_NE(alice, nullptr);
    EXPECT_EQ(alice->iName, "Alice's phone");
    EXPECT_EQ(alice->iClass, 5898764u);
    EXPECT_EQ(alice->iServices, (std::vector<uint16_t>{0x111F, 0x1103}));
    EXPECT_FALSE(alice->iPaired);

    ASSERT_EQ(read("added-changed-removed.bin", *client), 3);
    EXPECT_EQ(client->Devices().size(), 1u);  // the headset came and went
    EXPECT_TRUE(client->FindDevice("00:1A:2B:3C:4D:01")->iPaired);

    std::unique_ptr<platform::CBluezClient> other(platform::CBluezClient::NewUnconnected());
    ASSERT_EQ(read("adapter-changed-wrong-type.bin", *other), 2);
    EXPECT_TRUE(other->IsDiscovering());
    EXPECT_TRUE(other->IsPowered());  // "yes" as a string changes nothing

    // Bytes that are no message, and a message cut short.
    const uint8_t junk[40] = {'l', 1, 0, 1};
    EXPECT_EQ(other->ReadServiceMessages(junk, sizeof(junk)), -1);
    const std::string whole = phonetest::ReadWhole(folder + "managed-objects.bin");
    EXPECT_EQ(other->ReadServiceMessages(reinterpret_cast<const uint8_t*>(whole.data()), int32_t(whole.size()) - 1), -1);
}

}  // namespace discovery_test

// The Bluetooth manager's device search and pairing, as the screens use
// them: on the script-driven back-end (virtual time) and on the stand-in of
// the system's Bluetooth service on a private message bus (real time).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/HostValues.h"
#include "foundation/active/Active.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "phone/bluetooth/BluetoothManager.h"
#include "phone/bluetooth/BluezDiscovery.h"
#include "phone/bluetooth/ScriptedDiscovery.h"
#include "platform/Clock.h"
#include "tests/phone/PhoneTestSupport.h"
#include "tools/phonecli/PhoneCliHost.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace bluetooth_manager_test {

using namespace bluetooth_interface;
using phonetest::TPrivateBluetoothBus;
using phonetest::TScratchFolder;

namespace {

constexpr const char* KScript =
    "device 00:1A:2B:3C:4D:01 0x5a020c Alice's phone\n"
    "service 00:1A:2B:3C:4D:01 0x111f 3 Hands-free gateway\n"
    "service 00:1A:2B:3C:4D:01 0x1104 5 IrMC\n"
    "device 00:1A:2B:3C:4D:02 0x5a020c Dial-up phone\n"
    "service 00:1A:2B:3C:4D:02 0x1103 1 Dial-up\n"
    "device 00:1A:2B:3C:4D:03 0x240404 Headset\n"
    "service 00:1A:2B:3C:4D:03 0x1108 2 Headset\n"
    "device 00:1A:2B:3C:4D:04 0x5a020c Locked phone\n"
    "service 00:1A:2B:3C:4D:04 0x111f 3 Hands-free gateway\n"
    "pin 00:1A:2B:3C:4D:04 9999\n";

struct TRecorder : IBtDeviceDiscoveryCallback, IBtProfileDiscoveryCallback, IBtPhoneManagerCallback {
    void OnDevicesFound(IBtDiscoveredDevice** aDevices, int aCount) override {
        std::vector<std::string> names;
        for (int i = 0; i < aCount; ++i) names.push_back(aDevices[i]->Name());
        iLists.push_back(names);
    }
    void OnDiscoveryFinished() override { ++iFinished; }
    void OnProfileFound(int32_t aBit, int32_t) override { iBits.push_back(aBit); }
    void OnProfileDiscoveryFinished(int32_t aFailed) override { iPairings.push_back(aFailed); }
    void OnDeviceRequestDone(int32_t, const TPhoneDiscoveryRec*) override {}
    void OnConnectResult(int32_t aResult) override { iResults.push_back(aResult); }
    std::vector<std::vector<std::string>> iLists;
    int iFinished = 0;
    std::vector<int32_t> iBits, iPairings, iResults;
};

// A unit of model 2, which has the hands-free audio a phone's calls need.
class TModelTwo : public TFolderHostValues {
public:
    explicit TModelTwo(const TScratchFolder& aFolder) : TFolderHostValues((aFolder.Path() + "/").c_str()) {
        SetHostValues(this);
    }
    ~TModelTwo() override { SetHostValues(nullptr); }
    int32_t DeviceModelNumber() override { return 2; }
};

// The manager on a host of its own, on virtual time, with a script-driven
// back-end and no phone object.
struct TScriptedManager {
    explicit TScriptedManager(const std::string& aScript = KScript)
        : iScript(aScript), iManager(&iHost, nullptr, [this] {
              return static_cast<CDeviceDiscovery*>(CScriptedDeviceDiscovery::NewFromText(iScript.data(), int32_t(iScript.size())));
          }) {
        platform::SetClock(&iClock);
        iHost.iFeatures.insert(CBluetoothManager::KFeaturePhoneManagement);
        iHost.iWords[CBluetoothManager::KWordBluetoothOn] = 1;
        iHost.iWords[CBluetoothManager::KWordFlightMode] = 0;
        iHost.iCurrent.Clear();
        std::snprintf(iHost.iCurrent.DiscoveryRecord().iAddress, 64, "%s", "00:99:88:77:66:55");
        std::snprintf(iHost.iCurrent.DiscoveryRecord().iName, 64, "%s", "Current phone");
        EXPECT_EQ(iManager.Start(), 0);
    }
    ~TScriptedManager() { platform::SetClock(nullptr); }
    // Passes of the manager until aDone (or aPasses of them).
    template <class F> void RunUntil(F aDone, int aPasses = 400) {
        for (int i = 0; i < aPasses && !aDone(); ++i) Pass();
    }
    void Pass() {
        iManager.RunL();
        iClock.Advance(500);
    }
    CBtDeviceDiscovery& Search() { return *iManager.DeviceDiscovery(); }
    std::string CurrentAddress() { return iHost.iCurrent.Address(); }

    TScratchFolder iFolder;
    TModelTwo iUnit{iFolder};
    std::string iScript;
    platform::TVirtualClock iClock;
    phonecli::TPhoneCliHost iHost;
    CBluetoothManager iManager;
    TRecorder iRecorder;
};

std::string ManyDevices(int aCount, int aNameBytes) {
    std::string script;
    for (int i = 0; i < aCount; ++i) {
        char line[64];
        std::snprintf(line, sizeof(line), "device 00:1A:2B:%02X:%02X:%02X 0x5a020c ", i >> 16, (i >> 8) & 255, i & 255);
        script += line + std::string(size_t(aNameBytes), char('a' + i % 26)) + "\n";
    }
    return script;
}

} // namespace

// A phone search lists the phones one by one as the back-end finds them,
// then ends once; a headset search then a phone search each list their own
// kind (the phone search does not keep the headset words); the current
// phone is kept aside while searching and put back when the screen leaves.
TEST(BluetoothManager, SearchesListDevicesOfTheirKindAndEndOnce) {
    TScriptedManager m;
    m.Search().SetCallback(&m.iRecorder);
    EXPECT_EQ(m.Search().StartDiscovery(IBtDeviceDiscovery::KPhones), 1);
    m.RunUntil([&] { return m.iRecorder.iFinished > 0; });
    ASSERT_EQ(m.iRecorder.iFinished, 1);
    ASSERT_FALSE(m.iRecorder.iLists.empty());
    EXPECT_EQ(m.iRecorder.iLists.back(), (std::vector<std::string>{"Alice's phone", "Dial-up phone", "Locked phone"}));
    EXPECT_EQ(m.iRecorder.iLists.front().size(), 1u) << "devices are reported as they come";
    EXPECT_EQ(m.Search().IsSearching(), 0);

    const struct {
        int32_t iKind;
        std::vector<std::string> iNames;
    } KCases[] = {
        {IBtDeviceDiscovery::KHeadsets, {"Headset"}},
        {IBtDeviceDiscovery::KPhones, {"Alice's phone", "Dial-up phone", "Locked phone"}},
        {IBtDeviceDiscovery::KAllDevices, {"Alice's phone", "Dial-up phone", "Headset", "Locked phone"}},
    };
    for (const auto& c : KCases) {
        m.iRecorder = TRecorder();
        m.Search().StartDiscovery(c.iKind);
        EXPECT_EQ(m.Search().Count(), 0) << "a new search starts an empty list";
        m.RunUntil([&] { return m.iRecorder.iFinished > 0; });
        ASSERT_EQ(m.iRecorder.iFinished, 1) << c.iKind;
        EXPECT_EQ(m.iRecorder.iLists.back(), c.iNames) << "kind " << c.iKind;
    }
    // Found devices stay until the next search; the screen leaves and the
    // current phone is the one from before.
    EXPECT_EQ(m.Search().Count(), 4);
    m.Search().RemoveCallback(&m.iRecorder);
    EXPECT_EQ(m.CurrentAddress(), "00:99:88:77:66:55");
}

// A full list asked for while idle comes at the next pass, without an end
// of search; Bluetooth off (or flight mode) pauses every object, and the
// manager then passes once a second instead of twice.
TEST(BluetoothManager, FullListWhileIdleAndBluetoothOffPauses) {
    TScriptedManager m;
    m.Search().SetCallback(&m.iRecorder);
    m.Search().StartDiscovery(IBtDeviceDiscovery::KAllDevices);
    m.RunUntil([&] { return m.iRecorder.iFinished > 0; });
    m.iRecorder = TRecorder();
    m.Search().RequestFullList();
    m.Pass();
    ASSERT_EQ(m.iRecorder.iLists.size(), 1u);
    EXPECT_EQ(m.iRecorder.iLists[0].size(), 4u);
    EXPECT_EQ(m.iRecorder.iFinished, 0);
    m.Pass();
    EXPECT_EQ(m.iRecorder.iLists.size(), 1u) << "nothing new, nothing reported";

    for (const auto& words : {std::pair<int, int>{0, 0}, {1, 1}}) {
        m.iHost.iWords[CBluetoothManager::KWordBluetoothOn] = words.first;
        m.iHost.iWords[CBluetoothManager::KWordFlightMode] = words.second;
        m.iRecorder = TRecorder();
        m.Search().RequestFullList();
        m.Search().StartDiscovery(IBtDeviceDiscovery::KPhones);
        m.iManager.RunL();
        EXPECT_EQ(m.iManager.iDueTime - m.iClock.NowMs(), CBluetoothManager::KIdlePassMs);
        for (int i = 0; i < 20; ++i) m.Pass();
        EXPECT_TRUE(m.iRecorder.iLists.empty());
        EXPECT_EQ(m.iRecorder.iFinished, 0);
        EXPECT_EQ(m.Search().IsSearching(), 1) << "the search pauses";
        m.iHost.iWords[CBluetoothManager::KWordBluetoothOn] = 1;
        m.iHost.iWords[CBluetoothManager::KWordFlightMode] = 0;
        m.iManager.RunL();
        EXPECT_EQ(m.iManager.iDueTime - m.iClock.NowMs(), CBluetoothManager::KUsablePassMs);
        m.RunUntil([&] { return m.iRecorder.iFinished > 0; });
        EXPECT_EQ(m.iRecorder.iFinished, 1);
    }
}

// A search the back-end fails ends and is reported, so that the screen
// does not wait for ever; one that never finishes keeps searching until it
// is stopped, and stopping ends it once.
TEST(BluetoothManager, FailedAndEndlessSearchesEnd) {
    {
        TScriptedManager m(std::string(KScript) + "fail search\n");
        m.Search().SetCallback(&m.iRecorder);
        m.Search().StartDiscovery(IBtDeviceDiscovery::KPhones);
        m.RunUntil([&] { return m.iRecorder.iFinished > 0; }, 10);
        EXPECT_EQ(m.iRecorder.iFinished, 1);
        EXPECT_EQ(m.Search().IsSearching(), 0);
    }
    {
        TScriptedManager m(std::string(KScript) + "searchtime 600000\n");
        m.Search().SetCallback(&m.iRecorder);
        m.Search().StartDiscovery(IBtDeviceDiscovery::KPhones);
        for (int i = 0; i < 1000; ++i) m.Pass();
        EXPECT_EQ(m.iRecorder.iFinished, 0);
        EXPECT_EQ(m.Search().IsSearching(), 1);
        EXPECT_EQ(m.Search().Count(), 3);
        m.Search().StopDiscovery();
        m.Search().StopDiscovery();
        EXPECT_EQ(m.iRecorder.iFinished, 1);
        EXPECT_EQ(m.CurrentAddress(), "00:99:88:77:66:55");
    }
}

// A screen that leaves without having searched does not wipe the current
// phone with a record no search took.
TEST(BluetoothManager, LeavingWithoutASearchKeepsTheCurrentPhone) {
    TScriptedManager m;
    m.Search().SetCallback(&m.iRecorder);
    m.Search().RemoveCallback(&m.iRecorder);
    EXPECT_EQ(m.CurrentAddress(), "00:99:88:77:66:55");
    EXPECT_STREQ(m.iHost.iCurrent.Name(), "Current phone");
}

// A radio full of devices with long names: the table keeps the first 32,
// every name cut to its 63 bytes, and the list reported never grows past it.
TEST(BluetoothManager, TwoHundredDevicesWithLongNamesAreBounded) {
    TScriptedManager m(ManyDevices(200, 300));
    m.Search().SetCallback(&m.iRecorder);
    m.Search().StartDiscovery(IBtDeviceDiscovery::KAllDevices);
    m.RunUntil([&] { return m.iRecorder.iFinished > 0; }, 2000);
    ASSERT_EQ(m.iRecorder.iFinished, 1);
    EXPECT_EQ(m.Search().Count(), CBtDeviceDiscovery::KMaxDevices);
    for (const auto& list : m.iRecorder.iLists) EXPECT_LE(list.size(), size_t(CBtDeviceDiscovery::KMaxDevices));
    for (const std::string& name : m.iRecorder.iLists.back()) EXPECT_EQ(name.size(), 63u);
    EXPECT_EQ(m.iRecorder.iLists.back()[1], std::string(63, 'b'));
}

// Pairing reports the phone functions in their order; a dial-up-only phone
// reports none and the phone manager answers that it has no hands-free; a
// PIN the phone refuses fails and the current phone from before is back; a
// pairing that never ends fails after two minutes.
TEST(BluetoothManager, PairingReportsFunctionsInOrder) {
    TScriptedManager m;
    m.Search().SetCallback(&m.iRecorder);
    m.Search().StartDiscovery(IBtDeviceDiscovery::KPhones);
    m.RunUntil([&] { return m.iRecorder.iFinished > 0; });
    ASSERT_EQ(m.Search().Count(), 3);
    m.Search().RemoveCallback(&m.iRecorder);

    CBtProfileDiscovery& pairing = *m.iManager.ProfileDiscovery();
    TRecorder found;
    pairing.SetCallback(&found);
    pairing.Start(m.Search().Device(0));  // Alice's phone: hands-free and IrMC
    m.RunUntil([&] { return !found.iPairings.empty(); }, 20000);
    ASSERT_EQ(found.iPairings, (std::vector<int32_t>{0}));
    EXPECT_EQ(found.iBits, (std::vector<int32_t>{0x01, 0x02, 0x20, 0x10}));
    EXPECT_EQ(m.CurrentAddress(), "00:1A:2B:3C:4D:01") << "the paired phone is the current one";
    EXPECT_STREQ(static_cast<CDeviceDiscovery*>(pairing.BackEnd())->Pin(), "5836");

    const struct {
        int32_t iDevice;
        int32_t iFailed;
        std::vector<int32_t> iBits;
    } KCases[] = {{1, 0, {}}, {2, 1, {}}};  // dial-up only, the locked phone
    for (const auto& c : KCases) {
        std::snprintf(m.iHost.iCurrent.DiscoveryRecord().iAddress, 64, "%s", "00:99:88:77:66:55");
        found = TRecorder();
        pairing.Start(m.Search().Device(c.iDevice));
        m.RunUntil([&] { return !found.iPairings.empty(); }, 20000);
        EXPECT_EQ(found.iPairings, (std::vector<int32_t>{c.iFailed})) << c.iDevice;
        EXPECT_EQ(found.iBits, c.iBits) << c.iDevice;
        if (c.iFailed) EXPECT_EQ(m.CurrentAddress(), "00:99:88:77:66:55");
    }
    // Through the phone manager: the dial-up-only phone has no hands-free.
    pairing.RemoveCallback(&found);
    CBtPhoneManager& manager = *m.iManager.PhoneManager();
    manager.SetCallback(&found);
    found = TRecorder();
    manager.Connect(m.Search().Device(1));
    m.RunUntil([&] { return !found.iResults.empty(); }, 20000);
    EXPECT_EQ(found.iResults, (std::vector<int32_t>{IBtPhoneManagerCallback::KNoHandsFree}));
    EXPECT_EQ(manager.State(), CBtPhoneManager::KStateIdle);

    manager.RemoveCallback();

    // A phone whose services never come: two minutes, then a failure.
    TScriptedManager slow(std::string(KScript) + "servicetime 600000\n");
    slow.Search().SetCallback(&slow.iRecorder);
    slow.Search().StartDiscovery(IBtDeviceDiscovery::KPhones);
    slow.RunUntil([&] { return slow.iRecorder.iFinished > 0; });
    slow.Search().RemoveCallback(&slow.iRecorder);
    CBtPhoneManager& slowManager = *slow.iManager.PhoneManager();
    slowManager.SetCallback(&found);
    found = TRecorder();
    const int64_t start = slow.iClock.NowMs();
    slowManager.Connect(slow.Search().Device(0));
    slow.RunUntil([&] { return !found.iResults.empty(); }, 1000);
    EXPECT_EQ(found.iResults, (std::vector<int32_t>{IBtPhoneManagerCallback::KFailed}));
    EXPECT_GE(slow.iClock.NowMs() - start, CBtProfileDiscovery::KTimeLimitMs);
    EXPECT_LE(slow.iClock.NowMs() - start, CBtProfileDiscovery::KTimeLimitMs + 2000);
    EXPECT_EQ(slow.CurrentAddress(), "00:99:88:77:66:55");
    slowManager.RemoveCallback();
}

// On the stand-in of the system's Bluetooth service: a phone search lists
// the two phones, pairing offers the unit's PIN and reports the functions
// in order; 200 devices with 300-byte names stay bounded.
TEST(BluetoothManager, ThroughTheBluetoothServiceOnAPrivateBus) {
    std::string devices =
        R"({"address": "00:1A:2B:3C:4D:01", "name": "Alice's phone", "class": 5898764, "pin": "5836",
            "uuids": ["0000111f-0000-1000-8000-00805f9b34fb", "00001104-0000-1000-8000-00805f9b34fb"]},
           {"address": "00:1A:2B:3C:4D:02", "name": "Dial-up phone", "class": 5898764,
            "uuids": ["00001103-0000-1000-8000-00805f9b34fb"]},
           {"address": "00:1A:2B:3C:4D:03", "name": "Headset", "class": 2360324,
            "uuids": ["00001108-0000-1000-8000-00805f9b34fb"]})";
    std::string many;
    for (int i = 0; i < 200; ++i) {
        char address[32];
        std::snprintf(address, sizeof(address), "00:2B:00:00:%02X:%02X", i >> 8, i & 255);
        many += std::string(",{\"address\": \"") + address + "\", \"name\": \"" + std::string(300, char('a' + i % 26)) +
                "\", \"class\": 2360324}";
    }
    TScratchFolder folder;
    TPrivateBluetoothBus bus(folder, R"({"adapter": {"address": "00:AA:BB:CC:DD:EE", "name": "unit", "powered": true},
                                        "devices": [)" + devices + many + "]}");
    ASSERT_TRUE(bus.IsReady()) << bus.Log();
    TModelTwo unit(folder);
    SetConfiguredBusAddress(bus.Address().c_str());
    phonecli::TPhoneCliHost host;
    host.iFeatures.insert(CBluetoothManager::KFeaturePhoneManagement);
    host.iWords[CBluetoothManager::KWordBluetoothOn] = 1;
    host.iWords[CBluetoothManager::KWordFlightMode] = 0;
    CBluetoothManager manager(&host, nullptr, [] {
        CDeviceDiscovery* backEnd = NewDeviceDiscovery();
        if (auto* bluez = dynamic_cast<CBluezDeviceDiscovery*>(backEnd)) bluez->SetSearchWindowMs(300);
        return backEnd;
    });
    ASSERT_EQ(manager.Start(), 0);
    ASSERT_NE(dynamic_cast<CBluezDeviceDiscovery*>(manager.DeviceDiscovery()->BackEnd()), nullptr);
    auto runUntil = [&](auto aDone) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!aDone() && std::chrono::steady_clock::now() < end) {
            manager.RunL();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    TRecorder recorder;
    CBtDeviceDiscovery& search = *manager.DeviceDiscovery();
    search.SetCallback(&recorder);
    search.StartDiscovery(IBtDeviceDiscovery::KPhones);
    runUntil([&] { return recorder.iFinished > 0; });
    ASSERT_EQ(recorder.iFinished, 1) << bus.Log();
    ASSERT_EQ(search.Count(), 2) << bus.Log();
    const int32_t alice = std::string(search.Device(0)->Name()) == "Alice's phone" ? 0 : 1;
    EXPECT_STREQ(search.Device(1 - alice)->Name(), "Dial-up phone");

    CBtProfileDiscovery& pairing = *manager.ProfileDiscovery();
    TRecorder found;
    pairing.SetCallback(&found);
    pairing.Start(search.Device(alice));
    runUntil([&] { return !found.iPairings.empty(); });
    ASSERT_EQ(found.iPairings, (std::vector<int32_t>{0})) << bus.Log();
    EXPECT_EQ(found.iBits, (std::vector<int32_t>{0x01, 0x02, 0x20, 0x10})) << bus.Log();
    EXPECT_NE(bus.Log().find("PIN 5836 for 00:1A:2B:3C:4D:01"), std::string::npos) << bus.Log();
    EXPECT_STREQ(host.iCurrent.Address(), "00:1A:2B:3C:4D:01");
    found = TRecorder();
    pairing.Start(search.Device(1 - alice));
    runUntil([&] { return !found.iPairings.empty(); });
    EXPECT_EQ(found.iPairings, (std::vector<int32_t>{0})) << bus.Log();
    EXPECT_TRUE(found.iBits.empty()) << "a dial-up-only phone offers no phone function";
    pairing.RemoveCallback(&found);

    recorder = TRecorder();
    search.StartDiscovery(IBtDeviceDiscovery::KAllDevices);
    runUntil([&] { return recorder.iFinished > 0; });
    ASSERT_EQ(recorder.iFinished, 1);
    EXPECT_EQ(search.Count(), CBtDeviceDiscovery::KMaxDevices);
    for (int32_t i = 0; i < search.Count(); ++i) EXPECT_LE(std::strlen(search.Device(i)->Name()), 63u);
    search.RemoveCallback(&recorder);
    SetConfiguredBusAddress(nullptr);
}

}  // namespace bluetooth_manager_test

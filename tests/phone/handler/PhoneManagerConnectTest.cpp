// The phone manager connecting the phone object to the stand-in phone
// (tools/phonepeer) step by step after a pairing on the script-driven
// back-end: the result once, as soon as the hands-free link is up; the
// phone-book and message sets after it; the phone book read once the
// message set is set up; a phone whose later sets time out stays paired;
// and the call model following the stand-in's call.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "phone/bluetooth/BluetoothManager.h"
#include "phone/bluetooth/ScriptedDiscovery.h"
#include "platform/Clock.h"
#include "tests/phone/handler/PhoneOnStandIn.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace phone_manager_connect_test {

using namespace bluetooth_interface;

namespace {

constexpr const char* KScript =
    "device 00:1A:2B:3C:4D:5E 0x5a020c Stand-in phone\n"
    "service 00:1A:2B:3C:4D:5E 0x111f 3 Hands-free gateway\n"
    "service 00:1A:2B:3C:4D:5E 0x1104 4 IrMC\n";

struct TConnect : IBtPhoneManagerCallback, IBtPhonecallCallback {
    explicit TConnect(const std::string& aScenario = "")
        : iPhone(aScenario), iManager(&iPhone.Host(), &iPhone.Phone(), [] {
              return static_cast<CDeviceDiscovery*>(CScriptedDeviceDiscovery::NewFromText(KScript, int32_t(std::strlen(KScript))));
          }) {
        iPhone.Host().iFeatures.insert(CBluetoothManager::KFeaturePhoneManagement);
        EXPECT_EQ(iManager.Start(), 0);
        iPhone.Host().iPhonecall = iManager.PhoneManager()->CallModel();
        iManager.PhoneManager()->SetCallback(this);
        TPhoneDiscoveryRec record{};
        std::snprintf(record.iName, sizeof(record.iName), "%s", "Stand-in phone");
        std::snprintf(record.iAddress, sizeof(record.iAddress), "%s", phonecli::KStandInAddress);
        record.iClass = 0x5a020c;
        iDevice = std::make_unique<CBtDiscoveredDevice>(record);
    }
    ~TConnect() {
        iPhone.Host().iPhonecall = nullptr;
        iManager.PhoneManager()->RemoveCallback();
        platform::SetClock(nullptr);
    }
    void OnConnectResult(int32_t aResult) override {
        iResults.push_back(aResult);
        iSentAtResult = iPhone.Sent();
    }
    void OnCallEvent(int32_t aLine, int32_t aEvent, const char* const* aParty) override {
        iCalls.push_back(std::to_string(aLine) + ":" + std::to_string(aEvent) + (aParty ? std::string(" ") + aParty[1] : ""));
    }
    // Manager passes and link passes until aDone, 30 s at most; on a
    // virtual clock (when one is given) each round moves it 100 ms on.
    template <class F> bool RunUntil(F aDone, platform::TVirtualClock* aClock = nullptr) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!aDone()) {
            if (std::chrono::steady_clock::now() > end) return false;
            iManager.RunL();
            iPhone.iSession->Pass();
            if (aClock) aClock->Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool Got(const std::vector<std::string>& aSent, const std::string& aPrefix) const {
        for (const std::string& s : aSent) {
            if (s.rfind(aPrefix, 0) == 0) return true;
        }
        return false;
    }

    phonetest::TPhoneOnStandIn iPhone;
    CBluetoothManager iManager;
    std::unique_ptr<CBtDiscoveredDevice> iDevice;
    std::vector<int32_t> iResults;
    std::vector<std::string> iSentAtResult;
    std::vector<std::string> iCalls;
};

} // namespace

TEST(PhoneManagerConnect, StepByStepOnTheStandIn) {
    TConnect c;
    CBtPhoneManager& manager = *c.iManager.PhoneManager();
    c.iPhone.Host().iCurrent.Clear();
    manager.Connect(c.iDevice.get());
    EXPECT_EQ(manager.State(), CBtPhoneManager::KStateDiscovering);
    ASSERT_TRUE(c.RunUntil([&] { return manager.IsConnected() == 1; })) << "step " << manager.Step();
    // One result, given when the hands-free link came up: before the
    // phone-book and message sets were set up.
    EXPECT_EQ(c.iResults, (std::vector<int32_t>{IBtPhoneManagerCallback::KConnected}));
    EXPECT_TRUE(c.Got(c.iSentAtResult, "AT+BRSF="));
    EXPECT_FALSE(c.Got(c.iSentAtResult, "AT+CNMI="));
    const std::vector<std::string> sent = c.iPhone.Sent();
    EXPECT_TRUE(c.Got(sent, "AT+CPBS=?")) << "the phone-book set was set up";
    EXPECT_TRUE(c.Got(sent, "AT+CNMI=")) << "the message set was set up";
    EXPECT_EQ(manager.ProfileMask(), 0x01 | 0x02 | 0x20 | 0x10);
    EXPECT_EQ(manager.State(), CBtPhoneManager::KStateIdle);
    // The paired phone is current and in the paired list, the books reset.
    EXPECT_STREQ(c.iPhone.Host().iCurrent.Address(), phonecli::KStandInAddress);
    int32_t index = -1;
    EXPECT_EQ(c.iPhone.Host().iPaired.Find(c.iPhone.Host().iCurrent, index), 1);
    EXPECT_STREQ(manager.PhoneInfo()->PhoneName(), "Stand-in phone");
    // Idle: the phone book is read once after the message set-up.
    ASSERT_TRUE(c.RunUntil([&] { return c.iPhone.Printed("phone-book download finished"); }));
    EXPECT_TRUE(c.Got(c.iPhone.Sent(), "AT+CPBR=1"));
    c.iPhone.iSession->RunFor(300);
    for (int i = 0; i < 10; ++i) c.iManager.RunL();
    EXPECT_EQ(c.iResults.size(), 1u) << "no second result";

    // The stand-in's call reaches the call display through the call model.
    c.iManager.PhoneManager()->CallModel()->SetCallback(&c);
    c.iPhone.iSession->PeerCommand("ring +4930123456");
    // The ring comes first, the caller's number with it or after it, on line 0.
    auto has = [&](const std::string& aEvent) { return std::find(c.iCalls.begin(), c.iCalls.end(), aEvent) != c.iCalls.end(); };
    ASSERT_TRUE(c.RunUntil([&] { return has("0:0 +4930123456"); })) << ::testing::PrintToString(c.iCalls);
    for (const std::string& e : c.iCalls) EXPECT_EQ(e.rfind("0:0", 0), 0u) << e;
    EXPECT_EQ(c.iManager.PhoneManager()->CallModel()->State(0), CBtPhonecall::KIncoming);
    c.iManager.PhoneManager()->Phonecall()->Answer();
    ASSERT_TRUE(c.RunUntil([&] { return has("0:2 +4930123456") && c.iPhone.PhoneGot("ATA"); }))
        << ::testing::PrintToString(c.iCalls);
    EXPECT_EQ(c.iManager.PhoneManager()->CallModel()->State(0), CBtPhonecall::KConnected);
    c.iManager.PhoneManager()->Phonecall()->HangUp(0);
    ASSERT_TRUE(c.RunUntil([&] { return c.iPhone.PhoneGot("AT+CHUP"); }));
    c.iManager.PhoneManager()->CallModel()->RemoveCallback();
}

// The phone-book set-up of a new connection times out after the driver was
// told the phone is connected: the phone stays paired and current, and no
// second result comes.
TEST(PhoneManagerConnect, LaterSetsTimingOutKeepThePairing) {
    TConnect c(R"({"silent": ["AT+CBC", "AT+CSQ", "AT+CPBS=?", "AT+CSCS=?"]})");
    CBtPhoneManager& manager = *c.iManager.PhoneManager();
    manager.Connect(c.iDevice.get());
    ASSERT_TRUE(c.RunUntil([&] { return !c.iResults.empty(); })) << "step " << manager.Step();
    ASSERT_EQ(c.iResults, (std::vector<int32_t>{IBtPhoneManagerCallback::KConnected}));
    // The unanswered commands time out on a clock of the test's own.
    platform::TVirtualClock clock(platform::Clock().NowMs());
    platform::SetClock(&clock);
    ASSERT_TRUE(c.RunUntil([&] { return manager.State() == CBtPhoneManager::KStateIdle; }, &clock))
        << "step " << manager.Step();
    EXPECT_EQ(c.iPhone.Phone().HasTimedOut(), 1);
    EXPECT_EQ(c.iResults, (std::vector<int32_t>{IBtPhoneManagerCallback::KConnected}));
    EXPECT_STREQ(c.iPhone.Host().iCurrent.Address(), phonecli::KStandInAddress);
    int32_t index = -1;
    EXPECT_EQ(c.iPhone.Host().iPaired.Find(c.iPhone.Host().iCurrent, index), 1);
    EXPECT_TRUE(c.iPhone.Printed("the phone's later sets were not set up; the phone stays paired"));
    platform::SetClock(nullptr);
}

// A pairing cancelled while the services are searched gives one failure
// and the current phone from before.
TEST(PhoneManagerConnect, CancelWhilePairing) {
    TConnect c;
    CBtPhoneManager& manager = *c.iManager.PhoneManager();
    manager.Connect(c.iDevice.get());
    manager.CancelConnect();
    EXPECT_EQ(c.iResults, (std::vector<int32_t>{IBtPhoneManagerCallback::KFailed}));
    EXPECT_EQ(manager.State(), CBtPhoneManager::KStateIdle);
    EXPECT_STREQ(c.iPhone.Host().iCurrent.Address(), phonecli::KStandInAddress);
    for (int i = 0; i < 20; ++i) c.iManager.RunL();
    EXPECT_EQ(c.iResults.size(), 1u);
}

}  // namespace phone_manager_connect_test

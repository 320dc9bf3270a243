// Call control with the real phone object on the stand-in phone: on a unit
// without the hands-free feature the phone is still connected for its phone
// book and messages, and a program registered with the call-control service
// is the telephone. The phone object's calls, made as the phone screens
// make them, reach that program's Male; its reports reach the phone object.
#include <gtest/gtest.h>

#include "ServicesFakes.h"
#include "reflection/services/CallControl.h"
#include "tests/phone/handler/PhoneOnStandIn.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace call_control_phone_test {

using namespace reflection;
using namespace reflection_test;

namespace {

std::vector<std::string> Delivered(TPeerMale& aPeer) {
    std::vector<std::string> out;
    for (const TDelivery& d : aPeer.Answers()) {
        std::string line = d.iMethod ? d.iMethod->iName : "?";
        for (const TValue& v : d.iArguments) {
            line += " ";
            if (!v.iBytes.empty()) line += v.iBytes;
            else if (!v.iItems.empty()) {
                line += "[";
                for (const TValue& item : v.iItems) line += std::to_string(item.iInt) + (&item == &v.iItems.back() ? "" : ",");
                line += "]";
            } else line += std::to_string(v.iInt);
        }
        out.push_back(line);
    }
    return out;
}

std::string PhoneLines(const phonetest::TPhoneOnStandIn& aPhone) {
    std::string out;
    for (const std::string& line : aPhone.Lines()) out += line + "\n";
    return out;
}

constexpr int32_t KFeatureHandsFree = 66;

struct CallControlPhone : testing::Test {
    void SetUp() override {
        iPhone.Host().iFeatures.erase(KFeatureHandsFree);
        iPhone.Host().iCallControl = &iService;
    }
    void TearDown() override {
        iPhone.Phone().Disconnect();
        iPhone.Host().iCallControl = nullptr;
    }
    ICallControlMale* Peer() { return iPeer.As<ICallControlMale>(); }
    bluetooth_interface::CPhoneHandler& Phone() { return iPhone.Phone(); }

    CCallControlFemale iService;
    TPeerMale iPeer{69};
    phonetest::TPhoneOnStandIn iPhone;
};

} // namespace

TEST_F(CallControlPhone, WithoutARegisteredProgramThePhoneHasNoCalls) {
    ASSERT_TRUE(iPhone.Connect()) << PhoneLines(iPhone);
    EXPECT_EQ(Phone().Mode(), bluetooth_interface::CPhoneHandler::KModeNone);
    EXPECT_EQ(iService.Handler(), nullptr);
    EXPECT_FALSE(Phone().HasHandsFreeFeature(0xFFFFFFFFu));
    // The phone book and the messages are still the phone's.
    EXPECT_TRUE(iPhone.WaitSent("AT+CNMI=")) << PhoneLines(iPhone);
}

TEST_F(CallControlPhone, ThePhoneObjectsCallsGoToTheRegisteredTelephone) {
    iService.RegisterPeer(Peer());
    ASSERT_TRUE(iPhone.Connect()) << PhoneLines(iPhone);
    ASSERT_EQ(Phone().Mode(), bluetooth_interface::CPhoneHandler::KModeRemoteCallControl) << PhoneLines(iPhone);
    ASSERT_NE(iService.Handler(), nullptr);
    EXPECT_EQ(Phone().IsLinkUp(), 1);
    EXPECT_EQ(Phone().UsesPhoneLink(), 0);
    // The phone's own hands-free set-up never started; its message set did.
    for (const std::string& sent : iPhone.Sent()) EXPECT_NE(sent.rfind("AT+BRSF", 0), 0u) << sent;
    EXPECT_TRUE(iPhone.WaitSent("AT+CNMI=")) << PhoneLines(iPhone);
    const size_t phoneCommands = iPhone.Sent().size();
    // Set up once the phone's own sets are: the screens may place calls
    // (they ask this before they dial).
    for (int i = 0; i < 100 && Phone().IsSettingUp(); ++i) iPhone.iSession->RunFor(20);
    EXPECT_EQ(Phone().IsSettingUp(), 0);
    EXPECT_EQ(Phone().CanUseProfile(bluetooth_interface::IBtPhone::KProfileHandsFree, 0xFFFFFFFFu, 0, nullptr), 1);

    // A number too long for the telephone is refused whole, nothing sent.
    ASSERT_TRUE(iPhone.Run("dial " + std::string(60, '4')));
    EXPECT_TRUE(iPhone.Printed("dial: -")) << PhoneLines(iPhone);
    EXPECT_EQ(Delivered(iPeer), std::vector<std::string>{});
    EXPECT_EQ(Phone().CallCount(), 0);

    // A dial cleaned of its punctuation, as call 128 of the telephone.
    ASSERT_TRUE(iPhone.Run("dial (020)555-12-34 Bob"));
    EXPECT_TRUE(iPhone.Printed("dial: 0")) << PhoneLines(iPhone);
    EXPECT_EQ(Delivered(iPeer), std::vector<std::string>{"Call 128 tel:0205551234"});
    EXPECT_EQ(Phone().CallCount(), 1);
    // Connected at the far end: the phone object's call is in progress.
    iService.Accept(Peer(), 128);
    EXPECT_EQ(iService.FindCall(Peer(), 128)->iState, CCallControlFemale::ECallActive);
    EXPECT_EQ(Phone().CallCount(), 1);
    // Tones on the active call; a character that is no tone sends nothing.
    ASSERT_TRUE(iPhone.Run("dtmf #"));
    ASSERT_TRUE(iPhone.Run("dtmf 7"));
    ASSERT_TRUE(iPhone.Run("dtmf E"));
    EXPECT_EQ(Delivered(iPeer), (std::vector<std::string>{"SendTones 128 [15]", "SendTones 128 [7]"}));

    // A second number while 128 is connected: 128 held, 129 placed; once
    // 129 is connected, a swap holds it and takes 128 back.
    ASSERT_TRUE(iPhone.Run("dial +33-1-23"));
    EXPECT_EQ(Delivered(iPeer), (std::vector<std::string>{"Hold 128", "Call 129 tel:+33123"}));
    EXPECT_EQ(Phone().CallCount(), 2);
    iService.Accept(Peer(), 129);
    ASSERT_TRUE(iPhone.Run("hold 2"));
    EXPECT_EQ(Delivered(iPeer), (std::vector<std::string>{"Hold 129", "Accept 128"}));
    EXPECT_EQ(iService.FindCall(Peer(), 128)->iState, CCallControlFemale::ECallActive);
    EXPECT_EQ(iService.FindCall(Peer(), 129)->iState, CCallControlFemale::ECallHeldHere);
    // Hanging up with two calls ends the active one and takes the held one.
    ASSERT_TRUE(iPhone.Run("hangup"));
    EXPECT_EQ(Delivered(iPeer), (std::vector<std::string>{"Hangup 128 1", "Accept 129"}));
    EXPECT_EQ(Phone().CallCount(), 1);
    iService.Release(Peer(), 128);

    // Hang-up: reason 1, and the telephone's release frees the number.
    ASSERT_TRUE(iPhone.Run("hangup"));
    EXPECT_EQ(Delivered(iPeer), std::vector<std::string>{"Hangup 129 1"});
    EXPECT_EQ(Phone().CallCount(), 0);
    iService.Release(Peer(), 129);
    EXPECT_EQ(iService.FindCall(Peer(), 129), nullptr);

    // An incoming call from the telephone rings on the unit; the user's
    // answer reaches the telephone as its Accept.
    iService.Call(Peer(), 5, "tel:+4930123456;x=1");
    EXPECT_TRUE(iPhone.Printed("ring tone on")) << PhoneLines(iPhone);
    EXPECT_TRUE(iPhone.Printed("overlay 8")) << PhoneLines(iPhone);
    ASSERT_NE(Phone().HandsFreeDelegate(), nullptr);
    EXPECT_EQ(std::string(Tbuf<64>(Phone().HandsFreeDelegate()->CallerNumber()).PtrZ()), "+4930123456");
    ASSERT_TRUE(iPhone.Run("answer"));
    EXPECT_EQ(Delivered(iPeer), std::vector<std::string>{"Accept 5"});
    EXPECT_EQ(iService.FindCall(Peer(), 5)->iState, CCallControlFemale::ECallActive);
    EXPECT_EQ(Phone().CallCount(), 1);
    // The telephone ends it: the phone object's call ends too.
    iService.Hangup(Peer(), 5, 0);
    EXPECT_EQ(Delivered(iPeer), std::vector<std::string>{"Release 5"});
    EXPECT_EQ(Phone().CallCount(), 0) << PhoneLines(iPhone);

    // Every later call rings again: one the unit refuses, and one after it.
    iService.Call(Peer(), 7, "tel:0612345678");
    EXPECT_EQ(iPhone.Count("phone: ring tone on"), 2u) << PhoneLines(iPhone);
    ASSERT_TRUE(iPhone.Run("reject"));
    EXPECT_EQ(Delivered(iPeer), std::vector<std::string>{"Hangup 7 1"});
    iService.Release(Peer(), 7);
    iService.Call(Peer(), 8, "tel:0612345678");
    EXPECT_EQ(iPhone.Count("phone: ring tone on"), 3u) << PhoneLines(iPhone);
    ASSERT_TRUE(iPhone.Run("reject"));
    iService.Release(Peer(), 8);
    EXPECT_EQ(Delivered(iPeer), std::vector<std::string>{"Hangup 8 1"});

    // No call went to the phone itself.
    const std::vector<std::string> all = iPhone.Sent();
    for (size_t i = phoneCommands; i < all.size(); ++i) {
        const std::string& sent = all[i];
        EXPECT_TRUE(sent.rfind("ATD", 0) != 0 && sent != "ATA" && sent != "AT+CHUP" && sent.rfind("AT+VTS", 0) != 0)
            << sent;
    }

    // Closing the phone's set leaves the service without a handler to drive.
    Phone().CloseHFHandler();
    EXPECT_EQ(iService.Handler(), nullptr);
    EXPECT_EQ(Phone().Mode(), bluetooth_interface::CPhoneHandler::KModeNone);
    iService.Call(Peer(), 6, "tel:1");  // recorded, told to no one
    EXPECT_EQ(Delivered(iPeer), std::vector<std::string>{});
}

}  // namespace call_control_phone_test

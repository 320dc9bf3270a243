// The headset link against the stand-in phone playing a headset: the gains
// sent as the navigator's volume changes (once per change), the headset's
// own gains turned into volumes, what it sends that is refused, its button
// on the screens that take it, the ring, and the messages of the link
// coming up.
#include <gtest/gtest.h>

#include "foundation/active/Errors.h"
#include "phone/at/HeadSetHandler.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "phone/bluetooth/DeviceInfo.h"
#include "tests/phone/PhoneTestSupport.h"
#include "tests/support/Harness.h"

using bluetooth_interface::CDeviceInfo;
using bluetooth_interface::CHeadSetGatewayDelegate;
using bluetooth_interface::CHeadSetHandler;
using bluetooth_interface::MHeadSetHost;
using phonetest::PassFor;
using phonetest::PassUntil;

namespace {

constexpr const char* KHeadset = "00:0D:3C:11:22:33";

// Plays the navigator: tests set its public fields directly to choose pairing, volume, calls and
// screen, and read back what the handler did as lines of text.
class THeadSetHost : public MHeadSetHost {
public:
    THeadSetHost() {
        bluetooth_interface::TPhoneDiscoveryRec& device = iHeadset.DiscoveryRecord();
        std::snprintf(device.iAddress, sizeof(device.iAddress), "%s", KHeadset);
        std::snprintf(device.iName, sizeof(device.iName), "Ear Piece");
        std::snprintf(iHeadset.Alias(), 64, "Ear Piece");
        bluetooth_interface::TPhoneProfileInfo profile;
        profile.Reset();
        profile.iServiceClass = CHeadSetHandler::KServiceHeadset;
        profile.iChannel = 2;
        profile.iExtraValue = 0;
        iHeadset.AddProfile(profile);
    }
    CDeviceInfo* PairedHeadset() override { return iPaired ? &iHeadset : nullptr; }
    int32_t Volume() override { return iVolume; }
    // Writes the value Volume() returns, so the handler sees its own change at the next question.
    // ApplyVolume is recorded apart and changes nothing.
    void SetVolume(int32_t aPercent) override { iVolume = aPercent; }
    void SetInCallVolume(int32_t aPercent) override { iInCall = aPercent; }
    void ApplyVolume(int32_t aPercent) override { iApplied.push_back(aPercent); }
    int32_t CallCount() override { return iCalls; }
    void AnswerCall() override { iActions.push_back("answer"); }
    void HangUpCall() override { iActions.push_back("hang up"); }
    int32_t AudioStateSet() override { return iAudio; }
    int32_t CurrentScreen() override { return iScreen; }
    // The text puts the old volume first, the reverse of the argument order.
    void ShowVolume(int32_t aNew, int32_t aOld) override {
        iActions.push_back("volume " + std::to_string(aOld) + " to " + std::to_string(aNew));
    }
    void FlashAndClose(const char* aText, int32_t aMs) override {
        iActions.push_back(std::string("flash ") + aText + " " + std::to_string(aMs));
    }
    void DrivingViewCommand(int32_t aCommand) override { iActions.push_back("command " + std::to_string(aCommand)); }
    int32_t DeviceModel() override { return iModel; }
    void ShowFlashMessage(const Tdes& aText, int32_t aA, int32_t aB, int32_t aC) override {
        std::string text;
        for (int32_t i = 0; i < aText.Length(); ++i) text += char(aText.CharAt(i));
        iMessages.push_back(text + " " + std::to_string(aA));
    }

    CDeviceInfo iHeadset;
    bool iPaired = true;
    int32_t iVolume = 73, iInCall = -1, iCalls = 0, iAudio = 0, iScreen = -1, iModel = 9;
    std::vector<int32_t> iApplied;
    std::vector<std::string> iActions, iMessages;
};

// The folder comes first because the Bluetooth state and the peer are built on it. The manager
// comes last and so is destroyed first, while the host and peer it works with still exist.
struct THeadSetLink {
    THeadSetLink() : iBluetooth(iFolder), iPeer(iFolder, R"({"headset": true})") {
        bluetooth_interface::SetConfiguredLinkEndpoint(KHeadset, 2, iPeer.Endpoint().c_str());
        iManager.SetEnvironment(&iHost);
    }
    // StartComms returning without an error is not yet a link: the poller has to run until there
    // is a gateway and the link is active.
    bool Start() {
        if (iManager.StartComms() != KErrNone) return false;
        return PassUntil(*iManager.Poller(), [&] { return iManager.Gateway() && iManager.IsLinkActive(); });
    }
    // Searches the whole log from its beginning, so a text that was logged earlier satisfies it at
    // once.
    bool UntilPhoneLog(const std::string& aNeedle) {
        return PassUntil(*iManager.Poller(), [&] { return iPeer.Log().find(aNeedle) != std::string::npos; });
    }
    // The lines the headset received, in order.
    std::vector<std::string> Received() const { return iPeer.Received(); }
    void Headset(const std::string& aCommand) { iPeer.Command(aCommand); }

    phonetest::TScratchFolder iFolder;
    phonetest::TBluetoothOn iBluetooth;
    phonetest::TPhonePeer iPeer;
    THeadSetHost iHost;
    CHeadSetHandler iManager;
};

} // namespace

TEST(HeadSet, GainsFollowTheVolumeOncePerChange) {
    test::ScopedVirtualClock clock;
    THeadSetLink link;
    ASSERT_TRUE(link.Start());
    // The link came up with the current volume, 73 %, and microphone gain 8
    // (lines that expect no answer go out the last queued first).
    ASSERT_TRUE(link.UntilPhoneLog("-- speaker gain 10"));
    EXPECT_EQ(link.Received(), (std::vector<std::string>{"+VGM=8", "+VGS=10"}));
    EXPECT_EQ(link.iHost.iMessages, (std::vector<std::string>{"StrHeadsetMsgConnected: Ear Piece 1502"}));
    // A null iSent means that nothing may go out. 73 and 74 both stand for gain 10, and 0 and 7
    // both for gain 0, so the second of each pair is silent. 250 is sent as the highest gain, 15.
    const struct { int32_t iPercent; const char* iSent; } steps[] = {
        {100, "+VGS=15"}, {100, nullptr}, {73, "+VGS=10"}, {74, nullptr}, {0, "+VGS=0"}, {7, nullptr},
        {14, "+VGS=1"}, {35, "+VGS=5"}, {250, "+VGS=15"},
    };
    for (const auto& s : steps) {
        const size_t before = link.Received().size();
        link.iManager.SetSpeakerVolume(s.iPercent);
        // Runs for a fixed time, since a line that must not come cannot be waited for.
        PassFor(*link.iManager.Poller(), 150);
        const auto received = link.Received();
        if (s.iSent) {
            ASSERT_EQ(received.size(), before + 1) << s.iPercent;
            EXPECT_EQ(received.back(), s.iSent) << s.iPercent;
        } else {
            EXPECT_EQ(received.size(), before) << s.iPercent;
        }
    }
    // The ring.
    link.iManager.SendRing();
    ASSERT_TRUE(link.UntilPhoneLog("-- ringing"));
    EXPECT_EQ(link.Received().back(), "RING");
    // Not paired: nothing is sent.
    link.iHost.iPaired = false;
    const size_t before = link.Received().size();
    // 50 would need another gain than the 15 sent last, so only the missing pairing holds it back.
    // The link itself is still up.
    link.iManager.SetSpeakerVolume(50);
    link.iManager.SendRing();
    PassFor(*link.iManager.Poller(), 150);
    EXPECT_EQ(link.Received().size(), before);
}

TEST(HeadSet, TheHeadsetsGainsAndItsButton) {
    test::ScopedVirtualClock clock;
    THeadSetLink link;
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(link.UntilPhoneLog("-- speaker gain 10"));
    // Right after the navigator's own change the headset's is not taken.
    link.iHost.iCalls = 1;
    size_t answers = link.Received().size();
    // The headset gets its OK although the volume stays at 73: a gain that is not taken is no
    // error to the headset.
    link.Headset("hs AT+VGS=7");
    ASSERT_TRUE(PassUntil(*link.iManager.Poller(), [&] { return link.Received().size() > answers; }));
    EXPECT_EQ(link.Received().back(), "OK");
    EXPECT_EQ(link.iHost.iVolume, 73);
    // Just over two seconds after the navigator's own change, the headset's gains count again.
    clock->Advance(2001);
    const struct { const char* iCommand; const char* iAnswer; int32_t iBefore, iAfter; } gains[] = {
        {"AT+VGS=7", "OK", 73, 50},    // 7 x 7 = 49, up to 50
        {"AT+VGS=7", "OK", 55, 55},    // 55 stands for 7 as well
        {"AT+VGS=15", "OK", 50, 100},
        {"AT+VGS=0", "OK", 50, 10},    // never below 10
        {"AT+VGS=16", "ERROR", 40, 40},
        {"AT+VGS=", "ERROR", 40, 40},
        {"AT+VGS=1x", "ERROR", 40, 40},
        {"AT+VGM=9", "OK", 40, 40},
        {"AT+VGM=99", "ERROR", 40, 40},
        {"ATZ", "ERROR", 40, 40},
    };
    for (const auto& g : gains) {
        // Written straight into the host without telling the handler, so it does not count as a
        // change by the navigator, which would hold off the headset's gain again.
        link.iHost.iVolume = g.iBefore;
        answers = link.Received().size();
        link.Headset(std::string("hs ") + g.iCommand);
        ASSERT_TRUE(PassUntil(*link.iManager.Poller(), [&] { return link.Received().size() > answers; })) << g.iCommand;
        EXPECT_EQ(link.Received().back(), g.iAnswer) << g.iCommand;
        EXPECT_EQ(link.iHost.iVolume, g.iAfter) << g.iCommand;
    }
    EXPECT_EQ(link.iHost.iInCall, 10);
    // One entry for each accepted speaker gain, even where 55 stayed 55. The early gain, the
    // refused ones and the microphone gain left none.
    EXPECT_EQ(link.iHost.iApplied, (std::vector<int32_t>{50, 55, 100, 10}));

    // The button, screen by screen.
    const struct { int32_t iScreen, iCalls, iAudio; const char* iAction; } buttons[] = {
        {MHeadSetHost::KScreenIncomingCall, 1, 1, "answer"},
        {MHeadSetHost::KScreenDrivingView, 1, 1, "hang up"},
        {MHeadSetHost::KScreenIncomingCall, 0, 1, "answer"},
        {MHeadSetHost::KScreenHeadsetTest, 0, 0, "flash StrHeadsetButton1Pressed 1500"},
        {MHeadSetHost::KScreenDrivingView, 0, 0, "command 35"},
        {42, 0, 0, nullptr},
    };
    for (const auto& b : buttons) {
        // The gains above may have left entries here, and each row expects exactly its own action
        // or none.
        link.iHost.iActions.clear();
        link.iHost.iScreen = b.iScreen;
        link.iHost.iCalls = b.iCalls;
        link.iHost.iAudio = b.iAudio;
        answers = link.Received().size();
        link.Headset("button");
        ASSERT_TRUE(PassUntil(*link.iManager.Poller(), [&] { return link.Received().size() > answers; }));
        EXPECT_EQ(link.Received().back(), "OK");
        EXPECT_EQ(link.iHost.iActions, b.iAction ? std::vector<std::string>{b.iAction} : std::vector<std::string>{})
            << b.iScreen;
    }
    answers = link.Received().size();
    // The Headset Profile's button is key 200; another key number is refused.
    link.Headset("hs AT+CKPD=100");
    ASSERT_TRUE(PassUntil(*link.iManager.Poller(), [&] { return link.Received().size() > answers; }));
    EXPECT_EQ(link.Received().back(), "ERROR");
}

TEST(HeadSet, VolumesOfTheHeadsetsGains) {
    // The gain times 7 is rounded up to a multiple of 5 and kept within 10 to 100: 2 gives 14 and
    // so 15, 11 gives 77 and so 80, 15 gives 105 and so 100. A current volume that already stands
    // for the gain is kept: with gain 7, 55 stays, but 60 becomes 50.
    const struct { int32_t iGain, iCurrent, iVolume; } cases[] = {
        {0, 50, 10}, {1, 50, 10}, {2, 50, 15}, {2, 20, 20}, {5, 40, 40}, {5, 50, 35}, {7, 55, 55}, {7, 60, 50},
        {10, 75, 75}, {10, 70, 70}, {11, 50, 80}, {14, 50, 100}, {15, 10, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHeadSetGatewayDelegate::VolumeOfGain(c.iGain, c.iCurrent), c.iVolume) << c.iGain << " " << c.iCurrent;
}

TEST(HeadSet, NoHeadsetNoGateway) {
    THeadSetLink link;
    link.iHost.iPaired = false;
    // Without a paired headset the start itself fails, whereas a missing profile, tried below,
    // lets StartComms succeed and shows only in the absent gateway.
    EXPECT_EQ(link.iManager.StartComms(), KErrBadInput);
    EXPECT_EQ(link.iManager.Connect(), 0);
    // Paired, but without the headset profile: no gateway, nothing sent.
    link.iHost.iPaired = true;
    link.iHost.iHeadset.ForgetProfile(CHeadSetHandler::KServiceHeadset);
    ASSERT_EQ(link.iManager.StartComms(), KErrNone);
    PassFor(*link.iManager.Poller(), 200);
    EXPECT_EQ(link.iManager.Gateway(), nullptr);
    EXPECT_EQ(link.iManager.HeadsetProfile(), -1);
    // With no gateway the call has to pass quietly and leave nothing to send.
    link.iManager.SetSpeakerVolume(80);
    PassFor(*link.iManager.Poller(), 100);
    EXPECT_TRUE(link.Received().empty());
}

// The link poller over a pseudo-terminal with the stand-in phone: lines
// from arbitrary chunks, the line-length limits, the "> " prompt, the order
// in which the engines of a link send, one successful idle poll per pass,
// the Bluetooth state before the first pass, the link's state from the
// transport, and a phone that misbehaves.
#include <gtest/gtest.h>

#include "foundation/active/Errors.h"
#include "phone/PhoneStackHost.h"
#include "phone/at/BTPhoneComms.h"
#include "tests/support/Harness.h"
#include "tests/phone/PhoneTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace link_poller_test {

using bluetooth_interface::CBTPhoneComms;
using phonetest::CRecordingHandler;
using phonetest::PassFor;
using phonetest::PassUntil;
using phonetest::TBluetoothOn;
using phonetest::TPhonePeer;
using phonetest::TScratchFolder;

namespace {

constexpr const char* KPhone = "00:1A:2B:3C:4D:5E";

class TReady : public bluetooth_interface::IHandlerCallback {
public:
    int32_t InitHandlers() override {
        ++iCalls;
        return 0;
    }
    int32_t iCalls = 0;
};

class TSuspendedHost : public bluetooth_interface::MPhoneStackHost {
public:
    int32_t ProfilesSuspended() override { return iSuspended; }
    int32_t iSuspended = 0;
};

class CActivity : public bluetooth_interface::CPhoneCommsDelegate {
public:
    void OnPollPass(int32_t aInFlight) override { iPasses.push_back(aInFlight); }
    void OnActivityChanged(int32_t aActive, int32_t aIdle) override { iChanges.push_back({aActive, aIdle}); }
    std::vector<int32_t> iPasses;
    std::vector<std::pair<int32_t, int32_t>> iChanges;
};

// A poller whose one link leads to the stand-in phone's pseudo-terminal.
struct TLinkToPeer {
    explicit TLinkToPeer(const std::string& aScenario = "", bool aEcho = false)
        : iBluetooth(iFolder), iPeer(iFolder, aScenario, aEcho), iPoller(&iHost, &iReady) {
        bluetooth_interface::SetConfiguredLinkEndpoint(KPhone, 3, iPeer.Endpoint().c_str());
        EXPECT_EQ(iPoller.Start("Navigator"), KErrNone);
        iPoller.SetActivityObserver(&iActivity);
        iKey = iPoller.AddHandler(&iFirst, KPhone, 3, 0x111F, 0, 1, "5836");
        iFirst.AttachLink(&iPoller, iKey);
        // Two passes make the link layer ready (Bluetooth state 1, then 2).
        iPoller.RunL();
        iPoller.RunL();
    }
    void Raw(const std::string& aEscaped) { iPeer.Command("raw " + aEscaped); }

    TScratchFolder iFolder;
    TBluetoothOn iBluetooth;
    TPhonePeer iPeer;
    TSuspendedHost iHost;
    TReady iReady;
    CActivity iActivity;
    CBTPhoneComms iPoller;
    CRecordingHandler iFirst;
    int32_t iKey = -1;
};

} // namespace

TEST(LinkPoller, LinesFromArbitraryChunksAndTheirLimits) {
    TLinkToPeer link;
    ASSERT_FALSE(link.iPeer.Device().empty());
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iPoller.IsPolling() == 1; }));
    auto& lines = link.iFirst.iUnsolicited;

    // "O" and "K\r\n" in two chunks: one line "OK" of length 2.
    link.Raw("O");
    PassFor(link.iPoller, 60);
    EXPECT_TRUE(lines.empty());
    link.Raw("K\\r\\n");
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !lines.empty(); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(link.iFirst.LastLineLength(), 2);

    // CR LF, an indicator line and CR LF: exactly one line.
    lines.clear();
    link.Raw("\\r\\n+CIEV: 2,1\\r\\n");
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !lines.empty(); }));
    PassFor(link.iPoller, 40);
    EXPECT_EQ(lines, (std::vector<std::string>{"+CIEV: 2,1"}));

    // 510 characters and a CR come through; 511 are lost, and only they:
    // the line after them in the same chunk arrives.
    lines.clear();
    link.Raw(std::string(510, 'a') + "\\r");
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !lines.empty(); }));
    EXPECT_EQ(lines.at(0).size(), 510u);
    lines.clear();
    link.Raw(std::string(511, 'b') + "\\r\\nRING\\r\\n");
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !lines.empty(); }));
    PassFor(link.iPoller, 40);
    EXPECT_EQ(lines, (std::vector<std::string>{"RING"}));

    // The text-message prompt has no line end: it comes as "> ".
    lines.clear();
    link.Raw("\\r\\n> ");
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !lines.empty(); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"> "}));
    EXPECT_EQ(link.iFirst.LastLineLength(), 2);
}

TEST(LinkPoller, OneCommandInFlightInPlaceOrderAndOneIdlePollPerPass) {
    TLinkToPeer link;
    CRecordingHandler second;
    // The second engine of the same device and channel shares the link.
    const int32_t key = link.iPoller.AddHandler(&second, "00:1a:2b:3c:4d:5e", 3, 0x111F, 0, 1, "5836");
    ASSERT_EQ(key, link.iKey);
    second.AttachLink(&link.iPoller, key);
    second.QueueCommand(1, "AT+CSQ", 0, 0, 30);
    link.iFirst.QueueCommand(1, "AT+CBC", 0, 0, 30);
    link.iFirst.QueueCommand(2, "AT+CGMI", 0, 0, 30);
    // Only the first engine (in place order) sends in a pass, and nothing
    // more goes out until its command is answered.
    link.iPoller.RunL();
    EXPECT_EQ(link.iFirst.IsWaiting(), 1);
    EXPECT_EQ(second.IsWaiting(), 0);
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !link.iFirst.HasQueuedCommands() && !second.HasQueuedCommands(); }));
    EXPECT_EQ(link.iPeer.Received(), (std::vector<std::string>{"AT+CBC", "AT+CGMI", "AT+CSQ"}));
    EXPECT_EQ(link.iFirst.iResponses.front(), "+CBC: 0,85");
    // Every line is offered to the engines in place order until one takes
    // it: the second sees the first's answers too, and its own.
    EXPECT_NE(std::find(second.iResponses.begin(), second.iResponses.end(), "+CSQ: 21,99"), second.iResponses.end());

    // With nothing queued anywhere the engines' idle steps run in turn, and
    // at most one succeeds in a pass; while its command waits for an answer
    // (the phone keeps silent now) nobody polls.
    ASSERT_TRUE(link.iPeer.CommandAndWait("silent on", "-- silent on"));
    link.iFirst.iPollResult = 1;
    second.iPollResult = 1;
    link.iFirst.iPolls = second.iPolls = 0;
    link.iPoller.RunL();
    EXPECT_EQ(link.iFirst.iPolls + second.iPolls, 1);
    EXPECT_EQ(link.iActivity.iPasses.back(), 1);  // the poll sent: a command in flight
    PassFor(link.iPoller, 50);
    EXPECT_EQ(link.iFirst.iPolls + second.iPolls, 1);
    link.iFirst.Clear();
    second.Clear();
    ASSERT_TRUE(link.iPeer.CommandAndWait("silent off", "-- silent off"));
    link.iFirst.iPollResult = second.iPollResult = 0;
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !link.iFirst.HasQueuedCommands() && !second.HasQueuedCommands(); }));
    const int32_t before = link.iFirst.iPolls + second.iPolls;
    link.iPoller.RunL();
    // The rotation visits at most 50 places, every engine at least once.
    EXPECT_GE(link.iFirst.iPolls + second.iPolls - before, 2);
    EXPECT_LE(link.iFirst.iPolls + second.iPolls - before, 50);

    // An engine of another channel gets a link of its own.
    CRecordingHandler dialUp;
    const int32_t dialUpKey = link.iPoller.AddHandler(&dialUp, KPhone, 1, 0x1103, 7, 0, "5836");
    EXPECT_GT(dialUpKey, 0);
    EXPECT_NE(dialUpKey, link.iKey);
    link.iPoller.RemoveHandler(dialUpKey, &dialUp);
    link.iPoller.RemoveHandler(link.iKey, &second);
}

TEST(LinkPoller, StartBluetoothStateAndRegistration) {
    TScratchFolder folder;
    {
        // A name of 64 characters is refused and arms nothing.
        TBluetoothOn on(folder);
        CBTPhoneComms poller(nullptr, nullptr);
        EXPECT_EQ(poller.Start(std::string(64, 'n').c_str()), KErrPhoneTextTooLong);
        EXPECT_FALSE(poller.IsActive());
        EXPECT_EQ(poller.Start(std::string(63, 'n').c_str()), KErrNone);
        EXPECT_TRUE(poller.IsActive());
    }
    {
        // Bluetooth off: the poller only re-arms itself every 500 ms.
        test::ScopedVirtualClock clock;
        TBluetoothOn off(folder, false);
        folder.Write("bluetooth_enabled", "0");
        TReady ready;
        CBTPhoneComms poller(nullptr, &ready);
        poller.Start("Navigator");
        CRecordingHandler h;
        poller.AddHandler(&h, KPhone, 3, 0x111F, 0, 1, "");
        h.QueueCommand(1, "AT", 0, 0, 30);
        poller.RunL();
        EXPECT_EQ(poller.iDueTime, clock->NowMs() + 500);
        EXPECT_EQ(h.IsWaiting(), 0);
        EXPECT_EQ(poller.BluetoothState(), CBTPhoneComms::KBtUnknown);
        // On: told once, then every pass.
        folder.Write("bluetooth_enabled", "1");
        poller.RunL();
        EXPECT_EQ(poller.BluetoothState(), CBTPhoneComms::KBtReadyToTell);
        poller.RunL();
        poller.RunL();
        EXPECT_EQ(ready.iCalls, 1);
        EXPECT_EQ(poller.BluetoothState(), CBTPhoneComms::KBtReady);
        EXPECT_EQ(poller.iDueTime, 0);
    }
    {
        // Profiles suspended: ready, and the owner is not told.
        TBluetoothOn on(folder);
        TSuspendedHost host;
        host.iSuspended = 1;
        TReady ready;
        CBTPhoneComms poller(&host, &ready);
        poller.Start("Navigator");
        EXPECT_EQ(poller.BluetoothState(), CBTPhoneComms::KBtSuspended);
        poller.RunL();
        EXPECT_EQ(ready.iCalls, 0);
    }
    {
        // Registration: a null engine, an over-long address, a sixth engine
        // on a link and an eleventh link are refused; freeing a link's last
        // engine frees the link.
        TBluetoothOn on(folder);
        CBTPhoneComms poller(nullptr, nullptr);
        CRecordingHandler h[16];
        EXPECT_EQ(poller.AddHandler(nullptr, KPhone, 3, 0x111F, 0, 1, ""), -1);
        EXPECT_EQ(poller.AddHandler(&h[0], std::string(64, '1').c_str(), 3, 0x111F, 0, 1, ""), -1);
        int32_t key = -1;
        for (int i = 0; i < 5; ++i) key = poller.AddHandler(&h[i], KPhone, 3, 0x111F, 0, 1, "");
        EXPECT_EQ(poller.AddHandler(&h[5], KPhone, 3, 0x111F, 0, 1, ""), -1);
        for (int i = 1; i < 10; ++i) {
            char address[32];
            std::snprintf(address, sizeof(address), "00:00:00:00:00:%02d", i);
            EXPECT_GT(poller.AddHandler(&h[5], address, 1, 0x1101, 0, 0, ""), 0);
        }
        EXPECT_EQ(poller.AddHandler(&h[6], "00:00:00:00:00:99", 1, 0x1101, 0, 0, ""), -1);
        for (int i = 0; i < 5; ++i) poller.RemoveHandler(key, &h[i]);
        EXPECT_EQ(poller.LinkIndexOfKey(key), -1);
        EXPECT_EQ(poller.IsLinkClosed(key), 1);
        const int32_t fresh = poller.AddHandler(&h[7], KPhone, 3, 0x111F, 0, 1, "");
        EXPECT_GT(fresh, 0);
        EXPECT_NE(fresh, key);  // a stale key never reaches the new link
        poller.Write(key, reinterpret_cast<const uint8_t*>("AT\r"), 3);  // nothing, no crash
    }
}

TEST(LinkPoller, LinkStateComesFromTheTransport) {
    TScratchFolder folder;
    TBluetoothOn on(folder);
    CBTPhoneComms poller(nullptr, nullptr);
    poller.Start("Navigator");
    CActivity activity;
    poller.SetActivityObserver(&activity);
    CRecordingHandler h;
    // Nothing answers at this socket: the channel is not open, the link not
    // ready, and the poller not active.
    const std::string socket = folder.File("nobody.sock");
    bluetooth_interface::SetConfiguredLinkEndpoint(KPhone, -1, ("unix:" + socket).c_str());
    const int32_t key = poller.AddHandler(&h, KPhone, 3, 0x111F, 0, 1, "");
    h.AttachLink(&poller, key);
    poller.RunL();
    poller.RunL();
    EXPECT_EQ(poller.IsLinkClosed(key), 1);
    EXPECT_EQ(poller.LinkType(key), CBTPhoneComms::KLinkNotReady);
    EXPECT_EQ(poller.IsPolling(), 0);
    poller.RemoveHandler(key, &h);

    // The stand-in phone on a UNIX socket: ready once connected; its going
    // away is reported as the end of the activity.
    TPhonePeer peer(folder, "", false, socket);
    ASSERT_EQ(peer.Device(), socket);
    const int32_t again = poller.AddHandler(&h, KPhone, 3, 0x111F, 0, 1, "");
    h.AttachLink(&poller, again);
    ASSERT_TRUE(PassUntil(poller, [&] { return poller.LinkType(again) == CBTPhoneComms::KLinkReady; }));
    ASSERT_TRUE(PassUntil(poller, [&] { return poller.IsPolling() == 1; }));
    ASSERT_FALSE(activity.iChanges.empty());
    EXPECT_EQ(activity.iChanges.back().first, 1);
    h.QueueCommand(1, "AT+CGMM", 0, 0, 30);
    ASSERT_TRUE(PassUntil(poller, [&] { return !h.HasQueuedCommands(); }));
    EXPECT_EQ(h.iResponses.front(), "Model One");
    peer.Command("disconnect");
    ASSERT_TRUE(PassUntil(poller, [&] { return poller.IsPolling() == 0; }));
    EXPECT_EQ(activity.iChanges.back(), std::make_pair(0, 0));
    EXPECT_EQ(poller.LinkType(again), CBTPhoneComms::KLinkNotReady);
    poller.RemoveHandler(again, &h);
}

TEST(LinkPoller, AMisbehavingPhoneCrashesNothingAndTheLinkRecovers) {
    test::ScopedVirtualClock clock;
    TLinkToPeer link;
    auto& first = link.iFirst;
    auto roundTrip = [&](const char* aCommand, const char* aAnswer) {
        first.iResponses.clear();
        first.QueueCommand(7, aCommand, 0, 0, 30);
        const bool answered = PassUntil(link.iPoller, [&] { return !first.HasQueuedCommands(); });
        // What the phone left half said before may come first.
        return answered && std::find(first.iResponses.begin(), first.iResponses.end(), aAnswer) != first.iResponses.end();
    };
    ASSERT_TRUE(roundTrip("AT+CSQ", "+CSQ: 21,99"));

    // A line of 10,000 bytes: dropped up to its end, whatever its chunks.
    link.iPeer.Command("long 10000");
    PassFor(link.iPoller, 100);
    EXPECT_TRUE(roundTrip("AT+CBC", "+CBC: 0,85"));
    for (const std::string& line : first.iUnsolicited) EXPECT_LT(line.size(), 511u);

    // NUL bytes inside and around lines.
    link.Raw("\\0\\0\\r\\n+CIEV: \\0 1,1\\r\\n\\0");
    PassFor(link.iPoller, 60);
    EXPECT_TRUE(roundTrip("AT+CGMI", "Examplephone"));

    // Unsolicited lines in the middle of a command's answer reach the
    // unsolicited handler; the answer still ends the command.
    ASSERT_TRUE(link.iPeer.CommandAndWait("silent on", "-- silent on"));
    first.QueueCommand(8, "AT+CSQ", 0, 0, 30);
    PassFor(link.iPoller, 60);
    first.iUnsolicited.clear();
    first.iResponses.clear();
    link.Raw("\\r\\n+CSQ: 9,99\\r\\n\\r\\nRING\\r\\n\\r\\n+CLIP: \"+491\",145\\r\\n\\r\\nOK\\r\\n");
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !first.HasQueuedCommands(); }));
    const std::vector<std::string> sent = {"+CSQ: 9,99", "RING", "+CLIP: \"+491\",145", "OK"};
    EXPECT_EQ(first.iUnsolicited, sent);  // each offered as unsolicited first
    EXPECT_EQ(first.iResponses, sent);    // and, not taken there, as the answer: only "OK" ends it
    ASSERT_TRUE(link.iPeer.CommandAndWait("silent off", "-- silent off"));

    // Half a line, then silence: the command times out on the clock (once),
    // the next one goes out and is answered.
    first.iTimeouts = 0;
    ASSERT_TRUE(link.iPeer.CommandAndWait("silent on", "-- silent on"));
    first.QueueCommand(9, "AT+COPS?", 0, 0, 30);
    PassFor(link.iPoller, 60);
    ASSERT_TRUE(link.iPeer.CommandAndWait("half +COPS: 0,0,\"Te", "(half)"));
    PassFor(link.iPoller, 60);
    clock->Advance(31000);
    link.iPoller.RunL();
    EXPECT_EQ(first.iTimeouts, 1) << link.iPeer.Log() << " waiting " << first.IsWaiting() << " queued " << first.QueuedCount();
    EXPECT_FALSE(first.HasQueuedCommands());
    ASSERT_TRUE(link.iPeer.CommandAndWait("silent off", "-- silent off"));
    EXPECT_TRUE(roundTrip("AT+CGMM", "Model One"));
    EXPECT_EQ(first.iTimeouts, 1);
}

}  // namespace link_poller_test

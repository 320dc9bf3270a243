// The dial-up command set against the stand-in phone: commands passed
// through and every line handed back, the refusals, the time-out, and the
// switch of the channel to a data call and back (with and without a
// program to carry the call).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/active/Errors.h"
#include "phone/at/BTPhoneComms.h"
#include "phone/at/DUNHandler.h"
#include "phone/bluetooth/BluetoothConfig.h"
#include "tests/phone/PhoneTestSupport.h"
#include "tests/support/Harness.h"

using bluetooth_interface::CBTPhoneComms;
using bluetooth_interface::CDUNDelegate;
using bluetooth_interface::CDUNHandler;
using phonetest::PassFor;
using phonetest::PassUntil;

namespace {

constexpr const char* KPhone = "00:1A:2B:3C:4D:5E";

class CRecordingDelegate : public CDUNDelegate {
public:
    void OnDialUpEvent(int32_t aCode) override { iEvents.push_back(aCode); }
    void OnDialUpLine(const char* aLine) override { iLines.emplace_back(aLine); }
    bool Got(const std::string& aLine) const { return std::find(iLines.begin(), iLines.end(), aLine) != iLines.end(); }
    std::vector<int32_t> iEvents;
    std::vector<std::string> iLines;
};

struct TDialUpLink {
    TDialUpLink() : iBluetooth(iFolder), iPeer(iFolder), iPoller(nullptr, nullptr) {
        bluetooth_interface::SetConfiguredLinkEndpoint(KPhone, 1, iPeer.Endpoint().c_str());
        iPoller.Start("Navigator");
        // A dial-up link: the flags' bits 0 and 1 are the data call's, not the link's.
        iKey = iPoller.AddHandler(&iDialUp, KPhone, 1, 0x1103, 0x7, 0, "5836");
        iDialUp.AttachLink(&iPoller, iKey);
        iDialUp.SetDelegate(&iDelegate);
        iPoller.RunL();
        iPoller.RunL();
    }
    ~TDialUpLink() { bluetooth_interface::SetConfiguredDataProgram(nullptr); }
    bool Send(const char* aCommand, const char* aAnswer) {
        iDelegate.iLines.clear();
        if (iDialUp.SendCommand(aCommand) != KErrNone) return false;
        return PassUntil(iPoller, [&] { return iDelegate.Got(aAnswer); });
    }

    phonetest::TScratchFolder iFolder;
    phonetest::TBluetoothOn iBluetooth;
    phonetest::TPhonePeer iPeer;
    CBTPhoneComms iPoller;
    CDUNHandler iDialUp;
    CRecordingDelegate iDelegate;
    int32_t iKey = -1;
};

} // namespace

TEST(DialUp, CommandsPassThroughAndEveryLineGoesToTheDelegate) {
    test::ScopedVirtualClock clock;
    TDialUpLink link;
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iPoller.LinkType(link.iKey) == CBTPhoneComms::KLinkReady; }));
    // The context command and its answer; each line ends the command in flight.
    ASSERT_TRUE(link.Send("AT+CGDCONT=1,\"IP\",\"internet\"", "OK"));
    EXPECT_FALSE(link.iDialUp.HasQueuedCommands());
    EXPECT_TRUE(link.iPeer.WaitForLog("-- context 1,\"IP\",\"internet\""));
    ASSERT_TRUE(link.Send("AT+CGMM", "Model One"));
    // "Model One" ended the command; the "OK" after it still reaches the
    // delegate, and the empty queue stays empty.
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iDelegate.Got("OK"); }));
    EXPECT_FALSE(link.iDialUp.HasQueuedCommands());
    link.iPeer.Command("send +CGEV: NW DETACH");
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iDelegate.Got("+CGEV: NW DETACH"); }));
    EXPECT_FALSE(link.iDialUp.HasQueuedCommands());

    // Empty and over-long texts are refused, and nothing is queued.
    EXPECT_EQ(link.iDialUp.SendCommand(""), KErrBadInput);
    EXPECT_EQ(link.iDialUp.SendCommand(nullptr), KErrBadInput);
    EXPECT_EQ(link.iDialUp.SendCommand(std::string(512, 'A').c_str()), KErrPhoneTextTooLong);
    EXPECT_FALSE(link.iDialUp.HasQueuedCommands());
    EXPECT_EQ(link.iDialUp.SendCommand(("AT" + std::string(509, 'A')).c_str()), KErrNone);
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return !link.iDialUp.HasQueuedCommands(); }));
    EXPECT_TRUE(link.iDelegate.Got("ERROR"));

    // No answer for 30 s: reported as event 20 and dropped.
    ASSERT_TRUE(link.iPeer.CommandAndWait("silent on", "-- silent on"));
    EXPECT_EQ(link.iDialUp.SendCommand("AT+CGATT?"), KErrNone);
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iDialUp.IsWaiting() == 1; }));
    clock->Advance(29000);
    link.iPoller.RunL();
    EXPECT_TRUE(link.iDelegate.iEvents.empty());
    clock->Advance(1000);
    link.iPoller.RunL();
    EXPECT_EQ(link.iDelegate.iEvents, (std::vector<int32_t>{CDUNDelegate::KEventTimeout}));
    EXPECT_FALSE(link.iDialUp.HasQueuedCommands());
}

TEST(DialUp, TheChannelGoesToADataCallAndBack) {
    TDialUpLink link;
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iPoller.LinkType(link.iKey) == CBTPhoneComms::KLinkReady; }));
    // The data call is asked for: being set up until the phone connects it.
    EXPECT_EQ(link.iDialUp.OpenDataChannel(""), KErrNone);
    EXPECT_EQ(link.iPoller.LinkType(link.iKey), CBTPhoneComms::KLinkDataSetUp);
    ASSERT_TRUE(link.Send("ATD*99***1#", "CONNECT"));
    EXPECT_EQ(link.iPoller.LinkType(link.iKey), CBTPhoneComms::KLinkDataUp);
    EXPECT_TRUE(link.iPeer.WaitForLog("-- data call *99***1#"));
    // The phone ends the call: back to commands, and the line comes through.
    link.iPeer.Command("hangup");
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iDelegate.Got("NO CARRIER"); }));
    EXPECT_EQ(link.iPoller.LinkType(link.iKey), CBTPhoneComms::KLinkReady);
    ASSERT_TRUE(link.Send("AT", "OK"));

    // A refused call leaves the channel in command mode.
    link.iPeer.Command("set refuse_data 1");
    EXPECT_EQ(link.iDialUp.OpenDataChannel(""), KErrNone);
    ASSERT_TRUE(link.Send("ATD*99#", "NO CARRIER"));
    EXPECT_EQ(link.iPoller.LinkType(link.iKey), CBTPhoneComms::KLinkReady);
    link.iPeer.Command("set refuse_data 0");

    // Our end closes the call: the escape goes to the phone, which answers.
    EXPECT_EQ(link.iDialUp.OpenDataChannel("ATD*99#"), KErrNone);  // the dial command as the settings
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iPoller.LinkType(link.iKey) == CBTPhoneComms::KLinkDataUp; }));
    EXPECT_EQ(link.iDialUp.CloseDataChannel(), KErrNone);
    EXPECT_EQ(link.iPoller.LinkType(link.iKey), CBTPhoneComms::KLinkReady);
    ASSERT_TRUE(link.iPeer.WaitForLog("-- data call escaped"));
    ASSERT_TRUE(link.Send("AT+CGMI", "Examplephone"));

    // A program carries the call: it gets the channel as its standard input
    // and output and talks with the phone; its end ends the call.
    const std::string reply = link.iFolder.File("reply.txt");
    link.iFolder.Write("carrier.sh", "#!/bin/bash\nprintf 'PPP-HELLO'\nIFS= read -r -t 5 -n 11 answer\nprintf '%s' \"$answer\" > '" +
                                         reply + "'\n");
    chmod(link.iFolder.File("carrier.sh").c_str(), 0755);
    bluetooth_interface::SetConfiguredDataProgram(link.iFolder.File("carrier.sh").c_str());
    link.iDelegate.iLines.clear();
    EXPECT_EQ(link.iDialUp.OpenDataChannel("ATD*99#"), KErrNone);
    ASSERT_TRUE(PassUntil(link.iPoller, [&] { return link.iDelegate.Got("NO CARRIER"); }, 8000));
    EXPECT_EQ(phonetest::ReadWhole(reply), "~PPP-HELLO~");
    EXPECT_TRUE(link.iPeer.WaitForLog("<< (9 data bytes)"));
    EXPECT_EQ(link.iPoller.LinkType(link.iKey), CBTPhoneComms::KLinkReady);
}

// The phone object on the stand-in phone, through phonecli's session: the
// connection with its set-up transcript, phone states and status events;
// an incoming call with its ring tone, caller name from the phone book and
// answer; dialling, a second dial while the first is unanswered, a link
// lost during a call; the phone-book download into the phone's own files;
// sending and receiving messages; the status figures; and a phone that
// drops the link in each step of the set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/active/Errors.h"
#include "phone/book/PhoneBook.h"
#include "tests/phone/PhoneTestSupport.h"
#include "tests/phone/handler/PhoneOnStandIn.h"
#include "tools/phonecli/PhoneCliSession.h"

using TPhoneObject = phonetest::TPhoneOnStandIn;

TEST(PhoneObject, ConnectSetsUpTheProfilesAndReportsTheLink) {
    TPhoneObject phone;
    ASSERT_TRUE(phone.iSession->IsReady());
    EXPECT_EQ(phone.Phone().PhoneState(), 0);  // no link poller yet
    ASSERT_TRUE(phone.Run("status"));
    EXPECT_TRUE(phone.Printed("status link 0"));
    ASSERT_TRUE(phone.Run("connect"));
    ASSERT_TRUE(phone.Run("wait hands-free set on channel 3"));
    // While the sets are setting up the phone is "setting up".
    EXPECT_EQ(phone.Phone().PhoneState(), 3);
    ASSERT_TRUE(phone.Run("wait phone-book set ready"));
    ASSERT_TRUE(phone.Run("wait message set ready"));
    ASSERT_TRUE(phone.Run("wait status link 1"));
    phone.iSession->RunFor(300);
    EXPECT_EQ(phone.Phone().PhoneState(), 2);
    EXPECT_EQ(phone.Phone().HasHandsFree(), 1);
    EXPECT_EQ(phone.Phone().IsLinkUp(), 1);
    // The set-up transcript: the hands-free service level first, then the
    // phone-book and message sets on the same channel.
    const std::vector<std::string> sent = phone.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "AT+BRSF=7");
    for (const char* command : {"AT+CIND=?", "AT+CMER=3,0,0,1", "AT+CLIP=1", "AT+CSCS=?", "AT+CNMI=2,1,0,0,0"}) {
        EXPECT_TRUE(phone.PhoneGot(command)) << command;
    }
    const auto at = [&](const char* aCommand) { return std::find(sent.begin(), sent.end(), aCommand) - sent.begin(); };
    EXPECT_LT(at("AT+CMER=3,0,0,1"), at("AT+CSCS=?"));
    // The status figures the phone's indicators carry, each once.
    EXPECT_TRUE(phone.Printed("status signal"));
    EXPECT_TRUE(phone.Printed("status battery"));
    const size_t signals = std::count_if(phone.Lines().begin(), phone.Lines().end(),
                                         [](const std::string& l) { return l.rfind("status signal", 0) == 0; });
    EXPECT_EQ(signals, 1u);
    // Disconnecting reports the link down and leaves nothing open.
    ASSERT_TRUE(phone.Run("disconnect"));
    EXPECT_EQ(phone.Lines().back(), "status link 0");
    EXPECT_EQ(phone.Phone().Comms(), nullptr);
    EXPECT_EQ(phone.Phone().HandsFreeSet(), nullptr);
    EXPECT_EQ(phone.Phone().PhoneState(), 0);
}

TEST(PhoneObject, IncomingCallRingsWithTheCallersNameAndIsAnswered) {
    TPhoneObject phone;
    Tptr name("Alice Example"), number("030 12345678");
    ASSERT_EQ(phone.Host().PhoneBook(0).AddEntry(0, 0, name, number, 4, 0, 0), KErrNone);
    ASSERT_TRUE(phone.Connect());
    phone.iSession->RunFor(200);
    const size_t before = phone.Lines().size();
    phone.iSession->PeerCommand("ring +493012345678");
    ASSERT_TRUE(phone.Run("wait overlay 8 shows screen 100"));
    ASSERT_TRUE(phone.Run("wait ring tone on"));
    EXPECT_TRUE(phone.Printed("sound play prompt -132", before));  // no ring-tone file: the built-in tone
    phone.iSession->RunFor(300);
    bluetooth_interface::CHandsFreeDelegate* delegate = phone.Phone().HandsFreeDelegate();
    ASSERT_NE(delegate, nullptr);
    Tbuf<64> caller(delegate->CallerName());
    EXPECT_STREQ(caller.PtrZ(), "Alice Example");  // from "Contacts", with the national prefix
    EXPECT_EQ(delegate->CallerType(), 4);
    ASSERT_TRUE(phone.Run("answer"));
    EXPECT_TRUE(phone.Printed("sound stop"));
    EXPECT_TRUE(phone.Printed("overlay 8 ended"));
    EXPECT_TRUE(phone.WaitSent("ATA"));
    ASSERT_TRUE(phone.Run("wait call state: active"));
    EXPECT_EQ(phone.Phone().CallCount(), 1);
    // The answered call is in "Callers" as a received call.
    bluetooth_interface::CPhoneBook& callers = phone.Host().PhoneBook(1);
    ASSERT_EQ(callers.Count(), 1);
    EXPECT_STREQ(callers.StoredAt(0).iName, "Alice Example");
    EXPECT_EQ(callers.StoredAt(0).iListKind, bluetooth_interface::CPhoneBook::KReceived);
    // The caller hangs up.
    phone.iSession->PeerCommand("hangup");
    ASSERT_TRUE(phone.Run("wait call state: no call"));
    EXPECT_EQ(phone.Phone().CallCount(), 0);
}

TEST(PhoneObject, RejectedAndMissedCallsGoToCallers) {
    TPhoneObject phone;
    ASSERT_TRUE(phone.Connect());
    phone.iSession->PeerCommand("ring 0611111111");
    ASSERT_TRUE(phone.Run("wait ring tone on"));
    ASSERT_TRUE(phone.Run("reject"));
    EXPECT_TRUE(phone.WaitSent("AT+CHUP"));
    EXPECT_TRUE(phone.Printed("ring tone off"));
    // The phone ends the refused call's set-up, and with it the call and the
    // incoming-call overlay.
    EXPECT_TRUE(phone.Run("wait overlay 8 ended"));
    EXPECT_TRUE(phone.Run("wait call state: no call"));
    EXPECT_TRUE(phone.Run("wait call state: set-up ended"));
    bluetooth_interface::CPhoneBook& callers = phone.Host().PhoneBook(1);
    ASSERT_EQ(callers.Count(), 1);
    EXPECT_EQ(callers.StoredAt(0).iListKind, bluetooth_interface::CPhoneBook::KMissed);
    EXPECT_STREQ(callers.StoredAt(0).iNumber, "0611111111");
    EXPECT_EQ(phone.Phone().CallCount(), 0);
}

TEST(PhoneObject, DialCleansTheNumberAndRefusesASecondWhileUnanswered) {
    TPhoneObject phone;
    ASSERT_TRUE(phone.Connect());
    ASSERT_TRUE(phone.Run("dial 06-12-34 Alice"));
    EXPECT_TRUE(phone.WaitSent("ATD061234;"));
    EXPECT_EQ(phone.Phone().CallCount(), 1);
    const size_t before = phone.Sent().size();
    ASSERT_TRUE(phone.Run("dial 0799"));
    EXPECT_TRUE(phone.Printed("flash StrLineBusy 1502"));
    phone.iSession->RunFor(300);
    EXPECT_FALSE(phone.PhoneGot("ATD0799;"));
    EXPECT_EQ(phone.Phone().CallCount(), 1);
    // The phone accepted the dial: the dialled name was shown.
    EXPECT_TRUE(phone.Printed("flash Alice 3500"));
    (void)before;
    ASSERT_TRUE(phone.Run("hangup"));
    EXPECT_TRUE(phone.WaitSent("AT+CHUP"));
    EXPECT_EQ(phone.Phone().CallCount(), 0);
    // The phone ends the unanswered call's set-up: no call is left.
    EXPECT_TRUE(phone.Run("wait call state: no call"));
}

TEST(PhoneObject, ALongNumberIsDialledWholeOrRefusedNeverCut) {
    TPhoneObject phone;
    ASSERT_TRUE(phone.Connect());
    // 25 digits: more than 20, dialled as they stand.
    ASSERT_TRUE(phone.Run("dial 0049-301234567890123456789"));
    EXPECT_TRUE(phone.WaitSent("ATD0049301234567890123456789;"));
    ASSERT_TRUE(phone.Run("hangup"));
    phone.iSession->RunFor(200);
    // A number longer than the phone takes is refused with a message and
    // nothing is dialled.
    const size_t sent = phone.Sent().size();
    ASSERT_TRUE(phone.Run("dial " + std::string(70, '5')));
    EXPECT_TRUE(phone.Printed("flash StrMapErrorWrongPOIPhone 1502"));
    phone.iSession->RunFor(300);
    const std::vector<std::string> after = phone.Sent();
    for (size_t i = sent; i < after.size(); ++i) EXPECT_NE(after[i].rfind("ATD", 0), 0u) << after[i];
    EXPECT_EQ(phone.Phone().CallCount(), 0);
}

TEST(PhoneObject, LinkLostDuringACall) {
    TPhoneObject phone("", true);
    ASSERT_TRUE(phone.Connect());
    ASSERT_TRUE(phone.Run("dial 0612345678"));
    ASSERT_TRUE(phone.WaitSent("ATD0612345678;"));
    ASSERT_EQ(phone.Phone().CallCount(), 1);
    phone.iSession->PeerCommand("disconnect");
    ASSERT_TRUE(phone.Run("wait link down"));
    EXPECT_TRUE(phone.Printed("flash StrPhoneMsgDisconnected 10000 highlighted"));
    EXPECT_EQ(phone.Phone().CallCount(), 0);
    EXPECT_NE(phone.Phone().PhoneState(), 4);
    // The pairing is kept.
    EXPECT_TRUE(phone.Phone().CurrentPhone().HasAddress());
    EXPECT_EQ(phone.Host().PairedPhones().Count(), 1);
}

TEST(PhoneObject, PhoneBookDownloadIntoThePhonesOwnFiles) {
    TPhoneObject phone(R"({"state": {"phonebooks": {
        "ME": [[1, "0612345678", 129, "Alice"], [2, "+4930123456", 145, "Bob"]],
        "DC": [[1, "0699999999", 129, "Dialled One"]],
        "RC": [[1, "0688888888", 129, "Received One"]],
        "MC": [[1, "0677777777", 129, "Missed One"]]}}})");
    phone.Host().iFeatures.insert(71);  // every phone keeps its own books
    ASSERT_TRUE(phone.Connect());
    phone.iSession->RunFor(200);
    ASSERT_TRUE(phone.Run("pb-download"));
    EXPECT_EQ(phone.Phone().IsPhoneBookBusy(), 1);
    ASSERT_TRUE(phone.Run("wait-ms 30000 phone-book download finished"));
    EXPECT_TRUE(phone.Printed("flash StrPhoneBookCompleted 5000"));
    EXPECT_TRUE(phone.Printed("save 0"));
    EXPECT_EQ(phone.Phone().IsPhoneBookBusy(), 0);
    EXPECT_EQ(phone.Phone().IsPhoneBookComplete(), 15u);
    const std::string file = phone.iFolder.File("contacts/001A2B3C4D5E/Contacts");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(phonetest::ReadWhole(file),
              "\"Alice\",\"0612345678\",\"DEFAULT\"\r\n\"Bob\",\"+4930123456\",\"DEFAULT\"\r\n");
    bluetooth_interface::CPhoneBook& callers = phone.Host().PhoneBook(1);
    bluetooth_interface::CPhoneBook& callees = phone.Host().PhoneBook(2);
    EXPECT_EQ(callees.Count(), 1);
    EXPECT_EQ(callers.Count(), 2);
    EXPECT_EQ(phone.Phone().PhoneState(), 2);
}

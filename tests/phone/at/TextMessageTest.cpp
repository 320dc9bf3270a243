// The text-message set against the stand-in phone: the set-up to PDU mode
// and to text mode, a send with its exact PDU, a message announced and read,
// listing, the sends kept during the set-up, the limits of one message,
// what text mode refuses, the link kept for the body after the prompt, a
// phone that never answers, and malformed PDUs.
#include <algorithm>

#include <gtest/gtest.h>

#include "foundation/active/Errors.h"
#include "phone/at/GSM0705Handler.h"
#include "phone/at/SmsPdu.h"
#include "tests/phone/at/CommandSetLink.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace text_message_test {

using bluetooth_interface::CGSM0705Delegate;
using bluetooth_interface::CGSM0705Handler;
using bluetooth_interface::DecodeSmsPdu;
using bluetooth_interface::EncodeSmsSubmit;
using bluetooth_interface::TSmsMessage;
using phonetest::TCommandSetLink;

namespace {

std::string Narrow(const Tdes& aText) {
    std::string out;
    for (int32_t i = 0; i < aText.Length(); ++i) {
        const uint32_t c = DecodeWideChar(aText.CharAt(i));
        if (c < 0x80) out += char(c);
        else {
            char buffer[16];
            std::snprintf(buffer, sizeof(buffer), "<%X>", c);
            out += buffer;
        }
    }
    return out;
}

struct TMessage {
    int32_t iIndex, iStatus;
    std::string iName, iNumber, iText, iStamp;
    bool operator==(const TMessage& a) const {
        return iIndex == a.iIndex && iStatus == a.iStatus && iName == a.iName && iNumber == a.iNumber &&
               iText == a.iText && iStamp == a.iStamp;
    }
};
std::ostream& operator<<(std::ostream& aOut, const TMessage& a) {
    return aOut << a.iIndex << "/" << a.iStatus << " [" << a.iName << "][" << a.iNumber << "][" << a.iText << "]["
                << a.iStamp << "]";
}

class CRecordingMessages : public CGSM0705Delegate {
public:
    void StoreProfileFlags(uint32_t aMask, int32_t aOn) override {
        if (aOn) iFlags |= aMask;
        else iFlags &= ~aMask;
    }
    void OnSetupDone(int32_t aOk) override { iSetupDone.push_back(aOk); }
    void OnMessageResult(int32_t aCode) override { iResults.push_back(aCode); }
    void OnMessageListed(int32_t aIndex, int32_t aStatus, const Tdes& aName, const Tdes& aNumber, const Tdes& aText,
                         const Tdes& aStamp) override {
        iListed.push_back({aIndex, aStatus, Narrow(aName), Narrow(aNumber), Narrow(aText), Narrow(aStamp)});
    }
    void OnListDone(int32_t aKind, int32_t aOk) override { iListsDone.push_back({aKind, aOk}); }
    void OnMessageRead(int32_t aIndex, int32_t aStatus, const Tdes& aName, const Tdes& aNumber, const Tdes& aText,
                       const Tdes& aStamp) override {
        iRead.push_back({aIndex, aStatus, Narrow(aName), Narrow(aNumber), Narrow(aText), Narrow(aStamp)});
    }
    void SetSetupComplete(int32_t aFlag) override { iComplete = aFlag; }

    uint32_t iFlags = 0;
    std::vector<int32_t> iSetupDone, iResults;
    std::vector<TMessage> iListed, iRead;
    std::vector<std::pair<int32_t, int32_t>> iListsDone;
    int32_t iComplete = 0;
};

struct TMessageLink : TCommandSetLink {
    explicit TMessageLink(const std::string& aScenario = "") : TCommandSetLink(aScenario) {
        iSet.SetDelegate(&iDelegate);
        Register({&iSet});
    }
    bool SetUp(int32_t aFull = 1) {
        iSet.StartSetup(aFull);
        return Until([&] { return !iDelegate.iSetupDone.empty(); }, 15000);
    }
    CGSM0705Handler iSet;
    CRecordingMessages iDelegate;
};

Tbuf<400> Text(const std::string& aText) {
    Tbuf<400> text;
    text.CopyBytes(aText.data(), int32_t(aText.size()));
    return text;
}

} // namespace

TEST(TextMessages, SetUpEndsInPduModeAndSendsTheExactPdu) {
    // The phone is in text mode at first and offers both.
    TMessageLink link(R"({"replies": {"AT+CMGF?": ["+CMGF: 1", "OK"]}})");
    ASSERT_TRUE(link.SetUp());
    EXPECT_EQ(link.iDelegate.iSetupDone, (std::vector<int32_t>{1}));
    EXPECT_EQ(link.iDelegate.iComplete, 1);
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{"AT+CMGS=?", "AT+CPMS=?", "AT+CPMS=\"ME\"", "AT+CMGF?",
                                                     "AT+CMGF=?", "AT+CMGF=0", "AT+CSMS?", "AT+CNMI=?",
                                                     "AT+CNMI=2,1,0,0,0", "AT+CSCS=\"GSM\""}));
    EXPECT_EQ(link.iSet.MessageFormat(), 0);
    EXPECT_EQ(link.iSet.MessageService(), 0);
    const uint32_t expected = CGSM0705Handler::KCapMessages | CGSM0705Handler::KCapStorageME |
                              CGSM0705Handler::KCapStorageSM | CGSM0705Handler::KCapIndications |
                              CGSM0705Handler::KCapPduMode;
    EXPECT_EQ(link.iSet.Capabilities(), expected);
    EXPECT_EQ(link.iDelegate.iFlags, expected);

    // "Hi" to +1555012: the length and the PDU exactly, then the phone's
    // own reading of what it got.
    const size_t from = link.Sent().size();
    ASSERT_EQ(link.iSet.SendMessage("+1555012", Text("Hi")), KErrNone);
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iResults.empty(); }));
    EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CMGS=13", "0001000791515510F2000002c834^Z"}));
    EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CGSM0705Delegate::KSent}));
    EXPECT_TRUE(link.iPeer.WaitForLog("-- message to +1555012: Hi"));

    // A national number, "00" as international, extension characters and
    // a UCS2 text as the phone decodes them.
    struct TCase { const char* iNumber; std::string iText; const char* iPhoneSaw; };
    Tbuf<64> wide;
    wide.CopyZ("Gr");
    wide.AppendChar(EncodeWideChar(0x0101));
    wide.AppendChar(EncodeWideChar(0x20AC));
    const TCase cases[] = {
        {"0301234567", "[x] {y}", "-- message to 0301234567: [x] {y}"},
        {"0049301234", "Caf\xE9 \x80", "-- message to +49301234: Caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const TCase& c : cases) {
        link.iDelegate.iResults.clear();
        ASSERT_EQ(link.iSet.SendMessage(c.iNumber, Text(c.iText)), KErrNone) << c.iNumber;
        ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iResults.empty(); })) << c.iNumber;
        EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CGSM0705Delegate::KSent}));
        EXPECT_TRUE(link.iPeer.WaitForLog(c.iPhoneSaw)) << c.iPhoneSaw << "\n" << link.iPeer.Log();
    }
    link.iDelegate.iResults.clear();
    ASSERT_EQ(link.iSet.SendMessage("+4930", wide), KErrNone);
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iResults.empty(); }));
    EXPECT_TRUE(link.iPeer.WaitForLog("-- message to +4930: Gr\xC4\x81\xE2\x82\xAC"));
    EXPECT_EQ(link.SentFrom(link.Sent().size() - 2),
              (std::vector<std::string>{"AT+CMGS=17", "0001000491940300080800470072010120AC^Z"}));
}

TEST(TextMessages, AnnouncedMessageIsReadAndListsAreReported) {
    // Stored messages: one received unread, one received read, one stored
    // sent (as the phone keeps it, SMS-SUBMIT), and malformed ones between.
    TMessageLink link(R"({"state": {"messages": [
        {"index": 1, "stat": 0, "from": "+4917012345", "text": "Hello from the phone"},
        {"index": 2, "stat": 0, "pdu": "07914411111111F1040B914971"},
        {"index": 3, "stat": 1, "from": "Alerts", "text": "Your bill"},
        {"index": 4, "stat": 1, "pdu": "07914411111111F1040A91947121436500006210200100004005E8329BFD0"},
        {"index": 5, "stat": 3, "from": "0301234567", "text": "sent one"},
        {"index": 6, "stat": 0, "pdu": "07914411111111F1040A9194712143650000621020010000409FE8329BFD06"},
        {"index": 7, "stat": 0, "pdu": "07914411111111F1040A91947121436500206210200100004005E8329BFD06"},
        {"index": 8, "stat": 0, "pdu": "07914411111111F1440A9194712143650000621020010000400AFF0000000000000000"}]}})");
    ASSERT_TRUE(link.SetUp());
    link.iDelegate.iRead.clear();
    ASSERT_EQ(link.iSet.ListMessages(CGSM0705Handler::KListAll), KErrNone);
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iListsDone.empty(); }));
    EXPECT_EQ(link.Sent().back(), "AT+CMGL=4");
    // The bad ones (cut short, odd hex, a length beyond the data, a
    // compressed coding) are left out; every good one is there.
    EXPECT_EQ(link.iDelegate.iListed,
              (std::vector<TMessage>{{1, 1, "", "+4917012345", "Hello from the phone", "26-01-02 10:00"},
                                     {3, 0, "Alerts", "", "Your bill", "26-01-02 10:00"},
                                     {5, 2, "", "0301234567", "sent one", ""}}));
    EXPECT_EQ(link.iDelegate.iListsDone, (std::vector<std::pair<int32_t, int32_t>>{{CGSM0705Handler::KListAll, 1}}));

    // A new message is announced: its storage is selected and it is read.
    const size_t from = link.Sent().size();
    link.Phone("sms +4917099 Hello there");
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iRead.empty(); }));
    EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CPMS=\"SM\"", "AT+CMGR=9"}));
    EXPECT_EQ(link.iDelegate.iRead,
              (std::vector<TMessage>{{9, 1, "", "+4917099", "Hello there", "26-01-02 10:00"}}));

    // Messages announced together are each read: none is lost to the
    // notice after it.
    link.iDelegate.iRead.clear();
    const size_t burst = link.Sent().size();
    link.Phone("sms +4917001 one");
    link.Phone("sms +4917002 two");
    link.Phone("sms +4917003 three");
    ASSERT_TRUE(link.Until([&] { return link.iDelegate.iRead.size() >= 3; }));
    // (The reads may follow the storage selections in either order.)
    std::vector<std::string> sent = link.SentFrom(burst);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"AT+CMGR=10", "AT+CMGR=11", "AT+CMGR=12", "AT+CPMS=\"SM\"",
                                              "AT+CPMS=\"SM\"", "AT+CPMS=\"SM\""}));
    EXPECT_EQ(link.iDelegate.iRead, (std::vector<TMessage>{{10, 1, "", "+4917001", "one", "26-01-02 10:00"},
                                                           {11, 1, "", "+4917002", "two", "26-01-02 10:00"},
                                                           {12, 1, "", "+4917003", "three", "26-01-02 10:00"}}));

    // A storage name that is not a plain name is no command of ours.
    const size_t before = link.Sent().size();
    link.Phone("send +CMTI: \"SM\\\"\r\nAT+CFUN=0\",4");
    link.Phone("send +CMTI: \"S;M\",4");
    phonetest::PassFor(link.iPoller, 300);
    EXPECT_EQ(link.Sent().size(), before);

    // A message pushed whole: taken as read, unread.
    link.iDelegate.iRead.clear();
    link.Phone("send +CMT: ,26");
    link.Phone("send 07914411111111F1040A91947121436500006210200100004005E8329BFD06");
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iRead.empty(); }));
    EXPECT_EQ(link.iDelegate.iRead, (std::vector<TMessage>{{0, 1, "", "+4917123456", "hello", "26-01-02 10:00"}}));
}

TEST(TextMessages, TextModeWhenThePhoneHasNothingElse) {
    TMessageLink link(R"J({"text_mode": 1, "replies": {"AT+CMGF?": ["+CMGF: 1", "OK"], "AT+CMGF=?": ["+CMGF: (1)", "OK"]},
                          "state": {"messages": [{"index": 1, "stat": 1, "from": "+4917012345", "text": "OK, see you"}]}})J");
    ASSERT_TRUE(link.SetUp());
    EXPECT_EQ(link.iDelegate.iSetupDone, (std::vector<int32_t>{1}));
    EXPECT_EQ(link.iSet.MessageFormat(), 1);
    EXPECT_TRUE(link.iSet.HasCapability(CGSM0705Handler::KCapTextMode));
    EXPECT_FALSE(link.iSet.HasCapability(CGSM0705Handler::KCapPduMode));
    ASSERT_EQ(link.iSet.ListMessages(CGSM0705Handler::KListAll), KErrNone);
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iListsDone.empty(); }));
    EXPECT_EQ(link.Sent().back(), "AT+CMGL=\"ALL\"");
    // A body that starts with "OK" is the body, not the end of the list.
    EXPECT_EQ(link.iDelegate.iListed,
              (std::vector<TMessage>{{1, 0, "", "+4917012345", "OK, see you", "26/01/02,10:00:00+04"}}));

    // The number goes inside quotes and the body ends at Ctrl-Z: nothing in
    // either may end them early. Line ends in a body go as blanks.
    const size_t from = link.Sent().size();
    ASSERT_EQ(link.iSet.SendMessage("+1555012", Text("Hi there\r\nsee you")), KErrNone);
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iResults.empty(); }));
    EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CMGS=\"+1555012\"", "Hi there  see you^Z"}));
    EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CGSM0705Delegate::KSent}));
    const struct { const char* iNumber; std::string iText; int32_t iResult; } refused[] = {
        {"+1555\"012", "Hi", KErrArgument},
        {"+1555012\r", "Hi", KErrArgument},
        {"+1555;012", "Hi", KErrArgument},
        {"+1555012", std::string("Hi\x1A" "AT+CFUN=0"), KErrBadInput},
        {"+1555012", std::string("Hi\x1B"), KErrBadInput},
        {"+1555012", std::string(161, 'a'), KErrPhoneTextTooLong},
    };
    const size_t sent = link.Sent().size();
    for (const auto& r : refused) EXPECT_EQ(link.iSet.SendMessage(r.iNumber, Text(r.iText)), r.iResult) << r.iNumber;
    phonetest::PassFor(link.iPoller, 200);
    EXPECT_EQ(link.Sent().size(), sent);
    EXPECT_FALSE(link.iSet.HasQueuedCommands());
}

TEST(TextMessages, TextModeListingWithAMissingBody) {
    // The first message's header is followed straight by the next one: it
    // is listed with an empty text; a body of two lines read is kept whole.
    TMessageLink link(R"J({"text_mode": 1, "replies": {"AT+CMGF?": ["+CMGF: 1", "OK"], "AT+CMGF=?": ["+CMGF: (1)", "OK"],
        "AT+CMGL=\"REC UNREAD\"": ["+CMGL: 4,\"REC UNREAD\",\"+4930\",,\"26/01/02,10:00:00+04\"",
                                   "+CMGL: 5,\"REC UNREAD\",\"+4940\",\"Ben\",\"26/01/02,11:00:00+04\"", "Second", "OK"],
        "AT+CMGR=6": ["+CMGR: \"REC READ\",\"+4950\",,\"26/01/03,09:00:00+04\"", "Line one", "Line two", "OK"]}})J");
    ASSERT_TRUE(link.SetUp());
    ASSERT_EQ(link.iSet.ListMessages(CGSM0705Handler::KListUnread), KErrNone);
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iListsDone.empty(); }));
    EXPECT_EQ(link.iDelegate.iListed,
              (std::vector<TMessage>{{4, 1, "", "+4930", "", "26/01/02,10:00:00+04"},
                                     {5, 1, "Ben", "+4940", "Second", "26/01/02,11:00:00+04"}}));
    EXPECT_EQ(link.iDelegate.iListsDone, (std::vector<std::pair<int32_t, int32_t>>{{CGSM0705Handler::KListUnread, 1}}));
    link.iSet.ReadMessage(6);
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iRead.empty(); }));
    EXPECT_EQ(link.iDelegate.iRead,
              (std::vector<TMessage>{{6, 0, "", "+4950", "Line one\nLine two", "26/01/03,09:00:00+04"}}));
}

TEST(TextMessages, SendsDuringTheSetUpAreAllSentAfterIt) {
    TMessageLink link;
    link.iSet.StartSetup(1);
    ASSERT_EQ(link.iSet.SendMessage("+1555012", Text("first")), KErrNone);
    ASSERT_EQ(link.iSet.SendMessage("+1555013", Text("second")), KErrNone);
    EXPECT_EQ(link.iSet.PendingSends(), 2);
    ASSERT_TRUE(link.Until([&] { return link.iDelegate.iResults.size() == 2; }, 15000));
    EXPECT_EQ(link.iDelegate.iSetupDone, (std::vector<int32_t>{1}));
    EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CGSM0705Delegate::KSent, CGSM0705Delegate::KSent}));
    EXPECT_TRUE(link.iPeer.WaitForLog("-- message to +1555012: first"));
    EXPECT_TRUE(link.iPeer.WaitForLog("-- message to +1555013: second"));
}

TEST(TextMessages, OneMessageHoldsWhatItCanAndNoMore) {
    TMessageLink link;
    ASSERT_TRUE(link.SetUp());
    Tbuf<200> wide70, wide71;
    for (int32_t i = 0; i < 71; ++i) {
        if (i < 70) wide70.AppendChar(EncodeWideChar(0x0430 + i % 32));
        wide71.AppendChar(EncodeWideChar(0x0430 + i % 32));
    }
    const struct { const char* iNumber; const Tdes& iText; int32_t iResult; const char* iLength; } cases[] = {
        {"+1555012", Text(std::string(160, 'a')), KErrNone, "AT+CMGS=151"},
        {"+1555012", Text(std::string(158, 'a') + "["), KErrNone, "AT+CMGS=151"},
        {"+1555012", wide70, KErrNone, "AT+CMGS=151"},
        {"+1555012", Text(std::string(161, 'a')), KErrPhoneTextTooLong, nullptr},
        {"+1555012", Text(std::string(159, 'a') + "]"), KErrPhoneTextTooLong, nullptr},
        {"+1555012", wide71, KErrPhoneTextTooLong, nullptr},
        {"+123456789012345678901", Text("Hi"), KErrArgument, nullptr},
        {"+-", Text("Hi"), KErrArgument, nullptr},
    };
    for (const auto& c : cases) {
        const size_t from = link.Sent().size();
        link.iDelegate.iResults.clear();
        ASSERT_EQ(link.iSet.SendMessage(c.iNumber, c.iText), c.iResult) << c.iLength;
        if (c.iResult != KErrNone) {
            EXPECT_FALSE(link.iSet.HasQueuedCommands());
            continue;
        }
        ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iResults.empty(); }));
        // The phone took it as one well-formed message.
        EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CGSM0705Delegate::KSent})) << c.iLength;
        ASSERT_GE(link.SentFrom(from).size(), 1u);
        EXPECT_EQ(link.SentFrom(from)[0], c.iLength);
    }
    EXPECT_EQ(link.iPeer.Log().find("message refused"), std::string::npos);
}

TEST(TextMessages, NothingElseIsWrittenBetweenThePromptAndTheBody) {
    TCommandSetLink link;
    phonetest::CRecordingHandler other;  // another set of the same phone, before ours
    CGSM0705Handler set;
    CRecordingMessages delegate;
    set.SetDelegate(&delegate);
    link.Register({&other, &set});
    set.StartSetup(1);
    ASSERT_TRUE(link.Until([&] { return !delegate.iSetupDone.empty(); }, 15000));
    const size_t from = link.Sent().size();
    ASSERT_EQ(set.SendMessage("+1555012", Text("Hi")), KErrNone);
    ASSERT_TRUE(link.Until([&] { return set.IsWaiting() == 1; }));
    // The send command is out; the other set has a command of its own
    // before the prompt comes.
    other.QueueCommand(25, "AT+CLCC", 0, 0, 30);
    ASSERT_TRUE(link.Until([&] { return !delegate.iResults.empty() && !other.HasQueuedCommands(); }));
    EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CMGS=13", "0001000791515510F2000002c834^Z", "AT+CLCC"}));
    EXPECT_EQ(delegate.iResults, (std::vector<int32_t>{CGSM0705Delegate::KSent}));
}

TEST(TextMessages, APhoneThatNeverAnswers) {
    test::ScopedVirtualClock clock;
    TMessageLink link(R"({"silent": ["AT+CMGS=?"]})");
    link.iSet.StartSetup(1);
    ASSERT_EQ(link.iSet.SendMessage("+1555012", Text("waiting")), KErrNone);
    ASSERT_TRUE(link.Until([&] { return link.iSet.IsWaiting() == 1; }));
    clock->Advance(30000);
    link.iPoller.RunL();
    // The set-up ends not done, the kept message is reported not sent, the
    // command is reported timed out; the rest of the set-up goes on.
    EXPECT_EQ(link.iDelegate.iSetupDone, (std::vector<int32_t>{0}));
    EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CGSM0705Delegate::KNotSent, CGSM0705Delegate::KTimedOut}));
    EXPECT_EQ(link.iSet.PendingSends(), 0);
    ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
    EXPECT_EQ(link.Sent().back(), "AT+CSCS=\"GSM\"");
}

TEST(TextMessages, MalformedPdusAreRefused) {
    TSmsMessage message;
    // Good: a received message, then the same with each fault.
    const std::string good = "07914411111111F1040A91947121436500006210200100004005E8329BFD06";
    ASSERT_EQ(DecodeSmsPdu(good.c_str(), int32_t(good.size()), 0, message), KErrNone);
    EXPECT_EQ(Narrow(message.iText), "hello");
    EXPECT_EQ(Narrow(message.iNumber), "+4917123456");
    EXPECT_EQ(Narrow(message.iTimeStamp), "26-01-02 10:00");
    const struct { std::string iPdu; int32_t iResult; } cases[] = {
        {good.substr(0, good.size() - 1), KErrCorrupt},                  // odd hex
        {good.substr(0, good.size() - 2), KErrCorrupt},                  // the user data cut short
        {good.substr(0, 30), KErrCorrupt},                               // cut in the address
        {"FF" + good.substr(2), KErrCorrupt},                            // service centre beyond the data
        {"07914411111111F104FF91" + good.substr(22), KErrCorrupt},       // address length beyond
        {good.substr(0, 50) + "9F" + good.substr(52), KErrCorrupt},      // UDL beyond the data
        {good.substr(0, 50) + "A1" + good.substr(52), KErrCorrupt},      // UDL over 160 septets
        {good.substr(0, 40) + "G" + good.substr(41), KErrCorrupt},       // not hex
        {good.substr(0, 34) + "20" + good.substr(36), KErrNotSupported}, // compressed
        {good.substr(0, 34) + "0C" + good.substr(36), KErrNotSupported}, // a coding of no kind
        {"07914411111111F144" + good.substr(18, 32) + "0AFF" + std::string(16, '0'), KErrCorrupt},  // header beyond
        {"", KErrCorrupt},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeSmsPdu(c.iPdu.c_str(), int32_t(c.iPdu.size()), 0, message), c.iResult) << c.iPdu;
    // What the encoder writes, the decoder reads back as the stored form.
    Tbuf<400> pdu;
    int32_t octets = 0;
    ASSERT_EQ(EncodeSmsSubmit("+1555012", Text("Hi [there]"), pdu, octets), KErrNone);
    ASSERT_EQ(DecodeSmsPdu(reinterpret_cast<const char*>(pdu.PtrZ()), pdu.Length(), 1, message), KErrNone);
    EXPECT_EQ(Narrow(message.iText), "Hi [there]");
    EXPECT_EQ(Narrow(message.iNumber), "1555012");
}

}  // namespace text_message_test

// The three command sets of a phone on its one link, as the phone object
// registers them, against the stand-in phone echoing every command: each
// set-up completes beside the others, lines meant for one set reach it
// while the others have commands in flight, and a call's indicator events
// arriving with the message prompt do not put a command between the prompt
// and the message.
#include <gtest/gtest.h>

#include "foundation/active/Errors.h"
#include "phone/at/GSM0705Handler.h"
#include "phone/at/GSM0707Handler.h"
#include "phone/at/HFHandler.h"
#include "tests/phone/at/CommandSetLink.h"

using bluetooth_interface::CGSM0705Delegate;
using bluetooth_interface::CGSM0705Handler;
using bluetooth_interface::CGSM0707Delegate;
using bluetooth_interface::CGSM0707Handler;
using bluetooth_interface::CHFDelegate;
using bluetooth_interface::CHFHandler;
using phonetest::TCommandSetLink;

namespace {

class CHandsFree : public CHFDelegate {
public:
    void OnServiceLevel(int32_t aOk) override { iServiceLevel.push_back(aOk); }
    void OnCallState(int32_t aState) override { iStates.push_back(aState); }
    void OnIncomingCall(int32_t aIdentity, int32_t aRing, const Tdes&, int32_t*, const Tdes&) override {
        iRings += aRing;
    }
    std::vector<int32_t> iServiceLevel, iStates;
    int32_t iRings = 0;
};

class CBook : public CGSM0707Delegate {
public:
    void OnSetupDone(int32_t aOk) override { iSetupDone.push_back(aOk); }
    void OnPhoneBookEntry(int32_t, int32_t, const Tdes&, const Tdes&, const char*, int32_t) override { ++iEntries; }
    void OnPhoneBookDone(int32_t aKind, int32_t aOk, int32_t, int32_t) override { iDone.push_back(aOk); }
    std::vector<int32_t> iSetupDone, iDone;
    int32_t iEntries = 0;
};

class CMessages : public CGSM0705Delegate {
public:
    void OnSetupDone(int32_t aOk) override { iSetupDone.push_back(aOk); }
    void OnMessageResult(int32_t aCode) override { iResults.push_back(aCode); }
    void OnMessageRead(int32_t aIndex, int32_t, const Tdes&, const Tdes&, const Tdes&, const Tdes&) override {
        iRead.push_back(aIndex);
    }
    std::vector<int32_t> iSetupDone, iResults, iRead;
};

struct TPhoneLink : TCommandSetLink {
    explicit TPhoneLink(const std::string& aScenario) : TCommandSetLink(aScenario, true) {
        iHandsFree.SetHfDelegate(&iHf);
        iBook.SetDelegate(&iBookDelegate);
        iMessages.SetDelegate(&iMessageDelegate);
        Register({&iHandsFree, &iBook, &iMessages});
    }
    bool SetUpAll() {
        iHandsFree.StartSetup();
        iBook.StartSetup(1);
        iMessages.StartSetup(1);
        return Until([&] {
            return !iHf.iServiceLevel.empty() && !iBookDelegate.iSetupDone.empty() &&
                   !iMessageDelegate.iSetupDone.empty();
        }, 20000) && UntilQuiet({&iHandsFree, &iBook, &iMessages});
    }
    CHFHandler iHandsFree;
    CGSM0707Handler iBook;
    CGSM0705Handler iMessages;
    CHandsFree iHf;
    CBook iBookDelegate;
    CMessages iMessageDelegate;
};

} // namespace

TEST(SharedLink, ThreeSetsOnOneEchoingLink) {
    TPhoneLink link(R"({"state": {"ag_features": 361}})");
    ASSERT_TRUE(link.SetUpAll());
    EXPECT_EQ(link.iHf.iServiceLevel, (std::vector<int32_t>{1}));
    EXPECT_EQ(link.iBookDelegate.iSetupDone, (std::vector<int32_t>{1}));
    EXPECT_EQ(link.iMessageDelegate.iSetupDone, (std::vector<int32_t>{1}));
    // One command at a time: the phone never got a second before an answer.
    EXPECT_EQ(link.iPeer.Log().find("<< AT+CMGS=?\n<< "), std::string::npos);

    // A reading runs while a message is announced and a call rings.
    ASSERT_EQ(link.iBook.RequestPhoneBook(CGSM0707Handler::KListContacts), KErrNone);
    link.Phone("sms +4917099 While reading");
    link.Phone("ring +4930123456");
    ASSERT_TRUE(link.Until([&] {
        return !link.iBookDelegate.iDone.empty() && !link.iMessageDelegate.iRead.empty() && link.iHf.iRings > 0;
    }, 15000)) << link.iPeer.Log();
    EXPECT_EQ(link.iBookDelegate.iEntries, 2);
    EXPECT_EQ(link.iMessageDelegate.iRead, (std::vector<int32_t>{2}));
    EXPECT_EQ(link.iHf.iRings, 1);
}

TEST(SharedLink, IndicatorEventsWithThePromptWaitForTheMessage) {
    // The phone ends a call's set-up just as it prompts for the message: the
    // hands-free set wants the call list at once.
    TPhoneLink link(R"({"state": {"ag_features": 361},
                        "after": [{"command": "AT+CMGS=1", "send": ["+CIEV: 3,1", "+CIEV: 3,0"]}]})");
    ASSERT_TRUE(link.SetUpAll());
    const size_t from = link.Sent().size();
    Tbuf<16> text;
    text.CopyZ("Hi");
    ASSERT_EQ(link.iMessages.SendMessage("+1555012", text), KErrNone);
    ASSERT_TRUE(link.Until([&] { return !link.iMessageDelegate.iResults.empty(); }));
    ASSERT_TRUE(link.UntilSent("AT+CLCC", from));
    EXPECT_EQ(link.SentFrom(from),
              (std::vector<std::string>{"AT+CMGS=13", "0001000791515510F2000002c834^Z", "AT+CLCC"}));
    EXPECT_EQ(link.iMessageDelegate.iResults, (std::vector<int32_t>{CGSM0705Delegate::KSent}));
    EXPECT_TRUE(link.iPeer.WaitForLog("-- message to +1555012: Hi"));
}

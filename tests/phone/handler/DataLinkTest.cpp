// The data link through the Bluetooth phone on the real phone object and
// the stand-in phone: its states as users hold it and let go, the dial
// with the settings kept with the phone, the hang-up, a refused dial, the
// wait for the set-up wizard, and stored settings that must not reach the
// phone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/environment/PhoneDialUpHost.h"
#include "services/connection/BTPhoneConnection.h"
#include "services/connection/DataConnection.h"
#include "tests/phone/handler/PhoneOnStandIn.h"

namespace {

using phonetest::TPhoneOnStandIn;

// The unit's side as a test sees it: the states, the wizard's openings with
// their start modes, the failures shown.
class TTestLinkHost : public TPhoneDialUpHost {
public:
    int32_t OpenSetupWizard(int32_t* aStartMode, int32_t aDriverAsked) override {
        iWizards.push_back(*aStartMode);
        return 1;
    }
    void ShowLinkFailure(const char* aDetail) override { iFailures.push_back(aDetail); }
    void OnLinkStateChanged(int32_t aState) override { iStates.push_back(aState); }
    void LinkDiagnostic(const char* aLine) override { iLines.push_back(aLine); }

    std::vector<int32_t> iWizards;
    std::vector<std::string> iFailures;
    std::vector<int32_t> iStates;
    std::vector<std::string> iLines;
};

// The phone object on the stand-in phone's hands-free side, its dial-up
// service on channel 4 on a second stand-in side (as a phone's two
// channels are), which takes the data calls its scenario names.
struct TLinkOnStandIn {
    explicit TLinkOnStandIn(const std::string& aDialUpScenario) : iDialUp(iDialUpFolder, aDialUpScenario) {
        bluetooth_interface::SetConfiguredLinkEndpoint(phonecli::KStandInAddress, 4, iDialUp.Endpoint().c_str());
        bluetooth_interface::CDeviceInfo& phone = iStandIn.Host().iCurrent;
        bluetooth_interface::TPhoneProfileInfo profile;
        profile.Reset();
        std::snprintf(profile.iName, sizeof(profile.iName), "%s", "Dial-up networking");
        profile.iServiceClass = TPhoneDialUpHost::KServiceDialUp;
        profile.iChannel = 4;
        profile.iExtraValue = -1;
        phone.AddProfile(profile);
        iStandIn.Host().iWords[388] = 1;
        iStandIn.Host().iWords[391] = 1;
        iHost.SetPhone(&iStandIn.Phone());
        iHost.SetLink(&iLink);
    }
    ~TLinkOnStandIn() {
        if (::testing::Test::HasFailure()) {
            for (const std::string& l : iHost.iLines) std::fprintf(stderr, "link: %s\n", l.c_str());
            for (const std::string& l : iStandIn.Lines()) std::fprintf(stderr, "phone: %s\n", l.c_str());
            std::fprintf(stderr, "%s\n", iDialUp.Log().c_str());
        }
        iHost.SetLink(nullptr);
    }

    void Store(const char* aApn, const char* aContext, const char* aDial, int32_t aValid = 1) {
        bluetooth_interface::TDUNSettings& s = iStandIn.Host().iCurrent.DunSettings();
        s.Clear();
        std::snprintf(s.iApn, sizeof(s.iApn), "%s", aApn);
        std::snprintf(s.iInitString, sizeof(s.iInitString), "%s", aContext);
        std::snprintf(s.iDialString, sizeof(s.iDialString), "%s", aDial);
        s.iValid = aValid;
    }
    // Runs the link poller and the link until the link is in aState.
    bool RunUntil(int32_t aState, int aMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
        while (std::chrono::steady_clock::now() < end) {
            if (iLink.State() == aState) return true;
            iStandIn.iSession->RunFor(20);
            iLink.Step();
        }
        return iLink.State() == aState;
    }
    // The stand-in's notes ("-- ...") in order.
    std::vector<std::string> Notes() const {
        std::vector<std::string> notes;
        std::istringstream log(iDialUp.Log());
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("-- ", 0) == 0) notes.push_back(line.substr(3));
        }
        return notes;
    }
    bool Noted(const std::string& aText) const {
        for (const std::string& n : Notes()) {
            if (n.find(aText) != std::string::npos) return true;
        }
        return false;
    }
    bool SentBeginning(const std::string& aPrefix) const {
        for (const std::string& s : iDialUp.Received()) {
            if (s.rfind(aPrefix, 0) == 0) return true;
        }
        return false;
    }
    bool PhoneGot(const std::string& aCommand) const {
        for (const std::string& s : iDialUp.Received()) {
            if (s == aCommand) return true;
        }
        return false;
    }

    TPhoneOnStandIn iStandIn;
    phonetest::TScratchFolder iDialUpFolder;
    phonetest::TPhonePeer iDialUp;
    TTestLinkHost iHost;
    CBTPhoneConnection iLink{iHost};
};

constexpr const char* KContext = "AT+CGDCONT=1,\"IP\",\"internet\"";

} // namespace

// Two users on the link: the first dials, the second finds it open; the
// link stays up while one holds it and hangs up when the last lets go.
TEST(DataLink, DialsWithTheStoredSettingsAndHangsUpWhenTheLastUserLetsGo) {
    TLinkOnStandIn t(R"({"data": {"apn": ["internet"], "dial": ["*99#"]}})");
    t.Store("internet", KContext, "*99#");
    t.iLink.Activate(1, 0);
    EXPECT_EQ(t.iLink.State(), ELinkInactive);
    EXPECT_TRUE(t.iHost.iWizards.empty());

    CDataConnection first(&t.iLink), second(&t.iLink);
    EXPECT_EQ(first.Open(), 2);  // pending: the call is being set up
    EXPECT_EQ(t.iLink.State(), ELinkOpening);
    ASSERT_TRUE(t.RunUntil(ELinkOpened)) << t.iLink.LastFailure();
    EXPECT_TRUE(t.PhoneGot(KContext));
    EXPECT_TRUE(t.PhoneGot("ATD*99#"));
    EXPECT_TRUE(t.Noted("data call *99# apn internet"));
    EXPECT_EQ(t.iLink.IsAttached(), 1);
    EXPECT_EQ(second.Open(), 1);
    EXPECT_EQ(t.iLink.Users(), 2);

    first.Release();
    t.iStandIn.iSession->RunFor(300);
    t.iLink.Step();
    EXPECT_EQ(t.iLink.State(), ELinkOpened);  // one user still holds it
    EXPECT_FALSE(t.PhoneGot("ATH"));

    second.Release();
    EXPECT_EQ(t.iLink.State(), ELinkClosing);
    ASSERT_TRUE(t.RunUntil(ELinkClosed));
    EXPECT_TRUE(t.Noted("data call escaped"));
    EXPECT_TRUE(t.PhoneGot("ATH"));
    EXPECT_TRUE(t.Noted("hang-up"));
    EXPECT_EQ(t.iLink.IsAttached(), 0);
    EXPECT_EQ(t.iHost.iStates, (std::vector<int32_t>{ELinkInactive, ELinkOpening, ELinkOpened, ELinkClosing, ELinkClosed}));
    // The phone has its channel back for its own sets.
    EXPECT_EQ(t.iStandIn.Phone().DialUpChannel(), -1);

    // The next user dials again.
    EXPECT_EQ(first.Open(), 2);
    ASSERT_TRUE(t.RunUntil(ELinkOpened)) << t.iLink.LastFailure();
    size_t dials = 0;
    for (const std::string& s : t.iDialUp.Received()) dials += s == "ATD*99#";
    EXPECT_EQ(dials, 2u);
    // Switched off while open: it hangs up and is unconnected.
    t.iLink.Activate(0, 1);
    ASSERT_TRUE(t.RunUntil(ELinkUnconnected));
    first.Release();
}

// A context command is made from the access point when none is stored.
TEST(DataLink, AccessPointWithoutAContextCommandIsNamedInOne) {
    TLinkOnStandIn t(R"({"data": {"apn": ["webmc"]}})");
    t.Store("webmc", "", "*99***1#");
    t.iLink.Activate(1, 0);
    CDataConnection user(&t.iLink);
    EXPECT_EQ(user.Open(), 2);
    ASSERT_TRUE(t.RunUntil(ELinkOpened)) << t.iLink.LastFailure();
    EXPECT_TRUE(t.PhoneGot("AT+CGDCONT=1,\"IP\",\"webmc\""));
    EXPECT_TRUE(t.Noted("data call *99***1# apn webmc"));
    user.Release();
    ASSERT_TRUE(t.RunUntil(ELinkClosed));
}

// The phone refuses the call: the link fails with the phone's answer, is
// not dialled again at once, and gives the phone its channel back.
TEST(DataLink, RefusedDialFailsWithThePhonesAnswer) {
    TLinkOnStandIn t(R"({"state": {"refuse_data": true}})");
    t.Store("internet", KContext, "*99#");
    t.iLink.Activate(1, 0);
    CDataConnection user(&t.iLink);
    EXPECT_EQ(user.Open(), 2);
    ASSERT_TRUE(t.RunUntil(ELinkFailed));
    EXPECT_TRUE(t.Noted("data call refused *99# apn internet"));
    ASSERT_EQ(t.iHost.iFailures.size(), 1u);
    EXPECT_NE(t.iHost.iFailures[0].find("NO CARRIER"), std::string::npos) << t.iHost.iFailures[0];
    EXPECT_STREQ(t.iLink.LastLine(), "NO CARRIER");
    EXPECT_EQ(t.iLink.IsAttached(), 0);
    EXPECT_EQ(t.iStandIn.Phone().DialUpChannel(), -1);
    // Within the retry time nobody dials it again.
    user.Release();
    CDataConnection again(&t.iLink);
    EXPECT_EQ(again.Open(), 0);
    EXPECT_EQ(t.iLink.Users(), 0);
}

// Without settings the link waits in set-up and asks for the wizard once;
// the set-up restart after the wizard finds the settings and dials for the
// user that waited.
TEST(DataLink, WithoutSettingsTheWizardIsAskedForAndTheRestartDials) {
    TLinkOnStandIn t(R"({"data": {"apn": ["internet"], "dial": ["*99#"]}})");
    t.Store("", "", "", 0);
    t.iLink.Activate(1, 1);
    EXPECT_EQ(t.iLink.State(), ELinkSetup);
    EXPECT_EQ(t.iHost.iWizards, (std::vector<int32_t>{CBTPhoneConnection::KWizardForDriver}));
    CDataConnection user(&t.iLink);
    EXPECT_EQ(user.Open(), 2);  // in set-up: held, waiting
    EXPECT_EQ(t.iHost.iWizards.size(), 1u);  // opened once in this set-up
    // The wizard closed without settings: the next use asks for it again.
    t.iLink.RestartSetup();
    EXPECT_EQ(t.iLink.State(), ELinkSetup);
    CDataConnection other(&t.iLink);
    EXPECT_EQ(other.Open(), 2);
    EXPECT_EQ(t.iHost.iWizards, (std::vector<int32_t>{CBTPhoneConnection::KWizardForDriver,
                                                      CBTPhoneConnection::KWizardForUse}));
    other.Release();
    EXPECT_FALSE(t.SentBeginning("ATD"));
    // The wizard stored working settings.
    t.Store("internet", KContext, "*99#");
    t.iLink.RestartSetup();
    EXPECT_EQ(t.iLink.State(), ELinkOpening);
    ASSERT_TRUE(t.RunUntil(ELinkOpened)) << t.iLink.LastFailure();
    EXPECT_TRUE(t.PhoneGot("ATD*99#"));
    user.Release();
    ASSERT_TRUE(t.RunUntil(ELinkClosed));
}

// Stored settings that would end the phone's command and start another
// are refused before anything reaches the phone.
TEST(DataLink, StoredSettingsWithQuotesOrControlCharactersAreRefusedBeforeDialling) {
    struct TCase {
        const char* iApn;
        const char* iContext;
        const char* iDial;
    } const cases[] = {
        {"web\"x", "", "*99#"},
        {"in\rternet", "", "*99#"},
        {"internet", "AT+CGDCONT=1,\"IP\",\"a\";+CMGS=\"1\"", "*99#"},
        {"internet", "AT+CGDCONT=1,\"IP\",\"inter\nnet\"", "*99#"},
        {"internet", KContext, "*99#;H"},
        {"internet", KContext, "*99#\r"},
        {"internet", KContext, "*99\"#"},
    };
    TLinkOnStandIn t(R"({"data": {}})");
    for (const TCase& c : cases) {
        t.iHost.iFailures.clear();
        t.Store(c.iApn, c.iContext, c.iDial);
        t.iLink.Activate(0, 0);
        t.iLink.Activate(1, 0);
        CDataConnection user(&t.iLink);
        EXPECT_EQ(user.Open(), 0) << c.iApn << " " << c.iContext << " " << c.iDial;
        EXPECT_EQ(t.iLink.State(), ELinkFailed);
        ASSERT_EQ(t.iHost.iFailures.size(), 1u);
        EXPECT_NE(t.iHost.iFailures[0].find("nothing dialled"), std::string::npos);
    }
    t.iStandIn.iSession->RunFor(200);
    EXPECT_FALSE(t.SentBeginning("ATD"));
    EXPECT_FALSE(t.SentBeginning("AT+CGDCONT"));
    EXPECT_EQ(t.iStandIn.Phone().DialUpChannel(), -1);
}

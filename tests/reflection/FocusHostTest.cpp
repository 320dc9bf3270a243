// The Focus host's sessions, arbitration and replies, with recording
// clients in the process and the real builder on scratch templates.
#include <gtest/gtest.h>

#include "foundation/active/Errors.h"
#include "reflection/focus/FocusHost.h"
#include "tests/reflection/FocusTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace focus_host_test {

using namespace reflection::focus;
using namespace focus_test;

namespace {

// A client that records what the host sends it.
class TClient : public reflection::IFocusMale {
public:
    std::vector<std::string> iCalls;
    int32_t RegisterPeer(reflection::IFocusFemale*) override { return 0; }
    int32_t UnregisterPeer(reflection::IFocusFemale*) override { return 0; }
    int32_t Reply(reflection::IFocusFemale*, uint16_t aCount, int8_t aCode) override {
        iCalls.push_back("Reply " + std::to_string(aCount) + " " + std::to_string(aCode));
        return 0;
    }
    int32_t BackgroundMode(reflection::IFocusFemale*) override { iCalls.push_back("BackgroundMode"); return 0; }
    int32_t FullMode(reflection::IFocusFemale*) override { iCalls.push_back("FullMode"); return 0; }
    int32_t Template(reflection::IFocusFemale*, uint8_t aSession, uint16_t aTemplate) override {
        iCalls.push_back("Template " + std::to_string(aSession) + " " + std::to_string(aTemplate));
        return 0;
    }
    int32_t RaiseEvent(reflection::IFocusFemale*, uint8_t aSession, uint8_t aControl, uint8_t aEvent,
                       const reflection::TFocusValue*) override {
        iCalls.push_back("RaiseEvent " + std::to_string(aSession) + " " + std::to_string(aControl) + " " + std::to_string(aEvent));
        return 0;
    }
    int32_t RaiseIndexedEvent(reflection::IFocusFemale*, uint8_t, uint8_t, uint8_t, uint8_t, const reflection::TFocusValue*) override {
        iCalls.push_back("RaiseIndexedEvent");
        return 0;
    }
    std::string Last() const { return iCalls.empty() ? "" : iCalls.back(); }
};

class FocusHostTest : public ::testing::Test {
protected:
    TScreenSide iSide;
    CFocusGadgetBuilder iBuilder{&iSide};
    CFocusHost iHost{&iBuilder};
    TClient iA, iB;

    void SetUp() override {
        // Template 7: a button of client 5, a label of client 6.
        std::vector<TProp> button = Box(10, 200, 100, 40);
        button.push_back(TProp::Text(1, "Press"));
        std::vector<TProp> label = Box(10, 10, 200, 30);
        iSide.Write(7, WriteTemplate({{{1, 4, 5, button}, {2, 2, 6, label}}}));
    }
    void Join(TClient& aClient, uint8_t aIdentifier, uint8_t aPriority) {
        iHost.RegisterPeer(&aClient);
        iHost.RegisterClient(&aClient, aIdentifier);
        iHost.SetPriority(&aClient, aPriority);
    }
    reflection::TFocusValue Text(const char* aText) {
        reflection::TFocusValue value;
        value.iType = 8;
        value.iText = aText;
        return value;
    }
};

TEST_F(FocusHostTest, ActiveClientSessionShowsAndRaisesEvents) {
    Join(iA, 5, 20);
    EXPECT_EQ(iA.iCalls, (std::vector<std::string>{"FullMode"}));
    EXPECT_EQ(iHost.Descriptor(&iA)->iState, CFocusHost::EActive);
    iHost.SelectTemplate(&iA, 3, 7);
    EXPECT_EQ(iHost.Descriptor(&iA)->iState, CFocusHost::EActiveSession);
    const reflection::TFocusValue caption = Text("Hello");
    iHost.SetProperty(&iA, 3, 1, 1, &caption);
    iHost.Commit(&iA, 3);
    EXPECT_EQ(iA.Last(), "Reply 2 0");  // the load, the property, the commit
    EXPECT_EQ(iSide.iCalls.back(), "push");
    // The button's events go to the client with its session.
    iBuilder.PointerDown({20, 210});
    iBuilder.PointerUp({20, 210});
    // (the root container, also A's, reports its new focused child between)
    ASSERT_GE(iA.iCalls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(iA.iCalls.end() - 3, iA.iCalls.end()),
              (std::vector<std::string>{"RaiseEvent 3 1 1", "RaiseEvent 3 0 3", "RaiseEvent 3 1 2"}));
    // A control of another owner is refused with the builder's code.
    iHost.SelectTemplate(&iA, 4, 7);
    iHost.SetProperty(&iA, 4, 2, 1, &caption);
    iHost.Commit(&iA, 4);
    EXPECT_EQ(iA.Last(), "Reply 1 -12");
    EXPECT_EQ(iHost.Descriptor(&iA)->iState, CFocusHost::EActive);
}

TEST_F(FocusHostTest, WrongSessionAndUnregisteredCommitAnswerTheirCodes) {
    Join(iA, 5, 20);
    iHost.SelectTemplate(&iA, 3, 7);
    const reflection::TFocusValue caption = Text("Hi");
    iHost.SetProperty(&iA, 3, 1, 1, &caption);
    iHost.SetProperty(&iA, 9, 1, 1, &caption);  // a session it was not given
    iHost.SetProperty(&iA, 3, 1, 1, &caption);  // not carried out any more
    iHost.Commit(&iA, 3);
    EXPECT_EQ(iA.Last(), "Reply 2 -16");
    // In state 3 (no open session) the commit replies what was recorded.
    iHost.SetProperty(&iA, 3, 1, 1, &caption);
    iHost.Commit(&iA, 3);
    EXPECT_EQ(iA.Last(), "Reply 2 -16");
    iHost.SelectTemplate(&iA, 4, 7);
    iHost.Commit(&iA, 4);
    EXPECT_EQ(iA.Last(), "Reply 1 0");
    // A commit before RegisterClient; an identifier already taken leaves
    // the second client unregistered.
    iHost.RegisterPeer(&iB);
    iHost.Commit(&iB, 128);
    EXPECT_EQ(iB.Last(), "Reply 0 -18");
    iHost.RegisterClient(&iB, 5);
    EXPECT_EQ(iHost.Descriptor(&iB)->iState, CFocusHost::ERegistered);
    iHost.Commit(&iB, 128);
    EXPECT_EQ(iB.Last(), "Reply 0 -18");
    // Peers that never registered are ignored.
    TClient stranger;
    iHost.Commit(&stranger, 1);
    EXPECT_TRUE(stranger.iCalls.empty());
}

TEST_F(FocusHostTest, PrioritiesArbitrateAndTemplatesAreShared) {
    Join(iA, 5, 10);
    Join(iB, 6, 20);
    EXPECT_EQ(iA.iCalls, (std::vector<std::string>{"FullMode", "BackgroundMode"}));
    EXPECT_EQ(iHost.ActiveClient(), &iB);
    // B shows template 7, which holds a control of A's: A is offered it.
    iHost.SelectTemplate(&iB, 1, 7);
    EXPECT_EQ(iA.Last(), "Template 128 7");
    EXPECT_EQ(iHost.Descriptor(&iA)->iState, CFocusHost::ESharing);
    const reflection::TFocusValue caption = Text("Shared");
    iHost.SetProperty(&iA, 128, 1, 1, &caption);
    iHost.Commit(&iA, 128);
    EXPECT_EQ(iA.Last(), "Reply 1 0");
    // A failure in the shared session starts a new one instead of a reply.
    iHost.SetProperty(&iA, 128, 2, 1, &caption);
    iHost.Commit(&iA, 128);
    EXPECT_EQ(iA.Last(), "Template 129 7");
    // A template request from a client that is not active.
    iHost.SelectTemplate(&iA, 5, 7);
    EXPECT_EQ(iA.Last(), "BackgroundMode");
    EXPECT_EQ(iHost.Descriptor(&iA)->iState, CFocusHost::EIdle);
    // An event of a control owned by an idle client is dropped.
    const size_t before = iA.iCalls.size();
    iHost.RaiseEvent(5, 1, 2, TFocusValue::None());
    EXPECT_EQ(iA.iCalls.size(), before);
    // B gives up: A becomes active again.
    iHost.SetPriority(&iB, 0);
    EXPECT_EQ(iB.Last(), "BackgroundMode");
    EXPECT_EQ(iA.Last(), "FullMode");
    // Leaving: no client with a priority left closes the gadget.
    iHost.UnregisterPeer(&iA);
    EXPECT_EQ(iHost.ActiveClient(), nullptr);
    EXPECT_EQ(iSide.iCalls.back(), "close");
}

TEST_F(FocusHostTest, SessionNumbersWrapFrom255To128) {
    CFocusHost::CFocusClientDescriptor descriptor;
    std::vector<int> sessions;
    for (int i = 0; i < 130; ++i) {
        descriptor.StartSession();
        if (i < 2 || i >= 127) sessions.push_back(descriptor.iSession);
    }
    EXPECT_EQ(sessions, (std::vector<int>{128, 129, 255, 128, 129}));
}

// Among the clients other than the active one, an equal priority wins
// over the active client, and of several the earliest registered wins.
TEST_F(FocusHostTest, EqualPrioritiesGoToTheEarliestOtherRegistration) {
    Join(iA, 5, 10);
    Join(iB, 6, 10);
    EXPECT_EQ(iHost.ActiveClient(), &iB);
    TClient c;
    Join(c, 7, 10);
    EXPECT_EQ(iHost.ActiveClient(), &iA);
    EXPECT_EQ(iB.Last(), "BackgroundMode");
    EXPECT_TRUE(c.iCalls.empty());
    // A priority of 0 never wins.
    TClient d;
    Join(d, 8, 0);
    iHost.SetPriority(&iA, 0);
    EXPECT_NE(iHost.ActiveClient(), &d);
}

// The client side: begin, set and commit go to every peer with one
// session number.
TEST(FocusClient, SendsScreensToItsHostsAndWrapsSessions) {
    TScreenSide side;
    CFocusGadgetBuilder builder(&side);
    CFocusHost host(&builder);
    CFocusClient client;
    EXPECT_EQ(client.BeginScreen(20), 0);  // no peer
    EXPECT_FALSE(client.IsUsable());
    client.RegisterPeer(&host);
    EXPECT_TRUE(client.IsUsable());
    EXPECT_EQ(host.Descriptor(&client)->iIdentifier, 42);
    EXPECT_EQ(client.RequestFullMode(), 1);
    EXPECT_TRUE(client.IsFullMode());
    EXPECT_EQ(host.ActiveClient(), &client);
    client.BeginScreen(99);  // no such template: the reply carries -11
    client.Commit();
    EXPECT_FALSE(client.IsHealthy());
    EXPECT_EQ(client.ReleaseFullMode(), 1);
    EXPECT_FALSE(client.IsFullMode());
    EXPECT_EQ(client.Session(), 2);
    for (int i = 0; i < 125; ++i) client.BeginScreen(1);
    EXPECT_EQ(client.Session(), 127);
    client.BeginScreen(1);
    EXPECT_EQ(client.Session(), 0);
    client.UnregisterPeer(&host);
    EXPECT_EQ(client.PeerCount(), 0);
    EXPECT_EQ(host.Descriptor(&client), nullptr);
}

} // namespace

}  // namespace focus_host_test

// The push channel and the message notifications against the stand-in on
// loopback: the subscription, the push id and keep-alive registration, the
// 20-byte hello and its answer, pushed messages by code (30 fetches the
// messages into the message box with the prompt, 0 subscribes again, a code
// nobody wants is unsubscribed), keep-alives and the dead channel on the
// virtual clock.
#include <gtest/gtest.h>

#include "services/messages/MessageNotifications.h"
#include "services/push/PushChannel.h"
#include "services/request/RequestEncoding.h"
#include "tests/services/OnlineFixture.h"
#include "tests/services/ServicesTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace push_channel_test {

using namespace services_test;

namespace {

constexpr int32_t KFeatureMessages = 9;
constexpr int32_t KFeaturePush = 10;
constexpr int32_t KFeatureMessageBoxes = 115;

class PushChannelTest : public OnlineServicesTest {
protected:
    void SetUp() override { StartStub({"--push-interval", "300"}); }

    CPushChannelManager& Push() { return *iServices.PushChannel(); }
    CPushChannel& Channel() { return Push().Channel(); }

    // Starts everything and waits for the channel to open.
    void OpenChannel() {
        StartServices({KFeaturePush, KFeatureMessages, KFeatureMessageBoxes});
        AttachLink(true);
        ASSERT_TRUE(RunUntil([&] { return Channel().State() == CPushChannel::EOpen; }, 60000, KStepMs));
    }
    int32_t Count(const std::string& aSummaryPart) {
        int32_t n = 0;
        for (const std::string& line : iStub->Log())
            if (JsonField(line, "summary").find(aSummaryPart) != std::string::npos) ++n;
        return n;
    }
    // Runs passes with the stand-in working in real time, until aDone.
    template <class F> bool Settle(F&& aDone, int64_t aVirtualMs = 20000) { return RunUntil(aDone, aVirtualMs); }
    // Short steps for the waits on the channel's own state (cheap to ask),
    // so that a busy machine's slow exchange does not turn into minutes of
    // virtual time and run out the channel's own time-outs.
    static constexpr int32_t KStepMs = 20;
};

TEST_F(PushChannelTest, SubscribesRegistersAndOpensWithTheHelloThenDispatchesByCode) {
    OpenChannel();
    // The message service subscribed over its own service, then the push
    // id and the keep-alive registration, then the 20-byte hello.
    EXPECT_EQ(Count("sv/son 30 0x0x0x0"), 1);
    EXPECT_EQ(Count("pr/gpid apn.navigator.invalid"), 1);
    EXPECT_EQ(Count("rr/skaip 4711 300"), 1);
    EXPECT_EQ(Count("hello id=4711 auth=ok answer=0"), 1);
    EXPECT_EQ(iWorld.iIdentity.PushData().iPushId, 4711);
    EXPECT_EQ(iWorld.iIdentity.PushData().iInterval, 300);
    EXPECT_TRUE(iWorld.iIdentity.IsSubscribed(13));
    EXPECT_TRUE(iServices.Messages()->IsPushActive());
    const std::vector<std::string> son = LogOf("son");
    ASSERT_EQ(son.size(), 1u);
    EXPECT_EQ(JsonField(son[0], "path"), "/svc/message/message");

    // Code 30: the message service has news; the fetch files it in the box
    // and plays the prompt (no "smsreceived.ogg": the built-in one).
    iStub->Control("messages", R"([["m1", "1", "+4930123", "Hello%20there%2C%20driver", "12:00"]])");
    const int32_t fetches = int32_t(LogOf("gnm").size());
    iStub->Control("push/frame", R"({"code": 30, "text": "m1"})");
    ASSERT_TRUE(Settle([&] { return iWorld.iHost.iMessageBox.Count() == 1; }));
    const CMessageBox::TMessage& message = iWorld.iHost.iMessageBox.At(0);
    EXPECT_EQ(Text(message.iText), "Hello there, driver");
    EXPECT_EQ(Text(message.iSender), "+4930123");
    EXPECT_EQ(Text(message.iTime), "12:00");
    EXPECT_EQ(message.iState, CMessageBox::EUnread);
    EXPECT_EQ(iWorld.iHost.iPrompts, (std::vector<std::string>{"prompt:-83"}));
    EXPECT_EQ(iWorld.iHost.iWakeUps, 1);
    EXPECT_EQ(iWorld.iHost.iNewestMessage, "m1");
    const std::vector<std::string> gnm = LogOf("gnm");
    ASSERT_EQ(int32_t(gnm.size()), fetches + 1);
    EXPECT_EQ(JsonField(gnm.back(), "summary"), "mr/gnm  en -1");

    // Code 0: every subscription again, over the open channel.
    iStub->Control("push/frame", R"({"code": 0})");
    ASSERT_TRUE(Settle([&] { return Count("sv/son 30") == 2 && Push().Entry(0).iState == CPushChannelManager::ESubscribed; }));
    EXPECT_EQ(Channel().State(), CPushChannel::EOpen);
    EXPECT_EQ(Count("hello id="), 1);

    // A code nobody registered: the client unsubscribes from it.
    iStub->Control("push/frame", R"({"code": 77, "text": "??"})");
    ASSERT_TRUE(Settle([&] { return Count("sv/soff 77") == 1; }));
    ASSERT_TRUE(Settle([&] {
        for (int32_t i = 0; i < CPushChannelManager::KEntries; ++i)
            if (Push().Entry(i).iPushCode == 77) return false;
        return true;
    }));
    EXPECT_EQ(iWorld.iHost.iMessageBox.Count(), 1);

    // Code 1: the keep-alive registration once more.
    iStub->Control("push/frame", R"({"code": 1})");
    ASSERT_TRUE(Settle([&] { return Count("rr/skaip 4711 300") == 2; }));
}

TEST_F(PushChannelTest, AKeepAliveKeepsTheChannelAndSilencePastTheIntervalReconnectsWithoutANewPushId) {
    OpenChannel();
    ASSERT_EQ(Channel().DeadAfterMs(), 390000);
    // 300 s of silence, then a keep-alive byte: still alive.
    iWorld.iClock->Advance(300000);
    const int64_t before = Channel().LastReceiveMs();
    ASSERT_EQ(iStub->Control("push/keepalive", R"({"byte": 2})"), "");
    ASSERT_TRUE(Settle([&] { return Channel().LastReceiveMs() > before; }, 30000));
    const int64_t kept = Channel().LastReceiveMs();
    // A further 300 s: 600 s since the hello, but only 300 s of silence.
    iWorld.iClock->Advance(300000);
    ASSERT_TRUE(Settle([&] { return true; }, 0));
    EXPECT_EQ(Channel().State(), CPushChannel::EOpen);
    EXPECT_EQ(Count("hello id="), 1);
    // Past 390 s of silence the channel is dead: it reconnects with the
    // push id it has.
    iWorld.iClock->Advance(kept + 391000 - iWorld.iClock->NowMs());
    ASSERT_TRUE(Settle([&] { return Count("hello id=4711 auth=ok") == 2 && Channel().State() == CPushChannel::EOpen; },
                       60000));
    EXPECT_EQ(Count("pr/gpid"), 1);
    EXPECT_GE(Count("closed"), 1);
}

TEST_F(PushChannelTest, ARefusedHelloFailsTheChannelAndForgetsThePushId) {
    iStub->Control("push/answer", R"({"byte": 1})");
    StartServices({KFeaturePush, KFeatureMessages});
    AttachLink(true);
    ASSERT_TRUE(RunUntil([&] { return Channel().State() == CPushChannel::EFailed; }, 60000, KStepMs));
    EXPECT_EQ(iWorld.iIdentity.PushData().iPushId, 0);
    EXPECT_EQ(iWorld.iIdentity.PushData().iInterval, 0);
    EXPECT_EQ(Count("answer=1"), 1);
    // Failed stays failed until a link becomes active again.
    RunUntil([] { return false; }, 20000, 5000);
    EXPECT_EQ(Count("hello id="), 1);
}

TEST(PushChannelWire, TheHelloIsThePushIdLowByteFirstAndTheTextUnderTheServiceKey) {
    TOnlineWorld world;
    uint8_t hello[CPushChannel::KHelloBytes];
    ASSERT_TRUE(CPushChannel::BuildHello(world.iHost, 0x01020304, hello));
    EXPECT_EQ(Hex(hello, 4), "04 03 02 01");
    // The authenticator deciphers, under the key, to the agreed text.
    uint8_t text[16];
    std::memcpy(text, hello + 4, 16);
    const std::string key = world.iHost.iServiceKey;
    ASSERT_EQ(DecipherWithKey(text, 16, reinterpret_cast<const uint8_t*>(key.data()), int32_t(key.size())), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 16), CPushChannel::KHelloText);
    EXPECT_FALSE(CPushChannel::BuildHello(world.iHost, 0, hello));
    // The dead-channel time: the interval plus 90 s, at most 390 s.
    CPushChannelManager push(nullptr, world.iHost);
    world.iIdentity.PushData().iInterval = 60;
    EXPECT_EQ(push.Channel().DeadAfterMs(), 150000);
    world.iIdentity.PushData().iInterval = 600;
    EXPECT_EQ(push.Channel().DeadAfterMs(), 390000);
}

TEST(PushChannelWire, ThePushIdReplyNeedsAnIntegerAndAnOptionalIntegerInterval) {
    CPIDReplyFormatVerifier verifier;
    struct TCase {
        std::vector<std::pair<int32_t, std::string>> iArgs;  // type, value
        bool iAccepted;
    };
    const TCase cases[] = {
        {{}, false},
        {{{1, "17"}}, true},
        {{{1, "17"}, {1, "60"}}, true},
        {{{2, "17"}}, false},
        {{{1, "17"}, {2, "60"}}, false},
    };
    for (const TCase& c : cases) {
        CXMsgReply reply;
        for (const auto& [type, value] : c.iArgs) {
            TXMsgArgument argument;
            if (type == 1)
                argument.SetInt(std::stoi(value));
            else
                argument.SetString(value.c_str());
            reply.AddArgumentCopy(argument);
        }
        EXPECT_EQ(verifier.Verify(reply), c.iAccepted) << c.iArgs.size();
    }
}

} // namespace

}  // namespace push_channel_test

// The car-stereo manager, the head-unit link and its two protocols, driven
// through the manager with a channel that plays back what a unit sends, on
// a clock of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phone/headunit/HarvenikAPI.h"
#include "phone/headunit/PelmarWirelessStereoManager.h"
#include "platform/Clock.h"
#include "tests/phone/headunit/HeadUnitSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace head_unit_test {

using namespace bluetooth_interface;
using namespace headunittest;

namespace {

// Keep-alive counters as they went out: each one more than the one before,
// but after aWrap, which is followed by 0, exactly once (the counter is
// shared by every protocol object, so where it starts is not known).
void ExpectWrapsOnce(const std::vector<int>& aCounters, int aWrap) {
    int wraps = 0;
    for (size_t i = 1; i < aCounters.size(); ++i) {
        if (aCounters[i - 1] == aWrap) {
            EXPECT_EQ(aCounters[i], 0);
            ++wraps;
        } else {
            EXPECT_EQ(aCounters[i], aCounters[i - 1] + 1) << "at " << i;
        }
    }
    EXPECT_EQ(wraps, 1);
}

class HeadUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&iClock);
        iChannel = new TScriptChannel;
        iHost.iHeadSet = &iHeadSet;
        iManager = new CPelmarWirelessStereoManager(iHost);
        ASSERT_EQ(iManager->Construct(iChannel), KErrNone);
        iManager->Start();
    }
    void TearDown() override {
        delete iManager;
        platform::SetClock(nullptr);
    }
    // One manager pass, aMs later.
    void Pass(int32_t aMs = 500) {
        iClock.Advance(aMs);
        iManager->RunL();
    }
    // The unit's bytes, then passes until they were all read.
    std::string Exchange(const std::string& aBytes) {
        iChannel->Unit(aBytes);
        for (int i = 0; i < 4096 && !iChannel->iChunks.empty(); ++i) Pass(10);
        Pass(10);
        return iChannel->Take();
    }
    void Connect() { ASSERT_EQ(Exchange("ATD*PELMAR,100\r"), "\r\nCONNECT,101\r\n"); }

    platform::TVirtualClock iClock{100000};
    TCountingHeadSet iHeadSet;
    THost iHost;
    TScriptChannel* iChannel = nullptr;  // owned by the link
    CPelmarWirelessStereoManager* iManager = nullptr;
};

// The text protocol as the unit meets it: each row is what the unit sends
// after its call and what the navigator answers.
TEST_F(HeadUnitTest, TextProtocolAnswersEachLine) {
    struct TCase {
        const char* iUnit;
        const char* iAnswer;
    };
    const TCase cases[] = {
        {"AT+CSERVICE=0001\r", "\r\nOK\r\n"},
        {"AT+CSERVICE=0001\r", "\r\nOK\r\n"},           // again: OK, but no second report
        {"AT+CSERVICE=0002\r", "\r\nOK\r\n"},           // headlights
        {"at+cservice=0003\r", "\r\nOK\r\n"},           // volume, in small letters
        {"AT+CSERVICE=0005\r", "\r\nOK,1\r\n\r\n"},     // phone audio: the driving side
        {"AT+CSERVICE=0006\r", "\r\nERROR\r\n"},        // the request: not offered
        {"AT+CSERVICE=0004\r", "\r\nERROR\r\n"},        // not offered
        {"AT+CSERVICE=0009\r", "\r\nERROR\r\n"},        // no such service
        {"AT+CVALUE=0002,1\n", ""},                     // ended by LF alone: dropped
        {"AT+CVALUE=0002,1\r", ""},                     // the headlights on
        {"AT+FOO\r\r\n\n", ""},
    };
    Connect();
    for (const TCase& c : cases) EXPECT_EQ(Exchange(c.iUnit), c.iAnswer) << c.iUnit;
    EXPECT_TRUE(iManager->IsUnitLinkUp());
    EXPECT_TRUE(iManager->HeadlightsSubscribed());
    EXPECT_TRUE(iManager->HeadlightsOn());
    EXPECT_TRUE(iManager->VolumeSubscribed());
    EXPECT_FALSE(iManager->RequestSubscribed());
    EXPECT_TRUE(iManager->IsPhoneAudioOnUnit());
    const auto* pelmar = static_cast<CPelmarProtocolAPI*>(iManager->Link()->Protocol());
    ASSERT_NE(pelmar, nullptr);
    EXPECT_EQ(pelmar->State(), CPelmarProtocolAPI::KConnected);
    EXPECT_EQ(Exchange("AT+CVALUE=0002,0\r"), "");
    EXPECT_FALSE(iManager->HeadlightsOn());
}

TEST_F(HeadUnitTest, CallIsAnsweredOrRefusedByVersion) {
    TRecorder recorder;
    struct TCase {
        const char* iCall;
        const char* iAnswer;
        int32_t iEvent;
        const char* iVersion;
        bool iConnected;
    };
    const TCase cases[] = {
        {"ATD*PELMAR,100\r", "\r\nCONNECT,101\r\n", MCallbackBase::KEventConnected, "100", true},
        {"ATD*PELMAR,101,X\r", "\r\nCONNECT,101\r\n", MCallbackBase::KEventConnected, "101,X", true},
        {"atd*pelmar,099\r", "\r\nCONNECT,101\r\n", MCallbackBase::KEventConnected, "099", true},
        {"ATD*PELMAR,102\r", "\r\nNO CARRIER,001\r\n", MCallbackBase::KEventRefused, "102", false},
        {"ATD*PELMAR,99999999999999\r", "\r\nNO CARRIER,001\r\n", MCallbackBase::KEventRefused, "99999999999999", false},
    };
    for (const TCase& c : cases) {
        auto table = Table(0, 6);
        TScriptChannel channel;
        CPelmarProtocolAPI* protocol = CPelmarProtocolAPI::New(table.data(), int32_t(table.size()));
        ASSERT_NE(protocol, nullptr);
        protocol->iCallback = &recorder;
        protocol->iChannel = &channel;
        recorder.iEvents.clear();
        channel.Unit(c.iCall);
        protocol->Start();
        EXPECT_EQ(channel.Take(), c.iAnswer) << c.iCall;
        ASSERT_EQ(recorder.iEvents.size(), 1u) << c.iCall;
        EXPECT_EQ(recorder.iEvents[0].iEvent, c.iEvent) << c.iCall;
        EXPECT_EQ(recorder.iEvents[0].iText, c.iVersion) << c.iCall;
        // The version text's length counts its terminating zero.
        EXPECT_EQ(recorder.iEvents[0].iLength, int32_t(std::string(c.iVersion).size()) + 1);
        EXPECT_EQ(protocol->IsActive(), c.iConnected ? 1 : 0) << c.iCall;
        delete protocol;
    }
}

// A refused unit is dropped by the link, which reports the link down and
// opens the channel again 20 seconds later for the next call.
TEST_F(HeadUnitTest, RefusedUnitIsDroppedAndTheChannelReopened) {
    EXPECT_EQ(Exchange("ATD*PELMAR,102\r"), "\r\nNO CARRIER,001\r\n");
    Pass();
    EXPECT_EQ(iManager->Link()->Kind(), CWirelessUnitLink::KKindNone);
    EXPECT_FALSE(iManager->Link()->IsPortOpen());
    const int32_t opens = iChannel->iOpens;
    Pass(19000);
    EXPECT_EQ(iChannel->iOpens, opens);
    Pass(1500);
    EXPECT_EQ(iChannel->iOpens, opens + 1);
    Connect();
}

// The unit's call is its first message: sent once, it connects, also when
// it arrives in pieces and behind noise.
TEST_F(HeadUnitTest, CallSentOnceConnects) {
    iChannel->Unit("\r\nxyz");
    iChannel->Unit("ATD*PEL");
    iChannel->Unit("MAR,10");
    iChannel->Unit("0\rAT+CSERVICE=0001\r");
    std::string out;
    for (int i = 0; i < 10; ++i) {
        Pass(10);
        out += iChannel->Take();
    }
    EXPECT_EQ(out, "\r\nCONNECT,101\r\n\r\nOK\r\n");
    EXPECT_TRUE(iManager->IsUnitLinkUp());
}

TEST_F(HeadUnitTest, HangUpAndChannelCodes) {
    Connect();
    EXPECT_EQ(Exchange("AT+CSERVICE=0002\r"), "\r\nOK\r\n");
    // A hang-up: waiting again; the services are to be subscribed anew.
    EXPECT_EQ(Exchange("ATH,003\r"), "");
    auto* pelmar = static_cast<CPelmarProtocolAPI*>(iManager->Link()->Protocol());
    EXPECT_EQ(pelmar->State(), CPelmarProtocolAPI::KWaiting);
    EXPECT_EQ(Exchange("AT+CSERVICE=0002\r"), "");  // not connected: ignored
    Connect();
    // Discard: back to waiting; a failed read closes the protocol, which the
    // link drops with the link reported down.
    iChannel->Code(KErrChannelDiscard);
    Pass(10);
    EXPECT_EQ(pelmar->State(), CPelmarProtocolAPI::KWaiting);
    Connect();
    iChannel->Code(KErrChannelFailed);
    Pass(10);
    Pass(10);
    EXPECT_EQ(iManager->Link()->Protocol(), nullptr);
    EXPECT_FALSE(iManager->IsUnitLinkUp());
    EXPECT_FALSE(iManager->HeadlightsSubscribed());
}

// Stopping a connected unit hangs it up first.
TEST_F(HeadUnitTest, StopHangsUp) {
    Connect();
    iManager->Stop();
    EXPECT_EQ(iChannel->Take(), "ATH,002\r");
    EXPECT_FALSE(iManager->IsRunning());
}

TEST_F(HeadUnitTest, KeepAliveCounterWrapsAfter200) {
    Connect();
    Pass(9000);
    iChannel->Take();
    std::vector<int> counters;
    for (int i = 0; i < 203; ++i) {
        Pass(8999);
        EXPECT_EQ(iChannel->Take(), "") << "more than 8999 ms are needed";
        Pass(1);
        const std::string line = iChannel->Take();
        ASSERT_EQ(line.size(), 14u) << line;
        ASSERT_EQ(line.substr(0, 10), "AT+CALIVE=");
        ASSERT_EQ(line.back(), '\r');
        counters.push_back(std::stoi(line.substr(10, 3)));
    }
    ExpectWrapsOnce(counters, 200);
}

// The volume: a step 0 to 15 of the percent, at most one call every two
// seconds, only to a unit that subscribed to it and only when it changed.
TEST_F(HeadUnitTest, VolumeSteps) {
    Connect();
    iManager->SetVolume(100);
    EXPECT_EQ(iChannel->Take(), "") << "unit not subscribed";
    EXPECT_EQ(Exchange("AT+CSERVICE=0003\r"), "\r\nOK\r\n");
    struct TStep {
        int32_t iAfterMs;
        int32_t iPercent;
        const char* iSent;
    };
    const TStep steps[] = {
        {2000, 50, ""},                         // step 7, the initial one
        {2000, 100, "AT+CVALUE=0003,15\r"},
        {1000, 40, ""},                         // a second later: dropped
        {1000, 40, "AT+CVALUE=0003,6\r"},
        {1999, 120, ""},
        {1, 120, "AT+CVALUE=0003,15\r"},
        {2000, 0, "AT+CVALUE=0003,0\r"},
        {2000, -5, ""},
        {2000, 7, "AT+CVALUE=0003,1\r"},
    };
    for (const TStep& s : steps) {
        iClock.Advance(s.iAfterMs);
        iManager->SetVolume(s.iPercent);
        EXPECT_EQ(iChannel->Take(), s.iSent) << s.iPercent << " after " << s.iAfterMs;
    }
}

TEST_F(HeadUnitTest, FirstVolumeWithinTwoSecondsOfConstructionSendsNothing) {
    Connect();
    EXPECT_EQ(Exchange("AT+CSERVICE=0003\r"), "\r\nOK\r\n");
    // The passes of Connect and Exchange took well under two seconds.
    iManager->SetVolume(100);
    EXPECT_EQ(iChannel->Take(), "");
    iClock.Advance(2000);
    iManager->SetVolume(100);
    EXPECT_EQ(iChannel->Take(), "AT+CVALUE=0003,15\r");
}

// The unit takes the phone audio: the headset link gives it up; losing the
// unit then stops the headset link and restarts it once, 5 seconds later.
TEST_F(HeadUnitTest, PhoneAudioOnTheUnit) {
    Connect();
    iHeadSet.iLinkActive = 1;
    EXPECT_EQ(Exchange("AT+CSERVICE=0005\r"), "\r\nOK,1\r\n\r\n");
    EXPECT_EQ(iHeadSet.iAudioLinks, std::vector<int32_t>{0});
    EXPECT_EQ(iHeadSet.iRestarts, 0);
    const int32_t stops = iHeadSet.iStops;
    iChannel->Code(KErrChannelFailed);
    Pass(10);
    Pass(10);
    EXPECT_EQ(iHeadSet.iStops, stops + 1);
    EXPECT_FALSE(iManager->IsPhoneAudioOnUnit());
    Pass(4000);
    EXPECT_EQ(iHeadSet.iRestarts, 0);
    Pass(1100);
    EXPECT_EQ(iHeadSet.iRestarts, 1);
    for (int i = 0; i < 20; ++i) Pass();
    EXPECT_EQ(iHeadSet.iRestarts, 1);
}

TEST_F(HeadUnitTest, PhoneAudioWithoutHeadsetLinkRestartsIt) {
    Connect();
    iHeadSet.iLinkActive = 0;
    const int32_t stops = iHeadSet.iStops;
    EXPECT_EQ(Exchange("AT+CSERVICE=0005\r"), "\r\nOK,1\r\n\r\n");
    EXPECT_EQ(iHeadSet.iStops, stops + 1);
    EXPECT_EQ(iHeadSet.iRestarts, 1);
    EXPECT_TRUE(iHeadSet.iAudioLinks.empty());
}

TEST(HeadUnitDrivingSide, LeftHandTrafficIsSentAsTwo) {
    THost host;
    host.iSide = 2;
    CPelmarWirelessStereoManager manager(host);
    ASSERT_EQ(manager.Construct(new TScriptChannel), KErrNone);
    const TWirelessService& side = manager.ServiceTable()[6];
    ASSERT_EQ(side.iDataLength, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(side.iData), 5), std::string(",2\r\n\0", 5));
}

// An unreachable unit leaves the port closed; the link tries again every
// 20 seconds.
TEST_F(HeadUnitTest, UnreachableUnitIsTriedEvery20Seconds) {
    iManager->Stop();
    iChannel->iOpenable = 0;
    const int32_t opens = iChannel->iOpens;
    iManager->Start();
    EXPECT_EQ(iChannel->iOpens, opens + 1);
    for (int i = 0; i < 39; ++i) Pass();
    EXPECT_EQ(iChannel->iOpens, opens + 1);
    Pass(600);
    EXPECT_EQ(iChannel->iOpens, opens + 2);
}

// A text protocol object on its own, connected to the unit, with a table
// that offers every service.
class TextProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        protocol = CPelmarProtocolAPI::New(table.data(), int32_t(table.size()));
        ASSERT_NE(protocol, nullptr);
        protocol->iCallback = &recorder;
        protocol->iChannel = &channel;
        channel.Unit("ATD*PELMAR,100\r");
        protocol->Start();
        ASSERT_EQ(protocol->State(), CPelmarProtocolAPI::KConnected);
        ASSERT_EQ(channel.Take(), "\r\nCONNECT,101\r\n");
    }
    void TearDown() override { delete protocol; }

    std::vector<TWirelessService> table = Table(0, 6);
    TRecorder recorder;
    TScriptChannel channel;
    CPelmarProtocolAPI* protocol = nullptr;
};

// The navigator's values to the unit, by service, with and without text.
TEST_F(TextProtocolTest, ValuesByService) {
    const uint8_t on[] = {1}, off[] = {0};
    // Nothing is subscribed yet: each value with a text is reported not sent.
    protocol->Send(0, on, 1);
    protocol->Send(3, (const uint8_t*)"9", 1);
    EXPECT_EQ(channel.Take(), "");
    EXPECT_EQ(recorder.iEvents.size(), 3u);  // the call, then two not sent
    for (const char* line : {"AT+CSERVICE=0001\r", "AT+CSERVICE=0003\r", "AT+CSERVICE=0006\r", "AT+CSERVICE=0007\r"})
        channel.Unit(line);
    for (int i = 0; i < 4; ++i) protocol->Poll();
    channel.Take();
    recorder.iEvents.clear();
    struct TCase {
        int32_t iService;
        const uint8_t* iText;
        int32_t iLength;
        const char* iSent;
        bool iNotSent;
    };
    const TCase cases[] = {
        {0, on, 1, "AT+CVALUE=0001,1\r", false},
        {0, off, 1, "AT+CVALUE=0001,0\r", false},
        {0, nullptr, 0, "", false},
        {3, (const uint8_t*)"12", 2, "AT+CVALUE=0003,12\r", false},
        {2, on, 1, "", true},
        {5, nullptr, 0, "AT+CVALUE=0007\r", false},
        {5, on, 1, "", true},
        {1, on, 1, "", true},
        {6, on, 1, "", true},
        {6, nullptr, 0, "", false},
        {2, nullptr, 0, "AT+CVALUE=0006\r", false},  // the request, offered in this table
    };
    for (const TCase& c : cases) {
        recorder.iEvents.clear();
        protocol->Send(c.iService, c.iText, c.iLength);
        EXPECT_EQ(channel.Take(), c.iSent) << c.iService;
        EXPECT_EQ(!recorder.iEvents.empty() && recorder.iEvents[0].iEvent == MCallbackBase::KEventValueNotSent, c.iNotSent)
            << c.iService;
    }
}

// A channel that takes nothing: the replies pile up to the buffer's size,
// then the protocol starts over instead of writing past it.
TEST_F(TextProtocolTest, OutputThatDoesNotFitStartsOver) {
    channel.iTakes = 0;
    std::string flood;
    for (int i = 0; i < 200; ++i) flood += "AT+CSERVICE=0009\r";  // 11 bytes of ERROR each
    channel.Unit(flood);
    for (int i = 0; i < 40 && protocol->State() == CPelmarProtocolAPI::KConnected; ++i) protocol->Poll();
    EXPECT_EQ(protocol->State(), CPelmarProtocolAPI::KWaiting);
    channel.iTakes = 1 << 20;
    channel.iChunks.clear();
    protocol->Poll();
    EXPECT_EQ(channel.Take(), "");
    channel.Unit("ATD*PELMAR,100\r");
    protocol->Poll();
    EXPECT_EQ(channel.Take(), "\r\nCONNECT,101\r\n");
    // A write that asks for a restart resets; a failed one closes.
    channel.iWriteCode = KErrChannelRestart;
    channel.Unit("AT+CSERVICE=0001\r");
    protocol->Poll();
    EXPECT_EQ(protocol->State(), CPelmarProtocolAPI::KWaiting);
    channel.iWriteCode = 0;
    channel.Unit("ATD*PELMAR,100\r");
    protocol->Poll();
    EXPECT_EQ(channel.Take(), "\r\nCONNECT,101\r\n");
    channel.iWriteCode = KErrChannelFailed;
    channel.Unit("AT+CSERVICE=0001\r");
    protocol->Poll();
    EXPECT_EQ(protocol->State(), CPelmarProtocolAPI::KClosed);
}

// ---- the framed protocol ----------------------------------------------------

std::string Frame(int aType, const std::string& aPayload) {
    std::string out;
    if (aPayload.size() < 256) {
        out += char(aType << 1);
        out += char(aPayload.size());
    } else {
        out += char((aType << 1) | 1);
        out += char(aPayload.size() >> 8);
        out += char(aPayload.size() & 0xFF);
    }
    return out + aPayload;
}
std::string Bytes(std::initializer_list<int> aBytes) {
    std::string out;
    for (int b : aBytes) out += char(b);
    return out;
}

class FramedTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&iClock); }
    void TearDown() override {
        delete iProtocol;
        platform::SetClock(nullptr);
    }
    void Make(std::vector<TWirelessService> aTable) {
        iTable = std::move(aTable);
        iProtocol = CHarvenikAPI::New(iTable.data(), int32_t(iTable.size()));
        ASSERT_NE(iProtocol, nullptr);
        iProtocol->iCallback = &iRecorder;
        iProtocol->iChannel = &iChannel;
    }
    std::string Exchange(const std::string& aBytes) {
        iChannel.Unit(aBytes);
        iProtocol->Poll();
        for (int i = 0; i < 4096 && !iChannel.iChunks.empty(); ++i) iProtocol->Poll();
        return iChannel.Take();
    }
    void Handshake() {
        iChannel.Unit("$CNIMPR,V1.0");
        iProtocol->Start();
        ASSERT_EQ(iChannel.Take(), "$CNIMPA,V1.0");
        ASSERT_EQ(iProtocol->State(), CHarvenikAPI::KConnected);
    }

    platform::TVirtualClock iClock{5000};
    std::vector<TWirelessService> iTable;
    TRecorder iRecorder;
    TScriptChannel iChannel;
    CHarvenikAPI* iProtocol = nullptr;
};

TEST_F(FramedTest, HandshakeBehindNoiseMakesServicesAvailable) {
    Make(Table(7, 15));
    iChannel.Unit("garbage$CNIM$$CNIMPR,V1.");
    iProtocol->Start();
    EXPECT_EQ(iChannel.Take(), "");
    EXPECT_EQ(Exchange("0"), "$CNIMPA,V1.0");
    EXPECT_EQ(iProtocol->State(), CHarvenikAPI::KConnected);
    std::vector<int32_t> told;
    for (const TValue& v : iRecorder.iValues) told.push_back(v.iService);
    EXPECT_EQ(told, (std::vector<int32_t>{7, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_FALSE(iProtocol->Service(8)->iActive);
}

// The car-stereo manager's table holds no service of this protocol: every
// registration is refused, and the unit's last function stops it.
TEST_F(FramedTest, TableWithoutServicesRefusesAndStops) {
    Make(Table(0, 6));
    Handshake();
    EXPECT_TRUE(iRecorder.iValues.empty());
    for (int code : {6, 8, 10})
        EXPECT_EQ(Exchange(Frame(2, Bytes({1, code}))), Frame(2, Bytes({7, 1, code, 3}))) << code;
    EXPECT_EQ(Exchange(Frame(2, Bytes({2, 6}))), Frame(2, Bytes({7, 2, 6, 3})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({1, 12}))), Frame(2, Bytes({7, 1, 12, 3})));
    EXPECT_EQ(iProtocol->State(), CHarvenikAPI::KStopped);
}

TEST_F(FramedTest, RegistrationSubscriptionAndBothPhases) {
    Make(Table(7, 15));
    Handshake();
    iRecorder.iValues.clear();
    // The unit's functions: 8 was not made available by the handshake.
    EXPECT_EQ(Exchange(Frame(2, Bytes({1, 8}))), Frame(2, Bytes({5, 1, 8})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({2, 8}))), Frame(2, Bytes({5, 2, 8})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({2, 8}))), Frame(2, Bytes({7, 2, 8, 14})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({2, 6}))), Frame(2, Bytes({7, 2, 6, 14})));  // notified by the handshake
    // Function 6 registered: the availability phase asks for 7, 8, 9, 10.
    EXPECT_EQ(Exchange(Frame(2, Bytes({1, 12}))), Frame(2, Bytes({5, 1, 12})) + Frame(2, Bytes({1, 14})));
    EXPECT_EQ(iProtocol->State(), CHarvenikAPI::KAvailability);
    EXPECT_EQ(Exchange(Frame(2, Bytes({5, 1, 16}))), "") << "not the function asked";
    EXPECT_EQ(Exchange(Frame(2, Bytes({5, 1, 14}))), Frame(2, Bytes({1, 16})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({7, 1, 16, 3}))), Frame(2, Bytes({1, 18})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({5, 1, 18}))), Frame(2, Bytes({1, 20})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({5, 1, 20}))), "");
    EXPECT_EQ(iProtocol->State(), CHarvenikAPI::KAvailabilityDone);
    EXPECT_FALSE(iProtocol->Service(12)->iActive);
    // Function 6 subscribed (already notified: refused), then the
    // subscription phase over the available 11, 13, 14.
    iRecorder.iValues.clear();
    EXPECT_EQ(Exchange(Frame(2, Bytes({2, 12}))), Frame(2, Bytes({7, 2, 12, 14})) + Frame(2, Bytes({2, 14})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({7, 2, 14, 9}))), "") << "another reason: asked again on the time-out";
    iClock.Advance(5001);
    EXPECT_EQ(Exchange(""), Frame(2, Bytes({2, 14})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({5, 2, 14}))), Frame(2, Bytes({2, 18})));
    EXPECT_EQ(Exchange(Frame(2, Bytes({7, 2, 18, 3}))), Frame(2, Bytes({2, 20})));
    const std::string last = Exchange(Frame(2, Bytes({5, 2, 20})));
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last.substr(0, 2), Bytes({2, 1})) << "a keep-alive at once";
    EXPECT_EQ(iProtocol->State(), CHarvenikAPI::KConnected);
    std::vector<int32_t> told;
    for (const TValue& v : iRecorder.iValues) told.push_back(v.iService);
    EXPECT_EQ(told, (std::vector<int32_t>{11, 14}));
    EXPECT_FALSE(iProtocol->Service(13)->iActive);
    // The unit's values.
    iRecorder.iValues.clear();
    Exchange(Frame(3, "abc") + Frame(5, "") + Frame(6, "z") + Frame(4, "ignored") + Bytes({254, 3, 1, 'q'}));
    ASSERT_EQ(iRecorder.iValues.size(), 4u);
    EXPECT_EQ(iRecorder.iValues[0].iService, 7);
    EXPECT_EQ(iRecorder.iValues[0].iText, "abc");
    EXPECT_EQ(iRecorder.iValues[1].iService, 9);
    EXPECT_EQ(iRecorder.iValues[2].iService, 10);
    EXPECT_EQ(iRecorder.iValues[3].iService, 7) << "the type in the second byte";
}

TEST_F(FramedTest, UnansweredQuestionIsAskedThreeTimesThenWaitsForHandshake) {
    Make(Table(7, 15));
    Handshake();
    EXPECT_EQ(Exchange(Frame(2, Bytes({1, 12}))), Frame(2, Bytes({5, 1, 12})) + Frame(2, Bytes({1, 14})));
    for (int again = 0; again < 2; ++again) {
        iClock.Advance(4999);
        EXPECT_EQ(Exchange(""), "");
        iClock.Advance(2);
        EXPECT_EQ(Exchange(""), Frame(2, Bytes({1, 14}))) << again;
    }
    iClock.Advance(5001);
    EXPECT_EQ(Exchange(""), "");
    EXPECT_EQ(iProtocol->State(), CHarvenikAPI::KWaiting);
    EXPECT_EQ(Exchange("$CNIMPR,V1.0"), "$CNIMPA,V1.0");
}

TEST_F(FramedTest, ValueFramesShortAndLong) {
    Make(Table(7, 15));
    Handshake();
    struct TCase {
        int32_t iService;
        size_t iLength;
        std::string iHeader;
    };
    const TCase cases[] = {
        {12, 300, Bytes({17, 1, 44})},  // type 8, two-byte length, high byte first
        {12, 200, Bytes({16, 200})},
        {11, 255, Bytes({14, 255})},
        {11, 256, Bytes({15, 1, 0})},
        {15, 0, Bytes({22, 0})},
    };
    for (const TCase& c : cases) {
        const std::string data(c.iLength, 'v');
        iProtocol->Send(c.iService, reinterpret_cast<const uint8_t*>(data.data()), int32_t(data.size()));
        EXPECT_EQ(iChannel.Take(), c.iHeader + data) << c.iService << " " << c.iLength;
    }
    iProtocol->Send(8, reinterpret_cast<const uint8_t*>("x"), 1);  // not one of the navigator's
    EXPECT_EQ(iChannel.Take(), "");
    // More than the buffer holds: not queued, the protocol starts over.
    const std::string big(2000, 'b');
    iProtocol->Send(12, reinterpret_cast<const uint8_t*>(big.data()), int32_t(big.size()));
    EXPECT_EQ(iChannel.Take(), "");
    EXPECT_EQ(iProtocol->State(), CHarvenikAPI::KWaiting);
}

TEST_F(FramedTest, KeepAliveEveryThreeSecondsWrapsAfter255) {
    Make(Table(7, 15));
    Handshake();
    std::vector<int> counters;
    for (int i = 0; i < 260; ++i) {
        iClock.Advance(3000);
        EXPECT_EQ(Exchange(""), "");
        iClock.Advance(1);
        const std::string frame = Exchange("");
        ASSERT_EQ(frame.size(), 3u);
        ASSERT_EQ(frame.substr(0, 2), Bytes({2, 1}));
        counters.push_back(uint8_t(frame[2]));
    }
    ExpectWrapsOnce(counters, 255);
}

// Hostile input: lengths beyond the data, a frame longer than the buffer,
// noise, a floods of frames; afterwards the unit is still served.
TEST_F(FramedTest, BadInputLeavesTheProtocolServing) {
    Make(Table(7, 15));
    Handshake();
    Exchange(Bytes({4, 200, 1, 2, 3}));   // a service message that claims 200 bytes
    Exchange(std::string(300, '\x01'));   // the rest arrives as garbage
    Exchange(Bytes({5, 0xFF, 0xFF}) + std::string(1500, 'n'));  // 65535 announced
    std::string noise;
    for (int i = 0; i < 100 * 1024; ++i) noise += char((i * 7919) & 0xFF);
    for (size_t at = 0; at < noise.size(); at += 128) iChannel.Unit(noise.substr(at, 128));
    for (int i = 0; i < 2000 && !iChannel.iChunks.empty(); ++i) iProtocol->Poll();
    iChannel.Take();
    if (iProtocol->State() != CHarvenikAPI::KConnected) {
        EXPECT_EQ(Exchange("$CNIMPR,V1.0"), "$CNIMPA,V1.0");
    }
    std::string flood;
    for (int i = 0; i < 300; ++i) flood += Frame(3, "v");
    iRecorder.iValues.clear();
    for (size_t at = 0; at < flood.size(); at += 128) iChannel.Unit(flood.substr(at, 128));
    for (int i = 0; i < 200 && !iChannel.iChunks.empty(); ++i) iProtocol->Poll();
    EXPECT_EQ(iRecorder.iValues.size(), 300u);
    iChannel.Take();
    EXPECT_EQ(Exchange(Frame(2, Bytes({2, 8}))), Frame(2, Bytes({7, 2, 8, 3})));
}

TEST_F(HeadUnitTest, TextBadInputLeavesTheProtocolServing) {
    Connect();
    std::string noise;
    for (int i = 0; i < 100 * 1024; ++i) noise += char('A' + (i * 31) % 26);
    for (size_t at = 0; at < noise.size(); at += 128) iChannel->Unit(noise.substr(at, 128));
    for (int i = 0; i < 2000 && !iChannel->iChunks.empty(); ++i) Pass(1);
    EXPECT_EQ(iChannel->Take(), "");
    // A line longer than the buffer is lost, not a fault; then the unit is
    // answered again.
    EXPECT_EQ(Exchange("\rAT+CSERVICE=0001\r"), "\r\nOK\r\n");
    std::string flood;
    for (int i = 0; i < 500; ++i) flood += "AT+CVALUE=0002,1\rAT+CVALUE=0002,0\r";
    EXPECT_EQ(Exchange(flood), "");
    EXPECT_EQ(Exchange("AT+CSERVICE=0009\r"), "\r\nERROR\r\n");
}

// The link recognises the framed protocol from the unit's first message,
// which it hands on: a handshake sent once is answered.
TEST_F(HeadUnitTest, FramedUnitThroughTheManager) {
    EXPECT_EQ(Exchange("xx$CNIMPR,V1.0"), "$CNIMPA,V1.0");
    EXPECT_EQ(iManager->Link()->Kind(), CWirelessUnitLink::KKindHarvenik);
    EXPECT_EQ(iHost.iDiagnostics.back(), "headunit: framed-protocol unit recognised");
    // Volume and request are not carried by this protocol.
    iManager->Link()->SetVolume(3);
    EXPECT_EQ(iChannel->Take(), "");
    EXPECT_EQ(Exchange(Frame(2, Bytes({1, 12}))), Frame(2, Bytes({7, 1, 12, 3})));
    Pass();
    Pass();
    EXPECT_EQ(iManager->Link()->Kind(), CWirelessUnitLink::KKindNone);
}

}  // namespace

}  // namespace head_unit_test

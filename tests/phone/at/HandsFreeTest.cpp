// The hands-free set against the stand-in phone: the service-level set-up
// with its exact commands, the indicator positions and the call states of
// the indicator events, dialling a cleaned number, the features, the hold
// list and what it refuses, ringing and caller identification, the call
// list, gains from the phone, the operator (a name reading like a result
// too), and a phone that never answers.
#include <gtest/gtest.h>

#include "foundation/active/Errors.h"
#include "phone/PhoneStackHost.h"
#include "phone/at/HFHandler.h"
#include "tests/phone/at/CommandSetLink.h"
#include "tests/support/Harness.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace hands_free_test {

using bluetooth_interface::CHFDelegate;
using bluetooth_interface::CHFHandler;
using bluetooth_interface::CHSDelegate;
using phonetest::TCommandSetLink;

namespace {

// Each character is decoded and cut to seven bits, so the result compares with plain literals.
// Expected texts have to stay within ASCII, as a character beyond it would come out as a different
// one.
std::string Text(const Tdes& aText) {
    std::string out;
    for (int32_t i = 0; i < aText.Length(); ++i) out += char(DecodeWideChar(aText.CharAt(i)) & 0x7F);
    return out;
}

// Callbacks append to vectors instead of keeping the last value, so a test that compares a whole
// vector also catches a report made twice. Nothing is cleared here: set-up leaves its own entries,
// and a test clears a vector before the step it wants to look at.
class CRecordingHandsFree : public CHFDelegate {
public:
    void OnCommandResult(int32_t aCode) override { iResults.push_back(aCode); }
    // The entry reads identity, ring, number, type, name, so a plain RING gives "0,1,,1," with
    // number and name empty. The type is read through its pointer and left unchanged.
    void OnIncomingCall(int32_t aIdentity, int32_t aRing, const Tdes& aNumber, int32_t* aType,
                        const Tdes& aName) override {
        iCalls.push_back(std::to_string(aIdentity) + "," + std::to_string(aRing) + "," + Text(aNumber) + "," +
                         std::to_string(*aType) + "," + Text(aName));
    }
    void OnSpeakerGain(int32_t aGain) override { iSpeaker.push_back(aGain); }
    void OnMicrophoneGain(int32_t aGain) override { iMicrophone.push_back(aGain); }
    void OnServiceLevel(int32_t aOk) override { iServiceLevel.push_back(aOk); }
    void OnServiceIndicator(int32_t aOn) override { iService.push_back(aOn); }
    void OnCallState(int32_t aState) override { iStates.push_back(aState); }
    void OnAudioConnected() override { ++iAudioOn; }
    void OnAudioDisconnected() override { ++iAudioOff; }
    // The entry reads count, held, active number, held number. An empty list therefore shows as
    // "0,0,,".
    void OnCallList(int32_t aCount, int32_t aHeld, const Tdes& aActive, const Tdes& aHeldNumber) override {
        iCallLists.push_back(std::to_string(aCount) + "," + std::to_string(aHeld) + "," + Text(aActive) + "," +
                             Text(aHeldNumber));
    }
    void OnAlert(int32_t aRing, int32_t) override { iAlerts.push_back(aRing); }
    void AddMissedCall(const Tdes& aName, const Tdes& aNumber) override { iMissed.push_back(Text(aNumber)); }
    void OnGatewayFeatures(int32_t aFeatures) override { iFeatures = aFeatures; }
    void SetPhoneMaker(const Tdes& aText) override { iMaker = Text(aText); }
    void SetPhoneModel(const Tdes& aText) override { iModel = Text(aText); }
    void OnOperatorName(Tbuf<32> aName) override { iOperators.push_back(Text(aName)); }
    void OnBattery(int32_t aValue) override { iBattery.push_back(aValue); }
    void OnSignal(int32_t aValue) override { iSignal.push_back(aValue); }
    void OnRoaming(int32_t aValue) override { iRoaming.push_back(aValue); }

    std::vector<int32_t> iResults, iSpeaker, iMicrophone, iServiceLevel, iService, iStates, iAlerts, iBattery,
        iSignal, iRoaming;
    std::vector<std::string> iCalls, iCallLists, iMissed, iOperators;
    // iFeatures starts at -1 because 0 is a real answer: the table in the first test has a phone
    // with no features at all.
    int32_t iAudioOn = 0, iAudioOff = 0, iFeatures = -1;
    std::string iMaker, iModel;
};

class THost : public bluetooth_interface::MPhoneStackHost {
public:
    int32_t HasDeviceFeature(int32_t aFeature) override { return aFeature == iFeature ? 1 : 0; }
    int32_t iFeature = 0;
};

// iHost is declared before iSet so that it is already built when the set's constructor receives
// its address. The delegate is attached in the constructor body, once all members exist, and
// Register hands the set to the link that drives it.
struct THandsFreeLink : TCommandSetLink {
    explicit THandsFreeLink(const std::string& aScenario = "", int32_t aFeature = 0)
        : TCommandSetLink(aScenario), iSet(&iHost) {
        iHost.iFeature = aFeature;
        iSet.SetHfDelegate(&iDelegate);
        Register({&iSet});
    }
    // Waits for a service-level report and then until the set has nothing more to send, so that
    // Sent() is complete when a test reads it. A report of 0 ends the first wait just as well as a
    // 1, so true does not mean that the set-up succeeded; tests check iServiceLevel for that.
    bool SetUp() {
        iSet.StartSetup();
        return Until([&] { return !iDelegate.iServiceLevel.empty(); }, 15000) && UntilQuiet({&iSet});
    }
    THost iHost;
    CHFHandler iSet;
    CRecordingHandsFree iDelegate;
};

// A fragment without outer braces, to be placed inside a scenario's "replies" object. The order
// service, call, callsetup gives the positions 1, 2 and 3. The J delimiter is needed because the
// text itself contains a bracket followed by a quote, which would end a plain raw string.
const char* const KThreeIndicators = R"J("AT+CIND=?": ["+CIND: (\"service\",(0,1)),(\"call\",(0,1)),(\"callsetup\",(0-3))", "OK"],
                                        "AT+CIND?": ["+CIND: 1,0,0", "OK"])J";

} // namespace

TEST(HandsFree, ServiceLevelSetUp) {
    // 361 is 256 + 64 + 32 + 8 + 1, so bits 0, 3, 5, 6 and 8 are set.
    THandsFreeLink link(R"({"state": {"ag_features": 361}})");
    ASSERT_TRUE(link.SetUp());
    // The whole list is compared, so order, repeats and extra commands all count. AT+CIND=? has to
    // precede AT+CIND?, because the first answer names the indicators and the second gives only
    // bare values in the same order. AT+CHLD=? is there because bit 0 of 361 is set.
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{"AT+BRSF=7", "AT+CIND=?", "AT+CIND?", "AT+CMER=3,0,0,1",
                                                     "AT+CHLD=?", "AT+CCWA=1", "AT+CLIP=1", "AT+NREC=0", "AT+VGS=8",
                                                     "AT+CLCC=?", "AT+CGMI", "AT+GMI", "AT+CGMM", "AT+GMM"}));
    EXPECT_EQ(link.iDelegate.iServiceLevel, (std::vector<int32_t>{1}));
    EXPECT_EQ(link.iDelegate.iFeatures, 361);
    // 361: three-way calling (bit 0) and bit 5; no echo cancelling (bit 1).
    EXPECT_TRUE(link.iSet.HasCapability(CHFHandler::KCapThreeWay));
    // This capability follows feature bit 5, value 32, despite the number in its name: in the
    // table below 32 alone sets it, while 1 and 2 do not.
    EXPECT_TRUE(link.iSet.HasCapability(CHFHandler::KCap256));
    EXPECT_FALSE(link.iSet.HasCapability(CHFHandler::KCapEchoCancelling));
    EXPECT_TRUE(link.iSet.HasCapability(CHFHandler::KCapCallerId));
    EXPECT_TRUE(link.iSet.HasCapability(CHFHandler::KCapSpeakerGain));
    EXPECT_TRUE(link.iSet.HasCapability(CHFHandler::KCapHoldMoreThanTwo));
    EXPECT_EQ(link.iSet.HighestHold(), 4);
    EXPECT_EQ(link.iDelegate.iSpeaker, (std::vector<int32_t>{8}));
    EXPECT_EQ(link.iDelegate.iMaker, "Examplephone");
    EXPECT_EQ(link.iDelegate.iModel, "Model One");
    // The stand-in's indicators: service, call, callsetup, battchg, signal, roam.
    for (int32_t which = 0; which < CHFHandler::KIndicatorCount; ++which)
        EXPECT_EQ(link.iSet.IndicatorPosition(which), which + 1);
    // Battery, signal and roaming come from the values read at set-up, without an event from the
    // phone, and each is reported once.
    EXPECT_EQ(link.iDelegate.iBattery, (std::vector<int32_t>{4}));
    EXPECT_EQ(link.iDelegate.iSignal, (std::vector<int32_t>{3}));
    EXPECT_EQ(link.iDelegate.iRoaming, (std::vector<int32_t>{0}));

    // Feature bits of other answers, as a table.
    const struct { int32_t iFeatures; bool iThreeWay, iEcho, i256; } features[] = {
        {0, false, false, false}, {1, true, false, false}, {2, false, true, false}, {32, false, false, true},
        {871, true, true, true},
    };
    for (const auto& f : features) {
        // Every row gets a link of its own, so no capability or sent command carries over from the
        // row before. 871 has bits 0, 1 and 5 among others and so sets all three columns.
        THandsFreeLink other(R"({"state": {"ag_features": )" + std::to_string(f.iFeatures) + "}}");
        ASSERT_TRUE(other.SetUp()) << f.iFeatures;
        EXPECT_EQ(other.iSet.HasCapability(CHFHandler::KCapThreeWay), f.iThreeWay ? 1 : 0) << f.iFeatures;
        EXPECT_EQ(other.iSet.HasCapability(CHFHandler::KCapEchoCancelling), f.iEcho ? 1 : 0) << f.iFeatures;
        EXPECT_EQ(other.iSet.HasCapability(CHFHandler::KCap256), f.i256 ? 1 : 0) << f.iFeatures;
        // Without three-way calling the hold list is not asked for.
        const auto sent = other.Sent();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "AT+CHLD=?"), f.iThreeWay ? 1 : 0) << f.iFeatures;
        // The service level is reached whatever the features are, even with none.
        EXPECT_EQ(other.iDelegate.iServiceLevel, (std::vector<int32_t>{1})) << f.iFeatures;
    }
}

TEST(HandsFree, IndicatorEventsGiveCallStates) {
    // The first piece is made a std::string because two character pointers cannot be joined with a
    // plus.
    THandsFreeLink link(std::string(R"({"state": {"ag_features": 361}, "replies": {)") + KThreeIndicators + "}}");
    ASSERT_TRUE(link.SetUp());
    EXPECT_EQ(link.iSet.IndicatorPosition(CHFHandler::KService), 1);
    EXPECT_EQ(link.iSet.IndicatorPosition(CHFHandler::KCall), 2);
    EXPECT_EQ(link.iSet.IndicatorPosition(CHFHandler::KCallSetup), 3);
    // Positions count from 1, so 0 marks an indicator the phone did not list.
    EXPECT_EQ(link.iSet.IndicatorPosition(CHFHandler::KBattery), 0);
    link.iDelegate.iStates.clear();
    // Taken before the events, so that the search for AT+CLCC below cannot be satisfied by a
    // command from the set-up.
    const size_t from = link.Sent().size();
    // The first number of an event is a position in the phone's own list, here 3 for callsetup and
    // 2 for call. The three events play a call being set up, the call coming up and the set-up
    // ending; the first of them adds no state.
    link.Phone("send +CIEV: 3,1");
    link.Phone("send +CIEV: 2,1");
    link.Phone("send +CIEV: 3,0");
    // The test does not ask for the list; the set sends AT+CLCC by itself after these events. The
    // states are compared as soon as that command is out.
    ASSERT_TRUE(link.UntilSent("AT+CLCC", from));
    // The call is up, then the set-up ends; the call does not end.
    EXPECT_EQ(link.iDelegate.iStates, (std::vector<int32_t>{CHFDelegate::KCallActive, CHFDelegate::KSetUpEnded}));
    ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
    link.Phone("send +CIEV: 1,0");
    link.Phone("send +CIEV: 2,0");
    // Three entries are the two from before plus the one for the ended call. The loss of service
    // goes to iService and adds no state.
    ASSERT_TRUE(link.Until([&] { return link.iDelegate.iStates.size() == 3; }));
    EXPECT_EQ(link.iDelegate.iStates.back(), CHFDelegate::KNoCall);
    // Only the event is in here: the service value 1 read at set-up was not passed on as a report.
    EXPECT_EQ(link.iDelegate.iService, (std::vector<int32_t>{0}));

    // Without a call set-up indicator: no three-way calling, no hold list.
    THandsFreeLink plain(R"J({"state": {"ag_features": 361}, "replies": {"AT+CIND=?": ["+CIND: (\"call\",(0,1)),(\"service\",(0,1))", "OK"], "AT+CIND?": ["+CIND: 0,1", "OK"]}})J");
    ASSERT_TRUE(plain.SetUp());
    // Bit 0 is set in 361, so the feature bit alone is not enough: the callsetup indicator has to
    // be listed as well.
    EXPECT_FALSE(plain.iSet.HasCapability(CHFHandler::KCapThreeWay));
    const auto sent = plain.Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "AT+CHLD=?"), 0);
    EXPECT_EQ(plain.iDelegate.iServiceLevel, (std::vector<int32_t>{1}));
}

TEST(HandsFree, DiallingAnsweringAndHangingUp) {
    // One link serves the whole test, so each part clears the vectors it looks at or takes a new
    // starting point in the sent commands. The scenario refuses exactly one dial command, used
    // further down.
    THandsFreeLink link(R"({"errors": ["ATD0000;"]})");
    ASSERT_TRUE(link.SetUp());
    link.iDelegate.iStates.clear();
    size_t from = link.Sent().size();
    // Cleaning drops the spaces, brackets and hyphen and keeps the leading plus, which leaves
    // +15555550123. The semicolon the set adds makes it a voice call.
    ASSERT_EQ(link.iSet.Dial("+1 (555) 555-0123"), KErrNone);
    ASSERT_TRUE(link.UntilSent("ATD+15555550123;", from));
    // UntilSent shows only that the command went out; the state comes with the phone's answer,
    // hence a second wait.
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iStates.empty(); }));
    EXPECT_EQ(link.iDelegate.iStates[0], CHFDelegate::KDialAccepted);
    // What is not a number is not dialled; nothing of it reaches the phone.
    EXPECT_EQ(link.iSet.Dial(std::string(60, '1').c_str()), KErrArgument);
    EXPECT_EQ(link.iSet.Dial("abc"), KErrArgument);
    from = link.Sent().size();
    // Only "12" survives the cleaning. If the line break got through, it would end the dial
    // command and ATH would reach the phone as a command of its own.
    ASSERT_EQ(link.iSet.Dial("12\r\nATH;"), KErrNone);
    ASSERT_TRUE(link.UntilSent("ATD12;", from));
    ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
    EXPECT_EQ(link.Sent().back(), "ATD12;");
    // A refused number.
    ASSERT_EQ(link.iSet.Dial("0000"), KErrNone);
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iResults.empty(); }));
    // iResults has not been cleared since the link was made, so this also shows that the set-up
    // and the accepted dials reported nothing here.
    EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CHSDelegate::KDialRefused}));

    // Ringing: two rings are one alert; the caller's identity; answering.
    ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
    link.iDelegate.iAlerts.clear();
    link.iDelegate.iCalls.clear();
    link.Phone("send RING");
    link.Phone("send +CLIP: \"+4930123456\",145,,,\"Anna\"");
    link.Phone("send RING");
    ASSERT_TRUE(link.Until([&] { return link.iDelegate.iCalls.size() == 3; }));
    // The first RING is reported with ring 1, +CLIP follows with identity 1 and the number and
    // name, and the second RING comes with ring 0. Only the first adds to iAlerts.
    EXPECT_EQ(link.iDelegate.iCalls, (std::vector<std::string>{"0,1,,1,", "1,0,+4930123456,1,Anna", "0,0,,1,"}));
    EXPECT_EQ(link.iDelegate.iAlerts, (std::vector<int32_t>{1}));
    EXPECT_EQ(link.iSet.IsRinging(), 1);
    link.iDelegate.iStates.clear();
    link.iSet.Answer();
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iStates.empty(); }));
    EXPECT_EQ(link.iDelegate.iStates[0], CHFDelegate::KAnswerAccepted);
    EXPECT_EQ(link.iSet.IsRinging(), 0);
    from = link.Sent().size();
    link.iSet.HangUp();
    ASSERT_TRUE(link.UntilSent("AT+CHUP", from));
    // Results the phone sends on its own.
    link.iDelegate.iResults.clear();
    for (const char* line : {"NO CARRIER", "BUSY", "NO DIALTONE", "NO ANSWER"}) link.Phone(std::string("send ") + line);
    ASSERT_TRUE(link.Until([&] { return link.iDelegate.iResults.size() == 4; }));
    // The codes follow the order sent: NO CARRIER is 5, BUSY 6, NO DIALTONE 7 and NO ANSWER 8.
    EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{5, 6, 7, 8}));
    // Gains the phone sets.
    link.Phone("send +VGS=11");
    link.Phone("send +VGM=6");
    // The microphone gain was sent last, so once it has arrived the speaker gain before it has
    // been handled too.
    ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iMicrophone.empty(); }));
    // Only the last entry is compared, as the set-up already reported a speaker gain.
    EXPECT_EQ(link.iDelegate.iSpeaker.back(), 11);
    EXPECT_EQ(link.iDelegate.iMicrophone, (std::vector<int32_t>{6}));
}

TEST(HandsFree, HoldListAndCallList) {
    {
        THandsFreeLink link(R"J({"state": {"ag_features": 361}, "replies": {"AT+CHLD=?": ["+CHLD: (0,1,2)", "OK"]}})J");
        ASSERT_TRUE(link.SetUp());
        EXPECT_EQ(link.iSet.HighestHold(), 2);
        EXPECT_FALSE(link.iSet.HasCapability(CHFHandler::KCapHoldMoreThanTwo));
        const size_t from = link.Sent().size();
        // The argument is not the number sent: 5 goes out as AT+CHLD=0. 3 lies beyond this phone's
        // list of 0 to 2 and is refused at once, as is 6, and neither leaves a command behind.
        EXPECT_EQ(link.iSet.CallHold(5, 0), KErrNone);
        EXPECT_EQ(link.iSet.CallHold(3, 0), KErrNotSupported);
        EXPECT_EQ(link.iSet.CallHold(6, 0), KErrNotSupported);
        ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
        EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CHLD=0"}));
    }
    {
        // Releasing refused: swapped instead; a conference refused and one joined.
        THandsFreeLink link(R"({"state": {"ag_features": 361}, "errors": ["AT+CHLD=1"]})");
        ASSERT_TRUE(link.SetUp());
        const size_t from = link.Sent().size();
        // KErrNone says only that the request was taken. The phone's refusal comes later, and the
        // set then sends AT+CHLD=2 by itself.
        ASSERT_EQ(link.iSet.CallHold(1, 0), KErrNone);
        ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
        EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CHLD=1", "AT+CHLD=2"}));
        link.iDelegate.iStates.clear();
        ASSERT_EQ(link.iSet.CallHold(3, 0), KErrNone);
        ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
        EXPECT_EQ(link.iDelegate.iStates, (std::vector<int32_t>{CHFDelegate::KConferenceJoined}));
    }
    {
        THandsFreeLink link(R"J({"state": {"ag_features": 361}, "replies": {"AT+CLCC": ["+CLCC: 1,1,0,0,0,\"+4930111\",145", "+CLCC: 2,0,1,0,0,\"0301234\",129", "OK"]}, "errors": ["AT+CHLD=3"]})J");
        ASSERT_TRUE(link.SetUp());
        ASSERT_EQ(link.iSet.QueryCallList(0), KErrNone);
        ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iCallLists.empty(); }));
        // The third field of a +CLCC line is the call's state, 0 for active and 1 for held. Two
        // calls with one held give "2,1", then the active number and the held one.
        EXPECT_EQ(link.iDelegate.iCallLists, (std::vector<std::string>{"2,1,+4930111,0301234"}));
        link.iDelegate.iResults.clear();
        ASSERT_EQ(link.iSet.CallHold(3, 0), KErrNone);
        ASSERT_TRUE(link.UntilQuiet({&link.iSet}));
        EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CHSDelegate::KConferenceRefused}));
        // A waiting call with three-way calling is an incoming call.
        link.iDelegate.iCalls.clear();
        link.Phone("send +CCWA: \"+4940999\",145,1,\"Ben\"");
        ASSERT_TRUE(link.Until([&] { return !link.iDelegate.iCalls.empty(); }));
        // Number and name arrive together in one report with ring 1, unlike the separate reports
        // for RING and +CLIP.
        EXPECT_EQ(link.iDelegate.iCalls, (std::vector<std::string>{"0,1,+4940999,1,Ben"}));
    }
}

TEST(HandsFree, TheOperatorAndANameThatReadsLikeAResult) {
    // The device asks for the operator's name at set-up.
    for (const char* name : {"Test Net", "ERROR", "OK Mobile"}) {
        // The host feature is what makes the set ask for the operator. The name stands inside the
        // +COPS answer, so "ERROR" there must not fail the command and "OK Mobile" must not end
        // it.
        THandsFreeLink link(std::string(R"({"state": {"operator": ")") + name + R"("}})",
                            CHFHandler::KFeatureLateCallList);
        ASSERT_TRUE(link.SetUp()) << name;
        EXPECT_EQ(link.iDelegate.iServiceLevel, (std::vector<int32_t>{1})) << name;
        EXPECT_EQ(link.iDelegate.iOperators, (std::vector<std::string>{name}));
        const auto sent = link.Sent();
        EXPECT_EQ(sent[1], "AT+CIND=?");
        // AT+COPS=3,0 selects the long name format, so it has to go out before the query that
        // closes the list.
        EXPECT_NE(std::find(sent.begin(), sent.end(), "AT+COPS=3,0"), sent.end());
        EXPECT_EQ(sent.back(), "AT+COPS?");
        EXPECT_EQ(link.iSet.IndicatorFlags() & 8u, 8u);
    }
}

TEST(HandsFree, APhoneThatNeverAnswers) {
    // Created before the link, so the clock is virtual from the link's first step and outlasts it.
    test::ScopedVirtualClock clock;
    THandsFreeLink link(R"({"silent": ["*"]})");
    // SetUp() is not used here, as it waits for a report that comes only after the clock has been
    // moved.
    link.iSet.StartSetup();
    // A command must be in flight before the clock jumps, otherwise there is nothing to time out.
    ASSERT_TRUE(link.Until([&] { return link.iSet.IsWaiting() == 1; }));
    clock->Advance(30000);
    link.iPoller.RunL();
    EXPECT_EQ(link.iDelegate.iServiceLevel, (std::vector<int32_t>{0}));
    // A single timeout ends the whole set-up; the remaining commands are not tried one after
    // another.
    EXPECT_EQ(link.iDelegate.iResults, (std::vector<int32_t>{CHSDelegate::KTimedOut}));
    EXPECT_FALSE(link.iSet.IsSettingUp());
}

namespace {

// A delegate that asks for the call list whenever it is polled.
class CPollingHandsFree : public CRecordingHandsFree {
public:
    // The answer is written at every poll, and iWantList at 0 declines the list.
    void PollCallList(int32_t& aRequested) override {
        ++iPolls;
        aRequested = iWantList;
    }
    int32_t iPolls = 0, iWantList = 0;
};

} // namespace

TEST(HandsFree, StatusAndCallListPolling) {
    test::ScopedVirtualClock clock;
    TCommandSetLink link(R"({"state": {"ag_features": 361}})");
    THost host;
    host.iFeature = CHFHandler::KFeatureLateCallList;  // the operator is asked for
    CHFHandler set(&host);
    CPollingHandsFree delegate;
    set.SetHfDelegate(&delegate);
    link.Register({&set});
    set.StartSetup();
    ASSERT_TRUE(link.Until([&] { return !delegate.iServiceLevel.empty(); }, 15000));
    ASSERT_TRUE(link.UntilQuiet({&set}));
    // Polling on: the signal, battery and roaming indicators and the operator.
    size_t from = link.Sent().size();
    set.SetStatusPolling(1);
    ASSERT_TRUE(link.UntilQuiet({&set}));
    // Switching polling on asks once for each of the three indicators, then for the operator.
    EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CIND?", "AT+CIND?", "AT+CIND?", "AT+COPS?"}));
    // A minute on: the indicators and the operator again; on the way the
    // call list is offered to the delegate every five seconds.
    from = link.Sent().size();
    delegate.iPolls = 0;
    // Twelve steps of 5001 ms make 60,012 ms, just past the minute, while each step just passes
    // five seconds. Waiting for quiet in every step lets each offer be made before the next jump.
    for (int32_t step = 0; step < 12; ++step) {
        clock->Advance(5001);
        ASSERT_TRUE(link.UntilQuiet({&set}));
    }
    EXPECT_EQ(delegate.iPolls, 12);
    // The minute's refresh needs one AT+CIND? for all indicators, not three. No AT+CLCC appears,
    // because the delegate declined all twelve offers.
    EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CIND?", "AT+COPS?"}));
    // The delegate wants the list.
    from = link.Sent().size();
    delegate.iWantList = 1;
    clock->Advance(5001);
    ASSERT_TRUE(link.UntilQuiet({&set}));
    EXPECT_EQ(link.SentFrom(from), (std::vector<std::string>{"AT+CLCC"}));
    EXPECT_EQ(delegate.iCallLists, (std::vector<std::string>{"0,0,,"}));
}

}  // namespace hands_free_test

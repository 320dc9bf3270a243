// The feature service between two peers on the navigator's own device
// features, and call control with a hands-free delegate that keeps what the
// phone screens would hear: the Part's exchanges, decoded from what the
// navigator's end sent to each peer's Male proxy.
#include <gtest/gtest.h>

#include "ServicesFakes.h"
#include "reflection/services/CallControl.h"
#include "reflection/services/FeatureFemale.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace feature_and_call_control_test {

using namespace reflection;
using namespace reflection_test;

namespace {

using TStates = std::vector<std::pair<uint64_t, uint64_t>>;

TStates States(TPeerMale& aPeer) {
    TStates out;
    for (const TDelivery& d : aPeer.Answers()) out.emplace_back(d.iArguments[0].iInt, d.iArguments[1].iInt);
    return out;
}

class TFeatures : public CPNDFeatures {
public:
    using CPNDFeatures::CPNDFeatures;
};

} // namespace

TEST(FeatureService, TwoPeers) {
    TFeatures features;
    features.SetFeature(KFeatureHandsfree, 1);
    TServicesHost host;
    host.iFeatures = &features;
    CFeatureFemale feature(host);
    TPeerMale a(68), b(68);
    feature.RegisterPeer(a.As<IFeatureMale>());
    feature.RegisterPeer(b.As<IFeatureMale>());
    EXPECT_EQ(States(a), (TStates{{1, 1}}));  // every published feature at registration
    EXPECT_EQ(States(b), (TStates{{1, 1}}));

    feature.SetFeatureState(a.As<IFeatureMale>(), 7, 1);
    feature.SetFeatureState(a.As<IFeatureMale>(), 1, 3);
    EXPECT_EQ(States(a), (TStates{{7, 9}, {1, 9}}));
    EXPECT_EQ(features.Value(KFeatureHandsfree), 1);

    // Off at A's asking: A answered, B told nothing.
    feature.SetFeatureState(a.As<IFeatureMale>(), 1, 0);
    EXPECT_EQ(features.Value(KFeatureHandsfree), 0);
    EXPECT_EQ(States(a), (TStates{{1, 0}}));
    EXPECT_EQ(States(b), TStates{});
    EXPECT_EQ(host.iSaves, std::vector<int32_t>{2});

    // Back to the start-up state: a real change, which both hear before
    // A's answer.
    feature.SetFeatureState(a.As<IFeatureMale>(), 1, 2);
    EXPECT_EQ(features.Value(KFeatureHandsfree), 1);
    EXPECT_EQ(States(a), (TStates{{1, 1}, {1, 1}}));
    EXPECT_EQ(States(b), (TStates{{1, 1}}));

    // A change made on the device reaches every peer; one unregistered no more.
    EXPECT_EQ(feature.UnregisterPeer(b.As<IFeatureMale>()), 1);
    features.SetFeature(KFeatureHandsfree, 0);
    EXPECT_EQ(States(a), (TStates{{1, 0}}));
    EXPECT_EQ(States(b), TStates{});
    features.SetFeature(KFeatureHandsfree, 0);  // unchanged: nothing
    EXPECT_EQ(States(a), TStates{});
}

namespace {

class TDelegate : public bluetooth_interface::CHFDelegate {
public:
    void OnIncomingCall(int32_t aIdentity, int32_t aRing, const Tdes& aNumber, int32_t*, const Tdes&) override {
        Tbuf<80> copy;
        copy.Copy(aNumber);
        iIncoming.push_back({aIdentity, aRing, copy.PtrZ()});
    }
    void OnCallState(int32_t aState) override { iStates.push_back(aState); }
    void OnAlert(int32_t, int32_t) override { iStates.push_back(-3); }  // the ringing report
    void OnAudioConnected() override { iStates.push_back(-3); }
    struct TIncoming {
        int32_t iIdentity, iRing;
        std::string iNumber;
        bool operator==(const TIncoming&) const = default;
    };
    std::vector<TIncoming> iIncoming;
    std::vector<int32_t> iStates;
};

std::vector<std::string> Sent(TPeerMale& aPeer) {
    std::vector<std::string> out;
    for (const TDelivery& d : aPeer.Answers()) {
        std::string line = d.iMethod ? d.iMethod->iName : "?";
        for (const TValue& v : d.iArguments) {
            line += " ";
            if (!v.iBytes.empty()) line += v.iBytes;
            else if (!v.iItems.empty()) {
                line += "[";
                for (const TValue& item : v.iItems) line += std::to_string(item.iInt) + (&item == &v.iItems.back() ? "" : ",");
                line += "]";
            } else line += std::to_string(v.iInt);
        }
        out.push_back(line);
    }
    return out;
}

struct CallControl : testing::Test {
    void SetUp() override {
        iHandler.SetHfDelegate(&iDelegate);
        iService.SetHandler(&iHandler);
        iService.RegisterPeer(iPeer.As<ICallControlMale>());
    }
    ICallControlMale* Peer() { return iPeer.As<ICallControlMale>(); }
    CCallControlFemale iService;
    CCallControlHandler iHandler{iService};
    TDelegate iDelegate;
    TPeerMale iPeer{69};
};

} // namespace

TEST_F(CallControl, IncomingCallsAndRefusals) {
    iService.Call(Peer(), 3, "tel:+31201234567;phone-context=x");
    ASSERT_EQ(iDelegate.iIncoming.size(), 1u);
    EXPECT_EQ(iDelegate.iIncoming[0].iNumber, "+31201234567");
    EXPECT_EQ(iDelegate.iStates, (std::vector<int32_t>{-3}));  // ringing reported once
    EXPECT_EQ(Sent(iPeer), std::vector<std::string>{});
    // Addresses without a scheme, and a second call while one rings.
    iService.Call(Peer(), 4, "0201234567");
    iService.Call(Peer(), 5, ":0201234567");
    iService.Call(Peer(), 6, "tel:999");
    EXPECT_EQ(Sent(iPeer), (std::vector<std::string>{"Hangup 4 3", "Hangup 5 3", "Hangup 6 4"}));
    ASSERT_EQ(iDelegate.iIncoming.size(), 2u);
    EXPECT_EQ(iDelegate.iIncoming[1], (TDelegate::TIncoming{0, 1, "tel:999"}));  // a waiting call
    // Unknown calls are still released; a release frees an ended call.
    iService.Hangup(Peer(), 77, 1);
    iService.Release(Peer(), 4);
    EXPECT_EQ(Sent(iPeer), std::vector<std::string>{"Release 77"});
    EXPECT_EQ(iService.FindCall(Peer(), 4), nullptr);
    ASSERT_NE(iService.FindCall(Peer(), 5), nullptr);
    // The user answers: the peer hears Accept; tones go to the active call;
    // hanging up ends it with reason 1.
    iHandler.Answer();
    EXPECT_EQ(Sent(iPeer), std::vector<std::string>{"Accept 3"});
    EXPECT_EQ(iService.FindCall(Peer(), 3)->iState, CCallControlFemale::ECallActive);
    iHandler.SendDtmf('#');
    iHandler.SendDtmf('E');
    iHandler.SendDtmf('7');
    EXPECT_EQ(Sent(iPeer), (std::vector<std::string>{"SendTones 3 [15]", "SendTones 3 [7]"}));
    iDelegate.iStates.clear();
    iHandler.HangUp();
    EXPECT_EQ(Sent(iPeer), std::vector<std::string>{"Hangup 3 1"});
    // The unit hears at once that no call is left, before any release.
    EXPECT_EQ(iDelegate.iStates, std::vector<int32_t>{0});
    iService.Release(Peer(), 3);
    EXPECT_EQ(iService.FindCall(Peer(), 3), nullptr);
    // A report with a number in use: ended, refused with reason 4.
    iService.Call(Peer(), 8, "tel:1");
    iService.Call(Peer(), 8, "tel:1");
    EXPECT_EQ(Sent(iPeer), std::vector<std::string>{"Hangup 8 4"});
    EXPECT_EQ(iService.FindCall(Peer(), 8)->iState, CCallControlFemale::ECallEnded);
}

TEST_F(CallControl, DialsAndHolds) {
    EXPECT_EQ(iHandler.Dial("(020) 555-12 34"), 0);
    EXPECT_EQ(Sent(iPeer), std::vector<std::string>{"Call 128 tel:0205551234"});
    EXPECT_EQ(iHandler.Dial(std::string(60, '1').c_str()), KErrArgument);
    EXPECT_EQ(Sent(iPeer), std::vector<std::string>{});
    // Connected; dialling again holds 128 and places 129.
    iService.Accept(Peer(), 128);
    EXPECT_EQ(iService.FindCall(Peer(), 128)->iState, CCallControlFemale::ECallActive);
    EXPECT_EQ(iHandler.Dial("+33 1 23"), 0);
    EXPECT_EQ(Sent(iPeer), (std::vector<std::string>{"Hold 128", "Call 129 tel:+33123"}));
    // Swapping takes 128 back and holds 129 once it is connected.
    iService.Accept(Peer(), 129);
    EXPECT_EQ(iService.FindCall(Peer(), 129)->iState, CCallControlFemale::ECallActive);
    iHandler.CallHold(2, 0);
    EXPECT_EQ(Sent(iPeer), (std::vector<std::string>{"Hold 129", "Accept 128"}));
    EXPECT_EQ(iHandler.CallHold(3, 0), KErrNotSupported);
    // The peer going away drops its calls without messages.
    iDelegate.iStates.clear();
    iService.UnregisterPeer(Peer());
    EXPECT_EQ(Sent(iPeer), std::vector<std::string>{});
    EXPECT_EQ(iDelegate.iStates, std::vector<int32_t>{0});
    EXPECT_EQ(iService.PeerCount(), 0);
    EXPECT_EQ(iHandler.Dial("123"), 0);  // no peer: nothing placed
}

// Every one of a peer's own call numbers in use: the next dial places
// nothing rather than searching for ever.
TEST_F(CallControl, CallNumbersRunOut) {
    for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(iService.PlaceCall("tel:1"), 1) << i;
    EXPECT_EQ(iService.PlaceCall("tel:1"), 0);
    const std::vector<std::string> sent = Sent(iPeer);
    ASSERT_EQ(sent.size(), 128u);
    EXPECT_EQ(sent.back(), "Call 255 tel:1");
}

}  // namespace feature_and_call_control_test

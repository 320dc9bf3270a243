// The RDS-TMC chain against the receiver stand-in (tools/tmcpeer, a frame
// writer and reader of its own) on Monaco: the tuner connects and greets,
// announces the country, asks for traffic; the peer's receiver information,
// station, station list and traffic arrive; the traffic becomes incidents of
// the store decoded on Boulevard des Moulins, texts carry the quantity; the
// station list lands in settings words 828 to 833; tuning to a station the
// peer knows and to one it does not (the flash), word 825, and the kill.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/traffic/TmcPeer.h"
#include "tests/traffic/TrafficWorld.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "traffic/sources/RdsProvider.h"
#include "traffic/sources/TrafficFactories.h"
#include "traffic/sources/TrafficStrategies.h"
#include "traffic/store/TrafficInformationManager.h"

namespace {

// The world with the real RDS source, English texts for the few the chain
// formats, a vehicle in Monaco and the receiver's link.
class TRdsWorld : public test::TTrafficWorld {
public:
    TRdsWorld() {
        if (!IsOpen()) return;
        Manager().RegisterFactory(5, [] { return new CRDSTrafficFactory; });
    }
    std::string Text(const char* aId) override {
        const std::string id = aId;
        if (id == "StrRDSTMCNoStationFound") return "No station found at %d.%d MHz";
        if (id == "StrUnitaMeters") return "m";
        if (id == "StrInfoUpToDate") return "Up to date";
        return id;
    }
    std::string CurrentCountry() override { return "MCO"; }
    std::string TmcEventPhrase(int32_t aCode) override {
        return aCode == 101 ? "queue (Q) long" : aCode == 401 ? "closed" : std::string();
    }
    void AttachReceiverLink(int32_t aOn) override {
        if (aOn) Manager().OnConnectionAvailable(&iReceiver);
        else Manager().ReleaseConnection(&iReceiver);
    }
    CDesktopDataLink iReceiver{2};
};

// Scheduler passes with a little real time for the peer and virtual time
// for the tuner's rhythm, until aDone holds (at most aPasses).
template <class F> bool RunUntil(TRdsWorld& aWorld, F&& aDone, int32_t aPasses = 3000) {
    for (int32_t k = 0; k < aPasses; ++k) {
        if (aDone()) return true;
        aWorld.Planning().Scheduler().RunPass();
        test::TVirtualTrafficClock::Advance(200);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return aDone();
}

const char KIncidents[] = R"([
  {"number": 7, "table": "MC1", "location": 101, "extent": 2, "direction": 0, "kind": 1,
   "speed1": 20, "delay": 4, "length": 1,
   "events": [{"code": 101, "type": 9, "value": 15, "exponent": -1}]},
  {"number": 8, "table": "MC1", "location": 104, "extent": 1, "direction": 0, "kind": 8, "long_lived": 1,
   "events": [{"code": 401, "type": 255}]}
])";

TEST(ReceiverPeerMonaco, TheTunerAndTheRdsSourceAgainstTheStandIn) {
    test::TVirtualTrafficClock clock;
    TRdsWorld world;
    ASSERT_TRUE(world.IsOpen()) << world.Error();
    test::TTmcPeer peer(KIncidents, {"--frequency", "10790", "--label", "STATION1", "--stations", "10790,10450,9870"});
    ASSERT_GT(peer.Port(), 0);

    CTrafficManager& manager = world.Manager();
    manager.MarkChanged();
    CRDSTMCTuner* tuner = manager.GetTuner();
    ASSERT_NE(tuner, nullptr);
    tuner->Link().SetAddress(peer.Address());
    EXPECT_EQ(manager.HandleCommand("activaterdstmc"), 1);
    ASSERT_EQ(manager.IsActive(), 1);
    ASSERT_NE(dynamic_cast<CTrafficProviderRDS*>(manager.Provider()), nullptr);
    ASSERT_NE(dynamic_cast<CTrafficUIStrategyRDS*>(manager.Strategy()), nullptr);

    // The traffic reaches the store, decoded on the map.
    ASSERT_TRUE(RunUntil(world, [&] { return manager.IncidentCount() == 2 && manager.Store()->IsIdle(); }))
        << manager.IncidentCount() << " incidents; tuning state " << tuner->TuningState();
    EXPECT_EQ(tuner->TuningState(), ETuningTuned);
    EXPECT_STREQ(tuner->Label(), "STATION1");
    EXPECT_EQ(tuner->CurrentFrequency(), 10790);
    EXPECT_EQ(tuner->TunedBefore(), 1);
    EXPECT_EQ(tuner->PollInterval(), 10);  // the fast polls after reaching a station
    const CTrafficIncident* queue = manager.IncidentAt(manager.FindIncident(KIncidentClass1 | 7));
    const CTrafficIncident* closure = manager.IncidentAt(manager.FindIncident(KIncidentClass2 | 8));
    ASSERT_NE(queue, nullptr);
    ASSERT_NE(closure, nullptr);
    EXPECT_GE(queue->iNodeCount, 2);
    EXPECT_GE(closure->iNodeCount, 2);
    EXPECT_EQ(closure->iKind, KKindClosure);
    EXPECT_EQ(queue->iAbsoluteSpeed, 1);
    EXPECT_EQ(queue->iReportedSpeed, 2000);
    EXPECT_EQ(queue->iReportedDelay, 4 * 6000);
    // Its text: the phrase with its quantity.
    manager.Provider()->RequestDetails(queue->iId);
    ASSERT_NE(queue->iTexts, nullptr);
    EXPECT_STREQ(queue->iTexts->iDescription.PtrZ(), "Queue 1.5 m long");
    EXPECT_STRNE(queue->iTexts->iFrom.PtrZ(), "");

    // The provider is up to date; the strategy says so.
    EXPECT_EQ(manager.Provider()->Status(), EProviderUpToDate);
    EXPECT_EQ(manager.StatusText(), "Up to date");
    EXPECT_EQ(manager.IsReceiving(), 1);

    // The station list: two stations to a word, and the byte count.
    EXPECT_EQ(uint32_t(world.SettingsWord(828)), 10790u | 10450u << 16);
    EXPECT_EQ(uint32_t(world.SettingsWord(829)), 9870u);
    EXPECT_EQ(world.SettingsWord(830), 0);
    EXPECT_EQ(world.SettingsWord(833), 6);

    // A station the peer knows: tuned, no message; one it does not: it
    // stays where it is and the driver is told.
    EXPECT_EQ(manager.TuneReceiver(10450), 1);
    EXPECT_EQ(world.SettingsWord(825), 10450);
    EXPECT_EQ(tuner->TuningState(), ETuningSearching);
    ASSERT_TRUE(RunUntil(world, [&] { return tuner->TuningState() == ETuningTuned; }));
    EXPECT_EQ(tuner->CurrentFrequency(), 10450);
    EXPECT_TRUE(world.iMessages.empty());
    EXPECT_EQ(manager.TuneReceiver(10790 + 3), 1);
    ASSERT_TRUE(RunUntil(world, [&] { return !world.iMessages.empty(); }));
    EXPECT_EQ(world.iMessages.back(), "No station found at 107.93 MHz");
    EXPECT_EQ(tuner->CurrentFrequency(), 10450);
    EXPECT_EQ(tuner->RequestedFrequency(), -1);

    // The receiver goes: the kill reaches the peer.
    EXPECT_EQ(manager.HandleCommand("DeactivateRDSTMC"), 1);
    for (int k = 0; k < 200 && peer.Count("\"id\": 30") == 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // What the peer saw: the greeting, the country, the requests, the tunings, the kill.
    // (Under load a 1 ms greeting can fail: the tuner connects again.)
    EXPECT_GE(peer.Count("\"event\": \"greeting\", \"version\": 65537, \"identity\": [1, 1]"), 1);
    EXPECT_GE(peer.Count("\"country\": \"MCO\""), 1);
    EXPECT_GE(peer.Count("\"event\": \"received\", \"id\": 40"), 1);
    EXPECT_EQ(peer.Count("\"id\": 90, \"frequency\": 10450"), 1);
    EXPECT_EQ(peer.Count("\"id\": 90, \"frequency\": 10793"), 1);
    EXPECT_EQ(peer.Count("\"event\": \"received\", \"id\": 30"), 1);
    EXPECT_EQ(peer.Count("bad frame"), 0);
    for (int id : {80, 70, 95, 10}) EXPECT_GE(peer.Count("\"event\": \"sent\", \"id\": " + std::to_string(id)), 1) << id;
}

}  // namespace

// A traffic manager in a planning world on the Monaco map: the map with its
// TMC tables, the route planning of the planrun tool (its route, avoid
// list, planning handler and scheduler), a vehicle standing at the route's
// start, an open data link, and a source of our own whose provider hands
// the store the batches of events a test writes. The environment records
// the messages, sounds and re-plans traffic asks for; its clock is virtual.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/connection/DataConnection.h"
#include "tests/foundation/files/FileTestSupport.h"
#include "tools/planrun/PlanRun.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/store/TrafficManager.h"
#include "traffic/store/TrafficServices.h"

namespace test {

// The virtual clock: set for the life of the object.
class TVirtualTrafficClock {
public:
    TVirtualTrafficClock();
    ~TVirtualTrafficClock();
    static void Advance(int64_t aMs);
    static int64_t Now();
};

class TScriptedProvider : public CTrafficProvider {
public:
    using CTrafficProvider::CTrafficProvider;
    void RunL() override {}
    void CancelDetails() override {}
    void Cancel() override { ++iCancels; }
    void Refresh() override {}
    void Stop() override { iStatus = EProviderNone; }
    int32_t UpdateArea(int32_t aX, int32_t aY, int32_t aReason) override {
        iAreas.push_back({aX, aY, aReason});
        return iAreaAnswer;
    }
    // The incidents whose texts were asked for.
    void RequestDetails(uint32_t aId) override { iDetailsAsked.push_back(aId); }
    int32_t Status() override { return iStatus; }
    void OnUpdateProcessed() override { ++iProcessed; }
    void Start() override { iStatus = EProviderReceiving; }
    // A new batch: the events are written by aFill into the manager's pool.
    void Deliver(const std::vector<CTrafficEvent>& aEvents, int32_t aReplace1 = 0, int32_t aReplace2 = 0);
    int32_t iProcessed = 0;
    int32_t iCancels = 0;
    std::vector<uint32_t> iDetailsAsked;
    // The areas asked for (x, y, reason) and the answer given.
    std::vector<std::vector<int32_t>> iAreas;
    int32_t iAreaAnswer = 0;
};

class TPlainStrategy : public CTrafficUIStrategy {
public:
    int32_t CheckCanShow(std::string*, int32_t*) override { return 1; }
    int32_t ShouldRequestUpdate() override { return 0; }
    int32_t StatusIcon() override { return 1; }
    std::string StatusText() override { return "receiving"; }
    int32_t IsReceiving() override { return iReceiving; }
    int32_t UpdateIntervalSeconds() override { return 60; }
    int32_t DataTimeLimit(int32_t aLevel) override { return aLevel == 1 ? 900 : 1800; }
    int32_t iReceiving = 1;
};

class TTrafficWorld : public MTrafficEnvironment, public MTrafficVehicle {
public:
    // Opens the Monaco map with its TMC tables (aError on failure).
    TTrafficWorld();
    ~TTrafficWorld() override;
    bool IsOpen() const { return iOpen; }
    const std::string& Error() const { return iError; }

    // Starts the manager on an open link with the scripted source.
    void StartTraffic();
    // Hands a batch to the store and runs the scheduler until it is idle.
    void Deliver(const std::vector<CTrafficEvent>& aEvents, int32_t aReplace1 = 0, int32_t aReplace2 = 0);
    // Plans a route between two points (degrees); true when one was built.
    bool Plan(const TPoint& aFrom, const TPoint& aTo);
    void RunScheduler(int32_t aPasses = 100000);

    CTrafficManager& Manager() { return *iManager; }
    planrun::CPlanRunEnvironment& Planning() { return iPlanning; }
    CData& Data() { return iPlanning.Data(); }
    TScriptedProvider* Provider() { return iProvider; }

    // ---- MTrafficEnvironment
    MTrafficMap* Map() override { return iOpen ? &iPlanning.Data() : nullptr; }
    CAvoid* AvoidList() override { return iPlanning.Avoid(); }
    CRouteBase* Route() override;
    MTrafficVehicle* Vehicle() override { return this; }
    int32_t CanReplanForTraffic() override { return iCanReplan; }
    void ReplanForTraffic(int32_t aContinuous) override { ++iReplans; }
    void RouteTrafficChanged() override { ++iRouteChanges; }
    int32_t SettingsWord(int32_t aWord) override { return iWords.count(aWord) ? iWords[aWord] : 0; }
    void SetSettingsWord(int32_t aWord, int32_t aValue) override { iWords[aWord] = aValue; }
    int32_t IsFeatureEnabled(int32_t aFeature) override { return iFeatures.count(aFeature) ? 1 : 0; }
    std::string Text(const char* aId) override { return aId; }
    void ShowFlashMessage(const char* aText, int32_t, int32_t, int32_t) override { iMessages.push_back(aText); }
    int32_t IsSoundOn() override { return 1; }
    void PlaySound(int32_t aSound) override { iSounds.push_back(aSound); }
    void HoldTrafficResources(int32_t aHold) override { iHeld = aHold; }
    COSALActiveScheduler* Scheduler() override { return &iPlanning.Scheduler(); }
    int32_t CurrentScreen() override { return 0; }
    int32_t IsScreenOpen(int32_t) override { return 0; }
    void RefreshScreen(int32_t) override {}
    void CloseCurrentScreen() override {}

    // ---- MTrafficVehicle: standing at the route's start, following it.
    int32_t Position(TPoint& aOut) override;
    int32_t FollowsRoute() override { return iFollows; }
    int32_t RouteIndex() override { return 0; }
    int32_t ElementLengthLeft() override { return -1; }
    int32_t DrivenDistance() override { return 0; }
    int32_t DrivenTime() override { return 0; }
    int32_t DrivenDelay() override { return 0; }
    int32_t DistanceToRouteNode(int32_t aNode) override;
    int32_t TimeToRouteNode(int32_t aNode) override;
    // From the route's slow delays (the delay of the incidents on it).
    int32_t RemainingTrafficDelay() override;
    int32_t RemainingHistoricalDelay() override { return 0; }
    int32_t RemainingJamLength() override { return 0; }
    void RoutePosition(int32_t& aNode, int32_t& aOffset) override {
        aNode = 0;
        aOffset = 0;
    }

    int32_t iCanReplan = 0;
    int32_t iReplans = 0;
    int32_t iRouteChanges = 0;
    int32_t iFollows = 1;
    int32_t iHeld = 0;
    int32_t iFixedDelay = -1;  // seconds; -1: the route's
    std::map<int32_t, int32_t> iWords;
    std::map<int32_t, int32_t> iFeatures;
    std::vector<std::string> iMessages;
    std::vector<int32_t> iSounds;

private:
    TTempFolder iRoot;
    std::string iError;
    bool iOpen = false;
    planrun::CPlanRunEnvironment iPlanning;
    CDesktopDataLink iLink;
    std::unique_ptr<CTrafficManager> iManager;
    TScriptedProvider* iProvider = nullptr;
};

// An event of a source: located by a PXLR reference.
CTrafficEvent PxlrEvent(uint32_t aId, int32_t aKind, const std::vector<uint8_t>& aReference, int32_t aDelay = 0,
                        uint16_t aSpeed = 0);

}  // namespace test

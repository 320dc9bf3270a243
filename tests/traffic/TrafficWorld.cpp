/*
 * Runs the traffic manager against a real planning environment, with scripted events and a clock
 * the tests move by hand. The world is both the manager's environment and its vehicle, so the
 * manager's questions about route, position and settings come back to the methods here. A test
 * opens the world, calls StartTraffic, then Deliver: the provider copies the events into its pool,
 * starts the store's update, and the store is stepped until idle. The vehicle's answers are
 * computed from the planned route, so they stay 0 until Plan has built one.
 */
#include "tests/traffic/TrafficWorld.h"

#include "routing/route/Route.h"
#include "tests/traffic/TrafficTestSupport.h"
#include "traffic/store/TrafficClock.h"
#include "traffic/store/TrafficInformationManager.h"

namespace test {

namespace {

// One value behind every clock object: constructing another sets the time back to 1000000, and
// destroying any of them uninstalls the clock.
int64_t gVirtualNow = 0;
int64_t VirtualNow() { return gVirtualNow; }

// The scripted source: a store, the provider and a plain strategy.
class TScriptedFactory : public CTrafficFactory {
public:
    // Keeps a reference to the caller's pointer, which Create fills in, so that pointer must
    // outlive the factory.
    explicit TScriptedFactory(TScriptedProvider*& aProvider) : iProvider(aProvider) {}
    int32_t Create(MTrafficEnvironment& aEnvironment, CTrafficManager& aManager, TTrafficSourceObjects& aOut) override {
        aOut.iStore = new CTrafficInformationManager(aEnvironment, &aManager, aManager.TmcTables(), nullptr);
        auto* provider = new TScriptedProvider(aEnvironment, aManager, *aOut.iStore);
        aOut.iProvider = provider;
        aOut.iStrategy = new TPlainStrategy;
        iProvider = provider;
        return 1;
    }

private:
    TScriptedProvider*& iProvider;
};

}  // namespace

TVirtualTrafficClock::TVirtualTrafficClock() {
    gVirtualNow = 1000000;
    SetTrafficClock(&VirtualNow);
}
TVirtualTrafficClock::~TVirtualTrafficClock() { SetTrafficClock(nullptr); }
void TVirtualTrafficClock::Advance(int64_t aMs) { gVirtualNow += aMs; }
int64_t TVirtualTrafficClock::Now() { return gVirtualNow; }

void TScriptedProvider::Deliver(const std::vector<CTrafficEvent>& aEvents, int32_t aReplace1, int32_t aReplace2) {
    // The pool is reused, so the events of the previous batch are gone from here on. An event that
    // gets no slot is left out.
    iEvents->Reset();
    for (const CTrafficEvent& e : aEvents) {
        auto* slot = static_cast<CTrafficEvent*>(iEvents->Allocate());
        if (slot) *slot = e;
    }
    iLastUpdate = TrafficTickMs();
    iStore.StartUpdate(aReplace1, aReplace2, iEvents);
}

TTrafficWorld::TTrafficWorld() {
    TTrafficMonaco& compiled = TTrafficMonaco::Shared();
    if (!compiled.IsOpen()) {
        iError = compiled.Error();
        return;
    }
    if (iPlanning.Open(compiled.Folder(), iError) != 0) return;
    iOpen = true;
    // Traffic-aware planning, as when the driver departs now.
    iPlanning.SetSettingsWord(813, 1);
    // The word is set twice because the planner has its own settings, while the manager reads
    // iWords through SettingsWord.
    iWords[813] = 1;
    iWords[816] = 1;  // route-traffic messages
    iManager = std::make_unique<CTrafficManager>(*this);
    // All five types give the scripted source, so whichever is created, iProvider points to its
    // provider.
    for (int32_t type = 1; type <= 5; ++type)
        iManager->RegisterFactory(type, [this] { return new TScriptedFactory(iProvider); });
    iPlanning.SetTraffic(iManager.get());
}

TTrafficWorld::~TTrafficWorld() {
    // The planner lets go of the manager before it is stopped and destroyed. iManager is null here
    // when the map did not open.
    iPlanning.SetTraffic(nullptr);
    if (iManager) iManager->Stop();
    iManager.reset();
}

void TTrafficWorld::StartTraffic() {
    iManager->MarkChanged();
    iManager->OnConnectionAvailable(&iLink);
}

void TTrafficWorld::RunScheduler(int32_t aPasses) {
    for (int32_t k = 0; k < aPasses; ++k) {
        CTrafficInformationManager* store = iManager->Store();
        // A builder that is not active but has a step number other than 0 still counts as busy.
        const bool busy = (store && !store->IsIdle()) || iPlanning.Builder().IsActive() ||
                          iPlanning.Builder().StepNumber() != 0;
        if (!busy) return;
        iPlanning.Scheduler().RunPass();
    }
}

void TTrafficWorld::Deliver(const std::vector<CTrafficEvent>& aEvents, int32_t aReplace1, int32_t aReplace2) {
    if (!iProvider) return;
    // Does nothing before a source has been created, as there is no provider yet.
    iProvider->Deliver(aEvents, aReplace1, aReplace2);
    // The store's steps, as the manager runs them from the scheduler.
    while (iManager->Store() && !iManager->Store()->IsIdle()) iManager->Store()->Step();
}

bool TTrafficWorld::Plan(const TPoint& aFrom, const TPoint& aTo) {
    TRoutePlace departure, destination;
    // PlaceAt answers 0 on success.
    if (iPlanning.PlaceAt(aFrom, departure) != 0 || iPlanning.PlaceAt(aTo, destination) != 0) return false;
    iPlanning.PutVehicleAt(aFrom);
    iPlanning.Handler().PlanRoute(departure, destination, 0, 0, 1);
    iPlanning.RunUntilIdle();
    return iPlanning.Route() && iPlanning.Route()->NodeCount() >= 2;
}

CRouteBase* TTrafficWorld::Route() {
    CRoute* route = iPlanning.Route();
    // A route of fewer than two nodes counts as none, which spares the callers that check.
    return route && route->NodeCount() >= 2 ? route : nullptr;
}

int32_t TTrafficWorld::Position(TPoint& aOut) {
    CRouteBase* route = Route();
    if (!route) return 0;
    aOut = TPoint(route->Node(0).iX, route->Node(0).iY);
    return 1;
}

int32_t TTrafficWorld::DistanceToRouteNode(int32_t aNode) {
    CRouteBase* route = Route();
    return route && aNode >= 0 && aNode < route->NodeCount() ? route->Node(aNode).iLength : 0;
}

int32_t TTrafficWorld::TimeToRouteNode(int32_t aNode) {
    CRouteBase* route = Route();
    // Hundredths of a second to whole seconds, rounded down: 12345 gives 123. A node outside the
    // route gives 0.
    return route && aNode >= 0 && aNode < route->NodeCount() ? route->Node(aNode).iTime / 100 : 0;
}

int32_t TTrafficWorld::RemainingTrafficDelay() {
    // A fixed delay of 0 is an answer too; only a negative value falls through to the route.
    if (iFixedDelay >= 0) return iFixedDelay;
    CRouteBase* route = Route();
    return route ? route->TotalSlowDelay() / 100 : 0;
}

CTrafficEvent PxlrEvent(uint32_t aId, int32_t aKind, const std::vector<uint8_t>& aReference, int32_t aDelay,
                        uint16_t aSpeed) {
    CTrafficEvent e;
    e.iId = aId;
    e.iKind = aKind;
    e.iDelay = aDelay;
    e.iSpeed = aSpeed;
    e.iExtraLength = KNoExtraLength;
    // A reference longer than KMaxPxlrBytes is cut, and the length stored is that of the part
    // copied.
    const size_t n = std::min<size_t>(aReference.size(), KMaxPxlrBytes);
    std::copy(aReference.begin(), aReference.begin() + int32_t(n), e.iPxlr);
    e.iPxlrLength = int8_t(n);
    return e;
}

}  // namespace test

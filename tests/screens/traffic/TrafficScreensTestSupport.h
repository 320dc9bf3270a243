// The traffic screens on the real navigator with traffic on the Monaco map:
// the destination screens' started navigator (its environment, renderer,
// packs and screens), and beside it a traffic manager in a planning world
// on the same map, fed the way a source feeds it (TMC locations of the
// map's table, decoded by the real decoder), reached by the screens through
// the traffic screens' adapters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screens/traffic/TrafficScreensBridge.h"
#include "services/connection/DataConnection.h"
#include "tests/screens/destination/DestinationTestSupport.h"
#include "tests/traffic/TrafficWorld.h"
#include "traffic/store/TrafficIncident.h"

class CCanvas;
class CSprite;
class TMapViewport;

namespace traffictest {

// An RDS-TMC event of the Monaco table "MC1": aExtent further locations
// from aLocation in the chain's direction; speed in % of the free flow.
CTrafficEvent TmcEvent(uint32_t aId, int32_t aKind, uint16_t aLocation, int8_t aExtent, uint16_t aSpeed);

class TTrafficUi {
public:
    explicit TTrafficUi(const desttest::TOptions& aOptions = desttest::TOptions());
    ~TTrafficUi();
    bool Ready() const { return iUi.Started() && iWorld.IsOpen(); }
    std::string Error() const { return iUi.Error() + iWorld.Error(); }
    desttest::TDestinationUi& Ui() { return iUi; }
    test::TTrafficWorld& World() { return iWorld; }
    CTrafficManager& Manager() { return iWorld.Manager(); }
    CGameEnvironment& Environment() { return iUi.Environment(); }
    // Delivers a batch and lets the screens see the new generation.
    void Deliver(const std::vector<CTrafficEvent>& aEvents) { iWorld.Deliver(aEvents); }
    // Traffic of the environment's own manager (the one route planning
    // reads) fed by a scripted source over a link of its own: false when the
    // manager has no TMC tables or does not start. The screens then read it.
    bool UseEnvironmentTraffic();
    CTrafficManager* EnvironmentManager();
    test::TScriptedProvider* EnvironmentProvider() { return iEnvironmentProvider; }
    void DeliverToEnvironment(const std::vector<CTrafficEvent>& aEvents);
    // A location of the open map at a point (map units).
    bool LocationAt(const TPoint& aPoint, TLocation& aOut);
    // The main pack's image as the screens take it.
    const CSprite* Image(int32_t aSet, int32_t aIndex);
    // Renders the map of a viewport into aCanvas with the environment's
    // renderer (with the environment's route when asked): false when the
    // pass did not finish.
    bool RenderMap(TMapViewport& aViewport, CCanvas& aCanvas, int32_t aShowRoute = 0);
    // Writes a canvas as PNG beside the other screen pictures.
    std::string Picture(CCanvas& aCanvas, const std::string& aName);

    test::TVirtualTrafficClock iClock;

private:
    desttest::TDestinationUi iUi;
    test::TTrafficWorld iWorld;
    test::TScriptedProvider* iEnvironmentProvider = nullptr;
    CDesktopDataLink iEnvironmentLink;
};

}  // namespace traffictest

// What traffic information asks of the rest of the system: the vehicle's
// place on the route (the tracker's figures), and the environment (the open
// map, the route and its avoid list, route planning's traffic re-plan, the
// data connections, the screens, messages, sounds, settings and features).
// Each is an interface here; the application implements them over its
// subsystems, the tests over small stand-ins. A service that is not there
// is a null pointer and traffic goes without it.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/geometry/Geometry.h"

class CAmbroskServicesManager;
class CAvoid;
class CPushChannelManager;
class CRouteBase;
class COSALActiveScheduler;
class MTrafficMap;
class CDataConnection;
class MDataLink;
class MServicesHost;

// The position tracker as traffic reads it.
class MTrafficVehicle {
public:
    virtual ~MTrafficVehicle() = default;
    // 1 with the position of a valid fix, else 0 and the last known point.
    virtual int32_t Position(TPoint& aOut) = 0;
    // The tracker follows the route: its route state is 2 and either its
    // route-valid flag is set or its second route state is 2.
    virtual int32_t FollowsRoute() = 0;
    // The route index (the element being driven) and the metres of that
    // element still ahead (-1 when not known).
    virtual int32_t RouteIndex() = 0;
    virtual int32_t ElementLengthLeft() = 0;
    // The parts of the current element already driven: metres, 1/100 s, and
    // the traffic delay of it in 1/100 s.
    virtual int32_t DrivenDistance() = 0;
    virtual int32_t DrivenTime() = 0;
    virtual int32_t DrivenDelay() = 0;
    // From the vehicle to route node aNode: metres and whole seconds.
    virtual int32_t DistanceToRouteNode(int32_t aNode) = 0;
    virtual int32_t TimeToRouteNode(int32_t aNode) = 0;
    // What is left of the route's traffic delay and historical delay
    // (seconds) and of its jammed length (metres).
    virtual int32_t RemainingTrafficDelay() = 0;
    virtual int32_t RemainingHistoricalDelay() = 0;
    virtual int32_t RemainingJamLength() = 0;
    // The route node and the metres left on its element, as the route's
    // traffic marks are laid from.
    virtual void RoutePosition(int32_t& aNode, int32_t& aOffset) = 0;
};

// The environment as traffic reads it.
class MTrafficEnvironment {
public:
    virtual ~MTrafficEnvironment() = default;

    // ---- the map, the route and route planning
    virtual MTrafficMap* Map() = 0;
    virtual CAvoid* AvoidList() = 0;
    // The route in progress (valid, two nodes or more), null when none.
    virtual CRouteBase* Route() = 0;
    virtual MTrafficVehicle* Vehicle() = 0;
    // A traffic re-plan may start now: the re-planner is not busy, the
    // planning handler has a plan request and runs no plan other than a
    // background traffic one.
    virtual int32_t CanReplanForTraffic() = 0;
    // Starts it: through the route re-planner's check with continuous
    // planning, else the planning handler's traffic-delay re-plan.
    virtual void ReplanForTraffic(int32_t aContinuous) = 0;
    // The route lays its traffic marks again (after an update).
    virtual void RouteTrafficChanged() {}

    // The open map's rectangle (map units) and whether its information
    // refuses the RDS-TMC receiver (the flag 0x20 of its second flag word).
    virtual TRect MapRect() { return TRect(); }
    virtual int32_t MapRefusesReceiver() { return 0; }
    // The country the position tracker places the vehicle in (its code;
    // empty when not known).
    virtual std::string CurrentCountry() { return std::string(); }
    // The distance unit is metric, the temperature in Fahrenheit, the
    // clock format (settings word 805).
    virtual int32_t UsesMetricUnits() { return 1; }
    virtual int32_t UsesFahrenheit() { return 0; }
    // The phrase of a TMC event code in the user's language, with its
    // quantity as a bracket holding "Q" ("queue (Q) long"); empty when the
    // language has none.
    virtual std::string TmcEventPhrase(int32_t aEventCode) { return std::string(); }

    // ---- settings, features and texts
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    virtual void SetSettingsWord(int32_t aWord, int32_t aValue) = 0;
    virtual int32_t IsFeatureEnabled(int32_t aFeature) = 0;
    virtual int32_t DeviceModel() { return 0; }
    // A language text by its identifier (UTF-8; the identifier itself when
    // the language has none).
    virtual std::string Text(const char* aId) = 0;

    // ---- messages, sounds and resources
    virtual void ShowFlashMessage(const char* aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) = 0;
    virtual int32_t IsSoundOn() = 0;
    virtual void PlaySound(int32_t aSoundIndex) = 0;
    // The traffic icons and the alert sound are kept in memory while traffic
    // runs.
    virtual void HoldTrafficResources(int32_t aHold) = 0;

    // ---- data connections
    // The links the service registry lists for traffic's service.
    virtual int32_t CandidateConnectionCount() { return 0; }
    // The online layer the online sources send their requests through, and
    // the data connection over a link (null: no online services).
    virtual MServicesHost* OnlineHost() { return nullptr; }
    virtual CDataConnection* DataConnectionFor(MDataLink* aLink) { return nullptr; }
    // The back end's services manager the back-end sources are clients of
    // (null: no back end).
    virtual CAmbroskServicesManager* BackendServices() { return nullptr; }
    // The push channel the online traffic service reports its changes
    // through (null: none, the source polls).
    virtual CPushChannelManager* PushChannels() { return nullptr; }
    // The RDS-TMC receiver's link is offered to traffic (1) or taken back.
    virtual void AttachReceiverLink(int32_t aOn) {}
    virtual void ShowExternalModemNotice() {}

    // ---- screens
    virtual COSALActiveScheduler* Scheduler() = 0;
    virtual int32_t CurrentScreen() = 0;
    virtual int32_t IsScreenOpen(int32_t aScreen) = 0;
    virtual void RefreshScreen(int32_t aScreen) = 0;
    virtual void CloseCurrentScreen() = 0;
};

// A writer of named values, sections and texts (the test-script export).
class MTrafficScriptWriter {
public:
    virtual ~MTrafficScriptWriter() = default;
    virtual void WriteString(const char* aName, const char* aText) = 0;
    virtual void WriteInt(const char* aName, int32_t aValue) = 0;
    virtual void WriteBool(const char* aName, int32_t aValue) = 0;
    virtual void BeginSection(const char* aName) = 0;
    virtual void EndSection() = 0;
};

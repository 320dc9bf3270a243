/*
 * Joins the traffic manager to the running environment. MapOpened sets things going: it marks the
 * manager changed, starts the road conditions once the online services run, then gives the manager
 * either the receiver's link or the network's. AttachReceiver swaps those links later, and
 * OnlineClosing stops the clients of the online services. The remaining methods answer the
 * manager's questions by asking the environment afresh at each call, with a neutral value when the
 * part they need is absent.
 */
#include "app/environment/EnvironmentTraffic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/RoutePlanning.h"
#include "device/language/LanguageHandler.h"
#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "routing/PlanRequest.h"
#include "routing/PlanningHandler.h"
#include "routing/RouteRePlanner.h"
#include "routing/route/Route.h"
#include "services/identity/RuzevuManager.h"
#include "services/online/OnlineServices.h"
#include "tracking/GpsTracker.h"
#include "traffic/receiver/RdsTmcTuner.h"
#include "traffic/roadconditions/RoadConditionServices.h"
#include "traffic/sources/TrafficFactories.h"

namespace {

TTrafficManagerHook gHook = nullptr;

// Traffic's sounds are the sound pack's samples.
constexpr int32_t KSoundFlags = 0;
// The temperature is shown in Fahrenheit.
constexpr int32_t KWordFahrenheit = 38144;

}  // namespace

// Setting a hook does not announce a manager that already exists, so it has to be set before
// CEnvironmentTraffic is constructed to receive the manager.
void SetTrafficManagerHook(TTrafficManagerHook aHook) { gHook = aHook; }

CEnvironmentTraffic::CEnvironmentTraffic(CGameEnvironment& aEnvironment)
    : iEnvironment(aEnvironment), iManager(new CTrafficManager(*this)) {
    // Without a manager there is nothing to register, and the entry points that drive traffic test
    // iManager for the same reason.
    if (!iManager) return;
    RegisterTrafficFactories(*iManager);
    iManager->AddIncidentObserver(this);
    if (gHook) gHook(iManager.get());
    // The desktop host starts with the receiver attached when told where
    // its process listens ("1" for the standard port).
    const char* receiver = std::getenv("NAV_TMC_RECEIVER");
    // Here iReceiverAttached is only a request, which MapOpened carries out. A value with a dot in
    // it is also kept as the address; "1" has none, so it sets the flag alone and the tuner's link
    // keeps its own address.
    if (receiver && *receiver) {
        iReceiverAttached = 1;
        if (std::strchr(receiver, '.')) iReceiverAddress = receiver;
    }
}

CEnvironmentTraffic::~CEnvironmentTraffic() {
    // The road conditions were built on *iManager, so they must go while the manager still exists.
    iRoadConditions.reset();
    if (!iManager) return;
    // The hook hears null while the manager is still whole, so whoever holds the pointer can drop
    // it before the manager is stopped and destroyed.
    if (gHook) gHook(nullptr);
    iManager->Stop();
    iManager->ClearChanged();
    iManager.reset();
}

void CEnvironmentTraffic::MapOpened() {
    if (!iManager) return;
    // "traffic.dat" lies in the map's folder: the online traffic service's
    // directory name and key are the open map's.
    if (CPXRuzevuManager* identity = iEnvironment.GetServicesIdentity()) identity->LoadTrafficData();
    // The manager is marked changed before any link is offered below, so it knows of the new map
    // by the time a source can start.
    iManager->MarkChanged();
    StartRoadConditions();
    if (iReceiverAttached) {
        // The flag is cleared so that the command can set it again: AttachReceiver returns at once
        // when asked for the state it already has. If the flag is still 0 after the command, the
        // receiver was not attached and the network is offered instead.
        iReceiverAttached = 0;
        // The address has to be in place before the command below activates the receiver.
        if (CRDSTMCTuner* tuner = iManager->GetTuner(); tuner && !iReceiverAddress.empty())
            tuner->Link().SetAddress(iReceiverAddress);
        iManager->HandleCommand("ActivateRDSTMC");
        if (!iReceiverAttached) OfferNetwork();
    } else {
        OfferNetwork();
    }
}

void CEnvironmentTraffic::MapClosing() {
    // The manager and the road conditions both outlive the map; the next MapOpened finds them and
    // marks the manager changed again.
    if (iManager) iManager->ClearChanged();
}

void CEnvironmentTraffic::OnlineClosing() {
    // The road-condition service was built with the online services' pointer, so it is stopped and
    // destroyed before they go. Resetting it also lets a later MapOpened make a new one.
    if (iRoadConditions) iRoadConditions->Stop();
    iRoadConditions.reset();
    if (iManager) iManager->Stop();
}

const CRoadConditionsManager* CEnvironmentTraffic::RoadConditionGrid() const {
    return iRoadConditions ? &iRoadConditions->Conditions() : nullptr;
}

void CEnvironmentTraffic::StartRoadConditions() {
    // Chosen once, by the deployment's back-end switch (its stored value:
    // whether the back end answers is not known yet).
    constexpr int32_t KFeatureBackEnd = 22;
    CEnvironmentOnline* online = iEnvironment.Online();
    COnlineServices* services = online ? online->Services() : nullptr;
    // Each opened map comes through here, so a service that already exists is kept, and an attempt
    // made before the online services had started is simply repeated at the next map.
    if (iRoadConditions || !iManager || !services || !services->IsStarted()) return;
    CAmbroskServicesManager* backEnd = services->BackEnd();
    // The back end's service needs both the switch and a back-end manager; if either is missing,
    // the other service is made. The pointer online needs no test here, since services was
    // obtained through it.
    if (online->FeatureValue(KFeatureBackEnd) && backEnd)
        iRoadConditions = std::make_unique<CAmbroskRoadConditionsManager>(services, *this, *iManager, *backEnd);
    else
        iRoadConditions = std::make_unique<CKeswithRoadConditionsManager>(services, *this, *iManager);
    iRoadConditions->Start();
    iRoadConditions->TryConnect();
}

// Runs as the initialiser of iNetworkLink, so the variable is read once for each object and later
// changes to it have no effect.
int32_t CEnvironmentTraffic::NetworkLinkType() {
    const char* modem = std::getenv("NAV_TRAFFIC_MODEM");
    // atoi gives 0 for text that does not start with a number. Types outside ELinkGprsInternal to
    // 10 become ELinkGprsInternal: 12, for instance, fails the upper test.
    const int32_t type = modem && *modem ? std::atoi(modem) : 0;
    return type >= ELinkGprsInternal && type <= 10 ? type : ELinkGprsInternal;
}

MDataLink* CEnvironmentTraffic::OfferedNetwork() {
    // The online layer's link when it runs (its requests go over it), else
    // the desktop's network of traffic's own; a modem named for traffic is
    // that network, carried by the online layer's connection.
    CEnvironmentOnline* online = iEnvironment.Online();
    // The whole && condition decides the choice: the online layer's link is used only when that
    // layer exists and the configured type is the internal modem. Otherwise the result is
    // iNetworkLink, so it is never null on that side.
    return online && iNetworkLink.Type() == ELinkGprsInternal ? online->Connection().Link() : &iNetworkLink;
}

void CEnvironmentTraffic::OfferNetwork() {
    if (iManager) iManager->OnConnectionAvailable(OfferedNetwork());
}

MServicesHost* CEnvironmentTraffic::OnlineHost() { return iEnvironment.Online(); }

CAmbroskServicesManager* CEnvironmentTraffic::BackendServices() { return iEnvironment.GetServicesManager(); }

CPushChannelManager* CEnvironmentTraffic::PushChannels() {
    CEnvironmentOnline* online = iEnvironment.Online();
    return online && online->Services() ? online->Services()->PushChannel() : nullptr;
}

CDataConnection* CEnvironmentTraffic::DataConnectionFor(MDataLink* aLink) {
    // The desktop has one network: the online layer's connection carries
    // whichever modem link traffic follows.
    CEnvironmentOnline* online = iEnvironment.Online();
    if (!online || !aLink) return nullptr;
    const int32_t type = aLink->Type();
    // Both tests joined by || lead to the same connection: the online layer's own link, or a link
    // whose type lies between ELinkGprsInternal and 10. Any other link, say one of type 11, gets
    // null.
    return aLink == online->Connection().Link() || (type >= ELinkGprsInternal && type <= 10) ? &online->Connection()
                                                                                              : nullptr;
}

void CEnvironmentTraffic::AttachReceiver(int32_t aOn) {
    // Asking for the present state does nothing, so a link is not released and offered again while
    // it is in use.
    if (aOn == iReceiverAttached || !iManager) return;
    // The flag changes before the manager is called, so anything that asks IsReceiverAttached
    // during the switch sees the new state.
    iReceiverAttached = aOn ? 1 : 0;
    if (iReceiverAttached) {
        // The receiver's link takes over from the network.
        iManager->ReleaseConnection(OfferedNetwork());
        iManager->OnConnectionAvailable(&iReceiverLink);
    } else {
        // Detaching mirrors attaching: the old link is released first, then the network is chosen
        // anew and offered.
        iManager->ReleaseConnection(&iReceiverLink);
        OfferNetwork();
    }
}

// ---- MTrafficEnvironment --------------------------------------------------------------------

MTrafficMap* CEnvironmentTraffic::Map() { return iEnvironment.GetMapData(); }

CAvoid* CEnvironmentTraffic::AvoidList() { return iEnvironment.GetAvoidList(); }

// A route of fewer than two nodes has no stretch to drive and counts as none. The vehicle figures
// below use this same test to decide whether there is a route to measure along.
CRouteBase* CEnvironmentTraffic::Route() {
    CRoute* route = iEnvironment.GetRoute();
    return route && route->NodeCount() >= 2 ? route : nullptr;
}

int32_t CEnvironmentTraffic::CanReplanForTraffic() {
    CPlanningHandler* handler = iEnvironment.GetPlanningHandler();
    // Refused when there is no destination to plan to, or when the better-route check is already
    // busy. After that only a running plan of another kind than EPlanPeriodic stands in the way;
    // with no plan running the answer is 1.
    if (!handler || !handler->GetDestination()) return 0;
    if (CRouteRePlanner* replanner = iEnvironment.GetRouteRePlanner(); replanner && replanner->IsBusy()) return 0;
    // Only a periodic background plan may be running: it is replaced.
    return handler->IsPlanning() && handler->RunningKind() != EPlanPeriodic ? 0 : 1;
}

void CEnvironmentTraffic::ReplanForTraffic(int32_t aContinuous) {
    // A continuous request prefers the better-route check, but falls back to the planning handler
    // when there is no re-planner. With neither present only the trace line is written.
    CRouteRePlanner* replanner = aContinuous ? iEnvironment.GetRouteRePlanner() : nullptr;
    std::fprintf(stderr, "CEnvironmentTraffic: re-plan for traffic%s\n", replanner ? " (better-route check)" : "");
    if (replanner) {
        replanner->CheckNow();
    } else if (CPlanningHandler* handler = iEnvironment.GetPlanningHandler()) {
        handler->MinimiseTrafficDelays(1);
    }
}

void CEnvironmentTraffic::OnTrafficIncidentsUpdated() {
    int32_t closures = 0;
    // iManager is used without a test because this object is registered as observer only on a
    // manager that was made.
    for (int32_t i = 0; i < iManager->IncidentCount(); ++i)
        if (const CTrafficIncident* incident = iManager->IncidentAt(i); incident && incident->iKind == KKindClosure)
            ++closures;
    std::fprintf(stderr, "CEnvironmentTraffic: %d incidents (%d closures), %d on the route ahead\n",
                 int(iManager->IncidentCount()), int(closures), int(iManager->CountIncidentsOnRoute()));
}

int32_t CEnvironmentTraffic::SettingsWord(int32_t aWord) { return iEnvironment.SettingsWord(aWord); }

void CEnvironmentTraffic::SetSettingsWord(int32_t aWord, int32_t aValue) {
    if (MSettingsService* settings = iEnvironment.SettingsService()) settings->SetWord(aWord, aValue);
}

int32_t CEnvironmentTraffic::IsFeatureEnabled(int32_t aFeature) {
    return iEnvironment.Features().IsEnabled(aFeature) ? 1 : 0;
}

std::string CEnvironmentTraffic::Text(const char* aId) {
    if (!aId) return std::string();
    // A name with no number, a missing language or an empty text all fall back to the identifier
    // itself, so the caller gets something to show. Only a null identifier gives an empty string.
    const int32_t number = StringNumberOfName(aId);
    TLanguageHandler* language = iEnvironment.GetLanguageHandler();
    const char* text = number >= 0 && language ? language->String(number) : nullptr;
    return text && *text ? std::string(text) : std::string(aId);
}

void CEnvironmentTraffic::ShowFlashMessage(const char* aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) {
    iEnvironment.ShowFlashMessage(Tptr(aText ? aText : ""), aDurationMs, aImage, aKind, 0);
}

// Answers from the presence of a sound manager alone; no sound setting is read here.
int32_t CEnvironmentTraffic::IsSoundOn() { return iEnvironment.GetSoundManager() ? 1 : 0; }

void CEnvironmentTraffic::PlaySound(int32_t aSoundIndex) {
    if (CSoundManager* sounds = iEnvironment.GetSoundManager()) sounds->PlayPrompts(aSoundIndex, KSoundFlags, 0, 0);
}

COSALActiveScheduler* CEnvironmentTraffic::Scheduler() { return ActiveScheduler(); }

int32_t CEnvironmentTraffic::CurrentScreen() {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    // With no controller the answer is -1, which stands for no screen.
    return controller ? controller->CurrentGadgetId() : -1;
}

int32_t CEnvironmentTraffic::IsScreenOpen(int32_t aScreen) { return CurrentScreen() == aScreen ? 1 : 0; }

void CEnvironmentTraffic::RefreshScreen(int32_t aScreen) {
    CGadgetControllerInterface* controller = iEnvironment.GetGadgetController();
    // Does nothing unless aScreen is the one showing, so an update for a hidden screen does not
    // redraw another.
    if (controller && controller->CurrentGadgetId() == aScreen) controller->InvalidateCurrent();
}

void CEnvironmentTraffic::CloseCurrentScreen() {
    // The traffic screens close themselves when they find traffic stopped.
    RefreshScreen(CurrentScreen());
}

TRect CEnvironmentTraffic::MapRect() {
    CData* map = iEnvironment.GetMapData();
    return map ? map->MapBounds() : TRect();
}

std::string CEnvironmentTraffic::CurrentCountry() {
    Tbuf<16> code;
    iEnvironment.CurrentCountryCode(code);
    // The code is copied into the returned string because the buffer ends with this call.
    return std::string(code.PtrZ());
}

int32_t CEnvironmentTraffic::UsesMetricUnits() { return iEnvironment.Units().GetDistanceUnitMode() == 0 ? 1 : 0; }

// Only a stored value of exactly 1 selects Fahrenheit; any other value means it is not used.
int32_t CEnvironmentTraffic::UsesFahrenheit() { return iEnvironment.SettingsWord(KWordFahrenheit) == 1 ? 1 : 0; }

std::string CEnvironmentTraffic::TmcEventPhrase(int32_t aEventCode) {
    TLanguageHandler* language = iEnvironment.GetLanguageHandler();
    return language ? std::string(language->TmcEventPhrase(aEventCode)) : std::string();
}

// ---- MTrafficVehicle ------------------------------------------------------------------------

int32_t CEnvironmentTraffic::Position(TPoint& aOut) {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    // A result of 0 without a tracker leaves aOut as the caller set it, so the result must be
    // checked before the point is used.
    return tracker ? tracker->GetPosition(aOut) : 0;
}

int32_t CEnvironmentTraffic::FollowsRoute() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && Route() && tracker->IsFollowingRoute() ? 1 : 0;
}

int32_t CEnvironmentTraffic::RouteIndex() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && Route() ? tracker->GetRouteIndex() : 0;
}

int32_t CEnvironmentTraffic::ElementLengthLeft() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    // Here -1 means that no route is being followed, which keeps it apart from 0, no length left.
    // It asks for FollowsRoute, a stricter test than the mere presence of a route.
    return tracker && FollowsRoute() ? tracker->GetElementLengthLeft() : -1;
}

int32_t CEnvironmentTraffic::DrivenDistance() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    // The driven figures do not depend on a route, so unlike the remaining ones they need only a
    // tracker.
    return tracker ? tracker->GetDrivenDistance() : 0;
}

int32_t CEnvironmentTraffic::DrivenTime() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker ? tracker->GetDrivenTime() : 0;
}

int32_t CEnvironmentTraffic::DrivenDelay() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker ? tracker->GetDrivenDelay() : 0;
}

int32_t CEnvironmentTraffic::DistanceToRouteNode(int32_t aNode) {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && Route() ? tracker->GetDistanceToRouteNode(aNode) : 0;
}

int32_t CEnvironmentTraffic::TimeToRouteNode(int32_t aNode) {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && Route() ? tracker->GetTimeToRouteNode(aNode) : 0;
}

int32_t CEnvironmentTraffic::RemainingTrafficDelay() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && Route() ? tracker->GetRemainingTrafficDelay() : 0;
}

int32_t CEnvironmentTraffic::RemainingHistoricalDelay() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    // The historical delay is what the tracker calls its second delay.
    return tracker && Route() ? tracker->GetRemainingSecondDelay() : 0;
}

int32_t CEnvironmentTraffic::RemainingJamLength() {
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    return tracker && Route() ? tracker->GetRemainingSlowedLength() : 0;
}

void CEnvironmentTraffic::RoutePosition(int32_t& aNode, int32_t& aOffset) {
    // Both outputs are cleared first, so without a tracker or a route the caller reads node 0,
    // offset 0 and not leftover values.
    aNode = 0;
    aOffset = 0;
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    if (tracker && Route()) tracker->GetRoutePosition(aNode, aOffset);
}

/*
 * Lets peers have a route planned, follow it and read its instructions. The constructor service
 * resolves location handles, starts the planner and numbers each construction; builder events
 * return through a one-slot report on the scheduler to OnRouteBuilt, which takes a route number
 * from the route service. The route service keeps which route is followed and reports progress
 * from the tracker, and the instruction service answers with items only for that followed route. A
 * result counts only while a construction is pending, and following must be set before a route can
 * be announced.
 */
#include "reflection/services/RouteServices.h"

#include <cstring>
#include <new>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "guidance/InstructionList.h"
#include "reflection/services/LocationHandlePool.h"
#include "reflection/services/LocationServices.h"
#include "reflection/services/ManoeuvreDescriptor.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"
#include "search/LocationLists.h"
#include "tracking/GpsTracker.h"

namespace reflection {

namespace {

constexpr size_t KMaxOptions = 16;
constexpr size_t KLastStreetBytes = 255;
constexpr int32_t KAllState = -1;
constexpr uint8_t KDetailWithPlaces = 2;
constexpr int32_t KFollowingRoute = 2;

TValue OptionsValue(const std::vector<TRouteOptionValue>& aOptions) {
    std::vector<TValue> items;
    for (const TRouteOptionValue& option : aOptions)
        items.push_back(TValue::Record({TValue::Int(option.iOption), TValue::Int(option.iValue)}));
    return TValue::Of(std::move(items));
}

// Carries over only the entered point and the attached point; the title, names and road details
// keep their defaults, so a peer gets a bare position.
TLocation LocationOfPlace(const TRoutePlace& aPlace) {
    TLocation location;
    location.iKind = ELocationPosition;
    location.iEntered = aPlace.iEntered;
    location.iPoint = aPlace.iPoint;
    return location;
}

} // namespace

std::vector<TRouteOptionValue> RouteOptions(int32_t aRouteType, uint8_t aSpeed, bool aHistoricalSpeeds) {
    std::vector<TRouteOptionValue> options;
    switch (aRouteType) {
    case 1: options.push_back({1, 1}); break;
    case 3: options.push_back({1, 1}); options.push_back({13, 6}); break;
    case 4: options.push_back({1, 1}); options.push_back({13, 5}); break;
    default: options.push_back({1, 0}); break;
    }
    // The factor 10000/36 is that from km/h to mm/s, in whole numbers: 90 becomes 25000 and 50
    // becomes 13888. Speed 0 means no limit, and the option is then left out instead of sent as 0.
    if (aSpeed != 0) options.push_back({3, uint32_t(aSpeed) * 10000u / 36u});
    // The option's sense is inverted: 1 says that historical speeds are not used.
    options.push_back({2, aHistoricalSpeeds ? 0u : 1u});
    if (options.size() > KMaxOptions) options.resize(KMaxOptions);
    return options;
}

uint32_t RouteNodeFlags(uint8_t aClass, uint32_t aLineFlags) {
    // Only the low four bits are the road class. Class byte 0x19 counts as class 9 and gives 0x08;
    // with line flags 0x84, which add 0x02 and 0x04, the result is 0x0E.
    const uint8_t roadClass = aClass & 0xF;
    uint32_t flags = 0;
    if (roadClass == 0) flags |= 0x01;
    if (aLineFlags & 0x4) flags |= 0x02;
    if (aLineFlags & 0x80) flags |= 0x04;
    if (roadClass == 9 || roadClass == 10) flags |= 0x08;
    if (aLineFlags & 0x400) flags |= 0x10;
    return flags;
}

// ---- the route service

CRouteFemale::~CRouteFemale() {
    // The listener is cleared only while it is still this service, so that another one set in the
    // meantime stays in place.
    if (iEnvironment.MapLoadListener() == this) iEnvironment.SetMapLoadListener(nullptr);
    // Peers still registered have not been through OnPeerUnregistered, so their handles are given
    // back to the pool here.
    if (CLocationHandlePool* pool = Pool())
        for (IInterfaceSide* peer : iPeers) pool->ReleaseAll(OwnerOf(peer));
}

void CRouteFemale::OnPeerRegistered(IInterfaceSide* aPeer) {
    // The test expects the newcomer to be in iPeers already: a size of 1 then means the first
    // peer, and map load events are listened to only while there is someone to tell.
    if (iPeers.size() == 1) iEnvironment.SetMapLoadListener(this);
    if (!iFollowing) return;
    // A peer that joins while a route is followed is brought up to date at once. Request number 0
    // marks a message that answers no request.
    Send(aPeer, "ActiveRoute", {TValue::Int(0), Given(TValue::Int(iSelectedRoute))});
    ReportProgress(aPeer);
}

void CRouteFemale::OnPeerUnregistered(IInterfaceSide* aPeer) {
    if (CLocationHandlePool* pool = Pool()) pool->ReleaseAll(OwnerOf(aPeer));
    if (iPeers.empty() && iEnvironment.MapLoadListener() == this) iEnvironment.SetMapLoadListener(nullptr);
}

void CRouteFemale::BuildRouteOptions() {
    const CRouteSettings& settings = iEnvironment.RouteSettings();
    // Speeds outside 1 to 255 become 0, which leaves the limit out. A plain cast would wrap
    // instead and turn 300 into 44.
    const int32_t speed = settings.MaxSpeed();
    // The navigator keeps no historical speeds to route with.
    iOptions = RouteOptions(settings.RouteType(), uint8_t(speed > 0 && speed < 256 ? speed : 0), false);
}

// Records the selected route and tells every peer, but does nothing unless a route is being
// followed; callers that start following set iFollowing first. Only the peer that asked sees its
// own request number, the others get 0.
void CRouteFemale::AnnounceRoute(IInterfaceSide* aPeer, uint16_t aRequest, uint16_t aRoute) {
    if (!iFollowing) return;
    iSelectedRoute = aRoute;
    // The loop runs over a copy, so a change to iPeers during a Send does not invalidate its
    // iterator. The other broadcasts do the same.
    const std::vector<IInterfaceSide*> peers = iPeers;
    for (IInterfaceSide* peer : peers)
        Send(peer, "ActiveRoute", {TValue::Int(peer == aPeer ? aRequest : 0), Given(TValue::Int(aRoute))});
}

void CRouteFemale::ActivateRoute(uint16_t aRoute) {
    iFollowing = true;
    AnnounceRoute(nullptr, 0, aRoute);
}

// Sends the distance driven and the time still to go. With a peer given, that peer alone is
// answered and the memory of the last report stays untouched; without one, all peers are told, and
// aOnlyNew holds back a report equal to the last.
void CRouteFemale::ReportProgress(IInterfaceSide* aPeer, bool aOnlyNew) {
    CRoute* route = iEnvironment.GetRoute();
    if (!iEnvironment.HasRoute() || !route || route->NodeCount() <= 1) return;
    // Progress belongs to the route the peers selected; a newer route that has not been announced
    // yet must not be reported under the old selection.
    if (!iFollowing || iCurrentRoute != iSelectedRoute) return;
    CGpsTracker* tracker = iEnvironment.GetGpsTracker();
    if (!tracker || tracker->GetRouteState() != KFollowingRoute || !tracker->IsOnRoute()) return;
    TLocation vehicle;
    iEnvironment.GetCurrentLocation(vehicle);
    const int32_t length = route->Node(route->NodeCount() - 1).iLength;
    // The last node's length is that of the whole route, so driven is total minus remaining: 12000
    // with 9500 to go gives 2500. With more to go than the route is long, 12300 say, the
    // difference of -300 is reported as 0.
    const int32_t driven = length - tracker->GetDistanceToDestination();
    const uint32_t distance = uint32_t(driven > 0 ? driven : 0);
    const uint32_t time = uint32_t(tracker->GetTimeToDestination());
    if (aPeer) {
        // The closing 1 marks the street as changed, since a peer asking on its own has no earlier
        // report to compare with.
        Send(aPeer, "RouteProgress", {TValue::Int(iCurrentRoute), TValue::Int(distance), TValue::Int(time), TValue::Int(1)});
        return;
    }
    std::string street(reinterpret_cast<const char*>(vehicle.iName.Ptr()), size_t(vehicle.iName.ByteLength()));
    // The cut comes before the comparison because iLastStreet holds the cut form; comparing the
    // full text would make a long name look changed on every report.
    if (street.size() > KLastStreetBytes) street.resize(KLastStreetBytes);
    const bool changed = street != iLastStreet;
    if (aOnlyNew && !changed && iReported && iReportedRoute == iCurrentRoute && iReportedDistance == distance &&
        iReportedTime == time)
        return;
    if (changed) iLastStreet = street;
    iReported = true;
    iReportedRoute = iCurrentRoute;
    iReportedDistance = distance;
    iReportedTime = time;
    const std::vector<IInterfaceSide*> peers = iPeers;
    for (IInterfaceSide* peer : peers)
        Send(peer, "RouteProgress",
             {TValue::Int(iCurrentRoute), TValue::Int(distance), TValue::Int(time), TValue::Int(changed ? 1 : 0)});
}

void CRouteFemale::Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) {
    const uint16_t request = uint16_t(ArgumentOf(aArguments, 0));
    if (std::strcmp(aMethod, "SelectRoute") == 0) {
        const uint16_t route = uint16_t(ArgumentOf(aArguments, 1));
        // Only the current route can be selected. Any other number, such as that of a route since
        // replaced, gets an answer without a route, and the other peers hear nothing.
        if (route == iCurrentRoute) {
            iFollowing = true;
            AnnounceRoute(aCaller, request, route);
            // Comes after AnnounceRoute, which makes the selected route equal to the current one;
            // ReportProgress sends nothing while they differ.
            ReportProgress(nullptr);
        } else {
            Send(aCaller, "ActiveRoute", {TValue::Int(request), Absent()});
        }
    } else if (std::strcmp(aMethod, "GetRouteInfo") == 0) {
        CRoute* route = iEnvironment.GetRoute();
        // RouteInfo dereferences the route and reads its last node, so both its existence and at
        // least one node are checked here. The summary is always sent, the places only when asked
        // for with detail 2.
        if (uint16_t(ArgumentOf(aArguments, 1)) == iCurrentRoute && route && route->NodeCount() >= 1) {
            Send(aCaller, "RouteInfo", {TValue::Int(request), Given(RouteInfo(aCaller, 0)), Absent(),
                                        uint8_t(ArgumentOf(aArguments, 2)) == KDetailWithPlaces
                                            ? Given(RouteInfo(aCaller, KDetailWithPlaces))
                                            : Absent()});
        } else {
            Send(aCaller, "RouteInfo", {TValue::Int(request), Absent(), Absent(), Absent()});
        }
    } else if (std::strcmp(aMethod, "GetRouteItems") == 0) {
        Send(aCaller, "RouteItems", {TValue::Int(request), TValue::Of({})});
    } else if (std::strcmp(aMethod, "QueryRouteValue") == 0) {
        Send(aCaller, "RouteValue", {TValue::Int(request), Absent()});
    } else if (std::strcmp(aMethod, "QueryRouteValuePair") == 0) {
        Send(aCaller, "RouteValuePair", {TValue::Int(request), Absent(), Absent()});
    }
    // ReleaseLocations: the route's handles go with the Location and
    // LocationStorage services or with the peer.
}

// The summary (aDetail 0) or the places of the route (aDetail 2).
TValue CRouteFemale::RouteInfo(IInterfaceSide* aCaller, uint8_t aDetail) {
    CRoute& route = *iEnvironment.GetRoute();
    if (aDetail == KDetailWithPlaces) {
        CLocationHandlePool* pool = Pool();
        std::vector<uint32_t> vias;
        for (int32_t i = 0; i < route.ViaCount(); ++i) {
            uint32_t handle = 0;
            // When the pool cannot give a handle, 0 goes into the list all the same, so that each
            // entry keeps the position of its via point.
            GiveHandle(pool, OwnerOf(aCaller), LocationOfPlace(route.Via(i).iPoint), ELocationSourcePlace, handle);
            vias.push_back(handle);
        }
        uint32_t departure = 0, destination = 0;
        GiveHandle(pool, OwnerOf(aCaller), LocationOfPlace(route.Departure()), ELocationSourcePlace, departure);
        GiveHandle(pool, OwnerOf(aCaller), LocationOfPlace(route.Destination()), ELocationSourcePlace, destination);
        return TValue::Record({TValue::Int(departure), TValue::Int(destination), ListOfHandles(vias)});
    }
    const int32_t count = route.NodeCount();
    const TRouteNodeInfo& last = route.Node(count - 1);
    uint32_t all = 0;
    std::vector<uint32_t> viaFlags(size_t(route.ViaCount()), 0);
    // One pass over the nodes serves all via points, which relies on their node indices rising
    // along the route. The cursor moves on only at a match, and a via point not met keeps flags 0.
    int32_t cursor = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TRouteNodeInfo& node = route.Node(i);
        const uint32_t flags = RouteNodeFlags(node.iClass, node.iLineFlags);
        all |= flags;
        if (cursor < route.ViaCount() && route.Via(cursor).iNodeIndex == i) viaFlags[size_t(cursor++)] = flags;
    }
    const TRouteNodeInfo& first = route.Node(0);
    // The second time adds the delay before dividing, so that the remainders count together: 150
    // and 60 give 210 / 100 = 2, where separate divisions would give 1.
    return TValue::Record({TValue::Int(uint32_t(last.iLength)), TValue::Int(uint32_t(last.iTime / 100)),
                           TValue::Int(uint32_t((last.iTime + last.iProfileDelay) / 100)), TValue::Int(all),
                           TValue::Int(RouteNodeFlags(first.iClass, first.iLineFlags)),
                           TValue::Int(RouteNodeFlags(last.iClass, last.iLineFlags)), ListOfHandles(viaFlags),
                           OptionsValue(iOptions)});
}

// ---- the route constructor service

CRouteConstructorFemale::CRouteConstructorFemale(CGameEnvironment& aEnvironment, CRouteFemale& aRoutes)
    : CServiceFemale(KRouteConstructorInterface, aEnvironment), iRoutes(aRoutes) {
    iEnvironment.SetRouteWatcher(this);
    iEnvironment.SetRouteClearedObserver(this);
    iEnvironment.AddDatabaseObserver(this);
    // The planner can be absent at this point, in which case nothing is installed; ConstructRoute
    // therefore installs the observer again before it plans.
    InstallObserver();
}

CRouteConstructorFemale::~CRouteConstructorFemale() {
    if (iEnvironment.RouteWatcher() == this) iEnvironment.SetRouteWatcher(nullptr);
    if (iEnvironment.RouteClearedObserver() == this) iEnvironment.SetRouteClearedObserver(nullptr);
    iEnvironment.RemoveDatabaseObserver(this);
    if (CPlanningHandler* planner = iEnvironment.GetPlanningHandler())
        if (planner->NavigateToObserver() == this) planner->SetNavigateToObserver(nullptr);
    // The report object is a member of this service, so it has to leave the scheduler before it is
    // destroyed.
    if (iReportAdded && iReport.iScheduler) iReport.iScheduler->Remove(&iReport);
}

void CRouteConstructorFemale::InstallObserver() {
    if (CPlanningHandler* planner = iEnvironment.GetPlanningHandler()) planner->SetNavigateToObserver(this);
}

// Puts a build result into the one slot of iReport for the next scheduler pass: -1 is empty, 0 a
// failure, 1 a success. If there is no scheduler to add it to, the result is delivered at once so
// that it is not lost.
void CRouteConstructorFemale::ReportLater(bool aSuccess) {
    if (!iReportAdded) {
        COSALActiveScheduler* scheduler = ActiveScheduler();
        if (!scheduler || !scheduler->Add(&iReport)) {
            OnRouteBuilt(aSuccess);
            return;
        }
        iReportAdded = true;
    }
    // The slot holds a single result. If a success waits when a failure arrives, the success is
    // delivered here and now, and the failure takes its place, which keeps the order.
    if (iReport.iSuccess >= 0) OnRouteBuilt(iReport.iSuccess == 1);  // one still waiting goes first
    iReport.iSuccess = aSuccess ? 1 : 0;
    iReport.After(0);
}

void CRouteConstructorFemale::CReport::RunL() {
    const int32_t success = iSuccess;
    // The slot is emptied before the call, so a ReportLater made from within OnRouteBuilt does not
    // find this result still waiting and deliver it twice.
    iSuccess = -1;
    if (success >= 0) iOwner.OnRouteBuilt(success == 1);
}

void CRouteConstructorFemale::OnPeerRegistered(IInterfaceSide* aPeer) {
    if (!iPending) return;
    // A late peer gets the running construction replayed in its usual order: RouteConstructed
    // first, then RouteBuilt with the current route if one has been built.
    Send(aPeer, "RouteConstructed", {TValue::Int(0), TValue::Int(iConstruction)});
    if (iRoutesBuilt > 0)
        Send(aPeer, "RouteBuilt", {TValue::Int(iConstruction), Given(TValue::Int(iRoutes.CurrentRouteNumber())),
                                   TValue::Int(iRoutesBuilt == 1 ? 1 : 2)});
}

void CRouteConstructorFemale::Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) {
    if (std::strcmp(aMethod, "ConstructRoute") == 0) {
        ConstructRoute(aCaller, aArguments);
    } else if (std::strcmp(aMethod, "ClearRoute") == 0) {
        const uint16_t number = uint16_t(ArgumentOf(aArguments, 0));
        // Planning is cancelled and the route dropped only for the pending construction, so an
        // outdated number cannot stop a newer one. EndConstruction still confirms any number with
        // RouteCleared.
        if (number == iConstruction && iPending) {
            if (CPlanningHandler* planner = iEnvironment.GetPlanningHandler()) planner->CancelPlanning();
            if (iEnvironment.HasRoute()) {
                iEnvironment.InvalidateState(KAllState);
                if (CGpsTracker* tracker = iEnvironment.GetGpsTracker()) tracker->SetRouteState(0);
            }
        }
        EndConstruction(number);
    }
}

void CRouteConstructorFemale::ConstructRoute(IInterfaceSide* aCaller, const TArguments& aArguments) {
    const uint16_t request = uint16_t(ArgumentOf(aArguments, 0));
    CLocationHandlePool* pool = Pool();
    ILocationObject* destination = nullptr;
    // The destination must be a known handle with a location that is not empty. The pool is tested
    // first, and valid then guards its use in the loop below.
    bool valid = pool && pool->Lookup(uint32_t(ArgumentOf(aArguments, 3)), destination) &&
                 destination->iLocation.iKind != ELocationEmpty;
    std::vector<ILocationObject*> vias;
    for (const uint32_t handle : HandlesOf(aArguments[2])) {
        ILocationObject* via = nullptr;
        if (!valid || !pool->Lookup(handle, via) || via->iLocation.iKind == ELocationEmpty) {
            // One bad via handle voids the whole request; a route that leaves out a wanted stop is
            // not planned.
            valid = false;
            break;
        }
        vias.push_back(via);
    }
    CPlanningHandler* planner = iEnvironment.GetPlanningHandler();
    CGameSettings* settings = iEnvironment.GetSettings();
    if (!valid || !iEnvironment.GetGpsTracker() || !planner) {
        // A request that cannot be planned still takes a number, so that the asker can match its
        // request to a construction and then see that same construction cleared.
        ++iConstruction;
        iPending = false;
        SendToAll(aCaller, "RouteConstructed", {TValue::Int(request), TValue::Int(iConstruction)});
        const std::vector<IInterfaceSide*> peers = iPeers;
        for (IInterfaceSide* peer : peers) Send(peer, "RouteCleared", {TValue::Int(iConstruction)});
        return;
    }
    std::vector<ILocationObject*> places = vias;
    places.push_back(destination);
    for (ILocationObject* place : places) {
        TLocation& location = place->iLocation;
        // An untitled place is titled with its address before it joins the recent destinations.
        // The reference is to the pool's own object, so the peer's handle shows the title from
        // then on.
        if (location.iTitle.ByteLength() == 0) {
            Tbuf<512> address;
            location.FormatAddress(address, false, true);
            location.SetTitle(address);
        }
        if (settings) settings->iRecentDestinations.Add(location);
    }
    iEnvironment.SaveMapSettingsNow(0);
    // Both are set before planning starts, because OnNavigateToStarted runs inside
    // PlanToDestination and reads them. They are reset afterwards, so that a construction begun
    // elsewhere is announced with request 0.
    iRequester = aCaller;
    iRequest = request;
    iEnvironment.InvalidateState(KAllState);
    std::vector<TRoutePlace> viaPlaces;
    for (ILocationObject* via : vias) viaPlaces.push_back(PlaceOfLocation(via->iLocation));
    if (!viaPlaces.empty()) planner->SetViaPoints(viaPlaces.data(), int32_t(viaPlaces.size()));
    const TRoutePlace goal = PlaceOfLocation(destination->iLocation);
    planner->SetEndpoints(nullptr, &goal);
    // The planning handler tells the service at once (OnNavigateToStarted):
    // the asker hears of the new construction with its request number.
    InstallObserver();
    planner->PlanToDestination(goal);
    iRequest = 0;
    iRequester = nullptr;
    // A route asked for by a peer is not followed by itself: its first result is only offered, and
    // the peer takes it with SelectRoute. OnRouteBuilt sets the flag again after each result.
    iActivateFirst = false;
}

void CRouteConstructorFemale::EndConstruction(uint16_t aNumber) {
    // The state changes only for the pending construction, while RouteCleared goes out for
    // whatever number was given.
    if (aNumber == iConstruction && iPending) {
        iPending = false;
        iRoutes.StopFollowing();
    }
    const std::vector<IInterfaceSide*> peers = iPeers;
    for (IInterfaceSide* peer : peers) Send(peer, "RouteCleared", {TValue::Int(aNumber)});
}

// Replaces the pending construction by a new one. With number 4 pending, peers hear RouteCleared
// for 4 and then RouteConstructed for 5, so the clearing has to come before the increment.
void CRouteConstructorFemale::OnNavigateToStarted() {
    const std::vector<IInterfaceSide*> peers = iPeers;
    if (iPending)
        for (IInterfaceSide* peer : peers) Send(peer, "RouteCleared", {TValue::Int(iConstruction)});
    ++iConstruction;
    iRoutesBuilt = 0;
    iPending = true;
    for (IInterfaceSide* peer : peers)
        Send(peer, "RouteConstructed",
             {TValue::Int(peer == iRequester && iRequest != 0 ? iRequest : 0), TValue::Int(iConstruction)});
    iRoutes.StopFollowing();
}

void CRouteConstructorFemale::OnRouteBuilt(bool aSuccess) {
    // A result delivered on a later pass can arrive after its construction was cleared, and is
    // then ignored.
    if (!iPending) return;
    const uint8_t kind = iRoutesBuilt == 0 ? 1 : 2;
    const std::vector<IInterfaceSide*> peers = iPeers;
    if (aSuccess) {
        const uint16_t route = iRoutes.NextRouteNumber();
        for (IInterfaceSide* peer : peers)
            Send(peer, "RouteBuilt", {TValue::Int(iConstruction), Given(TValue::Int(route)), TValue::Int(kind)});
        iRoutes.BuildRouteOptions();
        // A further route replaces the one being followed, and AnnounceRoute stays silent if none
        // is. The first route starts following only when iActivateFirst allows it.
        if (iRoutesBuilt > 0) iRoutes.AnnounceRoute(nullptr, 0, route);
        else if (iActivateFirst) iRoutes.ActivateRoute(route);
        // Failures are not counted, so a success after a failed first attempt still goes out as
        // kind 1.
        ++iRoutesBuilt;
    } else {
        for (IInterfaceSide* peer : peers) Send(peer, "RouteBuilt", {TValue::Int(iConstruction), Absent(), TValue::Int(kind)});
    }
    iRoutes.ResetProgress();
    iActivateFirst = true;
}

int32_t CRouteConstructorFemale::OnBuilderEvent(int32_t aEvent, int32_t, int32_t, int32_t) {
    switch (aEvent) {
    case EBuilderFinished:
    // Results go through ReportLater, so with a scheduler the peers are told on its next pass and
    // not inside the builder's own call.
    case EBuilderFinishedNearGoal: ReportLater(true); break;
    case EBuilderNoRoute:
    case EBuilderUnreachable:
    case EBuilderFailed:
    case EBuilderBuildFailed: ReportLater(false); break;
    default: break;
    }
    return 1;
}

// ---- the route instruction service

void CRouteInstructionFemale::Handle(IInterfaceSide* aCaller, const char* aMethod, const TArguments& aArguments) {
    if (std::strcmp(aMethod, "GetInstructions") != 0) return;
    const uint16_t request = uint16_t(ArgumentOf(aArguments, 0));
    const uint16_t route = uint16_t(ArgumentOf(aArguments, 1));
    const uint32_t from = uint32_t(ArgumentOf(aArguments, 2));
    const int32_t maxCount = int32_t(ArgumentOf(aArguments, 3));
    std::vector<TValue> items;
    CInstructions* list = iEnvironment.GetInstructions();
    CData* map = iEnvironment.GetMapData();
    CRoute* routeObject = iEnvironment.GetRoute();
    // If any of these conditions fails, the list stays empty but the request is still answered
    // below.
    if (iRoutes.IsFollowing() && route == iRoutes.SelectedRoute() && list && map) {
        const int32_t count = list->Count();
        int32_t first = 0;
        while (first < count && uint32_t(list->GetInstructionDistance(first, 0)) < from) ++first;
        const int32_t last = count - 1;
        int32_t lastDistance = -1;
        for (int32_t k = first; k < count && k < first + maxCount; ++k) {
            int32_t distance = list->GetInstructionDistance(k, 0);
            // An instruction at the distance just sent is moved on by one, so that neighbours in
            // the list differ: 500 and 500 go out as 500 and 501.
            if (distance == lastDistance) distance += 1;
            lastDistance = distance;
            // The time left from this instruction to the last one: with 900 at the last and 300
            // here, 600. A negative difference is sent as 0.
            const int32_t time = list->GetInstructionTime(last, 0) - list->GetInstructionTime(k, 0);
            // Asked at each instruction's own position, since the side of driving can change along
            // a route.
            const uint8_t rightHand = map->IsLeftHandTraffic(list->GetInstructionPosition(k, 0)) ? 0 : 1;
            TManoeuvreDescriptor descriptor;
            BuildManoeuvreDescriptor(list->GetInstruction(k), descriptor);
            std::vector<TValue> pairs;
            for (int32_t p = 0; p < descriptor.iCount; ++p)
                pairs.push_back(TValue::Record({TValue::Int(descriptor.iPairs[p][0]), TValue::Int(descriptor.iPairs[p][1])}));
            std::string number;
            const int32_t node = list->GetInstruction(k).iRoadNodeIndex;
            // The node index is checked against the current route before use; without a usable
            // node or road number the text stays empty.
            if (routeObject && node >= 0 && node < routeObject->NodeCount() && routeObject->Node(node).iRoadNumber)
                number = routeObject->Node(node).iRoadNumber;
            std::string description, signpost;
            list->GetRoadName(k, description);
            list->GetSignpostText(k, signpost, 1);
            items.push_back(TValue::Record({TValue::Int(uint32_t(distance)), TValue::Int(uint32_t(time > 0 ? time : 0)),
                                            TValue::Int(rightHand), TValue::Of(std::move(pairs)), TValue::Text(ToWire(number)),
                                            TValue::Text(ToWire(description)), TValue::Text(ToWire(signpost))}));
        }
    }
    Send(aCaller, "Instructions", {TValue::Int(request), TValue::Of(std::move(items))});
}

} // namespace reflection

// The commands that plan, clear and report the route and drive the
// itinerary: a route to a point, a favourite, an address or a postcode; the
// route's summary and its node coordinates; the itinerary saved, loaded,
// cleared and followed stop by stop. A navigate command answers as soon as
// planning has started; a plan that fails later is not reported.
#include <cstring>

#include "DataCore/Database/Data.h"
#include "app/GameEnvironment.h"
#include "app/environment/RoutePlanning.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "device/language/StringNames.h"
#include "foundation/active/Errors.h"
#include "foundation/text/Tdes.h"
#include "routing/PlanningHandler.h"
#include "routing/route/Route.h"
#include "sdk/commands/SdkRequestHandler.h"
#include "search/Itinerary.h"
#include "search/LocationLists.h"
#include "tracking/GpsTracker.h"

namespace {

// Numbers of settings words. PlanToLocation copies the second into the first before each plan.
constexpr int32_t KWordPlannedTravelMode = 786;
constexpr int32_t KWordChosenTravelMode = 788;
// First number of the GetRouteInfo reply when there is a route: 27 while the tracker follows it,
// 11 otherwise. Without a route that number is 0.
constexpr int32_t KRouteStateNotFollowed = 11;
constexpr int32_t KRouteStateFollowed = 27;
// Longest name SnapPoint passes on; its buffer has one character more.
constexpr int32_t KNameCharacters = 127;
constexpr int32_t KFlashMs = 1500;
constexpr int32_t KFlashImage = 496;
constexpr int32_t KFlashKind = 25;
// The itinerary files of the itinerary screens.
constexpr int32_t KItineraryFolders = 11;
constexpr int32_t KAllState = -1;

// 1/100 s to whole seconds, half a second up; any time under a second that
// is not nothing counts as one.
int32_t RouteSeconds(int32_t aHundredths) {
    // 30 hundredths would round down to 0 below, so 1 to 49 are answered here as 1.
    if (aHundredths >= 1 && aHundredths <= 49) return 1;
    // 0 stays 0, 149 gives 199 / 100 = 1 and 150 gives 200 / 100 = 2.
    return (aHundredths + 50) / 100;
}

}  // namespace

// The common end of the navigate commands. It sends the reply itself in every case, so a caller
// returns its value and must not send another.
int32_t CSDKRequestHandler::PlanToLocation(const TLocation& aLocation) {
    if (aLocation.iKind == ELocationEmpty) return ReplyResult(KSdkFailed);
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    if (!planner) return ReplyResult(KSdkFailed);
    // The chosen travel mode is copied before the planner is called, so the stored planned mode
    // already belongs to this plan when planning begins.
    SetWord(KWordPlannedTravelMode, iEnvironment->SettingsWord(KWordChosenTravelMode));
    planner->PlanToDestinationNow(PlaceOfLocation(aLocation));
    return ReplyResult(KSdkDone);
}

// Turns a bare point into a location on the road network of the loaded map. Use aOut only when
// this returns true: without map data it is left untouched, and any result of the snap other than
// 1 counts as failure.
bool CSDKRequestHandler::SnapPoint(TLocation& aOut, const TPoint& aPoint, const char* aName) {
    CData* map = iEnvironment->GetMapData();
    if (!map) return false;
    Tbuf<KNameCharacters + 1> name;
    // A null name becomes an empty one, so the caller can pass on an argument as it stands. Longer
    // names are cut to 127 characters and are not refused.
    name.Copy(Tptr(aName ? aName : ""));
    if (name.Length() > KNameCharacters) name.SetLength(KNameCharacters);
    return map->SnapLocationToRoad(aOut, aPoint, 0, &name, 0, 0) == 1;
}

int32_t CSDKRequestHandler::NavigateToCoordinates() {
    // The map is tested before the arguments, so without a map even a malformed request is
    // answered with KSdkNoMap.
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(0) || !IsNumberArgument(1)) return ReplyResult(KSdkBadArguments);
    TLocation location;
    if (!SnapPoint(location, TPoint(NumberArgument(0), NumberArgument(1)), Argument(2))) return ReplyResult(KSdkFailed);
    return PlanToLocation(location);
}

int32_t CSDKRequestHandler::NavigateToFavorite() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!IsNumberArgument(0)) return ReplyResult(KSdkBadArguments);
    CGameSettings* settings = iEnvironment->GetSettings();
    const int32_t index = NumberArgument(0);
    // The index counts from 0: with three favourites, 0 to 2 are accepted, while 3 and -1 are
    // answered as failed.
    if (!settings || index < 0 || index >= settings->iFavourites.Count()) return ReplyResult(KSdkFailed);
    // A copy, so the planning works on its own location and not on an entry of the settings list.
    const TLocation favourite = *settings->iFavourites.Get(index);
    return PlanToLocation(favourite);
}

// AddressRequest reads the arguments and fills the location. Its code is sent as the reply when it
// is not KSdkDone, and the location is then not used; otherwise PlanToLocation replies.
int32_t CSDKRequestHandler::NavigateToAddress() {
    TLocation location;
    int32_t flags = 0;
    const int32_t code = AddressRequest(-1, location, flags);
    return code != KSdkDone ? ReplyResult(code) : PlanToLocation(location);
}

// Differs from NavigateToAddress only in the first value given to AddressRequest, 4 in place of
// -1.
int32_t CSDKRequestHandler::NavigateToAddressEx() {
    TLocation location;
    int32_t flags = 0;
    const int32_t code = AddressRequest(4, location, flags);
    return code != KSdkDone ? ReplyResult(code) : PlanToLocation(location);
}

// Same pattern as the address commands: exactly one reply goes out, either the code of
// PostcodeRequest or the answer of PlanToLocation.
int32_t CSDKRequestHandler::NavigateToPostalCode() {
    TLocation location;
    int32_t flags = 0;
    const int32_t code = PostcodeRequest(location, flags);
    return code != KSdkDone ? ReplyResult(code) : PlanToLocation(location);
}

// Fails when there is no route, so a client that clears twice gets KSdkFailed the second time if
// no new route was made between. The reset and the tracker's state come first; the announcement
// and the flash message follow once the route has been dealt with.
int32_t CSDKRequestHandler::ClearRoute() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!iEnvironment->HasRoute()) return ReplyResult(KSdkFailed);
    iEnvironment->ResetForMapChange(1);
    if (CGpsTracker* tracker = iEnvironment->GetGpsTracker()) tracker->SetRouteState(0);
    iEnvironment->TellRouteCleared();
    ShowFlashText("StrRouteCleared");
    return ReplyResult(KSdkDone);
}

// Looks the text up by its string name in the current language. If the name has no number, or
// there is no language handler or text, the message is still shown, with empty text.
void CSDKRequestHandler::ShowFlashText(const char* aStringName) {
    const int32_t number = StringNumberOfName(aStringName);
    const char* text = number >= 0 && iEnvironment->GetLanguageHandler() ? iEnvironment->GetLanguageHandler()->String(number)
                                                                          : nullptr;
    iEnvironment->ShowFlashMessage(Tptr(text ? text : ""), KFlashMs, KFlashImage, KFlashKind);
}

// The reply has the same length in each successful case: the result and then 13 numbers, with -1
// for what does not apply. Without a route that is 0 and twelve times -1; with a route that is not
// followed, only the last two stay -1.
int32_t CSDKRequestHandler::GetRouteInfo() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    int32_t numbers[13];
    for (int32_t& n : numbers) n = -1;
    if (!iEnvironment->HasRoute()) {
        numbers[0] = 0;
    } else {
        CRoute* route = iEnvironment->GetRoute();
        // A route needs a first and a last node. This is tested before SendResult starts the
        // success reply, so a failure goes out as a reply of its own.
        if (!route || route->NodeCount() < 2) return ReplyResult(KSdkFailed);
        CGpsTracker* tracker = iEnvironment->GetGpsTracker();
        const bool followed = tracker && tracker->IsFollowingRoute();
        const TRouteNodeInfo& first = route->Node(0);
        const TRouteNodeInfo& last = route->Node(route->NodeCount() - 1);
        const TRect& rect = route->RouteRect();
        // The order is part of the reply: state, start point, end point, the route's rectangle,
        // total length, total time, then remaining distance and time.
        numbers[0] = followed ? KRouteStateFollowed : KRouteStateNotFollowed;
        numbers[1] = first.iX;
        numbers[2] = first.iY;
        numbers[3] = last.iX;
        numbers[4] = last.iY;
        numbers[5] = rect.left;
        numbers[6] = rect.top;
        numbers[7] = rect.right;
        numbers[8] = rect.bottom;
        numbers[9] = route->GetTotalLength();
        // The time held by the last node is taken as the time of the whole route.
        numbers[10] = RouteSeconds(last.iTime);
        if (followed) {
            numbers[11] = tracker->GetDistanceToDestination();
            numbers[12] = tracker->GetTimeToDestination();
        }
    }
    SendResult(KSdkDone);
    for (int32_t n : numbers) AppendNumber(n);
    return Send();
}

// Sends the node count and then x and y of each node in route order: three nodes give 3 and six
// coordinates. No route is not an error here; it is answered as done with -1 in place of the
// count.
int32_t CSDKRequestHandler::GetRouteCoordinates() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    if (!iEnvironment->HasRoute()) {
        SendResult(KSdkDone);
        AppendNumber(-1);
        return Send();
    }
    CRoute* route = iEnvironment->GetRoute();
    if (!route) return ReplyResult(KSdkFailed);
    SendResult(KSdkDone);
    AppendNumber(route->NodeCount());
    for (int32_t i = 0; i < route->NodeCount(); ++i) {
        AppendNumber(route->Node(i).iX);
        AppendNumber(route->Node(i).iY);
    }
    return Send();
}

// Shared by the itinerary commands and PlaySoundFile. Two dots in a row are refused anywhere in
// the name: "trip.old" passes, "trip..old" does not. aOut is written only once the name has
// passed, and an empty resolved path counts as failure too.
bool CSDKRequestHandler::FolderFilePath(int32_t aKind, const char* aName, Tdes& aOut) {
    // Another application names a file of one of the navigator's folders,
    // never a path: a name with a folder in it, or one that starts with a
    // dot, is refused, so that no message reads or writes files elsewhere.
    if (!aName || !*aName || *aName == '.' || std::strchr(aName, '/') || std::strchr(aName, '\\') ||
        std::strstr(aName, ".."))
        return false;
    aOut.Copy(CFileManager::ResolveFile(aKind, Tptr(aName)));
    return aOut.Length() > 0;
}

bool CSDKRequestHandler::ItineraryFilePath(Tdes& aOut) { return FolderFilePath(KItineraryFolders, Argument(0), aOut); }

int32_t CSDKRequestHandler::SaveItinerary() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    CGameSettings* settings = iEnvironment->GetSettings();
    Tbuf<512> path;
    if (!settings || !ItineraryFilePath(path)) return ReplyResult(KSdkFailed);
    Tbuf<512> folder;
    // Made before the save, so that the first itinerary has a folder to go into. The outcome is
    // not looked at here; the reply depends on Save, which returns 0 on success.
    CFileManager::CreateDirectoryOfKind(KItineraryFolders, folder);
    return ReplyResult(settings->iItinerary.Save(path) == 0 ? KSdkDone : KSdkFailed);
}

int32_t CSDKRequestHandler::LoadItinerary() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    CGameSettings* settings = iEnvironment->GetSettings();
    Tbuf<512> path;
    if (!settings || !ItineraryFilePath(path)) return ReplyResult(KSdkFailed);
    if (settings->iItinerary.Load(path) != 0) return ReplyResult(KSdkFailed);
    // The stops come from a file and may not fit the loaded map, so they are checked before the
    // views are redrawn with them.
    if (CData* map = iEnvironment->GetMapData()) settings->iItinerary.CheckAgainstMap(*map);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

int32_t CSDKRequestHandler::ClearItinerary() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    // Without settings there is nothing to empty, and the command still answers done.
    if (CGameSettings* settings = iEnvironment->GetSettings()) settings->iItinerary.SetCount(0);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

// Marks stops as visited up to the next waypoint, but only while the current route was planned
// from the itinerary. With a route to some other destination the itinerary stays as it is. A
// negative index from FindWaypoint means there is no stop to mark.
void CSDKRequestHandler::MarkNextStopVisited() {
    CGameSettings* settings = iEnvironment->GetSettings();
    CGpsTracker* tracker = iEnvironment->GetGpsTracker();
    if (!settings || !tracker || !tracker->IsRouteFromItinerary()) return;
    const int32_t next = settings->iItinerary.FindWaypoint(0);
    if (next >= 0) settings->iItinerary.MarkVisitedUpTo(next);
}

int32_t CSDKRequestHandler::NavigateToNextStopover() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    CGameSettings* settings = iEnvironment->GetSettings();
    CPlanningHandler* planner = iEnvironment->GetPlanningHandler();
    if (!settings || !planner) return ReplyResult(KSdkFailed);
    // Must come before GetStopInfo, so that the stop being left is already marked when the next
    // ones are looked up.
    MarkNextStopVisited();
    int32_t first = -1, second = -1, last = -1;
    if (settings->iItinerary.GetStopInfo(first, second, last, 0) != 1) return ReplyResult(KSdkFailed);
    // The second value is a count with both ends included: first 2 and last 5 give 5 - 2 + 1 = 4
    // stops.
    planner->PlanItineraryFromPosition(first, last - first + 1);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

// Ends the leg under way without planning a new one; NavigateToNextStopover is the command that
// goes on.
int32_t CSDKRequestHandler::AbortItineraryLeg() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    CGpsTracker* tracker = iEnvironment->GetGpsTracker();
    if (!tracker || !tracker->IsRouteFromItinerary()) return ReplyResult(KSdkFailed);
    // Done while the tracker still reports a route from the itinerary, since MarkNextStopVisited
    // does nothing without that. Keep it ahead of the state changes below.
    MarkNextStopVisited();
    iEnvironment->InvalidateState(KAllState);
    tracker->SetRouteState(0);
    RefreshMapViews();
    return ReplyResult(KSdkDone);
}

// Answers with the index as FindWaypoint gives it, so a stop at index 0 is sent as 0. When there
// is no next stop the command fails and sends no number.
int32_t CSDKRequestHandler::GetCurrentStopover() {
    if (!HasMapLoaded()) return ReplyResult(KSdkNoMap);
    CGameSettings* settings = iEnvironment->GetSettings();
    const int32_t next = settings ? settings->iItinerary.FindWaypoint(0) : -1;
    if (next < 0) return ReplyResult(KSdkFailed);
    SendResult(KSdkDone);
    AppendNumber(next);
    return Send();
}

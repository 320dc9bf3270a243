// Following the planned route: the route node of the match, the vias passed,
// the instruction the vehicle heads for, the figures to the manoeuvre, the
// next via and the destination (worked out from the displayed position on
// every display update), the prompt when the route turns back on itself
// ahead, and the arrival with its time-saved message.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "DataCore/Database/views/RoadMatcher.h"
#include "device/language/StringNames.h"
#include "foundation/active/Active.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionList.h"
#include "guidance/InstructionVoice.h"
#include "routing/route/Route.h"
#include "tracking/GpsTracker.h"

namespace {

// The most shape points read for one route line; the buffer for them lies on the stack.
constexpr int32_t KShapePoints = 512;
// Stands for a via distance still to be worked out. It differs from -1, which means there is none
// and makes UpdateViaDistance return at once; passing a via puts this value back and so turns the
// measuring on again.
constexpr int32_t KViaUnknown = INT32_MAX;
// Metres from a manoeuvre's node within which the match counts as there.
constexpr int32_t KAtManoeuvre = 5;
// The last report of the vehicle's progress to the route (one for the
// whole program: the receive tick of the fix).
int64_t gLastProgressReport = INT64_MIN / 2;

// A language text with its "%d" replaced by the number.
std::string WithNumber(const char* aTemplate, int32_t aValue) {
    // A null template gives an empty text. Each "%d" is replaced, and other percent signs are
    // copied as they stand.
    std::string out;
    for (const char* p = aTemplate ? aTemplate : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            out += std::to_string(aValue);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

// The projection of a point on the route line from node aNode: its shape
// distance from the node (returned) and to the next node (aToEnd), each at
// most 65535; -1 when the line cannot be read.
int32_t CGpsTracker::RouteLineShapeDistance(CRouteBase& aRoute, int32_t aNode, const TPoint& aPoint, int32_t& aToEnd,
                                            TPoint* aProjection) {
    // Set before the checks, so a caller that ignores the result, as GetRoutePosition does, gets 0
    // when the line cannot be read.
    aToEnd = 0;
    MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
    // The line runs from aNode to the node after it, so the route's last node has none.
    if (!map || !map->IsOpen() || aNode < 0 || aNode + 1 >= aRoute.NodeCount()) return -1;
    TNodeRec a, b;
    if (!aRoute.ReadNodeRecord(a, aNode) || !aRoute.ReadNodeRecord(b, aNode + 1)) return -1;
    int32_t count = 0;
    const TPoint* shape = RouteLineShape(*map, a, b, count);
    if (!shape) return -1;
    int32_t before = 0, after = 0;
    TPoint projection;
    int32_t segment = 0;
    NearestPointOnPolylineWithOffsets(aPoint, shape, count, &projection, &segment, &before, &after);
    if (aProjection) *aProjection = projection;
    aToEnd = std::clamp(after, 0, 65535);
    return std::clamp(before, 0, 65535);
}

namespace {

bool SameNode(const TNodeRec& aA, const TNodeRec& aB) {
    return aA.iId == aB.iId && aA.iX == aB.iX && aA.iY == aB.iY && aA.iLineOffset == aB.iLineOffset &&
           aA.iClass == aB.iClass && aA.iRegionMark == aB.iRegionMark;
}

}  // namespace

// Keeps the shape of the last line read, because the same line is asked for again and again while
// the vehicle drives along it. The tracker owns the points returned; they hold only until a call
// for another line or map replaces them. The result is null when the map gives fewer than two
// points.
const TPoint* CGpsTracker::RouteLineShape(MRoadMatcher& aMap, const TNodeRec& aFrom, const TNodeRec& aTo,
                                          int32_t& aCount) {
    TRouteLineShapeKept& kept = iRouteLineShape;
    if (!kept.iPoints.empty() && kept.iMap == &aMap && SameNode(kept.iFrom, aFrom) && SameNode(kept.iTo, aTo)) {
        aCount = int32_t(kept.iPoints.size());
        return kept.iPoints.data();
    }
    // Emptied before the read, so that a failed read leaves no shape that could be taken for the
    // line asked for.
    kept.iPoints.clear();
    TPoint shape[KShapePoints];
    const int32_t count = aMap.MatchLineShape(aFrom, aTo, shape, KShapePoints);
    if (count < 2) return nullptr;
    kept.iMap = &aMap;
    kept.iFrom = aFrom;
    kept.iTo = aTo;
    kept.iPoints.assign(shape, shape + count);
    aCount = count;
    return kept.iPoints.data();
}

// ---- FollowRoute

void CGpsTracker::PassViasUpTo(int32_t aNode, CRouteBase& aRoute) {
    MTrackerEnvironment& env = *iTrackerEnvironment;
    MTrackerPlanning& planning = env.Planning();
    CRoute* route = static_cast<CRoute*>(&aRoute);
    // Passes every pending via whose iReachedFrom the node has reached, so one jump ahead can pass
    // several. The planning's list and the route's own count must both still have one.
    while (planning.PendingViaCount() > 0 && route->HasPendingVias() &&
           aNode >= route->Via(route->PassedVias()).iReachedFrom) {
        // A demonstration moves only the route's count. The planning keeps its vias for the real
        // drive, and the loop then ends through HasPendingVias.
        if (!env.IsDemoRunning()) {
            if (env.IsFeatureEnabled(56) && planning.IsLinkedToItinerary()) planning.MarkViaInItinerary();
            planning.PopVia();
        }
        route->SetPassedVias(route->PassedVias() + 1);
        iDistanceToVia = KViaUnknown;
    }
}

void CGpsTracker::UpdateInstructionIndex(CRouteBase& aRoute, CInstructions& aList) {
    const int32_t node = iRouteNode;
    const int32_t count = aList.Count();
    if (count <= 0) return;
    const int32_t previous = iInstructionIndex;
    // iRouteElement still holds the node of the previous run here, since FollowRoute renews it
    // only after this call. The search thus runs when the node has changed or no index has been
    // found yet.
    if (iInstructionIndex == 0 || node != iRouteElement) {
        // The first instruction whose last node lies beyond the route node.
        int32_t lo = 0, hi = count;
        // Halving works because the end nodes rise along the list. With end nodes 0, 4 and 9 and
        // the vehicle at node 4, the search gives index 2: an instruction ending at the node
        // itself is already behind.
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            if (aList.GetInstruction(mid).iEndNodeIndex > node) hi = mid;
            else lo = mid + 1;
        }
        // Past the last end node the search gives count, which is no valid index.
        int32_t index = std::min(lo, count - 1);
        // Right before a junction the next manoeuvre is already the one ahead.
        if (index + 1 < count) {
            const TInstruction& next = aList.GetInstruction(index + 1);
            if (next.iNodeIndex == node + 1 && next.iNodeIndex < aRoute.NodeCount()) {
                const TRouteNodeInfo& n = aRoute.Node(next.iNodeIndex);
                if (MapDistance(TPoint(n.iX, n.iY), iMatchedPosition) < KAtManoeuvre) ++index;
            }
        }
        if (index + 1 < count) {
            const TInstruction& here = aList.GetInstruction(index);
            const TInstruction& next = aList.GetInstruction(index + 1);
            if (here.iType >= 20 && here.iType <= 26 && next.iType == '2' && node >= here.iNodeIndex) ++index;
        }
        // Index 0 would make the search run on every call, so a list of two or more starts at 1.
        iInstructionIndex = std::max(index, 1);
        if (count < 2) iInstructionIndex = 0;
    }
    // The last manoeuvre with the destination just beyond it: the arrival is
    // the instruction ahead once the match stands at the manoeuvre's last
    // node, or, inside a manoeuvre of several nodes (a roundabout), once the
    // destination lies within the arrival's final announcement; whether or
    // not the match reaches the short last line before the drive ends there.
    const int32_t nodes = aRoute.NodeCount();
    if (count >= 3 && iInstructionIndex == count - 2 && node >= 0 && node + 1 < nodes) {
        const TInstruction& here = aList.GetInstruction(iInstructionIndex);
        const int32_t end = here.iEndNodeIndex;
        bool there = false;
        if ((end == node || end == node + 1) && end < nodes) {
            const TRouteNodeInfo& n = aRoute.Node(end);
            there = MapDistance(TPoint(n.iX, n.iY), iMatchedPosition) < KAtManoeuvre;
        }
        if (!there && node >= here.iNodeIndex && node < end) {
            int32_t toEnd = 0;
            if (RouteLineShapeDistance(aRoute, node, iMatchedPosition, toEnd, nullptr) >= 0) {
                // The rest of this line plus the route from its end node on. With 30 left on the
                // line, 4960 at its end node and 5000 at the last node, 70 remain.
                const int32_t left = toEnd + aRoute.Node(nodes - 1).iLength - aRoute.Node(node + 1).iLength;
                there = left <= aList.GetInstruction(count - 1).iFinalDistance;
            }
        }
        if (there) iInstructionIndex = count - 1;
    }
    // Compared only after both steps above, so moving on twice in one call still counts as a
    // single change for the voice.
    if (iInstructionIndex != previous) {
        if (MInstructionToVoice* voice = iTrackerEnvironment->InstructionVoice()) voice->ForgetLast();
    }
}

// Gives the instruction after the current one when the current one is flagged as joined to it and
// its manoeuvre was at most 15 away at the end of the last run. The result is 0 when no
// instruction follows or in off-road mode 2.
int32_t CGpsTracker::GetFollowingInstruction(TInstruction& aOut) {
    CInstructions* list = List();
    const int32_t i = iOffRoadMode == 2 ? -1 : iInstructionIndex;
    if (!list || i < 0 || i + 1 >= list->Count() || iPreviousDistanceToManoeuvre > 15) return 0;
    if (!(list->GetInstruction(i).iFlags & KInstructionJoined)) return 0;
    aOut = list->GetInstruction(i + 1);
    return 1;
}

int32_t CGpsTracker::ViaOffset(CRouteBase& aRoute, int32_t aVia) {
    const TDriveBy& via = aRoute.Via(aVia);
    // Only a place on a line has an offset from its node. Other vias count as lying at the node,
    // and so does one that cannot be projected.
    if (via.iPoint.iKind != TRoutePlace::EOnLine && via.iPoint.iKind != TRoutePlace::EAddressOnLine) return 0;
    int32_t toEnd = 0;
    const int32_t offset = RouteLineShapeDistance(aRoute, via.iNodeIndex, via.iPoint.iPoint, toEnd, nullptr);
    return offset < 0 ? 0 : offset;
}

void CGpsTracker::ClearViaDistance() {
    // Only the step from a measured distance to none resets the U-turn check. With iUTurnNode at
    // -1, CheckUTurn looks at the current node afresh and skips its first distance test.
    if (iDistanceToVia != KViaUnknown && iDistanceToVia != -1) {
        iUTurn.StartWithOffset(-60000);
        iUTurnNode = -1;
    }
    iDistanceToVia = -1;
    iTrackerEnvironment->RefreshRouteStatus();
}

void CGpsTracker::UpdateViaDistance(CRouteBase& aRoute) {
    if (!HasValidFix() || iDistanceToVia == -1) return;
    CRoute& route = static_cast<CRoute&>(aRoute);
    const int32_t node = iRouteNode;
    const int32_t passed = route.PassedVias();
    // The pending via is taken when it lies on the current line. Otherwise it is the last one
    // passed, if its line is not yet behind: a via counts as passed from its iReachedFrom, which
    // can come before its own node.
    int32_t via = -1;
    if (passed < route.ViaCount() && route.Via(passed).iNodeIndex == node) via = passed;
    else if (passed > 0 && passed <= route.ViaCount() && route.Via(passed - 1).iNodeIndex >= node) via = passed - 1;
    const bool nodeLike = via >= 0 && route.Via(via).iPoint.iKind >= 4 && route.Via(via).iPoint.iKind <= 12;
    // No distance is given on the route's first line, from its last node, or for a via that is
    // empty or of kinds 4 to 12.
    if (via < 0 || route.Via(via).iPoint.iKind == TRoutePlace::EEmpty || nodeLike || node < 1 ||
        node >= route.NodeCount() - 1) {
        ClearViaDistance();
        return;
    }
    int32_t toEnd = 0;
    const int32_t vehicle = RouteLineShapeDistance(route, node, iMatchedPosition, toEnd, nullptr);
    // When the vehicle cannot be projected, the last distance stays.
    if (vehicle < 0) return;
    const int32_t viaNode = route.Via(via).iNodeIndex;
    const int32_t viaOffset = ViaOffset(route, via);
    int32_t distance;
    if (viaNode == node) {
        // Both offsets run from the same node, so their difference is the way left; below 1 the
        // via is reached.
        distance = viaOffset - vehicle;
        if (distance < 1) {
            ClearViaDistance();
            return;
        }
    } else {
        // The rest of this line, the lines between, and the via's offset on its own line. With 40
        // left here, lengths of 1200 at the next node and 1500 at the via's node, and an offset of
        // 25, this gives 365.
        distance = toEnd + viaOffset + (route.Node(viaNode).iLength - route.Node(std::min(node + 1, viaNode)).iLength);
    }
    iDistanceToVia = std::max(distance, 0);
}

void CGpsTracker::CheckUTurn(CRouteBase& aRoute, CInstructions& aList) {
    MTrackerEnvironment& env = *iTrackerEnvironment;
    const int32_t node = iRouteNode;
    // The timer keeps prompts apart, and the node test makes the check run once per node.
    if (iUTurn.ElapsedMs() <= 59000 || node == iUTurnNode || !env.IsSoundOn()) return;
    CRoute& route = static_cast<CRoute&>(aRoute);
    // The search must not look past the next via, since turning round after it can be part of the
    // plan. One added to the via's node keeps that node inside the range.
    int32_t limit = route.NodeCount();
    const bool viaKnown = iDistanceToVia >= 0 && iDistanceToVia != KViaUnknown;
    const int32_t passed = route.PassedVias();
    if (passed < route.ViaCount()) {
        const int32_t v = route.Via(passed).iNodeIndex;
        if (node < v || (node == v && viaKnown)) limit = v + 1;
    } else if (passed > 0 && passed <= route.ViaCount()) {
        const int32_t v = route.Via(passed - 1).iNodeIndex;
        if (node < v || (node == v && viaKnown)) limit = v + 1;
    }
    const bool hadNode = iUTurnNode != -1;
    iUTurnNode = node;
    // At least two more nodes must lie within the limit, or there is no line on which to come
    // back.
    if (node < 0 || node >= limit - 2) return;
    const TInstruction& x = aList.GetInstruction(iInstructionIndex);
    // The prompt must not crowd the next manoeuvre, so that has to lie more than 200 beyond its
    // far distance. The first check after a reset is let through.
    if (!(iDistanceToManoeuvre > x.iFarDistance + 200 || !hadNode)) return;
    if (!(x.iType != KPhraseTryUTurn || iDistanceToManoeuvre > x.iNearDistance + 200)) return;
    const uint32_t here = route.Node(node).iNodeId, next = route.Node(node + 1).iNodeId;
    // The current line reversed is the next node followed by this one. On the nodes A, B, C, B, A
    // with the vehicle at the first, k = 3 finds B followed by A. The search covers at most 100
    // nodes.
    const int32_t end = std::min(limit - 1, node + 1 + 100);
    for (int32_t k = node + 1; k < end; ++k) {
        if (route.Node(k).iNodeId != next || route.Node(k + 1).iNodeId != here) continue;
        // The route drives back along the road it is on.
        MInstructionToVoice* voice = env.InstructionVoice();
        // SayPhrase stands last, so the phrase is only tried once the other conditions hold.
        if ((!env.IsDocked() || env.IsDemoRunning()) && CheckFreeMemory(1) && env.IsVoiceOutputOn() && voice &&
            voice->SayPhrase(KPhraseTryUTurn)) {
            iUTurn.Start();
            if (env.Planning().IsPlanning() && env.Planning().RunningPlanKind() == 10) env.Planning().CancelPlanning();
        } else {
            // Nothing was said, so the remembered node is moved off the current one and the next
            // run tries again at the same node.
            --iUTurnNode;
        }
        return;
    }
}

void CGpsTracker::ArrivalSequence() {
    MTrackerEnvironment& env = *iTrackerEnvironment;
    if (!env.IsDemoRunning()) {
        const int32_t minutes = iMinutesSaved;
        env.AddSavedMinutes(minutes);
        // Savings of 4 minutes or less are added to the total but not shown.
        if (env.IsFeatureEnabled(21) && minutes > 4) {
            const int32_t saved = StringNumberOfName(env.IsFeatureEnabled(230) ? "StrLDTrafficTimeSaved"
                                                                                : "StrBrovikTrafficTimeSaved");
            std::string text = env.LanguageText(saved);
            text += ' ';
            // 125 minutes give 2 hours and 5 minutes joined by the word for "and"; 60 give the
            // hour alone, in the singular.
            const int32_t h = minutes / 60, m = minutes % 60;
            if (h) text += WithNumber(env.LanguageText(StringNumberOfName(h == 1 ? "StrNrHour" : "StrNrHours")), h);
            if (m) {
                if (h) {
                    text += ' ';
                    text += env.LanguageText(StringNumberOfName("StrAnd"));
                    text += ' ';
                }
                text += WithNumber(env.LanguageText(StringNumberOfName(m == 1 ? "StrNrMinute" : "StrNrMinutes")), m);
            }
            text += '.';
            Tbuf<512> message;
            Tptr view;
            message.CopyFromUtf8(view, text.c_str());
            env.ShowFlashMessage(message, 1500, 496, 25);
        }
    }
    // Cleared after a demonstration too, so the minutes are never counted for a later arrival.
    iMinutesSaved = 0;
}

void CGpsTracker::Arrive(int32_t) {
    MTrackerEnvironment& env = *iTrackerEnvironment;
    ArrivalSequence();
    MTrackerPlanning& planning = env.Planning();
    if (!env.IsDemoRunning() && env.IsFeatureEnabled(56) && planning.IsLinkedToItinerary())
        planning.MarkDestinationInItinerary();
    SetRouteState(0);
    planning.ResetOffRouteCount();
    // Gives back the reference that RememberLeftRoute took and drops what was noted about the
    // route left earlier.
    if (iLeftRoads) {
        iLeftRoads->Release();
        iLeftRoads = nullptr;
    }
    iLeftRouteNode = -1;
    iLeftRouteDistance = 0;
    iDrivenSinceLeft = 0;
    iLeftFiguresValid = 1;
}

// The order of the steps matters. The instruction index is chosen against the old iRouteElement
// before step 4 replaces it, and the U-turn, arrival and re-plan checks weigh the distances worked
// out for the new index.
void CGpsTracker::FollowRoute() {
    CRouteBase* route = Route();
    CInstructions* list = List();
    if (!route || !iTrackerEnvironment) {
        UpdateDisplayPosition(0);
        return;
    }
    MTrackerEnvironment& env = *iTrackerEnvironment;
    // 1. The route node: the node of the route line the match lies on.
    if (iMatcher && iMatcher->HasRoad()) {
        const TMatchSegment* cur = iMatcher->Current();
        int32_t mark = iRouteSearchHint;
        const int32_t entry = route->FindRoutePosition(cur->iRoad, mark, 1);
        // A match on a road outside the route leaves both the node and the search hint as they
        // were.
        if (entry >= 0 && route->LineIndex()) {
            iRouteNode = route->LineIndex()[entry].iNode;
            iRouteSearchHint = mark;
        }
    }
    // A car standing at the route's start, matched on no line of it, is at
    // its first node.
    if (iRouteNode < 0 && !IsAwayFromRouteStart(*route, iMatchedPosition)) iRouteNode = 0;
    // The vehicle has not been placed on the route yet, so only the displayed position is renewed.
    if (iRouteNode < 0) {
        UpdateDisplayPosition(0);
        return;
    }
    // 2. Vias passed.
    PassViasUpTo(iRouteNode, *route);
    // 3. The instruction ahead.
    const int32_t previousIndex = iInstructionIndex;
    if (list) UpdateInstructionIndex(*route, *list);
    const bool indexChanged = previousIndex != iInstructionIndex;
    // 4. The route element and the next motorway exit.
    iRouteElement = iRouteNode;
    // The exit search is repeated only once the route node has moved past the node it last worked
    // from, or when a reset is pending.
    if (iHighwayFinder && (iHighwayFinder->LastNode() < iRouteNode || iHighwayResetPending)) {
        iHighwayResetPending = 0;
        iHighwayFinder->SetContext(iMatcher->Map(), route, list);
        iHighwayFinder->Update(iOffRoadMode == 2 ? -1 : iInstructionIndex, iRouteNode, 0);
    }
    // 5. The figures from the displayed position.
    UpdateDisplayPosition(0);
    // 6. The next signpost.
    if (iSignpostFinder) {
        iSignpostFinder->SetContext(iMatcher->Map(), route, list);
        iSignpostFinder->Update(iRouteNode, iMatchedPosition, iInstructionIndex, iDistanceToManoeuvre);
    }
    // 7, 8.
    UpdateViaDistance(*route);
    if (list && list->Count() > 0) CheckUTurn(*route, *list);
    // 9. Arrival. The destination's own instruction just reached is weighed
    // at once: the drive may end there, and the distance before was to
    // another manoeuvre.
    const bool toArrival = indexChanged && list && iInstructionIndex == list->Count() - 1;
    // For an unchanged instruction the distance must not have grown, so nothing is announced while
    // driving away from the manoeuvre. After a change of instruction the old distance belongs to
    // another manoeuvre, and only the destination's own instruction is checked at once.
    if (iRouteState == 2 && list && (toArrival || (!indexChanged && iDistanceToManoeuvre <= iPreviousDistanceToManoeuvre)) &&
        CheckInstructionAnnouncements())
        Arrive(0);
    // 10.
    iPreviousDistanceToManoeuvre = iDistanceToManoeuvre;
    // 11. A re-plan waiting for a long straight stretch.
    MTrackerPlanning& planning = env.Planning();
    if (planning.IsPlanning()) return;
    // The waiting re-plan starts only with more than 5000 to the next manoeuvre and at least 121
    // seconds on the U-turn timer.
    if (planning.HasPendingReplan() && iDistanceToManoeuvre > 5000 && iUTurn.ElapsedMs() >= 121000)
        planning.StartBackgroundReplan();
}

// Guides a vehicle off the roads towards the nearest point of the route. That point becomes
// iRoutePoint, and a departure instruction is built for the way to it. The result is the distance
// to the manoeuvre.
int32_t CGpsTracker::FollowRouteOffRoad(const TPoint& aPosition) {
    CRouteBase* route = Route();
    CInstructions* list = List();
    if (!route || !list) {
        UpdateDisplayPosition(0);
        return iDistanceToManoeuvre;
    }
    TPoint point;
    int32_t shape = 0;
    route->NearestPointOnRoute(aPosition, point, shape);
    iRoutePoint = point;
    iRouteNode = 0;
    iLeftRouteNode = 0;
    const int32_t index = list->BuildDepartureInstruction(aPosition, iRoutePoint);
    // Without an instruction the route node goes back to unknown, and the distance returned is the
    // earlier one.
    if (index < 0) {
        iRouteNode = -1;
        iInstructionIndex = 0;
        return iDistanceToManoeuvre;
    }
    iInstructionIndex = std::max(index, 0);
    UpdateDisplayPosition(0);
    if (iRouteState == 2 && iDistanceToManoeuvre <= iPreviousDistanceToManoeuvre) {
        const int32_t bearing = MapBearing(iMatchedPosition, iRoutePoint);
        // Reaching the point counts only while the vehicle heads towards it, within 45 degrees.
        // The heading is rounded from hundredths, and the remainder turns 360 into 0.
        if (AngleDifference(bearing, (iHeading + 50) / 100 % 360) < 45 && CheckInstructionAnnouncements()) {
            ArrivalSequence();
            SetRouteState(0);
        }
        const TInstruction* x = GetCurrentInstruction();
        // Once the vehicle is 40 beyond the far distance again, the announcements may be repeated
        // on a new approach. The margin keeps them from repeating while the distance wavers around
        // the limit.
        if (x && iDistanceToManoeuvre > x->iFarDistance + 40) list->ResetAnnouncements();
    }
    iPreviousDistanceToManoeuvre = iDistanceToManoeuvre;
    return iDistanceToManoeuvre;
}

// ---- the figures

void CGpsTracker::UpdateRouteFigures() {
    // All figures are zeroed first, so that each early return leaves zeros and not the values of
    // an earlier position.
    iDrivenDelay = iDrivenSecondDelay = iDrivenSlowed = iDrivenDistance = iElementLengthLeft = iDrivenTime = 0;
    iDistanceToManoeuvre = iTimeToManoeuvre = 0;
    CRouteBase* route = Route();
    if (!route || !iTrackerEnvironment) return;
    MTrackerEnvironment& env = *iTrackerEnvironment;
    const int32_t count = route->NodeCount();
    const int32_t a = GetRouteIndex();
    if (a >= count - 1) return;
    const TRouteNodeInfo& n0 = route->Node(a);
    const TRouteNodeInfo& n1 = route->Node(a + 1);
    const int32_t L = n1.iLength - n0.iLength;
    int32_t e = 0;
    int32_t s = RouteLineShapeDistance(*route, a, iDisplayPosition, e, nullptr);
    // A line that cannot be read is treated as if the vehicle stood at its start.
    if (s < 0) s = e = 0;
    const bool first = a == 0, last = a == count - 2;
    // L is the length the route counts for this element, w that of the whole line. They can differ
    // on the first and last element, where the route may begin or end partway along the line, so w
    // is read from the map there. If that fails, L serves for both.
    int32_t w = L;
    if (first || last) {
        TNodeRec from;
        TLineRec line;
        MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
        if (map && route->ReadNodeRecord(from, a) && map->MatchReadLineTo(from, int32_t(n1.iNodeId), line) >= 0)
            w = line.iLength;
    }
    // The stretches of the line before the departure and beyond the destination, neither of them
    // longer than the line.
    const int32_t departure = first ? std::min<int32_t>(route->UndrivenStart(), w) : 0;
    const int32_t destination = last ? std::min<int32_t>(route->UndrivenEnd(), w) : 0;
    int32_t driven = 0, left = 0;
    if (s != 0) {
        // The shape distances only give the share of the line behind the vehicle, which is then
        // applied to its length. With w 200, s 30 and e 70, 60 lie behind; a departure at 20
        // leaves 40 driven, and 140 are left. The wide product cannot overflow.
        driven = int32_t(int64_t(w) * s / std::max(s + e, 1));
        driven = std::clamp(driven, 0, w);
        left = w - driven - destination;
        driven -= departure;
        driven = std::clamp(driven, 0, std::max(L, 0));
        left = std::clamp(left, 0, std::max(L, 0));
        // Traffic on the element.
        const bool slowed = n0.SlowSection() && n0.iSlowSpeed != 0 && n0.iSlowSpeed != 255;
        int32_t slowedDriven = 0, slowedTotal = 0;
        if (slowed) {
            // Gives the slowed length between two cuts, one from each end of the line. The slow
            // section is stored in the same way, with 0xFFFF for an end that is not cut. On a line
            // of 200 slowed from 50 to 30 before its end, the whole overlap is 120; with 120 still
            // to drive it is 30.
            const auto overlap = [&](int32_t aStart, int32_t aEnd) {
                const int32_t so = n0.iSlowStart == 0xFFFF ? 0 : n0.iSlowStart;
                const int32_t eo = n0.iSlowEnd == 0xFFFF ? 0 : n0.iSlowEnd;
                const int32_t startCut = std::min(std::max(aStart, so), w);
                const int32_t endCut = std::min(std::max(aEnd, eo), w);
                return std::clamp(w - startCut - endCut, 0, w);
            };
            slowedDriven = std::min(overlap(departure, left + destination), driven);
            slowedTotal = std::min(overlap(departure, destination), w);
            slowedDriven = std::min(slowedDriven, slowedTotal);
            if (slowedDriven > 0) {
                const int32_t delay = n1.iSlowDelay - n0.iSlowDelay;
                int32_t part = delay;
                // The delay is shared out by slowed length and rounded to the nearest: 30 of 120
                // slowed with a delay of 40 give 10.
                if (slowedDriven < slowedTotal && slowedTotal > 0)
                    part = int32_t((int64_t(delay) * slowedDriven + slowedTotal / 2) / slowedTotal);
                if (part > 0) {
                    iDrivenDelay = part;
                    iDrivenSlowed = slowedDriven;
                }
            }
        }
        iDrivenSlowed = std::min(iDrivenSlowed, slowedTotal);
        const int32_t normalPart = std::max(L - slowedTotal, 0);
        const int32_t normalDriven = std::max(driven - slowedDriven, 0);
        if (env.IsFeatureEnabled(162) && normalPart > 0 && normalDriven > 0) {
            // The second delay is spread over the part that is not slowed, and counts in full once
            // that part is driven.
            const int32_t second = n1.iProfileDelay - n0.iProfileDelay;
            iDrivenSecondDelay = normalDriven < normalPart
                                     ? int32_t((int64_t(second) * normalDriven + normalPart / 2) / normalPart)
                                     : second;
        }
        // Metres times 360 over km/h gives hundredths of a second: 100 m at 50 km/h are 720, or
        // 7.2 s. The slowed stretch is reckoned at its own speed, and the lower bound of 1
        // prevents a division by zero.
        const int32_t time = normalDriven * 360 / std::max<int32_t>(n0.iSpeed, 1) +
                             (slowed ? slowedDriven * 360 / std::max<int32_t>(n0.iSlowSpeed, 1) : 0);
        // Capped at the time the route counts for the element, so a slow speed cannot use up the
        // time of later ones.
        iDrivenTime = std::min(time, n1.iTime - n0.iTime);
        iDrivenDistance = driven;
        iElementLengthLeft = left;
        RefreshRouteProgressMark(a + 1, left);
    } else {
        // At the very start of the line everything between departure and destination is left. A
        // departure that covers the whole line is not taken off.
        iElementLengthLeft = std::max(w - (departure < w ? departure : 0) - destination, 0);
        RefreshRouteProgressMark(a + 1, iElementLengthLeft);
    }
    // To the next manoeuvre.
    CInstructions* list = List();
    if (!list || list->Count() == 0) return;
    const int32_t i = iOffRoadMode == 2 ? -1 : iInstructionIndex;
    const TInstruction& x = list->GetInstruction(i);
    const bool destinationOnLine =
        last && (route->Destination().iKind == TRoutePlace::EOnLine || route->Destination().iKind == TRoutePlace::EAddressOnLine);
    int32_t distance = 0, time = 0;
    if (!destinationOnLine && i > 0 && a < x.iNodeIndex && x.iNodeIndex < count) {
        // Counted from the start of the current element. The part already driven on it is taken
        // off once, at the end.
        distance += route->Node(x.iNodeIndex).iLength - n0.iLength;
        time += route->Node(x.iNodeIndex).iTime - n0.iTime;
    }
    // The vehicle has driven on from the manoeuvre's last node while the index still names that
    // manoeuvre, so the figures run to the one after it.
    if (iDrivenDistance > 0 && a == x.iEndNodeIndex && i + 1 < list->Count()) {
        const TInstruction& y = list->GetInstruction(i + 1);
        if (y.iNodeIndex < count && y.iNodeIndex >= x.iEndNodeIndex) {
            distance += route->Node(y.iNodeIndex).iLength - route->Node(x.iEndNodeIndex).iLength;
            time += route->Node(y.iNodeIndex).iTime - route->Node(x.iEndNodeIndex).iTime;
        }
    }
    if (destinationOnLine) {
        // To the destination on its line; on a route of one line, the stretch
        // from the departure on it (the driven distance counts from there).
        const int32_t toDestination = first ? std::max(L, 0) : std::max(w - destination, 0);
        distance += toDestination;
        // The element's time is shared out by length; the lower bound keeps an element without
        // length from dividing by zero.
        time += (n1.iTime - n0.iTime) * toDestination / std::max(L, 1);
    }
    // With 900 from the start of the element and 40 driven, 860 remain.
    iDistanceToManoeuvre = std::max(distance - iDrivenDistance, 0);
    iTimeToManoeuvre = std::max(time - iDrivenTime, 0);
}

void CGpsTracker::UpdateOffRoadFigures() {
    iDrivenDelay = iDrivenSecondDelay = iDrivenSlowed = iDrivenDistance = iDrivenTime = 0;
    // Off the road there is no line to follow, so this is the distance straight to the route
    // point.
    iDistanceToManoeuvre = MapDistance(iDisplayPosition, iRoutePoint);
    // A standing vehicle is reckoned at 5 km/h, which keeps the time finite: 100 m then take 7200
    // hundredths, or 72 s.
    iTimeToManoeuvre = iDistanceToManoeuvre * 360 / std::max(iSpeed, 5);
    iElementLengthLeft = 0;
    CRouteBase* route = Route();
    MRoadMatcher* map = iMatcher ? iMatcher->Map() : nullptr;
    if (route && route->NodeCount() > 1 && map) {
        // Held below the last node, because the line needs a node after it.
        const int32_t a = std::clamp(iRouteElement, 0, route->NodeCount() - 2);
        TNodeRec from;
        TLineRec line;
        if (route->ReadNodeRecord(from, a) && map->MatchReadLineTo(from, int32_t(route->Node(a + 1).iNodeId), line) >= 0) {
            int32_t left = line.iLength;
            if (a == 0) left -= route->UndrivenStart();
            if (a == route->NodeCount() - 2) left -= route->UndrivenEnd();
            iElementLengthLeft = std::max(left, 0);
        }
    }
    RefreshRouteProgressMark(0, 0);
}

int32_t CGpsTracker::GetDistanceToRouteNode(int32_t aNode) {
    CRouteBase* route = Route();
    if (!route || aNode < 0 || aNode >= route->NodeCount()) return 0;
    const int32_t a = GetRouteIndex();
    // A node at or behind the current one has no distance left.
    if (aNode <= a) return 0;
    int32_t d = route->Node(aNode).iLength - route->Node(a).iLength;
    // The driven distance belongs to the current element and is taken off only on the route. With
    // 1000 at this node, 4000 at the target and 250 driven, 2750 remain.
    if (iOnRoute) d -= iDrivenDistance;
    return std::max(d, 0);
}

int32_t CGpsTracker::GetDistanceToDestination() {
    CRouteBase* route = Route();
    return route ? GetDistanceToRouteNode(route->NodeCount() - 1) : 0;
}

int32_t CGpsTracker::GetTimeToRouteNode(int32_t aNode) {
    CRouteBase* route = Route();
    if (!route || aNode < 0 || aNode >= route->NodeCount()) return 0;
    const int32_t a = GetRouteIndex();
    if (aNode <= a) return 0;
    int32_t t = route->Node(aNode).iTime - route->Node(a).iTime;
    // Works like the distance, with the element's driven time; rounding comes last, so no error
    // adds up.
    if (iOnRoute) t -= iDrivenTime;
    return RoundTimeToSeconds(std::max(t, 0));
}

int32_t CGpsTracker::GetTimeToDestination() {
    CRouteBase* route = Route();
    return route ? GetTimeToRouteNode(route->NodeCount() - 1) : 0;
}

int32_t CGpsTracker::GetRemainingTrafficDelay() {
    CRouteBase* route = Route();
    if (!route) return 0;
    const int32_t a = GetRouteIndex();
    // The nodes hold running totals of the delay, so the difference is what lies ahead, less the
    // share already met on this element.
    int32_t d = route->Node(route->NodeCount() - 1).iSlowDelay - route->Node(a).iSlowDelay;
    if (iOnRoute) d -= iDrivenDelay;
    return d < 0 ? 0 : RoundTimeToSeconds(d);
}

int32_t CGpsTracker::GetRemainingSecondDelay() {
    CRouteBase* route = Route();
    // The same feature decides whether UpdateRouteFigures works out the driven share taken off
    // here.
    if (!route || !iTrackerEnvironment->IsFeatureEnabled(162)) return 0;
    const int32_t a = GetRouteIndex();
    int32_t d = route->Node(route->NodeCount() - 1).iProfileDelay - route->Node(a).iProfileDelay;
    if (iOnRoute) d -= iDrivenSecondDelay;
    return d < 0 ? 0 : RoundTimeToSeconds(d);
}

int32_t CGpsTracker::GetRemainingSlowedLength() {
    CRouteBase* route = Route();
    if (!route) return 0;
    const int32_t a = GetRouteIndex();
    // The nodes count the slowed length in hundreds: totals of 12 and 3 leave 900, from which the
    // slowed metres already driven are taken off.
    int32_t d = (route->Node(route->NodeCount() - 1).iSlowLength - route->Node(a).iSlowLength) * 100;
    if (iOnRoute) d -= iDrivenSlowed;
    return std::max(d, 0);
}

bool CGpsTracker::IsAwayFromRouteStart(const CRouteBase& aRoute, const TPoint& aAt) const {
    const TPoint start = aRoute.DeparturePointOnRoad();
    // A vehicle that is nearly standing may drift up to 50 m from the start and still count as
    // being there.
    return aAt != start && (iSpeed > 2 || MapDistance(aAt, start) > 50);
}

int32_t CGpsTracker::GetRoutePosition(int32_t& aNode, int32_t& aOffset) {
    aNode = aOffset = 0;
    CRouteBase* route = Route();
    const bool demo = iTrackerEnvironment && iTrackerEnvironment->IsDemoRunning();
    // While a re-plan is held off there is no position to give, except in a demonstration. The
    // outputs are then 0.
    if (!route || (ReplanHoldOffRunning() && !demo)) return 0;
    const int32_t a = GetRouteIndex();
    // Off the route nothing can be measured along a line, so the node is given without an offset.
    if (!iOnRoute) {
        aNode = a;
        return 1;
    }
    int32_t toEnd = 0;
    if (IsAwayFromRouteStart(*route, iDisplayPosition)) {
        // The position is told as the node ahead and the shape distance still to go to it.
        aNode = a + 1;
        RouteLineShapeDistance(*route, a, iDisplayPosition, toEnd, nullptr);
    } else {
        // At the start the departure point stands in for the displayed position, so a small drift
        // does not move the mark.
        aNode = 1;
        RouteLineShapeDistance(*route, 0, route->DeparturePointOnRoad(), toEnd, nullptr);
    }
    aOffset = toEnd;
    return 1;
}

void CGpsTracker::UpdateRouteProgressMark() {
    CRouteBase* route = Route();
    if (!route) return;
    int32_t node = 0, offset = 0;
    // The result is not needed: on failure node and offset are 0, and the fourth argument below
    // tells the route of the hold-off.
    GetRoutePosition(node, offset);
    const bool demo = iTrackerEnvironment->IsDemoRunning();
    route->SetProgressMark(node, offset, 1, (ReplanHoldOffRunning() && !demo) ? 0 : 1, 0);
}

void CGpsTracker::RefreshRouteProgressMark(int32_t aNode, int32_t aOffset) {
    CRouteBase* route = Route();
    if (!route || !iTrackerEnvironment->ReestimatesRouteTimes() || iTrackerEnvironment->IsDemoRunning()) return;
    const int64_t tick = iFix.iReceiveTime;
    // At most one report a minute, by the fix's receive time. The starting value lies so far back
    // that the first report passes at once, and being half the minimum it keeps the subtraction
    // from overflowing.
    if (tick - gLastProgressReport < 60000) return;
    route->SetProgressMark(aNode, aOffset, 0, ReplanHoldOffRunning() ? 0 : 1, 0);
    gLastProgressReport = tick;
}

int32_t CGpsTracker::GetCurrentLegIndex() {
    if (iOffRoadMode == 2) return 0;
    CInstructions* list = List();
    CRouteBase* route = Route();
    if (!list || !route) return 0;
    // The arrivals of the list mark the ends of the legs.
    int32_t markers = 0, i = -1;
    for (int32_t k = 1; k < list->Count(); ++k) {
        const uint8_t t = list->GetInstruction(k).iType;
        if (t != KPhraseArrive && t != KPhraseArriveLeft && t != KPhraseArriveRight) continue;
        // The first arrival beyond the route node ends the current leg. With arrivals at nodes 10,
        // 25 and 40 and the vehicle at node 12, the result is 1. When none lies ahead, it is the
        // number of arrivals.
        if (i < 0 && list->GetInstruction(k).iNodeIndex > iRouteNode) i = markers;
        ++markers;
    }
    return i < 0 ? markers : i;
}

int32_t CGpsTracker::IsRouteFromItinerary() {
    if (!iTrackerEnvironment || !IsFollowingRoute()) return 0;
    MTrackerPlanning& planning = iTrackerEnvironment->Planning();
    return planning.IsLinkedToItinerary() && planning.RouteMatchesItinerary() ? 1 : 0;
}

// ---- leaving the route

void CGpsTracker::RememberLeftRoute(int32_t aResetDriven, int32_t aClear, int32_t aNode) {
    // Either argument drops what was noted before, but only a valid node notes the route anew.
    // Calling with aClear alone therefore just forgets.
    if ((aClear || aNode >= 0) && iTrackerEnvironment) {
        iTrackerEnvironment->Planning().ResetOffRouteCount();
        if (iLeftRoads) {
            iLeftRoads->Release();
            iLeftRoads = nullptr;
        }
        iLeftRouteNode = -1;
        CRouteBase* route = Route();
        if (aNode >= 0 && route) {
            iLeftRouteNode = aNode;
            // At the first node the whole length is still ahead; from later ones the distance left
            // to the destination is taken.
            iLeftRouteDistance = aNode <= 0 ? route->GetTotalLength() : GetDistanceToDestination();
            if (route->Roads()) {
                iLeftRoads = const_cast<CRouteRoads*>(route->Roads());
                // The extra reference keeps the roads alive after the route itself is replaced.
                // Arrive or the next call here releases it.
                iLeftRoads->Retain();
            }
            CRoute* r = static_cast<CRoute*>(route);
            iLeftViaNode = r->HasPendingVias() ? r->Via(r->PassedVias()).iNodeIndex : -1;
        }
    }
    if (aResetDriven) {
        iDrivenSinceLeft = 0;
        iLeftFiguresValid = 1;
    }
}

CRouteRoads* CGpsTracker::TakeLeftRouteRoads() {
    // The caller gets a reference of its own and must release it, while the tracker keeps the one
    // it holds. The result may be null.
    if (iLeftRoads) iLeftRoads->Retain();
    return iLeftRoads;
}

int32_t CGpsTracker::GetRouteEndIndex(int32_t aNodes, int32_t aLeg) {
    CRouteBase* route = Route();
    if (!route || !iTrackerEnvironment) return 0;
    CRoute* r = static_cast<CRoute*>(route);
    if (aLeg && iTrackerEnvironment->Planning().PendingViaCount() > 0 && r->HasPendingVias()) {
        const TDriveBy& via = r->Via(r->PassedVias());
        // The leg ends at the pending via until the vehicle reaches it. aNodes selects the via's
        // node as noted when the route was left, not the present route's.
        if (!iOnRoute || iRouteNode < via.iReachedFrom) return aNodes ? iLeftViaNode : via.iNodeIndex;
    }
    // The roads of the route that was left come before those of the present route.
    if (aNodes) return iLeftRoads ? iLeftRoads->Count() - 1 : (route->Roads() ? route->Roads()->Count() - 1 : 0);
    return route->NodeCount() - 1;
}

int32_t CGpsTracker::GetDistanceTravelledOffRoute() {
    // On the route, or when the figures are not valid, there is nothing to report. Otherwise
    // off-road driving has its own distance.
    if (iOnRoute || !iLeftFiguresValid) return 0;
    return iOffRoadMode != 0 ? iOffRoadDistance : iDrivenSinceLeft;
}

// ---- vias met in the per-fix update

void CGpsTracker::CheckViasWhilePlanning() {
    MTrackerEnvironment& env = *iTrackerEnvironment;
    MTrackerPlanning& planning = env.Planning();
    if (!planning.IsPlanning() || env.IsDemoRunning()) return;
    TLineRec line;
    const bool hasLine = iMatcher && iMatcher->GetMatchedLine(&line) == 0;
    // Vias are taken strictly in order: the first one not reached ends the loop, even if a later
    // one is near.
    while (planning.PendingViaCount() > 0) {
        TRoutePlace via;
        if (!planning.PendingVia(0, via)) break;
        bool reached = MapDistance(via.iPoint, iMatchedPosition) <= 99;
        // A via on a line is also reached by driving on that line, in either direction, however
        // far the via itself is.
        if (!reached && via.iKind == TRoutePlace::EOnLine && hasLine)
            reached = (line.iFrom == via.iNode && line.iTo == via.iSecondNode) ||
                      (line.iFrom == via.iSecondNode && line.iTo == via.iNode);
        if (!reached) break;
        if (env.IsFeatureEnabled(56) && planning.IsLinkedToItinerary()) planning.MarkViaInItinerary();
        planning.PopVia();
        // The present route's count moves along with the planning's list, so that both agree on
        // the next via.
        if (CRouteBase* route = Route()) {
            CRoute* r = static_cast<CRoute*>(route);
            if (r->HasPendingVias()) r->SetPassedVias(r->PassedVias() + 1);
        }
        ++iViasReachedWhilePlanning;
    }
}

// Handles a match that has jumped ahead on the route past one or more vias. The result is true
// when the jump is too long to have been driven, so that the route counts as left. Vias passed
// earlier in the same call stay passed.
bool CGpsTracker::CheckViasOnRoute(CRouteBase& aRoute) {
    MTrackerEnvironment& env = *iTrackerEnvironment;
    MTrackerPlanning& planning = env.Planning();
    CRoute& route = static_cast<CRoute&>(aRoute);
    if (planning.PendingViaCount() <= 0 || !route.HasPendingVias() || !iMatcher->HasRoad() || !route.LineIndex())
        return false;
    // A via at or behind the current element is not one the match can have jumped over.
    if (iRouteElement >= route.Via(route.PassedVias()).iNodeIndex) return false;
    int32_t mark = iRouteSearchHint;
    const int32_t entry = route.FindRoutePosition(iMatcher->Current()->iRoad, mark, 0);
    if (entry < 0) return false;
    const int32_t matchNode = route.LineIndex()[entry].iNode;
    // Only vias lying before the node of the match count as jumped over.
    while (route.HasPendingVias() && route.Via(route.PassedVias()).iNodeIndex < matchNode) {
        const int32_t viaNode = route.Via(route.PassedVias()).iNodeIndex;
        if (!env.IsDemoRunning()) {
            const int32_t elementEnd = std::min(iRouteElement + 1, route.NodeCount() - 1);
            // The route length skipped, from the end of the current element to the matched node.
            const int32_t driven = route.Node(matchNode).iLength - route.Node(elementEnd).iLength;
            int32_t margin = 100 + iOdometerGain;
            if (!IsSlowTravel()) {
                // The lines into and out of the via's node widen the margin by their length when
                // flagged 0x10, except in slow travel. With a gain of 15 and no such line the
                // margin is 115, so a jump of 180 counts as leaving the route.
                for (const int32_t k : {viaNode - 1, viaNode}) {
                    if (k < 0 || k + 1 >= route.NodeCount()) continue;
                    if (route.Node(k).iLineFlags & 0x10) margin += route.Node(k + 1).iLength - route.Node(k).iLength;
                }
            }
            // The match jumped past the via: the route counts as left.
            if (driven > margin) return true;
            if (env.IsFeatureEnabled(56) && planning.IsLinkedToItinerary()) planning.MarkViaInItinerary();
            planning.PopVia();
        }
        route.SetPassedVias(route.PassedVias() + 1);
        iDistanceToVia = KViaUnknown;
    }
    return false;
}

/*
 * Turns a manoeuvre code into an arrow picture through one switch, working on a small query of
 * code, sector, traffic side and map region. The record overload and the lookup class only fill
 * that query and pass it on; the class also asks its facts object for the region and for
 * roundabouts walked against the traffic. A code without a picture gives 0, and the class then
 * sets both outputs to -1 where the free functions leave them untouched. Road-information records
 * bypass the switch.
 */
#include "guidance/InstructionIcon.h"

#include "guidance/Instruction.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"

namespace {

struct TPick {
    int32_t iSet, iFrame;
};

// Motorway exits by the side they leave to: left (sectors 4 to 7) or right.
TPick ExitSide(int32_t aSector) { return aSector > 3 ? TPick{KArrowSet, 3} : TPick{KArrowSet, 4}; }

// A roundabout by the sector of its exit, the second picture of each pair
// drawn for left-hand traffic (the roundabout turned the other way).
TPick Roundabout(int32_t aSector, int32_t aLeftHand) {
    static constexpr TPick KRight[8] = {{KArrowSet, 12},  {KArrowSet2, 2}, {KArrowSet2, 4}, {KArrowSet2, 0},
                                        {KArrowSet, 11},  {KArrowSet, 14}, {KArrowSet, 18}, {KArrowSet, 16}};
    // The mask keeps the index within the eight entries, so sector 9 reads as 1 and -1 as 7.
    const TPick pick = KRight[aSector & 7];
    // The exit straight back has one picture for both sides.
    if ((aSector & 7) == 4) return pick;
    // Relies on the left-hand picture lying one frame after the right-hand one: sector 2 gives set
    // 183 frame 4, or frame 5 in left-hand traffic.
    return aLeftHand ? TPick{pick.iSet, pick.iFrame + 1} : pick;
}

}  // namespace

int32_t InstructionIcon(const TInstructionIconQuery& aQuery, int32_t& aSet, int32_t& aFrame) {
    TPick pick{0, -1};
    const int32_t t = aQuery.iType;
    switch (t) {
        case 0: pick = {KArrowSet2, 8}; break;
        case 1: case 51: case 52: pick = {KArrowSet, 5}; break;
        case 2: pick = {KArrowSet, 2}; break;
        case 3: case 53: pick = {KArrowSet, 8}; break;
        case 4: pick = {KArrowSet, 4}; break;
        case 5: pick = {KArrowSet2, 15}; break;
        case 6: pick = {KArrowSet2, 7}; break;
        case 7: case 54: pick = {KArrowSet, 7}; break;
        case 8: pick = {KArrowSet, 3}; break;
        case 9: pick = {KArrowSet2, 12}; break;
        case 10: pick = {KArrowSet2, 6}; break;
        case 11: pick = {KArrowSet2, 17}; break;
        case 12: pick = {KArrowSet2, 16}; break;
        case 13: pick = {KArrowSet, 6}; break;
        case 14: case 15: case 16: case 17: case 18: case 19: case 50: pick = ExitSide(aQuery.iSector); break;
        case 20: case 21: case 22: case 23: case 24: case 25: case 26:
            // The two flags cancel out: left-hand traffic with an inverted side draws the
            // right-hand picture. Comparing each with 0 first makes any non-zero value count the
            // same.
            pick = Roundabout(aQuery.iSector, (aQuery.iLeftHand != 0) != (aQuery.iInvertSide != 0));
            break;
        case 27: pick = {KArrowSet2, 9}; break;
        case 37: pick = {KArrowSet2, 13}; break;
        case 38: pick = {KArrowSet2, 14}; break;
        case 39: pick = {KArrowSet2, 10}; break;
        case 40: pick = {KArrowSet2, 11}; break;
        case 45: case 58: case 59: pick = {KArrowSet, 10}; break;
        case 46: case 60: case 61: pick = {KArrowSet, 9}; break;
        case 47: pick = {KArrowSet2, aQuery.iLeftHand ? 17 : 16}; break;
        case 89: case 90: case 91: case 92: case 95: case 96: case 97:
            pick = aQuery.iChinaOrTaiwan ? ExitSide(aQuery.iSector) : TPick{KArrowSet2, 18};
            break;
        // Returns before the outputs are written, so a caller must test the result before reading
        // them. The query's default code 255 ends here.
        default: return 0;
    }
    aSet = pick.iSet;
    aFrame = pick.iFrame;
    return 1;
}

int32_t InstructionIcon(const TInstruction& aInstruction, int32_t aLeftHand, int32_t aChinaOrTaiwan, int32_t& aSet,
                        int32_t& aFrame) {
    TInstructionIconQuery query;
    query.iType = aInstruction.iType;
    query.iSector = aInstruction.iSector;
    query.iLeftHand = aLeftHand;
    query.iChinaOrTaiwan = aChinaOrTaiwan;
    return InstructionIcon(query, aSet, aFrame);
}

int32_t TGuidanceIconLookup::InstructionIcon(const TInstruction& aInstruction, int32_t& aGroup, int32_t& aIndex,
                                             int32_t aLeftTraffic) const {
    TInstructionIconQuery query;
    query.iType = aInstruction.iType;
    query.iSector = aInstruction.iSector;
    query.iLeftHand = aLeftTraffic;
    if (iFacts) {
        query.iChinaOrTaiwan = iFacts->IsChinaOrTaiwanMap() ? 1 : 0;
        const CRouteBase* route = iFacts->IconRoute();
        // This range must match the roundabout cases of the switch, as iInvertSide is read for no
        // other code.
        const bool roundabout = aInstruction.iType >= 20 && aInstruction.iType <= 26;
        if (roundabout && route && route->Settings() && route->Settings()->RouteType() == KWalkingRoute &&
            aInstruction.iNodeIndex >= 0 && aInstruction.iNodeIndex < route->NodeCount() &&
            (route->Node(aInstruction.iNodeIndex).iFlags & KAgainstSideNode))
            query.iInvertSide = 1;
    }
    // The leading :: reaches the free function; inside the class the plain name finds the member
    // instead.
    if (::InstructionIcon(query, aGroup, aIndex)) return 1;
    aGroup = aIndex = -1;
    return 0;
}

int32_t TGuidanceIconLookup::RoadInfoIcon(const TRoadInfo& aInfo, int32_t& aGroup, int32_t& aIndex) const {
    aGroup = aIndex = -1;
    if (aInfo.iKind == TRoadInfo::EStretch) {
        const int32_t subKind = aInfo.ClassSummary();
        if (subKind == 1) {
            // Without a route, or with a node outside it, the region is asked for a default point;
            // without facts the question is skipped and the picture is set.
            const CRouteBase* route = iFacts ? iFacts->IconRoute() : nullptr;
            const int32_t node = aInfo.FirstNode();
            const bool inRoute = route && node >= 0 && node < route->NodeCount();
            const TPoint at = inRoute ? TPoint(route->Node(node).iX, route->Node(node).iY) : TPoint();
            // The motorway sign of the regions that sign motorways alike.
            if (!iFacts || !iFacts->IsInNorthAmericaAustraliaOrTaiwan(at)) {
                aGroup = KArrowSet;
                aIndex = 6;
            }
        } else if (subKind == 2) {
            aGroup = KArrowSet2;
            aIndex = 9;
        }
        // Tested last so that the line flag wins over the class: summary 1 with the flag set ends
        // as set 183 frame 19. It also gives a picture to summaries other than 1 and 2.
        if (aInfo.LineFlagBit()) {
            aGroup = KArrowSet2;
            aIndex = 19;
        }
        return aGroup >= 0 ? 1 : 0;
    }
    if (aInfo.iKind == TRoadInfo::EPlace) {
        aGroup = KRoadSignSet;
        aIndex = 12;
        return 1;
    }
    return 0;
}

// Expansion: a slice of labels settled, each followed over the lines that
// leave its node.
#include "routing/search/RouteFinder.h"

#include <algorithm>

#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/views/RoadGraph.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"
#include "routing/Avoid.h"
#include "routing/search/LineFlags.h"
#include "routing/search/LineParts.h"
#include "routing/search/RouteFinderCommon.h"

namespace {

constexpr int32_t KFarAwayLines = 50000;

}  // namespace

int32_t CRouteFinder::ExpandSlice() {
    const TRestrictionContext context = RestrictionContext();
    const bool plain = iSwitches.iPlainCost != 0;
    if (iExpandLines.size() < size_t(KMaxNodeLines)) iExpandLines.resize(KMaxNodeLines);
    TLineRec* const lines = iExpandLines.data();
    // Set afresh at each node and each line (made once: under the address
    // sanitizer each construction is a checked memset call, and each node
    // record's zeroing six checked stores). The node records are read whole
    // before any use.
    TJunctionInfo junction;
    TTurnCost turn;
    TNodeRec rec, to;
    for (int32_t done = 0; done < iSliceExpansions; ++done) {
        if (PopLabel()) return 0;
        ++iStats.iExpansions;
        ++iSettled;
        OnLabelSettled();
        const int32_t node = static_cast<int32_t>(iPopped.NodeId());
        const int32_t cur = iTree->Add(TRouteNode{static_cast<uint32_t>(node), iPopped.TreeEntry()});
        if (cur < 0) return KErrNoMemory;
        const int32_t count = ReadLines(node, rec, lines);
        if (count < 0) return KErrMapRead;
        iStats.iLinesRead += count;
        uint32_t flags[KMaxNodeLines];
        for (int32_t k = 0; k < count; ++k) flags[k] = SearchLineFlags(*iMap, lines[k]);
        DescribeJunction(junction, lines, flags, count, iPredecessor);
        junction.iSpeedRecord = static_cast<int32_t>(iPopped.SpeedRecord());
        const int32_t leftHand = iSwitches.iTurnCosts ? LeftHandAt(rec) : 0;
        const bool wasRestricted = (iLabelZones & TRouteLabel::KRestrictedZone) != 0;
        LeaveZones(lines, flags, count);
        const bool inRestricted = (iLabelZones & TRouteLabel::KRestrictedZone) != 0;
        // Just out of a precinct by a footway or a minor way: doubling back
        // sharply onto another kind of road is not a way on from there.
        if (wasRestricted && !inRestricted)
            for (int32_t k = 0; k < count; ++k)
                if (IsSharpTurnOffMinor(junction, k, true)) flags[k] |= 0x18;

        // The label's level: the coarsest road met at the node.
        if (iCurrentLevel != 0) {
            bool ferryBack = false;
            for (int32_t k = 0; k < count; ++k)
                if (lines[k].iTo == iPredecessor && RoadClass(lines[k]) > 8) ferryBack = true;
            if (ferryBack) {
                iCurrentLevel = 5;
            } else {
                const uint32_t against = iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward;
                for (int32_t k = 0; k < count; ++k)
                    if (!(flags[k] & against) && !IsFinallyProhibited(iPending, iPendingCount, k) &&
                        RoadClass(lines[k]) < 9 && lines[k].iLevel < iCurrentLevel)
                        iCurrentLevel = lines[k].iLevel;
            }
        }
        if (count == 0) {
            iTree->Release(static_cast<uint32_t>(cur));
            continue;
        }
        // A dead end allows the way back: no other line may be left over.
        int32_t otherExits = 0;
        for (int32_t k = 0; k < count; ++k)
            if (lines[k].iTo != iPredecessor && IsLineUsable(lines[k], flags[k]) &&
                RoadClass(lines[k]) <= KMaxClassFollowed && !IsFinallyProhibited(iPending, iPendingCount, k))
                ++otherExits;

        const bool walking = iSettings->iRouteType == 3 || iSettings->iRouteType == 4;
        int32_t children = 0;
        bool goalHandled = false;
        const uint32_t incomingFlags = junction.iIncoming >= 0 ? flags[junction.iIncoming] : 0;
        // Set afresh for each line.
        TRestrictionOutcome outcome;
        for (int32_t p = 0; p < count; ++p) {
            TLineRec& line = lines[p];
            const uint32_t f = flags[p];
            const int32_t cls = RoadClass(line);
            if (cls > KMaxClassFollowed) continue;
            const int32_t admit = AdmitLine(line, f);
            if (admit == 0) continue;
            // Inside the precinct, a sharp turn off a footway onto another
            // kind of road is not taken; nor is one over a closed line into
            // the target's precinct unless that line is a real road.
            if (inRestricted && IsSharpTurnOffMinor(junction, p, true)) continue;
            if (admit == 2 && !inRestricted && !IsLineUsable(line, f) && IsSharpTurnOffMinor(junction, p, false))
                continue;
            if (iSettings->iAvoidFerry && (cls == 9 || cls == 10)) continue;
            if (iSettings->iAvoidToll == 1 && (f & KSearchLineToll)) continue;
            if (iSettings->iCarPool == 1 && (f & KSearchLineCarPool)) continue;
            if (line.iTo == iPredecessor && count > 1) {
                // Walkers turn round only on the line they set out from;
                // vehicles only where nothing else is left.
                if (walking ? !IsOriginLineNode(node) && !IsOriginLineNode(line.iTo) : otherExits > 0) continue;
            }
            if (p < 6 && iClosed[p].IsSet(static_cast<uint32_t>(node))) continue;
            // A way into the target's zone is not held back by the hierarchy.
            const int32_t level = admit == 2 ? 0 : line.iLevel;
            if (cls < 9 && level > iMinLevel && level > iCurrentLevel && level < 6) {
                const uint32_t r = iTargetRadii.iRadius[level];
                if (r != KUnlimited && uint64_t(line.iLength) + r < iPopped.iDistance && iLevelCount < level)
                    continue;
            }
            // Junction links: a chain of them may not come back to a node it
            // passed.
            int32_t repeats = 0;
            if (f & KSearchLineJunctionLink) {
                const int32_t q = static_cast<int32_t>(iPopped.LinkRepeats());
                if (q >= 2) {
                    bool loop = false;
                    uint32_t e = static_cast<uint32_t>(cur);
                    for (int32_t i = 0; i < q && e != KNoTreeEntry && !loop; ++i) {
                        if (iTree->At(e).iNode == static_cast<uint32_t>(line.iTo)) loop = true;
                        e = iTree->At(e).Parent();
                    }
                    if (loop) continue;
                }
                repeats = q == 0 ? (iPendingCount > 0 ? 1 : 0) : std::min(q + 1, 15);
            }
            // Pending restriction words of the label.
            ApplyPendingRestrictions(iPending, iPendingCount, p, context, outcome);
            if (outcome.iSkip) continue;
            // Several restrictions in play can keep a loop alive: a step
            // already taken twice among the last 24 is not taken again.
            if (iPendingCount > 1 && StepRepeated(static_cast<uint32_t>(cur), node, line.iTo)) continue;
            iAttachCount = 0;
            for (int32_t i = 0; i < outcome.iAttached; ++i) iAttach[iAttachCount++] = outcome.iAttach[i];
            const uint32_t lineIndex = outcome.iUntracked ? KNoLineIndex : static_cast<uint32_t>(p);
            // The line's own words.
            if (iSwitches.iTurnRestrictions && line.iData && (line.iFlags & KLineHasTurnCodes)) {
                const auto* codes = static_cast<const uint32_t*>(line.iData);
                for (int32_t i = 0; i < line.iCount && iAttachCount < TRestrictionOutcome::KMaxWords; ++i) {
                    const uint32_t next = (codes[i] >> 4) & 0xF;
                    if (iSwitches.iFinalRestrictionsOnly && next != 0 && next <= 13) continue;
                    iAttach[iAttachCount++] = static_cast<int32_t>(codes[i]);
                }
            }
            if (!ReadNodeRecord(line.iTo, &to)) return KErrMapRead;
            const uint32_t distance = static_cast<uint32_t>(MapDistance(NodePoint(to), iTargetPoint));
            if (iSwitches.iPruning && iCutoff < distance && cls < 9 && iStats.iLinesRead > KFarAwayLines) continue;
            int32_t levelCount = iLevelCount;
            if (cls < 9 && level > iMinLevel && level > iCurrentLevel && level < 6) {
                const uint32_t d1 = static_cast<uint32_t>(MapDistance(NodePoint(to), iOriginPoint));
                const uint32_t d2 = distance;
                if (d2 > iTargetRadii.iRadius[level] && d1 > iOriginRadii.iRadius[level]) continue;
                levelCount = level;
                for (int32_t k = level + 1; k <= 5 && d1 <= iOriginRadii.iRadius[k]; ++k) levelCount = k;
            }
            // The transition's cost (none inside a city via's radius, where
            // every road is priced alike).
            const bool nearGoal = (iPopped.iState & TRouteLabel::KNearGoal) != 0;
            int32_t h = outcome.iCost;
            int32_t timePart = outcome.iTime;
            int32_t turnTime = 0;
            int32_t turnCost = TurnCharge(junction, p, leftHand, h, &turnTime, &turn);
            int32_t ramp = 0;
            const int32_t rampIn = static_cast<int32_t>(iPopped.RampState());
            const int32_t rampLevel = iSettings->iPenalty[4];
            if (iSwitches.iRampPenalty && rampLevel > 10 && turn.iEvaluated && junction.iIncoming >= 0) {
                const int32_t w = turn.iSector;
                const TLineRec& in = lines[junction.iIncoming];
                const uint32_t oneWayOut = iMode.iForward ? KSearchLineNoBackward : KSearchLineNoForward;
                const uint32_t oneWayIn = iMode.iForward ? KSearchLineNoForward : KSearchLineNoBackward;
                if (w >= 1 && w <= 3 && rampIn != 0) {
                    // Back onto the road a link left: the turn undoes the one
                    // onto the link.
                    bool undo = false;
                    if ((f & 0x18) == oneWayOut) {
                        undo = w + rampIn == 4;
                        int32_t stop = -1;
                        if (!undo && (w + rampIn == 3 || w + rampIn == 5))
                            undo = MatchPreviousSector(in, turn.iLeftHand, &stop) == 0 && stop == line.iSector;
                    }
                    if (undo) {
                        const int32_t add = (rampLevel - 10) * iTurnParams.iSecondUnit;
                        h += add;
                        if (iMode.iTimeDependent) timePart += add;
                    }
                } else if (w >= 1 && w <= 3 && (f & KSearchLineJunctionLink) && (incomingFlags & 0x18) == oneWayIn) {
                    ramp = w;
                } else if (w == 0 && rampIn != 0 && (f & KSearchLineJunctionLink)) {
                    ramp = rampIn;
                }
            }
            if (iSwitches.iUTurnThroughLinks && turn.iRamp && junction.iIncoming >= 0) {
                const int32_t charge = UTurnThroughLinks(lines[junction.iIncoming], turn.iSector);
                if (charge >= 0) turnCost = TurnCharge(junction, p, leftHand, h, &turnTime, &turn, charge);
            }
            h += turnCost;
            timePart += turnTime;
            // Near the goal every road is priced alike, but leaving a toll
            // road is still charged.
            if (nearGoal) h = timePart = 0;
            if (iSettings->iAvoidToll && (incomingFlags & KSearchLineToll) && !(f & KSearchLineToll))
                h += iMode.iShortest ? 1000 : 30000;

            // Every field is set below (not zeroed first: a checked memset).
            TRouteLabel label;
            label.iCost = iPopped.iCost + iCalc->LineCost(line, iPopped.iTime, nearGoal) + static_cast<uint32_t>(h);
            label.iTime = iMode.iTimeDependent ? PartTime(line, line.iLength, iPopped.iTime) + timePart : 0;
            label.iDistance = distance;
            label.iKey = iHeuristic.Key(label.iCost, distance, plain);
            label.SetTreeLink(static_cast<uint32_t>(cur), lineIndex);
            label.SetNode(static_cast<uint32_t>(line.iTo), static_cast<uint32_t>(repeats));
            label.iLinesRef = to.iLineOffset;
            label.iState = PackState(iCurrentLevel, cls > 8, levelCount, iMinLevel, ramp) | iLabelZones |
                           (nearGoal ? TRouteLabel::KNearGoal : 0);
            if (iMode.iTruckEnergy)
                label.iState |= static_cast<uint32_t>(SpeedRecord(line, iPopped.iTime) / 2) << TRouteLabel::KSpeedShift;

            // The goal.
            int32_t adjust = 0;
            if (IsGoal(line, node, &adjust)) {
                goalHandled = true;
                const uint32_t net = label.iCost - static_cast<uint32_t>(adjust);
                if (IsLastLeg()) {
                    if (net < iBestGoalCost) {
                        // A better goal from the same node (a place of
                        // several nodes) keeps the claim the first one made.
                        if (iGoalLink != cur) {
                            if (iGoalLink >= 0) iTree->Release(static_cast<uint32_t>(iGoalLink));
                            ++children;
                        }
                        iBestGoal = label;
                        iBestGoalCost = net;
                        iGoalAlternative = iMatchedAlternative;
                        iGoalNode = line.iTo;
                        iGoalLink = cur;
                        iBestDistance = 0;
                        iProgress = 1000;
                        iCutoff = iSlack;
                    }
                    iAttachCount = 0;
                    continue;
                }
                // The end of an intermediate leg: the label waits for the next
                // leg; the best arrival so far bounds this leg's search.
                const int32_t words = iAttachCount;
                iAttachCount = 0;
                if (!OnGoalNear(label, line, node, static_cast<uint32_t>(cur), adjust, iAttach, words))
                    return KErrNoMemory;
                continue;
            }
            if (!IsLastLeg() && iNearGoalRadius > 0 && !nearGoal && distance <= iNearGoalRadius && line.iLevel <= 3 &&
                RoadForm(line) < 3) {
                if (!OnGoalNear(label, line, f)) return KErrNoMemory;
                label.iState |= TRouteLabel::KNearGoal;
            }
            if (!PushLabel(label)) continue;
            ++children;
        }
        if (children > 0)
            iTree->AddChildren(static_cast<uint32_t>(cur), children);
        else if (!goalHandled || iTree->At(static_cast<uint32_t>(cur)).Children() == 0)
            iTree->Release(static_cast<uint32_t>(cur));
        iStats.iPeakMemory = std::max(iStats.iPeakMemory, MemoryInUse());
    }
    if (iStats.iLinesRead > iBudget) RelaxHeuristic();
    return 1;
}

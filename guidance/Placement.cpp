// Fitting a new instruction to the one before it: manoeuvres that follow
// closely are announced together (a then-phrase, the join flag, or one
// merged instruction), the new one's distances are cut so that they do not
// fall before the previous manoeuvre, side roads before a turn are counted
// ("take the second road right"), motorway exits are refined by the side
// roads passed, and the road node moves to the road whose name the driver
// will see.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "guidance/InstructionGenerator.h"
#include "routing/route/Route.h"

namespace {

// Codes 14 to 19. CheckExitSides turns 14 into 15 or 16 and 17 into 18 or 19, so a refined exit
// still passes this test.
bool IsExitCode(uint8_t aCode) { return aCode >= 14 && aCode <= 19; }
// The codes CodeOfJointAngle can give (3 to 10), and the 2 set for a 3 and 7 pair, lie in this
// range, so a merged instruction can merge again with the one before it.
bool IsTurnCode(uint8_t aCode) { return aCode >= 2 && aCode <= 10; }
// Sectors 0 and 4 belong to neither side: both this test and LeftSector answer false for them.
bool RightSector(uint8_t aSector) { return aSector >= 1 && aSector <= 3; }
bool LeftSector(uint8_t aSector) { return aSector >= 5 && aSector <= 7; }

// Grows aArea in place to the smallest rectangle that holds both. It relies on top being the
// smaller vertical value.
void Unite(TRect& aArea, const TRect& aOther) {
    aArea.left = std::min(aArea.left, aOther.left);
    aArea.top = std::min(aArea.top, aOther.top);
    aArea.right = std::max(aArea.right, aOther.right);
    aArea.bottom = std::max(aArea.bottom, aOther.bottom);
}

// A null text counts as one without digits. The cast matters because isdigit is undefined for
// negative char values, which bytes above 127 can be.
bool HasDigit(const char* aText) {
    for (const char* p = aText; p && *p; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p))) return true;
    return false;
}

// The code of a merged manoeuvre from its joint angle; 0 for none.
int32_t CodeOfJointAngle(int32_t aAngle, int32_t aBelow3, int32_t aBelow4) {
    const int32_t a = std::abs(aAngle);
    if (a >= 150) return 0;
    // Codes 3 to 6 are for positive angles, and the same bend the other way is 4 higher. With
    // limits 30 and 60, an angle of 45 gives 4, -45 gives 8 and 130 gives 6. An angle of 0 falls
    // on the negative side and gives 7.
    const int32_t code = a < aBelow3 ? 3 : a < aBelow4 ? 4 : a < 120 ? 5 : 6;
    return aAngle <= 0 ? code + 4 : code;
}

} // namespace

// The scan starts one node early so that the road arriving at the manoeuvre counts too, and it
// leaves out the end node: for a manoeuvre from node 10 to 12 it looks at 9, 10 and 11.
int32_t TInstructionGenerator::HasForkFlagInManoeuvre(const TInstruction& aInstruction) const {
    for (int32_t n = std::max(aInstruction.iNodeIndex - 1, 0); n < aInstruction.iEndNodeIndex; ++n)
        if (Flags(n) & KRouteNodeAttr100) return 1;
    return 0;
}

// Fits aNew to the last entry of the builder's list, which may be changed or removed on the way.
// aNew itself is not added to the list here. After a merge aNew holds the merged instruction,
// whose previous half is no longer in the list. With an empty list nothing is changed; a negative
// answer is an error.
int32_t TInstructionGenerator::PlaceInstruction(TInstruction& aNew, int32_t aAllowMerge) {
    CInstructionArray& list = iBuilder.iInstructions;
    if (list.Count() == 0) return KErrNone;
    const int32_t n = iNodeCount;
    TInstruction& N = aNew;
    // A reference into the list: it must not be used once its entry has been removed, which is why
    // the merge below works on a copy.
    TInstruction& P = list[list.Count() - 1];
    // Metres from the end of the previous manoeuvre to the start of the new one. Most of the cuts
    // below are measured against it.
    const int32_t gap = Distance(N.iNodeIndex) - Distance(P.iEndNodeIndex);
    const int32_t fBefore = Form(std::max(N.iNodeIndex - 1, 0));
    int32_t fAfter = Form(std::min(P.iEndNodeIndex, n - 1));
    // The smaller margin decides: a near distance of 100 gives a limit of 150, one of 300 gives
    // 400.
    bool close = gap < std::min(N.iNearDistance + 100, N.iNearDistance * 3 / 2);
    const bool pedestrian = (N.iFlags & KInstructionOnFoot) != 0;
    // A class above 8 has a limit of 0, so no gap is short enough to merge by class there.
    const auto classLimit = [&](int32_t aClass) { return aClass <= 8 ? iMap.RoadClassLimit(aClass) : 0; };

    // Try a U-turn: as far back as the route came the same way.
    if (N.iNearPhrase == KPhraseTryUTurn && N.iNodeIndex == N.iEndNodeIndex) {
        // a walks back and b forward from the turning point while both meet the same node ids. On
        // a way A B C D C B A that turns at D they go outwards through C and B, and back becomes
        // the length driven twice. When even the first pair differs, back is just the last stretch
        // before the turn.
        int32_t a = N.iNodeIndex - 1, b = N.iEndNodeIndex + 1;
        if (a >= 0 && b < n && Node(a).iNodeId == Node(b).iNodeId) {
            while (a > 0 && a > P.iEndNodeIndex && b < n - 1 && Node(a - 1).iNodeId == Node(b + 1).iNodeId) {
                --a;
                ++b;
            }
        }
        const int32_t back = Distance(N.iNodeIndex) - Distance(std::max(a, 0));
        const int32_t g = pedestrian ? gap - 5 : gap - 50;
        // If the doubled stretch reaches back to within 50 m of the previous manoeuvre, the U-turn
        // is already named in that instruction's then-phrase.
        if (!pedestrian && list.Count() >= 2 && g <= back) P.iThenPhrase = KPhraseTryUTurn;
        const int32_t d = std::min(back, g);
        // The near distance is only ever raised to d here, not lowered. The early return then
        // skips the cuts further down.
        if (N.iNearDistance < d) N.iNearDistance = iBuilder.StepDistance(d, -1);
        N.iFlags |= KInstructionFixedNear;
        return KErrNone;
    }

    // A switch to or from a parallel road: announced from where the route
    // starts to bend towards it.
    if (IsTaiwanOrChinaMap() && N.iNearPhrase >= 58 && N.iNearPhrase <= 61) {
        // Goes back stretch by stretch while the normalised heading change stays at 29 or less.
        // Where it stops is taken as the start of the bend, and the near distance is raised to
        // reach it.
        int32_t k = N.iNodeIndex - 1;
        if (k >= 0) {
            while (k > 0 && NormaliseAngle(StartHeading(k - 1) - EndHeading(k)) <= 29) --k;
            const int32_t d = Distance(N.iNodeIndex) - Distance(k);
            if (N.iNearDistance < d) N.iNearDistance = iBuilder.StepDistance(d, -1);
        }
        N.iFlags |= KInstructionFixedNear;
        return KErrNone;
    }

    // A walker's manoeuvres that follow closely are chained.
    if (pedestrian && gap < N.iNearDistance * 3 / 2) {
        // In strict mode a positive answer means that one or two side roads were counted and the
        // counted phrase already stands in P. With 0 the walker's instruction goes on through the
        // ordinary rules below.
        const int32_t r = CountSideRoadsBefore(N, &P, 1);
        if (r < 0) return r;
        if (r > 0) {
            list[list.Count() - 1].iFlags |= KInstructionJoined;
            N.iFinalDistance = 20;
            N.iNearDistance = 0;
            N.iFarPhrase = KPhraseNone;
            N.iFarDistance = 0;
            return KErrNone;
        }
    }

    if (close) {
        // With a single earlier instruction only the distances are fitted: no then-phrase is set,
        // no join flag and no merge.
        if (list.Count() == 1) {
            N.iNearDistance = iBuilder.StepDistance(gap, -1);
            if (N.iNearDistance <= N.iFinalDistance) N.iNearDistance = 0;
            if (N.iNearDistance <= 100 && N.iFinalDistance + 100 < gap - 20 && N.iNearDistance + 100 < gap - 20) {
                N.iFarDistance = gap - 20;
                iBuilder.SetFarPhrase(N);
            }
        } else {
            if (IsExitCode(N.iType)) {
                if (CheckExitSides(P, N, iMap.IsLeftHandTraffic(Position(P.iNodeIndex))) != KErrNone)
                    return KErrMapRead;
            } else if (gap > 249 && IsRoundaboutExit(N) && aAllowMerge) {
                N.iFarDistance = 0;
                close = false;
            } else {
                // Set first as the default, because CountSideRoadsBefore may replace it with a
                // more exact phrase. In the other order the count would be lost.
                P.iThenPhrase = N.iNearPhrase;
                if (!(N.iFlags & (KInstructionRoadEnd | KInstructionOnFoot))) {
                    const int32_t r = CountSideRoadsBefore(N, &P, 0);
                    if (r < 0) return r;
                }
            }
            if (close) {
                const bool noMerge = HasForkFlagInManoeuvre(N) || HasForkFlagInManoeuvre(P) || !aAllowMerge ||
                                     pedestrian || IsRoundaboutExit(N) || IsRoundaboutExit(P) || list.Count() < 2 ||
                                     IsArrivalCode(N.iType) || N.iType == 27 || P.iType == 27;
                if (!noMerge) {
                    // Two manoeuvres close enough to be one.
                    const int32_t cB = Class(std::max(N.iNodeIndex - 1, 0));
                    // Two real turns must lie within two thirds of the class limit. If one of the
                    // pair is straight, the whole limit holds, or the new one's final distance if
                    // that is longer. With a limit of 90, two turns merge below 60 m.
                    int32_t limit = classLimit(cB);
                    if (P.iType == KPhraseStraight || N.iType == KPhraseStraight)
                        limit = std::max(limit, N.iFinalDistance);
                    else
                        limit = limit * 2 / 3;
                    int32_t merged = 0;
                    if (gap < limit && IsTurnCode(P.iType) && IsTurnCode(N.iType)) {
                        // The heading change over both manoeuvres together, from the road into P
                        // to the road out of N. Two right turns of 100 degrees come out as -160;
                        // adding 360 restores 200, which CodeOfJointAngle answers with 0, so the
                        // pair stays apart.
                        int32_t joint = SignedAngleDifference(StartHeading(N.iEndNodeIndex),
                                                              EndHeading(std::max(P.iNodeIndex - 1, 0)));
                        // Two turns to one side that come round by more than
                        // half a turn end up heading off to the other side:
                        // the pair turns the way its two turns do, by the
                        // rest of the full turn (which merges into none).
                        if (RightSector(P.iSector) && RightSector(N.iSector) && joint < 0) joint += 360;
                        else if (LeftSector(P.iSector) && LeftSector(N.iSector) && joint > 0) joint -= 360;
                        const auto turn = [&](const TInstruction& aX) {
                            // The change through one manoeuvre alone. Turns to different sides
                            // merge only if one of them is below 15 degrees.
                            return AngleDifference(StartHeading(aX.iEndNodeIndex),
                                                   EndHeading(std::max(aX.iNodeIndex - 1, 0)));
                        };
                        // The first case that fits decides, so a straight half gives way to the
                        // other half's code before angles are looked at. Turns to one side use
                        // limits 30 and 60, other pairs 60 and 90: a joint angle of 50 gives code
                        // 4 in the first case and 3 in the second.
                        if (P.iType == KPhraseStraight) merged = N.iType;
                        else if (N.iType == KPhraseStraight) merged = P.iType;
                        else if ((P.iType == 3 && N.iType == 7) || (P.iType == 7 && N.iType == 3)) merged = 2;
                        else if (((RightSector(P.iSector) && RightSector(N.iSector)) ||
                                  (LeftSector(P.iSector) && LeftSector(N.iSector))) &&
                                 (gap < classLimit(cB) || (P.iSector == 1 && N.iSector == 1) ||
                                  (P.iSector == 7 && N.iSector == 7)))
                            merged = CodeOfJointAngle(joint, 30, 60);
                        else if (!((RightSector(P.iSector) && RightSector(N.iSector)) ||
                                   (LeftSector(P.iSector) && LeftSector(N.iSector))) &&
                                 (turn(P) < 15 || turn(N) < 15))
                            merged = CodeOfJointAngle(joint, 60, 90);
                    } else if (gap < 3 * classLimit(cB) &&
                               ((P.iType == 7 && N.iType == 9) || (P.iType == 3 && N.iType == 5))) {
                        // A slight turn followed by a sharper one to the same side may merge over
                        // up to three class limits, but only if nothing can be turned into between
                        // them and the road between is a link. The result has the second one's
                        // code.
                        const int32_t none = HasNoJunctionBetween(N, P);
                        if (none < 0) return none;
                        bool link = fBefore == 4 || fBefore == 6;
                        if (!link && fBefore == 0) {
                            TLineRec line;
                            if (iRoute.GetLineToNext(line, P.iEndNodeIndex, 0) < 0) return KErrMapRead;
                            link = iMap.IsShortLinkRoad(line) > 0;
                        }
                        if (none == 1 && link) merged = P.iType == 7 ? 9 : 5;
                    }
                    if (merged != 0) {
                        // Copied before the removal, which ends the life of P. The copy keeps the
                        // start of P and takes the end and the road node of N.
                        TInstruction t = P;
                        list.Remove(list.Count() - 1);
                        t.iEndNodeIndex = N.iEndNodeIndex;
                        t.iRoadNodeIndex = N.iRoadNodeIndex;
                        t.iThenPhrase = KPhraseNone;
                        Unite(t.iArea, N.iArea);
                        // The join flag describes how closely the next instruction follows, and
                        // for the merged instruction that is not decided yet.
                        t.iFlags = uint8_t((t.iFlags | N.iFlags) & ~KInstructionJoined);
                        t.iType = t.iNearPhrase = uint8_t(merged);
                        if (SetFinalDistance(t) != KErrNone) return KErrMapRead;
                        // The merged instruction now has a new predecessor, so it is placed again
                        // and may merge once more. Each merge takes an entry from the list, so the
                        // recursion ends.
                        if (list.Count() > 1 && PlaceInstruction(t, aAllowMerge) != KErrNone) return KErrMapRead;
                        N = t;
                        return KErrNone;
                    }
                }
                TInstruction& previous = list[list.Count() - 1];
                if (gap < 150) previous.iFlags |= KInstructionJoined;
                // The announcement starts 50 m after the previous manoeuvre. A result below 75, or
                // not above the final distance, is dropped: a gap of 110 leaves about 60 and so no
                // near stage.
                N.iNearDistance = iBuilder.StepDistance(gap - 50, -1);
                if (N.iNearDistance <= N.iFinalDistance || N.iNearDistance < 75) N.iNearDistance = 0;
                if (N.iNearDistance == 0 && N.iFinalDistance + 100 < gap - 20) {
                    N.iFarDistance = gap - 20;
                    iBuilder.SetFarPhrase(N);
                }
                // The final stage starts at least 20 m after the previous manoeuvre, but never
                // closer than 30 m to its own: a gap of 40 would give 20 and is lifted to 30.
                N.iFinalDistance = std::max(std::min(N.iFinalDistance, gap - 20), 30);
            }
        }
    }
    if (!close && fAfter == 5) {
        const int32_t reach = iMap.IsEuropeMap() ? N.iNearDistance : 2 * N.iNearDistance;
        if (CheckParallelRoadExit(list[list.Count() - 1], reach) != KErrNone) return KErrMapRead;
    }
    TInstruction& prev = list[list.Count() - 1];

    // The final stage never lies before the near one.
    if (N.iFinalDistance < N.iNearDistance) {
        // Keeps 100 m between the two stages where it can: near 200 and final 150 give 100, near
        // 110 and final 60 give 30. If the final distance is not below the near one, the near
        // stage is dropped instead.
        const int32_t lowered = std::min(N.iFinalDistance, N.iNearDistance - 100);
        if (lowered < N.iFinalDistance) N.iFinalDistance = std::max(lowered, 30);
    } else {
        N.iNearDistance = 0;
    }

    // The far stage of a manoeuvre that follows the previous one closely.
    if (gap < N.iFarDistance * 3 / 2) {
        if (fAfter == 1) {
            // Form 1 counts only if it holds on every stretch up to the new manoeuvre. One other
            // form switches to the rules of the else branch below.
            for (int32_t k = prev.iEndNodeIndex; k < N.iNodeIndex; ++k)
                if (Form(k) != 1) {
                    fAfter = 2;
                    break;
                }
        }
        const auto lanePhrase = [&]() {
            if (RightSector(N.iSector)) prev.iThenPhrase = 45;
            else if (LeftSector(N.iSector)) prev.iThenPhrase = 46;
        };
        const auto dropFar = [&]() {
            N.iFarPhrase = KPhraseNone;
            N.iFarDistance = 0;
        };
        if (!pedestrian && (fAfter == 0 || fAfter == 1 || fAfter == 5)) {
            const uint8_t t = prev.iThenPhrase;
            // When the two are close, the then-phrase already names the new manoeuvre and is kept,
            // except for these four codes. Sectors outside left and right change nothing.
            if (!close || t == 28 || t == 30 || t == 55 || t == 56) lanePhrase();
            // With a near distance of 300, a gap of 500 leaves no room for a far stage. With a gap
            // of 900 and a far distance of 2000, the far stage moves to 850.
            if (gap < N.iNearDistance + 250) dropFar();
            else if (gap < N.iFarDistance + 50) N.iFarDistance = gap - 50;
        } else if (gap < N.iFarDistance + 50) {
            // The far stage must start clearly before the near one, by a third or by 100 m,
            // whichever is more: near 150 asks for 250, near 600 for 800.
            if (gap - 50 < std::max(N.iNearDistance * 4 / 3, N.iNearDistance + 100)) {
                dropFar();
                const uint8_t t = prev.iThenPhrase;
                if (!pedestrian && fBefore == 1 && (!close || t == 28 || t == 30)) lanePhrase();
            } else {
                N.iFarDistance = gap - 50;
            }
        }
    }

    // Take the second road: counted without the previous instruction.
    if (N.iNearDistance != 0 && !(N.iFlags & KInstructionRoadEnd) && !IsExitCode(N.iType)) {
        // Must come after the cuts above, since the final near distance is how far back this count
        // looks. It changes N's own near phrase.
        const int32_t r = CountSideRoadsBefore(N, nullptr, 0);
        if (r < 0) return r;
    }

    // The roads whose names the two instructions show.
    TInstruction& last = list[list.Count() - 1];
    if (!HasRoadName(last.iRoadNodeIndex)) {
        if (FindNamedRoadNode(last, N.iNodeIndex)) {
            const int32_t moved = AdjustRoadNode(last);
            if (moved < 0) return moved;
            // The road node may have moved to an unnamed stretch, so the search is repeated from
            // there.
            if (moved && !HasRoadName(last.iRoadNodeIndex)) FindNamedRoadNode(last, N.iNodeIndex);
        }
    }
    const int32_t r = AdjustRoadNode(N);
    return r < 0 ? r : KErrNone;
}

// Walks back from the new manoeuvre and counts the roads on its side that a driver could mistake
// for it. With aPrevious the walk covers the gap and the phrase goes into that instruction's
// then-phrase; without it, the near distance, and the phrase goes into aNew. Answers the count
// when a phrase was set, 0 when none was, or a negative error. aStrict is the walker's mode.
int32_t TInstructionGenerator::CountSideRoadsBefore(TInstruction& aNew, TInstruction* aPrevious, int32_t aStrict) {
    TInstruction& N = aNew;
    const uint8_t type = N.iType;
    if (N.iSector == 0 || N.iSector == 4) return 0;
    const bool turnCode = (type >= 4 && type <= 6) || (type >= 8 && type <= 10);
    if (!aPrevious && !turnCode) return 0;
    if (type == 1 || type == 2 || (type >= 20 && type <= 26) || type == 51 || type == 52) return 0;
    if (N.iNodeIndex < 1 || Form(N.iNodeIndex - 1) >= 3) return 0;
    int32_t c = N.iNodeIndex - 1;
    int32_t walked = Distance(N.iNodeIndex) - Distance(c);
    const int32_t reach =
        aPrevious ? Distance(N.iNodeIndex) - Distance(aPrevious->iEndNodeIndex) : N.iNearDistance;
    if (aStrict && reach > 500) return 0;
    const bool rightTurn = N.iSector < 4;
    const CInstructionArray& list = iBuilder.iInstructions;
    const int32_t lastEnd = list.Count() > 0 ? list.At(list.Count() - 1).iEndNodeIndex : 0;
    int32_t count = 0;
    // Metres since the last side arm, whereas walked runs from the manoeuvre. Link stretches
    // skipped below add to walked only.
    int32_t fresh = walked;
    bool ambiguous = false;
    TJunctionArm arms[KMaxJunctionArms];
    while (true) {
        if (c <= 0) break;
        if (!aPrevious && count == 0 && fresh > 60) return 0;
        if (Form(c) != 3) {
            // Link stretches are skipped so that a junction made of several nodes is examined
            // once, at its first node.
            while (c > 0 && (Flags(c - 1) & KRouteNodeLink)) {
                walked += Distance(c) - Distance(c - 1);
                --c;
            }
        }
        // The end node of the previous manoeuvre lies exactly at reach, so its own side roads are
        // not counted.
        if (walked >= reach) break;
        // Without a previous instruction the first side road must lie in the nearer half: with a
        // reach of 300, finding none by 150 m ends the count with 0.
        if (!aPrevious && count == 0 && walked >= reach / 2) return 0;
        if (c < lastEnd || c < 1 || c > iNodeCount - 2) break;
        int32_t end = c, internal = 0, branching = 0;
        TRect area;
        const int32_t w = CollectJunctionArms(Workspace(), arms, c, &end, &area, &internal, &branching, aStrict);
        if (w < 0) return w;
        if (PairCarriageways(Workspace(), arms, w, -1, -1, aStrict) < 0) return KErrMapRead;
        // The direction the route came from, seen from the junction: arriving with heading 90
        // gives 270.
        const int32_t back = (EndHeading(c - 1) + 180) % 360;
        const int32_t ahead = StartHeading(c);
        std::string arrivalName;
        bool arrivalNamed = false;
        int32_t seen = 0;
        bool sideRoad = false;
        for (int32_t a = 2; a < w && !ambiguous; ++a) {
            TJunctionArm& arm = arms[a];
            if (arm.iFlags & (KArmArrival | KArmExit)) continue;
            // A road that is one-way towards the junction cannot be driven into, so it is passed
            // over here; strict mode still counts it.
            if (!aStrict && (ArmLineFlags(arm) & KLineOneWayTowards)) continue;
            if (!aPrevious && (fresh > 60 || walked >= reach / 2)) return 0;
            // Reset before the side is checked, so an arm on the far side also restarts the 60 m
            // limit.
            fresh = 0;
            const int32_t s = SideOfLine(arm.iLine, c);
            if (s < 0) return s;
            if ((rightTurn && s == 3) || (!rightTurn && s == 1)) continue;
            ++seen;
            if (seen == 1) {
                const int32_t fromBack = AngleDifference(arm.iAbsoluteAngle, back);
                const int32_t fromAhead = AngleDifference(arm.iAbsoluteAngle, ahead);
                // A road is worth counting if its class number is no higher than that of the
                // arriving road, if it lies within 120 degrees of the way back, or if its name
                // differs.
                bool important = LineClass(arm.iLine) <= LineClass(arms[0].iLine) || fromBack <= 120;
                if (!important) {
                    if (!arrivalNamed) {
                        arrivalName = ArmName(arms[0]);
                        arrivalNamed = true;
                    }
                    important = ArmName(arm) != arrivalName;
                }
                // Arriving with heading 0 and going straight on, an arm at 90 is a plain side
                // road. One at 20 is too near the route's own direction and makes the count
                // ambiguous, as does a second arm on the same side.
                sideRoad = fromBack >= 30 && fromAhead >= 30 && fromAhead <= 120 && important;
                if (!sideRoad) ambiguous = true;
            } else {
                ambiguous = true;
            }
        }
        if (ambiguous) {
            // The count is raised so that the general ahead phrase can still be chosen below,
            // while the ambiguous mark rules out the numbered ones.
            ++count;
            break;
        }
        if (sideRoad) ++count;
        --c;
        const int32_t step = Distance(c + 1) - Distance(c);
        walked += step;
        fresh += step;
    }
    if (!ambiguous && turnCode && (count == 1 || count == 2)) {
        // The count is of roads passed, so 1 makes the turn itself the second road and 2 the
        // third.
        const uint8_t phrase = count == 1 ? (rightTurn ? 37 : 39) : (rightTurn ? 38 : 40);
        if (aPrevious) aPrevious->iThenPhrase = phrase;
        else N.iNearPhrase = phrase;
        return count;
    }
    if (aPrevious && count > 0 && !aStrict) {
        aPrevious->iThenPhrase = AheadPhrase(type);
        return count;
    }
    return 0;
}

// Looks at the side roads between the two manoeuvres. Those on the exit's side are left to the
// previous instruction's then-phrase, and those on the other side change the exit's own phrase.
int32_t TInstructionGenerator::CheckExitSides(TInstruction& aPrevious, TInstruction& aNew, int32_t aLeftHand) {
    aPrevious.iThenPhrase = aNew.iNearPhrase;
    int32_t right = 0, left = 0;
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    for (int32_t k = aPrevious.iEndNodeIndex + 1; k < aNew.iNodeIndex; ++k) {
        const int32_t count = SideLines(k, lines, 6);
        if (count < 0) return KErrMapRead;
        for (int32_t l = 0; l < count; ++l) {
            if ((iMap.GetLineFlags(lines[l]) & KLineDirection) == KLineOneWayTowards) continue;
            const int32_t s = SideOfLine(lines[l], k);
            if (s < 0) return s;
            if (s == 1) ++right;
            if (s == 3) ++left;
        }
    }
    uint8_t& phrase = aNew.iNearPhrase;
    if (!aLeftHand) {
        if (left > 0) phrase = phrase == 14 ? 15 : phrase == 17 ? 18 : phrase;
        // Side roads on the right are passed by keeping to the other side, hence 7 from the
        // left-hand codes; with roads on both sides the driver goes straight on. Left-hand traffic
        // below mirrors this with 3.
        if (right > 0) aPrevious.iThenPhrase = left == 0 ? 7 : KPhraseStraight;
    } else {
        if (right > 0) phrase = phrase == 14 ? 16 : phrase == 17 ? 19 : phrase;
        if (left > 0) aPrevious.iThenPhrase = right == 0 ? 3 : KPhraseStraight;
    }
    return KErrNone;
}

// The first side road that can be driven into, while the route stays on form 5 and within aReach,
// sets the then-phrase away from its side. If there is none, the phrase stays as it was.
int32_t TInstructionGenerator::CheckParallelRoadExit(TInstruction& aPrevious, int32_t aReach) {
    int32_t k = aPrevious.iEndNodeIndex + 1;
    if (k >= iNodeCount) return KErrNone;
    int32_t d = Distance(k) - Distance(k - 1);
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    while (d < aReach && k < iNodeCount - 2) {
        if (Form(k) != 5) break;
        const int32_t count = SideLines(k, lines);
        if (count < 0) return KErrMapRead;
        for (int32_t l = 0; l < count; ++l) {
            if ((iMap.GetLineFlags(lines[l]) & KLineDirection) == KLineOneWayTowards) continue;
            const int32_t s = SideOfLine(lines[l], k);
            if (s < 0) return s;
            aPrevious.iThenPhrase = s == 1 ? 7 : s == 3 ? 3 : KPhraseStraight;
            return KErrNone;
        }
        d += Distance(k + 1) - Distance(k);
        ++k;
    }
    return KErrNone;
}

// A node offers a third way when it has more than two lines and one that is
// not the route's own can be driven away from it.
int32_t TInstructionGenerator::HasNoJunctionBetween(const TInstruction& aNew, const TInstruction& aPrevious) {
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    // Only nodes strictly between the two manoeuvres are examined; if there are none, the answer
    // is 1.
    for (int32_t k = aPrevious.iEndNodeIndex + 1; k < aNew.iNodeIndex; ++k) {
        const int32_t count = SideLines(k, lines);
        if (count < 0) return KErrMapRead;
        for (int32_t l = 0; l < count; ++l)
            if (!(iMap.GetLineFlags(lines[l]) & KLineOneWayTowards)) return 0;
    }
    return 1;
}

// Moves the road node forward to the first named road, its own node included, at most 500 m on and
// not past aLast. Answers 1 when one is found; otherwise the instruction is unchanged.
int32_t TInstructionGenerator::FindNamedRoadNode(TInstruction& aInstruction, int32_t aLast) const {
    const int32_t from = aInstruction.iRoadNodeIndex;
    for (int32_t n = from; n <= aLast && n < iNodeCount; ++n) {
        if (Distance(n) - Distance(from) > 500) break;
        if (HasRoadName(n)) {
            aInstruction.iRoadNodeIndex = n;
            return 1;
        }
    }
    return 0;
}

int32_t TInstructionGenerator::AdjustRoadNode(TInstruction& aInstruction) {
    TInstruction& x = aInstruction;
    // Answers 1 although nothing has moved, so PlaceInstruction repeats its name search there.
    if (iMap.IsInTaiwan(iMap.MapCentre())) return 1;
    const int32_t from = x.iRoadNodeIndex;
    int32_t n = from;
    if (n < 0 || n >= iNodeCount - 1 || Form(n) < 4 || Form(n) > 6) return 0;
    // Passes links and unnamed stretches of up to 99 m to reach the road the driver ends up on.
    // The bound keeps node n + 1 inside the route.
    while (n < iNodeCount - 2) {
        const int32_t form = Form(n);
        const bool link = (form >= 3 && form <= 6) || (Flags(n) & KRouteNodeLink);
        const bool shortUnnamed = !HasRoadName(n) && Distance(n + 1) - Distance(n) <= 99;
        if (!link && !shortUnnamed) break;
        ++n;
    }
    if (HasRoadName(n) && !IsExitCode(x.iType)) x.iRoadNodeIndex = n;
    if (iMap.IsPointInUsa(Position(n))) {
        // An exit moves on only when the road it reaches carries a number and the exit's own end
        // node does not, so the numbered road is shown.
        if (IsExitCode(x.iType) && Form(std::max(x.iNodeIndex - 1, 0)) == 0 && Form(n) == 0 && Class(n) != 0 &&
            !HasDigit(Node(x.iEndNodeIndex).iStreetName) && !HasDigit(Node(x.iEndNodeIndex).iRoadNumber) &&
            (HasDigit(Node(n).iStreetName) || HasDigit(Node(n).iRoadNumber)))
            x.iRoadNodeIndex = n;
    } else if (Class(n) == 0) {
        // Class 0 is taken even without a name and even for an exit, both of which the first test
        // above turns down.
        x.iRoadNodeIndex = n;
    }
    return x.iRoadNodeIndex > from ? 1 : 0;
}

// Ordinary junctions: whether the driver needs to be told anything and, if
// so, which turn (straight on, keep, bear, turn, sharp turn, U-turn), judged
// from the route's angle against the road it follows, the other roads that
// meet the junction and the road the route came from.
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionGenerator.h"
#include "routing/route/Route.h"

namespace {

// On a map with this feature, FindReferenceDirection does not look for a road of the same class:
// unless exactly one arm carries the arriving road's name, the arrival heading stays the
// reference.
constexpr uint32_t KMainRoadByClassFeature = 0x20000;
constexpr uint32_t KLineFlagUrban = 0x01;

int32_t Rel(const TJunctionArm& aArm) { return aArm.iRelativeAngle; }
int32_t AbsRel(const TJunctionArm& aArm) { return std::abs(int32_t(aArm.iRelativeAngle)); }
// The highest class number that still rivals a main road of the given class. Beside a class 4
// road, an arm of class 6 or a lower number is a rival, one of class 7 is not.
int32_t CompetingClass(int32_t aClass) { return aClass <= 2 ? 3 : aClass == 3 ? 4 : aClass == 4 ? 6 : 8; }
bool Drivable(uint32_t aLineFlags) { return !(aLineFlags & KLineOneWayTowards); }

} // namespace

// Adds the turn into the junction and the turn out of it, so that a wide junction keeps the side
// the driver really turns to. Arriving at 0, crossing at 100 and leaving at 200 gives 100 + 100,
// clamped to 179 (right); the plain difference would be -160 (left). Points less than 8 apart have
// no usable bearing between them, so there the plain difference is taken.
int32_t TInstructionGenerator::CompoundTurnAngle(const TPoint& aB, const TPoint& aA, int32_t aOut, int32_t aIn) {
    if (aA == aB || MapDistance(aA, aB) < 8) return NormaliseAngle(aOut - aIn);
    const int32_t c = MapBearing(aA, aB);
    const int32_t turn = NormaliseAngle(c - aIn) + NormaliseAngle(aOut - c);
    return std::clamp(turn, -179, 179);
}

// Line aI arrives at node aI + 1 and line aJ leaves from node aJ. When aJ is aI + 1 both points
// coincide and the result is the plain difference of the headings.
int32_t TInstructionGenerator::MeasureTurnAngle(int32_t aI, int32_t aJ) {
    return CompoundTurnAngle(Position(aJ), Position(aI + 1), StartHeading(aJ), EndHeading(aI));
}

// Finds the heading that counts as straight on and measures the arms against it again. The arrival
// heading is the starting value; a path the route leaves, or a single main road that bends here,
// pulls it to one side, and a recent keep can replace it. On success every arm's iRelativeAngle
// has been rewritten and aAngle is that of arm 1, the route's own. aNamed may gain bit 0x02 and
// the main road's arm KArmMainRoad. A negative result is an error.
int32_t TInstructionGenerator::FindReferenceDirection(int32_t& aNamed, TJunctionArm* aArms, int32_t aCount, int32_t aI,
                                                      int32_t& aAngle, int32_t aUnfollowed) {
    const int32_t arrival = EndHeading(aI);
    int32_t ref = arrival;
    if (aUnfollowed) {
        // The path the route does not follow shows where the road goes on.
        for (int32_t n = aI; n < iNodeCount - 1; ++n) {
            if (!(Flags(n) & KRouteNodeLaneOffRoute)) continue;
            TNodeRec node;
            if (!iMap.ReadNode(int32_t(Node(n).iNodeId), &node)) return KErrMapRead;
            const int32_t h = iMap.FollowPathAttribute(node, int32_t(Node(n + 1).iNodeId));
            if (h < 0) return h;
            if (h != KGuidanceNoHeading) {
                // Only a quarter of the bend counts, and at most 90 degrees of it: arrival 80 and
                // path heading 140 give 80 + 60 / 4 = 95.
                const int32_t d = std::clamp(NormaliseAngle(h - arrival), -90, 90);
                ref = arrival + d / 4;
            }
            break;
        }
    } else {
        // c is the arm on which the arriving road seems to go on. Setting decided gives up the
        // search and leaves the arrival heading in force.
        int32_t c = -1;
        bool decided = false;  // ref stays the arrival heading
        if (HasRoadName(aI) && LineForm(aArms[0].iLine) != 4 && LineForm(aArms[0].iLine) != 6 && aCount > 1) {
            const std::string name = RoadText(aI);
            const int32_t region = Region(aI);
            int32_t found = 0;
            for (int32_t a = 1; a < aCount; ++a) {
                TJunctionArm& arm = aArms[a];
                if ((arm.iFlags & KArmArrival) || !Drivable(ArmLineFlags(arm)) || LineClass(arm.iLine) != Class(aI))
                    continue;
                const int32_t m = NamesMatch(ArmName(arm), name, region);
                if (m < 0) return m;
                if (m > 0) {
                    ++found;
                    c = a;
                }
            }
            // Two arms with the arriving road's name leave open which one continues it, so neither
            // may bend the reference.
            if (found > 1) {
                c = -1;
                decided = true;
            }
        }
        if (!decided && c < 0) {
            if (iMap.HasMapFeature(KMainRoadByClassFeature)) {
                decided = true;
            } else {
                const int32_t s = FindSameClassContinuation(aArms, aCount);
                // Arm 1 is the route's own road: the caller learns that the route stays on the
                // continuing road even without a matching name.
                if (s == 1) aNamed |= 0x02;
                if (s <= 0) decided = true;
                else c = s;
            }
        }
        if (!decided && c > 0) {
            const int32_t t = CompetingClass(LineClass(aArms[c].iLine));
            for (int32_t a = 1; a < aCount && !decided; ++a) {
                TJunctionArm& arm = aArms[a];
                const uint32_t direction = ArmLineFlags(arm) & KLineDirection;
                if (a == c || (arm.iFlags & KArmArrival) || direction == KLineDirection) continue;
                if ((arm.iFlags & KArmPaired) && direction == KLineOneWayTowards) continue;
                if (LineClass(arm.iLine) <= t) decided = true;
            }
            // The route's arm and arm 2 lie almost opposite each other, as at the head of a T.
            // Bending the reference towards a road that runs across would make a real turn look
            // slight.
            if (!decided && aCount >= 3 && std::abs(aAngle) > 60 && std::abs(aAngle) < 120 &&
                AngleDifference(aArms[1].iAbsoluteAngle, aArms[2].iAbsoluteAngle) > 150)
                decided = true;
            if (!decided) {
                TJunctionArm& main = aArms[c];
                const int32_t g = NormaliseAngle(main.iAbsoluteAngle - arrival);
                const bool urban = (ArmLineFlags(main) & KLineFlagUrban) != 0;
                if (!urban) {
                    bool straightRoad = false;
                    // A main road that bends by 61 degrees or more does not pull the reference
                    // when another open road runs nearly straight on, since that road is what a
                    // driver would take for straight. The angles read here are still those from
                    // before this call.
                    if (std::abs(g) >= 61) {
                        for (int32_t a = 1; a < aCount && !straightRoad; ++a) {
                            TJunctionArm& arm = aArms[a];
                            if (a == c || (arm.iFlags & (KArmArrival | KArmRestricted)) ||
                                !Drivable(ArmLineFlags(arm)))
                                continue;
                            straightRoad = AbsRel(arm) <= (aNamed == 0 ? 15 : 30);
                        }
                    }
                    main.iFlags |= KArmMainRoad;
                    // Half the bend is taken, so the main road and the road straight ahead end up
                    // on opposite sides. Arrival 90 and main road 170 give g = 80 and a reference
                    // of 130: the main road is then at 40, an arm leaving at 90 is at -40.
                    if (!straightRoad) ref = arrival + g / 2;
                } else {
                    main.iFlags |= KArmMainRoad;
                    if (std::abs(g) <= 60) ref = arrival + g / 2;
                }
            }
        }
    }
    // A keep onto a link road just before: the road it kept to.
    const CInstructionArray& list = iBuilder.iInstructions;
    const int32_t form0 = LineForm(aArms[0].iLine);
    // On a link reached by a keep at most 199 back, another arm may carry the name of the road
    // used before that keep. The reference then becomes that earlier road's heading, replacing
    // whatever was found above, so that the short link does not distort the turn.
    if (list.Count() > 1 && (form0 == 4 || form0 == 6) && aCount >= 3) {
        const TInstruction& L = list.At(list.Count() - 1);
        const bool keep = L.iType == 3 || L.iType == 7 || L.iType == 53 || L.iType == 54;
        if (keep && L.iNodeIndex > 0 && Form(L.iEndNodeIndex) == form0 &&
            (Form(L.iNodeIndex - 1) <= 3 || LineForm(aArms[1].iLine) == form0) &&
            Distance(aI + 1) - Distance(L.iEndNodeIndex) <= 199 && HasRoadName(L.iNodeIndex)) {
            const std::string before = RoadText(L.iNodeIndex - 1);
            for (int32_t a = 2; a < aCount; ++a) {
                if (LineForm(aArms[a].iLine) >= 3) continue;
                const int32_t m = NamesMatch(ArmName(aArms[a]), before, Region(L.iNodeIndex - 1));
                if (m < 0) return m;
                if (m > 0) {
                    ref = EndHeading(L.iNodeIndex - 1);
                    break;
                }
            }
        }
    }
    // Adding half a bend can leave the circle: 350 + 40 becomes 30, and -20 becomes 340.
    ref = (ref % 360 + 360) % 360;
    const TPoint junction = Position(aI + 1);
    for (int32_t a = 0; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        if (arm.iFlags & KArmArrival) {
            arm.iRelativeAngle = 180;
            continue;
        }
        TNodeRec first;
        if (!iMap.ReadNode(arm.iLine.iFrom, &first)) return KErrMapRead;
        arm.iRelativeAngle =
            int16_t(CompoundTurnAngle(TPoint(first.iX, first.iY), junction, arm.iAbsoluteAngle, ref));
    }
    aAngle = Rel(aArms[1]);
    return KErrNone;
}

// Decides between silence and one instruction for the passage from line i to line j. arms[0] is
// the road arrived on and arms[1] the one the route leaves by. The tests run from the most
// specific case to the most general, and the first that fits returns; KErrNone without an added
// instruction means nothing is said. What no test settles ends in one of two fallbacks, nearly
// straight or by angle. The arms belong to aJunction, so changed flags and angles outlast the
// call, while w and F are local copies.
int32_t TInstructionGenerator::ClassifyJunction(TJunction& aJunction) {
    TJunction& x = aJunction;
    TJunctionArm* arms = x.iArms;
    int32_t w = x.iCount;
    const int32_t i = x.iI, j = x.iJ;
    const int32_t p = x.iPedestrian, lht = x.iLeftHand;
    const int32_t U = x.iUnfollowed;
    int32_t F = x.iFork;
    const TRect& area = x.iArea;
    const int32_t region = Region(j);
    int32_t angle = MeasureTurnAngle(i, j);
    int32_t A = std::abs(angle);
    // exits counts the arms a driver may really take, all adds those that are merely present, and
    // enterable counts drivable ones even when restricted. A side road that is one-way towards the
    // junction raises only all; a restricted but drivable one raises all and enterable. On foot,
    // directions and restrictions do not matter and enterable stays 0.
    int32_t exits = 0, all = 0, enterable = 0;
    for (int32_t a = 0; a < w; ++a) {
        const uint8_t flags = arms[a].iFlags;
        const bool arrivalOnly = (flags & (KArmArrival | KArmExit)) == KArmArrival;
        if (p) {
            if (!arrivalOnly) ++exits, ++all;
            continue;
        }
        const bool drivable = Drivable(ArmLineFlags(arms[a]));
        const bool real = !(flags & KArmRestricted);
        const bool open = (flags & (KArmPaired | KArmArrival)) == 0 || (flags & KArmExit);
        if (drivable && real && !arrivalOnly) ++exits, ++all;
        else if (open) ++all;
        if (drivable && open) ++enterable;
    }
    const bool sameClass = Class(i) == Class(j);
    // Bit 0x01 says that the road keeps its name or number, bit 0x02 that the route's arm is the
    // continuation of the same class.
    int32_t k = 0;
    // Once nonzero, a junction with a single exit is no longer passed over in silence.
    int32_t state = U ? 1 : 0;
    // Set once IsDistinctTurn has been asked about going straight on, so that the nearly-straight
    // part below does not ask again.
    int32_t tried = U ? 1 : 0;
    int32_t names = 0;  // the names flag of the turn rules below
    // Captures w by reference, so the road end is judged on the arms that remain after
    // DropDuplicateArms.
    const auto roadEnd = [&]() { return IsRoadEnd(arms, w); };
    enum { EGoNearStraight, EGoTurnByAngle } route = EGoTurnByAngle;

    if (!p && all == 1) return KErrNone;
    if (p) {
        const bool closedChange = IsClosed(i) != IsClosed(j);
        const int32_t m = NamesMatch(RoadText(i), RoadText(j), Region(i));
        if (m < 0) return m;
        names = m > 0;
        if (names && all == 1) return KErrNone;
        const int32_t d = IsDistinctTurn(arms, w, names ? 1 : 0, j, p);
        if (d < 0) return d;
        // On foot, keeping the name is not enough for silence: a change of IsClosed between the
        // two lines still gets an instruction, however straight the way is.
        if ((A < 10 && names && !closedChange) || (A < 60 && names && d && !closedChange)) return KErrNone;
        if (A > 29) {
            route = EGoTurnByAngle;
        } else if (d) {
            return AddStraightOrKeep(w, arms, i + 1, j, area, 0, 0, p);
        } else {
            route = EGoNearStraight;
        }
    } else {
        // Minor side roads do not make a fork.
        if (F && exits > 2) {
            // With the route's arm at 70 degrees, side arms at 10 and 40 are both more than 15
            // degrees straighter. Two such arms show a turn past other roads, so the fork hint is
            // dropped.
            int32_t minor = 0;
            for (int32_t a = 2; a < w; ++a) {
                TJunctionArm& arm = arms[a];
                if ((arm.iFlags & (KArmArrival | KArmRestricted)) || !Drivable(ArmLineFlags(arm))) continue;
                if (AbsRel(arm) < AbsRel(arms[1]) - 15) ++minor;
            }
            if (minor > 1 && A > 45) F = 0;
        }
        if (exits == 1) {
            const bool judge = A < 30 || Form(i) == 4 || Form(i) == 6 || (A < 60 && Class(j) <= 4) ||
                               (sameClass && Class(j) <= 5);
            if (judge) {
                if (enterable > 1 && FindSameClassContinuation(arms, w) < 0) {
                    // The restricted arms that could still mislead a driver, being of no lesser
                    // class and hardly wider than the route, are made ordinary before the question
                    // is put. Their flag stays cleared for all later tests, but exits is not
                    // counted again.
                    for (int32_t a = 2; a < w; ++a) {
                        TJunctionArm& arm = arms[a];
                        if (!(arm.iFlags & KArmRestricted) || !Drivable(ArmLineFlags(arm))) continue;
                        if (LineClass(arm.iLine) <= LineClass(arms[0].iLine) &&
                            AbsRel(arm) <= AbsRel(arms[1]) + 15)
                            arm.iFlags &= uint8_t(~KArmRestricted);
                    }
                    const int32_t d = IsDistinctTurn(arms, w, 1, j, 0);
                    if (d < 0) return d;
                    if (d == 0) state = 1;
                }
                if ((Form(i) == 4 || Form(i) == 5) && Class(j) == 0 && Form(j) == 0) {
                    // Onto a motorway: said as the then-phrase of the instruction before.
                    TInstruction& last = iBuilder.iInstructions[iBuilder.iInstructions.Count() - 1];
                    last.iThenPhrase = iMap.IsNorthAmericanMap() ? (iMap.IsPointInCanada(Position(i)) ? 90 : 89) : 13;
                    return KErrNone;
                }
                if (A >= 61 && w >= 3) {
                    const bool sameRoad = sameClass && Form(i) != 4 && Form(i) != 6 &&
                                          ArmNameId(arms[0]) == ArmNameId(arms[1]);
                    if (!sameRoad) state = 1;
                }
                if (state == 0) return KErrNone;
            }
        } else if (exits == 2 && all == 2) {
            ApplyRampCorrection(arms, w);
        }
        if (x.iBranching == 1 && x.iInternal == j - i - 1) {
            if (exits == 2 && all == 2 && (Form(i) == 0 || Form(i) == 4 || Form(i) == 5)) {
                const int32_t r = ClassifyMotorwayFork(arms, w, j, F, lht);
                if (r < 0) return r;
                if (r == EForkExit) return AddExitInstruction(arms, w, i + 1, j, area, lht);
                if (r >= EForkRight && r <= EForkLeft) return AddForkInstruction(j, i + 1, r, nullptr);
            }
            if (w == 3 && exits == 2 && LineForm(arms[1].iLine) == 4) {
                const int32_t f0 = LineForm(arms[0].iLine), f2 = LineForm(arms[2].iLine);
                const int32_t c0 = LineClass(arms[0].iLine), c2 = LineClass(arms[2].iLine);
                const bool mainRoads = (f0 <= 1 && f2 <= 1 && c0 < 6 && c2 < 6) || (f0 <= 2 && f2 <= 2 && c0 <= 2 && c2 <= 2);
                const bool sameName = (f0 != 0 || f2 != 0) && ArmNameId(arms[1]) == ArmNameId(arms[0]);
                if (mainRoads && !sameName) {
                    // The largest angle at which leaving by the link still counts as an exit. From
                    // a form 0 road a link at 70 degrees qualifies when that road is one-way (75)
                    // but not when it is two-way (60).
                    int32_t limit;
                    if (f0 == 0) limit = (ArmLineFlags(arms[0]) & KLineDirection) == 0 ? 60 : 75;
                    else limit = iMap.MapKind() == 3 ? 60 : 30;
                    if (A < limit) {
                        // Short links are not announced as exits. A link of 180 is too short by
                        // default but long enough after a class 0 to 2 road of form 0 or 1, or
                        // when it hardly bends after a road of class below 5.
                        int32_t length = 250;
                        if ((AngleDifference(EndHeading(j), StartHeading(j)) < 45 && c0 < 5) || (c0 < 3 && f0 < 2))
                            length = 100;
                        if (arms[1].iLine.iLength > length) return AddExitInstruction(arms, 3, i + 1, j, area, lht);
                    }
                }
            }
        }

        // Does the route's road keep its name?
        if (!U) {
            if (HasRoadName(i) && HasRoadName(j)) {
                const int32_t m = NamesOrNumbersMatch(RoadText(i), RoadText(j), region);
                if (m < 0) return m;
                k = m > 0 ? 1 : 0;
            } else {
                // Short unnamed pieces around a junction would hide that the road keeps its name.
                // The nearest named line is sought back from i and on from j, at most 24 away and
                // only while the class byte stays the same; if either side finds none, k stays 0.
                int32_t a = i, b = j;
                while (a > 0 && !HasRoadName(a) && Distance(i) - Distance(a - 1) <= 24 && ClassByte(a - 1) == ClassByte(a))
                    --a;
                while (b < iNodeCount - 1 && !HasRoadName(b) && Distance(b + 1) - Distance(j) <= 24 &&
                       ClassByte(b) == ClassByte(b + 1))
                    ++b;
                if (HasRoadName(a) && HasRoadName(b)) {
                    const int32_t m = NamesOrNumbersMatch(RoadText(a), RoadText(b), region);
                    if (m < 0) return m;
                    k = m > 0 ? 1 : 0;
                }
            }
        }

        // A plain fork of the route's road.
        bool forkTested = false;
        if (x.iBranching == 1 && j - i == x.iInternal + 1 && A <= 29 && exits == 2 && !U) {
            const int32_t r = ClassifyRoadFork(j, k, F, lht);
            if (r < 0) return r;
            if (r > 0) {
                forkTested = true;
                const int32_t t = MapForkToCode(arms, w, i, k, r, F, lht);
                if (t < 0) return t;
                if (t == KForkInstruction) return AddForkInstruction(j, i + 1, r, nullptr);
                if (t == KPhraseStraight) return KErrNone;
                return AddTurnInstruction(t, j, angle, i + 1, area, 0, 0);
            }
        }
        if (!forkTested && !U && FindSameClassContinuation(arms, w) == 1) k |= 0x02;

        if ((F || ((k & 1) && sameClass && A < 30)) && !U) {
            const int32_t r = ClassifyParallelFork(arms, w, i, j, EndHeading(i), F, lht);
            if (r < 0) return r;
            if (r > 0) {
                const int32_t t = MapForkToCode(arms, w, i, k, r, F, lht);
                if (t < 0) return t;
                if (t == KForkInstruction) return AddForkInstruction(j, i + 1, r, &area);
                if (t == KPhraseStraight) return KErrNone;
                return AddTurnInstruction(t, j, angle, i + 1, area, 0, 0);
            }
        }
        // A motorway that goes on.
        if (x.iBranching == 1 && j == i + 1 && exits <= 2 && Form(i) == 0 && Form(j) == 0 && A < 60) return KErrNone;
        if (iMap.IsNorthAmericanMap() && sameClass && exits == 2 && all == 2 && Form(i) == 5 && Form(j) == 5 &&
            w >= 3 && LineForm(arms[2].iLine) != 5)
            return KErrNone;

        // From here on angle and the arms' angles are relative to the reference direction; the
        // fork tests above needed the angle as driven. A must be refreshed at once, because all
        // limits below compare with it.
        const int32_t referenced = FindReferenceDirection(k, arms, w, i, angle, U);
        if (referenced < 0) return referenced;
        A = std::abs(angle);

        const int32_t links = OnlyLinkArmsBesides(arms, w);
        if (A <= 29 && (sameClass || (Form(i) == 0 && Form(j) == 0)) && links > 0) {
            if (iMap.IsChinaMap() && Class(j) <= 4)
                return AddTurnInstruction(angle < 0 ? 8 : 4, j, angle, i + 1, area, 0, roadEnd());
            return KErrNone;
        }
        if (k & 1) {
            if (sameClass && state == 0 && (exits == 1 || A < 16 || (A <= 45 && links > 0))) {
                const int32_t r = NoStraighterNamedArm(arms, w, i);
                if (r < 0) return r;
                if (r > 0) {
                    // Right after leaving a motorway by a ramp, or just before a ramp onto one,
                    // going straight on is said aloud instead of passed over.
                    if (LeftMotorwayByRamp(i + 1) || EntersRampToMotorway(i + 1))
                        return AddTurnInstruction(KPhraseStraight, j, 0, i + 1, area, 0, 0);
                    return KErrNone;
                }
            }
            if (sameClass) {
                w = DropDuplicateArms(arms, w);
                if (w < 0) return w;
            }
        }
        names = k;

        // Nearly straight on.
        if (A <= 45) {
            bool goB = true;
            // This first attempt needs class and name or continuation to agree, or a form 4
            // arrival. If it finds no clear continuation, the second attempt is content with the
            // same name or the same class alone.
            if ((k != 0 && sameClass) || Form(i) == 4) {
                const int32_t clear = U ? 0 : IsClearContinuation(arms, A, w, sameClass, k);
                if (clear < 0) return clear;
                if (clear > 0) {
                    goB = false;
                    tried = 1;
                    const int32_t d = IsDistinctTurn(arms, w, k, j, 0);
                    if (d < 0) return d;
                    if (d > 0) return AddStraightOrKeep(w, arms, i + 1, j, area, sameClass, k, 0);
                }
            }
            if (goB && tried == 0 && ((k & 1) || sameClass) && !U) {
                const int32_t clear = IsClearContinuation(arms, A, w, sameClass, k);
                if (clear < 0) return clear;
                if (clear > 0) {
                    tried = 1;
                    const int32_t d = IsDistinctTurn(arms, w, k, j, 0);
                    if (d < 0) return d;
                    if (d > 0) return AddStraightOrKeep(w, arms, i + 1, j, area, 1, k, 0);
                }
            }
        }

        // A turn that stands clear of the other roads on its side.
        if (A >= 30 && A <= 135) {
            const int32_t clear = IsClearSideTurn(arms, w, angle, k, i);
            if (clear < 0) return clear;
            if (clear > 0) {
                // A turn with no rival on its side is described more mildly than by angle alone:
                // 130 degrees gives 5 here, while the last fallback would give 6. Codes for the
                // left are 4 higher.
                int32_t code = (A < 46 || (U && A < 60)) ? 4 : 5;
                if (angle < 0) code += 4;
                return AddTurnInstruction(code, j, angle, i + 1, area, 0, roadEnd());
            }
        }
        int32_t code = 0;
        const int32_t r = ClassifyBetweenArms(arms, w, i, k, code);
        if (r < 0) return r;
        if (r == 1) {
            const int32_t added = AddTurnInstruction(code, j, angle, i + 1, area, 0, roadEnd());
            if (added != KErrNone || !U) return added;
        }
        if (r == 2 && !U) return KErrNone;

        if (A <= 29) {
            // Forks close to straight on.
            bool toB = x.iBranching < 2;
            if (x.iBranching >= 2) {
                int32_t bearing = 0;
                if (JunctionInternalBearing(j, i, &bearing)) {
                    // The mean of the way through the junction and the final angle. Bearing -40
                    // and angle 10 give -40 + 50 / 2 = -15: the driver first goes left although
                    // the road ends slightly to the right, so the left side is announced. Angles
                    // up to 4 are too small to name a side.
                    const int32_t mid = NormaliseAngle(bearing + (angle - bearing) / 2);
                    if (A > 4 && std::abs(mid) > 4 && ((mid > 0) != (angle > 0))) {
                        arms[1].iRelativeAngle = int16_t(mid);
                        int32_t between = 0;
                        const int32_t s = ClassifyBetweenArms(arms, w, i, k, between);
                        if (s < 0) return s;
                        if (s == 2) return KErrNone;
                        if (s == 1) return AddTurnInstruction(between, j, angle, i + 1, area, 0, roadEnd());
                        return AddTurnInstruction(mid < 0 ? 7 : 3, j, mid, i + 1, area, 0, roadEnd());
                    }
                    bool parallel = false;
                    for (int32_t a = 2; a < w && !parallel && w >= 3; ++a) {
                        TJunctionArm& arm = arms[a];
                        if ((arm.iFlags & (KArmArrival | KArmRestricted)) || !Drivable(ArmLineFlags(arm))) continue;
                        parallel = AbsRel(arm) < 45 &&
                                   AngleDifference(arm.iAbsoluteAngle, arms[1].iAbsoluteAngle) <= 15;
                    }
                    if (parallel) {
                        const int32_t fr = ClassifyParallelFork(arms, w, i, j, EndHeading(i), 1, lht);
                        if (fr < 0) return fr;
                        if (fr > 0) {
                            const int32_t t = MapForkToCode(arms, w, i, k, fr, 1, lht);
                            if (t < 0) return t;
                            if (t == KPhraseStraight || t == KForkInstruction) {
                                // An instruction is added at this point only if the fork's side
                                // contradicts the sign of the angle; when they agree, the general
                                // rules below can name the side themselves.
                                const bool agrees = ((fr == EForkRight) == (angle > 0)) && ((fr == EForkLeft) == (angle < 0));
                                if (!agrees) return AddForkInstruction(j, i + 1, fr, &area);
                            } else {
                                const bool agrees = ((t == 3 || t == 4) == (angle > 0)) && ((t == 7 || t == 8) == (angle < 0));
                                if (!agrees) return AddTurnInstruction(t, j, angle, i + 1, area, 0, 0);
                            }
                        }
                    }
                    // Only the side is still needed, so the angle shrinks to one degree with the
                    // sign of mid. A keeps the old size until it is taken again before the
                    // fallbacks.
                    angle = mid >= 0 ? 1 : -1;
                    toB = true;
                }
            }
            if (toB && x.iBranching == 1 && j - i == x.iInternal + 1) {
                const int32_t fr = ClassifyNearFork(arms, w, j, k, lht);
                if (fr < 0) return fr;
                if (fr > 0) {
                    const int32_t t = MapForkToCode(arms, w, i, k, fr, F, lht);
                    if (t < 0) return t;
                    if (t == KForkInstruction) return AddForkInstruction(j, i + 1, fr, &area);
                    if (t == KPhraseStraight) return KErrNone;
                    return AddTurnInstruction(t, j, angle, i + 1, area, 0, 0);
                }
            }
            if (A < 20 && tried == 0) {
                const int32_t d = IsDistinctTurn(arms, w, k, j, 0);
                if (d < 0) return d;
                if (d > 0) return AddStraightOrKeep(w, arms, i + 1, j, area, sameClass, k, 0);
            }
            route = EGoNearStraight;
        } else {
            route = EGoTurnByAngle;
        }
    }

    A = std::abs(angle);
    if (route == EGoNearStraight) {
        const int32_t form1 = LineForm(arms[1].iLine);
        int32_t code;
        if (form1 <= 3 || U) {
            if (form1 == 3 || U) {
                code = 4;
            } else {
                // A road can start straight and then swing away. If this heading differs from the
                // arrival by more than 14 degrees the code is 4 even when A is small; without a
                // heading, A itself is compared.
                const int32_t s = iMap.GetLineStartAngle(arms[1].iLine, 70);
                const int32_t b = s == KGuidanceNoHeading ? A : std::abs(NormaliseAngle(s - EndHeading(i)));
                if (b > 14) {
                    code = 4;
                } else {
                    const int32_t clear = IsClearContinuation(arms, 1, w, sameClass, names);
                    if (clear < 0) return clear;
                    code = clear > 0 ? KPhraseStraight : 3;
                }
            }
        } else {
            code = 3;
        }
        if (angle < 0 && code != KPhraseStraight) code += 4;
        return AddTurnInstruction(code, j, angle, i + 1, area, p, roadEnd());
    }

    // By the size of the angle.
    int32_t code = A < 60 ? 4 : A < 120 ? 5 : 6;
    bool skipSide = false;
    if (A >= 160) {
        if (j == i + 1) {
            // Both lines run away from the junction, so the same far node means going back along
            // the same road. The two paired carriageways of one road count as going back too.
            // Otherwise even 170 degrees is only a sharp turn.
            const bool back = arms[0].iLine.iTo == arms[1].iLine.iTo ||
                              ((arms[0].iFlags & KArmPaired) && (arms[1].iFlags & KArmPaired) && sameClass && names);
            if (back) code = (angle >= 1 && angle <= 179) || (angle == 180 && lht) ? 11 : 12;
            else code = 6;
        } else {
            int32_t s = 0;
            JunctionInternalBearing(j, i, &s);
            // Across several nodes the end angle hardly tells the side, so the way through the
            // junction decides it. With no bearing, the driving side does: to the right where
            // traffic keeps left.
            const bool goesRight = s > 0 || (s == 0 && lht);
            if ((arms[0].iFlags & KArmPaired) != (arms[1].iFlags & KArmPaired) || !(sameClass || names) ||
                LineForm(arms[1].iLine) >= 3) {
                code = goesRight ? 6 : 10;
                angle = goesRight ? 179 : -179;
                // The code already contains its side. Without this, the negative angle would raise
                // 10 to 14.
                skipSide = true;
            } else {
                code = goesRight ? 11 : 12;
            }
        }
    }
    if (!skipSide && angle < 0 && code != KPhraseStraight && code != 11 && code != 12) code += 4;
    return AddTurnInstruction(code, j, angle, i + 1, area, p, roadEnd());
}

// The small questions the turn classification asks about the roads that
// meet a junction and about the route just before and after it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "guidance/InstructionGenerator.h"
#include "routing/route/Route.h"

namespace {

constexpr uint8_t KNotOrdinary = KArmArrival | KArmExit | KArmRestricted;  // 0x0e
constexpr uint8_t KArrivalOrRestricted = KArmArrival | KArmRestricted;       // 0x0a

int32_t Rel(const TJunctionArm& aArm) { return aArm.iRelativeAngle; }
int32_t AbsRel(const TJunctionArm& aArm) { return std::abs(int32_t(aArm.iRelativeAngle)); }

// The class number up to which another road competes with the arrival road.
int32_t CompetingClass(int32_t aClass) { return aClass <= 2 ? 3 : aClass == 3 ? 4 : aClass == 4 ? 6 : 8; }

// 0 counts with the negative side: SameSide(0, -10) is true.
bool SameSide(int32_t aA, int32_t aB) { return (aA > 0) == (aB > 0); }

} // namespace

// Returns the index of the one arm, the route's own exit included, that carries on in the arrival
// road's class. It is 0 when there is none, as index 0 is the arrival arm itself, and -1 when the
// choice is disputed by a second such arm or by another class up to the limit. For an arrival of
// class 3 the limit is 4: a class 4 arm gives -1, a class 5 arm is ignored.
int32_t TInstructionGenerator::FindSameClassContinuation(const TJunctionArm* aArms, int32_t aCount) {
    const int32_t form0 = LineForm(aArms[0].iLine);
    if (form0 == 4 || form0 == 6) return -1;
    const int32_t c0 = LineClass(aArms[0].iLine);
    const int32_t t = CompetingClass(c0);
    int32_t candidate = 0;
    for (int32_t a = 1; a < aCount; ++a) {
        TJunctionArm arm = aArms[a];
        if ((arm.iFlags & KArmArrival) || (ArmLineFlags(arm) & KLineOneWayTowards)) continue;
        const int32_t c = LineClass(arm.iLine);
        if (c != c0) {
            if (c <= t) return -1;
            continue;
        }
        if (candidate) return -1;
        candidate = a;
    }
    return candidate;
}

// aArms[0] is the arrival arm and aArms[1] the route's exit, so the rivals start at index 2. The
// result is 0 when a rival at least as straight as the exit bears the name of road aI, and
// negative when the comparison fails. An exit at 20 degrees is challenged by an arm at -20 but not
// by one at 21.
int32_t TInstructionGenerator::NoStraighterNamedArm(TJunctionArm* aArms, int32_t aCount, int32_t aI) {
    if (aCount == 2) return 1;
    if (aCount < 2) return 0;
    const std::string name = RoadText(aI);
    const int32_t region = Region(aI);
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        if ((arm.iFlags & KNotOrdinary) || (ArmLineFlags(arm) & KLineOneWayTowards)) continue;
        if (AbsRel(arm) > AbsRel(aArms[1])) continue;
        const int32_t m = NamesOrNumbersMatch(ArmName(arm), name, region);
        if (m < 0) return m;
        if (m > 0) return 0;
    }
    return 1;
}

int32_t TInstructionGenerator::IsClearContinuation(TJunctionArm* aArms, int32_t aA, int32_t aCount,
                                                   int32_t aSameClass, int32_t aNamed) {
    const int32_t c0 = LineClass(aArms[0].iLine), c1 = LineClass(aArms[1].iLine);
    const int32_t id0 = ArmNameId(aArms[0]), id1 = ArmNameId(aArms[1]);
    if (aA < 15) {
        // The sector in which a rival counts: twice the exit's angle, but at least 30 degrees. An
        // exit at 10 looks up to 30, one at 20 up to 40.
        const int32_t limit = std::max(2 * AbsRel(aArms[1]), 30);
        for (int32_t a = 2; a < aCount; ++a) {
            TJunctionArm& arm = aArms[a];
            if ((arm.iFlags & KNotOrdinary) || AbsRel(arm) >= limit) continue;
            const int32_t c = LineClass(arm.iLine), id = ArmNameId(arm);
            // A negative id means no name, so two unnamed roads are not taken for the same one.
            if (c <= c1 || c <= c0 || (id >= 0 && (id == id1 || id == id0))) return 0;
        }
        return 1;
    }
    // From here on angles play no part. aSameClass switches off the class test and aNamed the name
    // test, so with both set the answer is 1.
    if (!aSameClass) {
        for (int32_t a = 2; a < aCount; ++a) {
            if (aArms[a].iFlags & KNotOrdinary) continue;
            const int32_t c = LineClass(aArms[a].iLine);
            if (c == c0 || c == c1) return 0;
        }
    }
    if (aNamed) return 1;
    for (int32_t a = 2; a < aCount; ++a) {
        if (aArms[a].iFlags & KNotOrdinary) continue;
        const int32_t id = ArmNameId(aArms[a]);
        if (id >= 0 && (id == id0 || id == id1)) return 0;
    }
    return 1;
}

// Returns 0 when a rival lies too close, 1 when none does, negative on failure. For an exit at 20
// degrees the wide margin is 50 and the narrow one 35. Flag 0x02 takes the narrow one for all
// rivals, 0x01 alone takes it only for rivals with the exit's name, and neither flag takes the
// wide one. A rival at 40 therefore passes with 0x02 and fails with no flag.
int32_t TInstructionGenerator::IsDistinctTurn(TJunctionArm* aArms, int32_t aCount, int32_t aFlags, int32_t aJ,
                                              int32_t aPedestrian) {
    const int32_t d = AbsRel(aArms[1]);
    const int32_t wide = std::max(2 * d, d + 30);
    const int32_t narrow = std::max(d * 3 / 2, d + 15);
    const int32_t c0 = LineClass(aArms[0].iLine), c1 = LineClass(aArms[1].iLine);
    // When the route changes class here, 255 lets roads of lesser classes compete too.
    const int32_t t = c0 != c1 ? 255 : CompetingClass(c0);
    bool byAngle = (aFlags & 0x01) != 0;
    // Rivals are measured from the exit, not from straight ahead, only if no rival shares a class
    // or name with the arrival or exit road.
    if (byAngle && IsClearContinuation(aArms, 90, aCount, 0, 0) == 0) byAngle = false;
    const int32_t id0 = ArmNameId(aArms[0]);
    const bool arrivalTowards = (ArmLineFlags(aArms[0]) & KLineDirection) == KLineOneWayTowards;
    std::string exitName;
    bool exitNameRead = false;
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        const uint32_t direction = ArmLineFlags(arm) & KLineDirection;
        const bool drivable = !(direction & KLineOneWayTowards);
        if (!aPedestrian && (!drivable || (arm.iFlags & KNotOrdinary))) continue;
        const int32_t c = LineClass(arm.iLine);
        if (!(c <= t || (aCount > 4 && AbsRel(arm) < d))) continue;
        if (aFlags & 0x10) {
            if (ArmNameId(arm) == id0 && id0 >= 0 && (c < 7 || c0 > 6)) {
                // A rival with the arrival road's name normally spoils the turn. The exception is
                // a one-way road leading back while the arrival is one-way as well: the other
                // carriageway of the same road.
                const bool opposite = AbsRel(arm) >= 120 && AbsRel(arm) > 2 * d && arrivalTowards &&
                                      direction == KLineOneWayAway;
                if (!opposite) return 0;
            }
        }
        const int32_t h = byAngle ? AngleDifference(arm.iAbsoluteAngle, aArms[1].iAbsoluteAngle) : AbsRel(arm);
        if (aFlags & 0x03) {
            if (!(aFlags & 0x02)) {
                if (!exitNameRead) {
                    exitName = RoadText(aJ);
                    exitNameRead = true;
                }
                const int32_t m = NamesMatch(ArmName(arm), exitName, Region(aJ));
                if (m < 0) return m;
                if (h < (m > 0 ? narrow : wide)) return 0;
            } else if (h < narrow) {
                return 0;
            }
        } else if (h < wide) {
            return 0;
        }
    }
    return 1;
}

// Moves arms that merely double the exit (same name, lesser class, within 30 degrees, confirmed by
// the map) behind the live ones and returns the new count. They stay in the array past that count.
// On failure the arms may already be partly reordered.
int32_t TInstructionGenerator::DropDuplicateArms(TJunctionArm* aArms, int32_t aCount) {
    int32_t count = aCount;
    const int32_t id1 = ArmNameId(aArms[1]), c1 = LineClass(aArms[1].iLine);
    for (int32_t a = 2; a < count;) {
        TJunctionArm& arm = aArms[a];
        const int32_t c = LineClass(arm.iLine);
        bool duplicate = !(arm.iFlags & KNotOrdinary) && !(ArmLineFlags(arm) & KLineOneWayTowards) &&
                         id1 >= 0 && ArmNameId(arm) == id1 && c > c1 &&
                         AngleDifference(arm.iAbsoluteAngle, aArms[1].iAbsoluteAngle) <= 30;
        if (duplicate) {
            int32_t heading = 0;
            const int32_t r =
                iMap.GetAngleBetweenLines(arm.iLine, aArms[1].iLine, c <= 8 ? iMap.RoadClassLimit(c) : 0, &heading);
            if (r < 0) return r;
            duplicate = r > 0;
        }
        if (!duplicate) {
            ++a;
            continue;
        }
        // Copied first, because the shift overwrites this slot. With five arms and a = 2, arms 3
        // and 4 move to 2 and 3 and this one goes to 4. a stays, since the next arm now sits at
        // the same index.
        const TJunctionArm moved = arm;
        std::memmove(&aArms[a], &aArms[a + 1], sizeof(TJunctionArm) * size_t(aCount - a - 1));
        aArms[aCount - 1] = moved;
        --count;
    }
    return count;
}

int32_t TInstructionGenerator::IsClearSideTurn(TJunctionArm* aArms, int32_t aCount, int32_t aAngle, int32_t aNamed,
                                               int32_t aI) {
    // Half the turn, at most 60 degrees, on either side.
    const int32_t limit = std::min(std::abs(aAngle / 2), 60);
    const int32_t c0 = LineClass(aArms[0].iLine), c1 = LineClass(aArms[1].iLine);
    const std::string name = RoadText(aI);
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        if (arm.iFlags & (KArmArrival | KArmExit)) continue;
        const uint32_t direction = ArmLineFlags(arm) & KLineDirection;
        const bool drivable = !(direction & KLineOneWayTowards);
        const bool real = !(arm.iFlags & KArmRestricted);
        const bool awayOnly = direction == KLineOneWayAway;
        // A drivable, unrestricted arm counts. Others count only when unpaired, so a paired arm
        // that is one-way towards the junction, or restricted, does not disturb the turn.
        const bool counts = (drivable && real) ||
                            (!(arm.iFlags & KArmPaired) && (!awayOnly || (drivable && !real)));
        const int32_t c = LineClass(arm.iLine);
        if (!counts || LineForm(arm.iLine) >= 3 || !(c <= c0 || c <= c1)) continue;
        if (!SameSide(Rel(arm), aAngle)) continue;
        bool continuation = false;
        if (c == Class(aI) && !name.empty()) {
            const int32_t m = NamesMatch(ArmName(arm), name, Region(aI));
            if (m < 0) return m;
            continuation = m > 0;
        }
        // An arm that continues road aI is tolerated while it stays close to straight on: for a
        // turn of 90 degrees it may lie at 40 but not at 50. Other arms disturb between 15 and 165
        // degrees, or 150 with aNamed.
        if (continuation) {
            if (AbsRel(arm) > limit) return 0;
        } else if (AbsRel(arm) > 15 && AbsRel(arm) < (aNamed ? 150 : 165)) {
            return 0;
        }
    }
    return 1;
}

int32_t TInstructionGenerator::JunctionInternalBearing(int32_t aJ, int32_t aI, int32_t* aBearing) {
    const TPoint a = Position(aI + 1), b = Position(aJ);
    // Two equal points have no bearing; aBearing is then left untouched, so callers must look at
    // the result first.
    if (a == b) return 0;
    *aBearing = NormaliseAngle(MapBearing(a, b) - EndHeading(aI));
    return 1;
}

// Codes 3 to 6 grow with the sharpness of a right turn, and the left ones lie 4 higher: 45 degrees
// gives 4 and -45 gives 8. An angle of 0 counts as right.
int32_t TInstructionGenerator::AngleToTurnCode(int32_t aAngle) {
    const int32_t a = std::abs(aAngle);
    const int32_t code = a < 30 ? 3 : a < 60 ? 4 : a < 120 ? 5 : 6;
    return aAngle < 0 ? code + 4 : code;
}

// Judges the exit by the arms on both sides of it. Returns 0 for no decision, 1 for a decision in
// aCode, 2 for a straight exit that is also distinct, and negative on failure. aCode may have been
// written even when the result is 0.
int32_t TInstructionGenerator::ClassifyBetweenArms(TJunctionArm* aArms, int32_t aCount, int32_t aI, int32_t aNamed,
                                                   int32_t& aCode) {
    const int32_t r = Rel(aArms[1]);
    if (std::abs(r) >= 160) return 0;
    int32_t code = AngleToTurnCode(std::abs(r));
    aCode = code;
    // The sides are seen from the exit, not from straight ahead: with the exit at -40, an arm at
    // -10 is on its right. After sorting, the first of each side is the straightest one, not the
    // one nearest to the exit.
    std::vector<int32_t> right, left;
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        if ((arm.iFlags & KArrivalOrRestricted) || (ArmLineFlags(arm) & KLineOneWayTowards)) continue;
        if (AbsRel(arm) >= 160) continue;
        (Rel(arm) > r ? right : left).push_back(a);
    }
    if (right.empty() && left.empty()) return 0;
    const auto byAngle = [&](int32_t aX, int32_t aY) { return AbsRel(aArms[aX]) < AbsRel(aArms[aY]); };
    std::stable_sort(right.begin(), right.end(), byAngle);
    std::stable_sort(left.begin(), left.end(), byAngle);
    // 0x12 asks for the narrow margin and the check against the arrival road's name. The exit's
    // name isn't read with 0x02, so the 0 for aJ has no effect.
    const int32_t d = IsDistinctTurn(aArms, aCount, 0x12, 0, 0);
    if (d < 0) return d;
    const bool shareClass = LineClass(aArms[0].iLine) == LineClass(aArms[1].iLine);
    const std::string name = RoadText(aI);
    const int32_t region = Region(aI);
    const auto finishStraight = [&]() -> int32_t {
        aCode = KPhraseStraight;
        return d < 1 ? 1 : 2;
    };
    if (!right.empty() && !left.empty()) {
        const TJunctionArm& L = aArms[left[0]];
        const TJunctionArm& R = aArms[right[0]];
        bool judge = r > 0 && Rel(L) < -15;
        if (!judge && r < 0 && Rel(R) >= 16) {
            const int32_t clear = IsClearContinuation(aArms, 90, aCount, shareClass || d > 0, 1);
            if (clear < 0) return clear;
            judge = clear > 0;
        }
        if (judge) {
            const int32_t codeL = AngleToTurnCode(AbsRel(L)), codeR = AngleToTurnCode(AbsRel(R));
            if (std::abs(r) < 75 || code == codeL || code == codeR) {
                const bool near = d > 0 || (r < 0 && AngleDifference(L.iAbsoluteAngle, aArms[1].iAbsoluteAngle) <= 75) ||
                                  (r > 0 && AngleDifference(R.iAbsoluteAngle, aArms[1].iAbsoluteAngle) <= 75);
                if (near) {
                    // With arms on both sides the turn is announced more gently. An exit at 70
                    // degrees drops from 5 to 4; a second step down to 3 is raised to 4 again
                    // below, so 3 is not given out here. An exit at 20 drops from 3 to 2, which
                    // means straight.
                    code -= 1;
                    if (code > 2 && (code > 3 || (code == 3 && d > 0)) &&
                        ((r > 0 && Rel(L) < -45) || (r < 0 && Rel(R) > 45)))
                        code -= 1;
                    if (code == 2) return finishStraight();
                    if (code == 3) code = 4;
                    aCode = r < 0 ? code + 4 : code;
                    return 1;
                }
            }
        }
        if (std::abs(r) > 19) return 0;
        for (const TJunctionArm* arm : {&L, &R}) {
            // Only arms less than 15 degrees further from straight on than the exit can be
            // mistaken for it. For an exit at 10 an arm at 24 is compared by name and one at 25 is
            // not.
            if (AbsRel(*arm) - 15 >= std::abs(r)) continue;
            TJunctionArm copy = *arm;
            const int32_t m = NamesMatch(ArmName(copy), name, region);
            if (m < 0) return m;
            if (m > 0) return 0;
        }
        if (aNamed == 0 && (std::abs(r) >= AbsRel(L) || std::abs(r) >= AbsRel(R))) return 0;
        aCode = KPhraseStraight;
        const int32_t classGap = std::abs(LineClass(aArms[0].iLine) - LineClass(aArms[1].iLine));
        if (classGap < 2 && !CameOffMotorwayRamp(aI + 1) && !EntersRampToMotorway(aI + 1)) return d < 1 ? 1 : 2;
        return 1;
    }
    const TJunctionArm& N = aArms[right.empty() ? left[0] : right[0]];
    if (!SameSide(Rel(N), r)) return 0;
    // Two nearly parallel arms that leave from different nodes can't be told apart by angle, so
    // nothing is decided.
    if (AngleDifference(N.iAbsoluteAngle, aArms[1].iAbsoluteAngle) <= 15 && N.iLine.iFrom != aArms[1].iLine.iFrom)
        return 0;
    if (std::abs(r) < AbsRel(N)) return finishStraight();
    // The neighbour is at least as straight as the exit here. If the map call reports 0 for the
    // pair, a gentle turn is made one step sharper: 40 degrees goes from 4 to 5.
    if (code < 5) {
        int32_t heading = 0;
        const int32_t side = iMap.GetAngleBetweenLines(aArms[1].iLine, N.iLine, 20, &heading);
        if (side < 0) return side;
        if (side == 0) code += 1;
    }
    aCode = r < 0 ? code + 4 : code;
    return 1;
}

// Walks back over the ramp pieces (forms 4 and 5) before aNode and tests the first piece of
// another form. If no ramp lies there, the piece directly before aNode is tested itself. The class
// bytes must differ, so staying on the same class of road gives 0.
int32_t TInstructionGenerator::CameOffMotorwayRamp(int32_t aNode) const {
    int32_t a = aNode - 1;
    while (a > 0 && (Form(a) == 4 || Form(a) == 5)) --a;
    if (a < 0) return 0;
    return (Class(a) == 0 || Form(a) == 0) && ClassByte(a) != ClassByte(aNode) ? 1 : 0;
}

// Stricter than CameOffMotorwayRamp: the piece directly before aNode has to be a ramp, and the
// class is compared with the first node after the links, not with aNode.
int32_t TInstructionGenerator::LeftMotorwayByRamp(int32_t aNode) const {
    int32_t m = aNode;
    while (m < iNodeCount - 1 && (Flags(m) & KRouteNodeLink)) ++m;
    if (aNode < 2 || (Form(aNode - 1) != 4 && Form(aNode - 1) != 5)) return 0;
    int32_t a = aNode - 2;
    while (a > 0 && (Form(a) == 4 || Form(a) == 5)) --a;
    return (Class(a) == 0 || Form(a) == 0) && ClassByte(a) != ClassByte(m) ? 1 : 0;
}

// The same search forwards: past the links, then along the ramp. A route that ends on the links or
// on the ramp gives 0, as no road follows to judge.
int32_t TInstructionGenerator::EntersRampToMotorway(int32_t aNode) const {
    if (aNode <= 0) return 0;
    int32_t m = aNode;
    while (m < iNodeCount - 1 && (Flags(m) & KRouteNodeLink)) ++m;
    if (m >= iNodeCount - 1 || (Form(m) != 4 && Form(m) != 5)) return 0;
    int32_t q = m;
    while (q < iNodeCount - 1 && (Form(q) == 4 || Form(q) == 5)) ++q;
    if (q >= iNodeCount - 1) return 0;
    return (Class(q) == 0 || Form(q) == 0) && ClassByte(q) != ClassByte(aNode - 1) ? 1 : 0;
}

int32_t TInstructionGenerator::AddStraightOrKeep(int32_t aCount, TJunctionArm* aArms, int32_t aStart, int32_t aEnd,
                                                 const TRect& aArea, int32_t aSameClass, int32_t aNamed,
                                                 int32_t aPedestrian) {
    const int32_t c0 = LineClass(aArms[0].iLine), c1 = LineClass(aArms[1].iLine);
    const auto rampNear = [&]() { return CameOffMotorwayRamp(aStart) || EntersRampToMotorway(aStart); };
    int32_t c = aSameClass;
    if (!c) {
        const int32_t links = OnlyLinkArmsBesides(aArms, aCount);
        if ((c0 != 0 && c1 != 0 && std::abs(c0 - c1) < 2) || links > 0) {
            // Between roads of like class, or with only links besides, going on needs no words
            // unless a motorway ramp is near. When the classes differ more, c stays 0 and the ramp
            // is not asked for.
            c = 1;
            if (!rampNear()) return KErrNone;
        }
    } else if (!rampNear()) {
        return KErrNone;
    }
    const int32_t r = Rel(aArms[1]);
    int32_t left = 0, right = 0, near = 0;
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        if ((arm.iFlags & KNotOrdinary) || (ArmLineFlags(arm) & KLineOneWayTowards) || AbsRel(arm) >= 160) continue;
        if (Rel(arm) <= r) ++left;
        else ++right;
        if (AbsRel(arm) < std::abs(r) + 75) ++near;
    }
    if (c && aNamed && near == 0) return KErrNone;
    // An exit with at least two arms on its right and none on its left is the leftmost, so 7, the
    // gentlest left code, is used; the mirrored case gives 3. Anything else is straight.
    const int32_t code = right >= 2 && left == 0 ? 7 : left >= 2 && right == 0 ? 3 : KPhraseStraight;
    return AddTurnInstruction(code, aEnd, 0, aStart, aArea, aPedestrian, 0);
}

// Also returns 1 when there are no other arms, or only skipped ones, so a plain passage from one
// road to the next counts as well.
int32_t TInstructionGenerator::OnlyLinkArmsBesides(TJunctionArm* aArms, int32_t aCount) {
    if (LineForm(aArms[0].iLine) >= 3 || LineForm(aArms[1].iLine) >= 3) return 0;
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        if ((arm.iFlags & KArrivalOrRestricted) || (ArmLineFlags(arm) & KLineOneWayTowards)) continue;
        const int32_t form = LineForm(arm.iLine);
        if (form != 4 && form != 6) return 0;
    }
    return 1;
}

// The second loop starts at 1, so the exit too must turn by at least 70 degrees: exits at 90 and
// -90 make a road end, an exit at 60 does not. The exit itself may be a main road.
int32_t TInstructionGenerator::IsRoadEnd(const TJunctionArm* aArms, int32_t aCount) {
    for (int32_t a = 2; a < aCount; ++a)
        if (aArms[a].iFlags & KArmMainRoad) return 0;
    for (int32_t a = 1; a < aCount; ++a)
        if (AbsRel(aArms[a]) < 70) return 0;
    return 1;
}

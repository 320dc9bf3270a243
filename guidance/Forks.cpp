// Forks, motorway junctions and divided roads: where the route goes on
// almost straight but the road splits, which branch it takes among those
// that could be confused with it (keep right, keep left, the middle, or a
// motorway exit); and the two cases where the map shows a junction that
// needs no instruction: crossing the second carriageway of a divided road,
// and a fork that is only the two carriageways of one road.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionGenerator.h"
#include "routing/route/Route.h"

namespace {

// A line with this flag competes only if the arrival road or the route's branch has it too; see
// ExcludedBy400.
constexpr uint32_t KForkTestFlag = 0x400;
// Looked for on the route's own lines by ClassifyParallelFork, to find the node whose lines
// describe the fork.
constexpr uint32_t KForkMark = 0x100;

// A branch that competes at the fork. In each list built here the route's branch is entry 0, and
// the functions that remove entries start at 1 to keep it there.
struct TCandidate {
    TLineRec iLine;
    // Absolute heading in degrees. ClassifyRoadFork enters its candidates with 0 and fills in the
    // headings once the list is settled.
    int32_t iAngle = 0;
};

// Tests the bit rather than the whole direction field, so a line with the full direction mask set
// is not drivable either.
bool Drivable(uint32_t aFlags) { return !(aFlags & KLineOneWayTowards); }
// Compares the whole field, so a line with the full mask set does not count as one-way.
bool OneWay(uint32_t aFlags) {
    const uint32_t d = aFlags & KLineDirection;
    return d == KLineOneWayAway || d == KLineOneWayTowards;
}
bool RampOrLink(int32_t aForm) { return aForm == 4 || aForm == 6; }

} // namespace

// The position of the route's branch among the branches that compete with
// it. aList[0] is the route's branch.
static int32_t ResolveFork(TInstructionGenerator& aGen, std::vector<TCandidate>& aList, int32_t aPos, bool aKeepAll,
                           bool aSkipMain, int32_t aLeftHand) {
    // Works on deviations from the route's own branch, not from the direction of travel: a
    // positive one lies to the right of the route, a negative one to the left.
    const int32_t angle0 = aList[0].iAngle;
    std::vector<int32_t> deviations;
    for (size_t x = 1; x < aList.size();) {
        const int32_t d = NormaliseAngle(aList[x].iAngle - angle0);
        // Beyond 45 degrees a branch is not taken for the route's. aKeepAll switches this off for
        // lists that were already chosen by other tests.
        if (!aKeepAll && (d < -45 || d > 45)) {
            aList.erase(aList.begin() + std::ptrdiff_t(x));
            continue;
        }
        // Pushed only for branches that stay, so deviations[x - 1] belongs to aList[x].
        deviations.push_back(d);
        ++x;
    }
    int32_t result;
    if (aList.size() == 1) return EForkNone;
    if (aList.size() == 2) {
        // With the route at 10 and the other branch at 350 the deviation is -20, so the other lies
        // left and the route keeps right. A deviation of 0 also counts as right.
        result = deviations[0] < 1 ? EForkRight : EForkLeft;
    } else if (aList.size() == 3) {
        // The route is at the edge only if both others lie on the same side; deviations of -15 and
        // 20 give the middle. A 0 fits neither test and gives the middle as well.
        const bool bothRight = deviations[0] >= 1 && deviations[1] >= 1;
        const bool bothLeft = deviations[0] < 0 && deviations[1] < 0;
        result = bothRight ? EForkLeft : bothLeft ? EForkRight : EForkMiddle;
    } else {
        // With four or more branches the sides are not examined.
        return EForkMiddle;
    }
    // The rest can only withdraw an instruction, and only for a simple fork of two. It looks at
    // the line before aPos, so callers pass 0 to skip it.
    if (aSkipMain || aList.size() != 2 || aPos <= 0) return result;
    // The main road goes on and the other branch leaves on the usual side of
    // an exit: said only where a road joined on that side not long before.
    if (result != (aLeftHand ? EForkRight : EForkLeft)) return result;
    const int32_t before = aPos - 1;
    // The route must stay on form 0 and in one class across the fork, and the other branch must
    // have a different form. Otherwise this is no plain exit and the instruction stands.
    if (aGen.Form(before) != 0 || aGen.Form(aPos) != 0 || aGen.Class(before) != aGen.Class(aPos)) return result;
    if (LineForm(aList[1].iLine) == 0) return result;
    const int32_t region = aGen.Region(aPos);
    const std::string nameBefore = aGen.RoadText(before), nameAt = aGen.RoadText(aPos);
    int32_t m = aGen.NamesOrNumbersMatch(nameBefore, nameAt, region);
    if (m < 0) return m;
    if (m == 0) return result;
    TJunctionArm other;
    other.iLine = aList[1].iLine;
    // If the other branch has the name of the road behind, the driver could take it for the same
    // road, so the instruction stays. The exception is class byte 0 on both sides of the fork with
    // a branch whose form is not 4.
    m = aGen.NamesOrNumbersMatch(aGen.ArmName(other), nameBefore, region);
    if (m < 0) return m;
    if (m > 0 && !(aGen.ClassByte(before) == 0 && aGen.ClassByte(aPos) == 0 && LineForm(aList[1].iLine) != 4))
        return result;
    // The side numbers from SideOfLine are 3 for left and 1 for right. A result of 2 is accepted
    // for either side below.
    const int32_t exitSide = aLeftHand ? 3 : 1;
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    for (int32_t k = before; k >= 0; --k) {
        // Nothing joined within the distance, so the instruction is dropped. With the fork at
        // 5000, a road joining at 3600 keeps it, while a walk that reaches 2999 without one, 2001
        // back, ends in EForkNone.
        if (aGen.Distance(aPos) - aGen.Distance(k) > 1999) return EForkNone;
        // Reaching the start of the route, or leaving the road further down, ends the search
        // without an answer, and the instruction is then kept.
        if (k == 0) break;  // the route starts here
        const int32_t count = aGen.SideLines(k, lines);
        if (count < 0) return KErrMapRead;
        for (int32_t l = 0; l < count; ++l) {
            // A line that only leads away cannot have brought traffic onto the road.
            if ((aGen.Map().GetLineFlags(lines[l]) & KLineDirection) == KLineOneWayAway) continue;
            const int32_t s = aGen.SideOfLine(lines[l], k);
            if (s < 0) return s;
            if (s == 2 || s == exitSide) return result;
        }
        // Followed only along the same motorway.
        if (aGen.Form(k - 1) != 0 || aGen.Class(k - 1) != aGen.Class(aPos)) break;
        m = aGen.NamesOrNumbersMatch(aGen.RoadText(k - 1), nameAt, region);
        if (m < 0) return m;
        if (m == 0) break;
    }
    return result;
}

// Drops, while more than two are left, the branch that turns farthest from
// the reference heading beyond 60 degrees and 30 more than the route's.
static void PickRouteBranches(std::vector<TCandidate>& aList, int32_t aReference) {
    // How far the route's own branch turns is the yardstick: a sharply turning route tolerates
    // sharper rivals.
    const int32_t b = AngleDifference(aList[0].iAngle, aReference);
    while (aList.size() > 2) {
        int32_t worst = -1, margin = -1;
        for (size_t c = 1; c < aList.size(); ++c) {
            const int32_t e = AngleDifference(aList[c].iAngle, aReference);
            // With the route 10 degrees off and rivals at 50, 75 and 100, the one at 100 goes
            // first and then the one at 75. That leaves two branches and ends the loop, which
            // takes one branch per round so the count is checked each time.
            if (e > 60 && e > b + 30 && e - b > margin) {
                margin = e - b;
                worst = int32_t(c);
            }
        }
        if (worst < 0) break;
        aList.erase(aList.begin() + worst);
    }
}

// The smallest class byte of the roads a line leads to (over nodes of two
// lines); 255 when none.
static int32_t MotorwayConnectorClass(TInstructionGenerator& aGen, const TLineRec& aLine) {
    // Follows the line through nodes where there is no choice until the first real junction, and
    // takes the lowest class byte among the lines that go on from there.
    TLineRec line = aLine;
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    // The step limit ends the walk on a ring of two-line nodes, which would otherwise never
    // finish.
    for (int32_t step = 0; step < 64; ++step) {
        const int32_t count = aGen.ReadLines(line.iTo, lines, TJunctionWorkspace::KNodeLines, 15);
        // A failed read gives 255 as well, so the caller treats it as leading nowhere and not as
        // an error.
        if (count <= 0) return 255;
        if (count == 2) {
            // Of the two lines, the one that returns to line.iFrom is the way back. The other is
            // copied into line before the next read overwrites the buffer.
            const TLineRec& next = lines[0].iTo == line.iFrom ? lines[1] : lines[0];
            line = next;
            continue;
        }
        int32_t best = 255;
        for (int32_t l = 0; l < count; ++l)
            if (lines[l].iTo != line.iFrom) best = std::min<int32_t>(best, lines[l].iClass);
        return best;
    }
    return 255;
}

// Walks back over lines of form 0 for up to 800 and lets the first other form decide: 4 or above
// gives 1, and 1 to 3 gives 0. The line at aJ itself must have form 0.
static int32_t HasSlipRoadBehind(TInstructionGenerator& aGen, int32_t aJ) {
    if (aGen.Form(aJ) != 0) return 0;
    for (int32_t k = aJ - 1; k >= 0 && aGen.Distance(aJ) - aGen.Distance(k) <= 800; --k) {
        if (aGen.Form(k) >= 4) return 1;
        if (aGen.Form(k) != 0) return 0;
    }
    return 0;
}

// Whether the line carrying flag 0x400 takes part: only where the arrival
// road or the route's branch carries it too.
static bool ExcludedBy400(uint32_t aFlags, bool aRouteCarries) { return (aFlags & KForkTestFlag) && !aRouteCarries; }

// Expects the arrival road in aArms[0] and the route's branch in aArms[1]. The form of the route's
// branch selects one of three sets of rules: form 4, form 5, and the rest. Returns a fork kind or
// a negative code.
int32_t TInstructionGenerator::ClassifyMotorwayFork(TJunctionArm* aArms, int32_t aCount, int32_t aJ, int32_t aFork,
                                                    int32_t aLeftHand) {
    if (aCount <= 2) return EForkNone;
    const bool carries = CarriesForkTestFlag(aArms);
    std::vector<TCandidate> list{{aArms[1].iLine, aArms[1].iAbsoluteAngle}};
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        const uint32_t flags = ArmLineFlags(arm);
        // Only branches the driver could really take by mistake compete, so closed directions and
        // restricted arms are left out.
        if (!Drivable(flags) || (arm.iFlags & KArmRestricted) || ExcludedBy400(flags, carries)) continue;
        list.push_back({arm.iLine, arm.iAbsoluteAngle});
    }
    if (list.size() < 2) return EForkNone;
    const int32_t form0 = LineForm(aArms[0].iLine), form1 = LineForm(aArms[1].iLine);
    const int32_t class0 = LineClass(aArms[0].iLine), class1 = LineClass(aArms[1].iLine);
    // If no other branch has form 4, the route alone leaves the road and this is an exit, unless
    // the arrival road had form 4 already.
    if (form1 == 4) {
        for (size_t c = 1; c < list.size(); ++c) {
            if (LineForm(list[c].iLine) != 4) continue;
            if (list.size() > 2) return ResolveFork(*this, list, aJ, false, false, aLeftHand);
            const TLineRec& other = list[c].iLine;
            // The route drops from class 0 to a lesser class while the other branch stays in class
            // 0 for at least 101: the other one is the road itself, and the route leaves it.
            if (class0 < class1 && other.iLength >= 101 && LineClass(other) == 0 && class0 == 0) return EForkExit;
            // The two branches look alike here, so the roads they lead to decide. If only the
            // other one reaches a motorway, the route is taking the exit.
            const int32_t leadsOther = MotorwayConnectorClass(*this, other);
            const int32_t leadsRoute = MotorwayConnectorClass(*this, aArms[1].iLine);
            // The class byte holds two four-bit classes, and a 0 in either is enough: 0x30 counts,
            // 0x35 does not.
            const auto motorway = [](int32_t aByte) { return aByte != 255 && ((aByte & 0xF) == 0 || (aByte >> 4) == 0); };
            if (motorway(leadsOther) && !motorway(leadsRoute)) return EForkExit;
            return ResolveFork(*this, list, aJ, false, false, aLeftHand);
        }
        return form0 == 4 ? EForkNone : EForkExit;
    }
    if (form1 == 5) {
        // The arrival arm points back along the road, so turning it by 180 degrees gives the
        // direction of travel. Both deviations below are measured from it.
        const int32_t g = (aArms[0].iAbsoluteAngle + 180) % 360;
        for (size_t c = 1; c < list.size(); ++c) {
            const int32_t form = LineForm(list[c].iLine);
            if (form == 5) return ResolveFork(*this, list, aJ, false, false, aLeftHand);
            if (form != 4) continue;
            const int32_t o = NormaliseAngle(list[0].iAngle - g), o2 = NormaliseAngle(list[c].iAngle - g);
            // The route bends while the other branch goes on much straighter, so the driver must
            // be told. With the route at 20 and the other at 8, 16 is below 20 and the fork is
            // announced.
            if (std::abs(o) > 5 && 2 * std::abs(o2) < std::abs(o)) return ResolveFork(*this, list, aJ, false, false, aLeftHand);
            // When the angles are less clear, as with the route at 10 and the other at 15, the
            // fork is announced only if a road joined not long before on the side the route takes.
            if (std::abs(o2) / 2 < std::abs(o) && aJ > 1) {
                // The side of the route's branch: 3 when it lies left of the other, else 1, in the
                // numbering of SideOfLine.
                const int32_t side = o < o2 ? 3 : 1;
                TLineRec lines[TJunctionWorkspace::KNodeLines];
                for (int32_t k = aJ - 1; k > 0 && Distance(aJ) - Distance(k) < 1500; --k) {
                    const int32_t count = SideLines(k, lines);
                    if (count < 0) return KErrMapRead;
                    for (int32_t l = 0; l < count; ++l) {
                        const int32_t s = SideOfLine(lines[l], k);
                        if (s < 0) return s;
                        if (s == 2 || s == side) return ResolveFork(*this, list, aJ, false, false, aLeftHand);
                    }
                }
            }
        }
        // No candidate settled it. Coming from form 0 this is an exit; from another form the
        // driver is already off the main road and hears nothing.
        return form0 != 0 ? EForkNone : EForkExit;
    }
    const bool slip = HasSlipRoadBehind(*this, aJ) != 0;
    const bool usa = iMap.IsPointInUsa(Position(aJ)) != 0;
    for (size_t c = 1; c < list.size();) {
        const TLineRec& line = list[c].iLine;
        const int32_t form = LineForm(line), cls = LineClass(line);
        // Behind a recent slip road, branches of form 4 or above are spared the class test and the
        // test for the USA, though not the two tests after them.
        const bool slipRamp = slip && form >= 4;
        bool drop = !slipRamp && cls != class1 && cls != class0;
        drop = drop || (!slipRamp && usa &&
                        ((aArms[1].iLine.iClass == 0 && aArms[0].iLine.iClass == 0 && form != 0) ||
                         (form1 == 0 && form0 == 0 && form == 4)));
        // Forms 4 and 5 of the route's branch have returned above, so here this removes branches
        // of form 4 or 5 whenever the route's own form is not 0.
        drop = drop || (form1 != 0 && ((form1 == 4 || form1 == 5) != (form == 4 || form == 5)));
        drop = drop || (iMap.MapKind() == 3 && aArms[1].iLine.iClass == 0 && aArms[0].iLine.iClass == 0 && form >= 4);
        if (drop) list.erase(list.begin() + std::ptrdiff_t(c));
        else ++c;
    }
    if (aFork && list.size() > 2) PickRouteBranches(list, (aArms[0].iAbsoluteAngle + 180) % 360);
    // With aFork set, branches of wide angle are kept and the search for an earlier joining road
    // is skipped. If the filter left only the route's branch, the result is EForkNone.
    return ResolveFork(*this, list, aJ, aFork != 0, aFork != 0, aLeftHand);
}

// Works from the map's lines at node aJ instead of prepared arms. The route must have a node on
// each side of aJ, since both neighbours are read. Candidates come from a strict first round and,
// if that finds none, from a wider second one.
int32_t TInstructionGenerator::ClassifyRoadFork(int32_t aJ, int32_t aNamed, int32_t aFork, int32_t aLeftHand) {
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    const int32_t count = ReadLines(int32_t(Node(aJ).iNodeId), lines, TJunctionWorkspace::KNodeLines);
    if (count < 0) return KErrMapRead;
    if (count <= 2) return EForkNone;
    const int32_t back = int32_t(Node(aJ - 1).iNodeId), ahead = int32_t(Node(aJ + 1).iNodeId);
    // Brings the arrival line to entry 0 and the route's branch to entry 1, as in the arm arrays.
    // The second loop starts at 1 so that it cannot move the arrival line again.
    for (int32_t l = 0; l < count; ++l)
        if (lines[l].iTo == back) std::swap(lines[0], lines[l]);
    for (int32_t l = 1; l < count; ++l)
        if (lines[l].iTo == ahead) std::swap(lines[1], lines[l]);
    if (lines[0].iTo != back || lines[1].iTo != ahead) return EForkNone;
    if (count == 3) {
        TJunctionArm arms[3];
        for (int32_t a = 0; a < 3; ++a) arms[a].iLine = lines[a];
        // May change the lines, so it runs before any class or form is read from them.
        ApplyRampCorrection(arms, 3);
        for (int32_t a = 0; a < 3; ++a) lines[a] = arms[a].iLine;
    }
    const int32_t m = LineClass(lines[0]), o = LineForm(lines[0]);
    const int32_t u = LineClass(lines[1]), h = LineForm(lines[1]);
    const bool sameBranch = u == m && !RampOrLink(h);
    const bool sameArrival = u == m && !RampOrLink(o);
    const bool plainRoads = (o < 1 || o > 3) && (h < 1 || h > 3);
    // Forms 1 to 3 on either side rule the fork out, unless both lines have class 0 or the caller
    // sets aNamed.
    if (!(plainRoads || (m == 0 && u == 0) || aNamed)) return EForkNone;
    const uint32_t flags0 = iMap.GetLineFlags(lines[0]), flags1 = iMap.GetLineFlags(lines[1]);
    const bool carries = ((flags0 | flags1) & KForkTestFlag) != 0;
    const int32_t id1 = iMap.GetLineNameId(lines[1]);
    std::vector<TCandidate> list{{lines[1], 0}};
    for (int32_t l = 2; l < count; ++l) {
        TLineRec& line = lines[l];
        const uint32_t flags = iMap.GetLineFlags(line);
        if (!Drivable(flags)) continue;
        if (!aFork) {
            // On an ordinary road that keeps its class, a branch of another class or a ramp is not
            // confusing and is passed over. With aFork set these filters do not apply.
            if (sameBranch && LineClass(line) != u) continue;
            if (sameArrival && !RampOrLink(h) && RampOrLink(LineForm(line))) continue;
            if (aNamed && !RampOrLink(h) && iMap.GetLineNameId(line) != id1) continue;
        }
        const int32_t connector = iMap.IsConnectorLine(line);
        if (connector < 0) return KErrMapRead;
        if (connector > 0 || ExcludedBy400(flags, carries)) continue;
        list.push_back({line, 0});
    }
    bool keepAll = false;
    // The second round compares the shapes of the lines and admits branches the first round passed
    // over, under tests of name, class, form and direction.
    if (list.size() < 2) {
        const int32_t w15 = iMap.GetLineStartAngle(lines[1], 15);
        for (int32_t l = 2; l < count; ++l) {
            TLineRec& line = lines[l];
            const uint32_t flags = iMap.GetLineFlags(line);
            const int32_t start = iMap.GetLineStartAngle(line, 15);
            // A line that traffic can arrive on and that starts more than 60 degrees from the
            // route's branch makes this a crossing rather than a fork, so the whole result is
            // none.
            if ((flags & KLineDirection) != KLineOneWayAway && start != KGuidanceNoHeading && w15 != KGuidanceNoHeading &&
                AngleDifference(start, w15) > 60)
                return EForkNone;
            if (!Drivable(flags) || ExcludedBy400(flags, carries)) continue;
            const int32_t cls = LineClass(line), form = LineForm(line);
            // Drops a branch only if it has the route's name and also a higher class number.
            if (!(iMap.GetLineNameId(line) != id1 || cls <= u)) continue;
            bool formOk;
            if (o == 0 && h == 0) formOk = form <= 3;
            else if (o == 0) formOk = h > 3 || form <= 3;
            else formOk = o > 3 || h > 3 || form <= 3;
            if (!formOk) continue;
            // If no line is one-way and the route keeps its class, a branch with a higher class
            // number is ignored: a class 5 side road does not compete with a class 3 route.
            if (!(OneWay(flags0) || OneWay(flags1) || OneWay(flags) || m != u || cls <= u)) continue;
            int32_t heading = 0;
            const int32_t joins = iMap.GetAngleBetweenLines(line, lines[1], 30, &heading);
            if (joins < 0) return joins;
            if (joins == 0) continue;
            list.push_back({line, 0});
            // These branches have passed the comparison with the route's line, so the 45 degree
            // filter in ResolveFork must not remove them again.
            keepAll = true;
        }
    }
    if (list.size() < 2) return EForkNone;
    // Headings are read only now, for the few lines that remain. Without one a branch cannot be
    // placed left or right, so a missing heading is a failure.
    for (TCandidate& c : list) {
        const int32_t h0 = LineStartHeading(c.iLine);
        if (h0 == KGuidanceNoHeading) return KErrMapRead;
        c.iAngle = h0;
    }
    if (aFork && list.size() > 2) {
        const int32_t start0 = iMap.GetLineStartAngle(lines[0], 15);
        PickRouteBranches(list, start0 == KGuidanceNoHeading ? 0 : (start0 + 180) % 360);
    }
    return ResolveFork(*this, list, aJ, keepAll, aFork != 0, aLeftHand);
}

// Classifies a fork spread over the nodes from aI to aJ, where branches may start beside each
// other and not at one point. Headings are therefore corrected for the sideways offset and then
// limited around aReference before the positions are compared.
int32_t TInstructionGenerator::ClassifyParallelFork(TJunctionArm* aArms, int32_t aCount, int32_t aI, int32_t aJ,
                                                    int32_t aReference, int32_t aFork, int32_t aLeftHand) {
    const int32_t m = LineClass(aArms[0].iLine), o = LineForm(aArms[0].iLine);
    const int32_t u = LineClass(aArms[1].iLine), h = LineForm(aArms[1].iLine);
    const bool sameBranch = u == m && !RampOrLink(h);
    const bool sameArrival = u == m && !RampOrLink(o);
    const bool carries = CarriesForkTestFlag(aArms);
    const int32_t id1 = ArmNameId(aArms[1]);
    std::vector<TCandidate> list{{aArms[1].iLine, aArms[1].iAbsoluteAngle}};
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        const uint32_t flags = ArmLineFlags(arm);
        if (!Drivable(flags) || (arm.iFlags & (KArmArrival | KArmRestricted))) continue;
        if (!aFork) {
            const int32_t form = LineForm(arm.iLine);
            if (sameBranch && LineClass(arm.iLine) != u) continue;
            if (sameArrival && h != 4 && RampOrLink(form) && h != 6) continue;
            // Unless the route takes a form 4 or 6 branch, only a branch with the same name id can
            // be confused with it.
            if (!RampOrLink(h) && ArmNameId(arm) != id1) continue;
        }
        if (ExcludedBy400(flags, carries)) continue;
        list.push_back({arm.iLine, arm.iAbsoluteAngle});
    }
    if (aFork && list.size() > 2) {
        // The lines where the map marks the fork.
        for (int32_t k = aJ - 1; k >= aI && k >= 0; --k) {
            if (!(LineFlags(k) & KForkMark)) continue;
            TLineRec lines[TJunctionWorkspace::KNodeLines];
            const int32_t count = ReadLines(int32_t(Node(k + 1).iNodeId), lines, TJunctionWorkspace::KNodeLines);
            if (count < 0) return KErrMapRead;
            // The route's way on from the marked node is needed to tell its branch from the
            // others. Without a further node the earlier candidates stay.
            if (k + 2 >= iNodeCount) break;
            const int32_t back = int32_t(Node(k).iNodeId), on = int32_t(Node(k + 2).iNodeId);
            std::vector<TCandidate> marked;
            // The line the route follows goes in first, because entry 0 must be the route's
            // branch.
            for (int32_t l = 0; l < count; ++l)
                if (lines[l].iTo == on) marked.push_back({lines[l], iMap.GetLineStartAngle(lines[l], 30)});
            if (marked.empty()) break;
            for (int32_t l = 0; l < count; ++l) {
                if (lines[l].iTo == on || lines[l].iTo == back) continue;
                const uint32_t flags = iMap.GetLineFlags(lines[l]);
                if (!Drivable(flags) || ExcludedBy400(flags, carries)) continue;
                marked.push_back({lines[l], iMap.GetLineStartAngle(lines[l], 30)});
            }
            list = marked;
            break;
        }
    }
    if (list.size() < 2) return EForkNone;
    const TPoint junction = Position(aI + 1);
    for (TCandidate& c : list) {
        if (c.iAngle == KGuidanceNoHeading) return KErrMapRead;
        // Only branches running roughly along the reference need the correction below; a clear
        // turn already shows its side.
        if (AngleDifference(c.iAngle, aReference) > 30) continue;
        TPoint nearest;
        const int32_t d = iMap.NearestShapePoint(c.iLine, junction, &nearest);
        if (d < 0) return KErrMapRead;
        // Two parallel branches have the same heading and would show no side. Averaging with the
        // bearing to the branch separates them: heading 0 with its nearest point at bearing 40
        // becomes 20. Up to 9 away the branch is taken to start at the junction.
        if (d > 9) c.iAngle = MeanAngle(c.iAngle, MapBearing(junction, nearest));
    }
    if (aFork && list.size() > 2) PickRouteBranches(list, aReference);
    // Limits each branch to 89 degrees either side of the reference, so two of them differ by at
    // most 178 and left and right cannot change places. With reference 350 and angle 120, the
    // difference of 130 becomes 89 and the angle 79.
    for (TCandidate& c : list) c.iAngle = (aReference + std::clamp(NormaliseAngle(c.iAngle - aReference), -89, 89) + 360) % 360;
    // Position 0 keeps ResolveFork from looking back along the route.
    return ResolveFork(*this, list, 0, aFork != 0, aFork != 0, aLeftHand);
}

// The narrowest test: only branches within 29 degrees of straight on compete, and ramps or links
// only if the route takes one itself. With no competitor, ResolveFork returns EForkNone.
int32_t TInstructionGenerator::ClassifyNearFork(TJunctionArm* aArms, int32_t aCount, int32_t aJ, int32_t aNamed,
                                                int32_t aLeftHand) {
    const bool carries = CarriesForkTestFlag(aArms);
    const bool routeLink = RampOrLink(LineForm(aArms[1].iLine));
    const int32_t id1 = ArmNameId(aArms[1]);
    std::vector<TCandidate> list{{aArms[1].iLine, aArms[1].iAbsoluteAngle}};
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        const uint32_t flags = ArmLineFlags(arm);
        if (!Drivable(flags) || (arm.iFlags & (KArmArrival | KArmRestricted))) continue;
        if (std::abs(int32_t(arm.iRelativeAngle)) > 29) continue;
        if (RampOrLink(LineForm(arm.iLine)) && !routeLink) continue;
        // Only the lowest bit of aNamed asks for an equal name here.
        if ((aNamed & 0x01) && ArmNameId(arm) != id1) continue;
        if (ExcludedBy400(flags, carries)) continue;
        list.push_back({arm.iLine, arm.iAbsoluteAngle});
    }
    return ResolveFork(*this, list, aJ, false, false, aLeftHand);
}

// Whether, beyond the branch, the other carriageway of the route's road
// comes back within the road-class gap: the number of nodes the junction
// then spans, or 0; -9000 when the map cannot be read.
static int32_t CheckOppositeCarriageway(TInstructionGenerator& aGen, const TLineRec& aLine, int32_t aNode,
                                        int32_t aHeading, TLineRec aBranch, int32_t aLimit) {
    MGuidanceMap& map = aGen.Map();
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    // The branch does not touch the route's line. If exactly one connector meets its start, the
    // walk begins at the connector's far end, so that the connector counts as part of the gap.
    if (aBranch.iFrom != aLine.iFrom && aBranch.iFrom != aLine.iTo) {
        const int32_t count = aGen.ReadLines(aBranch.iFrom, lines, TJunctionWorkspace::KNodeLines);
        if (count < 0) return KErrMapRead;
        int32_t found = -1, connectors = 0;
        for (int32_t l = 0; l < count; ++l) {
            const int32_t c = map.IsConnectorLine(lines[l]);
            if (c < 0) return KErrMapRead;
            if (c > 0) {
                ++connectors;
                found = l;
            }
        }
        if (connectors == 1) {
            TNodeRec far;
            if (!map.ReadNode(lines[found].iTo, &far)) return KErrMapRead;
            TLineRec back;
            if (map.FindLineIndexToNode(&back, far, aBranch.iFrom) < 0) return KErrMapRead;
            aBranch = back;
        }
    }
    const int32_t start = aBranch.iFrom;
    int32_t from = aBranch.iFrom, at = aBranch.iTo;
    int32_t passed = 0;
    int32_t count = aGen.ReadLines(at, lines, TJunctionWorkspace::KNodeLines);
    if (count < 0) return KErrMapRead;
    // Nodes with two lines offer no choice and are passed through. More than 10 of them is too
    // long for a gap between carriageways and gives 0.
    while (count == 2) {
        if (++passed > 10) return 0;
        const TLineRec& next = lines[0].iTo == from ? lines[1] : lines[0];
        from = at;
        at = next.iTo;
        count = aGen.ReadLines(at, lines, TJunctionWorkspace::KNodeLines);
        if (count < 0) return KErrMapRead;
    }
    // The other carriageway must be met at a plain T: the line just walked and the two halves of
    // that carriageway.
    if (count != 3) return 0;
    TNodeRec first, reached;
    if (!map.ReadNode(start, &first) || !map.ReadNode(at, &reached)) return KErrMapRead;
    const TPoint p(first.iX, first.iY), q(reached.iX, reached.iY);
    const int32_t d = MapDistance(p, q);
    // A cheap bound on the direct distance before the lines are examined. The exact width is
    // tested at the end.
    if (d >= 4 * aLimit) return 0;
    TLineRec own = aLine;
    const int32_t ownName = map.GetLineNameId(own);
    const std::string routeName = aGen.RoadText(aNode);
    for (int32_t l = 0; l < count; ++l) {
        TLineRec& line = lines[l];
        if (line.iTo == from) continue;
        const uint32_t direction = map.GetLineFlags(line) & KLineDirection;
        if (direction != KLineOneWayAway && direction != KLineOneWayTowards) return 0;
        if (LineClass(line) != LineClass(aLine)) return 0;
        int32_t angle = map.GetLineStartAngle(line, 30);
        if (angle == KGuidanceNoHeading) return KErrMapRead;
        // Both halves of the opposite carriageway should now point along aHeading. With aHeading 0
        // its traffic runs at 180: the line leading away starts at 180 and is turned to 0, while
        // the arriving line already starts at 0.
        if (direction == KLineOneWayAway) angle = (angle + 180) % 360;
        if (AngleDifference(angle, aHeading) > 15) return 0;
        // An equal, valid name id settles it. Otherwise the texts are compared, as one road can
        // have different ids.
        if (map.GetLineNameId(line) != ownName || ownName < 0) {
            TJunctionArm arm;
            arm.iLine = line;
            const int32_t m = aGen.NamesMatch(aGen.ArmName(arm), routeName, aGen.Region(aNode));
            if (m < 0) return m;
            if (m == 0) return 0;
        }
    }
    const int32_t e = AngleDifference(aHeading, MapBearing(p, q));
    // Takes the width at right angles to the road, so a slanting link is not judged by its length:
    // 20 at 30 degrees to the road gives 10.
    const double across = d * std::sin(e * 3.14159265358979323846 / 180.0);
    // The junction spans the two-line nodes passed and the node reached, so one node passed gives
    // 2.
    return across < aLimit ? passed + 1 : 0;
}

// Turns a fork kind into what is said: a turn code, straight on, a bear code, or the general fork
// instruction. The tests run from the clearest case to the weakest, and the first that fits
// returns. Negative values are failures.
int32_t TInstructionGenerator::MapForkToCode(TJunctionArm* aArms, int32_t aCount, int32_t aI, int32_t aNamed,
                                             int32_t aKind, int32_t aFork, int32_t aLeftHand) {
    const int32_t r = aArms[1].iRelativeAngle;
    const int32_t p = aCount > 2 ? aArms[2].iRelativeAngle : 0;
    const bool three = aCount == 3;
    // 4 for the right, 8 for each other kind, the middle included.
    const uint8_t bear = aKind == EForkRight ? 4 : 8;
    // The route turns at least 30 degrees to the side it takes at the fork, so an ordinary turn
    // describes it better.
    if (aFork && ((r <= 0 && aKind != EForkRight) || (r > 0 && aKind == EForkRight)) && std::abs(r) >= 30)
        return AngleToTurnCode(r);
    if (aCount >= 3) {
        const int32_t c0 = LineClass(aArms[0].iLine), c1 = LineClass(aArms[1].iLine), c2 = LineClass(aArms[2].iLine);
        // The other road is much less important and the route hardly bends: with the route at 6
        // and the other at 30, 6 is below 15. At -12 the other is too close, since 6 is not below
        // 6.
        if (!aFork && three && aNamed && aArms[0].iLine.iClass == aArms[1].iLine.iClass && c2 > 4 && c2 - c1 > 1 &&
            std::abs(r) <= 10 && std::abs(r) < std::abs(p) / 2)
            return KPhraseStraight;
        bool toNameTest = false;
        if (three) {
            // The branches are well apart and the route clearly bends, as with 20 and -15, which
            // are 35 apart.
            if (std::abs(p - r) > 30 && std::abs(r) > 15) return bear;
            // The other branch goes on straighter than the route, so it may be the one the driver
            // takes for the same road; the names decide.
            if (!aNamed && std::abs(p) < std::abs(r)) toNameTest = true;
        }
        if (!toNameTest) toNameTest = aArms[0].iLine.iClass == aArms[2].iLine.iClass && c1 - c0 > 1;
        bool named = false;
        if (toNameTest) {
            // The road driven so far continues on the other branch, so leaving it must be said.
            const int32_t m = NamesMatch(ArmName(aArms[2]), RoadText(aI), Region(aI));
            if (m < 0) return m;
            named = m > 0;
            if (named) return bear;
        }
        if (three) {
            const int32_t s1 = iMap.GetLineStartAngle(aArms[1].iLine, 70);
            const int32_t s2 = iMap.GetLineStartAngle(aArms[2].iLine, 70);
            if (s1 != KGuidanceNoHeading && s2 != KGuidanceNoHeading) {
                // Repeats the angle test with headings taken further along the lines, for branches
                // that separate slowly. It counts only if each branch stays on its side and turns
                // at least as far as before.
                const int32_t a1 = NormaliseAngle(s1 - EndHeading(aI)), a2 = NormaliseAngle(s2 - EndHeading(aI));
                if ((a1 > 0) == (r > 0) && (a2 > 0) == (p > 0) && std::abs(a1) >= std::abs(r) &&
                    std::abs(a2) >= std::abs(p) && std::abs(a1 - a2) > 30 && std::abs(a1) > 15)
                    return bear;
            }
            const bool twoWay = !(ArmLineFlags(aArms[0]) & KLineDirection) && !(ArmLineFlags(aArms[1]) & KLineDirection) &&
                                !(ArmLineFlags(aArms[2]) & KLineDirection);
            // Where all three roads are two-way, the route needs a bear code if it takes the left
            // branch in right-hand traffic, or the right branch in left-hand traffic.
            if (twoWay && (r < p) == !aLeftHand) return bear;
        }
    }
    if (aFork || aCount <= 2 || !aNamed) return KForkInstruction;
    // From here on the fork may be only a road dividing: the arrival line is one-way with form 1
    // and the route goes nearly straight on.
    const bool carriageway = (ArmLineFlags(aArms[0]) & KLineDirection) == KLineOneWayTowards &&
                             LineForm(aArms[0].iLine) == 1 && std::abs(r) < 15;
    if (!carriageway) return KForkInstruction;
    // The heading of the road through the junction, averaged from the way in and the way out.
    const int32_t mean = MeanAngle((aArms[0].iAbsoluteAngle + 180) % 360, aArms[1].iAbsoluteAngle);
    const int32_t c0 = LineClass(aArms[0].iLine);
    const int32_t limit = c0 <= 8 ? iMap.RoadClassLimit(c0) : 0;
    int32_t branch = 2;
    if (!three) {
        branch = -1;
        const int32_t id0 = ArmNameId(aArms[0]);
        // With more than three arms, the branch to follow must be the only one with the arrival
        // road's name id and class within 44 degrees. None or a second one gives the general
        // instruction.
        for (int32_t a = 2; a < aCount; ++a) {
            if (ArmNameId(aArms[a]) != id0 || LineClass(aArms[a].iLine) != c0 ||
                std::abs(int32_t(aArms[a].iRelativeAngle)) > 44)
                continue;
            if (branch >= 0) return KForkInstruction;
            branch = a;
        }
        if (branch < 0) return KForkInstruction;
    }
    const int32_t opposite = CheckOppositeCarriageway(*this, aArms[0].iLine, aI, mean, aArms[branch].iLine, limit);
    if (opposite < 0) return opposite;
    // The branch only links to the opposite carriageway, so the driver simply goes straight on.
    return opposite != 0 ? KPhraseStraight : KForkInstruction;
}

// Returns how many nodes the crossing of a divided road spans, 0 if it is none, or a negative
// code. Node aJ must have a following node, as the route's way on is found through it.
int32_t TInstructionGenerator::MeasureDividedRoadCrossing(int32_t aI, int32_t aJ) {
    const std::string name = RoadText(aI);
    const int32_t region = Region(aI);
    int32_t m = NamesMatch(name, RoadText(aJ), region);
    if (m <= 0) return m;
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    const int32_t count = ReadLines(int32_t(Node(aJ).iNodeId), lines, TJunctionWorkspace::KNodeLines);
    if (count < 0) return KErrMapRead;
    const int32_t ahead = int32_t(Node(aJ + 1).iNodeId);
    int32_t exitLine = -1, towards = -1, away = -1, towardsCount = 0, awayCount = 0;
    for (int32_t l = 0; l < count; ++l) {
        if (lines[l].iTo == ahead) {
            exitLine = l;
            continue;
        }
        TJunctionArm arm;
        arm.iLine = lines[l];
        m = NamesMatch(ArmName(arm), name, region);
        if (m < 0) return m;
        if (m == 0) continue;
        const uint32_t direction = iMap.GetLineFlags(lines[l]) & KLineDirection;
        if (direction == KLineOneWayTowards) ++towardsCount, towards = l;
        if (direction == KLineOneWayAway) ++awayCount, away = l;
    }
    // Exactly one arriving and one leaving one-way line with the route's road name must meet here.
    // More of them, or two-way parts, are no simple carriageway.
    if (exitLine < 0 || towardsCount != 1 || awayCount != 1) return 0;
    if (LineClass(lines[towards]) != LineClass(lines[away])) return 0;
    const int32_t a1 = iMap.GetLineStartAngle(lines[towards], 70), a2 = iMap.GetLineStartAngle(lines[away], 70);
    if (a1 == KGuidanceNoHeading || a2 == KGuidanceNoHeading) return KErrMapRead;
    // The two lines must run nearly straight through the node, on opposite sides of it.
    if (AngleDifference(a1, a2) < 165) return 0;
    // The arriving line's start angle points back along it, so it is reversed before averaging:
    // 182 and 4 become 2 and 4, and the mean is 3.
    const int32_t mean = MeanAngle((a1 + 180) % 360, a2);
    const int32_t cls = LineClass(lines[towards]);
    const int32_t limit = cls <= 8 ? iMap.RoadClassLimit(cls) : 0;
    // The route's way on serves as the branch. The crossing is confirmed if it reaches the other
    // carriageway within the road-class limit.
    return CheckOppositeCarriageway(*this, lines[towards], aI, mean, lines[exitLine], limit);
}

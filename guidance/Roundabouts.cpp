// Roundabouts: which exit the route takes (codes 21 to 25, 20 beyond the
// fifth) and in which direction it leads, a second instruction that says
// when to leave a large roundabout (code 50), and crossings that the map
// corrections turned into roundabouts, whose exits are counted from the
// junction's arms.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionGenerator.h"
#include "routing/route/Route.h"

namespace {

constexpr int32_t KRoundaboutForm = 3;
constexpr int32_t KTravelWalking = 3;
constexpr int32_t KLargeRoundabout = 200;  // metres of circumference
// Bounds the shape buffer as well as the number of lines followed.
constexpr int32_t KMaxShapePoints = 256;

// Sector by eighths of the circle covered. Four eighths give 0 and eight give 4 in both tables,
// while two give 2 on the right and 6 on the left. Each table holds every sector once, so
// SectorToEighths can invert it.
const int32_t KRightHandSectors[8] = {3, 2, 1, 0, 7, 6, 5, 4};  // eighths 1 .. 8
const int32_t KLeftHandSectors[8] = {5, 6, 7, 0, 1, 2, 3, 4};

bool Roundabout(const TLineRec& aLine) { return LineForm(aLine) == KRoundaboutForm; }

} // namespace

int32_t EighthsToSector(int32_t aEighths, int32_t aAgainst, int32_t aLeftHand) {
    if (aEighths < 1 || aEighths > 8) return -1;
    // Going round against the traffic mirrors the circle, so the two conditions cancel out when
    // both hold. Two eighths against right-hand traffic give 6 instead of 2.
    return ((aLeftHand != 0) != (aAgainst != 0) ? KLeftHandSectors : KRightHandSectors)[aEighths - 1];
}

// The inverse of EighthsToSector for the same two flags: sector 6 in right-hand traffic is six
// eighths. -1 for a sector outside 0 to 7.
int32_t SectorToEighths(int32_t aSector, int32_t aAgainst, int32_t aLeftHand) {
    if (aSector < 0 || aSector > 7) return -1;
    const int32_t* table = (aLeftHand != 0) != (aAgainst != 0) ? KLeftHandSectors : KRightHandSectors;
    for (int32_t e = 0; e < 8; ++e)
        if (table[e] == aSector) return e + 1;
    return -1;
}

// A walker is told of a roundabout from 35 m; a driver as of any manoeuvre.
int32_t TInstructionGenerator::SetRoundaboutDistances(TInstruction& aInstruction, int32_t aPedestrian) {
    if (!aPedestrian) return SetFinalDistance(aInstruction);
    aInstruction.iNearDistance = iBuilder.StepDistance(35, 0);
    aInstruction.iFinalDistance = 15;
    aInstruction.iFarDistance = 0;
    aInstruction.iFlags |= KInstructionOnFoot;
    return KErrNone;
}

// The heading in which aLine leads away from its start node, taken over a piece some way along the
// road so that the bend right at the circle does not distort it. Negative when the map cannot be
// read.
int32_t TInstructionGenerator::SmoothedLineHeading(const TLineRec& aLine, const TRect& aArea) {
    // The piece starts half the area's diagonal away, within 20 to 50 m, and is 20 m long: a
    // diagonal of 70 m gives 35 to 55 m.
    int32_t dNear = std::clamp(MapDistance(TPoint(aArea.left, aArea.top), TPoint(aArea.right, aArea.bottom)) / 2, 20, 50);
    int32_t dFar = dNear + 20;
    TNodeRec first;
    if (!iMap.ReadNode(aLine.iFrom, &first)) return KErrMapRead;
    std::vector<TPoint> points;
    points.reserve(KMaxShapePoints);
    TLineRec line = aLine;
    // A divided approach that splits before the roundabout: measured along
    // the road it splits from.
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    const uint32_t ownDirection = iMap.GetLineFlags(line) & KLineDirection;
    int32_t count = ReadLines(first.iId, lines, TJunctionWorkspace::KNodeLines, 15);
    if (count < 0) return KErrMapRead;
    // Three lines, one leading away, one towards and one two-way, all with one name id, are taken
    // as a road dividing in two.
    if (count == 3 && (ownDirection == KLineOneWayAway || ownDirection == KLineOneWayTowards)) {
        int32_t away = -1, towards = -1, twoWay = -1;
        const int32_t id = iMap.GetLineNameId(lines[0]);
        bool sameName = true;
        for (int32_t l = 0; l < 3; ++l) {
            const uint32_t d = iMap.GetLineFlags(lines[l]) & KLineDirection;
            if (d == KLineOneWayAway) away = l;
            else if (d == KLineOneWayTowards) towards = l;
            else if (d == 0) twoWay = l;
            sameName = sameName && iMap.GetLineNameId(lines[l]) == id;
        }
        if (away >= 0 && towards >= 0 && twoWay >= 0 && sameName) {
            // The one-way branch that is not aLine itself. Just when that branch has the
            // roundabout form is the two-way road measured instead, from its very start.
            const int32_t other = lines[away].iTo == line.iTo ? towards : away;
            TNodeRec far;
            TLineRec back;
            if (!iMap.ReadNode(lines[other].iTo, &far)) return KErrMapRead;
            if (iMap.FindLineIndexToNode(&back, far, first.iId) >= 0 && Roundabout(back)) {
                line = lines[twoWay];
                dNear = 0;
                dFar = 20;
            }
        }
    }
    points.push_back(TPoint(first.iX, first.iY));
    int32_t pointCount = 1;
    TPoint buffer[KMaxShapePoints];
    buffer[0] = points[0];
    int32_t collected = 0;
    // A line that carries the road on must agree with these three, or the measurement would wander
    // into another road.
    const uint8_t classByte = line.iClass;
    const uint32_t direction = iMap.GetLineFlags(line) & KLineDirection;
    const int32_t nameId = iMap.GetLineNameId(line);
    // The step limit ends the walk even where matching lines lead round in a loop.
    for (int32_t step = 0; step < KMaxShapePoints; ++step) {
        const int32_t got = iMap.CollectShapePoints(line, dFar - collected, buffer, &pointCount);
        if (got < 0) return KErrMapRead;
        collected += got;
        if (collected >= dFar || pointCount >= KMaxShapePoints) break;
        count = ReadLines(line.iTo, lines, TJunctionWorkspace::KNodeLines, 15);
        if (count < 0) return KErrMapRead;
        int32_t next = -1;
        for (int32_t l = 0; l < count && next < 0; ++l) {
            if (lines[l].iTo == line.iFrom || lines[l].iClass != classByte) continue;
            if ((iMap.GetLineFlags(lines[l]) & KLineDirection) != direction) continue;
            if (iMap.GetLineNameId(lines[l]) != nameId) continue;
            next = l;
        }
        if (next < 0) {
            // The road ends or changes before dFar, so the last 20 m of what was collected are
            // used: with 33 m collected, 13 to 33.
            dNear = std::max(collected - 20, 0);
            dFar = collected;
            break;
        }
        line = lines[next];
    }
    // The point dNear along the road and the first beyond dFar.
    TPoint p1 = buffer[0], p2 = buffer[pointCount - 1];
    int32_t along = 0;
    bool haveP1 = dNear == 0;
    for (int32_t k = 1; k < pointCount; ++k) {
        const int32_t step = MapDistance(buffer[k - 1], buffer[k]);
        // Skipping steps of length 0 avoids a division by zero. With dNear 35, 29 m behind and a
        // step of 24 m, p1 lies 6/24 of the way along it. The products are formed in 64 bits
        // because coordinate differences times metres can exceed 32.
        if (!haveP1 && along + step >= dNear && step > 0) {
            const int32_t want = dNear - along;
            p1 = TPoint(buffer[k - 1].x + int32_t(int64_t(buffer[k].x - buffer[k - 1].x) * want / step),
                        buffer[k - 1].y + int32_t(int64_t(buffer[k].y - buffer[k - 1].y) * want / step));
            haveP1 = true;
        }
        along += step;
        if (along > dFar) {
            p2 = buffer[k];
            break;
        }
    }
    // Taken from aLine even when another line was measured, as a check on the result.
    const int32_t s = LineStartHeading(aLine);
    if (s == KGuidanceNoHeading) return KErrMapRead;
    if (p1 == p2) return s;
    const int32_t h = MapBearing(p1, p2);
    // A measured heading more than 45 degrees off the start means the road bends away, so the
    // start heading is used: with a start of 90, 120 is accepted and 150 gives 90.
    return AngleDifference(h, s) <= 45 ? h : s;
}

// Returns how many eighths of the circle the route covers, 1 to 8, or -1 when the circle cannot be
// measured. It takes the route's own part, then follows the map's roundabout lines from the exit
// back to the entry. aArms[0] must be the arrival and aArms[1] the exit.
int32_t TInstructionGenerator::MeasureRoundabout(int32_t& aPairing, int32_t& aCircumference, int32_t aStart,
                                                 int32_t aEnd, const TJunctionArm* aArms) {
    aPairing = 0;
    aCircumference = 0;
    int32_t a = -1, b = -1;
    for (int32_t n = aStart; n < aEnd; ++n) {
        if (Form(n) != KRoundaboutForm) continue;
        if (a < 0) a = n;
        b = n;
    }
    if (a < 0) return -1;
    // The circle has to be one unbroken run of nodes; a gap would put other road lengths into the
    // part covered.
    for (int32_t n = a; n <= b; ++n)
        if (Form(n) != KRoundaboutForm) return -1;
    int32_t part = Distance(b + 1) - Distance(a);
    // The circle as nodes in the direction of travel, from a round to a,
    // with the length covered up to each.
    std::vector<int32_t> circle, covered;
    for (int32_t n = a; n <= b + 1; ++n) {
        circle.push_back(int32_t(Node(n).iNodeId));
        covered.push_back(Distance(n) - Distance(a));
    }
    const int32_t startNode = circle.front();
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    int32_t total = part;
    // Not entered when the route itself goes all the way round. Otherwise at least two nodes are
    // in the list already, so a previous one exists.
    while (circle.back() != startNode) {
        if (circle.size() > 256) return -1;
        const int32_t at = circle.back(), previous = circle[circle.size() - 2];
        const int32_t count = ReadLines(at, lines, TJunctionWorkspace::KNodeLines, 15);
        if (count < 0) return KErrMapRead;
        int32_t next = -1, found = 0;
        for (int32_t l = 0; l < count; ++l) {
            if (!Roundabout(lines[l]) || lines[l].iTo == previous) continue;
            ++found;
            next = l;
        }
        // Exactly one roundabout line may lead on; with none or several the circle is not clear
        // and counts as unmeasured.
        if (found != 1) return -1;
        total += lines[next].iLength;
        circle.push_back(lines[next].iTo);
        covered.push_back(total);
    }
    // Never 0, since it divides below.
    aCircumference = std::max(total, 1);
    const int32_t exitIndex = b + 1 - a;
    if (iTravelMode == KTravelWalking) {
        // A divided road's other carriageway meets the circle a little way off.
        const auto sameRoad = [&](const TJunctionArm& aArm, TLineRec& aOther) -> int32_t {
            if (aArm.iFlags & KArmPaired) return 1;
            TLineRec own = aArm.iLine;
            // A negative name id does not count as a shared name; the geometry decides then.
            if (iMap.GetLineNameId(aOther) == iMap.GetLineNameId(own) && iMap.GetLineNameId(own) >= 0) return 1;
            return iMap.LinesSideBySide(own, aOther);
        };
        // Goes round the circle from aFrom to the first node with a line off it. Gives 1 and the
        // distance there if that line is the arm's other carriageway with direction aWanted, 0 if
        // not, negative on failure.
        const auto follow = [&](int32_t aFrom, int32_t aStep, const TJunctionArm& aArm, uint32_t aWanted,
                                int32_t& aDistance) -> int32_t {
            const int32_t size = int32_t(circle.size()) - 1;  // the last repeats the first
            for (int32_t s = 1; s < size; ++s) {
                // The second modulo brings negative indexes back into range: in a circle of 8
                // nodes, one step back from 0 is node 7.
                const int32_t k = ((aFrom + aStep * s) % size + size) % size;
                const int32_t count = ReadLines(circle[size_t(k)], lines, TJunctionWorkspace::KNodeLines, 15);
                if (count < 0) return KErrMapRead;
                for (int32_t l = 0; l < count; ++l) {
                    if (Roundabout(lines[l])) continue;
                    if ((iMap.GetLineFlags(lines[l]) & KLineDirection) != aWanted) return 0;
                    const int32_t same = sameRoad(aArm, lines[l]);
                    if (same < 0) return same;
                    if (!same) return 0;
                    // Going back from node 0 starts at the full length, which is stored at index
                    // size. The modulo below handles the forward case that passes the start: from
                    // 140 to 10 in a circle of 160 m gives -130, hence 30.
                    const int32_t d = aStep < 0 ? covered[size_t(aFrom == 0 ? size : aFrom)] - covered[size_t(k)]
                                                : covered[size_t(k)] - covered[size_t(aFrom)];
                    aDistance = (d % total + total) % total;
                    return aDistance > 0 ? 1 : 0;
                }
            }
            return 0;
        };
        TJunctionArm arm0 = aArms[0], arm1 = aArms[1];
        int32_t d = 0;
        // The arrival is one-way into the circle, so its partner is sought backwards. Adding half
        // the distance measures from the middle of the divided road, and more than 40 m is
        // reported in aPairing. The exit below is treated alike, but forwards.
        if ((iMap.GetLineFlags(arm0.iLine) & KLineDirection) == KLineOneWayTowards) {
            const int32_t r = follow(0, -1, arm0, KLineOneWayAway, d);
            if (r < 0) return r;
            if (r > 0) {
                part += d / 2;
                if (d > 40) aPairing |= 0x01;
            }
        }
        if ((iMap.GetLineFlags(arm1.iLine) & KLineDirection) == KLineOneWayAway) {
            const int32_t r = follow(exitIndex, 1, arm1, KLineOneWayTowards, d);
            if (r < 0) return r;
            if (r > 0) {
                part += d / 2;
                if (d > 40) aPairing |= 0x02;
            }
        }
    }
    const int32_t circumference = aCircumference;
    // Adding half the circumference rounds to the nearest eighth: 50 m of 160 gives (80 + 400) /
    // 160 = 3. A very short part still counts as one.
    return std::clamp((circumference / 2 + std::min(circumference, part) * 8) / circumference, 1, 8);
}

// Counts the exits, works out the sector and appends the instruction, with a second one for a
// large circle. 1 when appended, 0 when no node from aStart up to aEnd has the roundabout form,
// negative on failure. The nodes aStart - 1 and aEnd + 1 must exist, as their lines give the
// directions in and out.
int32_t TInstructionGenerator::AddRoundaboutInstruction(const TRect& aArea, int32_t aStart, int32_t aEnd,
                                                        TJunctionArm* aArms, int32_t aCount, int32_t aPedestrian,
                                                        int32_t aLeftHand) {
    int32_t p = -1;
    for (int32_t n = aStart; n < aEnd && p < 0; ++n)
        if (Form(n) == KRoundaboutForm) p = n;
    if (p < 0) return 0;
    // The exits passed before the route's own.
    int32_t x = 1, gap = 0;
    // Starts behind the entry node, whose own side roads are not exits passed. After the loop v is
    // the node where the route leaves the circle, and gap the distance to it from the last exit
    // counted, or from the entry if there was none.
    int32_t v = p + 1;
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    for (; v < aEnd && Form(v) == KRoundaboutForm; ++v) {
        const int32_t count = ReadLines(int32_t(Node(v).iNodeId), lines, TJunctionWorkspace::KNodeLines);
        if (count < 0) return KErrMapRead;
        bool exit = false;
        for (int32_t l = 0; l < count && !exit; ++l) {
            if (Roundabout(lines[l])) continue;
            const uint32_t direction = iMap.GetLineFlags(lines[l]) & KLineDirection;
            if (!aPedestrian) {
                // An exit for a driver is a line that has neither all direction bits set nor runs
                // one-way towards the node.
                exit = direction != KLineDirection && direction != KLineOneWayTowards;
            } else {
                // On foot a one-way line counts too, unless it belongs to a paired arm.
                bool pairedOneWay = false;
                if (direction != 0) {
                    for (int32_t a = 0; a < aCount; ++a)
                        if ((aArms[a].iFlags & KArmPaired) && aArms[a].iLine.iFrom == lines[l].iFrom &&
                            aArms[a].iLine.iTo == lines[l].iTo)
                            pairedOneWay = true;
                }
                exit = !pairedOneWay;
            }
        }
        // Counted once per node, however many lines leave there.
        if (exit) {
            ++x;
            gap = 0;
        } else {
            gap += Distance(v) - Distance(v - 1);
        }
    }
    gap += Distance(v) - Distance(v - 1);
    const uint8_t code = uint8_t(x <= 5 ? 20 + x : 20);
    TInstruction r;
    r.iArea = aArea;
    r.iNodeIndex = aStart;
    r.iEndNodeIndex = r.iRoadNodeIndex = aEnd;
    r.iFarPhrase = KPhraseNone;
    r.iNearPhrase = r.iType = code;
    r.iThenPhrase = KPhraseNone;
    r.iFlags = 0;

    // The directions in and out, measured a little away from the circle.
    TNodeRec startNode, endNode;
    if (!iMap.ReadNode(int32_t(Node(aStart).iNodeId), &startNode) || !iMap.ReadNode(int32_t(Node(aEnd).iNodeId), &endNode))
        return KErrMapRead;
    // Both lines are read starting at the roundabout and leading outwards, so the arrival's
    // heading has to be reversed to get the direction of travel: 270 becomes 90.
    TLineRec arrival, leaving;
    if (iMap.FindLineIndexToNode(&arrival, startNode, int32_t(Node(aStart - 1).iNodeId)) < 0 ||
        iMap.FindLineIndexToNode(&leaving, endNode, int32_t(Node(aEnd + 1).iNodeId)) < 0)
        return KErrMapRead;
    const int32_t arrivalHeading = SmoothedLineHeading(arrival, aArea);
    if (arrivalHeading < 0) return arrivalHeading;
    const int32_t exitHeading = SmoothedLineHeading(leaving, aArea);
    if (exitHeading < 0) return exitHeading;
    const int32_t entry = (arrivalHeading + 180) % 360;
    // Replaces just the heading out of the node before and the heading into the end node; the
    // other two are written back as they were.
    iRoute.SetNodeHeadings(aStart - 1, Node(aStart - 1).iHeadingIn, int16_t(entry));
    iRoute.SetNodeHeadings(aEnd, int16_t(exitHeading), Node(aEnd).iHeadingOut);
    const int32_t k = NormaliseAngle(exitHeading - entry);
    // From here two estimates compete: L, the sector by the angle between entry and exit, and M,
    // the eighths by the length covered on the circle.
    int32_t L = SectorOfAngle(k);
    const int32_t against = aPedestrian && (LineFlags(aStart) & KLineOneWayTowards) ? 1 : 0;

    int32_t pairing = 0, circumference = 0;
    int32_t M = MeasureRoundabout(pairing, circumference, aStart, aEnd, aArms);
    // Just the read error ends the work; another negative M means unmeasured, and the angle
    // decides alone.
    if (M == KErrMapRead) return M;
    int32_t sector;
    // With a widely divided road the angle is set aside for the measured part. One eighth is
    // raised to two when the angle says more than two and not both ends are paired.
    if (M >= 0 && pairing != 0) {
        if (M == 1 && SectorToEighths(L, against, aLeftHand) > 2 && pairing < 3) M = 2;
        sector = EighthsToSector(M, against, aLeftHand);
    } else {
        // Sector 4, and past the second exit also its neighbour, is settled before comparing.
        // Left-hand traffic keeps 4 when arrival and exit share a name id and takes 3 otherwise;
        // right-hand traffic takes 3 for a single measured eighth, else 5.
        if (aLeftHand ? (L == 4 || (L == 5 && x > 2)) : (L == 4 || (L == 3 && x > 2))) {
            if (aLeftHand) L = ArmNameId(aArms[0]) == ArmNameId(aArms[1]) ? 4 : 3;
            else L = M == 1 ? 3 : 5;
        }
        const int32_t O = SectorToEighths(L, against, aLeftHand);
        if (M < 0 || M == O) {
            sector = L;
        } else {
            const int32_t P = EighthsToSector(M, against, aLeftHand);
            // The shorter way round from L to P, -3 to 4, so that sectors 7 and 0 count as
            // neighbours.
            int32_t d = ((P - L) % 8 + 8) % 8;
            if (d > 4) d -= 8;
            // Of two neighbouring sectors one is even, and that one wins: L = 1 and P = 2 give 2,
            // L = 0 and P = 1 give 0. Estimates further apart are averaged in eighths, rounded up:
            // M = 2 and O = 5 give 4, which is sector 0.
            if (std::abs(d) == 1) sector = (P & 1) ? L : P;
            else sector = EighthsToSector((M + O + 1) / 2, against, aLeftHand);
        }
    }
    // A slight exit onto another road is said as a turn.
    if (sector == 1 || sector == 7) {
        const int32_t m = NamesMatch(RoadText(aStart - 1), RoadText(aEnd), Region(aStart));
        if (m < 0) return m;
        if (m == 0) {
            // The side nearest the entry becomes a turn just for the first exit, the far side for
            // any exit; both need an angle above 45 degrees. Left-hand traffic mirrors this.
            if (!aLeftHand) {
                if (sector == 1 && x == 1 && k > 45) sector = 2;
                else if (sector == 7 && k < -45) sector = 6;
            } else {
                if (sector == 7 && x == 1 && k < -45) sector = 6;
                else if (sector == 1 && k > 45) sector = 2;
            }
        }
    }
    // A sector that could not be determined is -1 and is stored as 0, since the field is unsigned.
    r.iSector = uint8_t(std::max(sector, 0));
    if (SetRoundaboutDistances(r, aPedestrian) != KErrNone) return KErrMapRead;
    // An unmeasured roundabout counts as a small one.
    const bool large = M >= 0 && circumference > KLargeRoundabout;
    if (PlaceInstruction(r, large ? 0 : 1) != KErrNone) return KErrMapRead;
    if (iBuilder.iInstructions.Append(r) != KErrNone) return KErrNoMemory;
    // Worth a second instruction just when an exit has been passed and at least 100 m are driven
    // on a large circle.
    if (x > 1 && large && Distance(v) - Distance(aStart) > 99) {
        TInstruction leave;
        const TPoint pv = Position(v), pe = Position(aEnd);
        leave.iArea = TRect(std::min(pv.x, pe.x), std::min(pv.y, pe.y), std::max(pv.x, pe.x), std::max(pv.y, pe.y));
        leave.iNodeIndex = v;
        leave.iEndNodeIndex = leave.iRoadNodeIndex = aEnd;
        leave.iFarDistance = 0;
        leave.iNearDistance = 0;
        // Keeps the distance shorter than the gap, so it normally starts after the previous exit.
        // A gap of 150 m gives 150 - 30 = 120; 30 m gives 10, raised to 15; 300 m gives 240, cut
        // to 200.
        const int32_t shortened = gap - std::max(gap / 5, 20);
        leave.iFinalDistance = shortened < 200 ? std::max(shortened, 15) : 200;
        leave.iFarPhrase = leave.iNearPhrase = leave.iThenPhrase = KPhraseNone;
        leave.iType = 50;
        leave.iSector = aLeftHand ? 7 : 1;
        leave.iFlags = 0;
        CInstructionArray& list = iBuilder.iInstructions;
        // Must come before the append, while the last entry is still the roundabout instruction
        // itself.
        list[list.Count() - 1].iFlags |= KInstructionJoined;
        if (list.Append(leave) != KErrNone) return KErrNoMemory;
    }
    return 1;
}

// There is no circle in the route here, so neither exits nor eighths can be read along it: the
// arms' angles give the count, and the angle between the smoothed headings alone gives the sector.
// The arrival must be arm 0 and the exit arm 1.
int32_t TInstructionGenerator::AddPatchedRoundaboutInstruction(int32_t aStart, int32_t aEnd, TJunctionArm* aArms,
                                                               int32_t aCount, const TRect& aArea,
                                                               int32_t aPedestrian, int32_t aLeftHand) {
    int32_t x = 1;
    const int32_t exitRel = aArms[1].iRelativeAngle;
    for (int32_t a = 2; a < aCount; ++a) {
        TJunctionArm& arm = aArms[a];
        if (arm.iFlags & KArmArrival) continue;
        const bool drivable = !(ArmLineFlags(arm) & KLineOneWayTowards);
        // An arm whose one-way-towards bit is set is no exit for a driver; a walker counts it
        // unless it is paired.
        if (!(drivable || (aPedestrian && !(arm.iFlags & KArmPaired)))) continue;
        const int32_t rel = arm.iRelativeAngle;
        // Right-hand traffic passes the arms with larger relative angles first: with the exit at
        // 0, an arm at 90 makes it the second exit. Left-hand traffic passes the smaller ones
        // first.
        if (aLeftHand ? rel < exitRel : rel > exitRel) ++x;
    }
    TInstruction r;
    r.iArea = aArea;
    r.iNodeIndex = aStart;
    r.iEndNodeIndex = r.iRoadNodeIndex = aEnd;
    r.iFarPhrase = KPhraseNone;
    r.iNearPhrase = r.iType = uint8_t(x <= 5 ? 20 + x : 20);
    r.iThenPhrase = KPhraseNone;
    r.iFlags = 0;
    const int32_t arrivalHeading = SmoothedLineHeading(aArms[0].iLine, aArea);
    if (arrivalHeading < 0) return arrivalHeading;
    const int32_t exitHeading = SmoothedLineHeading(aArms[1].iLine, aArea);
    if (exitHeading < 0) return exitHeading;
    const int32_t entry = (arrivalHeading + 180) % 360;
    iRoute.SetNodeHeadings(aStart - 1, Node(aStart - 1).iHeadingIn, int16_t(entry));
    iRoute.SetNodeHeadings(aEnd, int16_t(exitHeading), Node(aEnd).iHeadingOut);
    r.iSector = SectorOfAngle(NormaliseAngle(exitHeading - entry));
    if (SetRoundaboutDistances(r, aPedestrian) != KErrNone) return KErrMapRead;
    const int32_t placed = PlaceAndAppend(r);
    return placed < 0 ? placed : 1;
}

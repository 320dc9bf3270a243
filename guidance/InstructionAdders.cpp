// The adders: each fills the fields of one manoeuvre, decides at which
// distances before the junction it is announced, fits it to the instruction
// before it and appends it.
#include <algorithm>
#include <cstdlib>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"
#include "foundation/geometry/MapDistance.h"
#include "guidance/InstructionGenerator.h"
#include "routing/route/Route.h"

namespace {

constexpr int32_t KTravelWalking = 3;
constexpr int32_t KTravelCycling = 4;

// The area only ever grows, with y increasing from top to bottom edge, so it has to start from a
// real point such as PointRect gives.
void Include(TRect& aArea, const TPoint& aPoint) {
    aArea.left = std::min(aArea.left, aPoint.x);
    aArea.right = std::max(aArea.right, aPoint.x);
    aArea.top = std::min(aArea.top, aPoint.y);
    aArea.bottom = std::max(aArea.bottom, aPoint.y);
}

TRect PointRect(const TPoint& aPoint) { return TRect(aPoint.x, aPoint.y, aPoint.x, aPoint.y); }

} // namespace

// Reads the road from route node aNode to the one after it, so aNode may be at most the node count
// minus 2. aOut is emptied first, so it comes back empty when a read fails.
int32_t TInstructionGenerator::RouteLineShape(int32_t aNode, std::vector<TPoint>& aOut) {
    aOut.clear();
    TNodeRec a, b;
    if (!iMap.ReadNode(int32_t(Node(aNode).iNodeId), &a) || !iMap.ReadNode(int32_t(Node(aNode + 1).iNodeId), &b))
        return KErrMapRead;
    TPoint* points = nullptr;
    const int32_t n = iMap.ReadLineShape(a, b, &points);
    if (n < 0) return KErrMapRead;
    aOut.assign(points, points + n);
    // The points belong to the map until they are released here, which is why they are copied into
    // aOut first.
    iMap.ReleaseShape(points);
    return KErrNone;
}

// Gives the heading at the iFrom end of the line. An unreadable node and a pair of nodes with no
// road between them give the same KGuidanceNoHeading, so a caller cannot tell the two apart.
int32_t TInstructionGenerator::LineStartHeading(const TLineRec& aLine) {
    TNodeRec a, b;
    if (!iMap.ReadNode(aLine.iFrom, &a) || !iMap.ReadNode(aLine.iTo, &b)) return KGuidanceNoHeading;
    int16_t atA = KGuidanceNoHeading, atB = KGuidanceNoHeading;
    if (iMap.GetLineEndAngles(a, b, &atA, &atB) == KNoRoad) return KGuidanceNoHeading;
    return atA;
}

// Last step of the adders. Placement comes before the append because it compares the new
// instruction with the one before it, and a failed placement appends nothing.
int32_t TInstructionGenerator::PlaceAndAppend(TInstruction& aInstruction) {
    if (PlaceInstruction(aInstruction, 1) != KErrNone) return KErrMapRead;
    return iBuilder.iInstructions.Append(aInstruction) == KErrNone ? KErrNone : KErrNoMemory;
}

// aStart is the route node of the junction and aEnd the node where the manoeuvre ends. Type, near
// phrase, sector and flags must all be set before SetFinalDistance, which derives the three
// distances from them.
int32_t TInstructionGenerator::AddTurnInstruction(int32_t aCode, int32_t aEnd, int32_t aAngle, int32_t aStart,
                                                  const TRect& aArea, int32_t aPedestrian, int32_t aRoadEnd) {
    TInstruction x;
    x.iArea = aArea;
    x.iNodeIndex = aStart;
    x.iEndNodeIndex = x.iRoadNodeIndex = aEnd;
    x.iNearPhrase = x.iType = uint8_t(aCode);
    x.iThenPhrase = KPhraseNone;
    x.iSector = SectorOfAngle(aAngle);
    // Sector 0 is kept for going straight on. A slight turn that falls into it is moved to the
    // neighbouring sector by its sign: an angle of 10 gives 1 on the right, -10 gives 7 on the
    // left, and 0 also gives 7.
    if (x.iSector == 0 && aCode != KPhraseStraight) x.iSector = aAngle <= 0 ? 7 : 1;
    x.iFlags = uint8_t((aRoadEnd ? KInstructionRoadEnd : 0) | (aPedestrian ? KInstructionOnFoot : 0));
    if (SetFinalDistance(x) != KErrNone) return KErrMapRead;
    return PlaceAndAppend(x);
}

// A right fork gets code 3 with sector 1, the middle one the straight phrase with sector 0, and
// any other kind code 7 with sector 7. SetFinalDistance may still turn 3 or 7 into 53 or 54.
int32_t TInstructionGenerator::AddForkInstruction(int32_t aEnd, int32_t aStart, int32_t aKind, const TRect* aArea) {
    TInstruction x;
    x.iArea = aArea ? *aArea : PointRect(Position(aStart));
    const uint8_t code = aKind == EForkRight ? 3 : aKind == EForkMiddle ? KPhraseStraight : 7;
    x.iSector = aKind == EForkRight ? 1 : aKind == EForkMiddle ? 0 : 7;
    x.iNearPhrase = x.iType = code;
    x.iThenPhrase = KPhraseNone;
    x.iFlags = 0;
    x.iNodeIndex = aStart;
    x.iEndNodeIndex = x.iRoadNodeIndex = aEnd;
    // ExtendAreaAlongRamps returns a node index on success, so only a negative result is an error.
    if (ExtendAreaAlongRamps(x) < 0 || SetFinalDistance(x) != KErrNone) return KErrMapRead;
    return PlaceAndAppend(x);
}

// aArms[0] is the arrival arm, aArms[1] the one the route takes, and the others start at 2. The
// exit's side is found by comparing arm 1 with the arm that carries on the arrival road; with only
// two arms there is nothing to compare and code 14 stays.
int32_t TInstructionGenerator::AddExitInstruction(const TJunctionArm* aArms, int32_t aCount, int32_t aStart,
                                                  int32_t aEnd, const TRect& aArea, int32_t aLeftHand) {
    const int32_t n = iNodeCount;
    // The road the route leaves: the one that continues the arrival road.
    int32_t idx = 2;
    // With three arms, arm 2 is the only candidate. With more, the first usable arm of the arrival
    // road's class and name wins, then the last one of that class, and arm 2 if neither exists.
    if (aCount > 3) {
        const uint8_t arrivalClass = ClassByte(aStart - 1);
        TJunctionArm arm0 = aArms[0];
        const int32_t name0 = ArmNameId(arm0);
        int32_t last = -1, named = -1;
        for (int32_t a = 2; a < aCount; ++a) {
            TJunctionArm arm = aArms[a];
            if ((ArmLineFlags(arm) & KLineOneWayTowards) || (arm.iFlags & KArmRestricted)) continue;
            if (arm.iLine.iClass != arrivalClass) continue;
            last = a;
            if (named < 0 && ArmNameId(arm) == name0) named = a;
        }
        if (named >= 0) idx = named;
        else if (last >= 0) idx = last;
    }
    int32_t a = 0, d = 0;
    if (idx < aCount) {
        a = NormaliseAngle(aArms[1].iAbsoluteAngle - aArms[idx].iAbsoluteAngle);
        d = int32_t(aArms[1].iLine.iSector) - int32_t(aArms[idx].iLine.iSector);
        // Folds the octant difference into -3 to 4 so that it does not jump at the wrap: octants 7
        // and 1 give 6, which becomes -2.
        if (d < -3) d += 8;
        if (d > 4) d -= 8;
        // Within 5 degrees the sign of the angle is weak evidence, so the octants decide when they
        // disagree: an angle of 3 with an octant difference of -1 becomes -1, a left exit.
        if (((a > 0 && d < 0) || (a < 0 && d > 0)) && std::abs(a) <= 5) a = d;
    }
    const bool american = iMap.IsNorthAmericanMap() != 0;
    int32_t code = 14;
    uint8_t sector = 0;
    // Outside North America one side keeps the plain code 14: the right when aLeftHand is 0, the
    // left when it is set. The opposite side gets 15 or 16, and North American maps name both
    // sides. The sector records the side in each case.
    if (a > 0) {
        sector = 1;
        if (aLeftHand || american) code = 15;
    } else if (a < 0) {
        sector = 7;
        if (!aLeftHand || american) code = 16;
    }
    // Passes over the nodes of form 4 to 6 to reach the road the exit leads to, whose class then
    // picks the code family.
    int32_t k = aEnd;
    while (k < n - 1 && (Form(k) == 4 || Form(k) == 5 || Form(k) == 6)) ++k;
    // The offsets keep the three codes in order: 14 to 16 become 95 to 97 with 81, 90 to 92 with
    // 76, and 17 to 19 with 3. SetFarPhrase relies on these ranges.
    if (IsTaiwanOrChinaMap()) {
        if (Class(k) == 1 && Form(aStart) == 4) code += 81;
        else if (Class(k) == 0) code += 76;
    } else if (Class(k) == 0) {
        code += 3;
    }
    TInstruction x;
    x.iNearPhrase = x.iType = uint8_t(code);
    x.iThenPhrase = KPhraseNone;
    x.iFlags = 0;
    x.iSector = sector;
    x.iNodeIndex = aStart;
    x.iEndNodeIndex = x.iRoadNodeIndex = aEnd;
    x.iArea = aArea;
    if (ExtendAreaAlongRamps(x) < 0 || SetFinalDistance(x) != KErrNone) return KErrMapRead;
    return PlaceAndAppend(x);
}

// Sets its own far phrase and all three distances, so it goes straight to PlaceAndAppend without
// SetFinalDistance, which would overwrite them.
int32_t TInstructionGenerator::AddFerryInstruction(int32_t aEnd, int32_t aStart, int32_t aPedestrian) {
    TInstruction x;
    x.iArea = PointRect(Position(aStart));
    Include(x.iArea, Position(aEnd));
    x.iNodeIndex = aStart;
    x.iEndNodeIndex = x.iRoadNodeIndex = aEnd;
    x.iFarPhrase = 36;
    x.iNearPhrase = x.iType = 27;
    x.iThenPhrase = KPhraseNone;
    x.iSector = 0;
    if (aPedestrian) {
        x.iFarDistance = 200;
        x.iFinalDistance = 20;
        x.iNearDistance = iBuilder.StepDistance(50, 0);
        x.iFlags = KInstructionOnFoot;
    } else {
        x.iFarDistance = iBuilder.IsMileMode() ? 3200 : 2000;
        x.iFinalDistance = 50;
        x.iNearDistance = iBuilder.StepDistance(500, 0);
        x.iFlags = 0;
    }
    return PlaceAndAppend(x);
}

// Widens the area by the shape of each road of form 4 to 6 from the end node on. It returns the
// node where it stopped, or a negative code, and leaves iEndNodeIndex as it was.
int32_t TInstructionGenerator::ExtendAreaAlongRamps(TInstruction& aInstruction) {
    int32_t n = aInstruction.iEndNodeIndex;
    std::vector<TPoint> shape;
    while (n < iNodeCount - 2 && Form(n) >= 4 && Form(n) <= 6) {
        if (RouteLineShape(n, shape) != KErrNone) return KErrMapRead;
        for (const TPoint& p : shape) Include(aInstruction.iArea, p);
        ++n;
    }
    return n;
}

// The order matters: the type may change first, the final distance is then chosen and shortened,
// and the near and far distances come last because they read the final type, phrase and flags.
int32_t TInstructionGenerator::SetFinalDistance(TInstruction& aInstruction) {
    TInstruction& x = aInstruction;
    const int32_t before = std::max(x.iNodeIndex - 1, 0);
    const uint8_t classByte = ClassByte(before);
    // The high half of the byte is the form and the low half the class. 0x13 gives f = 1 and c =
    // 3, for a final distance of 100 on a North American map and 70 elsewhere.
    const int32_t f = classByte >> 4, c = classByte & 0xF;
    // Keeping to the main road through a split that does not change it.
    if ((x.iType == 3 || x.iType == 7) && x.iNodeIndex > 0 && (c == 0 || f == 0) &&
        classByte == ClassByte(x.iEndNodeIndex)) {
        x.iType = x.iNearPhrase = x.iType == 3 ? 53 : 54;
    }
    if (iTravelMode == KTravelWalking || iTravelMode == KTravelCycling) {
        x.iFinalDistance = 15;
    } else if (x.iType == KPhraseTryUTurn || (x.iType >= 58 && x.iType <= 61)) {
        x.iFinalDistance = 200;
    } else {
        const bool american = iMap.IsNorthAmericanMap() != 0;
        if (f == 4) x.iFinalDistance = 100;
        else if (f == 5) x.iFinalDistance = 400;
        else if (c == 0) x.iFinalDistance = 400;
        else if (c <= 2) x.iFinalDistance = f == 0 ? 400 : american ? 100 : 80;
        else if (c == 3) x.iFinalDistance = american ? (f == 0 ? 400 : 100) : (f == 0 ? 300 : 70);
        else if (c == 4) x.iFinalDistance = american ? (f == 0 ? 400 : 100) : (f == 0 ? 200 : 60);
        else x.iFinalDistance = american ? 100 : 50;
    }
    if (ShortenFinalDistance(x) != KErrNone) return KErrMapRead;
    iBuilder.SetNearAndFarDistances(x);
    return KErrNone;
}

// Looks back along the route for an earlier road that could be mistaken for the turn, and brings
// the final announcement past it. With a final distance of 100, junctions up to 150 back are
// checked; a conflicting road 90 before the turn gives 60.
int32_t TInstructionGenerator::ShortenFinalDistance(TInstruction& aInstruction) {
    TInstruction& x = aInstruction;
    // Sectors 1 to 3 count as right and 5 upwards as left. Sectors 0 and 4 have no side, so for
    // them any remaining road at an earlier junction matters.
    const int32_t side = x.iSector >= 1 && x.iSector <= 3 ? 1 : x.iSector >= 5 ? -1 : 0;
    const bool exit = x.iType == 14 || x.iType == 17;
    const int32_t junction = Distance(x.iNodeIndex);
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    for (int32_t a = x.iNodeIndex - 1; a >= 1; --a) {
        const int32_t gap = junction - Distance(a);
        if (gap > x.iFinalDistance * 3 / 2) break;
        const int32_t count = ReadLines(int32_t(Node(a).iNodeId), lines, TJunctionWorkspace::KNodeLines);
        if (count < 0) return KErrMapRead;
        // Two lines are just the route's way in and out, so there is no other road to confuse.
        if (count <= 2) continue;
        const int32_t backNode = int32_t(Node(a - 1).iNodeId), forwardNode = int32_t(Node(a + 1).iNodeId);
        int32_t backOctant = -1, forwardOctant = -1;
        for (int32_t k = 0; k < count; ++k) {
            if (lines[k].iTo == backNode) backOctant = lines[k].iSector;
            if (lines[k].iTo == forwardNode) forwardOctant = lines[k].iSector;
        }
        for (int32_t k = 0; k < count; ++k) {
            TLineRec& line = lines[k];
            if (line.iTo == backNode || line.iTo == forwardNode) continue;
            const uint32_t direction = iMap.GetLineFlags(line) & KLineDirection;
            if (direction == KLineDirection) continue;
            // The other carriageways of the route's own road.
            if (direction == KLineOneWayAway && line.iSector == backOctant) continue;
            if (direction == KLineOneWayTowards && line.iSector == forwardOctant) continue;
            bool shortens = side == 0;
            if (!shortens) {
                const int32_t s = SideOfLine(line, a);
                if (s < 0) return KErrMapRead;
                // A road matters if it lies on the side of the turn or leaves in the route's own
                // direction. For exit types 14 and 17 it also matters on the other side, unless it
                // is one-way towards the junction.
                shortens = s == 2 || s == (side > 0 ? 1 : 3) || (exit && direction != KLineOneWayTowards);
            }
            if (shortens) {
                x.iFinalDistance = std::max(gap * 2 / 3, side == 0 ? 30 : 15);
                return KErrNone;
            }
        }
    }
    return KErrNone;
}

// When the road ends after a bend, the junction is not yet in view from the usual near distance,
// so the announcement is moved to 35 past the bend.
int32_t TInstructionGenerator::CheckBendBeforeTurn(TInstruction& aInstruction) {
    TInstruction& x = aInstruction;
    if (!(x.iFlags & KInstructionRoadEnd) || x.iNearDistance <= 100) return KErrNone;
    const int32_t reach = x.iNearDistance + 70;
    // The route's points backwards from the junction, with their distance
    // from it along the route.
    std::vector<TPoint> points{Position(x.iNodeIndex)};
    std::vector<int32_t> along{0};
    std::vector<TPoint> shape;
    for (int32_t n = x.iNodeIndex - 1; n >= 0 && along.back() < reach; --n) {
        if (RouteLineShape(n, shape) != KErrNone) return KErrMapRead;
        // Starts at the last point but one, since the last is the node already held. Repeated
        // points are skipped, so the distances in along strictly increase.
        for (int32_t k = int32_t(shape.size()) - 2; k >= 0 && along.back() < reach; --k) {
            const int32_t step = MapDistance(points.back(), shape[size_t(k)]);
            if (step == 0) continue;
            along.push_back(along.back() + step);
            points.push_back(shape[size_t(k)]);
        }
    }
    const int32_t count = int32_t(points.size());
    for (int32_t p = 1; p + 1 < count; ++p) {
        // The bearings are taken to points at least 15 away on either side, so that a short kink
        // between close points does not count as a bend.
        int32_t ahead = p - 1;
        while (ahead >= 0 && along[size_t(p)] - along[size_t(ahead)] < 15) --ahead;
        int32_t behind = p + 1;
        while (behind < count && along[size_t(behind)] - along[size_t(p)] < 15) ++behind;
        if (ahead < 0 || behind >= count) continue;
        const int32_t bend = AngleDifference(MapBearing(points[size_t(p)], points[size_t(ahead)]),
                                             MapBearing(points[size_t(behind)], points[size_t(p)]));
        if (bend <= 60) continue;
        // With a near distance of 500 and a bend 300 before the junction, c is 265. It is held
        // between the step for 100 and the old near distance, and the search ends there, so the
        // bend closest to the junction counts.
        int32_t c = std::max(along[size_t(p)] - 35, iBuilder.StepDistance(100, -1));
        c = std::min(c, x.iNearDistance);
        x.iFarDistance = c;
        x.iNearDistance = iBuilder.StepDistance(c, -1);
        x.iFlags |= KInstructionFixedNear;
        break;
    }
    return KErrNone;
}

// Measures both angles from the direction back along the route: 1 is right of the route's way on,
// 3 left, 2 the same heading. Arriving and leaving at heading 0 gives h = 180 and d = 180; a line
// at 90 gives e = 270, so the result is 1. aNode must be at least 1.
int32_t TInstructionGenerator::SideOfLine(const TLineRec& aLine, int32_t aNode) {
    const int32_t h = (EndHeading(aNode - 1) + 180) % 360;
    const int32_t d = (StartHeading(aNode) - h + 720) % 360;
    const int32_t start = LineStartHeading(aLine);
    if (start == KGuidanceNoHeading) return KErrMapRead;
    const int32_t e = (start - h + 720) % 360;
    return d < e ? 1 : e < d ? 3 : 2;
}

// The walk of the instruction pass: node by node along the route, in slices
// of a bounded amount of work, deciding at each node whether it is a
// junction to analyse and which part of the generator judges it.
#include "guidance/InstructionGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"
#include "foundation/text/Tdes.h"
#include "foundation/text/TextUtil.h"
#include "routing/route/Route.h"
#include "routing/route/RouteSettings.h"

namespace {

constexpr int32_t KSliceBudget = 31;  // a slice ends once more than this was spent
// Added to the 1 that GenerateStep charges for each step, so a step that analyses a junction costs
// 16. Two of them reach 32, which is over 31 and ends the slice; plain nodes at 1 each let a slice
// cover 32.
constexpr int32_t KJunctionCost = 15;
constexpr int32_t KTravelWalking = 3;
constexpr int32_t KTravelCycling = 4;

// Two names of parallel roads that the map writes alike (the same length of
// at least three characters, the same first two).
bool ParallelNames(const std::string& aA, const std::string& aB) {
    return aA.size() >= 3 && aA.size() == aB.size() && aA.compare(0, 2, aB, 0, 2) == 0;
}

} // namespace

// Neighbouring codes share one far form, so the mapping cannot be turned back: 4, 5 and 6 all give
// 29. Code 13 maps to itself.
uint8_t AheadPhrase(uint8_t aCode) {
    switch (aCode) {
    case 3: return 28;
    case 4: case 5: case 6: return 29;
    case 7: return 30;
    case 8: case 9: case 10: return 31;
    case 11: case 12: return 32;
    case 13: return 13;
    case 14: case 17: return 33;
    case 15: case 18: return 34;
    case 16: case 19: return 35;
    case 27: return 36;
    case 53: return 55;
    case 54: return 56;
    default: return KPhraseNone;
    }
}

bool IsArrivalCode(uint8_t aCode) {
    return aCode == KPhraseArrive || aCode == KPhraseArriveRight || aCode == KPhraseArriveLeft;
}

// Route and map are dereferenced here, so the builder must already have both. The node count is
// taken once, so the route must not change length while the generator lives.
TInstructionGenerator::TInstructionGenerator(CInstructionBuilder& aBuilder)
    : iBuilder(aBuilder), iRoute(*aBuilder.Route()), iMap(*aBuilder.Map()), iNodeCount(aBuilder.Route()->NodeCount()),
      iTravelMode(aBuilder.TravelMode()) {}

// ---- Route and map data

const TRouteNodeInfo& TInstructionGenerator::Node(int32_t aIndex) const { return iRoute.Node(aIndex); }
// iClass packs two values: the form in the high four bits and the road class in the low four. 0x47
// is form 4, class 7.
int32_t TInstructionGenerator::Form(int32_t aNode) const { return Node(aNode).iClass >> 4; }
int32_t TInstructionGenerator::Class(int32_t aNode) const { return Node(aNode).iClass & 0xF; }
uint8_t TInstructionGenerator::ClassByte(int32_t aNode) const { return Node(aNode).iClass; }
uint8_t TInstructionGenerator::Flags(int32_t aNode) const { return Node(aNode).iFlags; }
uint32_t TInstructionGenerator::LineFlags(int32_t aNode) const { return Node(aNode).iLineFlags; }
// iHeadingIn belongs to the line's beginning at aNode and iHeadingOut to its far end at aNode + 1.
// The turn at node j is therefore StartHeading(j) minus EndHeading(j - 1).
int32_t TInstructionGenerator::StartHeading(int32_t aNode) const { return Node(aNode).iHeadingIn; }
int32_t TInstructionGenerator::EndHeading(int32_t aNode) const { return Node(aNode).iHeadingOut; }
int32_t TInstructionGenerator::Distance(int32_t aNode) const { return Node(aNode).iLength; }
TPoint TInstructionGenerator::Position(int32_t aNode) const { return TPoint(Node(aNode).iX, Node(aNode).iY); }
// The whole KLineDirection mask has to be set; a line with just part of it does not count.
bool TInstructionGenerator::IsClosed(int32_t aNode) const { return (LineFlags(aNode) & KLineDirection) == KLineDirection; }

// Null number and null name both count as empty, and the space goes in only between two parts:
// "A1" and "High Street" give "A1 High Street", a name alone has no leading space.
std::string TInstructionGenerator::RoadText(int32_t aNode) const {
    const TRouteNodeInfo& n = Node(aNode);
    std::string text = n.iRoadNumber ? n.iRoadNumber : "";
    if (n.iStreetName && *n.iStreetName) text += (text.empty() ? "" : " ") + std::string(n.iStreetName);
    return text;
}

bool TInstructionGenerator::HasRoadName(int32_t aNode) const {
    const TRouteNodeInfo& n = Node(aNode);
    return (n.iStreetName && *n.iStreetName) || (n.iRoadNumber && *n.iRoadNumber);
}

int32_t TInstructionGenerator::Region(int32_t aNode) const { return iMap.GetRegionOfPoint(Position(aNode)); }

int32_t TInstructionGenerator::NamesMatch(const std::string& aA, const std::string& aB, int32_t aRegion) {
    // Two nameless roads must not pass for the same road, so empty text never matches.
    if (aA.empty() || aB.empty()) return 0;
    return iMap.RoadTextsMatch(aA.c_str(), aB.c_str(), aRegion, 3);
}

// Two road texts carry a common road number.
int32_t TInstructionGenerator::NumbersMatch(const std::string& aA, const std::string& aB, int32_t aRegion) {
    if (aA.empty() || aB.empty()) return 0;
    Tbuf<512> a, b, numbersA, numbersB, rest;
    Tptr view;
    a.CopyFromUtf8(view, aA.c_str());
    b.CopyFromUtf8(view, aB.c_str());
    SplitPlaceText(a, numbersA, rest, aRegion);
    SplitPlaceText(b, numbersB, rest, aRegion);
    char bufA[1024], bufB[1024];
    if (!numbersA.ToUtf8(bufA, int32_t(sizeof bufA)) || !numbersB.ToUtf8(bufB, int32_t(sizeof bufB))) return 0;
    const std::string la = bufA, lb = bufB;
    if (la.empty() || lb.empty()) return 0;
    size_t p = 0;
    while (p <= la.size()) {
        // Without a further '/', find gives npos and min turns it into the end of the text. The
        // last entry is then still compared, and p moves past the size to end the loop.
        const size_t q = std::min(la.find('/', p), la.size());
        const std::string number = la.substr(p, q - p);
        size_t r = 0;
        // An empty entry, as between two slashes, is skipped; otherwise it would match an empty
        // entry on the other side.
        while (!number.empty() && r <= lb.size()) {
            const size_t s = std::min(lb.find('/', r), lb.size());
            if (lb.compare(r, s - r, number) == 0) return 1;
            r = s + 1;
        }
        p = q + 1;
    }
    return 0;
}

int32_t TInstructionGenerator::NamesOrNumbersMatch(const std::string& aA, const std::string& aB, int32_t aRegion) {
    const int32_t names = NamesMatch(aA, aB, aRegion);
    // A negative result is also returned here, so a failed name comparison reaches the caller
    // instead of being covered by the number test.
    if (names != 0) return names;
    return NumbersMatch(aA, aB, aRegion);
}

std::string TInstructionGenerator::ArmName(TJunctionArm& aArm) {
    std::string name;
    // A failed read ends as an empty name, which NamesMatch treats as no match rather than as an
    // error.
    if (iMap.GetLineStreetName(aArm.iLine, name) < 0) name.clear();
    return name;
}

int32_t TInstructionGenerator::ArmNameId(TJunctionArm& aArm) { return iMap.GetLineNameId(aArm.iLine); }
uint32_t TInstructionGenerator::ArmLineFlags(TJunctionArm& aArm) { return iMap.GetLineFlags(aArm.iLine); }

bool TInstructionGenerator::IsTaiwanOrChinaMap() const {
    // The test uses the centre of the map, not the position on the route, so the answer does not
    // vary from node to node.
    const TPoint centre = iMap.MapCentre();
    return iMap.IsInTaiwan(centre) || iMap.IsInChina(centre);
}

int32_t TInstructionGenerator::ReadLines(int32_t aNodeId, TLineRec* aOut, int32_t aCapacity, int32_t aMaxClass) {
    TNodeRec node;
    if (!iMap.ReadNode(aNodeId, &node)) return KErrMapRead;
    // All lines are read into a local array first and filtered afterwards, so aCapacity counts
    // only the lines that pass the class limit. Passing lines beyond the capacity are dropped
    // without an error.
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    const int32_t n = iMap.ReadLinesAtNode(node, lines, TJunctionWorkspace::KNodeLines);
    if (n < 0) return KErrMapRead;
    int32_t kept = 0;
    for (int32_t k = 0; k < n && kept < aCapacity; ++k)
        if (LineClass(lines[k]) <= aMaxClass) aOut[kept++] = lines[k];
    return kept;
}

// There is no capacity argument: aOut needs room for KNodeLines entries.
int32_t TInstructionGenerator::SideLines(int32_t aNode, TLineRec* aOut, int32_t aMaxClass) {
    TLineRec lines[TJunctionWorkspace::KNodeLines];
    const int32_t count = ReadLines(int32_t(Node(aNode).iNodeId), lines, TJunctionWorkspace::KNodeLines, aMaxClass);
    if (count < 0) return KErrMapRead;
    // The count is taken after the class filter. The first and last route nodes lack a neighbour
    // on one side and so report no side lines.
    if (count <= 2 || aNode < 1 || aNode + 1 >= iNodeCount) return 0;
    const int32_t before = int32_t(Node(aNode - 1).iNodeId), after = int32_t(Node(aNode + 1).iNodeId);
    int32_t kept = 0;
    for (int32_t l = 0; l < count; ++l)
        if (lines[l].iTo != before && lines[l].iTo != after) aOut[kept++] = lines[l];
    return kept;
}

// Reads arms 0 and 1, the arrival and the exit, so the array must hold at least two arms.
bool TInstructionGenerator::CarriesForkTestFlag(TJunctionArm* aArms) {
    return ((ArmLineFlags(aArms[0]) | ArmLineFlags(aArms[1])) & 0x400) != 0;
}

// ---- The walk

int32_t TInstructionGenerator::GenerateStep() {
    CInstructionBuilder& b = iBuilder;
    const int32_t n = iNodeCount;
    int32_t end = n - 1;
    // With instructions kept from the end of the route, the walk stops at the node of the first
    // one, and the kept ones are appended below instead of an arrival.
    if (b.iKeptInstructions) end = std::min(b.iKeptInstructions->At(0).iNodeIndex, n - 1);
    int32_t i = b.iNodePosition;
    int32_t j = i + 1;
    int32_t budget = 0;
    while (j < end) {
        const int32_t r = NodeStep(i, j, end, budget);
        if (r < 0) {
            b.ClearBuild();
            return r;
        }
        budget += 1;
        // NodeStep may have moved j over several nodes; the road of the last node it consumed
        // becomes the next arrival road.
        i = j;
        j = i + 1;
        if (budget > KSliceBudget && i < n - 2) {
            b.iNodePosition = i;
            return 0;
        }
    }
    if (b.iKeptInstructions) {
        for (int32_t k = 0; k < b.iKeptInstructions->Count(); ++k) {
            TInstruction x = b.iKeptInstructions->At(k);
            // The first kept instruction now follows a newly generated one, so its joined flag is
            // cleared before it is placed again. Only the first two get a new final distance and
            // placement; later ones are appended as they are.
            if (k == 0) x.iFlags &= uint8_t(~KInstructionJoined);
            if (k < 2) {
                if (SetFinalDistance(x) != KErrNone || PlaceInstruction(x, 1) != KErrNone) {
                    b.ClearBuild();
                    return KErrMapRead;
                }
            }
            if (b.iInstructions.Append(x) != KErrNone) {
                b.ClearBuild();
                return KErrNoMemory;
            }
        }
        b.iKeptInstructions = nullptr;
    } else {
        // No instructions were kept, so the walking state is brought up to the last road, n - 2,
        // before the arrival is worded from it.
        b.UpdateWalkingState(n - 2);
        const int32_t r = b.AddArrivalInstruction(iTravelMode == KTravelWalking || b.iWalkingState != 0);
        if (r != KErrNone) {
            b.ClearBuild();
            return r;
        }
    }
    // The arm buffer serves every NodeStep of the pass and is released only on completion. Slices
    // that return 0 leave it in place for the next call.
    SysFree(b.iArms);
    b.iArms = nullptr;
    return 1;
}

// Arm 0 is the arrival and arm 1 the route's exit. With an arrival heading of 350 and an arm at
// 80, the difference of -270 normalises to 90, a right turn. The arrival arm is set to 180,
// straight behind.
int32_t TInstructionGenerator::ComputeRelativeAngles(int32_t aI, int32_t aCount, TJunctionArm* aArms) {
    const int32_t arrival = EndHeading(aI);
    for (int32_t a = 0; a < aCount; ++a)
        aArms[a].iRelativeAngle =
            int16_t((aArms[a].iFlags & KArmArrival) ? 180 : NormaliseAngle(aArms[a].iAbsoluteAngle - arrival));
    return aCount > 1 ? aArms[1].iRelativeAngle : 0;
}

void TInstructionGenerator::ApplyRampCorrection(TJunctionArm* aArms, int32_t aCount) {
    if (aCount < 3 || LineForm(aArms[0].iLine) != 0) return;
    const bool first = LineForm(aArms[1].iLine) == 0, second = LineForm(aArms[2].iLine) == 0;
    // Exactly one of arms 1 and 2 must share form 0 with the arrival. If both or neither do, there
    // is no single road to treat as the ramp.
    if (first == second) return;
    TJunctionArm& other = first ? aArms[2] : aArms[1];
    const int32_t form = LineForm(other.iLine);
    if (form == 4 || form == 5 || LineClass(other.iLine) <= 5) return;
    iMap.ApplyLinePatch(other.iLine);
    // The arm holds its own copy of the line, so the form is rewritten there too, with the class
    // kept: 0x27 becomes 0x47. ClassifyMotorwayFork, called next, then sees form 4.
    other.iLine.iClass = uint8_t((4 << 4) | LineClass(other.iLine));
}

// Judges the junction between the road of aI and the road of aJ. On return aJ is the last node
// consumed, so each path that moves j must store it before returning. A negative result stops the
// pass; 0 also covers nodes where nothing needs saying.
int32_t TInstructionGenerator::NodeStep(int32_t aI, int32_t& aJ, int32_t aEnd, int32_t& aBudget) {
    CInstructionBuilder& b = iBuilder;
    const int32_t n = iNodeCount;
    int32_t i = aI, j = aJ;
    TJunction x;
    x.iArms = b.iArms;
    // Runs for every node, before the early return below, so the walking state stays current over
    // stretches that produce no instructions.
    x.iPedestrian = b.UpdateWalkingState(i);
    x.iLeftHand = iMap.IsLeftHandTraffic(Position(i));
    if (iTravelMode != KTravelWalking && iTravelMode != KTravelCycling && b.iWalkingState == 1) return 0;
    // Taken between the two adjoining roads, before i and j are moved over connectors; it is not
    // measured again in this step.
    int32_t angle = NormaliseAngle(StartHeading(j) - EndHeading(i));
    x.iNodeState = iMap.IsPatchedNode(int32_t(Node(j).iNodeId)) ? 2 : 0;
    // Captures i and j by reference, so each call covers the span as it stands at that moment.
    // CollectJunctionArms receives the address of j and may move it, which is why aJ is assigned
    // after gathering.
    const auto gather = [&](int32_t aPedestrian) -> int32_t {
        x.iCount = CollectJunctionArms(b.Workspace(), x.iArms, i + 1, &j, &x.iArea, &x.iInternal, &x.iBranching,
                                       aPedestrian);
        return x.iCount < 0 ? KErrMapRead : KErrNone;
    };

    // A road that goes straight on through a node: forks only.
    if (!x.iPedestrian) {
        const bool cyclingChange = iTravelMode == KTravelCycling && IsClosed(i) != IsClosed(j);
        // The short path needs a bend of at most 15 degrees and the same form and class on both
        // roads: 12 degrees with 0x43 on both sides qualifies, 16 degrees does not. A cyclist
        // passing between a closed and an open road always gets the full analysis.
        if (!cyclingChange && std::abs(angle) <= 15 && x.iNodeState != 2 && ClassByte(i) == ClassByte(j) &&
            !(Flags(i) & 0x78) && !(Flags(j) & 0x0F)) {
            bool gathered = false;
            const int32_t form = Form(i);
            if (form == 0 || form == 4 || form == 5) {
                aBudget += KJunctionCost;
                if (gather(0) != KErrNone) return KErrMapRead;
                gathered = true;
                ComputeRelativeAngles(i, x.iCount, x.iArms);
                if (x.iCount == 3 && x.iInternal == 0) ApplyRampCorrection(x.iArms, x.iCount);
                const int32_t fork = (Flags(i) & KRouteNodeAttr100) ? 1 : 0;
                const int32_t r = ClassifyMotorwayFork(x.iArms, x.iCount, j, fork, x.iLeftHand);
                if (r < 0) return r;
                // EForkExit lies outside this range, so it goes on to ClassifyRoadFork just as
                // EForkNone does.
                if (r >= EForkRight && r <= EForkLeft) {
                    aJ = j;
                    return AddForkInstruction(j, i + 1, r, nullptr);
                }
            }
            const int32_t r = ClassifyRoadFork(j, 1, 0, x.iLeftHand);
            if (r <= 0) {
                aJ = j;
                return r;
            }
            // The arms are gathered, and paid for, once at most: forms 0, 4 and 5 already have
            // them, the others need them only now that a fork was found.
            if (!gathered) {
                aBudget += KJunctionCost;
                if (gather(0) != KErrNone) return KErrMapRead;
                ComputeRelativeAngles(i, x.iCount, x.iArms);
            }
            aJ = j;
            // The result is either an error, the marker for a fork instruction, straight on
            // (nothing is added) or a turn code to use directly.
            const int32_t t = MapForkToCode(x.iArms, x.iCount, i, 1, r, 0, x.iLeftHand);
            if (t < 0) return t;
            if (t == KForkInstruction) return AddForkInstruction(j, i + 1, r, nullptr);
            if (t == KPhraseStraight) return 0;
            return AddTurnInstruction(t, j, angle, i + 1, x.iArea, 0, 0);
        }
    }

    // Every other node: a junction to analyse.
    x.iFork = (Flags(i) & KRouteNodeAttr100) ? 1 : 0;
    x.iUnfollowed = (Flags(i) & KRouteNodeLaneOffRoute) ? 1 : 0;
    aBudget += KJunctionCost;

    // The route goes out to j and comes straight back.
    if (j < n - 2 && Node(i).iNodeId == Node(j + 1).iNodeId) {
        const TPoint p = Position(j);
        return AddTurnInstruction(KPhraseTryUTurn, j, angle, i + 1, TRect(p.x, p.y, p.x, p.y), x.iPedestrian, 0);
    }

    // A lateral move between a main road and its parallel road.
    if (IsTaiwanOrChinaMap()) {
        int32_t k = j;
        int32_t d = angle;
        // Moves k along roads that stay within 9 degrees of the arrival heading. With following
        // roads at 5 and then 60 degrees, k rests on the first and d becomes 60.
        if (angle < 10) {
            while (k + 1 < n - 2) {
                d = NormaliseAngle(StartHeading(k + 1) - EndHeading(i));
                if (d < -9 || d > 9) break;
                ++k;
            }
        }
        // The loop can also end at the route's end, with d still belonging to an earlier road, so
        // d is taken again for road k + 1.
        if (k + 1 < n) d = NormaliseAngle(StartHeading(k + 1) - EndHeading(i));
        const std::string nameI = RoadText(i);
        if (std::abs(d) > 44 && k + 1 < n && Distance(k + 1) - Distance(k) < 50 &&
            ParallelNames(nameI, RoadText(k + 1))) {
            const int32_t d2 = d + NormaliseAngle(StartHeading(k + 1) - EndHeading(k));
            if (std::abs(d2) <= 15) {
                const int32_t formA = Form(i);
                int32_t formB = Form(k + 1);
                while (formB != 5 && formA != 5 && k + 3 < n && ParallelNames(nameI, RoadText(k + 2))) {
                    ++k;
                    formB = Form(k + 1);
                }
                // Just one of the two roads may have form 5. If both or neither do, the node falls
                // through to the ordinary analysis.
                if ((formA == 5 || formB == 5) && formA != formB && k + 2 < n) {
                    int32_t m = k;
                    while (m < n - 2 && (Flags(m) & KRouteNodeLink)) ++m;
                    aJ = m + 1;
                    // The form 5 side selects the pair and the sign of d the member: from a form 5
                    // road, d = 60 gives 59 and d = -60 gives 61; onto one, they give 58 and 60.
                    const int32_t code = formA == 5 ? (d > 0 ? 59 : 61) : (d > 0 ? 58 : 60);
                    const TPoint p = Position(m + 1);
                    return AddTurnInstruction(code, m + 1, d, k + 1, TRect(p.x, p.y, p.x, p.y), x.iPedestrian, 0);
                }
            }
        }
    }

    // Over the connectors of the junction.
    int32_t m = j;
    while (m < n - 2 && (Flags(m) & KRouteNodeLink)) {
        if (Flags(m) & KRouteNodeLaneOffRoute) x.iUnfollowed = 1;
        if (Flags(m) & KRouteNodeAttr100) x.iFork = 1;
        // A connector of form 3 overrides a corrected node's state 2, so the roundabout is handled
        // from its lines.
        if (Form(m) == 3) x.iNodeState = 1;
        ++m;
    }
    j = m;
    // Stored before the return below, so the walk goes on from behind the connectors and does not
    // analyse them again.
    aJ = j;
    if (x.iNodeState != 0 && j == n - 2) {
        // The arrival covers a junction that reaches the route's last line.
        if ((x.iNodeState == 2 && (Flags(j) & KRouteNodeLink)) || (x.iNodeState == 1 && Form(j) == 3)) return 0;
    }
    while (i > 0 && (Flags(i) & KRouteNodeLink)) --i;

    // Across the second carriageway of a divided road.
    if (angle < 45 && j + 1 < aEnd) {
        const int32_t e = MeasureDividedRoadCrossing(i, j);
        if (e < 0) return e;
        // The crossing must stay short of aEnd: with j = 7, e = 4 and aEnd = 10 the result is 9,
        // not 11.
        if (e > 0) j = std::min(j + e, aEnd - 1);
    }
    // A closed exit road turns on the pedestrian setting before the arms are gathered, because
    // gathering depends on it.
    if (IsClosed(j)) x.iPedestrian = 1;
    if (gather(x.iPedestrian) != KErrNone) return KErrMapRead;
    aJ = j;
    x.iI = i;
    x.iJ = j;
    x.iAngle = angle;

    // A ferry.
    if (Class(j) == 9 || Class(j) == 10) {
        // Class(j) is above 8 here, so the second test holds when the arrival road is not. Going
        // on from one such line to another with fewer than three arms gets no ferry instruction
        // and continues below.
        if (x.iCount >= 3 || ((Class(i) > 8) != (Class(j) > 8))) return AddFerryInstruction(j, i + 1, x.iPedestrian);
    }
    if (!IsTaiwanOrChinaMap()) {
        if (PairCarriageways(b.Workspace(), x.iArms, x.iCount, i, j, x.iPedestrian) < 0) return KErrMapRead;
    }
    // Comes after the pairing, so the relative angles describe the arms as pairing left them.
    ComputeRelativeAngles(i, x.iCount, x.iArms);
    if (x.iNodeState == 2) return AddPatchedRoundaboutInstruction(i + 1, j, x.iArms, x.iCount, x.iArea, x.iPedestrian,
                                                                  x.iLeftHand);
    if (x.iNodeState == 1) {
        const int32_t r = AddRoundaboutInstruction(x.iArea, i + 1, j, x.iArms, x.iCount, x.iPedestrian, x.iLeftHand);
        // The walk needs only success or failure, so a positive result becomes 0.
        return r < 0 ? r : 0;
    }
    return ClassifyJunction(x);
}

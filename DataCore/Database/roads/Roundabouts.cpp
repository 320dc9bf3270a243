// Roundabout candidates: whether the crossing picked on the map may be
// marked as a roundabout, and the circle the roundabout would occupy.
#include "DataCore/Database/roads/Roundabouts.h"

#include <algorithm>
#include <new>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/RoadQueries.h"
#include "DataCore/Database/spatial/AreaResolver.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/MapDistance.h"

namespace {

constexpr int32_t KBranchLimit = 20;         // metres to the next crossing of a branch that belongs to the junction
constexpr int32_t KShortPairLength = 21;     // two lines this short together may form a junction node
constexpr int32_t KMaxRadius = 100;
constexpr int32_t KMinRadius = 5;
constexpr int32_t KMaxBranchSteps = 64;      // a branch of lines of length 0 still ends

int32_t NodeOf(TRoadID aRef) { return int32_t(aRef & 0x0FFFFFFFu); }

// Half the distance a road of the class keeps from a crossing it does not join.
int32_t ClassDistance(int32_t aClass) {
    if (aClass <= 2) return 50;
    if (aClass <= 4) return 40;
    if (aClass <= 6) return 30;
    if (aClass <= 8) return 20;
    return 0;
}

struct TJunctionSearch {
    CRoadNodes iLines;
    int32_t iLeaving = 0;         // roads leaving the junction
    int32_t iRampLines = 0;       // lines of class 0 or form 5 met
    int32_t iSmallestClass = 8;
    bool iLeavable = false, iEnterable = false;  // some leaving road can be left on, entered from
    bool iForward = false, iBackward = false;    // some junction line can be travelled each way
    bool iShortBranch = false;

    void Reset() {
        iLines.Reset();
        iLeaving = iRampLines = 0;
        iSmallestClass = 8;
        iLeavable = iEnterable = iForward = iBackward = iShortBranch = false;
    }
};

} // namespace

int32_t CData::GetBranchLengthToCrossing(const TLineRec& aLine, int32_t aLimit, int32_t aOpenOnly) {
    int32_t total = 0;
    TLineRec line = aLine;
    for (int32_t step = 0; step < KMaxBranchSteps; ++step) {
        if (line.iLength >= aLimit || (aOpenOnly && IsClosedLine(line))) return 0;
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeAndLines(*this, line.iTo, node, lines);
        if (n < 0) return 0;
        int32_t count = 0, next = -1;
        bool leave = false, reach = false;
        for (int32_t i = 0; i < n; ++i) {
            if (!IsDrivableLine(lines[i]) || (aOpenOnly && IsClosedLine(lines[i]))) continue;
            ++count;
            leave |= CanLeaveOn(lines[i]);
            reach |= CanArriveOn(lines[i]);
            if (lines[i].iTo != line.iFrom) next = i;
        }
        if (aOpenOnly && !(leave && reach)) return 0;
        if (count > 2) return total + line.iLength;
        if (count != 2 || next < 0) return 0;
        total += line.iLength;
        aLimit -= line.iLength;
        line = lines[next];
    }
    return 0;
}

int32_t CData::IsJunctionNode(int32_t aNode) {
    TNodeRec node;
    TLineRec lines[KMaxNodeLines];
    const int32_t n = ReadNodeAndLines(*this, aNode, node, lines);
    if (n < 0) return 0;
    int32_t open = 0, length = 0;
    bool leave = false, reach = false;
    for (int32_t i = 0; i < n; ++i) {
        if (!IsDrivableLine(lines[i]) || IsClosedLine(lines[i])) continue;
        ++open;
        length += lines[i].iLength;
        leave |= CanLeaveOn(lines[i]);
        reach |= CanArriveOn(lines[i]);
    }
    if (!leave || !reach) return 0;
    if (open >= 3) return 1;
    if (open != 2 || length >= KShortPairLength) return 0;
    int32_t branches = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!IsDrivableLine(lines[i])) continue;
        const int32_t branch = GetBranchLengthToCrossing(lines[i], KBranchLimit, 1);
        if (branch <= 0) return 0;
        branches += branch;
    }
    return branches < KBranchLimit ? 1 : 0;
}

int32_t CData::GetSegmentEndNodes(const TLineRec& aLine, TNodeRec aOut[2]) {
    CRoadNodes segment;
    if (WalkStreetSegment(aLine.iFrom, aLine.iTo, segment, nullptr, 1) != 0 || segment.Count() == 0) return KErrMapRead;
    const TRoadID last = segment[segment.Count() - 1];
    if (!ReadNode(NodeOf(segment[0]), &aOut[0]) || !ReadRoadEndNode(&aOut[1], &last)) return KErrMapRead;
    return 0;
}

int32_t CData::FindRoundaboutCandidate(int32_t aStartNode, TRoundaboutCandidate& aOut, CRoadNodes* aLines) {
    TNodeRec start;
    if (!ReadNode(aStartNode, &start)) return KErrMapRead;
    const int32_t startJunction = IsJunctionNode(aStartNode);
    CFastFlags marked;
    TJunctionSearch s;
    for (bool firstPhase = true, restart = true; restart;) {
        restart = false;
        s.Reset();
        if (marked.Init(std::max<uint32_t>(NodeCount(), 1), BlockPool(), nullptr, 1) != 0) return KErrNoMemory;
        marked.Set(uint32_t(aStartNode));
        CSimpleArray<int32_t> queue(16);
        if (queue.Append(aStartNode) != 0) return KErrNoMemory;
        for (int32_t q = 0; q < queue.Count() && !restart; ++q) {
            const int32_t at = queue[q];
            TNodeRec node;
            TLineRec lines[KMaxNodeLines];
            const int32_t n = ReadNodeAndLines(*this, at, node, lines);
            if (n < 0) return KErrMapRead;
            for (int32_t i = 0; i < n; ++i) {
                TLineRec& line = lines[i];
                if (FormOfWayOf(line) == 3) return ERoundaboutAlready;
                const int32_t roadClass = RoadClassOf(line);
                if (roadClass == 0 || FormOfWayOf(line) == 5) ++s.iRampLines;
                if (IsClosedLine(line) || roadClass == 0 || roadClass > 8) continue;
                const TRoadID ref = MakeRoadID(at, i);
                const TRoadID back = MakeLineRef(line.iTo, at);
                if (std::find(s.iLines.begin(), s.iLines.end(), ref) != s.iLines.end() ||
                    (back != KNoRoad && std::find(s.iLines.begin(), s.iLines.end(), back) != s.iLines.end()))
                    continue;  // a junction line met again from its other end
                const int32_t shortConnector = IsShortConnector(*this, line);
                if (shortConnector < 0) return KErrMapRead;
                bool belongs = false;
                if (shortConnector) {
                    belongs = true;
                    if (firstPhase) {
                        firstPhase = false;
                        if (s.iShortBranch) {
                            // A connector after a short branch: start again without branches.
                            restart = true;
                            break;
                        }
                    }
                } else if (firstPhase && (at != aStartNode || startJunction == 1) &&
                           GetBranchLengthToCrossing(line, KBranchLimit, 1) > 0) {
                    belongs = true;
                    s.iShortBranch = true;
                }
                if (!belongs) {
                    ++s.iLeaving;
                    s.iLeavable |= CanLeaveOn(line);
                    s.iEnterable |= CanArriveOn(line);
                    s.iSmallestClass = std::min(s.iSmallestClass, roadClass);
                    continue;
                }
                if (s.iLines.Append(ref) != 0) return KErrNoMemory;
                s.iForward |= CanLeaveOn(line);
                s.iBackward |= CanArriveOn(line);
                if (!marked.IsSet(uint32_t(line.iTo))) {
                    marked.Set(uint32_t(line.iTo));
                    if (queue.Append(line.iTo) != 0) return KErrNoMemory;
                }
            }
        }
    }

    if (s.iLeaving < 3)
        return s.iRampLines > 0 && s.iLeaving + s.iRampLines >= 2 ? ERoundaboutFewRoadsRamp : ERoundaboutFewRoads;
    if (!s.iLeavable || !s.iEnterable || (s.iLines.Count() > 0 && !(s.iForward && s.iBackward))) return ERoundaboutOneWay;

    // The junction's rectangle.
    const bool ownLines = s.iLines.Count() > 0;
    TRect rect = EmptyExtent();
    bool allConnectors = ownLines;
    CSimpleArray<int32_t> nodes(16);
    if (!ownLines) {
        ExtendRect(rect, start.iX, start.iY);
        if (s.iLines.Append(MakeRoadID(aStartNode, 15)) != 0) return KErrNoMemory;
    } else {
        for (const TRoadID ref : s.iLines) {
            TLineRec line;
            if (ReadLineByRef(&ref, &line, ELineReadPlain) < 0) return KErrMapRead;
            const int32_t connector = IsConnectorLine(line, 0);
            if (connector < 0) return KErrMapRead;
            if (!connector) {
                allConnectors = false;
                continue;
            }
            if (!s.iShortBranch) {
                nodes.Append(line.iFrom);
                nodes.Append(line.iTo);
            }
        }
        if (nodes.Count() == 0 || s.iShortBranch) {
            nodes.Reset();
            if (!GetRoadListNodes(nodes, s.iLines)) return KErrMapRead;
        }
        for (const int32_t id : nodes) {
            TNodeRec node;
            if (!ReadNode(id, &node)) return KErrMapRead;
            ExtendRect(rect, node.iX, node.iY);
        }
    }
    const TPoint centre(int32_t((int64_t(rect.left) + rect.right) / 2), int32_t((int64_t(rect.top) + rect.bottom) / 2));
    int32_t radius = MapDistance(rect.left, rect.top, rect.right, rect.bottom) / 2;
    if (radius > KMaxRadius) return ERoundaboutTooLarge;
    radius = std::max(radius, KMinRadius);
    aOut.iCentre = centre;
    aOut.iRadius = uint8_t(radius);
    aOut.iSmallestClass = uint8_t(s.iSmallestClass);

    if (ownLines && !s.iShortBranch && !allConnectors) {
        // No other road may pass through the circle.
        const int32_t testRadius = std::max(radius + 5, ClassDistance(s.iSmallestClass) / 2);
        CSimpleArray<int32_t> set(16);
        if (!GetRoadListNodes(set, s.iLines) || !AddNeighbourNodes(set)) return KErrMapRead;
        auto inSet = [&](int32_t aNode) { return std::binary_search(set.begin(), set.end(), aNode, [](int32_t a, int32_t b) {
                                              return uint32_t(a) < uint32_t(b);
                                          }); };
        TRect box;
        BoundingBoxAround(box, centre, testRadius);
        auto* resolver = new CAreaResolver(this, 0);
        if (!resolver) return KErrNoMemory;
        int32_t result = 0;
        if (BeginAreaScan(box, 0, std::max(MaxNodeLevel(), 0), *resolver) != 0) result = KErrMapRead;
        int32_t segment[4];
        while (result == 0) {
            TLineRec* found = NextLineInArea(segment, *resolver, ELineReadPlain);
            if (!found) {
                // A scan that ended on a failure may have left out the road.
                if (resolver->Error() < 0) result = resolver->Error() == KErrNoMemory ? KErrNoMemory : KErrMapRead;
                break;
            }
            const TLineRec line = *found;
            if (IsClosedLine(line) || RoadClassOf(line) >= 9 || inSet(line.iFrom) || inSet(line.iTo)) continue;
            TPoint nearest;
            int32_t piece = 0;
            const int32_t distance = ProjectOnLine(centre, line.iFrom, line.iTo, &nearest, &piece, nullptr, nullptr);
            if (distance < 0) {
                result = KErrMapRead;
                break;
            }
            if (distance > testRadius) continue;
            // A road whose segment runs on into the junction is one of its own roads.
            TNodeRec ends[2];
            if (GetSegmentEndNodes(line, ends) != 0) {
                result = KErrMapRead;
                break;
            }
            const bool otherEnds = !((ends[0].iId == line.iFrom && ends[1].iId == line.iTo) ||
                                     (ends[0].iId == line.iTo && ends[1].iId == line.iFrom));
            if (otherEnds && (inSet(ends[0].iId) || inSet(ends[1].iId))) continue;
            result = ERoundaboutCrossed;
        }
        delete resolver;
        if (result != 0) return result;
    }
    if (aLines) {
        aLines->Reset();
        if (aLines->AppendArray(s.iLines.Items(), s.iLines.Count()) != 0) return KErrNoMemory;
    }
    return ERoundaboutAccepted;
}

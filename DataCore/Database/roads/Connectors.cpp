// Connector lines: the short links between the two carriageways of a divided
// road, lines that close a small loop, roundabouts and short branches; and
// the small graph accessors of the open map (lines by reference, references
// of lines, shape buffers).
#include "DataCore/Database/roads/Connectors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/DataRecords.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/roads/LineShape.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"

namespace {

constexpr int32_t KConnectorMaxLength = 70;   // metres: longer lines are never connectors
constexpr int32_t KExtendedMaxLength = 50;    // a connector grown over several lines stays below this
constexpr int32_t KLoopMaxLength = 120;       // the small-loop search follows paths up to this length
constexpr int32_t KLoopBufferLines = 256;
// At this fill 256 - 230 = 26 records are still free for the lines of one more node.
constexpr int32_t KLoopBufferFill = 230;      // no further level is read beyond this fill
constexpr int32_t KLoopMaxLines = 8;          // the tested line and seven below it
constexpr int32_t KShortBranchLength = 200;
// Walks along lines stop after this many steps even when lines of length 0
// never let them reach their length limits.
constexpr int32_t KMaxWalkSteps = 64;

// An iClass of 0x34 is road class 4 with form of way 3.
int32_t RoadClass(const TLineRec& aLine) { return aLine.iClass & 0xF; }
int32_t FormOfWay(const TLineRec& aLine) { return aLine.iClass >> 4; }

// A leaving heading of 350 minus an arriving one of 10 is 340, which folds to a turn of -20.
int32_t Fold180(int32_t aDegrees) {
    while (aDegrees > 180) aDegrees -= 360;
    while (aDegrees < -180) aDegrees += 360;
    return aDegrees;
}

// Owns a line array of CLineReader::ReadNodeLines.
struct TLineArray {
    TLineRec* iLines = nullptr;
    int32_t iCount = 0;
    TLineArray() = default;
    TLineArray(const TLineArray&) = delete;
    TLineArray& operator=(const TLineArray&) = delete;
    ~TLineArray() { Reset(); }
    void Reset() {
        CLineReader::FreeLineArray(iLines);
        iLines = nullptr;
        iCount = 0;
    }
};

// GetOtherLines, telling whether the line to aOtherNode was found (it is
// then at index *aCount).
TLineRec* OtherLines(CData& aData, int32_t aOtherNode, int32_t* aCount, const TNodeRec& aNode, bool* aFound) {
    int32_t n = 0;
    TLineRec* lines = aData.ReadNodeLines(aNode, &n, ELineReadSkipSpeeds);
    *aCount = 0;
    bool found = false;
    if (aFound) *aFound = false;
    if (!lines) return nullptr;
    for (int32_t k = 0; k < n; ++k) {
        if (lines[k].iTo != aOtherNode) continue;
        // With the wanted line B among A, B, C the array becomes A, C, B and the count 2, so B is
        // found at index 2 without being counted.
        const TLineRec other = lines[k];
        std::memmove(&lines[k], &lines[k + 1], sizeof(TLineRec) * size_t(n - 1 - k));
        lines[--n] = other;
        found = true;
        break;
    }
    // Drop the first line that is no road; the one moved behind the end moves with the rest.
    const int32_t kept = found ? n + 1 : n;
    // If A is dropped from A, C, B, both C and B move down: the count is 1 and B is again at index
    // 1, which is where Load looks for it.
    for (int32_t k = 0; k < n; ++k) {
        if (RoadClass(lines[k]) <= 10) continue;
        std::memmove(&lines[k], &lines[k + 1], sizeof(TLineRec) * size_t(kept - 1 - k));
        --n;
        break;
    }
    *aCount = n;
    if (aFound) *aFound = found;
    return lines;
}

// One end of the line under the carriageway test: its node, the other lines
// there, the chain's last line as seen from the node, and the headings of
// the other lines leaving the node (read when first needed).
struct TConnectorEnd {
    TNodeRec iNode;
    int32_t iPrevious = -1;  // node at the other end of the chain's last line
    TLineArray iLines;
    TLineRec iSeen;
    int16_t iHeadings[KMaxNodeLines];

    // Also used to move the end one line further along the chain. False means that the lines could
    // not be read or that none leads back to aPrevious; the end must not be used then.
    bool Load(CData& aData, const TNodeRec& aNode, int32_t aPrevious) {
        iLines.Reset();
        iNode = aNode;
        iPrevious = aPrevious;
        bool found = false;
        iLines.iLines = OtherLines(aData, aPrevious, &iLines.iCount, aNode, &found);
        if (!iLines.iLines || !found) return false;
        iSeen = iLines.iLines[iLines.iCount];
        // -1 marks a heading not yet asked for. It has to be reset for each new node, since the
        // indices then stand for other lines.
        std::fill(std::begin(iHeadings), std::end(iHeadings), int16_t(-1));
        return true;
    }
    // The heading of other line k leaving the node; KNoHeading when it cannot be read.
    int32_t Leaving(CData& aData, int32_t aIndex) {
        if (iHeadings[aIndex] < 0) {
            // Stored before the reads, so that a failed one leaves KNoHeading as the answer.
            iHeadings[aIndex] = int16_t(KNoHeading);
            TNodeRec far;
            if (aData.ReadNode(iLines.iLines[aIndex].iTo, &far))
                aData.GetLineEndAngles(iNode, far, &iHeadings[aIndex], nullptr);
        }
        return iHeadings[aIndex];
    }
    // The heading of the chain's last line arriving at the node.
    int32_t Arriving(CData& aData) const {
        TNodeRec previous;
        int16_t heading = int16_t(KNoHeading);
        // Measured from the previous node towards this one, so that going straight on gives a
        // leaving heading equal to the arriving one.
        if (aData.ReadNode(iPrevious, &previous) && aData.GetLineEndAngles(previous, iNode, nullptr, &heading) != KNoRoad)
            return heading;
        return KNoHeading;
    }
};

bool TurnsAcross(int32_t aHeading, int32_t aReference) {
    const int32_t d = AngleDifference(aHeading, aReference);
    // Both bounds are outside: a difference of 31 to 149 degrees counts as across, while 30 or 150
    // counts as running along.
    return d > 30 && d < 150;
}

// Step 1 of the carriageway test: two carriageways, one at each end, that
// run side by side across the line. 1, 0, or a code.
int32_t CarriagewaysAcross(CData& aData, TConnectorEnd& aA, TConnectorEnd& aB, int32_t aTotal, int32_t aHeading) {
    if (aA.iLines.iCount == 0) return 0;
    // The smallest class number among the lines at end A sets both the length limit and the gap
    // for all pairs; the lines at end B have no say in it.
    int32_t lowest = 15;
    for (int32_t k = 0; k < aA.iLines.iCount; ++k) lowest = std::min(lowest, RoadClass(aA.iLines.iLines[k]));
    // The length is that of the whole chain, so a line that passed at first can fail here after it
    // has grown. From class 9 on the limit is 0 and no pair is tried.
    if (aTotal >= ClassLengthLimit(aData, lowest)) return 0;
    const int32_t gap = ClassGap(lowest);
    for (int32_t i = 0; i < aA.iLines.iCount; ++i) {
        TLineRec& rA = aA.iLines.iLines[i];
        const int32_t formA = FormOfWay(rA);
        // A carriageway candidate needs at least one of the bits 0x08 and 0x10 and a form other
        // than 3 and 5.
        if (!(aData.GetLineFlags(rA) & 0x18) || formA == 3 || formA == 5) continue;
        for (int32_t j = 0; j < aB.iLines.iCount; ++j) {
            TLineRec& rB = aB.iLines.iLines[j];
            const int32_t formB = FormOfWay(rB);
            if (!(aData.GetLineFlags(rB) & 0x18) || formB == 3 || formB == 5) continue;
            // Two name ids of -1 are equal here as well, so a pair without names can go on to the
            // parallel test.
            if (aData.GetLineNameId(rA) != aData.GetLineNameId(rB)) continue;
            if (std::abs(RoadClass(rA) - RoadClass(rB)) > 1) continue;
            int32_t mean = 0;
            const int32_t parallel = aData.AreLinesParallel(rA, rB, gap, &mean);
            if (parallel < 0) return KErrNoMemory;
            if (parallel == 0) continue;
            // Headings cost node reads and are therefore fetched only for pairs already found
            // parallel. An unreadable one ends the test with a code instead of trying the next
            // pair.
            const int32_t hA = aA.Leaving(aData, i);
            const int32_t hB = aB.Leaving(aData, j);
            if (hA == KNoHeading || hB == KNoHeading) return KErrMapRead;
            // One of the two lines lying across the reference heading is enough.
            if (TurnsAcross(hA, aHeading) || TurnsAcross(hB, aHeading)) return 1;
        }
    }
    return 0;
}

// Step 2: grows the line by one line at end aEnd. 1 grown, 0 not, or a code.
int32_t ExtendEnd(CData& aData, TConnectorEnd& aEnd, const TLineRec& aLine, int32_t& aTotal) {
    // Lines with both bits 0x18 are left out of the choice. After a chain line without these bits,
    // a line continues it if bit 0x10 is clear; after one with a bit set, only a line with neither
    // bit does.
    const uint32_t seen = aData.GetLineFlags(aEnd.iSeen) & 0x18;
    int32_t open = 0, firstOpen = -1, continuing = 0, firstContinuing = -1;
    for (int32_t k = 0; k < aEnd.iLines.iCount; ++k) {
        const uint32_t bits = aData.GetLineFlags(aEnd.iLines.iLines[k]) & 0x18;
        if (bits == 0x18) continue;
        if (open++ == 0) firstOpen = k;
        if (seen == 0 ? (bits & 0x10) == 0 : bits == 0) {
            if (continuing++ == 0) firstContinuing = k;
        }
    }
    // A single continuing line wins even among several open ones; failing that, the only open line
    // is taken. Two open lines that both continue leave the choice undecided, and the chain ends
    // here.
    const int32_t chosen = continuing == 1 ? firstContinuing : open == 1 ? firstOpen : -1;
    if (chosen < 0) return 0;
    TLineRec line = aEnd.iLines.iLines[chosen];
    // The class is compared with the tested line, not with the last one added. A total of 30 m
    // cannot take a line of 20 m, because 50 is no longer below the limit.
    if (RoadClass(line) != RoadClass(aLine) || aTotal + line.iLength >= KExtendedMaxLength) return 0;
    const int32_t arriving = aEnd.Arriving(aData);
    const int32_t leaving = aEnd.Leaving(aData, chosen);
    if (arriving == KNoHeading || leaving == KNoHeading) return KErrMapRead;
    const int32_t turn = Fold180(leaving - arriving);
    if (turn < -79 || turn > 79) return 0;
    // Other open lines meet here, so the chain goes on only if a line at this node passes the loop
    // test: the chosen one if it has a bit of 0x18, otherwise the chain's last line.
    if (open > 1) {
        const int32_t loop = aData.IsLoopConnector((aData.GetLineFlags(line) & 0x18) ? line : aEnd.iSeen);
        if (loop < 0) return KErrMapRead;
        if (loop == 0) return 0;
    }
    TNodeRec far;
    if (!aData.ReadNode(line.iTo, &far)) return KErrMapRead;
    const int32_t previous = aEnd.iNode.iId;
    // Makes the far node the new end, looking back at the node just left. The total grows only
    // after this has worked.
    if (!aEnd.Load(aData, far, previous)) return KErrMapRead;
    aTotal += line.iLength;
    return 1;
}

// The loop closed by aLast after the path's lines: does it look like the
// lines around a junction rather than a block of streets?
int32_t JudgeLoop(CData& aData, const TLineRec& aTested, TLineRec* aPath, int32_t aCount) {
    // Between neighbouring lines d counts changes of the bits 0x18, c changes of class, w changes
    // between no bit and some bit, and r steps into or out of form 3. n is the number of different
    // names, with -1 left out. The step from the last line back to the first is not counted.
    int32_t d = 0, c = 0, w = 0, r = 0, n = 0, lowest = 15, length = 0;
    int32_t names[KLoopMaxLines + 1];
    for (int32_t k = 0; k < aCount; ++k) {
        TLineRec& line = aPath[k];
        names[k] = aData.GetLineNameId(line);
        if (names[k] != -1 && std::find(names, names + k, names[k]) == names + k) ++n;
        lowest = std::min(lowest, RoadClass(line));
        length += line.iLength;
        if (k == 0) continue;
        TLineRec& before = aPath[k - 1];
        const uint32_t b0 = aData.GetLineFlags(before) & 0x18;
        const uint32_t b1 = aData.GetLineFlags(line) & 0x18;
        d += b0 != b1;
        c += RoadClass(before) != RoadClass(line);
        w += (b0 != 0) != (b1 != 0);
        r += (FormOfWay(before) == 3) != (FormOfWay(line) == 3);
    }
    // The last test is bitwise: w and r of 1 and 1 reject the loop, 1 and 2 do not.
    if (d > 3 || c > 2 || w > 2 || r > 2 || (w & r) != 0) return 0;
    if (FormOfWay(aTested) == 4) return 1;
    const int32_t g = ClassGap(lowest);
    // A loop of class 5 has a gap of 30 and may be 60 m long; one of class 3 has a gap of 40 and
    // may reach 75 m.
    if (n <= 2 && length <= (g < 38 ? 2 * g : 75)) return 1;
    // Longer loops still pass if two neighbours of equal class and name, neither of form 6, have
    // just bit 0x10 and then just bit 0x08, in this order along the path.
    for (int32_t k = 1; k < aCount; ++k) {
        TLineRec& a = aPath[k - 1];
        TLineRec& b = aPath[k];
        if (RoadClass(a) != RoadClass(b) || names[k - 1] != names[k] || FormOfWay(a) == 6 || FormOfWay(b) == 6) continue;
        if ((aData.GetLineFlags(a) & 0x18) == 0x10 && (aData.GetLineFlags(b) & 0x18) == 0x08)
            return 1;
    }
    return 0;
}

} // namespace

// Serves as the distance for the parallel test, as the base of the loop size in JudgeLoop and as
// the length limit on European maps. Class 9 and above gets 0.
int32_t ClassGap(int32_t aRoadClass) {
    if (aRoadClass <= 2) return 50;
    if (aRoadClass <= 4) return 40;
    if (aRoadClass <= 6) return 30;
    if (aRoadClass <= 8) return 20;
    return 0;
}

// Differs from ClassGap only from class 9 on, where it gives 50 instead of 0.
int32_t RoadClassLimit(int32_t aRoadClass) { return aRoadClass >= 9 ? 50 : ClassGap(aRoadClass); }

// For class 5 the limit is 30 m on a European map and 40 m elsewhere.
int32_t ClassLengthLimit(const CData& aData, int32_t aRoadClass) {
    if (aRoadClass >= 9) return 0;
    if (aData.IsEuropeMap()) return ClassGap(aRoadClass);
    if (aRoadClass <= 3) return 60;
    if (aRoadClass == 4) return 50;
    if (aRoadClass <= 6) return 40;
    return 30;
}

// Goes from cheap tests to costly ones: corrected nodes, form and flags first, then the
// carriageway test, and the loop search last. Returns 1, 0 or a negative code, so callers must not
// take every nonzero result for a yes.
int32_t CData::IsConnectorLine(const TLineRec& aLine, int32_t aLengthRule) {
    if (iCorrectedNodes) {
        uint32_t from[4] = {}, to[4] = {};
        // Both end nodes must be patched and agree in their first two words and in bits 8-15 of
        // the fourth.
        if (iCorrectedNodes->GetPatchedNode(aLine.iFrom, from) && iCorrectedNodes->GetPatchedNode(aLine.iTo, to) &&
            from[0] == to[0] && from[1] == to[1] && ((from[3] >> 8) & 0xFF) == ((to[3] >> 8) & 0xFF))
            return 1;
    }
    const int32_t form = FormOfWay(aLine);
    if (form == 3) return 1;
    TLineRec line = aLine;
    const uint32_t flags = GetLineFlags(line);
    // Here flag 0x200 decides and no geometry is read. With iOpenParam1 up to 715, a flagged line
    // of form 1 is a connector at 69 m but not at 70 m; forms 4 and 6 are exempt from the length.
    if ((iInfo.iFeatures & 0x10000) && aLengthRule) {
        if (!(flags & 0x200)) return 0;
        return iOpenParam1 <= 715 && aLine.iLength >= KConnectorMaxLength && form != 4 && form != 6 ? 0 : 1;
    }
    if (RoadClass(aLine) > 8 || aLine.iLength >= KConnectorMaxLength) return 0;
    TNodeRec from, to;
    if (!ReadNode(aLine.iFrom, &from) || !ReadNode(aLine.iTo, &to)) return KErrMapRead;
    if (form == 6) {
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(to, ELineReadSkipSpeeds, lines, KMaxNodeLines);
        if (n < 0) return KErrMapRead;
        // Counts the lines that can be taken away from the end node without going back to the
        // start. Two or fewer settle it as a connector; three or more leave the decision to the
        // tests below.
        int32_t onward = 0;
        for (int32_t k = 0; k < n; ++k)
            if (!(GetLineFlags(lines[k]) & KLineNoAwayFrom) && lines[k].iTo != aLine.iFrom) ++onward;
        if (onward < 3) return 1;
    }
    TLineShape shape(*this);
    if (!shape.Read(from, to)) return KErrMapRead;
    // A line without extent has no direction to compare carriageways with.
    if (!shape.IsPoint()) {
        int16_t leaving, arriving;
        PolylineEndBearings(shape.iPoints, shape.iCount, leaving, arriving);
        // Only the two bearings are needed from the points, so the buffer is given back before the
        // carriageway test reads further lines.
        shape.Release();
        const int32_t across = IsCarriagewayConnector(from, aLine, to, MeanAngle(leaving, arriving));
        if (across != 0) return across < 0 ? across : 1;
    }
    shape.Release();
    const int32_t loop = IsLoopConnector(aLine);
    return loop < 0 ? loop : loop > 0 ? 1 : 0;
}

// Alternates between testing for carriageways and growing the line. A line of 20 m that finds none
// may gain 15 m at one end and is then tested again as 35 m, still against the original reference
// heading.
int32_t CData::IsCarriagewayConnector(const TNodeRec& aA, const TLineRec& aLine, const TNodeRec& aB,
                                      int32_t aReferenceHeading) {
    TConnectorEnd A, B;
    int32_t result = 0;
    // Each end is loaded looking back at the other, which keeps the tested line out of both sets
    // of other lines.
    if (!A.Load(*this, aA, aB.iId) || !B.Load(*this, aB, aA.iId)) {
        result = KErrNoMemory;
    } else {
        int32_t total = aLine.iLength;
        for (int32_t step = 0; step < KMaxWalkSteps; ++step) {
            result = CarriagewaysAcross(*this, A, B, total, aReferenceHeading);
            if (result != 0) break;
            result = ExtendEnd(*this, B, aLine, total);
            // End A is tried only when B did not grow, so one line at most is added between two
            // carriageway tests.
            if (result == 0) result = ExtendEnd(*this, A, aLine, total);
            if (result <= 0) break;
            // The 1 of a grown end is not a verdict. Without this reset it would be returned as a
            // yes when the step limit ends the loop.
            result = 0;
        }
    }
    return result;
}

// A depth-first search for a way from the line's end back to its start. The levels lie one behind
// the other in a single buffer, with begin, next and end marking each level's part. A path of
// depth lines is path[0] to path[depth - 1] and ends at nodes[depth]. The first loop that
// JudgeLoop accepts ends the search.
int32_t CData::IsLoopConnector(const TLineRec& aLine) {
    auto* buffer = static_cast<TLineRec*>(SysAlloc(sizeof(TLineRec) * KLoopBufferLines));
    if (!buffer) return KErrNoMemory;
    TLineRec path[KLoopMaxLines + 1];
    int32_t nodes[KLoopMaxLines + 1];
    int32_t begin[KLoopMaxLines + 1], next[KLoopMaxLines + 1], end[KLoopMaxLines + 1];
    path[0] = aLine;
    nodes[0] = aLine.iFrom;
    nodes[1] = aLine.iTo;
    int32_t length = aLine.iLength;
    int32_t depth = 1;  // lines on the path
    int32_t fill = 0;
    int32_t result = 0;

    // Reads the lines of the path's last node as the next level.
    auto expand = [&]() -> bool {
        TNodeRec node;
        if (!ReadNode(nodes[depth], &node)) return false;
        // Appends behind the levels still in use, which later candidates of those levels rely on.
        const int32_t n = ReadNodeLines(node, ELineReadSkipSpeeds, buffer + fill, KLoopBufferLines - fill);
        if (n < 0) return false;
        begin[depth] = next[depth] = fill;
        end[depth] = fill + n;
        fill += n;
        return true;
    };
    if (!expand()) result = KErrMapRead;
    while (result == 0 && depth > 0) {
        if (next[depth] >= end[depth]) {
            // This level is done: back to the one above.
            fill = begin[depth];
            --depth;
            // After the step back, path[depth] is the line that led to the finished level. The
            // tested line at index 0 is not taken off, as the search ends there.
            if (depth > 0) length -= path[depth].iLength;
            continue;
        }
        // The index moves on before the tests, so each continue below goes to the next candidate.
        TLineRec& c = buffer[next[depth]++];
        // Going straight back is barred, so at depth 1 neither the tested line nor another line
        // between the same two nodes closes a loop. A path of 100 m may still take 20 m, but not
        // 21 m.
        if ((GetLineFlags(c) & 0x18) == 0x18 || c.iTo == nodes[depth - 1] || length + c.iLength > KLoopMaxLength)
            continue;
        if (c.iTo == nodes[0]) {
            // The closing line is stored without raising the depth. If the loop is rejected, the
            // next candidate simply takes its place.
            path[depth] = c;
            result = JudgeLoop(*this, aLine, path, depth + 1);
            continue;
        }
        // The start node was handled above; a visit to another node of the path would make the
        // search run in circles.
        if (std::find(nodes + 1, nodes + depth + 1, c.iTo) != nodes + depth + 1) continue;
        // Depth stops at 7, so a closing line at index 7 makes a loop of at most eight lines.
        // Candidates that close a loop are still tried at that depth.
        if (depth + 1 >= KLoopMaxLines || fill > KLoopBufferFill) continue;
        path[depth] = c;
        length += c.iLength;
        ++depth;
        // Must be set before expand(), which reads the node at the new depth.
        nodes[depth] = c.iTo;
        if (!expand()) result = KErrMapRead;
    }
    SysFree(buffer);
    return result;
}

// Follows the line from its end and says 1 if the way ends or meets a node of more than three
// lines before 200 m are reached. A failed read gives 0 here, not an error code.
int32_t CData::IsShortBranch(const TLineRec& aLine) {
    const int32_t form = FormOfWay(aLine);
    if (form >= 1 && form <= 3) return 1;
    if (aLine.iLength >= KShortBranchLength) return 0;
    TLineRec followed = aLine;
    int32_t previous = aLine.iFrom;
    int32_t at = aLine.iTo;
    int32_t sum = aLine.iLength;
    for (int32_t step = 0; step < KMaxWalkSteps; ++step) {
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        if (!ReadNode(at, &node)) return 0;
        const int32_t n = ReadNodeLines(node, ELineReadSkipSpeeds, lines, KMaxNodeLines);
        if (n < 0) return 0;
        // The line just walked is part of the count, so four lines mean three other ways on.
        if (n > 3) return 1;
        const int32_t name = GetLineNameId(followed);
        int32_t choice = -1;
        for (int32_t k = 0; k < n; ++k) {
            TLineRec& c = lines[k];
            // The whole iClass is compared, so a change of the form of way ends the branch just as
            // a change of class does.
            if (c.iTo == previous || (GetLineFlags(c) & KLineNoAwayFrom) || c.iClass != followed.iClass) continue;
            // A later candidate replaces the earlier one unless the earlier keeps the name and the
            // later is both differently named and longer. Against a 40 m line of the same name,
            // another name wins with 30 m but not with 60 m.
            if (choice >= 0 && GetLineNameId(lines[choice]) == name && GetLineNameId(c) != name &&
                c.iLength > lines[choice].iLength)
                continue;
            choice = k;
        }
        if (choice < 0) return 1;
        sum += lines[choice].iLength;
        // The line just chosen is included: 150 m plus 50 m is already too long.
        if (sum >= KShortBranchLength) return 0;
        followed = lines[choice];
        previous = at;
        at = followed.iTo;
    }
    return 0;
}

// The caller takes over the array. If the line to aOtherNode was there, it lies just behind the
// counted lines.
TLineRec* CData::GetOtherLines(int32_t aOtherNode, int32_t* aCount, const TNodeRec& aNode) {
    int32_t count = 0;
    TLineRec* lines = OtherLines(*this, aOtherNode, &count, aNode, nullptr);
    if (aCount) *aCount = count;
    return lines;
}

int32_t CData::ReadLineByRef(const TRoadID* aRef, TLineRec* aOut, uint32_t aReadType) {
    if (!aRef || *aRef >= 0xF0000000u) return KErrMapRead;
    TNodeRec node;
    if (!ReadNode(int32_t(*aRef & 0x0FFFFFFFu), &node)) return KErrMapRead;
    return ReadNodeLineAt(node, int32_t(*aRef >> 28), aOut, aReadType);
}

int32_t CData::ReadNodeLineAt(const TNodeRec& aNode, int32_t aIndex, TLineRec* aOut, uint32_t aReadType) {
    TLineRec lines[KMaxNodeLines];
    const int32_t n = (aReadType & 7) ? ReadNodeLinesWithShape(aNode, nullptr, nullptr, aReadType, lines, KMaxNodeLines)
                                      : ReadNodeLines(aNode, aReadType, lines, KMaxNodeLines);
    if (n < 0) return KErrMapRead;
    // Read types that keep pool buffers leave one in every record; only the
    // requested one is handed out.
    const uint32_t type = aReadType & 0xF;
    const bool pooled = type == ELineReadJunctions || type == ELineReadShapes || type == ELineReadShapesAndAttrs;
    if (pooled)
        for (int32_t k = n - 1; k >= 0; --k)
            if (k != aIndex) ReleaseLineBuffers(lines[k]);
    // Comes after the release loop: for an index outside the list that loop has already given back
    // the buffers of all records.
    if (aIndex < 0 || aIndex >= n) return KErrMapRead;
    // The buffers of a pooled read type pass to the caller with the record; without aOut they go
    // back at once.
    if (aOut) *aOut = lines[aIndex];
    else if (pooled) ReleaseLineBuffers(lines[aIndex]);
    return 0;
}

int32_t CData::LineExistsBetween(int32_t aNodeA, TLineRec* aOut, int32_t aNodeB) {
    TNodeRec a;
    if (!ReadNode(aNodeA, &a)) return 0;
    TLineRec line;
    // Only the lines at node A are searched. A failed read counts as no line, and aOut is left
    // untouched.
    if (ReadLineToNode(&line, a, aNodeB, ELineReadPlain) < 0) return 0;
    if (aOut) *aOut = line;
    return 1;
}

TRoadID CData::MakeLineRef(int32_t aNodeA, int32_t aNodeB) {
    const int32_t index = FindLineIndexAtNode(aNodeA, aNodeB);
    return index < 0 ? KNoRoad : MakeRoadID(aNodeA, index);
}

TRoadID CData::MakeLineRefOrdered(int32_t aNodeA, int32_t aNodeB) {
    // Starts at the larger node number, so that nodes 3 and 8 give the same reference in either
    // order.
    return aNodeA >= aNodeB ? MakeLineRef(aNodeA, aNodeB) : MakeLineRef(aNodeB, aNodeA);
}

TRoadID CData::ReverseLineRef(const TRoadID* aRef) {
    if (!aRef || *aRef >= 0xF0000000u) return KNoRoad;
    const int32_t far = GetRoadEndNode(aRef);
    if (far < 0) return KNoRoad;
    // Looks up the line back at the far node, as its index there is independent of the index at
    // the near one.
    return MakeLineRef(far, int32_t(*aRef & 0x0FFFFFFFu));
}

// ---- regions of nodes ----------------------------------------------------------

uint16_t CData::GetNodeRegion(int32_t aNode) {
    if (!(iInfo.iFeatures & KFeatureRegions) || !iReaders || aNode < 0) return 0xFFFF;
    const int32_t shift = iInfo.NodeBlockShift();
    // With a shift of 8, node 1000 lies in block 3, whose first node is 768.
    const int32_t block = aNode >> shift;
    if (block >= iInfo.iBlockCount) return 0xFFFF;
    uint32_t index = NodeBlockRegion(block);
    if (index == 0xFFFF) {
        // A block of mixed regions: the nearest node before this one (within
        // the block) that carries a region index in its line list decides.
        for (int32_t id = aNode; id >= (block << shift); --id) {
            TNodeRec node;
            if (!ReadNode(id, &node)) return 0xFFFF;
            if (node.iRegionMark) {
                index = GetNodeRegionIndex(node);
                break;
            }
        }
    }
    // Also covers a mixed block without any mark down to its first node, where the index is still
    // 0xFFFF.
    return index < uint32_t(iInfo.iRegionCount) ? uint16_t(index) : 0xFFFF;
}

const TMapRegion* CData::GetNodeRegionRecord(int32_t aNode) {
    const uint16_t index = GetNodeRegion(aNode);
    return index == 0xFFFF || !iInfo.iRegions ? nullptr : &iInfo.iRegions[index];
}

const TCountrySection* CData::GetNodeRegionSection(const TNodeRec& aNode) {
    const TMapRegion* region = GetNodeRegionRecord(aNode.iId);
    if (!region) return nullptr;
    // One byte longer than the code and filled with zeros, so the text ends even if the code fills
    // its field.
    char code[sizeof(region->iCode3) + 1] = {};
    std::memcpy(code, region->iCode3, sizeof(region->iCode3));
    return iCityTable.FindSectionByCode(Tbuf<8>(code));
}

// ---- shape and attribute buffers ---------------------------------------------

TPoint* CData::AllocShapeBuffer(int32_t aCount) {
    // A count of 0 or less still asks for one point. Without the readers the memory comes from the
    // heap, and FreeBuffer makes the same distinction, so pool buffers must be given back while
    // the readers exist.
    if (!iReaders) return static_cast<TPoint*>(SysAlloc(sizeof(TPoint) * size_t(std::max(aCount, 1))));
    return iReaders->iLines.PointPool().Allocate(std::max(aCount, 1));
}

int8_t* CData::AllocAttributeBuffer(int32_t aCount) {
    if (!iReaders) return static_cast<int8_t*>(SysAlloc(size_t(std::max(aCount, 1))));
    return iReaders->iLines.AttrPool().Allocate(std::max(aCount, 1));
}

// Finds the owner of a buffer by its address: the reader's own codes, then the three pools, and
// otherwise the heap. This also takes heap buffers handed out before the readers existed.
void CData::FreeBuffer(void* aBuffer) {
    if (!aBuffer) return;
    if (!iReaders) {
        SysFree(aBuffer);
        return;
    }
    CLineReader& lines = iReaders->iLines;
    // The restriction codes of read types 1-3 live in the line reader itself.
    const uint32_t* codes = lines.RestrictionCodes();
    if (aBuffer >= codes && aBuffer < codes + KRestrictionCodeSlots) return;
    if (lines.PointPool().InPool(static_cast<TPoint*>(aBuffer))) lines.PointPool().Release(static_cast<TPoint*>(aBuffer));
    else if (lines.AttrPool().InPool(static_cast<int8_t*>(aBuffer))) lines.AttrPool().Release(static_cast<int8_t*>(aBuffer));
    else if (lines.JunctionPool().InPool(static_cast<uint32_t*>(aBuffer)))
        lines.JunctionPool().Release(static_cast<uint32_t*>(aBuffer));
    else SysFree(aBuffer);
}

/*
 * Collects the roads that meet where the route crosses a junction between two of its nodes: arm 0
 * is the arrival line, arm 1 the exit line, the others come from a depth-first search through
 * connector lines and the route's own lines. CollectJunctionArms borrows the workspace buffers,
 * runs one TJunctionSearch and gives back the groups it allocated itself. Each pass runs Search,
 * TakePending, RefineExit and Merge in that order, sharing the arms, the level stack and the lists
 * of the workspace. Merge can move the junction's end along the route, and the pass then starts
 * again. The result is the number of arms or a negative error.
 */
#include "guidance/JunctionArms.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DataCore/Database/views/GuidanceMap.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/geometry/Headings.h"
#include "guidance/Instruction.h"
#include "routing/route/Route.h"

namespace {

// Zero counts as not positive, so in the side comparisons of RefineExit it goes with the negative
// angles.
bool Positive(int32_t aAngle) { return aAngle > 0; }

constexpr uint32_t KForkTestFlag = 0x400;
constexpr int32_t KMaxArmsCounted = 32;
// Enter pushes lines without a bound test, so this limit, checked before a descent, is what bounds
// the stack. KStackLines has to hold at least 180 + KNodeLines records.
constexpr int32_t KDescendStackLimit = 181;
constexpr int32_t KMaxRestrictionEntries = 255;
constexpr int32_t KRoundaboutForm = 3;

// Raw memory: no constructor runs, so a record must be written before it is read.
template <class T> T* AllocArray(int32_t aCount) { return static_cast<T*>(SysAlloc(sizeof(T) * size_t(aCount))); }

} // namespace

// ---- The workspace

int32_t TJunctionWorkspace::AllocateBuffers(int32_t aBits) {
    // Collects the groups this call allocated, not those already held. If the stack is held and
    // all groups are asked for, only the other two bits come back, and the caller can release just
    // those.
    int32_t allocated = 0;
    if ((aBits & KGroupStack) && !iStack) {
        iStack = AllocArray<TLineRec>(KStackLines);
        if (!iStack) return KErrNoMemory;
        iStackFill = 0;
        allocated |= KGroupStack;
    }
    // iFinished stands for all four lists, here and in HeldGroups, which is why the group must
    // never be partly held.
    if ((aBits & KGroupLists) && !iFinished) {
        // The group is held whole or not at all.
        TNodeRec* finished = AllocArray<TNodeRec>(KFinishedNodes);
        TLineRec* pending = AllocArray<TLineRec>(KPendingLines);
        uint8_t* marks = AllocArray<uint8_t>(KPendingLines);
        TLineRec* internal = AllocArray<TLineRec>(KInternalLines);
        if (!finished || !pending || !marks || !internal) {
            SysFree(finished);
            SysFree(pending);
            SysFree(marks);
            SysFree(internal);
            return KErrNoMemory;
        }
        iFinished = finished;
        iPending = pending;
        iPendingMarks = marks;
        iInternal = internal;
        iFinishedCount = iPendingCount = iInternalCount = 0;
        allocated |= KGroupLists;
    }
    if ((aBits & KGroupLineBuffer) && !iLineBuffer) {
        iLineBuffer = AllocArray<TLineRec>(KNodeLines);
        if (!iLineBuffer) return KErrNoMemory;
        allocated |= KGroupLineBuffer;
    }
    return allocated;
}

void TJunctionWorkspace::ReleaseBuffers(int32_t aBits) {
    if (aBits & KGroupStack) {
        // Lines are read without attribute buffers, so the stacked records
        // hold nothing to give back to the map.
        SysFree(iStack);
        // Cleared pointers are what HeldGroups and the next AllocateBuffers go by.
        iStack = nullptr;
        iStackFill = 0;
    }
    if (aBits & KGroupLists) {
        SysFree(iFinished);
        SysFree(iPending);
        SysFree(iPendingMarks);
        SysFree(iInternal);
        iFinished = nullptr;
        iPending = iInternal = nullptr;
        iPendingMarks = nullptr;
        iFinishedCount = iPendingCount = iInternalCount = 0;
    }
    if (aBits & KGroupLineBuffer) {
        SysFree(iLineBuffer);
        iLineBuffer = nullptr;
    }
}

int32_t TJunctionWorkspace::HeldGroups() const {
    return (iStack ? KGroupStack : 0) | (iFinished ? KGroupLists : 0) | (iLineBuffer ? KGroupLineBuffer : 0);
}

// ---- The search

class TJunctionSearch {
public:
    TJunctionSearch(TJunctionWorkspace& aWorkspace, TJunctionArm* aArms, int32_t aStart, int32_t aPedestrian)
        : iWs(aWorkspace), iMap(*aWorkspace.iMap), iRoute(*aWorkspace.iRoute), iArms(aArms), iStart(aStart),
          iPedestrian(aPedestrian != 0) {}

    int32_t Run(int32_t& aEnd, TRect& aArea, int32_t& aInternal, int32_t& aBranching);

private:
    int32_t RouteNodeId(int32_t aIndex) const { return int32_t(iRoute.Node(aIndex).iNodeId); }
    int32_t ReadRouteNode(int32_t aIndex, TNodeRec& aOut) {
        return iMap.ReadNode(RouteNodeId(aIndex), &aOut) ? KErrNone : KErrMapRead;
    }
    // The line at aNode towards aOther, up to date, with its heading at aNode.
    int32_t ReadArm(const TNodeRec& aNode, int32_t aOther, TJunctionArm& aArm, uint8_t aFlags);
    int32_t Enter(int32_t aLevel, const TNodeRec& aNode);
    int32_t Descend(const TLineRec& aLine, const TNodeRec& aFar);
    int32_t TestRestriction(const TLineRec& aLine, const TNodeRec& aFar);
    void AddInternal(const TLineRec& aLine);
    void AddPending(const TLineRec& aLine, bool aRestricted);
    bool HasArm(int32_t aFirst, int32_t aFar) const;
    int32_t Search();
    int32_t TakePending();
    int32_t RefineExit();
    // 1 when the collection must start again with a later end, 0 done.
    int32_t Merge();
    void RemoveArm(int32_t aIndex) {
        // Callers pass an index of 2 or more, so the arrival and the exit keep places 0 and 1.
        std::memmove(&iArms[aIndex], &iArms[aIndex + 1], sizeof(TJunctionArm) * size_t(iCount - aIndex - 1));
        --iCount;
    }

    TJunctionWorkspace& iWs;
    MGuidanceMap& iMap;
    CRouteBase& iRoute;
    TJunctionArm* iArms;
    int32_t iStart;
    bool iPedestrian;
    int32_t iEnd = 0;
    int32_t iCount = 0;
    int32_t iInternalAdded = 0;  // arms and exit lines found to lie inside the junction
    int32_t iBranching = 0;
    // The depth of the node being searched; -1 once the search has run out.
    int32_t iLevel = 0;
    bool iSkip400 = false;
    TRect iArea;
    // The route node at iEnd; it has to be read again whenever iEnd moves.
    TNodeRec iExitNode;
};

int32_t TJunctionSearch::ReadArm(const TNodeRec& aNode, int32_t aOther, TJunctionArm& aArm, uint8_t aFlags) {
    TLineRec line;
    if (iMap.FindLineIndexToNode(&line, aNode, aOther) < 0) return KErrMapRead;
    if (iMap.ApplyLinePatch(line) != 0) return KErrMapRead;
    TNodeRec other;
    if (!iMap.ReadNode(aOther, &other)) return KErrMapRead;
    int16_t heading = KGuidanceNoHeading;
    if (iMap.GetLineEndAngles(aNode, other, &heading, nullptr) == KNoRoad) return KErrMapRead;
    // The arm is written only after every read succeeded, so a failure leaves the old one
    // untouched.
    aArm.iLine = line;
    aArm.iAbsoluteAngle = heading;
    aArm.iRelativeAngle = KArmAngleNotComputed;
    aArm.iFlags = aFlags;
    return KErrNone;
}

// Puts the node's lines on the shared stack and makes it the current level, which remembers where
// its slice starts, how long it is and which line comes next.
int32_t TJunctionSearch::Enter(int32_t aLevel, const TNodeRec& aNode) {
    const int32_t n = iMap.ReadLinesAtNode(aNode, iWs.iLineBuffer, TJunctionWorkspace::KNodeLines);
    if (n < 0) return KErrMapRead;
    TJunctionWorkspace::TLevel& level = iWs.iLevels[aLevel];
    level.iNode = aNode;
    level.iStackPos = iWs.iStackFill;
    level.iNext = 0;
    // Holds until TestRestriction finds that a barred way runs through this node.
    level.iJunction = true;
    int32_t pushed = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (LineClass(iWs.iLineBuffer[k]) > 10) continue;
        iWs.iStack[iWs.iStackFill++] = iWs.iLineBuffer[k];
        ++pushed;
    }
    level.iCount = pushed;
    // Two lines are just a road passing through; from three on the node branches.
    if (pushed > 2) ++iBranching;  // a node entered twice counts twice
    iLevel = aLevel;
    return KErrNone;
}

bool TJunctionSearch::HasArm(int32_t aFirst, int32_t aFar) const {
    // Direction matters here. The arrival and exit arms are already in the array, so the search
    // cannot add them a second time.
    for (int32_t a = 0; a < iCount; ++a)
        if (iArms[a].iLine.iFrom == aFirst && iArms[a].iLine.iTo == aFar) return true;
    return false;
}

void TJunctionSearch::AddInternal(const TLineRec& aLine) {
    for (int32_t k = 0; k < iWs.iInternalCount; ++k) {
        const TLineRec& l = iWs.iInternal[k];
        // A line counts once whichever way it was travelled, since the length of this list is
        // reported to the caller.
        if ((l.iFrom == aLine.iFrom && l.iTo == aLine.iTo) || (l.iFrom == aLine.iTo && l.iTo == aLine.iFrom)) return;
    }
    if (iWs.iInternalCount < TJunctionWorkspace::KInternalLines) iWs.iInternal[iWs.iInternalCount++] = aLine;
}

void TJunctionSearch::AddPending(const TLineRec& aLine, bool aRestricted) {
    for (int32_t k = 0; k < iWs.iPendingCount; ++k) {
        if (iWs.iPending[k].iFrom != aLine.iFrom || iWs.iPending[k].iTo != aLine.iTo) continue;
        // A line may be barred along one way and open along another. The open finding wins in
        // either order: it clears an earlier mark, and a later barred finding changes nothing.
        if (!aRestricted) {
            iWs.iPending[k] = aLine;
            iWs.iPendingMarks[k] = 0;
        }
        return;
    }
    if (iWs.iPendingCount >= TJunctionWorkspace::KPendingLines) return;
    iWs.iPending[iWs.iPendingCount] = aLine;
    iWs.iPendingMarks[iWs.iPendingCount] = aRestricted ? 1 : 0;
    ++iWs.iPendingCount;
}

int32_t TJunctionSearch::Descend(const TLineRec& aLine, const TNodeRec& aFar) {
    // Noted before the depth test, so a line too deep to follow still counts as internal.
    AddInternal(aLine);
    if (iLevel == TJunctionWorkspace::KLevels - 1 || iWs.iStackFill >= KDescendStackLimit) return KErrNone;
    // A roundabout's curve can reach beyond its nodes, so all its shape points widen the area; for
    // other lines the far node is enough.
    if (LineForm(aLine) == KRoundaboutForm) {
        TPoint* shape = nullptr;
        const int32_t n = iMap.ReadLineShape(iWs.iLevels[iLevel].iNode, aFar, &shape);
        if (n < 0) return KErrMapRead;
        for (int32_t k = 0; k < n; ++k) iArea.Include(shape[k]);
        iMap.ReleaseShape(shape);
    } else {
        iArea.Include(TPoint(aFar.iX, aFar.iY));
    }
    // Enter raises iLevel, so the loop in Search goes on at the far node and returns to the
    // remaining lines of this one later.
    return Enter(iLevel + 1, aFar);
}

// Walks back from the line's first node along the way the search came
// (the levels, then the route before the junction), matching the line's
// restriction entries digit by digit. 1 restricted, 0 not, -9000.
int32_t TJunctionSearch::TestRestriction(const TLineRec& aLine, const TNodeRec& aFar) {
    uint32_t entries[KMaxRestrictionEntries];
    const int32_t n = iMap.ReadRestrictionEntries(aFar, aLine.iFrom, entries, KMaxRestrictionEntries);
    if (n == -1 || n == 0) return 0;
    if (n < 0) return KErrMapRead;
    int32_t position[KMaxRestrictionEntries];
    bool alive[KMaxRestrictionEntries];
    int32_t left = n;
    for (int32_t k = 0; k < n; ++k) {
        position[k] = 0;
        alive[k] = true;
    }
    // Step m looks m nodes back. At level 2, steps 0 to 2 use the levels 2, 1 and 0, the last
    // coming from route node iStart - 1; step 3 stands on that route node and looks to iStart - 2.
    for (int32_t m = 0;; ++m) {
        TNodeRec at;
        int32_t previous;
        if (m <= iLevel) {
            at = iWs.iLevels[iLevel - m].iNode;
            previous = m < iLevel ? iWs.iLevels[iLevel - m - 1].iNode.iId : RouteNodeId(iStart - 1);
        } else {
            const int32_t r = iStart - (m - iLevel);
            if (r <= 0) return 0;  // route node 0 reached
            if (ReadRouteNode(r, at) != KErrNone) return KErrMapRead;
            previous = RouteNodeId(r - 1);
        }
        const int32_t index = iMap.FindLineIndexToNode(nullptr, at, previous);
        if (index < -1) return KErrMapRead;
        // Digits count lines from 1: line index 2 is digit 3. A line that is not found gives 0,
        // which rules out every entry.
        const uint32_t digit = uint32_t(index + 1);
        for (int32_t k = 0; k < n; ++k) {
            if (!alive[k]) continue;
            // Four bits per digit, the lowest first. Entry 0x23 needs digit 3 at the nearest node
            // and digit 2 one step further back.
            const uint32_t d = (entries[k] >> (4 * position[k])) & 0xF;
            if (digit == 0 || d != digit) {
                alive[k] = false;
                --left;
                continue;
            }
            ++position[k];
            // A zero digit, or the end of the eight, means the whole entry has matched. The test
            // against 8 also prevents a shift by 32 bits, which is undefined.
            const uint32_t following = position[k] < 8 ? (entries[k] >> (4 * position[k])) & 0xF : 0;
            if (following != 0) continue;
            // The nodes on the barred way may be reached by another way:
            // they stay open to the search.
            for (int32_t l = iLevel; l >= 0 && l >= iLevel - m; --l) iWs.iLevels[l].iJunction = false;
            return 1;
        }
        if (left == 0) return 0;
    }
}

int32_t TJunctionSearch::Search() {
    TNodeRec start;
    if (ReadRouteNode(iStart, start) != KErrNone) return KErrMapRead;
    int32_t r = Enter(0, start);
    if (r != KErrNone) return r;
    while (iLevel >= 0) {
        TJunctionWorkspace::TLevel& level = iWs.iLevels[iLevel];
        if (level.iNext >= level.iCount) {
            // Gives back this level's slice, so the fill is again what it was before the node was
            // entered.
            iWs.iStackFill = level.iStackPos;
            // A finished node is not entered again. Nodes on a barred way are left out, as another
            // way in may be open.
            if (level.iJunction && iWs.iFinishedCount < TJunctionWorkspace::KFinishedNodes)
                iWs.iFinished[iWs.iFinishedCount++] = level.iNode;
            level.iCount = -1;
            --iLevel;
            continue;
        }
        TLineRec line = iWs.iStack[level.iStackPos + level.iNext++];
        const uint32_t flags = iMap.GetLineFlags(line);
        if (iSkip400 && (flags & KForkTestFlag)) continue;
        bool skip = false;
        // Nodes on the current path are skipped, which keeps the search from running in circles.
        for (int32_t s = 0; s < iLevel && !skip; ++s) skip = iWs.iLevels[s].iNode.iId == line.iTo;
        for (int32_t f = 0; f < iWs.iFinishedCount && !skip; ++f) skip = iWs.iFinished[f].iId == line.iTo;
        if (skip || HasArm(line.iFrom, line.iTo)) continue;
        TNodeRec far;
        if (!iMap.ReadNode(line.iTo, &far)) return KErrMapRead;
        // The route's own line inside the junction.
        if (iStart + iLevel <= iEnd && line.iFrom == RouteNodeId(iStart + iLevel) &&
            line.iTo == RouteNodeId(iStart + iLevel + 1)) {
            // Level n is matched with route node iStart + n. The route's own line is followed
            // without the restriction and connector tests.
            if ((r = Descend(line, far)) != KErrNone) return r;
            continue;
        }
        bool restricted = false;
        if (!iPedestrian) {
            r = TestRestriction(line, far);
            if (r < 0) return r;
            restricted = r > 0;
        }
        bool connector = false;
        if (!restricted) {
            r = iMap.IsConnectorLine(line);
            if (r < 0) return KErrMapRead;
            connector = r > 0;
            // A connector is followed unless it is one-way towards this node; on foot the
            // direction does not matter.
            if (connector && (iPedestrian || !(flags & KLineOneWayTowards))) {
                if ((r = Descend(line, far)) != KErrNone) return r;
                continue;
            }
        }
        if (!iPedestrian && (flags & KLineDirection) == KLineDirection) continue;
        // Whether such a line ends inside the junction is known only when all arms and internal
        // lines are there, so TakePending decides later.
        if (restricted || connector) {
            AddPending(line, restricted);
            continue;
        }
        // With the array full, further arms are dropped, but the search still follows connectors.
        if (iCount >= KMaxJunctionArms) continue;
        TJunctionArm& arm = iArms[iCount];
        if (iMap.ApplyLinePatch(line) != 0) return KErrMapRead;
        int16_t heading = KGuidanceNoHeading;
        if (iMap.GetLineEndAngles(level.iNode, far, &heading, nullptr) == KNoRoad) return KErrMapRead;
        arm.iLine = line;
        arm.iAbsoluteAngle = heading;
        arm.iRelativeAngle = KArmAngleNotComputed;
        arm.iFlags = 0;
        // Raised only after the reads succeeded, so a failed one leaves no half-filled arm in the
        // count.
        ++iCount;
    }
    return KErrNone;
}

int32_t TJunctionSearch::TakePending() {
    for (int32_t p = 0; p < iWs.iPendingCount; ++p) {
        TLineRec line = iWs.iPending[p];
        bool inside = false;
        // A line whose far node begins an arm or touches an internal line stays within the
        // junction and is no arm.
        for (int32_t a = 0; a < iCount && !inside; ++a) inside = iArms[a].iLine.iFrom == line.iTo;
        for (int32_t k = 0; k < iWs.iInternalCount && !inside; ++k)
            inside = iWs.iInternal[k].iFrom == line.iTo || iWs.iInternal[k].iTo == line.iTo;
        if (inside) {
            // Later pending lines are tested against this one too, so the order of the list can
            // matter.
            AddInternal(line);
            continue;
        }
        if (iCount >= KMaxJunctionArms) continue;
        TNodeRec first, far;
        if (!iMap.ReadNode(line.iFrom, &first) || !iMap.ReadNode(line.iTo, &far)) return KErrMapRead;
        if (iMap.ApplyLinePatch(line) != 0) return KErrMapRead;
        int16_t heading = KGuidanceNoHeading;
        if (iMap.GetLineEndAngles(first, far, &heading, nullptr) == KNoRoad) return KErrMapRead;
        TJunctionArm& arm = iArms[iCount++];
        arm.iLine = line;
        arm.iAbsoluteAngle = heading;
        arm.iRelativeAngle = KArmAngleNotComputed;
        arm.iFlags = iWs.iPendingMarks[p] ? KArmRestricted : 0;
    }
    return KErrNone;
}

// A ramp or link leaving at a slight angle often bends away soon after:
// its direction is taken farther along, unless another arm lies between the
// raw and the measured direction.
int32_t TJunctionSearch::RefineExit() {
    // Arm 0 points back along the arrival line, so adding 180 gives straight on. An arrival angle
    // of 200 gives 20, and an exit at 50 then turns by t = 30.
    const int32_t back = (iArms[0].iAbsoluteAngle + 180) % 360;
    int32_t t = NormaliseAngle(iArms[1].iAbsoluteAngle - back);
    const int32_t exitForm = LineForm(iArms[1].iLine);
    if (std::abs(t) >= 60 || (exitForm != 6 && exitForm != 4)) return KErrNone;
    if (exitForm == 4) {
        const int32_t arrivalForm = LineForm(iArms[0].iLine);
        // For form 4 a simple junction keeps its raw angle; refining needs more than three arms,
        // an arrival of form 1 to 3, or a third arm that is a short link road.
        const bool refine = iCount > 3 || (arrivalForm >= 1 && arrivalForm <= 3) ||
                            (iCount == 3 && iMap.IsShortLinkRoad(iArms[2].iLine) > 0);
        if (!refine) return KErrNone;
    }
    TNodeRec next;
    if (ReadRouteNode(iEnd + 1, next) != KErrNone) return KErrMapRead;
    int16_t ahead = KGuidanceNoHeading;
    TRoadID lastRef = iMap.GetLineHeadingAhead(iExitNode, next, &ahead, 200);
    if (lastRef == KNoRoad) return KErrMapRead;
    const int32_t u = ahead == KGuidanceNoHeading ? t : NormaliseAngle(ahead - back);
    // A raw angle close to straight on gives way to the side measured ahead: t = 3 with u = -20
    // becomes t = -1, and g is then -20.
    if (Positive(u) != Positive(t) && std::abs(t) < 5) t = u > 0 ? 1 : -1;
    const bool side = t > 0;
    int32_t g = (Positive(u) == Positive(t) && std::abs(u) > std::abs(t)) ? std::clamp(u, -90, 90) : t;
    for (int32_t k = iStart; k < iEnd; ++k) {
        const TRouteNodeInfo& node = iRoute.Node(k);
        // Only the first link of the exit's form inside the junction is measured; the break below
        // ends the loop after it.
        if (!(node.iFlags & KRouteNodeLink) || (node.iClass >> 4) != exitForm) continue;
        TNodeRec a, b;
        if (ReadRouteNode(k, a) != KErrNone || ReadRouteNode(k + 1, b) != KErrNone) return KErrMapRead;
        int16_t heading = KGuidanceNoHeading;
        // Replaces the earlier reference, so the comparison with the route's next line below uses
        // the latest measurement.
        lastRef = iMap.GetLineHeadingAhead(a, b, &heading, 30);
        if (lastRef == KNoRoad) return KErrMapRead;
        if (heading != KGuidanceNoHeading) {
            const int32_t v = NormaliseAngle(heading - back);
            // Limited to 37 degrees: with g = 20, a measured 45 gives 37.
            if (Positive(v) == Positive(g) && std::abs(v) > std::abs(g)) g = std::clamp(v, -37, 37);
        }
        break;
    }
    // The refined angle must turn further to the same side; otherwise the raw one stays.
    if (Positive(g) != side || std::abs(g) <= std::abs(t)) return KErrNone;
    for (int32_t a = 2; a < iCount; ++a) {
        int32_t w = NormaliseAngle(iArms[a].iAbsoluteAngle - back);
        // An arm exactly straight on has no side yet, so its angle is taken over longer stretches,
        // up to 180, until it shows one.
        for (int32_t length = 30; w == 0 && length <= 180; length += 30) {
            const int16_t s = iMap.GetLineStartAngle(iArms[a].iLine, length);
            if (s != KGuidanceNoHeading) w = NormaliseAngle(s - back);
        }
        // With t = 10 and g = 40, an arm at 100 keeps the raw direction; one at 130 does not,
        // since 130 - 60 = 70 is not below 40.
        if (Positive(w) == side && std::abs(w) > std::abs(t) && (std::abs(w) < 120 || std::abs(w) - 60 < std::abs(g)))
            return KErrNone;  // an arm lies between the raw and the refined direction
    }
    // The second modulo brings negative sums into 0 to 359: back = 20 and g = -37 give -17, stored
    // as 343.
    iArms[1].iAbsoluteAngle = int16_t(((back + g) % 360 + 360) % 360);
    const TRouteNodeInfo& after = iRoute.Node(iEnd + 1);
    if (RoadIdNode(lastRef) == int32_t(after.iNodeId) && int32_t(lastRef >> 28) == after.iLineIndex &&
        iEnd < iRoute.NodeCount() - 2) {
        // The measured direction is the one of the route's next line: it
        // belongs to the junction.
        ++iEnd;
        ++iInternalAdded;
        // ReadArm overwrites the exit's angle with the raw heading of the new line, so the refined
        // one is kept and put back.
        const int16_t angle = iArms[1].iAbsoluteAngle;
        TNodeRec exitNode;
        if (ReadRouteNode(iEnd, exitNode) != KErrNone) return KErrMapRead;
        if (ReadArm(exitNode, RouteNodeId(iEnd + 1), iArms[1], KArmExit) != KErrNone) return KErrMapRead;
        iArms[1].iAbsoluteAngle = angle;
        iExitNode = exitNode;
    }
    return KErrNone;
}

int32_t TJunctionSearch::Merge() {
    for (;;) {
        bool removed = false;
        for (int32_t x = 1; x < iCount && !removed; ++x) {
            // An arm that is one-way towards its node cannot continue from the end of another, so
            // it is not tried as x.
            if (iMap.GetLineFlags(iArms[x].iLine) & KLineOneWayTowards) continue;
            for (int32_t y = 1; y < iCount; ++y) {
                if (y == x || iArms[y].iLine.iTo != iArms[x].iLine.iFrom) continue;
                if (y == 1) {
                    // The exit line ends where another arm begins: the
                    // junction goes on along the route.
                    if (iEnd < iRoute.NodeCount() - 2) {
                        // The arms found so far belong to the shorter junction, so Run collects
                        // them all again for the new end.
                        ++iEnd;
                        return 1;
                    }
                    // The end cannot move any further along the route, so the arm beginning there
                    // is dropped and the exit kept.
                    RemoveArm(x);
                } else {
                    TJunctionArm& X = iArms[x];
                    // Arm y leads to x. If y is open to traffic, x can be reached that way and
                    // loses its restricted mark.
                    if ((X.iFlags & KArmRestricted) && !(iArms[y].iFlags & KArmRestricted) &&
                        !(iMap.GetLineFlags(iArms[y].iLine) & KLineOneWayTowards))
                        X.iFlags &= uint8_t(~KArmRestricted);
                    RemoveArm(y);
                }
                ++iInternalAdded;
                // Removal shifts the indexes, so both loops start over. Each round takes out one
                // arm, so this comes to an end.
                removed = true;
                break;
            }
        }
        if (!removed) return 0;
    }
}

int32_t TJunctionSearch::Run(int32_t& aEnd, TRect& aArea, int32_t& aInternal, int32_t& aBranching) {
    const int32_t nodeCount = iRoute.NodeCount();
    iEnd = aEnd;
    // These bounds keep the nodes iStart - 1 and iEnd + 1, which the arrival and exit lines need,
    // inside the route. Later steps move iEnd only while it stays below NodeCount - 2.
    if (iStart < 1 || iEnd < iStart || iEnd > nodeCount - 2) return KErrArgument;
    TNodeRec arrival;
    if (ReadRouteNode(iStart, arrival) != KErrNone) return KErrMapRead;
    if (ReadArm(arrival, RouteNodeId(iStart - 1), iArms[0], KArmArrival) != KErrNone) return KErrMapRead;
    iArea = TRect(arrival.iX, arrival.iY, arrival.iX, arrival.iY);
    int32_t result = KErrNone;
    for (;;) {
        if (ReadRouteNode(iEnd, iExitNode) != KErrNone ||
            ReadArm(iExitNode, RouteNodeId(iEnd + 1), iArms[1], KArmExit) != KErrNone) {
            result = KErrMapRead;
            break;
        }
        iArea.right = iExitNode.iX;
        iArea.bottom = iExitNode.iY;
        iArea.Normalize();
        // Lines with this flag are left out unless the arrival or the exit carries it.
        iSkip400 = !(iMap.GetLineFlags(iArms[0].iLine) & KForkTestFlag) &&
                   !(iMap.GetLineFlags(iArms[1].iLine) & KForkTestFlag);
        iCount = 2;
        // Too long a stretch is not searched. The arrival and exit arms are already filled, so 2
        // is a true count.
        if (iEnd - iStart + 1 > KMaxJunctionNodes) {
            result = 2;
            break;
        }
        iInternalAdded = iBranching = 0;
        // A repeated pass must not see lines or nodes noted for the earlier end.
        iWs.iFinishedCount = iWs.iPendingCount = iWs.iInternalCount = 0;
        iWs.iStackFill = 0;
        for (TJunctionWorkspace::TLevel& level : iWs.iLevels) level.iCount = -1;
        if ((result = Search()) != KErrNone) break;
        if ((result = TakePending()) != KErrNone) break;
        if ((result = RefineExit()) != KErrNone) break;
        if (Merge() == 0) {
            result = std::min(iCount, KMaxArmsCounted);
            break;
        }
    }
    iWs.iStackFill = 0;
    // Written after a failed pass as well, so the outputs then show how far the search had come.
    aEnd = iEnd;
    aArea = iArea;
    // Lines taken into the junction: those of the internal list and the
    // arms found to lie inside it.
    aInternal = iWs.iInternalCount + iInternalAdded;
    aBranching = iBranching;
    return result;
}

// aArms must have room for KMaxJunctionArms entries and aEnd must not be null; the area and the
// two counts are optional.
int32_t CollectJunctionArms(TJunctionWorkspace& aWorkspace, TJunctionArm* aArms, int32_t aStart, int32_t* aEnd,
                            TRect* aArea, int32_t* aInternal, int32_t* aBranching, int32_t aPedestrian) {
    if (!aWorkspace.Map() || !aWorkspace.Route()) return KErrNotReady;
    const int32_t own = aWorkspace.AllocateBuffers(TJunctionWorkspace::KGroupAll);
    // Groups allocated before a failure stay with the workspace; its owner
    // frees them.
    if (own < 0) return KErrNoMemory;
    TJunctionSearch search(aWorkspace, aArms, aStart, aPedestrian);
    // These starting values are what the caller gets when Run refuses its arguments.
    int32_t end = *aEnd, internal = 0, branching = 0;
    TRect area;
    const int32_t result = search.Run(end, area, internal, branching);
    // Groups the caller had allocated before stay in place, so a run of junctions can reuse them.
    aWorkspace.ReleaseBuffers(own);
    *aEnd = end;
    if (aArea) *aArea = area;
    if (aInternal) *aInternal = internal;
    if (aBranching) *aBranching = branching;
    return result;
}

// Crossing paths: every way through a crossing from one approach line, over
// the short connectors inside a complex crossing to an exit line, with what
// blocks it, its turn angle and the turn restrictions that cover it. The
// restrictions come from the map (codes as stored) and from the map
// corrections (the shared ones, and the user's own).
#include "DataCore/Database/roads/CrossingPaths.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/blocks/FastFlags.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/records/MapPatchIndex.h"
#include "DataCore/Database/roads/Connectors.h"
#include "DataCore/Database/roads/RoadQueries.h"
#include "DataCore/Database/streets/Location.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/geometry/Headings.h"

// Unused slots hold KNoRoad. iLineCount says how many at the front are in use, and both arrays are
// filled in step, so slot k of each names the same line from its two ends.
TCrossingPath::TCrossingPath() {
    std::fill(std::begin(iForward), std::end(iForward), KNoRoad);
    std::fill(std::begin(iBackward), std::end(iBackward), KNoRoad);
}

bool TCrossingPath::HasSameLines(const TCrossingPath& aOther) const {
    // Comparing the forward references is enough: a line reference taken from the entry node
    // already fixes which line it is and so where it ends. Flags, length and restrictions play no
    // part.
    return iLineCount == aOther.iLineCount && std::equal(iForward, iForward + iLineCount, aOther.iForward);
}

// An entry is identified by its carrying line and code together, since one line can carry several
// codes and the same code can stand on several lines. Gives the first match, or -1.
int32_t TCrossingPath::FindRestriction(TRoadID aLine, uint32_t aCode) const {
    for (int32_t i = 0; i < iRestrictionCount; ++i)
        if (iRestrictions[i].iLine == aLine && iRestrictions[i].iCode == aCode) return i;
    return -1;
}

namespace {

using TPathList = CSimpleArray<TCrossingPath>;

// A 32-bit code holds at most eight 4-bit values.
constexpr int32_t KMaxCodeValues = 8;

int32_t NodeOf(TRoadID aRef) { return int32_t(aRef & 0x0FFFFFFFu); }
int32_t IndexOf(TRoadID aRef) { return int32_t(aRef >> 28); }
// Brings a difference of headings into -179 to 180, so that a turn across north stays small: 10 -
// 350 = -340 becomes 20. A half turn comes out as 180, never -180.
int32_t Fold180(int32_t aDegrees) {
    while (aDegrees > 180) aDegrees -= 360;
    while (aDegrees < -179) aDegrees += 360;
    return aDegrees;
}

// Adds a line to a path: its reference from where the path enters it and
// from where it leaves it.
void AddLine(TCrossingPath& aPath, TRoadID aForward, TRoadID aBackward) {
    // There is no bounds check here: callers must make sure that iLineCount is below
    // KMaxPathLines. PrependLine has the same precondition.
    aPath.iForward[aPath.iLineCount] = aForward;
    aPath.iBackward[aPath.iLineCount] = aBackward;
    ++aPath.iLineCount;
}

// The same with the line put in front.
void PrependLine(TCrossingPath& aPath, TRoadID aForward, TRoadID aBackward) {
    // The ranges overlap, so this has to be memmove. Both arrays shift together to keep each
    // line's two references in the same slot.
    std::memmove(aPath.iForward + 1, aPath.iForward, sizeof(TRoadID) * size_t(aPath.iLineCount));
    std::memmove(aPath.iBackward + 1, aPath.iBackward, sizeof(TRoadID) * size_t(aPath.iLineCount));
    aPath.iForward[0] = aForward;
    aPath.iBackward[0] = aBackward;
    ++aPath.iLineCount;
}

// The code naming a path's lines before its last one, walking back: the
// line just before the last in the lowest value, the first in the highest.
uint32_t CodeOfPath(const TCrossingPath& aPath) {
    // Each value is the line's index at the node where the path leaves it, plus 1, so that 0 can
    // mark the end of the code. With three lines whose first two have backward indices 2 and 0,
    // the code grows from 3 to 0x31. The last line is left out because it is the one that carries
    // the code.
    uint32_t code = 0;
    for (int32_t j = 0; j + 1 < aPath.iLineCount; ++j) code = code << 4 | uint32_t(IndexOf(aPath.iBackward[j]) + 1);
    return code;
}

// Keeps the state at the time of listing. KPathBlocked is set here and not cleared again, so
// PropagatePathRestrictions can compare it with the blocking flags a path has later and tell what
// has changed.
void MarkBlocked(TCrossingPath& aPath) {
    if (aPath.iFlags & KPathBlockingFlags) aPath.iFlags |= KPathBlocked;
}

// Pending paths are taken from the end of the list, so that the shortest
// goes first. aFirst is the first pending path.
int32_t PendingPlace(const TPathList& aList, int32_t aFirst, const TCrossingPath& aPath, bool aByConnectorFlags) {
    // Finds the index to insert at, so the pending part runs from longest to shortest. With
    // pending lengths 90 and 40, a path of 60 goes between them. A path of equal length goes
    // behind the ones already there and is therefore taken before them.
    const uint32_t mine = aPath.iFlags & (KPathConnectorOneWay | KPathConnectorClosed);
    for (int32_t i = aFirst; i < aList.Count(); ++i) {
        const TCrossingPath& other = aList[i];
        const uint32_t theirs = other.iFlags & (KPathConnectorOneWay | KPathConnectorClosed);
        const bool shorter = other.iLength < aPath.iLength;
        if (!aByConnectorFlags) {
            // Without the connector flags, length alone decides the order.
            if (shorter) return i;
        } else if (mine == 0) {
            // An unflagged path passes over all flagged ones and so ends up nearer the end of the
            // list. It is taken before them even when it is longer.
            if (theirs == 0 && shorter) return i;
        } else if (theirs == 0 || (theirs == mine && shorter)) {
            // A flagged path goes in front of the first unflagged one, which puts it off until
            // those are used up. Lengths are compared just between paths with the same flags.
            return i;
        }
    }
    return aList.Count();
}

// The headings a line leaves its first node with and arrives at its second.
bool LineHeadings(CData& aData, int32_t aFrom, int32_t aTo, int16_t& aLeaving, int16_t& aArriving) {
    // The order of the nodes gives the direction of travel, so swapping them gives the headings of
    // the opposite way. False means that a node could not be read or that no line was found
    // between the two.
    TNodeRec a, b;
    if (!aData.ReadNode(aFrom, &a) || !aData.ReadNode(aTo, &b)) return false;
    return aData.GetLineEndAngles(a, b, &aLeaving, &aArriving) != KNoRoad;
}

// The map's codes of a line as the restrictions see them: as stored, with
// the shared corrections, and with the user's own as well.
struct TCodeSet {
    uint32_t iCodes[KRestrictionCodeSlots];
    int32_t iCount = 0;
    bool iUsed[KRestrictionCodeSlots] = {};

    void Take(const TLineRec& aLine) {
        // Codes beyond the slots are dropped, and a line without data yields zeros, which
        // CoveredLines treats as covering nothing. The codes are copied, so the caller may reuse
        // the buffer behind the line afterwards.
        iCount = std::min<int32_t>(aLine.iCount, KRestrictionCodeSlots);
        const auto* words = static_cast<const uint32_t*>(aLine.iData);
        for (int32_t i = 0; i < iCount; ++i) iCodes[i] = words ? words[i] : 0;
    }
    // Marks the first unused copy of a code used: its index, -1 when none.
    int32_t Use(uint32_t aCode) {
        for (int32_t i = 0; i < iCount; ++i)
            if (!iUsed[i] && iCodes[i] == aCode) {
                // Marking a single copy pairs duplicates one to one: if the map holds a code twice
                // and the corrected set once, the second lookup fails and is seen as a difference.
                iUsed[i] = true;
                return i;
            }
        return -1;
    }
};

// The walk back from the carrying line at aPosition: how many path lines
// the code names, 0 when it does not cover the path.
int32_t CoveredLines(const TCrossingPath& aPath, int32_t aPosition, uint32_t aCode, bool aCorrection) {
    int32_t compared = 0;
    for (uint32_t rest = aCode; rest != 0; rest >>= 4) {
        const int32_t j = aPosition - 1 - compared;
        if (j < 0 || (rest & 0xF) != uint32_t(IndexOf(aPath.iBackward[j]) + 1)) return 0;
        ++compared;
        // A correction's code ends with a marker that names no line.
        if (aCorrection && ((rest >> 4) == 14 || (rest >> 4) == 15)) return 0;
        if (compared > KMaxCodeValues) return 0;
    }
    return compared;
}

bool AddEntry(TCrossingPath& aPath, const TCrossingRestriction& aEntry) {
    // A full list leaves the entry out. ClassifyPathRestrictions does not look at the result and
    // simply goes on.
    if (aPath.iRestrictionCount >= KMaxPathRestrictions) return false;
    aPath.iRestrictions[aPath.iRestrictionCount++] = aEntry;
    return true;
}

// Inserts an entry after the last entry of the same line, or at the end.
void InsertAfterSameLine(TCrossingPath& aPath, const TCrossingRestriction& aEntry) {
    if (aPath.iRestrictionCount >= KMaxPathRestrictions) return;
    // Keeps the entries of one carrying line next to each other. Entries behind the place move up
    // by one, so a reference or index into the list held by the caller may afterwards mean another
    // entry.
    int32_t at = aPath.iRestrictionCount;
    for (int32_t i = aPath.iRestrictionCount - 1; i >= 0; --i)
        if (aPath.iRestrictions[i].iLine == aEntry.iLine) {
            at = i + 1;
            break;
        }
    std::memmove(aPath.iRestrictions + at + 1, aPath.iRestrictions + at,
                 sizeof(TCrossingRestriction) * size_t(aPath.iRestrictionCount - at));
    aPath.iRestrictions[at] = aEntry;
    ++aPath.iRestrictionCount;
}

// Whether a side street runs beside the approach as its other carriageway:
// aArrive can only be driven towards its node, aLeave only away from its
// own, both carry one name and they lie side by side.
int32_t IsTurnBack(CData& aData, TLineRec& aArrive, TLineRec& aLeave, int32_t aGapClass) {
    // Bits 0x18 give the direction as counted from the line's own node: 0x10 is drivable towards
    // the node only, 0x08 away from it only, and both together closed. Both lines must therefore
    // be read from the crossing's side, or the test is reversed.
    if ((aData.GetLineFlags(aArrive) & 0x18) != 0x10 || (aData.GetLineFlags(aLeave) & 0x18) != 0x08) return 0;
    if (aData.GetLineNameId(aArrive) != aData.GetLineNameId(aLeave)) return 0;
    // Classes above 8 get no gap at all here, where RoadClassLimit alone would give 50.
    const int32_t gap = aGapClass > 8 ? 0 : RoadClassLimit(aGapClass);
    int32_t heading = 0;
    const int32_t parallel = aData.AreLinesParallel(aArrive, aLeave, gap, &heading);
    // A failed parallel test becomes KErrMapRead, so callers must check for a negative result
    // before they use it as yes or no.
    return parallel < 0 ? KErrMapRead : parallel;
}

} // namespace

// Rebuilds the path's entries from nothing, so it may be called again on a copied path. For each
// line after the first, it compares three versions of the line's codes and records where each
// covering code comes from in iState and iChanges. KPathRestricted then follows from the states.
// On an error the entries may be incomplete.
int32_t CData::ClassifyPathRestrictions(TCrossingPath& aPath) {
    aPath.iRestrictionCount = 0;
    aPath.iFlags &= ~KPathRestricted;
    for (int32_t i = aPath.iLineCount - 1; i >= 1; --i) {
        // Codes belong to the line as counted from the node where the path leaves it. The first
        // line is not visited, as no line comes before it for a code to name.
        const TRoadID carrier = aPath.iBackward[i];
        TNodeRec node;
        if (!ReadNode(NodeOf(carrier), &node)) return KErrMapRead;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(node, ELineReadStoredTurnCodes, lines, KMaxNodeLines);
        if (n < 0 || IndexOf(carrier) >= n) return KErrMapRead;
        TLineRec line = lines[IndexOf(carrier)];
        TCodeSet map, shared, all;
        map.Take(line);
        if (!iPatchIndex) {
            // No corrections: the map's codes stand as they are.
            shared = map;
            all = map;
        } else {
            uint32_t words[KRestrictionCodeSlots];
            std::copy(map.iCodes, map.iCodes + map.iCount, words);
            line.iData = words;
            line.iCount = uint8_t(map.iCount);
            // The lookup works on a local copy of the map's codes. A result of 0 is taken as no
            // change. Otherwise the map's codes are put back first, so that the second lookup
            // starts from the map and not from the shared result.
            if (iPatchIndex->GetLineRestrictionCodes(line, 1, 0) != 0) {
                shared.Take(line);
                std::copy(map.iCodes, map.iCodes + map.iCount, words);
                line.iData = words;
                line.iCount = uint8_t(map.iCount);
            } else {
                shared = map;
            }
            iPatchIndex->GetLineRestrictionCodes(line, 0, 0);
            all.Take(line);
        }
        const TCodeSet userCodes = all;  // the user's codes by their place, for the store's values
        auto entry = [&](uint32_t aCode, int32_t aLines, uint8_t aState, uint8_t aChanges) {
            TCrossingRestriction r;
            r.iLine = carrier;
            r.iCode = aCode;
            r.iState = aState;
            r.iChanges = aChanges;
            // The position is the carrying line's index, and the span counts that line too. A code
            // at position 2 covering one line gets span 2, so its first line is 2 - 2 + 1 = 1.
            // Other methods rely on this sum.
            r.iPosition = uint8_t(i);
            r.iSpan = uint8_t(aLines + 1);
            AddEntry(aPath, r);
        };
        // First the map's own codes. Each takes its copy out of the other two sets, so that what
        // is left there afterwards was added by corrections. The four cases are in both sets, in
        // the shared set alone, in the full set alone, and in neither.
        for (int32_t k = 0; k < map.iCount; ++k) {
            const uint32_t code = map.iCodes[k];
            const int32_t covered = CoveredLines(aPath, i, code, false);
            if (covered == 0) continue;
            const bool inShared = shared.Use(code) >= 0, inAll = all.Use(code) >= 0;
            if (inShared && inAll) entry(code, covered, 0x01, 0x0C);
            else if (inShared) entry(code, covered, 0x11, 0x1C);
            else if (inAll) entry(code, covered, 0x0D, 0x14);
            else entry(code, covered, 0x09, 0x14);
        }
        // Codes the shared corrections add to the map. They also take their copy out of the full
        // set, or the next loop would record them a second time.
        for (int32_t k = 0; k < shared.iCount; ++k) {
            if (shared.iUsed[k]) continue;
            const uint32_t code = shared.iCodes[k];
            const int32_t covered = CoveredLines(aPath, i, code, false);
            if (covered == 0) continue;
            shared.iUsed[k] = true;
            if (all.Use(code) >= 0) entry(code, covered, 0x02, 0x08);
            else entry(code, covered, 0x12, 0x28);
        }
        // What is still unused came with the user's corrections. Without a patch index this loop
        // adds nothing: the full set equals the map's, its covering codes are used up by now, and
        // the remaining ones fail here too.
        for (int32_t k = 0; k < all.iCount; ++k) {
            if (all.iUsed[k]) continue;
            const uint32_t code = all.iCodes[k];
            const int32_t covered = CoveredLines(aPath, i, code, true);
            if (covered == 0) continue;
            all.iUsed[k] = true;
            int32_t index = 0;
            while (index < userCodes.iCount && userCodes.iCodes[index] != code) ++index;
            // The value is looked up by the code's first place in the set, so a duplicate gets the
            // place of the earlier copy.
            const int32_t stored = iPatchIndex ? iPatchIndex->GetRestrictionValue({index, code}, carrier) : 255;
            entry(code, covered, 0x04, stored == 1 ? 2 : 1);
        }
    }
    for (int32_t k = 0; k < aPath.iRestrictionCount; ++k) {
        const uint8_t state = aPath.iRestrictions[k].iState;
        // Bit 0x04 counts by itself, 0x02 unless 0x10 is set, and 0x01 unless 0x08 or 0x10 is set.
        // So 0x01, 0x02, 0x04 and 0x0D restrict the path, while 0x09, 0x11 and 0x12 do not. One
        // such entry is enough.
        if ((state & 0x04) || ((state & 0x02) && !(state & 0x10)) || ((state & 0x01) && !(state & 0x18)))
            aPath.iFlags |= KPathRestricted;
    }
    return 0;
}

// Searches outwards from the crossing, with one list for both kinds of path: finished ones at the
// front, counted by done, and pending ones behind them. A short connector extends a pending path,
// and any other drivable line finishes it. aLines receives the approach line and then the exits
// that can be driven.
int32_t CData::ListCrossingPaths(const TLocation& aCrossing, CRoadNodes& aLines, TPathList& aPaths) {
    // The crossing is the location's node at its map point.
    const bool firstAtPoint = aCrossing.iNode.iX == aCrossing.iPoint.x && aCrossing.iNode.iY == aCrossing.iPoint.y;
    const int32_t crossing = firstAtPoint ? aCrossing.iNode.iId : aCrossing.iSecondNode.iId;
    const int32_t approach = firstAtPoint ? aCrossing.iSecondNode.iId : aCrossing.iNode.iId;
    aPaths.Reset();
    int16_t leaving = 0, startHeading = 0;
    if (!LineHeadings(*this, approach, crossing, leaving, startHeading)) return KErrMapRead;
    TNodeRec crossingNode;
    if (!ReadNode(crossing, &crossingNode)) return KErrMapRead;
    TLineRec approachLine;  // counted from the crossing
    const int32_t atCrossing = FindLineIndexToNode(&approachLine, crossingNode, approach);
    // The line needs its index at both ends, as a path stores it once from each node.
    const int32_t atApproach = FindLineIndexAtNode(approach, crossing);
    if (atCrossing < 0 || atApproach < 0) return KErrMapRead;

    TCrossingPath seed;
    AddLine(seed, MakeRoadID(approach, atApproach), MakeRoadID(crossing, atCrossing));
    if (aLines.Append(seed.iForward[0]) != 0) return KErrNoMemory;
    CFastFlags marked;
    if (marked.Init(std::max<uint32_t>(NodeCount(), 1), BlockPool(), nullptr, 1) != 0) return KErrNoMemory;
    // With the approach node marked, no path leads back to it.
    marked.Set(uint32_t(approach));
    if (aPaths.Append(seed) != 0) return KErrNoMemory;

    int32_t done = 0;  // finished paths, kept at the front of the list
    while (aPaths.Count() > done) {
        // Must be a copy, because the entry is deleted at once and later insertions move the list.
        const TCrossingPath path = aPaths[aPaths.Count() - 1];
        aPaths.DeleteRange(aPaths.Count() - 1, 1);
        const int32_t at = NodeOf(path.iBackward[path.iLineCount - 1]);
        // Several pending paths may end at one node. The first one taken wins, which is the
        // shortest among those with equal connector flags, and the others are dropped. Other ways
        // to the same exit are found by ListAlternativePaths.
        if (marked.IsSet(uint32_t(at))) continue;
        marked.Set(uint32_t(at));
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeAndLines(*this, at, node, lines);
        if (n < 0) return KErrMapRead;
        for (int32_t i = 0; i < n; ++i) {
            TLineRec& line = lines[i];
            if (marked.IsSet(uint32_t(line.iTo)) || !IsDrivableLine(line)) continue;
            if (path.iLineCount >= KMaxPathLines) break;
            const int32_t back = FindLineIndexAtNode(line.iTo, at);
            if (back < 0) return KErrMapRead;
            TCrossingPath copy = path;
            AddLine(copy, MakeRoadID(at, i), MakeRoadID(line.iTo, back));
            const uint32_t flags = GetLineFlags(line);
            // A connector needs one more slot after it for the exit line. When just one slot is
            // left, the line is treated as an exit even if it is short.
            const int32_t shortConnector = path.iLineCount < KMaxPathLines - 1 ? IsShortConnector(*this, line) : 0;
            if (shortConnector < 0) return KErrMapRead;
            if (shortConnector) {
                // The line is counted from the node the path stands on, so 0x10 means it would be
                // driven against its direction. Such paths are kept and flagged, not skipped, so
                // that the result can show why they are blocked.
                if ((flags & 0x18) == 0x18) copy.iFlags |= KPathConnectorClosed;
                else if (flags & 0x10) copy.iFlags |= KPathConnectorOneWay;
                // The length is held in 16 bits and stops at 0xFFFF instead of wrapping, which
                // would make a long path look short. The approach and exit lines are not counted.
                copy.iLength = uint16_t(std::min<int32_t>(copy.iLength + line.iLength, 0xFFFF));
                if (aPaths.InsertAt(PendingPlace(aPaths, done, copy, true), copy) != 0) return KErrNoMemory;
                continue;
            }
            // The exit line.
            if ((flags & 0x18) == 0x18) copy.iFlags |= KPathExitClosed;
            else if (flags & 0x10) copy.iFlags |= KPathExitOneWay;
            // Adds up the turns from one line to the next, starting from the heading on arrival at
            // the crossing. Turns of 90 and 100 give 190, which is cut to 180. Folding the sum
            // would give -170 and put the turn on the other side.
            int32_t previous = startHeading, sum = 0;
            for (int32_t k = 1; k < copy.iLineCount; ++k) {
                const int32_t entry = NodeOf(copy.iForward[k]), far = NodeOf(copy.iBackward[k]);
                int16_t out = 0, in = 0;
                if (!LineHeadings(*this, entry, far, out, in)) return KErrMapRead;
                sum += Fold180(out - previous);
                previous = out;
            }
            copy.iAngle = int16_t(std::clamp(sum, -179, 180));
            const int32_t turnBack = IsTurnBack(*this, approachLine, line, RoadClassOf(approachLine));
            if (turnBack < 0) return KErrMapRead;
            if (turnBack) copy.iFlags |= KPathTurnBack;
            if (ClassifyPathRestrictions(copy) != 0) return KErrMapRead;
            // A restriction on one way through does not close the exit if another way over the
            // connectors is open. Just the flag is cleared, and the entries stay. This has to come
            // before MarkBlocked, which would otherwise record the path as blocked.
            if (copy.iFlags & KPathRestricted) {
                TPathList alternatives(16);
                const int32_t err = ListAlternativePaths(copy, alternatives);
                if (err != 0) return err;
                for (const TCrossingPath& alternative : alternatives)
                    if (!(alternative.iFlags & KPathBlockingFlags)) copy.iFlags &= ~KPathRestricted;
            }
            MarkBlocked(copy);
            // Inserting at the front moves the pending paths up by one, so done must grow with it,
            // or a finished path would be taken as pending.
            if (aPaths.InsertAt(0, copy) != 0) return KErrNoMemory;
            ++done;
            const TRoadID exit = copy.iForward[copy.iLineCount - 1];
            // Looks at the direction flags alone, so an exit closed by a turn restriction is still
            // listed.
            if (!(copy.iFlags & KPathDirectionFlags) && std::find(aLines.begin(), aLines.end(), exit) == aLines.end() &&
                aLines.Append(exit) != 0)
                return KErrNoMemory;
        }
    }

    // Paths that end on a street's one-way carriageway into the crossing
    // while another path turns onto its other carriageway.
    for (TCrossingPath& blocked : aPaths) {
        // Needs the complete list, as the open path may have been found after the blocked one. A
        // path that already turns back onto the approach's own street is left out.
        if (!(blocked.iFlags & KPathDirectionFlags) || (blocked.iFlags & KPathTurnBack)) continue;
        TLineRec last;
        if (ReadLineByRef(&blocked.iForward[blocked.iLineCount - 1], &last, ELineReadPlain) < 0) return KErrMapRead;
        for (const TCrossingPath& open : aPaths) {
            if (open.iFlags & (KPathDirectionFlags | KPathTurnBack)) continue;
            TLineRec other;
            if (ReadLineByRef(&open.iForward[open.iLineCount - 1], &other, ELineReadPlain) < 0) return KErrMapRead;
            // Here the blocked path's exit takes the arriving part and the open path's exit the
            // leaving part, each read from the node where its path enters it.
            const int32_t turnBack = IsTurnBack(*this, last, other, RoadClassOf(other));
            if (turnBack < 0) return KErrMapRead;
            if (turnBack) blocked.iFlags |= KPathOtherTurnsBack;
        }
    }
    return 0;
}

// Lists the other ways from the same approach line to the same exit line, without aPath itself.
// Unlike the main search it does not mark nodes for all paths together, so two ways may share a
// node. The number of lines in a path keeps the search finite.
int32_t CData::ListAlternativePaths(const TCrossingPath& aPath, TPathList& aOut) {
    aOut.Reset();
    if (aPath.iLineCount < 2) return 0;
    const TRoadID exit = aPath.iForward[aPath.iLineCount - 1];
    TCrossingPath seed;
    AddLine(seed, aPath.iForward[0], aPath.iBackward[0]);
    if (aOut.Append(seed) != 0) return KErrNoMemory;
    int32_t done = 0;
    while (aOut.Count() > done) {
        const TCrossingPath path = aOut[aOut.Count() - 1];
        aOut.DeleteRange(aOut.Count() - 1, 1);
        const int32_t at = NodeOf(path.iBackward[path.iLineCount - 1]);
        const int32_t previous = NodeOf(path.iForward[path.iLineCount - 1]);
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeAndLines(*this, at, node, lines);
        if (n < 0) return KErrMapRead;
        for (int32_t i = 0; i < n && path.iLineCount < KMaxPathLines; ++i) {
            TLineRec& line = lines[i];
            const uint32_t flags = GetLineFlags(line);
            // Testing 0x10 alone also catches closed lines, which have both bits. An alternative
            // has to be drivable, so these lines are skipped here and not flagged.
            if (!IsDrivableLine(line) || (flags & 0x10) || line.iTo == previous) continue;
            bool reached = false;
            // Keeps a path from going round in a loop, by refusing nodes where one of its own
            // lines already ended.
            for (int32_t k = 0; k < path.iLineCount; ++k) reached |= NodeOf(path.iBackward[k]) == line.iTo;
            if (reached) continue;
            const int32_t back = FindLineIndexAtNode(line.iTo, at);
            if (back < 0) return KErrMapRead;
            TCrossingPath copy = path;
            AddLine(copy, MakeRoadID(at, i), MakeRoadID(line.iTo, back));
            // Tested before the connector check, since the exit is usually no short connector, and
            // a path must end once it gets there.
            if (MakeRoadID(at, i) == exit) {
                if (copy.HasSameLines(aPath)) continue;
                // Approach and exit are the same, so the turn is the same whichever connectors lie
                // between, and the angle is not worked out again.
                copy.iAngle = aPath.iAngle;
                copy.iFlags |= aPath.iFlags & KPathTurnBack;
                if (ClassifyPathRestrictions(copy) != 0) return KErrMapRead;
                MarkBlocked(copy);
                if (aOut.InsertAt(0, copy) != 0) return KErrNoMemory;
                ++done;
                continue;
            }
            // Two free slots are needed, one for this connector and one for the exit.
            if (path.iLineCount >= KMaxPathLines - 1) continue;
            const int32_t shortConnector = IsShortConnector(*this, line);
            if (shortConnector < 0) return KErrMapRead;
            if (!shortConnector) continue;
            copy.iLength = uint16_t(std::min<int32_t>(copy.iLength + line.iLength, 0xFFFF));
            // Connector flags need not be considered, as lines that would set them were skipped
            // above.
            if (aOut.InsertAt(PendingPlace(aOut, done, copy, false), copy) != 0) return KErrNoMemory;
        }
    }
    return 0;
}

int32_t CData::ListPathsIntoTail(const TCrossingPath& aPath, int32_t aTailStart, TPathList& aOut) {
    aOut.Reset();
    if (aTailStart < 0 || aTailStart >= aPath.iLineCount) return 0;
    TCrossingPath seed;
    for (int32_t k = aTailStart; k < aPath.iLineCount; ++k) AddLine(seed, aPath.iForward[k], aPath.iBackward[k]);
    seed.iAngle = aPath.iAngle;
    CFastFlags marked;
    if (marked.Init(std::max<uint32_t>(NodeCount(), 1), BlockPool(), nullptr, 1) != 0) return KErrNoMemory;
    for (int32_t k = 0; k < seed.iLineCount; ++k) marked.Set(uint32_t(NodeOf(seed.iBackward[k])));
    // Also closes the nodes of the path's own way in, so that it is not found again. The node
    // where the tail begins must stay unmarked, because the search starts there.
    for (int32_t k = 0; k < aTailStart; ++k) marked.Set(uint32_t(NodeOf(aPath.iForward[k])));
    // The heading on leaving the tail's last line's first node along it.
    const TRoadID lastRef = seed.iForward[seed.iLineCount - 1];
    int16_t startHeading = 0, arriving = 0;
    if (!LineHeadings(*this, NodeOf(lastRef), NodeOf(seed.iBackward[seed.iLineCount - 1]), startHeading, arriving))
        return KErrMapRead;
    TLineRec reference;
    if (ReadLineByRef(&lastRef, &reference, ELineReadPlain) < 0) return KErrMapRead;
    if (aOut.Append(seed) != 0) return KErrNoMemory;

    int32_t done = 0;
    while (aOut.Count() > done) {
        const TCrossingPath path = aOut[aOut.Count() - 1];
        aOut.DeleteRange(aOut.Count() - 1, 1);
        const int32_t at = NodeOf(path.iForward[0]);
        if (marked.IsSet(uint32_t(at))) continue;
        marked.Set(uint32_t(at));
        TNodeRec node;
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeAndLines(*this, at, node, lines);
        if (n < 0) return KErrMapRead;
        for (int32_t i = 0; i < n && path.iLineCount < KMaxPathLines; ++i) {
            TLineRec& line = lines[i];
            const uint32_t flags = GetLineFlags(line);
            // The walk goes against the direction of travel, so the test is the reverse of the one
            // in ListAlternativePaths: a line that can be driven only away from this node cannot
            // lead into it.
            if (marked.IsSet(uint32_t(line.iTo)) || !IsDrivableLine(line) || (flags & 0x18) == 0x18 || (flags & 0x08))
                continue;
            const int32_t back = FindLineIndexAtNode(line.iTo, at);
            if (back < 0) return KErrMapRead;
            TCrossingPath copy = path;
            // The far node is where traffic enters the line, so the forward reference is the one
            // counted from there, the reverse of what the forward searches pass to AddLine.
            PrependLine(copy, MakeRoadID(line.iTo, back), MakeRoadID(at, i));
            const int32_t shortConnector = path.iLineCount < KMaxPathLines - 1 ? IsShortConnector(*this, line) : 0;
            if (shortConnector < 0) return KErrMapRead;
            if (shortConnector) {
                copy.iLength = uint16_t(std::min<int32_t>(copy.iLength + line.iLength, 0xFFFF));
                if (aOut.InsertAt(PendingPlace(aOut, done, copy, false), copy) != 0) return KErrNoMemory;
                continue;
            }
            int16_t leaving = 0, arrival = 0;
            if (!LineHeadings(*this, line.iTo, at, leaving, arrival)) return KErrMapRead;
            // Measured directly between arriving on the new approach and leaving onto the tail's
            // last line, not added up over the connectors.
            copy.iAngle = int16_t(SignedAngleDifference(startHeading, arrival));
            const int32_t turnBack = IsTurnBack(*this, line, reference, RoadClassOf(reference));
            if (turnBack < 0) return KErrMapRead;
            if (turnBack) copy.iFlags |= KPathTurnBack;
            if (ClassifyPathRestrictions(copy) != 0) return KErrMapRead;
            MarkBlocked(copy);
            if (aOut.InsertAt(0, copy) != 0) return KErrNoMemory;
            ++done;
        }
    }
    return 0;
}

// The line and code come from aPath as a whole, but the entry is kept in aTarget. The two may be
// the same path, or aPath may be an alternative whose entry aTarget holds for it.
void SetPathRestrictionEntry(const TCrossingPath& aPath, TCrossingPath& aTarget, int32_t aValue) {
    if (aPath.iLineCount < 1) return;
    const TRoadID line = aPath.iBackward[aPath.iLineCount - 1];
    const uint32_t code = CodeOfPath(aPath);
    const bool added = aValue == 1 || aValue == 2;
    const int32_t found = aTarget.FindRestriction(line, code);
    if (found >= 0) {
        TCrossingRestriction& r = aTarget.iRestrictions[found];
        // Values 1 and 2 set state 0x04, others set 0x10. An entry with state 0x01 and changes
        // 0x0C becomes 0x05 and 0x0D with value 1, or 0x11 and 0x1C with value 0x10.
        r.iState |= added ? 0x04 : 0x10;
        r.iChanges |= uint8_t(aValue);
        if (aValue == 1) r.iState &= uint8_t(~0x10);
        else if (aValue == 2) r.iChanges &= uint8_t(~0x01);
        else r.iChanges &= uint8_t(~0x03);
        return;
    }
    TCrossingRestriction r;
    r.iLine = line;
    r.iCode = code;
    r.iState = added ? 0x04 : 0x10;
    r.iChanges = uint8_t(aValue);
    // 255 says that the carrying line has no position in aTarget, because the entry describes
    // another way. PropagatePathRestrictions and AddMirrorRestrictions both test for it before
    // they calculate with the position.
    r.iPosition = aPath.HasSameLines(aTarget) ? uint8_t(aPath.iLineCount - 1) : 255;
    r.iSpan = uint8_t(aPath.iLineCount);
    InsertAfterSameLine(aTarget, r);
}

// Compares KPathBlocked, set at listing, with the blocking flags the paths have now, and writes
// the differences into their entries. It expects paths from ListCrossingPaths whose flags were
// changed since. The flags themselves are not touched, so they read the same for later paths in
// the loop.
int32_t CData::PropagatePathRestrictions(TPathList& aPaths) {
    for (int32_t p = 0; p < aPaths.Count(); ++p) {
        TCrossingPath& path = aPaths[p];
        const uint32_t flags = path.iFlags;
        if ((flags & KPathBlocked) && !(flags & KPathBlockingFlags)) {
            // The restriction was lifted: on this way and on its alternatives.
            SetPathRestrictionEntry(path, path, 1);
            TPathList alternatives(16);
            const int32_t err = ListAlternativePaths(path, alternatives);
            if (err != 0) return err;
            for (const TCrossingPath& alternative : alternatives)
                if (!(alternative.iFlags & KPathBlockingFlags)) SetPathRestrictionEntry(alternative, path, 1);
            continue;
        }
        if ((flags & KPathBlocked) || !(flags & KPathRestricted) || (flags & KPathDirectionFlags)) continue;
        // Newly restricted.
        for (int32_t e = 0; e < path.iRestrictionCount; ++e) {
            TCrossingRestriction& r = path.iRestrictions[e];
            // An entry that spans the whole path is left to the last step below, which finds it by
            // the same line and code. Bit 0x10 shows that an entry has been handled.
            if (r.iSpan >= path.iLineCount || (r.iChanges & 0x10)) continue;
            r.iState |= 0x10;
            r.iChanges |= 0x10;
            // Copied because writing the tails inserts into this same path and can move the entry
            // that r refers to.
            const TRoadID line = r.iLine;
            const uint32_t code = r.iCode;
            const uint8_t position = r.iPosition, span = r.iSpan;
            for (int32_t q = 0; q < aPaths.Count(); ++q) {
                TCrossingPath& other = aPaths[q];
                const bool restricted = (other.iFlags & KPathBlocked) && (other.iFlags & KPathRestricted) &&
                                        !(other.iFlags & KPathDirectionFlags);
                // Other paths still blocked by this same code get an entry of their own over their
                // whole length, so they do not depend on the shorter one.
                if (q != p && restricted && other.FindRestriction(line, code) >= 0) SetPathRestrictionEntry(other, other, 2);
            }
            if (position != 255 && position >= span) {
                TPathList tails(16);
                const int32_t err = ListPathsIntoTail(path, position - span + 1, tails);
                if (err != 0) return err;
                for (const TCrossingPath& tail : tails)
                    if (tail.FindRestriction(line, code) >= 0) SetPathRestrictionEntry(tail, path, 2);
            }
        }
        int32_t value = 0;
        bool fromUser = false, shared = false, map = false;
        for (int32_t e = 0; e < path.iRestrictionCount; ++e) {
            const uint8_t changes = path.iRestrictions[e].iChanges;
            fromUser |= (changes & 0x04) != 0;
            shared |= (changes & 0x08) != 0;
            map |= (changes & 0x01) != 0;
        }
        // Change bit 0x04 on some entry gives 0x10 and takes precedence over 0x08, which gives
        // 0x20. Bit 0x01 adds 0x40 to either, so changes of 0x08 and 0x01 together give 0x60. The
        // value is never 1 or 2, so the entry gets state 0x10.
        value = fromUser ? 0x10 : shared ? 0x20 : 0;
        if (map) value |= 0x40;
        SetPathRestrictionEntry(path, path, value);
    }
    return 0;
}

// Adds the same restriction for the opposite direction of travel. The mirrors are gathered first
// and inserted afterwards, because inserting moves the entries being read.
int32_t CData::AddMirrorRestrictions(TPathList& aPaths) {
    for (TCrossingPath& path : aPaths) {
        TCrossingRestriction mirrors[KMaxPathRestrictions];
        int32_t count = 0;
        for (int32_t e = 0; e < path.iRestrictionCount; ++e) {
            const TCrossingRestriction& r = path.iRestrictions[e];
            // Bits 0x04 and 0x08 alone are not enough: changes of 0x0C are passed over and 0x1C is
            // mirrored. Bit 0x80 marks a mirror, which must not be mirrored back.
            if ((r.iChanges & 0x80) || !(r.iChanges & (0x01 | 0x02 | 0x10 | 0x20 | 0x40))) continue;
            TCrossingRestriction m = r;
            if (ReversePathCode(m.iCode, r.iCode, r.iLine, m.iLine) != 0) return KErrMapRead;
            m.iState |= 0x04;
            m.iChanges |= 0x80;
            // Seen from the other direction, the carrying line is the first line of the span:
            // position 2 with span 2 becomes 1.
            m.iPosition = r.iPosition == 255 ? 255 : uint8_t(r.iPosition - r.iSpan + 1);
            mirrors[count++] = m;
        }
        // A mirror already held (from an earlier call) is not added twice.
        for (int32_t k = 0; k < count && path.iRestrictionCount < KMaxPathRestrictions; ++k)
            if (path.FindRestriction(mirrors[k].iLine, mirrors[k].iCode) < 0) InsertAfterSameLine(path, mirrors[k]);
    }
    return 0;
}

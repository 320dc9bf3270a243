// Locations filled from the open map: a position snapped to the nearest node
// or line, a location put on a road reference or between two nodes, moved to
// the middle of its line or street, turned into a street location, the
// street name at a point, and where a location lies in a list of roads.
//
// Conventions: on a line (kinds 3 and 4) the first node is the line's
// higher-numbered end, the stored line is the record read there and the map
// point lies on the line's shape; a node location (kind 1) has its map point
// at the node and no second node or line.
#include <algorithm>
#include <climits>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/names/NameMatching.h"
#include "DataCore/Database/names/StreetNames.h"
#include "DataCore/Database/records/Lines.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/streets/RoadFinder.h"
#include "DataCore/Database/streets/Streets.h"
#include "foundation/active/Errors.h"
#include "foundation/geometry/MapDistance.h"

namespace {

// Puts aLocation (kind 4) aMetres along the line from the node aFirst to
// aSecond (-1: at its middle), with the entered point there too. 0,
// -9000 when a record cannot be read, -1 when no point is found on it.
int32_t PlaceAlongLine(CData& aData, TLocation& aLocation, int32_t aFirst, int32_t aSecond, int32_t aMetres) {
    TNodeRec first, second;
    TLineRec line;
    if (!aData.ReadNode(aFirst, &first) || !aData.ReadNode(aSecond, &second) ||
        aData.ReadLineToNode(&line, first, aSecond, ELineReadPlain) < 0)
        return KErrGeneral;
    TPoint at;
    const int32_t segment = aData.PointAlongLine(&at, first, second, aMetres, nullptr, nullptr, -1);
    if (segment < 0) return -1;
    // Nothing in aLocation is written before this point, so an unreadable record or a missing
    // point leaves the caller's location as it was.
    aLocation.iNode = first;
    aLocation.iSecondNode = second;
    aLocation.iLine = WithoutBuffers(line);
    aLocation.iPoint = aLocation.iEntered = at;
    aLocation.iSegment = segment;
    aLocation.iKind = ELocationOnLineByAddress;
    return 0;
}

constexpr int32_t KSnapMetres = 3;         // a point this near a node is at the node
constexpr int32_t KStreetStreetWalk = 64;  // nodes walked each way to find a street's middle
constexpr int32_t KStreetFlags = KWalkConnectors | KWalkLineMode;
constexpr int32_t KCityCentreLink = 12;

TPoint At(const TNodeRec& aNode) { return TPoint(aNode.iX, aNode.iY); }

// The id is set to -1 explicitly because that is the mark for no node; the remaining fields take
// the record's defaults.
void NoNode(TNodeRec& aNode) {
    aNode = TNodeRec();
    aNode.iId = -1;
}

// A line running straight along one axis would give a rectangle without width or height, so that
// side is widened by one unit: two nodes both at x 100 give left 100 and right 101.
void NodeBounds(TRect& aRect, const TNodeRec& aA, const TNodeRec& aB) {
    aRect = TRect(std::min(aA.iX, aB.iX), std::min(aA.iY, aB.iY), std::max(aA.iX, aB.iX), std::max(aA.iY, aB.iY));
    if (aRect.right == aRect.left) ++aRect.right;
    if (aRect.bottom == aRect.top) ++aRect.bottom;
}

// Only extends the rectangle, so it must already hold real coordinates, as it does after
// NodeBounds.
void Grow(TRect& aRect, const TNodeRec& aNode) {
    aRect.left = std::min(aRect.left, aNode.iX);
    aRect.top = std::min(aRect.top, aNode.iY);
    aRect.right = std::max(aRect.right, aNode.iX);
    aRect.bottom = std::max(aRect.bottom, aNode.iY);
}

// aPoint is read after the reset, so it must not refer to a field of aLocation; the callers pass a
// local copy for that reason.
void ResetAt(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin) {
    aLocation.Reset();
    aLocation.iKind = ELocationPosition;
    aLocation.iOrigin = aOrigin;
    aLocation.iEntered = aLocation.iPoint = aPoint;
}

} // namespace

// A node location at aNode (its record already in hand).
void CData::SetNodeLocation(TLocation& aLocation, const TNodeRec& aNode, const Tdes* aTitle) {
    // The entered point, the origin, the house number and the bounds are not touched here. The
    // callers in this file run ResetAt first, so the entered point stays where the user of the
    // location put it while the map point moves to the node.
    aLocation.iNode = aNode;
    NoNode(aLocation.iSecondNode);
    aLocation.iLine = TLineRec();
    aLocation.iSegment = -1;
    aLocation.iKind = ELocationNode;
    aLocation.iPoint = At(aNode);
    // A name that cannot be made does not fail the call: the location is still a node, with an
    // empty name.
    if (GetNodeDisplayName(aNode, aLocation.iName, KNodeNameFromLines | KNodeNameKindFallback | KNodeNameAddKind, -1,
                           nullptr) < 0)
        aLocation.iName.SetLength(0);
    if (aTitle) aLocation.iTitle = *aTitle;
}

// Looks up the nearest node and the nearest line separately and lets the distances from the
// entered point decide between them. Returns 1 with a node or line location, or 0 with a plain
// position at the point when neither is found.
int32_t CData::SnapLocationToRoad(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin, const Tdes* aTitle,
                                  int32_t aRadius, int32_t aNameStyle) {
    const TPoint point = aPoint;  // aPoint may be a field of the location being reset
    // The title may be the location's own iTitle, which the reset would empty before it is used,
    // so it is copied first.
    Tbuf<256> titleCopy;
    if (aTitle) titleCopy = *aTitle;
    const Tdes* title = aTitle ? &titleCopy : nullptr;
    ResetAt(aLocation, point, aOrigin);
    TNodeRec nearest;
    const bool haveNode = FindNearestNode(point, &nearest, aRadius) == 1;
    // Without a node the distance is the largest integer, so each comparison below treats the node
    // as farther away than a real distance.
    const int32_t m = haveNode ? MapDistance(point, At(nearest)) : INT32_MAX;
    TNodeRec chosen = nearest;
    TLocation line;
    // The line is built in a separate location, so aLocation is still the plain position from
    // ResetAt if the node turns out to be the better choice.
    if (SetLocationToNearestLine(line, point, aOrigin, title, aRadius, 0, aNameStyle)) {
        const int32_t r = MapDistance(point, At(line.iNode));
        const int32_t t = MapDistance(point, At(line.iSecondNode));
        const int32_t o = MapDistance(point, line.iPoint);
        if (m > KSnapMetres && r > KSnapMetres && t > KSnapMetres && o < m) {
            aLocation = line;
            return 1;
        }
        // An end within 3 m and nearer than the nearest node wins; else the nearest node.
        const bool endWins = (r <= KSnapMetres && r < m) || (t <= KSnapMetres && t < m);
        if (endWins) {
            chosen = r < t ? line.iNode : line.iSecondNode;
        } else if (!haveNode) {
            ResetAt(aLocation, point, aOrigin);
            return 0;
        }
    } else if (!haveNode) {
        ResetAt(aLocation, point, aOrigin);
        return 0;
    }
    SetNodeLocation(aLocation, chosen, title);
    return 1;
}

// Finds the nearest line, turns it to run from its higher-numbered end and fills a kind-3 location
// with the foot of the point on it, the street name and the street's bounds. Returns 1 on success
// and 0 otherwise; the kind is set last, once every lookup has succeeded.
int32_t CData::SetLocationToNearestLine(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin,
                                        const Tdes* aTitle, int32_t aRadius, int32_t aNamedOnly, int32_t aNameStyle) {
    const TPoint point = aPoint;  // aPoint may be a field of the location being reset
    Tbuf<256> titleCopy;
    if (aTitle) titleCopy = *aTitle;
    const Tdes* title = aTitle ? &titleCopy : nullptr;
    aLocation.Reset();
    aLocation.iEntered = aLocation.iPoint = point;
    aLocation.iOrigin = aOrigin;
    TLineRec found;
    TRect piece;
    int32_t pieceIndex = 0;
    if (!FindNearestLineAt(point, &found, &piece, &pieceIndex, aRadius, aNamedOnly)) return 0;
    // The rectangle serves here as a pair of points, not as an area: left/top is one end of the
    // straight piece and right/bottom the other, so its sides may be in either order.
    const TPoint ends[2] = {TPoint(piece.left, piece.top), TPoint(piece.right, piece.bottom)};
    TPoint mapPoint;
    PointToSegment(mapPoint, ends, point);
    TNodeRec first, second;
    TLineRec line = found;
    const int32_t high = std::max(found.iFrom, found.iTo), low = std::min(found.iFrom, found.iTo);
    if (!ReadNode(high, &first) || !ReadNode(low, &second)) return 0;
    // The record was found in the direction from the lower to the higher node, so it is read again
    // from the higher one to match the stored node order.
    if (found.iFrom != high && ReadLineToNode(&line, first, low, ELineReadPlain) < 0) return 0;
    // The piece counted from the line's higher-numbered end.
    TPoint onLine;
    int32_t segment = 0, fromA = 0, toB = 0;
    // Only the segment index is needed from this projection. The map point stays the foot computed
    // on the piece, and pieceIndex is not used because it counts in the direction in which the
    // line was found.
    if (ProjectOnLine(mapPoint, first.iId, second.iId, &onLine, &segment, &fromA, &toB) < 0) return 0;
    aLocation.iPoint = mapPoint;
    aLocation.iSegment = segment;
    aLocation.iDirection = 0;
    aLocation.iNode = first;
    aLocation.iSecondNode = second;
    aLocation.iLine = WithoutBuffers(line);
    // The name lookup and the street collection below each work on their own copy, so neither can
    // alter the record the other starts from.
    TLineRec named = line;
    if (GetLineStreetName(named, aLocation.iName, uint32_t(aNameStyle), nullptr, 0) < 0) {
        aLocation.Reset();
        return 0;
    }
    TLineRec collect = line;
    if (CollectStreet(collect, &aLocation.iName, nullptr, &aLocation.iBounds, KStreetFlags) != 0) {
        aLocation.Reset();
        return 0;
    }
    if (title) aLocation.iTitle = *title;
    aLocation.iKind = ELocationOnLine;
    return 1;
}

int32_t CData::SetLocationOnRoad(TLocation& aLocation, const TPoint& aPoint, int32_t aOrigin, const TRoadID* aRef,
                                 int32_t aSnapToNodes) {
    const TPoint point = aPoint;  // aPoint may be a field of the location being reset
    if (!aRef || *aRef == KNoRoad) return -1;
    ResetAt(aLocation, point, aOrigin);
    TNodeRec first;
    if (!ReadNode(int32_t(*aRef & 0x0FFFFFFFu), &first)) return KErrGeneral;
    const int32_t index = int32_t(*aRef >> 28);
    if (index != 15) {
        aLocation.iKind = ELocationOnLine;
        TLineRec line;
        TNodeRec second;
        bool read = ReadNodeLineAt(first, index, &line, ELineReadPlain) >= 0 && ReadNode(line.iTo, &second);
        // The referenced node is the lower end, so the nodes change places and the line is read
        // from the other end; the projection and the segment index then count from the higher
        // node.
        if (read && line.iFrom < line.iTo) {
            std::swap(first, second);
            read = ReadLineToNode(&line, first, second.iId, ELineReadPlain) >= 0;
        }
        TPoint mapPoint;
        int32_t segment = 0, fromA = 0, toB = 0;
        if (!read || ProjectOnLine(point, first.iId, second.iId, &mapPoint, &segment, &fromA, &toB) < 0) {
            // The entered point is still good, so the location falls back to the plain position
            // that ResetAt made.
            aLocation.iKind = ELocationPosition;
            return KErrGeneral;
        }
        // Distances are taken from the entered point, not from its projection. With snapping on,
        // one end within 3 m is enough to give up the line, and the nearer end becomes the node;
        // on a tie the higher-numbered end stays.
        const int32_t r = MapDistance(point, At(first)), t = MapDistance(point, At(second));
        if (aSnapToNodes && (r <= KSnapMetres || t <= KSnapMetres)) {
            if (t < r) first = second;
        } else {
            aLocation.iNode = first;
            aLocation.iSecondNode = second;
            aLocation.iLine = WithoutBuffers(line);
            aLocation.iPoint = mapPoint;
            aLocation.iSegment = segment;
            TLineRec named = line;
            if (GetLineStreetName(named, aLocation.iName, 0, nullptr, 0) < 0) return KErrGeneral;
            TLineRec collect = line;
            if (CollectStreet(collect, &aLocation.iName, nullptr, &aLocation.iBounds, KStreetFlags) != 0)
                return KErrGeneral;
            return 0;
        }
    }
    // Reached for index 15 and for a point snapped to an end. SetNodeLocation replaces the kind
    // set above and moves the map point onto the node.
    SetNodeLocation(aLocation, first, nullptr);
    return 0;
}

// Projects the point onto the line between two neighbouring nodes. The result is the distance in
// metres from the point to the line, zero or more, or KErrGeneral, so callers must test for a
// negative value and not for non-zero.
int32_t CData::SetLocationOnLineBetween(const TPoint& aPoint, int32_t aNodeA, int32_t aNodeB, TLocation& aLocation) {
    const TPoint point = aPoint;  // aPoint may be a field of the location being reset
    aLocation.Reset();
    aLocation.iEntered = aLocation.iPoint = point;
    TNodeRec first, second;
    if (!ReadNode(std::max(aNodeA, aNodeB), &first) || !ReadNode(std::min(aNodeA, aNodeB), &second))
        return KErrGeneral;
    // Sorting the nodes loses the order in which they were given, so the direction keeps it: from
    // 100 to 250 the stored line starts at 250 and the direction is -1; from 250 to 100 it is 1.
    aLocation.iDirection = aNodeA < aNodeB ? -1 : 1;
    TPoint mapPoint;
    int32_t segment = 0, fromA = 0, toB = 0;
    if (ProjectOnLine(point, first.iId, second.iId, &mapPoint, &segment, &fromA, &toB) < 0) return KErrGeneral;
    TLineRec line;
    if (ReadLineToNode(&line, first, second.iId, ELineReadPlain) < 0) return KErrGeneral;
    aLocation.iPoint = mapPoint;
    aLocation.iSegment = segment;
    aLocation.iOrigin = 9;
    aLocation.iKind = ELocationOnLine;
    aLocation.iNode = first;
    aLocation.iSecondNode = second;
    aLocation.iLine = WithoutBuffers(line);
    TLineRec named = line;
    if (GetLineStreetName(named, aLocation.iName, 0, nullptr, 0) < 0) return KErrGeneral;
    return MapDistance(point, mapPoint);
}

int32_t CData::SetLocationAtLineMiddle(TLocation& aLocation, int32_t aNodeA, int32_t aNodeB) {
    // The -1 asks for the middle. Passing the higher node first gives the node order that line
    // locations use, whichever way round the caller names the ends.
    const int32_t placed = PlaceAlongLine(*this, aLocation, std::max(aNodeA, aNodeB), std::min(aNodeA, aNodeB), -1);
    if (placed != 0) return KErrGeneral;
    aLocation.iDirection = 0;
    return 0;
}

// Moves the location to the middle of its own line. A kind-4 location is left where it is and
// counts as success; since the move itself produces kind 4, a second call changes nothing.
int32_t CData::MoveLocationToLineMiddle(TLocation& aLocation) {
    if (aLocation.iKind == ELocationOnLineByAddress) return 0;
    // The line's own start is used when it is set; the location's node stands in only when the
    // line has no start (-1).
    int32_t from = aLocation.iNode.iId;
    const int32_t to = aLocation.iLine.iTo;
    if (aLocation.iLine.iFrom != -1 && aLocation.iLine.iFrom != from) from = aLocation.iLine.iFrom;
    // A street name may carry a second part after " - ", which no longer fits once the point
    // leaves that spot: "Main St - Oak Ave" becomes "Main St". This must come before the placing,
    // which changes the kind.
    if (aLocation.iKind == ELocationStreet) {
        const int32_t cut = aLocation.iName.FindCodePoints(Tptr(" - "));
        if (cut >= 0) aLocation.iName.SetLength(cut);
    }
    aLocation.ClearHouseNumber();
    return SetLocationAtLineMiddle(aLocation, from, to);
}

// Follows the street outward from both ends of the location's line, adds up the lengths and places
// the location halfway along the whole chain. The bounds grow to cover the nodes visited. Returns
// 0, KErrGeneral, or -1 when no point is found on the middle line.
int32_t CData::MoveLocationToStreetMiddle(TLocation& aLocation) {
    TLineRec own = aLocation.iLine;
    TNodeRec from, to;
    if (!ReadNode(own.iFrom, &from) || !ReadNode(own.iTo, &to)) return KErrGeneral;
    TRect bounds;
    NodeBounds(bounds, from, to);
    const int32_t streetName = GetLineNameId(own);
    const int32_t roadClass = own.iClass & 0xF;
    // The node chain with the lengths between its nodes; starts as the line itself.
    int32_t chain[2 * KStreetStreetWalk + 2];
    // lengths[k] is the length between chain[k] and chain[k + 1]. The chain starts at entries 64
    // and 65 and grows both ways, so 64 steps each way reach entries 0 and 129, exactly the
    // array's ends; KStreetStreetWalk and both sizes must change together.
    int32_t lengths[2 * KStreetStreetWalk + 1];
    int32_t head = KStreetStreetWalk, tail = KStreetStreetWalk + 1;  // chain[head..tail]
    chain[head] = from.iId;
    chain[tail] = to.iId;
    lengths[head] = own.iLength;
    // Tested before a node is added, so a street that closes into a ring ends the walk and its
    // lengths are not counted twice.
    auto inChain = [&](int32_t aNode) { return std::find(chain + head, chain + tail + 1, aNode) != chain + tail + 1; };
    // The first pass goes outward from the line's start and fills downward from head, the second
    // from its end and fills upward from tail. The previous node keeps each pass from turning
    // back.
    for (int32_t way = 0; way < 2; ++way) {
        int32_t at = way == 0 ? from.iId : to.iId;
        int32_t previous = way == 0 ? to.iId : from.iId;
        for (int32_t step = 0; step < KStreetStreetWalk; ++step) {
            TNodeRec node;
            if (!ReadNode(at, &node)) return KErrGeneral;
            Grow(bounds, node);
            TLineRec lines[KMaxNodeLines];
            const int32_t n = ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
            if (n < 0) return KErrGeneral;
            int32_t candidate = -1, candidates = 0;
            bool stop = false;
            for (int32_t i = 0; i < n && !stop; ++i) {
                if (lines[i].iTo == previous) continue;
                // A line of another class ends the walk at this node, unless it is closed both
                // ways, in which case it is ignored as if it were not there.
                if ((lines[i].iClass & 0xF) != roadClass) {
                    if (!IsLineClosedBothWays(GetLineFlags(lines[i]))) stop = true;
                    continue;
                }
                // Where just two lines meet, the other one is the continuation whatever its name.
                // At a larger junction it must carry the street's name id, and an unnamed street
                // (-1) goes no further.
                if (n == 2 || (streetName != -1 && GetLineNameId(lines[i]) == streetName)) {
                    candidate = i;
                    ++candidates;
                }
            }
            // Two or more continuations are as final as none, because the walk does not guess at a
            // fork. The test for exactly one comes before the chain lookup, which would otherwise
            // index lines with -1.
            if (stop || candidates != 1 || inChain(lines[candidate].iTo)) break;
            if (way == 0) {
                chain[--head] = lines[candidate].iTo;
                lengths[head] = lines[candidate].iLength;
            } else {
                lengths[tail] = lines[candidate].iLength;
                chain[++tail] = lines[candidate].iTo;
            }
            previous = at;
            at = lines[candidate].iTo;
        }
    }
    // Finds the line that contains the halfway point. Lengths of 100, 300 and 200 give a half of
    // 300; the first line is passed, leaving before at 100, and the point lies d = 200 along the
    // second. The loop stops at the last line at the latest, so chain[k + 1] is a valid entry.
    int32_t total = 0;
    for (int32_t k = head; k < tail; ++k) total += lengths[k];
    const int32_t half = total / 2;
    int32_t k = head, before = 0;
    while (k + 1 < tail && before + lengths[k] < half) before += lengths[k++];
    int32_t d = half - before;
    int32_t a = chain[k], b = chain[k + 1];
    // The higher node must come first, so when the ends are swapped the offset is measured from
    // the other end: 200 along a line of 300 becomes 100.
    if (a < b) {
        std::swap(a, b);
        d = lengths[k] - d;
    }
    // A negative offset would be taken as a request for the line's middle, so it is held at 0 or
    // above.
    const int32_t placed = PlaceAlongLine(*this, aLocation, a, b, std::max(d, 0));
    if (placed != 0) return placed;
    if (bounds.right == bounds.left) ++bounds.right;
    if (bounds.bottom == bounds.top) ++bounds.bottom;
    aLocation.iBounds = bounds;
    return 0;
}

// Turns any kind but the empty one into a line location named after its street. Line kinds just
// have their name cut, positions are snapped to the nearest named line, and node, street and
// address point kinds choose one of the lines at their node. Returns 1 on success, 0 otherwise.
int32_t CData::ConvertLocationToStreet(TLocation& aLocation) {
    const int32_t kind = aLocation.iKind;
    if (kind == ELocationOnLine || kind == ELocationOnLineByAddress) {
        // The source is a temporary copy because the result is written into the same name.
        StreetPartOfName(Tbuf<256>(aLocation.iName), aLocation.iName);
        aLocation.iTitle = aLocation.iName;
        return 1;
    }
    if (kind == ELocationEmpty) return 0;
    // The entered point is passed by reference from the location that the call resets, which works
    // because the callee copies it first.
    if (kind != ELocationNode && kind != ELocationStreet && kind != ELocationAddressPoint)
        return SetLocationToNearestLine(aLocation, aLocation.iEntered, aLocation.iOrigin, nullptr, 0, 1, 0);

    TLineRec stored = aLocation.iLine;
    // The name of the line already stored, if there is one, steers the choice below towards the
    // same street.
    const int32_t wanted = stored.iFrom != -1 ? GetLineNameId(stored) : -1;
    TNodeRec node = aLocation.iNode;
    TLineRec pick;
    // A link to a city centre is followed to the roads at its far end.
    for (int32_t hop = 0;; ++hop) {
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(node, ELineReadPlain, lines, KMaxNodeLines);
        if (n <= 0) return 0;
        int32_t chosen = -1;
        bool byName = false;
        // A line with the wanted name beats one without, and the longest of those wins. Without a
        // match a line must be both of lower class and longer to replace the choice: after class 5
        // with length 80, class 3 with length 50 is passed over and class 3 with length 120 is
        // taken.
        for (int32_t i = 0; i < n; ++i) {
            const bool named = wanted != -1 && GetLineNameId(lines[i]) == wanted;
            if (chosen < 0) {
                chosen = i;
                byName = named;
            } else if (named) {
                if (!byName || lines[i].iLength > lines[chosen].iLength) chosen = i;
                byName = true;
            } else if (!byName && (lines[i].iClass & 0xF) < (lines[chosen].iClass & 0xF) &&
                       lines[i].iLength > lines[chosen].iLength) {
                chosen = i;
            }
        }
        pick = lines[chosen];
        // At most 8 links are followed, so links that lead back to each other cannot keep the loop
        // running.
        if (pick.iClass != KCityCentreLink || hop >= 8) break;
        if (!ReadNode(pick.iTo, &node)) return 0;
    }
    TNodeRec far;
    if (!ReadNode(pick.iTo, &far)) return 0;
    // The node is the lower end, so the line is read from its far end and the location sits at the
    // end of the stored line instead of at its start. That is why the segment comes from the shape
    // count here and is 0 in the other branch.
    if (pick.iFrom < pick.iTo) {
        TLineRec reversed;
        if (ReadLineToNodeWithShape(&reversed, far, node.iId, ELineReadShapes) < 0) return 0;
        aLocation.iSegment = reversed.iCount;
        ReleaseLineBuffers(reversed);
        // The released shape must not stay reachable through the record that is stored below.
        reversed.iData = nullptr;
        aLocation.iNode = far;
        aLocation.iSecondNode = node;
        aLocation.iLine = WithoutBuffers(reversed);
        aLocation.iPoint = At(node);
    } else {
        aLocation.iSegment = 0;
        aLocation.iNode = node;
        aLocation.iSecondNode = far;
        aLocation.iLine = WithoutBuffers(pick);
        aLocation.iPoint = At(node);
    }
    // These bounds cover the chosen line alone, unlike the ones CollectStreet fills in elsewhere.
    NodeBounds(aLocation.iBounds, aLocation.iNode, aLocation.iSecondNode);
    aLocation.iKind = ELocationOnLine;
    TLineRec named = aLocation.iLine;
    if (GetLineStreetName(named, aLocation.iName, KLineNameNoRoadNumber, nullptr, 0) < 0) return 0;
    aLocation.iTitle = aLocation.iName;
    return 1;
}

// Gives the name of the street nearest to a point and remembers the last point asked, so that
// repeated calls for the same spot skip the map search. Without a street cache it returns 0 and an
// empty name. aName may be null when only the result matters.
int32_t CData::StreetNameAtPoint(const TPoint& aPoint, Tdes* aName, int32_t aRadius, int32_t aNamedOnly) {
    CStreetCache* cache = StreetCache();
    if (aName) aName->SetLength(0);
    if (!cache) return 0;
    // The flag is needed beside the comparison, since before the first search the stored point
    // could equal the one asked for by chance.
    if (cache->iHaveNamePoint && cache->iNamePoint == aPoint) {
        if (aName) *aName = cache->iName;
        return cache->iName.Length() > 0 ? 1 : 0;
    }
    // The point is recorded with an empty name before the search, so a point with no line near it
    // is remembered too and is not searched for again.
    cache->iHaveNamePoint = true;
    cache->iNamePoint = aPoint;
    cache->iName.SetLength(0);
    TLineRec line;
    if (!FindNearestLineAt(aPoint, &line, nullptr, nullptr, aRadius, aNamedOnly)) return 0;
    if (GetLineStreetName(line, cache->iName, KLineNameNoRoadNumber, nullptr, 0) < 0) cache->iName.SetLength(0);
    if (aName) *aName = cache->iName;
    return 1;
}

int32_t CData::IsLocationOnMapCached(TLocation& aLocation) { return aLocation.IsValidOnMap(*this); }

int32_t CData::IsLocationOnNonRoadLine(const TLocation& aLocation) const {
    return aLocation.IsOnLine() && (aLocation.iLine.iClass & 0xF) >= 9 ? 1 : 0;
}

// Searches the list from aStartIndex on. Returns 0 and the index when the location is on one of
// the roads; otherwise the distance in metres to the nearest road node, with that node's index. A
// start beyond the list gives INT32_MAX and index -1, an unreadable record KErrGeneral.
int32_t CData::FindLocationInRoads(int32_t* aIndex, const CRoadNodes& aRoads, const TLocation& aLocation,
                                   int32_t aStartIndex) {
    if (aIndex) *aIndex = -1;
    if (aStartIndex < 0) aStartIndex = 0;
    if (aStartIndex >= aRoads.Count()) return INT32_MAX;
    const int32_t kind = aLocation.iKind;
    auto nodeOf = [&](int32_t aAt) { return int32_t(aRoads[aAt] & 0x0FFFFFFFu); };
    if (kind == ELocationNode || kind == ELocationStreet || kind == ELocationAddressPoint) {
        CSimpleArray<TNodeRec> nodes(8);
        if (LocationStandInNodes(aLocation, kind, nodes) < 0) return KErrGeneral;
        // The list order is the outer loop, so the earliest road that touches any of the nodes is
        // reported, not the first node that has a match.
        for (int32_t r = aStartIndex; r < aRoads.Count(); ++r)
            for (int32_t k = 0; k < nodes.Count(); ++k)
                if (nodeOf(r) == nodes[k].iId) {
                    if (aIndex) *aIndex = r;
                    return 0;
                }
    } else {
        // The line matches when two neighbouring entries hold its ends in either direction, and
        // the index is that of the earlier one: in nodes 7, 9, 12 the line from 12 to 9 gives
        // index 1. An end of -1 cannot match, as a masked node id is not negative.
        const int32_t a = aLocation.iLine.iFrom, b = aLocation.iLine.iTo;
        for (int32_t r = aStartIndex; r + 1 < aRoads.Count(); ++r) {
            const int32_t x = nodeOf(r), y = nodeOf(r + 1);
            if ((x == a && y == b) || (x == b && y == a)) {
                if (aIndex) *aIndex = r;
                return 0;
            }
        }
    }
    // Not among them: how near the roads' nodes come to the location's map point.
    int32_t best = INT32_MAX;
    for (int32_t r = aStartIndex; r < aRoads.Count(); ++r) {
        TNodeRec node;
        if (!ReadNode(nodeOf(r), &node)) return KErrGeneral;
        const int32_t d = MapDistance(aLocation.iPoint, At(node));
        // Strictly nearer, so of several nodes at the same distance the earliest in the list is
        // kept.
        if (d < best) {
            best = d;
            if (aIndex) *aIndex = r;
        }
    }
    return best;
}

// Restores the street that a stored location named, at the place where it has been found on the
// map: aStored supplies the name, aResolved the node or line to search from. Returns 1 when the
// street was found and set, 0 when there is nothing to restore or no line matches, negative on
// failure.
int32_t CData::CompleteStreetLocation(TLocation& aResolved, const TLocation& aStored) {
    if (aStored.iKind != ELocationStreet || aStored.iName.Length() == 0) return 0;
    Tbuf<256> street, crossing;
    aStored.GetShortName(street);
    aStored.GetNameSuffix(crossing);
    const int32_t region = GetRegionOfPoint(aStored.iPoint);
    // The nodes where the stored street is looked for: the resolved node, or
    // the ends of the resolved line (whose own line is asked first).
    TNodeRec nodes[2];
    int32_t nodeCount = 0;
    // Other kinds leave the node list empty, so for them the search finds nothing and the function
    // returns 0.
    if (aResolved.iKind == ELocationNode || aResolved.IsOnLine()) nodes[nodeCount++] = aResolved.iNode;
    if (aResolved.IsOnLine()) nodes[nodeCount++] = aResolved.iSecondNode;
    // The result only says whether the names match, so a failed lookup is reported through aError;
    // the loops below stop on it and the function returns it.
    auto isCalled = [&](TLineRec aLine, const Tdes& aName, int32_t& aError) {
        Tbuf<256> text;
        if (GetLineStreetName(aLine, text, KLineNameNoRoadNumber, nullptr, 0) < 0) {
            aError = KErrGeneral;
            return false;
        }
        const int32_t match = RoadNamesMatch(text, aName, region, 3);
        if (match < 0) aError = KErrGeneral;
        return match == 1;
    };
    int32_t error = 0;
    TLineRec found;
    // If the resolved line already bears the street's name it is kept, and the walk over its end
    // nodes then serves to find the crossing.
    bool have = aResolved.IsOnLine() && isCalled(aResolved.iLine, street, error);
    if (have) found = aResolved.iLine;
    int32_t crossingNode = -1;
    for (int32_t k = 0; k < nodeCount && !error; ++k) {
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(nodes[k], ELineReadPlain, lines, KMaxNodeLines);
        if (n < 0) return KErrGeneral;
        bool streetHere = false, crossingHere = false;
        for (int32_t i = 0; i < n && !error; ++i) {
            // Lines without a name id cannot match, and skipping them avoids building a name for
            // each.
            if (GetLineNameId(lines[i]) == -1) continue;
            if (isCalled(lines[i], street, error)) {
                streetHere = true;
                if (!have) {
                    found = lines[i];
                    have = true;
                }
            } else if (crossing.Length() > 0 && isCalled(lines[i], crossing, error)) {
                crossingHere = true;
            }
        }
        // Both names must meet at the same node. If they do so at both ends of the line, the first
        // node in the list, the location's own, is taken.
        if (streetHere && crossingHere && crossingNode < 0) crossingNode = nodes[k].iId;
    }
    if (error) return error;
    if (!have) return 0;
    TNodeRec first, second;
    const int32_t high = std::max(found.iFrom, found.iTo), low = std::min(found.iFrom, found.iTo);
    if (!ReadNode(high, &first) || !ReadNode(low, &second)) return KErrGeneral;
    if (found.iFrom != high && ReadLineToNode(&found, first, low, ELineReadPlain) < 0) return KErrGeneral;
    // aResolved is changed from here on, after the street has been found and its records read; the
    // earlier returns leave it as it was.
    aResolved.iKind = ELocationStreet;
    aResolved.iNode = first;
    aResolved.iSecondNode = second;
    aResolved.iLine = WithoutBuffers(found);
    // The name is the stored one, not the map's spelling that matched it.
    aResolved.iName = street;
    aResolved.ClearHouseNumber();
    TLineRec collect = found;
    if (CollectStreet(collect, &street, nullptr, &aResolved.iBounds, KStreetFlags) != 0) return KErrGeneral;
    // The crossing is applied last, to a location whose street line, name and bounds are already
    // in place; without a crossing the street location stands as it is.
    if (crossingNode >= 0 && SetLocationToCrossing(aResolved, crossingNode, &crossing) != 0) return KErrGeneral;
    return 1;
}
